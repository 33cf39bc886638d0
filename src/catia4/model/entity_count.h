// Entity counting: the estimate of how many GCO entities the read of a model
// will make, so that the block is sized once, and the small counts that
// readers use to size their own work (members of a composite curve, segments
// of a pipe).
//
// Per CATIA entity of the walk: a space ditto (28) adds the count of its
// workspace plus 1 (each workspace once while the ditto structure is kept),
// a draw ditto (90) the count of its detail workspace plus 1, an isolated
// solid (17, 117) the count of its CSG primitives when solids or CSG solids
// are selected, a composite curve (24) its members, a pipe (163) its
// segments, an edge (12) 4, a face (6) 2, anything else 1.
//
// Bounds: each walk stops after KW_COUNT_WALK_LIMIT entities; dittos nest at
// most KW_COUNT_NESTING_LIMIT deep; a ditto that places a workspace whose
// walk is in progress (a workspace that holds a ditto of itself, directly or
// through others) is not counted again but reported as damage and counts
// -1, as a ditto whose workspace cannot be found; one top-level count takes
// at most KW_COUNT_STEPS_PER_ENTITY walk steps per entity of the model (the
// entity limit), and never fewer than KW_COUNT_MIN_STEP_BUDGET, over all its
// nested walks, so that dittos of dittos cannot multiply the work beyond it.
// A walk stopped by a bound ends as an error (1991).
//
// Pipe segments (type 163): the pipe's ring head is link 10 of its Index
// record; link 11 leads from record to record back to the head; a segment
// record has type -24 and subtype 1, 2 or 3, a node record type -24 and
// subtype 4, found from the segment through links 14 and 15.
#ifndef KW_CATIA4_MODEL_ENTITY_COUNT_H
#define KW_CATIA4_MODEL_ENTITY_COUNT_H

#include <cstdint>

constexpr int32_t KW_COUNT_WALK_LIMIT = 50000;      // entities of one counting walk
constexpr int KW_COUNT_NESTING_LIMIT = 64;          // nested ditto and draw ditto counts
constexpr int64_t KW_COUNT_STEPS_PER_ENTITY = 64;    // walk steps of one top-level count per entity of the model
constexpr int64_t KW_COUNT_MIN_STEP_BUDGET = 4096;   // walk steps of one top-level count at least

// The estimated GCO entity count of the current model (0 when nothing
// counts); highest receives the highest entity number met (see
// count_ents_ditto). A walk ended by an error logs "Error: unexpected end of
// entity count - ier %d\n", raises the run's read status and keeps the count
// reached.
int32_t count_ents_catia(const int32_t* model, int32_t* highest);
// The count of the ditto's workspace plus 1, or -1 when the workspace cannot
// be found or made current. parent: the workspace (Index record number) made
// current afterwards, 0 the master workspace. highest is set to 0, then
// raised to the entity before each step of this walk.
int32_t count_ents_ditto(const int32_t* model, int32_t* highest, int32_t ditto, int32_t parent);
// The count of the draw ditto's detail workspace plus 1, or -1 when it is in
// no background plane or its workspace cannot be made current.
int32_t cnt_ents_dditto(const int32_t* model, int32_t* highest, int32_t draw_ditto, int32_t parent);
// The count of a CSG solid's primitives (its bodies when it has no history).
int32_t count_ents_csg(const int32_t* model, int32_t solid, int32_t workspace);

// The Index record (word index) that entity n's Data record names; -1 when none.
int32_t entity_record(int32_t entity);
// The entity number of a record (its data address / 8 + 1); 0 without data.
int32_t record_entity(int32_t w);

// The 16-bit count at the start of the entity's data sub-record 2 (searched
// through continuations of type 0 or below). Status 0, 1997 (count 0 or
// negative), 1992 (a continuation missing or no continuation), 1999 (a
// continuation without data address), 1991 (not found within the limit).
void get_sub2_count(int handle, const int32_t* entity, int32_t* count, int32_t* status);
// The segments of a pipe: 1 for type 164; for 163 the next_pipe_segment
// steps before the end. Status 0; 1000 plus the status of next_pipe_segment
// when it fails; 3001 when the count reaches the entity limit.
void count_pipe_segments(int handle, const int32_t* pipe, int32_t* count, int32_t* status);
// The next segment of a pipe after previous (0 for the first): segment (0 at
// the end), node (0 when none), kind (the segment's subtype; 3 for type 164),
// end (1 when no further segment), status 0, 4001 when the entity is no pipe,
// 1 when a chain loops, 1992 when a link cannot be followed. Segments that
// are not shown are passed over unless the run option noshow is on.
void next_pipe_segment(int handle, const int32_t* pipe, const int32_t* previous, int32_t* segment, int32_t* node,
                       int32_t* kind, int32_t* end, int32_t* status);

#endif
