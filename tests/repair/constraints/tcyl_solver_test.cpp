// The tabulated-cylinder solvers: the vector and generator operations, the
// point solver, the identical, parallel, contact, double, coaxial,
// shared-ruling and tangent solvers, and the driver's choice of solver, on
// small blocks of tabulated cylinders and their neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/tcyl_operations.h"
#include "repair/constraints/tcyl_solver.h"
#include "repair/constraints/tcyl_solvers.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace tcyl_solver_tests {

// Builds tabulated cylinders and their neighbours in memory, runs one solver on them and checks
// the geometry, return code and trace text left behind. A test appends its surfaces, creates
// constraint sets through make_sets or build, adds constraints and then calls the solver. With
// make_sets there are no edge tables, so several solvers return -1 after correcting the surface,
// and those tests expect both. With build the sets follow the faces of a real solid, so moved
// edges and vertices can be checked too. The base fixture owns the block, tables and sets and
// releases them in TearDown.
constexpr double kPi = 3.141592653589793;

// Points are stored as flat x, y, z triples, so indices 0 to 2 are the start of the directrix and
// 3 to 5 its second point. The pointer leads into the live surface, which is why tests copy the
// values before a solver runs when they need to compare.
const double* directrix_points(const gco_tcylinder* t) {
    return static_cast<const gco_string*>(t->directrix->object)->sections[0].points;
}

// The cast is unchecked: call it only for a surface whose generator is an arc or ellipse. A string
// generator must be read through generator_points instead.
const gco_conic* generator_conic(const gco_tcylinder* t) {
    return static_cast<const gco_conic*>(t->generator->object);
}

// Valid only for a string generator. Index 1 is the y of the first point and index 3 the x of the
// second, the two values the tests below look at most.
const double* generator_points(const gco_tcylinder* t) {
    return static_cast<const gco_string*>(t->generator->object)->sections[0].points;
}

void frame_of(const gco_conic* c, double C[3], double X[3], double Y[3], double Z[3]) {
    read_conic_frame(c, C, X, Y, Z);
}

double unit_dot(const CPoint& a, const double b[3]) {
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / la;
}

class TcylSolver : public ::testing::Test {
protected:
    // run_options is shared by the whole test process, so the fields changed here or by trace_on
    // are saved first and put back in TearDown. Without that, a test that turns tracing on would
    // change the output of the tests after it.
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_debug_ = run_options.debug;
        saved_errors_ = run_options.errors;
        saved_info_ = run_options.info;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        run_options.debug = saved_debug_;
        run_options.errors = saved_errors_;
        run_options.info = saved_info_;
        // Tests of the plain vector operations create no sets, so the pointer can still be null
        // here. After make_sets the gap tables are still in their zero-initialised state when they
        // reach free_gap_tables.
        if (sets_) free_constraint_sets(sets_, set_count_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // Turns on both the message options and the solver's own debug switch, then opens the file
    // that traced reads. Call it before the solver whose messages matter. A failed ASSERT in here
    // leaves only this helper, not the calling test.
    void trace_on() {
        run_options.debug = 1;
        run_options.errors = 1;
        run_options.info = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open("tcyl_"));
    }
    // Searches all text written since trace_on, not just that of the last call. A check that some
    // text is absent therefore covers the earlier solver calls of the same test as well.
    bool traced(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    gco_tcylinder* tcyl(int32_t id) { return object<gco_tcylinder>(block_, id); }
    int32_t append(int type, void* object) { return append_test_entity(&block_, type, object); }
    // g0 to g1 is the generator line and d0 to d1 the directrix. The frequent arguments (0,0,0),
    // (1,0,0), (0,0,0), (0,0,1) give a flat unit square in the plane y = 0 whose rulings run along
    // z.
    int32_t append_line_tcyl(const CPoint& g0, const CPoint& g1, const CPoint& d0, const CPoint& d1) {
        return append(GCO_TCYLINDER, make_line_tcyl(g0, g1, d0, d1, 0, 1));
    }
    // The directrix starts at the origin, so d1 is itself the vector of the surface. Angles are in
    // radians and are measured from x towards y about the centre c.
    int32_t append_arc_tcyl(const CPoint& c, const CPoint& x, const CPoint& y, double r, double a0, double a1,
                            const CPoint& d1) {
        return append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc(c, x, y, r, a0, a1), {0, 0, 0}, d1, 0, 1));
    }
    int32_t append_plane(const CPoint& o, const CPoint& u, const CPoint& v) {
        return append(GCO_PLANE, make_test_plane(o, u, v));
    }
    int32_t append_vertex(const CPoint& p) {
        const double org[3] = {p[0], p[1], p[2]};
        return append(GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
    }
    // Sets on the given surfaces without tables: no face shares an edge.
    void make_sets(const std::vector<int32_t>& surfaces) {
        set_count_ = static_cast<int32_t>(surfaces.size());
        // Set i belongs to surfaces[i]. Tests put the surface to be solved first, work on set 0
        // and use a neighbour's position in the list as its face number.
        sets_ = create_constraint_sets(set_count_, surfaces.data());
        ASSERT_NE(sets_, nullptr);
        for (int32_t i = 0; i < set_count_; ++i) ASSERT_EQ(allocate_constraint_set_arrays(&sets_[i], 4), 0);
        // Resetting the context leaves the fields not assigned below at their defaults, so the
        // solvers get no tables in which to find a shared edge.
        ctx_ = tcyl_solve_context{};
        ctx_.slots = block_.gco_data;
        ctx_.sets = sets_;
        ctx_.set_count = set_count_;
    }
    // Sets on the faces of the solid, with its tolerance tables.
    void build(int32_t solid) {
        // Results down to -2 are accepted here; the face count on the next line is what shows that
        // there is something to build sets from.
        ASSERT_GE(build_gap_tables(&block_, solid, &tables_), -2);
        ASSERT_GT(tables_.face_count, 0);
        // Surfaces are collected in the row order of the face table, so set i matches face row i.
        // That order need not be the order of creation, and tests look their sets up with set_of.
        std::vector<int32_t> surfaces;
        for (int32_t i = 0; i < tables_.face_count; ++i)
            surfaces.push_back(object<gco_face>(block_, tables_.faces[i].face)->surfid);
        set_count_ = tables_.face_count;
        sets_ = create_constraint_sets(set_count_, surfaces.data());
        ASSERT_NE(sets_, nullptr);
        for (int32_t i = 0; i < set_count_; ++i) ASSERT_EQ(allocate_constraint_set_arrays(&sets_[i], 4), 0);
        ctx_ = make_tcyl_solve_context(&block_, &tables_, sets_);
    }
    // Turns a surface id into its set index. The first match wins, and -1 means that no set was
    // made for that surface.
    int32_t set_of(int32_t surface) const {
        for (int32_t i = 0; i < set_count_; ++i)
            if (sets_[i].surf_gco_id == surface) return i;
        return -1;
    }
    // Inserts at the current count, so constraints keep the order in which they are added, and
    // returns the index of the new one. Fields such as value1, value2, iso_type and org are filled
    // in by the test afterwards. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    int32_t add(int32_t set, int32_t type, int32_t neighbour, int32_t face) {
        surface_constraint c;
        c.type = type;
        c.surf_gco_id = neighbour;
        c.face_id = face;
        EXPECT_EQ(insert_constraint(&sets_[set], sets_[set].nconstraint, c), 0);
        return sets_[set].nconstraint - 1;
    }
    // Maps an edge id to its row in the gap tables, which is what the solvers and refit functions
    // take. The result is -1 when the edge has no row.
    int32_t edge_row_of(int32_t edge) const {
        for (int32_t i = 0; i < tables_.edge_count; ++i)
            if (tables_.edges[i].edge == edge) return i;
        return -1;
    }

    double saved_units_ = 1.0;
    int32_t saved_debug_ = 0;
    int32_t saved_errors_ = 0;
    int32_t saved_info_ = 0;
    gco_block block_{};
    gap_tables tables_{};
    surface_constraint_set* sets_ = nullptr;
    int32_t set_count_ = 0;
    // Borrows the block's slots and the sets. TearDown releases them through block_ and sets_, not
    // through this context.
    tcyl_solve_context ctx_{};
    TestProgressFile progress_;
};

