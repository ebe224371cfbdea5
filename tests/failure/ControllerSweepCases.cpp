/*
 * Builds the sweep cases of the controller: each makes a small graph, puts one controller
 * operation through Attempt::run and checks what it left behind. What the operation needs is made
 * before run, so that the armed allocation is one of the operation's own, and the checks follow
 * once it is disarmed. Completed asks for the full result, the other outcomes for the failure
 * guarantee. Calls that throw must leave no half-done change, while frames and slice loops store a
 * failure in the controller, which must then be able to run again. The scheduler is shared, so
 * cases that remove it put it back.
 */
#include "controllers/ControllerTestGraph.h"
#include "failure/SweepFixtures.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/Core.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace OskanTest {

namespace {

using Oskan::CPURuntimeException;
using Oskan::DataFlow::internal::ControllerImpl;

// Expected for a failure that is not an ExceptionBase. The stored text is the condition's text
// with the what() of a std::exception added, or the condition's text alone for other thrown values
// and when memory runs out while storing.
const CPURuntimeException::ExceptionCondition kForeign = CPURuntimeException::eForeignException;

// No case here runs a controller that has a callback registered, so the answers of this and the
// next function do not count; they only have to be two different functions to register and remove.
bool acceptEveryNode(Node*)
{
    return true;
}

bool acceptNoNode(Node*)
{
    return false;
}

// Keeps the list's order, so the comparisons below check the sequence of the nodes as well as
// which ones are listed.
std::vector<Node*> listed(const Controller& controller)
{
    return std::vector<Node*>(controller.nodesBegin(), controller.nodesEnd());
}

std::string longText(const char* stem)
{
    const String name = longName(stem);
    return std::string(name.data(), name.size());
}

// The shared scheduler stays for the rest of the process once made; the sweep's count of live
// blocks includes it, so a case that removed it makes it again.
void restoreScheduler()
{
    ControllerImpl::initializeScheduler(Controller::getNumberOfThreads());
}

// After any failure the controller is stopped and runs the graph again without one.
void expectRunsAgain(Controller& controller, TestNode& sink)
{
    // Read first, before settle can change the status.
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    ASSERT_TRUE(settle(controller));
    ASSERT_TRUE(controller.flushGraph());
    // Taken after the flush and compared as a difference, because earlier runs count too: a sink
    // that was processed once goes from 1 to 2, one whose frame never started from 0 to 1.
    const int processedBefore = sink.processCount();
    ASSERT_TRUE(runFrame(controller));
    EXPECT_EQ(controller.getException().get(), nullptr);
    EXPECT_EQ(sink.processCount(), processedBefore + 1);
}

void constructController(Attempt& attempt, bool withScheduler)
{
    // Without a scheduler the constructor has to make one inside the armed run, which brings that
    // creation into the sweep.
    if (!withScheduler)
        ControllerImpl::terminateScheduler();
    std::unique_ptr<Controller> made;
    // An exception leaves before the assignment, so `made` is still null after a failure.
    const Outcome outcome = attempt.run([&] { made = std::make_unique<Controller>(); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(made->controllerStatus(), Controller::eStopped);
        EXPECT_GT(ControllerImpl::schedulerThreadCount(), 0u);
    }
    else
    {
        EXPECT_EQ(made.get(), nullptr);
    }
    made.reset();
    restoreScheduler();
}

void copyController(Attempt& attempt)
{
    TestNode first(longName("first listed node"), 0, 0);
    TestNode second(longName("second listed node"), 0, 0);
    Controller original;
    original.addNode(&first);
    original.addNode(&second);
    original.setSinkNode(&second);
    original.registerProcessingCallback(acceptEveryNode);
    std::unique_ptr<Controller> copy;
    const Outcome outcome = attempt.run([&] { copy = std::make_unique<Controller>(original); });
    expectOutward(outcome);
    // A copy lists the same nodes without taking them over: the original's list and the node's
    // controller() stay as they were, after success and failure alike.
    EXPECT_EQ(listed(original), (std::vector<Node*>{&first, &second}));
    EXPECT_EQ(first.controller(), &original);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(copy.get(), nullptr);
        return;
    }
    EXPECT_EQ(listed(*copy), listed(original));
    EXPECT_EQ(copy->getSinkNode(), &second);
    EXPECT_FALSE(copy->registerProcessingCallback(acceptEveryNode)) << "the copy has the callback already";
}

void assignController(Attempt& attempt)
{
    TestNode first(longName("first source node"), 0, 0);
    TestNode second(longName("second source node"), 0, 0);
    TestNode own(longName("target's own node"), 0, 0);
    Controller source;
    source.addNode(&first);
    source.addNode(&second);
    source.registerProcessingCallback(acceptEveryNode);
    source.registerProcessingCallback(acceptNoNode);
    // The target has a node of its own and the source has two callbacks, so a half-done assignment
    // would show, as a lost node or as a callback taken over early.
    Controller target;
    target.addNode(&own);
    const Outcome outcome = attempt.run([&] { target = source; });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(listed(target), listed(source));
        // Removing returns true just for a registered callback, which makes it the way to ask
        // whether the assignment brought it along.
        EXPECT_TRUE(target.removeProcessingCallback(acceptEveryNode));
        EXPECT_TRUE(target.removeProcessingCallback(acceptNoNode));
        return;
    }
    // Nothing of the source was taken over.
    EXPECT_EQ(listed(target), std::vector<Node*>{&own});
    EXPECT_FALSE(target.removeProcessingCallback(acceptEveryNode));
}

