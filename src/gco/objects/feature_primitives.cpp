// Feature primitive records: create, copy and free of the 27 record kinds and
// of the thickness and variable-fillet edge sub-records.
//
// Sections: shared helpers; sub-records (pthck, fillet_edge); the records in
// psol subtype order.
//
// Every create function follows one pattern: allocate the zeroed record, decide
// empty or filled by the code, check the pointers the record needs, copy the
// template feature information, then copy the parameters in field order. Any
// failure frees the partial record with the kind's own free function, which
// copes with absent parts.
#include "gco/objects/feature_primitives.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/string_utils.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/objects/curves.h"

// ============================================================ shared helpers

namespace {

// What a creation code asks for; unknown codes are reported and give the
// empty record.
bool wants_filled_record(int code, const char* name) {
    // The code is cut to 16 bits before it is compared, so 68136 (65536 + 2600) also asks for a
    // filled record and 65535 counts as -1.
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 2600) return true;
    // 0 and -1 are the silent ways to ask for an empty record. Another code is reported, yet the
    // caller still receives an empty record and not null.
    if (short_code != 0 && short_code != -1) gco_error(GCO_ERR_BAD_CREATE, name);
    return false;
}

// Every create function starts here. Because the memory is zeroed, counts are 0 and pointers null,
// and the matching free function can be run on the record however little of it has been filled.
template <typename R>
R* new_record(const char* name) {
    auto record = static_cast<R*>(gco_calloc(1, sizeof(R)));
    if (!record) gco_error(GCO_ERR_NO_MEMORY, name);
    return record;
}

// Frees the partial record and gives null, after reporting code (6 or 7).
template <typename R>
R* give_up(R* record, void (*free_function)(R**), int code, const char* name) {
    // Code 0 suppresses the report. It is passed where a nested create or copy call returned null,
    // as opposed to a check or allocation that failed in the calling function itself.
    if (code != 0) gco_error(code, name);
    // The free function clears the local pointer, not the caller's, so callers must return the
    // null from here and not touch their own record pointer again.
    free_function(&record);
    return nullptr;
}

// New copy of a text; a null text stays null. False when memory runs out.
bool copy_text(char** target, const char* text) {
    *target = nullptr;
    // A missing text is a success, which is why the result is a bool: a null *target alone does
    // not tell the two cases apart.
    if (!text) return true;
    *target = gco_strdup(text);
    return *target != nullptr;
}

// Fills a fresh value and text pair. The old text is overwritten without being freed, so this
// suits new, zeroed records; set_prim_value is the function for a pair that already owns a text.
// On false the number is stored but expr is null, which free_value copes with.
bool set_value(prim_value& target, double value, const char* expr) {
    target.value = value;
    return copy_text(&target.expr, expr);
}

// Integer counterpart of set_value, with the same rule that the target must not own a text yet.
bool set_int_value(prim_int_value& target, int32_t value, const char* expr) {
    target.value = value;
    return copy_text(&target.expr, expr);
}

// Clearing the pointer makes a second call on the same pair harmless. The number is left as it
// was.
void free_value(prim_value& pair) {
    std::free(pair.expr);
    pair.expr = nullptr;
}

// Integer counterpart of free_value.
void free_int_value(prim_int_value& pair) {
    std::free(pair.expr);
    pair.expr = nullptr;
}

// New array of count ids copied from ids; null (and true) when count <= 0.
// False when memory runs out.
bool copy_ids(int count, const int32_t* ids, int32_t** target) {
    *target = nullptr;
    // The caller need not supply ids in this case. For a positive count ids must be non-null and
    // hold that many entries, which the create functions check for null before they call.
    if (count <= 0) return true;
    *target = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(count), sizeof(int32_t)));
    if (!*target) return false;
    std::memcpy(*target, ids, static_cast<size_t>(count) * sizeof(int32_t));
    return true;
}

// Divides a 3-vector by its length; a vector of length 0 is kept as it is.
void normalise(double* v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negation so that a NaN length is caught along with 0, leaving the vector
    // unchanged instead of dividing by it. For (0, 3, 4) the length is 5 and the result (0, 0.6,
    // 0.8).
    if (!(length > 0.0)) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Report of a failed or refused copy; passes the copy through.
template <typename R>
R* checked_copy(R* copy, const char* name) {
    // Reports under the copy function's name, in addition to whatever the create function has
    // reported under its own.
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, name);
    return copy;
}

// Entry test of the copy functions: true means stop and return null. The free functions here make
// the same test without a report, so freeing an empty holder is silent while copying one is an
// error.
template <typename R>
bool holder_empty(R** holder, const char* name) {
    if (holder && *holder) return false;
    gco_error(GCO_ERR_BAD_OBJECT, name);
    return true;
}

// Releases the record's feature information and the record, and clears the holder.
template <typename R>
void release_record(R** holder) {
    // Has to be the last step of a free function: everything else the record owns is reached
    // through it and must be gone already. It works for kinds with a finfo field, so fillet_edge,
    // which has none, frees its record itself.
    free_feature_info(&(*holder)->finfo);
    std::free(*holder);
    *holder = nullptr;
}

// Unpacks an existing edge into the arguments of create_fillet_edge, which makes new texts and
// points, so source and copy share no memory. The source must not be null; create_pvfll checks
// that first.
fillet_edge* copy_fillet_edge_record(const fillet_edge* source) {
    return create_fillet_edge(2600, source->ints, source->value1.value, source->value1.expr, source->value2.value,
                              source->value2.expr, source->point_count, source->fpoints);
}

}  // namespace

// ===================================================================== pthck

pthck* create_pthck(int code, const feature_info* finfo, const double* thicknesses, const char* const* exprs) {
    static const char* const name = "create_pthck";
    pthck* record = new_record<pthck>(name);
    // The order matters: a null record returns at once as null, otherwise the code decides, and an
    // empty request returns the zeroed record. The kinds whose empty record has other start values
    // split this test in two.
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_pthck, GCO_ERR_NULL_POINTER, name);
    // The number of thicknesses is no parameter of its own but comes from the feature information.
    // Both arrays must hold at least n_ids_b entries.
    const int n = finfo->n_ids_b;
    if (n > 0 && (!thicknesses || !exprs)) return give_up(record, free_pthck, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pthck, 0, name);
    // With no ids the record is complete with its feature information alone, and both arrays stay
    // null.
    if (n <= 0) return record;
    record->thicknesses = static_cast<double*>(gco_calloc(static_cast<size_t>(n), sizeof(double)));
    record->thickness_exprs = static_cast<char**>(gco_calloc(static_cast<size_t>(n), sizeof(char*)));
    // One test covers both allocations; free_pthck releases the one that succeeded.
    if (!record->thicknesses || !record->thickness_exprs)
        return give_up(record, free_pthck, GCO_ERR_NO_MEMORY, name);
    std::memcpy(record->thicknesses, thicknesses, static_cast<size_t>(n) * sizeof(double));
    for (int i = 0; i < n; ++i) {
        // Single entries may be null and stay null. If memory runs out at entry i, the later slots
        // are still null from the allocation, so free_pthck can walk the whole array.
        if (!copy_text(&record->thickness_exprs[i], exprs[i]))
            return give_up(record, free_pthck, GCO_ERR_NO_MEMORY, name);
    }
    return record;
}

pthck* copy_pthck(pthck** holder) {
    static const char* const name = "copy_pthck";
    if (holder_empty(holder, name)) return nullptr;
    const pthck* source = *holder;
    // Both parts are needed for a filled copy. If either is missing the result is a new empty
    // record, made through code 0, not a field by field copy.
    if (!source->thicknesses || !source->finfo) return checked_copy(create_pthck(0), name);
    // The count travels inside finfo, so the arrays are handed over without one.
    return checked_copy(create_pthck(2600, source->finfo, source->thicknesses, source->thickness_exprs), name);
}

