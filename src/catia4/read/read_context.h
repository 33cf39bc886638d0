// Values that travel through one model read: the drawing list that the draft
// pass makes and every reader that adds entities passes on, the usage
// characters of the entities the readers make, and the run's read error and
// warning flags.
#ifndef KW_CATIA4_READ_READ_CONTEXT_H
#define KW_CATIA4_READ_READ_CONTEXT_H

#include <cstdint>
#include <vector>

// The drawings that the draft pass made: their GCO ids, in the order made.
// The views of these drawings carry one visibility bit per GCO id, which
// grows with the block (realloc_gco_data).
struct DrawingList {
    std::vector<int32_t> ids;   // GCO ids of the drawings; empty when no draft was read
};

constexpr int KW_USAGE_STANDALONE = 'n';   // an entity made for the model
constexpr int KW_USAGE_MEMBER = 'g';       // an entity that belongs to a higher entity

// The run's read error flag: an entity or a pass failed. Raising it makes the
// run's read status 1.
void raise_read_error();
// The run's read warning flag: a reader read an entity but warned about it.
// The entity summary then points the user at the progress file.
void raise_read_warning();

// One step of a walk over the model's entities (a pass or the main walk).
// Every so many steps the model file's resident pages are given back
// (release_model_file_pages): a read touches the whole file, pass after
// pass, and nothing it has read needs to stay resident.
void note_model_walk_step();

#endif
