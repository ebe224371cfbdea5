/*
 * Supplies sweep cases for the kit: value checks, value and choice parameters, typed and fan-out
 * outputs, flushing, and text conversion. Changes of a parameter share one path: `prepare` puts it
 * into a known state, `expectChange` takes a snapshot as a `Shown`, runs the change in the
 * attempt, and compares with the expected state or with the snapshot. Refusals are ordinary
 * results here, so they are caught or returned inside the attempt and count as Completed.
 * `KitGraph` joins the pieces in a running graph and checks that it can run again after a failure.
 */
#include "failure/SweepFixtures.h"
#include "kit/StageGraph.h"

#include <oskan/data_flow/kit/Kit.h>

#include <oskan/core/AllocationSite.h>
#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/ParameterException.h>

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace OskanTest {

namespace {

namespace Kit = Oskan::DataFlow::Kit;
using Oskan::CPURuntimeException;
using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::ParameterBase;
using TextParameter = Kit::ValueParameter<String>;

// Returned by the test that `refusing` makes. A parameter puts its own name and a space in front
// of such a phrase to form its refusal, and an empty phrase means that the value is accepted.
const char* const kForbiddenPhrase = "must not be the forbidden text";

// A host's value without a move of its own, whose every copy allocates: a move falls back to
// the copy, so that keeping a published value can fail.
struct CopiedText
{
    explicit CopiedText(const String& from) : text(OSKAN_ALLOCATING(from)) {}
    CopiedText(const CopiedText& other) : text(OSKAN_ALLOCATING(other.text)) {}
    // Without assignment a holder cannot overwrite a value in place: it has to destroy the old one
    // and construct the new one, and the construction can fail in between.
    CopiedText& operator=(const CopiedText&) = delete;

    String text;
};

// A value type with stream operators of its own: ValueText's general form reads it.
struct Point
{
    int x = 0;
    int y = 0;

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& stream, const Point& point)
{
    return stream << point.x << " " << point.y;
}

// Formatted input skips white space in front of each number, so the padded text that `readPoint`
// passes still gives 3 and 4.
std::istream& operator>>(std::istream& stream, Point& point)
{
    return stream >> point.x >> point.y;
}

// `unlisted` is left out of the choices that the tests give, which provides a value that the type
// allows and the parameter refuses.
enum class Quality
{
    draft,
    fine,
    unlisted
};

// An enumeration whose parameter accepts the enumerators listed for it.
enum class Level
{
    low,
    high,
    unlisted
};

} // namespace
} // namespace OskanTest

// A specialization has to stand in a namespace that encloses the primary template, so the test's
// namespaces are closed above and opened again below. It must also come before the first use of a
// parameter of this type. `unlisted` is missing from the values on purpose of
// `setUnlistedEnumerator`, which expects its refusal.
template <>
struct Oskan::DataFlow::Kit::Enumerators<OskanTest::Level>
{
    static constexpr OskanTest::Level values[] = {OskanTest::Level::low, OskanTest::Level::high};
};

namespace OskanTest {
namespace {

// The names contain a comma and spaces, the same characters that separate the names in a refusal,
// so reading a choice has to compare whole names and cannot split at commas.
const char* const kDraftName = "draft, quick to compute";
const char* const kFineName = "fine, slow to compute";

// Builds expected values without `Kit::toString`, so that `convertString` does not compare that
// function with itself.
String asString(const std::string& content)
{
    return String(content.data(), content.size());
}

// A test that refuses `forbidden` and holds a copy of it, so that every copy of it allocates.
std::function<std::string(const String&)> refusing(const String& forbidden)
{
    // The lambda owns its copy of the text, so the caller's string may die first, as the temporary
    // in `readText` does. Copying the returned function copies this string too, which is where
    // copying a check can fail.
    return [forbidden = OSKAN_ALLOCATING(forbidden)](const String& value) {
        return value == forbidden ? kForbiddenPhrase : "";
    };
}

// The starting value differs from `forbidden`, so the construction passes the check and a later
// refusal comes from the tested change.
TextParameter textParameter(const char* stem, const String& forbidden)
{
    return TextParameter(longName(stem), longName("its description"), longName("its value before"),
                         refusing(forbidden));
}

Kit::ChoiceParameter<Quality> qualityParameter(Quality value)
{
    return Kit::ChoiceParameter<Quality>(longName("quality"), longName("how well to compute"), value,
                                         {{Quality::draft, kDraftName}, {Quality::fine, kFineName}});
}

// The expected text is put together from the names in the order of the list in `qualityParameter`;
// another order there would need the same one here.
String choiceRefusal(const ParameterBase& parameter)
{
    return parameter.name() + " must be one of " + kDraftName + ", " + kFineName;
}

// What a value parameter shows of itself.
template <class T>
struct Shown
{
    // Copies the state instead of referring to the parameter, so that a snapshot taken before a
    // change still holds the old state after it.
    explicit Shown(const Kit::ValueParameter<T>& parameter)
        : value(parameter.value()),
          refusal(parameter.refusal()),
          dirty(parameter.isDirty()),
          dirtyLumivex(parameter.isDirtyLumivex())
    {}
    // One argument sets both flags, because in these tests they are expected to change together.
    Shown(T value, String refusal, bool dirty) : value(value), refusal(refusal), dirty(dirty), dirtyLumivex(dirty) {}

