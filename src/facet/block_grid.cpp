// The parameter grid of one surface block (see block_grid.h).
#include "facet/block_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "facet/face_topology.h"
#include "facet/grid_line_distribution.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_normal.h"
#include "geometry/vector_math.h"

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
}

}  // namespace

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
