// Splitting of faces along iso lines: Bezier spans of pcurves, the crossing
// search, the edge split with its undo, the assembly of the new faces and
// their surfaces, the check points of split faces, and the split of faces on
// partly degenerate psurfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "facet/face_from_surface.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/pcurve_bezier_spans.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "math/bspline_basis.h"
#include "repair/degenerate_span_split.h"
#include "repair/iso_crossings.h"
#include "repair/iso_edge_split.h"
#include "repair/iso_split_faces.h"
#include "repair/partial_degeneracy.h"
#include "repair/split_check_points.h"
#include "repair/split_face_surface.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"
#include "support/topology_invariants.h"

namespace {

// Bezier point of a span (q + 1 points of 3 doubles) by de Casteljau.
void span_point(const double* pts, int q, double s, double out[3]) {
    std::vector<double> w(pts, pts + 3 * (q + 1));
    for (int r = 1; r <= q; ++r)
        for (int i = 0; i <= q - r; ++i)
            for (int k = 0; k < 3; ++k) w[3 * i + k] = (1 - s) * w[3 * i + k] + s * w[3 * (i + 1) + k];
    for (int k = 0; k < 3; ++k) out[k] = w[k];
}

TEST(PcurveBezierSpans, SingleInteriorKnotsGiveOneSpanPerKnotInterval) {
    // Cubic, 7 points: stored knots 0 0 0 1 2 3 4 4 4 (three single interior knots).
    const int n = 7, p = 3;
    double pts[4 * n];
    for (int i = 0; i < n; ++i) {
        pts[4 * i] = i;
        pts[4 * i + 1] = std::sin(1.3 * i);
        pts[4 * i + 2] = 0;
        pts[4 * i + 3] = 1;
    }
    const double knots[] = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    const double origin[3] = {10, 20, 0};
    gco_pcurve* c = create_pcurve(702, p, n, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    ASSERT_NE(c, nullptr);
    std::vector<double> out, breaks;
    int32_t S = 0, q = 0;
    ASSERT_EQ(pcurve_bezier_spans(c, &out, &breaks, &S, &q), 0);
    EXPECT_EQ(S, 4);
    EXPECT_EQ(q, 3);
    ASSERT_EQ(breaks.size(), 5u);
    double size = 0;
    for (int i = 0; i < n; ++i) size = std::fmax(size, std::fabs(pts[4 * i]) + std::fabs(pts[4 * i + 1]));
    for (int j = 0; j < S; ++j) {
        EXPECT_DOUBLE_EQ(breaks[j], j);
        for (double s : {0.0, 0.3, 0.77, 1.0}) {
            const double t = breaks[j] + s * (breaks[j + 1] - breaks[j]);
            double ref[3], got[3];
            ASSERT_EQ(eval_pcurve(c, 1, &t, 0, ref), 0);
            span_point(&out[3 * 4 * j], 3, s, got);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], ref[k], 1e-12 * (size + 30));
        }
    }
    free_pcurve(&c);
}

TEST(PcurveBezierSpans, NearKnotsMergeAndFullKnotsAreNotInserted) {
    // Degree 2, knots 0 0 1 1+1e-9 2 2: the two near knots are one break of multiplicity 2.
    const double pts[] = {0, 0, 0, 1, 0, 1, 1, 1, 2, 2, 0, 3, 0, 1, 4, 2};
    const double knots[] = {0, 0, 1, 1 + 1e-9, 2, 2};
    std::vector<double> out, breaks;
    int32_t S = 0, q = 0;
    ASSERT_EQ(bspline_to_bezier_spans(pts, 5, 2, knots, 0, nullptr, 1e-5, &out, &breaks, &S, &q), 0);
    // Breaks 1 (double) and 2 of... five points of degree 2 with a double knot at 1: 2 spans and one more.
    EXPECT_EQ(q, 2);
    EXPECT_EQ(static_cast<int>(out.size()), S * 3 * 3);
    EXPECT_EQ(static_cast<int>(breaks.size()), S + 1);
}

TEST(PcurveBezierSpans, RationalArcBecomesPolynomialSpansOfOneDegree) {
    // Half circle of radius 5 as two rational quadratic quarter arcs.
    const double r = 5, w = std::sqrt(0.5);
    const double pts[] = {r, 0, 0, 1, r, r, 0, w, 0, r, 0, 1, -r, r, 0, w, -r, 0, 0, 1};
    const double knots[] = {0, 0, 1, 1, 2, 2};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* c = create_pcurve(702, 2, 5, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    ASSERT_NE(c, nullptr);
    std::vector<double> out, breaks;
    int32_t S = 0, q = 0;
    ASSERT_EQ(pcurve_bezier_spans(c, &out, &breaks, &S, &q), 0);
    EXPECT_EQ(S, 2);
    EXPECT_GE(q, 3);
    EXPECT_LE(q, kBezierRefitMaxDegree);
    ASSERT_EQ(out.size(), static_cast<size_t>(S * (q + 1) * 3));
    for (int j = 0; j < S; ++j)
        for (int i = 0; i < 15; ++i) {
            double got[3];
            span_point(&out[static_cast<size_t>(3 * (q + 1) * j)], q, i / 14.0, got);
            if (q < kBezierRefitMaxDegree) {
                EXPECT_NEAR(std::hypot(got[0], got[1]), r, 1e-5);
            }
        }
    free_pcurve(&c);
}

TEST(PcurveBezierSpans, RefusesUnusableInput) {
    std::vector<double> out, breaks;
    int32_t S = 7, q = 7;
    const double pts[] = {0, 0, 0, 1, 1, 0};
    const double bad_knots[] = {1, 0};
    EXPECT_EQ(bspline_to_bezier_spans(pts, 2, 1, bad_knots, 0, nullptr, 1e-5, &out, &breaks, &S, &q), -1);
    EXPECT_EQ(S, 0);
    const double knots[] = {0, 1};
    const double weights[] = {1, 0};
    EXPECT_EQ(bspline_to_bezier_spans(pts, 2, 1, knots, 1, weights, 1e-5, &out, &breaks, &S, &q), -1);
    EXPECT_EQ(pcurve_bezier_spans(nullptr, &out, &breaks, &S, &q), -1);
}

TEST(BezierIsoCrossings, FindsRootsInsideAndNotAtEnds) {
    // Cubic in u crossing 0.5 once at its middle.
    const double pts[] = {0, 0, 0, 0.3, 1, 0, 0.7, 2, 0, 1, 3, 0};
    const double ones[] = {1, 1, 1, 1};
    double roots[kIsoRootsPerHalf];
    int32_t n = 0;
    bezier_iso_crossings(pts, ones, 3, 0, 0.5, 1e-6, 1, &n, roots);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(roots[0], 0.5, 1e-6);
    // Ending on the line is no inside root.
    bezier_iso_crossings(pts, ones, 3, 0, 1.0, 1e-6, 1, &n, roots);
    EXPECT_EQ(n, 0);
    // Along v: never reaches 5.
    bezier_iso_crossings(pts, ones, 3, 0, 5.0, 1e-6, 2, &n, roots);
    EXPECT_EQ(n, 0);
}

TEST(BezierSplitAt, HalvesMeetTheCurve) {
    const double pts[] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    double L[12], R[12], full[3];
    ASSERT_EQ(bezier_split_at(pts, nullptr, 3, 3, 0, 0.3, L, R, nullptr, nullptr), 0);
    span_point(pts, 3, 0.3, full);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(L[9 + k], full[k], 1e-14);
        EXPECT_NEAR(R[k], full[k], 1e-14);
    }
    double a[3], b[3];
    span_point(pts, 3, 0.15, a);
    span_point(L, 3, 0.5, b);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-14);
}