void free_pthck(pthck** holder) {
    if (!holder || !*holder) return;
    pthck* record = *holder;
    // The length of the text array is known only through finfo, so it is read before
    // release_record frees that. A record without finfo gives 0, which fits because create_pthck
    // copies finfo before it allocates the arrays.
    const int n = record->finfo ? record->finfo->n_ids_b : 0;
    if (record->thickness_exprs) {
        for (int i = 0; i < n; ++i) std::free(record->thickness_exprs[i]);
    }
    std::free(record->thickness_exprs);
    std::free(record->thicknesses);
    release_record(holder);
}

// =============================================================== fillet_edge

fillet_edge* create_fillet_edge(int code, const int32_t* ints, double value1, const char* expr1, double value2,
                                const char* expr2, int point_count, const fillet_point* const* fpoints) {
    static const char* const name = "create_fillet_edge";
    fillet_edge* record = new_record<fillet_edge>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // Only the array as a whole is tested here; its entries are tested one at a time in the loop
    // below.
    if (point_count > 0 && !fpoints) return give_up(record, free_fillet_edge, GCO_ERR_NULL_POINTER, name);
    // Without ints the fields keep their zeros. The number of entries read is fixed by the
    // record's own array, so a caller's array must be at least that long.
    if (ints) std::memcpy(record->ints, ints, sizeof record->ints);
    if (!set_value(record->value1, value1, expr1) || !set_value(record->value2, value2, expr2))
        return give_up(record, free_fillet_edge, GCO_ERR_NO_MEMORY, name);
    // Stored before the array exists. That does no harm on failure, because free_fillet_edge uses
    // the count only once fpoints is non-null.
    record->point_count = point_count;
    if (point_count <= 0) return record;
    record->fpoints =
        static_cast<fillet_point**>(gco_calloc(static_cast<size_t>(point_count), sizeof(fillet_point*)));
    if (!record->fpoints) return give_up(record, free_fillet_edge, GCO_ERR_NO_MEMORY, name);
    for (int i = 0; i < point_count; ++i) {
        const fillet_point* source = fpoints[i];
        // A null entry makes the whole edge fail; the points copied so far are released with the
        // partial record.
        if (!source) return give_up(record, free_fillet_edge, GCO_ERR_NULL_POINTER, name);
        // Each point is rebuilt from its fields instead of being shared, so the edge owns its
        // points and the caller keeps its own.
        record->fpoints[i] = create_fillet_point(2600, source->radius, source->radius_expression, source->lambda,
                                                 static_cast<int>(source->tangency_type), source->tangency_value);
        // Code 0, since the failure happened inside create_fillet_point.
        if (!record->fpoints[i]) return give_up(record, free_fillet_edge, 0, name);
    }
    return record;
}

// This record has no feature information, so it does not go through release_record and clears the
// holder itself.
void free_fillet_edge(fillet_edge** holder) {
    if (!holder || !*holder) return;
    fillet_edge* record = *holder;
    free_value(record->value1);
    free_value(record->value2);
    if (record->fpoints) {
        // After a failed create the slots from the failing point onward are null, and their
        // addresses are passed on just like the filled ones.
        for (int32_t i = 0; i < record->point_count; ++i) free_fillet_point(&record->fpoints[i]);
    }
    std::free(record->fpoints);
    std::free(record);
    *holder = nullptr;
}

// ============================================================= prot (1,3,4,5)

namespace {
// Gives the empty record usable parameters in place of zeros: point2 becomes (0, 0, 1) and the
// three values 1.0. point1 stays at (0, 0, 0), and finfo and the texts stay null.
void set_empty_prot(prot* record) {
    record->point2[2] = 1.0;
    record->value1.value = record->value2.value = record->value3.value = 1.0;
}
}  // namespace

prot* create_prot(int code, const feature_info* finfo, const double* point1, const double* point2, double value1,
                  const char* expr1, double value2, const char* expr2, double value3, const char* expr3) {
    static const char* const name = "create_prot";
    prot* record = new_record<prot>(name);
    if (!record) return nullptr;
    // Split from the null test because the empty record must get its start values before it is
    // returned. An unknown code ends here too, after its report.
    if (!wants_filled_record(code, name)) {
        set_empty_prot(record);
        return record;
    }
    // The expressions are not part of this check, as copy_text accepts a null text.
    if (!finfo || !point1 || !point2) return give_up(record, free_prot, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_prot, 0, name);
    std::memcpy(record->point1, point1, sizeof record->point1);
    std::memcpy(record->point2, point2, sizeof record->point2);
    // The chain stops at the first failure. Pairs not reached still have a null text, so free_prot
    // can release all three without knowing how far it got.
    if (!set_value(record->value1, value1, expr1) || !set_value(record->value2, value2, expr2) ||
        !set_value(record->value3, value3, expr3))
        return give_up(record, free_prot, GCO_ERR_NO_MEMORY, name);
    return record;
}

prot* copy_prot(prot** holder) {
    static const char* const name = "copy_prot";
    if (holder_empty(holder, name)) return nullptr;
    const prot* s = *holder;
    // finfo tells filled from empty: code 2600 never succeeds without one, and code 0 never sets
    // one. An empty source therefore yields a fresh empty record with the start values of
    // set_empty_prot, whatever its own parameters hold.
    if (!s->finfo) return checked_copy(create_prot(0), name);
    // The copy takes the same path as a new record, with the source's fields as template, so texts
    // and feature information are duplicated and not shared.
    return checked_copy(create_prot(2600, s->finfo, s->point1, s->point2, s->value1.value, s->value1.expr,
                                    s->value2.value, s->value2.expr, s->value3.value, s->value3.expr),
                        name);
}

// The texts must go first, since release_record frees the struct that holds their pointers.
void free_prot(prot** holder) {
    if (!holder || !*holder) return;
    free_value((*holder)->value1);
    free_value((*holder)->value2);
    free_value((*holder)->value3);
    release_record(holder);
}

// ================================================================= ppipd (2)

namespace {
// Start values of the empty record: the edges become (1, 0, 0), (0, 1, 0) and (0, 0, 1) and the
// lengths 1.0. The other components, the origin and the separate value keep the zeros of the
// allocation.
void set_empty_ppipd(ppipd* record) {
    record->edge1[0] = record->edge2[1] = record->edge3[2] = 1.0;
    record->lengths[0] = record->lengths[1] = record->lengths[2] = 1.0;
}
}  // namespace

ppipd* create_ppipd(int code, const feature_info* finfo, const double* origin, const double* edge1,
                    const double* edge2, const double* edge3, const double* lengths, const char* const* length_exprs,
                    double value, const char* expr) {
    static const char* const name = "create_ppipd";
    ppipd* record = new_record<ppipd>(name);
    if (!record) return nullptr;
    if (!wants_filled_record(code, name)) {
        set_empty_ppipd(record);
        return record;
    }
    // length_exprs itself is required because its three entries are read below, but each entry may
    // be null. The separate expr may be null as well.
    if (!finfo || !origin || !edge1 || !edge2 || !edge3 || !lengths || !length_exprs)
        return give_up(record, free_ppipd, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_ppipd, 0, name);
    // The edge vectors are stored as given, without normalising, so direction and length stay what
    // the caller supplied.
    std::memcpy(record->origin, origin, sizeof record->origin);
    std::memcpy(record->edge1, edge1, sizeof record->edge1);
    std::memcpy(record->edge2, edge2, sizeof record->edge2);
    std::memcpy(record->edge3, edge3, sizeof record->edge3);
    std::memcpy(record->lengths, lengths, sizeof record->lengths);
    for (int i = 0; i < 3; ++i) {
        // Failure at entry i leaves the later entries null, which std::free accepts when
        // free_ppipd walks all three.
        if (!copy_text(&record->length_exprs[i], length_exprs[i]))
            return give_up(record, free_ppipd, GCO_ERR_NO_MEMORY, name);
    }
    if (!set_value(record->value, value, expr)) return give_up(record, free_ppipd, GCO_ERR_NO_MEMORY, name);
    return record;
}

