// The annotation value record (layout in dim_values.h).
#include "catia4/annotations/dim_values.h"

#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"

// Reads the value record front to back into DimValues, then derives the decimal separators and the
// sign of a chained dimension. The tolerance entries follow the value entries directly, so one
// running offset serves both and the entry size has to be settled first. Separator modes come from
// a second read of the same record. The sign depends on a direction kept between calls: a
// dimension of owner kind 1 sets it, and dimensions of the remaining compared kinds are measured
// against it.
int read_dim_values(int32_t d, DimValues* out) {
    RecordBytes r;
    if (!read_annot_record(d, 164, &r)) return -2;
    int n = 0, t = 0;
    if (!r.u8(3, &n) || !r.u8(5, &t)) return -2;
    out->value_count = 0;
    out->tolerance_count = t;
    if (n > 4) return -4;
    if (t > 4 || (t % 2 != 0 && t != 1)) return -5;
    const int pairs = t / 2;
    int64_t at = 8;
    int64_t entry = 32;
    if (n >= 1) {
        int g = 0;
        // Offset 30 is the first entry's graphism number, 8 + 22. It is read ahead of the loop
        // because it decides the step between entries.
        if (!r.s16(30, &g)) return KW_ANNOT_BAD_INDEX;
        out->graphism = g;
        if (g == 48) entry = 40;
    }
    for (int i = 0; i < n; ++i, at += entry) {
        double v = 0.0, p = 0.0, h = 0.0;
        int code = 0, mode = 0, sub = 0;
        if (!r.has(at, entry) || !record_double(r, at, &v) || !record_double(r, at + 8, &p) ||
            !r.f32(at + 16, &h) || !r.s16(at + 20, &code) || !r.u8(at + 25, &mode) || !r.u8(at + 26, &sub))
            return KW_ANNOT_BAD_INDEX;
        // The sub-code replaces the format code: code 8 with sub-code 2 becomes 7.
        if ((code == 6 || code == 8) && sub >= 1 && sub <= 3) code = sub + 5;
        out->values[i] = v;
        out->precisions[i] = p;
        out->height_factors[i] = h;
        out->format_codes[i] = code;
        out->display_modes[i] = mode;
        // Raised entry by entry, so after a failure it counts just the complete values.
        out->value_count = i + 1;
    }
    int32_t type = 0, sub_type = 0;
    // Without a type the read ends here as a success with both separators 1. The tolerance entries
    // are then not read, although tolerance_count holds the announced number.
    if (get_annotation_type(d, &type, &sub_type) != 0) {
        out->first_separator = out->dual_separator = 1;
        return 0;
    }
    if (get_dim_separator_modes(d, type, &out->first_separator, &out->dual_separator) != 0)
        out->first_separator = out->dual_separator = 1;
    for (int k = 0; k < t; ++k, at += 16) {
        int slot = 0, kind = 0;
        double v = 0.0;
        if (!r.s16(at + 2, &slot) || !r.u8(at + 4, &kind) || !record_double(r, at + 8, &v)) return KW_ANNOT_BAD_INDEX;
        // With 4 entries there are 2 pairs, so slots 1 and 2 are valid. The check also keeps slot
        // - 1 inside the arrays.
        if (slot < 1 || slot > pairs || (kind != 1 && kind != 2 && kind != 7 && kind != 8)) return -6;
        if (kind == 1 || kind == 7) out->upper[slot - 1] = v;
        else out->lower[slot - 1] = v;
    }
    return 0;
}

int get_dim_separator_modes(int32_t d, int type, int32_t* first, int32_t* dual) {
    *first = 0;
    *dual = 0;
    RecordBytes r;
    if (!read_annot_record(d, 164, &r)) return -2;
    int32_t dual_shown = 0;
    if (annot_dual_value_mode(d, &dual_shown) != 0) return -4;
    int code1 = 0, code2 = 0;
    if (r.size() > 8) {
        // Fixed offsets: they do not follow the 40-byte entries.
        if (!r.s16(28, &code1)) return KW_ANNOT_BAD_INDEX;
        // Format code of the second entry, 8 + 32 + 20 = 60, or for type 6 of the third, 8 + 64 +
        // 20 = 92.
        if (dual_shown && !r.s16(type == 6 ? 92 : 60, &code2)) return KW_ANNOT_BAD_INDEX;
    }
    dual_display_codes(code1, code2, first, dual);
    return 0;
}

namespace {
// Shared by all calls, so the owner-kind-1 dimension of a chain must be asked for its sign before
// the others.
double reference_x = 0.0, reference_y = 0.0;   // direction of the last owner-kind-1 dimension
constexpr double kSameDirection = 0.0001;
}  // namespace

void reset_dim_value_sign_reference() { reference_x = reference_y = 0.0; }

int get_dim_value_sign(int32_t d, int32_t* sign) {
    int32_t owner = 0;
    int status = annot_chain_role(d, &owner);
    if (status != 0) return status - 10;
    if (owner == 0 || owner == 4) {
        *sign = 2;
        return 0;
    }
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t type = 0, sub = 0;
    status = get_annotation_type(d, &type, &sub);
    if (status != 0) return status - 20;
    int f = 0;
    if (!r.u8(1, &f)) return -2;
    if (type == 3) {
        *sign = f;
        return 0;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!record_double(r, 8, &x1) || !record_double(r, 16, &y1) || !record_double(r, 24, &x2) ||
        !record_double(r, 32, &y2))
        return KW_ANNOT_BAD_INDEX;
    double dx = x1 - x2, dy = y1 - y2;
    if (f == 1) {
        dx = -dx;
        dy = -dy;
    }
    const double length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length fails too.
    if (!(length > 0.0) || !std::isfinite(length)) return -3;
    dx /= length;
    dy /= length;
    if (owner == 1) {
        reference_x = dx;
        reference_y = dy;
        *sign = 2;
        return 0;
    }
    // Both directions have length 1. Against a reference still at zero, one component is at least
    // 0.7 away, so neither test passes and the result is -3.
    if (std::fabs(dx - reference_x) < kSameDirection && std::fabs(dy - reference_y) < kSameDirection) {
        *sign = 2;
        return 0;
    }
    if (std::fabs(dx + reference_x) < kSameDirection && std::fabs(dy + reference_y) < kSameDirection) {
        *sign = 1;
        return 0;
    }
    return -3;
}
