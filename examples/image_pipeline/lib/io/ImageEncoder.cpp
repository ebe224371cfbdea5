/*
 * Turns an image into the bytes of a file, in memory; the path serves only the error texts.
 * Unwritable formats and empty images are refused first, then the channels are arranged for the
 * format and handed to libjpeg or OpenCV. The two encoders fail in different ways (a
 * runtime_error, a cv::Exception or an empty result), and the public method folds these into
 * ImageFileError or std::bad_alloc.
 */
#include "io/ImageEncoder.h"

#include "io/ImageFileError.h"
#include "io/JpegEncoder.h"
#include "io/OpenCvLog.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <new>
#include <stdexcept>

namespace ImagePipeline {

namespace {

// Shared by JPEG and WebP. OpenCV takes a WebP quality above 100 as a request for lossless coding,
// so this value selects lossy coding.
constexpr int kQuality = 95;

bool keepsAlpha(ImageFormat format)
{
    return format == ImageFormat::kPng || format == ImageFormat::kTiff || format == ImageFormat::kWebp;
}

// Expects one or three channels. A colour image is returned sharing its samples; a grey sample of
// 90 becomes 90, 90, 90.
cv::Mat colour(const cv::Mat& pixels)
{
    if (pixels.channels() == 3)
        return pixels;
    cv::Mat result;
    cv::cvtColor(pixels, result, cv::COLOR_GRAY2BGR);
    return result;
}

cv::Mat grey(const cv::Mat& pixels)
{
    if (pixels.channels() == 1)
        return pixels;
    cv::Mat result;
    cv::cvtColor(pixels, result, cv::COLOR_BGR2GRAY);
    return result;
}

// The samples as the format stores them.
cv::Mat layoutFor(ImageFormat format, const ImageData& image)
{
    if (keepsAlpha(format) && !image.alpha.empty())
    {
        cv::Mat result;
        // The alpha goes last, giving OpenCV's BGRA order. A grey image is widened to three
        // channels first, so the merge yields four channels either way; both planes must agree in
        // size and depth.
        const cv::Mat planes[] = {colour(image.pixels), image.alpha};
        cv::merge(planes, 2, result);
        return result;
    }
    if (format == ImageFormat::kWebp || format == ImageFormat::kPpm)
        return colour(image.pixels);
    if (format == ImageFormat::kPgm)
        return grey(image.pixels);
    return image.pixels;
}

// Null marks a format that cannot be written, so the caller must test the result before passing it
// on. The leading dot is part of what cv::imencode expects.
const char* extensionOf(ImageFormat format)
{
    switch (format)
    {
    case ImageFormat::kPng:
        return ".png";
    case ImageFormat::kJpeg:
        return ".jpg";
    case ImageFormat::kTiff:
        return ".tif";
    case ImageFormat::kBmp:
        return ".bmp";
    case ImageFormat::kWebp:
        return ".webp";
    case ImageFormat::kPgm:
        return ".pgm";
    case ImageFormat::kPpm:
        return ".ppm";
    case ImageFormat::kPbm:
        break;
    }
    return nullptr;
}

std::vector<int> parametersFor(ImageFormat format)
{
    if (format == ImageFormat::kWebp)
        return {cv::IMWRITE_WEBP_QUALITY, kQuality};
    return {};
}

// OpenCV's WebP encoder asserts "size > 0" when libwebp returned nothing, which it does when
// memory runs out (the image is valid by then: its size and layout were checked).
bool outOfMemoryInWebp(ImageFormat format, const cv::Exception& error)
{
    return format == ImageFormat::kWebp && error.code == cv::Error::StsAssert && error.err == "size > 0";
}

// Empty when OpenCV's encoder failed without saying why.
std::vector<std::uint8_t> encodeWithOpenCv(const char* extension, ImageFormat format, const ImageData& image)
{
    OpenCvLog::keepWarningsQuiet();
    std::vector<std::uint8_t> bytes;
    // Clearing the buffer on failure keeps partial output from being taken for a finished file,
    // since the caller tells success by a non-empty result.
    if (!cv::imencode(extension, layoutFor(format, image), bytes, parametersFor(format)))
        bytes.clear();
    return bytes;
}

} // namespace

std::vector<std::uint8_t> ImageEncoder::encode(const std::string& path, ImageFormat format, const ImageData& image)
{
    const char* extension = extensionOf(format);
    if (extension == nullptr)
        throw ImageFileError(path, std::string("cannot write ") + formatName(format) +
                                       ", which holds black and white only (write PGM instead)");
    if (image.pixels.empty())
        throw ImageFileError(path, "nothing to write: the image is empty");
    const std::string failure = std::string("cannot encode as ") + formatName(format);
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes = format == ImageFormat::kJpeg ? JpegEncoder::encode(layoutFor(format, image), kQuality)
                                             : encodeWithOpenCv(extension, format, image);
    }
    catch (const cv::Exception& error)
    {
        // Memory shortage is sorted out before the general case, which would otherwise present it
        // as an encoding error of this file.
        if (error.code == cv::Error::StsNoMem || outOfMemoryInWebp(format, error))
            throw std::bad_alloc();
        throw ImageFileError(path, failure + ": " + error.err);
    }
    catch (const std::runtime_error& error)
    {
        throw ImageFileError(path, failure + ": " + error.what());
    }
    if (bytes.empty())
        throw ImageFileError(path, failure);
    return bytes;
}

} // namespace ImagePipeline
