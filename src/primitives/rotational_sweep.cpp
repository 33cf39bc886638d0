// The rotational sweep primitive as a B-rep entity block (see
// rotational_sweep.h).
#include "primitives/rotational_sweep.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/curve_transforms.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_simplification.h"
#include "geometry/curve_moves.h"
#include "geometry/pcurve_trim.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/revolution_faces.h"
#include "geometry/finite_values.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Samples per profile curve for the test that the profile keeps to one side
// of the axis.
constexpr int kSideSamples = 16;

enum class Range { full_turn, over_half_turn, up_to_half_turn };

// What every solution of one primitive shares.
struct Sweep {
    gco_data* model = nullptr;
    double O[3], A[3];           // axis point and unit direction
    double D[3], N[3];           // radial direction in the contour plane, contour normal
    double co[3], cu[3], cv[3];  // contour plane
    bool closed = true;
    Range range = Range::full_turn;
    int G = 2, P = 2;                         // angles of the route and pieces between them
    double angle[3] = {0, 0, 0};              // rotation of each angle's copy
    double from[2] = {0, 0}, to[2] = {0, 0};  // each piece's angles
    gco_transform turn[3];                    // rotation to each angle
};

// The transform that turns right-handed about the axis by theta: with L the
// matrix of rows D, A, N and Rot the turn in that frame, M = L^T Rot L and
// t = O - O M, so that p maps to p M + t.
gco_transform axis_rotation_transform(const Sweep& w, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    const double rot[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    const double* L[3] = {w.D, w.A, w.N};
    gco_transform t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double m = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) m += L[k][i] * rot[k][l] * L[l][j];
            t.matrix[3 * i + j] = m;
        }
    for (int j = 0; j < 3; ++j) {
        t.translation[j] = w.O[j];
        for (int i = 0; i < 3; ++i) t.translation[j] -= w.O[i] * t.matrix[3 * i + j];
    }
    return t;
}

void apply_transform(const gco_transform& t, const double p[3], double out[3]) {
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * t.matrix[j] + p[1] * t.matrix[3 + j] + p[2] * t.matrix[6 + j] + t.translation[j];
}

// The signed distance of p from the axis along D, and its foot on the axis.
double radial(const Sweep& w, const double p[3], double foot[3] = nullptr) {
    double op[3];
    vector_between_points(p, w.O, op);
    if (foot) {
        const double h = dot3(op, w.A);
        for (int j = 0; j < 3; ++j) foot[j] = w.O[j] + h * w.A[j];
    }
    return dot3(op, w.D);
}

// The record, the frame and the route; -1 after a message.
int read_sweep(const prswp* record, gco_data* model, Sweep* w) {
    w->model = model;
    const cont_def* contour = record->contour;
    if (!all_finite(record->axis_point, 3) || !all_finite(record->axis_dir, 3) ||
        !all_finite(contour->frame, 9) || !std::isfinite(record->angle1.value) ||
        !std::isfinite(record->angle2.value)) {
        log_error(
            "Error in rotational sweep - axis, contour plane or angles are "
            "not finite\n");
        return -1;
    }
    for (int j = 0; j < 3; ++j) {
        w->O[j] = record->axis_point[j];
        w->A[j] = record->axis_dir[j];
        w->co[j] = contour->frame[j];
        w->cu[j] = contour->frame[3 + j];
        w->cv[j] = contour->frame[6 + j];
    }
    double uxv[3];
    cross_product(w->cu, w->cv, uxv);
    if (normalise_vector(w->A) != 0 || unit_cross_product(w->cu, w->cv, w->N, 1e-9) != 0 ||
        unit_cross_product(w->A, uxv, w->D, 1e-9) != 0) {
        log_error("Error in rotational sweep - axis or contour plane is not defined\n");
        return -1;
    }
    // The profile lies in the contour plane and is turned about the axis:
    // the axis must lie in that plane, or the frame (D, A, N) is not
    // orthonormal and the faces would not meet.
    double offset[3];
    vector_between_points(w->O, w->co, offset);
    if (std::fabs(dot3(w->A, w->N)) > 1e-6 || std::fabs(dot3(offset, w->N)) > 0.001 / run_unit_scale()) {
        log_error(
            "Error in rotational sweep - the axis does not lie in the "
            "contour plane\n");
        return -1;
    }
    const double a0 = record->angle1.value, R = record->angle2.value - record->angle1.value;
    if (!(R > 1e-6) || R > 2.0 * kPi + 0.01) {
        log_error(
            "Error in rotational sweep - sweep angle %g from %g to %g is not "
            "above zero and at most a full turn\n",
            R, record->angle1.value, record->angle2.value);
        return -1;
    }
    if (std::fabs(R - 2.0 * kPi) < 0.01) {
        // A full turn: two half turns from the contour plane whatever the
        // start angle; the seam copies lie at 0 and pi so that they bound the
        // half-turn faces exactly.
        w->range = Range::full_turn;
        w->G = 2, w->P = 2;
        w->angle[0] = 0.0, w->angle[1] = kPi;
        w->from[0] = 0.0, w->to[0] = kPi, w->from[1] = kPi, w->to[1] = 2.0 * kPi;
    } else if (R > kPi) {
        w->range = Range::over_half_turn;
        w->G = 3, w->P = 2;
        w->angle[0] = a0, w->angle[1] = a0 + R / 2.0, w->angle[2] = record->angle2.value;
        w->from[0] = a0, w->to[0] = a0 + R / 2.0, w->from[1] = a0 + R / 2.0, w->to[1] = record->angle2.value;
    } else {
        w->range = Range::up_to_half_turn;
        w->G = 2, w->P = 1;
        w->angle[0] = a0, w->angle[1] = record->angle2.value;
        w->from[0] = a0, w->to[0] = record->angle2.value;
    }
    for (int g = 0; g < w->G; ++g) w->turn[g] = axis_rotation_transform(*w, w->angle[g]);
    return 0;
}

