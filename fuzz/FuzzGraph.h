#pragma once

#include "ByteReader.h"
#include "FuzzNode.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace OskanFuzz {

// A small pool of nodes and one controller, driven by the fuzzer's bytes: nodes are created
// and destroyed, get connectors, are linked (compatible or not, cycles included), unlinked,
// renamed, dumped, listed in the controller, given data and behaviours, and processed
// synchronously and asynchronously. After every operation the links, the node identifiers
// and the controller's state are checked.
class FuzzGraph
{
public:
    FuzzGraph();
    ~FuzzGraph();
    FuzzGraph(const FuzzGraph&) = delete;
    FuzzGraph& operator=(const FuzzGraph&) = delete;

    // Decodes and runs one operation.
    void step(ByteReader& bytes);

private:
    static constexpr std::size_t kPoolSize = 6;

    FuzzNode* node(ByteReader& bytes);
    Oskan::DataFlow::InputConnector* input(ByteReader& bytes);
    Oskan::DataFlow::OutputConnector* output(ByteReader& bytes);

    void create(ByteReader& bytes);
    void destroy(ByteReader& bytes);
    void addConnector(ByteReader& bytes);
    void link(ByteReader& bytes);
    void unlink(ByteReader& bytes);
    void rename(ByteReader& bytes);
    void dump(ByteReader& bytes);
    void process(ByteReader& bytes);
    void processAsync(ByteReader& bytes);
    void flush(ByteReader& bytes);
    void enlist(ByteReader& bytes);
    void setData(ByteReader& bytes);
    void setBehaviour(ByteReader& bytes);
    void changeSettings(ByteReader& bytes);

    void checkLinks() const;
    void checkIdentifiers() const;
    void checkReachable(const FuzzNode& start) const;
    void checkStoredException() const;

    std::uint64_t walk_ = 0;
    std::array<std::unique_ptr<FuzzNode>, kPoolSize> pool_;
    Oskan::DataFlow::Controller controller_;
};

} // namespace OskanFuzz