TEST(SettleSplitParams, CrossingsNearTheEndsOnlyMoveTheEnds) {
    gco_pcurve* c = create_uv_line(0.2, 0.0, 0.7, 1.0, nullptr);
    gco_pcurve* prev = create_uv_line(0.0, 0.0, 0.2, 0.0, nullptr);
    gco_pcurve* next = create_uv_line(0.7, 1.0, 0.0, 1.0, nullptr);
    ASSERT_TRUE(c && prev && next);
    double list[] = {0.6, 1e-6, 0.6 + 1e-6};
    int32_t count = 3;
    // Value 1e-6 lies within 5e-6 of the start: dropped, the start moved onto x.
    EXPECT_EQ(settle_split_params_at_ends(list, &count, 0.0, 1.0, 2, 0.0, &c, &prev, &next), 1);
    EXPECT_DOUBLE_EQ(list[0], 0.6);
    EXPECT_DOUBLE_EQ(c->points[1] + c->origin[1], 0.0);
    EXPECT_DOUBLE_EQ(prev->points[4 + 1] + prev->origin[1], 0.0);
    free_pcurve(&c);
    free_pcurve(&prev);
    free_pcurve(&next);
}

TEST(IsoPoles, SnapAndCrossTest) {
    gco_pcurve* c = create_uv_line(0.5 + 1e-8, 0.0, 0.9, 1.0, nullptr);
    ASSERT_NE(c, nullptr);
    snap_pcurve_poles_to_iso(c, 0.5, 1e-6, 1);
    EXPECT_DOUBLE_EQ(c->points[0], 0.5);
    int32_t flag = 7;
    pcurve_poles_cross_iso(c, 0.5, 1, &flag);
    EXPECT_EQ(flag, 0);  // touches the line only at its start
    pcurve_poles_cross_iso(c, 0.7, 1, &flag);
    EXPECT_EQ(flag, 1);
    free_pcurve(&c);
}

TEST(ClassifyEdgeSide, SidesAndCurvesOnTheLine) {
    int32_t side = 0, on = 0;
    gco_pcurve* up = create_uv_line(0.5, 0.0, 0.5, 1.0, nullptr);
    ASSERT_EQ(classify_edge_side_of_iso(up, 1, 0.5, 1e-6, &side, &on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(side, 1);
    ASSERT_EQ(classify_edge_side_of_iso(up, 2, 0.0, 1e-6, &side, &on), 0);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(on, 0);
    gco_pcurve* both = create_uv_line(0.0, 0.0, 1.0, 1.0, nullptr);
    EXPECT_EQ(classify_edge_side_of_iso(both, 1, 0.5, 1e-6, &side, &on), -1);
    EXPECT_EQ(classify_edge_side_of_iso(nullptr, 1, 0.5, 1e-6, &side, &on), -1);
    free_pcurve(&up);
    free_pcurve(&both);
}

TEST(PointInUvPolygon, InsideOutsideAndBoundary) {
    const double sq[] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    const double in[2] = {0.5, 0.5}, out[2] = {1.5, 0.5}, edge[2] = {1.0, 0.3}, bottom[2] = {0.4, 0.0};
    EXPECT_EQ(point_in_uv_polygon(5, sq, in), 0);
    EXPECT_EQ(point_in_uv_polygon(5, sq, out), -1);
    EXPECT_EQ(point_in_uv_polygon(5, sq, edge), 1);
    EXPECT_EQ(point_in_uv_polygon(5, sq, bottom), 1);
}

// A flat NURBS psurface x = u, y = v, z = 0 over [0, 1] x [0, 1] (cubic by
// cubic with one interior knot in each direction).
gco_psurface* flat_psurface(double umax = 1.0, double vmax = 1.0) {
    const int n = 5, p = 3;
    const double uk[] = {0, 0, 0, 0.5 * umax, umax, umax, umax};
    const double vk[] = {0, 0, 0, 0.5 * vmax, vmax, vmax, vmax};
    // Greville abscissae give the linear map exactly.
    const double gu[] = {0, 1.0 / 6, 0.5, 5.0 / 6, 1};
    std::vector<double> pts;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            pts.push_back(gu[c] * umax);
            pts.push_back(gu[r] * vmax);
            pts.push_back(0);
            pts.push_back(1);
        }
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, p, n, n, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
}

struct SplitFixture {
    gco_block block = make_test_block(256);
    TestSolid solid;
    int32_t saved_errors = run_options.errors;
    SplitFixture() { run_options.errors = 1; }
    ~SplitFixture() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
    }
    // The face's edges' 3D curves are strings of samples + 1 points.
    bool make(const std::vector<std::vector<double>>& loops, gco_psurface* surface = nullptr, int samples = 1) {
        if (block.num_ents == 0) append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        return append_uv_polygon_face(&block, GCO_PSURFACE, surface ? surface : flat_psurface(), loops, samples, 1,
                                      &solid);
    }
    gco_face* face(int32_t id) { return object<gco_face>(block, id); }
    // Splits and adds the new faces to the solid.
    int split(int32_t face_id, int32_t d, double x, std::vector<int32_t>* made) {
        if (block.max_ents < block.num_ents + 200 && grow_gco_block(&block, 200) != 0) return -1;
        int32_t count = block.num_ents, n = 0;
        int32_t* ids = nullptr;
        const int status = split_face_at_param(&block, face_id, d, x, &count, &n, &ids);
        block.num_ents = count;
        if (made) made->assign(ids, ids + n);
        auto* brep = object<gco_brep>(block, solid.solid);
        if (status == 0 && n > 0) {
            const int32_t total = brep->nfaces[0];
            brep->faceid = static_cast<int32_t*>(std::realloc(brep->faceid, sizeof(int32_t) * (total + n)));
            for (int32_t k = 0; k < n; ++k) brep->faceid[total + k] = ids[k];
            brep->nfaces[0] += n;
        }
        std::free(ids);
        return status;
    }
};

int32_t entries(const gco_face* f) {
    int32_t n = 0;
    for (int32_t l = 0; l < f->ndom; ++l) n += f->nedges[l];
    return n;
}

