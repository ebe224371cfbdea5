/*
 * Pins the wording of the runtime conditions and the empty strings that null arguments turn into.
 * The conditions are written as plain numbers and cast to the enumeration, so the table fixes the
 * numbering as well as the texts.
 */
#include <oskan/core/Core.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace Oskan;

TEST(ExceptionTexts, EveryRuntimeConditionHasItsOwnText)
{
    struct Case
    {
        int condition;
        const char* text;
    };
    // 0 to 6 are the conditions in use; 7 and -1 lie just outside both ends and must share the
    // text of 0 instead of reading past a table.
    const Case cases[] = {
        {0, "CPU runtime exception (unknown condition)"},
        {1, "CPU runtime exception (condition 1: out of memory)"},
        {2, "CPU runtime exception (condition 2: invalid argument)"},
        {3, "CPU runtime exception (condition 3: input or output failed)"},
        {4, "CPU runtime exception (condition 4: timeout)"},
        {5, "CPU runtime exception (condition 5: cancelled)"},
        {6, "CPU runtime exception (condition 6: processing failed with a foreign exception)"},
        {7, "CPU runtime exception (unknown condition)"},
        {-1, "CPU runtime exception (unknown condition)"},
    };
    for (const Case& test : cases)
    {
        // Named by number, because three rows have the same text.
        SCOPED_TRACE(testing::Message() << "condition " << test.condition);
        const CPURuntimeException exception(static_cast<CPURuntimeException::ExceptionCondition>(test.condition),
                                            "c.cpp", 12);
        EXPECT_EQ(exception.condition(), test.condition);
        EXPECT_STREQ(exception.what(), test.text);
        std::ostringstream written;
        exception.write(written);
        // This class writes its text first and the place after it, without a class name, unlike
        // InternalException, which writes name, place and then text.
        EXPECT_EQ(written.str(), std::string(test.text) + " at c.cpp:12");
    }
}

// A null text or file is read as an empty one; nothing dereferences it.
TEST(ExceptionTexts, NullTextsAreEmpty)
{
    EXPECT_STREQ(ExceptionBase(nullptr).what(), "");
    EXPECT_STREQ(LogicalException(nullptr).what(), "");

    const InternalException internal(nullptr, 3, nullptr);
    EXPECT_STREQ(internal.what(), "");
    EXPECT_STREQ(internal.text(), "");
    EXPECT_STREQ(internal.file(), "");
    std::ostringstream written;
    internal.write(written);
    // Class name and punctuation remain although file and text are empty.
    EXPECT_EQ(written.str(), "InternalException at :3: ");

    const ParameterException parameter(nullptr, 4, nullptr);
    EXPECT_STREQ(parameter.text(), "");
    EXPECT_STREQ(parameter.file(), "");

    const CPURuntimeException runtime(CPURuntimeException::eTimeout, nullptr, 5);
    EXPECT_STREQ(runtime.file(), "");
}

} // namespace
