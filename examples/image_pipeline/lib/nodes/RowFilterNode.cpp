#include "nodes/RowFilterNode.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace ImagePipeline {

RowFilterNode::RowFilterNode(const Oskan::DataFlow::String& name, std::size_t passCount)
    : ImageNode(name), output_("result", this), passCount_(passCount)
{
    addOutput(&output_);
}

// [guide:slices]
Oskan::DataFlow::Node::BlockedRange RowFilterNode::rangeToProcess() const
{
    return BlockedRange(workPerRow(), result_.height());
}

void RowFilterNode::processSlice(std::size_t begin, std::size_t end)
{
    processRows(pass_.load(), result_, begin, end);
    addWorkDone(end - begin);
}

void RowFilterNode::internalProcess()
{
    prepare(result_);
    beginWork(passCount_ * result_.height());
    for (std::size_t pass = 0; pass < passCount_ && runIsGoing(); ++pass)
        runPass(pass);
    if (runIsGoing())
        output_.publish(result_);
}

void RowFilterNode::runPass(std::size_t pass)
{
    pass_.store(pass);
    if (Oskan::DataFlow::Controller* controller = this->controller())
        controller->processSlices(this);
    else
        processSlice(0, result_.height());
}

bool RowFilterNode::runIsGoing() const
{
    const Oskan::DataFlow::Controller* controller = this->controller();
    return controller == nullptr || controller->controllerStatus() == Oskan::DataFlow::Controller::eRunning;
}
// [guide:end]

std::uint64_t RowFilterNode::workPerRow() const
{
    return result_.rowSize();
}

} // namespace ImagePipeline
