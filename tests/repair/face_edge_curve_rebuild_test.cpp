// Rebuild of a face's edge curves from its (u, v) curves, and its helpers.
#include "repair/face_edge_curve_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// Builds small B-rep faces in memory, runs the edge curve rebuild on them and measures the curves
// it leaves. The face-level tests go through RebuildCase: make() fills the block and the solid,
// the rebuild replaces the curves in their own slots, and the end point and link checks then read
// the same ids. The later tests call the helpers directly: the curve on a surface, the cubic
// Hermite fit and the removal of doubled boundary rows. Those hold their curves and surfaces
// outside a RebuildCase, so they free them by hand.
constexpr double kRebuildTol = 0.001;

double rebuild_gap(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Owns the block and overrides two global run options for the length of one test. As a local
// object it restores them even when an ASSERT returns early. make() must succeed before face() or
// the curve check is used, because both read the ids it stores in solid.
struct RebuildCase {
    gco_block block = make_test_block(64);
    TestSolid solid;
    // The member initialisers run before the constructor body, so these two hold the options as
    // they were before the test changed them.
    int32_t saved_errors = run_options.errors;
    double saved_units = run_options.units;
    RebuildCase() {
        run_options.errors = 1;
        run_options.units = 1.0;
    }
    ~RebuildCase() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
        run_options.units = saved_units;
    }
    bool make(int type, void* surface, const std::vector<double>& loop, int samples, int dirn) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        return append_uv_polygon_face(&block, type, surface, {loop}, samples, dirn, &solid);
    }
    gco_face* face() { return object<gco_face>(block, solid.faces[0]); }
    // Each edge's curve runs from its vertid[0] to its vertid[1].
    void expect_curves_run_along_edges(double tol) {
        // A failed ASSERT in here leaves this method only; the calling test carries on with its
        // next statement.
        for (int32_t e : solid.edges) {
            const gco_edge* edge = object<gco_edge>(block, e);
            // Start point in ends[0..2], end point in ends[3..5]. Comparing them in that order
            // also catches a curve that has the right shape but runs backwards.
            double ends[6];
            ASSERT_EQ(gco_curve_end_points(block.gco_data, edge->curvid, ends), 0);
            EXPECT_LT(rebuild_gap(ends, object<gco_vertex>(block, edge->vertid[0])->org), tol) << "edge " << e;
            EXPECT_LT(rebuild_gap(ends + 3, object<gco_vertex>(block, edge->vertid[1])->org), tol) << "edge " << e;
        }
    }
};

// A plane through (1, 2, 3), tilted 30 degrees about x.
gco_plane* tilted_plane() {
    // Sine and cosine of 30 degrees. u, v and n are unit vectors with u x v = (0, -s, c) = n, so
    // (u, v) are true lengths in the plane.
    const double s = 0.5, c = std::sqrt(0.75);
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, c, s};
    const double n[3] = {0, -s, c};
    // Makes n . x + d = 0 hold at org: n . org = -1 + 2.598, so d is about -1.598. With n of unit
    // length, the left side is a signed distance, which the plane test relies on.
    const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
    return create_plane(2500, n[0], n[1], n[2], d, org, u, v);
}

// Five (u, v) corners as flat pairs, (0, 0), (2, 0), (2.5, 1), (1, 1.6), (0, 1), running
// counterclockwise. They give five edges, a count the missing-array test below repeats in its
// loop.
const std::vector<double> kPlaneLoop = {0, 0, 2, 0, 2.5, 1, 1, 1.6, 0, 1};

