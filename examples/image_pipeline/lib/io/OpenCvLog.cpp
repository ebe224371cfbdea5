/*
 * Raises OpenCV's log threshold to errors exactly once, even when several threads make the first
 * call together.
 */
#include "io/OpenCvLog.h"

#include <opencv2/core/utils/logger.hpp>

#include <mutex>

namespace ImagePipeline {

void OpenCvLog::keepWarningsQuiet()
{
    static std::once_flag once;
    std::call_once(once, [] { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR); });
}

} // namespace ImagePipeline
