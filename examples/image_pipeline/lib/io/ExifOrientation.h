#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {
class Mat;
}

namespace ImagePipeline {

// The EXIF orientation of a photo: how its stored pixels must be turned to show it upright,
// as 1 (as stored) to 8. Cameras store a portrait photo on its side and say so here.
class ExifOrientation
{
public:
    // The orientation (tag 0x0112 of the first IFD) in EXIF data in the TIFF layout, starting
    // at its byte-order mark (after the "Exif\0\0" of a JPEG APP1 segment, if there is one).
    // 1 when the data has no orientation, a value out of range, or cannot be read: a damaged
    // EXIF block costs the orientation, not the image.
    static int read(const std::uint8_t* data, std::size_t size);
    // The same for data that may begin with "Exif\0\0".
    static int readAfterPrefix(const std::uint8_t* data, std::size_t size);

    // Turns `image` upright according to `orientation` (flips, transposition, rotations).
    static void apply(int orientation, cv::Mat& image);
};

} // namespace ImagePipeline
