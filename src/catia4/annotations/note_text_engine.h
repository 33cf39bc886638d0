// The note text engine: one text item of a note annotation (type 9 simple
// text, type 15 text with leader) laid out at the annotation's anchor by
// its justification (1 to 9) and, for notes of several items, by the
// line alignment mode (1 left, 3 right, other centred).
//
// Character width 0.7285714 of the height, gap 0.2 of the height, line pitch
// 1.4 heights. d = (cos a, sin a) along the text, e = (-sin a, cos a) across.
#ifndef KW_CATIA4_ANNOTATIONS_NOTE_TEXT_ENGINE_H
#define KW_CATIA4_ANNOTATIONS_NOTE_TEXT_ENGINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "catia4/annotations/annotation_text_info.h"

// What the text routines give of one item of a text slot.
struct AnnotItemDetails {
    int32_t font_id = 0;        // graphism number of the font
    double height = 0.0;        // text height
    double length = 0.0;        // text length
    int32_t justification = 5;  // anchor point 1 to 9
    int32_t alignment = 2;      // line alignment: 1 left, 3 right, other centred
    int32_t score = 0;          // 0 none, 2 under, 3 through, 4 over
    int32_t colours[3] = {};    // text, frame, score colour (CATIA indices)
    double widths[3] = {};      // text, frame, score line width
};

// ---- Text item routines of the annotation ----
// Anchor (sub-record 160 doubles 32 and 40) and angle (double 24, radians):
// 0, or -2 when sub-record 160 is missing.
int get_note_anchor(int32_t d, double anchor[2]);
int get_note_angle(int32_t d, double* angle);
// Item n (from 1) of text slot 0 to 10: 0; -4 another slot or a missing record.
int get_text_item_string(int32_t d, int slot, int n, int32_t* length, std::string* chars);
int get_text_item_details(int32_t d, int slot, int n, AnnotItemDetails* out);
// Per note item: line (from 0), character count, item number (from 0).
int get_note_text_lines(int32_t d, int items, std::vector<int32_t>* lines, std::vector<int32_t>* counts,
                        std::vector<int32_t>* numbers);

// ---- Layout ----
struct NoteLayoutInput {
    double anchor[2] = {};
    double angle = 0.0;          // radians
    double length = 0.0;         // L of the item
    double height = 0.0;         // H of the item
    int32_t justification = 5;
    int32_t alignment = 2;
    bool validate = false;       // run option validate: one item sits on its anchor
    int32_t items = 1;           // N
    std::vector<int32_t> lines, counts, numbers;   // N > 1: per item
};
// The centre of item k (from 1).
void note_text_centre(const NoteLayoutInput& in, int k, double centre[2]);

// Item k (from 1): 0; anchor status - 10, details - 20, string - 30, angle
// - 40, item count - 50; for N above 1 a failure of the lines gets - 60 - 100.
int place_note_text(int32_t d, int k, AnnotTextInfo* out);

#endif
