/*
 * Checks the exception classes, the macros that raise them, the library's start flag and the
 * thread identifier. Exceptions are built directly or raised by a macro, then compared field by
 * field and in the form that write() prints. Copies are made through clone() and held in Owned, so
 * a copy that lost its derived type or its texts is noticed, and the live-block count shows
 * whether the copies are given back. The start flag is state of the whole process, so its test
 * first brings it to a known value.
 */
#include <oskan/core/Core.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Oskan;

// A clone is a block counted by the core allocation, so it has to go back through OSKAN_DELETE;
// the default deleter of unique_ptr would use a plain delete instead. unique_ptr calls this only
// for a pointer that is not null.
struct Released
{
    void operator()(ExceptionBase* exception) const { OSKAN_DELETE(exception); }
};
using Owned = std::unique_ptr<ExceptionBase, Released>;

TEST(Exceptions, InternalExceptionCarriesFileLineAndText)
{
    const InternalException exception("file.cpp", 42, "pSink");
    EXPECT_STREQ(exception.what(), "pSink");
    EXPECT_STREQ(exception.text(), "pSink");
    EXPECT_STREQ(exception.file(), "file.cpp");
    EXPECT_EQ(exception.line(), 42);
    std::ostringstream written;
    exception.write(written);
    EXPECT_EQ(written.str(), "InternalException at file.cpp:42: pSink");
}

