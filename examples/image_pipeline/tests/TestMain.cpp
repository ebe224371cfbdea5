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

// OpenCV's image codecs start GDAL when they are first used, and GDAL's start takes its own
// mutexes in an order that ThreadSanitizer reports as a possible deadlock, within one thread
// and inside GDAL alone; the suppression keeps that report from failing the tests.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "deadlock:libgdal.so\n";
}

int main(int argc, char** argv)
{
    ImagePipeline::InterruptWatcher::blockInterrupts();
    ::testing::InitGoogleTest(&argc, argv);
    const char* threads = std::getenv("IMAGE_PIPELINE_THREADS");
    Oskan::DataFlow::Controller::setNumberOfThreads(threads != nullptr && std::string(threads) == "1" ? 1 : 2);
    const ImagePipeline::SerialOpenCv serialOpenCv;
    return RUN_ALL_TESTS();
}
