// B-rep volumes translated end to end with the default options: each solid
// becomes a kernel body on its part, which the JT writer tessellates; read
// back through the in-tree reader, each solid is a closed mesh around its
// exact volume, and the solid processing summary counts every solid
// successful. The options of the body writer (start_brep_range, nomergen,
// timing_file, no_empty_parts) and bad solids (off the kernel's modelling
// space, a NaN in a plane, faces without surfaces) beside good ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/volume_model_dimensions.h"
#include "support/test_constants.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/catia_seam_volumes.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"
#include "catia4/read/entity_loop.h"

namespace {

using config_test::exists;
using config_test::read_file;
using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

constexpr double kSphereRadius = 40.0;
const std::array<double, 3> kSphereCentre = {100, 0, 0};

const double kBoxVolume = kBoxSide * kBoxSide * kBoxSide;
const double kCylinderVolume = kPi * kCylinderRadius * kCylinderRadius * kCylinderHeight;
const double kSphereVolume = 4.0 / 3.0 * kPi * kSphereRadius * kSphereRadius * kSphereRadius;

// The triangles of a written file by the solid they belong to: the box lies
// below x = 20, the cylinder between 20 and 50, the sphere beyond.
struct SolidMeshes {
    std::vector<MeshTriangle> box, cylinder, sphere;
};

class XtSolidTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        program = build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(exists(program)) << program;
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
    }

    // The model with a box, a cylinder and a sphere volume (in that order).
    static CatiaWriterModel three_volumes() {
        CatiaWriterModel m;
        catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
        catia_add_cylinder_volume(m, kCylinderRadius, kCylinderHeight, kCylinderBase);
        catia_add_sphere_volume(m, kSphereRadius, kSphereCentre);
        return m;
    }

    // The program run on the model into dir/jt/out.jt with a progress file
    // and the extra options.
    BinaryRun translate(const CatiaWriterModel& m, const std::vector<std::string>& extra) {
        const std::string model = dir + "/volumes.model";
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_binary(program, args, dir);
    }
    std::string progress() const { return read_file(dir + "/progress.log"); }

    void read_meshes(SolidMeshes* out) {
        jtread::File f;
        ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
        const ShapeTriangles read = shape_triangles(f);
        EXPECT_EQ(read.normals_against, 0);
        for (const MeshTriangle& t : read.triangles) {
            const double x = t.corner[0][0];
            (x < 20 ? out->box : x < 50 ? out->cylinder : out->sphere).push_back(t);
        }
    }

    std::string program;   // the built program
    std::string dir;       // working directory of the runs
};

size_t occurrences_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The tessellated body's volume within 0.5% of the exact one.
void expect_closed_within_half_percent(const std::vector<MeshTriangle>& mesh, double exact, const std::string& what) {
    expect_closed_around(mesh, exact, 0.005, what);
}

// The solid processing summary's row: processed, successful, failed.
std::string summary_row(int processed, int successful, int failed) {
    char row[80];
    std::snprintf(row, sizeof row, "|%7d      |%7d           |%7d        |\n", processed, successful, failed);
    return row;
}

}  // namespace

