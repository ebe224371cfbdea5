#pragma once

#include <cstdint>

namespace ImagePipeline {

// A colour for drawing; grey images take its luma.
struct Rgb
{
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

} // namespace ImagePipeline
