// Material objects and their parameters: create, copy, free and dump.
#include "gco/objects/materials.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

namespace {

constexpr int max_items = 32767;

// Copy of text, an empty text for null; null only when memory runs out.
char* copy_text_or_empty(const char* text) { return gco_strdup(text ? text : ""); }

// Fills slots from a packed array of count values of the format. False when a
// text cannot be copied (the texts copied so far stay in the slots).
bool fill_from_packed(material_value* slots, int count, char format, const void* values) {
    auto bytes = static_cast<const unsigned char*>(values);
    for (int i = 0; i < count; ++i) {
        material_value& slot = slots[i];
        switch (format) {
            case 'c':
                std::memcpy(&slot.char_value, bytes + i, 1);
                break;
            case 'd':
                std::memcpy(&slot.double_value, bytes + 8 * static_cast<size_t>(i), 8);
                break;
            case 'f':
                std::memcpy(&slot.float_value, bytes + 4 * static_cast<size_t>(i), 4);
                break;
            case 'i':
                std::memcpy(&slot.int_value, bytes + 4 * static_cast<size_t>(i), 4);
                break;
            case 's':
                std::memcpy(&slot.short_value, bytes + 2 * static_cast<size_t>(i), 2);
                break;
            case 't': {
                const char* text = nullptr;
                std::memcpy(&text, bytes + sizeof(char*) * static_cast<size_t>(i), sizeof(char*));
                slot.text_value = copy_text_or_empty(text);
                if (!slot.text_value) return false;
                break;
            }
            default:
                return true;   // another format leaves the slots zero
        }
    }
    return true;
}

// Copies count slots of the format (texts duplicated). False when a text
// cannot be copied.
bool copy_slots(material_value* to, const material_value* from, int count, char format) {
    for (int i = 0; i < count; ++i) {
        if (format == 't') {
            to[i].text_value = copy_text_or_empty(from[i].text_value);
            if (!to[i].text_value) return false;
        } else {
            to[i] = from[i];
        }
    }
    return true;
}

// New parameter with the fields set and room for numitems zeroed slots; null
// (gco_error 6) when memory runs out.
material_parameter* new_parameter(char unknown, int32_t type, const char* ctype, char format, int numitems) {
    auto record = static_cast<material_parameter*>(gco_calloc(1, sizeof(material_parameter)));
    if (!record) {
        gco_error(GCO_ERR_NO_MEMORY, "create_material_parameter");
        return nullptr;
    }
    record->unknown = unknown;
    record->type = type;
    record->format = format;
    record->numitems = static_cast<int16_t>(numitems);
    record->ctype = copy_text_or_empty(ctype);
    if (numitems > 0) record->item = static_cast<material_value*>(gco_calloc(static_cast<size_t>(numitems),
                                                                             sizeof(material_value)));
    if (!record->ctype || (numitems > 0 && !record->item)) {
        gco_error(GCO_ERR_NO_MEMORY, "create_material_parameter");
        free_material_parameter(&record);
        return nullptr;
    }
    return record;
}

// Parameter array of a new material: for code 3501 deep copies, for 3502 the
// given pointers. False (reported) when a parameter is missing or memory runs out.
bool fill_parameters(material_parameter*** target, int count, material_parameter** given, bool take_over) {
    if (count <= 0) return true;
    if (!given) {
        gco_error(GCO_ERR_NULL_POINTER, "create_material");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!given[i]) {
            gco_error(GCO_ERR_NULL_POINTER, "create_material");
            return false;
        }
    }
    *target = static_cast<material_parameter**>(gco_calloc(static_cast<size_t>(count), sizeof(material_parameter*)));
    if (!*target) {
        gco_error(GCO_ERR_NO_MEMORY, "create_material");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        (*target)[i] = take_over ? given[i] : create_material_parameter(3602, given[i]);
        if (!(*target)[i]) return false;
    }
    return true;
}

