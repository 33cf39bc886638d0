// Facets of a kernel body (pk_facet.h).
//
// The body's completed shape is shared by every caller of its version and
// never changes, so the mesher works on a copy with new TShapes (the
// geometry itself is shared: the mesher only reads it). The copy is meshed
// on one thread, so the same body always gives the same triangles in the
// same order. The copy keeps the tags of the completed shape's faces
// (copy_completed).
//
// Per face: the triangulation's nodes moved by the face's location; the
// triangles as Open CASCADE orients them (anticlockwise about the surface's
// own normal), turned on a face whose normal runs against its surface's (the
// graph's sense, meshed as a REVERSED face) so that they run anticlockwise
// about the face's normal, which points out of the material, less those with
// two corners at a vertex where a degenerate edge closes the face between
// two other edges; at each node
// the surface's unit normal at the node's (u, v), negated on such a face,
// or, where the surface has none (a pole, an apex), the normal of the
// node's triangles. Lengths go out in metres.
//
// No triangle without area goes out, and no node normal at 90 degrees or
// more from a triangle it is a corner of: the mesher leaves triangles with
// two corners at one point at a sphere's poles and a cone's apex, which are
// left out (their other two sides lie on each other, so the mesh stays as
// closed as it was); a triangle whose three corners lie on one line is left
// out too, its neighbour across the long side split at the middle corner so
// that no gap opens. Where the surface's normal at a node points away from
// one of the node's triangles (near a pole, where a surface folds), the node
// takes the mean of its triangles' normals, or, when even that points away
// from one, each such triangle gets a node of its own there with the
// triangle's normal.
//
// A face whose edges lie far off its surface (farther than the edge's own
// tolerance, ten chordal deviations and a hundredth of the face's box
// diagonal) is not given to the mesher: no mesh of it could meet the
// deviation asked for, and the mesher's refinement towards that deviation
// along such a boundary ran for seconds before it failed. The face is left
// out and counted with the faces that gave no triangle; the rest of the body
// is meshed without it.
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// The least chordal deviation the layer meshes to (metres): the floor of the
// deviation taken from the body's size, and of one asked for, so that a tiny
// value cannot ask for an unbounded number of triangles.
constexpr double kLeastDeviation = 1e-6;
// The default deviation as a fraction of the diagonal of the body's box.
constexpr double kDeviationPerDiagonal = 5e-4;
// The default angle (radians), and the least the layer meshes to (a circle
// in at most about 630 pieces), so that a tiny angle cannot ask for an
// unbounded number of triangles either.
constexpr double kDefaultAngle = 0.35;
constexpr double kLeastAngle = 0.01;
// A surface has no normal at a point where its first derivatives are
// parallel (the sine of their angle below this) or one of them vanishes
// beside the other (their lengths' ratio below this): at a pole the shrunken
// derivative is left with rounding errors only, and can even point the
// wrong way.
constexpr double kSingularRatio = 1e-9;
// How near a node must lie to a vertex a degenerate edge closes the face at
// to be that vertex's (millimetres: the mesher puts the node on the vertex's
// point, up to rounding).
constexpr double kClosureDistance = 1e-9;
// A triangle has no area when twice its area is below this fraction of its
// longest side squared: its corners coincide or lie on one line up to
// rounding.
constexpr double kLeastAreaRatio = 1e-9;

// A face's edges lie off its surface when a sample of an edge's curve lies
// farther from the surface point of the edge's (u, v) curve than the edge's
// tolerance, this many chordal deviations and this share of the face's box
// diagonal; each edge is sampled at this many intervals.
constexpr double kOffSurfaceDeviations = 10.0;
constexpr double kOffSurfaceDiagonalShare = 0.01;
constexpr int kOffSurfaceIntervals = 16;

bool normal_defined(const gp_Vec& du, const gp_Vec& dv, const gp_Vec& cross) {
    const double u2 = du.SquareMagnitude(), v2 = dv.SquareMagnitude();
    const double least = kSingularRatio * kSingularRatio;
    return u2 > least * v2 && v2 > least * u2 && cross.SquareMagnitude() > least * u2 * v2;
}

// The deviation to mesh a shape to (millimetres, as the layer keeps lengths).
double deviation_for(const TopoDS_Shape& shape, double asked_metres) {
    double metres = asked_metres;
    if (metres <= 0.0) {
        Bnd_Box bounds;
        BRepBndLib::Add(shape, bounds, /*useTriangulation=*/Standard_False);
        const double diagonal = bounds.IsVoid() ? 0.0 : std::sqrt(bounds.SquareExtent()) / kMillimetresPerMetre;
        metres = kDeviationPerDiagonal * diagonal;
    }
    return std::max(kLeastDeviation, metres) * kMillimetresPerMetre;
}

