#pragma once

#include "connectors/ImageInputConnector.h"
#include "nodes/RowFilterNode.h"

namespace ImagePipeline {

// The Sobel edge magnitude of the image on input "source", per channel, in slices of rows.
class SobelNode : public RowFilterNode
{
public:
    SobelNode();

protected:
    void prepare(Image& result) override;
    void processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end) override;

private:
    ImageInputConnector source_;
};

} // namespace ImagePipeline
