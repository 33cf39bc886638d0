// Face build from GCO-level fixtures: a planar face with a hole, a face
// across the seam of a cylinder, a face on a sphere that reaches its pole, a
// disc of one closed edge, an edge without a 3D curve dropped; and the
// failures: a loop that does not close, an edge given twice, unusable face
// data, an edge slot without a (u,v) curve, points that are not numbers, and
// the lenient mode. After a build every loop closes in (u,v), the outer loop
// runs counter-clockwise and inner ones clockwise, each vertex is shared by
// the two edges that meet at it and lies on both their curves, and the face's
// per-entry arrays hold its entries only.
#include "catia4/brep/face_build.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "catia4/brep/brep_test_support.h"
#include "catia4/brep/edge_links.h"
#include "catia4/brep/face_loop_check.h"
#include "geometry/loop_area.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/test_constants.h"

namespace {

using curve_test::nurbs;
constexpr int kSurf = 1;

double distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Straight degree-1 pcurve from a to b (3 coordinates each).
gco_pcurve* line(const double a[3], const double b[3]) {
    return nurbs(1, {a[0], a[1], a[2], 1.0, b[0], b[1], b[2], 1.0}, {0.0, 1.0});
}

gco_pcurve* uv_line(double u0, double v0, double u1, double v1) {
    const double a[3] = {u0, v0, 0.0}, b[3] = {u1, v1, 0.0};
    return line(a, b);
}

// Circular arc of radius r about c in the plane of the unit axes x and y.
gco_conic* arc(const double c[3], double r, double from, double to, const double x[3], const double y[3]) {
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const double orient[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
    return create_conic(200, c, r, from, to, orient);
}

// Face data words: N, then the counts, big-endian 16-bit, in cells of 8 bytes.
std::vector<XmatCell> face_words(const std::vector<int>& words) {
    std::vector<XmatCell> cells((words.size() + 3) / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint16_t w = static_cast<uint16_t>(words[i]);
        cells[i / 4].bytes[2 * (i % 4)] = static_cast<unsigned char>(w >> 8);
        cells[i / 4].bytes[2 * (i % 4) + 1] = static_cast<unsigned char>(w & 0xff);
    }
    return cells;
}

// A block with the surface in slot 1, then curves and edges as added, and
// room for the face and its vertices. Slot s carries he_id 100 + s, and the
// id map records each edge under it.
struct Fixture {
    curve_test::TestBlock block{64};
    std::vector<int32_t> gco_ids = std::vector<int32_t>(200, -1);
    std::vector<int32_t> edge_slots;
    int32_t next = 2;
    int32_t surf;   // slot of the surface

    explicit Fixture(int type, void* surface, int32_t surface_slot = kSurf) : surf(surface_slot) {
        gco_ids[0] = -199;
        block.put(surf, type, surface);
    }
    // Edge slots still holding their (u,v) curves (a face that was not
    // made, an edge dropped) give them up here: the block frees a slot by
    // its header's type, an edge or nothing.
    ~Fixture() {
        for (int32_t s = 0; s < next; ++s) {
            if (block[s].header == nullptr || block[s].entity == nullptr) continue;
            const int type = block[s].header->entity_type;
            if (type != GCO_EDGE && type != 0) continue;
            auto* uv = static_cast<gco_pcurve*>(block[s].entity);
            if (uv->gco_type != GCO_PCURVE) continue;
            free_pcurve(&uv);
            block[s].entity = nullptr;
        }
    }
    int32_t curve(int type, void* object) {
        block.put(next, type, object);
        return next++;
    }
    // An edge slot: the (u,v) curve under an edge header, linked to the
    // surface and to curve (0: none).
    int32_t edge(gco_pcurve* uv, int32_t curve) {
        edge_set_links(uv, 1, surf);
        edge_set_links(uv, 2, curve);
        block.put(next, GCO_EDGE, uv);
        gco_ids[static_cast<size_t>(100 + next)] = next;
        edge_slots.push_back(next);
        return next++;
    }
    int build(const std::vector<int>& words, int32_t* ngco, std::string* log = nullptr) {
        const std::vector<XmatCell> data = face_words(words);
        *ngco = next;
        brep_test::LogCapture capture;
        const int status = util_face_build(data.data(), static_cast<int32_t>(data.size()), ngco, 7, 0,
                                           edge_slots.data(), block.slots(), gco_ids.data());
        if (log) *log = capture.text();
        return status;
    }
    gco_data* slots() { return block.slots(); }
    gco_face* face(int32_t id) { return static_cast<gco_face*>(block[id].entity); }
};

// Loop-start and loop-end vertex of the edge at an entry.
int32_t loop_start_vertex(const gco_edge* e, int32_t dir) { return dir > 0 ? e->vertid[0] : e->vertid[1]; }
int32_t loop_end_vertex(const gco_edge* e, int32_t dir) { return dir > 0 ? e->vertid[1] : e->vertid[0]; }

// Checks the invariants of a built face in slot F.
void expect_settled_face(Fixture& f, int32_t F, int32_t ngco, int32_t vertices) {
    ASSERT_EQ(slot_entity_type(f.slots(), F), GCO_FACE);
    const gco_face* face = f.face(F);
    EXPECT_EQ(face->surfid, f.surf);
    EXPECT_EQ(f.block[F].header->usage, 'g');
    EXPECT_EQ(ngco, F + 1 + vertices);
    for (int32_t v = F + 1; v < ngco; ++v) EXPECT_EQ(slot_entity_type(f.slots(), v), GCO_VERTEX) << v;
    int32_t start = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        SCOPED_TRACE("domain " + std::to_string(d));
        const int32_t n = face->nedges[d];
        double area = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t q = start + i, nq = start + (i + 1) % n;
            double a = 0.0, ea[6], eb[6];
            ASSERT_EQ(pcurve_loop_area(face->curvelist[q], &a), 0);
            area += a;
            // The loop closes in (u,v): each curve starts where the one before ends.
            ASSERT_EQ(pcurve_end_points(face->curvelist[q], ea), 0);
            ASSERT_EQ(pcurve_end_points(face->curvelist[nq], eb), 0);
            EXPECT_LT(std::hypot(ea[3] - eb[0], ea[4] - eb[1]), 1e-9) << "entry " << q;
            if (face->edgeptr[q] <= 0) continue;
            const gco_edge* e = static_cast<const gco_edge*>(f.block[face->edgeptr[q]].entity);
            EXPECT_EQ(e->faceid[0], F);
            // The vertex at the loop start lies on the 3D curve and on the
            // surface image of the (u,v) curve's start.
            const int32_t v = loop_start_vertex(e, face->direction[q]);
            ASSERT_EQ(slot_entity_type(f.slots(), v), GCO_VERTEX);
            const gco_vertex* vx = static_cast<const gco_vertex*>(f.block[v].entity);
            double ends3[6], S[3];
            const double params[2] = {0.0, 1.0};
            ASSERT_EQ(eval_gco_curve(f.slots(), e->curvid, 2, params, 1, ends3), 0);
            EXPECT_LT(distance(vx->org, face->direction[q] > 0 ? ends3 : ends3 + 3), 1e-6);
            ASSERT_EQ(eval_gco_surface(f.slots(), f.surf, 1, ea, S), 0);
            EXPECT_LT(distance(vx->org, S), 1e-6);
            EXPECT_EQ(vx->ncurves, 2);
            EXPECT_EQ(vx->edgelist[1], face->edgeptr[q]);
            // The next edge of the loop (gap edges have none) starts at this
            // edge's loop end.
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t r = start + (i + k) % n;
                if (face->edgeptr[r] <= 0) continue;
                const gco_edge* g = static_cast<const gco_edge*>(f.block[face->edgeptr[r]].entity);
                EXPECT_EQ(loop_start_vertex(g, face->direction[r]), loop_end_vertex(e, face->direction[q]));
                const gco_vertex* w = static_cast<const gco_vertex*>(f.block[loop_start_vertex(g, face->direction[r])].entity);
                EXPECT_EQ(w->edgelist[0], face->edgeptr[q]);
                break;
            }
        }
        if (d == 0)
            EXPECT_LT(area, 0.0) << "outer loop counter-clockwise";
        else
            EXPECT_GT(area, 0.0) << "inner loop clockwise";
        start += n;
    }
}

