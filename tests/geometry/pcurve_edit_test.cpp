// Pcurve edits and measures: reversal of knots, extents and the sample table
// (worked examples, then the mirrored curve against the original); the split
// of an entity at the interior knot nearest its middle; the split of a face's
// edge curve with its edge lists, its reversed entries and its failures; end
// points; extension to a point; signed area, with the sample count read back
// from the trapezoid error; iso direction; length; distinct values.
#include "geometry/pcurve_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_sample_table.h"
#include "geometry/pcurve_trim.h"

using namespace curve_test;

namespace {

// A cubic on the given stored knots with distinct, bent control points.
gco_pcurve* cubic_on(const std::vector<double>& knots, const double* extents = nullptr) {
    const int m = static_cast<int>(knots.size()) - 2;
    std::vector<double> xyz;
    for (int i = 0; i < m; ++i) xyz.insert(xyz.end(), {1.0 * i, std::sin(1.3 * i), 0.2 * i * i});
    return nurbs(3, unit_weights(xyz), knots, 0, extents);
}

// Curve b at u equals curve a at map(u), for u over [lo, hi].
template <class Map>
void expect_same_points(const gco_pcurve* a, const gco_pcurve* b, double lo, double hi, Map map, double tol = 1e-10) {
    for (int i = 0; i <= 20; ++i) {
        double u = lo + (hi - lo) * i / 20.0, t = map(u);
        double p[3], q[3];
        ASSERT_EQ(eval_pcurve(a, 1, &t, 0, p), 0) << t;
        ASSERT_EQ(eval_pcurve(b, 1, &u, 0, q), 0) << u;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], p[k], tol) << "u " << u;
    }
}

// Degree-2 B-spline equal to (t, t^2, 0) on [0, K], K = m - 2, uniform knots:
// control points from the blossoms ((a + b) / 2, a b) of consecutive knots.
gco_pcurve* exact_parabola(int m) {
    const int K = m - 2;
    std::vector<double> full = {0, 0};
    for (int i = 0; i <= K; ++i) full.push_back(i);
    full.insert(full.end(), {static_cast<double>(K), static_cast<double>(K)});
    std::vector<double> xyz;
    for (int i = 0; i < m; ++i) {
        const double a = full[i + 1], b = full[i + 2];
        xyz.insert(xyz.end(), {(a + b) / 2, a * b, 0});
    }
    return nurbs(2, unit_weights(xyz), std::vector<double>(full.begin() + 1, full.end() - 1));
}

}  // namespace

TEST(PcurveEdit, ReverseWorkedExamples) {
    const double ext[2] = {0.5, 2.5};
    gco_pcurve* c = cubic_on({0, 0, 0, 1, 3, 3, 3}, ext);
    gco_pcurve* original = cubic_on({0, 0, 0, 1, 3, 3, 3});
    const std::vector<double> points(c->points, c->points + 4 * c->npoints);
    reverse_pcurve(&c);
    EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    EXPECT_EQ(c->extents[0], 0.5);
    EXPECT_EQ(c->extents[1], 2.5);
    for (int i = 0; i < c->npoints; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c->points[4 * i + k], points[4 * (c->npoints - 1 - i) + k]);
    c->trim_flag = 0;
    expect_same_points(original, c, 0.0, 3.0, [](double u) { return 3.0 - u; });
    reverse_pcurve(&c);
    EXPECT_EQ(knots_of(c), (std::vector<double>{0, 0, 0, 1, 3, 3, 3}));
    EXPECT_EQ(std::vector<double>(c->points, c->points + 4 * c->npoints), points);
    free_pcurve(&c);
    free_pcurve(&original);

    // Knots 1 1 2 4 4 (degree 2, four points) run from 0 afterwards.
    gco_pcurve* q = nurbs(2, unit_weights({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}), {1, 1, 2, 4, 4});
    reverse_pcurve(&q);
    EXPECT_EQ(knots_of(q), (std::vector<double>{0, 0, 2, 3, 3}));
    EXPECT_EQ(q->extents[0], 0.0);
    EXPECT_EQ(q->extents[1], 3.0);
    free_pcurve(&q);

    // Form 's': its clamped knots are symmetric; a trimmed one has its extents
    // mirrored about the end of its range (npoints - degree = 2).
    const std::vector<double> sp = unit_weights({0, 0, 0, 1, 2, 0, 3, 0, 1, 4, 1, 1});
    gco_pcurve* s = create_pcurve(700, 2, 4, sp.data());
    gco_pcurve* s0 = create_pcurve(700, 2, 4, sp.data());
    s->trim_flag = 1;
    s->extents[0] = 0.25;
    s->extents[1] = 1.5;
    reverse_pcurve(&s);
    EXPECT_EQ(knots_of(s), (std::vector<double>{0, 0, 1, 2, 2}));
    EXPECT_EQ(s->extents[0], 0.5);
    EXPECT_EQ(s->extents[1], 1.75);
    s->trim_flag = 0;
    expect_same_points(s0, s, 0.0, 2.0, [](double u) { return 2.0 - u; });
    free_pcurve(&s);
    free_pcurve(&s0);

    gco_pcurve* none = nullptr;
    reverse_pcurve(&none);
    reverse_pcurve(nullptr);
}