ppipd* copy_ppipd(ppipd** holder) {
    static const char* const name = "copy_ppipd";
    if (holder_empty(holder, name)) return nullptr;
    const ppipd* s = *holder;
    // A missing finfo marks the empty kind, and the copy gets the unit edges and lengths again
    // from set_empty_ppipd.
    if (!s->finfo) return checked_copy(create_ppipd(0), name);
    return checked_copy(create_ppipd(2600, s->finfo, s->origin, s->edge1, s->edge2, s->edge3, s->lengths,
                                     s->length_exprs, s->value.value, s->value.expr),
                        name);
}

void free_ppipd(ppipd** holder) {
    if (!holder || !*holder) return;
    // Looping by reference to the pointer makes the null land in the record and not in a loop
    // copy.
    for (char*& text : (*holder)->length_exprs) {
        std::free(text);
        text = nullptr;
    }
    free_value((*holder)->value);
    release_record(holder);
}

// ================================================================= prswp (6)

namespace {
// Rebuilds a contour through its own create function so that the record owns a separate one. It
// reads the argument without a test, so callers check for null first. prswp, plswp and pswgd all
// use it.
cont_def* copy_contour(const cont_def* contour) {
    return create_cont_def(2600, contour->nsols, contour->sols, contour->frame);
}
}  // namespace

prswp* create_prswp(int code, const feature_info* finfo, const cont_def* contour, const double* axis_point,
                    const double* axis_dir, double angle1, const char* angle1_expr, double angle2,
                    const char* angle2_expr, double value3, const char* expr3, double value4, const char* expr4) {
    static const char* const name = "create_prswp";
    prswp* record = new_record<prswp>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // The contour is left out of this check on purpose of the code path below: a record may be
    // filled without one.
    if (!finfo || !axis_point || !axis_dir) return give_up(record, free_prswp, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_prswp, 0, name);
    // An absent contour is skipped, whereas one that is given but cannot be copied makes the
    // record fail.
    if (contour) {
        record->contour = copy_contour(contour);
        if (!record->contour) return give_up(record, free_prswp, 0, name);
    }
    std::memcpy(record->axis_point, axis_point, sizeof record->axis_point);
    std::memcpy(record->axis_dir, axis_dir, sizeof record->axis_dir);
    // Works on the record's copy, so the caller's vector is not changed. A direction of (0, 0, 2)
    // is stored as (0, 0, 1), and a zero vector stays zero. Copying a record normalises again,
    // which leaves a unit vector as it is apart from rounding.
    normalise(record->axis_dir);
    if (!set_value(record->angle1, angle1, angle1_expr) || !set_value(record->angle2, angle2, angle2_expr) ||
        !set_value(record->value3, value3, expr3) || !set_value(record->value4, value4, expr4))
        return give_up(record, free_prswp, GCO_ERR_NO_MEMORY, name);
    return record;
}

prswp* copy_prswp(prswp** holder) {
    static const char* const name = "copy_prswp";
    if (holder_empty(holder, name)) return nullptr;
    const prswp* s = *holder;
    // The contour decides here, not finfo as in most kinds: a source without a contour is copied
    // as an empty record.
    if (!s->contour) return checked_copy(create_prswp(0), name);
    return checked_copy(create_prswp(2600, s->finfo, s->contour, s->axis_point, s->axis_dir, s->angle1.value,
                                     s->angle1.expr, s->angle2.value, s->angle2.expr, s->value3.value,
                                     s->value3.expr, s->value4.value, s->value4.expr),
                        name);
}

// The contour and the four texts belong to the record and go before it. On a partial record the
// parts not reached are still null.
void free_prswp(prswp** holder) {
    if (!holder || !*holder) return;
    prswp* record = *holder;
    free_cont_def(&record->contour);
    free_value(record->angle1);
    free_value(record->angle2);
    free_value(record->value3);
    free_value(record->value4);
    release_record(holder);
}

// ================================================================= ppipe (7)

ppipe* create_ppipe(int code, const feature_info* finfo, int curve_count, const int32_t* curves, double radius,
                    const char* radius_expr, double inner_radius, const char* inner_radius_expr, double value3) {
    static const char* const name = "create_ppipe";
    ppipe* record = new_record<ppipe>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // A list is demanded only for a positive count; with 0 or less the pointer is not looked at.
    if (!finfo || (curve_count > 0 && !curves)) return give_up(record, free_ppipe, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_ppipe, 0, name);
    // The count is kept as given, even when it is 0 or less and copy_ids leaves curves null. Code
    // that walks the list must go by a positive count.
    record->curve_count = curve_count;
    if (!copy_ids(curve_count, curves, &record->curves)) {
        // A curve list that cannot be had is reported like a missing one.
        return give_up(record, free_ppipe, GCO_ERR_NULL_POINTER, name);
    }
    if (!set_value(record->radius, radius, radius_expr) ||
        !set_value(record->inner_radius, inner_radius, inner_radius_expr))
        return give_up(record, free_ppipe, GCO_ERR_NO_MEMORY, name);
    // A plain number without an expression, so it can be stored without a failure test.
    record->value3 = value3;
    return record;
}

ppipe* copy_ppipe(ppipe** holder) {
    static const char* const name = "copy_ppipe";
    if (holder_empty(holder, name)) return nullptr;
    const ppipe* s = *holder;
    // The curve count decides here: a source without curves is copied as an empty record.
    if (s->curve_count <= 0) return checked_copy(create_ppipe(0), name);
    return checked_copy(create_ppipe(2600, s->finfo, s->curve_count, s->curves, s->radius.value, s->radius.expr,
                                     s->inner_radius.value, s->inner_radius.expr, s->value3),
                        name);
}

// std::free accepts null, so a record without curves needs no special case.
void free_ppipe(ppipe** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->curves);
    free_value((*holder)->radius);
    free_value((*holder)->inner_radius);
    release_record(holder);
}

// ================================================================= plswp (8)

plswp* create_plswp(int code, const feature_info* finfo, const cont_def* contour, const double* direction,
                    int mode, double length1, const char* length1_expr, double length2, const char* length2_expr,
                    const double* plane1, const double* plane2, double value3, const char* expr3, double value4,
                    const char* expr4, double value5, const char* expr5, int flag) {
    static const char* const name = "create_plswp";
    plswp* record = new_record<plswp>(name);
    if (!record) return nullptr;
    // Handled apart from the null test because an empty record of this kind has mode 1 and not 0.
    if (!wants_filled_record(code, name)) {
        record->mode = 1;
        return record;
    }
    // Both planes are required whatever the mode is. The contour may be null and is dealt with
    // separately below.
    if (!finfo || !direction || !plane1 || !plane2) return give_up(record, free_plswp, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_plswp, 0, name);
    if (contour) {
        record->contour = copy_contour(contour);
        if (!record->contour) return give_up(record, free_plswp, 0, name);
    }
    std::memcpy(record->direction, direction, sizeof record->direction);
    // Only the direction is brought to unit length. The two planes are stored exactly as passed.
    normalise(record->direction);
    // Stored without a range check, so code that reads the mode has to expect values other than
    // the start value 1.
    record->mode = mode;
    std::memcpy(record->plane1, plane1, sizeof record->plane1);
    std::memcpy(record->plane2, plane2, sizeof record->plane2);
    record->flag = flag;
    // These five pairs are the last step that can fail, so all plain fields are in place by then.
    // free_plswp frees all five texts, reached or not.
    if (!set_value(record->length1, length1, length1_expr) || !set_value(record->length2, length2, length2_expr) ||
        !set_value(record->value3, value3, expr3) || !set_value(record->value4, value4, expr4) ||
        !set_value(record->value5, value5, expr5))
        return give_up(record, free_plswp, GCO_ERR_NO_MEMORY, name);
    return record;
}

