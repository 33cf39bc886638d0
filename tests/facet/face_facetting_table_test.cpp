// Face facetting over the table of test faces at chord tolerance 0.01: every
// facet point lies on the surface at its (u, v); every triangle lies in the
// face's (u, v) domain; the chord error at triangle centroids and edge
// midpoints is within the tolerance; the facets point to the face's outside;
// the facets' area matches the exact area of the analytic faces; the closed
// solids give watertight meshes enclosing their volume. A face the facetter
// cannot handle is reported, gives no facets, and the next face is facetted.
#include "facet/face_facetting.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "facet/facet_records.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/facet_test_faces.h"
#include "support/test_progress_file.h"

namespace {

constexpr double kChordTol = 0.01;
constexpr double kOnSurface = 1e-6;

// The facets of one face with the prepared copy their (u, v) belong to.
struct FaceFacets {
    int32_t face = -1;
    facet_set set{};
    PreparedTestFace prepared;
    ~FaceFacets() { free_face_facets(&set); }
};

double dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void corner_normal(const double* a, const double* b, const double* c, double n[3]) {
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = e[1] * f[2] - e[2] * f[1];
    n[1] = e[2] * f[0] - e[0] * f[2];
    n[2] = e[0] * f[1] - e[1] * f[0];
}

// The three point indices of triangle k; false when the facet is not one
// triangle.
bool triangle(const facet_set& s, int k, int32_t idx[3]) {
    const facet_record& f = s.facets[k];
    if (f.npoly != 1 || f.vertices == nullptr || f.vertices[0] != 3) return false;
    for (int i = 0; i < 3; ++i) {
        idx[i] = f.vertices[1 + i];
        if (idx[i] < 0 || idx[i] >= s.num_points) return false;
    }
    return true;
}

// The box {u_min, v_min, u_max, v_max} of the face's boundary polygons.
void uv_box(const PreparedTestFace& pf, double box[4]) {
    box[0] = box[1] = 1e300;
    box[2] = box[3] = -1e300;
    for (const auto& loop : pf.loops())
        for (size_t i = 0; i + 1 < loop.size(); i += 2) {
            box[0] = std::min(box[0], loop[i]);
            box[1] = std::min(box[1], loop[i + 1]);
            box[2] = std::max(box[2], loop[i]);
            box[3] = std::max(box[3], loop[i + 1]);
        }
}

// Checks one face's facets against its surface and domain; adds its area and
// the divergence-theorem volume term.
void check_face(FaceFacets& ff, const std::string& label, double* area, double* volume) {
    const facet_set& s = ff.set;
    PreparedTestFace& pf = ff.prepared;
    ASSERT_GT(s.num_facets, 0) << label;
    double box[4];
    uv_box(pf, box);
    const double uv_tol = 1e-6 * std::max(box[2] - box[0], box[3] - box[1]) + 1e-9;
    int off_surface = 0, outside = 0, chord = 0, inward = 0;
    double worst_surface = 0, worst_chord = 0;
    for (int i = 0; i < s.num_points; ++i) {
        double p[3];
        ASSERT_EQ(pf.eval(&s.uv[2 * i], p), 0) << label << " point " << i;
        const double d = dist(p, &s.points[3 * i]);
        worst_surface = std::max(worst_surface, d);
        if (!(d <= kOnSurface)) ++off_surface;
    }
    for (int k = 0; k < s.num_facets; ++k) {
        int32_t t[3];
        ASSERT_TRUE(triangle(s, k, t)) << label << " facet " << k << " is not one triangle";
        const double* p[3] = {&s.points[3 * t[0]], &s.points[3 * t[1]], &s.points[3 * t[2]]};
        const double* q[3] = {&s.uv[2 * t[0]], &s.uv[2 * t[1]], &s.uv[2 * t[2]]};
        for (int i = 0; i < 3; ++i)
            if (!pf.contains(q[i], uv_tol)) ++outside;
        const double cuv[2] = {(q[0][0] + q[1][0] + q[2][0]) / 3, (q[0][1] + q[1][1] + q[2][1]) / 3};
        if (!pf.contains(cuv, uv_tol)) ++outside;
        // Chord error at the centroid and the edge midpoints.
        double probes[4][3], probe_uv[4][2];
        for (int j = 0; j < 3; ++j) {
            probes[0][j] = (p[0][j] + p[1][j] + p[2][j]) / 3;
            for (int e = 0; e < 3; ++e) probes[1 + e][j] = 0.5 * (p[e][j] + p[(e + 1) % 3][j]);
        }
        probe_uv[0][0] = cuv[0];
        probe_uv[0][1] = cuv[1];
        for (int e = 0; e < 3; ++e)
            for (int j = 0; j < 2; ++j) probe_uv[1 + e][j] = 0.5 * (q[e][j] + q[(e + 1) % 3][j]);
        for (int m = 0; m < 4; ++m) {
            // The surface point at the probe's (u, v) is near enough for most
            // probes; only the others are inverted onto the surface.
            double on[3];
            double d = pf.eval(probe_uv[m], on) == 0 ? dist(on, probes[m]) : 1e300;
            if (d > kChordTol) d = pf.distance(probes[m], probe_uv[m], kChordTol);
            worst_chord = std::max(worst_chord, d);
            if (!(d <= kChordTol * (1 + 1e-6))) ++chord;
        }
        // Orientation against the face's outside.
        double n[3], out[3];
        corner_normal(p[0], p[1], p[2], n);
        const double twice = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        *area += 0.5 * twice;
        *volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                    p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
                   6.0;
        if (twice > 1e-12 && pf.outward_normal(cuv, out) == 0) {
            if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] <= 0) ++inward;
            const double* fn = s.facets[k].normal;
            if (fn[0] * out[0] + fn[1] * out[1] + fn[2] * out[2] <= 0) ++inward;
        }
    }
    EXPECT_EQ(off_surface, 0) << label << ": points off the surface, worst " << worst_surface;
    EXPECT_EQ(outside, 0) << label << ": triangle corners or centroids outside the face's (u, v) domain";
    EXPECT_EQ(chord, 0) << label << ": chord error above " << kChordTol << ", worst " << worst_chord;
    EXPECT_EQ(inward, 0) << label << ": facets pointing into the face";
}

