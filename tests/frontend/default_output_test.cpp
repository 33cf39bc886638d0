// What a run with the default options shows, run through the built program:
// the sample model's wireframe in the JT file (the wires of the parts'
// B-reps drawn as polylines, as no_brep_wire draws the curves), and the
// errors of a failed run on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/bracket_model.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"

namespace {

using program_run::BinaryRun;
using program_run::program_path;
using program_run::run_binary;

class DefaultOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_test::exists(program_path())) << program_path();
        dir = config_test::test_directory();
    }

    // Translates model into dir/<name>.jt with the extra arguments.
    BinaryRun translate(const std::string& model, const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {model, dir + "/" + name + ".jt", "progress_file", dir + "/" + name + ".log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_binary(program_path(), args, dir);
    }

    std::string dir;   // working directory and output of the runs
};

// The points of every polyline shape of a JT file, in a fixed order.
std::vector<std::vector<float>> polylines(const jtread::File& file) {
    std::vector<std::vector<float>> out;
    for (const auto& lod : file.shapeLods)
        if (lod.second.kind == jtread::Kind::PolylineLod) out.push_back(lod.second.positions);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(DefaultOutput, SampleModelWireframeIsDrawnAsWithoutBrepWires) {
    const std::string model = dir + "/bracket.model";
    ASSERT_TRUE(save_catia_file(model, write_catia_model(sample_bracket_model())));
    const BinaryRun with_wires = translate(model, "default");
    ASSERT_EQ(with_wires.exit_status, 0) << with_wires.output << with_wires.errors;
    const BinaryRun without = translate(model, "no_brep_wire", {"no_brep_wire"});
    ASSERT_EQ(without.exit_status, 0) << without.output << without.errors;

    jtread::File a, b;
    ASSERT_EQ(jtread::readFile(dir + "/default.jt", a), "");
    ASSERT_EQ(jtread::readFile(dir + "/no_brep_wire.jt", b), "");
    const std::vector<std::vector<float>> drawn = polylines(a), strips = polylines(b);
    // The plate's twelve edges, and per bracket its outline (six lines and
    // the fillet arc) and its four hole circles: the bracket part is written
    // once.
    EXPECT_EQ(strips.size(), 23u);
    EXPECT_EQ(drawn, strips);
    EXPECT_EQ(with_wires.output.find("not written"), std::string::npos) << with_wires.output;
}

// A model whose entity ring never comes back to its head: the run fails and
// says why on standard error with the default options (quiet) and with quiet
// given, not only in its progress file.
TEST_F(DefaultOutput, DamagedModelSaysWhyOnStandardError) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(0, 0, 0));
    m.entities.push_back(catia_point(1, 0, 0));
    CatiaWriterEntity loop = catia_point(2, 0, 0);
    loop.ring_next = 0;   // back to the first point, never to the ring's head
    m.entities.push_back(loop);
    const std::string model = dir + "/damaged.model";
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"quiet"}}) {
        SCOPED_TRACE(extra.empty() ? "default" : "quiet");
        const BinaryRun run = translate(model, extra.empty() ? "default" : "quiet", extra);
        EXPECT_NE(run.errors.find("damaged CATIA model file"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("rings do not end"), std::string::npos) << run.errors;
        EXPECT_EQ(run.output.find("rings do not end"), std::string::npos) << run.output;
    }
}

}  // namespace

namespace {

// A standalone surface is written with the default options as one sheet
// body over the whole surface, tessellated in the part: the triangles'
// area lies within 0.5 % of the exact surface's, and nothing says the
// surface was not written.
TEST_F(DefaultOutput, StandaloneSurfaceIsWrittenAsTessellatedSheet) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(0, 0, 0));
    // A bilinear patch: x = 10 u, y = 10 v, z = u v.
    CatiaWriterPatch patch;
    patch.x = {0, 0, 10, 0};
    patch.y = {0, 10, 0, 0};
    patch.z = {0, 0, 0, 1};
    m.entities.push_back(catia_surface(1, 1, {patch}));
    const std::string model = dir + "/surface.model";
    ASSERT_TRUE(save_catia_file(model, write_catia_model(m)));
    const BinaryRun run = translate(model, "surface");
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors.find("not written"), std::string::npos) << run.errors;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/surface.jt", file), "");
    const ShapeTriangles mesh = shape_triangles(file);
    ASSERT_FALSE(mesh.triangles.empty());
    double area = 0;
    for (const MeshTriangle& t : mesh.triangles) {
        const auto& a = t.corner[0];
        const auto& b = t.corner[1];
        const auto& c = t.corner[2];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    // The exact area of z = x y / 100 over [0, 10] x [0, 10], by the midpoint rule.
    const int steps = 400;
    double exact = 0;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < steps; ++j) {
            const double x = 10.0 * (i + 0.5) / steps, y = 10.0 * (j + 0.5) / steps;
            exact += std::sqrt(1 + (y / 100) * (y / 100) + (x / 100) * (x / 100)) * (10.0 / steps) * (10.0 / steps);
        }
    EXPECT_NEAR(area, exact, 0.005 * exact);
}

}  // namespace
