#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/nodes/NodeMutex.h>
#include <oskan/data_flow/parameters/ParameterSet.h>

#include <oskan/core/OskanAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Controller;
class InputConnector;
class Library;
class OutputConnector;
class ParameterBase;

// Base class of every processing node. The host derives node classes, adds their connectors
// with addInput/addOutput, registers parameters and overrides internalProcess (and, for nodes
// that work in slices, rangeToProcess and processSlice).
class OSKAN_DATA_FLOW_EXPORT Node
{
public:
    // Colour of a node; stored for the host, never interpreted.
    enum teColor : std::int32_t
    {
        eWhite = 0,
        eGray = 1,
        eBlack = 2
    };

    // A node's range of slices: indices 0 .. indexCount, each standing for unitsPerIndex units
    // of work. Empty when either count is 0.
    struct BlockedRange
    {
        BlockedRange() = default;
        BlockedRange(std::uint64_t units, std::uint64_t count) : unitsPerIndex(units), indexCount(count)
        {
        }

        std::uint64_t unitsPerIndex = 0;
        std::uint64_t indexCount = 0;
        std::uint64_t reserved = 0;
    };

    using InputList = std::vector<InputConnector*, OskanAllocator<InputConnector*>>;
    using OutputList = std::vector<OutputConnector*, OskanAllocator<OutputConnector*>>;

    explicit Node(const String& name);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The virtual protocol, in this order.
    // Never throws: a node unknown to the registry (or without one) is simply not removed.
    virtual ~Node();
    // A connector without a peer is written with "<unconnected>" in place of the peer node's
    // identifier and the peer connector's name.
    virtual void debugWrite(std::ostream& stream) const;
    virtual void setController(Controller& controller);
    virtual void emit();
    virtual bool canEmit() const;
    virtual bool hasBufferChanged();
    // flushInputs, flushOutputs, then the processing flag cleared.
    virtual void flush();
    // Unlinks every connector of the node.
    virtual void disconnect();
    virtual void flushOutputs();
    virtual void flushInputs();
    // No unbound output holds data, and every input's producer output holds data.
    virtual bool isReady() const;
    // preProcess, internalProcess, postProcess.
    virtual void process();
    // Default throws InternalException "0".
    virtual void processSlice(std::size_t begin, std::size_t end);
    virtual void wait();
    virtual BlockedRange rangeToProcess() const;

protected:
    virtual void preProcess();
    virtual void internalProcess();
    virtual void postProcess();

public:
    // Connectors.
    std::size_t numberOfInputs() const;
    std::size_t numberOfOutputs() const;
    InputConnector* input(std::size_t iInput);
    const InputConnector* input(std::size_t iInput) const;
    OutputConnector* output(std::size_t iOutput);
    const OutputConnector* output(std::size_t iOutput) const;
    InputConnector* input(const String& name);
    const InputConnector* input(const String& name) const;
    OutputConnector* output(const String& name);
    const OutputConnector* output(const String& name) const;

    // Identity, controller and flags.
    const String& name() const;
    void setName(const String& name);
    // name + " [" + index + "]".
    String debugId() const;
    Controller* controller();
    const Controller* controller() const;
    std::uint32_t priority() const;
    void setPriority(unsigned int priority);
    teColor color() const;
    void setColor(teColor color);
    bool isProcessing() const;
    void setProcessing(bool processing);
    bool getUpdateFlag() const;
    void setUpdateFlag(bool update);

    // Parameters.
    std::size_t numberOfParameters() const;
    ParameterSet& parameters();
    const ParameterSet& parameters() const;
    ParameterBase* parameter(std::size_t iParameter);
    const ParameterBase* parameter(std::size_t iParameter) const;
    ParameterBase* parameter(const String& name);
    const ParameterBase* parameter(const String& name) const;
    // True when any parameter's first dirty flag was set; clears it on every such parameter.
    bool hasDirtyParameters();
    // Has the parameter create an input connector for this node and appends it to the inputs.
    // A null parameter throws InternalException "Enforce pParameter != NULL" and changes nothing.
    InputConnector* convertToConnector(ParameterBase* pParameter);

protected:
    void addInput(InputConnector* input);
    void addOutput(OutputConnector* output);
    // Registers a parameter that the node does not own (held with a NullDeleter).
    void registerParameter(ParameterBase* parameter);
    bool hasUniqueName(ParameterBase* parameter) const;

private:
    friend class Controller;
    friend class Library;

    using IndexMap = std::map<const Node*, int, std::less<const Node*>,
                              OskanAllocator<std::pair<const Node* const, int>>>;
    using NameCounter = std::map<String, int, std::less<String>, OskanAllocator<std::pair<const String, int>>>;

    static void initializeNodeMaps();
    static void terminateNodeMaps();
    static void debugAddNode(const Node* pNode, const String& name);
    static void debugRemoveNode(const Node* pNode);
    // How many nodes named `name` the registry has numbered (the next one's index); a name not
    // seen before gets an entry of 0.
    static int& nameCounter(const String& name);
    static int index(const Node* pNode);
    // The registry entry of `pNode`; throws when the registry or the entry is missing.
    static IndexMap::iterator registryEntry(const Node* pNode);

    String name_;
    Controller* pController_;
    std::uint32_t uPriority_;
    teColor eColor_;
    NodeMutex mutex_;
    std::atomic<std::int32_t> iProcessing_;
    std::int32_t iUpdateFlag_;
    ParameterSet parameters_;
    OutputList aOutputs_;
    InputList aInputs_;
    // The walk that has this node on its current path, or null; lets a controller's walk tell a
    // cycle of links from a node reached twice along different paths.
    std::atomic<const void*> pWalkMark_;
    // How often a controller completed processing this node. A walk that found the node idle and
    // then waited for its lock processes it only if the count is unchanged, so that two walks
    // never process one node twice in a row (the second would rewrite outputs that the first
    // walk's consumers are reading).
    std::atomic<std::uint32_t> uCompletedProcessings_;

    static IndexMap* pIndexMap_;
    static NameCounter* pNameCounter_;
};

// Writes the node through its virtual debugWrite.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const Node& node);

} // namespace DataFlow
} // namespace Oskan
