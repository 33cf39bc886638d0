// JT curves from GCO curves: the 3D curve of a face edge, the degenerate edge
// of a pole, the (u, v) curve of a coedge and the free-standing wireframe
// curve, all as JT NURBS curves of degree 15 at most (higher degrees are
// reduced with the fixed tolerance 0.01 in model units), and the line style of
// a wireframe entity.
//
// JT curve layout (from a GCO pcurve, gco/objects/pcurve.h):
//   knots   points + degree + 1 values: the stored first knot, the stored
//           knots, the stored last knot once more;
//   3D      non-rational: x + ox, y + oy, z + oz (dimension 3); rational (a
//           NURBS pcurve with rational flag 1): the same times w, then w
//           (dimension 4);
//   (u, v)  u + ou, v + ov and w as stored, u and v not multiplied by w
//           (dimension 3).
// A pcurve whose knots or control points are not finite numbers, or whose
// knots decrease, gives no JT curve ("... not written" at the error level).
#ifndef KW_JT_JT_CURVES_H
#define KW_JT_JT_CURVES_H

#include <cstdint>

class JtkEdge;
class JtkXYZCurve;
class JtkUVCurve;
struct gco_block;
struct gco_pcurve;

constexpr int JT_MAX_CURVE_DEGREE = 15;        // highest degree a JT curve may have
constexpr double JT_DEGREE_REDUCTION_TOL = 0.01;  // model units, not scaled
constexpr int JT_DEGENERATE_EDGE_SETTING = 8;  // curve setting given only to degenerate edges
constexpr int JT_SELECTION_KIND_EDGE = 48;     // selection-set kind of an edge
constexpr int ATTR_KEY_LINE_TYPE = 11111;      // "LINE_TYPE" row
constexpr int ATTR_KEY_LINE_WIDTH = 11112;     // "LINE_WIDTH" row

// JtkEdge of the face edge edge_id with its 3D curve over the whole knot range
// (a trim is not applied); its JT id is the edge's he_id when that is 1 or
// more, else its GCO id. A conic or string curve entity is first converted in
// place to a pcurve (edge_curve_to_pcurve); a copy of the pcurve is reduced
// when its degree is above 15, the model's pcurve keeps its degree. The edge
// is entered in the selection sets and, with an he_id of 1 or more and unless
// disable_part_mapping_table is given, in he_id_part_map with part_id. Null
// with a message when the edge or its curve cannot be written.
JtkEdge* WR_Edge_to_JT(gco_block* block, int edge_id, int part_id);

// JtkEdge with id -1 carrying a degree-1 curve of two coincident points at the
// vertex, with the degenerate-edge curve setting. Null for a slot that is not
// a vertex or a position that is not finite.
JtkEdge* create_degenerate_jt_edge(gco_block* block, int vertex_id);

// JtkUVCurve of a (u, v) pcurve, or null.
JtkUVCurve* create_jt_uv_curve(const gco_pcurve* curve);

// JtkXYZCurve of the pcurve in the holder, after its trim has been applied in
// place ("Error trimming gco curve \n" and the run's error count set to 1
// when that fails; the untrimmed curve is written) and its degree reduced in
// place when above 15. kind is the curve-kind code the JT curve carries
// (0 general, 1 line, 2 arc, 3 ellipse, 4 parabola, 5 hyperbola). Null when
// the curve cannot be written.
JtkXYZCurve* WR_Curve_to_JT(gco_pcurve** holder, int kind);

// Turns the curve entity curve_id into a NURBS pcurve in place (a conic
// exactly, a string as its degree-1 curve; a pcurve stays): the old object is
// freed and the slot's type becomes 6. 0 on success; the converter's non-zero
// code ("%d processing CONIC\n" for a conic); -1 for another type ("Curve Type
// not currently Supported\n" at debug level) or a slot without an object.
int edge_curve_to_pcurve(gco_block* block, int curve_id);

// Line style of entity id from its "LINE_TYPE" (key 11111) and "LINE_WIDTH"
// (key 11112) integer rows (the last matching row wins): style code by the
// line type (1 -> 0, 2 -> 1, 3 -> 4, 4 -> 6, 5 -> 2, 6 -> 5, 7 and 8 -> 3,
// any other value 0), the width the line width with the width code 2 for 0
// and 1, 0 for 2, 1 for 3 and 4 above. A negative value leaves the defaults:
// style 0, width code 0, width 2.0.
void get_line_attributes(gco_block* block, int id, int* style, int* width_code, float* width);

#endif
