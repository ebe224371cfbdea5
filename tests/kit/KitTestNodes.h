#pragma once

#include <oskan/data_flow/kit/Kit.h>
#include <oskan/data_flow/nodes/Node.h>

namespace OskanKitTest {

using Oskan::DataFlow::String;
namespace Kit = Oskan::DataFlow::Kit;

// Publishes 1, 2, 3, ... on its output "value", one more each time it is processed.
class CountingSource : public Oskan::DataFlow::Node
{
public:
    CountingSource() : Node("CountingSource"), output("value", this) { addOutput(&output); }

    Kit::TypedOutputConnector<int> output;
    int runs = 0;

protected:
    void internalProcess() override { output.publish(++runs); }
};

// Publishes twice the value of its input "source" on its output "result".
class Doubler : public Oskan::DataFlow::Node
{
public:
    Doubler() : Node("Doubler"), input("source", this), output("result", this)
    {
        addInput(&input);
        addOutput(&output);
    }

    Kit::TypedInputConnector<int> input;
    Kit::TypedOutputConnector<int> output;
    int runs = 0;

protected:
    void internalProcess() override
    {
        ++runs;
        output.publish(2 * input.value());
    }
};

} // namespace OskanKitTest
