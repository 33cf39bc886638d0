// Open-solid topology with extra faces (see the header).
//
// The free edges of the solid (nface 1) are collected with the sense in
// which their face runs them; closed chains of them become extra GCO faces
// in the working block, so that the topology handed to the kernel has no
// hole; the kernel body is made with the topology builder of closed solids
// (as a sheet), and the extra faces are pierced out of it again.
#include "parasolid/ps_osol_topology.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/topology.h"
#include "geometry/topology_lists.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_classic.h"

namespace {

// Ids logged per line in the debug lists.
constexpr int kIdsPerLine = 20;

// One use of a free edge: the edge, the sense in which its face runs it
// (face dirn x direction of use), the face, and its ends in that sense.
struct FreeEdgeUse {
    int32_t edge = 0;
    int sense = 1;
    int32_t face = 0;
    int32_t start = 0;
    int32_t end = 0;
};

// A closed chain of free edges: positions in the free-edge list, in the
// order the chain runs.
using EdgeChain = std::vector<size_t>;

void log_id_list(const std::vector<int>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const bool line_end = (i + 1) % kIdsPerLine == 0 || i + 1 == values.size();
        log_continue("%d%c", values[i], line_end ? '\n' : ' ');
    }
}

// The free edges of the solid's faces, after every face, loop and entry was
// checked. false after the reason was logged.
bool collect_free_edges(gco_block* work, int32_t solid, const gco_brep* brep, std::vector<FreeEdgeUse>* free_edges) {
    gco_data* items = work->gco_data;
    const int32_t num_ents = work->num_ents;
    const bool debug = kwl_debug();
    const int64_t face_total = brep_face_total(brep->nshells, brep->nfaces);
    const std::unordered_set<int32_t> own_faces(brep->faceid, brep->faceid + face_total);
    std::unordered_map<int32_t, int> uses_of;
    std::vector<int32_t> edge_order;
    int64_t uses = 0;
    for (int64_t f = 0; f < face_total; ++f) {
        const int32_t face_id = brep->faceid[f];
        const gco_face* face = live_object<gco_face>(items, num_ents, face_id, GCO_FACE);
        const int64_t entries = face != nullptr ? face_entry_count(face) : -1;
        if (face == nullptr || face->ndom < 0 || entries < 0 || (entries > 0 && (!face->edgeptr || !face->direction))) {
            log_error("Error - solid %d face id %d is not a face with usable loops\n", solid, face_id);
            return false;
        }
        if (face->ndom == 0 || entries == 0) {
            log_error("Error - face %d heid %d of solid %d has no loop\n", face_id, slot_he_id_or_id(items, face_id),
                      solid);
            return false;
        }
        if (debug) {
            print_face(face);
            print_gco_surface(items, face->surfid);
        }
        const int face_sign = face->dirn < 0 ? -1 : 1;
        int64_t first = 0;
        for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
            const int32_t n = face->nedges[d];
            if (n == 1 && face->edgeptr[first] < 0) continue;   // a vertex loop
            for (int64_t k = first; k < first + n; ++k) {
                const int32_t edge_id = face->edgeptr[k];
                if (edge_id == 0) {
                    log_debug("DEBUG : NULL geometry edge - skipping\n");
                    continue;
                }
                const gco_edge* edge = live_object<gco_edge>(items, num_ents, edge_id, GCO_EDGE);
                if (edge == nullptr) {
                    log_error("Error - face %d heid %d of solid %d lists %d, which is not an edge\n", face_id,
                              slot_he_id_or_id(items, face_id), solid, edge_id);
                    return false;
                }
                for (int end = 0; end < 2; ++end)
                    if (!live_object<gco_vertex>(items, num_ents, edge->vertid[end], GCO_VERTEX)) {
                        log_error("Error - edge %d of solid %d: vertex id %d is not a vertex\n", edge_id, solid,
                                  edge->vertid[end]);
                        return false;
                    }
                if (edge->nface != 1 && edge->nface != 2) {
                    log_error("Error - edge %d of solid %d has %d faces\n", edge_id, solid, edge->nface);
                    return false;
                }
                ++uses;
                const int used = ++uses_of[edge_id];
                if (used == 1) edge_order.push_back(edge_id);
                if (used > edge->nface) {
                    log_error("Error - edge %d of solid %d has %d faces but %d uses\n", edge_id, solid, edge->nface,
                              used);
                    return false;
                }
                if (edge->nface == 1) {
                    if (edge->faceid[0] != face_id || own_faces.count(face_id) == 0) {
                        log_error("Error - free edge %d of solid %d names face %d but is used by face %d\n", edge_id,
                                  solid, edge->faceid[0], face_id);
                        return false;
                    }
                    FreeEdgeUse use;
                    use.edge = edge_id;
                    use.sense = face_sign * (face->direction[k] >= 1 ? 1 : -1);
                    use.face = face_id;
                    use.start = use.sense > 0 ? edge->vertid[0] : edge->vertid[1];
                    use.end = use.sense > 0 ? edge->vertid[1] : edge->vertid[0];
                    log_debug("DEBUG : f1edges[%d] = %d\n", static_cast<int>(free_edges->size()), edge_id);
                    free_edges->push_back(use);
                } else {
                    log_debug("DEBUG : edge = %d has > 1 face\n", edge_id);
                }
                log_debug("DEBUG : Edge %d, he_id = %d\n", edge_id, items[edge_id].he_id);
                log_debug("DEBUG : edge curve %d, he_id = %d\n", edge->curvid, slot_he_id_or_id(items, edge->curvid));
                if (debug) {
                    print_edge(edge);
                    print_vertex(static_cast<const gco_vertex*>(items[edge->vertid[0]].entity));
                    print_vertex(static_cast<const gco_vertex*>(items[edge->vertid[1]].entity));
                }
            }
        }
    }
    if (uses > INT32_MAX / 4) {
        log_error("Error - solid %d is too large for one kernel body\n", solid);
        return false;
    }
    for (int32_t edge_id : edge_order) {
        const auto* edge = static_cast<const gco_edge*>(items[edge_id].entity);
        if (uses_of[edge_id] != edge->nface) {
            log_error("Error - edge %d of solid %d has %d faces but %d uses\n", edge_id, solid, edge->nface,
                      uses_of[edge_id]);
            return false;
        }
    }
    if (!free_edges->empty() && static_cast<int64_t>(free_edges->size()) == uses)
        log_debug("DEBUG : all edges are '1-face' edges\n");
    return true;
}

