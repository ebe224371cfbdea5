#pragma once

#include "connectors/ImageConnectors.h"
#include "io/ImageData.h"
#include "io/ImageLimits.h"
#include "nodes/ImageNode.h"
#include "nodes/NodeParameters.h"

namespace ImagePipeline {

// Reads the image file named by parameter "path" (ImageFile: PNG, JPEG, TIFF, BMP, WebP, PBM,
// PGM, PPM), refusing an image of more than parameter "pixelLimit" pixels before decoding it,
// or, with an empty path, draws the built-in default image of parameters "width" x "height".
// The image is offered on two outputs, "primary" and "secondary", since a link joins one output
// to one input; its alpha channel (an empty matrix for an opaque image) on "alpha".
//
// Loading is worth keeping: flushing the node keeps its outputs' images unless a parameter
// changed since the image was made, so the next run does not read the file again.
class ImageSourceNode : public ImageNode
{
public:
    ImageSourceNode();

    TextParameter& path() { return path_; }
    IntegerParameter& width() { return width_; }
    IntegerParameter& height() { return height_; }
    IntegerParameter& pixelLimit() { return pixelLimit_; }
    const ImageData& image() const { return image_; }
    // What the node agrees to read, from parameter "pixelLimit".
    ImageLimits limits() const;

    void flushOutputs() override;

protected:
    void internalProcess() override;

private:
    ImageOutput primary_;
    ImageOutput secondary_;
    ImageOutput alpha_;
    TextParameter path_;
    IntegerParameter width_;
    IntegerParameter height_;
    IntegerParameter pixelLimit_;
    ImageData image_;
};

} // namespace ImagePipeline
