/*
 * Owns the memory of the constraint sets: one calloc'd array of sets, each with separate heap
 * arrays for constraints, before list and after list that grow on demand. Growth goes through
 * grow_array, which leaves array and room untouched on failure, so a failed append or insert
 * returns -1 with the set still usable. The functions keep nconstraint, nbefore and nafter in step
 * with the arrays, while the split into fconstraint and pconstraint is left to the caller. Sets
 * from create_constraint_sets are released by free_constraint_sets with the same count.
 */
#include "repair/constraints/constraint_sets.h"

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"

namespace {

// Doubles the room from its present value, or from 4 when empty, until need fits: room 4 and need
// 9 give 16. The bytes beyond the old content are not initialised, and realloc moves elements
// bytewise, so T must be a plain data type.
template <typename T>
int grow_array(T** array, int32_t* room, int32_t need) {
    if (need <= *room && *array) return 0;
    if (need < 0) return -1;
    int64_t next = *room > 0 ? *room : 4;
    while (next < need) next *= 2;
    // Rejects growth while the 64-bit value still fits the int32_t room field.
    if (next > INT32_MAX / 2) return -1;
    void* grown = std::realloc(*array, static_cast<size_t>(next) * sizeof(T));
    // The old block stays valid when realloc fails, so the result goes to a separate pointer first
    // and the caller's array is not lost.
    if (!grown) return -1;
    *array = static_cast<T*>(grown);
    *room = static_cast<int32_t>(next);
    return 0;
}

// The count rises only after the room is certain, so a failure leaves the list as it was.
int append_list(int32_t** list, int32_t* count, int32_t* room, int32_t value) {
    if (grow_array(list, room, *count + 1) != 0) return -1;
    (*list)[(*count)++] = value;
    return 0;
}

bool list_has(const int32_t* list, int32_t count, int32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == value) return true;
    return false;
}

}  // namespace

surface_constraint_set* create_constraint_sets(int32_t count, const int32_t* face_surfaces) {
    if (count < 0) return nullptr;
    // Asks for at least one element, because calloc of zero bytes may return null and an empty
    // solid would then look like a failed allocation.
    auto* sets = static_cast<surface_constraint_set*>(std::calloc(count > 0 ? count : 1, sizeof(surface_constraint_set)));
    if (!sets) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        sets[i] = surface_constraint_set{};
        sets[i].surf_gco_id = face_surfaces ? face_surfaces[i] : 0;
    }
    return sets;
}

// Empties the set as well as giving it room: old arrays are freed and every field but surf_gco_id
// returns to its default. The pointers must therefore be null or heap blocks owned by this set. If
// one allocation fails, the others are freed and the set is left empty.
int allocate_constraint_set_arrays(surface_constraint_set* set, int32_t room) {
    if (!set) return -1;
    std::free(set->constraints);
    std::free(set->beforelist);
    std::free(set->afterlist);
    *set = surface_constraint_set{set->surf_gco_id};
    if (room < 1) room = 1;
    set->constraints = static_cast<surface_constraint*>(std::calloc(room, sizeof(surface_constraint)));
    set->beforelist = static_cast<int32_t*>(std::calloc(room, sizeof(int32_t)));
    set->afterlist = static_cast<int32_t*>(std::calloc(room, sizeof(int32_t)));
    if (!set->constraints || !set->beforelist || !set->afterlist) {
        std::free(set->constraints);
        std::free(set->beforelist);
        std::free(set->afterlist);
        *set = surface_constraint_set{set->surf_gco_id};
        return -1;
    }
    set->constraint_room = set->before_room = set->after_room = room;
    return 0;
}

// New slots are filled with default constraints, since realloc leaves them undefined; slots below
// the old room keep their content.
int reserve_constraints(surface_constraint_set* set, int32_t need) {
    if (!set) return -1;
    const int32_t old_room = set->constraint_room;
    if (grow_array(&set->constraints, &set->constraint_room, need) != 0) return -1;
    for (int32_t i = old_room; i < set->constraint_room; ++i) set->constraints[i] = surface_constraint{};
    return 0;
}

// Duplicates are not refused here; add_constraint_after checks for them before it appends.
int append_before(surface_constraint_set* set, int32_t value) {
    return set ? append_list(&set->beforelist, &set->nbefore, &set->before_room, value) : -1;
}

