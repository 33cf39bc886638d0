/*
 * Rebuilds edge curves from the surfaces next to them: an edge can take a line of constant u or v,
 * or a side of a psurface, and two psurface sides can be given matching control points and knots.
 * Both replacements build the new curve first, then free the old one and change the slot's entity
 * and header type together. To bring a vertex onto an iso line, the curve and iso line
 * intersection is run, which in turn repeats the curve and line search. Side forms 1 and 2 run
 * along v, 3 and 4 along u.
 */
#include "repair/fixups/edge_refit_helpers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/face_entry_curves.h"
#include "geometry/face_topology.h"
#include "geometry/intersection_massage.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/surface_uv_range.h"

namespace {

// Left squared to spare the root, so callers compare it with a squared tolerance.
double squared_gap(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

}  // namespace

// Replaces the curve by its tangent at the current foot point, finds where that tangent comes
// closest to the line through P along D, and projects this point back onto the curve. X carries
// the starting guess in and the result out, so where a curve passes the line more than once the
// guess influences which approach is found. X is also overwritten when a later round fails.
int curve_line_closest_point(void* curve, int32_t curve_type, const double P[3], const double D[3], double X[3],
                             double tol, double* param) {
    if (!curve || !X) return -1;
    curve_object_slot view;
    // The evaluators take a slot array and an index, so the bare curve is wrapped as a single slot
    // and addressed as index 0.
    make_curve_object_slot(curve_type, curve, &view);
    gco_data* slot = &view.slot;
    double foot[3], t = 0, dist = 0;
    if (project_point_on_curve_entity(slot, 0, X, 0.1 * tol, foot, &t, &dist) != 0) return -1;
    for (int k = 0; k < 3; ++k) X[k] = foot[k];
    for (int round = 0; round < 30; ++round) {
        double ct[6];
        if (eval_gco_curve_derivs(slot, 0, 1, &t, 0, ct) != 0) return -1;
        double t1 = 0, t2 = 0, near[3];
        // The closest approach of the curve's tangent line and the line.
        if (line_intersection_3d(ct, ct + 3, P, D, &t1, &t2, near) != 1) return -1;
        if (project_point_on_curve_entity(slot, 0, near, 0.1 * tol, foot, &t, &dist) != 0) return -1;
        const double step = squared_gap(foot, X);
        for (int k = 0; k < 3; ++k) X[k] = foot[k];
        if (param) *param = t;
        // Converged when the foot moved less than tol in one round; this measures the step, not
        // the distance to the line.
        if (step < tol * tol) return 0;
    }
    return -1;
}

// Alternates between surface and curve. Each pass projects point onto the surface, resets the held
// coordinate, takes the iso line's tangent there and moves point to where the curve comes closest
// to that tangent. On success uv belongs to the surface point of the last pass, found before
// point's last move, with the held coordinate exactly as passed in.
int curve_iso_line_intersection(void* curve, int32_t curve_type, gco_data* slots, int32_t surface, int32_t iso_type,
                                double uv[2], double point[3], double tol, double* param) {
    if (!curve || !uv || !point || (iso_type != 1 && iso_type != 2)) return -1;
    const int held = iso_type == 1 ? 0 : 1;
    const double h = uv[held];
    for (int pass = 0; pass < 5; ++pass) {
        double record[9], q[2] = {uv[0], uv[1]};
        if (project_point_to_gco_surface(point, slots, surface, 0.01 * tol, 1, 0, record, q) != 0) return -1;
        // The projection can move both coordinates; putting h back keeps the search on the iso
        // line. With u held at 0.5, a projection to (0.52, 0.3) continues from (0.5, 0.3).
        q[held] = h;
        uv[0] = q[0];
        uv[1] = q[1];
        if (eval_gco_surface_derivs(slots, surface, 1, uv, record) != 0) return -1;
        // Along the line of constant u the surface runs with dS/dv.
        const double* along = iso_type == 1 ? record + 6 : record + 3;
        double X[3] = {point[0], point[1], point[2]}, t = 0;
        if (curve_line_closest_point(curve, curve_type, record, along, X, tol, &t) != 0) return -1;
        if (param) *param = t;
        const double step = squared_gap(X, point);
        for (int k = 0; k < 3; ++k) point[k] = X[k];
        if (step < tol * tol) break;
    }
    return 0;
}

// The edge's image in the surface's parameter plane decides which coordinate is held constant.
// Both vertices are then brought onto that line, and only after that is the curve swapped and
// trimmed between them.
int replace_edge_by_iso_line(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                             int32_t vertex_count) {
    gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t curve = edge->curvid, surface = row.surface_a;
    const int32_t curve_type = slot_entity_type(slots, curve);
    if (curve_type != GCO_CONIC && curve_type != GCO_STRING && curve_type != GCO_PCURVE) return -1;
    double ends3d[6];
    gco_pcurve* image = nullptr;
    if (make_face_edge_uv_pcurve(slots, surface, curve, 1, ends3d, &image) != 0 || !image) return -1;
    // The two ends describe the whole edge only if its image is a straight two-point line, so
    // other images are refused.
    if (image->npoints != 2 || !image->points) {
        free_pcurve(&image);
        return -1;
    }
    double end_uv[2][2];
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < 2; ++k) end_uv[e][k] = image->points[4 * e + k] + image->origin[k];
    free_pcurve(&image);
    const double du = std::fabs(end_uv[0][0] - end_uv[1][0]), dv = std::fabs(end_uv[0][1] - end_uv[1][1]);
    int iso_type = 0;
    // Ends (0.20, 0.1) and (0.21, 0.9) give du = 0.01 and dv = 0.8, so u is held, at the mean
    // 0.205. With du = 0.3 and dv = 0.5 neither direction dominates and the edge is refused, as is
    // an image of zero length, because both tests are strict.
    if (dv > 10 * du) iso_type = 1;
    else if (du > 10 * dv) iso_type = 2;
    else return -1;
    const int held = iso_type == 1 ? 0 : 1, free_coord = 1 - held;
    const double value = 0.5 * (end_uv[0][held] + end_uv[1][held]);
    end_uv[0][held] = end_uv[1][held] = value;