// A plane z = 0 with u along x and v along y.
gco_plane* xy_plane() {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v);
}

// Adds a square loop of side s at (x0, y0) with the corners in the order
// given (a list of corner indices), each edge stored from its first corner,
// or from its second when flip says so.
void square_loop(Fixture& f, double x0, double y0, double s, const std::vector<int>& order,
                 const std::vector<bool>& flip) {
    const double corner[4][2] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    for (size_t i = 0; i < order.size(); ++i) {
        const double* a = corner[order[i]];
        const double* b = corner[order[(i + 1) % order.size()]];
        if (flip[i]) std::swap(a, b);
        const double pa[3] = {a[0], a[1], 0.0}, pb[3] = {b[0], b[1], 0.0};
        const int32_t c = f.curve(GCO_PCURVE, line(pa, pb));
        f.edge(uv_line(a[0], a[1], b[0], b[1]), c);
    }
}

// Three sides of a square and a fourth that stops half-way.
void open_square(Fixture& f) {
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {4, 4, 0}, d[3] = {0, 4, 0}, e[3] = {0, 2, 0};
    f.edge(uv_line(0, 0, 4, 0), f.curve(GCO_PCURVE, line(a, b)));
    f.edge(uv_line(4, 0, 4, 4), f.curve(GCO_PCURVE, line(b, c)));
    f.edge(uv_line(4, 4, 0, 4), f.curve(GCO_PCURVE, line(c, d)));
    f.edge(uv_line(0, 4, 0, 2), f.curve(GCO_PCURVE, line(d, e)));
}

}  // namespace

