/*
 * Bends a psurface so that its fixed sides lie on given target curves, and carries the edges and
 * vertices along. The fixed sides are walked three times: to settle vertices and record
 * orientations, to copy vertex places into the corners, and, after one blend of the whole net, to
 * refit each boundary and replace its edge curve. Matches and signs recorded in the first walk
 * steer the later ones, so the order matters. Control points are relative to the surface origin,
 * while corners, vertices and targets are in model space; code that crosses between them adds or
 * subtracts the origin.
 */
#include "repair/fixups/psurface_side_fix.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/curve_object.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/psurface_inversion.h"
#include "geometry/solid_fix_debug.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/fixups/psurface_corner_constraints.h"
#include "repair/fixups/psurface_edge_refit.h"

namespace {

double squared(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return dot3(d, d);
}

constexpr double kTwoPi = 8.0 * 0.78539816339744830962;

// Corner indexes (A 0, B 1, C 2, D 3).
struct side_walk {
    int side;
    int corner[2];
};
// The corners follow one tour of the outline, so sides 4 and 1 run against their net order. Both
// loops that use match must walk this table, since match[i][j] refers to its corner j.
constexpr side_walk kFirstPass[4] = {{3, {0, 1}}, {2, {1, 3}}, {4, {3, 2}}, {1, {2, 0}}};
// The corners follow side_point_index: corner[0] belongs to point 0 of the side and corner[1] to
// its last point, for example C then D along the last row. The refit relies on this when it sets
// the ends.
constexpr side_walk kRefit[4] = {{3, {0, 1}}, {4, {2, 3}}, {1, {0, 2}}, {2, {1, 3}}};

// The control point of the net at row r, column c.
double* net_point(gco_psurface* s, int r, int c) { return s->rows[r] + 4 * c; }

// Control points of a side in its order: (row, column) of point i.
void side_point_index(const gco_psurface* s, int side, int i, int* r, int* c) {
    // Point 0 is corner A, B, A and C for sides 1 to 4. The default branch takes side 4 and every
    // other number.
    switch (side) {
        case 1: *r = i; *c = 0; break;
        case 2: *r = i; *c = s->ncols - 1; break;
        case 3: *r = 0; *c = i; break;
        default: *r = s->nrows - 1; *c = i; break;
    }
}

// Stored knots of one direction (1 u, 2 v), implied ones for the forms
// without a knot array.
std::vector<double> direction_knots(const gco_psurface* s, int direction) {
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    const double* stored = direction == 1 ? s->uknots : s->vknots;
    if (p < 1 || n < p + 1) return {};
    // This form holds n + p - 1 knots: a cubic with 4 points has 6 of them, three at each end.
    std::vector<double> k(static_cast<size_t>(n + p - 1));
    if (stored)
        for (size_t i = 0; i < k.size(); ++i) k[i] = stored[i];
    else
        make_clamped_knots(p, static_cast<int32_t>(k.size()), k.data());
    return k;
}

// Whether the net can be bent: at least two rows and two columns, degrees
// the point counts allow, positive weights on a rational net, and knots in
// the GCO form (each end value repeated degree times) rising over the range.
bool net_is_usable(const gco_psurface* s) {
    if (!s->rows || s->ncols < 2 || s->nrows < 2 || s->udegree < 1 || s->vdegree < 1 ||
        s->ncols < s->udegree + 1 || s->nrows < s->vdegree + 1)
        return false;
    for (int r = 0; r < s->nrows; ++r) {
        if (!s->rows[r]) return false;
        for (int c = 0; c < s->ncols; ++c) {
            const double* P = s->rows[r] + 4 * c;
            if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) return false;
            // The negated comparison also refuses a weight that is not a number.
            if (s->rational > 0 && !(P[3] > 0)) return false;
        }
    }
    for (int direction = 1; direction <= 2; ++direction) {
        const std::vector<double> k = direction_knots(s, direction);
        const size_t p = static_cast<size_t>(direction == 1 ? s->udegree : s->vdegree);
        if (k.size() < 2 * p) return false;
        for (size_t i = 1; i < k.size(); ++i)
            if (!(k[i] >= k[i - 1])) return false;
        if (!(k.back() > k.front())) return false;
        for (size_t i = 1; i < p; ++i)
            if (k[i] != k[0] || k[k.size() - 1 - i] != k.back()) return false;
    }
    return true;
}

