// Face reader: one CATIA face (type 6) into the block as its base surface, one
// GCO edge per CATIA edge (type 12) holding the edge's curve in the surface's
// (u,v) space, a 3D curve per edge, the GCO face and one vertex per edge.
//
// The 3D curve of an edge comes, in this order, from the edge's own geometric
// curve in the file, from the curve already given to another edge on the same
// support ring during the current item, or is computed from the (u,v) curve
// on the base surface. Faces meeting along a CATIA edge so end up naming one
// 3D curve, which the merging of a volume's or skin's faces uses later.
//
// Slots made for one face, in order: the base surface; for each edge its
// geometric curve when read here, the edge, and a computed curve; the face;
// one vertex per edge kept.
//
// Face data (the face record's sub-record 2 as extracted): big-endian 16-bit
// word 0 the number of domains N, words 1..N the edges of each domain.
#ifndef KW_CATIA4_BREP_FACE_READER_H
#define KW_CATIA4_BREP_FACE_READER_H

#include <cstdint>

#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/model/read_id_map.h"

// Reads face jent (lmat cells of data) on the layer, owned by solid `owner`
// (0 none), from slot *ngco on. Results:
//   0      face read; gco_ids[jent] the face's slot; *ngco past its last vertex
//   -100   face not made: the entities made stay, the base surface and the
//          curves read from the file marked standalone; *ngco past them
//   -1, -3, -4, -5, -6          base surface failure (-4 also: no surface)
//   -7, -8                      an edge member cannot be identified / is no edge
//   -9, -10, -13, -1            an edge could not be read
//   -11, -12                    a geometric curve could not be read
//   -1                          taking over another edge's curve or computing
//                               one failed
//   -5000                       no memory
// Only 0 and -100 write *ngco back. With the option mprops the face's MPROPS
// are attached and added to the accumulator.
int RD_face_CATIA(int32_t model, int32_t jent, int32_t lmat, int32_t layer, int32_t owner, ReadIdMap gco_ids,
                  FaceSlots& slots, int32_t* ngco, MassAccumulator& accumulator);

#endif
