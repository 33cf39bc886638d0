// B-rep volumes translated end to end by the built program: with tess_output
// the JT file carries each volume as triangles that, read back through the
// in-tree reader, close around the volume with outward normals; without it
// the volumes go out as kernel bodies. Models kept from fuzzing
// (tests/data/slow_facetting) translate quickly to small JT files.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/volume_model_dimensions.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/facet_test_faces.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"
#include "support/test_constants.h"

namespace {

using config_test::exists;
using config_test::read_file;
using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

const std::array<double, 3> kBoxOffset = {0, 0, 0};
constexpr double kSphereVolumeRadius = 40.0;
const std::array<double, 3> kSphereVolumeCentre = {100, 0, 0};

class TessOutputTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        program = build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(exists(program)) << program;
        dir = config_test::test_directory();
    }

    // A model of the given volumes beside a loose point; the program run on
    // it into dir/jt/out.jt with a progress file and the extra options.
    BinaryRun translate(bool box, bool cylinder, const std::vector<std::string>& extra, bool sphere = false) {
        CatiaWriterModel m;
        m.entities.push_back(catia_point(-20, 0, 0));
        if (box) catia_add_planar_volume(m, catia_box_sides(kBoxSide, kBoxOffset), std::vector<int>(6, 1));
        if (cylinder) catia_add_cylinder_volume(m, kCylinderRadius, kCylinderHeight, kCylinderBase);
        if (sphere) catia_add_sphere_volume(m, kSphereVolumeRadius, kSphereVolumeCentre);
        const std::string model = dir + "/volumes.model";
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        config_test::make_dir(dir + "/jt");
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_binary(program, args, dir);
    }
    std::string progress() const { return read_file(dir + "/progress.log"); }

    // The triangles of the written file, split by the side of x = 20 they
    // lie on (the box lies below, the cylinder above), and the count of
    // vertex normals against their triangle's turn.
    void read_triangles(std::vector<MeshTriangle>* below, std::vector<MeshTriangle>* above, int* against) {
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
        const ShapeTriangles read = shape_triangles(f);
        EXPECT_EQ(read.not_triangles, 0);
        EXPECT_EQ(read.without_normals, 0);
        *against = read.normals_against;
        for (const MeshTriangle& t : read.triangles) (t.corner[0][0] < 20 ? below : above)->push_back(t);
    }

    std::string program;   // the built program
    std::string dir;       // working directory of the runs
};

// The facets' volume within 1% of the exact one.
void expect_closed_around(const std::vector<MeshTriangle>& mesh, double exact, const std::string& what) {
    expect_closed_around(mesh, exact, 0.01, what);
}

}  // namespace

