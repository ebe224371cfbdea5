#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/ForeignText.h>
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

/// Base class of every processing node. The host derives node classes, adds their connectors
/// with addInput/addOutput, registers parameters and overrides internalProcess (and, for nodes
/// that work in slices, rangeToProcess and processSlice).
///
/// The node holds its connectors and parameters by plain pointers and owns none of them. Every
/// node is numbered in the framework's node registry for debugId(), so nodes are made and
/// renamed only while Library is started. The registry has no lock: constructing, renaming or
/// destroying a node and calling debugId() are for one thread at a time, across all graphs
/// (debugId() in a running frame while another thread builds nodes is a data race).
class OSKAN_DATA_FLOW_EXPORT Node
{
public:
    /// Colour of a node; stored for the host, never interpreted.
    enum teColor : std::int32_t
    {
        eWhite = 0, ///< The colour of a new node.
        eGray = 1,  ///< A colour for the host's use.
        eBlack = 2  ///< A colour for the host's use.
    };

    /// A node's range of slices: the indices from 0 up to, not including, indexCount, each
    /// standing for unitsPerIndex units of work; empty when either count is 0.
    ///
    /// Its constructor takes the work of one index first, then the number of indices:
    /// BlockedRange(unitsPerIndex, indexCount), unlike oneTBB's blocked_range(begin, end).
    struct BlockedRange
    {
        /// An empty range: all three fields 0.
        BlockedRange() = default;
        /// `count` indices (0 up to, not including, `count`) of `units` units of work each.
        BlockedRange(std::uint64_t units, std::uint64_t count) : unitsPerIndex(units), indexCount(count) {}

        /// Units of work per index; the loop's grain is the minimum grain size divided by it.
        std::uint64_t unitsPerIndex = 0;
        /// The number of indices: the range is 0 up to, not including, indexCount.
        std::uint64_t indexCount = 0;
        /// Never read by the library.
        std::uint64_t reserved = 0;
    };

    /// The input connectors, in index order.
    using InputList = std::vector<InputConnector*, OskanAllocator<InputConnector*>>;
    /// The output connectors, in index order.
    using OutputList = std::vector<OutputConnector*, OskanAllocator<OutputConnector*>>;

