// The constraint ordering on sets filled by hand: the precedence test, the
// checked addition, the rules, the cycle breaking, the solution order on
// random clusters and the growth of the lists and constraint arrays.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "repair/constraints/annulus_order.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/fillet_block_order.h"
#include "repair/constraints/srev_classifiers.h"
#include "gco/objects/generator.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"

namespace constraint_order_tests {

// Holds one block, the sets made on its surfaces and the order state begun on both. A test calls
// make_sets first, then link or add_constraint_after, then the rule under test. Set indices are
// positions in the surface list given to make_sets, not entity ids.
class ConstraintOrder : public ::testing::Test {
protected:
    void SetUp() override { block_ = make_test_block(64); }
    // Runs after a failed ASSERT too, so a test may return early. The sets are freed before the
    // block whose entities they refer to by id.
    void TearDown() override {
        free_constraint_sets(sets_, count_);
        free_gco_block(&block_);
    }
    // n sets on the given surfaces, each with allocated arrays of room 1.
    void make_sets(const std::vector<int32_t>& surfaces) {
        // The old sets_ pointer is overwritten without being freed, so a test that calls this more
        // than once has to free the sets itself first, as the random cluster test does.
        count_ = static_cast<int32_t>(surfaces.size());
        sets_ = create_constraint_sets(count_, surfaces.data());
        // With room for one constraint, the second one inserted into a set already makes its array
        // grow.
        for (int32_t i = 0; i < count_; ++i) allocate_constraint_set_arrays(&sets_[i], 1);
        begin_constraint_order(&order_, &block_, sets_, count_);
    }
    // A face constraint of set s towards set n.
    void link(int32_t s, int32_t n, int type, int iso = 0) {
        surface_constraint c;
        c.type = type;
        c.face_id = n;
        c.surf_gco_id = sets_[n].surf_gco_id;
        c.iso_type = iso;
        // Inserting at fconstraint keeps the face constraints in front of the vertex constraints.
        // insert_constraint raises nconstraint itself, but raising fconstraint is left to the
        // caller. Just one direction is written, so a mutual link takes two calls. A failed ASSERT
        // leaves this helper, not the test.
        ASSERT_EQ(insert_constraint(&sets_[s], sets_[s].fconstraint, c), 0);
        ++sets_[s].fconstraint;
    }
    // The planes differ in height alone, so any two are parallel, and two calls with the same z
    // give two entities on one plane.
    int32_t plane(double z) { return append_test_entity(&block_, 22, make_test_plane({0, 0, z}, {1, 0, 0}, {0, 1, 0})); }
    int32_t arc_srev(double z) {
        return append_test_entity(&block_, 9,
                                  make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({5, 0, z}, {1, 0, 0}, {0, 0, 1}, 1, 0, 3.14159),
                                                0, 6.28318));
    }
    int32_t psurface() {
        return append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    }
    bool before_in_order(const std::vector<int32_t>& solution) {
        // Turns the solution into positions: {1, 0} gives at[1] = 0 and at[0] = 1, so a set 0 with
        // 1 in its beforelist passes. A set absent from the solution stays at -1, and a beforelist
        // entry naming it fails the check.
        std::vector<int> at(count_, -1);
        for (size_t k = 0; k < solution.size(); ++k) at[solution[k]] = static_cast<int>(k);
        // Walks the members of the solution alone, so a set that was dropped goes unnoticed unless
        // another set lists it. The callers therefore check the size of the solution as well.
        for (int32_t m : solution)
            for (int32_t i = 0; i < sets_[m].nbefore; ++i)
                if (at[sets_[m].beforelist[i]] < 0 || at[sets_[m].beforelist[i]] > at[m]) return false;
        return true;
    }

    gco_block block_{};
    surface_constraint_set* sets_ = nullptr;
    int32_t count_ = 0;
    constraint_order order_;
};

