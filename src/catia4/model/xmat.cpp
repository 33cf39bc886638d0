// Entity data extraction into xmat (layouts in xmat.h).
//
// Divisions: decoding helpers; the data chain search; sizes (cirsiz); the
// extractors by type; the entry points.
#include "catia4/model/xmat.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/run_options.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/repacked_data.h"

// ---- Decoding helpers ----

double xmat_double(const XmatCell* xmat, int64_t cell) { return read_buffer_double(xmat[cell].bytes); }

int32_t xmat_word(const XmatCell* xmat, int64_t word) {
    return static_cast<int32_t>(load_be32(xmat[word / 2].bytes + 4 * (word % 2)));
}

int32_t xmat_short(const XmatCell* xmat, int64_t half) {
    return static_cast<int16_t>(load_be16(xmat[half / 4].bytes + 2 * (half % 4)));
}

// ---- Bounded output ----

namespace {

// The caller's array seen as bytes, with the number of bytes that may be
// written (the size cirsiz announced).
struct XmatSink {
    unsigned char* bytes;   // the array
    int64_t limit;          // writable bytes

    // Copies n bytes to byte offset `at`, cut at the limit.
    void put(int64_t at, const unsigned char* from, int64_t n) {
        if (at < 0 || at >= limit || n <= 0) return;
        // Whole copies (the usual case) keep a constant n, which the
        // compiler turns into a few moves.
        if (n <= limit - at) {
            std::memcpy(bytes + at, from, static_cast<size_t>(n));
        } else {
            std::memcpy(bytes + at, from, static_cast<size_t>(limit - at));
        }
    }
};

[[gnu::noinline]] void report_short_sub_record(const SubRecordView& s, int64_t need) {
    report_model_damage(KW_DATA_BLOCK, s.data, "sub-record %d holds %lld bytes, %lld are read", s.type,
                        static_cast<long long>(s.full_bytes), static_cast<long long>(need));
}

// Copies `count` data doubles from `first` of the sub-record into cells
// from `cell`; false (damage) when the sub-record or block is too short.
// Always inline: its callers give constant counts, and the copy is then a
// few moves.
[[gnu::always_inline]] inline bool copy_doubles(XmatSink& sink, const SubRecordView& s, int first, int count,
                                                int64_t cell) {
    int64_t need = static_cast<int64_t>(first + count) * 8;
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, s.data + first * 8, count * 8);
    if (need > s.full_bytes || !p) {
        report_short_sub_record(s, need);
        return false;
    }
    sink.put(cell * 8, p, count * 8);
    return true;
}

// Copies `bytes` data bytes of the sub-record to byte offset `at`, bounded by the block.
bool copy_whole(XmatSink& sink, const SubRecordView& s, int64_t bytes, int64_t at) {
    if (bytes <= 0) return true;
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, s.data, bytes);
    if (!p) {
        report_model_damage(KW_DATA_BLOCK, s.data, "sub-record %d runs past the Data block", s.type);
        return false;
    }
    sink.put(at, p, bytes);
    return true;
}

// The first (or last) sub-record of a type along the chain; false when none.
bool chain_sub_record(int32_t jent, int32_t type, bool last, SubRecordView* out, bool zero_continues) {
    bool found = false;
    int32_t r = search_data_chain(jent, DataChainRules{zero_continues, false, false}, [&](const SubRecordView& s, bool&) {
        if (s.type != type) return false;
        *out = s;
        found = true;
        return !last;
    });
    return found && (r == 0 || last);
}

// A size in cells taken from a sub-record's stored length: 0 (after a
// damage report) when that many bytes do not follow the data in the Data
// block, so that no caller sizes an array from a corrupt length.
int64_t checked_size(const SubRecordView& s, int64_t bytes, int64_t cells) {
    if (bytes < 0 || s.data + bytes > get_block_size(KW_DATA_BLOCK)) {
        report_model_damage(KW_DATA_BLOCK, s.data, "sub-record %d claims %lld data bytes", s.type,
                            static_cast<long long>(bytes));
        return 0;
    }
    return cells;
}

// ---- Entity type and Index record of an entity ----

