// Directories of a test's own under the test output directory.
#ifndef KW_TESTS_SUPPORT_TEST_DIRS_H
#define KW_TESTS_SUPPORT_TEST_DIRS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_output_dir.h"

// <test output>/<prefix><test name>_<process id>, emptied and made afresh:
// its path.
inline std::string fresh_test_dir(const std::string& prefix) {
    const std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/" + prefix +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(static_cast<int>(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

#endif