// The second index goes after the first: adding (0, 1) puts 0 in the beforelist of 1 and 1 in the
// afterlist of 0. A refused pair must leave both lists untouched, otherwise the two sides would no
// longer mirror each other.
TEST_F(ConstraintOrder, AdditionRefusesItselfADuplicateAndACycleAndLeavesTheListsAlone) {
    make_sets({plane(0), plane(1), plane(2)});
    EXPECT_EQ(add_constraint_after(&order_, 0, 0), -1);
    EXPECT_EQ(sets_[0].nbefore + sets_[0].nafter, 0);
    ASSERT_EQ(add_constraint_after(&order_, 0, 1), 0);  // 1 after 0
    EXPECT_EQ(sets_[1].nbefore, 1);
    EXPECT_EQ(sets_[0].nafter, 1);
    EXPECT_EQ(add_constraint_after(&order_, 0, 1), -1);  // duplicate
    ASSERT_EQ(add_constraint_after(&order_, 1, 2), 0);   // 2 after 1
    // No entry joins 2 and 0 directly. The refusal depends on following the chain 0, 1, 2 through
    // the lists, whereas the next call reverses a pair that is stored directly.
    EXPECT_EQ(add_constraint_after(&order_, 2, 0), -1);  // 0 after 2 closes a cycle
    EXPECT_EQ(add_constraint_after(&order_, 1, 0), -1);
    EXPECT_EQ(sets_[0].nbefore, 0);
    EXPECT_EQ(sets_[0].nafter, 1);
    EXPECT_EQ(sets_[1].nbefore, 1);
    EXPECT_EQ(sets_[1].nafter, 1);
    EXPECT_EQ(sets_[2].nbefore, 1);
    EXPECT_EQ(sets_[2].nafter, 0);
    int r = 0;
    test_set_precedes(&order_, 0, 2, &r);
    EXPECT_EQ(r, 1);
    // r still holds 1 from the previous call, so reading 0 shows that a negative answer is written
    // and not merely left unset.
    test_set_precedes(&order_, 2, 0, &r);
    EXPECT_EQ(r, 0);
    test_set_precedes(&order_, 0, 7, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(add_constraint_after(&order_, -1, 2), -1);
}

// append_before writes one side of an entry without any check, which is how the loop gets in: 1
// before 0, 2 before 1, 0 before 2. A search that did not remember the sets it had visited would
// run round it forever.
TEST_F(ConstraintOrder, PrecedenceTestEndsOnListsThatHoldACycle) {
    make_sets({plane(0), plane(1), plane(2)});
    // A cycle written past the checked addition.
    append_before(&sets_[0], 1);
    append_before(&sets_[1], 2);
    append_before(&sets_[2], 0);
    int r = 0;
    test_set_precedes(&order_, 1, 0, &r);
    EXPECT_EQ(r, 1);
    const int32_t extra = plane(3);
    (void)extra;
    // Asks whether 0 precedes itself. Going back from 0 the search meets 1, then 2, then 0 again,
    // so the answer is 1 and the search must stop there.
    test_set_precedes(&order_, 0, 0, &r);
    EXPECT_EQ(r, 1);
}

TEST_F(ConstraintOrder, ListsAndConstraintArraysGrowPastTheirFirstRoom) {
    std::vector<int32_t> surfaces;
    for (int i = 0; i < 200; ++i) surfaces.push_back(plane(i));
    make_sets(surfaces);
    // Set 0 goes after each of the others, so 199 entries land in one beforelist while each other
    // set gains a single afterlist entry. None of them closes a cycle, since nothing is placed
    // after 0.
    for (int32_t i = 1; i < 200; ++i) ASSERT_EQ(add_constraint_after(&order_, i, 0), 0) << i;
    EXPECT_EQ(sets_[0].nbefore, 199);
    EXPECT_GE(sets_[0].before_room, 199);
    // Growth has to keep the old entries in the order they were added: position 0 holds 1 and
    // position 198 holds 199.
    for (int32_t i = 1; i < 200; ++i) EXPECT_EQ(sets_[0].beforelist[i - 1], i);
    for (int32_t i = 1; i < 200; ++i) link(0, i, 4);
    EXPECT_EQ(sets_[0].fconstraint, 199);
    EXPECT_EQ(sets_[0].constraints[198].face_id, 199);
    // A link inserted behind the face constraints moves the vertex constraints up.
    surface_constraint v;
    v.type = 9;
    v.face_id = 5;
    ASSERT_EQ(insert_constraint(&sets_[0], sets_[0].nconstraint, v), 0);
    sets_[0].pconstraint = 1;
    surface_constraint l;
    l.type = 12;
    l.face_id = 3;
    // fconstraint is 199 here, the index the vertex constraint occupies. The type 12 link takes
    // index 199 and the type 9 constraint moves to 200, which gives 199 + 1 + 1 = 201 constraints.
    ASSERT_EQ(insert_constraint(&sets_[0], sets_[0].fconstraint, l), 0);
    ++sets_[0].fconstraint;
    EXPECT_EQ(sets_[0].constraints[199].type, 12);
    EXPECT_EQ(sets_[0].constraints[200].type, 9);
    EXPECT_EQ(sets_[0].nconstraint, 201);
    // Index 500 lies beyond the 201 constraints in use. Accepting it would leave a gap of unset
    // entries, so the call is refused.
    EXPECT_EQ(insert_constraint(&sets_[0], 500, l), -1);
}

TEST_F(ConstraintOrder, CycleBreakingDeletesTheFirstOfThreeAndKeepsTheVertexConstraints) {
    make_sets({plane(0), plane(1), plane(2), plane(3)});
    link(0, 1, 4);
    link(0, 2, 4);
    link(0, 3, 4);
    surface_constraint v;
    v.type = 9;
    for (int k = 0; k < 2; ++k) {
        v.face_id = 10 + k;
        insert_constraint(&sets_[0], sets_[0].nconstraint, v);
    }
    sets_[0].pconstraint = 2;
    // Set 0 now comes after 2 and before 3, which leaves its link to 1 as the one face constraint
    // without an order entry.
    add_constraint_after(&order_, 2, 0);
    add_constraint_after(&order_, 0, 3);
    const int32_t cluster[1] = {0};
    break_constraint_cycles(&order_, cluster, 1);
    const surface_constraint_set& s = sets_[0];
    // One of three face constraints is gone, so the total falls from 5 to 4 while pconstraint
    // stays 2. The entries behind the deleted one close up: faces 2 and 3 move to indices 0 and 1,
    // vertices 10 and 11 to indices 2 and 3.
    EXPECT_EQ(s.fconstraint, 2);
    EXPECT_EQ(s.nconstraint, 4);
    EXPECT_EQ(s.pconstraint, 2);
    EXPECT_EQ(s.constraints[0].face_id, 2);
    EXPECT_EQ(s.constraints[1].face_id, 3);
    EXPECT_EQ(s.constraints[2].face_id, 10);
    EXPECT_EQ(s.constraints[3].face_id, 11);
}

// Both sets lie on the plane z = 0 and hold one constraint each, naming the other, so nothing but
// the rule decides the direction. The first set of the cluster becomes the dependent one and the
// solution is reversed to 1, 0.
TEST_F(ConstraintOrder, SingleConstraintIsPlacedAfterItsNeighbourByRuleOne) {
    make_sets({plane(0), plane(0)});
    link(0, 1, 2);
    link(1, 0, 2);
    const int32_t cluster[2] = {0, 1};
    std::vector<int32_t> solution;
    ASSERT_EQ(order_constraint_cluster(&order_, cluster, 2, 0.01, solution), 0);
    EXPECT_EQ(sets_[0].nbefore, 1);  // 0 after 1
    EXPECT_EQ(sets_[1].nafter, 1);
    ASSERT_EQ(solution.size(), 2u);
    EXPECT_EQ(solution[0], 1);
    EXPECT_EQ(solution[1], 0);
}

// The psurface is the first member of the cluster, so its last place in the solution cannot come
// from the input order. The planes have no links among themselves, and their mutual order is left
// open.
TEST_F(ConstraintOrder, PsurfaceSetIsAfterItsAnalyticNeighboursAndLast) {
    make_sets({psurface(), plane(0), plane(1), plane(2)});
    for (int32_t n = 1; n < 4; ++n) {
        link(0, n, 7);
        link(n, 0, 7);
    }
    const int32_t cluster[4] = {0, 1, 2, 3};
    std::vector<int32_t> solution;
    ASSERT_EQ(order_constraint_cluster(&order_, cluster, 4, 0.01, solution), 0);
    EXPECT_EQ(sets_[0].nbefore, 3);
    ASSERT_EQ(solution.size(), 4u);
    EXPECT_EQ(solution.back(), 0);
}

TEST_F(ConstraintOrder, TwoPsurfacesOrderByTheBoundaryIsoLine) {
    make_sets({psurface(), psurface()});
    link(0, 1, 1, 5);  // an interior iso line of the first
    link(1, 0, 1, 3);  // a boundary of the second
    ASSERT_EQ(order_psurf_neighbour_constraints(&order_, 0), 0);
    // The second is after the first because its edge is a boundary of it.
    EXPECT_EQ(sets_[1].nbefore, 1);
    EXPECT_EQ(sets_[1].beforelist[0], 0);
}

// The fixed seed and the direct use of rng() with a remainder give the same clusters on every
// platform; the standard distributions may differ between libraries. A reported failure is an
// accepted result, but it must come with an empty solution.
TEST_F(ConstraintOrder, RandomClustersGetATopologicalOrderWithPsurfacesLastOrAreReported) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 40; ++trial) {
        // Makes way for make_sets. The entities of earlier trials remain in the block, so surface
        // ids keep rising from trial to trial while set indices start again at 0.
        free_constraint_sets(sets_, count_);
        sets_ = nullptr;
        const int n = 2 + static_cast<int>(rng() % 30);
        std::vector<int32_t> surfaces;
        // About one surface in four is a psurface. The planes take heights 0, 1 or 2, so larger
        // clusters hold several sets on coincident planes.
        for (int i = 0; i < n; ++i) surfaces.push_back(rng() % 4 == 0 ? psurface() : plane(static_cast<double>(rng() % 3)));
        make_sets(surfaces);
        std::vector<int32_t> cluster;
        for (int i = 0; i < n; ++i) cluster.push_back(i);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (rng() % 4 == 0) {
                    const int type = static_cast<int>(rng() % 8);
                    // The two directions share the constraint type but draw their iso types
                    // separately, so the two sides of a link may disagree.
                    link(i, j, type, static_cast<int>(rng() % 7));
                    link(j, i, type, static_cast<int>(rng() % 7));
                }
        std::vector<int32_t> solution;
        const int status = order_constraint_cluster(&order_, cluster.data(), n, 0.01, solution);
        if (status != 0) {
            EXPECT_TRUE(solution.empty());
            continue;
        }
        ASSERT_EQ(static_cast<int>(solution.size()), n) << trial;
        EXPECT_TRUE(before_in_order(solution)) << trial;
        // Once a psurface has been seen, whatever follows must be one too: plane, plane, psurface
        // passes, while plane, psurface, plane fails at the third set.
        bool seen_psurf = false;
        for (int32_t m : solution) {
            const bool p = block_.gco_data[sets_[m].surf_gco_id].header->entity_type == 7;
            if (seen_psurf) {
                EXPECT_TRUE(p) << trial;
            }
            seen_psurf = seen_psurf || p;
        }
        // Compared with the face constraints that remain after ordering, since cycle breaking may
        // have deleted some. More order entries than constraints are allowed.
        for (int32_t m : solution) EXPECT_GE(sets_[m].nbefore + sets_[m].nafter, sets_[m].fconstraint) << trial;
    }
}

