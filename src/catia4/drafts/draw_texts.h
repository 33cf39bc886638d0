// Draw texts and NOTEs (type 99) into text dimension2 entities.
//
// A draw text becomes one dimension2 of dim_type 9 holding one text block
// with a line record per text piece (its font, size, spacing and slant); a
// NOTE adds its base line and leaders as leader graphics and an arrowhead at
// the last end of each side. The text record is read through cirdtg, cinrgc,
// cirdts and read_note_geometry (drawing_routines.h).
#ifndef KW_CATIA4_DRAFTS_DRAW_TEXTS_H
#define KW_CATIA4_DRAFTS_DRAW_TEXTS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"

// The draw text into slot *next (realm 'v', realm_id the plane); *next grows
// by one on success. 0, or -1 (unreadable, a kind that is not read, no
// memory, no free slot) or the error of the note geometry; no slot is used
// on failure. view_angle in degrees.
int read_draw_text(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, double view_scale,
                   int32_t colour, int32_t* next, gco_block* block, int32_t plane);

// The text block of the draw text appended to the dimension2: 0, or -1 (no
// piece, a piece that cannot be read, no memory; nothing appended).
int dr_cat_text(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, int32_t plane,
                int32_t colour, int32_t next, const gco_data* slots, dimension2* dimension);
// dr_cat_text, then the base line, leaders and arrowheads of the NOTE.
int dr_cat_note(int32_t model, int32_t jent, int32_t layer, char usage, double view_angle, double view_scale,
                int32_t plane, int32_t colour, int32_t next, const gco_data* slots, dimension2* dimension);

// A text angle (degrees) turned so that it reads from left to right: within
// 1 of 360 gives 0, then into [0, 360), then (90, 180) gains 180 and
// [180, 270) loses 180.
double upright_text_angle(double a);

#endif
