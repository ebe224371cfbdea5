#include <oskan/data_flow/private/ProcessingWalk.h>

namespace Oskan {
namespace DataFlow {

ProcessingWalk::ProcessingWalk(Controller& controller) noexcept
    : m_controller(controller), m_node(nullptr), m_previous(innermost())
{
    innermost() = this;
}

ProcessingWalk::~ProcessingWalk()
{
    innermost() = m_previous;
}

Controller* ProcessingWalk::controllerProcessing(const Node* node) noexcept
{
    if (node == nullptr)
        return nullptr;
    for (const ProcessingWalk* walk = innermost(); walk != nullptr; walk = walk->m_previous)
    {
        if (walk->m_node == node)
            return &walk->m_controller;
    }
    return nullptr;
}

const ProcessingWalk*& ProcessingWalk::innermost() noexcept
{
    // Initial-exec: one load from the thread pointer instead of a call per access. The pointer fits
    // in the room glibc keeps for libraries loaded later, so loading the library with dlopen works too.
    thread_local const ProcessingWalk* records __attribute__((tls_model("initial-exec"))) = nullptr;
    return records;
}

} // namespace DataFlow
} // namespace Oskan
