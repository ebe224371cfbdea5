#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>

#include <typeinfo>

namespace OskanFuzz {

// An input carrying data of type T; its hooks do nothing.
template <class T>
class TypedInput : public Oskan::DataFlow::InputConnector
{
public:
    using InputConnector::InputConnector;

    const std::type_info& dataType() const override { return typeid(T); }
    void preProcess() override {}
    void postProcess() override {}
    void flush() override {}
};

} // namespace OskanFuzz
