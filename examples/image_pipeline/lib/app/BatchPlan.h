#pragma once

#include <string>
#include <vector>

namespace ImagePipeline {

// The files of a batch: each input with the result it gives, named after the input in the
// output folder, in the input's format ("photos/a.jpg" gives "<folder>/a.jpg"; a PBM input
// "<folder>/a.pgm", resultExtension). A file of no kind read gets no result: it fails when its
// turn comes, with the reason.
struct BatchItem
{
    std::string input;
    std::string output; // empty for a file of no kind read
};

class BatchPlan
{
public:
    // Plans every input, then refuses the whole batch, before any work, with an ImageFileError
    // naming the path: two results of one name, a result that would replace one of the inputs
    // (by the files' identities, whatever their names), or anything but a regular file where a
    // result goes (OutputGuard's rules).
    static std::vector<BatchItem> make(const std::vector<std::string>& inputs, const std::string& outputDirectory);

private:
    static BatchItem plan(const std::string& input, const std::string& outputDirectory);
    static void refuseCollisions(const std::vector<BatchItem>& items);
    static void refuseDestructiveOutputs(const std::vector<BatchItem>& items);
};

} // namespace ImagePipeline
