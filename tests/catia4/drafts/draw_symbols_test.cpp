// Draw symbols and draw dittos read from drafted models made by the
// test-only writer: their placements, erase lists, "DSYM" tags, nested
// dittos, and definitions and workspaces that would place themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/drafts/draw_dittos.h"
#include "catia4/drafts/draw_symbols.h"
#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_symbols.h"

namespace {

// Checks how draw symbols and dittos are placed, first on bare numbers and then through whole
// models. The placement tests turn position, angle and scale into six values and these into a
// twelve-value 3D placement, and the walk test steps through hand-made element lengths. The
// DrawSymbolTest cases start from drafted(), add a symbol definition or a workspace, add an entity
// that places it by the returned index, and call read_model. They then look at the strings in
// block_, their symbol tags and the messages in log_text_.
constexpr double kPi = 3.14159265358979323846;

// The six values are the images of the x and y axes followed by the shift. The twelve are the
// images of three axes and then the origin. With scale -2 and no turn the x axis becomes (-2, 0),
// the y axis stays positive at (0, 2), and the third axis takes the sign too, which keeps the
// system right-handed: (-2) x 2 x (-2) = 8.
TEST(DrawPlacement, SymbolOfScaleMinusTwoMirrorsTheFirstAxis) {
    double t[6];
    dsymbol_placement(3.0, 4.0, 0.0, -2.0, t);
    double v[12];
    ASSERT_TRUE(draw_placement_values(t, v));
    const double expected[12] = {-2, 0, 0, 0, 2, 0, 0, 0, -2, 3, 4, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
}

TEST(DrawPlacement, SymbolTurnedAQuarter) {
    double t[6];
    dsymbol_placement(0.0, 0.0, kPi / 2, 2.0, t);
    // A quarter turn with scale 2 sends the x axis to (0, 2) and the y axis to (-2, 0).
    EXPECT_NEAR(t[0], 0.0, 1e-12);
    EXPECT_NEAR(t[1], 2.0, 1e-12);
    EXPECT_NEAR(t[2], -2.0, 1e-12);
    EXPECT_NEAR(t[3], 0.0, 1e-12);
}

TEST(DrawPlacement, DittoOfScaleTwoAtNinetyDegrees) {
    const double t[6] = {2.0 * std::cos(kPi / 2), 2.0, -2.0, 2.0 * std::cos(kPi / 2), 5.0, 6.0};
    double v[12];
    ASSERT_TRUE(draw_placement_values(t, v));
    // The 2D axes (0, 2) and (-2, 0) are filled up with z = 0. The third axis gets length 2, which
    // has to come from the axes themselves since no scale is passed in.
    const double expected[12] = {0, 2, 0, -2, 0, 0, 0, 0, 2, 5, 6, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
}

TEST(DrawPlacement, NoScaleOrNotANumberIsRefused) {
    // Zero axes leave nothing to place, even with a valid shift of (1, 1); a single NaN among the
    // values is refused as well.
    const double zero[6] = {0, 0, 0, 0, 1, 1};
    const double nan[6] = {std::nan(""), 0, 0, 1, 0, 0};
    double v[12];
    EXPECT_FALSE(draw_placement_values(zero, v));
    EXPECT_FALSE(draw_placement_values(nan, v));
}

TEST(SymbolElements, WalkStopsAtALengthPastTheData) {
    std::vector<XmatCell> cells(6);
    // An element's length in words stands in its first cell and leads to the next element: 0 + 2 =
    // 2, then 2 + 3 = 5.
    cells[0].bytes[1] = 2;   // 2 words
    cells[2].bytes[1] = 3;   // 3 words
    cells[5].bytes[1] = 4;   // runs past the end
    std::vector<int32_t> starts;
    // The element at 5 claims 4 words and would end at 9 of 6 cells. The walk fails, yet the
    // starts found before it stay usable.
    EXPECT_FALSE(walk_symbol_elements(cells.data(), 6, starts));
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 2}));
    cells[5].bytes[1] = 0;   // a zero length would never end
    EXPECT_FALSE(walk_symbol_elements(cells.data(), 6, starts));
    // Length 1 ends exactly at cell 6, which is allowed. The same vector is passed again without
    // being emptied, so the walk has to clear it first to give {0, 2, 5}.
    cells[5].bytes[1] = 1;
    EXPECT_TRUE(walk_symbol_elements(cells.data(), 6, starts));
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 2, 5}));
}

// A draw line element y = 0 from x = t0 to x = t1 (normal (0, 1), distance 0).
CatiaSymbolElement line_element(double t0, double t1) {
    CatiaSymbolElement e;
    e.type = 81;
    e.values = {0.0, 1.0, 0.0, t0, t1};
    return e;
}