bool entity_index_record(int32_t jent, int32_t* w) {
    int64_t d = (static_cast<int64_t>(jent) - 1) * 8;
    if (jent < 1 || d > INT32_MAX) return false;
    int32_t a = data_pointer_at(static_cast<int32_t>(d));
    if (a < 0 || !index_record_inside(a / 4)) return false;
    *w = a / 4;
    return true;
}

int32_t data_offset(int32_t jent) { return static_cast<int32_t>((static_cast<int64_t>(jent) - 1) * 8); }

// Data bytes of the first sub-record of type t (find_sub_record), or -1.
int64_t sub_record_bytes(int32_t jent, int t) {
    int32_t address = 0;
    int32_t length = 0;
    if (find_sub_record(data_offset(jent), t, 1, &address, &length) != 0) return -1;
    return length;
}

bool is_drawing_type(int32_t t) {
    return t >= 80 && (t == 80 || t == 81 || t == 83 || t == 89 || t == 182 || t == 186 || t == 187 || t == 188);
}

// Size of type 18: 2n + 14 with n from sub-record 41; 0 when it cannot be read.
int64_t sweep18_size(int32_t jent) {
    std::vector<unsigned char> s41;
    int32_t status = 0;
    if (!get_entity_dra(data_offset(jent), 41, 1, s41, &status) || s41.size() < 34) return 0;
    int n = static_cast<int16_t>(load_be16(&s41[32]));
    return 2 * static_cast<int64_t>(n) + 14;
}

// The sizes of the types whose data has a fixed number of cells; 0 for the others.
constexpr int64_t fixed_entity_size(int32_t type) {
    if (const int32_t space = xmat_detail::fixed_space_size(type)) return space;
    switch (type) {
        case 80: return 2;
        case 81: return 5;
        case 83: return 6;
        case 182: return 5;
        case 186:
        case 187:
        case 188: return 7;
        default: return 0;
    }
}

// The size table; `handled` false for a type outside it.
int64_t entity_size(int32_t jent, int32_t w, int32_t type, bool* handled, int32_t* ier) {
    *handled = true;
    if (const int64_t fixed = fixed_entity_size(type)) return fixed;
    SubRecordView s{};
    switch (type) {
        case 3:
        case 203: {
            int32_t kind = get_curve_data_kind(w);
            if (kind == 103) return 16;
            if (kind == 3) return chain_sub_record(jent, 2, false, &s, true) ? checked_size(s, s.short_bytes, s.short_bytes / 8 + 3) : 0;
            return 0;
        }
        case 5: return chain_sub_record(jent, 2, false, &s, false) ? checked_size(s, s.full_bytes, s.full_bytes / 8) : 0;
        case 6:
        case 7: return chain_sub_record(jent, 2, false, &s, false) ? checked_size(s, s.short_bytes, s.short_bytes / 8) : 0;
        case 12: {
            int64_t b = sub_record_bytes(jent, 2);
            return b < 0 ? 0 : b / 8 + 3;
        }
        case 14: {
            int64_t b = sub_record_bytes(jent, 2);
            return b < 0 ? 0 : b / 8;
        }
        case 18: return sweep18_size(jent);
        case -2: return chain_sub_record(jent, 59, false, &s, false) ? checked_size(s, s.short_bytes, s.short_bytes / 8) : 0;
        case 117:
        case 217: return fsol_data_size(jent);
        case 163:
        case 164: {
            const int64_t size = pipe_size(jent, type);
            if (size == 0) *ier = KW_XMAT_NO_SIZE;
            return size;
        }
        case 89: {
            int64_t b = sub_record_bytes(jent, 2);
            return b < 0 ? -1 : b / 8 + 3;
        }
        case 94: {
            int64_t b = sub_record_bytes(jent, 49);
            return b < 0 ? -1 : b / 8;
        }
        case 100: {
            int64_t b2 = sub_record_bytes(jent, 2);
            if (b2 < 0) return -1;
            int64_t b194 = sub_record_bytes(jent, 194);
            return b194 < 0 ? b2 / 8 + 1 : (b2 + b194) / 8;
        }
        case 102: {
            int64_t b = sub_record_bytes(jent, 2);
            return b < 0 ? -1 : b / 8 + 1;
        }
        default: *handled = false; return 0;
    }
}