// ---- Operations -------------------------------------------------------------------

TEST_F(TcylSolver, SetVectorWithEqualParametersLeavesTheDirectrix) {
    const int32_t t = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0.5, 0.25, 0}, {0.5, 0.25, 2});
    double before[6];
    std::memcpy(before, directrix_points(tcyl(t)), sizeof before);
    double d[3] = {0, 0, 3};
    // Three inputs are refused in turn: equal parameters, parameters only 0.9e-5 apart, and a
    // vector of length 1e-6. The byte comparison after them shows that a refusal leaves the
    // directrix exactly as it was.
    EXPECT_EQ(set_tcyl_vector(tcyl(t), d, 1.0, 1.0), -1);
    EXPECT_EQ(set_tcyl_vector(tcyl(t), d, 1.0, 1.0 + 0.9e-5), -1);
    double zero[3] = {0, 0, 1e-6};
    EXPECT_EQ(set_tcyl_vector(tcyl(t), zero, 0.0, 2.0), -1);
    EXPECT_EQ(std::memcmp(before, directrix_points(tcyl(t)), sizeof before), 0);
    // P0 = s0 d, P1 = s1 d: the component across d is dropped.
    EXPECT_EQ(set_tcyl_vector(tcyl(t), d, 0.5, 2.5), 0);
    const double* p = directrix_points(tcyl(t));
    // The vector is normalised in place, (0, 0, 3) becoming (0, 0, 1), so the parameters are
    // lengths along the unit vector. They give z = 0.5 and z = 2.5, and the old x = 0.5 is gone
    // from the start point.
    EXPECT_DOUBLE_EQ(d[2], 1.0);
    EXPECT_DOUBLE_EQ(p[0], 0.0);
    EXPECT_DOUBLE_EQ(p[2], 0.5);
    EXPECT_DOUBLE_EQ(p[5], 2.5);
}

TEST_F(TcylSolver, DirectrixOfMoreThanTwoPointsIsRefused) {
    gco_string* dir = create_string(300, 3, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 304);
    gco_string* line = make_line_string({0, 0, 0}, {1, 0, 0});
    gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&dir), 3, static_cast<void*>(&line));
    free_string(&dir);
    free_string(&line);
    const int32_t id = append(GCO_TCYLINDER, t);
    double d[3] = {0, 0, 1};
    EXPECT_EQ(set_tcyl_vector(tcyl(id), d, 0.0, 1.0), -1);
    // Index 8 is the z of the third point, so the value 2.0 shows that the refused call neither
    // dropped nor moved it.
    EXPECT_DOUBLE_EQ(static_cast<gco_string*>(tcyl(id)->directrix->object)->sections[0].points[8], 2.0);
}

TEST_F(TcylSolver, TranslateMovesEveryGeneratorKind) {
    const int32_t a = append_arc_tcyl({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 2, 0, 1, {1, 0, 0});
    // One offset is applied to two kinds of generator. The arc is checked at its centre, where (1,
    // 2, 3) becomes (1.1, 1.8, 3.3), and the string at the x of its second point, where 1 becomes
    // 1.1.
    const double off[3] = {0.1, -0.2, 0.3};
    ASSERT_EQ(translate_tcyl_generator(off, tcyl(a)), 0);
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(a)), C, X, Y, Z);
    EXPECT_NEAR(C[0], 1.1, 1e-12);
    EXPECT_NEAR(C[1], 1.8, 1e-12);
    EXPECT_NEAR(C[2], 3.3, 1e-12);
    const int32_t s = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(translate_tcyl_generator(off, tcyl(s)), 0);
    EXPECT_DOUBLE_EQ(generator_points(tcyl(s))[3], 1.1);
    EXPECT_EQ(translate_tcyl_generator(off, nullptr), -1);
}

TEST_F(TcylSolver, PointSolverMovesTheSurfaceByTheOffsetUpToOneHundredth) {
    const int32_t t = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    // The surface lies in y = 0, so the two vertices are 0.009 and 0.011 away from it, one on each
    // side of the limit of 0.01.
    const int32_t near = append_vertex({0.5, 0.009, 0.5});
    const int32_t far = append_vertex({0.5, 0.011, 0.5});
    make_sets({t});
    const int32_t cf = add(0, 8, far, 0);
    const int32_t cn = add(0, 8, near, 1);
    double before[6];
    std::memcpy(before, generator_points(tcyl(t)), sizeof before);
    // The far point has to be tried first. Once the near point has moved the surface to y = 0.009,
    // the far one would be only 0.002 away and would no longer test the limit.
    EXPECT_EQ(solve_tcyl_type8(ctx_, 0, cf), -1);
    EXPECT_EQ(std::memcmp(before, generator_points(tcyl(t)), sizeof before), 0);
    ASSERT_EQ(solve_tcyl_type8(ctx_, 0, cn), 0);
    const double* g = generator_points(tcyl(t));
    // The whole generator shifts along the offset (0, 0.009, 0): both points gain the same y and
    // keep their x and z, so the line is neither turned nor stretched.
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(g[3 * j + 0], before[3 * j + 0], 1e-9);
        EXPECT_NEAR(g[3 * j + 1], 0.009, 1e-9);
        EXPECT_NEAR(g[3 * j + 2], before[3 * j + 2], 1e-9);
    }
    // A constraint naming no vertex is refused.
    const int32_t bad = add(0, 8, t, 0);
    EXPECT_EQ(solve_tcyl_type8(ctx_, 0, bad), -1);
}

// ---- Identical and parallel ------------------------------------------------------

class TcylPair : public TcylSolver {
protected:
    // Own and neighbour tcyl meeting along the ruling x = 1 (a string edge).
    void make_pair(int32_t own, int32_t nb) {
        // Joins the two surfaces in a solid with one shared edge, then looks both sets up by
        // surface id. The index nb_set_ also serves as the neighbour's face number in add, because
        // sets and face rows share their order.
        own_ = own;
        nb_ = nb;
        const int32_t curve = append_gap_line(&block_, {1, 0, 0}, {1, 0, 1});
        solid_ = append_edge_solid(&block_, own, nb, curve);
        build(solid_.solid);
        own_set_ = set_of(own);
        nb_set_ = set_of(nb);
        ASSERT_GE(own_set_, 0);
        ASSERT_GE(nb_set_, 0);
    }
    int32_t own_ = -1, nb_ = -1, own_set_ = -1, nb_set_ = -1;
    TestSolid solid_;
};

TEST_F(TcylPair, TypeOneCopiesAReversedNeighbourVectorSoTheOwnVectorReverses) {
    // The neighbour's directrix runs down from z = 1 to z = 0 and leans by 0.0005 in x, so its
    // vector is nearly the opposite of the own one. The generators lie 0.0003 apart in y.
    make_pair(append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}),
              append_line_tcyl({0, 0.0003, 0}, {1, 0.0003, 0}, {0, 0, 1}, {0.0005, 0, 0}));
    const int32_t ci = add(own_set_, 1, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type1(ctx_, own_set_, ci, 1e-4), 0);
    double d[3], s0 = 0, s1 = 0, e[3], t0 = 0, t1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(own_), d, &s0, &s1), 0);
    ASSERT_EQ(get_line_direction(tcyl(nb_), e, &t0, &t1), 0);
    // The own direction must equal the neighbour's in both lean and sense. The negative z checked
    // next rules out a result that was only made parallel.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], e[k], 1e-12);
    EXPECT_LT(d[2], 0);
    // Own s0, s1 kept: the vector keeps its length.
    EXPECT_NEAR(std::fabs(s1 - s0), 1.0, 1e-12);
    // The tight tolerance fits a generator taken over from the neighbour as it stands: y is 0.0003
    // with no projection error.
    EXPECT_NEAR(generator_points(tcyl(own_))[1], 0.0003, 1e-15);
}

