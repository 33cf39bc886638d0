// Attribute lists: creation and change of whole lists, the rows of one entity,
// the value helpers of the solid checks, and the typed adders.
//
// Sections, in order: row helpers (copy, free, names); whole lists; rows of one
// entity; value resizing and double values; typed adders; fillet point release.
#include "gco/attribute_list.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/fillet_point.h"

namespace {

constexpr int max_attribute_count = INT16_MAX;   // rows and values are counted in 16 bits
constexpr int32_t vis_mask_key = 1;              // "VIEW ENT VIS BITMASK": cell 0 nbits, later cells masks

// ---------------------------------------------------------------- row helpers

void set_row_name(gco_attribute& row, const char* name) {
    size_t length = name ? strnlen(name, GCO_ATTRIBUTE_NAME_SIZE - 1) : 0;
    if (length) std::memcpy(row.name, name, length);
    row.name[length] = '\0';
}

// True when part lies inside the one allocation of a packed list (see the
// header): it goes with the list and is never freed or reallocated alone.
bool in_packed_list(const gco_attribute_list* list, const void* part) {
    if (!list || list->packed_bytes == 0 || !part) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(list);
    const uintptr_t at = reinterpret_cast<uintptr_t>(part);
    return at >= base && at - base < list->packed_bytes;
}

// Frees a row array, value array or text of list (null for a row of no list)
// unless it lies in the list's packed allocation.
void free_list_part(const gco_attribute_list* list, void* part) {
    if (!in_packed_list(list, part)) std::free(part);
}

// Frees the texts of a 't' row and the value array; leaves num_values alone.
// In a key-1 row only the mask cells (1 onwards) are owned; cell 0 is nbits.
// The row a reader makes has type 'i' and its mask in cell 1: the list owns
// that mask too, so it is freed here rather than leaked with every view.
// list is the row's list (null for a row of no list).
void free_row_cells(gco_attribute& row, const gco_attribute_list* list = nullptr) {
    if (!row.values) return;
    if (row.value_type == 't') {
        for (int i = row.key == vis_mask_key ? 1 : 0; i < row.num_values; ++i) free_list_part(list, row.values[i].t);
    } else if (row.key == vis_mask_key && row.value_type == 'i' && row.num_values >= 2) {
        free_list_part(list, row.values[1].mask);
    }
    free_list_part(list, row.values);
    row.values = nullptr;
}

void free_row_values(gco_attribute& row, const gco_attribute_list* list = nullptr) {
    free_row_cells(row, list);
    row.num_values = 0;
}

void free_list(gco_attribute_list* list) {
    if (!list) return;
    if (list->attributes) {
        for (int i = 0; i < list->num_attributes; ++i) free_row_cells(list->attributes[i], list);
        free_list_part(list, list->attributes);
    }
    std::free(list);
}

// New copy of a key-1 visibility mask of nbits bits, or null for a null mask.
// Sets *failed when memory runs out.
unsigned char* copy_vis_mask(const unsigned char* mask, int32_t nbits, bool* failed) {
    if (!mask) return nullptr;
    size_t bytes = nbits >= 0 ? static_cast<size_t>(nbits) / 8 + 1 : 0;
    auto copy = static_cast<unsigned char*>(gco_calloc(bytes ? bytes : 1, 1));
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, mask, bytes);
    return copy;
}

