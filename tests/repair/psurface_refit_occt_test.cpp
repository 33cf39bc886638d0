// The psurface knot insertion and degree raising of the edge refits beside
// Open CASCADE's Geom_BSplineSurface::InsertUKnot, InsertVKnot and
// IncreaseDegree on the same surface: the same control nets, and the same
// points at 100 parameters, within 1e-12 of the surface's size.
#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <vector>

#include "gco/objects/psurface.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_eval.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace psurface_refit_occt_tests {

// Builds the Open CASCADE twin of a psurface, which the tests then refine in step with the
// original. It has to be taken before the psurface is changed, because it is a separate copy and
// follows no later edit.
Handle(Geom_BSplineSurface) to_occt(const gco_psurface* s) {
    TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
    TColStd_Array2OfReal weights(1, s->ncols, 1, s->nrows);
    for (int j = 0; j < s->nrows; ++j)
        for (int i = 0; i < s->ncols; ++i) {
            const double* q = s->rows[j] + 4 * i;
            // Control points are relative to the origin, so it is added. They go in undivided by
            // the weight, as Open CASCADE also keeps poles and weights apart.
            poles(i + 1, j + 1) = gp_Pnt(q[0] + s->origin[0], q[1] + s->origin[1], q[2] + s->origin[2]);
            weights(i + 1, j + 1) = s->rational > 0 ? q[3] : 1.0;
        }
    psurface_knot_view view;
    EXPECT_EQ(psurface_knot_view_init(s, false, &view), 0);
    // Turns a flat knot vector into distinct values with multiplicities. Only the last value is
    // compared, which relies on the knots being in rising order.
    auto distinct = [](const double* k, int n, std::vector<double>* values, std::vector<int>* mults) {
        for (int i = 0; i < n; ++i) {
            if (!values->empty() && std::fabs(values->back() - k[i]) < 1e-12) ++mults->back();
            else values->push_back(k[i]), mults->push_back(1);
        }
        // The psurface stores one knot fewer at each end than Open CASCADE counts. For degree 2
        // and three poles, 0 0 1 1 gives multiplicities 2 and 2, raised to 3 and 3; their sum of 6
        // is poles + degree + 1, as the constructor demands.
        ++mults->front();
        ++mults->back();
    };
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    distinct(view.u, view.nu, &uk, &um);
    distinct(view.v, view.nv, &vk, &vm);
    TColStd_Array1OfReal UK(1, static_cast<int>(uk.size())), VK(1, static_cast<int>(vk.size()));
    TColStd_Array1OfInteger UM(1, static_cast<int>(um.size())), VM(1, static_cast<int>(vm.size()));
    for (size_t k = 0; k < uk.size(); ++k) UK(static_cast<int>(k) + 1) = uk[k], UM(static_cast<int>(k) + 1) = um[k];
    for (size_t k = 0; k < vk.size(); ++k) VK(static_cast<int>(k) + 1) = vk[k], VM(static_cast<int>(k) + 1) = vm[k];
    return new Geom_BSplineSurface(poles, weights, UK, VK, UM, VM, s->udegree, s->vdegree);
}

// Same net (poles and weights) and the same points at 10 x 10 parameters.
void expect_same(gco_block& block, int32_t id, const Handle(Geom_BSplineSurface)& ref, double size) {
    const gco_psurface* s = object<gco_psurface>(block, id);
    // The net sizes must agree before the loop below asks the reference for poles by index. A
    // failure here leaves this function only, not the calling test.
    ASSERT_EQ(s->ncols, ref->NbUPoles());
    ASSERT_EQ(s->nrows, ref->NbVPoles());
    EXPECT_EQ(s->udegree, ref->UDegree());
    EXPECT_EQ(s->vdegree, ref->VDegree());
    for (int j = 0; j < s->nrows; ++j)
        for (int i = 0; i < s->ncols; ++i) {
            const double* q = s->rows[j] + 4 * i;
            const gp_Pnt P = ref->Pole(i + 1, j + 1);
            EXPECT_NEAR(q[0] + s->origin[0], P.X(), 1e-12 * size);
            EXPECT_NEAR(q[1] + s->origin[1], P.Y(), 1e-12 * size);
            EXPECT_NEAR(q[2] + s->origin[2], P.Z(), 1e-12 * size);
            // Weights have no length, so their tolerance is not scaled by the size.
            EXPECT_NEAR(s->rational > 0 ? q[3] : 1.0, ref->Weight(i + 1, j + 1), 1e-12);
        }
    double u0, u1, v0, v1;
    ref->Bounds(u0, u1, v0, v1);
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            // Dividing by 9 puts the first and last of the ten samples on the bounds themselves.
            const double uv[2] = {u0 + (u1 - u0) * a / 9.0, v0 + (v1 - v0) * b / 9.0};
            double out[3];
            ASSERT_EQ(eval_gco_surface(block.gco_data, id, 1, uv, out), 0);
            const gp_Pnt P = ref->Value(uv[0], uv[1]);
            EXPECT_NEAR(out[0], P.X(), 1e-12 * size);
            EXPECT_NEAR(out[1], P.Y(), 1e-12 * size);
            EXPECT_NEAR(out[2], P.Z(), 1e-12 * size);
        }
}

