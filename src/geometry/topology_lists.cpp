// Lists of the topology objects (see topology_lists.h).
#include "geometry/topology_lists.h"

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"

// Appends by copying into a block one entry longer, so a failed allocation leaves the vertex
// unchanged. A negative count or a null list is taken as empty. Duplicates are not looked for:
// adding an edge twice stores it twice.
int vertex_add_edge(gco_data* slots, int32_t vertex_id, int32_t edge_id) {
    if (slot_entity_type(slots, vertex_id) != GCO_VERTEX) return -1;
    gco_vertex* vertex = static_cast<gco_vertex*>(slots[vertex_id].entity);
    const int32_t n = vertex->ncurves < 0 || vertex->edgelist == nullptr ? 0 : vertex->ncurves;
    if (n == INT32_MAX) return -1;
    auto* list = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * static_cast<size_t>(n + 1)));
    if (list == nullptr) return -1;
    if (n > 0) std::memcpy(list, vertex->edgelist, sizeof(int32_t) * static_cast<size_t>(n));
    list[n] = edge_id;
    std::free(vertex->edgelist);
    vertex->edgelist = list;
    vertex->ncurves = n + 1;
    return 0;
}

// Checks the face's arrays and sums nedges; the other functions here use it as their guard before
// indexing edgeptr and direction. A face without entries gives 0 even when those two arrays are
// null. curvelist is not checked, because it may be missing and its users test for it.
int face_entry_count(const gco_face* face) {
    if (face == nullptr || face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return -1;
    long total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    // The cap keeps the total within int and leaves room for the one extra entry that
    // insert_face_loop_edge adds.
    if (total > 0x3fffffffL || (total > 0 && (face->edgeptr == nullptr || face->direction == nullptr))) return -1;
    return static_cast<int>(total);
}

// Walks the loops with a running start, since entries of all loops lie one after another. With
// nedges 4 and 3, entry 5 is in loop 1 with first 4 and last 6. An empty loop is passed over
// because no e is below its end.
int32_t face_entry_loop(const gco_face* face, int32_t e, int32_t* first, int32_t* last) {
    const int total = face_entry_count(face);
    if (total < 0 || e < 0 || e >= total) return -1;
    int32_t start = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d];
        if (e < start + n) {
            if (first != nullptr) *first = start;
            if (last != nullptr) *last = start + n - 1;
            return d;
        }
        start += n;
    }
    return -1;
}

// Compacts the vertex's edge list in place, keeping the order and removing every occurrence of the
// value. The block is not shrunk, and a value that does not occur also gives 0.
int int_array_remove_value(gco_vertex* vertex, int32_t value) {
    if (vertex == nullptr) return -1;
    const int32_t n = vertex->ncurves < 0 || vertex->edgelist == nullptr ? 0 : vertex->ncurves;
    int32_t kept = 0;
    for (int32_t j = 0; j < n; ++j)
        if (vertex->edgelist[j] != value) vertex->edgelist[kept++] = vertex->edgelist[j];
    vertex->ncurves = kept;
    return 0;
}

// An edge that has the same face on both sides gives -1, as there is no different face to name.
// The edge must not be null.
int32_t edge_other_face(const gco_edge* edge, int32_t face_id) {
    if (edge->nface != 2) return -1;
    if (edge->faceid[0] == face_id && edge->faceid[1] != face_id) return edge->faceid[1];
    if (edge->faceid[1] == face_id && edge->faceid[0] != face_id) return edge->faceid[0];
    return -1;
}

// Removes one use, keeping the remaining face in faceid[0]. Faces 3 and 9 without 3 become 9 and
// -1. An edge with face 7 on both sides keeps one 7, so a second call is needed to clear it.
void edge_drop_face(gco_edge* edge, int32_t face_id) {
    if (edge->nface == 2 && (edge->faceid[0] == face_id || edge->faceid[1] == face_id)) {
        if (edge->faceid[0] == face_id) edge->faceid[0] = edge->faceid[1];
        edge->faceid[1] = -1;
        edge->nface = 1;
    } else if (edge->nface == 1 && edge->faceid[0] == face_id) {
        edge->faceid[0] = -1;
        edge->nface = 0;
    }
}

