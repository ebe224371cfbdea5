#pragma once

#include "pipeline/PipelineController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {
class NodeLibrarian;
} // namespace DataFlow
} // namespace Oskan

namespace ImagePipeline {

class BlendNode;
class GaussianBlurNode;
class ImageNode;
class EdgeNode;
class ImageSinkNode;
class ImageSourceNode;
class ThresholdNode;

// The example's graph, a diamond: the source feeds a blur and an edge detector, the edges are
// thresholded, blur and edges are blended, and the sink writes the blend, with the source's
// alpha channel, in the format of its file name.
//
//   source -> blur ---------------> blend -> sink
//          -> edges -> threshold -/         /
//          -> alpha ------------------------
//
// The nodes are made by client identifier through the librarian (ImageNodeTypes::registerAll
// must have run) and owned here; the controller runs them. The framework must be started for
// the whole life of the pipeline.
class Pipeline
{
public:
    // Told the progress (0 to 1) while an asynchronous run is waited for; answers false to
    // cancel the run.
    using WaitObserver = std::function<bool(double progress)>;
    // Told at the end of each frame, on the frame's thread.
    using CompletionListener = std::function<void()>;

    explicit Pipeline(Oskan::DataFlow::NodeLibrarian& librarian);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    PipelineController& controller() { return controller_; }
    ImageSourceNode& source() { return *source_; }
    GaussianBlurNode& blur() { return *blur_; }
    EdgeNode& edges() { return *edges_; }
    ThresholdNode& threshold() { return *threshold_; }
    BlendNode& blend() { return *blend_; }
    ImageSinkNode& sink() { return *sink_; }
    // Producers before consumers.
    const std::vector<ImageNode*>& nodes() const { return order_; }
    ImageNode* findNode(const std::string& name) const;

    // Applies "node.parameter=value" through the parameter's read; throws UsageError naming the
    // unknown node or parameter or the malformed value.
    void setParameter(const std::string& assignment);

    // Processes the graph on this thread; a failure of any node, slices included, is thrown as
    // a PipelineError (or the node's own exception) after the graph is made ready for a new run.
    void runSynchronously();
    // Processes the graph as a frame on the scheduler and waits for it, telling `observer` the
    // progress every `pollSeconds`; with a one-thread scheduler, whose only thread runs the frame
    // while it waits, `observer` is told before each node instead. False when the observer
    // cancelled the run (the graph is then flushed); failures are thrown as in runSynchronously.
    bool runAsynchronously(const WaitObserver& observer, double pollSeconds);
    // Flushes every node so that the next run recomputes everything whose output is not kept.
    void flush();
    // Flushes only what changed: the nodes whose parameters changed since the last call (every
    // node, the first time) and everything downstream of them; the other nodes keep what they
    // made, and every node forgets that it was processed. Call it before every run.
    void flushChanged();

    // An asynchronous run in steps, for a host that keeps several pipelines running: start
    // hands the frame to the scheduler and returns; cancel may come from any thread; finish
    // waits for the frame (after a cancel too, when it never ran), then answers false when the
    // run was cancelled (the graph is then flushed) and throws its failure as runSynchronously.
    void start();
    void cancel();
    bool finish();
    // Set it only while no run is under way; an empty listener removes it.
    void setCompletionListener(CompletionListener listener) { completionListener_ = std::move(listener); }

    // The mean progress of the nodes, from 0 to 1.
    double progress() const;
    // How often the completion callback was called, and whether its last call came from a
    // thread other than the one that constructed the pipeline.
    unsigned completedFrames() const { return completedFrames_.load(); }
    bool lastCompletionOnOtherThread() const { return completionOnOtherThread_.load(); }

private:
    template <class NodeClass>
    NodeClass* create(Oskan::DataFlow::NodeLibrarian& librarian, const char* clientID);
    void link();
    void waitPolling(const std::function<void()>& consult, double pollSeconds);
    void throwStoredFailure();
    static bool onFrameCompleted(void* pipeline);

    std::vector<std::unique_ptr<ImageNode>> owned_;
    std::vector<ImageNode*> order_;
    ImageSourceNode* source_;
    GaussianBlurNode* blur_;
    EdgeNode* edges_;
    ThresholdNode* threshold_;
    BlendNode* blend_;
    ImageSinkNode* sink_;
    // Declared after the nodes, so that it is destroyed (waiting for its frames) before them.
    PipelineController controller_;
    std::thread::id ownerThread_;
    std::atomic<unsigned> completedFrames_{0};
    std::atomic<bool> completionOnOtherThread_{false};
    CompletionListener completionListener_;
    std::atomic<bool> cancelled_{false}; // since start
};

} // namespace ImagePipeline
