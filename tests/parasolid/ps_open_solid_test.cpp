// Open solids, and B-rep solids that did not become one body, as kernel
// bodies: the solid cut into one open solid per face, each face a sheet
// body, the sheets sewn and the small ones dropped. The tests build cubes
// and skins entity by entity, script kernel failures through the CRTSFA
// entry, and read the bodies back through the kernel layer: every tag
// handed out names a live body or assembly, once; the face counters count
// the faces of the final pass; the fault report names each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_face_sheet_calls.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_open_solid.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "support/brep_test_solids.h"
#include "support/open_solid_grids.h"

namespace ps_open_solid_test {

// The scripted face call: the real CRTSFA, then a failure for every face
// whose body's box has its low x corner at or beyond fail_from_x (mm),
// with the ifail and state given; the sheet made is deleted first.
namespace osol_script {
int calls = 0;
int failures = 0;
double fail_from_x = 1e30;
int fail_ifail = 0;
int fail_state = 16403;
bool only_with_use2d = false;   // fail only while the run option ps_use2d is on
void reset() {
    calls = failures = 0;
    fail_from_x = 1e30;
    fail_ifail = 0;
    fail_state = 16403;
    only_with_use2d = false;
}
void crtsfa(const int* surface, const int* option, const int* loops, const double* etol, const double* ftol,
            const int* check, const int* mode, int* body, int* face, int* state, int* ifail) {
    ++calls;
    CRTSFA(surface, option, loops, etol, ftol, check, mode, body, face, state, ifail);
    if (*ifail != 0 || *body <= 0) return;
    if (only_with_use2d && !run_options.ps_use2d) return;
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(*body, &box) != 0) return;
    if (box.coord[0] * kPsTestScale < fail_from_x - 1e-6) return;
    int gone = 0;
    DELENT(body, &gone);
    ++failures;
    *body = 0;
    *face = 0;
    *state = fail_state;
    *ifail = fail_ifail;
}
}  // namespace osol_script

class OpenSolidBodies : public PsRouteTest {
protected:
    void SetUp() override {
        PsRouteTest::SetUp();
        run_options.writeents = 1;
        osol_script::reset();
    }

    // A cube of side 10 mm as an open solid (27) or B-rep solid (26).
    TestSolid cube(int type, double size = 10.0) { return append_test_cube(&block_, size, type); }
    // The cube without its bottom and top: an open solid of its four sides.
    TestSolid skin(double size = 10.0) {
        TestSolid s = append_test_cube(&block_, size, GCO_OPEN_SOLID);
        auto* brep = object<gco_brep>(block_, s.solid);
        for (int k = 0; k < 4; ++k) brep->faceid[k] = brep->faceid[k + 2];
        brep->nfaces[0] = 4;
        s.faces.erase(s.faces.begin(), s.faces.begin() + 2);
        return s;
    }

    // Moves every vertex, edge curve and plane of a cube by (dx, dy, dz).
    void shift(const TestSolid& c, double dx, double dy, double dz) {
        const double by[3] = {dx, dy, dz};
        for (int32_t v : c.vertices)
            for (int i = 0; i < 3; ++i) object<gco_vertex>(block_, v)->org[i] += by[i];
        for (int32_t cv : c.curves) {
            auto* string = object<gco_string>(block_, cv);
            for (int sec = 0; sec < string->num_sections; ++sec)
                for (int p = 0; p < string->sections[sec].num_points; ++p)
                    for (int i = 0; i < 3; ++i) string->sections[sec].points[3 * p + i] += by[i];
        }
        for (int32_t f : c.surfaces) {
            auto* plane = object<gco_plane>(block_, f);
            for (int i = 0; i < 3; ++i) plane->org[i] += by[i];
            plane->d = plane->a * plane->org[0] + plane->b * plane->org[1] + plane->c * plane->org[2];
        }
    }

    // Makes the face (of another cube) the solid's face at the slot and the
    // last of its faces.
    void end_solid_with(const TestSolid& into, int slot, int32_t face) {
        auto* brep = object<gco_brep>(block_, into.solid);
        brep->faceid[slot] = face;
        brep->nfaces[0] = slot + 1;
        object<gco_face>(block_, face)->solid = into.solid;
    }
    // A cube of 0.05 mm a side, 40 mm away in x: its faces far below a
    // thousandth of a 10 mm cube's.
    TestSolid small_cube_40mm_away() {
        const TestSolid small = cube(GCO_OPEN_SOLID, 0.05);
        shift(small, 40.0, 0, 0);
        return small;
    }