// ---- Extractors ----

// Chain search wanting sub-records of type `first` or `second` (the same
// type twice when one is wanted); each found one is handed to `copy`
// (false: damage). Stops after `wanted` copies.
template <class Copy>
int32_t chain_extract(int32_t jent, bool zero_continues, int32_t first, int32_t second, int wanted, const Copy& copy) {
    int copies = 0;
    return search_data_chain(jent, DataChainRules{zero_continues, false, false}, [&](const SubRecordView& s, bool& fail) {
        if (s.type != first && s.type != second) return false;
        if (!copy(s)) {
            fail = true;
            return false;
        }
        return ++copies >= wanted;
    });
}

int32_t extract_conic(int32_t jent, XmatSink& sink) {
    int32_t current = -1;
    int32_t r = chain_extract(jent, true, 2, 2, 1, [&](const SubRecordView& s) {
        current = s.index_record;
        return copy_doubles(sink, s, 0, 7, 9);
    });
    if (r != 0) return r;
    int32_t plane = current >= 0 ? get_index_link(current / 4, 14) : -1;
    int32_t dw = plane >= 0 ? get_index_link(plane, 5) : -1;
    if (dw < 0) return KW_XMAT_NOT_FOUND;
    return chain_extract(dw / 2 + 1, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_doubles(sink, s, 0, 9, 0); });
}

// Copies the first sub-record of type t found by find_sub_record, whole, to byte `at`.
int32_t find_and_copy(int32_t jent, int t, XmatSink& sink, int64_t at, int64_t* bytes_out) {
    int32_t address = 0;
    int32_t length = 0;
    if (find_sub_record(data_offset(jent), t, 1, &address, &length) != 0) return -2;
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, address, length);
    if (!p || address < 16) return -3;
    sink.put(at, p, length);
    if (bytes_out) *bytes_out = length;
    return 0;
}

int32_t extract_sweep18(int32_t jent, XmatSink& sink) {
    std::vector<unsigned char> s2;
    std::vector<unsigned char> s41;
    int32_t status = 0;
    if (!get_entity_dra(data_offset(jent), 2, 1, s2, &status)) return status;
    if (!get_entity_dra(data_offset(jent), 41, 1, s41, &status)) return status;
    if (s41.size() < 34 || s2.size() < 21 * 8) {
        report_model_damage(KW_DATA_BLOCK, data_offset(jent), "sweep data too short");
        return -2;
    }
    int32_t n = static_cast<int16_t>(load_be16(&s41[32]));
    if (n < 0 || s41.size() < static_cast<size_t>(40 + 16 * static_cast<int64_t>(n))) {
        report_model_damage(KW_DATA_BLOCK, data_offset(jent), "sweep section of %d points too short", n);
        return -2;
    }
    unsigned char host[4];
    std::memcpy(host, &n, 4);
    sink.put(0, host, 4);
    sink.put(8, &s2[6 * 8], 9 * 8);
    sink.put(10 * 8, &s2[17 * 8], 4 * 8);
    for (int32_t i = 0; i < n; ++i) sink.put((14 + 2 * static_cast<int64_t>(i)) * 8, &s41[40 + 16 * static_cast<size_t>(i)], 16);
    return 0;
}

int32_t extract_sweep165(int32_t jent, XmatSink& sink) {
    std::vector<unsigned char> s;
    int32_t status = 0;
    int kind = 1;
    if (!get_entity_dra(data_offset(jent), 11886, 1, s, &status)) {
        kind = 2;
        if (!get_entity_dra(data_offset(jent), 11915, 1, s, &status)) return status;
    }
    size_t need = (kind == 1 ? 14 : 15) * 8;
    if (s.size() < need) {
        report_model_damage(KW_DATA_BLOCK, data_offset(jent), "sweep data of %zu bytes, %zu needed", s.size(), need);
        return -2;
    }
    unsigned char head[8] = {0, 0, 0, static_cast<unsigned char>(kind), 0, 0, 0, 0};
    sink.put(0, head, 8);
    sink.put(8, &s[16], 12 * 8);
    unsigned char zeros[8] = {};
    sink.put(13 * 8, kind == 2 ? &s[14 * 8] : zeros, 8);
    return 0;
}

