#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/ExceptionBase.h>
#include <oskan/core/SourceLocation.h>

namespace Oskan {

/// A failure at run time, classified by a condition code.
///
/// `what()` describes the condition, for example "CPU runtime exception (condition 6: processing
/// failed with a foreign exception)". The framework stores one of condition 6 when a node fails
/// with an exception that is not an ExceptionBase.
class OSKAN_CORE_EXPORT CPURuntimeException : public ExceptionBase
{
public:
    /// What kind of failure happened.
    enum ExceptionCondition : int
    {
        eUnknown = 0,         ///< No condition given.
        eOutOfMemory = 1,     ///< Memory ran out.
        eInvalidArgument = 2, ///< An argument was refused.
        eInputOutput = 3,     ///< Reading or writing failed.
        eTimeout = 4,         ///< Time ran out.
        eCancelled = 5,       ///< The work was cancelled.
        eForeignException = 6 ///< Processing failed with an exception that is not an ExceptionBase.
    };

    /// An exception of `condition`, raised at `file` and `line` (line 0: at no known place); what()
    /// is the condition's text.
    explicit CPURuntimeException(ExceptionCondition condition, const char* file = "", int line = 0);
    /// The same, with what() the condition's text, ": " and `detail` (for instance the what() of a
    /// foreign exception); the condition's text alone when `detail` is null or the combined text
    /// cannot be built (out of memory).
    CPURuntimeException(ExceptionCondition condition, const char* file, int line, const char* detail);
    /// Releases the texts.
    ~CPURuntimeException() override;

    /// A new copy, made with the core allocation; the caller owns it.
    ExceptionBase* clone() const override;
    /// Writes `what()`, then " at file:line" when the line is known.
    void write(std::ostream& stream) const override;

    /// The condition given to the constructor.
    ExceptionCondition condition() const noexcept;
    /// The source file the exception was raised in; empty when unknown.
    const char* file() const noexcept;
    /// The source line the exception was raised at; 0 when unknown.
    int line() const noexcept;

private:
    ExceptionCondition condition_;
    SourceLocation location_;
};

} // namespace Oskan
