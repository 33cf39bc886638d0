// Surface redefinition of a solid before the constraint step: conversions of
// psurfaces, the srev axis and generator snap, the squaring of a tcylinder's
// conic generator and the re-centring of plane origins.
#include "repair/solid_surface_redefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/topology_lists.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/revolved_psurfaces.h"

namespace solid_surface_redefinition_tests {

class SurfaceRedefinition : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    template <class T>
    T* object(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    gco_block block_{};
    double saved_units_ = 1.0;
};

TEST_F(SurfaceRedefinition, SrevAxisNearTheOriginSnapsToExactZero) {
    const int32_t id =
        append_test_entity(&block_, GCO_SREVOLUTION,
                           make_line_srev({1e-7, 0, 0}, {1e-7, 0, 1}, {1, 0, 0}, {1, 0, 1}, 0, 2 * M_PI));
    // t = 0.1 gives c = 0.01 and a = 0.001.
    EXPECT_EQ(snap_srev_geometry(&block_, id, 0.1, 0.01), 0);
    const double* A = object<gco_srevolution>(id)->axis->sections[0].points;
    const std::vector<double> expected = {0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<double>(A, A + 6), expected);
}

TEST_F(SurfaceRedefinition, SrevAxisCoordinatesBeyondTheSnapStay) {
    const int32_t id =
        append_test_entity(&block_, GCO_SREVOLUTION,
                           make_line_srev({0.002, 0, 0}, {0.002, 0.0005, 1}, {1, 0, 0}, {1, 0, 1}, 0, 2 * M_PI));
    snap_srev_geometry(&block_, id, 0.1, 0.01);
    const double* A = object<gco_srevolution>(id)->axis->sections[0].points;
    EXPECT_EQ(A[0], 0.002);
    EXPECT_EQ(A[3], 0.002);   // P1 takes P0's value where they differ by less than a
    EXPECT_EQ(A[4], 0.0);     // below a: zero
    EXPECT_EQ(A[5], 1.0);
}

TEST_F(SurfaceRedefinition, SrevStringGeneratorIsPutIntoOnePlaneThroughTheAxis) {
    const int32_t id = append_test_entity(
        &block_, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0.002, 0}, {1, 0, 1}, 0, 2 * M_PI));
    EXPECT_EQ(snap_srev_geometry(&block_, id, 0.1, 0.01), 0);
    auto* gen = static_cast<gco_string*>(object<gco_srevolution>(id)->generator->object);
    const double* p = gen->sections[0].points;
    // Both points in the plane through the z axis and the first point, at
    // one distance from the axis.
    const double n[3] = {-p[1], p[0], 0};
    EXPECT_NEAR(n[0] * p[3] + n[1] * p[4], 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(p[0], p[1]), std::hypot(p[3], p[4]), 1e-12);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_EQ(p[5], 1.0);
}

TEST_F(SurfaceRedefinition, SrevGeneratorAlreadyInItsPlaneIsLeft) {
    const int32_t id = append_test_entity(
        &block_, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0.0005, 0}, {1.5, 0, 1}, 0, 2 * M_PI));
    snap_srev_geometry(&block_, id, 0.1, 0.01);
    auto* gen = static_cast<gco_string*>(object<gco_srevolution>(id)->generator->object);
    EXPECT_EQ(gen->sections[0].points[1], 0.0005);
    EXPECT_EQ(gen->sections[0].points[3], 1.5);
}

TEST_F(SurfaceRedefinition, SrevConicGeneratorHoldingTheAxisIsMadeExactlyPerpendicular) {
    // An arc about (2, 0, 0.5) in a plane that holds the z axis but for a
    // tilt of 1e-4.
    const double e = 1e-4;
    gco_conic* arc = make_test_arc({2, 0, 0.5}, {1, 0, 0}, {0, std::sin(e), std::cos(e)}, 0.5, 0, M_PI);
    const int32_t id = append_test_entity(&block_, GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, arc, 0, 2 * M_PI));
    EXPECT_EQ(snap_srev_geometry(&block_, id, 0.1, 0.01), 0);
    const auto* conic = static_cast<const gco_conic*>(object<gco_srevolution>(id)->generator->object);
    EXPECT_EQ(conic->orient[2][2], 0.0);   // the normal has no part along the axis
    const double n[3] = {conic->orient[0][2], conic->orient[1][2], conic->orient[2][2]};
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1], 1.0, 1e-15);
    // The model-space centre (orient times the vertex, held in the conic's
    // own axes) stays where it was, on the new plane.
    const double v[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = conic->orient[i][0] * v[0] + conic->orient[i][1] * v[1] + conic->orient[i][2] * v[2];
    EXPECT_NEAR(centre[0], 2.0, 1e-12);
    EXPECT_NEAR(centre[1], 0.0, 1e-12);
    EXPECT_NEAR(centre[2], 0.5, 1e-12);
    EXPECT_NEAR(centre[0] * n[0] + centre[1] * n[1], 0.0, 1e-15);
    // The axis is left alone.
    const double* A = object<gco_srevolution>(id)->axis->sections[0].points;
    EXPECT_EQ(std::vector<double>(A, A + 6), std::vector<double>({0, 0, 0, 0, 0, 1}));
}

