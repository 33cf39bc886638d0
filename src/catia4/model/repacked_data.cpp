// Facetted solid and pipe data extraction (layouts in repacked_data.h).
//
// Divisions: bounded output and record helpers; facetted solids with the
// facet colour buffer; pipe segment size, diameter and data; the pipe
// extraction.
#include "catia4/model/repacked_data.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

// ---- Bounded output and record helpers ----

// The caller's array seen as bytes, with the number that may be written.
struct CellWriter {
    unsigned char* bytes;   // the array
    int64_t limit;          // writable bytes

    // Copies n bytes to byte offset `at`; false (nothing written) when they do not fit.
    bool put(int64_t at, const unsigned char* from, int64_t n) {
        if (at < 0 || n < 0 || at + n > limit) return false;
        if (n > 0) std::memcpy(bytes + at, from, static_cast<size_t>(n));
        return true;
    }
    bool put_word(int64_t at, uint32_t value) {
        unsigned char b[4];
        store_be32(b, value);
        return put(at, b, 4);
    }
};

// The first sub-record of type t in one Data record (no continuation),
// stepping by the unsigned short length. count receives the record's
// sub-record count (0 when the record cannot be read). False when none
// (or when the walk meets damage).
bool own_sub_record(int64_t record, int t, SubRecordView* out, int32_t* count) {
    *count = 0;
    const unsigned char* head = record >= 0 ? block_bytes_at(KW_DATA_BLOCK, record, 16) : nullptr;
    if (!head) return false;
    *count = static_cast<int16_t>(load_be16(head + 10));
    int64_t h = record + 16;
    for (int32_t i = 0; i < *count; ++i) {
        const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, h, 8);
        if (!p) return false;
        const uint32_t units = load_be32(p + 4);
        const int64_t short_units = units & 0xFFFFu;
        if (short_units < 1) {
            report_model_damage(KW_DATA_BLOCK, h, "sub-record claims %lld units", static_cast<long long>(short_units));
            return false;
        }
        if (static_cast<int16_t>(load_be16(p + 2)) == t) {
            out->type = t;
            out->data = h + 8;
            out->short_bytes = short_units * 8 - 8;
            out->full_bytes = static_cast<int64_t>(static_cast<int32_t>(units)) * 8 - 8;
            out->index_record = -1;
            return true;
        }
        h += short_units * 8;
    }
    return false;
}

// The data bytes of a sub-record, `n` of them, or null (after a damage
// report) when the sub-record is shorter or they do not lie in the block.
const unsigned char* sub_record_bytes(const SubRecordView& s, int64_t n, int64_t available) {
    const unsigned char* p = n <= available ? block_bytes_at(KW_DATA_BLOCK, s.data, n) : nullptr;
    if (!p) {
        report_model_damage(KW_DATA_BLOCK, s.data, "sub-record %d holds %lld bytes, %lld are read", s.type,
                            static_cast<long long>(available), static_cast<long long>(n));
    }
    return p;
}

// Data byte offset of the record that link 5 of Index record w names; -1 when none.
int64_t linked_data_record(int32_t w) {
    const int32_t dw = get_index_link(w, 5);
    if (dw < 0) return -1;
    const int64_t record = 4 * static_cast<int64_t>(dw);
    return block_bytes_at(KW_DATA_BLOCK, record, 16) ? record : -1;
}

// ---- Facetted solids ----

std::vector<unsigned char> facet_colours;   // one byte per facet of the solid extracted last
bool facet_colours_present = false;         // whether facet_colours holds a solid's bytes

bool find_fsol_sub_record(int32_t jent, SubRecordView* out, int32_t* status) {
    bool found = false;
    DataChainRules rules;
    rules.zero_count_continues = true;
    rules.full_length_steps = true;
    rules.stop_at_minus_99 = true;
    *status = search_data_chain(jent, rules, [&](const SubRecordView& s, bool&) {
        if (s.type == 2) {
            *out = s;
            found = true;
        }
        return false;   // the last one is wanted: walk the whole chain
    });
    if (*status == KW_XMAT_LIMIT || *status == KW_XMAT_BAD_CONTINUATION) return false;
    *status = found ? 0 : KW_XMAT_NOT_FOUND;
    return found;
}

