// The V4 annotation reader: the dimension2 type table, value display
// settings, datum checks and the parent step, the note text engine's
// layout, the text angle output, frame kinds and segments, the text kinds,
// and the driver over written models: simple texts, chains of three members,
// a ring that never returns to its head, unsupported annotation types and
// the appearance record by subtype.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_parents.h"
#include "catia4/annotations/annotation_reader.h"
#include "catia4/annotations/annotation_texts.h"
#include "catia4/annotations/annotation_value_settings.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/note_text_engine.h"
#include "catia4/annotations/text_frames.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/colours.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"

namespace {

// ---- Pure pieces ----

struct TypeRow {
    // The first two numbers go into the call and the rest is what must come out: the two fields
    // written into the dimension2 and the two names. A sub_type of -1 stands for a pair that has
    // no sub type of its own.
    int type, sub;
    int dim_type, sub_type;
    const char* type_name;
    const char* sub_name;
};

// Runs each row through annotation_dimension_type and compares both the fields and the names.
// Different inputs may share a result: sub types 3 and 5 of type 4 both give sub_type 14 and
// differ only in their names, so the names have to be checked too.
TEST(AnnotationTypeTable, TypesAndSubTypes) {
    const TypeRow rows[] = {
        {1, 7, 0, 5, "distance", ""},
        {2, 1, 0, 4, "length", "linear dimension line"},
        {2, 2, 3, 4, "length", "curvilinear dimension line"},
        {3, 1, 2, -1, "angular", "to a line"},
        {3, 2, 2, -1, "angular", "to a circle"},
        {4, 1, 1, 13, "radius", "linear extension line on circle"},
        {4, 2, 1, 11, "radius", "circular extension line on circle"},
        {4, 3, 1, 14, "radius", "on a circle seen edge on"},
        {4, 4, 1, 12, "radius", "on a cylinder"},
        {4, 5, 1, 14, "radius", "on a curve"},
        {4, 6, 1, -1, "radius", "undefined"},
        {5, 1, 1, 7, "diameter", "linear extension line on circle"},
        {5, 6, 1, 8, "diameter", "on a cone"},
        {5, 7, 1, -1, "diameter", "undefined"},
        {6, 1, 6, -1, "chamfer", ""},
        {9, 0, 9, -1, "simple text", ""},
        {15, 0, 9, -1, "text with leader", ""},
        {0, 0, 0, -1, "", ""},
    };
    for (const TypeRow& r : rows) {
        // A fresh dimension2 for each row, so that a field the call failed to write shows its
        // created value and not the right answer left by the row before.
        dimension2* dim = create_dimension2(-1);
        ASSERT_NE(dim, nullptr);
        // Both names start as null and EXPECT_STREQ tells null from "", so the call must set both
        // pointers even for type 0, where the names are empty.
        const char* tn = nullptr;
        const char* sn = nullptr;
        annotation_dimension_type(r.type, r.sub, dim, &tn, &sn);
        EXPECT_EQ(dim->dim_type, r.dim_type) << r.type << " " << r.sub;
        EXPECT_EQ(dim->sub_type, r.sub_type) << r.type << " " << r.sub;
        EXPECT_STREQ(tn, r.type_name);
        EXPECT_STREQ(sn, r.sub_name);
        free_dimension2(&dim);
    }
}

TEST(NoteTextLayout, TwoLineCentredNote) {
    NoteLayoutInput in;
    in.anchor[0] = 10.0;
    in.anchor[1] = 20.0;
    in.height = 2.0;
    in.length = 7.0;
    in.justification = 5;
    in.alignment = 2;
    in.items = 2;
    in.lines = {0, 1};
    in.counts = {5, 5};
    in.numbers = {0, 1};
    double c[2];
    // Items are counted from 1 in this argument, and item 1 is the upper line.
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], 10.0, 1e-6);
    EXPECT_NEAR(c[1], 20.0 + 0.7 * 2.0, 1e-6);
    note_text_centre(in, 2, c);
    EXPECT_NEAR(c[0], 10.0, 1e-6);
    EXPECT_NEAR(c[1], 20.0 - 0.7 * 2.0, 1e-6);
    // Turned by 90 degrees, "above" runs along -x.
    in.angle = 3.141592654 / 2;
    // The offset of 1.4 that raised item 1 before now moves it from x 10 to x 8.6 and leaves y at
    // 20. The rounded value of pi used for the angle stays far inside the tolerance of 1e-6.
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], 10.0 - 1.4, 1e-6);
    EXPECT_NEAR(c[1], 20.0, 1e-6);
    // An item number that no line carries leaves the centre at the origin.
    note_text_centre(in, 5, c);
    // The array still held (8.6, 20) from the call before, so the exact zeros prove that the
    // function writes its output even when it finds no item.
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(c[1], 0.0);
}

