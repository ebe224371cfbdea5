#pragma once

#include <oskan/data_flow/Export.h>

namespace Oskan {
namespace DataFlow {

// Starts and stops the framework's process-wide state: the node registry, then the librarian.
// The core library must be started first and stopped last.
class OSKAN_DATA_FLOW_EXPORT Library
{
public:
    Library() = delete;

    static void initialize();
    static void terminate();
    static bool isInitialized();

private:
    static bool bInitialized_;
};

// Starts the framework for the lifetime of a scope; release() keeps it started afterwards.
class OSKAN_DATA_FLOW_EXPORT AutoInitializer
{
public:
    AutoInitializer();
    ~AutoInitializer();
    AutoInitializer(const AutoInitializer&) = delete;
    AutoInitializer& operator=(const AutoInitializer&) = delete;

    void release();

private:
    bool bActive_;
};

} // namespace DataFlow
} // namespace Oskan