TEST_F(SurfaceRedefinition, TcylConicGeneratorBarelyTiltedIsSquaredToTheDirectrix) {
    const double e = 1e-5;
    gco_conic* arc = make_test_arc({1, 2, 3}, {1, 0, 0}, {0, std::cos(e), std::sin(e)}, 2, 0, 2 * M_PI);
    const int32_t id = append_test_entity(&block_, GCO_TCYLINDER, make_arc_tcyl(arc, {0, 0, 0}, {0, 0, 5}, 0, 1));
    EXPECT_EQ(square_tcyl_conic_generator(&block_, id, 1e-4, 1e-5), 0);
    auto* conic = static_cast<gco_conic*>(object<gco_tcylinder>(id)->generator->object);
    EXPECT_EQ(conic->orient[0][2], 0.0);
    EXPECT_EQ(conic->orient[1][2], 0.0);
    EXPECT_EQ(conic->orient[2][2], 1.0);
    // The rim keeps its centre in model space.
    const double v[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    const double expected[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(conic->orient[i][0] * v[0] + conic->orient[i][1] * v[1] + conic->orient[i][2] * v[2], expected[i],
                    1e-14);
}

TEST_F(SurfaceRedefinition, TcylConicGeneratorTiltedBeyondTheToleranceStays) {
    const double e = 1e-3;   // rim moves by 2e-3, more than t
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, std::cos(e), std::sin(e)}, 2, 0, 2 * M_PI);
    const int32_t id = append_test_entity(&block_, GCO_TCYLINDER, make_arc_tcyl(arc, {0, 0, 0}, {0, 0, 5}, 0, 1));
    auto* conic = static_cast<gco_conic*>(object<gco_tcylinder>(id)->generator->object);
    const double before = conic->orient[1][2];
    square_tcyl_conic_generator(&block_, id, 1e-4, 1e-5);
    EXPECT_EQ(conic->orient[1][2], before);
    EXPECT_NE(conic->orient[1][2], 0.0);
}

// A 3D point of the face's first (u, v) curve on its plane.
void first_curve_point(const gco_plane* plane, const gco_face* face, double out[3]) {
    const gco_pcurve* pc = face->curvelist[0];
    const double u = pc->origin[0] + pc->points[0], v = pc->origin[1] + pc->points[1];
    for (int i = 0; i < 3; ++i) out[i] = plane->org[i] + u * plane->uvec[i] + v * plane->vvec[i];
}

TEST_F(SurfaceRedefinition, PlaneOriginFarFromItsFaceMovesToTheFaceCentre) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    auto* face = object<gco_face>(s.faces[0]);
    auto* plane = object<gco_plane>(s.surfaces[0]);
    ASSERT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
    ASSERT_NE(face->curvelist, nullptr);
    ASSERT_NE(face->curvelist[0], nullptr);
    // Move the origin 100 back along u and v, the curves 100 forward: the
    // same face described from far away.
    for (int i = 0; i < 3; ++i) plane->org[i] -= 100 * (plane->uvec[i] + plane->vvec[i]);
    for (int i = 0; i < face_entry_count(face); ++i)
        if (face->curvelist[i]) {
            face->curvelist[i]->origin[0] += 100;
            face->curvelist[i]->origin[1] += 100;
        }
    double before[3], after[3];
    first_curve_point(plane, face, before);
    EXPECT_EQ(recentre_plane_origin(&block_, s.faces[0]), 0);
    first_curve_point(plane, face, after);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
    // The origin now lies at the centre of the unit face.
    double box[4] = {0, 0, 0, 0};
    const gco_pcurve* pc = face->curvelist[0];
    box[0] = pc->origin[0] + pc->points[0];
    EXPECT_LT(std::fabs(box[0]), 1.0);
}

TEST_F(SurfaceRedefinition, PlaneOriginAtItsFaceStays) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    auto* plane = object<gco_plane>(s.surfaces[0]);
    ASSERT_EQ(generate_face_edge_data(block_.gco_data, s.faces[0]), 0);
    const std::vector<double> org(plane->org, plane->org + 3);
    recentre_plane_origin(&block_, s.faces[0]);
    EXPECT_EQ(std::vector<double>(plane->org, plane->org + 3), org);
}