// One contour solution on its way into the block.
struct Group {
    Sweep w;                       // the shared frame, turned to this profile's winding
    int32_t index = 0;             // the solution's index in the contour
    const int32_t* ids = nullptr;  // its profile curves
    int32_t n = 0;
    bool closed = true;
    int32_t s0 = 0, s1 = 0, k = 0;               // open ends off the axis
    std::vector<double> pts;                     // P_0 .. P_(n-1) (closed) or P_n (open), after the snap
    double foot[2][3] = {{0, 0, 0}, {0, 0, 0}};  // F_0 and F_n
    int32_t s = 1;                               // side sign and face sense
    double x[3],
        y[3];  // arc frame: angle 0 towards the profile, growing with the sweep
    // Layout.
    int32_t L = 0, m = 0, fp = 0, F = 0, E = 0, V = 0, c = 0, q = 0, base = 0;
    bool partial = false;

    const double* point(int32_t i) const { return &pts[3 * static_cast<size_t>(i)]; }
    bool on_axis(int32_t i) const { return !closed && ((i == 0 && !s0) || (i == n && !s1)); }
    int32_t size() const { return q + V; }
};

// The slot helpers of one group (every id is a block index).
struct Layout {
    const Sweep& w;
    const Group& g;

    int32_t face_of(int32_t piece, int32_t r) const {
        if (!g.closed && !g.partial && piece == 1) return g.base + 2 + 2 * (g.n + g.k) + 2 * (r - g.s0);
        return g.base + 2 + 2 * (piece * g.fp + r);
    }
    // The face of chain member p (a profile curve, or a radial line) in a piece.
    int32_t member_face(int32_t piece, int32_t p) const {
        return face_of(piece, !g.closed && !g.partial ? g.s0 + p : p);
    }
    int32_t start_cap() const { return g.base + 2 + 2 * w.P * g.fp; }
    int32_t end_cap() const { return start_cap() + 2; }
    // The chain member of profile curve i.
    int32_t member(int32_t i) const { return g.partial && !g.closed ? g.s0 + i : i; }
    int32_t chain_edge(int32_t angle, int32_t p) const { return g.base + g.c + angle * (g.L + g.m) + p; }
    int32_t circle_index(int32_t i) const { return g.closed ? i % g.n : i - 1 + g.s0; }
    int32_t circle_edge(int32_t piece, int32_t i) const {
        if (g.on_axis(i)) return 0;
        return g.base + g.c + piece * (g.L + g.m) + g.L + circle_index(i);
    }
    int32_t axis_edge() const { return g.base + g.c + w.G * g.L + w.P * g.m; }
    int32_t feet_base() const { return g.base + g.q + g.n + 1 + (w.G - 1) * g.m; }
    int32_t axis_vertex(int end) const {
        if (end == 0) return g.s0 ? feet_base() : g.base + g.q;
        return g.s1 ? feet_base() + g.s0 : g.base + g.q + g.n;
    }
    int32_t vertex(int32_t angle, int32_t i) const {
        if (g.closed) return g.base + g.q + angle * g.n + (i % g.n);
        if (g.on_axis(i)) return axis_vertex(i == 0 ? 0 : 1);
        if (angle == 0) return g.base + g.q + i;
        return g.base + g.q + g.n + 1 + (angle - 1) * g.m + circle_index(i);
    }
    // Faces on either side of point i within a piece. An open profile's
    // piece lists its faces as [start disc or sector], the profile curves,
    // [end disc or sector], so curve i has position s0 + i; a full turn has
    // its two discs in the first piece only.
    int32_t face_before(int32_t piece, int32_t i) const {
        if (g.closed) return member_face(piece, (i + g.n - 1) % g.n);
        if (!g.partial && i == 0) return face_of(0, 0);
        return face_of(piece, g.s0 + i - 1);
    }
    int32_t face_after(int32_t piece, int32_t i) const {
        if (g.closed) return member_face(piece, i % g.n);
        if (!g.partial && i == g.n) return face_of(0, g.s0 + g.n);
        return face_of(piece, g.s0 + i);
    }
};

