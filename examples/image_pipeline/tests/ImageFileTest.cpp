// Reading and writing image files: every format in the layouts it holds, 16-bit samples, EXIF
// orientation, and every kind of bad file, each refused with one line naming the file.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "io/ImageFile.h"
#include "io/ImageFileError.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdio> // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using Bytes = BinaryFile::Bytes;
using namespace std::string_literals;

// Assigning a cv::Mat shares its pixels instead of copying them, so the result refers to the
// caller's data. An empty alpha stands for an image without one.
ImageData imageOf(const cv::Mat& pixels, const cv::Mat& alpha = cv::Mat())
{
    ImageData image;
    image.pixels = pixels;
    image.alpha = alpha;
    return image;
}

// Converts between one and three channels only: a wanted count of 1 takes the colour-to-grey path
// and any other count the grey-to-colour one. An image that already fits is returned as it is,
// sharing its pixels.
cv::Mat withChannels(const cv::Mat& image, int channels)
{
    if (image.channels() == channels)
        return image;
    cv::Mat result;
    cv::cvtColor(image, result, channels == 1 ? cv::COLOR_BGR2GRAY : cv::COLOR_GRAY2BGR);
    return result;
}

// The sum of absolute differences divided by the number of samples, not pixels. Two pixels of
// three channels, each sample off by 2, give 12 / 6 = 2. Both images must have the same size and
// type, or cv::norm throws.
double meanDifference(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

struct FormatCase
{
    const char* extension;
    int greyChannels;   // what a grey image reads back as
    int colourChannels; // and a colour one
    // Where this is false, an alpha plane handed to the writer is dropped, and the image reads
    // back with an empty one.
    bool keepsAlpha;
    bool lossless;
};

TEST(ImageFile, WritesAndReadsBackEveryFormatInTheLayoutsItHolds)
{
    const FormatCase formats[] = {
        {"png", 1, 3, true, true},   {"tif", 1, 3, true, true},  {"bmp", 1, 3, false, true},
        {"pgm", 1, 1, false, true},  {"ppm", 3, 3, false, true}, {"jpg", 1, 3, false, false},
        {"webp", 3, 3, true, false},
    };
    const cv::Mat alpha = TestImages::noise(61, 47, CV_8UC1, 7);
    TemporaryFolder folder;
    // Seven formats, grey or colour, with or without alpha, make 28 round trips. The width of 61
    // is odd, so a colour row has 183 bytes and needs padding in a BMP, whose rows are multiples
    // of four bytes.
    for (const FormatCase& format : formats)
        for (const int channels : {1, 3})
            for (const bool withAlpha : {false, true})
            {
                SCOPED_TRACE(std::string(format.extension) + ", " + std::to_string(channels) + " channel(s)" +
                             (withAlpha ? " with alpha" : ""));
                const cv::Mat pixels = TestImages::picture(61, 47, channels);
                const std::string path = folder.file("image." + std::string(format.extension));
                ImageFile::write(path, imageOf(pixels, withAlpha ? alpha : cv::Mat()));
                const ImageData read = ImageFile::read(path);

                // Grey with alpha is written as colour with alpha.
                const bool alphaKept = withAlpha && format.keepsAlpha;
                // Grey with alpha in a PNG is expected back with 3 channels. Grey with alpha in a
                // JPEG loses the alpha and stays at 1. Colour in a PGM comes back as 1 channel,
                // and grey in a PPM as 3.
                const int expectedChannels = channels == 1 && !alphaKept ? format.greyChannels : format.colourChannels;
                const cv::Mat expected = withChannels(pixels, expectedChannels);
                if (format.lossless)
                    EXPECT_TRUE(TestImages::identical(read.pixels, expected));
                else
                {
                    // The type is asserted first because the difference below can be taken only
                    // between matrices of the same type.
                    ASSERT_EQ(read.pixels.type(), expected.type());
                    EXPECT_LT(meanDifference(read.pixels, expected), 10.0); // lossy, on a small busy picture
                }
                if (alphaKept)
                    EXPECT_TRUE(TestImages::identical(read.alpha, alpha));
                else
                    EXPECT_TRUE(read.alpha.empty());
            }
}

TEST(ImageFile, ReadsSixteenBitSamplesAsEightBitOnesRounded)
{
    TemporaryFolder folder;
    for (const char* extension : {".png", ".tif", ".pgm", ".ppm"})
        for (const int channels : {1, 3})
        {
            const std::string name = "deep" + std::string(extension);
            // Both names that end in m hold a single layout. For deep.pgm with 3 channels the
            // sides are false and true, for deep.ppm with 1 they are true and false, and both are
            // skipped. PNG and TIFF run with either count.
            if ((name.back() == 'm') && (channels == 1) != (name == "deep.pgm"))
                continue; // PGM holds grey only, PPM colour only
            SCOPED_TRACE(name + ", " + std::to_string(channels) + " channel(s)");
            const cv::Mat deep = TestImages::noise(9, 5, CV_16UC(channels));
            TestImages::writeBytes(folder.file(name), TestImages::encoded(extension, deep));
            cv::Mat expected;
            // Dividing by 257 maps 65535 exactly to 255, and convertTo rounds to the nearest
            // value. A sample of 1000 gives 3.89 and so 4, where keeping just its high byte would
            // give 3.
            deep.convertTo(expected, CV_8U, 1.0 / 257.0);
            EXPECT_TRUE(TestImages::identical(ImageFile::read(folder.file(name)).pixels, expected));
        }
}

// A PNG of a layout that OpenCV does not write.
Bytes pngOfFormat(png_uint_32 format, png_uint_32 width, const std::vector<std::uint8_t>& samples)
{
    png_image png;
    // libpng's simplified interface wants the structure zeroed and its version set before use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = 1;
    png.format = format;
    Bytes bytes(1024);
    // The size goes in as the capacity of the buffer and comes out as the number of bytes written,
    // to which the buffer is then cut. A PNG that did not fit would make the call fail.
    png_alloc_size_t size = bytes.size();
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, samples.data(), 0, nullptr), 0) << png.message;
    bytes.resize(size);
    return bytes;
}

