/*
 * Predicts one synchronous run by repeating the walk on copies of the graph's data and processing
 * flags, without touching the nodes. The constructor takes the copies, run() starts at the last
 * node and pulls data from producers depth first, and stateDifference then compares the result
 * with the real graph. A failure ends the walk in one of two ways: Escape unwinds it at once,
 * while clearing running_ lets calls already under way return normally. The outcome builds up in
 * the object, so a model serves for one run.
 */
#include "stress/WalkModel.h"

namespace OskanTest {

namespace {

// Searches by address. The output must belong to this producer, as nothing else ends the loop.
std::size_t outputIndex(const StressNode& producer, const Oskan::DataFlow::OutputConnector* output)
{
    std::size_t i = 0;
    while (producer.output(i) != output)
        ++i;
    return i;
}

} // namespace

WalkModel::WalkModel(const StressGraph& graph, Settings settings) : graph_(graph), settings_(settings)
{
    outcome_.groupCancelled = settings.groupCancelled;
    for (std::size_t n = 0; n < graph.size(); ++n)
    {
        const StressNode& node = graph.node(n);
        producers_.emplace_back();
        for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
        {
            // Each input must be linked. The producer's index() is later used as its position in
            // hasData_, so it must equal its position in the graph.
            const Oskan::DataFlow::OutputConnector* output = node.input(i)->connectedOutput();
            const auto& producer = static_cast<const StressNode&>(*output->node());
            producers_.back().emplace_back(producer.index(), outputIndex(producer, output));
        }
        hasData_.emplace_back();
        for (std::size_t o = 0; o < node.numberOfOutputs(); ++o)
            hasData_.back().push_back(node.output(o)->hasData());
        processing_.push_back(node.isProcessing());
    }
}

WalkModel::Outcome WalkModel::run()
{
    running_ = true;
    try
    {
        visit(static_cast<int>(graph_.size()) - 1);
    }
    catch (const Escape&)
    {}
    running_ = false;
    return outcome_;
}

// A node is ready when its own outputs are all empty and each input's producer output holds data.
// One output still full is enough to hold it back.
bool WalkModel::ready(int node) const
{
    for (bool data : hasData_[node])
        if (data)
            return false;
    for (const auto& [producer, output] : producers_[node])
        if (!hasData_[producer][output])
            return false;
    return true;
}

void WalkModel::visit(int node)
{
    // A node still flagged from an earlier exception is skipped, so consumers that need its data
    // do not become ready.
    if (processing_[node])
        return;
    if (!ready(node))
    {
        for (const auto& [producer, output] : producers_[node])
        {
            // The status is tested only before an input. If the last missing producer stops the
            // walk but still delivers data, this node is processed all the same.
            if (!running_)
                break;
            // Processing fills all outputs of a producer, so a second input linked to the same
            // producer needs no further visit.
            if (!hasData_[producer][output])
                visit(producer);
        }
        if (!ready(node))
            return;
    }
    processNode(node);
}

void WalkModel::processNode(int index)
{
    const StressNode& node = graph_.node(index);
    processing_[index] = true;
    // A veto stops the walk before the node enters the order, and leaves its outputs empty.
    if (settings_.vetoActive && node.behaviour.vetoed)
    {
        processing_[index] = false;
        running_ = false;
        return;
    }
    outcome_.order.push_back(index);
    const Failure failure = node.behaviour.failure;
    // The node is already in the order, and its flag stays set because the exception skips the
    // last lines.
    if (failure == Failure::eProcess || failure == Failure::eProcessForeign)
        escape(node, failure == Failure::eProcessForeign);
    if (node.behaviour.sliced)
        runSlices(node);
    hasData_[index].assign(hasData_[index].size(), true);
    processing_[index] = false;
}

void WalkModel::runSlices(const StressNode& node)
{
    const bool foreign = node.behaviour.failure == Failure::eSliceForeign;
    // In this mode a slice failure leaves process() as an exception instead of being stored, and
    // the group plays no part.
    if (settings_.singleThread)
    {
        if (node.slicesFail())
            escape(node, foreign);
        return;
    }
    // An empty range starts no loop, so even a cancelled group goes unnoticed.
    if (node.behaviour.unitsPerIndex == 0 || node.behaviour.indexCount == 0)
        return;
    if (outcome_.groupCancelled)
    {
        // A run that began with the group cancelled from before stores that it was left so,
        // unless an exception is stored already; storing stops the walk.
        if (settings_.groupCancelled && !settings_.exceptionStored && outcome_.stored.empty())
        {
            outcome_.stored = "left cancelled";
            outcome_.storedForeign = true;
            running_ = false;
        }
        // The slices are skipped, yet the node still ends normally and its outputs get data.
        return;
    }
    if (!node.slicesFail())
        return;
    // The failing slice cancels the group and stores its exception, which stops the walk.
    outcome_.groupCancelled = true;
    outcome_.stored = node.failureText();
    outcome_.storedForeign = foreign;
    running_ = false;
}

// Producers are visited before a consumer's flag is set, so the unwinding leaves only the failing
// node newly flagged.
void WalkModel::escape(const StressNode& node, bool foreign)
{
    outcome_.thrown = node.failureText();
    outcome_.thrownForeign = foreign;
    throw Escape();
}

// Reports the first difference in node order, checking a node's flag before its outputs.
std::string WalkModel::stateDifference(const StressGraph& graph) const
{
    for (std::size_t n = 0; n < graph.size(); ++n)
    {
        const StressNode& node = graph.node(n);
        const std::string id = std::string(node.name().data(), node.name().size());
        if (node.isProcessing() != processing_[n])
            return id + (processing_[n] ? " should still be flagged as processing" : " should not be processing");
        for (std::size_t o = 0; o < node.numberOfOutputs(); ++o)
            if (node.output(o)->hasData() != hasData_[n][o])
                return id + ".out" + std::to_string(o) + (hasData_[n][o] ? " should hold data" : " should be empty");
    }
    return "";
}

} // namespace OskanTest
