#include "librarian/LibrarianTestTypes.h"
#include "support/Sanitizers.h"

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

namespace {

using namespace OskanTest;

Node* makeNothing(NodeTargetType)
{
    return nullptr;
}

// A host that makes a record with plain new hands the librarian a block that the core layer did
// not give out. The librarian releases it through the core when it is cleared: that release
// stops the process and names the librarian's line, before the heap or the live count is harmed.
TEST(ForeignRecordDeathTest, APlainNewRecordStopsTheProcessWhereTheLibrarianReleasesIt)
{
    if (kThreadSanitizer)
        GTEST_SKIP() << kReleaseGuardUnderThreadSanitizer;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Oskan::Core::Library::initialize();
            Oskan::DataFlow::Library::initialize();
            Oskan::DataFlow::NodeLibrarian::Instance()->add(makeNothing, new NodeMetaData("Blur", "filters", "oskan"));
            Oskan::DataFlow::Library::terminate();
        },
        "the release at .*NodeLibrarian.cpp:[0-9]+ .*is not a live block of the core allocation");
}

} // namespace
