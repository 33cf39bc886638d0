/*
 * Brings one surface of revolution into line with a neighbouring one named by a constraint, then
 * refits the edges the two share. A solver looks up the pair, rewrites its own axis, then the
 * angle range or generator, drops the surface's cache and ends in refit_shared. For each shared
 * edge, refit_srev_iso_edge first settles the end vertices on the surface and only then trims,
 * rebuilds or replaces the edge curve to run between them. The order matters: generators are
 * measured against the axis already moved, and edges are cut from the finished surface. The
 * solvers read the neighbour's axis, angles and generator but do not write them; vertices and edge
 * curves change through the context.
 */
#include "repair/constraints/srev_axis_solvers.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/edge_curves.h"
#include "geometry/face_entry_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_edit.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"
#include "repair/constraints/plane_fixers.h"
#include "repair/constraints/solver_operations.h"

using namespace srev_support;

namespace {

// Null covers a missing surface, a missing generator and a generator of another kind alike, so
// callers test only the pointer. The conic still belongs to the generator, and edits through the
// pointer change the surface at once.
gco_conic* generator_conic(gco_srevolution* s) {
    return (s && s->generator && s->generator->kind == GCO_CONIC) ? static_cast<gco_conic*>(s->generator->object)
                                                                   : nullptr;
}
gco_string* generator_string(gco_srevolution* s) {
    return (s && s->generator && s->generator->kind == GCO_STRING) ? static_cast<gco_string*>(s->generator->object)
                                                                    : nullptr;
}
gco_pcurve* generator_pcurve(gco_srevolution* s) {
    return (s && s->generator && s->generator->kind == GCO_PCURVE) ? static_cast<gco_pcurve*>(s->generator->object)
                                                                    : nullptr;
}
int generator_kind(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

// True means points[0] to points[5] exist and are the whole line, which is what lets callers treat
// the generator as six doubles.
bool one_segment_line(const gco_string* g) {
    return g && g->num_sections == 1 && g->sections && g->sections[0].num_points == 2 && g->sections[0].points;
}

// Compares each component on its own, not the distance between points: with tol 1e-8, a shift of
// 0.9e-8 in all three coordinates still counts as equal.
bool differs(const double* a, const double* b, int n, double tol) {
    for (int k = 0; k < n; ++k)
        if (std::fabs(a[k] - b[k]) > tol) return true;
    return false;
}

void trace_points(const char* head, const double P[6]) {
    if (!tracing()) return;
    log_debug("%s", head);
    log_debug("%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", P[0], P[1], P[2], P[3], P[4], P[5]);
}

// The conic of this generator placed at centre C with its own first two axes.
bool move_conic_centre(gco_conic* c, const double C[3]) {
    // The axes are copied out first because set_conic_frame rewrites the frame of the very conic
    // they come from. Radii and angles are not touched.
    double X[3], Y[3];
    conic_axis(c, 0, X);
    conic_axis(c, 1, Y);
    return set_conic_frame(c, C, X, Y);
}

// Copies the neighbour's generator onto this one, by this generator's kind.
int copy_generator(gco_srevolution* s, gco_srevolution* n, bool copy_angles) {
    // The kinds must match because values are copied into the existing generator object; its type
    // is never switched here.
    const int kind = generator_kind(s);
    if (kind != generator_kind(n)) return -1;
    if (kind == GCO_CONIC) {
        gco_conic* c = generator_conic(s);
        const gco_conic* m = generator_conic(n);
        if (!c || !m) return -1;
        double C[3], X[3], Y[3];
        conic_centre(m, C);
        conic_axis(m, 0, X);
        conic_axis(m, 1, Y);
        if (!set_conic_frame(c, C, X, Y)) return -1;
        c->hmajor = m->hmajor;
        c->hminor = m->hminor;
        if (copy_angles) {
            c->start_angle = m->start_angle;
            c->end_angle = m->end_angle;
        }
        return 0;
    }
    if (kind == GCO_STRING) {
        gco_string* g = generator_string(s);
        const gco_string* h = generator_string(n);
        if (!g || !h || !g->sections || !h->sections) return -1;
        // Every section is checked before any is written, so a mismatch in a later section cannot
        // leave the string half copied. The neighbour may have more sections or points than this
        // string; the surplus is ignored and the counts here stay as they are.
        for (int i = 0; i < g->num_sections; ++i) {
            if (i >= h->num_sections || !g->sections[i].points || !h->sections[i].points) return -1;
            if (h->sections[i].num_points < g->sections[i].num_points) return -1;
        }
        for (int i = 0; i < g->num_sections; ++i)
            std::memcpy(g->sections[i].points, h->sections[i].points,
                        sizeof(double) * 3 * static_cast<size_t>(g->sections[i].num_points));
        return 0;
    }
    if (kind == GCO_PCURVE) {
        gco_pcurve* p = generator_pcurve(s);
        const gco_pcurve* q = generator_pcurve(n);
        if (!p || !q || !p->points || !q->points || q->npoints < p->npoints) return -1;
        // The origin has to come across with the points, because pcurve points are stored as
        // offsets from it.
        for (int k = 0; k < 3; ++k) p->origin[k] = q->origin[k];
        std::memcpy(p->points, q->points, sizeof(double) * 4 * static_cast<size_t>(p->npoints));
        // The samples belong to the old points and would describe the former curve if they were
        // kept.
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

// The label of a solver's messages and the level of its location messages.
struct SolverText {
    const char* refit;     // refit failure, with the edge id
    const char* locate;    // no shared edge
    bool errors;           // those two to the error log (else traces)
};

// With with_value set, format is used as a real format and must hold one %d; otherwise it is
// printed as plain text through %s.
void say(const SolverText& t, const char* format, int32_t value, bool with_value) {
    if (t.errors) {
        if (with_value) log_error(format, value);
        else log_error("%s", format);
    } else if (tracing()) {
        if (with_value) log_debug(format, value);
        else log_debug("%s", format);
    }
}

// Step 3 and 4 of every axis solver: the shared edges refitted.
int refit_shared(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour, double gap_tol,
                 const SolverText& text) {
    // Having no shared edge counts as failure, although the surface has been changed by then;
    // nothing here undoes that change.
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev, neighbour);
    if (rows.empty()) {
        say(text, text.locate, 0, false);
        return -1;
    }
    int status = 0;
    for (int32_t r : rows) {
        // One failed edge does not stop the loop. The remaining edges are still refitted to the
        // new surface, and the failure shows only in the returned status.
        if (refit_srev_iso_edge(ctx, srev, r, gap_tol) != 0) {
            say(text, text.refit, ctx.edges[r].edge, true);
            status = -1;
        }
    }
    return status;
}

// Borrowed pointers to both surfaces. The id is kept as well because shared edges are looked up by
// surface id, not by object.
struct Pair {
    gco_srevolution* own = nullptr;
    gco_srevolution* neighbour = nullptr;
    int32_t neighbour_id = 0;
};

bool pair_of(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, Pair* p) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c) return false;
    p->own = srev_at(ctx, srev);
    p->neighbour = srev_at(ctx, c->surf_gco_id);
    p->neighbour_id = c->surf_gco_id;
    // A constraint naming the surface itself is refused: the solvers read the neighbour while
    // writing their own surface, so the two must be different objects.
    return p->own && p->neighbour && p->own != p->neighbour;
}

// Handles both types that take over the neighbour's axis and generator. They differ in the angles:
// type 1 copies the neighbour's range, while type 2 keeps its own range and fits it against the
// neighbour's.
int solve_identical(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol,
                    int type) {
    Pair p;
    if (!pair_of(ctx, set, srev, ci, &p)) return -1;
    double A[6], B[6], d[3];
    if (axis_line(p.own, A, d) != 0 || axis_line(p.neighbour, B, d) != 0) return -1;
    // Saved before the first write, since the generator copy below can still fail once the axis
    // has been replaced.
    const AxisState saved = save_axis(p.own);
    trace_points(type == 1 ? "srev type1 original axis \n" : "srev type2 original axis \n", A);
    write_axis(p.own, B);
    trace_points(type == 1 ? "srev type1 modded axis \n" : "srev type2 modded axis \n", B);
    if (type == 1) {
        p.own->start_angle = p.neighbour->start_angle;
        p.own->end_angle = p.neighbour->end_angle;
    } else {
        // Here the two surfaces are treated as neighbouring pieces around one axis, so only the
        // ends where their ranges meet are adjusted.
        join_srev_angle_ranges(&p.own->start_angle, &p.own->end_angle, p.neighbour->start_angle,
                               p.neighbour->end_angle);
    }
    if (copy_generator(p.own, p.neighbour, true) != 0) {
        restore_axis(p.own, saved);
        return -1;
    }
    // Must follow the last change to axis, angles and generator and come before the refit, which
    // evaluates the surface again.
    drop_cache(p.own);
    const SolverText text = type == 1 ? SolverText{"Error in refix of srev type1 edge %d\n",
                                                   "Error in location of srev type1 constraint edge\n", true}
                                      : SolverText{"Error in refix of srev type2 edge %d\n",
                                                   "Error in location of srev type2 constraint edge\n", true};
    return refit_shared(ctx, set, srev, p.neighbour_id, gap_tol, text);
}

// The axis step of types 3 and 14: this axis projected onto the neighbour's.
int project_axis(gco_srevolution* own, gco_srevolution* neighbour, const char* label) {
    double A[6], B[6], d[3], F[6];
    if (axis_line(own, A, d) != 0 || axis_line(neighbour, B, d) != 0) return -1;
    double t = 0, dist = 0;
    // Each end of this axis goes to its foot on the neighbour's axis, so the surface gets the
    // neighbour's line but not the neighbour's end points. Nothing has been written if either
    // projection fails.
    if (project_point_on_string(neighbour->axis, A, F, &t, &dist) != 0) return -1;
    if (project_point_on_string(neighbour->axis, A + 3, F + 3, &t, &dist) != 0) return -1;
    const bool changed = differs(A, F, 6, 1e-8);
    char head[64];
    if (changed) {
        std::snprintf(head, sizeof head, "srev %s original axis \n", label);
        trace_points(head, A);
    } else if (tracing()) {
        log_debug("srev %s axis no change\n", label);
    }
    // Written even when the change is below 1e-8; the changed flag only decides what is traced.
    write_axis(own, F);
    if (changed) {
        std::snprintf(head, sizeof head, "srev %s modded axis \n", label);
        trace_points(head, F);
    }
    return 0;
}

// A two-point string generator whose points move to targets, traced.
void move_string_points(gco_string* g, const double N[6], const char* label) {
    // The caller must have checked the generator with one_segment_line, as six doubles are read
    // and overwritten. P points into the string itself, so the second trace shows the new values.
    double* P = g->sections[0].points;
    char head[64];
    const bool changed = differs(P, N, 6, 1e-8);
    if (changed) {
        std::snprintf(head, sizeof head, "srev %s original string\n", label);
        trace_points(head, P);
    } else if (tracing()) {
        log_debug("srev %s gen string no change\n", label);
    }
    std::memcpy(P, N, sizeof(double) * 6);
    if (changed) {
        std::snprintf(head, sizeof head, "srev %s modded string\n", label);
        trace_points(head, P);
    }
}

// Works after the axis step. A conic takes the neighbour's centre and radii but keeps its own axis
// directions and angles; a line has its two ends pulled onto the neighbour's string. Other kinds
// fail, and the caller then puts the old axis back.
int type3_generator(gco_srevolution* own, gco_srevolution* neighbour) {
    const int kind = generator_kind(own);
    if (kind == GCO_CONIC) {
        gco_conic* c = generator_conic(own);
        const gco_conic* m = generator_conic(neighbour);
        if (!c || !m) return -1;
        double C[3];
        conic_centre(m, C);
        if (!move_conic_centre(c, C)) return -1;
        c->hmajor = m->hmajor;
        c->hminor = m->hminor;
        return 0;
    }
    if (kind == GCO_STRING) {
        gco_string* g = generator_string(own);
        const gco_string* h = generator_string(neighbour);
        if (!one_segment_line(g) || !h) {
            if (tracing()) log_debug("Error in processing of srev type3 constraint\n");
            return -1;
        }
        double N[6], t = 0, d = 0;
        // Both ends must project before either moves. If one does not, the line stays where it was
        // and the result is still 0.
        if (string_closest_param(h, g->sections[0].points, N, &t, &d) == 0 &&
            string_closest_param(h, g->sections[0].points + 3, N + 3, &t, &d) == 0)
            move_string_points(g, N, "type3");
        return 0;
    }
    if (tracing()) log_debug("Error in processing of srev type3 constraint\n");
    return -1;
}

// Matches the profile rather than the position around the axis: distance from the axis and place
// along it come from the neighbour, while the direction in which the generator leaves the axis
// stays its own. The axis used is this surface's, already projected onto the neighbour's.
int type14_generator(gco_srevolution* own, gco_srevolution* neighbour) {
    const gco_string* axis = own->axis;
    const int kind = generator_kind(own);
    if (kind == GCO_CONIC) {
        gco_conic* c = generator_conic(own);
        const gco_conic* m = generator_conic(neighbour);
        if (!c || !m) return -1;
        double C[3], Cn[3], F[3], Fn[3], t = 0, r = 0, tn = 0, rn = 0;
        conic_centre(c, C);
        conic_centre(m, Cn);
        // t and tn are positions along the axis, r and rn distances from it. Both centres are
        // measured against the same axis, so the values can be compared directly.
        if (project_point_on_string(axis, C, F, &t, &r) == 0 && project_point_on_string(axis, Cn, Fn, &tn, &rn) == 0) {
            if (std::fabs(r - rn) > 1e-7 || std::fabs(t - tn) > 1e-7) {
                log_debug("srev type14 original conic \n");
                print_conic(c);
            }
            double Cnew[3];
            // Starts at the neighbour's foot and goes out along this centre's own radial direction
            // to the neighbour's distance. With C (3,0,2), F (0,0,2), Fn (0,0,5) and rn 6, the
            // scale is 6/3 and the new centre is (6,0,5). A centre within 1e-4 of the axis has no
            // usable radial direction and would divide by nearly zero, so it is only shifted along
            // the axis by Fn - F.
            for (int k = 0; k < 3; ++k)
                Cnew[k] = r <= 1e-4 ? C[k] + (Fn[k] - F[k]) : Fn[k] + (C[k] - F[k]) * rn / r;
            if (!move_conic_centre(c, Cnew)) return -1;
        }
        c->hmajor = m->hmajor;
        c->hminor = m->hminor;
        return 0;
    }
    if (kind == GCO_STRING) {
        gco_string* g = generator_string(own);
        const gco_string* h = generator_string(neighbour);
        if (!one_segment_line(g)) {
            if (tracing()) log_debug("Error in processing of srev type14 constraint\n");
            return -1;
        }
        // A neighbour that is not a single segment gives no linear radius to follow, so the line
        // is left alone and this counts as success.
        if (!one_segment_line(h)) return 0;
        const double* N = h->sections[0].points;
        const double* G = g->sections[0].points;
        double f[3], FG[6], tN0, tN1, tG[2], dN0, dN1, dG[2];
        if (project_point_on_string(axis, N, f, &tN0, &dN0) != 0 ||
            project_point_on_string(axis, N + 3, f, &tN1, &dN1) != 0 ||
            project_point_on_string(axis, G, FG, &tG[0], &dG[0]) != 0 ||
            project_point_on_string(axis, G + 3, FG + 3, &tG[1], &dG[1]) != 0 || std::fabs(tN1 - tN0) <= 1e-5)
            return 0;
        // Distance from the axis as a linear function of axis position. The guard above rejects a
        // neighbour line whose ends lie at the same axis position within 1e-5, where this quotient
        // has no meaning.
        const double slope = (dN1 - dN0) / (tN1 - tN0);
        double P[6];
        std::memcpy(P, G, sizeof P);
        for (int i = 0; i < 2; ++i) {
            // An end on the axis has no radial direction to scale along, so it keeps its place.
            if (dG[i] <= 1e-5) continue;
            // Each end stays at its own axis position and moves radially. With a neighbour
            // distance of 2 at t 0 and 4 at t 1 the slope is 2; an end at t 0.5 and distance 2.5
            // gets rr 3, so its offset from the axis is scaled by 1.2.
            const double rr = dN0 + (tG[i] - tN0) * slope;
            for (int k = 0; k < 3; ++k) P[3 * i + k] = FG[3 * i + k] + (G[3 * i + k] - FG[3 * i + k]) * rr / dG[i];
        }
        move_string_points(g, P, "type14");
        return 0;
    }
    if (kind == GCO_PCURVE) {
        gco_pcurve* M = generator_pcurve(own);
        const gco_pcurve* N = generator_pcurve(neighbour);
        // The points are matched by index, so the neighbour needs at least as many. If it has
        // fewer, or data is absent, the generator stays unchanged with result 0.
        if (!M || !N || !M->points || !N->points || N->npoints < M->npoints) return 0;
        double A[6], a[3];
        if (axis_line(own, A, a) != 0) return -1;
        double eo[3], bo[3], en[3], bn[3];
        bool found = false;
        // Looks for the first index at which both curves are more than 1e-4 off the axis, because
        // a point on the axis gives no radial direction. Index -1 tries the bare origins before
        // any stored point.
        for (int j = -1; j < M->npoints && !found; ++j) {
            double Po[3], Pn[3];
            for (int k = 0; k < 3; ++k) {
                Po[k] = M->origin[k] + (j >= 0 ? M->points[4 * j + k] : 0);
                Pn[k] = N->origin[k] + (j >= 0 ? N->points[4 * j + k] : 0);
            }
            double Fo[3], Fn[3], t, ro_len, rn_len;
            if (project_point_on_string(axis, Po, Fo, &t, &ro_len) != 0 ||
                project_point_on_string(axis, Pn, Fn, &t, &rn_len) != 0 || ro_len <= 1e-4 || rn_len <= 1e-4)
                continue;
            const double ro[3] = {Po[0] - Fo[0], Po[1] - Fo[1], Po[2] - Fo[2]};
            const double rn[3] = {Pn[0] - Fn[0], Pn[1] - Fn[1], Pn[2] - Fn[2]};
            // Builds two matching frames: b is radial cross axis, and e is axis cross b, which is
            // the outward radial direction again, now exactly perpendicular to a. Suffix o is this
            // curve, n the neighbour.
            if (unit_cross_product(ro, a, bo, 1e-6) != 0 || unit_cross_product(a, bo, eo, 1e-6) != 0 ||
                unit_cross_product(rn, a, bn, 1e-6) != 0 || unit_cross_product(a, bn, en, 1e-6) != 0)
                continue;
            found = true;
        }
        if (!found) return 0;
        // Splits X into the neighbour's radial, axial and sideways parts and puts them together
        // again with this curve's directions. The axial part is unchanged; only the direction
        // around the axis turns.
        auto map = [&](const double X[3], double out[3]) {
            const double xe = dot3(X, en), xa = dot3(X, a), xb = dot3(X, bn);
            for (int k = 0; k < 3; ++k) out[k] = xe * eo[k] + xa * a[k] + xb * bo[k];
        };
        double origin[3];
        map(N->origin, origin);
        for (int j = 0; j < M->npoints; ++j) {
            double X[3], R[3];
            for (int k = 0; k < 3; ++k) X[k] = N->points[4 * j + k] + N->origin[k];
            map(X, R);
            // Points are mapped in full model coordinates and then made relative to the mapped
            // origin again, as the pcurve stores them. The fourth value is no coordinate of the
            // map and is copied as it is.
            for (int k = 0; k < 3; ++k) M->points[4 * j + k] = R[k] - origin[k];
            M->points[4 * j + 3] = N->points[4 * j + 3];
        }
        for (int k = 0; k < 3; ++k) M->origin[k] = origin[k];
        // The stored samples were taken from the points just overwritten.
        free_pcurve_data(&M->samples);
        return 0;
    }
    if (tracing()) log_debug("Error in processing of srev type14 constraint\n");
    return -1;
}

// Shared path of types 3 and 14, which put this surface on the neighbour's axis line but keep its
// own angle range. The axis has to move first, because type14_generator measures distances from
// own->axis.
int solve_coaxial(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol, int type) {
    Pair p;
    if (!pair_of(ctx, set, srev, ci, &p)) return -1;
    const AxisState saved = save_axis(p.own);
    const char* label = type == 3 ? "type3" : "type14";
    // No restore is needed on this return: project_axis writes the axis only after all its
    // projections have succeeded.
    if (project_axis(p.own, p.neighbour, label) != 0) return -1;
    const int g = type == 3 ? type3_generator(p.own, p.neighbour) : type14_generator(p.own, p.neighbour);
    if (g != 0) {
        restore_axis(p.own, saved);
        return -1;
    }
    drop_cache(p.own);
    const SolverText text = type == 3 ? SolverText{"Error in refix of srev type3 edge %d\n",
                                                   "Error in location of srev type3 constraint edge\n", false}
                                      : SolverText{"Error in refix of srev type14 edge %d\n",
                                                   "Error in location of srev type14 constraint edge\n", false};
    return refit_shared(ctx, set, srev, p.neighbour_id, gap_tol, text);
}

// The tangent of a curve object at its point nearest P.
int tangent_of(int32_t type, void* object, const double P[3], double T[3]) {
    double t = 0;
    return object_tangent_near(type, object, P, T, &t);
}

}  // namespace

