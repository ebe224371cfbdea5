#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ImagePipeline {

// Reads the header of an image file of any kind the pipeline reads, which it recognises by the
// file's first bytes, not by its name. OpenCV's decoders have no header-only read, so this is
// what learns an image's size before anything is decoded.
class ImageHeaderReader
{
public:
    // Bytes at the start of a file that tell its kind.
    static constexpr std::size_t kSignatureBytes = 16;

    // Throws MalformedImage for an unknown kind of file, and for a truncated or inconsistent one.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
    // The kind of file that begins with `start` (its first kSignatureBytes bytes, or all of a
    // shorter file); nothing for a kind that is not read.
    static std::optional<ImageFormat> formatOf(const std::vector<std::uint8_t>& start);
    // The kind of file that begins with `start`; throws MalformedImage "unsupported kind of
    // file" for a kind that is not read.
    static ImageFormat requireKnownKind(const std::vector<std::uint8_t>& start);
};

} // namespace ImagePipeline