// Area in 3D (the flat surface's x, y) of a face's loops from their curves
// evaluated finely on its own surface, holes counting negative.
double face_area_3d(gco_block& b, int32_t face_id) {
    const gco_face* f = object<gco_face>(b, face_id);
    double area = 0;
    for (int32_t e = 0; e < entries(f); ++e) {
        const gco_pcurve* c = f->curvelist[e];
        double s = c->trim_flag ? c->extents[0] : c->knots[0];
        double t = c->trim_flag ? c->extents[1] : c->knots[c->npoints + c->degree - 2];
        std::vector<double> prm, uv(3 * 65), xyz(3 * 65), uv2(2 * 65);
        for (int i = 0; i <= 64; ++i) prm.push_back(s + (t - s) * i / 64.0);
        eval_pcurve(c, 65, prm.data(), 0, uv.data());
        for (int i = 0; i <= 64; ++i) {
            uv2[2 * i] = uv[3 * i];
            uv2[2 * i + 1] = uv[3 * i + 1];
        }
        eval_gco_surface(b.gco_data, f->surfid, 65, uv2.data(), xyz.data());
        for (int i = 0; i < 64; ++i)
            area += 0.5 * (xyz[3 * i] * xyz[3 * i + 4] - xyz[3 * i + 3] * xyz[3 * i + 1]);
    }
    return area;
}

// Every curve of the face, on its surface, lies at x <= line (side 1) or >= line.
bool face_on_one_side(gco_block& b, int32_t face_id, double line, double tol) {
    const gco_face* f = object<gco_face>(b, face_id);
    bool below = true, above = true;
    for (int32_t e = 0; e < entries(f); ++e) {
        const gco_pcurve* c = f->curvelist[e];
        for (int32_t i = 0; i < c->npoints; ++i) {
            const double uv[2] = {c->points[4 * i] + c->origin[0], c->points[4 * i + 1] + c->origin[1]};
            double P[3];
            if (eval_gco_surface(b.gco_data, f->surfid, 1, uv, P) != 0) return false;
            if (P[0] > line + tol) below = false;
            if (P[0] < line - tol) above = false;
        }
    }
    return below || above;
}

TEST(SplitFaceAtParam, FaceCutOnceGivesTwoFacesSharingTwoCutEdges) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    const double before = face_area_3d(fx.block, face);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(face, 1, 0.5, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    const int32_t faces[2] = {face, made[0]};
    int shared = 0;
    for (int32_t id : faces) {
        const gco_face* f = fx.face(id);
        EXPECT_EQ(f->ndom, 1);
        int reversed = 0;
        for (int32_t e = 0; e < entries(f); ++e) {
            const auto* edge = object<gco_edge>(fx.block, f->edgeptr[e]);
            if (edge->nface == 2) {
                ++shared;
                if (f->direction[e] == -1) ++reversed;
            }
        }
        EXPECT_EQ(reversed, id == face ? 0 : 1);
        EXPECT_TRUE(face_on_one_side(fx.block, id, 0.5, 1e-6));
    }
    EXPECT_EQ(shared, 2);  // the cut edge, used by both faces
    const double after = face_area_3d(fx.block, faces[0]) + face_area_3d(fx.block, faces[1]);
    EXPECT_NEAR(after, before, 1e-4 * std::fabs(before));
    // Each piece's surface covers exactly its side in u.
    for (int32_t id : faces) {
        const auto* ps = object<gco_psurface>(fx.block, fx.face(id)->surfid);
        EXPECT_NEAR(ps->uknots[ps->ncols + ps->udegree - 2] - ps->uknots[0], 0.5, 1e-9);
    }
}

// The room reserved before a split counts the crossings of the first loop
// entry only; a loop whose first entry misses the line reserves nothing. The
// split's entities still stay within the block's array: it grows the block.
TEST(SplitFaceAtParam, SplitOfABlockWithoutRoomGrowsItInsteadOfWritingPastIt) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.9, 0.1, 0.9, 0.9, 0.1, 0.9, 0.1, 0.1}}));
    const int32_t face = fx.solid.faces[0];
    ASSERT_EQ(estimate_param_split_size(fx.block.gco_data, face, 1, 0.5), 0);
    // The array holds exactly the block's entities: a slot past them lies
    // outside the allocation.
    auto* exact = static_cast<gco_data*>(std::realloc(fx.block.gco_data, sizeof(gco_data) * fx.block.num_ents));
    ASSERT_NE(exact, nullptr);
    fx.block.gco_data = exact;
    fx.block.max_ents = fx.block.num_ents;
    int32_t count = fx.block.num_ents, n = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(split_face_at_param(&fx.block, face, 1, 0.5, &count, &n, &ids), 0);
    EXPECT_EQ(n, 1);
    EXPECT_GT(count, fx.block.num_ents);
    EXPECT_LE(count, fx.block.max_ents);
    fx.block.num_ents = count;
    if (n == 1) {
        EXPECT_TRUE(face_on_one_side(fx.block, face, 0.5, 1e-6));
        EXPECT_TRUE(face_on_one_side(fx.block, ids[0], 0.5, 1e-6));
    }
    std::free(ids);
}

TEST(SplitFaceAtParam, AnnulusCutThroughBothLoopsGivesTwoFaces) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}, {0.3, 0.3, 0.3, 0.7, 0.7, 0.7, 0.7, 0.3}}));
    const int32_t face = fx.solid.faces[0];
    const double before = face_area_3d(fx.block, face);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(face, 2, 0.5, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    EXPECT_EQ(fx.face(face)->ndom, 1);
    EXPECT_EQ(fx.face(made[0])->ndom, 1);
    const double after = face_area_3d(fx.block, face) + face_area_3d(fx.block, made[0]);
    EXPECT_NEAR(after, before, 1e-4 * std::fabs(before));
}

TEST(SplitFaceAtParam, HoleTheLineDoesNotReachGoesToTheFaceAroundIt) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}, {0.6, 0.3, 0.6, 0.7, 0.8, 0.7, 0.8, 0.3}}));
    const int32_t face = fx.solid.faces[0];
    const double before = face_area_3d(fx.block, face);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(face, 1, 0.3, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    const int holes = (fx.face(face)->ndom - 1) + (fx.face(made[0])->ndom - 1);
    EXPECT_EQ(holes, 1);
    const int32_t right = fx.face(face)->ndom == 2 ? face : made[0];
    EXPECT_TRUE(face_on_one_side(fx.block, right, 0.3, 1e-6));
    const auto* ps = object<gco_psurface>(fx.block, fx.face(right)->surfid);
    (void)ps;
    const double after = face_area_3d(fx.block, face) + face_area_3d(fx.block, made[0]);
    EXPECT_NEAR(after, before, 1e-4 * std::fabs(before));
}

TEST(SplitFaceAtParam, ValueOutsideTheFaceSplitsNothing) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    const int32_t n0 = fx.block.num_ents;
    std::vector<int32_t> made;
    EXPECT_EQ(fx.split(face, 1, 0.95, &made), 0);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(fx.block.num_ents, n0);
    EXPECT_EQ(entries(fx.face(face)), 4);
}

