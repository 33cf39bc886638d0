// Feature control frames: the cells of a geometric tolerance read from its
// text lines. Within a text block a line of one character opens a row of
// cells (the characteristic symbol); the lines after it on the same line
// number are the tolerance cell and the primary, secondary and tertiary
// datum cells. A line of another length starts the frame texts: it and the
// block's later lines are texts above, beside or below the frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_semantic_common.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

namespace {

constexpr size_t kCellTextLimit = 255;   // label and number texts keep at most this many bytes
constexpr int kMaxFrameTexts = 4;

// Characteristic value of a symbol code 151..164, -1 for another code.
int characteristic_of(int32_t code) {
    static const int values[] = {13, 11, 12, 6, 0, 5, 8, 2, 9, 3, 10, 7, 1, 4};
    return code >= 151 && code <= 164 ? values[code - 151] : -1;
}

bool same_ignoring_case(const char* a, size_t n, const char* b) {
    size_t i = 0;
    for (; i < n && a[i] && b[i]; ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return (i == n || !a[i]) && !b[i];
}

const dim2_text_line* line_at(const Gco_char_block2* b, int j) {
    return b && b->stxt && j >= 0 && j < b->nstxt ? b->stxt[j] : nullptr;
}

bool is_number_code(int32_t c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; }

}  // namespace

namespace {

// Writes the tolerance cell of line j of block i into compartment c.
void write_tolerance_cell(JtkPMIFeatureControlFrame* f, const dimension2* d, int i, int j, int c) {
    int numeric = 0;
    std::string value = get_dimension2_value_text(d, i, j, &numeric);
    int decimals = 0;
    if (numeric) {
        const size_t dot = value.rfind('.');
        decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
        double v = std::strtod(value.c_str(), nullptr);
        const double scale = run_unit_scale();
        if (std::fabs(scale - 25.4) <= 0.001) f->setUnits(2, 0);
        else if (std::fabs(scale - 1.0) <= 0.0001) f->setUnits(1, 0);
        else if (std::fabs(scale - 1000.0) <= 0.1) f->setUnits(0, 0);
        else {
            f->setUnits(1, 0);
            v *= scale;
        }
        char text[512];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        value = text;
    }
    f->setToleranceCompartmentValue(c, JtkString(value.c_str()), 0);
    f->setToleranceCompartmentPrecision(c, decimals, 0);
    f->setToleranceCompartmentProjected(c, 0, 0);
    f->setToleranceCompartmentTangentPlane(c, 0, 0);
    for (int g = 0; g < 3; ++g) f->addToleranceCompartmentDatum(c, g);

    const std::vector<int32_t> codes = get_stxt_gco_chars(d, i, j);
    for (size_t p = 0; p < codes.size(); ++p) {
        const int32_t code = codes[p];
        int run = 0;   // 170 or 188: a number may follow
        if (code == 'S' && p + 1 < codes.size() && codes[p + 1] == 131) {
            f->setToleranceCompartmentZoneShape(c, 1, 0);
            ++p;
        } else if (code == 131) {
            f->setToleranceCompartmentZoneShape(c, 0, 0);
        } else if (code == 150) {
            f->setToleranceCompartmentZoneShape(c, 2, 0);
        } else if (code == 167) {
            f->setToleranceCompartmentModifier(c, 1, 0);
        } else if (code == 168) {
            f->setToleranceCompartmentModifier(c, 2, 0);
        } else if (code == 169) {
            f->setToleranceCompartmentModifier(c, 0, 0);
        } else if (code == 170) {
            f->setToleranceCompartmentProjected(c, 1, 0);
            run = 170;
        } else if (code == 173) {
            f->addToleranceCompartmentStatistical(c);
        } else if (code == 174) {
            f->setToleranceCompartmentTangentPlane(c, 1, 0);
        } else if (code == 175) {
            f->addToleranceCompartmentFreeState(c);
        } else if (code == 188) {
            f->setToleranceCompartmentUnequal(c, 1, 0);
            f->setToleranceCompartmentUnequalDisplay(c, 0, 0);
            run = 188;
        }
        if (!run) continue;
        std::string number;
        size_t q = p + 1;
        for (; q < codes.size() && is_number_code(codes[q]); ++q)
            if (number.size() < kCellTextLimit) number += static_cast<char>(codes[q]);
        if (!number.empty()) {
            if (run == 170) f->setToleranceCompartmentProjectedValue(c, JtkString(number.c_str()), 0);
            else f->setToleranceCompartmentUnequalValue(c, JtkString(number.c_str()), 0);
        }
        p = q - 1;
    }
}

// Writes datum cell line j of block i as group g of compartment c; the
// primary cell keeps '-' in its label.
void write_datum_cell(JtkPMIFeatureControlFrame* f, const dimension2* d, int i, int j, int c, int g) {
    std::string label;
    for (int32_t code : get_stxt_gco_chars(d, i, j)) {
        if ((code >= 'A' && code <= 'Z') || (g == 0 && code == '-')) {
            if (label.size() < kCellTextLimit) label += static_cast<char>(code);
        } else if (code == 167) {
            f->setToleranceCompartmentDatumModifier(c, g, 0, 1, 0);
        } else if (code == 168) {
            f->setToleranceCompartmentDatumModifier(c, g, 0, 2, 0);
        } else if (code == 169) {
            f->setToleranceCompartmentDatumModifier(c, g, 0, 0, 0);
        } else if (code == 175) {
            f->addToleranceCompartmentDatumFreeState(c, g, 0, 0);
        }
    }
    if (!label.empty()) f->setToleranceCompartmentDatumLabel(c, g, 0, JtkString(label.c_str()), 0);
}

}  // namespace

void PMIFCF_GCO::writeFeatureControlFrame(const dimension2* d, const gco_attribute_list* attributes) {
    auto* f = dynamic_cast<JtkPMIFeatureControlFrame*>(annotation_);
    if (!f || !d) return;
    writeUnits(d, f);
    f->setBlanked(0, 1);
    f->setBold(0, 1);
    f->setItalic(0, 1);
    f->setAllAround(0, 0);
    f->setMaxBonus(0, 0);
    f->setProfileType(0, 0);
    f->setProfileValue(0, 0);
    f->setFont(JtkString(fontName(d).c_str()), 0);

    int compartment = -1;
    int frame_texts = 0;
    int characteristic = 3;
    int symbol_line = -1;
    for (int i = 0; d->text && i < d->ntext; ++i) {
        const Gco_char_block2* b = d->text[i];
        if (!b || !b->stxt || b->nstxt < 1) continue;
        int j = 0;
        while (j < b->nstxt) {
            const dim2_text_line* l = line_at(b, j);
            if (!l) {
                ++j;
                continue;
            }
            const int nchars = l->string ? l->string->nchars : 0;
            if (nchars != 1) {
                // Frame texts: this line and every later one of the block.
                for (int k = j; k < b->nstxt; ++k) {
                    const dim2_text_line* t_line = line_at(b, k);
                    if (!t_line) continue;
                    const std::vector<int32_t> codes = get_stxt_gco_chars(d, i, k);
                    const char* text = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
                    if (!text || frame_texts >= kMaxFrameTexts) continue;
                    const int number = f->addFCFText();
                    JtkPMIText* t = f->addFCFTextText(number);
                    if (t) {
                        t->addItem(JtkString(text));
                        t->setItemFormat(0, 6);
                        writeItemStyle(t, 0, t_line);
                    }
                    const int position = t_line->nline < symbol_line ? 1 : t_line->nline > symbol_line ? 2 : 0;
                    f->setFCFTextPosition(number, position, 0);
                    ++frame_texts;
                }
                break;
            }
            // The symbol cell.
            const std::vector<int32_t> symbol = get_stxt_gco_chars(d, i, j);
            const int value = symbol.empty() ? -1 : characteristic_of(symbol[0]);
            if (value >= 0) {
                symbol_line = l->nline;
                characteristic = value;
            }
            if (j == 0) {
                f->setCharacteristic(characteristic, 0);
                writeTextProperties(d, attributes, f);
            }
            // The tolerance and datum cells follow on the same line number.
            int row_line = l->nline;
            ++j;
            const dim2_text_line* next = line_at(b, j);
            if (!next || next->nline != row_line) continue;
            f->addToleranceCompartment();
            ++compartment;
            write_tolerance_cell(f, d, i, j, compartment);
            for (int g = 0; g < 3; ++g) {
                ++j;
                next = line_at(b, j);
                if (!next || next->nline != row_line) break;
                write_datum_cell(f, d, i, j, compartment, g);
            }
            if (next && next->nline == row_line) ++j;
        }
    }
    if (d->appearance && d->appearance->first_value) {
        const dim2_value_format* v = d->appearance->first_value;
        if (same_ignoring_case(v->units, sizeof v->units, "IN")) f->setUnits(2, 0);
    }
    writeLeaders(d, f);
    validateEntity(f, "PMI FCF entity validity %d\n");
}

int put_semantic_fcf(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                     const gco_attribute_list* attributes) {
    if (!run_options.extended_pmi) return pmi_id_counter;
    PMIFCF_GCO writer(part);
    // A stroked frame takes its cells from its twin; a frame that is not
    // stroked (link 0) holds its cells itself.
    const dimension2* source = semantic_source(block, gco_id, link > 0 ? link : gco_id);
    if (source) writer.writeFeatureControlFrame(source, attributes);
    return pmi_id_counter;
}
