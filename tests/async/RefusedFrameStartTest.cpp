// A frame start that oneTBB refuses. This program defines oneTBB's small-object allocation entry
// itself: the dynamic linker binds the libraries' calls to this definition, which hands them on to
// oneTBB's own (found with dlsym(RTLD_NEXT)) unless the calling thread asked for a refusal.
#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <oneapi/tbb/detail/_small_object_pool.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

using SmallObjectAllocate = void* (*)(tbb::detail::d1::small_object_pool*&, std::size_t);

// The mangled name of tbb::detail::r1::allocate(small_object_pool*&, std::size_t).
const char* const kAllocateSymbol = "_ZN3tbb6detail2r18allocateERPNS0_2d117small_object_poolEm";

thread_local bool t_refuseNextTask = false;
std::atomic<int> gRefusedTasks{0};

SmallObjectAllocate oneTbbAllocate()
{
    static const SmallObjectAllocate allocate = [] {
        void* symbol = dlsym(RTLD_NEXT, kAllocateSymbol);
        if (symbol == nullptr)
        {
            std::fprintf(stderr, "oneTBB's %s was not found\n", kAllocateSymbol);
            std::abort();
        }
        return reinterpret_cast<SmallObjectAllocate>(symbol);
    }();
    return allocate;
}

} // namespace

namespace tbb {
namespace detail {
namespace r1 {

// Exported (the tests build with hidden symbols), so that the libraries' calls bind to it.
__attribute__((visibility("default"))) void* allocate(d1::small_object_pool*& pool, std::size_t bytes)
{
    if (t_refuseNextTask)
    {
        t_refuseNextTask = false;
        ++gRefusedTasks;
        throw std::bad_alloc();
    }
    return oneTbbAllocate()(pool, bytes);
}

} // namespace r1
} // namespace detail
} // namespace tbb

using namespace OskanTest;

namespace {

using RefusedFrameStartTest = LibraryTest;

// oneTBB's refusal of the frame's task reaches the host as the check of a task that did not
// result; no frame runs, the status is what it was, and the next start runs normally.
TEST_F(RefusedFrameStartTest, ARefusedTaskThrowsTheNewTaskCheckAndStartsNothing)
{
    Chain chain({"A", "B"});
    ProbeController controller;
    chain.addTo(controller);
    Completion completion;
    controller.registerProcessingCompletedCallback(&Completion::record, &completion);

    t_refuseNextTask = true;
    EXPECT_EQ(internalErrorText([&] { controller.processAsync(); }), "Enforce new_task != NULL");
    t_refuseNextTask = false;
    ASSERT_EQ(gRefusedTasks.load(), 1) << "the start asked oneTBB for its task";
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    EXPECT_TRUE(controller.wait(60.0, 0.0));
    EXPECT_EQ(controller.frames.load(), 0);
    EXPECT_EQ(completion.calls.load(), 0);
    EXPECT_EQ(chain.sink().processCount(), 0);

    controller.processAsync();
    EXPECT_TRUE(controller.wait(60.0, 0.0));
    EXPECT_EQ(controller.frames.load(), 1);
    EXPECT_EQ(completion.calls.load(), 1);
    EXPECT_EQ(chain.sink().processCount(), 1);
    EXPECT_FALSE(controller.getException());
}

} // namespace
