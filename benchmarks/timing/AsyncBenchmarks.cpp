// Asynchronous round trip on a one-node graph: processAsync + wait against a tbb::task_group
// in a 2-thread arena running the same node work, and against the synchronous process.
#include "support/CountingNode.h"
#include "support/PeerArena.h"
#include "support/Reporting.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <thread>

namespace OskanBench {
namespace {

// Times `roundTrip` on a controller whose sink is a CountingNode, after checking that one
// round trip processes the node once.
template <class RoundTrip>
void timeRoundTrips(benchmark::State& state, RoundTrip roundTrip)
{
    CountingNode node;
    Oskan::DataFlow::Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    roundTrip(controller);
    if (node.count() != 1 || controller.getException())
        state.SkipWithError("the round trip did not process the node");
    for (auto _ : state)
        roundTrip(controller);
    reportUnits(state, 1);
}

// An interval of 0: wait polls the status, yielding the processor once per round, then waits for
// the frame; no sleep granularity hides the mechanism.
void roundTripProcessAsync(benchmark::State& state)
{
    timeRoundTrips(state, [](Oskan::DataFlow::Controller& controller) {
        controller.processAsync();
        controller.wait(10.0, 0.0);
    });
}

void roundTripProcess(benchmark::State& state)
{
    timeRoundTrips(state, [](Oskan::DataFlow::Controller& controller) { controller.process(); });
}

// Times `roundTrip(group, node)` with a task group used from outside the peer arena and a
// CountingNode as the work.
template <class RoundTrip>
void timeTaskGroupRoundTrips(benchmark::State& state, RoundTrip roundTrip)
{
    CountingNode node;
    tbb::task_group group;
    for (auto _ : state)
        roundTrip(group, node);
    benchmark::DoNotOptimize(node.count());
    reportUnits(state, 1);
}

// The two calls a host makes: run from outside the arena and leave, then come back to wait.
// The waiting thread usually finds the task still in its slot and runs it itself.
void roundTripTaskGroup(benchmark::State& state)
{
    timeTaskGroupRoundTrips(state, [](tbb::task_group& group, CountingNode& node) {
        peerArena().execute([&] { group.run([&] { node.process(); }); });
        peerArena().execute([&] { group.wait(); });
    });
}

// The controller's protocol with a task group: run from outside the arena, poll a flag that
// the task sets with a zero-length sleep that yields (as wait(10.0, 0.0) polls the status), then
// wait. The task therefore always runs on the worker thread, and the round trip includes
// handing it over.
void roundTripTaskGroupPolled(benchmark::State& state)
{
    std::atomic<bool> done{false};
    timeTaskGroupRoundTrips(state, [&done](tbb::task_group& group, CountingNode& node) {
        done.store(false, std::memory_order_relaxed);
        peerArena().execute([&] {
            group.run([&] {
                node.process();
                done.store(true, std::memory_order_release);
            });
        });
        while (!done.load(std::memory_order_acquire))
            std::this_thread::yield();
        peerArena().execute([&] { group.wait(); });
    });
}

// The tightest form: run and wait in one arena call, where the waiting thread usually runs
// the task itself.
void roundTripTaskGroupOneCall(benchmark::State& state)
{
    timeTaskGroupRoundTrips(state, [](tbb::task_group& group, CountingNode& node) {
        peerArena().execute([&] {
            group.run([&] { node.process(); });
            group.wait();
        });
    });
}

BENCHMARK(roundTripProcessAsync)->Name("round_trip/process_async")->UseRealTime();
BENCHMARK(roundTripProcess)->Name("round_trip/process")->UseRealTime();
BENCHMARK(roundTripTaskGroup)->Name("round_trip/task_group")->UseRealTime();
BENCHMARK(roundTripTaskGroupPolled)->Name("round_trip/task_group_polled")->UseRealTime();
BENCHMARK(roundTripTaskGroupOneCall)->Name("round_trip/task_group_one_call")->UseRealTime();

} // namespace
} // namespace OskanBench
