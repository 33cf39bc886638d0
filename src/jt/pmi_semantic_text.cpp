// The semantic PMI text of an annotation (see pmi_semantic_text.h).
#include "jt/pmi_semantic_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

namespace {

// The lines of d in order, as (block, line) with the line record.
template <typename F>
void for_each_line(const dimension2* d, F f) {
    // Null texts, null blocks and null lines are passed over, but b and l stay the true indexes
    // into d->text and stxt, so a callback can hand them straight to get_stxt_gco_chars.
    for (int32_t b = 0; d->text && b < d->ntext; ++b) {
        const Gco_char_block2* block = d->text[b];
        for (int32_t l = 0; block && block->stxt && l < block->nstxt; ++l)
            if (block->stxt[l]) f(b, l, *block->stxt[l]);
    }
}

void append_markup(std::string& s, int32_t code) {
    char out[16];
    gco_char_to_font_markup(code, out);
    s += out;
}

// A value in fixed point with precision decimals.
std::string fixed(double v, int precision) {
    // An infinity or NaN would otherwise print as a word in the middle of the markup.
    if (!std::isfinite(v)) v = 0.0;
    // The largest double has 309 digits before the point, so with a sign, the point and the 17
    // decimals the dimension writer allows at most, the result still fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    return buf;
}

}  // namespace

// Builds the markup in a local string and appends it at the end, so the test for an empty start
// looks at this annotation's lines and not at the prefix the caller already put in text. Lines
// numbered 1, 1, 2 give "\w", first, "\w", second, "\n", third.
void semantic_block_text(const dimension2* d, std::string& text) {
    if (!d) return;
    std::string s;
    int32_t current = 1;
    for_each_line(d, [&](int32_t b, int32_t l, const dim2_text_line& line) {
        if (line.nline > current) {
            // The markup has to open with "\w" even when the first line is already numbered above
            // 1, so such a text begins "\w\n".
            if (s.empty()) s += "\\w";
            s += "\\n";
            ++current;
        } else {
            s += "\\w";
        }
        for (const int32_t code : get_stxt_gco_chars(d, b, l)) append_markup(s, code);
    });
    text += s;
}

// Unlike the block text, all lines run together behind a single "\w", with no breaks and no symbol
// markup.
void semantic_datum_text(const dimension2* d, std::string& text) {
    if (!d) return;
    text += "\\w";
    for_each_line(d, [&](int32_t, int32_t, const dim2_text_line& line) {
        const dim2_string* str = line.string;
        if (!str || !str->chars || str->nchars <= 0) return;
        if (line.params.font_id == -2) {
            // A UTF-8 line: its bytes, up to the first NUL of its cells.
            const char* bytes = reinterpret_cast<const char*>(str->chars);
            // The length is bounded by the cells' own size, four bytes each, because a line that
            // fills its cells has no closing NUL.
            const size_t size = static_cast<size_t>(str->nchars) * sizeof(int32_t);
            text.append(bytes, strnlen(bytes, size));
            return;
        }
        for (int32_t k = 0; k < str->nchars; ++k) {
            const char c = static_cast<char>(str->chars[k] & 0xFF);
            if (c != '\0') text += c;  // a NUL would end the text early
        }
    });
}

// Writes its own prefix, then splits sub_type into its last digit and the rest: 12 gives removal 2
// and lay 1, hence "SRFMRRN", while 1 gives "SRFAPAA".
void semantic_finish_text(const dimension2* d, std::string& text) {
    if (!d) return;
    text += "SRF";
    const int32_t removal = d->sub_type % 10;
    text += removal == 2 ? "MRR" : removal == 3 ? "NMR" : "APA";
    const int32_t lay = d->sub_type / 10;
    text += lay == 0 || lay == 2 ? "A" : "N";
}

void semantic_weld_text(const dimension2*, std::string& text) { text += "WLD"; }

