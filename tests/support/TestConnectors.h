#pragma once

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>
#include <oskan/core/InternalException.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace OskanTest {

using Oskan::DataFlow::String;

// Thread-safe record of calls, each as "<who>.<what>", in the order they happened.
class CallLog
{
public:
    void record(const std::string& entry);
    std::vector<std::string> entries() const;
    // How many entries equal `entry`.
    std::size_t count(const std::string& entry) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Thrown by a test connector's hook or data type when told to fail.
struct HookFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// What the test connectors share: the optional log and a switch that makes one hook throw.
struct ConnectorProbe
{
    CallLog* log = nullptr;
    // Hook name ("preProcess", "postProcess", "flush" or "dataType") that throws HookFailure.
    std::string failingHook;

    // Logs "<connector>.<hook>" and throws when `hook` is the failing one.
    void hook(const String& connector, const char* hook) const;
};

// A connector of class Base (input or output) that carries data of type T, with a probe.
template <class Base, class T>
class ProbedConnector : public Base
{
public:
    // The connector's copy of the name is the host's own allocation (marked as such for the tests
    // that make allocations fail).
    ProbedConnector(const String& name, Oskan::DataFlow::Node* node, CallLog* log) : Base(OSKAN_ALLOCATING(name), node)
    {
        probe.log = log;
    }

    const std::type_info& dataType() const override
    {
        probe.hook(this->name(), "dataType");
        return typeid(T);
    }

    // One-sided link, for tests of links that only one side knows.
    using Base::connectWith;

    ConnectorProbe probe;
};

// An input whose hooks only log (and optionally throw).
template <class T>
class BasicTestInput : public ProbedConnector<Oskan::DataFlow::InputConnector, T>
{
public:
    BasicTestInput(const String& name, Oskan::DataFlow::Node* node, CallLog* log = nullptr)
        : ProbedConnector<Oskan::DataFlow::InputConnector, T>(name, node, log)
    {}

    void preProcess() override { this->probe.hook(this->name(), "preProcess"); }
    void postProcess() override { this->probe.hook(this->name(), "postProcess"); }
    void flush() override { this->probe.hook(this->name(), "flush"); }
};

// An output whose flush hook logs and drops data that the output produced itself (data bound
// from outside stays).
template <class T>
class BasicTestOutput : public ProbedConnector<Oskan::DataFlow::OutputConnector, T>
{
public:
    BasicTestOutput(const String& name, Oskan::DataFlow::Node* node, CallLog* log = nullptr)
        : ProbedConnector<Oskan::DataFlow::OutputConnector, T>(name, node, log)
    {}

    void flush() override
    {
        this->probe.hook(this->name(), "flush");
        if (!this->bound())
            this->setDataPtr(nullptr);
    }
};

using TestInput = BasicTestInput<int>;
using TestOutput = BasicTestOutput<int>;

// A node with a given number of int inputs ("in0", "in1", ...) and outputs ("out0", ...),
// which it owns (their destructors unlink them from their peers). Processing logs "<node name>.process", runs the optional `work`, then puts
// data on every output, so that the consumers become ready.
class TestNode : public Oskan::DataFlow::Node
{
public:
    TestNode(const String& name, std::size_t inputs, std::size_t outputs, CallLog* log = nullptr);

    TestInput& in(std::size_t i) { return *inputs_.at(i); }
    TestOutput& out(std::size_t i) { return *outputs_.at(i); }
    // How often internalProcess ran.
    int processCount() const { return processCount_.load(); }

    using Node::addInput;
    using Node::addOutput;
    using Node::hasUniqueName;
    using Node::registerParameter;

    std::function<void(TestNode&)> work;

protected:
    void internalProcess() override;

private:
    CallLog* log_;
    std::vector<std::unique_ptr<TestInput>> inputs_;
    std::vector<std::unique_ptr<TestOutput>> outputs_;
    std::atomic<int> processCount_{0};
    int payload_ = 0;
};

// Runs `call` and returns the text of the InternalException it throws ("" when it throws none).
template <class Call>
std::string internalErrorText(Call call)
{
    try
    {
        call();
    }
    catch (const Oskan::InternalException& error)
    {
        return error.text();
    }
    return std::string();
}

} // namespace OskanTest