// 40 sets with 39 constraints each make 1560 constraints, a dense case for cycle breaking. The
// point is that the call returns at all; either status is accepted as long as the solution agrees
// with it.
TEST_F(ConstraintOrder, ACompleteGraphOfParallelConstraintsEndsWithinItsBound) {
    const int n = 40;
    std::vector<int32_t> surfaces;
    for (int i = 0; i < n; ++i) surfaces.push_back(plane(i));
    make_sets(surfaces);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j) link(i, j, 4);
    std::vector<int32_t> cluster;
    for (int i = 0; i < n; ++i) cluster.push_back(i);
    std::vector<int32_t> solution;
    const int status = order_constraint_cluster(&order_, cluster.data(), n, 0.01, solution);
    if (status == 0) {
        EXPECT_EQ(static_cast<int>(solution.size()), n);
        EXPECT_TRUE(before_in_order(solution));
    } else {
        EXPECT_TRUE(solution.empty());
    }
}

TEST_F(ConstraintOrder, AnnulusOfAStartSetWithoutLinksIsThatSetAlone) {
    make_sets({arc_srev(0), plane(0)});
    link(0, 1, 5, 2);
    link(1, 0, 5);
    annulus_lists lists;
    ASSERT_EQ(order_annulus_constraints(&order_, 0, 2, &lists), 0);
    EXPECT_EQ(lists.annulus, std::vector<int32_t>{0});
    // The type 5 link to the plane is no link between rings, so neither set may receive an order
    // entry from this call.
    EXPECT_EQ(sets_[0].nbefore + sets_[0].nafter + sets_[1].nbefore + sets_[1].nafter, 0);
    EXPECT_EQ(order_annulus_constraints(&order_, 1, 2, &lists), -1);  // a plane starts no annulus
}

