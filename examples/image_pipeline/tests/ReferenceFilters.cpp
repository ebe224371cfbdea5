/*
 * Computes each filter's expected image with plain loops over rows, columns and channels. Blur and
 * sobel read neighbouring samples through one helper that repeats the border, and they and blend
 * pass each computed real value through one rounding step before storing it. Each function returns
 * a new image and leaves its arguments alone, so pipeline can feed the same source to the blur and
 * to the edge branch before blending the two.
 */
#include "ReferenceFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImagePipelineTest {

using ImagePipeline::Image;

namespace {

// Clamping keeps the conversion defined, since a double outside the byte's range must not be cast
// to it: 254.5 becomes 255, 300 becomes 255 and -3.2 becomes 0.
std::uint8_t roundToSample(double value)
{
    return static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, std::round(value))));
}

// The sample at (x, y), with coordinates outside the image moved onto its border.
int sampleAt(const Image& image, long x, long y, std::size_t channel)
{
    // In an image 4 pixels wide, x = -2 reads column 0 and x = 5 reads column 3. A width of 0
    // would make the bound -1, but the callers' loops then make no call.
    const long clampedX = std::min<long>(std::max<long>(x, 0), long(image.width()) - 1);
    const long clampedY = std::min<long>(std::max<long>(y, 0), long(image.height()) - 1);
    return image.at(std::size_t(clampedX), std::size_t(clampedY), channel);
}

std::vector<std::vector<double>> gaussianKernel(double sigma)
{
    // Three sigmas on each side: sigma 0.8 gives ceil(2.4) = 3, a 7 x 7 kernel. Zero or less gives
    // a single weight of 1, so the blur returns a copy.
    const long radius = sigma > 0 ? long(std::ceil(3 * sigma)) : 0;
    std::vector<std::vector<double>> kernel(2 * radius + 1, std::vector<double>(2 * radius + 1));
    double total = 0;
    for (long dy = -radius; dy <= radius; ++dy)
        for (long dx = -radius; dx <= radius; ++dx)
        {
            const double value = sigma > 0 ? std::exp(-double(dx * dx + dy * dy) / (2 * sigma * sigma)) : 1.0;
            kernel[dy + radius][dx + radius] = value;
            total += value;
        }
    // Dividing by the sum of the weights kept makes them add up to 1, so cutting off the tail does
    // not darken the image.
    for (auto& row : kernel)
        for (double& value : row)
            value /= total;
    return kernel;
}

} // namespace

Image ReferenceFilters::blur(const Image& image, double sigma)
{
    const auto kernel = gaussianKernel(sigma);
    // The side is 2 * radius + 1, so integer division gives the radius back: 7 / 2 = 3.
    const long radius = long(kernel.size() / 2);
    Image result(image.width(), image.height(), image.channels());
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            for (std::size_t c = 0; c < image.channels(); ++c)
            {
                double sum = 0;
                for (long dy = -radius; dy <= radius; ++dy)
                    for (long dx = -radius; dx <= radius; ++dx)
                        sum += kernel[dy + radius][dx + radius] * sampleAt(image, long(x) + dx, long(y) + dy, c);
                result.at(x, y, c) = roundToSample(sum);
            }
    return result;
}

Image ReferenceFilters::sobel(const Image& image)
{
    static const int horizontal[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    static const int vertical[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    Image result(image.width(), image.height(), image.channels());
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            for (std::size_t c = 0; c < image.channels(); ++c)
            {
                long gx = 0;
                long gy = 0;
                for (int row = 0; row < 3; ++row)
                    for (int column = 0; column < 3; ++column)
                    {
                        const int sample = sampleAt(image, long(x) + column - 1, long(y) + row - 1, c);
                        gx += horizontal[row][column] * sample;
                        gy += vertical[row][column] * sample;
                    }
                // Each gradient is at most 4 * 255 = 1020 in size, so the squares fit easily.
                // Gradients 30 and 40 give 50; lengths above 255 saturate.
                result.at(x, y, c) = roundToSample(std::sqrt(double(gx * gx + gy * gy)));
            }
    return result;
}

Image ReferenceFilters::threshold(const Image& image, int level)
{
    Image result = image;
    for (std::uint8_t& sample : result.pixels())
        sample = sample >= level ? 255 : 0;
    return result;
}

Image ReferenceFilters::blend(const Image& base, const Image& overlay, double weight)
{
    Image result = base;
    // One flat index covers all channels, so overlay needs at least as many samples as base. With
    // weight 0.25, samples 100 and 200 give 125.
    for (std::size_t i = 0; i < result.pixels().size(); ++i)
        result.pixels()[i] = roundToSample((1 - weight) * base.pixels()[i] + weight * overlay.pixels()[i]);
    return result;
}

Image ReferenceFilters::pipeline(const Image& image, const Settings& settings)
{
    return blend(blur(image, settings.sigma), threshold(sobel(image), settings.level), settings.weight);
}

} // namespace ImagePipelineTest
