// Rebuild of a face's edge curves from its (u, v) curves (see
// face_edge_curve_rebuild.h).
#include "repair/face_edge_curve_rebuild.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/grid_line_distribution.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_object.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_curves.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "math/bspline_basis.h"
#include "repair/uv_corner_matching.h"

namespace {

// Boundary rows closer than this (mm) to their neighbour are dropped.
constexpr double kCoincidentRowsMm = 0.001;
// At most this many fit passes.
constexpr int kFitPasses = 3;
// No pass samples more often than this.
constexpr size_t kMaxSamples = 100000;

// Id 0 is refused along with negative ones, so valid ids run from 1 to num_ents - 1.
bool rebuild_in_block(const gco_block* block, int32_t id) { return id > 0 && id < block->num_ents; }

// ---- Coincident boundary rows ----

// Control point c of row r (4 doubles).
double* psurface_net_point(gco_psurface* s, int r, int c) { return s->rows[r] + 4 * static_cast<size_t>(c); }

bool net_points_within(const double* a, const double* b, double tol) {
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]));
    // A distance that is not a number fails this test, so such points count as apart and their row
    // is kept.
    return d <= tol;
}

bool rows_coincide(gco_psurface* s, int r0, int r1, double tol) {
    for (int c = 0; c < s->ncols; ++c)
        if (!net_points_within(psurface_net_point(s, r0, c), psurface_net_point(s, r1, c), tol)) return false;
    return true;
}

bool columns_coincide(gco_psurface* s, int c0, int c1, double tol) {
    for (int r = 0; r < s->nrows; ++r)
        if (!net_points_within(psurface_net_point(s, r, c0), psurface_net_point(s, r, c1), tol)) return false;
    return true;
}

// Removes entry i of an array of n doubles (the later ones move down).
void drop_entry(double* values, int n, int i) {
    // Only the values move: the array keeps its size, and the caller's row or column count tells
    // how many entries still hold. For n = 8 and i = 3, four values move down.
    std::memmove(values + i, values + i + 1, sizeof(double) * static_cast<size_t>(n - i - 1));
}

// Drops row r of the packed net; the rows after it move down a row.
void drop_row(gco_psurface* s, int r) {
    const size_t row = 4 * static_cast<size_t>(s->ncols);
    // Moving all later rows in one go relies on the packing that usable_net checks. The length of
    // the move uses the old nrows, so the count drops only afterwards, and then the row pointers
    // are set anew.
    double* block = s->rows[0];
    std::memmove(block + r * row, block + (r + 1) * row, sizeof(double) * row * static_cast<size_t>(s->nrows - r - 1));
    s->nrows = static_cast<int16_t>(s->nrows - 1);
    for (int k = 0; k < s->nrows; ++k) s->rows[k] = block + k * row;
}

// Drops column c from every row, each row keeping its place in the block.
void drop_column(gco_psurface* s, int c) {
    // The row pointers keep the old spacing, so after this the net is no longer packed. A second
    // column can still be dropped because access goes through rows[r], but the caller has to pack
    // the rows before anything treats the net as one block.
    for (int r = 0; r < s->nrows; ++r)
        std::memmove(psurface_net_point(s, r, c), psurface_net_point(s, r, c + 1), sizeof(double) * 4 * static_cast<size_t>(s->ncols - c - 1));
    s->ncols = static_cast<int16_t>(s->ncols - 1);
}

// The net and knots agree with the counts: rows present and packed in one
// block, knot arrays present.
bool usable_net(const gco_psurface* s) {
    if (!s || s->type != 'n' || !s->rows || !s->uknots || !s->vknots) return false;
    if (s->ncols < 1 || s->nrows < 1 || s->udegree < 1 || s->vdegree < 1) return false;
    const size_t row = 4 * static_cast<size_t>(s->ncols);
    for (int r = 0; r < s->nrows; ++r)
        if (s->rows[r] != s->rows[0] + r * row) return false;
    return true;
}

// ---- Curve fit ----

