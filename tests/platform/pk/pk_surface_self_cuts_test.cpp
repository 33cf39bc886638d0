// The self-cut test of a surface (the body check's 13805, and
// PK_SURF_find_self_int) on single bilinear patches: such a patch never
// cuts itself, so no pair of its cells goes to Open CASCADE's surface
// intersection.
// The patches are the lateral faces the linear-sweep converter made of
// prisms swept nearly along their contour planes: parallelograms whose
// poles, read from single-precision reals, are flat only to a tenth of a
// micron or so, which the planarity test does not take as flat.
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include "platform/pk/pk_geometry.h"

namespace {

// A patch's four poles (millimetres), (1, 1), (1, 2), (2, 1), (2, 2), and
// the (u, v) box it is tested over.
struct SelfCutPatch {
    const char* name;
    gp_Pnt poles[4];
    double u0, u1, v0, v1;
};

Handle(Geom_BSplineSurface) self_cut_bilinear(const SelfCutPatch& patch) {
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = patch.poles[0];
    poles(1, 2) = patch.poles[1];
    poles(2, 1) = patch.poles[2];
    poles(2, 2) = patch.poles[3];
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(2);
    return new Geom_BSplineSurface(poles, knots, knots, multiplicities, multiplicities, 1, 1);
}

const SelfCutPatch kSelfCutPatches[] = {
    {"shallow",
     {gp_Pnt(47.9992523, 100.877823, 0.914382935), gp_Pnt(4888.03537, 10272.5254, 93.1092834),
      gp_Pnt(95.9992523, 100.877823, 0.914382935), gp_Pnt(4936.03537, 10272.5254, 93.1092834)},
     0.0, 1.0, 0.0, 1.0},
    {"steep",
     {gp_Pnt(61, 32, 0), gp_Pnt(5149.74199, 10300.1776, 11095.113), gp_Pnt(0.08984375, 0.35546875, 0),
      gp_Pnt(5088.83183, 10268.533, 11095.113)},
     0.0, 1.0, 0.0, 1.0},
    {"second region",
     {gp_Pnt(299.996094, -0.00390625, 0), gp_Pnt(4945.38411, 9762.57817, 10548.8),
      gp_Pnt(347.996094, -0.00390625, 0), gp_Pnt(4993.38411, 9762.57817, 10548.8)},
     0.0, 1.0, 0.0, 1.0},
};

TEST(PkSurfaceSelfCuts, ABilinearPatchGivesNoCellsToTheIntersection) {
    for (const SelfCutPatch& patch : kSelfCutPatches) {
        SCOPED_TRACE(patch.name);
        const Handle(Geom_BSplineSurface) surface = self_cut_bilinear(patch);
        gp_Pnt where;
        int intersections = -1;
        EXPECT_FALSE(
            pk_layer::surface_cuts_itself(surface, patch.u0, patch.u1, patch.v0, patch.v1, &where, &intersections));
        EXPECT_EQ(intersections, 0);
    }
}

// The same patch as a Bezier surface, and a twisted one (a hyperbolic
// paraboloid, clearly not flat): neither cuts itself, and neither is
// intersected cell by cell.
TEST(PkSurfaceSelfCuts, BezierAndTwistedBilinearPatchesDoNotCutThemselves) {
    TColgp_Array2OfPnt twisted(1, 2, 1, 2);
    twisted(1, 1) = gp_Pnt(0, 0, 0);
    twisted(1, 2) = gp_Pnt(0, 10, 0);
    twisted(2, 1) = gp_Pnt(10, 0, 0);
    twisted(2, 2) = gp_Pnt(10, 10, 8);
    TColgp_Array2OfPnt parallelogram(1, 2, 1, 2);
    for (int k = 0; k < 4; ++k) parallelogram(1 + k / 2, 1 + k % 2) = kSelfCutPatches[0].poles[k];
    for (const TColgp_Array2OfPnt* poles : {&twisted, &parallelogram}) {
        const Handle(Geom_BezierSurface) surface = new Geom_BezierSurface(*poles);
        gp_Pnt where;
        int intersections = -1;
        EXPECT_FALSE(pk_layer::surface_cuts_itself(surface, 0.0, 1.0, 0.0, 1.0, &where, &intersections));
        EXPECT_EQ(intersections, 0);
    }
}

// A rational surface of degree 1 whose poles all but two lie at one point
// (from a fuzz input): its normal vanishes over most of it, where Open
// CASCADE's planarity test asks for it and throws. The test still answers,
// from the surface's cells: half of the surface collapses onto the segment
// between the point and the pole (-250000, 125000, 125000), which its other
// half also covers, so its cells meet along that line.
TEST(PkSurfaceSelfCuts, ASurfaceWhoseNormalVanishesStillGetsAnAnswer) {
    const gp_Pnt p(125000, 125000, 125000);
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    poles.Init(p);
    poles(1, 2) = gp_Pnt(-250000, 125000, 125000);
    poles(1, 3) = gp_Pnt(125000, 125000, 390.625);
    TColStd_Array2OfReal weights(1, 3, 1, 3);
    weights.Init(0.695312);
    weights(1, 2) = 0.820312;
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0.0;
    knots(2) = 1.0;
    knots(3) = 2.0;
    TColStd_Array1OfInteger multiplicities(1, 3);
    multiplicities(1) = 2;
    multiplicities(2) = 1;
    multiplicities(3) = 2;
    const Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, weights, knots, knots, multiplicities, multiplicities, 1, 1);
    gp_Pnt where;
    bool cuts = false;
    EXPECT_NO_THROW(cuts = pk_layer::surface_cuts_itself(surface, 0.0, 2.0, 0.0, 2.0, &where));
    EXPECT_TRUE(cuts);
}

}  // namespace
