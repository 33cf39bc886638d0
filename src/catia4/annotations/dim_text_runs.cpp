// The runs of a V4 dimension text (see dim_text_runs.h).
//
// Sections: sources; line measures; runs.
#include "catia4/annotations/dim_text_runs.h"

#include <algorithm>
#include <utility>

#include "catia4/annotations/annotation_records.h"

namespace {

// Turns a dimension's value pieces, tolerance pieces and text items into one flat list of runs,
// together with the widths and heights of the main and the dual line. Control goes from gathering
// the sources, through measuring the lines, to composing the runs. Measuring comes before
// composing because it rewrites the separator pieces' widths, which the runs then copy. Pieces of
// all values share one array and one string, so a value is found by adding up the counts and
// lengths before it. The order of the runs is part of the result, since first_dual and the
// placement loop address them by index.
constexpr unsigned char kDegreeMark = 0xEF;
constexpr double kSeparatorSize = 1.75;

// Pieces of one value (or tolerance): first piece index and count, first
// character; the pieces of all values lie one after another.
struct PieceSpan {
    int first = 0, count = 0;
    size_t char_at = 0;
};

// With run counts 2, 3 and run lengths 3, 1, value 1 starts at piece 2 and character 4. An index
// at or past value_count gets count 0 but still a valid start; measure_dim_text_lines uses that
// with i = value_count to learn the total number of pieces. Negative lengths count as 0, so the
// character position cannot run backwards.
PieceSpan value_span(const ValueTextRuns& v, int i) {
    PieceSpan s;
    for (int k = 0; k < i && k < 4; ++k) s.first += v.run_counts[k];
    for (int p = 0; p < s.first && p < 36; ++p) s.char_at += static_cast<size_t>(std::max(0, v.run_lengths[p]));
    s.count = i < v.value_count && i < 4 ? v.run_counts[i] : 0;
    return s;
}

// Same scheme over the tolerance arrays, which hold up to 32 pieces instead of 36. Indices 0 and 1
// are the main value's upper and lower tolerance, 2 and 3 the dual value's.
PieceSpan tolerance_span(const ValueTextRuns& v, int k) {
    PieceSpan s;
    for (int j = 0; j < k && j < 4; ++j) s.first += v.tolerance_run_counts[j];
    for (int p = 0; p < s.first && p < 32; ++p)
        s.char_at += static_cast<size_t>(std::max(0, v.tolerance_run_lengths[p]));
    s.count = k < v.tolerance_count && k < 4 ? v.tolerance_run_counts[k] : 0;
    return s;
}

double value_width(const ValueTextRuns& v, int i) {
    const PieceSpan s = value_span(v, i);
    double w = 0.0;
    for (int p = s.first; p < s.first + s.count && p < 36; ++p) w += v.run_widths[p];
    return w;
}

double tolerance_width(const ValueTextRuns& v, int k) {
    const PieceSpan s = tolerance_span(v, k);
    double w = 0.0;
    for (int p = s.first; p < s.first + s.count && p < 32; ++p) w += v.tolerance_run_widths[p];
    return w;
}

// Every display mode other than 1 counts as a fraction, not just mode 2.
bool fraction_mode(const ValueTextRuns& v, int i) { return i < 4 && v.display_modes[i] != 1; }

// Separator of a chamfer: four values, or two without a dual value.
double separator_size(const DimTextSources& s) {
    const int n = s.values.value_count;
    return s.type == 6 && (n == 4 || (n == 2 && !s.dual)) ? kSeparatorSize : 0.0;
}

double value_height(const ValueTextRuns& v, int i) { return i < 4 ? v.heights[i] : 0.0; }

}  // namespace

// ---- Sources ----

int gather_dim_text_sources(int32_t d, DimTextSources* out) {
    *out = DimTextSources{};
    // Each step has its own status offset, so a -2 from the text items comes back as -22. A
    // failure leaves in out what the earlier steps had read.
    int status = build_value_text_runs(d, &out->values);
    if (status != 0) return status - 10;
    status = read_annot_text_items(d, &out->texts);
    if (status != 0) return status - 20;
    double shift = 0.0;
    int32_t shift_code = 0;
    status = get_dim_text_params(d, &out->text_gap, &out->prefix_gap, &shift, &shift_code);
    if (status != 0) return status - 30;
    status = annot_dual_value_mode(d, &out->dual);
    if (status != 0) return status - 40;
    int32_t sub = 0;
    status = get_annotation_type(d, &out->type, &sub);
    if (status != 0) return status - 50;
    return 0;
}

