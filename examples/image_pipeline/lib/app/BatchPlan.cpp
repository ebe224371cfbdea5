/*
 * Maps input paths to result paths and refuses the plan as a whole if one result is unacceptable.
 * make() plans the items first, then runs two checks over the complete list: the first compares
 * result paths as text, the second asks about the files themselves. Items without a result are not
 * refused by either check and stay in the list, in input order.
 */
#include "app/BatchPlan.h"

#include "io/BinaryFile.h"
#include "io/ImageFile.h"
#include "io/ImageFileError.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace ImagePipeline {

std::vector<BatchItem> BatchPlan::make(const std::vector<std::string>& inputs, const std::string& outputDirectory)
{
    std::vector<BatchItem> items;
    items.reserve(inputs.size());
    for (const std::string& input : inputs)
        items.push_back(plan(input, outputDirectory));
    refuseCollisions(items);
    refuseDestructiveOutputs(items);
    return items;
}

BatchItem BatchPlan::plan(const std::string& input, const std::string& outputDirectory)
{
    const std::optional<ImageFormat> format = ImageFile::formatOf(input);
    if (!format)
        return {input, ""};
    // Only the last extension is replaced: "x/a.b.png" has the stem "a.b".
    const std::string name = std::filesystem::path(input).stem().string() + "." + resultExtension(*format);
    return {input, (std::filesystem::path(outputDirectory) / name).string()};
}

void BatchPlan::refuseCollisions(const std::vector<BatchItem>& items)
{
    // emplace leaves an existing entry alone, so a clash still finds the earlier input to name:
    // "x/a.png" and "y/a.png" share one result path.
    std::map<std::string, const BatchItem*> byOutput;
    for (const BatchItem& item : items)
    {
        if (item.output.empty())
            continue;
        const auto [place, added] = byOutput.emplace(item.output, &item);
        if (!added)
            throw ImageFileError(item.output, "the result of both " + place->second->input + " and " + item.input +
                                                  " (rename one of them)");
    }
}

void BatchPlan::refuseDestructiveOutputs(const std::vector<BatchItem>& items)
{
    // All identities are gathered before a result is checked, because the first item's result may
    // be the file a later item reads. Inputs of no known format are protected too.
    std::set<BinaryFile::Identity> inputs;
    for (const BatchItem& item : items)
        if (const std::optional<BinaryFile::Identity> identity = BinaryFile::identityOf(item.input))
            inputs.insert(*identity);
    for (const BatchItem& item : items)
    {
        if (item.output.empty())
            continue;
        BinaryFile::requireReplaceable(item.output);
        const std::optional<BinaryFile::Identity> identity = BinaryFile::identityOf(item.output);
        if (identity && inputs.count(*identity) != 0)
            throw ImageFileError(item.output, "not replaced: it is an input file");
    }
}

} // namespace ImagePipeline