TEST(FaceBuild, PlanarFaceWithAHoleGetsACounterClockwiseOuterAndAClockwiseInnerLoop) {
    for (int32_t surface_slot : {kSurf, 0}) {   // the first slot of a block is a GCO id like any other
        SCOPED_TRACE(surface_slot);
        Fixture f(GCO_PLANE, xy_plane(), surface_slot);
        // Outer loop clockwise in the file, its second edge stored against it;
        // the hole counter-clockwise.
        square_loop(f, 0, 0, 4, {0, 3, 2, 1}, {false, true, false, false});
        square_loop(f, 1, 1, 1, {0, 1, 2, 3}, {false, false, false, false});
        int32_t ngco = 0;
        const int32_t F = f.next;
        ASSERT_EQ(f.build({2, 4, 4}, &ngco), 0);
        expect_settled_face(f, F, ngco, 8);
        const gco_face* face = f.face(F);
        EXPECT_EQ(face->ndom, 2);
        EXPECT_EQ(face->nedges[0], 4);
        EXPECT_EQ(face->nedges[1], 4);
        // Both loops were turned: their entries now stand in reverse order.
        EXPECT_EQ(face->edgeptr[0], f.edge_slots[3]);
        EXPECT_EQ(face->edgeptr[4], f.edge_slots[7]);
        EXPECT_EQ(f.block[f.edge_slots[0]].header->entity_type, GCO_EDGE);
        EXPECT_EQ(static_cast<gco_edge*>(f.block[f.edge_slots[0]].entity)->gco_type, GCO_EDGE);
        // The per-entry arrays, made with room for twice the 8 edges (gap
        // edges the loop checking may insert), hold the 8 entries only once
        // the face is built.
        EXPECT_GE(malloc_usable_size(face->edgeptr), 8 * sizeof(int32_t));
        EXPECT_LT(malloc_usable_size(face->edgeptr), 16 * sizeof(int32_t));
        EXPECT_GE(malloc_usable_size(face->direction), 8 * sizeof(int32_t));
        EXPECT_LT(malloc_usable_size(face->direction), 16 * sizeof(int32_t));
        EXPECT_GE(malloc_usable_size(face->curvelist), 8 * sizeof(gco_pcurve*));
        EXPECT_LT(malloc_usable_size(face->curvelist), 16 * sizeof(gco_pcurve*));
    }
}

