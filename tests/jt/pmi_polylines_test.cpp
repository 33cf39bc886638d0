// Tests of the stroked PMI graphics: line joining, arc sampling, pcurves,
// facetted solids as polygons and glyph sets, the pass order, the size
// limit and its split, and bad graphics.
#include "jt/pmi_polylines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "jt/pmi_test_support.h"

namespace {

// Builds dimension2 annotations graphic by graphic, has put_stroked_pmi_geometry stroke them into
// a JtkPMIVisualEntity, and checks the polylines, polygons and glyph texts that arrive there.
// Graphics refer to curves and solids by their slot in the block, so those are added first and
// their index stored in the graphic. The resume value ties calls together: it starts at 0, and a
// nonzero value afterwards asks for another call with a fresh entity. Arc sampling is also tested
// directly through sample_graphic_arc. run_options selects the glyph, polygon and style modes,
// while write_status and written() show what was refused.
class PmiPolylinesTest : public PmiWriterTest {
protected:
    // The value initialisation matters: it leaves origin and glyph_offset at zero, so planar
    // points come out unchanged with z = 0.
    static PmiStrokeFrame identity() {
        PmiStrokeFrame f{};
        f.x[0] = f.y[1] = f.z[2] = 1.0;
        return f;
    }
    // Creates a new entity on part_ at every call, which is what a second write or a split needs.
    JtkPMIVisualEntity* entity() {
        return static_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part_));
    }
    // An fsol of two triangles (one facet group each) sharing their points.
    int32_t add_fsol() {
        fsol* s = create_fsol(2851, 4, 2);
        const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) s->points[i][k] = pts[i][k];
        // Each row is a loop: the point count first, then that many indices into points. {3, 1, 3,
        // 2} is the triangle of points 1, 3 and 2.
        const int32_t polys[2][4] = {{3, 0, 1, 2}, {3, 1, 3, 2}};
        for (int f = 0; f < 2; ++f) {
            // Every facet gets its own heap copy, because the solid outlives the local array.
            s->facets[f].polys = static_cast<int32_t*>(std::malloc(sizeof polys[f]));
            std::memcpy(s->facets[f].polys, polys[f], sizeof polys[f]);
            s->facets[f].npoly = 1;
        }
        return b.add(GCO_FSOL, s);
    }
    int32_t add_pcurve(int degree, int npoints) {
        gco_pcurve* c = static_cast<gco_pcurve*>(std::calloc(1, sizeof(gco_pcurve)));
        c->gco_type = GCO_PCURVE;
        c->type = 's';
        c->degree = static_cast<int16_t>(degree);
        c->npoints = static_cast<int16_t>(npoints);
        // A point takes four doubles. The loop sets the first to the index and the fourth to 1, so
        // the curve runs along x through 0, 1, 2 and so on.
        c->points = static_cast<double*>(std::calloc(4 * static_cast<size_t>(npoints), sizeof(double)));
        for (int i = 0; i < npoints; ++i) {
            c->points[4 * i] = i;
            c->points[4 * i + 3] = 1.0;
        }
        // The points themselves have z = 0, so a z of 5 in the output can come only from this
        // origin.
        c->origin[2] = 5.0;
        return b.add(GCO_PCURVE, c);
    }
};

TEST_F(PmiPolylinesTest, TwoLinesMeetingWithinTheToleranceMakeOnePolylineOfThreeVertices) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, 0, 0, 10, 0);
    // Starts 0.00005 off in x and in y from the end of the first line, which still counts as the
    // same point, so the shared vertex is written once.
    add_line(d, 0, 10.00005, 0.00005, 10, 10);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    EXPECT_EQ(put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume), 0);
    ASSERT_EQ(e->visualPolylineLengths().size(), 1u);
    EXPECT_EQ(e->visualPolylineLengths()[0], 3);
    // Vertices are stored as x, y, z, so index 7 is the y of the third vertex.
    EXPECT_FLOAT_EQ(e->visualPolylinePoints()[7], 10.0f);
}

