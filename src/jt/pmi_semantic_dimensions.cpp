// Semantic dimensions (see pmi_semantic_dimensions.h).
//
// Sections: text types; the dimension; its texts; the entry.
#include "jt/pmi_semantic_dimensions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

// ------------------------------------------------------------------ text types ---

namespace {

// Indexed by text_type, so the order is fixed and the bound 26 in dimension_text_name and is_value
// goes with its size. Primary and dual types share names: 1 and 12 both give "Value", 4 and 26
// both give "Prefix". The name alone therefore doesn't tell the two groups apart; is_dual does.
const char* const kTextNames[27] = {"Value",       "Value",        "Upper Tolerance", "Lower Tolerance", "Prefix",
                                    "Suffix",      "Before",       "After",           "Insert",          "Above",
                                    "Below",       "Fake",         "Value",           "Upper Tolerance", "Lower Tolerance",
                                    "Suffix",      "Before",       "After",           "Insert",          "Above",
                                    "Below",       "Fake",         "Upper Limit",     "Lower Limit",     "Upper Limit",
                                    "Lower Limit", "Prefix"};

// The dual types form two separate ranges because 22 and 23 are the primary limits. A type outside
// 0 to 26 is not dual, so it takes a primary slot.
bool is_dual(int t) { return (t >= 12 && t <= 21) || (t >= 24 && t <= 26); }

// Value kinds: 0 to 3, 22, 23 primary, 12 to 14, 24, 25 dual; a type outside
// 0 to 26 counts as a primary value.
bool is_value(int t) {
    if (t < 0 || t > 26) return true;
    return (t >= 0 && t <= 3) || t == 22 || t == 23 || (t >= 12 && t <= 14) || t == 24 || t == 25;
}

// The units field has a fixed size and may lack a terminator, so neither call reads past size
// bytes of a. The length test rejects a match on a mere prefix; b must be terminated.
bool equal_ignoring_case(const char* a, const char* b, size_t size) {
    return strncasecmp(a, b, size) == 0 && strnlen(a, size) == std::strlen(b);
}

// Row k of orient gives component k of the result. With an identity orientation and origin.z 2,
// the point (10, 5) becomes (10, 5, 2). The origin's x and y are not added.
void model_point(const Gco_char_block2* b, double x, double y, double* p) {
    const double z = b->origin.z;
    for (int k = 0; k < 3; ++k) p[k] = x * b->orient[k][0] + y * b->orient[k][1] + z * b->orient[k][2];
}

}  // namespace

// Null for a type outside the table; writeDimensionTexts then leaves the text's name unset.
const char* dimension_text_name(int text_type) {
    return text_type >= 0 && text_type <= 26 ? kTextNames[text_type] : nullptr;
}

// ----------------------------------------------------------------- the dimension ---

