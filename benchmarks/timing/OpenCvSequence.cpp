/*
 * Runs the blur, edge, threshold and blend kernels in turn on whole images, and supplies the
 * source and the reference result. Both are function-local statics, built on first use and shared
 * by later calls.
 */
#include "OpenCvSequence.h"

#include "image/DefaultImage.h"
#include "kernels/BlendKernel.h"
#include "kernels/GaussianBlurKernel.h"
#include "kernels/ThresholdKernel.h"
#include "pipeline/SerialOpenCv.h"

#include <opencv2/core.hpp>

namespace OskanBench {

namespace {

// The example's default settings.
constexpr double kSigma = 2.0;
constexpr int kLevel = 64;
constexpr double kWeight = 0.5;

} // namespace

const cv::Mat& OpenCvSequence::sourceImage()
{
    static const cv::Mat image = ImagePipeline::DefaultImage::create(kWidth, kHeight).pixels;
    return image;
}

const cv::Mat& OpenCvSequence::serialResult()
{
    static const cv::Mat result = [] {
        const ImagePipeline::SerialOpenCv serial;
        OpenCvSequence sequence;
        sequence.run(sourceImage());
        return sequence.result().clone();
    }();
    return result;
}

bool OpenCvSequence::equal(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type go first because a != b needs matching matrices. Its mask keeps the channel
    // count but countNonZero takes one channel, so reshape(1) turns 4096 three-channel columns
    // into 12288 single ones.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(cv::Mat(a != b).reshape(1)) == 0;
}

void OpenCvSequence::run(const cv::Mat& source)
{
    ImagePipeline::GaussianBlurKernel{kSigma}(source, blurred_);
    ImagePipeline::EdgeKernel()(source, edges_, derivatives_);
    ImagePipeline::ThresholdKernel{kLevel}(edges_, thresholded_);
    ImagePipeline::BlendKernel{kWeight}(blurred_, thresholded_, blended_);
}

} // namespace OskanBench
