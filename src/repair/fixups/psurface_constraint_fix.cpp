/*
 * Moves the sides of a psurface onto curves taken from its neighbour surfaces and then pulls its
 * free corners onto nearby edge vertices. The main routine matches each constraint to a side and
 * an edge row, builds a target curve for that side, and hands the collected sides to
 * fix_psurf_sides in one call. Targets come from iso curves of the neighbour, from the edge curve
 * rebuilt on the neighbour, or from the psurface's own boundary flattened into a plane. The sides
 * array owns these curves until they are freed after the fit. Corners come last, because they
 * depend on which sides were fixed.
 */
#include "repair/fixups/psurface_constraint_fix.h"

#include <cmath>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_object.h"
#include "geometry/edge_curves.h"
#include "geometry/face_entry_curves.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curve.h"
#include "math/vector_math.h"
#include "repair/constraints/plane_psurface_classifiers.h"
#include "repair/fixups/psurface_identical_fix.h"
#include "repair/fixups/psurface_point_massage.h"
#include "repair/fixups/psurface_side_fix.h"
#include "repair/fixups/psurface_sides.h"

namespace {

// The own form, neighbour form and neighbour surface of an edge row seen
// from surface S.
void row_view(const edge_gap_row& row, int32_t S, int32_t* own_form, int32_t* nb_form, int32_t* nb_surface) {
    // A row that does not name S as surface_a is read as having it as surface_b, without a check,
    // so callers must pass only rows that border S.
    if (row.surface_a == S) {
        *own_form = row.form_a;
        *nb_form = row.form_b;
        *nb_surface = row.surface_b;
    } else {
        *own_form = row.form_b;
        *nb_form = row.form_a;
        *nb_surface = row.surface_a;
    }
}

// The edge curve of the row rebuilt on surface N from its (u, v) curve
// there. 0 with the pcurve, or -1.
int rebuild_edge_curve(gco_data* slots, const edge_gap_row& row, int32_t N, double gap_tol, gco_pcurve** out) {
    *out = nullptr;
    // The edge curve is first carried into the (u, v) space of N and then evaluated back through
    // N, so the result lies on the neighbour surface rather than where the old edge ran.
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge || N < 0) return -1;
    double ends[6];
    gco_pcurve* uv = nullptr;
    if (make_face_edge_uv_pcurve(slots, N, edge->curvid, 1, ends, &uv) != 0 || !uv) {
        if (uv) free_pcurve(&uv);
        return -1;
    }
    gco_pcurve* result = nullptr;
    // The rebuild gets a tenth of the gap tolerance, so that its own error stays small beside the
    // gap to be closed: 0.01 becomes 0.001.
    const int status = make_edge_curve_from_uv(uv, &slots[N], 0.1 * gap_tol, &result);
    free_pcurve(&uv);
    if (status != 0 || !result) {
        if (result) free_pcurve(&result);
        return -1;
    }
    set_pcurve_surface_link(result, N);
    *out = result;
    return 0;
}

// Only the curve and its type are cleared. The fixed flag and the edge row stay, and the corner
// step reads them after this call.
void free_targets(psurface_side sides[4]) {
    for (int i = 0; i < 4; ++i) {
        free_curve_object(sides[i].target_type, sides[i].target);
        sides[i].target = nullptr;
        sides[i].target_type = 0;
    }
}

}  // namespace

// Direction 1 holds u and direction 2 holds v, at the start (0) or end (1) of the range. Form 2,
// the last column, therefore gives direction 1 at 1. For any other form the outputs are left
// unwritten.
int boundary_form_iso(int32_t form, int32_t* direction, double* param) {
    if (!direction || !param) return -1;
    switch (form) {
        case 1: *direction = 1; *param = 0; return 0;
        case 2: *direction = 1; *param = 1; return 0;
        case 3: *direction = 2; *param = 0; return 0;
        case 4: *direction = 2; *param = 1; return 0;
        default: return -1;
    }
}