// Makes the own range [s, e] meet the neighbour's [S, E] exactly; it does not merge them. If the
// widths add up to a full turn within 1e-4, the own range becomes the exact complement. If only
// one end touches, the whole range is shifted and keeps its width: [0, 1.00005] beside [1, 2]
// becomes [-0.00005, 1]. Ranges that do not touch are left unchanged.
void join_srev_angle_ranges(double* s, double* e, double S, double E) {
    const double two_pi = 8 * std::atan(1.0);
    // For own [pi, 2 pi] and neighbour [0, pi], s is larger than S, giving s = E = pi and e = S +
    // 2 pi. With the two exchanged, e = S = pi and s = E - 2 pi = 0. Either way both seams
    // coincide and the width is positive.
    if (std::fabs((*e - *s) + (E - S) - two_pi) < 1e-4) {
        if (*s > S) {
            *s = E;
            *e = S + two_pi;
        } else {
            *e = S;
            *s = E - two_pi;
        }
    } else if (std::fabs(*e - S) < 1e-4) {
        *s = *s + (S - *e);
        *e = S;
    } else if (std::fabs(*s - E) < 1e-4) {
        *e = *e + (E - *s);
        *s = E;
    }
}

int solve_srev_type1(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol) {
    return solve_identical(ctx, set, srev, ci, gap_tol, 1);
}

