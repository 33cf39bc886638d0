// A CSG solid from model file to output: the built program, told by a mask
// file to read CSG solids, counts the solid (box united with a cylinder,
// less a sphere) with its two operations and its three primitives; and each
// primitive read from the same model, written as facets to a JT file and
// read back through the in-tree reader, is a closed mesh around the volume
// its record holds (the box: 48).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "jt/primitive_output.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_primitive_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

using config_test::exists;
using config_test::read_file;
using config_test::write_file;
using program_run::BinaryRun;
using program_run::RunSettings;
using program_run::build_directory;
using program_run::run_binary;

// The solid (Subtract, (Union box cylinder), sphere) beside a point.
CatiaWriterModel csg_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_box_cylinder_sphere_solid(m, 0, 3, 4, "BLOCK");
    return m;
}

// The volume a primitive's record holds: the box's three lengths, the
// cylinder's radius and height, the sphere's radius.
double record_volume(const psol& p) {
    if (p.subtype == PSOL_BOX) {
        const auto* box = static_cast<const ppipd*>(p.prim.record);
        return box->lengths[0] * box->lengths[1] * box->lengths[2];
    }
    const auto* rot = static_cast<const prot*>(p.prim.record);
    if (p.subtype == PSOL_CYLINDER) return kPi * rot->value2.value * rot->value2.value * rot->value3.value;
    if (p.subtype == PSOL_SPHERE) return 4.0 / 3.0 * kPi * std::pow(rot->value2.value, 3);
    return -1;
}

// The built program run on the model with a mask that reads CSG solids,
// tess_output and the entity listing; the run and its progress file.
void run_with_csg_mask(const CatiaWriterModel& m, BinaryRun* run, std::string* log,
                       const std::vector<std::string>& keywords = {}) {
    const std::string program = build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(exists(program)) << program;
    const std::string dir = config_test::test_directory();
    ASSERT_TRUE(save_catia_file(dir + "/csg.model", write_catia_model(m)));
    write_file(dir + "/csg.mask", "ON CSG\n");
    config_test::make_dir(dir + "/jt");
    RunSettings settings;
    settings.environment = {{"LIST_ENTITIES", "2"}};
    std::vector<std::string> arguments = {dir + "/csg.model", dir + "/jt/out.jt", "mask", dir + "/csg.mask",
                                          "tess_output", "progress_file", dir + "/progress.log"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    *run = run_binary(program, arguments, dir, settings);
    ASSERT_EQ(run->exit_status, 0) << run->output << run->errors;
    *log = read_file(dir + "/progress.log");
}

TEST(CsgSolidTranslation, ProgramCountsTheSolidItsOperationsAndItsPrimitives) {
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(csg_model(), &run, &log));
    EXPECT_NE(run.output.find("  CSG Solids    1        1       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    3                    3       \n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("1       CSGsols  -  2   operations each"), std::string::npos) << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(run.output.find("Read errors found"), std::string::npos) << run.output;
    // The JT file holds no solid for it, and the console says so.
    EXPECT_NE(run.errors.find("WARNING : CSG solid GCO Id"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("not written: CSG solids are not evaluated into solids"), std::string::npos)
        << run.errors;
}

// The primitives of the model read with the CSG mask, each written as one
// facet set.
class CsgPrimitiveMeshes : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        entmask[MASK_CSG] = 1;
        run_options.tess_output = 1;
        run_options.units = 1.0;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        ReadTest::TearDown();
    }
};

TEST_F(CsgPrimitiveMeshes, EachPrimitiveIsAClosedMeshOfItsVolume) {
    ASSERT_EQ(read_model(csg_model()), 0) << log_text_;
    std::vector<double> volumes;
    JtkPart* part = JtkEntityFactory::createPart("csg_primitives");
    int csols = 0;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        const int type = slot_entity_type(block_.gco_data, id);
        if (type == GCO_CSOL) ++csols;
        if (type != GCO_PSOL) continue;
        volumes.push_back(record_volume(*static_cast<const psol*>(block_.gco_data[id].entity)));
        ASSERT_EQ(put_psol_jt_facets(&block_, id, part), 0) << log_text_;
    }
    EXPECT_EQ(csols, 1) << log_text_;
    ASSERT_EQ(volumes.size(), 3u) << log_text_;
    EXPECT_DOUBLE_EQ(volumes[0], 48.0);
    EXPECT_NEAR(volumes[1], 90 * kPi, 1e-9);
    EXPECT_NEAR(volumes[2], 256.0 / 3.0 * kPi, 1e-9);
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    ASSERT_EQ(meshes.size(), 3u);
    // Each mesh closes around one primitive's volume: the meshes and the
    // volumes, both in increasing order, pair up.
    std::vector<std::pair<double, size_t>> by_volume;
    for (size_t k = 0; k < meshes.size(); ++k)
        by_volume.emplace_back(check_triangle_mesh(meshes[k], 1e-4).volume, k);
    std::sort(by_volume.begin(), by_volume.end());
    std::vector<double> expected = volumes;
    std::sort(expected.begin(), expected.end());
    // The box's planar faces hold its volume exactly; the facets of the
    // curved ones lie within the chord tolerance inside their surfaces.
    for (size_t k = 0; k < 3; ++k)
        expect_closed_around(meshes[by_volume[k].second], expected[k], k == 0 ? 1e-9 : 0.05,
                             "primitive " + std::to_string(k));
    EXPECT_DOUBLE_EQ(expected[0], 48.0);
}