// Fills dest (owning nothing yet) with a deep copy of source. Numeric cells are
// copied whole, so the mixed cells of a key-2 row survive; texts are copied; a
// key-1 row gets its own mask buffers and type 't' when it has mask cells. A
// source row without values gives a row without a value array. False when
// memory runs out; dest then owns nothing.
bool copy_row(gco_attribute& dest, const gco_attribute& source) {
    dest.kind = source.kind;
    dest.key = source.key;
    set_row_name(dest, source.name);
    dest.value_type = source.value_type;
    dest.num_values = 0;
    dest.values = nullptr;
    const int count = source.num_values;
    if (count <= 0 || !source.values) return true;

    dest.values = static_cast<gco_attribute_value*>(gco_calloc(static_cast<size_t>(count), sizeof(gco_attribute_value)));
    if (!dest.values) return false;
    dest.num_values = static_cast<int16_t>(count);

    bool failed = false;
    if (source.key == vis_mask_key) {
        dest.values[0] = source.values[0];
        dest.value_type = count > 1 ? 't' : 'i';
        for (int i = 1; i < count && !failed; ++i)
            dest.values[i].mask = copy_vis_mask(source.values[i].mask, source.values[0].i, &failed);
    } else if (source.value_type == 't') {
        for (int i = 0; i < count && !failed; ++i) {
            if (!source.values[i].t) continue;
            dest.values[i].t = gco_strdup(source.values[i].t);
            failed = !dest.values[i].t;
        }
    } else if (std::strchr("csifd", source.value_type) && source.value_type != '\0') {
        std::memcpy(dest.values, source.values, static_cast<size_t>(count) * sizeof(gco_attribute_value));
    }
    if (failed) {
        free_row_values(dest);
        return false;
    }
    return true;
}

// The list's row array grown to new_count rows, its first old_count rows
// kept: a packed row array stays in the list's allocation and the rows move
// to an array of their own (their values and texts stay where they are);
// another is reallocated. Null when memory runs out, the list then unchanged.
gco_attribute* grown_row_array(gco_attribute_list* list, int old_count, size_t new_count) {
    const size_t bytes = new_count * sizeof(gco_attribute);
    if (in_packed_list(list, list->attributes)) {
        auto* grown = static_cast<gco_attribute*>(gco_malloc(bytes));
        if (grown) std::memcpy(grown, list->attributes, static_cast<size_t>(old_count) * sizeof(gco_attribute));
        return grown;
    }
    return static_cast<gco_attribute*>(list->attributes ? gco_realloc(list->attributes, bytes) : gco_malloc(bytes));
}

// Appends copies of rows to the list. All copies are made before the row array
// moves, so rows may point into the list itself. On failure the list is left
// as it was. Returns 0, GCO_ERR_NO_MEMORY, or GCO_ERR_BAD_MODIFY when the list
// would pass 32767 rows.
int append_row_copies(gco_attribute_list* list, const std::vector<const gco_attribute*>& rows) {
    if (rows.empty()) return 0;
    const int old_count = list->num_attributes > 0 ? list->num_attributes : 0;
    const size_t new_count = static_cast<size_t>(old_count) + rows.size();
    if (new_count > static_cast<size_t>(max_attribute_count)) return GCO_ERR_BAD_MODIFY;

    std::vector<gco_attribute> copies(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!copy_row(copies[i], *rows[i])) {
            for (size_t j = 0; j < i; ++j) free_row_cells(copies[j]);
            return GCO_ERR_NO_MEMORY;
        }
    }
    gco_attribute* grown = grown_row_array(list, old_count, new_count);
    if (!grown) {
        for (auto& row : copies) free_row_cells(row);
        return GCO_ERR_NO_MEMORY;
    }
    std::memcpy(grown + old_count, copies.data(), rows.size() * sizeof(gco_attribute));
    list->attributes = grown;
    list->num_attributes = static_cast<int16_t>(new_count);
    return 0;
}

std::vector<const gco_attribute*> all_rows(const gco_attribute_list* list) {
    std::vector<const gco_attribute*> rows;
    if (list && list->attributes)
        for (int i = 0; i < list->num_attributes; ++i) rows.push_back(&list->attributes[i]);
    return rows;
}

// Appends the rows of the other holder's list (modify_attributes code 99).
// Returns 0 or the GCO error code it reported.
int append_list(gco_attribute_list** holder, gco_attribute_list** other) {
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
        return GCO_ERR_BAD_OBJECT;
    }
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, other) != 0) {
        gco_error(GCO_ERR_NULL_POINTER, "modify_attributes");
        return GCO_ERR_NULL_POINTER;
    }
    int status = append_row_copies(*holder, all_rows(*other));
    if (status != 0) gco_error(status, "modify_attributes");
    return status;
}

