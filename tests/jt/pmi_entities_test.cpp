// Tests of the stroked PMI entities: kinds, names, frames, text heights,
// colour properties, ids and the split of a large annotation.
#include "jt/pmi_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "jt/pmi_test_support.h"

namespace {

using PmiEntitiesTest = PmiWriterTest;

// An annotation without a text block but with a drawing (an arrow) is
// written in the model axes rather than dropped; one with neither makes no
// entity and leaves the counter.
TEST_F(PmiEntitiesTest, DimensionWithoutTextIsDrawnInTheModelAxes) {
    // The return value is the last id in use. Starting from 4, the one entity takes 5, and both
    // the result and the counter end there.
    pmi_id_counter = 4;
    dimension2* d = make_dimension(0, false);
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    EXPECT_EQ(put_stroked_pmi(part_, &b.block, id), 5);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi_id_counter, 5);

    pmi_id_counter = 4;
    // Nothing to draw: the result is the old counter, 4, and the entity count stays at the 1 left
    // by the first half.
    const int32_t empty = add(make_dimension(0, false));
    EXPECT_EQ(put_stroked_pmi(part_, &b.block, empty), 4);
    EXPECT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi_id_counter, 4);
}

TEST_F(PmiEntitiesTest, KindsFollowTheDimensionType) {
    // Types outside the known ones, negative numbers included, fall back to kind 136 with the flag
    // raised. Types 9 and 23 give the same 136 without the flag, so the kind alone cannot tell a
    // real note from a fallback.
    struct Row {
        int dim_type;
        int kind;
        bool unexpected;
    } rows[] = {{0, 124, false},  {24, 124, false}, {8, 142, false},  {9, 136, false},  {23, 136, false},
                {10, 127, false}, {11, 128, false}, {12, 129, false}, {14, 126, false}, {15, 130, false},
                {25, 131, false}, {26, 131, false}, {3, 136, true},   {13, 136, true},  {28, 136, true},
                {-1, 136, true}};
    for (const Row& r : rows) {
        // Declared afresh for each row, so that a true from one row cannot carry over into the
        // next.
        bool unexpected = false;
        EXPECT_EQ(stroked_pmi_kind(r.dim_type, &unexpected), r.kind) << r.dim_type;
        EXPECT_EQ(unexpected, r.unexpected) << r.dim_type;
    }
    // Type 5 is not among the rows; it goes through the whole writer to show that the raised flag
    // ends in a log message while the entity is still made.
    const int32_t id = add(make_dimension(5));
    put_stroked_pmi(part_, &b.block, id);
    EXPECT_NE(written().find("Unexpected DIM2 type 5 - treated as NOTE"), std::string::npos);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getCadType(), 136);
}

TEST_F(PmiEntitiesTest, NoteGetsItsIdNameHeightFrameAndColours) {
    // The id and the default name differ by one: the name is built from the counter before it is
    // raised, giving Note_10, while the entity gets id 11.
    pmi_id_counter = 10;
    const int32_t id = add(make_dimension(9, true, 3.5, 0x112233, {1, 2, 3}));
    EXPECT_EQ(put_stroked_pmi(part_, &b.block, id), 11);
    ASSERT_EQ(pmi_count(), 1);
    JtkPMIVisualEntity* e = pmi(0);
    EXPECT_EQ(e->getId(), 11);
    EXPECT_EQ(e->getCadType(), 136);
    EXPECT_EQ(e->getName().str(), "Note_10");
    EXPECT_FLOAT_EQ(e->visualTextHeight(), 3.5f);
    EXPECT_EQ(e->visualValidity(), 1);
    // The first and third colour bytes trade places and a zero byte is put in front: 0x112233
    // becomes 0x00332211. Text and geometry share the colour here.
    EXPECT_EQ(property(e, "PMITextForegroundColor"), "0x00332211");
    EXPECT_EQ(property(e, "PMIGeometryColor"), "0x00332211");
    // Without the frame attribute the frame starts at 0 along the text axes.
    const double* f = e->visualFrame();
    // Three points: the origin, then one unit along x and one along y. The origin (1, 2, 3) passed
    // to make_dimension has no influence, not even through its z.
    const double expected[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(f[k], expected[k]) << k;
    EXPECT_EQ(e->showFlatToScreenOnly(), 0);
}

TEST_F(PmiEntitiesTest, TagNamesTheEntityAndHeightZeroGivesTheDefault) {
    // A height of zero counts as unset and is replaced by 1.75.
    const int32_t id = add(make_dimension(0, true, 0.0));
    tag(id, "DIM_A");
    put_stroked_pmi(part_, &b.block, id);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getName().str(), "DIM_A");
    EXPECT_FLOAT_EQ(pmi(0)->visualTextHeight(), 1.75f);
}