// Finds the iso line of N that joins two edge vertices: both are projected onto N, the held
// parameter is averaged and the other one gives the trim range. The curve passes to the caller,
// and type and curve are written only on success.
int psurf_iso_curve_through_vertices(gco_data* slots, int32_t N, int32_t direction, int32_t start_row,
                                     int32_t end_row, const vertex_gap_row* vertex_rows, int32_t vertex_count,
                                     int32_t* type, void** curve) {
    if (!type || !curve || (direction != 1 && direction != 2)) return -1;
    const int32_t rows[2] = {start_row, end_row};
    double uv[2][2];
    for (int e = 0; e < 2; ++e) {
        if (!vertex_rows || rows[e] < 0 || rows[e] >= vertex_count) return -1;
        const gco_vertex* v = slot_object<gco_vertex>(slots, vertex_rows[rows[e]].vertex, GCO_VERTEX);
        double rec[9];
        uv[e][0] = uv[e][1] = 0;
        if (!v || project_point_to_gco_surface(v->org, slots, N, 1e-9, 0, 0, rec, uv[e]) != 0) return -1;
    }
    // Direction 1 gives held 0 (u) and other 1 (v); direction 2 gives the reverse.
    const int held = direction - 1, other = 2 - direction;
    // The vertices must lie on nearly the same iso line: 0.500 and 0.506 pass and give 0.503,
    // while 0.50 and 0.52 are refused. A NaN parameter fails the negated test as well.
    if (!(std::fabs(uv[0][held] - uv[1][held]) <= 0.01)) return -1;
    const double value = 0.5 * (uv[0][held] + uv[1][held]);
    // The range is put in ascending order, so the curve runs with the rising parameter even when
    // the start vertex has the larger one.
    const double lo = std::fmin(uv[0][other], uv[1][other]), hi = std::fmax(uv[0][other], uv[1][other]);
    int32_t t = 0;
    void* c = nullptr;
    if (gco_surface_iso_curve(slots, N, direction, value, 0, &t, &c) != 0 || !c) return -1;
    // The trim below works on pcurve fields, so a curve of any other type is released and reported
    // as a failure.
    if (t != GCO_PCURVE) {
        free_curve_object(t, c);
        return -1;
    }
    auto* p = static_cast<gco_pcurve*>(c);
    p->trim_flag = 1;
    p->extents[0] = lo;
    p->extents[1] = hi;
    // The trim gets the address of the pointer and may change it, so p is tested again before it
    // is freed.
    if (trim_pcurve(&p) != 0) {
        if (p) free_pcurve(&p);
        return -1;
    }
    *type = GCO_PCURVE;
    *curve = p;
    return 0;
}

// Drops each control point perpendicularly onto the plane. Such a projection is an affine map, so
// moving the control points moves the whole curve exactly, also a rational one, and the weights in
// the fourth place stay as they are.
int project_pcurve_onto_plane(gco_pcurve* curve, const gco_plane* plane) {
    if (!curve || !plane || !curve->points || curve->npoints < 1) return -1;
    double n[3];
    if (unit_cross_product(plane->uvec, plane->vvec, n, 1e-7) != 0) return -1;
    auto onto = [&](const double X[3], double out[3]) {
        const double d[3] = {X[0] - plane->org[0], X[1] - plane->org[1], X[2] - plane->org[2]};
        // h is the signed distance from the plane. With a plane at z = 2 and X = (1, 1, 5), h is 3
        // and the result (1, 1, 2); a normal of opposite sign flips h too and gives the same
        // point.
        const double h = dot3(d, n);
        for (int k = 0; k < 3; ++k) out[k] = X[k] - h * n[k];
    };
    double O[3];
    onto(curve->origin, O);
    for (int i = 0; i < curve->npoints; ++i) {
        double* P = curve->points + 4 * i;
        // Points are stored relative to the origin, so each is taken to model space, projected,
        // and stored relative to the projected origin. The old origin is needed until the last
        // point is done, which is why it is replaced only after the loop.
        const double X[3] = {P[0] + curve->origin[0], P[1] + curve->origin[1], P[2] + curve->origin[2]};
        double Y[3];
        onto(X, Y);
        for (int k = 0; k < 3; ++k) P[k] = Y[k] - O[k];
    }
    for (int k = 0; k < 3; ++k) curve->origin[k] = O[k];
    // The samples belong to the curve before the projection and would no longer match its points.
    free_pcurve_data(&curve->samples);
    return 0;
}

