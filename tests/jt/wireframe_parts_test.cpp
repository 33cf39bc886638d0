// Wireframe, point and cylinder-set writers: arc ranges, curve kinds, wires
// and line strips of a scope, point sets with and without colours, cylinder
// sets of cylinders and cones, and the entities that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "jt/materials.h"
#include "jt/wireframe_parts.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Builds small blocks of curves, points and primitive solids, passes them to the wireframe, point
// and cylinder-set writers, and checks the JT objects that come back. The add_ helpers of the
// fixture return an entity's id, which is both its index in block_.slots() and the handle given to
// the writers. Attributes are attached to an entity after it is added and before it is written.
// run_options.brep_wire chooses between B-rep wires and line strips for a whole part, and
// written() returns the messages by which skipped entities are recognised.
constexpr double kTwoPi = 6.283185307179586;

class WireframePartsTest : public JtOutputTest {
protected:
    // Slot 0 holds a detail, so that every entity added here has a positive he_id.
    void SetUp() override {
        JtOutputTest::SetUp();
        block_.add(GCO_DETAIL, create_detail(0));
    }
    // The arc lies in the xy plane about the origin. The angles are stored as given, in radians,
    // so a test can hand the writer a range that is not normalised.
    int add_arc(double radius, double start, double end, char usage = 'n') {
        const double centre[3] = {0, 0, 0}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return block_.add(GCO_CONIC, create_conic(200, centre, radius, start, end, frame), usage);
    }
    // Each section is a flat list of x, y, z, so six numbers are two points and nine are three. At
    // least one section is required, and no more than two are used.
    int add_string(const std::vector<std::vector<double>>& sections, char usage = 'n') {
        gco_string* s = nullptr;
        if (sections.size() == 1)
            s = create_string(301, static_cast<int>(sections[0].size() / 3), sections[0].data(), 304);
        else
            s = create_string(301, static_cast<int>(sections[0].size() / 3), sections[0].data(), 301,
                              static_cast<int>(sections[1].size() / 3), sections[1].data(), 304);
        return block_.add(GCO_STRING, s, usage);
    }
    int add_point(double x, double y, double z, char usage = 'n') {
        return block_.add(GCO_POINT, create_point(100, x, y, z), usage);
    }
    // What v1 to v3 mean depends on the subtype: inner radius, outer radius and height for a
    // cylinder, base radius, top radius and height for a cone. info is needed only while the
    // record is built; the solid then refers to the record.
    int add_prim(int subtype, const double p1[3], const double p2[3], double v1, double v2, double v3) {
        feature_info* info = create_feature_info(0);
        prot* record = create_prot(2600, info, p1, p2, v1, nullptr, v2, nullptr, v3, nullptr);
        free_feature_info(&info);
        psol* solid = create_psol(2600, subtype);
        solid->prim.record = record;
        return block_.add(GCO_PSOL, solid);
    }
    int add_detail(const std::vector<int32_t>& members) {
        return block_.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()));
    }
    // The cast is unchecked, so the id must come from add_arc.
    gco_conic* conic(int id) { return static_cast<gco_conic*>(block_.slots()[id].entity); }
    TestBlock block_;
};

}  // namespace

TEST_F(WireframePartsTest, ArcRangesAreNormalisedAndWrittenBack) {
    struct Case {
        double start, end, want_start, want_end;
    };
    // In the second case the sweep is 1 - 5 = -4, so one turn is added to the end: 7.283, a sweep
    // of 2.283. In the third the sweep of 7 exceeds 6.283, so the start stays and the end is
    // pulled back to 1 + 6.283.
    const Case cases[] = {
        {0.0, 6.28318, 0.0, kTwoPi},          // within 1e-4 of a full turn
        {5.0, 1.0, 5.0, 1.0 + kTwoPi},        // negative sweep turned forward
        {1.0, 1.0 + 7.0, 1.0, 1.0 + kTwoPi},  // more than a turn: cut to one
        {2.0, 2.0 + 2000.0, 0.0, kTwoPi},     // far off: the full circle
        {0.5, 2.0, 0.5, 2.0},                 // left alone
    };
    for (const Case& k : cases) {
        const int id = add_arc(3.0, k.start, k.end);
        JtkWire* wire = create_curve_wire(&block_.block, id);
        ASSERT_NE(wire, nullptr) << k.start << " " << k.end;
        // The angles are read from the entity in the block, not from the wire: create_curve_wire
        // changes its input, and later writers see the normalised range.
        EXPECT_NEAR(conic(id)->start_angle, k.want_start, 1e-12);
        EXPECT_NEAR(conic(id)->end_angle, k.want_end, 1e-9);
        EXPECT_EQ(wire->getId(), id);
        EXPECT_EQ(wire->getCurve()->getKind(), 2);
        EXPECT_EQ(wire->getCurve()->getDimension(), 4);
    }
}