// Adds the colour bytes of one face of nE facets.
bool add_face_colours(int32_t colour_word, int32_t facets) {
    const int colour = (colour_word & 0x8000) ? (colour_word & 0x7FFF) : 128;
    const int first = (colour + 1) % 256;
    const int further = (256 - (colour + 1) % 256) % 256;
    try {
        facet_colours.push_back(static_cast<unsigned char>(first));
        facet_colours.insert(facet_colours.end(), static_cast<size_t>(facets - 1), static_cast<unsigned char>(further));
    } catch (const std::bad_alloc&) {
        log_error("Error: no memory for the facet colours of %d facets\n", facets);
        return false;
    }
    return true;
}

// The repacking of a facetted solid's data `in` of n bytes into `out`.
int32_t repack_fsol(const unsigned char* in, int64_t n, CellWriter& out, int64_t* written) {
    if (n < 40) return KW_FSOL_BAD_DATA;
    const int32_t nv = static_cast<int16_t>(load_be16(in));
    const int32_t nf = static_cast<int16_t>(load_be16(in + 2));
    const int32_t nt = static_cast<int16_t>(load_be16(in + 4));
    if (nv < 4 || nf < 1 || nt < 6) return KW_FSOL_BAD_DATA;
    // Input and output positions in bytes; the output never passes the
    // input's length (the array's size), and no read passes the input.
    int64_t i = 40;
    int64_t o = 0;
    auto copy = [&](int64_t bytes) {
        if (i + bytes > n || !out.put(o, in + i, bytes)) return false;
        i += bytes;
        o += bytes;
        return true;
    };
    if (!out.put(0, in, 8)) return KW_FSOL_BAD_DATA;
    o = 8;
    if (!copy(24 * static_cast<int64_t>(nv))) return KW_FSOL_BAD_DATA;
    int64_t total = 0;
    for (int32_t f = 0; f < nf; ++f) {
        if (i + 16 > n) return KW_FSOL_BAD_DATA;
        const int32_t facets = static_cast<int16_t>(load_be16(in + i + 2));
        const int32_t colour_word = load_be16(in + i + 4);
        i += 16;
        if (facets < 1) return KW_FSOL_BAD_DATA;
        if (run_options.facet_colour && !add_face_colours(colour_word, facets)) return KW_FSOL_BAD_DATA;
        for (int32_t e = 0; e < facets; ++e) {
            if (i + 32 > n) return KW_FSOL_BAD_DATA;
            const int32_t loops = static_cast<int16_t>(load_be16(in + i + 2));
            if (loops < 1) return KW_FSOL_BAD_DATA;
            const int64_t header = o;
            if (!copy(32)) return KW_FSOL_BAD_DATA;
            unsigned char signed_loops[2];
            store_be16(signed_loops, static_cast<uint16_t>(e == 0 ? -loops : loops));
            out.put(header + 2, signed_loops, 2);
            // The loops: 16-bit values counted from the facet's first loop;
            // whole cells are copied while a loop count or value lies beyond
            // what was copied. A count is taken without its sign, as the
            // facetted solid reader takes it.
            const int64_t start = i;
            int64_t consumed = 0;
            for (int32_t l = 0; l < loops; ++l) {
                if (start + 2 * consumed + 2 > n) return KW_FSOL_BAD_DATA;
                const int32_t c = std::abs(static_cast<int16_t>(load_be16(in + start + 2 * consumed)));
                consumed += c + 1;
            }
            const int64_t chunks = (consumed + 3) / 4;
            if (!copy(8 * chunks)) return KW_FSOL_BAD_DATA;
            ++total;
        }
    }
    if (total > 32767) return KW_FSOL_BAD_DATA;
    unsigned char count[2];
    store_be16(count, static_cast<uint16_t>(total));
    out.put(6, count, 2);
    if (!copy(8 * ((3 * static_cast<int64_t>(nt) + 3) / 4))) return KW_FSOL_BAD_DATA;
    *written = o / 8;
    return 0;
}

// ---- Pipe segments ----

// Kind of a segment record: its subtype (1, 2, 3 or 103).
int32_t segment_kind(int32_t w) { return get_entity_subtype(w); }

int32_t pipe_segment_size(int32_t pipe_type, int32_t segment, int64_t* size) {
    if (pipe_type != 163 && pipe_type != 164) return 1101;
    const int32_t w = entity_record(segment);
    if (w < 0 || (pipe_type == 163 && get_entity_type(w) != -24)) return 1102;
    switch (segment_kind(w)) {
        case 1: *size = 8; return 0;
        case 2: *size = 16; return 0;
        case 3:
        case 103: {
            SubRecordView s{};
            int32_t count = 0;
            const bool found = own_sub_record(entity_data_offset(segment), 2, &s, &count);
            if (count <= 0) return 1104;
            if (!found) return 1105;
            // The size must describe bytes that are there: no array is sized
            // from a damaged length.
            if (!block_bytes_at(KW_DATA_BLOCK, s.data, s.short_bytes)) {
                report_model_damage(KW_DATA_BLOCK, s.data, "curve segment of %lld bytes", static_cast<long long>(s.short_bytes));
                return 1105;
            }
            *size = s.short_bytes / 8 + 3;
            return 0;
        }
        default: return 1103;
    }
}

