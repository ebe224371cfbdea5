/*
 * Fills images with repeatable content and blurs ranges of rows with a 3 by 3 box. boxBlurRows
 * picks the three source rows for each target row, and blurRow adds them up column by column.
 */
#include "Image.h"

#include <algorithm>

namespace OskanBench {

Image::Image(std::size_t width, std::size_t height) : width_(width), height_(height), pixels_(width * height)
{
    // Any deterministic, non-constant content.
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = float((i * 2654435761u) % 1021) / 1021.0f;
}

namespace {

float columnSum(const float* above, const float* middle, const float* below, std::size_t x)
{
    return above[x] + middle[x] + below[x];
}

void blurRow(const float* above, const float* middle, const float* below, float* out, std::size_t width)
{
    const float ninth = 1.0f / 9.0f;
    const std::size_t last = width - 1;
    // Column 0 also stands in for the missing column to its left, so it counts twice; at width 1
    // std::min picks it again and it counts three times.
    out[0] =
        (2.0f * columnSum(above, middle, below, 0) + columnSum(above, middle, below, std::min<std::size_t>(1, last))) *
        ninth;
    for (std::size_t x = 1; x < last; ++x)
        out[x] = (columnSum(above, middle, below, x - 1) + columnSum(above, middle, below, x) +
                  columnSum(above, middle, below, x + 1)) *
                 ninth;
    // At width 1 the pixel is already written, and last - 1 would wrap around.
    if (last > 0)
        out[last] = (columnSum(above, middle, below, last - 1) + 2.0f * columnSum(above, middle, below, last)) * ninth;
}

} // namespace

void boxBlurRows(const Image& source, Image& target, std::size_t begin, std::size_t end)
{
    const std::size_t lastRow = source.height() - 1;
    for (std::size_t y = begin; y < end; ++y)
    {
        const float* above = source.row(y == 0 ? 0 : y - 1);
        const float* below = source.row(y == lastRow ? lastRow : y + 1);
        // The target must be a different image, since the next row still reads this row's
        // unblurred pixels.
        blurRow(above, source.row(y), below, target.row(y), source.width());
    }
}

} // namespace OskanBench
