// The solid fix driver: entities other than solids refused, the debug switch
// from the environment, one check pass for a solid that passes at once and
// exactly five for one that never does, failed table builds ending the
// passes with nothing more changed, the redefinition tolerance capped at
// 0.001 mm, allocation failures caught and freed, zero-length edges deleted,
// solids of one face, and boxes with a turned side or a stepped top healed
// onto their planes.
#include "repair/solid_fix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/solid_fix_debug.h"
#include "repair/gap_rows.h"
#include "repair/solid_fix_rig.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace solid_fix_driver_tests {

constexpr double kFine = 2.5e-7;   // the builder's fine tolerance at scale 1000

// The environment variables of the debug switch, kept and put back.
class SavedEnv {
public:
    explicit SavedEnv(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_) value_ = v;
    }
    ~SavedEnv() {
        if (had_) setenv(name_, value_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class SolidFixDriver : public SolidFixRig {
protected:
    SolidFixDriver() : SolidFixRig("sfd_") {}
    void SetUp() override {
        SolidFixRig::SetUp();
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
        unsetenv("DEBUG_FIX_SOLID");
        unsetenv("KW_DEBUG_FIX_SOLID");
    }
    void TearDown() override {
        solid_fix_injected_fault = solid_fix_allocation_fault();
        run_options.errors = saved_errors_;
        SolidFixRig::TearDown();
    }
    int saved_errors_ = 0;
    SavedEnv debug_env_{"DEBUG_FIX_SOLID"}, kw_debug_env_{"KW_DEBUG_FIX_SOLID"};
    // The trace on through the environment, into a fresh progress file.
    void trace() {
        debug_log();
        setenv("DEBUG_FIX_SOLID", "", 1);
    }
    int passes() { return count_of(progress_.written(), "Vertex and edge check - pass "); }
    std::vector<double> vertex_positions(const TestSolid& s) {
        std::vector<double> out;
        for (int32_t v : s.vertices)
            for (int k = 0; k < 3; ++k) out.push_back(vertex(v)->org[k]);
        return out;
    }
    gco_plane* plane(int32_t id) { return object<gco_plane>(block_, id); }
    // Turns the plane about the line through pivot along the unit axis by
    // angle (radians); its origin is moved onto the turned plane.
    void tilt_plane(int32_t id, const double pivot[3], const double axis[3], double angle) {
        gco_plane* p = plane(id);
        auto turn = [&](double v[3]) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
            const double cr[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                  axis[0] * v[1] - axis[1] * v[0]};
            for (int k = 0; k < 3; ++k) v[k] = v[k] * c + cr[k] * s + axis[k] * dot * (1 - c);
        };
        double n[3] = {p->a, p->b, p->c};
        turn(n);
        turn(p->uvec);
        turn(p->vvec);
        p->a = n[0];
        p->b = n[1];
        p->c = n[2];
        p->d = -(n[0] * pivot[0] + n[1] * pivot[1] + n[2] * pivot[2]);
        const double off = n[0] * p->org[0] + n[1] * p->org[1] + n[2] * p->org[2] + p->d;
        for (int k = 0; k < 3; ++k) p->org[k] -= off * n[k];
    }
    // The largest curve-to-surface gap of the solid's edges and the largest
    // vertex-to-surface distance, measured afresh.
    void largest_gaps(int32_t solid, double* edge_gap, double* vertex_gap) {
        build(solid);
        *edge_gap = *vertex_gap = 0;
        for (int32_t e = 0; e < tables_.edge_count; ++e)
            *edge_gap = std::max({*edge_gap, tables_.edges[e].gap_a, tables_.edges[e].gap_b});
        for (int32_t v = 0; v < tables_.vertex_count; ++v)
            for (int32_t s = 0; s < tables_.vertices[v].surface_count; ++s)
                *vertex_gap = std::max(*vertex_gap, tables_.vertices[v].distances[s]);
    }
};

TEST_F(SolidFixDriver, OtherEntitiesAreRefusedAndLeftAlone) {
    const int32_t p = append_gap_plane(&block_, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    const gco_plane before = *plane(p);
    EXPECT_EQ(fix_solid(&block_, p, 0.001, kFine), -1);
    EXPECT_EQ(std::memcmp(&before, plane(p), sizeof before), 0);
    EXPECT_EQ(fix_solid(&block_, -1, 0.001, kFine), -1);
    EXPECT_EQ(fix_solid(&block_, block_.num_ents + 5, 0.001, kFine), -1);
    EXPECT_EQ(fix_solid(nullptr, 0, 0.001, kFine), -1);
}

TEST_F(SolidFixDriver, ExactSolidGetsOneCheckPassAndOneLineWithTheVariableEmpty) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const std::vector<double> before = vertex_positions(cube);
    trace();
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), 0);
    EXPECT_EQ(fix_solid_debug, 1);
    const std::string log = progress_.written();
    EXPECT_EQ(passes(), 1) << log;
    EXPECT_NE(log.find("Vertex and edge check - pass 1\n"), std::string::npos) << log;
    EXPECT_EQ(vertex_positions(cube), before);
    EXPECT_EQ(check_brep_solid(&block_, cube.solid), 0);
}