int32_t extract_parabola(int32_t jent, XmatSink& sink) {
    int32_t address = 0;
    int32_t length = 0;
    if (find_sub_record(data_offset(jent), 2, 1, &address, &length) != 0) return -2;
    int64_t doubles = std::min<int64_t>(length / 8, 7);
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, address, doubles * 8);
    if (!p || address < 16) return -3;
    const int from[6] = {1, 2, 3, 4, 6, 5};
    for (int c = 0; c < 6; ++c) {
        if (from[c] < doubles) sink.put(c * 8, p + from[c] * 8, 8);
    }
    return 0;
}

int32_t extract(int32_t jent, int32_t type, int32_t w, XmatSink& sink) {
    switch (type) {
        case 1: return chain_extract(jent, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_doubles(sink, s, 0, 3, 0); });
        case 2:
        case 202:
            return chain_extract(jent, true, 2, 3, 2, [&](const SubRecordView& s) {
                return s.type == 3 ? copy_doubles(sink, s, 0, 2, 0) : copy_doubles(sink, s, 0, 6, 2);
            });
        case 3:
        case 203: {
            int32_t kind = get_curve_data_kind(w);
            if (kind == 103) return extract_conic(jent, sink);
            if (kind != 3) return KW_XMAT_NO_DATA;
            return chain_extract(jent, true, 2, 3, 2, [&](const SubRecordView& s) {
                return s.type == 3 ? copy_doubles(sink, s, 0, 3, 0) : copy_whole(sink, s, s.short_bytes, 3 * 8);
            });
        }
        case 4: return chain_extract(jent, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_doubles(sink, s, 0, 9, 0); });
        case 5: return chain_extract(jent, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_whole(sink, s, s.full_bytes, 0); });
        case 6:
        case 7: return chain_extract(jent, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_whole(sink, s, s.short_bytes, 0); });
        case 8: return chain_extract(jent, false, 2, 2, 1, [&](const SubRecordView& s) { return copy_doubles(sink, s, 0, 12, 0); });
        case 12:
            return chain_extract(jent, false, 2, 3, 2, [&](const SubRecordView& s) {
                return s.type == 3 ? copy_doubles(sink, s, 0, 3, 0) : copy_whole(sink, s, s.short_bytes, 3 * 8);
            });
        case 14: return find_and_copy(jent, 2, sink, 0, nullptr) == 0 ? 0 : KW_XMAT_BAD_CONTINUATION;
        case 18: return extract_sweep18(jent, sink);
        case -2: return chain_extract(jent, false, 59, 59, 1, [&](const SubRecordView& s) { return copy_whole(sink, s, s.short_bytes, 0); });
        case 165: return extract_sweep165(jent, sink);
        case 80:
        case 81:
        case 83:
        case 182:
        case 186:
        case 188:
        case 102: return find_and_copy(jent, 2, sink, 0, nullptr);
        case 94: return find_and_copy(jent, 49, sink, 0, nullptr);
        case 187: return extract_parabola(jent, sink);
        case 89: {
            int32_t address = 0;
            int32_t length = 0;
            if (find_sub_record(data_offset(jent), 3, 1, &address, &length) != 0) return -2;
            const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, address, std::min<int32_t>(length, 24));
            if (!p || address < 16) return -3;
            sink.put(0, p, std::min<int32_t>(length, 24));
            return find_and_copy(jent, 2, sink, 3 * 8, nullptr);
        }
        case 100: {
            int64_t b2 = 0;
            int32_t r = find_and_copy(jent, 2, sink, 0, &b2);
            if (r != 0) return r;
            if (sub_record_bytes(jent, 194) < 0) {
                unsigned char zeros[4] = {};
                sink.put(b2, zeros, 4);
                return 0;
            }
            return find_and_copy(jent, 194, sink, b2, nullptr) == 0 ? 0 : -5;
        }
        case 163:
        case 164: {
            int32_t ier = 0;
            dr_cat_data_pipe(jent, type, reinterpret_cast<XmatCell*>(sink.bytes), sink.limit / 8, &ier);
            return ier;
        }
        default: return KW_XMAT_TYPE_NOT_HANDLED;
    }
}

