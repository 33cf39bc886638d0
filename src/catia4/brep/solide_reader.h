// Exact solid reader: the SOLIDEs (type 317) of a workspace, body by body,
// into B-rep solids through the volume reader, each given the SOLIDE's
// identity, layer, colour, transparency, visibility, 3D texts, project
// attributes and mass properties.
//
// Index structure of a SOLIDE: its body container is the first record among
// links 10 to 2L - 1 of its Index record (L its length in 8-byte units) of
// type -2 and subtype 1; the container's links 10 to 2L' - 1 name the bodies,
// every record of type -2 and subtype 0 whose entity number differs from the
// SOLIDE's, in link order. Links that do not resolve are skipped.
#ifndef KW_CATIA4_BREP_SOLIDE_READER_H
#define KW_CATIA4_BREP_SOLIDE_READER_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// The number of bodies of a SOLIDE; -1 when its Index record or its
// container's is shorter than 6 units (2L below 11) or it has no container.
int32_t count_solide_bodies(int32_t solide);
// The bodies' entity numbers in container order (same result as the count).
int32_t list_solide_bodies(int32_t solide, std::vector<int32_t>* bodies);

// Marks the faces of the SOLIDE's bodies, their surfaces and their edges'
// curves as taken (gco_ids 0), so that the face loops pass them over. 0.
int set_nosolide_gco(int32_t model, int32_t solide, ReadIdMap gco_ids);

// Attribute key whose integer values on a face are the GCO ids of the CSG
// primitives that made the face.
constexpr int kFaceFeatureKey = 88888;

// The face feature report (print flag on): for every B-rep solid (type 26,
// he_id 0 or more) among the slot_count slots, the primitives named by its
// faces' feature attributes with the faces naming each, listed once in the
// order met and once ordered by the primitive number taken from its tag text
// ("PAD (3)" 3, "HOLE.12" 12, "X)" -1). Debug lines; unreadable attributes
// are reported at error level. Returns slot_count.
int32_t report_solid_face_features(gco_data* slots, int32_t slot_count, int print);

#endif
