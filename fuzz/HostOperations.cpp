/*
 * Acts as a host program would on controllers and on the node librarian, and calls the library
 * with null pointers to see that it refuses or ignores them as expected. Operations on one
 * controller use state.selected(), which may be null, while controllerLife addresses slots
 * directly. The librarian is reached through its Instance() and not through the state, so its
 * checks compare the number of records before and after a call instead of expecting a fixed
 * number. Helpers in the unnamed namespace hold these comparisons.
 */
#include "HostOperations.h"

#include "FuzzCheck.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <sstream>
#include <string>

namespace OskanFuzz {
namespace HostOperations {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::String;

namespace {

// A copy or an assignment takes over the graph, the status and the stored exception.
void checkSameGraph(const Controller& target, const Controller& source)
{
    // The form of std::equal with both end iterators is also false for lists of different length,
    // so a missing or extra node shows; the order must agree too.
    require(std::equal(target.nodesBegin(), target.nodesEnd(), source.nodesBegin(), source.nodesEnd()) &&
                target.getSinkNode() == source.getSinkNode(),
            "a copied or assigned controller lists other nodes");
    require(target.controllerStatus() == source.controllerStatus() && target.getException() == source.getException(),
            "a copied or assigned controller has another status or stored exception");
}

// `call` must throw an InternalException, with `text` unless it is null.
template <class Call>
void expectRefused(Call call, const char* what, const char* text)
{
    // Only an InternalException counts as a refusal. An exception of another type passes through
    // to the caller.
    try
    {
        call();
    }
    catch (const Oskan::InternalException& refusal)
    {
        const std::string message = std::string(what) + " was refused with another text";
        // The null test must come first, as strcmp may not be given a null pointer.
        require(text == nullptr || std::strcmp(refusal.text(), text) == 0, message.c_str());
        return;
    }
    // Reached only when the call returned normally, because the catch block returns.
    const std::string message = std::string(what) + " was not refused";
    fail(message.c_str());
}

// Serves as the factory of the records registered here, so that a lookup can get as far as calling
// a factory without producing a node somebody must own.
Oskan::DataFlow::Node* createNothing(Oskan::DataFlow::NodeTargetType)
{
    return nullptr;
}

std::size_t registeredCount()
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    // Counted anew by walking the list on each call, so a count kept from before an operation can
    // be compared with one taken after it.
    return static_cast<std::size_t>(std::distance(librarian->begin(), librarian->end()));
}

NodeMetaData record(const char* name, unsigned int version)
{
    // Version 0 selects the constructor without a version. Registration and lookup both build
    // their records here, so equal arguments describe the same node type.
    if (version == 0)
        return NodeMetaData(String(name), String("fuzz"), String("Oskan"));
    return NodeMetaData(String(name), String("fuzz"), String("Oskan"), version, String(), String(name));
}

// Reads every registered record, so that one freed while still registered shows.
void readRecords()
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    std::ostringstream stream;
    // The iterator yields a pointer, hence two dereferences. The text is thrown away; what matters
    // is that every record is touched.
    for (auto entry = librarian->begin(); entry != librarian->end(); ++entry)
        stream << **entry;
}

void registerRecord(FuzzState& state, const char* name, unsigned int version)
{
    const std::size_t before = registeredCount();
    // On success the librarian keeps this pointer. Once add has refused it as a duplicate, it is
    // neither used nor deleted here.
    NodeMetaData* registered = OSKAN_NEW NodeMetaData(record(name, version));
    try
    {
        NodeLibrarian::Instance()->add(&createNothing, registered);
        // Remembered only after add has returned, so that registerAgain is not handed a record
        // that was refused.
        state.lastRegistered() = registered;
        require(registeredCount() == before + 1, "a registered record is not listed");
    }
    catch (const Oskan::ParameterException& duplicate)
    {
        require(std::strcmp(duplicate.text(), "!bDuplicate") == 0 && registeredCount() == before,
                "a refused registration changed the list");
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory, the record stays the caller's.
        require(registeredCount() == before, "a registration that ran out of memory changed the list");
        OSKAN_DELETE(registered);
        // Only the clean-up is done here; the caller still learns that memory ran out.
        throw;
    }
}

void registerAgain(FuzzState& state)
{
    // Null as long as no registration has succeeded; then there is nothing to repeat.
    NodeMetaData* registered = state.lastRegistered();
    if (registered == nullptr)
        return;
    const std::size_t before = registeredCount();
    try
    {
        NodeLibrarian::Instance()->add(&createNothing, registered);
        fail("registering a registered record again was accepted");
    }
    catch (const Oskan::ParameterException& duplicate)
    {
        require(std::strcmp(duplicate.text(), "!bDuplicate") == 0 && registeredCount() == before,
                "registering a registered record again changed the list");
    }
    // The refused pointer is also the one in the list. Had the refusal freed it, this walk would
    // read freed memory.
    readRecords();
}

} // namespace

void select(FuzzState& state, ByteReader& bytes)
{
    state.select(bytes);
}

