/*
 * Limits OpenCV to one thread while an object lives, then puts back the count read at
 * construction.
 */
#include "pipeline/SerialOpenCv.h"

#include <opencv2/core/utility.hpp>

namespace ImagePipeline {

// [guide:serial-opencv]
SerialOpenCv::SerialOpenCv() : previousThreads_(cv::getNumThreads())
{
    // The initialiser has already saved the old count; reading it after this call would save 1.
    cv::setNumThreads(1);
}

SerialOpenCv::~SerialOpenCv()
{
    cv::setNumThreads(previousThreads_);
}
// [guide:end]

} // namespace ImagePipeline