// The diameter stored at one end record: 0 with its 8 bytes, or the status.
int32_t end_diameter(int64_t record, bool gpr, const unsigned char** value) {
    SubRecordView s{};
    int32_t count = 0;
    const bool found = own_sub_record(record, 41, &s, &count);
    if (count <= 0) return -1205;
    if (!found) return -1206;
    int64_t k;
    if (gpr) {
        k = s.short_bytes / 8 - 2;
    } else {
        const unsigned char* flag = sub_record_bytes(s, 16, s.short_bytes);
        if (!flag) return -1206;
        k = static_cast<int16_t>(load_be16(flag + 14)) > 0 ? 3 : 2;
    }
    if (k < 0) return -1206;
    const unsigned char* p = sub_record_bytes(s, 8 * (k + 1), s.short_bytes);
    if (!p) return -1206;
    *value = p + 8 * k;
    return 0;
}

int32_t pipe_segment_diameter(int32_t segment, unsigned char diameter[8]) {
    const int32_t w = entity_record(segment);
    const int32_t type = w < 0 ? 0 : get_entity_type(w);
    if (type != -24 && type != 164) return -1201;
    int64_t ends[2];
    if (type == 164) {
        ends[0] = ends[1] = entity_data_offset(segment);
    } else {
        const int32_t links[2] = {get_index_link(w, 12), get_index_link(w, 13)};
        if (links[0] < 0 || links[1] < 0) return -1202;
        if (get_entity_type(links[0]) != -21 || get_entity_type(links[1]) != -21) return -1203;
        ends[0] = linked_data_record(links[0]);
        ends[1] = linked_data_record(links[1]);
        if (ends[0] < 0 || ends[1] < 0) return -1204;
    }
    const unsigned char* values[2] = {nullptr, nullptr};
    for (int e = 0; e < 2; ++e) {
        const int32_t r = end_diameter(ends[e], type == 164, &values[e]);
        if (r != 0) return r;
    }
    // The two ends must agree: their first four stored bytes, read as
    // host-order integers, may differ by at most one unit.
    int32_t a = 0, b = 0;
    std::memcpy(&a, values[0], 4);
    std::memcpy(&b, values[1], 4);
    if (std::llabs(static_cast<long long>(a) - b) >= 2) return -1207;
    std::memcpy(diameter, values[0], 8);
    return 0;
}

// The point of sub-record 2 of one end record (data doubles 0-2).
int32_t end_point(int64_t record, int e, double p[3]) {
    SubRecordView s{};
    int32_t count = 0;
    const bool found = own_sub_record(record, 2, &s, &count);
    if (count <= 0) return 2011 + 10 * e;
    const unsigned char* bytes = found ? sub_record_bytes(s, 24, s.short_bytes) : nullptr;
    if (!bytes) return 2012 + 10 * e;
    for (int k = 0; k < 3; ++k) p[k] = read_buffer_double(bytes + 8 * k);
    return 0;
}

// The two end records (links 12 and 13, type -21) of a segment record.
bool segment_ends(int32_t w, int64_t ends[2]) {
    for (int e = 0; e < 2; ++e) {
        const int32_t link = get_index_link(w, 12 + e);
        if (link < 0 || get_entity_type(link) != -21) return false;
        ends[e] = linked_data_record(link);
    }
    return true;
}

int32_t pipe_line_segment(int32_t w, CellWriter& out, int64_t at) {
    int64_t ends[2];
    if (!segment_ends(w, ends)) return 2001;
    double p[2][3];
    for (int e = 0; e < 2; ++e) {
        const int32_t r = end_point(ends[e], e, p[e]);
        if (r != 0) return r;
    }
    // The line record: parameters 0 and L, unit direction, start point.
    const double d[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(l2 >= 1.0e-6) || !std::isfinite(l2)) return KW_PIPE_SHORT_SEGMENT;
    const double l = std::sqrt(l2);
    const double values[8] = {0.0, l, d[0] / l, d[1] / l, d[2] / l, p[0][0], p[0][1], p[0][2]};
    for (int k = 0; k < 8; ++k) {
        unsigned char cell[8];
        encode_file_double(values[k], cell);
        if (!out.put(at + 8 * k, cell, 8)) return 2001;
    }
    return 0;
}