TEST(ImageFile, KeepsTheGreyOfAGreyPngWithAlpha)
{
    TemporaryFolder folder;
    // The samples alternate grey and alpha, so the two pixels are (40, 255) and (90, 0).
    TestImages::writeBytes(folder.file("grey-alpha.png"), pngOfFormat(PNG_FORMAT_GA, 2, {40, 255, 90, 0}));
    const ImageData image = ImageFile::read(folder.file("grey-alpha.png"));
    // The second pixel is fully transparent and still keeps its grey of 90: alpha is split off,
    // not blended in. The grey also stays one channel, unlike grey with alpha that ImageFile
    // writes itself.
    EXPECT_TRUE(TestImages::identical(image.pixels, cv::Mat_<uchar>({1, 2}, {40, 90})));
    EXPECT_TRUE(TestImages::identical(image.alpha, cv::Mat_<uchar>({1, 2}, {255, 0})));
}

// EXIF data in the TIFF layout with one entry, the orientation.
Bytes exifWithOrientation(int orientation)
{
    // MM makes the numbers big-endian, so the 16-bit orientation fills the first two of the four
    // value bytes: 6 is stored as 0, 6, 0, 0. The last four zeros say that no further directory
    // follows. The block is 26 bytes long.
    return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, std::uint8_t(orientation),
            0,   0,   0, 0,  0, 0};
}

