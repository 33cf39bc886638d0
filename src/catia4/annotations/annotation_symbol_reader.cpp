// The terminator symbol reader (layouts in annotation_symbol_reader.h).
//
// Sections: the symbol list of a dimension; the leaders and attribute list
// of a text with leader; attributes and the reader.
#include "catia4/annotations/annotation_symbol_reader.h"

#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_line_build.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/annotations/note_text_engine.h"
#include "catia4/annotations/terminator_shape.h"
#include "catia4/model/record_bytes.h"

namespace {

constexpr double kPi = 3.141592654;
// Absolute distance in the annotation's plane, applied to each axis on its own.
constexpr double kTol = 0.0001;

// The strict test runs per axis, so points 0.00009 apart in both x and y still coincide. Two such
// points give no usable direction, which is why the reader calls this before it computes an
// implant angle.
bool coincident(const double a[2], const double b[2]) {
    return std::fabs(a[0] - b[0]) < kTol && std::fabs(a[1] - b[1]) < kTol;
}

// Words an item of the symbol list takes by its size word; 0 when unknown.
int item_words(int size) {
    // The result counts 16-bit words and includes the item's own code and size words. An unlisted
    // size gives 0 because the start of the next item cannot then be found.
    switch (size) {
        case 0: return 4;
        case 8: return 6;
        case 12: case 256: case 512: case 768: return 8;
        case 780: return 12;
        case 1799: return 16;
        default: return 0;
    }
}

// ---- The symbol list of a dimension ----

// Word index of the list's count word.
int list_word(int32_t d, int32_t type, int32_t sub, int32_t single, int byte4, int* word) {
    // The additions are cumulative and in words. An angular dimension (type 3) with a single
    // extension line and byte4 of 2 gives 48 + 8 + 12 = 68, which is byte 136 of the record.
    int b = single == 1 ? 48 : 68;
    if (type == 3) b += 8;
    if (type == 2 && sub == 2) b += 8;
    if (type != 6 && byte4 == 2) b += 12;
    // The step for sub-type 2 depends on the base: 8 words after 48, 16 words after 68.
    if ((type == 4 || type == 5) && sub == 2) b += single == 1 ? 8 : 16;
    if (type == 4) {
        int32_t k4 = 0;
        // The flag is fetched for type 4 alone, so a failure here cannot affect the other types.
        const int status = annot_kind4_flag(d, &k4);
        if (status != 0) return status - 30;
        if (k4) b += 8;
    }
    *word = b;
    return 0;
}

// Position code of item min(N, j) of the list whose count word is at word b.
int list_position_code(const RecordBytes& r, int b, int32_t j, int* code) {
    int n = 0;
    // b counts words while the record is addressed in bytes, hence the factor 2.
    if (!r.s16(2 * static_cast<int64_t>(b), &n)) return KW_ANNOT_BAD_INDEX;
    if (n <= 0 || j <= 0) return -8;
    // A number past the end falls back to the last item: with N = 2, j = 5 reads item 2.
    const int32_t m = j < n ? j : n;
    // The items start four words after the count word. With b = 48 the count is at byte 96 and the
    // first item at byte 104.
    int64_t at = 2 * (static_cast<int64_t>(b) + 4);
    for (int32_t i = 0; i < m; ++i) {
        int size = 0;
        // Items vary in length, so item m is reached only by walking over those before it. *code
        // is overwritten on each turn and ends as the code of item m.
        if (!r.s16(at, code) || !r.s16(at + 2, &size)) return KW_ANNOT_BAD_INDEX;
        // Nothing follows the last item of the list, so its size word need not be a known one. For
        // an earlier item an unknown size ends the walk with -7.
        if (i < n - 1) {
            const int words = item_words(size);
            if (words == 0) return -7;
            at += 2 * static_cast<int64_t>(words);
        }
    }
    return 0;
}

// ---- The leaders and attribute list of a text with leader ----

struct LeaderAttributes {
    bool found = false;      // entry j was in the list
    int32_t code = -1;       // symbol code, -1 when not given
    double width = -1.0;     // width, -1 when not given
    int32_t colour = -1, int_colour = -1;   // -1 when not given
};

// Symbol j of a text with leader sits on leader segment j, numbered across
// the leader blocks: in a block of m vertices segment k < m runs from vertex
// k + 1 back to vertex k, segment m from vertex m to the text anchor. The
// symbol lies on the segment's end away from the text (vertex k) and points
// along the segment towards the text; a number above the segment count takes
// the last segment. Then entry j of the attribute list after the blocks.
int read_leader_symbol(const RecordBytes& r, int32_t d, int32_t j, double P[2], double C[2], int32_t* component,
                       LeaderAttributes* attr) {
    // The anchor is needed as the far end of the last segment of each block.
    double anchor[2] = {};
    int status = get_note_anchor(d, anchor);
    if (status != 0) return status;
    int leaders = 0;
    if (!r.s16(48, &leaders) || leaders < 0) return KW_ANNOT_BAD_INDEX;
    int64_t at = 56;
    int32_t segments = 0;
    // Tells whether P and C hold a segment yet; it stays false when no block has a vertex.
    bool placed = false;
    for (int i = 0; i < leaders; ++i) {
        int m = 0, marker = 0;
        // The 16-byte head must lie within the record before its fields are used. The vertex count
        // is a signed byte, and a negative one is rejected.
        if (!r.has(at, 16) || !r.s8(at + 8, &m) || !r.u8(at + 11, &marker) || m < 0) return KW_ANNOT_BAD_INDEX;
        const int64_t vertices = at + 16 + (marker != 8 ? 8 : 0);
        // The whole vertex array is checked at once, before the loop reads single coordinates from
        // it.
        if (!r.has(vertices, 24 * static_cast<int64_t>(m))) return KW_ANNOT_BAD_INDEX;
        for (int k = 1; k <= m; ++k) {
            ++segments;
            // Up to segment j each segment overwrites the one before, so a j above the total
            // leaves the last one in place. With blocks of 2 and 3 vertices, j = 4 takes the
            // second vertex of the second block, and j = 9 takes segment 5. Later segments are
            // passed over, but the blocks must still be walked to find the attribute list behind
            // them.
            if (placed && segments > j) continue;
            const int64_t v = vertices + 24 * static_cast<int64_t>(k - 1);
            if (!record_double(r, v + 8, &P[0]) || !record_double(r, v + 16, &P[1])) return KW_ANNOT_BAD_INDEX;
            if (k < m) {
                // Bytes 32 and 40 from this vertex are x and y of the next one, 24 bytes on.
                if (!record_double(r, v + 32, &C[0]) || !record_double(r, v + 40, &C[1])) return KW_ANNOT_BAD_INDEX;
            } else {
                C[0] = anchor[0];
                C[1] = anchor[1];
            }
            *component = segments;
            placed = true;
        }
        // The next block, or the attribute list after the last block, starts right behind the
        // vertices.
        at = vertices + 24 * static_cast<int64_t>(m);
    }
    if (!placed) return -8;
    int count = 0;
    if (!r.s16(at, &count)) return KW_ANNOT_BAD_INDEX;
    int64_t e = at + 8;
    // Entry lengths depend on their flags, so the walk starts at the first entry. Unlike the
    // segments, a j above the count does not fall back to the last entry: *attr then keeps found =
    // false.
    for (int i = 1; i <= count && i <= j; ++i) {
        int f2 = 0, f3 = 0;
        if (!r.u8(e + 2, &f2) || !r.u8(e + 3, &f3)) return KW_ANNOT_BAD_INDEX;
        int64_t field = e + 4;
        // A fresh record per entry keeps fields of an earlier entry from leaking into this one.
        LeaderAttributes a;
        a.found = true;
        // The order of these tests is the order of the fields in the entry; each present field
        // moves the offset for the next.
        if (f3 & 0x04) field += 4;
        if (f3 & 0x08) {
            if (!r.u8(field + 1, &a.code)) return KW_ANNOT_BAD_INDEX;
            field += 4;
        }
        if (f2 & 0x01) {
            if (!r.f32(field, &a.width)) return KW_ANNOT_BAD_INDEX;
            field += 4;
        }
        if (f2 & 0x02) {
            if (!r.s16(field, &a.colour) || !r.s16(field + 2, &a.int_colour)) return KW_ANNOT_BAD_INDEX;
            field += 4;
        }
        // Four closing bytes end the entry. With the code, width and colour fields present it
        // takes 4 + 4 + 4 + 4 + 4 = 20 bytes.
        e = field + 4;
        if (i == j) *attr = a;
    }
    return 0;
}

}  // namespace

