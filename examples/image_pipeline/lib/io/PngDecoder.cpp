/*
 * Decodes PNG data in two guarded steps. decode creates libpng's structures, runs start to read
 * the header and set the transformations, allocates the matrix for the resulting layout, and runs
 * readImage to fill its rows. Both steps go through run, which turns libpng's longjmp into a C++
 * exception once guard has returned. PngReading carries the input, the read position and the error
 * state between the steps and libpng's callbacks.
 */
#include "io/PngDecoder.h"

#include "io/MalformedImage.h"

#include <opencv2/core.hpp>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace ImagePipeline {

namespace {

// One decoding. libpng leaves its functions by longjmp on an error, so the steps run under
// `guard` and touch only this structure and what was made for them beforehand.
struct PngReading
{
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = {};
    bool outOfMemory = false;
    png_bytepp rows = nullptr;

    explicit PngReading(const std::vector<std::uint8_t>& input) : bytes(&input) {}
    // Also runs when creation failed half-way: libpng ignores a null read structure, and no info
    // pointer is passed when none was made.
    ~PngReading() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;
};

PngReading& readingOf(png_structp png)
{
    return *static_cast<PngReading*>(png_get_error_ptr(png));
}

void onError(png_structp png, png_const_charp message)
{
    PngReading& reading = readingOf(png);
    // The last byte is never written and stays 0, so a message that is cut short still ends.
    std::strncpy(reading.error, message, sizeof reading.error - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {} // a warning does not stop the decoder

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    png_voidp memory = std::malloc(size);
    if (memory == nullptr)
        static_cast<PngReading*>(png_get_mem_ptr(png))->outOfMemory = true; // libpng then fails with an error
    return memory;
}

void release(png_structp, png_voidp memory)
{
    std::free(memory);
}

void readBytes(png_structp png, png_bytep data, png_size_t count)
{
    PngReading& reading = *static_cast<PngReading*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow: with 10 bytes and position 8,
    // a request for 4 fails because 2 < 4.
    if (reading.bytes->size() - reading.position < count)
        png_error(png, "PNG input buffer is incomplete");
    std::memcpy(data, reading.bytes->data() + reading.position, count);
    reading.position += count;
}

// Reads the header and sets the transformations into the decoded layout.
void start(PngReading& r)
{
    png_set_read_fn(r.png, &r, &readBytes);
    png_read_info(r.png, r.info);
    const png_byte colourType = png_get_color_type(r.png, r.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(r.png);
    // The palette type has the colour bit too, so expanded palettes are also put into BGR order.
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0)
        png_set_bgr(r.png);
    if (png_get_bit_depth(r.png, r.info) == 16)
        png_set_swap(r.png); // the file's samples are big-endian
    png_set_interlace_handling(r.png);
    // From here on `info` describes the transformed rows, which imageFor relies on: a 4-bit
    // palette image with tRNS now reports 8 bits and 4 channels.
    png_read_update_info(r.png, r.info);
}

void readImage(PngReading& r)
{
    png_read_image(r.png, r.rows);
    // Reads on to the IEND chunk, so a file cut off after its pixels fails as well.
    png_read_end(r.png, nullptr);
}

bool guard(PngReading& reading, void (*step)(PngReading&))
{
    // Set anew for each step, because a longjmp may only return to a function that is still
    // running.
    if (setjmp(png_jmpbuf(reading.png)) != 0)
        return false;
    step(reading);
    return true;
}

void run(PngReading& reading, void (*step)(PngReading&))
{
    if (guard(reading, step))
        return;
    // libpng reports a failed allocation as an ordinary error; the flag set in allocate tells the
    // two apart.
    if (reading.outOfMemory)
        throw std::bad_alloc();
    throw MalformedImage(std::string("corrupt or truncated PNG data (") + reading.error + ")");
}

cv::Mat imageFor(const PngReading& r)
{
    const int depth = png_get_bit_depth(r.png, r.info) == 16 ? CV_16U : CV_8U;
    const int channels = png_get_channels(r.png, r.info);
    try
    {
        return cv::Mat(int(png_get_image_height(r.png, r.info)), int(png_get_image_width(r.png, r.info)),
                       CV_MAKETYPE(depth, channels));
    }
    catch (const cv::Exception&)
    {
        throw std::bad_alloc(); // OpenCV reports a failed allocation as its own exception
    }
}

} // namespace

cv::Mat PngDecoder::decode(const std::vector<std::uint8_t>& bytes)
{
    PngReading reading(bytes);
    reading.png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, &onError, &onWarning, &reading, &allocate, &release);
    if (reading.png != nullptr)
        reading.info = png_create_info_struct(reading.png);
    if (reading.png == nullptr || reading.info == nullptr)
        throw std::bad_alloc();
    run(reading, &start);
    cv::Mat image = imageFor(reading);
    // The matrix and this vector are made between the steps, outside guard, since a longjmp across
    // them would skip their destructors. The pointers stay valid because neither is resized before
    // readImage ends.
    std::vector<png_bytep> rows(std::size_t(image.rows));
    for (int y = 0; y < image.rows; ++y)
        rows[std::size_t(y)] = image.ptr<png_byte>(y);
    reading.rows = rows.data();
    run(reading, &readImage);
    return image;
}

} // namespace ImagePipeline