    T value;
    String refusal;
    bool dirty;
    bool dirtyLumivex;
};

// Compares the full visible state. A change that kept the value but altered the refusal or one of
// the flags would fail here.
template <class T>
void expectShows(const Kit::ValueParameter<T>& parameter, const Shown<T>& expected)
{
    EXPECT_TRUE(parameter.value() == expected.value) << "the value";
    EXPECT_EQ(parameter.refusal(), expected.refusal);
    EXPECT_EQ(parameter.isDirty(), expected.dirty);
    EXPECT_EQ(parameter.isDirtyLumivex(), expected.dirtyLumivex);
}

// Clean flags and the refusal of an earlier assign, so that a change of either shows.
void prepare(ParameterBase& parameter)
{
    // The stranger is of another class, so this assign is refused and leaves a refusal behind. The
    // flags are cleared afterwards because a newly made parameter starts dirty, as `constructText`
    // shows.
    parameter.assign(TestParameter(longName("earlier stranger")));
    parameter.setClean();
    parameter.setCleanLumivex();
}

// A change of a value parameter (set, assign, read): after a failure it is as it was; after
// success it shows `expected` and the change returned `accepted`.
template <class T, class Change>
void expectChange(Attempt& attempt, Kit::ValueParameter<T>& parameter, Change change, bool accepted,
                  const Shown<T>& expected)
{
    // Taken outside the attempt, so the copying of the snapshot is not part of what is tested.
    const Shown<T> before(parameter);
    // Starts as the opposite of what is expected, so a result that was never assigned cannot pass.
    bool result = !accepted;
    const Outcome outcome = attempt.run([&] { result = change(parameter); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(result, accepted);
        expectShows(parameter, expected);
        return;
    }
    // A failed change must restore the earlier refusal as well, not just the value and the flags.
    expectShows(parameter, before);
}

bool readFrom(ParameterBase& parameter, const std::string& content)
{
    // The stream is made here and thus inside the attempt, since `expectChange` calls this
    // function from its change.
    std::istringstream stream(content);
    return parameter.read(stream);
}

void setText(Attempt& attempt, bool refused)
{
    const String forbidden = longName("forbidden text");
    TextParameter parameter = textParameter("set parameter", forbidden);
    prepare(parameter);
    // A refused set keeps the value and the clean flags and replaces the earlier refusal. The
    // expected state is an argument, so it is copied from the parameter before the change runs.
    if (refused)
    {
        expectChange(
            attempt, parameter, [&](TextParameter& p) { return p.set(forbidden); }, false,
            Shown<String>(parameter.value(), parameter.name() + " " + kForbiddenPhrase, false));
        return;
    }
    // An accepted set shows the new value, an empty refusal and both flags dirty, so it also has
    // to remove the refusal that `prepare` left.
    const String fresh = longName("its value after, longer than the one before");
    expectChange(
        attempt, parameter, [&](TextParameter& p) { return p.set(fresh); }, true, Shown<String>(fresh, "", true));
}

void assignText(Attempt& attempt, bool sameClass)
{
    const String forbidden = longName("forbidden text");
    TextParameter parameter = textParameter("assigned parameter", forbidden);
    prepare(parameter);
    // A source of the same class hands over its value and makes the target dirty. A source of
    // another class is refused with a text that names both parameters, and the target keeps its
    // value and stays clean.
    if (sameClass)
    {
        const TextParameter source(longName("source"), "", longName("the source's value, longer than before"));
        expectChange(
            attempt, parameter, [&](TextParameter& p) { return p.assign(source); }, true,
            Shown<String>(source.value(), "", true));
        return;
    }
    const TestParameter stranger(longName("stranger"));
    const String refusal =
        parameter.name() + " cannot take the value of " + stranger.name() + ", a parameter of another class";
    expectChange(
        attempt, parameter, [&](TextParameter& p) { return p.assign(stranger); }, false,
        Shown<String>(parameter.value(), refusal, false));
}

void readText(Attempt& attempt)
{
    TextParameter parameter = textParameter("read text parameter", longName("forbidden text"));
    prepare(parameter);
    // A text parameter takes the whole stream, so the spaces at both ends belong to the expected
    // value.
    const std::string content = "  a text read from the stream, longer than the value that the parameter held before  ";
    expectChange(
        attempt, parameter, [&](TextParameter& p) { return readFrom(p, content); }, true,
        Shown<String>(asString(content), "", true));
}

void readNoNumber(Attempt& attempt)
{
    Kit::ValueParameter<int> parameter(longName("read number"), "", 5, Kit::atLeast(0));
    prepare(parameter);
    // The refusal quotes the text as it was read, with its outer spaces. The value stays 5.
    const std::string content = "  twelve, which is no number  ";
    const String refusal = parameter.name() + " cannot be read from \"" + asString(content) + "\"";
    expectChange(
        attempt, parameter, [&](Kit::ValueParameter<int>& p) { return readFrom(p, content); }, false,
        Shown<int>(5, refusal, false));
}

void readPoint(Attempt& attempt)
{
    Kit::ValueParameter<Point> parameter(longName("read point"), "", Point{1, 2});
    prepare(parameter);
    // White space after the second number is accepted; with other characters there this case would
    // say nothing about them.
    expectChange(
        attempt, parameter, [&](Kit::ValueParameter<Point>& p) { return readFrom(p, "   3        4          "); }, true,
        Shown<Point>(Point{3, 4}, "", true));
}

void readChoice(Attempt& attempt, bool refused)
{
    Kit::ChoiceParameter<Quality> parameter = qualityParameter(Quality::draft);
    prepare(parameter);
    if (refused)
    {
        // The refusal lists the valid names and does not repeat the text that was read, unlike the
        // one for a number.
        expectChange(
            attempt, parameter, [&](Kit::ValueParameter<Quality>& p) { return readFrom(p, "  best of all  "); }, false,
            Shown<Quality>(Quality::draft, choiceRefusal(parameter), false));
        return;
    }
    // The two spaces in front and the line end are not part of the name; reading has to leave them
    // out to find `fine`.
    const std::string content = std::string("  ") + kFineName + "\n";
    expectChange(
        attempt, parameter, [&](Kit::ValueParameter<Quality>& p) { return readFrom(p, content); }, true,
        Shown<Quality>(Quality::fine, "", true));
}

// A value that no listed enumerator has is refused with the listed numbers.
void setUnlistedEnumerator(Attempt& attempt)
{
    // Without names the refusal gives the numbers of the listed enumerators: low is 0 and high is
    // 1, so "0, 1" is expected, while `unlisted` has the value 2.
    Kit::ValueParameter<Level> parameter(longName("level"), "", Level::high);
    prepare(parameter);
    expectChange(
        attempt, parameter, [](Kit::ValueParameter<Level>& p) { return p.set(Level::unlisted); }, false,
        Shown<Level>(Level::high, parameter.name() + " must be one of 0, 1", false));
}

void constructText(Attempt& attempt)
{
    const String name = longName("constructed text parameter");
    const String description = longName("its description");
    String value = longName("its first value");
    // Copied first, because `value` is moved from inside the attempt and must not be read
    // afterwards.
    const String expected = value;
    std::unique_ptr<TextParameter> made;
    const Outcome outcome = attempt.run(
        [&] { made = std::make_unique<TextParameter>(name, description, std::move(value), Kit::notEmpty<String>()); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(made.get(), nullptr);
        return;
    }
    EXPECT_EQ(made->name(), name);
    EXPECT_EQ(made->description(), description);
    // A new parameter starts dirty in both flags and without a refusal.
    expectShows(*made, Shown<String>(expected, "", true));
    EXPECT_FALSE(made->set("")) << "the parameter has its check";
}

void constructChoice(Attempt& attempt)
{
    std::unique_ptr<Kit::ChoiceParameter<Quality>> made;
    const Outcome outcome = attempt.run([&] {
        // `make_unique` cannot deduce a type from nested braces, so the list of choices is spelled
        // out as an `initializer_list`.
        made = std::make_unique<Kit::ChoiceParameter<Quality>>(
            "quality", "", Quality::fine,
            std::initializer_list<Kit::ChoiceParameter<Quality>::Choice>{{Quality::draft, kDraftName},
                                                                         {Quality::fine, kFineName}});
    });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(made.get(), nullptr);
        return;
    }
    EXPECT_EQ(made->value(), Quality::fine);
    // A choice is written by its name and not by its number, so the output is text that
    // `readChoice` shows can be read back.
    std::ostringstream written;
    made->write(written);
    EXPECT_EQ(written.str(), kFineName);
    EXPECT_FALSE(made->set(Quality::unlisted));
    EXPECT_EQ(made->refusal(), choiceRefusal(*made));
}

// A first value that the check refuses: the construction fails with the reason.
template <class Construct>
void constructRefused(Attempt& attempt, Construct construct, const std::function<String(const String&)>& reasonFor)
{
    const String name = longName("refused parameter");
    std::string reason;
    // The refusal is caught inside the attempt and turned into `reason`, so it counts as
    // Completed. A failed allocation is no ParameterException; it leaves the lambda and `reason`
    // stays empty.
    const Outcome outcome = attempt.run([&] {
        try
        {
            construct(name);
        }
        catch (const Oskan::ParameterException& refused)
        {
            reason = refused.text();
        }
    });
    expectOutward(outcome);
    const String expected = reasonFor(name);
    EXPECT_EQ(reason, outcome == Outcome::Completed ? std::string(expected.data(), expected.size()) : "");
}

// The original is prepared with a refusal and clean flags. The copy must take over name,
// description, value and check, but not the refusal. `refused` has to be a value that the
// original's check rejects, or the last expectation fails.
template <class Parameter>
void duplicateParameter(Attempt& attempt, Parameter& original, const typename Parameter::ValueType& refused)
{
    prepare(original);
    const Shown<typename Parameter::ValueType> before(original);
    boost::shared_ptr<ParameterBase> copy;
    const Outcome outcome = attempt.run([&] { copy = original.duplicate(); });
    expectOutward(outcome);
    // Checked for both outcomes, since duplicating must not change the original.
    expectShows(original, before);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(copy.get(), nullptr);
        return;
    }
    // The copy comes back as a base pointer; the cast shows its class, and the ASSERT stops before
    // a null pointer is used.
    auto* same = dynamic_cast<Parameter*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->name(), original.name());
    EXPECT_EQ(same->description(), original.description());
    expectShows(*same, Shown<typename Parameter::ValueType>(before.value, "", false));
    EXPECT_TRUE(same->equals(original));
    EXPECT_FALSE(same->set(refused)) << "the copy has the check";
}

void duplicateText(Attempt& attempt)
{
    const String forbidden = longName("forbidden text");
    TextParameter original = textParameter("duplicated parameter", forbidden);
    duplicateParameter(attempt, original, forbidden);
}

void duplicateChoice(Attempt& attempt)
{
    Kit::ChoiceParameter<Quality> original = qualityParameter(Quality::fine);
    duplicateParameter(attempt, original, Quality::unlisted);
}

// A node with a text parameter and an output of CopiedText, which publishes the parameter's
// value in a CopiedText.
class CaptionNode : public Node
{
public:
    // The members are built before the body runs, so the registered addresses are those of
    // finished objects. `notEmpty` gives the caption a value that it refuses, which
    // `takeParameterValue` needs.
    explicit CaptionNode(const String& first)
        : Node(longName("caption node")),
          caption(longName("caption"), "", first, Kit::notEmpty<String>()),
          output(longName("captioned"), this)
    {
        registerParameter(&caption);
        addOutput(&output);
    }