// The list of entity id, or null.
gco_attribute_list* entity_list(gco_data* slots, int id) {
    if (!slots || id < 0) return nullptr;
    return slots[id].attributes;
}

// Row index of entity id, or null when there is no such row.
gco_attribute* entity_row(gco_data* slots, int id, int index) {
    gco_attribute_list* list = entity_list(slots, id);
    if (!list || !list->attributes || index < 0 || index >= list->num_attributes) return nullptr;
    return &list->attributes[index];
}

// Copies the cells of a row of the given type into out (see get_int_attribute_values).
template <typename T>
int get_row_values(gco_data* slots, int id, int index, char value_type, int* count, T* out,
                   T gco_attribute_value::*member) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || row->value_type != value_type || !count) return -1;
    const int available = (row->values && row->num_values > 0) ? row->num_values : 0;
    const int room = *count;
    const int copied = room < available ? (room > 0 ? room : 0) : available;
    if (copied > 0 && !out) return -1;
    for (int i = 0; i < copied; ++i) out[i] = row->values[i].*member;
    if (room < available) return -1;
    *count = available;
    return 0;
}

}  // namespace

// ================================================================ whole lists

gco_attribute_list* create_attributes(int code, ...) {
    auto list = static_cast<gco_attribute_list*>(gco_malloc(sizeof(gco_attribute_list)));
    if (!list) {
        gco_error(GCO_ERR_NO_MEMORY, "create_attributes");
        return nullptr;
    }
    list->num_attributes = 0;
    list->packed_bytes = 0;
    list->attributes = nullptr;
    if (code == 0 || code == -1) return list;
    if (code != 1900 && code != 1901 && code != 1902) {
        std::free(list);
        gco_error(GCO_ERR_BAD_CREATE, "create_attributes");
        return nullptr;
    }

    va_list args;
    va_start(args, code);
    int row_count = va_arg(args, int);
    int error = 0;
    if (row_count > max_attribute_count) error = GCO_ERR_BAD_CREATE;
    if (row_count < 0) row_count = 0;

    const gco_attribute* source_rows = nullptr;
    if (!error && code == 1901) {
        source_rows = va_arg(args, const gco_attribute*);
        if (row_count > 0 && !source_rows) error = GCO_ERR_NULL_POINTER;
    }
    if (!error) {
        // A list made by these codes has a row array also when it has no rows.
        list->attributes = static_cast<gco_attribute*>(
            gco_calloc(row_count > 0 ? static_cast<size_t>(row_count) : 1, sizeof(gco_attribute)));
        if (!list->attributes) error = GCO_ERR_NO_MEMORY;
        else list->num_attributes = static_cast<int16_t>(row_count);
    }

    for (int r = 0; r < row_count && !error; ++r) {
        gco_attribute& row = list->attributes[r];
        if (code == 1901) {
            if (!copy_row(row, source_rows[r])) error = GCO_ERR_NO_MEMORY;
            continue;
        }
        row.key = va_arg(args, int);
        row.kind = static_cast<char>(va_arg(args, int));
        set_row_name(row, va_arg(args, const char*));
        row.value_type = static_cast<char>(va_arg(args, int));
        int value_count = va_arg(args, int);
        const void* source_values = code == 1902 ? va_arg(args, const void*) : nullptr;
        if (value_count > max_attribute_count) {
            error = GCO_ERR_BAD_CREATE;
            break;
        }
        if (value_count < 0) value_count = 0;
        if (code == 1900 && value_count == 0) continue;   // no value array
        if (code == 1902 && value_count > 0 && !source_values) {
            error = GCO_ERR_NULL_POINTER;
            break;
        }
        row.values = static_cast<gco_attribute_value*>(
            gco_calloc(value_count > 0 ? static_cast<size_t>(value_count) : 1, sizeof(gco_attribute_value)));
        if (!row.values) {
            error = GCO_ERR_NO_MEMORY;
            break;
        }
        row.num_values = static_cast<int16_t>(value_count);
        gco_attribute_value* cells = row.values;
        for (int v = 0; v < value_count && !error; ++v) {
            switch (row.value_type) {
                case 'c':
                    cells[v].c = code == 1900 ? static_cast<char>(va_arg(args, int))
                                              : static_cast<const char*>(source_values)[v];
                    break;
                case 's':
                    cells[v].s = code == 1900 ? static_cast<int16_t>(va_arg(args, int))
                                              : static_cast<const int16_t*>(source_values)[v];
                    break;
                case 'i':
                    cells[v].i = code == 1900 ? va_arg(args, int) : static_cast<const int32_t*>(source_values)[v];
                    break;
                case 'f':
                    cells[v].f = code == 1900 ? static_cast<float>(va_arg(args, double))
                                              : static_cast<const float*>(source_values)[v];
                    break;
                case 'd':
                    cells[v].d = code == 1900 ? va_arg(args, double) : static_cast<const double*>(source_values)[v];
                    break;
                case 't': {
                    const char* text = code == 1900 ? va_arg(args, const char*)
                                                    : static_cast<const char* const*>(source_values)[v];
                    cells[v].t = gco_strdup(text ? text : "");
                    if (!cells[v].t) error = GCO_ERR_NO_MEMORY;
                    break;
                }
                default:
                    break;   // other type letters store no values
            }
        }
    }
    va_end(args);

    if (error) {
        free_list(list);
        gco_error(error, "create_attributes");
        return nullptr;
    }
    return list;
}

