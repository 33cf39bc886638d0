// One-face solid copy of a face (rebuild_face_topology, declared in
// face_topology.h).
//
// Layout of the copy, k being the target's entity count on entry:
//   k       open solid (type 27), one shell, the face k + 1
//   k + 1   the face, solid k, surface k + 2
//   k + 2   the surface
//   k + 3.. per loop entry in order: an edge and its curve (first use of a
//           source edge), or a vertex (vertex loop); then the vertices made by
//           the second pass, one per corner between edge uses.
// The new edges first keep the source vertex ids; the second pass replaces
// them, walking each loop and putting one new vertex between every two
// consecutive edge uses (or reusing one where a seam edge comes back).
#include "geometry/face_topology.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/message_log.h"
#include "geometry/brep_link_check.h"
#include "geometry/topology_lists.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"

namespace {

// True when the source slot holds a header and an object of the type.
bool holds(const gco_data* slots, int32_t id, int type) {
    return id >= 0 && slot_entity_type(slots, id) == type;
}

// Work state of one copy.
struct FaceCopy {
    gco_block* block;
    gco_data* source;          // the source slots (re-read after growth in mode 1)
    int32_t solid;             // new solid id (k)
    int32_t face;              // new face id (k + 1)
    int32_t layer;             // layer of the source solid
    int32_t next;              // next free slot
    gco_face* copy;            // the new face object (owned by its slot)
    std::vector<int32_t> src_edge;   // per entry: the source edge id, 0 for other entries
    bool seam = false;         // some source edge is used twice by the face
    std::unordered_set<int32_t> made;   // the vertices made by the second pass

    bool is_new(int32_t v) const { return made.count(v) != 0; }

    gco_data* target() const { return block->gco_data; }
    gco_edge* edge(int32_t id) const { return static_cast<gco_edge*>(target()[id].entity); }
    gco_vertex* vertex(int32_t id) const { return static_cast<gco_vertex*>(target()[id].entity); }

    // Fills slot id with a new header of the type and the source entity's
    // he_id; tg_id -1.
    int header(int32_t id, int type, char usage, int32_t he_id) {
        gco_data& slot = target()[id];
        slot.header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
        slot.he_id = he_id;
        slot.tg_id = -1;
        if (id >= next) next = id + 1;
        return slot.header != nullptr ? 0 : -1;
    }

