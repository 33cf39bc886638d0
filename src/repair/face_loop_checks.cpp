// Face loop checks and shell orientation (see face_loop_checks.h).
#include "repair/face_loop_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"
#include "math/vector_math.h"

namespace {

constexpr int kConnectivityErrorKey = 6050;   // "EDGE_CONNECTIVITY_ERROR"
constexpr int kAdjacencyKey = 6060;           // "EDGE_ADJACENCY"
constexpr int32_t kMaxPrintedPoints = 20;

// Start and end vertex of an entry in loop direction.
void entry_vertices(const gco_edge* edge, int32_t sense, int32_t* start, int32_t* end) {
    // A sense of 0 or below counts as reversed; only 1 and above is forward.
    const bool forward = sense >= 1;
    *start = forward ? edge->vertid[0] : edge->vertid[1];
    *end = forward ? edge->vertid[1] : edge->vertid[0];
}

// Calls visit(k, p) for every edge entry k of the face with its previous
// edge entry p (not k itself), loop by loop.
template <typename F>
void for_each_entry_pair(const gco_face* face, F visit) {
    // The entry count serves only as a guard: the walk below is driven by ndom and nedges, so a
    // face whose entries cannot be counted gets no visit.
    const int total = face_entry_count(face);
    if (total <= 0) return;
    int first = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        // Loops lie one after another in edgeptr. With nedges 4 and 3 the first loop covers
        // entries 0 to 3 and the second 4 to 6; an empty loop gives last = first - 1 and is passed
        // over.
        const int last = first + face->nedges[d] - 1;
        for (int k = first; k <= last; ++k) {
            // Negative entries stand for single vertices, not edges, so they have no loop
            // neighbour to compare.
            if (face->edgeptr[k] <= 0) continue;
            int32_t p = -1;
            // The bounds on p keep the visitors from indexing edgeptr and direction outside the
            // current loop.
            if (loop_previous_edge(face, k, d, first, last, &p) != 0 || p == k || p < first || p > last) continue;
            visit(k, p);
        }
        first = last + 1;
    }
}

}  // namespace

int check_face_loop_connectivity(gco_block* block, int32_t face_id, int32_t mode, int32_t* count) {
    const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    if (!face || !count) return -1;
    *count = 0;
    gco_data* slots = block->gco_data;
    // The pair is judged once per entry k, so an edge that occurs at two places in the loops is
    // checked at each of them.
    for_each_entry_pair(face, [&](int k, int p) {
        const int32_t ek = face->edgeptr[k], ep = face->edgeptr[p];
        const gco_edge* edge_k = live_block_object<gco_edge>(block, ek, GCO_EDGE);
        const gco_edge* edge_p = live_block_object<gco_edge>(block, ep, GCO_EDGE);
        if (!edge_k || !edge_p) return;
        int32_t ks = 0, ke = 0, ps = 0, pe = 0;
        entry_vertices(edge_k, face->direction[k], &ks, &ke);
        entry_vertices(edge_p, face->direction[p], &ps, &pe);
        // The test compares vertex ids, not coordinates: two different vertices at the same point
        // still count as a defect.
        if (pe == ks) return;
        // Counting comes before the mode tests, so mode 0 gives a pure count without messages or
        // attributes.
        ++*count;
        if (mode & kLoopCheckReport) {
            log_error("#AMSG4  Face %d edge %d to %d vertex connectivity error\n", face_id, ep, ek);
            // The first matching hint wins. With p running 7 to 8: k from 7 to 9 needs p reversed
            // (8 to 7), k from 9 to 8 needs k reversed (8 to 9), and k from 9 to 7 needs both (8
            // to 7, then 7 to 9).
            if (ps == ks) {
                log_info("#AMSG4     Reverse edge %d to achieve vertex connectivity\n", ep);
            } else if (pe == ke) {
                log_info("#AMSG4     Reverse edge %d to achieve vertex connectivity\n", ek);
            } else if (ps == ke) {
                log_info("#AMSG4     Reverse edges %d and %d to achieve vertex connectivity\n", ep, ek);
            }
        }
        if (mode & kLoopCheckMark) {
            attach_int_attribute(slots, ek, kConnectivityErrorKey, "EDGE_CONNECTIVITY_ERROR", ep);
            attach_int_attribute(slots, ep, kConnectivityErrorKey, "EDGE_CONNECTIVITY_ERROR", ek);
        }
    });
    return 0;
}