TEST_F(WireframePartsTest, ShortArcsAndZeroLengthLinesAreSkipped) {
    // Radius 1e-6 times a sweep of 1 gives a length of 1e-6, which is too short to write, though
    // the sweep itself is ordinary.
    const int arc = add_arc(1e-6, 0.0, 1.0);
    EXPECT_EQ(create_curve_wire(&block_.block, arc), nullptr);
    EXPECT_NE(written().find("Ignoring GCO_ID " + std::to_string(arc) + " : Arc length"), std::string::npos);
    const int line = add_string({{1, 2, 3, 1, 2, 3}});
    EXPECT_EQ(create_curve_wire(&block_.block, line), nullptr);
    EXPECT_NE(written().find("Ignoring GCO_ID " + std::to_string(line) + " : Line length"), std::string::npos);
    // Comparisons with NaN are false, so a test for a length below a limit would let this line
    // through. Wire and line strip both have to refuse it.
    const int nan_line = add_string({{0, 0, 0, NAN, 0, 0}});
    EXPECT_EQ(create_curve_wire(&block_.block, nan_line), nullptr);
    EXPECT_EQ(create_curve_line_strip_set(&block_.block, nan_line), nullptr);
}

TEST_F(WireframePartsTest, StringsAreLinesOnlyWhenOneTwoPointSegment) {
    const int line = add_string({{0, 0, 0, 4, 0, 0}});
    // Nine numbers make three points in one section. That is no longer a line, so the curve is of
    // kind 0 with one control point per vertex, against kind 1 for the two-point string.
    const int polyline = add_string({{0, 0, 0, 4, 0, 0, 4, 4, 0}});
    JtkWire* a = create_curve_wire(&block_.block, line);
    JtkWire* b = create_curve_wire(&block_.block, polyline);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getCurve()->getKind(), 1);
    EXPECT_EQ(b->getCurve()->getKind(), 0);
    EXPECT_EQ(b->getCurve()->numControlPoints(), 3);
}

TEST_F(WireframePartsTest, WireCarriesTheLineStyle) {
    const int line = add_string({{0, 0, 0, 4, 0, 0}});
    // The type is translated, 5 becoming style 2. The width is kept twice, as the code 1 and as
    // the plain value 3.
    attach_int_attribute(block_.slots(), line, 11111, "LINE_TYPE", 5);
    attach_int_attribute(block_.slots(), line, 11112, "LINE_WIDTH", 3);
    JtkWire* wire = create_curve_wire(&block_.block, line);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->getLineStyle(), 2);
    EXPECT_EQ(wire->getLineWidthCode(), 1);
    EXPECT_EQ(wire->getLineWidth(), 3.0f);
}

