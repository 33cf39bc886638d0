// Primitive solids, feature information records and CSG solids: create, copy
// and free.
#include "gco/objects/primitive_solids.h"

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/surfaces.h"

namespace {

// New array of count 32-bit values copied from source; null (and true) when
// count <= 0. False when memory runs out.
bool copy_int_list(int count, const int32_t* source, int32_t** target) {
    *target = nullptr;
    // A count of 0 or less returns before source is read, so a caller may pass a null source with
    // it.
    if (count <= 0) return true;
    *target = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(count), sizeof(int32_t)));
    // The bool result is needed because a null target alone cannot tell an empty list from a
    // failed allocation.
    if (!*target) return false;
    std::memcpy(*target, source, static_cast<size_t>(count) * sizeof(int32_t));
    return true;
}

}  // namespace

// ====================================================================== psol

psol* create_psol(int code, int subtype) {
    // The code relies on zeroed memory here: subtype 0 and the null record are not set by hand,
    // and free_psol can take the object at once.
    auto object = static_cast<psol*>(gco_calloc(1, sizeof(psol)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, "create_psol");
        return nullptr;
    }
    object->type = GCO_PSOL;
    // Just the low 16 bits of code count, so 68136 (65536 + 2600) acts as 2600 and 65535 acts as
    // -1.
    switch (static_cast<int16_t>(code)) {
        case 0:
        case -1:
            break;
        case 2600:
            // The subtype is stored unchecked, and the record stays null until the caller fills
            // it; free_psol and copy_psol both accept that state.
            object->subtype = subtype;
            break;
        default:
            // The error is reported but the empty object is still returned, so a non-null result
            // does not prove that the code was accepted.
            gco_error(GCO_ERR_BAD_CREATE, "create_psol");
            break;
    }
    return object;
}

