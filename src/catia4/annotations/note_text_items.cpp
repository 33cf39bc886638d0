// The text item routines of the text engines over the annotation's text
// items (sub-records 165 and 166).
//
// An item's details carry what its record holds: the font (graphism
// number), the height f H scaled by the graphism's height factor and the
// length n w + (n - 1) s with the graphism's width and spacing factors. Its
// justification, line alignment, score, colours and line widths come from
// the text annotation parameters: a text annotation (types 9 and 15) takes
// its line widths and colours from them; justification 5 (centred),
// centred lines and no score stay, as those parameters carry none.
#include <cstring>

#include "base/message_log.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/annotations/note_text_engine.h"
#include "catia4/elements/fonts_graphisms.h"
#include "catia4/model/model_damage.h"

int get_text_item_string(int32_t d, int slot, int n, int32_t* length, std::string* chars) {
    int32_t count = 0;
    std::string text;
    if (get_dim_text_item_chars(d, slot, n, &count, &text) != 0) return -4;
    *length = count;
    *chars = text;
    return 0;
}

int get_text_item_details(int32_t d, int slot, int n, AnnotItemDetails* out) {
    const int kind = dim_text_slot_kind(slot);
    if (kind < 0) return -4;
    RecordBytes r;
    if (!read_annot_record(d, 165, &r)) return -4;
    double base = 0.0;
    std::vector<AnnotTextItemView> items;
    const int status = walk_annot_text_items(r.bytes, &base, &items);
    int seen = 0;
    for (const auto& v : items) {
        if (v.kind != kind || ++seen != n) continue;
        char font[9] = "";
        int32_t graphism_kind = 0;
        float gh = 1.0f, gw = 1.0f, gs = 1.0f;
        get_graphism(v.graphism, KW_GRAPHISM_NAME_SELECTOR, font, &graphism_kind, &gh, &gw, &gs);
        *out = AnnotItemDetails();
        out->font_id = v.graphism;
        out->height = base * v.scale * gh;
        const double w = 0.7285714 * gw, s = 0.2 * gs;
        out->length = v.count > 0 ? out->height * (v.count * w + (v.count - 1) * s) : 0.0;
        int32_t type = 0, sub = 0;
        if (get_annotation_type(d, &type, &sub) == 0 && (type == 9 || type == 15)) {
            // Text, score and frame line widths and colours of the text
            // annotation; the details keep them as text, frame, score.
            double spacing[3] = {};
            int32_t codes[3] = {}, extra[2] = {};
            if (annot_text_line_params(d, type, spacing, codes, extra) == 0) {
                out->widths[0] = spacing[0];
                out->widths[1] = spacing[2];
                out->widths[2] = spacing[1];
                out->colours[0] = codes[0];
                out->colours[1] = codes[2];
                out->colours[2] = codes[1];
            } else if (get_cat_debug_level() >= 1) {
                log_debug("Debug: line parameters of text annotation %d unreadable\n", d / 8 + 1);
            }
        }
        return 0;
    }
    return status != 0 ? status : -4;
}

int get_note_text_lines(int32_t d, int items, std::vector<int32_t>* lines, std::vector<int32_t>* counts,
                        std::vector<int32_t>* numbers) {
    if (items < 0) return -1;
    std::vector<DimTextLine> mapped;
    const int status = map_dim_text_lines(d, items, &mapped);
    if (status != 0) return status;
    lines->assign(static_cast<size_t>(items), 0);
    counts->assign(static_cast<size_t>(items), 0);
    numbers->assign(static_cast<size_t>(items), -1);
    for (size_t i = 0; i < mapped.size() && i < static_cast<size_t>(items); ++i) {
        (*lines)[i] = mapped[i].line - 1;   // the layout counts lines from 1
        (*counts)[i] = mapped[i].length;
        (*numbers)[i] = mapped[i].item;
    }
    return 0;
}
