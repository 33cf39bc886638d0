// Vertex, edge and face objects: create, copy, free and dump, and the split of
// an edge at a new vertex.
#include "gco/objects/topology.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/relations.h"

// True when a creation code asks for the empty form without complaint.
static bool empty_code(int code) { return code == 0 || code == -1; }

// ================================================================== vertex

gco_vertex* create_vertex(int code, ...) {
    // Zeroed memory already is the empty form: position 0, solid 0, no edges and a null edgelist.
    // The early return for codes 0 and -1, and the one after a bad code, rely on this.
    auto vertex = static_cast<gco_vertex*>(gco_calloc(1, sizeof(gco_vertex)));
    if (!vertex) {
        gco_error(GCO_ERR_NO_MEMORY, "create_vertex");
        return nullptr;
    }
    vertex->gco_type = GCO_VERTEX;
    if (empty_code(code)) return vertex;
    if (code != 2300) {
        // An unknown code still hands back an object that the caller owns and must free, so a
        // non-null result does not prove that the code was accepted.
        gco_error(GCO_ERR_BAD_CREATE, "create_vertex");
        return vertex;
    }
    va_list args;
    va_start(args, code);
    // The reads must follow the order and types of the 2300 argument list exactly, since a
    // variadic call is not checked by the compiler. All four are taken before any test, so one
    // va_end serves every path.
    const double* org = va_arg(args, const double*);
    int solid = va_arg(args, int);
    int ncurves = va_arg(args, int);
    const int32_t* edgelist = va_arg(args, const int32_t*);
    va_end(args);
    int status = 0;
    // The count is tested first because the pointer test and the allocation size depend on it.
    // With ncurves 0 a null edgelist is accepted and the field stays null; with ncurves 3 the list
    // is required and 12 bytes are copied.
    if (ncurves < 0)
        status = GCO_ERR_BAD_CREATE;
    else if (!org || (ncurves > 0 && !edgelist))
        status = GCO_ERR_NULL_POINTER;
    else if (ncurves > 0) {
        vertex->edgelist = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(ncurves), sizeof(int32_t)));
        if (!vertex->edgelist)
            status = GCO_ERR_NO_MEMORY;
        else
            std::memcpy(vertex->edgelist, edgelist, static_cast<size_t>(ncurves) * sizeof(int32_t));
    }
    if (status != 0) {
        gco_error(status, "create_vertex");
        // A plain free is enough here: on every path with a nonzero status the edgelist was either
        // never allocated or came back null.
        std::free(vertex);
        return nullptr;
    }
    std::memcpy(vertex->org, org, sizeof vertex->org);
    vertex->solid = solid;
    vertex->ncurves = ncurves;
    return vertex;
}

// Copies by calling create_vertex with the source's own fields, so the new vertex gets its own
// edgelist and the same checks apply. A source with a positive ncurves but no edgelist therefore
// fails with gco_error 7 and gives null.
gco_vertex* copy_vertex(gco_vertex** holder) {
    if (!holder || !*holder || (*holder)->gco_type != GCO_VERTEX) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_vertex");
        return nullptr;
    }
    const gco_vertex* s = *holder;
    // The casts to int matter: create_vertex reads these arguments with va_arg as int, and a
    // variadic call does not convert them to the expected type.
    return create_vertex(2300, s->org, static_cast<int>(s->solid), static_cast<int>(s->ncurves), s->edgelist);
}

// The edgelist goes before the vertex that points to it. Nulling the holder makes a second call on
// the same holder do nothing.
void free_vertex(gco_vertex** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->edgelist);
    std::free(*holder);
    *holder = nullptr;
}

void print_vertex(const gco_vertex* vertex) {
    if (!vertex) return;
    log_info("----------- GCO VERTEX OBJECT STRUCTURE -----------\n");
    for (int i = 0; i < 3; ++i) log_info("<int>\tvertex->org[%d]\t\t= %.9f\n", i, vertex->org[i]);
    log_info("<int>\tvertex->solid\t\t= %d\n", static_cast<int>(vertex->solid));
    log_info("<int>\tvertex->ncurves\t\t= %d\n", static_cast<int>(vertex->ncurves));
    // The pointer test sits in the loop condition, so a vertex with a count but no list prints its
    // count and no entries.
    for (int i = 0; vertex->edgelist && i < vertex->ncurves; ++i)
        log_info("<int>\tvertex->edgelist[%d]\t= %d\n", i, static_cast<int>(vertex->edgelist[i]));
    log_info("---------------------------------------------------\n");
}