TEST_F(TcylPair, TypeThreeKeepsTheSenseOfTheOwnVector) {
    // The input is the same as in the type 1 test above, so the difference in outcome comes from
    // the solver: the lean is taken over, but the own vector still points up.
    make_pair(append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}),
              append_line_tcyl({0, 0.0003, 0}, {1, 0.0003, 0}, {0, 0, 1}, {0.0005, 0, 0}));
    const int32_t ci = add(own_set_, 3, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type3(ctx_, own_set_, ci, 1e-4), 0);
    double d[3], s0 = 0, s1 = 0, e[3], t0 = 0, t1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(own_), d, &s0, &s1), 0);
    ASSERT_EQ(get_line_direction(tcyl(nb_), e, &t0, &t1), 0);
    // The minus sign is the point of this test. The two directions are parallel, but the own one
    // keeps its positive z while the neighbour's points down.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], -e[k], 1e-12);
    EXPECT_GT(d[2], 0);
    // A two-point generator is projected onto the neighbour's line.
    EXPECT_NEAR(generator_points(tcyl(own_))[1], 0.0003, 1e-12);
    EXPECT_NEAR(generator_points(tcyl(own_))[3], 1.0, 1e-12);
}

TEST_F(TcylPair, TypeThreeOnAnArcKeepsItsOwnXAxisButAnEllipseTakesTheNeighbours) {
    const double tilt = 0.3;
    // The neighbour's x axis is turned by 0.3 and its angles are lowered by 0.3, so it covers the
    // same quarter turn as the own arc. Only the frame in which that arc is described differs.
    const CPoint x2 = {std::cos(tilt), std::sin(tilt), 0}, y2 = {-std::sin(tilt), std::cos(tilt), 0};
    make_pair(append_arc_tcyl({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, kPi / 2, {0, 0, 1}),
              append_arc_tcyl({0.0003, 0, 0}, x2, y2, 1.0002, -tilt, kPi / 2 - tilt, {0, 0, 1}));
    const int32_t ci = add(own_set_, 3, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type3(ctx_, own_set_, ci, 1e-4), 0);
    const gco_conic* k = generator_conic(tcyl(own_));
    double C[3], X[3], Y[3], Z[3];
    frame_of(k, C, X, Y, Z);
    // Centre 0.0003 and radius 1.0002 come from the neighbour, while the x axis and both angles
    // stay the own ones. On a circle this works because the choice of x axis does not change the
    // shape, only where angles are counted from.
    EXPECT_NEAR(X[0], 1.0, 1e-12);
    EXPECT_NEAR(X[1], 0.0, 1e-12);
    EXPECT_NEAR(C[0], 0.0003, 1e-12);
    EXPECT_DOUBLE_EQ(k->hmajor, 1.0002);
    EXPECT_DOUBLE_EQ(k->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(k->end_angle, kPi / 2);

    // The same with an ellipse: X follows the neighbour's up to sign.
    gco_conic* own_conic = static_cast<gco_conic*>(tcyl(own_)->generator->object);
    // The own generator is edited in place into an ellipse and given back the x axis (1, 0, 0).
    // Unlike a circle, an ellipse has axes that fix its shape, so its frame has to turn by 0.3 to
    // line up with the neighbour's.
    own_conic->type = 'e';
    own_conic->hminor = 0.5;
    const double flip[3] = {1, 0, 0}, fy[3] = {0, 1, 0};
    ASSERT_EQ(write_conic_frame(own_conic, C, flip, fy), 0);
    ASSERT_EQ(solve_tcyl_type3(ctx_, own_set_, ci, 1e-4), 0);
    frame_of(own_conic, C, X, Y, Z);
    EXPECT_NEAR(X[0], std::cos(tilt), 1e-12);
    EXPECT_NEAR(X[1], std::sin(tilt), 1e-12);
}

TEST_F(TcylSolver, IdenticalSolversWithoutASharedEdgeFail) {
    const int32_t a = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t b = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    make_sets({a, b});
    trace_on();
    // The two surfaces coincide, so the geometry gives no reason to refuse. The -1 comes from the
    // edge lookup, as the trace text confirms.
    const int32_t ci = add(0, 2, b, 1);
    EXPECT_EQ(solve_tcyl_type2(ctx_, 0, ci, 1e-4), -1);
    EXPECT_TRUE(traced("Error in location of tcyl type2 constraint edge"));
    // A neighbour that is no tcyl is refused before anything changes.
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t cp = add(0, 1, p, 1);
    EXPECT_EQ(solve_tcyl_type1(ctx_, 0, cp, 1e-4), -1);
}

// ---- Parallel contact ------------------------------------------------------------

class TcylContact : public TcylSolver {
protected:
    // Own tcyl (generator from (0,0,0) to (1,0,0) bulging in y) and a flat
    // neighbour closing it: they meet along the rulings x = 0 (edge 1) and
    // x = 1 (edge 2), with one-face edges at z = 0 and z = 1.
    void make_lens(int32_t own, const CPoint& n0, const CPoint& n1) {
        own_ = own;
        // The flat neighbour's generator runs from n1 to n0, against the own one. Its start
        // therefore meets the own end at x = 1, and its end meets the own start at x = 0.
        nb_ = append_line_tcyl(n1, n0, {0, 0, 0}, {0, 0, 1});
        const std::vector<GapPoint> pts = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
        const std::vector<GapEdge> edges = {
            {append_gap_line(&block_, {0, 0, 0}, {0, 0, 1}), 0, 1},
            {append_gap_line(&block_, {1, 0, 0}, {1, 0, 1}), 2, 3},
            {append_gap_line(&block_, {0, 0, 0}, {1, 0, 0}), 0, 2},
            {append_gap_line(&block_, {0, 0, 1}, {1, 0, 1}), 1, 3},
            {append_gap_line(&block_, {1, 0, 0}, {0, 0, 0}), 2, 0},
            {append_gap_line(&block_, {1, 0, 1}, {0, 0, 1}), 3, 1},
        };
        // Edge numbers count from 1, and a minus sign means the edge is walked backwards. The own
        // face goes through points 0, 2, 3, 1 and back to 0. Only edges 1 and 2 occur in both
        // faces, with opposite signs, so they are the shared ones.
        const std::vector<GapFace> faces = {{own_, {3, 2, -4, -1}}, {nb_, {5, 1, -6, -2}}};
        solid_ = append_gap_solid(&block_, pts, edges, faces, 27);
        build(solid_.solid);
        own_set_ = set_of(own_);
        nb_set_ = set_of(nb_);
        // Row 0 is the ruling at x = 0 and row 1 the one at x = 1. Tests that set forms or call
        // the type 4b solver rely on this order.
        rows_[0] = edge_row_of(solid_.edges[0]);
        rows_[1] = edge_row_of(solid_.edges[1]);
        ASSERT_GE(rows_[0], 0);
        ASSERT_GE(rows_[1], 0);
    }
    // Makes a generator of n points with four values per point, the fourth held at 1. The y value
    // 0.3 x (1 - x) is zero at both ends and reaches 0.075 at x = 0.5. n must be at least 2, since
    // x is divided by n - 1.
    int32_t append_pcurve_tcyl(int n) {
        std::vector<double> pts;
        for (int j = 0; j < n; ++j) {
            const double x = double(j) / (n - 1);
            pts.insert(pts.end(), {x, 0.3 * x * (1 - x), 0, 1});
        }
        gco_pcurve* pc = create_pcurve(700, 2, n, pts.data());
        gco_string* dir = make_line_string({0, 0, 0}, {0, 0, 1});
        gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, 3, static_cast<void*>(&dir), 6, static_cast<void*>(&pc));
        free_string(&dir);
        free_pcurve(&pc);
        return append(GCO_TCYLINDER, t);
    }
    int32_t own_ = -1, nb_ = -1, own_set_ = -1, nb_set_ = -1, rows_[2] = {-1, -1};
    TestSolid solid_;
};

TEST_F(TcylContact, TypeFourBMovesAPcurveGeneratorLinearlyBetweenItsEndShifts) {
    make_lens(append_pcurve_tcyl(5), {-0.0001, -0.0002, 0}, {1.0002, 0.0003, 0});
    double before[20];
    std::memcpy(before, static_cast<gco_pcurve*>(tcyl(own_)->generator->object)->points, sizeof before);
    const int32_t ci = add(own_set_, 4, nb_, nb_set_);
    // On row 0 the own start (1) meets the neighbour's end (2), and on row 1 it is the other way
    // round. The pairs follow from the neighbour's generator being built in reverse.
    const int32_t own_forms[2] = {1, 2}, nb_forms[2] = {2, 1};
    ASSERT_EQ(solve_tcyl_type4b(ctx_, own_set_, ci, rows_, own_forms, nb_forms), 0);
    const double* p = static_cast<gco_pcurve*>(tcyl(own_)->generator->object)->points;
    // The start moves onto the neighbour's ruling through (-0.0001, -0.0002),
    // the end onto the one through (1.0002, 0.0003); the z of each is kept.
    const double s0[3] = {-0.0001, -0.0002, 0}, s1[3] = {0.0002, 0.0003, 0};
    // Point j of the five moves by (1 - j/4) s0 + (j/4) s1. In y, the second point moves by 0.75 *
    // -0.0002 + 0.25 * 0.0003 = -0.000075 and the middle one by 0.00005. Indices step by four
    // because of the fourth value per point.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p[k] - before[k], s0[k], 1e-12) << k;
        EXPECT_NEAR(p[16 + k] - before[16 + k], s1[k], 1e-12) << k;
        EXPECT_NEAR(p[8 + k] - before[8 + k], 0.5 * (s0[k] + s1[k]), 1e-12) << k;
        EXPECT_NEAR(p[4 + k] - before[4 + k], 0.75 * s0[k] + 0.25 * s1[k], 1e-12) << k;
    }
    // The shared edges lie on the rulings through the moved ends.
    const gco_vertex* v = object<gco_vertex>(block_, solid_.vertices[3]);
    EXPECT_NEAR(v->org[0], 1.0002, 1e-12);
    EXPECT_NEAR(v->org[1], 0.0003, 1e-12);
    // The refit marks the vertex as constrained once. A later refit reads this mark to decide
    // whether the vertex may still move freely.
    EXPECT_EQ(tables_.vertices[tables_.edges[rows_[1]].end_vertex_row].ctype, 1);
}