// The box volume: a closed mesh of outward triangles around its volume.
TEST_F(TessOutputTranslation, BoxVolumeBecomesAClosedMesh) {
    const BinaryRun run = translate(true, false, {"tess_output"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    std::vector<MeshTriangle> box, other;
    int against = 0;
    ASSERT_NO_FATAL_FAILURE(read_triangles(&box, &other, &against));
    EXPECT_EQ(against, 0);
    EXPECT_TRUE(other.empty());
    expect_closed_around(box, kBoxSide * kBoxSide * kBoxSide, "box");
    const std::string log = progress();
    EXPECT_NE(log.find("Tessellate Brep data"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
}

// The cylinder volume with its caps (beside the box, which stays closed):
// the polynomial half-cylinders and the plane caps meet at the points of
// their shared arcs.
TEST_F(TessOutputTranslation, CylinderVolumeWithCapsBecomesAClosedMesh) {
    const BinaryRun run = translate(true, true, {"tess_output"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    std::vector<MeshTriangle> box, cylinder;
    int against = 0;
    ASSERT_NO_FATAL_FAILURE(read_triangles(&box, &cylinder, &against));
    expect_closed_around(box, kBoxSide * kBoxSide * kBoxSide, "box");
    expect_closed_around(cylinder, kPi * kCylinderRadius * kCylinderRadius * kCylinderHeight, "cylinder");
    EXPECT_EQ(against, 0);
}

// The sphere volume: four faces on polynomial surfaces closing to a point
// at the poles, whose meridians meet there.
TEST_F(TessOutputTranslation, SphereVolumeBecomesAClosedMesh) {
    const BinaryRun run = translate(false, false, {"tess_output"}, true);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    std::vector<MeshTriangle> below, sphere;
    int against = 0;
    ASSERT_NO_FATAL_FAILURE(read_triangles(&below, &sphere, &against));
    EXPECT_TRUE(below.empty());
    expect_closed_around(sphere, 4.0 / 3.0 * kPi * kSphereVolumeRadius * kSphereVolumeRadius * kSphereVolumeRadius,
                         "sphere");
    EXPECT_EQ(against, 0);
}

// A box with a square hole through it: the holed top and bottom have an
// inner loop that runs clockwise in (u, v), as inner loops do, and their
// edges are single chords. Their meshes close around the box's volume and no
// face is taken for one turned the wrong way. The same holds with the bottom
// on a plane facing into the box and reversed in the volume, where the outer
// loop runs clockwise in (u, v) and the hole counter-clockwise.
TEST_F(TessOutputTranslation, BoxWithASquareHoleClosesWithoutRotationWarnings) {
    for (const bool reversed_bottom : {false, true}) {
        SCOPED_TRACE(reversed_bottom);
        std::vector<CatiaWriterPlanarSide> sides = catia_holed_box_sides();
        std::vector<int> orientations(sides.size(), 1);
        if (reversed_bottom) {
            CatiaWriterPlanarSide& bottom = sides[0];
            std::swap(bottom.u, bottom.v);
            for (auto& loop : bottom.loops)
                for (auto& uv : loop) std::swap(uv[0], uv[1]);
            orientations[0] = 0;
        }
        CatiaWriterModel m;
        catia_add_planar_volume(m, sides, orientations);
        const std::string model = dir + "/holed.model";
        ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
        config_test::make_dir(dir + "/jt");
        const BinaryRun run = run_binary(
            program, {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log", "tess_output"}, dir);
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        std::vector<MeshTriangle> box, other;
        int against = 0;
        ASSERT_NO_FATAL_FAILURE(read_triangles(&box, &other, &against));
        EXPECT_EQ(against, 0);
        expect_closed_around(box, 10.0 * 10.0 * 10.0 - 4.0 * 4.0 * 10.0, "holed box");
        const std::string log = progress();
        EXPECT_EQ(log.find("incorrect rotation"), std::string::npos) << log;
        EXPECT_EQ(log.find("Attempt to correct edge definition has failed"), std::string::npos) << log;
        EXPECT_EQ(run.errors.find("rotation"), std::string::npos) << run.errors;
    }
}

// Without tess_output the point is still written, the run succeeds and the
// volumes go out as kernel bodies that the writer tessellates: none is
// reported as not written (xt_solid_translation_test.cpp checks their meshes).
TEST_F(TessOutputTranslation, WithoutTessOutputTheVolumesAreWrittenAsKernelBodies) {
    const BinaryRun run = translate(true, true, {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    int points = 0, triangles = 0;
    for (const auto& entry : f.shapeLods) {
        if (entry.second.kind == jtread::Kind::PointLod) points += static_cast<int>(entry.second.positions.size() / 3);
        if (entry.second.kind == jtread::Kind::TriStripLod) ++triangles;
    }
    EXPECT_EQ(points, 1);
    EXPECT_GT(triangles, 0);
    const std::string log = progress();
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    EXPECT_EQ(run.errors.find("not written"), std::string::npos) << run.errors;
}

// Models kept from fuzzing, whose faces once cost the facetter minutes (a
// grid of 1,799 x 257 lines on a surface 1e20 units high, boundary repairs
// that added points for ever) and gave a JT file of 10 MB: each translates
// with tess_output within a few seconds, to a JT file that reads back and
// stays small.
TEST_F(TessOutputTranslation, ModelsThatOnceTookMinutesToFacetTranslateQuickly) {
    for (int k = 1; k <= 7; ++k) {
        const std::string name = "slow-facetting-" + std::to_string(k) + ".model";
        SCOPED_TRACE(name);
        const std::string out = dir + "/slow" + std::to_string(k) + ".jt";
        const auto start = std::chrono::steady_clock::now();
        const BinaryRun run = run_binary(
            program, {std::string(KW_TEST_DATA_DIR) + "/slow_facetting/" + name, out, "tess_output", "progress_file",
                      dir + "/slow" + std::to_string(k) + ".log"},
            dir);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
        EXPECT_LT(seconds, 60.0);
        jtread::File f;
        EXPECT_EQ(jtread::readFile(out, f), "");
        const std::string bytes = read_file(out);
        EXPECT_GT(bytes.size(), 0u);
        EXPECT_LT(bytes.size(), 1000000u);
    }
}
