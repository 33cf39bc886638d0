// Curved volumes whose curved sides are each one face across the seam of its
// surface (a capped cylinder, a cone to its apex, a sphere, a ring torus with
// seams of half-turn edges and one whose seams are closed circles, each used
// twice), translated end to end: with tess_output each volume's JT shape is a
// closed mesh around its volume (within the chord tolerance times its area),
// a torus's vertex normals along the torus's own; read in this process by
// default, each volume becomes a kernel body that Open CASCADE's shape check
// passes, enclosing the volume within 0.5 %.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/kernel_body_read_test.h"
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
    double volume;       // exact enclosed volume
    double torus_R = 0;  // for a torus about the z axis through the origin: its centre circle's radius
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
    {"ring_torus", torus, 2.0 * kPi * kPi * 20.0 * 36.0, 20.0},
    {"ring_torus_closed_seams", closed_seam_torus, 2.0 * kPi * kPi * 20.0 * 36.0, 20.0},
};

CatiaWriterModel model_of(const SeamVolume& v) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    v.add(m);
    return m;
}

class SeamVolumeMesh : public ::testing::TestWithParam<SeamVolume> {};

// The vertex normals of a torus mesh against the torus itself: each vertex
// normal is the torus's outward normal at its point (within 0.01 in
// direction), and a triangle whose own normal is not along its vertex
// normals is a sliver narrower than the chord tolerance (there the triangle's
// plane is tilted by the surface's bend along the sliver, not its normals).
struct TorusNormals {
    int off_normal = 0;       // vertex normals away from the torus's normal
    int wide_against = 0;     // triangles against their vertex normals, not slivers
    int sliver_against = 0;   // sliver triangles against their vertex normals
};

TorusNormals torus_normals(const jtread::TriStripLod& lod, double R, double chord) {
    TorusNormals out;
    if (lod.kind != jtread::Kind::TriStripLod || lod.normals.size() != lod.positions.size()) return out;
    auto point = [&](int32_t v, double p[3]) {
        for (int a = 0; a < 3; ++a) p[a] = lod.positions[3 * static_cast<size_t>(v) + a];
    };
    for (size_t v = 0; 3 * v < lod.positions.size(); ++v) {
        double p[3];
        point(static_cast<int32_t>(v), p);
        const double rho = std::hypot(p[0], p[1]);
        if (rho == 0.0) continue;
        double n[3] = {p[0] - R * p[0] / rho, p[1] - R * p[1] / rho, p[2]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float* vn = &lod.normals[3 * v];
        const double vlen = std::sqrt(double(vn[0]) * vn[0] + double(vn[1]) * vn[1] + double(vn[2]) * vn[2]);
        if (len == 0.0 || vlen == 0.0 || (vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2]) / (len * vlen) < 0.99995)
            ++out.off_normal;
    }
    for (size_t s = 0; s + 1 < lod.stripStarts.size(); ++s) {
        const int32_t first = lod.stripStarts[s], count = lod.stripStarts[s + 1] - first;
        for (int32_t q = 2; q < count; ++q) {
            int32_t v[3] = {first + q - 2, first + q - 1, first + q};
            if (q % 2 == 1) std::swap(v[0], v[1]);
            double p[3][3];
            for (int c = 0; c < 3; ++c) point(v[c], p[c]);
            const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            bool against = false;
            for (int c = 0; c < 3; ++c) {
                const float* vn = &lod.normals[3 * static_cast<size_t>(v[c])];
                if (vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2] <= 0) against = true;
            }
            if (!against) continue;
            double longest = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double* x = p[c];
                const double* y = p[(c + 1) % 3];
                longest = std::max(longest, std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]));
            }
            const double width = longest > 0.0 ? std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / longest : 0.0;
            ++(width < chord ? out.sliver_against : out.wide_against);
        }
    }
    return out;
}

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
    TorusNormals normals;
    for (const auto& entry : file.shapeLods) {
        ShapeTriangles read;
        add_lod_triangles(entry.second, &read);
        EXPECT_EQ(read.not_triangles, 0);
        against += read.normals_against;
        mesh.insert(mesh.end(), read.triangles.begin(), read.triangles.end());
        if (v.torus_R > 0.0) {
            const TorusNormals t = torus_normals(entry.second, v.torus_R, kChord);
            normals.off_normal += t.off_normal;
            normals.wide_against += t.wide_against;
            normals.sliver_against += t.sliver_against;
        }
    }
    if (v.torus_R > 0.0) {
        std::printf("%s: %d vertex normals off the torus's, %d sliver and %d wider triangles against their normals\n",
                    v.name, normals.off_normal, normals.sliver_against, normals.wide_against);
        EXPECT_EQ(normals.off_normal, 0) << v.name;
        EXPECT_EQ(normals.wide_against, 0) << v.name;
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
class SeamVolumeBody : public KernelBodyReadTest {
protected:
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

