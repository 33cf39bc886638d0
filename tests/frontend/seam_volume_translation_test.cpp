// Curved volumes whose curved sides are each one face across the seam of its
// surface (a capped cylinder, a cone to its apex, a sphere, a ring torus),
// translated end to end: with tess_output each volume's JT shape is a closed
// mesh around its volume (within the chord tolerance times its area); read in this process by default, each volume
// becomes a kernel body that Open CASCADE's shape check passes, enclosing
// the volume within 0.5 %.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "support/catia_model_writer.h"
#include "support/catia_seam_volumes.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

struct SeamVolume {
    const char* name;
    void (*add)(CatiaWriterModel&);
    double volume;   // exact enclosed volume
};

// Large enough for the facets' chords (at the default chord tolerance) to
// cost well below 1 % of the volumes.
void cylinder(CatiaWriterModel& m) { catia_add_seam_cylinder_volume(m, 10.0, 20.0, {0, 0, 0}); }
void cone(CatiaWriterModel& m) { catia_add_seam_cone_volume(m, 10.0, 20.0, {0, 0, 0}); }
void sphere(CatiaWriterModel& m) { catia_add_seam_sphere_volume(m, 10.0, {0, 0, 0}); }
void torus(CatiaWriterModel& m) { catia_add_seam_torus_volume(m, 20.0, 6.0, {0, 0, 0}); }
void closed_seam_torus(CatiaWriterModel& m) { catia_add_closed_seam_torus_volume(m, 20.0, 6.0, {0, 0, 0}); }

const SeamVolume kVolumes[] = {
    {"capped_cylinder", cylinder, kPi * 10.0 * 10.0 * 20.0},
    {"cone_to_its_apex", cone, kPi * 10.0 * 10.0 * 20.0 / 3.0},
    {"sphere", sphere, 4.0 / 3.0 * kPi * 1000.0},
    {"ring_torus", torus, 2.0 * kPi * kPi * 20.0 * 36.0},
    {"ring_torus_closed_seams", closed_seam_torus, 2.0 * kPi * kPi * 20.0 * 36.0},
};

CatiaWriterModel model_of(const SeamVolume& v) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    v.add(m);
    return m;
}

class SeamVolumeMesh : public ::testing::TestWithParam<SeamVolume> {};

// The chord tolerance of the runs: the facets' volume may differ from the
// exact one by at most it times their area.
constexpr double kChord = 0.01;

TEST_P(SeamVolumeMesh, TessOutputClosesAroundTheVolume) {
    const SeamVolume& v = GetParam();
    const std::string program = program_run::build_directory() + "/bin/catia4jt";
    ASSERT_TRUE(config_test::exists(program)) << program;
    const std::string dir = config_test::test_directory();
    const std::string path = dir + "/" + v.name + ".model";
    ASSERT_TRUE(save_catia_file(path, write_catia_model(model_of(v))));
    config_test::make_dir(dir + "/jt");
    const program_run::BinaryRun run = program_run::run_binary(
        program, {path, dir + "/jt/out.jt", "tess_output", "soltol", "0.01", "progress_file", dir + "/progress.log"},
        dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    EXPECT_EQ(log.find("Read errors found"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    // No face was left out of its solid by the validation.
    EXPECT_EQ(run.errors.find("left out"), std::string::npos) << run.errors;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    std::vector<MeshTriangle> mesh;
    int against = 0;
    for (const auto& entry : file.shapeLods) {
        ShapeTriangles read;
        add_lod_triangles(entry.second, &read);
        EXPECT_EQ(read.not_triangles, 0);
        against += read.normals_against;
        mesh.insert(mesh.end(), read.triangles.begin(), read.triangles.end());
    }
    ASSERT_FALSE(mesh.empty()) << log;
    const MeshCheck m = check_triangle_mesh(mesh, 1e-4);
    std::printf("%s: %d triangles, %d open, %d turned, volume %.6g (exact %.6g, allowed error %.3g), "
                "%d vertex normals not along their triangle\n",
                v.name, m.triangles, m.open_edges, m.same_way_edges, m.volume, v.volume, kChord * m.area, against);
    EXPECT_EQ(m.open_edges, 0) << v.name;
    EXPECT_EQ(m.same_way_edges, 0) << v.name;
    EXPECT_EQ(m.collapsed, 0) << v.name;
    EXPECT_LE(std::fabs(m.volume - v.volume), kChord * m.area) << v.name;
}

void PrintTo(const SeamVolume& v, std::ostream* os) { *os << v.name; }

INSTANTIATE_TEST_SUITE_P(Volumes, SeamVolumeMesh, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<SeamVolume>& info) { return std::string(info.param.name); });

// The model read in this process into a block; its volume built as a kernel
// body in a fresh kernel session. (A fixture of its own per volume: the
// read's model files are named after the test.)
class SeamVolumeBody : public ReadTest {
protected:
    void SetUp() override {
        ReadTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), 0);
        ps_attribute_defs() = PsAttributeDefs{};
    }
    void TearDown() override {
        pk_layer_reset();
        ps_attribute_defs() = PsAttributeDefs{};
        ReadTest::TearDown();
    }
    std::vector<int32_t> solids() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < block_.num_ents; ++i) {
            const int t = slot_entity_type(block_.gco_data, i);
            if (t == 26 || t == 27) out.push_back(i);
        }
        return out;
    }
    // Read by default, the volume becomes a body that the shape check passes,
    // enclosing the exact volume within 0.5 %.
    void expect_sound_body(const SeamVolume& v) {
        ASSERT_EQ(read_model(model_of(v)), 0) << log_text_;
        const std::vector<int32_t> found = solids();
        ASSERT_EQ(found.size(), 1u) << log_text_;
        int body = -1;
        ASSERT_EQ(brep_to_ps_body(&block_, found[0], &body), 0) << log_text_;
        ASSERT_GT(body, 0);
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        ASSERT_EQ(pk_layer::complete_body(body, &completed), 0);
        ASSERT_TRUE(completed);
        EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid()) << v.name;
        GProp_GProps props;
        BRepGProp::VolumeProperties(completed->shape, props);
        EXPECT_GT(props.Mass(), 0.0) << v.name;
        EXPECT_NEAR(props.Mass(), v.volume, 0.005 * v.volume) << v.name;
    }
};

TEST_F(SeamVolumeBody, CappedCylinder) { expect_sound_body(kVolumes[0]); }
TEST_F(SeamVolumeBody, ConeToItsApex) { expect_sound_body(kVolumes[1]); }
TEST_F(SeamVolumeBody, Sphere) { expect_sound_body(kVolumes[2]); }
TEST_F(SeamVolumeBody, RingTorus) { expect_sound_body(kVolumes[3]); }
TEST_F(SeamVolumeBody, RingTorusWithClosedSeams) { expect_sound_body(kVolumes[4]); }

}  // namespace