    struct Result {
        int status = 0;
        std::vector<int> bodies;
        int made = 0;
        int failed = 0;
    };
    Result build(int32_t solid) {
        Result r;
        r.status = open_solid_to_ps_bodies(&block_, solid, &r.bodies, &r.made, &r.failed);
        return r;
    }

    static int body_type(int tag) { return pk_test::body_type_code(tag); }
    static int face_count(int tag) { return pk_test::body_face_count(tag); }
    static int entity_class(int tag) {
        PK_CLASS_t c = 0;
        return PK_ENTITY_ask_class(tag, &c) == 0 ? c : 0;
    }
    // Every tag a live body or assembly, none twice.
    static void expect_live_and_unique(const std::vector<int>& tags) {
        std::set<int> seen(tags.begin(), tags.end());
        EXPECT_EQ(seen.size(), tags.size());
        for (int tag : tags) {
            const int c = entity_class(tag);
            EXPECT_TRUE(c == KI_class_body || c == KI_class_assembly) << "tag " << tag << " class " << c;
        }
    }

};

// ---------------------------------------------------------------- report ---

struct FaultRow {
    int state;
    std::vector<std::string> lines;
};

// Each state's lines after the headline, and nothing but the problem line
// for a non-zero ifail.
TEST_F(OpenSolidBodies, FaceCreationFaultReportNamesEachState) {
    const std::vector<FaultRow> rows = {
        {16401, {"INFO : ... Indicates that either all selected checks passed, and any attempted corrections were "
                 "successful, or no checks were requested.\n"}},
        {16402,
         {"INFO : ... Face is redundant with respect to the supplied tolerances. \n",
          "INFO : ... This is because all the supplied curves were too short with respect to 'etol' for the "
          "production of a valid face.\n"}},
        {16403,
         {"INFO : ... Indicates that no sense could be made of the input loops of curves. \n",
          "INFO : ... This means that they did not follow round in the loop direction as indicated earlier, \n",
          "INFO : ... and there may be vertex tolerances computed as a result which exceed 10 times 'etol'.\n"}},
        {16404, {"INFO : ... Indicates that the resultant sheet is self-intersecting because edges meet at a place "
                 "other than a model vertex.\n"}},
        {16405,
         {"INFO : ... Indicates that the loop structure of the resulting sheet is in some way invalid \n",
          "INFO : ... (e.g. there is no peripheral loop on a planar surface), and attempts to correct the "
          "problem failed.\n"}},
        {16406, {"INFO : ... Indicates that the edges of the resulting sheet are incorrectly ordered at at least "
                 "one of its vertices.\n"}},
        {16400, {"INFO : ... unexpected state code\n"}},
        {0, {"INFO : ... unexpected state code\n"}},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.state);
        const std::string before = log();
        EXPECT_EQ(report_face_creation_fault(0, row.state), 0);
        const std::string added = log().substr(before.size());
        std::string expected = "INFO : A fault (" + std::to_string(row.state) +
                               ") has been encountered when creating a single face :-\n";
        for (const std::string& line : row.lines) expected += line;
        EXPECT_NE(added.find(expected), std::string::npos) << added;
    }
    const std::string before = log();
    EXPECT_EQ(report_face_creation_fault(914, 16403), 0);
    const std::string added = log().substr(before.size());
    EXPECT_NE(added.find("INFO : A problem (914) has been encountered when creating a single face\n"),
              std::string::npos)
        << added;
    EXPECT_EQ(added.find("A fault"), std::string::npos) << added;
    EXPECT_EQ(added.find("INFO : ..."), std::string::npos) << added;
}

// ------------------------------------------------------------ the route ---

// The four sides of a box without bottom and top: every face made, none
// failed, every body a live sheet, each tag once, each face reported.
TEST_F(OpenSolidBodies, SkinOfFourFacesBecomesSheetBodies) {
    const TestSolid s = skin();
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 4);
    EXPECT_EQ(r.failed, 0);
    ASSERT_FALSE(r.bodies.empty());
    int faces = 0;
    for (int tag : r.bodies) {
        EXPECT_EQ(body_type(tag), KI_body_sheet) << tag;
        faces += face_count(tag);
    }
    EXPECT_EQ(faces, 4);
    expect_live_and_unique(r.bodies);
    EXPECT_EQ(error_counter, 0);
    EXPECT_EQ(times_logged("ent type face body created OK\n"), 4u) << log();
}