// Stored knots of the (u, v) curve: its own, or the clamped integer ones of
// forms 's' and 'z'.
bool uv_curve_stored_knots(const gco_pcurve* c, std::vector<double>* knots) {
    // At least degree + 1 points are needed. The stored form has npoints + degree - 1 knots, so a
    // cubic of 4 points has 6.
    if (!c || c->degree < 1 || c->npoints <= c->degree || !c->points) return false;
    const int32_t count = c->npoints + c->degree - 1;
    knots->assign(static_cast<size_t>(count), 0.0);
    if (c->type == 'n') {
        if (!c->knots) return false;
        std::memcpy(knots->data(), c->knots, sizeof(double) * static_cast<size_t>(count));
    } else if (make_clamped_knots(c->degree, count, knots->data()) != 0) {
        return false;
    }
    // One knot that is not finite would spread into every sample parameter of its spans, so the
    // whole curve is refused.
    for (double k : *knots)
        if (!std::isfinite(k)) return false;
    return true;
}

// Samples per knot span (see the header).
int samples_per_span(const gco_pcurve* c, const gco_data* surface_slot) {
    // Each result is a multiple of 4, which make_edge_curve_on_surface needs so that its every
    // fourth sample falls on both ends of each span. The divisions drop fractions: degree 6 on a
    // surface of degrees 3 and 3 gives extra = 1 and 4 * (2 + 1) = 12 samples, while degree 5 on a
    // surface that is no psurface gives 4.
    if (c->degree < 4) return 4;
    int extra = 0;
    if (surface_slot->header && surface_slot->header->entity_type == GCO_PSURFACE && surface_slot->entity) {
        const gco_psurface* s = static_cast<const gco_psurface*>(surface_slot->entity);
        extra = (s->udegree + s->vdegree) / 6;
    }
    return 4 * ((c->degree - 2) / 2 + extra);
}

// An iso curve of edge_curve_from_iso_uv as a pcurve; the curve is freed.
// Null when it cannot be converted.
gco_pcurve* iso_curve_as_pcurve(void* curve, int32_t type) {
    gco_pcurve* result = nullptr;
    // Here the curve itself is handed on, so nothing is freed; the other branches free their input
    // whether or not the conversion worked.
    if (type == GCO_PCURVE) return static_cast<gco_pcurve*>(curve);
    if (type == GCO_STRING) {
        gco_string* string = static_cast<gco_string*>(curve);
        if (string_to_pcurve(string, &result) != 0) result = nullptr;
        free_string(&string);
    } else if (type == GCO_CONIC) {
        gco_conic* conic = static_cast<gco_conic*>(curve);
        if (conic_to_nurbs_pcurve(conic, &result) != 0) result = nullptr;
        free_conic(&conic);
    } else {
        free_curve_object(type, curve);
    }
    return result;
}

}  // namespace

void remove_coincident_boundary_rows(gco_psurface* s, double tol) {
    if (!usable_net(s)) return;
    bool changed = false;
    if (s->vdegree >= 2) {
        // At least vdegree + 1 rows must remain. The knot goes first because its array length is
        // worked out from the old nrows. With vdegree 3 and 6 rows there are 8 knots; dropping
        // knot 3 and row 1 leaves 5 rows and 7 knots, again nrows + vdegree - 1.
        if (s->nrows > s->vdegree + 1 && rows_coincide(s, 0, 1, tol)) {
            drop_entry(s->vknots, s->nrows + s->vdegree - 1, s->vdegree);
            drop_row(s, 1);
            changed = true;
        }
        // The row count is read again after the first drop: with vdegree 3 and 5 rows, a drop at
        // the start leaves 4 and this end is left alone. The neighbour goes and the outermost row
        // stays, so the boundary control points do not move.
        if (s->nrows > s->vdegree + 1 && rows_coincide(s, s->nrows - 1, s->nrows - 2, tol)) {
            drop_entry(s->vknots, s->nrows + s->vdegree - 1, s->nrows - 2);
            drop_row(s, s->nrows - 2);
            changed = true;
        }
    }
    // Columns come after rows, since drop_row needs a packed net and drop_column breaks the
    // packing until the end of this method.
    bool column_dropped = false;
    if (s->udegree >= 2) {
        if (s->ncols > s->udegree + 1 && columns_coincide(s, 0, 1, tol)) {
            drop_entry(s->uknots, s->ncols + s->udegree - 1, s->udegree);
            drop_column(s, 1);
            column_dropped = true;
        }
        if (s->ncols > s->udegree + 1 && columns_coincide(s, s->ncols - 1, s->ncols - 2, tol)) {
            drop_entry(s->uknots, s->ncols + s->udegree - 1, s->ncols - 2);
            drop_column(s, s->ncols - 2);
            column_dropped = true;
        }
    }
    if (column_dropped) {
        // Pack the shortened rows one after another again.
        const size_t row = 4 * static_cast<size_t>(s->ncols);
        double* block = s->rows[0];
        // Row 0 is already in place. Going upwards, each row moves to a lower address and never
        // onto a row still to be moved: from 5 columns to 4, row 1 goes from double 20 to 16 and
        // row 2 from 40 to 32. Source and target can overlap, hence memmove.
        for (int r = 1; r < s->nrows; ++r) {
            std::memmove(block + r * row, s->rows[r], sizeof(double) * row);
            s->rows[r] = block + r * row;
        }
        changed = true;
    }
    if (changed) {
        // The cached pole sides and knot lines describe the old net.
        s->degenerate_sides = 0;
        free_knot_line_cache(&s->knot_lines);
    }
}

