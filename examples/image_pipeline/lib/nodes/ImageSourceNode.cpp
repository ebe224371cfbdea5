/*
 * Produces the image that feeds the pipeline, read from a file or drawn, and publishes it on three
 * outputs. Runs and flushes are tied together by the parameters' change flags: internalProcess
 * clears them when it makes an image, and flushOutputs lets the outputs keep that image only if
 * none was raised since.
 */
#include "nodes/ImageSourceNode.h"

#include "image/DefaultImage.h"
#include "io/ImageFile.h"

#include <oskan/data_flow/kit/StringConversions.h>

namespace ImagePipeline {

namespace {

// 1 << 30 is 1073741824, which still fits the int that pixelLimit holds.
constexpr int kLargestPixelLimit = 1 << 30; // OpenCV's own limit for one image

} // namespace

ImageSourceNode::ImageSourceNode()
    : ImageNode("source"), primary_("primary", this), secondary_("secondary", this), alpha_("alpha", this),
      path_("path", "image file to read; empty for the built-in image", ""),
      width_("width", "width of the built-in image", DefaultImage::kWidth, Oskan::DataFlow::Kit::between(16, 8192)),
      height_("height", "height of the built-in image", DefaultImage::kHeight,
              Oskan::DataFlow::Kit::between(16, 8192)),
      pixelLimit_("pixelLimit", "largest image read, in pixels", int(ImageLimits::kDefaultPixels),
                  Oskan::DataFlow::Kit::between(1, kLargestPixelLimit))
{
    addOutput(&primary_);
    addOutput(&secondary_);
    addOutput(&alpha_);
    registerParameter(&path_);
    registerParameter(&width_);
    registerParameter(&height_);
    registerParameter(&pixelLimit_);
}

// [guide:keep-cache]
void ImageSourceNode::internalProcess()
{
    hasDirtyParameters(); // the image made now reflects every parameter: clear their changes
    const std::string path = Oskan::DataFlow::Kit::toStdString(path_.value());
    // Width and height count only for an empty path, the pixel limit only for a file.
    image_ = path.empty() ? DefaultImage::create(width_.value(), height_.value()) : ImageFile::read(path, limits());
    primary_.publish(image_.pixels);
    secondary_.publish(image_.pixels);
    alpha_.publish(image_.alpha);
}

void ImageSourceNode::flushOutputs()
{
    // Asked once, ahead of the loop, because asking also clears the flags: a second call could
    // answer differently for the next output.
    const bool keep = !hasDirtyParameters();
    for (ImageOutput* output : {&primary_, &secondary_, &alpha_})
        output->keepCache(keep);
    ImageNode::flushOutputs(); // ImageOutput::flush keeps the image of an output that keeps its cache
}
// [guide:end]

ImageLimits ImageSourceNode::limits() const
{
    ImageLimits limits;
    // The parameter's range starts at 1, so the conversion to unsigned cannot wrap.
    limits.pixels = std::uint64_t(pixelLimit_.value());
    return limits;
}

} // namespace ImagePipeline
