// Datum feature symbols and datum targets: the symbol's datum letter; the
// target's label and index (line number 2, for example A1), its size (line
// number 1; a diameter sign, GCO code 131, marks a circular target) and the
// length and width of its frame.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_semantic_common.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

namespace {

// Work texts are limited to 255 characters: a longer line is kept up to
// there and nothing is written past it.
constexpr size_t kWorkTextLimit = 255;

}  // namespace

void PMIDatumFeatureSymbol_GCO::writeDatumFeatureSymbol(const dimension2* d, const gco_attribute_list* attributes) {
    auto* symbol = dynamic_cast<JtkPMIDatumFeatureSymbol*>(annotation_);
    if (!symbol || !d) return;
    writeUnits(d, symbol);
    symbol->setIndividuallyApplied(1, 0);
    writeCommonSettings(d, symbol);
    const Gco_char_block2* b = d->ntext > 0 && d->text ? d->text[0] : nullptr;
    for (int li = 0; b && b->stxt && li < b->nstxt; ++li) {
        const std::vector<int32_t> codes = get_stxt_gco_chars(d, 0, li);
        const char* text = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
        // A line without any code of exact PMI form leaves the label as it is.
        if (text) symbol->setLabel(JtkString(text), 0);
        else log_debug("Datum feature line %d has no PMI text - label kept\n", li);
    }
    writeTextProperties(d, attributes, symbol);
    writeLeaders(d, symbol);
    validateEntity(symbol, "PMI Datum Feature Symbol entity validity %d\n");
}

void PMIDatumTarget_GCO::writeDatumTarget(const dimension2* d, const gco_attribute_list* attributes) {
    auto* target = dynamic_cast<JtkPMIDatumTarget*>(annotation_);
    if (!target || !d) return;
    writeUnits(d, target);
    writeCommonSettings(d, target);
    target->setMovable(0, 0);
    bool diameter_flag = false;
    std::string size_text;
    for (int bi = 0; d->text && bi < d->ntext; ++bi) {
        const Gco_char_block2* b = d->text[bi];
        if (!b) continue;
        for (int li = 0; b->stxt && li < b->nstxt; ++li) {
            const dim2_text_line* l = b->stxt[li];
            if (!l) continue;
            const std::vector<int32_t> codes = get_stxt_gco_chars(d, bi, li);
            if (l->nline == 2 && !codes.empty()) {
                const char* markup = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
                if (!markup) {
                    // No code of exact PMI form: label and index stay as they are.
                    log_debug("Datum target label line %d has no PMI text - label kept\n", li);
                    continue;
                }
                const std::string text = std::string(markup).substr(0, kWorkTextLimit);
                std::string label, digits;
                bool in_label = true;
                for (char c : text) {
                    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
                    if (digit) {
                        in_label = false;
                        digits += c;
                    } else if (in_label) {
                        label += c;
                    }
                }
                // Digits beyond what an int holds give no index.
                long index = 0;
                if (!digits.empty()) {
                    index = digits.size() <= 9 ? std::strtol(digits.c_str(), nullptr, 10) : 0;
                }
                target->setLabel(JtkString(label.c_str()), 0);
                target->setIndex(static_cast<int>(index), 0);
            } else if (l->nline == 1) {
                size_text.clear();
                for (int32_t c : codes) {
                    if (size_text.size() >= kWorkTextLimit) break;
                    if (c == 131) {
                        diameter_flag = true;
                        size_text += ' ';
                    } else {
                        const char byte = static_cast<char>(c & 0xFF);
                        if (byte == '\0') break;   // the byte text ends there
                        size_text += byte;
                    }
                }
            }
        }
        target->setInnerDiameter(0.0, 0);
        if (diameter_flag) {
            double diameter = 0.0;
            if (std::sscanf(size_text.c_str(), "%lf", &diameter) != 1) diameter = 0.0;
            target->setType(3, 0);
            target->setDiameter(diameter, 0);
        } else {
            target->setType(4, 0);
        }
        if (b->frame) {
            target->setLength(b->frame->length, 0);
            target->setWidth(b->frame->height, 0);
        }
    }
    writeTextProperties(d, attributes, target);
    writeLeaders(d, target);
    validateEntity(target, "PMI Datum Target entity validity %d\n");
}

int put_semantic_datum_feature(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                               const gco_attribute_list* attributes) {
    if (!run_options.extended_pmi) return pmi_id_counter;
    const dimension2* source = semantic_source(block, gco_id, link);
    if (!source) return pmi_id_counter;
    PMIDatumFeatureSymbol_GCO writer(part);
    writer.writeDatumFeatureSymbol(source, attributes);
    return pmi_id_counter;
}

int put_semantic_datum_target(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                              const gco_attribute_list* attributes) {
    if (!run_options.extended_pmi) return pmi_id_counter;
    const dimension2* source = semantic_source(block, gco_id, link);
    if (!source) return pmi_id_counter;
    PMIDatumTarget_GCO writer(part);
    writer.writeDatumTarget(source, attributes);
    return pmi_id_counter;
}
