// The tabulated-cylinder solver on fixture solids: a fillet rounding the
// corner between a plate and a wall (two planes) and the rounded end of a
// slot (two flat tabulated cylinders), the fillet's vector tilted and its
// arc moved off the walls. After the cluster's fillet is solved through the
// driver, every shared edge must lie on both its surfaces within the gap
// tolerance, measured with Open CASCADE's point projection onto surfaces
// rebuilt from the solved data, and the walls solved before it must be
// unchanged bit for bit.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <GC_MakeSegment.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/tcyl_operations.h"
#include "repair/constraints/tcyl_solver.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/tcyl_fixture_solids.h"

namespace tcyl_fixture_occt_tests {

// Handed to the solver as its gap tolerance and used again as the limit on the measured gap. The
// fillet test first requires a gap above 1e-4, a hundred times this, so a solve that changes
// nothing cannot pass it.
constexpr double kGapTol = 1e-6;

// The OCCT surface of a plane, an arc tcyl or a flat (line) tcyl.
Handle(Geom_Surface) occt_surface(const gco_block& block, int32_t id) {
    // Each typed lookup gives null when the slot holds another type, so the chain of lookups picks
    // the branch. An id that is none of the three types ends in a null handle, which callers do
    // not test before projecting.
    if (const gco_plane* p = slot_object<gco_plane>(block.gco_data, id, GCO_PLANE)) {
        // The normal is the cross product of the plane's two in-plane vectors. gp_Dir normalises
        // them, so their lengths do not matter, but they must be neither zero nor parallel, or
        // Open CASCADE throws.
        const gp_Dir n(gp_Dir(p->uvec[0], p->uvec[1], p->uvec[2]).Crossed(gp_Dir(p->vvec[0], p->vvec[1], p->vvec[2])));
        return new Geom_Plane(gp_Pnt(p->org[0], p->org[1], p->org[2]), n);
    }
    if (const gco_srevolution* r = slot_object<gco_srevolution>(block.gco_data, id, GCO_SREVOLUTION)) {
        const double* a = r->axis->sections[0].points;
        // The generator is read as a line string without looking at its kind, so only a surface of
        // revolution with a straight generator, such as a cylinder, may be passed here.
        const double* g = static_cast<const gco_string*>(r->generator->object)->sections[0].points;
        // The segment is bounded, so the revolved surface ends where the generator ends. It is
        // swept through a full turn, whatever angle range the record carries.
        Handle(Geom_TrimmedCurve) line = GC_MakeSegment(gp_Pnt(g[0], g[1], g[2]), gp_Pnt(g[3], g[4], g[5])).Value();
        return new Geom_SurfaceOfRevolution(line, gp_Ax1(gp_Pnt(a[0], a[1], a[2]),
                                                          gp_Dir(a[3] - a[0], a[4] - a[1], a[5] - a[2])));
    }
    const gco_tcylinder* t = slot_object<gco_tcylinder>(block.gco_data, id, GCO_TCYLINDER);
    if (!t) return nullptr;
    const double* dp = static_cast<const gco_string*>(t->directrix->object)->sections[0].points;
    // The directrix gives two things: the difference of its two points is the extrusion direction,
    // and its first point is an offset that must be added to the generator to place the surface.
    // Both branches below add it.
    const gp_Dir d(dp[3] - dp[0], dp[4] - dp[1], dp[5] - dp[2]);
    if (t->generator->kind == GCO_CONIC) {
        const gco_conic* k = static_cast<const gco_conic*>(t->generator->object);
        double C[3], X[3], Y[3], Z[3];
        read_conic_frame(k, C, X, Y, Z);
        const gp_Ax2 ax(gp_Pnt(C[0] + dp[0], C[1] + dp[1], C[2] + dp[2]), gp_Dir(Z[0], Z[1], Z[2]),
                        gp_Dir(X[0], X[1], X[2]));
        // The whole circle is extruded, not just the arc, and the extrusion is unbounded along its
        // direction. Distances are therefore to the full cylinder, and an edge running past the
        // arc's ends is not seen as a gap.
        return new Geom_SurfaceOfLinearExtrusion(new Geom_Circle(ax, k->hmajor), d);
    }
    const double* g = static_cast<const gco_string*>(t->generator->object)->sections[0].points;
    const gp_Dir gd(g[3] - g[0], g[4] - g[1], g[5] - g[2]);
    // A line swept along a line is a plane, so the plane is built directly. For a generator along
    // (0,0,1) starting at x = 1.5 and a direction near (0,1,0.0005), the normal is (-1,0,0) and
    // the plane is x = 1.5.
    return new Geom_Plane(gp_Pnt(g[0] + dp[0], g[1] + dp[1], g[2] + dp[2]), gd.Crossed(d));
}

double occt_distance(const Handle(Geom_Surface)& s, const double P[3]) {
    GeomAPI_ProjectPointOnSurf projection(gp_Pnt(P[0], P[1], P[2]), s);
    // LowerDistance throws when no projection was found. The huge value stands in for it, so a
    // failed projection exceeds the tolerance instead of passing as a small gap.
    return projection.NbPoints() > 0 ? projection.LowerDistance() : 1e300;
}

// Bytes of a wall: a plane's record, or a tcyl's directrix and generator
// points.
std::vector<unsigned char> wall_bytes(const gco_block& block, int32_t id) {
    std::vector<unsigned char> out;
    auto add = [&out](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        out.insert(out.end(), b, b + n);
    };
    if (const gco_plane* p = slot_object<gco_plane>(block.gco_data, id, GCO_PLANE)) {
        add(p, sizeof *p);
    } else if (const gco_tcylinder* t = slot_object<gco_tcylinder>(block.gco_data, id, GCO_TCYLINDER)) {
        // The points are reached through pointers, so comparing the tcyl's own record would miss a
        // change made to them in place. Six doubles are the two end points of a line, so the wall
        // must be a flat tcyl.
        add(static_cast<const gco_string*>(t->directrix->object)->sections[0].points, 6 * sizeof(double));
        add(static_cast<const gco_string*>(t->generator->object)->sections[0].points, 6 * sizeof(double));
    }
    return out;
}

// Runs one test body on both kinds of wall: the parameter is false for two planes and true for two
// flat tcyls. A test appends a strip to block_, calls prepare to fill tables_ and sets_, solves
// the returned set, and measures with largest_gap, which reads the block afresh.
class TcylFixture : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The units are a process-wide option, so the old value is kept and put back in TearDown;
        // otherwise later tests in the same program would run with this one's.
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        fix_solid_debug = 0;
        // The sets go first because freeing them needs the face count still held in tables_. sets_
        // is null when a test stopped before prepare created them.
        if (sets_) free_constraint_sets(sets_, tables_.face_count);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // The strip's sets: the fillet depends on both walls through type 6.
    int32_t prepare(const TcylFilletStrip& strip) {
        // The checks here are EXPECT because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the set index.
        EXPECT_GE(build_gap_tables(&block_, strip.solid.solid, &tables_), -2);
        std::vector<int32_t> surfaces;
        // Surfaces are collected in face order, so set i belongs to face i. That shared index is
        // why a wall's set number can also serve as the constraint's face_id below.
        for (int32_t i = 0; i < tables_.face_count; ++i)
            surfaces.push_back(object<gco_face>(block_, tables_.faces[i].face)->surfid);
        sets_ = create_constraint_sets(tables_.face_count, surfaces.data());
        int32_t fillet_set = -1, wall_set[2] = {-1, -1};
        // The walls may come before or after the fillet in face order, so this loop finds all
        // three indices and gives every set its arrays before any constraint is inserted.
        for (int32_t i = 0; i < tables_.face_count; ++i) {
            EXPECT_EQ(allocate_constraint_set_arrays(&sets_[i], 4), 0);
            if (surfaces[i] == strip.fillet) fillet_set = i;
            for (int w = 0; w < 2; ++w)
                if (surfaces[i] == strip.wall[w]) wall_set[w] = i;
        }
        for (int w = 0; w < 2; ++w) {
            surface_constraint c;
            c.type = 6;
            c.surf_gco_id = strip.wall[w];
            c.face_id = wall_set[w];
            EXPECT_EQ(insert_constraint(&sets_[fillet_set], sets_[fillet_set].nconstraint, c), 0);
            // Besides the constraint itself, the wall is recorded as coming before the fillet,
            // since the fillet is fitted to walls that must already be final.
            EXPECT_EQ(append_before(&sets_[fillet_set], wall_set[w]), 0);
        }
        return fillet_set;
    }
    // Largest distance of the ruling edges' curves and vertices from the
    // fillet and from their wall.
    double largest_gap(const TcylFilletStrip& strip) {
        // The surfaces are rebuilt from the block on each call, so the same function measures the
        // gap before the solve and after it. A handle kept from before would still show the old
        // geometry.
        const Handle(Geom_Surface) fillet = occt_surface(block_, strip.fillet);
        double worst = 0;
        for (int w = 0; w < 2; ++w) {
            const Handle(Geom_Surface) wall = occt_surface(block_, strip.wall[w]);
            const gco_edge* e = object<gco_edge>(block_, strip.ruling[w]);
            for (int i = 0; i <= 10; ++i) {
                // Eleven samples from 0 to 1, both ends included; i = 5 gives the midpoint 0.5.
                const double t = i / 10.0;
                double P[3];
                EXPECT_EQ(eval_gco_curve(block_.gco_data, e->curvid, 1, &t, 1, P), 0);
                worst = std::fmax(worst, std::fmax(occt_distance(fillet, P), occt_distance(wall, P)));
            }
            // Vertices store their own positions apart from the curve, so a refitted curve whose
            // vertices stayed behind would pass the sampling above and is caught only here.
            for (int end = 0; end < 2; ++end) {
                const gco_vertex* v = object<gco_vertex>(block_, e->vertid[end]);
                worst = std::fmax(worst, std::fmax(occt_distance(fillet, v->org), occt_distance(wall, v->org)));
            }
        }
        return worst;
    }

