/*
 * Changes a few run options, resets the structure and checks for the defaults, with the search
 * path back at null.
 */
#include "frontend/options/run_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(RunOptions, ResetRestoresDefaultsAndReleasesTexts) {
    RunOptions o{};
    o.units = 25.4;
    o.info = 1;
    o.errors = 0;
    // Heap memory, not a literal, because the reset is expected to release this text.
    o.search_path = static_cast<char*>(std::malloc(8));
    std::strcpy(o.search_path, "a;b");
    reset_run_control_options(o);
    EXPECT_DOUBLE_EQ(o.units, 1.0);
    EXPECT_DOUBLE_EQ(o.scale, 1000.0);
    EXPECT_EQ(o.max_nerr, 50);
    EXPECT_EQ(o.info, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.print_face, -1);
    EXPECT_EQ(o.search_path, nullptr);
}