namespace {

// Copy of a parameter record through the copy function of its kind.
template <typename R>
void* copy_record_as(void* record, R* (*copy_function)(R**)) {
    // The copy functions want the address of a typed pointer. Passing a local one means the
    // source's void* slot is neither reinterpreted nor changed.
    auto typed = static_cast<R*>(record);
    return copy_function(&typed);
}

// Copy of the record of a psol of subtype 1 to 13 or 16 to 31, or null.
void* copy_psol_record(int subtype, void* record) {
    // Null stands both for an unhandled subtype and for a failed copy. copy_psol rules out the
    // first by checking the subtype beforehand, so it can read null as failure.
    switch (subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        // These four subtypes share one record type, so one copy function serves them; the subtype
        // itself is carried over by copy_psol.
        case PSOL_TORUS: return copy_record_as(record, copy_prot);
        case PSOL_BOX: return copy_record_as(record, copy_ppipd);
        case PSOL_ROTATIONAL_SWEEP: return copy_record_as(record, copy_prswp);
        case PSOL_PIPE: return copy_record_as(record, copy_ppipe);
        case PSOL_LINEAR_SWEEP: return copy_record_as(record, copy_plswp);
        case PSOL_PYRAMID: return copy_record_as(record, copy_pprmd);
        case PSOL_PLANE: return copy_record_as(record, copy_plane);
        case PSOL_CLOSED_SURFACE: return copy_record_as(record, copy_pclos);
        case PSOL_OFFSET: return copy_record_as(record, copy_pofst);
        case PSOL_PROJECTION: return copy_record_as(record, copy_pproj);
        case PSOL_HOLE: return copy_record_as(record, copy_phole);
        case PSOL_SLOT: return copy_record_as(record, copy_pslot);
        case PSOL_GROOVE: return copy_record_as(record, copy_pgrve);
        case PSOL_POCKET: return copy_record_as(record, copy_ppock);
        case PSOL_BOSS: return copy_record_as(record, copy_pboss);
        case PSOL_PAD: return copy_record_as(record, copy_ppad);
        case PSOL_USER_FEATURE: return copy_record_as(record, copy_puser);
        case PSOL_FILLET: return copy_record_as(record, copy_pfill);
        case PSOL_DRAFT: return copy_record_as(record, copy_pdrft);
        case PSOL_CHAMFER: return copy_record_as(record, copy_pchmf);
        case PSOL_SHELL: return copy_record_as(record, copy_pshll);
        case PSOL_GUIDED_SWEEP: return copy_record_as(record, copy_pswgd);
        case PSOL_INSTANCE: return copy_record_as(record, copy_pinst);
        case PSOL_TRANSFORMATION: return copy_record_as(record, copy_ptransf);
        case PSOL_VARIABLE_FILLET: return copy_record_as(record, copy_pvfll);
        case PSOL_THICKNESS: return copy_record_as(record, copy_pthck);
        default: return nullptr;
    }
}

template <typename R>
void free_record_as(void** record, void (*free_function)(R**)) {
    // The free function works on a typed local, and its final value is written back, so the slot
    // ends up holding whatever the free function left there.
    auto typed = static_cast<R*>(*record);
    free_function(&typed);
    *record = typed;
}

// The cases must match those of copy_psol_record. A new subtype needs a case in both switches and
// must lie in the range copy_psol tests: without the copy case, copy_psol fails for a psol that
// has a record; without this one, free_psol drops the psol but not its record.
void free_psol_record(int subtype, void** record) {
    switch (subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        case PSOL_TORUS: free_record_as(record, free_prot); break;
        case PSOL_BOX: free_record_as(record, free_ppipd); break;
        case PSOL_ROTATIONAL_SWEEP: free_record_as(record, free_prswp); break;
        case PSOL_PIPE: free_record_as(record, free_ppipe); break;
        case PSOL_LINEAR_SWEEP: free_record_as(record, free_plswp); break;
        case PSOL_PYRAMID: free_record_as(record, free_pprmd); break;
        // free_plain_object takes the void** slot itself, so no typed wrapper is needed.
        case PSOL_PLANE: free_plain_object(record); break;
        case PSOL_CLOSED_SURFACE: free_record_as(record, free_pclos); break;
        case PSOL_OFFSET: free_record_as(record, free_pofst); break;
        case PSOL_PROJECTION: free_record_as(record, free_pproj); break;
        case PSOL_HOLE: free_record_as(record, free_phole); break;
        case PSOL_SLOT: free_record_as(record, free_pslot); break;
        case PSOL_GROOVE: free_record_as(record, free_pgrve); break;
        case PSOL_POCKET: free_record_as(record, free_ppock); break;
        case PSOL_BOSS: free_record_as(record, free_pboss); break;
        case PSOL_PAD: free_record_as(record, free_ppad); break;
        case PSOL_USER_FEATURE: free_record_as(record, free_puser); break;
        case PSOL_FILLET: free_record_as(record, free_pfill); break;
        case PSOL_DRAFT: free_record_as(record, free_pdrft); break;
        case PSOL_CHAMFER: free_record_as(record, free_pchmf); break;
        case PSOL_SHELL: free_record_as(record, free_pshll); break;
        case PSOL_GUIDED_SWEEP: free_record_as(record, free_pswgd); break;
        case PSOL_INSTANCE: free_record_as(record, free_pinst); break;
        case PSOL_TRANSFORMATION: free_record_as(record, free_ptransf); break;
        case PSOL_VARIABLE_FILLET: free_record_as(record, free_pvfll); break;
        case PSOL_THICKNESS: free_record_as(record, free_pthck); break;
        default: break;   // 14, 15 hold an id; unknown subtypes are left alone
    }
}

}  // namespace

