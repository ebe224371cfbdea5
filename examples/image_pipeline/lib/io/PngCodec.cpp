/*
 * Converts between PNG bytes and Image with libpng's png_image structure. Decoding first reads the
 * header, then fixes the output format and allocates the Image, and only then lets libpng fill it.
 * Encoding measures the result before writing it. libpng reports failure by a zero result and a
 * text in the structure, which become an ImageFileError.
 */
#include "io/PngCodec.h"

#include "image/Image.h"
#include "io/ImageFileError.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace ImagePipeline {

namespace {

const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees whatever libpng still holds for the image, on every path.
class PngImage
{
public:
    // libpng requires a zeroed structure with its version set before the first call; zeroing also
    // makes the destructor harmless if no read ever began.
    PngImage()
    {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    // A copy would share libpng's internal pointer and free it twice.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image* operator->() { return &image_; }
    png_image* get() { return &image_; }
    std::string message() const { return image_.message; }

private:
    png_image image_;
};

// Must run between the begin and finish calls: the format set here tells libpng what to deliver.
// Dropping the alpha and 16-bit flags makes it convert, so a 16-bit RGBA file yields three 8-bit
// channels and a grey one with alpha yields one.
Image allocateFor(PngImage& png, const std::string& path)
{
    const std::size_t channels = (png->format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
    png->format = channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    try
    {
        return Image(png->width, png->height, channels);
    }
    catch (const std::length_error&)
    {
        throw ImageFileError(path, "image too large (" + std::to_string(png->width) + " x " +
                                       std::to_string(png->height) + " pixels)");
    }
}

} // namespace

bool PngCodec::hasSignature(const BinaryFile::Bytes& bytes)
{
    // The size test comes first, so that memcmp cannot read past a short file.
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

Image PngCodec::decode(const BinaryFile::Bytes& bytes, const std::string& path)
{
    PngImage png;
    if (!png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size()))
        throw ImageFileError(path, "unreadable PNG header (" + png.message() + ")");
    Image image = allocateFor(png, path);
    const png_color white = {255, 255, 255};
    // The white background is what libpng blends transparent pixels onto, as the chosen format has
    // no alpha. A stride of 0 means rows without padding, which the Image buffer must match.
    if (!png_image_finish_read(png.get(), &white, image.pixels().data(), 0, nullptr))
        throw ImageFileError(path, "corrupt or truncated PNG data (" + png.message() + ")");
    return image;
}

BinaryFile::Bytes PngCodec::encode(const Image& image, const std::string& path)
{
    PngImage png;
    png->width = static_cast<png_uint_32>(image.width());
    png->height = static_cast<png_uint_32>(image.height());
    png->format = image.channels() == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // Given no buffer, libpng only computes the encoded size.
    if (!png_image_write_get_memory_size(*png.get(), size, 0, image.pixels().data(), 0, nullptr))
        throw ImageFileError(path, "cannot encode as PNG (" + png.message() + ")");
    BinaryFile::Bytes bytes(size);
    if (!png_image_write_to_memory(png.get(), bytes.data(), &size, 0, image.pixels().data(), 0, nullptr))
        throw ImageFileError(path, "cannot encode as PNG (" + png.message() + ")");
    // The second call sets `size` to the bytes really written, so any surplus is cut off.
    bytes.resize(size);
    return bytes;
}

} // namespace ImagePipeline