void controllerLife(FuzzState& state, ByteReader& bytes)
{
    const std::size_t way = bytes.below(4);
    // Both picks can name the same slot. Assigning then becomes a self-assignment, and copying
    // replaces the original by its copy.
    std::unique_ptr<FuzzController>& source = state.controllerSlot(bytes);
    std::unique_ptr<FuzzController>& target = state.controllerSlot(bytes);
    // An occupied slot is left as it is; only ways 1 and 3 replace or destroy a controller.
    if (way == 0 && !target)
    {
        target = state.makeController();
    }
    else if (way == 1 && source)
    {
        // The copy is finished and compared before it moves into the slot. When source and target
        // are one slot, the move destroys the source, so a later comparison would have nothing to
        // read.
        auto copy = std::make_unique<FuzzController>(*source);
        checkSameGraph(*copy, *source);
        target = std::move(copy);
    }
    else if (way == 2 && source && target)
    {
        *target = *source;
        checkSameGraph(*target, *source);
    }
    else if (way == 3)
    {
        target.reset();
    }
}

void setCompletion(FuzzState& state, ByteReader& bytes)
{
    static const Controller::CompletedCallback callbacks[] = {nullptr, &CompletionRecord::count,
                                                              &CompletionRecord::fail};
    // Read before the selection is tested, so the input is consumed alike with and without a
    // selected controller.
    const Controller::CompletedCallback callback = callbacks[bytes.below(std::size(callbacks))];
    // Acceptance is demanded because no frame runs at this point; while one does, the same call
    // must be refused.
    if (FuzzController* controller = state.selected())
        require(controller->registerProcessingCompletedCallback(callback, &state.completions()),
                "a stopped controller refused a completion callback");
}

void passNull(FuzzState& state, ByteReader& bytes)
{
    // Ways 0 to 3 must throw, ways 4 to 6 must cope quietly. A way whose target is absent does
    // nothing.
    const std::size_t which = bytes.below(7);
    FuzzNode* node = state.node(bytes);
    FuzzController* controller = state.selected();
    if (which == 0 && controller != nullptr)
    {
        const auto listed = std::distance(controller->nodesBegin(), controller->nodesEnd());
        expectRefused([&] { controller->addNode(nullptr); }, "addNode(nullptr)", "Enforce node != NULL");
        require(std::distance(controller->nodesBegin(), controller->nodesEnd()) == listed,
                "a refused addNode(nullptr) changed the node list");
    }
    else if (which == 1 && controller != nullptr)
    {
        expectRefused([&] { controller->processSlices(nullptr); }, "processSlices(nullptr)", "Enforce node != NULL");
    }
    else if (which == 2 && node != nullptr)
    {
        const std::size_t inputs = node->numberOfInputs();
        // No text is given, so any InternalException passes; the count below shows whether a
        // connector was added before the throw.
        expectRefused([&] { node->convertToConnector(nullptr); }, "convertToConnector(nullptr)", nullptr);
        require(node->numberOfInputs() == inputs, "a refused convertToConnector(nullptr) added an input");
    }
    else if (which == 3)
    {
        const std::size_t before = registeredCount();
        // The factory is valid, so the refusal can only concern the record.
        expectRefused([&] { NodeLibrarian::Instance()->add(&createNothing, nullptr); },
                      "the librarian's add with a null record", "Enforce pMetaData != NULL");
        require(registeredCount() == before, "a refused add changed the list");
    }
    else if (which == 4 && controller != nullptr)
    {
        const Controller::teControllerStatus status = controller->controllerStatus();
        controller->saveException(nullptr);
        // Storing null also clears an exception left by an earlier run, whereas the status must
        // stay as it was just before.
        require(!controller->getException() && controller->controllerStatus() == status,
                "saveException(nullptr) kept an exception or changed the status");
    }
    else if (which == 5 && controller != nullptr)
    {
        require(!controller->removeNode(nullptr), "removeNode(nullptr) removed a node");
    }
    else if (which == 6)
    {
        require(Oskan::DataFlow::NodeDebugUtils::getReachableNodes(nullptr).empty(),
                "nodes are reachable from no node");
        std::ostringstream stream;
        // The output is not examined; writing without a start node merely has to return.
        stream << Oskan::DataFlow::GraphWriter(nullptr) << Oskan::DataFlow::DotWriter(nullptr);
        // input(0) may be asked for only if the node has an input.
        if (node != nullptr && node->numberOfInputs() != 0)
            require(!node->input(0)->canConnect(nullptr), "an input can connect to no output");
    }
}

void useLibrarian(FuzzState& state, ByteReader& bytes)
{
    // Two names and three versions give six combinations, so repeated registrations soon meet
    // duplicates.
    static const char* const names[] = {"Blur", "Sharpen"};
    const std::size_t way = bytes.below(4);
    const char* name = names[bytes.below(std::size(names))];
    const unsigned int version = static_cast<unsigned int>(bytes.below(3));
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    if (way == 0)
    {
        registerRecord(state, name, version);
    }
    else if (way == 1)
    {
        registerAgain(state);
    }
    else if (way == 2)
    {
        const NodeMetaData request = record(name, version);
        // Null is right whether or not a record matches: without a match there is no factory to
        // call, and the records registered here carry createNothing.
        require(librarian->createNodeByMetadata(&request, Oskan::DataFlow::eDefaultTarget) == nullptr,
                "a factory that makes nothing made a node");
        readRecords();
    }
    else
    {
        require(librarian->createNodeByClientID(String(name), Oskan::DataFlow::eDefaultTarget) == nullptr,
                "a factory that makes nothing made a node");
        // Walks the list after the lookup as well, to show that it left the records readable.
        readRecords();
    }
}

} // namespace HostOperations
} // namespace OskanFuzz
