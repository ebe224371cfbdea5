#include "kernels/EdgeKernel.h"

#include "kernels/RowBand.h"

#include <opencv2/imgproc.hpp>

namespace ImagePipeline {

void EdgeKernel::operator()(const cv::Mat& source, cv::Mat& result) const
{
    Derivatives scratch;
    (*this)(source, result, scratch);
}

void EdgeKernel::operator()(const cv::Mat& source, cv::Mat& result, Derivatives& scratch) const
{
    cv::Sobel(source, scratch.dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_DEFAULT);
    cv::Sobel(source, scratch.dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_DEFAULT);
    cv::magnitude(scratch.dx, scratch.dy, scratch.dx);
    scratch.dx.convertTo(result, CV_8U);
}

void EdgeKernel::rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const
{
    // Each thread keeps its bands' derivatives for its next band (of the same size but the
    // last), so that their memory is not given back and faulted in again for every band.
    thread_local Derivatives scratch;
    const auto operation = [&](const cv::Mat& band, cv::Mat& bandResult) { (*this)(band, bandResult, scratch); };
    RowBand::compute(operation, kHalo, result, begin, end, source);
}

} // namespace ImagePipeline
