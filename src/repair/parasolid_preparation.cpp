// Preparation of the block for the solid kernel (see parasolid_preparation.h).
//
// Sections: the curve stage (straight pcurves, NURBS form, negative weights);
// generators of surfaces of revolution on their axis; surfaces widened to
// their faces; the face stage; the driver.
#include "repair/parasolid_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_simplification.h"
#include "geometry/face_topology.h"
#include "geometry/lines_planes.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "geometry/topology_lists.h"
#include "math/bspline_basis.h"
#include "repair/ruled_surface_conversion.h"
#include "repair/small_end_patches.h"
#include "repair/solid_kernel_preparation.h"

namespace {

// Rewrites curves and surfaces in place, slot by slot, so that a block suits the solid kernel. The
// driver runs three stages in order: curves reached from solids through their faces and edges, the
// solid fixes, then the faces with the surfaces under them. Entities refer to each other by slot
// number, and a replaced curve or surface keeps its slot, so the references to it stay valid. The
// functions change the block's own objects, and drop the samples or evaluation caches of a curve
// or surface whose control points they alter. What an earlier stage changed stays changed when a
// later one fails.
bool live(const gco_block* block, int32_t id) {
    return id >= 0 && id < block->num_ents && block->gco_data[id].he_id >= 0;
}

// Null for an id out of range and for a dead slot, so callers can pass a surfid or curvid
// unchecked and test just the result.
template <typename T>
T* live_object(const gco_block* block, int32_t id, int32_t type) {
    return live(block, id) ? slot_object<T>(block->gco_data, id, type) : nullptr;
}

gco_pcurve* generator_pcurve(gco_generator* g) {
    return g && g->kind == GCO_PCURVE ? static_cast<gco_pcurve*>(g->object) : nullptr;
}

// ---- Curve stage ------------------------------------------------------------

void prepare_edge_curve(gco_block* block, int32_t edge_id) {
    const auto* edge = live_object<gco_edge>(block, edge_id, GCO_EDGE);
    if (!edge) return;
    const int32_t cid = edge->curvid;
    auto* curve = live_object<gco_pcurve>(block, cid, GCO_PCURVE);
    if (!curve) return;
    gco_string* line = nullptr;
    // The slot takes over the string when the replacement succeeds; when it fails the string is
    // still ours and is freed here. Either way a straight curve is not processed further.
    if (pcurve_to_string(curve, 1e-5 / run_unit_scale(), &line) == 0 && line) {
        if (replace_gco_entity(block->gco_data, cid, GCO_STRING, line) != 0) free_string(&line);
        return;
    }
    // split_negative_weight_spans refuses forms other than 'n' when a weight is negative, so 's'
    // and 'z' curves take the conversion instead.
    if (curve->type == 's' || curve->type == 'z')
        pcurve_to_nurbs_form(curve);
    else
        split_negative_weight_spans(curve);
}

// An edge shared by two faces comes through here twice. That does no harm: a curve turned into a
// string is no longer found as a pcurve, and one without negative weights is left as it is.
void prepare_face_curves(gco_block* block, int32_t face_id) {
    const auto* face = live_object<gco_face>(block, face_id, GCO_FACE);
    if (!face) return;
    const int32_t s = face->surfid;
    gco_generator* g = nullptr;
    if (auto* srev = live_object<gco_srevolution>(block, s, GCO_SREVOLUTION)) g = srev->generator;
    if (auto* tcyl = live_object<gco_tcylinder>(block, s, GCO_TCYLINDER)) g = tcyl->generator;
    if (gco_pcurve* c = generator_pcurve(g)) {
        const bool ok = c->type == 'n' || pcurve_to_nurbs_form(c) == 0;
        if (ok) split_negative_weight_spans(c);
        // The cache was computed from the generator as it was before the conversion and the split,
        // so it must go whenever the generator may have changed.
        if (auto* srev = live_object<gco_srevolution>(block, s, GCO_SREVOLUTION)) free_srev_eval_cache(&srev->cache);
        if (auto* tcyl = live_object<gco_tcylinder>(block, s, GCO_TCYLINDER)) free_tcyl_eval_cache(&tcyl->cache);
    }
    const int n = face_entry_count(face);
    for (int e = 0; e < n; ++e) {
        // Re-read: a replaced curve never moves the face, but stay safe.
        face = live_object<gco_face>(block, face_id, GCO_FACE);
        if (!face) return;
        // Entries of zero or below in the edge list are not edge slots and are passed over.
        if (face->edgeptr[e] > 0) prepare_edge_curve(block, face->edgeptr[e]);
    }
}

// Boehm insertion of knot t into a B-spline of degree p over its full knot
// vector U (n + p + 1 values) and homogeneous points Pw (n x 4).
void insert_knot(std::vector<double>* U, std::vector<double>* Pw, int32_t p, double t) {
    // Example with p = 1, U = {0, 0, 1, 1} and t = 0.5: k is 1, the first point is kept, the new
    // second point is the midpoint of the two, and the old last point moves up one place, giving 3
    // points and 5 knots.
    const int32_t n = static_cast<int32_t>(Pw->size() / 4);
    int32_t k = p;
    while (k + 1 < n && !(t < (*U)[k + 1])) ++k;  // U[k] <= t < U[k + 1]
    std::vector<double> Q(static_cast<size_t>(n + 1) * 4);
    for (int32_t i = 0; i <= k - p; ++i)
        for (int c = 0; c < 4; ++c) Q[4 * i + c] = (*Pw)[4 * i + c];
    // Only these p points are blended, each from two old neighbours. The points before them are
    // copied as they are, those from k on are shifted by one.
    for (int32_t i = k - p + 1; i <= k; ++i) {
        const double den = (*U)[i + p] - (*U)[i];
        // A zero-length knot interval gives a = 0, which takes the preceding point and avoids a
        // division by zero.
        const double a = den > 0 ? (t - (*U)[i]) / den : 0;
        for (int c = 0; c < 4; ++c) Q[4 * i + c] = a * (*Pw)[4 * i + c] + (1 - a) * (*Pw)[4 * (i - 1) + c];
    }
    for (int32_t i = k; i < n; ++i)
        for (int c = 0; c < 4; ++c) Q[4 * (i + 1) + c] = (*Pw)[4 * i + c];
    // The knot goes in after the blending, which needs the old vector, and behind U[k], which
    // keeps the vector ascending.
    U->insert(U->begin() + k + 1, t);
    *Pw = std::move(Q);
}

// ---- Generators on the axis -------------------------------------------------

// The generator's ends (normalised parameters 0 and 1). false after the
// message when they cannot be evaluated.
bool generator_ends(const gco_generator* g, double ends[6]) {
    const double params[2] = {0, 1};
    if (!g || generator_eval(g, 2, params, 1, ends) != 0) {
        log_error("Error in evaluation of srev generator curve\n");
        return false;
    }
    return true;
}

// A and B are the first two points of the axis string's first section. B - A is not normalised, so
// parameters along it are in units of that length.
bool axis_line(const gco_srevolution* s, double A[3], double B[3]) {
    if (!s->axis || s->axis->num_sections < 1 || !s->axis->sections) return false;
    const gco_string_section& sec = s->axis->sections[0];
    if (sec.num_points < 2 || !sec.points) return false;
    for (int k = 0; k < 3; ++k) {
        A[k] = sec.points[k];
        B[k] = sec.points[3 + k];
    }
    return true;
}

// Moves generator end `end` (0 start, 1 end) onto foot.
void move_generator_end(gco_generator* g, int end, const double foot[3]) {
    if (g->kind == GCO_STRING) {
        auto* str = static_cast<gco_string*>(g->object);
        if (!str || str->num_sections < 1 || !str->sections) return;
        gco_string_section& sec = end ? str->sections[str->num_sections - 1] : str->sections[0];
        if (sec.num_points < 1 || !sec.points) return;
        double* p = end ? sec.points + 3 * (sec.num_points - 1) : sec.points;
        for (int k = 0; k < 3; ++k) p[k] = foot[k];
    } else if (gco_pcurve* c = generator_pcurve(g)) {
        // With a trim in force the curve's end need not be its end control point, so a trimmed
        // pcurve is left alone. The points are x, y, z, weight, and the weight is not touched.
        if (c->trim_flag != 0 || !c->points || c->npoints < 1) return;
        double* p = end ? c->points + 4 * (c->npoints - 1) : c->points;
        // Form 'n' adds its origin to every point; 's' and 'z' do not.
        for (int k = 0; k < 3; ++k) p[k] = foot[k] - (c->type == 'n' ? c->origin[k] : 0.0);
        free_pcurve_data(&c->samples);
    }
}

// Steps 1 and 2 of the fit: -1 when the generator cannot be evaluated, else
// 1 when an end lies on the axis (moved there), 0 when none does. ends and
// the axis are returned for the chord test.
int snap_ends(gco_srevolution* s, double tol, double ends[6], double A[3], double B[3]) {
    // The ends are evaluated once, before either is moved. They are therefore out of date after a
    // result of 1, and the caller uses them only after 0.
    if (!generator_ends(s->generator, ends)) return -1;
    if (!axis_line(s, A, B)) return 0;
    int on_axis = 0;
    for (int end = 0; end < 2; ++end) {
        double foot[3] = {0, 0, 0}, t = 0, d = 0;
        if (point_line_projection(A, B, ends + 3 * end, 3, foot, &t, &d) != 0) continue;
        if (d < tol) {
            move_generator_end(s->generator, end, foot);
            on_axis = 1;
        }
    }
    if (on_axis) free_srev_eval_cache(&s->cache);
    return on_axis;
}

// ---- Surfaces widened to their faces ------------------------------------------

// One direction: the new range [*lo, *hi] from the face's [flo, fhi] with
// margin d; true when the face exceeds the surface at an end.
bool exceeded(double slo, double shi, double flo, double fhi, double d, double* lo, double* hi) {
    *lo = flo < slo ? flo - d : slo;
    *hi = fhi > shi ? fhi + d : shi;
    // The comparison is exact, and an end that the face does not pass keeps the surface's own
    // value. Surface [0, 10] and face [-1, 8] with d = 0.00045 give [-1.00045, 10] and true.
    return flo < slo || fhi > shi;
}

// A closed direction's range no longer than its period. false when no range
// fits (the direction is then left).
bool fit_period(double period, double flo, double fhi, double d, double* lo, double* hi) {
    // Example with period 6.28, surface [0, 6.28], face [1, 7] and d = 0.0003: the union [0,
    // 7.0003] is too long, so the range slides to the face and becomes [0.9997, 7.0003].
    if (!(*hi - *lo > period)) return true;
    const double extent = fhi - flo;
    if (period - 2 * d > extent) {
        *lo = flo - d;
        *hi = fhi + d;
        return true;
    }
    // The face fits but its two margins do not, so the range is exactly one period from the face's
    // start. A face longer than the period ends in false, with *lo and *hi still holding the range
    // that is too long.
    if (period >= extent) {
        *lo = flo;
        *hi = flo + period;
        return true;
    }
    return false;
}

}  // namespace