TEST_F(TcylContact, TypeFourGoesToTypeFourBOnlyWhenBothGeneratorEndsMeet) {
    make_lens(append_pcurve_tcyl(5), {-0.0001, -0.0002, 0}, {1.0002, 0.0003, 0});
    // These forms state that row 0 is the own start and row 1 the own end, the condition for the
    // type 4b path. They are written by hand so that the choice of path does not depend on what
    // the table builder found.
    tables_.edges[rows_[0]].form_a = 1;
    tables_.edges[rows_[0]].form_b = 2;
    tables_.edges[rows_[1]].form_a = 2;
    tables_.edges[rows_[1]].form_b = 1;
    // Forms are stored by side of the row, and the table decides whether the own surface is side a
    // or side b. When it is side b on row 0, the values of both rows have to change sides.
    if (tables_.edges[rows_[0]].surface_a != own_) {
        std::swap(tables_.edges[rows_[0]].form_a, tables_.edges[rows_[0]].form_b);
        std::swap(tables_.edges[rows_[1]].form_a, tables_.edges[rows_[1]].form_b);
    }
    trace_on();
    const int32_t ci = add(own_set_, 4, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type4(ctx_, own_set_, ci), 0);
    EXPECT_TRUE(traced("tcyl type4b end shifts"));
}

TEST_F(TcylContact, CommonPointSearchStartingOnBothSurfacesShiftsByZero) {
    // The neighbour's line runs through the own start point: the constraint
    // origin (0, 0, 0.5) lies on both.
    make_lens(append_pcurve_tcyl(5), {0, 0, 0}, {1, -0.3, 0});
    double before[20];
    std::memcpy(before, static_cast<gco_pcurve*>(tcyl(own_)->generator->object)->points, sizeof before);
    const double origin_before = static_cast<gco_pcurve*>(tcyl(own_)->generator->object)->origin[1];
    // Own forms 1 and 1: the common-point path.
    for (int r = 0; r < 2; ++r) tables_.edges[rows_[r]].form_a = tables_.edges[rows_[r]].form_b = 1;
    trace_on();
    const int32_t ci = add(own_set_, 4, nb_, nb_set_);
    // Moves the start of the search to (0, 0, 0.5), halfway up the ruling on which the two
    // surfaces already meet.
    sets_[own_set_].constraints[ci].org[2] = 0.5;
    ASSERT_EQ(solve_tcyl_type4(ctx_, own_set_, ci), 0);
    EXPECT_FALSE(traced("Tcyl type 4 generator curve shift"));
    EXPECT_TRUE(traced("tcyl type4 vector does not change"));
    const gco_pcurve* p = static_cast<gco_pcurve*>(tcyl(own_)->generator->object);
    // Origin and points are compared exactly, not within a tolerance. A shift of even rounding
    // size would show here, so a zero shift must leave the curve as it was.
    EXPECT_EQ(p->origin[1], origin_before);
    EXPECT_EQ(std::memcmp(before, p->points, sizeof before), 0);
}

TEST_F(TcylContact, TypeFourWithAStringGeneratorFailsAfterTheVectorWasSet) {
    make_lens(append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0.0005, 0, 1}), {0, 0, 0}, {1, 0, 0});
    for (int r = 0; r < 2; ++r) tables_.edges[rows_[r]].form_a = tables_.edges[rows_[r]].form_b = 1;
    const int32_t ci = add(own_set_, 4, nb_, nb_set_);
    // The call fails because of the straight generator, yet the own lean of 0.0005 has already
    // been replaced by the neighbour's direction. For this solver, -1 does not mean that the
    // surface is unchanged.
    EXPECT_EQ(solve_tcyl_type4(ctx_, own_set_, ci), -1);
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(own_), d, &s0, &s1), 0);
    EXPECT_NEAR(d[0], 0.0, 1e-15);
}

// ---- Double constraints ----------------------------------------------------------

TEST_F(TcylSolver, ArcBetweenPlanesAtRightAnglesIsRecentredAtItsRadiusFromBoth) {
    const int32_t px = append_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1});   // x = 0
    const int32_t py = append_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});   // y = 0
    // The arc covers the quarter turn facing both planes. Its point at angle pi is (0.0003,
    // 0.9998) and its point at 1.5 pi is (1.0003, -0.0002), so it misses x = 0 by 0.0003 and cuts
    // through y = 0 by 0.0002.
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({1.0003, 0.9998, 0}, {1, 0, 0}, {0, 1, 0},
                                                                         1, kPi, 1.5 * kPi),
                                                           {0, 0, 0}, {0.0005, 0, 1}, 0, 1));
    make_sets({t, px, py});
    // The elements of a braced list are evaluated from left to right, so the constraint on px gets
    // index 0 and the one on py index 1.
    const int32_t list[2] = {add(0, 6, px, 1), add(0, 6, py, 2)};
    EXPECT_EQ(solve_tcyl_2xtype6(ctx_, 0, list), -1);   // no shared edges in this block
    const gco_conic* k = generator_conic(tcyl(t));
    double C[3], X[3], Y[3], Z[3];
    frame_of(k, C, X, Y, Z);
    // The radius stays 1, and the only centre on this side at distance 1 from both planes is (1,
    // 1). The vector becomes the direction common to both planes, which is the z axis, and loses
    // its lean of 0.0005.
    EXPECT_NEAR(C[0], 1.0, 1e-12);
    EXPECT_NEAR(C[1], 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(k->hmajor, 1.0);
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(t), d, &s0, &s1), 0);
    EXPECT_NEAR(d[0], 0.0, 1e-15);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
    EXPECT_NEAR(d[2], 1.0, 1e-15);
    EXPECT_NEAR(std::fabs(Z[2]), 1.0, 1e-15);
}

TEST_F(TcylSolver, ArcBetweenFacingParallelPlanesTakesHalfTheirDistance) {
    const int32_t p0 = append_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});   // y = 0, normal +y
    const int32_t p2 = append_plane({0, 2, 0}, {0, 0, 1}, {1, 0, 0});   // y = 2, normal +y
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0, 1.0004, 0}, {1, 0, 0}, {0, 1, 0}, 0.9,
                                                                         -kPi / 2, kPi / 2),
                                                           {0, 0, 0}, {0, 0, 1}, 0, 1));
    make_sets({t, p0, p2});
    const int32_t list[2] = {add(0, 6, p0, 1), add(0, 6, p2, 2)};
    solve_tcyl_2xtype6(ctx_, 0, list);
    const gco_conic* k = generator_conic(tcyl(t));
    double C[3], X[3], Y[3], Z[3];
    frame_of(k, C, X, Y, Z);
    // Between parallel planes the radius cannot be kept: a gap of 2 needs a radius of 1, not 0.9,
    // with the centre midway at y = 1. The return value is not checked, as this block has no
    // shared edge.
    EXPECT_NEAR(k->hmajor, 1.0, 1e-12);
    EXPECT_NEAR(C[1], 1.0, 1e-12);
}

