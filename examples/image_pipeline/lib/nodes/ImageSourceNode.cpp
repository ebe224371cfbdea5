#include "nodes/ImageSourceNode.h"

#include "image/DefaultImage.h"
#include "io/ImageFile.h"

namespace ImagePipeline {

ImageSourceNode::ImageSourceNode()
    : ImageNode("source"), primary_("primary", this), secondary_("secondary", this),
      path_("path", "image file to read; empty for the built-in image", ""),
      width_("width", "width of the built-in image", int(DefaultImage::kWidth), 16, 8192),
      height_("height", "height of the built-in image", int(DefaultImage::kHeight), 16, 8192)
{
    addOutput(&primary_);
    addOutput(&secondary_);
    registerParameter(&path_);
    registerParameter(&width_);
    registerParameter(&height_);
}

// [guide:keep-cache]
void ImageSourceNode::internalProcess()
{
    hasDirtyParameters(); // the image made now reflects every parameter: clear their changes
    const std::string path = path_.value().c_str();
    image_ = path.empty() ? DefaultImage::create(width_.value(), height_.value()) : ImageFile::read(path);
    primary_.publish(image_);
    secondary_.publish(image_);
}

void ImageSourceNode::flushOutputs()
{
    const bool keep = !hasDirtyParameters();
    primary_.keepCache(keep);
    secondary_.keepCache(keep);
    ImageNode::flushOutputs(); // ImageOutputConnector::flush keeps the image of an output that keeps its cache
}
// [guide:end]

} // namespace ImagePipeline
