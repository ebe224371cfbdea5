/*
 * Drives the images of a batch from one thread while their frames run on the scheduler. Each pass
 * of run() starts what fits, waits for a completion, a signal or the progress interval, then
 * collects the ended images and gives back their share of the memory. An item goes from prepare()
 * to waiting_, start() moves it to running_, and finish() settles it before it is erased. The
 * completion flags and signalled_ are shared with callbacks under mutex_; the lists and byte
 * counts are touched without a lock, by the thread in run().
 */
#include "app/BatchRun.h"

#include "app/BatchProgress.h"
#include "app/InterruptWatcher.h"
#include "io/ImageFile.h"
#include "io/ImageFileError.h"
#include "io/ImageMemory.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "pipeline/Pipeline.h"

#include <oskan/data_flow/kit/StringConversions.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace ImagePipeline {

namespace {

// How often the progress line is drawn again while nothing ends.
constexpr std::chrono::milliseconds kProgressInterval(100);

constexpr std::uint64_t kMib = std::uint64_t(1) << 20;

std::uint64_t roundedUpMib(std::uint64_t bytes)
{
    // Rounds up so that one byte over 100 MiB reads as 101 beside a limit of 100.
    return (bytes + kMib - 1) / kMib;
}

} // namespace

// One image, waiting or in flight. It is held by unique_ptr so that its address stays fixed,
// because the completion listener keeps a raw pointer to it. item points into the vector given to
// run().
struct BatchRun::Running
{
    const BatchItem* item = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    std::uint64_t bytes = 0;
    bool completed = false; // the frame has ended; guarded by the run's mutex
};

BatchRun::BatchRun(Oskan::DataFlow::NodeLibrarian& librarian, std::vector<std::string> settings, Limits limits,
                   BatchProgress& progress)
    : librarian_(librarian), settings_(std::move(settings)), limits_(limits), progress_(progress)
{}

BatchRun::~BatchRun() = default;

void BatchRun::observe(Observer observer)
{
    observer_ = std::move(observer);
}

// Serves one batch per object, as next_ is not set back afterwards. The items must stay in place
// until it returns, since the running images point to them.
BatchRun::Outcome BatchRun::run(const std::vector<BatchItem>& items)
{
    Outcome outcome;
    const InterruptWatcher interrupt([this] {
        // Taking the mutex keeps the signal from falling between the waiter's test of its
        // condition and its sleep, where the wake-up would be lost.
        const std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
        changed_.notify_all();
    });
    for (;;)
    {
        if (!interrupt.raised())
            startWhatFits(items, outcome);
        // next_ has already moved past an image in waiting_, so that image is asked for
        // separately; otherwise the last one could be dropped.
        const bool nothingLeft = interrupt.raised() || (next_ == items.size() && !waiting_);
        if (running_.empty() && nothingLeft)
            break;
        waitForChange(interrupt);
        if (interrupt.raised())
            cancelAll();
        collect(interrupt.raised(), outcome, interrupt);
        progress_.show(running_.size(), runningShare());
    }
    waiting_.reset();
    outcome.signal = interrupt.signal();
    progress_.close();
    return outcome;
}

void BatchRun::startWhatFits(const std::vector<BatchItem>& items, Outcome& outcome)
{
    while (running_.size() < limits_.imagesAtOnce)
    {
        if (!waiting_)
        {
            if (next_ == items.size())
                return;
            waiting_ = prepare(items[next_++], outcome);
            if (!waiting_)
                continue; // it failed
        }
        // Returning keeps the image in waiting_ for a later pass. Those behind it do not overtake
        // it, so small images cannot starve a large one.
        if (!fits(*waiting_))
            return;
        start(std::move(waiting_), items.size() - next_);
    }
}

// The image's pipeline, made and measured; null when the file failed already.
std::unique_ptr<BatchRun::Running> BatchRun::prepare(const BatchItem& item, Outcome& outcome)
{
    auto next = std::make_unique<Running>();
    next->item = &item;
    next->pipeline = std::make_unique<Pipeline>(librarian_);
    Pipeline& pipeline = *next->pipeline;
    for (const std::string& setting : settings_)
        pipeline.setParameter(setting);
    // Set after the settings, so that the paths planned for this image win.
    pipeline.source().path().set(Oskan::DataFlow::Kit::toString(item.input));
    pipeline.sink().path().set(Oskan::DataFlow::Kit::toString(item.output));
    try
    {
        next->bytes = ImageMemory::peakBytes(ImageFile::readHeader(item.input, pipeline.source().limits()));
    }
    catch (const ImageFileError& error)
    {
        fail(item, std::string("image_pipeline: ") + error.what(), outcome);
        return nullptr;
    }
    if (next->bytes > limits_.memoryBytes)
    {
        fail(item,
             "image_pipeline: " + item.input + ": needs about " + std::to_string(roundedUpMib(next->bytes)) +
                 " MiB, more than the memory limit of " + std::to_string(limits_.memoryBytes / kMib) +
                 " MiB (--memory-limit)",
             outcome);
        return nullptr;
    }
    return next;
}

