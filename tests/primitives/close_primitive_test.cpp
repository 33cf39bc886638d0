// The close primitive: a tube psurface capped at its planar ends (split route,
// closed in u or in v), an open patch closed by caps on its planar curved
// sides and base planes over its straight ones (whole route), the refusals
// that give the surface usage 'n' back, and the face builders' own checks.
// Volumes are measured on the facetted block, independently of the builders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "primitives/brep_linkage.h"
#include "primitives/close_faces.h"
#include "primitives/close_primitive.h"
#include "primitives/primitive_kinds.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

using primitive_kinds::ContourFrame;

// A NURBS net of ncols x nrows points (x, y, z per point, row after row) on
// clamped Bezier knots of the degrees, at the given origin.
gco_psurface* close_test_net(int udeg, int vdeg, int ncols, int nrows, const std::vector<double>& xyz,
                             const double origin[3]) {
    std::vector<double> points;
    for (size_t k = 0; k < xyz.size(); k += 3) points.insert(points.end(), {xyz[k], xyz[k + 1], xyz[k + 2], 1.0});
    auto knots = [](int degree, int n) {
        std::vector<double> t;
        for (int i = 0; i < degree; ++i) t.push_back(0.0);
        for (int s = 1; s < (n - 1) / degree; ++s)
            for (int i = 0; i < degree; ++i) t.push_back(s);
        for (int i = 0; i < degree; ++i) t.push_back((n - 1) / degree);
        return t;
    };
    const std::vector<double> u = knots(udeg, ncols), v = knots(vdeg, nrows);
    return create_psurface(802, udeg, vdeg, ncols, nrows, points.data(), 0.0, u.data(), v.data(), origin, 0, 0, 0, 0, 0,
                           0, 0);
}

// The tube of close_tube_surface with its rows and columns exchanged: closed
// in v, u running along the axis.
gco_psurface* close_test_tube_in_v(const ContourFrame& f, double r, double l) {
    gco_psurface* tube = primitive_kinds::close_tube_surface(f, r, l);
    std::vector<double> xyz;
    for (int c = 0; c < tube->ncols; ++c)
        for (int row = 0; row < tube->nrows; ++row)
            for (int i = 0; i < 3; ++i) xyz.push_back(tube->rows[row][4 * c + i]);
    gco_psurface* swapped = close_test_net(3, 3, tube->nrows, tube->ncols, xyz, tube->origin);
    free_psurface(&tube);
    return swapped;
}

class ClosePrimitiveTest : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.1;
        run_options.info = 1;
    }
    // A close primitive on the surface (usage 'g'); its id, the surface's id
    // in surface_.
    int32_t add_close(gco_psurface* s) {
        surface_ = append_test_entity(&model_.block, GCO_PSURFACE, s, 'g');
        return add_close_on(surface_);
    }
    int32_t add_close_on(int32_t entity) {
        feature_info* info = create_feature_info(0);
        pclos* record = create_pclos(2600, info, entity);
        free_feature_info(&info);
        return model_.add_psol(PSOL_CLOSED_SURFACE, record);
    }
    char usage(int32_t id) const { return model_.block.gco_data[id].header->usage; }
    gco_psurface* surface() const { return static_cast<gco_psurface*>(model_.block.gco_data[surface_].entity); }
    MeshCheck mesh(const OwnedBlock& b) {
        std::vector<MeshTriangle> triangles;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &triangles)) << log();
        return check_triangle_mesh(triangles, 1e-6);
    }
    void expect_closed_volume(const OwnedBlock& b, double volume, double tol) {
        const MeshCheck m = mesh(b);
        EXPECT_GT(m.triangles, 0);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        EXPECT_NEAR(m.volume, volume, tol);
    }
    void expect_refused(int32_t id, const char* message) {
        OwnedBlock b;
        EXPECT_EQ(to_brep(model_, id, b), -1);
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().find(message), std::string::npos) << log();
        EXPECT_EQ(usage(surface_), 'n');
        EXPECT_NE(log().find("Close surface gco id " + std::to_string(surface_) + " reset to normal\n"),
                  std::string::npos)
            << log();
    }

    PrimitiveModel model_;
    int32_t surface_ = 0;
};

// ---- Split route ----