// Only the first match changes: 7 and 7 with 7 replaced by 8 become 8 and 7, so the other use of
// an edge lying twice in one face is kept.
void edge_replace_face(gco_edge* edge, int32_t from, int32_t to) {
    for (int k = 0; k < 2 && k < edge->nface; ++k)
        if (edge->faceid[k] == from) {
            edge->faceid[k] = to;
            return;
        }
}

// Turns the use at entry e into two neighbouring uses, with the new edge following the old one in
// curve direction. For entries 10 11 12, e = 1 and new edge 20, the result is 10 11 20 12 when the
// loop runs with the curve and 10 20 11 12 when it runs against it.
int insert_face_loop_edge(gco_face* face, int32_t d, int32_t e, int32_t new_edge_id) {
    const int total = face_entry_count(face);
    if (total < 0 || d < 0 || d >= face->ndom) return -1;
    int32_t first_of_d = 0;
    for (int32_t k = 0; k < d; ++k) first_of_d += face->nedges[k];
    // e counts over the whole face, not within the loop, so it has to fall inside loop d's
    // stretch.
    if (e < first_of_d || e >= first_of_d + face->nedges[d]) return -1;

    // Everything that can fail comes first, so that a failure leaves the face
    // as it was.
    const size_t grown = static_cast<size_t>(total) + 1;
    auto edgeptr = static_cast<int32_t*>(gco_malloc(grown * sizeof(int32_t)));
    auto direction = static_cast<int32_t*>(gco_malloc(grown * sizeof(int32_t)));
    gco_pcurve** curvelist = nullptr;
    if (face->curvelist != nullptr) curvelist = static_cast<gco_pcurve**>(gco_calloc(grown, sizeof(gco_pcurve*)));
    gco_pcurve* copy = nullptr;
    // Each entry owns its pcurve, as remove_face_domain frees them one by one; sharing the pointer
    // between both halves would free it twice. Both halves receive the full curve, and neither is
    // trimmed here.
    if (face->curvelist != nullptr && face->curvelist[e] != nullptr) copy = copy_pcurve(&face->curvelist[e]);
    const bool copied = face->curvelist == nullptr || face->curvelist[e] == nullptr || copy != nullptr;
    if (edgeptr == nullptr || direction == nullptr || (face->curvelist != nullptr && curvelist == nullptr) ||
        !copied) {
        std::free(edgeptr);
        std::free(direction);
        std::free(curvelist);
        if (copy != nullptr) free_pcurve(&copy);
        return -1;
    }
    for (int32_t k = 0; k < total; ++k) {
        // Entries after e move up by one, leaving slot e + 1 open for the second half.
        const int32_t to = k <= e ? k : k + 1;
        edgeptr[to] = face->edgeptr[k];
        direction[to] = face->direction[k];
        if (curvelist != nullptr) curvelist[to] = face->curvelist[k];
    }
    direction[e + 1] = direction[e];
    if (direction[e] >= 1) {
        edgeptr[e + 1] = new_edge_id;
    } else {
        edgeptr[e + 1] = edgeptr[e];
        edgeptr[e] = new_edge_id;
    }
    if (curvelist != nullptr) curvelist[e + 1] = copy;
    std::free(face->edgeptr);
    std::free(face->direction);
    // Only the pointer array is released; the pcurves themselves now belong to the new array.
    std::free(face->curvelist);
    face->edgeptr = edgeptr;
    face->direction = direction;
    face->curvelist = curvelist;
    ++face->nedges[d];
    return 0;
}

