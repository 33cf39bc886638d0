/*
 * Reworks the edges shared by two faces bound by a type 10 constraint, so that their curves and
 * end vertices lie on lines of constant u or v of one psurface. fix_psurf_type10 checks the pair,
 * gathers up to two shared edges and derives from their forms which parameter is held and at what
 * value. fix_psurf_type10_edge then moves the two vertices of one edge and swaps its curve for the
 * iso curve. When the faces split a closed surface between them, both edges are done first and the
 * two surfaces are trimmed at the split value afterwards. The vertex rows carry state between the
 * edge calls, because each call records which curves a vertex is now bound to.
 */
#include "repair/fixups/psurface_identical_fix.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/fixups/curve_bspline_fit.h"
#include "repair/fixups/edge_refit_helpers.h"

namespace {

// A shared edge of the pair: its edge row and pair form.
struct shared_edge {
    // Index into ctx.edges, not an entity id.
    int32_t row;
    // 1 and 2 are the u ends of the surface, 3 and 4 the v ends, 5 and 6 lines of constant u and v
    // at the row's iso_a. Another value leads to a B-spline fit of the curve.
    int32_t form;
};

// Logs the difference of the two points, so it has to be called before the vertex is overwritten
// with its new position.
void trace_shift(int32_t vertex, const double from[3], const double to[3]) {
    if (!fix_solid_tracing()) return;
    log_debug("psurf type10 vertex %d shift ", vertex);
    for (int k = 0; k < 3; ++k) log_debug(" %-.8f", to[k] - from[k]);
    log_debug(" \n");
}

// Reverses a curve object by its type.
void reverse_curve_object(int32_t type, void** curve) {
    // The reversers take the address of a typed pointer, so the result goes through a local and is
    // written back to the caller's pointer. A type other than these three leaves the curve as it
    // is.
    if (type == GCO_CONIC) {
        auto* c = static_cast<gco_conic*>(*curve);
        reverse_conic(&c);
        *curve = c;
    } else if (type == GCO_STRING) {
        auto* s = static_cast<gco_string*>(*curve);
        reverse_string(&s);
        *curve = s;
    } else if (type == GCO_PCURVE) {
        auto* p = static_cast<gco_pcurve*>(*curve);
        reverse_pcurve(&p);
        *curve = p;
    }
}

// The face of a set, with its edge data made when it has none yet; its
// (u, v) bounds into box. 0 or -1.
int face_bounds(const solver_context& ctx, int32_t set, double box[4]) {
    const int32_t face_id = ctx.faces[set].face;
    gco_face* face = slot_object<gco_face>(ctx.slots, face_id, GCO_FACE);
    if (!face) return -1;
    bool have_data = face->curvelist != nullptr && face->nedges != nullptr && face->ndom > 0;
    // Existing arrays are not enough: an edge use with a positive id but no curve also counts as
    // incomplete and causes the edge data to be generated again. The uses of the domains lie one
    // after another, hence the sum over nedges.
    if (have_data) {
        int32_t uses = 0;
        for (int32_t d = 0; d < face->ndom; ++d) uses += face->nedges[d];
        for (int32_t i = 0; i < uses && have_data; ++i)
            if (face->edgeptr && face->edgeptr[i] > 0 && !face->curvelist[i]) have_data = false;
    }
    if (!have_data && generate_face_edge_data(ctx.slots, face_id) != 0) return -1;
    return face_uv_bounds(face, box);
}

// The stored knots of a psurface direction (1 u, 2 v), implied ones for the
// forms without a knot array.
std::vector<double> direction_knots(const gco_psurface* s, int direction) {
    // An empty result means that the degree is below 1 or that there are fewer than degree + 1
    // points; snap_split_value then hands its value back unchanged.
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    const double* stored = direction == 1 ? s->uknots : s->vknots;
    if (p < 1 || n < p + 1) return {};
    std::vector<double> k(static_cast<size_t>(n + p - 1));
    if (stored) {
        for (size_t i = 0; i < k.size(); ++i) k[i] = stored[i];
    } else {
        make_clamped_knots(p, static_cast<int32_t>(k.size()), k.data());
    }
    return k;
}

// The split value snapped onto the first knot from index degree to n - 1
// within 0.001 of the knot range.
double snap_split_value(const gco_psurface* s, int direction, double h) {
    const std::vector<double> k = direction_knots(s, direction);
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    if (k.empty()) return h;
    // With clamped knots, indices 0 and n - 1 hold the start and end of the range. For degree 3
    // and 5 points with knots 0 0 0 0.5 1 1 1, the limit is 0.001 and the loop visits 0.5 and 1,
    // so 0.5004 becomes 0.5 while 0.502 stays. The start value lies below index degree and is not
    // a candidate.
    const double lim = 0.001 * (k[static_cast<size_t>(n - 1)] - k[0]);
    for (int32_t i = p; i <= n - 1; ++i)
        if (std::fabs(k[static_cast<size_t>(i)] - h) < lim) return k[static_cast<size_t>(i)];
    return h;
}

}  // namespace