TEST(FaceBuild, FaceAcrossTheSeamOfACylinder) {
    const double origin[3] = {0, 0, 0};
    Fixture f(GCO_CYLINDER, create_cylinder(3002, 2.0, origin));
    // u runs along the axis, v round it; the face spans v from -pi/4 to pi/4.
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const double bottom[3] = {0, 0, 0}, top[3] = {0, 0, 1};
    const double q = kPi / 4;
    const double r = 2.0;
    const double p0[3] = {r * std::cos(q), r * std::sin(q), 0}, p1[3] = {r * std::cos(q), r * std::sin(q), 1};
    const double m0[3] = {r * std::cos(q), -r * std::sin(q), 0}, m1[3] = {r * std::cos(q), -r * std::sin(q), 1};
    f.edge(uv_line(0, -q, 0, q), f.curve(GCO_CONIC, arc(bottom, r, -q, q, x, y)));
    f.edge(uv_line(0, q, 1, q), f.curve(GCO_PCURVE, line(p0, p1)));
    f.edge(uv_line(1, -q, 1, q), f.curve(GCO_CONIC, arc(top, r, -q, q, x, y)));   // stored against the loop
    f.edge(uv_line(1, -q, 0, -q), f.curve(GCO_PCURVE, line(m1, m0)));
    int32_t ngco = 0;
    const int32_t F = f.next;
    ASSERT_EQ(f.build({1, 4}, &ngco), 0);
    expect_settled_face(f, F, ngco, 4);
}

namespace {

// On a sphere of radius 3 (u latitude, v longitude): the equator from v = 0
// to pi/2, then up the meridian v = pi/2 into the north pole, then (with
// pole_edge) an edge along the pole without a 3D curve, and down the
// meridian v = 0 (its curve stored from the equator up). Returns the pole
// edge's slot, or 0.
int32_t sphere_corner(Fixture& f, bool pole_edge) {
    const double origin[3] = {0, 0, 0};
    const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
    const double h = kPi / 2;
    f.edge(uv_line(0, 0, 0, h), f.curve(GCO_CONIC, arc(origin, 3.0, 0, h, ex, ey)));
    f.edge(uv_line(0, h, h, h), f.curve(GCO_CONIC, arc(origin, 3.0, 0, h, ey, ez)));
    const int32_t pole = pole_edge ? f.edge(uv_line(h, h, h, 0), 0) : 0;
    f.edge(uv_line(h, 0, 0, 0), f.curve(GCO_CONIC, arc(origin, 3.0, 0, h, ex, ez)));
    return pole;
}

const double kSphereCentre[3] = {0, 0, 0};

}  // namespace