// The closed chains of the free edges. Each chain starts at the first free
// edge not yet taken and grows by the free edges that start where it ends
// until it is back at its start; a chain that cannot be closed is dropped
// (its edges stay taken).
std::vector<EdgeChain> close_free_edge_chains(const std::vector<FreeEdgeUse>& free_edges) {
    std::vector<EdgeChain> chains;
    std::vector<bool> taken(free_edges.size(), false);
    const size_t limit = free_edges.size() + 1;
    size_t attempts = 0;
    for (size_t first = 0; first < free_edges.size(); ++first) {
        if (taken[first]) continue;
        if (++attempts > limit) {
            log_error("Error - unable to determine extra face edges after %d attempts\n", static_cast<int>(limit));
            break;
        }
        EdgeChain chain{first};
        taken[first] = true;
        const int32_t start = free_edges[first].start;
        int32_t end = free_edges[first].end;
        bool closed = start == end;
        if (closed) log_debug("DEBUG : single edge with same vertex (arc?)\n");
        // Passes over the list, the first from the edge after the chain's
        // start, the others from the beginning, while a pass adds an edge.
        for (size_t from = first + 1; !closed;) {
            bool grown = false;
            for (size_t j = from; j < free_edges.size() && !closed; ++j) {
                if (taken[j] || free_edges[j].start != end) continue;
                taken[j] = true;
                chain.push_back(j);
                end = free_edges[j].end;
                grown = true;
                closed = end == start;
            }
            if (!grown) break;
            from = 0;
        }
        log_debug("DEBUG : edge_cnt = %d, add_it = %d\n", static_cast<int>(chain.size()), closed ? 2 : 0);
        std::vector<int> ids;
        for (size_t j : chain) ids.push_back(free_edges[j].edge);
        log_id_list(ids);
        if (closed) chains.push_back(std::move(chain));
    }
    return chains;
}

