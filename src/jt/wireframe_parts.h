// Curves, points and the simplest primitive solids as light JT geometry:
// curves (conic 2, string 3, pcurve 6) as wires of a JT B-rep (option
// brep_wire, the default) or as line-strip shapes (no_brep_wire), points
// (type 1) as one point set per part, cylinder and cone primitives (type 29,
// subtypes 3 and 4) as cylinder sets.
//
// Selections: the model's top-level entities are those whose header usage is
// 'n'; a detail's entities are its members (negative member ids skipped).
// Only entities with a positive he_id are written. A curve or point that
// cannot be written is skipped with a message; the rest is written.
//
// Viewers draw the shape levels of detail, not the wireframe segment that
// carries the wires, so every wire that goes into a part's B-rep is also drawn as a
// polyline shape of the part (level of detail 0, the wire's material), the
// same line strip that no_brep_wire writes for the curve. A curve that
// cannot be sampled into one is left out, wire and polyline, with the
// warning "Wire GCO Id %d not written: its curve cannot be sampled".
#ifndef KW_JT_WIREFRAME_PARTS_H
#define KW_JT_WIREFRAME_PARTS_H

class JtkUnitHierarchy;
class JtkPart;
class JtkBrep;
class JtkWire;
class JtkLineStripSet;
class JtkPointSet;
class JtkCylinderSet;
struct gco_block;

// ---- Curves ----

// A new JT part (units of the run, node properties without a block) with the
// model's top-level curves, or with every curve member of the detail: wires
// of one B-rep (each drawn as a polyline) with brep_wire, line-strip shapes
// without.
JtkPart* put_wireframe_part(gco_block* block, const char* name);
JtkPart* put_detail_wireframe_part(gco_block* block, int detail_id, const char* name);

// The curves of a scope as wires in brep, each drawn as a polyline shape of
// part (when it is a part), or as line-strip shapes of part: detail_id -1
// with count the block's entity count for the model's top-level curves, else
// the detail's members (for wires only those of usage 'g'). 0; -1 for a
// missing block, or with neither a B-rep nor a part.
int add_wires_to_brep(gco_block* block, int detail_id, int count, JtkBrep* brep, JtkUnitHierarchy* part);
int add_curve_shapes_to_part(gco_block* block, int detail_id, int count, JtkUnitHierarchy* part);

// The JT wire of curve id (its material when it has one, its line style), or
// null ("Ignoring GCO_ID %d : Arc length %f\n" for an arc too short, an
// error for a curve that cannot be converted).
JtkWire* create_curve_wire(gco_block* block, int id);

// The line-strip shape of curve id: chord segments of height 0.001, the
// curve's colour (black without one) and line style; null with "in
// determining segments for Wireframe GCO Id %d\n" when it cannot be divided.
JtkLineStripSet* create_curve_line_strip_set(gco_block* block, int id);

// ---- Points ----

// Point sets of the model's top-level points or of a detail's point members,
// with a colour binding when any of them has a colour; null when there is no
// point to write.
JtkPointSet* create_point_set(gco_block* block);
JtkPointSet* create_detail_point_set(gco_block* block, int detail_id);
// A new JT part holding the detail's point set; null when there is none.
JtkPart* put_detail_point_part(gco_block* block, int detail_id, const char* name);
// Adds point id (its position, or with create_point_as_ref_point its GCO id:
// the id, its high 16 bits and its low 16 bits as the three coordinates,
// each exact in single precision) to the set, with its colour (black without one)
// when the set binds colours. 0; -1 when the point cannot be written.
int add_point_to_set(gco_block* block, int id, JtkPointSet* set);
// The vertex that holds GCO id id (>= 0) in such a set.
void point_set_id_vertex(int id, float* vertex);
// The GCO id a vertex of such a set holds (the first coordinate truncated
// when the other two do not hold its exact halves); -1 for a null vertex or
// one that holds no id.
int point_set_gco_id(const float* vertex);

// ---- Cylinder sets ----

// The cylinder set of primitive solid id (subtype 3 cylinder or 4 cone):
// origin the base centre, axis top minus base centre, radii (radius, radius)
// for a cylinder and (base, top) for a cone, its colour when it has one. Null
// with a message for another subtype or unusable parameters.
JtkCylinderSet* create_jt_cylinder_set(gco_block* block, int id);
JtkCylinderSet* put_psol_cylinder_set(gco_block* block, int id);

#endif