    // Ends off the iso line move along their other edge onto it.
    const int32_t vertex_row_of[2] = {row.start_vertex_row, row.end_vertex_row};
    const int32_t vertex_id_of[2] = {edge->vertid[0], edge->vertid[1]};
    for (int e = 0; e < 2; ++e) {
        double S[3];
        if (eval_gco_surface(slots, surface, 1, end_uv[e], S) != 0) return -1;
        // The row table's vertex takes precedence; the edge's own list serves when the table is
        // absent or the row is out of range.
        int32_t vid = vertex_id_of[e];
        if (vertex_rows && vertex_row_of[e] >= 0 && vertex_row_of[e] < vertex_count)
            vid = vertex_rows[vertex_row_of[e]].vertex;
        gco_vertex* vertex = slot_object<gco_vertex>(slots, vid, GCO_VERTEX);
        if (!vertex) return -1;
        if (squared_gap(vertex->org, S) <= tol * tol) continue;
        // Moving the vertex also moves the end of its other edge. With exactly two edges there is
        // a single other curve to slide along; with more, one point could not in general stay on
        // all of them.
        if (vertex->ncurves != 2 || !vertex->edgelist) return -1;
        const int32_t other_edge = vertex->edgelist[0] == row.edge ? vertex->edgelist[1] : vertex->edgelist[0];
        const gco_edge* other = slot_object<gco_edge>(slots, other_edge, GCO_EDGE);
        if (!other) return -1;
        const int32_t other_type = slot_entity_type(slots, other->curvid);
        void* other_curve = slots[other->curvid].entity;
        if (!other_curve) return -1;
        double X[3] = {S[0], S[1], S[2]}, t = 0;
        // Also adjusts the free coordinate of end_uv[e], which later becomes the trim limit at
        // this end.
        if (curve_iso_line_intersection(other_curve, other_type, slots, surface, iso_type, end_uv[e], X, 1e-8, &t) != 0)
            return -1;
        // The vertex takes the surface point at the new uv rather than X, which lies on the other
        // curve and can differ slightly.
        if (eval_gco_surface(slots, surface, 1, end_uv[e], S) != 0) return -1;
        for (int k = 0; k < 3; ++k) vertex->org[k] = S[k];
    }

    int32_t new_type = 0;
    void* new_curve = nullptr;
    if (gco_surface_iso_curve(slots, surface, iso_type, value, 0, &new_type, &new_curve) != 0 || !new_curve) return -1;
    // The new curve already exists here, so a failure to build it leaves the old one in place.
    free_curve_object(curve_type, slots[curve].entity);
    slots[curve].entity = new_curve;
    // Slot functions choose their code by this type, so it has to change with the entity and
    // before the trim below.
    slots[curve].header->entity_type = static_cast<uint8_t>(new_type);
    const double a = end_uv[0][free_coord], b = end_uv[1][free_coord];
    // Trimmed keeping the surface's parameter values, so that the extents
    // are the ends' coordinates on the iso line.
    if (a <= b) return trim_gco_curve_to_range(slots, curve, a, b);
    // An edge running down the free coordinate is trimmed over the ascending range and then
    // turned: a = 0.9 and b = 0.1 trim to [0.1, 0.9], and the reversal makes the curve begin at
    // the 0.9 end.
    const int status = trim_gco_curve_to_range(slots, curve, b, a);
    reverse_gco_curve(&slots[curve]);
    return status;
}

