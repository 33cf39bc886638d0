// Pipes on a centre line of one straight string or of circular arcs: the
// block's layout, the exact surfaces of revolution, closed meshes of the
// expected volume (pi r^2 L, a hollow pipe's pi (ro^2 - ri^2) L, a bend's torus
// segment), and the centre lines that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/arc_construction.h"
#include "geometry/surface_eval.h"
#include "primitives/brep_linkage.h"
#include "primitives/pipe_faces.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_solid_mesh.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

// A pipe model: centre-line curves added to it, then the pipe.
struct PipeTestModel {
    PrimitiveModel model;
    // Entity ids in the order in which the pipe runs through the curves; tests read them
    // afterwards to look at what became of a curve.
    std::vector<int32_t> curves;

    void line(const double p[3], const double q[3]) {
        const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
        curves.push_back(append_test_entity(&model.block, GCO_STRING, create_string(303, points, 304)));
    }
    void arc(const double centre[3], const double x[3], const double y[3], double r, double a, double b) {
        gco_conic* c = nullptr;
        EXPECT_EQ(arc_in_frame(centre, x, y, r, a, b, &c), 0);
        curves.push_back(append_test_entity(&model.block, GCO_CONIC, c));
    }
    // A cubic pcurve of one span through the four poles (x, y, z each).
    void cubic(const double poles[12]) {
        // The poles are stored relative to the first one, which becomes the origin. Whoever reads
        // a pcurve's points must add the origin to get model coordinates.
        const double origin[3] = {poles[0], poles[1], poles[2]};
        double rel[16];
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 3; ++i) rel[4 * k + i] = poles[3 * k + i] - origin[i];
            rel[4 * k + 3] = 1.0;
        }
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        curves.push_back(append_test_entity(&model.block, GCO_PCURVE,
                                            create_pcurve(702, 3, 4, rel, knots, origin, 0, nullptr, 0, 0, 0, 0, 0)));
    }
    // Call this after the last curve has been added, since the record is built from the ids
    // present at that moment. An inner radius of 0 makes a solid pipe.
    int32_t pipe(double radius, double inner = 0.0) {
        feature_info* info = create_feature_info(0);
        ppipe* record =
            create_ppipe(2600, info, static_cast<int>(curves.size()), curves.data(), radius, "r", inner, "ri", 0.01);
        free_feature_info(&info);
        return model.add_psol(PSOL_PIPE, record);
    }
};

class PipeTest : public PrimitiveLogTest {
protected:
    void SetUp() override {
        // The override replaces the base fixture's SetUp, so that one has to be called by hand.
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
    }
    // The block's closed mesh at the chord tolerance.
    MeshCheck pipe_mesh(const OwnedBlock& b, double chord) {
        // The chord tolerance goes to the mesher through run_options and stays set after the call,
        // so each mesh sets its own.
        run_options.soltol = chord;
        // These are EXPECT checks because the ASSERT forms return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        return check_triangle_mesh(mesh, 1e-6);
    }
    // Within the exact area times the chord tolerance, at the default chord
    // tolerance and, for small pipes, at a fine one.
    void expect_pipe_volume(const OwnedBlock& b, double volume, double area, bool fine = true) {
        for (double chord : {0.1, 0.001}) {
            // The fine mesh is skipped when the caller passes fine = false, as the scaled tests do
            // for their large sizes.
            if (chord < 0.1 && !fine) continue;
            const MeshCheck m = pipe_mesh(b, chord);
            SCOPED_TRACE("chord " + std::to_string(chord));
            // The mesh must have no edge left open and none that two triangles run through in the
            // same direction. The volume's sign then tells that the surface faces outwards and not
            // inwards.
            EXPECT_EQ(m.open_edges, 0);
            EXPECT_EQ(m.same_way_edges, 0);
            EXPECT_GT(m.volume, 0.0);
            // The allowance is a layer one chord tolerance thick over the whole surface. A pipe
            // with r = 0.5 and L = 10 has an area of about 33, so its volume of 7.85 may be off by
            // 3.3 at chord 0.1 but only by 0.033 at 0.001.
            EXPECT_NEAR(m.volume, volume, area * chord + 1e-9 * volume);
        }
    }
};

