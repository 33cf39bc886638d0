// Face topology generation: loops of (u, v) curves that close, lie in one
// period and turn the right way; vertex loops at poles; null-geometry edges
// between their neighbours; failed faces marked while the others go on.
#include "geometry/face_topology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/face_entry_curves.h"
#include "geometry/face_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace {

using curve_test::TestBlock;
using face_test::edge_on;
using face_test::face_with;
const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// (u, v) at the start (end 0) or end (end 1) of a pcurve.
void uv_end(const gco_pcurve* c, int end, double uv[2]) {
    double e[6];
    ASSERT_EQ(pcurve_end_points(c, e), 0);
    uv[0] = e[3 * end];
    uv[1] = e[3 * end + 1];
}

// Entries of loop d: its first index and count.
std::pair<int, int> loop_of(const gco_face* f, int d) {
    int start = 0;
    for (int j = 0; j < d; ++j) start += f->nedges[j];
    return {start, f->nedges[d]};
}

// Every entry of loop d ends where the next begins (the last where the first
// begins), within tol.
void expect_loop_closes(const gco_face* f, int d, double tol) {
    const auto [start, n] = loop_of(f, d);
    for (int k = 0; k < n; ++k) {
        const gco_pcurve* a = f->curvelist[start + k];
        const gco_pcurve* b = f->curvelist[start + (k + 1) % n];
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        double ea[2], sb[2];
        uv_end(a, 1, ea);
        uv_end(b, 0, sb);
        EXPECT_NEAR(ea[0], sb[0], tol) << "loop " << d << " entry " << k;
        EXPECT_NEAR(ea[1], sb[1], tol) << "loop " << d << " entry " << k;
    }
}

// Signed area of loop d from 64 samples per entry (positive when
// counter-clockwise), and its (u, v) box.
double loop_area(const gco_face* f, int d, double box[4]) {
    const auto [start, n] = loop_of(f, d);
    std::vector<double> pts;
    for (int k = 0; k < n; ++k) {
        const gco_pcurve* c = f->curvelist[start + k];
        for (int i = 0; i < 64; ++i) {
            const double s = i / 64.0;
            double p[3];
            EXPECT_EQ(eval_pcurve(c, 1, &s, 1, p), 0);
            pts.push_back(p[0]);
            pts.push_back(p[1]);
        }
    }
    box[0] = box[2] = pts[0];
    box[1] = box[3] = pts[1];
    double area = 0.0;
    const size_t m = pts.size() / 2;
    for (size_t i = 0; i < m; ++i) {
        const size_t j = (i + 1) % m;
        area += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
        box[0] = std::min(box[0], pts[2 * i]);
        box[2] = std::max(box[2], pts[2 * i]);
        box[1] = std::min(box[1], pts[2 * i + 1]);
        box[3] = std::max(box[3], pts[2 * i + 1]);
    }
    return area / 2;
}

gco_face* face_in(TestBlock& b, int id) { return static_cast<gco_face*>(b[id].entity); }

}  // namespace

// A cylinder face between two circles, cut open along one seam line that it
// uses both ways: one loop that closes, spans one period and runs
// counter-clockwise.
TEST(FaceTopology, CylinderBetweenTwoCirclesAndASeam) {
    TestBlock b(8);
    const double c[3] = {0, 0, 0}, top[3] = {0, 0, 2};
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    b.put(1, GCO_CONIC, create_conic(200, c, 2.0, 0.0, 2 * kPi, kI));
    b.put(2, GCO_CONIC, create_conic(200, top, 2.0, 0.0, 2 * kPi, kI));
    b.put(3, GCO_STRING, surftest::string_through({2, 0, 0, 2, 0, 2}));
    b.put(4, GCO_EDGE, edge_on(1));
    b.put(5, GCO_EDGE, edge_on(2));
    b.put(6, GCO_EDGE, edge_on(3));
    // Seam up, top circle, seam down, bottom circle backwards.
    b.put(7, GCO_FACE, face_with(0, {{{6, 1}, {5, 1}, {6, -1}, {4, -1}}}));
    ASSERT_EQ(generate_face_topology(b.slots(), 7, 1e-4, 1), 0);
    const gco_face* f = face_in(b, 7);
    expect_loop_closes(f, 0, 1e-6);
    double box[4];
    EXPECT_GT(loop_area(f, 0, box), 0.0);
    EXPECT_NEAR(box[3] - box[1], 2 * kPi, 1e-6);
    EXPECT_NEAR(box[2] - box[0], 2.0, 1e-6);
    EXPECT_EQ(b[7].he_id, 107);
}

