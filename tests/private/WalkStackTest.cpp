#include <oskan/data_flow/private/WalkStack.h>

#include <gtest/gtest.h>

using Oskan::DataFlow::WalkStack;

namespace {

// One walk at a time borrows the controller's stack and leaves its storage behind for the next;
// a walk that finds it lent uses a stack of its own.
TEST(WalkStack, LendsItsStorageToOneWalkAtATime)
{
    WalkStack shared;
    const WalkStack::Step* storage = nullptr;
    {
        WalkStack::Lease first(shared);
        first.steps().resize(100);
        storage = first.steps().data();
        WalkStack::Lease second(shared);
        EXPECT_NE(&second.steps(), &first.steps());
        EXPECT_TRUE(second.steps().empty());
        first.steps().clear();
    }
    WalkStack::Lease next(shared);
    EXPECT_TRUE(next.steps().empty());
    EXPECT_GE(next.steps().capacity(), 100u);
    EXPECT_EQ(next.steps().data(), storage) << "a warm walk reuses the storage";
}

} // namespace