TEST(PcurveEdit, ReverseMirrorsTheSampleTable) {
    // Quadratic with distinct knots 0, 0.3, 2 (no corner): the knot samples
    // and their refinement.
    gco_pcurve* c = nurbs(2, unit_weights({0, 0, 0, 1, 2, 0, 2, -1, 1, 4, 0, 0}), {0, 0, 0.3, 2, 2});
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    const pcurve_sample_table before = *c->samples;
    const std::vector<double> params(before.sample_params, before.sample_params + before.nsamples);
    const std::vector<double> records(before.samples, before.samples + 6 * before.nsamples);
    reverse_pcurve(&c);
    const pcurve_sample_table* t = c->samples;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->ndistinct, 3);
    EXPECT_DOUBLE_EQ(t->distinct_knots[0], 0.0);
    EXPECT_DOUBLE_EQ(t->distinct_knots[1], 1.7);
    EXPECT_DOUBLE_EQ(t->distinct_knots[2], 2.0);
    const int32_t n = t->nsamples;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(t->sample_params[i], 2.0 - params[n - 1 - i]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t->samples[6 * i + k], records[6 * (n - 1 - i) + k]);
            EXPECT_EQ(t->samples[6 * i + 3 + k], -records[6 * (n - 1 - i) + 3 + k]);
        }
        // And the records are those of the reversed curve.
        double r[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t->sample_params[i], 0, r), 0);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(t->samples[6 * i + k], r[k], 1e-12);
    }
    free_pcurve(&c);
}

TEST(PcurveEdit, SplitEntityNearItsMiddle) {
    struct Case {
        std::vector<double> knots;
        double cut;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 2, 3, 10, 10, 10}, 3.0},   // (10 - v) v is largest at 3
        {{0, 0, 0, 1, 1, 1}, 0.5},               // a single span: its middle
        {{0, 0, 0, 2, 8, 8, 8}, 2.0},
    };
    for (const Case& k : cases) {
        curve_test::TestBlock block(3);
        gco_pcurve* original = cubic_on(k.knots);
        block.put(0, GCO_PCURVE, cubic_on(k.knots));
        const double end = k.knots.back();
        ASSERT_EQ(split_pcurve_in_two(block.slots(), 0, 2), 0);
        auto first = static_cast<gco_pcurve*>(block[0].entity);
        auto second = static_cast<gco_pcurve*>(block[2].entity);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(block[2].he_id, block[0].he_id);
        EXPECT_EQ(block[2].header->entity_type, GCO_PCURVE);
        double s = 0, e = 0;
        ASSERT_EQ(get_pcurve_extents(first, &s, &e), 0);
        EXPECT_EQ(s, 0.0);
        EXPECT_NEAR(e, k.cut, 1e-12);
        ASSERT_EQ(get_pcurve_extents(second, &s, &e), 0);
        EXPECT_EQ(s, 0.0);
        EXPECT_NEAR(e, end - k.cut, 1e-12);
        expect_same_points(original, first, 0.0, k.cut, [](double u) { return u; });
        const double cut = k.cut;
        expect_same_points(original, second, 0.0, end - cut, [cut](double u) { return u + cut; });
        free_pcurve(&original);
    }
    // Forms other than 'n', and unusable slots, are refused.
    curve_test::TestBlock block(2);
    const std::vector<double> sp = unit_weights({0, 0, 0, 1, 2, 0, 3, 0, 1, 4, 1, 1});
    block.put(0, GCO_PCURVE, create_pcurve(700, 2, 4, sp.data()));
    EXPECT_EQ(split_pcurve_in_two(block.slots(), 0, 1), -1);
    EXPECT_EQ(block[1].entity, nullptr);
    EXPECT_EQ(split_pcurve_in_two(block.slots(), 1, 0), -1);
    EXPECT_EQ(split_pcurve_in_two(nullptr, 0, 1), -1);
}