TEST(SplitFaceEdgeAtParams, FailurePartWayPutsEverythingBack) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    ASSERT_EQ(grow_gco_block(&fx.block, 64), 0);
    // The bottom edge (entry 0) is split at u = 0.5; the top edge's geometry
    // curve is made unprojectable so that a second split fails.
    gco_face* f = fx.face(face);
    const int32_t J = f->edgeptr[0];
    auto* edge = object<gco_edge>(fx.block, J);
    const int32_t curve = edge->curvid;
    const int32_t end_vertex = edge->vertid[1];
    const int32_t ends_before = object<gco_vertex>(fx.block, end_vertex)->ncurves;
    int32_t count = fx.block.num_ents;
    const int32_t start = count;
    const double params[2] = {0.3, 0.6};
    // A point in place of the curve: the second (earlier) parameter fails
    // its projection only after the first split has been made.
    double ends[6];
    (void)ends;
    const int32_t pt = append_test_entity(&fx.block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    count = fx.block.num_ents;
    const int32_t start2 = count;
    (void)start;
    // First make sure the normal split works on a copy of the values.
    EXPECT_EQ(split_face_edge_at_params(fx.block.gco_data, face, &count, fx.block.max_ents, 1, params + 1, 0, 0, 1, 0.5), 0);
    EXPECT_EQ(count, start2 + 3);
    fx.block.num_ents = count;
    EXPECT_EQ(entries(fx.face(face)), 5);
    // Now the next split of the shortened edge fails: its curve is a point.
    const int32_t saved_curve = object<gco_edge>(fx.block, J)->curvid;
    object<gco_edge>(fx.block, J)->curvid = pt;
    const int32_t c0 = count;
    EXPECT_EQ(split_face_edge_at_params(fx.block.gco_data, face, &count, fx.block.max_ents, 1, params, 0, 0, 1, 0.3), -1);
    EXPECT_EQ(count, c0);
    EXPECT_EQ(entries(fx.face(face)), 5);
    EXPECT_EQ(object<gco_edge>(fx.block, J)->curvid, pt);
    for (int32_t id = c0; id < c0 + 3; ++id) EXPECT_EQ(fx.block.gco_data[id].entity, nullptr);
    object<gco_edge>(fx.block, J)->curvid = saved_curve;
    (void)curve;
    (void)ends_before;
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(MakeSplitFaceSurface, UnsupportedTypesAndPartialCopies) {
    gco_block b = make_test_block(16);
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t plane = append_test_entity(&b, GCO_PLANE, create_plane(-1));
    const int32_t ps = append_test_entity(&b, GCO_PSURFACE, flat_psurface(4.0, 1.0));
    int32_t count = b.num_ents, id = -1;
    double start[2];
    EXPECT_EQ(make_split_face_surface(1, 1, 0.5, b.gco_data, &count, plane, &id, start), -1);
    EXPECT_EQ(count, b.num_ents);
    EXPECT_EQ(make_split_face_surface(2, 1, 3.0, b.gco_data, &count, ps, &id, start), 0);
    EXPECT_EQ(id, b.num_ents);
    b.num_ents = count;
    EXPECT_DOUBLE_EQ(start[0], 3.0);
    const auto* piece = object<gco_psurface>(b, id);
    EXPECT_NEAR(piece->uknots[piece->ncols + piece->udegree - 2] - piece->uknots[0], 1.0, 1e-9);
    const double uv[2] = {0.5, 0.5};
    double P[3];
    ASSERT_EQ(eval_gco_surface(b.gco_data, id, 1, uv, P), 0);
    EXPECT_NEAR(P[0], 3.5, 1e-9);
    // The reduced copy drops the spans below u = 3 but keeps [3, 4].
    gco_psurface* src = object<gco_psurface>(b, ps);
    gco_psurface* part = copy_partial_psurface(src, 3.0, 4.0, 0.0, 1.0);
    ASSERT_NE(part, nullptr);
    EXPECT_LE(part->ncols, src->ncols);
    free_psurface(&part);
    EXPECT_EQ(copy_partial_psurface(nullptr, 0, 1, 0, 1), nullptr);
    free_gco_block(&b);
}


// A degree 1 (u, v) polyline and the same points as its 3D pcurve (the flat
// surface maps (u, v) to (u, v, 0)).
gco_pcurve* polyline_pcurve(const std::vector<double>& uv) {
    const int n = static_cast<int>(uv.size() / 2);
    std::vector<double> pts, knots;
    for (int i = 0; i < n; ++i) {
        pts.insert(pts.end(), {uv[2 * i], uv[2 * i + 1], 0.0, 1.0});
        knots.push_back(i);
    }
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, n, pts.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
}

// The square face with its bottom edge (entry 0) replaced by the polyline.
void bend_bottom_edge(SplitFixture& fx, const std::vector<double>& uv) {
    gco_face* f = fx.face(fx.solid.faces[0]);
    free_pcurve(&f->curvelist[0]);
    f->curvelist[0] = polyline_pcurve(uv);
    const int32_t curve = object<gco_edge>(fx.block, f->edgeptr[0])->curvid;
    ASSERT_EQ(replace_gco_entity(fx.block.gco_data, curve, GCO_PCURVE, polyline_pcurve(uv)), 0);
    ASSERT_EQ(grow_gco_block(&fx.block, 64), 0);
}

TEST(SplitFaceByIsoEdges, ThreeCrossingsAddThreeEntriesAndNineEntities) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    bend_bottom_edge(fx, {0.1, 0.1, 0.7, 0.08, 0.3, 0.06, 0.9, 0.1});
    const int32_t face = fx.solid.faces[0];
    const int32_t J = fx.face(face)->edgeptr[0];
    int32_t count = fx.block.num_ents;
    const int32_t before = count;
    ASSERT_EQ(split_face_by_iso_edges(fx.block.gco_data, face, &count, fx.block.max_ents, 1, 0.5, 5e-6), 0);
    fx.block.num_ents = count;
    // The top edge crosses the line once more (split after the bottom one).
    EXPECT_EQ(count, before + 12);
    const gco_face* f = fx.face(face);
    ASSERT_EQ(f->nedges[0], 8);
    EXPECT_EQ(f->edgeptr[0], J);
    // The last crossing was split first: its edge has the lowest new id.
    EXPECT_EQ(f->edgeptr[3], before);
    EXPECT_EQ(f->edgeptr[2], before + 3);
    EXPECT_EQ(f->edgeptr[1], before + 6);
    for (int e = 0; e < 3; ++e) {
        double ends[6];
        ASSERT_EQ(pcurve_end_points(f->curvelist[e], ends), 0);
        EXPECT_NEAR(ends[3], 0.5, 1e-9) << e;
    }
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    // Every piece lies on one side of the line.
    for (int e = 0; e < 4; ++e) {
        int32_t side = 0, on = 0;
        EXPECT_EQ(classify_edge_side_of_iso(f->curvelist[e], 1, 0.5, 5e-6, &side, &on), 0) << e;
    }
}

