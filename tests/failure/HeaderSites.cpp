/*
 * Finds the line numbers of listed pieces of code by reading the library's headers as text.
 * `findHeaderSites` searches the file of each table entry and accepts an entry that matches
 * exactly one line; anything else becomes a message in `problems`. `codeLineOf` works separately
 * from the table and moves a line that holds no code up to the nearest one that does. Files are
 * read anew on each call, and one that cannot be opened counts as having no lines.
 */
#include "failure/HeaderSites.h"

#include <fstream>

namespace OskanTest {

namespace {

// A site by its file (below the library's source folder) and a piece of code on its line alone.
struct HeaderSite
{
    // Both members point to string literals, which live as long as the program, so the table owns
    // nothing.
    const char* file;
    const char* code;
};

// A piece is matched character by character, spaces included, and has to lie within one line.
// After an edit or a new line break in a header its entry must follow, or `findHeaderSites`
// reports it as found on 0 lines.
const HeaderSite kHeaderSites[] = {
    {"data_flow/ForeignText.h", "return String(text.data(), text.size());"},
    {"data_flow/ListGrowth.h", "list.reserve(std::max(needed, 2 * list.capacity()));"},
    {"data_flow/kit/ChoiceParameter.h", "OskanAllocator<ChoiceParameter>()"},
    {"data_flow/kit/ChoiceParameter.h", "this->refuse(this->name() + \" \" + listOf(choices_));"},
    {"data_flow/kit/ChoiceParameter.h", "choices_(other.choices_)"},
    {"data_flow/kit/ChoiceParameter.h", "values.reserve(choices.size());"},
    {"data_flow/kit/ChoiceParameter.h", "values.emplace_back(choice.first, String(choice.second));"},
    {"data_flow/kit/ChoiceParameter.h", "list += (&value == &values.front() ? \"\" : \", \") + value.second;"},
    {"data_flow/kit/ChoiceParameter.h", "return [values](const T& value)"},
    {"data_flow/kit/FanOutOutput.h",
     "explicit Branch(FanOutOutput& owner) : OutputConnector(owner.name_, owner.pNode_)"},
    {"data_flow/kit/FanOutOutput.h", "Branch& branch = branches_.emplace_back(*this);"},
    {"data_flow/kit/ValueCheck.h", "explicit Callable(F&& f) : function(std::forward<F>(f))"},
    {"data_flow/kit/ValueCheck.h", "static String copied(std::string_view text)"},
    {"data_flow/kit/ValueChecks.h", "\"must be greater than \" + toText(bound)"},
    {"data_flow/kit/ValueChecks.h", "\"must be at least \" + toText(bound)"},
    {"data_flow/kit/ValueChecks.h", "\"must be less than \" + toText(bound)"},
    {"data_flow/kit/ValueChecks.h", "\"must be at most \" + toText(bound)"},
    {"data_flow/kit/ValueChecks.h", "\"must be between \" + toText(low)"},
    {"data_flow/kit/ValueParameter.h", "value_ = value;"},
    {"data_flow/kit/ValueParameter.h", "return phrase.empty() ? phrase : name() + \" \" + phrase;"},
    {"data_flow/kit/ValueParameter.h", "OskanAllocator<ValueParameter>()"},
    {"data_flow/kit/ValueParameter.h", "refusal_ = name() + \" cannot take the value of \" + other"},
    {"data_flow/kit/ValueParameter.h", "T parsed(value_);"},
    {"data_flow/kit/ValueParameter.h", "refusal_ = name() + \" cannot be read from \\\"\" + text"},
    {"data_flow/kit/ValueParameter.h", "value_(other.value_)"},
    {"data_flow/kit/ValueParameter.h", "phrase += separator + toText(enumerator);"},
    {"data_flow/kit/ValueText.h", "TextInputStream stream{String(text.data(), text.size())};"},
    {"data_flow/kit/ValueText.h", "return String(std::istreambuf_iterator<char>(stream)"},
    {"data_flow/kit/ValueText.h", "stream.write(value.data(), static_cast<std::streamsize>(value.size()));"},
    {"data_flow/kit/ValueText.h", "value.assign(text.data(), text.size());"},
    {"data_flow/kit/ValueText.h", "return stream.str();"},
};

std::vector<std::string> linesOf(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

bool holdsCode(const std::string& line)
{
    // A line such as "    };" or an empty one holds no code, while "} else {" does. A line with
    // just a comment counts as code, since comments are not removed here.
    return line.find_first_not_of(" \t{};") != std::string::npos;
}

std::vector<TaggedSite> linesWith(const std::string& file, const std::string& code)
{
    std::vector<TaggedSite> lines;
    std::ifstream stream(file);
    std::string line;
    // The search ends at the first "//", so a piece quoted in a comment is no match; without a
    // "//" the whole line is searched. Numbers start at 1, a line counts once even if it holds the
    // piece twice, and the site keeps the full line with its comment.
    for (int number = 1; std::getline(stream, line); ++number)
        if (line.substr(0, line.find("//")).find(code) != std::string::npos)
            lines.push_back(TaggedSite{file, number, line});
    return lines;
}

} // namespace

int codeLineOf(const std::string& file, int line)
{
    const std::vector<std::string> lines = linesOf(file);
    while (line > 1 && line <= static_cast<int>(lines.size()) && !holdsCode(lines[line - 1]))
        --line;
    return line;
}

std::vector<TaggedSite> findHeaderSites(const std::string& folder, std::vector<std::string>& problems)
{
    std::vector<TaggedSite> sites;
    for (const HeaderSite& site : kHeaderSites)
    {
        const std::string file = normalPath(folder + "/" + site.file);
        const std::vector<TaggedSite> lines = linesWith(file, site.code);
        // Two matches are refused like none, since either could be the site that is meant.
        // Messages are appended to `problems`; what the caller already had there stays.
        if (lines.size() == 1)
            sites.push_back(lines.front());
        else
            problems.push_back(file + ": \"" + site.code + "\" is on " + std::to_string(lines.size()) +
                               " lines, not on one");
    }
    return sites;
}

} // namespace OskanTest
