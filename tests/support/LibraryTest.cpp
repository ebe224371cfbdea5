#include "support/LibraryTest.h"

namespace OskanTest {

void LibraryTest::SetUp()
{
    // The shared scheduler is made through the core allocation and stays for the rest of the
    // process once a controller exists; creating it first keeps it out of the leak count.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Oskan::DataFlow::Controller::getNumberOfThreads());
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
