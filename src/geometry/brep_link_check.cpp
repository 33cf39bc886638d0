// Link check of a B-rep or open solid (see brep_link_check.h). Every object is
// read through a type test first; an id that names another kind of entity, or
// an object whose counts cannot be trusted, is an entity type error and is
// skipped, so that a corrupt body never makes the check read outside its
// arrays.
#include "geometry/brep_link_check.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/message_log.h"
#include "geometry/topology_lists.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"

namespace {

// Type code of slot id when it lies in the block and holds a live object.
int type_at(const gco_block* block, int32_t id) {
    if (block == nullptr || block->gco_data == nullptr || id < 0 || id >= block->num_ents) return 0;
    return slot_entity_type(block->gco_data, id);
}

template <class T>
const T* object_at(const gco_block* block, int32_t id) {
    return static_cast<const T*>(block->gco_data[id].entity);
}

// The face in slot id when it is a face with readable loops, else null.
const gco_face* readable_face(const gco_block* block, int32_t id) {
    if (type_at(block, id) != GCO_FACE) return nullptr;
    const gco_face* face = object_at<gco_face>(block, id);
    return face_entry_count(face) < 0 ? nullptr : face;
}

// The edge in slot id when it is an edge, else null.
const gco_edge* edge_object(const gco_block* block, int32_t id) {
    return type_at(block, id) == GCO_EDGE ? object_at<gco_edge>(block, id) : nullptr;
}

// The number of faces an edge lists, clamped to its two faceid entries.
int listed_faces(const gco_edge* edge) {
    return edge->nface < 0 ? 0 : (edge->nface > 2 ? 2 : edge->nface);
}

// Vertex at which a use of the edge ends (end 1) or starts (end 0).
int32_t use_vertex(const gco_edge* edge, int32_t direction, int end) {
    const bool forward = direction >= 1;
    return edge->vertid[(forward ? end : 1 - end)];
}

// One message line at the info level, formatted whole.
void tmsg(const char* format, ...) KW_PRINTF_LIKE(1, 2);
void tmsg(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log_info("%s", line);
}

// Error counts of one check.
struct LinkErrors {
    int type = 0;          // entity type errors (corrupt body)
    int back = 0;          // back-pointer errors
    int orientation = 0;   // edges used the same way by both faces
    int unclassified = 0;  // other sense or vertex results
    int sequence = 0;      // consecutive uses not meeting at one vertex
    bool any() const { return type + back + orientation + unclassified + sequence > 0; }
};

// Checks one edge entry at position i of loop [first, last] of face f.
void check_edge_entry(const gco_block* block, int32_t s, bool open_solid, int32_t f, const gco_face* face, int i,
                      int loop, int first, int last, LinkErrors& errors) {
    const int32_t e = face->edgeptr[i];
    const gco_edge* edge = edge_object(block, e);
    if (edge == nullptr) {
        tmsg("#TMSG1 Error - solid %d face id %d edge id %d is not an edge\n", s, f, e);
        ++errors.type;
        return;
    }
    const int nface = listed_faces(edge);
    bool links = false;
    for (int k = 0; k < nface; ++k) links = links || edge->faceid[k] == f;
    if (!links) {
        tmsg("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n", s, f, e);
        ++errors.back;
    } else {
        const bool double_link = edge->nface == 2 && edge->faceid[0] == edge->faceid[1];
        for (int j = first; j < i; ++j) {
            if (face->edgeptr[j] != e || double_link) continue;
            tmsg("#TMSG2 Error - solid %d face id %d edge id %d used twice by face does not have double link\n", s,
                 f, e);
            ++errors.back;
        }
    }

    int sense = 0;
    if (open_solid && edge->nface == 1)
        sense = edge->faceid[0] == f ? 0 : 3;
    else
        sense = edge_use_sense_sum(block, e);
    if (sense != 0) {
        char head[160];
        std::snprintf(head, sizeof head, "#TMSG3 Error - solid %d face id %d edge id %d ", s, f, e);
        if (sense == 1) {
            // An open solid may have edges of other face counts; the line then
            // carries no reason.
            if (open_solid)
                tmsg("%s\n", head);
            else
                tmsg("%s- nfaces incorrect %d\n", head, edge->nface);
            ++errors.back;
        } else if (sense == 2 || sense == -2) {
            tmsg("%s- usage incorrect %d\n", head, sense);
            ++errors.orientation;
        } else if (sense == 3) {
            tmsg("%s- linkage incorrect\n", head);
            ++errors.back;
        } else {
            tmsg("%s \n", head);
            ++errors.unclassified;
        }
    }

    for (int k = 0; k < 2; ++k) {
        const int32_t v = edge->vertid[k];
        if (v <= 0) {
            tmsg("#TMSG4 Error - solid %d face id %d  edge id %d  vertex id %d  invalid\n", s, f, e, v);
            ++errors.type;
            continue;
        }
        const int result = check_vertex_links(block, v, e, s);
        if (result == 0) continue;
        char head[160];
        std::snprintf(head, sizeof head, "#TMSG4 Error - solid %d face id %d edge id %d ", s, f, e);
        switch (result) {
            case 1:
                tmsg("%svertex %d (id %d) is not a vertex\n", head, k, v);
                ++errors.type;
                break;
            case 2:
                tmsg("%svertex %d (id %d) does not link to edge\n", head, k, v);
                ++errors.back;
                break;
            case 3:
                tmsg("%svertex %d (id %d) does not link to solid\n", head, k, v);
                ++errors.back;
                break;
            default:
                tmsg("%s \n", head);
                ++errors.unclassified;
                break;
        }
    }

    int n = -1;
    if (next_loop_edge_entry(face, i, loop, first, last, &n) != 0) return;
    const gco_edge* next = edge_object(block, face->edgeptr[n]);
    if (next == nullptr) return;  // reported at its own entry
    const int32_t end = use_vertex(edge, face->direction[i], 1);
    const int32_t start = use_vertex(next, face->direction[n], 0);
    if (end != start) {
        tmsg("#TMSG2 Error - solid %d face id %d edge id %d vert %d does not link to\n", s, f, e, end);
        tmsg("#TMSG2                        next edge id %d vert %d \n", face->edgeptr[n], start);
        ++errors.sequence;
    }
}

// Checks every loop entry of face f of solid s.
void check_face(const gco_block* block, int32_t s, bool open_solid, int32_t f, const gco_face* face,
                LinkErrors& errors) {
    int first = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int last = first + face->nedges[d] - 1;
        for (int i = first; i <= last; ++i) {
            const int32_t e = face->edgeptr[i];
            if (e > 0) {
                check_edge_entry(block, s, open_solid, f, face, i, d, first, last, errors);
            } else if (e < 0) {
                const int32_t v = e == INT32_MIN ? -1 : -e;
                if (type_at(block, v) != GCO_VERTEX) {
                    tmsg("#TMSG1 Error - solid %d face id %d edge id %d is not a vertex loop\n", s, f, e);
                    ++errors.type;
                } else if (object_at<gco_vertex>(block, v)->solid != s) {
                    tmsg("#TMSG5 Error - vertex id %d does not link to solid %d\n", v, s);
                    ++errors.back;
                }
            }
        }
        first = last + 1;
    }
}

