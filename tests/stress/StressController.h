#pragma once

#include "stress/RunRecord.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace OskanTest {

// A controller that counts the frames it runs and, through its completion callback, the
// completions, and checks that each completion comes on the thread of a frame of its own.
class StressController : public Oskan::DataFlow::Controller
{
public:
    explicit StressController(RunRecord& record);
    // Waits for the frames still running before this part of the object goes: the base
    // destructor waits too, but only after the overrides here are gone.
    ~StressController() override;

    void processFrameFunction() override;

    // Refuses the nodes whose behaviour says so.
    static bool vetoCallback(Oskan::DataFlow::Node* node);

private:
    static bool completed(void* data);

    RunRecord& record_;
};

} // namespace OskanTest