int32_t pipe_arc_segment(int32_t segment, int32_t w, CellWriter& out, int64_t at, int32_t* kind) {
    SubRecordView s{};
    int32_t count = 0;
    const bool found = own_sub_record(entity_data_offset(segment), 2, &s, &count);
    if (count <= 0) return 2201;
    if (found) {
        const unsigned char* p = sub_record_bytes(s, 16 * 8, s.short_bytes);
        if (!p || !out.put(at, p + 7 * 8, 9 * 8) || !out.put(at + 9 * 8, p, 7 * 8)) return 2201;
        return 0;
    }
    // An arc given by its end records: point and direction of each end.
    int64_t ends[2];
    if (!segment_ends(w, ends)) return 2001;
    for (int e = 0; e < 2; ++e) {
        SubRecordView t{};
        int32_t n = 0;
        const bool has = own_sub_record(ends[e], 2, &t, &n);
        if (n <= 0) return 1991 + 10 * e;
        const unsigned char* p = has ? sub_record_bytes(t, 6 * 8, t.short_bytes) : nullptr;
        if (!p) return 1992 + 10 * e;
        if (!out.put(at + 6 * 8 * e, p, 6 * 8)) return 1992 + 10 * e;
    }
    *kind = 4;
    return 0;
}

int32_t pipe_curve_segment(int32_t segment, CellWriter& out, int64_t at) {
    SubRecordView s3{}, s2{};
    int32_t count = 0;
    const bool has3 = own_sub_record(entity_data_offset(segment), 3, &s3, &count);
    if (count <= 0) return 2101;
    const bool has2 = own_sub_record(entity_data_offset(segment), 2, &s2, &count);
    if (!has3 || !has2) return 2102;
    const unsigned char* p3 = sub_record_bytes(s3, 24, s3.short_bytes);
    const unsigned char* p2 = sub_record_bytes(s2, s2.short_bytes, s2.short_bytes);
    if (!p3 || !p2 || !out.put(at, p3, 24) || !out.put(at + 24, p2, s2.short_bytes)) return 2102;
    return 0;
}

// The segment's data area at cell `at` with its kind and colour.
int32_t pipe_segment_data(int32_t pipe_type, int32_t segment, int32_t node, CellWriter& out, int64_t at,
                          int32_t* kind, int32_t* colour) {
    if (pipe_type != 163 && pipe_type != 164) return 1001;
    const int32_t w = entity_record(segment);
    if (w < 0 || (pipe_type == 163 && get_entity_type(w) != -24)) return 1002;
    *kind = segment_kind(w);
    int32_t shown = 0, pickable = 0, blanked = 0, thickness = 0, line_type = 0, status = 0;
    *colour = 0;
    cirvis(nullptr, &segment, &shown, &pickable, colour, &blanked, &thickness, &line_type, &status);
    // A segment under a node (the node search of the segment walk) takes
    // the node's colour.
    if (*kind >= 1 && *kind <= 3 && node > 0) {
        int32_t node_colour = 0;
        cirvis(nullptr, &node, &shown, &pickable, &node_colour, &blanked, &thickness, &line_type, &status);
        if (status == 0) *colour = node_colour;
    }
    switch (*kind) {
        case 1: return pipe_line_segment(w, out, 8 * at);
        case 2: return pipe_arc_segment(segment, w, out, 8 * at, kind);
        case 3:
        case 103: *kind = 3; return pipe_curve_segment(segment, out, 8 * at);
        default: return 1003;
    }
}

}  // namespace

// ---- Facetted solids ----

int64_t fsol_data_size(int32_t jent) {
    SubRecordView s{};
    int32_t status = 0;
    if (!find_fsol_sub_record(jent, &s, &status)) return 0;
    if (s.full_bytes < 0 || !block_bytes_at(KW_DATA_BLOCK, s.data, s.full_bytes)) {
        report_model_damage(KW_DATA_BLOCK, s.data, "facetted solid data claims %lld bytes",
                            static_cast<long long>(s.full_bytes));
        return 0;
    }
    return s.full_bytes / 8;
}

