/*
 * Cuts the parameter range of a surface in place by a method chosen from its entity type, and
 * builds on that to fit a closed surface to its face or to lengthen a psurface. The four by-type
 * entry points share one dispatch, which hands psurfaces to their own trims and swept or ruled
 * surfaces to routines that trim generator curves. trim_closed_face_surface gathers the face box,
 * surface range and closure first, settles both directions, then trims u before v. After a trim it
 * brings the knots or the face's (u, v) curves back into agreement with the new surface.
 */
#include "geometry/surface_trimming.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "math/bspline_basis.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_ranges.h"

// Set as soon as one direction has been trimmed and left set if a later step fails, so a result of
// -1 with the flag at 1 means the surface has already changed.
int surface_trimmed_flag = 0;

namespace {

bool is_analytic(int type) {
    return type == GCO_PLANE || type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE || type == GCO_TORUS;
}

// Called after a trim has altered the surface, because evaluation data cached earlier belongs to
// the old shape.
void drop_cache(gco_srevolution* s) {
    if (s->cache) free_srev_eval_cache(&s->cache);
}
void drop_cache(gco_tcylinder* s) {
    if (s->cache) free_tcyl_eval_cache(&s->cache);
}

// The dispatch shared by the four entry points: direction 0 u, 1 v; clamped
// selects the psurface trims that stop at pole sides.
int trim_by_type(gco_data* slots, int32_t surf, double a, double b, int dir, bool clamped) {
    if (!slots || surf < 0) return -1;
    const int type = slot_entity_type(slots, surf);
    void* object = slots[surf].entity;
    // This comes before the checks on the entity pointer and the bounds, so a plane or quadric
    // gives 0 even for bounds that are not finite.
    if (is_analytic(type)) return 0;
    if (!object) return -1;
    if (!std::isfinite(a) || !std::isfinite(b)) return -1;
    switch (type) {
    case GCO_PSURFACE: {
        auto* s = static_cast<gco_psurface*>(object);
        if (dir == 0) return clamped ? trim_psurface_in_u(s, a, b) : trim_psurface_in_u_unclamped(s, a, b);
        return clamped ? trim_psurface_in_v(s, a, b) : trim_psurface_in_v_unclamped(s, a, b);
    }
    case GCO_TCYLINDER: {
        auto* s = static_cast<gco_tcylinder*>(object);
        return dir == 0 ? trim_tcylinder_u(s, a, b) : trim_tcylinder_v(s, a, b);
    }
    case GCO_SREVOLUTION: {
        auto* s = static_cast<gco_srevolution*>(object);
        return dir == 0 ? trim_srevolution_u(s, a, b) : trim_srevolution_v(s, a, b);
    }
    case GCO_RSURFACE: return dir == 0 ? trim_rsurface_u(static_cast<gco_rsurface*>(object), a, b) : -1;
    default: return -1;
    }
}

}  // namespace

int trim_surface_u_by_type(gco_data* slots, int32_t surf, double a, double b) {
    return trim_by_type(slots, surf, a, b, 0, true);
}
int trim_surface_v_by_type(gco_data* slots, int32_t surf, double a, double b) {
    return trim_by_type(slots, surf, a, b, 1, true);
}
int trim_surface_u_param_by_type(gco_data* slots, int32_t surf, double a, double b) {
    return trim_by_type(slots, surf, a, b, 0, false);
}
int trim_surface_v_param_by_type(gco_data* slots, int32_t surf, double a, double b) {
    return trim_by_type(slots, surf, a, b, 1, false);
}