plswp* copy_plswp(plswp** holder) {
    static const char* const name = "copy_plswp";
    if (holder_empty(holder, name)) return nullptr;
    const plswp* s = *holder;
    // As with prswp, the contour decides whether the copy is filled. The empty copy gets mode 1
    // from create_plswp.
    if (!s->contour) return checked_copy(create_plswp(0), name);
    // The source's planes are embedded arrays and so never null, which satisfies the pointer check
    // in create_plswp.
    return checked_copy(create_plswp(2600, s->finfo, s->contour, s->direction, s->mode, s->length1.value,
                                     s->length1.expr, s->length2.value, s->length2.expr, s->plane1, s->plane2,
                                     s->value3.value, s->value3.expr, s->value4.value, s->value4.expr,
                                     s->value5.value, s->value5.expr, s->flag),
                        name);
}

// Takes apart whatever create_plswp managed to build, in the usual order: contour, texts, then
// feature information and record.
void free_plswp(plswp** holder) {
    if (!holder || !*holder) return;
    plswp* record = *holder;
    free_cont_def(&record->contour);
    free_value(record->length1);
    free_value(record->length2);
    free_value(record->value3);
    free_value(record->value4);
    free_value(record->value5);
    release_record(holder);
}

// ================================================================= pprmd (9)

pprmd* create_prmd(int code, const feature_info* finfo, int curve_count, const int32_t* curves, const double* apex,
                   const double* frame) {
    // The create function and its reports use a name without the leading p of the record type,
    // while copy_pprmd and free_pprmd have it. Searches for one spelling miss the other.
    static const char* const name = "create_prmd";
    pprmd* record = new_record<pprmd>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // apex and frame are needed even when there are no curves.
    if (!finfo || !apex || !frame || (curve_count > 0 && !curves))
        return give_up(record, free_pprmd, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pprmd, 0, name);
    record->curve_count = curve_count;
    // A failed list copy is reported as lack of memory in this kind, while create_ppipe and
    // create_pswgd report a null pointer for the same event.
    if (!copy_ids(curve_count, curves, &record->curves)) return give_up(record, free_pprmd, GCO_ERR_NO_MEMORY, name);
    // Both arrays are copied at the length of the record's own fields, which the caller's arrays
    // must at least match.
    std::memcpy(record->frame, frame, sizeof record->frame);
    std::memcpy(record->apex, apex, sizeof record->apex);
    return record;
}

pprmd* copy_pprmd(pprmd** holder) {
    static const char* const name = "copy_pprmd";
    if (holder_empty(holder, name)) return nullptr;
    const pprmd* s = *holder;
    // Decided by the curve count, as in copy_ppipe: without curves the copy is an empty record,
    // with zeros for apex and frame.
    if (s->curve_count <= 0) return checked_copy(create_prmd(0), name);
    return checked_copy(create_prmd(2600, s->finfo, s->curve_count, s->curves, s->apex, s->frame), name);
}

// The curve list is the one part owned besides the feature information.
void free_pprmd(pprmd** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->curves);
    release_record(holder);
}

// ================================================== pclos (11), puser (22)

pclos* create_pclos(int code, const feature_info* finfo, int entity) {
    static const char* const name = "create_pclos";
    pclos* record = new_record<pclos>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // The feature information is the only pointer this kind takes, and a filled record cannot do
    // without it.
    if (!finfo) return give_up(record, free_pclos, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pclos, 0, name);
    // Kept as a bare number. It is not checked, and the record owns nothing through it, so
    // free_pclos has nothing to do for it.
    record->entity = entity;
    return record;
}

pclos* copy_pclos(pclos** holder) {
    static const char* const name = "copy_pclos";
    if (holder_empty(holder, name)) return nullptr;
    const pclos* s = *holder;
    // A null finfo means the source is empty, and its entity number is then not carried over: the
    // copy starts from zeros.
    if (!s->finfo) return checked_copy(create_pclos(0), name);
    return checked_copy(create_pclos(2600, s->finfo, s->entity), name);
}

// Nothing but the feature information hangs on this record, so the shared release does all the
// work.
void free_pclos(pclos** holder) {
    if (!holder || !*holder) return;
    release_record(holder);
}

// Runs through the same steps as create_pclos but for a struct type of its own, so the two records
// have separate free functions and report under separate names.
puser* create_puser(int code, const feature_info* finfo, int entity) {
    static const char* const name = "create_puser";
    puser* record = new_record<puser>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_puser, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_puser, 0, name);
    record->entity = entity;
    return record;
}

// Same rule as copy_pclos: finfo decides between a filled and an empty copy.
puser* copy_puser(puser** holder) {
    static const char* const name = "copy_puser";
    if (holder_empty(holder, name)) return nullptr;
    const puser* s = *holder;
    if (!s->finfo) return checked_copy(create_puser(0), name);
    return checked_copy(create_puser(2600, s->finfo, s->entity), name);
}

// The silent test matters here too, because release_record itself reads through the holder without
// checking it.
void free_puser(puser** holder) {
    if (!holder || !*holder) return;
    release_record(holder);
}

// ================================================================ pofst (12)

pofst* create_pofst(int code, const feature_info* finfo, int entity, double offset1, const char* offset1_expr,
                    double offset2, const char* offset2_expr) {
    static const char* const name = "create_pofst";
    pofst* record = new_record<pofst>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // Stricter than most kinds: both expressions must be present, and a null one fails the call
    // instead of being stored as null.
    if (!finfo || !offset1_expr || !offset2_expr) return give_up(record, free_pofst, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pofst, 0, name);
    record->entity = entity;
    // The texts are known to be non-null here, so false can only mean that memory ran out.
    if (!set_value(record->offset1, offset1, offset1_expr) || !set_value(record->offset2, offset2, offset2_expr))
        return give_up(record, free_pofst, GCO_ERR_NO_MEMORY, name);
    return record;
}

pofst* copy_pofst(pofst** holder) {
    static const char* const name = "copy_pofst";
    if (holder_empty(holder, name)) return nullptr;
    const pofst* s = *holder;
    // An empty source has null expressions, which a call with 2600 would refuse, so it has to take
    // this branch.
    if (!s->finfo) return checked_copy(create_pofst(0), name);
    // A record created with 2600 has both expressions, so the stricter pointer check is met when
    // its fields are passed back in.
    return checked_copy(create_pofst(2600, s->finfo, s->entity, s->offset1.value, s->offset1.expr,
                                     s->offset2.value, s->offset2.expr),
                        name);
}

// Either text may be null if creation stopped early, and free_value handles both cases.
void free_pofst(pofst** holder) {
    if (!holder || !*holder) return;
    free_value((*holder)->offset1);
    free_value((*holder)->offset2);
    release_record(holder);
}

// ================================================================ pproj (13)

namespace {
// Sets the entries of the empty record that are not zero: the direction becomes (0, 0, 1), while
// plane keeps zeros apart from the two axis entries.
void set_empty_pproj(pproj* record) {
    record->direction[2] = 1.0;
    record->plane[3] = 1.0;   // first axis (1, 0, 0)
    record->plane[7] = 1.0;   // second axis (0, 1, 0)
}
}  // namespace

