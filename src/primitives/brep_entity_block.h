// The B-rep entity block: what every primitive builder returns. A plain array
// of gco_data slots with its count (not a gco_block): slot 0 holds a B-rep
// solid (26), the other slots its faces, surfaces, edges, edge curves and
// vertices, and every GCO id stored in those objects is an index into this
// same array, so the block can be written, copied or handed to the kernel
// without the model it came from.
//
// Slots: he_id 0 (slot 0 gets the builder's value), tg_id 0, a header of their
// own with the layer, realm, realm id, status and visible flag of the
// primitive, usage 'g' (the solid 'n'), no relations and no attributes.
//
// Layout of the fixed-size primitives (box, sphere, torus, cylinder, cone):
// slot 0 the solid; one (surface, face) pair per face, the surface at the odd
// slot and its face at the next (slots 1 to 2F); the E edges; their E curves in
// the same order (edge slot k uses the curve at k + E); the V vertices. A
// face's surface is the slot before it and its solid is 0; every edge has two
// faces and runs from the vertex at the start of its curve to the one at its
// end; every vertex names solid 0 and lists the edges that meet there.
// Straight edges are two-point strings, circular ones arcs (conic 'a') split
// at pi, so a full circle is two edges, 0 to pi and pi to 2 pi.
//
// Ownership: the block belongs to whoever receives it, who releases it with
// free_brep_entity_block. A builder that fails releases what it had made and
// hands out nothing.
#ifndef KW_PRIMITIVES_BREP_ENTITY_BLOCK_H
#define KW_PRIMITIVES_BREP_ENTITY_BLOCK_H

#include <cstdint>

#include "gco/gco_block.h"

struct prot;

// New block of count slots prepared as above from the primitive's header, no
// object in any slot yet (header type 0). Null, with a message, when count is
// not positive, the primitive has no header or memory runs out.
gco_data* new_brep_entity_block(const gco_data& primitive, int32_t count);

// Frees every slot's object (by its header's type), header, relations and
// attributes, then the array; sets *block to null. A null block is left alone.
void free_brep_entity_block(gco_data** block, int32_t count);

// Puts object into slot id with the given entity type. 0; -1 (nothing stored)
// when the object is null (its constructor failed) or id is outside the block.
int put_block_object(gco_data* block, int32_t count, int32_t id, int type, void* object);

// Slot 0: the B-rep solid (create_bsolid 2400: complet 0, one shell of the
// faces in order), usage 'n' and the given he_id. 0 or -1.
int put_block_solid(gco_data* block, int32_t count, int32_t he_id, int32_t nfaces, const int32_t* faces);

// Stores what a face builder made: the surface, of the given entity type, in
// slot surface_id and the face in the slot after it. False, storing nothing,
// when the builder's status is not 0.
bool put_built_face(gco_data* block, int32_t count, int32_t surface_id, int status, int surface_type,
                    void* surface, void* face);

// Edge id (create_edge 2200) on the curve in slot curve, used by faces face0
// and face1, from vertex start to vertex end. 0 or -1.
int put_block_edge(gco_data* block, int32_t count, int32_t id, int32_t curve, int32_t face0, int32_t face1,
                   int32_t start, int32_t end);

// Two-point string from p to q in slot id. 0 or -1.
int put_block_line(gco_data* block, int32_t count, int32_t id, const double p[3], const double q[3]);

// A copy of curve, a string (type GCO_STRING) or a pcurve (GCO_PCURVE), in
// slot id; a pcurve's origin is moved onto its first pole
// (rebase_pcurve_origin), as for every curve a converter copies into its
// block. 0; -1 with nothing kept for another type, a null curve, or when the
// copy cannot be made or stored.
int put_block_curve_copy(gco_data* block, int32_t count, int32_t id, int type, void* curve);

// Circular arc about centre in the plane of the unit axes x and y (the point at
// angle t is centre + radius (cos t x + sin t y)) from start to end, in slot
// id. 0 or -1.
int put_block_arc(gco_data* block, int32_t count, int32_t id, const double centre[3], const double x[3],
                  const double y[3], double radius, double start, double end);

// Vertex at org in slot id, solid 0, with its n edges. 0 or -1.
int put_block_vertex(gco_data* block, int32_t count, int32_t id, const double org[3], int32_t n,
                     const int32_t* edges);

// Ends a builder: a finished block (made true) goes to *out with its slot
// count in *out_count and 0 is returned; an unfinished one is released and -1
// returned, *out untouched.
int hand_out_brep_block(bool made, gco_data* block, int32_t count, gco_data** out, int32_t* out_count);

// The prot record of a sphere, cylinder, cone or torus primitive (kind names
// it in the message); null after "Error - %s primitive has no parameter
// record\n" when the primitive has none.
const prot* primitive_rotation_record(const gco_data& primitive, const char* kind);

// The right-handed unit frame of an axis from p1 to p2: z along the axis, x
// perpendicular to it (from the two largest components of z), y = z x x.
// For z = (0, 0, 1) the frame is x = (1, 0, 0), y = (0, 1, 0). 0; -1 after
// "rotation axis calculation failure\n" and the two points when they lie
// closer than sqrt(1e-7), or when a coordinate is not finite.
int rotation_axis_frame(const double p1[3], const double p2[3], double x[3], double y[3], double z[3]);

// 0 when value is a finite length above zero; otherwise -1 after
// "Error - %s primitive %s %g is not a positive length\n" with the kind, the
// name of the value and the value. The builders refuse such a size rather than
// build an empty or inside-out solid.
int check_primitive_length(const char* kind, const char* what, double value);

// 0 when the three coordinates are finite; otherwise -1 after
// "Error - %s primitive %s is not a finite point\n".
int check_primitive_point(const char* kind, const char* what, const double point[3]);

#endif
