#pragma once

#include <cstddef>
#include <vector>

namespace ImagePipeline {

class Image;

// Separable Gaussian blur in two passes over rows, so that each pass can be cut into slices of
// rows that run in parallel: the horizontal pass reads the source and fills an intermediate
// buffer of doubles; the vertical pass, which needs the buffer's neighbouring rows, starts when
// the whole first pass has finished. Pixels beyond the border repeat the border pixel.
class GaussianBlur
{
public:
    // A sigma of 0 leaves the image as it is.
    explicit GaussianBlur(double sigma = 1.0);

    double sigma() const { return sigma_; }
    // ceil(3 sigma): the kernel has 2 radius + 1 weights, which sum to 1.
    std::size_t radius() const { return (weights_.size() - 1) / 2; }
    const std::vector<double>& weights() const { return weights_; }

    // Sizes the intermediate buffer for `source` and `result` to the shape of `source`.
    void prepare(const Image& source, Image& result);
    void blurRowsHorizontally(const Image& source, std::size_t begin, std::size_t end);
    void blurRowsVertically(Image& result, std::size_t begin, std::size_t end) const;

private:
    // For every sample of rows begin .. end: the weighted sum of sample(x, y, c, offset) over
    // the kernel's offsets, handed to store(x, y, c, sum).
    template <class Sample, class Store>
    void convolveRows(std::size_t begin, std::size_t end, const Sample& sample, const Store& store) const;
    std::size_t index(std::size_t x, std::size_t y, std::size_t c) const { return (y * width_ + x) * channels_ + c; }

    double sigma_;
    std::vector<double> weights_;
    std::vector<double> buffer_;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::size_t channels_ = 0;
};

} // namespace ImagePipeline
