// The README's table of exception texts lists every text that the library's sources throw, and
// nothing that they no longer throw.
#include "docs/TextFiles.h"
#include "docs/ThrownTexts.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace OskanDocsTest;

// The lines of the README's section "Exception texts".
Lines tableSection()
{
    Lines section;
    bool inSection = false;
    for (const std::string& line : linesOf(projectDir() / "README.md"))
    {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Exception texts";
        else if (inSection)
            section.push_back(line);
    }
    return section;
}

// The texts in backticks of the first cell of every row of the table.
std::set<std::string> listedTexts(const Lines& section)
{
    static const std::regex quoted("`([^`]+)`");
    std::set<std::string> listed;
    for (const std::string& line : section)
    {
        if (line.rfind("| ", 0) != 0)
            continue;
        const std::string cell = line.substr(2, line.find(" |", 1) - 2);
        for (auto match = std::sregex_iterator(cell.begin(), cell.end(), quoted); match != std::sregex_iterator();
             ++match)
            listed.insert((*match)[1].str());
    }
    return listed;
}

TEST(ExceptionTextTable, ListsEveryTextTheSourcesThrow)
{
    const std::set<std::string> thrown = thrownTexts(projectDir() / "source");
    // The scanner finds the texts the documents promise, so that an empty table cannot pass.
    for (const char* known :
         {"pSink", "ConnectorsAreCompatible(out, in)", "Cycle of links: the node is its own producer",
          "wait inside a frame of its own controller", "!bDuplicate", "Range error: iInput < aInputs_.size()",
          "Enforce root != NULL", "Enforce new_task != NULL"})
        EXPECT_EQ(thrown.count(known), 1u) << "the scanner missed " << known;
    const std::set<std::string> listed = listedTexts(tableSection());
    ASSERT_FALSE(listed.empty()) << "README.md has no section \"Exception texts\" with a table";
    for (const std::string& text : thrown)
        EXPECT_EQ(listed.count(text), 1u) << "README.md's table of exception texts lacks `" << text << "`";
}

TEST(ExceptionTextTable, ListsNoTextTheSourcesDoNotThrow)
{
    const std::set<std::string> thrown = thrownTexts(projectDir() / "source");
    for (const std::string& text : listedTexts(tableSection()))
        EXPECT_EQ(thrown.count(text), 1u) << "README.md's table lists `" << text << "`, which no source throws";
}

} // namespace