int solve_srev_type2(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol) {
    return solve_identical(ctx, set, srev, ci, gap_tol, 2);
}

int solve_srev_type3(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol) {
    return solve_coaxial(ctx, set, srev, ci, gap_tol, 3);
}

int solve_srev_type14(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol) {
    return solve_coaxial(ctx, set, srev, ci, gap_tol, 14);
}

// Runs only the edge stage: the pair is looked up and the shared edges are refitted against the
// surface as it now stands, without touching axis, angles or generator.
int fix_srev_echo_type3(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol) {
    Pair p;
    if (!pair_of(ctx, set, srev, ci, &p)) return -1;
    return refit_shared(ctx, set, srev, p.neighbour_id, gap_tol,
                        SolverText{"Error in refix of srev echo type3 edge %d\n",
                                   "Error in location of srev echo type3 constraint edge\n", false});
}

// Only the first section is handled, and points between its first and last keep their positions.
// Nothing is written unless the section has at least two points.
int set_string_end_points(gco_string* string, const double ends[6]) {
    if (!string || string->num_sections < 1 || !string->sections || string->sections[0].num_points < 2 ||
        !string->sections[0].points)
        return -1;
    std::memcpy(string->sections[0].points, ends, sizeof(double) * 3);
    std::memcpy(string->sections[0].points + 3 * (string->sections[0].num_points - 1), ends + 3, sizeof(double) * 3);
    return 0;
}