gco_attribute_list* modify_attributes(gco_attribute_list** holder, int code, ...) {
    if (!holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
        return nullptr;
    }
    va_list args;
    va_start(args, code);
    switch (code) {
        case 61: {   // '=' replace by a copy of another list
            gco_attribute_list** other = va_arg(args, gco_attribute_list**);
            if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, other) != 0) {
                gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
                break;
            }
            // Copy before freeing: the other holder may hold this very list.
            gco_attribute_list* copy = copy_attributes(other);
            if (!copy) break;
            if (*holder) free_list(*holder);
            *holder = copy;
            break;
        }
        case 99:   // 'c' append the rows of another list
            append_list(holder, va_arg(args, gco_attribute_list**));
            break;
        case 101: {   // 'e' append one row
            const gco_attribute* row = va_arg(args, const gco_attribute*);
            if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
                gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
                break;
            }
            if (!row) {
                gco_error(GCO_ERR_NULL_POINTER, "modify_attributes");
                break;
            }
            int status = append_row_copies(*holder, {row});
            if (status != 0) gco_error(status, "modify_attributes");
            break;
        }
        case 103: {   // 'g' remove every row with a key
            const int32_t key = va_arg(args, int);
            if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
                gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
                va_end(args);
                return nullptr;
            }
            std::vector<const gco_attribute*> kept;
            for (const gco_attribute* row : all_rows(*holder))
                if (row->key != key) kept.push_back(row);
            gco_attribute_list* rebuilt = create_attributes(0);
            if (!rebuilt) break;
            int status = append_row_copies(rebuilt, kept);
            if (status != 0) {
                gco_error(status, "modify_attributes");
                free_list(rebuilt);
                break;
            }
            free_list(*holder);
            *holder = rebuilt;
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_MODIFY, "modify_attributes");
            break;
    }
    va_end(args);
    if ((code == 61 || code == 103) && check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0)
        gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
    return *holder;
}

int add_entity_attributes(gco_data* slots, int id, gco_attribute_list* list) {
    if (!slots || id < 0) return -1;
    gco_attribute_list** holder = &slots[id].attributes;
    if (*holder) return append_list(holder, &list) == 0 ? 0 : -1;
    modify_attributes(holder, 61, &list);
    return *holder ? 0 : -1;
}

gco_attribute_list* copy_attributes(gco_attribute_list** holder) {
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_attributes");
        return nullptr;
    }
    const gco_attribute_list* source = *holder;
    gco_attribute_list* copy = check_null_structure(GCO_STRUCT_ATTRIBUTES, holder) != 0
                                   ? create_attributes(1901, static_cast<int>(source->num_attributes),
                                                       source->attributes)
                                   : create_attributes(0);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_attributes");
    return copy;
}

