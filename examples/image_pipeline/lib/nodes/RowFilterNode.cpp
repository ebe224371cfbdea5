/*
 * Computes an image in row slices, shared out by the processing controller or, without one, run as
 * a single slice here. Preparation comes first because it sizes the result, from which the row
 * count and work estimate are read.
 */
#include "nodes/RowFilterNode.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace ImagePipeline {

RowFilterNode::RowFilterNode(const Oskan::DataFlow::String& name) : ImageNode(name), output_("result", this)
{
    addOutput(&output_);
}

// [guide:slices]
Oskan::DataFlow::Node::BlockedRange RowFilterNode::rangeToProcess() const
{
    return BlockedRange(workPerRow(), std::uint64_t(result_.rows));
}

void RowFilterNode::processSlice(std::size_t begin, std::size_t end)
{
    reportingFailures([&] { processRows(result_, int(begin), int(end)); });
    // Reached only when the rows succeeded, so a failed slice adds no progress.
    addWorkDone(end - begin);
}

void RowFilterNode::internalProcess()
{
    prepare(result_);
    // Replaces the single unit announced by process, so that progress counts rows.
    beginWork(std::uint64_t(result_.rows));
    if (Oskan::DataFlow::Controller* controller = Oskan::DataFlow::Controller::processingController(this))
        controller->processSlices(this);
    else
        processSlice(0, std::size_t(result_.rows));
    if (runIsGoing())
        output_.publish(result_);
}

bool RowFilterNode::runIsGoing() const
{
    const Oskan::DataFlow::Controller* controller = Oskan::DataFlow::Controller::processingController(this);
    return controller == nullptr || controller->controllerStatus() == Oskan::DataFlow::Controller::eRunning;
}
// [guide:end]

std::uint64_t RowFilterNode::workPerRow() const
{
    // A result 640 pixels wide with 3 channels gives 1920 per row.
    return std::uint64_t(result_.cols) * std::uint64_t(result_.channels());
}

} // namespace ImagePipeline
