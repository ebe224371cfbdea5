// Names given as std::string, std::string_view, String, a literal or a `const char*`: each
// reaches the same node, connector and parameter, and none of them is ambiguous (this file
// compiling is half of the test).
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::TestInput;
using OskanTest::TestOutput;

using NodeNameText = OskanTest::LibraryTest;

// A node with the input "in0", the output "out0" and the parameter "level".
class NamedNode : public Node
{
public:
    template <class Text>
    explicit NamedNode(const Text& name) : Node(name), in("in0", this), out("out0", this)
    {
        addInput(&in);
        addOutput(&out);
        registerParameter(&level);
    }

    TestInput in;
    TestOutput out;
    Kit::ValueParameter<int> level{"level", "a level", 1};
};

static_assert(detail::isForeignText<std::string> && detail::isForeignText<std::string_view>);
static_assert(!detail::isForeignText<String> && !detail::isForeignText<const char*> && !detail::isForeignText<char[4]>);

// Looks up everything the node has by `name`-typed texts and checks what each lookup finds.
template <class Text>
void expectLookups(NamedNode& node, const Text& input, const Text& output, const Text& parameter)
{
    const Node& view = node;
    EXPECT_EQ(node.input(input), &node.in);
    EXPECT_EQ(view.input(input), &node.in);
    EXPECT_EQ(node.output(output), &node.out);
    EXPECT_EQ(view.output(output), &node.out);
    EXPECT_EQ(node.parameter(parameter), &node.level);
    EXPECT_EQ(view.parameter(parameter), &node.level);
    EXPECT_EQ(node.input(parameter), nullptr);
    EXPECT_EQ(node.parameter(input), nullptr);
}

TEST_F(NodeNameText, EveryTextTypeNamesTheNodeAndFindsItsParts)
{
    const std::string name = "Blur";
    const char* const pointer = "Blur";
    NamedNode fromStd(name);
    NamedNode fromView{std::string_view(name)};
    NamedNode fromString(String("Blur"));
    NamedNode fromLiteral("Blur");
    NamedNode fromPointer(pointer);
    for (const NamedNode* node : {&fromStd, &fromView, &fromString, &fromLiteral, &fromPointer})
        EXPECT_EQ(node->name(), "Blur");

    expectLookups(fromStd, std::string("in0"), std::string("out0"), std::string("level"));
    expectLookups(fromStd, std::string_view("in0"), std::string_view("out0"), std::string_view("level"));
    expectLookups(fromStd, String("in0"), String("out0"), String("level"));
    expectLookups<const char*>(fromStd, "in0", "out0", "level");
    EXPECT_EQ(fromStd.parameter(std::size_t(0)), &fromStd.level); // an index still takes the index overload
}

TEST_F(NodeNameText, SetNameTakesEveryTextType)
{
    NamedNode node("Blur");
    const std::string sharpen = "Sharpen";
    node.setName(sharpen);
    EXPECT_EQ(node.name(), "Sharpen");
    node.setName(std::string_view("Median"));
    EXPECT_EQ(node.name(), "Median");
    node.setName("Blur");
    EXPECT_EQ(node.name(), "Blur");
    EXPECT_EQ(Kit::toStdString(node.name()), std::string("Blur"));
}

} // namespace
