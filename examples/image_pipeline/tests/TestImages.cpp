#include "TestImages.h"

#include "image/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace ImagePipeline {

void PrintTo(const Image& image, std::ostream* stream)
{
    *stream << image.width() << "x" << image.height() << "x" << image.channels();
    if (image.pixels().size() > 64)
        return;
    for (std::size_t y = 0; y < image.height(); ++y)
    {
        *stream << (y == 0 ? " {" : ", ") << "{";
        for (std::size_t i = 0; i < image.rowSize(); ++i)
            *stream << (i == 0 ? "" : " ") << int(image.row(y)[i]);
        *stream << "}";
    }
    *stream << (image.height() > 0 ? "}" : "");
}

} // namespace ImagePipeline

namespace ImagePipelineTest {

using ImagePipeline::Image;

Image TestImages::greyRows(std::initializer_list<std::initializer_list<int>> rows)
{
    Image image(rows.begin()->size(), rows.size(), 1);
    std::size_t y = 0;
    for (const auto& row : rows)
    {
        std::size_t x = 0;
        for (int value : row)
            image.at(x++, y, 0) = static_cast<std::uint8_t>(value);
        ++y;
    }
    return image;
}

Image TestImages::grey(const Image& image)
{
    Image result(image.width(), image.height(), 1);
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            result.at(x, y, 0) = ImagePipeline::Canvas::luma(
                {image.at(x, y, 0), image.at(x, y, image.channels() / 2), image.at(x, y, image.channels() - 1)});
    return result;
}

Image TestImages::noise(std::size_t width, std::size_t height, std::size_t channels)
{
    Image image(width, height, channels);
    std::uint32_t state = 12345;
    for (std::uint8_t& sample : image.pixels())
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

int TestImages::largestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        largest = std::max(largest, std::abs(int(a.pixels()[i]) - int(b.pixels()[i])));
    return largest;
}

double TestImages::equalShare(const Image& a, const Image& b)
{
    std::size_t equal = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        equal += a.pixels()[i] == b.pixels()[i];
    return a.pixels().empty() ? 1.0 : double(equal) / double(a.pixels().size());
}

void TestImages::writeBytes(const std::string& path, const ImagePipeline::BinaryFile::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TestImages::writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace ImagePipelineTest