// Turns the two end points into angles on the conic and makes it run from the first to the second
// in the direction of T0. The handle is passed because reversing may put another object behind it.
int trim_conic_to_end_points(gco_conic** conic, const double ends[6], const double T0[3]) {
    if (!conic || !*conic) return -1;
    gco_conic* c = *conic;
    double foot[3], a = 0, b = 0, d = 0;
    if (project_point_on_conic(c, ends, foot, &a, &d) != 0) return -1;
    if (project_point_on_conic(c, ends + 3, foot, &b, &d) != 0) return -1;
    double rec[6];
    if (eval_conic_derivs(c, 1, &a, 0, rec) != 0) return -1;
    // rec + 3 is the derivative at the first end. If it opposes T0 the conic is reversed, which
    // changes the sign of the angles, so the point formerly at a is now at -a.
    if (dot3(rec + 3, T0) < 0) {
        reverse_conic(conic);
        if (!*conic) return -1;
        c = *conic;
        a = -a;
        b = -b;
    }
    // Keeps the range ascending across the zero angle: 5.5 to 0.5 becomes 5.5 to about 6.78. After
    // a reversal, 1 and 2 become -1 and about 4.28, the other way round the conic.
    if (a > b) b += 8 * std::atan(1.0);
    c->start_angle = a;
    c->end_angle = b;
    return 0;
}

