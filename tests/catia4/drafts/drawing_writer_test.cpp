// The test writer's drawing annotations, byte by byte: short floats in both
// number forms, and the positions the record layouts give their fields, so
// that the reader tests rest on a writer checked against the layouts.
#include <gtest/gtest.h>

#include <vector>

#include "catia4/drafts/drafts_test_support.h"
#include "support/catia_model_writer_drawing.h"

namespace {

std::vector<unsigned char> float_bytes(double v, CatiaForm form) {
    std::vector<unsigned char> out(4);
    writer_encode_float(v, form, out.data());
    return out;
}

const std::vector<unsigned char>& data_of_entity(const CatiaWriterEntity& e) { return e.subrecords.at(0).items.at(0).bytes; }

TEST_F(DraftsTest, DrawingWriterShortFloatsInBothForms) {
    EXPECT_EQ(float_bytes(1.0, CatiaForm::aix), (std::vector<unsigned char>{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(float_bytes(-2.5, CatiaForm::aix), (std::vector<unsigned char>{0xC0, 0x20, 0x00, 0x00}));
    // IBM: 1.0 = 16^1 x 0x0.1; -2.5 = -(16^1 x 0x0.28).
    EXPECT_EQ(float_bytes(1.0, CatiaForm::mvs), (std::vector<unsigned char>{0x41, 0x10, 0x00, 0x00}));
    EXPECT_EQ(float_bytes(-2.5, CatiaForm::mvs), (std::vector<unsigned char>{0xC1, 0x28, 0x00, 0x00}));
    EXPECT_EQ(float_bytes(0.0, CatiaForm::mvs), (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x00}));
}

TEST_F(DraftsTest, DrawingWriterTextRecordPositions) {
    CatiaDrawText t;
    t.kind = 0;
    t.layout = 1;
    t.left_leaders = {{{0.0, 1.0}}};
    t.pieces = {{7, "AB"}};
    t.font = 5;
    t.font_list = 1;
    t.justification = 4;
    t.renumber = 8;
    const auto b = catia_draw_text_record(t, CatiaForm::aix);
    // n = 1 leader, p = 1 piece: leader at 40 and 44, offset A at 52, line
    // number of piece 1 at 32 + 8 (1 + 1) = 48, strings from 40 + 8 (1 + 1) = 56.
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(b[6], 1);
    EXPECT_EQ(b[7], 0);
    EXPECT_EQ(b[24], 4);
    EXPECT_EQ(b[26], 8);
    EXPECT_EQ(b[44], 0x3F);   // leader length 1.0
    EXPECT_EQ(b[51], 7);
    EXPECT_EQ(b[56], 0);
    EXPECT_EQ(b[57], 2);
    EXPECT_EQ(b[58], 'A');
    EXPECT_EQ(b[59], 'B');
    // Strings end at 60, B = 64: the list count m = 1 there, the font index
    // 4 (2 (1 / 2) + 2) + 1 = 9 bytes on; the metrics in the last 16 bytes.
    EXPECT_EQ(b[67], 1);
    EXPECT_EQ(b[73], 5);
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ(b[88], 0x40);   // height 2.5 at 16 bytes before the end + 8
    EXPECT_EQ(b[89], 0x20);
}

class DrawingWriterRecords : public DraftsFormTest {};

TEST_P(DrawingWriterRecords, AreaAndArrowPositions) {
    CatiaDrawArea area;
    area.polygons = {{{{1, 2}}, {{3, 4}}}};
    area.pattern = 0x1234;
    CatiaDrawArrow arrow;
    arrow.scale_mode = 3;
    arrow.anchor = 4;
    open_model({catia_draw_area(area), catia_draw_arrow(arrow)});
    // The extraction copies sub-record 2 unchanged (an area with one spare
    // cell, an arrow with its words).
    const auto a = data_of(0);
    ASSERT_EQ(a.size(), 12u);
    // Vertices from 40 to 72, the pattern 14 bytes on at 86.
    EXPECT_EQ(a[0].bytes[1], 1);
    EXPECT_EQ(a[4].bytes[1], 2);
    const unsigned char one = form() == CatiaForm::aix ? 0x3F : 0x41;   // 1.0 as a double
    EXPECT_EQ(a[5].bytes[0], one);
    EXPECT_EQ(a[10].bytes[6], 0x12);
    EXPECT_EQ(a[10].bytes[7], 0x34);
    const auto r = data_of(1);
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(r[5].bytes[1], 3);
    EXPECT_EQ(r[5].bytes[3], 4);
}

KW_DRAFTS_FORMS(DrawingWriterRecords);

TEST_F(DraftsTest, DrawingWriterDimensionAreaStarts) {
    CatiaClassicDimension d;
    d.subtype = 16;
    d.texts = 1;
    d.values = {1.0};
    int V = 0, T = 0;
    catia_classic_dimension_areas(d, &V, &T);
    EXPECT_EQ(V, 14);
    EXPECT_EQ(T, 16);
    const CatiaWriterEntity e = catia_classic_dimension(d, CatiaForm::aix);
    const auto& b = data_of_entity(e);
    EXPECT_EQ(b[56], 0x3F);
    EXPECT_EQ(b[57], 0x80);
    d.subtype = 17;
    d.groups = {1, 1};
    d.values = {1.0, 2.0};
    catia_classic_dimension_areas(d, &V, &T);
    EXPECT_EQ(V, 14 + 2 + 4);   // G = (19 + 8 + 1) / 2
    d.subtype = 85;
    d.marker = 201;
    catia_classic_dimension_areas(d, &V, &T);
    EXPECT_EQ(V, 14 + 2 + 2);
    EXPECT_EQ(T, 16 + 2 + 2);
}

}  // namespace
