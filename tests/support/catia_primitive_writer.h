// Test-only writer of the primitives of CATIA V4 CSG solids, on top of the
// model writer (catia_model_writer.h), written from the file layout alone.
//
// A primitive is an entity of type byte 232 whose subtype names its kind,
// on no ring. Its Data record holds, in this order:
//   sub-record 2    the primitive transform: 12 doubles in column order
//                   (values 0-2 the image of x, 3-5 of y, 6-8 of z, 9-11 the
//                   translation)
//   sub-record 34   (optional) the positioning matrix, 12 doubles, same order
//   sub-record 14   the parameter block of its kind (byte offsets below are
//                   counted from the first data byte after the 8-byte header)
// Any of the three can be moved into a continuation record: an Index record
// of type byte 254 on no ring with a Data record of its own, named by link 11
// of the primitive's Index record (its link 5 names its Data record).
//
// Parameter blocks (doubles in the model's form, integers big-endian):
//   cuboid (3)       24 centre, 48 / 72 / 96 the three edge vectors, 120 one
//                    more double
//   sphere (5)       16, 20 two 32-bit words, 32 radius, 40 inner radius,
//                    48 centre
//   cylinder (7)     16, 20 two 32-bit words, 32 radius, 40 inner radius,
//                    48 first axis end, 72 second axis end
//   cone (9)         16 a 32-bit word, 24 radius at B, 32 radius at A, 40
//                    end point B, 64 end point A
//   torus (11)       16, 20 two 32-bit words, 24 major radius, 32 minor
//                    radius, 40 centre, 64 axis vector
//   split plane (99) 4 the 16-bit side word, 8 the plane: origin, first and
//                    second in-plane vector interleaved by coordinate
//                    (Ox, Ux, Vx, Oy, Uy, Vy, Oz, Uz, Vz), 80 six 4-byte
//                    floats (zeros)
//   isolate (0)      no values; link 10 of the Index record of the record
//                    holding the block names the isolated solid's Index record
//   close (18)       16 u count, 18 v count (16-bit); link 10 the base entity
//   offset (12)      16 u count, 18 v count, 24 first and 32 second distance;
//                    link 10 the base entity
//   project (14)     16 v count, 18 u count, 24 direction, 48 the plane as the
//                    split plane's; link 10 the base entity
//   prism (4)        16 a 4-byte float, 24 sweep vector, 48 first and 80
//                    second limit plane, 112 contour plane (planes as their
//                    equation's coefficients a, b, c, d: a x + b y + c z + d
//                    = 0), 144 number of contours, 146, 148, ... element
//                    count of each contour (16-bit)
//   pyramid (6)      16 a 4-byte float, 24 apex, 48 contour plane (a, b, c,
//                    d), 82 element count (16-bit)
//   pipe (8)         16 a 4-byte float, 22 arc division count, 24 radius, 32
//                    closed flag, 34 centre-line element count (16-bit)
//   vase (10)        16 a 4-byte float and a 32-bit word, 24 axis direction,
//                    48 point on the axis, 72 start and 80 end angle
//                    (radians), 88 contour plane (a, b, c, d), 120 closed
//                    flag, 122 element count (16-bit)
//   Contour elements: link 10 + i of the Index record of the record holding
//   the block names element i (contour 0's elements first).
#ifndef KW_TESTS_SUPPORT_CATIA_PRIMITIVE_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_PRIMITIVE_WRITER_H

#include <array>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

using CatiaPoint3 = std::array<double, 3>;
using CatiaMatrix3x4 = std::array<double, 12>;   // column order, translation last

// The identity placement.
CatiaMatrix3x4 catia_identity_matrix();
// A placement: columns x, y, z images and translation t.
CatiaMatrix3x4 catia_matrix(const CatiaPoint3& x, const CatiaPoint3& y, const CatiaPoint3& z, const CatiaPoint3& t);