// Whether an edge of face lies off the face's surface (see the constants); a
// face whose edges cannot be sampled (no curve, an infinite range, Open
// CASCADE failing on a sample) is left to the mesher.
bool edges_off_surface(const TopoDS_Face& face, double deviation) try {
    TopLoc_Location surface_at;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, surface_at);
    if (surface.IsNull()) return false;
    Bnd_Box bounds;
    BRepBndLib::Add(face, bounds, /*useTriangulation=*/Standard_False);
    const double diagonal = bounds.IsVoid() ? 0.0 : std::sqrt(bounds.SquareExtent());
    const double floor = std::max(kOffSurfaceDeviations * deviation, kOffSurfaceDiagonalShare * diagonal);
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        TopLoc_Location curve_at;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, curve_at, a, b);
        const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(edge, face, c, d);
        if (curve.IsNull() || uv.IsNull()) continue;
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) continue;
        const double bound = std::max(floor, BRep_Tool::Tolerance(edge));
        for (int k = 0; k <= kOffSurfaceIntervals; ++k) {
            const double f = static_cast<double>(k) / kOffSurfaceIntervals;
            const gp_Pnt on_curve = curve->Value(a + (b - a) * f).Transformed(curve_at.Transformation());
            const gp_Pnt2d at = uv->Value(c + (d - c) * f);
            const gp_Pnt on_surface = surface->Value(at.X(), at.Y()).Transformed(surface_at.Transformation());
            if (on_curve.Distance(on_surface) <= bound) continue;
            // The two samples stand at the same share of their ranges, which
            // is the same point only where the curve and its (u, v) curve run
            // alike: an edge beside a partly collapsed side of its surface
            // does not. The sample is off the surface only when no point of
            // the curve lies within the bound of it.
            GeomAPI_ProjectPointOnCurve nearest(on_surface.Transformed(curve_at.Transformation().Inverted()), curve,
                                                a, b);
            if (nearest.NbPoints() == 0 || nearest.LowerDistance() > bound) return true;
        }
    }
    return false;
} catch (const Standard_Failure&) {
    return false;
}

// The normals of the nodes where the surface has none: the normal of each
// node's triangles, weighted by their areas; of the whole face when those
// have none.
void triangle_normals(FacetFace& face, const std::vector<std::size_t>& singular) {
    const std::size_t nodes = face.nodes.size() / 3;
    std::vector<gp_Vec> around(nodes, gp_Vec(0, 0, 0));
    gp_Vec whole(0, 0, 0);
    auto point = [&](int i) {
        const double* p = &face.nodes[static_cast<std::size_t>(i) * 3];
        return gp_Pnt(p[0], p[1], p[2]);
    };
    for (std::size_t t = 0; t + 2 < face.triangles.size(); t += 3) {
        const int* corner = &face.triangles[t];
        const gp_Pnt p0 = point(corner[0]);
        const gp_Vec area = gp_Vec(p0, point(corner[1])).Crossed(gp_Vec(p0, point(corner[2])));
        for (int k = 0; k < 3; ++k) around[static_cast<std::size_t>(corner[k])] += area;
        whole += area;
    }
    for (std::size_t i : singular) {
        gp_Vec n(0, 0, 1);
        if (around[i].Magnitude() > 0.0)
            n = around[i] / around[i].Magnitude();
        else if (whole.Magnitude() > 0.0)
            n = whole / whole.Magnitude();
        face.normals[i * 3] = n.X();
        face.normals[i * 3 + 1] = n.Y();
        face.normals[i * 3 + 2] = n.Z();
    }
}

gp_Pnt node_point(const FacetFace& face, int i) {
    const double* p = &face.nodes[static_cast<std::size_t>(i) * 3];
    return gp_Pnt(p[0], p[1], p[2]);
}

// Twice the area of the triangle, as a vector along its normal.
gp_Vec area_vector(const FacetFace& face, const int* corner) {
    const gp_Pnt p0 = node_point(face, corner[0]);
    return gp_Vec(p0, node_point(face, corner[1])).Crossed(gp_Vec(p0, node_point(face, corner[2])));
}