TEST(FaceBuild, FaceReachingTheSphereSPoleGetsAGapEdgeAlongThePole) {
    Fixture f(GCO_SPHERE, create_sphere(3202, 3.0, kSphereCentre));
    sphere_corner(f, false);
    const double h = kPi / 2;
    int32_t ngco = 0;
    const int32_t F = f.next;
    ASSERT_EQ(f.build({1, 3}, &ngco), 0);
    expect_settled_face(f, F, ngco, 3);
    const gco_face* face = f.face(F);
    ASSERT_EQ(face->nedges[0], 4);
    int gaps = 0;
    for (int q = 0; q < 4; ++q) {
        if (face->edgeptr[q] != 0) continue;
        ++gaps;
        int32_t surf = -1, curve = -1;
        edge_get_links(face->curvelist[q], &surf, &curve);
        EXPECT_EQ(surf, kSurf);
        EXPECT_EQ(curve, 0);
        double e[6];
        ASSERT_EQ(pcurve_end_points(face->curvelist[q], e), 0);
        EXPECT_NEAR(e[0], h, 1e-9);
        EXPECT_NEAR(e[3], h, 1e-9);
    }
    EXPECT_EQ(gaps, 1);
}

TEST(FaceBuild, AnEdgeWithoutACurveIsDroppedAndItsSlotDeleted) {
    Fixture f(GCO_SPHERE, create_sphere(3202, 3.0, kSphereCentre));
    const int32_t pole = sphere_corner(f, true);   // the pole itself: no 3D curve
    int32_t ngco = 0;
    const int32_t F = f.next;
    ASSERT_EQ(f.build({1, 4}, &ngco), 0);
    EXPECT_EQ(ngco, F + 4);
    EXPECT_EQ(f.block[pole].he_id, -1);
    EXPECT_EQ(f.block[pole].header->entity_type, 0);
    EXPECT_NE(f.block[pole].entity, nullptr);   // its (u,v) curve stays with the slot
    expect_settled_face(f, F, ngco, 3);
}

TEST(FaceBuild, ADiscOfOneClockwiseEdgeIsTurnedAndMeetsItself) {
    Fixture f(GCO_PLANE, xy_plane());
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, my[3] = {0, -1, 0};
    // A full circle run clockwise (y axis reversed), its (u,v) curve sampled.
    const int32_t curve = f.curve(GCO_CONIC, arc(c, 1.0, 0.0, 2 * kPi, x, my));
    std::vector<double> pts;
    const int n = 33;
    std::vector<double> knots;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / (n - 1);
        pts.insert(pts.end(), {std::cos(t), -std::sin(t), 0.0, 1.0});
        knots.push_back(i);
    }
    const int32_t e = f.edge(nurbs(1, pts, knots), curve);
    int32_t ngco = 0;
    std::string log;
    const int32_t F = f.next;
    ASSERT_EQ(f.build({1, 1}, &ngco, &log), 0);
    EXPECT_NE(log.find("  Single edge face - edge will be split"), std::string::npos) << log;
    const gco_face* face = f.face(F);
    EXPECT_EQ(face->direction[0], -1);
    ASSERT_EQ(ngco, F + 2);
    const gco_vertex* v = static_cast<const gco_vertex*>(f.block[F + 1].entity);
    EXPECT_EQ(v->edgelist[0], e);
    EXPECT_EQ(v->edgelist[1], e);
    const gco_edge* edge = static_cast<const gco_edge*>(f.block[e].entity);
    EXPECT_EQ(edge->vertid[0], F + 1);
    EXPECT_EQ(edge->vertid[1], F + 1);
    double area = 0.0;
    ASSERT_EQ(pcurve_loop_area(face->curvelist[0], &area), 0);
    EXPECT_LT(area, 0.0);
}

