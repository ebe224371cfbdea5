// The headers' reference comments as the reference shows them: an overload set is a member group
// (///@{ ... ///@}) with one comment that the reference gives every member, so no declaration
// repeats the comment of the one before it; and Node's members that the library never calls, or
// only stores for the host, stand in named groups of their own, apart from its protocol.
#include "docs/TextFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OskanDocsTest;
namespace fs = std::filesystem;

// A declaration that a "///" comment documents.
struct DocumentedDeclaration
{
    std::string comment;     // the comment's lines, without "///" and without group markers
    std::string declaration; // the first line of the declaration, trimmed
    std::size_t line;        // counted from 1
    std::string group;       // the title of the named member group around it, or empty
};

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The documented declarations of a header, in order. A member group's markers ("/// @name ...",
// "///@{", "///@}") are not part of any comment; an unnamed group has an empty title.
std::vector<DocumentedDeclaration> documentedDeclarations(const fs::path& header)
{
    static const std::string title = "/// @name ";
    std::vector<DocumentedDeclaration> found;
    std::string comment;
    std::string pendingTitle;
    std::string group;
    const Lines lines = linesOf(header);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string text = trimmed(lines[i]);
        if (startsWith(text, title))
            pendingTitle = text.substr(title.size());
        else if (text == "///@{")
            group = std::exchange(pendingTitle, std::string());
        else if (text == "///@}")
            group.clear();
        else if (startsWith(text, "///") && !startsWith(text, "///<"))
            comment += text.substr(3) + "\n";
        else
        {
            if (!comment.empty() && !text.empty())
                found.push_back({comment, text, i + 1, group});
            comment.clear();
        }
    }
    return found;
}

// Every header of the libraries but the framework's private part, which is never installed.
std::vector<fs::path> publicHeaders()
{
    std::vector<fs::path> headers;
    const fs::path root = projectDir() / "source" / "oskan";
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry)
    {
        if (entry->is_directory() && entry->path().filename() == "private")
            entry.disable_recursion_pending();
        else if (entry->is_regular_file() && entry->path().extension() == ".h")
            headers.push_back(entry->path());
    }
    return headers;
}

TEST(HeaderComments, NoDeclarationRepeatsTheCommentBeforeIt)
{
    const std::vector<fs::path> headers = publicHeaders();
    ASSERT_FALSE(headers.empty());
    for (const fs::path& header : headers)
    {
        const std::vector<DocumentedDeclaration> declarations = documentedDeclarations(header);
        for (std::size_t i = 1; i < declarations.size(); ++i)
            EXPECT_NE(declarations[i].comment, declarations[i - 1].comment)
                << header.string() << ":" << declarations[i].line << " repeats the comment of line "
                << declarations[i - 1].line << ": make the overload set a member group with one comment";
    }
}

// Where a member of Node stands on its reference page: the title of its named group, or empty
// for the members that the library calls or reads.
struct NodeMemberPlace
{
    const char* declaration;
    const char* group;
};

constexpr char kKeptForHosts[] = "Kept for hosts that override them; the library never calls them";
constexpr char kStoredForTheHost[] = "Stored for the host; the library never reads them";

const NodeMemberPlace kNodeMemberPlaces[] = {
    {"virtual void emit();", kKeptForHosts},
    {"virtual bool canEmit() const;", kKeptForHosts},
    {"virtual bool hasBufferChanged();", kKeptForHosts},
    {"virtual void wait();", kKeptForHosts},
    {"std::uint32_t priority() const;", kStoredForTheHost},
    {"void setPriority(unsigned int priority);", kStoredForTheHost},
    {"teColor color() const;", kStoredForTheHost},
    {"void setColor(teColor color);", kStoredForTheHost},
    {"bool getUpdateFlag() const;", kStoredForTheHost},
    {"void setUpdateFlag(bool update);", kStoredForTheHost},
    {"virtual void setController(Controller& controller);", ""},
    {"virtual void flush();", ""},
    {"virtual bool isReady() const;", ""},
    {"virtual void processSlice(std::size_t begin, std::size_t end);", ""},
    {"virtual BlockedRange rangeToProcess() const;", ""},
    {"bool isProcessing() const;", ""},
};

TEST(HeaderComments, NodesHostOnlyMembersStandInGroupsOfTheirOwn)
{
    const std::vector<DocumentedDeclaration> declarations =
        documentedDeclarations(projectDir() / "source/oskan/data_flow/nodes/Node.h");
    for (const NodeMemberPlace& place : kNodeMemberPlaces)
    {
        SCOPED_TRACE(place.declaration);
        std::size_t matches = 0;
        for (const DocumentedDeclaration& declaration : declarations)
            if (declaration.declaration == place.declaration)
            {
                ++matches;
                EXPECT_EQ(declaration.group, place.group);
            }
        EXPECT_EQ(matches, 1u) << "documented once in Node.h";
    }
}

} // namespace