// The context is beside the text: what(), text() and write() are as without it, a clone keeps
// it, and an exception made without one (or with a null one) has an empty one.
TEST(Exceptions, LocatedExceptionsCarryTheirContextBesideTheText)
{
    const InternalException internal("walk.cpp", 3, "producerOutput", "node X [0], input in0");
    const ParameterException parameter("lib.cpp", 4, "!bDuplicate", "record oskan/filters/Blur version 2");
    const InternalException withNull("walk.cpp", 3, "producer", nullptr);
    const struct
    {
        // A reference, so that cases of different derived types are not sliced to the base. The
        // unnamed InternalException in the last case lives as long as the array, because it is
        // bound here by brace initialization.
        const LocatedException& exception;
        const char* text;
        const char* context;
        const char* written;
    } cases[] = {
        {internal, "producerOutput", "node X [0], input in0", "InternalException at walk.cpp:3: producerOutput"},
        {parameter, "!bDuplicate", "record oskan/filters/Blur version 2",
         "ParameterException at lib.cpp:4: !bDuplicate"},
        {withNull, "producer", "", "InternalException at walk.cpp:3: producer"},
        {InternalException("a.cpp", 1, "pSink"), "pSink", "", "InternalException at a.cpp:1: pSink"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        EXPECT_STREQ(c.exception.what(), c.text);
        EXPECT_STREQ(c.exception.text(), c.text);
        EXPECT_STREQ(c.exception.context(), c.context);
        std::ostringstream written;
        c.exception.write(written);
        EXPECT_EQ(written.str(), c.written);
        Owned copy(c.exception.clone());
        // The cast to a reference throws std::bad_cast if the clone is no longer a
        // LocatedException, so a lost type fails the test instead of giving a null pointer to read
        // through.
        EXPECT_STREQ(dynamic_cast<const LocatedException&>(*copy).context(), c.context);
    }
}

// A context whose making throws is left out; the text made otherwise is kept.
TEST(Exceptions, ExceptionContextLeavesOutWhatCannotBeMade)
{
    EXPECT_EQ(ExceptionContext::of([] { return std::string("node X [0]"); }), "node X [0]");
    // Both a standard exception and one of the library's own are swallowed by of(), which then
    // gives an empty string. Were they let out, the failure to describe an error would replace the
    // error itself.
    EXPECT_EQ(ExceptionContext::of([]() -> std::string { throw std::bad_alloc(); }), "");
    EXPECT_EQ(ExceptionContext::of([]() -> std::string { throw InternalException("n.cpp", 1, "pIndexMap_"); }), "");
    int evaluated = 0;
    // The comma operator counts the call before it makes the string, so evaluated tells how often
    // a macro asked for the context.
    const auto count = [&evaluated] { return ++evaluated, std::string("context"); };
    EXPECT_NO_THROW(OSKAN_CHECK_WHERE(evaluated == 0, count()));
    EXPECT_EQ(evaluated, 0) << "the context is made only when the check fails";
    try
    {
        // evaluated is still 0 here, so the condition fails and count() runs once, which makes it
        // 1. The condition is tested before the context is made; in the other order it would hold
        // and nothing would be thrown.
        OSKAN_CHECK_TEXT_WHERE(evaluated != 0, "Cycle of links", count());
        ADD_FAILURE() << "no exception";
    }
    catch (const InternalException& exception)
    {
        EXPECT_STREQ(exception.text(), "Cycle of links");
        EXPECT_STREQ(exception.context(), "context");
        EXPECT_EQ(evaluated, 1);
    }
}

TEST(Exceptions, CloneCopiesTheMostDerivedObject)
{
    // The inner scope ends before the count is read again, so every Owned copy has been released
    // by then.
    const std::size_t before = Core::liveAllocations();
    {
        const ParameterException original("p.cpp", 7, "!bDuplicate");
        const ExceptionBase& base = original;
        Owned copy(base.clone());
        // Read while the clone is alive: it accounts for exactly one live block.
        EXPECT_EQ(Core::liveAllocations(), before + 1);
        auto* parameter = dynamic_cast<ParameterException*>(copy.get());
        ASSERT_NE(parameter, nullptr);
        EXPECT_STREQ(parameter->what(), "!bDuplicate");
        EXPECT_STREQ(parameter->file(), "p.cpp");
        EXPECT_EQ(parameter->line(), 7);
        std::ostringstream written;
        parameter->write(written);
        EXPECT_EQ(written.str(), "ParameterException at p.cpp:7: !bDuplicate");

        const CPURuntimeException runtime(CPURuntimeException::eForeignException, "c.cpp", 9);
        Owned runtimeCopy(static_cast<const ExceptionBase&>(runtime).clone());
        auto* cpu = dynamic_cast<CPURuntimeException*>(runtimeCopy.get());
        ASSERT_NE(cpu, nullptr);
        // 6 is the number of eForeignException, the same one that its text shows as "condition 6".
        EXPECT_EQ(cpu->condition(), 6);
        EXPECT_STREQ(cpu->what(), runtime.what());

        // The original is a temporary that is gone after this statement, so the clone is examined
        // when only the copy is left.
        Owned internal(static_cast<const ExceptionBase&>(InternalException("i.cpp", 1, "x")).clone());
        EXPECT_NE(dynamic_cast<InternalException*>(internal.get()), nullptr);
        Owned logical(static_cast<const ExceptionBase&>(LogicalException("l")).clone());
        EXPECT_NE(dynamic_cast<LogicalException*>(logical.get()), nullptr);
        // InternalException derives from LogicalException and not the other way round, so a clone
        // of the base must not pass for the derived type.
        EXPECT_EQ(dynamic_cast<InternalException*>(logical.get()), nullptr);
    }
    EXPECT_EQ(Core::liveAllocations(), before);
}

TEST(Exceptions, EveryRuntimeConditionHasItsText)
{
    // The last entry, 99, has no enumerator: it gets the text of eUnknown, yet condition() must
    // still return 99 and not a replaced value.
    const std::pair<CPURuntimeException::ExceptionCondition, const char*> texts[] = {
        {CPURuntimeException::eUnknown, "CPU runtime exception (unknown condition)"},
        {CPURuntimeException::eOutOfMemory, "CPU runtime exception (condition 1: out of memory)"},
        {CPURuntimeException::eInvalidArgument, "CPU runtime exception (condition 2: invalid argument)"},
        {CPURuntimeException::eInputOutput, "CPU runtime exception (condition 3: input or output failed)"},
        {CPURuntimeException::eTimeout, "CPU runtime exception (condition 4: timeout)"},
        {CPURuntimeException::eCancelled, "CPU runtime exception (condition 5: cancelled)"},
        {CPURuntimeException::eForeignException,
         "CPU runtime exception (condition 6: processing failed with a foreign exception)"},
        {static_cast<CPURuntimeException::ExceptionCondition>(99), "CPU runtime exception (unknown condition)"},
    };
    for (const auto& [condition, text] : texts)
    {
        SCOPED_TRACE(text);
        const CPURuntimeException plain(condition, "c.cpp", 5);
        EXPECT_STREQ(plain.what(), text);
        EXPECT_EQ(plain.condition(), condition);
        const CPURuntimeException detailed(condition, "c.cpp", 5, "the detail");
        // The detail follows the fixed text after a colon and a space, as in "CPU runtime
        // exception (condition 4: timeout): the detail". A null detail adds neither the detail nor
        // the colon.
        EXPECT_EQ(std::string(detailed.what()), std::string(text) + ": the detail");
        const CPURuntimeException withoutDetail(condition, "c.cpp", 5, nullptr);
        EXPECT_STREQ(withoutDetail.what(), text);
        // A copy keeps the detail.
        Owned copy(static_cast<const ExceptionBase&>(detailed).clone());
        EXPECT_STREQ(copy->what(), detailed.what());
    }
}

TEST(Exceptions, NullTextsGiveEmptyTexts)
{
    EXPECT_STREQ(ExceptionBase(nullptr).what(), "");
    EXPECT_STREQ(LogicalException(nullptr).what(), "");
    const InternalException internal(nullptr, 4, nullptr);
    EXPECT_STREQ(internal.what(), "");
    EXPECT_STREQ(internal.text(), "");
    EXPECT_STREQ(internal.file(), "");
    const ParameterException parameter(nullptr, 5, nullptr);
    EXPECT_STREQ(parameter.text(), "");
    std::ostringstream written;
    parameter.write(written);
    // Empty texts leave the separators in place, so the line number can still be found between its
    // colons.
    EXPECT_EQ(written.str(), "ParameterException at :5: ");
    EXPECT_STREQ(CPURuntimeException(CPURuntimeException::eTimeout, nullptr, 0).file(), "");
}

TEST(Exceptions, CaughtThroughEveryBase)
{
    auto raise = [] { throw InternalException(__FILE__, __LINE__, "condition"); };
    EXPECT_THROW(raise(), InternalException);
    EXPECT_THROW(raise(), LogicalException);
    EXPECT_THROW(raise(), ExceptionBase);
    EXPECT_THROW(raise(), std::exception);
}

int checkedDivide(int numerator, int denominator)
{
    // The check comes before the division, so a zero denominator leaves by the exception and never
    // reaches the operator.
    OSKAN_CHECK(denominator != 0);
    return numerator / denominator;
}

TEST(Exceptions, CheckMacrosRaiseWithTheConditionText)
{
    EXPECT_EQ(checkedDivide(6, 3), 2);
    try
    {
        checkedDivide(1, 0);
        FAIL() << "no exception";
    }
    catch (const InternalException& exception)
    {
        EXPECT_STREQ(exception.text(), "denominator != 0");
        // __FILE__ may hold a path in front of the name, depending on how the compiler was called,
        // so only the name is looked for.
        EXPECT_NE(std::string(exception.file()).find("ExceptionTest.cpp"), std::string::npos);
        EXPECT_GT(exception.line(), 0);
    }

    // The names and spacing in the conditions below matter, since the macros turn them into text.
    // NULL has to show as written, not as what it expands to. With iInput and size both 3, the
    // range check 3 < 3 fails at the first index past the end.
    const void* root = nullptr;
    const std::size_t iInput = 3;
    const std::size_t size = 3;
    auto enforce = [&] { OSKAN_ENFORCE(root != NULL); };
    auto range = [&] { OSKAN_RANGE_CHECK(iInput < size); };
    auto text = [] { OSKAN_CHECK_TEXT(false, "bGraphFlushed"); };
    auto whatOf = [](auto&& call) {
        try
        {
            call();
        }
        catch (const InternalException& exception)
        {
            // The text is copied into a string because the exception, and the characters that
            // what() points to, may be gone once the handler is left.
            return std::string(exception.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(whatOf(enforce), "Enforce root != NULL");
    EXPECT_EQ(whatOf(range), "Range error: iInput < size");
    EXPECT_EQ(whatOf(text), "bGraphFlushed");
}

// Initialization is a flag and not a counter: two calls of initialize() are undone by a single
// terminate(), and a terminate() without a start changes nothing.
TEST(CoreLibrary, StartFlagIsIdempotent)
{
    Core::Library::terminate();
    EXPECT_FALSE(Core::Library::isInitialized());
    Core::Library::terminate();
    EXPECT_FALSE(Core::Library::isInitialized());
    Core::Library::initialize();
    Core::Library::initialize();
    EXPECT_TRUE(Core::Library::isInitialized());
    Core::Library::terminate();
    EXPECT_FALSE(Core::Library::isInitialized());
}

TEST(ThreadIdentifier, NamesTheConstructingThreadAndCopies)
{
    const ThreadID here;
    ThreadID copy = here;
    EXPECT_EQ(copy, here);
    ThreadID other;
    // other first names this thread and is then overwritten from the new one. The join makes that
    // write complete before the comparison reads it.
    std::thread([&] { other = ThreadID(); }).join();
    EXPECT_NE(other, here);
}

} // namespace