// ==================================================================== edge

gco_edge* create_edge(int code, ...) {
    auto edge = static_cast<gco_edge*>(gco_calloc(1, sizeof(gco_edge)));
    if (!edge) {
        gco_error(GCO_ERR_NO_MEMORY, "create_edge");
        return nullptr;
    }
    edge->gco_type = GCO_EDGE;
    if (empty_code(code)) return edge;
    if (code != 2200) {
        gco_error(GCO_ERR_BAD_CREATE, "create_edge");
        return edge;
    }
    va_list args;
    va_start(args, code);
    int curvid = va_arg(args, int);
    int nface = va_arg(args, int);
    const int32_t* faceid = va_arg(args, const int32_t*);
    const int32_t* vertid = va_arg(args, const int32_t*);
    va_end(args);
    int status = 0;
    // The upper limit is the size of the faceid array in gco_edge, which has room for two ids.
    if (nface < 0 || nface > 2)
        status = GCO_ERR_BAD_CREATE;
    else if (!vertid || (nface > 0 && !faceid))
        status = GCO_ERR_NULL_POINTER;
    if (status != 0) {
        gco_error(status, "create_edge");
        // An edge holds its ids inline and owns no other memory, so freeing the record releases
        // everything.
        std::free(edge);
        return nullptr;
    }
    edge->curvid = curvid;
    edge->nface = nface;
    // faceid is read only below nface, so the caller's array may be shorter than two entries, or
    // null when nface is 0. With nface 1 and faceid {7} the edge stores {7, -1}.
    for (int i = 0; i < 2; ++i) edge->faceid[i] = i < nface ? faceid[i] : -1;
    edge->vertid[0] = vertid[0];
    edge->vertid[1] = vertid[1];
    return edge;
}

// Rebuilds the edge through create_edge 2200 instead of copying its bytes, so the result is
// normalised: face entries from nface on become -1 whatever the source held there.
gco_edge* copy_edge(gco_edge** holder) {
    if (!holder || !*holder || (*holder)->gco_type != GCO_EDGE) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_edge");
        return nullptr;
    }
    const gco_edge* s = *holder;
    return create_edge(2200, static_cast<int>(s->curvid), static_cast<int>(s->nface), s->faceid, s->vertid);
}

void print_edge(const gco_edge* edge) {
    if (!edge) return;
    log_info("----------- GCO EDGE OBJECT STRUCTURE -----------\n");
    log_info("<int>\tedge->curvid\t= %d\n", static_cast<int>(edge->curvid));
    log_info("<int>\tedge->nface\t= %d\n", static_cast<int>(edge->nface));
    log_info("<int>\tedge->faceid[0]\t= %d\n", static_cast<int>(edge->faceid[0]));
    log_info("<int>\tedge->faceid[1]\t= %d\n", static_cast<int>(edge->faceid[1]));
    log_info("<int>\tedge->vertid[0]\t= %d\n", static_cast<int>(edge->vertid[0]));
    log_info("<int>\tedge->vertid[1]\t= %d\n", static_cast<int>(edge->vertid[1]));
    log_info("-------------------------------------------------\n");
}

// ==================================================================== face

static void free_face_arrays(gco_face* face, int64_t uses) {
    // uses must not exceed the number of entries in curvelist. Callers pass 0 when no pcurve has
    // been stored yet; the array itself is freed all the same.
    if (face->curvelist) {
        for (int64_t k = 0; k < uses; ++k)
            if (face->curvelist[k]) free_pcurve(&face->curvelist[k]);
        std::free(face->curvelist);
    }
    std::free(face->edgeptr);
    std::free(face->direction);
    std::free(face->nedges);
    face->curvelist = nullptr;
    face->edgeptr = face->direction = face->nedges = nullptr;
}

