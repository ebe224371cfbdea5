#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ImagePipelineTools {

// Writes small files of images at the image program's pixel limit (2^28 pixels), one per layout
// whose decoding costs the most memory, for the memory report (measure-memory.py): flat
// pictures, so that the files stay small as hostile files do.
class LimitImageMaker
{
public:
    // The kinds: png16-rgba, bmp-rle, jpeg, tiff-tiled, webp-rgb, webp-rgba.
    static const std::vector<std::string>& kinds();
    // Writes the file; false for an unknown kind or a failed write.
    static bool write(const std::string& kind, const std::string& path);
};

} // namespace ImagePipelineTools
