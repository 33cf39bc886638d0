// Welds as weld PMI: directions, side lines and arrowheads, nuggets, the
// weld symbol and the stroked process text, the weld's properties, bad
// input, and the written entity as the test reader decodes it.
#include <cmath>
#include <string>
#include <vector>

#include "jt/pmi_test_support.h"
#include "jt/pmi_weld_strokes.h"
#include "jt/pmi_writers.h"
#include "jt/stroke_font_table.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "support/jt_pmi_reader.h"

namespace {

// Checks weld output at two levels. The first fixture builds weld dimensions in the block, runs
// put_weld_pmi and inspects the entity left on the part: its settings, properties, polylines and
// process text, and in one test the serialised bytes. The second skips the block, puts a process
// text straight on a weld entity and examines the strokes that put_weld_symbol_strokes produces
// from the symbol table and the built-in font. Both work on raw pointers into a part, so entities
// are used within the test that made them.
class PmiWeldTest : public PmiWriterTest {
protected:
    // A weld of dim_type at p with normal n and approach a; value_factor vf.
    int32_t weld(int dim_type, int code, const double* p, const double* n, const double* a, double vf = 1.0,
                 int nvals = 3) {
        dimension2* d = create_dimension2(-1);
        d->dim_type = dim_type;
        d->picture_number = code;
        d->value_factor = vf;
        d->nvals = nvals;
        if (nvals > 0) {
            // The three arrays carry position, normal and approach in that order. Zeroed memory
            // keeps entries past the third at 0, and the loop stops at nvals, so a weld with 2
            // values can be built without writing past its arrays.
            d->value = static_cast<double*>(std::calloc(static_cast<size_t>(nvals), sizeof(double)));
            d->lower_tol_value = static_cast<double*>(std::calloc(static_cast<size_t>(nvals), sizeof(double)));
            d->upper_tol_value = static_cast<double*>(std::calloc(static_cast<size_t>(nvals), sizeof(double)));
            for (int k = 0; k < 3 && k < nvals; ++k) {
                d->value[k] = p[k];
                d->lower_tol_value[k] = n[k];
                d->upper_tol_value[k] = a[k];
            }
        }
        return add(d);
    }
    void attr_int(int32_t id, const char* name, int value) {
        // Key 0 with ATTR_UNKNOWN leaves the name as what tells these attributes apart.
        add_int_attribute_k_u(b.block.gco_data, id, 0, name, value, ATTR_UNKNOWN);
    }
    void attr_text(int32_t id, const char* name, const char* value) {
        add_text_attribute_k_u(b.block.gco_data, id, 0, name, value, ATTR_UNKNOWN);
    }
    // Returns the first setting of that name, or null when there is none, so tests can also assert
    // absence. The pointer refers into the entity's own list.
    static const JtkPMISetting* setting(const JtkPMIEntity* e, const std::string& name) {
        for (const JtkPMISetting& s : e->settings())
            if (s.name == name) return &s;
        return nullptr;
    }
    // The 3D points of the weld's polylines before the text start (3 floats each).
    static std::vector<float> points(const JtkPMIVisualEntity* e) { return e->visualPolylinePoints(); }
};

const double kWeldAt[3] = {0, 0, 0};
const double kWeldUp[3] = {0, 0, 1};
const double kWeldAlongX[3] = {1, 0, 0};
// A zero vector stands for a direction that was not given.
const double kWeldNone[3] = {0, 0, 0};

// With no approach given, one has to be chosen that is not parallel to the normal. The usual
// choice is x, but here the normal is x itself, so y is taken; the next test covers the x case.
TEST_F(PmiWeldTest, ZeroApproachWithNormalAlongXTakesY) {
    const int32_t id = weld(15, 100, kWeldAt, kWeldAlongX, kWeldNone);
    tag(id, "W1");
    EXPECT_EQ(1, put_weld_pmi(part_, &b.block, id));
    ASSERT_EQ(1, pmi_count());
    const JtkPMIVisualEntity* e = pmi(0);
    EXPECT_EQ(JtkPMI_SPOT_WELD, e->typeID());
    EXPECT_EQ(1, e->getId());
    const JtkPMISetting* s = setting(e, "setApproachDirection");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ((std::vector<double>{0, 1, 0}), s->numbers);
    EXPECT_EQ("0.000000 1.000000 0.000000", property(e, "PMI_PROP_APPROACH_DIR"));
    // C = A x N = y x x = -z.
    EXPECT_EQ("0.000000 0.000000 -1.000000", property(e, "PMI_PROP_CLAMPING_DIR"));
    EXPECT_EQ("W1", e->getName().str());
}

TEST_F(PmiWeldTest, ZeroApproachOtherwiseTakesX) {
    const int32_t id = weld(15, 100, kWeldAt, kWeldUp, kWeldNone);
    put_weld_pmi(part_, &b.block, id);
    EXPECT_EQ("1.000000 0.000000 0.000000", property(pmi(0), "PMI_PROP_APPROACH_DIR"));
}

TEST_F(PmiWeldTest, OneSidedCodeWithKflagOneDrawsOnlyTheNormalSide) {
    const double a[3] = {1, 0, 0};
    const int32_t id = weld(15, 132, kWeldAt, kWeldUp, a, 1.0);
    tag(id, "W1");
    attr_int(id, "KFLAG", 1);
    put_weld_pmi(part_, &b.block, id);
    const JtkPMIVisualEntity* e = pmi(0);
    // The normal side line and its arrowhead: 4 segments of 2 points in 3D,
    // all on the normal side (z >= 0), the far end at 4h = 8.
    const std::vector<float>& pts = e->visualPolylinePoints();
    ASSERT_GE(pts.size(), 24u);
    float zmax = 0;
    // The first 24 floats are 4 segments of 2 points of 3 coordinates; i + 2 is the z of each
    // point.
    for (size_t i = 0; i < 24; i += 3) {
        EXPECT_GE(pts[i + 2], -1e-6f);
        zmax = std::max(zmax, pts[i + 2]);
    }
    EXPECT_FLOAT_EQ(8.0f, zmax);
    // The arrowhead's base lies h back from the tip, spread along q = z x -x.
    EXPECT_NEAR(6.0, pts[3 * 3 + 2], 1e-5);
    EXPECT_NEAR(2.0 * std::tan(6.366), std::fabs(pts[3 * 3 + 1]), 1e-5);
    // Nothing on the opposite side anywhere before the text.
    EXPECT_EQ("1", property(e, "KFLAG"));
}

TEST_F(PmiWeldTest, TwoSidedCodeDrawsBothSides) {
    const int32_t id = weld(15, 100, kWeldAt, kWeldUp, kWeldAlongX, 1.0);
    put_weld_pmi(part_, &b.block, id);
    // No TAG: an empty process text, so only the 3D side lines are drawn.
    const std::vector<float>& pts = pmi(0)->visualPolylinePoints();
    // Each side has its line and arrowhead, 4 segments or 8 points, so two sides make 16 points of
    // 3 floats.
    ASSERT_EQ(16u * 3u, pts.size());
    float zmin = 0, zmax = 0;
    for (size_t i = 0; i < pts.size(); i += 3) {
        zmin = std::min(zmin, pts[i + 2]);
        zmax = std::max(zmax, pts[i + 2]);
    }
    EXPECT_FLOAT_EQ(-8.0f, zmin);
    EXPECT_FLOAT_EQ(8.0f, zmax);
}

TEST_F(PmiWeldTest, NoNormalDrawsNoSidesButTheNuggetCircles) {
    const int32_t id = weld(15, 132, kWeldAt, kWeldNone, kWeldAlongX, 1.0);
    attr_text(id, "DIAMETER", "4");
    put_weld_pmi(part_, &b.block, id);
    const JtkPMIVisualEntity* e = pmi(0);
    const JtkPMISetting* s = setting(e, "setDiameter");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(4.0, s->numbers[0]);
    // The property reports z for the missing normal, yet the side lines are still left out, as the
    // exact point count below shows.
    EXPECT_EQ("0.000000 0.000000 1.000000", property(e, "PMI_PROP_NORMAL_DIR"));
    // Ten circles: radius 3 five times, then radius 2, each of
    // floor(2 pi / atan(1 / r)) segments.
    const int n3 = weld_circle_segments(3.0, 4), n2 = weld_circle_segments(2.0, 4);
    const std::vector<float>& pts = e->visualPolylinePoints();
    // Each segment stores both its end points, hence 2 * 3 floats. Radius 3 gives floor(6.283 /
    // 0.3217) = 19 segments and radius 2 gives floor(6.283 / 0.4636) = 13, so the total is 6 * (95
    // + 65) = 960.
    ASSERT_EQ(static_cast<size_t>(2 * 3 * (5 * n3 + 5 * n2)), pts.size());
    EXPECT_NEAR(3.0, std::hypot(pts[0], pts[1]), 1e-5);
    // Skipping five circles of 19 segments lands on float 570, the x of the sixth circle's first
    // point.
    EXPECT_NEAR(2.0, std::hypot(pts[2 * 3 * 5 * n3], pts[2 * 3 * 5 * n3 + 1]), 1e-5);
    // The first circle starts at angle 0 on A.
    EXPECT_FLOAT_EQ(3.0f, pts[0]);
}

TEST_F(PmiWeldTest, SpotWeldTypeOnlyForPictureOneOrTwo) {
    const int32_t one = weld(15, 1, kWeldAt, kWeldUp, kWeldAlongX);
    const int32_t three = weld(15, 3, kWeldAt, kWeldUp, kWeldAlongX);
    put_weld_pmi(part_, &b.block, one);
    put_weld_pmi(part_, &b.block, three);
    ASSERT_NE(nullptr, setting(pmi(0), "setType"));
    EXPECT_EQ(1.0, setting(pmi(0), "setType")->numbers[0]);
    // For picture number 3 the setting is absent, not present with some other value.
    EXPECT_EQ(nullptr, setting(pmi(1), "setType"));
}

TEST_F(PmiWeldTest, ProcessTextNameHeightAndBox) {
    const int32_t id = weld(15, 250, kWeldAt, kWeldUp, kWeldAlongX, 1.5);
    tag(id, "W7");
    attr_text(id, "PROCESS_TYPE", "RSW");
    put_weld_pmi(part_, &b.block, id);
    auto* w = static_cast<JtkPMIWeld*>(pmi(0));
    EXPECT_EQ("W7-RSW", w->getName().str());
    ASSERT_NE(nullptr, w->getProcessText());
    // The text height is twice the value_factor: 2 * 1.5 = 3.
    EXPECT_EQ(3.0, w->getProcessText()->getTextHeight());
    ASSERT_EQ(1, w->getProcessText()->numItems());
    EXPECT_EQ(6, w->getProcessText()->itemFormats()[0]);
    ASSERT_EQ(1u, w->visualTextData().size());
    const std::string joined = w->getProcessText()->items()[0].str();
    // The box is estimated from the character count, not from glyph widths: 1.25 * 3 = 3.75 along
    // the text for each character, and a single 3.75 for the height.
    EXPECT_DOUBLE_EQ(1.25 * 3.0 * static_cast<double>(joined.size()), w->visualTextData()[0].box[2]);
    EXPECT_DOUBLE_EQ(1.25 * 3.0, w->visualTextData()[0].box[5]);
    EXPECT_EQ("W7", property(w, "WELD REFERENCE"));
    EXPECT_EQ("RSW", property(w, "PROCESS TYPE"));
}

TEST_F(PmiWeldTest, WeldLineDrawsItsPath) {
    dimension2* d = create_dimension2(-1);
    d->dim_type = 26;
    // For a weld line nvals counts coordinates, so 9 values are three path points.
    d->nvals = 9;
    d->value = static_cast<double*>(std::calloc(9, sizeof(double)));
    d->lower_tol_value = static_cast<double*>(std::calloc(9, sizeof(double)));
    d->upper_tol_value = static_cast<double*>(std::calloc(9, sizeof(double)));
    const double path[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
    for (int k = 0; k < 9; ++k) d->value[k] = path[k];
    d->upper_tol_value[0] = 1;  // A along x, no normal: no side lines
    const int32_t id = add(d);
    put_weld_pmi(part_, &b.block, id);
    const JtkPMIVisualEntity* e = pmi(0);
    EXPECT_EQ(JtkPMI_LINE_WELD, e->typeID());
    EXPECT_EQ("2", property(e, "PMIGeometryWidth"));
    const std::vector<float>& pts = e->visualPolylinePoints();
    // Three points give two segments, each with both ends stored: 2 * 2 * 3 = 12 floats. The
    // middle point appears twice, so index 3 is the x of (10, 0, 0) and index 10 the y of (10, 10,
    // 0).
    ASSERT_EQ(12u, pts.size());
    EXPECT_EQ(10.0f, pts[3]);
    EXPECT_EQ(10.0f, pts[10]);
}

TEST_F(PmiWeldTest, AttributeProperties) {
    const int32_t id = weld(15, 100, kWeldAt, kWeldUp, kWeldAlongX);
    attr_text(id, "MATERIAL", "");
    attr_text(id, "WELD_PATH_A", "p");
    attr_int(id, "THICKNESS_COUNT", 3);
    const int32_t colour[3] = {0, 0, 0x123456};
    add_int_arr_attribute_k_u(b.block.gco_data, id, 0, "COLOUR", 3, colour, ATTR_UNKNOWN);
    attr_int(id, "SHAPE_DEFINITION", 0);
    put_weld_pmi(part_, &b.block, id);
    const JtkPMIVisualEntity* e = pmi(0);
    // An empty text value comes out as one space, so the property still has a value.
    EXPECT_EQ(" ", property(e, "MATERIAL"));
    EXPECT_EQ("p", property(e, "WELD_PATH_A"));
    EXPECT_EQ("T3", property(e, "THICKNESS COUNT"));
    // The third array entry holds the colour, and its bytes are written in reverse: 0x123456
    // becomes 563412.
    EXPECT_EQ("0x00563412", property(e, "PMIGeometryColor"));
    EXPECT_EQ("Hemisphere inwards material", property(e, "SHAPE DEFINITION"));
}

TEST_F(PmiWeldTest, TooFewValuesAreSkippedWithAWarning) {
    const int32_t id = weld(15, 100, kWeldAt, kWeldUp, kWeldAlongX, 1.0, 2);
    EXPECT_EQ(0, put_weld_pmi(part_, &b.block, id));
    EXPECT_EQ(0, pmi_count());
    // The counter has not moved, so a skipped weld uses up no id.
    EXPECT_EQ(0, pmi_id_counter);
}

TEST_F(PmiWeldTest, WrittenEntityReadsBack) {
    const int32_t id = weld(15, 110, kWeldAt, kWeldUp, kWeldAlongX, 1.0);
    tag(id, "AB");
    put_weld_pmi(part_, &b.block, id);
    JtBytes bytes;
    jtPmiElement(*part_, bytes, nullptr, nullptr);
    std::vector<uint8_t> data = bytes.data();
    jtread::PmiManager m;
    ASSERT_EQ("", jtread::readPmiSegment(data.data(), data.size(), m));
    ASSERT_EQ(1u, m.generic.size());
    const jtread::PmiGenericEntity& g = m.generic[0];
    EXPECT_EQ(0x0004, g.type);
    // Both flags start false, so a property missing from the file fails the test just as a wrong
    // value does.
    bool name = false, approach = false;
    for (const jtread::PmiProperty& p : g.properties) {
        if (p.key == "Text0.TextHeight") {
            EXPECT_EQ("2", p.value);
        }
        if (p.key == "Name") name = p.value == "AB";
        if (p.key == "PMI_PROP_APPROACH_DIR") approach = p.value == "1.000000 0.000000 0.000000";
    }
    EXPECT_TRUE(name);
    EXPECT_TRUE(approach);
    EXPECT_GT(g.data.polylines.count(), 10u);
}

// ---- the strokes ----

class WeldStrokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory must be initialised before it can create the part, and the weld needs the
        // part as its owner.
        JtkEntityFactory::init(1, 0, nullptr);
        part_ = JtkEntityFactory::createPart("P");
        weld_ = static_cast<JtkPMIWeld*>(JtkEntityFactory::createPMI(JtkPMI_SPOT_WELD, part_));
    }
    void TearDown() override { JtkEntityFactory::fini(); }
    void text(const std::string& t, double th) {
        JtkPMIText* p = weld_->addProcessText();
        // An empty string leaves a process text without items, which differs from having no
        // process text at all.
        if (!t.empty()) p->addItem(JtkString(t));
        p->setTextHeight(th, 1);
    }
    JtkPart* part_ = nullptr;
    JtkPMIWeld* weld_ = nullptr;
    // Stroke k runs from point index[k] up to but not including index[k + 1], so a last entry
    // closes the list. Points are u, v pairs in v.uv, and start receives the number of the point
    // where the text begins.
    std::vector<int> index;
    weld_vertex_buffer v;
    int start = -1;
};