// Every mesh edge of the solid's facets is used by exactly two triangles,
// once each way, points of different faces being the same when they lie
// within 1e-6.
void check_watertight(const std::vector<FaceFacets*>& faces, const std::string& label) {
    std::vector<MeshTriangle> mesh;
    for (FaceFacets* ff : faces) {
        const std::vector<MeshTriangle> face = facet_set_triangles(ff->set);
        mesh.insert(mesh.end(), face.begin(), face.end());
    }
    const MeshCheck m = check_triangle_mesh(mesh, 1e-6);
    EXPECT_EQ(m.open_edges, 0) << label << ": mesh edges not used by exactly two triangles";
    EXPECT_EQ(m.same_way_edges, 0) << label << ": mesh edges used twice the same way";
    EXPECT_EQ(m.collapsed, 0) << label << ": triangles with coinciding corners";
}

// A facet set made here for a prepared face: an n x m grid over the box of
// its boundary in (u, v), points on the surface, triangles turned to the
// face's outside, triangles whose corners coincide left out. The checks
// above must pass it.
bool grid_facets(FaceFacets& ff, int n, int m) {
    PreparedTestFace& pf = ff.prepared;
    double box[4];
    uv_box(pf, box);
    facet_set& s = ff.set;
    if (init_facet_set_points(&s, (n + 1) * (m + 1)) != 0 || grow_facet_set(&s, 0, 2 * n * m) != 0) return false;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            const int k = s.num_points++;
            s.uv[2 * k] = box[0] + (box[2] - box[0]) * i / n;
            s.uv[2 * k + 1] = box[1] + (box[3] - box[1]) * j / m;
            if (pf.eval(&s.uv[2 * k], &s.points[3 * k]) != 0) return false;
        }
    const int dirn = static_cast<const gco_face*>(pf.scratch().gco_data[pf.face()].entity)->dirn;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
                const double *p0 = &s.points[3 * t[0]], *p1 = &s.points[3 * t[1]], *p2 = &s.points[3 * t[2]];
                if (dist(p0, p1) < 1e-9 || dist(p1, p2) < 1e-9 || dist(p0, p2) < 1e-9) continue;
                facet_record& f = s.facets[s.num_facets++];
                f = facet_record{};
                f.npoly = 1;
                f.vertices = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
                f.vertices[0] = 3;
                f.vertices[1] = t[0];
                f.vertices[2] = dirn > 0 ? t[1] : t[2];
                f.vertices[3] = dirn > 0 ? t[2] : t[1];
                double nrm[3];
                corner_normal(&s.points[3 * f.vertices[1]], &s.points[3 * f.vertices[2]], &s.points[3 * f.vertices[3]], nrm);
                const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
                for (int q = 0; q < 3; ++q) f.normal[q] = nrm[q] / len;
            }
        }
    return true;
}

