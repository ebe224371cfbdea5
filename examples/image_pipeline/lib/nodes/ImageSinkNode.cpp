/*
 * Gathers pixels and alpha into one ImageData, has ImageFile write it and remembers the path of a
 * successful write.
 */
#include "nodes/ImageSinkNode.h"

#include "io/ImageFile.h"

#include <oskan/data_flow/kit/StringConversions.h>

namespace ImagePipeline {

ImageSinkNode::ImageSinkNode()
    : ImageNode("sink"), image_("image", this), alpha_("alpha", this),
      path_("path", "image file to write, in the format of its extension", "result.png")
{
    addInput(&image_);
    addInput(&alpha_);
    registerParameter(&path_);
}

void ImageSinkNode::internalProcess()
{
    const std::string path = Oskan::DataFlow::Kit::toStdString(path_.value());
    // Cleared before the write and set after it, so a write that throws does not leave the
    // previous path behind.
    writtenPath_.clear();
    ImageData image;
    image.pixels = image_.value();
    image.alpha = alpha_.value();
    ImageFile::write(path, image);
    writtenPath_ = path;
}

} // namespace ImagePipeline