const double kPipeOrigin[3] = {1.0, 2.0, 3.0};
// A unit vector (0.36 + 0.64 = 1), so a point L times along it is exactly L away.
const double kPipeDir[3] = {0.0, 0.6, 0.8};

TEST_F(PipeTest, StraightStringGivesHalfCylindersWithStringSeams) {
    PipeTestModel t;
    const double L = 10.0, r = 0.5;
    const double q[3] = {kPipeOrigin[0] + L * kPipeDir[0], kPipeOrigin[1] + L * kPipeDir[1],
                         kPipeOrigin[2] + L * kPipeDir[2]};
    t.line(kPipeOrigin, q);
    const int32_t id = t.pipe(r);
    OwnedBlock b;
    ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
    // One solid, four pairs of surface and face, six edges, their six curves and four vertices: 1
    // + 8 + 6 + 6 + 4 = 25. The slot numbers below follow this order, with each surface just
    // before its face.
    ASSERT_EQ(b.count, 25);
    expect_sound_block(b, L);
    for (int32_t f : {2, 4, 6, 8}) EXPECT_EQ(b.type(f), GCO_FACE) << f;
    EXPECT_EQ(b.type(1), GCO_PLANE);
    EXPECT_EQ(b.type(7), GCO_PLANE);
    EXPECT_EQ(b.type(3), GCO_SREVOLUTION);
    EXPECT_EQ(b.type(5), GCO_SREVOLUTION);
    for (int32_t e = 9; e <= 14; ++e) EXPECT_EQ(b.type(e), GCO_EDGE) << e;
    // Curves 15 to 20: start halves, the two seams (strings), end halves.
    const int kCurveTypes[6] = {GCO_CONIC, GCO_CONIC, GCO_STRING, GCO_STRING, GCO_CONIC, GCO_CONIC};
    for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(b.type(15 + c), kCurveTypes[c]) << c;
    for (int32_t v = 21; v <= 24; ++v) EXPECT_EQ(b.type(v), GCO_VERTEX) << v;
    // The start plane of the tangent (0, 0.6, 0.8): U = (0, 0.8, -0.6),
    // V = (-1, 0, 0), coefficients (0, 0.6, 0.8, -3.6).
    const auto* start = b.at<gco_plane>(1);
    EXPECT_NEAR(start->a, 0.0, 1e-12);
    EXPECT_NEAR(start->b, 0.6, 1e-12);
    EXPECT_NEAR(start->c, 0.8, 1e-12);
    // d is minus the normal times the start point: -(0.6 * 2 + 0.8 * 3) = -3.6.
    EXPECT_NEAR(start->d, -3.6, 1e-12);
    // V is the tangent crossed with U, so U, V and the tangent form a right-handed frame.
    const double U[3] = {0.0, 0.8, -0.6}, V[3] = {-1.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(start->uvec[i], U[i], 1e-12);
        EXPECT_NEAR(start->vvec[i], V[i], 1e-12);
    }
    // The seam at angle 0 runs at distance r beside the centre line.
    const auto* seam = b.at<gco_string>(17);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(seam->sections[0].points[i], kPipeOrigin[i] + r * U[i], 1e-12);
        EXPECT_NEAR(seam->sections[0].points[3 + i], q[i] + r * U[i], 1e-12);
    }
    expect_pipe_volume(b, kPi * r * r * L, 2 * kPi * r * L + 2 * kPi * r * r);
}

