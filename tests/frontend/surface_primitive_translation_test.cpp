// CSG solids of the surface primitives (catia_add_surface_primitive_solids:
// a close of a tube surface, an offset between -1 and 2 of a square surface,
// a projection of a square face) from model file to output: the built
// program run with smart reads every solid and primitive without an error,
// and each primitive read with smart, written as facets to a JT file and read
// back through the in-tree reader, is a closed mesh around the volume it
// stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "jt/primitive_output.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_csg_models.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

TEST(SurfacePrimitiveTranslation, ProgramWithSmartReadsTheSurfacePrimitives) {
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    CatiaWriterModel m;
    catia_add_surface_primitive_solids(m);
    const std::string dir = config_test::test_directory();
    ASSERT_TRUE(save_catia_file(dir + "/surface_prims.model", write_catia_model(m)));
    config_test::make_dir(dir + "/jt");
    program_run::RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    const program_run::BinaryRun run =
        program_run::run_binary(program,
                                {dir + "/surface_prims.model", dir + "/jt/out.jt", "smart", "tess_output",
                                 "progress_file", dir + "/progress.log"},
                                dir, settings);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_NE(run.output.find("  CSG Solids    3        3       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    3                    3       \n"), std::string::npos) << run.output;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error reading primitive"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unsupported primitive"), std::string::npos) << log;
}

class SurfacePrimitiveMeshes : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        saved_smart_ = run_options.smart;
        run_options.smart = 1;
        run_options.tess_output = 1;
        run_options.units = 1.0;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        run_options.smart = saved_smart_;
        ReadTest::TearDown();
    }
    int32_t saved_smart_ = 0;
};

TEST_F(SurfacePrimitiveMeshes, EachPsolIsAClosedMeshOfItsVolume) {
    CatiaWriterModel m;
    catia_add_surface_primitive_solids(m);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    JtkPart* part = JtkEntityFactory::createPart("surface_primitives");
    std::vector<int> subtypes;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
        subtypes.push_back(static_cast<const psol*>(block_.gco_data[id].entity)->subtype);
        ASSERT_EQ(put_psol_jt_facets(&block_, id, part), 0) << "psol " << id << "\n" << log_text_;
    }
    std::sort(subtypes.begin(), subtypes.end());
    ASSERT_EQ(subtypes, (std::vector<int>{PSOL_CLOSED_SURFACE, PSOL_OFFSET, PSOL_PROJECTION})) << log_text_;
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    std::vector<double> volumes;
    for (const auto& mesh : meshes) volumes.push_back(check_triangle_mesh(mesh, 1e-4).volume);
    ASSERT_EQ(meshes.size(), 3u);
    // In increasing volume: the closed tube (32 pi: its facets cut inside the
    // cylinder by at most the chord tolerance), the offset shell (300) and the
    // projected prism (500), both bounded by planes.
    std::vector<size_t> order = {0, 1, 2};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return volumes[a] < volumes[b]; });
    const struct {
        double volume, relative;
        const char* what;
    } expected[] = {{32.0 * kPi, 0.02, "close of a tube"}, {300.0, 1e-5, "offset"}, {500.0, 1e-5, "projection"}};
    for (size_t k = 0; k < 3; ++k)
        expect_closed_around(meshes[order[k]], expected[k].volume, expected[k].relative, expected[k].what);
}

}  // namespace
