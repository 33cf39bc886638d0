// Primitive solids from a CATIA V4 model into kernel bodies in a JT file: a
// model of a sphere, a hollow cylinder (inner radius 0.5, radius 1), a cone
// whose end radius is 0, a torus, a square prism and a vase of an open
// profile swung a full turn (catia_primitive_body_models.h), each the history
// of a CSG solid of its own, is read by the model reader with the CSG mask;
// each primitive it reads is handed to the JT export driver as an entity of
// its own (the reader keeps primitives as members of their CSG solid, which
// the output does not evaluate) and written with the default output (exact
// bodies, direct XT). Read back through the in-tree JT reader, each body's
// tessellation is a closed mesh within 0.5% of its exact volume, drawn in
// the primitive's RGB colour; the primitives that cannot be built (a zero
// radius, coinciding axis points, an inner radius above the outer) are
// reported with their messages, give no body, and the export goes on. A pipe
// along one bent string, made in code, reaches the JT file as one closed mesh
// with the default output and with tess_output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/read/entity_loop.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "jt/export_driver.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_primitive_body_models.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_progress_file.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

class PrimitiveBodyExport : public KernelBodyReadTest {
protected:
    void SetUp() override {
        KernelBodyReadTest::SetUp();
        entmask[MASK_CSG] = 1;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        progress_.close();
        JtkEntityFactory::fini();
        KernelBodyReadTest::TearDown();
    }

    // Each CSG solid's primitive an entity of its own in the block (with the
    // solid's colour when it has none), the CSG solids themselves left out;
    // the primitives' ids in order.
    std::vector<int32_t> primitives_as_entities() {
        std::vector<int32_t> out;
        for (int32_t id = 0; id < block_.num_ents; ++id) {
            if (slot_entity_type(block_.gco_data, id) != GCO_CSOL || block_.gco_data[id].he_id < 0) continue;
            const auto* c = static_cast<const csol*>(block_.gco_data[id].entity);
            if (c->nops != 1) continue;
            const int32_t p = c->ops[0][1];
            if (slot_entity_type(block_.gco_data, p) != GCO_PSOL) continue;
            block_.gco_data[p].header->usage = 'n';
            int32_t system = 0, packed = 0;
            if (get_colour_attribute(block_.gco_data, p, &system, &packed) != 0 &&
                get_colour_attribute(block_.gco_data, id, &system, &packed) == 0)
                set_colour_attribute(block_.gco_data, p, system, packed);
            block_.gco_data[id].he_id = -1;
            out.push_back(p);
        }
        return out;
    }

    // Exports the block through the JT export driver into the test's
    // directory (file name `file`), with tess_output as given; *log is what
    // the export wrote to its progress file (opened with `progress_name`).
    void export_block(const char* progress_name, const char* file, int tess, std::string* log) {
        const std::string dir = config_test::test_directory();
        config_test::make_dir(dir);
        ASSERT_TRUE(progress_.open(progress_name));
        run_options.tess_output = tess;
        run_options.errors = 1;
        run_options.screenprint = 0;
        JtkConfig* config = nullptr;
        JtkCADExporter* exporter = nullptr;
        ASSERT_EQ(create_jt_exporter(&config, &exporter, "27.0.001"), 0);
        int32_t status = 0;
        put_gco_block_dmtk(&block_, (dir + "/" + file).c_str(), config, exporter, &status, 0);
        exporter->unref();
        *log = progress_.written();
    }
    TestProgressFile progress_;
};

// The triangles of the file by the primitive they belong to: the primitives
// lie 10 apart along x from x = 0.
std::vector<std::vector<MeshTriangle>> meshes_by_primitive(const jtread::File& file, int count) {
    std::vector<std::vector<MeshTriangle>> out(static_cast<size_t>(count));
    const ShapeTriangles read = shape_triangles(file);
    for (const MeshTriangle& t : read.triangles) {
        const double x = (t.corner[0][0] + t.corner[1][0] + t.corner[2][0]) / 3.0;
        const int slot = static_cast<int>(std::floor((x + 5.0) / 10.0));
        if (slot >= 0 && slot < count) out[static_cast<size_t>(slot)].push_back(t);
    }
    return out;
}

// The body's tessellation closes around its exact volume within 0.5%: every
// edge used twice, once each way, and no triangle with two corners at one
// point, where a face's boundary collapses (a sphere's poles, a cone's apex)
// as anywhere else.
void expect_closed_body(const std::vector<MeshTriangle>& mesh, double exact, const std::string& what) {
    ASSERT_FALSE(mesh.empty()) << what;
    const MeshCheck m = check_triangle_mesh(mesh, 1e-4);
    EXPECT_EQ(m.open_edges, 0) << what;
    EXPECT_EQ(m.same_way_edges, 0) << what;
    EXPECT_EQ(m.collapsed, 0) << what;
    EXPECT_NEAR(m.volume, exact, 0.005 * exact) << what;
}

// Whether the file has a material of the packed colour.
bool has_material_of(const jtread::File& file, int32_t rgb) {
    const float want[3] = {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f};
    for (const jtread::Element& e : file.elements)
        if (e.kind == jtread::Kind::Material && std::fabs(e.diffuse[0] - want[0]) < 1e-3 &&
            std::fabs(e.diffuse[1] - want[1]) < 1e-3 && std::fabs(e.diffuse[2] - want[2]) < 1e-3)
            return true;
    return false;
}