TEST_F(PmiPolylinesTest, LinesApartMakeTwoPolylines) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, 0, 0, 10, 0);
    // A gap of 0.001 is beyond the tolerance, so both lines keep their own two vertices.
    add_line(d, 0, 10.001, 0, 10, 10);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{2, 2}));
}

TEST_F(PmiPolylinesTest, PlanarPointsArePlacedInTheFrame) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, 1, 2, 3, 4);
    const int32_t id = add(d);
    PmiStrokeFrame f{};
    f.origin[0] = 100;
    f.x[1] = 1;   // X along y
    f.y[2] = 1;   // Y along z
    f.z[0] = 1;
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, f, &resume);
    const std::vector<float>& p = e->visualPolylinePoints();
    ASSERT_EQ(p.size(), 6u);
    // A planar point becomes origin + x * X + y * Y: (1, 2) gives (100, 0, 0) + 1 * (0, 1, 0) + 2
    // * (0, 0, 1) = (100, 1, 2).
    EXPECT_EQ(p, (std::vector<float>{100, 1, 2, 100, 3, 4}));
}

TEST_F(PmiPolylinesTest, LinesWithValuesThatAreNotNumbersAreSkipped) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, std::numeric_limits<double>::quiet_NaN(), 0, 1, 1);
    add_line(d, 0, 0, 0, std::numeric_limits<double>::infinity(), 1);
    add_line(d, 0, 0, 0, 1, 1);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    // One bad line must not cost the rest of the annotation; the messages name the bad ones by
    // their index in the graphics.
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{2}));
    EXPECT_NE(written().find("DIMENSION2 - graphics[0] dim line start/end points (infinite values)"),
              std::string::npos);
    EXPECT_NE(written().find("DIMENSION2 - graphics[1] dim line start/end points (infinite values)"),
              std::string::npos);
}

TEST_F(PmiPolylinesTest, ArcSamplesStepByTheChordAngleAndEndAtTheEndAngle) {
    // Radius 1, unit scale 1: step atan(1) = pi/4; a half circle is 4 steps.
    dim2_arc arc{{0, 0}, 1.0, 0.0, M_PI};
    std::vector<double> angles, points;
    ASSERT_EQ(sample_graphic_arc(arc, &angles, &points), 5);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(angles[k], k * M_PI / 4, 1e-12);
    // Points are stored as x, y pairs, so indices 8 and 9 are the fifth sample, (cos pi, sin pi).
    EXPECT_NEAR(points[8], -1.0, 1e-12);
    EXPECT_NEAR(points[9], 0.0, 1e-12);
    // Not a whole number of steps: the last sample is the end angle.
    arc.end_angle = 1.0;
    // The samples are 0, pi/4 (about 0.785) and 1.0; a full second step would reach 1.571. The
    // same vectors are passed again, so the call has to replace their old contents: a leftover pi
    // would break the last check.
    ASSERT_EQ(sample_graphic_arc(arc, &angles, &points), 3);
    EXPECT_NEAR(angles[1], M_PI / 4, 1e-12);
    EXPECT_DOUBLE_EQ(angles[2], 1.0);
    for (double a : angles) EXPECT_LE(a, 1.0);
}

TEST_F(PmiPolylinesTest, ArcAnglesAreBroughtIntoOneTurn) {
    // From -pi/2 to 0: taken as 3pi/2 to 2pi.
    dim2_arc arc{{0, 0}, 1.0, -M_PI / 2, 0.0};
    std::vector<double> angles;
    // The start moves up by one turn to 3pi/2, and the end must follow it to 2pi, or it would lie
    // before the start. Two steps of pi/4 then give three samples. The points may be left out by
    // passing null.
    ASSERT_EQ(sample_graphic_arc(arc, &angles, nullptr), 3);
    EXPECT_NEAR(angles.front(), 1.5 * M_PI, 1e-12);
    EXPECT_NEAR(angles.back(), 2.0 * M_PI, 1e-12);
    // End before start: the arc runs on through 2pi.
    arc = {{0, 0}, 1.0, 3.0, 1.0};
    ASSERT_GT(sample_graphic_arc(arc, &angles, nullptr), 0);
    // An end of 1 lies before the start of 3, so one turn is added and the arc ends at about
    // 7.283.
    EXPECT_NEAR(angles.back(), 1.0 + 2.0 * M_PI, 1e-12);
}

