// Topology invariants of solids (see topology_invariants.h).
#include "support/topology_invariants.h"

#include <cstdio>
#include <map>
#include <utility>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"

namespace {

// The formats must use %ld for every number, as the arguments arrive as long. Unused trailing
// arguments are ignored, and text beyond 199 characters is cut.
std::string say(const char* format, long a, long b = 0, long c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The entity of a live slot of the given type, else null. T must be the struct that belongs to
// type, since the cast is unchecked. The deleted test comes first because it also rules out a bad
// id and a null header.
template <typename T>
const T* live(const gco_block* block, int32_t id, int type) {
    if (slot_is_deleted(block, id) || block->gco_data[id].header->entity_type != type) return nullptr;
    return static_cast<const T*>(block->gco_data[id].entity);
}

bool is_curve_type(int type) {
    return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE || type == GCO_COMP_CRV;
}

// A null edge list lists nothing, whatever its count says.
bool lists(const gco_vertex* v, int32_t edge) {
    for (int32_t k = 0; v->edgelist != nullptr && k < v->ncurves; ++k)
        if (v->edgelist[k] == edge) return true;
    return false;
}

// Silent when e is no live edge: the callers report that themselves or have already ruled it out.
void check_edge(const gco_block* block, int32_t e, std::vector<std::string>* out) {
    const gco_edge* edge = live<gco_edge>(block, e, GCO_EDGE);
    if (edge == nullptr) return;
    // 0 stands for a deleted curve; it is no curve type, so the next test reports it.
    const int curve_type = slot_is_deleted(block, edge->curvid) ? 0 : block->gco_data[edge->curvid].header->entity_type;
    if (!is_curve_type(curve_type)) out->push_back(say("edge %ld: curve %ld is no live curve", e, edge->curvid));
    // Vertex id 0 counts as not live, so an edge without end vertices is reported. A closed edge
    // with the same vertex at both ends has it tested twice.
    for (int k = 0; k < 2; ++k) {
        const gco_vertex* v = live<gco_vertex>(block, edge->vertid[k], GCO_VERTEX);
        if (v == nullptr) {
            out->push_back(say("edge %ld: vertex %ld is no live vertex", e, edge->vertid[k]));
        } else if (!lists(v, e)) {
            out->push_back(say("edge %ld: vertex %ld does not list it", e, edge->vertid[k]));
        }
    }
    // No faces at all is accepted here, as is one, the border of an open solid.
    if (edge->nface < 0 || edge->nface > 2) out->push_back(say("edge %ld: nface %ld", e, edge->nface));
}

// The converse of check_edge: that one asks whether an edge's vertices list it, this one whether
// the listed edges end at the vertex.
void check_vertex(const gco_block* block, int32_t v, std::vector<std::string>* out) {
    const gco_vertex* vertex = live<gco_vertex>(block, v, GCO_VERTEX);
    if (vertex == nullptr) return;
    // A null list is accepted with a count of 0.
    if (vertex->ncurves < 0 || (vertex->ncurves > 0 && vertex->edgelist == nullptr))
        out->push_back(say("vertex %ld: edge list unreadable (%ld)", v, vertex->ncurves));
    for (int32_t k = 0; vertex->edgelist != nullptr && k < vertex->ncurves; ++k) {
        const int32_t e = vertex->edgelist[k];
        const gco_edge* edge = live<gco_edge>(block, e, GCO_EDGE);
        if (edge == nullptr) {
            out->push_back(say("vertex %ld: lists %ld, no live edge", v, e));
        } else if (edge->vertid[0] != v && edge->vertid[1] != v) {
            out->push_back(say("vertex %ld: lists edge %ld that does not end there", v, e));
        }
    }
}

}  // namespace

// Id 0, the "none" reference, counts as deleted, so callers can pass any id field without testing
// it first.
bool slot_is_deleted(const gco_block* block, int32_t id) {
    if (block == nullptr || block->gco_data == nullptr || id <= 0 || id >= block->num_ents) return true;
    const gco_data& slot = block->gco_data[id];
    // Comes before the freed marks are read; entity type 0 also means an unused slot.
    if (slot.header == nullptr || slot.entity == nullptr || slot.header->entity_type == 0) return true;
    // A freed slot is marked in one of two ways: the mark in tg_id counts only together with he_id
    // -1, while in he_id it is enough alone.
    return (slot.he_id == -1 && slot.tg_id == GCO_SLOT_FREED) || slot.he_id == GCO_SLOT_FREED;
}

// Walks the faces and their loops, collecting how each edge is used, then judges the edges and
// vertices met on the way. An unreadable list is reported and skipped, so one fault does not stop
// the rest.
std::vector<std::string> solid_topology_violations(const gco_block* block, int32_t solid_id) {
    std::vector<std::string> out;
    const gco_brep* solid = live<gco_brep>(block, solid_id, GCO_BREP);
    if (solid == nullptr) solid = live<gco_brep>(block, solid_id, GCO_OPEN_SOLID);
    if (solid == nullptr) {
        out.push_back(say("solid %ld: no live B-rep or open solid", solid_id));
        return out;
    }
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total < 0 || (total > 0 && solid->faceid == nullptr)) {
        out.push_back(say("solid %ld: face list unreadable", solid_id));
        return out;
    }
    // Uses per (edge, face): count and sense sum.
    std::map<int32_t, std::map<int32_t, int>> uses;
    // Per edge, the sum of its uses, +1 or -1 each; two faces that agree on orientation cancel to
    // 0.
    std::map<int32_t, int> senses;
    // Used as ordered sets: a shared edge or vertex is checked once, in order of id.
    std::map<int32_t, bool> edges, vertices;
    for (int64_t f = 0; f < total; ++f) {
        const int32_t face_id = solid->faceid[f];
        const gco_face* face = live<gco_face>(block, face_id, GCO_FACE);
        if (face == nullptr) {
            out.push_back(say("solid %ld: face %ld is no live face", solid_id, face_id));
            continue;
        }
        if (face->solid != solid_id) out.push_back(say("face %ld: names solid %ld", face_id, face->solid));
        if (slot_is_deleted(block, face->surfid)) out.push_back(say("face %ld: surface %ld deleted", face_id, face->surfid));
        if (face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) {
            out.push_back(say("face %ld: loops unreadable", face_id));
            continue;
        }
        // Offset of the current loop: edgeptr and direction hold the face's loops end to end. With
        // loops of 4 and 2 entries the second starts at 4.
        int32_t at = 0;
        for (int32_t d = 0; d < face->ndom; ++d) {
            const int32_t n = face->nedges[d];
            if (n < 0 || (n > 0 && (face->edgeptr == nullptr || face->direction == nullptr))) {
                out.push_back(say("face %ld loop %ld: entries unreadable", face_id, d));
                // Without a usable count the start of the next loop is unknown, so the face's
                // remaining loops are left out.
                break;
            }
            // Start and end vertex of each entry in loop direction (0: none).
            std::vector<std::pair<int32_t, int32_t>> ends(static_cast<size_t>(n), {0, 0});
            for (int32_t k = 0; k < n; ++k) {
                const int32_t entry = face->edgeptr[at + k];
                // A negative entry is a vertex standing alone in the loop: -7 means vertex 7. Its
                // ends stay 0.
                if (entry < 0) {
                    if (live<gco_vertex>(block, -entry, GCO_VERTEX) == nullptr)
                        out.push_back(say("face %ld: vertex entry %ld is no live vertex", face_id, -entry));
                    vertices[-entry] = true;
                    continue;
                }
                if (entry == 0) continue;
                const gco_edge* edge = live<gco_edge>(block, entry, GCO_EDGE);
                if (edge == nullptr) {
                    out.push_back(say("face %ld: entry %ld is no live edge", face_id, entry));
                    continue;
                }
                edges[entry] = true;
                // May record a dead vertex id; check_vertex passes over it and check_edge reports
                // it.
                vertices[edge->vertid[0]] = vertices[edge->vertid[1]] = true;
                bool named = false;
                // The bound of 2 keeps the read inside faceid when nface itself is wrong.
                for (int j = 0; j < edge->nface && j < 2; ++j) named = named || edge->faceid[j] == face_id;
                if (!named) out.push_back(say("face %ld: edge %ld does not name it", face_id, entry));
                ++uses[entry][face_id];
                const bool forward = face->direction[at + k] >= 1;
                // A face with negative dirn reverses its loops. An edge run forward by a face with
                // dirn 1 and forward by one with dirn -1 sums to 0, as it should.
                senses[entry] += (forward ? 1 : -1) * (face->dirn < 0 ? -1 : 1);
                ends[k] = forward ? std::make_pair(edge->vertid[0], edge->vertid[1])
                                  : std::make_pair(edge->vertid[1], edge->vertid[0]);
            }
            // The last entry is compared with the first, so in a loop of 4, entry 3 must end where
            // entry 0 starts. A loop of one entry is not tested.
            for (int32_t k = 0; k < n && n > 1; ++k) {
                const int32_t next = (k + 1) % n;
                // A 0 marks a lone vertex, an entry skipped above or an edge without a vertex, so
                // there is nothing to compare.
                if (ends[k].second == 0 || ends[next].first == 0) continue;
                if (ends[k].second != ends[next].first)
                    out.push_back(say("face %ld: entries %ld and %ld do not meet at a vertex", face_id, at + k, at + next));
            }
            at += n;
        }
    }
    for (const auto& [e, _] : edges) {
        check_edge(block, e, &out);
        const gco_edge* edge = live<gco_edge>(block, e, GCO_EDGE);
        if (edge == nullptr) continue;
        const auto& per_face = uses[e];
        // A seam has the same face on both sides, so that face must use it twice; otherwise each
        // named face uses the edge once.
        const bool seam = edge->nface == 2 && edge->faceid[0] == edge->faceid[1];
        for (int j = 0; j < edge->nface && j < 2; ++j) {
            const auto it = per_face.find(edge->faceid[j]);
            const int count = it == per_face.end() ? 0 : it->second;
            if (count != (seam ? 2 : 1))
                out.push_back(say("edge %ld: used %ld times by face %ld", e, count, edge->faceid[j]));
        }
        // Only edges with two faces must cancel; a border edge has a single use and sums to 1 or
        // -1.
        if (edge->nface == 2 && senses[e] != 0) out.push_back(say("edge %ld: both uses run the same way", e));
    }
    for (const auto& [v, _] : vertices) check_vertex(block, v, &out);
    return out;
}