// Tells whether the edge reaches the ends of the side it runs along: flag 1 for the lower end of
// the range, 2 for the upper, 3 for both. The edge's direction plays no part, since its two
// parameters are sorted first.
int edge_boundary_end_flags(gco_data* slots, int32_t surface, int32_t form, const edge_gap_row& row,
                            int32_t* flags) {
    if (!flags || form < 1 || form > 4) return -1;
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    double box[4];
    bool have_box = false;
    for (int f = 0; f < edge->nface && f < 2 && !have_box; ++f) {
        const gco_face* face = slot_object<gco_face>(slots, edge->faceid[f], GCO_FACE);
        if (face && face->surfid == surface && face_uv_bounds(face, box) == 0) have_box = true;
    }
    // A face's bounds are preferred because the face may cover only part of the surface; the
    // surface's own range is the fallback.
    if (!have_box) get_surface_uv_range(slots, surface, box);
    const double tol = 1e-4 / run_unit_scale();
    double uv[2][2];
    for (int e = 0; e < 2; ++e) {
        const gco_vertex* v = slot_object<gco_vertex>(slots, edge->vertid[e], GCO_VERTEX);
        double rec[9];
        uv[e][0] = uv[e][1] = 0;
        if (!v || project_point_to_gco_surface(v->org, slots, surface, tol, 0, 0, rec, uv[e]) != 0) return -1;
    }
    // Forms 3 and 4 run along u, forms 1 and 2 along v.
    const int k = form >= 3 ? 0 : 1;
    const double lo = std::fmin(uv[0][k], uv[1][k]), hi = std::fmax(uv[0][k], uv[1][k]);
    // box holds the two lower bounds and then the two upper ones, so box[k] and box[k + 2] belong
    // together. For v from 0 to 2 the reach is 0.02, and an edge from v = 0.01 to 1.5 sets flag 1
    // only.
    const double reach = 0.01 * std::fabs(box[k + 2] - box[k]);
    *flags = 0;
    if (std::fabs(lo - box[k]) <= reach) *flags |= 1;
    if (std::fabs(hi - box[k + 2]) <= reach) *flags |= 2;
    return 0;
}

// Gives the edge the surface's side curve, turned to run the way the old curve ran. The old curve
// is only sampled for its direction, which has to happen before it is freed. No trim to the edge's
// vertices takes place here.
int set_edge_curve_from_psurf_boundary(gco_data* slots, int32_t psurface, int32_t form, const edge_gap_row& row) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    const gco_psurface* surface = slot_object<gco_psurface>(slots, psurface, GCO_PSURFACE);
    if (!edge || !surface || form < 1 || form > 4) return -1;
    const int32_t curve = edge->curvid;
    // Two inner points show the direction even for a closed curve, whose ends coincide. If they
    // project to 0.7 and 0.3 on the side, t[0] exceeds t[1] and the side is reversed.
    const double fractions[2] = {0.3, 0.7};
    double points[6];
    int status = eval_gco_curve(slots, curve, 2, fractions, 1, points);
    gco_pcurve* boundary = nullptr;
    const int32_t direction = form <= 2 ? 1 : 2;
    const double value = (form == 2 || form == 4) ? 1.0 : 0.0;
    if (surface_iso_curve(surface, direction, value, 1, &boundary) != 0 || !boundary) return -1;
    double foot[3], t[2] = {0, 0}, dist = 0;
    if (status == 0) {
        status += pcurve_closest_param(boundary, points, foot, &t[0], &dist);
        status += pcurve_closest_param(boundary, points + 3, foot, &t[1], &dist);
    }
    if (status != 0) {
        free_pcurve(&boundary);
        return status;
    }
    if (t[0] > t[1]) reverse_pcurve(&boundary);
    if (!boundary) return -1;
    free_curve_object(slot_entity_type(slots, curve), slots[curve].entity);
    slots[curve].entity = boundary;
    slots[curve].header->entity_type = GCO_PCURVE;
    return 0;
}

