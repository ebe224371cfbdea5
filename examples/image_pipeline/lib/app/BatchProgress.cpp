/*
 * Keeps the counts of a batch and prints them, either as one line redrawn in place or as plain
 * lines. drawn_ records whether that line is on the terminal, so that clear() and close() write
 * only when there is something to wipe or end. done_ counts written results only, so failures
 * leave it short of the total.
 */
#include "app/BatchProgress.h"

#include "app/BatchPlan.h"

#include <ostream>

namespace ImagePipeline {

namespace {

constexpr const char* kClearToEndOfLine = "\033[K";

} // namespace

BatchProgress::BatchProgress(std::ostream& out, std::ostream& err, bool terminal, std::size_t total)
    : out_(out), err_(err), terminal_(terminal), total_(total)
{}

void BatchProgress::finished(const BatchItem& item)
{
    ++done_;
    if (terminal_)
        draw();
    else
        out_ << "[" << done_ << "/" << total_ << "] " << item.input << " -> " << item.output << "\n" << std::flush;
}

void BatchProgress::failed(const std::string& line)
{
    // Wiped and flushed before the error goes out, since both streams may share the terminal.
    clear();
    err_ << line << "\n" << std::flush;
    if (terminal_)
        draw();
}

void BatchProgress::show(std::size_t running, double share)
{
    running_ = running;
    share_ = share;
    if (terminal_)
        draw();
}

void BatchProgress::close()
{
    if (drawn_)
        out_ << "\n" << std::flush;
    drawn_ = false;
}

void BatchProgress::draw()
{
    out_ << "\r" << done_ << "/" << total_ << " done";
    if (running_ > 0)
        out_ << ", " << running_ << " running (" << int(share_ * 100) << "% of their work done)";
    out_ << kClearToEndOfLine << std::flush;
    drawn_ = true;
}

void BatchProgress::clear()
{
    if (!drawn_)
        return;
    out_ << "\r" << kClearToEndOfLine << std::flush;
    drawn_ = false;
}

} // namespace ImagePipeline
