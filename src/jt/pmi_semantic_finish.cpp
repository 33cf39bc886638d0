// Surface finish: the standard, the symbol type, modifier and all-around
// flag of a roughness annotation's sub_type (remainder by 10 the symbol
// type, quotient the modifier code), the roughness texts of its first text
// block by line position (0 maximum roughness, 1 minimum, 2 machining
// allowance, 3 waviness height, 4 cut-off, 5 spacing, 6 lay symbol), and
// fixed display settings.
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_semantic_common.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"

namespace {

// Lay value of a lay symbol code, -1 for a code that is no lay symbol.
int lay_of(int32_t code) {
    switch (code) {
        case '=': return 0;
        case 'M': return 1;
        case 158: return 2;
        case 'C': return 3;
        case 'P': return 4;
        case 'X': return 5;
        case 'R': return 6;
        default: return -1;
    }
}

}  // namespace

void PMISurfaceFinish_GCO::writeSurfaceFinish(const dimension2* d, const gco_attribute_list* attributes) {
    auto* f = dynamic_cast<JtkPMISurfaceFinish*>(annotation_);
    if (!f || !d) return;
    writeUnits(d, f);
    if (d->appearance) {
        int standard = 2;
        switch (d->appearance->standard) {
            case 1: standard = 0; break;
            case 2: standard = 1; break;
            case 4: standard = 4; break;
            case 5: standard = 3; break;
            default: break;
        }
        f->setStandard(standard, 0);
    }
    writeCommonSettings(d, f);
    f->setPrecision(2, 0);
    f->setZeroToleranceDisplay(3, 1);
    f->setToleranceLeadingZero(0, 1);
    f->setToleranceTrailingZero(0, 1);
    f->setLowerDelta(0, 0);
    f->setUpperDelta(0, 0);
    f->setBottomExtensionLine(0, 1);
    f->setInvertText(0, 1);
    const int symbol = d->sub_type % 10;
    const int modifier = d->sub_type / 10;
    if (symbol >= 1 && symbol <= 3) f->setType(symbol - 1, 0);
    switch (modifier) {
        case 0: f->setModifier(0, 0); f->setAllAround(1, 0); break;
        case 1: f->setModifier(1, 0); f->setAllAround(0, 0); break;
        case 2: f->setModifier(1, 0); f->setAllAround(1, 0); break;
        case 3: f->setModifier(0, 0); f->setAllAround(0, 0); break;
        default: break;
    }
    const Gco_char_block2* b = d->ntext > 0 && d->text ? d->text[0] : nullptr;
    for (int i = 0; b && b->stxt && i < b->nstxt; ++i) {
        const std::vector<int32_t> codes = get_stxt_gco_chars(d, 0, i);
        const char* markup = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
        log_debug("Surface Finish stxt[%d] : %s\n", i, markup ? markup : "(null)");
        if (!markup) continue;
        const JtkString text(markup);
        switch (i) {
            case 0: f->setMaxRoughness(text, 0); break;
            case 1: f->setMinRoughness(text, 0); break;
            case 2: f->setMachiningAllowance(text, 0); break;
            case 3: f->setWavinessHeight(text, 0); break;
            case 4: f->setRoughnessCutoff(text, 0); break;
            case 5: f->setRoughnessSpacing(text, 0); break;
            case 6:
                if (!codes.empty()) {
                    const int lay = lay_of(codes[0]);
                    // A first code that is no lay symbol sets no lay.
                    if (lay >= 0) f->setLay(lay, 0);
                    else log_debug("Surface Finish lay code %d is no lay symbol - no lay set\n", codes[0]);
                }
                break;
            default: break;
        }
    }
    writeTextProperties(d, attributes, f);
    writeLeaders(d, f);
    validateEntity(f, "PMI Surface Finish entity validity %d\n");
}

int put_semantic_surface_finish(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                                const gco_attribute_list* attributes) {
    if (!run_options.extended_pmi) return pmi_id_counter;
    const dimension2* source = semantic_source(block, gco_id, link);
    if (!source) return pmi_id_counter;
    PMISurfaceFinish_GCO writer(part);
    writer.writeSurfaceFinish(source, attributes);
    return pmi_id_counter;
}
