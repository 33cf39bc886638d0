// A cube whose top face lies on a polynomial surface collapsed along part of
// one side, translated end to end: read with pdegen the face is split at the
// collapsed span's knot and the split is logged; by default and with
// tess_output the translation writes its JT file, the tessellation closing
// around the cube. Read in this process by default, the cube's volume becomes
// a kernel body that Open CASCADE's shape check passes; read with pdegen, the
// split faces' surfaces no longer carry the partial degeneracy mark, and the
// split cube's kernel body passes both checks. A cube whose top's surface
// collapses over a whole span is not split; read by default its kernel body
// passes the kernel's check too.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <memory>
#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "gco/entity_dispatch.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/catia_pdegen_models.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

class PdegenTranslation : public ::testing::Test {
protected:
    // The progress file of a run on the cube with the extra options; with
    // mesh set, the JT file's triangles must close around the cube.
    // whole_span: the cube of catia_add_pdegen5_cube in place of the
    // partially degenerate one.
    std::string translate(const std::string& name, const std::vector<std::string>& extra, bool mesh,
                          bool whole_span = false) {
        CatiaWriterModel m;
        m.entities.push_back(catia_point(-20, 0, 0));
        if (whole_span) catia_add_pdegen5_cube(m);
        else catia_add_pdegen_cube(m);
        const std::string program = program_run::build_directory() + "/bin/catia4jt";
        EXPECT_TRUE(config_test::exists(program)) << program;
        const std::string dir = config_test::test_directory() + "/" + name;
        config_test::make_dir(dir);
        EXPECT_TRUE(save_catia_file(dir + "/pdegen_cube.model", write_catia_model(m)));
        config_test::make_dir(dir + "/jt");
        std::vector<std::string> args = {dir + "/pdegen_cube.model", dir + "/jt/out.jt", "progress_file",
                                         dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
        EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
        const std::string log = config_test::read_file(dir + "/progress.log");
        jtread::File file;
        EXPECT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "") << log;
        if (mesh) {
            std::vector<MeshTriangle> triangles;
            for (const auto& entry : file.shapeLods) {
                ShapeTriangles read;
                add_lod_triangles(entry.second, &read);
                EXPECT_EQ(read.normals_against, 0);
                triangles.insert(triangles.end(), read.triangles.begin(), read.triangles.end());
            }
            EXPECT_GT(triangles.size(), 0u) << log;
            expect_closed_around(triangles, 8.0, 0.01, "partially degenerate cube");
        }
        return log;
    }
};

TEST_F(PdegenTranslation, ReadWithPdegenTheTopFaceIsSplitAtItsCollapsedSpan) {
    const std::string log = translate("pdegen", {"pdegen", "tess_output", "info"}, true);
    EXPECT_NE(log.find("Surface edge partial degeneracy fixed for Face id"), std::string::npos) << log;
    EXPECT_EQ(log.find("for partial degeneracy"), std::string::npos) << log;
}

TEST_F(PdegenTranslation, AWholeCollapsedSpanIsNotSplitWithPdegen) {
    const std::string log = translate("pdegen5", {"pdegen", "tess_output", "info"}, true, true);
    EXPECT_EQ(log.find("Surface edge partial degeneracy fixed"), std::string::npos) << log;
    EXPECT_EQ(log.find("for partial degeneracy"), std::string::npos) << log;
}

TEST_F(PdegenTranslation, TheDefaultTranslationsWriteTheCube) {
    const std::string plain = translate("default", {}, false);
    EXPECT_EQ(plain.find("Surface edge partial degeneracy fixed"), std::string::npos) << plain;
    translate("tess", {"tess_output"}, true);
}

constexpr int kPdegenKey = 200108;   // "PDEGEN": partial-degeneracy code of a surface

