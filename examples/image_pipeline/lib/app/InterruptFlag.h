#pragma once

#include <csignal>

namespace ImagePipeline {

// Catches Ctrl-C (SIGINT) while it exists. The handler only raises a flag; the program looks at
// the flag where it can stop cleanly, such as the loop that waits for an asynchronous run.
class InterruptFlag
{
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    bool raised() const { return raised_ != 0; }

private:
    static void handle(int);

    static volatile std::sig_atomic_t raised_;
    struct sigaction previous_;
};

} // namespace ImagePipeline
