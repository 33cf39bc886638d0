// Space dittos and their detail workspaces: the reader the entity loop calls
// for each space ditto (type 28), and the per-model ditto state.
//
// Structure kept (run option offditto 1, the default): each detail
// workspace is read once into GCO entities that become the members of a GCO
// detail (type 35, he_id the workspace's Index record number), and each
// ditto becomes a GCO ditto (type 36, he_id the ditto's entity number) of
// that detail: its scale is the length of the first three ditto values, its
// matrix the first nine values divided by the scale, its translation the
// last three. Structure exploded (offditto 0): for each ditto the
// workspace's entities are read again as standalone entities and moved by
// the ditto's transform.
//
// Component selection (run options component and component_name): only the
// named workspace (or every one for "*MASTER") is read; once it has been
// read, no further workspace is read in this model.
//
// Dittos nest; a ditto that places a workspace already being read (directly
// or through other dittos), or nests deeper than KW_DITTO_NESTING_LIMIT, is
// reported and skipped instead of being read without end. Exploded dittos
// nested in one another multiply their reads (ten dittos of a workspace that
// holds ten dittos read the inner workspace a hundred times), so the entity
// reads they make in one model read are held to
// max(KW_DITTO_EXPLODED_MINIMUM, KW_DITTO_EXPLODED_FACTOR x the model's entity
// count) entities and max(KW_DITTO_EXPLODED_READS_MINIMUM,
// KW_DITTO_EXPLODED_READS_FACTOR x the model's entity count) workspaces; past
// either, the model's remaining exploded dittos are reported and skipped.
#ifndef KW_CATIA4_READ_WORKSPACE_DITTOS_H
#define KW_CATIA4_READ_WORKSPACE_DITTOS_H

#include <cstdint>
#include <string>

#include "base/selection_masks.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

constexpr int KW_DITTO_NESTING_LIMIT = 64;   // dittos read inside one another at most
constexpr int64_t KW_DITTO_EXPLODED_MINIMUM = 65536;   // entity reads of exploded dittos, at least
constexpr int64_t KW_DITTO_EXPLODED_READS_MINIMUM = 1024;   // workspaces read by exploded dittos, at least
constexpr int64_t KW_DITTO_EXPLODED_READS_FACTOR = 16;      // ... or this many per entity of the model
constexpr int64_t KW_DITTO_EXPLODED_FACTOR = 64;       // ... or this many per entity of the model

// Reads a space ditto found in the parent workspace (0: the master
// workspace): saved_masks are the entity masks the main loop saved before
// its walk; transform is not used (the ditto's own values place it).
// 0 done; 1 nothing made (empty workspace or not the selected component);
// negative or a CATIA error number on failure. The parent workspace is
// current again on return.
int RD_ditto_CATIA(int32_t model, int32_t jent, int32_t parent_workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                   const double transform[12], ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings);

// Workspace reading on, no component matched yet, no workspace in reading,
// no detail made yet: the state at each model read.
void reset_ditto_state();

// The name of a workspace (Index record number): the identifier of its Data
// record, cut to 80 characters, without trailing blanks; empty when it has
// none. status 8001 for a workspace number below 1, else 0.
std::string get_workspace_name(int32_t workspace, int32_t* status);

#endif