void addNode(Attempt& attempt)
{
    TestNode first(longName("node listed first"), 0, 0);
    TestNode added(longName("node added"), 0, 0);
    Controller controller;
    controller.addNode(&first);
    bool result = false;
    const Outcome outcome = attempt.run([&] { result = controller.addNode(&added); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_TRUE(result);
        EXPECT_EQ(listed(controller), (std::vector<Node*>{&first, &added}));
        EXPECT_EQ(added.controller(), &controller);
        return;
    }
    // The link has two sides, the controller's list and the node's controller(). After a failure
    // neither may show the new node, and the first one must still be listed.
    EXPECT_EQ(listed(controller), std::vector<Node*>{&first});
    EXPECT_EQ(added.controller(), nullptr);
}

void findUnconnectedNodes(Attempt& attempt)
{
    Chain chain({"linked producer", "linked consumer"});
    TestNode loose(longName("loose node"), 1, 0);
    TestNode alsoLoose(longName("another loose node"), 0, 1);
    Controller controller;
    chain.addTo(controller);
    controller.addNode(&loose);
    controller.addNode(&alsoLoose);
    Controller::NodeList found;
    const Outcome outcome = attempt.run([&] { found = controller.findUnconnectedNodes(); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        // The linked pair must be left out, and the loose nodes come in the order in which they
        // were added.
        EXPECT_EQ(std::vector<Node*>(found.begin(), found.end()), (std::vector<Node*>{&loose, &alsoLoose}));
    }
    else
    {
        // The assignment is not reached when the call throws.
        EXPECT_TRUE(found.empty());
    }
}

void registerProcessingCallback(Attempt& attempt)
{
    Controller controller;
    controller.registerProcessingCallback(acceptEveryNode);
    bool result = false;
    const Outcome outcome = attempt.run([&] { result = controller.registerProcessingCallback(acceptNoNode); });
    expectOutward(outcome);
    // `result` starts as false and stays so when the call throws, so one comparison serves both
    // outcomes. The removal must agree with it: true and true after success, false and false after
    // a failure. The callback registered first has to survive either way.
    EXPECT_EQ(result, outcome == Outcome::Completed);
    EXPECT_EQ(controller.removeProcessingCallback(acceptNoNode), outcome == Outcome::Completed);
    EXPECT_TRUE(controller.removeProcessingCallback(acceptEveryNode));
}

void saveException(Attempt& attempt)
{
    Controller controller;
    controller.saveException(OSKAN_NEW Oskan::InternalException(__FILE__, __LINE__, "earlier failure"));
    // Shares ownership, so the pointer stays valid for the comparison below after the controller
    // has replaced it.
    const boost::shared_ptr<Oskan::ExceptionBase> earlier = controller.getException();
    // Cancelled, so that the stop which a stored exception brings shows.
    controller.cancelProcess();
    // Made before the armed run, so that the failing allocation belongs to saveException and not
    // to the exception itself.
    Oskan::ExceptionBase* later = OSKAN_NEW Oskan::InternalException(__FILE__, __LINE__, "later failure");
    const Outcome outcome = attempt.run([&] { controller.saveException(later); });
    expectOutward(outcome);
    // The controller owns `later` from the call on, also when storing it fails.
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(controller.getException().get(), later);
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    }
    else
    {
        // Storing is all or nothing: the earlier exception and the cancelled status must both
        // still be there. `later` is not used again on this path, since the controller owned it.
        EXPECT_EQ(controller.getException(), earlier);
        EXPECT_EQ(controller.controllerStatus(), Controller::eCancelled);
    }
    EXPECT_TRUE(settle(controller));
}

void processSynchronously(Attempt& attempt)
{
    Chain chain({longText("synchronous source"), longText("synchronous middle"), longText("synchronous sink")});
    Controller controller;
    chain.addTo(controller);
    const Outcome outcome = attempt.run([&] { controller.process(); });
    expectOutward(outcome);
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    // No node may stay marked as processing, wherever the walk broke off. The sink is the last of
    // the three and must not have been processed unless the walk completed.
    for (std::size_t i = 0; i < chain.size(); ++i)
        EXPECT_FALSE(chain.node(i).isProcessing());
    EXPECT_EQ(chain.sink().processCount(), outcome == Outcome::Completed ? 1 : 0);
    // A failed walk leaves nothing behind that stops the next one.
    if (outcome != Outcome::Completed)
    {
        // Called with no settle or flush in between, so the failed walk itself has to leave the
        // graph ready.
        controller.process();
        EXPECT_EQ(chain.sink().processCount(), 1);
    }
    expectLinksConsistent({&chain.node(0), &chain.node(1), &chain.sink()});
}

void processAsynchronously(Attempt& attempt, bool withScheduler)
{
    Chain chain({longText("frame source"), longText("frame sink")});
    Controller controller;
    chain.addTo(controller);
    // Removed only after the controller is made: its constructor would create a missing scheduler,
    // and here that has to happen inside the armed run.
    if (!withScheduler)
        ControllerImpl::terminateScheduler();
    bool waited = false;
    const Outcome outcome = attempt.run([&] { waited = runFrame(controller); });
    // Comes before the checks, so that the extra frame of expectRunsAgain finds a scheduler even
    // when creating one was what failed.
    restoreScheduler();
    switch (outcome)
    {
    case Outcome::Threw:
        // processAsync itself failed: no frame, and the status it found.
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        EXPECT_EQ(chain.sink().processCount(), 0);
        break;
    // The allocation failed inside the frame, which caught the std::bad_alloc and stored it as a
    // foreign failure with its text.
    case Outcome::Absorbed:
        EXPECT_TRUE(waited);
        EXPECT_TRUE(isRuntimeFailure(controller.getException(), kForeign, conditionText(kForeign, "std::bad_alloc")));
        break;
    case Outcome::Completed:
        EXPECT_TRUE(waited);
        EXPECT_EQ(controller.getException().get(), nullptr);
        EXPECT_EQ(chain.sink().processCount(), 1);
        break;
    }
    expectRunsAgain(controller, chain.sink());
}

// A frame whose only node fails with `raise`; `copied` is what it stores when copying succeeds.
void failFrame(Attempt& attempt, std::function<void()> raise, const std::function<bool(const Oskan::ExceptionBase*)>& copied)
{
    TestNode node(longName("failing frame node"), 0, 0);
    node.work = [raise](TestNode&) { raise(); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    bool waited = false;
    const Outcome outcome = attempt.run([&] { waited = runFrame(controller); });
    EXPECT_NE(outcome, Outcome::Threw) << "nothing comes out of a frame";
    EXPECT_TRUE(waited);
    const boost::shared_ptr<Oskan::ExceptionBase> stored = controller.getException();
    // Completed says only that the armed allocation was not reached; the frame still failed
    // through `raise`, and its exception must be stored in full. Otherwise memory ran out on the
    // way, which leaves either the failure that isUncopiedFailure recognises or the condition's
    // text without the original one.
    if (outcome == Outcome::Completed)
    {
        EXPECT_TRUE(copied(stored.get())) << (stored ? stored->what() : "nothing stored");
    }
    else
    {
        EXPECT_TRUE(isUncopiedFailure(stored) || isRuntimeFailure(stored, kForeign, conditionText(kForeign)))
            << (stored ? stored->what() : "nothing stored");
    }
    // The node throws for as long as it has this work, so the work goes before the run that must
    // succeed.
    node.work = nullptr;
    expectRunsAgain(controller, node);
}

bool isInternal(const Oskan::ExceptionBase* stored, const char* text)
{
    // The cast gives null for a null pointer as well as for another type, so a controller with
    // nothing stored is simply no match.
    const auto* internal = dynamic_cast<const Oskan::InternalException*>(stored);
    return internal != nullptr && std::string(internal->text()) == text;
}

// A node whose slice 3 of 8 fails with an InternalException, run synchronously or as a frame.
void failSlice(Attempt& attempt, bool inFrame)
{
    SliceNode node(Node::BlockedRange(1, 8));
    node.failingIndex = 3;
    node.fail = [] { throw Oskan::InternalException(__FILE__, __LINE__, "slice failed"); };
    // The same work serves both ways of running. The slice's exception is caught by the loop in
    // processSlices, so neither process nor the frame lets it out.
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    const Outcome outcome = attempt.run([&] {
        if (inFrame)
        {
            EXPECT_TRUE(runFrame(controller));
        }
        else
            controller.process();
    });
    EXPECT_NE(outcome, Outcome::Threw) << "a failing slice is stored, not thrown";
    const boost::shared_ptr<Oskan::ExceptionBase> stored = controller.getException();
    // Either the slice's exception was copied in full or the uncopied failure took its place.
    // Unlike in failFrame, a condition's text alone is not accepted.
    if (outcome == Outcome::Completed)
    {
        EXPECT_TRUE(isInternal(stored.get(), "slice failed")) << (stored ? stored->what() : "nothing stored");
    }
    else
    {
        EXPECT_TRUE(isUncopiedFailure(stored)) << (stored ? stored->what() : "nothing stored");
    }
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    // wait resets the cancelled group; then every slice runs.
    EXPECT_TRUE(settle(controller));
    // Without `fail` index 3 passes. The pieces recorded by the failed run are dropped, as
    // coversExactly must judge the new run alone.
    node.fail = nullptr;
    node.clearPieces();
    controller.process();
    EXPECT_TRUE(node.coversExactly(8));
}

// A synchronous run that begins while the group is still cancelled: its loop stores the failure
// that says so (the preallocated one when memory runs out), never a silent success.
void runLeftCancelled(Attempt& attempt)
{
    SliceNode node(Node::BlockedRange(1, 8), 1);
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    controller.cancelProcess();
    const Outcome outcome = attempt.run([&] { controller.process(); });
    EXPECT_NE(outcome, Outcome::Threw) << "the loop stores its failure";
    const boost::shared_ptr<Oskan::ExceptionBase> stored = controller.getException();
    if (outcome == Outcome::Completed)
    {
        EXPECT_TRUE(stored && std::string(stored->what()).find("left cancelled") != std::string::npos)
            << (stored ? stored->what() : "nothing stored");
    }
    else
    {
        // Without memory for the text, the condition's text alone; without memory for the
        // exception, the preallocated failure.
        EXPECT_TRUE(isUncopiedFailure(stored) || isRuntimeFailure(stored, kForeign, conditionText(kForeign)))
            << (stored ? stored->what() : "nothing stored");
    }
    // No slice ran in the cancelled group, so the stored failure is the only sign that the work
    // was not done.
    EXPECT_TRUE(node.pieces().empty());
    // Ends the cancellation, after which the same controller and node must process all eight
    // slices.
    EXPECT_TRUE(settle(controller));
    node.clearPieces();
    controller.process();
    EXPECT_TRUE(node.coversExactly(8));
}

} // namespace

// The names become test names in which each character that is not a letter or digit turns into an
// underscore: Controller::process gives Controller__process. Two names must still differ after
// that.
std::vector<SweepCase> controllerSweepCases()
{
    // Captured by value below, because the returned cases run after this function has ended.
    const std::string foreignText = "a foreign failure with a text of its own";
    return {
        {"Controller construction", [](Attempt& a) { constructController(a, true); }},
        {"Controller construction creating the scheduler", [](Attempt& a) { constructController(a, false); }},
        {"Controller copy", copyController},
        {"Controller assignment", assignController},
        {"Controller::addNode", addNode},
        {"Controller::findUnconnectedNodes", findUnconnectedNodes},
        {"Controller::registerProcessingCallback", registerProcessingCallback},
        {"Controller::saveException", saveException},
        {"Controller::process", processSynchronously},
        {"Controller::processAsync", [](Attempt& a) { processAsynchronously(a, true); }},
        {"Controller::processAsync creating the scheduler", [](Attempt& a) { processAsynchronously(a, false); }},
        {"a frame failing with an ExceptionBase",
         [](Attempt& a) {
             failFrame(
                 a, [] { throw Oskan::InternalException(__FILE__, __LINE__, "frame failed"); },
                 [](const Oskan::ExceptionBase* stored) { return isInternal(stored, "frame failed"); });
         }},
        {"a frame failing with a std::exception",
         [foreignText](Attempt& a) {
             failFrame(
                 a, [foreignText] { throw std::runtime_error(foreignText); },
                 [foreignText](const Oskan::ExceptionBase* stored) {
                     // The std::exception is not stored as its own type: it becomes a
                     // CPURuntimeException that carries the condition and the original text.
                     const auto* runtime = dynamic_cast<const CPURuntimeException*>(stored);
                     return runtime != nullptr && runtime->condition() == kForeign &&
                            runtime->what() == conditionText(kForeign, foreignText);
                 });
         }},
        {"a frame failing with something else",
         [](Attempt& a) {
             failFrame(
                 a, [] { throw 42; },
                 [](const Oskan::ExceptionBase* stored) {
                     // An int has no text to add, so what() must equal the condition's text
                     // exactly.
                     const auto* runtime = dynamic_cast<const CPURuntimeException*>(stored);
                     return runtime != nullptr && runtime->what() == conditionText(kForeign);
                 });
         }},
        {"a failing slice", [](Attempt& a) { failSlice(a, false); }},
        {"a failing slice in a frame", [](Attempt& a) { failSlice(a, true); }},
        {"a synchronous run left cancelled", runLeftCancelled},
    };
}

} // namespace OskanTest
