/*
 * Encodes the input image as PNG and replaces the target file with the result.
 */
#include "nodes/PngSinkNode.h"

#include "io/BinaryFile.h"
#include "io/PngCodec.h"

namespace ImagePipeline {

PngSinkNode::PngSinkNode() : ImageNode("sink"), image_("image", this), path_("path", "PNG file to write", "result.png")
{
    addInput(&image_);
    registerParameter(&path_);
}

void PngSinkNode::internalProcess()
{
    const std::string path = path_.value().c_str();
    writtenPath_.clear();
    // Encoding ends before replace is called, so a failure to encode leaves an existing file
    // alone.
    BinaryFile::replace(path, PngCodec::encode(image_.image(), path));
    writtenPath_ = path;
}

} // namespace ImagePipeline
