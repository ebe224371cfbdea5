#pragma once

#include "io/ImageData.h"
#include "io/ImageHeader.h"
#include "io/ImageLimits.h"

#include <optional>
#include <string>

namespace ImagePipeline {

// Reads and writes image files: PNG, JPEG, TIFF, BMP, WebP, PBM, PGM and PPM (reading); JPEG
// and the reading of PNG through their libraries (ImageDecoder, ImageEncoder), the rest through
// OpenCV.
// Every failure is an ImageFileError with a one-line text naming the file (as the caller gave
// it) and the problem; running out of memory is one too, never std::bad_alloc. Nothing is
// written to standard error, and different files are read and written at the same time.
class ImageFile
{
public:
    // Reads a regular file within `limits`: its header is read first, and an image of more
    // pixels than allowed is refused before anything is decoded. The kind is taken from the
    // file's first bytes, not from its name, and a file of no kind read is refused before the
    // rest of it is read. Every layout the formats hold is read (grey,
    // colour, alpha; 1 to 16 bits) and brought into the pipeline's form (ImageData: 8 bits,
    // upright by the EXIF orientation). Metadata is not kept.
    static ImageData read(const std::string& path, const ImageLimits& limits = ImageLimits());
    // The header of the image in the file, read and checked within `limits` as read does
    // (ImageFileError for anything read would refuse before decoding), without decoding it.
    static ImageHeader readHeader(const std::string& path, const ImageLimits& limits = ImageLimits());
    // The kind of image in the file, told by its first bytes; nothing when it is no image the
    // pipeline reads or cannot be read (read says why).
    static std::optional<ImageFormat> formatOf(const std::string& path);
    // Writes `image` in the format named by the extension of `path` (formatOfName, ImageEncoder
    // says which layout each holds), replacing the file as a whole (BinaryFile::replace), and
    // only a regular file: anything else at `path` is refused and left as it is.
    static void write(const std::string& path, const ImageData& image);
};

} // namespace ImagePipeline