void layout_group(const Sweep& w, Group* g) {
    g->partial = w.range != Range::full_turn;
    if (g->closed) {
        g->L = g->n, g->m = g->n, g->fp = g->n;
        g->F = w.P * g->n + (g->partial ? 2 : 0);
    } else {
        g->k = g->s0 + g->s1;
        g->m = g->n - 1 + g->k;
        g->L = g->partial ? g->n + g->k : g->n;
        g->fp = g->n + g->k;
        g->F = g->partial ? w.P * g->fp + 2 : 2 * g->n + g->k;
    }
    g->c = 1 + 2 * g->F;
    g->E = w.G * g->L + w.P * g->m + (!g->closed && g->partial ? 1 : 0);
    g->q = g->c + 2 * g->E;
    if (g->closed)
        g->V = w.G * g->n;
    else
        g->V = g->n + 1 + (w.G - 1) * g->m + (g->partial ? g->k : 0);
}

// Profile curve kinds that can be swept.
bool supported_curve(gco_data* model, int32_t id) {
    const int32_t type = slot_entity_type(model, id);
    if (type == GCO_CONIC) return static_cast<const gco_conic*>(model[id].entity)->type == 'a';
    return type == GCO_STRING || type == GCO_PCURVE;
}

// Moves the end (0 start, 1 end) of the model's curve id onto F: a string's
// first or last point of its first section, a pcurve's first or last pole
// (trimmed first when it is trimmed). An arc cannot reach a point off its
// circle: it becomes its exact rational pcurve in the model slot, whose end
// pole is then moved, so that the edge curve and the surface generator end
// on the pole vertex. -1 when that conversion fails.
int snap_profile_end_to_axis(int end, gco_data* model, int32_t id, const double F[3]) {
    int32_t type = slot_entity_type(model, id);
    if (type == GCO_CONIC) {
        auto* arc = static_cast<gco_conic*>(model[id].entity);
        gco_pcurve* curve = nullptr;
        if (conic_to_nurbs_pcurve(arc, &curve) != 0 || curve == nullptr) return -1;
        if (replace_gco_entity(model, id, GCO_PCURVE, curve) != 0) {
            free_pcurve(&curve);
            return -1;
        }
        type = GCO_PCURVE;
    }
    if (type == GCO_STRING) {
        auto* s = static_cast<gco_string*>(model[id].entity);
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 1) return 0;
        double* p = s->sections[0].points + (end ? 3 * (s->sections[0].num_points - 1) : 0);
        for (int j = 0; j < 3; ++j) p[j] = F[j];
    } else if (type == GCO_PCURVE) {
        auto* curve = static_cast<gco_pcurve*>(model[id].entity);
        if (curve->trim_flag) {
            trim_pcurve(&curve);
            model[id].entity = curve;
        }
        if (!curve || curve->npoints < 1) return 0;
        double* p = curve->points + (end ? 4 * (curve->npoints - 1) : 0);
        for (int j = 0; j < 3; ++j) p[j] = F[j] - curve->origin[j];
        free_pcurve_data(&curve->samples);  // the pole moved: the sample table no longer holds
    }
    return 0;
}

// Reads, checks and prepares one solution's profile; -1 after a message.
// The area that the profile encloses (an open one closed along the axis
// through the feet of its ends), signed counter-clockwise in the axes (D, A)
// of the contour plane.
int profile_winding_area(const Sweep& w, const Group& g, double* area) {
    std::vector<double> loop;
    double t[kSideSamples];
    for (int k = 0; k < kSideSamples; ++k) t[k] = static_cast<double>(k) / kSideSamples;
    for (int32_t i = 0; i < g.n; ++i) {
        double samples[3 * kSideSamples];
        if (eval_gco_curve(w.model, g.ids[i], kSideSamples, t, 1, samples) != 0) return -1;
        loop.insert(loop.end(), samples, samples + 3 * kSideSamples);
    }
    if (!g.closed) {
        loop.insert(loop.end(), g.point(g.n), g.point(g.n) + 3);
        loop.insert(loop.end(), g.foot[1], g.foot[1] + 3);
        loop.insert(loop.end(), g.foot[0], g.foot[0] + 3);
    }
    const size_t m = loop.size() / 3;
    double sum = 0.0;
    for (size_t k = 0; k < m; ++k) {
        const double* a = &loop[3 * k];
        const double* b = &loop[3 * ((k + 1) % m)];
        double oa[3], ob[3];
        vector_between_points(a, w.O, oa);
        vector_between_points(b, w.O, ob);
        sum += dot3(oa, w.D) * dot3(ob, w.A) - dot3(ob, w.D) * dot3(oa, w.A);
    }
    *area = 0.5 * sum;
    return 0;
}