// Finds the other place where an edge is used. A return of 0 only says that the edge has two
// faces: *other_entry and *other_loop stay -1 when the other face is unusable or does not list the
// edge, so callers must check them. On -1 the outputs are not written.
int edge_partner_use(gco_data* slots, int32_t face_id, int32_t e, int32_t* other_face, int32_t* other_entry,
                     int32_t* other_loop) {
    if (slots == nullptr || other_face == nullptr || other_entry == nullptr || other_loop == nullptr ||
        slot_entity_type(slots, face_id) != GCO_FACE)
        return -1;
    const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
    if (e < 0 || e >= face_entry_count(face)) return -1;
    const int32_t edge_id = face->edgeptr[e];
    if (edge_id <= 0 || slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge->nface < 2) return -1;
    const int32_t other = edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0];
    *other_face = other;
    *other_entry = -1;
    *other_loop = -1;
    if (other < 0 || slot_entity_type(slots, other) != GCO_FACE) return 0;
    const gco_face* of = static_cast<const gco_face*>(slots[other].entity);
    if (face_entry_count(of) < 0) return 0;
    int32_t start = 0;
    for (int32_t d = 0; d < of->ndom; ++d) {
        for (int32_t i = start; i < start + of->nedges[d]; ++i) {
            // An edge used twice by one face has that face as its own partner; skipping entry e
            // makes the search find the second use instead of the one asked about.
            if (of->edgeptr[i] != edge_id || (other == face_id && i == e)) continue;
            *other_entry = i;
            *other_loop = d;
            return 0;
        }
        start += of->nedges[d];
    }
    return 0;
}

// Takes a loop out of the face's arrays, whose blocks keep their size. The edges' own faceid
// entries are not touched here.
int remove_face_domain(int32_t d, gco_face* face) {
    const int total = face_entry_count(face);
    if (total < 0 || d < 0 || d >= face->ndom) {
        log_error("Error - face domain removal is required for a non");
        log_error("existing face domain\n");
        return -3;
    }
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
    const int32_t n = face->nedges[d];
    // The loop's pcurves have to go before the shift below overwrites their pointers.
    if (face->curvelist != nullptr)
        for (int32_t j = first; j < first + n; ++j) free_pcurve(&face->curvelist[j]);
    // With nedges 4, 3, 2 and d = 1, first is 4 and n is 3, so entries 7 and 8 move down to 4 and
    // 5.
    for (int32_t j = first; j + n < total; ++j) {
        face->edgeptr[j] = face->edgeptr[j + n];
        face->direction[j] = face->direction[j + n];
        if (face->curvelist != nullptr) face->curvelist[j] = face->curvelist[j + n];
    }
    // The tail still holds copies of the pointers just moved; clearing it leaves each pcurve with
    // a single owner.
    if (face->curvelist != nullptr)
        for (int32_t j = total - n; j < total; ++j) face->curvelist[j] = nullptr;
    for (int32_t k = d; k + 1 < face->ndom; ++k) face->nedges[k] = face->nedges[k + 1];
    --face->ndom;
    return 0;
}

// Reports the first use only, so an edge lying twice in the face never yields its second entry.
// position counts within the loop and entry over the whole face: with nedges 4 and 3, entry 5 is
// loop 1, position 1. When the edge is not found, position and entry keep their old values.
int loop_find_edge(const gco_face* face, int32_t edge_id, int32_t* loop, int32_t* position, int32_t* entry) {
    if (loop != nullptr) *loop = -1;
    if (face_entry_count(face) < 0) return -1;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t k = 0; k < face->nedges[d]; ++k) {
            if (face->edgeptr[at + k] != edge_id) continue;
            if (loop != nullptr) *loop = d;
            if (position != nullptr) *position = k;
            if (entry != nullptr) *entry = at + k;
            return 0;
        }
        at += face->nedges[d];
    }
    return -1;
}