// Spoils the edge curves on purpose, rebuilds them and demands an exact result, so curves that
// were merely kept or converted would fail. dirn is the sense handed to the face builder, 1 or -1.
void rebuild_on_plane(int dirn) {
    RebuildCase c;
    ASSERT_TRUE(c.make(GCO_PLANE, tilted_plane(), kPlaneLoop, 6, dirn));
    // Push the inner points of every edge off the plane.
    const gco_plane* p = object<gco_plane>(c.block, c.face()->surfid);
    for (int32_t id : c.solid.curves) {
        gco_string* s = object<gco_string>(c.block, id);
        ASSERT_EQ(c.block.gco_data[id].header->entity_type, GCO_STRING);
        // The first and last point stay where they are, so the curves still meet their vertices
        // and only their inside is wrong.
        for (int i = 1; i + 1 < s->sections[0].num_points; ++i) {
            double* q = s->sections[0].points + 3 * i;
            // A shift of 0.0002 along the unit normal: a fifth of the rebuild tolerance, yet far
            // above the 1e-12 allowed afterwards.
            q[0] += 2e-4 * p->a, q[1] += 2e-4 * p->b, q[2] += 2e-4 * p->c;
        }
    }
    ASSERT_EQ(rebuild_face_edge_curves(&c.block, c.solid.faces[0], kRebuildTol), 0);
    for (int32_t id : c.solid.curves) {
        // The new curve sits in the slot of the old one, so the ids collected before the rebuild
        // remain valid while the entity type changes.
        ASSERT_EQ(c.block.gco_data[id].header->entity_type, GCO_PCURVE) << "curve " << id;
        const gco_pcurve* pc = object<gco_pcurve>(c.block, id);
        for (int i = 0; i < pc->npoints; ++i) {
            double q[3];
            // Control points are stored relative to the origin, four doubles each with the weight
            // last. Points of the curve are affine combinations of them, so control points on the
            // plane put the whole curve on it.
            for (int a = 0; a < 3; ++a) q[a] = pc->origin[a] + pc->points[4 * i + a];
            EXPECT_NEAR(p->a * q[0] + p->b * q[1] + p->c * q[2] + p->d, 0.0, 1e-12) << "curve " << id << " point " << i;
        }
    }
    c.expect_curves_run_along_edges(1e-9);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0);
}

TEST(FaceEdgeCurveRebuild, OnAPlaneEveryCurveLiesExactlyOnIt) { rebuild_on_plane(1); }

TEST(FaceEdgeCurveRebuild, ReversedUsesGiveCurvesAlongTheirEdges) { rebuild_on_plane(-1); }

TEST(FaceEdgeCurveRebuild, IsoParameterEdgesBecomeTheSurfacesArcs) {
    RebuildCase c;
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    // u runs along the axis, v round it: the sides at u = 0 and u = 2 are arcs.
    ASSERT_TRUE(c.make(GCO_CYLINDER, create_cylinder(3000, 1.5, centre, ref, axis), {0, 0.2, 2, 0.2, 2, 1.5, 0, 1.5},
                       32, 1));
    ASSERT_EQ(rebuild_face_edge_curves(&c.block, c.solid.faces[0], kRebuildTol), 0);
    int arcs = 0;
    for (int32_t id : c.solid.curves) {
        const int type = c.block.gco_data[id].header->entity_type;
        // The two sides along the axis are passed over whatever their type; the count after the
        // loop makes sure that exactly two arcs were found.
        if (type != GCO_CONIC) continue;
        ++arcs;
        const gco_conic* arc = object<gco_conic>(c.block, id);
        EXPECT_EQ(arc->type, 'a');
        // The arcs must carry the cylinder's own radius, which a fitted approximation would not
        // reproduce to 1e-12.
        EXPECT_NEAR(arc->hmajor, 1.5, 1e-12);
    }
    EXPECT_EQ(arcs, 2);
    c.expect_curves_run_along_edges(1e-6);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0);
}

TEST(FaceEdgeCurveRebuild, PsurfaceLosesItsCoincidentFirstRow) {
    // A biquadratic NURBS psurface of 4 x 5 points whose first two rows lie
    // 0.0002 apart; the face runs over the whole v range, so the surface is
    // not trimmed in v before the rows are compared.
    std::vector<double> pts;
    const double y[5] = {0, 0.0002, 0.5, 1.0, 1.5};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) pts.insert(pts.end(), {1.0 * c, y[r], 0.1 * c * c, 1});
    // A knot array holds points + degree - 1 values, without the extra knot at each end that other
    // conventions add: 4 + 2 - 1 = 5 in u and 5 + 2 - 1 = 6 in v.
    const double uk[5] = {0, 0, 1, 2, 2}, vk[6] = {0, 0, 1, 2, 3, 3}, origin[3] = {0, 0, 0};
    gco_psurface* s = create_psurface(802, 2, 2, 4, 5, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
    RebuildCase c;
    // In u the face covers 0.3 to 1.7, which still contains the interior knot 1. Two spans of
    // degree 2 need 4 columns, so the column count stays the same.
    ASSERT_TRUE(c.make(GCO_PSURFACE, s, {0.3, 0, 1.7, 0, 1.7, 3, 0.3, 3}, 8, 1));
    ASSERT_EQ(rebuild_face_edge_curves(&c.block, c.solid.faces[0], kRebuildTol), 0);
    // The surface is looked up again through the face rather than through s, since the rebuild may
    // have put another object there.
    const gco_psurface* after = object<gco_psurface>(c.block, c.face()->surfid);
    EXPECT_EQ(after->nrows, 4);
    EXPECT_EQ(after->ncols, 4);
    // Dropping one row drops one knot: of 0, 0, 1, 2, 3, 3 the first interior knot, 1, is gone.
    const double v_left[5] = {0, 0, 2, 3, 3};
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(after->vknots[k], v_left[k]) << "v knot " << k;
    for (int32_t id : c.solid.curves) EXPECT_EQ(c.block.gco_data[id].header->entity_type, GCO_PCURVE) << id;
    // The vertices, re-fixed within the tolerance, end the new curves.
    c.expect_curves_run_along_edges(kRebuildTol);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0);
}

