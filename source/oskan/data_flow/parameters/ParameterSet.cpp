#include <oskan/data_flow/parameters/ParameterSet.h>

#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>

#include <functional>
#include <iterator>
#include <ostream>
#include <utility>

namespace Oskan {
namespace DataFlow {

ParameterSet::ParameterSet() = default;

ParameterSet::ParameterSet(const ParameterSet& other)
{
    // A throwing duplicate ends the construction; the member list releases the copies made.
    appendDuplicates(other.begin(), other.end());
}

ParameterSet& ParameterSet::operator=(const ParameterSet& other)
{
    // The complete new list is built before anything of the old one is given up.
    ParameterSet copy(other);
    swap(copy);
    return *this;
}

ParameterSet::~ParameterSet() = default;

std::size_t ParameterSet::size() const
{
    return aParameters_.size();
}

ParameterSet::iterator ParameterSet::begin()
{
    return aParameters_.begin();
}

ParameterSet::iterator ParameterSet::end()
{
    return aParameters_.end();
}

ParameterSet::const_iterator ParameterSet::begin() const
{
    return aParameters_.begin();
}

ParameterSet::const_iterator ParameterSet::end() const
{
    return aParameters_.end();
}

boost::shared_ptr<ParameterBase> ParameterSet::parameter(std::size_t iParameter)
{
    OSKAN_RANGE_CHECK(iParameter < size());
    return aParameters_[iParameter];
}

boost::shared_ptr<const ParameterBase> ParameterSet::parameter(std::size_t iParameter) const
{
    return const_cast<ParameterSet*>(this)->parameter(iParameter);
}

boost::shared_ptr<ParameterBase> ParameterSet::getParameter(const String& name)
{
    for (const Pointer& parameter : aParameters_)
    {
        if (parameter->name() == name)
            return parameter;
    }
    return Pointer();
}

boost::shared_ptr<const ParameterBase> ParameterSet::getParameter(const String& name) const
{
    return const_cast<ParameterSet*>(this)->getParameter(name);
}

void ParameterSet::insert(boost::shared_ptr<ParameterBase> parameter)
{
    insert(end(), std::move(parameter));
}

ParameterSet::iterator ParameterSet::insert(const const_iterator&, boost::shared_ptr<ParameterBase> parameter)
{
    // Every element must hold a parameter: lookups and copies use each one unchecked.
    OSKAN_CHECK(parameter);
    return OSKAN_ALLOCATING(aParameters_.insert(aParameters_.end(), std::move(parameter)));
}

void ParameterSet::insert(const const_iterator& first, const const_iterator& last)
{
    appendDuplicates(first, last);
}

void ParameterSet::clear()
{
    aParameters_.clear();
}

void ParameterSet::swap(ParameterSet& other)
{
    aParameters_.swap(other.aParameters_);
}

void ParameterSet::appendDuplicates(const_iterator first, const_iterator last)
{
    const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
    if (count == 0)
        return;
    // Growing the list moves its elements, so a range of this very set is read by position.
    const bool fromThisSet = holds(&*first);
    const std::size_t offset = fromThisSet ? static_cast<std::size_t>(&*first - aParameters_.data()) : 0;
    OSKAN_ALLOCATING(aParameters_.reserve(aParameters_.size() + count));
    for (std::size_t i = 0; i < count; ++i, ++first)
    {
        const Pointer& source = fromThisSet ? aParameters_[offset + i] : *first;
        aParameters_.push_back(source->duplicate());
    }
}

bool ParameterSet::holds(const Pointer* element) const
{
    const std::less<const Pointer*> before;
    const Pointer* front = aParameters_.data();
    return !before(element, front) && before(element, front + aParameters_.size());
}

ParameterSet combine(const ParameterSet& first, const ParameterSet& second)
{
    ParameterSet combined;
    combined.insert(first.begin(), first.end());
    combined.insert(second.begin(), second.end());
    return combined;
}

std::ostream& operator<<(std::ostream& stream, const ParameterSet& parameters)
{
    for (const ParameterSet::Pointer& parameter : parameters)
    {
        parameter->write(stream);
        stream << "\n";
    }
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