TEST(PcurveEdit, SplitFaceEdgeCurve) {
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        curve_test::TestBlock block(1);
        gco_face* face = create_face(2100, 1, 2, 2, 5, 1);
        face->nedges[0] = 3;
        face->nedges[1] = 2;
        const int ids[5] = {11, 12, 13, 21, 22};
        for (int k = 0; k < 5; ++k) face->edgeptr[k] = ids[k];
        face->direction[1] = reversed ? -1 : 1;
        face->curvelist[1] = create_uv_line(0, 0, 4, 2, nullptr);
        face->curvelist[4] = create_uv_line(1, 1, 1, 3, nullptr);
        block.put(0, GCO_FACE, face);

        ASSERT_EQ(split_face_edge_curve(block.slots(), 0, 0, 1, 0.25, 99), 0);
        EXPECT_EQ(face->nedges[0], 4);
        EXPECT_EQ(face->nedges[1], 2);
        const std::vector<int> expected = reversed ? std::vector<int>{11, 99, 12, 13, 21, 22}
                                                   : std::vector<int>{11, 12, 99, 13, 21, 22};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(face->edgeptr[k], expected[k]) << k;
        EXPECT_EQ(face->direction[2], face->direction[1]);
        // The first piece stays at the old position, the second follows.
        double ends[6];
        ASSERT_EQ(pcurve_end_points(face->curvelist[1], ends), 0);
        EXPECT_NEAR(ends[3], 1.0, 1e-12);
        EXPECT_NEAR(ends[4], 0.5, 1e-12);
        ASSERT_EQ(pcurve_end_points(face->curvelist[2], ends), 0);
        EXPECT_NEAR(ends[0], 1.0, 1e-12);
        EXPECT_NEAR(ends[3], 4.0, 1e-12);
        EXPECT_EQ(face->curvelist[0], nullptr);
        ASSERT_NE(face->curvelist[5], nullptr);
        EXPECT_EQ(face->curvelist[5]->points[3 * 0 + 1], 1.0);

        // An entry without a curve gets a new entry without one.
        EXPECT_EQ(split_face_edge_curve(block.slots(), 0, 1, 3, 0.5, 98), -1);   // entry 3 is in domain 0
        ASSERT_EQ(split_face_edge_curve(block.slots(), 0, 1, 4, 0.5, 98), 0);
        EXPECT_EQ(face->nedges[1], 3);
        EXPECT_EQ(face->edgeptr[4], 21);
        EXPECT_EQ(face->edgeptr[5], 98);
        EXPECT_EQ(face->edgeptr[6], 22);
        EXPECT_EQ(face->curvelist[5], nullptr);
        ASSERT_NE(face->curvelist[6], nullptr);
    }
}