// CATIA subtypes of the primitive kinds.
enum CatiaPrimitiveSubtype {
    CATIA_PRIM_ISOLATE = 0, CATIA_PRIM_CUBOID = 3, CATIA_PRIM_PRISM = 4, CATIA_PRIM_SPHERE = 5,
    CATIA_PRIM_PYRAMID = 6, CATIA_PRIM_CYLINDER = 7, CATIA_PRIM_PIPE = 8, CATIA_PRIM_CONE = 9,
    CATIA_PRIM_VASE = 10, CATIA_PRIM_TORUS = 11, CATIA_PRIM_OFFSET = 12, CATIA_PRIM_PROJECT = 14,
    CATIA_PRIM_VOLUME = 16, CATIA_PRIM_CLOSE = 18, CATIA_PRIM_MACRO = 20, CATIA_PRIM_SWEEP = 24,
    CATIA_PRIM_FILLET = 26, CATIA_PRIM_DRAFT = 28, CATIA_PRIM_CHAMFER = 30, CATIA_PRIM_SHELL = 32,
    CATIA_PRIM_UNTIL = 36, CATIA_PRIM_THICKNESS = 40, CATIA_PRIM_TRANSFORM = 44, CATIA_PRIM_IMPORT = 46,
    CATIA_PRIM_LIMIT_TRIM = 48, CATIA_PRIM_SPLIT_PLANE = 99, CATIA_PRIM_POL = 100, CATIA_PRIM_POLYHEDRAL = 102,
    CATIA_PRIM_PLANAR_FACE = 104, CATIA_PRIM_SKIN = 106,
};

// Where a sub-record of the primitive is written.
enum class CatiaRecordPlace {
    own,            // the primitive's own Data record
    continuation,   // the continuation record
    none,           // not written
};

// One primitive to append to a model.
struct CatiaPrimitive {
    int subtype = CATIA_PRIM_CUBOID;                     // CATIA subtype (Index byte 5)
    CatiaMatrix3x4 transform = catia_identity_matrix();     // sub-record 2
    CatiaMatrix3x4 positioning = catia_identity_matrix();   // sub-record 34 (when placed)
    CatiaWriterSubRecord block;                             // sub-record 14 (type 14)
    CatiaRecordPlace transform_place = CatiaRecordPlace::own;
    CatiaRecordPlace positioning_place = CatiaRecordPlace::none;
    CatiaRecordPlace block_place = CatiaRecordPlace::own;
    int base = -1;             // >= 0: index (in the model's entity list) of the entity that link 10 of
                               // the record holding the block names
    std::vector<int> elements; // contour elements: indices of the entities links 10, 11, ... of the record
                               // holding the block name (with two or more on the primitive's own record,
                               // its link 11 is an element: nothing else may go to a continuation)
    int primitive_link10 = -1; // >= 0: with the block in the continuation, link 10 of the primitive's own
                               // Index record names this entity (a decoy the reader must not take)
    int colour = 0;            // colour index of the primitive (0 none)
    int layer = 0;             // layer of the primitive entity
    std::string identifier;    // non-empty: sub-record 1 with this identifier

    // Placement options, chainable.
    CatiaPrimitive& placed(const CatiaMatrix3x4& m) { transform = m; return *this; }
    CatiaPrimitive& positioned(const CatiaMatrix3x4& m) {
        positioning = m;
        positioning_place = CatiaRecordPlace::own;
        return *this;
    }
};

// Primitives of each fixed-size kind under the identity transform.
CatiaPrimitive catia_cuboid_primitive(const CatiaPoint3& centre, const CatiaPoint3& a, const CatiaPoint3& b,
                                      const CatiaPoint3& c, double extra = 0.0);
// inner radius 0 for a full sphere (cylinder).
CatiaPrimitive catia_sphere_primitive(const CatiaPoint3& centre, double radius, double inner_radius = 0.0);
CatiaPrimitive catia_cylinder_primitive(const CatiaPoint3& p1, const CatiaPoint3& p2, double radius,
                                        double inner_radius = 0.0);
// Radius rA at end point A, rB at end point B.
CatiaPrimitive catia_cone_primitive(const CatiaPoint3& a, const CatiaPoint3& b, double ra, double rb);
CatiaPrimitive catia_torus_primitive(const CatiaPoint3& centre, const CatiaPoint3& axis, double major,
                                     double minor);
// side -1 keeps the other side of the plane.
CatiaPrimitive catia_split_plane_primitive(const CatiaPoint3& origin, const CatiaPoint3& u, const CatiaPoint3& v,
                                           int side = 1);
