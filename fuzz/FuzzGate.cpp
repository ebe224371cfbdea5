/*
 * Holds threads in pass until another thread opens the gate or the limit runs out. One mutex
 * guards the state, and one condition variable serves both directions: an arrival wakes
 * waitEntered, and opening wakes pass.
 */
#include "FuzzGate.h"

namespace OskanFuzz {

void FuzzGate::close(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    entered_ = 0;
    expired_ = false;
    limit_ = limit;
}

void FuzzGate::open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

void FuzzGate::pass()
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    // An open gate lets the thread through at once. After a timeout the thread also continues, and
    // only expired_ tells the difference.
    if (!changed_.wait_for(lock, limit_, [this] { return open_; }))
        expired_ = true;
}

bool FuzzGate::waitEntered(std::size_t count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLimit, [this, count] { return entered_ >= count; });
}

std::size_t FuzzGate::entered() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_;
}

bool FuzzGate::expired() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
}

} // namespace OskanFuzz