TEST_F(PmiPolylinesTest, ArcShorterThanOneStepGivesItsChord) {
    dim2_arc arc{{0, 0}, 1.0, 0.0, 0.5};
    std::vector<double> angles;
    // Even when no full step fits, both ends are kept, so the arc yields a drawable segment.
    ASSERT_EQ(sample_graphic_arc(arc, &angles, nullptr), 2);
    EXPECT_DOUBLE_EQ(angles[0], 0.0);
    EXPECT_DOUBLE_EQ(angles[1], 0.5);
}

TEST_F(PmiPolylinesTest, HugeAndBrokenArcsAreBounded) {
    dim2_arc arc{{0, 0}, 1e12, 0.0, 2 * M_PI};
    // The step shrinks as the radius grows: a full turn at radius 1 takes eight steps, but here
    // the count would be enormous, so the cap has to stop it.
    EXPECT_EQ(sample_graphic_arc(arc, nullptr, nullptr), PMI_ARC_MAX_SAMPLES);
    arc.radius = std::numeric_limits<double>::quiet_NaN();
    // A radius that is not a number or is negative gives no samples at all, rather than a capped
    // run of useless ones.
    EXPECT_EQ(sample_graphic_arc(arc, nullptr, nullptr), 0);
    arc.radius = -1.0;
    EXPECT_EQ(sample_graphic_arc(arc, nullptr, nullptr), 0);
    // Here the radius is ordinary and the end angle alone drives the count to the cap.
    arc = {{0, 0}, 1.0, 0.0, 1e300};
    EXPECT_EQ(sample_graphic_arc(arc, nullptr, nullptr), PMI_ARC_MAX_SAMPLES);
}

TEST_F(PmiPolylinesTest, ArcBreaksTheLineJoin) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, 1, 0, 0, 0);
    add_arc(d, 0, 0, 0, 1, 0, M_PI / 2);
    add_line(d, 0, 0, 1, 0, 2);   // starts where the arc ends: a polyline of its own
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    // The quarter circle takes two steps and so three samples. Two touching lines would have
    // shared a vertex, but the arc ends the running polyline, and the line after it starts a new
    // one.
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{2, 3, 2}));
}

TEST_F(PmiPolylinesTest, DegreeOnePcurvePointsAreTakenWithTheirOrigin) {
    dimension2* d = make_dimension(0);
    dim2_graphic* g = add_graphic(d, 2, 3);
    // The graphic holds the slot index of the curve, not a pointer to it.
    g->dim_graphics.dim_pcurve = add_pcurve(1, 3);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{3}));
    // The x values are the curve's points and z = 5 is its origin, added to each of them.
    EXPECT_EQ(e->visualPolylinePoints(), (std::vector<float>{0, 0, 5, 1, 0, 5, 2, 0, 5}));
    EXPECT_EQ(write_status, 0);
}

TEST_F(PmiPolylinesTest, PcurveOfHigherDegreeIsRefusedAndMarksTheWrite) {
    dimension2* d = make_dimension(0);
    add_graphic(d, 2, 3)->dim_graphics.dim_pcurve = add_pcurve(3, 4);
    // An index without an entity behind it must be passed over without being followed.
    add_graphic(d, 2, 3)->dim_graphics.dim_pcurve = 9999;   // no such entity
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(written().find("Error - Graphics pcurve deg > 1 not supported, dimension " + std::to_string(id)),
              std::string::npos);
    // The line after the two refused curves is still drawn, so the error marks the write but does
    // not end it.
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{2}));
}