int append_after(surface_constraint_set* set, int32_t value) {
    return set ? append_list(&set->afterlist, &set->nafter, &set->after_room, value) : -1;
}

// Position nconstraint appends. The argument c must not refer to an element of this same set,
// because growing may move the array and the shift overwrites entries before c is copied. A caller
// inserting a face constraint raises fconstraint itself.
int insert_constraint(surface_constraint_set* set, int32_t at, const surface_constraint& c) {
    if (!set || at < 0 || at > set->nconstraint) return -1;
    if (reserve_constraints(set, set->nconstraint + 1) != 0) return -1;
    std::memmove(&set->constraints[at + 1], &set->constraints[at],
                 static_cast<size_t>(set->nconstraint - at) * sizeof(surface_constraint));
    set->constraints[at] = c;
    ++set->nconstraint;
    return 0;
}

// Later entries move down by one, so a loop that removes must look at the same position again. The
// freed slot is reset to defaults, and fconstraint and pconstraint are not adjusted.
int remove_constraint(surface_constraint_set* set, int32_t at) {
    if (!set || at < 0 || at >= set->nconstraint) return -1;
    std::memmove(&set->constraints[at], &set->constraints[at + 1],
                 static_cast<size_t>(set->nconstraint - at - 1) * sizeof(surface_constraint));
    --set->nconstraint;
    set->constraints[set->nconstraint] = surface_constraint{};
    return 0;
}

bool in_before_list(const surface_constraint_set* set, int32_t value) {
    return set && list_has(set->beforelist, set->nbefore, value);
}

bool in_after_list(const surface_constraint_set* set, int32_t value) {
    return set && list_has(set->afterlist, set->nafter, value);
}

// The count must be the one the sets were created with, as it decides whose arrays are released.
// Null is accepted, and so are sets that never received arrays.
void free_constraint_sets(surface_constraint_set* sets, int32_t count) {
    if (!sets) return;
    for (int32_t i = 0; i < count; ++i) {
        std::free(sets[i].afterlist);
        std::free(sets[i].beforelist);
        std::free(sets[i].constraints);
    }
    std::free(sets);
}

// Writes without asking the debug switch, so the caller decides whether a dump is wanted. Cluster
// entries outside the set range are skipped.
void print_constraint_sets(const surface_constraint_set* sets, const int32_t* cluster, int32_t count,
                           int32_t set_count) {
    if (!sets || !cluster) return;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = cluster[k];
        if (i < 0 || i >= set_count) continue;
        const surface_constraint_set& s = sets[i];
        log_info("constraint %d face %d\n\n", k, i);
        log_info("surf gco_id %5d     nconstraint %2d   fconstraint %2d    pconstraint %2d\n", s.surf_gco_id,
                 s.nconstraint, s.fconstraint, s.pconstraint);
        log_info("nbefore %2d    nafter %2d\n", s.nbefore, s.nafter);
        if (s.nbefore > 0 && s.beforelist) {
            log_info("beforelist ");
            for (int32_t j = 0; j < s.nbefore; ++j) log_info(" %3d", s.beforelist[j]);
            log_info(" \n ");
        }
        if (s.nafter > 0 && s.afterlist) {
            log_info("afterlist  ");
            for (int32_t j = 0; j < s.nafter; ++j) log_info(" %3d", s.afterlist[j]);
            log_info(" \n ");
        }
        log_info(" \n\n");
        for (int32_t j = 0; j < s.nconstraint && s.constraints; ++j) {
            const surface_constraint& c = s.constraints[j];
            log_info("constraint[%d].constraints[%d] data\n\n", i, j);
            log_info("type %d  surf gco_id %d  face_id %d   iso_type  %d\n", c.type, c.surf_gco_id, c.face_id,
                     c.iso_type);
            log_info("value1 %f  value2 %f\n", c.value1, c.value2);
            log_info("org   %f  %f %f\n", c.org[0], c.org[1], c.org[2]);
            log_info("vec   %f  %f %f\n", c.vec[0], c.vec[1], c.vec[2]);
            log_info(" \n");
        }
        log_info("End of constraint[%d] --------\n\n\n", i);
    }
}