TEST_F(ClosePrimitiveTest, TubeClosedInUOrInVGivesTheTwentyFiveSlotBlockAroundItsVolume) {
    for (bool in_v : {false, true})
        for (double size : {1.0, 50.0}) {
            SCOPED_TRACE(std::string(in_v ? "in v" : "in u") + " size " + std::to_string(size));
            const ContourFrame f(size);
            const double r = 1.5 * size, l = 4.0 * size;
            const int32_t id =
                add_close(in_v ? close_test_tube_in_v(f, r, l) : primitive_kinds::close_tube_surface(f, r, l));
            OwnedBlock b;
            ASSERT_EQ(to_brep(model_, id, b), 0) << log();
            ASSERT_EQ(b.count, 25);
            EXPECT_EQ(b.slots[0].he_id, 0);
            for (int32_t s : {1, 3}) EXPECT_EQ(b.type(s), GCO_PSURFACE);
            for (int32_t s : {5, 7}) EXPECT_EQ(b.type(s), GCO_PLANE);
            for (int32_t s : {2, 4, 6, 8}) EXPECT_EQ(b.type(s), GCO_FACE);
            for (int32_t s = 9; s <= 14; ++s) EXPECT_EQ(b.type(s), GCO_EDGE);
            for (int32_t s = 15; s <= 20; ++s) EXPECT_EQ(b.type(s), GCO_PCURVE);
            for (int32_t s = 21; s <= 24; ++s) EXPECT_EQ(b.type(s), GCO_VERTEX);
            expect_sound_block(b, size);
            EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
            // The cubic arcs lie up to 2.7e-4 r outside the circle.
            const double exact = kPi * r * r * l, area = 2 * kPi * r * (r + l);
            expect_closed_volume(b, exact, area * run_options.soltol);
            EXPECT_EQ(usage(surface_), 'g');
        }
}

TEST_F(ClosePrimitiveTest, ClosureIsTestedInVFirstWithATenthOfAMillimetreInModelUnits) {
    struct Case {
        double units, gap_v, gap_u;
        int32_t kind;
    } cases[] = {{1.0, 0.09, 0.0, 2},  {1.0, 0.0, 0.0, 2},      {1.0, 0.11, 0.09, 1},
                 {1.0, 0.11, 0.11, 0}, {25.4, 0.003, 0.005, 2}, {25.4, 0.005, 0.003, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + " " + std::to_string(c.gap_v) + " " + std::to_string(c.gap_u));
        // A 3 x 3 net whose last row (column) lies gap_v (gap_u) off the first.
        std::vector<double> xyz;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const double x = col == 2 ? c.gap_u : col, y = row == 2 ? c.gap_v : row;
                xyz.insert(xyz.end(), {x, y, row == 1 && col == 1 ? 0.5 : 0.0});
            }
        const double o[3] = {0, 0, 0};
        gco_psurface* s = close_test_net(2, 2, 3, 3, xyz, o);
        EXPECT_EQ(close_surface_closure(s, 0.1 / c.units), c.kind);
        if (c.kind == 2) {
            for (int col = 0; col < 3; ++col)
                for (int i = 0; i < 3; ++i) EXPECT_EQ(s->rows[2][4 * col + i], s->rows[0][4 * col + i]);
        }
        if (c.kind == 1) {
            for (int row = 0; row < 3; ++row)
                for (int i = 0; i < 3; ++i) EXPECT_EQ(s->rows[row][8 + i], s->rows[row][i]);
        }
        free_psurface(&s);
    }
}