TEST_F(PmiPolylinesTest, ConicsAndUnknownSubTypesAreReported) {
    dimension2* d = make_dimension(0);
    add_graphic(d, 0, 2);
    add_graphic(d, 0, 7);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_NE(written().find("DIMENSION2 - graphic sub type - CONIC not supported"), std::string::npos);
    EXPECT_NE(written().find("DIMENSION2 - graphic sub type - unexpected type 7"), std::string::npos);
    EXPECT_TRUE(e->visualPolylineLengths().empty());
}

TEST_F(PmiPolylinesTest, GraphicsAreWrittenInPassOrderAndTypesBeyondThePassesNever) {
    dimension2* d = make_dimension(0);
    // The graphics are stored out of pass order, so the output order can only come from the
    // passes. Each starts at its own x, which tells them apart afterwards.
    add_line(d, 4, 40, 0, 41, 0);    // frame: last pass
    add_line(d, 2, 20, 0, 21, 0);    // leader: first pass
    add_line(d, 14, 90, 0, 91, 0);   // never drawn
    add_line(d, -1, 30, 0, 31, 0);
    add_line(d, -5, 95, 0, 96, 0);   // never drawn
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    const std::vector<float>& p = e->visualPolylinePoints();
    // Three lines of two vertices make 18 floats; types 14 and -5 add nothing. Every sixth float
    // is the start x of a line: 20, 30, 40.
    ASSERT_EQ(p.size(), 18u);
    EXPECT_FLOAT_EQ(p[0], 20);
    EXPECT_FLOAT_EQ(p[6], 30);
    EXPECT_FLOAT_EQ(p[12], 40);
}

TEST_F(PmiPolylinesTest, RenderTextPolylinesGetTheirStyle) {
    dimension2* d = make_dimension(0);
    add_line(d, 0, 0, 0, 1, 0);
    add_line(d, 12, 5, 0, 6, 0);
    add_line(d, 12, 8, 0, 9, 0);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    // There is one style per polyline: 8 for type 12, 0 for the ordinary line. The two lines of
    // type 12 do not touch, so they stay separate entries.
    EXPECT_EQ(e->visualPolylineStyles(), (std::vector<int>{0, 8, 8}));

    // The value 0 is what switches styles off here, and then the style list stays empty rather
    // than being filled with zeros.
    run_options.fts_off = 0;   // fts_off given
    JtkPMIVisualEntity* plain = entity();
    resume = 0;
    put_stroked_pmi_geometry(plain, &b.block, id, identity(), &resume);
    EXPECT_TRUE(plain->visualPolylineStyles().empty());
}

TEST_F(PmiPolylinesTest, TwentySevenGlyphsMakeGlyphSetsOfTwentySixAndOne) {
    const int32_t solid = add_fsol();
    dimension2* d = make_dimension(0);
    for (int i = 0; i < 27; ++i) add_graphic(d, 5, 4)->dim_graphics.dim_fsol = solid;
    const int32_t id = add(d);
    // The glyph set table is static and shared between entities, so the test compares counts
    // before and after instead of expecting a total.
    const int sets_before = JtkPMIGlyphSetTable::numGlyphSets();
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_EQ(JtkPMIGlyphSetTable::numGlyphSets() - sets_before, 2);
    const auto& texts = e->visualTextData();
    ASSERT_EQ(texts.size(), 27u);
    EXPECT_EQ(texts[0].text.str(), "a");
    EXPECT_EQ(texts[25].text.str(), "z");
    // A set has one glyph for each letter a to z. The 27th glyph opens a second set and starts
    // again at a, so a letter identifies a glyph only together with its font. Repeats of one solid
    // are not merged, or a single glyph would do.
    EXPECT_EQ(texts[26].text.str(), "a");
    EXPECT_NE(texts[0].font, texts[26].font);
    EXPECT_EQ(texts[0].font, texts[25].font);
    EXPECT_DOUBLE_EQ(texts[0].box[5], 1.0);
    const JtkPMIGlyphSetTable::Glyph* glyph = JtkPMIGlyphSetTable::findGlyph(texts[0].font, 'a');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->dimension, 3);
    // The two triangles of the solid remain two loops of three points within one glyph.
    EXPECT_EQ(glyph->lengths, (std::vector<int>{3, 3}));
}

