#pragma once

/// @file
/// The context of an exception (where it happened, beyond its file and line), made so that
/// making it never changes the exception thrown.

#include <oskan/core/LanguageStandard.h>

#include <string>
#include <utility>

namespace Oskan {

/// Makes the text that an exception's context() returns.
class ExceptionContext
{
public:
    /// What `describe()` returns, or an empty text when it throws (memory ran out, or the thing
    /// described cannot say its name): the context is worth adding, never worth another exception.
    template <class Describe>
    static std::string of(Describe&& describe) noexcept
    {
        try
        {
            return std::string(std::forward<Describe>(describe)());
        }
        catch (...)
        {
            return std::string();
        }
    }
};

} // namespace Oskan