// The four contour primitives (catia_add_contour_primitive_solids): the
// program reads their CSG solids and primitives without a read error, and
// each primitive read, written as facets to a JT file and read back, closes
// around the volume of its values.
TEST(CsgSolidTranslation, ProgramReadsTheContourPrimitives) {
    CatiaWriterModel m;
    catia_add_contour_primitive_solids(m);
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(m, &run, &log));
    EXPECT_NE(run.output.find("  CSG Solids    4        4       \n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  Primitives    4                    4       \n"), std::string::npos) << run.output;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error reading primitive"), std::string::npos) << log;
}

// A smart solid (Thick, (Chamfer, (Fillet, box, fillet of radius 5),
// chamfer), thickness of offsets 1, 1, 3) read with `smart`: the features
// become feature primitives, and the thickness step is split by its two
// offsets, so that the solid has one operation more than its history.
TEST(CsgSolidTranslation, ProgramReadsTheFeaturesOfASmartSolidAndSplitsTheThickness) {
    CatiaWriterModel m;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}));
    CatiaFilletItem radius;
    radius.radius = 5;
    const int fillet = catia_add_primitive(m, catia_fillet_primitive({{radius}}));
    const int chamfer = catia_add_primitive(m, catia_chamfer_primitive({{{22, 1, 2}}}));
    const int thickness = catia_add_primitive(m, catia_thickness_primitive({1, 1, 3}));
    // The fillet and the chamfer pick no edge: their pick lists are empty.
    for (int feature : {fillet, chamfer})
        m.entities[static_cast<size_t>(feature)].subrecords.push_back(catia_pick_list_record(0, {}));
    m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
    catia_add_solid_facets(m.entities.back());
    const int local = static_cast<int>(m.entities.size()) - 1;
    CatiaCsgSolid s;
    s.tokens = {csg_op(28), csg_op(13), csg_op(11), csg_operand(1), csg_operand(2), csg_operand(3), csg_operand(4)};
    s.operands = {box, fillet, chamfer, thickness};
    s.local_solids = {local};
    catia_add_csg_solid_with_facets(m, s);
    BinaryRun run;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run_with_csg_mask(m, &run, &log, {"smart"}));
    EXPECT_NE(run.output.find("  CSG Solids    1        1       \n"), std::string::npos) << run.output;
    // The box, the fillet, the chamfer, the thickness and its copy.
    EXPECT_NE(run.output.find("  Primitives    5                    5       \n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("1       CSGsols  -  4   operations each"), std::string::npos) << log;
    // The summary counts the feature primitives by their kind.
    EXPECT_NE(log.find("1       Primitives  -  Type 'Ppiped'\n"
                       "        1       Primitives  -  Type 'Fillet'\n"
                       "        1       Primitives  -  Type 'Chamfer'\n"
                       "        2       Primitives  -  Type 'Thickness'\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error reading primitive"), std::string::npos) << log;
}

TEST_F(CsgPrimitiveMeshes, ContourPrimitivesAreClosedMeshesOfTheirVolumes) {
    CatiaWriterModel m;
    catia_add_contour_primitive_solids(m);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    JtkPart* part = JtkEntityFactory::createPart("contour_primitives");
    int psols = 0;
    for (int32_t id = 0; id < block_.num_ents; ++id) {
        if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
        ++psols;
        ASSERT_EQ(put_psol_jt_facets(&block_, id, part), 0) << log_text_;
    }
    ASSERT_EQ(psols, 4) << log_text_;
    std::vector<std::vector<MeshTriangle>> meshes;
    ASSERT_NO_FATAL_FAILURE(write_part_to_meshes(part, &meshes));
    std::vector<double> volumes;
    for (const auto& mesh : meshes) volumes.push_back(check_triangle_mesh(mesh, 1e-4).volume);
    ASSERT_EQ(meshes.size(), 4u);
    // The meshes in increasing volume: the vase, the pyramid, the pipe and
    // the prism. The pyramid's planar faces hold its volume (to the JT
    // file's single precision); the
    // facets of curved faces cut inside them by at most the chord tolerance
    // (0.1) over their area: under 3 % of each volume here.
    std::vector<size_t> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return volumes[a] < volumes[b]; });
    const struct {
        double volume, relative;
        const char* what;
    } expected[] = {{60.0 * kPi, 0.03, "vase"},
                    {200.0, 1e-6, "pyramid"},
                    {4.0 * kPi * (20.0 + 5.0 * kPi), 0.03, "pipe"},
                    {(200.0 - 9.0 * kPi) * 30.0, 0.03, "prism"}};
    for (size_t k = 0; k < 4; ++k)
        expect_closed_around(meshes[order[k]], expected[k].volume, expected[k].relative, expected[k].what);
}

}  // namespace
