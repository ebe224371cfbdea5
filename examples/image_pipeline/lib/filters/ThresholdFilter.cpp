/*
 * Compares whole rows sample by sample without regard to channels, so one colour pixel can end up
 * with some channels 255 and others 0.
 */
#include "filters/ThresholdFilter.h"

#include "image/Image.h"

namespace ImagePipeline {

void ThresholdFilter::rows(const Image& source, Image& result, int level, std::size_t begin, std::size_t end)
{
    for (std::size_t y = begin; y < end; ++y)
    {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = result.row(y);
        for (std::size_t i = 0; i < source.rowSize(); ++i)
            out[i] = in[i] >= level ? 255 : 0;
    }
}

} // namespace ImagePipeline
