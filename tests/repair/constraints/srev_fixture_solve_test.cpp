// The solvers of surfaces of revolution and planes run over whole fixture
// solids in the order the constraint walk and ordering give: after each
// cluster is solved the tangent edges lie on both their surfaces, coaxial
// neighbours share one axis, and a surface solved earlier is left alone by
// the solves after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "repair/constraints/srev_fixture_solve.h"

namespace srev_fixture_solve_tests {

TEST_F(SrevFixtureSolve, ABossPlateWithAPerturbedFilletRingIsMadeToMeet) {
    const FixtureSolid f = append_boss_plate(&block_, 20, 4, 5, 10, 2);
    const int32_t ring = f.solid.surfaces[6], boss = f.solid.surfaces[7];
    perturb({ring}, boss, 0.0005, -0.0003, 0.0);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const std::vector<double> boss_axis(srev(boss)->axis->sections[0].points,
                                        srev(boss)->axis->sections[0].points + 6);
    solve_all(1e-6, 1e-3);
    // The ring's axis is the boss's, and neither changed after its solve.
    const double* ra = srev(ring)->axis->sections[0].points;
    const double* ba = srev(boss)->axis->sections[0].points;
    double d = 0;
    for (int k = 0; k < 2; ++k) d = std::fmax(d, std::hypot(ra[3 * k] - ba[0], ra[3 * k + 1] - ba[1]));
    EXPECT_LT(d, 1e-9);
    EXPECT_EQ(std::vector<double>(ba, ba + 6), boss_axis);
    for (const auto& [id, axis] : axis_after_own_solve_) {
        const double* A = srev(id)->axis->sections[0].points;
        EXPECT_EQ(std::vector<double>(A, A + 6), axis) << "surface " << id;
    }
    for (int32_t e : f.tangent_edges) {
        for (int32_t k = 0; k < tables_.edge_count; ++k) {
            if (tables_.edges[k].edge == e) {
                EXPECT_LT(edge_gap(tables_.edges[k]), 1e-6) << "edge " << e;
            }
        }
    }
}

TEST_F(SrevFixtureSolve, ARoundedBoxWithPerturbedCornerSpheresIsMadeToMeet) {
    const FixtureSolid f = append_rounded_box(&block_, 10, 2);
    // The eight sphere octants (faces 18 to 25) moved off their corners.
    std::vector<int32_t> octants(f.solid.surfaces.begin() + 18, f.solid.surfaces.end());
    perturb(octants, -1, 0.0005, 0.0003, 0.0);
    const bool trace = std::getenv("KW_SREV_TRACE") != nullptr;
    if (trace) {
        fix_solid_debug = 1;
        run_options.debug = 1;
        run_options.info = 1;
        progress_.open("srev_fixture_");
    }
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    double before = 0;
    for (int32_t k = 0; k < tables_.edge_count; ++k) before = std::fmax(before, edge_gap(tables_.edges[k]));
    const int status = solve_all(1e-6, 1e-3);
    double after = 0;
    for (int32_t k = 0; k < tables_.edge_count; ++k) after = std::fmax(after, edge_gap(tables_.edges[k]));
    std::printf("rounded box: largest edge gap %.3g before, %.3g after, status %d\n", before, after, status);
    for (const auto& [id, axis] : axis_after_own_solve_) {
        const double* A = srev(id)->axis->sections[0].points;
        EXPECT_EQ(std::vector<double>(A, A + 6), axis) << "surface " << id;
    }
    for (int32_t m : failed_) {
        const surface_constraint_set& st = walk_.sets[m];
        std::printf("set %d surface type %d nbefore %d types", m, slot_entity_type(block_.gco_data, st.surf_gco_id),
                    st.nbefore);
        for (int32_t i = 0; i < st.nconstraint; ++i) std::printf(" %d", st.constraints[i].type);
        std::printf("\n");
    }
    if (trace) std::printf("%s", progress_.written().c_str());
    EXPECT_EQ(status, 0);
    EXPECT_LT(after, 1e-6);
}

}  // namespace srev_fixture_solve_tests
