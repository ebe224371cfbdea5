#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/kit/FanOutOutput.h>
#include <oskan/data_flow/kit/TypedInputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace OskanTest {
namespace {

using Values = std::vector<int>;

// Publishes a fresh block of `round` values to every consumer.
class Producer : public Oskan::DataFlow::Node
{
public:
    Producer() : Node("Producer"), out("values", this, [this](Oskan::DataFlow::OutputConnector* b) { addOutput(b); }) {}
    Oskan::DataFlow::Kit::FanOutOutput<Values> out;
    int round = 0;

protected:
    void internalProcess() override { out.publish(Values(64, round)); }
};

// Sums what its producer published.
class Consumer : public Oskan::DataFlow::Node
{
public:
    Consumer() : Node("Consumer"), in("values", this) { addInput(&in); }
    Oskan::DataFlow::Kit::TypedInputConnector<Values> in;
    int sum = 0;

protected:
    void internalProcess() override { sum = std::accumulate(in.value().begin(), in.value().end(), 0); }
};

using PublishedValueTest = LibraryTest;

// One walk processes the shared producer; a walk on another thread, told only by a relaxed flag
// (which orders nothing), finds the data there and reads it. The data pointer's publication is
// what makes the value visible to it: under ThreadSanitizer a weaker order is a reported race.
TEST_F(PublishedValueTest, AWalkThatFindsTheDataOfAnotherThreadsWalkReadsTheValuePublished)
{
    Producer producer;
    Consumer first;
    Consumer second;
    Oskan::DataFlow::Kit::Connect(first.in, producer.out);
    Oskan::DataFlow::Kit::Connect(second.in, producer.out);
    Oskan::DataFlow::Controller firstController;
    Oskan::DataFlow::Controller secondController;
    for (auto [controller, consumer] : {std::pair{&firstController, &first}, std::pair{&secondController, &second}})
    {
        controller->addNode(&producer);
        controller->addNode(consumer);
        controller->setSinkNode(consumer);
    }
    for (int round = 1; round <= 200; ++round)
    {
        producer.round = round;
        std::atomic<bool> published{false};
        std::thread reader([&] {
            while (!published.load(std::memory_order_relaxed))
                std::this_thread::yield();
            secondController.process();
        });
        firstController.process();
        published.store(true, std::memory_order_relaxed);
        reader.join();
        ASSERT_EQ(first.sum, 64 * round);
        ASSERT_EQ(second.sum, 64 * round) << "round " << round;
        ASSERT_TRUE(firstController.flushGraph());
    }
    first.disconnect();
    second.disconnect();
}

} // namespace
} // namespace OskanTest