    TextParameter caption;
    Kit::TypedOutputConnector<CopiedText> output;

protected:
    // The caption is copied into the temporary here, and keeping the published value copies again
    // because CopiedText has no move, so one run can fail at either place.
    void internalProcess() override { output.publish(CopiedText(caption.value())); }
};

void convertParameter(Attempt& attempt)
{
    CaptionNode node(longName("caption before"));
    InputConnector* made = nullptr;
    const Outcome outcome = attempt.run([&] { made = node.convertToConnector(&node.caption); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(node.numberOfInputs(), 0u);
        return;
    }
    // The node has no inputs before the conversion, so the new one must be at index 0.
    ASSERT_EQ(node.numberOfInputs(), 1u);
    EXPECT_EQ(node.input(0), made);
    EXPECT_EQ(made->name(), node.caption.name());
    EXPECT_EQ(made->node(), &node);
    const auto* input = dynamic_cast<Kit::ParameterInputConnector<String>*>(made);
    ASSERT_NE(input, nullptr);
    // Compares addresses: the input has to work on the node's own parameter and not on a copy of
    // it.
    EXPECT_EQ(&input->parameter(), &node.caption);
    // The parameter, a member of the node, destroys its input with itself.
}

// A parameter input takes its producer's value before the node works; a refused value fails
// the node with the reason.
void takeParameterValue(Attempt& attempt, bool refused)
{
    CaptionNode node(longName("caption before"));
    InputConnector* input = node.convertToConnector(&node.caption);
    Kit::TypedOutputConnector<String> producer(longName("producer"), nullptr);
    Oskan::DataFlow::Connect(*input, producer);
    // An empty text breaks the caption's `notEmpty` check and makes the refused case; the other
    // text passes.
    producer.publish(refused ? String() : longName("caption from the producer, longer than before"));
    // Comes after linking and publishing, so that whatever these did to the parameter is gone and
    // a change seen later is the work of `preProcess`.
    prepare(node.caption);
    const String offered = producer.value();
    const Shown<String> before(node.caption);
    std::string reason;
    // `preProcess` is called directly, without a controller, to test the taking of the value on
    // its own.
    const Outcome outcome = attempt.run([&] {
        try
        {
            input->preProcess();
        }
        catch (const Oskan::ParameterException& refusal)
        {
            reason = refusal.text();
        }
    });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        expectShows(node.caption, before);
        EXPECT_EQ(reason, "");
    }
    else if (refused)
    {
        // The same text has to appear twice: kept as the parameter's refusal and thrown as the
        // exception's reason. The caption keeps its old value and stays clean.
        const String refusal = node.caption.name() + " must not be empty";
        expectShows(node.caption, Shown<String>(before.value, refusal, false));
        EXPECT_EQ(reason, std::string(refusal.data(), refusal.size()));
    }
    else
    {
        expectShows(node.caption, Shown<String>(offered, "", true));
    }
    // Unlinks the two while both still exist; `producer` is declared after `node` and is destroyed
    // before it.
    producer.disconnect();
}

// Publishes a copy of its text on its output.
class TextSource : public Node
{
public:
    TextSource() : Node(longName("text source")), text(longName("text of the source")), output(longName("text"), this)
    {
        addOutput(&output);
    }

