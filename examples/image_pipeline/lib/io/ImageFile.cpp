#include "io/ImageFile.h"

#include "image/Image.h"
#include "io/BinaryFile.h"
#include "io/ImageFileError.h"
#include "io/PngCodec.h"
#include "io/PnmCodec.h"

#include <algorithm>
#include <cctype>

namespace ImagePipeline {

namespace {

std::string lowerCaseExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

Image ImageFile::read(const std::string& path)
{
    const BinaryFile::Bytes bytes = BinaryFile::read(path);
    if (bytes.empty())
        throw ImageFileError(path, "empty file");
    if (PngCodec::hasSignature(bytes))
        return PngCodec::decode(bytes, path);
    if (PnmCodec::hasSignature(bytes))
        return PnmCodec::decode(bytes, path);
    throw ImageFileError(path, "unsupported kind of file (PNG, binary PGM and PPM are read)");
}

void ImageFile::write(const std::string& path, const Image& image)
{
    if (image.empty())
        throw ImageFileError(path, "nothing to write: the image is empty");
    const std::string extension = lowerCaseExtension(path);
    if (extension == "png")
        BinaryFile::replace(path, PngCodec::encode(image, path));
    else if (extension == "pgm" || extension == "ppm" || extension == "pnm")
        BinaryFile::replace(path, PnmCodec::encode(image));
    else
        throw ImageFileError(path, "unsupported kind of output file (use .png, .pgm or .ppm)");
}

} // namespace ImagePipeline