// Total edge uses S of a face (sum of nedges over its domains), or -1 when a
// count is negative, the counts are missing, or the total passes 32 bits.
static int64_t face_use_count(const gco_face* face) {
    // This test comes before the one on nedges because an empty face has no count array and must
    // give 0 uses, not the error value.
    if (face->ndom <= 0) return 0;
    if (!face->nedges) return -1;
    int64_t total = 0;
    for (int d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    // The sum is kept in 64 bits so that it cannot wrap before this test: counts of 2000000000 and
    // 1000000000 add up to 3000000000, above INT32_MAX, and give -1. Callers may therefore cast
    // any other result to int.
    return total > INT32_MAX ? -1 : total;
}

gco_face* create_face(int code, ...) {
    auto face = static_cast<gco_face*>(gco_calloc(1, sizeof(gco_face)));
    if (!face) {
        gco_error(GCO_ERR_NO_MEMORY, "create_face");
        return nullptr;
    }
    face->gco_type = GCO_FACE;
    // Set before the code is looked at, so the empty face and the one returned after a bad code
    // also have dirn 1 and not the 0 left by gco_calloc.
    face->dirn = 1;
    if (empty_code(code)) return face;
    if (code != 2100) {
        gco_error(GCO_ERR_BAD_CREATE, "create_face");
        return face;
    }
    va_list args;
    va_start(args, code);
    face->solid = va_arg(args, int);
    face->surfid = va_arg(args, int);
    face->ndom = va_arg(args, int);
    int total = va_arg(args, int);
    face->dirn = va_arg(args, int);
    va_end(args);
    // At least one entry is allocated even for counts of 0 or less. free_face depends on this when
    // it looks at the first curvelist entry of a face whose counts give no uses.
    size_t domains = face->ndom > 0 ? static_cast<size_t>(face->ndom) : 1;
    size_t uses = total > 0 ? static_cast<size_t>(total) : 1;
    face->nedges = static_cast<int32_t*>(gco_calloc(domains, sizeof(int32_t)));
    face->edgeptr = static_cast<int32_t*>(gco_calloc(uses, sizeof(int32_t)));
    // The only array not taken zeroed, because the loop below sets every entry to 1. The others
    // need their zeros: edgeptr 0 means no 3D edge, and null pcurves are skipped when freeing.
    face->direction = static_cast<int32_t*>(gco_malloc(uses * sizeof(int32_t)));
    face->curvelist = static_cast<gco_pcurve**>(gco_calloc(uses, sizeof(gco_pcurve*)));
    if (!face->nedges || !face->edgeptr || !face->direction || !face->curvelist) {
        gco_error(GCO_ERR_NO_MEMORY, "create_face");
        // Any of the four arrays may be null here; std::free accepts null, and 0 uses means no
        // pcurve is looked for.
        free_face_arrays(face, 0);
        std::free(face);
        return nullptr;
    }
    for (size_t k = 0; k < uses; ++k) face->direction[k] = 1;
    return face;
}

// Sizes the new arrays with create_face 2100 and then fills them use by use. The source's counts
// are checked first because they set how far its arrays are read. A source without domains passes,
// and its copy has one-entry arrays even if the source had none.
gco_face* copy_face(gco_face** holder) {
    if (!holder || !*holder || (*holder)->gco_type != GCO_FACE) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_face");
        return nullptr;
    }
    const gco_face* s = *holder;
    const int64_t uses = face_use_count(s);
    if (uses < 0 || (uses > 0 && (!s->edgeptr || !s->direction))) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_face");
        return nullptr;
    }
    gco_face* copy = create_face(2100, static_cast<int>(s->solid), static_cast<int>(s->surfid),
                                 static_cast<int>(s->ndom), static_cast<int>(uses), static_cast<int>(s->dirn));
    if (!copy) return nullptr;
    // The counts must be in place before the first pcurve is copied: free_face works out from them
    // how many pcurves to release if a later copy fails.
    if (s->nedges)
        std::memcpy(copy->nedges, s->nedges, (s->ndom > 0 ? static_cast<size_t>(s->ndom) : 1) * sizeof(int32_t));
    for (int64_t k = 0; k < uses; ++k) {
        copy->edgeptr[k] = s->edgeptr[k];
        copy->direction[k] = s->direction[k];
        if (s->curvelist && s->curvelist[k]) {
            copy->curvelist[k] = copy_pcurve(&s->curvelist[k]);
            if (!copy->curvelist[k]) {
                gco_error(GCO_ERR_BAD_OBJECT, "copy_face");
                // Entries not yet reached are still null from gco_calloc, so this frees exactly
                // the pcurves copied so far, along with the arrays and the face.
                free_face(&copy);
                return nullptr;
            }
        }
    }
    return copy;
}

