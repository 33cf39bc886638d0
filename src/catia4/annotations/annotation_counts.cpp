// Component counts, value and tolerance text runs, score and separator
// styles and graphic arc parameters of a V4 annotation (notation in
// annotation_layout.h).
//
// Sections: counts; value text runs; score and separator styles; graphic
// arcs and dual display codes; extension line style.
#include <cmath>

#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_format.h"
#include "catia4/annotations/dim_values.h"
#include "catia4/model/model_damage.h"

namespace {

constexpr unsigned char kChamferSeparator = 0xA4;   // the separator byte 164

// For type 6 each value may be a length or an angle, and its format code decides which formatter
// is used; type 3 is treated as an angle without this test.
bool angular_format(int code) { return code == 6 || code == 7 || code == 8 || code == 9 || code == 12 || code == 13; }

// Item count and end kind of the last leader block of a type-15 annotation.
bool leader_blocks(const RecordBytes& r, int* items, int* last_end) {
    *items = 0;
    *last_end = -1;
    // With no leaders the function succeeds with 0 items and end kind -1.
    int leaders = 0;
    if (!r.s16(48, &leaders) || leaders < 0) return false;
    int64_t at = 56;
    for (int i = 0; i < leaders; ++i) {
        int m = 0, head = 0, end = 0;
        // The 16 fixed bytes are checked before any field in them is read, and a negative item
        // count is refused because it would move the position backwards.
        if (!r.has(at, 16) || !r.s8(at + 8, &m) || !r.u8(at + 11, &head) || !r.u8(at + 13, &end) || m < 0)
            return false;
        // 16 fixed bytes, 8 more unless the head kind is 8, and 24 per item: two items take 72
        // bytes with head 3 and 64 with head 8. The size must be exact, since the next block
        // starts right behind.
        const int64_t block = 16 + (head != 8 ? 8 : 0) + 24 * static_cast<int64_t>(m);
        if (!r.has(at, block)) return false;
        *items += m;
        *last_end = end;
        at += block;
    }
    return true;
}

double point_distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

}  // namespace

// ---- Counts ----

int annot_extension_line_count(int32_t d, int32_t* count) {
    // Works in three steps: the type gives a nominal 0, 1 or 2 lines, the place in a chain may
    // override that with 1, and lines shorter than the threshold are then dropped. Type 15 has no
    // such lines and returns its leader item count, though the chain queries must succeed for it
    // too.
    int32_t type = 0, sub = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -4;
    if (!((type >= 1 && type <= 6) || type == 15)) return -5;
    int n = 0;
    if ((type == 4 || type == 5) && sub == 2) {
        n = 0;
    } else if (type != 15) {
        int32_t single = 0;
        if (annot_single_extension_flag(d, &single) != 0) return -6;
        n = single ? 1 : 2;
    }
    int32_t mode = 0;
    if (annot_chain_mode(d, &mode) != 0) return -9;
    if (mode >= 1 && mode <= 3) {
        int32_t position = 0;
        if (annot_chain_position(d, &position) != 0) return -7;
        // Which positions count as members depends on the mode: 2 and 3 in mode 3, but 1 and 2 in
        // modes 1 and 2. Position 1 in mode 3 therefore goes to the text field test below.
        const bool member = mode == 3 ? (position == 2 || position == 3) : (position == 1 || position == 2);
        if (member) {
            n = 1;
        } else {
            // Unreadable text fields are no error here; the nominal count then stands.
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 && f2 == 1) n = 1;
        }
    }
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    if (type == 15) {
        int items = 0, end = 0;
        if (!leader_blocks(r, &items, &end)) return KW_ANNOT_BAD_INDEX;
        *count = items;
        return 0;
    }
    int code = 0, which = 0;
    if (!r.u8(4, &code) || !r.u8(1, &which)) return -2;
    // u counts the 8-byte values that some layouts insert ahead of the extension points. Type 3
    // with code 2 gives 2 + 3 = 5, so the first point's x lies at byte 8 * 15 = 120 instead of 80.
    int64_t u = (type == 3 || (type == 2 && sub == 2)) ? 2 : 0;
    if (code == 2 && type != 6) u += 3;
    double length = 0, extension = 0, threshold = 0, zero = 0, angle = 0;
    int32_t short_value = 0, one = 0;
    // Measured also when the parameters fail, with what they left.
    const int params = get_extension_line_params(d, 0, &length, &extension, &threshold, &zero, &angle, &short_value, &one);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, fx = 0, fy = 0;
    if (!record_double(r, 8, &x1) || !record_double(r, 16, &y1) || !record_double(r, 24, &x2) ||
        !record_double(r, 32, &y2))
        return KW_ANNOT_BAD_INDEX;
    // A single line is measured from its own point to whichever of points 1 and 2 the which byte
    // selects.
    if (n == 1) {
        if (!record_double(r, 8 * (u + 10), &fx) || !record_double(r, 8 * (u + 11), &fy)) return KW_ANNOT_BAD_INDEX;
        const double distance = which == 1 ? point_distance(fx, fy, x1, y1) : point_distance(fx, fy, x2, y2);
        if (distance < threshold) n = 0;
    } else if (n == 2) {
        // The second line's point lies five values (40 bytes) behind the first: with u 0, x at
        // bytes 80 and 120. Each line is dropped on its own, and a distance equal to the threshold
        // keeps it.
        double gx = 0, gy = 0;
        if (!record_double(r, 8 * (u + 10), &fx) || !record_double(r, 8 * (u + 11), &fy) ||
            !record_double(r, 8 * (u + 15), &gx) || !record_double(r, 8 * (u + 16), &gy))
            return KW_ANNOT_BAD_INDEX;
        if (point_distance(fx, fy, x1, y1) < threshold) --n;
        if (point_distance(gx, gy, x2, y2) < threshold) --n;
    }
    *count = n;
    // The count is already stored when -8 is returned.
    return params != 0 ? -8 : 0;
}

