// A box volume read from a CATIA V4 model one of whose faces carries a
// reversed sense in the volume, written as facets under tess_output: the
// mesh read back from the JT file closes with every face outward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "jt/tess_output_test_support.h"
#include "support/catia_model_writer.h"
#include "support/triangle_mesh_check.h"

namespace {

// The sides of the box of side 2 for a volume whose orientation byte of side
// `reversed` says "reversed": with inward_plane that side lies on a plane
// whose normal points into the box (its u and v swapped, its loop run the
// other way to stay counter-clockwise in (u, v)), so that the byte turns it
// outward; without, the plane and its loop are those of the other sides,
// which the byte contradicts (the loop's edges run against the
// neighbouring faces' uses, as an outward face's do).
std::vector<CatiaWriterPlanarSide> box_sides_with_reversed_side(int reversed, bool inward_plane) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2.0);
    if (!inward_plane) return sides;
    CatiaWriterPlanarSide& side = sides.at(static_cast<size_t>(reversed));
    std::swap(side.u, side.v);
    for (auto& loop : side.loops) {
        for (auto& p : loop) std::swap(p[0], p[1]);
        std::reverse(loop.begin(), loop.end());
    }
    return sides;
}

// The side whose byte says "reversed", and whether its plane is turned inward.
using ReversedSide = std::tuple<int, bool>;

class TessOutputReversedFace : public TessOutputClosureTest, public ::testing::WithParamInterface<ReversedSide> {};

// The triangles whose normal points towards the centre of the box [0, 2]^3.
int triangles_facing_the_centre(const std::vector<MeshTriangle>& mesh) {
    int inward = 0;
    for (const MeshTriangle& t : mesh) {
        double e1[3], e2[3], n[3], out = 0.0;
        for (int a = 0; a < 3; ++a) {
            e1[a] = t.corner[1][a] - t.corner[0][a];
            e2[a] = t.corner[2][a] - t.corner[0][a];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        for (int a = 0; a < 3; ++a) out += n[a] * ((t.corner[0][a] + t.corner[1][a] + t.corner[2][a]) / 3.0 - 1.0);
        if (out <= 0.0) ++inward;
    }
    return inward;
}

}  // namespace

// A face whose orientation byte says "reversed": on an inward plane the
// byte turns it outward; on an outward plane whose loop runs as an outward
// face's, against the byte, the face goes the way its edges run in the
// shell (as the kernel bodies of the default mode have it), with a warning.
// Either way the mesh closes with every triangle facing outward.
TEST_P(TessOutputReversedFace, BoxFaceWithAReversedSenseFacesOutward) {
    const int reversed = std::get<0>(GetParam());
    const bool inward_plane = std::get<1>(GetParam());
    std::vector<int> orientations(6, 1);
    orientations[static_cast<size_t>(reversed)] = 0;
    CatiaWriterModel m;
    catia_add_planar_volume(m, box_sides_with_reversed_side(reversed, inward_plane), orientations);
    std::vector<MeshTriangle> mesh;
    ASSERT_NO_FATAL_FAILURE(facet_model(m, &mesh));
    const MeshCheck check = check_triangle_mesh(mesh, 1e-5);
    EXPECT_EQ(check.triangles, 12);
    EXPECT_EQ(check.open_edges, 0);
    EXPECT_EQ(check.same_way_edges, 0);
    EXPECT_EQ(check.collapsed, 0);
    EXPECT_NEAR(check.volume, 8.0, 1e-5);
    EXPECT_EQ(triangles_facing_the_centre(mesh), 0);
    EXPECT_EQ(facet_log_.find("against the edges of its shell") != std::string::npos, !inward_plane) << facet_log_;
}

INSTANTIATE_TEST_SUITE_P(Sides, TessOutputReversedFace, ::testing::Combine(::testing::Range(0, 6), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<ReversedSide>& info) {
                             return "side" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_inward_plane" : "_outward_plane");
                         });