TEST_F(SurfaceRedefinition, SolidOfPlanesKeepsItsSurfaceTypes) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    EXPECT_EQ(redefine_solid_surfaces(&block_, s.solid, 1e-3), 0);
    for (int32_t id : s.surfaces) EXPECT_EQ(slot_entity_type(block_.gco_data, id), GCO_PLANE);
}

TEST_F(SurfaceRedefinition, CylindricalPsurfaceBecomesATabulatedCylinder) {
    // A cylinder is both a tabulated cylinder and a surface of revolution:
    // the tabulated cylinder is tried first.
    const TestSolid s = append_test_cube(&block_, 1.0);
    gco_psurface* ps = make_revolved_psurface(2, 0, 2, 3, true);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(replace_gco_entity(block_.gco_data, s.surfaces[0], GCO_PSURFACE, ps), 0);
    // A face without (u, v) curves gets none made.
    auto* face = object<gco_face>(s.faces[0]);
    for (int i = 0; i < face_entry_count(face); ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
    std::free(face->curvelist);
    face->curvelist = nullptr;
    redefine_solid_surfaces(&block_, s.solid, 1e-3);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.surfaces[0]), GCO_TCYLINDER);
    EXPECT_EQ(face->curvelist, nullptr);
}

TEST_F(SurfaceRedefinition, ConeSurfaceOfAFaceBecomesASurfaceOfRevolution) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    gco_psurface* ps = make_revolved_psurface(2, 0, 1, 3, true);   // a cone: no tabulated cylinder
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(replace_gco_entity(block_.gco_data, s.surfaces[0], GCO_PSURFACE, ps), 0);
    auto* face = object<gco_face>(s.faces[0]);
    for (int i = 0; i < face_entry_count(face); ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
    std::free(face->curvelist);
    face->curvelist = nullptr;
    redefine_solid_surfaces(&block_, s.solid, 1e-3);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.surfaces[0]), GCO_SREVOLUTION);
}

// The cube's plane whose normal (uvec x vvec) points along +z (sense 1) or
// -z (sense -1).
int32_t z_plane(gco_block* block, const TestSolid& s, double sense) {
    for (int32_t id : s.surfaces) {
        const auto* p = static_cast<const gco_plane*>(block->gco_data[id].entity);
        const double nz = p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0];
        if (nz * sense > 0.9) return id;
    }
    return -1;
}

TEST_F(SurfaceRedefinition, NearlyAxisPlaneNormalBecomesExact) {
    const TestSolid s = append_test_cube(&block_, 2.5);
    const int32_t top = z_plane(&block_, s, 1);
    ASSERT_GE(top, 0);
    auto* p = object<gco_plane>(top);
    // A frame whose normal uvec x vvec is (1e-11, 0, 1).
    const double u[3] = {1, 0, -1e-11}, v[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        p->uvec[i] = u[i];
        p->vvec[i] = v[i];
    }
    EXPECT_EQ(redefine_solid_surfaces(&block_, s.solid, 1e-3), 0);
    EXPECT_EQ(p->a, 0.0);
    EXPECT_EQ(p->b, 0.0);
    EXPECT_EQ(p->c, 1.0);
    EXPECT_EQ(p->uvec[2], 0.0);
    EXPECT_EQ(p->vvec[2], 0.0);
}

// The cube's planes of normal +z and -z put at heights 2.5 and z: one
// cluster of opposite normals whose offsets meet.
void coplanar_case(gco_block* block, const TestSolid& s, double z, double expected) {
    const int32_t top = z_plane(block, s, 1), bottom = z_plane(block, s, -1);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    auto* b = static_cast<gco_plane*>(block->gco_data[bottom].entity);
    auto* t = static_cast<gco_plane*>(block->gco_data[top].entity);
    t->org[2] = 2.5;
    b->org[2] = z;
    EXPECT_EQ(redefine_solid_surfaces(block, s.solid, 1e-3), 0);
    EXPECT_NEAR(t->org[2], expected, 1e-12);
    EXPECT_NEAR(b->org[2], expected, 1e-12);
    EXPECT_NEAR(std::fabs(t->d), expected, 1e-12);
    EXPECT_NEAR(std::fabs(b->d), expected, 1e-12);
}

TEST_F(SurfaceRedefinition, CoplanarPlanesWithinATenthOfTheToleranceShareTheRoundOffset) {
    const TestSolid s = append_test_cube(&block_, 2.5);
    coplanar_case(&block_, s, 2.500015, 2.5);
}

TEST_F(SurfaceRedefinition, CoplanarPlanesFartherApartShareTheirMeanOffset) {
    const TestSolid s = append_test_cube(&block_, 2.5);
    coplanar_case(&block_, s, 2.50004, 2.50002);
}