// With a single item the justification says which point of the 8 by 4 box lies on the anchor (1,
// 2). Code 5 is the middle, 1 the top left corner and 9 the bottom right corner, so the centre
// moves by half the length and half the height: (1 + 4, 2 - 2) for code 1 and (1 - 4, 2 + 2) for
// code 9.
TEST(NoteTextLayout, OneItemByJustification) {
    NoteLayoutInput in;
    in.anchor[0] = 1.0;
    in.anchor[1] = 2.0;
    in.length = 8.0;
    in.height = 4.0;
    double c[2];
    in.justification = 5;
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], 1.0, 1e-12);
    EXPECT_NEAR(c[1], 2.0, 1e-12);
    in.justification = 1;
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], 5.0, 1e-12);
    EXPECT_NEAR(c[1], 0.0, 1e-12);
    in.justification = 9;
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], -3.0, 1e-12);
    EXPECT_NEAR(c[1], 4.0, 1e-12);
    // With validate the item sits on its anchor whatever its justification.
    in.validate = true;
    // Justification 9 is still set from the step before and would give (-3, 4), so getting the
    // anchor back shows that validate overrides it.
    note_text_centre(in, 1, c);
    EXPECT_NEAR(c[0], 1.0, 1e-12);
    EXPECT_NEAR(c[1], 2.0, 1e-12);
}

// Left alignment is tested through the starts of the lines, not their centres. The character width
// comes from length over count, 4.0 / 4 and 2.0 / 2, so both items have width 1 and a line's start
// lies half its own length left of its centre.
TEST(NoteTextLayout, LeftAlignedLinesStartTogether) {
    NoteLayoutInput in;
    in.height = 1.0;
    in.length = 4.0;   // 4 characters: w 1
    in.justification = 5;
    in.alignment = 1;
    in.items = 2;
    in.lines = {0, 1};
    in.counts = {4, 2};
    in.numbers = {0, 1};
    double c1[2], c2[2];
    note_text_centre(in, 1, c1);
    // The length belongs to the item being asked for, not to the whole block, so it has to be
    // changed before the second call while the line counts stay as they are.
    in.length = 2.0;   // the second item: 2 characters, w 1
    note_text_centre(in, 2, c2);
    // Both start at the block's left edge: their centres lie half their lengths on.
    EXPECT_NEAR(c1[0] - 2.0, c2[0] - 1.0, 1e-6);
}

// The angle function takes a cosine and a sine and answers in degrees from 0 up to 360, so
// straight down is 270 and not -90. An angle just short of a full turn, here 359.99996, must come
// out as exactly 0, which is why that check allows no tolerance.
TEST(DimTextEngine, AngleOutputAndStyleReset) {
    const double a = 359.99996 * 3.141592653589793 / 180.0;
    EXPECT_EQ(dim_text_angle_output(std::cos(a), std::sin(a)), 0.0);
    EXPECT_NEAR(dim_text_angle_output(0.0, -1.0), 270.0, 1e-9);
    EXPECT_NEAR(dim_text_angle_output(-1.0, 0.0), 180.0, 1e-9);
    // The colour starts at 9 so that the 0 found after the reset can only have been written by it.
    // The thickness depends on the first argument: 0.8128 for 2 and 0.2 for 1.
    int32_t colour = 9;
    double thickness = 0.0;
    dim_text_style_reset(2, &colour, &thickness);
    EXPECT_EQ(colour, 0);
    EXPECT_DOUBLE_EQ(thickness, 0.8128);
    dim_text_style_reset(1, &colour, &thickness);
    EXPECT_DOUBLE_EQ(thickness, 0.2);
}

