/*
 * Mixes two images by weight, either whole or by rows in bands.
 */
#include "kernels/BlendKernel.h"

#include "kernels/RowBand.h"

#include <opencv2/core.hpp>

namespace ImagePipeline {

void BlendKernel::operator()(const cv::Mat& base, const cv::Mat& overlay, cv::Mat& result) const
{
    cv::addWeighted(base, 1.0 - weight_, overlay, weight_, 0.0, result);
}

void BlendKernel::rows(const cv::Mat& base, const cv::Mat& overlay, cv::Mat& result, int begin, int end) const
{
    // A result sample needs only the samples at its own position, hence the halo of 0.
    RowBand::compute(*this, 0, result, begin, end, base, overlay);
}

} // namespace ImagePipeline