// A closed edge curve starts and ends at one point, so its ends cannot say
// which way its (u,v) curve runs against it: the sense is read from inside.
// A (u,v) circle sampled against the 3D circle is turned to run with it, one
// sampled along it stays, and both report their ends in the curve's sense.
TEST(FaceBuild, TheUvCurveOfAClosedEdgeIsTurnedByItsRunNotItsEnds) {
    for (const bool against : {true, false}) {
        SCOPED_TRACE(against ? "sampled against the circle" : "sampled along the circle");
        Fixture f(GCO_PLANE, xy_plane());
        const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const int32_t curve = f.curve(GCO_CONIC, arc(c, 2.0, 0.0, 2 * kPi, x, y));
        std::vector<double> pts, knots;
        const int n = 33;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * kPi * i / (n - 1);
            pts.insert(pts.end(), {2 * std::cos(t), (against ? -2 : 2) * std::sin(t), 0.0, 1.0});
            knots.push_back(i);
        }
        const int32_t e = f.edge(nurbs(1, pts, knots), curve);
        auto* uv = static_cast<gco_pcurve*>(f.block[e].entity);
        double ends[6];
        ASSERT_EQ(edge_uv_ends(uv, f.slots(), ends), 0);
        // A quarter along, the (u,v) curve is where the circle is: (0, 2).
        const double quarter = 0.25;
        double p[3];
        ASSERT_EQ(eval_pcurve(uv, 1, &quarter, 1, p), 0);
        EXPECT_NEAR(p[0], 0.0, 1e-9);
        EXPECT_NEAR(p[1], 2.0, 1e-9);
        EXPECT_NEAR(ends[0], 2.0, 1e-12);
        EXPECT_NEAR(ends[1], 0.0, 1e-12);
        EXPECT_NEAR(ends[3], 2.0, 1e-12);
        EXPECT_NEAR(ends[4], 0.0, 1e-12);
    }
}

