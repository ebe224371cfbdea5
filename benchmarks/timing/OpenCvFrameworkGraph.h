#pragma once

#include "connectors/ImageConnectors.h"
#include "nodes/BlendNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ThresholdNode.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <opencv2/core/mat.hpp>

namespace OskanBench {

// The image pipeline's diamond from the source image to the blend, the blend as the sink, on a
// controller of its own; the source image is bound to two free-standing outputs, as a host hands
// the framework an image it decoded (no file is read or written).
class OpenCvFrameworkGraph
{
public:
    OpenCvFrameworkGraph();
    ~OpenCvFrameworkGraph();
    OpenCvFrameworkGraph(const OpenCvFrameworkGraph&) = delete;
    OpenCvFrameworkGraph& operator=(const OpenCvFrameworkGraph&) = delete;

    // The image the next run starts from; it must outlive the run.
    void bind(const cv::Mat& source);
    void setSingleThreadMode(bool on) { controller_.setSingleThreadMode(on); }
    Oskan::DataFlow::Controller& controller() { return controller_; }

    // process() on this thread, then flushGraph().
    void run();
    const cv::Mat& result() const { return blend_.result(); }
    bool failed() const { return bool(controller_.getException()); }

private:
    ImagePipeline::ImageOutput forBlur_{"primary", nullptr};
    ImagePipeline::ImageOutput forEdges_{"secondary", nullptr};
    ImagePipeline::GaussianBlurNode blur_;
    ImagePipeline::EdgeNode edges_;
    ImagePipeline::ThresholdNode threshold_;
    ImagePipeline::BlendNode blend_;
    Oskan::DataFlow::Controller controller_;
};

} // namespace OskanBench