int fit_cubic_hermite_pcurve(const double* P, const double* T, const double* t, int32_t n, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!P || !T || !t || n < 2 || n + 2 > 32767) return -1;
    // Equal neighbours pass, only falling or non-finite parameters are refused; the ratios further
    // down therefore have to cope with spans of zero length.
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(t[i]) || (i > 0 && t[i] < t[i - 1])) return -1;
    const int32_t m = n + 2;
    // Filling with 1.0 sets the weights, as set writes only x, y and z. It stores them relative to
    // P[0], which create_pcurve receives as the origin.
    std::vector<double> B(4 * static_cast<size_t>(m), 1.0);
    auto set = [&](int32_t k, const double q[3]) {
        for (int a = 0; a < 3; ++a) B[4 * static_cast<size_t>(k) + a] = q[a] - P[a];
    };
    auto p = [&](int32_t i) { return P + 3 * static_cast<size_t>(i); };
    auto tg = [&](int32_t i) { return T + 3 * static_cast<size_t>(i); };
    double q[3];
    set(0, P);
    for (int a = 0; a < 3; ++a) q[a] = P[a] + T[a] * (t[1] - t[0]) / 3.0;
    set(1, q);
    auto sq = [](const double* a, const double* b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    // Each step looks at three fit points and makes the one control point that belongs to the
    // middle one. Q0 and Q1 are the Bezier handles of the span before it, Q2 and Q3 those of the
    // span after it. For n = 2 the loop does not run and the four end points form a single Bezier
    // cubic.
    for (int32_t j = 0; j + 2 < n; ++j) {
        const double d1 = t[j + 1] - t[j], d2 = t[j + 2] - t[j + 1];
        double Q0[3], Q1[3], Q2[3], Q3[3];
        for (int a = 0; a < 3; ++a) {
            Q0[a] = p(j)[a] + tg(j)[a] * d1 / 3.0;
            Q1[a] = p(j + 1)[a] - tg(j + 1)[a] * d1 / 3.0;
            Q2[a] = p(j + 1)[a] + tg(j + 1)[a] * d2 / 3.0;
            Q3[a] = p(j + 2)[a] - tg(j + 2)[a] * d2 / 3.0;
        }
        const double h1 = sq(p(j + 1), Q1), l1 = sq(Q1, Q0);
        const double h2 = sq(p(j + 1), Q2), l2 = sq(Q3, Q2);
        // The factor makes the step beyond Q1 as long as the handle from Q1 to the fit point. The
        // comparison also guards the division: when the handles nearly or fully coincide, 3.0 is
        // used, and otherwise the root stays below about 3.17.
        const double alpha = l1 > 0.1 * h1 ? std::sqrt(h1 / l1) : 3.0;
        const double beta = l2 > 0.1 * h2 ? std::sqrt(h2 / l2) : 3.0;
        // The mean of the two extended handles. On a line with points 0, 3, 6 at t = 0, 3, 6 and
        // unit tangents, the handles are 1, 2, 4, 5, both factors are 1, and each side gives 3, so
        // the control points are 0, 1, 3, 5, 6.
        for (int a = 0; a < 3; ++a) q[a] = 0.5 * (Q1[a] + alpha * (Q1[a] - Q0[a]) + Q2[a] + beta * (Q2[a] - Q3[a]));
        set(j + 2, q);
    }
    for (int a = 0; a < 3; ++a) q[a] = p(n - 1)[a] - tg(n - 1)[a] * (t[n - 1] - t[n - 2]) / 3.0;
    set(n, q);
    set(n + 1, p(n - 1));
    for (double v : B)
        if (!std::isfinite(v)) return -1;
    std::vector<double> knots;
    knots.reserve(static_cast<size_t>(n) + 4);
    knots.insert(knots.end(), {0.0, 0.0, 0.0});
    // The loop already enters the end value once and the two pushes after it make it triple.
    // Points at t = 0, 3, 6 give 0, 0, 0, 3, 6, 6, 6: 7 knots for 5 control points of degree 3.
    for (int32_t i = 1; i < n; ++i) knots.push_back(t[i] - t[0]);
    knots.push_back(t[n - 1] - t[0]);
    knots.push_back(t[n - 1] - t[0]);
    *out = create_pcurve(702, 3, static_cast<int>(m), B.data(), knots.data(), P, 0, nullptr, 0, 0, 0, 0, 0);
    return *out ? 0 : -1;
}

