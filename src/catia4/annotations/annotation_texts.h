// The texts of a V4 annotation into the text blocks of its dimension2: one
// block per text type (simple, dimension value, tolerances, prefix, suffix,
// before, after, insert, above, below and their dual twins), each holding a
// sub text per text read, with its font, size, justification, orientation,
// spacing, score and frames. Every text comes from get_dim_text_info, which
// hands the work to the dimension text engine (types 1 to 6) or the note
// text engine (types 9 and 15).
//
// Kind to text type T (and dual twin T2): 1 -> 1; 2, 4 -> 2; 3, 5 -> 3;
// 6 -> 11 (21); 7 -> 6 (16); 8 -> 7 (17); 9 -> 9 (19); 10 -> 10 (20);
// 11 -> 8 (18); 15 -> 4; 16 -> 5; 17 -> 0; any other -> -1.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXTS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXTS_H

#include <cstdint>
#include <string>

#include "catia4/annotations/annotation_text_info.h"
#include "gco/gco_block.h"

struct dimension2;
struct Gco_char_block2;
struct dim2_text_line;

constexpr int32_t KW_TEXT_MAX_CHARS = 132;   // characters of one text as the engines hand it

// Text type of a kind, with its dual twin in *dual (0 when none).
int32_t annot_text_type_of_kind(int32_t kind, int32_t* dual);
// The slot of a text type's lines (0 to 12), -1 for a type without lines.
int32_t annot_text_slot_of_type(int32_t type);

// Justification, writing justification, lettering flags and base angle of
// a new block; the two codes feed the debug print only.
void set_dim_text_params_v4(int32_t model, int32_t annotation, Gco_char_block2* block, const double metrics[5],
                            const int32_t flags[5], int32_t* horizontal, int32_t* vertical);

// Text number k (from 1): *status 0, 1994 when the type cannot be read or
// the engine fails, 1995 for an annotation type not 1 to 6, 9 or 15.
void get_dim_text_info(int32_t model, int32_t annotation, int32_t k, AnnotTextInfo* info, int32_t* status);

// 1 when a line of the text type carries exactly these characters (the last
// such line numbers the sub text and gives its score), else 0; *lines the
// line count of the type.
int dr_cat_dim_text_lines_v4(int32_t model, int32_t annotation, int32_t type, const std::string& chars,
                             dim2_text_line* line, int32_t* lines, int32_t colour);

// The emulated line routines (status 0 or 1994).
void get_text_line_count(int32_t model, int32_t annotation, int32_t slot, int32_t* count, int32_t* status);
// The simple text's line count: the low byte of the count word of
// sub-record 166; -4 when the record is missing.
int get_simple_text_line_count(int32_t d, int32_t* count);

void dr_cat_dim_texts_v4(int32_t model, int32_t annotation, int32_t texts, int32_t frames, dimension2* dim,
                         const gco_data* slots, int32_t colour);

// The interline spacing of a text line: the standard's UPACLN when it was
// found and is not 0 (within 1e-5), else 1.2.
double dim_text_line_spacing(bool found, double upacln);

#endif
