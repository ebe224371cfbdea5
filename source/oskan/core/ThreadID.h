#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

#include <thread>

namespace Oskan {

/// Identifies a thread.
class OSKAN_CORE_EXPORT ThreadID
{
public:
    /// Names the constructing thread.
    ThreadID() noexcept;

    /// Names the calling thread.
    static ThreadID current() noexcept;
    /// The standard identifier of the thread named.
    std::thread::id id() const noexcept;

    /// True when both name the same thread.
    bool operator==(const ThreadID& other) const noexcept;
    /// True when they name different threads.
    bool operator!=(const ThreadID& other) const noexcept;

private:
    std::thread::id id_;
};

} // namespace Oskan