TEST_F(SurfaceRedefinition, NoSolidIsRefused) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    EXPECT_EQ(redefine_solid_surfaces(&block_, s.faces[0], 1e-3), -1);
    EXPECT_EQ(redefine_solid_surfaces(&block_, -5, 1e-3), -1);
    EXPECT_EQ(redefine_solid_surfaces(&block_, block_.num_ents + 3, 1e-3), -1);
    EXPECT_EQ(redefine_solid_surfaces(nullptr, 0, 1e-3), -1);
}

TEST_F(SurfaceRedefinition, FacesWithoutSurfacesArePassedOver) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    object<gco_face>(s.faces[0])->surfid = block_.num_ents + 40;
    object<gco_face>(s.faces[1])->surfid = -3;
    EXPECT_EQ(redefine_solid_surfaces(&block_, s.solid, 1e-3), 0);
    EXPECT_EQ(recentre_plane_origin(&block_, s.faces[0]), 0);
    EXPECT_EQ(trim_srev_to_face(&block_, s.faces[1]), -1);
    for (size_t i = 2; i < s.surfaces.size(); ++i) EXPECT_EQ(slot_entity_type(block_.gco_data, s.surfaces[i]), GCO_PLANE);
}

TEST_F(SurfaceRedefinition, SolidOfOneFaceIsRedefined) {
    // A solid listing only the cube's first face, on a cylindrical psurface.
    const TestSolid s = append_test_cube(&block_, 1.0);
    auto* brep = object<gco_brep>(s.solid);
    brep->nfaces[0] = 1;
    gco_psurface* ps = make_revolved_psurface(2, 0, 1, 3, true);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(replace_gco_entity(block_.gco_data, s.surfaces[0], GCO_PSURFACE, ps), 0);
    auto* face = object<gco_face>(s.faces[0]);
    for (int i = 0; i < face_entry_count(face); ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
    std::free(face->curvelist);
    face->curvelist = nullptr;
    redefine_solid_surfaces(&block_, s.solid, 1e-3);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.surfaces[0]), GCO_SREVOLUTION);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.surfaces[1]), GCO_PLANE);
}

// Puts the cube's first face on a cylinder of revolution whose face loop is
// the (u, v) rectangle [u0, u1] x [0, 1]; the srev's id.
int32_t srev_face_with_box(gco_block* block, const TestSolid& s, double u0, double u1) {
    gco_srevolution* srev = make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, 0, 2 * M_PI);
    if (!srev || replace_gco_entity(block->gco_data, s.surfaces[0], GCO_SREVOLUTION, srev) != 0) return -1;
    auto* face = static_cast<gco_face*>(block->gco_data[s.faces[0]].entity);
    const double corners[5][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}, {u0, 0}};
    const double origin[3] = {0, 0, 0};
    const double knots[2] = {0, 1};
    for (int i = 0; i < face_entry_count(face) && i < 4; ++i) {
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
        const double pts[8] = {corners[i][0], corners[i][1], 0, 1, corners[i + 1][0], corners[i + 1][1], 0, 1};
        face->curvelist[i] = create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 1);
    }
    return s.surfaces[0];
}

TEST_F(SurfaceRedefinition, SrevFaceInsideTheURangeIsNotTrimmed) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    const int32_t id = srev_face_with_box(&block_, s, 0.2, 0.8);
    ASSERT_GE(id, 0);
    EXPECT_EQ(trim_srev_to_face(&block_, s.faces[0]), 0);
    // u runs along the generator: its end stays.
    const auto* gen = static_cast<const gco_string*>(object<gco_srevolution>(id)->generator->object);
    EXPECT_EQ(gen->sections[0].points[5], 1.0);
}

TEST_F(SurfaceRedefinition, SrevFaceReachingTheURangeStartIsTrimmed) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    const int32_t id = srev_face_with_box(&block_, s, 0.0, 0.8);
    ASSERT_GE(id, 0);
    EXPECT_EQ(trim_srev_to_face(&block_, s.faces[0]), 0);
    // u runs along the generator: it now ends at 0.8 of its length.
    const auto* gen = static_cast<const gco_string*>(object<gco_srevolution>(id)->generator->object);
    EXPECT_NEAR(gen->sections[0].points[5], 0.8, 1e-12);
    EXPECT_EQ(gen->sections[0].points[2], 0.0);
}

TEST_F(SurfaceRedefinition, SrevTrimRefusesOtherSurfaces) {
    const TestSolid s = append_test_cube(&block_, 1.0);
    EXPECT_EQ(trim_srev_to_face(&block_, s.faces[0]), -1);
    EXPECT_EQ(trim_srev_to_face(&block_, s.solid), -1);
}

}  // namespace solid_surface_redefinition_tests