TEST_F(WeldStrokeTest, Code100GivesACircleAndTheCrossOnIt) {
    text("A", 2.0);
    EXPECT_EQ(1, put_weld_symbol_strokes(weld_, 100, index, v, &start));
    ASSERT_GE(index.size(), 4u);
    EXPECT_EQ(0, index[0]);
    // The circle repeats its first point to close, so n segments take n + 1 points. With n = 46
    // the index begins 0, 47, 49, 51 and the text starts at point 51.
    const int n = index[1] - 1;
    EXPECT_GE(n, 46);
    for (int k = 0; k <= n; ++k) EXPECT_NEAR(1.0, std::hypot(v.uv[2 * k], v.uv[2 * k + 1]), 1e-9);
    // Two strokes of two points; their four ends lie on the circle.
    EXPECT_EQ(index[1] + 2, index[2]);
    EXPECT_EQ(index[1] + 4, index[3]);
    for (int p = index[1]; p < index[3]; ++p) EXPECT_NEAR(1.0, std::hypot(v.uv[2 * p], v.uv[2 * p + 1]), 1e-3);
    EXPECT_EQ(index[3], start);
}

TEST_F(WeldStrokeTest, CirclesHaveBoundedSegments) {
    // Radius 0.5 would need just 5 segments and is raised to the minimum. At 1e12 the computed
    // count would not fit an int, so the cap must apply, and a NaN radius falls back to the
    // minimum.
    EXPECT_EQ(46, weld_circle_segments(0.5, 46));
    EXPECT_EQ(WELD_MAX_CIRCLE_SEGMENTS, weld_circle_segments(1e12, 46));
    EXPECT_EQ(46, weld_circle_segments(std::nan(""), 46));
}

