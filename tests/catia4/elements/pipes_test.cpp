// Pipe readers on transfer arrays built cell by cell: the bend turned into
// an arc, and pipe data whose counts and sizes pass the end of the data.
#include <gtest/gtest.h>

#include "catia4/elements/pipes.h"
#include "element_test_support.h"
#include "gco/gco_block.h"

namespace {

TEST(PipeBend, QuarterBendBecomesAnArc) {
    TestCells area({1, 0, 0, 0, -1, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0});
    ASSERT_EQ(convert_pipe_bend(area.data()), 0);
    // Cells 3i, 3i+1, 3i+2: centre, first and second plane vector on axis i.
    const double expected[15] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 90};
    for (int k = 0; k < 15; ++k) EXPECT_NEAR(xmat_double(area.data(), k), expected[k], 1e-12) << k;
}

TEST(PipeBend, DegenerateBendsAreRefused) {
    // Opposite end directions; coincident end points; a NaN coordinate.
    TestCells opposite({1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0});
    TestCells same_point({1, 0, 0, 0, -1, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0});
    TestCells nan_point({NAN, 0, 0, 0, -1, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0});
    EXPECT_EQ(convert_pipe_bend(opposite.data()), -1);
    EXPECT_EQ(convert_pipe_bend(same_point.data()), -1);
    EXPECT_EQ(convert_pipe_bend(nan_point.data()), -1);
}

using PipeData = ElementBlockTest;

TEST_F(PipeData, CountsAndAreasBeyondTheDataAreRefused) {
    // One straight segment record and its area, then damaged copies.
    TestCells good(1 + 4 + 8);
    good.set_word(1, 1);   // n = 1 in the first 32-bit word: words 0-1 of cell 0
    auto set_word32 = [](TestCells& t, size_t w, int32_t v) {
        writer_store_be32(t.cells.at(w / 2).bytes + 4 * (w % 2), v);
    };
    set_word32(good, 0, 1);
    set_word32(good, 2, 1);    // kind
    set_word32(good, 4, 8);    // size
    set_word32(good, 5, 77);   // segment entity
    good.set(4, 10.0);         // diameter
    const double line[8] = {0, 10, 1, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) good.set(static_cast<size_t>(5 + k), line[k]);
    int32_t status = 0;
    ASSERT_EQ(dr_cat_pipe(0, good.data(), good.size(), 77, 0, 0, &block_, &status), 0);
    EXPECT_EQ(block_.num_ents, 3);
    // A segment count larger than the data, an area larger than the data.
    TestCells many = good;
    set_word32(many, 0, 1000);
    TestCells long_area = good;
    set_word32(long_area, 4, 9);
    for (TestCells* t : {&many, &long_area}) {
        const int32_t before = block_.num_ents;
        EXPECT_EQ(dr_cat_pipe(0, t->data(), t->size(), 77, 0, 0, &block_, &status), -1);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(block_.num_ents, before);
        EXPECT_EQ(dr_cat_pipe_group(0, t->data(), t->size(), 77, 0, 0, &block_, &status), -1);
        EXPECT_EQ(block_.num_ents, before);
    }
}

}  // namespace
