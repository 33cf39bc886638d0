// Kernel edges of a new sheet face matched to GCO edges (see the header).
#include "parasolid/ps_edge_matching.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_edge_readback.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"

namespace {


// Carries the attributes of GCO edges over to the kernel edges of a newly made sheet face by
// comparing geometry. match_ps_face_edges drives the work: it lists the kernel edges, reads them
// back into a scratch slot array and asks the curve-point matcher for a GCO edge id, then the
// vertex matcher if that fails. Both matchers walk the face's edgeptr array and evaluate candidate
// curves through curve_points. Ids are collected first and attributes attached last, after the
// scratch array is released, so the final loop must work from plain ids and not from scratch
// entities.
double dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Ids are slot numbers, so this test has to come before an id is used as an index. Slot 0 passes
// here; entry_curve rejects it for edges separately.
bool in_block(const gco_block* block, int32_t id) { return id >= 0 && id < block->num_ents; }

// The face at face_id, or null.
gco_face* face_at(gco_block* block, int32_t face_id) {
    // The range test stands first so that the short circuit keeps an id outside the block from
    // reaching the type lookup.
    if (!in_block(block, face_id) || slot_entity_type(block->gco_data, face_id) != GCO_FACE) return nullptr;
    return static_cast<gco_face*>(block->gco_data[face_id].entity);
}

// Total entries of the face's loops, or -1 when its counts do not add up.
long long face_entries(const gco_face* face) {
    // The -1 makes the loop of match_edge_by_curve_points run zero times, while
    // match_edge_by_vertices tests for it before it reads nedges.
    if (face->ndom <= 0 || face->nedges == nullptr || face->edgeptr == nullptr) return -1;
    long long total = 0;
    // The loops lie one after another in edgeptr. A face with loops of 4 and 3 edges gives 7, with
    // the second loop at entries 4 to 6.
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    return total;
}

// The curve slot of the edge of an entry, or -1 when the entry has no sound
// edge and curve.
int32_t entry_curve(gco_block* block, int32_t edge_id) {
    // Edge id 0 counts as no edge, but a curve in slot 0 is a valid result, which is why the
    // callers test for c < 0 and not c <= 0.
    if (edge_id <= 0 || !in_block(block, edge_id) || slot_entity_type(block->gco_data, edge_id) != GCO_EDGE)
        return -1;
    const auto* edge = static_cast<const gco_edge*>(block->gco_data[edge_id].entity);
    return in_block(block, edge->curvid) ? edge->curvid : -1;
}

// The pcurve kind as the messages give it, after a failed evaluation.
void report_eval_failure(gco_data* items, int32_t curve) {
    // The callers' error message ends without a newline, so both branches here must finish that
    // line. The type test also guards the cast to gco_pcurve.
    if (slot_entity_type(items, curve) == GCO_PCURVE) {
        const auto* pcurve = static_cast<const gco_pcurve*>(items[curve].entity);
        log_continue(" pcurve type %d", static_cast<int>(pcurve->type));
        log_continue("\n");
        print_pcurve(pcurve);
    } else {
        log_continue("\n");
    }
}

// Start, middle, end (or start and end) of a curve; 0 or the evaluator's result.
int curve_points(gco_data* items, int32_t curve, bool middle, double out[9]) {
    // Points are packed as consecutive x, y, z triples. With middle false six doubles are written,
    // so match_edge_by_vertices may pass an array of six.
    const double three[3] = {0.0, 0.5, 1.0};
    const double two[2] = {0.0, 1.0};
    return middle ? eval_gco_curve(items, curve, 3, three, 1, out) : eval_gco_curve(items, curve, 2, two, 1, out);
}

}  // namespace

