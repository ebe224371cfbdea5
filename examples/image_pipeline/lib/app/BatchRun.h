#pragma once

#include "app/BatchPlan.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Oskan {
namespace DataFlow {
class NodeLibrarian;
} // namespace DataFlow
} // namespace Oskan

namespace ImagePipeline {

class BatchProgress;
class InterruptWatcher;
class Pipeline;

// Runs a batch: one pipeline (graph and controller) per image in flight, each run as a frame on
// the shared scheduler, whose threads share out the frames and their slices. At most
// `imagesAtOnce` are in flight, and never more than the memory bound allows: an image starts
// only when its estimated need (ImageMemory, from its header) fits beside those of the images
// running; an image that needs more than the bound on its own fails. A failing file is one
// line and the batch goes on. Ctrl-C or SIGTERM starts no further image and cancels those in
// flight; a result already written stays, and none is ever partial (each is written whole under
// a temporary name, then renamed).
class BatchRun
{
public:
    struct Limits
    {
        std::size_t imagesAtOnce = 1;
        std::uint64_t memoryBytes = 0;
    };
    // Told on the running thread as each image starts and ends (done, failed or cancelled), with
    // its estimated memory.
    struct Observer
    {
        std::function<void(const BatchItem& item, std::uint64_t bytes)> started;
        std::function<void(const BatchItem& item, std::uint64_t bytes)> ended;
        // Told each result as soon as it is written, with the watcher of the signals.
        std::function<void(const std::string& path, const InterruptWatcher& interrupt)> written;
    };
    struct Outcome
    {
        std::vector<std::string> written; // the results, in the order they were finished
        std::vector<std::string> failed;  // the inputs that failed, in the order they failed
        int signal = 0;                   // SIGINT or SIGTERM when one cancelled the batch
    };

    // `settings` ("node.parameter=value") are applied to each image's pipeline; they must have
    // been checked (Pipeline::setParameter) before.
    BatchRun(Oskan::DataFlow::NodeLibrarian& librarian, std::vector<std::string> settings, Limits limits,
             BatchProgress& progress);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    void observe(Observer observer);
    Outcome run(const std::vector<BatchItem>& items);

    // Whether an image runs whole on one thread (its controller in single-thread mode: each
    // node's rows in one slice, cut into bands) rather than in slices over the scheduler's
    // threads: whole when the images at work, itself included, fill the threads, so that each
    // thread converts an image of its own without splitting and joining; in slices when fewer
    // images are left (or fit in memory) than there are threads, so that it uses the idle ones.
    static bool runsWholeOnOneThread(std::size_t imagesAtWork, std::size_t threads);

private:
    struct Running;

    void startWhatFits(const std::vector<BatchItem>& items, Outcome& outcome);
    std::unique_ptr<Running> prepare(const BatchItem& item, Outcome& outcome);
    bool fits(const Running& next) const;
    void start(std::unique_ptr<Running> next, std::size_t notYetPrepared);
    void waitForChange(const InterruptWatcher& interrupt);
    void cancelAll();
    void collect(bool everything, Outcome& outcome, const InterruptWatcher& interrupt);
    void finish(Running& running, Outcome& outcome, const InterruptWatcher& interrupt);
    void fail(const BatchItem& item, const std::string& line, Outcome& outcome);
    double runningShare() const;

    Oskan::DataFlow::NodeLibrarian& librarian_;
    std::vector<std::string> settings_;
    Limits limits_;
    BatchProgress& progress_;
    Observer observer_;

    std::size_t next_ = 0;             // the next item to prepare
    std::unique_ptr<Running> waiting_; // prepared, waiting for memory
    std::list<std::unique_ptr<Running>> running_;
    std::uint64_t runningBytes_ = 0;
    // Guards the running images' completion flags and the signal's; changed_ tells of either.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

} // namespace ImagePipeline
