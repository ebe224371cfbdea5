#include "scheduler/ThreadCountTest.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a controller's own frames keep from it: its graph and callbacks are not edited or
// replaced while a frame of it is attached, and a copy never cleans up under the source's frame.

using namespace OskanTest;

namespace {

// Appends to one log from several threads.
class EventLog
{
public:
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

EventLog* s_events = nullptr;

bool logNode(Node* node)
{
    s_events->add("callback " + std::string(node->name().c_str()));
    return true;
}

bool anotherCallback(Node*)
{
    return true;
}

bool noCompletion(void*)
{
    return true;
}

class ControllerFrameGuardTest : public ThreadCountTest
{
protected:
    void SetUp() override
    {
        ThreadCountTest::SetUp();
        s_events = &events;
        chain = std::make_unique<Chain>(std::vector<std::string>{"A", "B"});
        controller = std::make_unique<ProbeController>();
        chain->addTo(*controller);
    }
    void TearDown() override
    {
        gate.open();
        controller.reset();
        chain.reset();
        s_events = nullptr;
        ThreadCountTest::TearDown();
    }
    // Starts a frame that waits at the gate inside the first node, and returns once it does.
    void startHeldFrame()
    {
        chain->node(0).work = [this](TestNode&) {
            ++held;
            gate.waitOpen();
        };
        controller->processAsync();
        while (held.load() == 0)
            std::this_thread::yield();
    }

