#include <oskan/data_flow/controllers/ProcessSliceHelper.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/private/ExceptionCopy.h>
#include <oskan/data_flow/private/SharedScheduler.h>

namespace Oskan {
namespace DataFlow {

void processSliceHelper::operator()(const tbb::blocked_range<std::size_t>& piece) const
{
    const internal::SharedScheduler::SliceScope slice;
    try
    {
        m_node->processSlice(piece.begin(), piece.end());
    }
    catch (...)
    {
        m_controller->cancelProcess();
        // Never fails: when memory runs out for the copy, a preallocated failure is stored.
        m_controller->storeException(storableCopyOfCurrentException());
    }
}

} // namespace DataFlow
} // namespace Oskan