// A cylinder patch bounded by four curved strings (dense polylines on the
// surface), two of them across the seam v = 2 pi: the strings take the
// direct fit, and the loop closes, runs counter-clockwise and stays within
// one period.
TEST(FaceTopology, CylinderPatchOfCurvedStringsAcrossTheSeam) {
    TestBlock b(10);
    const double c[3] = {0, 0, 0};
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    // (u, v) paths between the corners A (0, 5.6), D (1.5, 5.6), C (1.5, 7.0)
    // and B (0, 7.0), in that order, each bent outwards by 0.1.
    struct Side {
        double u0, v0, u1, v1, du, dv;  // ends and the direction of the bend
    };
    const Side sides[4] = {{0, 5.6, 1.5, 5.6, 0, -1}, {1.5, 5.6, 1.5, 7.0, 1, 0}, {1.5, 7.0, 0, 7.0, 0, 1},
                           {0, 7.0, 0, 5.6, -1, 0}};
    for (int k = 0; k < 4; ++k) {
        std::vector<double> xyz;
        for (int i = 0; i <= 300; ++i) {
            const double t = i / 300.0, bend = 0.1 * std::sin(kPi * t);
            const double u = sides[k].u0 + t * (sides[k].u1 - sides[k].u0) + bend * sides[k].du;
            const double v = sides[k].v0 + t * (sides[k].v1 - sides[k].v0) + bend * sides[k].dv;
            xyz.insert(xyz.end(), {2 * std::cos(v), 2 * std::sin(v), u});
        }
        b.put(1 + k, GCO_STRING, surftest::string_through(xyz));
        b.put(5 + k, GCO_EDGE, edge_on(1 + k));
    }
    b.put(9, GCO_FACE, face_with(0, {{{5, 1}, {6, 1}, {7, 1}, {8, 1}}}));
    ASSERT_EQ(generate_face_topology(b.slots(), 9, 1e-4, 1), 0);
    const gco_face* f = face_in(b, 9);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f->curvelist[k]->degree, 3) << k;
    expect_loop_closes(f, 0, 1e-4);
    double box[4];
    const double area = loop_area(f, 0, box);
    EXPECT_GT(area, 2.1);  // the rectangle 1.5 x 1.4 and its four bends
    EXPECT_LT(area, 2.6);
    EXPECT_NEAR(box[3] - box[1], 1.6, 1e-3);
    EXPECT_NEAR(box[2] - box[0], 1.7, 1e-3);
    EXPECT_EQ(b[9].he_id, 109);
}