TEST(SplitFaceByIsoEdges, CrossingAtASpanJunctionSplitsOnce) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    bend_bottom_edge(fx, {0.1, 0.1, 0.5, 0.08, 0.9, 0.1});
    const int32_t face = fx.solid.faces[0];
    int32_t count = fx.block.num_ents;
    const int32_t before = count;
    ASSERT_EQ(split_face_by_iso_edges(fx.block.gco_data, face, &count, fx.block.max_ents, 1, 0.5, 5e-6), 0);
    fx.block.num_ents = count;
    EXPECT_EQ(count, before + 6);  // and the top edge once
    const gco_face* f = fx.face(face);
    ASSERT_EQ(f->nedges[0], 6);
    double ends[6];
    ASSERT_EQ(pcurve_end_points(f->curvelist[1], ends), 0);
    EXPECT_NEAR(ends[0], 0.5, 1e-9);
    EXPECT_NEAR(ends[1], 0.08, 1e-9);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SplitFaceByIsoEdges, CrossingNearACurveEndOnlyMovesTheEnds) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    int32_t count = fx.block.num_ents;
    const int32_t before = count;
    // The line u = 0.9 + 2e-6 lies within 5e-6 of the range from the bottom
    // edge's end: the right side is moved onto it, nothing is split.
    ASSERT_EQ(grow_gco_block(&fx.block, 32), 0);
    ASSERT_EQ(split_face_by_iso_edges(fx.block.gco_data, face, &count, fx.block.max_ents, 1, 0.9 - 2e-6, 5e-6), 0);
    EXPECT_EQ(count, before);
    EXPECT_EQ(fx.face(face)->nedges[0], 4);
}

TEST(SplitFaceByIsoEdges, CurveWithoutUvCurveIsPassedOverAndTheSortFails) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    free_pcurve(&fx.face(face)->curvelist[2]);
    ASSERT_EQ(grow_gco_block(&fx.block, 64), 0);
    std::vector<int32_t> made;
    const int32_t surface = fx.face(face)->surfid;
    EXPECT_EQ(fx.split(face, 1, 0.5, &made), -1);
    EXPECT_TRUE(made.empty());
    // The face and its surface stay.
    EXPECT_EQ(fx.face(face)->surfid, surface);
    EXPECT_EQ(slot_entity_type(fx.block.gco_data, surface), GCO_PSURFACE);
}

TEST(SplitFaceEdgeAtParams, SeamUsedTwiceIsSplitInBothUses) {
    gco_block b = make_test_block(64);
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t surf = append_test_entity(&b, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    int32_t solid = -1, next = b.num_ents;
    ASSERT_EQ(make_face_from_surface(&b, surf, &solid, &next), 0);
    b.num_ents = std::max(b.num_ents, next);
    int32_t face = -1;
    for (int32_t i = 0; i < b.num_ents; ++i)
        if (slot_entity_type(b.gco_data, i) == 25) face = i;
    ASSERT_GE(face, 0);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    gco_face* f = object<gco_face>(b, face);
    // The seam: the edge the face uses twice.
    int32_t seam_entry = -1;
    for (int32_t e = 0; e < entries(f) && seam_entry < 0; ++e)
        for (int32_t g = e + 1; g < entries(f); ++g)
            if (f->edgeptr[e] > 0 && f->edgeptr[e] == f->edgeptr[g]) seam_entry = e;
    ASSERT_GE(seam_entry, 0);
    const int32_t seam = f->edgeptr[seam_entry];
    double box[4];
    ASSERT_EQ(face_uv_bounds(f, box), 0);
    // The cylinder's u runs along its axis, v round it: the seam runs in u.
    const double mid_u = 0.5 * (box[0] + box[2]);
    int32_t count = b.num_ents;
    const int32_t before = count, n0 = entries(f);
    ASSERT_EQ(split_face_by_iso_edges(b.gco_data, face, &count, b.max_ents, 1, mid_u, 5e-6), 0);
    b.num_ents = count;
    f = object<gco_face>(b, face);
    EXPECT_EQ(count, before + 3);
    EXPECT_EQ(entries(f), n0 + 2);
    int uses = 0;
    for (int32_t e = 0; e < entries(f); ++e)
        if (f->edgeptr[e] == seam || f->edgeptr[e] == before) ++uses;
    EXPECT_EQ(uses, 4);
    // Both uses' pieces stay inside the period in v.
    for (int32_t e = 0; e < entries(f); ++e) {
        if (f->edgeptr[e] != seam && f->edgeptr[e] != before) continue;
        double ends[6];
        ASSERT_EQ(pcurve_end_points(f->curvelist[e], ends), 0);
        EXPECT_GE(ends[1], box[1] - 1e-6);
        EXPECT_LE(ends[1], box[3] + 1e-6);
    }
    EXPECT_TRUE(block_topology_violations(&b).empty()) << join_violations(block_topology_violations(&b));
    free_gco_block(&b);
}

TEST(SplitFaceAtParam, HoleThatNoPieceTakesFailsTheSplitAndLeavesTheFace) {
    // The second loop lies outside the outer one, beyond the line's reach:
    // no piece holds it, and it would be lost with the face.
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.5, 0.1, 0.5, 0.9, 0.1, 0.9}, {0.7, 0.3, 0.7, 0.7, 0.8, 0.7, 0.8, 0.3}}));
    const int32_t face = fx.solid.faces[0];
    const gco_face* f = fx.face(face);
    const int32_t surface = f->surfid, total = entries(f);
    std::vector<int32_t> edges(f->edgeptr, f->edgeptr + total);
    const double before = face_area_3d(fx.block, face);
    std::vector<int32_t> made;
    run_options.errors = 0;
    EXPECT_EQ(fx.split(face, 1, 0.3, &made), -1);
    EXPECT_TRUE(made.empty());
    f = fx.face(face);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ndom, 2);
    EXPECT_EQ(f->surfid, surface);
    ASSERT_EQ(entries(f), total);
    for (int32_t e = 0; e < total; ++e) EXPECT_EQ(f->edgeptr[e], edges[static_cast<size_t>(e)]) << e;
    EXPECT_NEAR(face_area_3d(fx.block, face), before, 1e-12);
    // The surface copies and half-made faces are gone from the block.
    int faces = 0;
    for (int32_t id = 0; id < fx.block.num_ents; ++id) faces += slot_entity_type(fx.block.gco_data, id) == 25;
    EXPECT_EQ(faces, 1);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
}