    String text;
    Kit::TypedOutputConnector<String> output;

protected:
    void internalProcess() override
    {
        // The copy is moved into the output and `text` stays whole, so a later run can publish it
        // again and the tests can compare the sink with it.
        String copy(OSKAN_ALLOCATING(text));
        output.publish(std::move(copy));
    }
};

// Reads the CopiedText of its input.
class CaptionSink : public Node
{
public:
    CaptionSink() : Node(longName("caption sink")), input(longName("captioned"), this) { addInput(&input); }

    Kit::TypedInputConnector<CopiedText> input;
    String seen;
    int runs = 0;

protected:
    void internalProcess() override
    {
        // The value is taken before the count is raised, so a failed copy leaves `runs` unchanged;
        // `processKitGraph` relies on this when it expects 0 after a failure.
        OSKAN_ALLOCATING(seen = input.value().text);
        ++runs;
    }
};

// source -> (parameter input) caption node -> sink, every value a long text.
struct KitGraph
{
    KitGraph()
    {
        // The caption's input does not exist until `convertToConnector` makes it, so the
        // conversion has to come before the link.
        Oskan::DataFlow::Connect(*middle.convertToConnector(&middle.caption), source.output);
        Oskan::DataFlow::Connect(sink.input, middle.output);
        controller.addNode(&source);
        controller.addNode(&middle);
        controller.addNode(&sink);
        controller.setSinkNode(&sink);
    }