int annot_line_info(int32_t d, int32_t* count) {
    RecordBytes geometry, header;
    if (!read_annot_record(d, 163, &geometry)) return -2;
    int type = 0, sub = 0;
    if (!read_annot_record(d, 160, &header) || !header.u8(4, &type) || !header.u8(5, &sub)) return -4;
    // A failed chain role does not end the call: the count is still worked out, without reduction,
    // and the role's status - 10 is returned with it.
    int status = 0, reduction = 0;
    if (type == 1 || type == 3) {
        int32_t kind = 0;
        status = annot_chain_role(d, &kind);
        if (status != 0) {
            status -= 10;
        } else if (kind != 0) {
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            // One line less for a chained annotation whose text fields match; unreadable fields
            // mean no reduction.
            if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 && (f1 == 2 || f1 == 3) && f3 == 1) reduction = 1;
        }
    }
    if (type == 6) {
        int b69 = 0, b5 = 0;
        if (!geometry.u8(69, &b69)) return -2;
        if (b69 == 2) {
            if (!geometry.u8(5, &b5)) return -2;
            *count = b5;
        } else {
            *count = 1;
        }
    } else if (type == 15) {
        int items = 0, end = 0;
        // *count is written only when the last leader ends with kind 1 to 3. Otherwise the
        // caller's value stays, so it has to be set before the call.
        if (!leader_blocks(geometry, &items, &end)) return KW_ANNOT_BAD_INDEX;
        if (end >= 1 && end <= 3) *count = 0;
    } else {
        int code = 0, b5 = 0;
        if (!geometry.u8(4, &code) || !geometry.u8(5, &b5)) return -2;
        // With code 2 the record holds one less than the line count, so a stored 1 means 2 lines.
        // The byte moves from 42 to 58 for the layouts that carry two more 8-byte values.
        if (code == 2) {
            int m = 0;
            if (!geometry.s8((type == 3 || (type == 2 && sub == 2)) ? 58 : 42, &m)) return -2;
            *count = m + 1;
        } else {
            *count = b5;
        }
    }
    if (type != 15 && status == 0) *count -= reduction;
    return status;
}

