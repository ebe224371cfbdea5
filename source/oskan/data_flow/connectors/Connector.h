#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <atomic>
#include <typeinfo>

namespace Oskan {
namespace DataFlow {

class Node;

/// Endpoint through which nodes hand data to each other. The library never looks at the data:
/// it sees an untyped pointer, a bound flag, a keep-cache flag and (in the derived classes) the
/// link to the peer connector. The data stays the host's: the library never allocates, copies or
/// releases it.
class OSKAN_DATA_FLOW_EXPORT Connector
{
public:
    /// A connector named `name` of `node` (which may be null), without data, not bound, not
    /// keeping its cache. It does not add itself to the node (Node::addInput, Node::addOutput).
    Connector(String name, Node* node);
    /// Releases the name; the data is not touched.
    virtual ~Connector();

    /// The run-time type of the data carried; the only thing the compatibility rule compares.
    virtual const std::type_info& dataType() const = 0;
    /// Sets the data pointer and marks the connector as bound from outside. Bound data does not
    /// count as produced by the node (Node::isReady), and the flag stays set.
    virtual void setBoundData(const void* data);

    /// The name given at construction.
    const String& name() const;
    /// The node given at construction. (Inline, like the link accessors of the derived classes:
    /// the walk asks them of every connector it looks at, and a node's work and its connectors'
    /// flush hooks set the data.)
    Node* node() const { return pNode_; }
    /// True when the data pointer is not null: for an output, that its node's result is there.
    bool hasData() const { return pData_.load(std::memory_order_acquire) != nullptr; }
    /// The data pointer, null when there is none.
    void* data() const { return pData_.load(std::memory_order_acquire); }
    /// Sets the data pointer (null: no data). What was written to the data before is seen by a
    /// thread that reads the pointer afterwards. The library never writes through the pointer; it
    /// only hands it on to the host's classes.
    void setDataPtr(const void* data) { pData_.store(const_cast<void*>(data), std::memory_order_release); }
    /// True once setBoundData() was called.
    bool bound() const { return bBound_; }
    /// Sets the keep-cache flag. The library only stores it; the host's flush() reads it.
    void keepCache(bool keep);
    /// The keep-cache flag.
    bool keepsCache() const;

    Connector& operator=(const Connector&) = delete;

protected:
    /// Copies name, node and both flags; the copy starts without data.
    Connector(const Connector& other);

private:
    String name_;
    Node* pNode_;
    // Atomic: a walk reads it (readiness) while another walk's node publishes its output.
    std::atomic<void*> pData_;
    bool bBound_;
    bool bKeepCache_;
};

/// The compatibility rule: exact equality of the data types, `b`'s type obtained first.
OSKAN_DATA_FLOW_EXPORT bool ConnectorsAreCompatible(const Connector& a, const Connector& b);

} // namespace DataFlow
} // namespace Oskan
