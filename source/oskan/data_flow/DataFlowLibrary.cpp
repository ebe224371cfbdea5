#include <oskan/data_flow/DataFlowLibrary.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/Check.h>
#include <oskan/core/CoreLibrary.h>

#include <oneapi/tbb/info.h>

#include <cstddef>
#include <mutex>

namespace Oskan {
namespace DataFlow {

// The process-wide statics whose construction order matters live together here, in the order
// they must be built: the thread-count setting, the scheduler's creation lock, the librarian's
// lock. They are destroyed in reverse order when the library is unloaded.
std::size_t Controller::s_number_of_threads = static_cast<std::size_t>(tbb::info::default_concurrency()) + 1;
std::recursive_mutex internal::ControllerImpl::s_scheduler_mutex;
std::recursive_mutex NodeLibrarian::gMutex_;

bool Library::bInitialized_ = false;

void Library::initialize()
{
    OSKAN_CHECK(!bInitialized_);
    OSKAN_CHECK(Core::Library::isInitialized());
    Node::initializeNodeMaps();
    NodeLibrarian::Create();
    bInitialized_ = true;
}

void Library::terminate()
{
    OSKAN_CHECK(bInitialized_);
    OSKAN_CHECK(Core::Library::isInitialized());
    NodeLibrarian::Destroy();
    Node::terminateNodeMaps();
    bInitialized_ = false;
}

bool Library::isInitialized()
{
    return bInitialized_;
}

AutoInitializer::AutoInitializer() : bActive_(true)
{
    Library::initialize();
}

AutoInitializer::~AutoInitializer()
{
    if (!bActive_)
        return;
    try
    {
        Library::terminate();
    }
    catch (...)
    {
        // A destructor must not throw; a library already stopped is no fault here.
    }
}

void AutoInitializer::release()
{
    bActive_ = false;
}

} // namespace DataFlow
} // namespace Oskan
