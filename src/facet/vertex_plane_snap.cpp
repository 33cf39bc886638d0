/*
 * Moves vertices that lie off the planes of their adjoining faces back onto those planes. For each
 * vertex, snap_vertices_to_planes walks its edges to the faces on both sides and gathers every
 * distinct plane with the vertex's signed distance from it. When one distance exceeds the limit,
 * the whole set goes to fix_vertex_to_planes, which merges nearly parallel planes and has
 * solve_three_planes find the displacement to subtract. Positions are changed in place in the
 * caller's vertex records; the slots and edges are only read.
 */
#include "facet/vertex_plane_snap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "math/vector_math.h"

namespace {

constexpr double kVertexOffPlane = 1.25e-4;   // per unit scale: vertices farther from a plane are moved
constexpr double kPlanesDisagree = 5e-4;      // per unit scale: merged planes farther apart are warned about
// With unit normals this means a dot product beyond 0.99 either way, so planes up to about 8
// degrees apart count as one.
constexpr double kParallelPlanes = 0.01;      // | |n_i . n_j| - 1 | below this: the same plane
constexpr double kNormalTol = 0.001;          // unit cross products of plane vectors
constexpr double kMinPivot = 1e-6;
constexpr int32_t kEdgeOfNoFace = -10;        // vertex edge list entry of an edge outside the face set

// The plane of face face_id's surface, or null.
const gco_plane* face_plane(gco_data* slots, int face_id) {
    if (slot_entity_type(slots, face_id) != GCO_FACE) return nullptr;
    const gco_face* f = static_cast<const gco_face*>(slots[face_id].entity);
    if (slot_entity_type(slots, f->surfid) != GCO_PLANE) return nullptr;
    return static_cast<const gco_plane*>(slots[f->surfid].entity);
}

}  // namespace

// Gaussian elimination on a copy of the rows, then back substitution. Returns 0, or -1 for input
// that is not finite or a pivot that is too small; x is written only on success.
int solve_three_planes(const double rows[3][3], const double rhs[3], double x[3]) {
    double a[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] = rows[r][c];
        a[r][3] = rhs[r];
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(a[r][c])) return -1;
        }
    }
    auto swap_rows = [&](int p, int q) {
        for (int c = 0; c < 4; ++c) std::swap(a[p][c], a[q][c]);
    };
    auto eliminate = [&](int pivot, int col) {
        for (int r = pivot + 1; r < 3; ++r) {
            const double f = a[r][col] / a[pivot][col];
            for (int c = col; c < 4; ++c) a[r][c] -= f * a[pivot][c];
        }
    };
    // First column: the row with the largest x component leads.
    int best = 0;
    for (int r = 1; r < 3; ++r) {
        if (std::fabs(a[r][0]) > std::fabs(a[best][0])) best = r;
    }
    // Written as a negated >= so that a NaN fails the test too.
    if (!(std::fabs(a[best][0]) >= kMinPivot)) return -1;
    swap_rows(0, best);
    eliminate(0, 0);
    // Second column: the next row, or the remaining one when its entry is too small.
    if (!(std::fabs(a[1][1]) >= kMinPivot)) {
        if (!(std::fabs(a[2][1]) > kMinPivot)) return -1;
        swap_rows(1, 2);
    }
    eliminate(1, 1);
    if (!(std::fabs(a[2][2]) >= kMinPivot)) return -1;
    const double z = a[2][3] / a[2][2];
    const double y = (a[1][3] - a[1][2] * z) / a[1][1];
    const double w = (a[0][3] - a[0][1] * y - a[0][2] * z) / a[0][0];
    if (!std::isfinite(w) || !std::isfinite(y) || !std::isfinite(z)) return -1;
    x[0] = w;
    x[1] = y;
    x[2] = z;
    return 0;
}

