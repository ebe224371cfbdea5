// direct_converter THREADS FOLDER FILE...: the batch converter a user writes directly on oneTBB and
// OpenCV, the peer of `image_pipeline --threads THREADS --output-dir FOLDER FILE...` in the
// end-to-end measure (tools/batch-end-to-end.py). The same work per file (decode, blur, edges,
// threshold, blend, encode, with the program's default settings and its kernels, a JPEG at quality
// 95), one file per task of a parallel loop in an arena of THREADS threads, OpenCV's own threads
// off, each result written under the input's name into FOLDER.
#include "kernels/BlendKernel.h"
#include "kernels/EdgeKernel.h"
#include "kernels/GaussianBlurKernel.h"
#include "kernels/ThresholdKernel.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool convert(const std::string& input, const std::filesystem::path& folder)
{
    const cv::Mat source = cv::imread(input, cv::IMREAD_COLOR);
    if (source.empty())
        return false;
    cv::Mat blurred, edges, thresholded, blended;
    ImagePipeline::EdgeKernel::Derivatives derivatives;
    ImagePipeline::GaussianBlurKernel{2.0}(source, blurred);
    ImagePipeline::EdgeKernel()(source, edges, derivatives);
    ImagePipeline::ThresholdKernel{64}(edges, thresholded);
    ImagePipeline::BlendKernel{0.5}(blurred, thresholded, blended);
    const std::string output = (folder / std::filesystem::path(input).filename()).string();
    return cv::imwrite(output, blended, {cv::IMWRITE_JPEG_QUALITY, 95});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: direct_converter THREADS FOLDER FILE...\n";
        return 2;
    }
    const int threads = std::stoi(argv[1]);
    const std::filesystem::path folder = argv[2];
    const std::vector<std::string> inputs(argv + 3, argv + argc);
    std::filesystem::create_directories(folder);
    cv::setNumThreads(1);
    std::atomic<int> failures{0};
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(std::size_t(0), inputs.size(), [&](std::size_t file) {
            if (!convert(inputs[file], folder))
                failures.fetch_add(1);
        });
    });
    if (failures.load() != 0)
        std::cerr << "direct_converter: " << failures.load() << " file(s) failed\n";
    return failures.load() == 0 ? 0 : 1;
}
