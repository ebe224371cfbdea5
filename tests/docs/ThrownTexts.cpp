#include "docs/ThrownTexts.h"

#include "docs/TextFiles.h"

#include <regex>
#include <sstream>

namespace OskanDocsTest {
namespace {

// `line` without its // comment (a // inside a string literal stays).
std::string withoutComment(const std::string& line)
{
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (inString && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            inString = !inString;
        else if (!inString && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

// The code of a source file: comments and preprocessor lines left out, lines joined.
std::string codeOf(const std::filesystem::path& file)
{
    std::string code;
    for (const std::string& line : linesOf(file))
        if (trimmed(line).rfind("#", 0) != 0)
            code += withoutComment(line) + "\n";
    return code;
}

// The text between the parenthesis at `open` and its partner; empty when it has none.
std::string argumentsAt(const std::string& code, std::size_t open)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = open; i < code.size(); ++i)
    {
        if (inString && code[i] == '\\')
            ++i;
        else if (code[i] == '"')
            inString = !inString;
        else if (!inString && code[i] == '(')
            ++depth;
        else if (!inString && code[i] == ')' && --depth == 0)
            return code.substr(open + 1, i - open - 1);
    }
    return std::string();
}

// The condition as the preprocessor stringises it: white space runs become one space.
std::string stringised(const std::string& condition)
{
    std::istringstream words(condition);
    std::string text;
    for (std::string word; words >> word;)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

std::vector<std::string> literalsIn(const std::string& text)
{
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> literals;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), literal); match != std::sregex_iterator(); ++match)
        literals.push_back((*match)[1].str());
    return literals;
}

void addTextsOf(const std::string& code, std::set<std::string>& texts)
{
    // A check, or an exception made by a constructor call or by a variable's declaration.
    static const std::regex call(
        R"(\b(OSKAN_CHECK|OSKAN_ENFORCE|OSKAN_RANGE_CHECK|OSKAN_CHECK_TEXT|\w*Exception(?:\s+\w+)?)\s*\()");
    for (auto match = std::sregex_iterator(code.begin(), code.end(), call); match != std::sregex_iterator(); ++match)
    {
        const std::string name = (*match)[1].str();
        const std::string arguments = argumentsAt(code, match->position() + match->length() - 1);
        if (name == "OSKAN_CHECK")
            texts.insert(stringised(arguments));
        else if (name == "OSKAN_ENFORCE")
            texts.insert("Enforce " + stringised(arguments));
        else if (name == "OSKAN_RANGE_CHECK")
            texts.insert("Range error: " + stringised(arguments));
        else if (name == "OSKAN_CHECK_TEXT" && !literalsIn(arguments).empty())
            texts.insert(literalsIn(arguments).back());
        else if (const std::size_t line = arguments.find("__LINE__"); line != std::string::npos)
            for (const std::string& literal : literalsIn(arguments.substr(line)))
                texts.insert(literal);
    }
}

} // namespace

std::set<std::string> thrownTexts(const std::filesystem::path& root)
{
    std::set<std::string> texts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string code = codeOf(entry.path());
        addTextsOf(code, texts);
        if (entry.path().filename() == "CPURuntimeException.cpp")
            for (const std::string& literal : literalsIn(code))
                if (literal.rfind("CPU runtime exception", 0) == 0)
                    texts.insert(literal);
    }
    return texts;
}

} // namespace OskanDocsTest