TEST(FaceBuild, SingleLoopCurveClosure) {
    // A circle of radius 10 mm with its end moved round by a gap: 0.01 mm is
    // accepted silently, 0.05 mm with a warning, 0.2 mm rejected; an open arc
    // and a curve within the tolerance of its start are rejected.
    struct Case {
        const char* what;
        double end_angle;   // of a circle of radius 10 starting at angle 0
        double radius;
        int expected;
        bool warned;
    };
    const Case cases[] = {
        {"gap 0.01", 2 * kPi - 0.001, 10.0, 0, false},
        {"gap 0.05", 2 * kPi - 0.005, 10.0, 0, true},
        {"gap 0.2", 2 * kPi - 0.02, 10.0, -1, false},
        {"half circle", kPi, 10.0, -1, false},
        {"tiny loop", 2 * kPi - 1.0, 0.04, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(GCO_PLANE, xy_plane());
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const int32_t id = f.curve(GCO_CONIC, arc(o, c.radius, 0.0, c.end_angle, x, y));
        brep_test::LogCapture capture;
        EXPECT_EQ(check_single_loop_curve(f.slots(), id), c.expected);
        EXPECT_EQ(capture.text().find("single loop curve gap") != std::string::npos, c.warned) << capture.text();
    }
    Fixture f(GCO_PLANE, xy_plane());
    EXPECT_EQ(check_single_loop_curve(f.slots(), 0), -1);
    EXPECT_EQ(check_single_loop_curve(f.slots(), kSurf), -1);
}

TEST(FaceBuild, ALoopThatDoesNotCloseIsReportedAndTheFaceNotMade) {
    Fixture f(GCO_PLANE, xy_plane());
    open_square(f);
    int32_t ngco = 0;
    std::string log;
    const int32_t F = f.next;
    EXPECT_EQ(f.build({1, 4}, &ngco, &log), -1);
    EXPECT_NE(log.find("Error: in contour at end - failure to close"), std::string::npos) << log;
    EXPECT_EQ(ngco, F);
    EXPECT_EQ(f.block[F].entity, nullptr);
    // The edge slots gave their curves to the face, which was freed; the map
    // no longer names them.
    for (int32_t s : f.edge_slots) {
        EXPECT_EQ(f.block[s].entity, nullptr);
        EXPECT_EQ(f.gco_ids[static_cast<size_t>(100 + s)], -1);
    }
}

TEST(FaceBuild, EdgesThatDoNotMeetInSpaceAreAMismatch) {
    Fixture f(GCO_PLANE, xy_plane());
    // The second edge's 3D curve lies elsewhere: neither (u,v) nor 3D meet.
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {4, 4, 0}, far0[3] = {9, 9, 0}, far1[3] = {9, 12, 0};
    f.edge(uv_line(0, 0, 4, 0), f.curve(GCO_PCURVE, line(a, b)));
    f.edge(uv_line(9, 9, 9, 12), f.curve(GCO_PCURVE, line(far0, far1)));
    f.edge(uv_line(4, 4, 0, 0), f.curve(GCO_PCURVE, line(c, a)));
    int32_t ngco = 0;
    std::string log;
    EXPECT_EQ(f.build({1, 3}, &ngco, &log), -1);
    EXPECT_NE(log.find("do not match"), std::string::npos) << log;
}

TEST(FaceBuild, UnusableInputIsReportedWithoutAFace) {
    struct Case {
        const char* what;
        std::vector<int> words;
        bool duplicate;   // the second edge slot names the first again
        bool not_edge;    // the first edge slot holds a 3D curve
        const char* message;
    };
    const Case cases[] = {
        {"no domains", {0, 3}, false, false, "domains"},
        {"negative count", {1, -3}, false, false, "edges - not usable"},
        {"counts past the data", {7, 3}, false, false, "domains"},
        {"no edges", {1, 0}, false, false, "no edges"},
        {"edge given twice", {1, 3}, true, false, "appears twice"},
        {"slot without a (u,v) curve", {1, 3}, false, true, "not an edge curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(GCO_PLANE, xy_plane());
        square_loop(f, 0, 0, 1, {0, 1, 2}, {false, false, false});
        if (c.duplicate) f.edge_slots[1] = f.edge_slots[0];
        if (c.not_edge) f.edge_slots[0] = 2;
        int32_t ngco = 0;
        std::string log;
        const int32_t F = f.next;
        EXPECT_EQ(f.build(c.words, &ngco, &log), -1);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(ngco, F);
        EXPECT_NE(f.block[3].entity, nullptr);   // the edge slots keep their curves
    }
    // Face data shorter than its counts (one cell holds four words).
    Fixture f(GCO_PLANE, xy_plane());
    square_loop(f, 0, 0, 1, {0, 1, 2, 3}, {false, false, false, false});
    const std::vector<XmatCell> data = face_words({5, 1, 1, 1});
    int32_t ngco = f.next;
    brep_test::LogCapture capture;
    EXPECT_EQ(util_face_build(data.data(), 1, &ngco, 0, 0, f.edge_slots.data(), f.slots(), f.gco_ids.data()), -1);
    EXPECT_EQ(util_face_build(data.data(), 0, &ngco, 0, 0, f.edge_slots.data(), f.slots(), f.gco_ids.data()), -1);
    EXPECT_EQ(util_face_build(nullptr, 1, &ngco, 0, 0, f.edge_slots.data(), f.slots(), f.gco_ids.data()), -1);
}

TEST(FaceBuild, PointsThatAreNotNumbersFailCleanly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int where = 0; where < 2; ++where) {
        SCOPED_TRACE(where == 0 ? "(u,v) curve" : "3D curve");
        Fixture f(GCO_PLANE, xy_plane());
        const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0}, bad[3] = {nan, 0, 0};
        f.edge(where == 0 ? uv_line(nan, 0, 1, 0) : uv_line(0, 0, 1, 0), f.curve(GCO_PCURVE, line(where == 1 ? bad : a, b)));
        f.edge(uv_line(1, 0, 1, 1), f.curve(GCO_PCURVE, line(b, c)));
        f.edge(uv_line(1, 1, 0, 0), f.curve(GCO_PCURVE, line(c, a)));
        int32_t ngco = 0;
        std::string log;
        const int32_t F = f.next;
        EXPECT_EQ(f.build({1, 3}, &ngco, &log), -1);
        EXPECT_NE(log.find("evaluation error"), std::string::npos) << log;
        EXPECT_EQ(ngco, F);
    }
}