int prepare_group(const Sweep& shared, const cont_sol* solution, Group* g) {
    g->w = shared;
    Sweep& w = g->w;
    const cont_dom* dom = solution->doms[0];
    if (!dom || dom->curve_count <= 0 || !dom->curves) {
        log_error("Error in rotational sweep - contour solution %d has no curve\n", g->index + 1);
        return -1;
    }
    g->ids = dom->curves;
    g->n = dom->curve_count;
    for (int32_t i = 0; i < g->n; ++i)
        if (!supported_curve(w.model, g->ids[i])) {
            log_error("Unsupported curve type %d\n", slot_entity_type(w.model, g->ids[i]));
            return -1;
        }
    const double tol = 0.001 / run_unit_scale();
    // The ends of every curve; each must start where the one before ends.
    std::vector<double> ends(6 * static_cast<size_t>(g->n));
    const double fractions[2] = {0.0, 1.0};
    for (int32_t i = 0; i < g->n; ++i)
        if (eval_gco_curve(w.model, g->ids[i], 2, fractions, 1, &ends[6 * i]) != 0 || !all_finite(&ends[6 * i], 6)) {
            log_error("Error in rotational sweep - profile curve %d cannot be evaluated\n", g->ids[i]);
            return -1;
        }
    const int32_t joins = g->closed ? g->n : g->n - 1;
    for (int32_t i = 0; i < joins; ++i) {
        const double* end = &ends[6 * i + 3];
        const double* next = &ends[6 * ((i + 1) % g->n)];
        double gap[3];
        vector_between_points(end, next, gap);
        if (!(std::sqrt(dot3(gap, gap)) <= 10.0 * tol)) {
            log_error(
                "Error in rotational sweep - profile curve %d does not join "
                "the next one\n",
                g->ids[i]);
            return -1;
        }
    }
    const int32_t points = g->closed ? g->n : g->n + 1;
    g->pts.resize(3 * static_cast<size_t>(points));
    for (int32_t i = 0; i < g->n; ++i)
        for (int j = 0; j < 3; ++j) g->pts[3 * i + j] = ends[6 * i + j];
    if (!g->closed)
        for (int j = 0; j < 3; ++j) g->pts[3 * g->n + j] = ends[6 * (g->n - 1) + 3 + j];

    if (!g->closed) {
        // Ends within 0.25 mm of the axis are moved onto it.
        const double near = 0.25 / run_unit_scale();
        for (int end = 0; end < 2; ++end) {
            const int32_t i = end ? g->n : 0;
            double F[3];
            const bool off = std::fabs(radial(w, g->point(i), F)) >= near;
            (end ? g->s1 : g->s0) = off ? 1 : 0;
            for (int j = 0; j < 3; ++j) g->foot[end][j] = F[j];
            if (!off) {
                if (snap_profile_end_to_axis(end, w.model, g->ids[end ? g->n - 1 : 0], F) != 0) {
                    log_error("Error - profile curve %d cannot be moved onto the axis\n", g->ids[end ? g->n - 1 : 0]);
                    return -1;
                }
                for (int j = 0; j < 3; ++j) g->pts[3 * i + j] = F[j];
            }
        }
    }
    // The faces below face out of the solid for a profile that runs
    // counter-clockwise in the axes (D, A). A profile that runs the other way
    // is taken in the mirrored contour frame (v, the normal and D negated),
    // in which it runs counter-clockwise; the turns about the axis stay the
    // same, as D x A is still the normal.
    double area = 0.0;
    if (profile_winding_area(w, *g, &area) != 0) {
        log_error("Error in rotational sweep - profile of contour solution %d cannot be evaluated\n", g->index + 1);
        return -1;
    }
    if (area < 0.0) {
        for (int j = 0; j < 3; ++j) {
            w.cv[j] = -w.cv[j];
            w.N[j] = -w.N[j];
            w.D[j] = -w.D[j];
        }
        for (int a = 0; a < w.G; ++a) w.turn[a] = axis_rotation_transform(w, w.angle[a]);
    }
    // The reference point for the side: P_0 of a closed profile, the middle
    // of the first curve's chord of an open one, or the middle of a single
    // curve with both ends on the axis.
    double Q[3];
    if (g->closed) {
        for (int j = 0; j < 3; ++j) Q[j] = g->pts[j];
    } else if (g->n == 1 && !g->s0 && !g->s1) {
        const double half = 0.5;
        if (eval_gco_curve(w.model, g->ids[0], 1, &half, 1, Q) != 0) {
            log_error("Error in rotational sweep - profile curve %d cannot be evaluated\n", g->ids[0]);
            return -1;
        }
    } else {
        for (int j = 0; j < 3; ++j) Q[j] = 0.5 * (g->pts[j] + g->pts[3 + j]);
    }
    // A reference point on the axis says nothing of the side: the profile
    // point farthest from the axis does.
    double r_side = radial(w, Q);
    for (int32_t i = 0; std::fabs(r_side) <= tol && i < points; ++i)
        for (int32_t j = i; j < points; ++j)
            if (std::fabs(radial(w, g->point(j))) > std::fabs(r_side)) r_side = radial(w, g->point(j));
    g->s = r_side > 0.0 ? -1 : 1;
    // The whole profile keeps to that side, its points off the axis but for
    // an open profile's ends: a profile across the axis would sweep a solid
    // through itself, and a circle of no radius is no edge.
    const double side = -g->s;
    double sample_t[kSideSamples + 1];
    for (int k = 0; k <= kSideSamples; ++k) sample_t[k] = static_cast<double>(k) / kSideSamples;
    for (int32_t i = 0; i < g->n; ++i) {
        double samples[3 * (kSideSamples + 1)];
        if (eval_gco_curve(w.model, g->ids[i], kSideSamples + 1, sample_t, 1, samples) != 0) {
            log_error("Error in rotational sweep - profile curve %d cannot be evaluated\n", g->ids[i]);
            return -1;
        }
        for (int k = 0; k <= kSideSamples; ++k)
            if (side * radial(w, samples + 3 * k) < -tol) {
                log_error("Error in rotational sweep - profile curve %d crosses the axis\n", g->ids[i]);
                return -1;
            }
    }
    for (int32_t i = 0; i < points; ++i)
        if (!g->on_axis(i) && !(side * radial(w, g->point(i)) > tol)) {
            log_error("Error in rotational sweep - profile point %d lies on the axis\n", i + 1);
            return -1;
        }
    for (int j = 0; j < 3; ++j) {
        g->x[j] = -g->s * w.D[j];
        g->y[j] = g->s * w.N[j];
    }
    layout_group(w, g);
    return 0;
}

