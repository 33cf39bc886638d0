// The Open CASCADE side of the benchmarks over mixed solids: boxes of side 10,
// cylinders of radius 5 and height 3, and 8 x 6 x 4 blocks whose edge along x
// at y = 6, z = 4 is rounded by 1.5 — the shapes of the test-only cube,
// psurface cylinder and fillet block our side appends. Cylinders and rounded
// blocks are in NURBS form, as ours are psurfaces.
#ifndef KW_BENCH_OCCT_MIXED_SOLIDS_H
#define KW_BENCH_OCCT_MIXED_SOLIDS_H

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

inline TopoDS_Shape occt_nurbs_form(const TopoDS_Shape& shape) {
    return BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
}

// An 8 x 6 x 4 block (from the origin) with one top edge rounded by 1.5, as
// Open CASCADE's fillet makes it: the edge along x at y = 6 (along_x), else
// the edge along y at x = 8.
inline TopoDS_Shape occt_filleted_block(bool along_x) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(8.0, 6.0, 4.0).Shape();
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        Standard_Real f = 0, l = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, f, l);
        const gp_Pnt m = curve->Value(0.5 * (f + l));
        const bool picked = std::fabs((along_x ? m.Y() - 6.0 : m.X() - 8.0)) < 1e-9 && std::fabs(m.Z() - 4.0) < 1e-9;
        if (picked) fillet.Add(1.5, edge);
    }
    return fillet.Shape();
}

// boxes, then cylinders, then fillet blocks, in that order.
inline std::vector<TopoDS_Shape> occt_mixed_solids(int boxes, int cylinders, int fillet_blocks) {
    std::vector<TopoDS_Shape> s;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    const TopoDS_Shape cylinder = occt_nurbs_form(BRepPrimAPI_MakeCylinder(5.0, 3.0).Shape());
    // The edge along x at y = 6, z = 4, as on our fillet block.
    const TopoDS_Shape rounded = occt_nurbs_form(occt_filleted_block(true));
    for (int k = 0; k < boxes; ++k) s.push_back(box);
    for (int k = 0; k < cylinders; ++k) s.push_back(cylinder);
    for (int k = 0; k < fillet_blocks; ++k) s.push_back(rounded);
    return s;
}

#endif