// Reads models holding symbols and dittos with drafts switched on, and gives the tests the
// resulting strings as pointers or as slot numbers.
class DrawSymbolTest : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        run_options.draft = 2;
    }
    // A draft with one view on plane 1.
    CatiaWriterModel drafted() {
        // The definitions and workspaces are appended after these entities. The dittos and symbols
        // refer to them by index into m.entities, so nothing may be inserted before them later on.
        CatiaWriterModel m;
        m.entities.push_back(catia_point(0, 0, 5));
        CatiaWriterPlane p1;
        p1.number = 1;
        catia_set_planes(m, {p1});
        CatiaWriterDraft d;
        CatiaWriterView v;
        v.name = "V";
        v.plane = 1;
        d.views = {v};
        catia_add_draft(m, d);
        return m;
    }
    // The string slots, in slot order.
    std::vector<const gco_string*> strings() const {
        std::vector<const gco_string*> out;
        for (int i = 0; i < block_.num_ents; ++i) {
            if (block_.gco_data[i].header && slot_entity_type(block_.gco_data, i) == GCO_STRING) {
                out.push_back(static_cast<const gco_string*>(block_.gco_data[i].entity));
            }
        }
        return out;
    }
    // Slot numbers are needed where a test also asks for the attributes of a string, since dsym
    // looks them up by slot.
    std::vector<int> string_ids() const {
        std::vector<int> out;
        for (int i = 0; i < block_.num_ents; ++i) {
            if (block_.gco_data[i].header && slot_entity_type(block_.gco_data, i) == GCO_STRING) out.push_back(i);
        }
        return out;
    }
    std::string dsym(int id) {
        // The text comes back as a heap copy that the caller frees. A null result, for a slot
        // without this attribute, becomes an empty string, and free accepts null.
        char* text = copy_text_attribute_by_key(block_.gco_data, id, 11001);
        std::string s = text ? text : "";
        std::free(text);
        return s;
    }
    CatiaWriterLayout layout_;
};

TEST_F(DrawSymbolTest, EraseListLeavesOutItsElementsAndTheRestAreTagged) {
    CatiaWriterModel m = drafted();
    const int def = catia_add_symbol_definition(
        m, "SYM1", {line_element(0, 1), line_element(0, 2), line_element(0, 3), line_element(0, 4), line_element(0, 5)});
    // The erase list counts elements from 1: {2, 4} removes the lines ending at x = 2 and x = 4
    // and leaves those ending at 1, 3 and 5.
    m.entities.push_back(catia_draw_symbol(def, 0.0, 0.0, 0.0, 1.0, {2, 4}));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    const std::vector<int> ids = string_ids();
    ASSERT_EQ(ids.size(), 3u) << log_text_;
    const double ends[3] = {1, 3, 5};
    for (size_t k = 0; k < 3; ++k) {
        const gco_string* s = static_cast<const gco_string*>(block_.gco_data[ids[k]].entity);
        EXPECT_NEAR(s->sections[0].points[3], ends[k], 1e-9) << k;
        EXPECT_EQ(dsym(ids[k]), "SYM1") << k;
    }
    // The message comes once per occurrence here, not once for each of the three remaining
    // elements.
    EXPECT_EQ(count("Exploding symbol SYM1 on bpln"), 1) << log_text_;
    EXPECT_EQ(count("not yet read"), 0) << log_text_;
}

TEST_F(DrawSymbolTest, OccurrenceMovesItsElements) {
    CatiaWriterModel m = drafted();
    const int def = catia_add_symbol_definition(m, "S", {line_element(0, 1)});
    m.entities.push_back(catia_draw_symbol(def, 10.0, 20.0, kPi / 2, 2.0));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    const std::vector<const gco_string*> s = strings();
    ASSERT_EQ(s.size(), 1u) << log_text_;
    // (1, 0) scaled by 2 and turned a quarter: (0, 2), then moved by (10, 20);
    // the view on plane 1 may place it further, so compare the two points.
    const double* p = s[0]->sections[0].points;
    // Turning and shifting keep distances, so the line of length 1 must measure 2 after scale 2
    // wherever the view puts it.
    EXPECT_NEAR(std::hypot(p[3] - p[0], p[4] - p[1]), 2.0, 1e-9);
}

TEST_F(DrawSymbolTest, ErasePastTheDefinitionAndBadLengthsAreSafe) {
    CatiaWriterModel m = drafted();
    CatiaSymbolElement bad = line_element(0, 9);
    // Claims far more than the element really holds, so the walk stops there. The line before it
    // is still read, and the break is reported once.
    bad.length_override = 400;
    const int def = catia_add_symbol_definition(m, "S", {line_element(0, 1), bad});
    // The definition has two elements, so 7 and 9 match nothing and erase nothing.
    m.entities.push_back(catia_draw_symbol(def, 0.0, 0.0, 0.0, 1.0, {7, 9}));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    EXPECT_EQ(strings().size(), 1u) << log_text_;
    EXPECT_EQ(count("running past its data"), 1) << log_text_;
}