// Trims by parameter and then sets the direction. Unlike a conic, a pcurve is not wrapped past its
// end here, so the order of the two parameters matters.
int trim_pcurve_to_end_points(gco_pcurve** pcurve, const double ends[6], const double T0[3]) {
    if (!pcurve || !*pcurve) return -1;
    gco_pcurve* p = *pcurve;
    double foot[3], ta = 0, tb = 0, d = 0;
    if (pcurve_closest_param(p, ends, foot, &ta, &d) != 0) return -1;
    if (pcurve_closest_param(p, ends + 3, foot, &tb, &d) != 0) return -1;
    double T[3];
    if (tangent_of(GCO_PCURVE, p, ends, T) != 0) return -1;
    const double dp = dot3(T, T0);
    // Extents have to ascend, so the ends are exchanged when the second comes first on the curve.
    // That fits only a curve running against T0; if the tangent agrees with T0 while the ends run
    // backwards, no trim can satisfy both and the call fails.
    if (ta > tb) {
        if (dp > 0) return -1;
        p->extents[0] = tb;
        p->extents[1] = ta;
    } else {
        p->extents[0] = ta;
        p->extents[1] = tb;
    }
    p->trim_flag = 1;
    // The extents are set before this, while ta and tb still refer to the unreversed curve.
    if (dp < 0) reverse_pcurve(pcurve);
    return *pcurve ? 0 : -1;
}

// Dispatches on the curve kind. The caller must go on with *curve afterwards, since fitting a
// conic or pcurve may replace the object. T0 plays no part for a string, whose direction follows
// from its two ends.
int fit_curve_to_end_points(void** curve, int32_t type, const double ends[6], const double T0[3]) {
    if (!curve || !*curve) return -1;
    if (type == GCO_CONIC) return with_holder<gco_conic>(*curve, [&](gco_conic** h) {
        return trim_conic_to_end_points(h, ends, T0);
    });
    if (type == GCO_STRING) return set_string_end_points(static_cast<gco_string*>(*curve), ends);
    if (type == GCO_PCURVE) return with_holder<gco_pcurve>(*curve, [&](gco_pcurve** h) {
        return trim_pcurve_to_end_points(h, ends, T0);
    });
    return -1;
}