void free_face(gco_face** holder) {
    if (!holder || !*holder) return;
    gco_face* face = *holder;
    // Pcurves are looked for over the domains' uses; a face whose counts are
    // damaged has its pcurves looked for in the first entry only, which every
    // face has.
    int64_t uses = face_use_count(face);
    if (uses < 0) uses = 0;
    if (uses == 0 && face->curvelist) uses = 1;
    free_face_arrays(face, uses);
    std::free(face);
    *holder = nullptr;
}

void print_face(const gco_face* face) {
    if (!face) return;
    log_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
    log_info("face->solid  %d\n", static_cast<int>(face->solid));
    log_info("face->surfid %d\n", static_cast<int>(face->surfid));
    log_info("face->dirn   %d\n", static_cast<int>(face->dirn));
    log_info("face->ndom   %d\n", static_cast<int>(face->ndom));
    // Decided once before the loops: with damaged counts or missing arrays only the header fields
    // above are printed, and no array is indexed.
    const bool usable = face_use_count(face) >= 0 && (face->ndom <= 0 || (face->edgeptr && face->direction));
    // Runs on across domains, while k restarts in each. With nedges {4, 3}, the first edge of
    // domain 1 is printed as edge 0 but read from entry 4.
    int64_t use = 0;
    for (int d = 0; usable && d < face->ndom; ++d) {
        log_info("domain %d\n", d);
        log_info("   face->nedges[%d] %d\n", d, static_cast<int>(face->nedges[d]));
        for (int k = 0; k < face->nedges[d]; ++k, ++use) {
            log_info("   edge   %d\n", k);
            log_info("     edgeptr %d, direction %d\n", static_cast<int>(face->edgeptr[use]),
                     static_cast<int>(face->direction[use]));
            if (face->edgeptr[use] == 0) log_info("   null geometry edge\n");
            const gco_pcurve* curve = face->curvelist ? face->curvelist[use] : nullptr;
            // The step to the next use is in the for statement, so skipping a use without a pcurve
            // keeps the index in line with the arrays.
            if (!curve) continue;
            log_info("     edgecurve degree %d\n", static_cast<int>(curve->degree));
            log_info("     edgecurve npts %d\n", static_cast<int>(curve->npoints));
            log_info("      origin %f %f %f\n", curve->origin[0], curve->origin[1], curve->origin[2]);
            for (int i = 0; curve->points && i < curve->npoints; ++i) {
                // Points are stored four doubles apart whether or not the curve is rational; the
                // fourth is printed only for a rational one, and the third never.
                const double* p = curve->points + 4 * i;
                if (curve->rational > 0)
                    log_info("      %d   %f %f %f\n", i, p[0], p[1], p[3]);
                else
                    log_info("      %d   %f %f\n", i, p[0], p[1]);
            }
            // The knot count is derived from the curve, not stored: 4 points of degree 3 give 4 +
            // 3 - 1 = 6 knots.
            const int nknots = curve->npoints + curve->degree - 1;
            for (int i = 0; curve->knots && i < nknots; ++i) log_info("      knot %d  %f \n", i, curve->knots[i]);
            if (curve->trim_flag > 0) log_info("      trim params %f %f\n", curve->extents[0], curve->extents[1]);
        }
    }
    log_info("---------------------- END ---------------------------\n");
}

// ================================================================== split

// The object of slot id when the slot holds an entity of type type_code, else null.
static void* object_of_type(gco_data* slots, int id, int type_code) {
    // Negative ids are caught here, which also covers the -1 that split_edge_at_point passes when
    // the edge is missing. The length of slots is not known, so the caller must keep ids within
    // the block.
    if (id < 0) return nullptr;
    gco_data& slot = slots[id];
    if (!slot.header || !slot.entity || slot.header->entity_type != type_code) return nullptr;
    return slot.entity;
}

// Empties slot id (object, header, relations, attributes) before it is refilled.
static void clear_slot(gco_data* slots, int id) {
    gco_data& slot = slots[id];
    free_gco_entity(slots, id);
    slot.entity = nullptr;   // an object of a type without a free function is let go
    if (slot.header) free_entity_header(&slot.header);
    if (slot.relations) free_relations(&slot.relations);
    if (slot.attributes) free_attributes(&slot.attributes);
}