bool BatchRun::fits(const Running& next) const
{
    // prepare() refused each image above the limit on its own, so with nothing running this holds
    // and the batch cannot stall.
    return runningBytes_ + next.bytes <= limits_.memoryBytes;
}

bool BatchRun::runsWholeOnOneThread(std::size_t imagesAtWork, std::size_t threads)
{
    return imagesAtWork >= threads;
}

void BatchRun::start(std::unique_ptr<Running> next, std::size_t notYetPrepared)
{
    Running* running = next.get();
    // How many images of this size fit side by side; the 1 avoids a division by zero. With 8
    // threads, a limit of 4096 MiB and an image of 1024 MiB it is 4, fewer than 8, so the image
    // runs in slices. At 100 MiB it is 40, and the image runs whole if at least 8 are running or
    // still to come, itself included.
    const std::size_t fitting = std::size_t(limits_.memoryBytes / std::max<std::uint64_t>(running->bytes, 1));
    const std::size_t atWork = std::min(running_.size() + 1 + notYetPrepared, fitting);
    running->pipeline->controller().setSingleThreadMode(runsWholeOnOneThread(atWork, limits_.imagesAtOnce));
    // Installed before the pipeline starts, or a frame that ends quickly could go unnoticed. The
    // callback takes mutex_, so the pipeline is started without holding it.
    running->pipeline->setCompletionListener([this, running] {
        const std::lock_guard<std::mutex> lock(mutex_);
        running->completed = true;
        changed_.notify_all();
    });
    runningBytes_ += running->bytes;
    running_.push_back(std::move(next));
    if (observer_.started)
        observer_.started(*running->item, running->bytes);
    running->pipeline->start();
}

void BatchRun::waitForChange(const InterruptWatcher& interrupt)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kProgressInterval, [&] {
        if (signalled_ || interrupt.raised())
            return true;
        for (const auto& running : running_)
            if (running->completed)
                return true;
        return false;
    });
}

void BatchRun::cancelAll()
{
    for (const auto& running : running_)
        running->pipeline->cancel();
}

// Finishes the images whose frames have ended, or, `everything`, all of them.
void BatchRun::collect(bool everything, Outcome& outcome, const InterruptWatcher& interrupt)
{
    for (auto running = running_.begin(); running != running_.end();)
    {
        bool completed = everything;
        {
            // Held just to read the flag, so that other frames can report their completion while
            // finish() works.
            const std::lock_guard<std::mutex> lock(mutex_);
            completed = completed || (*running)->completed;
        }
        if (!completed)
        {
            ++running;
            continue;
        }
        finish(**running, outcome, interrupt);
        runningBytes_ -= (*running)->bytes;
        running = running_.erase(running);
    }
}

void BatchRun::finish(Running& running, Outcome& outcome, const InterruptWatcher& interrupt)
{
    const BatchItem& item = *running.item;
    try
    {
        running.pipeline->finish(); // false when cancelled: a result written before stays
    }
    catch (const ImageFileError& error) // names its file
    {
        fail(item, std::string("image_pipeline: ") + error.what(), outcome);
    }
    catch (const std::exception& error) // a PipelineError names the node that failed
    {
        fail(item, "image_pipeline: " + item.input + ": " + error.what(), outcome);
    }
    // The sink is asked, rather than the result of finish(), because a cancelled image may have
    // written its file first. An item without a planned result does not count as written.
    if (running.pipeline->sink().writtenPath() == item.output && !item.output.empty())
    {
        outcome.written.push_back(item.output);
        progress_.finished(item);
        if (observer_.written)
            observer_.written(item.output, interrupt);
    }
    if (observer_.ended)
        observer_.ended(item, running.bytes);
}

void BatchRun::fail(const BatchItem& item, const std::string& line, Outcome& outcome)
{
    outcome.failed.push_back(item.input);
    progress_.failed(line);
}

double BatchRun::runningShare() const
{
    double sum = 0.0;
    for (const auto& running : running_)
        sum += running->pipeline->progress();
    // A plain mean, whatever the images' sizes: 0.5 and 1.0 give 0.75.
    return running_.empty() ? 0.0 : sum / double(running_.size());
}

} // namespace ImagePipeline