int check_edge_adjacency(gco_block* block, int32_t face_id, int32_t mode, int32_t* count) {
    const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    if (!face || !count) return -1;
    *count = 0;
    gco_data* slots = block->gco_data;
    for_each_entry_pair(face, [&](int k, int p) {
        const int32_t edge = face->edgeptr[k];
        // Only the ids are compared, so a repeated id that names no live edge is still counted and
        // reported; the type test before the marking keeps attributes off it.
        if (face->edgeptr[p] != edge) return;
        ++*count;
        if (mode & kLoopCheckReport) log_info("#AMSG4  Face %d edge %d used twice in adjacent positions\n", face_id, edge);
        if ((mode & kLoopCheckMark) && live_type(slots, block->num_ents, edge) == GCO_EDGE) {
            attach_int_attribute(slots, edge, kAdjacencyKey, "EDGE_ADJACENCY", edge);
            attach_int_attribute(slots, edge, kAdjacencyKey, "EDGE_ADJACENCY", edge);
        }
    });
    return 0;
}

int check_shell_orientation(gco_block* block, int32_t solid_id, int32_t shell, int32_t* direction) {
    const gco_brep* solid = live_block_object<gco_brep>(block, solid_id, GCO_BREP);
    if (!solid || !direction || solid->complet != 0) return -1;
    if (shell < 0 || shell >= solid->nshells || !solid->nfaces || !solid->faceid) return -1;
    // The faces of all shells lie end to end in faceid, so a shell starts after the faces of those
    // before it: with nfaces 6, 4, 5, shell 2 has offset 10 and faces 10 to 14. The 64-bit sum
    // cannot overflow from adding 32-bit counts.
    int64_t offset = 0;
    for (int32_t s = 0; s < shell; ++s) {
        if (solid->nfaces[s] < 0) return -1;
        offset += solid->nfaces[s];
    }
    const int32_t nfaces = solid->nfaces[shell];
    if (nfaces < 0) return -1;
    int64_t total = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) total += std::max(solid->nfaces[s], 0);
    if (offset + nfaces > total) return -1;
    gco_data* slots = block->gco_data;

    // The extreme vertices: the first one strictly beyond the running maximum.
    double best[3] = {-1000000.0, -1000000.0, -1000000.0};
    // An id of -1 means no vertex has claimed that axis; such an axis gives no vote below.
    int32_t extreme[3] = {-1, -1, -1};
    auto visit = [&](int32_t vertex_id) {
        const gco_vertex* v = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
        if (!v) return;
        for (int a = 0; a < 3; ++a) {
            // The strict comparison keeps the first vertex met when several share the largest
            // coordinate, so the order of faces and entries decides ties.
            if (v->org[a] > best[a]) {
                best[a] = v->org[a];
                extreme[a] = vertex_id;
            }
        }
    };
    for (int32_t f = 0; f < nfaces; ++f) {
        const int32_t face_id = solid->faceid[offset + f];
        const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        const int entries = face ? face_entry_count(face) : -1;
        for (int e = 0; e < entries; ++e) {
            const int32_t entry = face->edgeptr[e];
            if (entry > 0) {
                const gco_edge* edge = live_block_object<gco_edge>(block, entry, GCO_EDGE);
                // An edge is read only from the face standing first in its faceid, which spares a
                // second reading from the face on its other side.
                if (!edge || edge->faceid[0] != face_id) continue;
                visit(edge->vertid[0]);
                visit(edge->vertid[1]);
            } else if (entry < 0 && entry != INT32_MIN) {
                visit(-entry);
            }
        }
    }

    int32_t sum = 0;
    // At the vertex lying furthest along an axis the solid is behind it, so a face there that
    // looks mostly along the axis should have an outward normal with a positive component. Three
    // axes vote because one may be undecided; votes 1, 1 and -1 sum to 1.
    for (int axis = 0; axis < 3; ++axis) {
        const gco_vertex* v = live_block_object<gco_vertex>(block, extreme[axis], GCO_VERTEX);
        if (!v || v->ncurves <= 0 || !v->edgelist) continue;
        std::vector<int32_t> seen;   // faces around the vertex, each taken once
        double kept = -1.0, signed_component = 0.0;
        for (int32_t c = 0; c < v->ncurves; ++c) {
            const gco_edge* edge = live_block_object<gco_edge>(block, v->edgelist[c], GCO_EDGE);
            if (!edge) continue;
            for (int32_t face_id : edge->faceid) {
                if (std::find(seen.begin(), seen.end(), face_id) != seen.end()) continue;
                // The id is noted before it is tested, so a dead face is also looked up only once.
                seen.push_back(face_id);
                const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
                if (!face || live_type(slots, block->num_ents, face->surfid) == 0) continue;
                double record[9], uv[2] = {0.0, 0.0}, normal[3];
                // The vertex is projected to get the surface's vectors at that spot; record + 3
                // and record + 6 are the two whose cross product gives the normal. A face where
                // either step fails takes no part in the vote.
                if (project_point_to_gco_surface(v->org, slots, face->surfid, 1e-5, 0, 0, record, uv) != 0) continue;
                if (unit_cross_product(record + 3, record + 6, normal, 1e-5) != 0) continue;
                const double component = std::fabs(normal[axis]);
                // Faces compete by absolute component, while the sign is kept apart with dirn
                // applied. Components 0.2 and -0.9 with dirn 1 keep the second, so the axis votes
                // -1.
                if (component > kept) {
                    kept = component;
                    signed_component = normal[axis] * face->dirn;
                }
            }
        }
        // The start value -1 and a component of exactly 0 both fail this test, so an axis without
        // a usable normal adds nothing.
        if (kept > 0.0) sum += signed_component > 0.0 ? 1 : -1;
    }
    if (sum > 0) {
        *direction = 1;
        return 0;
    }
    if (sum < 0) {
        *direction = -1;
        return 0;
    }
    *direction = 0;
    return -1;
}

