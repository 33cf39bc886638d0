// Facetted solids fsol and fsol2: create, copy, free, dump, colour and the
// fsol kind test.
#include "gco/objects/facetted_solids.h"

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

namespace {

// Closing rule of both dumps, kept in one place so that they end alike.
const char* const dash_line = "-------------------------------------------------\n";   // 49 dashes

// Lets the dumps say whether an array exists without printing its address or its contents.
const char* allocated_text(const void* array) { return array ? "Allocated" : "NULL"; }

// Length in entries of a polygon list of npolygons polygons (each a count k
// and k indices). False for a negative count k, which no list holds.
bool polygon_list_length(const int32_t* polys, int64_t npolygons, size_t* length) {
    // Polygons differ in size, so the length can only be found by stepping from count to count.
    // For two polygons stored as 3,0,1,2,4,0,2,3,1 position goes 0, 4, 9, and 9 is the length. The
    // array's real size is not known here, so npolygons must not exceed what the list holds.
    size_t position = 0;
    for (int64_t p = 0; p < npolygons; ++p) {
        int32_t k = polys[position];
        // Must come before the cast below, which would turn a negative count into a huge step and
        // send the next read far outside the list. A count of 0 is accepted and takes one entry.
        if (k < 0) return false;
        position += static_cast<size_t>(k) + 1;
    }
    *length = position;
    return true;
}

// New copy of a polygon list of npolygons polygons: true and the copy (null
// for an absent or empty list) in *copy; false for a malformed list or no memory.
bool copy_polygon_list(const int32_t* polys, int64_t npolygons, int32_t** copy) {
    *copy = nullptr;
    // *copy is already null here. True with a null copy means there was nothing to copy, so
    // callers have to test the result and not the pointer.
    if (!polys || npolygons <= 0) return true;
    size_t length = 0;
    if (!polygon_list_length(polys, npolygons, &length)) return false;
    if (length == 0) return true;
    *copy = static_cast<int32_t*>(gco_calloc(length, sizeof(int32_t)));
    if (!*copy) return false;
    std::memcpy(*copy, polys, length * sizeof(int32_t));
    return true;
}

}  // namespace

// ======================================================================= fsol

fsol* create_fsol(int code, int npts, int nfac) {
    // The memory comes zeroed, so counts are 0 and pointers null from the start, and free_fsol can
    // take the object at every later point of failure.
    auto object = static_cast<fsol*>(gco_calloc(1, sizeof(fsol)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_fsol");
        return nullptr;
    }
    object->type = GCO_FSOL;
    // Only the low 16 bits count: 65535 becomes -1 and gives an empty object, while 68387 (65536 +
    // 2851) becomes 2851 and gives a filled one.
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return object;
    if (short_code != 2851) {
        gco_error(GCO_ERR_BAD_CREATE, "create_fsol");
        return object;
    }
    // Refused before the counts are stored or cast to size_t, where a negative value would ask for
    // an enormous array.
    if (npts < 0 || nfac < 0) {
        gco_error(GCO_ERR_BAD_CREATE, "create_fsol");
        free_fsol(&object);
        return nullptr;
    }
    object->npts = npts;
    object->nfac = nfac;
    if (npts > 0) object->points = static_cast<Avector*>(gco_calloc(static_cast<size_t>(npts), sizeof(Avector)));
    if (nfac > 0)
        object->facets = static_cast<fsol_facet*>(gco_calloc(static_cast<size_t>(nfac), sizeof(fsol_facet)));
    // Both allocations are tried first and judged together; free_fsol then releases whichever one
    // succeeded. A count of 0 leaves its array null and is no failure.
    if ((npts > 0 && !object->points) || (nfac > 0 && !object->facets)) {
        gco_error(GCO_ERR_NO_MEMORY, "create_fsol");
        free_fsol(&object);
        return nullptr;
    }
    // Zeroed memory does not mean "no colour", since FSOL_NO_COLOUR is 16777216, so the value has
    // to be written into each group.
    for (int i = 0; i < nfac; ++i) object->facets[i].colour = FSOL_NO_COLOUR;
    return object;
}

// Builds an object of the same size with create_fsol and fills it: the points as one block, the
// facet groups one by one because each owns a polygon list of its own. The source is only read.
fsol* copy_fsol(fsol** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol");
        return nullptr;
    }
    const fsol* source = *holder;
    // A positive count without its array would make the copying below read through null. Negative
    // counts pass this test and are turned down by create_fsol.
    if ((source->npts > 0 && !source->points) || (source->nfac > 0 && !source->facets)) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol");
        return nullptr;
    }
    fsol* copy = create_fsol(2851, source->npts, source->nfac);
    if (!copy) {
        // create_fsol has already reported its own error, so this failure yields two reports.
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol");
        return nullptr;
    }
    if (copy->npts > 0) std::memcpy(copy->points, source->points, static_cast<size_t>(copy->npts) * sizeof(Avector));
    for (int i = 0; i < copy->nfac; ++i) {
        const fsol_facet& from = source->facets[i];
        fsol_facet& to = copy->facets[i];
        to.npoly = from.npoly;
        to.colour = from.colour;
        std::memcpy(to.normal, from.normal, sizeof to.normal);
        // The sign is dropped for measuring only: an npoly of -2 walks two polygons and stays -2
        // in the copy. Widening to 64 bits before negating keeps -2147483648 from overflowing.
        const int64_t polygons = from.npoly < 0 ? -static_cast<int64_t>(from.npoly) : from.npoly;
        // When this fails, the groups not yet reached still have null lists from create_fsol, so
        // free_fsol releases just what was made so far.
        if (!copy_polygon_list(from.polys, polygons, &to.polys)) {
            gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol");
            free_fsol(&copy);
            return nullptr;
        }
    }
    return copy;
}