// Finds x with n_i . x = d_i for the planes kept and subtracts it, which brings each of those
// distances to d_i - n_i . x = 0. If more than three remain after merging, the first three in
// input order decide the position. When no solution is found pos stays as it was.
void fix_vertex_to_planes(double pos[3], int n, const double* dists, const double* normals) {
    if (n < 1) return;
    // The distances are copied because merging overwrites them; the normals are only pointed to in
    // the caller's array.
    std::vector<double> d(dists, dists + n);
    std::vector<const double*> nrm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) nrm[static_cast<size_t>(i)] = normals + 3 * i;
    // Merge nearly parallel planes into the first of each group.
    std::vector<bool> gone(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        if (gone[static_cast<size_t>(i)]) continue;
        double lo = d[static_cast<size_t>(i)], hi = lo;
        bool grouped = false;
        for (int j = i + 1; j < n; ++j) {
            if (gone[static_cast<size_t>(j)]) continue;
            const double c = dot3(nrm[static_cast<size_t>(i)], nrm[static_cast<size_t>(j)]);
            if (!(std::fabs(std::fabs(c) - 1.0) < kParallelPlanes)) continue;
            gone[static_cast<size_t>(j)] = true;
            grouped = true;
            // A plane facing the other way measures its distance the other way.
            const double dj = c < 0.0 ? -d[static_cast<size_t>(j)] : d[static_cast<size_t>(j)];
            lo = std::min(lo, dj);
            hi = std::max(hi, dj);
        }
        if (!grouped) continue;
        // The group's plane is taken midway between its extremes: distances 0.001 and 0.003 give
        // 0.002. Their spread of 0.002 exceeds the limit at unit scale 1, so a warning is logged,
        // but the move still goes ahead.
        d[static_cast<size_t>(i)] = 0.5 * (lo + hi);
        if (hi - lo > kPlanesDisagree / run_unit_scale()) {
            log_warn("Warning - vertex at %f %f %f  incorrect for > 1 plane\n", pos[0], pos[1], pos[2]);
            log_warn("        dists %f %f\n", lo, hi);
        }
    }
    std::vector<double> kd;
    std::vector<const double*> kn;
    for (int i = 0; i < n; ++i) {
        if (gone[static_cast<size_t>(i)]) continue;
        kd.push_back(d[static_cast<size_t>(i)]);
        kn.push_back(nrm[static_cast<size_t>(i)]);
    }
    if (kd.size() == 1) {
        for (int c = 0; c < 3; ++c) pos[c] -= kd[0] * kn[0][c];
        if (run_options.soldiags) log_info("vertex fix 2 - dist %f vert %f %f %f\n", kd[0], pos[0], pos[1], pos[2]);
        return;
    }
    double rows[3][3], rhs[3] = {kd[0], kd[1], 0.0};
    for (int c = 0; c < 3; ++c) {
        rows[0][c] = kn[0][c];
        rows[1][c] = kn[1][c];
    }
    if (kd.size() == 2) {
        // Two planes leave a line of solutions. The third row is the line's direction with right
        // side 0, so the vertex does not slide along it: planes x = 0 and z = 0 with distances
        // 0.001 and 0.002 give x = (0.001, 0, 0.002).
        if (unit_cross_product(kn[0], kn[1], rows[2], kNormalTol) != 0) return;
    } else {
        for (int c = 0; c < 3; ++c) rows[2][c] = kn[2][c];
        rhs[2] = kd[2];
    }
    double x[3];
    if (solve_three_planes(rows, rhs, x) != 0) return;
    for (int c = 0; c < 3; ++c) pos[c] -= x[c];
    if (run_options.soldiags) {
        if (kd.size() == 2) log_info("vertex fix - 2 planes - dists %f, %f", kd[0], kd[1]);
        else log_info("vertex fix - 3 planes - dists %f, %f, %f", kd[0], kd[1], kd[2]);
        log_continue(" vert %f %f %f\n", pos[0], pos[1], pos[2]);
    }
}

// Returns 0, or -1 at the first vertex with bad data; vertices moved before that keep their new
// positions.
int snap_vertices_to_planes(gco_data* slots, int num_edges, const facet_edge_record* edges, int num_vertices,
                            facet_vertex_record* vertices) {
    // The limit shrinks as the unit scale grows: at a scale of 1000 it is 1.25e-7.
    const double limit = kVertexOffPlane / run_unit_scale();
    std::vector<int> planes;
    std::vector<double> dists, normals;
    for (int i = 0; i < num_vertices; ++i) {
        facet_vertex_record& vr = vertices[i];
        planes.clear();
        dists.clear();
        normals.clear();
        bool off = false;
        if (!std::isfinite(vr.org[0]) || !std::isfinite(vr.org[1]) || !std::isfinite(vr.org[2])) {
            log_error("Failure to evaluate plane data for vertex %f %f %f\n", vr.org[0], vr.org[1], vr.org[2]);
            return -1;
        }
        for (int j = 0; j < vr.ncurves; ++j) {
            const int r = vr.edge_index[j];
            // Must come before the range check, which would reject this negative marker as an
            // error.
            if (r == kEdgeOfNoFace) continue;
            if (r < 0 || r >= num_edges) {
                log_error("Failure to evaluate plane data for vertex %f %f %f\n", vr.org[0], vr.org[1], vr.org[2]);
                return -1;
            }
            for (int k = 0; k < 2; ++k) {
                const int face_id = edges[r].faceid[k];
                const gco_plane* p = face_plane(slots, face_id);
                if (!p) continue;
                const int surf = static_cast<const gco_face*>(slots[face_id].entity)->surfid;
                // Faces that share a surface, and a face met again through another edge, add their
                // plane only once.
                if (std::find(planes.begin(), planes.end(), surf) != planes.end()) continue;
                double n[3];
                // One NaN or infinite component makes the sum non-finite, so a single test covers
                // all three.
                if (unit_cross_product(p->uvec, p->vvec, n, kNormalTol) != 0 || !std::isfinite(n[0] + n[1] + n[2]) ||
                    !std::isfinite(p->org[0] + p->org[1] + p->org[2])) {
                    log_error("Failure to evaluate plane data for vertex %f %f %f\n", vr.org[0], vr.org[1], vr.org[2]);
                    log_error(" in plane %s %d\n", entity_id_label, slots[surf].he_id);
                    return -1;
                }
                const double w[3] = {vr.org[0] - p->org[0], vr.org[1] - p->org[1], vr.org[2] - p->org[2]};
                const double d = dot3(w, n);
                planes.push_back(surf);
                dists.push_back(d);
                normals.insert(normals.end(), n, n + 3);
                if (!(std::fabs(d) <= limit)) off = true;
            }
        }
        // Planes within the limit are passed along as well, so that the move takes them into
        // account and not just the plane that was missed.
        if (off) fix_vertex_to_planes(vr.org, static_cast<int>(planes.size()), dists.data(), normals.data());
    }
    return 0;
}
