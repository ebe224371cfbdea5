#pragma once

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/kit/ValueChecks.h>
#include <oskan/data_flow/kit/ValueParameter.h>

namespace ImagePipeline {

// [guide:node-parameters]
// The kinds of parameter the pipeline's nodes have, all the kit's: a refused value comes with
// its reason ("sigma must be between 0 and 50"), and numbers read and write as the shortest text
// that reads back exactly.
using RealParameter = Oskan::DataFlow::Kit::ValueParameter<double>;
using IntegerParameter = Oskan::DataFlow::Kit::ValueParameter<int>;
using TextParameter = Oskan::DataFlow::Kit::ValueParameter<Oskan::DataFlow::String>;
// [guide:end]

} // namespace ImagePipeline
