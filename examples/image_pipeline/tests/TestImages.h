#pragma once

#include "image/Image.h"
#include "io/BinaryFile.h"

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>

namespace ImagePipeline {
// Lets GoogleTest print an image in a failure: its shape and, when small, its samples.
void PrintTo(const Image& image, std::ostream* stream);
} // namespace ImagePipeline

namespace ImagePipelineTest {

// Images and files for the tests.
struct TestImages
{
    // A grey image from rows of sample values, all of one length.
    static ImagePipeline::Image greyRows(std::initializer_list<std::initializer_list<int>> rows);
    // The image's luma, as a grey image of the same size.
    static ImagePipeline::Image grey(const ImagePipeline::Image& image);
    // Samples from a fixed pseudo-random sequence.
    static ImagePipeline::Image noise(std::size_t width, std::size_t height, std::size_t channels);
    // The largest difference between samples at one position (images of one shape), and the
    // share of positions whose samples are equal.
    static int largestDifference(const ImagePipeline::Image& a, const ImagePipeline::Image& b);
    static double equalShare(const ImagePipeline::Image& a, const ImagePipeline::Image& b);
    static void writeBytes(const std::string& path, const ImagePipeline::BinaryFile::Bytes& bytes);
    static void writeText(const std::string& path, const std::string& text);
};

} // namespace ImagePipelineTest