int merge_attributes(gco_attribute_list** target, gco_attribute_list** source) {
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, target) != 0 ||
        check_gco_pointer(GCO_STRUCT_ATTRIBUTES, source) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "merge_attributes");
        return -1;
    }
    const std::vector<const gco_attribute*> existing = all_rows(*target);
    std::vector<const gco_attribute*> added;
    for (const gco_attribute* row : all_rows(*source)) {
        bool duplicate = false;
        for (const gco_attribute* old : existing) {
            if (old->key == row->key && std::strncmp(old->name, row->name, GCO_ATTRIBUTE_NAME_SIZE) == 0) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) added.push_back(row);
    }
    int status = append_row_copies(*target, added);
    if (status != 0) {
        gco_error(status, "merge_attributes");
        return -1;
    }
    return 0;
}

void free_attributes(gco_attribute_list** holder) {
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_attributes");
        return;
    }
    free_list(*holder);
    *holder = nullptr;
}

void free_attribute(gco_attribute* row) {
    if (!row) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_attribute");
        return;
    }
    free_row_values(*row);
}

// ========================================================= rows of one entity

int find_attribute_by_key(gco_data* slots, int id, int key, int* index) {
    int found = -1;
    if (find_next_attribute_by_key(slots, id, key, &found) != 0) return -1;
    if (index) *index = found;
    return 0;
}

int find_next_attribute_by_key(gco_data* slots, int id, int key, int* index) {
    gco_attribute_list* list = entity_list(slots, id);
    if (!list || !list->attributes || !index) return -1;
    for (int i = *index < 0 ? 0 : *index + 1; i < list->num_attributes; ++i) {
        if (list->attributes[i].key == key) {
            *index = i;
            return 0;
        }
    }
    return -1;
}

int delete_attribute(gco_data* slots, int id, int index) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row) return -1;
    gco_attribute_list* list = slots[id].attributes;
    free_row_values(*row, list);
    const int count = list->num_attributes;
    std::memmove(&list->attributes[index], &list->attributes[index + 1],
                 static_cast<size_t>(count - index - 1) * sizeof(gco_attribute));
    list->num_attributes = static_cast<int16_t>(count - 1);
    if (list->num_attributes == 0) {
        free_list_part(list, list->attributes);
        list->attributes = nullptr;
    }
    return 0;
}

int get_attribute_value_count(gco_data* slots, int id, int index, int* count) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || !count) return -1;
    *count = row->num_values;
    return 0;
}

int get_attribute_row_info(gco_data* slots, int id, int index, int32_t* key, char* value_type, int* count) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || !key || !value_type || !count) return -1;
    *key = row->key;
    *value_type = row->value_type;
    *count = row->num_values;
    return 0;
}

int find_int_attribute_row(gco_data* slots, int id, int key, int32_t value) {
    int index = -1;
    while (find_next_attribute_by_key(slots, id, key, &index) == 0) {
        int count = 1;
        int32_t found = 0;
        if (get_int_attribute_values(slots, id, index, &count, &found) == 0 && count == 1 && found == value)
            return index;
    }
    return -1;
}

int get_int_attribute_values(gco_data* slots, int id, int index, int* count, int32_t* values) {
    return get_row_values(slots, id, index, 'i', count, values, &gco_attribute_value::i);
}

int get_text_attribute_values(gco_data* slots, int id, int index, int* count, char** texts) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || row->value_type != 't' || row->key == vis_mask_key || !count) return -1;
    const int available = (row->values && row->num_values > 0) ? row->num_values : 0;
    const int room = *count;
    const int copied = room < available ? (room > 0 ? room : 0) : available;
    if (copied > 0 && !texts) return -1;
    for (int i = 0; i < copied; ++i) {
        texts[i] = nullptr;
        if (!row->values[i].t) continue;
        texts[i] = gco_strdup(row->values[i].t);
        if (!texts[i]) {
            for (int j = 0; j < i; ++j) {
                std::free(texts[j]);
                texts[j] = nullptr;
            }
            return -1;
        }
    }
    if (room < available) return -1;
    *count = available;
    return 0;
}

