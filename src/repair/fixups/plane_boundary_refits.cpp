// Surface sides refitted against a plane.
//
// Sections:
//   1. the side of a psurface net: its points, its neighbour line, its knots;
//   2. the psurface side moves (tapered move, projection into the plane);
//   3. the swept surfaces: srev section, tcylinder ruling, section or
//      projected generator.
#include "repair/fixups/plane_boundary_refits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/lines_planes.h"
#include "geometry/psurface_knots.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/fixups/edge_end_trims.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/plane_sections.h"
#include "repair/fixups/psurface_sides.h"

namespace {

// One side of a psurface net by its form (1 to 4).
struct Side {
    // The psurface is borrowed from its slot, and side_of fills the other fields to match it.
    gco_psurface* s = nullptr;
    int32_t form = 0;
    int32_t n = 0;        // control points along the side
    int32_t across = 0;   // control lines across it
    bool along_u = false; // forms 3 and 4 run along u
    // Returns a pointer into the net itself, so a write through it moves the surface. Control
    // points are four doubles apart with the weight last: on a net of 5 columns, form 2 gives
    // rows[i] + 16. The index is not checked.
    double* point(int32_t i) const {
        switch (form) {
            case 1: return s->rows[i];
            case 2: return s->rows[i] + 4 * (s->ncols - 1);
            case 3: return s->rows[0] + 4 * i;
            default: return s->rows[s->nrows - 1] + 4 * i;
        }
    }
    // The next line inward, at the same index as point(i). It exists only because side_of demands
    // at least two rows and two columns; on a net just two lines across it is the opposite side.
    double* neighbour(int32_t i) const {
        switch (form) {
            case 1: return s->rows[i] + 4;
            case 2: return s->rows[i] + 4 * (s->ncols - 2);
            case 3: return s->rows[1] + 4 * i;
            default: return s->rows[s->nrows - 2] + 4 * i;
        }
    }
};

// Gate for both callers: point() and neighbour() check nothing themselves, so a Side may be used
// only after this returns true.
bool side_of(gco_psurface* s, int32_t form, Side* side) {
    if (!s || form < 1 || form > 4 || !psurface_net_ok(s) || s->ncols < 2 || s->nrows < 2) return false;
    side->s = s;
    side->form = form;
    side->along_u = form >= 3;
    side->n = side->along_u ? s->ncols : s->nrows;
    side->across = side->along_u ? s->nrows : s->ncols;
    return true;
}

// N is the unit cross product of the plane's two vectors, so its sign follows their order; false
// for a null plane or when the cross product fails at tol.
bool plane_normal(const gco_plane* plane, double tol, double N[3]) {
    return plane && unit_cross_product(plane->uvec, plane->vvec, N, tol) == 0;
}

// Signed distance of a net point (relative to origin) from the plane.
double plane_distance(const double* P, const double origin[3], const gco_plane* plane, const double N[3]) {
    // Net points are stored less the psurface's origin, while the plane lies in model space, so
    // the origin is added back before measuring.
    double X[3];
    add_xyz(P, origin, X);
    const double d[3] = {X[0] - plane->org[0], X[1] - plane->org[1], X[2] - plane->org[2]};
    return dot3(N, d);
}

// The first stored knot from index p on above x; `none` when there is none.
int32_t first_knot_above(const double* k, int32_t nk, int32_t p, double x, int32_t none) {
    // The test is strict, so knots equal to x are passed over. With p = 3 and knots 0 0 0 1 2 2 2,
    // x = 0.5 gives index 3 and x = 1 gives index 4.
    for (int32_t i = p; i < nk; ++i)
        if (k[i] > x) return i;
    return none;
}

// Row indices may be negative or past the table; both give null, which callers take as no vertex.
const gco_vertex* boundary_row_vertex(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t r) {
    if (!rows || r < 0 || r >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[r].vertex, GCO_VERTEX);
}

// The corner code of the vertex row on the surface; 0 when not listed.
int32_t corner_code(const vertex_gap_row& row, int32_t surface) {
    // Positions run parallel to surfaces, and the scan stops at the smaller of surface_count and
    // slots.
    if (!row.surfaces || !row.positions) return 0;
    for (int32_t i = 0; i < row.surface_count && i < row.slots; ++i)
        if (row.surfaces[i] == surface) return row.positions[i];
    return 0;
}

}  // namespace

