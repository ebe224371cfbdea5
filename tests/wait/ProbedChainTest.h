#pragma once

#include "scheduler/ThreadCountTest.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace OskanTest {

// A chain A -> B, logged, in a controller that counts its sleeps and frames, for each thread
// count; frames can be held inside A at a gate, which the end of the test opens.
class ProbedChainTest : public ThreadCountTest
{
protected:
    void SetUp() override
    {
        ThreadCountTest::SetUp();
        chain = std::make_unique<Chain>(std::vector<std::string>{"A", "B"}, &log);
        probe = std::make_unique<ProbeController>();
        chain->addTo(*probe);
    }
    void TearDown() override
    {
        gate.open();
        probe.reset();
        chain.reset();
        ThreadCountTest::TearDown();
    }
    void holdFrameAtGate()
    {
        chain->node(0).work = [this](TestNode&) { gate.waitOpen(); };
    }
    std::size_t flushes() const { return log.count("out0.flush"); }

    CallLog log;
    Gate gate;
    std::unique_ptr<Chain> chain;
    std::unique_ptr<ProbeController> probe;
};

} // namespace OskanTest
