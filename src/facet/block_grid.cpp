// The parameter grid of one surface block (see block_grid.h).
#include "facet/block_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_topology.h"
#include "facet/facet_boundary_data.h"
#include "facet/grid_line_distribution.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_normal.h"
#include "math/vector_math.h"

namespace {

// Tolerance of the cell triangles' unit normals.
constexpr double kNormalTolerance = 1e-6;

// The face of the block: among the faces of its first loop edge, the one whose
// surface is the block's. -1 when there is none.
int32_t block_face(gco_data* slots, const facet_surface_block* block) {
    int64_t total = 0;
    for (int32_t d = 0; d < block->ndom && block->nedges; ++d) total += std::max(block->nedges[d], 0);
    if (total <= 0 || !block->edges) return -1;
    const int32_t edge_id = block->edges[0];
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const auto* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    for (int k = 0; edge && k < edge->nface && k < 2; ++k) {
        const int32_t f = edge->faceid[k];
        if (slot_entity_type(slots, f) != GCO_FACE) continue;
        const auto* face = static_cast<const gco_face*>(slots[f].entity);
        if (face && face->surfid == block->surfid) return f;
    }
    return -1;
}

// n finite values, each above the one before.
bool ascending_values(const double* v, int32_t n) {
    if (!v || n < 2 || !all_finite(v, static_cast<size_t>(n))) return false;
    for (int32_t k = 1; k < n; ++k)
        if (!(v[k] > v[k - 1])) return false;
    return true;
}

// Replaces one direction of the block's grid by the two values lo and hi.
bool set_two_values(double** list, int32_t* count, double lo, double hi) {
    auto* values = static_cast<double*>(std::malloc(2 * sizeof(double)));
    if (!values) return false;
    values[0] = lo;
    values[1] = hi;
    if (*count > 0) std::free(*list);
    *list = values;
    *count = 2;
    return true;
}

// The 2 x 2 grid of a plane block: the face's (u, v) bounds moved out by 1 %
// of their extent on each side.
int define_plane_grid(gco_data* slots, facet_surface_block* block) {
    const int32_t face_id = block_face(slots, block);
    double box[4];
    if (face_id < 0 || face_uv_bounds(static_cast<const gco_face*>(slots[face_id].entity), box) != 0) {
        log_error("  No face with parameter bounds found for plane %s %d\n", entity_id_label,
                  slot_he_id_or_id(slots, block->surfid));
        return -1;
    }
    const double du = 0.01 * (box[2] - box[0]), dv = 0.01 * (box[3] - box[1]);
    const double u0 = box[0] - du, u1 = box[2] + du, v0 = box[1] - dv, v1 = box[3] + dv;
    const double values[4] = {u0, u1, v0, v1};
    if (!all_finite(box, 4) || !all_finite(values, 4) || !(u1 > u0) || !(v1 > v0)) {
        log_error("  Face %s %d on plane %s %d has no parameter area to facet\n", entity_id_label,
                  slots[face_id].he_id, entity_id_label, slot_he_id_or_id(slots, block->surfid));
        return -1;
    }
    if (!set_two_values(&block->uvals, &block->nuvals, u0, u1) ||
        !set_two_values(&block->vvals, &block->nvvals, v0, v1)) {
        log_error("Memory allocation error - cannot allocate memory for facet grid\n");
        return -1;
    }
    return 0;
}

// Widens one direction of the grid (values, n) to the boundary's extent
// [lo_b, hi_b] within the surface range [r0, r1] with degenerate-side flag f.
void widen_direction(double* values, int32_t n, double lo_b, double hi_b, double r0, double r1, int f) {
    if (!values || n < 2) return;
    const double extent = hi_b - lo_b;
    double m = n - 1 > 20 ? extent * 0.002 : extent * 0.04 / (n - 1);
    const bool low_pole = f == 1 || f == 3, high_pole = f == 2 || f == 3;
    // Near a pole side the margin stays within a third of the gap to it.
    if (low_pole && lo_b < r0 + 3 * m && lo_b > r0 + 1e-6) m = (lo_b - r0) / 3;
    if (high_pole && hi_b > r1 - 3 * m && r1 > hi_b + 1e-6) m = (r1 - hi_b) / 3;
    double& first = values[0];
    double& last = values[n - 1];
    first = std::min(first, lo_b - m);
    if (f == 1) first = r0;
    if (f == 3 && r0 > first) first = r0;
    last = std::max(last, hi_b + m);
    if (f == 2) last = r1;
    if (f == 3 && last > r1) last = r1;
    // A boundary that stops short of a pole side by less than the snap
    // tolerance evaluate_block_grid gives this grid keeps the grid off the
    // pole: the grid line there is one point in space, and boundary points
    // snapped onto it (the top of a cone face cut off just below its apex)
    // would all move to the pole, the traces along them collapsing there and
    // leaving the mesh open. The grid then ends just past the boundary, as
    // on a side without a pole.
    const double snap = std::min(0.02, 0.01 * (last - first) / (n - 1));
    if (low_pole && lo_b > r0 + 1e-6 && lo_b < r0 + snap) first = lo_b - m;
    if (high_pole && r1 > hi_b + 1e-6 && hi_b > r1 - snap) last = hi_b + m;
}

// ---- Refining the grid to the chord tolerance ----

// The grid lines come from the chord counts of curves: each direction on its
// own keeps its chords within the tolerance, but a cell's diagonal and its
// triangles' centroids add the sag of both directions (and the twist of the
// surface), so a cell of a doubly curved surface strays up to twice the
// tolerance from it, and a twisted ruled surface, whose two v lines span the
// whole surface, much more. The refinement measures every cell and adds
// grid lines where its triangles would stray beyond the tolerance.

// Passes of measuring and refining; each pass aims at the tolerance from the
// measured sags, a further pass mends where the surface is not quadratic
// over a cell.
constexpr int kRefinePasses = 4;
// A pass never divides a spacing into more than this many.
constexpr double kMostSplitPerPass = 16.0;
// The refinement stops before the grid grows beyond this many nodes.
constexpr int64_t kMostRefinedNodes = 1000000;

// The signed deviation of the chord point m from the surface point and
// derivatives at its (u, v) (s: point, u derivative, v derivative), along the
// surface normal; the distance itself where no normal can be formed.
double signed_deviation(const double m[3], const double s[9]) {
    const double d[3] = {m[0] - s[0], m[1] - s[1], m[2] - s[2]};
    double n[3];
    if (unit_cross_product(s + 3, s + 6, n, 1e-12) == 0) return d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The sags of a grid over one surface: for each grid line of constant v the
// deviation of the midpoint of each chord between neighbouring u values, for
// each line of constant u likewise, and for each cell the deviations of the
// midpoints of its two diagonals, all signed along the surface normal.
struct grid_sags {
    std::vector<double> along_u;   // (nu - 1) x nv, index i * nv + j
    std::vector<double> along_v;   // nu x (nv - 1), index i * (nv - 1) + j
    std::vector<double> diag;      // 2 per cell, cell index i * (nv - 1) + j
};

// Probes are evaluated this many at a time, so that a large grid needs no
// room for the derivatives of all of them at once.
constexpr size_t kProbeChunk = 1024;

// One probe of a grid: its (u, v) and the nodes whose chords have their
// midpoint there (a and b; at a cell centre also the other diagonal's c and
// d, else -1).
struct grid_probe {
    double uv[2];
    int64_t a, b, c, d;
};

// Evaluates the grid and its chord midpoints; false when the surface cannot
// be evaluated there or gives values that are not numbers.
bool measure_grid_sags(gco_data* slots, int32_t surfid, const std::vector<double>& u, const std::vector<double>& v,
                       grid_sags* sags) {
    const size_t nu = u.size(), nv = v.size();
    std::vector<double> p(3 * nu * nv);
    {
        std::vector<double> uv(2 * nu * nv);
        for (size_t i = 0; i < nu; ++i)
            for (size_t j = 0; j < nv; ++j) {
                uv[2 * (i * nv + j)] = u[i];
                uv[2 * (i * nv + j) + 1] = v[j];
            }
        if (eval_gco_surface(slots, surfid, static_cast<int32_t>(nu * nv), uv.data(), p.data()) != 0 ||
            !all_finite(p.data(), p.size()))
            return false;
    }
    auto node = [nv](size_t i, size_t j) { return static_cast<int64_t>(i * nv + j); };
    // The probes: the u chord midpoints, the v chord midpoints, the cell
    // centres; their deviations go to the lists in that order.
    const size_t nau = (nu - 1) * nv, nav = nu * (nv - 1), nc = (nu - 1) * (nv - 1);
    std::vector<grid_probe> probes;
    probes.reserve(nau + nav + nc);
    for (size_t i = 0; i + 1 < nu; ++i)
        for (size_t j = 0; j < nv; ++j)
            probes.push_back({{0.5 * (u[i] + u[i + 1]), v[j]}, node(i, j), node(i + 1, j), -1, -1});
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j + 1 < nv; ++j)
            probes.push_back({{u[i], 0.5 * (v[j] + v[j + 1])}, node(i, j), node(i, j + 1), -1, -1});
    for (size_t i = 0; i + 1 < nu; ++i)
        for (size_t j = 0; j + 1 < nv; ++j)
            probes.push_back({{0.5 * (u[i] + u[i + 1]), 0.5 * (v[j] + v[j + 1])}, node(i, j), node(i + 1, j + 1),
                              node(i + 1, j), node(i, j + 1)});
    sags->along_u.resize(nau);
    sags->along_v.resize(nav);
    sags->diag.resize(2 * nc);
    auto deviation = [&](int64_t a, int64_t b, const double* at) {
        double m[3];
        for (int c = 0; c < 3; ++c) m[c] = 0.5 * (p[3 * static_cast<size_t>(a) + c] + p[3 * static_cast<size_t>(b) + c]);
        return signed_deviation(m, at);
    };
    // Room for one chunk, or for all the probes when they are fewer.
    const size_t room = std::min(kProbeChunk, probes.size());
    std::vector<double> chunk_uv(2 * room), chunk_s(9 * room);
    double* uv = chunk_uv.data();
    double* s = chunk_s.data();
    for (size_t first = 0; first < probes.size(); first += kProbeChunk) {
        const size_t count = std::min(kProbeChunk, probes.size() - first);
        for (size_t k = 0; k < count; ++k) {
            uv[2 * k] = probes[first + k].uv[0];
            uv[2 * k + 1] = probes[first + k].uv[1];
        }
        if (eval_gco_surface_derivs(slots, surfid, static_cast<int32_t>(count), uv, s) != 0 ||
            !all_finite(s, 9 * count))
            return false;
        for (size_t k = 0; k < count; ++k) {
            const grid_probe& g = probes[first + k];
            const size_t at = first + k;
            const double dev = deviation(g.a, g.b, &s[9 * k]);
            if (at < nau) {
                sags->along_u[at] = dev;
            } else if (at < nau + nav) {
                sags->along_v[at - nau] = dev;
            } else {
                sags->diag[2 * (at - nau - nav)] = dev;
                sags->diag[2 * (at - nau - nav) + 1] = deviation(g.c, g.d, &s[9 * k]);
            }
        }
    }
    return true;
}

// The values of one direction with each spacing k divided into split[k]
// (real, at least 1) parts: the spacings are laid out along a count that
// grows by split[k] over spacing k, the count is rounded up to a whole
// number of spacings and the new values lie at its whole counts. The first
// and last values stay.
std::vector<double> split_spacings(const std::vector<double>& values, const std::vector<double>& split) {
    const size_t n = values.size();
    std::vector<double> counts(n, 0.0);
    for (size_t k = 0; k + 1 < n; ++k) counts[k + 1] = counts[k] + split[k];
    const double total = counts[n - 1];
    const double whole = std::ceil(total - 1e-9);
    for (double& c : counts) c *= whole / total;
    counts[n - 1] = whole;
    const int spacings = static_cast<int>(whole);
    std::vector<double> out(static_cast<size_t>(spacings) + 2);
    resample_at_integer_steps(static_cast<int32_t>(n - 1), counts.data(), values.data(), spacings + 1, out.data());
    out.resize(static_cast<size_t>(spacings) + 1);
    out.back() = values.back();
    return out;
}

// Replaces one direction of the block's grid by values (ascending, at least
// two); false, the block unchanged, when memory runs out.
bool replace_values(double** list, int32_t* count, const std::vector<double>& values) {
    auto* copy = static_cast<double*>(std::malloc(values.size() * sizeof(double)));
    if (!copy) return false;
    std::copy(values.begin(), values.end(), copy);
    if (*count > 0) std::free(*list);
    *list = copy;
    *count = static_cast<int32_t>(values.size());
    return true;
}

// At most `most` (two or more) of the values: the first and the last, and
// between them values picked at evenly spaced places of the list, so that
// the lines stay densest where the list was.
std::vector<double> thinned_values(const std::vector<double>& values, int32_t most) {
    const size_t n = values.size(), m = static_cast<size_t>(std::max(most, 2));
    if (n <= m) return values;
    std::vector<double> out(m);
    for (size_t k = 0; k < m; ++k)
        out[k] = values[static_cast<size_t>(std::llround(static_cast<double>(k) * (n - 1) / (m - 1)))];
    return out;
}

// The least cap of a direction, and the 3D points each edge curve is
// measured at.
constexpr int32_t kLeastCapLines = 17;
constexpr int kEdgeSamples = 9;

// The diagonal of the 3D box of the block's edge curves (kEdgeSamples
// points each); 0 when no edge gives a point.
double block_boundary_extent(gco_data* slots, const facet_surface_block* block) {
    int64_t total = 0;
    for (int32_t d = 0; d < block->ndom && block->nedges; ++d) total += std::max(block->nedges[d], 0);
    if (total <= 0 || !block->edges) return 0.0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    double at[kEdgeSamples], pts[3 * kEdgeSamples];
    for (int k = 0; k < kEdgeSamples; ++k) at[k] = static_cast<double>(k) / (kEdgeSamples - 1);
    for (int64_t k = 0; k < total; ++k) {
        const int32_t edge_id = block->edges[k];
        if (slot_entity_type(slots, edge_id) != GCO_EDGE || !slots[edge_id].entity) continue;
        const int32_t curve = static_cast<const gco_edge*>(slots[edge_id].entity)->curvid;
        if (curve <= 0 || slot_entity_type(slots, curve) == 0) continue;
        if (eval_gco_curve(slots, curve, kEdgeSamples, at, 1, pts) != 0) continue;
        for (int p = 0; p < kEdgeSamples; ++p) {
            const double* x = pts + 3 * p;
            if (!all_finite(x, 3)) continue;
            for (int c = 0; c < 3; ++c) {
                lo[c] = any ? std::min(lo[c], x[c]) : x[c];
                hi[c] = any ? std::max(hi[c], x[c]) : x[c];
            }
            any = true;
        }
    }
    if (!any) return 0.0;
    const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                               (hi[2] - lo[2]) * (hi[2] - lo[2]));
    return std::isfinite(d) ? d : 0.0;
}