TEST_F(PmiEntitiesTest, FrameAttributeOfEightValuesPlacesTheFrame) {
    const int32_t id = add(make_dimension(9, true, 2.0, 0, {0, 0, 4}));
    // The first six values are x, y pairs: corner (1, 2), a point on the x side (3, 2), a point on
    // the y side (1, 5). The z of 4 comes from the dimension's origin. Each side is cut to unit
    // length, so (2, 0) becomes (1, 0) and the second frame point is (2, 2, 4); likewise (0, 3)
    // gives (1, 3, 4).
    const double values[8] = {1, 2, 3, 2, 1, 5, 0, 0};
    add_double_arr_attribute_k_u(b.block.gco_data, id, ATTR_KEY_PMI_FRAME, "frame", 8, values, ATTR_KNOWN);
    put_stroked_pmi(part_, &b.block, id);
    const double* f = pmi(0)->visualFrame();
    // Origin (1, 2, 4); x side towards (3, 2, 4), y side towards (1, 5, 4).
    const double expected[9] = {1, 2, 4, 2, 2, 4, 1, 3, 4};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(f[k], expected[k], 1e-6) << k;
}

TEST_F(PmiEntitiesTest, FrameAttributeOfSevenOrNineValuesIsIgnored) {
    // One value too few and one too many. Had the array been used, f[0], f[3] and f[7] would be 1,
    // 2 and 3 as in the eight-value case; the default frame gives 0, 1 and 1.
    for (int count : {7, 9}) {
        const int32_t id = add(make_dimension(9));
        const double values[9] = {1, 2, 3, 2, 1, 5, 0, 0, 0};
        add_double_arr_attribute_k_u(b.block.gco_data, id, ATTR_KEY_PMI_FRAME, "frame", count, values, ATTR_KNOWN);
        put_stroked_pmi(part_, &b.block, id);
    }
    ASSERT_EQ(pmi_count(), 2);
    for (int i = 0; i < 2; ++i) {
        const double* f = pmi(i)->visualFrame();
        EXPECT_DOUBLE_EQ(f[0], 0.0);
        EXPECT_DOUBLE_EQ(f[3], 1.0);
        EXPECT_DOUBLE_EQ(f[7], 1.0);
    }
}

TEST_F(PmiEntitiesTest, FlatToScreenNeedsTheVariableAndTheAttribute) {
    const int32_t id = add(make_dimension(9));
    add_int_attribute_k_u(b.block.gco_data, id, ATTR_KEY_PMI_FLAT_TO_SCREEN, "flat", 1, ATTR_KNOWN);
    put_stroked_pmi(part_, &b.block, id);
    // The same annotation is written twice with only the environment changed in between, so the
    // variable is read anew on each write. It is unset at once to keep it from other tests in this
    // process.
    setenv("KW_JT_FLATTOSCREEN", "1", 1);
    put_stroked_pmi(part_, &b.block, id);
    unsetenv("KW_JT_FLATTOSCREEN");
    ASSERT_EQ(pmi_count(), 2);
    EXPECT_EQ(pmi(0)->showFlatToScreenOnly(), 0);
    EXPECT_EQ(pmi(1)->showFlatToScreenOnly(), 1);
}

