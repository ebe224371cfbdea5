/*
 * Blurs a whole image, or some of its rows through bands widened by halo().
 */
#include "kernels/GaussianBlurKernel.h"

#include "kernels/RowBand.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ImagePipeline {

// The size is always odd, as cv::GaussianBlur requires: a sigma of 1.5 gives 2 * 5 + 1 = 11
// samples and a halo of 5.
GaussianBlurKernel::GaussianBlurKernel(double sigma)
    : sigma_(sigma), size_(sigma > 0.0 ? 2 * int(std::ceil(3.0 * sigma)) + 1 : 1)
{
}

// [guide:blur-kernel]
void GaussianBlurKernel::operator()(const cv::Mat& source, cv::Mat& result) const
{
    cv::GaussianBlur(source, result, cv::Size(size_, size_), sigma_, sigma_, cv::BORDER_DEFAULT);
}

void GaussianBlurKernel::rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const
{
    RowBand::compute(*this, halo(), result, begin, end, source);
}
// [guide:end]

} // namespace ImagePipeline