TEST(PcurveEdit, SplitFaceEdgeCurveFailuresLeaveTheFace) {
    curve_test::TestBlock block(1);
    gco_face* face = create_face(2100, 1, 2, 1, 2, 1);
    face->nedges[0] = 2;
    face->edgeptr[0] = 5;
    face->edgeptr[1] = 6;
    face->curvelist[0] = create_uv_line(0, 0, 1, 0, nullptr);
    block.put(0, GCO_FACE, face);
    gco_pcurve* curve = face->curvelist[0];
    {
        // A split at the start keeps nothing before it: the trim fails.
        ProgressCapture capture;
        EXPECT_EQ(split_face_edge_curve(block.slots(), 0, 0, 0, 0.0, 9), -1);
        EXPECT_NE(capture.text().find("Error in evaluation of face edge split curve\n"), std::string::npos);
    }
    EXPECT_EQ(face->nedges[0], 2);
    EXPECT_EQ(face->curvelist[0], curve);
    EXPECT_EQ(curve->trim_flag, 0);
    EXPECT_EQ(curve->extents[1], 1.0);
    // Indices outside the face or the domain, and slots without a face.
    EXPECT_EQ(split_face_edge_curve(block.slots(), 0, 1, 0, 0.5, 9), -1);
    EXPECT_EQ(split_face_edge_curve(block.slots(), 0, 0, 2, 0.5, 9), -1);
    EXPECT_EQ(split_face_edge_curve(block.slots(), 0, 0, -1, 0.5, 9), -1);
    EXPECT_EQ(split_face_edge_curve(block.slots(), 0, -1, 0, 0.5, 9), -1);
    EXPECT_EQ(split_face_edge_curve(nullptr, 0, 0, 0, 0.5, 9), -1);
    EXPECT_EQ(face->nedges[0], 2);
}

TEST(PcurveEdit, EndPoints) {
    const double origin[3] = {10, 20, 30};
    const double ext[2] = {0.5, 1.5};
    gco_pcurve* c = nurbs(1, unit_weights({0, 0, 0, 1, 0, 0, 1, 2, 0}), {0, 1, 2}, 0, ext, origin);
    double out[6];
    ASSERT_EQ(pcurve_end_points(c, out), 0);
    const double trimmed[6] = {10.5, 20, 30, 11, 21, 30};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(out[k], trimmed[k]);
    c->trim_flag = 0;
    ASSERT_EQ(pcurve_end_points(c, out), 0);
    const double whole[6] = {10, 20, 30, 11, 22, 30};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(out[k], whole[k]);
    c->type = 'x';
    EXPECT_EQ(pcurve_end_points(c, out), -1);
    free_pcurve(&c);
    EXPECT_EQ(pcurve_end_points(nullptr, out), -1);
}

TEST(PcurveEdit, ExtendToAPointBeyondAnEnd) {
    // Straight cubic x(t) = t on [0, 3]; end spans of length 1.
    const std::vector<double> xyz = {0, 0, 0, 1.0 / 3, 0, 0, 1, 0, 0, 2, 0, 0, 8.0 / 3, 0, 0, 3, 0, 0};
    const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 3, 3};
    {
        curve_test::TestBlock block(1);
        block.put(0, GCO_PCURVE, nurbs(3, unit_weights(xyz), knots));
        const double P[3] = {3.4, 0.1, 0};   // 0.4 o beyond the end
        double t = 0, d = 0;
        ASSERT_EQ(extend_pcurve_to_point(block.slots(), 0, P, &t, &d), 0);
        EXPECT_NEAR(t, 3.4, 1e-7);
        EXPECT_NEAR(d, 0.1, 1e-9);
        double s = 0, e = 0;
        ASSERT_EQ(get_pcurve_extents(static_cast<gco_pcurve*>(block[0].entity), &s, &e), 0);
        EXPECT_EQ(s, 0.0);
        EXPECT_NEAR(e, 3.5, 1e-12);

        // 0.9 o before the start: half an end span is not enough, the second
        // attempt adds 0.75 o more.
        const double before[3] = {-0.9, -0.2, 0};
        ASSERT_EQ(extend_pcurve_to_point(block.slots(), 0, before, &t, &d), 0);
        EXPECT_NEAR(t, -0.9, 1e-7);
        ASSERT_EQ(get_pcurve_extents(static_cast<gco_pcurve*>(block[0].entity), &s, &e), 0);
        EXPECT_NEAR(s, -1.25, 1e-12);
        EXPECT_NEAR(e, 3.5, 1e-12);
    }
    // Refused, the entity unchanged: beside the curve, too far beyond, not a
    // pcurve.
    curve_test::TestBlock block(2);
    gco_pcurve* c = nurbs(3, unit_weights(xyz), knots);
    block.put(0, GCO_PCURVE, c);
    // 2.8 o beyond: within the reach of 3 o, beyond the three attempts
    // (0.5, 1.25 and 2.375 o).
    const double beside[3] = {1.5, 1.0, 0}, far[3] = {6.5, 0, 0}, farther[3] = {5.8, 0.1, 0};
    double t = 0, d = 0;
    EXPECT_EQ(extend_pcurve_to_point(block.slots(), 0, beside, &t, &d), -1);
    EXPECT_EQ(extend_pcurve_to_point(block.slots(), 0, far, &t, &d), -1);
    EXPECT_EQ(extend_pcurve_to_point(block.slots(), 0, farther, &t, &d), -1);
    EXPECT_EQ(block[0].entity, c);
    EXPECT_EQ(knots_of(c), knots);
    EXPECT_EQ(extend_pcurve_to_point(block.slots(), 1, far, &t, &d), -1);
}

