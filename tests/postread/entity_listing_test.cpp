// Entity summary: a block with nothing in it is reported and its count set to 0.
#include "postread/entity_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"

TEST(EntityListingTest, NothingFoundSetsCountToZero) {
    reset_run_control_options(run_options);
    int32_t count = 0;
    testing::internal::CaptureStdout();
    list_gco_entities(nullptr, &count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  No entities found\n");
    EXPECT_EQ(count, 0);
    list_gco_entities(nullptr, nullptr);   // no count: nothing to do
}
