/*
 * Wires four image nodes into a diamond under one controller: blur and edges read the bound
 * source, threshold reads edges, and blend joins blur with threshold. Construction binds, connects
 * and registers them, so a run only has to process from the sink and flush.
 */
#include "OpenCvFrameworkGraph.h"

#include "OpenCvSequence.h"

#include <oskan/data_flow/connectors/Connect.h>

#include <array>

namespace OskanBench {

namespace {

std::array<Oskan::DataFlow::Node*, 4> nodesOf(Oskan::DataFlow::Node& blur, Oskan::DataFlow::Node& edges,
                                              Oskan::DataFlow::Node& threshold, Oskan::DataFlow::Node& blend)
{
    return {&blur, &edges, &threshold, &blend}; // producers before consumers
}

} // namespace

OpenCvFrameworkGraph::OpenCvFrameworkGraph()
{
    bind(OpenCvSequence::sourceImage());
    Oskan::DataFlow::Connect(forBlur_, *blur_.input(0));
    Oskan::DataFlow::Connect(forEdges_, *edges_.input(0));
    Oskan::DataFlow::Connect(*edges_.output(0), *threshold_.input(0));
    Oskan::DataFlow::Connect(*blur_.output(0), *blend_.input(0));
    Oskan::DataFlow::Connect(*threshold_.output(0), *blend_.input(1));
    for (Oskan::DataFlow::Node* node : nodesOf(blur_, edges_, threshold_, blend_))
        controller_.addNode(node);
    controller_.setSinkNode(&blend_);
}

OpenCvFrameworkGraph::~OpenCvFrameworkGraph()
{
    // Links are cut while all the nodes and both source outputs still exist, since members are
    // destroyed only after this body.
    for (Oskan::DataFlow::Node* node : nodesOf(blur_, edges_, threshold_, blend_))
        node->disconnect();
}

void OpenCvFrameworkGraph::bind(const cv::Mat& source)
{
    for (ImagePipeline::ImageOutput* output : {&forBlur_, &forEdges_})
        output->setBoundData(&source);
}

void OpenCvFrameworkGraph::run()
{
    controller_.process();
    // Without the flush, the next run could reuse held outputs instead of recomputing them.
    controller_.flushGraph();
}

} // namespace OskanBench
