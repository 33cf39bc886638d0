// Face separation and the face link check (see face_separation.h).
#include "repair/face_separation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/topology_lists.h"

namespace {

// The object of slot id when id lies inside the block and the slot holds an
// object of the type, else null.
template <typename T>
T* separation_object(const gco_block* block, int32_t id, int type) {
    // The range test must come before slot_object, which receives the slot array without its
    // length. Negative ids, such as a face's vertex entries, end here as null.
    if (id < 0 || id >= block->num_ents) return nullptr;
    return slot_object<T>(block->gco_data, id, type);
}

// Whether slot id lies inside the block and holds a surface (surface true)
// or curve that can be copied alone.
bool separation_geometry(const gco_block* block, int32_t id, bool surface) {
    // The type is read only once the id has passed both bounds, so a surface or curve id outside
    // the block gives false instead of a read past the array.
    return id >= 0 && id < block->num_ents && is_face_geometry_type(slot_entity_type(block->gco_data, id), surface);
}

// Start and end vertex of an edge use: direction below 1 runs the edge from
// its end to its start.
void separation_use_ends(const gco_edge* edge, int32_t direction, int32_t* from, int32_t* to) {
    *from = direction < 1 ? edge->vertid[1] : edge->vertid[0];
    *to = direction < 1 ? edge->vertid[0] : edge->vertid[1];
}

bool vertex_lists_edge(const gco_vertex* vertex, int32_t edge_id) {
    // A vertex without a list counts as listing nothing, so check_face_links reports a missing
    // back link instead of dereferencing null.
    if (vertex->edgelist == nullptr) return false;
    for (int32_t i = 0; i < vertex->ncurves; ++i)
        if (vertex->edgelist[i] == edge_id) return true;
    return false;
}

// The debug listing of edges that one face uses more than once.
void report_duplicate_edges(const gco_block* block, const gco_brep* brep, int64_t total) {
    for (int64_t p = 0; p < total; ++p) {
        const int32_t f = brep->faceid[p];
        const auto* face = separation_object<gco_face>(block, f, GCO_FACE);
        // With -1, for a slot that holds no face or a face whose loop counts cannot be read, both
        // loops below run zero times.
        const int entries = face ? face_entry_count(face) : -1;
        for (int i = 0; i < entries; ++i) {
            const int32_t id = face->edgeptr[i];
            if (id <= 0) continue;
            // j starts after i, so each pair of equal entries is reported once: an edge used three
            // times gives three reports, a seam one.
            for (int j = i + 1; j < entries; ++j) {
                if (face->edgeptr[j] != id) continue;
                log_debug("*****************************\n");
                log_debug("Face %d has dupicate Edge %d\n", f, id);
                const auto* edge = separation_object<gco_edge>(block, id, GCO_EDGE);
                if (edge == nullptr) continue;
                for (int m = 0; m < 2; ++m) {
                    const auto* v = edge->vertid[m] > 0
                                        ? separation_object<gco_vertex>(block, edge->vertid[m], GCO_VERTEX)
                                        : nullptr;
                    if (v == nullptr) continue;
                    log_debug(m == 0 ? "\t Vert 1 %d [%g %g %g]\n" : "\t Vert 2 %d [%g %g %g]\n", edge->vertid[m],
                              v->org[0], v->org[1], v->org[2]);
                }
            }
        }
    }
}

// Frees whatever slots first .. first + n - 1 of the new array hold and
// zeroes them again.
void clear_group(gco_data* out, int32_t first, int32_t n) {
    // n is the planned size of the group, not how far filling got, so slots that are still zeroed
    // are visited too. The memset puts the slots back into the state calloc gave them, so that the
    // next group can be built over them.
    for (int32_t id = first; id < first + n; ++id) {
        free_gco_entity_slot(out, id);
        std::memset(&out[id], 0, sizeof(gco_data));
    }
}

// Puts object under header into slot id of the new array, or frees both
// when either is missing. false then.
template <typename T>
bool put_separated(gco_data* out, int32_t id, entity_header* header, T* object, void (*free_object)(T**)) {
    // The caller makes header and object before the call, so one can exist without the other;
    // freeing the survivor here prevents a leak. After false the caller's own object pointer may
    // dangle and must not be used.
    if (header == nullptr || object == nullptr) {
        if (header != nullptr) free_entity_header(&header);
        if (object != nullptr) free_object(&object);
        return false;
    }
    out[id].header = header;
    out[id].entity = object;
    return true;
}

// Wraps the free of an edge in the pointer-to-pointer form that put_separated expects for its
// free_object argument.
void free_edge_object(gco_edge** edge) {
    std::free(*edge);
    *edge = nullptr;
}

// The group of face face_id at slot e of the new array (room: `room` slots
// from e on). The number of slots it took, or -1 after a message (its slots
// zeroed again).
int32_t separate_face(gco_block* block, int32_t face_id, gco_face* face, int32_t layer, gco_data* out, int32_t e,
                      int64_t room) {
    // Precondition: check_face_links has returned 0 for this face. The edges and vertices looked
    // up below are dereferenced without null tests on the strength of that.
    gco_data* slots = block->gco_data;
    const int entries = face_entry_count(face);
    std::vector<int32_t> edges, vertices;
    std::unordered_map<int32_t, int32_t> edge_index, vertex_index;
    // The index stored in the map is the position the id takes in the vector, so the two stay in
    // step and an index can be added straight to vertex_slot.
    auto add_vertex = [&](int32_t vid) {
        if (vertex_index.emplace(vid, static_cast<int32_t>(vertices.size())).second) vertices.push_back(vid);
    };
    for (int i = 0; i < entries; ++i) {
        const int32_t id = face->edgeptr[i];
        if (id > 0) {
            // A repeated use adds nothing, since its vertices came in with the first one. Entries
            // 10, 11, 10, 12 give edges 10, 11, 12 with indices 0, 1, 2.
            if (!edge_index.emplace(id, static_cast<int32_t>(edges.size())).second) continue;
            edges.push_back(id);
            const auto* edge = separation_object<gco_edge>(block, id, GCO_EDGE);
            add_vertex(edge->vertid[0]);
            add_vertex(edge->vertid[1]);
        } else if (id < 0) {
            add_vertex(-id);
        }
    }
    const int32_t k = static_cast<int32_t>(edges.size());
    const int32_t v = static_cast<int32_t>(vertices.size());
    // Three fixed slots for solid, face and surface, then a curve and an edge slot per distinct
    // edge and one slot per distinct vertex. With k = 4 and v = 4 the size is 3 + 8 + 4 = 15; at e
    // = 0 the curves start at slot 3, the edges at 7 and the vertices at 11.
    const int32_t size = 3 + 2 * k + v;
    // Nothing has been written to the new array yet, so this exit needs no clear_group; every
    // later failure does.
    if (size > room) {
        log_error("Error - no room to separate face id %d\n", face_id);
        return -1;
    }
    const int32_t curve_slot = e + 3, edge_slot = e + 3 + k, vertex_slot = e + 3 + 2 * k;

    // The surface.
    if (!separation_geometry(block, face->surfid, true) || copy_gco_entity(slots, face->surfid, out, e + 2) != 0) {
        log_error("Error trying to copy surface id %d for face id %d\n", face->surfid, face_id);
        clear_group(out, e, size);
        return -1;
    }

    // The face, renumbered.
    gco_face* source_face = face;
    // The copy function wants the address of a pointer, hence the local variable. The source face
    // itself is not renumbered.
    gco_face* new_face = copy_face(&source_face);
    if (!put_separated(out, e + 1, copy_entity_header(&slots[face_id].header), new_face, free_face)) {
        log_error("Error trying to copy face id %d\n", face_id);
        clear_group(out, e, size);
        return -1;
    }
    out[e + 1].he_id = slots[face_id].he_id;
    // Having no attribute list is normal and is skipped; only a list that exists but comes back
    // null is a failed copy. The face copy already sits in its slot by then, so clear_group
    // releases it.
    if (slots[face_id].attributes != nullptr) {
        out[e + 1].attributes = copy_attributes(&slots[face_id].attributes);
        if (out[e + 1].attributes == nullptr) {
            log_error("Error trying to copy face id %d attributes\n", face_id);
            clear_group(out, e, size);
            return -1;
        }
    }
    new_face->solid = e;
    new_face->surfid = e + 2;
    // Ids are read from the source face and written to the copy, so none is translated twice. With
    // e = 0 and k = 4, the edge of index 2 becomes 7 + 2 = 9 and the vertex entry of index 1
    // becomes -(11 + 1) = -12. Null entries match neither branch and are left alone.
    for (int i = 0; i < entries; ++i) {
        const int32_t id = face->edgeptr[i];
        if (id > 0) new_face->edgeptr[i] = edge_slot + edge_index[id];
        else if (id < 0) new_face->edgeptr[i] = -(vertex_slot + vertex_index[-id]);
    }

    // The edges and their curves.
    for (int32_t j = 0; j < k; ++j) {
        auto* edge = separation_object<gco_edge>(block, edges[j], GCO_EDGE);
        // Curve j belongs to edge j, which lets the link be written as curve_slot + j below. Two
        // edges that name the same curve get a copy each.
        if (!separation_geometry(block, edge->curvid, false) ||
            copy_gco_entity(slots, edge->curvid, out, curve_slot + j) != 0) {
            log_error("Error trying to copy curve id %d for face id %d edge\n", edge->curvid, face_id);
            clear_group(out, e, size);
            return -1;
        }
        gco_edge* new_edge = copy_edge(&edge);
        // new_edge may be dereferenced after this test only because true means that it is not null
        // and that the slot holds it.
        if (!put_separated(out, edge_slot + j, copy_entity_header(&slots[edges[j]].header), new_edge,
                           free_edge_object)) {
            log_error("Error trying to copy edge id %d for face id %d\n", edges[j], face_id);
            clear_group(out, e, size);
            return -1;
        }
        out[edge_slot + j].he_id = slots[edges[j]].he_id;
        new_edge->curvid = curve_slot + j;
        // An edge shared with a neighbouring face becomes a boundary edge here: one face link and
        // 0 as the second. A seam, with the same face on both sides, keeps two links, both to e +
        // 1.
        const bool seam = edge->nface == 2 && edge->faceid[0] == edge->faceid[1];
        new_edge->nface = seam ? 2 : 1;
        new_edge->faceid[0] = e + 1;
        new_edge->faceid[1] = seam ? e + 1 : 0;
        // Both ends of every collected edge went through add_vertex, so the lookup finds an entry;
        // for an unknown id operator[] would insert index 0 and link the wrong vertex.
        for (int m = 0; m < 2; ++m) new_edge->vertid[m] = vertex_slot + vertex_index[edge->vertid[m]];
    }

    // The vertices, each listing only this face's edges.
    for (int32_t j = 0; j < v; ++j) {
        const auto* vertex = separation_object<gco_vertex>(block, vertices[j], GCO_VERTEX);
        std::vector<int32_t> kept;
        // edge_index knows only this face's edges, so those of other faces drop out. A vertex
        // listing three edges, two of them in this face, keeps two, in the order of its old list.
        for (int32_t i = 0; vertex->edgelist != nullptr && i < vertex->ncurves; ++i) {
            const auto it = edge_index.find(vertex->edgelist[i]);
            if (it != edge_index.end()) kept.push_back(edge_slot + it->second);
        }
        // The vertex of a vertex loop may keep no edge at all and is then made with count 0 and a
        // null list.
        gco_vertex* new_vertex = create_vertex(2300, vertex->org, static_cast<int>(e), static_cast<int>(kept.size()),
                                               kept.empty() ? nullptr : kept.data());
        if (!put_separated(out, vertex_slot + j, copy_entity_header(&slots[vertices[j]].header), new_vertex,
                           free_vertex)) {
            log_error("Error trying to copy vertex id %d for face id %d\n", vertices[j], face_id);
            clear_group(out, e, size);
            return -1;
        }
        out[vertex_slot + j].he_id = slots[vertices[j]].he_id;
    }

    // The open solid of the one face.
    const int32_t one = 1, face_slot = e + 1;
    gco_brep* solid = create_bsolid(2400, 1, 1, &one, &face_slot);
    // Unlike the other headers, this one is made new, on the layer passed in by the caller.
    if (!put_separated(out, e, create_entity_header(600, GCO_OPEN_SOLID, static_cast<int>(layer), 'm', 'y', 'y', 'n'),
                       solid, free_bsolid)) {
        log_error("Error trying to make the open solid of face id %d\n", face_id);
        clear_group(out, e, size);
        return -1;
    }
    out[e].he_id = slots[face_id].he_id;
    return size;
}

}   // namespace