TEST_F(PmiPolylinesTest, TwoDimensionalGlyphsTakeOffTheGlyphOffset) {
    run_options.pmi_glyphs = 2;
    const int32_t solid = add_fsol();
    dimension2* d = make_dimension(0);
    add_graphic(d, 5, 4)->dim_graphics.dim_fsol = solid;
    const int32_t id = add(d);
    PmiStrokeFrame f = identity();
    f.glyph_offset[0] = 0.5;
    f.glyph_offset[1] = 2.0;
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, f, &resume);
    ASSERT_EQ(e->visualTextData().size(), 1u);
    const JtkPMIGlyphSetTable::Glyph* glyph = JtkPMIGlyphSetTable::findGlyph(e->visualTextData()[0].font, 'a');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->dimension, 2);
    // The first point of the solid is (0, 0); less the offset (0.5, 2) it becomes (-0.5, -2).
    EXPECT_FLOAT_EQ(glyph->points[0], -0.5f);
    EXPECT_FLOAT_EQ(glyph->points[1], -2.0f);
}

TEST_F(PmiPolylinesTest, SymbolFsolsAndPolygonModeGivePolygonData) {
    const int32_t solid = add_fsol();
    dimension2* d = make_dimension(0);
    add_graphic(d, 3, 4)->dim_graphics.dim_fsol = solid;   // a symbol: polygons with glyphs on
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    // The solid is the one that gives glyphs under type 5; under type 3 its triangles go out as
    // polygons and no text entry is made.
    EXPECT_EQ(e->visualPolygonLengths(), (std::vector<int>{3, 3}));
    EXPECT_TRUE(e->visualTextData().empty());
}

// Neither the text solid (type 5) nor the symbol solid (type 3) falls back to polylines or
// polygons when glyphs are off.
TEST_F(PmiPolylinesTest, WithGlyphsOffAndNoPolygonsFsolsProduceNothing) {
    run_options.pmi_glyphs = 0;
    const int32_t solid = add_fsol();
    dimension2* d = make_dimension(0);
    add_graphic(d, 5, 4)->dim_graphics.dim_fsol = solid;
    add_graphic(d, 3, 4)->dim_graphics.dim_fsol = solid;
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_TRUE(e->visualPolygonLengths().empty());
    EXPECT_TRUE(e->visualTextData().empty());
    EXPECT_TRUE(e->visualPolylineLengths().empty());
}

TEST_F(PmiPolylinesTest, FsolPolygonsOutsideTheirPointsAreSkipped) {
    run_options.pmi_polygons = 1;
    const int32_t solid = add_fsol();
    fsol* s = static_cast<fsol*>(b.block.gco_data[solid].entity);
    // Index 2 of the loop is its second point, since the count comes first. The solid has 4
    // points, so 99 is out of range and the whole triangle is dropped, not just that point.
    s->facets[0].polys[2] = 99;        // first triangle points outside
    s->facets[1].polys[0] = -4;        // second loop has a negative count
    dimension2* d = make_dimension(0);
    add_graphic(d, 5, 4)->dim_graphics.dim_fsol = solid;
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
    EXPECT_TRUE(e->visualPolygonLengths().empty());
    EXPECT_NE(written().find("with a point outside"), std::string::npos);
    EXPECT_NE(written().find("has a loop of -4 points"), std::string::npos);
}