// Polygon lists go first because they can be reached only through the facets array, which is freed
// right after them.
void free_fsol(fsol** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_fsol");
        return;
    }
    fsol* object = *holder;
    if (object->facets) {
        for (int i = 0; i < object->nfac; ++i) std::free(object->facets[i].polys);
    }
    std::free(object->facets);
    std::free(object->points);
    std::free(object);
    *holder = nullptr;
}

void print_fsol(const gco_data* slot) {
    if (!slot || !slot->entity) return;
    auto object = static_cast<const fsol*>(slot->entity);
    log_info("----------- GCO FSOL OBJECT STRUCTURE -----------\n");
    log_info("<int>   fsol->npts   = %d\n", static_cast<int>(object->npts));
    log_info("<int>   fsol->nfac   = %d\n", static_cast<int>(object->nfac));
    log_info("<int>   fsol->points = %s\n", allocated_text(object->points));
    log_info("<int>   fsol->facets = %s\n", allocated_text(object->facets));
    log_info("\n");
    log_info("         fsol type %d\n", check_cgr_texture_attributes(*slot));
    log_info("\n");
    log_info("%s", dash_line);
}

// An object without facet groups is left as it is and still counts as success.
int set_fsol_colour(fsol* object, int32_t colour) {
    if (!object) return -1;
    if (object->facets) {
        for (int i = 0; i < object->nfac; ++i) object->facets[i].colour = colour;
    }
    return 0;
}

// Reads all rows instead of stopping at the first match, because a later TEXTURE_UV row must still
// raise the kind. CGR_FLAG followed by TEXTURE_UV gives 1, then 2; in the reverse order 2 stands,
// since 1 is set only while kind is below 1.
int check_cgr_texture_attributes(gco_data slot) {
    const gco_attribute_list* list = slot.attributes;
    int kind = 0;
    if (!list || !list->attributes) return 0;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.value_type != 't') continue;
        // The count and null tests have to stand before the last strcmp, which reads the first
        // value's text.
        if (row.key == ATTR_KEY_CGR_FLAG && std::strcmp(row.name, "CGR_FLAG") == 0 && row.num_values >= 1 &&
            row.values && row.values[0].t && std::strcmp(row.values[0].t, "CGR") == 0) {
            if (kind < 1) kind = 1;
        } else if (row.key == ATTR_KEY_TEXTURE_UV && std::strcmp(row.name, "TEXTURE_UV") == 0) {
            // The row's presence is enough; its values are not looked at.
            kind = 2;
        }
    }
    return kind;
}

// ====================================================================== fsol2

