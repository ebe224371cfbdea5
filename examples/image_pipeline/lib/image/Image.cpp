/*
 * Keeps an image's shape and its sample buffer in step: construction and reshaping both size the
 * buffer through the same check, and equality compares the shape before the samples.
 */
#include "image/Image.h"

#include <stdexcept>

namespace ImagePipeline {

namespace {

std::size_t checkedByteCount(std::size_t width, std::size_t height, std::size_t channels)
{
    if (channels != 1 && channels != 3)
        throw std::invalid_argument("an image has 1 or 3 channels");
    // Divides because the product could wrap around: with 3 channels and a width of 1024, heights
    // up to 349525 pass. A width of 0 is let through first, as it would divide by zero.
    if (width != 0 && height > Image::kMaximumBytes / channels / width)
        throw std::length_error("image larger than 1 GiB");
    return width * height * channels;
}

} // namespace

Image::Image(std::size_t width, std::size_t height, std::size_t channels)
    : width_(width), height_(height), channels_(channels), pixels_(checkedByteCount(width, height, channels))
{
}

bool Image::hasShapeOf(const Image& other) const
{
    return width_ == other.width_ && height_ == other.height_ && channels_ == other.channels_;
}

void Image::reshape(std::size_t width, std::size_t height, std::size_t channels)
{
    // Done before the shape changes: if the check or the allocation throws, the old shape still
    // fits the old samples.
    pixels_.resize(checkedByteCount(width, height, channels));
    width_ = width;
    height_ = height;
    channels_ = channels;
}

void Image::reshapeLike(const Image& other)
{
    reshape(other.width_, other.height_, other.channels_);
}

bool Image::operator==(const Image& other) const
{
    return hasShapeOf(other) && pixels_ == other.pixels_;
}

} // namespace ImagePipeline
