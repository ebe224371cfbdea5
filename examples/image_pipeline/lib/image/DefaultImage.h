#pragma once

#include "image/Image.h"

#include <cstddef>

namespace ImagePipeline {

// The picture the pipeline works on when no input file is given, drawn by code: colour
// gradients, a soft disc, hard-edged shapes, thin lines, a pattern of rising frequency and
// lettering, so that blurring and edge detection have something to show.
class DefaultImage
{
public:
    static constexpr std::size_t kWidth = 1024;
    static constexpr std::size_t kHeight = 768;

    // An RGB image of the given size (at least 16 x 16; smaller requests are enlarged).
    static Image create(std::size_t width = kWidth, std::size_t height = kHeight);
};

} // namespace ImagePipeline