TEST_F(WeldStrokeTest, TableRows) {
    std::vector<int> bd;
    std::vector<double> pts;
    ASSERT_TRUE(weld_symbol_run(weld_symbol_number(101), bd, pts));
    // A lone 0 is the closing entry with no stroke before it.
    EXPECT_EQ((std::vector<int>{0}), bd);
    EXPECT_TRUE(pts.empty());
    ASSERT_TRUE(weld_symbol_run(weld_symbol_number(110), bd, pts));
    EXPECT_EQ((std::vector<int>{0, 2, 4, 6}), bd);
    // Values 8 and 9 are the u and v of point 4, where the third stroke begins; value 11 is the v
    // of its other end.
    EXPECT_EQ(0.0, pts[8]);
    EXPECT_EQ(0.5, pts[9]);
    EXPECT_EQ(-0.5, pts[11]);
    ASSERT_TRUE(weld_symbol_run(weld_symbol_number(200), bd, pts));
    EXPECT_EQ((std::vector<int>{0, 5, 7, 9}), bd);
    // A code without a row gives -1, which callers have to tell apart from row 0.
    EXPECT_EQ(-1, weld_symbol_number(250));
    EXPECT_EQ(46, weld_symbol_number(341));
    EXPECT_EQ(12, weld_symbol_number(131));
    EXPECT_EQ(23, weld_symbol_number(142));
    for (int s = 0; s < WELD_SYMBOL_COUNT; ++s) {
        ASSERT_TRUE(weld_symbol_run(s, bd, pts));
        EXPECT_EQ(static_cast<size_t>(2 * bd.back()), pts.size()) << s;
        // Table coordinates stay in a unit box centred on the origin, so the text height can scale
        // them directly.
        for (double c : pts) EXPECT_LE(std::fabs(c), 0.5) << s;
    }
}

