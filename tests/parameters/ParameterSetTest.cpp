/*
 * Tests a container that shares the caller's object on a single insert but duplicates every
 * element when it is copied, assigned, combined or given a range. The fixture wraps its own
 * parameters in pointers that delete nothing, builds sets from them and compares the results by
 * name or by object address. One probe counts duplications and destructions across originals and
 * copies, so a test can tell sharing from copying. The same probe can make a chosen duplicate call
 * throw, which the parameterised cases use to check what remains after a failure.
 */
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"
#include "support/TestParameter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::internalErrorText;
using OskanTest::ParameterFailure;
using OskanTest::ParameterProbe;
using OskanTest::TestParameter;

using Pointer = boost::shared_ptr<ParameterBase>;

// Parameters owned by the test, shared into sets with a deleter that deletes nothing.
class ParameterSetTest : public OskanTest::LibraryTest
{
protected:
    // Each call starts a separate reference count for the same object. That works only because the
    // deleter does nothing; with a deleting one, the object would be freed once per count.
    Pointer shared(TestParameter& parameter)
    {
        // The third argument supplies the memory for the count record, so that record is part of
        // what liveAllocations reports.
        return Pointer(&parameter, Oskan::NullDeleter(), Oskan::OskanAllocator<ParameterBase>());
    }

    // Keeps the given order and accepts repeats. Callers compare elements with the fixture's own
    // objects, so the result relies on being returned without a copy, which would duplicate them.
    ParameterSet setOf(std::initializer_list<TestParameter*> parameters)
    {
        ParameterSet set;
        for (TestParameter* parameter : parameters)
            set.insert(shared(*parameter));
        return set;
    }

    static std::vector<std::string> names(const ParameterSet& set)
    {
        std::vector<std::string> result;
        for (const Pointer& parameter : set)
            result.emplace_back(parameter->name().c_str());
        return result;
    }

    // The addresses are for comparison and keep nothing alive.
    static std::vector<const ParameterBase*> objects(const ParameterSet& set)
    {
        std::vector<const ParameterBase*> result;
        for (const Pointer& parameter : set)
            result.push_back(parameter.get());
        return result;
    }

    // True when no element of `copies` is an object of `originals`.
    static bool sharesNothing(const ParameterSet& copies, const ParameterSet& originals)
    {
        // Compares every pair, so a shared object is found whatever its position. If either set is
        // empty the result is true.
        for (const ParameterBase* copy : objects(copies))
        {
            for (const ParameterBase* original : objects(originals))
            {
                if (copy == original)
                    return false;
            }
        }
        return true;
    }

    // Must precede the parameters, which keep its address. Duplicates report to it as well, so its
    // counters cover the copies a test makes.
    ParameterProbe probe;
    TestParameter gain{"gain", 1, &probe};
    TestParameter bias{"bias", 2, &probe};
    TestParameter gamma{"gamma", 3, &probe};
};

using Names = std::vector<std::string>;

// ---- Lookups ----------------------------------------------------------------------------------

TEST_F(ParameterSetTest, PositionsAreRangeCheckedAndShareTheObject)
{
    ParameterSet empty;
    ParameterSet set = setOf({&gain, &bias});
    const ParameterSet& view = set;
    const std::string range = "Range error: iParameter < size()";
    // Each index equals the size, the first invalid one: 0 for the empty set and 2 for the set of
    // two.
    EXPECT_EQ(internalErrorText([&] { empty.parameter(0); }), range);
    EXPECT_EQ(internalErrorText([&] { set.parameter(2); }), range);
    EXPECT_EQ(internalErrorText([&] { view.parameter(2); }), range);
    EXPECT_EQ(set.size(), 2u);

    EXPECT_EQ(set.parameter(1).get(), &bias);
    EXPECT_EQ(view.parameter(0).get(), &gain);
    EXPECT_EQ(probe.duplicateCalls, 0);
}

TEST_F(ParameterSetTest, LookupByNameFindsTheFirstExactMatch)
{
    TestParameter secondGain("gain", 9, &probe);
    // Bias comes first, so finding gain takes a real name match and not just the front entry;
    // secondGain then shows that the earlier of two equal names wins.
    ParameterSet set = setOf({&bias, &gain, &secondGain});
    const ParameterSet& view = set;
    EXPECT_EQ(set.getParameter("gain").get(), &gain);
    EXPECT_EQ(view.getParameter("gain").get(), &gain);
    EXPECT_EQ(set.getParameter("bias").get(), &bias);
    // These differ by case, by a missing or an extra character, or have no characters at all; each
    // gives an empty pointer and not an exception.
    for (const char* absent : {"Gain", "gai", "gain ", ""})
        EXPECT_FALSE(view.getParameter(absent)) << '"' << absent << '"';
}

// ---- Sharing and deep copies ------------------------------------------------------------------

