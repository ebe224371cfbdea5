// Sets the scheduler's thread count from IMAGE_PIPELINE_THREADS (1 or 2, default 2) before any
// controller exists, then runs the tests.
#include <oskan/data_flow/controllers/Controller.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* threads = std::getenv("IMAGE_PIPELINE_THREADS");
    Oskan::DataFlow::Controller::setNumberOfThreads(threads != nullptr && std::string(threads) == "1" ? 1 : 2);
    return RUN_ALL_TESTS();
}