// ---- Line measures ----

void measure_dim_text_lines(DimTextSources* src, DimTextLineWidths* out) {
    *out = DimTextLineWidths{};
    ValueTextRuns& v = src->values;
    const int n = v.value_count;
    const bool dual = src->dual != 0;
    // Separator pieces of a chamfer take the separator's size.
    out->separator = separator_size(*src);
    if (out->separator > 0.0) {
        const PieceSpan all = value_span(v, n);
        size_t at = 0;
        // Must run before any value_width call below, because those sums and the runs composed
        // later read the widths replaced here. Only the first byte of a piece is tested, and the
        // position advances by the piece's length whether or not it matched.
        for (int p = 0; p < all.first && p < 36; ++p) {
            if (at < v.value_text.size() && static_cast<unsigned char>(v.value_text[at]) == KW_CHAMFER_SEPARATOR_BYTE)
                v.run_widths[p] = out->separator;
            at += static_cast<size_t>(std::max(0, v.run_lengths[p]));
        }
    }
    if (src->type == 6) {
        if (n == 2 && dual) {
            out->main_value = value_width(v, 0);
            out->dual_value = value_width(v, 1);
        } else if (n == 4) {
            // Main length with main angle, dual length with dual angle.
            out->main_value = value_width(v, 0) + value_width(v, 2);
            out->dual_value = value_width(v, 1) + value_width(v, 3);
        } else {
            // Without a dual value, all the values of a chamfer stand on the main line.
            for (int i = 0; i < n; ++i) out->main_value += value_width(v, i);
        }
    } else {
        out->main_value = value_width(v, 0);
        out->dual_value = dual ? value_width(v, 1) : 0.0;
    }
    // Upper and lower tolerance share one column, so the line grows by the wider of the two and
    // not by their sum.
    out->main_tolerance = std::max(tolerance_width(v, 0), tolerance_width(v, 1));
    out->dual_tolerance = dual ? std::max(tolerance_width(v, 2), tolerance_width(v, 3)) : 0.0;
    const AnnotTextItem* t = src->texts.items;
    // The texts above and below add nothing to the line width; they only count in the heights.
    out->main = t[kTextBefore].width + t[kTextPrefix].width + out->main_value + t[kTextInserted].width +
                out->main_tolerance + t[kTextSuffix].width + t[kTextAfter].width;
    // The gap is added once, even when both prefix and suffix are present.
    if (t[kTextPrefix].width > 0.0 || t[kTextSuffix].width > 0.0) out->main += src->prefix_gap;
    if (dual)
        out->dual = t[kDualBefore].width + out->dual_value + t[kDualInserted].width + out->dual_tolerance +
                    t[kDualAfter].width;
    if (out->separator > 0.0) {
        // Room on both sides of the separator: 2 * 0.857 * 1.75 = 2.9995 on top of the separator's
        // own width, which is already part of the value width.
        out->main += 2.0 * KW_CHAMFER_SEPARATOR_FACTOR * out->separator;
        if (n == 4) out->dual += 2.0 * KW_CHAMFER_SEPARATOR_FACTOR * out->separator;
    }
}

// ---- Runs ----

