// Curves and points of a CATIA V4 model, read, written through the product
// structure writer as line strips and a point set of a JT file, and read back
// through the in-tree reader with the model's coordinates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "jt/model_jt_file_test_support.h"

namespace {

class WireframeFileTest : public ModelJtFileTest {
protected:
    WireframeFileTest() : ModelJtFileTest("wireframe_file_") {}

    // Positions of every LOD of the given shape kind in the file.
    static std::vector<std::vector<float>> lod_positions(const jtread::File& file, jtread::Kind shape) {
        std::vector<std::vector<float>> out;
        for (const auto& e : file.elements) {
            if (e.kind != shape) continue;
            auto it = file.shapeLods.find(file.lateLoaded(e.id, "JT_LLPROP_SHAPEIMPL"));
            if (it != file.shapeLods.end()) out.push_back(it->second.positions);
        }
        return out;
    }
};

bool has_vertex(const std::vector<float>& p, float x, float y, float z) {
    for (size_t i = 0; i + 2 < p.size(); i += 3)
        if (std::fabs(p[i] - x) < 1e-4f && std::fabs(p[i + 1] - y) < 1e-4f && std::fabs(p[i + 2] - z) < 1e-4f)
            return true;
    return false;
}

TEST_F(WireframeFileTest, LineStripsAndPointSetsCarryTheModelsCoordinates) {
    // A leaf workspace: its support plane (member 0, model index 2), a line,
    // a quarter circle of radius 2 about (5, 0, 0), the curve (t, t^2, 0) and
    // three points.
    CatiaWriterModel m;
    std::vector<CatiaWriterEntity> members = {catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                              catia_line({0, 0, 0}, {10, 0, 0}),
                                              catia_conic({0, 5, 0, 2, 0, 0, M_PI / 2}, 2),
                                              catia_curve({CatiaWriterSegment{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}})};
    for (const CatiaWriterEntity& p : catia_points(3, 20.0)) members.push_back(p);
    const int leaf = catia_add_workspace(m, members, "WIRES");
    m.entities.push_back(catia_space_ditto(leaf, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_EQ(read_model(m), 0) << log_text_;

    run_options.brep_wire = 0;   // line strips, not B-rep wires
    jtread::File file;
    ASSERT_EQ(write_and_read(file), "");

    const auto strips = lod_positions(file, jtread::Kind::PolylineShape);
    ASSERT_FALSE(strips.empty());
    std::vector<float> all;
    for (const auto& s : strips) all.insert(all.end(), s.begin(), s.end());
    // Every vertex lies on one of the three curves ...
    for (size_t i = 0; i + 2 < all.size(); i += 3) {
        const float x = all[i], y = all[i + 1], z = all[i + 2];
        const bool on_line = std::fabs(y) < 1e-4f && x > -1e-4f && x < 10.0001f;
        const bool on_arc = std::fabs(std::hypot(x - 5.0f, y) - 2.0f) < 1e-4f && y > -1e-4f && x > 4.9999f;
        const bool on_parabola = std::fabs(y - x * x) < 1e-4f && x > -1e-4f && x < 1.0001f;
        EXPECT_NEAR(z, 0.0f, 1e-5f);
        EXPECT_TRUE(on_line || on_arc || on_parabola) << x << " " << y << " " << z;
    }
    // ... and every curve arrives from end to end.
    for (const auto& v : std::vector<std::array<float, 3>>{{0, 0, 0}, {10, 0, 0}, {7, 0, 0}, {5, 2, 0}, {1, 1, 0}})
        EXPECT_TRUE(has_vertex(all, v[0], v[1], v[2])) << v[0] << " " << v[1];

    const auto points = lod_positions(file, jtread::Kind::PointShape);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (std::vector<float>{20, 1, 2, 21, 1, 2, 22, 1, 2}));
}

// With B-rep wires (the default) the same curves are the wires of the part's
// B-rep: the file's wireframe segment holds 3 edges whose decoded curves lie
// on the line, the arc and the parabola within 1e-9 from end to end, and the
// polylines are still drawn.
TEST_F(WireframeFileTest, BrepWiresBecomeTheWireframeSegmentOnTheModelsCurves) {
    CatiaWriterModel m;
    std::vector<CatiaWriterEntity> members = {catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                              catia_line({0, 0, 0}, {10, 0, 0}),
                                              catia_conic({0, 5, 0, 2, 0, 0, M_PI / 2}, 2),
                                              catia_curve({CatiaWriterSegment{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}})};
    const int leaf = catia_add_workspace(m, members, "WIRES");
    m.entities.push_back(catia_space_ditto(leaf, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_EQ(read_model(m), 0) << log_text_;
    run_options.brep_wire = 1;
    jtread::File file;
    ASSERT_EQ(write_and_read(file), "");
    ASSERT_EQ(file.wireframes.size(), 1u) << log_text_;
    const jtread::WireframeSegment& w = file.wireframes.begin()->second;
    EXPECT_EQ(w.edgeCount, 3);
    EXPECT_EQ(w.curveCount, 3);
    int lines = 0, arcs = 0, parabolas = 0;
    for (const jtread::Nurbs& c : w.curves) {
        bool line = true, arc = true, parabola = true;
        for (int k = 0; k <= 8; k++) {
            const double t = c.knots.front() + (c.knots.back() - c.knots.front()) * k / 8.0;
            const std::vector<double> p = c.evaluate(t);
            ASSERT_EQ(p.size(), 3u);
            EXPECT_NEAR(p[2], 0.0, 1e-9);
            line = line && std::fabs(p[1]) < 1e-9 && p[0] > -1e-9 && p[0] < 10 + 1e-9;
            arc = arc && std::fabs(std::hypot(p[0] - 5, p[1]) - 2) < 1e-9;
            parabola = parabola && std::fabs(p[1] - p[0] * p[0]) < 1e-9;
        }
        lines += line;
        arcs += arc && !line;
        parabolas += parabola && !line;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(parabolas, 1);
    EXPECT_FALSE(lod_positions(file, jtread::Kind::PolylineShape).empty());
}

}  // namespace