// The model read in this process into a block, its volume built as a kernel
// body in a fresh kernel session.
class PdegenBody : public KernelBodyReadTest {
protected:
    // The PDEGEN values of the face's surface.
    std::vector<int32_t> marks_of(int32_t face) {
        std::vector<int32_t> out;
        const int32_t surf = static_cast<const gco_face*>(block_.gco_data[face].entity)->surfid;
        int index = -1;
        while (find_next_attribute_by_key(block_.gco_data, surf, kPdegenKey, &index) == 0) {
            int count = 1;
            int32_t value = 0;
            if (get_int_attribute_values(block_.gco_data, surf, index, &count, &value) == 0 && count >= 1)
                out.push_back(value);
        }
        return out;
    }
    // Builds the solid's kernel body; true when it was made and Open CASCADE's
    // check finds its completed shape valid. faces receives its face count.
    bool body_valid(int32_t solid, int* faces) {
        int body = -1;
        EXPECT_EQ(brep_to_ps_body(&block_, solid, &body), 0) << log_text_;
        if (body <= 0) return false;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) return false;
        int n = 0;
        for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++n;
        *faces = n;
        return BRepCheck_Analyzer(completed->shape).IsValid();
    }
};

TEST_F(PdegenBody, ReadByDefaultTheCubeIsASoundBodyWithItsTopMarked) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen_cube(m);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_EQ(log_text_.find("Surface edge partial degeneracy fixed"), std::string::npos) << log_text_;
    const std::vector<int32_t> found = solids();
    ASSERT_EQ(found.size(), 1u) << log_text_;
    int marked = 0;
    for (int32_t face : faces_of(found[0]))
        for (int32_t v : marks_of(face)) marked += v == 6;
    EXPECT_EQ(marked, 1);
    // The B-rep preparation splits the top at its C0 knot line v = 1 (the
    // two bilinear patches), so the body has seven faces.
    int faces = 0;
    EXPECT_TRUE(body_valid(found[0], &faces));
    EXPECT_EQ(faces, 7);
}

TEST_F(PdegenBody, ReadWithPdegenTheSplitCubeLosesTheMark) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen_cube(m);
    run_options.pdegen = 1;
    ASSERT_EQ(read_model(m), 0) << log_text_;
    EXPECT_EQ(count("Surface edge partial degeneracy fixed for Face id"), 1) << log_text_;
    const std::vector<int32_t> found = solids();
    ASSERT_EQ(found.size(), 1u) << log_text_;
    const std::vector<int32_t> faces = faces_of(found[0]);
    EXPECT_EQ(faces.size(), 7u);  // the top in two pieces
    for (int32_t face : faces) EXPECT_TRUE(marks_of(face).empty()) << face;
}

// Read by default, the surface whose first span collapses across its whole
// width carries the mark of such a surface (5); read with pdegen, the read
// removes the collapsed rows instead, and nothing is split.
TEST_F(PdegenBody, AWholeCollapsedSpanIsMarkedByDefaultAndNotSplitWithPdegen) {
    for (int pdegen : {0, 1}) {
        CatiaWriterModel m;
        m.entities.push_back(catia_point(-20, 0, 0));
        catia_add_pdegen5_cube(m);
        run_options.pdegen = pdegen;
        ASSERT_EQ(read_model(m), 0) << log_text_;
        EXPECT_EQ(log_text_.find("Surface edge partial degeneracy fixed"), std::string::npos) << log_text_;
        EXPECT_EQ(log_text_.find("for partial degeneracy"), std::string::npos) << log_text_;
        EXPECT_EQ(log_text_.find("Surface degenerate rows have been removed") != std::string::npos, pdegen == 1)
            << log_text_;
        const std::vector<int32_t> found = solids();
        ASSERT_EQ(found.size(), 1u) << log_text_;
        const std::vector<int32_t> faces = faces_of(found[0]);
        EXPECT_EQ(faces.size(), 6u);
        std::vector<int32_t> marks;
        for (int32_t face : faces)
            for (int32_t v : marks_of(face)) marks.push_back(v);
        EXPECT_EQ(marks, pdegen ? std::vector<int32_t>{} : std::vector<int32_t>{5}) << pdegen;
    }
}

}  // namespace