// A copy of the model's curve id turned by the transform (left unmoved when
// identity) into slot id of the block: an arc stays an arc, a string a
// string, a pcurve is rebased and becomes an arc when it is one within
// 0.001 mm (unless keep_pcurve).
int put_profile_copy(gco_data* block, int32_t count, int32_t slot, gco_data* model, int32_t id,
                     const gco_transform* turn, bool keep_pcurve) {
    const int32_t type = slot_entity_type(model, id);
    if (type == GCO_CONIC) {
        auto* source = static_cast<gco_conic*>(model[id].entity);
        gco_conic* copy = copy_conic(&source);
        if (copy && turn) transform_conic(turn, &copy);
        if (put_block_object(block, count, slot, GCO_CONIC, copy) == 0) return 0;
        if (copy) free_conic(&copy);
        return -1;
    }
    if (type == GCO_STRING) {
        auto* source = static_cast<gco_string*>(model[id].entity);
        gco_string* copy = copy_string(&source);
        if (copy && turn) transform_string(turn, &copy);
        if (put_block_object(block, count, slot, GCO_STRING, copy) == 0) return 0;
        if (copy) free_string(&copy);
        return -1;
    }
    if (type == GCO_PCURVE) {
        auto* source = static_cast<gco_pcurve*>(model[id].entity);
        gco_pcurve* copy = copy_pcurve(&source);
        if (!copy) return -1;
        if (turn) transform_pcurve(turn, &copy);
        rebase_pcurve_origin(copy);
        gco_conic* arc = nullptr;
        if (!keep_pcurve && pcurve_to_arc(copy, 0.001 / run_unit_scale(), &arc) == 0 && arc) {
            free_pcurve(&copy);
            if (put_block_object(block, count, slot, GCO_CONIC, arc) == 0) return 0;
            free_conic(&arc);
            return -1;
        }
        if (arc) free_conic(&arc);
        if (put_block_object(block, count, slot, GCO_PCURVE, copy) == 0) return 0;
        free_pcurve(&copy);
        return -1;
    }
    log_error("Unsupported curve type %d\n", type);
    return -1;
}

// Builds one group into the block; false after a message.
class GroupBuilder {
public:
    GroupBuilder(const Sweep& w, const Group& g, gco_data* block, int32_t count, int32_t he_id)
        : w_(w),
          g_(g),
          at_(Layout{w, g}),
          block_(block),
          count_(count),
          he_id_(he_id),
          vertex_edges_(static_cast<size_t>(g.V)),
          vertex_at_(3 * static_cast<size_t>(g.V), 0.0) {}

