#include <oskan/data_flow/nodes/Node.h>

#include <oskan/data_flow/ListGrowth.h>
#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/NodeContext.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>
#include <oskan/core/NullDeleter.h>

#include <charconv>
#include <ostream>

namespace Oskan {
namespace DataFlow {

namespace {

// The first connector of `list` named `name`, or null.
template <class List>
typename List::value_type findByName(const List& list, const String& name)
{
    // Searches in index order. addInput and addOutput do not compare names, so of two connectors
    // with the same name the later one can be reached by index only.
    for (typename List::value_type connector : list)
    {
        if (connector->name() == name)
            return connector;
    }
    return nullptr;
}

// Written in place of a peer that a connector does not have.
const char* const kUnconnected = "<unconnected>";

// A peer that belongs to no node gets the placeholder too, while peerName still gives that peer's
// real name.
String peerNodeId(const Connector* peer)
{
    if (peer == nullptr || peer->node() == nullptr)
        return String(kUnconnected);
    return peer->node()->debugId();
}

String peerName(const Connector* peer)
{
    return OSKAN_ALLOCATING(peer == nullptr ? String(kUnconnected) : peer->name());
}

} // namespace

// Maps each node's address to its index within its name. Null means that the registry is not
// started, which the destructor tolerates and registryEntry rejects.
Node::IndexMap* Node::pIndexMap_ = nullptr;
// Holds the next index for each name. Counters only grow, so the index of a destroyed node is not
// given out again while the maps exist.
Node::NameCounter* Node::pNameCounter_ = nullptr;

// ---- Construction and destruction -------------------------------------------------------------

Node::Node(const String& name)
    : name_(OSKAN_ALLOCATING(name)),
      pController_(nullptr),
      uPriority_(0),
      eColor_(static_cast<teColor>(0)),
      iProcessing_(0),
      iUpdateFlag_(0),
      pWalkMark_(nullptr),
      uCompletedProcessings_(0)
{
    // Last, so that a failure leaves nothing registered and the members made are destroyed again.
    debugAddNode(this, name_);
}

Node::~Node()
{
    // Without a registry, or with one that does not know this node, there is nothing to remove.
    if (pIndexMap_ != nullptr)
        pIndexMap_->erase(this);
}

// ---- The processing protocol ------------------------------------------------------------------

void Node::emit() {}

bool Node::canEmit() const
{
    return false;
}

bool Node::hasBufferChanged()
{
    return true;
}

// The flag is cleared last, so if flushing a connector throws, the node still counts as
// processing.
void Node::flush()
{
    flushInputs();
    flushOutputs();
    setProcessing(false);
}

// Links are cut from the input side in both loops: an output has its consumer disconnect, and an
// output without a consumer is skipped.
void Node::disconnect()
{
    for (OutputConnector* output : aOutputs_)
    {
        if (output->connectedInput() != nullptr)
            output->connectedInput()->disconnect();
    }
    for (InputConnector* input : aInputs_)
        input->disconnect();
}

void Node::flushOutputs()
{
    for (OutputConnector* output : aOutputs_)
        output->flush();
}

void Node::flushInputs()
{
    for (InputConnector* input : aInputs_)
        input->flush();
}

// A node without connectors is ready, since both loops find nothing to object to.
bool Node::isReady() const
{
    for (const OutputConnector* output : aOutputs_)
    {
        // A bound output may hold data without keeping the node back.
        if (output->hasData() && !output->bound())
            return false;
    }
    for (const InputConnector* input : aInputs_)
    {
        if (!input->dataAvailable())
            return false;
    }
    return true;
}

void Node::process()
{
    preProcess();
    internalProcess();
    postProcess();
}

void Node::processSlice(std::size_t, std::size_t)
{
    OSKAN_CHECK_WHERE(0, NodeContext::of(*this));
}

void Node::wait() {}

Node::BlockedRange Node::rangeToProcess() const
{
    return BlockedRange();
}

void Node::preProcess()
{
    for (InputConnector* input : aInputs_)
        input->preProcess();
}

void Node::internalProcess() {}

void Node::postProcess()
{
    for (InputConnector* input : aInputs_)
        input->postProcess();
}

// ---- Connectors -------------------------------------------------------------------------------

std::size_t Node::numberOfInputs() const
{
    return aInputs_.size();
}

std::size_t Node::numberOfOutputs() const
{
    return aOutputs_.size();
}

InputConnector* Node::input(std::size_t iInput)
{
    // The index is unsigned, so this one comparison is enough; on a node without inputs even index
    // 0 fails, as 0 < 0 is false.
    OSKAN_RANGE_CHECK(iInput < aInputs_.size());
    return aInputs_[iInput];
}

const InputConnector* Node::input(std::size_t iInput) const
{
    // The non-const overload only reads the list, so the cast changes nothing in the node and
    // keeps the range check in one place.
    return const_cast<Node*>(this)->input(iInput);
}

OutputConnector* Node::output(std::size_t iOutput)
{
    OSKAN_RANGE_CHECK(iOutput < aOutputs_.size());
    return aOutputs_[iOutput];
}

const OutputConnector* Node::output(std::size_t iOutput) const
{
    return const_cast<Node*>(this)->output(iOutput);
}

InputConnector* Node::input(const String& name)
{
    return findByName(aInputs_, name);
}

const InputConnector* Node::input(const String& name) const
{
    return findByName(aInputs_, name);
}

OutputConnector* Node::output(const String& name)
{
    return findByName(aOutputs_, name);
}

const OutputConnector* Node::output(const String& name) const
{
    return findByName(aOutputs_, name);
}

void Node::addInput(InputConnector* input)
{
    OSKAN_ALLOCATING(aInputs_.push_back(input));
}

void Node::addOutput(OutputConnector* output)
{
    OSKAN_ALLOCATING(aOutputs_.push_back(output));
}

// ---- Identity, controller and flags -----------------------------------------------------------

const String& Node::name() const
{
    return name_;
}

void Node::setName(const String& name)
{
    OSKAN_ALLOCATING(name_ = name);
    // The entry is taken out of the registry and put back with its new index, which allocates
    // nothing. Should the new name's counter run out of memory, the node stays out of the
    // registry under its new name: keeping the old index would give it another node's identifier.
    IndexMap::node_type entry = pIndexMap_->extract(registryEntry(this));
    int& counter = nameCounter(name_);
    entry.mapped() = counter++;
    pIndexMap_->insert(std::move(entry));
}

String Node::debugId() const
{
    // A 32-bit int needs at most 11 characters with its sign, so the conversion cannot run out of
    // room and its error code is not examined.
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), index(this));
    const std::size_t digitCount = static_cast<std::size_t>(end.ptr - digits);
    String id;
    // The 3 stands for the space and the two brackets: "blur" with index 12 needs 4 + 2 + 3 = 9
    // characters, the length of "blur [12]".
    OSKAN_ALLOCATING(id.reserve(name_.size() + digitCount + 3));
    // to_chars writes no terminating null, so the digits are appended with their count.
    id.append(name_).append(" [").append(digits, digitCount).append("]");
    return id;
}

