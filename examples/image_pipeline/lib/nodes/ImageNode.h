#pragma once

#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ImagePipeline {

// Base of the pipeline's nodes: records how long the node's last processing took and how far
// its work has got, so that the host can report times and progress, and reports the failures
// of OpenCV (cv::Exception) and of memory (std::bad_alloc) in its work as a PipelineError that
// names the node, so that their text survives an asynchronous frame. The record covers the time
// since the node was last flushed; the progress counters may be read from any thread.
class ImageNode : public Oskan::DataFlow::Node
{
public:
    explicit ImageNode(const Oskan::DataFlow::String& name);

    // Times Node::process (the input hooks and the node's own work).
    void process() override;
    // Clears the record, then flushes as Node::flush does.
    void flush() override;

    // Forgets that the node was processed, keeping what it made: a run that finds its output
    // kept then reports it as not processed.
    void forgetProcessing();
    // True when the node was processed since it was last flushed or forgot it.
    bool wasProcessed() const { return processed_.load(std::memory_order_acquire); }
    double processingSeconds() const;
    // The part of the current or last processing that is done, from 0 to 1.
    double progress() const;

protected:
    // Announces how many units of work the current processing has, then counts those done.
    void beginWork(std::uint64_t totalUnits);
    void addWorkDone(std::uint64_t units);

    // Runs `work`, turning a cv::Exception or std::bad_alloc into a PipelineError
    // "<node>: <problem>".
    template <class Work>
    void reportingFailures(Work&& work) const
    {
        try
        {
            work();
        }
        catch (...)
        {
            rethrowAsPipelineError();
        }
    }

private:
    // Inside a catch block: throws the exception being handled again, as a PipelineError if it
    // is a cv::Exception or std::bad_alloc.
    [[noreturn]] void rethrowAsPipelineError() const;

    std::atomic<bool> processed_{false};
    std::atomic<std::int64_t> nanoseconds_{0};
    std::atomic<std::uint64_t> unitsTotal_{0};
    std::atomic<std::uint64_t> unitsDone_{0};
};

} // namespace ImagePipeline