gco_vertex* vertex_at(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t r) {
    if (!rows || r < 0 || r >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[r].vertex, GCO_VERTEX);
}

// Chord-length parameters along the points pts (3 doubles apart in a flat
// array), divided by their total; false when the total is 1e-7 or less.
bool chord_params(const std::vector<double>& pts, std::vector<double>& out) {
    const size_t count = pts.size() / 3;
    out.assign(count, 0.0);
    double total = 0;
    // out first holds running lengths: points at 0, 1 and 4 on a line give 0, 1, 4 and, after the
    // division, 0, 0.25, 1. On a false return they stay undivided and pair_params replaces them.
    for (size_t i = 1; i < count; ++i) {
        total += std::sqrt(squared(&pts[3 * (i - 1)], &pts[3 * i]));
        out[i] = total;
    }
    if (!(total > 1e-7)) return false;
    for (double& v : out) v /= total;
    return true;
}

// The points of a row (column < 0) or a column (row < 0) of the net.
std::vector<double> net_line(gco_psurface* s, int row, int column) {
    std::vector<double> pts;
    const int count = row >= 0 ? s->ncols : s->nrows;
    for (int i = 0; i < count; ++i) {
        const double* P = row >= 0 ? s->rows[row] + 4 * i : s->rows[i] + 4 * column;
        pts.insert(pts.end(), P, P + 3);
    }
    return pts;
}

// The pair of chord parameters with the fallbacks: a degenerate one takes
// the other, both degenerate are spaced evenly.
void pair_params(std::vector<double>& a, bool a_ok, std::vector<double>& b, bool b_ok, int count) {
    // A side shrunk to a point has no chord lengths of its own; borrowing those of the opposite
    // side keeps the blend defined there.
    if (a_ok && b_ok) return;
    if (a_ok) {
        b = a;
        return;
    }
    if (b_ok) {
        a = b;
        return;
    }
    for (int i = 0; i < count; ++i) a[static_cast<size_t>(i)] = count > 1 ? double(i) / (count - 1) : 0.0;
    b = a;
}

// Where an end vertex of the edge goes (step 3 of the edge curve fix),
// worked out without changing anything: a vertex held by the edge's curve
// goes to its foot on the target; one held by two curves, one of them the
// edge's, to their common point (when found) and is projected again; any
// other stays. The parameter and distance on the target are those of the
// final place. 0 or -1.
struct vertex_placement {
    double at[3];        // the place
    double t = 0;        // its parameter on the target
    double d = 0;        // its distance from the target (before a move onto it)
    int end_field = 0;   // 1 set_end, 2 set_end2, 0 the row is left alone
};

int plan_edge_vertex(gco_data* slots, int32_t c, const vertex_gap_row& vr, const gco_vertex* v, void* target,
                     int32_t type, vertex_placement* out) {
    double F[3];
    copy_xyz(v->org, out->at);
    out->end_field = 0;
    if (closest_point_on_curve_by_type(target, type, v->org, F, &out->t, &out->d) != 0) return -1;
    // The vertex slides to its foot, so t stays right, while d keeps the distance before the move,
    // which the caller compares with its limit.
    if (vr.ctype == 1 && vr.set_curve == c) {
        copy_xyz(F, out->at);
        out->end_field = 1;
    } else if (vr.ctype == 3 && (vr.set_curve == c || vr.set_curve2 == c)) {
        const int32_t t1 = slot_entity_type(slots, vr.set_curve), t2 = slot_entity_type(slots, vr.set_curve2);
        // The search starts at the foot on the target but intersects the curves still in the
        // slots, as the edge's curve is replaced only after both ends are planned. Without a
        // crossing the vertex keeps its place.
        double X[3] = {F[0], F[1], F[2]}, p = 0;
        if (t1 != 0 && t2 != 0 &&
            intersect_curves_near_point(slots[vr.set_curve].entity, t1, slots[vr.set_curve2].entity, t2, X, 1e-9,
                                        &p) == 0)
            copy_xyz(X, out->at);
        if (closest_point_on_curve_by_type(target, type, out->at, F, &out->t, &out->d) != 0) return -1;
        // Records which of the row's two curves is the edge's, so that only that curve's parameter
        // is updated.
        out->end_field = vr.set_curve == c ? 1 : 2;
    }
    return 0;
}