int trim_generator_curve(gco_generator* g, double a, double b) {
    if (!g || !g->object || !std::isfinite(a) || !std::isfinite(b)) return -1;
    switch (g->kind) {
    case GCO_CONIC: {
        auto* c = static_cast<gco_conic*>(g->object);
        c->start_angle = a;
        c->end_angle = b;
        return 0;
    }
    case GCO_PCURVE: {
        auto* c = static_cast<gco_pcurve*>(g->object);
        // The trim call takes no range: it is passed through the curve's extents and trim_flag,
        // which must be set first. They are not put back here if the call fails.
        c->extents[0] = a;
        c->extents[1] = b;
        c->trim_flag = 1;
        // The trim wants the address of the curve pointer, so the generator's own object field is
        // passed; a curve put in its place then ends up in the generator.
        auto* holder = reinterpret_cast<gco_pcurve**>(&g->object);
        return trim_nurbs_pcurve(holder);
    }
    case GCO_STRING: {
        auto* s = static_cast<gco_string*>(g->object);
        // The six values written below replace the first two points, hence the demand for at least
        // two.
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points) return -1;
        const double t[2] = {a, b};
        // Both points are evaluated before either is stored; writing the first at once would
        // change the string from which the second is read.
        double out[6];
        if (eval_string(s, 2, t, 1, out) != 0) return -1;
        for (int k = 0; k < 6; ++k) s->sections[0].points[k] = out[k];
        return 0;
    }
    default: return -1;
    }
}

int trim_srevolution_u(gco_srevolution* s, double a, double b) {
    if (!s) return -1;
    const int r = trim_generator_curve(s->generator, a, b);
    if (r == 0) drop_cache(s);
    return r;
}

int trim_tcylinder_u(gco_tcylinder* s, double a, double b) {
    if (!s) return -1;
    const int r = trim_generator_curve(s->generator, a, b);
    if (r == 0) drop_cache(s);
    return r;
}

// Here a and b are fractions, not curve parameters. With rails over 0..2 and 10..14, a = 0.25 and
// b = 0.75 trim the first to 0.5..1.5 and the second to 11..13, which keeps the two ends of a
// ruling paired.
int trim_rsurface_u(gco_rsurface* s, double a, double b) {
    if (!s || !s->curves || !s->curves[0] || !s->curves[1]) return -1;
    double s0 = 0.0, e0 = 0.0, s1 = 0.0, e1 = 0.0;
    // Both ranges are read before either rail is cut, so an unreadable one leaves the surface as
    // it was.
    if (get_generator_extents(s->curves[0], &s0, &e0) != 0 || get_generator_extents(s->curves[1], &s1, &e1) != 0)
        return -1;
    const int r1 = trim_generator_curve(s->curves[1], s1 + a * (e1 - s1), s1 + b * (e1 - s1));
    const int r0 = trim_generator_curve(s->curves[0], s0 + a * (e0 - s0), s0 + b * (e0 - s0));
    // The second trim runs even if the first failed. Two results of -1 add up to -2, so callers
    // must test for nonzero, not for -1.
    return r0 + r1;
}

int trim_srevolution_v(gco_srevolution* s, double a, double b) {
    if (!s || !std::isfinite(a) || !std::isfinite(b)) return -1;
    s->start_angle = a;
    s->end_angle = b;
    drop_cache(s);
    return 0;
}

