#pragma once

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace OskanTest {

// Starts the core and the framework for each test and checks, when the test ends, that the
// core layer's live-block count is back where it was before the start.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::size_t liveBlocksAtStart() const { return liveAtStart_; }

private:
    std::size_t liveAtStart_ = 0;
};

} // namespace OskanTest