int annot_symbol_count(int32_t d, int32_t* count) {
    // The symbol count sits behind a part of variable length, so its offset is built up from
    // everything that lengthens that part; leaving out one term would read an unrelated 16-bit
    // value.
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t type = 0, sub = 0;
    int status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 10;
    if (type == 15) {
        int items = 0, end = 0;
        if (!leader_blocks(r, &items, &end)) return KW_ANNOT_BAD_INDEX;
        *count = items;
        return 0;
    }
    int32_t single = 0;
    status = annot_single_extension_flag(d, &single);
    if (status != 0) return status - 20;
    int code = 0;
    if (!r.u8(4, &code)) return -2;
    // The 40 bytes between the two bases are the five values of a second extension line. Type 3
    // with two lines and code 2 reads at 136 + 16 + 24 = 176.
    int64_t b = single ? 96 : 136;
    if (type == 3) b += 16;
    if (code == 2 && type != 6) b += 24;
    if (type == 2 && sub == 2) b += 16;
    // Here the addition is 16 bytes for each extension line.
    if ((type == 4 || type == 5) && sub == 2) b += single ? 16 : 32;
    if (type == 4) {
        int32_t k4 = 0;
        status = annot_kind4_flag(d, &k4);
        // Shares the - 20 range with the single extension flag above, so the caller cannot tell
        // the two failures apart by the status.
        if (status != 0) return status - 20;
        if (k4) b += 16;
    }
    int n = 0;
    if (!r.s16(b, &n)) return KW_ANNOT_BAD_INDEX;
    *count = n;
    return 0;
}

int annot_note_text_count(int32_t d, int32_t* count) {
    *count = 0;
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -2;
    int n = 0;
    // When the walk breaks off, the items counted so far are still handed back, together with -4.
    const bool whole = walk_text_items(r, [&](int kind) {
        if (kind == 9) ++n;
    });
    *count = n;
    return whole ? 0 : -4;
}

int annot_text_count(int32_t d, int32_t* count) {
    // Adds up runs, not characters: values with 3 and 1 runs, one tolerance with 2 and one text of
    // kind 2 give 7.
    ValueTextRuns runs;
    int status = build_value_text_runs(d, &runs);
    if (status != 0) return status - 10;
    int32_t kinds[12];
    status = annot_text_kinds(d, kinds);
    if (status != 0) return status - 20;
    int n = 0;
    for (int i = 0; i < runs.value_count; ++i) n += runs.run_counts[i];
    for (int k = 0; k < runs.tolerance_count && k < 4; ++k) n += runs.tolerance_run_counts[k];
    for (int i = 0; i < 12; ++i) n += kinds[i] == 2 ? 1 : 0;
    *count = n;
    return 0;
}

// ---- Value text runs ----

namespace {

// Characters 0.7285714 h wide with gaps of 0.2 h between them: 3 characters at h 10 are 21.857 + 4
// = 25.857 wide. The count must be at least 1, since 0 would leave a negative gap term; callers
// drop empty fields or add a sign first.
double run_width(int count, double h) { return count * 0.7285714 * h + (count - 1) * 0.2 * h; }

int format_value(bool angle, double value, int code, int mode, double precision, int style, int* field_count,
                 int fields[KW_DIM_FIELDS], std::string* text) {
    return angle ? format_dim_angle(value, code, mode, precision, style, field_count, fields, text)
                 : format_dim_number(value, code, mode, precision, style, field_count, fields, text);
}

}  // namespace

