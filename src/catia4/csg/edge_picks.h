// Edge picks of fillets and chamfers of a smart CATIA V4 CSG solid.
//
// A relimited-edge record (Index type 36, subtype 0) names one face of the
// solid's history by a face reference (type, pos, prim). Its Data record
// holds the reference in sub-record 190; its pointer 2, 3, ... lead to the
// primitives the references point into. The fixed forms of one reference
// (offsets from the sub-record's first data byte; BE16 at +2 the unit count):
//
//   DATA BYTES  UNITS  TYPE          POS           PRIM
//   40          4      BE32 at +28   BE32 at +36   pointer 2
//   56          6      BE32 at +44   BE32 at +52   pointer 2
#ifndef KW_CATIA4_CSG_EDGE_PICKS_H
#define KW_CATIA4_CSG_EDGE_PICKS_H

#include <cstdint>

// The face reference of the relimited-edge record at Index address a: its
// type, position and the Index address of its primitive (pointer 2).
// *status 0; 1 (not a relimited edge), 2 (no sub-record 190), 3 (neither
// fixed form, or no pointer 2). On failure the three outputs are not set.
void read_relimited_edge(int32_t a, int32_t* type, int32_t* pos, int32_t* prim, int32_t* status);

#endif
