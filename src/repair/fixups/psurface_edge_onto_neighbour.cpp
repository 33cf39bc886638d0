// The refit of a psurface boundary edge onto the neighbour surface, and the
// psurface degree raising and knot insertion it uses (see
// psurface_edge_onto_neighbour.h).
#include "repair/fixups/psurface_edge_onto_neighbour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/bspline_form_checks.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_knots.h"
#include "geometry/psurface_trim.h"
#include "geometry/ruled_surface.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/fixups/psurface_point_massage.h"

namespace {

// Bends one boundary side of a psurface until an edge lying on it also lies on a second surface,
// then gives the edge the resulting side curve. fix_edge_pspr drives this: it raises the side's
// degree, trims the side curve to the edge, adds knots near the edge's ends, shifts control points
// by the vertex offsets and passes them to the massage. Degree raising keeps the psurface object,
// while knot insertion replaces it, so pointers and knot views taken before an insertion go stale.
// The edge and its vertices change after the massage has succeeded, and a vertex left off the
// curve starts another pass.
constexpr int32_t kMaxCount = 32767;      // the psurface's 16-bit counts
constexpr int32_t kTargetDegree = 3;
constexpr int32_t kPassLimit = 3;
constexpr double kInside = 0.05;          // fraction of the knot range an edge end must lie inside the side
constexpr double kNearKnot = 0.025;       // fraction of the knot range within which a knot is near an end
constexpr double kKnotStep = 0.001;       // fraction of the knot range between the knots added at an end
// The cap matters above degree 3: at degree 5 with no knot near the end, min(5 - 0, 3) adds three
// knots rather than five.
constexpr int32_t kMostEndKnots = 3;
constexpr double kRationalWeights = 1e-6;

// The control net as separate arrays: xyz (3 per point, relative to the
// origin) and weights, row after row.
struct Net {
    std::vector<double> xyz, w;
};

// The capacity is the point count after all insertions, since the knot insertion grows the net in
// place. The present points are packed at the front with the present ncols as row length, and the
// spare room holds zero points of weight 1.
void read_net(const gco_psurface* s, Net& net, size_t capacity) {
    net.xyz.assign(3 * capacity, 0.0);
    net.w.assign(capacity, 1.0);
    for (int32_t r = 0; r < s->nrows; ++r)
        for (int32_t c = 0; c < s->ncols; ++c) {
            const double* P = s->rows[r] + 4 * static_cast<size_t>(c);
            const size_t at = static_cast<size_t>(r) * s->ncols + c;
            std::memcpy(&net.xyz[3 * at], P, 3 * sizeof(double));
            net.w[at] = P[3];
        }
}

bool weights_positive(const gco_psurface* s) {
    for (int32_t r = 0; r < s->nrows; ++r)
        for (int32_t c = 0; c < s->ncols; ++c)
            if (!(s->rows[r][4 * c + 3] > 0.0) || !std::isfinite(s->rows[r][4 * c + 3])) return false;
    return true;
}

// A direction's stored knots as the net operations need them: finite, not
// falling, over a positive range, the ends repeated exactly p times and no
// interior value more than p times.
bool direction_knots_ok(const double* k, int32_t nk, int32_t p) {
    // The stored form leaves out one knot at either end, so n points of degree p have n + p - 1
    // knots and n is nk - p + 1. Four points of degree 3 store six knots, such as 0 0 0 1 1 1.
    if (k == nullptr || p < 1 || nk < p + 1 || !clamped_knots_ok(nk - p + 1, p, k)) return false;
    int32_t run = 1;
    // Equality is exact here, so two knots that differ in the last bit count as separate values of
    // multiplicity 1.
    for (int32_t i = 1; i < nk; ++i) {
        run = k[i] == k[i - 1] ? run + 1 : 1;
        if (run > p) return false;
    }
    return true;
}

// A new form 'n' psurface like s with the given degrees, counts, net and
// knots; null when it cannot be made.
gco_psurface* make_like(const gco_psurface* s, int32_t udeg, int32_t vdeg, int32_t nc, int32_t nr,
                        const std::vector<double>& xyzw, const double* uk, const double* vk) {
    // The origin is passed on unchanged because the net stays relative to it; a net built against
    // another origin would shift the surface.
    return create_psurface(802, udeg, vdeg, nc, nr, xyzw.data(), s->spare, uk, vk, s->origin,
                           static_cast<int>(s->uniform_u), static_cast<int>(s->uniform_v),
                           static_cast<int>(s->rational), static_cast<int>(s->uclosed), static_cast<int>(s->vclosed),
                           static_cast<int>(s->iges_type), static_cast<int>(s->planar));
}

// Moves the new psurface's contents into the old object, so that every
// pointer to the psurface stays valid, and frees the new shell.
void take_over(gco_psurface* old, gco_psurface* fresh) {
    // The first row pointer owns the block with all the points and the others point into it, so
    // one free releases the net and a second one the pointer array.
    std::free(old->rows != nullptr ? old->rows[0] : nullptr);
    std::free(old->rows);
    std::free(old->uknots);
    std::free(old->vknots);
    // The cached knot lines belong to the old knots and would no longer match the new ones.
    free_knot_line_cache(&old->knot_lines);
    old->type = fresh->type;
    old->udegree = fresh->udegree;
    old->vdegree = fresh->vdegree;
    old->ncols = fresh->ncols;
    old->nrows = fresh->nrows;
    old->rows = fresh->rows;
    old->uknots = fresh->uknots;
    old->vknots = fresh->vknots;
    old->degenerate_sides = 0;
    // The arrays now belong to the old object. Without these nulls, freeing the shell would
    // release them a second time and leave the old object dangling.
    fresh->rows = nullptr;
    fresh->uknots = nullptr;
    fresh->vknots = nullptr;
    fresh->nrows = fresh->ncols = 0;
    free_psurface(&fresh);
}

// Everything is checked and computed on copies, and the holder is switched at the very end, so
// each failure leaves the psurface as it was. A value with multiplicity 0 is skipped, though it
// must still be finite. With a count of 0 the holder still receives a rebuilt psurface.
int insert_knots(gco_psurface** holder, bool along_u, const double* values, const int32_t* mults, int32_t count) {
    if (holder == nullptr || *holder == nullptr || count < 0 || (count > 0 && (values == nullptr || mults == nullptr)))
        return -1;
    gco_psurface* s = *holder;
    psurface_knot_view view;
    if (psurface_knot_view_init(s, false, &view) != 0) return -1;
    if (s->rational > 0 && !weights_positive(s)) return -1;
    const int32_t degree = along_u ? s->udegree : s->vdegree;
    const double* own = along_u ? view.u : view.v;
    const int32_t own_count = along_u ? view.nu : view.nv;
    if (!direction_knots_ok(own, own_count, degree)) return -1;
    int64_t added = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (mults[i] < 0 || mults[i] > degree || !std::isfinite(values[i])) return -1;
        if (mults[i] == 0) continue;
        // Inside the knot range, and no value more than degree times.
        if (!(values[i] > own[0] && values[i] < own[own_count - 1])) return -1;
        int64_t total = mults[i];
        // The multiplicity that counts is the final one: knots already present, this request and
        // repeats of the same value elsewhere in the list. At degree 3, a value present twice and
        // asked for twice more reaches 4 and is refused.
        for (int32_t j = 0; j < own_count; ++j)
            if (own[j] == values[i]) ++total;
        for (int32_t j = 0; j < count; ++j)
            if (j != i && values[j] == values[i]) total += mults[j];
        if (total > degree) return -1;
        added += mults[i];
    }
    int32_t nc = s->ncols, nr = s->nrows;
    // The sums are 64-bit, so a long list cannot wrap round before it is compared with the 16-bit
    // limit.
    const int64_t grown_c = along_u ? nc + added : nc, grown_r = along_u ? nr : nr + added;
    if (grown_c > kMaxCount || grown_r > kMaxCount) return -1;
    const size_t capacity = static_cast<size_t>(grown_c) * static_cast<size_t>(grown_r);
    Net net;
    read_net(s, net, capacity);
    // A copy with room for the added knots, because the insertion extends the vector in place
    // while the psurface must keep its own.
    std::vector<double> knots(along_u ? view.u : view.v, (along_u ? view.u : view.v) + (along_u ? view.nu : view.nv));
    knots.resize(knots.size() + static_cast<size_t>(added));
    const int32_t rational = s->rational > 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (mults[i] == 0) continue;
        const int status = along_u ? net_knot_insert_u(net.xyz.data(), &nc, nr, degree, knots.data(), rational,
                                                       net.w.data(), values[i], mults[i])
                                   : net_knot_insert_v(net.xyz.data(), nc, &nr, degree, knots.data(), rational,
                                                       net.w.data(), values[i], mults[i]);
        if (status != 0) return -1;
    }
    // The arrays were sized from the predicted counts and are read as a packed net of that size,
    // so a different outcome cannot be used.
    if (nc != grown_c || nr != grown_r) return -1;
    std::vector<double> xyzw(4 * capacity);
    for (size_t i = 0; i < capacity; ++i) {
        std::memcpy(&xyzw[4 * i], &net.xyz[3 * i], 3 * sizeof(double));
        // A net that is not rational keeps one common weight, taken from its first point, instead
        // of the working weights.
        xyzw[4 * i + 3] = rational ? net.w[i] : s->rows[0][3];
    }
    const std::vector<double> other(along_u ? view.v : view.u, (along_u ? view.v : view.u) + (along_u ? view.nv : view.nu));
    gco_psurface* fresh = make_like(s, s->udegree, s->vdegree, nc, nr, xyzw, along_u ? knots.data() : other.data(),
                                    along_u ? other.data() : knots.data());
    if (fresh == nullptr) return -1;
    // The old object is freed here, so a caller holding its own pointer must take the new one from
    // the holder.
    free_psurface(holder);
    *holder = fresh;
    return 0;
}

