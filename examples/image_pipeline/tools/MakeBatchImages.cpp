// make_batch_images FOLDER COUNT WIDTH HEIGHT: writes COUNT photographs-like pictures of WIDTH x
// HEIGHT into FOLDER, every other one a JPEG (quality 95) and a PNG ("image00.jpg",
// "image01.png", ...), each made from the built-in picture with a noise of its own so that no two
// files are alike, for the end-to-end measure of a batch (tools/batch-end-to-end.py).
#include "image/DefaultImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

cv::Mat pictureNumber(int number, int width, int height)
{
    cv::Mat picture = ImagePipeline::DefaultImage::create(width, height).pixels;
    cv::Mat noise(picture.size(), picture.type());
    cv::theRNG().state = std::uint64_t(number) + 1;
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(12));
    cv::Mat noisy;
    cv::add(picture, noise, noisy, cv::noArray(), CV_8UC3);
    return noisy;
}

std::string nameOf(int number)
{
    char name[32];
    std::snprintf(name, sizeof(name), "image%02d.%s", number, number % 2 == 0 ? "jpg" : "png");
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: make_batch_images FOLDER COUNT WIDTH HEIGHT\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::stoi(argv[2]);
    const int width = std::stoi(argv[3]);
    const int height = std::stoi(argv[4]);
    std::filesystem::create_directories(folder);
    for (int number = 0; number < count; ++number)
    {
        const std::string path = (folder / nameOf(number)).string();
        if (!cv::imwrite(path, pictureNumber(number, width, height), {cv::IMWRITE_JPEG_QUALITY, 95}))
        {
            std::cerr << "make_batch_images: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