// solid: index of the isolated solid in the model's entity list.
CatiaPrimitive catia_isolate_primitive(int solid);
// base: index of the surface, face or skin in the model's entity list.
CatiaPrimitive catia_close_primitive(int base, int u_count, int v_count);
CatiaPrimitive catia_offset_primitive(int base, double first, double second, int u_count, int v_count);
CatiaPrimitive catia_project_primitive(int base, const CatiaPoint3& direction, const CatiaPoint3& origin,
                                       const CatiaPoint3& u, const CatiaPoint3& v, int u_count, int v_count);
// Contour primitives; elements are indices in the model's entity list, and
// the contour plane's counts (element counts, nbdom) follow from them.
using CatiaPlaneEquation = std::array<double, 4>;   // a, b, c, d of a x + b y + c z + d = 0
CatiaPrimitive catia_prism_primitive(const std::vector<std::vector<int>>& contours, const CatiaPoint3& sweep,
                                     const CatiaPlaneEquation& first_limit, const CatiaPlaneEquation& second_limit,
                                     const CatiaPlaneEquation& contour_plane);
CatiaPrimitive catia_pyramid_primitive(const std::vector<int>& elements, const CatiaPoint3& apex,
                                       const CatiaPlaneEquation& contour_plane);
CatiaPrimitive catia_pipe_primitive(const std::vector<int>& elements, double radius, int arc_divisions,
                                    int closed = 0);
// Angles in radians.
CatiaPrimitive catia_vase_primitive(const std::vector<int>& elements, const CatiaPoint3& axis_direction,
                                    const CatiaPoint3& axis_point, double start_angle, double end_angle,
                                    const CatiaPlaneEquation& contour_plane, int closed = 1);

// A primitive of any subtype with the given parameter block (no link 10),
// or with an empty one.
CatiaPrimitive catia_primitive_of_subtype(int subtype, const CatiaWriterSubRecord& block);
CatiaPrimitive catia_primitive_of_subtype(int subtype);

// Appends the primitive (and its continuation record, if any, right after
// it) to the model. Returns the primitive's index. A CSG solid's history
// names the primitive by this index; options not covered above (a stored
// sub-record count, damaged lengths) are set on model.entities[index] (and
// [index + 1] for the continuation) after the call.
int catia_add_primitive(CatiaWriterModel& model, const CatiaPrimitive& primitive);

// A general sweep (24): sub-record 14 with 24 iplan, 26 the skip count
// (skipped.size()), 28 word28, 30 the spine count, 40 iclos and 42 nbct
// (profile.size() when nbct is negative), 16-bit each; its Index record's
// pointers (words 10 on): 1 the reference element jref, 2 the sweep axis
// jaxis, then the skipped entities, the spine curves and the profile curves,
// all indices in the model's entity list.
CatiaPrimitive catia_sweep_primitive(int jref, int jaxis, const std::vector<int>& skipped, const std::vector<int>& spine,
                                     const std::vector<int>& profile, int nbct = -1, int iplan = 0, int iclos = 1,
                                     int word28 = 0);

// ---- Fillet and chamfer feature records ----

// One edge item of a fillet record: BE16 words unused, edge value and flag,
// the radius at +24; an item of edge value 9 also the first variable value
// at +32, the variable integer (BE32) at +40 and the second variable value
// at +48 (56 bytes, others 32). An item of flag 2 and edge value 1 is written
// as its first 4 bytes only.
struct CatiaFilletItem {
    int edge_value = 0;
    int flag = 0;
    double radius = 0.0;
    double first_variable = 0.0;
    int32_t variable_integer = 0;
    double second_variable = 0.0;
};
// One constraint item of a chamfer record (40 bytes): BE16 type at +16, the
// first value at +24, the second at +32.
struct CatiaChamferConstraint {
    int type = 22;
    double first = 0.0;
    double second = 0.0;
};

// A fillet (26) or chamfer (30) primitive whose sub-record 14 holds the
// groups from byte 24 (BE32 group count at 20; each group a header of four
// BE16, the second its item count, then its items). stated_groups >= 0
// writes that group count instead of the true one; stated_items >= 0 that
// item count in the first group's header.
CatiaPrimitive catia_fillet_primitive(const std::vector<std::vector<CatiaFilletItem>>& groups, int stated_groups = -1,
                                      int stated_items = -1);
CatiaPrimitive catia_chamfer_primitive(const std::vector<std::vector<CatiaChamferConstraint>>& groups,
                                       int stated_groups = -1, int stated_items = -1);

#endif
