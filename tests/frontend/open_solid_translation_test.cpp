// Open solids, and solids the kernel refuses as one body, through the
// open-solid route: an open volume of the four sides of a box (no bottom,
// no top), and a box whose faces are split over two shells. Read in this
// process: the four sides sew into one sheet; the box split in the block
// after the read is refused as one body (connected shells, 15114) and the
// B-rep writer gets it back as one solid by sewing, counted successful and
// written as a closed mesh; a box whose top loop lists its edges out of
// order (15113) shows what the route makes of a face the separation cannot
// take. Translated by the program with the default options (the reader
// keeps the two-shell box as an open solid), the JT file read back by the
// in-tree reader holds the open tube's area and the sewn box's closed
// volume, and the progress file the solid processing summary.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/kernel_body_read_test.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "jt/geometry_writers.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "postread/xt_brep_results.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_tokens.h"
#include "platform/pk/pk_topology.h"
#include "support/catia_model_writer.h"
#include "support/catia_open_solid_models.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/program_translation.h"
#include "support/test_progress_file.h"
#include "support/triangle_mesh_check.h"

namespace open_solid_translation_tests {

constexpr double kSide = 10.0;

// The solid processing summary's row: the three numbers as printed.
std::string osol_summary_row(int first, int second, int third) {
    char row[80];
    std::snprintf(row, sizeof row, "|%7d      |%7d           |%7d        |\n", first, second, third);
    return row;
}

CatiaWriterModel skin_model() {
    CatiaWriterModel m;
    catia_add_four_sided_open_volume(m, kSide);
    return m;
}

CatiaWriterModel two_shell_box_model() {
    CatiaWriterModel m;
    catia_add_box_in_two_shells(m, kSide);
    return m;
}

CatiaWriterModel plain_box_model() {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kSide), std::vector<int>(6, 1));
    return m;
}

class OpenSolidReadBodies : public KernelBodyReadTest {
protected:
    void SetUp() override {
        KernelBodyReadTest::SetUp();
        saved_ = run_options;
        run_options.errors = 1;
        run_options.info = 1;
        error_counter = 0;
    }
    // Reads the model, then opens the test's progress file (the read keeps
    // its own log).
    int read_then_log(const CatiaWriterModel& model) {
        const int status = read_model(model);
        if (!progress_.open("open_solid_read_bodies_")) return -98;
        return status;
    }
    void TearDown() override {
        progress_.close();
        run_options = saved_;
        error_counter = 0;
        KernelBodyReadTest::TearDown();
    }
    std::string written() const { return progress_.written(); }

    static int faces_of_body(int body) { return pk_test::body_face_count(body); }
    static int type_of_body(int body) { return pk_test::body_type_code(body); }
    static bool valid_for_open_cascade(int body) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) return false;
        return BRepCheck_Analyzer(completed->shape).IsValid();
    }

    TestProgressFile progress_;
    RunOptions saved_{};
};

// The skin reads as one open solid of four faces; the route makes every
// face and sews them into one sheet of the four faces, valid for the
// checker.
TEST_F(OpenSolidReadBodies, SkinOfFourFacesBecomesSheetBodiesOfItsFourFaces) {
    ASSERT_EQ(read_then_log(skin_model()), 0) << log_text_;
    const std::vector<int32_t> all = solids();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(slot_entity_type(block_.gco_data, all[0]), GCO_OPEN_SOLID);
    ASSERT_EQ(faces_of(all[0]).size(), 4u);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(open_solid_to_ps_bodies(&block_, all[0], &bodies, &made, &failed), 0) << written();
    EXPECT_EQ(made, 4);
    EXPECT_EQ(failed, 0);
    int faces = 0;
    for (int body : bodies) {
        EXPECT_EQ(type_of_body(body), KI_body_sheet);
        EXPECT_TRUE(valid_for_open_cascade(body)) << body;
        faces += faces_of_body(body);
    }
    EXPECT_EQ(faces, 4);
    EXPECT_EQ(bodies.size(), 1u) << written();
}

