#pragma once

#include "ByteReader.h"
#include "CompletionRecord.h"
#include "FuzzController.h"
#include "FuzzNode.h"
#include "FuzzShared.h"

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace Oskan {
namespace DataFlow {
class NodeMetaData;
} // namespace DataFlow
} // namespace Oskan

namespace OskanFuzz {

// What the fuzzer's operations act on: a small pool of nodes, a few controllers (one of them
// selected for the operations that run or edit a graph), copies of inputs, and the checks that
// hold after every operation and after every run.
class FuzzState
{
public:
    static constexpr std::size_t kPoolSize = 6;
    static constexpr std::size_t kControllers = 3;
    static constexpr std::size_t kCopies = 4;

    FuzzState();
    ~FuzzState();
    FuzzState(const FuzzState&) = delete;
    FuzzState& operator=(const FuzzState&) = delete;

    std::unique_ptr<FuzzNode>& nodeSlot(ByteReader& bytes);
    FuzzNode* node(ByteReader& bytes);
    Oskan::DataFlow::InputConnector* input(ByteReader& bytes);
    Oskan::DataFlow::OutputConnector* output(ByteReader& bytes);
    std::unique_ptr<FuzzNode> makeNode(const char* name);
    // Takes a node out of every controller's list and sink before it is destroyed.
    void forget(const FuzzNode* node);
    void forEachNode(const std::function<void(FuzzNode&)>& visit);

    std::unique_ptr<FuzzController>& controllerSlot(ByteReader& bytes);
    std::unique_ptr<FuzzController> makeController();
    // The controller the running and editing operations use; null when its slot is empty.
    FuzzController* selected() { return controllers_[selected_].get(); }
    void select(ByteReader& bytes);
    // Another controller than the selected one, created if its slot is empty.
    FuzzController& other(ByteReader& bytes);

    FuzzShared& shared() { return shared_; }
    CompletionRecord& completions() { return completions_; }
    std::vector<std::unique_ptr<Oskan::DataFlow::InputConnector>>& copies() { return copies_; }
    Oskan::DataFlow::NodeMetaData*& lastRegistered() { return lastRegistered_; }

    bool isExpectedFailure(const std::exception& failure) const;
    // True once an allocation was made to fail in this input: from then on its traces (a
    // std::bad_alloc, a stored failure that says memory ran out, a foreign failure without its
    // text) are expected.
    bool allocationFailed() const;
    // Runs `work`; a std::bad_alloc ends it, if an allocation was made to fail.
    template <class Work>
    void survivingAllocationFailure(Work&& work);
    // Ends an operation that ran with an allocation made to fail.
    void endFailingAllocation();
    // After an operation that a failed allocation cut short: opens the gate and waits for every
    // controller's frames.
    void recoverFromFailure();
    // Waits as a host does; a flush failure after a cancellation (a node's flush threw) is
    // noted on the controller, any other exception is a broken invariant. wait's result, or true
    // after such a flush failure.
    bool finish(FuzzController& controller, double timeout, double interval);
    // Before a run: forgets which nodes' slices were incomplete.
    void startRun();
    // After a run of `controller`: its stored exception is expected, and, when `everyFailureKept`
    // (the host neither cancelled nor started a frame that empties the store after another
    // frame's failure), a node whose slices it left undone came with a stored failure.
    void checkRun(FuzzController& controller, bool everyFailureKept);
    // After every operation.
    void checkInvariants() const;
    void checkReachable(const FuzzNode& start) const;

private:
    void checkLinks() const;
    static void requireFailedAllocation(bool failed);
    void checkIdentifiers() const;
    void checkStoredException(const FuzzController& controller) const;

    FuzzShared shared_;
    CompletionRecord completions_;
    std::vector<std::unique_ptr<Oskan::DataFlow::InputConnector>> copies_;
    std::array<std::unique_ptr<FuzzNode>, kPoolSize> pool_;
    std::array<std::unique_ptr<FuzzController>, kControllers> controllers_;
    std::size_t selected_ = 0;
    Oskan::DataFlow::NodeMetaData* lastRegistered_ = nullptr;
    bool allocationFailed_ = false;
};

template <class Work>
void FuzzState::survivingAllocationFailure(Work&& work)
{
    try
    {
        work();
    }
    catch (const std::bad_alloc&)
    {
        requireFailedAllocation(allocationFailed());
    }
}

} // namespace OskanFuzz
