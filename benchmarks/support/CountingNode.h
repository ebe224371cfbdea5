#pragma once

#include <oskan/data_flow/nodes/Node.h>

#include <cstdint>

namespace OskanBench {

// A node without connectors, so always ready, that counts how often it was processed.
class CountingNode : public Oskan::DataFlow::Node
{
public:
    CountingNode();

    std::uint64_t count() const { return count_; }

protected:
    void internalProcess() override;

private:
    std::uint64_t count_ = 0;
};

} // namespace OskanBench
