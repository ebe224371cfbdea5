#pragma once

#include "io/BinaryFile.h"

#include <string>

namespace ImagePipeline {

class Image;

// Binary PGM (P5, grey) and PPM (P6, RGB) with at most 8 bits per sample; samples with a
// maximum below 255 are scaled to the full range. The other Netpbm kinds are recognised and
// refused. `path` only names the file in error messages.
class PnmCodec
{
public:
    // True for any Netpbm signature ("P1" to "P7"), the unsupported kinds included.
    static bool hasSignature(const BinaryFile::Bytes& bytes);
    static Image decode(const BinaryFile::Bytes& bytes, const std::string& path);
    static BinaryFile::Bytes encode(const Image& image);
};

} // namespace ImagePipeline
