/*
 * Checks what a controller keeps between walks: its node list and sink, its callbacks, the stored
 * exception, and what a copy takes over. No test here starts a walk; each one edits a controller
 * directly and reads the result back. Two states are kept apart throughout: the status, which
 * decides whether edits are accepted, and the cancellation of the scheduler group behind
 * getImpl(). cancelProcess touches both, so the tests that call it finish with resetIfCancelled on
 * the impl. The callback tests communicate through the globals gCallbackLog and gVetoing, which
 * must be put back between uses.
 */
#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oneapi/tbb/info.h>

#include <functional>

using namespace OskanTest;
using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::OutputConnector;
using Oskan::DataFlow::internal::ControllerImpl;

namespace {

class ControllerGraphTest : public LibraryTest
{};

// Copies the node range into a vector, so that one comparison covers order, duplicates and length.
std::vector<Node*> listed(const Controller& controller)
{
    return std::vector<Node*>(controller.nodesBegin(), controller.nodesEnd());
}

// Three processing callbacks that log their own index; the one at `vetoing` answers false.
std::vector<int> gCallbackLog;
// No callback has the index -1, so with that value they all answer true. This is a global because
// a callback is a plain function pointer and cannot capture state.
int gVetoing = -1;
// Each Index gives a separate function with its own address, which is what the controller tells
// callbacks apart by.
template <int Index>
bool loggingCallback(Node*)
{
    gCallbackLog.push_back(Index);
    return Index != gVetoing;
}

// The using-declaration makes makeCallbacks public here, so a test can ask the callbacks about a
// node without running a walk.
class OpenController : public Controller
{
public:
    using Controller::makeCallbacks;
};

} // namespace

TEST_F(ControllerGraphTest, SettingsStartAtTheirLoadTimeValues)
{
    // With a default concurrency of 8, for example, the expected count is 9.
    EXPECT_EQ(Controller::getNumberOfThreads(), static_cast<std::size_t>(tbb::info::default_concurrency()) + 1);
    EXPECT_EQ(Controller::getMinimumGrainSize(), 1u);
}

TEST_F(ControllerGraphTest, NewControllerIsEmptyAndStopped)
{
    Controller controller;
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    EXPECT_EQ(controller.getSinkNode(), nullptr);
    EXPECT_TRUE(controller.nodesBegin() == controller.nodesEnd());
    EXPECT_FALSE(controller.getException());
    EXPECT_TRUE(controller.findUnconnectedNodes().empty());
    EXPECT_EQ(controller.threadsAvailable(), Controller::getNumberOfThreads());
    ASSERT_NE(controller.getImpl(), nullptr);
}

TEST_F(ControllerGraphTest, NodeListKeepsOrderDuplicatesAndTheSink)
{
    Controller controller;
    TestNode a("A", 0, 0), b("B", 0, 0), c("C", 0, 0);
    EXPECT_TRUE(controller.addNode(&a));
    EXPECT_EQ(a.controller(), &controller);
    // The second add of a is accepted, giving a, b, a, c. Making c the sink afterwards adds no
    // further entry, because c is already listed.
    for (Node* node : {&b, &a, &c})
        controller.addNode(node);
    controller.setSinkNode(&c);
    EXPECT_EQ(listed(controller), (std::vector<Node*>{&a, &b, &a, &c}));

    // One call removes only the first match: a, b, a, c becomes b, a, c, then b, c. The third call
    // finds no a and answers false.
    EXPECT_TRUE(controller.removeNode(&a));
    EXPECT_EQ(listed(controller), (std::vector<Node*>{&b, &a, &c}));
    EXPECT_TRUE(controller.removeNode(&a));
    EXPECT_FALSE(controller.removeNode(&a));
    EXPECT_EQ(listed(controller), (std::vector<Node*>{&b, &c}));
    // Removal leaves the node's own controller pointer as it was.
    EXPECT_EQ(a.controller(), &controller);

    EXPECT_TRUE(controller.removeAllNodes());
    EXPECT_TRUE(controller.nodesBegin() == controller.nodesEnd());
    // The sink is held apart from the node list, so emptying the list does not clear it.
    EXPECT_EQ(controller.getSinkNode(), &c);
}

