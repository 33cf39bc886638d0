// A cone volume whose apex is cut off by a tiny cap face of two half-circle
// edges 0.01 long, translated end to end with tess_output: with the readers'
// pole repair (heal_degen_surf) the short edges are deleted with the cap face
// they bound, one of the two apex vertices and the cap's plane going too;
// without it the cap stays. Either way the JT file is written and read back,
// its triangles closing around the cone's volume.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

class CappedConeTranslation : public ::testing::Test {
protected:
    // The progress file of a run on the capped cone with the extra options;
    // the JT file must read back with triangles that close around the cone
    // (pi r^2 h / 3; the tip cut off above the cap is far below the facets'
    // error).
    std::string translate(const std::vector<std::string>& extra) {
        CatiaWriterModel m;
        m.entities.push_back(catia_point(-20, 0, 0));
        catia_add_capped_cone_volume(m, 10.0, 20.0, 0.01 / kPi);   // half circles 0.01 long
        const std::string program = program_run::build_directory() + "/bin/catia4jt";
        EXPECT_TRUE(config_test::exists(program)) << program;
        const std::string dir = config_test::test_directory();
        EXPECT_TRUE(save_catia_file(dir + "/capped_cone.model", write_catia_model(m)));
        config_test::make_dir(dir + "/jt");
        std::vector<std::string> args = {dir + "/capped_cone.model", dir + "/jt/out.jt", "tess_output", "progress_file",
                                         dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        const program_run::BinaryRun run = program_run::run_binary(program, args, dir);
        EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
        const std::string log = config_test::read_file(dir + "/progress.log");
        EXPECT_EQ(log.find("not written"), std::string::npos) << log;
        jtread::File file;
        EXPECT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
        std::vector<MeshTriangle> mesh;
        for (const auto& entry : file.shapeLods) {
            ShapeTriangles read;
            add_lod_triangles(entry.second, &read);
            EXPECT_EQ(read.normals_against, 0);
            mesh.insert(mesh.end(), read.triangles.begin(), read.triangles.end());
        }
        EXPECT_GT(mesh.size(), 0u);
        expect_closed_around(mesh, kPi * 10.0 * 10.0 * 20.0 / 3.0, 0.01, "capped cone");
        return log;
    }
    // The total of the entity listing's row of the kind.
    static int listed(const std::string& log, const std::string& kind) {
        std::smatch m;
        if (!std::regex_search(log, m, std::regex("\\n  " + kind + " +([0-9]+)"))) return -1;
        return std::stoi(m[1]);
    }
};

TEST_F(CappedConeTranslation, ThePoleRepairDeletesTheTinyApexCapWithItsShortEdges) {
    const std::string kept = translate({});
    EXPECT_EQ(listed(kept, "Faces"), 4) << kept;
    EXPECT_EQ(listed(kept, "Edges"), 8) << kept;
    EXPECT_EQ(listed(kept, "Vertices"), 6) << kept;
    EXPECT_EQ(listed(kept, "Planes"), 2) << kept;
    const std::string healed = translate({"heal_degen_surf"});
    EXPECT_EQ(listed(healed, "Faces"), 3) << healed;
    EXPECT_EQ(listed(healed, "Edges"), 6) << healed;
    EXPECT_EQ(listed(healed, "Vertices"), 5) << healed;
    EXPECT_EQ(listed(healed, "Planes"), 1) << healed;
}

}  // namespace
