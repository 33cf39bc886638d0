// Curve entity dispatchers and composite curves on a small block holding one
// curve of each type (and a plane): every dispatcher against the per-type
// routine it reaches, -1 for entities that are not curves, the extents
// messages, the range edits (a table for trim_gco_curve_at), reversal, the
// splits in two and at a parameter, generators, and composite curves mapping
// parameters onto their members with reversed members, member indices out of
// range and cycles refused.
#include "geometry/curve_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/curve_entity_length.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/composite_curves.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"

using namespace curve_test;

namespace {

enum Slot { kArc = 0, kString, kPcurve, kComposite, kPlane, kFree, kCount };

const double kOrigin[3] = {0, 0, 0};
const double kStringPoints[9] = {0, 0, 0, 4, 0, 0, 4, 2, 0};

// x(t) = t along x on [0, 3].
gco_pcurve* straight_cubic() {
    return nurbs(3, unit_weights({0, 0, 0, 1.0 / 3, 0, 0, 1, 0, 0, 2, 0, 0, 8.0 / 3, 0, 0, 3, 0, 0}),
                 {0, 0, 0, 1, 2, 3, 3, 3});
}

gco_comp_crv* composite(std::vector<int32_t> ids, std::vector<int32_t> directions) {
    std::vector<int32_t> continuity(ids.size(), 0);
    return create_comp_crv(3700, static_cast<int>(ids.size()), ids.data(), directions.data(), continuity.data(), 0,
                           0.01);
}

// The block: an arc of radius 2 over [0, 2], a string (0,0,0)-(4,0,0)-(4,2,0),
// the straight cubic, a composite of those three (the string reversed), a
// plane, and a free slot.
void fill(TestBlock& block, std::vector<int32_t> directions = {1, -1, 1}) {
    block.put(kArc, GCO_CONIC, create_conic(200, kOrigin, 2.0, 0.0, 2.0, kIdentity));
    block.put(kString, GCO_STRING, create_string(301, 3, kStringPoints, 304));
    block.put(kPcurve, GCO_PCURVE, straight_cubic());
    block.put(kComposite, GCO_COMP_CRV, composite({kArc, kString, kPcurve}, directions));
    block.put(kPlane, GCO_PLANE, create_plane(0));
}

void expect_entries(const double* got, const double* want, int n, double tol = 1e-12) {
    for (int k = 0; k < n; ++k) EXPECT_NEAR(got[k], want[k], tol) << "entry " << k;
}

}  // namespace

