/*
 * Drives two controllers, each on its own random graph, through a seeded sequence of calls and
 * checks the results through GoogleTest. A round first compares a synchronous run of both fresh
 * graphs with WalkModel, then draws weighted operations until the step count is reached or a check
 * fails, and at last destroys the controllers. The number of asynchronous frames started since the
 * last successful wait decides how strict a check can be: at zero, process() must match the model
 * exactly, and above zero only what holds beside running frames is tested. A successful wait goes
 * through afterWait, which compares the counts and sets the baseline for the next one.
 */
#include "stress/StressRound.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/ParameterException.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace OskanTest {

using Oskan::DataFlow::Controller;

namespace {

// Generous: a frame of these small graphs ends in milliseconds even under a sanitizer.
constexpr double kPatientTimeout = 60.0;
// Half a millisecond, in seconds. waitBriefly also uses it as the timeout, so that such a wait can
// give up with frames left.
constexpr double kPollInterval = 0.0005;
constexpr std::size_t kTrailLength = 12;

// Draws an index from 0 to count - 1, both included. The count must be at least 1, because 0 - 1
// wraps round to the largest size_t.
std::size_t pick(std::mt19937_64& random, std::size_t count)
{
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

bool chance(std::mt19937_64& random)
{
    return std::bernoulli_distribution(0.5)(random);
}

const char* statusName(Controller::teControllerStatus status)
{
    switch (status)
    {
    case Controller::eStopped:
        return "eStopped";
    case Controller::eRunning:
        return "eRunning";
    case Controller::eCancelled:
        return "eCancelled";
    }
    return "an unknown status";
}

} // namespace

StressFigures& StressFigures::operator+=(const StressFigures& other)
{
    operations += other.operations;
    framesRun += other.framesRun;
    modelledRuns += other.modelledRuns;
    return *this;
}

// The weights add up to 88, so processAsync with 20 comes up in about 23 % of the steps and relink
// with 4 in about 5 %.
const std::array<StressRound::Operation, 9> StressRound::kOperations = {{
    {16, &StressRound::process, "process"},
    {20, &StressRound::processAsync, "processAsync"},
    {7, &StressRound::cancel, "cancelProcess"},
    {5, &StressRound::stop, "stop"},
    {12, &StressRound::waitPatiently, "wait"},
    {8, &StressRound::waitBriefly, "brief wait"},
    {6, &StressRound::flush, "flushGraph"},
    {10, &StressRound::changeSetting, "setting change"},
    {4, &StressRound::rewire, "relink"},
}};

// Members are built in declaration order, so the record exists before the graph and the controller
// are given it. Destruction runs the other way, which ends the controller before the graph whose
// nodes were added to it.
StressRound::Side::Side(std::mt19937_64& random, const std::string& prefix)
    : graph(random, record, prefix), controller(std::make_unique<StressController>(record)), name(prefix)
{
    graph.addTo(*controller);
}

StressRound::StressRound(std::uint64_t seed, StepWatchdog& watchdog) : seed_(seed), random_(seed), watchdog_(watchdog)
{
    // Process-wide settings start the same in every round, so that a seed replays its round.
    Controller::setMinimumGrainSize(1);
    // Both graphs draw from random_, so the order A, then B is part of what a seed reproduces.
    sides_[0] = std::make_unique<Side>(random_, "A");
    sides_[1] = std::make_unique<Side>(random_, "B");
}

StressRound::~StressRound() = default;

void StressRound::run()
{
    // pick gives 0 to 59, so a round has 20 to 79 steps unless a failed check ends it sooner.
    const std::size_t steps = 20 + pick(random_, 60);
    // Every round starts with a modelled run of each fresh graph.
    for (auto& side : sides_)
        processWithModel(*side);
    bool healthy = checkSides();
    for (std::size_t i = 0; healthy && i < steps; ++i)
    {
        step(i);
        healthy = checkSides();
    }
    // Both sides are finished even when a failed check has cut the steps short.
    for (auto& side : sides_)
        finish(*side);
    Controller::setMinimumGrainSize(1);
}

void StressRound::step(std::size_t index)
{
    int total = 0;
    for (const Operation& operation : kOperations)
        total += operation.weight;
    int choice = static_cast<int>(pick(random_, static_cast<std::size_t>(total)));
    std::size_t chosen = 0;
    // Walks the table until the remainder falls inside a weight. A draw of 40 becomes 24 after
    // process (16) and 4 after processAsync (20), which is below 7 and selects cancelProcess. The
    // draw is below the total, so the loop ends within the table.
    while (choice >= kOperations[chosen].weight)
        choice -= kOperations[chosen++].weight;
    Side& side = *sides_[pick(random_, sides_.size())];

    const std::string description = "seed " + std::to_string(seed_) + " step " + std::to_string(index) + ": " +
                                    kOperations[chosen].name + " on " + side.name;
    // The watchdog and the trail get the description before the operation runs, so that a hang or
    // a failed check inside it already names this step.
    watchdog_.beginStep(description);
    trail_.push_back(description);
    if (trail_.size() > kTrailLength)
        trail_.pop_front();
    (this->*kOperations[chosen].run)(side);
    ++figures_.operations;
}

std::string StressRound::trail() const
{
    std::string text = "\nLast steps:";
    for (const std::string& step : trail_)
        text += "\n  " + step;
    return text;
}

// Turns an exception out of process() into a value that can be compared: its text, and whether it
// was a std::runtime_error rather than a ParameterException. The text stays empty when nothing was
// thrown.
StressRound::Thrown StressRound::runProcess(Controller& controller)
{
    try
    {
        controller.process();
    }
    catch (const Oskan::ParameterException& failure)
    {
        return {failure.text(), false};
    }
    catch (const std::runtime_error& failure)
    {
        return {failure.what(), true};
    }
    catch (const std::exception& failure)
    {
        // The prefix sets this text apart from the failure text of a node, which is what the
        // callers compare it with.
        return {std::string("an exception no node threw: ") + failure.what(), false};
    }
    return {};
}

void StressRound::process(Side& side)
{
    if (isIdle(side))
        processWithModel(side);
    else
        processBesideFrames(side);
}

// Needs an idle side, since a frame running alongside would change the flags and the order that
// the model predicts.
void StressRound::processWithModel(Side& side)
{
    // The model copies the graph's data and processing flags here, so it must be built before
    // process() changes them.
    WalkModel model(side.graph, {side.singleThread, side.groupCancelled, side.vetoActive,
                                 side.controller->getException() != nullptr});
    const WalkModel::Outcome expected = model.run();
    // Holding the pointer keeps the old exception alive, so a new one cannot reuse its address and
    // pass the comparison below as unchanged.
    const boost::shared_ptr<Oskan::ExceptionBase> storedBefore = side.controller->getException();
    // Drops what was recorded earlier, so that the order read after the run belongs to this run
    // alone.
    side.record.takeProcessingOrder();

    const Thrown thrown = runProcess(*side.controller);

    EXPECT_EQ(side.record.takeProcessingOrder(), expected.order) << "order of processing" << trail();
    EXPECT_EQ(thrown.text, expected.thrown) << "exception out of process()" << trail();
    EXPECT_EQ(thrown.foreign, expected.thrownForeign) << "class of the exception out of process()" << trail();
    EXPECT_EQ(side.controller->controllerStatus(), Controller::eStopped) << trail();
    const boost::shared_ptr<Oskan::ExceptionBase> stored = side.controller->getException();
    if (expected.stored.empty())
    {
        EXPECT_EQ(stored.get(), storedBefore.get()) << "the stored exception changed" << trail();
    }
    else if (expected.storedForeign)
    {
        // Only the class and the condition are compared for a foreign failure. The model's text
        // merely has to be non-empty to lead here.
        const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(stored.get());
        // A failed ASSERT returns from this method at once, which keeps the null pointer from
        // being used in the next check.
        ASSERT_NE(runtime, nullptr) << "expected a stored CPURuntimeException" << trail();
        EXPECT_EQ(runtime->condition(), Oskan::CPURuntimeException::eForeignException) << trail();
    }
    else
    {
        const auto* parameter = dynamic_cast<const Oskan::ParameterException*>(stored.get());
        ASSERT_NE(parameter, nullptr) << "expected the stored \"" << expected.stored << "\"" << trail();
        EXPECT_EQ(std::string(parameter->text()), expected.stored) << trail();
    }
    EXPECT_EQ(model.stateDifference(side.graph), "") << trail();
    // A failing slice leaves the group cancelled, and the next modelled run has to start from
    // that.
    side.groupCancelled = expected.groupCancelled;
    ++figures_.modelledRuns;
}

// With frames about, the outcome depends on timing, so returning without an exception is accepted,
// and one that is thrown must be known to the record.
void StressRound::processBesideFrames(Side& side)
{
    const Thrown thrown = runProcess(*side.controller);
    if (!thrown.text.empty())
    {
        EXPECT_TRUE(side.record.wasThrown(thrown.text)) << "process() threw " << thrown.text << trail();
    }
}

void StressRound::processAsync(Side& side)
{
    side.controller->processAsync();
    // The side counts as busy from here until a wait succeeds, even if the frame ends at once.
    ++side.asyncSinceWait;
}

void StressRound::cancel(Side& side)
{
    // Counted before the call, so that no effect of the cancel can show while the count still
    // looks undisturbed.
    side.record.disturbances.fetch_add(1);
    side.controller->cancelProcess();
    side.groupCancelled = true;
    // A frame could change the status between the call and the check, so it is tested only without
    // frames.
    if (isIdle(side))
    {
        EXPECT_EQ(side.controller->controllerStatus(), Controller::eCancelled) << trail();
    }
}

// Adds no disturbance, so a stop by itself does not excuse missing frames at the next wait.
void StressRound::stop(Side& side)
{
    side.controller->stop();
    if (isIdle(side))
    {
        EXPECT_EQ(side.controller->controllerStatus(), Controller::eStopped) << trail();
    }
}

void StressRound::waitPatiently(Side& side)
{
    const bool ended = side.controller->wait(kPatientTimeout, kPollInterval);
    EXPECT_TRUE(ended) << "wait gave up although the frames had a minute" << trail();
    if (ended)
        afterWait(side);
}

// Giving up is no fault here: the side just stays busy, and its counts keep running until a later
// wait succeeds.
void StressRound::waitBriefly(Side& side)
{
    if (side.controller->wait(kPollInterval, kPollInterval))
        afterWait(side);
}

void StressRound::afterWait(Side& side)
{
    RunRecord& record = side.record;
    // Frames since the last successful wait: with 12 run now and 9 at that wait, 3 ran, and at
    // least 3 must have been started.
    const int ran = record.framesRun.load() - side.framesRunAtWait;
    EXPECT_EQ(side.controller->controllerStatus(), Controller::eStopped) << "status after wait" << trail();
    EXPECT_EQ(record.completions.load(), record.framesRun.load()) << "completion callbacks" << trail();
    EXPECT_LE(ran, side.asyncSinceWait) << "frames run" << trail();
    // Equal marks mean that nothing was disturbed since the last wait, so every started frame must
    // have run. Otherwise fewer are allowed, but never more.
    if (record.disturbances.load() == record.cleanMark.load())
    {
        EXPECT_EQ(ran, side.asyncSinceWait) << "frames that did not run though nothing cancelled them" << trail();
    }
    for (std::size_t n = 0; n < side.graph.size(); ++n)
    {
        const StressNode& node = side.graph.node(n);
        // An exception out of internalProcess leaves the flag set until a flush, so a flagged node
        // is right exactly when it threw.
        EXPECT_EQ(node.isProcessing(), node.threwSinceFlush())
            << "processing flag of " << node.debugId() << " after wait" << trail();
    }
    checkStoredWasThrown(side);
    figures_.framesRun += static_cast<std::size_t>(ran);
    side.asyncSinceWait = 0;
    side.framesRunAtWait = record.framesRun.load();
    side.groupCancelled = false;
    // The new baseline comes last, after the checks above have used the old one.
    record.cleanMark.store(record.disturbances.load());
}

// Having no stored exception is fine. One that is stored must have a known class and be traceable
// to a node's failure or to a group left cancelled.
void StressRound::checkStoredWasThrown(const Side& side)
{
    const boost::shared_ptr<Oskan::ExceptionBase> stored = side.controller->getException();
    if (!stored)
        return;
    if (const auto* parameter = dynamic_cast<const Oskan::ParameterException*>(stored.get()))
    {
        EXPECT_TRUE(side.record.wasThrown(parameter->text())) << "stored " << parameter->text() << trail();
    }
    else if (const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(stored.get()))
    {
        EXPECT_EQ(runtime->condition(), Oskan::CPURuntimeException::eForeignException) << trail();
        // A run that began while the group was still cancelled stores that, not a node's failure.
        const bool leftCancelled = std::string(runtime->what()).find("left cancelled") != std::string::npos;
        EXPECT_TRUE(leftCancelled || side.record.foreignWasThrown()) << "stored a CPURuntimeException" << trail();
    }
    else
    {
        ADD_FAILURE() << "stored an exception no node threw: " << stored->what() << trail();
    }
}

void StressRound::makeIdle(Side& side)
{
    if (!isIdle(side))
        waitPatiently(side);
}

// Waits first, then expects a flush to leave each node unflagged and unprocessed, with no data on
// its outputs.
void StressRound::flush(Side& side)
{
    makeIdle(side);
    EXPECT_TRUE(side.controller->flushGraph()) << trail();
    EXPECT_EQ(side.controller->controllerStatus(), Controller::eStopped) << trail();
    for (std::size_t n = 0; n < side.graph.size(); ++n)
    {
        StressNode& node = side.graph.node(n);
        EXPECT_FALSE(node.isProcessing() || node.processedSinceFlush()) << node.debugId() << trail();
        for (std::size_t o = 0; o < node.numberOfOutputs(); ++o)
            EXPECT_FALSE(node.output(o)->hasData()) << node.debugId() << " after flushGraph" << trail();
    }
}

void StressRound::changeSetting(Side& side)
{
    // Settings and node behaviour may change only while no walk runs on this side.
    makeIdle(side);
    static const std::size_t grains[] = {0, 1, 2, 7, 100, 4096};
    switch (pick(random_, 4))
    {
    case 0:
        side.singleThread = !side.singleThread;
        side.controller->setSingleThreadMode(side.singleThread);
        side.record.singleThread = side.singleThread;
        break;
    case 1:
        // The grain size is process-wide: no loop of either controller may be running.
        makeIdle(other(side));
        Controller::setMinimumGrainSize(grains[pick(random_, std::size(grains))]);
        break;
    case 2:
        side.graph.changeBehaviour(random_);
        break;
    default:
        toggleVeto(side);
    }
}

// The callback can be changed only in eStopped. After a cancel on an idle side the status is
// eCancelled, so the change must be refused, and vetoActive keeps its value to stay in step with
// the controller.
void StressRound::toggleVeto(Side& side)
{
    const Controller::teControllerStatus status = side.controller->controllerStatus();
    const bool changed = side.vetoActive ? side.controller->removeProcessingCallback(&StressController::vetoCallback)
                                         : side.controller->registerProcessingCallback(&StressController::vetoCallback);
    EXPECT_EQ(changed, status == Controller::eStopped) << "callback change while " << statusName(status) << trail();
    if (changed)
        side.vetoActive = !side.vetoActive;
}

void StressRound::rewire(Side& side)
{
    // Links are changed only after the frames have ended, as a walk follows them.
    makeIdle(side);
    side.graph.rewire(random_);
}

// Called after each step, also while frames run. The links can be read then because rewire waits
// before it changes them.
bool StressRound::checkSides()
{
    for (auto& side : sides_)
    {
        const std::string fault = side->graph.linkFault();
        EXPECT_EQ(fault, "") << trail();
        for (const std::string& violation : side->record.violations())
            ADD_FAILURE() << violation << trail();
        // Frames append to the order too; only a modelled run reads it.
        side->record.takeProcessingOrder();
    }
    // Asks about the whole current test, so a failure reported anywhere in it ends the steps.
    return !::testing::Test::HasFailure();
}

void StressRound::finish(Side& side)
{
    // Half of the rounds destroy a controller with frames perhaps still running: its
    // destructor must wait for them.
    if (!isIdle(side) && chance(random_))
        waitPatiently(side);
    watchdog_.beginStep("seed " + std::to_string(seed_) + ": destroying controller " + side.name);
    // The side's record outlives the controller, so the callbacks of frames that end in the
    // destructor can still be counted below.
    side.controller.reset();
    EXPECT_EQ(side.record.completions.load(), side.record.framesRun.load())
        << "completion callbacks of frames that ended in the destructor" << trail();
    // Adds just the frames since the last wait, because afterWait has already added the earlier
    // ones.
    figures_.framesRun += static_cast<std::size_t>(side.record.framesRun.load() - side.framesRunAtWait);
    side.framesRunAtWait = side.record.framesRun.load();
}

StressRound::Side& StressRound::other(const Side& side)
{
    return &side == sides_[0].get() ? *sides_[1] : *sides_[0];
}

} // namespace OskanTest
