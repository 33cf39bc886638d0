// Face preparation for facetting: the faces of a cube get a (u, v) curve for
// every entry; a ruled surface becomes a psurface with its (u, v) curves
// mapped onto the new range; a face whose surface cannot be converted is
// reported while the others are still prepared; bad solids are refused.
#include "facet/face_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/run_options.h"
#include "geometry/brep_link_check.h"
#include "facet/face_from_surface.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

TEST(FacePreparation, CubeFacesGetEveryEdgeCurve) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block, 2.0);
    ASSERT_EQ(prepare_face_for_ogl(&block, cube.solid), 0);
    for (int32_t f : cube.faces) {
        const gco_face* face = object<gco_face>(block, f);
        for (int k = 0; k < 4; ++k) EXPECT_NE(face->curvelist[k], nullptr) << "face " << f << " entry " << k;
        EXPECT_GE(block.gco_data[f].he_id, 0);
    }
    EXPECT_EQ(check_brep_solid(&block, cube.solid), 0);
    free_gco_block(&block);
}

TEST(FacePreparation, UnconvertibleSurfaceIsReportedOthersGoOn) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    // Face 2 now lies on a cylinder of radius 0, which no surface of
    // revolution can stand for.
    gco_data& s = block.gco_data[cube.surfaces[2]];
    free_gco_entity_slot(block.gco_data, cube.surfaces[2]);
    s.he_id = cube.surfaces[2];
    s.header = create_entity_header(600, GCO_CYLINDER, 1, 'm', 'y', 'y', 'g');
    gco_cylinder* cyl = create_cylinder(-1);
    cyl->radius = 0.0;
    s.entity = cyl;
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("prepare_"));
    EXPECT_EQ(prepare_face_for_ogl(&block, cube.solid), -1);
    progress.close();
    run_options.errors = saved;
    EXPECT_NE(progress.written().find("Error in conversion of cylinder to srev\n"), std::string::npos);
    EXPECT_EQ(block.gco_data[cube.surfaces[2]].header->entity_type, GCO_CYLINDER);
    for (int32_t f : {cube.faces[0], cube.faces[5]})
        for (int k = 0; k < 4; ++k) EXPECT_NE(object<gco_face>(block, f)->curvelist[k], nullptr);
    free_gco_block(&block);
}

TEST(FacePreparation, EdgeWithoutCurveFailsItsFaceOnly) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    static_cast<gco_edge*>(block.gco_data[cube.edges[0]].entity)->curvid = 0;   // slot 0 holds a point
    EXPECT_EQ(prepare_face_for_ogl(&block, cube.solid), -1);
    // Faces without that edge still got their curves.
    for (int k = 0; k < 4; ++k) EXPECT_NE(object<gco_face>(block, cube.faces[1])->curvelist[k], nullptr);
    free_gco_block(&block);
}

// The face of a bare sphere runs up its seam, over a pole, down the seam's
// other side at the angle 2 pi and over the other pole. That seam bounds the
// face on both sides: it stays in the loop, without a double-edge error.
TEST(FacePreparation, ASeamBoundingBothSidesOfTheFaceStays) {
    gco_block block = make_test_block(64);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0};
    const int32_t surf = append_test_entity(&block, GCO_SPHERE, create_sphere(3202, 3.0, centre));
    int32_t solid = -1, next = block.num_ents;
    ASSERT_EQ(make_face_from_surface(&block, surf, &solid, &next), 0);
    block.num_ents = std::max(block.num_ents, next);
    const int32_t face_id = solid + 1;
    const int32_t seam = object<gco_face>(block, face_id)->edgeptr[0];
    ASSERT_GT(seam, 0);
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("prepare_"));
    EXPECT_EQ(prepare_face_for_ogl(&block, solid), 0);
    progress.close();
    run_options.errors = saved;
    EXPECT_EQ(progress.written().find("double edge"), std::string::npos) << progress.written();
    const gco_face* face = object<gco_face>(block, face_id);
    ASSERT_EQ(face->ndom, 1);
    int uses = 0;
    for (int k = 0; k < face->nedges[0]; ++k) uses += face->edgeptr[k] == seam ? 1 : 0;
    EXPECT_EQ(uses, 2);
    free_gco_block(&block);
}