TEST_F(WireframePartsTest, LineStripIsBlackWithoutColourAndFollowsTheCurve) {
    run_options.brep_wire = 0;
    const int line = add_string({{0, 0, 0, 10, 0, 0}});
    const int arc = add_arc(2.0, 0.0, kTwoPi / 4);
    ASSERT_EQ(set_colour_attribute(block_.slots(), arc, 100, 0xFF0000), 0);
    JtkLineStripSet* a = create_curve_line_strip_set(&block_.block, line);
    JtkLineStripSet* b = create_curve_line_strip_set(&block_.block, arc);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(run_options.soltol, 0.001);
    EXPECT_EQ(a->numPrimitives(), 1);
    // A strip carries one colour for all its vertices, hence three floats whatever the vertex
    // count. 0xFF0000 is scaled to 1, 0, 0.
    EXPECT_EQ(a->colours(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(b->colours(), (std::vector<float>{1, 0, 0}));
    const std::vector<float>& p = a->positions();
    EXPECT_EQ(p[0], 0.0f);
    // The last three floats are the final vertex, so this is its x and shows that the strip
    // reaches the end of the line.
    EXPECT_EQ(p[p.size() - 3], 10.0f);
    // Every point of the arc's strip lies on the arc.
    const std::vector<float>& q = b->positions();
    EXPECT_GT(b->numVertices(), 4);
    for (size_t i = 0; i < q.size(); i += 3) EXPECT_NEAR(std::hypot(q[i], q[i + 1]), 2.0, 1e-5);
}

// Of the five entities only the arc and the first string pass: the others fail on usage, he_id or
// entity type.
TEST_F(WireframePartsTest, WireframePartTakesTopLevelCurvesWithHeIds) {
    const int a = add_arc(1.0, 0.0, 1.0);
    add_string({{0, 0, 0, 1, 1, 1}});
    add_string({{0, 0, 0, 2, 2, 2}}, 'g');                       // subordinate: not top level
    const int hidden = add_string({{0, 0, 0, 3, 3, 3}});
    block_.slots()[hidden].he_id = 0;                            // no he_id: not written
    add_point(1, 1, 1);                                          // not a curve
    JtkPart* part = put_wireframe_part(&block_.block, "Wires");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->getBrep(), nullptr);
    EXPECT_EQ(part->getBrep()->numWires(), 2);
    EXPECT_EQ(part->getBrep()->getWire(0)->getId(), a);
    EXPECT_EQ(part->numShapes(), 2);   // each wire drawn

    // The same block is written again with the option changed, so the same two curves must now
    // arrive as shapes without a B-rep.
    run_options.brep_wire = 0;
    JtkPart* strips = put_wireframe_part(&block_.block, "Strips");
    ASSERT_NE(strips, nullptr);
    EXPECT_EQ(strips->getBrep(), nullptr);
    EXPECT_EQ(strips->numShapes(), 2);
}

TEST_F(WireframePartsTest, DetailScopesSelectTheirMembers) {
    const int g = add_string({{0, 0, 0, 1, 0, 0}}, 'g');
    const int n = add_string({{0, 0, 0, 0, 1, 0}}, 'n');
    const int p = add_point(5, 6, 7, 'g');
    // The list mixes what a scope may hold: a curve of each usage, a negative id that has to be
    // skipped and a point that is no curve. The 4 passed below counts all these entries, not just
    // the curves.
    const int detail = add_detail({g, n, -3, p});
    // Wires of a B-rep the caller owns take members of usage 'g' only.
    JtkBrep* brep = JtkEntityFactory::createBrep(-1);
    JtkPart* drawn = JtkEntityFactory::createPart("W");
    EXPECT_EQ(add_wires_to_brep(&block_.block, detail, 4, brep, drawn), 0);
    EXPECT_EQ(brep->numWires(), 1);
    EXPECT_EQ(drawn->numShapes(), 1);
    // Line strips and a part of its own take every member.
    JtkPart* part = JtkEntityFactory::createPart("P");
    EXPECT_EQ(add_curve_shapes_to_part(&block_.block, detail, 4, part), 0);
    EXPECT_EQ(part->numShapes(), 2);
    JtkPart* own = put_detail_wireframe_part(&block_.block, detail, "D");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getBrep()->numWires(), 2);
    // A scope that is not a detail writes nothing.
    JtkBrep* other = JtkEntityFactory::createBrep(-1);
    EXPECT_EQ(add_wires_to_brep(&block_.block, g, 1, other, nullptr), 0);
    EXPECT_EQ(other->numWires(), 0);
    // With neither a B-rep nor a part there is nowhere to write, which is an error (-1), unlike
    // the scope without members above, which returns 0.
    EXPECT_EQ(add_wires_to_brep(&block_.block, -1, 10, nullptr, nullptr), -1);
}

