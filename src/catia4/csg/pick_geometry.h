// Geometric tests of the edge and face searches of smart CSG solid features.
//
// A fillet, chamfer or draft of a smart CATIA V4 CSG solid names the faces it
// acts on, not its edges; the searches find the edges and faces of the
// operand's local solid that lie on the picked faces. They read a CATIA face
// into the block for a short while (read_pick_face), choose candidate faces by
// their bounding boxes before reading them (get_face_box, the overlap rule,
// find_candidate_faces) and test GCO geometry: whether an edge lies on a
// surface, how a curve's ends lie on a set of trimming surfaces, and whether
// two curves meet tangentially.
//
// Face box: six doubles, x minimum, x maximum, y minimum, y maximum, z
// minimum, z maximum. A face (Index type 6) keeps its box in its Data
// sub-record 180, a polynomial surface (Index type 5) in its sub-record 2:
// six single-precision floats at +8, +12, ... +28 of the sub-record data (IBM
// System/370 short hexadecimal on MVS models, big-endian IEEE otherwise). A
// plane has no box.
//
// All lengths are in model units; callers pass the pick tolerance, 0.01 mm
// divided by the unit scale.
#ifndef KW_CATIA4_CSG_PICK_GEOMETRY_H
#define KW_CATIA4_CSG_PICK_GEOMETRY_H

#include <cstdint>
#include <memory>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

struct gco_face;

// Statuses of get_face_box besides the sub-record read's own.
constexpr int32_t KW_FACE_BOX_PLANE = -1;        // a plane has no box
constexpr int32_t KW_FACE_BOX_NOT_FINITE = -20;  // the box values are not finite numbers
constexpr int32_t KW_FACE_BOX_SHORT = -21;       // the sub-record ends before the box
constexpr int32_t KW_FACE_BOX_NO_ENTITY = -22;   // not an entity number, or an element without a box

// Reads the face or surface of CATIA entity number `entity` into the block
// from slot *counter on; the reader advances *counter past everything it
// makes. A face (type 6): the GCO face object, *surface_slot its surface. A
// surface (type 5): null, *surface_slot the surface's slot. *surface_slot is
// 0 when nothing was read. *status 0, or the status of the entity lookup, of
// the block's growth (with an error line) or of the face or surface reader;
// a status of 0 with null for any other entity type. Callers that read faces
// only for a test pass a copy of num_ents and release the slots afterwards
// (release_pick_slots).
gco_face* read_pick_face(int32_t model, int32_t entity, gco_block* block, ReadIdMap gco_ids, int32_t* counter,
                         int32_t* surface_slot, int32_t* status);

// Releases the slots [from, to) of faces read for a test: the map entries
// naming them become -1, their objects, headers, attributes and relations
// are freed and the slots left unused.
void release_pick_slots(gco_block* block, ReadIdMap gco_ids, int32_t from, int32_t to);

// A private copy of the entity map for the faces a search reads only for a
// test. The face reader points map entries at the slots it fills, and a
// release clears them; on the copy, the caller's map keeps the entries of
// entities it read for good (the searches run between feature reads that
// look entities up by their entries). Without memory for the copy the
// caller's map itself is used.
class PickScratchMap {
public:
    explicit PickScratchMap(ReadIdMap gco_ids);
    PickScratchMap(const PickScratchMap&) = delete;
    PickScratchMap& operator=(const PickScratchMap&) = delete;

    // The map to read the faces with.
    ReadIdMap ids() {
        if (compact_copy_) return compact_copy_.get();
        return copy_.empty() ? original_ : ReadIdMap(copy_.data());
    }
    // release_pick_slots on it; the entries of the released slots' entities
    // take the caller's values again.
    void release(gco_block* block, int32_t from, int32_t to);

private:
    ReadIdMap original_;
    std::vector<int32_t> copy_;                    // the copy of a plain map
    std::unique_ptr<CompactIdMap> compact_copy_;   // the copy of a compact map
};

// The box of the face or surface of CATIA entity number `entity`. A face
// without sub-record 180 takes the box of its child element. *status 0 with
// the box; otherwise the box is unchanged and *status is KW_FACE_BOX_PLANE,
// KW_FACE_BOX_NOT_FINITE, KW_FACE_BOX_SHORT, KW_FACE_BOX_NO_ENTITY or the
// sub-record read's status (-5 none).
void get_face_box(int32_t entity, double box[6], int32_t* status);

// Whether two boxes overlap on every axis. Ranges that only touch, or are
// equal, overlap: the face that meets the search region at its border is
// the one wanted.
bool face_boxes_overlap(const double a[6], const double b[6]);

// The faces among the nfaces local-solid faces (CATIA entity numbers) whose
// boxes overlap the search box, in list order, as a new array of *count
// entity numbers (delete[] by the caller), or null when none. A face whose
// box cannot be read is kept (a face on a plane has none); *status is then
// the box read's status. c1 and c2: the base elements of the two picked
// faces; with the environment variable KW_USE_UNDERLYING_SURFACE set only
// the faces on c1 or c2 are kept, unless none is.
int32_t* find_candidate_faces(int32_t model, int32_t nfaces, const int32_t* faces, const double box[6], int32_t c1,
                              int32_t c2, int32_t* count, int32_t* status);

// 1 when the edge (GCO id) lies on the surface (GCO id) within tol: both
// vertices, and when the end vertex projects, the curve at 1/4, 1/2 and 3/4
// of its range. Points whose projection fails are not tested. 0 otherwise,
// also when the edge or its curve cannot be evaluated.
int edge_on_surface(int32_t edge, int32_t surface, double tol, gco_data* slots);

// How the ends of the curve lie on the n trimming surfaces (ids below 1
// skipped): 1 the curve is bounded by them; -1 only its start closes a chain
// so far, -2 only its end; -3 both ends and the middle lie on one of two
// trims (with a single trim such a curve is bounded, 1); 0 not bounded. A
// curve that cannot be evaluated gives 0.
int classify_edge_ends(int32_t curve, int32_t n, const int32_t* surfaces, double tol, gco_data* slots);

// 1 when curve a ends where curve b starts or ends (within tol) and, with
// the environment variable KW_CHECK_CURVES_ARE_TANGENTIAL set to an angle
// tolerance g (0.1 when it is not a number), their directions there differ
// by |1 - |cos|| < g; without the variable meeting is enough. 0 otherwise.
int check_curves_tangential(int32_t a, int32_t b, double tol, gco_data* slots);

#endif
