#pragma once

namespace ImagePipeline {

// Turns OpenCV's own parallelism off for the lifetime of a scope, and restores its thread count
// at the end: the framework's slices are then the only splitting of the work. OpenCV's thread
// count is process-wide, and Debian's OpenCV runs its parallel loops on oneTBB; a node's slice
// that entered such a loop while its thread holds the node's lock could wait for threads that
// wait for that lock.
//
// With a count of 1 (as with 0) Debian's OpenCV 4.6 runs a parallel loop's body once, for the
// whole range, on the calling thread, without entering any oneTBB arena.
class SerialOpenCv
{
public:
    SerialOpenCv();
    ~SerialOpenCv();
    SerialOpenCv(const SerialOpenCv&) = delete;
    SerialOpenCv& operator=(const SerialOpenCv&) = delete;

private:
    int previousThreads_;
};

} // namespace ImagePipeline
