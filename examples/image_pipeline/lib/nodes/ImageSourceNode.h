#pragma once

#include "connectors/ImageOutputConnector.h"
#include "image/Image.h"
#include "nodes/ImageNode.h"
#include "parameters/NumberParameter.h"
#include "parameters/TextParameter.h"

namespace ImagePipeline {

// Reads the image file named by parameter "path" (PNG, binary PGM or PPM), or, with an empty
// path, draws the built-in default image of parameters "width" x "height". The same image is
// offered on two outputs, "primary" and "secondary", since a link joins one output to one input.
//
// Loading is worth keeping: flushing the node keeps its outputs' image unless a parameter
// changed since the image was made, so the next run does not read the file again.
class ImageSourceNode : public ImageNode
{
public:
    ImageSourceNode();

    TextParameter& path() { return path_; }
    IntegerParameter& width() { return width_; }
    IntegerParameter& height() { return height_; }
    const Image& image() const { return image_; }

    void flushOutputs() override;

protected:
    void internalProcess() override;

private:
    ImageOutputConnector primary_;
    ImageOutputConnector secondary_;
    TextParameter path_;
    IntegerParameter width_;
    IntegerParameter height_;
    Image image_;
};

} // namespace ImagePipeline
