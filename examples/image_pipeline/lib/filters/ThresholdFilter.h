#pragma once

#include <cstddef>

namespace ImagePipeline {

class Image;

// Binarises each sample: 255 where it is at least the level, else 0.
class ThresholdFilter
{
public:
    // Fills rows begin .. end of `result`, which must have the shape of `source`.
    static void rows(const Image& source, Image& result, int level, std::size_t begin, std::size_t end);
};

} // namespace ImagePipeline
