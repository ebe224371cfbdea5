// Sets the scheduler's thread count from IMAGE_PIPELINE_THREADS (1 or 2, default 2) before any
// controller exists, turns OpenCV's own threads off as the program does, and blocks Ctrl-C in
// every thread (as main does) so that the interrupt tests' watcher receives it; then runs the
// tests.
#include "app/InterruptWatcher.h"
#include "pipeline/SerialOpenCv.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    ImagePipeline::InterruptWatcher::blockInterrupts();
    ::testing::InitGoogleTest(&argc, argv);
    const char* threads = std::getenv("IMAGE_PIPELINE_THREADS");
    Oskan::DataFlow::Controller::setNumberOfThreads(threads != nullptr && std::string(threads) == "1" ? 1 : 2);
    const ImagePipeline::SerialOpenCv serialOpenCv;
    return RUN_ALL_TESTS();
}