TEST_F(SolidFixDriver, DebugSwitchFollowsEitherVariable) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    debug_log();   // the trace file; the switch itself comes from the environment
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), 0);
    EXPECT_EQ(fix_solid_debug, 0);
    EXPECT_EQ(passes(), 0) << progress_.written();

    setenv("KW_DEBUG_FIX_SOLID", "0", 1);
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), 0);
    EXPECT_EQ(fix_solid_debug, 1);
    EXPECT_EQ(passes(), 1) << progress_.written();

    // Refused entities leave the switch as it was.
    unsetenv("KW_DEBUG_FIX_SOLID");
    EXPECT_EQ(fix_solid(&block_, cube.faces[0], 0.001, kFine), -1);
    EXPECT_EQ(fix_solid_debug, 1);
}

TEST_F(SolidFixDriver, RedefinitionToleranceIsCappedAtOneMicron) {
    run_options.units = 1.0;
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.01), 0.001);
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(1.0), 0.001);
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.0002), 0.0002);
    run_options.units = 10.0;   // 0.001 mm is 0.0001 model units
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.01), 0.0001);
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.00005), 0.00005);
    run_options.units = 0.0;
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.01), 0.001);
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.0004), 0.0004);
    run_options.units = -2.0;
    EXPECT_DOUBLE_EQ(solid_fix_redefinition_tolerance(0.01), 0.001);
}

// With t = 0.001 the regularisation tolerance is 0.0001: a side 0.001 rad
// off square stays as it is however large the healing tolerance (t = 1 would
// have snapped it square), one 0.0003 rad off is made exactly square.
TEST_F(SolidFixDriver, LargeHealingToleranceDoesNotWidenTheRedefinition) {
    const double pivot[3] = {10, 5, 5}, axis[3] = {0, 1, 0};
    const TestSolid wide = append_test_cube(&block_, 10.0);
    tilt_plane(wide.surfaces[5], pivot, axis, 0.001);
    EXPECT_EQ(fix_solid(&block_, wide.solid, 1.0, kFine), 0);
    EXPECT_GT(std::fabs(plane(wide.surfaces[5])->c), 0.0009);

    const TestSolid near = append_test_cube(&block_, 10.0);
    tilt_plane(near.surfaces[5], pivot, axis, 0.0003);
    EXPECT_EQ(fix_solid(&block_, near.solid, 1.0, kFine), 0);
    EXPECT_EQ(plane(near.surfaces[5])->a, 1.0);
    EXPECT_EQ(plane(near.surfaces[5])->b, 0.0);
    EXPECT_EQ(plane(near.surfaces[5])->c, 0.0);
}

