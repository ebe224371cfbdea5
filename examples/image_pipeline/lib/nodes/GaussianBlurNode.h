#pragma once

#include "connectors/ImageInputConnector.h"
#include "filters/GaussianBlur.h"
#include "nodes/RowFilterNode.h"
#include "parameters/NumberParameter.h"

namespace ImagePipeline {

// [guide:blur-node]
// Blurs the image on input "source" with a Gaussian of parameter "sigma" (0 to 50 pixels):
// a horizontal pass and a vertical pass, each in slices of rows.
class GaussianBlurNode : public RowFilterNode
{
public:
    GaussianBlurNode();

    RealParameter& sigma() { return sigma_; }

protected:
    void prepare(Image& result) override;
    void processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end) override;
    std::uint64_t workPerRow() const override;

private:
    ImageInputConnector source_;
    RealParameter sigma_;
    GaussianBlur blur_;
};
// [guide:end]

} // namespace ImagePipeline