// The warning for a grid kept at nu x nv lines, fewer than the chord
// tolerance asks for: it has (or would get) more than its cap. It names the
// block's face when the block has one, and the surface.
void warn_grid_kept(gco_data* slots, const facet_surface_block* block, size_t nu, size_t nv) {
    const int32_t face = block_face(slots, block);
    if (face >= 0)
        log_warn("  Warning - facet grid of face %s %d on surface %s %d kept at %d x %d lines; the chord tolerance "
                 "would need more than the face's size justifies\n",
                 entity_id_label, slot_he_id_or_id(slots, face), entity_id_label,
                 slot_he_id_or_id(slots, block->surfid), static_cast<int>(nu), static_cast<int>(nv));
    else
        log_warn("  Warning - facet grid of surface %s %d kept at %d x %d lines; the chord tolerance would need more\n",
                 entity_id_label, slot_he_id_or_id(slots, block->surfid), static_cast<int>(nu), static_cast<int>(nv));
}

}  // namespace

void block_grid_line_cap(gco_data* slots, const facet_surface_block* block, double chord_tol, int32_t* most_u,
                         int32_t* most_v) {
    constexpr int32_t kNoCap = std::numeric_limits<int32_t>::max();
    int32_t most[2] = {kNoCap, kNoCap};
    const double extent = slots && block ? block_boundary_extent(slots, block) : 0.0;
    const int32_t face = slots && block ? block_face(slots, block) : -1;
    if (extent > 0.0 && chord_tol > 0.0 && std::isfinite(chord_tol) && face >= 0) {
        double box[4] = {0, 0, 0, 0};
        const bool have_box = face_uv_bounds(static_cast<const gco_face*>(slots[face].entity), box) == 0 &&
                              all_finite(box, 4);
        const int32_t counts[2] = {block->nuvals, block->nvvals};
        const double* values[2] = {block->uvals, block->vvals};
        for (int k = 0; k < 2; ++k) {
            // How many times the face's own (u, v) extent the grid spans.
            double ratio = 1.0;
            if (have_box && counts[k] >= 2 && values[k]) {
                const double span = values[k][counts[k] - 1] - values[k][0], own = box[k + 2] - box[k];
                if (own > 0.0 && span > own && std::isfinite(span / own)) ratio = span / own;
            }
            const double lines = std::ceil(extent / chord_tol * ratio) + 1.0;
            if (lines < static_cast<double>(kNoCap) / 2) most[k] = std::max(kLeastCapLines, static_cast<int32_t>(lines));
        }
    }
    const int limit = max_face_uv_limit();
    if (limit != 0) {
        const int32_t user = std::max(2, limit < 0 ? -limit : limit);
        most[0] = std::min(most[0], user);
        most[1] = std::min(most[1], user);
    }
    *most_u = most[0];
    *most_v = most[1];
}

