// Vertex and degenerate pcurve fixes before the kernel (see ps_body_fixes.h).
//
// One pass over the solid visits every edge once (from the face that uses it
// in the positive sense, or its only face), removes degenerate end spans of
// its NURBS pcurves and of those of the edges at its vertices (each pcurve
// once: its slot's tg_id becomes -2), and hands each vertex, once, to the
// vertex repair and to the spike fix. A spike is a vertex of two edges whose
// curves run back along each other: both curves are cut back to where they
// come closest after they separate, and the vertex moves there.
//
// Lengths are model units; "unit" is the run's unit scale.
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "conditioning/pcurve_degenerate_ends.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_topology.h"

namespace {

constexpr int32_t kPcurveFixed = -2;   // tg_id of a pcurve slot whose ends were fixed

bool live_curve(gco_block* block, int32_t id) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    return slot != nullptr && slot->entity != nullptr && id > 0;
}

// The pcurve ends of the curve of edge, once per curve. True when a span went.
bool fix_pcurve_ends(gco_block* block, int32_t edge_id) {
    const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    if (edge == nullptr) return false;
    auto* pcurve = live_block_object<gco_pcurve>(block, edge->curvid, GCO_PCURVE);
    if (pcurve == nullptr) return false;
    gco_data& slot = block->gco_data[edge->curvid];
    if (slot.tg_id == kPcurveFixed) return false;
    slot.tg_id = kPcurveFixed;
    return fix_degen_pcurve_ends(pcurve, 1e-5 / run_unit_scale()) == 1;
}

// Loop entry positions of the face: loop l holds entries [first[l], first[l] + count[l]).
struct LoopEntries {
    int first = 0;
    int count = 0;
};

bool face_loops(const gco_face* face, std::vector<LoopEntries>* loops) {
    loops->clear();
    if (face_entry_count(face) < 0) return false;
    int at = 0;
    for (int32_t l = 0; l < face->ndom; ++l) {
        loops->push_back({at, face->nedges[l]});
        at += face->nedges[l];
    }
    return true;
}

// The previous and next entries of entry i in its loop, stepping over one
// null entry (see the spike fix's rules).
int previous_entry(const gco_face* face, const LoopEntries& loop, int i) {
    const int a = loop.first, b = loop.first + loop.count - 1;
    auto null = [&](int k) { return face->edgeptr[k] == 0; };
    if (i == a) return null(b) && b - 1 >= a ? b - 1 : b;
    if (i == a + 1) return null(a) ? b : a;
    return null(i - 1) && i - 2 >= a ? i - 2 : i - 1;
}

int next_entry(const gco_face* face, const LoopEntries& loop, int i) {
    const int a = loop.first, b = loop.first + loop.count - 1;
    auto null = [&](int k) { return face->edgeptr[k] == 0; };
    if (i == b) return null(a) && a + 1 <= b ? a + 1 : a;
    if (i == b - 1) return null(b) ? a : b;
    return null(i + 1) && i + 2 <= b ? i + 2 : i + 1;
}

