/*
 * Keeps the thrown texts, the foreign flag and the processing order behind one mutex, so that
 * nodes on several threads can report while the host asks.
 */
#include "stress/RunRecord.h"

namespace OskanTest {

void RunRecord::recordThrow(const std::string& text, bool foreign)
{
    std::lock_guard<std::mutex> lock(mutex_);
    thrown_.insert(text);
    foreignThrown_ = foreignThrown_ || foreign;
}

bool RunRecord::wasThrown(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return thrown_.count(text) != 0;
}

bool RunRecord::foreignWasThrown() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return foreignThrown_;
}

void RunRecord::recordProcessed(int nodeIndex)
{
    std::lock_guard<std::mutex> lock(mutex_);
    order_.push_back(nodeIndex);
}

std::vector<int> RunRecord::takeProcessingOrder()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> order;
    // Swapping with an empty vector leaves order_ empty, so the next call returns only later
    // nodes.
    order.swap(order_);
    return order;
}

} // namespace OskanTest
