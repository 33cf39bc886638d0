// Open CASCADE side of the kernel layer: a shape modification that puts new
// surfaces on chosen faces (BRepTools_Modification for BRepTools_Modifier).
// Internal to src/platform/pk/ and included only by its .cpp files.
#ifndef KW_PLATFORM_PK_PK_FACE_SURFACES_H
#define KW_PLATFORM_PK_PK_FACE_SURFACES_H

#include <BRepTools_Modification.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>

namespace pk_layer {

// Puts the surfaces given with put() on their faces, at each face's own
// location and tolerance, wires and faces unturned; edges, vertices and the
// other faces stay as they are. What a changed face's edges get as their
// (u, v) curves on the new surface is the deriving class's NewCurve2d.
class FaceSurfaces : public BRepTools_Modification {
public:
    void put(const TopoDS_Face& face, const Handle(Geom_Surface)& surface) { surfaces_.Bind(face, surface); }
    bool empty() const { return surfaces_.IsEmpty(); }
    // The new surface of a face, null when it keeps its own.
    const Handle(Geom_Surface)* surface_of(const TopoDS_Face& face) const { return surfaces_.Seek(face); }

    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface)& surface, TopLoc_Location& location,
                                Standard_Real& tolerance, Standard_Boolean& reverse_wires,
                                Standard_Boolean& reverse_face) override {
        const Handle(Geom_Surface)* found = surfaces_.Seek(face);
        if (!found) return Standard_False;
        BRep_Tool::Surface(face, location);
        surface = *found;
        tolerance = BRep_Tool::Tolerance(face);
        reverse_wires = Standard_False;
        reverse_face = Standard_False;
        return Standard_True;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge&, Handle(Geom_Curve)&, TopLoc_Location&, Standard_Real&) override {
        return Standard_False;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }

    Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override {
        return Standard_False;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& first, const TopoDS_Face& second,
                             const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override {
        return BRep_Tool::Continuity(edge, first, second);
    }

private:
    NCollection_DataMap<TopoDS_Shape, Handle(Geom_Surface), TopTools_ShapeMapHasher> surfaces_;
};

}  // namespace pk_layer

#endif
