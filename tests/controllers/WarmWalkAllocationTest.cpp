#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/core/Allocation.h>

#include <algorithm>
#include <cstddef>
#include <functional>

using namespace OskanTest;

namespace {

using Walk = std::function<void(Controller&)>;

class WarmWalkTest : public LibraryTest
{};

// Once a controller has walked its graph, later walks reuse what the first one allocated: the
// live-block count read at every node in the middle of a walk stays what it was before the walk.
// A block that a walk holds while it runs and gives back at its end shows here too.
TEST_F(WarmWalkTest, WarmWalksAllocateNothing)
{
    struct Mode
    {
        const char* name;
        Walk run;
    };
    const Mode modes[] = {
        {"process", [](Controller& controller) { controller.process(); }},
        {"frame",
         [](Controller& controller) {
             controller.processAsync();
             ASSERT_TRUE(controller.wait(60.0, 0.0));
         }},
    };
    for (const Mode& mode : modes)
    {
        SCOPED_TRACE(mode.name);
        const Walk& run = mode.run;
        Chain chain(6, "Step");
        Controller controller;
        chain.addTo(controller);
        std::size_t mostDuringWalk = 0;
        for (std::size_t i = 0; i < chain.size(); ++i)
            chain.node(i).work = [&mostDuringWalk](TestNode&) {
                mostDuringWalk = std::max(mostDuringWalk, Oskan::Core::liveAllocations());
            };
        run(controller);
        ASSERT_TRUE(controller.flushGraph());

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(testing::Message() << "warm walk " << round);
            const std::size_t between = Oskan::Core::liveAllocations();
            mostDuringWalk = 0;
            run(controller);
            EXPECT_EQ(chain.sink().processCount(), round + 2);
            EXPECT_EQ(mostDuringWalk, between);
            EXPECT_EQ(Oskan::Core::liveAllocations(), between);
            ASSERT_TRUE(controller.flushGraph());
        }
    }
}

} // namespace