// Follows a frame through its three numberings: the file kind gives a frame kind and a segment
// count, the frame kind gives a frame type, and the file kind with a segment number gives the
// geometry. File kind 16, for example, is frame kind 4 with one segment, and frame kind 4 is type
// 7.
TEST(TextFrames, KindsTypesAndSegments) {
    int32_t segments = -1;
    EXPECT_EQ(frame_kind_of_file_kind(16, &segments), 4);
    EXPECT_EQ(segments, 1);
    EXPECT_EQ(frame_kind_of_file_kind(12, &segments), 2);
    EXPECT_EQ(segments, 5);
    // An unknown file kind is no error but frame kind 0 with no segments. The count must be
    // overwritten, since it still holds 5 from the call before.
    EXPECT_EQ(frame_kind_of_file_kind(99, &segments), 0);
    EXPECT_EQ(segments, 0);
    // The indication panel gets a defined type; so does an unknown kind.
    EXPECT_EQ(frame_type_of_kind(2), -1);
    EXPECT_EQ(frame_type_of_kind(0), -1);
    EXPECT_EQ(frame_type_of_kind(4), 7);
    EXPECT_EQ(frame_type_of_kind(7), 13);

    // The outline is a box 2 wide and 1 high around (3, 4), its corners stored as x, y pairs
    // counter-clockwise from P1 at (2, 3.5).
    FrameOutline o;
    o.centre[0] = 3.0;
    o.centre[1] = 4.0;
    // A small outline: the fixed circle ignores the text size.
    const double corners[8] = {2, 3.5, 4, 3.5, 4, 4.5, 2, 4.5};
    std::memcpy(o.corners, corners, sizeof corners);
    int32_t plot = 0;
    double v[6];
    ASSERT_TRUE(frame_segment_geometry(16, o, 1, &plot, v));
    // Plot 2 marks the circle, plot 1 a straight segment. The circle starts at (10, 4), which is
    // the centre moved by 7 along x, and the last pair in v lies 7 from that start.
    EXPECT_EQ(plot, 2);
    EXPECT_NEAR(v[0], 10.0, 1e-12);
    EXPECT_NEAR(v[1], 4.0, 1e-12);
    EXPECT_NEAR(std::hypot(v[0] - v[4], v[1] - v[5]), 7.0, 1e-12);
    // Segments are counted from 1 and file kind 16 has just one, so asking for the second is
    // refused.
    EXPECT_FALSE(frame_segment_geometry(16, o, 2, &plot, v));
    // The rectangle runs corner to corner, the fourth segment back to P1.
    ASSERT_TRUE(frame_segment_geometry(1, o, 4, &plot, v));
    EXPECT_EQ(plot, 1);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], 4.5);
    EXPECT_EQ(v[2], 2.0);
    EXPECT_EQ(v[3], 3.5);
    // The rhombus's first segment from C + d v to C - d u.
    ASSERT_TRUE(frame_segment_geometry(21, o, 1, &plot, v));
    // Here d is 4.95, again independent of the small outline, so the segment runs from (3, 8.95)
    // to (-1.95, 4).
    EXPECT_NEAR(v[0], 3.0, 1e-12);
    EXPECT_NEAR(v[1], 4.0 + 4.95, 1e-12);
    EXPECT_NEAR(v[2], 3.0 - 4.95, 1e-12);
    EXPECT_NEAR(v[3], 4.0, 1e-12);
}

// Two lookups used one after the other: a text kind from the file gives a text type and a dual
// number, and the text type gives a slot. In both, -1 means that there is no entry.
TEST(AnnotationTexts, KindsToTextTypesAndSlots) {
    int32_t dual = -5;
    EXPECT_EQ(annot_text_type_of_kind(1, &dual), 1);
    EXPECT_EQ(dual, 0);
    EXPECT_EQ(annot_text_type_of_kind(7, &dual), 6);
    // The dual number is 16 only for kind 7 among the kinds tried here, and the next call must set
    // it back to 0.
    EXPECT_EQ(dual, 16);
    EXPECT_EQ(annot_text_type_of_kind(17, &dual), 0);
    EXPECT_EQ(dual, 0);
    for (int k : {12, 13, 14, 0, 99}) EXPECT_EQ(annot_text_type_of_kind(k, &dual), -1) << k;
    EXPECT_EQ(annot_text_slot_of_type(0), 0);
    EXPECT_EQ(annot_text_slot_of_type(26), 6);
    EXPECT_EQ(annot_text_slot_of_type(21), 12);
    // A valid text type need not have a slot: kind 1 gives type 1, yet type 1 has none. A caller
    // has to check the slot before using it as an index.
    EXPECT_EQ(annot_text_slot_of_type(1), -1);
}

// ---- Over written models ----

