#pragma once

#include "io/BinaryFile.h"

#include <string>

namespace ImagePipeline {

class Image;

// PNG through libpng's simplified interface. Colour files (palette ones included) decode to
// RGB, grey ones to grey; 16-bit samples are reduced to 8 bits and transparency is composited
// onto white. `path` only names the file in error messages.
class PngCodec
{
public:
    static bool hasSignature(const BinaryFile::Bytes& bytes);
    static Image decode(const BinaryFile::Bytes& bytes, const std::string& path);
    static BinaryFile::Bytes encode(const Image& image, const std::string& path);
};

} // namespace ImagePipeline
