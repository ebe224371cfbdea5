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

// The first argument of the argument list `arguments` (up to its first comma outside brackets
// and literals).
std::string firstArgument(const std::string& arguments)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        if (inString && arguments[i] == '\\')
            ++i;
        else if (arguments[i] == '"')
            inString = !inString;
        else if (!inString && (arguments[i] == '(' || arguments[i] == '[' || arguments[i] == '{'))
            ++depth;
        else if (!inString && (arguments[i] == ')' || arguments[i] == ']' || arguments[i] == '}'))
            --depth;
        else if (!inString && depth == 0 && arguments[i] == ',')
            return arguments.substr(0, i);
    }
    return arguments;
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

// The literals of `text` joined, as the compiler joins adjacent string literals.
std::string joinedLiterals(const std::string& text)
{
    std::string joined;
    for (const std::string& literal : literalsIn(text))
        joined += literal;
    return joined;
}

void addCheckTexts(const std::string& code, std::set<std::string>& texts)
{
    static const std::regex check(
        R"(\b(OSKAN_CHECK|OSKAN_ENFORCE|OSKAN_RANGE_CHECK|OSKAN_CHECK_TEXT|OSKAN_CHECK_WHERE|OSKAN_CHECK_TEXT_WHERE)\s*\()");
    for (auto match = std::sregex_iterator(code.begin(), code.end(), check); match != std::sregex_iterator(); ++match)
    {
        const std::string name = (*match)[1].str();
        const std::string arguments = argumentsAt(code, match->position() + match->length() - 1);
        if (name == "OSKAN_CHECK")
            texts.insert(stringised(arguments));
        else if (name == "OSKAN_CHECK_WHERE")
            texts.insert(stringised(firstArgument(arguments)));
        else if (name == "OSKAN_CHECK_TEXT_WHERE")
            texts.insert(joinedLiterals(firstArgument(arguments.substr(firstArgument(arguments).size() + 1))));
        else if (name == "OSKAN_ENFORCE")
            texts.insert("Enforce " + stringised(arguments));
        else if (name == "OSKAN_RANGE_CHECK")
            texts.insert("Range error: " + stringised(arguments));
        else if (!literalsIn(arguments).empty())
            texts.insert(literalsIn(arguments).back());
    }
}

// The text that follows the source line in a call, as in `ParameterException(__FILE__, __LINE__,
// "!bDuplicate")`: string literals, or a constant of the same file that holds them
// (`storableForeignFailure(__FILE__, __LINE__, kLeftCancelled)`). Other expressions are texts made
// at run time and are left out.
void addTextsAfterSourceLines(const std::string& code, std::set<std::string>& texts)
{
    static const std::regex afterLine(R"re(__LINE__\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+|\w+\s*[,)]))re");
    for (auto match = std::sregex_iterator(code.begin(), code.end(), afterLine); match != std::sregex_iterator();
         ++match)
    {
        const std::string argument = (*match)[1].str();
        if (argument.front() == '"')
        {
            texts.insert(joinedLiterals(argument));
            continue;
        }
        const std::string name = argument.substr(0, argument.find_first_of(" \t\n,)"));
        const std::regex definition("\\b" + name + R"re(\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re");
        std::smatch value;
        if (std::regex_search(code, value, definition))
            texts.insert(joinedLiterals(value[1].str()));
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
        addCheckTexts(code, texts);
        addTextsAfterSourceLines(code, texts);
        if (entry.path().filename() == "CPURuntimeException.cpp")
            for (const std::string& literal : literalsIn(code))
                if (literal.rfind("CPU runtime exception", 0) == 0)
                    texts.insert(literal);
    }
    return texts;
}

} // namespace OskanDocsTest