    bool build() { return solid() && faces() && edges() && vertices(); }

private:
    // Point i at angle index a (a foot for the radial lines' axis ends).
    void point_at(int32_t a, int32_t i, double out[3]) const {
        apply_transform(w_.turn[a], g_.point(i), out);
        if (w_.range == Range::full_turn && a == 0)
            for (int j = 0; j < 3; ++j) out[j] = g_.point(i)[j];
    }
    const gco_transform* turn_of(int32_t a) const {
        return w_.range == Range::full_turn && a == 0 ? nullptr : &w_.turn[a];
    }

    bool solid() {
        std::vector<int32_t> faces;
        for (int32_t f = 0; f < g_.F; ++f) faces.push_back(g_.base + 2 + 2 * f);
        const int32_t shell[1] = {g_.F};
        if (put_block_object(block_, count_, g_.base, GCO_BREP, create_bsolid(2400, 0, 1, shell, faces.data())) != 0)
            return false;
        block_[g_.base].he_id = he_id_;
        block_[g_.base].header->usage = 'n';
        return true;
    }

    bool put_face(int32_t face_slot, int status, int type, void* surface, void* face) {
        if (put_built_face(block_, count_, face_slot - 1, status, type, surface, face)) return true;
        log_error("Error in rotational sweep - face %d cannot be made\n", face_slot);
        return false;
    }

    bool faces() {
        const int32_t solid = g_.base;
        for (int32_t p = 0; p < w_.P; ++p) {
            const int32_t next = (p + 1) % w_.G;
            for (int32_t i = 0; i < g_.n; ++i) {
                const int32_t mem = at_.member(i);
                const int32_t edges[4] = {at_.chain_edge(p, mem), at_.circle_edge(p, i + 1),
                                          at_.chain_edge(p + 1 < w_.G ? p + 1 : next, mem), at_.circle_edge(p, i)};
                const int32_t f = at_.member_face(p, mem);
                gco_srevolution* surface = nullptr;
                gco_face* face = nullptr;
                const int status = create_revolution_face(w_.O, w_.A, w_.model, g_.ids[i], w_.from[p], w_.to[p], solid,
                                                          f - 1, edges, g_.s, &surface, &face);
                if (!put_face(f, status, GCO_SREVOLUTION, surface, face)) return false;
            }
            if (!g_.closed && g_.partial && !sectors(p)) return false;
        }
        if (!g_.closed && !g_.partial && !discs()) return false;
        return !g_.partial || caps();
    }

    // The sectors that the radial lines sweep over piece p.
    bool sectors(int32_t p) {
        const double alpha = g_.s == -1 ? w_.angle[0] : kPi + w_.angle[0];
        const double d = alpha + (w_.from[p] - w_.angle[0]), e = alpha + (w_.to[p] - w_.angle[0]);
        for (int end = 0; end < 2; ++end) {
            if (!(end ? g_.s1 : g_.s0)) continue;
            const int32_t i = end ? g_.n : 0, mem = end ? g_.L - 1 : 0;
            const int32_t edges[3] = {at_.chain_edge(p, mem), at_.circle_edge(p, i), at_.chain_edge(p + 1, mem)};
            double P0[3];
            point_at(0, i, P0);
            const int32_t f = at_.face_of(p, mem);
            gco_plane* plane = nullptr;
            gco_face* face = nullptr;
            const int status = create_axis_sector_face(w_.O, w_.A, g_.base, f - 1, edges, end ? -g_.s : g_.s, d, e, P0,
                                                       w_.D, &plane, &face);
            if (!put_face(f, status, GCO_PLANE, plane, face)) return false;
        }
        return true;
    }

    // The discs that close a full turn at the ends off the axis. Their u
    // axis points from the axis to the profile, so that the polar angle is
    // the sweep angle and the radius positive on either side.
    bool discs() {
        for (int end = 0; end < 2; ++end) {
            if (!(end ? g_.s1 : g_.s0)) continue;
            const int32_t i = end ? g_.n : 0;
            const int32_t edges[2] = {at_.circle_edge(0, i), at_.circle_edge(1, i)};
            const int32_t f = end ? at_.face_of(0, g_.s0 + g_.n) : at_.face_of(0, 0);
            gco_plane* plane = nullptr;
            gco_face* face = nullptr;
            const int status = create_axis_disc_face(w_.O, w_.A, g_.base, f - 1, edges, end ? -g_.s : g_.s, g_.point(i),
                                                     g_.x, &plane, &face);
            if (!put_face(f, status, GCO_PLANE, plane, face)) return false;
        }
        return true;
    }

