/*
 * Keeps parameters as shared pointers in one contiguous list and sends each bulk copy through
 * `appendDuplicates`: the copy constructor and the range insert call it, assignment goes through
 * the copy constructor, and `combine` through two range inserts. A single insert stores the
 * caller's pointer itself, so a change made through the set is seen by the parameter's other
 * holders. Lookups go by index or by a linear search, and their const forms forward to the
 * non-const ones. An insert may move the list's storage, so iterators obtained earlier must not be
 * used after it.
 */
#include <oskan/data_flow/parameters/ParameterSet.h>

#include <oskan/data_flow/ListGrowth.h>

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
    // The old parameters leave with `copy` when the function returns. Assigning a set to itself
    // works the same way and leaves it with duplicates in place of the pointers it held.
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
    // The non-const overload only reads the list, so the cast changes nothing; the result converts
    // to a pointer to const.
    return const_cast<ParameterSet*>(this)->parameter(iParameter);
}

boost::shared_ptr<ParameterBase> ParameterSet::getParameter(const String& name)
{
    for (const Pointer& parameter : aParameters_)
    {
        // Inserts accept repeated names, so a later parameter of the same name is reached only by
        // index or iteration.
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
    // `insert` is used instead of `push_back` because it returns the iterator of the new element.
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
    // Comes before `*first` is used: in an empty range `first` may be the end iterator, which has
    // no element.
    if (first == last)
        return;
    // Both iterators belong to one list, so testing the first element settles where the whole
    // range lies.
    if (holds(&*first))
    {
        // Growing the list invalidates every iterator into it, the range's own included, so a
        // range of this very set is turned into positions before anything is appended.
        const std::size_t begin = static_cast<std::size_t>(first - aParameters_.cbegin());
        const std::size_t end = static_cast<std::size_t>(last - aParameters_.cbegin());
        OSKAN_ALLOCATING(reserveForAppend(aParameters_, end - begin));
        // `end` was fixed before the first append, so the loop does not run on into its own
        // output: a set of 2 inserted into itself reads positions 0 and 1 and ends with 4
        // elements.
        for (std::size_t i = begin; i < end; ++i)
            aParameters_.push_back(aParameters_[i]->duplicate());
        return;
    }
    // The range lies in another list, so growing this one leaves `first` and `last` valid.
    OSKAN_ALLOCATING(reserveForAppend(aParameters_, static_cast<std::size_t>(std::distance(first, last))));
    for (; first != last; ++first)
        aParameters_.push_back((*first)->duplicate());
}

bool ParameterSet::holds(const Pointer* element) const
{
    // `std::less` orders any two pointers, while the built-in `<` gives no specified result for
    // pointers into different arrays.
    const std::less<const Pointer*> before;
    const Pointer* front = aParameters_.data();
    // Half-open, as the list is: `front` itself is held, one past the last element is not, and an
    // empty list holds nothing.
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