void repack_fsol_bytes(const unsigned char* in, int64_t n, XmatCell* xmat, int32_t* lmat, int32_t* ier) {
    free_facet_colour_buffer();
    // Writes stay within the input's length and the caller's array.
    CellWriter out{reinterpret_cast<unsigned char*>(xmat), std::min<int64_t>(n, 8 * static_cast<int64_t>(*lmat))};
    facet_colours_present = run_options.facet_colour != 0;
    int64_t written = 0;
    *ier = repack_fsol(in, n, out, &written);
    if (*ier == 0) *lmat = static_cast<int32_t>(written);
}

void dr_cat_data_fsol(int32_t jent, XmatCell* xmat, int32_t* lmat, int32_t* ier) {
    free_facet_colour_buffer();
    SubRecordView s{};
    if (!find_fsol_sub_record(jent, &s, ier)) return;
    const unsigned char* in = s.full_bytes >= 0 ? block_bytes_at(KW_DATA_BLOCK, s.data, s.full_bytes) : nullptr;
    if (!in) {
        *ier = KW_XMAT_NOT_FOUND;
        return;
    }
    repack_fsol_bytes(in, s.full_bytes, xmat, lmat, ier);
    if (*ier == KW_FSOL_BAD_DATA) {
        report_model_damage(KW_DATA_BLOCK, s.data, "facetted solid %d: counts or facets do not fit its %lld bytes",
                            jent, static_cast<long long>(s.full_bytes));
    }
}

const std::vector<unsigned char>* get_facet_colour_buffer() {
    return facet_colours_present ? &facet_colours : nullptr;
}

void free_facet_colour_buffer() {
    std::vector<unsigned char>().swap(facet_colours);
    facet_colours_present = false;
}

// ---- Pipes ----

int64_t pipe_size(int32_t jent, int32_t type) {
    int32_t n = 0, status = 0;
    count_pipe_segments(0, &jent, &n, &status);
    if (status != 0) return 0;
    int64_t size = 4 * static_cast<int64_t>(n) + 1;
    int32_t previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t segment = 0, node = 0, kind = 0, end = 0;
        next_pipe_segment(0, &jent, &previous, &segment, &node, &kind, &end, &status);
        if (status != 0 || segment == 0) return type == 163 ? 0 : size;
        int64_t s = 0;
        if (pipe_segment_size(type, segment, &s) != 0) return type == 163 ? 0 : size;
        size += s;
        previous = segment;
    }
    return size;
}

void dr_cat_data_pipe(int32_t jent, int32_t type, XmatCell* xmat, int64_t cells, int32_t* ier) {
    CellWriter out{reinterpret_cast<unsigned char*>(xmat), 8 * std::max<int64_t>(cells, 0)};
    int32_t n = 0;
    count_pipe_segments(0, &jent, &n, ier);
    if (*ier != 0) return;
    if (!out.put_word(0, static_cast<uint32_t>(n)) || !out.put_word(4, 0)) {
        *ier = KW_XMAT_TOO_SMALL;
        return;
    }
    int64_t area = 4 * static_cast<int64_t>(n) + 1;   // cell of the next data area
    int32_t previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t segment = 0, node = 0, kind = 0, end = 0;
        next_pipe_segment(0, &jent, &previous, &segment, &node, &kind, &end, ier);
        if (*ier != 0) return;
        if (segment == 0) {
            *ier = KW_XMAT_NOT_FOUND;
            return;
        }
        int64_t size = 0;
        unsigned char diameter[8];
        int32_t colour = 0;
        if ((*ier = pipe_segment_size(type, segment, &size)) != 0) return;
        if ((*ier = pipe_segment_diameter(segment, diameter)) != 0) return;
        // The area must fit the array as sized: a segment that changed
        // size between the two walks is damage, not a write past the end.
        if (8 * (area + size) > out.limit) {
            *ier = KW_XMAT_TOO_SMALL;
            return;
        }
        if ((*ier = pipe_segment_data(type, segment, node, out, area, &kind, &colour)) != 0) return;
        int32_t layer = 0, status = 0;
        cirlay(nullptr, &segment, &layer, &status);
        const int64_t record = 8 * (1 + 4 * static_cast<int64_t>(i));
        const uint32_t words[6] = {static_cast<uint32_t>(kind), static_cast<uint32_t>(colour),
                                   static_cast<uint32_t>(size), static_cast<uint32_t>(segment),
                                   static_cast<uint32_t>(node), static_cast<uint32_t>(layer)};
        for (int k = 0; k < 6; ++k) out.put_word(record + 4 * k, words[k]);
        out.put(record + 24, diameter, 8);
        area += size;
        previous = segment;
    }
}
