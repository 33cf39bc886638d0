// Entity header: creation by code, copy, free and dump.
#include "gco/entity_header.h"

#include <cstdarg>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

// The defaults of a header created with codes -1 and 601.
static void set_default_header(entity_header* header, int entity_type) {
    // The cast keeps the low eight bits, so type codes 1 to 48 pass unchanged while 300 would be
    // stored as 44.
    header->entity_type = static_cast<uint8_t>(entity_type);
    header->layer_number = 0;
    header->realm = 'm';
    header->realm_id = 0;
    header->status = 'y';
    header->visible = 'y';
    header->usage = 'n';
}

// The compiler cannot check the variable arguments: the caller must pass exactly those the code
// calls for, each as int. Too few, or one of another type such as a long, is undefined behaviour
// in va_arg.
entity_header* create_entity_header(int code, ...) {
    auto header = static_cast<entity_header*>(gco_calloc(1, sizeof(entity_header)));
    if (!header) {
        gco_error(GCO_ERR_NO_MEMORY, "create_entity_header");
        return nullptr;
    }
    // Set ahead of the switch so that an unknown code leaves type 17, with the other fields still
    // zero from gco_calloc. The handled cases overwrite it.
    header->entity_type = GCO_STRUCT_HEADER;

    va_list args;
    va_start(args, code);
    switch (code) {
        case 0:
            header->entity_type = 0;
            break;
        case -1:
            set_default_header(header, GCO_POINT);
            break;
        case 600:
            // Each va_arg takes the next argument, so these statements must stay in the order the
            // callers pass: type, layer, realm, status, visible, usage.
            header->entity_type = static_cast<uint8_t>(va_arg(args, int));
            header->layer_number = va_arg(args, int);
            header->realm = static_cast<char>(va_arg(args, int));
            header->status = static_cast<char>(va_arg(args, int));
            header->visible = static_cast<char>(va_arg(args, int));
            header->usage = static_cast<char>(va_arg(args, int));
            header->realm_id = 0;
            break;
        case 601:
            set_default_header(header, va_arg(args, int));
            break;
        // The header is still returned here, so a non-null result does not prove that the code was
        // known.
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_entity_header");
            break;
    }
    va_end(args);
    return header;
}

entity_header* copy_entity_header(entity_header** holder) {
    if (check_gco_pointer(GCO_STRUCT_HEADER, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_entity_header");
        return nullptr;
    }
    const entity_header* source = *holder;
    // A non-zero answer means the source has content, that is, a type other than 0. For type 0 the
    // other fields are not carried over, apart from realm_id below.
    entity_header* copy = check_null_structure(GCO_STRUCT_HEADER, holder) != 0
                              ? create_entity_header(600, static_cast<int>(source->entity_type),
                                                     static_cast<int>(source->layer_number),
                                                     static_cast<int>(source->realm),
                                                     static_cast<int>(source->status),
                                                     static_cast<int>(source->visible),
                                                     static_cast<int>(source->usage))
                              : create_entity_header(0);
    // Code 600 has no argument for realm_id and sets it to 0. For a source with realm 'd' and
    // realm_id 3, the copy holds 0 until this line makes it 3.
    if (copy) copy->realm_id = source->realm_id;
    // The copy is null here only when creation ran out of memory, so that failure is reported
    // twice: error 6 by create_entity_header, then error 1 here.
    if (check_gco_pointer(GCO_STRUCT_HEADER, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_entity_header");
    return copy;
}

void free_entity_header(entity_header** holder) {
    if (check_gco_pointer(GCO_STRUCT_HEADER, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_entity_header");
        return;
    }
    // The holder is nulled after the free, so a second call with it stops at the check above
    // instead of freeing the same memory twice.
    std::free(*holder);
    *holder = nullptr;
}

void print_entity_header(const entity_header* header) {
    if (!header) return;
    log_info("----------- GCO HEADER OBJECT STRUCTURE -----------\n");
    log_info("<int>\t hd->entity_type = %d\n", static_cast<int>(header->entity_type));
    log_info("<long>\t hd->layer_number = %d\n", static_cast<int>(header->layer_number));
    log_info("<char>\t hd->realm = %c\n", header->realm);
    log_info("<int>\t hd->realm_id = '%d'\n", static_cast<int>(header->realm_id));
    log_info("<char>\t hd->status = '%c'\n", header->status);
    log_info("<char>\t hd->visible = '%c'\n", header->visible);
    log_info("<char>\t hd->usage = %c\n", header->usage);
    log_info("---------------------- END ---------------------------\n");
}
