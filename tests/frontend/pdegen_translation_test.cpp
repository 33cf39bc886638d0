// A cube whose top face lies on a polynomial surface collapsed along part of
// one side, translated end to end: read with pdegen the face is split at the
// collapsed span's knot and the split is logged; by default and with
// tess_output the translation writes its JT file, the tessellation closing
// around the cube.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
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
    std::string translate(const std::string& name, const std::vector<std::string>& extra, bool mesh) {
        CatiaWriterModel m;
        m.entities.push_back(catia_point(-20, 0, 0));
        catia_add_pdegen_cube(m);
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

TEST_F(PdegenTranslation, TheDefaultTranslationsWriteTheCube) {
    const std::string plain = translate("default", {}, false);
    EXPECT_EQ(plain.find("Surface edge partial degeneracy fixed"), std::string::npos) << plain;
    translate("tess", {"tess_output"}, true);
}

}  // namespace