// Rational curve with degree 2 and weights 1, -0.5, 1 on a single span: both end knots are stored
// twice, so the middle knot goes in twice and the weights become 1, 0.25, 0.25, 0.25, 1. The shape
// and the parameter range stay the same.
int split_negative_weight_spans(gco_pcurve* c) {
    if (!c || !c->rational || !c->points || c->npoints < 1) return 0;
    bool negative = false;
    for (int32_t i = 0; i < c->npoints; ++i) negative = negative || c->points[4 * i + 3] < 0;
    if (!negative) return 0;
    const int32_t p = c->degree, n = c->npoints;
    if (p < 1 || n < p + 1 || c->type != 'n' || !c->knots) return -1;
    const int32_t nk = n + p - 1;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(c->knots, nk, &nd, &values, &mults) != 0) return -1;
    // The curve stores n + p - 1 knots, without the outermost one at each end. insert_knot needs
    // the full n + p + 1, so the first and last values are repeated here and removed again before
    // storing.
    std::vector<double> U;
    U.reserve(static_cast<size_t>(nk + 2));
    U.push_back(c->knots[0]);
    U.insert(U.end(), c->knots, c->knots + nk);
    U.push_back(c->knots[nk - 1]);
    std::vector<double> Pw(static_cast<size_t>(n) * 4);
    // Points are stored divided by their weight. Knot insertion is linear only in homogeneous
    // coordinates, so x, y and z are multiplied by the weight first and divided by the new weight
    // afterwards.
    for (int32_t i = 0; i < n; ++i) {
        const double w = c->points[4 * i + 3];
        for (int k = 0; k < 3; ++k) Pw[4 * i + k] = w * c->points[4 * i + k];
        Pw[4 * i + 3] = w;
    }
    // Each insertion adds one point, so the final size is known before any work is done. It must
    // fit npoints, a 16-bit field.
    int64_t total = n;
    for (int32_t j = 0; j + 1 < nd; ++j) total += std::min(mults[j], mults[j + 1]);
    if (total > 32767) {
        std::free(values);
        std::free(mults);
        return -1;
    }
    // values and mults describe the knots before the split, so the inserted middle knots are not
    // themselves split again.
    for (int32_t j = 0; j + 1 < nd; ++j) {
        const double t = 0.5 * (values[j] + values[j + 1]);
        const int32_t times = std::min(mults[j], mults[j + 1]);
        for (int32_t r = 0; r < times; ++r) insert_knot(&U, &Pw, p, t);
    }
    std::free(values);
    std::free(mults);
    const int32_t m = static_cast<int32_t>(Pw.size() / 4);
    // The weights are divisors below. A vanishing one ends the work here, while the curve still
    // has its old arrays.
    for (int32_t i = 0; i < m; ++i)
        if (!(std::fabs(Pw[4 * i + 3]) > 1e-300)) return -1;
    // Both arrays are obtained before the curve is touched, so running out of memory leaves it
    // whole.
    auto* points = static_cast<double*>(gco_calloc(static_cast<size_t>(m) * 4, sizeof(double)));
    auto* knots = static_cast<double*>(gco_calloc(static_cast<size_t>(m + p - 1), sizeof(double)));
    if (!points || !knots) {
        std::free(points);
        std::free(knots);
        return -1;
    }
    for (int32_t i = 0; i < m; ++i) {
        const double w = Pw[4 * i + 3];
        for (int k = 0; k < 3; ++k) points[4 * i + k] = Pw[4 * i + k] / w;
        points[4 * i + 3] = w;
    }
    std::copy(U.begin() + 1, U.end() - 1, knots);
    free_pcurve_data(&c->samples);
    std::free(c->points);
    std::free(c->knots);
    c->points = points;
    c->knots = knots;
    c->npoints = static_cast<int16_t>(m);
    return 0;
}

