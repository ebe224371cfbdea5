#pragma once

#include <cstddef>

namespace ImagePipeline {

class Image;

// Mixes two images of one shape: base * (1 - weight) + overlay * weight, rounded.
class BlendFilter
{
public:
    // Fills rows begin .. end of `result`, which must have the shape of both inputs.
    static void rows(const Image& base, const Image& overlay, Image& result, double weight, std::size_t begin,
                     std::size_t end);
};

} // namespace ImagePipeline
