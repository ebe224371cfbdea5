#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace OskanFuzz {

// Where held nodes wait while the fuzzer acts on their running frame. Open unless an operation
// closed it; a node gives up waiting after the gate's limit, and the gate then counts as
// expired, which tells the fuzzer that nobody opened it in time (the host was blocked).
class FuzzGate
{
public:
    static constexpr std::chrono::milliseconds kLimit{5000};

    // Closes the gate for one operation: no entries, not expired.
    void close(std::chrono::milliseconds limit = kLimit);
    void open();
    // Called by a held node: counts the entry, then waits until the gate opens or the limit passes.
    void pass();
    // Waits up to the limit until `count` nodes have entered; false when they did not.
    bool waitEntered(std::size_t count);
    std::size_t entered() const;
    bool expired() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::size_t entered_ = 0;
    bool expired_ = false;
    std::chrono::milliseconds limit_ = kLimit;
};

} // namespace OskanFuzz
