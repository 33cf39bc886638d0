// The cluster walk and the constraint ordering on closed fixture solids
// with fillets: the walk must reach exactly the faces joined by tangent
// edges (checked against a union-find over the tangent edges the solid is
// built with) and every cluster must come out ordered.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/gap_rows.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/fillet_fixture_solids.h"
#include "support/topology_invariants.h"

namespace fixture_solid_walk_tests {

class FixtureSolidWalk : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    const gco_edge* edge(int32_t id) const { return static_cast<const gco_edge*>(block_.gco_data[id].entity); }
    int32_t set_of_face(int32_t f) const {
        for (int32_t i = 0; i < tables_.face_count; ++i)
            if (tables_.faces[i].face == f) return i;
        return -1;
    }

    // The solid is sound: the topology checker finds nothing and the
    // tolerance analysis runs.
    void expect_sound(const TestSolid& s) {
        EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
        EXPECT_EQ(join_violations(block_topology_violations(&block_)), "");
        EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0, 0, 0), 0);
    }

    // Builds the tables and checks that the analysis finds the edges named
    // (ids) tangent and every other edge between two faces sharp (a seam
    // is neither).
    void build(const TestSolid& s, const std::set<int32_t>& tangent_edges) {
        build_gap_tables(&block_, s.solid, &tables_);
        ASSERT_EQ(tables_.face_count, static_cast<int32_t>(s.faces.size()));
        for (int32_t k = 0; k < tables_.edge_count; ++k) {
            const edge_gap_row& r = tables_.edges[k];
            if (r.surface_b < 0 || edge(r.edge)->faceid[0] == edge(r.edge)->faceid[1]) continue;
            if (tangent_edges.count(r.edge)) {
                EXPECT_TRUE(r.continuity == 0 || r.continuity == 1) << "edge " << r.edge << " " << r.continuity;
            } else {
                EXPECT_FALSE(r.continuity == 0 || r.continuity == 1) << "edge " << r.edge << " " << r.continuity;
            }
        }
        ASSERT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, 1e-4), 0);
    }

    // The components of the faces under the tangent edges (edge ids), per
    // set index: a root set index each.
    std::vector<int32_t> tangent_components(const std::set<int32_t>& tangent_edges) const {
        std::vector<int32_t> parent(static_cast<size_t>(tables_.face_count));
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](int32_t x) {
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        };
        for (int32_t e : tangent_edges) {
            const int32_t a = set_of_face(edge(e)->faceid[0]), b = set_of_face(edge(e)->faceid[1]);
            if (a < 0 || b < 0) continue;
            parent[find(a)] = find(b);
        }
        std::vector<int32_t> root(parent.size());
        for (int32_t i = 0; i < tables_.face_count; ++i) root[i] = find(i);
        return root;
    }

    // Walks every face not reached yet, compares each cluster with its
    // union-find component and orders it; every set after all of its before
    // list, psurface sets last. The number of clusters.
    int walk_and_order_all(const std::set<int32_t>& tangent_edges) {
        const std::vector<int32_t> root = tangent_components(tangent_edges);
        std::vector<bool> seen(static_cast<size_t>(tables_.face_count), false);
        constraint_order order;
        begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
        int clusters = 0;
        for (int32_t start = 0; start < tables_.face_count; ++start) {
            if (seen[start]) continue;
            const int n = walk_constraint_cluster(&walk_, start);
            EXPECT_GT(n, 0) << start;
            if (n <= 0) continue;
            ++clusters;
            std::set<int32_t> got(walk_.cluster.begin(), walk_.cluster.end());
            std::set<int32_t> want;
            for (int32_t i = 0; i < tables_.face_count; ++i)
                if (root[i] == root[start]) want.insert(i);
            EXPECT_EQ(got, want) << "cluster from set " << start;
            EXPECT_EQ(static_cast<size_t>(n), got.size());
            for (int32_t m : got) seen[m] = true;

            std::vector<int32_t> cluster = walk_.cluster;
            std::vector<int32_t> solution;
            EXPECT_EQ(order_constraint_cluster(&order, cluster.data(), n, 0.01, solution), 0) << start;
            EXPECT_EQ(std::set<int32_t>(solution.begin(), solution.end()), got) << start;
            EXPECT_EQ(solution.size(), got.size());
            std::map<int32_t, size_t> at;
            for (size_t k = 0; k < solution.size(); ++k) at[solution[k]] = k;
            bool psurface_seen = false;
            for (int32_t m : solution) {
                const surface_constraint_set& s = walk_.sets[m];
                const bool ps = block_.gco_data[s.surf_gco_id].header->entity_type == GCO_PSURFACE;
                if (ps) psurface_seen = true;
                EXPECT_FALSE(psurface_seen && !ps) << "set " << m << " after a psurface set";
                for (int32_t i = 0; i < s.nbefore; ++i) {
                    EXPECT_TRUE(at.count(s.beforelist[i])) << m << " before " << s.beforelist[i];
                    if (at.count(s.beforelist[i])) {
                        EXPECT_LT(at[s.beforelist[i]], at[m]) << m << " before " << s.beforelist[i];
                    }
                }
                for (int32_t i = 0; i < s.nafter; ++i) {
                    EXPECT_TRUE(at.count(s.afterlist[i])) << m << " after " << s.afterlist[i];
                    if (at.count(s.afterlist[i])) {
                        EXPECT_GT(at[s.afterlist[i]], at[m]) << m << " after " << s.afterlist[i];
                    }
                }
            }
        }
        return clusters;
    }

    gco_block block_{};
    gap_tables tables_{};
    constraint_walk walk_{};
    double saved_units_ = 1;
};