// Treats the surface as a cylinder or cone and solves its cut with the plane in closed form. Only
// closed sections are produced, as a full turn that the caller has to trim. On success the caller
// owns the conic; on failure *conic is null.
int srev_plane_section(const gco_srevolution* srev, const gco_plane* plane, gco_conic** conic) {
    if (!conic) return -1;
    *conic = nullptr;
    if (!srev || !plane || !srev->generator || srev->generator->kind != GCO_STRING) return -1;
    void* analytic = nullptr;
    int32_t type = 0, orientation = 0;
    if (srevolution_to_analytic(srev, 5e-5, &analytic, &type, &orientation) != 0 || !analytic) return -1;
    double O[3], q[3], a0 = 0, alpha = 0;
    if (type == GCO_CYLINDER) {
        const gco_cylinder* c = static_cast<const gco_cylinder*>(analytic);
        std::memcpy(O, c->centre_point, sizeof O);
        std::memcpy(q, c->centre_vector, sizeof q);
        a0 = c->radius;
    } else if (type == GCO_CONE) {
        const gco_cone* c = static_cast<const gco_cone*>(analytic);
        std::memcpy(O, c->centre_point, sizeof O);
        std::memcpy(q, c->centre_vector, sizeof q);
        a0 = c->radius;
        alpha = c->cone_angle;
    } else {
        free_plain_object(&analytic);
        return -1;
    }
    // All needed values have been copied by now, so the analytic surface can go before the many
    // early returns below.
    free_plain_object(&analytic);
    double p[3];
    if (unit_cross_product(plane->uvec, plane->vvec, p, 1e-5) != 0) return -1;
    if (normalise_vector(q) != 0) return -1;
    // The axis is turned to the side of the plane normal p, which keeps the angle between them at
    // 90 degrees or less. Looking the other way along the axis, a widening cone narrows, hence the
    // sign change of alpha.
    if (dot3(q, p) < 0) {
        for (double& x : q) x = -x;
        alpha = -alpha;
    }
    double h[3] = {q[1] * p[2] - q[2] * p[1], q[2] * p[0] - q[0] * p[2], q[0] * p[1] - q[1] * p[0]};
    double theta = 0;
    // The plane is perpendicular to the axis and the section is a circle, so q cross p gives no
    // direction. Any direction across the axis will do for h.
    if (std::sqrt(dot3(h, h)) < 5e-8) {
        if (unit_cross_product(q, plane->uvec, h, 1e-5) != 0) std::memcpy(h, plane->vvec, sizeof h);
        theta = 0;
    } else {
        if (normalise_vector(h) != 0) return -1;
        // Rounding can push the dot product just past 1, where acos would return NaN; the clamp
        // prevents that.
        theta = std::acos(std::fmax(-1.0, std::fmin(1.0, dot3(q, p))));
    }
    double m[3], w[3], y[3];
    if (unit_cross_product(h, q, m, 1e-5) != 0 || unit_cross_product(h, p, w, 1e-5) != 0 ||
        unit_cross_product(p, w, y, 1e-5) != 0)
        return -1;
    // m is perpendicular to the axis in the plane of q and p, w is the direction of steepest tilt
    // within the cutting plane, and y lies across it. w and y become the major and minor
    // directions.
    const double sigma = dot3(p, m) < 0 ? -theta : theta;
    const double rel[3] = {plane->org[0] - O[0], plane->org[1] - O[1], plane->org[2] - O[2]};
    const double t = dot3(p, rel);
    const double u = std::tan(alpha), c = std::cos(sigma), s = std::sin(sigma);
    const double W = c * c - s * s * u * u;
    // u is the radius gained per unit of axis length. W reaches zero when the plane is parallel to
    // a ruling of the cone and is negative beyond that; the section is then open and has no
    // ellipse.
    if (std::fabs(W) < 1e-6 || W <= 0) return -1;
    // A0 is the radius at the axis position of the plane's foot point O + p t; the following terms
    // complete the square along w. For a cylinder (u 0) of radius 2 cut at 60 degrees, W is 0.25
    // and K is 4, so minor is 2 and major 4. For a 45 degree cone with a0 2 and a perpendicular
    // plane at t 3, both are 5.
    const double A0 = c * t * u + a0;
    const double g = (A0 * u + c * t) * s;
    const double K = A0 * A0 - (s * t) * (s * t) + g * g / W;
    if (!(K > 0)) return -1;
    const double major = std::sqrt(K / W), minor = std::sqrt(K);
    double C[3];
    // Completing the square puts the centre at -g/W along w. For a cylinder this falls on the
    // axis; for a tilted cut of a cone it generally does not.
    for (int k = 0; k < 3; ++k) C[k] = O[k] + p[k] * t - w[k] * g / W;
    double X[3] = {w[0], w[1], w[2]}, Y[3] = {y[0], y[1], y[2]}, local[3], frame[9];
    if (make_axis_frame(C, X, Y, local, frame) != 0) return -1;
    const double two_pi = 8 * std::atan(1.0);
    // Radii within 1e-5 of each other are written as the one-radius kind, so a nearly circular cut
    // does not become an ellipse with arbitrary axes.
    gco_conic* made = std::fabs(major - minor) > 1e-5
                          ? create_conic(204, local, 0.0, major, minor, 0.0, two_pi, frame)
                          : create_conic(200, local, major, 0.0, two_pi, frame);
    if (!made) return -1;
    *conic = made;
    return 0;
}