// Only curves reachable from a solid's faces are prepared; loose faces and curves in the block are
// not visited here.
int prepare_curves_for_parasolid(gco_block* block, int32_t* count) {
    if (!block || !block->gco_data || !count) return 0;
    const int32_t end = std::min(*count, block->num_ents);
    for (int32_t i = 0; i < end; ++i) {
        const int32_t type = live(block, i) ? slot_entity_type(block->gco_data, i) : 0;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        const auto* brep = static_cast<const gco_brep*>(block->gco_data[i].entity);
        if (brep->nshells <= 0 || !brep->nfaces || !brep->faceid) continue;
        int64_t total = 0;
        // faceid is one flat list covering all shells in turn, so its length is the sum of the
        // shell counts, a negative count being taken as zero.
        for (int32_t sh = 0; sh < brep->nshells; ++sh) total += std::max(0, brep->nfaces[sh]);
        for (int64_t f = 0; f < total; ++f) prepare_face_curves(block, brep->faceid[f]);
    }
    return 0;
}

int snap_srev_generator_ends(gco_srevolution* s, double tol) {
    if (!s) return -1;
    double ends[6], A[3], B[3];
    return snap_ends(s, tol, ends, A, B) < 0 ? -1 : 0;
}

int fit_srev_generator_to_axis(gco_block* block, int32_t face_id, double tol) {
    const auto* face = live_object<gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    auto* s = live_object<gco_srevolution>(block, face->surfid, GCO_SREVOLUTION);
    if (!s) return -1;
    double ends[6], A[3], B[3];
    const int on_axis = snap_ends(s, tol, ends, A, B);
    if (on_axis < 0) return -1;
    // snap_ends also returns 0 when there is no usable axis, leaving A and B unset, so the axis is
    // read again before the chord test.
    if (on_axis > 0 || !axis_line(s, A, B)) return 0;
    const double D1[3] = {ends[3] - ends[0], ends[4] - ends[1], ends[5] - ends[2]};
    const double D2[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    double t1 = 0, t2 = 0, point[3];
    if (line_intersection_3d(ends, D1, A, D2, &t1, &t2, point) != 0) return 0;
    // t1 runs from 0 at the generator's start to 1 at its end. A chord from (2, 0, 0) to (-1, 0,
    // 3) meets the z axis at t1 = 2/3 and leads to a trim; a crossing beyond the ends does not.
    if (t1 > 0 && t1 < 1) {
        double box[4];
        if (face_uv_bounds(face, box) == 0) trim_srevolution_u(s, box[0], box[2]);
    }
    return 0;
}

// Boxes and ranges are ordered u low, v low, u high, v high. The u direction is settled first, and
// a later failure in v returns -1 with the u change kept.
int widen_srev_to_face(gco_block* block, int32_t face_id) {
    const auto* face = live_object<gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    auto* s = live_object<gco_srevolution>(block, face->surfid, GCO_SREVOLUTION);
    double box[4];
    if (!s || face_uv_bounds(face, box) != 0) return -1;
    double range[4];
    srevolution_range(s, range);
    int32_t uc = 0, vc = 0;
    double info[4];
    bool info_read = false;
    double lo = 0, hi = 0;
    const double d = 5e-5 * (box[2] - box[0]);
    const bool u_out = exceeded(range[0], range[2], box[0], box[2], d, &lo, &hi);
    bool changed = false;
    if (u_out) {
        bool apply = true;
        // A string generator is not tested for closure in u, so its range is widened without a
        // period limit.
        if (!(s->generator && s->generator->kind == GCO_STRING)) {
            srevolution_range_info(s, &uc, &vc, info);
            info_read = true;
            if (uc) apply = fit_period(info[2] - info[0], box[0], box[2], d, &lo, &hi);
        }
        if (apply) {
            if (trim_srevolution_u(s, lo, hi) != 0) return -1;
            changed = true;
        }
    }
    // The u trim may have changed the surface, so the range is read afresh before v is compared.
    srevolution_range(s, range);
    const double e = 5e-5 * (box[3] - box[1]);
    const bool v_out = exceeded(range[1], range[3], box[1], box[3], e, &lo, &hi);
    if (!u_out && !v_out) return 0;
    if (v_out) {
        if (!info_read) srevolution_range_info(s, &uc, &vc, info);
        // When no v range fits within the period, v stays as it was, and the result reports just
        // what happened in u.
        if (vc && !fit_period(info[3] - info[1], box[1], box[3], e, &lo, &hi)) return changed ? 1 : 0;
        if (trim_srevolution_v(s, lo, hi) != 0) return -1;
        changed = true;
    }
    return changed ? 1 : 0;
}

// Works as widen_srev_to_face does, except that only u can be closed here; v is widened with no
// period limit.
int widen_tcyl_to_face(gco_block* block, int32_t face_id) {
    const auto* face = live_object<gco_face>(block, face_id, GCO_FACE);
    if (!face) return -1;
    auto* s = live_object<gco_tcylinder>(block, face->surfid, GCO_TCYLINDER);
    double box[4];
    if (!s || face_uv_bounds(face, box) != 0) return -1;
    double range[4];
    tcyl_param_range(s, range);
    double lo = 0, hi = 0;
    bool changed = false;
    const double d = 5e-5 * (box[2] - box[0]);
    if (exceeded(range[0], range[2], box[0], box[2], d, &lo, &hi)) {
        int32_t uc = 0;
        double info[4];
        tcyl_range_info(s, &uc, info);
        if (!uc || fit_period(info[2] - info[0], box[0], box[2], d, &lo, &hi)) {
            if (trim_tcylinder_u(s, lo, hi) != 0) return -1;
            changed = true;
        }
    }
    tcyl_param_range(s, range);
    const double e = 5e-5 * (box[3] - box[1]);
    if (exceeded(range[1], range[3], box[1], box[3], e, &lo, &hi)) {
        if (trim_tcylinder_v(s, lo, hi) != 0) return -1;
        changed = true;
    }
    return changed ? 1 : 0;
}

int prepare_faces_for_parasolid(gco_block* block, int32_t count) {
    if (!block || !block->gco_data) return 0;
    const double tol = 0.001 / run_unit_scale();
    const int32_t end = std::min(count, block->num_ents);
    for (int32_t i = 0; i < end; ++i) {
        if (!live(block, i)) continue;
        if (const auto* face = slot_object<gco_face>(block->gco_data, i, GCO_FACE)) {
            const int32_t s = face->surfid;
            // The ruled surface is replaced before the next lookup, so the new psurface in slot s
            // has its end patches trimmed in this same pass.
            if (auto* r = live_object<gco_rsurface>(block, s, GCO_RSURFACE)) {
                gco_psurface* ps = nullptr;
                if (rsurface_rails_to_psurface(r, &ps) == 0 &&
                    replace_gco_entity(block->gco_data, s, GCO_PSURFACE, ps) != 0)
                    free_psurface(&ps);
            }
            if (auto* ps = live_object<gco_psurface>(block, s, GCO_PSURFACE)) {
                if (ps->type == 'n') {
                    const int16_t nc = ps->ncols, nr = ps->nrows;
                    trim_small_end_patches(ps, tol);
                    if (ps->ncols != nc || ps->nrows != nr) {
                        log_info("Surface %s %d has been ", entity_id_label, block->gco_data[s].he_id);
                        log_continue("modified to avoid small patches\n");
                    }
                }
            } else if (live_object<gco_srevolution>(block, s, GCO_SREVOLUTION)) {
                fit_srev_generator_to_axis(block, i, tol);
                widen_srev_to_face(block, i);
            } else if (live_object<gco_tcylinder>(block, s, GCO_TCYLINDER)) {
                widen_tcyl_to_face(block, i);
            }
        }
        // This handles slots that are themselves surfaces of revolution, so one that no live face
        // uses is snapped too. Repeating it after a face's fit is harmless, because an end already
        // on the axis projects onto itself.
        if (auto* srev = live_object<gco_srevolution>(block, i, GCO_SREVOLUTION))
            snap_srev_generator_ends(srev, tol);
    }
    return 0;
}

int prepare_block_for_parasolid(gco_block* block, int32_t count) {
    if (!block || !block->gco_data) return 0;
    // n is a local copy limited to the block's size. The solid stage may raise it, and the
    // caller's count does not change.
    int32_t n = std::min(count, block->num_ents);
    int status = prepare_curves_for_parasolid(block, &n);
    if (status != 0) {
        log_error("ERROR : while processing curves for Parasolid\n");
        return status;
    }
    // Face splitting appends entities and raises n; the face stage covers
    // them too.
    status = fix_solid_ps(block, &n);
    if (status != 0) {
        log_error("ERROR : while processing solids for Parasolid\n");
        return status;
    }
    status = prepare_faces_for_parasolid(block, n);
    if (status != 0) log_error("ERROR : while processing faces for Parasolid\n");
    return status;
}