TEST_F(PipeTest, HollowStraightPipeHasTwoDomainCapsAndAnInnerWall) {
    for (double size : {1.0, 5.0, 50.0}) {
        PipeTestModel t;
        const double L = 4.0 * size, ro = 1.0 * size, ri = 0.6 * size;
        const double p[3] = {3.0 * size, -2.0 * size, 1.5 * size};
        // The direction (0.48, -0.6, 0.64) has unit length, so the pipe is L long at each size.
        const double q[3] = {p[0] + L * 0.48, p[1] - L * 0.6, p[2] + L * 0.64};
        t.line(p, q);
        const int32_t id = t.pipe(ro, ri);
        OwnedBlock b;
        ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
        // The second wall adds two pairs of surface and face, six edges, six curves and four
        // vertices to the 25 slots of the solid pipe: 4 + 6 + 6 + 4 = 20.
        ASSERT_EQ(b.count, 45);
        SCOPED_TRACE(size);
        expect_sound_block(b, L);
        const auto* solid = b.at<gco_brep>(0);
        // Two caps, two outer halves and two inner halves lie in one shell, because the
        // ring-shaped caps join the walls.
        EXPECT_EQ(solid->nfaces[0], 6);
        // Four wall pairs in slots 3 to 10 stand between the caps, which puts the end cap's face
        // in slot 12. Each cap needs one boundary for the outer circle and one for the hole.
        for (int32_t cap : {2, 12}) {
            const auto* face = b.at<gco_face>(cap);
            EXPECT_EQ(face->ndom, 2);
        }
        expect_pipe_volume(b, kPi * (ro * ro - ri * ri) * L, 2 * kPi * (ro + ri) * L + 2 * kPi * (ro * ro - ri * ri),
                           size < 2.0);
    }
}

// Two quarter arcs of radius R in a row: a half torus of tube radius r.
TEST_F(PipeTest, BendOfTwoQuarterArcsEnclosesItsTorusSegment) {
    for (double size : {1.0, 5.0, 50.0}) {
        PipeTestModel t;
        const double R = 10.0 * size, r = 1.5 * size;
        const double c[3] = {2.0 * size, -1.0 * size, 3.0 * size};
        // x and y are perpendicular unit vectors, so the arcs lie in a tilted plane and no
        // coordinate axis can hide a mix-up.
        const double x[3] = {0.6, 0.8, 0.0}, y[3] = {-0.48, 0.36, 0.8};
        t.arc(c, x, y, R, 0.3, 0.3 + kPi / 2);
        // The second arc starts at the angle where the first ends; a gap between them would be
        // refused.
        t.arc(c, x, y, R, 0.3 + kPi / 2, 0.3 + kPi);
        const int32_t id = t.pipe(r);
        OwnedBlock b;
        ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
        SCOPED_TRACE(size);
        // Each curve of a solid pipe brings 14 slots: two pairs of surface and face, four edges,
        // four curves and two vertices. The other 11 are the solid, two cap pairs and one more
        // section with two edges, two curves and two vertices.
        ASSERT_EQ(b.count, 14 * 2 + 11);
        expect_sound_block(b, R);
        for (int32_t s : {3, 5, 7, 9}) {
            ASSERT_EQ(b.type(s), GCO_SREVOLUTION);
            // Each surface turns only over its own arc's quarter, and the range is compared by its
            // width.
            const auto* surface = b.at<gco_srevolution>(s);
            EXPECT_NEAR(surface->end_angle - surface->start_angle, kPi / 2, 1e-12);
        }
        // Every seam and section is an arc.
        const int32_t E0 = 4 * 2 + 5, C0 = E0 + 10;
        for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(b.type(C0 + k), GCO_CONIC) << k;
        // By Pappus the volume is the section's area times the path of its centre, here half a
        // circle of length pi R.
        const double volume = kPi * r * r * kPi * R;
        expect_pipe_volume(b, volume, 2 * kPi * r * kPi * R + 2 * kPi * r * r, size < 2.0);
    }
}

TEST_F(PipeTest, HollowBendEnclosesTheTubeBetweenItsWalls) {
    PipeTestModel t;
    const double R = 8.0, ro = 2.0, ri = 1.0;
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    t.arc(c, x, y, R, 0.0, 2.0);
    const int32_t id = t.pipe(ro, ri);
    OwnedBlock b;
    ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
    EXPECT_EQ(b.count, 45);
    expect_sound_block(b, R);
    // The centre line is 2.0 rad at radius R, so it is 2 R = 16 long, and the volume is 3 pi * 16,
    // about 151.
    expect_pipe_volume(b, kPi * (ro * ro - ri * ri) * 2.0 * R,
                       2 * kPi * (ro + ri) * 2.0 * R + 2 * kPi * (ro * ro - ri * ri));
}