namespace {

// Appends to parallel vectors that must stay the same length, one entry per run. The characters
// are joined without a delimiter, so counts is what cuts them apart again. Past the run limit a
// run is dropped and overflow is set; the caller then discards the whole list.
struct RunTable {
    DimTextRuns* out;
    bool overflow = false;
    void add(int kind, int graphism, double width, double height, const std::string& chars) {
        if (out->count >= KW_DIM_TEXT_MAX_RUNS) {
            overflow = true;
            return;
        }
        out->kinds.push_back(kind);
        out->graphisms.push_back(graphism);
        out->widths.push_back(width);
        out->heights.push_back(height);
        out->counts.push_back(static_cast<int32_t>(chars.size()));
        out->chars += chars;
        ++out->count;
    }
    // Changes kind and height only; the width and characters given to add stay.
    void retag_last(int kind, double height) {
        if (out->count == 0) return;
        out->kinds.back() = kind;
        out->heights.back() = height;
    }
};

// Cuts at the end of the text, so a piece length that reaches too far gives a shorter or empty
// string where substr alone could throw.
std::string piece_chars(const std::string& text, size_t at, int length) {
    if (at >= text.size() || length <= 0) return std::string();
    return text.substr(at, std::min(static_cast<size_t>(length), text.size() - at));
}

bool starts_with(const std::string& s, unsigned char c) { return !s.empty() && static_cast<unsigned char>(s[0]) == c; }

// Steps the fraction state over one piece; the kind of the piece is base + c
// taken before the step.
int fraction_kind(const std::string& piece, int base, bool fraction, bool second_resets, int* c) {
    // A degree, minute or second mark is itself a plain piece, whatever the state was before it.
    if (starts_with(piece, kDegreeMark) || starts_with(piece, '\'') || starts_with(piece, '"')) *c = 0;
    const int kind = base + *c;
    if (fraction) {
        // The state cycles 0, 400, 500, 0, so base 1 gives the kinds 1, 401, 501, 1. After a
        // degree or minute mark it stays at 0, because the next piece is a whole number again. A
        // second mark does this only with second_resets; otherwise the piece after it becomes a
        // numerator.
        if (starts_with(piece, kDegreeMark) || starts_with(piece, '\'') || (second_resets && starts_with(piece, '"')))
            *c = 0;
        else
            *c = *c == 0 ? 400 : *c == 400 ? 500 : 0;
    }
    return kind;
}

// The runs of value i; the number of runs added.
int add_value_runs(RunTable* t, const ValueTextRuns& v, int i, int base, bool fraction, double height,
                   bool fixed_kind) {
    const PieceSpan s = value_span(v, i);
    int c = 0;
    size_t at = s.char_at;
    for (int p = s.first; p < s.first + s.count && p < 36; ++p) {
        const std::string piece = piece_chars(v.value_text, at, v.run_lengths[p]);
        at += static_cast<size_t>(std::max(0, v.run_lengths[p]));
        const int kind = fixed_kind ? base : fraction_kind(piece, base, fraction, false, &c);
        t->add(kind, v.marker, v.run_widths[p], height, piece);
    }
    return s.count;
}

void add_tolerance_runs(RunTable* t, const ValueTextRuns& v, int k, int base, bool fraction, double height) {
    const PieceSpan s = tolerance_span(v, k);
    int c = 0;
    size_t at = s.char_at;
    for (int p = s.first; p < s.first + s.count && p < 32; ++p) {
        const std::string piece = piece_chars(v.tolerance_text, at, v.tolerance_run_lengths[p]);
        at += static_cast<size_t>(std::max(0, v.tolerance_run_lengths[p]));
        t->add(fraction_kind(piece, base, fraction, true, &c), v.marker, v.tolerance_run_widths[p], height, piece);
    }
}

void add_text_run(RunTable* t, const AnnotTextItem& item, int kind) {
    if (item.count > 0) t->add(kind, item.graphism, item.width, item.height, item.chars);
}

}  // namespace