fsol2* create_fsol2(int code, int npts, int nfac) {
    // Follows the same course as create_fsol, with 2861 as the filling code and a second array of
    // npts vectors for the normals.
    auto object = static_cast<fsol2*>(gco_calloc(1, sizeof(fsol2)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_fsol2");
        return nullptr;
    }
    object->type = GCO_FSOL2;
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return object;
    if (short_code != 2861) {
        gco_error(GCO_ERR_BAD_CREATE, "create_fsol2");
        return object;
    }
    if (npts < 0 || nfac < 0) {
        gco_error(GCO_ERR_BAD_CREATE, "create_fsol2");
        free_fsol2(&object);
        return nullptr;
    }
    object->npts = npts;
    object->nfac = nfac;
    if (npts > 0) {
        object->points = static_cast<Avector*>(gco_calloc(static_cast<size_t>(npts), sizeof(Avector)));
        object->normals = static_cast<Avector*>(gco_calloc(static_cast<size_t>(npts), sizeof(Avector)));
    }
    if (nfac > 0) object->facets = static_cast<Facet2*>(gco_calloc(static_cast<size_t>(nfac), sizeof(Facet2)));
    if ((npts > 0 && (!object->points || !object->normals)) || (nfac > 0 && !object->facets)) {
        gco_error(GCO_ERR_NO_MEMORY, "create_fsol2");
        free_fsol2(&object);
        return nullptr;
    }
    // Several start values are not zero, so each facet is written out after the zeroed allocation.
    // nfaces and ffac are left at 0 and null; copy_fsol2 fills them itself.
    for (int i = 0; i < nfac; ++i) {
        Facet2& facet = object->facets[i];
        facet.ftype = -1;
        facet.npoly = 0;
        facet.word3 = -1;
        facet.word4 = -1;
        facet.polys = nullptr;
        facet.colour = FSOL_NO_COLOUR;
    }
    return object;
}

// Copies in two stages: points, normals and facets into arrays that create_fsol2 has sized, then
// the face grouping, which create_fsol2 does not allocate.
fsol2* copy_fsol2(fsol2** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol2");
        return nullptr;
    }
    const fsol2* source = *holder;
    if ((source->npts > 0 && (!source->points || !source->normals)) || (source->nfac > 0 && !source->facets) ||
        (source->nfaces > 0 && !source->ffac)) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol2");
        return nullptr;
    }
    fsol2* copy = create_fsol2(2861, source->npts, source->nfac);
    if (!copy) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol2");
        return nullptr;
    }
    const size_t point_bytes = static_cast<size_t>(copy->npts) * sizeof(Avector);
    if (copy->npts > 0) {
        std::memcpy(copy->points, source->points, point_bytes);
        std::memcpy(copy->normals, source->normals, point_bytes);
    }
    for (int i = 0; i < copy->nfac; ++i) {
        const Facet2& from = source->facets[i];
        Facet2& to = copy->facets[i];
        to.ftype = from.ftype;
        to.npoly = from.npoly;
        to.word3 = from.word3;
        to.word4 = from.word4;
        to.colour = from.colour;
        // npoly is passed with its sign, unlike in copy_fsol, so a negative count copies no list
        // here.
        if (!copy_polygon_list(from.polys, from.npoly, &to.polys)) {
            gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol2");
            free_fsol2(&copy);
            return nullptr;
        }
    }

    // Set before the face records are made, because free_fsol2 uses nfaces to walk ffac when a
    // later step fails. The slots are null until filled, and it skips those.
    copy->nfaces = source->nfaces;
    if (source->nfaces > 0) {
        copy->ffac = static_cast<Face_facets**>(gco_calloc(static_cast<size_t>(source->nfaces), sizeof(Face_facets*)));
        bool failed = !copy->ffac;
        for (int f = 0; !failed && f < source->nfaces; ++f) {
            const Face_facets* from = source->ffac[f];
            // A face without a record is allowed and stays null in the copy.
            if (!from) continue;
            auto to = static_cast<Face_facets*>(gco_calloc(1, sizeof(Face_facets)));
            if (!to) {
                failed = true;
                break;
            }
            // Attached before its own array is allocated, so that free_fsol2 finds the record if
            // that allocation fails.
            copy->ffac[f] = to;
            to->value = from->value;
            to->count = from->count;
            if (from->count > 0) {
                // A positive count whose source array is null ends in the same failure as lack of
                // memory; a count of 0 or less never gets here and keeps facets null.
                to->facets = from->facets ? static_cast<int32_t*>(gco_calloc(static_cast<size_t>(from->count),
                                                                             sizeof(int32_t)))
                                          : nullptr;
                if (!to->facets) {
                    failed = true;
                    break;
                }
                std::memcpy(to->facets, from->facets, static_cast<size_t>(from->count) * sizeof(int32_t));
            }
        }
        if (failed) {
            gco_error(GCO_ERR_BAD_OBJECT, "copy_fsol2");
            free_fsol2(&copy);
            return nullptr;
        }
    }
    return copy;
}

// Face records own memory at two levels, so each index array goes before its record, and the
// pointer array goes last.
void free_fsol2(fsol2** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_fsol2");
        return;
    }
    fsol2* object = *holder;
    if (object->facets) {
        for (int i = 0; i < object->nfac; ++i) std::free(object->facets[i].polys);
    }
    std::free(object->facets);
    std::free(object->points);
    std::free(object->normals);
    if (object->ffac) {
        for (int f = 0; f < object->nfaces; ++f) {
            if (!object->ffac[f]) continue;
            std::free(object->ffac[f]->facets);
            std::free(object->ffac[f]);
        }
    }
    std::free(object->ffac);
    std::free(object);
    *holder = nullptr;
}

void print_fsol2(const fsol2* object) {
    if (!object) return;
    log_info("----------- GCO FSOL2 OBJECT STRUCTURE -----------\n");
    log_info("<int>   fsol2->npts   = %d\n", static_cast<int>(object->npts));
    log_info("<int>   fsol2->nfac   = %d\n", static_cast<int>(object->nfac));
    log_info("<Avector>   fsol2->points = %s\n", allocated_text(object->points));
    log_info("<Avector>   fsol2->normals = %s\n", allocated_text(object->normals));
    log_info("<Facet2>   fsol->facets = %s\n", allocated_text(object->facets));
    log_info("<int>   fsol2->nfaces   = %d\n", static_cast<int>(object->nfaces));
    log_info("<Face_facets>   fsol->ffac = %s\n", allocated_text(object->ffac));
    log_info("\n");
    log_info("%s", dash_line);
}

int set_fsol2_colour(fsol2* object, int32_t colour) {
    if (!object) return -1;
    if (object->facets) {
        for (int i = 0; i < object->nfac; ++i) object->facets[i].colour = colour;
    }
    return 0;
}