// Works in four steps: make the iso curve at value, project both vertices to find their free
// parameters, decide for each vertex whether it may move, then move the vertices and replace the
// curve under its old id. The iso curve belongs to this function until replace_gco_entity
// succeeds, so an error exit after its creation has to free it.
int fix_psurf_type10_edge(gco_data* slots, int32_t surface, int32_t edge_row, int32_t direction, double value,
                          const edge_gap_row* edges, int32_t edge_count, vertex_gap_row* vertex_rows,
                          int32_t vertex_count) {
    if (!edges || edge_row < 0 || edge_row >= edge_count || (direction != 1 && direction != 2)) return -1;
    const edge_gap_row& row = edges[edge_row];
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t C = edge->curvid;
    const int32_t vrows[2] = {row.start_vertex_row, row.end_vertex_row};
    gco_vertex* vx[2];
    for (int e = 0; e < 2; ++e) {
        if (!vertex_rows || vrows[e] < 0 || vrows[e] >= vertex_count) return -1;
        vx[e] = slot_object<gco_vertex>(slots, vertex_rows[vrows[e]].vertex, GCO_VERTEX);
        if (!vx[e]) return -1;
    }
    int32_t iso_type = 0;
    void* iso = nullptr;
    if (gco_surface_iso_curve(slots, surface, direction, value, 0, &iso_type, &iso) != 0 || !iso) return -1;
    // Indices into a (u, v) pair. Direction 1 holds u, giving held 0 and other 1; direction 2
    // holds v, giving held 1 and other 0.
    const int held = direction - 1, other = 2 - direction;

    // freep is the position of each vertex along the iso line. rec holds the surface point, the u
    // derivative and the v derivative, three doubles each.
    double freep[2] = {0, 0}, rec[2][9];
    for (int e = 0; e < 2; ++e) {
        double uv[2] = {0, 0};
        if (project_point_to_gco_surface(vx[e]->org, slots, surface, 1e-10, 0, 0, rec[e], uv) != 0) {
            free_curve_object(iso_type, iso);
            return -1;
        }
        // On a closed surface a vertex on the seam can project to the opposite end of the range,
        // for instance u = 1 when value is 0. If the surface point at value lies within 1e-4 of
        // the projected one, both describe the same place, and the derivatives are taken from the
        // side of value.
        if (std::fabs(uv[held] - value) > 0.01) {
            double at[2];
            at[held] = value;
            at[other] = uv[other];
            double d[9];
            if (eval_gco_surface_derivs(slots, surface, 1, at, d) == 0) {
                const double g[3] = {d[0] - rec[e][0], d[1] - rec[e][1], d[2] - rec[e][2]};
                if (std::sqrt(dot3(g, g)) < 1e-4) {
                    uv[held] = value;
                    for (int k = 0; k < 9; ++k) rec[e][k] = d[k];
                }
            }
        }
        freep[e] = uv[other];
    }

    // 0 moves the vertex to the iso line at its own free parameter, 1 slides it along the curve it
    // is already bound to until it meets the iso line, 2 leaves it where it is.
    int mode[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = vertex_rows[vrows[e]];
        if (vr.ctype == 1) {
            // A fixing curve whose nearest point or tangent cannot be found is
            // treated as crossing the line: the vertex is kept.
            mode[e] = 2;
            double foot[3], t = 0, dist = 0, cd[6];
            if (project_point_to_gco_curve(slots, vr.set_curve, vx[e]->org, foot, &t, &dist) == 0 &&
                eval_gco_curve_derivs(slots, vr.set_curve, 1, &t, 0, cd) == 0) {
                const double* T = cd + 3;
                // The tangent of the iso line is the derivative in the free parameter: v when u is
                // held, u when v is held.
                const double* D = direction == 1 ? rec[e] + 6 : rec[e] + 3;
                // Squared tangent lengths. The lower bounds below prevent a division by nearly
                // zero, as at a pole where a surface derivative vanishes; such a vertex keeps mode
                // 2.
                const double dd = dot3(D, D), tt = dot3(T, T);
                if (dd > 1e-8 && tt > 1e-9 && dot3(T, D) / std::sqrt(dd * tt) > 0.1) mode[e] = 1;
            }
        } else if (vr.ctype == 2) {
            mode[e] = 2;
        } else {
            mode[e] = 0;
        }
    }

    bool failed = false;
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = vertex_rows[vrows[e]];
        double at[2], Q[3];
        at[held] = value;
        at[other] = freep[e];
        // Q is the point of the iso line at the vertex's free parameter: the new position in mode
        // 0, and the reference for the reported error in mode 2.
        if (eval_gco_surface(slots, surface, 1, at, Q) != 0) {
            failed = true;
            continue;
        }
        double* P = vx[e]->org;
        if (mode[e] == 1) {
            const int32_t c1 = vr.set_curve;
            void* c1_object = slot_entity_type(slots, c1) != 0 ? slots[c1].entity : nullptr;
            // X and uv start from the present vertex and its place on the iso line; X is then read
            // back as the intersection point.
            double X[3] = {P[0], P[1], P[2]}, uv[2] = {at[0], at[1]}, param = 0;
            if (!c1_object || curve_iso_line_intersection(c1_object, slot_entity_type(slots, c1), slots, surface,
                                                          direction, uv, X, 1e-10, &param) != 0) {
                free_curve_object(iso_type, iso);
                return -1;
            }
            if (fix_solid_tracing()) log_debug("psurf type10 vertex %d constrained to %d and %d\n", vr.vertex, c1, C);
            trace_shift(vr.vertex, P, X);
            P[0] = X[0];
            P[1] = X[1];
            P[2] = X[2];
            // The vertex is now held by two curves: the one it was bound to before and C. Binding
            // type 3 records the second curve and which end of it the vertex is.
            vr.ctype = 3;
            vr.set_curve2 = C;
            vr.set_end2 = e;
        } else if (mode[e] == 2) {
            // A kept vertex is not moved even when it is off the iso line. A deviation above 1e-9
            // in a coordinate is logged whether or not tracing is on.
            const double d[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
            if (std::fabs(d[0]) > 1e-9 || std::fabs(d[1]) > 1e-9 || std::fabs(d[2]) > 1e-9)
                log_debug("psurf type10 fixed vertex %d error %.10f %.10f %.10f\n", vr.vertex, d[0], d[1], d[2]);
            else if (fix_solid_tracing())
                log_debug("psurf type10 fixed vertex %d on curves %d, %d\n", vr.vertex, vr.set_curve, C);
            // A vertex of type 2 keeps its record; one bound to a single curve gains C as its
            // second.
            if (vr.ctype < 2) {
                vr.ctype = 3;
                vr.set_curve2 = C;
                vr.set_end2 = e;
            }
        } else {
            if (fix_solid_tracing()) log_debug("psurf type10 vertex %d constrained to %d\n", vr.vertex, C);
            trace_shift(vr.vertex, P, Q);
            P[0] = Q[0];
            P[1] = Q[1];
            P[2] = Q[2];
            // The first binding of the vertex. If a later call handles another edge ending here,
            // it finds type 1 and has to respect curve C instead of moving the vertex freely.
            vr.ctype = 1;
            vr.set_curve = C;
            vr.set_end = e;
        }
    }
    if (failed) {
        free_curve_object(iso_type, iso);
        return -1;
    }
    if (fix_solid_tracing()) log_debug("psurf type10 curve %d fix\n", C);
    const int32_t old_type = slot_entity_type(slots, C);
    if (old_type != GCO_CONIC && old_type != GCO_STRING && old_type != GCO_PCURVE) {
        free_curve_object(iso_type, iso);
        return -1;
    }
    // The new curve has to run from the edge's start vertex to its end vertex, and the iso curve
    // is taken to run with rising free parameter. With the start at 0.8 and the end at 0.2 it is
    // reversed; equal values leave it alone.
    if (freep[0] > freep[1]) reverse_curve_object(iso_type, &iso);
    // The replacement goes into slot C, so the edge's curvid stays valid. After success the slot
    // holds iso and it must not be freed here.
    if (replace_gco_entity(slots, C, iso_type, iso) != 0) {
        free_curve_object(iso_type, iso);
        return -1;
    }
    return 0;
}

