#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

namespace Oskan {
namespace DataFlow {

/// Starts and stops the framework's process-wide state: the node registry, then the librarian.
/// The core library must be started first and stopped last. Start and stop from one thread, while
/// no other thread uses the framework. Stopping leaves the shared scheduler alone (see
/// internal::ControllerImpl::terminateScheduler).
class OSKAN_DATA_FLOW_EXPORT Library
{
public:
    Library() = delete;

    /// Creates the node registry and the librarian. Throws InternalException "!bInitialized_"
    /// when the framework is started already, "Core::Library::isInitialized()" when the core is not.
    static void initialize();
    /// Destroys the librarian (with everything registered) and the node registry. Throws
    /// InternalException "bInitialized_" when the framework is not started,
    /// "Core::Library::isInitialized()" when the core was stopped first.
    static void terminate();
    /// True between initialize() and terminate().
    static bool isInitialized();

private:
    static bool bInitialized_;
};

/// Starts the framework for the lifetime of a scope; release() keeps it started afterwards.
class OSKAN_DATA_FLOW_EXPORT AutoInitializer
{
public:
    /// Starts the framework (Library::initialize, whose exceptions pass on).
    AutoInitializer();
    /// Stops the framework unless release() was called; never throws (a framework stopped
    /// already is left as it is).
    ~AutoInitializer();
    AutoInitializer(const AutoInitializer&) = delete;
    AutoInitializer& operator=(const AutoInitializer&) = delete;

    /// Leaves the framework started when the scope ends.
    void release();

private:
    bool bActive_;
};

} // namespace DataFlow
} // namespace Oskan
