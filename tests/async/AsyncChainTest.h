#pragma once

#include "async/AsyncTestSupport.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace OskanTest {

// A chain A -> B -> C on a probe controller, with a completion record; A can be held at a gate.
// `Base` starts the library: LibraryTest, or ThreadCountTest for each thread count.
template <class Base>
class AsyncChainTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        chain = std::make_unique<Chain>(std::vector<std::string>{"A", "B", "C"}, &log);
        controller = std::make_unique<ProbeController>();
        chain->addTo(*controller);
        controller->registerProcessingCompletedCallback(&Completion::record, &completion);
    }
    void TearDown() override
    {
        gate.open();
        controller.reset();
        chain.reset();
        Base::TearDown();
    }

    // Holds the first node, and so the frame, until the gate opens.
    void holdFrameAtGate()
    {
        chain->node(0).work = [this](TestNode&) { gate.waitOpen(); };
    }
    bool finish() { return controller->wait(60.0, 0.001); }
    std::size_t flushes() const { return log.count("out0.flush") + log.count("in0.flush"); }

    CallLog log;
    Gate gate;
    Completion completion;
    std::unique_ptr<Chain> chain;
    std::unique_ptr<ProbeController> controller;
};

} // namespace OskanTest