bool has_area(const FacetFace& face, const int* corner) {
    double longest = 0.0;
    for (int k = 0; k < 3; ++k)
        longest = std::max(longest, node_point(face, corner[k]).SquareDistance(node_point(face, corner[(k + 1) % 3])));
    return area_vector(face, corner).Magnitude() > kLeastAreaRatio * longest;
}

// Leaves out the triangles without area. One whose corners are three
// distinct points on a line, the middle one m between x and y (m, x, y in
// the triangle's turn), has its long side y -> x in a neighbour (y, x, w):
// that neighbour becomes (y, m, w) and (m, x, w), which take over the flat
// triangle's short sides. A triangle with two corners at one point needs no
// such split: its two other sides lie on each other.
void drop_triangles_without_area(FacetFace& face) {
    std::vector<int>& tri = face.triangles;
    std::vector<bool> keep;
    bool any_dropped = false;
    for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
        if (has_area(face, &tri[t])) continue;
        any_dropped = true;
        int c[3] = {tri[t], tri[t + 1], tri[t + 2]};
        // The middle corner: the one facing the longest side.
        int middle = 0;
        double longest = -1.0;
        for (int k = 0; k < 3; ++k) {
            const double side = node_point(face, c[(k + 1) % 3]).SquareDistance(node_point(face, c[(k + 2) % 3]));
            if (side > longest) {
                longest = side;
                middle = k;
            }
        }
        const int m = c[middle], x = c[(middle + 1) % 3], y = c[(middle + 2) % 3];
        const gp_Pnt pm = node_point(face, m);
        if (pm.Distance(node_point(face, x)) <= 0.0 || pm.Distance(node_point(face, y)) <= 0.0) continue;
        for (std::size_t u = 0; u + 2 < tri.size(); u += 3) {
            if (u == t) continue;
            int k = 0;
            while (k < 3 && !(tri[u + k] == y && tri[u + (k + 1) % 3] == x)) ++k;
            if (k == 3) continue;
            const int w = tri[u + (k + 2) % 3];
            tri[u] = y;
            tri[u + 1] = m;
            tri[u + 2] = w;
            tri.push_back(m);
            tri.push_back(x);
            tri.push_back(w);
            break;
        }
    }
    if (!any_dropped) return;
    std::vector<int> kept;
    kept.reserve(tri.size());
    for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
        if (!has_area(face, &tri[t])) continue;
        kept.insert(kept.end(), tri.begin() + static_cast<std::ptrdiff_t>(t),
                    tri.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
    tri = std::move(kept);
}

gp_Vec node_normal(const FacetFace& face, int i) {
    const double* n = &face.normals[static_cast<std::size_t>(i) * 3];
    return gp_Vec(n[0], n[1], n[2]);
}

void set_node_normal(FacetFace& face, int i, const gp_Vec& n) {
    double* out = &face.normals[static_cast<std::size_t>(i) * 3];
    out[0] = n.X();
    out[1] = n.Y();
    out[2] = n.Z();
}

// Turns the node normals that point away from one of their triangles (see
// the file's head); the triangles all have area.
void turn_normals_to_their_triangles(FacetFace& face) {
    std::vector<int>& tri = face.triangles;
    const std::size_t triangles = tri.size() / 3;
    std::vector<gp_Vec> unit(triangles);
    for (std::size_t t = 0; t < triangles; ++t) unit[t] = area_vector(face, &tri[t * 3]).Normalized();
    auto against = [&](int node, std::size_t t) { return !(node_normal(face, node).Dot(unit[t]) > 0.0); };

    const std::size_t nodes = face.nodes.size() / 3;
    std::vector<bool> wrong(nodes, false);
    bool any_wrong = false;
    for (std::size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            if (against(tri[t * 3 + k], t)) {
                wrong[static_cast<std::size_t>(tri[t * 3 + k])] = true;
                any_wrong = true;
            }
    if (!any_wrong) return;

    std::vector<gp_Vec> mean(nodes, gp_Vec(0, 0, 0));
    for (std::size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) mean[static_cast<std::size_t>(tri[t * 3 + k])] += unit[t];
    for (std::size_t i = 0; i < nodes; ++i)
        if (wrong[i] && mean[i].Magnitude() > 0.0) set_node_normal(face, static_cast<int>(i), mean[i].Normalized());
    for (std::size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const int node = tri[t * 3 + k];
            if (!wrong[static_cast<std::size_t>(node)] || !against(node, t)) continue;
            const gp_Pnt p = node_point(face, node);
            const int copy = static_cast<int>(face.nodes.size() / 3);
            face.nodes.insert(face.nodes.end(), {p.X(), p.Y(), p.Z()});
            face.normals.insert(face.normals.end(), {unit[t].X(), unit[t].Y(), unit[t].Z()});
            tri[t * 3 + k] = copy;
        }
}

// The points where a degenerate edge of the face ends at a vertex that an
// edge of the face other than a seam or a degenerate edge also ends at
// (millimetres, located).
std::vector<gp_Pnt> repair_closures(const TopoDS_Face& face) {
    std::vector<TopoDS_Vertex> degenerate_ends;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (!BRep_Tool::Degenerated(edge)) continue;
        for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next())
            degenerate_ends.push_back(TopoDS::Vertex(v.Current()));
    }
    std::vector<gp_Pnt> closures;
    if (degenerate_ends.empty()) return closures;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
        for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next())
            for (const TopoDS_Vertex& end : degenerate_ends)
                if (end.IsSame(v.Current())) closures.push_back(BRep_Tool::Pnt(end));
    }
    return closures;
}