TEST_F(TcylSolver, ParallelPlanesOnOneSideAtOtherDistancesAreRefused) {
    const int32_t p0 = append_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});     // y = 0
    const int32_t p5 = append_plane({0, 0.5, 0}, {0, 0, 1}, {1, 0, 0});   // y = 0.5
    // The centre at y = 1 lies above both planes, at distances 1 and 0.5. No single radius touches
    // both from there, so the solver refuses and the radius stays 1.
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 1),
                                                           {0, 0, 0}, {0, 0, 1}, 0, 1));
    make_sets({t, p0, p5});
    trace_on();
    const int32_t list[2] = {add(0, 6, p0, 1), add(0, 6, p5, 2)};
    EXPECT_EQ(solve_tcyl_2xtype6(ctx_, 0, list), -1);
    EXPECT_TRUE(traced("tcyl 2xtype6 almost equal planes required"));
    EXPECT_DOUBLE_EQ(generator_conic(tcyl(t))->hmajor, 1.0);
}

TEST_F(TcylSolver, DoubleTypeFourArcAlreadyTouchingKeepsItsCentre) {
    // A fillet of radius 1 about (1, 1) between the flat tcyls x = 0 and
    // y = 0, already touching both.
    const int32_t fx = append_line_tcyl({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t fy = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t t = append_arc_tcyl({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, kPi, 1.5 * kPi, {0, 0, 1});
    make_sets({t, fx, fy});
    const int32_t list[2] = {add(0, 4, fx, 1), add(0, 4, fy, 2)};
    // The last argument is the healing tolerance, which bounds the move of the centre. Here the
    // distance from (1, 1) to each wall already equals the radius, so the centre should stay where
    // it is.
    solve_tcyl_2xtype4(ctx_, 0, list, 1e-6, 0.01);
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    EXPECT_NEAR(C[0], 1.0, 1e-12);
    EXPECT_NEAR(C[1], 1.0, 1e-12);
}

TEST_F(TcylSolver, DoubleTypeFourMoveBeyondTheHealingToleranceLeavesTheCentre) {
    const int32_t fx = append_line_tcyl({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t fy = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    // The centre is 0.02 away from (1, 1), the only place from which a circle of radius 1 touches
    // both walls on this side. That move exceeds the first healing tolerance of 0.01 but fits
    // within the second, 0.1.
    const int32_t t = append_arc_tcyl({1.02, 1.0, 0}, {1, 0, 0}, {0, 1, 0}, 1, kPi, 1.5 * kPi, {0, 0, 1});
    make_sets({t, fx, fy});
    trace_on();
    const int32_t list[2] = {add(0, 4, fx, 1), add(0, 4, fy, 2)};
    solve_tcyl_2xtype4(ctx_, 0, list, 1e-6, 0.01);
    EXPECT_TRUE(traced("2xtype4 centre fix too large"));
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    EXPECT_NEAR(C[0], 1.02, 1e-12);
    // Within the healing tolerance the centre moves to (1, 1).
    solve_tcyl_2xtype4(ctx_, 0, list, 1e-6, 0.1);
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    EXPECT_NEAR(C[0], 1.0, 1e-9);
    EXPECT_NEAR(C[1], 1.0, 1e-9);
}

// ---- Coaxial, ruling, tangent -----------------------------------------------------

TEST_F(TcylSolver, TypeTwelveWithNeitherSurfaceFlatIsRefused) {
    const int32_t a = append_arc_tcyl({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 1, {0, 0, 1});
    // The two circles of radius 1 are centred 2 apart and could touch at (1, 0). The refusal is
    // therefore about neither surface being flat, not about distance.
    const int32_t b = append_arc_tcyl({2, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 2, 3, {0, 0, 1});
    make_sets({a, b});
    trace_on();
    const int32_t ci = add(0, 12, b, 1);
    EXPECT_EQ(solve_tcyl_type12(ctx_, 0, ci), -1);
    EXPECT_TRUE(traced("Error in tcyl type12 processing for tcyls surf " + std::to_string(a) + " " +
                       std::to_string(b) + "\n"));
}

TEST_F(TcylSolver, TypeTwelveFlatSurfaceWithIsoTypeOneTakesTheNeighbourDirection) {
    const int32_t flat = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t b = append_arc_tcyl({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, -kPi / 2, 0, {0.0005, 0, 1});
    make_sets({flat, b});
    const int32_t ci = add(0, 12, b, 1);
    sets_[0].constraints[ci].iso_type = 1;
    // At angle -pi/2 the arc about (1, 1) reaches (1, 0), the end of the flat surface's generator.
    // This is where the two surfaces meet.
    sets_[0].constraints[ci].value2 = -kPi / 2;
    EXPECT_EQ(solve_tcyl_type12(ctx_, 0, ci), -1);   // no shared edge here
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(flat), d, &s0, &s1), 0);
    // The flat surface takes over the neighbour's vector (0.0005, 0, 1) scaled to unit length,
    // hence the division by its length. The failure code above comes only after this change.
    EXPECT_NEAR(d[0], 0.0005 / std::sqrt(1 + 0.0005 * 0.0005), 1e-12);
}

TEST_F(TcylSolver, TypeTwelveTurnsAFlatSurfaceAboutItsGeneratorOntoTheNeighbourDirection) {
    const int32_t flat = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    // The arc touches the flat surface at (0.5, 0), inside its generator and not at an end. Its
    // vector leans by 0.01 out of the plane y = 0, so the flat surface has to turn to contain it.
    const int32_t b = append_arc_tcyl({0.5, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, -kPi, 0, {0, 0.01, 1});
    make_sets({flat, b});
    const int32_t ci = add(0, 12, b, 1);
    sets_[0].constraints[ci].iso_type = 2;
    sets_[0].constraints[ci].value2 = -kPi / 2;
    EXPECT_EQ(solve_tcyl_type12(ctx_, 0, ci), -1);   // no shared edge here
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(flat), d, &s0, &s1), 0);
    const double l = std::sqrt(1 + 1e-4);
    // The turn is about the generator along x, so the vector gains only a y part: (0, 0.01, 1)
    // divided by its length, about 1.00005.
    EXPECT_NEAR(d[0], 0.0, 1e-12);
    EXPECT_NEAR(d[1], 0.01 / l, 1e-12);
    EXPECT_NEAR(d[2], 1.0 / l, 1e-12);
    // The generator line stays where it was.
    const double* g = generator_points(tcyl(flat));
    EXPECT_NEAR(g[3], 1.0, 1e-12);
    EXPECT_NEAR(g[4], 0.0, 1e-12);
}

TEST_F(TcylSolver, TypeSixAgainstAFlatTcylTurnsTheVectorIntoItAndTouchesIt) {
    const int32_t wall = append_line_tcyl({-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});   // y = 0
    // The lowest point of the circle lies at y = 0.0003, just short of the wall, and the vector
    // leans by 0.0005 away from it. Both have to be corrected for the surfaces to touch along a
    // whole ruling.
    const int32_t t = append_arc_tcyl({0, 1.0003, 0}, {1, 0, 0}, {0, 1, 0}, 1, -kPi, 0, {0, 0.0005, 1});
    make_sets({t, wall});
    const int32_t ci = add(0, 6, wall, 1);
    sets_[0].constraints[ci].value1 = -kPi / 2;
    double F[3], d[3];
    // F and d are outputs: a point on the line of contact and its direction. The y part of the
    // vector is removed, F lands on y = 0, and the centre drops by 0.0003 so that its distance
    // from the wall equals the radius.
    ASSERT_EQ(solve_tcyl_type6_tcyl(ctx_, 0, ci, F, d), 0);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(d[2]), 1.0, 1e-15);
    EXPECT_NEAR(F[1], 0.0, 1e-12);
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    EXPECT_NEAR(C[1], 1.0, 1e-12);
}

TEST_F(TcylSolver, TypeSixVectorAcrossThePlaneFailsBeforeAnythingChanges) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});   // z = 0
    // The vector (0, 0, 1) is perpendicular to the plane z = 0. Projected into that plane it would
    // have no length left, so there is no direction to give the surface.
    const int32_t t = append_arc_tcyl({0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 1, {0, 0, 1});
    make_sets({t, p});
    double dir_before[6];
    std::memcpy(dir_before, directrix_points(tcyl(t)), sizeof dir_before);
    const gco_conic saved = *generator_conic(tcyl(t));
    const int32_t ci = add(0, 6, p, 1);
    EXPECT_EQ(solve_tcyl_type6(ctx_, 0, ci), -1);
    EXPECT_EQ(std::memcmp(dir_before, directrix_points(tcyl(t)), sizeof dir_before), 0);
    EXPECT_EQ(std::memcmp(&saved, generator_conic(tcyl(t)), sizeof saved), 0);
}

TEST_F(TcylSolver, TypeSixStringGeneratorAgainstAPlaneChangesNothing) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1});   // y = 0
    const int32_t t = append_line_tcyl({0, 0.001, 0}, {1, 0.5, 0}, {0, 0, 0}, {0.0005, 0, 1});
    make_sets({t, p});
    double dir_before[6];
    std::memcpy(dir_before, directrix_points(tcyl(t)), sizeof dir_before);
    const int32_t ci = add(0, 6, p, 1);
    // The solver refuses a straight generator before it touches the vector: the lean of 0.0005 is
    // still there. This differs from type 4, where the same failure comes after the vector was
    // set.
    EXPECT_EQ(solve_tcyl_type6(ctx_, 0, ci), -1);
    EXPECT_EQ(std::memcmp(dir_before, directrix_points(tcyl(t)), sizeof dir_before), 0);
}