    // Vertex at the end (end 1) or start (end 0) of the use at entry i.
    int32_t& use_vertex(int i, int end) {
        gco_edge* e = edge(copy->edgeptr[i]);
        const bool forward = copy->direction[i] >= 1;
        return e->vertid[forward ? end : 1 - end];
    }
};

// Copies the source vertex at the start of the use at entry i into a new slot;
// its id, or -1 / -3 (bad source / failed copy).
int32_t copy_start_vertex(FaceCopy& c, int i) {
    const gco_edge* source_edge = static_cast<const gco_edge*>(c.source[c.src_edge[i]].entity);
    const int32_t sv = source_edge->vertid[c.copy->direction[i] >= 1 ? 0 : 1];
    if (!holds(c.source, sv, GCO_VERTEX)) return -1;
    const int32_t id = c.next;
    gco_data& slot = c.target()[id];
    slot.entity = copy_vertex(reinterpret_cast<gco_vertex**>(&c.source[sv].entity));
    slot.header = copy_entity_header(&c.source[sv].header);
    slot.he_id = c.source[sv].he_id;
    slot.tg_id = -1;
    c.next = id + 1;
    if (slot.entity == nullptr || slot.header == nullptr) return -3;
    c.made.insert(id);
    return id;
}

// True when the new vertex lists the edge at least twice.
bool lists_twice(const gco_vertex* v, int32_t edge) {
    int n = 0;
    for (int32_t j = 0; v->edgelist != nullptr && j < v->ncurves; ++j) n += v->edgelist[j] == edge;
    return n >= 2;
}

// Appends an edge to a new vertex's list, logging a failure.
void add_edge(FaceCopy& c, int32_t vertex, int32_t edge) {
    if (vertex_add_edge(c.target(), vertex, edge) != 0) log_error("Error in addition of vertex to edge\n");
}

// The second pass over loop [first, last]: new vertices between the uses.
int link_loop_vertices(FaceCopy& c, int first, int last) {
    const int32_t* entry = c.copy->edgeptr;
    auto is_edge = [&](int i) { return entry[i] > 0; };
    int p;   // the previous edge use
    if (is_edge(last))
        p = last;
    else if (last - first + 1 > 2)
        p = last - 1;
    else
        p = first;
    for (int i = first; i <= last; ++i) {
        if (!is_edge(i)) continue;
        // A previous entry that is not an edge (a loop of one edge and gaps)
        // has no end to link: this use's own start is used in its place.
        const bool p_edge = is_edge(p);
        bool linked = false;
        if (c.seam && p_edge) {
            int32_t shared = -1;
            if (is_edge(last) && entry[i] == entry[last] && i != last && p != last) {
                shared = c.use_vertex(last, 1);   // the closing use's end
            } else {
                for (int j = 0; j < i && shared < 0; ++j)
                    if (j != p && entry[j] == entry[i]) shared = c.use_vertex(j, 1);
            }
            if (c.is_new(shared)) {
                c.use_vertex(p, 1) = shared;
                if (!lists_twice(c.vertex(shared), entry[p])) add_edge(c, shared, entry[p]);
                linked = true;
            } else if (p != last) {
                for (int j = 0; j < p; ++j) {
                    if (entry[j] != entry[p]) continue;
                    const int32_t v = c.use_vertex(p, 1);
                    if (!c.is_new(v)) continue;   // not made yet
                    c.use_vertex(i, 0) = v;
                    add_edge(c, v, entry[i]);
                    linked = true;
                }
            }
        }
        if (!linked) {
            const int32_t v = copy_start_vertex(c, i);
            if (v < 0) return v;
            gco_vertex* nv = c.vertex(v);
            const gco_edge* se = static_cast<const gco_edge*>(c.source[c.src_edge[i]].entity);
            const gco_vertex* sv = static_cast<const gco_vertex*>(c.source[se->vertid[c.copy->direction[i] >= 1 ? 0 : 1]].entity);
            c.use_vertex(i, 0) = v;
            if (p_edge) c.use_vertex(p, 1) = v;
            nv->solid = c.solid;
            nv->ncurves = 0;
            const int32_t prev_edge = p_edge ? entry[p] : entry[i];
            if (sv->ncurves == 1 && nv->edgelist != nullptr) {
                nv->edgelist[0] = entry[i];
                nv->ncurves = 1;
                if (prev_edge != entry[i]) add_edge(c, v, prev_edge);
            } else if (nv->edgelist != nullptr && sv->ncurves >= 2) {
                nv->edgelist[0] = entry[i];
                nv->edgelist[1] = prev_edge;
                nv->ncurves = 2;
            } else {
                add_edge(c, v, entry[i]);
                if (prev_edge != entry[i]) add_edge(c, v, prev_edge);
            }
        }
        p = i;
    }
    return 0;
}

// Steps 3 to 5 of the copy; the result of the copy.
int copy_face_topology(FaceCopy& c, int32_t face_id, int total) {
    gco_data* src = c.source;
    const gco_face* sf = static_cast<const gco_face*>(src[face_id].entity);
    const int32_t surf = sf->surfid;
    const int32_t k = c.solid;

    const int32_t one[1] = {1}, faces[1] = {c.face};
    c.target()[k].entity = create_bsolid(2400, 1, 1, one, faces);
    if (c.header(k, GCO_OPEN_SOLID, 'n', src[face_id].he_id) != 0 || c.target()[k].entity == nullptr) return -1;

    c.copy = copy_face(reinterpret_cast<gco_face**>(&src[face_id].entity));
    c.target()[c.face].entity = c.copy;
    if (c.header(c.face, GCO_FACE, 'g', src[face_id].he_id) != 0 || c.copy == nullptr) return -1;
    c.copy->solid = k;
    c.copy->surfid = k + 2;
    if (src[face_id].attributes != nullptr) {
        c.target()[c.face].attributes = copy_attributes(&src[face_id].attributes);
        if (c.target()[c.face].attributes == nullptr) return -1;
    }

    if (surf < 0 || (src[surf].header == nullptr && src[surf].entity == nullptr)) return -1;
    c.next = k + 3;
    const int copied = copy_gco_entity(src, surf, c.target(), k + 2);
    c.target()[k + 2].tg_id = -1;
    if (copied != 0) return -1;

    // First pass: edges with their curves, vertex loops.
    std::unordered_map<int32_t, int32_t> new_edge;   // source edge -> new edge
    c.src_edge.assign(static_cast<size_t>(total), 0);
    for (int i = 0; i < total; ++i) {
        const int32_t e = sf->edgeptr[i];
        if (e > 0) {
            if (!holds(src, e, GCO_EDGE)) return -1;
            const gco_edge* se = static_cast<const gco_edge*>(src[e].entity);
            c.src_edge[static_cast<size_t>(i)] = e;
            const auto found = new_edge.find(e);
            if (found != new_edge.end()) {
                gco_edge* ne = c.edge(found->second);
                ne->nface = 2;
                ne->faceid[1] = c.face;
                c.copy->edgeptr[i] = found->second;
                c.seam = true;
                continue;
            }
            if (se->curvid < 0 || src[se->curvid].header == nullptr || src[se->curvid].entity == nullptr) return -1;
            const int32_t id = c.next, curve = c.next + 1;
            const int32_t face_ids[1] = {c.face};
            c.target()[id].entity = create_edge(2200, curve, 1, face_ids, se->vertid);
            if (c.header(id, GCO_EDGE, 'g', src[e].he_id) != 0 || c.target()[id].entity == nullptr) return -1;
            c.next = curve + 1;
            const int status = copy_gco_entity(src, se->curvid, c.target(), curve);
            c.target()[curve].tg_id = -1;
            if (status != 0) return -1;
            new_edge[e] = id;
            c.copy->edgeptr[i] = id;
        } else if (e < 0) {
            const int32_t sv = e == INT32_MIN ? -1 : -e;
            if (!holds(src, sv, GCO_VERTEX)) return -1;
            const int32_t id = c.next;
            gco_vertex* nv = copy_vertex(reinterpret_cast<gco_vertex**>(&src[sv].entity));
            c.target()[id].entity = nv;
            if (c.header(id, GCO_VERTEX, 'g', src[sv].he_id) != 0 || nv == nullptr) return -1;
            nv->solid = k;
            // Its source edges belong to the other solid; the vertex loop
            // itself names no edge.
            std::free(nv->edgelist);
            nv->edgelist = nullptr;
            nv->ncurves = 0;
            c.copy->edgeptr[i] = -id;
        }
    }

    // Second pass: vertices, loop by loop.
    int first = 0;
    for (int32_t d = 0; d < c.copy->ndom; ++d) {
        const int last = first + c.copy->nedges[d] - 1;
        if (last >= first) {
            const int status = link_loop_vertices(c, first, last);
            if (status != 0) return status;
        }
        first = last + 1;
    }
    return 0;
}

}  // namespace