// Gives slot target a copy of slot source's header, relations and attributes
// and its he_id, with object as its entity.
static void fill_slot_like(gco_data* slots, int target, int source, void* object) {
    // The target must have been emptied with clear_slot, since its pointers are overwritten
    // without being freed. The slot takes over object. The source has to hold the same kind of
    // entity, because the copied header carries the entity_type that object_of_type compares.
    gco_data& to = slots[target];
    gco_data& from = slots[source];
    to.header = copy_entity_header(&from.header);
    to.relations = check_gco_pointer(GCO_STRUCT_RELATIONS, &from.relations) == 0 ? copy_relations(&from.relations)
                                                                                  : nullptr;
    to.attributes = check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &from.attributes) == 0
                        ? copy_attributes(&from.attributes)
                        : nullptr;
    to.he_id = from.he_id;
    to.entity = object;
}

void split_edge_at_point(gco_data* slots, int edge_id, int new_curve_id, const double* point, int new_edge_id,
                         int new_vertex_id) {
    if (!slots || !point) {
        gco_error(GCO_ERR_NULL_POINTER, "split_edge_at_point");
        return;
    }
    // The three ids must differ: the two new slots are cleared and refilled, so a shared id would
    // destroy the edge being split or one of the new objects.
    if (new_edge_id < 0 || new_vertex_id < 0 || new_edge_id == new_vertex_id || new_edge_id == edge_id ||
        new_vertex_id == edge_id) {
        gco_error(GCO_ERR_BAD_OBJECT, "split_edge_at_point");
        return;
    }
    auto edge = static_cast<gco_edge*>(object_of_type(slots, edge_id, GCO_EDGE));
    const int va_id = edge ? edge->vertid[0] : -1;
    const int vb_id = edge ? edge->vertid[1] : -1;
    auto va = static_cast<gco_vertex*>(object_of_type(slots, va_id, GCO_VERTEX));
    auto vb = static_cast<gco_vertex*>(object_of_type(slots, vb_id, GCO_VERTEX));
    // Neither end vertex may sit in a slot about to be cleared, as va and vb are still used after
    // that.
    if (!edge || !va || !vb || va_id == new_vertex_id || vb_id == new_vertex_id || va_id == new_edge_id ||
        vb_id == new_edge_id) {
        gco_error(GCO_ERR_BAD_OBJECT, "split_edge_at_point");
        return;
    }

    // Both new objects are made before anything changes.
    gco_edge* new_edge = create_edge(2200, new_curve_id, static_cast<int>(edge->nface), edge->faceid, edge->vertid);
    const int32_t edges[2] = {edge_id, new_edge_id};
    // The new vertex takes its solid from Va and lists both halves of the edge. Splitting edge 5
    // with new edge 9 gives it the list {5, 9}.
    gco_vertex* new_vertex = create_vertex(2300, point, static_cast<int>(va->solid), 2, edges);
    if (!new_edge || !new_vertex) {
        // free_plain_object takes a void** holder, so the edge pointer goes through a void*
        // variable. Either object may be null here, and both free functions leave an empty holder
        // alone.
        void* object = new_edge;
        free_plain_object(&object);
        free_vertex(&new_vertex);
        gco_error(GCO_ERR_BAD_OBJECT, "split_edge_at_point");
        return;
    }
    // create_edge copied both of the old edge's ends, so only the start has to change; Vb is
    // already the end.
    new_edge->vertid[0] = new_vertex_id;

    clear_slot(slots, new_edge_id);
    fill_slot_like(slots, new_edge_id, edge_id, new_edge);
    edge->vertid[1] = new_vertex_id;
    clear_slot(slots, new_vertex_id);
    fill_slot_like(slots, new_vertex_id, va_id, new_vertex);

    // Va's list needs no change, as edge_id still starts there. On a closed edge Va and Vb are one
    // vertex that may list the edge twice; stopping at the first match turns {5, 5} into {9, 5},
    // so both halves stay listed.
    for (int i = 0; vb->edgelist && i < vb->ncurves; ++i) {
        if (vb->edgelist[i] == edge_id) {
            vb->edgelist[i] = new_edge_id;
            break;
        }
    }
}
