#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>

#include <typeinfo>

namespace OskanFuzz {

// An output carrying data of type T; flushing drops the data it produced itself.
template <class T>
class TypedOutput : public Oskan::DataFlow::OutputConnector
{
public:
    using OutputConnector::OutputConnector;

    const std::type_info& dataType() const override { return typeid(T); }
    void flush() override
    {
        if (!bound())
            setDataPtr(nullptr);
    }
};

} // namespace OskanFuzz
