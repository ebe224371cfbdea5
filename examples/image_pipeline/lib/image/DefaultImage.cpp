/*
 * Paints a synthetic picture in layers onto one 8-bit matrix: the gradient sets each pixel first,
 * then the shapes and the lettering go over it, so later ones hide earlier ones. Shape positions
 * are fractions of the width and height, while the lettering grows with the width alone. Whatever
 * reaches past the border is clipped by OpenCV.
 */
#include "image/DefaultImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace ImagePipeline {

namespace {

constexpr int kMinimumSize = 16;

// Red rises to the right, green downwards, blue along the other diagonal (OpenCV's colour order
// is blue, green, red).
cv::Mat gradient(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    // The position holds the row first and the column second. OpenCV may run the lambda on several
    // threads, so it must write nothing but its own pixel.
    image.forEach<cv::Vec3b>([&](cv::Vec3b& pixel, const int* position) {
        // The last column gives exactly 1; the max keeps a one-pixel side from dividing by zero.
        const double x = double(position[1]) / std::max(1, width - 1);
        const double y = double(position[0]) / std::max(1, height - 1);
        // The bottom-left corner (x = 0, y = 1) becomes blue 200, green 190, red 40; the top-right
        // one blue 110, green 30, red 220.
        pixel = cv::Vec3b(cv::saturate_cast<uchar>(200 - 45 * (x + 1 - y)), cv::saturate_cast<uchar>(30 + 160 * y),
                          cv::saturate_cast<uchar>(40 + 180 * x));
    });
    return image;
}

void drawCheckerboard(cv::Mat& image, cv::Point corner, int cells, int cell)
{
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column)
        {
            const cv::Scalar colour = (row + column) % 2 ? cv::Scalar(250, 250, 250) : cv::Scalar(30, 20, 20);
            cv::rectangle(image, cv::Rect(corner.x + column * cell, corner.y + row * cell, cell, cell), colour,
                          cv::FILLED);
        }
}

void drawBars(cv::Mat& image, cv::Point corner, int length)
{
    int offset = 0;
    for (int thickness = 1; thickness <= 4; ++thickness)
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            cv::rectangle(image, cv::Rect(corner.x + offset, corner.y, thickness, length), cv::Scalar(10, 10, 10),
                          cv::FILLED);
            // Leaves a gap as wide as the bar: the bars of thickness 1 start at 0, 2 and 4, those
            // of thickness 2 at 6, 10 and 14, and the last of thickness 4 at 52.
            offset += 2 * thickness;
        }
}

void drawLettering(cv::Mat& image, double scale)
{
    // putText takes the left end of the baseline, not the top-left corner, so the letters rise
    // above this point.
    const cv::Point origin(int(12 * scale), int(40 * scale));
    cv::rectangle(image, cv::Rect(int(6 * scale), int(6 * scale), int(330 * scale), int(70 * scale)),
                  cv::Scalar(60, 25, 25), cv::FILLED);
    cv::putText(image, "OSKAN DATAFLOW", origin, cv::FONT_HERSHEY_SIMPLEX, 1.0 * scale, cv::Scalar(255, 255, 255),
                std::max(1, int(2 * scale)), cv::LINE_AA);
    cv::putText(image, "image pipeline 0123456789", origin + cv::Point(0, int(26 * scale)), cv::FONT_HERSHEY_SIMPLEX,
                0.6 * scale, cv::Scalar(255, 230, 180), std::max(1, int(scale)), cv::LINE_AA);
}

} // namespace

ImageData DefaultImage::create(int width, int height)
{
    width = std::max(width, kMinimumSize);
    height = std::max(height, kMinimumSize);
    ImageData data;
    data.pixels = gradient(width, height);
    cv::Mat& image = data.pixels;
    // 1 at a width of 1024; from 256 downwards it stays at 0.25, so that the text shrinks no
    // further.
    const double scale = std::max(0.25, width / 1024.0);
    cv::circle(image, cv::Point(int(0.72 * width), int(0.38 * height)), int(0.2 * height), cv::Scalar(40, 200, 255),
               cv::FILLED, cv::LINE_AA);
    cv::circle(image, cv::Point(int(0.22 * width), int(0.62 * height)), int(0.115 * height), cv::Scalar(60, 30, 200),
               std::max(1, int(0.05 * height)));
    drawCheckerboard(image, cv::Point(int(0.74 * width), int(0.64 * height)), 6, std::max(2, width / 64));
    drawBars(image, cv::Point(int(0.42 * width), int(0.5 * height)), int(0.25 * height));
    cv::line(image, cv::Point(0, 0), cv::Point(width - 1, height - 1), cv::Scalar(255, 255, 255), 1);
    drawLettering(image, scale);
    return data;
}

} // namespace ImagePipeline