TEST_F(ParameterSetTest, SingleInsertsShareTheCallersObject)
{
    ParameterSet set;
    set.insert(shared(gain));
    const ParameterSet::iterator appended = set.insert(set.begin(), shared(bias));
    EXPECT_EQ(names(set), (Names{"gain", "bias"})) << "the position is ignored: it appends";
    // The end is read after the insertion because growing the list may invalidate earlier
    // iterators.
    EXPECT_EQ(appended, set.end() - 1);
    EXPECT_EQ(appended->get(), &bias);

    // The write goes through the set's pointer and is visible in gain, since both are one object.
    static_cast<TestParameter&>(*set.parameter(0)).setValue(42);
    EXPECT_EQ(gain.value(), 42);
    EXPECT_EQ(probe.duplicateCalls, 0);
}

TEST_F(ParameterSetTest, AnEmptyPointerIsRejectedAndTheSetStaysUnchanged)
{
    ParameterSet set = setOf({&gain});
    // Both single-insert overloads have to refuse the pointer before they touch the list.
    EXPECT_EQ(internalErrorText([&] { set.insert(Pointer()); }), "parameter");
    EXPECT_EQ(internalErrorText([&] { set.insert(set.end(), Pointer()); }), "parameter");
    EXPECT_EQ(objects(set), (std::vector<const ParameterBase*>{&gain}));
}

TEST_F(ParameterSetTest, CopyingOperationsDuplicateEveryParameterInOrder)
{
    const ParameterSet source = setOf({&gain, &bias, &gamma});
    using Copier = std::function<ParameterSet()>;
    const std::vector<std::pair<const char*, Copier>> copiers = {
        {"copy construction", [&] { return ParameterSet(source); }},
        {"assignment",
         [&] {
             // Starts with an element of its own: had assignment appended, the result would hold
             // four names and not three.
             ParameterSet target = setOf({&gamma});
             target = source;
             return target;
         }},
        {"range insert",
         [&] {
             // A range insert appends, so the target has to start empty to end up equal to the
             // source.
             ParameterSet target;
             target.insert(source.begin(), source.end());
             return target;
         }},
        {"combine with an empty set", [&] { return combine(ParameterSet(), source); }},
    };
    for (const auto& copier : copiers)
    {
        SCOPED_TRACE(copier.first);
        // Reset for each copier, so the expected 3 counts one round. The destroyed counter keeps
        // running: 4 copiers times 3 duplicates give the 12 checked after the loop.
        probe.duplicateCalls = 0;
        const ParameterSet copy = copier.second();
        EXPECT_EQ(names(copy), (Names{"gain", "bias", "gamma"}));
        EXPECT_TRUE(sharesNothing(copy, source));
        EXPECT_EQ(probe.duplicateCalls, 3);
        // The set is const, but the parameters it points to are not, so a copy's value can still
        // be changed.
        static_cast<TestParameter&>(*copy.begin()[0]).setValue(99);
        EXPECT_EQ(gain.value(), 1);
    }
    EXPECT_EQ(probe.destroyed, 12) << "every duplicate was released with its set";
}

TEST_F(ParameterSetTest, CombineKeepsBothSetsWholeAndInOrder)
{
    const ParameterSet first = setOf({&gain, &bias});
    // Gain is in both sets and must appear twice in the result, neither merged nor dropped.
    const ParameterSet second = setOf({&gamma, &gain});

    const ParameterSet combined = combine(first, second);
    EXPECT_EQ(names(combined), (Names{"gain", "bias", "gamma", "gain"}));
    // Both index 0 and index 3 are named gain; the lookup has to return index 0.
    EXPECT_EQ(combined.getParameter("gain").get(), combined.begin()->get()) << "the copy from the first set";
    EXPECT_TRUE(sharesNothing(combined, first));
    EXPECT_TRUE(sharesNothing(combined, second));

    const ParameterSet doubled = combine(first, first);
    EXPECT_EQ(names(doubled), (Names{"gain", "bias", "gain", "bias"}));
    // Indexes 0 and 2 both stem from gain, but each pass over the set made its own duplicate.
    EXPECT_NE(doubled.begin()[0].get(), doubled.begin()[2].get());
}

TEST_F(ParameterSetTest, SelfAssignmentReplacesEveryObjectByADuplicate)
{
    ParameterSet set = setOf({&gain, &bias});
    // Records the original objects. They stay alive during the assignment, so no duplicate can
    // reuse one of their addresses.
    const ParameterSet before = setOf({&gain, &bias});
    ParameterSet& alias = set;
    // Source and target are the same set: emptying the target before duplicating would leave
    // nothing to copy.
    set = alias;
    EXPECT_EQ(names(set), (Names{"gain", "bias"}));
    EXPECT_TRUE(sharesNothing(set, before));
}

