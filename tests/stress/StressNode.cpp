/*
 * Processes a node while checking how it is driven, and reports deviations to the shared RunRecord
 * instead of stopping. internalProcess checks the starting state, then throws the chosen failure
 * or has the controller hand out slices, which processSlice counts index by index and checkPieces
 * compares with the range afterwards. Only a run without an exception puts data on the outputs.
 * flush resets the counts, so processing again without one is reported.
 */
#include "stress/StressNode.h"

#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <stdexcept>

namespace OskanTest {

namespace {

String toString(const std::string& text)
{
    return String(text.data(), text.size());
}

std::string fromString(const String& text)
{
    return std::string(text.data(), text.size());
}

} // namespace

StressNode::StressNode(const std::string& name, int index, RunRecord& record)
    : Node(toString(name)), index_(index), record_(record)
{}

TestInput& StressNode::addLinkedInput(TestOutput& producerOutput)
{
    // The size is read before the push, so the first input is in0. The connector lives on the
    // heap, so its address holds when inputs_ grows.
    inputs_.push_back(std::make_unique<TestInput>(toString("in" + std::to_string(inputs_.size())), this));
    addInput(inputs_.back().get());
    Oskan::DataFlow::Connect(*inputs_.back(), producerOutput);
    return *inputs_.back();
}

TestOutput& StressNode::addOutputConnector()
{
    outputs_.push_back(std::make_unique<TestOutput>(toString("out" + std::to_string(outputs_.size())), this));
    addOutput(outputs_.back().get());
    return *outputs_.back();
}

StressNode& StressNode::producer(std::size_t input)
{
    // The input must be linked, and to a StressNode, for the dereference and the cast to hold.
    return *static_cast<StressNode*>(inputs_.at(input)->connectedOutput()->node());
}

bool StressNode::slicesFail() const
{
    // Predicts whether a full run must hit the failing index; with no units or no indices there is
    // no piece to fail in.
    const bool failsInSlice = behaviour.failure == Failure::eSlice || behaviour.failure == Failure::eSliceForeign;
    return behaviour.sliced && failsInSlice && behaviour.unitsPerIndex > 0 &&
           behaviour.failingIndex < behaviour.indexCount;
}

std::string StressNode::failureText() const
{
    // Any kind other than the two process failures reads as a slice failure, so the text means
    // something only when a failure is set.
    const bool inProcess = behaviour.failure == Failure::eProcess || behaviour.failure == Failure::eProcessForeign;
    return std::string(inProcess ? "process" : "slice") + " failure in " + fromString(name());
}

void StressNode::flush()
{
    Node::flush();
    processedSinceFlush_ = 0;
    completedSinceFlush_ = 0;
    threw_ = false;
}

Oskan::DataFlow::Node::BlockedRange StressNode::rangeToProcess() const
{
    return BlockedRange(behaviour.unitsPerIndex, behaviour.indexCount);
}

void StressNode::processSlice(std::size_t begin, std::size_t end)
{
    // Counted before the range check, so that checkPieces sees bad pieces too.
    pieces_.fetch_add(1);
    if (begin >= end || end > behaviour.indexCount)
    {
        record_.recordViolation(fromString(name()) + " got the piece [" + std::to_string(begin) + ", " +
                                std::to_string(end) + ") outside its range");
        // Leaving here keeps the loop below inside coverage_, which has indexCount entries.
        return;
    }
    for (std::size_t i = begin; i < end; ++i)
        coverage_[i].fetch_add(1, std::memory_order_relaxed);
    // Only the piece holding the failing index throws: for index 10 that is [8, 16), not [0, 8).
    if (slicesFail() && begin <= behaviour.failingIndex && behaviour.failingIndex < end)
    {
        // Raised before the throw that cancels the group, so that other nodes losing indices to it
        // find the count changed.
        record_.disturbances.fetch_add(1);
        fail(behaviour.failure == Failure::eSliceForeign);
    }
}

void StressNode::internalProcess()
{
    checkStartOfProcessing();
    record_.recordProcessed(index_);
    try
    {
        if (behaviour.failure == Failure::eProcess || behaviour.failure == Failure::eProcessForeign)
            fail(behaviour.failure == Failure::eProcessForeign);
        if (behaviour.sliced)
            runSlices();
    }
    catch (...)
    {
        threw_ = true;
        throw;
    }
    // Counted before the outputs get data, so that a consumer that sees the data also finds its
    // producer completed.
    completedSinceFlush_.fetch_add(1);
    for (auto& output : outputs_)
        output->setDataPtr(&payload_);
}

void StressNode::checkStartOfProcessing()
{
    const std::string me = fromString(name());
    if (!isProcessing())
        record_.recordViolation(me + " processed without its processing flag set");
    // fetch_add returns the old count: 0 for the first processing since a flush, 1 for a second.
    if (processedSinceFlush_.fetch_add(1) > 0)
        record_.recordViolation(me + " processed twice since its last flush");
    for (std::size_t i = 0; i < inputs_.size(); ++i)
    {
        if (!inputs_[i]->dataAvailable())
            record_.recordViolation(me + " processed while input " + std::to_string(i) + " has no data");
        else if (producer(i).completedSinceFlush_.load() == 0)
            record_.recordViolation(me + " processed before its producer " + fromString(producer(i).name()));
    }
}

void StressNode::runSlices()
{
    // Fresh zeroed counters must exist before processSlices, since processSlice writes to them.
    coverage_.reset(new std::atomic<int>[behaviour.indexCount]());
    pieces_ = 0;
    const unsigned disturbancesBefore = record_.disturbances.load();
    controller()->processSlices(this);
    checkPieces(disturbancesBefore);
}

void StressNode::checkPieces(unsigned disturbancesBefore)
{
    const std::string me = fromString(name());
    const std::uint64_t count = behaviour.unitsPerIndex == 0 ? 0 : behaviour.indexCount;
    if (count == 0)
    {
        if (pieces_.load() != 0)
            record_.recordViolation(me + " got pieces of an empty range");
        return;
    }
    const bool single = record_.singleThread.load();
    if (single && pieces_.load() != 1)
        record_.recordViolation(me + " got " + std::to_string(pieces_.load()) + " pieces in single-thread mode");
    // Only a cancellation of the group (by the host or a failing slice) may leave indices out.
    const bool undisturbed =
        disturbancesBefore == record_.disturbances.load() && disturbancesBefore == record_.cleanMark.load();
    // With disturbances at 4 before and after and cleanMark at 4, every index must come exactly
    // once. With cleanMark at 3 an earlier cancellation may still hold, so indices may be missing,
    // but none may come twice. Single-thread mode requires all of them either way.
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const int handedOut = coverage_[i].load();
        if (handedOut > 1 || ((single || undisturbed) && handedOut != 1))
            record_.recordViolation(me + " got index " + std::to_string(i) + " " + std::to_string(handedOut) +
                                    " times");
    }
}

void StressNode::fail(bool foreign)
{
    const std::string text = failureText();
    // Recorded before the throw, so that whoever catches the exception already finds its text in
    // the record.
    record_.recordThrow(text, foreign);
    if (foreign)
        throw std::runtime_error(text);
    throw Oskan::ParameterException(__FILE__, __LINE__, text.c_str());
}

} // namespace OskanTest
