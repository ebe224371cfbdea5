#pragma once

#include <mutex>

namespace Oskan {
namespace DataFlow {

// The recursive lock a controller holds while it processes a node.
using NodeMutex = std::recursive_mutex;

} // namespace DataFlow
} // namespace Oskan