int move_psurf_boundary_to_plane(gco_data* slots, int32_t psurface, int32_t form, int32_t plane_id,
                                 const edge_gap_row& row) {
    gco_psurface* s = slot_object<gco_psurface>(slots, psurface, GCO_PSURFACE);
    const gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    Side side;
    double N[3];
    // Everything up to the loop over the side points only reads, so a failure before it leaves the
    // net as it was.
    if (!edge || !side_of(s, form, &side) || !plane_normal(plane, 1e-5, N)) return -1;
    // Starting from 0 keeps K from going negative. With K = 0 the clamp below makes every D zero,
    // so no control point moves and just the edge curve is rebuilt.
    const double K = std::max({0.0, row.gap_a, row.gap_b, row.surface_gap});

    double par[2];
    for (int e = 0; e < 2; ++e) {
        const gco_vertex* v = slot_object<gco_vertex>(slots, edge->vertid[e], GCO_VERTEX);
        double record[9], uv[2] = {0, 0};
        if (!v || project_point_to_gco_surface(v->org, slots, psurface, 1e-5, 0, 0, record, uv) != 0) return -1;
        // Forms 3 and 4 run along u and the others along v, so only that parameter says how far
        // along the side the vertex lies.
        par[e] = side.along_u ? uv[0] : uv[1];
    }
    psurface_knot_view view;
    if (psurface_knot_view_init(s, false, &view) != 0) return -1;
    const double* k = side.along_u ? view.u : view.v;
    const int32_t nk = side.along_u ? view.nu : view.nv;
    const int32_t p = side.along_u ? s->udegree : s->vdegree;
    const int32_t n = side.n;
    // The index arithmetic below needs a knot list without the outermost knot at each end, n + p -
    // 1 long: 5 points of degree 3 have 7 knots.
    if (!k || nk != n + p - 1 || p < 1) return -1;
    const double k0 = k[0], kl = k[nk - 1];

    // The range of side points [first, last) the edge reaches, and the taper
    // of its open end: g is the fraction of the end span the edge covers.
    int32_t first = 0, last = n;
    bool taper_start = false, taper_end = false;
    double g = 1;
    const double lo = std::min(par[0], par[1]), hi = std::max(par[0], par[1]);
    // An edge spanning more than 90 percent of the range moves the whole side untapered. On 0 to
    // 10, an edge from 0.3 to 9.6 spans 9.3 and counts as full; one from 0 to 8 goes through the
    // cases below.
    if (!(std::fabs(par[0] - par[1]) > 0.9 * (kl - k0))) {
        const double e = 0.05 * (kl - k0);
        // A span of zero length, as between repeated knots, has no meaningful fraction and is
        // taken as half covered.
        auto fraction = [&](double num, double den) { return den > 0 ? num / den : 0.5; };
        // The edge begins within 5 percent of the side's start, so the range keeps first = 0 and
        // its far end is open. With p = 3, knots 0 0 0 1 2 2 2 and hi = 0.5, j is 3, points 0 to 2
        // move and g is 0.5.
        if (lo - k0 < e) {
            const int32_t j = first_knot_above(k, nk, p, hi, n);
            last = std::min(j, n);
            taper_end = true;
            // For degree 1, nk equals n, so the fallback index n would read past the last knot;
            // the test on j prevents that.
            g = j < nk ? fraction(hi - k[j - 1], k[j] - k[j - 1]) : 0.5;
        } else if (kl - hi < e) {
            // The mirror case, open at its start. The span ending at k[i] is shaped by control
            // points from i - p on; with the same knots and lo = 1.5, i is 4, so first is 1 and g
            // is 0.5.
            const int32_t i = first_knot_above(k, nk, p, lo, nk - 1);
            first = i - p;
            taper_start = true;
            g = fraction(k[i] - lo, k[i] - k[i - 1]);
        } else {
            // The edge reaches neither end of the side. Both limits come from the knots, and no
            // taper is applied, so each point in the range takes its full clamped move.
            first = first_knot_above(k, nk, p, lo, nk - 1) - p;
            last = std::min(first_knot_above(k, nk, p, hi, n), n);
        }
    }
    first = std::max<int32_t>(0, first);
    // With g held between 0 and 1, the taper factors below stay between g and 1.
    g = std::fmin(1.0, std::fmax(0.0, g));

    for (int32_t idx = first; idx < last; ++idx) {
        double* P = side.point(idx);
        // With K = 0.01, a point 0.05 from the plane moves only 0.02, so a side far from the plane
        // is drawn nearer rather than pulled all the way.
        double D = std::fmax(-2 * K, std::fmin(2 * K, plane_distance(P, s->origin, plane, N)));
        const int32_t m = idx - first, r = last - idx;
        // The factor grows from the open end inward: for p = 3 and g = 0.5 the first three points
        // take 2/3, 5/6 and 1 of D. The next line mirrors this, with r counting down to 1 at the
        // last moved point.
        if (taper_start && m < p) D *= (m + 1) * (1 - g) / p + g;
        if (taper_end && r <= p) D *= (1 - g) * r / p + g;
        for (int c = 0; c < 3; ++c) P[c] -= D * N[c];
        // With three lines across, the neighbour line is also next to the opposite side, and with
        // two it is that side, so moving it would disturb the far boundary.
        if (side.across >= 4) {
            double* Q = side.neighbour(idx);
            const double w = plane_distance(Q, s->origin, plane, N);
            // The neighbour's own distance w decides its move. For D = 0.01, w = 0.012 is taken
            // fully into the plane, w = 0.04 is shifted by D, and w = 0.06 stays. D is already
            // clamped and tapered here.
            const double move = 1.25 * std::fabs(D) > std::fabs(w) ? w : (5 * std::fabs(D) > std::fabs(w) ? D : 0);
            for (int c = 0; c < 3; ++c) Q[c] -= move * N[c];
        }
    }
    // The cached knot lines go once the points have changed and before the edge curve is taken
    // from the side.
    free_knot_line_cache(&s->knot_lines);
    return set_edge_curve_from_psurf_boundary(slots, psurface, form, row);
}

