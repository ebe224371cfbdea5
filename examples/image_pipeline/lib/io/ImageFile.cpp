/*
 * Links files on disk to the decoder and the encoder, within the caller's limits. A read goes from
 * cheap checks to costly work: the first bytes, the file size, the header, the pixel count, and
 * only then the decoding. Reading only the header takes the same path and stops before the
 * decoding. Both run inside one wrapper that adds the path to errors which lack it, while writing
 * picks the format from the name and encodes before it replaces the file.
 */
#include "io/ImageFile.h"

#include "io/BinaryFile.h"
#include "io/ImageDecoder.h"
#include "io/ImageEncoder.h"
#include "io/ImageFileError.h"
#include "io/ImageHeaderReader.h"
#include "io/MalformedImage.h"

#include <new>
#include <utility>

namespace ImagePipeline {

namespace {

std::string sizeText(const ImageHeader& header)
{
    return std::to_string(header.width) + " x " + std::to_string(header.height);
}

// Keeps the checked header with the very bytes it was read from, so that decoding does not read
// the file a second time.
struct CheckedFile
{
    BinaryFile::Bytes bytes;
    ImageHeader header;
};

// The file's bytes and its header, once both passed the limits.
CheckedFile readWithin(const std::string& path, const ImageLimits& limits)
{
    // A file that is no image is refused by its first bytes, before the rest is read.
    const BinaryFile::StartCheck knownKind{ImageHeaderReader::kSignatureBytes, [](const BinaryFile::Bytes& start) {
                                               // An empty start is let through here, so that an
                                               // empty file gets the "empty file" message below
                                               // instead of "unsupported kind of file".
                                               if (!start.empty())
                                                   ImageHeaderReader::requireKnownKind(start);
                                           }};
    BinaryFile::Bytes bytes = BinaryFile::read(path, limits.fileBytes, knownKind);
    if (bytes.empty())
        throw ImageFileError(path, "empty file");
    const ImageHeader header = ImageHeaderReader::read(bytes);
    // The count is a 64-bit product, so 65536 x 65536 gives 4294967296 and does not wrap to 0. An
    // image exactly at the limit passes: 16384 x 16384 is 268435456, the default.
    if (header.pixelCount() > limits.pixels)
        throw ImageFileError(path, "image of " + sizeText(header) + " = " + std::to_string(header.pixelCount()) +
                                       " pixels exceeds the limit of " + std::to_string(limits.pixels) + " pixels");
    return {std::move(bytes), header};
}

ImageData decodeWithin(const std::string& path, const ImageLimits& limits)
{
    // Stays outside the try block because the handler below still needs the header for its
    // message. A memory failure while reading the file is therefore left to readReporting, which
    // knows no image size.
    const CheckedFile file = readWithin(path, limits);
    const ImageHeader& header = file.header;
    try
    {
        return ImageDecoder::decode(file.bytes, header);
    }
    catch (const std::bad_alloc&)
    {
        throw ImageFileError(path, "not enough memory to decode its image of " + sizeText(header) + " pixels");
    }
}

// Runs `reading`, turning its malformed data and memory failures into ImageFileErrors of `path`.
template <class Reading>
auto readReporting(const std::string& path, const Reading& reading)
{
    try
    {
        return reading();
    }
    catch (const MalformedImage& problem)
    {
        throw ImageFileError(path, problem.what());
    }
    catch (const std::bad_alloc&)
    {
        throw ImageFileError(path, "not enough memory to read it");
    }
}

} // namespace

ImageData ImageFile::read(const std::string& path, const ImageLimits& limits)
{
    return readReporting(path, [&] { return decodeWithin(path, limits); });
}

ImageHeader ImageFile::readHeader(const std::string& path, const ImageLimits& limits)
{
    return readReporting(path, [&] { return readWithin(path, limits).header; });
}

std::optional<ImageFormat> ImageFile::formatOf(const std::string& path)
{
    return ImageHeaderReader::formatOf(BinaryFile::readStart(path, ImageHeaderReader::kSignatureBytes));
}

void ImageFile::write(const std::string& path, const ImageData& image)
{
    const std::optional<ImageFormat> format = formatOfName(path, image.pixels.channels() == 1);
    if (!format)
        throw ImageFileError(path, "unsupported kind of output file (use .png, .jpg, .tif, .bmp, .webp, .pgm or .ppm)");
    try
    {
        // The encoding is complete before replace is called, so an image that cannot be encoded
        // leaves an existing file as it was.
        BinaryFile::replace(path, ImageEncoder::encode(path, *format, image));
    }
    catch (const std::bad_alloc&)
    {
        throw ImageFileError(path, "not enough memory to write it");
    }
}

} // namespace ImagePipeline