pproj* create_pproj(int code, const feature_info* finfo, int entity, const double* direction, const double* plane) {
    static const char* const name = "create_pproj";
    pproj* record = new_record<pproj>(name);
    if (!record) return nullptr;
    if (!wants_filled_record(code, name)) {
        set_empty_pproj(record);
        return record;
    }
    // Both arrays must be given in full; the start values of the empty record are not used to fill
    // in for a missing one.
    if (!finfo || !direction || !plane) return give_up(record, free_pproj, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pproj, 0, name);
    record->entity = entity;
    // Stored as passed, unlike the directions of prswp and plswp, which are normalised. Code that
    // needs a unit vector cannot count on one here.
    std::memcpy(record->direction, direction, sizeof record->direction);
    std::memcpy(record->plane, plane, sizeof record->plane);
    return record;
}

pproj* copy_pproj(pproj** holder) {
    static const char* const name = "copy_pproj";
    if (holder_empty(holder, name)) return nullptr;
    const pproj* s = *holder;
    // An empty source is not copied field by field; the new record gets the start values of
    // set_empty_pproj.
    if (!s->finfo) return checked_copy(create_pproj(0), name);
    return checked_copy(create_pproj(2600, s->finfo, s->entity, s->direction, s->plane), name);
}

// Direction and plane lie inside the struct, so there are no separate arrays to free.
void free_pproj(pproj** holder) {
    if (!holder || !*holder) return;
    release_record(holder);
}

// ======================================================= phole (16), pslot (17)

namespace {

// Shared by both kinds, which differ only in the name used in reports. The flat argument list maps
// v1 to v3 onto values[0] to values[2] and v4 to v7 onto values2[0] to values2[3], with option2
// standing between the two groups. Moving an argument shifts values silently, because the types
// repeat.
phole* create_hole_or_slot(const char* name, int code, const feature_info* finfo, int option, double v1,
                           const char* e1, double v2, const char* e2, double v3, const char* e3, int option2,
                           double v4, const char* e4, double v5, const char* e5, double v6, const char* e6,
                           double v7, const char* e7) {
    phole* record = new_record<phole>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // The expressions may each be null; only the feature information is required.
    if (!finfo) return give_up(record, free_phole, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_phole, 0, name);
    // The two options are plain numbers and are stored unchecked.
    record->option = option;
    record->option2 = option2;
    // Seven pairs are set in one chain. If the fifth fails, the first four own their texts and the
    // last three are still zeroed, so free_phole can walk both arrays in full.
    if (!set_value(record->values[0], v1, e1) || !set_value(record->values[1], v2, e2) ||
        !set_value(record->values[2], v3, e3) || !set_value(record->values2[0], v4, e4) ||
        !set_value(record->values2[1], v5, e5) || !set_value(record->values2[2], v6, e6) ||
        !set_value(record->values2[3], v7, e7))
        return give_up(record, free_phole, GCO_ERR_NO_MEMORY, name);
    return record;
}

// Takes two names: one for reports about the copy itself, the other handed to the create step, so
// that each report carries the name of the public function concerned.
phole* copy_hole_or_slot(phole** holder, const char* name, const char* create_name) {
    if (holder_empty(holder, name)) return nullptr;
    const phole* s = *holder;
    // With code 0 the helper returns before it looks at the other arguments, so the nulls and
    // zeros here are not read.
    if (!s->finfo) return checked_copy(create_hole_or_slot(create_name, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                                           nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                           nullptr),
                                       name);
    const prim_value* a = s->values;
    const prim_value* b = s->values2;
    // a[0] to a[2] go to v1 to v3 and b[0] to b[3] to v4 to v7, the reverse of the mapping in
    // create_hole_or_slot. The two must be changed together.
    return checked_copy(create_hole_or_slot(create_name, 2600, s->finfo, s->option, a[0].value, a[0].expr,
                                            a[1].value, a[1].expr, a[2].value, a[2].expr, s->option2, b[0].value,
                                            b[0].expr, b[1].value, b[1].expr, b[2].value, b[2].expr, b[3].value,
                                            b[3].expr),
                        name);
}

}  // namespace

// Thin wrapper that adds the name for reports. The argument order is that of the helper, so all
// values pass straight through.
phole* create_phole(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                    const char* e2, double v3, const char* e3, int option2, double v4, const char* e4, double v5,
                    const char* e5, double v6, const char* e6, double v7, const char* e7) {
    return create_hole_or_slot("create_phole", code, finfo, option, v1, e1, v2, e2, v3, e3, option2, v4, e4, v5, e5,
                               v6, e6, v7, e7);
}

// Returns the helper's phole pointer as a pslot pointer without a cast, which works because both
// names stand for the same type. The record does not say which kind it was created as.
pslot* create_pslot(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                    const char* e2, double v3, const char* e3, int option2, double v4, const char* e4, double v5,
                    const char* e5, double v6, const char* e6, double v7, const char* e7) {
    return create_hole_or_slot("create_pslot", code, finfo, option, v1, e1, v2, e2, v3, e3, option2, v4, e4, v5, e5,
                               v6, e6, v7, e7);
}

// The two wrappers differ only in the names they pass, which end up in error reports.
phole* copy_phole(phole** holder) { return copy_hole_or_slot(holder, "copy_phole", "create_phole"); }
pslot* copy_pslot(pslot** holder) { return copy_hole_or_slot(holder, "copy_pslot", "create_pslot"); }

void free_phole(phole** holder) {
    if (!holder || !*holder) return;
    // Both arrays are walked by reference, so free_value clears the pointers in the record itself.
    for (prim_value& pair : (*holder)->values) free_value(pair);
    for (prim_value& pair : (*holder)->values2) free_value(pair);
    release_record(holder);
}

// Can pass the holder on unchanged because the two types are one and the same.
void free_pslot(pslot** holder) { free_phole(holder); }

// ====================================================== pgrve (18), pchmf (25)

namespace {

// Shared body of both kinds: one option and three value and expression pairs, in argument order.
// The name serves the reports alone and is not stored.
pgrve* create_groove_or_chamfer(const char* name, int code, const feature_info* finfo, int option, double v1,
                                const char* e1, double v2, const char* e2, double v3, const char* e3) {
    pgrve* record = new_record<pgrve>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // Same minimum as for holes and slots: feature information is required, expressions may be
    // null.
    if (!finfo) return give_up(record, free_pgrve, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pgrve, 0, name);
    record->option = option;
    // The first pair that cannot be stored ends the chain, and free_pgrve then releases the texts
    // that were made.
    if (!set_value(record->values[0], v1, e1) || !set_value(record->values[1], v2, e2) ||
        !set_value(record->values[2], v3, e3))
        return give_up(record, free_pgrve, GCO_ERR_NO_MEMORY, name);
    return record;
}

// Works like copy_hole_or_slot, with one name for the copy and one for the create step.
pgrve* copy_groove_or_chamfer(pgrve** holder, const char* name, const char* create_name) {
    if (holder_empty(holder, name)) return nullptr;
    const pgrve* s = *holder;
    // An empty source leads to code 0, where the remaining arguments are not read.
    if (!s->finfo)
        return checked_copy(create_groove_or_chamfer(create_name, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr),
                            name);
    const prim_value* a = s->values;
    // The pairs go back in the order in which the create helper stored them, so a[0] becomes v1
    // again.
    return checked_copy(create_groove_or_chamfer(create_name, 2600, s->finfo, s->option, a[0].value, a[0].expr,
                                                 a[1].value, a[1].expr, a[2].value, a[2].expr),
                        name);
}

}  // namespace