class ReaderTest : public AnnotationTest {
protected:
    // Builds an empty block of 16 slots for the reader to fill. The base class is set up first and
    // torn down last, so the block is freed while the model opened by the base still exists.
    void SetUp() override {
        AnnotationTest::SetUp();
        block_.gco_data = static_cast<gco_data*>(std::calloc(16, sizeof(gco_data)));
        block_.max_ents = 16;
        block_.num_ents = 0;
        // Zeroed memory is not relied on to mean an empty slot; each one is marked unused
        // explicitly before the reader sees the block.
        for (int i = 0; i < 16; ++i) set_unused_slot(block_.gco_data[i]);
    }
    void TearDown() override {
        free_gco_block(&block_);
        AnnotationTest::TearDown();
    }
    // The dimension2 in slot s.
    dimension2* dim_at(int s) const { return static_cast<dimension2*>(block_.gco_data[s].entity); }
    // Reads one annotation into the next free slot. The reader moves next forward when it makes a
    // dimension2, and storing it back lets calls add up: two successful reads fill slots 0 and 1,
    // while a failed one leaves the count as it was. Layer 3 and colour 0x112233 are fixed here
    // and looked for again in the results.
    int read(int32_t entity, int32_t subtype) {
        int32_t next = block_.num_ents;
        const int r = dr_cat_dim_v4(0, entity, subtype, 3, 'n', 0, 0x112233, &next, &block_);
        block_.num_ents = next;
        return r;
    }
    gco_block block_{};
};

CatiaAnnotationText text_item(int kind, const std::string& chars) {
    CatiaAnnotationText t;
    t.kind = kind;
    t.chars = chars;
    return t;
}

// Text parameters of a simple text without frames under ISO: floats to
// index 6, one short, option bytes from 9 (justification), 10, 6, 13 (the
// writing rule), 8.
// The characters as the model stores them: EBCDIC in an MVS model.
std::string stored(const std::string& chars, CatiaForm form) {
    // Only the MVS form needs the conversion, done byte by byte so that the length stays the same;
    // the other forms keep the characters as given.
    if (form != CatiaForm::mvs) return chars;
    std::string out;
    for (char c : chars) out += static_cast<char>(writer_ascii_to_ebcdic(c));
    return out;
}

// Most tests start from this annotation and change a field or two. The form only affects how the
// characters are stored, so a test that compares characters must pass form(); those that leave it
// at the default look at other things.
CatiaAnnotation simple_text(const std::string& chars, int writing_rule = 1, CatiaForm form = CatiaForm::aix) {
    CatiaAnnotation a;
    a.type = 9;
    a.floats = {0, 0, 0, 0, 0, 0, 0};
    a.shorts = {0};
    // Sixteen bytes, all zero, so that the highest index set below, 13, exists and every option
    // not named keeps the value 0.
    a.param_bytes = std::vector<int>(16, 0);
    a.param_bytes[9] = 5;
    a.param_bytes[13] = writing_rule;
    a.anchor_x = 5.0;
    a.anchor_y = 6.0;
    // This scale comes back as the height of the text line, 3.5, in the simple text test.
    a.text_scale = 3.5;
    a.texts = {text_item(9, stored(chars, form))};
    return a;
}

// The whole path for one annotation: slot, header, dimension2, text block, line and string. The
// counts and pointers are checked with ASSERT before anything is reached through them, so a
// failure stops the test instead of reading through a bad pointer.
TEST_P(ReaderTest, SimpleTextBecomesOneDimension2) {
    open_annotations({simple_text("HELLO", 1, form())});
    ASSERT_EQ(read(entity(0), 1), 0);
    ASSERT_EQ(block_.num_ents, 1);
    const gco_data& s = block_.gco_data[0];
    EXPECT_EQ(s.he_id, entity(0));
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.header->entity_type, GCO_DIMENSION2);
    EXPECT_EQ(s.header->realm, 'v');
    EXPECT_EQ(s.header->layer_number, 3);
    dimension2* dim = dim_at(0);
    EXPECT_EQ(dim->dim_type, 9);
    EXPECT_EQ(dim->appearance, nullptr);   // subtype 1: no appearance
    ASSERT_EQ(dim->ntext, 1);
    const Gco_char_block2* b = dim->text[0];
    EXPECT_EQ(b->text_type, 0);
    ASSERT_EQ(b->nstxt, 1);
    const dim2_text_line* line = b->stxt[0];
    ASSERT_EQ(line->string->nchars, 5);
    EXPECT_EQ(line->string->chars[0], 'H');
    EXPECT_EQ(line->string->chars[4], 'O');
    EXPECT_NEAR(line->params.height, 3.5, 1e-6);
    // The standard lookup answers UPACLN 1.4; the colour is the caller's.
    EXPECT_NEAR(line->params.line_spacing, 1.4, 1e-12);
    EXPECT_EQ(line->params.colour, 0x112233);
    // Justification 5 (the text parameters are not read): centred on the anchor.
    EXPECT_NEAR(line->origin.x, 5.0, 1e-9);
    EXPECT_NEAR(line->origin.y, 6.0, 1e-9);
    // Justification 5 is split into two letters, one for each direction: 'c' across and 'm' up and
    // down.
    EXPECT_EQ(b->params.justification, 'c');
    EXPECT_EQ(b->params.vjustification, 'm');
}

