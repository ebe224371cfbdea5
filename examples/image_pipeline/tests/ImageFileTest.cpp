// Reading and writing image files: round trips, header variants and every kind of bad file.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "image/DefaultImage.h"
#include "io/BinaryFile.h"
#include "io/ImageFile.h"
#include "io/ImageFileError.h"
#include "io/PngCodec.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include <functional>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using namespace std::string_literals;

TEST(ImageFile, WritesAndReadsBackEveryKindAndShape)
{
    const Image colour = DefaultImage::create(97, 61);
    const Image images[] = {colour, TestImages::grey(colour), TestImages::noise(1, 1, 3), TestImages::noise(5, 3, 1)};
    TemporaryFolder folder;
    for (const char* name : {"image.png", "image.PNG", "image.pnm"})
        for (const Image& image : images)
        {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(image.channels()) + " channel(s)");
            ImageFile::write(folder.file(name), image);
            EXPECT_EQ(ImageFile::read(folder.file(name)), image);
        }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"image.PNG", "image.png", "image.pnm"}));
}

// A PNG in a format the example never writes, such as one with an alpha channel.
BinaryFile::Bytes pngOfFormat(png_uint_32 format, png_uint_32 width, const std::vector<std::uint8_t>& samples)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = 1;
    png.format = format;
    BinaryFile::Bytes bytes(1024);
    png_alloc_size_t size = bytes.size();
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, samples.data(), 0, nullptr), 0) << png.message;
    bytes.resize(size);
    return bytes;
}

TEST(ImageFile, ReadsPngsWithAlphaAsOpaqueImagesOnWhite)
{
    TemporaryFolder folder;
    TestImages::writeBytes(folder.file("rgba.png"),
                           pngOfFormat(PNG_FORMAT_RGBA, 2, {10, 20, 30, 255, 10, 20, 30, 0}));
    Image colour(2, 1, 3);
    colour.pixels() = {10, 20, 30, 255, 255, 255};
    EXPECT_EQ(ImageFile::read(folder.file("rgba.png")), colour);

    TestImages::writeBytes(folder.file("grey-alpha.png"), pngOfFormat(PNG_FORMAT_GA, 2, {40, 255, 40, 0}));
    EXPECT_EQ(ImageFile::read(folder.file("grey-alpha.png")), TestImages::greyRows({{40, 255}}));
}

TEST(ImageFile, ReadsNetpbmHeaderVariants)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        Image expected;
    };
    const Case cases[] = {
        {"comments and mixed white space", "P5 # grey\n2\t# width\n 1\r\n255\n\x01\x02"s,
         TestImages::greyRows({{1, 2}})},
        {"maximum 15 scaled to 255", "P5\n3 1\n15\n\x00\x07\x0f"s, TestImages::greyRows({{0, 119, 255}})},
        {"bytes after the samples ignored", "P5\n1 1\n255\n\x2a\x63\x63"s, TestImages::greyRows({{42}})},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestImages::writeText(folder.file("in.pgm"), c.bytes);
        EXPECT_EQ(ImageFile::read(folder.file("in.pgm")), c.expected);
    }
}

// A PNG cut short or with a flipped byte inside its image data.
BinaryFile::Bytes pngBytes()
{
    return PngCodec::encode(TestImages::noise(40, 30, 3), "noise.png");
}

BinaryFile::Bytes truncated(BinaryFile::Bytes bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

BinaryFile::Bytes withFlippedByte(BinaryFile::Bytes bytes, std::size_t fromEnd)
{
    bytes[bytes.size() - fromEnd] ^= 0xff;
    return bytes;
}

BinaryFile::Bytes bytesOf(const std::string& text)
{
    return BinaryFile::Bytes(text.begin(), text.end());
}

TEST(ImageFile, NamesTheFileAndTheProblemOfEveryBadFile)
{
    struct Case
    {
        const char* name;
        std::function<BinaryFile::Bytes()> bytes; // null: no file at all
        const char* problem;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot open: No such file or directory"},
        {"empty", [] { return BinaryFile::Bytes(); }, "empty file"},
        {"PNG signature only", [] { return truncated(pngBytes(), 8); }, "unreadable PNG header"},
        {"PNG cut in its data", [] { return truncated(pngBytes(), pngBytes().size() / 2); },
         "corrupt or truncated PNG data"},
        {"PNG with a damaged data chunk", [] { return withFlippedByte(pngBytes(), 30); },
         "corrupt or truncated PNG data"},
        {"GIF", [] { return bytesOf("GIF89a\x01\x00\x01\x00"s); }, "unsupported kind of file"},
        {"plain-text PGM", [] { return bytesOf("P2\n1 1\n255\n7\n"); }, "unsupported kind of Netpbm file (P2)"},
        {"16-bit PGM", [] { return bytesOf("P5\n1 1\n65535\n\x01\x02"); }, "unsupported sample maximum 65535"},
        {"PPM cut in its data", [] { return bytesOf("P6\n2 2\n255\n\x01\x02\x03"); },
         "truncated pixel data (3 of 12 bytes)"},
        {"PGM without height", [] { return bytesOf("P5\n4"); }, "truncated header: no height"},
        {"PGM of width 0", [] { return bytesOf("P5\n0 4\n255\n"); }, "malformed header: empty image"},
        {"PGM with a letter for its width", [] { return bytesOf("P5\nx 4\n255\n"); }, "malformed header: bad width"},
        {"PGM sample above its maximum", [] { return bytesOf("P5\n1 1\n9\n\x0a"); },
         "corrupt pixel data: sample above the maximum 9"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        if (c.bytes)
            TestImages::writeBytes(path, c.bytes());
        try
        {
            ImageFile::read(path);
            ADD_FAILURE() << "read without error";
        }
        catch (const ImageFileError& error)
        {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(path + ": " + c.problem, 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_EQ(error.path(), path);
        }
    }
}

TEST(ImageFile, AFailedWriteLeavesNoFileAndAGoodOneReplacesTheOldFile)
{
    TemporaryFolder folder;
    const Image image = TestImages::noise(4, 4, 3);
    EXPECT_THROW(ImageFile::write(folder.file("no/such/folder/out.png"), image), ImageFileError);
    EXPECT_THROW(ImageFile::write(folder.file("out.jpg"), image), ImageFileError);
    EXPECT_THROW(ImageFile::write(folder.file("empty.png"), Image()), ImageFileError);
    EXPECT_TRUE(folder.entries().empty());

    TestImages::writeText(folder.file("out.png"), "old content");
    ImageFile::write(folder.file("out.png"), image);
    EXPECT_EQ(ImageFile::read(folder.file("out.png")), image);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.png"});
}

} // namespace
} // namespace ImagePipelineTest