// Moves the end points onto the surface, has massage_point_to_intersection rework the curve, and
// reports the resulting control points, weights and added knots. start and end are overwritten
// with their projections. On success the caller owns the three malloc arrays and must free them.
int project_boundary_curve_ends(gco_pcurve* curve, double start[3], double end[3], gco_data* slots,
                                int32_t surface, double tol, double** points, double** weights, int32_t* count,
                                double** inserted, int32_t* inserted_count) {
    if (!points || !weights || !count || !inserted || !inserted_count) return -1;
    *points = *weights = *inserted = nullptr;
    *count = *inserted_count = 0;
    if (!curve || !curve->points || !curve->knots || curve->npoints < 2 || curve->degree < 1 || !start || !end)
        return -1;
    const int n = curve->npoints, p = curve->degree, nk = n + p - 1;
    // The working points are absolute with three values each and the weights apart, while the
    // curve stores four values per point relative to its origin.
    std::vector<double> pts(static_cast<size_t>(3 * n)), w(static_cast<size_t>(n));
    std::vector<double> knots(curve->knots, curve->knots + nk);
    // The massage is handed knots as a writable array, so the old values are kept here for finding
    // the added ones afterwards.
    const std::vector<double> knots_before = knots;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) pts[3 * i + k] = curve->points[4 * i + k] + curve->origin[k];
        w[i] = curve->points[4 * i + 3];
    }
    const double d0 = std::sqrt(squared_gap(start, &pts[0])), d1 = std::sqrt(squared_gap(end, &pts[3 * (n - 1)]));
    if ((fix_solid_debug == 1 && (d0 > 0.001 || d1 > 0.001)) || d1 > 0.001)
        log_debug("Edge projection end points distance %f %f\n", d0, d1);
    double rec[2][9], uv[2][2] = {{0, 0}, {0, 0}};
    if (project_point_to_gco_surface(start, slots, surface, tol, 0, 0, rec[0], uv[0]) != 0 ||
        project_point_to_gco_surface(end, slots, surface, tol, 0, 0, rec[1], uv[1]) != 0)
        return -1;
    const double s0 = std::sqrt(squared_gap(start, rec[0])), s1 = std::sqrt(squared_gap(end, rec[1]));
    if (fix_solid_debug == 1 && (s0 > tol || s1 > tol))
        log_debug("Edge projection end points surface distance %f %f\n", s0, s1);
    for (int k = 0; k < 3; ++k) {
        start[k] = rec[0][k];
        end[k] = rec[1][k];
        pts[k] = rec[0][k];
        pts[3 * (n - 1) + k] = rec[1][k];
    }
    int rational = 0;
    // Equal weights make a curve non-rational whatever their common value, so each is compared
    // with the first and not with 1.
    for (int i = 0; i < n; ++i)
        if (std::fabs(w[i] - w[0]) > 1e-7) rational = 1;
    if (massage_point_to_intersection(slots, surface, -1, curve, tol, n, p, knots.data(), pts.data(), w.data(),
                                      rational, 0) != 0)
        return -1;
    // Sizes are read again because the curve can come back with more points than it went in with.
    const int m = curve->npoints, mk = m + curve->degree - 1;
    if (!curve->points || !curve->knots || m < n) return -1;
    std::vector<double> added;
    // Walks both ascending knot lists together; a knot without a partner in the old list is new.
    // Old {0, 0, 1, 1} and new {0, 0, 0.5, 1, 1} give {0.5}. A value whose multiplicity grew is
    // reported once for each extra copy. The last knot is left out of the walk.
    for (int i = 0, j = 0; i < mk - 1; ++i) {
        if (j < nk && std::fabs(curve->knots[i] - knots_before[static_cast<size_t>(j)]) <= 1e-10) {
            ++j;
            continue;
        }
        added.push_back(curve->knots[i]);
    }
    *points = static_cast<double*>(std::malloc(sizeof(double) * 3 * m));
    *weights = static_cast<double*>(std::malloc(sizeof(double) * m));
    *inserted = static_cast<double*>(std::malloc(sizeof(double) * (added.empty() ? 1 : added.size())));
    // An empty list of added knots still asks for one double, since malloc(0) may return null and
    // would look like a failure here.
    if (!*points || !*weights || !*inserted) {
        std::free(*points);
        std::free(*weights);
        std::free(*inserted);
        *points = *weights = *inserted = nullptr;
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        for (int k = 0; k < 3; ++k) (*points)[3 * i + k] = curve->points[4 * i + k] + curve->origin[k];
        (*weights)[i] = curve->points[4 * i + 3];
    }
    for (size_t i = 0; i < added.size(); ++i) (*inserted)[i] = added[i];
    *count = m;
    *inserted_count = static_cast<int32_t>(added.size());
    return 0;
}

