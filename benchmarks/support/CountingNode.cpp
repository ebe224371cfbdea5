/*
 * Counts the node's runs in a plain, non-atomic integer.
 */
#include "CountingNode.h"

namespace OskanBench {

CountingNode::CountingNode() : Node("Count") {}

void CountingNode::internalProcess()
{
    ++count_;
}

} // namespace OskanBench