TEST_F(ClosePrimitiveTest, DivisionTakesTheKnotNearestTheMiddleOrTheMiddleOfAShortNet) {
    const ContourFrame f(1.0);
    gco_psurface* tube = primitive_kinds::close_tube_surface(f, 1.0, 2.0);
    gco_psurface *a = nullptr, *b = nullptr;
    ASSERT_EQ(divide_close_surface(tube, 1, &a, &b), 0);
    // Knots 0 .. 4 in u: cut at 2, each half two quarter arcs (7 columns).
    EXPECT_EQ(a->ncols, 7);
    EXPECT_EQ(b->ncols, 7);
    EXPECT_DOUBLE_EQ(a->uknots[a->udegree + a->ncols - 2], 2.0);
    free_psurface(&a);
    free_psurface(&b);
    free_psurface(&tube);

    // Three points of degree 2 in v (fewer than twice the degree): the middle.
    std::vector<double> xyz;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) xyz.insert(xyz.end(), {double(col), double(row), 0.0});
    const double o[3] = {0, 0, 0};
    gco_psurface* s = close_test_net(1, 2, 2, 3, xyz, o);
    ASSERT_EQ(divide_close_surface(s, 2, &a, &b), 0);
    double uv[2] = {0.0, a->vknots[a->vdegree + a->nrows - 2]}, p[3];
    ASSERT_EQ(eval_psurface_points(a, 1, uv, p), 0);
    EXPECT_NEAR(p[1], 1.0, 1e-12);  // v = 0.5 of the parabola's range lies at y = 1
    free_psurface(&a);
    free_psurface(&b);
    free_psurface(&s);
}

TEST_F(ClosePrimitiveTest, AnEndCurveOfThreePointsIsLinearAndTheSurfaceIsResetToNormal) {
    // Degree 2 around, three points per row, the third back on the first.
    std::vector<double> xyz;
    for (int row = 0; row < 2; ++row)
        for (double x : {0.0, 2.0, 0.0}) xyz.insert(xyz.end(), {x, x == 0.0 ? 0.0 : 1.0, 3.0 * row});
    const double o[3] = {1, 2, 3};
    const int32_t id = add_close(close_test_net(2, 1, 3, 2, xyz, o));
    expect_refused(id, "Error - close surface primitive boundary is linear\n");
    EXPECT_NE(log().find("This construction is not supported\n"), std::string::npos);
}

TEST_F(ClosePrimitiveTest, AnEndCurveOutOfItsPlaneIsRefused) {
    const ContourFrame f(1.0);
    gco_psurface* tube = primitive_kinds::close_tube_surface(f, 1.0, 2.0);
    tube->rows[0][4 * 2 + 2] += 0.01;  // one point of the first end lifted
    const int32_t id = add_close(tube);
    expect_refused(id, "Error for close surface primitive - non planar boundary\n");
}

// Only the closure scales with the unit: the end planes keep the absolute
// 0.001 in an inch model too.
TEST_F(ClosePrimitiveTest, EndPlanesAreTestedWithAnAbsoluteThousandthInAnyUnit) {
    run_options.units = 25.4;
    for (double lift : {0.0005, 0.002}) {
        SCOPED_TRACE(lift);
        const ContourFrame f(1.0);
        gco_psurface* tube = primitive_kinds::close_tube_surface(f, 1.0, 2.0);
        for (int i = 0; i < 3; ++i) tube->rows[0][4 * 2 + i] += lift * f.n[i];
        const int32_t id = add_close(tube);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model_, id, b), lift < 0.001 ? 0 : -1) << log();
        if (lift < 0.001) {
            // The lifted point is put back into the end plane.
            const double* o = surface()->origin;
            double h = 0.0;
            for (int i = 0; i < 3; ++i) h += (surface()->rows[0][4 * 2 + i] + o[i] - f.o[i]) * f.n[i];
            EXPECT_NEAR(h, 0.0, 1e-12);
        }
    }
}

// The close routes take only psurfaces: any other entity is refused with a
// message and given usage 'n', as a failed close would leave it.
TEST_F(ClosePrimitiveTest, AnEntityThatIsNoPsurfaceIsRefusedAndResetToNormal) {
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    surface_ = append_test_entity(&model_.block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, o, u, v), 'g');
    expect_refused(add_close_on(surface_), "Error - close primitive entity gco id ");
    EXPECT_NE(log().find("is not a psurface (type 22)\n"), std::string::npos) << log();
}

// ---- Whole route ----

