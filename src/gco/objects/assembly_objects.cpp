// Design, detail, group and ditto objects: create, copy, free and dump.
#include "gco/objects/assembly_objects.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/well_known_attributes.h"

namespace {

// Builds, copies, frees and prints the heap objects for designs, details, groups and dittos, and
// puts a finished object into a block slot. The create functions start from zeroed memory, set the
// type code and let a creation code decide which fields are filled; the copy functions go through
// them, so a copy has its own name or member array. A detail or group can be grown with
// append_detail_member before place_structure_slot takes it over. From that call on the object
// belongs to the block, or has been freed if placing failed.
const double identity_transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

// ===================================================================== design

design* create_design(int code, const char* name, int design_kind, int32_t creation_date,
                      int32_t last_modification_date, double units) {
    auto object = static_cast<design*>(gco_calloc(1, sizeof(design)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_design");
        return nullptr;
    }
    object->type = GCO_DESIGN;
    // Only the low 16 bits of the code count, so 65535 selects the same case as -1.
    switch (static_cast<int16_t>(code)) {
        case 0:
            break;
        case -1: {
            // Even this fixed name is a heap copy, because free_design passes the name to free.
            object->name = gco_strdup("GCODESIGN");
            if (!object->name) {
                gco_error(GCO_ERR_NO_MEMORY, "create_design");
                std::free(object);
                return nullptr;
            }
            // The clock is read once, so both dates of a default design are equal.
            const int32_t now = static_cast<int32_t>(std::time(nullptr));
            object->creation_date = now;
            object->last_modification_date = now;
            object->units = 1.0;
            break;
        }
        case 900:
            // A null name is accepted and leaves the field null from the zeroed allocation.
            if (name) {
                object->name = gco_strdup(name);
                if (!object->name) {
                    gco_error(GCO_ERR_NO_MEMORY, "create_design");
                    std::free(object);
                    return nullptr;
                }
            }
            object->design_kind = static_cast<uint8_t>(design_kind);
            object->creation_date = creation_date;
            object->last_modification_date = last_modification_date;
            object->units = units;
            break;
        default:
            // An unknown code is reported but the object is still returned, so a non-null result
            // does not prove that the code was accepted.
            gco_error(GCO_ERR_BAD_CREATE, "create_design");
            break;
    }
    return object;
}

design* copy_design(design** holder) {
    if (check_gco_pointer(GCO_DESIGN, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_design");
        return nullptr;
    }
    const design* source = *holder;
    // A non-zero answer from check_null_structure selects the full copy with code 900, which
    // duplicates the name, so source and copy can be freed independently.
    design* copy = check_null_structure(GCO_DESIGN, holder) != 0
                       ? create_design(900, source->name, source->design_kind, source->creation_date,
                                       source->last_modification_date, source->units)
                       : create_design(0);
    if (check_gco_pointer(GCO_DESIGN, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_design");
    return copy;
}

void free_design(design** holder) {
    if (check_gco_pointer(GCO_DESIGN, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_design");
        return;
    }
    // The name goes first, since its pointer is stored in the object freed next.
    std::free((*holder)->name);
    std::free(*holder);
    *holder = nullptr;
}

// ============================================================ detail, group

detail* create_detail(int code, int count, const int32_t* members) {
    auto object = static_cast<detail*>(gco_calloc(1, sizeof(detail)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_detail");
        return nullptr;
    }
    object->type = GCO_DETAIL;
    // Narrowed once and kept, because the value is needed again to tell 2701 from 2700 inside
    // their shared case.
    const int16_t short_code = static_cast<int16_t>(code);
    switch (short_code) {
        case 0:
        case -1:
            break;
        case 2:
        case -2:
            object->type = GCO_GROUP;
            break;
        case 2700:
        case 2701:
            if (short_code == 2701) object->type = GCO_GROUP;
            // The count is stored before it is tested, so a negative count stays in the object
            // with a null member array. print_detail then prints no members and
            // append_detail_member refuses the object.
            object->num_ents = count;
            if (count <= 0) break;
            if (!members) {
                gco_error(GCO_ERR_NULL_POINTER, "create_detail");
                std::free(object);
                return nullptr;
            }
            // The object gets its own array, so the caller keeps ownership of the ids passed in.
            object->members = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(count), sizeof(int32_t)));
            if (!object->members) {
                gco_error(GCO_ERR_NO_MEMORY, "create_detail");
                std::free(object);
                return nullptr;
            }
            std::memcpy(object->members, members, static_cast<size_t>(count) * sizeof(int32_t));
            break;
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_detail");
            break;
    }
    return object;
}

int append_detail_member(detail* object, int32_t id) {
    // INT32_MAX is refused because the increment of num_ents below would overflow.
    if (!object || object->num_ents < 0 || object->num_ents == INT32_MAX) return -1;
    const size_t count = static_cast<size_t>(object->num_ents);
    // The result goes into a separate pointer so that a failure leaves the object with its old
    // array and count. With 3 members the array grows to 4 entries (16 bytes) and the new id lands
    // at index 3. It grows by one entry per call, so long lists cost one reallocation per member.
    int32_t* grown = static_cast<int32_t*>(
        gco_realloc(object->members, (count + 1) * sizeof(int32_t)));
    if (!grown) return -1;
    grown[count] = id;
    object->members = grown;
    object->num_ents += 1;
    return 0;
}

int32_t place_structure_slot(gco_block* block, void* object, int type, char usage, int32_t he_id) {
    const char* kind = type == GCO_DITTO ? "ditto" : "detail";
    entity_header* header = nullptr;
    // The header is created only once the object and a free slot are certain, so no header has to
    // be released on the failure path.
    if (object && block && block->num_ents >= 0 && block->num_ents < block->max_ents) {
        header = create_entity_header(600, type, 0, 'm', 'y', 'y', usage);
    }
    // This one test covers a null object, a null block, a full block and a failed header.
    if (!header) {
        // The type argument decides the cast and must match the real object. Only a local pointer
        // is nulled by the free call, so the caller's own pointer must not be used after a result
        // of -1.
        if (object && type == GCO_DITTO) {
            ditto* d = static_cast<ditto*>(object);
            free_ditto(&d);
        } else if (object) {
            detail* d = static_cast<detail*>(object);
            free_detail(&d);
        }
        log_error("Error: no memory for a %s\n", kind);
        return -1;
    }
    gco_data& slot = block->gco_data[block->num_ents];
    slot.entity = object;
    slot.header = header;
    slot.he_id = he_id;
    slot.tg_id = 0;
    // The old count is the new id: with num_ents 5 the object sits in slot 5, 5 is returned and
    // num_ents becomes 6.
    return block->num_ents++;
}

detail* copy_detail(detail** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_detail");
        return nullptr;
    }
    // The source's own type code is not consulted; code 2700 sets the detail type even when the
    // holder has a group.
    detail* copy = create_detail(2700, (*holder)->num_ents, (*holder)->members);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_detail");
    return copy;
}

int copy_gco_group(gco_data* slots, int target_id, detail** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_gco_group");
        return -1;
    }
    if (!slots || target_id < 0) return -1;
    detail* copy = create_detail(2701, (*holder)->num_ents, (*holder)->members);
    // The previous pointer is overwritten, not freed, so the target slot must not be the owner of
    // another object. After a failed copy the slot holds null.
    slots[target_id].entity = copy;
    if (!copy) return -1;
    // Runs only after a successful copy, so the attribute agrees with the member count of the
    // object now in the slot.
    set_num_alloc_attribute(slots, target_id, (*holder)->num_ents);
    return 0;
}

void free_detail(detail** holder) {
    if (!holder) return;
    if (*holder) {
        // The member array may be null for an empty detail, which free accepts.
        std::free((*holder)->members);
        std::free(*holder);
    }
    *holder = nullptr;
}

void print_detail(const detail* object) {
    if (!object) return;
    log_info("----------- GCO DETAIL OBJECT STRUCTURE -----------\n");
    log_info("Info: num_ents %d\n", static_cast<int>(object->num_ents));
    if (object->members) {
        for (int i = 0; i < object->num_ents; ++i) {
            log_info("\nInfo: ");
            log_info("%d ", static_cast<int>(object->members[i]));
        }
    }
    log_info("\n");
}

// ====================================================================== ditto

ditto* create_ditto(int code, int detail_id, double scale, const double* transform) {
    auto object = static_cast<ditto*>(gco_calloc(1, sizeof(ditto)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_ditto");
        return nullptr;
    }
    object->type = GCO_DITTO;
    switch (static_cast<int16_t>(code)) {
        case 0:
        case -1:
            // The size is that of the array inside the struct, 12 doubles or 96 bytes, and
            // identity_transform must keep the same length.
            std::memcpy(object->transform, identity_transform, sizeof object->transform);
            break;
        case 2710:
            // There is no fallback to the identity here; a caller who wants it passes it
            // explicitly or uses code 0.
            if (!transform) {
                gco_error(GCO_ERR_NULL_POINTER, "create_ditto");
                std::free(object);
                return nullptr;
            }
            object->detail_id = detail_id;
            object->scale = scale;
            std::memcpy(object->transform, transform, sizeof object->transform);
            break;
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_ditto");
            break;
    }
    return object;
}

ditto* copy_ditto(ditto** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_ditto");
        return nullptr;
    }
    const ditto* source = *holder;
    // The transform is an array inside the source struct, so the null check for code 2710 cannot
    // fail here.
    ditto* copy = create_ditto(2710, source->detail_id, source->scale, source->transform);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_ditto");
    return copy;
}

void free_ditto(ditto** holder) {
    if (!holder) return;
    // The transform is part of the struct, so this single call releases everything.
    std::free(*holder);
    *holder = nullptr;
}

void print_ditto(const ditto* object) {
    if (!object) return;
    log_info("----------- GCO DITTO OBJECT STRUCTURE -----------\n");
    log_info("Info: Detail id %d\n", static_cast<int>(object->detail_id));
    log_info("Info: Scale %g\n", object->scale);
    // Row r prints entries 3r to 3r + 2, so the last row shows entries 9 to 11, the translation.
    for (int row = 0; row < 4; ++row)
        log_info("Info: %g, %g, %g\n", object->transform[3 * row], object->transform[3 * row + 1],
                 object->transform[3 * row + 2]);
}