// The extra face of a closed chain, appended to the working block: on the
// surface of the chain's first face, the other way round, one loop running
// the chain's edges against the way their faces run them. Its header is a
// copy of the first face's of the solid. The new face's id, or -1.
int32_t append_extra_face(gco_block* work, int32_t solid, int32_t header_face, const std::vector<FreeEdgeUse>& free_edges,
                          const EdgeChain& chain) {
    gco_data* items = work->gco_data;
    const auto* owner = static_cast<const gco_face*>(items[free_edges[chain[0]].face].entity);
    const int owner_sign = owner->dirn < 0 ? -1 : 1;
    const int n = static_cast<int>(chain.size());
    gco_face* face = create_face(2100, static_cast<int>(solid), static_cast<int>(owner->surfid), 1, n, -owner_sign);
    if (face == nullptr) return -1;
    face->nedges[0] = n;
    // The topology takes a face of negative dirn's loop in reverse order, and
    // signs each use by the face's dirn: stored so, the loop runs the chain
    // backwards, every edge against the sense of its own face.
    for (int k = 0; k < n; ++k) {
        const FreeEdgeUse& use = free_edges[chain[owner_sign > 0 ? k : n - 1 - k]];
        face->edgeptr[k] = use.edge;
        face->direction[k] = use.sense * owner_sign;
    }
    if (work->num_ents >= work->max_ents && grow_gco_block(work, 1) != 0) {
        free_face(&face);
        return -1;
    }
    entity_header* header = copy_entity_header(&work->gco_data[header_face].header);
    if (header == nullptr) {
        free_face(&face);
        return -1;
    }
    header->entity_type = GCO_FACE;
    const int32_t id = work->num_ents++;
    gco_data& slot = work->gco_data[id];
    slot.he_id = work->gco_data[header_face].he_id;
    slot.tg_id = 0;
    slot.header = header;
    slot.entity = face;
    return id;
}

// Adds the extra faces to the end of the solid's first shell.
bool add_to_first_shell(gco_brep* brep, const std::vector<int32_t>& extra) {
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    auto* faces = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(total) + extra.size(), sizeof(int32_t)));
    if (faces == nullptr) return false;
    const int32_t first = brep->nfaces[0];
    std::memcpy(faces, brep->faceid, static_cast<size_t>(first) * sizeof(int32_t));
    std::memcpy(faces + first, extra.data(), extra.size() * sizeof(int32_t));
    std::memcpy(faces + first + extra.size(), brep->faceid + first, static_cast<size_t>(total - first) * sizeof(int32_t));
    std::free(brep->faceid);
    brep->faceid = faces;
    brep->nfaces[0] += static_cast<int32_t>(extra.size());
    return true;
}

}  // namespace

