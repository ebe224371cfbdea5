/*
 * Checks how exceptions behave when memory runs out while they are cloned or built with a detail
 * text. coreSweepCases() pairs a label with a function that does its setup outside Attempt::run,
 * runs the operation inside it and judges the result by the Outcome returned. A clone may fail
 * with std::bad_alloc, but a construction with a detail must still yield an object, if need be
 * with a shorter text.
 */
#include "failure/SweepFixtures.h"

#include <oskan/core/Core.h>

#include <memory>
#include <typeinfo>

namespace OskanTest {

namespace {

using Oskan::CPURuntimeException;
using Oskan::ExceptionBase;

// Lets unique_ptr release a clone through OSKAN_DELETE instead of a plain delete.
struct Released
{
    void operator()(ExceptionBase* exception) const { OSKAN_DELETE(exception); }
};

// clone() either fails with std::bad_alloc or gives an object of the same class and text.
void expectClone(Attempt& attempt, const ExceptionBase& original)
{
    std::unique_ptr<ExceptionBase, Released> copy;
    const Outcome outcome = attempt.run([&] { copy.reset(original.clone()); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        // A clone() that throws leaves before reset() is reached, so copy keeps its null.
        EXPECT_EQ(copy.get(), nullptr);
        return;
    }
    ASSERT_NE(copy, nullptr);
    // typeid on this reference gives the dynamic class, so a clone cut down to ExceptionBase would
    // be noticed.
    const ExceptionBase& made = *copy;
    EXPECT_EQ(typeid(made), typeid(original));
    EXPECT_STREQ(copy->what(), original.what());
}

void constructWithDetail(Attempt& attempt)
{
    const std::string detail = "a detail that needs room of its own";
    std::unique_ptr<CPURuntimeException> made;
    const Outcome outcome = attempt.run([&] {
        made.reset(new CPURuntimeException(CPURuntimeException::eForeignException, "f.cpp", 3, detail.c_str()));
    });
    ASSERT_NE(made, nullptr) << "the text falls back instead of failing";
    EXPECT_NE(outcome, Outcome::Threw);
    // After Completed the text must include the detail; otherwise it must be the condition's own
    // text without it.
    const std::string expected = outcome == Outcome::Completed
                                     ? conditionText(CPURuntimeException::eForeignException, detail)
                                     : conditionText(CPURuntimeException::eForeignException);
    EXPECT_EQ(made->what(), expected);
    EXPECT_EQ(made->condition(), CPURuntimeException::eForeignException);
}

} // namespace

std::vector<SweepCase> coreSweepCases()
{
    return {
        {"ExceptionBase clone", [](Attempt& a) { expectClone(a, ExceptionBase("base")); }},
        {"LogicalException clone", [](Attempt& a) { expectClone(a, Oskan::LogicalException("logical")); }},
        {"InternalException clone", [](Attempt& a) { expectClone(a, Oskan::InternalException("i.cpp", 1, "x")); }},
        {"ParameterException clone", [](Attempt& a) { expectClone(a, Oskan::ParameterException("p.cpp", 2, "y")); }},
        {"CPURuntimeException clone",
         [](Attempt& a) { expectClone(a, CPURuntimeException(CPURuntimeException::eTimeout, "c.cpp", 3, "late")); }},
        {"CPURuntimeException with a detail", constructWithDetail},
    };
}

} // namespace OskanTest
