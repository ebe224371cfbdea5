/*
 * Makes the tests' input images and compares their results. An image from noise or picture can go
 * through encoded to become a file's bytes, and through writeBytes to reach the disk; identical
 * then checks what was read or computed against what was expected.
 */
#include "TestImages.h"

#include "image/DefaultImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

namespace ImagePipelineTest {

cv::Mat TestImages::noise(int cols, int rows, int type, unsigned seed)
{
    cv::Mat image(rows, cols, type);
    cv::RNG random(seed);
    // The upper bound of a uniform fill is exclusive, so 256 and 65536 let samples reach 255 and
    // 65535.
    const double top = CV_MAT_DEPTH(type) == CV_16U ? 65536.0 : 256.0;
    random.fill(image, cv::RNG::UNIFORM, 0.0, top);
    return image;
}

cv::Mat TestImages::picture(int cols, int rows, int channels)
{
    cv::Mat image = ImagePipeline::DefaultImage::create(cols, rows).pixels;
    if (channels == 1)
        cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    return image;
}

::testing::AssertionResult TestImages::identical(const cv::Mat& actual, const cv::Mat& expected)
{
    // Checked first, because the element-wise comparison below needs matrices of equal shape.
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return ::testing::AssertionFailure() << "shape " << actual.cols << "x" << actual.rows << " type "
                                             << actual.type() << ", expected " << expected.cols << "x"
                                             << expected.rows << " type " << expected.type();
    // countNonZero accepts a single channel only, so reshape lays the channels out as columns. A
    // pixel that differs in two channels counts as 2.
    const int differing = cv::countNonZero(cv::Mat(actual != expected).reshape(1));
    if (differing != 0)
        return ::testing::AssertionFailure() << differing << " of " << actual.total() * actual.channels()
                                             << " samples differ";
    return ::testing::AssertionSuccess();
}

ImagePipeline::BinaryFile::Bytes TestImages::encoded(const std::string& extension, const cv::Mat& image,
                                                     const std::vector<int>& parameters)
{
    ImagePipeline::BinaryFile::Bytes bytes;
    EXPECT_TRUE(cv::imencode(extension, image, bytes, parameters)) << extension;
    return bytes;
}

void TestImages::writeBytes(const std::string& path, const ImagePipeline::BinaryFile::Bytes& bytes)
{
    // The temporary stream closes at the end of this statement, before the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace ImagePipelineTest