int set_text_attribute_values(gco_data* slots, int id, int index, int n, const char* const* texts) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || row->key == vis_mask_key) return -1;
    if (n < 0) n = 0;
    if (n > 0 && !texts) return -1;
    if (resize_attribute_values(slots, id, index, n, 't') != 0) return -1;
    if (n > 0 && !row->values) return -1;
    const gco_attribute_list* list = entity_list(slots, id);
    for (int i = n; i < row->num_values && row->values; ++i) {
        free_list_part(list, row->values[i].t);
        row->values[i].t = nullptr;
    }
    row->num_values = static_cast<int16_t>(n);
    int status = 0;
    for (int i = 0; i < n; ++i) {
        const char* text = texts[i] ? texts[i] : "";
        const size_t length = std::strlen(text);
        char*& cell = row->values[i].t;
        if (cell && std::strlen(cell) >= length) {
            std::memmove(cell, text, length + 1);
            continue;
        }
        char* copy = gco_strdup(text);
        if (!copy) {
            status = -1;   // the cell keeps its old text
            continue;
        }
        free_list_part(list, cell);
        cell = copy;
    }
    return status;
}

char* copy_text_attribute_by_key(gco_data* slots, int id, int key) {
    gco_attribute_list* list = entity_list(slots, id);
    if (!list || !list->attributes || key == vis_mask_key) return nullptr;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& row = list->attributes[i];
        if (row.key != key || row.value_type != 't') continue;
        if (row.num_values < 1 || !row.values) return nullptr;
        return gco_strdup(row.values[0].t);
    }
    return nullptr;
}

// ============================================= value resizing, double values

int resize_attribute_values(gco_data* slots, int id, int index, int n, char value_type) {
    gco_attribute* row = entity_row(slots, id, index);
    if (!row || row->value_type != value_type) return -1;
    if (row->num_values >= n) return 0;
    if (n > max_attribute_count) return -1;
    auto cells = static_cast<gco_attribute_value*>(gco_calloc(static_cast<size_t>(n), sizeof(gco_attribute_value)));
    if (!cells) return -1;
    free_row_cells(*row, entity_list(slots, id));
    row->values = cells;
    return 0;
}

int get_attribute_doubles(gco_data* slots, int id, int index, int* count, double* values) {
    return get_row_values(slots, id, index, 'd', count, values, &gco_attribute_value::d);
}

int set_attribute_doubles(gco_data* slots, int id, int index, int count, const double* values) {
    if (count < 0) count = 0;
    if (count > 0 && !values) return -1;
    if (resize_attribute_values(slots, id, index, count, 'd') != 0) return -1;
    gco_attribute* row = entity_row(slots, id, index);
    if (count > 0 && !row->values) return -1;
    for (int i = 0; i < count; ++i) row->values[i].d = values[i];
    if (count > row->num_values) row->num_values = static_cast<int16_t>(count);
    return 0;
}

// ============================================================== typed adders