psol* copy_psol(psol** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_psol");
        return nullptr;
    }
    const psol* source = *holder;
    // Subtype 0 goes through code 0, which leaves the copy empty. Other subtypes use 2600, which
    // sets the subtype but no record, so the payload is attached below.
    psol* copy = source->subtype != 0 ? create_psol(2600, source->subtype) : create_psol(0);
    if (!copy) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_psol");
        return nullptr;
    }
    const int subtype = source->subtype;
    // This test must come before the record is used: prim is a union, and an id read as a record
    // pointer would be dereferenced as an address.
    if (subtype == PSOL_BREP || subtype == PSOL_FSOL) {
        copy->prim.id = source->prim.id;
        return copy;
    }
    // Subtype 0 lands here too. An out-of-range subtype such as 40 gives a copy with subtype 40
    // and a null record.
    if (subtype < PSOL_SPHERE || subtype > PSOL_THICKNESS) {
        screen_error("ERROR: Primitive not set\n");
        return copy;
    }
    // Testing the source first lets a null from copy_psol_record below mean failure alone.
    if (!source->prim.record) return copy;   // nothing stored yet: nothing to carry over
    copy->prim.record = copy_psol_record(subtype, source->prim.record);
    if (!copy->prim.record) {
        // A psol without the record its source holds would lose the primitive.
        gco_error(GCO_ERR_BAD_OBJECT, "copy_psol");
        // A plain free is enough, since the copy's record is still null and it owns nothing else.
        std::free(copy);
        return nullptr;
    }
    return copy;
}

void free_psol(psol** holder) {
    if (!holder || !*holder) return;
    psol* object = *holder;
    // The subtype tests come first because a nonzero id in the union would also make prim.record
    // look set, and an id must not be freed.
    if (object->subtype != PSOL_BREP && object->subtype != PSOL_FSOL && object->prim.record)
        free_psol_record(object->subtype, &object->prim.record);
    std::free(object);
    *holder = nullptr;
}

// ============================================================== feature_info

feature_info* create_feature_info(int code, int info_word, int n_ids_a, const int32_t* ids_a, int n_ids_b,
                                  const int32_t* ids_b, const int32_t* values_b, const double* vector_a,
                                  const double* vector_b, const double* vector_c, int n_ids_c,
                                  const int32_t* ids_c, int n_ids_d, const int32_t* ids_d) {
    static const char* const name = "create_feature_info";
    auto info = static_cast<feature_info*>(gco_calloc(1, sizeof(feature_info)));
    if (!info) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    // The code is cut to 16 bits before the tests, as in create_psol.
    const int16_t short_code = static_cast<int16_t>(code);
    // The empty record returns before the pointer checks, so the default null vectors are accepted
    // for these codes.
    if (short_code == 0 || short_code == -1) return info;
    if (short_code != 2600) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return info;
    }
    // Everything is checked before anything is copied. ids_b and values_b share the count n_ids_b,
    // so both are required when it is positive, while an empty list may come with a null pointer.
    if ((n_ids_a > 0 && !ids_a) || (n_ids_b > 0 && (!ids_b || !values_b)) || !vector_a || !vector_b ||
        !vector_c || (n_ids_c > 0 && !ids_c) || (n_ids_d > 0 && !ids_d)) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        free_feature_info(&info);
        return nullptr;
    }
    info->info_word = info_word;
    // Counts are stored as given: a count of -3 stays -3 beside a null list, so readers must treat
    // 0 and below alike.
    info->n_ids_a = n_ids_a;
    info->n_ids_b = n_ids_b;
    info->n_ids_c = n_ids_c;
    info->n_ids_d = n_ids_d;
    std::memcpy(info->vector_a, vector_a, sizeof info->vector_a);
    std::memcpy(info->vector_b, vector_b, sizeof info->vector_b);
    std::memcpy(info->vector_c, vector_c, sizeof info->vector_c);
    // The chain stops at the first failed allocation. Lists not reached are still null from the
    // zeroed record, so free_feature_info can release a half-filled one.
    if (!copy_int_list(n_ids_a, ids_a, &info->ids_a) || !copy_int_list(n_ids_b, ids_b, &info->ids_b) ||
        !copy_int_list(n_ids_b, values_b, &info->values_b) || !copy_int_list(n_ids_c, ids_c, &info->ids_c) ||
        !copy_int_list(n_ids_d, ids_d, &info->ids_d)) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        free_feature_info(&info);
        return nullptr;
    }
    return info;
}