int match_edge_by_curve_points(gco_block* block, int32_t face_id, gco_data* temp, int32_t temp_count,
                               int32_t curve, int32_t* gco_id) {
    *gco_id = -1;
    gco_face* face = face_at(block, face_id);
    if (face == nullptr || curve < 0 || curve >= temp_count) return -1;
    const bool debug = kwl_debug();
    double rb[9];
    // The read-back curve is evaluated once, before the candidates. If that fails there is nothing
    // to compare with, so the whole match fails.
    const int status = curve_points(temp, curve, true, rb);
    if (status != 0) {
        log_error("Error '%d' from eval_gco_curve for Curve %d (type %d)", status, curve,
                  slot_entity_type(temp, curve));
        report_eval_failure(temp, curve);
        return -1;
    }
    const double* S = rb;
    const double* M = rb + 3;
    const double* E = rb + 6;
    if (debug) {
        log_info("<DIAGS> - curve %d to match, (type %d)\n", curve, slot_entity_type(temp, curve));
        log_info("<DIAGS> - start/End pt %f %f %f  %f %f %f\n", S[0], S[1], S[2], E[0], E[1], E[2]);
        log_info("<DIAGS> - Middle pt %f %f %f\n", M[0], M[1], M[2]);
    }
    // The tolerance shrinks as the unit scale grows: scale 1 gives 0.00254 and scale 2 gives
    // 0.00127.
    const double t = 0.00254 / run_unit_scale();
    const long long total = face_entries(face);
    int32_t full = -1, ends_only = -1;
    for (long long i = 0; i < total; ++i) {
        const int32_t edge_id = face->edgeptr[i];
        const int32_t c = entry_curve(block, edge_id);
        if (c < 0) continue;
        double g[9];
        const int r = curve_points(block->gco_data, c, true, g);
        if (r != 0) {
            log_error("Error '%d' from eval_gco_curve for edge %d, %d curve %d (type %d)", r, edge_id,
                      static_cast<int>(i), c, slot_entity_type(block->gco_data, c));
            report_eval_failure(block->gco_data, c);
            // A candidate that cannot be evaluated is logged and passed over, so one bad curve
            // does not stop the remaining entries from matching.
            continue;
        }
        const double* s = g;
        const double* m = g + 3;
        const double* e = g + 6;
        // The middle separates curves that share both ends. Two half circles of radius 1 from
        // (1,0,0) to (-1,0,0) have middles (0,1,0) and (0,-1,0), which lie 2 apart.
        const double distm = dist(M, m);
        if (debug) {
            log_info("<DIAGS> - checking edge %d, id %d, curve %d (type %d)\n", static_cast<int>(i), edge_id, c,
                     slot_entity_type(block->gco_data, c));
            log_info("<DIAGS> - start/End pt %f %f %f  %f %f %f\n", s[0], s[1], s[2], e[0], e[1], e[2]);
            log_info("<DIAGS> - Middle pt %f %f %f\n", m[0], m[1], m[2]);
            log_info("<DIAGS> - distm = %f\n", distm);
        }
        // Both pairings are tried because the kernel edge may run against the GCO curve. On a
        // closed curve the two pairings coincide and the middle has to decide.
        const bool ends = (dist(S, s) < t && dist(E, e) < t) || (dist(S, e) < t && dist(E, s) < t);
        if (!ends) {
            if (debug)
                log_info("<DIAGS> - dists = %f, diste = %f, distsv = %f, distev = %f\n", dist(S, s), dist(E, e),
                         dist(S, e), dist(E, s));
            continue;
        }
        const int32_t he_id = block->gco_data[edge_id].he_id;
        // The search runs to the end of the face. A later full match replaces an earlier one,
        // while the ends_only < 0 test keeps the first partial match. If entries 2 and 5 match at
        // the ends and entries 3 and 4 match fully, entry 4 is returned.
        if (distm < t) {
            full = edge_id;
            if (debug)
                log_info(" Matching edge (ends + mid) %d, gco id %d, he_id = %d\n", static_cast<int>(i), edge_id,
                         he_id);
        } else if (ends_only < 0) {
            ends_only = edge_id;
            if (debug)
                log_info(" Matching edge (ends only) %d, gco id %d, he_id = %d\n", static_cast<int>(i), edge_id,
                         he_id);
        }
    }
    *gco_id = full >= 0 ? full : ends_only;
    // A match at the ends alone still counts as success, so the vertex matcher is not tried after
    // it.
    return *gco_id >= 0 ? 0 : -1;
}

