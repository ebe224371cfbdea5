/*
 * Times a node's processing, counts its units of work and puts the node's name in OpenCV and
 * memory failures. Processing starts with one unit, which a derived node may replace by its own
 * total. Flushing clears both the time and the counters.
 */
#include "nodes/ImageNode.h"

#include "pipeline/PipelineError.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <new>

namespace ImagePipeline {

ImageNode::ImageNode(const Oskan::DataFlow::String& name) : Node(name) {}

void ImageNode::process()
{
    const auto start = std::chrono::steady_clock::now();
    beginWork(1);
    reportingFailures([this] { Node::process(); });
    unitsDone_.store(unitsTotal_.load());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    nanoseconds_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    // Stored last, with release order: a reader whose acquire load sees true also sees the time
    // stored above.
    processed_.store(true, std::memory_order_release);
}

void ImageNode::forgetProcessing()
{
    processed_.store(false);
    nanoseconds_.store(0);
}

void ImageNode::flush()
{
    forgetProcessing();
    unitsTotal_.store(0);
    unitsDone_.store(0);
    Node::flush();
}

double ImageNode::processingSeconds() const
{
    return nanoseconds_.load() * 1e-9;
}

double ImageNode::progress() const
{
    const std::uint64_t total = unitsTotal_.load();
    return total == 0 ? 0.0 : double(unitsDone_.load()) / double(total);
}

void ImageNode::beginWork(std::uint64_t totalUnits)
{
    // The count is cleared before the total changes, and progress reads the total first, so an old
    // count is never divided by a new total.
    unitsDone_.store(0);
    unitsTotal_.store(totalUnits);
}

void ImageNode::addWorkDone(std::uint64_t units)
{
    unitsDone_.fetch_add(units);
}

void ImageNode::rethrowAsPipelineError() const
{
    const std::string node = debugId().c_str();
    try
    {
        // Exceptions of other types match no handler below and leave unchanged.
        throw;
    }
    catch (const cv::Exception& error)
    {
        if (error.code == cv::Error::StsNoMem)
            throw PipelineError(node + ": not enough memory (" + error.err + ")");
        throw PipelineError(node + ": " + error.err);
    }
    catch (const std::bad_alloc&)
    {
        throw PipelineError(node + ": not enough memory");
    }
}

} // namespace ImagePipeline