int fix_type2b_psurf_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                          int32_t vertex_count, int32_t plane_id, int32_t psurface, int32_t form) {
    gco_psurface* s = slot_object<gco_psurface>(slots, psurface, GCO_PSURFACE);
    const gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    Side side;
    double N[3];
    if (!plane_normal(plane, 1e-6, N) || !side_of(s, form, &side)) return -1;

    // The corner vertices of the edge at the side's two ends.
    static const int32_t kCorners[5][2] = {{0, 0}, {1, 3}, {2, 4}, {1, 2}, {3, 4}};
    // The table is indexed by form, start corner first: form 2, the last column, runs from corner
    // 2 to corner 4. Row 0 is filler, as side_of admits only forms 1 to 4.
    const gco_vertex* corner[2] = {nullptr, nullptr};
    const int32_t ends[2] = {row.start_vertex_row, row.end_vertex_row};
    for (int32_t r : ends) {
        // A missing vertex row is no failure: its corner stays null and is placed by the line
        // intersection like an inner point.
        if (!vertex_rows || r < 0 || r >= vertex_count) continue;
        const int32_t code = corner_code(vertex_rows[r], psurface);
        for (int c = 0; c < 2; ++c)
            if (code != 0 && code == kCorners[form][c])
                corner[c] = boundary_row_vertex(slots, vertex_rows, vertex_count, r);
    }

    // New side points from the old net, written back together.
    std::vector<double> moved(static_cast<size_t>(3 * side.n));
    // All results go to a buffer first, so an intersection failing at a later point returns with
    // the net unchanged.
    for (int32_t i = 0; i < side.n; ++i) {
        double* out = &moved[static_cast<size_t>(3 * i)];
        const gco_vertex* at = i == 0 ? corner[0] : (i == side.n - 1 ? corner[1] : nullptr);
        if (at) {
            // The corner takes the vertex's position exactly, even if that is slightly off the
            // plane, so that surface and vertex meet.
            for (int c = 0; c < 3; ++c) out[c] = at->org[c] - s->origin[c];
            continue;
        }
        double P[3], Q[3];
        add_xyz(side.point(i), s->origin, P);
        add_xyz(side.neighbour(i), s->origin, Q);
        const double D[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
        double X[3];
        // The whole line is used, not just the stretch between the two points: with P at height
        // 0.1 and its neighbour at 1.1, the crossing lies beyond P, away from the neighbour.
        if (line_plane_intersect(P, D, plane->org, N, X) != 0) return -1;
        for (int c = 0; c < 3; ++c) out[c] = X[c] - s->origin[c];
    }
    // Only x, y and z are copied; the weight in the fourth place stays.
    for (int32_t i = 0; i < side.n; ++i) std::memcpy(side.point(i), &moved[static_cast<size_t>(3 * i)], 3 * sizeof(double));
    free_knot_line_cache(&s->knot_lines);
    return set_edge_curve_from_psurf_boundary(slots, psurface, form, row);
}

int fix_type2b_srev_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count, int32_t plane, int32_t srev, int32_t form, double tol) {
    (void)plane;
    (void)srev;
    (void)form;
    // The fit can learn the two surfaces only from row, so the ids and the form passed in have no
    // effect.
    return fit_plane_srev_conic(slots, tol, row, vertex_rows, vertex_count);
}