namespace {

// The number of faults the kernel's body check finds (-1 when it fails).
int kernel_faults(int body) {
    const int no_options = 0;
    int faults = 0, tokens = 0, entities = 0, positions = 0, ifail = 0;
    CHCKEN(&body, &no_options, nullptr, &faults, &tokens, &entities, &positions, &ifail);
    if (ifail != 0) return -1;
    for (int list : {tokens, entities, positions})
        if (list != 0) DELENT(&list, &ifail);
    return faults;
}

// The enclosed volume of a completed kernel body.
double body_volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Read with pdegen, the split cube's volume builds with default options into
// a kernel body that Open CASCADE's check passes, enclosing the cube.
TEST_F(PdegenBody, ReadWithPdegenTheSplitCubeIsASoundBody) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen_cube(m);
    run_options.pdegen = 1;
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int32_t> found = solids();
    ASSERT_EQ(found.size(), 1u) << log_text_;
    int body = -1;
    ASSERT_EQ(brep_to_ps_body(&block_, found[0], &body), 0) << log_text_;
    ASSERT_GT(body, 0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
    ASSERT_TRUE(completed);
    int faces = 0;
    for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++faces;
    EXPECT_EQ(faces, 7);
    // The piece whose u = 0 side collapses to a point has no edge there: the
    // completed body closes its loop with one degenerate edge.
    int degenerate = 0;
    for (TopExp_Explorer e(completed->shape, TopAbs_EDGE); e.More(); e.Next())
        degenerate += BRep_Tool::Degenerated(TopoDS::Edge(e.Current())) ? 1 : 0;
    EXPECT_EQ(degenerate, 1);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    EXPECT_EQ(kernel_faults(body), 0);
    EXPECT_NEAR(body_volume(completed->shape), 8.0, 0.08);
}

// Read by default, the cube whose top collapses over a whole span builds
// into a sound kernel body: the top's kernel surface leaves the collapsed
// span out, where the surface is not G1 and which the kernel's check refuses.
TEST_F(PdegenBody, ReadByDefaultTheWhollyCollapsedCubeIsASoundBody) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen5_cube(m);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int32_t> found = solids();
    ASSERT_EQ(found.size(), 1u) << log_text_;
    int body = -1;
    ASSERT_EQ(brep_to_ps_body(&block_, found[0], &body), 0) << log_text_;
    ASSERT_GT(body, 0);
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
    ASSERT_TRUE(completed);
    EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    EXPECT_EQ(kernel_faults(body), 0);
    int faces = 0;
    for (TopExp_Explorer e(completed->shape, TopAbs_FACE); e.More(); e.Next()) ++faces;
    EXPECT_EQ(faces, 6);
    EXPECT_NEAR(body_volume(completed->shape), 8.0, 0.08);
    // The read block keeps the whole surface: only the kernel's copy is cut.
    int32_t top = -1;
    for (int32_t face : faces_of(found[0]))
        for (int32_t v : marks_of(face))
            if (v == 5) top = face;
    ASSERT_GE(top, 0);
    const int32_t surf = static_cast<const gco_face*>(block_.gco_data[top].entity)->surfid;
    const auto* psurface = static_cast<const gco_psurface*>(block_.gco_data[surf].entity);
    EXPECT_EQ(psurface->nrows, 3);   // two spans of degree 1 in v
}

// The program, by default, checks the cube's kernel body with validate_XT:
// no fault is found.
TEST_F(PdegenTranslation, TheWhollyCollapsedCubesKernelBodyChecksOkay) {
    const std::string log = translate("pdegen5_validate", {"validate_XT", "info"}, false, true);
    EXPECT_NE(log.find("Validate GCO Solid 1 - Checked Okay"), std::string::npos) << log;
    EXPECT_EQ(log.find("Faults"), std::string::npos) << log;
}

// Read with pdegen, the split cube's kernel body checks out in the program.
TEST_F(PdegenTranslation, TheSplitCubesKernelBodyChecksOkay) {
    const std::string log = translate("pdegen_validate", {"pdegen", "validate_XT", "info"}, false);
    EXPECT_NE(log.find("Surface edge partial degeneracy fixed for Face id"), std::string::npos) << log;
    EXPECT_NE(log.find("Validate GCO Solid 1 - Checked Okay"), std::string::npos) << log;
    EXPECT_EQ(log.find("Faults"), std::string::npos) << log;
}

}  // namespace
