#pragma once

#include <oskan/core/ExceptionBase.h>

namespace Oskan {

// A fault in the way the libraries are used or in their own logic.
class OSKAN_CORE_EXPORT LogicalException : public ExceptionBase
{
public:
    LogicalException();
    explicit LogicalException(const char* message);
    ~LogicalException() override;

    ExceptionBase* clone() const override;
};

} // namespace Oskan