namespace {

// A packed list (see the header) of one row with count cells of value_type
// 'i', 'd' or 't' from values (int32_t, double or const char* elements; a null
// text is an empty one), holding what create_attributes(1902, 1, key, kind,
// name, value_type, count, values) would hold. Null when the row is not one to
// pack (a visibility-mask row, a count out of range, no values for a positive
// count, a list too long for packed_bytes) or memory runs out: the caller
// then makes the list the usual way, which reports any error.
gco_attribute_list* packed_row_list(int key, char kind, const char* name, char value_type, int count,
                                    const void* values) {
    if (key == vis_mask_key || count > max_attribute_count || (count > 0 && !values)) return nullptr;
    if (count < 0) count = 0;
    // A row's value array is allocated also for no values.
    const size_t cells = count > 0 ? static_cast<size_t>(count) : 1;
    size_t text_bytes = 0;
    if (value_type == 't') {
        for (int v = 0; v < count; ++v) {
            const char* text = static_cast<const char* const*>(values)[v];
            text_bytes += (text ? std::strlen(text) : 0) + 1;
        }
    }
    const size_t bytes =
        sizeof(gco_attribute_list) + sizeof(gco_attribute) + cells * sizeof(gco_attribute_value) + text_bytes;
    if (bytes > UINT16_MAX) return nullptr;
    auto* block = static_cast<unsigned char*>(gco_calloc(1, bytes));
    if (!block) return nullptr;
    auto* list = reinterpret_cast<gco_attribute_list*>(block);
    auto* row = reinterpret_cast<gco_attribute*>(block + sizeof(gco_attribute_list));
    auto* cell = reinterpret_cast<gco_attribute_value*>(block + sizeof(gco_attribute_list) + sizeof(gco_attribute));
    char* text_at = reinterpret_cast<char*>(cell + cells);
    list->num_attributes = 1;
    list->packed_bytes = static_cast<uint16_t>(bytes);
    list->attributes = row;
    row->key = key;
    row->kind = kind;
    set_row_name(*row, name);
    row->value_type = value_type;
    row->num_values = static_cast<int16_t>(count);
    row->values = cell;
    for (int v = 0; v < count; ++v) {
        if (value_type == 'i') {
            cell[v].i = static_cast<const int32_t*>(values)[v];
        } else if (value_type == 'd') {
            cell[v].d = static_cast<const double*>(values)[v];
        } else {
            const char* text = static_cast<const char* const*>(values)[v];
            const size_t length = text ? std::strlen(text) : 0;
            if (length) std::memcpy(text_at, text, length);
            text_at[length] = '\0';
            cell[v].t = text_at;
            text_at += length + 1;
        }
    }
    return list;
}

// A one-row list of count values of value_type ('i', 'd' or 't', as
// packed_row_list): packed when it can be, else by create_attributes (1902).
gco_attribute_list* one_row_list(int key, char kind, const char* name, char value_type, int count,
                                 const void* values) {
    gco_attribute_list* list = packed_row_list(key, kind, name, value_type, count, values);
    return list ? list : create_attributes(1902, 1, key, kind, name, value_type, count, values);
}

// Adds a one-row list to the entity and frees it: 0, or -1 when the list could
// not be made or added.
int add_single_row(gco_data* slots, int id, gco_attribute_list* row_list) {
    if (!row_list) return -1;
    // An entity without a list takes the new one as it is: a copy would be
    // the same rows.
    if (slots && id >= 0 && !slots[id].attributes) {
        slots[id].attributes = row_list;
        return 0;
    }
    int status = add_entity_attributes(slots, id, row_list);
    free_attributes(&row_list);
    return status;
}

// Adds a row of count values of value_type ('i', 'd' or 't', as
// packed_row_list) to the entity: what add_single_row(slots, id,
// one_row_list(...)) adds. An entity that has a list gets the row appended
// in place, with its own value array, instead of through a one-row list that
// is copied and freed: the analyses add many rows to entities that already
// hold some. The row is the same as the copy would be, and the failures are
// the same (a list that is no list, one that would pass 32767 rows, memory).
int add_value_row(gco_data* slots, int id, int key, char kind, const char* name, char value_type, int count,
                  const void* values) {
    gco_attribute_list** holder = &slots[id].attributes;
    if (!*holder || (value_type != 'i' && value_type != 'd') || key == vis_mask_key || count < 1 ||
        count > max_attribute_count || !values)
        return add_single_row(slots, id, one_row_list(key, kind, name, value_type, count, values));
    if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "modify_attributes");
        return -1;
    }
    gco_attribute_list* list = *holder;
    const int old_count = list->num_attributes > 0 ? list->num_attributes : 0;
    if (old_count + 1 > max_attribute_count) {
        gco_error(GCO_ERR_BAD_MODIFY, "modify_attributes");
        return -1;
    }
    gco_attribute row{};
    row.kind = kind;
    row.key = key;
    set_row_name(row, name);
    row.value_type = value_type;
    row.values = static_cast<gco_attribute_value*>(gco_calloc(static_cast<size_t>(count), sizeof(gco_attribute_value)));
    if (!row.values) {
        gco_error(GCO_ERR_NO_MEMORY, "modify_attributes");
        return -1;
    }
    row.num_values = static_cast<int16_t>(count);
    for (int v = 0; v < count; ++v) {
        if (value_type == 'i') row.values[v].i = static_cast<const int32_t*>(values)[v];
        else row.values[v].d = static_cast<const double*>(values)[v];
    }
    gco_attribute* grown = grown_row_array(list, old_count, static_cast<size_t>(old_count) + 1);
    if (!grown) {
        std::free(row.values);
        gco_error(GCO_ERR_NO_MEMORY, "modify_attributes");
        return -1;
    }
    grown[old_count] = row;
    list->attributes = grown;
    list->num_attributes = static_cast<int16_t>(old_count + 1);
    return 0;
}