// The flag says whether a spacing was found at all; without it even a usable 1.4 is ignored. A
// found value counts as zero when it is tiny, such as 0.000009, but the sign alone does not
// disqualify it: -0.5 is passed on unchanged.
TEST(TextLineSpacing, ZeroOrMissingInterlineSpacingGivesTheDefault) {
    EXPECT_EQ(dim_text_line_spacing(true, 0.0), 1.2);
    EXPECT_EQ(dim_text_line_spacing(true, 0.000009), 1.2);
    EXPECT_EQ(dim_text_line_spacing(false, 1.4), 1.2);
    EXPECT_EQ(dim_text_line_spacing(true, 1.4), 1.4);
    EXPECT_EQ(dim_text_line_spacing(true, -0.5), -0.5);
}

// The last character is checked along with the count, because a string cut short could still
// report a length of 200.
TEST_P(ReaderTest, TextsOverTheBufferLimitAreKeptWhole) {
    const std::string long_text(200, 'W');
    open_annotations({simple_text(long_text, 1, form())});
    ASSERT_EQ(read(entity(0), 1), 0);
    const dim2_text_line* line = dim_at(0)->text[0]->stxt[0];
    ASSERT_EQ(line->string->nchars, 200);
    EXPECT_EQ(line->string->chars[199], 'W');
}

// The same annotation is stored twice and read with subtypes 1 and 2, so any difference comes from
// the subtype argument and not from the record. Subtype 3 is covered by the chain test, which also
// expects an appearance.
TEST_P(ReaderTest, AppearanceAndValuePassOnlyForSubtypesTwoAndThree) {
    CatiaAnnotation a = simple_text("AB");
    a.standard = 3;   // DIN
    open_annotations({a, a});
    ASSERT_EQ(read(entity(0), 1), 0);
    ASSERT_EQ(read(entity(1), 2), 0);
    EXPECT_EQ(dim_at(0)->appearance, nullptr);
    const dim2_appearance* ap = dim_at(1)->appearance;
    ASSERT_NE(ap, nullptr);
    // File standard 3 becomes 4 in the appearance; the two numberings differ.
    EXPECT_EQ(ap->standard, 4);
    EXPECT_EQ(ap->folded, 1);
    EXPECT_EQ(ap->break_pos, 0.5);
    EXPECT_EQ(ap->text_pos, 0);
    EXPECT_EQ(ap->dual_mode_position, 0);
    // The appearance is filled, but a simple text carries no measured value, so the value list
    // stays empty and its pointer null.
    EXPECT_EQ(dim_at(1)->nvals, 0);
    EXPECT_EQ(dim_at(1)->value, nullptr);
    // No parent is reported: no datum.
    EXPECT_EQ(dim_at(1)->ndatum, 0);
    EXPECT_EQ(dim_at(1)->associative, 'n');
}

// With point association on, the unit is inches as soon as the scale differs from 1 by more than a
// small margin: 1.0005 still gives MM, 1.0015 gives IN. How large the scale is does not matter, as
// 1000 gives IN just like 25.4. With it off the answer is MM for every scale.
TEST_P(ReaderTest, UnitsFollowTheUnitScaleOnlyWithPointAssociation) {
    open_annotations({simple_text("AB")});
    const double scales[] = {1.0005, 1.0015, 25.4, 1000.0};
    const char* with[] = {"MM", "IN", "IN", "IN"};
    for (int on = 0; on < 2; ++on) {
        for (int i = 0; i < 4; ++i) {
            run_options.pt_assoc = on;
            run_options.units = scales[i];
            // Creating with -2 supplies an appearance and its first value, which the check below
            // reaches through without testing for null.
            dimension2* dim = create_dimension2(-2);
            dr_cat_dim_values_v4(0, entity(0), dim);
            EXPECT_STREQ(dim->appearance->first_value->units, on ? with[i] : "MM") << on << " " << scales[i];
            free_dimension2(&dim);
        }
    }
    // The run options are shared by all tests in the program, so they are put back. The loop uses
    // EXPECT and not ASSERT, so a mismatch cannot leave the test before this point.
    run_options.pt_assoc = 0;
    run_options.units = 1.0;
}

