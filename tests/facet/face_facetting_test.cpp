// Facetting of one face: ids that name no face leave the caller's set alone;
// the chord tolerance default is set once per run and reused; the faces of a
// unit cube come back as triangles covering each square exactly, with every
// point on the face's plane and the normals pointing out of the cube.
#include "facet/face_facetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "facet/base_surface_facetting.h"
#include "facet/facet_log_fixture.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// A unit cube in a block of its own, with the facetting run options.
class FaceFacetting : public FacetLogTest {
protected:
    void SetUp() override {
        FacetLogTest::SetUp();
        use_run_defaults();
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_);
    }
    void TearDown() override {
        free_gco_block(&block_);
        FacetLogTest::TearDown();
    }

    gco_block block_{};
    TestSolid cube_;
};

// Area of triangle (a, b, c) and its unit normal.
double triangle_area_normal(const double* a, const double* b, const double* c, double n[3]) {
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0)
        for (int k = 0; k < 3; ++k) n[k] /= len;
    return 0.5 * len;
}

// The three corner indices of facet t, or null when it is not one triangle
// whose corners are points of the set.
const int32_t* triangle_corners(const facet_set& s, int32_t t) {
    const facet_record& rec = s.facets[t];
    if (rec.npoly != 1 || rec.vertices == nullptr || rec.vertices[0] != 3) return nullptr;
    const int32_t* v = rec.vertices + 1;
    for (int k = 0; k < 3; ++k)
        if (v[k] < 0 || v[k] >= s.num_points) return nullptr;
    return v;
}

TEST_F(FaceFacetting, AnIdThatNamesNoFaceFailsAndLeavesTheSetUntouched) {
    struct Case {
        const char* what;
        int32_t id;
    };
    const Case cases[] = {
        {"a negative id", -1},
        {"an unused slot (0 holds a point)", 0},
        {"the solid", cube_.solid},
        {"a surface", cube_.surfaces[0]},
        {"an edge", cube_.edges[0]},
        {"a vertex", cube_.vertices[0]},
    };
    for (const auto& c : cases) {
        facet_set out;
        std::memset(&out, 0x5a, sizeof out);
        facet_set before;
        std::memcpy(&before, &out, sizeof out);
        EXPECT_EQ(facet_face(block_.gco_data, c.id, &out), -1) << c.what;
        EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0) << c.what;
    }
    facet_set out{};
    EXPECT_EQ(facet_face(nullptr, cube_.faces[0], &out), -1);
    EXPECT_EQ(facet_face(block_.gco_data, cube_.faces[0], nullptr), -1);
}

TEST_F(FaceFacetting, AnUnsetChordToleranceIsSetOnceFromTheUnitsAndReused) {
    run_options.soltol = -1.0;
    run_options.units = 25.4;
    facet_set out{};
    facet_face(block_.gco_data, cube_.faces[0], &out);
    free_face_facets(&out);
    EXPECT_DOUBLE_EQ(run_options.soltol, 0.01 / 25.4);
    // A later face of the run keeps the value even when the units change.
    run_options.units = 1.0;
    facet_face(block_.gco_data, cube_.faces[1], &out);
    free_face_facets(&out);
    EXPECT_DOUBLE_EQ(run_options.soltol, 0.01 / 25.4);
}

TEST_F(FaceFacetting, AChordToleranceThatIsNoLengthIsReplacedByTheDefault) {
    const double given[] = {-1.0, 0.0, std::nan("")};
    for (double t : given) {
        run_options.soltol = t;
        run_options.units = 1000.0;
        EXPECT_DOUBLE_EQ(settle_facet_chord_tolerance(), 1e-5) << t;
        EXPECT_DOUBLE_EQ(run_options.soltol, 1e-5) << t;
    }
    run_options.soltol = 0.5;
    EXPECT_DOUBLE_EQ(settle_facet_chord_tolerance(), 0.5);
    // Units that are no scale count as millimetres.
    run_options.soltol = -1.0;
    run_options.units = 0.0;
    EXPECT_DOUBLE_EQ(settle_facet_chord_tolerance(), 0.01);
}

TEST_F(FaceFacetting, TheSetIsClearedFirstWithoutReleasingWhatItHeld) {
    // A set the caller has handed on: its arrays are not the set's to free,
    // so they are dropped from it, not released (the sanitizer build would
    // report a double free otherwise).
    facet_set handed{};
    ASSERT_EQ(init_facet_set_points(&handed, 8), 0);
    facet_set out = handed;
    out.num_points = 3;
    facet_face(block_.gco_data, cube_.faces[0], &out);
    EXPECT_NE(out.points, handed.points);
    free_face_facets(&out);
    free_face_facets(&handed);
}