    double saved_units_ = 1.0;
    gco_block block_{};
    gap_tables tables_{};
    surface_constraint_set* sets_ = nullptr;
};

TEST_P(TcylFixture, PerturbedFilletIsSolvedOntoBothWalls) {
    const TcylFilletStrip strip = append_tcyl_fillet_strip(&block_, 0.5, -0.25, 2.0, 5.0, GetParam(), 0.0005, 0.0003);
    const int32_t set = prepare(strip);
    ASSERT_GE(set, 0);
    // Taken before the solve, as the reference for the bit-for-bit comparison afterwards.
    const std::vector<unsigned char> walls[2] = {wall_bytes(block_, strip.wall[0]), wall_bytes(block_, strip.wall[1])};
    EXPECT_GT(largest_gap(strip), 1e-4);   // the perturbation is seen
    const tcyl_solve_context ctx = make_tcyl_solve_context(&block_, &tables_, sets_);
    ASSERT_EQ(solve_tcyl_constraints(ctx, set, kGapTol, 0.01), 0);
    EXPECT_LE(largest_gap(strip), kGapTol);
    for (int w = 0; w < 2; ++w) EXPECT_EQ(wall_bytes(block_, strip.wall[w]), walls[w]) << "wall " << w;
    // The fillet keeps its radius and its vector becomes the walls' common
    // direction.
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(object<gco_tcylinder>(block_, strip.fillet), d, &s0, &s1), 0);
    // The walls run along z. The absolute value accepts either sense of the fillet's vector, as
    // both describe the same surface.
    EXPECT_NEAR(std::fabs(d[2]), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(static_cast<gco_conic*>(object<gco_tcylinder>(block_, strip.fillet)->generator->object)->hmajor,
                     2.0);
}

