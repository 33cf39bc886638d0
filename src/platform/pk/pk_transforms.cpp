// Transformations: CREROT (rotation), CRETRA (translation) and APPTRA, which
// moves a point, a curve or a surface in place through Session::replace, and
// a body by making its graph anew from its moved shape (import_shape, tags
// kept), so that a roll-back puts either back. Meanings and codes are in
// pk_classic.h.
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools_History.hxx>
#include <Bnd_Box.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_SweptSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Below this angle (radians) CREROT makes no rotation.
constexpr double kLeastAngle = 1e-11;

// The largest translation: across the modelling space.
constexpr double kLongestTranslation = 2.0 * kModellingSpace;

// Whether a position in millimetres lies in the modelling space.
bool inside(const gp_Pnt& point) {
    // Callers pass millimetres, the unit of the Open CASCADE geometry here, while
    // in_modelling_space takes metres. Each coordinate is tested on its own.
    return in_modelling_space(point.X() / kMillimetresPerMetre) && in_modelling_space(point.Y() / kMillimetresPerMetre) &&
           in_modelling_space(point.Z() / kMillimetresPerMetre);
}

// Testing poles is enough for a curve with positive weights, because it stays within the convex
// hull of its poles. The test errs on the strict side: one pole outside refuses the curve even
// where the curve itself stays inside.
bool all_inside(const TColgp_Array1OfPnt& points) {
    for (int i = points.Lower(); i <= points.Upper(); ++i)
        if (!inside(points(i))) return false;
    return true;
}

bool all_inside(const TColgp_Array2OfPnt& points) {
    for (int i = points.LowerRow(); i <= points.UpperRow(); ++i)
        for (int j = points.LowerCol(); j <= points.UpperCol(); ++j)
            if (!inside(points(i, j))) return false;
    return true;
}

// Whether the positions defining a curve lie in the modelling space: a
// line's point, a circle's or an ellipse's extent about its centre, control
// points; a trimmed or offset curve's basis.
bool defining_positions_inside(const Handle(Geom_Curve)& curve) {
    // The trim is dropped and the whole basis curve tested, so a short arc is refused when the
    // full circle it was cut from leaves the modelling space, even if the arc does not.
    if (Handle(Geom_TrimmedCurve) trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
        return defining_positions_inside(trimmed->BasisCurve());
    if (Handle(Geom_OffsetCurve) offset = Handle(Geom_OffsetCurve)::DownCast(curve))
        return defining_positions_inside(offset->BasisCurve());
    // A line has no ends of its own, so only its origin can be tested here; moved_curve tests the
    // ends of the interval as well.
    if (Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve)) return inside(line->Lin().Location());
    if (Handle(Geom_Conic) conic = Handle(Geom_Conic)::DownCast(curve)) {
        // Both radii stay 0 for a conic that is neither a circle nor an ellipse. Its extent is
        // then 0, and the loop below tests only the origin of its frame.
        double big = 0.0, small = 0.0;
        if (Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(conic)) {
            big = small = circle->Radius();
        } else if (Handle(Geom_Ellipse) ellipse = Handle(Geom_Ellipse)::DownCast(conic)) {
            big = ellipse->MajorRadius();
            small = ellipse->MinorRadius();
        }
        const gp_Ax2& frame = conic->Position();
        for (int i = 1; i <= 3; ++i) {
            // A point of the conic is centre + big cos(t) X + small sin(t) Y, so coordinate i
            // swings by at most hypot(big Xi, small Yi) about the centre. For a circle of radius
            // 10 with X = (1, 0, 0) and Y = (0, 0.6, 0.8) the extents are 10, 6 and 8. This is
            // exact, where testing centre plus radius on every axis would refuse tilted circles
            // that fit.
            const double extent = std::hypot(big * frame.XDirection().Coord(i), small * frame.YDirection().Coord(i));
            const double centre = frame.Location().Coord(i);
            if (!in_modelling_space((centre - extent) / kMillimetresPerMetre) ||
                !in_modelling_space((centre + extent) / kMillimetresPerMetre))
                return false;
        }
        return true;
    }
    if (Handle(Geom_BSplineCurve) bspline = Handle(Geom_BSplineCurve)::DownCast(curve))
        return all_inside(bspline->Poles());
    if (Handle(Geom_BezierCurve) bezier = Handle(Geom_BezierCurve)::DownCast(curve))
        return all_inside(bezier->Poles());
    // A curve of a kind not handled above passes untested.
    return true;
}

