// Facetting of every face of a B-rep solid into one facet set: the faces'
// facets gathered in face order into a closed mesh of the solid, the per-face
// reports, partly facetted and failing surface blocks, the set-up failures
// that end the solid, and the release of the set.
#include "facet/brep_solid_facetting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/base_surface_facetting.h"
#include "facet/facet_log_fixture.h"
#include "facet/facet_records.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "support/facet_test_faces.h"
#include "support/triangle_mesh_check.h"

namespace {

// The numbers after each "face %d number of facets " line of the log.
std::vector<int> facet_counts_logged(const std::string& log) {
    std::vector<int> counts;
    const std::string key = " number of facets ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        counts.push_back(std::atoi(log.c_str() + at + key.size()));
    return counts;
}

// What the stand-in block facetter does with call n (0, 1, ... over the whole
// solid): the real facetter's work, then a result of its own and, when asked,
// the facets thrown away.
struct Scripted {
    int result = kBlockFacetted;
    bool drop_facets = false;
};
std::map<int, Scripted> script;
int calls = 0;
std::vector<int> facets_per_call;

int scripted_facetter(gco_data* slots, facet_surface_block block, int index, const facet_edge_record* edges, int n,
                      facet_set* out) {
    const int call = calls++;
    int result = facet_base_surface(slots, block, index, edges, n, out);
    facets_per_call.push_back(out->num_facets);
    const auto it = script.find(call);
    if (it == script.end()) return result;
    if (it->second.drop_facets) free_face_facets(out);
    return it->second.result;
}

class BrepSolidFacetting : public FacetLogTest {
protected:
    void SetUp() override {
        FacetLogTest::SetUp();
        use_run_defaults();
        script.clear();
        calls = 0;
        facets_per_call.clear();
        ASSERT_TRUE(make_facet_test_case("box", &box_));
    }
    void TearDown() override {
        free_facet_set_arrays(&out_);
        FacetLogTest::TearDown();
    }
    FacetTestCase box_;
    facet_set out_{};
};

}  // namespace

// A box whose faces all facet cleanly: one set holding the sum of the faces'
// facets, one report line per face with a growing count, and the facets
// close around the box's volume facing outward.
TEST_F(BrepSolidFacetting, BoxFacetsIntoOneClosedSetFaceAfterFace) {
    int expected = 0, points = 0;
    for (int32_t face : box_.solid.faces) {
        facet_set one{};
        ASSERT_EQ(facet_face(box_.block.gco_data, face, &one), 0);
        expected += one.num_facets;
        points += one.num_points;
        free_face_facets(&one);
    }
    ASSERT_GT(expected, 0);

    ASSERT_EQ(facet_brep_solid(&box_.block, box_.solid.solid, &out_), 0) << log();
    EXPECT_EQ(out_.num_facets, expected);
    EXPECT_EQ(out_.num_points, points);
    const std::vector<int> counts = facet_counts_logged(log());
    ASSERT_EQ(counts.size(), box_.solid.faces.size()) << log();
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    EXPECT_EQ(counts.back(), expected);
    EXPECT_NE(log().find("brep " + std::to_string(box_.solid.solid) + " fsol points total " +
                         std::to_string(out_.num_points) + "  facets total " + std::to_string(expected)),
              std::string::npos)
        << log();

    const MeshCheck m = check_triangle_mesh(facet_set_triangles(out_), 1e-6);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_EQ(m.collapsed, 0);
    EXPECT_NEAR(m.volume, box_.exact_volume, 1e-6 * box_.exact_volume);
}

// A second solid is appended behind the facets already in the set.
TEST_F(BrepSolidFacetting, SecondSolidIsAppendedToTheSet) {
    ASSERT_EQ(facet_brep_solid(&box_.block, box_.solid.solid, &out_), 0);
    const int once = out_.num_facets, points = out_.num_points;
    ASSERT_EQ(facet_brep_solid(&box_.block, box_.solid.solid, &out_), 0);
    EXPECT_EQ(out_.num_facets, 2 * once);
    EXPECT_EQ(out_.num_points, 2 * points);
}

