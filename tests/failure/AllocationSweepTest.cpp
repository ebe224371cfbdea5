#include "failure/AllocationSweep.h"
#include "failure/SweepFixtures.h"
#include "failure/TaggedSites.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/CoreLibrary.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>
#include <utility>

using namespace OskanTest;

namespace {

// The shared scheduler is made first, so that it stays out of the sweep's count of live blocks.
void startCore()
{
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Controller::getNumberOfThreads());
    Oskan::Core::Library::initialize();
}

class AllocationSweep : public ::testing::TestWithParam<SweepCase>
{
protected:
    void SetUp() override { startCore(); }
};

std::string testName(const ::testing::TestParamInfo<SweepCase>& info)
{
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace

// Every allocation of the operation fails in turn: the caller gets std::bad_alloc (or, inside a
// frame or a loop, a stored failure), the operation's guarantee holds, links stay consistent,
// and nothing leaks.
TEST_P(AllocationSweep, EveryFailedAllocationIsSurvived)
{
    const std::vector<Site> sites = sweep(GetParam());
    EXPECT_FALSE(HasFailure()) << GetParam().name << ": " << sites.size() << " allocations made to fail";
}

INSTANTIATE_TEST_SUITE_P(Library, AllocationSweep, ::testing::ValuesIn(allSweepCases()), testName);

namespace {

// Tagged sites that no test can make fail, each with its reason. A site is named by its file
// (the end of its path) and a piece of its code.
struct UnreachableSite
{
    const char* file;
    const char* code;
    const char* reason;
};

const UnreachableSite kUnreachableSites[] = {
    {"data_flow/private/ExceptionCopy.cpp", "gUncopiedFailurePointer",
     "made while the library is loaded, before any test can arm a failure"},
    {"data_flow/private/ExceptionCopy.cpp", "gFailedCopyPointer",
     "made while the library is loaded, before any test can arm a failure"},
};

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const UnreachableSite* excuse(const TaggedSite& site)
{
    for (const UnreachableSite& unreachable : kUnreachableSites)
        if (endsWith(site.file, unreachable.file) && site.code.find(unreachable.code) != std::string::npos)
            return &unreachable;
    return nullptr;
}

using SiteKey = std::pair<std::string, int>;

std::set<SiteKey> sitesMadeToFail()
{
    std::set<SiteKey> failed;
    for (const SweepCase& sweepCase : allSweepCases())
    {
        for (const Site& site : sweep(sweepCase))
        {
            const std::string file = sourcePath(site.file != nullptr ? site.file : "", OSKAN_PROJECT_DIR);
            if (endsWith(file, "oskan/core/OskanAllocator.h"))
                ADD_FAILURE() << sweepCase.name << ": a container or string grew without an OSKAN_ALLOCATING mark";
            failed.insert(SiteKey(file, site.line));
        }
    }
    return failed;
}

} // namespace

// Lists the library's tagged allocation sites from its source and checks that the sweep made
// every one of them fail, but for the sites listed above as unreachable.
TEST(AllocationSites, EveryTaggedSiteOfTheLibraryIsMadeToFail)
{
    startCore();
    const std::set<SiteKey> failed = sitesMadeToFail();
    std::vector<std::string> problems;
    const std::vector<TaggedSite> sites = findTaggedSites(OSKAN_LIBRARY_SOURCE_DIR, problems);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    ASSERT_FALSE(sites.empty());

    std::size_t madeToFail = 0;
    std::set<const UnreachableSite*> excused;
    for (const TaggedSite& site : sites)
    {
        const bool reached = failed.count(SiteKey(site.file, site.line)) != 0;
        if (const UnreachableSite* unreachable = excuse(site))
        {
            excused.insert(unreachable);
            EXPECT_FALSE(reached) << site.file << ":" << site.line << " is listed as unreachable but was made to fail";
            continue;
        }
        madeToFail += reached ? 1 : 0;
        EXPECT_TRUE(reached) << "never made to fail: " << site.file << ":" << site.line << ":" << site.code;
    }
    EXPECT_EQ(excused.size(), std::size(kUnreachableSites)) << "an entry of the unreachable list matches no site";

    // Every library site that failed is one of those listed: the listing misses none.
    const std::string library = normalPath(OSKAN_LIBRARY_SOURCE_DIR);
    for (const SiteKey& site : failed)
    {
        const bool listed = std::any_of(sites.begin(), sites.end(), [&](const TaggedSite& tagged) {
            return tagged.file == site.first && tagged.line == site.second;
        });
        if (site.first.compare(0, library.size(), library) == 0 && !endsWith(site.first, "OskanAllocator.h"))
        {
            EXPECT_TRUE(listed) << site.first << ":" << site.second << " failed but is not a listed site";
        }
    }
    std::cout << sites.size() << " tagged allocation sites, " << madeToFail << " made to fail, "
              << std::size(kUnreachableSites) << " unreachable\n";
    RecordProperty("tagged_sites", static_cast<int>(sites.size()));
    RecordProperty("made_to_fail", static_cast<int>(madeToFail));
}
