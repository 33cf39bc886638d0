// Face build: the (u,v) edges read for one CATIA face become a GCO face with
// its domains oriented (outer loop counter-clockwise, inner loops clockwise in
// the surface's (u,v) plane), junctions repaired, one GCO edge per edge slot,
// one vertex per edge at the edges' loop starts, and the curve ends settled at
// each vertex. Sharing with neighbouring faces comes later. The face's
// per-entry arrays (edges, senses, (u,v) curves) hold its entries and no
// more: the room for gap edges is given back once the loops are settled.
//
// Face data: the face record's big-endian 16-bit words as extracted into the
// transfer array: word 0 the number of domains N, words 1..N the edges of
// each domain (domain 1 is the outer loop).
//
// Slots: the face goes to F = *ngco, its vertices to F + 1 onwards, one per
// edge kept; the caller has made room for them (F + edges + 1 slots).
//
// Environment: KW_ALLOW_CATIA_FACE_FAILURE=READ_FACE (read when the owner is
// not negative) lets a face whose loops cannot be settled be built as it
// stands, with the failures logged.
#ifndef KW_CATIA4_BREP_FACE_BUILD_H
#define KW_CATIA4_BREP_FACE_BUILD_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "gco/gco_block.h"

struct gco_face;

// Builds the face from the face data (lmat cells) and the edge slots (one GCO
// id per edge in member order, as many as the face data counts). 0 with
// *ngco past the last vertex; -1 with the face not made (the edges' map
// entries in gco_ids cleared; their slots keep what the caller must clean
// up). Face data whose counts are negative or reach past lmat, or edge slots
// that hold no (u,v) curve, are reported and give -1.
int util_face_build(const XmatCell* face_data, int32_t lmat, int32_t* ngco, int32_t layer, int32_t owner,
                    const int32_t* edge_slots, gco_data* slots, ReadIdMap gco_ids);

// Orients and settles every domain of the face in place (loop checking for
// loops of several edges, the area sign for single-edge loops); capacity is
// the number of entries the face's per-edge arrays hold, room for the gap
// edges the loop checking may insert. An empty loop is left alone. 0; -1
// after a reported error.
int util_face_domains(gco_face** face, int32_t capacity, gco_data* slots);

// Turns the slot of each of the first npositions entries into a GCO edge on
// face slot face_slot (its (u,v) curve stays with the face); an entry without
// a 3D curve becomes a null-geometry edge (edgeptr 0). Returns 0; -1 when
// memory runs out (the entries done so far keep their GCO edges).
int util_face_edges(int32_t npositions, gco_face* face, int32_t face_slot, gco_data* slots);

// Whether the 3D curve curve_id closes on itself within 0.1 / unit scale:
// 0 closed enough (a warning when the gap is wider than a fifth of that);
// -1 when it is open, collapsed or cannot be evaluated.
int check_single_loop_curve(gco_data* slots, int32_t curve_id);

#endif
