#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Decodes JPEG data with libjpeg under the program's own error manager (JpegErrorManager):
// nothing reaches standard error, and decodes of different images run at the same time. Grey
// stays grey, YCbCr becomes BGR, and CMYK (and YCCK) becomes BGR, the samples taken as Adobe's
// inverted CMYK, as photo software writes them.
class JpegDecoder
{
public:
    // Throws MalformedImage for data that does not decode, and for data the decoder warned
    // about (it decodes corrupt data to a damaged picture and only warns). Throws
    // std::bad_alloc when memory runs out.
    static cv::Mat decode(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