// A box whose side x = 10 is turned 0.0005 rad about its centre line: its
// four vertices there lie up to 0.0025 off it. Healed, every edge and vertex
// lies on its planes within the healing tolerance and the links still hold.
TEST_F(SolidFixDriver, BoxWithTiltedSideHealsOntoItsPlanes) {
    const TestSolid box = append_test_cube(&block_, 10.0);
    const double pivot[3] = {10, 5, 5}, axis[3] = {0, 1, 0};
    tilt_plane(box.surfaces[5], pivot, axis, 0.0005);
    double edge_gap = 0, vertex_gap = 0;
    largest_gaps(box.solid, &edge_gap, &vertex_gap);
    ASSERT_GT(edge_gap, 0.002);
    ASSERT_GT(vertex_gap, 0.002);

    trace();
    EXPECT_EQ(fix_solid(&block_, box.solid, 0.001, kFine), 0);
    const std::string log = progress_.written();
    EXPECT_GE(passes(), 1) << log;
    EXPECT_LE(passes(), kSolidFixMaxPasses) << log;
    EXPECT_EQ(check_brep_solid(&block_, box.solid), 0);
    largest_gaps(box.solid, &edge_gap, &vertex_gap);
    EXPECT_LT(edge_gap, 0.001) << log;
    EXPECT_LT(vertex_gap, 0.001) << log;
    EXPECT_LT(edge_gap, 10 * kFine) << log;
    EXPECT_LT(vertex_gap, 10 * kFine) << log;
    // The side is still turned: the vertices moved, not the plane.
    EXPECT_GT(std::fabs(plane(box.surfaces[5])->c), 0.0004);
}

// A vertex listing fewer edges than it has surfaces fails the first table
// build: the constraint and vertex stages do nothing, one idle check pass
// runs and the fix reports -1.
TEST_F(SolidFixDriver, VertexWithMoreSurfacesThanEdgesEndsAfterOnePass) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    vertex(cube.vertices[7])->ncurves = 1;
    trace();
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), -1);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Error in vertex " + std::to_string(cube.vertices[7]) + " surface identification\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(passes(), 1) << log;
}

// A face without a surface: its edges cannot be measured, -1 after one pass.
TEST_F(SolidFixDriver, FaceWithoutSurfaceEndsAfterOnePass) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    object<gco_face>(block_, cube.faces[2])->surfid = -1;
    trace();
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), -1);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Error -1 in evaluation of edge"), std::string::npos) << log;
    EXPECT_EQ(passes(), 1) << log;
}

// A solid whose face list is missing: its topology cannot be collected,
// the stages have nothing to work on and one idle pass runs.
TEST_F(SolidFixDriver, SolidWithoutItsFaceListFailsAfterOnePass) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    auto* brep = object<gco_brep>(block_, cube.solid);
    int32_t* faces = brep->faceid;
    brep->faceid = nullptr;
    trace();
    EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), -1);
    EXPECT_EQ(passes(), 1) << progress_.written();
    brep->faceid = faces;
}

// An open solid of one face around one edge on its plane: nothing to
// heal, one pass.
TEST_F(SolidFixDriver, SolidOfOneFaceOnItsSurfacePassesAtOnce) {
    const int32_t p = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const TestSolid s = append_edge_solid(&block_, p, -1, append_gap_line(&block_, {0, 0, 0}, {5, 0, 0}));
    trace();
    EXPECT_EQ(fix_solid(&block_, s.solid, 0.001, kFine), 0);
    EXPECT_EQ(passes(), 1) << progress_.written();
}

// The same with its edge 0.01 above the plane: the one-surface edge fix
// puts the curve and its vertices onto the plane in the first pass.
TEST_F(SolidFixDriver, SolidOfOneFaceOffItsSurface) {
    const int32_t p = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const TestSolid s = append_edge_solid(&block_, p, -1, append_gap_line(&block_, {0, 0, 0.01}, {5, 0, 0.01}));
    trace();
    EXPECT_EQ(fix_solid(&block_, s.solid, 0.001, kFine), 0);
    const std::string log = progress_.written();
    EXPECT_EQ(passes(), 1) << log;
    EXPECT_NE(log.find("fix_edge_type5 edge gco_id " + std::to_string(s.edges[0])), std::string::npos) << log;
    double edge_gap = 0, vertex_gap = 0;
    largest_gaps(s.solid, &edge_gap, &vertex_gap);
    EXPECT_LT(edge_gap, kFine);
    EXPECT_LT(vertex_gap, kFine);
}