int refine_block_grid(gco_data* slots, facet_surface_block* block, double chord_tol, int32_t most_u,
                      int32_t most_v) {
    if (!slots || !block || !(chord_tol > 0.0) || !std::isfinite(chord_tol)) return -1;
    if (block->nuvals < 2 || block->nvvals < 2 || !ascending_values(block->uvals, block->nuvals) ||
        !ascending_values(block->vvals, block->nvvals))
        return -1;
    if (static_cast<int64_t>(block->nuvals) * block->nvvals > kMostRefinedNodes) return 1;
    std::vector<double> u(block->uvals, block->uvals + block->nuvals), v(block->vvals, block->vvals + block->nvvals);
    bool changed = false, within = false, held = false;
    try {
        for (int pass = 0; pass < kRefinePasses && !within; ++pass) {
            grid_sags sags;
            if (!measure_grid_sags(slots, block->surfid, u, v, &sags)) return -1;
            const size_t nu = u.size(), nv = v.size();
            std::vector<double> split_u(nu - 1, 1.0), split_v(nv - 1, 1.0);
            // The divisions the tolerance asks for, before the per-pass limit.
            std::vector<double> need_u(nu - 1, 1.0), need_v(nv - 1, 1.0);
            within = true;
            for (size_t i = 0; i + 1 < nu; ++i)
                for (size_t j = 0; j + 1 < nv; ++j) {
                    // The chord midpoints of the cell's sides and diagonals;
                    // a triangle's centroid deviates by 4/9 of the sum of
                    // its sides' midpoint deviations where the surface is
                    // quadratic over the cell.
                    const size_t c = i * (nv - 1) + j;
                    const double b = sags.along_u[i * nv + j], t = sags.along_u[i * nv + j + 1];
                    const double l = sags.along_v[i * (nv - 1) + j], r = sags.along_v[(i + 1) * (nv - 1) + j];
                    const double d1 = sags.diag[2 * c], d2 = sags.diag[2 * c + 1];
                    const double probes[10] = {b, t, l, r, d1, d2, 4.0 / 9.0 * (b + r + d1), 4.0 / 9.0 * (d1 + t + l),
                                               4.0 / 9.0 * (b + d2 + l), 4.0 / 9.0 * (r + t + d2)};
                    double e = 0.0;
                    for (double x : probes) e = std::max(e, std::fabs(x));
                    if (e <= chord_tol) continue;
                    within = false;
                    // The cell's error as the sags of its two directions,
                    // each with half the twist (the twist term of a
                    // subdivided cell is at most the mean of those halves):
                    // dividing the u spacing into m parts scales the u part
                    // by 1 / m^2. The split keeps the sum within the
                    // tolerance with the fewest cells.
                    const double tw = 0.5 * std::fabs(d1 - d2);
                    double eu = std::max(std::fabs(b), std::fabs(t)) + 0.5 * tw;
                    double ev = std::max(std::fabs(l), std::fabs(r)) + 0.5 * tw;
                    if (eu + ev < e) {
                        const double scale = eu + ev > 0.0 ? e / (eu + ev) : 0.0;
                        eu = scale > 0.0 ? eu * scale : 0.5 * e;
                        ev = scale > 0.0 ? ev * scale : 0.5 * e;
                    }
                    double m = 1.0, n = 1.0;
                    if (ev <= 0.5 * chord_tol) {
                        m = std::sqrt(eu / (chord_tol - ev));
                    } else if (eu <= 0.5 * chord_tol) {
                        n = std::sqrt(ev / (chord_tol - eu));
                    } else {
                        m = std::sqrt(2.0 * eu / chord_tol);
                        n = std::sqrt(2.0 * ev / chord_tol);
                    }
                    if (!std::isfinite(m) || !std::isfinite(n)) return -1;
                    split_u[i] = std::max(split_u[i], std::min(m, kMostSplitPerPass));
                    split_v[j] = std::max(split_v[j], std::min(n, kMostSplitPerPass));
                    need_u[i] = std::max(need_u[i], m);
                    need_v[j] = std::max(need_v[j], n);
                }
            if (within) break;
            // A grid the tolerance would take beyond the cap is not refined
            // towards it: the grid stays as the last pass left it.
            const double lines_u = 1.0 + std::ceil(std::accumulate(need_u.begin(), need_u.end(), 0.0) - 1e-9);
            const double lines_v = 1.0 + std::ceil(std::accumulate(need_v.begin(), need_v.end(), 0.0) - 1e-9);
            if (lines_u > most_u || lines_v > most_v || lines_u * lines_v > static_cast<double>(kMostRefinedNodes)) {
                held = true;
                break;
            }
            std::vector<double> nu_values = split_spacings(u, split_u), nv_values = split_spacings(v, split_v);
            if (!ascending_values(nu_values.data(), static_cast<int32_t>(nu_values.size())) ||
                !ascending_values(nv_values.data(), static_cast<int32_t>(nv_values.size())))
                return -1;
            u.swap(nu_values);
            v.swap(nv_values);
            changed = true;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (changed && (!replace_values(&block->uvals, &block->nuvals, u) || !replace_values(&block->vvals, &block->nvvals, v)))
        return -1;
    return held ? 1 : 0;
}

int define_block_grid(gco_data* slots, facet_surface_block* block, double chord_tol) {
    if (!slots || !block) return -1;
    if (block->surface_type == GCO_PLANE) return define_plane_grid(slots, block);
    if (surface_segment_distribution(slots, 0, block, chord_tol) != 0) return -1;
    if (block->nuvals < 2 || block->nvvals < 2 || !ascending_values(block->uvals, block->nuvals) ||
        !ascending_values(block->vvals, block->nvvals)) {
        log_error("  No facetting grid for surface %s %d of type %d\n", entity_id_label,
                  slot_he_id_or_id(slots, block->surfid), block->surface_type);
        return -1;
    }
    // The grid is held to the lines that the chord tolerance and the face's
    // size justify: a distribution or refinement beyond them (a surface far
    // larger than its face, or one the chords never settle on) would only
    // cost time and memory.
    int32_t most_u = 0, most_v = 0;
    block_grid_line_cap(slots, block, chord_tol, &most_u, &most_v);
    bool held = false;
    try {
        for (int k = 0; k < 2; ++k) {
            double** list = k == 0 ? &block->uvals : &block->vvals;
            int32_t* count = k == 0 ? &block->nuvals : &block->nvvals;
            const int32_t most = k == 0 ? most_u : most_v;
            if (*count <= most) continue;
            if (!replace_values(list, count, thinned_values(std::vector<double>(*list, *list + *count), most))) {
                log_error("Memory allocation error - cannot allocate memory for facet grid\n");
                return -1;
            }
            held = true;
        }
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - cannot allocate memory for facet grid\n");
        return -1;
    }
    // A grid that cannot be measured stays as it is: its evaluation reports
    // the surface when it fails.
    if (refine_block_grid(slots, block, chord_tol, most_u, most_v) == 1) held = true;
    if (held) warn_grid_kept(slots, block, static_cast<size_t>(block->nuvals), static_cast<size_t>(block->nvvals));
    return 0;
}

void widen_block_grid(facet_surface_block* block, const double* uv, int32_t npoints, const double range[4], int fu,
                      int fv) {
    if (!block || !uv || npoints < 1 || !range) return;
    double umin = std::numeric_limits<double>::infinity(), umax = -umin, vmin = umin, vmax = -umin;
    for (int32_t k = 0; k < npoints; ++k) {
        const double u = uv[2 * static_cast<size_t>(k)], v = uv[2 * static_cast<size_t>(k) + 1];
        if (!std::isfinite(u) || !std::isfinite(v)) continue;
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    if (!(umin <= umax) || !(vmin <= vmax)) return;   // no finite point
    widen_direction(block->uvals, block->nuvals, umin, umax, range[0], range[2], fu);
    widen_direction(block->vvals, block->nvvals, vmin, vmax, range[1], range[3], fv);
}

int evaluate_block_grid(gco_data* slots, const facet_surface_block* block, block_grid_records* grid) {
    if (!slots || !block || !grid) return -1;
    const int32_t nu = block->nuvals, nv = block->nvvals;
    if (nu < 2 || nv < 2 || !ascending_values(block->uvals, nu) || !ascending_values(block->vvals, nv)) {
        log_error("  Facet grid of surface %s %d is not a grid of ascending values (%d x %d lines)\n",
                  entity_id_label, slot_he_id_or_id(slots, block->surfid), nu, nv);
        return -1;
    }
    const int64_t nodes = static_cast<int64_t>(nu) * nv;
    if (nodes > std::numeric_limits<int32_t>::max() / 5) {
        log_error("  Facet grid of surface %s %d has too many nodes (%d x %d lines)\n", entity_id_label,
                  slot_he_id_or_id(slots, block->surfid), nu, nv);
        return -1;
    }
    const size_t n = static_cast<size_t>(nodes);
    const size_t ncells = static_cast<size_t>(nu - 1) * static_cast<size_t>(nv - 1);
    std::vector<double> uv, xyz;
    try {
        uv.resize(2 * n);
        xyz.resize(3 * n);
        grid->nodes.assign(5 * n, 0.0);
        grid->cells.assign(25 * ncells, 0.0);
    } catch (const std::bad_alloc&) {
        grid->nodes.clear();
        grid->cells.clear();
        log_error("Memory allocation error - cannot allocate memory for facet grid\n");
        return -1;
    }
    for (int32_t i = 0; i < nu; ++i)
        for (int32_t j = 0; j < nv; ++j) {
            const size_t k = static_cast<size_t>(i) * nv + j;
            uv[2 * k] = block->uvals[i];
            uv[2 * k + 1] = block->vvals[j];
        }
    // One call for all nodes: the evaluators reuse a basis along a line.
    if (eval_gco_surface(slots, block->surfid, static_cast<int32_t>(nodes), uv.data(), xyz.data()) != 0 ||
        !all_finite(xyz.data(), xyz.size())) {
        log_error("  Failure to evaluate surface %s %d for facet points\n", entity_id_label,
                  slot_he_id_or_id(slots, block->surfid));
        return -1;
    }
    for (size_t k = 0; k < n; ++k) {
        double* r = &grid->nodes[5 * k];
        r[0] = uv[2 * k];
        r[1] = uv[2 * k + 1];
        r[2] = xyz[3 * k];
        r[3] = xyz[3 * k + 1];
        r[4] = xyz[3 * k + 2];
    }
    bool warned = false;
    // The normal of a triangle whose sides a and b span no plane: the surface
    // normal at the cell's lower-left node, else (1, 0, 0) (warned once).
    auto cell_normal = [&](const double a[3], const double b[3], const double* node, double out[3]) {
        double unit[3];
        if (unit_cross_product(a, b, unit, kNormalTolerance) == 0) {
            std::copy(unit, unit + 3, out);
            return;
        }
        const double at[2] = {node[0], node[1]};
        if (eval_surface_normal_uv(slots, block->surfid, at, unit) == 0 && all_finite(unit, 3)) {
            std::copy(unit, unit + 3, out);
            return;
        }
        out[0] = 1.0;
        out[1] = 0.0;
        out[2] = 0.0;
        if (!warned) {
            warned = true;
            log_warn("  Warning - facet normal evaluation error on surface %d\n", slot_he_id_or_id(slots, block->surfid));
            log_warn("        at %f, %f, %f\n", node[2], node[3], node[4]);
        }
    };
    for (int32_t i = 0; i + 1 < nu; ++i)
        for (int32_t j = 0; j + 1 < nv; ++j) {
            const double* n00 = &grid->nodes[5 * (static_cast<size_t>(i) * nv + j)];
            const double* n10 = &grid->nodes[5 * (static_cast<size_t>(i + 1) * nv + j)];
            const double* n11 = &grid->nodes[5 * (static_cast<size_t>(i + 1) * nv + j + 1)];
            const double* n01 = &grid->nodes[5 * (static_cast<size_t>(i) * nv + j + 1)];
            double* c = &grid->cells[25 * (static_cast<size_t>(i) * (nv - 1) + j)];
            c[0] = block->uvals[i];
            c[1] = block->uvals[i + 1] - block->uvals[i];
            c[2] = block->vvals[j];
            c[3] = block->vvals[j + 1] - block->vvals[j];
            for (int d = 0; d < 3; ++d) {
                c[4 + d] = n00[2 + d];
                c[7 + d] = n10[2 + d] - n00[2 + d];
                c[10 + d] = n11[2 + d] - n10[2 + d];
                c[16 + d] = n11[2 + d] - n01[2 + d];
                c[19 + d] = n01[2 + d] - n00[2 + d];
            }
            cell_normal(c + 7, c + 10, n00, c + 13);
            cell_normal(c + 16, c + 19, n00, c + 22);
        }
    const double su = 0.01 * (block->uvals[nu - 1] - block->uvals[0]) / (nu - 1);
    const double sv = 0.01 * (block->vvals[nv - 1] - block->vvals[0]) / (nv - 1);
    grid->tol_u = std::min(0.02, su);
    grid->tol_v = std::min(0.02, sv);
    return 0;
}