void log_summary(int32_t s, const LinkErrors& errors) {
    tmsg("#TMSG0\n");
    tmsg("#TMSG0 *******************************************************************\n");
    tmsg("#TMSG0 Topology exceptions for solid id %d ...\n", s);
    if (errors.orientation > 0) {
        tmsg("#TMSG0\n");
        tmsg("#TMSG0 %5d Orientation errors\n", errors.orientation);
    }
    if (errors.type > 0) {
        tmsg("#TMSG0\n");
        tmsg("#TMSG0 %5d Entity type errors - corrupt body\n", errors.type);
    }
    if (errors.back > 0 && errors.sequence == 0) {
        tmsg("#TMSG0\n");
        tmsg("#TMSG0 %5d Back pointer errors\n", errors.back);
        if (errors.type == 0) tmsg("#TMSG0 It may be possible to extract and resew the faces\n");
    }
    if (errors.unclassified > 0) {
        tmsg("#TMSG0\n");
        tmsg("#TMSG0 %5d Unclassified errors\n", errors.unclassified);
    }
    tmsg("#TMSG0\n");
    tmsg("#TMSG0 *******************************************************************\n");
}

}  // namespace

int check_brep_solid(const gco_block* block, int32_t solid_id) {
    const int type = type_at(block, solid_id);
    const gco_brep* solid =
        type == GCO_BREP || type == GCO_OPEN_SOLID ? object_at<gco_brep>(block, solid_id) : nullptr;
    // A solid whose shell lists cannot be read is treated like no solid.
    long total = 0;
    bool readable = solid != nullptr && (solid->nshells <= 0 || solid->nfaces != nullptr);
    for (int32_t k = 0; readable && k < solid->nshells; ++k) {
        if (solid->nfaces[k] < 0) readable = false;
        total += solid->nfaces[k];
        if (total > 0x7fffffffL) readable = false;
    }
    if (readable && total > 0 && solid->faceid == nullptr) readable = false;
    if (!readable) {
        tmsg("#TMSG0 Error - entity %d is not a brep solid or open solid\n", solid_id);
        return -1;
    }
    if (solid->nshells <= 0) return 0;

    const bool open_solid = type == GCO_OPEN_SOLID;
    LinkErrors errors;
    for (long j = 0; j < total; ++j) {
        const int32_t f = solid->faceid[j];
        const gco_face* face = readable_face(block, f);
        if (face == nullptr) {
            tmsg("#TMSG1 Error - solid %d face %d (id %d) is not a face\n", solid_id, static_cast<int>(j), f);
            ++errors.type;
            continue;
        }
        if (face->solid != solid_id) {
            tmsg("#TMSG2 Error - solid %d face id %d does not link to solid\n", solid_id, f);
            ++errors.back;
        }
        check_face(block, solid_id, open_solid, f, face, errors);
    }
    if (!errors.any()) return 0;
    log_summary(solid_id, errors);
    return errors.type > 0 ? -2 : -1;
}