// Sewn, the skin is one sheet body of its four faces, valid for the kernel
// layer's completion; the sewing says so.
TEST_F(OpenSolidBodies, SkinOfFourFacesIsSewnIntoOneSheetOfFourFaces) {
    const TestSolid s = skin();
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    ASSERT_EQ(r.bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(r.bodies[0]), KI_body_sheet);
    EXPECT_EQ(face_count(r.bodies[0]), 4);
    EXPECT_EQ(r.made, 4);
    EXPECT_TRUE(logged("INFO : Open Solid with more than one face successfully translated separately")) << log();
}

// The six faces of a closed cube given as an open solid sew into one solid
// body of six faces.
TEST_F(OpenSolidBodies, ClosedCubeOfSheetsIsSewnIntoOneSolid) {
    const TestSolid s = cube(GCO_OPEN_SOLID);
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    ASSERT_EQ(r.bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(r.bodies[0]), KI_body_solid);
    EXPECT_EQ(face_count(r.bodies[0]), 6);
}

// nosew: one sheet body per face, none dropped.
TEST_F(OpenSolidBodies, NosewKeepsOneSheetPerFace) {
    const TestSolid s = skin();
    run_options.pssew = 0;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.bodies.size(), 4u);
    for (int tag : r.bodies) EXPECT_EQ(face_count(tag), 1);
}

// A solid whose faces are grouped keeps one sheet body per face: the
// sewing is skipped, and so is the small-body filter after it.
TEST_F(OpenSolidBodies, GroupedFacesKeepOneSheetPerFace) {
    const TestSolid s = skin();
    block_.gco_data[s.solid].attributes = create_attributes(1900, 1, 21117, 'k', "GROUPED_FACES", 'i', 1, 1);
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.bodies.size(), 4u) << log();
    for (int tag : r.bodies) EXPECT_EQ(face_count(tag), 1);
    EXPECT_EQ(r.made, 4);
    EXPECT_TRUE(logged("PS write - Auto Skipping Sew - grouped faces")) << log();
    EXPECT_FALSE(logged("Invoking Parasolid Sewing")) << log();
    expect_live_and_unique(r.bodies);
}

// The counters are only increased: what the caller had stays.
TEST_F(OpenSolidBodies, CountersAndBodyListAreAddedTo) {
    const TestSolid s = skin();
    std::vector<int> bodies = {};
    int made = 7, failed = 3;
    ASSERT_EQ(open_solid_to_ps_bodies(&block_, s.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 11);
    EXPECT_EQ(failed, 3);
    const size_t first = bodies.size();
    ASSERT_EQ(open_solid_to_ps_bodies(&block_, s.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 15);
    EXPECT_GT(bodies.size(), first);
    expect_live_and_unique(bodies);
}

// The caller's block is only read: its count and the solid's face list stay.
TEST_F(OpenSolidBodies, CallersBlockIsLeftAsItWas) {
    const TestSolid s = skin();
    const int32_t count = block_.num_ents;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(block_.num_ents, count);
    const auto* brep = object<gco_brep>(block_, s.solid);
    EXPECT_EQ(brep->nfaces[0], 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(brep->faceid[k], s.faces[k]);
}

// A B-rep cube with split_brep: one body per face, never sewn, none dropped.
TEST_F(OpenSolidBodies, SplitBrepKeepsOneBodyPerFace) {
    const TestSolid s = cube(GCO_BREP);
    run_options.split_brep = 1;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.bodies.size(), 6u);
    EXPECT_EQ(r.made, 6);
    for (int tag : r.bodies) {
        EXPECT_EQ(body_type(tag), KI_body_sheet);
        EXPECT_EQ(face_count(tag), 1);
    }
    EXPECT_FALSE(logged("Deleted (tiny + superfluous)")) << log();
    expect_live_and_unique(r.bodies);
}

// Not a solid, a null block, an id outside the block: -1 with a message,
// nothing made.
TEST_F(OpenSolidBodies, EntitiesThatAreNoSolidAreRefused) {
    const TestSolid s = cube(GCO_BREP);
    for (const int32_t id : {s.faces[0], -1, block_.num_ents, block_.num_ents + 100}) {
        SCOPED_TRACE(id);
        const Result r = build(id);
        EXPECT_EQ(r.status, -1);
        EXPECT_TRUE(r.bodies.empty());
        EXPECT_EQ(r.made, 0);
        EXPECT_EQ(r.failed, 0);
    }
    std::vector<int> bodies;
    int made = 0, failed = 0;
    EXPECT_EQ(open_solid_to_ps_bodies(nullptr, 0, &bodies, &made, &failed), -1);
    EXPECT_TRUE(logged("is not a solid or open solid for Parasolid")) << log();
    // Null counters and list are accepted.
    EXPECT_EQ(open_solid_to_ps_bodies(&block_, s.solid, nullptr, nullptr, nullptr), 0) << log();
}

// A solid whose faces all fail the separation (a face list naming no face):
// the separation error, -1, nothing counted.
TEST_F(OpenSolidBodies, SolidWithoutSeparableFacesGivesNothing) {
    const TestSolid s = cube(GCO_OPEN_SOLID);
    auto* brep = object<gco_brep>(block_, s.solid);
    for (int k = 0; k < 6; ++k) brep->faceid[k] = s.edges[0];   // not faces
    const Result r = build(s.solid);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.bodies.empty());
    EXPECT_EQ(r.made, 0);
}

// ------------------------------------------------------- failing faces ---

// One side failing in every try (a kernel failure scripted through the
// CRTSFA entry): counted failed once, logged with its he_id, the error
// counter set; the other faces made; no dead tag handed out.
TEST_F(OpenSolidBodies, KernelFailureOnOneFaceIsCountedAndTheRestGoesOn) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;   // the side at x = 10
    osol_script::fail_ifail = KI_projection_failed;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(error_counter, 1);
    EXPECT_GT(osol_script::failures, 1);   // the tolerance tries and the edge rebuild
    EXPECT_EQ(times_logged("INFO : Failure to create face for solid face"), 1u) << log();
    EXPECT_TRUE(logged("has been encountered when creating a single face")) << log();
    int faces = 0;
    for (int tag : r.bodies) faces += face_count(tag);
    EXPECT_EQ(faces, 3);
    expect_live_and_unique(r.bodies);
}