// Takes the sources by value because measuring alters their separator widths; the caller's copy
// stays as it was.
int compose_dim_text_runs_from(DimTextSources src, DimTextRuns* out) {
    *out = DimTextRuns{};
    DimTextLineWidths lines;
    measure_dim_text_lines(&src, &lines);
    const ValueTextRuns& v = src.values;
    const AnnotTextItem* x = src.texts.items;
    const int n = v.value_count;
    const bool dual = src.dual != 0;
    // Fallback for two values without a dual in a type other than 6, where no separator was
    // measured but the last piece is still retagged below.
    const double sep = lines.separator > 0.0 ? lines.separator : kSeparatorSize;
    const double h0 = value_height(v, 0), h1 = value_height(v, 1), h2 = value_height(v, 2), h3 = value_height(v, 3);
    out->main_width = lines.main;
    out->dual_width = lines.dual;
    // Value heights.
    double main_h = 0.0, dual_h = 0.0;
    if (src.type == 6) {
        if (n == 2 && dual) {
            main_h = h0;
            dual_h = h1;
        } else if (n == 2) {
            main_h = std::max(kSeparatorSize, std::max(h0, h1));
        } else if (n == 4) {
            // Values pair up as in the line widths: 0 with 2 on the main line, 1 with 3 on the
            // dual line. The separator's 1.75 is the least height.
            main_h = std::max({kSeparatorSize, h0, h2});
            dual_h = std::max({kSeparatorSize, h1, h3});
        } else {
            main_h = h0;
        }
    } else {
        // A fraction takes 2.5 times the text height: 3.5 becomes 8.75.
        main_h = h0 * (fraction_mode(v, 0) ? 2.5 : 1.0);
        dual_h = dual ? h1 * (fraction_mode(v, 1) ? 2.5 : 1.0) : 0.0;
    }
    // Tolerance heights.
    double main_t = (2.5 * v.tolerance_heights[0] + 0.05 * src.text_gap) * (fraction_mode(v, 0) ? 2.5 : 1.0);
    double dual_t = dual ? (2.5 * v.tolerance_heights[2] + 0.05 * src.text_gap) * (fraction_mode(v, 1) ? 2.5 : 1.0)
                         : 0.0;
    // Texts beside the value only raise the maximum, while those above and below add three times
    // their height. A line of 5 with 3 above and 2 below comes to 5 + 3 * 5 = 20.
    out->main_height = std::max({main_h, main_t, x[kTextBefore].height, x[kTextInserted].height,
                                 x[kTextAfter].height, x[kTextPrefix].height, x[kTextSuffix].height}) +
                       3.0 * (x[kTextAbove].height + x[kTextBelow].height);
    out->dual_height = std::max({dual_h, dual_t, x[kDualBefore].height, x[kDualInserted].height,
                                 x[kDualAfter].height}) +
                       3.0 * (x[kDualAbove].height + x[kDualBelow].height);
    RunTable t{out};
    // The main value, its tolerances and texts.
    add_value_runs(&t, v, 0, 1, fraction_mode(v, 0), h0, false);
    // Both tolerances of a value use the height stored for the upper one, index 0 here and index 2
    // for the dual.
    add_tolerance_runs(&t, v, 0, 2, fraction_mode(v, 0), v.tolerance_heights[0]);
    add_tolerance_runs(&t, v, 1, 3, fraction_mode(v, 0), v.tolerance_heights[0]);
    add_text_run(&t, x[kTextPrefix], 15);
    add_text_run(&t, x[kTextSuffix], 16);
    add_text_run(&t, x[kTextBefore], 7);
    add_text_run(&t, x[kTextAfter], 8);
    add_text_run(&t, x[kTextInserted], 11);
    add_text_run(&t, x[kTextAbove], 9);
    add_text_run(&t, x[kTextBelow], 10);
    if (dual) {
        // Taken before the first dual run is added, so it is the zero-based index that run will
        // get.
        out->first_dual = out->count;
        add_value_runs(&t, v, 1, 1, fraction_mode(v, 1), h1, false);
        add_tolerance_runs(&t, v, 2, 2, fraction_mode(v, 1), v.tolerance_heights[2]);
        add_tolerance_runs(&t, v, 3, 3, fraction_mode(v, 1), v.tolerance_heights[2]);
        add_text_run(&t, x[kDualBefore], 7);
        add_text_run(&t, x[kDualAfter], 8);
        add_text_run(&t, x[kDualInserted], 11);
        add_text_run(&t, x[kDualAbove], 9);
        add_text_run(&t, x[kDualBelow], 10);
        if (n == 4) {
            // Value 2 belongs to the main line by width but its runs come after first_dual, so
            // kinds 101 and 117 have to tell it from the dual value's runs.
            if (add_value_runs(&t, v, 2, 101, false, h2, true) > 0) t.retag_last(117, sep);
            if (add_value_runs(&t, v, 3, 201, false, h3, true) > 0) t.retag_last(217, sep);
        }
    } else if (n == 2) {
        if (add_value_runs(&t, v, 1, 101, false, h1, true) > 0) t.retag_last(117, sep);
    }
    if (t.overflow) {
        *out = DimTextRuns{};
        return KW_DIM_TEXT_TOO_MANY_RUNS;
    }
    return 0;
}

int compose_dim_text_runs(int32_t d, DimTextRuns* out) {
    *out = DimTextRuns{};
    DimTextSources src;
    const int status = gather_dim_text_sources(d, &src);
    if (status != 0) return status;
    // src is not used after this, so its strings and vectors can be moved instead of copied.
    return compose_dim_text_runs_from(std::move(src), out);
}