// Passes everything on and adds only the name under which errors are reported.
pgrve* create_pgrve(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                    const char* e2, double v3, const char* e3) {
    return create_groove_or_chamfer("create_pgrve", code, finfo, option, v1, e1, v2, e2, v3, e3);
}

// The returned pgrve pointer fits the pchmf return type because both are the same struct.
pchmf* create_pchmf(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                    const char* e2, double v3, const char* e3) {
    return create_groove_or_chamfer("create_pchmf", code, finfo, option, v1, e1, v2, e2, v3, e3);
}

// Each wrapper names its own kind, so a report shows which public function was called although the
// work is shared.
pgrve* copy_pgrve(pgrve** holder) { return copy_groove_or_chamfer(holder, "copy_pgrve", "create_pgrve"); }
pchmf* copy_pchmf(pchmf** holder) { return copy_groove_or_chamfer(holder, "copy_pchmf", "create_pchmf"); }

// Also serves as the clean-up of a partly built record, where some of the three texts can be null.
void free_pgrve(pgrve** holder) {
    if (!holder || !*holder) return;
    for (prim_value& pair : (*holder)->values) free_value(pair);
    release_record(holder);
}

// One free function is enough for both names, as the layout is the same.
void free_pchmf(pchmf** holder) { free_pgrve(holder); }

// ================================================================ ppock (19)

ppock* create_ppock(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                    const char* e2, double v3, const char* e3, double v4, const char* e4, double v5, const char* e5,
                    double v6, const char* e6, double v7, const char* e7) {
    static const char* const name = "create_ppock";
    ppock* record = new_record<ppock>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_ppock, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_ppock, 0, name);
    record->option = option;
    // The separate parameters are gathered into two parallel arrays so that one loop can store
    // them. Entry i of one belongs to entry i of the other: values[3] is v4 and exprs[3] is e4.
    const double values[7] = {v1, v2, v3, v4, v5, v6, v7};
    const char* const exprs[7] = {e1, e2, e3, e4, e5, e6, e7};
    for (int i = 0; i < 7; ++i) {
        // If pair i fails, the pairs after it are untouched and have null texts, so free_ppock can
        // go over all seven.
        if (!set_value(record->values[i], values[i], exprs[i]))
            return give_up(record, free_ppock, GCO_ERR_NO_MEMORY, name);
    }
    return record;
}

ppock* copy_ppock(ppock** holder) {
    static const char* const name = "copy_ppock";
    if (holder_empty(holder, name)) return nullptr;
    const ppock* s = *holder;
    // finfo marks a filled source. For an empty one neither the option nor the values are carried
    // over.
    if (!s->finfo) return checked_copy(create_ppock(0), name);
    const prim_value* a = s->values;
    // The seven pairs are written out because create_ppock takes them as single arguments. Their
    // order must match its parameter list, which the compiler cannot check between pairs.
    return checked_copy(create_ppock(2600, s->finfo, s->option, a[0].value, a[0].expr, a[1].value, a[1].expr,
                                     a[2].value, a[2].expr, a[3].value, a[3].expr, a[4].value, a[4].expr, a[5].value,
                                     a[5].expr, a[6].value, a[6].expr),
                        name);
}

void free_ppock(ppock** holder) {
    if (!holder || !*holder) return;
    // Goes over the whole array whatever was filled, since unused pairs have a null text.
    for (prim_value& pair : (*holder)->values) free_value(pair);
    release_record(holder);
}

// ================================================================ pboss (20)

pboss* create_pboss(int code, const feature_info* finfo, double v1, const char* e1, double v2, const char* e2,
                    double v3, const char* e3) {
    static const char* const name = "create_pboss";
    pboss* record = new_record<pboss>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // There is no option in this kind, so feature information and three pairs make up the whole
    // record.
    if (!finfo) return give_up(record, free_pboss, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pboss, 0, name);
    // Expressions may be null here and are then stored as null, with the number alone carrying the
    // value.
    if (!set_value(record->values[0], v1, e1) || !set_value(record->values[1], v2, e2) ||
        !set_value(record->values[2], v3, e3))
        return give_up(record, free_pboss, GCO_ERR_NO_MEMORY, name);
    return record;
}

pboss* copy_pboss(pboss** holder) {
    static const char* const name = "copy_pboss";
    if (holder_empty(holder, name)) return nullptr;
    const pboss* s = *holder;
    // Without finfo the source is an empty record, and so is its copy.
    if (!s->finfo) return checked_copy(create_pboss(0), name);
    const prim_value* a = s->values;
    return checked_copy(
        create_pboss(2600, s->finfo, a[0].value, a[0].expr, a[1].value, a[1].expr, a[2].value, a[2].expr), name);
}

// Each pair owns its text separately, so all three are visited before the record goes.
void free_pboss(pboss** holder) {
    if (!holder || !*holder) return;
    for (prim_value& pair : (*holder)->values) free_value(pair);
    release_record(holder);
}

// ================================================================= ppad (21)

ppad* create_ppad(int code, const feature_info* finfo, int option, double v1, const char* e1, double v2,
                  const char* e2, double v3, const char* e3, double v4, const char* e4, double v5, const char* e5) {
    static const char* const name = "create_ppad";
    ppad* record = new_record<ppad>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_ppad, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_ppad, 0, name);
    record->option = option;
    // Same gathering step as in create_ppock, for five pairs. The array length, the loop limit and
    // the size of the record's values array have to agree.
    const double values[5] = {v1, v2, v3, v4, v5};
    const char* const exprs[5] = {e1, e2, e3, e4, e5};
    for (int i = 0; i < 5; ++i) {
        // give_up runs with the record partly filled, which free_ppad accepts because the
        // remaining pairs are still zeroed.
        if (!set_value(record->values[i], values[i], exprs[i]))
            return give_up(record, free_ppad, GCO_ERR_NO_MEMORY, name);
    }
    return record;
}

ppad* copy_ppad(ppad** holder) {
    static const char* const name = "copy_ppad";
    if (holder_empty(holder, name)) return nullptr;
    const ppad* s = *holder;
    // Decided by finfo, so an empty source loses nothing but its zeros or values set later by
    // hand.
    if (!s->finfo) return checked_copy(create_ppad(0), name);
    const prim_value* a = s->values;
    // Passes the pairs singly in the order v1 to v5, as create_ppad gathers them again.
    return checked_copy(create_ppad(2600, s->finfo, s->option, a[0].value, a[0].expr, a[1].value, a[1].expr,
                                    a[2].value, a[2].expr, a[3].value, a[3].expr, a[4].value, a[4].expr),
                        name);
}

void free_ppad(ppad** holder) {
    if (!holder || !*holder) return;
    // Frees the texts alone; the numbers lie in the struct and go with it.
    for (prim_value& pair : (*holder)->values) free_value(pair);
    release_record(holder);
}

// ================================================================ pfill (23)

pfill* create_pfill(int code, const feature_info* finfo, double fillet_radius, const char* fillet_radius_expr) {
    static const char* const name = "create_pfill";
    pfill* record = new_record<pfill>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_pfill, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pfill, 0, name);
    // One radius with its expression is all this kind adds to the feature information. A null
    // expression is allowed.
    if (!set_value(record->fillet_radius, fillet_radius, fillet_radius_expr))
        return give_up(record, free_pfill, GCO_ERR_NO_MEMORY, name);
    return record;
}

pfill* copy_pfill(pfill** holder) {
    static const char* const name = "copy_pfill";
    if (holder_empty(holder, name)) return nullptr;
    const pfill* s = *holder;
    // The radius of a source without finfo is not carried over; the copy is a plain empty record.
    if (!s->finfo) return checked_copy(create_pfill(0), name);
    return checked_copy(create_pfill(2600, s->finfo, s->fillet_radius.value, s->fillet_radius.expr), name);
}