TEST(FaceBuild, TheLenientModeBuildsALoopThatDoesNotClose) {
    Fixture f(GCO_PLANE, xy_plane());
    open_square(f);
    setenv("KW_ALLOW_CATIA_FACE_FAILURE", "READ_FACE", 1);
    int32_t ngco = 0;
    std::string log;
    const int32_t F = f.next;
    const int status = f.build({1, 4}, &ngco, &log);
    unsetenv("KW_ALLOW_CATIA_FACE_FAILURE");
    EXPECT_EQ(status, 0);
    EXPECT_NE(log.find("failure to close"), std::string::npos) << log;
    EXPECT_EQ(slot_entity_type(f.slots(), F), GCO_FACE);
    EXPECT_EQ(ngco, F + 5);
}

TEST(FaceBuild, ALoopOfTwoEdges) {
    Fixture f(GCO_PLANE, xy_plane());
    // A half disc: the diameter stored from (2,0) to (0,0) and the arc over
    // the top from (2,0) back to (0,0); the loop must run the diameter the
    // other way.
    const double c[3] = {1, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const double a0[3] = {2, 0, 0}, a1[3] = {0, 0, 0};
    std::vector<double> pts, knots;
    const int n = 17;
    for (int i = 0; i < n; ++i) {
        const double t = kPi * i / (n - 1);
        pts.insert(pts.end(), {1 + std::cos(t), std::sin(t), 0.0, 1.0});
        knots.push_back(i);
    }
    f.edge(uv_line(2, 0, 0, 0), f.curve(GCO_PCURVE, line(a0, a1)));
    f.edge(nurbs(1, pts, knots), f.curve(GCO_CONIC, arc(c, 1.0, 0.0, kPi, x, y)));
    int32_t ngco = 0;
    const int32_t F = f.next;
    ASSERT_EQ(f.build({1, 2}, &ngco), 0);
    expect_settled_face(f, F, ngco, 2);
}

TEST(FaceBuild, AnEdgeWhoseCurveLinkNamesAnEmptySlotFails) {
    Fixture f(GCO_PLANE, xy_plane());
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    f.edge(uv_line(0, 0, 1, 0), f.curve(GCO_PCURVE, line(a, b)));
    f.edge(uv_line(1, 0, 1, 1), 60);   // slot 60 holds nothing
    f.edge(uv_line(1, 1, 0, 0), 61);
    int32_t ngco = 0;
    std::string log;
    const int32_t F = f.next;
    EXPECT_EQ(f.build({1, 3}, &ngco, &log), -1);
    EXPECT_NE(log.find("evaluation error"), std::string::npos) << log;
    EXPECT_EQ(ngco, F);
    EXPECT_EQ(f.block[F].entity, nullptr);
}

TEST(FaceBuild, AnEdgeRepeatedInTheLoopIsAMismatchNotAnEndlessWalk) {
    Fixture f(GCO_PLANE, xy_plane());
    // A square whose second side comes twice, as two slots on one 3D curve.
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {4, 4, 0}, d[3] = {0, 4, 0};
    f.edge(uv_line(0, 0, 4, 0), f.curve(GCO_PCURVE, line(a, b)));
    const int32_t side = f.curve(GCO_PCURVE, line(b, c));
    f.edge(uv_line(4, 0, 4, 4), side);
    f.edge(uv_line(4, 0, 4, 4), side);
    f.edge(uv_line(4, 4, 0, 4), f.curve(GCO_PCURVE, line(c, d)));
    f.edge(uv_line(0, 4, 0, 0), f.curve(GCO_PCURVE, line(d, a)));
    int32_t ngco = 0;
    std::string log;
    const int32_t F = f.next;
    EXPECT_EQ(f.build({1, 5}, &ngco, &log), -1);
    EXPECT_NE(log.find("do not match"), std::string::npos) << log;
    EXPECT_EQ(ngco, F);
}
