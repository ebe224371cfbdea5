#pragma once

#include "connectors/ImageInputConnector.h"
#include "nodes/ImageNode.h"
#include "parameters/TextParameter.h"

#include <string>

namespace ImagePipeline {

// Writes the image on input "image" as a PNG file to parameter "path". The file is replaced as
// a whole: a failed write leaves no partial file.
class PngSinkNode : public ImageNode
{
public:
    PngSinkNode();

    TextParameter& path() { return path_; }
    // The file written by the last processing, empty when none was.
    const std::string& writtenPath() const { return writtenPath_; }

protected:
    void internalProcess() override;

private:
    ImageInputConnector image_;
    TextParameter path_;
    std::string writtenPath_;
};

} // namespace ImagePipeline