    /// A node named `name`, without connectors, parameters or controller, numbered in the node
    /// registry. Throws InternalException "pIndexMap_" when the framework is not started.
    explicit Node(const String& name);
    /// As Node(const String&), for a name given as std::string or std::string_view.
    template <class Text, detail::IfForeignText<Text> = 0>
    explicit Node(const Text& name) : Node(toString(name))
    {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The virtual protocol, in this order.
    /// Removes the node from the registry. Never throws: a node unknown to the registry (or
    /// without one) is simply not removed. Connectors are not touched (a connector member
    /// unlinks in its own destructor).
    virtual ~Node();
    /// Writes "Node " and debugId(), the inputs' and then the outputs' links, one a line as
    /// "producer : output -> consumer : input". A connector without a peer is written with
    /// "<unconnected>" in place of the peer node's identifier and the peer connector's name.
    /// Names are written byte for byte: a name with a line break breaks its line there (only
    /// NodeDebugUtils::writeDot escapes names). Each piece is written as it is formed, so an
    /// identifier that throws leaves the pieces before it in the stream.
    virtual void debugWrite(std::ostream& stream) const;
    /// Stores the controller that controller() returns; Controller::addNode calls it.
    virtual void setController(Controller& controller);
    /// @name Kept for hosts that override them; the library never calls them
    ///@{

    /// Does nothing.
    virtual void emit();
    /// Answers false.
    virtual bool canEmit() const;
    /// Answers true.
    virtual bool hasBufferChanged();
    ///@}
    /// flushInputs, flushOutputs, then the processing flag cleared. Controller::flushGraph calls
    /// it on every node of the controller.
    virtual void flush();
    /// Unlinks every connector of the node: the inputs that its outputs feed, then its inputs.
    virtual void disconnect();
    /// Calls flush() on every output connector, in index order.
    virtual void flushOutputs();
    /// Calls flush() on every input connector, in index order.
    virtual void flushInputs();
    /// The readiness rule: no unbound output holds data, and every input's producer output
    /// holds data. Asked by the controller without the node's lock; it must not change the node.
    virtual bool isReady() const;
    /// preProcess, internalProcess, postProcess. The controller calls it with the node's lock
    /// held; an exception passes on and the later steps do not run.
    virtual void process();
    /// Processes the indices from `begin` up to, not including, `end` of rangeToProcess(). Called
    /// for disjoint parts of the range on several threads at once. The default throws
    /// InternalException "0".
    virtual void processSlice(std::size_t begin, std::size_t end);
    /// @name Kept for hosts that override them; the library never calls them
    ///@{

    /// Does nothing.
    virtual void wait();
    ///@}
    /// The range Controller::processSlices runs as slices; the default is empty.
    virtual BlockedRange rangeToProcess() const;

protected:
    /// Calls preProcess() on every input connector, in index order.
    virtual void preProcess();
    /// The node's work; the default does nothing.
    virtual void internalProcess();
    /// Calls postProcess() on every input connector, in index order.
    virtual void postProcess();

public:
    // Connectors.
    /// The number of input connectors.
    std::size_t numberOfInputs() const;
    /// The number of output connectors.
    std::size_t numberOfOutputs() const;
    /// @name Inputs by position
    ///@{

    /// The input at `iInput`; InternalException "Range error: iInput < aInputs_.size()" out of range.
    InputConnector* input(std::size_t iInput);
    const InputConnector* input(std::size_t iInput) const;
    ///@}
    /// @name Outputs by position
    ///@{

    /// The output at `iOutput`; InternalException "Range error: iOutput < aOutputs_.size()" out of range.
    OutputConnector* output(std::size_t iOutput);
    const OutputConnector* output(std::size_t iOutput) const;
    ///@}
    /// @name Inputs by name
    ///@{

    /// The first input named `name`, or null.
    InputConnector* input(const String& name);
    const InputConnector* input(const String& name) const;
    ///@}
    /// @name Outputs by name
    ///@{

    /// The first output named `name`, or null.
    OutputConnector* output(const String& name);
    const OutputConnector* output(const String& name) const;
    ///@}
    // Lookups by a name given as std::string or std::string_view: the name is copied into a
    // String first, so std::bad_alloc can pass on.
    /// @name Inputs by a std::string or std::string_view name
    ///@{

    /// As input(const String&), const or not, the name copied into a String first.
    template <class Text, detail::IfForeignText<Text> = 0>
    InputConnector* input(const Text& name)
    {
        return input(toString(name));
    }
    template <class Text, detail::IfForeignText<Text> = 0>
    const InputConnector* input(const Text& name) const
    {
        return input(toString(name));
    }
    ///@}
    /// @name Outputs by a std::string or std::string_view name
    ///@{

    /// As output(const String&), const or not, the name copied into a String first.
    template <class Text, detail::IfForeignText<Text> = 0>
    OutputConnector* output(const Text& name)
    {
        return output(toString(name));
    }
    template <class Text, detail::IfForeignText<Text> = 0>
    const OutputConnector* output(const Text& name) const
    {
        return output(toString(name));
    }
    ///@}
    /// @name Parameters by a std::string or std::string_view name
    ///@{

    /// As parameter(const String&), const or not, the name copied into a String first.
    template <class Text, detail::IfForeignText<Text> = 0>
    ParameterBase* parameter(const Text& name)
    {
        return parameter(toString(name));
    }
    template <class Text, detail::IfForeignText<Text> = 0>
    const ParameterBase* parameter(const Text& name) const
    {
        return parameter(toString(name));
    }
    ///@}

    // Identity, controller and flags.
    /// The node's name.
    const String& name() const;
    /// Renames the node; it is numbered again, as the next node of the new name. When memory
    /// runs out, std::bad_alloc passes on: before the name is copied, nothing changed; after it,
    /// the node keeps the new name but is out of the registry, so that no two living nodes ever
    /// share an identifier: debugId() and a later setName() then throw as for a node that was
    /// never registered, and destroying it is quiet.
    void setName(const String& name);
    /// As setName(const String&), for a name given as std::string or std::string_view.
    template <class Text, detail::IfForeignText<Text> = 0>
    void setName(const Text& name)
    {
        setName(toString(name));
    }
    /// name + " [" + index + "]", the index counting the nodes made (or renamed) with this name
    /// since the framework started: "blur [0]", "blur [1]". Reads the node registry.
    String debugId() const;
    /// @name The node's controller
    ///@{

    /// The controller that added the node last, or null. Nothing resets it: after that
    /// controller is destroyed it dangles, and it need not be the controller processing the node
    /// now (a node listed in several controllers, or run by a copy): that one is
    /// Controller::processingController(this).
    Controller* controller();
    const Controller* controller() const;
    ///@}
    /// @name Stored for the host; the library never reads them
    ///@{

    /// The priority; 0 for a new node.
    std::uint32_t priority() const;
    /// Stores the priority.
    void setPriority(unsigned int priority);
    /// The colour; eWhite for a new node.
    teColor color() const;
    /// Stores the colour; any value is accepted.
    void setColor(teColor color);
    ///@}
    /// True while a controller processes the node (and after a processing that threw, until
    /// flush()).
    bool isProcessing() const;
    /// Sets or clears the processing flag.
    void setProcessing(bool processing);
    /// @name Stored for the host; the library never reads them
    ///@{

    /// The update flag; false for a new node.
    bool getUpdateFlag() const;
    /// Stores the update flag.
    void setUpdateFlag(bool update);
    ///@}

    // Parameters.
    /// The number of registered parameters.
    std::size_t numberOfParameters() const;
    /// @name The parameter set
    ///@{

    /// The registered parameters.
    ParameterSet& parameters();
    const ParameterSet& parameters() const;
    ///@}
    /// @name Parameters by position
    ///@{

    /// The parameter at `iParameter`; InternalException "Range error: iParameter < size()" out
    /// of range.
    ParameterBase* parameter(std::size_t iParameter);
    const ParameterBase* parameter(std::size_t iParameter) const;
    ///@}
    /// @name Parameters by name
    ///@{

    /// The first parameter named `name`, or null.
    ParameterBase* parameter(const String& name);
    const ParameterBase* parameter(const String& name) const;
    ///@}
    /// True when any parameter's first dirty flag was set; clears it on every such parameter.
    bool hasDirtyParameters();
    /// Has the parameter create an input connector for this node (ParameterBase::createInputConnector)
    /// and appends it to the inputs; returns it. The node does not own it: its owner, name and
    /// type are the parameter class's (the kit's ValueParameter owns its connectors and names them
    /// after itself). Like every input, it must be linked before a walk reaches the node. A null
    /// parameter throws InternalException "Enforce pParameter != NULL" and changes nothing.
    InputConnector* convertToConnector(ParameterBase* pParameter);

protected:
    /// Appends an input connector, which the node does not own.
    void addInput(InputConnector* input);
    /// Appends an output connector, which the node does not own.
    void addOutput(OutputConnector* output);
    /// Registers a parameter that the node does not own (held with a NullDeleter).
    /// @throws InternalException "parameter" for a null parameter (the set takes no empty
    /// pointer); nothing is registered.
    void registerParameter(ParameterBase* parameter);
    /// True for every parameter; registerParameter does not ask it.
    bool hasUniqueName(ParameterBase* parameter) const;

private:
    friend class Library;
    friend class NodeWalkAccess;

    using IndexMap =
        std::map<const Node*, int, std::less<const Node*>, OskanAllocator<std::pair<const Node* const, int>>>;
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

/// Writes the node through its virtual debugWrite.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const Node& node);

} // namespace DataFlow
} // namespace Oskan
