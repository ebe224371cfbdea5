#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImagePipeline {

// An 8-bit image with 1 (grey) or 3 (RGB) interleaved channels, rows stored top to bottom
// without padding.
class Image
{
public:
    static constexpr std::size_t kMaximumBytes = std::size_t(1) << 30;

    Image() = default;
    // A black image; throws std::invalid_argument for a channel count other than 1 or 3 and
    // std::length_error when the image would exceed kMaximumBytes.
    Image(std::size_t width, std::size_t height, std::size_t channels);

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    std::size_t channels() const { return channels_; }
    std::size_t rowSize() const { return width_ * channels_; }
    bool empty() const { return pixels_.empty(); }
    bool hasShapeOf(const Image& other) const;

    std::uint8_t* row(std::size_t y) { return pixels_.data() + y * rowSize(); }
    const std::uint8_t* row(std::size_t y) const { return pixels_.data() + y * rowSize(); }
    std::uint8_t& at(std::size_t x, std::size_t y, std::size_t channel)
    {
        return pixels_[(y * width_ + x) * channels_ + channel];
    }
    std::uint8_t at(std::size_t x, std::size_t y, std::size_t channel) const
    {
        return pixels_[(y * width_ + x) * channels_ + channel];
    }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Gives the image a new shape, reusing its storage; the samples keep whatever values they had.
    void reshape(std::size_t width, std::size_t height, std::size_t channels);
    // Same shape as `other`.
    void reshapeLike(const Image& other);

    bool operator==(const Image& other) const;
    bool operator!=(const Image& other) const { return !(*this == other); }

private:
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::size_t channels_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace ImagePipeline