// The checks pass a fine grid mesh of the closed sphere and the torus and
// catch a point moved off the surface, a triangle turned inward and a
// missing triangle. One test per surface and part: each takes a while.
class FaceFacettingChecks : public ::testing::TestWithParam<std::string> {
protected:
    // The grid mesh of the surface's face, with its test case.
    void SetUp() override {
        ASSERT_TRUE(make_facet_test_case(GetParam(), &c));
        std::string why;
        ASSERT_EQ(ff.prepared.prepare(c.block, c.solid.faces[0], &why), 0) << why;
        ASSERT_TRUE(grid_facets(ff, 220, 110));
    }
    FacetRunOptions run{kChordTol};
    FacetTestCase c;
    FaceFacets ff;
};

TEST_P(FaceFacettingChecks, PassAGoodMesh) {
    const std::string name = GetParam();
    double area = 0, volume = 0;
    check_face(ff, name, &area, &volume);
    EXPECT_NEAR(area, c.exact_area, 0.005 * c.exact_area) << name;
    check_watertight({&ff}, name);
    if (c.closed) {
        EXPECT_NEAR(volume, c.exact_volume, 0.01 * c.exact_volume) << name;
    }
}

TEST_P(FaceFacettingChecks, CatchFaults) {
    const std::string name = GetParam();
    // Faults: each must be reported.
    ff.set.points[3 * 500 + 2] += 0.1;
    facet_record& f = ff.set.facets[10];
    std::swap(f.vertices[2], f.vertices[3]);
    // The last triangle is gone.
    std::free(ff.set.facets[ff.set.num_facets - 1].vertices);
    ff.set.facets[ff.set.num_facets - 1].vertices = nullptr;
    ff.set.num_facets -= 1;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        double a2 = 0, v2 = 0;
        check_face(ff, name, &a2, &v2);
        check_watertight({&ff}, name);
    }
    std::string all;
    for (int i = 0; i < failures.size(); ++i) all += failures.GetTestPartResult(i).message();
    EXPECT_NE(all.find("points off the surface"), std::string::npos) << name;
    EXPECT_NE(all.find("pointing into the face"), std::string::npos) << name;
    EXPECT_NE(all.find("not used by exactly two triangles"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, FaceFacettingChecks, ::testing::Values("closed_sphere", "torus"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

class FaceFacettingTable : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(progress_.open("face_facetting_")); }
    void TearDown() override { progress_.close(); }
    TestProgressFile progress_;
};

TEST_P(FaceFacettingTable, FacetsLieOnTheFaceWithinTheTolerance) {
    FacetRunOptions run(kChordTol);
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case(GetParam(), &c));
    std::vector<std::unique_ptr<FaceFacets>> faces;
    double area = 0, volume = 0;
    for (int32_t face : c.solid.faces) {
        auto ff = std::make_unique<FaceFacets>();
        ff->face = face;
        ASSERT_EQ(facet_face(c.block.gco_data, face, &ff->set), 0) << "face " << face << "\n" << progress_.written();
        ASSERT_GT(ff->set.num_facets, 0) << "face " << face << " has no facets\n" << progress_.written();
        std::string why;
        ASSERT_EQ(ff->prepared.prepare(c.block, face, &why), 0) << why;
        check_face(*ff, GetParam() + " face " + std::to_string(face), &area, &volume);
        faces.push_back(std::move(ff));
    }
    if (c.exact_area > 0) {
        EXPECT_NEAR(area, c.exact_area, 0.005 * c.exact_area) << GetParam();
    }
    if (c.closed) {
        std::vector<FaceFacets*> all;
        for (auto& f : faces) all.push_back(f.get());
        check_watertight(all, GetParam());
        EXPECT_NEAR(volume, c.exact_volume, 0.01 * c.exact_volume) << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FaceFacettingTable, ::testing::ValuesIn(facet_test_case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Grid pieces that start at the apex of a cone: the crossings of the rim
// with the cells' diagonals must not fall together with the rim's nodes, or
// the thin facet between them goes and the cone loses about 4 % of its area
// at any tolerance. At 0.003 the chords themselves cost less than 0.5 %.
TEST(FaceFacettingCone, ApexCellsCoverTheWholeCone) {
    FacetRunOptions run(0.003);
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("face_facetting_cone_"));
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case("cone_with_apex", &c));
    const double exact_area = 0.5 * 3.14159265358979323846;   // pi * radius 1/2 * slant 1
    FaceFacets ff;
    ff.face = c.solid.faces[0];
    ASSERT_EQ(facet_face(c.block.gco_data, ff.face, &ff.set), 0) << progress.written();
    std::string why;
    ASSERT_EQ(ff.prepared.prepare(c.block, ff.face, &why), 0) << why;
    double area = 0, volume = 0;
    check_face(ff, "cone_with_apex at 0.003", &area, &volume);
    EXPECT_NEAR(area, exact_area, 0.005 * exact_area);
}

// A cube whose face 2 lies on a cylinder of radius 0, which the facetter's
// preparation cannot turn into a surface of revolution: that face is
// reported and gives no facets; the faces after it are still facetted.
TEST(FaceFacettingFailures, UnhandledFaceIsReportedAndTheRunGoesOn) {
    FacetRunOptions run(kChordTol);
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("face_facetting_bad_"));
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case("box", &c));
    const int32_t bad_surface = c.solid.surfaces[2];
    gco_data& slot = c.block.gco_data[bad_surface];
    free_gco_entity_slot(c.block.gco_data, bad_surface);
    slot.he_id = bad_surface;
    slot.header = create_entity_header(600, GCO_CYLINDER, 1, 'm', 'y', 'y', 'g');
    gco_cylinder* cyl = create_cylinder(-1);
    cyl->radius = 0.0;
    slot.entity = cyl;

    facet_set bad{};
    const int r = facet_face(c.block.gco_data, c.solid.faces[2], &bad);
    EXPECT_TRUE(r == -1 || bad.num_facets == 0);
    EXPECT_EQ(bad.num_facets, 0);
    free_face_facets(&bad);
    progress.close();
    EXPECT_NE(progress.written().find("Error"), std::string::npos) << progress.written();

    facet_set next{};
    EXPECT_EQ(facet_face(c.block.gco_data, c.solid.faces[3], &next), 0);
    EXPECT_GT(next.num_facets, 0);
    free_face_facets(&next);
}

TEST(FaceFacettingFailures, NotAFaceIsRefusedAndOutIsLeftAlone) {
    FacetRunOptions run(kChordTol);
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case("box", &c));
    facet_set out{};
    out.num_points = 7;   // a marker: a refused call does not touch out
    EXPECT_EQ(facet_face(c.block.gco_data, c.solid.solid, &out), -1);
    EXPECT_EQ(out.num_points, 7);
    EXPECT_EQ(facet_face(c.block.gco_data, c.solid.edges[0], &out), -1);
    EXPECT_EQ(out.num_points, 7);
}

}  // namespace