TEST_F(ControllerGraphTest, EditsAreRefusedUnlessStopped)
{
    TestNode node("N", 0, 0);
    // Each edit has to succeed on a stopped controller that holds this node and callback 0,
    // otherwise a refusal would prove nothing. That is why callback 1 is the one registered (0
    // would be a duplicate) and callback 0 the one removed.
    const std::vector<std::pair<const char*, std::function<bool(Controller&)>>> edits = {
        {"addNode", [&](Controller& c) { return c.addNode(&node); }},
        {"removeNode", [&](Controller& c) { return c.removeNode(&node); }},
        {"removeAllNodes", [](Controller& c) { return c.removeAllNodes(); }},
        {"registerProcessingCallback", [](Controller& c) { return c.registerProcessingCallback(&loggingCallback<1>); }},
        {"removeProcessingCallback", [](Controller& c) { return c.removeProcessingCallback(&loggingCallback<0>); }},
        {"registerProcessingCompletedCallback",
         [](Controller& c) { return c.registerProcessingCompletedCallback(nullptr, nullptr); }},
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE(name);
        // A fresh controller for each edit keeps an accepted edit, such as removeAllNodes, from
        // spoiling the setup of the next.
        Controller controller;
        controller.addNode(&node);
        controller.registerProcessingCallback(&loggingCallback<0>);
        controller.cancelProcess();
        EXPECT_EQ(controller.controllerStatus(), Controller::eCancelled);
        EXPECT_FALSE(edit(controller));
        EXPECT_EQ(listed(controller), std::vector<Node*>{&node});
        // Only the status changes between the two attempts, so the same call is now accepted.
        controller.stop();
        EXPECT_TRUE(edit(controller));
        controller.getImpl()->resetIfCancelled();
    }
}

TEST_F(ControllerGraphTest, FindUnconnectedNodesListsNodesWithAnUnlinkedConnector)
{
    TestNode linked("Linked", 1, 1), openInput("OpenInput", 2, 1), bare("Bare", 0, 0), open("Open", 2, 2);
    TestNode feeder("Feeder", 0, 2), consumer("Consumer", 2, 0);
    Oskan::DataFlow::Connect(linked.in(0), feeder.out(0));
    Oskan::DataFlow::Connect(openInput.in(0), feeder.out(1));
    Oskan::DataFlow::Connect(consumer.in(0), linked.out(0));
    Oskan::DataFlow::Connect(consumer.in(1), openInput.out(0));

    Controller controller;
    // The consumer is deliberately not added: its links still count for the outputs of linked and
    // openInput. Of openInput's two inputs only the first is linked, so it is reported. Bare has
    // no connector that could be unlinked, and open is reported twice because it was added twice.
    for (TestNode* node : {&open, &linked, &bare, &openInput, &feeder, &open})
        controller.addNode(node);
    EXPECT_EQ(controller.findUnconnectedNodes(), (Controller::NodeList{&open, &openInput, &open}));
}

TEST_F(ControllerGraphTest, ProcessingCallbacksAreHeldOnce)
{
    Controller controller;
    EXPECT_TRUE(controller.registerProcessingCallback(&loggingCallback<0>));
    EXPECT_FALSE(controller.registerProcessingCallback(&loggingCallback<0>));
    EXPECT_FALSE(controller.removeProcessingCallback(&loggingCallback<1>));
    EXPECT_TRUE(controller.removeProcessingCallback(&loggingCallback<0>));
    EXPECT_FALSE(controller.removeProcessingCallback(&loggingCallback<0>));
}

TEST_F(ControllerGraphTest, CallbacksAreAskedInAscendingAddressOrderUntilOneVetoes)
{
    Controller::ProcessingCallback callbacks[] = {&loggingCallback<0>, &loggingCallback<1>, &loggingCallback<2>};
    std::vector<int> byAddress = {0, 1, 2};
    // The linker decides the function addresses, so the expected order is worked out at run time.
    // std::less guarantees a total order over pointers, which the built-in < does not.
    std::sort(byAddress.begin(), byAddress.end(),
              [&](int a, int b) { return std::less<Controller::ProcessingCallback>()(callbacks[a], callbacks[b]); });
    OpenController controller;
    TestNode node("N", 0, 0);
    gCallbackLog.clear();
    // With no callback registered nothing can veto, so the answer is true.
    EXPECT_TRUE(controller.makeCallbacks(&node));
    EXPECT_TRUE(gCallbackLog.empty());

    // Registered in reverse address order; asked in ascending order.
    for (auto it = byAddress.rbegin(); it != byAddress.rend(); ++it)
        controller.registerProcessingCallback(callbacks[*it]);
    gVetoing = -1;
    EXPECT_TRUE(controller.makeCallbacks(&node));
    EXPECT_EQ(gCallbackLog, byAddress);

    gCallbackLog.clear();
    // The veto comes from the middle callback in address order, so the third must not be asked. If
    // byAddress is 2, 0, 1, callback 0 vetoes and the log reads 2, 0.
    gVetoing = byAddress[1];
    EXPECT_FALSE(controller.makeCallbacks(&node));
    EXPECT_EQ(gCallbackLog, (std::vector<int>{byAddress[0], byAddress[1]}));
    // The global outlives this test, so the veto is lifted for whatever test uses the callbacks
    // next.
    gVetoing = -1;
}