TEST_F(TcylSolver, TypeSixAgainstAPlaneProjectsTheVectorAndTouchesThePlane) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1});   // y = 0
    // A circle of radius 1 about (0, 1.0003) touching y = 0 at angle -pi/2.
    const int32_t t = append_arc_tcyl({0, 1.0003, 0}, {1, 0, 0}, {0, 1, 0}, 1, -kPi, 0, {0, 0.0005, 1});
    make_sets({t, p});
    const int32_t ci = add(0, 6, p, 1);
    sets_[0].constraints[ci].value1 = -kPi / 2;
    double F[3], d[3];
    // As against the flat tcyl, the vector loses its y part and the circle drops by 0.0003 onto
    // the plane. Here the sense of d is checked as well: it still points up.
    ASSERT_EQ(solve_tcyl_type6_plane(ctx_, 0, ci, F, d), 0);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
    EXPECT_NEAR(d[2], 1.0, 1e-15);
    EXPECT_NEAR(F[1], 0.0, 1e-12);
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    EXPECT_NEAR(C[1], 1.0, 1e-12);
}

TEST_F(TcylSolver, TypeFiveCircleOffTheAxisIsCentredOnTheFootOfItsOldCentre) {
    const int32_t s = append(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}, 0, 2 * kPi));
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0.0003, -0.0002, 0.5}, {1, 0, 0},
                                                                         {0, 1, 0}, 1.9, 0, 2 * kPi),
                                                           {0, 0, 0}, {0.0005, 0, -1}, 0, 1));
    make_sets({t, s});
    const int32_t ci = add(0, 5, s, 1);
    // Selects the parallel halfway up the line at x = 2. The circle there has radius 2 and its
    // centre at (0, 0, 0.5).
    sets_[0].constraints[ci].value2 = 0.5;
    EXPECT_EQ(solve_tcyl_type5(ctx_, 0, ci), -1);   // no shared edge in this block
    const gco_conic* k = generator_conic(tcyl(t));
    double C[3], X[3], Y[3], Z[3];
    frame_of(k, C, X, Y, Z);
    // The old centre (0.0003, -0.0002, 0.5) drops straight onto the axis, keeping its height. The
    // radius grows from 1.9 to 2, and the vector becomes the axis direction pointing down, as the
    // own one did.
    EXPECT_NEAR(C[0], 0.0, 1e-12);
    EXPECT_NEAR(C[1], 0.0, 1e-12);
    EXPECT_NEAR(C[2], 0.5, 1e-12);
    EXPECT_NEAR(k->hmajor, 2.0, 1e-12);
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(t), d, &s0, &s1), 0);
    EXPECT_NEAR(d[2], -1.0, 1e-15);   // sense kept
}

TEST_F(TcylSolver, TypeSevenPutsTheCircleOnTheAxisWithTheGeneratorDistance) {
    const int32_t s = append(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1.5, 0, 0}, {1.5, 0, 1}, 0, 2 * kPi));
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0.0003, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.4,
                                                                         0, kPi),
                                                           {0, 0, 0}, {0, 0.0005, -1}, 0, 1));
    make_sets({t, s});
    const int32_t ci = add(0, 7, s, 1);
    EXPECT_EQ(solve_tcyl_type7(ctx_, 0, ci), -1);   // no shared edge
    double C[3], X[3], Y[3], Z[3];
    frame_of(generator_conic(tcyl(t)), C, X, Y, Z);
    // The surface of revolution is itself a cylinder, so the circle moves onto its axis and takes
    // the distance of its generator line, 1.5 instead of 1.4. The vector loses its lean of 0.0005
    // but still points down.
    EXPECT_NEAR(C[0], 0.0, 1e-12);
    EXPECT_NEAR(generator_conic(tcyl(t))->hmajor, 1.5, 1e-12);
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(tcyl(t), d, &s0, &s1), 0);
    EXPECT_NEAR(d[2], -1.0, 1e-15);
}

TEST_F(TcylSolver, EchoTypeSixAgainstANonPlaneTouchesNothing) {
    const int32_t a = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t b = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    make_sets({a, b});
    const int32_t ci = add(0, 6, b, 1);
    // A neighbour that is not a plane counts as nothing to do, so the result is 0 and not a
    // failure.
    EXPECT_EQ(fix_tcyl_echo_type6(ctx_, 0, ci), 0);
}

// ---- Edge refits on small solids --------------------------------------------------

class TcylEdges : public TcylSolver {
protected:
    // A two-face solid around the edge on curve, faces on own and nb.
    void make_edge(int32_t own, int32_t nb, int32_t curve) {
        // Builds the solid and its tables, then finds both sets and the row of the shared edge.
        // Unlike make_sets, this lets a solver run to the end and return 0.
        own_ = own;
        nb_ = nb;
        solid_ = append_edge_solid(&block_, own, nb, curve);
        build(solid_.solid);
        own_set_ = set_of(own);
        nb_set_ = set_of(nb);
        row_ = edge_row_of(solid_.edges[0]);
        ASSERT_GE(row_, 0);
    }
    // Looks the curve up through the edge on every call, because a refit may replace the curve. Do
    // not keep an entity pointer from before a solve and read through it afterwards.
    int32_t curve_of_edge() const { return object<gco_edge>(block_, solid_.edges[0])->curvid; }
    gco_vertex* end_vertex(int end) { return object<gco_vertex>(block_, object<gco_edge>(block_, solid_.edges[0])->vertid[end]); }
    int32_t own_ = -1, nb_ = -1, own_set_ = -1, nb_set_ = -1, row_ = -1;
    TestSolid solid_;
};

TEST_F(TcylEdges, GeneratorCopyEdgeOfTypeOneBecomesTheNewArc) {
    const int32_t own = append_arc_tcyl({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, kPi / 2, {0, 0, 1});
    const int32_t nb = append_arc_tcyl({0.0003, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, kPi / 2, {0, 0, 1});
    // The edge is the own generator arc at the bottom of the surface, not a ruling. When type 1
    // replaces the generator, the edge has to become the new arc centred at x = 0.0003.
    make_edge(own, nb, append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, kPi / 2));
    const int32_t ci = add(own_set_, 1, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type1(ctx_, own_set_, ci, 1e-4), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve_of_edge()), GCO_CONIC);
    const gco_conic* k = object<gco_conic>(block_, curve_of_edge());
    double C[3], X[3], Y[3], Z[3];
    frame_of(k, C, X, Y, Z);
    EXPECT_NEAR(C[0], 0.0003, 1e-12);
    EXPECT_NEAR(k->hmajor, 1.0, 1e-12);
    // Both vertices must lie on the moved circle, at distance 1 from the new centre and still at z
    // = 0. Where on the circle they end up is left open.
    for (int end = 0; end < 2; ++end) {
        const double* v = end_vertex(end)->org;
        const double dx = v[0] - 0.0003, dy = v[1];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0, 1e-9) << end;
        EXPECT_NEAR(v[2], 0.0, 1e-9) << end;
    }
}