TEST(CurveDispatch, EvaluationReachesEachType) {
    TestBlock block(kCount);
    fill(block);
    gco_data* s = block.slots();
    const double params[3] = {0.0, 0.3, 1.0};
    double got[18], want[18];
    auto conic = static_cast<gco_conic*>(block[kArc].entity);
    auto string = static_cast<gco_string*>(block[kString].entity);
    auto pcurve = static_cast<gco_pcurve*>(block[kPcurve].entity);
    // Each dispatcher against the per-type routine, 3 parameters.
    struct Row {
        int id, flag;
        bool derivs;
        std::function<int(double*)> reference;
    };
    const Row rows[] = {
        {kArc, 1, false, [&](double* o) { return eval_conic(conic, 3, params, 1, o); }},
        {kString, 1, false, [&](double* o) { return eval_string(string, 3, params, 1, o); }},
        {kPcurve, 0, false, [&](double* o) { return eval_pcurve(pcurve, 3, params, 0, o); }},
        {kArc, 0, true, [&](double* o) { return eval_conic_derivs(conic, 3, params, 0, o); }},
        {kString, 0, true, [&](double* o) { return eval_string_derivs(string, 3, params, 0, o); }},
        {kPcurve, 1, true, [&](double* o) { return eval_pcurve_derivs(pcurve, 3, params, 1, o); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const int status = r.derivs ? eval_gco_curve_derivs(s, r.id, 3, params, r.flag, got)
                                    : eval_gco_curve(s, r.id, 3, params, r.flag, got);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(r.reference(want), 0);
        expect_entries(got, want, r.derivs ? 18 : 9);
    }

    // Not curves: the plane, an empty slot, a negative id, no slots.
    for (int id : {static_cast<int>(kPlane), static_cast<int>(kFree), -1}) {
        got[0] = 42.0;
        EXPECT_EQ(eval_gco_curve(s, id, 1, params, 0, got), -1) << id;
        EXPECT_EQ(eval_gco_curve_derivs(s, id, 1, params, 0, got), -1) << id;
        EXPECT_EQ(got[0], 42.0);
        EXPECT_EQ(gco_curve_end_points(s, id, got), -1);
        EXPECT_EQ(split_gco_curve_in_two(s, id, kFree), -1);
        EXPECT_EQ(project_point_to_gco_curve(s, id, params, got, got + 3, got + 4), -1);
        EXPECT_EQ(set_gco_curve_extents(s, id, 0.0, 1.0), -1);
        EXPECT_EQ(trim_gco_curve_to_range(s, id, 0.0, 1.0), -1);
        double length = 0;
        EXPECT_EQ(gco_curve_length(s, id, &length), -1);
    }
    EXPECT_EQ(eval_gco_curve(nullptr, 0, 1, params, 0, got), -1);

    // An arc whose type letter is unknown fails to evaluate: -1, not 0.
    static_cast<gco_conic*>(block[kArc].entity)->type = 'x';
    EXPECT_EQ(eval_gco_curve(s, kArc, 1, params, 0, got), -1);
    EXPECT_EQ(gco_curve_end_points(s, kArc, got), -1);
    static_cast<gco_conic*>(block[kArc].entity)->type = 'a';
}

TEST(CurveDispatch, EndPointsProjectionAndLength) {
    TestBlock block(kCount);
    fill(block);
    gco_data* s = block.slots();
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(s, kArc, ends), 0);
    const double arc_ends[6] = {2, 0, 0, 2 * std::cos(2.0), 2 * std::sin(2.0), 0};
    expect_entries(ends, arc_ends, 6);
    ASSERT_EQ(gco_curve_end_points(s, kString, ends), 0);
    const double string_ends[6] = {0, 0, 0, 4, 2, 0};   // the first and last point of the first section
    expect_entries(ends, string_ends, 6);
    ASSERT_EQ(gco_curve_end_points(s, kPcurve, ends), 0);
    const double line_ends[6] = {0, 0, 0, 3, 0, 0};
    expect_entries(ends, line_ends, 6);

    const double P[3] = {1.2, 0.4, 0};
    double foot[3], t = 0, d = 0;
    ASSERT_EQ(project_point_to_gco_curve(s, kPcurve, P, foot, &t, &d), 0);
    EXPECT_NEAR(t, 1.2, 1e-7);
    ASSERT_EQ(project_point_to_gco_curve(s, kString, P, foot, &t, &d), 0);
    EXPECT_NEAR(t, 0.3, 1e-12);
    ASSERT_EQ(project_point_to_gco_curve(s, kArc, P, foot, &t, &d), 0);
    EXPECT_NEAR(t, std::atan2(0.4, 1.2), 1e-12);
    EXPECT_EQ(project_point_to_gco_curve(s, kComposite, P, foot, &t, &d), -1);

    double length = 0;
    ASSERT_EQ(gco_curve_length(s, kArc, &length), 0);
    EXPECT_NEAR(length, 4.0, 1e-12);
    ASSERT_EQ(gco_curve_length(s, kString, &length), 0);
    EXPECT_NEAR(length, 6.0, 1e-12);
    ASSERT_EQ(gco_curve_length(s, kPcurve, &length), 0);
    EXPECT_NEAR(length, 3.0, 1e-12);
    ASSERT_EQ(gco_curve_length(s, kComposite, &length), 0);
    EXPECT_NEAR(length, 13.0, 1e-12);
}

TEST(CurveDispatch, ExtentsAndTheirMessages) {
    TestBlock block(kCount);
    fill(block);
    gco_data* s = block.slots();
    double a = -1, b = -1;
    ASSERT_EQ(get_gco_curve_extents(s, kArc, &a, &b), 0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);
    ASSERT_EQ(get_gco_curve_extents(s, kString, &a, &b), 0);   // whatever its number of points
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.0);
    ASSERT_EQ(get_gco_curve_extents(s, kPcurve, &a, &b), 0);
    EXPECT_EQ(b, 3.0);
    {
        ProgressCapture capture;
        EXPECT_EQ(get_gco_curve_extents(s, kComposite, &a, &b), -1);
        EXPECT_EQ(capture.text(), "Error in definition of curve extents- unsupported curve type 44\n");
    }
    {
        ProgressCapture capture;
        EXPECT_EQ(get_gco_curve_extents(s, kPlane, &a, &b), -1);
        EXPECT_EQ(capture.text(), "Error in definition of curve extents- unsupported curve type 22\n");
    }
}