int edge_use_sense_sum(const gco_block* block, int32_t edge_id) {
    const gco_edge* edge = edge_object(block, edge_id);
    if (edge == nullptr || edge->nface != 2) return 1;
    int sum = 0;
    int found_first = -1;  // entry of the first use when both faces are the same
    for (int k = 0; k < 2; ++k) {
        const gco_face* face = readable_face(block, edge->faceid[k]);
        const int n = face_entry_count(face);
        if (face == nullptr || face->ndom <= 0 || n <= 0) return 3;
        const bool seam = k == 1 && edge->faceid[0] == edge->faceid[1];
        int found = -1;
        for (int i = seam ? found_first + 1 : 0; i < n && found < 0; ++i)
            if (face->edgeptr[i] == edge_id) found = i;
        if (found < 0) return 3;
        if (k == 0) found_first = found;
        sum += face->direction[found] * face->dirn;
    }
    return sum;
}

int check_vertex_links(const gco_block* block, int32_t vertex_id, int32_t edge_id, int32_t solid_id) {
    if (type_at(block, vertex_id) != GCO_VERTEX) return 1;
    const gco_vertex* vertex = object_at<gco_vertex>(block, vertex_id);
    bool listed = false;
    if (vertex->edgelist != nullptr)
        for (int32_t i = 0; i < vertex->ncurves && !listed; ++i) listed = vertex->edgelist[i] == edge_id;
    if (!listed) return 2;
    return vertex->solid == solid_id ? 0 : 3;
}

int next_loop_edge_entry(const gco_face* face, int p, int loop, int first, int last, int* next) {
    (void)loop;  // the positions already name the loop
    if (face == nullptr || face->edgeptr == nullptr || next == nullptr || p < first || p > last) return -1;
    auto is_edge = [&](int i) { return face->edgeptr[i] > 0; };
    int answer = -1;
    if (p != last) {
        if (is_edge(p + 1))
            answer = p + 1;
        else if (p + 2 <= last && is_edge(p + 2))
            answer = p + 2;
        else if (p + 1 == last && is_edge(first))
            answer = first;
    } else {
        if (is_edge(first))
            answer = first;
        else if (last - first + 1 >= 3 && is_edge(first + 1))
            answer = first + 1;
    }
    if (answer < 0) return -1;
    *next = answer;
    return 0;
}