int trim_tcylinder_v(gco_tcylinder* s, double a, double b) {
    if (!s) return -1;
    const gco_string* d = s->directrix && s->directrix->kind == GCO_STRING
                              ? static_cast<const gco_string*>(s->directrix->object)
                              : nullptr;
    if (!d || d->num_sections != 1 || !d->sections || d->sections[0].num_points != 2 || !d->sections[0].points) {
        const int nsegs = d ? d->num_sections : 0;
        const int nlocs = d && d->num_sections > 0 && d->sections ? d->sections[0].num_points : 0;
        log_error("  Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
        return -1;
    }
    const double lo = s->low_bound, hi = s->high_bound;
    // Equal bounds would divide by zero below. The test stands before the first write, so a
    // refusal changes nothing.
    if (!(hi != lo) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(hi - lo)) return -1;
    double* L = d->sections[0].points;
    // Copies are needed because the loop overwrites the first point before it computes the second
    // from both old ones.
    const double L0[3] = {L[0], L[1], L[2]}, L1[3] = {L[3], L[4], L[5]};
    const double fa = (a - lo) / (hi - lo), fb = (b - lo) / (hi - lo);
    for (int k = 0; k < 3; ++k) {
        L[k] = L0[k] + fa * (L1[k] - L0[k]);
        L[3 + k] = L0[k] + fb * (L1[k] - L0[k]);
    }
    s->low_bound = a;
    s->high_bound = b;
    drop_cache(s);
    return 0;
}

int remap_face_uv_curves(gco_face* face, int which, const double from[4], const double to[4]) {
    if (!face || which < 1 || which > 3) return -1;
    double scale[2] = {1.0, 1.0};
    for (int d = 0; d < 2; ++d) {
        if (!(which & (1 << d))) continue;
        const double len = from[d + 2] - from[d];
        // The negated comparison also rejects NaN. Both directions are checked in this loop before
        // a curve is touched, so a bad v cannot leave u mapped alone.
        if (!(std::fabs(len) >= 1e-6) || !std::isfinite(len) || !std::isfinite(to[d + 2] - to[d])) return -1;
        scale[d] = (to[d + 2] - to[d]) / len;
    }
    if (!face->nedges || !face->curvelist) return 0;
    // curvelist holds the curves of all domains one after another, so the sum of the edge counts
    // is its length.
    int64_t total = 0;
    for (int32_t k = 0; k < face->ndom; ++k) total += face->nedges[k];
    for (int64_t i = 0; i < total; ++i) {
        gco_pcurve* c = face->curvelist[i];
        if (!c || !c->points || c->npoints < 1) continue;
        for (int d = 0; d < 2; ++d) {
            if (!(which & (1 << d))) continue;
            // Only form 'n' adds its origin when evaluated; the other forms
            // keep theirs and take the mapped values as they stand.
            const double old_origin = c->origin[d];
            auto map = [&](double x) { return (x - from[d]) * scale[d] + to[d]; };
            // Must be computed before the loop overwrites the first pole. In form 'n' that pole
            // becomes the origin and its stored value 0: mapping 2..6 to 0..1, origin 3 with poles
            // 0 and 2 becomes origin 0.25 with poles 0 and 0.5.
            const double new_origin = c->type == 'n' ? map(old_origin + c->points[d]) : old_origin;
            for (int p = 0; p < c->npoints; ++p) {
                double& x = c->points[4 * p + d];
                x = map(old_origin + x) - new_origin;
            }
            c->origin[d] = new_origin;
        }
        // Samples taken from the old poles no longer lie on the mapped curve.
        if (c->samples) free_pcurve_data(&c->samples);
    }
    return 0;
}

bool psurface_make_stored_knots(gco_psurface* s) {
    // If just one direction has knots, both are made anew and the stored one is replaced.
    if (s->uknots && s->vknots) return true;
    // These vectors leave out one knot at each end of the textbook count: four poles of degree 3
    // have 6 knots, not 8.
    const int nu = s->ncols + s->udegree - 1, nv = s->nrows + s->vdegree - 1;
    if (nu < 1 || nv < 1) return false;
    auto* u = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nu)));
    auto* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nv)));
    // Both vectors are complete before the old ones are freed, so a failure leaves the surface
    // untouched. On success the surface owns the new arrays, which come from malloc to match the
    // free calls here.
    if (!u || !v || make_clamped_knots(s->udegree, nu, u) != 0 || make_clamped_knots(s->vdegree, nv, v) != 0) {
        std::free(u);
        std::free(v);
        return false;
    }
    std::free(s->uknots);
    std::free(s->vknots);
    s->uknots = u;
    s->vknots = v;
    s->type = 'n';
    return true;
}