TEST(PcurveEdit, SignedAreaAndItsSampleCount) {
    gco_pcurve* line = create_uv_line(0, 0, 1, 1, nullptr);
    double area = 0;
    ASSERT_EQ(pcurve_signed_area_u(line, &area), 0);
    EXPECT_NEAR(area, 1.0, 1e-12);
    ASSERT_EQ(pcurve_signed_area(line, 2, &area), 0);
    EXPECT_NEAR(area, 1.0, 1e-12);
    reverse_pcurve(&line);
    ASSERT_EQ(pcurve_signed_area_u(line, &area), 0);
    EXPECT_NEAR(area, -1.0, 1e-12);
    free_pcurve(&line);

    // v = u^2 on [0, K]: the trapezoid sum is 2 K^3 / 3 + K h^2 / 3 with
    // h = K / (N - 1), which gives the sample count N back.
    struct Case {
        int m, N;
    };
    for (const Case& k : {Case{10, 32}, Case{166, 500}, Case{200, 500}}) {
        gco_pcurve* c = exact_parabola(k.m);
        ASSERT_EQ(pcurve_signed_area_u(c, &area), 0);
        const double K = k.m - 2;
        const double h = std::sqrt(3.0 * (area - 2.0 * K * K * K / 3.0) / K);
        EXPECT_NEAR(K / h + 1.0, k.N, 1e-3) << k.m;
        free_pcurve(&c);
    }
}

TEST(PcurveEdit, IsoDirection) {
    const double origin[3] = {0.5, 0.25, 0};
    struct Case {
        std::vector<double> xyz;
        int code;
        double value, start, end;
    };
    const Case cases[] = {
        {{2, 0, 0, 2, 2, 0, 2, 5, 0}, 1, 2.5, 0.25, 5.25},
        {{0, 3, 0, 1, 3, 0, 4, 3 + 5e-6, 0}, 2, 3.25, 0.5, 4.5},
        {{1, 1, 0, 1, 1, 0, 1, 1, 0}, 0, 0, 0, 0},                 // a point
        {{0, 0, 0, 0.1, 0.1, 0, 0.2, 0, 0}, 0, 0, 0, 0},           // neither
        {{0, 0, 0, 4e-6, 1e-8, 0, 8e-6, 2e-8, 0}, 2, 0.25, 0.5, 0.500008},   // both: along u by far
    };
    for (const Case& k : cases) {
        gco_pcurve* c = nurbs(1, unit_weights(k.xyz), {0, 1, 2}, 0, nullptr, origin);
        int32_t code = -5;
        double value = -1, s = -1, e = -1;
        pcurve_iso_direction(c, &code, &value, &s, &e);
        EXPECT_EQ(code, k.code);
        if (k.code != 0) {
            EXPECT_NEAR(value, k.value, 1e-12);
            EXPECT_NEAR(s, k.start, 1e-12);
            EXPECT_NEAR(e, k.end, 1e-12);
        } else {
            EXPECT_EQ(value, -1);
        }
        free_pcurve(&c);
    }
}

