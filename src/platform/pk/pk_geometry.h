// What the layer's geometry calls share: the modelling space, the checks of
// positions and directions as they cross the interface, and the lookup of
// geometry entities by tag. Internal to src/platform/pk/.
#ifndef KW_PLATFORM_PK_PK_GEOMETRY_H
#define KW_PLATFORM_PK_PK_GEOMETRY_H

#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_XYZ.hxx>

#include <cmath>

#include "platform/pk/pk_session.h"

namespace pk_layer {

// Half the width of the modelling space, in metres.
constexpr double kModellingSpace = 500.0;

// Whether a coordinate in metres lies in the modelling space (NaN does not).
inline bool in_modelling_space(double metres) { return std::fabs(metres) <= kModellingSpace; }

// A position given in metres, as the layer keeps it (millimetres):
// KI_bad_position when a coordinate lies outside the modelling space or is
// not a number.
inline int position_inside(const double* metres, gp_Pnt* inside) {
    for (int i = 0; i < 3; ++i)
        if (!in_modelling_space(metres[i])) return KI_bad_position;
    inside->SetCoord(metres[0] * kMillimetresPerMetre, metres[1] * kMillimetresPerMetre,
                     metres[2] * kMillimetresPerMetre);
    return KI_no_errors;
}

// The unit direction of a vector given in any length unit, and its length
// when asked for: false when a component is not finite or the vector is
// (nearly) zero.
inline bool unit_direction(const double* vector, gp_Dir* direction, double* length_out = nullptr) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(vector[i])) return false;
    const double length = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    if (!(length > 1e-300) || !std::isfinite(length)) return false;
    direction->SetCoord(vector[0] / length, vector[1] / length, vector[2] / length);
    if (length_out) *length_out = length;
    return true;
}

// Parameters whose angle comes first in Open CASCADE's surface and second in
// the layer's, with the layer's first parameter scaled by first_scale.
inline SurfaceParameters angle_second(double first_scale) {
    SurfaceParameters p;
    p.swapped = true;
    p.scale_u = 1.0;
    p.scale_v = first_scale;
    return p;
}

// The live curve or surface of a tag: KI_bad_tag when the tag names no live
// entity, KI_wrong_class when it names something else.
inline int find_curve(int tag, const CurveData** curve) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *curve = std::get_if<CurveData>(entity);
    return *curve ? KI_no_errors : KI_wrong_class;
}

inline int find_surface(int tag, const SurfaceData** surface) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *surface = std::get_if<SurfaceData>(entity);
    return *surface ? KI_no_errors : KI_wrong_class;
}

// --- Frames ---------------------------------------------------------------

// The right-handed frame the layer puts on an axis given by its direction
// alone (a circle's normal, a cylinder's axis, ...): z the direction; x the
// world axis with the smallest absolute component of z (x, then y, then z
// on a tie), made perpendicular to z; y = z x x.
inline gp_Ax3 axis_frame(const gp_Pnt& origin, const gp_Dir& z) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(z.Coord(i + 1)) < std::fabs(z.Coord(axis + 1))) axis = i;
    gp_XYZ x(0.0, 0.0, 0.0);
    x.SetCoord(axis + 1, 1.0);
    x -= z.XYZ() * z.XYZ().Coord(axis + 1);
    return gp_Ax3(origin, z, gp_Dir(x));
}

// --- Curves made into surfaces ----------------------------------------------

// The live curve of a tag that lies in space, for a call that builds on it:
// KI_bad_tag or KI_wrong_class as find_curve, KI_wrong_curve_type for an SP
// curve or one trimmed from it (which lie on a surface).
inline int find_space_curve(int tag, const CurveData** curve) {
    if (int code = find_curve(tag, curve)) return code;
    if ((*curve)->curve.IsNull()) return KI_wrong_curve_type;
    return KI_no_errors;
}

// Whether geometry passes the checks of geometry attached to topology
// (ATTGEO while they are on, and the body checks): a curve that is not
// degenerate, and B-spline curves and surfaces G1 at every inner knot.
// Defined with ATTGEO.
bool curve_passes(const CurveData& curve);
bool surface_passes(const SurfaceData& surface);

// Whether a surface is one bilinear patch: a B-spline or Bezier surface of
// degree 1 with two poles each way, without weights.
bool bilinear_patch(const Handle(Geom_Surface)& surface);

// Whether a surface cuts itself within the (u, v) box [u0, u1] x [v0, v1],
// and where (*where, millimetres). Planes, cylinders, cones, spheres and
// ring tori never do; a torus whose major radius is not above its minor one
// always does (at its centre); nor does a flat surface or one bilinear
// patch (a B-spline or Bezier surface of degree 1 with two poles each way,
// without weights). Other surfaces: the box in 8 x 8 cells, and Open
// CASCADE's surface intersection of each two cells that are not neighbours
// (across a closed surface's seam too) and whose boxes (grown by twice how
// far the cells bulge between their sample points) meet; a line of
// intersection longer than a micron is a cut. *intersections, when given,
// counts the pairs of cells given to the intersection.
bool surface_cuts_itself(const Handle(Geom_Surface)& surface, double u0, double u1, double v0, double v1,
                         gp_Pnt* where, int* intersections = nullptr);

}  // namespace pk_layer

#endif
