#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace OskanTest {
namespace {

using Oskan::DataFlow::Controller;

// A node whose first readiness check on a thread other than the host's stops until the host
// lets it go, so that the host's own walk can process the node in between.
class GatedNode : public TestNode
{
public:
    GatedNode() : TestNode("Gated", 0, 1), host_(std::this_thread::get_id()) {}

    bool isReady() const override
    {
        const bool ready = TestNode::isReady();
        if (std::this_thread::get_id() == host_)
            return ready;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!asked_)
        {
            asked_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        return ready;
    }

    // Generous bound: only a frame that never starts makes this false.
    bool waitUntilAskedByAnotherThread()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return asked_; });
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    const std::thread::id host_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool asked_ = false;
    bool released_ = false;
};

bool processThrows(Controller& controller)
{
    try
    {
        controller.process();
    }
    catch (const std::runtime_error&)
    {
        return true;
    }
    return false;
}

class ConcurrentWalkTest : public LibraryTest
{};

// A frame finds the node ready, then the host's walk processes it before the frame takes the
// node's lock: the frame must see that the node was dealt with (its output now holds data, or
// its processing failed and left the flag set) and leave it alone.
TEST_F(ConcurrentWalkTest, NodeThatTwoWalksFoundReadyIsProcessedOnce)
{
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "the host's processing fails" : "the host's processing succeeds");
        GatedNode node;
        if (fails)
            node.work = [](TestNode&) { throw std::runtime_error("failed"); };
        Controller controller;
        controller.addNode(&node);
        controller.setSinkNode(&node);

        controller.processAsync();
        const bool asked = node.waitUntilAskedByAnotherThread();
        if (asked)
        {
            EXPECT_EQ(processThrows(controller), fails);
        }
        node.release();
        ASSERT_TRUE(asked) << "the frame never asked the node whether it is ready";
        ASSERT_TRUE(controller.wait(60.0, 0.001));

        EXPECT_EQ(node.processCount(), 1);
        EXPECT_EQ(node.isProcessing(), fails);
        EXPECT_FALSE(controller.getException()) << "the frame did not process the node";
    }
}

} // namespace
} // namespace OskanTest
