#pragma once

#include "connectors/ImageInputConnector.h"
#include "nodes/RowFilterNode.h"
#include "parameters/NumberParameter.h"

namespace ImagePipeline {

// Binarises the image on input "source": 255 where a sample reaches parameter "level"
// (0 to 255), else 0; in slices of rows.
class ThresholdNode : public RowFilterNode
{
public:
    ThresholdNode();

    IntegerParameter& level() { return level_; }

protected:
    void prepare(Image& result) override;
    void processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end) override;

private:
    ImageInputConnector source_;
    IntegerParameter level_;
};

} // namespace ImagePipeline