// The file does not carry the B-rep, so every wire is drawn as the polyline
// no_brep_wire writes for its curve (same points, colour and line style), a
// shape at level of detail 0 with the wire's material. A curve that cannot
// be sampled is left out, wire and polyline, with a warning naming it; the
// other curves are written. A scope without a B-rep still gets the drawing.
TEST_F(WireframePartsTest, EveryWireIsDrawnAsTheLineStripOfItsCurve) {
    const int line = add_string({{0, 0, 0, 10, 0, 0}});
    // The bad line sits between the two good curves, so wires and shapes must close up: the arc is
    // at index 1, not 2.
    const int bad = add_string({{0, 0, 0, NAN, 0, 0}});
    const int arc = add_arc(2.0, 0.0, kTwoPi / 4);
    ASSERT_EQ(set_colour_attribute(block_.slots(), arc, 100, 0xFF0000), 0);
    attach_int_attribute(block_.slots(), arc, 11111, "LINE_TYPE", 5);
    const std::vector<int> curves = {line, arc};

    for (bool with_brep : {true, false}) {
        SCOPED_TRACE(with_brep ? "with a B-rep" : "without a B-rep");
        JtkBrep* brep = with_brep ? JtkEntityFactory::createBrep(-1) : nullptr;
        JtkPart* part = JtkEntityFactory::createPart("W");
        // Scope -1 takes the whole block, with the number of entities as the count. The unusable
        // curve does not turn the result into a failure.
        ASSERT_EQ(add_wires_to_brep(&block_.block, -1, block_.block.num_ents, brep, part), 0);
        if (brep) {
            ASSERT_EQ(brep->numWires(), 2);
            EXPECT_EQ(brep->getWire(0)->getId(), line);
            EXPECT_EQ(brep->getWire(1)->getId(), arc);
        }
        ASSERT_EQ(part->numShapes(0), 2);
        EXPECT_EQ(part->numShapes(1), 0);
        for (size_t i = 0; i < curves.size(); ++i) {
            JtkShape* drawn = part->getShape(static_cast<int>(i), 0);
            JtkLineStripSet* strip = create_curve_line_strip_set(&block_.block, curves[i]);
            ASSERT_NE(drawn, nullptr);
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(drawn->typeID(), JtkLINESTRIPSET);
            EXPECT_EQ(drawn->positions(), strip->positions());
            EXPECT_EQ(drawn->colours(), strip->colours());
            EXPECT_EQ(drawn->getLineStyle(), strip->getLineStyle());
            JtkMaterial* material = nullptr;
            get_jt_material(&block_.block, curves[i], nullptr, &material, nullptr);
            // This compares pointers, so the drawing, the wire and the lookup must yield the same
            // material object. Two null pointers would pass as well, which is why the arc's
            // material is checked after the loop.
            EXPECT_EQ(drawn->getMaterial(), material);
            if (brep) {
                EXPECT_EQ(drawn->getMaterial(), brep->getWire(static_cast<int>(i))->getMaterial());
            }
        }
        EXPECT_NE(part->getShape(1, 0)->getMaterial(), nullptr);   // the coloured arc has one
    }
    EXPECT_NE(written().find("Wire GCO Id " + std::to_string(bad) + " not written: its curve cannot be sampled"),
              std::string::npos)
        << written();
}