// Arcs that close on themselves make a ring: no caps, the last curve's faces
// and seams end on the start section, one shell per wall, and the block
// holds only the entities in use.
TEST_F(PipeTest, ArcsClosingOnThemselvesMakeARingWithoutCaps) {
    const struct {
        int arcs;
        double inner;
        // Without caps and without a second end section the count is 14 per arc and wall plus the
        // solid: 29 for two arcs, 43 for three, 2 * 28 + 1 = 57 for a hollow ring of two.
        int32_t count;
        // With no caps to join them, the outer and inner walls of a hollow ring are separate
        // shells.
        int32_t shells;
    } cases[] = {{2, 0.0, 29, 1}, {3, 0.0, 43, 1}, {2, 1.0, 57, 2}};
    for (const auto& c : cases) {
        PipeTestModel t;
        const double R = 6.0, r = 2.0;
        const double centre[3] = {1.0, -2.0, 0.5}, x[3] = {0.6, 0.8, 0.0}, y[3] = {-0.48, 0.36, 0.8};
        // The arcs share the full turn equally, so the last one ends at 2 pi, the point where the
        // first one starts.
        for (int k = 0; k < c.arcs; ++k) t.arc(centre, x, y, R, 2.0 * kPi * k / c.arcs, 2.0 * kPi * (k + 1) / c.arcs);
        const int32_t id = t.pipe(r, c.inner);
        OwnedBlock b;
        SCOPED_TRACE(std::to_string(c.arcs) + " arcs, inner " + std::to_string(c.inner));
        ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
        EXPECT_EQ(b.count, c.count);
        const auto* solid = b.at<gco_brep>(0);
        ASSERT_EQ(solid->nshells, c.shells);
        for (int32_t s = 0; s < c.shells; ++s) EXPECT_EQ(solid->nfaces[s], 2 * c.arcs);
        for (int32_t k = 0; k < b.count; ++k) {
            EXPECT_NE(b.type(k), GCO_PLANE) << k;
            if (b.type(k) == GCO_VERTEX) {
                // Two seam pieces and two section halves meet at each vertex. A start section not
                // shared by the last arc would leave fewer there.
                EXPECT_EQ(b.at<gco_vertex>(k)->ncurves, 4) << k;
            }
        }
        if (c.shells == 1) expect_sound_block(b, R);
        // A torus has the area 4 pi² R r and the volume 2 pi² R r². The areas of both walls add up
        // while the inner volume is taken off, which gives about 474 for r = 2 and 355 with the
        // hole of radius 1.
        const double area = 4 * kPi * kPi * R * (r + c.inner);
        expect_pipe_volume(b, 2 * kPi * kPi * R * (r * r - c.inner * c.inner), area);
    }
}

// A centre line of pcurves takes the general route: two interpolated half
// tubes per Bezier piece, pcurve seams and sections.
TEST_F(PipeTest, CubicPieceGivesInterpolatedHalfTubes) {
    for (double inner : {0.0, 0.4}) {
        PipeTestModel t;
        const double L = 6.0, r = 1.0;
        // A straight cubic along a slanted direction: the tube is exact.
        double poles[12];
        // Poles at equal thirds give the cubic a constant speed along the line, so neither the
        // direction nor the spacing bends the tube.
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) poles[3 * k + i] = kPipeOrigin[i] + L * k / 3.0 * kPipeDir[i];
        t.cubic(poles);
        const int32_t id = t.pipe(r, inner);
        OwnedBlock b;
        SCOPED_TRACE(inner);
        ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
        if (inner == 0.0) {
            ASSERT_EQ(b.count, 25);
            // The slots are those of the straight string's pipe; only the kinds differ, as even a
            // straight cubic gives no surface of revolution.
            for (int32_t s : {3, 5}) EXPECT_EQ(b.type(s), GCO_PSURFACE) << s;
            for (int32_t e = 9; e <= 14; ++e) EXPECT_EQ(b.type(e), GCO_EDGE) << e;
            for (int32_t c = 15; c <= 20; ++c) EXPECT_EQ(b.type(c), GCO_PCURVE) << c;
            for (int32_t v = 21; v <= 24; ++v) EXPECT_EQ(b.type(v), GCO_VERTEX) << v;
        } else {
            ASSERT_EQ(b.count, 45);
            EXPECT_EQ(b.at<gco_brep>(0)->nfaces[0], 6);
            EXPECT_EQ(b.at<gco_face>(2)->ndom, 2);
            EXPECT_EQ(b.at<gco_face>(12)->ndom, 2);
        }
        expect_sound_block(b, L);
        expect_pipe_volume(b, kPi * (r * r - inner * inner) * L,
                           2 * kPi * (r + inner) * L + 2 * kPi * (r * r - inner * inner));
    }
}