TEST_F(DrawSymbolTest, ArrowElementGoesThroughTheAnnotationDispatchWhenDimensionsAreOn) {
    CatiaSymbolElement arrow;
    arrow.type = 100;
    arrow.subtype = 11;
    arrow.values = {1.0, 1.0, 0.5, 4.0, 1.0, 0.0};
    for (int on : {0, 1}) {
        // The mask has to be set before read_model. The loop value also serves as the expected
        // number of dimensions: 0 with the mask off, 1 with it on.
        entmask[MASK_DIMENSION] = on;
        CatiaWriterModel m = drafted();
        const int def = catia_add_symbol_definition(m, "ARR", {line_element(0, 1), arrow});
        m.entities.push_back(catia_draw_symbol(def, 0.0, 0.0, 0.0, 1.0));
        ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
        int arrows = 0;
        for (int i = 0; i < block_.num_ents; ++i) {
            if (block_.gco_data[i].header && slot_entity_type(block_.gco_data, i) == GCO_DIMENSION2) {
                ++arrows;
                EXPECT_EQ(dsym(i), "ARR");
            }
        }
        EXPECT_EQ(arrows, on) << log_text_;
        // The line next to the arrow is read with the mask on or off. A count of 1 in the second
        // round also shows that the strings of the first read are gone.
        EXPECT_EQ(strings().size(), 1u) << log_text_;
    }
}

TEST_F(DrawSymbolTest, DittoOfScaleTwoAtNinetyDegrees) {
    CatiaWriterModel m = drafted();
    // The workspace line runs from x = 0 to x = 1 at y = 0, so its length after placing equals the
    // scale of the ditto.
    const int ws = catia_add_workspace(m, {catia_draw_line(0.0, 1.0, 0.0, 0.0, 1.0, 1)});
    m.entities.push_back(catia_draw_ditto(ws, 0.0, 0.0, kPi / 2, 2.0, 1));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    const std::vector<const gco_string*> s = strings();
    ASSERT_EQ(s.size(), 1u) << log_text_;
    const double* p = s[0]->sections[0].points;
    EXPECT_NEAR(std::hypot(p[3] - p[0], p[4] - p[1]), 2.0, 1e-9);
    EXPECT_EQ(count("not yet read"), 0) << log_text_;
}

TEST_F(DrawSymbolTest, DittoInsideADittoAndTheOuterWorkspaceAfterwards) {
    CatiaWriterModel m = drafted();
    const int inner = catia_add_workspace(m, {catia_draw_line(0.0, 1.0, 0.0, 0.0, 1.0, 1)});
    // The nested ditto comes before the line, so reading the line depends on the return from the
    // inner workspace.
    const int outer = catia_add_workspace(
        m, {catia_draw_ditto(inner, 0.0, 0.0, 0.0, 2.0, 1), catia_draw_line(0.0, 1.0, 0.0, 0.0, 1.0, 1)});
    m.entities.push_back(catia_draw_ditto(outer, 0.0, 0.0, 0.0, 3.0, 1));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    const std::vector<const gco_string*> s = strings();
    // The inner line (after its ditto, the outer workspace's own line is read:
    // its workspace was current again) is scaled by 2 and then by 3.
    ASSERT_EQ(s.size(), 2u) << log_text_;
    std::vector<double> lengths;
    for (const gco_string* g : s) {
        const double* p = g->sections[0].points;
        lengths.push_back(std::hypot(p[3] - p[0], p[4] - p[1]));
    }
    // The scales multiply along the nesting: 1 x 2 x 3 = 6 for the inner line, 1 x 3 = 3 for the
    // outer one. The inner line comes first because its ditto does.
    EXPECT_NEAR(lengths[0], 6.0, 1e-9);
    EXPECT_NEAR(lengths[1], 3.0, 1e-9);
}

TEST_F(DrawSymbolTest, DittoPlacingItsOwnWorkspaceIsRefused) {
    CatiaWriterModel m = drafted();
    // The workspace's first member is a ditto of the workspace itself (its
    // record is at the index catia_add_workspace returns: the current size).
    const int self = static_cast<int>(m.entities.size());
    const int ws = catia_add_workspace(
        m, {catia_draw_ditto(self, 0.0, 0.0, 0.0, 1.0, 1), catia_draw_line(0.0, 1.0, 0.0, 0.0, 1.0, 1)});
    // The ditto was built with an index guessed in advance; if the workspace landed elsewhere, the
    // test would no longer describe a self reference.
    ASSERT_EQ(ws, self);
    m.entities.push_back(catia_draw_ditto(ws, 0.0, 0.0, 0.0, 1.0, 1));
    ASSERT_EQ(read_model(m, &layout_), 0) << log_text_;
    // The outer ditto is carried out and gives the line once. The inner one is refused with a
    // single message, and reading goes on with the member after it.
    EXPECT_EQ(strings().size(), 1u) << log_text_;
    EXPECT_EQ(count("inside itself"), 1) << log_text_;
}

}  // namespace
