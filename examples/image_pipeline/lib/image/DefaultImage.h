#pragma once

#include "io/ImageData.h"

namespace ImagePipeline {

// The picture the pipeline works on when no input file is given, drawn with OpenCV: a colour
// gradient, a filled disc, a ring, a checkerboard, thin bars, a diagonal and lettering, so that
// blurring and edge detection have something to show. Opaque colour, no alpha.
class DefaultImage
{
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // An image of the given size (at least 16 x 16; smaller requests are enlarged).
    static ImageData create(int width = kWidth, int height = kHeight);
};

} // namespace ImagePipeline
