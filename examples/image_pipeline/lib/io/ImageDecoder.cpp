/*
 * Turns a file's bytes and its already parsed header into 8-bit pixels plus a separate alpha
 * plane. Control runs through a chain in which each step takes the matrix of the one before: a
 * decoder chosen by the header's format, the reduction to 8 bits, then the split by channel count.
 * The orientation is applied last, to pixels and alpha alike, so that the two planes stay aligned.
 */
#include "io/ImageDecoder.h"

#include "io/ExifOrientation.h"
#include "io/JpegDecoder.h"
#include "io/MalformedImage.h"
#include "io/OpenCvLog.h"
#include "io/PngDecoder.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <new>
#include <string>

namespace ImagePipeline {

namespace {

cv::Mat decodeWithOpenCv(const std::vector<std::uint8_t>& bytes, const ImageHeader& header)
{
    OpenCvLog::keepWarningsQuiet();
    const char* format = formatName(header.format);
    cv::Mat decoded;
    try
    {
        decoded = cv::imdecode(cv::_InputArray(bytes.data(), int(bytes.size())), cv::IMREAD_UNCHANGED);
    }
    catch (const cv::Exception& error)
    {
        // OpenCV wraps a failed allocation in its own exception, so this code is singled out
        // first; otherwise a memory shortage would be reported as corrupt data.
        if (error.code == cv::Error::StsNoMem)
            throw std::bad_alloc();
        throw MalformedImage(std::string("cannot decode the ") + format + " data: " + error.err);
    }
    // imdecode also reports failure without an exception, by returning an empty matrix.
    if (decoded.empty())
        throw MalformedImage(std::string("corrupt or truncated ") + format + " data");
    return decoded;
}

// The image as stored. JPEG and PNG go through their libraries under the program's own error
// handling (their libraries print warnings and errors on standard error otherwise, and OpenCV
// offers no hook); the others through OpenCV, whose decoders of them print nothing.
cv::Mat decodeUnchanged(const std::vector<std::uint8_t>& bytes, const ImageHeader& header)
{
    if (header.format == ImageFormat::kJpeg)
        return JpegDecoder::decode(bytes);
    if (header.format == ImageFormat::kPng)
        return PngDecoder::decode(bytes);
    return decodeWithOpenCv(bytes, header);
}

// An 8-bit image is returned as it is, sharing its samples. A 16-bit sample is divided by 257,
// which is 65535 / 255: 32896 becomes 128, and 1000 (3.89) becomes 4.
cv::Mat eightBit(const cv::Mat& image)
{
    if (image.depth() == CV_8U)
        return image;
    if (image.depth() != CV_16U)
        throw MalformedImage("unsupported samples of OpenCV depth " + std::to_string(image.depth()));
    cv::Mat result;
    image.convertTo(result, CV_8U, 1.0 / 257.0); // 65535 to 255, rounded
    return result;
}

ImageData splitChannels(const cv::Mat& image, const ImageHeader& header)
{
    ImageData data;
    data.format = header.format;
    if (image.channels() == 1 || image.channels() == 3)
        data.pixels = image;
    else if (image.channels() == 2) // grey with alpha
    {
        cv::extractChannel(image, data.pixels, 0);
        cv::extractChannel(image, data.alpha, 1);
    }
    else if (image.channels() == 4)
    {
        // When a grey image arrives with four channels, header.grey brings it back to one. Equal
        // blue, green and red of 90 give grey 90, as the weights add up to one.
        cv::extractChannel(image, data.alpha, 3);
        cv::cvtColor(image, data.pixels, header.grey ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGRA2BGR);
    }
    else
        throw MalformedImage("unsupported image of " + std::to_string(image.channels()) + " channels");
    return data;
}

} // namespace

ImageData ImageDecoder::decode(const std::vector<std::uint8_t>& bytes, const ImageHeader& header)
{
    ImageData data = splitChannels(eightBit(decodeUnchanged(bytes, header)), header);
    ExifOrientation::apply(header.orientation, data.pixels);
    if (!data.alpha.empty())
        ExifOrientation::apply(header.orientation, data.alpha);
    return data;
}

} // namespace ImagePipeline