TEST_F(PmiEntitiesTest, AnnotationNeedingThreeEntitiesIsSplitWithConsecutiveIds) {
    dimension2* d = make_dimension(0);
    // Each call adds a separate two-point polyline, 80000 points in all, which is more than two
    // entities take.
    for (int i = 0; i < 40000; ++i) add_line(d, 0, i, 0, i, 1);
    const int32_t id = add(d);
    tag(id, "BIG");
    pmi_id_counter = 20;
    EXPECT_EQ(put_stroked_pmi(part_, &b.block, id), 23);
    ASSERT_EQ(pmi_count(), 3);
    int lines = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pmi(i)->getCadType(), 124);
        EXPECT_EQ(pmi(i)->getName().str(), "BIG");
        EXPECT_EQ(pmi(i)->getId(), 21 + i);
        EXPECT_EQ(property(pmi(i), "PMIGeometryColor"), "0x00000000");
        lines += static_cast<int>(pmi(i)->visualPolylineLengths().size());
    }
    // The parts together hold exactly the lines put in, so none is lost or doubled where the
    // drawing is cut.
    EXPECT_EQ(lines, 40000);
    // The table lists every part except the last. With ids 21, 22 and 23 it holds 21 and 22, and
    // 23 is the value that put_stroked_pmi returned.
    ASSERT_EQ(pmi_split_table_count(), 2);
    int gco = 0, pmi_id = 0;
    ASSERT_EQ(pmi_split_table_entry(0, &gco, &pmi_id), 1);
    EXPECT_EQ(gco, id);
    EXPECT_EQ(pmi_id, 21);
    ASSERT_EQ(pmi_split_table_entry(1, &gco, &pmi_id), 1);
    EXPECT_EQ(pmi_id, 22);
    EXPECT_EQ(pmi_split_table_entry(2, &gco, &pmi_id), 0);
    clear_pmi_split_table();
    EXPECT_EQ(pmi_split_table_count(), 0);
}

TEST_F(PmiEntitiesTest, OrientationAndOriginThatAreNotNumbersStillGiveAnEntity) {
    // NaN compares unequal to everything, zero included, so a plain test for a zero height would
    // let it through. It is placed in the height, the origin and the orientation at once.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    dimension2* d = make_dimension(9, true, nan, 0, {nan, 0, 0});
    d->text[0]->orient[1][1] = nan;
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    put_stroked_pmi(part_, &b.block, id);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_FLOAT_EQ(pmi(0)->visualTextHeight(), 1.75f);
    // One NaN coordinate would spoil the drawing, so the bad origin and axis must be replaced
    // before the points are transformed.
    for (float v : pmi(0)->visualPolylinePoints()) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(pmi(0)->visualPolylineLengths().size(), 1u);
}

TEST_F(PmiEntitiesTest, DataOriginIsDroppedForSourceSystemsFiveAndTwentyTwo) {
    dimension2* d = make_dimension(9, true, 2.0, 0, {10, 20, 30});
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    put_stroked_pmi(part_, &b.block, id);
    // Only the source system changes between the two writes. The line starts at (0, 0), so x is 10
    // with the origin and 0 without it. The z stays 30 in the second write: the depth of the
    // annotation is kept.
    b.block.source_system = 22;
    put_stroked_pmi(part_, &b.block, id);
    ASSERT_EQ(pmi_count(), 2);
    EXPECT_FLOAT_EQ(pmi(0)->visualPolylinePoints()[0], 10.0f);
    EXPECT_FLOAT_EQ(pmi(1)->visualPolylinePoints()[0], 0.0f);
    EXPECT_FLOAT_EQ(pmi(1)->visualPolylinePoints()[2], 30.0f);
}

}  // namespace
