// Relation lists: creation by code, copy and free.
#include "gco/relations.h"

#include <cstdarg>
#include <cstdlib>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

// The count arrives as an int and is compared with this limit before it is narrowed; 32768 cast to
// int16_t would otherwise be stored as -32768.
constexpr int max_relation_count = INT16_MAX;   // num_relations is a 16-bit count

// Allocates the rows of a list with a positive count; on failure reports and
// leaves the list empty, so that no reader walks rows that do not exist.
static bool allocate_relation_rows(gco_relations* list, int count) {
    list->rows = static_cast<gco_relation*>(gco_calloc(static_cast<size_t>(count), sizeof(gco_relation)));
    if (!list->rows) {
        gco_error(GCO_ERR_NO_MEMORY, "create_relations");
        return false;
    }
    // The cast keeps the value, because create_relations refuses counts above the limit and calls
    // this only for positive ones.
    list->num_relations = static_cast<int16_t>(count);
    return true;
}

gco_relations* create_relations(int code, ...) {
    auto list = static_cast<gco_relations*>(gco_malloc(sizeof(gco_relations)));
    if (!list) {
        gco_error(GCO_ERR_NO_MEMORY, "create_relations");
        return nullptr;
    }
    // Both fields are set before any path can return the list: the early return, a count of 0 or
    // less and a failed row allocation all hand the record back just as it stands here.
    list->num_relations = 0;
    list->rows = nullptr;
    if (code == 0 || code == -1) return list;
    // An unknown code is refused before va_start, because the code alone tells which further
    // arguments exist and what types they have.
    if (code != 1700 && code != 1701 && code != 1703) {
        std::free(list);
        gco_error(GCO_ERR_BAD_CREATE, "create_relations");
        return nullptr;
    }

    va_list args;
    va_start(args, code);
    int count = va_arg(args, int);
    gco_relations* result = list;
    // A negative count passes this test and is caught by the count > 0 conditions below, so it
    // ends as an empty list and not as an error.
    if (count > max_relation_count) {
        gco_error(GCO_ERR_BAD_CREATE, "create_relations");
        // Only result is cleared here; list keeps the record's address so that the common exit can
        // free it.
        result = nullptr;
    } else if (code == 1700) {
        if (count > 0 && allocate_relation_rows(list, count)) {
            for (int i = 0; i < count; ++i) {
                // Each va_arg is its own statement, which fixes the reading order. Arguments 1700,
                // 2, 5, 'a', 9, 6, 'b', 8 give the rows (5, 'a', 9) and (6, 'b', 8), written as
                // value1, kind, value2.
                list->rows[i].rel_value1 = va_arg(args, int);
                list->rows[i].rel_kind = static_cast<char>(va_arg(args, int));
                list->rows[i].rel_value2 = va_arg(args, int);
            }
        }
    } else if (code == 1701) {
        const gco_relation* source = va_arg(args, const gco_relation*);
        if (count > 0 && !source) {
            gco_error(GCO_ERR_NULL_POINTER, "create_relations");
            result = nullptr;
        } else if (count > 0 && allocate_relation_rows(list, count)) {
            // A row holds no pointers, so plain assignment copies it completely and the new list
            // shares nothing with the source.
            for (int i = 0; i < count; ++i) list->rows[i] = source[i];
        }
    } else {   // 1703
        // With count 3, value1 7 and values {4, 5, 6} the rows are (7, kind, 4), (7, kind, 5) and
        // (7, kind, 6).
        int32_t value1 = va_arg(args, int);
        char kind = static_cast<char>(va_arg(args, int));
        const int32_t* values = va_arg(args, const int32_t*);
        if (count > 0 && !values) {
            gco_error(GCO_ERR_NULL_POINTER, "create_relations");
            result = nullptr;
        } else if (count > 0 && allocate_relation_rows(list, count)) {
            for (int i = 0; i < count; ++i) {
                list->rows[i].rel_kind = kind;
                list->rows[i].rel_value1 = value1;
                list->rows[i].rel_value2 = values[i];
            }
        }
    }
    // Every path after va_start runs through here, refusals included, so va_end is called exactly
    // once. A new branch must not return early.
    va_end(args);
    if (!result) std::free(list);
    return result;
}

gco_relations* copy_relations(gco_relations** holder) {
    if (check_gco_pointer(GCO_STRUCT_RELATIONS, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_relations");
        return nullptr;
    }
    const gco_relations* source = *holder;
    gco_relations* copy = check_null_structure(GCO_STRUCT_RELATIONS, holder) != 0
                              ? create_relations(1701, static_cast<int>(source->num_relations), source->rows)
                              : create_relations(0);
    if (check_gco_pointer(GCO_STRUCT_RELATIONS, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_relations");
    return copy;
}

void free_relations(gco_relations** holder) {
    if (check_gco_pointer(GCO_STRUCT_RELATIONS, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_relations");
        return;
    }
    // The rows go first because their address is stored in the record. An empty list has null
    // rows, which std::free accepts.
    std::free((*holder)->rows);
    std::free(*holder);
    *holder = nullptr;
}