    // No output offers a value it has released.
    void expectNothingReleasedOffered() const
    {
        // Nothing is bound in this graph, so an output that has data must have it from a publish
        // that it still holds.
        EXPECT_TRUE(!source.output.hasData() || source.output.holdsPublishedValue());
        EXPECT_TRUE(!middle.output.hasData() || middle.output.holdsPublishedValue());
    }

    // After any failure: the graph runs again, and the source's text reaches the sink.
    void expectRunsAgain()
    {
        ASSERT_TRUE(settle(controller));
        // Flushing drops what the failed run had already published, so the next run has to carry
        // the text through the whole chain again.
        ASSERT_TRUE(controller.flushGraph());
        // Counted from here, because the sink may have run before.
        const int runsBefore = sink.runs;
        controller.process();
        EXPECT_EQ(sink.runs, runsBefore + 1);
        EXPECT_EQ(sink.seen, source.text);
        EXPECT_EQ(middle.caption.value(), source.text);
    }

    TextSource source;
    CaptionNode middle{longName("caption before the run")};
    CaptionSink sink;
    // Declared last and so destroyed first, while the nodes that it was given still exist.
    Controller controller;
};

void processKitGraph(Attempt& attempt, bool inFrame)
{
    KitGraph graph;
    const String captionBefore = graph.middle.caption.value();
    // Stays true in the direct mode, where there is no frame to wait for, so that the check below
    // applies to both modes.
    bool waited = true;
    const Outcome outcome = attempt.run([&] {
        if (inFrame)
            waited = runFrame(graph.controller);
        else
            graph.controller.process();
    });
    EXPECT_TRUE(waited);
    // In a frame the controller can absorb the failure and keep it as its exception, which must
    // then name the `bad_alloc`. A direct call has to let the failure out to the caller instead.
    if (inFrame)
    {
        const CPURuntimeException::ExceptionCondition foreign = CPURuntimeException::eForeignException;
        if (outcome == Outcome::Absorbed)
        {
            EXPECT_TRUE(
                isRuntimeFailure(graph.controller.getException(), foreign, conditionText(foreign, "std::bad_alloc")));
        }
    }
    else
    {
        expectOutward(outcome);
    }
    EXPECT_EQ(graph.controller.controllerStatus(), Controller::eStopped);
    graph.expectNothingReleasedOffered();
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(graph.controller.getException().get(), nullptr);
        EXPECT_EQ(graph.sink.runs, 1);
        EXPECT_EQ(graph.sink.seen, graph.source.text);
        return;
    }
    EXPECT_EQ(graph.sink.runs, 0);
    const String& caption = graph.middle.caption.value();
    // Both texts are right after a failure: it may have come before the caption's input took the
    // source's value or after it.
    EXPECT_TRUE(caption == captionBefore || caption == graph.source.text);
    graph.expectRunsAgain();
}

