#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <boost/shared_ptr.hpp>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class InputConnector;
class Node;

// Abstract base of every node parameter: a named, described setting with two independent
// dirty flags. Parameters are shared through boost::shared_ptr, never copied by value; copies
// exist only through `duplicate` and `clone`.
class OSKAN_DATA_FLOW_EXPORT ParameterBase
{
public:
    virtual ~ParameterBase();

    // A new, independent object of the same class with the same value, name and description.
    virtual boost::shared_ptr<ParameterBase> duplicate() const = 0;
    // Takes over the value of a parameter of the same class; false if the classes differ.
    virtual bool assign(const ParameterBase& source) = 0;
    // A new input connector of `node` that stands for this parameter.
    virtual InputConnector* createInputConnector(Node* node) = 0;
    // Writes the value as text.
    virtual void write(std::ostream& stream) const = 0;
    // Sets the value from the text `write` produces; false (value unchanged) if it does not parse.
    virtual bool read(std::istream& stream) = 0;
    // Same class and same value.
    virtual bool equals(const ParameterBase& other) const = 0;

    String name() const;
    String description() const;
    bool isDirty() const;
    void setClean();
    bool isDirtyLumivex() const;
    void setCleanLumivex();

    // A duplicate that bears `newName`.
    boost::shared_ptr<ParameterBase> clone(const String& newName) const;

    ParameterBase& operator=(const ParameterBase&) = delete;

protected:
    ParameterBase(const String& name, const String& description);
    // For `duplicate`: copies name, description and both flags.
    ParameterBase(const ParameterBase& other);

    // Derived classes raise both flags when their value changes.
    bool bDirty_;
    bool bDirtyLumivex_;

private:
    String name_;
    String description_;
};

// Writes the parameter through its `write`.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const ParameterBase& parameter);

} // namespace DataFlow
} // namespace Oskan
