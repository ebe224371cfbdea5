#pragma once

#include "image/Rgb.h"

#include <cstddef>

namespace ImagePipeline {

class Image;

// Clipped drawing onto an image of 1 or 3 channels; grey images receive the colour's luma.
class Canvas
{
public:
    explicit Canvas(Image& image);

    void setPixel(std::size_t x, std::size_t y, Rgb colour);
    // Mixes `colour` into the pixel with weight `coverage` (0 keeps the pixel, 1 replaces it).
    void mixPixel(std::size_t x, std::size_t y, Rgb colour, double coverage);
    void fillRectangle(std::size_t x, std::size_t y, std::size_t width, std::size_t height, Rgb colour);

    static std::uint8_t luma(Rgb colour);

private:
    Image& image_;
};

} // namespace ImagePipeline
