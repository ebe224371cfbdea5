#pragma once

#include "image/Rgb.h"

#include <cstddef>
#include <string>

namespace ImagePipeline {

class Image;

// A 5x7 pixel font for upper-case letters, digits and a little punctuation; other characters
// are drawn as blanks. Each glyph takes 6 columns, including the gap to the next one.
class BitmapFont
{
public:
    static constexpr std::size_t kGlyphWidth = 5;
    static constexpr std::size_t kGlyphHeight = 7;
    static constexpr std::size_t kAdvance = 6;

    // Draws `text` with its top-left corner at (x, y), each font pixel a square of `scale`
    // image pixels; whatever falls outside the image is clipped.
    static void drawText(Image& image, std::size_t x, std::size_t y, const std::string& text, std::size_t scale,
                         Rgb colour);
    // Width in image pixels of `text` drawn at `scale`.
    static std::size_t textWidth(const std::string& text, std::size_t scale);
};

} // namespace ImagePipeline