// A spherical cap: a latitude circle run backwards and the north pole as a
// vertex loop, which becomes the line along the pole side u = pi/2. Each loop
// closes (a single entry up to a whole period).
TEST(FaceTopology, SphereCapWithAPoleVertexLoop) {
    TestBlock b(5);
    const double c[3] = {0, 0, 0}, lat[3] = {0, 0, 1.5}, pole[3] = {0, 0, 3};
    b.put(0, GCO_SPHERE, create_sphere(3202, 3.0, c));
    b.put(1, GCO_CONIC, create_conic(200, lat, std::sqrt(9 - 2.25), 0.0, 2 * kPi, kI));
    b.put(2, GCO_EDGE, edge_on(1));
    const int32_t none[1] = {0};
    b.put(3, GCO_VERTEX, create_vertex(2300, pole, 0, 0, none));
    b.put(4, GCO_FACE, face_with(0, {{{2, -1}}, {{-3, 1}}}));
    ASSERT_EQ(generate_face_topology(b.slots(), 4, 1e-4, 1), 0);
    const gco_face* f = face_in(b, 4);
    double s[2], e[2];
    uv_end(f->curvelist[1], 0, s);
    uv_end(f->curvelist[1], 1, e);
    EXPECT_NEAR(s[0], kPi / 2, 1e-12);
    EXPECT_NEAR(e[0], kPi / 2, 1e-12);
    EXPECT_NEAR(e[1] - s[1], 2 * kPi, 1e-12);  // counter-clockwise: towards larger v
    uv_end(f->curvelist[0], 0, s);
    uv_end(f->curvelist[0], 1, e);
    EXPECT_NEAR(s[0], std::asin(0.5), 1e-6);
    EXPECT_NEAR(s[1] - e[1], 2 * kPi, 1e-6);  // backwards: towards smaller v
}

// A square plate with a round hole on a tilted plane: outer loop
// counter-clockwise, inner loop clockwise, both closed.
TEST(FaceTopology, PlanarFaceWithAHole) {
    TestBlock b(12);
    const double org[3] = {1, 2, 3}, uvec[3] = {1, 0, 0}, vvec[3] = {0, 0.6, 0.8};
    b.put(0, GCO_PLANE, create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, uvec, vvec));
    auto at = [](double u, double v) { return std::vector<double>{1 + u, 2 + 0.6 * v, 3 + 0.8 * v}; };
    const double corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int k = 0; k < 4; ++k) {
        auto p = at(corners[k][0], corners[k][1]);
        const auto q = at(corners[(k + 1) % 4][0], corners[(k + 1) % 4][1]);
        p.insert(p.end(), q.begin(), q.end());
        b.put(1 + k, GCO_STRING, surftest::string_through(p));
        b.put(5 + k, GCO_EDGE, edge_on(1 + k));
    }
    const double orient[9] = {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6};
    const double centre_local[3] = {3, 5.6, 0.2};  // plane point (2, 2) = (3, 3.2, 4.6) in the local frame
    b.put(9, GCO_CONIC, create_conic(200, centre_local, 1.0, 0.0, 2 * kPi, orient));
    b.put(10, GCO_EDGE, edge_on(9));
    b.put(11, GCO_FACE, face_with(0, {{{5, 1}, {6, 1}, {7, 1}, {8, 1}}, {{10, -1}}}));
    ASSERT_EQ(generate_face_topology(b.slots(), 11, 1e-4, 1), 0);
    const gco_face* f = face_in(b, 11);
    expect_loop_closes(f, 0, 1e-9);
    expect_loop_closes(f, 1, 1e-9);
    double box[4];
    EXPECT_NEAR(loop_area(f, 0, box), 16.0, 1e-9);
    EXPECT_NEAR(loop_area(f, 1, box), -kPi, 0.01);
    EXPECT_NEAR(box[0], 1.0, 1e-6);
    EXPECT_NEAR(box[3], 3.0, 1e-6);
    double all[4];
    ASSERT_EQ(face_uv_bounds(f, all), 0);
    EXPECT_NEAR(all[0], 0.0, 1e-9);
    EXPECT_NEAR(all[2], 4.0, 1e-9);
}

