// Kit::describeException: one line with the kind, the file and line, the text and, when there is
// one, the context; the library's own files relative to its source tree, a host's as given.
#include "support/LibraryTest.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

namespace {

using namespace Oskan::DataFlow;

using ExceptionDescription = OskanTest::LibraryTest;

// A node that works in slices without saying how: the default processSlice refuses.
struct SliceNode : Node
{
    SliceNode() : Node("Slices") {}
};

// The exception `action` throws, described; fails the test when it throws none.
template <class Action>
std::string describedFailureOf(Action action)
{
    try
    {
        action();
    }
    catch (const std::exception& exception)
    {
        return Kit::describeException(exception);
    }
    ADD_FAILURE() << "no exception";
    return std::string();
}

TEST_F(ExceptionDescription, OneLineWithWhereItHappened)
{
    const Oskan::InternalException hostCheck("host/main.cpp", 12, "frame ready", "node Blur [3]");
    const Oskan::ParameterException hostRefusal("/abs/host.cpp", 7, "bad value");
    const Oskan::CPURuntimeException timeout(Oskan::CPURuntimeException::eTimeout, "host.cpp", 3);
    std::ostringstream timeoutText;
    timeout.write(timeoutText);
    const struct
    {
        const std::exception& exception;
        std::string line;
    } cases[] = {
        {hostCheck, "InternalException at host/main.cpp:12: frame ready (node Blur [3])"},
        {hostRefusal, "ParameterException at /abs/host.cpp:7: bad value"}, // no context, no parentheses
        {timeout, timeoutText.str()},
        {std::runtime_error("disk full"), "disk full"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kit::describeException(c.exception), c.line);
    EXPECT_STREQ(hostCheck.file(), "host/main.cpp") << "a host's file is returned as given";
}

// The library's own throw names its file relative to the source tree, and its context.
TEST_F(ExceptionDescription, TheLibrarysOwnThrowNamesItsFileRelativeToTheSourceTree)
{
    SliceNode node;
    const std::string line = describedFailureOf([&node] { node.processSlice(0, 1); });
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(InternalException at source/oskan/data_flow/nodes/Node\.cpp:\d+: 0 )"
                                          R"(\(node Slices \[0\]\))")))
        << line;
}

// A value refused when the parameter is made: the exception names the parameter.
TEST_F(ExceptionDescription, ARefusedInitialValueNamesTheParameter)
{
    try
    {
        Kit::ValueParameter<double> sigma("sigma", "blur radius", -1.0, Kit::greaterThan(0.0));
        ADD_FAILURE() << "no exception";
    }
    catch (const Oskan::ParameterException& exception)
    {
        EXPECT_STREQ(exception.what(), "sigma must be greater than 0");
        EXPECT_STREQ(exception.context(), "parameter sigma");
        EXPECT_NE(Kit::describeException(exception).find(": sigma must be greater than 0 (parameter sigma)"),
                  std::string::npos);
    }
}

} // namespace