// Replaces the edge's conic by the exact cut of the surface with a plane chosen from the edge
// itself: through its two vertices and the old centre moved onto the axis. The new conic keeps the
// old sense of turning and roughly the old zero direction.
int replace_edge_conic_by_plane_section(gco_data* slots, int32_t srev_id, int32_t edge_id) {
    gco_srevolution* srev = slot_object<gco_srevolution>(slots, srev_id, GCO_SREVOLUTION);
    gco_edge* edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);
    if (!srev || !edge) return -1;
    gco_conic* old = slot_object<gco_conic>(slots, edge->curvid, GCO_CONIC);
    if (!old || !srev->generator || srev->generator->kind != GCO_STRING) return -1;
    const gco_vertex* vs = slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX);
    const gco_vertex* ve = slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX);
    if (!vs || !ve) return -1;
    double V[3], X[3], Y[3], Z[3], A[6], D[3];
    conic_centre(old, V);
    conic_axis(old, 0, X);
    conic_axis(old, 1, Y);
    conic_axis(old, 2, Z);
    if (axis_line(srev, A, D) != 0) return -1;
    double Vp[3], along = 0;
    line_foot(A, D, V, Vp, &along, nullptr);
    gco_plane* plane = nullptr;
    // Fails when the three points lie on one line, for instance when the edge spans half the conic
    // or both vertices coincide. The old conic's axes then supply the plane.
    if (make_three_point_plane(Vp, vs->org, ve->org, &plane) != 0) {
        const double T[3] = {vs->org[0] - Vp[0], vs->org[1] - Vp[1], vs->org[2] - Vp[2]};
        double o[3], Xp[3];
        // The second product is tried only when the first fails, that is when T runs along Y. Xp
        // is perpendicular to T and lies in the plane, so Vp, the start vertex and P2 cannot be
        // collinear.
        if (unit_cross_product(T, Y, o, 1e-5) != 0 && unit_cross_product(X, T, o, 1e-5) != 0) return -1;
        if (unit_cross_product(T, o, Xp, 1e-5) != 0) return -1;
        const double P2[3] = {Vp[0] + Xp[0], Vp[1] + Xp[1], Vp[2] + Xp[2]};
        if (make_three_point_plane(Vp, vs->org, P2, &plane) != 0) return -1;
    }
    double n[3];
    if (plane_unit_normal(plane, n) != 0) {
        void* h = plane;
        free_plain_object(&h);
        return -1;
    }
    // The section is built around the plane normal, so aligning the normal with the old third axis
    // keeps the direction of rising angle.
    if (dot3(n, Z) < 0) reverse_plane(plane);
    gco_conic* made = nullptr;
    const int st = srev_plane_section(srev, plane, &made);
    void* h = plane;
    free_plain_object(&h);
    if (st != 0 || !made) return -1;
    double X2[3], Z2[3];
    conic_axis(made, 0, X2);
    conic_axis(made, 2, Z2);
    const double d1 = dot3(X, X2), d3 = dot3(Z, Z2);
    // Axes are negated in pairs, which keeps the frame right-handed. If only X is opposed, X and Y
    // turn; if only Z, then Y and Z; if both, X and Z.
    int flip[2] = {-1, -1};
    if (d1 < 0 && d3 < 0) {
        flip[0] = 0;
        flip[1] = 2;
    } else if (d1 < 0) {
        flip[0] = 0;
        flip[1] = 1;
    } else if (d3 < 0) {
        flip[0] = 1;
        flip[1] = 2;
    }
    double* local = &made->vertex.x;
    for (int j : flip) {
        if (j < 0) continue;
        // The centre is stored in the conic's own frame, so the local coordinate changes sign with
        // its axis and the centre stays put in model space.
        for (int i = 0; i < 3; ++i) made->orient[i][j] = -made->orient[i][j];
        local[j] = -local[j];
    }
    // Has to come before the projections, which reach the curve through its slot. The slot holds
    // made from here on, so setting the angles through that pointer below changes the edge's
    // curve.
    replace_slot_curve(slots, edge->curvid, GCO_CONIC, made);
    double foot[3], a = 0, b = 0, dist = 0;
    if (project_point_to_gco_curve(slots, edge->curvid, vs->org, foot, &a, &dist) != 0) return -1;
    if (project_point_to_gco_curve(slots, edge->curvid, ve->org, foot, &b, &dist) != 0) return -1;
    if (a > b) b += 8 * std::atan(1.0);
    made->start_angle = a;
    made->end_angle = b;
    return 0;
}