// A box read whole whose faces are then split over two shells: the direct
// route refuses it (connected shells, 15114); the B-rep writer sends it to
// the route, which makes all six faces and sews them into one valid solid:
// the writer says so, the solid's record counts it successful with six
// faces, and the part written as a JT file holds a closed mesh around the
// box's volume.
TEST_F(OpenSolidReadBodies, BoxRefusedAsOneBodyComesBackAsOneSolidBySewing) {
    ASSERT_EQ(read_then_log(plain_box_model()), 0) << log_text_;
    const std::vector<int32_t> all = solids();
    ASSERT_EQ(all.size(), 1u) << log_text_;
    ASSERT_EQ(slot_entity_type(block_.gco_data, all[0]), GCO_BREP);
    auto* brep = static_cast<gco_brep*>(block_.gco_data[all[0]].entity);
    ASSERT_EQ(brep->nshells, 1);
    int32_t* counts = static_cast<int32_t*>(std::realloc(brep->nfaces, 2 * sizeof(int32_t)));
    ASSERT_NE(counts, nullptr);
    counts[0] = counts[1] = 3;
    brep->nfaces = counts;
    brep->nshells = 2;
    int body = 0;
    EXPECT_NE(brep_to_ps_body(&block_, all[0], &body), 0) << written();
    reset_xt_brep_results();
    JtkPart* part = JtkEntityFactory::createPart("box");
    EXPECT_EQ(put_brep_xt(&block_, all[0], part, 1), 0) << written();
    EXPECT_NE(written().find("INFO : Solid Body successfully created by Sewing\n"), std::string::npos) << written();
    ASSERT_EQ(part->numXTBodies(), 1);
    EXPECT_EQ(type_of_body(part->getXTBody(0)), KI_body_solid);
    EXPECT_EQ(faces_of_body(part->getXTBody(0)), 6);
    EXPECT_TRUE(valid_for_open_cascade(part->getXTBody(0)));
    ASSERT_EQ(xt_bsolid_results().size(), 1u);
    EXPECT_EQ(xt_bsolid_results()[0].success, 1);
    EXPECT_EQ(xt_bsolid_results()[0].good_faces, 6);
    EXPECT_EQ(xt_bsolid_results()[0].failed_faces, 0);
    EXPECT_EQ(error_counter, 0);
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    ASSERT_EQ(meshes.size(), 1u);
    expect_closed_around(meshes[0], kSide * kSide * kSide, 0.005, "sewn box");
    reset_xt_brep_results();
}

// A box whose top face lists its loop edges out of order (its second and
// third edge uses swapped): the direct route refuses the loop (15113); the
// separation cannot take that face (its loop does not chain), so the route
// makes the other five, counts the top failed, and sews the five into one
// open sheet.
TEST_F(OpenSolidReadBodies, BoxWithADisorderedLoopKeepsItsOtherFiveFaces) {
    ASSERT_EQ(read_then_log(plain_box_model()), 0) << log_text_;
    const std::vector<int32_t> all = solids();
    ASSERT_EQ(all.size(), 1u) << log_text_;
    const std::vector<int32_t> faces = faces_of(all[0]);
    ASSERT_EQ(faces.size(), 6u);
    auto* top = static_cast<gco_face*>(block_.gco_data[faces[1]].entity);
    ASSERT_EQ(top->nedges[0], 4);
    std::swap(top->edgeptr[1], top->edgeptr[2]);
    std::swap(top->direction[1], top->direction[2]);
    int body = 0;
    EXPECT_NE(brep_to_ps_body(&block_, all[0], &body), 0) << written();
    EXPECT_NE(written().find("invalid loop"), std::string::npos) << written();
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(open_solid_to_ps_bodies(&block_, all[0], &bodies, &made, &failed), 0) << written();
    EXPECT_EQ(made, 5);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(error_counter, 1);
    ASSERT_EQ(bodies.size(), 1u) << written();
    EXPECT_EQ(type_of_body(bodies[0]), KI_body_sheet);
    EXPECT_EQ(faces_of_body(bodies[0]), 5);
}

// Through the program with the default options: the skin's tessellation
// covers its four sides (an open mesh of area 4 L^2), nothing is reported
// as not written, and the summary counts one open solid of four faces made.
TEST(OpenSolidTranslation, SkinIsWrittenWithItsFourFaces) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "skin.model", skin_model(), {"info"}, &log));
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    EXPECT_NE(log.find("| Open Solids | Successful Faces | Failed Faces  |\n"), std::string::npos) << log;
    EXPECT_NE(log.find(osol_summary_row(1, 4, 0)), std::string::npos) << log;
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    const MeshCheck check = check_triangle_mesh(read.triangles, 1e-4);
    EXPECT_NEAR(check.area, 4 * kSide * kSide, 0.01 * kSide * kSide);
    EXPECT_GT(check.open_edges, 0);   // the bottom and top rims
}

// Through the program with the default options: a box volume whose shell
// record splits its faces over two shells, which the reader keeps as an
// open solid, comes back closed: its six faces are sewn into one solid, the
// summary counts them made, and the tessellation is a closed mesh around
// the box's volume.
TEST(OpenSolidTranslation, TwoShellBoxIsSewnIntoOneClosedSolid) {
    const std::string dir = config_test::test_directory();
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, "box.model", two_shell_box_model(), {"info"}, &log));
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    EXPECT_NE(log.find(osol_summary_row(1, 6, 0)), std::string::npos) << log;
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    expect_closed_around(read.triangles, kSide * kSide * kSide, 0.005, "sewn box");
}

}  // namespace open_solid_translation_tests
