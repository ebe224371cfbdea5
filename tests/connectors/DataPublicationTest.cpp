#include "support/TestConnectors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The data pointer is how one walk hands a node's result to a walk on another thread: what the
// producer wrote before setDataPtr is what a consumer sees once hasData() is true. Here the data
// pointer is the only synchronisation between the two threads (they take turns through it), so
// under ThreadSanitizer a store without release order shows as a race on the value.
TEST(DataPublication, WhatWasWrittenBeforeSetDataPtrIsSeenWithTheData)
{
    constexpr int kRounds = 1000;
    OskanTest::TestOutput output("out", nullptr);
    int value = 0;
    int mismatches = 0;
    std::thread consumer([&] {
        for (int round = 1; round <= kRounds; ++round)
        {
            while (!output.hasData())
                std::this_thread::yield();
            mismatches += *static_cast<const int*>(output.data()) == round ? 0 : 1;
            output.setDataPtr(nullptr);
        }
    });
    for (int round = 1; round <= kRounds; ++round)
    {
        while (output.hasData())
            std::this_thread::yield();
        value = round;
        output.setDataPtr(&value);
    }
    consumer.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