int match_edge_by_vertices(gco_block* block, int32_t face_id, gco_data* temp, int32_t temp_count, int32_t edge,
                           int32_t* gco_id) {
    *gco_id = -1;
    gco_face* face = face_at(block, face_id);
    // The slot must be known to hold an edge before its entity is cast below.
    if (face == nullptr || edge < 0 || edge >= temp_count || slot_entity_type(temp, edge) != GCO_EDGE) return -1;
    const auto* rb = static_cast<const gco_edge*>(temp[edge].entity);
    // create_edge in the read-back starts with both vertex ids at -1, so an edge whose vertices
    // were not filled in is turned away here.
    for (int k = 0; k < 2; ++k)
        if (rb->vertid[k] < 0 || rb->vertid[k] >= temp_count || slot_entity_type(temp, rb->vertid[k]) != GCO_VERTEX)
            return -1;
    // V1 and V2 point into the scratch entities, so the scratch array must stay untouched while
    // this runs.
    const double* V1 = static_cast<const gco_vertex*>(temp[rb->vertid[0]].entity)->org;
    const double* V2 = static_cast<const gco_vertex*>(temp[rb->vertid[1]].entity)->org;
    const bool debug = kwl_debug();
    if (debug) {
        log_info("<DIAGS> - curve %d to match, (type %d)\n", rb->curvid, slot_entity_type(temp, rb->curvid));
        log_info("<DIAGS> - start/End pt %f %f %f  %f %f %f\n", V1[0], V1[1], V1[2], V2[0], V2[1], V2[2]);
    }
    // This is ten times the tolerance of the curve-point matcher. At unit scale 1, ends that
    // differ by 0.01 fail there and pass here.
    const double t = 0.0254 / run_unit_scale();
    long long i = 0;
    // This check must come before the loops, which read nedges and edgeptr without testing them.
    if (face_entries(face) < 0) return -1;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (debug) log_info("<DIAGS> - Domain %d, nedges = %d\n", d, face->nedges[d]);
        // j restarts for each loop while i runs on over the whole face, also when an entry is
        // skipped. With loops of 4 and 3 edges, the second loop starts at edgeptr[4].
        for (int32_t j = 0; j < face->nedges[d]; ++j, ++i) {
            const int32_t edge_id = face->edgeptr[i];
            const int32_t c = entry_curve(block, edge_id);
            if (c < 0) continue;
            double g[6];
            const int r = curve_points(block->gco_data, c, false, g);
            if (r != 0) {
                log_error("Error '%d' from eval_gco_curve for edge %d, %d curve %d (type %d)", r, edge_id,
                          static_cast<int>(i), c, slot_entity_type(block->gco_data, c));
                report_eval_failure(block->gco_data, c);
                continue;
            }
            const double* s = g;
            const double* e = g + 3;
            if (debug) {
                log_info("<DIAGS> - checking edge %d, id %d, curve %d (type %d)\n", static_cast<int>(i), edge_id, c,
                         slot_entity_type(block->gco_data, c));
                log_info("<DIAGS> - start/End pt %f %f %f  %f %f %f\n", s[0], s[1], s[2], e[0], e[1], e[2]);
            }
            // The middle is not compared, so between curves that share both ends the order of the
            // entries decides.
            if ((dist(V1, s) < t && dist(V2, e) < t) || (dist(V1, e) < t && dist(V2, s) < t)) {
                if (debug)
                    log_info(" Matching edge %d, gco id %d, he_id = %d\n", static_cast<int>(i), edge_id,
                             block->gco_data[edge_id].he_id);
                *gco_id = edge_id;
                return 0;
            }
            if (debug)
                log_info("<DIAGS> - dists = %f, diste = %f, distsv = %f, distev = %f\n", dist(V1, s), dist(V2, e),
                         dist(V1, e), dist(V2, s));
        }
    }
    return -1;
}