// The parabola (0,0,0) (1,0,h) (2,0,0) and the straight line y = 1 (or the
// point (1, 1, 0) when apex) as two lines of the net, at an off-axis origin:
// placement 0 the parabola row 0 and the line the last row (degree 2 x 1),
// 1 the two rows exchanged, 2 the parabola column 0 and the line the last
// column (degree 1 x 2), 3 the two columns exchanged.
gco_psurface* close_test_tent(double h, bool apex, int placement = 0) {
    const double lines[2][3][3] = {{{0, 0, 0}, {1, 0, h}, {2, 0, 0}},
                                   {{apex ? 1.0 : 0.0, 1, 0}, {1, 1, 0}, {apex ? 1.0 : 2.0, 1, 0}}};
    const bool swap = placement == 1 || placement == 3, columns = placement >= 2;
    std::vector<double> xyz;
    for (int r = 0; r < (columns ? 3 : 2); ++r)
        for (int c = 0; c < (columns ? 2 : 3); ++c) {
            const int line = columns ? c : r, along = columns ? r : c;
            const double* p = lines[swap ? 1 - line : line][along];
            xyz.insert(xyz.end(), {p[0], p[1], p[2]});
        }
    const double o[3] = {10, -5, 3};
    return columns ? close_test_net(1, 2, 2, 3, xyz, o) : close_test_net(2, 1, 3, 2, xyz, o);
}

TEST_F(ClosePrimitiveTest, FourStraightCoplanarSidesGiveTwentyOneSlots) {
    const double o[3] = {0, 0, 0};
    const int32_t id = add_close(close_test_net(1, 1, 2, 2, {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0}, o));
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    ASSERT_EQ(b.count, 21);
    EXPECT_EQ(b.type(1), GCO_PSURFACE);
    for (int32_t s : {3, 5}) EXPECT_EQ(b.type(s), GCO_PLANE);
    for (int32_t s : {2, 4, 6}) EXPECT_EQ(b.type(s), GCO_FACE);
    for (int32_t s = 7; s <= 11; ++s) EXPECT_EQ(b.type(s), GCO_EDGE);
    for (int32_t s = 12; s <= 16; ++s) EXPECT_EQ(b.type(s), s == 16 ? GCO_STRING : GCO_PCURVE);
    for (int32_t s = 17; s <= 20; ++s) EXPECT_EQ(b.type(s), GCO_VERTEX);
    // The diagonal runs from corner 0 to corner 2 between the base faces.
    const auto* diagonal = b.at<gco_edge>(11);
    EXPECT_EQ(diagonal->vertid[0], 17);
    EXPECT_EQ(diagonal->vertid[1], 19);
    EXPECT_EQ(diagonal->faceid[0], 4);
    EXPECT_EQ(diagonal->faceid[1], 6);
    expect_sound_block(b, 1.0);
}

TEST_F(ClosePrimitiveTest, APlanarCurvedSideGetsACapAndTheSolidEnclosesTheVolumeUnderThePatch) {
    // The curved side and the straight or collapsed side opposite it on each
    // of the four sides in turn.
    struct Case {
        bool apex;
        int32_t slots;
        double volume;  // for h = 1.5
    } cases[] = {{false, 25, 1.5 / 3.0}, {true, 18, 2.0 * 1.5 / 9.0}};
    for (const Case& c : cases)
        for (int placement = 0; placement < 4; ++placement) {
            SCOPED_TRACE(std::string(c.apex ? "apex" : "square") + " placement " + std::to_string(placement));
            run_options.soltol = 0.001;
            const int32_t id = add_close(close_test_tent(1.5, c.apex, placement));
            OwnedBlock b;
            ASSERT_EQ(to_brep(model_, id, b), 0) << log();
            EXPECT_EQ(b.count, c.slots);
            expect_sound_block(b, 10.0);
            EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
            expect_closed_volume(b, c.volume, 0.01 * c.volume);
        }
}

// A B-spline psurface is closed as the NURBS surface on its clamped knots; the
// model's surface keeps its form and points.
TEST_F(ClosePrimitiveTest, ABsplineFormPatchIsClosedOnACopyOfItsOwn) {
    run_options.soltol = 0.001;
    gco_psurface* tent = close_test_tent(1.5, false);
    std::vector<double> points(tent->rows[0], tent->rows[0] + 4 * 6);
    points[4 * 4 + 2] = 1e-4;  // a straight side's point off its line by less than the tolerance
    gco_psurface* bspline = create_psurface(800, 2, 1, 3, 2, points.data(), 0.0);
    for (int i = 0; i < 3; ++i) bspline->origin[i] = tent->origin[i];
    free_psurface(&tent);
    const int32_t id = add_close(bspline);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    EXPECT_EQ(b.count, 25);
    expect_sound_block(b, 10.0);
    expect_closed_volume(b, 0.5, 0.005);
    EXPECT_EQ(surface()->type, 's');
    EXPECT_EQ(std::vector<double>(surface()->rows[0], surface()->rows[0] + 4 * 6), points);
    EXPECT_EQ(usage(surface_), 'g');
}