// Steps back cyclically from e and passes over at most one entry without a positive edge id; two
// such entries in a row give -1. A loop of one edge is its own predecessor.
int loop_previous_edge(const gco_face* face, int32_t e, int32_t loop, int32_t first, int32_t last,
                       int32_t* previous) {
    const int total = face_entry_count(face);
    if (total < 0 || previous == nullptr || loop < 0 || loop >= face->ndom || first < 0 || last >= total ||
        first > e || e > last)
        return -1;
    const int32_t n = last - first + 1;
    const int32_t* ptr = face->edgeptr;
    int32_t p = -1;
    if (e != first) {
        if (ptr[e - 1] > 0) {
            p = e - 1;
        } else if (e - 2 >= first && ptr[e - 2] > 0) {
            // Here e is the second entry and the first holds no edge, so the walk wraps to the
            // end: with first 4, last 7 and e = 5 the result is 7. Three entries are required
            // because with two, last would be e itself.
            p = e - 2;
        } else if (e == first + 1 && n >= 3 && ptr[last] > 0) {
            p = last;
        }
    } else {
        if (ptr[last] > 0) {
            p = last;
        } else if (n >= 3 && ptr[last - 1] > 0) {
            p = last - 1;
        }
    }
    if (p < 0) return -1;
    *previous = p;
    return 0;
}

// Gives the edge that meets edge_id at the vertex within the face's loop: the entry before the use
// or the one after it, depending on direction. Only the first use found counts. With vertid 5 and
// 8 and a forward use, vertex 5 leads to the previous entry and vertex 8 to the next.
int find_edge_vertex_index(gco_data* slots, int32_t face_id, int32_t edge_id, int32_t vertex_id, int32_t* other) {
    if (other == nullptr || slot_entity_type(slots, face_id) != GCO_FACE || edge_id <= 0 ||
        slot_entity_type(slots, edge_id) != GCO_EDGE)
        return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    const bool at_start = edge->vertid[0] == vertex_id, at_end = edge->vertid[1] == vertex_id;
    if (!at_start && !at_end) return -1;
    const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
    if (face_entry_count(face) < 0) return -1;
    const int32_t* ptr = face->edgeptr;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d], first = at, last = at + n - 1;
        at += n;
        if (n == 0) return -1;
        if (n == 1) {
            // A single edge closing a loop by itself is its own neighbour.
            if (ptr[first] != edge_id) continue;
            *other = edge_id;
            return 0;
        }
        for (int32_t j = first; j <= last; ++j) {
            if (ptr[j] != edge_id) continue;
            const bool forward = face->direction[j] >= 1;
            // The loop arrives at this use at its start vertex along the
            // loop: vertid[0] when it runs with the curve, vertid[1] against.
            const bool previous = (at_end && !forward) || (at_start && forward);
            int32_t k;
            // An edge with the vertex at both ends satisfies one of the two conditions in either
            // direction, so it always takes the previous entry.
            if (previous) {
                if (j == first) {
                    // An entry of 0 is passed over once, but not when that would lead back to the
                    // edge itself in a loop of two.
                    k = ptr[last] == 0 && last - 1 > first ? last - 1 : last;
                } else {
                    k = j - 1;
                    if (ptr[k] == 0) k = k - 1 >= first ? k - 1 : last;
                }
            } else {
                if (j == last) {
                    k = ptr[first] == 0 && first + 1 < last ? first + 1 : first;
                } else {
                    k = j + 1;
                    if (ptr[k] == 0) k = k + 1 <= last ? k + 1 : first;
                }
            }
            if (ptr[k] <= 0) return -1;
            *other = ptr[k];
            return 0;
        }
    }
    return -1;
}

// Finds the entry after e, wrapping at last and passing over one entry without a positive id. With
// first 4, last 6, e = 5 and entry 6 holding 0, the result is 4. first and last are used as given
// and must be the loop's real bounds, such as those from face_entry_loop. Unlike
// loop_previous_edge, it refuses a loop of one edge.
int check_solid_face_links(const gco_face* face, int32_t e, int32_t loop, int32_t first, int32_t last, int32_t* next) {
    if (face == nullptr || next == nullptr || loop < 0 || loop >= face->ndom || first > e || e > last ||
        face->edgeptr == nullptr)
        return -1;
    const int32_t n = last - first + 1;
    if (n < 2) return -1;
    int32_t i = e + 1 > last ? first : e + 1;
    if (face->edgeptr[i] <= 0) {
        if (n < 3) return -1;
        i = i + 1 > last ? first : i + 1;
        if (face->edgeptr[i] <= 0) return -1;
    }
    if (i == e) return -1;
    *next = i;
    return 0;
}