// fix_degen (the default): a single failed face is rebuilt and tried
// again, and its failure says so; with no_fix_degen no retry.
TEST_F(OpenSolidBodies, FailedFaceIsRetriedAfterEdgeRebuildOnlyWithFixDegen) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = KI_projection_failed;
    Result r = build(s.solid);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(times_logged("INFO : Re-try of face gco id "), 1u) << log();
    EXPECT_TRUE(logged(" failed\n")) << log();
    const int with_retry = osol_script::failures;

    osol_script::failures = 0;
    run_options.fix_degen = 0;
    const std::string before = log();
    r = build(s.solid);
    EXPECT_EQ(r.failed, 1);
    const std::string added = log().substr(before.size());
    EXPECT_EQ(added.find("Re-try of face"), std::string::npos) << added;
    EXPECT_LT(osol_script::failures, with_retry);
}

// Every face failing: -1, all counted failed, no body.
TEST_F(OpenSolidBodies, AllFacesFailingGiveMinusOne) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = -1e30;
    osol_script::fail_ifail = KI_projection_failed;
    run_options.fix_degen = 0;
    const Result r = build(s.solid);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.bodies.empty());
    EXPECT_EQ(r.made, 0);
    EXPECT_EQ(r.failed, 4);
}

// A face the kernel reports redundant (state 16402) ends its open solid
// without a failure count or a failure line.
TEST_F(OpenSolidBodies, RedundantFaceEndsItsOpenSolidWithoutAFailureCount) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = 0;
    osol_script::fail_state = 16402;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.failed, 0);
    EXPECT_FALSE(logged("Failure to create face for solid face")) << log();
    EXPECT_FALSE(logged("Re-try of face")) << log();
    expect_live_and_unique(r.bodies);
}

// A face that fails before the kernel's face call (its plane outside the
// kernel's modelling space, so its surface cannot be made) after a face
// that was made: it is judged by its own outcome, not by the state the
// face before it left, and counted failed.
TEST_F(OpenSolidBodies, FaceFailingBeforeTheFaceCallIsCountedFailed) {
    const TestSolid near = cube(GCO_OPEN_SOLID);
    const TestSolid far = cube(GCO_OPEN_SOLID, 10.0);
    // The far cube moved 600 m out; its first face joins the near cube's
    // solid after the near cube's first face.
    shift(far, 600000.0, 0, 0);
    end_solid_with(near, 1, far.faces[0]);
    const Result r = build(near.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 1);
    EXPECT_EQ(r.failed, 1) << log();
    EXPECT_TRUE(logged("Failure to create face for solid face")) << log();
    expect_live_and_unique(r.bodies);
}

