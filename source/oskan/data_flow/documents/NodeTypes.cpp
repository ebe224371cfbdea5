#include <oskan/data_flow/documents/NodeTypes.h>

#include <oskan/core/AllocationSite.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

void NodeTypes::remember(const Node& node, const NodeMetaData& type, const String& id)
{
    // Made before the map changes, so that a failure leaves what was remembered before.
    Entry entry{&type, OSKAN_ALLOCATING(String(id))};
    const auto found = entries_.find(&node);
    if (found != entries_.end())
        found->second = std::move(entry);
    else
        OSKAN_ALLOCATING(entries_.emplace(&node, std::move(entry)));
}

const NodeTypes::Entry* NodeTypes::find(const Node& node) const
{
    const auto found = entries_.find(&node);
    return found == entries_.end() ? nullptr : &found->second;
}

void NodeTypes::forget(const Node& node)
{
    entries_.erase(&node);
}

} // namespace DataFlow
} // namespace Oskan
