#pragma once

#include <cstdint>

namespace ImagePipeline {

// What the pipeline agrees to read: files of at most `fileBytes` bytes, images of at most
// `pixels` pixels (width times height, checked in the header, before anything is decoded).
struct ImageLimits
{
    static constexpr std::uint64_t kDefaultPixels = std::uint64_t(1) << 28;    // 16384 x 16384
    static constexpr std::uint64_t kDefaultFileBytes = std::uint64_t(1) << 30; // 1 GiB

    std::uint64_t pixels = kDefaultPixels;
    std::uint64_t fileBytes = kDefaultFileBytes;
};

} // namespace ImagePipeline