// Growing the list invalidates the range's iterators; the debug-containers build checks that
// none is used afterwards.
TEST_F(ParameterSetTest, ARangeOfTheSetItselfIsDuplicatedSafely)
{
    // The ranges are half open: {1, 2} selects only bias and gives gain, bias, bias, while {1, 1}
    // is empty and adds nothing.
    const struct
    {
        std::size_t first;
        std::size_t last;
        Names expected;
    } ranges[] = {
        {0, 2, {"gain", "bias", "gain", "bias"}},
        {1, 2, {"gain", "bias", "bias"}},
        {0, 1, {"gain", "bias", "gain"}},
        {1, 1, {"gain", "bias"}},
    };
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last));
        ParameterSet set = setOf({&gain, &bias});
        set.insert(set.begin() + std::ptrdiff_t(range.first), set.begin() + std::ptrdiff_t(range.last));
        EXPECT_EQ(names(set), range.expected);
        EXPECT_EQ(set.begin()[0].get(), &gain);
        // Entries from index 2 on were added by the insert and must be new objects. The empty
        // range leaves the size at 2, so the loop does not run.
        for (std::size_t i = 2; i < set.size(); ++i)
        {
            EXPECT_NE(set.begin()[std::ptrdiff_t(i)].get(), &gain);
            EXPECT_NE(set.begin()[std::ptrdiff_t(i)].get(), &bias);
        }
    }
}

TEST_F(ParameterSetTest, SwapAndClearCopyNothing)
{
    ParameterSet left = setOf({&gain});
    ParameterSet right = setOf({&bias, &gamma});
    left.swap(right);
    EXPECT_EQ(objects(left), (std::vector<const ParameterBase*>{&bias, &gamma}));
    EXPECT_EQ(objects(right), (std::vector<const ParameterBase*>{&gain}));
    // Swapping a set with itself must keep its contents.
    left.swap(left);
    EXPECT_EQ(objects(left), (std::vector<const ParameterBase*>{&bias, &gamma}));

    ParameterSet empty;
    empty.clear();
    EXPECT_EQ(empty.size(), 0u);
    left.clear();
    EXPECT_EQ(left.size(), 0u);
    EXPECT_EQ(probe.duplicateCalls, 0);
    EXPECT_EQ(probe.destroyed, 0) << "the pointers' deleters decide; these delete nothing";
}

// ---- Failure guarantees -----------------------------------------------------------------------

struct FailureCase
{
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters and digits or underscores.
    const char* name;
    // Number of the duplicate call that throws, counted from 1 within the operation.
    int failOnDuplicateCall;
    // Runs the operation on `target` with the three-parameter `source`.
    std::function<void(ParameterSet& target, const ParameterSet& source)> operation;
    // Names that `target`, which held "gamma" before, holds afterwards.
    std::vector<std::string> targetAfter;
    // Duplicates already destroyed when the exception arrives; copies the target keeps are not
    // included.
    int copiesReleased;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class ParameterSetFailure : public ParameterSetTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(ParameterSetFailure, AThrowingDuplicateLeavesTheDocumentedState)
{
    const FailureCase& c = GetParam();
    const ParameterSet source = setOf({&gain, &bias, &gamma});
    ParameterSet target = setOf({&gamma});
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    // Building the sets duplicated nothing, so the number counts only the operation's own copies.
    probe.failOnDuplicateCall = c.failOnDuplicateCall;

    EXPECT_THROW(c.operation(target, source), ParameterFailure);

    EXPECT_EQ(names(target), c.targetAfter);
    EXPECT_EQ(target.begin()->get(), &gamma) << "the old contents are still the same objects";
    // Read before the clear below, which would also release the copies a range insert leaves in
    // the target.
    EXPECT_EQ(probe.destroyed, c.copiesReleased);
    // Returns the target to the single entry it had at the baseline. The clear drops copies it
    // kept, and the insert brings back a pointer to gamma with its count record, so the two
    // allocation counts are comparable.
    target.clear();
    target.insert(shared(gamma));
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore) << "every copy made was released";
}

// Calls before the failing one succeed, which gives the expected numbers. Combine fails on call 5
// after copying three elements of the first set and one of the second, and all 4 are released.
// RangeInsert fails on call 3 but keeps the copies of gain and bias already appended, so it
// releases 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterSetFailure,
    ::testing::Values(
        FailureCase{"Assignment", 3, [](ParameterSet& t, const ParameterSet& s) { t = s; }, {"gamma"}, 2},
        FailureCase{
            "CopyConstruction", 2, [](ParameterSet&, const ParameterSet& s) { ParameterSet copy(s); }, {"gamma"}, 1},
        FailureCase{"Combine", 5, [](ParameterSet& t, const ParameterSet& s) { combine(s, s).swap(t); }, {"gamma"}, 4},
        FailureCase{"RangeInsert",
                    3,
                    [](ParameterSet& t, const ParameterSet& s) { t.insert(s.begin(), s.end()); },
                    {"gamma", "gain", "bias"},
                    0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- Text dump --------------------------------------------------------------------------------

TEST_F(ParameterSetTest, StreamOutputWritesOneParameterPerLine)
{
    std::ostringstream text;
    // The bars mark the borders: an empty set writes nothing, and the last parameter ends with a
    // newline like the others.
    text << ParameterSet() << "|" << setOf({&gain, &bias}) << "|";
    EXPECT_EQ(text.str(), "|gain=1\nbias=2\n|");
}

} // namespace