// Only the member with nbefore 1 does the work and its partner must have nbefore 0, so a pair is
// not handled twice. -1 reports an unsuitable pair, more than two shared edges or face bounds that
// cannot be found; 0 also covers cases in which nothing was changed or an edge could not be fixed.
int fix_psurf_type10(const solver_context& ctx, int32_t set, double gap_tol) {
    if (!ctx.sets || !ctx.faces || set < 0 || set >= ctx.set_count) return -1;
    const surface_constraint_set& own = ctx.sets[set];
    if (own.nbefore != 1 || own.nconstraint != 1 || !own.constraints || own.constraints[0].type != 10) return -1;
    const int32_t nb = own.constraints[0].face_id;
    if (nb < 0 || nb >= ctx.set_count) return -1;
    const surface_constraint_set& other = ctx.sets[nb];
    if (other.nbefore != 0 || other.nconstraint != 1 || !other.constraints || other.constraints[0].type != 10)
        return -1;
    const int32_t S = own.surf_gco_id, N = other.surf_gco_id;
    gco_psurface* ps = slot_object<gco_psurface>(ctx.slots, S, GCO_PSURFACE);
    if (!ps) return -1;

    std::vector<shared_edge> shared;
    const face_edge_rows& face = ctx.faces[set];
    for (int32_t i = 0; i < face.count; ++i) {
        const int32_t r = face.rows ? face.rows[i] : -1;
        if (r < 0 || r >= ctx.edge_count) continue;
        const edge_gap_row& row = ctx.edges[r];
        // An edge with S on both sides is a seam of the own surface. Otherwise the surface across
        // the edge must be the partner N, and edges to other neighbours are skipped.
        const bool both_own = row.surface_a == S && row.surface_b == S;
        const int32_t far = row.surface_a == S ? row.surface_b : row.surface_a;
        if (!both_own && far != N) continue;
        if (shared.size() == 2) return -1;
        shared.push_back({r, both_own ? row.form_a : row.form_b});
    }

    int32_t uclosed = 0, vclosed = 0;
    double range[4] = {0, 0, 0, 0};
    psurface_param_range(ps, &uclosed, &vclosed, range);

    if (shared.size() == 2) {
        // Two shared edges are handled only when one lies on an end of the range (1 or 2 for u, 3
        // or 4 for v) and the other on an inner iso line of the same direction (5 for u, 6 for v).
        // Other combinations return 0 with nothing changed.
        const int32_t g = shared[0].form, f = shared[1].form;
        const bool split_u = (uclosed && (g == 1 || g == 2) && f == 5) || ((f == 1 || f == 2) && g == 5);
        const bool split_v = (vclosed && (g == 3 || g == 4) && f == 6) || ((f == 3 || f == 4) && g == 6);
        if (!split_u && !split_v) return 0;
        double own_box[4], nb_box[4];
        if (face_bounds(ctx, set, own_box) != 0 || face_bounds(ctx, nb, nb_box) != 0) return -1;
        const int dir = split_u ? 1 : 2;
        // Boxes and ranges are stored as u start, v start, u end, v end, so u uses indices 0 and 2
        // and v uses 1 and 3.
        const int lo = dir - 1;       // start index of the direction in a box / range
        const int hi = dir + 1;       // end index
        const bool nb_later = nb_box[lo] > own_box[lo];
        // The split is the end of whichever face starts first. With the own face on u 0 to 0.4 and
        // the neighbour on 0.4 to 1, nb_later is true and h is 0.4; with the faces exchanged, h
        // comes from the end of the neighbour's box.
        double h = nb_later ? own_box[hi] : nb_box[hi];
        h = snap_split_value(ps, dir, h);
        const bool first_is_seam =
            dir == 1 ? (shared[0].form == 1 || shared[0].form == 2) : (shared[0].form == 3 || shared[0].form == 4);
        const shared_edge& seam = first_is_seam ? shared[0] : shared[1];
        const shared_edge& line = first_is_seam ? shared[1] : shared[0];
        // Both edges are fixed before the trimming because their iso curves are taken from S over
        // its whole range. If S is the later part, trimming leaves it h to the range end, and the
        // seam value range[lo] would lie outside it.
        fix_psurf_type10_edge(ctx.slots, S, seam.row, dir, range[lo], ctx.edges, ctx.edge_count, ctx.vertices,
                              ctx.vertex_count);
        fix_psurf_type10_edge(ctx.slots, S, line.row, dir, h, ctx.edges, ctx.edge_count, ctx.vertices,
                              ctx.vertex_count);
        // The face that starts first gets the part below h, the other the part above. In the
        // example of 0 to 0.4 and 0.4 to 1, S becomes the first part and N the second.
        const int32_t first = nb_later ? S : N, second = nb_later ? N : S;
        if (dir == 1) {
            trim_surface_u_by_type(ctx.slots, first, range[lo], h);
            trim_surface_u_by_type(ctx.slots, second, h, range[hi]);
        } else {
            trim_surface_v_by_type(ctx.slots, first, range[lo], h);
            trim_surface_v_by_type(ctx.slots, second, h, range[hi]);
        }
        // Each surface now covers only part of the former period, so it no longer closes in the
        // split direction. Both are looked up again by id, and a surface that is not a psurface is
        // passed over.
        for (const int32_t id : {S, N}) {
            gco_psurface* q = slot_object<gco_psurface>(ctx.slots, id, GCO_PSURFACE);
            if (!q) continue;
            if (dir == 1)
                q->uclosed = 0;
            else
                q->vclosed = 0;
        }
        return 0;
    }

    // With a single shared edge nothing is trimmed; only the edge's vertices and curve are brought
    // onto the surface line given by its form.
    if (shared.size() == 1) {
        const edge_gap_row& row = ctx.edges[shared[0].row];
        const int32_t k = shared[0].form;
        int dir = 0;
        double value = 0;
        switch (k) {
            case 1: dir = 1; value = range[0]; break;
            case 2: dir = 1; value = range[2]; break;
            case 3: dir = 2; value = range[1]; break;
            case 4: dir = 2; value = range[3]; break;
            // Forms 5 and 6 lie inside the range, so their value comes from the edge row instead
            // of from an end of the range.
            case 5: dir = 1; value = row.iso_a; break;
            case 6: dir = 2; value = row.iso_a; break;
            default: break;
        }
        if (dir != 0) {
            if (fix_psurf_type10_edge(ctx.slots, S, shared[0].row, dir, value, ctx.edges, ctx.edge_count,
                                      ctx.vertices, ctx.vertex_count) != 0 &&
                fix_solid_tracing())
                log_debug("Error - processing unfinished option for psurf type10\n");
            return 0;
        }
        // No iso line fits this form, so the curve itself is replaced by a B-spline fit made with
        // surface S and gap_tol. The vertices are not moved on this path.
        const gco_edge* edge = slot_object<gco_edge>(ctx.slots, row.edge, GCO_EDGE);
        gco_pcurve* fit = nullptr;
        const int32_t c = edge ? edge->curvid : -1;
        if (edge && curve_to_bspline_fit(ctx.slots, c, 3, 1, S, -1, gap_tol, &fit) == 0 && fit &&
            replace_gco_entity(ctx.slots, c, GCO_PCURVE, fit) == 0) {
            // The slot has taken over the fit. In the other branch a fit that was made but not
            // stored still belongs here and is freed.
            fit = nullptr;
        } else {
            if (fit) {
                free_pcurve(&fit);
            }
            if (fix_solid_tracing()) log_debug("Error - processing unfinished option for psurf type10\n");
        }
    }
    return 0;
}
