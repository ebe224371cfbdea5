/*
 * Runs operations on parameters and parameter sets inside attempt.run and compares the result with
 * values recorded beforehand, according to the Outcome. Copying, assigning, combining and single
 * inserts must leave the destination as it was when they fail, while range inserts may keep the
 * duplicates already appended. Names show what a set contains; pointers show whether an entry is
 * the same object or a duplicate of it.
 */
#include "failure/SweepFixtures.h"

#include <memory>

namespace OskanTest {

namespace {

using Oskan::DataFlow::ParameterBase;

// Both texts exist before the attempt, so the allocations under test are those of building the
// parameter from them.
void constructParameter(Attempt& attempt)
{
    const String name = longName("constructed parameter");
    const String description = longName("its description");
    std::unique_ptr<TestParameter> made;
    const Outcome outcome = attempt.run([&] { made = std::make_unique<TestParameter>(name, 4, nullptr, description); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
        return;
    EXPECT_EQ(made->name(), name);
    EXPECT_EQ(made->description(), description);
}

// An accessor that hands out a copy of a long text.
void readText(Attempt& attempt, String (ParameterBase::*accessor)() const)
{
    const TestParameter parameter(longName("read parameter"), 1, nullptr, longName("read description"));
    // Read once outside the attempt to have a reference value. Inside, the text is assigned only
    // if the accessor returns, so a failure leaves it empty.
    const String expected = (parameter.*accessor)();
    String text;
    const Outcome outcome = attempt.run([&] { text = (parameter.*accessor)(); });
    expectOutward(outcome);
    EXPECT_EQ(text, outcome == Outcome::Completed ? expected : String());
}

void duplicateParameter(Attempt& attempt)
{
    const TestParameter parameter(longName("duplicated parameter"), 7, nullptr, longName("duplicated description"));
    ParameterSet::Pointer copy;
    const Outcome outcome = attempt.run([&] { copy = parameter.duplicate(); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
        return;
    EXPECT_EQ(copy->name(), parameter.name());
    EXPECT_EQ(copy->description(), parameter.description());
    EXPECT_TRUE(copy->equals(parameter));
}

// The clone differs from its source in name and still has to equal it, so equals must not depend
// on the name. The source keeps its own name in both outcomes.
void cloneParameter(Attempt& attempt)
{
    const TestParameter parameter(longName("cloned parameter"), 7);
    const String oldName = parameter.name();
    const String newName = longName("clone renamed with a name longer than the original");
    ParameterSet::Pointer copy;
    const Outcome outcome = attempt.run([&] { copy = parameter.clone(newName); });
    expectOutward(outcome);
    EXPECT_EQ(parameter.name(), oldName);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(copy.get(), nullptr);
        return;
    }
    EXPECT_EQ(copy->name(), newName);
    EXPECT_TRUE(copy->equals(parameter));
}

void copySet(Attempt& attempt)
{
    const ParameterSet source = parameterSet({"alpha", "beta", "gamma"});
    std::unique_ptr<ParameterSet> copy;
    const Outcome outcome = attempt.run([&] { copy = std::make_unique<ParameterSet>(source); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(copy.get(), nullptr);
        return;
    }
    EXPECT_EQ(namesOf(*copy), namesOf(source));
    // A copied set holds duplicates of the parameters and does not share them with the source.
    EXPECT_NE(copy->parameter(0).get(), source.parameter(0).get());
}

void assignSet(Attempt& attempt)
{
    const ParameterSet source = parameterSet({"alpha", "beta", "gamma"});
    ParameterSet target = parameterSet({"delta", "epsilon"});
    // Kept for comparison only. After a failure the names alone could not tell an untouched set
    // from one refilled with duplicates of its old entries; the address can.
    const ParameterBase* const firstBefore = target.parameter(0).get();
    const std::vector<String> namesBefore = namesOf(target);
    const Outcome outcome = attempt.run([&] { target = source; });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(namesOf(target), namesOf(source));
        return;
    }
    EXPECT_EQ(namesOf(target), namesBefore);
    EXPECT_EQ(target.parameter(0).get(), firstBefore) << "the set keeps its old contents";
}

// Single inserts, with and without a position, share the caller's parameter.
void insertOne(Attempt& attempt, bool withPosition)
{
    ParameterSet target = parameterSet({"delta"});
    const ParameterSet::Pointer parameter = ownedParameter("inserted");
    // The count shows whether a failed insert left a share of the parameter behind: it must drop
    // back to this value.
    const long usersBefore = parameter.use_count();
    const Outcome outcome = attempt.run([&] {
        // The cast selects the const begin, so the position is passed as a const iterator.
        if (withPosition)
            target.insert(static_cast<const ParameterSet&>(target).begin(), parameter);
        else
            target.insert(parameter);
    });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        ASSERT_EQ(target.size(), 2u);
        // Both forms are expected to place the parameter at index 1, behind "delta", even though
        // the positional form passes the beginning of the set.
        EXPECT_EQ(target.parameter(1), parameter);
        return;
    }
    EXPECT_EQ(target.size(), 1u);
    EXPECT_EQ(parameter.use_count(), usersBefore);
}

// If the third duplicate fails, for example, two were appended and the names must read delta,
// epsilon, alpha, beta.
void insertRange(Attempt& attempt)
{
    const ParameterSet source = parameterSet({"alpha", "beta", "gamma"});
    ParameterSet target = parameterSet({"delta", "epsilon"});
    std::vector<String> expected = namesOf(target);
    const Outcome outcome = attempt.run([&] { target.insert(source.begin(), source.end()); });
    expectOutward(outcome);
    // The duplicates appended before a failure stay, in order.
    const std::vector<String> names = namesOf(target);
    // The subtraction is unsigned: a set that had shrunk would give a huge number, which the next
    // check reports.
    const std::size_t appended = names.size() - expected.size();
    EXPECT_LE(appended, source.size());
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(appended, source.size());
    }
    else
    {
        EXPECT_LT(appended, source.size());
    }
    // The second bound keeps the index inside the source even when the check above has failed,
    // because EXPECT_LE does not end the function.
    for (std::size_t i = 0; i < appended && i < source.size(); ++i)
        expected.push_back(source.parameter(i)->name());
    EXPECT_EQ(names, expected);
}

// A range of the set itself: duplicates of its own parameters go onto its end.
void insertOwnRange(Attempt& attempt)
{
    ParameterSet target = parameterSet({"alpha", "beta", "gamma"});
    const std::vector<String> namesBefore = namesOf(target);
    // Addresses of the three originals, to prove later that growing the set neither replaced nor
    // moved them to other positions.
    const std::vector<const ParameterBase*> originals = {target.parameter(0).get(), target.parameter(1).get(),
                                                         target.parameter(2).get()};
    const ParameterSet& view = target;
    // The range is "beta" and "gamma", and it lies in the same set that grows during the insert,
    // so the iterators refer to the container being changed.
    const Outcome outcome = attempt.run([&] { target.insert(view.begin() + 1, view.end()); });
    expectOutward(outcome);
    // The duplicates appended before a failure stay, in order, behind the untouched originals.
    const std::vector<String> names = namesOf(target);
    // Ends the case here if entries were lost, since the unsigned subtraction below would wrap
    // around.
    ASSERT_GE(names.size(), namesBefore.size());
    const std::size_t appended = names.size() - namesBefore.size();
    // Both duplicates are there exactly when the attempt completed; a failure leaves none or one.
    EXPECT_EQ(appended == 2, outcome == Outcome::Completed) << appended << " appended";
    std::vector<String> expected = namesBefore;
    for (std::size_t i = 0; i < appended && i < 2; ++i)
        expected.push_back(namesBefore[1 + i]);
    EXPECT_EQ(names, expected);
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(target.parameter(i).get(), originals[i]);
    // The range began at index 1 and the duplicates begin at index 3, so entry i stems from
    // original i - 2: entry 3 from "beta", entry 4 from "gamma".
    for (std::size_t i = originals.size(); i < target.size(); ++i)
        EXPECT_NE(target.parameter(i).get(), originals[i - 2]) << "a duplicate, not the parameter itself";
}

void combineSets(Attempt& attempt)
{
    const ParameterSet first = parameterSet({"alpha", "beta"});
    const ParameterSet second = parameterSet({"gamma"});
    ParameterSet combined;
    // The assignment is part of the attempt, and a failure anywhere in it must leave the combined
    // set empty.
    const Outcome outcome = attempt.run([&] { combined = combine(first, second); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(combined.size(), 0u);
        return;
    }
    std::vector<String> expected = namesOf(first);
    expected.push_back(second.parameter(0)->name());
    EXPECT_EQ(namesOf(combined), expected);
}

// The search returns a share of the stored parameter, so the found pointer must equal the wanted
// one; after a failure it is still null. The set keeps its three entries either way.
void findInSet(Attempt& attempt)
{
    ParameterSet parameters = parameterSet({"alpha", "beta", "gamma"});
    const ParameterSet::Pointer wanted = parameters.parameter(2);
    const String name = wanted->name();
    ParameterSet::Pointer found;
    const Outcome outcome = attempt.run([&] { found = parameters.getParameter(name); });
    expectOutward(outcome);
    EXPECT_EQ(found, outcome == Outcome::Completed ? wanted : ParameterSet::Pointer());
    EXPECT_EQ(parameters.size(), 3u);
}

} // namespace

std::vector<SweepCase> parameterSweepCases()
{
    // Cases that need only the attempt are listed directly; the lambdas fix the extra argument,
    // such as the accessor that readText calls.
    return {
        {"parameter construction", constructParameter},
        {"ParameterBase::name", [](Attempt& a) { readText(a, &ParameterBase::name); }},
        {"ParameterBase::description", [](Attempt& a) { readText(a, &ParameterBase::description); }},
        {"parameter duplicate", duplicateParameter},
        {"ParameterBase::clone", cloneParameter},
        {"ParameterSet copy", copySet},
        {"ParameterSet assignment", assignSet},
        {"ParameterSet insert", [](Attempt& a) { insertOne(a, false); }},
        {"ParameterSet positional insert", [](Attempt& a) { insertOne(a, true); }},
        {"ParameterSet range insert", insertRange},
        {"ParameterSet range insert of its own parameters", insertOwnRange},
        {"combine", combineSets},
        {"ParameterSet::getParameter", findInSet},
    };
}

} // namespace OskanTest