TEST_F(TcylEdges, PcurveRulingEdgeRunningDownIsTrimmedRisingThenReversed) {
    const int32_t own = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t nb = append_line_tcyl({0, 0.0003, 0}, {1, 0.0003, 0}, {0, 0, 0}, {0, 0, 1});
    // The edge starts at (1, 0, 1) and ends at (1, 0, 0), with a fourth value of 1 for both
    // points. It runs against the surface's rising direction, so a curve taken from the surface
    // comes out the wrong way round at first.
    const double pts[8] = {1, 0, 1, 1, 1, 0, 0, 1};
    make_edge(own, nb, append(GCO_PCURVE, create_pcurve(700, 1, 2, pts)));
    edge_gap_row& row = tables_.edges[row_];
    // Tells the row that the edge is the own surface's ruling at parameter 1, the line x = 1. The
    // values have to go on whichever side of the row holds the own surface.
    if (row.surface_a == own) {
        row.form_a = 1;
        row.iso_a = 1.0;
    } else {
        row.form_b = 1;
        row.iso_b = 1.0;
    }
    const int32_t ci = add(own_set_, 1, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type1(ctx_, own_set_, ci, 1e-4), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve_of_edge()), GCO_PCURVE);
    const gco_pcurve* pc = object<gco_pcurve>(block_, curve_of_edge());
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, curve_of_edge(), ends), 0);
    // The start stays at the top: the rising iso line was reversed.
    EXPECT_NEAR(ends[0], 1.0, 1e-9);
    EXPECT_NEAR(ends[1], 0.0003, 1e-9);
    EXPECT_NEAR(ends[2], 1.0, 1e-9);
    EXPECT_NEAR(ends[5], 0.0, 1e-9);
    EXPECT_NEAR(end_vertex(0)->org[1], 0.0003, 1e-9);
    EXPECT_NEAR(end_vertex(0)->org[2], 1.0, 1e-9);
    EXPECT_GT(pc->npoints, 1);
}

TEST_F(TcylEdges, CircleEdgeOfTypeFiveEqualToTheParallelIsReplacedWithoutTraces) {
    const int32_t s = append(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}, 0, 2 * kPi));
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0.0003, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, 1.9,
                                                                         0, kPi),
                                                           {0, 0, 0}, {0, 0, 1}, 0, 1));
    // The edge is already the circle of radius 2 at height 0.5 that the solver will compute. Only
    // the own generator is off, in centre and radius.
    make_edge(t, s, append_gap_arc(&block_, {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, 2, 0, kPi));
    // Kept only for comparing addresses. It is not read after the solve, since the entity it
    // points to may have been replaced.
    const void* old_curve = block_.gco_data[curve_of_edge()].entity;
    trace_on();
    const int32_t ci = add(own_set_, 5, nb_, nb_set_);
    sets_[own_set_].constraints[ci].value2 = 0.5;
    ASSERT_EQ(solve_tcyl_type5(ctx_, own_set_, ci), 0);
    EXPECT_NE(block_.gco_data[curve_of_edge()].entity, old_curve);
    const gco_conic* k = object<gco_conic>(block_, curve_of_edge());
    EXPECT_NEAR(k->hmajor, 2.0, 1e-12);
    EXPECT_NEAR(k->start_angle, 0.0, 1e-9);
    EXPECT_NEAR(k->end_angle, kPi, 1e-9);
    // There is no edge difference to report, yet the curve entity was still replaced. The trace
    // about the generator radius proves that tracing was on, so the missing edge message means
    // something.
    EXPECT_FALSE(traced("tcyl type5 original edge"));
    EXPECT_TRUE(traced("tcyl type5 generator radius change from 1.9000000000 to 2.0000000000"));
    EXPECT_EQ(tables_.vertices[tables_.edges[row_].start_vertex_row].ctype, 1);
}

TEST_F(TcylEdges, MeridianEdgeOfTypeSevenGetsBothVerticesOnTheStartMeridian) {
    const int32_t s = append(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1.5, 0, 0}, {1.5, 0, 1}, 0, 2 * kPi));
    const int32_t t = append(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0.0003, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.5,
                                                                         0, kPi),
                                                           {0, 0, 0}, {0, 0, 1}, 0, 1));
    const double a = 0.001;
    // The edge starts on the meridian at angle 0 but ends at angle 0.001, which puts its far end
    // about 0.0015 away from that meridian in y.
    make_edge(t, s, append_gap_line(&block_, {1.5, 0, 0}, {1.5 * std::cos(a), 1.5 * std::sin(a), 1}));
    const int32_t ci = add(own_set_, 7, nb_, nb_set_);
    ASSERT_EQ(solve_tcyl_type7(ctx_, own_set_, ci), 0);
    // Only the far end had to move: it returns to (1.5, 0, 1), on the meridian through the start
    // of the circle. Index 4 checked below is the y of the second point of the edge curve, which
    // has to agree with the vertex.
    const double* v = end_vertex(1)->org;
    EXPECT_NEAR(v[0], 1.5, 1e-8);
    EXPECT_NEAR(v[1], 0.0, 1e-8);
    EXPECT_NEAR(v[2], 1.0, 1e-8);
    const double* p = static_cast<gco_string*>(block_.gco_data[curve_of_edge()].entity)->sections[0].points;
    EXPECT_NEAR(p[4], 0.0, 1e-8);
}