// Highest byte first, as PNG stores its numbers: 0x01020304 is appended as 01 02 03 04.
void appendBigEndian(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

// Puts length, type, data and checksum together. The type must have four letters. A chunk without
// data, such as IEND, takes 12 bytes.
Bytes pngChunk(const std::string& type, const Bytes& data)
{
    Bytes chunk;
    appendBigEndian(chunk, std::uint32_t(data.size()));
    for (const char letter : type)
        chunk.push_back(std::uint8_t(letter));
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, so it starts 4 bytes in.
    appendBigEndian(chunk, std::uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    return chunk;
}

// The PNG with an eXIf chunk after its header chunk (8 + 25 bytes).
Bytes pngWithExif(Bytes png, int orientation)
{
    const Bytes chunk = pngChunk("eXIf", exifWithOrientation(orientation));
    // The header chunk is 13 bytes of data plus 12 of length, type and checksum. The PNG was
    // passed by value, so the caller's bytes stay as they are.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// The JPEG with an APP1 EXIF segment after its start-of-image marker.
Bytes jpegWithExif(Bytes jpeg, int orientation)
{
    Bytes segment = {0xff, 0xe1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    const Bytes exif = exifWithOrientation(orientation);
    segment.insert(segment.end(), exif.begin(), exif.end());
    // The length of a JPEG segment counts its own two bytes but not the marker: 10 + 26 = 36 bytes
    // in all, so 34 is stored. It fits the low byte, and the high one stays 0.
    segment[3] = std::uint8_t(segment.size() - 2);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A CMYK JPEG of flat colour, written with libjpeg, its samples inverted as Adobe's are.
Bytes cmykJpeg(const std::array<std::uint8_t, 4>& inverted, int cols, int rows)
{
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    // The error handler must be in place before the codec is created, as creation already reports
    // through it. The standard handler ends the process on a fatal error, so such an error would
    // not show up as a failed expectation.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The
    // pointer and the size are final only after jpeg_finish_compress, and the caller has to free
    // the buffer.
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = JDIMENSION(cols);
    codec.image_height = JDIMENSION(rows);
    codec.input_components = 4;
    codec.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that has to be set first; the quality
    // comes after, or the defaults would overwrite it.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 100, TRUE);
    jpeg_start_compress(&codec, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < cols; ++x)
        row.insert(row.end(), inverted.begin(), inverted.end());
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The same row is passed
    // each time, as the colour is flat.
    while (codec.next_scanline < codec.image_height)
    {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&codec, &rowPointer, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

TEST(ImageFile, ReadsACmykJpegAsColour)
{
    // Inverted C, M, Y, K: 255 is no ink. Colour = sample * K / 255, as BGR.
    const std::array<std::uint8_t, 4> inverted = {200, 100, 255, 128};
    // Blue comes from Y: 255 * 128 / 255 = 128. Green comes from M: 100 * 128 / 255 = 50.2, so 50.
    // Red comes from C: 200 * 128 / 255 = 100.4, so 100.
    const cv::Vec3b expected(128, 50, 100);
    TemporaryFolder folder;
    TestImages::writeBytes(folder.file("cmyk.jpg"), cmykJpeg(inverted, 16, 8));
    const ImageData read = ImageFile::read(folder.file("cmyk.jpg"));
    ASSERT_EQ(read.pixels.type(), CV_8UC3);
    // The largest error of any single sample is limited here, not the mean. JPEG is lossy even at
    // quality 100, hence a tolerance of 3 instead of equality.
    EXPECT_LE(cv::norm(read.pixels, cv::Mat(8, 16, CV_8UC3, cv::Scalar(expected)), cv::NORM_INF), 3.0);
}

TEST(ImageFile, TurnsPhotosUprightByTheirExifOrientation)
{
    // Noise has no symmetry to hide a wrong turn, and with unequal sides a quarter turn also
    // changes the shape.
    const cv::Mat stored = TestImages::noise(5, 3, CV_8UC3);
    const auto rotated = [&](int rotation) {
        cv::Mat result;
        cv::rotate(stored, result, rotation);
        return result;
    };
    const auto flipped = [&](const cv::Mat& image, int code) {
        cv::Mat result;
        cv::flip(image, result, code);
        return result;
    };
    const cv::Mat transposed = stored.t();
    // The flip codes are 1 for left to right, 0 for top to bottom and -1 for both. Orientations 5
    // to 8 swap width and height; 7 is the transposed image flipped both ways, which mirrors it
    // along the other diagonal.
    const std::pair<int, cv::Mat> cases[] = {
        {1, stored},
        {2, flipped(stored, 1)},
        {3, rotated(cv::ROTATE_180)},
        {4, flipped(stored, 0)},
        {5, transposed},
        {6, rotated(cv::ROTATE_90_CLOCKWISE)},
        {7, flipped(transposed, -1)},
        {8, rotated(cv::ROTATE_90_COUNTERCLOCKWISE)},
    };
    TemporaryFolder folder;
    for (const auto& [orientation, expected] : cases)
    {
        SCOPED_TRACE(orientation);
        TestImages::writeBytes(folder.file("turned.png"),
                               pngWithExif(TestImages::encoded(".png", stored), orientation));
        EXPECT_TRUE(TestImages::identical(ImageFile::read(folder.file("turned.png")).pixels, expected));
    }
    const cv::Mat photo = TestImages::picture(40, 30, 3);
    // The JPEG is lossy, so only its size is compared: orientation 6 is a quarter turn, and 40 x
    // 30 becomes 30 x 40. This covers the APP1 route, where the cases above use the PNG chunk.
    TestImages::writeBytes(folder.file("portrait.jpg"), jpegWithExif(TestImages::encoded(".jpg", photo), 6));
    EXPECT_EQ(ImageFile::read(folder.file("portrait.jpg")).pixels.size(), cv::Size(30, 40));
}

// Works on a copy, so one encoded sample can serve several cases. `keep` must not exceed the size,
// or resize would add zeros at the end.
Bytes truncated(Bytes bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// The bytes with `count` bytes from `offset` on inverted.
Bytes damaged(Bytes bytes, std::size_t offset, std::size_t count = 8)
{
    // The loop stops at the end of the data, so a range that reaches past it is cut short. XOR
    // with 0x55 flips every other bit, so each byte touched is certain to change.
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i)
        bytes[i] ^= 0x55;
    return bytes;
}

// Text with zero bytes inside must be passed as a string literal with the s suffix. A plain
// literal would end at the first zero when it is converted to std::string.
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Only the header speaks of the size: the image data is a valid zlib stream of no bytes at all. A
// file of 65 bytes can thus declare gigabytes of pixels, and the limit and memory tests need no
// large file.
Bytes pngHeaderDeclaring(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType)
{
    Bytes png = bytesOf("\x89PNG\r\n\x1a\n"s);
    Bytes header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
    for (const Bytes& chunk :
         {pngChunk("IHDR", header), pngChunk("IDAT", {0x78, 0x9c, 0x03, 0, 0, 0, 0, 1}), pngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

// A 44-byte PNG whose text chunk claims almost 2 GiB.
Bytes pngWithHugeTextChunk()
{
    // The first 33 bytes are the signature and the header chunk, so the reader meets the text
    // chunk next. Its length field, 0x7ffffff0, is 2147483632, while just three bytes of data
    // follow.
    Bytes png = truncated(pngHeaderDeclaring(1, 1, 8, 0), 33);
    const Bytes chunk = {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

// Built on first use and then shared by reference, so that every encoded sample shows the same
// picture.
const cv::Mat& sample()
{
    static const cv::Mat image = TestImages::picture(64, 48, 3);
    return image;
}

Bytes encodedSample(const char* extension)
{
    return TestImages::encoded(extension, sample());
}

// The JPEG with a second frame header (SOF0) of `width` x `height`, 3 components, before its
// end-of-image marker; the decoder decodes the first frame.
Bytes jpegWithSecondFrame(Bytes jpeg, std::uint16_t width, std::uint16_t height)
{
    // The length field of 17 counts itself and what follows, not the two marker bytes, so the
    // whole header is 19 bytes. Height comes before width in it, each with its high byte first.
    const Bytes frame = {0xff,
                         0xc0,
                         0,
                         17,
                         8,
                         std::uint8_t(height >> 8),
                         std::uint8_t(height),
                         std::uint8_t(width >> 8),
                         std::uint8_t(width),
                         3,
                         1,
                         0x22,
                         0,
                         2,
                         0x11,
                         1,
                         3,
                         0x11,
                         1};
    // The JPEG must end with its two-byte end marker, with nothing after it, for this to land just
    // before the marker.
    jpeg.insert(jpeg.end() - 2, frame.begin(), frame.end());
    return jpeg;
}

// The message of the ImageFileError that reading `path` throws; empty when the read succeeds.
std::string problemOf(const std::function<void()>& action)
{
    // Only ImageFileError is turned into text. An exception of another type passes through and
    // fails the test, so a raw decoder or allocation exception is noticed.
    try
    {
        action();
    }
    catch (const ImageFileError& error)
    {
        return error.what();
    }
    return "";
}

std::string readProblem(const std::string& path)
{
    return problemOf([&] { ImageFile::read(path); });
}

// Appends the lowest `size` bytes, lowest first: the value 8 with size 2 becomes 08 00. Higher
// bytes of the value are dropped.
void appendLittleEndian(Bytes& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// An uncompressed little-endian TIFF of 2 x 2 pixels of `samples` 8-bit samples: grey (1 or 2
// samples) or RGB, the samples beyond the colour ones unspecified extra samples.
Bytes tiffWithSamples(std::uint16_t samples)
{
    const std::uint16_t colours = samples < 3 ? 1 : 3;
    // With 1 or 3 samples there are no extra ones, yet room for one value is still kept. The
    // offsets below and the loop that writes these values use the same count, so they stay in
    // step.
    const std::uint16_t extra = std::max<std::uint16_t>(samples - colours, 1);
    const std::uint32_t entries = 11;
    // The header takes 8 bytes, the entry count 2, each entry 12 and the closing offset 4, so the
    // bit depths start at 8 + 2 + 132 + 4 = 146. With 4 samples the extra-sample values then start
    // at 154 and the pixels at 156.
    const std::uint32_t bitsAt = 8 + 2 + 12 * entries + 4;
    const std::uint32_t extraAt = bitsAt + 2 * samples;
    const std::uint32_t pixelsAt = extraAt + 2 * extra;
    const std::uint32_t pixelBytes = 4u * samples;
    // Each row is tag, type, count and value, in ascending order of tag as TIFF requires. A value
    // of up to four bytes stands in the entry itself, a longer one is replaced by its offset. Two
    // bit depths therefore fit as 8 and 8 << 16, while three need six bytes and go to bitsAt. The
    // extra samples follow the same rule: two fit, three go to extraAt.
    const std::uint32_t fields[entries][4] = {
        {256, 3, 1, 2},
        {257, 3, 1, 2},
        {258, 3, samples, samples <= 2 ? 8u | (samples == 2 ? 8u << 16 : 0u) : bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, colours == 1 ? 1u : 2u},
        {273, 4, 1, pixelsAt},
        {277, 3, 1, samples},
        {278, 3, 1, 2},
        {279, 4, 1, pixelBytes},
        {284, 3, 1, 1},
        {338, 3, std::uint32_t(samples - colours), samples - colours <= 2 ? 0u : extraAt},
    };
    Bytes tiff = bytesOf("II*\0"s);
    appendLittleEndian(tiff, 8, 4);
    appendLittleEndian(tiff, entries, 2);
    for (const auto& field : fields)
    {
        appendLittleEndian(tiff, field[0], 2);
        appendLittleEndian(tiff, field[1], 2);
        appendLittleEndian(tiff, field[2], 4);
        appendLittleEndian(tiff, field[3], 4);
    }
    appendLittleEndian(tiff, 0, 4);
    // The bit depths are written out even when the entry already holds them, since the offsets
    // after them count on these bytes.
    for (std::uint16_t i = 0; i < samples; ++i)
        appendLittleEndian(tiff, 8, 2);
    for (std::uint16_t i = 0; i < extra; ++i)
        appendLittleEndian(tiff, 0, 2);
    // The product is cut to 8 bits, so the values wrap: the byte at index 7 is 280 - 256 = 24.
    for (std::uint32_t i = 0; i < pixelBytes; ++i)
        tiff.push_back(std::uint8_t(40 * i));
    return tiff;
}

TEST(ImageFile, ReadsTiffsOfOneToFourSamplesPerPixelAndRefusesMoreWithTheReason)
{
    struct Case
    {
        std::uint16_t samples;
        int channels; // 0: refused
        bool alpha;
    };
    // The second of two samples is left out and the image is plain grey, whereas the fourth of
    // four comes back as alpha, although the file calls both unspecified.
    const Case cases[] = {{1, 1, false}, {2, 1, false}, {3, 3, false}, {4, 3, true},
                          {5, 0, false}, {6, 0, false}, {7, 0, false}, {8, 0, false}};
    TemporaryFolder folder;
    const std::string path = folder.file("samples.tif");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.samples) + " samples");
        TestImages::writeBytes(path, tiffWithSamples(c.samples));
        if (c.channels == 0)
        {
            EXPECT_EQ(readProblem(path), path + ": unsupported TIFF: " + std::to_string(c.samples) +
                                             " samples per pixel (1 to 4 are read)");
            continue;
        }
        const ImageData read = ImageFile::read(path);
        EXPECT_EQ(read.pixels.channels(), c.channels);
        EXPECT_EQ(read.pixels.size(), cv::Size(2, 2));
        EXPECT_EQ(read.alpha.empty(), !c.alpha);
    }
}

// The bytes come from a function, so each file is built when its turn comes. The expected text is
// only a beginning, because a message may go on with the decoder's own words.
struct BadFile
{
    const char* name;
    std::function<Bytes()> bytes; // null: the file is not made
    const char* problem;          // the start of the text after "<path>: "
};

TEST(ImageFile, NamesTheFileAndTheProblemOfEveryBadFileInOneLineAndKeepsTheDecodersQuiet)
{
    // Encoded once and captured by reference in the table below. Cuts and damage are applied to
    // copies, so the cases do not affect each other.
    const Bytes png = encodedSample(".png");
    const Bytes jpeg = encodedSample(".jpg");
    const Bytes tiff = encodedSample(".tif");
    const Bytes webp = encodedSample(".webp");
    // The numbers in the messages follow from the files: 100000 x 100000 is 10^10 pixels, against
    // a limit of 16384 x 16384 = 268435456, and a 2 x 2 PPM needs 2 * 2 * 3 = 12 bytes, of which 3
    // are there.
    const BadFile cases[] = {
        {"missing.png", nullptr, "cannot open: No such file or directory"},
        {"empty.png", [] { return Bytes(); }, "empty file"},
        {"large.png", [&] { return Bytes(2000, 0); }, "file of 2000 bytes exceeds the limit of 1000 bytes"},
        {"huge.png", [] { return pngHeaderDeclaring(100000, 100000, 8, 2); },
         "image of 100000 x 100000 = 10000000000 pixels exceeds the limit of 268435456 pixels"},
        {"text.png", pngWithHugeTextChunk,
         "truncated PNG: chunk tEXt of 2147483632 bytes runs past the end of the file"},
        {"cut.png", [&] { return truncated(png, png.size() / 2); }, "truncated PNG: chunk IDAT"},
        {"damaged.png", [&] { return damaged(png, png.size() / 2); }, "corrupt or truncated PNG data ("},
        {"cut.jpg", [&] { return truncated(jpeg, jpeg.size() / 2); }, "truncated JPEG: no end-of-image marker"},
        {"damaged.jpg", [&] { return damaged(jpeg, jpeg.size() / 2, 64); }, "corrupt JPEG data (Corrupt JPEG data"},
        {"two-frames.jpg", [&] { return jpegWithSecondFrame(jpeg, 8, 8); },
         "corrupt JPEG: its frame headers disagree (64 x 48, 3 component(s) of 8 bits, then 8 x 8, 3 component(s) "
         "of 8 bits)"},
        {"cut.tif", [&] { return truncated(tiff, tiff.size() / 2); }, "truncated TIFF"},
        {"float.tif", [] { return TestImages::encoded(".tif", cv::Mat(2, 2, CV_32FC1, cv::Scalar(0.5))); },
         "unsupported TIFF: 32-bit samples of format 3"},
        {"cut.webp", [&] { return truncated(webp, webp.size() / 2); }, "truncated WebP: "},
        {"damaged.webp", [&] { return damaged(webp, 20, 8); }, "corrupt WebP: no VP8"},
        {"cut.ppm", [] { return bytesOf("P6\n2 2\n255\n\x01\x02\x03"); }, "truncated PPM: 3 of 12 bytes of pixel data"},
        {"letter.pgm", [] { return bytesOf("P5\nx 4\n255\n"); }, "corrupt PGM: bad width"},
        {"picture.gif", [] { return bytesOf("GIF89a\x01\x00\x01\x00"s); }, "unsupported kind of file"},
    };
    ImageLimits limits;
    TemporaryFolder folder;
    for (const BadFile& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        if (c.bytes)
            TestImages::writeBytes(path, c.bytes());
        // The object is shared by all cases, so the limit is set anew each time; otherwise the
        // 1000 bytes meant for large.png would stay for the cases after it.
        limits.fileBytes = std::string(c.name) == "large.png" ? 1000 : ImageLimits::kDefaultFileBytes;
        ::testing::internal::CaptureStderr();
        try
        {
            ImageFile::read(path, limits);
            ADD_FAILURE() << "read without error";
        }
        catch (const ImageFileError& error)
        {
            const std::string message = error.what();
            // rfind with position 0 tests whether the message starts with the text.
            EXPECT_EQ(message.rfind(path + ": " + c.problem, 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        // The capture is taken back in every round because googletest allows just one at a time.
        // Empty text means that the decoder libraries printed no warnings of their own.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST(ImageFile, DecodesWhileAnotherThreadWritesToStandardErrorAndLeavesItsLinesAlone)
{
    TemporaryFolder folder;
    const cv::Mat picture = TestImages::picture(256, 192, 3);
    // name + 5 skips the word photo and leaves the extension, which selects the encoder.
    for (const char* name : {"photo.jpg", "photo.png"})
        TestImages::writeBytes(folder.file(name), TestImages::encoded(name + 5, picture));
    ::testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::atomic<int> lines{0};
    std::thread writer([&] {
        while (!stop.load())
        {
            // Writes straight to the descriptor, with no stream buffer between, and counts a line
            // only when all 5 bytes went out. The count can then be compared with the captured
            // size.
            if (::write(STDERR_FILENO, "line\n", 5) == 5)
                ++lines;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    int decoded = 0;
    std::string failures;
    // At least 40 rounds run, then more until the writer has 200 lines out, so that both threads
    // really overlap. The cap of 2000 rounds ends the loop even if the writer makes no progress.
    for (int round = 0; round < 2000 && (round < 40 || lines.load() < 200); ++round)
        for (const char* name : {"photo.jpg", "photo.png"})
            try
            {
                decoded += ImageFile::read(folder.file(name)).pixels.cols == 256 ? 1 : 0;
            }
            catch (const ImageFileError& error)
            {
                failures += std::string(error.what()) + "\n";
            }
    stop.store(true);
    // The writer has to be finished before the capture is taken, or a line could still be written
    // and counted outside it.
    writer.join();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failures, "");
    // 40 rounds of two files give at least 80 pictures.
    EXPECT_GE(decoded, 80);
    EXPECT_EQ(written.size(), std::size_t(lines.load()) * 5); // every line, and nothing else
    // The size shows lost or added bytes; this shows foreign characters even where the length
    // happens to agree.
    EXPECT_EQ(written.find_first_not_of("line\n"), std::string::npos);
}

TEST(ImageFile, ReadsOnlyRegularFiles)
{
    TemporaryFolder folder;
    // /dev/zero never ends, so it has to be refused for its kind and not after reading up to a
    // size limit.
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "/dev/zero: not a regular file"},
        {folder.path(), folder.path() + ": a folder, not a file"},
    };
    for (const auto& [path, message] : cases)
    {
        try
        {
            ImageFile::read(path);
            ADD_FAILURE() << path << " read";
        }
        catch (const ImageFileError& error)
        {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers by these macros, Clang through __has_feature. That question stands
// in a nested #if because a preprocessor without __has_feature could not parse it.
#define IMAGE_PIPELINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define IMAGE_PIPELINE_SANITIZED 1
#endif
#endif

// Reads the data size that Linux reports for this process. The text after the label starts with
// blanks, which stoull skips, and it stops before the unit. The result is 0 if there is no such
// entry.
rlim_t dataBytesInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024; // in kB
    return 0;
}

// problemOf with at most `extraBytes` more memory than the process has.
std::string problemWithin(rlim_t extraBytes, const std::function<void()>& action)
{
    rlimit previous = {};
    EXPECT_EQ(getrlimit(RLIMIT_DATA, &previous), 0);
    rlimit limited = previous;
    // The limit starts from what is in use now, so extraBytes is the room left for the action.
    // Only the soft limit is lowered: an unprivileged process can raise that again up to the hard
    // limit, but not a lowered hard limit.
    limited.rlim_cur = std::min<rlim_t>(previous.rlim_max, dataBytesInUse() + extraBytes);
    EXPECT_EQ(setrlimit(RLIMIT_DATA, &limited), 0);
    const std::string message = problemOf(action);
    // Restored before the message is compared, so the expectations and the next case have their
    // memory back.
    setrlimit(RLIMIT_DATA, &previous);
    return message;
}

std::string readErrorWithin(const std::string& path, rlim_t extraBytes)
{
    return problemWithin(extraBytes, [&] { ImageFile::read(path); });
}

TEST(ImageFile, ReportsMemoryRunningOutAsOneLine)
{
#ifdef IMAGE_PIPELINE_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocators do not keep to a data size limit";
#endif
    // 16384 x 16384 pixels of 16-bit RGBA (2 GiB), within the pixel limit, read with at most
    // 512 MiB more memory than the process has.
    TemporaryFolder folder;
    const std::string path = folder.file("deep.png");
    // 16384 x 16384 is exactly the pixel limit, which is allowed, and at 8 bytes a pixel it needs
    // 2 GiB. The file itself is tiny, so it is the decoded image that does not fit.
    TestImages::writeBytes(path, pngHeaderDeclaring(16384, 16384, 16, 6));
    EXPECT_EQ(readErrorWithin(path, rlim_t(1) << 29),
              path + ": not enough memory to decode its image of 16384 x 16384 pixels");
}

TEST(ImageFile, ReportsMemoryRunningOutWhileWritingAsOneLine)
{
#ifdef IMAGE_PIPELINE_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocators do not keep to a data size limit";
#endif
    // 4096 x 4096 colour with alpha (64 MiB as the encoders take it), written with too little
    // memory for the merged layout (16 MiB more), or for the WebP encoder's own planes (96 MiB
    // more: OpenCV reports libwebp's failure as "size > 0").
    const ImageData image =
        imageOf(cv::Mat(4096, 4096, CV_8UC3, cv::Scalar(10, 20, 30)), cv::Mat(4096, 4096, CV_8UC1, cv::Scalar(200)));
    TemporaryFolder folder;
    // WebP appears twice, since the smaller room already fails at merging colour and alpha, while
    // the larger one gets past that and fails inside the encoder. Both must end in the same
    // message.
    const std::pair<const char*, rlim_t> cases[] = {
        {"image.webp", rlim_t(16) << 20},
        {"image.webp", rlim_t(96) << 20},
        {"image.png", rlim_t(16) << 20},
        {"image.tif", rlim_t(16) << 20},
    };
    for (const auto& [name, extra] : cases)
    {
        SCOPED_TRACE(std::string(name) + " with " + std::to_string(extra >> 20) + " MiB");
        const std::string path = folder.file(name);
        // The image was allocated before the limit is worked out, so its own 64 MiB do not count
        // against the extra room.
        EXPECT_EQ(problemWithin(extra, [&] { ImageFile::write(path, image); }),
                  path + ": not enough memory to write it");
    }
}

TEST(ImageFile, RefusesAFileThatIsNoImageByItsFirstBytesBeforeReadingTheRest)
{
#ifdef IMAGE_PIPELINE_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocators do not keep to a data size limit";
#endif
    // A sparse file of 512 MiB, within the file size limit, read with 64 MiB to spare: reading
    // it whole would run out of memory.
    TemporaryFolder folder;
    const std::string path = folder.file("big.gif");
    TestImages::writeBytes(path, bytesOf("GIF89a"));
    // Growing the file this way leaves a hole that reads as zeros and on most file systems takes
    // no disk space. 1 << 29 is 512 MiB, and 1 << 26 below is the 64 MiB to spare.
    std::filesystem::resize_file(path, std::uintmax_t(1) << 29);
    EXPECT_EQ(readErrorWithin(path, rlim_t(1) << 26).rfind(path + ": unsupported kind of file (", 0), 0u);
}

TEST(ImageFile, FilesWrittenAtOnceIntoAFolderNotYetMadeAllSucceed)
{
    // Each write makes the missing folder; when another thread made it in between, that is no
    // failure. Several rounds, each into a new folder, so that the threads meet there.
    constexpr int kThreads = 6;
    constexpr int kRounds = 20;
    TemporaryFolder folder;
    std::atomic<int> failures{0};
    for (int round = 0; round < kRounds; ++round)
    {
        // Two levels are missing, so the threads can meet at either of them.
        const std::string target = folder.file("round" + std::to_string(round) + "/deeper");
        std::atomic<int> ready{0};
        std::vector<std::thread> writers;
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because all threads are joined before the round ends.
        for (int writer = 0; writer < kThreads; ++writer)
            writers.emplace_back([&, writer] {
                ready.fetch_add(1);
                // Each thread waits until all six have counted themselves in, so that they reach
                // the missing folder at nearly the same moment.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                try
                {
                    BinaryFile::replace(target + "/" + std::to_string(writer), std::string("data"));
                }
                catch (const ImageFileError& error)
                {
                    failures.fetch_add(1);
                    ADD_FAILURE() << error.what();
                }
            });
        for (std::thread& writer : writers)
            writer.join();
        // Each thread writes a name of its own, so exactly six entries also means that no
        // temporary file stayed behind.
        EXPECT_EQ(TemporaryFolder::entriesOf(target).size(), std::size_t(kThreads));
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(ImageFile, AFailedWriteLeavesNoFileAndAGoodOneReplacesTheOldFile)
{
    TemporaryFolder folder;
    const ImageData image = imageOf(TestImages::noise(4, 4, CV_8UC3));
    std::filesystem::create_directory(folder.file("folder.png"));
    TestImages::writeBytes(folder.file("file"), bytesOf("a file"));
    // Opening a named pipe for writing blocks until somebody reads from it, and nobody does here.
    // It has to be recognised by its kind first, or the test would hang.
    ASSERT_EQ(::mkfifo(folder.file("pipe.png").c_str(), 0600), 0);
    // In file/out.png the parent is the ordinary file made above, so no folder can be created
    // there.
    const std::pair<std::string, std::string> cases[] = {
        {"out.gif", "unsupported kind of output file"},
        {"out.pbm", "cannot write PBM, which holds black and white only"},
        {"empty.png", "nothing to write: the image is empty"},
        {"folder.png", "not replaced: a folder, not a regular file"}, // named as given
        {"file/out.png", "cannot create its folder"},
        {"pipe.png", "not replaced: a named pipe, not a regular file"},
    };
    for (const auto& [name, problem] : cases)
    {
        SCOPED_TRACE(name);
        try
        {
            // Only empty.png gets an image without pixels; the others fail because of their name
            // or what lies there.
            ImageFile::write(folder.file(name), name == "empty.png" ? ImageData() : image);
            ADD_FAILURE() << "written";
        }
        catch (const ImageFileError& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(folder.file(name) + ": " + problem, 0), 0u) << error.what();
        }
    }
    // Just the three entries prepared above are left: no output and no temporary file.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"file", "folder.png", "pipe.png"}));
    EXPECT_TRUE(std::filesystem::is_fifo(folder.file("pipe.png")));

    // What lies at the temporary file's name is not written through, nor removed.
    const std::string planted = folder.file("linked.png.tmp" + std::to_string(::getpid()));
    std::filesystem::create_symlink(folder.file("file"), planted);
    try
    {
        ImageFile::write(folder.file("linked.png"), image);
        ADD_FAILURE() << "written through " << planted;
    }
    catch (const ImageFileError& error)
    {
        EXPECT_EQ(std::string(error.what()), folder.file("linked.png") + ": cannot create: File exists");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    // The link points to this file, so writing through the link would have changed its content.
    EXPECT_EQ(BinaryFile::read(folder.file("file"), 100), bytesOf("a file"));
    // The obstacles are removed so that the last listing shows only what the successful writes
    // made.
    std::filesystem::remove(planted);
    for (const char* name : {"file", "folder.png", "pipe.png"})
        std::filesystem::remove(folder.file(name));

    TestImages::writeBytes(folder.file("out.png"), bytesOf("old content"));
    ImageFile::write(folder.file("out.png"), image);
    EXPECT_TRUE(TestImages::identical(ImageFile::read(folder.file("out.png")).pixels, image.pixels));
    ImageFile::write(folder.file("new/folder/out.ppm"), image);
    // The missing folders new/folder were made on the way, and out.png stands alone, without a
    // temporary file beside it.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new", "out.png"}));
}

} // namespace
} // namespace ImagePipelineTest