TEST(SplitFaceAtParam, EdgesOnStringsOfManyPointsAreSplitWhereTheLineCrossesThem) {
    // Every side's 3D curve is a string of five points: the line u = 0.45
    // crosses the bottom and top strings inside their second section.
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}, nullptr, 4));
    const int32_t face = fx.solid.faces[0];
    const double before = face_area_3d(fx.block, face);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(face, 1, 0.45, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
    const int32_t faces[2] = {face, made[0]};
    int cut_strings = 0;
    for (int32_t id : faces) {
        EXPECT_TRUE(face_on_one_side(fx.block, id, 0.45, 1e-6));
        const gco_face* f = fx.face(id);
        for (int32_t e = 0; e < entries(f); ++e) {
            const auto* edge = object<gco_edge>(fx.block, f->edgeptr[e]);
            ASSERT_NE(edge, nullptr);
            if (slot_entity_type(fx.block.gco_data, edge->curvid) != GCO_STRING) continue;
            const auto* str = object<gco_string>(fx.block, edge->curvid);
            ASSERT_EQ(str->num_sections, 1);
            const int32_t n = str->sections[0].num_points;
            const double* p = str->sections[0].points;
            // The curve runs between its edge's vertices.
            const auto* v0 = object<gco_vertex>(fx.block, edge->vertid[0]);
            const auto* v1 = object<gco_vertex>(fx.block, edge->vertid[1]);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p[k], v0->org[k], 1e-9);
                EXPECT_NEAR(p[3 * (n - 1) + k], v1->org[k], 1e-9);
            }
            // A piece of the bottom or top string ends on the line and keeps
            // the points on its side.
            const bool horizontal = std::fabs(p[1] - p[3 * (n - 1) + 1]) < 1e-9 && std::fabs(p[1] - 0.5) > 0.3;
            if (!horizontal) continue;
            if (std::fabs(p[0] - 0.45) < 1e-9 || std::fabs(p[3 * (n - 1)] - 0.45) < 1e-9) ++cut_strings;
            for (int32_t i = 0; i < n; ++i) {
                const bool low = p[0] < 0.45 - 1e-9 || p[3 * (n - 1)] < 0.45 - 1e-9;
                if (low) EXPECT_LE(p[3 * i], 0.45 + 1e-9);
                else EXPECT_GE(p[3 * i], 0.45 - 1e-9);
            }
        }
    }
    EXPECT_EQ(cut_strings, 4);  // two pieces of each of the two strings
    const double after = face_area_3d(fx.block, faces[0]) + face_area_3d(fx.block, faces[1]);
    EXPECT_NEAR(after, before, 1e-4 * std::fabs(before));
}

TEST(SplitFaceEdgeAtParams, StringOfManySectionsFailsAndIsLeftWhole) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}, nullptr, 4));
    const int32_t face = fx.solid.faces[0];
    ASSERT_EQ(grow_gco_block(&fx.block, 64), 0);
    const int32_t J = fx.face(face)->edgeptr[0];
    const int32_t curve = object<gco_edge>(fx.block, J)->curvid;
    // The bottom string in two sections of three points each.
    const double pts[] = {0.1, 0.1, 0, 0.3, 0.1, 0, 0.5, 0.1, 0, 0.5, 0.1, 0, 0.7, 0.1, 0, 0.9, 0.1, 0};
    gco_string* two = create_string(301, 3, pts, 301, 3, pts + 9, 304);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(replace_gco_entity(fx.block.gco_data, curve, GCO_STRING, two), 0);
    run_options.errors = 0;
    int32_t count = fx.block.num_ents;
    const int32_t before = count;
    const double param = 0.45;   // u = 0.1 + 0.8 t on the bottom (u, v) line
    EXPECT_EQ(split_face_edge_at_params(fx.block.gco_data, face, &count, fx.block.max_ents, 1, &param, 0, 0, 1, 0.46), -1);
    EXPECT_EQ(count, before);
    EXPECT_EQ(entries(fx.face(face)), 4);
    EXPECT_EQ(object<gco_string>(fx.block, curve)->num_sections, 2);
    for (int32_t id = before; id < before + 3; ++id) EXPECT_EQ(fx.block.gco_data[id].entity, nullptr);
}

// What of a face, its edges, their curves and vertices a split may change,
// for the comparison after an undo.
struct FaceState {
    std::vector<int32_t> nedges, edgeptr, direction;
    std::vector<double> uv_ends;     // each entry's (u, v) curve end points
    std::vector<int32_t> edge_data;  // each edge's curve, vertices, faces
    std::vector<double> curve_ends;  // each edge's 3D curve end points
    std::vector<int32_t> vertex_edges;
    bool operator==(const FaceState& o) const {
        return nedges == o.nedges && edgeptr == o.edgeptr && direction == o.direction && uv_ends == o.uv_ends &&
               edge_data == o.edge_data && curve_ends == o.curve_ends && vertex_edges == o.vertex_edges;
    }
};

FaceState face_state(gco_block& b, int32_t face_id) {
    FaceState s;
    const gco_face* f = object<gco_face>(b, face_id);
    s.nedges.assign(f->nedges, f->nedges + f->ndom);
    const int32_t total = entries(f);
    s.edgeptr.assign(f->edgeptr, f->edgeptr + total);
    s.direction.assign(f->direction, f->direction + total);
    for (int32_t e = 0; e < total; ++e) {
        double ends[6] = {0, 0, 0, 0, 0, 0};
        EXPECT_EQ(pcurve_end_points(f->curvelist[e], ends), 0);
        s.uv_ends.insert(s.uv_ends.end(), ends, ends + 6);
        if (f->edgeptr[e] <= 0) continue;
        const auto* edge = object<gco_edge>(b, f->edgeptr[e]);
        s.edge_data.insert(s.edge_data.end(), {edge->curvid, edge->vertid[0], edge->vertid[1], edge->nface,
                                               edge->faceid[0], edge->nface > 1 ? edge->faceid[1] : -1});
        double xyz[6] = {0, 0, 0, 0, 0, 0};
        EXPECT_EQ(gco_curve_end_points(b.gco_data, edge->curvid, xyz), 0);
        s.curve_ends.insert(s.curve_ends.end(), xyz, xyz + 6);
        for (int end = 0; end < 2; ++end) {
            const auto* v = object<gco_vertex>(b, edge->vertid[end]);
            s.vertex_edges.push_back(v->ncurves);
            s.vertex_edges.insert(s.vertex_edges.end(), v->edgelist, v->edgelist + v->ncurves);
        }
    }
    return s;
}

TEST(SplitFaceEdgeAtParams, FailureAfterSomeSplitsPutsEverythingBack) {
    // The bottom edge crosses u = 0.5 three times (at 2/3, 1.5 and 7/3 of its
    // polyline); the split fails in its first, second or third split.
    for (int32_t after : {0, 1, 2}) {
        SplitFixture fx;
        ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
        bend_bottom_edge(fx, {0.1, 0.1, 0.7, 0.08, 0.3, 0.06, 0.9, 0.1});
        const int32_t face = fx.solid.faces[0];
        const FaceState before = face_state(fx.block, face);
        const double params[3] = {2.0 / 3.0, 1.5, 7.0 / 3.0};
        int32_t count = fx.block.num_ents;
        const int32_t start = count;
        run_options.errors = 0;
        split_face_edge_fail_after = after;
        const int status = split_face_edge_at_params(fx.block.gco_data, face, &count, fx.block.max_ents, 3, params, 0, 0, 1, 0.5);
        split_face_edge_fail_after = -1;
        EXPECT_EQ(status, -1) << after;
        EXPECT_EQ(count, start);
        EXPECT_TRUE(face_state(fx.block, face) == before) << after;
        // The new slots, those of the split that failed among them, are empty.
        for (int32_t id = start; id < start + 3 * (after + 1); ++id) {
            EXPECT_EQ(fx.block.gco_data[id].entity, nullptr) << id;
            EXPECT_EQ(slot_entity_type(fx.block.gco_data, id), 0) << id;
            EXPECT_EQ(fx.block.gco_data[id].header, nullptr) << id;
        }
        EXPECT_TRUE(block_topology_violations(&fx.block).empty())
            << join_violations(block_topology_violations(&fx.block));
        // Without the hook the same split goes through.
        ASSERT_EQ(split_face_edge_at_params(fx.block.gco_data, face, &count, fx.block.max_ents, 3, params, 0, 0, 1, 0.5), 0);
        fx.block.num_ents = count;
        EXPECT_EQ(count, start + 9);
        EXPECT_EQ(entries(fx.face(face)), 7);
        EXPECT_TRUE(block_topology_violations(&fx.block).empty())
            << join_violations(block_topology_violations(&fx.block));
    }
}