// The default translation writes each solid: a closed mesh within 0.5% of
// its exact volume, no solid reported as not written, all three successful.
TEST_F(XtSolidTranslation, DefaultOptionsWriteEachSolidAsAClosedMesh) {
    const BinaryRun run = translate(three_volumes(), {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    SolidMeshes meshes;
    ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
    expect_closed_within_half_percent(meshes.box, kBoxVolume, "box");
    expect_closed_within_half_percent(meshes.cylinder, kCylinderVolume, "cylinder");
    expect_closed_within_half_percent(meshes.sphere, kSphereVolume, "sphere");
    const std::string log = progress();
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    EXPECT_EQ(run.errors.find("not written"), std::string::npos) << run.errors;
    EXPECT_NE(log.find(summary_row(3, 3, 0)), std::string::npos) << log;
}

// start_brep_range 2 writes the second solid met alone; the others are named.
TEST_F(XtSolidTranslation, StartBrepRangePicksTheSecondSolid) {
    const BinaryRun run = translate(three_volumes(), {"start_brep_range", "2", "info"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    SolidMeshes meshes;
    ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
    EXPECT_TRUE(meshes.box.empty());
    EXPECT_TRUE(meshes.sphere.empty());
    expect_closed_within_half_percent(meshes.cylinder, kCylinderVolume, "cylinder");
    const std::string log = progress();
    EXPECT_NE(log.find("Omit XT Brep index 1\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Omit XT Brep index 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Omit XT Brep index 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find(summary_row(1, 1, 0)), std::string::npos) << log;
}

// The three solids with nomergen: no merge line, every solid written (with
// the default mergen, nothing of theirs merges, which is passed over in
// silence).
TEST_F(XtSolidTranslation, NomergenWritesEverySolidWithoutMerging) {
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge);
        const BinaryRun run = translate(three_volumes(), merge ? std::vector<std::string>{"info"}
                                                               : std::vector<std::string>{"nomergen", "info"});
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        const std::string log = progress();
        EXPECT_EQ(occurrences_of(log, "via MERGEN"), 0u) << log;
        EXPECT_EQ(occurrences_of(log, "from MERGEN call"), 0u) << log;
        SolidMeshes meshes;
        ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
        expect_closed_within_half_percent(meshes.box, kBoxVolume, "box");
        expect_closed_within_half_percent(meshes.cylinder, kCylinderVolume, "cylinder");
        expect_closed_within_half_percent(meshes.sphere, kSphereVolume, "sphere");
    }
}

// timing_file: the header, then one line of twelve fields per solid, each
// naming the solid's GCO id first.
TEST_F(XtSolidTranslation, TimingFileHasALineOfTwelveFieldsPerSolid) {
    const std::string timing = dir + "/timing.csv";
    const BinaryRun run = translate(three_volumes(), {"timing_file", timing});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    std::istringstream lines(read_file(timing));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("gco_id, copy, prepare,", 0), 0u) << line;
    int rows = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++rows;
        EXPECT_EQ(occurrences_of(line, ","), 11u) << line;
        EXPECT_GT(std::atoi(line.c_str()), 0) << line;
    }
    EXPECT_EQ(rows, 3);
}

// With no_empty_parts, a part that holds only kernel bodies is written.
TEST_F(XtSolidTranslation, PartOfKernelBodiesOnlyIsWrittenWithNoEmptyParts) {
    const BinaryRun run = translate(three_volumes(), {"no_empty_parts"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    SolidMeshes meshes;
    ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
    expect_closed_within_half_percent(meshes.box, kBoxVolume, "box");
    expect_closed_within_half_percent(meshes.cylinder, kCylinderVolume, "cylinder");
    EXPECT_EQ(progress().find("omit empty part"), std::string::npos) << progress();
}

// Bad solids beside a good box and cylinder, each with the messages that
// tell the user what is missing:
//   - a box 600 m out, beyond the kernel's modelling space: the builder
//     refuses its planes, the open-solid route cannot make its faces either
//     and says so on the console, and the summary counts it failed;
//   - a box with a NaN in a plane: the reader refuses that face and reads
//     the other five as open solids, which their route writes as sheets
//     (above the good box: the good box's mesh is told apart by height);
//   - a box whose faces name no surface: the reader refuses the volume and
//     says so on the console.
// The good solids are written in each case.
TEST_F(XtSolidTranslation, BadSolidsAreReportedAndTheRestIsWritten) {
    struct Case {
        const char* what;
        std::function<void(CatiaWriterModel&)> add_bad;
        std::string summary;           // the summary's row
        std::vector<const char*> log;  // in the progress file
        const char* console;           // on standard error
    };
    const std::array<double, 3> above = {0, 0, 60};
    const std::vector<Case> cases = {
        {"600 m out",
         [](CatiaWriterModel& m) {
             catia_add_planar_volume(m, catia_box_sides(kBoxSide, {600000, 0, 0}), std::vector<int>(6, 1));
         },
         summary_row(3, 2, 1),
         {"outside modeller space", "| Bsol gco id | Successful Faces | Failed Faces  |\n"},
         "for spface"},
        {"NaN in a plane",
         [&](CatiaWriterModel& m) {
             std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(kBoxSide, above);
             sides[0].origin[2] = std::numeric_limits<double>::quiet_NaN();
             catia_add_planar_volume(m, sides, std::vector<int>(6, 1));
         },
         summary_row(2, 2, 0),
         {"Error: in reading plane data", "| Open Solids | Successful Faces | Failed Faces  |\n"},
         "Error: in reading plane data"},
        {"faces without surfaces",
         [&](CatiaWriterModel& m) {
             std::vector<int> faces;
             catia_add_planar_volume(m, catia_box_sides(kBoxSide, above), std::vector<int>(6, 1), &faces);
             for (int face : faces)
                 for (auto& link : m.entities[static_cast<size_t>(face + 1)].links)   // the face's connector
                     if (link.word == 12) link = CatiaWriterLink{12, 0, 0, CatiaLinkTarget::value};
         },
         summary_row(2, 2, 0),
         {"Error: in identifying the base surface"},
         "Error: in identifying the base surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatiaWriterModel m;
        catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
        catia_add_cylinder_volume(m, kCylinderRadius, kCylinderHeight, kCylinderBase);
        c.add_bad(m);
        const BinaryRun run = translate(m, {});
        ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
        SolidMeshes meshes;
        ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
        std::vector<MeshTriangle> good_box, above_box;
        for (const MeshTriangle& t : meshes.box) (t.corner[0][2] < 50 ? good_box : above_box).push_back(t);
        expect_closed_within_half_percent(good_box, kBoxVolume, "box");
        expect_closed_within_half_percent(meshes.cylinder, kCylinderVolume, "cylinder");
        EXPECT_TRUE(meshes.sphere.empty());
        const std::string log = progress();
        EXPECT_NE(log.find(c.summary), std::string::npos) << log;
        for (const char* line : c.log) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(run.errors.find(c.console), std::string::npos) << run.errors;
    }
}

// The default translation of a coloured volume: its faces carry the kernel
// colour of the volume, so the JT file holds a material of that colour.
TEST_F(XtSolidTranslation, AColouredVolumeIsWrittenInItsColour) {
    CatiaWriterModel m;
    const int volume = catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    m.entities[static_cast<size_t>(volume)].colour = 5;
    const BinaryRun run = translate(m, {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const int32_t rgb = entity_rgb(5);
    const float want[3] = {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                           static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f};
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    int matching = 0;
    for (const jtread::Element& e : f.elements)
        if (e.kind == jtread::Kind::Material && std::fabs(e.diffuse[0] - want[0]) < 1e-3 &&
            std::fabs(e.diffuse[1] - want[1]) < 1e-3 && std::fabs(e.diffuse[2] - want[2]) < 1e-3)
            ++matching;
    EXPECT_GT(matching, 0) << rgb;
    SolidMeshes meshes;
    ASSERT_NO_FATAL_FAILURE(read_meshes(&meshes));
    expect_closed_within_half_percent(meshes.box, kBoxVolume, "box");
}

namespace {

// Triangles read back whose corners are not three distinct, non-collinear
// points: twice the area below 1e-10 of the longest side squared.
int triangles_without_area(const std::vector<MeshTriangle>& mesh) {
    int count = 0;
    for (const MeshTriangle& t : mesh) {
        double side[3][3], longest = 0.0;
        for (int k = 0; k < 3; ++k) {
            double square = 0.0;
            for (int a = 0; a < 3; ++a) {
                side[k][a] = t.corner[(k + 1) % 3][a] - t.corner[k][a];
                square += side[k][a] * side[k][a];
            }
            longest = std::max(longest, square);
        }
        const double n[3] = {side[0][1] * side[1][2] - side[0][2] * side[1][1],
                             side[0][2] * side[1][0] - side[0][0] * side[1][2],
                             side[0][0] * side[1][1] - side[0][1] * side[1][0]};
        if (!(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 1e-10 * longest)) ++count;
    }
    return count;
}

}  // namespace

// Poles and apexes in the default output: a cone to its apex, a sphere of
// one face across its seam and a sphere of four faces closing to its poles,
// each a kernel body tessellated by the JT writer. No triangle of the file
// is without area, no vertex normal points against its triangle, and each
// solid is a closed mesh around its volume.
TEST_F(XtSolidTranslation, PolesAndApexesGiveNoTriangleWithoutAreaNorNormalAgainstIt) {
    CatiaWriterModel m;
    catia_add_seam_cone_volume(m, 20.0, 40.0, {0, 0, 0});
    catia_add_seam_sphere_volume(m, 20.0, {100, 0, 0});
    catia_add_sphere_volume(m, 20.0, {200, 0, 0});
    const BinaryRun run = translate(m, {});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_NE(progress().find(summary_row(3, 3, 0)), std::string::npos) << progress();
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "");
    const ShapeTriangles read = shape_triangles(f);
    EXPECT_EQ(read.normals_against, 0);
    EXPECT_EQ(read.without_normals, 0);
    EXPECT_EQ(triangles_without_area(read.triangles), 0);
    std::vector<MeshTriangle> cone, seam_sphere, sphere;
    for (const MeshTriangle& t : read.triangles) {
        const double x = t.corner[0][0];
        (x < 50 ? cone : x < 150 ? seam_sphere : sphere).push_back(t);
    }
    const double ball = 4.0 / 3.0 * kPi * 20.0 * 20.0 * 20.0;
    expect_closed_around(cone, kPi * 20.0 * 20.0 * 40.0 / 3.0, 0.01, "cone");
    expect_closed_around(seam_sphere, ball, 0.01, "sphere across its seam");
    expect_closed_around(sphere, ball, 0.01, "sphere of four faces");
}
