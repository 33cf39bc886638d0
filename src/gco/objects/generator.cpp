// Generator sub-object: create, copy and free by the kind of the held object.
#include "gco/objects/generator.h"

#include <cstdarg>
#include <cstdlib>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"

bool is_generator_kind(int kind) {
    return kind == GCO_POINT || kind == GCO_CONIC || kind == GCO_STRING || kind == GCO_PCURVE ||
           kind == GCO_PSURFACE;
}

// Copy of the object of the given kind in holder; null when it cannot be made
// (the copy function has reported why).
static void* copy_by_kind(int kind, void* holder) {
    switch (kind) {
        case GCO_POINT:
            return kw_copy_point(static_cast<gco_point**>(holder));
        case GCO_CONIC:
            return copy_conic(static_cast<gco_conic**>(holder));
        case GCO_STRING:
            return copy_string(static_cast<gco_string**>(holder));
        case GCO_PCURVE:
            return copy_pcurve(static_cast<gco_pcurve**>(holder));
        case GCO_PSURFACE:
            return copy_psurface(static_cast<gco_psurface**>(holder));
        default:
            return nullptr;
    }
}

static void free_by_kind(int kind, void** object) {
    switch (kind) {
        case GCO_POINT: {
            auto p = static_cast<gco_point*>(*object);
            free_point(&p);
            *object = p;
            break;
        }
        case GCO_CONIC: {
            auto p = static_cast<gco_conic*>(*object);
            free_conic(&p);
            *object = p;
            break;
        }
        case GCO_STRING: {
            auto p = static_cast<gco_string*>(*object);
            free_string(&p);
            *object = p;
            break;
        }
        case GCO_PCURVE: {
            auto p = static_cast<gco_pcurve*>(*object);
            free_pcurve(&p);
            *object = p;
            break;
        }
        case GCO_PSURFACE: {
            auto p = static_cast<gco_psurface*>(*object);
            free_psurface(&p);
            *object = p;
            break;
        }
        default:
            break;
    }
}

gco_generator* create_generator(int code, ...) {
    auto generator = static_cast<gco_generator*>(gco_calloc(1, sizeof(gco_generator)));
    if (!generator) {
        gco_error(GCO_ERR_NO_MEMORY, "create_generator");
        return nullptr;
    }
    generator->gco_type = GCO_STRUCT_GENERATOR;
    if (code == 0) return generator;
    if (code == -1) {
        generator->object = create_point(-1);
        if (!generator->object) {
            std::free(generator);
            return nullptr;
        }
        generator->kind = GCO_POINT;
        return generator;
    }
    int kind = 0;
    void* holder = nullptr;
    if (code == 1200) {
        va_list args;
        va_start(args, code);
        kind = va_arg(args, int);
        holder = va_arg(args, void*);
        va_end(args);
    }
    if (code != 1200 || !is_generator_kind(kind)) {
        gco_error(GCO_ERR_BAD_CREATE, "create_generator");
        std::free(generator);
        return nullptr;
    }
    generator->kind = static_cast<int8_t>(kind);
    generator->object = copy_by_kind(kind, holder);
    if (!generator->object) gco_error(GCO_ERR_BAD_OBJECT, "create_generator");
    return generator;
}

gco_generator* copy_generator(gco_generator** holder) {
    if (check_gco_pointer(GCO_STRUCT_GENERATOR, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_generator");
        return nullptr;
    }
    gco_generator* source = *holder;
    if (source->kind == 0 && !source->object) return create_generator(0);
    if (!is_generator_kind(source->kind) || !source->object) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_generator");
        return nullptr;
    }
    auto copy = static_cast<gco_generator*>(gco_calloc(1, sizeof(gco_generator)));
    if (!copy) {
        gco_error(GCO_ERR_NO_MEMORY, "copy_generator");
        return nullptr;
    }
    copy->gco_type = GCO_STRUCT_GENERATOR;
    copy->kind = source->kind;
    copy->object = copy_by_kind(source->kind, &source->object);
    if (!copy->object) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_generator");
        std::free(copy);
        return nullptr;
    }
    return copy;
}

void free_generator(gco_generator** holder) {
    if (check_gco_pointer(GCO_STRUCT_GENERATOR, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_generator");
        return;
    }
    gco_generator* generator = *holder;
    if (generator->object) free_by_kind(generator->kind, &generator->object);
    std::free(generator);
    *holder = nullptr;
}
