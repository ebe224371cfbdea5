#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/OskanAllocator.h>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <iosfwd>
#include <vector>

namespace Oskan {
namespace DataFlow {

/// Ordered collection of shared parameters. Copying, assigning, range inserts and `combine`
/// duplicate the parameters; single inserts share them.
class OSKAN_DATA_FLOW_EXPORT ParameterSet
{
public:
    /// How the set holds a parameter.
    using Pointer = boost::shared_ptr<ParameterBase>;
    /// The list of parameters, in insertion order.
    using List = std::vector<Pointer, OskanAllocator<Pointer>>;
    /// An iterator over the parameters.
    using iterator = List::iterator;
    /// An iterator over the parameters, for reading.
    using const_iterator = List::const_iterator;

    /// An empty set.
    ParameterSet();
    /// A set of duplicates of `other`'s parameters.
    ParameterSet(const ParameterSet& other);
    /// Replaces the parameters with duplicates of `other`'s; unchanged when duplicating fails.
    ParameterSet& operator=(const ParameterSet& other);
    /// Lets go of the parameters (the shared pointers' deleters decide what is destroyed).
    virtual ~ParameterSet();

    /// The number of parameters.
    std::size_t size() const;
    /// Iterators over the parameters, from begin() to end().
    ///@{
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    ///@}

    /// The parameter at `iParameter`. Throws InternalException "Range error: iParameter < size()"
    /// out of range.
    ///@{
    boost::shared_ptr<ParameterBase> parameter(std::size_t iParameter);
    boost::shared_ptr<const ParameterBase> parameter(std::size_t iParameter) const;
    ///@}
    /// The first parameter of that name, or an empty pointer.
    ///@{
    boost::shared_ptr<ParameterBase> getParameter(const String& name);
    boost::shared_ptr<const ParameterBase> getParameter(const String& name) const;
    ///@}

    /// Shares `parameter`, which must not be empty (InternalException "parameter").
    void insert(boost::shared_ptr<ParameterBase> parameter);
    /// Appends at the end whatever `position` says; returns the appended element's iterator.
    iterator insert(const const_iterator& position, boost::shared_ptr<ParameterBase> parameter);
    /// Appends a duplicate of each parameter of a range taken from another set.
    void insert(const const_iterator& first, const const_iterator& last);
    /// Removes every parameter.
    void clear();
    /// Exchanges the parameters of the two sets.
    void swap(ParameterSet& other);

private:
    // Appends a duplicate of each parameter of the range; those appended before a failure stay.
    // A range of this set itself is allowed.
    void appendDuplicates(const_iterator first, const_iterator last);
    // True when `element` is one of this set's own elements.
    bool holds(const Pointer* element) const;

    List aParameters_;
};

/// Duplicates of `first`'s parameters followed by duplicates of `second`'s.
OSKAN_DATA_FLOW_EXPORT ParameterSet combine(const ParameterSet& first, const ParameterSet& second);

/// Each parameter's `write`, then a line feed.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const ParameterSet& parameters);

} // namespace DataFlow
} // namespace Oskan
