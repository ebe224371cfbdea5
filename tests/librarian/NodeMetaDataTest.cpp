/*
 * Tests the record that describes a node type, and the sorter that orders such records. An
 * Identity holds the plain values; makeRecord turns it into a record and expectFields compares a
 * record with it again. The sorter is asked in both directions and with both references and
 * pointers, and the two answers are folded into one Order.
 */
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/librarian/NodeMetaDataSorter.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::NodeMetaDataSorter;
using Oskan::DataFlow::String;

// Lists the vendor first, in the order in which the sorter compares, while the constructor of the
// record takes the name first. makeRecord does the swap.
struct Identity
{
    const char* vendor;
    const char* nameSpace;
    const char* name;
    std::optional<unsigned int> version;
    const char* description = "";
    const char* clientID = "";
};

// Without a version, the description and client identifier are not passed on, so a case that has
// none must leave them empty for expectFields to hold.
NodeMetaData makeRecord(const Identity& id)
{
    if (id.version)
        return NodeMetaData(id.name, id.nameSpace, id.vendor, *id.version, id.description, id.clientID);
    return NodeMetaData(id.name, id.nameSpace, id.vendor);
}

void expectFields(const NodeMetaData& record, const Identity& id)
{
    EXPECT_EQ(record.vendor(), id.vendor);
    EXPECT_EQ(record.nameSpace(), id.nameSpace);
    EXPECT_EQ(record.name(), id.name);
    EXPECT_EQ(record.hasVersion(), id.version.has_value());
    // A record without a version reports 0, so only hasVersion tells it from one with version 0.
    EXPECT_EQ(record.version(), id.version.value_or(0));
    EXPECT_EQ(record.description(), id.description);
    EXPECT_EQ(record.clientID(), id.clientID);
}

TEST(NodeMetaData, ConstructorsCopyAndAssignmentKeepEveryFieldAndTheVersionFlag)
{
    const Identity cases[] = {
        {"oskan", "filters", "Blur", std::nullopt},
        {"oskan", "filters", "Blur", 0u, "blurs", "blur0"},
        {"acme", "", "Sharpen", 7u, "sharpens an image", "sharpen"},
    };
    for (const Identity& id : cases)
    {
        SCOPED_TRACE(id.name + std::string(" ") + std::to_string(id.version.value_or(0)));
        const NodeMetaData record = makeRecord(id);
        expectFields(record, id);
        const NodeMetaData copy(record);
        expectFields(copy, id);
        // The target starts in the opposite state, with a version where the source has none and
        // the other way round. An assignment that forgot the flag would be noticed.
        NodeMetaData assigned =
            makeRecord(id.version ? Identity{"x", "y", "z", std::nullopt} : Identity{"x", "y", "z", 3u, "d", "c"});
        assigned = record;
        expectFields(assigned, id);
    }
}

enum class Order
{
    Before,
    Equivalent,
    After
};

struct SorterCase
{
    const char* what;
    Identity a;
    Identity b;
    Order expected;
};

// Neither before the other means equivalent. Both at once would break the strict ordering that
// sorted containers rely on.
Order orderBy(bool aBeforeB, bool bBeforeA)
{
    EXPECT_FALSE(aBeforeB && bBeforeA) << "not a strict ordering";
    return aBeforeB ? Order::Before : bBeforeA ? Order::After : Order::Equivalent;
}

TEST(NodeMetaDataSorter, OrdersByVendorNamespaceNameThenEffectiveVersionInBothForms)
{
    // In the first rows the fields of lower rank point the other way, so that a wrong order of
    // comparison shows. Version 4294967295 would be -1 as a signed number and sort before 1; in
    // the same way the byte 0x80 would come before 0x7f if characters were compared as signed.
    const SorterCase cases[] = {
        {"vendor decides first", {"a", "z", "z", 9u}, {"b", "a", "a", 0u}, Order::Before},
        {"namespace before name", {"v", "a", "z", 9u}, {"v", "b", "a", 0u}, Order::Before},
        {"name before version", {"v", "n", "b", 1u}, {"v", "n", "a", 9u}, Order::After},
        {"versions ascend", {"v", "n", "Blur", 1u}, {"v", "n", "Blur", 3u}, Order::Before},
        {"versions compare unsigned", {"v", "n", "Blur", 4294967295u}, {"v", "n", "Blur", 1u}, Order::After},
        {"no version counts as 0", {"v", "n", "Blur", std::nullopt}, {"v", "n", "Blur", 0u}, Order::Equivalent},
        {"no version before 1", {"v", "n", "Blur", std::nullopt}, {"v", "n", "Blur", 1u}, Order::Before},
        {"description and client id ignored",
         {"v", "n", "Blur", 2u, "one", "a"},
         {"v", "n", "Blur", 2u, "two", "b"},
         Order::Equivalent},
        {"prefix first", {"v", "n", "Blurry", 0u}, {"v", "n", "Blur", 0u}, Order::After},
        {"upper case before lower case", {"v", "n", "Zoom", 0u}, {"v", "n", "apple", 0u}, Order::Before},
        {"bytes compare unsigned", {"\x7f", "n", "a", 0u}, {"\x80", "n", "a", 0u}, Order::Before},
        {"high byte after ASCII", {"v", "n", "\xe9t\xe9", 0u}, {"v", "n", "zoom", 0u}, Order::After},
    };
    const NodeMetaDataSorter sorter;
    for (const SorterCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const NodeMetaData a = makeRecord(c.a);
        const NodeMetaData b = makeRecord(c.b);
        EXPECT_EQ(orderBy(sorter(a, b), sorter(b, a)), c.expected);
        EXPECT_EQ(orderBy(sorter(&a, &b), sorter(&b, &a)), c.expected);
        // A strict ordering must not place a record before itself.
        EXPECT_FALSE(sorter(a, a));
    }
}

TEST(NodeMetaData, WritesOneLineWithTheVersionOnlyWhenGiven)
{
    const struct
    {
        Identity id;
        // A missing version drops the whole version field, while version 0 is written as
        // version(0). Empty texts keep their parentheses.
        const char* expected;
    } cases[] = {
        {{"example", "filters", "Blur", std::nullopt},
         "name(Blur) namespace(filters) vendor(example) description() clientID()"},
        {{"example", "filters", "Blur", 2u, "blurs an image", "blur"},
         "name(Blur) namespace(filters) vendor(example) version(2) description(blurs an image) clientID(blur)"},
        {{"", "", "", 0u}, "name() namespace() vendor() version(0) description() clientID()"},
        {{"v", "n", "x", 4294967295u, "d", "c"},
         "name(x) namespace(n) vendor(v) version(4294967295) description(d) clientID(c)"},
    };
    for (const auto& c : cases)
    {
        std::ostringstream stream;
        // The bar marks the end of the output, so that a trailing blank or line end written by the
        // record would be noticed.
        stream << makeRecord(c.id) << '|';
        EXPECT_EQ(stream.str(), std::string(c.expected) + '|');
    }
}

} // namespace