TEST_F(ControllerGraphTest, SavedExceptionIsOwnedSharedAndStopsTheController)
{
    Controller controller;
    controller.cancelProcess();
    // Saving null stores nothing and leaves the status cancelled, whereas saving a real exception
    // below moves it to stopped.
    controller.saveException(nullptr);
    EXPECT_EQ(controller.controllerStatus(), Controller::eCancelled);
    EXPECT_FALSE(controller.getException());

    // The controller takes ownership of the clone, so the test never deletes it.
    controller.saveException(Oskan::InternalException(__FILE__, __LINE__, "first").clone());
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    const auto one = controller.getException();
    const auto two = controller.getException();
    ASSERT_TRUE(one);
    EXPECT_EQ(one.get(), two.get());
    EXPECT_STREQ(one->what(), "first");

    controller.saveException(Oskan::InternalException(__FILE__, __LINE__, "second").clone());
    EXPECT_STREQ(controller.getException()->what(), "second");
    // The shared pointer taken earlier keeps the first exception alive after the store has moved
    // on to the second.
    EXPECT_STREQ(one->what(), "first");
    controller.saveException(nullptr);
    EXPECT_FALSE(controller.getException());
    controller.getImpl()->resetIfCancelled();
}

// Saving the stored exception again keeps its one owner: it is neither released nor owned twice.
TEST_F(ControllerGraphTest, SavingTheStoredExceptionAgainKeepsIt)
{
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    {
        Controller controller;
        controller.saveException(Oskan::InternalException(__FILE__, __LINE__, "kept").clone());
        // The temporary shared pointer ends with this statement; the raw pointer stays valid
        // because the controller's store still owns the object.
        const Oskan::ExceptionBase* stored = controller.getException().get();
        // Cancelling first makes the status check below meaningful: only the save can bring it
        // back to stopped.
        controller.cancelProcess();
        // Hands the controller the very pointer it already owns. Releasing the old value before
        // storing the new one would leave it dangling, and wrapping it in a second owner would
        // delete it twice.
        controller.saveException(controller.getException().get());
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped) << "saving an exception stops";
        ASSERT_EQ(controller.getException().get(), stored);
        EXPECT_STREQ(controller.getException()->what(), "kept");
        EXPECT_EQ(controller.getException().use_count(), 2) << "the store and this copy, one owner record";
        controller.getImpl()->resetIfCancelled();
    }
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore) << "released once, with the controller";
}

TEST_F(ControllerGraphTest, CopiesShareTheGraphButNotTheSchedulerState)
{
    Chain chain({"A", "B"});
    Controller original;
    chain.addTo(original);
    original.registerProcessingCallback(&loggingCallback<0>);
    original.saveException(Oskan::InternalException(__FILE__, __LINE__, "stored").clone());
    // Cancelling has to come after saveException, because saving sets the status to stopped and
    // the copies are expected to be cancelled.
    original.cancelProcess();

    const auto checkCopy = [&](Controller& copy) {
        EXPECT_EQ(listed(copy), listed(original));
        EXPECT_EQ(copy.getSinkNode(), &chain.sink());
        EXPECT_EQ(copy.controllerStatus(), Controller::eCancelled);
        EXPECT_EQ(copy.getException().get(), original.getException().get());
        EXPECT_NE(copy.getImpl(), original.getImpl());
        // A cancelled copy is cancelled in status only: its own group is not. Cancelling and
        // resetting that group leaves the original's cancelled.
        EXPECT_FALSE(loopsAreCancelled(copy));
        copy.getImpl()->cancelProcess();
        EXPECT_TRUE(loopsAreCancelled(copy));
        copy.getImpl()->resetIfCancelled();
        EXPECT_FALSE(loopsAreCancelled(copy));
        EXPECT_TRUE(loopsAreCancelled(original));
        // A cancelled status would refuse the registration by itself. Once the copy is stopped,
        // the false below can only mean that callback 0 is already registered, so the callbacks
        // were copied too.
        copy.stop();
        EXPECT_FALSE(copy.registerProcessingCallback(&loggingCallback<0>));
    };
    {
        Controller copy(original);
        checkCopy(copy);
    }
    {
        Controller assigned;
        // Assignment replaces the graph, status and exception but must keep the target's own impl,
        // so its address is noted beforehand.
        ControllerImpl* ownImpl = assigned.getImpl();
        assigned = original;
        EXPECT_EQ(assigned.getImpl(), ownImpl);
        checkCopy(assigned);
    }
    original.getImpl()->resetIfCancelled();
}