using xmat_detail::size_memo;
using xmat_detail::SizeMemo;

// Size of an entity whose Index record w and type are known; false with
// ier when the size is not usable.
[[gnu::always_inline]] inline bool find_record_size(int32_t jent, int32_t w, int32_t type, int32_t* lmat,
                                                    int32_t* ier) {
    *ier = 0;
    if (is_drawing_type(type)) {
        int32_t view = 0;
        get_current_view(&view);
        if (entity_index_word6(w * 4) != view) {
            *ier = KW_XMAT_OTHER_VIEW;
            return false;
        }
    }
    const int damage_before = get_model_damage_count();
    bool handled = true;
    const int64_t fixed = fixed_entity_size(type);
    const int64_t size = fixed != 0 ? fixed : entity_size(jent, w, type, &handled, ier);
    if (!handled) {
        *ier = KW_XMAT_TYPE_NOT_HANDLED;
    } else {
        *lmat = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    }
    // A type outside the table keeps its 153 whatever lmat the caller
    // passed: callers tell "not handled" from "no data" by it.
    if (handled && *lmat == 0 && *ier != KW_XMAT_NO_SIZE) *ier = KW_XMAT_NO_DATA;
    size_memo.held = *ier == 0 && get_model_damage_count() == damage_before;
    if (size_memo.held) size_memo = SizeMemo{true, model_generation(), run_options.csg_entity, jent, w, type, *lmat};
    return *ier == 0;
}

// Size and type of an entity; false with ier when the size is not usable.
[[gnu::always_inline]] inline bool entity_size_and_type(int32_t jent, int32_t* lmat, int32_t* type, int32_t* w,
                                                        int32_t* ier) {
    if (size_memo.held && size_memo.jent == jent && size_memo.generation == model_generation() &&
        size_memo.csg_entity == run_options.csg_entity) {
        *w = size_memo.w;
        *type = size_memo.type;
        *lmat = size_memo.lmat;
        *ier = 0;
        return true;
    }
    if (!entity_index_record(jent, w)) {
        *ier = KW_XMAT_NOT_FOUND;
        return false;
    }
    *type = get_entity_type(*w);
    return find_record_size(jent, *w, *type, lmat, ier);
}

}  // namespace

xmat_detail::SizeMemo xmat_detail::size_memo;

void xmat_detail::record_size(int32_t jent, int32_t w, int32_t type, int32_t* lmat, int32_t* ier) {
    find_record_size(jent, w, type, lmat, ier);
}

// ---- The data chain search ----

void data_chain_detail::report_stalled_sub_record(int64_t h, int32_t type, int64_t units) {
    report_model_damage(KW_DATA_BLOCK, h, "sub-record of type %d claims %lld units", type,
                        static_cast<long long>(units));
}

int32_t data_chain_detail::next_chain_record(int32_t owner, const DataChainRules& rules, int64_t* record) {
    int32_t linked = get_index_link(owner / 4, 11);
    const int32_t linked_type = linked < 0 ? 0 : get_entity_type(linked);
    const int32_t last_type = rules.continuation_below_minus_1 ? -1 : 0;
    if (linked < 0 || linked_type >= last_type || (rules.stop_at_minus_99 && linked_type == -99))
        return rules.tell_chain_end ? KW_DATA_CHAIN_END : KW_XMAT_NOT_FOUND;
    int32_t dw = get_index_link(linked, 5);
    if (dw < 0) return KW_XMAT_BAD_CONTINUATION;
    *record = 4 * static_cast<int64_t>(dw);
    return 0;
}

// ---- Entry points ----

void cirsiz(int /*handle*/, const int32_t* jent, int32_t* lmat, int32_t* ier) {
    int32_t type = 0;
    int32_t w = 0;
    entity_size_and_type(*jent, lmat, &type, &w, ier);
}