TEST_F(PmiPolylinesTest, SplitResumesInPassOrderAndWritesEveryGraphicOnce) {
    // 98,301 floats hold 3,276 lines of 30 floats each.
    dimension2* d = make_dimension(0);
    const int lines = 40000;
    for (int i = 0; i < lines; ++i) {
        // Types alternate between the first and the third pass, so that a
        // split inside the first pass must not rerun the third from an index.
        const int type = i % 2 == 0 ? 0 : 2;
        // Neighbouring lines stand one unit apart in x and never join, so each line gives two
        // vertices, or six floats, and its x identifies it.
        add_line(d, type, i, 0, i, 1);
    }
    const int32_t id = add(d);
    std::multiset<float> seen;
    int resume = 0, entities = 0;
    // The resume value of one call is the starting point of the next, and each round gets a fresh
    // entity. The bound of 10 ends the loop should resume never return to 0.
    do {
        JtkPMIVisualEntity* e = entity();
        put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume);
        ASSERT_LT(static_cast<long>(e->visualPolylinePoints().size()), pmi_float_limit());
        const std::vector<float>& p = e->visualPolylinePoints();
        for (size_t k = 0; k < p.size(); k += 6) seen.insert(p[k]);
        ++entities;
    } while (resume != 0 && entities < 10);
    // 40,000 lines of six floats are 240,000 floats, and with fewer than 98,301 per entity that
    // needs three entities.
    EXPECT_EQ(entities, 3);
    // The total and the single counts together show that no line was lost at a split or written
    // twice. Whole numbers up to 40,000 are exact in a float, so the lookup by value works.
    ASSERT_EQ(static_cast<int>(seen.size()), lines);
    for (int i = 0; i < lines; ++i) EXPECT_EQ(seen.count(static_cast<float>(i)), 1u) << i;
    EXPECT_NE(written().find("WARN: Stroked PMI was split into > 1 object ... JTOpen limitation"), std::string::npos);
}

TEST_F(PmiPolylinesTest, GraphicTooLargeForAnyEntityIsLeftOut) {
    run_options.pmi_polygons = 1;   // limit 21,000 floats
    gco_pcurve* c = nullptr;
    const int32_t curve = add_pcurve(1, 3000);   // 30,000 against the limit
    c = static_cast<gco_pcurve*>(b.block.gco_data[curve].entity);
    ASSERT_NE(c, nullptr);
    dimension2* d = make_dimension(0);
    add_graphic(d, 2, 3)->dim_graphics.dim_pcurve = curve;
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    // The curve would not fit even into an empty entity, so asking for another one could never
    // help. It is left out with a message, and the small line after it is still written.
    EXPECT_EQ(put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume), 0);
    EXPECT_EQ(e->visualPolylineLengths(), (std::vector<int>{2}));
    EXPECT_NE(written().find("too large for one PMI entity"), std::string::npos);
}

TEST_F(PmiPolylinesTest, AnnotationWithoutGraphicsGetsNoVisualData) {
    const int32_t id = add(make_dimension(9));
    JtkPMIVisualEntity* e = entity();
    int resume = 0;
    // Having no graphics is reported in the log but is not a failure: the call returns 0 and
    // leaves the entity without visual data.
    EXPECT_EQ(put_stroked_pmi_geometry(e, &b.block, id, identity(), &resume), 0);
    EXPECT_TRUE(e->visualPolylineLengths().empty());
    EXPECT_NE(written().find("DIMENSION2 - zero graphic entity found"), std::string::npos);
}

TEST_F(PmiPolylinesTest, LimitFollowsTheJtVersion) {
    EXPECT_EQ(pmi_float_limit(), 98301L);
    // Polygon mode lowers the limit, so the same annotation may split sooner than it does with
    // polylines alone.
    run_options.pmi_polygons = 1;
    EXPECT_EQ(pmi_float_limit(), 21000L);
    stroked_pmi_jt_version_code = 19;
    // The version code overrides polygon mode, which is still on here. The value stays below
    // 2,147,483,647, so it also fits where long has 32 bits.
    EXPECT_EQ(pmi_float_limit(), 2100000000L);
}

}  // namespace
