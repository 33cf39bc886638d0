// Classic dimension data routines: the main data sub-record of a classic
// dimension (type 91; layout in drawing_routines.h) and the emulated routines
// that read its kind, values, tolerances, parents and standard.
//
// Sections: record access; the checked view of a copied record; the value
// and tolerance areas; the routines in their calling order.
//
// Value and tolerance areas (4-byte words w = bytes 4w to 4w + 3), t = nbtxt,
// v = nbval:
//   subtype      value area start V      tolerance area start T
//   16, 17, 18   G + 2t + 2v             G + 2t + 4v
//   64           8 + 2t + 2v             8 + 2t + 4v
//   65, 66       10 + 2t + 2v            10 + 2t + 4v
//   81 82 84 85  14 + 2t                 16 + 2t        (+2 each when byte 6 is 201)
//   83, 86       16 + 2t                 18 + 2t        (+2 each when byte 6 is 201)
// G (distances): the groups of four 16-bit words from word 19 (byte 38),
// walked while their first words sum below the group count. Value i is the
// float at word V + 2(i - 1); tolerance i the floats at words T + i - 1
// (upper) and T + v + i - 1 (lower).
//
// Every word read is checked against the copied record; a record shorter
// than its counts claim gives error 1994.
#include <new>

#include "base/run_options.h"
#include "base/message_log.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/record_bytes.h"

namespace {

constexpr int32_t kMissing = 1994;
constexpr int32_t kNoMemory = 1998;
constexpr int32_t kOtherView = 14;
constexpr double kSinglePi = 3.1415927410125732;   // pi as CATIA's single-precision constant
constexpr int kDimensionType = 91;
constexpr int kParentKey = 74;
constexpr int kRelatedKey = 122;

bool dimension_context(int32_t* length, const unsigned char** buffer) { return dra_context_holds(kDimensionType, length, buffer); }

// ---- The checked view of a copied record ----

using DimRecord = RecordBytes;

// The copy that each routine makes of the main data sub-record, kept from
// one call to the next so that its capacity is reused: the routines re-read
// the record by design, but need not allocate for it every time. No routine
// of this file runs inside another while it holds the copy.
DimRecord& routine_record() {
    static DimRecord record;
    return record;
}

void report_short_dimension(int32_t jdim, const char* what, int64_t at, size_t size) {
    report_model_damage(KW_DATA_BLOCK, entity_data_offset(jdim),
                        "dimension %d: %s at byte %lld lies past its data of %zu bytes", jdim, what,
                        static_cast<long long>(at), size);
}

// The Index record (byte offset) of jdim through its Data record's first
// word; negative when it cannot be read.
int32_t dimension_index(int32_t jdim) {
    const int32_t d = entity_data_offset(jdim);
    return d < 0 ? -1 : data_pointer_at(d);
}

// The tolerance mode byte's position for the kind of a subtype; -1 for none.
int64_t tolerance_mode_at(int subtype) {
    if (subtype >= 16 && subtype <= 18) return 31;
    if (subtype >= 64 && subtype <= 66) return 20;
    if (subtype >= 81 && subtype <= 86) return 24;
    return -1;
}

// ---- The value and tolerance areas ----

// V and T of the table above: 0, 5063 for another subtype, 1994 when the
// record is too short to hold what the walk needs.
int32_t value_areas(int32_t jdim, const DimRecord& r, int subtype, int64_t* V, int64_t* T) {
    int t = 0, v = 0, marker = 0;
    if (!r.u8(1, &t) || !r.u8(5, &v) || !r.u8(6, &marker)) {
        report_short_dimension(jdim, "the counts", 6, r.bytes.size());
        return kMissing;
    }
    if (subtype >= 16 && subtype <= 18) {
        const int c = subtype == 16 ? 0 : (marker == 201 ? v / 2 + 1 : v + 1);
        int64_t index = 19;
        int sum = 0, steps = 0, last = 1;
        while (sum < c && steps < c && last > 0) {
            if (!r.s16(2 * index, &last)) {
                report_short_dimension(jdim, "a group word", 2 * index, r.bytes.size());
                return kMissing;
            }
            if (last > 0) {
                sum += last;
                index += 4;
            }
            ++steps;
        }
        const int64_t G = (index + 1) / 2;
        *V = G + 2 * t + 2 * v;
        *T = G + 2 * t + 4 * v;
        return 0;
    }
    if (subtype == 64 || subtype == 65 || subtype == 66) {
        const int64_t base = subtype == 64 ? 8 : 10;
        *V = base + 2 * t + 2 * v;
        *T = base + 2 * t + 4 * v;
        return 0;
    }
    if (subtype >= 81 && subtype <= 86) {
        const int64_t base = (subtype == 83 || subtype == 86) ? 16 : 14;
        const int64_t shift = marker == 201 ? 2 : 0;
        *V = base + 2 * t + shift;
        *T = base + 2 + 2 * t + shift;
        return 0;
    }
    return KW_DIM_UNKNOWN;
}

// The copied record, the subtype and nbval for cirdiv and cirdit, with the
// checks they share: 0, or the error.
int32_t value_record(int32_t jdim, int32_t i, DimRecord& r, int* subtype, int* nbval) {
    int32_t ier = copy_dim_record(jdim, r);
    if (ier != 0) return ier;
    if (!r.u8(5, nbval)) return kMissing;
    if (i < 1 || i > *nbval) return KW_DIM_NO_VALUE;
    *subtype = get_entity_subtype_at(dimension_index(jdim));
    if (*subtype < 0) return kMissing;
    return 0;
}

}  // namespace