void print_parameters(const char* list_name, int count, material_parameter* const* parameters) {
    if (!parameters) return;
    for (int p = 0; p < count; ++p) {
        const material_parameter* rd = parameters[p];
        if (!rd) continue;
        log_info("<char>         rd->%s[%d]->unknown = %c\n", list_name, p, rd->unknown);
        log_info("<int>          rd->%s[%d]->type = %d\n", list_name, p, static_cast<int>(rd->type));
        log_info("<char*>        rd->%s[%d]->ctype = %s\n", list_name, p, rd->ctype ? rd->ctype : "");
        log_info("<char>         rd->%s[%d]->format = %c\n", list_name, p, rd->format);
        log_info("<short>        rd->%s[%d]->numitems = %d\n", list_name, p, static_cast<int>(rd->numitems));
        if (!rd->item) continue;
        for (int i = 0; i < rd->numitems; ++i) {
            const material_value& v = rd->item[i];
            switch (rd->format) {
                case 'c':
                    log_info("<char>         rd->%s[%d]->item[%d].char_value = %c\n", list_name, p, i, v.char_value);
                    break;
                case 'd':
                    log_info("<double>       rd->%s[%d]->item[%d].double_value = %g\n", list_name, p, i,
                             v.double_value);
                    break;
                case 'f':
                    log_info("<float>        rd->%s[%d]->item[%d].float_value = %g\n", list_name, p, i,
                             static_cast<double>(v.float_value));
                    break;
                case 'i':
                    log_info("<int>          rd->%s[%d]->item[%d].int_value = %d\n", list_name, p, i,
                             static_cast<int>(v.int_value));
                    break;
                case 's':
                    log_info("<short>        rd->%s[%d]->item[%d].short_value = %d\n", list_name, p, i,
                             static_cast<int>(v.short_value));
                    break;
                case 't':
                    log_info("<char*>        rd->%s[%d]->item[%d].text_value = %s\n", list_name, p, i,
                             v.text_value ? v.text_value : "");
                    break;
                default:
                    break;
            }
        }
    }
}

}  // namespace

// ================================================================ parameters

material_parameter* create_material_parameter(int code, ...) {
    va_list args;
    va_start(args, code);
    material_parameter* record = nullptr;
    switch (static_cast<int16_t>(code)) {
        case 0:
        case -1:
            record = new_parameter('u', 0, "", 'c', 0);
            break;
        case 3601: {
            const char unknown = static_cast<char>(va_arg(args, int));
            const int32_t type = va_arg(args, int);
            const char* ctype = va_arg(args, const char*);
            const char format = static_cast<char>(va_arg(args, int));
            const int numitems = va_arg(args, int);
            const void* values = va_arg(args, const void*);
            if (numitems < 0 || numitems > max_items) {
                gco_error(GCO_ERR_BAD_CREATE, "create_material_parameter");
                break;
            }
            if (numitems > 0 && !values) {
                gco_error(GCO_ERR_NULL_POINTER, "create_material_parameter");
                break;
            }
            record = new_parameter(unknown, type, ctype, format, numitems);
            if (record && !fill_from_packed(record->item, numitems, format, values)) {
                gco_error(GCO_ERR_NO_MEMORY, "create_material_parameter");
                free_material_parameter(&record);
            }
            break;
        }
        case 3602: {
            const material_parameter* source = va_arg(args, const material_parameter*);
            if (!source || source->numitems < 0 || (source->numitems > 0 && !source->item)) {
                gco_error(GCO_ERR_NULL_POINTER, "create_material_parameter");
                break;
            }
            record = new_parameter(source->unknown, source->type, source->ctype, source->format, source->numitems);
            if (record && !copy_slots(record->item, source->item, source->numitems, source->format)) {
                gco_error(GCO_ERR_NO_MEMORY, "create_material_parameter");
                free_material_parameter(&record);
            }
            break;
        }
        default:
            record = static_cast<material_parameter*>(gco_calloc(1, sizeof(material_parameter)));
            if (!record)
                gco_error(GCO_ERR_NO_MEMORY, "create_material_parameter");
            else
                gco_error(GCO_ERR_BAD_CREATE, "create_material_parameter");
            break;
    }
    va_end(args);
    return record;
}

void free_material_parameter(material_parameter** holder) {
    if (!holder || !*holder) return;
    material_parameter* record = *holder;
    std::free(record->ctype);
    if (record->format == 't' && record->item) {
        for (int i = 0; i < record->numitems; ++i) std::free(record->item[i].text_value);
    }
    std::free(record->item);
    std::free(record);
    *holder = nullptr;
}