// create_wire: a face that fails becomes an assembly of its surface and
// wire bodies, whose tag joins the list; the small-body filter after the
// sewing (which joined the other three) judges bodies only, so the
// assembly stays.
TEST_F(OpenSolidBodies, CreateWireAddsAnAssemblyForAFailedFace) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = KI_projection_failed;
    run_options.create_wire = 1;
    run_options.fix_degen = 0;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.made, 3);
    int assemblies = 0;
    for (int tag : r.bodies) assemblies += entity_class(tag) == KI_class_assembly;
    EXPECT_EQ(assemblies, 1) << log();
    EXPECT_TRUE(logged("Attempting to transfer face geometry as surface and wire body\n")) << log();
    EXPECT_TRUE(logged("ent type wire body\n")) << log();
    EXPECT_FALSE(logged("Deleted (tiny + superfluous)")) << log();
    expect_live_and_unique(r.bodies);
}

// ps_use2d: the first failure restarts the solid once with full
// preparation; the counters count the final pass only, the bodies of the
// first pass leave the session, and ps_use2d is on again afterwards.
TEST_F(OpenSolidBodies, Use2dFailureRestartsOnceAndCountsTheFinalPass) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = KI_projection_failed;
    osol_script::only_with_use2d = true;
    run_options.ps_use2d = 1;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 4);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(run_options.ps_use2d, 1);
    EXPECT_EQ(times_logged("INFO : face create failed using native 2D curves and no data preparation\n"), 1u);
    EXPECT_EQ(times_logged("INFO : re-trying with full data preparation and refitting 2D curves for this face\n"),
              1u);
    int faces = 0;
    for (int tag : r.bodies) faces += face_count(tag);
    EXPECT_EQ(faces, 4);
    expect_live_and_unique(r.bodies);
}

// ps_use2d with a face that fails in the second pass as well: one restart
// only, the face counted failed once.
TEST_F(OpenSolidBodies, Use2dRestartHappensOnlyOnce) {
    const TestSolid s = skin();
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = KI_projection_failed;
    run_options.ps_use2d = 1;
    run_options.fix_degen = 0;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(times_logged("INFO : face create failed using native 2D curves and no data preparation\n"), 1u);
    EXPECT_EQ(run_options.ps_use2d, 1);
    expect_live_and_unique(r.bodies);
}

// ------------------------------------------------------ topology route ---

// create_osol_topol: every separated face goes through the topology route
// (its trial sheet deleted again), none face by face, and the four bodies
// are sewn into one sheet of four faces.
TEST_F(OpenSolidBodies, CreateOsolTopolMakesTheSkinThroughTheTopologyRoute) {
    const TestSolid s = skin();
    run_options.create_osol_topol = 1;
    setenv("KWL_DEBUG", "1", 1);
    const Result r = build(s.solid);
    unsetenv("KWL_DEBUG");
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(times_logged("INFO : Sheet body tag "), 4u) << log();
    EXPECT_FALSE(logged("ent type face body created OK")) << log();
    EXPECT_FALSE(logged("opensolid with topology - trying tol modeling")) << log();
    EXPECT_EQ(r.made, 4);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(r.bodies.size(), 1u) << log();
    EXPECT_EQ(face_count(r.bodies[0]), 4);
    expect_live_and_unique(r.bodies);
}

// A face whose trial sheet fails ends the topology route for its open
// solid: the face-by-face route follows, which counts it.
TEST_F(OpenSolidBodies, FailedTrialFaceSendsItsSolidFaceByFace) {
    const TestSolid s = skin();
    run_options.create_osol_topol = 1;
    run_options.fix_degen = 0;
    set_ps_crtsfa_call(osol_script::crtsfa);
    osol_script::fail_from_x = 10.0;
    osol_script::fail_ifail = KI_projection_failed;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(times_logged("No osol topology attempt on face "), 1u) << log();
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.failed, 1);
    expect_live_and_unique(r.bodies);
}

// ------------------------------------------------------ small bodies ---

// The skin and a small square face 40 mm away (0.05 mm a side, far below a
// thousandth of the skin's area) in one open solid: sewing makes two bodies
// of the five sheets, and the small one is dropped (and leaves the session).
TEST_F(OpenSolidBodies, SmallSheetBesideASewnSkinIsDropped) {
    const TestSolid s = skin();
    const TestSolid small = small_cube_40mm_away();
    end_solid_with(s, 4, small.faces[0]);
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    ASSERT_EQ(r.bodies.size(), 1u) << log();
    EXPECT_EQ(face_count(r.bodies[0]), 4);
    EXPECT_EQ(r.made, 5);
    EXPECT_EQ(times_logged("INFO : Deleted (tiny + superfluous) sheet body (tag "), 1u) << log();
}