TEST(FaceEdgeCurveRebuild, FaceWithoutItsCurveArrayIsRefused) {
    RebuildCase c;
    ASSERT_TRUE(c.make(GCO_PLANE, tilted_plane(), kPlaneLoop, 6, 1));
    gco_face* f = c.face();
    for (int k = 0; k < 5; ++k)
        if (f->curvelist[k]) free_pcurve(&f->curvelist[k]);
    // The curves go first, then the array that held them. The pointer is then cleared, so neither
    // the rebuild nor the block's release at the end can reach freed memory.
    std::free(f->curvelist);
    f->curvelist = nullptr;
    EXPECT_EQ(rebuild_face_edge_curves(&c.block, c.solid.faces[0], kRebuildTol), -1);
    // A refusal must leave the face as it was: the curves are still the strings that make() put
    // there.
    for (int32_t id : c.solid.curves) EXPECT_EQ(c.block.gco_data[id].header->entity_type, GCO_STRING);
}

TEST(FaceEdgeCurveRebuild, SlotThatIsNoFaceIsRefused) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block, 1.0);
    // Three kinds of bad input: an id of another entity type, an id out of range, and no block at
    // all.
    EXPECT_EQ(rebuild_face_edge_curves(&block, cube.edges[0], kRebuildTol), -1);
    EXPECT_EQ(rebuild_face_edge_curves(&block, block.num_ents, kRebuildTol), -1);
    EXPECT_EQ(rebuild_face_edge_curves(nullptr, 1, kRebuildTol), -1);
    free_gco_block(&block);
}

// ---- make_edge_curve_on_surface ----

// A (u, v) line from (u0, v0) to (u1, v1), degree 1, parameter 0 .. 1.
gco_pcurve* uv_segment(double u0, double v0, double u1, double v1) {
    // u and v take the places of x and y, with z = 0 and weight 1. Two points of degree 1 need 2 +
    // 1 - 1 = 2 knots. The caller frees the result.
    const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
    const double knots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 1, 0);
}