Controller* Node::controller()
{
    return pController_;
}

const Controller* Node::controller() const
{
    return pController_;
}

void Node::setController(Controller& controller)
{
    pController_ = &controller;
}

std::uint32_t Node::priority() const
{
    return uPriority_;
}

void Node::setPriority(unsigned int priority)
{
    uPriority_ = priority;
}

Node::teColor Node::color() const
{
    return eColor_;
}

void Node::setColor(teColor color)
{
    eColor_ = color;
}

bool Node::isProcessing() const
{
    // Relaxed order makes the flag itself atomic but orders no other memory: its value does not
    // tell a thread that the node's data is visible to it.
    return iProcessing_.load(std::memory_order_relaxed) > 0;
}

void Node::setProcessing(bool processing)
{
    // This is a flag and not a count, so a single call with false clears it however often it was
    // set.
    iProcessing_.store(processing ? 1 : 0, std::memory_order_relaxed);
}

bool Node::getUpdateFlag() const
{
    return iUpdateFlag_ > 0;
}

void Node::setUpdateFlag(bool update)
{
    iUpdateFlag_ = update ? 1 : 0;
}

// ---- Parameters -------------------------------------------------------------------------------

std::size_t Node::numberOfParameters() const
{
    return parameters_.size();
}

ParameterSet& Node::parameters()
{
    return parameters_;
}

const ParameterSet& Node::parameters() const
{
    return parameters_;
}

ParameterBase* Node::parameter(std::size_t iParameter)
{
    return parameters_.parameter(iParameter).get();
}

const ParameterBase* Node::parameter(std::size_t iParameter) const
{
    return parameters_.parameter(iParameter).get();
}

ParameterBase* Node::parameter(const String& name)
{
    return parameters_.getParameter(name).get();
}

const ParameterBase* Node::parameter(const String& name) const
{
    return parameters_.getParameter(name).get();
}

// Asking consumes the answer: with two of three parameters dirty, the first call returns true and
// cleans both, and a second call returns false unless a value changed in between. The second dirty
// flag is left alone.
bool Node::hasDirtyParameters()
{
    bool anyDirty = false;
    for (const ParameterSet::Pointer& parameter : parameters_)
    {
        // The loop does not stop at the first dirty parameter, because the rest would stay dirty
        // and be reported again by the next call.
        if (parameter->isDirty())
        {
            parameter->setClean();
            anyDirty = true;
        }
    }
    return anyDirty;
}