// Commits a plan. Only this step writes to the vertex and its row, so planning both ends first
// lets a failure leave them unchanged.
void apply_edge_vertex(const vertex_placement& plan, vertex_gap_row& vr, gco_vertex* v) {
    copy_xyz(plan.at, v->org);
    if (plan.end_field == 1) vr.set_end = plan.t;
    if (plan.end_field == 2) vr.set_end2 = plan.t;
}

// Duplicates the target, because the side table goes on owning it while the edge's slot needs an
// object of its own.
void* copy_target(void* target, int32_t type) {
    switch (type) {
        case GCO_CONIC: {
            auto* c = static_cast<gco_conic*>(target);
            return copy_conic(&c);
        }
        case GCO_STRING: {
            auto* s = static_cast<gco_string*>(target);
            return copy_string(&s);
        }
        case GCO_PCURVE: {
            auto* p = static_cast<gco_pcurve*>(target);
            return copy_pcurve(&p);
        }
        default:
            return nullptr;
    }
}

}  // namespace

void blend_psurf_corner_moves(gco_psurface* s, const double corners[12], const int32_t flags[4]) {
    if (!s || !s->rows || !corners || !flags || s->ncols < 1 || s->nrows < 1) return;
    const int nc = s->ncols, nr = s->nrows;
    const int cr[4] = {0, 0, nr - 1, nr - 1}, cc[4] = {0, nc - 1, 0, nc - 1};
    double move[4][3];
    for (int k = 0; k < 4; ++k) {
        const double* P = net_point(s, cr[k], cc[k]);
        // The corner is in model space and the control point relative to the origin, hence the
        // subtraction. An unflagged corner gets a zero move, which holds the net there.
        for (int j = 0; j < 3; ++j) move[k][j] = flags[k] == 1 ? corners[3 * k + j] - s->origin[j] - P[j] : 0.0;
    }
    std::vector<double> uf, ul, vf, vl;
    // All four parameter sets are taken before the loop moves a point; read later, they would mix
    // old and moved positions.
    const bool uf_ok = chord_params(net_line(s, 0, -1), uf);
    const bool ul_ok = chord_params(net_line(s, nr - 1, -1), ul);
    const bool vf_ok = chord_params(net_line(s, -1, 0), vf);
    const bool vl_ok = chord_params(net_line(s, -1, nc - 1), vl);
    pair_params(uf, uf_ok, ul, ul_ok, nc);
    pair_params(vf, vf_ok, vl, vl_ok, nr);
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            // Interior points have no chord parameters of their own. The mean of the two row
            // values mixes the column parameters into v, and v mixes the row parameters into u. In
            // column 0, su is 0, so v is vf[r] and u is 0: a border uses its own values.
            const double su = 0.5 * (uf[static_cast<size_t>(c)] + ul[static_cast<size_t>(c)]);
            const double v = (1 - su) * vf[static_cast<size_t>(r)] + su * vl[static_cast<size_t>(r)];
            const double u = (1 - v) * uf[static_cast<size_t>(c)] + v * ul[static_cast<size_t>(c)];
            // Weights of A, B, C and D, with sum 1: u = 0.25 and v = 0.5 give 0.375, 0.125, 0.375
            // and 0.125. Equal moves of all corners shift the net rigidly.
            const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
            double* P = net_point(s, r, c);
            for (int j = 0; j < 3; ++j) P[j] += w[0] * move[0][j] + w[1] * move[1][j] + w[2] * move[2][j] + w[3] * move[3][j];
        }
    // The corners land exactly, free of rounding in the blend weights.
    for (int k = 0; k < 4; ++k)
        if (flags[k] == 1) {
            double* P = net_point(s, cr[k], cc[k]);
            for (int j = 0; j < 3; ++j) P[j] = corners[3 * k + j] - s->origin[j];
        }
    free_knot_line_cache(&s->knot_lines);
}