void semantic_dimension_text(const dimension2* d, std::string& text) {
    if (!d) return;
    // The drafting symbols of the text, in order.
    std::vector<int32_t> symbols;
    // Code 130 is held back from the leading symbols and written once after the nominal value,
    // however often it occurs.
    bool degree = false;
    for_each_line(d, [&](int32_t b, int32_t l, const dim2_text_line&) {
        for (const int32_t code : get_stxt_gco_chars(d, b, l))
            if (code > 127) {
                symbols.push_back(code);
                if (code == 130) degree = true;
            }
    });

    std::string nominal, upper, lower;
    int32_t t = 0;
    bool stacked = false;
    const dim2_value_format* format = d->appearance ? d->appearance->first_value : nullptr;
    if (format) {
        const double scale = run_unit_scale();
        // Precisions beyond what a double holds give no more digits.
        int precision = format->linear_precision;
        if (precision < 0) precision = 0;
        if (precision > 17) precision = 17;
        t = format->tolerance_type;
        // The three value arrays are read only when nvals is positive, and one that is null counts
        // as 0. Tolerances lose their sign here; signs are put back as text further down.
        const bool has = d->nvals > 0;
        const double v = has && d->value ? d->value[0] * scale : 0.0;
        const double a = has && d->upper_tol_value ? std::fabs(d->upper_tol_value[0]) * scale : 0.0;
        const double b = has && d->lower_tol_value ? std::fabs(d->lower_tol_value[0]) * scale : 0.0;
        std::string t1, t2;
        // These types keep a separate nominal value with two deviations. For the others nominal
        // stays empty, which later suppresses the added signs and, except for type 5, forces
        // stacking.
        if (t == 1 || t == 2 || t == 3 || t == 4 || t == 16 || t == 17) {
            nominal = fixed(v, precision);
            t1 = fixed(a, precision);
            t2 = fixed(b, precision);
        } else {
            t1 = fixed(v + a, precision);
            t2 = fixed(-(v - b), precision);
        }
        if (t == 1 || t == 2 || t == 5) stacked = false;
        else stacked = a != b || nominal.empty();
        // Types 1 and 4 put the lower deviation first, so the sign order chosen by reversed below
        // must stay in step with this swap.
        if (t == 1 || t == 4) {
            upper = t2;
            lower = t1;
        } else {
            upper = t1;
            lower = t2;
        }
    }

    text += "\\w";
    for (const int32_t code : symbols)
        if (code != 130) append_markup(text, code);
    text += nominal;
    if (degree) append_markup(text, 130);

    // Without a value format both strings are still empty, and the text ends after the symbols.
    if (upper.empty() && lower.empty()) return;
    text += stacked ? "\\u" : "\\w";
    // The comparison is on the printed text, so deviations that differ only beyond the precision
    // also merge into one value behind symbol 132.
    if (upper == lower) {
        append_markup(text, 132);
        text += upper;
        return;
    }
    const bool reversed = t == 2 || t == 3;
    if ((upper != "0" || t == 12) && !nominal.empty()) text += reversed ? "+" : "-";
    text += upper;
    text += stacked ? "\\n" : "\\w";
    if ((lower != "0" || t == 11) && !nominal.empty()) text += reversed ? "-" : "+";
    text += lower;
    if (stacked) text += "\\u";
}

// Returns -1 with text untouched when the index is out of range or the slot yields no annotation,
// otherwise 0.
int build_semantic_pmi_text(gco_data* entities, int32_t count, int32_t index, std::string& text) {
    if (!entities || index < 0 || index >= count) return -1;
    const dimension2* own = slot_object<const dimension2>(entities, index, GCO_DIMENSION2);
    if (!own) return -1;
    // The content comes from the semantic twin when the entity names one.
    const dimension2* source = own;
    const gco_attribute_list* list = entities[index].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        // Either the key or the name identifies the twin attribute; the name is compared only when
        // the key differs.
        if (a.key != ATTR_KEY_SEMANTIC_TWIN && std::strcmp(a.name, "SEMANTIC_PMI") != 0) continue;
        if (a.value_type == 'i' && a.num_values >= 1 && a.values && a.values[0].i > -1) {
            const int32_t twin = a.values[0].i;
            // The index comes from the attribute data, so it is checked against count before the
            // lookup; the value is already known not to be negative.
            const dimension2* t = twin < count ? slot_object<const dimension2>(entities, twin, GCO_DIMENSION2) : nullptr;
            if (t) source = t;
            else log_debug("Semantic twin %d of GCO entity %d is no annotation - its own text is used\n", twin, index);
        }
        // Only the first matching attribute counts, even if its value turns out to be unusable.
        break;
    }
    // The kind is taken from the entity itself while the content comes from source, so a twin with
    // another dim_type does not change the prefix.
    switch (own->dim_type) {
        case 0:
        case 1:
        case 2:
        case 24:
            text = "DIM";
            semantic_dimension_text(source, text);
            break;
        case 9:
        case 23:
        case 27:
            text = "TXT";
            semantic_block_text(source, text);
            break;
        case 10:
            text = "FCF";
            semantic_block_text(source, text);
            break;
        case 11:
            text = "DTM";
            semantic_datum_text(source, text);
            break;
        case 12:
            text = "TGT";
            semantic_block_text(source, text);
            break;
        // This case and the weld case append their prefix instead of assigning it, so text must be
        // empty on entry for the prefix to come first.
        case 14:
            semantic_finish_text(source, text);
            semantic_block_text(source, text);
            break;
        case 15:
        case 26:
            semantic_weld_text(source, text);
            break;
        default:
            text = "TXT";
            semantic_block_text(source, text);
            break;
    }
    return 0;
}