// A bent centre line of two cubic pieces and a string: the tube's volume is
// the section's area times the centre line's length.
TEST_F(PipeTest, BentPcurvesAndAStringEncloseSectionTimesLength) {
    PipeTestModel t;
    const double r = 0.5;
    const double a[12] = {0, 0, 0, 3, 0, 0, 6, 1, 0, 8, 3, 0};
    // The first pole is the last one of a, and both curves run along (1, 1, 0) there. This piece
    // ends along (0, 1, 1), so the string that follows leaves it at 45 degrees.
    const double b2[12] = {8, 3, 0, 10, 5, 0, 10, 8, 1, 10, 10, 3};
    t.cubic(a);
    t.cubic(b2);
    const double p[3] = {10, 10, 3}, q[3] = {10, 10, 9};
    t.line(p, q);
    // The centre line's length by fine sampling.
    double length = 6.0;
    for (const double* c : {a, b2}) {
        double prev[3] = {c[0], c[1], c[2]};
        for (int s = 1; s <= 20000; ++s) {
            // The weights are the cubic Bernstein polynomials, so the length is computed without
            // the evaluator used for the pipe.
            const double u = s / 20000.0, w0 = (1 - u) * (1 - u) * (1 - u), w1 = 3 * u * (1 - u) * (1 - u),
                         w2 = 3 * u * u * (1 - u), w3 = u * u * u;
            double pt[3];
            for (int i = 0; i < 3; ++i) pt[i] = w0 * c[i] + w1 * c[3 + i] + w2 * c[6 + i] + w3 * c[9 + i];
            length += std::sqrt((pt[0] - prev[0]) * (pt[0] - prev[0]) + (pt[1] - prev[1]) * (pt[1] - prev[1]) +
                                (pt[2] - prev[2]) * (pt[2] - prev[2]));
            for (int i = 0; i < 3; ++i) prev[i] = pt[i];
        }
    }
    const int32_t id = t.pipe(r);
    OwnedBlock b;
    ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
    EXPECT_EQ(b.count, 14 * 3 + 11);
    expect_sound_block(b, 10.0);
    run_options.soltol = 0.01;
    const MeshCheck m = pipe_mesh(b, 0.01);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    const double area = 2 * kPi * r * length + 2 * kPi * r * r;
    // Besides the chord allowance there are 0.2 percent of the volume, since a tube interpolated
    // through sections along a bent curve only comes close to area times length.
    EXPECT_NEAR(m.volume, kPi * r * r * length, area * 0.01 + 0.002 * kPi * r * r * length);
    // The string of the centre line is now, in the model, the degree-1 pcurve
    // between its points.
    const int32_t string_id = t.curves[2];
    ASSERT_EQ(t.model.block.gco_data[string_id].header->entity_type, GCO_PCURVE);
    const auto* made = static_cast<const gco_pcurve*>(t.model.block.gco_data[string_id].entity);
    EXPECT_EQ(made->degree, 1);
    ASSERT_EQ(made->npoints, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(made->points[i] + made->origin[i], p[i], 1e-12);
        // The second pole starts at index 4, after x, y, z and the weight of the first.
        EXPECT_NEAR(made->points[4 + i] + made->origin[i], q[i], 1e-12);
    }
}