feature_info* copy_feature_info_record(const feature_info* source, const char* function_name) {
    if (!source) {
        gco_error(GCO_ERR_NULL_POINTER, function_name);
        return nullptr;
    }
    // Going through the creator gives the copy its own lists and repeats the checks, so a source
    // with a positive count and a null list yields null. Such errors carry the creator's name, not
    // function_name.
    return create_feature_info(2600, source->info_word, source->n_ids_a, source->ids_a, source->n_ids_b,
                               source->ids_b, source->values_b, source->vector_a, source->vector_b,
                               source->vector_c, source->n_ids_c, source->ids_c, source->n_ids_d, source->ids_d);
}

void free_feature_info(feature_info** holder) {
    if (!holder || !*holder) return;
    feature_info* info = *holder;
    // Lists that are null need no test, because std::free ignores null; the creator depends on
    // this when it gives up midway.
    std::free(info->ids_a);
    std::free(info->ids_b);
    std::free(info->values_b);
    std::free(info->ids_c);
    std::free(info->ids_d);
    std::free(info);
    *holder = nullptr;
}

// ====================================================================== csol

csol* create_csol(int code, int nops, const int32_t (*ops)[3], const int32_t* op_state, int nrefs,
                  const int32_t* refs) {
    static const char* const name = "create_csol";
    auto object = static_cast<csol*>(gco_calloc(1, sizeof(csol)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    object->type = GCO_CSOL;
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return object;
    if (short_code != 2800) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return object;
    }
    // A negative nops must be stopped before it becomes a size_t below. A negative nrefs is let
    // through, since copy_int_list treats it as no list.
    if (nops < 0) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        free_csol(&object);
        return nullptr;
    }
    if ((nops > 0 && (!ops || !op_state)) || (nrefs > 0 && !refs)) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        free_csol(&object);
        return nullptr;
    }
    object->nops = nops;
    // Room for one row and one state more than given, for the readers' use.
    const size_t rows = static_cast<size_t>(nops) + 1;
    // With nops 2 this makes 3 rows of 12 bytes, 36 in all, and the last row stays zero. With nops
    // 0 there is still one row, so null here means failure.
    object->ops = static_cast<int32_t(*)[3]>(gco_calloc(rows, sizeof(int32_t[3])));
    object->op_state = static_cast<int32_t*>(gco_calloc(rows, sizeof(int32_t)));
    object->nrefs = nrefs;
    // Both arrays are tested together after the two allocations; refs is copied only if they
    // succeeded, and free_csol releases whichever exist.
    if (!object->ops || !object->op_state || !copy_int_list(nrefs, refs, &object->refs)) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        free_csol(&object);
        return nullptr;
    }
    // With nops 0 the arguments may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (nops > 0) {
        std::memcpy(object->ops, ops, static_cast<size_t>(nops) * sizeof(int32_t[3]));
        std::memcpy(object->op_state, op_state, static_cast<size_t>(nops) * sizeof(int32_t));
    }
    return object;
}

csol* copy_csol(csol** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_csol");
        return nullptr;
    }
    const csol* source = *holder;
    // A source without rows is copied as empty even if it has refs, so those are not carried over.
    // Otherwise a null refs is passed with count 0, which keeps create_csol from rejecting the
    // pair.
    csol* copy = source->nops <= 0 ? create_csol(0)
                                   : create_csol(2800, source->nops, source->ops, source->op_state,
                                                 source->refs ? source->nrefs : 0, source->refs);
    // create_csol has already reported its own error, so a failure leaves two reports, the second
    // naming this function.
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_csol");
    return copy;
}

void free_csol(csol** holder) {
    if (!holder || !*holder) return;
    csol* object = *holder;
    // The arrays may be null, in an empty csol or one that create_csol abandons, and std::free
    // accepts that.
    std::free(object->ops);
    std::free(object->op_state);
    std::free(object->refs);
    std::free(object);
    *holder = nullptr;
}