TEST_F(WireframePartsTest, PointSetsBindColoursOnlyWhenAPointHasOne) {
    add_point(1, 2, 3);
    add_point(4, 5, 6);
    JtkPointSet* plain = create_point_set(&block_.block);
    ASSERT_NE(plain, nullptr);
    int normal = -1, colour = -1, texture = -1;
    plain->getBindings(normal, colour, texture);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(plain->positions(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(plain->colours().empty());

    // One coloured point is enough to switch the binding on for the set. Every point then needs a
    // colour, so the two earlier ones get black and three points give nine floats.
    const int red = add_point(7, 8, 9);
    ASSERT_EQ(set_colour_attribute(block_.slots(), red, 100, 0xFF0000), 0);
    JtkPointSet* mixed = create_point_set(&block_.block);
    mixed->getBindings(normal, colour, texture);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(mixed->colours(), (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(WireframePartsTest, PointsAsReferenceIdsAndDetailPointParts) {
    const int a = add_point(1, 2, 3, 'g');
    const int b = add_point(4, 5, 6, 'g');
    const int detail = add_detail({a, b});
    JtkPart* part = put_detail_point_part(&block_.block, detail, "Points");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->numShapes(), 1);
    EXPECT_EQ(part->getShape(0)->numVertices(), 2);
    EXPECT_NE(written().find("Point " + std::to_string(b) + " : 4.000000 : 5.000000 : 6.000000"),
              std::string::npos);
    // From here positions carry ids instead of coordinates. A float holds whole numbers exactly
    // only up to 2^24, so the id is also split into 16-bit halves, which always fit: 70000 gives 1
    // and 4464, and 1 * 65536 + 4464 is 70000 again.
    run_options.create_point_as_ref_point = 1;
    JtkPointSet* refs = create_detail_point_set(&block_.block, detail);
    ASSERT_NE(refs, nullptr);
    // Each point holds its GCO id, then the id's high and low 16 bits.
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    EXPECT_EQ(refs->positions(), (std::vector<float>{fa, static_cast<float>(a >> 16), static_cast<float>(a & 0xFFFF),
                                                     fb, static_cast<float>(b >> 16), static_cast<float>(b & 0xFFFF)}));
    EXPECT_EQ(point_set_gco_id(refs->position(0)), a);
    EXPECT_EQ(point_set_gco_id(refs->position(1)), b);
}

TEST_F(WireframePartsTest, PointsThatAreNotNumbersAreSkippedAndEmptyScopesGiveNoSet) {
    EXPECT_EQ(create_point_set(&block_.block), nullptr);   // no points at all
    const int bad = add_point(NAN, 0, 0);
    EXPECT_EQ(create_point_set(&block_.block), nullptr);   // the only point refused
    EXPECT_NE(written().find("Point " + std::to_string(bad) + " has a coordinate that is not a number"),
              std::string::npos);
    // The refused point is still in the block, so a count of 1 shows that it is left out without
    // spoiling the set.
    add_point(1, 1, 1);
    JtkPointSet* set = create_point_set(&block_.block);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->numVertices(), 1);
    EXPECT_EQ(create_detail_point_set(&block_.block, add_detail({})), nullptr);
}

TEST_F(WireframePartsTest, CylindersAndConesBecomeCylinderSets) {
    const double base[3] = {1, 2, 3}, top[3] = {1, 2, 13};
    const int cylinder = add_prim(PSOL_CYLINDER, base, top, 0.5, 2.0, 10.0);   // inner radius 0.5
    const int cone = add_prim(PSOL_CONE, base, top, 3.0, 1.0, 10.0);
    ASSERT_EQ(set_colour_attribute(block_.slots(), cone, 100, 0x00FF00), 0);
    JtkCylinderSet* a = put_psol_cylinder_set(&block_.block, cylinder);
    JtkCylinderSet* b = create_jt_cylinder_set(&block_.block, cone);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int normal = -1, colour = -1, texture = -1;
    a->getBindings(normal, colour, texture);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(a->getOtherBinding(), 0);
    ASSERT_EQ(a->numCylinders(), 1);
    // Eleven floats per cylinder: base point, axis as top minus base (13 - 3 = 10 in z), two radii
    // and a colour. -1, -1, -1 marks a missing colour, since the binding is on even then. The
    // inner radius 0.5 does not appear.
    EXPECT_EQ(a->cylinders(), (std::vector<float>{1, 2, 3, 0, 0, 10, 2, 2, -1, -1, -1}));
    EXPECT_EQ(b->cylinders(), (std::vector<float>{1, 2, 3, 0, 0, 10, 3, 1, 0, 1, 0}));
}

TEST_F(WireframePartsTest, UnusableCylindersAreRefused) {
    const double base[3] = {0, 0, 0}, top[3] = {0, 0, 5};
    // Each solid fails for its own reason: equal end points leave no axis, v1 of a cone is a
    // radius and is NaN here, a radius of -1 is impossible, and the last subtype is neither
    // cylinder nor cone.
    const int flat = add_prim(PSOL_CYLINDER, base, base, 0.0, 2.0, 0.0);
    const int nan_radius = add_prim(PSOL_CONE, base, top, NAN, 1.0, 5.0);
    const int negative = add_prim(PSOL_CYLINDER, base, top, 0.0, -1.0, 5.0);
    const int sphere = add_prim(1, base, top, 0.0, 1.0, 0.0);
    for (int id : {flat, nan_radius, negative, sphere})
        EXPECT_EQ(put_psol_cylinder_set(&block_.block, id), nullptr) << id;
    EXPECT_NE(written().find("no cylinder set written"), std::string::npos);
}