// One string bent at its inner points is swept the general way, as several
// curves are: the string becomes the degree-1 pcurve through its points, and
// the pipe closes around the section's area times the centre line's length,
// less what the two square corners cut off: after a corner the section,
// carried on from the leg before, turns to the new leg over the first of its
// calculation positions, a third of the leg (40 / 3), and the tube there
// encloses at least half the section's area along that third.
TEST_F(PipeTest, BentStringIsSweptAlongItsLegs) {
    for (double inner : {0.0, 1.5}) {
        PipeTestModel t;
        const double r = 3.0;
        // Three legs of 30, 40 and 40, each square to the one before, which gives the length 110
        // used below.
        const double points[12] = {0, 0, 0, 0, 0, 30, 40, 0, 30, 40, 40, 30};
        t.curves.push_back(append_test_entity(&t.model.block, GCO_STRING, create_string(301, 4, points, 304)));
        const int32_t id = t.pipe(r, inner);
        OwnedBlock b;
        SCOPED_TRACE(inner);
        ASSERT_EQ(to_brep(t.model, id, b), 0) << log();
        EXPECT_EQ(log().find("is not one straight segment"), std::string::npos) << log();
        // m is the number of walls; all but the solid and the two cap pairs grows with it.
        const int m = inner > 0.0 ? 2 : 1;
        // Three legs give 12 + 5 + 28 + 8 = 53 slots for the solid pipe and 24 + 5 + 56 + 16 = 101
        // for the hollow one.
        EXPECT_EQ(b.count, 4 * 3 * m + 5 + 2 * m * (4 * 3 + 2) + m * (2 * 3 + 2));
        for (int32_t s : {3, 5, 7, 9, 11, 13}) EXPECT_EQ(b.type(s), GCO_PSURFACE) << s;
        expect_sound_block(b, 40.0);
        const double L = 110.0, section = kPi * (r * r - inner * inner);
        const MeshCheck mesh = pipe_mesh(b, 0.01);
        EXPECT_EQ(mesh.open_edges, 0);
        EXPECT_EQ(mesh.same_way_edges, 0);
        EXPECT_LT(mesh.volume, section * L);
        // The two corners may take at most 13.3 of the 110 units of length, so for the solid pipe
        // the volume has to lie between about 2733 and 3110.
        EXPECT_GT(mesh.volume, section * L - 2 * section * (40.0 / 3.0) / 2);
        ASSERT_EQ(t.model.block.gco_data[t.curves[0]].header->entity_type, GCO_PCURVE);
        const auto* made = static_cast<const gco_pcurve*>(t.model.block.gco_data[t.curves[0]].entity);
        EXPECT_EQ(made->degree, 1);
        ASSERT_EQ(made->npoints, 4);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(made->points[4 * k + i] + made->origin[i], points[3 * k + i], 1e-12);
    }
}

// A centre line of one string keeps its string in the model.
TEST_F(PipeTest, SingleStringStaysAString) {
    PipeTestModel t;
    const double p[3] = {0, 0, 0}, q[3] = {0, 0, 5};
    t.line(p, q);
    OwnedBlock b;
    ASSERT_EQ(to_brep(t.model, t.pipe(1.0), b), 0) << log();
    // The id still leads to a string: the change to a pcurve belongs to the general sweep, which
    // one straight string does not need.
    EXPECT_EQ(t.model.block.gco_data[t.curves[0]].header->entity_type, GCO_STRING);
}

