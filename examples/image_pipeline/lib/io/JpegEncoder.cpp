/*
 * Compresses a matrix to JPEG in memory. The sample layout is checked first, then the whole
 * libjpeg sequence runs as one guarded step that gets its input, codec and output buffer through a
 * single context pointer. The result is copied into a vector while that context still owns the
 * buffer.
 */
#include "io/JpegEncoder.h"

#include "io/JpegErrorManager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ImagePipeline {

namespace {

// One compression into a buffer that libjpeg grows (with malloc). The steps run under the
// error manager's guard and touch only this structure.
struct Compression
{
    JpegErrorManager errors;
    jpeg_compress_struct codec;
    const cv::Mat* pixels = nullptr;
    int quality = 0;
    // Null and a size of 0 make jpeg_mem_dest allocate the first buffer itself. The final address
    // and length are stored here by jpeg_finish_compress, so neither is meaningful as a result
    // before that.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compression(const cv::Mat& image, int wanted) : pixels(&image), quality(wanted)
    {
        std::memset(&codec, 0, sizeof codec); // destroying it is harmless until it is created
        codec.err = errors.manager();
    }
    ~Compression()
    {
        jpeg_destroy_compress(&codec);
        std::free(buffer);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;
};

void compress(void* context)
{
    Compression& c = *static_cast<Compression*>(context);
    jpeg_create_compress(&c.codec);
    jpeg_mem_dest(&c.codec, &c.buffer, &c.size);
    c.codec.image_width = JDIMENSION(c.pixels->cols);
    c.codec.image_height = JDIMENSION(c.pixels->rows);
    c.codec.input_components = c.pixels->channels();
    c.codec.in_color_space = c.pixels->channels() == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Needs in_color_space, from which it picks the stored colour space, and resets the quality,
    // so the quality must be set after it.
    jpeg_set_defaults(&c.codec);
    jpeg_set_quality(&c.codec, c.quality, TRUE);
    jpeg_start_compress(&c.codec, TRUE);
    while (c.codec.next_scanline < c.codec.image_height)
    {
        // libjpeg's row type is not const, but compression only reads the samples.
        JSAMPROW row = const_cast<JSAMPLE*>(c.pixels->ptr<JSAMPLE>(int(c.codec.next_scanline)));
        jpeg_write_scanlines(&c.codec, &row, 1);
    }
    jpeg_finish_compress(&c.codec);
}

} // namespace

std::vector<std::uint8_t> JpegEncoder::encode(const cv::Mat& pixels, int quality)
{
    // The rows are passed on as plain bytes, so deeper samples would be misread; the colour space
    // chosen in compress covers one and three channels only.
    if (pixels.depth() != CV_8U || (pixels.channels() != 1 && pixels.channels() != 3))
        throw std::runtime_error("JPEG holds 8-bit grey or colour images");
    Compression compression(pixels, quality);
    if (!compression.errors.guard(&compress, &compression))
    {
        if (compression.errors.outOfMemory())
            throw std::bad_alloc();
        throw std::runtime_error(compression.errors.error());
    }
    return std::vector<std::uint8_t>(compression.buffer, compression.buffer + compression.size);
}

} // namespace ImagePipeline
