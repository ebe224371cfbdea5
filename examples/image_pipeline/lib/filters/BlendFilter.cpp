/*
 * Blends two images byte by byte over a range of rows.
 */
#include "filters/BlendFilter.h"

#include "filters/PixelMath.h"
#include "image/Image.h"

namespace ImagePipeline {

// end is exclusive, so calls with ranges that do not overlap write different rows of the result.
void BlendFilter::rows(const Image& base, const Image& overlay, Image& result, double weight, std::size_t begin,
                       std::size_t end)
{
    for (std::size_t y = begin; y < end; ++y)
    {
        const std::uint8_t* a = base.row(y);
        const std::uint8_t* b = overlay.row(y);
        std::uint8_t* out = result.row(y);
        // With a weight of 0.25, the bytes 100 and 200 give 75 + 50 = 125.
        for (std::size_t i = 0; i < base.rowSize(); ++i)
            out[i] = PixelMath::toByte(a[i] * (1.0 - weight) + b[i] * weight);
    }
}

} // namespace ImagePipeline