// Centre lines that cannot make a sound pipe are refused with a message and
// no block.
TEST_F(PipeTest, UnusableCentreLinesAreRefused) {
    // make fills an empty model with a centre line, and message is the piece of log text that must
    // turn up. The lambdas capture nothing, which lets them convert to a plain function pointer.
    struct Case {
        const char* name;
        void (*make)(PipeTestModel&);
        const char* message;
    };
    const Case cases[] = {
        {"ellipse",
         [](PipeTestModel& t) {
             const double vertex[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
             t.curves.push_back(append_test_entity(&t.model.block, GCO_CONIC,
                                                   create_conic(204, vertex, 0.0, 5.0, 3.0, 0.0, 1.0, orient)));
         },
         "is not a circular arc (kind e)"},
        {"arc starting at its centre",
         [](PipeTestModel& t) {
             const double c[3] = {0, 0, 0}, ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0};
             gco_conic* a = nullptr;
             arc_in_frame(c, ax, ay, 1.0, 0.0, 1.0, &a);
             // The radius is cleared after the arc has been built, so the start point falls on the
             // centre and gives no direction for the start plane.
             a->hmajor = 0.0;
             t.curves.push_back(append_test_entity(&t.model.block, GCO_CONIC, a));
         },
         "Error in calculating pipe starting plane\n"},
        {"zero-length string",
         [](PipeTestModel& t) {
             const double a[3] = {1, 1, 1};
             // Both ends are the same point, so the string has no tangent.
             t.line(a, a);
         },
         "Error in calculating pipe starting plane\n"},
        {"arcs with a gap",
         [](PipeTestModel& t) {
             const double c[3] = {0, 0, 0}, ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0};
             t.arc(c, ax, ay, 5.0, 0.0, 1.0);
             // The first arc ends at 1.0 rad and this one starts at 1.5, on the same circle but
             // about 2.5 units away.
             t.arc(c, ax, ay, 5.0, 1.5, 2.0);
         },
         "does not start where the one before it ends"},
        {"point as centre line", [](PipeTestModel& t) { t.curves.push_back(0); }, "is not in the model"},
        {"arc beside a line",
         [](PipeTestModel& t) {
             // The line leaves from (5, 0, 0), the start of the arc and not its end. The expected
             // message is still the one naming a type.
             const double c[3] = {0, 0, 0}, ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0}, a[3] = {5, 0, 0}, b[3] = {5, 0, 3};
             t.arc(c, ax, ay, 5.0, 0.0, 1.0);
             t.line(a, b);
         },
         " - type 2\n"},
        {"pcurve that stops",
         [](PipeTestModel& t) {
             const double poles[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
             // Relative to the first pole all the others are zero, so the curve has no speed at
             // any parameter.
             t.cubic(poles);
         },
         "Error in evaluating pipe calculation positions\n"},
    };
    for (const Case& c : cases) {
        PipeTestModel t;
        c.make(t);
        const int32_t id = t.pipe(0.5);
        OwnedBlock b;
        EXPECT_EQ(to_brep(t.model, id, b), -1) << c.name;
        // A refused pipe must leave the caller's block unset as well as return -1.
        EXPECT_EQ(b.slots, nullptr) << c.name;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.name << "\n" << log();
    }
}

TEST_F(PipeTest, RadiusThatIsNoLengthIsRefused) {
    // NaN fails every ordered comparison, so a check written only as r <= 0 would let it through.
    for (double r : {0.0, -1.0, std::nan("")}) {
        PipeTestModel t;
        const double p[3] = {0, 0, 0}, q[3] = {0, 0, 5};
        t.line(p, q);
        const int32_t id = t.pipe(r);
        OwnedBlock b;
        EXPECT_EQ(to_brep(t.model, id, b), -1) << r;
        EXPECT_EQ(b.slots, nullptr);
    }
}

// The section and surface builders on their own.
TEST_F(PipeTest, StartPlaneAxesFollowTheTangent) {
    // Each tangent has a unit U at right angles to it. The cases cover tangents along one axis and
    // tangents with two non-zero parts, where a zero part could leave U undefined if chosen badly.
    const struct {
        double t[3];
        double u[3];
    } cases[] = {{{1, 0, 0}, {0, 0, -1}},
                 {{0, 0, 1}, {0, 1, 0}},
                 {{0.6, 0.8, 0}, {0.8, -0.6, 0}},
                 {{0, 0.6, 0.8}, {0, 0.8, -0.6}}};
    for (const auto& c : cases) {
        // The start is the position followed by the tangent.
        const double start[6] = {1, 2, 3, c.t[0], c.t[1], c.t[2]};
        double u[3];
        gco_plane* plane = nullptr;
        gco_conic* halves[2] = {nullptr, nullptr};
        ASSERT_EQ(create_pipe_start_plane(start, 0.5, u, &plane, halves), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(u[i], c.u[i], 1e-12);
        // The upper half runs from P + r U through P + r V to P - r U.
        double v[3] = {c.t[1] * u[2] - c.t[2] * u[1], c.t[2] * u[0] - c.t[0] * u[2], c.t[0] * u[1] - c.t[1] * u[0]};
        const double params[3] = {0.0, 0.5, 1.0};
        double pts[9];
        for (int k = 0; k < 3; ++k) {
            const double t = halves[0]->start_angle + params[k] * (halves[0]->end_angle - halves[0]->start_angle);
            // A conic's vertex is given in the conic's own frame, so the circle's point is added
            // to it first and orient then turns the sum into model coordinates.
            const double local[3] = {halves[0]->vertex.x + 0.5 * std::cos(t), halves[0]->vertex.y + 0.5 * std::sin(t),
                                     halves[0]->vertex.z};
            for (int i = 0; i < 3; ++i)
                pts[3 * k + i] = halves[0]->orient[i][0] * local[0] + halves[0]->orient[i][1] * local[1] +
                                 halves[0]->orient[i][2] * local[2];
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pts[i], start[i] + 0.5 * u[i], 1e-12);
            EXPECT_NEAR(pts[3 + i], start[i] + 0.5 * v[i], 1e-12);
            EXPECT_NEAR(pts[6 + i], start[i] - 0.5 * u[i], 1e-12);
        }
        // free_plain_object takes the address of a void pointer, and C++ does not convert a
        // gco_plane** to that, so the pointer is copied first.
        void* object = plane;
        free_plain_object(&object);
        free_conic(&halves[0]);
        free_conic(&halves[1]);
    }
    const double zero[6] = {1, 2, 3, 0, 0, 0};
    double u[3];
    gco_plane* plane = nullptr;
    gco_conic* halves[2] = {nullptr, nullptr};
    EXPECT_EQ(create_pipe_start_plane(zero, 0.5, u, &plane, halves), -1);
    // On failure no plane is handed out, so there is nothing to free here.
    EXPECT_EQ(plane, nullptr);
}