// Formats each value and splits its text into runs, one per field that is not empty. Run lengths
// and widths of all values lie one after the other, run_counts tells how many belong to each
// value, and value_text holds the characters in the same order. Tolerances are built likewise in
// arrays of their own. Errors come back shifted by 10, 20, 30 or 40 according to the step that
// failed.
int build_value_text_runs(int32_t d, ValueTextRuns* out) {
    *out = ValueTextRuns{};
    RecordBytes texts;
    if (!read_annot_record(d, 165, &texts)) return -2;
    DimValues values;
    int status = read_dim_values(d, &values);
    if (status != 0) return status - 10;
    int32_t type = 0, sub = 0, dual = 0;
    status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 20;
    status = annot_dual_value_mode(d, &dual);
    if (status != 0) return status - 30;
    double sigma = 0.0;
    // The common text size; each height is the value's factor times this.
    if (!texts.f32(8, &sigma)) return -2;
    const int n = values.value_count;
    out->value_count = n;
    out->marker = values.graphism;
    const int s1 = values.first_separator, s2 = values.dual_separator;
    int32_t chained = 0;
    if (type == 1 || type == 3) annot_chain_flag(d, &chained);
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const double h = values.height_factors[i] * sigma;
        // Values after the first normally take the dual separator. Type 6 differs: of four values
        // the first two share the first style, and of two the second is dual only when dual
        // display is on.
        int style = i >= 1 ? s2 : s1;
        if (type == 6 && n == 4) style = i >= 2 ? s2 : s1;
        if (type == 6 && n == 2) style = (i == 1 && dual) ? s2 : s1;
        const bool angle = type == 3 || (type == 6 && angular_format(values.format_codes[i]));
        int field_count = 0;
        int fields[KW_DIM_FIELDS];
        std::string text;
        status = format_value(angle, values.values[i], values.format_codes[i], values.display_modes[i],
                              values.precisions[i], style, &field_count, fields, &text);
        if (status != 0) return status - 40;
        // The two extra places are for the separator runs, which come on top of the formatted
        // fields.
        int lengths[KW_DIM_FIELDS + 2];
        int runs = 0, sum = 0;
        for (int k = 0; k < field_count; ++k)
            if (fields[k] != 0) lengths[runs++] = fields[k];
        // A minus sign of the number is shown in the first run.
        size_t from = 0;
        if (!text.empty() && text[0] == '-' && runs > 0) {
            ++lengths[0];
        }
        char prefix = 0;
        if ((type == 1 || type == 3) && chained) {
            int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
            // A chained value gets an explicit sign when f4 is above 1, except that f4 2 with sign
            // 2 shows none. So f4 3 with sign 2 gives '+', and sign 1 gives '-' in either case.
            if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 && f4 > 1) {
                int32_t sign = 0;
                if (get_dim_value_sign(d, &sign) == 0 && !(f4 == 2 && sign == 2)) prefix = sign == 1 ? '-' : '+';
            }
        }
        if (prefix && runs > 0) ++lengths[0];
        // With four values of type 6, the third and the fourth each end in a separator that forms
        // a run of its own.
        const bool chamfer_separator = type == 6 && n == 4 && i == 2;
        if (chamfer_separator) lengths[runs++] = 1;
        const bool last_separator = i == n - 1 && type == 6 && (n == 4 || (n == 2 && !dual));
        if (last_separator) lengths[runs++] = 1;
        // The limit holds for the runs of all values together and is tested before anything is
        // stored.
        if (run + runs > 36) return KW_ANNOT_BAD_INDEX;
        for (int k = 0; k < runs; ++k) {
            out->run_lengths[run + k] = lengths[k];
            out->run_widths[run + k] = run_width(lengths[k], h);
            sum += lengths[k];
        }
        run += runs;
        out->run_counts[i] = runs;
        out->heights[i] = h;
        out->precisions[i] = values.precisions[i];
        out->display_modes[i] = values.display_modes[i];
        // The characters: the prefix, the formatted text, the separators.
        int take = sum - (chamfer_separator ? 1 : 0) - (last_separator ? 1 : 0);
        // The prefix was counted in the first run but is not part of the formatted text, so it is
        // written here and taken off the number of characters to copy. Fields of 3 and 2 with a
        // prefix give lengths 4 and 2, a sum of 6 and 5 characters from the text.
        if (prefix) {
            out->value_text.push_back(prefix);
            --take;
        }
        // Field lengths may add up to more than the text holds; the copy stops at its end.
        if (take > static_cast<int>(text.size() - from)) take = static_cast<int>(text.size() - from);
        if (take > 0) out->value_text.append(text, from, static_cast<size_t>(take));
        if (chamfer_separator) out->value_text.push_back(static_cast<char>(kChamferSeparator));
        if (last_separator) out->value_text.push_back(static_cast<char>(kChamferSeparator));
    }
    // Tolerances: first and second kind of value 0, then of value 1.
    const int r = values.tolerance_count < 4 ? values.tolerance_count : 4;
    out->tolerance_count = r;
    int tol_run = 0;
    for (int k = 0; k < r; ++k) {
        const int owner = k < 2 ? 0 : 1;
        // Tolerance text has 0.7 of its value's height: factor 1 at size 5 gives 3.5.
        const double h = 0.7 * values.height_factors[owner] * sigma;
        // Even k is the upper tolerance and odd k the lower, so k 3 is the lower one of value 1.
        const double value = (k % 2 == 0) ? values.upper[owner] : values.lower[owner];
        int style = owner >= 1 ? s2 : s1;
        if (type == 6 && n == 2) style = (owner == 1 && dual) ? s2 : s1;
        const bool angle = type == 3 || (type == 6 && angular_format(values.format_codes[owner]));
        int field_count = 0;
        int fields[KW_DIM_FIELDS];
        std::string text;
        status = format_value(angle, value, values.format_codes[owner], values.display_modes[owner],
                              values.precisions[owner], style, &field_count, fields, &text);
        if (status != 0) return status - 40;
        int lengths[KW_DIM_FIELDS];
        int runs = 0, sum = 0;
        // Unlike for the values, the first field stays even when empty because the sign needs a
        // run to stand in: fields 0 and 2 become lengths 1 and 2 once the sign is added.
        for (int f = 0; f < field_count; ++f)
            if (f == 0 || fields[f] != 0) lengths[runs++] = fields[f];
        if (runs == 0) lengths[runs++] = 0;
        ++lengths[0];   // the sign
        if (tol_run + runs > 32) return KW_ANNOT_BAD_INDEX;
        for (int f = 0; f < runs; ++f) {
            out->tolerance_run_lengths[tol_run + f] = lengths[f];
            out->tolerance_run_widths[tol_run + f] = run_width(lengths[f], h);
            sum += lengths[f];
        }
        tol_run += runs;
        out->tolerance_run_counts[k] = runs;
        out->tolerance_heights[k] = h;
        // The sign character, then the digits: '+' unless the number is
        // negative, whose own minus stands in the sign's place.
        const bool negative = !text.empty() && text[0] == '-';
        out->tolerance_text.push_back(negative ? '-' : '+');
        // Skips the number's own minus, which has just been written as the sign.
        const size_t from = negative ? 1 : 0;
        // The sign is included in sum but already written.
        int take = sum - 1;
        if (take > static_cast<int>(text.size() - from)) take = static_cast<int>(text.size() - from);
        if (take > 0) out->tolerance_text.append(text, from, static_cast<size_t>(take));
    }
    return 0;
}

