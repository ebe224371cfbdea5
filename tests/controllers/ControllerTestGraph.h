#pragma once

// Graph helpers shared by the controller, scheduler and asynchronous tests.

#include "support/TestConnectors.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OskanTest {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::Node;

// A chain of test nodes, each reading the single output of the one before; the last is the
// sink and has no output, so it is ready whenever its producer holds data.
class Chain
{
public:
    Chain(const std::vector<std::string>& names, CallLog* log = nullptr)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            append(names[i], log, i + 1 == names.size());
    }
    Chain(std::size_t length, const std::string& name)
    {
        for (std::size_t i = 0; i < length; ++i)
            append(name, nullptr, i + 1 == length);
    }

    TestNode& node(std::size_t i) { return *nodes_.at(i); }
    TestNode& sink() { return *nodes_.back(); }
    std::size_t size() const { return nodes_.size(); }

    // Hands every node to the controller and makes the last one its sink.
    void addTo(Controller& controller)
    {
        for (auto& node : nodes_)
            controller.addNode(node.get());
        controller.setSinkNode(nodes_.back().get());
    }

private:
    void append(const std::string& name, CallLog* log, bool last)
    {
        const bool first = nodes_.empty();
        auto node = std::make_unique<TestNode>(String(name.data(), name.size()), first ? 0 : 1, last ? 0 : 1, log);
        if (!first)
            Oskan::DataFlow::Connect(node->in(0), nodes_.back()->out(0));
        nodes_.push_back(std::move(node));
    }

    std::vector<std::unique_ptr<TestNode>> nodes_;
};

// Entries of the log that end with ".process", in order.
inline std::vector<std::string> processed(const CallLog& log)
{
    std::vector<std::string> result;
    for (const std::string& entry : log.entries())
    {
        const std::string suffix = ".process";
        if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            result.push_back(entry.substr(0, entry.size() - suffix.size()));
    }
    return result;
}

// A one-shot signal between threads. Waiting gives up after a generous limit, so that a
// faulty library makes a test fail instead of hang.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }
    bool isOpen() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Counts how many threads are inside a section at once and the most seen.
class ConcurrencyMeter
{
public:
    void enter()
    {
        const int now = ++active_;
        int seen = most_.load();
        while (now > seen && !most_.compare_exchange_weak(seen, now))
        {}
    }
    void leave() { --active_; }
    int most() const { return most_.load(); }

private:
    std::atomic<int> active_{0};
    std::atomic<int> most_{0};
};

// A node that works in slices: it records every piece it is given and the thread it ran on,
// and can fail on the piece holding a given index or hold each piece for a while.
class SliceNode : public TestNode
{
public:
    struct Piece
    {
        std::size_t begin;
        std::size_t end;
        std::thread::id thread;
    };

    explicit SliceNode(Node::BlockedRange range, std::size_t outputs = 0)
        : TestNode("Slices", 0, outputs), range_(range)
    {}

    BlockedRange rangeToProcess() const override { return range_; }

    void processSlice(std::size_t begin, std::size_t end) override
    {
        meter->enter();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pieces_.push_back(Piece{begin, end, std::this_thread::get_id()});
        }
        if (holdPerPiece.count() > 0)
            std::this_thread::sleep_for(holdPerPiece);
        meter->leave();
        if (begin <= failingIndex && failingIndex < end && fail)
            fail();
    }

    std::vector<Piece> pieces() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Piece> sorted = pieces_;
        std::sort(sorted.begin(), sorted.end(), [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
        return sorted;
    }
    void clearPieces()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.clear();
    }
    // True when the pieces are disjoint and cover 0 .. count exactly.
    bool coversExactly(std::size_t count) const
    {
        std::size_t next = 0;
        for (const Piece& piece : pieces())
        {
            if (piece.begin != next || piece.end <= piece.begin)
                return false;
            next = piece.end;
        }
        return next == count;
    }

    std::size_t failingIndex = 0;
    std::function<void()> fail;
    std::chrono::microseconds holdPerPiece{0};
    ConcurrencyMeter ownMeter;
    // Where the threads inside processSlice are counted; several nodes may share one.
    ConcurrencyMeter* meter = &ownMeter;

private:
    BlockedRange range_;
    mutable std::mutex mutex_;
    std::vector<Piece> pieces_;
};

// What a host sees of a controller's cancellation group: true when a loop of the controller runs
// none of its slices, as a cancelled group's loops do. The loop is one of a node of its own and
// outside any walk, so that nothing is processed or stored. Not for a controller in single-thread
// mode, whose loops run whatever the group says.
inline bool loopsAreCancelled(Controller& controller)
{
    SliceNode probe(Node::BlockedRange(1, 4));
    controller.processSlices(&probe);
    return probe.pieces().empty();
}

} // namespace OskanTest
