/*
 * Captures std::this_thread::get_id() once, at construction, so a stored value goes on naming its
 * creating thread when another thread reads or compares it.
 */
#include <oskan/core/ThreadID.h>

namespace Oskan {

ThreadID::ThreadID() noexcept : id_(std::this_thread::get_id()) {}

ThreadID ThreadID::current() noexcept
{
    return ThreadID();
}

std::thread::id ThreadID::id() const noexcept
{
    return id_;
}

bool ThreadID::operator==(const ThreadID& other) const noexcept
{
    return id_ == other.id_;
}

bool ThreadID::operator!=(const ThreadID& other) const noexcept
{
    return id_ != other.id_;
}

} // namespace Oskan
