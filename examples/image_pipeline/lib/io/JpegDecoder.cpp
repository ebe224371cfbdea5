/*
 * Decompresses JPEG data from memory into a grey or BGR matrix. The libjpeg calls are split into
 * two guarded steps because the matrix can be allocated only once the first has settled the output
 * size, and the second then fills it row by row. A failed step becomes a C++ exception after the
 * guard has returned. Warnings are judged at the end, and four-channel output gets a conversion of
 * its own.
 */
#include "io/JpegDecoder.h"

#include "io/JpegErrorManager.h"
#include "io/MalformedImage.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <new>
#include <string>

namespace ImagePipeline {

namespace {

// One decompression. The steps run under the error manager's guard and touch only this
// structure and the image made for them beforehand.
struct Decompression
{
    JpegErrorManager errors;
    jpeg_decompress_struct codec;
    const std::vector<std::uint8_t>* bytes = nullptr;
    // Null until decode() has made the matrix, which must happen between the two steps.
    cv::Mat* image = nullptr;

    explicit Decompression(const std::vector<std::uint8_t>& input) : bytes(&input)
    {
        std::memset(&codec, 0, sizeof codec); // destroying it is harmless until it is created
        codec.err = errors.manager();
    }
    ~Decompression() { jpeg_destroy_decompress(&codec); }
    // A copy's codec.err would still point into the original's error manager, and both destructors
    // would release the same codec memory.
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};

// libjpeg converts YCCK to CMYK but offers no way from CMYK to BGR, so such images come out with
// four channels and are converted afterwards.
J_COLOR_SPACE outputSpaceFor(J_COLOR_SPACE stored)
{
    if (stored == JCS_GRAYSCALE)
        return JCS_GRAYSCALE;
    if (stored == JCS_CMYK || stored == JCS_YCCK)
        return JCS_CMYK;
    return JCS_EXT_BGR;
}

void start(void* context)
{
    Decompression& d = *static_cast<Decompression*>(context);
    jpeg_create_decompress(&d.codec);
    jpeg_mem_src(&d.codec, d.bytes->data(), static_cast<unsigned long>(d.bytes->size()));
    jpeg_read_header(&d.codec, TRUE);
    // Must stand between these two calls: reading the header sets a default output space, and
    // starting the decompression fixes the choice along with the output size and component count.
    d.codec.out_color_space = outputSpaceFor(d.codec.jpeg_color_space);
    jpeg_start_decompress(&d.codec);
}

void readRows(void* context)
{
    Decompression& d = *static_cast<Decompression*>(context);
    while (d.codec.output_scanline < d.codec.output_height)
    {
        // libjpeg writes straight into the matrix row. jpeg_read_scanlines advances
        // output_scanline, which moves both the loop and the row pointer on.
        JSAMPROW row = d.image->ptr<JSAMPLE>(int(d.codec.output_scanline));
        jpeg_read_scanlines(&d.codec, &row, 1);
    }
    jpeg_finish_decompress(&d.codec);
}

void run(Decompression& decompression, void (*step)(void*))
{
    if (decompression.errors.guard(step, &decompression))
        return;
    if (decompression.errors.outOfMemory())
        throw std::bad_alloc();
    throw MalformedImage("corrupt or truncated JPEG data (" + decompression.errors.error() + ")");
}

cv::Mat imageFor(const jpeg_decompress_struct& codec)
{
    try
    {
        return cv::Mat(int(codec.output_height), int(codec.output_width), CV_8UC(codec.output_components));
    }
    catch (const cv::Exception&)
    {
        throw std::bad_alloc(); // OpenCV reports a failed allocation as its own exception
    }
}

// Adobe's CMYK is stored inverted: a sample is 255 minus the ink, so each colour is
// sample * K / 255.
cv::Mat bgrOfInvertedCmyk(const cv::Mat& cmyk)
{
    cv::Mat bgr(cmyk.rows, cmyk.cols, CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y)
    {
        const std::uint8_t* in = cmyk.ptr<std::uint8_t>(y);
        std::uint8_t* out = bgr.ptr<std::uint8_t>(y);
        for (int x = 0; x < cmyk.cols; ++x, in += 4, out += 3)
        {
            // The inks C, M, Y stand for red, green, blue, hence the reversed indices. Adding 127
            // rounds to nearest: a sample of 200 with K 128 gives 25727 / 255 = 100, and K 255
            // leaves the 200 unchanged.
            const int black = in[3];
            out[0] = std::uint8_t((in[2] * black + 127) / 255);
            out[1] = std::uint8_t((in[1] * black + 127) / 255);
            out[2] = std::uint8_t((in[0] * black + 127) / 255);
        }
    }
    return bgr;
}

} // namespace

cv::Mat JpegDecoder::decode(const std::vector<std::uint8_t>& bytes)
{
    Decompression decompression(bytes);
    run(decompression, &start);
    cv::Mat image = imageFor(decompression.codec);
    decompression.image = &image;
    run(decompression, &readRows);
    // Read after both steps, so that warnings from the header and from the rows count. Data that
    // ends early shows up here, since libjpeg's memory source then supplies an end marker and
    // merely warns.
    const std::string warning = decompression.errors.firstWarning();
    if (!warning.empty())
        throw MalformedImage("corrupt JPEG data (" + warning + ")");
    return image.channels() == 4 ? bgrOfInvertedCmyk(image) : image;
}

} // namespace ImagePipeline