// Whether the length reaches a value: the answer of comparing pcurve_length
// with it, whether the three-sample bound settles it (long curves, short
// lengths) or the length must be measured (a curve that turns back, whose
// samples lie close together; lengths near the curve's own).
TEST(PcurveEdit, LengthReachesAgreesWithTheLength) {
    struct Case {
        const char* name;
        gco_pcurve* curve;
    };
    const double w = std::sqrt(0.5);
    std::vector<double> tiny = {0, 0, 0, 1e-4, 2e-4, 0, 3e-4, 1e-4, 0, 4e-4, 0, 0};
    Case cases[] = {
        {"line", nurbs(3, unit_weights({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}), {0, 0, 0, 1, 2, 2, 2})},
        {"arc", nurbs(2, {2, 0, 0, 1, 2, 2, 0, w, 0, 2, 0, 1}, {0, 0, 1, 1}, 1)},
        {"there and back", nurbs(3, unit_weights({0, 0, 0, 1, 0, 0, 2, 0.1, 0, 1, 0.2, 0, 0, 0.2, 0}),
                                 {0, 0, 0, 1, 2, 2, 2})},
        {"tiny", nurbs(3, unit_weights(tiny), {0, 0, 0, 1, 1, 1})},
        {"far from the origin", nurbs(3, unit_weights({1e6, 1e6, 0, 1e6 + 0.3, 1e6, 0, 1e6 + 0.6, 1e6 + 0.1, 0,
                                                      1e6 + 0.9, 1e6, 0}),
                                      {0, 0, 0, 1, 1, 1})},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.curve, nullptr) << c.name;
        double L = 0;
        ASSERT_EQ(pcurve_length(c.curve, &L), 0) << c.name;
        for (double f : {1e-3, 0.5, 0.9, 1.0 - 1e-12, 1.0, 1.0 + 1e-12, 1.1, 3.0}) {
            for (double length : {f * L, f}) {
                int32_t reaches = -1;
                ASSERT_EQ(pcurve_length_reaches(c.curve, length, &reaches), 0) << c.name;
                EXPECT_EQ(reaches, L < length ? 0 : 1) << c.name << " length " << length << " of " << L;
            }
        }
        free_pcurve(&c.curve);
    }
    int32_t reaches = -1;
    EXPECT_EQ(pcurve_length_reaches(nullptr, 1.0, &reaches), -1);
    EXPECT_EQ(reaches, 0);
}

// A rational curve whose weights are all equal is marked polynomial by the
// length measurement; deciding the comparison from the bound leaves it marked
// the same way, so that later evaluations do not depend on which path ran.
TEST(PcurveEdit, LengthReachesLeavesTheCurveAsTheLengthDoes) {
    const std::vector<double> pts = {0, 0, 0, 2, 2, 0, 0, 2, 4, 1, 0, 2, 6, 0, 0, 2};
    gco_pcurve* measured = nurbs(3, pts, {0, 0, 0, 1, 1, 1}, 1);
    gco_pcurve* bounded = nurbs(3, pts, {0, 0, 0, 1, 1, 1}, 1);
    double L = 0;
    ASSERT_EQ(pcurve_length(measured, &L), 0);
    int32_t reaches = 0;
    ASSERT_EQ(pcurve_length_reaches(bounded, 1e-3, &reaches), 0);
    EXPECT_EQ(reaches, 1);
    EXPECT_EQ(bounded->rational, measured->rational);
    EXPECT_EQ(bounded->rational, 0);
    free_pcurve(&measured);
    free_pcurve(&bounded);
}

