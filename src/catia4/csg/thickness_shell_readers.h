// Thickness and shell features of smart CATIA V4 CSG solids.
//
// A thickness primitive (CATIA sub-type 40) offsets faces of the solid, one
// offset per thickness constraint; it becomes a psol of sub-type 31 holding a
// pthck whose constraint i belongs to face i of its face list. A shell
// primitive (sub-type 32) becomes a psol of sub-type 26 holding a pshll with
// its two offsets. Both take their values from sub-record 14 of the
// primitive's Data record (offsets from its first data byte; integers
// big-endian, doubles in the model's number form):
//
//   thickness  18 BE16 n, the number of constraints; 32 + 24 i the offset of
//              constraint i (i = 0 to n - 1)
//   shell      24 offset1, 32 offset2
//
// Offsets are lengths in model units, taken as stored; each is kept with its
// "%.16g" text.
//
// Statuses of the record helpers: 0; KW_FEATURE_RECORD_MISSING (1) when
// the sub-record is missing or cannot be read (for the offsets also when its count differs from the one
// asked for); KW_PRIM_CORRUPT_VALUES when the record is too short for its
// count or holds a value that is not a finite number.
#ifndef KW_CATIA4_CSG_THICKNESS_SHELL_READERS_H
#define KW_CATIA4_CSG_THICKNESS_SHELL_READERS_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"
#include "gco/objects/feature_primitives.h"

constexpr int32_t KW_CATIA_SUBTYPE_SHELL = 32;      // CATIA sub-type of a shell primitive
constexpr int32_t KW_CATIA_SUBTYPE_THICKNESS = 40;  // CATIA sub-type of a thickness primitive

// The number of constraints of the thickness primitive `entity` (*n 0 on
// failure).
void read_thickness_count(int32_t model, int32_t entity, int32_t* n, int32_t* status);

// The n offsets of the thickness primitive `entity` into offsets[0..n-1]
// and one face-stack number per constraint into face_stacks[0..n-1] (-1:
// none; the record names none). *propagation is 1. On failure the offsets
// stay 0.
void read_thickness_offsets(int32_t model, int32_t entity, int32_t n, int32_t* propagation, double* offsets,
                            int32_t* face_stacks, int32_t* status);

// Both reads for the thickness primitive `entity`, with their error lines
// and, at the feature debug level, the "<FEAT> : Thickness" lines (the
// stack numbers too with log_stacks): the offsets, face-stack numbers and
// propagation flag. Status 0, the failed read's, or -1 without memory.
int32_t read_thickness_constraints(int32_t model, int32_t entity, bool log_stacks, std::vector<double>* offsets,
                                   std::vector<int32_t>* face_stacks, int32_t* propagation);

// The two offsets of the shell primitive `entity`; 1 and 0 on failure.
void read_shell_record(int32_t model, int32_t entity, double* offset1, double* offset2, int32_t* status);

// The feature readers (the feature reader call: model, CSG solid, feature
// primitive, its transform and inverse (not used), id map, block; out the
// GCO id of the feature entity, written first: the slot at the block's
// num_ents; out status).
//
// Thickness: the psol in that slot with the offsets and their texts, usage
// n, layer 1 and the primitive's own entity number as he_id; then the
// feature face list fills the face list of the pthck's own feature
// information, and the pthck is fitted to it (fit_thickness_to_faces).
// Failures before the entity: "ERROR  : %d (girsec) - reading thickness
// %d\n" (count) or "ERROR  : %d (girseg) - reading thickness constraints\n"
// (offsets), with the record helper's status; nothing is made.
void read_thickness_feature(int32_t model, int32_t solid, int32_t primitive, const double trasfc[12],
                            const double traspa[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                            int32_t* status);
// Shell: the psol with both offsets, no thickness records, usage n, layer 1
// and the CSG solid's entity number as he_id, then the feature face list. A
// non-zero offset2 is kept after "WARNING : shell %d unsupported non-zero
// offset2 (%f)\n". A record that cannot be read: "Error %d - reading shell
// %d\n" and nothing is made.
void read_shell_feature(int32_t model, int32_t solid, int32_t primitive, const double trasfc[12],
                        const double traspa[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id, int32_t* status);

// The thickness entity of read_thickness_feature before its face list: the
// psol in the slot at the block's num_ents (num_ents raised) holding a pthck
// of the n offsets with their texts, and an empty face list. 0, or -1 when
// it cannot be made (nothing is then left in the block). The reader's
// status is then KW_FEATURE_NOT_STORED.
int32_t make_thickness_entity(int32_t primitive, int32_t n, const double* offsets, gco_block* block);

// A pthck holds one offset (and text) per face of its feature information,
// and its consumers take the count from the face list. After the face list
// is read, this keeps both in step: faces beyond the `constraints` offsets
// the record made are dropped with "WARNING : thickness %d has %d faces for
// %d constraints - extra faces ignored\n" (entity); when fewer faces came
// back, the texts of the constraints without a face are released (their
// offsets stay in the array, unused).
void fit_thickness_to_faces(pthck* record, int32_t constraints, int32_t entity);

#endif