TEST(CurveDispatch, RangeEdits) {
    TestBlock block(kCount);
    fill(block);
    gco_data* s = block.slots();
    // A two-point string becomes that piece of its line.
    const double two[6] = {0, 0, 0, 4, 0, 0};
    gco_string* string = create_string(301, 2, two, 304);
    block.put(kFree, GCO_STRING, string);
    ASSERT_EQ(set_gco_curve_extents(s, kFree, 0.25, 0.5), 0);
    const double piece[6] = {1, 0, 0, 2, 0, 0};
    expect_entries(string->sections[0].points, piece, 6);

    // The pcurve: set_ rebases, trim_ keeps the parameter values.
    ASSERT_EQ(trim_gco_curve_to_range(s, kPcurve, 0.5, 2.5), 0);
    double a = 0, b = 0;
    ASSERT_EQ(get_pcurve_extents(static_cast<gco_pcurve*>(block[kPcurve].entity), &a, &b), 0);
    EXPECT_NEAR(a, 0.5, 1e-15);
    EXPECT_NEAR(b, 2.5, 1e-15);
    ASSERT_EQ(set_gco_curve_extents(s, kPcurve, 1.0, 2.0), 0);
    ASSERT_EQ(get_pcurve_extents(static_cast<gco_pcurve*>(block[kPcurve].entity), &a, &b), 0);
    EXPECT_NEAR(a, 0.0, 1e-15);
    EXPECT_NEAR(b, 1.0, 1e-15);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(s, kPcurve, ends), 0);
    EXPECT_NEAR(ends[0], 1.0, 1e-12);
    EXPECT_NEAR(ends[3], 2.0, 1e-12);
}

TEST(CurveDispatch, TrimAtOneEnd) {
    struct Case {
        double x;
        int side;
        double start, end;   // range afterwards
    };
    const Case cases[] = {
        {0.5, 0, 0.5, 2.0}, {1.5, 0, 0.0, 2.0}, {1e-7, 0, 0.0, 2.0},   // start: first half, beyond eps
        {1.5, 1, 0.0, 1.5}, {0.5, 1, 0.0, 2.0}, {2.0 - 1e-7, 1, 0.0, 2.0},
        {0.5, 2, 0.0, 2.0},                                             // no such side
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        TestBlock block(kCount);
        fill(block);
        EXPECT_EQ(trim_gco_curve_at(block.slots(), kArc, k.x, k.side), 0);
        auto arc = static_cast<gco_conic*>(block[kArc].entity);
        EXPECT_EQ(arc->start_angle, k.start);
        EXPECT_EQ(arc->end_angle, k.end);
    }
    // A range that cannot be read: nothing done, 0 (after the messages).
    TestBlock block(kCount);
    fill(block);
    ProgressCapture capture;
    EXPECT_EQ(trim_gco_curve_at(block.slots(), kComposite, 0.5, 0), 0);
}

TEST(CurveDispatch, ReverseAndSplit) {
    TestBlock block(kCount + 2);
    fill(block);
    gco_data* s = block.slots();
    reverse_gco_curve(&s[kString]);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(s, kString, ends), 0);
    const double reversed[6] = {4, 2, 0, 0, 0, 0};
    expect_entries(ends, reversed, 6);
    reverse_gco_curve(&s[kPcurve]);
    ASSERT_EQ(gco_curve_end_points(s, kPcurve, ends), 0);
    EXPECT_EQ(ends[0], 3.0);
    auto cc = static_cast<gco_comp_crv*>(block[kComposite].entity);
    const std::vector<int32_t> directions(cc->directions, cc->directions + 3);
    reverse_gco_curve(&s[kComposite]);   // left unchanged
    EXPECT_EQ(std::vector<int32_t>(cc->directions, cc->directions + 3), directions);
    reverse_gco_curve(nullptr);

    ASSERT_EQ(split_gco_curve_in_two(s, kArc, kFree), 0);
    EXPECT_EQ(static_cast<gco_conic*>(block[kFree].entity)->start_angle, 1.0);
    ASSERT_EQ(split_gco_curve_in_two(s, kPcurve, kCount), 0);
    EXPECT_EQ(block[kCount].header->entity_type, GCO_PCURVE);
    EXPECT_EQ(split_gco_curve_in_two(s, kComposite, kCount + 1), -1);
}

