#pragma once

#include <oskan/data_flow/DataFlow.h>

namespace OskanTest {

// Node types of graph documents' tests, registered with the librarian under client ids:
//   "test.source" version 1: NumberSource, outputs "value" and "copy" (int), parameters "start"
//                 (int, at least 0) and "label" (text);
//   "test.scale"  version 1: Scale, input "source", output "result" (int), parameter "factor"
//                 (double, greater than 0); version 2: ScaleWithOffset, Scale with "offset" (int);
//   "test.text"   version 1: TextSource, output "value" (text), parameter "text";
//   "test.sum"    version 3: Sum, inputs "a" and "b", output "sum" (int), parameter "mode" (a
//                 choice of "add" and "subtract");
//   "test.sink"   version 1: NumberSink, input "value" (int).
// Their vendor's name is long, so that every copy of a record allocates.
namespace DocumentTypes {

namespace Kit = Oskan::DataFlow::Kit;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::String;

constexpr const char* kSource = "test.source";
constexpr const char* kScale = "test.scale";
constexpr const char* kText = "test.text";
constexpr const char* kSum = "test.sum";
constexpr const char* kSink = "test.sink";

// Registers every type above, in the order listed.
void registerAll(Oskan::DataFlow::NodeLibrarian& librarian);
// The record registered under `clientID` and `version`; throws when there is none.
const NodeMetaData& record(const char* clientID, unsigned version);
// The number of test nodes alive.
int liveNodes();

// Counts the test nodes alive.
class CountedNode : public Node
{
public:
    explicit CountedNode(const String& name);
    ~CountedNode() override;
};

class NumberSource : public CountedNode
{
public:
    NumberSource();

    Kit::ValueParameter<int> start;
    Kit::ValueParameter<String> label;
    Kit::TypedOutputConnector<int> value;
    Kit::TypedOutputConnector<int> copy;

protected:
    void internalProcess() override;
};

class Scale : public CountedNode
{
public:
    Scale();

    Kit::ValueParameter<double> factor;
    Kit::TypedInputConnector<int> source;
    Kit::TypedOutputConnector<int> result;

protected:
    void internalProcess() override;
    virtual int offsetOf() const { return 0; }
};

class ScaleWithOffset : public Scale
{
public:
    ScaleWithOffset();

    Kit::ValueParameter<int> offset;

protected:
    int offsetOf() const override { return offset.value(); }
};

class TextSource : public CountedNode
{
public:
    TextSource();

    Kit::ValueParameter<String> text;
    Kit::TypedOutputConnector<String> value;

protected:
    void internalProcess() override { value.publish(text.value()); }
};

enum class SumMode
{
    add,
    subtract
};

class Sum : public CountedNode
{
public:
    Sum();

    Kit::ChoiceParameter<SumMode> mode;
    Kit::TypedInputConnector<int> a;
    Kit::TypedInputConnector<int> b;
    Kit::TypedOutputConnector<int> sum;

protected:
    void internalProcess() override;
};

class NumberSink : public CountedNode
{
public:
    NumberSink();

    Kit::TypedInputConnector<int> value;
    int seen = 0;

protected:
    void internalProcess() override { seen = value.value(); }
};

} // namespace DocumentTypes
} // namespace OskanTest
