#pragma once

#include <oskan/data_flow/controllers/Controller.h>

#include <functional>

namespace ImagePipeline {

// [guide:derived-controller]
// A controller that calls a hook of the host's just before each node is processed, ahead of
// the processing callbacks. The framework asks makeCallbacks through the virtual table for
// every node, on the thread that walks the graph.
class PipelineController : public Oskan::DataFlow::Controller
{
public:
    using Hook = std::function<void()>;

    // An empty hook removes it. Set it only while no run is under way.
    void setBeforeEachNode(Hook hook) { beforeEachNode_ = std::move(hook); }

protected:
    bool makeCallbacks(Oskan::DataFlow::Node* node) override
    {
        if (beforeEachNode_)
            beforeEachNode_();
        return Controller::makeCallbacks(node);
    }

private:
    Hook beforeEachNode_;
};
// [guide:end]

} // namespace ImagePipeline
