#pragma once

#include <gtest/gtest.h>

// EXPECT_DEATH for a broken internal rule: the process aborts with the rule's text. Skipped where
// assertions are compiled out.
#if defined(OSKAN_ASSERTIONS)
#define EXPECT_ASSERTION_FAILS(statement, rule) EXPECT_DEATH(statement, "Oskan assertion failed: " rule)
#else
#define EXPECT_ASSERTION_FAILS(statement, rule) GTEST_SKIP() << "assertions are compiled out in this build"
#endif
