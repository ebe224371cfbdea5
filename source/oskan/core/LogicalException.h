#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/ExceptionBase.h>

namespace Oskan {

/// A fault in the way the libraries are used or in their own logic.
class OSKAN_CORE_EXPORT LogicalException : public ExceptionBase
{
public:
    /// An exception with the text "Oskan logical exception".
    LogicalException();
    /// An exception with the text `message`.
    explicit LogicalException(const char* message);
    /// Releases the text.
    ~LogicalException() override;

    /// A new copy, made with the core allocation; the caller owns it.
    ExceptionBase* clone() const override;
};

} // namespace Oskan