bool is_face_geometry_type(int type, bool surface) {
    if (!surface) return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE;
    switch (type) {
    case GCO_PSURFACE:
    case GCO_TCYLINDER:
    case GCO_SREVOLUTION:
    case GCO_RSURFACE:
    case GCO_PLANE:
    case GCO_CYLINDER:
    case GCO_CONE:
    case GCO_SPHERE:
    case GCO_TORUS:
        return true;
    default:
        return false;
    }
}

int check_face_links(gco_block* block, int32_t f) {
    if (block == nullptr || block->gco_data == nullptr) return -1;
    const auto* face = separation_object<gco_face>(block, f, GCO_FACE);
    if (face == nullptr) return -1;
    // A face without domains passes because there is nothing to check, so separate_solid_faces has
    // to test ndom itself before it copies.
    if (face->ndom == 0) return 0;
    const int entries = face_entry_count(face);
    if (entries < 0) {
        log_error("Error - face id %d loop data invalid\n", f);
        return -1;
    }
    int errors = 0;
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d];
        if (n <= 0) continue;
        // The first use must start where the loop's last edge use ends.
        int32_t last = first + n - 1;
        // Steps over one trailing entry that is not an edge: for entries 5, 6, 0 the last edge use
        // is 6. In a loop of a single entry there is nothing to step back to.
        if (face->edgeptr[last] <= 0 && n > 1) --last;
        bool known = false;
        int32_t expected = 0;
        // If this entry leads to no edge, known stays false and the loop's first use is not
        // compared with anything, so a missing edge does not also produce a linkage error.
        if (face->edgeptr[last] > 0) {
            if (const auto* edge = separation_object<gco_edge>(block, face->edgeptr[last], GCO_EDGE)) {
                int32_t from = 0;
                separation_use_ends(edge, face->direction[last], &from, &expected);
                known = true;
            }
        }
        for (int32_t i = first; i < first + n; ++i) {
            const int32_t id = face->edgeptr[i];
            if (id < 0) {
                // INT32_MIN is tested first because its negation overflows int32_t.
                if (id == INT32_MIN || separation_object<gco_vertex>(block, -id, GCO_VERTEX) == nullptr) {
                    log_error("Error - face id %d edge %d vertex loop (id %d) invalid\n", f, i, id);
                    ++errors;
                }
                continue;
            }
            // Null entries are no error and leave expected untouched, so the uses on either side
            // of one are compared directly.
            if (id == 0) continue;
            const auto* edge = separation_object<gco_edge>(block, id, GCO_EDGE);
            if (edge == nullptr) {
                log_error("Error in face edge entity type\n");
                ++errors;
                // The end of this use is unknown, so the next use is not compared; the chain
                // starts again from there.
                known = false;
                continue;
            }
            bool linked = false;
            // faceid is read at two positions at most, whatever nface says.
            for (int32_t m = 0; m < std::min(edge->nface, 2); ++m) linked = linked || edge->faceid[m] == f;
            if (!linked) {
                log_error("Error - face id %d  edge %d (id %d) does not link to face\n", f, i, id);
                ++errors;
            }
            for (int m = 0; m < 2; ++m) {
                const int32_t vid = edge->vertid[m];
                if (vid < 1) {
                    log_error("Error - face id %d edge %d (id %d) vertex %d (id %d) invalid\n", f, i, id, m, vid);
                    ++errors;
                } else if (const auto* vertex = separation_object<gco_vertex>(block, vid, GCO_VERTEX)) {
                    if (!vertex_lists_edge(vertex, id)) {
                        log_error("Error - face id %d edge %d (id %d) vertex %d does not link to edge\n", f, i, id,
                                  vid);
                        ++errors;
                    }
                } else {
                    log_error("Error - face id %d edge %d (id %d) vertex %d invalid\n", f, i, id, vid);
                    ++errors;
                }
            }
            int32_t from = 0, to = 0;
            separation_use_ends(edge, face->direction[i], &from, &to);
            // Example: edge 10 with vertices 1, 2 and direction 1 ends at 2. Edge 11 with vertices
            // 3, 2 and direction 0 runs backwards, so it starts at 2, which fits, and expected
            // becomes 3.
            if (known && from != expected) {
                log_error("Error - face id %d edge (id %d) to previous edge vertex linkage error\n", f, id);
                ++errors;
            }
            // This is set after a mismatch too, so one broken joint gives one message and not a
            // chain of them.
            expected = to;
            known = true;
        }
        first += n;
    }
    return errors == 0 ? 0 : -1;
}

