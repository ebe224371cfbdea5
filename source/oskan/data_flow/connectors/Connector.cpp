/*
 * Holds the state that inputs and outputs share, with the data pointer as the one atomic member,
 * and compares two connectors by the type their derived classes report.
 */
#include <oskan/data_flow/connectors/Connector.h>

#include <oskan/core/AllocationSite.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

Connector::Connector(String name, Node* node)
    : name_(std::move(name)), pNode_(node), pData_(nullptr), bBound_(false), bKeepCache_(false)
{
}

// The bound flag is copied but the data pointer is not, so a copy of a bound connector answers
// true to bound() and false to hasData() until data is set.
Connector::Connector(const Connector& other)
    : name_(OSKAN_ALLOCATING(other.name_)), pNode_(other.pNode_), pData_(nullptr), bBound_(other.bBound_),
      bKeepCache_(other.bKeepCache_)
{
}

Connector::~Connector() = default;

void Connector::setBoundData(const void* data)
{
    setDataPtr(data);
    bBound_ = true;
}

const String& Connector::name() const
{
    return name_;
}

void Connector::keepCache(bool keep)
{
    bKeepCache_ = keep;
}

bool Connector::keepsCache() const
{
    return bKeepCache_;
}

bool ConnectorsAreCompatible(const Connector& a, const Connector& b)
{
    const std::type_info& typeOfB = b.dataType();
    const std::type_info& typeOfA = a.dataType();
    return typeOfA == typeOfB;
}

} // namespace DataFlow
} // namespace Oskan