// Clears the text before the struct that points to it is released.
void free_pfill(pfill** holder) {
    if (!holder || !*holder) return;
    free_value((*holder)->fillet_radius);
    release_record(holder);
}

// ================================================================ pdrft (24)

pdrft* create_pdrft(int code, const feature_info* finfo, double value, const char* expr) {
    static const char* const name = "create_pdrft";
    pdrft* record = new_record<pdrft>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo) return give_up(record, free_pdrft, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pdrft, 0, name);
    // The single value is the last step, so the record is complete once it succeeds; on failure
    // the feature information copied above is released too.
    if (!set_value(record->value, value, expr)) return give_up(record, free_pdrft, GCO_ERR_NO_MEMORY, name);
    return record;
}

pdrft* copy_pdrft(pdrft** holder) {
    static const char* const name = "copy_pdrft";
    if (holder_empty(holder, name)) return nullptr;
    const pdrft* s = *holder;
    // Same rule as for the other single-value kind: no finfo, no filled copy.
    if (!s->finfo) return checked_copy(create_pdrft(0), name);
    return checked_copy(create_pdrft(2600, s->finfo, s->value.value, s->value.expr), name);
}

// Works for empty records as well, where the text is null.
void free_pdrft(pdrft** holder) {
    if (!holder || !*holder) return;
    free_value((*holder)->value);
    release_record(holder);
}

// ================================================================ pshll (26)

pshll* create_pshll(int code, const feature_info* finfo, double offset1, const char* offset1_expr, double offset2,
                    const char* offset2_expr, int nthick, const pthck* const* thick) {
    static const char* const name = "create_pshll";
    pshll* record = new_record<pshll>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // The list of thickness records is demanded only when nthick is positive, so a shell without
    // any may pass null.
    if (!finfo || (nthick > 0 && !thick)) return give_up(record, free_pshll, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pshll, 0, name);
    if (!set_value(record->offset1, offset1, offset1_expr) || !set_value(record->offset2, offset2, offset2_expr))
        return give_up(record, free_pshll, GCO_ERR_NO_MEMORY, name);
    // Set before the array is allocated, because free_pshll needs the count as soon as thick is
    // non-null. A count of 0 or less is kept as given, with thick left null.
    record->nthick = nthick;
    if (nthick <= 0) return record;
    record->thick = static_cast<pthck**>(gco_calloc(static_cast<size_t>(nthick), sizeof(pthck*)));
    if (!record->thick) return give_up(record, free_pshll, GCO_ERR_NO_MEMORY, name);
    for (int i = 0; i < nthick; ++i) {
        const pthck* source = thick[i];
        // Null entries are refused, not skipped. The records made for earlier entries are freed
        // with the shell.
        if (!source) return give_up(record, free_pshll, GCO_ERR_NULL_POINTER, name);
        // A template without feature information is an empty thickness record.
        record->thick[i] = source->finfo
                               ? create_pthck(2600, source->finfo, source->thicknesses, source->thickness_exprs)
                               : create_pthck(0);
        // The failing slot holds null at this point and so do all later ones; free_pthck returns
        // quietly for each of them.
        if (!record->thick[i]) return give_up(record, free_pshll, 0, name);
    }
    return record;
}

pshll* copy_pshll(pshll** holder) {
    static const char* const name = "copy_pshll";
    if (holder_empty(holder, name)) return nullptr;
    const pshll* s = *holder;
    if (!s->finfo) return checked_copy(create_pshll(0), name);
    // Passes a count of 0 when there is no array, because create_pshll refuses a positive count
    // with a null list. The thickness records are duplicated one by one inside that call.
    return checked_copy(create_pshll(2600, s->finfo, s->offset1.value, s->offset1.expr, s->offset2.value,
                                     s->offset2.expr, s->thick ? s->nthick : 0, s->thick),
                        name);
}

void free_pshll(pshll** holder) {
    if (!holder || !*holder) return;
    pshll* record = *holder;
    free_value(record->offset1);
    free_value(record->offset2);
    if (record->thick) {
        // Each entry is an owned record with arrays of its own, so it needs free_pthck and not a
        // plain free. The pointer array goes afterwards.
        for (int32_t i = 0; i < record->nthick; ++i) free_pthck(&record->thick[i]);
    }
    std::free(record->thick);
    release_record(holder);
}

// ================================================================ pswgd (27)

pswgd* create_pswgd(int code, const feature_info* finfo, const cont_def* contour, double v1, const char* e1,
                    double v2, const char* e2, double v3, const char* e3, int curve_count, const int32_t* curves,
                    int guide1, int guide2) {
    static const char* const name = "create_pswgd";
    pswgd* record = new_record<pswgd>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // Curves are required only for a positive count, and the contour is optional in every case.
    if (!finfo || (curve_count > 0 && !curves)) return give_up(record, free_pswgd, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pswgd, 0, name);
    // Same treatment as in prswp: null is skipped, and a failed copy ends the call with code 0
    // because the failure lies in the nested create.
    if (contour) {
        record->contour = copy_contour(contour);
        if (!record->contour) return give_up(record, free_pswgd, 0, name);
    }
    if (!set_value(record->values[0], v1, e1) || !set_value(record->values[1], v2, e2) ||
        !set_value(record->values[2], v3, e3))
        return give_up(record, free_pswgd, GCO_ERR_NO_MEMORY, name);
    // The count is stored even if it is 0 or less, in which case curves stays null.
    record->curve_count = curve_count;
    if (!copy_ids(curve_count, curves, &record->curves)) {
        // A curve list that cannot be had is reported like a missing one.
        return give_up(record, free_pswgd, GCO_ERR_NULL_POINTER, name);
    }
    // Plain numbers stored last, once nothing can fail any more. They are not checked.
    record->guide1 = guide1;
    record->guide2 = guide2;
    return record;
}

pswgd* copy_pswgd(pswgd** holder) {
    static const char* const name = "copy_pswgd";
    if (holder_empty(holder, name)) return nullptr;
    const pswgd* s = *holder;
    // finfo decides here, unlike in prswp and plswp, so a record without a contour is still copied
    // in full.
    if (!s->finfo) return checked_copy(create_pswgd(0), name);
    const prim_value* a = s->values;
    // The contour is passed as it is, null or not, and create_pswgd makes its own copy of it.
    return checked_copy(create_pswgd(2600, s->finfo, s->contour, a[0].value, a[0].expr, a[1].value, a[1].expr,
                                     a[2].value, a[2].expr, s->curve_count, s->curves, s->guide1, s->guide2),
                        name);
}

void free_pswgd(pswgd** holder) {
    if (!holder || !*holder) return;
    pswgd* record = *holder;
    // Contour, texts and curve list are independent of each other, so their order is free; what
    // matters is that release_record comes last.
    free_cont_def(&record->contour);
    for (prim_value& pair : record->values) free_value(pair);
    std::free(record->curves);
    release_record(holder);
}

// ================================================================ pinst (28)

pinst* create_pinst(int code, const feature_info* finfo, int option, int i1, const char* ie1, int i2,
                    const char* ie2, int i3, const char* ie3, double v1, const char* e1, double v2, const char* e2,
                    double v3, const char* e3, double v4, const char* e4) {
    static const char* const name = "create_pinst";
    pinst* record = new_record<pinst>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // Only the feature information is required; each of the seven expressions may be null.
    if (!finfo) return give_up(record, free_pinst, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pinst, 0, name);
    record->option = option;
    // The three integer pairs come first, then the four floating ones, in the order of the
    // parameters. A failure among the later ones leaves earlier texts in both arrays, and
    // free_pinst clears both.
    if (!set_int_value(record->ivalues[0], i1, ie1) || !set_int_value(record->ivalues[1], i2, ie2) ||
        !set_int_value(record->ivalues[2], i3, ie3) || !set_value(record->values[0], v1, e1) ||
        !set_value(record->values[1], v2, e2) || !set_value(record->values[2], v3, e3) ||
        !set_value(record->values[3], v4, e4))
        return give_up(record, free_pinst, GCO_ERR_NO_MEMORY, name);
    return record;
}

