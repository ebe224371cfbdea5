#pragma once

#include <string>

namespace ImagePipeline {

class Image;

// Reads and writes image files of the kinds the pipeline knows: PNG and binary PGM/PPM.
// Every failure is an ImageFileError with a one-line text naming the file and the problem.
class ImageFile
{
public:
    // The kind is taken from the file's first bytes, not from its name.
    static Image read(const std::string& path);
    // The kind is taken from the name's extension: .png, or .pgm/.ppm/.pnm. The file is replaced
    // as a whole (BinaryFile::replace): a failed write leaves no partial file.
    static void write(const std::string& path, const Image& image);
};

} // namespace ImagePipeline