int fix_psurf_side_by_curve_type(gco_data* slots, gco_psurface* surface, int32_t side, void** target,
                                 int32_t* target_type, int32_t direction, double gap_tol, const double corner_a[3],
                                 const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                                 const double* points) {
    if (!target || !target_type) return -1;
    switch (*target_type) {
        case GCO_CONIC:
            // The conic refit gets the addresses of the target and its type, so it can hand back
            // another curve of another type; the string refit gets only the pointer.
            return fix_psurf_edge_conic(slots, surface, side, target, target_type, direction, gap_tol, corner_a,
                                        corner_b, n, degree, knots, points);
        case GCO_STRING:
            return fix_psurf_edge_string(surface, side, static_cast<gco_string*>(*target), direction, gap_tol,
                                         corner_a, corner_b, n, points);
        case GCO_PCURVE: {
            auto* p = static_cast<gco_pcurve*>(*target);
            // The refit may change p. It is written back whatever the status, so that the side
            // table does not keep pointing to a curve that was replaced.
            const int status = fix_psurf_edge_pcurve(slots, surface, side, &p, direction, gap_tol, corner_a,
                                                     corner_b, n, degree, knots, points);
            *target = p;
            return status;
        }
        default:
            return -1;
    }
}

int fix_psurf_edge_curve(gco_data* slots, const edge_gap_row& row, vertex_gap_row* vertex_rows,
                         int32_t vertex_count, void* target, int32_t target_type, int32_t direction_sign) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    gco_vertex* v0 = vertex_at(slots, vertex_rows, vertex_count, row.start_vertex_row);
    gco_vertex* v1 = vertex_at(slots, vertex_rows, vertex_count, row.end_vertex_row);
    if (!edge || !v0 || !v1 || !target) return -1;
    const int32_t c = edge->curvid;
    if (fix_solid_tracing())
        log_info("psurf edge curve %d fix, vertices %d %d start\n", c, edge->vertid[0], edge->vertid[1]);
    // Both places are worked out first, so that a vertex too far from the
    // target fails the fix with nothing moved.
    vertex_placement plan0, plan1;
    if (plan_edge_vertex(slots, c, vertex_rows[row.start_vertex_row], v0, target, target_type, &plan0) != 0)
        return -1;
    const bool closed = v1 == v0;
    if (closed)
        plan1 = plan0;
    else if (plan_edge_vertex(slots, c, vertex_rows[row.end_vertex_row], v1, target, target_type, &plan1) != 0)
        return -1;
    double t0 = plan0.t, d0 = plan0.d, t1 = plan1.t, d1 = plan1.d;
    const double limit = 0.01 / run_unit_scale();
    if (d0 > limit || d1 > limit) return -1;
    // The type is tested before the vertices move, so an unsupported target still changes nothing.
    if (target_type != GCO_CONIC && target_type != GCO_STRING && target_type != GCO_PCURVE) return -1;
    apply_edge_vertex(plan0, vertex_rows[row.start_vertex_row], v0);
    if (!closed) apply_edge_vertex(plan1, vertex_rows[row.end_vertex_row], v1);
    const int s = direction_sign;
    if (target_type == GCO_CONIC) {
        // Moves the end angle to the side the direction asks for. With s = 1, t0 = 6.0 and t1 =
        // 0.5 the arc passes angle zero and t1 becomes 6.783; with s = -1, t0 = 0.5 and t1 = 6.0
        // it becomes -0.283.
        if (s > 0 && t1 < t0)
            t1 += kTwoPi;
        else if (s < 0 && t1 > t0)
            t1 -= kTwoPi;
        else if (closed)
            t1 += kTwoPi;
    } else if (target_type == GCO_PCURVE) {
        int32_t is_closed = 0;
        double range[2] = {0, 0};
        if (bspline_curve_sample_check(static_cast<gco_pcurve*>(target), &is_closed, range) == 0 && is_closed) {
            const double a = range[0], b = range[1], w = b - a;
            if (s > 0 && t0 > t1) {
                // A vertex on the seam may project to either end of the range. On a range of 0 to
                // 10, t0 = 6 and t1 = 0 become 6 and 10, while t0 = 10 and t1 = 4 become 0 and 4.
                // Parameters a twentieth of the range or more from the seam are not shifted.
                if (std::fabs(t1 - a) < 0.05 * w)
                    t1 += w;
                else if (std::fabs(t0 - b) < 0.05 * w)
                    t0 -= w;
            } else if (s < 0 && t0 < t1) {
                // The mirrored case: t0 = 4 and t1 = 10 turn t1 into 0, and the swap below makes
                // that 0 to 4.
                if (std::fabs(t1 - b) < 0.05 * w)
                    t1 -= w;
                else if (std::fabs(t0 - a) < 0.05 * w)
                    t0 += w;
            } else if (closed) {
                // Both ends share one parameter, so one of them moves by a full period. For a
                // negative sign it is t0, because of the swap below: 3 and 3 become 13 and 3, then
                // 3 and 13.
                if (s <= 0)
                    t0 += w;
                else
                    t1 += w;
            }
        }
    }
    if (s < 0) {
        const double x = t0;
        t0 = t1;
        t1 = x;
    }
    if (target_type != GCO_CONIC && target_type != GCO_STRING && target_type != GCO_PCURVE) return -1;
    void* copy = copy_target(target, target_type);
    if (!copy) return -1;
    // The slot keeps its id, so the edge's curve reference stays valid. The copy passes to the
    // slot only on success; after a failure it is still this function's to free.
    if (replace_gco_entity(slots, c, target_type, copy) != 0) {
        free_curve_object(target_type, copy);
        return -1;
    }
    // Trimming works on the slot and has to follow the replacement; the reversal comes last
    // because t0 and t1 are parameters of the unreversed curve.
    if (set_gco_curve_extents(slots, c, t0, t1) != 0) return -1;
    if (s < 0) reverse_gco_curve(&slots[c]);
    if (fix_solid_tracing())
        log_info("psurf edge curve %d fix, vertices %d %d complete\n", c, edge->vertid[0], edge->vertid[1]);
    return 0;
}