// The standard in the file is renumbered: 2 stays 2, 3 becomes 4, 4 becomes 1. Result 0 is
// ambiguous, since it comes both from file standard 1 and from the unknown 9.
TEST_P(ReaderTest, StandardNames) {
    const int file_standards[] = {1, 2, 3, 4, 5, 9};
    const int expected[] = {0, 2, 4, 1, 5, 0};
    std::vector<CatiaAnnotation> as;
    for (int s : file_standards) {
        CatiaAnnotation a = simple_text("X");
        a.standard = s;
        as.push_back(a);
    }
    open_annotations(as);
    for (size_t i = 0; i < as.size(); ++i) {
        dimension2* dim = create_dimension2(-2);
        dr_cat_dim_values_v4(0, entity(i), dim);
        // "UNKNOWN" leaves the standard as created (0).
        EXPECT_EQ(dim->appearance->standard, expected[i]) << file_standards[i];
        free_dimension2(&dim);
    }
}

// A chain is read through its head, and each member adds one line to a single text block instead
// of making a dimension2 of its own. The members have entity type 133, and all elements, head
// included, carry the chain flag.
TEST_P(ReaderTest, ChainOfThreeMembersIsOneDimension2) {
    CatiaAnnotation head = simple_text("HEAD");
    head.chain_element = true;
    head.subtype = 3;
    head.has167 = true;
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form())};
    const char* names[] = {"ONE", "TWO", "THREE"};
    for (const char* n : names) {
        CatiaAnnotation m = simple_text(n, 1, form());
        m.entity_type = 133;
        m.chain_element = true;
        e.push_back(catia_annotation(m, form()));
    }
    // The numbers are positions in e, so the links can only be made once the head and all members
    // have been added.
    catia_link_annotation_chain(e, 0, {1, 2, 3});
    open_entities(e);
    ASSERT_EQ(read(entity(0), 3), 0);
    ASSERT_EQ(block_.num_ents, 1);
    EXPECT_EQ(block_.gco_data[0].he_id, 0);
    dimension2* dim = dim_at(0);
    EXPECT_EQ(dim->dim_type, 9);
    ASSERT_NE(dim->appearance, nullptr);
    ASSERT_EQ(dim->ntext, 1);
    const Gco_char_block2* b = dim->text[0];
    ASSERT_EQ(b->nstxt, 3);   // the head's own text is not read
    for (int i = 0; i < 3; ++i) {
        const dim2_string* s = b->stxt[i]->string;
        // Length and first letter together tell the three apart (3 and O, 3 and T, 5 and T), so
        // this also proves that the lines follow the order of the links.
        ASSERT_EQ(s->nchars, static_cast<int32_t>(std::strlen(names[i])));
        EXPECT_EQ(s->chars[0], names[i][0]);
    }
}

// Checks that damaged links cost neither the members already read nor the program's ability to
// finish: the read still succeeds, with one line for each of the two members, and the log says
// that the ring was cut.
TEST_P(ReaderTest, RingThatNeverReturnsIsCutAndKept) {
    CatiaAnnotation head = simple_text("HEAD");
    head.chain_element = true;
    head.subtype = 3;
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form())};
    for (int i = 0; i < 2; ++i) {
        CatiaAnnotation m = simple_text(i == 0 ? "A" : "B");
        m.entity_type = 133;
        m.chain_element = true;
        e.push_back(catia_annotation(m, form()));
    }
    // This makes a proper ring first, head to 1 to 2 and back. Redirecting word 11 of the last
    // member then leaves 1 and 2 leading to each other for ever, with the head out of reach.
    catia_link_annotation_chain(e, 0, {1, 2});
    // The last member leads back to the first member, not to the head.
    for (auto& l : e[2].links)
        if (l.word == 11) l.target = 1;
    open_entities(e);
    LogCapture capture;
    ASSERT_EQ(read(entity(0), 3), 0);
    const std::string out = capture.text();
    EXPECT_NE(out.find("does not return to its head: read 2 members"), std::string::npos) << out;
    ASSERT_EQ(block_.num_ents, 1);
    EXPECT_EQ(dim_at(0)->text[0]->nstxt, 2);
}

// Each type must fail with -1, log its line and use no slot, so that the count is still 0 after
// all seven.
TEST_P(ReaderTest, UnsupportedTypesGiveTheErrorLineAndNoDimension2) {
    std::vector<CatiaAnnotation> as;
    const int types[] = {7, 8, 10, 11, 14, 16, 40};
    for (int t : types) {
        CatiaAnnotation a = simple_text("X");
        a.type = t;
        as.push_back(a);
    }
    open_annotations(as);
    for (size_t i = 0; i < as.size(); ++i) {
        // A capture for each type, so that a message from an earlier type cannot satisfy the check
        // for a later one.
        LogCapture capture;
        EXPECT_EQ(read(entity(i), 1), -1) << types[i];
        const std::string out = capture.text();
        EXPECT_NE(out.find("Error: for annotation type  \n"), std::string::npos) << types[i] << out;
    }
    EXPECT_EQ(block_.num_ents, 0);
}