TEST_F(PipeTest, StraightSurfaceRevolvesTheShiftedPiece) {
    const double line[6] = {0, 0, 0, 0, 0, 10};
    gco_string* piece = create_string(303, line, 304);
    const double U[3] = {1, 0, 0};
    gco_srevolution* s = nullptr;
    ASSERT_EQ(create_pipe_straight_srev(piece, U, 0.5, 0.0, kPi, &s), 0);
    // u is the fraction along the piece and v the angle about it. The piece is first moved by 0.5
    // U, so at u = 1 and v = pi the point is (-0.5, 0, 10), opposite the moved line at its far
    // end.
    const struct {
        double u, v, p[3];
    } cases[] = {{0, 0, {0.5, 0, 0}}, {0, kPi / 2, {0, 0.5, 0}}, {1, kPi, {-0.5, 0, 10}}};
    for (const auto& c : cases) {
        double p[3];
        const double uv[2] = {c.u, c.v};
        ASSERT_EQ(eval_srev_points(s, 1, uv, p), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.p[i], 1e-12);
    }
    EXPECT_EQ(piece->sections[0].points[5], 10.0);
    // The surface and the piece are freed one after the other, so the surface must not take the
    // caller's piece as its own.
    free_srevolution(&s);
    free_string(&piece);
}

TEST_F(PipeTest, BendSurfaceTurnsAboutTheArcAxisOverItsAngleRange) {
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    gco_conic* arc = nullptr;
    ASSERT_EQ(arc_in_frame(c, x, y, 10.0, 0.3, 0.3 + kPi / 2, &arc), 0);
    gco_conic* section = nullptr;
    // The section stands at the arc's start, with its first axis towards the arc's centre and its
    // second along the arc's normal.
    const double p[3] = {10 * std::cos(0.3), 10 * std::sin(0.3), 0}, su[3] = {-std::cos(0.3), -std::sin(0.3), 0},
                 sv[3] = {0, 0, 1};
    ASSERT_EQ(arc_in_frame(p, su, sv, 1.0, 0.0, kPi, &section), 0);
    gco_srevolution* s = nullptr;
    ASSERT_EQ(create_pipe_bend_srev(arc, section, &s), 0);
    // The range starts at 0 and not at 0.3, because the section already stands at the arc's start
    // and only has to turn by the arc's width.
    EXPECT_NEAR(s->start_angle, 0.0, 1e-15);
    EXPECT_NEAR(s->end_angle, kPi / 2, 1e-12);
    const double* axis = s->axis->sections[0].points;
    // The axis runs from the arc's centre to one unit along its normal, the z axis here.
    const double expected[6] = {0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(axis[i], expected[i], 1e-12);
    gco_plane* plane = nullptr;
    ASSERT_NE(create_conic_plane(arc, &plane), nullptr);
    EXPECT_NEAR(plane->c, 1.0, 1e-12);
    // The arc's plane passes through the origin, so its constant is 0.
    EXPECT_NEAR(plane->d, 0.0, 1e-12);
    void* object = plane;
    free_plain_object(&object);
    free_srevolution(&s);
    free_conic(&section);
    free_conic(&arc);
}

}  // namespace