// ---- Score and separator styles ----

namespace {

// Gathers what the index bases Bs and Bf are computed from. They are valid only after the
// parameters, the layout and the type have been read, and Bf also needs A.
struct StyleView {
    AnnotParams p;
    DimTextLayout L;
    int32_t type = 0, sub = 0, standard = 0;
    int A = 0;
    int P() const { return (L.M > 0 || L.U > 0) ? 1 : 0; }
    int N() const { return type != 6 ? 1 : 0; }
    // Base for the 16-bit parameters read with shr; Bf is the matching base for the floats read
    // with flt. The same layout flags enter both with different weights, so a change in one does
    // not carry over to the other.
    int Bs() const { return L.F + P() + 2 * L.S + 2 * L.D + L.T * N(); }
    int Bf() const {
        // With A 1 the L.C term weighs 6 instead of 8, and L.D weighs 7 for type 6 against 5 for
        // the other types.
        return L.S + 4 * L.F + 8 * L.C + 5 * L.D - 2 * L.C * A + P() + 2 * L.M + 2 * L.U + 2 * L.D * (1 - N()) +
               L.T * N();
    }
};

}  // namespace

// Reads the two score codes first and goes on to the line parameters only when at least one of
// them is above 1. The helper calls that locate things return fixed codes, apart from the layout
// status, which is shifted by 10.
int read_score_params(int32_t d, int32_t* kind, int32_t* main_code, int32_t* dual_code, double* thickness,
                      int32_t* colour, double* before, double* after, double* offset) {
    StyleView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    if (get_annotation_type(d, &v.type, &v.sub) != 0) return -4;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    if (scan_frame_graphics(d, v.type, v.sub, v.L.D, &frame, &shape, &second, &symbol) != 0) return -20;
    if (get_dim_standard(d, &v.standard) != 0) return -30;
    const int A = v.standard == 2 ? 1 : 0;
    // G shifts the indices behind it by a different amount per array: 3 bytes, 1 float or 2
    // shorts. With G 1 the thickness is float 3 and the colour short 2.
    const int G = second;
    *kind = shape;
    int s = 0;
    if (!v.p.byt(A ? 1 : 3, &s)) return KW_ANNOT_BAD_INDEX;
    if (s < 1 || s > 3) return -5;
    *main_code = s;
    int t = 0;
    // Stays 0 when the layout has no dual value, and is then not range checked.
    if (v.L.D) {
        // The position of the dual code is the base plus what each type inserts before it: type 5
        // with sub 6 outside standard 2 and G 0 gives 11 + 3 = 14, and type 4 with sub 1 under
        // standard 2, G 0 and no k4 flag gives 5 + 4 - 2 = 7.
        int p = A ? 3 * G + 5 : 3 * G + 11;
        if (v.type == 2 && v.sub == 2) p += 2;
        if (v.type == 5) p += 2 + (v.sub == 6 ? 1 : 0);
        if (v.type == 6) p += 6;
        if (v.type == 4) {
            if (A && v.sub == 1) p += 4;
            int32_t k4 = 0;
            if (annot_kind4_flag(d, &k4) != 0) return -40;
            if (!k4) p -= 2;
        }
        if (!v.p.byt(p, &t)) return KW_ANNOT_BAD_INDEX;
        if (t < 1 || t > 3) return -6;
    }
    *dual_code = t;
    // On -7 the kind and both codes have been set, while the remaining outputs are untouched.
    if (!(s > 1) && !(t > 1)) return -7;
    double f = 0, dd = 0, th = 0, e = 0;
    int c = 0;
    // Everything is read into locals first, so a failed read leaves these five outputs as they
    // were.
    if (!v.p.flt(0, &f) || !v.p.flt(1, &dd) || !v.p.flt(2 + G, &th) || !v.p.flt(3 + G, &e) || !v.p.shr(2 * G, &c))
        return KW_ANNOT_BAD_INDEX;
    *offset = f;
    *before = dd;
    *thickness = th;
    *after = e;
    *colour = c;
    return 0;
}

