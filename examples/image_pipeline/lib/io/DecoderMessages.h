#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace ImagePipeline {

// Keeps what the image libraries write to standard error while it exists (libpng and libjpeg
// print their warnings and errors there, OpenCV its log), so that none of it reaches the
// terminal; the caller reports a failure in one line of its own, using the text if it helps.
//
// Standard error is the process's: while one exists, every thread's output to it is kept
// too. Only one exists at a time; a second waits for the first to end.
class DecoderMessages
{
public:
    DecoderMessages();
    ~DecoderMessages();
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;

    // Everything written so far.
    std::string text() const;
    // The first line of it in few words: libpng's "libpng error: " prefix and OpenCV's log
    // framing ("imdecode_(''): ...: error: (-2:Unspecified error) ... in function '...'")
    // taken off. Empty when nothing was written.
    std::string summary() const;

private:
    static std::mutex& exclusive();

    std::unique_lock<std::mutex> lock_;
    std::FILE* file_ = nullptr;
    int savedDescriptor_ = -1;
};

} // namespace ImagePipeline
