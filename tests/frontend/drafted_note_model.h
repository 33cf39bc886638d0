#pragma once

// The drafted model of the PMI program tests: a classic distance of 40 and
// the draw text "NOTE TEXT" in the view FRONT of the draft SHEET_A, with a
// drafting standard.

#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"

inline CatiaWriterModel distance_and_note_model() {
    CatiaWriterModel m = catia_front_view_model();
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {40.0};
    d.witness = {{1, 10.0}, {1, 10.0}};
    m.entities.push_back(catia_classic_dimension(d, m.form, 1));
    CatiaDrawText note;
    note.kind = 0;
    note.x = 5;
    note.y = 5;
    note.font = 1;
    note.pieces = {{1, "NOTE TEXT"}};
    m.entities.push_back(catia_draw_text(note, m.form, 1));
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}