int read_separator_style(int32_t d, int32_t* colour, double* thickness, int32_t* font) {
    StyleView v;
    if (!v.p.load(d)) return -2;
    int status = get_dim_text_layout(d, &v.L);
    if (status != 0) return status - 10;
    status = get_annotation_type(d, &v.type, &v.sub);
    if (status != 0) return status - 20;
    status = get_dim_standard(d, &v.standard);
    if (status != 0) return status - 30;
    // Has to be set before Bf is called further down, which uses it.
    v.A = v.standard == 2 ? 1 : 0;
    // q and r are the distances of colour and thickness from the bases Bs and Bf; they differ by
    // type because other parameters come in between.
    int q = 0, r = 0;
    switch (v.type) {
        case 1:
        case 2: q = 2; r = 12; break;
        case 3: q = 2; r = 11; break;
        case 4: {
            q = 2;
            r = 14;
            // Both additions of type 4 can apply at once: q is then 2 + 1 + 2 = 5 and r is 14 + 3
            // + 6 = 23.
            if (v.p.w1 == 2) {
                q += 1;
                r += 3;
            }
            int32_t k4 = 0;
            if (annot_kind4_flag(d, &k4) != 0) return -6;
            if (k4) {
                q += 2;
                r += 6;
            }
            break;
        }
        case 5:
            q = 2;
            r = 15;
            // Sub 6 is tested first, so the w1 addition is never made on top of it. With L.D 1 the
            // float distance is 15 + 3 + 2 = 20.
            if (v.sub == 6) {
                q += 1;
                r += 3;
                if (v.L.D == 1) r += 2;
            } else if (v.p.w1 == 2) {
                q += 1;
                r += 3;
            }
            break;
        case 6: q = 2; r = 14; break;
        default: return -4;
    }
    int c = 0;
    double t = 0.0;
    // For type 1 with L.F and L.S 1 and the other layout values 0, the bases are 3 and 5, so the
    // colour is short 5 and the thickness float 17. The font is not read: it is 1 for each type
    // handled here.
    if (!v.p.shr(v.Bs() + q, &c) || !v.p.flt(v.Bf() + r, &t)) return KW_ANNOT_BAD_INDEX;
    *colour = c;
    *thickness = t;
    *font = 1;
    return 0;
}

