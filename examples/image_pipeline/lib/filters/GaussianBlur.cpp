/*
 * Blurs an image in two passes that share one convolution loop and differ in where samples come
 * from and where sums go. Call prepare first, then the horizontal pass over all rows, then the
 * vertical one.
 */
#include "filters/GaussianBlur.h"

#include "filters/PixelMath.h"
#include "image/Image.h"

#include <cmath>

namespace ImagePipeline {

namespace {

std::vector<double> gaussianWeights(double sigma)
{
    // Written as a negation so that NaN also gets the single weight 1, which has radius 0.
    if (!(sigma > 0.0))
        return {1.0};
    // A sigma of 1.5 gives ceil(4.5) = 5, hence 11 weights.
    const long radius = static_cast<long>(std::ceil(3.0 * sigma));
    std::vector<double> weights;
    double sum = 0.0;
    for (long offset = -radius; offset <= radius; ++offset)
    {
        weights.push_back(std::exp(-double(offset * offset) / (2.0 * sigma * sigma)));
        sum += weights.back();
    }
    // Dividing by the sum keeps the brightness of even areas despite the cut-off tails.
    for (double& weight : weights)
        weight /= sum;
    return weights;
}

} // namespace

GaussianBlur::GaussianBlur(double sigma) : sigma_(sigma), weights_(gaussianWeights(sigma))
{
}

void GaussianBlur::prepare(const Image& source, Image& result)
{
    width_ = source.width();
    height_ = source.height();
    channels_ = source.channels();
    // Sized here because the passes write by index and may run in slices.
    buffer_.assign(source.pixels().size(), 0.0);
    result.reshapeLike(source);
}

// Stores unrounded sums, so rounding happens once, in the vertical pass.
void GaussianBlur::blurRowsHorizontally(const Image& source, std::size_t begin, std::size_t end)
{
    convolveRows(begin, end, [&](std::size_t x, std::size_t y, std::size_t c, long offset) {
        return double(source.at(PixelMath::clampedIndex(long(x) + offset, width_), y, c));
    }, [&](std::size_t x, std::size_t y, std::size_t c, double sum) { buffer_[index(x, y, c)] = sum; });
}

void GaussianBlur::blurRowsVertically(Image& result, std::size_t begin, std::size_t end) const
{
    // Above the first row the clamped index stays at 0, so row 0 is repeated.
    convolveRows(begin, end, [&](std::size_t x, std::size_t y, std::size_t c, long offset) {
        return buffer_[index(x, PixelMath::clampedIndex(long(y) + offset, height_), c)];
    }, [&](std::size_t x, std::size_t y, std::size_t c, double sum) { result.at(x, y, c) = PixelMath::toByte(sum); });
}

template <class Sample, class Store>
void GaussianBlur::convolveRows(std::size_t begin, std::size_t end, const Sample& sample, const Store& store) const
{
    const long r = static_cast<long>(radius());
    for (std::size_t y = begin; y < end; ++y)
        for (std::size_t x = 0; x < width_; ++x)
            for (std::size_t c = 0; c < channels_; ++c)
            {
                double sum = 0.0;
                // k + r shifts the offsets to indices: with r = 3, offset -3 reads weight 0 and
                // offset 3 reads weight 6.
                for (long k = -r; k <= r; ++k)
                    sum += weights_[k + r] * sample(x, y, c, k);
                store(x, y, c, sum);
            }
}

} // namespace ImagePipeline