// The routes are tried from exact to approximate. The plane and iso routes return before any
// sampling, so the result 1 for a point image can come only from the fit route.
int make_edge_curve_on_surface(gco_pcurve* C, gco_data* surface_slot, double x, gco_pcurve** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!C || !surface_slot || !surface_slot->header || !surface_slot->entity) return -1;
    const int stype = surface_slot->header->entity_type;
    if (stype == GCO_PLANE) {
        plane_uv_pcurve_to_3d(C, static_cast<const gco_plane*>(surface_slot->entity), out);
        return *out ? 0 : -1;
    }
    void* iso = nullptr;
    int32_t iso_type = 0;
    // The slot is passed as an array of one, hence surface index 0.
    if (edge_curve_from_iso_uv(surface_slot, 0, C, &iso, &iso_type) == 0 && iso) {
        *out = iso_curve_as_pcurve(iso, iso_type);
        if (*out) return 0;
    }

    std::vector<double> stored;
    if (!uv_curve_stored_knots(C, &stored)) return -1;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(stored.data(), static_cast<int32_t>(stored.size()), &nd, &values, &mults) != 0) return -1;
    // Distinct values are used so that no span has zero length. The multiplicities are not needed,
    // and both arrays from merge_knots are freed once the values are copied.
    std::vector<double> knots(values, values + nd);
    std::free(values);
    std::free(mults);
    if (knots.size() < 2) return -1;

    const int m = samples_per_span(C, surface_slot);
    gco_pcurve* fit = nullptr;
    for (int pass = 0; pass < kFitPasses; ++pass) {
        const size_t spans = knots.size() - 1;
        // Neighbouring spans share a sample, with one more to close the last span. Two spans at m
        // = 4 give 9 samples: 0, 4 and 8 become fit points and the other six check the fit.
        const size_t count = spans * static_cast<size_t>(m) + 1;
        // On the first pass fit is still null here and the method ends with -1; on a later pass
        // the coarser fit is returned.
        if (count > kMaxSamples) break;   // the last fit stands
        std::vector<double> params(count);
        for (size_t s = 0; s < spans; ++s)
            for (int i = 0; i < m; ++i)
                params[s * m + i] = knots[s] + (knots[s + 1] - knots[s]) * i / m;
        // Taken straight from the knot, so that the last sample lies exactly at the end of the
        // curve's range.
        params[count - 1] = knots.back();
        // Per sample, uvd holds 6 doubles with u, v at 0 and 1 and their derivatives at 3 and 4;
        // sd holds 9, the point followed by its derivatives by u and by v.
        std::vector<double> uvd(6 * count), uv(2 * count), sd(9 * count);
        if (eval_pcurve_derivs(C, static_cast<int32_t>(count), params.data(), 0, uvd.data()) != 0) {
            log_error("Error in calculation of edge curve u,v data\n");
            if (fit) free_pcurve(&fit);
            return -1;
        }
        for (size_t i = 0; i < count; ++i) {
            uv[2 * i] = uvd[6 * i];
            uv[2 * i + 1] = uvd[6 * i + 1];
        }
        if (eval_gco_surface_derivs(surface_slot, 0, static_cast<int32_t>(count), uv.data(), sd.data()) != 0) {
            log_error("Error in calculation of edge curve point data\n");
            if (fit) free_pcurve(&fit);
            return -1;
        }
        bool point = true;
        for (size_t i = 1; i < count && point; ++i)
            for (int a = 0; a < 3; ++a)
                if (!(std::fabs(sd[9 * i + a] - sd[a]) <= x)) point = false;
        if (point) {
            if (fit) free_pcurve(&fit);
            return 1;
        }
        // Fit points: every fourth sample from the first.
        const size_t nfit = (count - 1) / 4 + 1;
        std::vector<double> P(3 * nfit), T(3 * nfit), t(nfit);
        for (size_t k = 0; k < nfit; ++k) {
            const size_t i = 4 * k;
            for (int a = 0; a < 3; ++a) {
                P[3 * k + a] = sd[9 * i + a];
                // Chain rule: the tangent in space is the u derivative of the surface times du/dt
                // plus the v derivative times dv/dt. It is taken by the same parameter t that the
                // fit uses, as the Hermite handles require.
                T[3 * k + a] = sd[9 * i + 3 + a] * uvd[6 * i + 3] + sd[9 * i + 6 + a] * uvd[6 * i + 4];
            }
            t[k] = params[i];
        }
        // The fit of the pass before has served its purpose once new fit points exist; freeing it
        // here keeps one fit alive at a time.
        if (fit) free_pcurve(&fit);
        if (fit_cubic_hermite_pcurve(P.data(), T.data(), t.data(), static_cast<int32_t>(nfit), &fit) != 0) return -1;
        // The samples between the fit points against the fit.
        std::vector<char> marked(spans, 0);
        bool any = false;
        for (size_t i = 0; i + 1 < count; ++i) {
            if (i % 4 == 0) continue;
            double foot[3], tp = 0.0, dist = 0.0;
            // A sample whose closest point cannot be found counts as a miss, so its span is
            // refined too.
            if (pcurve_closest_param(fit, &sd[9 * i], foot, &tp, &dist) == 0 && dist <= x) continue;
            // Integer division finds the span: with m = 8, sample 13 lies in span 1.
            marked[i / m] = 1;
            any = true;
        }
        if (!any) break;
        // After the last pass the fit is kept even if some samples still miss, so a return of 0
        // does not promise that the curve lies within x everywhere.
        if (pass + 1 < kFitPasses) {
            std::vector<double> refined;
            for (size_t s = 0; s < spans; ++s) {
                refined.push_back(knots[s]);
                // A marked span from 0 to 1 gains knots at 0.25, 0.5 and 0.75 and so gets four
                // times the samples next time. Unmarked spans keep their spacing but are sampled
                // and checked again, since the new fit is built from scratch.
                if (marked[s])
                    for (int k = 1; k <= 3; ++k) refined.push_back(knots[s] + (knots[s + 1] - knots[s]) * k / 4.0);
            }
            refined.push_back(knots.back());
            knots.swap(refined);
        }
    }
    // Without a fit (a curve of too many spans to sample) there is no curve.
    if (!fit) return -1;
    *out = fit;
    return 0;
}

