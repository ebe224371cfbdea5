/*
 * Makes a two-valued image from a source, whole or by rows; each sample is judged alone, so the
 * bands need no halo.
 */
#include "kernels/ThresholdKernel.h"

#include "kernels/RowBand.h"

#include <opencv2/imgproc.hpp>

namespace ImagePipeline {

void ThresholdKernel::operator()(const cv::Mat& source, cv::Mat& result) const
{
    cv::threshold(source, result, level_, 255, cv::THRESH_BINARY);
}

void ThresholdKernel::rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const
{
    RowBand::compute(*this, 0, result, begin, end, source);
}

} // namespace ImagePipeline
