/*
 * Builds nodes whose connectors report their hook calls to a shared log and can throw on demand. A
 * node hands its log to each connector it creates, so processing and hook entries land in one
 * sequence. The log locks its mutex in every method and returns copies, so threads can record
 * while a test reads.
 */
#include "support/TestConnectors.h"

namespace OskanTest {

void CallLog::record(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
}

std::vector<std::string> CallLog::entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::size_t CallLog::count(const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t matches = 0;
    for (const std::string& recorded : entries_)
        matches += recorded == entry ? 1 : 0;
    return matches;
}

void CallLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

void ConnectorProbe::hook(const String& connector, const char* hook) const
{
    const std::string entry = std::string(connector.data(), connector.size()) + "." + hook;
    if (log != nullptr)
        log->record(entry);
    // The entry is logged before the throw, so a failing "flush" on "in0" still leaves "in0.flush"
    // in the log.
    if (failingHook == hook)
        throw HookFailure(entry);
}

namespace {

String numbered(const char* prefix, std::size_t i)
{
    const std::string text = prefix + std::to_string(i);
    return String(text.data(), text.size());
}

} // namespace

TestNode::TestNode(const String& name, std::size_t inputs, std::size_t outputs, CallLog* log) : Node(name), log_(log)
{
    for (std::size_t i = 0; i < inputs; ++i)
    {
        inputs_.push_back(std::make_unique<TestInput>(numbered("in", i), this, log));
        addInput(inputs_.back().get());
    }
    for (std::size_t i = 0; i < outputs; ++i)
    {
        outputs_.push_back(std::make_unique<TestOutput>(numbered("out", i), this, log));
        addOutput(outputs_.back().get());
    }
}

void TestNode::internalProcess()
{
    ++processCount_;
    if (log_ != nullptr)
        log_->record(std::string(name().data(), name().size()) + ".process");
    // If work throws, the run is already counted and logged, but no output receives data.
    if (work)
        work(*this);
    // All outputs point at the same member, so their data is valid only while the node lives.
    for (auto& output : outputs_)
        output->setDataPtr(&payload_);
}

} // namespace OskanTest