TEST(SplitFaceEdgeAtParams, FailureAfterASeamSplitPutsBothUsesBack) {
    // The seam's split also splits its other use in the face; the failure
    // comes after that, before the edge itself is split.
    gco_block b = make_test_block(64);
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t surf = append_test_entity(&b, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    int32_t solid = -1, next = b.num_ents;
    ASSERT_EQ(make_face_from_surface(&b, surf, &solid, &next), 0);
    b.num_ents = std::max(b.num_ents, next);
    int32_t face = -1;
    for (int32_t i = 0; i < b.num_ents; ++i)
        if (slot_entity_type(b.gco_data, i) == 25) face = i;
    ASSERT_GE(face, 0);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    gco_face* f = object<gco_face>(b, face);
    int32_t seam_entry = -1;
    for (int32_t e = 0; e < entries(f) && seam_entry < 0; ++e)
        for (int32_t g = e + 1; g < entries(f); ++g)
            if (f->edgeptr[e] > 0 && f->edgeptr[e] == f->edgeptr[g]) seam_entry = e;
    ASSERT_GE(seam_entry, 0);
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(f->curvelist[seam_entry], &s, &e), 0);
    double ends[6];
    ASSERT_EQ(pcurve_end_points(f->curvelist[seam_entry], ends), 0);
    const double param = s + 0.4 * (e - s);
    double mid[3];
    ASSERT_EQ(eval_pcurve(f->curvelist[seam_entry], 1, &param, 0, mid), 0);
    const FaceState before = face_state(b, face);
    int32_t count = b.num_ents;
    const int32_t start = count;
    const int32_t saved_errors = run_options.errors;
    run_options.errors = 0;
    split_face_edge_fail_after = 0;
    const int status = split_face_edge_at_params(b.gco_data, face, &count, b.max_ents, 1, &param, 0, seam_entry, 1, mid[0]);
    split_face_edge_fail_after = -1;
    run_options.errors = saved_errors;
    EXPECT_EQ(status, -1);
    EXPECT_EQ(count, start);
    EXPECT_TRUE(face_state(b, face) == before);
    for (int32_t id = start; id < start + 3; ++id) EXPECT_EQ(b.gco_data[id].entity, nullptr) << id;
    EXPECT_TRUE(block_topology_violations(&b).empty()) << join_violations(block_topology_violations(&b));
    free_gco_block(&b);
}

TEST(SplitFaceAtParam, ToleranceFollowsTheFaceWidth) {
    EXPECT_DOUBLE_EQ(iso_split_tolerance(0.0, 1e-3), 5e-9);
    EXPECT_DOUBLE_EQ(iso_split_tolerance(0.0, 10.0), 5e-6);
}


// Faces on a surface of revolution (a cone's generator about y) and a
// tabulated cylinder (the unit circle along z) split at the middle of u.
TEST(SplitFaceAtParam, SweptSurfacesAreSplitWithTheirOwnCopies) {
    struct Case {
        int type;
        void* surface;
        std::vector<double> box;
    };
    const Case cases[] = {{GCO_SREVOLUTION, create_srevolution(-1), {0.2, 0.3, 0.9, 2.0}},
                          {GCO_TCYLINDER, create_tcylinder(-1), {0.3, 0.1, 2.5, 0.9}}};
    for (const Case& c : cases) {
        SplitFixture fx;
        if (fx.block.num_ents == 0) append_test_entity(&fx.block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const std::vector<double>& b = c.box;
        ASSERT_TRUE(append_uv_polygon_face(&fx.block, c.type, c.surface, {{b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3]}},
                                           1, 1, &fx.solid));
        const int32_t face = fx.solid.faces[0];
        const int32_t old_surface = fx.face(face)->surfid;
        const double mid = 0.5 * (b[0] + b[2]);
        std::vector<int32_t> made;
        ASSERT_EQ(fx.split(face, 1, mid, &made), 0) << c.type;
        ASSERT_EQ(made.size(), 1u) << c.type;
        EXPECT_TRUE(block_topology_violations(&fx.block).empty()) << join_violations(block_topology_violations(&fx.block));
        EXPECT_TRUE(slot_is_deleted(&fx.block, old_surface));
        for (int32_t id : {face, made[0]}) {
            const gco_face* f = fx.face(id);
            EXPECT_EQ(slot_entity_type(fx.block.gco_data, f->surfid), c.type);
            double box[4];
            ASSERT_EQ(face_uv_bounds(f, box), 0);
            EXPECT_NEAR(box[2] - box[0], 0.5 * (b[2] - b[0]), 1e-6) << c.type;
            EXPECT_TRUE(box[2] <= mid + 1e-6 || box[0] >= mid - 1e-6) << c.type;
        }
    }
}


// Lines through a vertex, along a side and touching a corner: the split
// either makes sound faces or fails and leaves the face as it was; the
// topology stays sound either way.
TEST(SplitFaceAtParam, LinesThroughVerticesAndAlongSidesLeaveSoundTopology) {
    struct Case {
        std::vector<double> loop;
        int32_t d;
        double x;
        size_t made;  // new faces besides the first
    };
    // The notch's two pieces beyond the line meet at its tip on the line:
    // their entries continue each other there, so they make one face.
    const Case cases[] = {
        {{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}, 1, 0.1, 0},            // along the left side
        {{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}, 2, 0.9, 0},            // along the top
        {{0.5, 0.1, 0.9, 0.5, 0.5, 0.9, 0.1, 0.5}, 1, 0.5, 1},            // a diamond through two corners
        {{0.5, 0.1, 0.9, 0.5, 0.5, 0.9, 0.1, 0.5}, 1, 0.9, 0},            // touching its right corner
        {{0.1, 0.1, 0.9, 0.1, 0.5, 0.5, 0.9, 0.9, 0.1, 0.9}, 1, 0.5, 1},  // a notch reaching the line
    };
    for (const Case& c : cases) {
        SplitFixture fx;
        ASSERT_TRUE(fx.make({c.loop}));
        const int32_t face = fx.solid.faces[0];
        const double before = face_area_3d(fx.block, face);
        std::vector<int32_t> made;
        const int status = fx.split(face, c.d, c.x, &made);
        EXPECT_EQ(status, 0) << c.x;
        EXPECT_EQ(made.size(), c.made) << c.x;
        EXPECT_TRUE(block_topology_violations(&fx.block).empty())
            << c.x << "\n" << join_violations(block_topology_violations(&fx.block));
        double after = face_area_3d(fx.block, face);
        for (int32_t id : made) after += face_area_3d(fx.block, id);
        if (status == 0) {
            EXPECT_NEAR(after, before, 1e-4 * std::fabs(before)) << c.x;
        }
    }
}