// ---- Record access ----

int32_t copy_dim_record(int32_t jdim, RecordBytes& record) {
    const int32_t d = entity_data_offset(jdim);
    if (d < 0) return kMissing;
    const int32_t n = dim_data_length(d);
    if (n <= 0) return kMissing;
    try {
        record.bytes.reserve(static_cast<size_t>(n) * 8);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (dim_data_copy(d, record.bytes) != 0) return kMissing;
    if (record.bytes.size() > static_cast<size_t>(n) * 8) record.bytes.resize(static_cast<size_t>(n) * 8);
    return 0;
}


int32_t dim_data_length(int32_t d) { return context_or_sub_record_words(d, kDimensionType, "dimension data"); }

int dim_data_copy(int32_t d, std::vector<unsigned char>& data) {
    int32_t length = 0;
    const unsigned char* buffer = nullptr;
    try {
        if (dimension_context(&length, &buffer)) {
            const int64_t n = static_cast<int64_t>(length) * 8;
            if (length < 0 || n > get_dra_context_bytes()) return -3;
            data.assign(buffer, buffer + n);
            return 0;
        }
        int32_t address = 0, bytes = 0;
        if (find_sub_record(d, 2, 1, &address, &bytes) != 0) return -2;
        data.assign(static_cast<size_t>(bytes), 0);
        return read_data_bytes(address, bytes, data.data()) == 0 ? 0 : -3;
    } catch (const std::bad_alloc&) {
        data.clear();
        return -3;
    }
}

void dim_view_check(int32_t, int32_t jdim, int32_t* ier) {
    const int32_t a = dimension_index(jdim);
    const int32_t type = a < 0 ? KW_TYPE_UNREADABLE : get_entity_type_at(a);
    const bool drawing = (type >= 80 && type <= 83) || (type >= 86 && type <= 92) || type == 95 || type == 99;
    if (!drawing) {
        *ier = KW_DIM_NOT_DRAWING;
        return;
    }
    int32_t view = 0;
    get_current_view(&view);
    *ier = entity_index_word6(a) != view ? kOtherView : 0;
}

// ---- The routines ----

void cirdig(int32_t model, int32_t jdim, int32_t* ityp, int32_t* nbval, int32_t* nbtxt, int32_t* nbpar,
            int32_t* nbwit, int32_t* iwitns, int32_t itolm[2], int32_t* ier) {
    dim_view_check(model, jdim, ier);
    if (*ier != 0) return;
    DimRecord& r = routine_record();
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    int v = 0, t = 0;
    if (!r.u8(5, &v) || !r.u8(1, &t)) {
        *ier = kMissing;
        return;
    }
    *nbval = v;
    *nbtxt = t;
    const int32_t a = dimension_index(jdim);
    const int subtype = get_entity_subtype_at(a);
    if (subtype < 0) {
        *ier = kMissing;
        return;
    }
    int mode = 0;
    if (subtype >= 16 && subtype <= 18) {
        *ityp = 1;
        *nbwit = 0;
        *iwitns = subtype - 15;
        if (*iwitns != 1) *nbwit = v + 1;
    } else if (subtype >= 64 && subtype <= 66) {
        *ityp = 4;
        *nbwit = 0;
        *iwitns = subtype - 63;
        int count = 0;
        double witness = 0.0;
        if (!r.u8(31, &count) || !r.f32(32, &witness)) {
            report_short_dimension(jdim, "the witness test", 32, r.bytes.size());
            *ier = kMissing;
            return;
        }
        if (*iwitns != 1 && count == v + 1 && !(witness == 0.0)) *nbwit = v + 1;
    } else if (subtype >= 81 && subtype <= 86) {
        *ityp = 5;
        *iwitns = 1;
        *nbwit = 0;
    } else if ((subtype >= 32 && subtype <= 34) || subtype == 50 || subtype == 112) {
        *ityp = subtype == 50 ? 3 : (subtype == 112 ? 7 : 2);
        *ier = KW_DIM_UNSUPPORTED;
        return;
    } else {
        *ityp = 0;
        log_error("Error: Dimension %d has unknown secondary type of %d\n", jdim, subtype);
        *ier = KW_DIM_UNKNOWN;
        return;
    }
    if (!r.u8(tolerance_mode_at(subtype), &mode)) {
        report_short_dimension(jdim, "the tolerance mode", tolerance_mode_at(subtype), r.bytes.size());
        *ier = kMissing;
        return;
    }
    itolm[0] = mode & 15;
    itolm[1] = mode >> 4;
    // One pass over the pointer list: the record length bounds it.
    int32_t parents = 0;
    for (int k = 1;; ++k) {
        int32_t key = -1;
        const int32_t p = index_pointer_with_key(a, k, &key);
        if (p == -999) {
            *ier = kMissing;
            return;
        }
        if (p < 0) break;
        if (key == kParentKey) ++parents;
    }
    *nbpar = parents;
    *ier = 0;
}

void cirdis(int32_t, int32_t jdim, int32_t* istand, int32_t* ifram, double preci[2], int32_t* itprec, int32_t unit[2],
            int32_t* ier) {
    *istand = 0;
    *ifram = 0;
    preci[0] = 0.0;
    preci[1] = 0.0;
    *itprec = 0;
    unit[0] = unit[1] = run_options.pt_assoc ? 1 : 0;
    int32_t type = 0, subtype = 0, view = 0;
    const int32_t a = dimension_index(jdim);
    if (a < 0) {
        *ier = kMissing;
        return;
    }
    const int r0 = get_index_type_fields(a, &type, &subtype, &view);
    if (r0 != 0) {
        *ier = r0;
        return;
    }
    if (type != kDimensionType) {
        *ier = KW_DIM_NOT_DIMENSION;
        return;
    }
    DimRecord& r = routine_record();
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    int standard = 0, b7 = 0;
    if (!r.u8(4, &standard) || !r.u8(7, &b7)) {
        *ier = kMissing;
        return;
    }
    *istand = standard != 0 ? 1 : 0;
    int decimals = 0;
    if ((subtype >= 16 && subtype <= 18) || (subtype >= 81 && subtype <= 86)) {
        decimals = b7 & 15;
    } else if (subtype >= 64 && subtype <= 66) {
        *itprec = b7;
        if (b7 == 1 && !r.u8(23, &decimals)) {
            *ier = kMissing;
            return;
        }
    }
    double p = 1.0;
    for (int k = 0; k < decimals; ++k) p *= 0.1;
    preci[0] = p;
    preci[1] = 0.0;
    *ier = 0;
}

void cirddl(int32_t, int32_t jdim, double dimpt[2], double* dim_angle, double* proj_angle, int32_t* ier) {
    DimRecord& r = routine_record();
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    double x = 0.0, y = 0.0, a = 0.0, offset = 0.0;
    if (!r.f32(8, &x) || !r.f32(12, &y) || !r.f32(16, &a) || !r.f32(20, &offset)) {
        report_short_dimension(jdim, "the dimension point", 20, r.bytes.size());
        *ier = kMissing;
        return;
    }
    dimpt[0] = x;
    dimpt[1] = y;
    *dim_angle = a * 180.0 / kSinglePi;
    *proj_angle = *dim_angle + 90.0 + offset * 180.0 / kSinglePi;
}

void cirdan(int32_t, int32_t jdim, double dimpt[2], double* dim_angle, double* dimrad, int32_t* ier) {
    DimRecord& r = routine_record();
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    double x = 0.0, y = 0.0, a = 0.0, radius = 0.0;
    if (!r.f32(8, &x) || !r.f32(12, &y) || !r.f32(16, &a) || !r.f32(24, &radius)) {
        report_short_dimension(jdim, "the dimension point", 24, r.bytes.size());
        *ier = kMissing;
        return;
    }
    dimpt[0] = x;
    dimpt[1] = y;
    *dim_angle = a * 180.0 / kSinglePi;
    *dimrad = radius;
}

void cirdrd(int32_t, int32_t jdim, int32_t* ityprd, int32_t* icir, double dimpt[2], double* dim_angle, double* xlen1,
            double* xlen2, double* ang2, int32_t* ier) {
    *ityprd = 0;
    *icir = 0;
    dimpt[0] = dimpt[1] = 0.0;
    *dim_angle = *xlen1 = *xlen2 = *ang2 = 0.0;
    const int subtype = get_entity_subtype_at(dimension_index(jdim));
    if (subtype < 0) {
        *ier = kMissing;
        return;
    }
    if (subtype < 81 || subtype > 87) {
        *ier = KW_DIM_NO_VALUE;
        return;
    }
    DimRecord& r = routine_record();
    *ier = copy_dim_record(jdim, r);
    if (*ier != 0) return;
    double x = 0.0, y = 0.0, a = 0.0, len1 = 0.0, len2 = 0.0, second = 0.0;
    const int kind = subtype - 80;
    const bool two = kind == 3 || kind == 6;
    if (!r.f32(8, &x) || !r.f32(12, &y) || !r.f32(16, &a) || !r.f32(20, &len1) ||
        (two && (!r.f32(32, &second) || !r.f32(36, &len2)))) {
        report_short_dimension(jdim, "the radius data", two ? 36 : 20, r.bytes.size());
        *ier = kMissing;
        return;
    }
    *ityprd = kind;
    *icir = 1;
    dimpt[0] = x;
    dimpt[1] = y;
    *dim_angle = a * 180.0 / kSinglePi;
    *xlen1 = len1;
    if (two) {
        *xlen2 = len2;
        *ang2 = *dim_angle + second * 180.0 / kSinglePi;
    }
    *ier = 0;
}

void cirdie(int32_t, int32_t jdim, int32_t n, int32_t* jpar, int32_t* ier) {
    const int32_t a = dimension_index(jdim);
    if (a < 0) {
        *ier = kMissing;
        return;
    }
    if (n < 1) {
        *ier = KW_DIM_NO_PARENT;
        return;
    }
    int32_t p = find_nth_member_of_type(a, kParentKey, n);
    if (p == -999) {
        *ier = kMissing;
        return;
    }
    if (p < 0) {
        *ier = KW_DIM_NO_PARENT;
        return;
    }
    const int32_t related = find_nth_member_of_type(p, kRelatedKey, 1);
    if (related >= 0) p = related;
    const int32_t d = get_index_data_pointer(p);
    if (d < 0) {
        *ier = kMissing;
        return;
    }
    *jpar = d / 8 + 1;
    *ier = 0;
}

void cirdiv(int32_t, int32_t jdim, int32_t i, double* value, int32_t* ier) {
    DimRecord& r = routine_record();
    int subtype = 0, nbval = 0;
    *ier = value_record(jdim, i, r, &subtype, &nbval);
    if (*ier != 0) return;
    int64_t V = 0, T = 0;
    *ier = value_areas(jdim, r, subtype, &V, &T);
    if (*ier != 0) return;
    double v = 0.0;
    const int64_t at = 4 * (V + 2 * (static_cast<int64_t>(i) - 1));
    if (!r.f32(at, &v)) {
        report_short_dimension(jdim, "a value", at, r.bytes.size());
        *ier = kMissing;
        return;
    }
    if (subtype >= 64 && subtype <= 66) v = v * 180.0 / kSinglePi;
    *value = v;
}

void cirdit(int32_t, int32_t jdim, int32_t i, double* lower, double* upper, int32_t* ier) {
    DimRecord& r = routine_record();
    int subtype = 0, nbval = 0;
    *ier = value_record(jdim, i, r, &subtype, &nbval);
    if (*ier != 0) return;
    int64_t V = 0, T = 0;
    *ier = value_areas(jdim, r, subtype, &V, &T);
    if (*ier != 0) return;
    int mode = 0;
    if (!r.u8(tolerance_mode_at(subtype), &mode)) {
        report_short_dimension(jdim, "the tolerance mode", tolerance_mode_at(subtype), r.bytes.size());
        *ier = kMissing;
        return;
    }
    if (mode <= 0) return;
    double lo = 0.0, up = 0.0;
    const int64_t lower_at = 4 * (T + nbval + i - 1);
    const int64_t upper_at = 4 * (T + i - 1);
    if (!r.f32(lower_at, &lo) || !r.f32(upper_at, &up)) {
        report_short_dimension(jdim, "a tolerance", lower_at, r.bytes.size());
        *ier = kMissing;
        return;
    }
    *lower = lo;
    *upper = up;
}