// Each of the driver's allocations failing in turn: -1, the tables freed
// (the sanitizer run sees any leak), and the next call heals as usual.
TEST_F(SolidFixDriver, AllocationFailuresAreCaughtAndFreed) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    for (int k = 1; k <= 3; ++k)
        for (bool thrown : {false, true}) {
            SCOPED_TRACE(std::to_string(k) + (thrown ? " thrown" : " null"));
            solid_fix_injected_fault.countdown = k;
            solid_fix_injected_fault.throw_instead = thrown;
            EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), -1);
            EXPECT_EQ(solid_fix_injected_fault.countdown, 0);
            EXPECT_EQ(fix_solid(&block_, cube.solid, 0.001, kFine), 0);
        }
}


// A box [0, 10]^3 whose top is two faces: x from 0 to 5 on z = 10, x from 5
// to 10 on the parallel plane z = 10 + step; every vertex lies at z = 0 or
// z = 10, so the right half of the top lies step off its plane.
TestSolid stepped_top_box(gco_block* block, double step) {
    const std::vector<GapPoint> p = {{0, 0, 0},   {10, 0, 0},  {0, 10, 0}, {10, 10, 0}, {0, 0, 10},
                                     {10, 0, 10}, {0, 10, 10}, {10, 10, 10}, {5, 0, 10}, {5, 10, 10}};
    const int ends[15][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {0, 4}, {1, 5}, {3, 7}, {2, 6},
                             {4, 8}, {8, 5}, {6, 9}, {9, 7}, {8, 9}, {4, 6}, {5, 7}};
    std::vector<GapEdge> e;
    for (const auto& ab : ends) e.push_back({append_gap_line(block, p[ab[0]], p[ab[1]]), ab[0], ab[1]});
    auto plane = [&](const GapPoint& o, const GapPoint& u, const GapPoint& v) {
        return append_gap_plane(block, o, u, v);
    };
    const std::vector<GapFace> f = {
        {plane({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {-4, -3, -2, -1}},
        {plane({0, 0, 10}, {1, 0, 0}, {0, 1, 0}), {9, 13, -11, -14}},
        {plane({0, 0, 10 + step}, {1, 0, 0}, {0, 1, 0}), {10, 15, -12, -13}},
        {plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {1, 6, -10, -9, -5}},
        {plane({0, 10, 0}, {0, 0, 1}, {1, 0, 0}), {8, 11, 12, -7, 3}},
        {plane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), {5, 14, -8, 4}},
        {plane({10, 0, 0}, {0, 1, 0}, {0, 0, 1}), {2, 7, -15, -6}},
    };
    return append_gap_solid(block, p, e, f);
}
// A box [0, 10]^3 whose bottom front edge is split at (at, 0, 0): vertex 8
// there lies on two surfaces, edge 0 runs from corner 0 to it.
TestSolid split_edge_box(gco_block* block, double at) {
    const std::vector<GapPoint> p = {{0, 0, 0},  {10, 0, 0},  {0, 10, 0},  {10, 10, 0}, {0, 0, 10},
                                     {10, 0, 10}, {0, 10, 10}, {10, 10, 10}, {at, 0, 0}};
    const int ends[13][2] = {{0, 8}, {8, 1}, {1, 3}, {3, 2}, {2, 0}, {0, 4}, {1, 5},
                             {3, 7}, {2, 6}, {4, 5}, {5, 7}, {7, 6}, {6, 4}};
    std::vector<GapEdge> e;
    for (const auto& ab : ends) e.push_back({append_gap_line(block, p[ab[0]], p[ab[1]]), ab[0], ab[1]});
    auto plane = [&](const GapPoint& o, const GapPoint& u, const GapPoint& v) {
        return append_gap_plane(block, o, u, v);
    };
    const std::vector<GapFace> f = {
        {plane({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {-5, -4, -3, -2, -1}},
        {plane({0, 0, 10}, {1, 0, 0}, {0, 1, 0}), {10, 11, 12, 13}},
        {plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {1, 2, 7, -10, -6}},
        {plane({0, 10, 0}, {0, 0, 1}, {1, 0, 0}), {9, -12, -8, 4}},
        {plane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), {6, -13, -9, 5}},
        {plane({10, 0, 0}, {0, 1, 0}, {0, 0, 1}), {3, 8, -11, -7}},
    };
    return append_gap_solid(block, p, e, f);
}

// An edge of 50 x the fine tolerance is deleted in the check pass with its
// two-surface vertex; the solid keeps its links and twelve edges.
TEST_F(SolidFixDriver, ZeroLengthEdgeIsDeletedWithItsTwoSurfaceVertex) {
    const TestSolid box = split_edge_box(&block_, 50 * kFine);
    ASSERT_EQ(check_brep_solid(&block_, box.solid), 0);
    EXPECT_EQ(fix_solid(&block_, box.solid, 0.001, kFine), 0);
    EXPECT_NE(slot_entity_type(block_.gco_data, box.edges[0]), GCO_EDGE);
    EXPECT_NE(slot_entity_type(block_.gco_data, box.vertices[8]), GCO_VERTEX);
    EXPECT_EQ(slot_entity_type(block_.gco_data, box.vertices[0]), GCO_VERTEX);
    EXPECT_EQ(check_brep_solid(&block_, box.solid), 0);
    build(box.solid);
    EXPECT_EQ(tables_.edge_count, 12);
    EXPECT_EQ(tables_.vertex_count, 8);
}

// Once a table build has failed the passes do no work: the short edge stays.
TEST_F(SolidFixDriver, AfterAFailedTableBuildNoEdgeIsDeleted) {
    const TestSolid box = split_edge_box(&block_, 50 * kFine);
    vertex(box.vertices[7])->ncurves = 1;
    trace();
    EXPECT_EQ(fix_solid(&block_, box.solid, 0.001, kFine), -1);
    EXPECT_EQ(passes(), 1) << progress_.written();
    EXPECT_EQ(slot_entity_type(block_.gco_data, box.edges[0]), GCO_EDGE);
    EXPECT_EQ(slot_entity_type(block_.gco_data, box.vertices[8]), GCO_VERTEX);
}

// Two top faces 0.0005 apart: the constraint step makes them one plane and
// the vertices and edges follow in the first check pass.
TEST_F(SolidFixDriver, StepOfHalfAMicronHealsInOnePass) {
    const TestSolid box = stepped_top_box(&block_, 0.0005);
    trace();
    EXPECT_EQ(fix_solid(&block_, box.solid, 0.001, kFine), 0);
    const std::string log = progress_.written();
    EXPECT_EQ(passes(), 1) << log;
    EXPECT_NE(log.find("Yippee\n"), std::string::npos) << log;
    EXPECT_EQ(check_brep_solid(&block_, box.solid), 0);
    double edge_gap = 0, vertex_gap = 0;
    largest_gaps(box.solid, &edge_gap, &vertex_gap);
    EXPECT_LT(edge_gap, kFine) << log;
    EXPECT_LT(vertex_gap, kFine) << log;
}

// Two top faces 0.05 apart: the plane solver gives up ("Whoops"), the split
// vertices cannot lie on both parallel planes, and every pass fails its
// checks: exactly five passes, the checks not counted as a failure.
TEST_F(SolidFixDriver, StepThatCannotHealGetsExactlyFivePasses) {
    const TestSolid box = stepped_top_box(&block_, 0.05);
    trace();
    EXPECT_EQ(fix_solid(&block_, box.solid, 0.001, kFine), 0);
    const std::string log = progress_.written();
    EXPECT_EQ(passes(), kSolidFixMaxPasses) << log;
    EXPECT_NE(log.find("Vertex and edge check - pass 5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Whoops\n"), std::string::npos) << log;
    EXPECT_EQ(check_brep_solid(&block_, box.solid), 0);
}

}  // namespace solid_fix_driver_tests
