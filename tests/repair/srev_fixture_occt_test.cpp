// Fixture solids whose surfaces of revolution were moved off their
// neighbours, solved cluster by cluster, then measured independently with
// Open CASCADE: every edge curve, sampled, lies on both its surfaces (rebuilt
// as Open CASCADE planes and surfaces of revolution and projected on with
// GeomAPI_ProjectPointOnSurf) within the gap tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "repair/constraints/srev_fixture_solve.h"
#include "repair/occt_fixture_surfaces.h"

namespace srev_fixture_occt_tests {

class SrevFixtureOcct : public SrevFixtureSolve {
protected:
    // The largest distance of any edge curve's samples from its surfaces,
    // projected with Open CASCADE; -1 when a surface cannot be rebuilt.
    double largest_occt_gap() { return occt_fixture::largest_edge_gap(block_, tables_); }
    // The shortest angle range of a closed circular edge (one vertex at
    // both ends); a full turn when there is none. The sampled gap above
    // cannot see an edge that shrank to a point.
    double shortest_closed_circle() {
        double shortest = 2 * M_PI;
        for (int32_t k = 0; k < tables_.edge_count; ++k) {
            const gco_edge* e = slot_object<gco_edge>(block_.gco_data, tables_.edges[k].edge, GCO_EDGE);
            if (e->vertid[0] != e->vertid[1] || slot_entity_type(block_.gco_data, e->curvid) != GCO_CONIC) continue;
            const gco_conic* c = static_cast<const gco_conic*>(block_.gco_data[e->curvid].entity);
            shortest = std::fmin(shortest, c->end_angle - c->start_angle);
        }
        return shortest;
    }
};

TEST_F(SrevFixtureOcct, ABossPlateWithAMovedFilletRingMeetsWithinTheGapTolerance) {
    const FixtureSolid f = append_boss_plate(&block_, 20, 4, 5, 10, 2);
    const int32_t ring = f.solid.surfaces[6], boss = f.solid.surfaces[7];
    perturb({ring}, boss, 0.0005, -0.0003, 0.0);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const double before = largest_occt_gap();
    EXPECT_GT(before, 1e-4);
    solve_all(1e-6, 1e-3);
    const double after = largest_occt_gap();
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(SrevFixtureOcct, ARoundedBoxWithMovedCornerSpheresMeetsWithinTheGapTolerance) {
    const FixtureSolid f = append_rounded_box(&block_, 10, 2);
    std::vector<int32_t> octants(f.solid.surfaces.begin() + 18, f.solid.surfaces.end());
    perturb(octants, -1, 0.0005, 0.0003, 0.0);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    EXPECT_GT(largest_occt_gap(), 1e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    const double after = largest_occt_gap();
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

// The corner spheres' axes tilted by less, and the other way: the
// spheres keep their tilt (only their centres and axes' positions are
// solved), and the edges at their poles lie on them all the same.
TEST_F(SrevFixtureOcct, ARoundedBoxWithCornerSpheresTiltedLessMeetsWithinTheGapTolerance) {
    const FixtureSolid f = append_rounded_box(&block_, 10, 2);
    std::vector<int32_t> octants(f.solid.surfaces.begin() + 18, f.solid.surfaces.end());
    perturb(octants, -1, -0.00025, 0.00015, 0.0);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    const double after = largest_occt_gap();
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(SrevFixtureOcct, AShaftWithAMovedTorusGrooveMeetsWithinTheGapTolerance) {
    const FixtureSolid f = append_grooved_shaft(&block_, 10, 10, 3, 7, 4);
    const int32_t outer = f.solid.surfaces[3], groove = f.solid.surfaces[4], inner = f.solid.surfaces[5];
    // The groove floor's axis moved and its centre circle widened.
    perturb({groove}, -1, 0.0005, 0.0003, 0.0);
    static_cast<gco_conic*>(srev(groove)->generator->object)->vertex.x += 0.0003;
    const std::vector<double> inner_axis(srev(inner)->axis->sections[0].points,
                                         srev(inner)->axis->sections[0].points + 6);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    EXPECT_GT(largest_occt_gap(), 1e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    const double after = largest_occt_gap();
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
    // The floor's axis is the walls' again, and no surface moved after its
    // own solve.
    const double* la = srev(outer)->axis->sections[0].points;
    EXPECT_EQ(std::vector<double>(srev(inner)->axis->sections[0].points,
                                  srev(inner)->axis->sections[0].points + 6),
              inner_axis);
    const double* A = srev(groove)->axis->sections[0].points;
    for (int k = 0; k < 2; ++k) {
        const double* P = A + 3 * k;
        const double d[3] = {la[3] - la[0], la[4] - la[1], la[5] - la[2]};
        const double w[3] = {P[0] - la[0], P[1] - la[1], P[2] - la[2]};
        const double c[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2], d[0] * w[1] - d[1] * w[0]};
        const double dist =
            std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_LT(dist, 1e-9) << "axis point " << k;
    }
    for (const auto& [id, axis] : axis_after_own_solve_) {
        const double* B = srev(id)->axis->sections[0].points;
        EXPECT_EQ(std::vector<double>(B, B + 6), axis) << "surface " << id;
    }
}

// The circles round a boss, a groove and a shaft stay whole circles when
// they are refitted.
TEST_F(SrevFixtureOcct, ClosedCircularEdgesStayWholeCirclesAfterTheSolve) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "boss plate" : "grooved shaft");
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        block_ = make_test_block(64);
        if (which == 0) {
            const FixtureSolid f = append_boss_plate(&block_, 20, 4, 5, 10, 2);
            perturb({f.solid.surfaces[6]}, f.solid.surfaces[7], 0.0005, -0.0003, 0.0);
            ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
        } else {
            const FixtureSolid f = append_grooved_shaft(&block_, 10, 10, 3, 7, 4);
            perturb({f.solid.surfaces[4]}, -1, 0.0005, 0.0003, 0.0);
            ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
        }
        EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
        EXPECT_NEAR(shortest_closed_circle(), 2 * M_PI, 1e-9);
    }
}

// Walls no longer coaxial (the inner one tilted, moved and widened) leave
// no floor that meets both: its solve must fail and leave the floor as it
// was, not move it far off and report success. The two wall axes meet, at
// the inner one's unmoved end on the outer axis, but that point is no
// centre for the floor's arc.
TEST_F(SrevFixtureOcct, AGrooveBetweenWallsNoLongerCoaxialIsLeftAlone) {
    const FixtureSolid f = append_grooved_shaft(&block_, 10, 10, 3, 7, 4);
    const int32_t groove = f.solid.surfaces[4], inner = f.solid.surfaces[5];
    perturb({inner}, -1, -0.0003, 0.0005, 0.0003);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const gco_srevolution* s = srev(groove);
    const std::vector<double> axis(s->axis->sections[0].points, s->axis->sections[0].points + 6);
    const gco_conic arc = *static_cast<const gco_conic*>(s->generator->object);
    EXPECT_NE(solve_all(1e-6, 1e-3), 0);
    EXPECT_EQ(std::vector<double>(s->axis->sections[0].points, s->axis->sections[0].points + 6), axis);
    const gco_conic* now = static_cast<const gco_conic*>(s->generator->object);
    EXPECT_EQ(now->vertex.x, arc.vertex.x);
    EXPECT_EQ(now->vertex.z, arc.vertex.z);
}

}  // namespace srev_fixture_occt_tests
