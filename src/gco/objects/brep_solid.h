// B-rep solid (26) and open solid (27) object: the shells of faces of a body.
// Both entity types share this object; its own type code is always 26 and the
// entity header tells the two apart. The faces, edges, vertices, surfaces and
// curves are separate entities of the same block, named by GCO id; there is no
// copy function here (the block operations copy a solid with its faces).
#ifndef KW_GCO_OBJECTS_BREP_SOLID_H
#define KW_GCO_OBJECTS_BREP_SOLID_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_brep {
    int32_t gco_type;   // type code, always 26 (also in an open solid)
    int32_t complet;    // completeness flag of the producer, 0 or 1; stored, never interpreted
    int32_t nshells;    // number of shells
    int32_t* nfaces;    // owned, nshells face counts; null when nshells is 0
    int32_t* faceid;    // owned, the face ids of all shells, shell after shell (sum of nfaces); null when none
};

// Creation codes (compared as 32-bit values):
//   0, -1  empty solid: complet and nshells 0, no arrays.
//   2400   (int complet, int nshells, const int32_t* nfaces[nshells],
//          const int32_t* faceid[sum of nfaces]).
//   other  gco_error 2 and the empty solid.
// A negative shell or face count (or a total beyond 32 bits): gco_error 2 and
// null; a null array where data is needed: gco_error 7 and null. No memory:
// gco_error 6 and null.
gco_brep* create_bsolid(int code, ...);

// Frees nfaces, faceid and the object and sets the holder to null; an empty
// holder is left alone.
void free_bsolid(gco_brep** holder);

// Total face count of a solid's shells (the sum of nfaces), or -1 when a
// count is negative, the counts are missing or the total passes 32 bits.
int64_t brep_face_total(int32_t nshells, const int32_t* nfaces);

// Dump through log_info; a null object writes nothing.
void print_brep(const gco_brep* brep);

// Gives the faces of solid solid_id (type 26 or 27), their surfaces, the edges
// of their edge uses (positive edgeptr entries) and those edges' curves the
// COLOUR attribute (value0, value1): added where there is none, overwritten
// where there is one. Vertex loops, null geometry edges and vertices are left
// alone. Nothing happens for an entity that is not such a solid; face or edge
// ids that name no face or edge are skipped.
void set_solid_faces_colour(gco_data* slots, int solid_id, int32_t value0, int32_t value1);

#endif