TEST(EdgeCurveOnSurface, HelixOnACylinderIsFittedWithinTheTolerance) {
    gco_block block = make_test_block(8);
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t cyl = append_test_entity(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    // u runs along the axis and v is the angle, so the line maps to (2 cos 2.5t, 2 sin 2.5t, 3t).
    // Both change together, so it is neither an arc nor a straight side and has to be fitted.
    gco_pcurve* uv = uv_segment(0, 0, 3, 2.5);
    gco_pcurve* curve = nullptr;
    ASSERT_EQ(make_edge_curve_on_surface(uv, &block.gco_data[cyl], kRebuildTol, &curve), 0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->degree, 3);
    // Every point of the helix lies within the tolerance of the fit.
    for (int i = 0; i <= 50; ++i) {
        const double t = i / 50.0, uvp[2] = {3 * t, 2.5 * t};
        double S[3], foot[3], param = 0, dist = 0;
        ASSERT_EQ(eval_gco_surface(block.gco_data, cyl, 1, uvp, S), 0);
        curve_object_slot view;
        // The fitted curve is in no block. The view wraps it as a single slot, so functions that
        // expect an entity array and an id can take it with id 0.
        make_curve_object_slot(GCO_PCURVE, curve, &view);
        ASSERT_EQ(project_point_to_gco_curve(&view.slot, 0, S, foot, &param, &dist), 0);
        EXPECT_LT(dist, kRebuildTol) << "t " << t;
    }
    double ends[6];
    curve_object_slot view;
    make_curve_object_slot(GCO_PCURVE, curve, &view);
    ASSERT_EQ(gco_curve_end_points(&view.slot, 0, ends), 0);
    const double start[3] = {2, 0, 0}, end[3] = {2 * std::cos(2.5), 2 * std::sin(2.5), 3};
    // The ends are held far tighter than the inside, because neighbouring edges have to meet
    // there.
    EXPECT_LT(rebuild_gap(ends, start), 1e-12);
    EXPECT_LT(rebuild_gap(ends + 3, end), 1e-12);
    free_pcurve(&curve);
    free_pcurve(&uv);
    free_gco_block(&block);
}

TEST(EdgeCurveOnSurface, PoleSideGivesAPointAndNoCurve) {
    gco_block block = make_test_block(8);
    const double centre[3] = {1, 1, 1};
    const int32_t sphere = append_test_entity(&block, GCO_SPHERE, create_sphere(3202, 2.0, centre));
    // Along the north pole: latitude pi/2 at every longitude (not an iso line
    // the sphere gives a curve for).
    gco_pcurve* uv = uv_segment(M_PI / 2, 0.2, M_PI / 2, 2.0);
    gco_pcurve* curve = nullptr;
    // The return value has three outcomes: 0 with a curve, 1 when the side shrinks to a point, and
    // -1 on failure. A caller must tell 1 from 0 before it uses the curve, which stays null here.
    EXPECT_EQ(make_edge_curve_on_surface(uv, &block.gco_data[sphere], kRebuildTol, &curve), 1);
    EXPECT_EQ(curve, nullptr);
    free_pcurve(&uv);
    free_gco_block(&block);
}

TEST(EdgeCurveOnSurface, PlaneMapsTheCurveExactly) {
    gco_block block = make_test_block(8);
    const int32_t plane = append_test_entity(&block, GCO_PLANE, tilted_plane());
    gco_pcurve* uv = uv_segment(0.5, 0.25, 2, 1);
    gco_pcurve* curve = nullptr;
    ASSERT_EQ(make_edge_curve_on_surface(uv, &block.gco_data[plane], kRebuildTol, &curve), 0);
    const double s = 0.5, c = std::sqrt(0.75);
    // org + 0.5 u + 0.25 v, about (1.5, 2.2165, 3.125).
    const double first[3] = {1.5, 2 + 0.25 * c, 3 + 0.25 * s};
    double q[3];
    for (int a = 0; a < 3; ++a) q[a] = curve->origin[a] + curve->points[a];
    EXPECT_LT(rebuild_gap(q, first), 1e-14);
    free_pcurve(&curve);
    free_pcurve(&uv);
    free_gco_block(&block);
}

TEST(EdgeCurveOnSurface, MissingArgumentsFail) {
    gco_pcurve* curve = nullptr;
    EXPECT_EQ(make_edge_curve_on_surface(nullptr, nullptr, kRebuildTol, &curve), -1);
    // Without an output pointer there is nowhere to store a result, so the call must fail before
    // it writes through it.
    EXPECT_EQ(make_edge_curve_on_surface(nullptr, nullptr, kRebuildTol, nullptr), -1);
}

// ---- fit_cubic_hermite_pcurve ----

TEST(CubicHermiteFit, StraightLineGivesControlPointsOnIt) {
    // Points along (1, 2, 2) at speed 3 from (5, 0, 0), parameters 0, 1, 3, 4.
    const double t[4] = {0, 1, 3, 4};
    std::vector<double> P, T;
    for (double ti : t) {
        // The point at parameter t is (5 + t, 2t, 2t). Its derivative is (1, 2, 2), so the
        // tangents match the parameters exactly and the fit has a straight line to reproduce.
        P.insert(P.end(), {5 + ti, 2 * ti, 2 * ti});
        T.insert(T.end(), {1, 2, 2});
    }
    gco_pcurve* c = nullptr;
    ASSERT_EQ(fit_cubic_hermite_pcurve(P.data(), T.data(), t, 4, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->degree, 3);
    // Two more control points than data points, so 4 give 6, and 6 + 3 - 1 = 8 knots. Each end
    // knot is tripled and the inner parameters appear once.
    ASSERT_EQ(c->npoints, 6);
    EXPECT_EQ(c->trim_flag, 0);
    // The first data point becomes the origin. The last control point is therefore stored as 4 in
    // x, though it lies at 9.
    EXPECT_DOUBLE_EQ(c->origin[0], 5.0);
    const double knots[8] = {0, 0, 0, 1, 3, 4, 4, 4};
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(c->knots[k], knots[k]) << "knot " << k;
    for (int i = 0; i < 6; ++i) {
        const double* b = c->points + 4 * i;
        EXPECT_DOUBLE_EQ(b[3], 1.0);
        // On the line through the origin along (1, 2, 2) (points relative to P0).
        EXPECT_NEAR(b[1], 2 * b[0], 1e-12);
        EXPECT_NEAR(b[2], 2 * b[0], 1e-12);
    }
    // B1 = P0 + T0 (t1 - t0) / 3; the last is P3.
    EXPECT_NEAR(c->points[4], 1.0 / 3, 1e-15);
    EXPECT_NEAR(c->points[20], 4.0, 1e-15);
    // The curve passes through its first and last point.
    double e[6];
    const double range[2] = {0, 4};
    // Evaluates both ends in one call, three values per parameter, so e[0] and e[3] are the two x
    // values.
    ASSERT_EQ(eval_nurbs_pcurve(c, 2, range, 0, e), 0);
    EXPECT_NEAR(e[0], 5.0, 1e-12);
    EXPECT_NEAR(e[3], 9.0, 1e-12);
    free_pcurve(&c);
}

TEST(CubicHermiteFit, TwoPointsGiveOneBezierSpan) {
    // The inner control points are P0 + T0 / 3 = (1, 0, 0) and P1 - T1 / 3 = (1, 1, 0) - (0, 1, 0)
    // = (1, 0, 0), so they coincide.
    const double P[6] = {0, 0, 0, 1, 1, 0}, T[6] = {3, 0, 0, 0, 3, 0}, t[2] = {0, 1};
    gco_pcurve* c = nullptr;
    ASSERT_EQ(fit_cubic_hermite_pcurve(P, T, t, 2, &c), 0);
    ASSERT_EQ(c->npoints, 4);
    // The Hermite handles: (1, 0, 0) and (1, 0, 0) from the end.
    EXPECT_DOUBLE_EQ(c->points[4], 1.0);
    EXPECT_DOUBLE_EQ(c->points[8], 1.0);
    EXPECT_DOUBLE_EQ(c->points[9], 0.0);
    free_pcurve(&c);
}

TEST(CubicHermiteFit, TooFewOrFallingParametersAreRefused) {
    const double P[6] = {0, 0, 0, 1, 1, 0}, T[6] = {1, 0, 0, 0, 1, 0};
    const double falling[2] = {1, 0}, one[1] = {0};
    gco_pcurve untouched{};
    // Starts out non-null, so that a null afterwards proves the function cleared it. It points at
    // a local object, which the function must not free.
    gco_pcurve* c = &untouched;
    EXPECT_EQ(fit_cubic_hermite_pcurve(P, T, one, 1, &c), -1);
    EXPECT_EQ(c, nullptr);
    c = &untouched;
    EXPECT_EQ(fit_cubic_hermite_pcurve(P, T, falling, 2, &c), -1);
    EXPECT_EQ(c, nullptr);
}

// ---- remove_coincident_boundary_rows ----

// A NURBS psurface of degrees p x q with cols x rows points at (c, r, 0) plus
// the given offsets; clamped uniform knots.
gco_psurface* grid_surface(int p, int q, int cols, int rows, const std::vector<double>& x_of_col,
                           const std::vector<double>& y_of_row) {
    std::vector<double> pts;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) pts.insert(pts.end(), {x_of_col[static_cast<size_t>(c)], y_of_row[static_cast<size_t>(r)], 0.1 * r * c, 1});
    auto knots = [](int d, int n) {
        std::vector<double> k;
        // Clamps i - d + 1 to 0 .. n - d. Degree 2 with 6 points gives 0, 0, 1, 2, 3, 4, 4; degree
        // 3 with 7 points gives 0, 0, 0, 1, 2, 3, 4, 4, 4.
        for (int i = 0; i < n + d - 1; ++i) k.push_back(std::min(std::max(i - d + 1, 0), n - d));
        return k;
    };
    const std::vector<double> uk = knots(p, cols), vk = knots(q, rows);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, cols, rows, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

TEST(CoincidentBoundaryRows, CoincidentFirstAndLastRowsGo) {
    // Rows 0 and 1 coincide within 0.001, rows 4 and 5 too (degree 2 in v).
    gco_psurface* s = grid_surface(2, 2, 4, 6, {0, 1, 2, 3}, {0, 0.0005, 1, 2, 3, 3});
    // The 0.1 r c term moves row 1 by 0.1 c: make the two rows equal in z.
    for (int c = 0; c < 4; ++c) s->rows[1][4 * c + 2] = s->rows[0][4 * c + 2];
    for (int c = 0; c < 4; ++c) s->rows[5][4 * c + 2] = s->rows[4][4 * c + 2];
    // Copied first because the call edits the surface in place.
    const std::vector<double> v_before(s->vknots, s->vknots + 7);
    remove_coincident_boundary_rows(s, 0.001);
    ASSERT_EQ(s->nrows, 4);
    EXPECT_EQ(s->ncols, 4);
    // The first interior knot (index 2) and the last (index 4) went.
    const std::vector<double> expect = {v_before[0], v_before[1], v_before[3], v_before[5], v_before[6]};
    EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + 5), expect);
    // The outermost row of each pair survives: y starts at 0, not 0.0005, so the surface keeps its
    // boundary.
    const double y[4] = {0, 1, 2, 3};
    for (int r = 0; r < 4; ++r) {
        // The row pointers must still step through one packed array: 4 columns of 4 doubles are
        // 16.
        EXPECT_EQ(s->rows[r], s->rows[0] + 16 * r);
        EXPECT_DOUBLE_EQ(s->rows[r][1], y[r]) << "row " << r;
    }
    free_psurface(&s);
}