// Works in place on the slots, the vertex rows and the side table. Nothing is changed before the
// corner constraints run.
int fix_psurf_sides(const solver_context& ctx, int32_t set, psurface_side sides[4], double gap_tol) {
    if (!ctx.sets || !sides || set < 0 || set >= ctx.set_count) return -1;
    gco_data* slots = ctx.slots;
    const double us = run_unit_scale();
    const int32_t S = ctx.sets[set].surf_gco_id;
    gco_psurface* ps = slot_object<gco_psurface>(slots, S, GCO_PSURFACE);
    if (!ps) return -1;
    if (!net_is_usable(ps)) {
        // A net of one row or column, a weight at or below 0 or knots that
        // are not clamped or do not rise cannot be bent: nothing is changed.
        if (fix_solid_tracing()) log_debug("psurf %d fix - unusable control net\n", S);
        return -1;
    }
    if (fix_solid_tracing()) log_debug("psurf %d fix\n", S);

    int32_t fixed[4], types[4], neighbours[4];
    void* targets[4];
    for (int i = 0; i < 4; ++i) {
        fixed[i] = sides[i].fixed;
        types[i] = sides[i].target_type;
        neighbours[i] = sides[i].neighbour;
        targets[i] = sides[i].target;
        // A bad edge row is refused before the first change, and the later loops index ctx.edges
        // without testing again.
        if (fixed[i] == 1 && (sides[i].edge_row < 0 || sides[i].edge_row >= ctx.edge_count)) return -1;
    }
    double corners[12];
    if (psurface_corner_points(ps, corners) != 0) return -1;
    if (fix_psurf_corner_constraints(slots, fixed, targets, types, neighbours, corners, gap_tol) != 0 && fix_solid_tracing())
        log_debug("Error in psurf corner constraints fix\n");

    // For side i + 1, match[i][j] tells which edge vertex lies at corner j of kFirstPass: 0 the
    // start, 1 the end, -1 neither.
    int match[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    // 1 when the target runs with the edge curve at the start vertex, -1 when it runs against it.
    int sign[4] = {1, 1, 1, 1};
    double tangent[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // A squared distance: at unit scale 1, a vertex closer than 0.01 to a corner counts as lying
    // on it.
    const double L = 1e-4 / (us * us);
    for (const side_walk& sw : kFirstPass) {
        const int i = sw.side - 1;
        if (fixed[i] != 1) continue;
        edge_gap_row row = ctx.edges[sides[i].edge_row];
        // Comes before the vertices and the target are read, since it is given access to both and
        // may change them.
        if (fix_psurf_edge_vertex_constraints(slots, row, ctx.vertices, ctx.vertex_count, &sides[i].target,
                                              &sides[i].target_type, sides[i].neighbour, gap_tol) != 0 &&
            fix_solid_tracing())
            log_debug("Failure in vertex constraints for edge %d\n", sides[i].edge_row);
        const gco_vertex* V0 = vertex_at(slots, ctx.vertices, ctx.vertex_count, row.start_vertex_row);
        const gco_vertex* V1 = vertex_at(slots, ctx.vertices, ctx.vertex_count, row.end_vertex_row);
        const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
        if (!V0 || !V1 || !edge) return -1;
        for (int j = 0; j < 2; ++j) {
            const double* corner = corners + 3 * sw.corner[j];
            match[i][j] = squared(corner, V0->org) < L ? 0 : (squared(corner, V1->org) < L ? 1 : -1);
        }
        double foot[3], t = 0, d = 0, cd[6];
        if (project_point_to_gco_curve(slots, edge->curvid, V0->org, foot, &t, &d) != 0 ||
            eval_gco_curve_derivs(slots, edge->curvid, 1, &t, 0, cd) != 0)
            return -1;
        for (int j = 0; j < 3; ++j) tangent[i][j] = cd[3 + j];
        double u = 0, td[6];
        curve_object_slot view;
        // Wraps the loose target as a single slot, so that the slot-based evaluator can read it at
        // index 0.
        make_curve_object_slot(sides[i].target_type, sides[i].target, &view);
        if (closest_point_on_curve_by_type(sides[i].target, sides[i].target_type, V0->org, foot, &u, &d) != 0 ||
            eval_gco_curve_derivs(&view.slot, 0, 1, &u, 0, td) != 0)
            return -1;
        sign[i] = dot3(td + 3, tangent[i]) < 0 ? -1 : 1;
    }

    // A loop of its own, because the constraints of a later side can still move a vertex matched
    // by an earlier one; match stores which vertex, not where it was. When two fixed sides both
    // match a shared corner the later walk wins: side 2 after side 3 for B.
    for (const side_walk& sw : kFirstPass) {
        const int i = sw.side - 1;
        if (fixed[i] != 1) continue;
        const edge_gap_row& row = ctx.edges[sides[i].edge_row];
        const gco_vertex* V[2] = {vertex_at(slots, ctx.vertices, ctx.vertex_count, row.start_vertex_row),
                                  vertex_at(slots, ctx.vertices, ctx.vertex_count, row.end_vertex_row)};
        for (int j = 0; j < 2; ++j)
            if (match[i][j] >= 0 && V[match[i][j]]) copy_xyz(V[match[i][j]]->org, corners + 3 * sw.corner[j]);
        if ((match[i][0] < 0 || match[i][1] < 0) && fix_solid_tracing())
            log_debug("Psurf edge internal vertex point calcs required\n");
    }

    // Corners without a matching vertex are flagged too: they go where the corner constraints put
    // them, or move by zero if that step left them alone.
    const int32_t all[4] = {1, 1, 1, 1};
    blend_psurf_corner_moves(ps, corners, all);

    for (const side_walk& sw : kRefit) {
        const int side = sw.side, i = side - 1;
        if (fixed[i] != 1) continue;
        const edge_gap_row row = ctx.edges[sides[i].edge_row];
        const gco_vertex* V0 = vertex_at(slots, ctx.vertices, ctx.vertex_count, row.start_vertex_row);
        if (!V0) return -1;
        // rec receives the point, the u derivative and the v derivative, three values each. The
        // net is already blended here, so the derivatives belong to the surface about to be
        // refitted.
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_psurface(V0->org, ps, 0.01, 0, 0, rec, uv) != 0) return -1;
        const double* D = (side == 3 || side == 4) ? rec + 3 : rec + 6;
        // Combines two comparisons into the sense of the target along the side's point order. An
        // edge against u with a target against the edge gives -(-1) = 1: the target runs with u.
        const int direction = dot3(tangent[i], D) < 0 ? -sign[i] : sign[i];
        const int dir = (side == 3 || side == 4) ? 1 : 2;
        const int32_t n = dir == 1 ? ps->ncols : ps->nrows;
        const int32_t degree = dir == 1 ? ps->udegree : ps->vdegree;
        const std::vector<double> knots = direction_knots(ps, dir);
        std::vector<double> points(static_cast<size_t>(4 * n));
        for (int k = 0; k < n; ++k) {
            int r = 0, c = 0;
            side_point_index(ps, side, k, &r, &c);
            const double* P = net_point(ps, r, c);
            for (int j = 0; j < 3; ++j) points[static_cast<size_t>(4 * k + j)] = P[j] + ps->origin[j];
            points[static_cast<size_t>(4 * k + 3)] = P[3];
        }
        const double* ca = corners + 3 * sw.corner[0];
        const double* cb = corners + 3 * sw.corner[1];
        const int refit = fix_psurf_side_by_curve_type(slots, ps, side, &sides[i].target, &sides[i].target_type,
                                                       direction, gap_tol, ca, cb, n, degree,
                                                       knots.empty() ? nullptr : knots.data(), points.data());
        const bool shifted = refit != 0;
        // After a failed refit this block sets only the two end points on their corners, with the
        // origin removed and the weights kept.
        if (shifted) {
            int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
            side_point_index(ps, side, 0, &r0, &c0);
            side_point_index(ps, side, n - 1, &r1, &c1);
            double* first = net_point(ps, r0, c0);
            double* last = net_point(ps, r1, c1);
            if (fix_solid_tracing())
                log_debug("cshift %.8f %.8f %.8f  %.8f %.8f %.8f\n", first[0], first[1], first[2], last[0], last[1],
                          last[2]);
            for (int j = 0; j < 3; ++j) {
                first[j] = ca[j] - ps->origin[j];
                last[j] = cb[j] - ps->origin[j];
            }
            free_knot_line_cache(&ps->knot_lines);
            if (fix_solid_tracing())
                log_debug("cshift %.8f %.8f %.8f  %.8f %.8f %.8f\n", first[0], first[1], first[2], last[0], last[1],
                          last[2]);
        } else if (fix_solid_tracing()) {
            log_debug("psurf %d constrained to surface %d\n", S, sides[i].neighbour);
        }
        // Runs after a failed refit as well. It takes sign rather than direction, because the trim
        // goes from vertex to vertex along the edge, not along the net. Target and type are read
        // from the table again, as the refit may have replaced them.
        if (fix_psurf_edge_curve(slots, row, ctx.vertices, ctx.vertex_count, sides[i].target, sides[i].target_type,
                                 sign[i]) != 0) {
            if (fix_solid_tracing() && (((side == 3 || side == 4 || side == 2) && shifted) || (side == 1 && !shifted)))
                log_debug("New cfix error\n");
            return -1;
        }
    }
    return 0;
}