TEST_F(FaceFacetting, EveryFaceOfAUnitCubeIsCoveredByTrianglesOnItsPlaneFacingOut) {
    for (size_t f = 0; f < cube_.faces.size(); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        facet_set out{};
        ASSERT_EQ(facet_face(block_.gco_data, cube_.faces[f], &out), 0) << log();
        ASSERT_GT(out.num_facets, 0) << log();
        // The face's plane: the coordinate that is the same at every point.
        int axis = -1;
        double level = 0.0;
        for (int a = 0; a < 3 && axis < 0; ++a) {
            bool same = true;
            for (int32_t k = 1; k < out.num_points && same; ++k)
                same = std::fabs(out.points[3 * k + a] - out.points[a]) < 1e-9;
            if (same) {
                axis = a;
                level = out.points[a];
            }
        }
        ASSERT_GE(axis, 0) << "points off every axis plane";
        EXPECT_TRUE(std::fabs(level) < 1e-9 || std::fabs(level - 1.0) < 1e-9) << level;
        const double outward = level > 0.5 ? 1.0 : -1.0;
        double area = 0.0;
        for (int32_t t = 0; t < out.num_facets; ++t) {
            const facet_record& rec = out.facets[t];
            const int32_t* v = triangle_corners(out, t);
            ASSERT_NE(v, nullptr) << "facet " << t;
            for (int k = 0; k < 3; ++k) {
                const double* p = out.points + 3 * v[k];
                for (int a = 0; a < 3; ++a) EXPECT_TRUE(p[a] > -1e-9 && p[a] < 1.0 + 1e-9) << p[a];
            }
            double n[3];
            const double a = triangle_area_normal(out.points + 3 * v[0], out.points + 3 * v[1], out.points + 3 * v[2], n);
            area += a;
            if (a > 1e-12) {
                EXPECT_NEAR(n[axis] * outward, 1.0, 1e-9) << "triangle " << t << " faces in";
            }
            ASSERT_NE(rec.vertex_normals, nullptr);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rec.vertex_normals[3 * k + axis] * outward, 1.0, 1e-9);
        }
        EXPECT_NEAR(area, 1.0, 1e-9);
        free_face_facets(&out);
    }
}

// ---- The per-block loop, with stand-in block facetters ----

// What the stand-in facetter does for block i: its result, whether it leaves
// a triangle in the block set, and whether that set claims more points than
// any set can hold (so that appending it fails).
struct StandIn {
    int result;
    bool triangle;
    bool too_big;
};
const StandIn* stand_ins = nullptr;

int stand_in_facetter(gco_data*, facet_surface_block, int i, const facet_edge_record*, int, facet_set* out) {
    const StandIn& s = stand_ins[i];
    if (!s.triangle) return s.result;
    if (init_facet_set_points(out, 3) != 0 || grow_facet_set(out, 0, 1) != 0) return -1;
    const double p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(out->points, p, sizeof p);
    for (int k = 0; k < 6; ++k) out->uv[k] = 0.0;
    out->num_points = 3;
    facet_record& rec = out->facets[0];
    rec = facet_record{};
    rec.npoly = 1;
    rec.vertices = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    rec.vertices[0] = 3;
    rec.vertices[1] = 0;
    rec.vertices[2] = 1;
    rec.vertices[3] = 2;
    out->num_facets = 1;
    if (s.too_big) {
        std::free(out->points);
        std::free(out->uv);
        out->points = nullptr;
        out->uv = nullptr;
        out->alloc_points = 0;
        out->num_points = INT_MAX;
    }
    return s.result;
}