void print_curve_points(gco_block* block, int32_t curve_id, const double interval[2], int32_t count, double length,
                        const char* prefix) {
    if (!block || !interval || live_type(block->gco_data, block->num_ents, curve_id) == 0) return;
    int32_t n = std::min(std::max(count, 1), kMaxPrintedPoints);
    std::vector<double> params, points;
    // The lambda holds n by reference, so a second call after n has been reduced spaces the
    // smaller number of points over the whole interval again.
    auto evaluate = [&]() {
        params.resize(static_cast<size_t>(n));
        points.assign(3 * static_cast<size_t>(n), 0.0);
        // Dividing by n leaves out the interval's end: 0 to 10 with n = 5 gives 0, 2, 4, 6, 8. A
        // descending interval works too and is walked backwards.
        for (int32_t i = 0; i < n; ++i) params[i] = interval[0] + i * (interval[1] - interval[0]) / n;
        return eval_gco_curve(block->gco_data, curve_id, n, params.data(), 0, points.data()) == 0;
    };
    if (!evaluate()) return;
    double sum = 0.0;
    for (int32_t i = 1; i < n; ++i) {
        double d = 0.0;
        point_distance(&points[3 * (i - 1)], &points[3 * i], &d);
        sum += d;
    }
    // With a length of 0 or below this is never true, so the division further down cannot meet a
    // zero length.
    if (sum < (n - 1) * length) {
        if (length > sum) {
            // No new evaluation is needed for one point, since the first parameter is interval[0]
            // whatever n is.
            n = 1;
        } else {
            // With length 2 a sum of 9 gives int(4.499) + 1 = 5 points. The 0.001 keeps an exact
            // multiple from gaining a point: a sum of 4 gives int(1.999) + 1 = 2.
            n = static_cast<int32_t>((sum - 0.001 * length) / length) + 1;
            n = std::min(std::max(n, 1), kMaxPrintedPoints);
            if (n > 1 && !evaluate()) return;
        }
    }
    const char* text = prefix ? prefix : "";
    for (int32_t i = 0; i < n; ++i)
        log_info("%s%.4f, %.4f, %.4f\n", text, points[3 * i], points[3 * i + 1], points[3 * i + 2]);
}

void print_edge_points(gco_block* block, int32_t edge_id, int32_t sense, int32_t count, double length,
                       const char* prefix) {
    const gco_edge* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    if (!edge || live_type(block->gco_data, block->num_ents, edge->curvid) == 0) return;
    double interval[2];
    if (edge_curve_end_data(block->gco_data, edge_id, interval) != 0) return;
    // Swapping the ends is enough to reverse the listing, as the points are stepped from
    // interval[0] towards interval[1].
    if (sense < 1) std::swap(interval[0], interval[1]);
    print_curve_points(block, edge->curvid, interval, count, length, prefix);
}

void print_face_edge_points(gco_block* block, int32_t face_id, int32_t count, double length, const char* prefix) {
    const gco_face* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    const int entries = face ? face_entry_count(face) : -1;
    for (int e = 0; e < entries; ++e) {
        // The count and length apply to each edge by itself, not to the face as a whole; vertex
        // entries print nothing.
        if (face->edgeptr[e] > 0) print_edge_points(block, face->edgeptr[e], face->direction[e], count, length, prefix);
    }
}