void writeDimension(PMIDimension_GCO& writer, const dimension2* d, const gco_attribute_list* attributes) {
    // A null annotation or an entity of another class ends the call here, before anything is set.
    auto* dim = dynamic_cast<JtkPMIDimension*>(writer.annotation());
    if (!dim || !d) return;
    writer.writeUnits(d, dim);
    dim->setBasic(0, 0);
    dim->setProjected(0, 0);
    dim->setDocumentation(0, 0);
    dim->setIsReference(0, 0);
    // Types 2 and 3 set no attachment type, and an unlisted type leaves both settings as the
    // entity has them.
    switch (d->dim_type) {
        case 0:
            dim->setType(1, 0);
            dim->setAttachmentType(2, 1);
            break;
        case 1:
            dim->setType(3, 0);
            dim->setAttachmentType(7, 1);
            break;
        case 2: dim->setType(2, 0); break;
        case 3: dim->setType(0, 0); break;
        default: break;
    }

    // Without an appearance, the standard, value, deltas, precisions and tolerance display all
    // stay unset; the font, texts and leaders below are still written.
    if (const dim2_appearance* ap = d->appearance) {
        switch (ap->standard) {
            case 0: dim->setStandard(2, 0); break;
            case 1: dim->setStandard(1, 0); break;
            case 2: dim->setStandard(4, 0); break;
            case 3: dim->setStandard(2, 0); break;
            case 4: dim->setStandard(6, 0); break;
            case 5: dim->setStandard(5, 0); break;
            default: break;
        }
        // This factor multiplies the value and both deltas, never the precisions. An "IN" unit on
        // the first value adds 25.4: with a run scale of 1, a value of 2 is written as 50.8.
        double scale = run_unit_scale();
        const dim2_value_format* first = ap->first_value;
        if (first) {
            switch (first->angular_precision) {
                case 'd': dim->setAngleFormat(0, 1); break;
                case 'm': dim->setAngleFormat(2, 1); break;
                case 's': dim->setAngleFormat(1, 1); break;
                default: break;
            }
            dim->setDimensionTrailingZero(first->suppress_trailing_zeros == 'y' ? 1 : 0, 1);
            dim->setPrecision(first->linear_precision, 0);
            dim->setTolerancePrecision(first->toler_precision, 0);
            if (equal_ignoring_case(first->units, "IN", sizeof first->units)) scale = run_unit_scale() * 25.4;
        }
        // This test comes after the unit check so that switching the option off also cancels the
        // inch factor and the numbers go out as stored.
        if (run_options.pmi_scale) {
            log_debug("PMI Scale Factor - %f\n", scale);
        } else {
            log_debug("PMI Scale Factor - disabled\n");
            scale = 1.0;
        }
        // The value and tolerance arrays are read only when nvals is positive. A missing tolerance
        // falls back to -0.1 or 0.1, which is scaled like a stored one.
        const bool has = d->nvals > 0;
        dim->setLowerDelta(scale * (has && d->lower_tol_value ? d->lower_tol_value[0] : -0.1), 0);
        dim->setUpperDelta(scale * (has && d->upper_tol_value ? d->upper_tol_value[0] : 0.1), 0);
        if (has && d->value) {
            dim->setValue(scale * d->value[0], 0);
        } else {
            // With no stored value the number is read from the start of the value text: "12.5 mm"
            // gives 12.5, while "R5" gives 0. strtod also accepts "inf" and "nan", hence the
            // finite test.
            const std::string text = get_dimension2_value_text(d, -1, -1, nullptr);
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || !std::isfinite(v)) v = 0.0;
            dim->setValue(v * scale, 0);
        }
        // Dual settings need both a dual format and a nonzero display mode. Any unit other than
        // "IN" is written as "mm".
        if (ap->dual_value && ap->dual_mode_display != 0) {
            dim->setDualPrecision(ap->dual_value->linear_precision, 0);
            dim->setDualTolerancePrecision(ap->dual_value->toler_precision, 0);
            dim->setDualUnit(JtkString(equal_ignoring_case(ap->dual_value->units, "IN", sizeof ap->dual_value->units)
                                           ? "inches"
                                           : "mm"),
                             0);
        }
        if (first) {
            // Magnitudes are compared because the two deltas usually differ in sign: -0.1 and 0.1
            // count as equal, -0.1 and 0.2 do not. If either is missing they count as equal.
            const bool equal = !has || !d->lower_tol_value || !d->upper_tol_value ||
                               std::fabs(std::fabs(d->lower_tol_value[0]) - std::fabs(d->upper_tol_value[0])) <
                                   0.0000001;
            // The option pmi_semantic_attr_original sets the field to 0: the
            // original table of displays.
            const bool original = run_options.pmi_semantic_attr_original == 0;
            // These starting values stand for any tolerance type the switch doesn't list.
            int dd = 4, z = 0;
            switch (first->tolerance_type) {
                case 1:
                case 2:
                case 3:
                case 4:
                    if (original) {
                        // Indexed by tolerance type 1 to 4, so entry 0 is never read; type 4, for
                        // example, gives display 5.
                        static const int kOriginal[5] = {0, 0, 2, 3, 5};
                        dd = kOriginal[first->tolerance_type];
                    } else {
                        dd = equal ? 4 : 1;
                    }
                    break;
                case 5: dd = 4; break;
                case 6: dd = original ? 1 : (equal ? 4 : 1); break;
                case 7:
                case 8: dd = 1; break;
                case 9:
                    // Replaces the 0 set at the top of the function, as type 10 does for the
                    // reference flag. The earlier reset matters because the entity already exists
                    // and may carry other settings.
                    dim->setBasic(1, 0);
                    dd = 1, z = 1;
                    break;
                case 10:
                    dim->setIsReference(1, 0);
                    dd = 1, z = 1;
                    break;
                case 11:
                case 12: dd = 1, z = 1; break;
                default: break;
            }
            dim->setToleranceDisplay(dd, 0);
            dim->setZeroToleranceDisplay(z, 1);
        }
    }
    dim->setToleranceLeadingZero(1, 1);
    dim->setDimensionLeadingZero(1, 1);
    dim->setFont(JtkString(PMIAnnotation_GCO::fontName(d).c_str()), 0);
    dim->setBlanked(0, 1);
    dim->setBold(0, 1);
    dim->setItalic(0, 1);
    writer.writeTextProperties(d, attributes, dim);
    writeDimensionTexts(d, dim);
    // Leader points need the first block's orientation and origin, so without that block the
    // function ends here, with no leaders and no validity log.
    if (d->ntext <= 0 || !d->text || !d->text[0]) return;

    // Leaders: up to two extension or leader lines, with the colour and
    // style of the last dimension line before each.
    const Gco_char_block2* block = d->text[0];
    // k numbers the leaders written, not the graphics. Because last_dim_line starts at 0, a leader
    // that comes before any dimension line takes its style from graphic 0, whatever its type. For
    // an extension line, a dimension line and another extension line in slots 0, 1 and 2, leader 0
    // uses slot 0 and leader 1 uses slot 1.
    int last_dim_line = 0, k = 0;
    for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
        const dim2_graphic* g = d->graphics[i];
        if (!g) continue;
        if (g->type == 0 && g->sub_type == 0) last_dim_line = i;
        if (!((g->type == 1 || g->type == 2) && g->sub_type == 0 && k < 2)) continue;
        // Slot 0 may be null when no dimension line has been met yet; the graphic then supplies
        // its own style.
        const dim2_graphic* dl = d->graphics[last_dim_line] ? d->graphics[last_dim_line] : g;
        // The setters below address the leader by k, so it has to be added first.
        dim->addLeader();
        if (dl->colour >= 0) dim->setLeaderColour(k, JtkString(pmi_colour_text(dl->colour).c_str()), 1);
        double p[3];
        model_point(block, g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, p);
        dim->setLeaderTerminator(k, p, 1);
        dim->setLeaderRadiusToCentre(k, 0, 1);
        dim->setLeaderDotDiameter(k, 1.5, 1);
        dim->setLeaderLineTextGap(k, 1.5, 1);
        const int thickness = pmi_line_thickness(dl->line_density);
        // 0 is a usable thickness; only -1 means that the density sets nothing. The line style
        // tests follow the same rule.
        if (thickness >= 0) dim->setLeaderLineThickness(k, thickness, 1);
        const int style = pmi_line_style(dl->line_font);
        if (style >= 0) dim->setLeaderLineType(k, style, 1);
        // Symbols pair with leaders by position alone: symbol 0 with the first leader written,
        // symbol 1 with the second.
        if (k < d->nsymbols && d->term_symbols && d->term_symbols[k]) {
            const dim2_term_symbol* s = d->term_symbols[k];
            double angle = 0.5235867, length = 3.5;
            if (s->length > 0) {
                // Full opening angle, in radians, of an arrowhead with base diam and the given
                // length: diam 2 and length 4 give 2 * atan(0.25), about 0.49. A length of zero or
                // less keeps both defaults.
                angle = 2.0 * std::atan2(s->diam, 2.0 * s->length);
                length = s->length;
            }
            dim->setLeaderArrowAngle(k, angle, 1);
            dim->setLeaderArrowLength(k, length, 1);
            dim->setLeaderArrowPlacement(k, s->symbol_in == 0 ? 1 : 0, 1);
            dim->setLeaderArrowLineThickness(k, s->line_density == 3 ? 2 : s->line_density == 2 ? 1 : 0, 1);
            const int arrow_style = pmi_line_style(s->line_font);
            if (arrow_style >= 0) dim->setLeaderArrowLineType(k, arrow_style, 1);
            if (s->colour >= 0) dim->setLeaderArrowColour(k, JtkString(pmi_colour_text(s->colour).c_str()), 1);
            dim->setLeaderArrowType(k, s->sub_type == 1 ? 1 : s->sub_type == 2 ? 0 : s->sub_type == 3 ? 2 : 3, 1);
        }
        // From here the extension line takes its look from the graphic itself, not from the
        // dimension line used above.
        if (g->colour >= 0) dim->setLeaderExtensionLineColour(k, JtkString(pmi_colour_text(g->colour).c_str()), 1);
        dim->setLeaderExtensionLineExtension(k, 0, 1);
        const int ext_style = pmi_line_style(g->line_font);
        if (ext_style >= 0) dim->setLeaderExtensionLineType(k, ext_style, 1);
        dim->setLeaderExtensionLineGap(k, 2, 1);
        const int ext_thickness = pmi_line_thickness(g->line_density);
        if (ext_thickness >= 0) dim->setLeaderExtensionLineThickness(k, ext_thickness, 1);
        dim->setLeaderStubLength(k, 5, 1);
        dim->setLeaderStubDirection(k, 0, 1);
        ++k;
    }
    // The result is only logged; an entity that fails validation keeps all that was written.
    log_debug("PMI Dimension entity validity %d\n", dim->validate());
}