int32_t rebuild_face_topology(gco_data* slots, int face_id, int mode, gco_block* block, int32_t* new_id) {
    if (slots == nullptr || block == nullptr || new_id == nullptr || face_id < 0) return -1;
    if (mode == 1 && (slots != block->gco_data || face_id >= block->num_ents)) return -1;
    if (slot_entity_type(slots, face_id) != GCO_FACE) return -1;
    const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
    const int total = face_entry_count(face);
    if (total < 0) return -1;

    // The face must be listed by the solid it names.
    const int32_t sid = face->solid;
    const int stype = sid >= 0 && (mode != 1 || sid < block->num_ents) ? slot_entity_type(slots, sid) : 0;
    if (stype != GCO_BREP && stype != GCO_OPEN_SOLID) return -2;
    const gco_brep* solid = static_cast<const gco_brep*>(slots[sid].entity);
    bool listed = false;
    long listed_total = 0;
    for (int32_t s = 0; solid->nfaces != nullptr && s < solid->nshells; ++s)
        listed_total += solid->nfaces[s] > 0 ? solid->nfaces[s] : 0;
    for (long j = 0; solid->faceid != nullptr && j < listed_total && !listed; ++j) listed = solid->faceid[j] == face_id;
    if (!listed) return -2;

    // Room: the solid, face and surface, one slot per non-zero entry, two more
    // per edge entry (its curve and a vertex).
    int n = 0, m = 0;
    for (int i = 0; i < total; ++i) {
        n += face->edgeptr[i] != 0;
        m += face->edgeptr[i] > 0;
    }
    const int need = n + 2 * m + 3;
    if (block->max_ents - block->num_ents < need) {
        if (grow_gco_block(block, need) != 0) {
            log_error("Error in processing - insufficient memory\n");
            return -3;
        }
        if (mode == 1) slots = block->gco_data;
    }

    FaceCopy c{};
    c.block = block;
    c.source = slots;
    c.solid = block->num_ents;
    c.face = c.solid + 1;
    c.next = c.solid;
    c.layer = slots[sid].header->layer_number;
    const int status = copy_face_topology(c, face_id, total);
    if (c.next > block->num_ents) block->num_ents = c.next;
    if (status != 0) return status;

    *new_id = c.solid;
    if (check_brep_solid(block, c.solid) != 0) log_error("Error in topology\n");
    return 0;
}
