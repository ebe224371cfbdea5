#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <boost/shared_ptr.hpp>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class InputConnector;
class Node;

/// Abstract base of every node parameter: a named, described setting with two independent
/// dirty flags. Parameters are shared through boost::shared_ptr, never copied by value; copies
/// exist only through `duplicate` and `clone`. The kit's ValueParameter implements it for a value
/// type.
class OSKAN_DATA_FLOW_EXPORT ParameterBase
{
public:
    /// Releases the name and the description.
    virtual ~ParameterBase();

    /// A new, independent object of the same class with the same value, name and description,
    /// owned by the pointer returned.
    virtual boost::shared_ptr<ParameterBase> duplicate() const = 0;
    /// Takes over the value of a parameter of the same class; false if the classes differ.
    virtual bool assign(const ParameterBase& source) = 0;
    /// A new input connector of `node` that stands for this parameter; Node::convertToConnector
    /// appends it to the node's inputs. The implementation decides its name and who owns it.
    virtual InputConnector* createInputConnector(Node* node) = 0;
    /// Writes the value as text.
    virtual void write(std::ostream& stream) const = 0;
    /// Sets the value from the text `write` produces; false (value unchanged) if it does not parse.
    virtual bool read(std::istream& stream) = 0;
    /// True for the same class and the same value.
    virtual bool equals(const ParameterBase& other) const = 0;

    /// The name: the key of lookups in parameter sets and nodes.
    String name() const;
    /// The description.
    String description() const;
    /// The first dirty flag: true after construction and after a change of the value.
    bool isDirty() const;
    /// Clears the first dirty flag.
    void setClean();
    /// The second dirty flag, independent of the first.
    bool isDirtyLumivex() const;
    /// Clears the second dirty flag.
    void setCleanLumivex();

    /// A duplicate that bears `newName`.
    boost::shared_ptr<ParameterBase> clone(const String& newName) const;

    ParameterBase& operator=(const ParameterBase&) = delete;

protected:
    /// A parameter named `name`, both dirty flags raised.
    ParameterBase(const String& name, const String& description);
    /// For `duplicate`: copies name, description and both flags.
    ParameterBase(const ParameterBase& other);

    /// The first dirty flag. Derived classes raise both flags when their value changes.
    bool bDirty_;
    /// The second dirty flag.
    bool bDirtyLumivex_;

private:
    String name_;
    String description_;
};

/// Writes the parameter through its `write`.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const ParameterBase& parameter);

} // namespace DataFlow
} // namespace Oskan
