// Runs a test body in a process of its own.
//
// For tests of process-wide state that is set once per process (the External
// Detail Naming object, the cached view extents): the test program is started
// again for this one test (GoogleTest's "threadsafe" death-test style, not a
// fork), so the body sees that state fresh whatever other tests of the program
// ran before, and leaves it untouched for them. The child's failed
// expectations make it exit with 1, which fails the test; run the test alone
// (--gtest_filter) to see them.
//
//   KW_IN_OWN_PROCESS({ ...; EXPECT_EQ(a, b); });
#ifndef KW_TESTS_SUPPORT_OWN_PROCESS_H
#define KW_TESTS_SUPPORT_OWN_PROCESS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

// Runs body, then ends the process: 0 when no expectation of the test failed.
[[noreturn]] inline void kw_run_and_exit(const std::function<void()>& body) {
    body();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

#define KW_IN_OWN_PROCESS(...)                                                                 \
    do {                                                                                       \
        const std::string kw_style = GTEST_FLAG_GET(death_test_style);                         \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                        \
        EXPECT_EXIT(kw_run_and_exit([&]() __VA_ARGS__), ::testing::ExitedWithCode(0), "");     \
        GTEST_FLAG_SET(death_test_style, kw_style);                                            \
    } while (0)

#endif
