#pragma once

#include "connectors/ImageInputConnector.h"
#include "nodes/RowFilterNode.h"
#include "parameters/NumberParameter.h"

namespace ImagePipeline {

// Mixes the images on inputs "base" and "overlay", which must have one shape:
// base * (1 - weight) + overlay * weight, with parameter "weight" from 0 to 1; in slices of rows.
class BlendNode : public RowFilterNode
{
public:
    BlendNode();

    RealParameter& weight() { return weight_; }

protected:
    void prepare(Image& result) override;
    void processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end) override;

private:
    ImageInputConnector base_;
    ImageInputConnector overlay_;
    RealParameter weight_;
};

} // namespace ImagePipeline
