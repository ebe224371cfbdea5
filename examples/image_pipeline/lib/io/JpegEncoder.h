#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Encodes an 8-bit grey or BGR image as baseline JPEG with libjpeg under the program's own
// error manager (JpegErrorManager): nothing reaches standard error, and encodes of different
// images run at the same time.
class JpegEncoder
{
public:
    // Throws std::runtime_error with libjpeg's text when encoding fails, std::bad_alloc when
    // memory runs out.
    static std::vector<std::uint8_t> encode(const cv::Mat& pixels, int quality);
};

} // namespace ImagePipeline