TEST(CoincidentBoundaryRows, RowsFartherThanToleranceStay) {
    gco_psurface* s = grid_surface(2, 2, 4, 5, {0, 1, 2, 3}, {0, 0.0011, 1, 2, 3});
    // With z made equal, the only gap left is 0.0011 in y, just over the tolerance.
    for (int c = 0; c < 4; ++c) s->rows[1][4 * c + 2] = s->rows[0][4 * c + 2];
    remove_coincident_boundary_rows(s, 0.001);
    EXPECT_EQ(s->nrows, 5);
    free_psurface(&s);
}

TEST(CoincidentBoundaryRows, DegreeOneAndMinimalNetsAreNeverChanged) {
    gco_psurface* s = grid_surface(2, 1, 4, 4, {0, 1, 2, 3}, {0, 0, 1, 2});
    remove_coincident_boundary_rows(s, 0.001);
    EXPECT_EQ(s->nrows, 4);
    free_psurface(&s);
    // nrows = vdegree + 1: nothing to drop.
    s = grid_surface(2, 2, 4, 3, {0, 1, 2, 3}, {0, 0, 1});
    remove_coincident_boundary_rows(s, 0.001);
    EXPECT_EQ(s->nrows, 3);
    free_psurface(&s);
    // Nothing is checked after this call; passing null must simply return.
    remove_coincident_boundary_rows(nullptr, 0.001);
}