// A publish that fails leaves the value published before, or, once that is released, offers
// the bound value or nothing: never the released value.
void publish(Attempt& attempt, bool bound)
{
    Kit::TypedOutputConnector<CopiedText> output(longName("publishing output"), nullptr);
    Kit::TypedInputConnector<CopiedText> input(longName("reading input"), nullptr);
    Oskan::DataFlow::Connect(input, output);
    const CopiedText boundValue(longName("bound value"));
    // Binding happens before the first publish, so the published value lies over the bound one,
    // which shows again when the published value is gone.
    if (bound)
        output.bind(boundValue);
    const CopiedText before(longName("published before"));
    output.publish(before);
    const CopiedText fresh(longName("published now, longer than before"));
    const Outcome outcome = attempt.run([&] { output.publish(fresh); });
    expectOutward(outcome);
    // Compares addresses in both outcomes: the input must see the very object that the output
    // offers, or null together with it.
    EXPECT_EQ(input.valueOrNull(), output.valueOrNull());
    if (outcome == Outcome::Completed)
    {
        ASSERT_TRUE(output.holdsPublishedValue());
        EXPECT_EQ(output.value().text, fresh.text);
    }
    else if (output.holdsPublishedValue())
    {
        EXPECT_EQ(output.value().text, before.text);
    }
    else
    {
        EXPECT_EQ(output.valueOrNull(), bound ? &boundValue : nullptr) << "the released value is offered";
    }
    // After any outcome the output has to accept a value again, and a flush has to bring back what
    // lay under it.
    output.publish(fresh);
    EXPECT_EQ(input.value().text, fresh.text);
    output.flush();
    EXPECT_EQ(input.valueOrNull(), bound ? &boundValue : nullptr);
    output.disconnect();
}

// A node that lets a fan-out register its branches as outputs.
class FanOutHub : public Node
{
public:
    FanOutHub() : Node(longName("fan-out hub")) {}

    Kit::FanOutOutput<CopiedText>::BranchRegistrar registrar()
    {
        // The registrar holds the hub's address, so the hub has to outlive the fan-out; the tests
        // declare the hub first for that.
        return [this](Oskan::DataFlow::OutputConnector* branch) { addOutput(branch); };
    }
};

void constructFanOut(Attempt& attempt)
{
    FanOutHub hub;
    const String name = longName("fanned out");
    String given = name;
    std::optional<Kit::FanOutOutput<CopiedText>> fanOut;
    // When a constructor throws in `emplace`, the optional is left empty. `name` remains for the
    // comparison, because only `given` is moved from.
    const Outcome outcome = attempt.run([&] { fanOut.emplace(std::move(given), &hub, hub.registrar()); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_FALSE(fanOut.has_value());
        EXPECT_EQ(hub.numberOfOutputs(), 0u) << "no branch is left registered";
        return;
    }
    // A fan-out has one branch from the start, registered under the output's own name; further
    // ones come with further consumers, as `connectFanOut` shows.
    EXPECT_EQ(fanOut->branchCount(), 1u);
    ASSERT_EQ(hub.numberOfOutputs(), 1u);
    EXPECT_EQ(hub.output(0)->name(), name);
}

// Linking a second consumer makes a branch, which offers the value published before.
void connectFanOut(Attempt& attempt)
{
    FanOutHub hub;
    Kit::FanOutOutput<CopiedText> fanOut(longName("fanned out"), &hub, hub.registrar());
    Kit::TypedInputConnector<CopiedText> first(longName("first consumer"), nullptr);
    Kit::TypedInputConnector<CopiedText> second(longName("second consumer"), nullptr);
    // The first consumer takes the branch that already exists, so the link made inside the attempt
    // is the one that needs a new branch.
    Connect(first, fanOut);
    fanOut.publish(CopiedText(longName("published before")));
    Oskan::DataFlow::OutputConnector* linked = nullptr;
    const Outcome outcome = attempt.run([&] { linked = &Connect(second, fanOut); });
    expectOutward(outcome);
    // The first link must stay on its branch whether or not the second one was made.
    EXPECT_EQ(first.connectedOutput(), hub.output(0));
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(second.connectedOutput(), nullptr);
        EXPECT_EQ(fanOut.branchCount(), 1u);
        EXPECT_EQ(hub.numberOfOutputs(), 1u) << "the branch is made and registered, or neither";
        return;
    }
    ASSERT_EQ(hub.numberOfOutputs(), 2u);
    EXPECT_EQ(hub.output(1), linked);
    EXPECT_EQ(second.connectedOutput(), linked);
    // The addresses are equal, so the new branch offers the same object and not a copy.
    EXPECT_EQ(second.valueOrNull(), fanOut.valueOrNull());
}

// Every branch offers the same value after a publish, failed or not.
void publishFanOut(Attempt& attempt)
{
    FanOutHub hub;
    Kit::FanOutOutput<CopiedText> fanOut(longName("fanned out"), &hub, hub.registrar());
    Kit::TypedInputConnector<CopiedText> first(longName("first consumer"), nullptr);
    Kit::TypedInputConnector<CopiedText> second(longName("second consumer"), nullptr);
    Connect(first, fanOut);
    Connect(second, fanOut);
    const CopiedText before(longName("published before"));
    fanOut.publish(before);
    const CopiedText fresh(longName("published now, longer than before"));
    const Outcome outcome = attempt.run([&] { fanOut.publish(fresh); });
    expectOutward(outcome);
    // Holds after a failure too: the consumers see one common object or none, never a mixture of
    // old and new.
    EXPECT_EQ(first.valueOrNull(), fanOut.valueOrNull());
    EXPECT_EQ(second.valueOrNull(), fanOut.valueOrNull());
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(fanOut.value().text, fresh.text);
    }
    else if (fanOut.hasData())
    {
        EXPECT_EQ(fanOut.value().text, before.text) << "the copy for publish failed: nothing changed";
    }
}