void info_line(const char* format, int32_t a, int32_t b) {
    if (fix_solid_debug == 1) log_info(format, a, b);
}

// The domain position code of the psurface in the vertex row when it is a
// corner (1 to 4), else 0.
int32_t corner_code(const vertex_gap_row& r, int32_t psurface) {
    if (r.surfaces == nullptr || r.positions == nullptr) return 0;
    // The loop stops at the smaller of the surface count and the slots, as the row may count more
    // surfaces than its arrays hold.
    for (int32_t j = 0; j < r.surface_count && j < r.slots; ++j)
        if (r.surfaces[j] == psurface) return r.positions[j] >= 1 && r.positions[j] <= 4 ? r.positions[j] : 0;
    return 0;
}

// The closed-side adjustment of the vertex parameters; cut is the least |g|
// that counts as a direction in the first two cases.
void unwrap_closed(double* w0, double* w1, double T, double r0, double r1, double g, double cut, bool same_vertex) {
    if (g > cut && *w0 > *w1) {
        if (*w1 + T > r1 + 0.01 * T && *w0 - T > r0 - 0.01 * T) *w0 -= T;
        else *w1 += T;
    } else if (g < -cut && *w1 > *w0) {
        if (*w0 + T > r1 + 0.01 * T && *w1 - T > r0 - 0.01 * T) *w1 -= T;
        else *w0 += T;
    } else if (same_vertex) {
        *w1 += g > 0 ? T : -T;
    }
}

}  // namespace

