// async_cancel: a frame runs in the background while the host shows its progress, which the
// processing callback counts; the host cancels the frame, and the next run is a clean one.
//
//   source -> a -> b -> c (sink)     b is a long job the first time, which the host cancels
#include <oskan/data_flow/DataFlow.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using namespace Oskan::DataFlow;

std::atomic<int> gStarted{0}; // nodes started in the current run
std::atomic<int> gFrames{0};  // frames that ended, cancelled or not

// [guide:async-callbacks]
bool countStart(Node*) { ++gStarted; return true; } // true: the node may be processed
bool countFrame(void*) { ++gFrames; return true; }  // called at the end of every frame that started
// [guide:end]

// Adds 1 to its producer's number (the source offers 0), working for workMs milliseconds. When
// cancelled it stops and publishes nothing, so that its consumers are not processed.
struct Stage : Node
{
    Stage(const char* name, Stage* producer) : Node(name), in("in", this), out("out", this)
    {
        addOutput(&out);
        if (producer == nullptr)
            return;
        addInput(&in);
        Connect(in, producer->out);
    }

    bool running() const { return controller()->controllerStatus() == Controller::eRunning; }

    void internalProcess() override
    {
        for (int ms = 0; ms < workMs && running(); ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (running())
            out.publish(numberOfInputs() == 0 ? 0 : in.value() + 1);
    }

    Kit::TypedInputConnector<int> in;
    Kit::TypedOutputConnector<int> out;
    int workMs = 0;
};

int main()
{
    const Kit::CoreLibraryGuard core;
    AutoInitializer framework;
    Stage source("source", nullptr), a("a", &source), b("b", &a), c("c", &b);
    Controller controller; // destroyed first: it waits for its frames
    for (Stage* stage : {&source, &a, &b, &c})
        controller.addNode(stage);
    controller.setSinkNode(&c);
    controller.registerProcessingCallback(&countStart);
    controller.registerProcessingCompletedCallback(&countFrame, nullptr);

    b.workMs = 10000;
    // [guide:async-cancel-loop]
    controller.processAsync(); // returns at once
    for (int shown = 0; !controller.wait(0.05, 0.01);) // false: still running after 50 ms of polling
    {
        if (gStarted != shown)
            std::cout << "progress: " << (shown = gStarted) << " of 4 nodes started\n";
        if (gStarted == 3)
            controller.cancelProcess(); // b is at work; the next wait flushes the graph and resets
    }
    // [guide:end]
    std::cout << "cancelled: " << gStarted << " of 4 nodes started, " << gFrames << " frame ended\n";
    const bool cancelled = gStarted == 3 && gFrames == 1 && !c.out.hasData();

    b.workMs = 0;
    gStarted = 0;
    controller.processAsync();
    const bool completed = controller.wait(10.0, 0.01) && !controller.getException() && c.out.hasData();
    std::cout << "next run: " << gStarted << " of 4 nodes started, result " << (completed ? c.out.value() : -1)
              << "\n";
    return cancelled && completed && c.out.value() == 3 && gFrames == 2 ? 0 : 1;
}