InputConnector* Node::convertToConnector(ParameterBase* pParameter)
{
    // A lookup by a name that no parameter has gives null.
    OSKAN_ENFORCE(pParameter != NULL);
    // Room first, so that appending cannot fail once the connector exists.
    OSKAN_ALLOCATING(reserveForAppend(aInputs_, 1));
    // If creation throws, the list of inputs keeps its contents; only its capacity may have grown.
    InputConnector* connector = pParameter->createInputConnector(this);
    addInput(connector);
    return connector;
}

void Node::registerParameter(ParameterBase* parameter)
{
    using Allocator = OskanAllocator<ParameterBase>;
    // The null deleter leaves the parameter alive when the last pointer goes, so its owner must
    // keep it alive as long as the set can be used. The allocator serves the pointer's control
    // block.
    parameters_.insert(OSKAN_ALLOCATING(ParameterSet::Pointer(parameter, NullDeleter(), Allocator())));
}

bool Node::hasUniqueName(ParameterBase*) const
{
    return true;
}

// ---- Diagnostics ------------------------------------------------------------------------------

// Each piece is written as soon as it is formed (the operands of a chain of << are evaluated from
// left to right), so that an identifier that fails leaves the pieces before it in the stream.
void Node::debugWrite(std::ostream& stream) const
{
    stream << "Node " << debugId() << "\n";
    stream << "  " << static_cast<std::uint64_t>(aInputs_.size()) << " inputs\n";
    for (const InputConnector* input : aInputs_)
    {
        const OutputConnector* producer = input->connectedOutput();
        stream << "  " << peerNodeId(producer) << " : " << peerName(producer) << " -> " << debugId() << " : "
               << input->name() << "\n";
    }
    stream << "  " << static_cast<std::uint64_t>(aOutputs_.size()) << " outputs\n";
    for (const OutputConnector* output : aOutputs_)
    {
        const InputConnector* consumer = output->connectedInput();
        stream << "  " << debugId() << " : " << output->name() << " -> " << peerNodeId(consumer) << " : "
               << peerName(consumer) << "\n";
    }
}

std::ostream& operator<<(std::ostream& stream, const Node& node)
{
    node.debugWrite(stream);
    return stream;
}

// ---- The node registry ------------------------------------------------------------------------

void Node::initializeNodeMaps()
{
    OSKAN_CHECK(!pIndexMap_);
    OSKAN_CHECK(!pNameCounter_);
    // The new map stays in a local until the second allocation has succeeded, so a failure leaves
    // both statics null and a later call passes the checks above.
    IndexMap* indexMap = OSKAN_NEW IndexMap();
    try
    {
        pNameCounter_ = OSKAN_NEW NameCounter();
    }
    catch (...)
    {
        OSKAN_DELETE(indexMap);
        throw;
    }
    pIndexMap_ = indexMap;
}

// Nodes may outlive the maps: with the pointers null again their destructors skip the removal.
// After another initializeNodeMaps, numbering restarts at 0 for every name.
void Node::terminateNodeMaps()
{
    OSKAN_CHECK(pIndexMap_);
    OSKAN_CHECK(pNameCounter_);
    OSKAN_DELETE(pIndexMap_);
    pIndexMap_ = nullptr;
    OSKAN_DELETE(pNameCounter_);
    pNameCounter_ = nullptr;
}

void Node::debugAddNode(const Node* pNode, const String& name)
{
    OSKAN_CHECK(pIndexMap_);
    OSKAN_CHECK_TEXT(pIndexMap_->find(pNode) == pIndexMap_->end(), "pIndexMap_->find( pNode ) == pIndexMap_->end()");
    int& counter = nameCounter(name);
    // The index is stored before the counter moves on, so a failed insertion uses up no number.
    // The first "blur" gets 0 and leaves the counter at 1.
    OSKAN_ALLOCATING(pIndexMap_->emplace(pNode, counter));
    ++counter;
}

int& Node::nameCounter(const String& name)
{
    // Indexing the map creates a missing counter as 0. The map pointer is not checked here, so
    // callers first make sure that the registry exists.
    return OSKAN_ALLOCATING((*pNameCounter_)[name]);
}

// Unlike the destructor's removal, this throws for a node that is not registered.
void Node::debugRemoveNode(const Node* pNode)
{
    pIndexMap_->erase(registryEntry(pNode));
}

int Node::index(const Node* pNode)
{
    return registryEntry(pNode)->second;
}

Node::IndexMap::iterator Node::registryEntry(const Node* pNode)
{
    OSKAN_CHECK(pIndexMap_);
    const IndexMap::iterator entry = pIndexMap_->find(pNode);
    OSKAN_CHECK_TEXT(entry != pIndexMap_->end(), "pIndexMap_->find( pNode ) != pIndexMap_->end()");
    return entry;
}

} // namespace DataFlow
} // namespace Oskan