// Flushing what changed flushes all of it or, when memory runs out, nothing, and keeps the flags.
void flushChanged(Attempt& attempt)
{
    Oskan::DataFlow::Controller controller;
    OskanKitTest::StageGraph graph(controller);
    // Flushing and then processing outside the attempt gives a graph with data and without pending
    // changes, so the gain set next is the one change that the tested call finds.
    Kit::flushChanged(controller);
    controller.process();
    graph.edges.gain.set(1);
    bool accepted = false;
    const Outcome outcome = attempt.run([&] { accepted = Kit::flushChanged(controller); });
    expectOutward(outcome);
    const bool flushed = outcome == Outcome::Completed;
    EXPECT_EQ(accepted, flushed);
    // With a failure the data stays and the gain remains dirty, so a later call can still find the
    // change. After success the outputs that depend on the gain are empty and its flag is cleared.
    EXPECT_EQ(graph.threshold.outs[0].hasData(), !flushed);
    EXPECT_EQ(graph.sink.outs[0].hasData(), !flushed);
    EXPECT_EQ(graph.edges.gain.isDirty(), !flushed);
    EXPECT_TRUE(graph.blur.outs[0].hasData()) << "the blur reads nothing that changed";
}

// Flushing a node and what reads it: all of it or nothing.
void flushDownstream(Attempt& attempt)
{
    Oskan::DataFlow::Controller controller;
    OskanKitTest::StageGraph graph(controller);
    controller.process();
    bool accepted = false;
    const Outcome outcome = attempt.run([&] { accepted = Kit::flushDownstream(controller, graph.edges); });
    expectOutward(outcome);
    const bool flushed = outcome == Outcome::Completed;
    EXPECT_EQ(accepted, flushed);
    // The given node loses its own output as well as those that read from it, while the source in
    // front of it keeps its data in both outcomes.
    EXPECT_EQ(graph.edges.outs[0].hasData(), !flushed);
    EXPECT_EQ(graph.sink.outs[0].hasData(), !flushed);
    EXPECT_TRUE(graph.source.outs[0].hasData());
}

// The check arrives ready made, so its construction lies outside the attempt; what can fail is
// forming the reason. `reason` starts empty and stays so when the call throws.
template <class T>
void checkReason(Attempt& attempt, const Kit::ValueCheck<T>& check, const T& value, const char* expected)
{
    String reason;
    const Outcome outcome = attempt.run([&] { reason = check(value); });
    expectOutward(outcome);
    EXPECT_EQ(reason, outcome == Outcome::Completed ? String(expected) : String());
}

// A check made from a test that it copies.
void constructCheck(Attempt& attempt)
{
    const String forbidden = longName("forbidden text");
    const std::function<std::string(const String&)> test = refusing(forbidden);
    std::unique_ptr<Kit::ValueCheck<String>> check;
    // `test` is const and named, so it is copied into the check along with the text that its
    // lambda holds.
    const Outcome outcome = attempt.run([&] { check = std::make_unique<Kit::ValueCheck<String>>(test); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(check.get(), nullptr);
        return;
    }
    EXPECT_EQ((*check)(forbidden), kForbiddenPhrase);
    EXPECT_EQ((*check)(longName("allowed text")), "");
}

void assignCheck(Attempt& attempt)
{
    const String forbidden = longName("forbidden text");
    const String alsoForbidden = longName("another forbidden text");
    const Kit::ValueCheck<String> source(refusing(forbidden));
    Kit::ValueCheck<String> target(refusing(alsoForbidden));
    // The two checks forbid different texts, which tells afterwards which test the target holds. A
    // failure must leave it with its old one, not with none.
    const Outcome outcome = attempt.run([&] { target = source; });
    expectOutward(outcome);
    const bool took = outcome == Outcome::Completed;
    EXPECT_EQ(target(forbidden), took ? kForbiddenPhrase : "");
    EXPECT_EQ(target(alsoForbidden), took ? "" : kForbiddenPhrase) << "a failed assignment keeps the old test";
    EXPECT_EQ(source(forbidden), kForbiddenPhrase);
}

template <class T>
void writeText(Attempt& attempt, const T& value, const String& expected)
{
    String written;
    // The assignment is reached only when the conversion returned, so a failure leaves `written`
    // empty.
    const Outcome outcome = attempt.run([&] { written = Kit::toText(value); });
    expectOutward(outcome);
    EXPECT_EQ(written, outcome == Outcome::Completed ? expected : String());
}

void convertString(Attempt& attempt)
{
    // Longer than a standard string usually keeps in place, so the conversion has to copy a text
    // of real length.
    const std::string original = "a standard string, too long to be kept in place";
    String converted;
    const Outcome outcome = attempt.run([&] { converted = Kit::toString(original); });
    expectOutward(outcome);
    EXPECT_EQ(converted, outcome == Outcome::Completed ? asString(original) : String());
}

} // namespace