bool valid_kind(char kind, const char* function_line) {
    if (kind == ATTR_KNOWN || kind == ATTR_UNKNOWN) return true;
    log_error("ERROR: Invalid 'unknown' flag supplied '%c'\n", kind);
    log_error("     :  Must be ATTR_UNKNOWN or ATTR_KNOWN\n");
    log_error("%s", function_line);
    return false;
}

}  // namespace

// The adders of one value make what create_attributes(1900, 1, ..., 1, value)
// makes: the same row as code 1902 with one value.

int attach_text_attribute(gco_data* slots, int id, int key, const char* name, const char* text) {
    if (!slots || id < 0) return -1;
    return add_single_row(slots, id, one_row_list(key, ATTR_UNKNOWN, name, 't', 1, &text));
}

int attach_int_attribute(gco_data* slots, int id, int key, const char* name, int32_t value) {
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, ATTR_UNKNOWN, name, 'i', 1, &value);
}

int attach_double_attribute(gco_data* slots, int id, int key, const char* name, int count, const double* values) {
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, ATTR_UNKNOWN, name, 'd', count, values);
}

int add_double_attribute(gco_data* slots, int32_t id, int key, const char* name, double value) {
    return attach_double_attribute(slots, id, key, name, 1, &value);
}

int attach_int_array_attribute(gco_data* slots, int id, int key, const char* name, int count,
                               const int32_t* values) {
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, ATTR_UNKNOWN, name, 'i', count, values);
}

int add_text_attribute_k_u(gco_data* slots, int id, int key, const char* name, const char* text, char kind) {
    if (!valid_kind(kind, "     :  (in add_text_attribute_k_u'\n")) return -1;
    if (!slots || id < 0) return -1;
    return add_single_row(slots, id, one_row_list(key, kind, name, 't', 1, &text));
}

int add_int_attribute_k_u(gco_data* slots, int id, int key, const char* name, int32_t value, char kind) {
    if (!valid_kind(kind, "     :  (in add_int_attribute_k_u)\n")) return -1;
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, kind, name, 'i', 1, &value);
}

int add_double_attribute_k_u(gco_data* slots, int id, int key, const char* name, double value, char kind) {
    if (!valid_kind(kind, "     :  (in add_double_attribute_k_u)\n")) return -1;
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, kind, name, 'd', 1, &value);
}

int add_int_arr_attribute_k_u(gco_data* slots, int id, int key, const char* name, int count,
                              const int32_t* values, char kind) {
    if (!valid_kind(kind, "     :  (in add_int_arr_attribute_k_u)\n")) return -1;
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, kind, name, 'i', count, values);
}

int add_double_arr_attribute_k_u(gco_data* slots, int id, int key, const char* name, int count,
                                 const double* values, char kind) {
    if (!valid_kind(kind, "     :  (in add_double_arr_attribute_k_u)\n")) return -1;
    if (!slots || id < 0) return -1;
    return add_value_row(slots, id, key, kind, name, 'd', count, values);
}

// ====================================================== fillet point release

void free_fillet_point(fillet_point** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->radius_expression);
    std::free(*holder);
    *holder = nullptr;
}
