/*
 * Computes edge strength row by row: the 3x3 surroundings of each sample are copied into a small
 * grid, two weighted differences are taken from it, and their length becomes the output sample.
 * Channels are handled independently. A call writes only its own rows but also reads the rows just
 * above and below them, so source and result must be different images.
 */
#include "filters/SobelFilter.h"

#include "filters/PixelMath.h"
#include "image/Image.h"

#include <cmath>

namespace ImagePipeline {

namespace {

// The 3x3 neighbourhood of one pixel in one channel, border pixels repeated.
class Neighbourhood
{
public:
    Neighbourhood(const Image& image, std::size_t x, std::size_t y, std::size_t channel)
    {
        for (long dy = -1; dy <= 1; ++dy)
            for (long dx = -1; dx <= 1; ++dx)
                values_[dy + 1][dx + 1] = image.at(PixelMath::clampedIndex(long(x) + dx, image.width()),
                                                   PixelMath::clampedIndex(long(y) + dy, image.height()), channel);
    }

    int horizontalGradient() const
    {
        // Right column minus left, the middle row counting twice: 0 on the left and 255 on the
        // right give 4 * 255 = 1020, which toByte later cuts to 255.
        return (values_[0][2] + 2 * values_[1][2] + values_[2][2]) -
               (values_[0][0] + 2 * values_[1][0] + values_[2][0]);
    }

    int verticalGradient() const
    {
        return (values_[2][0] + 2 * values_[2][1] + values_[2][2]) -
               (values_[0][0] + 2 * values_[0][1] + values_[0][2]);
    }

private:
    int values_[3][3];
};

} // namespace

void SobelFilter::magnitudeRows(const Image& source, Image& result, std::size_t begin, std::size_t end)
{
    for (std::size_t y = begin; y < end; ++y)
        for (std::size_t x = 0; x < source.width(); ++x)
            for (std::size_t c = 0; c < source.channels(); ++c)
            {
                const Neighbourhood around(source, x, y, c);
                const double gx = around.horizontalGradient();
                const double gy = around.verticalGradient();
                result.at(x, y, c) = PixelMath::toByte(std::sqrt(gx * gx + gy * gy));
            }
}

} // namespace ImagePipeline