TEST_F(FaceFacetting, EveryBlockIsAppendedWhateverItsResultAndEachFailureIsReported) {
    const StandIn blocks[] = {
        {0, true, false},    // facetted
        {-1, true, false},   // failed, but its facets are kept
        {-2, true, false},   // stopped part way with facets
        {-2, false, false},  // stopped part way without facets
        {-1, false, false},  // failed with nothing
        {0, false, false},   // nothing to facet
    };
    stand_ins = blocks;
    facet_surface_block records[6] = {};
    for (int i = 0; i < 6; ++i) records[i].surfid = 100 + i;
    facet_set out{};
    facet_surface_blocks(nullptr, 42, records, 6, nullptr, 0, stand_in_facetter, &out);
    EXPECT_EQ(out.num_facets, 3);
    EXPECT_EQ(out.num_points, 9);
    // The third triangle names the points appended third.
    ASSERT_EQ(out.num_facets, 3);
    EXPECT_EQ(out.facets[2].vertices[1], 6);
    const std::string text = log();
    EXPECT_NE(text.find("Error in creation of OGL facetted definition of face 42 surface block 101\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Errors in creation of OGL facetted definition of face 42 surface block 102\n"
                        "   ...continuing with partial facetting performed\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error in creation of OGL facetted definition of face 42 surface block 103\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error in creation of OGL facetted definition of face 42 surface block 104\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(count_of(text, "surface block 100\n"), 0);
    EXPECT_EQ(count_of(text, "surface block 105\n"), 0);
    EXPECT_EQ(count_of(text, "continuing with partial facetting"), 1);
    free_face_facets(&out);
}

TEST_F(FaceFacetting, AFailedAppendDropsTheFaceSoFarAndLaterBlocksStillComeIn) {
    const StandIn blocks[] = {
        {0, true, false},
        {0, true, true},   // its set cannot be appended
        {0, true, false},
    };
    stand_ins = blocks;
    facet_surface_block records[3] = {};
    facet_set out{};
    facet_surface_blocks(nullptr, 7, records, 3, nullptr, 0, stand_in_facetter, &out);
    EXPECT_EQ(out.num_facets, 1);
    EXPECT_EQ(out.num_points, 3);
    ASSERT_EQ(out.num_facets, 1);
    EXPECT_EQ(out.facets[0].vertices[1], 0);
    free_face_facets(&out);
}

// The face's result: -1 when no block came through (every block failed, or
// stopped part way without facets), 0 as soon as one was facetted, also in
// part.
TEST_F(FaceFacetting, AFaceFailsWhenNoBlockCameThrough) {
    struct Case {
        const char* what;
        std::vector<StandIn> blocks;
        int result;
    };
    const Case cases[] = {
        {"every block failed", {{-1, true, false}, {-1, false, false}}, -1},
        {"failed and stopped without facets", {{-1, false, false}, {-2, false, false}}, -1},
        {"no block", {}, -1},
        {"one stopped part way with facets", {{-1, false, false}, {-2, true, false}}, 0},
        {"one facetted with nothing to facet", {{0, false, false}, {-1, true, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand_ins = c.blocks.data();
        std::vector<facet_surface_block> records(c.blocks.size());
        facet_set out{};
        EXPECT_EQ(facet_surface_blocks(nullptr, 3, records.data(), static_cast<int>(records.size()), nullptr, 0,
                                       stand_in_facetter, &out),
                  c.result);
        free_face_facets(&out);
    }
}

// A face of the cube whose one block fails (the real facetter's work, then a
// failure) is a failed face: -1, the block's failure logged, and nothing of
// what the block made is left in the caller's set. The same face facets when
// its block comes through.
int failing_facetter(gco_data* slots, facet_surface_block block, int index, const facet_edge_record* edges, int n,
                     facet_set* out) {
    facet_base_surface(slots, block, index, edges, n, out);
    return kBlockFailed;
}

TEST_F(FaceFacetting, AFaceWhoseBlocksAllFailIsAFailure) {
    facet_set out{};
    EXPECT_EQ(facet_face_blocks(block_.gco_data, cube_.faces[0], failing_facetter, &out), -1);
    EXPECT_EQ(out.num_facets, 0);
    EXPECT_EQ(out.num_points, 0);
    EXPECT_EQ(out.facets, nullptr);
    EXPECT_EQ(out.points, nullptr);
    EXPECT_EQ(count_of(log(), "Error in creation of OGL facetted definition of face " +
                                  std::to_string(cube_.faces[0]) + " surface block"),
              1)
        << log();
    free_face_facets(&out);
    EXPECT_EQ(facet_face_blocks(block_.gco_data, cube_.faces[0], facet_base_surface, &out), 0);
    EXPECT_GT(out.num_facets, 0);
    free_face_facets(&out);
}

// Faces whose loops run along both sides of a seam (and over the poles of
// the sphere): the facet points of the two seam sides are the same points and
// the poles are closed, so every mesh edge (points within 1e-6 taken as one)
// is used by exactly two triangles and no triangle has two corners in one
// place; the sphere's facets point out of it.
TEST_F(FaceFacetting, ClosedSurfacesGiveWatertightMeshesAcrossSeamsAndPoles) {
    for (const char* name : {"closed_sphere", "torus"}) {
        SCOPED_TRACE(name);
        FacetRunOptions run(0.05);
        FacetTestCase c;
        ASSERT_TRUE(make_facet_test_case(name, &c));
        ASSERT_EQ(c.solid.faces.size(), 1u);
        facet_set set{};
        ASSERT_EQ(facet_face(c.block.gco_data, c.solid.faces[0], &set), 0) << log();
        ASSERT_GT(set.num_facets, 0) << log();
        std::vector<int> ids(static_cast<size_t>(set.num_points));
        std::vector<const double*> merged;
        for (int32_t i = 0; i < set.num_points; ++i) {
            const double* p = set.points + 3 * i;
            int id = -1;
            for (size_t m = 0; m < merged.size() && id < 0; ++m) {
                const double* q = merged[m];
                if (std::fabs(p[0] - q[0]) <= 1e-6 && std::fabs(p[1] - q[1]) <= 1e-6 && std::fabs(p[2] - q[2]) <= 1e-6)
                    id = static_cast<int>(m);
            }
            if (id < 0) {
                id = static_cast<int>(merged.size());
                merged.push_back(p);
            }
            ids[static_cast<size_t>(i)] = id;
        }
        std::map<std::pair<int, int>, int> uses;
        int collapsed = 0;
        double volume = 0.0;
        for (int32_t t = 0; t < set.num_facets; ++t) {
            const int32_t* v = triangle_corners(set, t);
            ASSERT_NE(v, nullptr) << "facet " << t;
            const int a[3] = {ids[static_cast<size_t>(v[0])], ids[static_cast<size_t>(v[1])],
                              ids[static_cast<size_t>(v[2])]};
            if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2]) {
                ++collapsed;
                continue;
            }
            for (int e = 0; e < 3; ++e) ++uses[{std::min(a[e], a[(e + 1) % 3]), std::max(a[e], a[(e + 1) % 3])}];
            const double* p0 = set.points + 3 * v[0];
            const double* p1 = set.points + 3 * v[1];
            const double* p2 = set.points + 3 * v[2];
            volume += (p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) - p0[1] * (p1[0] * p2[2] - p1[2] * p2[0]) +
                       p0[2] * (p1[0] * p2[1] - p1[1] * p2[0])) /
                      6.0;
        }
        int open = 0;
        for (const auto& use : uses) open += use.second != 2 ? 1 : 0;
        EXPECT_EQ(open, 0);
        EXPECT_EQ(collapsed, 0);
        // Facing out: the volume is positive, a little below the sphere's
        // (the facets' corners lie on it).
        if (c.closed) {
            EXPECT_GT(volume, 0.9 * c.exact_volume);
            EXPECT_LT(volume, c.exact_volume);
        }
        free_face_facets(&set);
    }
}

// A cylinder and the plane of its cap share a circle but not a grid: the grid
// lines of each face cross the circle at other places. Facetted one face at
// a time, both faces still end with the same points along the circle (the
// edge's own points, 1e-6 apart at most), so their meshes can meet.
TEST_F(FaceFacetting, ACylinderAndItsCapGetTheSamePointsAlongTheirCommonCircle) {
    FacetRunOptions run(0.01);
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case("capped_cylinder", &c));
    const double r = kCappedCylinder[0], h = kCappedCylinder[1];
    for (const double z : {0.0, h}) {
        SCOPED_TRACE(z);
        // Per face, the angles of its facet points on the circle at height z.
        std::vector<std::vector<double>> on_circle;
        for (int32_t face : c.solid.faces) {
            facet_set set{};
            ASSERT_EQ(facet_face(c.block.gco_data, face, &set), 0) << log();
            ASSERT_GT(set.num_facets, 0) << log();
            std::vector<double> angles;
            for (int32_t i = 0; i < set.num_points; ++i) {
                const double* p = set.points + 3 * i;
                if (!(std::fabs(p[2] - z) <= 1e-6 && std::fabs(std::hypot(p[0], p[1]) - r) <= 1e-6)) continue;
                // Angles in (-pi, pi]: a point at -pi on one face is at pi on the other.
                double angle = std::atan2(p[1], p[0]);
                const double pi = std::acos(-1.0);
                if (angle < -pi + 1e-9) angle += 2.0 * pi;
                angles.push_back(angle);
            }
            free_face_facets(&set);
            if (angles.empty()) continue;
            // The side holds its seam vertex twice (once per seam side).
            std::sort(angles.begin(), angles.end());
            angles.erase(std::unique(angles.begin(), angles.end(),
                                     [r](double x, double y) { return std::fabs(x - y) * r <= 1e-6; }),
                         angles.end());
            on_circle.push_back(angles);
        }
        ASSERT_EQ(on_circle.size(), 2u) << "the side and one cap";
        const std::vector<double>& a = on_circle[0];
        const std::vector<double>& b = on_circle[1];
        EXPECT_GE(a.size(), 8u);
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k] * r, b[k] * r, 1e-6) << k;
    }
}

}  // namespace

