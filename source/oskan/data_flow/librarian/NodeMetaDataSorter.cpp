#include <oskan/data_flow/librarian/NodeMetaDataSorter.h>

#include <oskan/data_flow/librarian/NodeMetaData.h>

namespace Oskan {
namespace DataFlow {

bool NodeMetaDataSorter::operator()(const NodeMetaData& a, const NodeMetaData& b) const
{
    // String::compare goes through char_traits<char>, which compares bytes as unsigned values.
    if (int order = a.vendor().compare(b.vendor()))
        return order < 0;
    if (int order = a.nameSpace().compare(b.nameSpace()))
        return order < 0;
    if (int order = a.name().compare(b.name()))
        return order < 0;
    return a.version() < b.version();
}

bool NodeMetaDataSorter::operator()(const NodeMetaData* a, const NodeMetaData* b) const
{
    return (*this)(*a, *b);
}

} // namespace DataFlow
} // namespace Oskan