namespace {

// One boundary of a psurface: its control points in order along the side
// (pointers into the net), its degree, knots and the two corner points.
struct Boundary {
    // These point into the surface's own net, so writing through them edits the surface, and they
    // hold only while its rows stay allocated.
    std::vector<double*> points;
    int degree = 0;
    double* knots = nullptr;
    int knot_count = 0;
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
};

// Rows follow v and columns follow u, with four doubles per control point. Sides 1 and 2 are the
// first and last column, 3 and 4 the first and last row. Points are appended, so b must come in
// empty.
bool boundary_of(gco_psurface* s, int form, Boundary* b) {
    if (!s || !s->rows || form < 1 || form > 4 || s->ncols < 2 || s->nrows < 2) return false;
    const bool along_v = form <= 2;
    const int n = along_v ? s->nrows : s->ncols;
    for (int i = 0; i < n; ++i) {
        double* q = nullptr;
        if (form == 1) q = s->rows[i];
        else if (form == 2) q = s->rows[i] + 4 * (s->ncols - 1);
        else if (form == 3) q = s->rows[0] + 4 * i;
        else q = s->rows[s->nrows - 1] + 4 * i;
        b->points.push_back(q);
    }
    b->degree = along_v ? s->vdegree : s->udegree;
    b->knots = along_v ? s->vknots : s->uknots;
    b->knot_count = n + b->degree - 1;
    for (int k = 0; k < 3; ++k) {
        b->start[k] = b->points.front()[k] + s->origin[k];
        b->end[k] = b->points.back()[k] + s->origin[k];
    }
    return true;
}

}  // namespace

// P is the model and Q is the one changed. Q keeps its corner points and its end knots, while the
// points and knots between them are taken from P. Every check comes before the first write, so a
// refused pair leaves Q unchanged.
int unify_psurf_boundaries(gco_data* slots, int32_t p_id, int32_t form_p, int32_t q_id, int32_t form_q) {
    gco_psurface* P = slot_object<gco_psurface>(slots, p_id, GCO_PSURFACE);
    gco_psurface* Q = slot_object<gco_psurface>(slots, q_id, GCO_PSURFACE);
    Boundary bp, bq;
    if (!boundary_of(P, form_p, &bp) || !boundary_of(Q, form_q, &bq)) return -1;
    // The limit is a squared distance, so corners closer than 0.01 match. Where both orders fit,
    // as on a closed side, the same direction wins.
    const bool same = squared_gap(bp.start, bq.start) < 1e-4 && squared_gap(bp.end, bq.end) < 1e-4;
    const bool opposite = !same && squared_gap(bp.start, bq.end) < 1e-4 && squared_gap(bp.end, bq.start) < 1e-4;
    if (!same && !opposite) return -1;
    if (bp.degree != bq.degree || bp.points.size() != bq.points.size()) return -1;
    if ((bp.knots == nullptr) != (bq.knots == nullptr)) return -1;
    const int n = static_cast<int>(bp.points.size()), nk = bp.knot_count;
    if (bp.knots) {
        const double p0 = bp.knots[0], pl = bp.knots[nk - 1], q0 = bq.knots[0], ql = bq.knots[nk - 1];
        if (!(std::fabs(pl - p0) > 0)) return -1;
        // P knots {0, 0, 1, 4, 4} and a Q range of 10 to 12 give a scale of 0.5. P's knot 1 lands
        // at 10.5 when the sides run the same way and at 11.5 when they run opposite ways, where
        // the index is mirrored too so that the list stays ascending.
        const double scale = (ql - q0) / (pl - p0);
        std::vector<double> mapped(bq.knots, bq.knots + nk);
        for (int i = 1; i < nk - 1; ++i) {
            if (same) mapped[static_cast<size_t>(i)] = (bp.knots[i] - p0) * scale + q0;
            else mapped[static_cast<size_t>(nk - 1 - i)] = ql - (bp.knots[i] - p0) * scale;
        }
        // The knot vector serves the whole net, so the new values apply across Q and not just
        // along this side.
        for (int i = 0; i < nk; ++i) bq.knots[i] = mapped[static_cast<size_t>(i)];
    }
    for (int i = 1; i < n - 1; ++i) {
        const double* from = bp.points[static_cast<size_t>(same ? i : n - 1 - i)];
        double* to = bq.points[static_cast<size_t>(i)];
        // The difference of the origins carries P's point into Q's local coordinates: a stored 1
        // with origins 10 and 4 becomes 7.
        for (int k = 0; k < 3; ++k) to[k] = from[k] + P->origin[k] - Q->origin[k];
        to[3] = from[3];
    }
    // Cached knot lines belong to the old knots and points, so they are dropped once both have
    // changed.
    free_knot_line_cache(&Q->knot_lines);
    return 0;
}
