// Facetted solids translated end to end: with remove_fsol a facetted box
// and a facetted cylinder become B-rep solids and then one kernel body each,
// whose tessellation read back through the in-tree reader is a closed mesh
// around the facetted solid's own volume; without it they stay facet shapes
// and no B-rep is made; an open one stays facets with remove_fsol too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

using Point3 = std::array<double, 3>;

// A facetted solid in the CATIA edge form from point loops (0-based, each
// running anticlockwise seen from outside): every loop edge goes into the
// edge table once, and each facet has the Newell normal of its loop.
CatiaWriterEntity edge_form_solid(const std::vector<Point3>& points, const std::vector<std::vector<int>>& loops) {
    std::map<std::pair<int, int>, int> numbers;
    std::vector<std::array<int, 2>> edges;
    std::vector<CatiaWriterFace> faces;
    for (const std::vector<int>& loop : loops) {
        CatiaWriterFacet facet;
        std::vector<int> values;
        Point3 n = {0, 0, 0};
        for (size_t j = 0; j < loop.size(); ++j) {
            const int a = loop[j], b = loop[(j + 1) % loop.size()];
            const Point3& p = points[a];
            const Point3& q = points[b];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
            const std::pair<int, int> key = {std::min(a, b), std::max(a, b)};
            auto found = numbers.find(key);
            if (found == numbers.end()) {
                edges.push_back({a + 1, b + 1});
                found = numbers.emplace(key, static_cast<int>(edges.size())).first;
            }
            values.push_back(found->second);
        }
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n) c /= l;
        facet.normal = n;
        values.push_back(0);
        facet.loops = {values};
        faces.push_back(CatiaWriterFace{0, {facet}});
    }
    return catia_facetted_solid(points, faces, edges);
}

constexpr double kSide = 10.0;
constexpr double kRadius = 5.0, kHeight = 12.0;
constexpr int kSides = 20;
const double kPiHere = std::acos(-1.0);

CatiaWriterEntity facetted_box() {
    std::vector<Point3> points;
    for (int k = 0; k < 8; ++k) points.push_back({(k & 1) * kSide, (k >> 1 & 1) * kSide, (k >> 2 & 1) * kSide});
    return edge_form_solid(points, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

// The cylinder about the line x = 40, y = 0.
CatiaWriterEntity facetted_cylinder() {
    std::vector<Point3> points;
    for (double z : {0.0, kHeight})
        for (int i = 0; i < kSides; ++i)
            points.push_back({40 + kRadius * std::cos(2 * kPiHere * i / kSides), kRadius * std::sin(2 * kPiHere * i / kSides), z});
    std::vector<std::vector<int>> loops;
    std::vector<int> bottom, top;
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        loops.push_back({i, j, kSides + j, kSides + i});
        bottom.push_back((kSides - i) % kSides);
        top.push_back(kSides + i);
    }
    loops.push_back(bottom);
    loops.push_back(top);
    return edge_form_solid(points, loops);
}

const double kBoxVolumeHere = kSide * kSide * kSide;
const double kCylinderVolumeHere = 0.5 * kSides * kRadius * kRadius * std::sin(2 * kPiHere / kSides) * kHeight;

class FsolTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        program = program_run::build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(config_test::exists(program)) << program;
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
    }
    program_run::BinaryRun translate(const std::vector<std::string>& extra) {
        CatiaWriterModel m;
        m.entities = {facetted_box(), facetted_cylinder()};
        const std::string model = dir + "/fsol.model";
        EXPECT_TRUE(save_catia_file(model, write_catia_model(m)));
        std::vector<std::string> args = {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return program_run::run_binary(program, args, dir);
    }
    std::string program, dir;
};

TEST_F(FsolTranslation, RemoveFsolWritesEachFacettedSolidAsAKernelBodyOfItsVolume) {
    const program_run::BinaryRun run = translate({"remove_fsol"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    const ShapeTriangles read = shape_triangles(file);
    EXPECT_EQ(read.normals_against, 0);
    std::vector<MeshTriangle> box, cylinder;
    for (const MeshTriangle& t : read.triangles) (t.corner[0][0] < 20 ? box : cylinder).push_back(t);
    expect_closed_around(box, kBoxVolumeHere, 1e-6, "box");
    expect_closed_around(cylinder, kCylinderVolumeHere, 1e-6, "cylinder");
    char row[80];
    std::snprintf(row, sizeof row, "|%7d      |%7d           |%7d        |\n", 2, 2, 0);
    EXPECT_NE(log.find(row), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
}

TEST_F(FsolTranslation, WithoutRemoveFsolTheSolidsStayFacetShapes) {
    const program_run::BinaryRun run = translate({});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    const ShapeTriangles read = shape_triangles(file);
    EXPECT_FALSE(read.triangles.empty());
    // No B-rep solid was made, so no kernel body was counted.
    char row[80];
    std::snprintf(row, sizeof row, "|%7d      |%7d           |%7d        |\n", 2, 2, 0);
    EXPECT_EQ(log.find(row), std::string::npos) << log;
}

// An open facetted box (its top left out) would give an open B-rep, which
// no route writes yet: it stays a facet shape of its ten triangles.
TEST_F(FsolTranslation, OpenFacettedSolidStaysAFacetShape) {
    std::vector<Point3> points;
    for (int k = 0; k < 8; ++k) points.push_back({(k & 1) * kSide, (k >> 1 & 1) * kSide, (k >> 2 & 1) * kSide});
    CatiaWriterModel m;
    m.entities = {edge_form_solid(points, {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})};
    const std::string model = dir + "/open.model";
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const program_run::BinaryRun run = program_run::run_binary(
        program, {model, dir + "/jt/out.jt", "progress_file", dir + "/progress.log", "remove_fsol"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const std::string log = config_test::read_file(dir + "/progress.log");
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    const ShapeTriangles read = shape_triangles(file);
    EXPECT_EQ(read.triangles.size(), 10u) << log << run.errors;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
}

}  // namespace
