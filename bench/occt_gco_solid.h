// The Open CASCADE side of the benchmarks that heal our solids beside Open
// CASCADE's fixes: one of our B-rep solids built as Open CASCADE faces or an
// Open CASCADE solid (the caller rebuilds its edge curves and face
// surfaces), ShapeFix_Shape, and the
// largest edge gap measured the same way on the Open CASCADE shape and on
// ours.
#ifndef KW_BENCH_OCCT_GCO_SOLID_H
#define KW_BENCH_OCCT_GCO_SOLID_H

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Surface.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

// The faces of the solid whose vertex, edge and face slots are listed
// (vertices, edges, faces of b) as Open CASCADE faces (*out_faces, in face
// order, each turned as its face) with their edges (*out_edges, by our edge
// id): one vertex and one edge per GCO vertex and edge, shared by the faces;
// each face on its surface with its loops as wires. No parameter curves: the
// healing makes them. curve(b, id, &curve, &t0, &t1) gives an edge curve
// over the range of its ends and surface(b, id) a face surface (null when it
// cannot). *mismatch grows to the largest distance between the two sides'
// edge curves, sampled at 11 fractions of their ranges. False when a slot is
// not of its kind, a curve or surface cannot be rebuilt, or a face uses an
// edge not listed.
template <class Curve, class Surface>
bool occt_gco_faces(const gco_block& b, const std::vector<int32_t>& vertices, const std::vector<int32_t>& edges,
                    const std::vector<int32_t>& faces, Curve curve, Surface surface,
                    std::vector<TopoDS_Face>* out_faces, std::map<int32_t, TopoDS_Edge>* out_edges,
                    double* mismatch) {
    BRep_Builder builder;
    std::map<int32_t, TopoDS_Vertex> V;
    for (int32_t id : vertices) {
        const gco_vertex* v = slot_object<gco_vertex>(b.gco_data, id, GCO_VERTEX);
        if (v == nullptr) return false;
        TopoDS_Vertex made;
        builder.MakeVertex(made, gp_Pnt(v->org[0], v->org[1], v->org[2]), 1e-7);
        V[id] = made;
    }
    std::map<int32_t, TopoDS_Edge>& E = *out_edges;
    for (int32_t id : edges) {
        const gco_edge* e = slot_object<gco_edge>(b.gco_data, id, GCO_EDGE);
        if (e == nullptr || !V.count(e->vertid[0]) || !V.count(e->vertid[1])) return false;
        Handle(Geom_Curve) c;
        double t0 = 0, t1 = 0;
        if (!curve(b, e->curvid, &c, &t0, &t1)) return false;
        for (int i = 0; i <= 10; ++i) {
            const double ours = i / 10.0;
            double p[3];
            if (eval_gco_curve(b.gco_data, e->curvid, 1, &ours, 1, p) != 0) return false;
            *mismatch = std::max(*mismatch, c->Value(t0 + (t1 - t0) * i / 10.0).Distance(gp_Pnt(p[0], p[1], p[2])));
        }
        TopoDS_Edge made;
        builder.MakeEdge(made, c, 1e-7);
        builder.Add(made, V[e->vertid[0]].Oriented(TopAbs_FORWARD));
        builder.Add(made, V[e->vertid[1]].Oriented(TopAbs_REVERSED));
        builder.Range(made, t0, t1);
        E[id] = made;
    }
    for (int32_t id : faces) {
        const gco_face* f = slot_object<gco_face>(b.gco_data, id, GCO_FACE);
        if (f == nullptr) return false;
        const Handle(Geom_Surface) s = surface(b, f->surfid);
        if (s.IsNull()) return false;
        TopoDS_Face F;
        builder.MakeFace(F, s, 1e-7);
        int at = 0;
        for (int l = 0; l < f->ndom; ++l) {
            TopoDS_Wire W;
            builder.MakeWire(W);
            for (int k = 0; k < f->nedges[l]; ++k, ++at) {
                if (!E.count(f->edgeptr[at])) return false;
                const TopoDS_Edge& edge = E[f->edgeptr[at]];
                builder.Add(W, f->direction[at] > 0 ? edge : TopoDS::Edge(edge.Reversed()));
            }
            W.Closed(Standard_True);
            builder.Add(F, W);
        }
        out_faces->push_back(TopoDS::Face(f->dirn < 0 ? F.Reversed() : F));
    }
    return true;
}

