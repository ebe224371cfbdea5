#pragma once

#include <thread>
#include <utility>

namespace OskanFuzz {

// A thread that is joined when it goes out of scope, also while an exception unwinds the
// operation that started it.
class JoiningThread
{
public:
    template <class Work>
    explicit JoiningThread(Work&& work) : thread_(std::forward<Work>(work))
    {}
    ~JoiningThread() { join(); }
    JoiningThread(const JoiningThread&) = delete;
    JoiningThread& operator=(const JoiningThread&) = delete;

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace OskanFuzz
