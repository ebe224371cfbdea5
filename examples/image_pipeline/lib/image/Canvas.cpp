/*
 * Draws solid or blended colour into an image held by reference, which must outlive the canvas.
 * Every write ends in mixPixel, where clipping and the choice between luma and RGB take place.
 */
#include "image/Canvas.h"

#include "image/Image.h"

#include <algorithm>
#include <cmath>

namespace ImagePipeline {

Canvas::Canvas(Image& image) : image_(image)
{
}

void Canvas::setPixel(std::size_t x, std::size_t y, Rgb colour)
{
    mixPixel(x, y, colour, 1.0);
}

void Canvas::mixPixel(std::size_t x, std::size_t y, Rgb colour, double coverage)
{
    if (x >= image_.width() || y >= image_.height())
        return;
    const std::uint8_t grey[] = {luma(colour)};
    const std::uint8_t rgb[] = {colour.red, colour.green, colour.blue};
    const std::uint8_t* values = image_.channels() == 1 ? grey : rgb;
    for (std::size_t channel = 0; channel < image_.channels(); ++channel)
    {
        std::uint8_t& pixel = image_.at(x, y, channel);
        // Rounded rather than truncated; 100 mixed with 200 at coverage 0.25 gives 125. Coverage
        // has to stay within 0 to 1 for the result to fit a byte.
        pixel = static_cast<std::uint8_t>(std::lround(pixel + (values[channel] - pixel) * coverage));
    }
}

void Canvas::fillRectangle(std::size_t x, std::size_t y, std::size_t width, std::size_t height, Rgb colour)
{
    const std::size_t right = std::min(image_.width(), x + width);
    const std::size_t bottom = std::min(image_.height(), y + height);
    for (std::size_t row = y; row < bottom; ++row)
        for (std::size_t column = x; column < right; ++column)
            setPixel(column, row, colour);
}

std::uint8_t Canvas::luma(Rgb colour)
{
    // The weights add up to 1000 and the 500 rounds to nearest: white gives 255500 / 1000 = 255,
    // pure red 76745 / 1000 = 76.
    return static_cast<std::uint8_t>((299 * colour.red + 587 * colour.green + 114 * colour.blue + 500) / 1000);
}

} // namespace ImagePipeline