TEST_F(ConstraintOrder, RingsLinkedByATypeTenConstraintAreOrderedAlongTheChain) {
    make_sets({arc_srev(0), arc_srev(2)});
    link(0, 1, 10, 1);
    link(1, 0, 10, 2);
    annulus_lists lists;
    ASSERT_EQ(order_annulus_constraints(&order_, 0, 2, &lists), 0);
    EXPECT_EQ(lists.annulus, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(lists.rings, (std::vector<int32_t>{1, 1}));
    // Rule 20c: the first is after the second.
    EXPECT_TRUE(in_before_list(&sets_[0], 1));
    // An order entry is stored on both sides, so the beforelist of one set and the afterlist of
    // the other are checked together.
    EXPECT_TRUE(in_after_list(&sets_[1], 0));
}

// The links are those of the previous test, where set 0 ends up after set 1. The order added
// beforehand is the opposite one, and following the rule would close a cycle, so the existing
// entry has to win and stay single.
TEST_F(ConstraintOrder, RingThatAlreadyPrecedesItsNeighbourStaysBeforeIt) {
    make_sets({arc_srev(0), arc_srev(2)});
    link(0, 1, 10, 1);
    link(1, 0, 10, 2);
    ASSERT_EQ(add_constraint_after(&order_, 0, 1), 0);  // 1 after 0 already
    ASSERT_EQ(order_annulus_constraints(&order_, 0, 2), 0);
    EXPECT_EQ(sets_[0].nbefore, 0);
    EXPECT_EQ(sets_[1].nbefore, 1);
}

TEST_F(ConstraintOrder, SplitSrevIsOneGroupOrderedInAChainAndTypeFourLinksGetIsoTypeOne) {
    const int32_t ring = arc_srev(0);
    // The first three sets share one surface entity and are joined in a row by type 1 links. Set 3
    // lies on a ring of its own, reached from set 0 by a type 4 link.
    make_sets({ring, ring, ring, arc_srev(5)});
    link(0, 1, 1);
    link(1, 0, 1);
    link(1, 2, 1);
    link(2, 1, 1);
    link(0, 3, 4, 2);
    link(3, 0, 4, 2);
    annulus_lists lists;
    ASSERT_EQ(order_annulus_constraints(&order_, 0, 4, &lists), 0);
    // Sets 1 and 2 are recorded as equivalents owned by set 0, so the annulus list names the owner
    // alone, followed by the next ring, 3.
    EXPECT_EQ(lists.equivalents, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(lists.owners, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(lists.annulus, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(sets_[0].constraints[1].iso_type, 1);  // examined type 4 link
    // Rule 20e: 1 after 0, 2 after 1.
    EXPECT_TRUE(in_before_list(&sets_[1], 0));
    EXPECT_TRUE(in_before_list(&sets_[2], 1));
}

// An arc srev of radius 10 about the z axis (the corner of a bent tube)
// linked by blend constraints to a straight tube about the same axis whose
// generator lies at distance d from it.
class FilletBlock : public ConstraintOrder {
protected:
    // d is the tube's distance from the axis, to be compared with the corner's arc radius of 10.
    // The corner becomes set 0 and the tube set 1.
    void make_block(double d) {
        corner_ = append_test_entity(
            &block_, 9,
            make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({30, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 0, 1.5), 0, 1.0));
        tube_ = append_test_entity(&block_, 9, make_line_srev({0, 0, 0}, {0, 0, 1}, {d, 0, 0}, {d, 0, 20}, 0, 6.28));
        make_sets({corner_, tube_});
        link(0, 1, 10, 1);
        link(1, 0, 10, 1);  // value1 0: the tube's first generator point is at the join
    }
    double generator_distance(int k) {
        // Reads the generator from the block, because the rule moves the points of the entity
        // itself. The casts hold for tube_ since its generator is built from a line; points are
        // stored as three doubles each, so point 1 starts at offset 3.
        auto* s = static_cast<gco_srevolution*>(block_.gco_data[tube_].entity);
        auto* g = static_cast<gco_string*>(s->generator->object);
        double foot[3], t = 0, dist = 0;
        project_point_on_axis(g->sections[0].points + 3 * k, s->axis, foot, &t, &dist);
        return dist;
    }
    int32_t corner_ = 0, tube_ = 0;
};

TEST_F(FilletBlock, TubeWithinTheRadiusToleranceJoinsAndItsJoinPointMovesToTheRadius) {
    make_block(10.05);
    fillet_block_lists lists;
    ASSERT_EQ(order_fillet_block(&order_, 0, 2, 0.01, &lists), 0);
    EXPECT_EQ(lists.block, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(lists.secondary.empty());
    EXPECT_EQ(lists.blend_joins, 1);
    EXPECT_NEAR(generator_distance(0), 10.0, 1e-9);
    EXPECT_NEAR(generator_distance(1), 10.05, 1e-9);
    // Rule 10d: the corner is after the straight tube.
    EXPECT_TRUE(in_before_list(&sets_[0], 1));
}

TEST_F(FilletBlock, TubeOutsideTheRadiusToleranceGoesToTheSecondaryListAndKeepsItsRadius) {
    make_block(10.2);
    fillet_block_lists lists;
    ASSERT_EQ(order_fillet_block(&order_, 0, 2, 0.01, &lists), 0);
    EXPECT_EQ(lists.block, std::vector<int32_t>{0});
    EXPECT_EQ(lists.secondary, std::vector<int32_t>{1});
    EXPECT_NEAR(generator_distance(0), 10.2, 1e-9);
    EXPECT_NEAR(generator_distance(1), 10.2, 1e-9);
}

// The planes have to be in the same make_sets call as the tubes, so make_block is not used and
// corner_ and tube_ stay 0. The planes at z = 0 and z = 20 cut the tube at its two ends.
TEST_F(FilletBlock, ParallelEndPlanesOfAStraightTubeGetALinkEachWayAndAnOrder) {
    const int32_t tube = append_test_entity(&block_, 9, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {10, 0, 20}, 0, 6.28));
    const int32_t corner = append_test_entity(
        &block_, 9, make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({30, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 0, 1.5), 0, 1.0));
    make_sets({corner, tube, plane(0), plane(20)});
    link(0, 1, 10, 1);
    link(1, 0, 10, 1);
    link(1, 2, 5);
    link(1, 3, 5);
    link(2, 1, 5);
    link(3, 1, 5);
    surface_constraint v;
    v.type = 9;
    v.face_id = 7;
    // Gives one plane a vertex constraint, so that the new link must be inserted ahead of it:
    // types 5, 9 become 5, 12, 9.
    insert_constraint(&sets_[2], sets_[2].nconstraint, v);
    sets_[2].pconstraint = 1;
    fillet_block_lists lists;
    ASSERT_EQ(order_fillet_block(&order_, 0, 4, 0.01, &lists), 0);
    EXPECT_EQ(lists.ends.size(), 2u);
    // One type 12 link in each plane, the vertex constraint kept behind it.
    ASSERT_EQ(sets_[2].fconstraint, 2);
    EXPECT_EQ(sets_[2].constraints[1].type, 12);
    EXPECT_EQ(sets_[2].constraints[2].type, 9);
    EXPECT_EQ(sets_[3].constraints[1].type, 12);
    int a = 0, b = 0;
    test_set_precedes(&order_, 2, 3, &a);
    test_set_precedes(&order_, 3, 2, &b);
    // Exactly one direction must hold. A sum of 0 would mean that the planes are unordered and 2
    // that they form a cycle; which of them comes first is left open.
    EXPECT_EQ(a + b, 1);
}

}  // namespace constraint_order_tests