// A split at a parameter leaves the piece up to it in the curve's slot and
// puts the rest, with the slot's he_id, into the new one: for the arc, the
// string of three points (cut on its second span) and the pcurve. Another
// type, or a parameter not inside the range, changes nothing.
TEST(CurveDispatch, SplitAtAParameter) {
    TestBlock block(kCount + 3);
    fill(block);
    gco_data* s = block.slots();
    ASSERT_EQ(surface_edge_split(s, kArc, kFree, 1.25), 0);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(block[kArc].entity)->end_angle, 1.25);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(block[kFree].entity)->start_angle, 1.25);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(block[kFree].entity)->end_angle, 2.0);
    EXPECT_EQ(block[kFree].he_id, block[kArc].he_id);

    // Three quarters of the string's points: (4, 1, 0) on its second span.
    ASSERT_EQ(surface_edge_split(s, kString, kCount, 0.75), 0);
    double a[6], b[6];
    ASSERT_EQ(gco_curve_end_points(s, kString, a), 0);
    ASSERT_EQ(gco_curve_end_points(s, kCount, b), 0);
    const double first[6] = {0, 0, 0, 4, 1, 0}, second[6] = {4, 1, 0, 4, 2, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(a[k], first[k], 1e-12) << k;
        EXPECT_NEAR(b[k], second[k], 1e-12) << k;
    }
    EXPECT_EQ(static_cast<gco_string*>(block[kString].entity)->sections[0].num_points, 3);

    // The pcurve over [0, 3] cut at 1.2 keeps its parameters on both sides.
    ASSERT_EQ(surface_edge_split(s, kPcurve, kCount + 1, 1.2), 0);
    double r0 = 0, r1 = 0;
    ASSERT_EQ(get_gco_curve_extents(s, kPcurve, &r0, &r1), 0);
    EXPECT_NEAR(r0, 0.0, 1e-12);
    EXPECT_NEAR(r1, 1.2, 1e-12);
    ASSERT_EQ(get_gco_curve_extents(s, kCount + 1, &r0, &r1), 0);
    EXPECT_NEAR(r0, 1.2, 1e-12);
    EXPECT_NEAR(r1, 3.0, 1e-12);
    ASSERT_EQ(gco_curve_end_points(s, kCount + 1, b), 0);
    EXPECT_NEAR(b[0], 1.2, 1e-12);
    EXPECT_NEAR(b[3], 3.0, 1e-12);

    // Refused: parameters at or beyond the ends, no curve, a composite curve,
    // a plane, the same slot twice.
    const double arc_end = static_cast<gco_conic*>(block[kArc].entity)->end_angle;
    for (double t : {0.0, 1.25, 3.0, std::nan("")}) EXPECT_EQ(surface_edge_split(s, kArc, kCount + 2, t), -1) << t;
    for (int id : {static_cast<int>(kComposite), static_cast<int>(kPlane), kCount + 2})
        EXPECT_EQ(surface_edge_split(s, id, kCount + 2, 0.5), -1) << id;
    EXPECT_EQ(surface_edge_split(s, kArc, kArc, 0.5), -1);
    EXPECT_EQ(block[kCount + 2].entity, nullptr);
    EXPECT_EQ(static_cast<gco_conic*>(block[kArc].entity)->end_angle, arc_end);
}

