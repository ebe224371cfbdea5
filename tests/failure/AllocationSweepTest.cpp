#include "failure/AllocationSweep.h"
#include "failure/HeaderSites.h"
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
    const std::vector<FailedAllocation> failed = sweep(GetParam());
    EXPECT_FALSE(HasFailure()) << GetParam().name << ": " << failed.size() << " allocations made to fail";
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

bool isHeader(const std::string& file)
{
    return endsWith(file, ".h");
}

// Names each allocation of OskanAllocator that no mark named by the innermost library header on
// its stack: the templates and inline functions of the installed headers carry no marks. The
// library's own source files mark theirs, so a source file there is a missing mark.
void addStackNamedSites(const std::vector<Stack>& stacks, const std::vector<std::string>& cases,
                        std::set<SiteKey>& failed)
{
    const std::string library = OSKAN_LIBRARY_SOURCE_DIR;
    const std::vector<SourcePlace> places = innermostPlaces(stacks, library, library + "/core");
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        if (isHeader(places[i].file))
            failed.insert(SiteKey(places[i].file, codeLineOf(places[i].file, places[i].line)));
        else
            ADD_FAILURE() << cases[i] << ": a container or string grew without an OSKAN_ALLOCATING mark at "
                          << (places[i].file.empty() ? "<no library code on the stack that addr2line could name>"
                                                     : places[i].file)
                          << ":" << places[i].line;
    }
}

std::set<SiteKey> sitesMadeToFail()
{
    std::set<SiteKey> failed;
    std::vector<Stack> unmarked;
    std::vector<std::string> unmarkedCases;
    for (const SweepCase& sweepCase : allSweepCases())
    {
        for (const FailedAllocation& allocation : sweep(sweepCase))
        {
            const Site& site = allocation.site;
            const std::string file = sourcePath(site.file != nullptr ? site.file : "", OSKAN_PROJECT_DIR);
            if (!endsWith(file, "oskan/core/OskanAllocator.h"))
                failed.insert(SiteKey(file, site.line));
            else
            {
                unmarked.push_back(allocation.stack);
                unmarkedCases.push_back(sweepCase.name);
            }
        }
    }
    addStackNamedSites(unmarked, unmarkedCases, failed);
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
    std::vector<TaggedSite> sites = findTaggedSites(OSKAN_LIBRARY_SOURCE_DIR, problems);
    const std::vector<TaggedSite> headerSites = findHeaderSites(OSKAN_LIBRARY_SOURCE_DIR, problems);
    sites.insert(sites.end(), headerSites.begin(), headerSites.end());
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
