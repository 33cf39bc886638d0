// B-rep and open solid object: create, free and dump, and the colouring of a
// solid's faces, surfaces, edges and curves.
#include "gco/objects/brep_solid.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

// Creates, frees, prints and colours solids whose shells keep their faces in one flat id array.
// The entries of nfaces are face counts per shell, and their sum is the length of faceid: counts 6
// and 4 mean 10 ids, with the second shell starting at index 6. Creation, printing and colouring
// take that length from brep_face_total, whose -1 for a null array, a negative count or a sum
// above INT32_MAX makes their loops run zero times. Colouring follows ids through the slots, from
// solid to faces, then to surfaces, edges and curves.
int64_t brep_face_total(int32_t nshells, const int32_t* nfaces) {
    if (nshells <= 0) return 0;
    if (!nfaces) return -1;
    int64_t total = 0;
    for (int32_t i = 0; i < nshells; ++i) {
        if (nfaces[i] < 0) return -1;
        total += nfaces[i];
    }
    return total > INT32_MAX ? -1 : total;
}

// The variable arguments are read only for code 2400 and must then be an int, an int and two const
// int32_t pointers, in that order. The compiler does not check them, so a null array has to be
// passed as a typed pointer.
gco_brep* create_bsolid(int code, ...) {
    auto brep = static_cast<gco_brep*>(gco_calloc(1, sizeof(gco_brep)));
    if (!brep) {
        gco_error(GCO_ERR_NO_MEMORY, "create_bsolid");
        return nullptr;
    }
    brep->gco_type = GCO_BREP;
    if (code == 0 || code == -1) return brep;
    if (code != 2400) {
        gco_error(GCO_ERR_BAD_CREATE, "create_bsolid");
        return brep;
    }
    va_list args;
    va_start(args, code);
    int complet = va_arg(args, int);
    int nshells = va_arg(args, int);
    const int32_t* nfaces = va_arg(args, const int32_t*);
    const int32_t* faceid = va_arg(args, const int32_t*);
    va_end(args);

    int status = 0;
    int64_t total = 0;
    // The order of the tests matters: nfaces is known to be usable before it is summed, and the
    // sum decides whether faceid is required. Two shells with 0 faces each are accepted with a
    // null faceid.
    if (nshells < 0) {
        status = GCO_ERR_BAD_CREATE;
    } else if (nshells > 0 && !nfaces) {
        status = GCO_ERR_NULL_POINTER;
    } else if ((total = brep_face_total(nshells, nfaces)) < 0) {
        status = GCO_ERR_BAD_CREATE;
    } else if (total > 0 && !faceid) {
        status = GCO_ERR_NULL_POINTER;
    } else {
        if (nshells > 0) brep->nfaces = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(nshells), sizeof(int32_t)));
        if (total > 0) brep->faceid = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(total), sizeof(int32_t)));
        // Both allocations are tried before this test. If just one succeeded, free_bsolid releases
        // it, the other pointer still being null.
        if ((nshells > 0 && !brep->nfaces) || (total > 0 && !brep->faceid)) status = GCO_ERR_NO_MEMORY;
    }
    if (status != 0) {
        gco_error(status, "create_bsolid");
        free_bsolid(&brep);
        return nullptr;
    }
    brep->complet = complet;
    brep->nshells = nshells;
    // Guarded so that memcpy is not called with a null pointer for a solid without shells; the
    // next line does the same for faces.
    if (nshells > 0) std::memcpy(brep->nfaces, nfaces, static_cast<size_t>(nshells) * sizeof(int32_t));
    if (total > 0) std::memcpy(brep->faceid, faceid, static_cast<size_t>(total) * sizeof(int32_t));
    return brep;
}

void free_bsolid(gco_brep** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->nfaces);
    std::free((*holder)->faceid);
    std::free(*holder);
    *holder = nullptr;
}

void print_brep(const gco_brep* brep) {
    if (!brep) return;
    log_info("----------- GCO BREP OBJECT STRUCTURE -----------\n");
    log_info("<int>   brep->complet  = %d\n", static_cast<int>(brep->complet));
    log_info("<int>   brep->nshells  = %d\n", static_cast<int>(brep->nshells));
    for (int32_t i = 0; brep->nfaces && i < brep->nshells; ++i)
        log_info("<int>   brep->nfaces[%d]  = %d\n", static_cast<int>(i), static_cast<int>(brep->nfaces[i]));
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    for (int64_t i = 0; brep->faceid && i < total; ++i)
        log_info("<int>   brep->faceid[%3d]  = %d\n", static_cast<int>(i), static_cast<int>(brep->faceid[i]));
    log_info("-------------------------------------------------\n");
}

// Adds the COLOUR attribute to entity id, or overwrites the one it has. A slot
// without an entity is left alone.
static void colour_entity(gco_data* slots, int id, int32_t value0, int32_t value1) {
    if (id < 0 || !slots[id].header || !slots[id].entity) return;
    int32_t old0 = 0, old1 = 0;
    // Only the result matters here, the old values are dropped: non-zero means there is no colour
    // to overwrite, so the attribute is added.
    if (get_colour_attribute(slots, id, &old0, &old1) != 0)
        set_colour_attribute(slots, id, value0, value1);
    else
        update_colour_attribute(slots, id, value0, value1);
}

// The object of slot id when it holds an entity of type type_code, else null.
static void* entity_of_type(gco_data* slots, int id, int type_code) {
    if (id < 0) return nullptr;
    const gco_data& slot = slots[id];
    // The type is compared before the pointer is handed out, because callers cast it straight to
    // the face or edge struct.
    if (!slot.header || !slot.entity || slot.header->entity_type != type_code) return nullptr;
    return slot.entity;
}

void set_solid_faces_colour(gco_data* slots, int solid_id, int32_t value0, int32_t value1) {
    if (!slots || solid_id < 0) return;
    const gco_data& solid_slot = slots[solid_id];
    if (!solid_slot.header || !solid_slot.entity) return;
    const int type = solid_slot.header->entity_type;
    // Both solid types are read through the same gco_brep struct below.
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return;
    auto brep = static_cast<const gco_brep*>(solid_slot.entity);
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    for (int64_t f = 0; brep->faceid && f < total; ++f) {
        const int face_id = brep->faceid[f];
        auto face = static_cast<const gco_face*>(entity_of_type(slots, face_id, GCO_FACE));
        // An id that does not lead to a face is skipped and the remaining faces are still
        // coloured.
        if (!face) continue;
        colour_entity(slots, face_id, value0, value1);
        colour_entity(slots, face->surfid, value0, value1);
        // Counts through edgeptr across all domains of the face and is not reset for each one.
        // With nedges 4 and 3, the second domain reads entries 4 to 6.
        int64_t use = 0;
        for (int32_t d = 0; face->nedges && face->edgeptr && d < face->ndom; ++d) {
            // A negative count ends this face, since the start of the later domains' entries can
            // no longer be worked out.
            if (face->nedges[d] < 0) break;
            // The position advances in the loop header, so entries skipped with continue are
            // counted too.
            for (int32_t k = 0; k < face->nedges[d]; ++k, ++use) {
                const int edge_id = face->edgeptr[use];
                // Entries of 0 or below do not name an edge.
                if (edge_id <= 0) continue;
                auto edge = static_cast<const gco_edge*>(entity_of_type(slots, edge_id, GCO_EDGE));
                if (!edge) continue;
                // An edge used by two faces is reached twice; the second time colour_entity finds
                // the attribute and overwrites it with the same values.
                colour_entity(slots, edge_id, value0, value1);
                colour_entity(slots, edge->curvid, value0, value1);
            }
        }
    }
}
