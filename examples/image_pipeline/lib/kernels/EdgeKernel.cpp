#include "kernels/EdgeKernel.h"

#include "kernels/RowBand.h"

#include <opencv2/imgproc.hpp>

namespace ImagePipeline {

void EdgeKernel::operator()(const cv::Mat& source, cv::Mat& result) const
{
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(source, dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_DEFAULT);
    cv::Sobel(source, dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_DEFAULT);
    cv::magnitude(dx, dy, dx);
    dx.convertTo(result, CV_8U);
}

void EdgeKernel::rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const
{
    RowBand::compute(*this, kHalo, result, begin, end, source);
}

} // namespace ImagePipeline