// A psurface over u in [0, 1], v in [0, 2] (linear in u, two linear spans in
// v) whose u-start column collapses over the first v span only.
gco_psurface* partly_collapsed_psurface() {
    const double pts[] = {0, 0, 0, 1, 1, 0, 0, 1,   //
                          0, 0, 0, 1, 1, 1, 0, 1,   //
                          0, 2, 0, 1, 1, 2, 0, 1};
    const double uk[] = {0, 1};
    const double vk[] = {0, 1, 2};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 2, 3, pts, 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
}

TEST(SplitDegenerateFace, ColumnCollapsedOverFirstSpanIsSplitAtTheFirstInteriorKnot) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0, 0, 1, 0, 1, 2, 0, 2}}, partly_collapsed_psurface()));
    const int32_t face = fx.solid.faces[0];
    ASSERT_EQ(split_degenerate_face(&fx.block, face, 1e-6), 0);
    const auto* brep = object<gco_brep>(fx.block, fx.solid.solid);
    ASSERT_EQ(brep->nfaces[0], 2);
    EXPECT_EQ(degenerate_face_split_flag, 0);
    // Each piece spans one v knot interval of the old surface.
    for (int k = 0; k < 2; ++k) {
        const gco_face* f = fx.face(brep->faceid[k]);
        const auto* ps = object<gco_psurface>(fx.block, f->surfid);
        EXPECT_EQ(ps->nrows, 2);
    }
}

TEST(SplitDegenerateFace, SurfaceWithOneSpanOrNotAPsurface) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    new_face_list list;
    EXPECT_EQ(split_degenerate_face_v(&fx.block, fx.solid.faces[0], 1e-6, &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(split_degenerate_face_v(&fx.block, fx.solid.surfaces[0], 1e-6, &list), -1);
    std::free(list.ids);
}

TEST(EstimateParamSplitSize, CountsSignChanges) {
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    // First entry runs from u 0.1 to 0.9: one change about 0.5, inside the range.
    EXPECT_EQ(estimate_param_split_size(fx.block.gco_data, fx.solid.faces[0], 1, 0.5), 10);
    EXPECT_EQ(estimate_param_split_size(fx.block.gco_data, fx.solid.faces[0], 3, 0.5), 0);
}

TEST(FixPartialDegeneracy, MarkedFacesAreSplitAndLoseTheMarker) {
    for (int code : {5, 6}) {
        SplitFixture fx;
        ASSERT_TRUE(fx.make({{0, 0, 1, 0, 1, 2, 0, 2}}, partly_collapsed_psurface()));
        const int32_t surf = fx.solid.surfaces[0];
        ASSERT_EQ(attach_int_attribute(fx.block.gco_data, surf, 200108, "PDEGEN", code), 0);
        int32_t errors = 0;
        fix_partial_degeneracy(&fx.block, &errors);
        EXPECT_EQ(errors, 0);
        const auto* brep = object<gco_brep>(fx.block, fx.solid.solid);
        EXPECT_EQ(brep->nfaces[0], code == 6 ? 2 : 1) << code;
        for (int k = 0; k < brep->nfaces[0]; ++k) {
            const int32_t s = fx.face(brep->faceid[k])->surfid;
            int index = -1;
            const bool marked = find_attribute_by_key(fx.block.gco_data, s, 200108, &index) == 0;
            EXPECT_EQ(marked, code == 5);
        }
    }
}

TEST(FaceCheckPoints, CylinderPointBelowZeroIsRaisedByTwoPi) {
    const int32_t saved = run_options.surf_check;
    run_options.surf_check = 1;
    gco_block b = make_test_block(64);
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t surf = append_test_entity(&b, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    int32_t solid = -1, next = b.num_ents;
    ASSERT_EQ(make_face_from_surface(&b, surf, &solid, &next), 0);
    b.num_ents = std::max(b.num_ents, next);
    int32_t face = -1;
    for (int32_t i = 0; i < b.num_ents; ++i)
        if (slot_entity_type(b.gco_data, i) == 25) face = i;
    ASSERT_GE(face, 0);
    const double p[3] = {0.0, -2.0, 0.5}, uv0[2] = {0, 0};
    ASSERT_EQ(set_facet_point_attribute(b.gco_data, face, p, uv0), 0);
    EXPECT_EQ(face_check_points_uv(b.gco_data, face), 0);
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(b.gco_data, face, ATTR_KEY_FACET_POINT, &index), 0);
    double v[5];
    int cnt = 5;
    ASSERT_EQ(get_attribute_doubles(b.gco_data, face, index, &cnt, v), 0);
    const double pi = 3.14159265358979323846;
    const double stored = std::fabs(v[3] - 1.5 * pi) < std::fabs(v[4] - 1.5 * pi) ? v[3] : v[4];
    EXPECT_NEAR(stored, 1.5 * pi, 1e-6);
    free_gco_block(&b);
    run_options.surf_check = saved;
}

TEST(SplitFaceCheckData, PointOnTheCutGoesToBothPieces) {
    const int32_t saved = run_options.surf_check;
    run_options.surf_check = 1;
    SplitFixture fx;
    ASSERT_TRUE(fx.make({{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9}}));
    const int32_t face = fx.solid.faces[0];
    const double inside[3] = {0.3, 0.5, 0}, cut[3] = {0.5, 0.5, 0}, outside[3] = {0.95, 0.5, 0}, uv0[2] = {0, 0};
    set_facet_point_attribute(fx.block.gco_data, face, inside, uv0);
    set_facet_point_attribute(fx.block.gco_data, face, cut, uv0);
    set_facet_point_attribute(fx.block.gco_data, face, outside, uv0);
    ASSERT_EQ(face_check_points_uv(fx.block.gco_data, face), 0);
    gco_block check = make_test_block(2);
    const int32_t s = fx.face(face)->surfid;
    ASSERT_EQ(copy_entity_list(fx.block.gco_data, &s, 1, &check), 0);
    std::vector<int32_t> made;
    ASSERT_EQ(fx.split(face, 1, 0.5, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    const int32_t list[2] = {face, made[0]};
    ASSERT_EQ(split_face_check_data(fx.block.gco_data, list, 2, &check, 0), 0);
    auto count_points = [&](int32_t id) {
        int n = 0, index = -1;
        while (find_next_attribute_by_key(fx.block.gco_data, id, ATTR_KEY_FACET_POINT, &index) == 0) ++n;
        return n;
    };
    EXPECT_EQ(count_points(face) + count_points(made[0]), 3);  // inside once, the cut point twice
    EXPECT_GE(count_points(face), 1);
    EXPECT_GE(count_points(made[0]), 1);
    free_gco_block(&check);
    run_options.surf_check = saved;
}

}  // namespace
