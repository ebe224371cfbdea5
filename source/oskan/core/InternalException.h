#pragma once

#include <oskan/core/LocatedException.h>

namespace Oskan {

// A broken precondition or internal check. `what()` and `text()` give the text of the failed
// condition verbatim; `file()` and `line()` say where the check stands.
class OSKAN_CORE_EXPORT InternalException : public LocatedException
{
public:
    InternalException(const char* file, int line, const char* condition);
    ~InternalException() override;

    ExceptionBase* clone() const override;
};

} // namespace Oskan