    bool caps() {
        // The lines that close an open profile's caps, in the contour plane.
        gco_string* lead = nullptr;
        gco_string* second = nullptr;
        gco_string* closing = nullptr;
        if (!g_.closed) {
            double X0[3], Xn[3];
            for (int j = 0; j < 3; ++j) {
                X0[j] = g_.s0 ? g_.foot[0][j] : g_.point(0)[j];
                Xn[j] = g_.s1 ? g_.foot[1][j] : g_.point(g_.n)[j];
            }
            const double lead_pts[6] = {g_.foot[0][0],  g_.foot[0][1],  g_.foot[0][2],
                                        g_.point(0)[0], g_.point(0)[1], g_.point(0)[2]};
            const double second_pts[6] = {g_.point(g_.n)[0], g_.point(g_.n)[1], g_.point(g_.n)[2],
                                          g_.foot[1][0],     g_.foot[1][1],     g_.foot[1][2]};
            const double closing_pts[6] = {Xn[0], Xn[1], Xn[2], X0[0], X0[1], X0[2]};
            lead = create_string(303, lead_pts, 304);
            second = create_string(303, second_pts, 304);
            closing = create_string(303, closing_pts, 304);
        }
        bool ok = true;
        for (int cap = 0; cap < 2 && ok; ++cap) {
            const int32_t a = cap ? w_.G - 1 : 0;
            const int32_t f = cap ? at_.end_cap() : at_.start_cap();
            const int32_t dirn = cap ? g_.s : -g_.s;
            std::vector<int32_t> edges;
            for (int32_t p = 0; p < g_.L; ++p) edges.push_back(at_.chain_edge(a, p));
            gco_plane* plane = nullptr;
            gco_face* face = nullptr;
            int status;
            if (g_.closed) {
                status = create_contour_plane_face(w_.co, w_.cu, w_.cv, w_.model, g_.ids, g_.n, dirn, g_.base, f - 1,
                                                   edges.data(), w_.turn[a], &plane, &face);
            } else {
                edges.push_back(at_.axis_edge());
                status = create_closed_contour_plane_face(w_.co, w_.cu, w_.cv, w_.model, g_.ids, g_.n, dirn, g_.s0,
                                                          g_.s1, lead, second, closing, g_.base, f - 1, edges.data(),
                                                          w_.turn[a], &plane, &face);
            }
            ok = put_face(f, status, GCO_PLANE, plane, face);
        }
        if (lead) free_string(&lead);
        if (second) free_string(&second);
        if (closing) free_string(&closing);
        return ok;
    }

    bool edge(int32_t id, int32_t face0, int32_t face1, int32_t v0, int32_t v1) {
        if (put_block_edge(block_, count_, id, id + g_.E, face0, face1, v0, v1) != 0) return false;
        vertex_edges_[v0 - g_.base - g_.q].push_back(id);
        vertex_edges_[v1 - g_.base - g_.q].push_back(id);
        return true;
    }

    bool edges() {
        const bool open_partial = !g_.closed && g_.partial;
        for (int32_t a = 0; a < w_.G; ++a) {
            for (int32_t p = 0; p < g_.L; ++p) {
                const int32_t id = at_.chain_edge(a, p);
                const int32_t fa = a < w_.P ? at_.member_face(a, p) : at_.end_cap();
                const int32_t fb =
                    a > 0 ? at_.member_face(a - 1, p) : (g_.partial ? at_.start_cap() : at_.member_face(w_.P - 1, p));
                const int32_t radial_end = open_partial && g_.s0 && p == 0          ? 0
                                           : open_partial && g_.s1 && p == g_.L - 1 ? 1
                                                                                    : -1;
                bool ok;
                if (radial_end >= 0) {
                    const int32_t i = radial_end ? g_.n : 0;
                    double at[3];
                    point_at(a, i, at);
                    ok = edge(id, fa, fb, at_.axis_vertex(radial_end), at_.vertex(a, i)) &&
                         put_block_line(block_, count_, id + g_.E, g_.foot[radial_end], at) == 0;
                } else {
                    const int32_t i = open_partial ? p - g_.s0 : p;
                    const bool keep = w_.range == Range::over_half_turn && a == 2 && g_.closed;
                    ok = edge(id, fa, fb, at_.vertex(a, i), at_.vertex(a, i + 1)) &&
                         put_profile_copy(block_, count_, id + g_.E, w_.model, g_.ids[i], turn_of(a), keep) == 0;
                }
                if (!ok) return fail_edge(id);
            }
            if (a >= w_.P) continue;
            const int32_t points = g_.closed ? g_.n : g_.n + 1;
            for (int32_t i = 0; i < points; ++i) {
                if (g_.on_axis(i)) continue;
                const int32_t id = at_.circle_edge(a, i);
                double foot[3];
                const double r = std::fabs(radial(w_, g_.point(i), foot));
                const bool ok =
                    edge(id, at_.face_before(a, i), at_.face_after(a, i), at_.vertex(a, i),
                         at_.vertex((a + 1) % w_.G, i)) &&
                    put_block_arc(block_, count_, id + g_.E, foot, g_.x, g_.y, r, w_.from[a], w_.to[a]) == 0;
                if (!ok) return fail_edge(id);
            }
        }
        if (open_partial) {
            const int32_t id = at_.axis_edge();
            double X0[3], Xn[3];
            for (int j = 0; j < 3; ++j) {
                X0[j] = g_.s0 ? g_.foot[0][j] : g_.point(0)[j];
                Xn[j] = g_.s1 ? g_.foot[1][j] : g_.point(g_.n)[j];
            }
            if (!edge(id, at_.start_cap(), at_.end_cap(), at_.axis_vertex(1), at_.axis_vertex(0)) ||
                put_block_line(block_, count_, id + g_.E, Xn, X0) != 0)
                return fail_edge(id);
        }
        return true;
    }