namespace {

// Whether the face may be trimmed in one direction of a surface range
// [s0, s1] (closed or not) with face bounds [f0, f1], which may move by a
// period when the face lies just across the seam.
bool direction_free(bool closed, double s0, double s1, double* f0, double* f1) {
    if (!closed) return true;
    // For a range 0..1, e is 0.05 and e2 is 0.0005: a face must pass the seam by e to count as
    // beyond it, while its near end may overlap by e2.
    const double P = s1 - s0, e = 0.05 * P, e2 = 0.01 * e;
    // The face lies on both sides of a seam, as -0.2..0.3 does on 0..1, so no single cut can hold
    // it.
    if ((*f0 < s0 - e && *f1 > s0 + e) || (*f0 < s1 - e && *f1 > s1 + e)) return false;
    // A face wholly below the range moves up one period: on 0..1, -0.4..0 becomes 0.6..1. The next
    // test does the same downwards.
    if (*f0 < s0 - e && *f0 > s0 - P - e && *f1 < s0 + e2) {
        *f0 += P;
        *f1 += P;
        return true;
    }
    if (*f1 > s1 + e && *f1 < s1 + P + e && *f0 > s1 - e2) {
        *f0 -= P;
        *f1 -= P;
        return true;
    }
    // What remains overshoots a seam slightly or not at all; its middle decides, so -0.03..0.4 on
    // 0..1 is accepted unshifted.
    const double mid = (*f0 + *f1) / 2.0;
    return mid >= s0 && mid <= s1;
}

// New ends of a direction, or false when neither end moves.
bool trimmed_ends(double s0, double s1, double f0, double f1, double m, double* lo, double* hi) {
    const double P = s1 - s0, e = 0.05 * P;
    // A face that covers nine tenths of the range or more is left alone, and a NaN range also ends
    // here.
    if (!(f1 - f0 < 0.9 * P)) return false;
    *hi = s1 - f1 > e ? f1 + m * P : s1;
    *lo = f0 - s0 > e ? f0 - m * P : s0;
    // The exact comparison works because an end that stays is assigned s0 or s1 itself. On 0..1
    // with m = 0.01, a face 0.3..0.98 gives lo = 0.29, while hi stays 1 since the gap of 0.02 is
    // below e.
    return *hi != s1 || *lo != s0;
}

// Undoes the shift of the unclamped trim, whose knots start at 0: a cut to 0.29..1 leaves 0..0.71,
// and adding 0.29 restores the values the face's curves use. The closure, iso lines and degenerate
// sides of the uncut surface are cleared with it.
void raise_knots(gco_psurface* s, int dir, double by) {
    double* k = dir == 0 ? s->uknots : s->vknots;
    const int n = dir == 0 ? s->ncols + s->udegree - 1 : s->nrows + s->vdegree - 1;
    for (int i = 0; k && i < n; ++i) k[i] += by;
    if (dir == 0) {
        s->uclosed = 0;
    } else {
        s->vclosed = 0;
    }
    if (s->knot_lines) free_knot_line_cache(&s->knot_lines);
    s->degenerate_sides = 0;
}

}  // namespace