TEST(PcurveEdit, LengthAndDistinctValues) {
    gco_pcurve* line = nurbs(3, unit_weights({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}), {0, 0, 0, 1, 2, 2, 2});
    double length = 0;
    ASSERT_EQ(pcurve_length(line, &length), 0);
    EXPECT_NEAR(length, 4 * std::sqrt(3.0), 1e-12);
    free_pcurve(&line);

    // A quarter circle of radius 2: the segment estimates follow the arc.
    const double w = std::sqrt(0.5);
    gco_pcurve* arc = nurbs(2, {2, 0, 0, 1, 2, 2, 0, w, 0, 2, 0, 1}, {0, 0, 1, 1}, 1);
    ASSERT_EQ(pcurve_length(arc, &length), 0);
    EXPECT_NEAR(length, kPi, 1e-3);
    free_pcurve(&arc);
    EXPECT_EQ(pcurve_length(nullptr, &length), -1);

    const double values[8] = {0, 0, 0, 0.5, 0.5 + 1e-9, 1, 1, 1};
    struct Case {
        int32_t k;
        std::vector<double> expected;
    };
    for (const Case& c : {Case{3, {0, 0.5, 1}}, Case{0, {0, 0.5, 1}}, Case{6, {0}}, Case{-2, {0, 0.5, 1}}}) {
        int32_t count = -1;
        double* out = nullptr;
        compress_parameter_values(values, 8, c.k, &count, &out);
        ASSERT_EQ(count, static_cast<int32_t>(c.expected.size())) << c.k;
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(out[i], c.expected[i]);
        std::free(out);
    }
    int32_t count = -1;
    double* out = reinterpret_cast<double*>(&count);
    compress_parameter_values(values, 0, 1, &count, &out);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out, nullptr);
}

TEST(PcurveEdit, SegmentLengthsSumToTheLength) {
    // Straight cubic through (0,0,0) .. (4,4,4) on two knot spans: each span's
    // piece is its own straight length, and the pieces sum to pcurve_length.
    gco_pcurve* line = nurbs(3, unit_weights({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}), {0, 0, 0, 1, 2, 2, 2});
    double pq[3];
    const double ends[3] = {0, 1, 2};
    ASSERT_EQ(eval_pcurve(line, 1, &ends[1], 0, pq), 0);
    double lengths[2] = {-1, -1};
    ASSERT_EQ(pcurve_segment_lengths(line, 3, ends, lengths), 0);
    EXPECT_NEAR(lengths[0], std::sqrt(3.0) * pq[0], 1e-12);
    EXPECT_NEAR(lengths[1], std::sqrt(3.0) * (4 - pq[0]), 1e-12);
    double whole = 0;
    ASSERT_EQ(pcurve_length(line, &whole), 0);
    EXPECT_NEAR(lengths[0] + lengths[1], whole, 1e-12);

    // A quarter circle of radius 2 cut at its middle parameter: two arcs.
    const double w = std::sqrt(0.5);
    gco_pcurve* arc = nurbs(2, {2, 0, 0, 1, 2, 2, 0, w, 0, 2, 0, 1}, {0, 0, 1, 1}, 1);
    const double halves[3] = {0, 0.5, 1};
    ASSERT_EQ(pcurve_segment_lengths(arc, 3, halves, lengths), 0);
    EXPECT_NEAR(lengths[0], kPi / 2, 1e-3);
    EXPECT_NEAR(lengths[0], lengths[1], 1e-9);

    // Refused: too short or descending lists, missing arrays; lengths unwritten.
    lengths[0] = -7;
    const double down[2] = {1, 0};
    EXPECT_EQ(pcurve_segment_lengths(arc, 1, halves, lengths), -1);
    EXPECT_EQ(pcurve_segment_lengths(arc, 2, down, lengths), -1);
    EXPECT_EQ(pcurve_segment_lengths(arc, 2, nullptr, lengths), -1);
    EXPECT_EQ(pcurve_segment_lengths(nullptr, 2, halves, lengths), -1);
    EXPECT_EQ(lengths[0], -7);
    free_pcurve(&arc);
    free_pcurve(&line);
}
