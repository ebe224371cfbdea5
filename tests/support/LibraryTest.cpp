#include "support/LibraryTest.h"

namespace OskanTest {

void LibraryTest::SetUp()
{
    liveAtStart_ = Oskan::Core::liveAllocations();
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
}

void LibraryTest::TearDown()
{
    if (Oskan::DataFlow::Library::isInitialized())
        Oskan::DataFlow::Library::terminate();
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveAtStart_) << "blocks of the core allocation leaked";
}

} // namespace OskanTest
