#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Decodes PNG data with libpng under the program's own error and warning functions: nothing
// reaches standard error (libpng's defaults print there), and decodes of different images run
// at the same time. The samples stay as stored, 8 or 16 bits, with these changes: a palette
// becomes BGR, grey of 1, 2 or 4 bits becomes 8-bit grey, a transparent colour (tRNS) becomes
// an alpha channel, and colour is in OpenCV's BGR order. Grey with alpha has 2 channels.
class PngDecoder
{
public:
    // Throws MalformedImage for data that does not decode, std::bad_alloc when memory runs out.
    static cv::Mat decode(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
