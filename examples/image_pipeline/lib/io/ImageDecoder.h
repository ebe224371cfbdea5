#pragma once

#include "io/ImageData.h"
#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Decodes an image file's bytes, every layout as stored: JPEG with libjpeg (JpegDecoder), PNG
// with libpng (PngDecoder), the others with OpenCV (cv::IMREAD_UNCHANGED). Brings the result
// into the pipeline's form (ImageData): 16-bit samples scaled to 8 bits, alpha split off, grey
// with alpha kept grey, and the EXIF orientation applied. Nothing is written to standard error
// and no lock is shared: decodes of different images run at the same time.

class ImageDecoder
{
public:
    // Throws MalformedImage for data that does not decode: truncated or corrupt data, or a
    // JPEG whose decoder warned about corrupt data (it decodes such data to a damaged
    // picture). Throws std::bad_alloc when memory runs out.
    static ImageData decode(const std::vector<std::uint8_t>& bytes, const ImageHeader& header);
};

} // namespace ImagePipeline