int separate_solid_faces(gco_block* block, int32_t solid_id, gco_data** array, int32_t* count) {
    // The outputs are reset before the arguments are tested, so the early returns below need not
    // do it.
    if (count != nullptr) *count = 0;
    if (array != nullptr) *array = nullptr;
    if (block == nullptr || block->gco_data == nullptr || array == nullptr || count == nullptr) return -1;
    if (solid_id < 0 || solid_id >= block->num_ents) return -1;
    const int type = slot_entity_type(block->gco_data, solid_id);
    // The type must be known before the cast that follows, since static_cast does not check what
    // the slot really holds.
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    const auto* brep = static_cast<const gco_brep*>(block->gco_data[solid_id].entity);
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    if (total < 0 || (total > 0 && brep->faceid == nullptr)) {
        log_error("Error - solid %d face list invalid\n", solid_id);
        return -1;
    }
    const int32_t layer = block->gco_data[solid_id].header->layer_number;

    if (run_options.debug) report_duplicate_edges(block, brep, total);

    // Room: twice n + 2 g + 3 for every face.
    int64_t room = 0;
    for (int64_t p = 0; p < total; ++p) {
        const auto* face = separation_object<gco_face>(block, brep->faceid[p], GCO_FACE);
        // Faces that cannot be read add no room. The main loop skips them as well, because
        // check_face_links refuses them.
        const int entries = face ? face_entry_count(face) : -1;
        int64_t n = 0, g = 0;
        for (int i = 0; i < entries; ++i) {
            n += face->edgeptr[i] != 0;
            g += face->edgeptr[i] > 0;
        }
        // This covers the largest possible group: k is at most g, and v at most 2 g for the edges
        // plus n - g for vertex entries, so the size is at most n + 3 g + 3. A loop of four
        // different edges with four vertices needs 15 slots and adds 2 * (4 + 8 + 3) = 30.
        if (entries >= 0) room += 2 * (n + 2 * g + 3);
    }
    // Slot numbers in the new array are int32_t, so a larger array could not be addressed by the
    // copies.
    if (room > INT32_MAX) {
        log_error("Error - solid %d has too many face uses to separate\n", solid_id);
        return -1;
    }
    // At least one slot is requested because calloc of zero elements may return null, which would
    // look like a lack of memory. A solid without faces thus yields an array and a count of 0.
    auto* out = static_cast<gco_data*>(std::calloc(static_cast<size_t>(std::max<int64_t>(room, 1)), sizeof(gco_data)));
    if (out == nullptr) {
        log_error("Error - no memory to separate the faces of solid %d\n", solid_id);
        return -1;
    }

    int result = 0;
    int32_t e = 0;
    int64_t position = 0;
    for (int32_t shell = 0; shell < brep->nshells; ++shell) {
        const int32_t nf = brep->nfaces[shell];
        for (int32_t j = 0; j < nf; ++j) {
            const int32_t f = brep->faceid[position + j];
            auto* face = separation_object<gco_face>(block, f, GCO_FACE);
            // The order matters: the slot of f may be indexed only once face is known to be
            // non-null. A face left out here does not change the result.
            if (face == nullptr || block->gco_data[f].he_id < 0 || check_face_links(block, f) != 0 || face->ndom <= 0)
                continue;
            const int32_t made = separate_face(block, f, face, layer, out, e, room - e);
            if (made < 0) {
                result = -1;
                // This leaves only the current shell; position still advances and the next shell
                // is walked, while result stays -1. e has not moved, so the next group reuses the
                // slots just cleared.
                break;
            }
            e += made;
        }
        // faceid is one flat list over all shells: with 3 and 2 faces, the second shell starts at
        // position 3.
        position += nf;
    }
    *array = out;
    *count = e;
    return result;
}
