// The reference side's face of a grid cell in the sewing benchmarks: an Open
// CASCADE face on the bilinear B-spline patch through the cell's four
// corners, over the patch's whole (u, v) square 0 .. 1.
#ifndef KW_BENCH_OCCT_BILINEAR_FACE_H
#define KW_BENCH_OCCT_BILINEAR_FACE_H

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

// GCC's array-bounds check misreads Open CASCADE's 2D array indexing once
// it is inlined (the indices are 1 and 2 of a 1 .. 2 array).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
// p00 at (u, v) = (0, 0), p10 at (1, 0), p01 at (0, 1), p11 at (1, 1).
inline TopoDS_Face occt_bilinear_face(const double p00[3], const double p10[3], const double p01[3],
                                      const double p11[3]) {
    // Made once, as each grid of faces made them once before its loop.
    static const TColStd_Array1OfReal knots = [] {
        TColStd_Array1OfReal k(1, 2);
        k(1) = 0.0;
        k(2) = 1.0;
        return k;
    }();
    static const TColStd_Array1OfInteger mults = [] {
        TColStd_Array1OfInteger m(1, 2);
        m(1) = 2;
        m(2) = 2;
        return m;
    }();
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(p00[0], p00[1], p00[2]);
    poles(2, 1) = gp_Pnt(p10[0], p10[1], p10[2]);
    poles(1, 2) = gp_Pnt(p01[0], p01[1], p01[2]);
    poles(2, 2) = gp_Pnt(p11[0], p11[1], p11[2]);
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
    return BRepBuilderAPI_MakeFace(s, 0.0, 1.0, 0.0, 1.0, 1e-7).Face();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
