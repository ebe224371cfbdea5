#include "pipeline/SerialOpenCv.h"

#include <opencv2/core/utility.hpp>

namespace ImagePipeline {

SerialOpenCv::SerialOpenCv() : previousThreads_(cv::getNumThreads())
{
    cv::setNumThreads(1);
}

SerialOpenCv::~SerialOpenCv()
{
    cv::setNumThreads(previousThreads_);
}

} // namespace ImagePipeline