int rebuild_face_edge_curves(gco_block* block, int32_t face_id, double x) {
    if (!block || !block->gco_data || !rebuild_in_block(block, face_id)) return -1;
    gco_data* slots = block->gco_data;
    const gco_face* given = slot_object<gco_face>(slots, face_id, GCO_FACE);
    // A face whose loop arrays cannot be read has no topology data to make.
    if (!given || face_entry_count(given) < 0 || (face_entry_count(given) > 0 && !given->curvelist)) return -1;
    if (generate_face_topology(slots, face_id, x, 0) != 0) return -1;
    match_face_uv_corners(slots, face_id);
    trim_surface_to_face_domain(slots, face_id);
    // The face is looked up again, and its surface and entry count read only now, because the
    // steps above work on the slots of this face.
    gco_face* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    const int32_t total = face ? face_entry_count(face) : -1;
    if (total < 0 || !rebuild_in_block(block, face->surfid)) return -1;
    const int32_t surface = face->surfid;
    const int stype = slot_entity_type(slots, surface);
    // The surface is reduced before any edge curve is made, so that all curves come from the final
    // net. The limit is turned from mm into model units: a unit scale of 10 makes it 0.0001.
    if (stype == GCO_PSURFACE)
        remove_coincident_boundary_rows(static_cast<gco_psurface*>(slots[surface].entity),
                                        kCoincidentRowsMm / run_unit_scale());

    // Gives null for an id outside the block or a slot that is no edge; both loops below pass over
    // such uses.
    auto use_edge = [&](int32_t k) -> gco_edge* {
        const int32_t e = face->edgeptr[k];
        return rebuild_in_block(block, e) ? slot_object<gco_edge>(slots, e, GCO_EDGE) : nullptr;
    };
    for (int32_t k = 0; k < total; ++k) {
        gco_edge* edge = use_edge(k);
        gco_pcurve* uv = face->curvelist ? face->curvelist[k] : nullptr;
        // These uses are passed over without a message, as there is no (u, v) curve to work from
        // or no curve entity whose object could be replaced.
        if (!edge || !uv || !rebuild_in_block(block, edge->curvid) || !slots[edge->curvid].header) continue;
        const int32_t c = edge->curvid;
        void* made = nullptr;
        int32_t type = GCO_PCURVE;
        if (stype == GCO_PLANE) {
            gco_pcurve* mapped = nullptr;
            plane_uv_pcurve_to_3d(uv, static_cast<const gco_plane*>(slots[surface].entity), &mapped);
            // The iso curve is tried here first so that it keeps its own type;
            // make_edge_curve_on_surface would turn a string or conic into a pcurve. After a miss
            // both variables are reset, since type has to match the fitted curve.
            made = mapped;
        } else if (edge_curve_from_iso_uv(slots, surface, uv, &made, &type) != 0 || !made) {
            made = nullptr;
            type = GCO_PCURVE;
            gco_pcurve* fitted = nullptr;
            // A result of 1, an image that is only a point, also leaves made null, so that edge
            // keeps its old curve and the message is written.
            if (make_edge_curve_on_surface(uv, &slots[surface], x, &fitted) == 0) made = fitted;
        }
        if (!made) {
            progress_line("Error in creation of curve on surface\n");
            continue;
        }
        // Until the replacement succeeds the new curve belongs to this method, which is why the
        // failure branch frees it.
        if (replace_gco_entity(slots, c, type, made) != 0) {
            free_curve_object(type, made);
            progress_line("Error in creation of curve on surface\n");
            continue;
        }
        // Made along the use: turned to run along the edge.
        if (face->direction[k] < 0) reverse_gco_curve(&slots[c]);
    }
    // A second loop, because a vertex can join the curves of several uses: it is re-fixed only
    // after all of them have been rebuilt.
    for (int32_t k = 0; k < total; ++k) {
        gco_edge* edge = use_edge(k);
        if (!edge) continue;
        // The start of the use, not of the edge: direction 1 starts at vertid[0], direction -1 at
        // vertid[1]. In a closed loop the end of one use is the start of the next, so the starts
        // cover all its vertices.
        const int32_t v = face->direction[k] < 1 ? edge->vertid[1] : edge->vertid[0];
        if (!rebuild_in_block(block, v) || repair_vertex_on_surface(slots, v, x) != 0)
            progress_line("Error in refix of vertex point\n");
    }
    // Edges or vertices that failed on their own do not change the result; they show only as lines
    // in the progress file.
    return 0;
}