class PsurfaceRefitOcct : public ::testing::Test {
protected:
    void SetUp() override {
        // The rational side of a cylinder of radius 3 and height 5.
        cylinder_ = append_psurface_cylinder(&block_, 3.0, 5.0);
        id_ = cylinder_.surfaces[0];
        // Unequal treatment of the weights would go unnoticed on a polynomial surface, so the
        // fixture insists on a rational one.
        ASSERT_GT(object<gco_psurface>(block_, id_)->rational, 0);
    }
    void TearDown() override { free_gco_block(&block_); }
    gco_block block_ = make_test_block(32);
    TestSolid cylinder_;
    int32_t id_ = -1;
    // The diameter of the cylinder, the length by which the 1e-12 tolerance is scaled.
    const double size_ = 6.0;
};

TEST_F(PsurfaceRefitOcct, KnotsInUAndVAsInsertUKnotAndInsertVKnot) {
    Handle(Geom_BSplineSurface) ref = to_occt(object<gco_psurface>(block_, id_));
    gco_psurface* s = object<gco_psurface>(block_, id_);
    const double u[2] = {0.3, 0.55};
    // One copy of 0.3 and two of 0.55; two is the full degree in u, the highest multiplicity an
    // interior knot may have.
    const int32_t mu[2] = {1, 2};
    ASSERT_EQ(insert_psurface_knots_u(&s, u, mu, 2), 0);
    // The insertion takes the address of s and may hand back another psurface. The slot must name
    // it, because expect_same looks the surface up by id.
    block_.gco_data[id_].entity = s;
    ref->InsertUKnot(0.3, 1, 1e-15);
    ref->InsertUKnot(0.55, 2, 1e-15);
    expect_same(block_, id_, ref, size_);
    const double v[1] = {0.4};
    const int32_t mv[1] = {1};
    ASSERT_EQ(insert_psurface_knots_v(&s, v, mv, 1), 0);
    block_.gco_data[id_].entity = s;
    ref->InsertVKnot(0.4, 1, 1e-15);
    // The v knot goes into the surface already refined in u, so this compares the result of both
    // insertions.
    expect_same(block_, id_, ref, size_);
}

TEST_F(PsurfaceRefitOcct, DegreeRaisingAsIncreaseDegree) {
    Handle(Geom_BSplineSurface) ref = to_occt(object<gco_psurface>(block_, id_));
    gco_psurface* s = object<gco_psurface>(block_, id_);
    // The second argument picks the direction, 1 for u and 2 for v, and the third is the number of
    // degrees to add. IncreaseDegree takes the final degrees instead: 2 + 1 = 3 in u.
    ASSERT_EQ(elevate_psurface_degree(s, 1, 1), 0);
    ref->IncreaseDegree(3, ref->VDegree());
    expect_same(block_, id_, ref, size_);
    ASSERT_EQ(elevate_psurface_degree(s, 2, 2), 0);
    // Adding two degrees in v takes it from 1 to 3. The slot is not set again, as this call works
    // on s in place.
    ref->IncreaseDegree(3, 3);
    expect_same(block_, id_, ref, size_);
}

TEST(PsurfaceRefitOcctPolynomial, ABilinearPatchRaisedAndRefinedAsOpenCascadeDoes) {
    gco_block block = make_test_block(8);
    // The four corners do not lie in one plane, so the patch is truly bilinear.
    const int32_t id = append_gap_psurface(&block, 1, 1, 2, 2, {{0, 0, 0}, {4, 0, 1}, {0, 3, 0.5}, {4, 3.5, 0}});
    Handle(Geom_BSplineSurface) ref = to_occt(object<gco_psurface>(block, id));
    gco_psurface* s = object<gco_psurface>(block, id);
    ASSERT_EQ(elevate_psurface_degree(s, 1, 2), 0);
    ref->IncreaseDegree(3, 1);
    expect_same(block, id, ref, 5.0);
    // Three knots only 0.001 apart must stay distinct. They go in with one call here and one at a
    // time on the reference, and both ways have to give the same net.
    const double u[3] = {0.7, 0.701, 0.702};
    const int32_t once[3] = {1, 1, 1};
    ASSERT_EQ(insert_psurface_knots_u(&s, u, once, 3), 0);
    block.gco_data[id].entity = s;
    for (double x : u) ref->InsertUKnot(x, 1, 1e-15);
    expect_same(block, id, ref, 5.0);
    free_gco_block(&block);
}

}  // namespace psurface_refit_occt_tests