    EventLog events;
    Gate gate;
    std::atomic<int> held{0};
    std::unique_ptr<Chain> chain;
    std::unique_ptr<ProbeController> controller;
};

// Every editing operation, applied to a controller and a spare node.
struct Edit
{
    const char* name;
    bool (*apply)(Controller&, Node&);
};

const Edit kEdits[] = {
    {"addNode", [](Controller& c, Node& n) { return c.addNode(&n); }},
    {"removeNode", [](Controller& c, Node&) { return c.removeNode(*c.nodesBegin()); }},
    {"removeAllNodes", [](Controller& c, Node&) { return c.removeAllNodes(); }},
    {"registerProcessingCallback", [](Controller& c, Node&) { return c.registerProcessingCallback(anotherCallback); }},
    {"removeProcessingCallback", [](Controller& c, Node&) { return c.removeProcessingCallback(logNode); }},
    {"registerProcessingCompletedCallback",
     [](Controller& c, Node&) { return c.registerProcessingCompletedCallback(noCompletion, nullptr); }},
};

// Replacing the callbacks and the node list while a frame reads them would pull them from under
// the walk: the assignment waits for the target's frames, so the frame's next callback comes
// before it.
TEST_P(ControllerFrameGuardTest, AssignmentWaitsForTheTargetsFrames)
{
    controller->registerProcessingCallback(logNode);
    startHeldFrame();
    Controller source;
    std::thread assigner([&] {
        static_cast<Controller&>(*controller) = source;
        events.add("assigned");
    });
    // Time for a faulty assignment to happen before the frame goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.open();
    step("assignment to a controller whose frame runs");
    assigner.join();
    const std::vector<std::string> expected{"callback A", "callback B", "assigned"};
    EXPECT_EQ(events.events(), expected);
    EXPECT_EQ(controller->nodesBegin(), controller->nodesEnd());
    EXPECT_TRUE(controller->wait(60.0, 0.001));
}

// From inside one of its own frames, an assignment would wait for itself: it throws as wait
// does, the frame stores that, and the target is unchanged.
TEST_P(ControllerFrameGuardTest, AssignmentInsideItsOwnFrameThrowsAndIsStored)
{
    Controller source;
    chain->sink().work = [&](TestNode&) { static_cast<Controller&>(*controller) = source; };
    controller->processAsync();
    step("assignment inside its own frame");
    EXPECT_TRUE(controller->wait(60.0, 0.001));
    ASSERT_TRUE(controller->getException());
    EXPECT_STREQ(controller->getException()->what(), "wait inside a frame of its own controller");
    EXPECT_EQ(controller->getSinkNode(), &chain->sink());
    EXPECT_EQ(std::distance(controller->nodesBegin(), controller->nodesEnd()), 2);
}

// An edit is refused while a frame of the controller is attached, whatever the status says:
// here the host stopped the controller while the frame waits inside a node.
TEST_P(ControllerFrameGuardTest, EditsAreRefusedWhileAFrameIsAttached)
{
    controller->registerProcessingCallback(logNode);
    TestNode spare("Spare", 0, 0);
    startHeldFrame();
    controller->stop();
    for (const Edit& edit : kEdits)
        EXPECT_FALSE(edit.apply(*controller, spare)) << edit.name << " was accepted while a frame was attached";
    EXPECT_EQ(std::distance(controller->nodesBegin(), controller->nodesEnd()), 2);
    gate.open();
    step("waiting for the frame the edits were refused under");
    EXPECT_TRUE(controller->wait(60.0, 0.001));
    for (const Edit& edit : kEdits)
        EXPECT_TRUE(edit.apply(*controller, spare)) << edit.name << " was refused after the frame ended";
}

// The completion callback runs while its frame is still attached: edits made from it are refused.
TEST_P(ControllerFrameGuardTest, EditsFromTheCompletionCallbackAreRefused)
{
    struct Attempt
    {
        Controller* controller;
        Node* spare;
        std::vector<std::string> accepted;
    };
    TestNode spare("Spare", 0, 0);
    Attempt attempt{controller.get(), &spare, {}};
    const auto tryEdits = [](void* data) -> bool {
        auto* attempt = static_cast<Attempt*>(data);
        for (const Edit& edit : kEdits)
            if (edit.apply(*attempt->controller, *attempt->spare))
                attempt->accepted.push_back(edit.name);
        return true;
    };
    controller->registerProcessingCallback(logNode);
    controller->registerProcessingCompletedCallback(tryEdits, &attempt);
    controller->processAsync();
    step("edits from the completion callback");
    EXPECT_TRUE(controller->wait(60.0, 0.001));
    EXPECT_EQ(attempt.accepted, std::vector<std::string>());
    EXPECT_EQ(std::distance(controller->nodesBegin(), controller->nodesEnd()), 2);
}

// A copy (or an assignment target) of a cancelled controller is cancelled in status only: its own
// group is not, so its wait flushes nothing of the graph that the source's frame is walking.
TEST_P(ControllerFrameGuardTest, CopiesOfACancelledControllerFlushNothing)
{
    CallLog log;
    Chain logged({"C", "D"}, &log);
    Controller source;
    logged.addTo(source);
    logged.node(0).work = [this](TestNode&) {
        ++held;
        gate.waitOpen();
    };
    source.processAsync();
    while (held.load() == 0)
        std::this_thread::yield();
    source.cancelProcess();

    Controller copy(source);
    Controller assigned;
    assigned = source;
    for (Controller* target : {&copy, &assigned})
    {
        EXPECT_FALSE(loopsAreCancelled(*target));
        EXPECT_TRUE(target->wait(1.0, 0.001));
        EXPECT_EQ(target->controllerStatus(), Controller::eCancelled);
        target->stop();
        EXPECT_EQ(target->controllerStatus(), Controller::eStopped);
    }
    EXPECT_EQ(log.count("out0.flush"), 0u);
    gate.open();
    step("waiting for the cancelled source");
    EXPECT_TRUE(source.wait(60.0, 0.001));
    EXPECT_EQ(log.count("out0.flush"), 1u);
}

// Two host threads starting frames on one controller at once: every frame runs, and one wait
// returns after all of them.
TEST_P(ControllerFrameGuardTest, FramesStartedFromTwoThreadsAllRun)
{
    constexpr int kFramesPerThread = 50;
    std::atomic<int> ready{0};
    const auto start = [&] {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < kFramesPerThread; ++i)
            controller->processAsync();
    };
    step("frames started from two threads");
    std::thread first(start);
    std::thread second(start);
    first.join();
    second.join();
    EXPECT_TRUE(controller->wait(60.0, 0.001));
    EXPECT_EQ(controller->frames.load(), 2 * kFramesPerThread);
}

INSTANTIATE_TEST_SUITE_P(Counts, ControllerFrameGuardTest, everyThreadCount(), threadCountName);

} // namespace
