#pragma once

#include <cstddef>
#include <vector>

namespace OskanBench {

// A single-channel float image stored row by row.
class Image
{
public:
    Image(std::size_t width, std::size_t height);

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    float* row(std::size_t y) { return &pixels_[y * width_]; }
    const float* row(std::size_t y) const { return &pixels_[y * width_]; }

private:
    std::size_t width_;
    std::size_t height_;
    std::vector<float> pixels_;
};

// Averages each pixel of rows [begin, end) of `source` with its eight neighbours (edges
// repeat the border pixels) and writes the result into the same rows of `target`.
void boxBlurRows(const Image& source, Image& target, std::size_t begin, std::size_t end);

} // namespace OskanBench