TEST_F(PrimitiveBodyExport, DefaultOutputMakesEachPrimitiveABodyOfItsVolumeAndColour) {
    CatiaWriterModel m;
    catia_add_primitive_body_solids(m, true);
    ASSERT_EQ(read_model(m), 0) << log_text_;
    const std::vector<int32_t> primitives = primitives_as_entities();
    ASSERT_EQ(primitives.size(), 9u) << log_text_;
    for (int k = 0; k < 6; ++k) {
        int32_t system = 0, packed = 0;
        ASSERT_EQ(get_colour_attribute(block_.gco_data, primitives[static_cast<size_t>(k)], &system, &packed), 0);
        EXPECT_EQ(system, 100);
        EXPECT_EQ(packed, entity_rgb(kPrimitiveBodyColours[k])) << k;
    }

    std::string log;
    // The default output: exact bodies, direct XT.
    ASSERT_NO_FATAL_FAILURE(export_block("primitive_body_export_", "primitives.jt", 0, &log));
    ASSERT_FALSE(recorded_output_path.empty()) << log;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(recorded_output_path, file), "") << log;

    const std::vector<std::vector<MeshTriangle>> meshes = meshes_by_primitive(file, 10);
    const char* const names[6] = {"sphere", "cylinder", "cone", "torus", "prism", "vase"};
    int normals_against = 0;
    shape_meshes_of(file, &normals_against);
    EXPECT_EQ(normals_against, 0);
    for (int k = 0; k < 6; ++k) {
        expect_closed_body(meshes[static_cast<size_t>(k)], kPrimitiveBodyVolumes[k], names[k]);
        EXPECT_TRUE(has_material_of(file, entity_rgb(kPrimitiveBodyColours[k]))) << names[k];
        EXPECT_NE(log.find(std::string("type ") + names[k] + " primitive created PS tag"), std::string::npos)
            << names[k] << "\n" << log;
    }
    // The bad primitives make no body, each with its message.
    for (int k = 7; k < 10; ++k) EXPECT_TRUE(meshes[static_cast<size_t>(k)].empty()) << k;
    EXPECT_NE(log.find("Error in sphere creation\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error in cylinder definition - zero height\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error in subtraction for hollow sphere\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: Failed to create primitive solid " + std::to_string(primitives[6]) +
                       " type sphere primitive"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("kernel bodies of primitive solids are not built yet"), std::string::npos) << log;
}

// A pipe of radius 3 whose centre line is one string bent at two inner
// points, (0, 0, 0) (0, 0, 30) (20, 0, 60) (20, 20, 90) (turns of about 34
// and 46 degrees), made in code: with the default output and with
// tess_output it reaches the JT file as one closed mesh around the section's
// area times the centre line's length (30 + 2 sqrt(1300)), less at most what
// the two bends cut off (after each the section turns to the next leg over a
// third of it, enclosing at least half its area there) and the facets' chord
// tolerance over the area (about 2000).
TEST_F(PrimitiveBodyExport, PipeAlongABentStringIsOneClosedMeshInEitherOutput) {
    const double leg = std::sqrt(1300.0), length = 30.0 + 2.0 * leg, section = kPi * 9.0;
    for (int tess : {0, 1}) {
        SCOPED_TRACE(tess ? "tess_output" : "default output");
        free_gco_block(&block_);
        block_ = make_test_block(4);
        append_test_entity(&block_, GCO_POINT, nullptr, 'g');
        const double points[12] = {0, 0, 0, 0, 0, 30, 20, 0, 60, 20, 20, 90};
        int32_t curve = append_test_entity(&block_, GCO_STRING, create_string(301, 4, points, 304), 'g');
        feature_info* info = create_feature_info(0);
        ppipe* record = create_ppipe(2600, info, 1, &curve, 3.0, "3", 0.0, "0", 0.01);
        free_feature_info(&info);
        psol* pipe = create_psol(2600, PSOL_PIPE);
        pipe->prim.record = record;
        append_test_entity(&block_, GCO_PSOL, pipe, 'n');

        std::string log;
        ASSERT_NO_FATAL_FAILURE(export_block(tess ? "bent_pipe_tess_" : "bent_pipe_default_",
                                             tess ? "bent_pipe_tess.jt" : "bent_pipe.jt", tess, &log));
        progress_.close();
        EXPECT_EQ(log.find("is not one straight segment"), std::string::npos) << log;
        ASSERT_FALSE(recorded_output_path.empty()) << log;
        jtread::File file;
        ASSERT_EQ(jtread::readFile(recorded_output_path, file), "") << log;
        int normals_against = 0;
        const std::vector<std::vector<MeshTriangle>> meshes = shape_meshes_of(file, &normals_against);
        ASSERT_EQ(meshes.size(), 1u) << log;
        const MeshCheck m = check_triangle_mesh(meshes[0], 1e-4);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        EXPECT_LT(m.volume, section * length) << log;
        EXPECT_GT(m.volume, section * (length - leg / 3.0) - 0.1 * 2000.0) << log;
    }
    run_options.tess_output = 0;
}

}  // namespace