std::vector<SweepCase> kitSweepCases()
{
    // The values for the checks lie close to their bounds and show which bounds are included: 10
    // is refused by `lessThan(10)`, while `atMost(10u)` is tried with 11 and `between(0, 50)` with
    // 51.
    return {
        {"Kit::ValueCheck construction", constructCheck},
        {"Kit::ValueCheck assignment", assignCheck},
        {"Kit::greaterThan",
         [](Attempt& a) { checkReason(a, Kit::greaterThan(0.5), 0.25, "must be greater than 0.5"); }},
        {"Kit::atLeast", [](Attempt& a) { checkReason(a, Kit::atLeast(-2), -3, "must be at least -2"); }},
        {"Kit::lessThan", [](Attempt& a) { checkReason(a, Kit::lessThan(10), 10, "must be less than 10"); }},
        {"Kit::atMost", [](Attempt& a) { checkReason(a, Kit::atMost(10u), 11u, "must be at most 10"); }},
        {"Kit::between", [](Attempt& a) { checkReason(a, Kit::between(0, 50), 51, "must be between 0 and 50"); }},
        {"Kit::notEmpty", [](Attempt& a) { checkReason(a, Kit::notEmpty<String>(), String(), "must not be empty"); }},
        {"Kit::ValueParameter construction", constructText},
        {"Kit::ValueParameter construction refused",
         [](Attempt& a) {
             // The first value equals the bound, and `greaterThan(0)` excludes it, so 0 is refused
             // during the construction.
             constructRefused(
                 a, [](const String& name) { Kit::ValueParameter<int> p(name, "", 0, Kit::greaterThan(0)); },
                 [](const String& name) { return name + " must be greater than 0"; });
         }},
        {"Kit::ChoiceParameter construction", constructChoice},
        {"Kit::ChoiceParameter construction refused",
         [](Attempt& a) {
             // The first value is valid for the type but not among the choices, so the constructor
             // throws with the same list of names that a refused set gives.
             constructRefused(
                 a,
                 [](const String& name) {
                     Kit::ChoiceParameter<Quality> p(name, "", Quality::unlisted,
                                                     {{Quality::draft, kDraftName}, {Quality::fine, kFineName}});
                 },
                 [](const String& name) { return name + " must be one of " + kDraftName + ", " + kFineName; });
         }},
        {"Kit::ValueParameter::duplicate", duplicateText},
        {"Kit::ChoiceParameter::duplicate", duplicateChoice},
        {"Kit::ValueParameter::set", [](Attempt& a) { setText(a, false); }},
        {"Kit::ValueParameter::set refused", [](Attempt& a) { setText(a, true); }},
        {"Kit::ValueParameter::set of an unlisted enumerator", setUnlistedEnumerator},
        {"Kit::ValueParameter::assign", [](Attempt& a) { assignText(a, true); }},
        {"Kit::ValueParameter::assign of another class", [](Attempt& a) { assignText(a, false); }},
        {"Kit::ValueParameter::read of a text", readText},
        {"Kit::ValueParameter::read of no number", readNoNumber},
        {"Kit::ValueParameter::read through stream operators", readPoint},
        {"Kit::ChoiceParameter::read", [](Attempt& a) { readChoice(a, false); }},
        {"Kit::ChoiceParameter::read refused", [](Attempt& a) { readChoice(a, true); }},
        {"Kit::ValueParameter through Node::convertToConnector", convertParameter},
        {"Kit::ParameterInputConnector::preProcess", [](Attempt& a) { takeParameterValue(a, false); }},
        {"Kit::ParameterInputConnector::preProcess refused", [](Attempt& a) { takeParameterValue(a, true); }},
        {"Kit::TypedOutputConnector::publish", [](Attempt& a) { publish(a, false); }},
        {"Kit::flushChanged", flushChanged},
        {"Kit::flushDownstream", flushDownstream},
        {"Kit::TypedOutputConnector::publish over bound data", [](Attempt& a) { publish(a, true); }},
        {"Kit::FanOutOutput construction", constructFanOut},
        {"Kit::FanOutOutput::connect of a new branch", connectFanOut},
        {"Kit::FanOutOutput::publish", publishFanOut},
        {"a kit graph processed", [](Attempt& a) { processKitGraph(a, false); }},
        {"a kit graph processed in a frame", [](Attempt& a) { processKitGraph(a, true); }},
        {"Kit::toText of a text",
         [](Attempt& a) {
             // A text converts to itself, so one string serves as input and as expected result.
             // For the number, 0.1 has to come out as "0.1" without further digits.
             const String value = longName("written text");
             writeText(a, value, value);
         }},
        {"Kit::toText of a number", [](Attempt& a) { writeText(a, 0.1, "0.1"); }},
        {"Kit::toString", convertString},
    };
}

} // namespace OskanTest