int trim_closed_face_surface(gco_data* slots, int32_t face_id, double m) {
    surface_trimmed_flag = 0;
    if (!slots || face_id < 0 || slot_entity_type(slots, face_id) != GCO_FACE || !slots[face_id].entity) return -1;
    auto* face = static_cast<gco_face*>(slots[face_id].entity);
    const int32_t surf = face->surfid;
    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;   // no (u, v) curves: nothing to trim to
    for (double x : box) {
        if (!std::isfinite(x)) return -1;
    }
    double range[4];
    int32_t uc = 0, vc = 0;
    double closed_range[4];
    get_surface_uv_range(slots, surf, range);
    if (check_surface_closed(slots, surf, &uc, &vc, closed_range) != 0) return -1;
    const int type = slot_entity_type(slots, surf);
    double f0[2] = {box[0], box[1]}, f1[2] = {box[2], box[3]};
    bool free_dir[2];
    // The bounds are local copies, so moving them by a period does not touch the face.
    for (int d = 0; d < 2; ++d) free_dir[d] = direction_free((d == 0 ? uc : vc) != 0, range[d], range[d + 2], &f0[d], &f1[d]);

    for (int d = 0; d < 2; ++d) {
        // A ruled surface has no trim in v; trying it would make the whole call fail.
        if (!free_dir[d] || (d == 1 && type == GCO_RSURFACE)) continue;
        double lo = 0.0, hi = 0.0;
        if (!trimmed_ends(range[d], range[d + 2], f0[d], f1[d], m, &lo, &hi)) continue;
        const int r = d == 0 ? trim_surface_u_param_by_type(slots, surf, lo, hi)
                             : trim_surface_v_param_by_type(slots, surf, lo, hi);
        if (r != 0) return -1;
        surface_trimmed_flag = 1;
        if (type == GCO_PSURFACE) {
            auto* s = static_cast<gco_psurface*>(slots[surf].entity);
            // raise_knots passes over a missing knot vector, so implied knots must be stored first
            // or the shift would be lost.
            if (!psurface_make_stored_knots(s)) return -1;
            raise_knots(s, d, lo);
        } else if (d == 0) {
            bool string_generator = false;
            if (type == GCO_SREVOLUTION) {
                const auto* s = static_cast<const gco_srevolution*>(slots[surf].entity);
                string_generator = s->generator && s->generator->kind == GCO_STRING;
            } else if (type == GCO_TCYLINDER) {
                const auto* s = static_cast<const gco_tcylinder*>(slots[surf].entity);
                string_generator = s->generator && s->generator->kind == GCO_STRING;
            }
            // These generators run over 0..1 again after the cut, unlike conics and pcurves, which
            // keep their parameters. With lo = 0.25 and hi = 0.75, a face curve at u = 0.3 must
            // move to 0.1.
            if (string_generator || type == GCO_RSURFACE) {
                const double from[4] = {lo, 0.0, hi, 1.0}, to[4] = {0.0, 0.0, 1.0, 1.0};
                if (remap_face_uv_curves(face, 1, from, to) != 0) return -1;
            }
        }
    }
    return 0;
}

int extend_psurface_range(gco_data* slots, int32_t face_id, int32_t direction, const double range[4]) {
    if (!slots || face_id < 0 || !range || (direction != 1 && direction != 2)) return -1;
    if (slot_entity_type(slots, face_id) != GCO_FACE) return -1;
    const int32_t surf = static_cast<const gco_face*>(slots[face_id].entity)->surfid;
    if (surf < 0 || slot_entity_type(slots, surf) != GCO_PSURFACE) return -1;
    auto* s = static_cast<gco_psurface*>(slots[surf].entity);
    double knots[4];
    psurface_knot_range(s, knots);
    const int d = direction - 1;
    const double k0 = knots[d], k1 = knots[d + 2], a = range[d], b = range[d + 2];
    if (!std::isfinite(k0) || !std::isfinite(k1) || !std::isfinite(a) || !std::isfinite(b) || !(k0 < k1) ||
        !(a <= b))
        return -1;
    // On knots 0..1 a u request of 0.2..1.5 has a margin of 0.000065, so the end moves to 1.500065
    // and the start stays at 0.
    const double margin = 5e-6 * 10.0 * (b - a);
    const double near = (direction == 1 ? 1e-8 : 2e-7) * (k1 - k0);
    // An end of the request at or beyond the surface's end takes the margin
    // beyond it; a margin that would fall inside the surface leaves that end.
    const double start = a < k0 + near ? std::fmin(a - margin, k0) : k0;
    const double end = b > k1 - near ? std::fmax(b + margin, k1) : k1;
    // fmin and fmax hand back k0 and k1 unchanged for an end that stays, so exact equality is a
    // sound test.
    if (start == k0 && end == k1) return 0;
    const int trimmed = direction == 1 ? trim_psurface_in_u(s, start, end) : trim_psurface_in_v(s, start, end);
    return trimmed == 0 ? 1 : -1;
}