// The mesh of one face of the meshed copy: false when it has no triangle.
bool facet_face(const TopoDS_Face& face, FacetFace* out) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
    if (mesh.IsNull() || mesh->NbTriangles() == 0 || mesh->NbNodes() == 0) return false;
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    const int node_count = mesh->NbNodes(), triangle_count = mesh->NbTriangles();
    const std::size_t nodes = static_cast<std::size_t>(node_count);

    out->nodes.resize(nodes * 3);
    const gp_Trsf& move = location.Transformation();
    for (std::size_t i = 0; i < nodes; ++i) {
        const gp_Pnt p = mesh->Node(static_cast<int>(i) + 1).Transformed(move);
        out->nodes[i * 3] = p.X() / kMillimetresPerMetre;
        out->nodes[i * 3 + 1] = p.Y() / kMillimetresPerMetre;
        out->nodes[i * 3 + 2] = p.Z() / kMillimetresPerMetre;
    }

    // Where a degenerate edge closes the face at a vertex its other edges
    // meet at (as a face repair closes a sphere's pole between two
    // meridians), the mesher leaves a triangle with two corners there: it
    // has no area and no normal, and is left out, which leaves the mesh as
    // closed as it was. The degenerate edges completion or the primitives
    // make (at a vertex only a seam reaches) are meshed as they always were.
    const std::vector<gp_Pnt> closures = repair_closures(face);
    auto collapsed_at_closure = [&](int i, int j) {
        const double* p = &out->nodes[static_cast<std::size_t>(i) * 3];
        const double* q = &out->nodes[static_cast<std::size_t>(j) * 3];
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) return false;
        const gp_Pnt at(p[0] * kMillimetresPerMetre, p[1] * kMillimetresPerMetre, p[2] * kMillimetresPerMetre);
        for (const gp_Pnt& closure : closures)
            if (closure.Distance(at) <= kClosureDistance) return true;
        return false;
    };
    out->triangles.reserve(static_cast<std::size_t>(triangle_count) * 3);
    for (int t = 0; t < triangle_count; ++t) {
        int a = 0, b = 0, c = 0;
        mesh->Triangle(t + 1).Get(a, b, c);
        if (a < 1 || b < 1 || c < 1 || a > node_count || b > node_count || c > node_count) return false;
        if (reversed) std::swap(b, c);
        if (!closures.empty() && (collapsed_at_closure(a - 1, b - 1) || collapsed_at_closure(b - 1, c - 1) ||
                                  collapsed_at_closure(c - 1, a - 1)))
            continue;
        out->triangles.push_back(a - 1);
        out->triangles.push_back(b - 1);
        out->triangles.push_back(c - 1);
    }
    drop_triangles_without_area(*out);

    // Normals from the surface where it has one.
    out->normals.resize(nodes * 3);
    std::vector<std::size_t> singular;
    TopLoc_Location surface_location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, surface_location);
    if (!surface.IsNull() && mesh->HasUVNodes()) {
        const gp_Trsf& turn = surface_location.Transformation();
        for (std::size_t i = 0; i < nodes; ++i) {
            const gp_Pnt2d uv = mesh->UVNode(static_cast<int>(i) + 1);
            gp_Pnt at;
            gp_Vec du, dv;
            surface->D1(uv.X(), uv.Y(), at, du, dv);
            gp_Vec n = du.Crossed(dv);
            if (!normal_defined(du, dv, n)) {
                singular.push_back(i);
                continue;
            }
            n.Normalize();
            n.Transform(turn);
            if (reversed) n.Reverse();
            out->normals[i * 3] = n.X();
            out->normals[i * 3 + 1] = n.Y();
            out->normals[i * 3 + 2] = n.Z();
        }
    } else {
        for (std::size_t i = 0; i < nodes; ++i) singular.push_back(i);
    }
    if (!singular.empty()) triangle_normals(*out, singular);
    turn_normals_to_their_triangles(*out);
    return !out->triangles.empty();
}

