#pragma once

#include <cstddef>

namespace ImagePipeline {

class Image;

// Edge strength: for each channel the magnitude sqrt(gx^2 + gy^2) of the 3x3 Sobel gradients,
// rounded and clamped to 255. Pixels beyond the border repeat the border pixel.
class SobelFilter
{
public:
    // Fills rows begin .. end of `result`, which must have the shape of `source`.
    static void magnitudeRows(const Image& source, Image& result, std::size_t begin, std::size_t end);
};

} // namespace ImagePipeline