// ---- Attributes and the reader ----

int read_annot_symbol(int32_t d, int32_t j, AnnotSymbol* out) {
    *out = AnnotSymbol();
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t type = 0, sub = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -6;
    int32_t single = 0, role = 0, mode = 0;
    int status = annot_single_extension_flag(d, &single);
    if (status != 0) return status - 10;
    status = annot_chain_role(d, &role);
    if (status != 0) return status - 20;

    double position[2] = {}, reference[2] = {};
    // Stays 0 for a text with leader, as does mode, so the choices by position code further down
    // take their first slot and skip the chain test.
    int code = 0;   // position code (dimensions)
    LeaderAttributes attr;
    if (type != 15) {
        // Stays 0 for a curvilinear length, which also uses the arc branch; an angular dimension
        // takes it from slot 1 of sub-record 164.
        double A = 0.0;
        if (type == 3) {
            RecordBytes values;
            if (!read_annot_record(d, 164, &values) || !record_double(values, 8, &A)) return -2;
        }
        int byte4 = 0, b = 0;
        if (!r.u8(4, &byte4)) return KW_ANNOT_BAD_INDEX;
        status = list_word(d, type, sub, single, byte4, &b);
        if (status != 0) return status;
        status = list_position_code(r, b, j, &code);
        if (status != 0) return status;
        status = annot_chain_mode(d, &mode);
        if (status != 0) return status - 60;
        // With o = 1 the codes keep their own end. Another value, read for an angular dimension
        // outside chain modes 1 and 2, swaps the ends.
        int o = 1;
        if (type == 3 && mode != 1 && mode != 2 && !r.u8(1, &o)) return KW_ANNOT_BAD_INDEX;
        const bool arc = type == 3 || (type == 2 && sub == 2);
        if (code == 257 || code == 769 || code == 258 || code == 1025 || code == 1026) {
            double p1[2], p2[2], centre[2];
            if (!record_double(r, 8, &p1[0]) || !record_double(r, 16, &p1[1]) || !record_double(r, 24, &p2[0]) ||
                !record_double(r, 32, &p2[1]) || !record_double(r, 40, &centre[0]) ||
                !record_double(r, 48, &centre[1]))
                return KW_ANNOT_BAD_INDEX;
            // Comparing the two truth values does the swap: code 257 with o = 1 gives point 1, 257
            // with o = 2 gives point 2, and 258 with o = 2 gives point 1.
            const bool at_first = (code == 257 || code == 769 || code == 1025) == (o == 1);
            const double* pos = at_first ? p1 : p2;
            const double* ref = at_first ? p2 : p1;
            position[0] = pos[0];
            position[1] = pos[1];
            reference[0] = ref[0];
            reference[1] = ref[1];
            if (arc) {
                // Both ends must be off the centre, or there is no radius direction to work from.
                if (coincident(position, centre) || coincident(reference, centre)) return KW_SYMBOL_DEGENERATE;
                out->implant_angle = symbol_angle_on_arc(position, reference, centre, A);
            } else {
                if (coincident(position, reference)) return KW_SYMBOL_DEGENERATE;
                out->implant_angle = symbol_angle_on_line(position, reference, code == 1025 || code == 1026);
            }
            out->component_class = 1;
            out->component = 1;
        } else if (code == 1283) {
            // Stays 0 when the chain role is 0, which selects dimension-line component 2 below.
            int32_t third = 0;
            if (role != 0) {
                int32_t first = 0, second = 0, fourth = 0;
                status = annot_text_fields(d, &first, &second, &third, &fourth);
                if (status != 0) return status - 90;
            }
            dim_line_component line;
            status = read_dim_line_component(d, role > 0 && third == 1 ? 1 : 2, &line);
            if (status != 0) return status - 40;
            position[0] = line.points[0];
            position[1] = line.points[1];
            reference[0] = line.points[2];
            reference[1] = line.points[3];
            if (coincident(position, reference)) return KW_SYMBOL_DEGENERATE;
            out->implant_angle = symbol_angle_on_line(position, reference, 0);
            out->component_class = 2;
            out->component = 2;
        } else {
            return -8;
        }
    } else {
        int32_t component = 0;
        status = read_leader_symbol(r, d, j, position, reference, &component, &attr);
        if (status != 0) return status;
        if (coincident(position, reference)) return KW_SYMBOL_DEGENERATE;
        if (attr.found && attr.code > 13) return KW_SYMBOL_BAD_CODE;
        out->implant_angle = symbol_angle_on_line(position, reference, 0);
        out->component_class = 2;
        out->component = component;
    }
    out->x = position[0];
    out->y = position[1];

    ValueStdParams v;
    // A failure from here on can leave *out partly filled, so its content counts only with status
    // 0.
    status = get_value_std_params(d, &v);
    if (status != 0) {
        out->x = out->y = 0.0;
        out->component_class = 0;
        out->component = 0;
        return status - 50;
    }
    // Slot of the standard's codes and classes: 0 for 257, 258, 769 and leaders, 1 for 1283, 2 for
    // 1025 and 1026.
    const int pair = (code == 1025 || code == 1026) ? 2 : code == 1283 ? 1 : 0;
    out->code = v.codes[pair];
    out->graphics = v.classes[pair];
    out->colour = v.fourth;
    out->int_colour = v.fourth;
    out->font = v.one;
    out->width = v.after[1];
    double vertex = v.after[0];
    // In chain mode 3 the owner's terminator can replace the standard one. At place 1 this affects
    // code 258, at place 3 code 257, and at place 2 both. Colour, font and width remain those of
    // the standard.
    if ((code == 257 || code == 258) && mode == 3) {
        int32_t owner_code = -1, owner_graphics = 0;
        float owner_vertex = 0.0f;
        status = terminator_shape(d, &owner_code, &owner_graphics, &owner_vertex);
        if (status != 0) return status - 70;
        // A negative owner code means no replacement, and the chain position is then not asked
        // for.
        if (owner_code >= 0) {
            int32_t place = 0;
            status = annot_chain_position(d, &place);
            if (status != 0) return status - 80;
            if ((code == 258 && place == 1) || (code == 257 && place == 3) || place == 2) {
                out->code = owner_code;
                out->graphics = owner_graphics;
                vertex = owner_vertex;
            }
        }
    }
    // Converted only after the owner's angle may have replaced the standard one, as both are in
    // radians: 0.5236 becomes about 30.
    out->vertex_angle = vertex * 180.0 / kPi;
    // Entry values override the standard one by one. The tests match the -1 defaults, so a given
    // code, colour or width of 0 is still taken.
    if (type == 15 && attr.found) {
        if (attr.code >= 0) out->code = attr.code;
        if (attr.colour >= 0) out->colour = attr.colour;
        if (attr.int_colour >= 0) out->int_colour = attr.int_colour;
        if (attr.width > -1.0) out->width = attr.width;
    }
    return 0;
}
