#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <oskan/core/Check.h>
#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <typeinfo>
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// An output of values of type `T` that any number of inputs can link to.
///
/// A framework output feeds one input, and linking it to a second input unlinks the first. A
/// fan-out keeps one value and offers it through branches: ordinary outputs of its node, one per
/// consumer, all named after the fan-out. Each branch is registered on the node through the
/// callable given at construction (the node's protected addOutput), so the controller's walk,
/// the readiness rule, flushes, Controller::findUnconnectedNodes and the diagnostics see the
/// branches as the node's outputs: the text dump writes one line per consumer and
/// NodeDebugUtils::writeDot one edge per consumer.
///
/// The first branch is made and registered by the constructor, so the fan-out's place among the
/// node's outputs is where the node constructs it. Kit::Connect links an input to a free (unlinked)
/// branch and makes a new branch only when every branch is linked; a consumer that is unlinked
/// leaves its branch free, on the node and shown as unconnected, for the next consumer that links.
/// Branches are never removed. Links are made while the graph is idle, never during a run.
///
/// A graph document names a link by the output's name, which is the first branch's for every
/// branch, so GraphDocument::save refuses a graph in which a fan-out feeds more than one consumer.
///
/// Ownership of values is as for TypedOutputConnector: a published value belongs to the fan-out
/// until the next publish(), the next flush() without the keep-cache flag, or its destruction.
/// @tparam T the value type; it must be move-constructible.
template <class T>
class FanOutOutput
{
public:
    /// The type of the values carried.
    using ValueType = T;
    /// Registers a branch as an output of the fan-out's node, for example
    /// `[this](OutputConnector* branch) { addOutput(branch); }` in the node's constructor.
    using BranchRegistrar = std::function<void(OutputConnector*)>;

    /// A fan-out named `name` of `node` without a value; its first branch is made and handed to
    /// `registerBranch` at once, and later branches as consumers link.
    FanOutOutput(String name, Node* node, BranchRegistrar registerBranch)
        : name_(std::move(name)), pNode_(node), registerBranch_(std::move(registerBranch))
    {
        addBranch();
    }
    FanOutOutput(const FanOutOutput&) = delete;
    FanOutOutput& operator=(const FanOutOutput&) = delete;

    /// `typeid(T)`, the data type of every branch.
    const std::type_info& dataType() const { return typeid(T); }

    /// Links `input` to a branch: the one it is linked to already, else a free one, else a new
    /// branch registered on the node. The input's former producer is left unlinked.
    /// @throws InternalException "ConnectorsAreCompatible(out, in)" when `input` does not carry
    /// `T`; no link changes and no branch is made.
    /// @return the branch that feeds `input`.
    OutputConnector& connect(InputConnector& input)
    {
        if (Branch* current = branchFeeding(input))
            return *current;
        Branch* branch = freeBranch();
        if (branch == nullptr)
        {
            const OutputConnector& out = branches_.front();
            const InputConnector& in = input;
            OSKAN_CHECK(ConnectorsAreCompatible(out, in));
            branch = &addBranch();
        }
        DataFlow::Connect(input, *branch);
        return *branch;
    }

    /// The number of branches made so far, linked or free.
    std::size_t branchCount() const { return branches_.size(); }

    /// Keeps `value`, releasing the value published before, and offers it on every branch.
    /// Should keeping it fail (a move of `T` that throws), the branches offer nothing.
    /// @return the kept value, which the node may still change until its work ends.
    T& publish(T value)
    {
        // Never offered while it is being replaced.
        offer(nullptr);
        published_.emplace(std::move(value));
        offer(&*published_);
        return *published_;
    }

    /// True while the fan-out keeps a published value.
    bool hasData() const { return published_.has_value(); }

    /// The value offered, or null when there is none.
    const T* valueOrNull() const { return published_ ? &*published_ : nullptr; }

    /// The value offered.
    /// @throws InternalException "hasData()" when there is none.
    const T& value() const
    {
        OSKAN_CHECK(hasData());
        return *published_;
    }

    /// Sets the keep-cache flag of the fan-out and of every branch, later ones included.
    void keepCache(bool keep)
    {
        bKeepCache_ = keep;
        for (Branch& branch : branches_)
            branch.keepCache(keep);
    }

    /// The fan-out's keep-cache flag, which its flush() reads.
    bool keepsCache() const { return bKeepCache_; }

    /// Unless the keep-cache flag is set: releases the value, so that no branch offers one and the
    /// next run recomputes it. Flushing any branch (the node's flushOutputs) flushes the fan-out.
    void flush()
    {
        if (bKeepCache_)
            return;
        offer(nullptr);
        published_.reset();
    }

private:
    // One consumer's output; it carries the fan-out's type and flushes the fan-out.
    class Branch : public OutputConnector
    {
    public:
        explicit Branch(FanOutOutput& owner) : OutputConnector(owner.name_, owner.pNode_), owner_(owner) {}
        const std::type_info& dataType() const override { return typeid(T); }
        void flush() override { owner_.flush(); }

    private:
        FanOutOutput& owner_;
    };

    // Makes a branch that offers the current value and keeps the flag, and registers it.
    Branch& addBranch()
    {
        Branch& branch = branches_.emplace_back(*this);
        branch.keepCache(bKeepCache_);
        branch.setDataPtr(valueOrNull());
        try
        {
            registerBranch_(&branch);
        }
        catch (...)
        {
            branches_.pop_back();
            throw;
        }
        return branch;
    }

    // The branch that `input` is linked to, if it is one of ours.
    Branch* branchFeeding(const InputConnector& input)
    {
        for (Branch& branch : branches_)
            if (branch.connectedInput() == &input && input.connectedOutput() == &branch)
                return &branch;
        return nullptr;
    }

    Branch* freeBranch()
    {
        for (Branch& branch : branches_)
            if (branch.connectedInput() == nullptr)
                return &branch;
        return nullptr;
    }

    void offer(const T* value)
    {
        for (Branch& branch : branches_)
            branch.setDataPtr(value);
    }

    String name_;
    Node* pNode_;
    BranchRegistrar registerBranch_;
    bool bKeepCache_ = false;
    // Declared before the branches, which are destroyed first and so never offer a released value.
    std::optional<T> published_;
    // A list keeps every branch at its address, which the node and the consumers hold, and,
    // unlike a deque, allocates nothing before its first branch.
    std::list<Branch, OskanAllocator<Branch>> branches_;
};

/// Links `in` to a branch of `out` (FanOutOutput::connect); found by argument-dependent lookup,
/// so `Connect(consumer.input, producer.fanOut)` reads as a framework link does.
template <class T>
OutputConnector& Connect(InputConnector& in, FanOutOutput<T>& out)
{
    return out.connect(in);
}

/// The same link, with the arguments the other way round.
template <class T>
OutputConnector& Connect(FanOutOutput<T>& out, InputConnector& in)
{
    return out.connect(in);
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