TEST_F(FixtureSolidWalk, PlateWithACylinderBossAndAFilletRing) {
    const FixtureSolid f = append_boss_plate(&block_, 20, 4, 5, 10, 2);
    expect_sound(f.solid);
    const std::set<int32_t> tangent(f.tangent_edges.begin(), f.tangent_edges.end());
    build(f.solid, tangent);
    // The plate's top, the ring and the boss side form one cluster; the
    // bottom, the four sides and the boss top are alone.
    EXPECT_EQ(walk_and_order_all(tangent), 7);
    const int32_t ring = set_of_face(f.solid.faces[6]);
    ASSERT_GE(ring, 0);
    EXPECT_EQ(walk_.sets[ring].fconstraint, 2);
}

TEST_F(FixtureSolidWalk, BoxWithAllEdgesFilleted) {
    const FixtureSolid f = append_rounded_box(&block_, 10, 2);
    ASSERT_EQ(f.solid.faces.size(), 26u);
    ASSERT_EQ(f.solid.edges.size(), 48u);
    ASSERT_EQ(f.solid.vertices.size(), 24u);
    expect_sound(f.solid);
    const std::set<int32_t> tangent(f.tangent_edges.begin(), f.tangent_edges.end());
    build(f.solid, tangent);
    // Every face is joined to every other through tangent edges.
    EXPECT_EQ(walk_and_order_all(tangent), 1);
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t plane = set_of_face(f.solid.faces[k]);
        ASSERT_GE(plane, 0);
        EXPECT_EQ(walk_.sets[plane].fconstraint, 4) << k;
    }
}

TEST_F(FixtureSolidWalk, PsurfaceFilletBetweenAPlaneAndACylinder) {
    const FixtureSolid f = append_cylinder_fillet_block(&block_, 20, 10, 8, 3, 20);
    const TestSolid& s = f.solid;
    expect_sound(s);
    // Faces: bottom, front, cylinder, top, fillet, left, right; the fillet's
    // edges to the top and to the cylinder are the tangent ones.
    const std::set<int32_t> tangent(f.tangent_edges.begin(), f.tangent_edges.end());
    ASSERT_EQ(tangent.size(), 2u);
    build(s, tangent);
    EXPECT_EQ(walk_and_order_all(tangent), 5);
    const int32_t fillet = set_of_face(s.faces[4]);
    ASSERT_GE(fillet, 0);
    EXPECT_EQ(walk_.sets[fillet].fconstraint, 2);
    EXPECT_EQ(walk_.sets[fillet].nbefore, 2);
}

}  // namespace fixture_solid_walk_tests