double distance3(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int curve_pair_tangent_cosine(gco_block* block, int32_t a, int32_t b, double t, int sense_a, int sense_b,
                              double point_a[3], double tangent_a[3], double point_b[3], double tangent_b[3],
                              double* cosine, double* distance, double* parameter_b) {
    if (block == nullptr || !live_curve(block, a) || !live_curve(block, b)) return -1;
    gco_data* slots = block->gco_data;
    double da[6], db[6], foot[3], param = 0, gap = 0;
    if (eval_gco_curve_derivs(slots, a, 1, &t, 0, da) != 0) return -1;
    if (project_point_to_gco_curve(slots, b, da, foot, &param, &gap) != 0) return -1;
    if (eval_gco_curve_derivs(slots, b, 1, &param, 0, db) != 0) return -1;
    const double la = da[3] * da[3] + da[4] * da[4] + da[5] * da[5];
    const double lb = db[3] * db[3] + db[4] * db[4] + db[5] * db[5];
    if (!(la >= 1e-10) || !(lb >= 1e-10)) return -1;
    const double dot = da[3] * db[3] + da[4] * db[4] + da[5] * db[5];
    for (int k = 0; k < 3; ++k) {
        if (point_a) point_a[k] = da[k];
        if (tangent_a) tangent_a[k] = da[3 + k];
        if (point_b) point_b[k] = db[k];
        if (tangent_b) tangent_b[k] = db[3 + k];
    }
    if (cosine) *cosine = dot / std::sqrt(la * lb) * sense_a * sense_b;
    if (distance) *distance = distance3(da, db);
    if (parameter_b) *parameter_b = param;
    return 0;
}

int fix_vertex_spike(gco_block* block, int32_t face_id, int32_t vertex_id) {
    if (block == nullptr) return -1;
    auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
    if (vertex == nullptr) return -1;
    if (vertex->ncurves != 2) return 0;
    const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    std::vector<LoopEntries> loops;
    if (face == nullptr || !face_loops(face, &loops)) return -1;

    // The first loop edge that starts or ends at the vertex, and its neighbour there.
    int ef = -1, eo = -1, s = 0;
    for (const LoopEntries& loop : loops) {
        for (int i = loop.first; i < loop.first + loop.count && ef < 0; ++i) {
            const auto* edge = live_block_object<gco_edge>(block, face->edgeptr[i], GCO_EDGE);
            if (edge == nullptr) continue;
            const bool along = face->direction[i] > 0;
            const int32_t start = along ? edge->vertid[0] : edge->vertid[1];
            const int32_t end = along ? edge->vertid[1] : edge->vertid[0];
            if (start == vertex_id) {
                ef = i;
                s = -1;
                eo = previous_entry(face, loop, i);
            } else if (end == vertex_id) {
                ef = i;
                s = 1;
                eo = next_entry(face, loop, i);
            }
        }
        if (ef >= 0) break;
    }
    if (ef < 0) return -1;
    const auto* edge_f = live_block_object<gco_edge>(block, face->edgeptr[ef], GCO_EDGE);
    const auto* edge_o = live_block_object<gco_edge>(block, face->edgeptr[eo], GCO_EDGE);
    if (edge_f == nullptr || edge_o == nullptr || face->edgeptr[eo] <= 0) return -1;
    const int32_t U = edge_f->curvid, V = edge_o->curvid;
    const int dU = face->direction[ef] > 0 ? 1 : -1, dV = face->direction[eo] > 0 ? 1 : -1;
    if (!live_curve(block, U) || !live_curve(block, V)) return -1;
    gco_data* slots = block->gco_data;

    const double unit = run_unit_scale();
    double foot[3], t0 = 0, gap = 0;
    if (project_point_to_gco_curve(slots, V, vertex->org, foot, &t0, &gap) != 0) return -1;
    double c0 = 0, g0 = 0, p = 0;
    if (curve_pair_tangent_cosine(block, V, U, t0, dV, dU, nullptr, nullptr, nullptr, nullptr, &c0, &g0, &p) != 0)
        return -1;
    const double turn0 = std::fabs(c0 + 1);
    if (!(turn0 < 0.0025 || (turn0 < 0.1 && g0 < 0.005 / unit))) return 0;

    double lo_v = 0, hi_v = 0, lo_u = 0, hi_u = 0;
    if (get_gco_curve_extents(slots, V, &lo_v, &hi_v) != 0 || get_gco_curve_extents(slots, U, &lo_u, &hi_u) != 0)
        return -1;
    const double d = dV * s > 0 ? 0.002 * (hi_v - t0) : 0.002 * (lo_v - t0);

    // Where the two curves separate: the first step at which they turn
    // further from running back along each other.
    double point_v[3], point_u[3];
    auto compare = [&](double t, double* c, double* g, double* on_u) {
        return curve_pair_tangent_cosine(block, V, U, t, dV, dU, point_v, nullptr, point_u, nullptr, c, g, on_u);
    };
    double previous_turn = turn0, previous_g = g0;
    bool closer = false;
    int best = -1;
    double best_p = 0, best_g = 0, mid[3] = {0, 0, 0};
    for (int i = 0; i < 100 && best < 0; ++i) {
        double c = 0, g = 0;
        if (compare(t0 + (i + 0.1) * d, &c, &g, &p) != 0) return -1;
        if (p < lo_u || p > hi_u) return 0;
        const double turn = std::fabs(c + 1);
        if (g < previous_g) closer = true;
        if (turn > previous_turn) {
            if (i == 0 && g > g0) return 0;
            best = i;
            best_p = p;
            best_g = g;
            for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (point_v[k] + point_u[k]);
        } else if (previous_turn > 0.1 && g > g0 && g > 0.01 / unit) {
            return 0;
        }
        previous_turn = turn;
        previous_g = g;
    }
    if (best < 0) return 0;

    // Their closest approach from there on.
    bool stopped = false;
    for (int j = best + 1; j < 200; ++j) {
        double c = 0, g = 0;
        if (compare(t0 + j * d, &c, &g, &p) != 0) return -1;
        if (g < previous_g) closer = true;
        previous_g = g;
        if (g < best_g) {
            best = j;
            best_p = p;
            best_g = g;
            for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (point_v[k] + point_u[k]);
        } else {
            stopped = true;
            break;
        }
    }
    if (!stopped || !closer) return 0;

    for (int k = 0; k < 3; ++k) vertex->org[k] = mid[k];
    const int side_u = edge_f->vertid[0] == vertex_id ? 0 : 1;
    const int side_v = edge_o->vertid[0] == vertex_id ? 0 : 1;
    return trim_gco_curve_at(slots, U, best_p, side_u) + trim_gco_curve_at(slots, V, t0 + best * d, side_v);
}

int fix_solid_vertices(gco_block* block, int32_t solid) {
    const std::vector<int32_t> faces = solid_face_ids(block, solid);
    if (faces.empty()) return 0;
    const double unit = run_unit_scale();

    for (int32_t face_id : faces) {
        const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        const int uses = face != nullptr ? face_entry_count(face) : -1;
        if (uses < 0) continue;
        for (int e = 0; e < uses; ++e) {
            const int32_t edge_id = face->edgeptr[e];
            const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
            if (edge_id <= 0 || edge == nullptr) continue;
            if (!(face->direction[e] * face->dirn > 0 || edge->nface == 1)) continue;

            if (run_options.fix_degen) {
                if (fix_pcurve_ends(block, edge_id))
                    log_debug("INFO : degen pcurve %d (edge %d) fixed\n", edge->curvid, edge_id);
                for (int32_t vertex_id : edge->vertid) {
                    const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
                    if (vertex == nullptr || vertex->edgelist == nullptr) continue;
                    for (int32_t k = 0; k < vertex->ncurves; ++k) {
                        const int32_t other = vertex->edgelist[k];
                        if (other <= 0) continue;
                        const auto* other_edge = live_block_object<gco_edge>(block, other, GCO_EDGE);
                        if (other_edge != nullptr && fix_pcurve_ends(block, other))
                            log_debug("INFO : degen pcurve %d fixed\n", other_edge->curvid);
                    }
                }
            }
            // Each vertex once: from the first edge of its list.
            const int32_t ends[2] = {edge->vertid[0], edge->vertid[1]};
            for (int32_t vertex_id : ends) {
                const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
                if (vertex == nullptr || vertex->ncurves < 1 || vertex->edgelist == nullptr ||
                    vertex->edgelist[0] != edge_id)
                    continue;
                repair_vertex_on_surface(block->gco_data, vertex_id, 1e-4 / unit);
                fix_vertex_spike(block, face_id, vertex_id);
            }
        }
    }
    return 0;
}
