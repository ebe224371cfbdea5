#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ImagePipeline {

// Small helpers shared by the filters.
struct PixelMath
{
    // The index clamped into 0 .. size - 1: pixels beyond the border repeat the border pixel.
    static std::size_t clampedIndex(long index, std::size_t size)
    {
        return static_cast<std::size_t>(std::clamp(index, 0L, static_cast<long>(size) - 1));
    }

    // Rounded to the nearest integer (halves away from zero) and clamped into 0 .. 255.
    static std::uint8_t toByte(double value)
    {
        return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
};

} // namespace ImagePipeline