// Raises each row (in u) or column (in v) as a curve of its own, then rebuilds the psurface from
// the results. The lines share one knot vector, so the first one fixes the new count and knots and
// the rest must agree. Nothing is written to s before take_over, and callers' pointers to it
// remain valid.
int elevate_psurface_degree(gco_psurface* s, int32_t direction, int32_t increment) {
    if (s == nullptr || increment < 1) return -1;
    psurface_knot_view view;
    if (psurface_knot_view_init(s, false, &view) != 0) return -1;
    if (s->rational > 0 && !weights_positive(s)) return -1;
    const bool along_u = direction == 1;
    const int32_t p = along_u ? s->udegree : s->vdegree;
    const int32_t n = along_u ? s->ncols : s->nrows, lines = along_u ? s->nrows : s->ncols;
    if (p + increment > kMaxCount) return -1;
    if (!direction_knots_ok(along_u ? view.u : view.v, n + p - 1, p)) return -1;
    // The curve routine wants the full vector of n + p + 1 knots, two more than the n + p - 1
    // stored ones.
    std::vector<double> full(static_cast<size_t>(n + p + 1));
    if (full_knot_vector(p, n + p - 1, along_u ? view.u : view.v, full.data()) != 0) return -1;
    const bool rational = s->rational > 0;
    int32_t grown = 0;
    std::vector<double> knots, xyzw;
    std::vector<double> line(4 * static_cast<size_t>(n));
    for (int32_t l = 0; l < lines; ++l) {
        for (int32_t i = 0; i < n; ++i) {
            const double* P = along_u ? s->rows[l] + 4 * static_cast<size_t>(i) : s->rows[i] + 4 * static_cast<size_t>(l);
            // Points are multiplied by their weights because degree raising is linear in
            // homogeneous coordinates alone; raising a rational line's plain points would change
            // its shape.
            const double w = rational ? P[3] : 1.0;
            for (int k = 0; k < 3; ++k) line[4 * i + k] = P[k] * w;
            line[4 * i + 3] = w;
        }
        int32_t count = 0, nk = 0;
        double* points = nullptr;
        double* U = nullptr;
        if (degree_elevate_curve(n, line.data(), p, full.data(), increment, &count, &points, &nk, &U) != 0) return -1;
        // For two points raised from degree 1 to 3, count is 4 and nk must be 4 + 3 + 1 = 8. A
        // later line with another count could not share the net.
        const bool fits = count <= kMaxCount && nk == count + p + increment + 1 && (l == 0 || count == grown);
        if (fits && l == 0) {
            grown = count;
            const size_t other = static_cast<size_t>(lines);
            xyzw.assign(4 * other * static_cast<size_t>(count), 0.0);
            // Dropping the first and last knot returns to the stored form; the 8 knots of a cubic
            // with four points become 6.
            knots.assign(U + 1, U + nk - 1);
        }
        if (fits) {
            for (int32_t i = 0; i < count; ++i) {
                // The net is stored row after row, so a line in u fills a consecutive run, while a
                // line in v is spread with a stride of one row length.
                const size_t at = along_u ? static_cast<size_t>(l) * count + i : static_cast<size_t>(i) * lines + l;
                const double w = points[4 * i + 3];
                for (int k = 0; k < 3; ++k) xyzw[4 * at + k] = w != 0.0 ? points[4 * i + k] / w : 0.0;
                xyzw[4 * at + 3] = rational ? w : s->rows[0][3];
                // A weight that is not positive cannot go into a psurface. Both arrays of this
                // line are released here because the common frees below are skipped.
                if (!(w > 0.0)) {
                    std::free(points);
                    std::free(U);
                    return -1;
                }
            }
        }
        std::free(points);
        std::free(U);
        if (!fits) return -1;
    }
    const std::vector<double> other(along_u ? view.v : view.u, (along_u ? view.v : view.u) + (along_u ? view.nv : view.nu));
    gco_psurface* fresh = along_u ? make_like(s, p + increment, s->vdegree, grown, s->nrows, xyzw, knots.data(),
                                              other.data())
                                  : make_like(s, s->udegree, p + increment, s->ncols, grown, xyzw, other.data(),
                                              knots.data());
    if (fresh == nullptr) return -1;
    take_over(s, fresh);
    return 0;
}