// Faces whose entries cannot be mapped -- an edge on a plane entity instead of
// a curve, an edge whose string has a NaN point, a vertex loop on a surface
// without a pole -- are marked -9999 and return -1; a good face after them is
// still generated, and an edge that fails while holding an older curve keeps
// it without marking the face.
TEST(FaceTopology, FailedFacesAreMarkedAndTheRestGoOn) {
    const double nan = std::nan("");
    TestBlock b(14);
    const double c[3] = {0, 0, 0};
    b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
    b.put(1, GCO_CONIC, create_conic(200, c, 2.0, 0.0, 2 * kPi, kI));
    b.put(2, GCO_EDGE, edge_on(1));
    b.put(3, GCO_EDGE, edge_on(0));  // its "curve" is the cylinder
    b.put(4, GCO_STRING, surftest::string_through({2, 0, 0, nan, 0, 1}));
    b.put(5, GCO_EDGE, edge_on(4));
    const double p[3] = {2, 0, 0};
    const int32_t none[1] = {0};
    b.put(6, GCO_VERTEX, create_vertex(2300, p, 0, 0, none));
    b.put(7, GCO_FACE, face_with(0, {{{3, 1}}}));
    b.put(8, GCO_FACE, face_with(0, {{{5, 1}}}));
    b.put(9, GCO_FACE, face_with(0, {{{-6, 1}}}));
    b.put(10, GCO_FACE, face_with(0, {{{2, 1}}}));
    for (int face : {7, 8, 9}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(generate_face_topology(b.slots(), face, 1e-4, 0), -1);
        EXPECT_EQ(b[face].he_id, kFailedFace);
    }
    EXPECT_EQ(generate_face_topology(b.slots(), 10, 1e-4, 1), 0);
    EXPECT_EQ(b[10].he_id, 110);
    ASSERT_NE(face_in(b, 10)->curvelist[0], nullptr);

    // The older curve of face 8's edge stays when the edge fails again.
    gco_face* f = face_in(b, 8);
    b[8].he_id = 108;
    create_uv_line(0, 0, 1, 0, &f->curvelist[0]);
    gco_pcurve* older = f->curvelist[0];
    EXPECT_EQ(generate_face_topology(b.slots(), 8, 1e-4, 0), -1);
    EXPECT_EQ(f->curvelist[0], older);
    EXPECT_EQ(b[8].he_id, 108);
}

// Null-geometry entries on the pole side u = pi/2 of a sphere: a gap across
// the seam runs towards larger v by less than a period; neighbours meeting at
// one v give a line once around the pole.
TEST(FaceTopology, NullGeometryEdgesAlongAPole) {
    TestBlock b(3);
    const double c[3] = {0, 0, 0};
    b.put(0, GCO_SPHERE, create_sphere(3202, 3.0, c));
    b.put(1, GCO_FACE, face_with(0, {{{7, 1}, {0, 1}, {8, 1}}}));
    gco_face* f = face_in(b, 1);
    create_uv_line(0.0, 5.9, kPi / 2, 5.9, &f->curvelist[0]);
    create_uv_line(kPi / 2, 0.2, 0.0, 0.2, &f->curvelist[2]);
    ASSERT_EQ(make_degenerate_edge_curve(b.slots(), 1, 0, 1, 1), 0);
    double s[2], e[2];
    uv_end(f->curvelist[1], 0, s);
    uv_end(f->curvelist[1], 1, e);
    EXPECT_NEAR(s[0], kPi / 2, 1e-12);
    EXPECT_NEAR(s[1], 5.9 - 2 * kPi, 1e-12);
    EXPECT_NEAR(e[1], 0.2, 1e-12);

    // Neighbours meeting at the pole at one v (a cap cut open along one
    // meridian): the line runs once around the pole.
    if (f->curvelist[2] != nullptr) free_pcurve(&f->curvelist[2]);
    create_uv_line(kPi / 2, 5.9, 0.0, 5.9, &f->curvelist[2]);
    ASSERT_EQ(make_degenerate_edge_curve(b.slots(), 1, 0, 1, 1), 0);
    EXPECT_EQ(f->nedges[0], 3);
    uv_end(f->curvelist[1], 0, s);
    uv_end(f->curvelist[1], 1, e);
    EXPECT_NEAR(e[1] - s[1], 2 * kPi, 1e-12);
}