// The same with keep_bodies: both bodies stay.
TEST_F(OpenSolidBodies, KeepBodiesDropsNothing) {
    const TestSolid s = skin();
    const TestSolid small = small_cube_40mm_away();
    end_solid_with(s, 4, small.faces[0]);
    run_options.keep_bodies = 1;
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.bodies.size(), 2u) << log();
    EXPECT_FALSE(logged("Deleted (tiny + superfluous)")) << log();
    expect_live_and_unique(r.bodies);
}

// Two faces that sewing cannot join, one of them small: the count stays,
// so nothing is dropped.
TEST_F(OpenSolidBodies, NothingIsDroppedWhenSewingKeepsTheCount) {
    const TestSolid big = cube(GCO_OPEN_SOLID);
    const TestSolid small = small_cube_40mm_away();
    end_solid_with(big, 1, small.faces[0]);
    const Result r = build(big.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.bodies.size(), 2u) << log();
    EXPECT_FALSE(logged("Deleted (tiny + superfluous)")) << log();
}

// --------------------------------------------------------- bad input ---

// Faces that do not meet (two cubes' sides 50 mm apart in one open
// solid): each made, none failed, every tag live and once.
TEST_F(OpenSolidBodies, FacesThatDoNotMeetAreEachMade) {
    const TestSolid a = cube(GCO_OPEN_SOLID);
    const TestSolid b = cube(GCO_OPEN_SOLID);
    shift(b, 0, 0, 50.0);
    auto* brep = object<gco_brep>(block_, a.solid);
    brep->faceid[1] = b.faces[0];   // the second cube's bottom instead of the first's top
    object<gco_face>(block_, b.faces[0])->solid = a.solid;
    const Result r = build(a.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 6);
    EXPECT_EQ(r.failed, 0);
    int faces = 0;
    for (int tag : r.bodies) faces += face_count(tag);
    EXPECT_EQ(faces, 6);
    expect_live_and_unique(r.bodies);
}

// Sheets that overlap (one face listed twice in the solid): the run goes
// on and every tag handed out is live and listed once.
TEST_F(OpenSolidBodies, OverlappingSheetsGiveLiveUniqueTags) {
    const TestSolid s = cube(GCO_OPEN_SOLID);
    auto* brep = object<gco_brep>(block_, s.solid);
    brep->faceid[1] = brep->faceid[0];
    const Result r = build(s.solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.failed, 0);
    EXPECT_FALSE(r.bodies.empty());
    expect_live_and_unique(r.bodies);
}

// A skin of many small faces (a strip of 400 unit squares in one open
// solid): every face made in a time the sanitizers allow.
TEST_F(OpenSolidBodies, ManyFacedSkinIsMadeFaceByFace) {
    const int n = 400;
    // One open solid of the bottom faces of n cubes side by side in x.
    std::vector<int32_t> bottoms;
    for (int k = 0; k < n; ++k) {
        const TestSolid c = cube(GCO_OPEN_SOLID, 1.0);
        shift(c, k, 0, 0);
        bottoms.push_back(c.faces[0]);
    }
    const int32_t counts[1] = {n};
    gco_brep* all = create_bsolid(2400, 0, 1, counts, bottoms.data());
    ASSERT_NE(all, nullptr);
    const int32_t solid = append_test_entity(&block_, GCO_OPEN_SOLID, all, 'n');
    for (int32_t f : bottoms) object<gco_face>(block_, f)->solid = solid;
    const Result r = build(solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, n);
    EXPECT_EQ(r.failed, 0);
    expect_live_and_unique(r.bodies);
}

// A grid of 30 x 30 squares as one open solid (a smaller cousin of the
// 100,000-face open solid timed by hand): every face made, and the sewing
// joins them into one sheet of 900 faces.
TEST_F(OpenSolidBodies, GridOfNineHundredFacesIsSewnIntoOneSheet) {
    const int32_t solid = append_test_square_grid(&block_, 30, 30);
    ASSERT_GT(solid, 0);
    const Result r = build(solid);
    ASSERT_EQ(r.status, 0) << log();
    EXPECT_EQ(r.made, 900);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(r.bodies.size(), 1u) << log();
    EXPECT_EQ(face_count(r.bodies[0]), 900);
    expect_live_and_unique(r.bodies);
}

}  // namespace ps_open_solid_test
