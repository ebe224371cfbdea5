#pragma once

#include <oskan/core/ExceptionBase.h>
#include <oskan/core/SourceLocation.h>

namespace Oskan {

// A failure at run time, classified by a condition code.
class OSKAN_CORE_EXPORT CPURuntimeException : public ExceptionBase
{
public:
    enum ExceptionCondition : int
    {
        eUnknown = 0,
        eOutOfMemory = 1,
        eInvalidArgument = 2,
        eInputOutput = 3,
        eTimeout = 4,
        eCancelled = 5,
        // Processing failed with an exception that is not an ExceptionBase.
        eForeignException = 6
    };

    // what() is the condition's text.
    explicit CPURuntimeException(ExceptionCondition condition, const char* file = "", int line = 0);
    // what() is the condition's text, ": " and `detail` (for instance the what() of a foreign
    // exception); the condition's text alone when `detail` is null or the combined text cannot be
    // built (out of memory).
    CPURuntimeException(ExceptionCondition condition, const char* file, int line, const char* detail);
    ~CPURuntimeException() override;

    ExceptionBase* clone() const override;
    void write(std::ostream& stream) const override;

    ExceptionCondition condition() const noexcept;
    const char* file() const noexcept;
    int line() const noexcept;

private:
    ExceptionCondition condition_;
    SourceLocation location_;
};

} // namespace Oskan
