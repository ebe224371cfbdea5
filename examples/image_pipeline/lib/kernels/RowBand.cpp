#include "kernels/RowBand.h"

#include <opencv2/core.hpp>

namespace ImagePipeline {

namespace {

// [guide:band-matrix]
// A matrix of its own over rows first .. last of `image`; unlike image.rowRange it is no region
// of `image`, so OpenCV does not look at the rows around it.
cv::Mat rowsAsMatrix(const cv::Mat& image, int first, int last)
{
    return cv::Mat(last - first, image.cols, image.type(), const_cast<uchar*>(image.ptr(first)), image.step);
}
// [guide:end]

} // namespace

RowBand::RowBand(int imageRows, int halo, int begin, int end)
    : begin_(begin), end_(end), first_(std::max(0, begin - halo)), last_(std::min(imageRows, end + halo))
{
}

cv::Mat RowBand::of(const cv::Mat& image) const
{
    return rowsAsMatrix(image, first_, last_);
}

cv::Mat RowBand::rowsOf(cv::Mat& image) const
{
    return rowsAsMatrix(image, begin_, end_);
}

void RowBand::store(const cv::Mat& band, cv::Mat& result) const
{
    band.rowRange(begin_ - first_, end_ - first_).copyTo(result.rowRange(begin_, end_));
}

} // namespace ImagePipeline