TEST(CoincidentBoundaryRows, CoincidentColumnsGoAndTheNetIsRepacked) {
    gco_psurface* s = grid_surface(3, 2, 7, 3, {0, 0, 1, 2, 3, 4, 4}, {0, 1, 2});
    // Make columns 0 and 1 (and 5 and 6) equal in z as well.
    for (int r = 0; r < 3; ++r) {
        s->rows[r][4 * 1 + 2] = s->rows[r][2];
        // Here the inner column 5 takes its z from the outer column 6, as column 1 does from
        // column 0.
        s->rows[r][4 * 5 + 2] = s->rows[r][4 * 6 + 2];
    }
    const std::vector<double> u_before(s->uknots, s->uknots + 9);
    remove_coincident_boundary_rows(s, 0.001);
    ASSERT_EQ(s->ncols, 5);
    EXPECT_EQ(s->nrows, 3);
    // Knots 3 and 5, the first and last interior ones, are gone. The values 0, 0, 0, 2, 4, 4, 4
    // remain, which is 5 + 3 - 1 = 7.
    const std::vector<double> expect = {u_before[0], u_before[1], u_before[2], u_before[4], u_before[6],
                                        u_before[7], u_before[8]};
    EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + 7), expect);
    const double x[5] = {0, 1, 2, 3, 4};
    for (int r = 0; r < 3; ++r) {
        // Rows were 7 x 4 = 28 doubles apart and must now be 20, so each later row has to move
        // forward in the array.
        EXPECT_EQ(s->rows[r], s->rows[0] + 20 * r);
        for (int c = 0; c < 5; ++c) {
            EXPECT_DOUBLE_EQ(s->rows[r][4 * c], x[c]) << r << " " << c;
            // y equals the row number, so a value carried into the wrong row by the repacking
            // would show here.
            EXPECT_DOUBLE_EQ(s->rows[r][4 * c + 1], r) << r << " " << c;
        }
    }
    free_psurface(&s);
}

}  // namespace