TEST_P(ReaderTest, DimensionWithoutTextsIsDropped) {
    // A distance: its text engine and line readers are not built, so it
    // shows nothing and makes no dimension2.
    CatiaAnnotation a;
    a.type = 1;
    a.values.resize(1);
    open_annotations({a});
    EXPECT_EQ(read(entity(0), 2), -1);
    EXPECT_EQ(block_.num_ents, 0);
}

// Calls the parent step directly. Its result of 1 comes with an empty datum list and associative
// 'n', so the return value must not be taken as a number of datums found.
TEST_P(ReaderTest, ParentStepReportsNoParents) {
    open_annotations({simple_text("X")});
    dimension2* dim = create_dimension2(-2);
    EXPECT_EQ(dr_cat_dim_par(0, entity(0), 0, 0, block_.gco_data, dim), 1);
    EXPECT_EQ(dim->ndatum, 0);
    EXPECT_EQ(dim->datum, nullptr);
    EXPECT_EQ(dim->associative, 'n');
    free_dimension2(&dim);
}

TEST_P(ReaderTest, FramesOfTheWholeAnnotation) {
    CatiaAnnotation a;
    a.type = 1;
    a.values.resize(1);
    // The zero option bytes leave both frames with a kind that has no frame.
    a.param_bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    a.floats = {0.35, 0.0, 0.0};
    a.shorts = {0, 4};   // contour colour 0: the annotation's; interior 4
    open_annotations({a});
    dimension2* dim = create_dimension2(-2);
    // An unknown file kind: a frame of type -1 without segments, for each of
    // the two frames; the second is the result. A text owner gets none.
    dim2_frame* f = dr_cat_dim_frames_v4(0, entity(0), 2, -1, dim, 0x10);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, -1);
    EXPECT_EQ(f->ngraphics, 0);
    EXPECT_EQ(f->length, 0.0);
    EXPECT_EQ(f->colour, 0x10);
    // The expected interior colour is computed with the same mapping as the reader's, so the test
    // does not depend on what index 4 maps to.
    int32_t interior = 4;
    map_colour_index(0, &interior);
    EXPECT_EQ(f->int_colour, interior);
    // The caller owns the returned frame and its graphics array. The array goes first, because its
    // pointer lives inside the frame.
    std::free(f->graphics);
    std::free(f);
    // The fourth argument names the owner: -1 is the whole annotation, as above, and 1 a text. The
    // result is null here, so there is nothing to free.
    EXPECT_EQ(dr_cat_dim_frames_v4(0, entity(0), 2, 1, dim, 0x10), nullptr);
    free_dimension2(&dim);
}

// Rule 2 turns a text that would stand upside down by half a turn, so 200 degrees becomes 20,
// while 90 is kept. The angle goes in as degrees in metrics[4] and comes out as radians in
// base_angle, with its cosine and sine in the first column of orient.
TEST_P(ReaderTest, WritingRuleTwoTurnsASimpleText) {
    open_annotations({simple_text("X", 2), simple_text("X", 1)});
    // One block serves all three calls, so each must overwrite the angle of the one before. The
    // writing rule comes from the entity passed in: entity 0 has rule 2, entity 1 has rule 1.
    Gco_char_block2* b = create_dimension2_text(0);
    b->text_type = 0;
    const int32_t flags[5] = {1, 1, 1, 1, 1};
    double metrics[5] = {0, 0, 0, 0, 200.0};
    int32_t h = 0, v = 0;
    set_dim_text_params_v4(0, entity(0), b, metrics, flags, &h, &v);
    EXPECT_NEAR(b->params.base_angle * 180.0 / 3.141592653589793, 20.0, 1e-9);
    EXPECT_NEAR(b->orient[0][0], std::cos(20.0 * 3.141592653589793 / 180.0), 1e-12);
    EXPECT_NEAR(b->orient[1][0], std::sin(20.0 * 3.141592653589793 / 180.0), 1e-12);
    metrics[4] = 90.0;
    set_dim_text_params_v4(0, entity(0), b, metrics, flags, &h, &v);
    EXPECT_NEAR(b->params.base_angle * 180.0 / 3.141592653589793, 90.0, 1e-9);
    // Rule 1 leaves 200 degrees as it is.
    metrics[4] = 200.0;
    set_dim_text_params_v4(0, entity(1), b, metrics, flags, &h, &v);
    EXPECT_NEAR(b->params.base_angle * 180.0 / 3.141592653589793, 200.0, 1e-9);
    // Validate off: centred whatever SPTACT says; SJUSTE fails: left lines.
    EXPECT_EQ(b->params.justification, 'c');
    EXPECT_EQ(b->params.horiz_just, 'l');
    free_dimension2_text(&b);
}

