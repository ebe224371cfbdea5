#pragma once

#include "io/BinaryFile.h"

#include <opencv2/core/mat.hpp>

#include <gtest/gtest.h>

#include <string>

namespace ImagePipelineTest {

// Images and files for the tests, all made here.
struct TestImages
{
    // Samples of a fixed pseudo-random sequence (one per seed), of any OpenCV type.
    static cv::Mat noise(int cols, int rows, int type, unsigned seed = 1);
    // A smooth picture with shapes (the built-in image), grey (1 channel) or colour (3), for
    // lossy formats.
    static cv::Mat picture(int cols, int rows, int channels);
    // Equal size, type and samples.
    static ::testing::AssertionResult identical(const cv::Mat& actual, const cv::Mat& expected);
    // The image encoded by OpenCV as the extension says (".png", ".tif", ...).
    static ImagePipeline::BinaryFile::Bytes encoded(const std::string& extension, const cv::Mat& image,
                                                   const std::vector<int>& parameters = {});
    static void writeBytes(const std::string& path, const ImagePipeline::BinaryFile::Bytes& bytes);
};

} // namespace ImagePipelineTest
