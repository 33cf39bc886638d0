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
//
// A fillet or chamfer names the edges it acts on by picks: each picked edge is
// the pair of faces that meet at it (and, for a trimmed edge, the faces that
// bound it). The extra edges are relimited-edge records the primitive's
// Index record points to (sub-record 190 in its walked form); the picks
// proper are sub-record 224 of the primitive's Data record:
//   +4   BE16 highest valid pick number P
//   +6   BE16 entry count H
//   +24  H entries of 6 bytes: BE16 pick type (2 primary, 3 secondary),
//        BE16 pick number, BE16 pointer number (the pointer of the
//        primitive's Index record that leads to the face's relimited edge);
//        entries come in pairs, face 1 then face 2.
#ifndef KW_CATIA4_CSG_EDGE_PICKS_H
#define KW_CATIA4_CSG_EDGE_PICKS_H

#include <cstdint>

// A face reference (type, pos, prim: the Index address of the primitive it
// points into) with the CATIA entity numbers of the faces it designates
// (resolve_face_ref); faces is owned (new[]).
struct face_ref {
    int32_t type = -1;
    int32_t pos = -1;
    int32_t prim = -1;
    int32_t nface = 0;
    int32_t* faces = nullptr;
};

// One picked edge (face1 and face2 meet at it; trims bound it) or one picked
// face (face1 only, face2 (-1, -1, -1) without faces). kind: 2 or 3 for edge
// picks; the pick type (2, 3, 4 or 10) for face picks. Owns its trims
// (new[]) and the face lists of its references.
struct edge_pick {
    int32_t unused = 0;
    int32_t kind = 0;
    int32_t ntrims = 0;
    face_ref* trims = nullptr;
    face_ref face1;
    face_ref face2;
};

// Frees a face reference's face list (the reference itself is the caller's).
void free_face_ref(face_ref* ref);
// Frees the record, its trims and every face list; null does nothing.
void free_edge_pick(edge_pick* pick);
// A deep copy of a face reference (its own face list); false when out of memory.
bool copy_face_ref(const face_ref& from, face_ref* to);

// The face reference of the relimited-edge record at Index address a: its
// type, position and the Index address of its primitive (pointer 2).
// *status 0; 1 (not a relimited edge), 2 (no sub-record 190), 3 (neither
// fixed form, or no pointer 2). On failure the three outputs are not set.
void read_relimited_edge(int32_t a, int32_t* type, int32_t* pos, int32_t* prim, int32_t* status);

// The extra edge of the relimited-edge record at Index address a, from the
// walked form of its sub-record 190, with every face reference resolved; or
// null. functional: the feature's pick record has exactly one edge value and
// it is 8. *status 0 (also when no record results), 1 (not a relimited
// edge), 2 (no sub-record 190), 3 (an unknown record kind), 4 (a record of
// kind 251), or the status of a face resolution.
edge_pick* read_trimmed_edge(int functional, int32_t a, int32_t* status);

// The picked edges of the fillet or chamfer primitive (CATIA entity number):
// its extra edges, then one record per pick not covered by one. A new array
// of *count records (the caller frees the array with delete[] and each
// record with free_edge_pick), or null when the primitive is not a fillet or
// chamfer or has no pick list. A pick or extra edge whose faces cannot be
// resolved, or whose pointer numbers lie outside the primitive's pointers,
// is reported and left out; the others are read. *status 0, 1 (not a fillet
// or chamfer), 2 (no pick list), or the status of the relimited edge that
// stopped the list (the records before it are kept).
edge_pick** read_edge_picks(int32_t primitive, int functional, int32_t* count, int32_t* status);

// The face list of a reference as the pick dumps write it: the head line
// "type pos prim nface" (prim as its Index record number; through log_info
// when head_as_info, else continuing the current line; indented by 26
// blanks when indented), then the face entity numbers, a new "Debug: Faces "
// line before every tenth face of a list of more than new_line_over faces.
void log_face_ref_dump(const face_ref& ref, bool head_as_info, bool indented, int new_line_over);

// Whether the reader's debug level asks for the pick dumps (level 22), and
// for the consistency warnings of pick lists (above the feature level 21).
bool pick_dump_on();
bool pick_warnings_on();

#endif