// A cylinder face whose loop runs up its seam and back down at the same
// place (a slit, not the seam's other side): the double-edge removal takes
// the seam out and the loop falls into its two circles.
TEST(FacePreparation, AnEdgeUsedTwiceAtOnePlaceIsTakenOut) {
    gco_block block = make_test_block(64);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t surf = append_test_entity(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, ref, axis));
    int32_t solid = -1, next = block.num_ents;
    ASSERT_EQ(make_face_from_surface(&block, surf, &solid, &next), 0);
    block.num_ents = std::max(block.num_ents, next);
    gco_face* face = object<gco_face>(block, solid + 1);
    const int32_t seam = face->edgeptr[0];
    ASSERT_EQ(face->edgeptr[2], seam);
    double ends[6];
    const double t[2] = {0.0, 1.0};
    ASSERT_EQ(eval_pcurve(face->curvelist[0], 2, t, 1, ends), 0);
    free_pcurve(&face->curvelist[2]);
    face->curvelist[2] = create_uv_line(ends[3], ends[4], ends[0], ends[1], nullptr);
    ASSERT_NE(face->curvelist[2], nullptr);
    prepare_face_for_ogl(&block, solid);
    face = object<gco_face>(block, solid + 1);
    EXPECT_EQ(face->ndom, 2);
    EXPECT_EQ(block.gco_data[seam].he_id, -1);
    free_gco_block(&block);
}

TEST(FacePreparation, BadSolidIsRefused) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    EXPECT_EQ(prepare_face_for_ogl(&block, cube.faces[0]), 0);   // not a solid: nothing to prepare
    EXPECT_EQ(prepare_face_for_ogl(&block, 9999), -1);
    EXPECT_EQ(prepare_face_for_ogl(nullptr, 1), -1);
    free_gco_block(&block);
}

TEST(FacePreparation, RuledSurfaceBecomesPsurfaceWithMappedCurves) {
    gco_block block = make_test_block(8);
    block.num_ents = 3;
    gco_rsurface* rs = surftest::rsurface_with(0, surftest::string_generator({0, 0, 0, 4, 0, 0}),
                                               surftest::string_generator({0, 3, 1, 4, 3, 1}));
    block.gco_data[1].he_id = 1;
    block.gco_data[1].header = create_entity_header(600, GCO_RSURFACE, 1, 'm', 'y', 'y', 'g');
    block.gco_data[1].entity = rs;
    gco_face* face = create_face(2100, 0, 1, 1, 1, 1);
    face->nedges[0] = 1;
    create_uv_line(0.25, 0.5, 1.0, 1.0, &face->curvelist[0]);
    block.gco_data[2].he_id = 2;
    block.gco_data[2].header = create_entity_header(600, GCO_FACE, 1, 'm', 'y', 'y', 'g');
    block.gco_data[2].entity = face;
    ASSERT_EQ(rsurface_face_to_psurface(block.gco_data, 2, 1), 0);
    ASSERT_EQ(block.gco_data[1].header->entity_type, GCO_PSURFACE);
    double r[4];
    psurface_knot_range(object<gco_psurface>(block, 1), r);
    double ends[6];
    ASSERT_EQ(pcurve_end_points(face->curvelist[0], ends), 0);
    EXPECT_NEAR(ends[0], r[0] + 0.25 * (r[2] - r[0]), 1e-12);
    EXPECT_NEAR(ends[1], r[1] + 0.5 * (r[3] - r[1]), 1e-12);
    EXPECT_NEAR(ends[3], r[2], 1e-12);
    EXPECT_NEAR(ends[4], r[3], 1e-12);
    EXPECT_EQ(rsurface_face_to_psurface(block.gco_data, 2, 1), -1);   // no longer a ruled surface
    free_gco_block(&block);
}

}  // namespace
