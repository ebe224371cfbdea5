#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

namespace Oskan {
namespace DataFlow {

class NodeMetaData;

/// Strict ordering of node metadata by identity: vendor, namespace, name, then the version
/// (no version counts as 0). Description and client identifier play no part.
class OSKAN_DATA_FLOW_EXPORT NodeMetaDataSorter
{
public:
    /// Lets ordered containers keyed by record pointers search with pointers to const records.
    using is_transparent = void;

    /// True when `a` comes before `b`; texts are compared byte by byte.
    bool operator()(const NodeMetaData& a, const NodeMetaData& b) const;
    /// The same order for the records pointed at; neither pointer may be null.
    bool operator()(const NodeMetaData* a, const NodeMetaData* b) const;
};

} // namespace DataFlow
} // namespace Oskan