// The cap of a rational surface's planar side is bounded by the side's own
// rational curve: its (u, v) curve keeps the weights, so that it follows the
// surface's boundary (here a quarter circle) and not the polynomial curve of
// the same points.
TEST_F(ClosePrimitiveTest, TheCapOfARationalSideFollowsTheSurfacesBoundary) {
    const double w = std::sqrt(0.5);
    // Row 0 the quarter circle about (1, 0, 0) from (0, 0, 0) to (1, 0, 1) in
    // the plane y = 0; row 1 the straight line y = 1, z = 0.
    const double points[24] = {0, 0, 0, 1, 0, 0, 1, w, 1, 0, 1, 1, 0, 1, 0, 1, 0.5, 1, 0, w, 1, 1, 0, 1};
    const double uknots[4] = {0, 0, 1, 1}, vknots[2] = {0, 1}, origin[3] = {2, 3, 4};
    const int32_t id =
        add_close(create_psurface(802, 2, 1, 3, 2, points, 0.0, uknots, vknots, origin, 0, 0, 1, 0, 0, 0, 0));
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    ASSERT_EQ(b.count, 25);
    ASSERT_EQ(b.type(7), GCO_PLANE);
    const gco_face* cap = b.at<gco_face>(8);
    for (double t : {0.25, 0.5, 0.8}) {
        double uv[3], on_cap[3], on_surface[3];
        const double st[2] = {t, 0.0};
        ASSERT_EQ(eval_pcurve(cap->curvelist[0], 1, &t, 0, uv), 0);
        ASSERT_EQ(eval_gco_surface(b.slots, 7, 1, uv, on_cap), 0);
        ASSERT_EQ(eval_gco_surface(b.slots, 1, 1, st, on_surface), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(on_cap[i], on_surface[i], 1e-12) << t;
        // On the circle of radius 1 about (1, 0, 0) + origin.
        EXPECT_NEAR(std::hypot(on_surface[0] - 3.0, on_surface[2] - 4.0), 1.0, 1e-12) << t;
    }
}

TEST_F(ClosePrimitiveTest, TwoZeroLengthSidesAreNotSupported) {
    // Rows 0 and 1 each collapsed to a point: sides 0 and 2 have no length.
    const double o[3] = {0, 0, 0};
    const int32_t id = add_close(close_test_net(1, 2, 2, 3, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 1, 0, 3, 0, 0, 3, 0, 0}, o));
    expect_refused(id, "Close primitive surface has 2 zero length edges\n");
    EXPECT_NE(log().find("This construction is not supported\n"), std::string::npos);
}

// A side whose ends meet is one point only when all its points are: a loop
// side is refused and keeps its points.
TEST_F(ClosePrimitiveTest, ASideWhoseEndsMeetButWhosePointsLieFarIsRefusedAndKept) {
    const double o[3] = {0, 0, 0};
    const int32_t id = add_close(close_test_net(2, 1, 3, 2, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}, o));
    expect_refused(id, "Error - close primitive surface side 0 ends where it starts");
    EXPECT_EQ(surface()->rows[0][4 + 2], 1.0);
}

TEST_F(ClosePrimitiveTest, ThreeCollinearBaseCornersFailTheBasePlane) {
    const double o[3] = {0, 0, 0};
    // Corners C0 (0,0,0), C1 (1,0,0) and C2 (2,0,0) on one line.
    gco_psurface* s = close_test_net(1, 1, 2, 2, {0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 0, 0}, o);
    const int32_t edges[5] = {7, 8, 9, 10, 11};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    EXPECT_EQ(create_close_base_face(s, edges, 1, 3, 0, 1, &plane, &face), -1);
    EXPECT_EQ(plane, nullptr);
    EXPECT_EQ(face, nullptr);
    EXPECT_NE(log().find("Error in generation of close base plane\n"), std::string::npos) << log();
    EXPECT_NE(log().find("Degenerate edge or included angle of base is < .05 degrees\n"), std::string::npos) << log();
    free_psurface(&s);
}

}  // namespace
