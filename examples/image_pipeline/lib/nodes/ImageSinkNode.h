#pragma once

#include "connectors/ImageConnectors.h"
#include "nodes/ImageNode.h"
#include "nodes/NodeParameters.h"

#include <string>

namespace ImagePipeline {

// Writes the image on input "image", with the alpha channel on input "alpha" (an empty matrix
// for none), to the file of parameter "path", in the format its extension names (ImageFile:
// .png, .jpg, .tif, .bmp, .webp, .pgm, .ppm). The file is replaced as a whole: a failed write
// leaves no partial file. Only a regular file is replaced: anything else at the path fails the
// write and is left as it is.
class ImageSinkNode : public ImageNode
{
public:
    ImageSinkNode();

    TextParameter& path() { return path_; }
    // The file written by the last processing, empty when none was.
    const std::string& writtenPath() const { return writtenPath_; }

protected:
    void internalProcess() override;

private:
    ImageInput image_;
    ImageInput alpha_;
    TextParameter path_;
    std::string writtenPath_;
};

} // namespace ImagePipeline
