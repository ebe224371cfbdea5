#include "scheduler/ThreadCountTest.h"
#include "stress/StressRound.h"
#include "support/LibraryTest.h"
#include "support/StepWatchdog.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace OskanTest {
namespace {

// OSKAN_STRESS_SEED picks the first round's seed (round n uses seed + n), so that the seed a
// failure names replays that round first; OSKAN_STRESS_SECONDS sets how long rounds are
// started (3 s by default).
std::uint64_t firstSeed()
{
    const char* text = std::getenv("OSKAN_STRESS_SEED");
    if (text != nullptr && *text != '\0')
        return std::strtoull(text, nullptr, 0);
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

double secondsToRun()
{
    const char* text = std::getenv("OSKAN_STRESS_SECONDS");
    return text != nullptr && *text != '\0' ? std::strtod(text, nullptr) : 3.0;
}

// A hang reports itself well before the test driver's own time limit.
constexpr std::chrono::seconds kStepLimit{120};

// Runs at every thread count the scheduler suites use.
class StressTest : public ThreadCountTest
{
protected:
    // Stops and starts the framework again, so that the node registry's name counters from the
    // round are gone and the live-block count must be back at its value after SetUp.
    void restartLibrary()
    {
        Oskan::DataFlow::Library::terminate();
        Oskan::DataFlow::Library::initialize();
    }
};

TEST_P(StressTest, RandomGraphsAndInterleavingsKeepEveryInvariant)
{
    const std::uint64_t seed = firstSeed();
    const double seconds = secondsToRun();
    const std::size_t liveAfterSetUp = Oskan::Core::liveAllocations();
    StepWatchdog watchdog(kStepLimit);
    StressFigures figures;
    std::size_t rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed{0};
    do
    {
        const std::uint64_t roundSeed = seed + rounds;
        SCOPED_TRACE("replay with OSKAN_STRESS_SEED=" + std::to_string(roundSeed));
        {
            StressRound round(roundSeed, watchdog);
            round.run();
            figures += round.figures();
        }
        restartLibrary();
        EXPECT_EQ(Oskan::Core::liveAllocations(), liveAfterSetUp) << "blocks of the round were not released";
        ++rounds;
        elapsed = std::chrono::steady_clock::now() - start;
    } while (!HasFailure() && elapsed.count() < seconds);

    std::cout << "[ stress   ] " << rounds << " rounds, " << figures.operations << " operations, " << figures.framesRun
              << " frames, " << figures.modelledRuns << " modelled runs in " << elapsed.count() << " s; seeds " << seed
              << " to " << seed + rounds - 1 << "\n";
}

INSTANTIATE_TEST_SUITE_P(Counts, StressTest, everyThreadCount(), threadCountName);

} // namespace
} // namespace OskanTest
