// Semantic notes: every line of every text block of a text annotation as one
// formatted item of the note's text, line breaks as "/n" items, the framed
// blocks' outlines, and the common text, leader and unit settings. In the
// semantic_pmi mode the note entity is made here (no stroked entity exists).
// Each text block's text is stroked into the entity (JT 8.1 has no fonts).
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_counts.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_semantic_common.h"
#include "jt/pmi_text.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_entity_factory.h"

void PMINote_GCO::writeNote(const dimension2* d, const gco_attribute_list* attributes) {
    auto* note = dynamic_cast<JtkPMINote*>(annotation_);
    if (!note || !d) return;
    writeUnits(d, note);
    note->setIdentifier(JtkString("note identifier"), 0);
    note->setRevision(JtkString("note revision ..."), 0);
    JtkPMIText* t = note->addText(nullptr);
    t->setName(JtkString("note text"), 0);
    int item = 0;
    int previous = -1;
    bool outlined = false;
    for (int bi = 0; d->text && bi < d->ntext; ++bi) {
        const Gco_char_block2* b = d->text[bi];
        if (!b) continue;
        writeOutline(b, note);
        for (int li = 0; b->stxt && li < b->nstxt; ++li) {
            const dim2_text_line* l = b->stxt[li];
            if (!l) continue;
            if (l->nline > previous && previous >= 0) {
                t->addItem(JtkString("/n"));
                t->setItemFormat(item, 6);
                ++item;
            }
            const std::vector<int32_t> codes = get_stxt_gco_chars(d, bi, li);
            const char* text = gco_chars_to_pmi_text(codes.data(), static_cast<int32_t>(codes.size()));
            if (text) {
                t->addItem(JtkString(text));
                t->setItemFormat(item, 6);
                if (run_options.semantic_pmi) note->setName(JtkString("Note_NAME"));
                writeItemStyle(t, item, l);
                t->setItemSymbol(item, 0);
                if (!outlined) {
                    outlined = true;
                    if (JtkPMIAnnotationOutline* o = t->addOutline()) o->setType(1, 1);
                }
                t->setItemLanguage(item, JtkString("English"));
                t->setItemTextThickness(item, 1);
                t->setItemUnderline(item, 1);
                ++item;
            }
            previous = l->nline;
        }
        // JT 8.1 has no fonts: the block's text shows as the strokes made
        // here, as a dimension's texts do.
        stroke_block_text(d, bi, note);
    }
    note->addText(t);
    writeCommonSettings(d, note);
    writeTextProperties(d, attributes, note);
    writeLeaders(d, note);
    validateEntity(note, "PMI NOTE entity validity %d\n");
}

int put_semantic_note(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                      const gco_attribute_list* attributes) {
    if (!run_options.extended_pmi && !run_options.semantic_pmi) return pmi_id_counter;
    const dimension2* source = semantic_source(block, gco_id, link);
    if (!source) return pmi_id_counter;
    // Semantic-only mode: the note is made here, without an id, and gets the
    // level-2 properties (its summary text) that the stroked writer gives
    // its entities otherwise.
    JtkPMIEntity* made = nullptr;
    if (run_options.semantic_pmi && part) made = JtkEntityFactory::createPMI(JtkPMI_NOTE, part);
    PMINote_GCO writer(part);
    writer.writeNote(source, attributes);
    if (made && run_options.pmi_if_level != 0 && block)
        if (auto* generic = dynamic_cast<JtkPMIGenericEntity*>(made))
            put_pmi_properties(block->gco_data, gco_id, generic, block->num_ents);
    return pmi_id_counter;
}
