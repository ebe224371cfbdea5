#pragma once

#include "image/Image.h"

namespace ImagePipelineTest {

// Plain serial versions of the pipeline's operations, written for clarity and independently of
// the example's filters: the blur is a direct two-dimensional convolution, not two passes.
struct ReferenceFilters
{
    struct Settings
    {
        double sigma;
        int level;
        double weight;
    };

    static ImagePipeline::Image blur(const ImagePipeline::Image& image, double sigma);
    static ImagePipeline::Image sobel(const ImagePipeline::Image& image);
    static ImagePipeline::Image threshold(const ImagePipeline::Image& image, int level);
    static ImagePipeline::Image blend(const ImagePipeline::Image& base, const ImagePipeline::Image& overlay,
                                      double weight);
    // blend(blur(image), threshold(sobel(image))): what the pipeline's sink receives.
    static ImagePipeline::Image pipeline(const ImagePipeline::Image& image, const Settings& settings);
};

} // namespace ImagePipelineTest
