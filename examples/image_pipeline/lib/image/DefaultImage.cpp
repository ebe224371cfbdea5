#include "image/DefaultImage.h"

#include "image/BitmapFont.h"
#include "image/Canvas.h"
#include "filters/PixelMath.h"

#include <algorithm>
#include <cmath>

namespace ImagePipeline {

namespace {

constexpr std::size_t kMinimumSize = 16;
constexpr double kPi = 3.14159265358979323846;

// Red rises to the right, green downwards, blue along the other diagonal.
void drawGradient(Image& image)
{
    Canvas canvas(image);
    const double w = double(image.width() - 1);
    const double h = double(image.height() - 1);
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            canvas.setPixel(x, y, {PixelMath::toByte(40 + 180 * x / w), PixelMath::toByte(30 + 160 * y / h),
                                   PixelMath::toByte(200 - 90 * (x / w + (1 - y / h)) / 2)});
}

// A disc whose colour fades smoothly from its centre to its rim, then ends in a hard edge.
void drawSoftDisc(Image& image, double centreX, double centreY, double radius)
{
    Canvas canvas(image);
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
        {
            const double distance = std::hypot(x - centreX, y - centreY) / radius;
            if (distance <= 1.0)
                canvas.mixPixel(x, y, {255, 200, 40}, 1.0 - 0.7 * distance * distance);
        }
}

void drawRing(Image& image, double centreX, double centreY, double inner, double outer, Rgb colour)
{
    Canvas canvas(image);
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
        {
            const double distance = std::hypot(x - centreX, y - centreY);
            if (distance >= inner && distance <= outer)
                canvas.setPixel(x, y, colour);
        }
}

void drawCheckerboard(Image& image, std::size_t x, std::size_t y, std::size_t cells, std::size_t cell)
{
    Canvas canvas(image);
    for (std::size_t row = 0; row < cells; ++row)
        for (std::size_t column = 0; column < cells; ++column)
        {
            const Rgb colour = (row + column) % 2 ? Rgb{250, 250, 250} : Rgb{20, 20, 30};
            canvas.fillRectangle(x + column * cell, y + row * cell, cell, cell, colour);
        }
}

// Vertical stripes whose frequency grows from left to right.
void drawChirp(Image& image, std::size_t top, std::size_t height)
{
    Canvas canvas(image);
    const double w = double(image.width());
    for (std::size_t y = top; y < std::min(image.height(), top + height); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
        {
            const double phase = kPi * x * x / (4.0 * w);
            const std::uint8_t value = PixelMath::toByte(128 + 120 * std::sin(phase));
            canvas.setPixel(x, y, {value, value, value});
        }
}

// Lines one to four pixels thick, like a resolution chart.
void drawBars(Image& image, std::size_t x, std::size_t y, std::size_t length)
{
    Canvas canvas(image);
    std::size_t offset = 0;
    for (std::size_t thickness = 1; thickness <= 4; ++thickness)
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            canvas.fillRectangle(x + offset, y, thickness, length, {10, 10, 10});
            offset += 2 * thickness;
        }
}

void drawDiagonal(Image& image)
{
    Canvas canvas(image);
    const std::size_t steps = std::max(image.width(), image.height());
    for (std::size_t i = 0; i < steps; ++i)
        canvas.setPixel(i * (image.width() - 1) / steps, i * (image.height() - 1) / steps, {255, 255, 255});
}

void drawLettering(Image& image, std::size_t scale)
{
    const std::size_t margin = 2 * scale;
    const std::string title = "OSKAN DATAFLOW";
    const std::string subtitle = "IMAGE PIPELINE 0123456789";
    const std::size_t boxWidth = BitmapFont::textWidth(title, 2 * scale) + 2 * margin;
    const std::size_t boxHeight = (BitmapFont::kGlyphHeight * 3 + 3) * scale + 2 * margin;
    Canvas(image).fillRectangle(margin, margin, boxWidth, boxHeight, {25, 25, 60});
    BitmapFont::drawText(image, 2 * margin, 2 * margin, title, 2 * scale, {255, 255, 255});
    BitmapFont::drawText(image, 2 * margin, 2 * margin + (2 * BitmapFont::kGlyphHeight + 3) * scale, subtitle,
                         scale, {180, 230, 255});
}

} // namespace

Image DefaultImage::create(std::size_t width, std::size_t height)
{
    Image image(std::max(width, kMinimumSize), std::max(height, kMinimumSize), 3);
    const double w = double(image.width());
    const double h = double(image.height());
    const std::size_t scale = std::max<std::size_t>(1, image.width() / 256);
    drawGradient(image);
    drawSoftDisc(image, 0.72 * w, 0.38 * h, 0.2 * h);
    drawRing(image, 0.22 * w, 0.62 * h, 0.09 * h, 0.14 * h, {200, 30, 60});
    const std::size_t cell = std::max<std::size_t>(2, image.width() / 64);
    drawCheckerboard(image, std::size_t(0.74 * w), std::size_t(0.64 * h), 6, cell);
    drawBars(image, std::size_t(0.42 * w), std::size_t(0.5 * h), std::size_t(0.25 * h));
    drawDiagonal(image);
    drawChirp(image, std::size_t(0.88 * h), std::size_t(0.08 * h) + 1);
    drawLettering(image, scale);
    return image;
}

} // namespace ImagePipeline