TEST(CurveDispatch, Generators) {
    const std::vector<double> sp = unit_weights({0, 0, 0, 1, 2, 0, 3, 0, 1, 4, 1, 1});
    gco_pcurve* bspline = create_pcurve(700, 2, 4, sp.data());
    gco_generator* g = create_generator(1200, GCO_PCURVE, static_cast<void*>(&bspline));
    ASSERT_NE(g, nullptr);
    gco_pcurve* copy = nullptr;
    ASSERT_EQ(generator_to_pcurve(g, &copy), 0);
    EXPECT_EQ(copy->type, 'n');
    EXPECT_EQ(copy->trim_flag, 0);
    EXPECT_EQ(copy->extents[0], 0.0);
    EXPECT_EQ(copy->extents[1], 2.0);
    EXPECT_EQ(static_cast<gco_pcurve*>(g->object)->type, 's');   // the generator's own is unchanged
    const double f[3] = {0.0, 0.4, 1.0};
    double a[9], b[9];
    ASSERT_EQ(generator_eval(g, 3, f, 1, a), 0);
    ASSERT_EQ(eval_pcurve(copy, 3, f, 1, b), 0);
    expect_entries(a, b, 9);
    double s = 0, e = 0;
    ASSERT_EQ(get_generator_extents(g, &s, &e), 0);
    EXPECT_EQ(e, 2.0);
    const double P[3] = {2.0, 1.0, 0.5};
    double foot[3], t = 0, d = 0;
    ASSERT_EQ(generator_closest_param(g, P, foot, &t, &d), 0);
    free_pcurve(&copy);
    free_generator(&g);
    free_pcurve(&bspline);

    // A conic gives the exact rational curve, a string a degree-1 one.
    gco_conic* arc = create_conic(200, kOrigin, 1.0, 0.0, kPi, kIdentity);
    gco_generator* ga = create_generator(1200, GCO_CONIC, static_cast<void*>(&arc));
    ASSERT_EQ(generator_to_pcurve(ga, &copy), 0);
    EXPECT_EQ(copy->rational, 1);
    EXPECT_EQ(copy->npoints, 7);
    free_pcurve(&copy);
    free_generator(&ga);
    free_conic(&arc);
    gco_string* str = create_string(301, 3, kStringPoints, 304);
    gco_generator* gs = create_generator(1200, GCO_STRING, static_cast<void*>(&str));
    ASSERT_EQ(generator_to_pcurve(gs, &copy), 0);
    EXPECT_EQ(copy->degree, 1);
    free_pcurve(&copy);
    ASSERT_EQ(get_generator_extents(gs, &s, &e), 0);
    EXPECT_EQ(e, 1.0);
    free_generator(&gs);
    free_string(&str);

    // A generator holding a point is no curve.
    gco_generator* gp = create_generator(-1);
    EXPECT_EQ(generator_eval(gp, 1, f, 0, a), -1);
    EXPECT_EQ(generator_closest_param(gp, P, foot, &t, &d), -1);
    EXPECT_EQ(generator_to_pcurve(gp, &copy), -1);
    EXPECT_EQ(copy, nullptr);
    {
        ProgressCapture capture;
        EXPECT_EQ(get_generator_extents(gp, &s, &e), -1);
        EXPECT_EQ(capture.text(), "Error in definition of generator extents- unsupported generator curve type 1\n");
    }
    free_generator(&gp);
}