int insert_psurface_knots_u(gco_psurface** holder, const double* values, const int32_t* mults, int32_t count) {
    return insert_knots(holder, true, values, mults, count);
}

int insert_psurface_knots_v(gco_psurface** holder, const double* values, const int32_t* mults, int32_t count) {
    return insert_knots(holder, false, values, mults, count);
}

// The caller's depth is one less than the pass number, so depth 0 is pass 1. The function may
// replace the psurface in its slot and the curve in the edge's slot, so pointers to either must be
// read again afterwards. p0 and p1 are working copies of the vertex positions, and the vertices
// themselves are not written before step 21.
int fix_edge_pspr(gco_data* slots, double tol, int32_t psid, int32_t side, int32_t other, edge_gap_row row,
                  const vertex_gap_row* vertex_rows, int32_t vertex_count, int32_t depth) {
    const int32_t level = depth + 1;
    if (slots == nullptr || vertex_rows == nullptr || depth < 0 || level > kPassLimit || !(tol > 0.0) ||
        !std::isfinite(tol))
        return -1;
    // 1. The edge, its curve and vertices, and their corner codes.
    gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (edge == nullptr) return -1;
    const int32_t curve_id = edge->curvid;
    // Kept for later, because the old curve must be freed according to the type it had before its
    // slot becomes a pcurve.
    const int32_t curve_type = slot_entity_type(slots, curve_id);
    if (curve_type != GCO_CONIC && curve_type != GCO_STRING && curve_type != GCO_PCURVE) return -1;
    if (row.start_vertex_row < 0 || row.start_vertex_row >= vertex_count || row.end_vertex_row < 0 ||
        row.end_vertex_row >= vertex_count)
        return -1;
    const vertex_gap_row& vr0 = vertex_rows[row.start_vertex_row];
    const vertex_gap_row& vr1 = vertex_rows[row.end_vertex_row];
    gco_vertex* vertex0 = slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX);
    gco_vertex* vertex1 = slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX);
    if (vertex0 == nullptr || vertex1 == nullptr) return -1;
    if (slot_entity_type(slots, psid) != GCO_PSURFACE || slot_entity_type(slots, other) == 0) return -1;
    const int32_t code_start = corner_code(vr0, psid), code_end = corner_code(vr1, psid);

    // 2. The side.
    if (side < 1 || side > 4) return -1;
    // Sides 3 and 4 are rows, so their own parameter is u and they are curves of constant v; sides
    // 1 and 2 are the reverse. The end value picks the start or the end of the constant parameter.
    const bool along_u = side >= 3;
    const int32_t iso_direction = along_u ? 2 : 1;
    const double end_value = side == 1 || side == 3 ? 0.0 : 1.0;

    // 3. Degree 3 along the side.
    auto* ps = static_cast<gco_psurface*>(slots[psid].entity);
    if (!psurface_net_ok(ps)) return -1;
    const int32_t old_degree = along_u ? ps->udegree : ps->vdegree;
    // The pointer ps survives this call because the raised contents are moved into the same
    // object.
    if (old_degree < kTargetDegree &&
        elevate_psurface_degree(ps, along_u ? 1 : 2, kTargetDegree - old_degree) != 0) {
        info_line("Cannot increase degree of solid %d from %d\n", psid, old_degree);
        return -1;
    }

    // 4. The side curve.
    gco_pcurve* curve = nullptr;
    if (psurface_iso_curve(ps, iso_direction, end_value, 1, &curve) != 0 || curve == nullptr) return -1;
    // Returns after this point go through here while the side curve is still owned by this
    // function.
    auto fail = [&curve](int status) {
        free_pcurve(&curve);
        return status;
    };

    // 5. The vertices on it.
    double p0[3], p1[3];
    std::memcpy(p0, vertex0->org, sizeof p0);
    std::memcpy(p1, vertex1->org, sizeof p1);
    double foot[3], w0 = 0, w1 = 0, dist = 0;
    // The feet are discarded; what counts is w0 and w1, the parameters of the start and end
    // vertex. They are compared with the psurface's own knots further down, so the side curve must
    // keep that parametrization.
    if (project_point_on_pcurve(curve, p0, 0.01 * tol, foot, &w0, &dist) != 0 ||
        project_point_on_pcurve(curve, p1, 0.01 * tol, foot, &w1, &dist) != 0)
        return fail(-1);

    // 6. A closed side: the parameters unwrapped in the edge's direction.
    int32_t closed = 0;
    double range[2] = {0, 0}, g = 0;
    const bool same_vertex = edge->vertid[0] == edge->vertid[1];
    if (bspline_curve_sample_check(curve, &closed, range) != 0) closed = 0;
    const double T = range[1] - range[0];
    if (closed == 1) {
        double t = 0, on_edge[6], on_side[6];
        if (project_point_on_curve_entity(slots, curve_id, p0, tol, foot, &t, &dist) == 0 &&
            eval_gco_curve_derivs(slots, curve_id, 1, &t, 0, on_edge) == 0 &&
            eval_pcurve_derivs(curve, 1, &w0, 0, on_side) == 0) {
            // The sign of the two tangents' dot product at the start vertex tells whether the edge
            // runs with the side's parameter or against it. It is kept for step 22; when an
            // evaluation fails it stays 0 and the parameters are left alone here.
            g = dot3(on_edge + 3, on_side + 3);
            unwrap_closed(&w0, &w1, T, range[0], range[1], g, 0.0, same_vertex);
        }
    }

    // 7. Trimmed between the vertices, running from the start vertex.
    int32_t reversed = 0;
    curve->trim_flag = 1;
    // Extents must rise, so an edge running against the side is trimmed first and then turned.
    // After the swap w0 is the lower parameter in either case, and reversed records that the start
    // vertex sits at the upper one.
    if (w0 > w1) {
        curve->extents[0] = w1;
        curve->extents[1] = w0;
        if (trim_nurbs_pcurve(&curve) != 0) return fail(-1);
        reverse_pcurve(&curve);
        std::swap(w0, w1);
        reversed = 1;
    } else {
        curve->extents[0] = w0;
        curve->extents[1] = w1;
        if (trim_nurbs_pcurve(&curve) != 0) return fail(-1);
    }
    if (curve == nullptr) return -1;

    // 8. Knots just outside the edge's ends.
    {
        psurface_knot_view view;
        if (psurface_knot_view_init(ps, false, &view) != 0) return fail(-1);
        const double* k = along_u ? view.u : view.v;
        const int32_t nk = along_u ? view.nu : view.nv;
        const int32_t p = along_u ? ps->udegree : ps->vdegree;
        const int32_t n = along_u ? ps->ncols : ps->nrows;
        const double R = k[nk - 1] - k[0];
        std::vector<double> wanted;
        // Indices p to n - 1 cover the interior knots and one copy of the end value, leaving out
        // the repeated start knots.
        auto near_count = [&](double w) {
            int32_t c = 0;
            for (int32_t i = p; i <= n - 1 && i < nk; ++i)
                if (std::fabs(k[i] - w) <= kNearKnot * R) ++c;
            return c;
        };
        // More knots give the side more control points near the edge's end, so bending the edge
        // disturbs less of the rest. On a range 0 to 1 at degree 3, w0 = 0.4 with no knot nearby
        // asks for 0.4, 0.399 and 0.398, and w1 = 0.7 for 0.7, 0.701 and 0.702. The 5 percent
        // margin keeps these inside the range, as the insertion demands.
        if (w0 > k[0] + kInside * R) {
            const int32_t c = near_count(w0);
            if (c < p)
                for (int32_t i = 0; i < std::min(p - c, kMostEndKnots); ++i) wanted.push_back(w0 - i * kKnotStep * R);
        }
        if (w1 < k[nk - 1] - kInside * R) {
            const int32_t c = near_count(w1);
            if (c < p)
                for (int32_t i = 0; i < std::min(p - c, kMostEndKnots); ++i) wanted.push_back(w1 + i * kKnotStep * R);
        }
        if (!wanted.empty()) {
            // Inserted in rising order, each once.
            std::sort(wanted.begin(), wanted.end());
            const std::vector<int32_t> once(wanted.size(), 1);
            gco_psurface* holder = ps;
            const int status = along_u ? insert_psurface_knots_u(&holder, wanted.data(), once.data(),
                                                                 static_cast<int32_t>(wanted.size()))
                                       : insert_psurface_knots_v(&holder, wanted.data(), once.data(),
                                                                 static_cast<int32_t>(wanted.size()));
            if (status != 0) return fail(-1);
            // The insertion freed the old psurface, so the slot and ps must both be switched
            // before anything reads them.
            slots[psid].entity = holder;
            ps = holder;
        }
    }

    // 9, 13. The side of the (new) psurface: control points, weights, knots,
    // chord lengths, and the control points the edge touches.
    psurface_knot_view view;
    // A new view is needed because the psurface may have been replaced since the last one, and its
    // degree, counts and knots may differ.
    if (psurface_knot_view_init(ps, false, &view) != 0) return fail(-1);
    const int32_t d = along_u ? ps->udegree : ps->vdegree;
    const int32_t n = along_u ? ps->ncols : ps->nrows;
    std::vector<double> knots(along_u ? view.u : view.v, (along_u ? view.u : view.v) + (along_u ? view.nu : view.nv));
    const int32_t nk = static_cast<int32_t>(knots.size());
    int32_t H = 0;
    {
        // The first control point that acts on the curve just above w0 lies d places before the
        // first knot greater than w0. With stored knots 0 0 0 0.398 0.399 0.4 0.7 0.701 0.702 1 1
        // 1 and degree 3, w0 = 0.4 gives i = 6 and H = 3.
        int32_t i = 0;
        while (i < nk && !(knots[i] > w0)) ++i;
        H = i - d > 0 ? i - d : 0;
    }
    int32_t end = n;
    {
        int32_t i = H;
        while (i < nk && !(knots[i] > w1)) ++i;
        // The end is exclusive. In the same example w1 = 0.7 gives i = 7, which is above n - d - 1
        // = 6, so the range runs to the last of the 10 points.
        end = (i >= nk || i > n - d - 1) ? n : i + d;
        if (end > n) end = n;
    }

    // 11. The vertex targets on the other surface.
    double D0[3] = {0, 0, 0}, D1[3] = {0, 0, 0};
    const vertex_gap_row* vrow[2] = {&vr0, &vr1};
    double* point[2] = {p0, p1};
    double* offset[2] = {D0, D1};
    for (int e = 0; e < 2; ++e) {
        double t = 0, on_side[3], record[9], uv[2] = {0, 0};
        // The vertex goes first to the side and from there to the other surface, so the target
        // belongs to the side's foot point. If either projection fails, the point stays as it is
        // and its offset stays zero.
        if (project_point_on_pcurve(curve, point[e], 0.01 * tol, on_side, &t, &dist) != 0) continue;
        if (project_point_to_gco_surface(on_side, slots, other, 0.01 * tol, 0, 1, record, uv) != 0) continue;
        if (vrow[e]->surface_count == 2) {
            std::memcpy(point[e], record, 3 * sizeof(double));
        } else {
            for (int k = 0; k < 3; ++k) offset[e][k] = point[e][k] - record[k];
        }
    }

    // 12. The side curve names the other surface as its target.
    set_pcurve_surface_link(curve, other);

    std::vector<double> pts(3 * static_cast<size_t>(n)), wts(static_cast<size_t>(n)), s(static_cast<size_t>(n), 0.0);
    int32_t rational = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* P = along_u ? ps->rows[side == 3 ? 0 : ps->nrows - 1] + 4 * static_cast<size_t>(i)
                                  : ps->rows[i] + 4 * static_cast<size_t>(side == 1 ? 0 : ps->ncols - 1);
        // Points are handled in model space from here on, as vertices and targets are, while the
        // net holds them relative to the origin.
        for (int k = 0; k < 3; ++k) pts[3 * i + k] = P[k] + ps->origin[k];
        wts[i] = P[3];
        if (std::fabs(wts[i] - wts[0]) > kRationalWeights) rational = 1;
        if (i > 0) {
            const double step[3] = {pts[3 * i] - pts[3 * i - 3], pts[3 * i + 1] - pts[3 * i - 2],
                                    pts[3 * i + 2] - pts[3 * i - 1]};
            s[i] = s[i - 1] + std::sqrt(dot3(step, step));
        }
    }

    // 14, 15. The offsets blended over the touched control points.
    if (end < H + 2) {
        if (n < H + 2) {
            if (end - 2 >= 0) H = end - 2;
        } else {
            end = H + 2;
        }
    }
    if (end > n) end = n;
    // The length test avoids a division by zero on a side whose touched points coincide.
    if (H >= 0 && end - 1 > H && s[end - 1] > s[H]) {
        for (int32_t i = H; i < end; ++i) {
            // Lambda is the share of chord length from point H to the last touched point. The
            // start vertex's offset acts fully at its own end and fades to nothing at the other,
            // and reversed swaps the two; halfway along, half of each offset is added.
            const double lambda = (s[i] - s[H]) / (s[end - 1] - s[H]);
            const double a = reversed ? lambda : 1.0 - lambda, b = reversed ? 1.0 - lambda : lambda;
            for (int k = 0; k < 3; ++k) pts[3 * i + k] += a * D0[k] + b * D1[k];
        }
    }

    // 16. Corner vertices pin the side's ends.
    if (code_start >= 1 && code_start <= 4) std::memcpy(&pts[reversed ? 3 * (n - 1) : 0], p0, sizeof p0);
    if (code_end >= 1 && code_end <= 4) std::memcpy(&pts[reversed ? 0 : 3 * (n - 1)], p1, sizeof p1);

    // 17, 18. The massage onto the other surface.
    const int status = massage_psurface_side(slots, ps, side, curve, 1, tol, p0, p1, n, d, knots.data(), pts.data(),
                                             wts.data(), rational, 1);
    if (fix_solid_debug == 1)
        log_info(status == 0 ? "edge pspr surface %d form %d edge %d to surface %d ok\n"
                             : "edge pspr surface %d form %d edge %d to surface %d not ok\n",
                 psid, side, row.edge, other);
    free_pcurve(&curve);
    // On failure the edge's curve and the vertices have not been touched yet, though the psurface
    // keeps any raised degree and added knots.
    if (status != 0) return status;

    // 19, 20. The new side curve becomes the edge's curve.
    gco_pcurve* fresh = nullptr;
    if (psurface_iso_curve(ps, iso_direction, end_value, 1, &fresh) != 0 || fresh == nullptr) return 0;
    free_curve_object(curve_type, slots[curve_id].entity);
    slots[curve_id].entity = fresh;
    // The type must change together with the pointer, since lookups by slot go by the recorded
    // type and the old curve may have been a conic or string.
    slots[curve_id].header->entity_type = GCO_PCURVE;

    // 21. The vertices onto it.
    int result = 0;
    bool far = false;
    double d0 = 0, d1 = 0;
    if (project_point_on_pcurve(fresh, p0, 0.01 * tol, foot, &w0, &d0) == 0) {
        // A vertex of two surfaces follows the new curve; any other keeps its place, and its
        // distance from the curve is merely measured for the test below.
        if (vr0.surface_count == 2) std::memcpy(vertex0->org, foot, sizeof foot);
    } else {
        result = -1;
        far = true;
    }
    if (project_point_on_pcurve(fresh, p1, 0.01 * tol, foot, &w1, &d1) == 0) {
        if (vr1.surface_count == 2) std::memcpy(vertex1->org, foot, sizeof foot);
    } else {
        result = -1;
        far = true;
    }
    if (d0 > tol || d1 > tol) far = true;

    // 22, 23. The edge's extents between its vertices.
    if (closed == 1) unwrap_closed(&w0, &w1, T, range[0], range[1], g, 0.1, same_vertex);
    if (result == 0) {
        if (w0 > w1) {
            // The extents are set in rising order and the curve is reversed afterwards, so that it
            // still runs from the edge's start vertex. The slot is written again because the
            // reversal takes the pointer by address.
            if (set_gco_curve_extents(slots, curve_id, w1, w0) != 0) result = -1;
            auto* installed = static_cast<gco_pcurve*>(slots[curve_id].entity);
            reverse_pcurve(&installed);
            slots[curve_id].entity = installed;
        } else if (set_gco_curve_extents(slots, curve_id, w0, w1) != 0) {
            result = -1;
        }
    }

    // 24. Another pass while a vertex lies off the curve.
    if (far && level < kPassLimit)
        return fix_edge_pspr(slots, tol, psid, side, other, row, vertex_rows, vertex_count, level);
    if (far) return -1;
    return result;
}
