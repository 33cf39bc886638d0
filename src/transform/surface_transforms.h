// Surface, vertex and face transforms: psurfaces (7), tabulated cylinders (8),
// surfaces of revolution (9), ruled surfaces (10), planes (22), cylinders,
// cones, spheres and tori (31 to 34), vertices (23) and faces (25); and the
// reversal of a surface's parametrisation with the faces on it.
//
// Each works on the object through its holder and returns 0, or -1 for an
// empty holder or a failed test named below. record, unit (R), scale (s) and
// determinant (d) are those of the entry operations (entity_transforms.h).
// A psurface's geometry is each control point plus origin, as for pcurves.
// Evaluation caches are dropped, never kept stale.
#ifndef KW_GCO_TRANSFORM_SURFACE_TRANSFORMS_H
#define KW_GCO_TRANSFORM_SURFACE_TRANSFORMS_H

#include "gco/gco_block.h"
#include "transform/transform_record.h"

struct gco_face;
struct gco_plane;
struct gco_psurface;
struct gco_rsurface;
struct gco_srevolution;
struct gco_tcylinder;
struct gco_vertex;

// ---- Psurface ----
// Control points and origin become p M; cache dropped.
int rotate_psurface(const double m[9], gco_psurface** holder);
// Control points plus t (origin stays); cache dropped.
int translate_psurface(const double translation[3], gco_psurface** holder);
// Cache dropped, rotate by M, translate by t.
int transform_psurface(const gco_transform* record, gco_psurface** holder);

// ---- Plane ----
// org, uvec, vvec and the normal (a, b, c) become v M.
int rotate_plane(const gco_transform* record, gco_plane** holder);
// org plus t; d plus n . t, so a x + b y + c z = d still holds.
int translate_plane(const double translation[3], gco_plane** holder);
// rotate_plane then translate_plane with the record's own matrix and t.
int transform_plane(const gco_transform* record, gco_plane** holder);
// transform_plane with R; when mirroring the normal and d are negated; org
// becomes org s + t; then d = -(n . org) (the other sign convention). uvec and
// vvec are not scaled. The status of the first step.
int transform_plane_with_scale(gco_plane** holder, const gco_transform* record, const gco_transform* unit,
                               double scale, double determinant);

// ---- Analytic surfaces (holder of a cylinder or sphere, or of a cone or torus) ----
// Centre point, centre vector and reference axis by the record's 3 x 3 part,
// then the record's translation added to the point. -1 also for an object of
// another type.
int rotate_cylinder(const gco_transform* record, void** holder);
int rotate_cone(const gco_transform* record, void** holder);
// Radius (radii) and centre point times s; a cone keeps its angle.
int scale_cylinder(double scale, void** holder);
int scale_cone(double scale, void** holder);
int scale_torus(double scale, void** holder);
// Centre point plus t.
int translate_cylinder(const double translation[3], void** holder);
int translate_cone(const double translation[3], void** holder);

// ---- Swept and ruled surfaces ----
// -1 unless the type code is 8 and the directrix holds a string (checked
// before anything changes); cache dropped; directrix rotated and scaled by M
// (it is a direction); the generator curve by its kind (conic with scale,
// string, pcurve; others left alone).
int transform_tcylinder(gco_tcylinder** holder, const gco_transform* record, const gco_transform* unit,
                        double scale, double determinant);
// -1 unless the type code is 9; axis string and generator curve transformed;
// cache dropped.
int transform_srevolution(gco_srevolution** holder, const gco_transform* record, const gco_transform* unit,
                          double scale, double determinant);
// -1 unless the type code is 10; its string and both generator curves.
int transform_rsurface(gco_rsurface** holder, const gco_transform* record, const gco_transform* unit,
                       double scale, double determinant);
// Rigid forms by the full record (conic generators with transform_conic).
int transform_tcylinder_rigid(const gco_transform* record, gco_tcylinder** holder);
int transform_srevolution_rigid(const gco_transform* record, gco_srevolution** holder);
// Rotation of the string and both generators, then their translation; -1 for
// a generator of another kind (earlier steps stay done).
int transform_rsurface_rigid(const gco_transform* record, gco_rsurface** holder);

// ---- Vertex and face ----
int rotate_vertex(const double m[9], gco_vertex** holder);
int translate_vertex(const double translation[3], gco_vertex** holder);
// org becomes org M + t.
int transform_vertex(const gco_transform* record, gco_vertex** holder);

// Every (u, v) pcurve of the face's edge uses: origin and control points have
// u times su and v times sv; their sample tables are dropped. 0, also for a
// face without uv curves.
int scale_face_uv_curves(gco_face* face, double su, double sv);

// Face step of the entry operations: when mirroring, mirror_face; when
// |s - 1| > 1e-6 the uv curves of a face on a plane scale in u and v, on a
// cylinder or cone in u only. The sum of the statuses; -1 when the slot is
// not a face with an object.
int transform_face(gco_data* slots, int num_ents, int face_id, const gco_transform* record,
                   const gco_transform* unit, double scale, double determinant);

// What a face needs once its surface has been mirrored. dirn is negated, and
// that is all for surfaces whose mirror keeps their parametrisation (the
// surface normal turns, dirn turns with it). A cylinder, cone, sphere or torus
// rebuilds its frame right-handed, so its angle v now runs backwards and its
// normal keeps its outward sense: the face is turned over again (reverse_face:
// dirn back as it was, every direction negated, uv curves and edge-use order
// reversed) and every uv curve follows v -> 2 pi - v. A surface of
// revolution's angle runs backwards too: the surface is reversed with the face
// (reverse_face_surface). 0, or -1 when the face or its loops cannot be used
// (logged).
int mirror_face(gco_data* slots, int num_ents, int face_id);

// ---- Surface reversal ----
// Reverses the parametrisation of the surface in the slot in place: a
// psurface in u (reverse_psurface_u); a tabulated cylinder its generator curve
// (u); a surface of revolution its generator curve and its axis string, so u
// and v both run backwards; a plane its normal and v direction
// (reverse_plane). Evaluation caches are dropped. A second call gives the
// same surface back (knots that did not start at 0 now do). 0; -1, nothing
// changed, for an empty slot, any other type, a psurface whose net cannot be
// read, a swept surface whose generator holds no conic, string or pcurve, or
// a surface of revolution without an axis.
int reverse_surface(gco_data* slot);

// Reverses the face's surface (reverse_surface) and rewrites the face to
// match: the face is turned over (reverse_face) and every uv curve is mapped
// into the reversed parameters, u -> (u - umin) k + umax' with
// k = (umax - umin) / (umin' - umax') from the ranges before and after
// (get_surface_uv_range; a string generator of a swept surface over its point
// indices 0 .. L, the parameter it is evaluated at), or v -> -v on a plane.
// Every uv curve present follows, those of degenerate and vertex-loop uses
// included, and drops its sample table. 0; -1, nothing changed, when the slot
// is not a face with an object, its surface cannot be reversed or has an
// empty u range, or its loops cannot be used (each logged).
int reverse_face_surface(gco_data* slots, int num_ents, int face_id);

#endif
