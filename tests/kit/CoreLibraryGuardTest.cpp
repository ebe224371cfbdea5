#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/kit/CoreLibraryGuard.h>

#include <oskan/core/CoreLibrary.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Oskan::Core::Library;
using Oskan::DataFlow::Kit::CoreLibraryGuard;

// Puts the core layer into the state a test needs and restores the state it found.
class CoreLibraryGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { wasStarted_ = Library::isInitialized(); }
    // Runs whatever state the test left, even when the core is already as it was found, so both
    // calls must tolerate being repeated.
    void TearDown() override { wasStarted_ ? Library::initialize() : Library::terminate(); }

private:
    bool wasStarted_ = false;
};

TEST_F(CoreLibraryGuardTest, AGuardThatStartedTheCoreStopsItAtTheEndOfItsScope)
{
    Library::terminate();
    {
        const CoreLibraryGuard guard;
        EXPECT_TRUE(guard.startedCore());
        EXPECT_TRUE(Library::isInitialized());
    }
    EXPECT_FALSE(Library::isInitialized());
}

TEST_F(CoreLibraryGuardTest, AGuardLeavesACoreStartedByOthersStarted)
{
    Library::initialize();
    {
        const CoreLibraryGuard guard;
        EXPECT_FALSE(guard.startedCore());
    }
    EXPECT_TRUE(Library::isInitialized());
}

TEST_F(CoreLibraryGuardTest, OfNestedGuardsOnlyTheOuterOneStopsTheCore)
{
    Library::terminate();
    {
        const CoreLibraryGuard outer;
        {
            // The outer guard has started the core by now, so this one finds it running and must
            // do nothing when it ends.
            const CoreLibraryGuard inner;
            EXPECT_FALSE(inner.startedCore());
        }
        EXPECT_TRUE(Library::isInitialized()) << "the inner guard did not start it, so it did not stop it";
    }
    EXPECT_FALSE(Library::isInitialized());
}

// A guard that ends while the framework is started (declared after it) leaves the core started,
// so that the framework's own stop still works instead of failing quietly for good.
TEST_F(CoreLibraryGuardTest, AGuardEndingBeforeTheFrameworkLeavesTheCoreForItsStop)
{
    Library::terminate();
    std::optional<Oskan::DataFlow::AutoInitializer> framework;
    {
        const CoreLibraryGuard guard;
        EXPECT_TRUE(guard.startedCore());
        framework.emplace();
    }
    EXPECT_TRUE(Library::isInitialized()) << "the framework still needs the core to stop";
    framework.reset();
    EXPECT_FALSE(Oskan::DataFlow::Library::isInitialized()) << "the framework stopped";
    Library::terminate();
}

} // namespace