// Block results, over the box's six one-block faces: a block stopped part
// way that made facets keeps them with both error lines; a failing block,
// and one stopped part way without facets, adds nothing and is reported at
// the info level, while the faces before and after it keep theirs.
TEST_F(BrepSolidFacetting, PartialBlocksKeepTheirFacetsAndFailedBlocksOnlyTheirOwn) {
    struct Case {
        const char* name;
        int call;
        Scripted what;
        bool kept;
    };
    const Case cases[] = {
        {"partial with facets", 0, {kBlockPartlyFacetted, false}, true},
        {"failed in the second face", 1, {kBlockFailed, false}, false},
        {"partial without facets", 3, {kBlockPartlyFacetted, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {{c.call, c.what}};
        calls = 0;
        facets_per_call.clear();
        const size_t before = log().size();
        facet_set out{};
        ASSERT_EQ(facet_brep_solid_blocks(&box_.block, box_.solid.solid, scripted_facetter, &out), 0);
        ASSERT_EQ(facets_per_call.size(), box_.solid.faces.size());
        int all = 0;
        for (int n : facets_per_call) all += n;
        const int lost = c.kept ? 0 : facets_per_call[static_cast<size_t>(c.call)];
        EXPECT_EQ(out.num_facets, all - lost);
        const std::string said = log().substr(before);
        // The block's index in its face and the id of its surface in the copy.
        const std::string block_line = "definition of face 0 surface block ";
        if (c.kept) {
            EXPECT_NE(said.find("Errors in creation of OGL facetted " + block_line), std::string::npos) << said;
            EXPECT_NE(said.find("   ...continuing with partial facetting performed"), std::string::npos);
        } else {
            EXPECT_NE(said.find("Failure to create OGL facetted " + block_line), std::string::npos) << said;
        }
        const MeshCheck m = check_triangle_mesh(facet_set_triangles(out), 1e-6);
        if (c.kept) {
            EXPECT_EQ(m.open_edges, 0);
        } else {
            EXPECT_GT(m.open_edges, 0);  // the box misses a side
        }
        free_facet_set_arrays(&out);
    }
}

// The set-up failures end the solid with -1 and keep what came before; a
// bad solid is refused before anything is logged about its faces.
TEST_F(BrepSolidFacetting, BadSolidsAndUnextractableFacesEndTheSolid) {
    EXPECT_EQ(facet_brep_solid(&box_.block, box_.solid.faces[0], &out_), -1);  // a face, no solid
    EXPECT_EQ(facet_brep_solid(&box_.block, box_.block.num_ents + 5, &out_), -1);
    EXPECT_EQ(facet_brep_solid(&box_.block, -1, &out_), -1);
    EXPECT_EQ(facet_brep_solid(nullptr, 0, &out_), -1);
    EXPECT_EQ(facet_counts_logged(log()).size(), 0u);

    // The third face of the list points past the block: the first two stay.
    auto* solid = static_cast<gco_brep*>(box_.block.gco_data[box_.solid.solid].entity);
    const int32_t kept = solid->faceid[2];
    solid->faceid[2] = box_.block.num_ents + 100;
    EXPECT_EQ(facet_brep_solid(&box_.block, box_.solid.solid, &out_), -1);
    solid->faceid[2] = kept;
    EXPECT_NE(log().find("Error in face extract for ogl processing"), std::string::npos);
    EXPECT_EQ(facet_counts_logged(log()).size(), 2u);
    EXPECT_GT(out_.num_facets, 0);

    // A shell count that the face list cannot hold is refused.
    free_facet_set_arrays(&out_);
    solid->nfaces[0] = -1;
    EXPECT_EQ(facet_brep_solid(&box_.block, box_.solid.solid, &out_), -1);
    solid->nfaces[0] = 6;
    EXPECT_EQ(out_.num_facets, 0);
}

// The copy of each face has its topology made with 0.001 of the chord
// tolerance, at least 1e-5 (also while the tolerance is unset).
TEST_F(BrepSolidFacetting, TopologyToleranceFollowsTheChordTolerance) {
    const double cases[][2] = {{-1.0, 1e-5}, {0.0, 1e-5}, {0.005, 1e-5}, {0.5, 5e-4}};
    for (const auto& c : cases) {
        run_options.soltol = c[0];
        EXPECT_DOUBLE_EQ(solid_face_topology_tolerance(), c[1]) << c[0];
    }
}

// Releasing a set without facets frees its points and (u, v) pairs and
// leaves an empty set that can be released again.
TEST_F(BrepSolidFacetting, ReleasingASetWithoutFacetsLeavesItEmpty) {
    facet_set s{};
    ASSERT_EQ(init_facet_set_points(&s, 16), 0);
    ASSERT_EQ(grow_facet_set(&s, 0, 4), 0);
    s.num_points = 3;
    free_facet_set_arrays(&s);
    EXPECT_EQ(s.points, nullptr);
    EXPECT_EQ(s.uv, nullptr);
    EXPECT_EQ(s.facets, nullptr);
    EXPECT_EQ(s.num_points, 0);
    free_facet_set_arrays(&s);
}

// The curved closed solids of the test faces give closed meshes around
// their volume.
class CurvedSolidFacetting : public FacetLogTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CurvedSolidFacetting, FacetsCloseAroundTheVolume) {
    use_run_defaults();
    FacetTestCase c;
    ASSERT_TRUE(make_facet_test_case(GetParam(), &c));
    facet_set out{};
    ASSERT_EQ(facet_brep_solid(&c.block, c.solid.solid, &out), 0) << log();
    const MeshCheck m = check_triangle_mesh(facet_set_triangles(out), 1e-6);
    free_facet_set_arrays(&out);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_NEAR(m.volume, c.exact_volume, 0.01 * c.exact_volume);
}

INSTANTIATE_TEST_SUITE_P(Solids, CurvedSolidFacetting, ::testing::Values("capped_cylinder", "closed_sphere"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
