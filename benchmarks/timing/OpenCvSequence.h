#pragma once

#include "kernels/EdgeKernel.h"

#include <opencv2/core/mat.hpp>

namespace OskanBench {

// The image pipeline's OpenCV work on a decoded 4096 x 3072 colour image, from the source image to
// the blend, as one sequence of calls on the whole image: the peer that the framework's graph of
// the same nodes (OpenCvFrameworkGraph) is measured against.
class OpenCvSequence
{
public:
    static constexpr int kWidth = 4096;
    static constexpr int kHeight = 3072;

    // The example's built-in picture at 4096 x 3072, made once.
    static const cv::Mat& sourceImage();
    // The blend of the serial sequence on sourceImage(), made once.
    static const cv::Mat& serialResult();
    // Equal size, type and samples.
    static bool equal(const cv::Mat& a, const cv::Mat& b);

    // Runs the calls with the example's default settings, on the threads OpenCV is set to use.
    void run(const cv::Mat& source);
    const cv::Mat& result() const { return blended_; }

private:
    // Kept across runs: cv::Mat::create reuses their pixels, as the nodes keep theirs.
    cv::Mat blurred_;
    cv::Mat edges_;
    ImagePipeline::EdgeKernel::Derivatives derivatives_;
    cv::Mat thresholded_;
    cv::Mat blended_;
};

} // namespace OskanBench