// A flat extrusion tangent to a cylinder along a line of both: its
// generator (a line along the cylinder's axis) moved by 0.0003 across the
// contact line and its vector tilted by 0.0005, both within the tangent
// plane; an offset across that plane is not what this contact corrects.
TEST(TcylFixtureTangent, FlatExtrusionTangentToACylinderIsPutOntoTheContactLine) {
    const double saved_units = run_options.units;
    run_options.units = 1.0;
    gco_block block = make_test_block(64);
    const double R = 1.5, pi = 3.141592653589793;
    // A cylinder of radius 1.5 about the z axis, from z = 0 to 1. Its angle range is centred on
    // the contact line at x = R, y = 0, which keeps the contact away from the range's ends.
    const int32_t srev = append_test_entity(&block, GCO_SREVOLUTION,
                                            make_line_srev({0, 0, 0}, {0, 0, 1}, {R, 0, 0}, {R, 0, 1}, -pi / 2, pi / 2));
    // The generator sits at y = 0.0003 instead of 0, and the vector rises 0.001 in z over 2 in y,
    // a tilt of 0.0005. Neither has an x component, so both errors stay in the plane x = R.
    const int32_t flat = append_test_entity(&block, GCO_TCYLINDER,
                                            make_line_tcyl({R, 0.0003, 0}, {R, 0.0003, 1}, {0, 0, 0},
                                                           {0, 2, 2 * 0.0005}, 0, 1));
    const TestSolid solid = append_edge_solid(&block, flat, srev, append_gap_line(&block, {R, 0, 0}, {R, 0, 1}));
    gap_tables tables{};
    ASSERT_GE(build_gap_tables(&block, solid.solid, &tables), -2);
    std::vector<int32_t> surfaces;
    for (int32_t i = 0; i < tables.face_count; ++i)
        surfaces.push_back(object<gco_face>(block, tables.faces[i].face)->surfid);
    surface_constraint_set* sets = create_constraint_sets(tables.face_count, surfaces.data());
    int32_t own = -1, other = -1;
    for (int32_t i = 0; i < tables.face_count; ++i) {
        ASSERT_EQ(allocate_constraint_set_arrays(&sets[i], 4), 0);
        if (surfaces[i] == flat) own = i;
        if (surfaces[i] == srev) other = i;
    }
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);
    surface_constraint c;
    c.type = 6;
    c.surf_gco_id = srev;
    c.face_id = other;
    c.iso_type = 2;
    c.value1 = 0;
    ASSERT_EQ(insert_constraint(&sets[own], 0, c), 0);
    ASSERT_EQ(append_before(&sets[own], other), 0);
    // Copying the record copies its pointers, not the axis points behind them, so those are saved
    // separately. Both comparisons at the end are needed to show that the cylinder was left alone.
    const gco_srevolution saved = *object<gco_srevolution>(block, srev);
    const std::vector<double> axis_before(object<gco_srevolution>(block, srev)->axis->sections[0].points,
                                          object<gco_srevolution>(block, srev)->axis->sections[0].points + 6);
    const tcyl_solve_context ctx = make_tcyl_solve_context(&block, &tables, sets);
    ASSERT_EQ(solve_tcyl_constraints(ctx, own, kGapTol, 0.01), 0);
    const Handle(Geom_Surface) a = occt_surface(block, flat), b = occt_surface(block, srev);
    const gco_edge* e = object<gco_edge>(block, solid.edges[0]);
    double worst = 0;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        double P[3];
        ASSERT_EQ(eval_gco_curve(block.gco_data, e->curvid, 1, &t, 1, P), 0);
        worst = std::fmax(worst, std::fmax(occt_distance(a, P), occt_distance(b, P)));
    }
    for (int end = 0; end < 2; ++end) {
        const gco_vertex* v = object<gco_vertex>(block, e->vertid[end]);
        worst = std::fmax(worst, std::fmax(occt_distance(a, v->org), occt_distance(b, v->org)));
    }
    EXPECT_LE(worst, kGapTol);
    EXPECT_EQ(std::memcmp(&saved, object<gco_srevolution>(block, srev), sizeof saved), 0);
    EXPECT_EQ(std::memcmp(axis_before.data(), object<gco_srevolution>(block, srev)->axis->sections[0].points,
                          6 * sizeof(double)),
              0);
    // The sets are released before the tables, whose face count gives the length of the array.
    free_constraint_sets(sets, tables.face_count);
    free_gap_tables(&tables);
    free_gco_block(&block);
    run_options.units = saved_units;
}

INSTANTIATE_TEST_SUITE_P(Walls, TcylFixture, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names become the last part of the test's name in place of an
                             // index, and gtest accepts only letters, digits and underscores in
                             // them.
                             return info.param ? std::string("SlotEndBetweenFlatTcyls")
                                               : std::string("FilletBetweenPlateAndWall");
                         });

}  // namespace tcyl_fixture_occt_tests
