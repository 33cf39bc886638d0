// Face topology services of the facetter that the block operations and the
// transforms call: rebuilding a face's edge and loop data, turning a face of a
// solid into a solid of its own, and the id bound of a solid.
#ifndef KW_GEOMETRY_FACE_TOPOLOGY_H
#define KW_GEOMETRY_FACE_TOPOLOGY_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_pcurve;

// The face slot's he_id after a failed generation of its edge data, and the
// mark a failed face carries while the loop generation tries it again.
constexpr int32_t kFailedFace = -9999;
constexpr int32_t kRetriedFace = -9998;

// Generates the (u, v) curve of every entry of face face_id: an edge's from
// its 3D curve with the 3D tolerance (then the retry at poles, then a forced
// try under the make_face_force option), a vertex loop's along its pole side,
// then each null-geometry edge's between its neighbours. An edge that fails
// keeps an older curve (result -1); an entry left without a curve marks the
// face with he_id -9999 and, with report 1, writes "Error in generation of
// face %d edge data\n" (or vertex loop / degenerate edge data). A face
// without the mark gets its loops aligned with the surface period. Under the
// mfclt_check option a face whose curves reach beyond the surface range by
// more than 1 % loses them, with a warning. 0 when every entry got its curve.
int generate_face_topology(gco_data* slots, int face_id, double tolerance, int report);

// The sampled (u, v) curves (make_edge_uv_curve_sampled) of every entry of
// face face_id (generate_face_loops), or only of the entries without a curve
// (complete_face_loops), with vertex loops and null-geometry edges as in
// generate_face_topology. A face marked -9999 from earlier is marked -9998
// first, so that only the failures of this run mark it -9999 again; every
// failure is written at the error level ("Error in generation of face %d
// edge data\n", "simple edge data" for complete_face_loops, or vertex loop /
// degenerate edge data). The loops of a face left unmarked are aligned with
// the surface period. 0 when every entry treated got its curve, else -1.
int generate_face_loops(gco_data* slots, int face_id);
int complete_face_loops(gco_data* slots, int face_id);

// Regenerates the (u, v) curves of every entry of face face_id
// (generate_face_topology with the edge tolerance 0.01 mm, divided by the
// unit scale when that lies strictly between 0 and 1000, else 0.01, and its
// messages reported); a psurface cached as having no degenerate side has its
// sides examined afresh. 0, or -1 when the slot is no face or an entry
// failed (he_id -9999 when an entry was left without a curve).
int generate_face_edge_data(gco_data* slots, int face_id);

// Compares two (u, v) pcurves within tol: 0 when the degrees, the point
// counts, the control points (origin added, weights included) or the knot
// spacings differ; 2 when they are the same curve in space stored with a
// different origin, first knot or extents; 1 when equal.
int pcurves_match(const gco_pcurve* a, const gco_pcurve* b, double tol);

// The box {u_min, v_min, u_max, v_max} of the control points of the face's
// (u, v) curves (origin added), which contains the curves. 0, or -1 with box
// unwritten when the face has no curve.
int face_uv_bounds(const gco_face* face, double box[4]);

// Copies face face_id of a B-rep or open solid, with its surface, edges, edge
// curves and vertices, into block as an open solid of its own holding exactly
// that face: the new edges name only the new face, the new vertices only the
// new edges and the new solid, and every stored id points into block. slots
// are the source entities; mode 1 when they are block's own (they are read
// again after block grows), 0 for another block. Every new slot carries the
// he_id of the entity it stands for (the solid the face's) and tg_id -1.
// 0 with *new_id the new solid, its topology checked ("Error in topology\n"
// when the check fails, still 0); -1 when the slot is not a face or a source
// entity is missing or cannot be copied; -2 when the face is not listed by
// the B-rep or open solid it names; -3 when block cannot grow ("Error in
// processing - insufficient memory\n") or a vertex copy fails. Entities made
// before a failure stay in block, counted by its num_ents.
int32_t rebuild_face_topology(gco_data* slots, int face_id, int mode, gco_block* block, int32_t* new_id);

// The largest GCO id that B-rep or open solid solid_id refers to through its
// faces, surfaces, edges, curves and vertices, starting from the solid's own
// id; -1 when the slot is not type 26 or 27 or its references cannot be walked.
int32_t max_solid_entity_id(gco_data* slots, int num_ents, int solid_id);

// Moves the start (end 0) or end (end 1) of conic, string or pcurve entity
// curve_id to the point with the curve's end-point setter; -1 for other types
// or slots without an object.
int set_curve_end_point(gco_data* slots, int curve_id, const double point[3], int end);

#endif