// Runs in three stages: decide which iso line of the surface the edge follows (k 1 constant u, 2
// constant v, 0 none), let fix_iso_edge_vertices move the vertices, then fit or rebuild the curve
// between them. Vertices moved in the second stage stay moved if the third fails.
int refit_srev_iso_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row, double gap_tol) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    gco_srevolution* srev = srev_at(ctx, srev_id);
    if (!srev) return -1;
    const edge_gap_row& row = *ev.row;
    const int gkind = generator_kind(srev);
    int32_t k = 0;
    if (ev.type == GCO_STRING) {
        // A straight edge can be a turned copy of the generator only when the generator is itself
        // a string.
        k = gkind == GCO_STRING ? 2 : 0;
    } else if (ev.type == GCO_CONIC) {
        double A[6], D[3];
        if (axis_line(srev, A, D) != 0) return -1;
        const gco_conic* c = static_cast<const gco_conic*>(ctx.slots[ev.curve].entity);
        double Z[3];
        conic_axis(c, 2, Z);
        // A conic whose normal is parallel to the axis, in either direction, is taken as a circle
        // around it, hence constant u.
        if (std::fabs(std::fabs(dot3(D, Z)) - 1) < 1e-7) {
            k = 1;
        } else if (gkind == GCO_CONIC) {
            const gco_conic* g = generator_conic(srev);
            double Cc[3], Cg[3], F[3], tc, rc, tg, rg;
            conic_centre(c, Cc);
            conic_centre(g, Cg);
            // Otherwise the conic counts as a turned copy of the generator if its centre has the
            // same distance from the axis and the same place along it, and the major radii agree,
            // each within 1e-4.
            if (project_point_on_string(srev->axis, Cc, F, &tc, &rc) == 0 &&
                project_point_on_string(srev->axis, Cg, F, &tg, &rg) == 0 && std::fabs(rc - rg) < 1e-4 &&
                std::fabs(tc - tg) < 1e-4 && std::fabs(c->hmajor - g->hmajor) < 1e-4)
                k = 2;
        }
    } else if (ev.type == GCO_PCURVE) {
        const int form = row.surface_a == srev_id ? row.form_a : (row.surface_b == srev_id ? row.form_b : 0);
        if (form == 1 || form == 2 || form == 5) k = 1;
        else if (form == 3 || form == 4 || form == 6) k = 2;
    }
    // Taken from whichever side of the edge row is this surface. The call below may change it to
    // the value agreed between the two vertices, and the iso curve for a conic is cut at that
    // value.
    double iso = row.surface_a == srev_id ? row.iso_a : (row.surface_b == srev_id ? row.iso_b : 0);
    if (fix_iso_edge_vertices(ctx.slots, srev_id, edge_row, k, &iso, "srev type1/2", ctx.edges, ctx.edge_count,
                              ctx.vertices, ctx.vertex_count) != 0)
        return -1;
    // Read after the vertices have been settled; the curve has to end where they are now.
    double ends[6];
    std::memcpy(ends, ev.vertex[0]->org, sizeof(double) * 3);
    std::memcpy(ends + 3, ev.vertex[1]->org, sizeof(double) * 3);
    if (tracing()) log_debug("srev type1/2 curve %d fix\n", ev.curve);
    double T0[3], t0 = 0;
    // The old curve's direction at the new start point, taken before the curve is replaced. It is
    // what keeps the edge running the same way, since a freshly cut iso curve may run in the
    // opposite direction.
    if (slot_tangent_near(ctx.slots, ev.curve, ends, T0, &t0) != 0) {
        if (tracing()) log_debug("Error processing of type1s edge  start tangent\n");
        return -1;
    }
    // A line needs no new curve: moving its ends is enough, and the slot keeps its object.
    if (ev.type == GCO_STRING) return set_string_end_points(static_cast<gco_string*>(ctx.slots[ev.curve].entity), ends);
    if (ev.type == GCO_PCURVE && k == 2) {
        double rec[9], uv[2] = {0, 0};
        // The constant v is found afresh from the start vertex instead of using iso. If the vertex
        // cannot be projected, the old curve stays and the edge still counts as done.
        if (project_point_to_gco_surface(ends, ctx.slots, srev_id, 1e-10, 0, 0, rec, uv) != 0) return 0;
        int32_t type = 0;
        void* made = nullptr;
        if (srevolution_iso_curve(srev, 2, uv[1], 0, &type, &made) != 0 || !made) return -1;
        if (type != GCO_PCURVE && tracing()) log_debug("curve type change in srev type1/2 iso curve type\n");
        // Until replace_slot_curve takes it, the new curve belongs to this function and has to be
        // freed on failure. The type travels with it because the iso curve need not be a pcurve.
        if (fit_curve_to_end_points(&made, type, ends, T0) != 0) {
            free_curve_object(type, made);
            return -1;
        }
        replace_slot_curve(ctx.slots, ev.curve, type, made);
        return 0;
    }
    if (ev.type == GCO_PCURVE) {
        double uv_ends[6];
        gco_pcurve* uv = nullptr;
        gco_pcurve* made = nullptr;
        // A pcurve not of constant v is carried onto the changed surface through parameter space:
        // traced as (u, v), then rebuilt in space. With gap_tol 1e-3 the two steps work to 1e-4
        // and 2.5e-4, both tighter than the gap allowed.
        bool ok = make_edge_curve(ctx.slots, srev_id, ev.curve, 1, 0.1 * gap_tol, uv_ends, &uv) == 0 && uv;
        ok = ok && make_edge_curve_from_uv(uv, &ctx.slots[srev_id], 0.25 * gap_tol, &made) == 0 && made;
        void* holder = made;
        ok = ok && fit_curve_to_end_points(&holder, GCO_PCURVE, ends, T0) == 0;
        // Fitting may have reversed the curve into another object, so the pointer is taken back
        // from the holder before it is stored or freed.
        made = static_cast<gco_pcurve*>(holder);
        if (uv) free_pcurve(&uv);
        if (!ok) {
            if (made) free_pcurve(&made);
            log_debug("Error in processing for srev type1/2 curve %d non iso pcurve\n", ev.curve);
            return -1;
        }
        replace_slot_curve(ctx.slots, ev.curve, GCO_PCURVE, made);
        return 0;
    }
    if (ev.type == GCO_CONIC && (k == 1 || k == 2)) {
        int32_t type = 0;
        void* made = nullptr;
        // Cuts the replacement from the changed surface, so the edge lies on it by construction.
        // The result may be of another kind than the old conic, and the kind is stored with it.
        if (srevolution_iso_curve(srev, k, iso, 0, &type, &made) != 0 || !made) return -1;
        if (fit_curve_to_end_points(&made, type, ends, T0) != 0) {
            free_curve_object(type, made);
            return -1;
        }
        if (tracing()) {
            log_debug("srev type 1/2 iso u edge original conic :-\n");
            print_conic(static_cast<const gco_conic*>(ctx.slots[ev.curve].entity));
            log_debug("srev type 1/2 iso u edge modified curve :-\n");
            if (type == GCO_CONIC) print_conic(static_cast<const gco_conic*>(made));
            else if (type == GCO_PCURVE) print_pcurve(static_cast<const gco_pcurve*>(made));
            else if (type == GCO_STRING) print_string(static_cast<const gco_string*>(made));
            else log_debug("Error in type1s edge - type %d\n", type);
        }
        replace_slot_curve(ctx.slots, ev.curve, type, made);
        return 0;
    }
    if (ev.type == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(ctx.slots[ev.curve].entity);
        // A conic on no iso line can only be handled as a plane cut, which needs a string
        // generator. Other cases, and a failed cut, end in the error below.
        if (gkind == GCO_STRING && (c->type == 'a' || c->type == 'e') &&
            replace_edge_conic_by_plane_section(ctx.slots, srev_id, row.edge) == 0)
            return 0;
        log_error("Error in support for srev type1/2 non iso conic curve\n");
        return -1;
    }
    return -1;
}