pinst* copy_pinst(pinst** holder) {
    static const char* const name = "copy_pinst";
    if (holder_empty(holder, name)) return nullptr;
    const pinst* s = *holder;
    if (!s->finfo) return checked_copy(create_pinst(0), name);
    // Two pointers shorten the long call below: i reads the integer pairs, a the floating ones.
    const prim_int_value* i = s->ivalues;
    const prim_value* a = s->values;
    // The order has to mirror the parameter list. An integer and a floating pair swapped by
    // mistake would still compile, with the number converted.
    return checked_copy(create_pinst(2600, s->finfo, s->option, i[0].value, i[0].expr, i[1].value, i[1].expr,
                                     i[2].value, i[2].expr, a[0].value, a[0].expr, a[1].value, a[1].expr,
                                     a[2].value, a[2].expr, a[3].value, a[3].expr),
                        name);
}

void free_pinst(pinst** holder) {
    if (!holder || !*holder) return;
    // Integer and floating pairs are different types, so each array has its own loop and its own
    // free helper.
    for (prim_int_value& pair : (*holder)->ivalues) free_int_value(pair);
    for (prim_value& pair : (*holder)->values) free_value(pair);
    release_record(holder);
}

// ============================================================== ptransf (29)

ptransf* create_ptransf(int code, const feature_info* finfo, int option, int ivalue, const char* ivalue_expr,
                        double value, const char* value_expr, const double* matrix) {
    static const char* const name = "create_ptransf";
    ptransf* record = new_record<ptransf>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    // The matrix has no default, so a filled record cannot be made without it. The empty record
    // has a matrix of zeros, not an identity.
    if (!finfo || !matrix) return give_up(record, free_ptransf, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_ptransf, 0, name);
    record->option = option;
    // Done before the matrix is copied; if it fails, the matrix of the discarded record is simply
    // never filled.
    if (!set_int_value(record->ivalue, ivalue, ivalue_expr) || !set_value(record->value, value, value_expr))
        return give_up(record, free_ptransf, GCO_ERR_NO_MEMORY, name);
    // The length comes from the record's field, so the caller must supply at least that many
    // numbers.
    std::memcpy(record->matrix, matrix, sizeof record->matrix);
    return record;
}

ptransf* copy_ptransf(ptransf** holder) {
    static const char* const name = "copy_ptransf";
    if (holder_empty(holder, name)) return nullptr;
    const ptransf* s = *holder;
    // An empty source gives an empty copy, with option, values and matrix at zero.
    if (!s->finfo) return checked_copy(create_ptransf(0), name);
    return checked_copy(create_ptransf(2600, s->finfo, s->option, s->ivalue.value, s->ivalue.expr, s->value.value,
                                       s->value.expr, s->matrix),
                        name);
}

// The two pairs differ in type and so need different helpers; the matrix is part of the struct.
void free_ptransf(ptransf** holder) {
    if (!holder || !*holder) return;
    free_int_value((*holder)->ivalue);
    free_value((*holder)->value);
    release_record(holder);
}

// ================================================================ pvfll (30)

pvfll* create_pvfll(int code, const feature_info* finfo, const int32_t* ints, double value, int nfedges,
                    const fillet_edge* const* fedges) {
    static const char* const name = "create_pvfll";
    pvfll* record = new_record<pvfll>(name);
    if (!record || !wants_filled_record(code, name)) return record;
    if (!finfo || (nfedges > 0 && !fedges)) return give_up(record, free_pvfll, GCO_ERR_NULL_POINTER, name);
    record->finfo = copy_feature_info_record(finfo, name);
    if (!record->finfo) return give_up(record, free_pvfll, 0, name);
    // Optional, as in create_fillet_edge: without it the integers stay zero.
    if (ints) std::memcpy(record->ints, ints, sizeof record->ints);
    record->value = value;
    // Stored ahead of the array so that free_pvfll can walk a partly filled list. With 0 or fewer
    // edges the record is already complete at this point.
    record->nfedges = nfedges;
    if (nfedges <= 0) return record;
    record->fedges = static_cast<fillet_edge**>(gco_calloc(static_cast<size_t>(nfedges), sizeof(fillet_edge*)));
    if (!record->fedges) return give_up(record, free_pvfll, GCO_ERR_NO_MEMORY, name);
    for (int i = 0; i < nfedges; ++i) {
        // An entry that is null fails the whole record, since copy_fillet_edge_record reads its
        // argument without a test.
        if (!fedges[i]) return give_up(record, free_pvfll, GCO_ERR_NULL_POINTER, name);
        // This is a copy at two levels: the edge gets new texts, and each of its points is created
        // anew, so the caller may free its edges afterwards.
        record->fedges[i] = copy_fillet_edge_record(fedges[i]);
        if (!record->fedges[i]) return give_up(record, free_pvfll, 0, name);
    }
    return record;
}

pvfll* copy_pvfll(pvfll** holder) {
    static const char* const name = "copy_pvfll";
    if (holder_empty(holder, name)) return nullptr;
    const pvfll* s = *holder;
    if (!s->finfo) return checked_copy(create_pvfll(0), name);
    // The count is taken as 0 when the source has no edge array, which keeps create_pvfll from
    // refusing a positive count with a null list.
    return checked_copy(create_pvfll(2600, s->finfo, s->ints, s->value, s->fedges ? s->nfedges : 0, s->fedges),
                        name);
}

void free_pvfll(pvfll** holder) {
    if (!holder || !*holder) return;
    pvfll* record = *holder;
    if (record->fedges) {
        // Each edge releases its texts and points through its own free function. Slots left null
        // by a failed create are passed over there.
        for (int32_t i = 0; i < record->nfedges; ++i) free_fillet_edge(&record->fedges[i]);
    }
    std::free(record->fedges);
    release_record(holder);
}

// Changes the number of an existing pair and rewrites its expression to match, so the two cannot
// drift apart. The text must be null or come from the malloc family, because it is freed here. A
// null target is ignored.
void set_prim_value(prim_value* target, double value) {
    if (!target) return;
    char text[32];
    format_g16(value, text, sizeof text);
    // Freed before the new text is stored, as the pair holds the only pointer to it. If gco_strdup
    // gives null, the number is still set and the pair is left without an expression.
    std::free(target->expr);
    target->value = value;
    target->expr = gco_strdup(text);
}

// Looks up the feature information of a solid whatever its record kind is. The result is borrowed:
// the record still owns it and frees it through release_record. It can also be null for an empty
// record, so callers have to test it in every case.
feature_info* psol_feature_info(const psol* object) {
    if (!object || !object->prim.record) return nullptr;
    // These three subtypes are singled out and answered with null before the record is
    // reinterpreted below.
    switch (object->subtype) {
        case PSOL_PLANE:
        case PSOL_BREP:
        case PSOL_FSOL: return nullptr;
        default:
            // Numbers outside the known range are turned away too, so a record of unknown layout
            // is not read as if it began with a finfo pointer. A new kind beyond PSOL_THICKNESS
            // needs this bound moved and finfo as its first field.
            if (object->subtype < PSOL_SPHERE || object->subtype > PSOL_THICKNESS) return nullptr;
            // Every record kind is a plain struct whose first field is its
            // finfo pointer, so the record's address is that field's address.
            return *static_cast<feature_info* const*>(object->prim.record);
    }
}
