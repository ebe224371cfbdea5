#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/LogicalException.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

using namespace OskanTest;
using Oskan::CPURuntimeException;

namespace {

class ForeignExceptionTest : public LibraryTest
{};

const std::string kForeignText = CPURuntimeException(CPURuntimeException::eForeignException).what();

// What a frame or a slice stores for the exception that `raise` throws.
std::string storedText(bool inSlice, bool inFrame, const std::function<void()>& raise)
{
    SliceNode node(Node::BlockedRange(1, 16));
    if (inSlice)
    {
        node.failingIndex = 5;
        node.fail = raise;
    }
    node.work = [inSlice, &raise](TestNode& self) {
        if (inSlice)
            self.controller()->processSlices(&self);
        else
            raise();
    };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    if (inFrame)
    {
        controller.processAsync();
        EXPECT_TRUE(controller.wait(60.0, 0.001));
    }
    else
    {
        EXPECT_NO_THROW(controller.process());
    }
    EXPECT_TRUE(controller.wait(60.0, 0.001));
    const auto* stored = dynamic_cast<const CPURuntimeException*>(controller.getException().get());
    // The condition is part of the text (for instance "condition 6").
    return stored != nullptr ? stored->what() : "no CPURuntimeException stored";
}

// A failure whose clone() misbehaves as `Clone` says.
enum class Clone
{
    givesNull,
    throwsForeign,
    runsOutOfMemory
};

class BadlyCopiedFailure : public Oskan::LogicalException
{
public:
    explicit BadlyCopiedFailure(Clone way) : way_(way) {}
    Oskan::ExceptionBase* clone() const override
    {
        switch (way_)
        {
        case Clone::givesNull:
            return nullptr;
        case Clone::throwsForeign:
            throw std::runtime_error("clone is broken");
        case Clone::runsOutOfMemory:
            break;
        }
        throw std::bad_alloc();
    }

private:
    Clone way_;
};

std::string failedCopyText(CPURuntimeException::ExceptionCondition condition, const char* detail)
{
    return CPURuntimeException(condition, "", 0, detail).what();
}

} // namespace

// A failure that cannot be copied is never lost: a clone() that gives null or throws stores a
// failure saying that the copy failed, one that runs out of memory stores the out-of-memory
// failure; both in a frame and in a slice, and the run is not reported as a success.
TEST_F(ForeignExceptionTest, AFailureThatCannotBeCopiedIsStoredInItsPlace)
{
    const std::string failedCopy =
        failedCopyText(CPURuntimeException::eForeignException, "the exception that ended processing could not be "
                                                               "copied (its clone() returned null or threw)");
    const std::string outOfMemory =
        failedCopyText(CPURuntimeException::eOutOfMemory, "the exception that ended processing could not be copied");
    struct Case
    {
        Clone way;
        const std::string& expected;
    };
    const Case cases[] = {
        {Clone::givesNull, failedCopy}, {Clone::throwsForeign, failedCopy}, {Clone::runsOutOfMemory, outOfMemory}};
    for (const Case& failure : cases)
    {
        for (const bool inSlice : {false, true})
        {
            SCOPED_TRACE(std::string(inSlice ? "slice " : "frame ") + std::to_string(int(failure.way)));
            const Clone way = failure.way;
            EXPECT_EQ(storedText(inSlice, true, [way] { throw BadlyCopiedFailure(way); }), failure.expected);
        }
    }
}

// A std::exception that ends a frame or a slice is stored as condition 6, and its text follows
// the condition's text; an exception of any other type gets the condition's text alone.
TEST_F(ForeignExceptionTest, StoredCopyKeepsTheOriginalText)
{
    struct Where
    {
        const char* name;
        bool inSlice;
        bool inFrame;
    };
    const Where places[] = {{"frame", false, true}, {"slice", true, false}, {"slice in a frame", true, true}};
    for (const Where& where : places)
    {
        SCOPED_TRACE(where.name);
        EXPECT_EQ(storedText(where.inSlice, where.inFrame, [] { throw std::runtime_error("disk is full"); }),
                  kForeignText + ": disk is full");
        EXPECT_EQ(storedText(where.inSlice, where.inFrame, [] { throw std::out_of_range(""); }), kForeignText + ": ");
        EXPECT_EQ(storedText(where.inSlice, where.inFrame, [] { throw 7; }), kForeignText);
    }
}

// A synchronous run still lets the foreign exception itself reach its caller.
TEST_F(ForeignExceptionTest, SynchronousCallerGetsTheOriginal)
{
    TestNode node("Thrower", 0, 0);
    node.work = [](TestNode&) { throw std::runtime_error("disk is full"); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    try
    {
        controller.process();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "disk is full");
    }
    EXPECT_EQ(controller.getException().get(), nullptr);
}