int fix_type2b_tcyl_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count, int32_t plane_id, int32_t tcyl_id, int32_t form, double tol) {
    const gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    const gco_tcylinder* tcyl = slot_object<gco_tcylinder>(slots, tcyl_id, GCO_TCYLINDER);
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    double N[3], D[3], s0 = 0, s1 = 0;
    if (!edge || !tcyl || !plane_normal(plane, tol, N) || get_line_direction(tcyl, D, &s0, &s1) != 0) return -1;
    // This comes before the other repairs because moving points along D cannot bring them into a
    // plane D runs along.
    if (std::fabs(dot3(D, N)) < 0.001) {
        // The rulings lie along the plane: only a ruling edge can be repaired.
        if ((form != 1 && form != 2 && form != 5) || slot_entity_type(slots, edge->curvid) != GCO_STRING) return -1;
        return fix_string_edge_ends(slots, edge->curvid, row, vertex_rows, vertex_count);
    }
    // The exact conic is tried first. For directions whose unit normal component is under 0.05 it
    // is the only repair, since the projection refuses them.
    if (fit_plane_tcyl_conic(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    const int st = project_tcyl_edge_onto_plane(slots, tol, row, vertex_rows, vertex_count);
    if (st == 0 && fix_solid_debug == 1) log_debug("type2b tcyl edge curve %d fixed\n", edge->curvid);
    return st;
}

int project_tcyl_edge_onto_plane(gco_data* slots, double tol, const edge_gap_row& row,
                                 const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    // The plane and the tcylinder may stand in either order in the row.
    const int32_t a = row.surface_a, b = row.surface_b;
    int32_t plane_id = -1, tcyl_id = -1;
    if (slot_entity_type(slots, a) == GCO_PLANE && slot_entity_type(slots, b) == GCO_TCYLINDER) {
        plane_id = a;
        tcyl_id = b;
    } else if (slot_entity_type(slots, b) == GCO_PLANE && slot_entity_type(slots, a) == GCO_TCYLINDER) {
        plane_id = b;
        tcyl_id = a;
    } else {
        return -1;
    }
    const gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    const gco_tcylinder* tcyl = slot_object<gco_tcylinder>(slots, tcyl_id, GCO_TCYLINDER);
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    // The vector is read from the directrix's points, so any directrix but a string is refused.
    if (!edge || !tcyl->directrix || tcyl->directrix->kind != GCO_STRING || !tcyl->generator) return -1;
    const gco_string* dir = static_cast<const gco_string*>(tcyl->directrix->object);
    if (!dir || dir->num_sections < 1 || !dir->sections || dir->sections[0].num_points < 2 ||
        !dir->sections[0].points)
        return -1;
    const double* d0 = dir->sections[0].points;
    const double* d1 = d0 + 3;
    // D keeps the directrix's length; only the copy in unit is normalised, for the angle test.
    const double D[3] = {d1[0] - d0[0], d1[1] - d0[1], d1[2] - d0[2]};
    double N[3], unit[3] = {D[0], D[1], D[2]};
    if (!plane_normal(plane, tol, N) || normalise_vector(unit) != 0) return -1;
    // The vector too close to the plane: the projection would run far along
    // it. The test is on the unit direction, whatever the directrix's length.
    if (std::fabs(dot3(unit, N)) < 0.05) return -1;

    const int32_t curve = edge->curvid;
    // Just the end vertex is needed here: it marks where the old and new directions are compared.
    const gco_vertex* end = boundary_row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
    if (!end) return -1;
    double foot[3], t = 0, dist = 0, rec[6];
    // The old curve's tangent has to be taken now, as the replacement below discards that curve.
    // In rec the point comes first and the derivative from index 3.
    if (project_point_to_gco_curve(slots, curve, end->org, foot, &t, &dist) != 0 ||
        eval_gco_curve_derivs(slots, curve, 1, &t, 0, rec) != 0)
        return -1;
    const double T0[3] = {rec[3], rec[4], rec[5]};

    // X on the generator as the tcylinder places it (its point plus the
    // directrix's first point) moved along D into the plane.
    const double ND = dot3(N, D);
    // With the plane at z = 0, D = (0, 0, 2) and Y at height 3, f is 1.5 and the point drops to
    // height 0; the length of D cancels out. Y is complete before out is written, so the string
    // branch may pass one pointer for both.
    auto project = [&](const double* X, double out[3]) {
        double Y[3];
        add_xyz(X, d0, Y);
        const double rel[3] = {Y[0] - plane->org[0], Y[1] - plane->org[1], Y[2] - plane->org[2]};
        const double f = dot3(N, rel) / ND;
        for (int c = 0; c < 3; ++c) out[c] = Y[c] - f * D[c];
    };
    void* made = nullptr;
    int32_t made_type = 0;
    if (tcyl->generator->kind == GCO_STRING && tcyl->generator->object) {
        gco_string* src = static_cast<gco_string*>(tcyl->generator->object);
        // The work is done on a copy because the generator still belongs to the tcylinder and
        // shapes its surface.
        gco_string* copy = copy_string(&src);
        if (!copy) return -1;
        for (int16_t si = 0; si < copy->num_sections; ++si) {
            gco_string_section& sec = copy->sections[si];
            for (int16_t i = 0; i < sec.num_points; ++i) project(sec.points + 3 * i, sec.points + 3 * i);
        }
        made = copy;
        made_type = GCO_STRING;
    } else if (tcyl->generator->kind == GCO_PCURVE && tcyl->generator->object) {
        gco_pcurve* src = static_cast<gco_pcurve*>(tcyl->generator->object);
        gco_pcurve* copy = copy_pcurve(&src);
        if (!copy || !copy->points || copy->npoints < 1) {
            if (copy) free_pcurve(&copy);
            return -1;
        }
        // A parallel projection is affine, so moving the control points moves the whole rational
        // curve and the weights can stay as they are.
        std::vector<double> moved(static_cast<size_t>(3 * copy->npoints));
        for (int16_t i = 0; i < copy->npoints; ++i) {
            double X[3];
            add_xyz(copy->points + 4 * i, copy->origin, X);
            project(X, &moved[static_cast<size_t>(3 * i)]);
        }
        double origin[3];
        // The first projected point becomes the origin, which makes the first stored control point
        // zero; the npoints check above ensures there is one.
        std::memcpy(origin, moved.data(), sizeof origin);
        // The generator's points were taken relative to the directrix start
        // by project(); the new curve's points are model points less its
        // new origin.
        for (int16_t i = 0; i < copy->npoints; ++i)
            for (int c = 0; c < 3; ++c) copy->points[4 * i + c] = moved[static_cast<size_t>(3 * i + c)] - origin[c];
        std::memcpy(copy->origin, origin, sizeof origin);
        made = copy;
        made_type = GCO_PCURVE;
    } else {
        return -1;
    }
    // The copy belongs to this function until the replacement succeeds, so a failure must free it
    // here.
    if (replace_gco_entity(slots, curve, made_type, made) != 0) {
        free_curve_object(made_type, made);
        return -1;
    }
    // The new curve has its own parameters, so the vertex is projected again rather than reusing
    // t. A failure from here on returns -1 with the new curve already in the slot.
    if (project_point_to_gco_curve(slots, curve, end->org, foot, &t, &dist) != 0 ||
        eval_gco_curve_derivs(slots, curve, 1, &t, 0, rec) != 0)
        return -1;
    const double T1[3] = {rec[3], rec[4], rec[5]};
    // A negative product means the tangents point opposite ways: T0 = (1, 0, 0) against T1 = (-2,
    // 0, 0) gives -2, and the curve is reversed.
    if (dot3(T0, T1) < 0) reverse_gco_curve(&slots[curve]);
    return 0;
}