// The same for surfaces: an analytic surface's position, control points, a
// swept surface's curve (and a revolution's axis), a trimmed or offset
// surface's basis.
bool defining_positions_inside(const Handle(Geom_Surface)& surface) {
    if (Handle(Geom_RectangularTrimmedSurface) trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        return defining_positions_inside(trimmed->BasisSurface());
    if (Handle(Geom_OffsetSurface) offset = Handle(Geom_OffsetSurface)::DownCast(surface))
        return defining_positions_inside(offset->BasisSurface());
    // Planes, cylinders and cones run on without end, so there is no whole extent to test, only
    // the origin of the surface's frame.
    if (Handle(Geom_ElementarySurface) elementary = Handle(Geom_ElementarySurface)::DownCast(surface))
        return inside(elementary->Location());
    if (Handle(Geom_BSplineSurface) bspline = Handle(Geom_BSplineSurface)::DownCast(surface))
        return all_inside(bspline->Poles());
    if (Handle(Geom_BezierSurface) bezier = Handle(Geom_BezierSurface)::DownCast(surface))
        return all_inside(bezier->Poles());
    // There is deliberately no return when the axis point is inside: a surface of revolution is
    // also a Geom_SweptSurface, so it goes on to the next test, where its basis curve is examined.
    // This branch must therefore stay ahead of that one.
    if (Handle(Geom_SurfaceOfRevolution) revolution = Handle(Geom_SurfaceOfRevolution)::DownCast(surface)) {
        if (!inside(revolution->Location())) return false;
    }
    if (Handle(Geom_SweptSurface) swept = Handle(Geom_SweptSurface)::DownCast(surface))
        return defining_positions_inside(swept->BasisCurve());
    return true;
}

// A curve moved by a transformation (millimetres), or a code.
int moved_curve(const CurveData& curve, const gp_Trsf& transform, CurveData* moved) {
    *moved = curve;
    if (!curve.curve.IsNull()) {
        // Transformed makes new geometry and leaves the curve it is called on alone, so the
        // entity's present payload stays intact until the caller replaces it. After a refusal
        // *moved is only partly filled and must not be used.
        moved->curve = Handle(Geom_Curve)::DownCast(curve.curve->Transformed(transform));
        if (!defining_positions_inside(moved->curve)) return KI_bad_position;
    }
    // The surface held with the curve has to take the same motion, or the curve would no longer
    // lie where it did relative to that surface.
    if (!curve.on.IsNull()) {
        moved->on = Handle(Geom_Surface)::DownCast(curve.on->Transformed(transform));
        if (!defining_positions_inside(moved->on)) return KI_bad_position;
    }
    // defining_positions_inside looks at one point of a line and ignores the ends of a trimmed
    // curve, so for these types the two ends of the interval are tested too. Interval and points
    // are both taken from *moved, after the motion, so that they belong together.
    if (curve.type == KI_curve_line || (curve.type == KI_curve_trimmed && curve.parameter_scale() != 1.0)) {
        double t0 = 0.0, t1 = 0.0;
        curve_interval(*moved, &t0, &t1);
        if (!inside(curve_point(*moved, t0)) || !inside(curve_point(*moved, t1))) return KI_bad_position;
    }
    if (curve.given()) {
        // *moved still shares its extras with the original curve. The points are changed in a
        // fresh copy, which replaces the shared one only when complete; writing through the shared
        // one would move the original's points too.
        auto extras = std::make_shared<CurveExtras>(*curve.extras);
        std::vector<double>& points = extras->given.points;
        const std::size_t dimension = static_cast<std::size_t>(extras->given.dimension);
        // Each point takes dimension values, of which the first three are its position; further
        // values stay as they are. With dimension 4 the points start at 0, 4, 8 and so on. The
        // bound i + 2 keeps the loop from reading past the end when the last point is incomplete.
        for (std::size_t i = 0; i + 2 < points.size(); i += dimension) {
            gp_XYZ point(points[i], points[i + 1], points[i + 2]);
            // These points are kept in metres but the transformation's translation is in
            // millimetres, so each point is converted, moved and converted back. With a
            // translation of 5 mm along x, 0.002 m becomes 2, then 7, then 0.007 m.
            point *= kMillimetresPerMetre;
            transform.Transforms(point);
            point /= kMillimetresPerMetre;
            points[i] = point.X();
            points[i + 1] = point.Y();
            points[i + 2] = point.Z();
        }
        moved->extras = std::move(extras);
    }
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;
using pk_layer::session;
using pk_layer::TransformData;

extern "C" void CREROT(const double* point, const double* direction, const double* angle, int* transform,
                       int* ifail) {
    classic_call("CREROT", ifail, [&]() -> int {
        if (!point || !direction || !angle || !transform) return KI_null_argument;
        gp_Pnt inside;
        if (int code = pk_layer::position_inside(point, &inside)) return code;
        gp_Dir axis;
        if (!pk_layer::unit_direction(direction, &axis)) return KI_bad_vector;
        // This must come before the size test: a NaN compares false with everything, so it would
        // pass as large enough and reach SetRotation.
        if (!std::isfinite(*angle)) return KI_bad_value;
        // The absolute value lets negative angles through as turns the other way: -0.5 is
        // accepted, 1e-12 is not.
        if (std::fabs(*angle) < pk_layer::kLeastAngle) return KI_no_rotation;
        auto rotation = std::make_shared<gp_Trsf>();
        rotation->SetRotation(gp_Ax1(inside, axis), *angle);
        return session().add(TransformData{std::move(rotation)}, transform);
    });
}

extern "C" void CRETRA(const double* direction, const double* distance, int* transform, int* ifail) {
    classic_call("CRETRA", ifail, [&]() -> int {
        if (!direction || !distance || !transform) return KI_null_argument;
        gp_Dir unit;
        if (!pk_layer::unit_direction(direction, &unit)) return KI_bad_vector;
        // Written as a negated <= so that a NaN distance, for which the comparison is false, is
        // refused along with infinite and overlong ones. A negative distance is allowed and moves
        // against the direction.
        if (!(std::fabs(*distance) <= pk_layer::kLongestTranslation)) return KI_bad_value;
        auto translation = std::make_shared<gp_Trsf>();
        translation->SetTranslation(gp_Vec(unit) * (*distance * kMillimetresPerMetre));
        return session().add(TransformData{std::move(translation)}, transform);
    });
}

namespace pk_layer {

namespace {

// APPTRA of a body: its completed shape moved (a copy), checked against the
// modelling space, and made the body's graph anew with every entity keeping
// its tag and attributes.
int move_body(int body_tag, const gp_Trsf& t) {
    const TopologyData* body = nullptr;
    if (int code = find_body(body_tag, &body)) return code;
    // Read before import_shape makes the graph anew, and handed on to it so that the body keeps
    // its type.
    const int type = body->extras ? body->extras->body_type : 0;
    std::shared_ptr<const CompletedBody> before;
    if (int code = complete_body(body_tag, &before)) return code;
    // The last argument asks for copied geometry. Without it a rigid motion would only give the
    // shape a new location over the same geometry, which the kept shape of the present version
    // still uses.
    BRepBuilderAPI_Transform transform(before->shape, t, true);
    if (!transform.IsDone()) return KI_invalid_geometry;
    Bnd_Box box;
    BRepBndLib::Add(transform.Shape(), box);
    // An empty box has no corners to ask for, so IsVoid is tested first. The box allows for
    // tolerances, so it can be slightly larger than the body. Refusing here, before import_shape,
    // leaves the graph unchanged.
    if (!box.IsVoid() && (!inside(box.CornerMin()) || !inside(box.CornerMax()))) return KI_bad_position;
    TopTools_ListOfShape arguments;
    arguments.Append(before->shape);
    // The history links each sub-shape of the old shape to its moved copy. Without it keep_tags
    // could match nothing in the moved shape, and import_shape would give every entity a new tag
    // and delete the old ones.
    BRepTools_History history(arguments, transform);
    KeptTags kept;
    keep_tags(*before, &history, &kept);
    // A rigid motion (a translation or rotation) moves every curve, surface
    // and point alike and leaves the (u, v) curves as they were, so what the
    // checker found of the shape holds for the moved one.
    const bool rigid = std::fabs(t.ScaleFactor() - 1.0) <= 1e-15 && !t.IsNegative();
    // A tag other than 0 tells import_shape to make this body anew rather than add another. After
    // a scaling or a reflection false is passed as the checker's result, so the moved shape counts
    // as unchecked.
    int same = body_tag;
    return import_shape(transform.Shape(), type, &kept, &same, rigid && before->checked_valid);
}

}  // namespace

}  // namespace pk_layer

extern "C" void APPTRA(const int* entity, const int* transform, int* ifail) {
    classic_call("APPTRA", ifail, [&]() -> int {
        if (!entity || !transform) return KI_null_argument;
        pk_layer::Session& s = session();
        const pk_layer::Entity* target = s.find(*entity);
        const pk_layer::Entity* motion = s.find(*transform);
        // Both tags are looked up before either class is examined, so a dead tag gives KI_bad_tag
        // even when the other argument is of the wrong class.
        if (!target || !motion) return KI_bad_tag;
        const TransformData* by = std::get_if<TransformData>(motion);
        if (!by) return KI_wrong_class;
        const gp_Trsf& t = *by->transform;
        if (const gp_Pnt* point = std::get_if<gp_Pnt>(target)) {
            const gp_Pnt moved = point->Transformed(t);
            // The moved value is tested before replace, so a refused motion leaves the entity as
            // it was; the curve and surface branches keep to the same order.
            if (!pk_layer::inside(moved)) return KI_bad_position;
            return s.replace(*entity, moved);
        }
        if (const pk_layer::CurveData* curve = std::get_if<pk_layer::CurveData>(target)) {
            pk_layer::CurveData moved;
            if (int code = pk_layer::moved_curve(*curve, t, &moved)) return code;
            return s.replace(*entity, std::move(moved));
        }
        const pk_layer::SurfaceData* surface = std::get_if<pk_layer::SurfaceData>(target);
        // A surface entity that holds no geometry skips this branch and ends at KI_wrong_class
        // below.
        if (surface && !surface->surface.IsNull()) {
            // Starting from a copy carries over whatever else the payload holds; only the geometry
            // is exchanged.
            pk_layer::SurfaceData moved = *surface;
            moved.surface = Handle(Geom_Surface)::DownCast(surface->surface->Transformed(t));
            if (!pk_layer::defining_positions_inside(moved.surface)) return KI_bad_position;
            return s.replace(*entity, std::move(moved));
        }
        if (const pk_layer::TopologyData* topology = std::get_if<pk_layer::TopologyData>(target))
            if (topology->cls == KI_class_body) return pk_layer::move_body(*entity, t);
        // Reached for topological entities other than bodies, since a face or an edge cannot be
        // moved apart from its body, and for a transformation given as the entity, including the
        // same tag passed twice.
        return KI_wrong_class;
    });
}
