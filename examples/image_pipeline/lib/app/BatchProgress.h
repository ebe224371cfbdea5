#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace ImagePipeline {

struct BatchItem;

// What a batch tells while it runs. On a terminal, one line updated in place: the images done of
// the total and the running images' mean share done. Otherwise (a pipe, a file) one plain line
// for each result written. A failure is one line on the error stream either way; on a terminal
// the progress line is cleared first and drawn again after it.
class BatchProgress
{
public:
    BatchProgress(std::ostream& out, std::ostream& err, bool terminal, std::size_t total);

    // The result of `item` is written.
    void finished(const BatchItem& item);
    // `line` names the file that failed.
    void failed(const std::string& line);
    // `running` images at work, `share` (0 to 1) of their work done on average.
    void show(std::size_t running, double share);
    // Ends the progress line on a terminal, so that what follows starts on a line of its own.
    void close();

    std::size_t done() const { return done_; }

private:
    void draw();
    void clear();

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t running_ = 0;
    double share_ = 0.0;
    bool drawn_ = false;
};

} // namespace ImagePipeline
