#pragma once

#include <oskan/core/LocatedException.h>

namespace Oskan {

// A parameter or registration that cannot be accepted. `what()` and `text()` give the message.
class OSKAN_CORE_EXPORT ParameterException : public LocatedException
{
public:
    ParameterException(const char* file, int line, const char* message);
    ~ParameterException() override;

    ExceptionBase* clone() const override;
};

} // namespace Oskan