// Tests written with TEST_P run only when their suite is instantiated. A fixture derived from this
// one is a suite of its own and needs its own line.
KW_ANNOTATION_FORMS(ReaderTest);

// ---- Datum checks over hand-made slots ----

class DatumTest : public ReaderTest {};

// The result says which part of the object lies on one of the lines x = 0 and x = 20: 0 for a
// point or for both ends of a string, 1 for its first end only, 2 for its last end only and -1 for
// none or for an object that cannot be used.
TEST_P(DatumTest, PointsAndStringsOnTheLines) {
    open_annotations({simple_text("X")});
    // A dimension line from (0, 0) to (20, 0), proj_angle 90: the lines
    // through its ends run along y.
    dimension2* dim = create_dimension2(-2);
    dim->proj_angle = 90.0;
    // This array holds x, y pairs, so the line is (0, 0) to (20, 0) and the last pair is spare.
    // The strings below hold x, y, z triples instead.
    const double line[6] = {0, 0, 20, 0, 0, 0};
    ASSERT_GE(dr_cat_dim_grapics(0, 0.2, 0, 1, 1, line, &dim->ngraphics, &dim->graphics), 0);
    gco_point on = {GCO_POINT, 20.0, 7.0, 0.0};
    // Only 0.1 beside the line x = 20, which is already too far to count as on it.
    gco_point off = {GCO_POINT, 20.1, 7.0, 0.0};
    double pts_start[6] = {0.0, 3.0, 0.0, 9.0, 5.0, 0.0};   // first on x = 0, last off
    double pts_end[6] = {5.0, 3.0, 0.0, 20.0, 5.0, 0.0};
    double pts_both[6] = {0.0, 3.0, 0.0, 20.0, 5.0, 0.0};
    gco_string_section sec_start = {2, pts_start}, sec_end = {2, pts_end}, sec_both = {2, pts_both};
    gco_string s_start = {GCO_STRING, 1, &sec_start}, s_end = {GCO_STRING, 1, &sec_end},
               s_both = {GCO_STRING, 1, &sec_both};
    void* objects[] = {&on, &off, &s_start, &s_end, &s_both};
    const int types[] = {GCO_POINT, GCO_POINT, GCO_STRING, GCO_STRING, GCO_STRING};
    gco_data slots[6];
    for (int i = 0; i < 5; ++i) {
        set_unused_slot(slots[i]);
        slots[i].he_id = 100 + i;
        slots[i].header = create_entity_header(600, types[i], 0, 'm', 'y', 'y', 'n');
        slots[i].entity = objects[i];
    }
    set_unused_slot(slots[5]);
    // The same point as in slot 0, but in the view realm with a view id of 7. Id 100 is accepted
    // and id 200 refused, so the view is the reason and not the position.
    slots[5].he_id = 200;
    slots[5].header = create_entity_header(600, GCO_POINT, 0, 'v', 'y', 'y', 'n');
    slots[5].header->realm_id = 7;   // another view
    slots[5].entity = &on;
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 100, 0, dim), 0);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 101, 0, dim), -1);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 102, 0, dim), 1);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 103, 0, dim), 2);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 104, 0, dim), 0);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 200, 0, dim), -1);   // view realm on another view
    // Id 104 sits in slot 4, so a count of 2 hides it from the search even though the array holds
    // it.
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 2, slots, 104, 0, dim), -1);   // beyond the count
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 999, 0, dim), -1);
    // Without straight lines every datum fails.
    dimension2* bare = create_dimension2(-2);
    EXPECT_EQ(check_datum_dim_catia(0, entity(0), 6, slots, 100, 0, bare), -1);
    free_dimension2(&bare);
    // Only the headers were allocated. The points, strings and slots live on the stack and must
    // not be handed to a function that frees entities.
    for (auto& s : slots) free_entity_header(&s.header);
    free_dimension2(&dim);
}

// Runs the datum test for each form; the tests of the base fixture are not repeated under this
// name.
KW_ANNOTATION_FORMS(DatumTest);

}  // namespace