// The same solid as one Open CASCADE solid of one shell of those faces.
template <class Curve, class Surface>
bool occt_gco_solid(const gco_block& b, const std::vector<int32_t>& vertices, const std::vector<int32_t>& edges,
                    const std::vector<int32_t>& faces, Curve curve, Surface surface, TopoDS_Shape* out,
                    double* mismatch) {
    std::vector<TopoDS_Face> F;
    std::map<int32_t, TopoDS_Edge> E;
    if (!occt_gco_faces(b, vertices, edges, faces, curve, surface, &F, &E, mismatch)) return false;
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Face& face : F) builder.Add(shell, face);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    *out = solid;
    return true;
}

// A two-point string as a line from its first point, over 0 to the
// string's length; false for another string or one of length 0.
inline bool occt_string_line(const gco_string* s, Handle(Geom_Curve)* curve, double* t0, double* t1) {
    if (s->num_sections != 1 || s->sections[0].num_points != 2) return false;
    const double* P = s->sections[0].points;
    const gp_Vec d(P[3] - P[0], P[4] - P[1], P[5] - P[2]);
    if (d.Magnitude() <= 0) return false;
    *curve = new Geom_Line(gp_Pnt(P[0], P[1], P[2]), gp_Dir(d));
    *t0 = 0;
    *t1 = d.Magnitude();
    return true;
}

// The largest distance of the listed edges' curves (11 samples, by our
// evaluator) from the surfaces of their faces, rebuilt by surface(b, id) and
// projected on with GeomAPI_ProjectPointOnSurf, as on Open CASCADE's side;
// -1 when a face, a surface, a sample or a projection is missing.
template <class Surface>
double our_edges_projected_gap(const gco_block& b, const std::vector<int32_t>& edges, Surface surface) {
    double worst = 0;
    for (int32_t id : edges) {
        const gco_edge* e = slot_object<gco_edge>(b.gco_data, id, GCO_EDGE);
        if (e == nullptr) return -1;
        for (int f = 0; f < e->nface; ++f) {
            const gco_face* face = slot_object<gco_face>(b.gco_data, e->faceid[f], GCO_FACE);
            if (face == nullptr) return -1;
            const Handle(Geom_Surface) s = surface(b, face->surfid);
            if (s.IsNull()) return -1;
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                double p[3];
                if (eval_gco_curve(b.gco_data, e->curvid, 1, &t, 1, p) != 0) return -1;
                GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p[0], p[1], p[2]), s);
                if (projection.NbPoints() == 0) return -1;
                worst = std::max(worst, projection.LowerDistance());
            }
        }
    }
    return worst;
}

// ShapeFix_Shape at precision 1e-7 with the given largest tolerance.
inline TopoDS_Shape occt_shape_fix(const TopoDS_Shape& shape, double max_tolerance) {
    ShapeFix_Shape fix(shape);
    fix.SetPrecision(1e-7);
    fix.SetMaxTolerance(max_tolerance);
    fix.Perform();
    return fix.Shape();
}

// The largest distance of an edge curve (11 samples) from the surfaces of
// its faces, and the largest edge tolerance (*tolerance grows to it); 1e9
// when a sample cannot be projected.
inline double occt_largest_gap(const TopoDS_Shape& shape, double* tolerance) {
    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces_of);
    double worst = 0;
    for (int i = 1; i <= faces_of.Extent(); ++i) {
        const TopoDS_Edge& E = TopoDS::Edge(faces_of.FindKey(i));
        *tolerance = std::max(*tolerance, BRep_Tool::Tolerance(E));
        if (BRep_Tool::Degenerated(E)) continue;
        double t0 = 0, t1 = 0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(E, t0, t1);
        if (c.IsNull()) continue;
        for (TopTools_ListIteratorOfListOfShape it(faces_of.FindFromIndex(i)); it.More(); it.Next()) {
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(it.Value()));
            for (int k = 0; k <= 10; ++k) {
                GeomAPI_ProjectPointOnSurf projection(c->Value(t0 + (t1 - t0) * k / 10.0), surface);
                if (projection.NbPoints() == 0) return 1e9;
                worst = std::max(worst, projection.LowerDistance());
            }
        }
    }
    return worst;
}

#endif
