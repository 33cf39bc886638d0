// Model reading driver: one CATIA V4 model, opened and made current by
// open_cat_model, read into an empty gco_block.
//
// The block is sized once from the entity count (count x 3 + 100 slots, more
// for very large models, or QOM_KW_COUNT x count + 100), slot 0 receives the
// design (type 13, he_id 10) with the model's project attributes, its comment
// page as "CATIA Comment", its base name as "TAG" and the model file's
// attributes; the model's named layer filter is applied; then the main
// entity loop reads the entities (entity_loop.h). The id map (gco_ids) has
// one element per entity number up to the Data length: -1 while the entity
// is not read, else the GCO id made for it; element 0 holds the negated
// limit.
//
// Comment page: data sub-record 48 of the Data record of the misc ring's
// head (Model header kind 0): 80-byte lines, a 9-character label (bytes 0-8)
// and a 70-character text (bytes 10-79), EBCDIC in a host model.
#ifndef KW_CATIA4_READ_MODEL_READER_H
#define KW_CATIA4_READ_MODEL_READER_H

#include <cstdint>
#include <string>

#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// get_cat_gco (catia_input.h) reads the current model into the block: 0 when
// the read ran (entities that failed are reported and raise the read error
// flag), -1 when nothing could be read.

// Grows the slot array to n slots (new slots unused) and the visibility bit
// masks of the views of the listed drawings to n bits. Failures are reported.
void realloc_gco_data(gco_block* block, int32_t n, const DrawingList& drawings);

// Applies the model's named layer filter (mask file FILTER line) to laymask:
// ier 0, or the error of the filter walk.
void dr_cat_filter(int32_t model, int32_t count, int32_t* ier);

// The comment text of the model (each line's text followed by a newline),
// printed as the comment page banner when show_info is on; empty without a
// complete line or when the sub-record cannot be read.
std::string read_comment_page();

#endif