void match_ps_face_edges(int face_tag, gco_block* block, int32_t face_id, int row) {
    const bool debug = kwl_debug();
    int list = 0, n = 0, ifail = 0;
    const int token = kPsEdge;
    IDCOEN(&face_tag, &token, &list, &n, &ifail);
    // Without a list of edges the face still gets its own attributes; its edges get none.
    if (ifail != 0 || n < 0) {
        log_error("ERROR : %d in idcoen call for edges\n", ifail);
        attach_ps_attributes(block->gco_data, face_id, face_tag, row);
        return;
    }
    std::vector<int> edges(static_cast<size_t>(n), 0);
    // For an empty list the tag call is skipped and ifail keeps the 0 of IDCOEN.
    if (n > 0) {
        const int first = 1;
        GTTGLI(&list, &first, &n, edges.data(), &ifail);
    }
    // The tags are already copied into edges, so the list goes before ifail is tested and both
    // paths release it.
    ps_delete_entity(list);
    if (ifail != 0) {
        log_error("ERROR : %d from GTTGLI\n", ifail);
        attach_ps_attributes(block->gco_data, face_id, face_tag, row);
        return;
    }
    if (debug) log_info("INFO : %d edges found for face %d\n", n, face_tag);
    // An edge read by rd_edge_ps takes at most four slots: curve, edge and two vertices. Four
    // edges give room for 25, and the extra slot keeps the array non-empty when n is 0.
    const int32_t room = 6 * n + 1;
    std::vector<gco_data> temp(static_cast<size_t>(room));
    // The read-back looks at what a slot holds before writing to it, so the slots must be marked
    // unused first.
    for (gco_data& slot : temp) set_unused_slot(slot);
    int32_t count = 0;
    std::vector<int32_t> gco_ids(static_cast<size_t>(n), -1);
    for (int k = 0; k < n; ++k) {
        int32_t edge_slot = -1;
        // count and the start value 0 carry over from edge to edge, so a vertex shared by two
        // edges is found again instead of being made twice. After a failure gco_ids[k] stays -1
        // and the last loop skips the edge.
        const int status = rd_edge_ps(edges[static_cast<size_t>(k)], temp.data(), room, &count, 0, &edge_slot);
        if (status != 0 || edge_slot < 0) {
            log_error("ERROR :%d determining edge curve %d\n", status, edges[static_cast<size_t>(k)]);
            continue;
        }
        const auto* rb = static_cast<const gco_edge*>(temp[static_cast<size_t>(edge_slot)].entity);
        if (debug) {
            log_info("INFO : edge curve (vgco id %d) created, num_ents created = %d\n", edge_slot, count);
            log_info("INFO :     PS edge tag = %d\n", edges[static_cast<size_t>(k)]);
            log_info("INFO :     edge %d, vgco id %d, curve vgco id = %d\n", k, edge_slot, rb->curvid);
            log_info("INFO :     vert1 = %d, vert2 = %d\n", rb->vertid[0], rb->vertid[1]);
            const double zero[3] = {0, 0, 0};
            const double* a = slot_entity_type(temp.data(), rb->vertid[0]) == GCO_VERTEX
                                  ? static_cast<const gco_vertex*>(temp[static_cast<size_t>(rb->vertid[0])].entity)->org
                                  : zero;
            const double* b = slot_entity_type(temp.data(), rb->vertid[1]) == GCO_VERTEX
                                  ? static_cast<const gco_vertex*>(temp[static_cast<size_t>(rb->vertid[1])].entity)->org
                                  : zero;
            log_info("INFO :       curve verts %f %f %f, %f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
        }
        if (run_options.no_match) {
            gco_ids[static_cast<size_t>(k)] = edge_slot;
            continue;
        }
        int32_t id = -1;
        if (match_edge_by_curve_points(block, face_id, temp.data(), count, rb->curvid, &id) != 0) {
            if (debug) {
                log_info("INFO : unable to match edge %d, tag %d\n", k, edges[static_cast<size_t>(k)]);
                if (rb->curvid >= 0 && rb->curvid < count) print_gco_data(&temp[static_cast<size_t>(rb->curvid)]);
            }
            // The matcher resets id to -1 on entry, so when both attempts fail -1 is what gets
            // stored.
            if (match_edge_by_vertices(block, face_id, temp.data(), count, edge_slot, &id) != 0 && debug)
                log_info("INFO : unable to match edge ends %d, tag %d\n", k, edges[static_cast<size_t>(k)]);
        }
        gco_ids[static_cast<size_t>(k)] = id;
    }
    // The scratch slots may go once the matching is over: rb points into them and later edges look
    // up earlier vertices there, but gco_ids holds plain numbers.
    release_readback_slots(temp.data(), room, count);
    attach_ps_attributes(block->gco_data, face_id, face_tag, row);
    for (int k = 0; k < n; ++k) {
        const int32_t id = gco_ids[static_cast<size_t>(k)];
        if (id < 0) continue;
        if (!in_block(block, id)) continue;   // a read-back slot number (no_match) that names no entity here
        const gco_data& slot = block->gco_data[id];
        if (debug) log_info("INFO : gco_edge_ids[%d] = %d he_id %d\n", k, id, slot.he_id);
        // The header is tested here because the next statement reads the entity type through it.
        if (slot.he_id < 0 || slot.header == nullptr) {
            log_info("INFO : No attributes added - edge_id %d he_id %d \n", k, id);
            continue;
        }
        if (slot.header->entity_type != GCO_EDGE)
            log_info("INFO : Gco id %d is not an edge type (type = %d)\n", id, slot.header->entity_type);
        attach_ps_attributes(block->gco_data, id, edges[static_cast<size_t>(k)], row);
    }
}