// ================================================================= materials

material* create_material(int code, const char* name, const char* family, int type, int num_analysis,
                          material_parameter** analysis, int num_render, material_parameter** render) {
    auto object = static_cast<material*>(gco_calloc(1, sizeof(material)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_material");
        return nullptr;
    }
    object->object_type = GCO_MATERIAL;
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code != 0 && short_code != -1 && short_code != 3501 && short_code != 3502) {
        gco_error(GCO_ERR_BAD_CREATE, "create_material");
        return object;
    }
    const bool full = short_code == 3501 || short_code == 3502;
    if (full && (num_analysis < 0 || num_render < 0)) {
        gco_error(GCO_ERR_BAD_CREATE, "create_material");
        std::free(object);
        return nullptr;
    }
    object->name = copy_text_or_empty(full ? name : nullptr);
    object->family = copy_text_or_empty(full ? family : nullptr);
    if (!object->name || !object->family) {
        gco_error(GCO_ERR_NO_MEMORY, "create_material");
        free_material(&object);
        return nullptr;
    }
    if (!full) return object;

    object->type = static_cast<int16_t>(type);
    const bool take_over = short_code == 3502;
    bool filled = fill_parameters(&object->analysis, num_analysis, analysis, take_over);
    if (filled) object->num_analysis_parameters = num_analysis;
    filled = filled && fill_parameters(&object->render, num_render, render, take_over);
    if (filled) object->num_render_parameters = num_render;
    if (!filled) {
        // Parameters given over with 3502 go back to the caller: drop the
        // arrays only. Copies made for 3501 are freed with the material.
        if (take_over) {
            std::free(object->analysis);
            std::free(object->render);
            object->analysis = object->render = nullptr;
            object->num_analysis_parameters = object->num_render_parameters = 0;
        } else {
            // A partly filled array holds copies up to its first null entry.
            if (!object->num_analysis_parameters && object->analysis) object->num_analysis_parameters = num_analysis;
            if (!object->num_render_parameters && object->render) object->num_render_parameters = num_render;
        }
        free_material(&object);
        return nullptr;
    }
    return object;
}

material* copy_material(material** holder) {
    if (check_gco_pointer(GCO_MATERIAL, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_material");
        return nullptr;
    }
    const material* source = *holder;
    material* copy = check_null_structure(GCO_MATERIAL, holder) != 0
                         ? create_material(3501, source->name, source->family, source->type,
                                           source->num_analysis_parameters, source->analysis,
                                           source->num_render_parameters, source->render)
                         : create_material(0);
    if (check_gco_pointer(GCO_MATERIAL, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_material");
    return copy;
}

void free_material(material** holder) {
    if (!holder || !*holder) return;
    material* object = *holder;
    std::free(object->name);
    std::free(object->family);
    if (object->analysis) {
        for (int i = 0; i < object->num_analysis_parameters; ++i) free_material_parameter(&object->analysis[i]);
    }
    if (object->render) {
        for (int i = 0; i < object->num_render_parameters; ++i) free_material_parameter(&object->render[i]);
    }
    std::free(object->analysis);
    std::free(object->render);
    std::free(object);
    *holder = nullptr;
}

void print_material(const material* object) {
    if (!object) return;
    log_info("----------- GCO MATERIAL OBJECT STRUCTURE ------------\n");
    log_info("<char*>        rd->name = %s\n", object->name ? object->name : "");
    log_info("<char*>        rd->family = %s\n", object->family ? object->family : "");
    log_info("<short>        rd->type = %d\n", static_cast<int>(object->type));
    log_info("<int>          rd->num_analysis_parameters = %d\n", static_cast<int>(object->num_analysis_parameters));
    print_parameters("analysis", object->num_analysis_parameters, object->analysis);
    log_info("<int>          rd->num_render_parameters = %d\n", static_cast<int>(object->num_render_parameters));
    print_parameters("render", object->num_render_parameters, object->render);
    log_info("---------------------- END ---------------------------\n");
}
