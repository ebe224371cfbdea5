#pragma once

#include <oskan/core/Export.h>

#include <thread>

namespace Oskan {

// Identifies a thread; a default-constructed one names the constructing thread.
class OSKAN_CORE_EXPORT ThreadID
{
public:
    ThreadID() noexcept;

    static ThreadID current() noexcept;
    std::thread::id id() const noexcept;

    bool operator==(const ThreadID& other) const noexcept;
    bool operator!=(const ThreadID& other) const noexcept;

private:
    std::thread::id id_;
};

} // namespace Oskan
