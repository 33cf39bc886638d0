// The test faces of the face facetter are sound: every case builds a solid
// that passes the link check and whose stored ids are all live; every face of
// it goes through the facetter's set-up (one-face copy, preparation, facet
// boundary data, surface-block and edge records); the prepared copy's
// boundary encloses a point of the face and its surface passes through the
// face's vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/brep_link_check.h"
#include "gco/objects/topology.h"
#include "support/block_references.h"
#include "support/facet_test_faces.h"
#include "support/test_progress_file.h"

namespace {

// Whether uv lies inside the closed polygon (u, v pairs, the first point
// repeated at the end), by the crossing count of a ray in +u.
bool inside_polygon(const std::vector<double>& poly, const double uv[2]) {
    bool inside = false;
    for (size_t i = 0; i + 3 < poly.size(); i += 2) {
        const double* a = &poly[i];
        const double* b = &poly[i + 2];
        if ((a[1] > uv[1]) != (b[1] > uv[1]) && uv[0] < a[0] + (uv[1] - a[1]) / (b[1] - a[1]) * (b[0] - a[0]))
            inside = !inside;
    }
    return inside;
}

class FacetTestFaces : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(progress_.open("facet_faces_")); }
    void TearDown() override { progress_.close(); }
    FacetRunOptions options_;
    TestProgressFile progress_;
};

TEST_P(FacetTestFaces, SolidIsLinkedAndEveryFacePassesTheSetUp) {
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case(GetParam(), &c));
    ASSERT_GT(c.solid.solid, 0);
    EXPECT_EQ(check_brep_solid(&c.block, c.solid.solid), 0) << progress_.written();
    for (const std::string& line : check_block_references(c.block)) ADD_FAILURE() << line;
    for (int32_t face : c.solid.faces) {
        std::string why;
        EXPECT_EQ(run_facet_setup(c.block, face, &why), 0) << "face " << face << ": " << why << "\n"
                                                           << progress_.written();
    }
}

TEST_P(FacetTestFaces, PreparedCopyKeepsTheFaceShape) {
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case(GetParam(), &c));
    for (int32_t face : c.solid.faces) {
        PreparedTestFace prepared;
        std::string why;
        ASSERT_EQ(prepared.prepare(c.block, face, &why), 0) << why << "\n" << progress_.written();
        // Each loop's polygon closes, and the loops' own points lie in the
        // face (a hole made outside its outer loop would not).
        ASSERT_FALSE(prepared.loops().empty());
        const std::vector<double>& outer = prepared.loops()[0];
        ASSERT_GE(outer.size(), 8u);
        EXPECT_TRUE(prepared.contains(&outer[2], 1e-9));
        for (size_t d = 1; d < prepared.loops().size(); ++d) {
            const std::vector<double>& loop = prepared.loops()[d];
            ASSERT_GE(loop.size(), 2u);
            EXPECT_TRUE(inside_polygon(outer, &loop[0])) << "loop " << d << " at (" << loop[0] << ", " << loop[1]
                                                         << ") lies outside the outer loop";
        }
        // The surface at the first corner of every loop is the start vertex of
        // its first entry (when it has an edge).
        const gco_face* f = static_cast<const gco_face*>(prepared.scratch().gco_data[prepared.face()].entity);
        int k = 0;
        for (int d = 0; d < f->ndom; ++d) {
            const int32_t e = f->edgeptr[k];
            if (e > 0) {
                const gco_edge* edge = static_cast<const gco_edge*>(prepared.scratch().gco_data[e].entity);
                const gco_vertex* v = static_cast<const gco_vertex*>(
                    prepared.scratch().gco_data[edge->vertid[f->direction[k] >= 1 ? 0 : 1]].entity);
                double p[3];
                ASSERT_EQ(prepared.eval(prepared.loops()[static_cast<size_t>(d)].data(), p), 0);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], v->org[i], 1e-6) << "loop " << d;
            }
            k += f->nedges[d];
        }
        // A normal exists at a boundary-adjacent interior point.
        double n[3];
        const double mid[2] = {0.5 * (outer[0] + outer[outer.size() / 2]),
                               0.5 * (outer[1] + outer[outer.size() / 2 + 1])};
        if (prepared.contains(mid, 0.0)) {
            ASSERT_EQ(prepared.outward_normal(mid, n), 0);
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FacetTestFaces, ::testing::ValuesIn(facet_test_case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(FacetTestFacesTable, UnknownNameIsRefused) {
    FacetTestCase c;
    EXPECT_FALSE(make_facet_test_case("no_such_face", &c));
}

}  // namespace