TEST_F(WeldStrokeTest, Code250HasNoSymbolAndTheTextStartsAtOnePointTwo) {
    text("A", 2.0);
    put_weld_symbol_strokes(weld_, 250, index, v, &start);
    EXPECT_EQ(0, start);
    const builtin_stroke_font& f = builtin_stroke_font_1;
    // The font's first glyph is the space, code 32, so 'A' (65) is glyph 33. Its points run from
    // glyph_points[33] up to glyph_points[34].
    const int g = 'A' - 32;
    double gmin = 1e9;
    for (int p = f.glyph_points[g]; p < f.glyph_points[g + 1]; ++p) gmin = std::min(gmin, f.coords[2 * p]);
    double xmin = 1e9;
    for (size_t i = 0; i < v.uv.size(); i += 2) xmin = std::min(xmin, v.uv[i]);
    // The pen starts at 1.2 even when no symbol precedes the text, and the height scales pen and
    // glyph together: a glyph edge at 0 would land at 1.2 * 2 = 2.4.
    EXPECT_NEAR((1.2 + gmin) * 2.0, xmin, 1e-12);
}

TEST_F(WeldStrokeTest, PenAdvancesByGlyphWidthAndLinesAreOnePointFiveApart) {
    text("AB\nA", 1.0);
    put_weld_symbol_strokes(weld_, 250, index, v, &start);
    const builtin_stroke_font& f = builtin_stroke_font_1;
    const int a = 'A' - 32, bb = 'B' - 32;
    const int na = f.glyph_points[a + 1] - f.glyph_points[a];
    const int nb = f.glyph_points[bb + 1] - f.glyph_points[bb];
    double wa = 0;
    // A glyph's width is its largest u, measured from the pen and not from its own left edge.
    for (int p = f.glyph_points[a]; p < f.glyph_points[a + 1]; ++p) wa = std::max(wa, f.coords[2 * p]);
    ASSERT_EQ(static_cast<size_t>(2 * (2 * na + nb)), v.uv.size());
    // B's first point.
    const int pb = f.glyph_points[bb];
    // The pen moves on by the width plus a gap of 0.2: after a glyph 0.6 wide it would stand at
    // 1.2 + 0.6 + 0.2 = 2.0.
    EXPECT_NEAR(f.coords[2 * pb] + 1.2 + wa + 0.2, v.uv[2 * na], 1e-12);
    // The second A: pen at x 0.2, y 0.5 - 1.5.
    const int pa = f.glyph_points[a];
    EXPECT_NEAR(f.coords[2 * pa] + 0.2, v.uv[2 * (na + nb)], 1e-12);
    // Both values belong to the first point of an A, so the glyph's own offset cancels and the
    // line spacing remains.
    EXPECT_NEAR(v.uv[1] - 1.5, v.uv[2 * (na + nb) + 1], 1e-12);
}

TEST_F(WeldStrokeTest, BytesOutsideTheFontAreSkipped) {
    // A control byte and the two UTF-8 bytes of one accented letter follow the A; none of the
    // three may index the glyph table.
    text(std::string("A\x01\xC3\xA9"), 1.0);
    put_weld_symbol_strokes(weld_, 250, index, v, &start);
    const builtin_stroke_font& f = builtin_stroke_font_1;
    const int a = 'A' - 32;
    EXPECT_EQ(static_cast<size_t>(2 * (f.glyph_points[a + 1] - f.glyph_points[a])), v.uv.size());
}

TEST_F(WeldStrokeTest, NoTextDrawsNothing) {
    text("", 1.0);
    // Code 100 has a symbol, as the first stroke test shows, but without a text item it is not
    // drawn either, and start keeps its initial -1.
    put_weld_symbol_strokes(weld_, 100, index, v, &start);
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(-1, start);
}

}  // namespace