TEST(CompositeCurve, ParametersMapOntoMembers) {
    struct Case {
        double t;
        int flag;
        int member;   // slot of the member reached
        double u;     // its relative parameter
    };
    // Members: arc, string (reversed), pcurve.
    const Case cases[] = {
        {0.5, 1, kString, 0.5},   // t = 0.5 of three members: member 1 at 0.5 (1 - 0.5)
        {1.0, 1, kPcurve, 1.0},   // the end: member 2 at 1
        {0.1, 1, kArc, 0.3},
        {2.5, 0, kPcurve, 0.5},
        {7.0, 0, kPcurve, 1.0},   // beyond the end: the last member's end
        {1.25, 0, kString, 0.75},
        {-0.5, 0, kArc, -0.5},    // between -1 and 0: the first member, negative u
    };
    TestBlock block(kCount);
    fill(block);
    gco_data* s = block.slots();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        double got[6], want[6];
        ASSERT_EQ(eval_comp_crv(s, kComposite, 1, &k.t, k.flag, got), 0);
        ASSERT_EQ(eval_gco_curve(s, k.member, 1, &k.u, 1, want), 0);
        expect_entries(got, want, 3);
        // Derivatives are the member's own, neither scaled nor negated.
        ASSERT_EQ(eval_comp_crv_derivs(s, kComposite, 1, &k.t, k.flag, got), 0);
        ASSERT_EQ(eval_gco_curve_derivs(s, k.member, 1, &k.u, 1, want), 0);
        expect_entries(got, want, 6);
        ASSERT_EQ(eval_gco_curve(s, kComposite, 1, &k.t, k.flag, got), 0);
        ASSERT_EQ(eval_gco_curve_derivs(s, kComposite, 1, &k.t, k.flag, got), 0);
    }
    // A reversed last member: t = 1 reaches it at 0.
    TestBlock other(kCount);
    fill(other, {1, 1, -1});
    const double one = 1.0;
    double got[3], want[3];
    const double zero = 0.0;
    ASSERT_EQ(eval_comp_crv(other.slots(), kComposite, 1, &one, 1, got), 0);
    ASSERT_EQ(eval_gco_curve(other.slots(), kPcurve, 1, &zero, 1, want), 0);
    expect_entries(got, want, 3);
}

TEST(CompositeCurve, EndPointsAndLength) {
    TestBlock block(kCount + 1);
    fill(block);
    gco_data* s = block.slots();
    double ends[6];
    ASSERT_EQ(comp_crv_end_points(s, kComposite, ends), 0);
    const double both[6] = {2, 0, 0, 3, 0, 0};
    expect_entries(ends, both, 6);
    ASSERT_EQ(gco_curve_end_points(s, kComposite, ends), 0);
    expect_entries(ends, both, 6);
    // A single reversed member: its end is the start.
    block.put(kCount, GCO_COMP_CRV, composite({kString}, {-1}));
    ASSERT_EQ(comp_crv_end_points(s, kCount, ends), 0);
    const double reversed[6] = {4, 2, 0, 0, 0, 0};
    expect_entries(ends, reversed, 6);
    double length = 0;
    ASSERT_EQ(comp_crv_length(s, kCount, &length), 0);
    EXPECT_NEAR(length, 6.0, 1e-12);
}

TEST(CompositeCurve, RefusedMembersAndParameters) {
    TestBlock block(kCount + 3);
    fill(block);
    gco_data* s = block.slots();
    double out[6] = {0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double t : {-1.0, -1.5, nan}) {
        EXPECT_EQ(eval_comp_crv(s, kComposite, 1, &t, 0, out), -1) << t;
        EXPECT_EQ(eval_comp_crv_derivs(s, kComposite, 1, &t, 0, out), -1) << t;
    }
    // A member id that names no curve, a composite with no members, and a
    // composite that holds itself.
    block.put(kCount, GCO_COMP_CRV, composite({kArc, -3}, {1, 1}));
    const double late = 1.5;
    EXPECT_EQ(eval_comp_crv(s, kCount, 1, &late, 0, out), -1);
    EXPECT_EQ(comp_crv_end_points(s, kCount, out), -1);
    double length = 0;
    EXPECT_EQ(comp_crv_length(s, kCount, &length), -1);
    block.put(kCount + 1, GCO_COMP_CRV, create_comp_crv(0));
    EXPECT_EQ(eval_comp_crv(s, kCount + 1, 1, &late, 0, out), -1);
    EXPECT_EQ(comp_crv_end_points(s, kCount + 1, out), -1);
    EXPECT_EQ(comp_crv_length(s, kCount + 1, &length), -1);
    // Its end lies in itself at its end, again and again.
    block.put(kCount + 2, GCO_COMP_CRV, composite({kArc, kCount + 2}, {1, 1}));
    const double end = 2.0;
    EXPECT_EQ(eval_comp_crv(s, kCount + 2, 1, &end, 0, out), -1);
    EXPECT_EQ(comp_crv_end_points(s, kCount + 2, out), -1);
    EXPECT_EQ(comp_crv_length(s, kCount + 2, &length), -1);
    // The slot must hold a composite curve.
    EXPECT_EQ(eval_comp_crv(s, kArc, 1, &late, 0, out), -1);
}