// Returns 1 when the corner was moved, and -1 both for bad arguments and when neither vertex is
// near enough, so callers cannot tell these apart.
int snap_psurf_corner_to_edge_vertex(const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                                     int32_t vertex_count, gco_data* slots, gco_psurface* surface, int32_t column,
                                     int32_t row_index, double squared_snap) {
    if (!surface || !surface->rows || column < 0 || column >= surface->ncols || row_index < 0 ||
        row_index >= surface->nrows)
        return -1;
    double* C = surface->rows[row_index] + 4 * column;
    const double P[3] = {C[0] + surface->origin[0], C[1] + surface->origin[1], C[2] + surface->origin[2]};
    const int32_t rows[2] = {row.start_vertex_row, row.end_vertex_row};
    for (int e = 0; e < 2; ++e) {
        if (!vertex_rows || rows[e] < 0 || rows[e] >= vertex_count) continue;
        const gco_vertex* v = slot_object<gco_vertex>(slots, vertex_rows[rows[e]].vertex, GCO_VERTEX);
        if (!v) continue;
        const double d[3] = {v->org[0] - P[0], v->org[1] - P[1], v->org[2] - P[2]};
        // The limit is a squared distance, which saves the root. The start vertex is tried first
        // and wins if it is within the limit, even when the end vertex is nearer.
        if (dot3(d, d) < squared_snap) {
            // Only the position changes; the weight in C[3] is kept.
            for (int k = 0; k < 3; ++k) C[k] = v->org[k] - surface->origin[k];
            free_knot_line_cache(&surface->knot_lines);
            return 1;
        }
    }
    return -1;
}

// Handles the four corners one by one. A corner without a near vertex is left alone and is no
// error, so -1 comes only from a missing surface or missing arrays.
int fix_psurf_vertex_corners(gco_data* slots, int32_t surface, const edge_gap_row* edges, int32_t edge_count,
                             const vertex_gap_row* vertex_rows, int32_t vertex_count, const int32_t fixed[4],
                             const int32_t side_rows[4]) {
    gco_psurface* ps = slot_object<gco_psurface>(slots, surface, GCO_PSURFACE);
    if (!ps || !fixed || !side_rows) return -1;
    if (fix_solid_tracing()) log_debug("psurf %d vertex corner fix\n", surface);
    const double us = run_unit_scale();
    // This is a squared length, hence the squared unit scale. At scale 1 the reach is sqrt(6e-4),
    // about 0.0245; at scale 1000 it is about 2.45e-5.
    const double snap = 6e-4 / (us * us);
    struct corner_try {
        int first, second;   // sides
        // These select the control point: {2, 3, 1, 0} is where side 2 meets side 3, in the last
        // column and the first row.
        int column_last, row_last;
    };
    // A, C, B, D.
    const corner_try order[4] = {{1, 3, 0, 0}, {1, 4, 0, 1}, {2, 3, 1, 0}, {2, 4, 1, 1}};
    for (const corner_try& ct : order) {
        // A corner on a fixed side already belongs to that side's target, and moving it would pull
        // the boundary off again. If only side 1 is fixed, the corners with sides 3 and 4 at the
        // last column are still tried.
        if (fixed[ct.first - 1] == 1 || fixed[ct.second - 1] == 1) continue;
        const int32_t column = ct.column_last ? ps->ncols - 1 : 0;
        const int32_t row = ct.row_last ? ps->nrows - 1 : 0;
        // The edge of the second side is consulted only when the first one gives no vertex within
        // reach.
        for (const int side : {ct.first, ct.second}) {
            const int32_t r = side_rows[side - 1];
            if (!edges || r < 0 || r >= edge_count) continue;
            if (snap_psurf_corner_to_edge_vertex(edges[r], vertex_rows, vertex_count, slots, ps, column, row, snap) ==
                1)
                break;
        }
    }
    return 0;
}