void dr_cat_data(int handle, const int32_t* jent, int32_t* lmat, XmatCell* xmat, int32_t* ier) {
    dr_cat_data_type(handle, jent, lmat, xmat, ier);
}

namespace {

// dr_cat_data_type of entity jent (inline in both entry points).
[[gnu::always_inline]] inline void extract_entity(int32_t jent, int32_t* lmat, XmatCell* xmat, int32_t* ier) {
    int32_t capacity = *lmat;
    int32_t type = 0;
    int32_t w = 0;
    if (!entity_size_and_type(jent, lmat, &type, &w, ier)) return;
    if (capacity > 0 && capacity < *lmat) {
        *ier = KW_XMAT_TOO_SMALL;
        return;
    }
    if (type == 117 || type == 217) {
        // Repacked: lmat becomes the cells written.
        dr_cat_data_fsol(jent, xmat, lmat, ier);
        return;
    }
    XmatSink sink{reinterpret_cast<unsigned char*>(xmat), std::max<int64_t>(*lmat, 0) * 8};
    *ier = extract(jent, type, w, sink);
}

}  // namespace

void dr_cat_data_type(int /*handle*/, const int32_t* jent, int32_t* lmat, XmatCell* xmat, int32_t* ier) {
    extract_entity(*jent, lmat, xmat, ier);
}

namespace {

// Zero cells that grown arrays copy from.
constexpr size_t kZeroCellBlock = 4096;
const XmatCell kZeroCells[kZeroCellBlock] = {};

}  // namespace

void grow_xmat_cells(std::vector<XmatCell>& xmat, size_t n) {
    if (n <= xmat.size()) return;
    xmat.reserve(n);
    while (xmat.size() < n) {
        const size_t k = std::min(n - xmat.size(), kZeroCellBlock);
        xmat.insert(xmat.end(), kZeroCells, kZeroCells + k);
    }
}

int32_t dr_cat_data_buffer(int /*handle*/, int32_t jent, int32_t lmat, std::vector<XmatCell>& xmat) {
    int32_t size = 0;
    int32_t ier = 0;
    int32_t type = 0;
    int32_t w = 0;
    try {
        if (lmat > 0 && static_cast<size_t>(lmat) > xmat.size()) {
            std::vector<XmatCell> cells;
            grow_xmat_cells(cells, static_cast<size_t>(lmat));
            cells.swap(xmat);
        }
        // Without a size from the caller the capacity is not checked; the
        // array then grows to the entity's size so that nothing is written
        // past it.
        if (lmat <= 0 && entity_size_and_type(jent, &size, &type, &w, &ier) && size > 0 &&
            static_cast<size_t>(size) > xmat.size()) {
            grow_xmat_cells(xmat, static_cast<size_t>(size));
        }
    } catch (const std::bad_alloc&) {
        return -9999;
    }
    int32_t n = lmat;
    if (xmat.empty()) xmat.resize(1);
    extract_entity(jent, &n, xmat.data(), &ier);
    return ier;
}

void get_entity_data_address(int /*handle*/, const int32_t* n, int32_t* result, int32_t* ier) {
    *ier = 0;
    if (*n < 1) {
        *ier = 8001;
        return;
    }
    int32_t word = 0;
    int32_t w = index_record_word(*n);
    if (w < 0 || !index_word(w, 5, &word)) {
        *ier = KW_XMAT_NOT_FOUND;
        return;
    }
    *result = word;
}

// ---- Sub-records along the chain ----

int32_t chain_sub_record_data(int32_t jent, int32_t t, std::vector<unsigned char>* data) {
    data->clear();
    SubRecordView s{};
    int32_t r = search_data_chain(jent, DataChainRules{true, false, false}, [&](const SubRecordView& v, bool&) {
        if (v.type != t) return false;
        s = v;
        return true;
    });
    if (r != 0) return r;
    const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, s.data, s.short_bytes);
    if (!p) {
        report_model_damage(KW_DATA_BLOCK, s.data, "sub-record %d runs past the Data block", s.type);
        return KW_XMAT_NOT_FOUND;
    }
    data->assign(p, p + s.short_bytes);
    return 0;
}