// ------------------------------------------------------------------- its texts ---

void writeDimensionTexts(const dimension2* d, JtkPMIDimension* dim) {
    if (!d || !dim || !d->text) return;
    // The totals must be complete before the second loop, since whether a value text is dropped
    // depends on how many blocks its group has.
    int primary_blocks = 0, dual_blocks = 0;
    for (int k = 0; k < d->ntext; ++k)
        if (d->text[k]) (is_dual(d->text[k]->text_type) ? dual_blocks : primary_blocks)++;
    // Beyond four blocks a group gives up its value texts to leave room for the others: with one
    // value and four other primary blocks, the value is suppressed and the other four fill the
    // slots.
    const bool primary_values = primary_blocks <= 4, dual_values = dual_blocks <= 4;
    // previous runs on across blocks, so a block's first line is compared with the last line
    // handled before it; suppressed blocks don't change it.
    int primary = 0, dual = 0, previous = -1;
    for (int k = 0; k < d->ntext; ++k) {
        const Gco_char_block2* block = d->text[k];
        if (!block) continue;
        const int type = block->text_type;
        const bool is_d = is_dual(type), is_v = is_value(type);
        if (is_v && ((!is_d && !primary_values) || (is_d && !dual_values))) {
            log_debug("Suppressing value text %d\n", k);
            continue;
        }
        JtkPMIText* t = nullptr;
        if (!is_d) {
            if (primary >= 4) {
                log_debug("Text %d not added - limit of 4 reached\n", k);
                continue;
            }
            dim->addDimensionText();
            // The counter is the index of the text just added, so it advances even when the
            // toolkit returns null and the block is skipped.
            t = dim->addDimensionTextText(primary++);
        } else {
            if (dual >= 4) {
                log_debug("Text %d not added - limit of 4 reached\n", k);
                continue;
            }
            dim->addDualDimensionText();
            t = dim->addDualDimensionTextText(dual++);
        }
        if (!t) continue;
        if (const char* name = dimension_text_name(type)) t->setName(JtkString(name), 0);
        // The strokes go in for each block that gets a text object, even if none of its lines
        // yields markup.
        stroke_block_text(d, k, dim);
        // Must equal the number of items added to t so far, because format and style are set by
        // index. It restarts for each block, as each has its own text object.
        int item = 0;
        for (int l = 0; block->stxt && l < block->nstxt; ++l) {
            const dim2_text_line* line = block->stxt[l];
            if (!line) continue;
            if (line->nline > previous && previous >= 0) {
                t->addItem(JtkString("/n"));
                t->setItemFormat(item, 6);
                ++item;
            }
            // The line's markup text (UTF-8 lines through their Unicode values).
            const std::vector<int32_t> codes = get_stxt_gco_chars(d, k, l);
            // The converter returns null when no code has a PMI form; that and an empty line both
            // become an empty string, which adds no item.
            const char* markup =
                codes.empty() ? nullptr : gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
            const std::string converted = markup ? markup : "";
            if (!converted.empty()) {
                t->addItem(JtkString(converted));
                t->setItemFormat(item, 6);
                PMIAnnotation_GCO::writeItemStyle(t, item, line);
                ++item;
            }
            // Updated even when the line gave no text, so line numbers 1, 2 and 3 with an empty
            // second line still add two separating items.
            previous = line->nline;
        }
    }
}

// ------------------------------------------------------------------- the entry ---

int put_semantic_dimension(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                           const gco_attribute_list* attributes) {
    // With the option off nothing is looked up or written. The early exits return the counter as
    // it stands, so the result doesn't show whether a dimension was written.
    if (!run_options.extended_pmi) return pmi_id_counter;
    const dimension2* d = semantic_source(block, gco_id, link);
    if (!d) return pmi_id_counter;
    // The constructor picks the part's last dimension entity, so this must run after the stroked
    // entity is made and before another dimension is added.
    PMIDimension_GCO writer(part);
    if (!writer.annotation()) {
        log_debug("Dimension %d: the part holds no dimension PMI - it keeps its stroked form\n", gco_id);
        return pmi_id_counter;
    }
    writeDimension(writer, d, attributes);
    return pmi_id_counter;
}
