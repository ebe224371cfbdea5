#pragma once

#include "io/ImageHeader.h"

#include <cstdint>

namespace ImagePipeline {

// The memory one run of the pipeline needs for an image, told by its header before anything is
// decoded: the decoded 8-bit image (every channel, the alpha included) times the peak of a run
// on that format, as measured at the pixel limit (docs/guide.md, "The demo's files"): the graph's
// five images, the decoding and the encoded result.
class ImageMemory
{
public:
    // Width x height x (1 for grey, 3 for colour, 1 more for an alpha channel).
    static std::uint64_t decodedBytes(const ImageHeader& header);
    // The measured peak of a run as a multiple of the decoded image, rounded up.
    static double peakFactor(const ImageHeader& header);
    // decodedBytes x peakFactor.
    static std::uint64_t peakBytes(const ImageHeader& header);
};

} // namespace ImagePipeline