// Also reaches edges, vertices and faces that belong to no solid. An edge or vertex of a solid is
// checked both through it and by itself, so one fault can give the same line twice.
std::vector<std::string> block_topology_violations(const gco_block* block) {
    std::vector<std::string> out;
    if (block == nullptr || block->gco_data == nullptr) return out;
    for (int32_t id = 1; id < block->num_ents; ++id) {
        if (slot_is_deleted(block, id)) continue;
        const int type = block->gco_data[id].header->entity_type;
        if (type == GCO_BREP || type == GCO_OPEN_SOLID) {
            for (std::string& line : solid_topology_violations(block, id)) out.push_back(std::move(line));
        } else if (type == GCO_EDGE) {
            check_edge(block, id, &out);
            const gco_edge* edge = static_cast<const gco_edge*>(block->gco_data[id].entity);
            // check_edge tests only the number of faces; whether they are live is tested here.
            for (int j = 0; j < edge->nface && j < 2; ++j)
                if (live<gco_face>(block, edge->faceid[j], GCO_FACE) == nullptr)
                    out.push_back(say("edge %ld: face %ld is no live face", id, edge->faceid[j]));
        } else if (type == GCO_VERTEX) {
            check_vertex(block, id, &out);
        } else if (type == GCO_FACE) {
            // Loops are not walked here, only when a solid lists the face.
            const gco_face* face = static_cast<const gco_face*>(block->gco_data[id].entity);
            if (slot_is_deleted(block, face->surfid)) out.push_back(say("face %ld: surface %ld deleted", id, face->surfid));
        }
    }
    return out;
}

// Empty when there are no violations.
std::string join_violations(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