int facet_body(int body, const FacetOptions& options, FacetBody* out) {
    if (!std::isfinite(options.chordal_deviation) || !std::isfinite(options.angle)) return KI_bad_value;
    const TopologyData* data = nullptr;
    if (int code = find_body(body, &data)) return code;
    const int type = data->extras ? data->extras->body_type : 0;
    if (type == KI_body_wire || type == KI_body_acorn) return KI_no_errors;

    std::shared_ptr<const CompletedBody> completed;
    if (int code = complete_body(body, &completed)) return code;

    IMeshTools_Parameters parameters;
    parameters.Deflection = deviation_for(completed->shape, options.chordal_deviation);
    parameters.Angle = options.angle > 0.0 ? std::max(kLeastAngle, options.angle) : kDefaultAngle;
    parameters.InParallel = Standard_False;
    parameters.Relative = Standard_False;

    // The mesher writes its triangles into the faces: it meshes a copy.
    const std::shared_ptr<const CompletedBody> copy = copy_completed(*completed);

    // The faces whose edges lie off their surfaces stay out of the mesher:
    // it meshes the body's other faces (sharing their edges as in the body).
    std::set<int> off_surface;
    for (int tag : body_entities(body)) {
        const TopologyData* face = nullptr;
        if (find_topology(tag, &face, KI_class_face) != KI_no_errors) continue;
        const TopoDS_Shape* copied = copy->find(tag);
        if (copied && edges_off_surface(TopoDS::Face(*copied), parameters.Deflection)) off_surface.insert(tag);
    }
    TopoDS_Shape meshed_shape = copy->shape;
    if (!off_surface.empty()) {
        BRep_Builder builder;
        TopoDS_Compound kept;
        builder.MakeCompound(kept);
        for (int tag : body_entities(body)) {
            const TopologyData* face = nullptr;
            if (find_topology(tag, &face, KI_class_face) != KI_no_errors || off_surface.count(tag)) continue;
            if (const TopoDS_Shape* copied = copy->find(tag)) builder.Add(kept, *copied);
        }
        meshed_shape = kept;
    }

    Handle(AbortProgress) progress = new AbortProgress();
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(meshed_shape);
    mesher.ChangeParameters() = parameters;
    mesher.Perform(progress->Start());
    if (int code = stop_requested()) return code;

    FacetBody result;
    for (int tag : body_entities(body)) {
        const TopologyData* face = nullptr;
        if (find_topology(tag, &face, KI_class_face) != KI_no_errors) continue;
        if (off_surface.count(tag)) {
            ++result.unmeshed_faces;
            ++result.off_surface_faces;
            continue;
        }
        const TopoDS_Shape* copied = copy->find(tag);
        if (!copied) {
            // A sheet's face without a surface that completion left out is
            // the back of a lamina: its front face draws both sides.
            if (!face->geometry && type == KI_body_sheet) continue;
            ++result.unmeshed_faces;
            continue;
        }
        // The face's normal runs along its surface's when it is of the same
        // sense (the graph's, whichever way the shape's faces lie).
        const TopAbs_Orientation way = face->same_sense ? TopAbs_FORWARD : TopAbs_REVERSED;
        FacetFace meshed;
        meshed.face = tag;
        if (!facet_face(TopoDS::Face(copied->Oriented(way)), &meshed)) {
            ++result.unmeshed_faces;
            continue;
        }
        result.faces.push_back(std::move(meshed));
    }
    *out = std::move(result);
    return KI_no_errors;
}

}  // namespace

int pk_facet_body(int body, const FacetOptions& options, FacetBody* out) {
    auto work = [&]() -> int {
        if (!out) return KI_null_argument;
        *out = FacetBody();
        return facet_body(body, options, out);
    };
    return guarded("pk_facet_body", work);
}

}  // namespace pk_layer