    bool fail_edge(int32_t id) {
        log_error("Error in rotational sweep - edge %d cannot be made\n", id);
        return false;
    }

    bool vertices() {
        const int32_t points = g_.closed ? g_.n : g_.n + 1;
        for (int32_t a = 0; a < w_.G; ++a)
            for (int32_t i = 0; i < points; ++i) {
                double at[3];
                point_at(a, i, at);
                if (g_.on_axis(i)) {
                    if (a > 0) continue;
                    for (int j = 0; j < 3; ++j) at[j] = g_.point(i)[j];
                }
                const int32_t id = at_.vertex(a, i);
                for (int j = 0; j < 3; ++j) vertex_at_[3 * (id - g_.base - g_.q) + j] = at[j];
            }
        if (!g_.closed && g_.partial)
            for (int end = 0; end < 2; ++end)
                if (end ? g_.s1 : g_.s0) {
                    const int32_t id = at_.axis_vertex(end);
                    for (int j = 0; j < 3; ++j) vertex_at_[3 * (id - g_.base - g_.q) + j] = g_.foot[end][j];
                }
        for (int32_t v = 0; v < g_.V; ++v) {
            const std::vector<int32_t>& list = vertex_edges_[v];
            gco_vertex* vertex = create_vertex(2300, &vertex_at_[3 * v], static_cast<int>(g_.base),
                                               static_cast<int>(list.size()), list.data());
            if (put_block_object(block_, count_, g_.base + g_.q + v, GCO_VERTEX, vertex) != 0) {
                log_error("Error in rotational sweep - vertex %d cannot be made\n", g_.base + g_.q + v);
                return false;
            }
        }
        return true;
    }

    const Sweep& w_;
    const Group& g_;
    Layout at_;
    gco_data* block_;
    int32_t count_;
    int32_t he_id_;
    std::vector<std::vector<int32_t>> vertex_edges_;
    std::vector<double> vertex_at_;
};

}  // namespace

int rotational_sweep_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count) {
    *count = 0;
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const prswp*>(solid->prim.record) : nullptr;
    if (!record || !record->contour) {
        log_error("Error - rotational sweep primitive has no parameter record\n");
        return -1;
    }
    const cont_def* contour = record->contour;
    if (contour->nsols <= 0 || !contour->sols || !contour->sols[0]) {
        log_error("Error in rotational sweep - contour has no solution\n");
        return -1;
    }
    Sweep w;
    if (read_sweep(record, model, &w) != 0) return -1;
    w.closed = contour->sols[0]->flag > 0;

    std::vector<Group> groups;
    int32_t total = 0;
    for (int32_t k = 0; k < contour->nsols; ++k) {
        const cont_sol* solution = contour->sols[k];
        if (!solution || solution->ndoms <= 0 || !solution->doms) {
            log_error(
                "Error in rotational sweep - contour solution %d has no "
                "domain: not swept\n",
                k + 1);
            continue;
        }
        if (solution->ndoms != 1) {
            log_error(
                "Error in rotational sweep - contour solution %d has %d "
                "domains: only single loops are swept\n",
                k + 1, solution->ndoms);
            continue;
        }
        Group g;
        g.index = k;
        g.closed = w.closed;
        if (prepare_group(w, solution, &g) != 0) return -1;
        g.base = total;
        total += g.size();
        groups.push_back(std::move(g));
    }
    if (groups.empty()) {
        log_error("Error in rotational sweep - no contour solution can be swept\n");
        return -1;
    }
    gco_data* made = new_brep_entity_block(primitive, total);
    if (!made) return -1;
    bool ok = true;
    for (size_t k = 0; ok && k < groups.size(); ++k) {
        const int32_t he_id = primitive.he_id + (w.closed ? groups[k].index : 0);
        GroupBuilder builder(groups[k].w, groups[k], made, total, he_id);
        ok = builder.build();
    }
    return hand_out_brep_block(ok, made, total, block, count);
}