// ---- Graphic arcs and dual display codes ----

int graphic_arc_params(int32_t d, double* thickness, int32_t* colour, double* middle_offset, double* chord_offset,
                       double* min_chord, double* max_chord) {
    *thickness = 0.0;
    *colour = 0;
    *middle_offset = *chord_offset = *min_chord = *max_chord = 0.0;
    int32_t standard = 0;
    if (get_dim_standard(d, &standard) != 0) return -10;
    AnnotParams p;
    if (!p.load(d)) return -2;
    DimTextLayout L;
    int status = get_dim_text_layout(d, &L);
    if (status != 0) return status - 20;
    // Start of the arc floats behind the text parameters: L.S 1 and L.F 1 give 5, so standard 2
    // reads floats 13 and 15 and the others 11, 13, 15 and 17.
    const int base = L.S + 4 * L.F;
    double v = 0.0;
    if (standard == 2) {
        // 0.24 and 0.35 inch in millimetres.
        *min_chord = 6.096;
        *max_chord = 8.89;
        // The same indices mean something else here: base + 8 is the middle offset and base + 10
        // the chord offset, whereas in the other branch they are the maximum chord and the middle
        // offset.
        if (!p.flt(base + 8, &v)) return KW_ANNOT_BAD_INDEX;
        *middle_offset = v;
        if (!p.flt(base + 10, &v)) return KW_ANNOT_BAD_INDEX;
        *chord_offset = v;
    } else {
        if (!p.flt(base + 6, &v)) return KW_ANNOT_BAD_INDEX;
        *min_chord = v;
        if (!p.flt(base + 8, &v)) return KW_ANNOT_BAD_INDEX;
        *max_chord = v;
        if (!p.flt(base + 10, &v)) return KW_ANNOT_BAD_INDEX;
        *middle_offset = v;
        if (!p.flt(base + 12, &v)) return KW_ANNOT_BAD_INDEX;
        *chord_offset = v;
    }
    int32_t c = 0;
    double t = 0.0;
    // Arcs take colour and thickness from the extension lines. If this fails, the offsets and
    // chord limits are already set while thickness and colour remain 0.
    status = read_extension_line_style(d, &c, &t);
    if (status != 0) return status - 30;
    *thickness = t;
    *colour = c;
    return 0;
}

// Only the second code can yield 0, meaning no second display: codes 7 and 0 give 2 and 0, while a
// first code of 0 gives 1.
void dual_display_codes(int code1, int code2, int32_t* display1, int32_t* display2) {
    *display1 = (code1 == 2 || code1 == 7) ? 2 : 1;
    *display2 = code2 == 0 ? 0 : (code2 == 2 || code2 == 7) ? 2 : 1;
}

// ---- Extension line style ----

// The thickness (the float output) and colour (the 16-bit output) of the
// extension line parameters, which are the same for every component.
int read_extension_line_style(int32_t d, int32_t* colour, double* thickness) {
    double length = 0, extension = 0, threshold = 0, zero = 0, width = 0;
    int32_t c = 0, one = 0;
    // The fifth double output is the thickness here; the extension line count makes the same call
    // with 0 as second argument and uses only the threshold.
    const int status = get_extension_line_params(d, 1, &length, &extension, &threshold, &zero, &width, &c, &one);
    if (status != 0) return status;
    *colour = c;
    *thickness = width;
    return 0;
}