int fix_psurf_constraints(const solver_context& ctx, int32_t set, double gap_tol) {
    if (!ctx.sets || !ctx.faces || set < 0 || set >= ctx.set_count) return -1;
    const surface_constraint_set& S_set = ctx.sets[set];
    gco_data* slots = ctx.slots;
    // A lone constraint of type 10 has its own routine when one face comes before this one, and
    // needs no work when none does. With any other nbefore it goes through the general path.
    if (S_set.nconstraint == 1 && S_set.constraints && S_set.constraints[0].type == 10) {
        if (S_set.nbefore == 1) return fix_psurf_type10(ctx, set, gap_tol);
        if (S_set.nbefore == 0) return 0;
    }
    const int32_t S = S_set.surf_gco_id;
    const face_edge_rows& face = ctx.faces[set];
    psurface_side sides[4];
    int status = 0;

    // The entries of beforelist are matched to constraints by face_id, and the first match counts.
    // An entry without a constraint is passed over.
    for (int32_t b = 0; b < S_set.nbefore && S_set.beforelist; ++b) {
        const int32_t entry = S_set.beforelist[b];
        const surface_constraint* con = nullptr;
        for (int32_t k = 0; k < S_set.nconstraint && S_set.constraints; ++k)
            if (S_set.constraints[k].face_id == entry) {
                con = &S_set.constraints[k];
                break;
            }
        if (!con) continue;
        const int32_t form = con->iso_type;
        if (form < 1 || form > 4) {
            if (fix_solid_tracing()) log_debug("psurf constraint isurface %d type %d not supported\n", S, form);
            // The loop goes on after this, but the failed status later keeps both the side fit and
            // the corner step from running, so one unsupported form stops the whole repair of this
            // surface.
            status = -1;
            continue;
        }
        const int side = form, i = side - 1;
        const int32_t N = con->surf_gco_id;
        const int32_t type = con->type;

        // The edge along the side: the last row bordering N whose own form
        // is the side's, else the last row bordering N.
        int32_t chosen = -1, f = 0, g = 0;
        for (int32_t k = 0; k < face.count && face.rows; ++k) {
            const int32_t r = face.rows[k];
            if (r < 0 || r >= ctx.edge_count) continue;
            int32_t of = 0, nf = 0, ns = 0;
            row_view(ctx.edges[r], S, &of, &nf, &ns);
            if (ns != N) continue;
            // A row is taken if its form matches, if nothing is chosen yet, or if the present
            // choice does not match. For form 3 and rows of forms 2, 3, 1 the second row stays;
            // for rows of forms 2, 1 the last one is taken.
            if (of == form || chosen < 0 || f != form) {
                chosen = r;
                f = of;
                g = nf;
            }
        }
        if (chosen < 0) {
            // No edge with that neighbour: the side has no boundary edge to
            // refit, so the constraint is left out.
            if (fix_solid_tracing()) log_debug("psurf constraint isurface %d no edge with surface %d\n", S, N);
            continue;
        }
        if (fix_solid_tracing()) log_debug("psurf fix edge %d type %d to surface %d\n", side - 1, type, N);

        // A second constraint on the same side keeps the first target if it is a plane (type 7) or
        // of a type outside 1 to 7. Types 1 to 6 are traced and then go on to replace the earlier
        // target.
        if (sides[i].fixed == 1) {
            if (type == 7) {
                const gco_plane* p = slot_object<gco_plane>(slots, N, GCO_PLANE);
                const gco_plane* q = slot_object<gco_plane>(slots, sides[i].neighbour, GCO_PLANE);
                if (fix_solid_tracing()) {
                    // The comparison only selects the trace text; the side keeps its first plane
                    // either way. A neighbour that is not a plane gives a null pointer and counts
                    // as no match.
                    if (p && q && compare_planes(p, q, gap_tol) > 0)
                        log_debug("psurf constraint - matching plane\n");
                    else
                        log_debug("psurf constraint - non match edge\n");
                }
                continue;
            }
            if (type < 1 || type > 7) {
                if (fix_solid_tracing()) log_debug("Error in psurf repeat edge constraint type 0\n");
                continue;
            }
            if (fix_solid_tracing()) log_debug("Error in psurf repeat edge constraint type %d\n", type);
        }

        int32_t ttype = 0;
        void* target = nullptr;
        bool failed = false;   // ends the call
        bool skip = false;     // the side stays as it is
        const edge_gap_row& row = ctx.edges[chosen];
        switch (type) {
            case 1:
            case 2:
                // Here the neighbour's form g picks the direction, with forms below 3 holding u,
                // and value2 is the parameter of the iso line. Types 5 and 6 further down take the
                // direction from the type itself.
                if (gco_surface_iso_curve(slots, N, g < 3 ? 1 : 2, con->value2, 0, &ttype, &target) != 0 || !target) {
                    if (fix_solid_tracing()) log_debug("iso gen error for psurf %d\n", type);
                    failed = true;
                }
                break;
            case 3:
            case 4:
                if (fix_solid_tracing()) log_debug("psurf psurf type %d match required\n", type);
                // Without a form on the neighbour there is no iso line to follow, so the edge
                // curve is rebuilt on N instead. If the chosen way yields no curve, the whole call
                // fails.
                if (g < 1) {
                    gco_pcurve* rebuilt = nullptr;
                    if (rebuild_edge_curve(slots, row, N, gap_tol, &rebuilt) == 0) {
                        ttype = GCO_PCURVE;
                        target = rebuilt;
                    }
                } else {
                    const int dir = (g == 1 || g == 2 || g == 5) ? 1 : 2;
                    if (psurf_iso_curve_through_vertices(slots, N, dir, row.start_vertex_row, row.end_vertex_row,
                                                         ctx.vertices, ctx.vertex_count, &ttype, &target) != 0)
                        target = nullptr;
                }
                if (!target) {
                    if (fix_solid_tracing()) log_debug("iso gen error for psurf 6\n");
                    failed = true;
                }
                break;
            case 5:
            case 6:
                if (gco_surface_iso_curve(slots, N, type == 5 ? 2 : 1, con->value2, 0, &ttype, &target) != 0 ||
                    !target) {
                    if (fix_solid_tracing()) log_debug("iso gen error for psurf %d\n", type);
                    failed = true;
                }
                break;
            case 7: {
                int32_t dir = 0;
                double param = 0;
                if (boundary_form_iso(f, &dir, &param) != 0) {
                    // The edge lies on no side of the box: no boundary to move
                    // into the plane, so the side stays free.
                    if (fix_solid_tracing()) log_debug("psurf constraint isurface %d plane edge form %d\n", S, f);
                    skip = true;
                    break;
                }
                // The curve comes from S itself, not from the neighbour: the present boundary is
                // flattened into the plane, so it moves only along the plane's normal.
                if (gco_surface_iso_curve(slots, S, dir, param, 1, &ttype, &target) != 0 || !target) {
                    if (fix_solid_tracing()) log_debug("iso gen error for psurf 6\n");
                    failed = true;
                    break;
                }
                if (ttype == GCO_PCURVE) {
                    const gco_plane* plane = slot_object<gco_plane>(slots, N, GCO_PLANE);
                    if (!plane || project_pcurve_onto_plane(static_cast<gco_pcurve*>(target), plane) != 0) {
                        // The curve is freed here and the pointer cleared, so that the common
                        // failure exit below does not free it a second time.
                        free_curve_object(ttype, target);
                        target = nullptr;
                        failed = true;
                    }
                }
                break;
            }
            default: {
                gco_pcurve* rebuilt = nullptr;
                if (rebuild_edge_curve(slots, row, N, gap_tol, &rebuilt) == 0) {
                    ttype = GCO_PCURVE;
                    target = rebuilt;
                } else {
                    // Unlike types 3 and 4, a failed rebuild here only leaves the side free, and
                    // the other constraints are still handled.
                    if (fix_solid_tracing()) log_debug("Error in psurf edge constraint type 0\n");
                    skip = true;
                }
                break;
            }
        }
        // Targets gathered for earlier sides are released too. The side fit has not run yet, so no
        // side has been moved at this point.
        if (failed) {
            free_curve_object(ttype, target);
            free_targets(sides);
            return -1;
        }
        if (skip) continue;
        // A repeated constraint may find a target already stored here; it is released first, or it
        // would be lost when the pointer is overwritten.
        free_curve_object(sides[i].target_type, sides[i].target);
        sides[i].fixed = 1;
        sides[i].edge_row = chosen;
        sides[i].neighbour = N;
        sides[i].target_type = ttype;
        sides[i].target = target;
    }

    // Free sides take the last edge row along them.
    for (int32_t k = 0; k < face.count && face.rows; ++k) {
        const int32_t r = face.rows[k];
        if (r < 0 || r >= ctx.edge_count) continue;
        int32_t of = 0, nf = 0, ns = 0;
        row_view(ctx.edges[r], S, &of, &nf, &ns);
        // Forms outside 1 to 4 name no side and would index past the array. The row stored here
        // serves the corner step, which looks for vertices at its ends.
        if (of >= 1 && of <= 4 && sides[of - 1].fixed != 1) sides[of - 1].edge_row = r;
    }

    bool any_fixed = false;
    for (int i = 0; i < 4; ++i) any_fixed = any_fixed || sides[i].fixed == 1;
    // All sides are fitted in one call, after every target is known. With no fixed side the fit is
    // left out, but the corners are still tried, and then all four may move.
    if (status == 0 && any_fixed) status = fix_psurf_sides(ctx, set, sides, gap_tol);
    free_targets(sides);
    if (status != 0) return status;
    int32_t fixed[4], rows[4];
    for (int i = 0; i < 4; ++i) {
        fixed[i] = sides[i].fixed;
        rows[i] = sides[i].edge_row;
    }
    return fix_psurf_vertex_corners(slots, S, ctx.edges, ctx.edge_count, ctx.vertices, ctx.vertex_count, fixed, rows);
}