int osol_topology_with_extra_faces(gco_block* work, int32_t solid, ps_osol_topology* out) {
    if (work == nullptr || out == nullptr) return -1;
    const int type = live_type(work->gco_data, work->num_ents, solid);
    auto* brep = type == GCO_OPEN_SOLID || type == GCO_BREP ? static_cast<gco_brep*>(work->gco_data[solid].entity)
                                                             : nullptr;
    if (brep == nullptr) {
        log_error("Error - entity %d is not an open solid\n", solid);
        return -1;
    }
    log_debug("DEBUG : Processing brep (he_id = %d)\n", work->gco_data[solid].he_id);
    if (kwl_debug()) print_brep(brep);
    const int64_t face_total = brep_face_total(brep->nshells, brep->nfaces);
    if (brep->nshells < 1 || face_total <= 0 || brep->faceid == nullptr) {
        log_error("Error - open solid %d has no faces to make a body of (%d shells)\n", solid, brep->nshells);
        return -1;
    }

    // 1. Free edges; 2. their closed chains become extra faces.
    std::vector<FreeEdgeUse> free_edges;
    if (!collect_free_edges(work, solid, brep, &free_edges)) return -1;
    int own_loops = 0;
    for (int64_t f = 0; f < face_total; ++f)
        own_loops += static_cast<const gco_face*>(work->gco_data[brep->faceid[f]].entity)->ndom;
    const int own_faces = static_cast<int>(face_total);
    const int32_t shell0_faces = brep->nfaces[0];
    const int32_t header_face = brep->faceid[0];
    std::vector<int32_t> face_ids(brep->faceid, brep->faceid + face_total);

    const std::vector<EdgeChain> chains = close_free_edge_chains(free_edges);
    std::vector<int32_t> extra;
    for (const EdgeChain& chain : chains) {
        const int32_t id = append_extra_face(work, solid, header_face, free_edges, chain);
        if (id < 0) {
            log_error("Error - no memory for an extra face of open solid %d\n", solid);
            return -1;
        }
        extra.push_back(id);
    }
    // The block may have moved while it grew.
    brep = static_cast<gco_brep*>(work->gco_data[solid].entity);
    if (!extra.empty() && !add_to_first_shell(brep, extra)) {
        log_error("Error - no memory for an extra face of open solid %d\n", solid);
        return -1;
    }
    const int nextra = static_cast<int>(extra.size());
    log_debug("DEBUG : Total faces = %d, loops = %d\n", own_faces, own_loops);
    log_debug("DEBUG : Total extra faces = %d, extra loops = %d\n", nextra, nextra);

    // 3. The body, as a sheet: the extra faces close it.
    ps_topology topology;
    ps_topology_build build{KI_topology_sheet};
    build.count_checks = true;
    build.entity_trace = true;
    if (create_ps_topology_of_class(work, solid, build, &topology) != 0) return -1;
    int body = topology.body_tag();

    // The extra faces follow the first shell's own faces; each has one loop,
    // after the loops of the faces before it.
    std::vector<size_t> extra_positions;   // extra faces, then their loops
    int loops_before = 0;
    for (int32_t f = 0; f < shell0_faces; ++f)
        loops_before += static_cast<const gco_face*>(work->gco_data[brep->faceid[f]].entity)->ndom;
    const size_t first_loop = static_cast<size_t>(topology.first_face() + topology.faces);
    for (int k = 0; k < nextra; ++k) extra_positions.push_back(static_cast<size_t>(topology.first_face() + shell0_faces + k));
    for (int k = 0; k < nextra; ++k) extra_positions.push_back(first_loop + static_cast<size_t>(loops_before + k));

    std::vector<int> kept = topology.tags;
    if (nextra > 0) {
        log_debug("DEBUG : nch = %d, ix = %d\n", static_cast<int>(topology.tags.size()),
                  static_cast<int>(extra_positions.size()));
        for (int k = 0; k < nextra; ++k) {
            const size_t position = extra_positions[static_cast<size_t>(k)];
            int face_tag = topology.tags[position];
            log_debug("DEBUG : Piercing face (indx=%d) tag %d\n", static_cast<int>(position), face_tag);
            int& ifail = ps_ifail();
            ifail = 0;
            PIERCE(&face_tag, &ifail);
            if (ifail != 0) {
                log_error("Error %d in piercing face (tag %d)\n", ifail, face_tag);
                int delete_ifail = 0;
                DELENT(&body, &delete_ifail);
                return -1;
            }
        }
        std::vector<bool> drop(topology.tags.size(), false);
        for (size_t position : extra_positions) drop[position] = true;
        kept.clear();
        for (size_t i = 0; i < topology.tags.size(); ++i)
            if (!drop[i]) kept.push_back(topology.tags[i]);
        log_debug("ltag_list = ");
        log_id_list(topology.tags);
        log_debug("ktag_list = ");
        log_id_list(kept);
    }

    out->tags = std::move(kept);
    out->face_ids = std::move(face_ids);
    out->edge_ids = std::move(topology.edge_ids);
    out->vertex_ids = std::move(topology.vertex_ids);
    out->shells = topology.shells;
    out->faces = own_faces;
    out->loops = own_loops;
    out->edges = topology.edges;
    out->vertices = topology.vertices;
    out->extra_faces = nextra;
    return 0;
}