TEST_F(TcylEdges, VertexHeldAtThirtyDegreesMovesToTheCrossingButAtTwoDegreesStays) {
    const int32_t p1 = append_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t p2 = append_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    make_edge(p1, p2, append_gap_line(&block_, {0.001, 0, 0}, {0, 0, 1}));
    // The held line passes through the start vertex (0.001, 0, 0) and leans 30 degrees from the z
    // axis, onto which the edge is refitted. Mark 1 together with set_curve says that the vertex
    // must stay on that line.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const int32_t held = append_gap_line(&block_, {0.001 - s30, 0, -c30}, {0.001 + s30, 0, c30});
    vertex_gap_row& start = tables_.vertices[tables_.edges[row_].start_vertex_row];
    start.ctype = 1;
    start.set_curve = held;
    const double P[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    ASSERT_EQ(refit_tcyl_2x_edge(ctx_, row_, P, d, "type6"), 0);
    EXPECT_EQ(start.ctype, 3);
    EXPECT_NEAR(end_vertex(0)->org[0], 0.0, 1e-12);
    // Going back along the held line, x falls from 0.001 to 0 after a length of 0.002, since the
    // sine of 30 degrees is 0.5. That brings z to -0.002 times the cosine, about -0.00173.
    EXPECT_NEAR(end_vertex(0)->org[2], -0.002 * c30, 1e-12);

    // The vertex is put back 0.001 off the axis, now on a line leaning by only 2 degrees. The
    // crossing would lie at about z = -0.0286, many times further away than the offset, so the
    // vertex stays. It is still marked 3.
    const double a = 2 * kPi / 180;
    const double x0 = end_vertex(0)->org[0] + 0.001;
    end_vertex(0)->org[0] = x0;
    end_vertex(0)->org[2] = 0;
    const int32_t held2 = append_gap_line(&block_, {x0 - std::sin(a), 0, -std::cos(a)}, {x0 + std::sin(a), 0, std::cos(a)});
    start.ctype = 1;
    start.set_curve = held2;
    ASSERT_EQ(refit_tcyl_2x_edge(ctx_, row_, P, d, "type6"), 0);
    EXPECT_EQ(start.ctype, 3);
    EXPECT_DOUBLE_EQ(end_vertex(0)->org[0], x0);
}

TEST_F(TcylEdges, ConicEdgeOnALineRefitReturnsFailureAfterMovingItsVertices) {
    const int32_t p1 = append_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t p2 = append_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    make_edge(p1, p2, append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 1));
    const double P[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    // A circular arc cannot be turned into the straight line asked for, so the call fails. By then
    // the start vertex has been projected from (1, 0, 0) onto the z axis and marked, so a caller
    // cannot treat -1 as no change.
    EXPECT_EQ(refit_tcyl_type4_edge(ctx_, row_, P, d), -1);
    EXPECT_NEAR(end_vertex(0)->org[0], 0.0, 1e-15);
    EXPECT_EQ(tables_.vertices[tables_.edges[row_].start_vertex_row].ctype, 1);
}

TEST_F(TcylEdges, FixedVertexAtAnotherIsoValueIsReportedOverConstrainedAndStays) {
    const int32_t own = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    const int32_t nb = append_line_tcyl({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1});
    make_edge(own, nb, append_gap_line(&block_, {0.01, 0, 0}, {0, 0, 1}));
    vertex_gap_row& start = tables_.vertices[tables_.edges[row_].start_vertex_row];
    // Marks the start vertex as already fixed while it sits at x = 0.01. The edge is asked to lie
    // on the ruling x = 0, so the two demands conflict.
    start.ctype = 2;
    trace_on();
    // The conflict is reported in the trace, but the function still returns 0 and handles the
    // other vertex. A caller that has to notice an over-constrained vertex cannot rely on the
    // return value.
    ASSERT_EQ(constrain_iso_edge_vertices(ctx_, own, row_, 1, 0.0, "tcyl type12"), 0);
    EXPECT_TRUE(traced("Vertex error - over constrained vertices"));
    EXPECT_DOUBLE_EQ(end_vertex(0)->org[0], 0.01);
    EXPECT_NEAR(end_vertex(1)->org[0], 0.0, 1e-12);
    EXPECT_EQ(start.ctype, 2);
}

// ---- Driver ---------------------------------------------------------------------

class TcylDriver : public TcylSolver {
protected:
    void SetUp() override {
        TcylSolver::SetUp();
        own_ = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
        t1_ = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
        plane_ = append_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
        srev_ = append(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, 0, 2 * kPi));
        t2_ = append_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1});
        // The order fixes the indices used in all driver tests: own 0, t1 1, plane 2, srev 3, t2
        // 4. Tracing is switched on here because the messages are what show which solver the
        // driver picked.
        make_sets({own_, t1_, plane_, srev_, t2_});
        trace_on();
    }
    // Lists the sets on which set 0 depends. The driver matches these numbers with the face
    // numbers of the constraints, so a test has to use the same index in both places.
    void before(std::initializer_list<int32_t> list) {
        for (int32_t b : list) ASSERT_EQ(append_before(&sets_[0], b), 0);
    }
    int32_t own_ = -1, t1_ = -1, plane_ = -1, srev_ = -1, t2_ = -1;
};

TEST_F(TcylDriver, NothingBeforeReturnsZeroWithoutTouchingAnything) {
    add(0, 1, t1_, 1);
    // The type 1 constraint is present but its set is not listed as a dependency, so the driver
    // has nothing to do. That counts as success and leaves the trace empty.
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), 0);
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(TcylDriver, SingleTypeSevenIsRefused) {
    before({3});
    add(0, 7, srev_, 3);
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);
    EXPECT_TRUE(traced("Tcyl solver type 7 required\n"));
}

TEST_F(TcylDriver, SingleDependencyWithoutAMatchingConstraintIsRefused) {
    before({2});
    // The constraint names the plane, which is set 2, but gives face 4. The match is made by face
    // number, so the listed dependency finds no constraint and the driver refuses.
    add(0, 6, plane_, 4);
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);
}

TEST_F(TcylDriver, TypeThreeAfterTypeFourBecomesThePrimarySolve) {
    before({1, 4});
    add(0, 4, t1_, 1);
    add(0, 3, t2_, 4);
    // Type 3 is solved first even though type 4 was listed before it, and type 4 is left to the
    // edge fixer. The test checks the choice through the traces only, not whether the solve
    // succeeded.
    solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3);
    EXPECT_TRUE(traced("tcyl type3 original vec"));
    EXPECT_TRUE(traced("Tcyl edge fixer type 4 required"));
}

TEST_F(TcylDriver, TypeSevenAfterTypeFourDoesNotBecomeThePrimarySolve) {
    before({1, 3});
    add(0, 4, t1_, 1);
    add(0, 7, srev_, 3);
    // Type 7, unlike type 3, is not moved ahead of a type 4. The message lists the types in
    // dependency order, 4 then 7, and the type 7 solver leaves no trace of having started.
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);
    EXPECT_FALSE(traced("tcyl type7 original vec"));
    EXPECT_TRUE(traced("tcyl constraints - 2 dependencies required - types 4 7 \n"));
}

TEST_F(TcylDriver, TypeSevenFirstIsSolved) {
    before({3, 1});
    add(0, 7, srev_, 3);
    add(0, 4, t1_, 1);
    solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3);
    // The own generator is straight, so the type 7 solver itself stops with this error. The
    // message is still the proof that the driver got as far as calling it.
    EXPECT_TRUE(traced("Error in tcyl type7 generator curves"));
}

TEST_F(TcylDriver, TypesSixAndElevenInEitherOrderEndInTheTypeSixSolver) {
    // The type 11 neighbour comes first here and second in the next test. The same trace is
    // expected from both, so the order of the two dependencies must not matter.
    before({1, 2});
    add(0, 11, t1_, 1);
    add(0, 6, plane_, 2);
    solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3);
    EXPECT_TRUE(traced("tcyl type6 orig vec"));
}

TEST_F(TcylDriver, TypesSixThenElevenEndInTheTypeSixSolver) {
    before({2, 1});
    add(0, 6, plane_, 2);
    add(0, 11, t1_, 1);
    solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3);
    EXPECT_TRUE(traced("tcyl type6 orig vec"));
}

TEST_F(TcylDriver, OneTypeSixWithATypeFourIsAFailureNotASuccess) {
    before({2, 1});
    add(0, 6, plane_, 2);
    add(0, 4, t1_, 1);
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);
    // The counts in the message explain the refusal: a pair needs either two of type 6 or one each
    // of types 6 and 11. The type 6 solver must not have run on its own.
    EXPECT_TRUE(traced("tcyl constraints - 2 dependencies required - 1 type 6 0 type 11\n"));
    EXPECT_FALSE(traced("tcyl type6 orig vec"));
}

TEST_F(TcylDriver, TwoTypeSixDependenciesGoToTheDoubleSolver) {
    before({2, 4});
    add(0, 6, plane_, 2);
    add(0, 6, t2_, 4);
    // The failure belongs to the double solver, which needs a conic generator. Its opening trace
    // is there, so the driver did make the right choice before the refusal.
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);   // a straight generator
    EXPECT_TRUE(traced("tcyl 2xtype6 original vec"));
    EXPECT_TRUE(traced("2xtype6 other than tcyl conic required"));
}

TEST_F(TcylDriver, DependenciesNotFoundAreReportedWhateverTheSwitch) {
    before({1, 2});
    add(0, 4, t1_, 1);
    // SetUp switched this on through trace_on. With it off, the message must still appear, because
    // a dependency without a constraint is an error and not debug output.
    fix_solid_debug = 0;
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), -1);
    EXPECT_TRUE(traced("tcyl constraints - error in identifying dependencies"));
}

TEST_F(TcylDriver, OnePointConstraintAloneRunsThePointSolver) {
    before({1, 2});
    const int32_t v = append_vertex({0.5, 0.004, 0.5});
    // Face 0 is not in the dependency list {1, 2}, and still the driver runs the point solver,
    // because this type 8 constraint is the only one. The vertex is 0.004 away, within the limit
    // of 0.01, so the surface moves onto it.
    add(0, 8, v, 0);
    EXPECT_EQ(solve_tcyl_constraints(ctx_, 0, 1e-4, 1e-3), 0);
    EXPECT_NEAR(generator_points(tcyl(own_))[1], 0.004, 1e-9);
}

}  // namespace tcyl_solver_tests
