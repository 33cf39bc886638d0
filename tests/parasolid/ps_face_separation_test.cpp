// Solids to kernel bodies by face separation: a cube's six faces made one
// by one and sewn into one solid; a hollow box whose shells sew apart and
// become one body of two shells by void subtraction; the tries at growing
// tolerance with roll-back, keeping only the kept try's messages and
// entries; faces the kernel refuses in every try, counted and dumped;
// separations that fail with and without entities; the sewing stage on its
// own with sheets that never close.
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
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_face_separation.h"
#include "parasolid/ps_face_sheet.h"
#include "parasolid/ps_face_sheet_calls.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_routes.h"
#include "parasolid/ps_separated_sewing.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "support/brep_test_solids.h"
#include "support/hollow_test_box.h"

namespace ps_face_separation_test {

// ---- A scripted CRTSFA ---------------------------------------------------

// The surfaces CRTSFA was called with, in order of first sight, and which
// of them (by that order) fail; fail_all fails every call.
struct CrtsfaScript {
    std::vector<int> surfaces;
    int failing = -1;
    bool fail_all = false;
    int calls = 0;
};
CrtsfaScript script;

void scripted_crtsfa(const int* surface, const int* option, const int* loops, const double* etol,
                     const double* ftol, const int* check, const int* mode, int* body, int* face, int* state,
                     int* ifail) {
    ++script.calls;
    auto at = std::find(script.surfaces.begin(), script.surfaces.end(), *surface);
    if (at == script.surfaces.end()) at = script.surfaces.insert(script.surfaces.end(), *surface);
    const int index = static_cast<int>(at - script.surfaces.begin());
    if (script.fail_all || index == script.failing) {
        *body = 0;
        *face = 0;
        *state = 0;
        *ifail = KI_invalid_geometry;
        return;
    }
    CRTSFA(surface, option, loops, etol, ftol, check, mode, body, face, state, ifail);
}

// The dumps the route asked for.
std::vector<std::string> dump_paths;
std::vector<int32_t> dump_sizes;
int recording_dump_writer(const char* path, int, gco_data*, int32_t n) {
    dump_paths.push_back(path);
    dump_sizes.push_back(n);
    return 0;
}

class PsFaceSeparation : public PsRouteTest {
protected:
    void SetUp() override {
        PsRouteTest::SetUp();
        script = CrtsfaScript{};
        dump_paths.clear();
        dump_sizes.clear();
    }
    void TearDown() override {
        set_ps_gco_dump_writer(nullptr);
        unsetenv("DEBUG_FIX_SOLID");
        PsRouteTest::TearDown();
    }
    int occurrences(const std::string& text) const { return static_cast<int>(times_logged(text)); }

    static bool live(int tag) {
        PK_CLASS_t cls = 0;
        return PK_ENTITY_ask_class(tag, &cls) == 0;
    }
    static int body_type(int body) { return pk_test::body_type_code(body); }
    static int face_count(int body) { return pk_test::body_face_count(body); }
    static int shell_count(int body) {
        int n = 0;
        return PK_BODY_ask_shells(body, &n, nullptr) == 0 ? n : -1;
    }
    // The body's volume in cubic millimetres (kernel metres x 1000).
    static double volume_mm3(int body) {
        const int count = 1, token = KI_mass_amount;
        const double accuracy = 0.95;
        int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
        MASSPR(&body, &count, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
        if (ifail != 0) return -1;
        double v = 0;
        const int one = 1;
        GTRLLI(&lists[1], &one, &one, &v, &ifail);
        return v * 1e9;
    }
    // Every tag live and listed once.
    static void expect_live_and_unique(const std::vector<int>& tags) {
        std::set<int> seen;
        for (int tag : tags) {
            EXPECT_TRUE(live(tag)) << "dead tag " << tag;
            EXPECT_TRUE(seen.insert(tag).second) << "tag twice " << tag;
        }
    }
};

// ---- The whole route -------------------------------------------------------

TEST_F(PsFaceSeparation, CubeFacesSewInPassZeroIntoOneSolid) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 6);
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(bodies[0]), KI_body_solid);
    EXPECT_EQ(face_count(bodies[0]), 6);
    EXPECT_NEAR(volume_mm3(bodies[0]), 1000.0, 1.0);
    EXPECT_EQ(occurrences("ent type face body"), 6) << log();
    EXPECT_TRUE(logged("INFO : Entities Created : 6 Bodies")) << log();
    EXPECT_TRUE(logged("INFO : Failed Brep Solid with ALL faces successfully translated separately"));
    EXPECT_TRUE(logged("INFO : Invoking Parasolid Sewing - tolerance = 0.0001 metres"));
    EXPECT_EQ(occurrences("INFO : Solid body with 6 faces"), 1) << log();
    EXPECT_TRUE(logged("INFO : SEWING : After: 1 Sewn ; 0 Unsewn ; 0 Problems"));
    EXPECT_FALSE(logged("tolerance increased"));
    EXPECT_FALSE(logged("Shell with volume"));
    EXPECT_FALSE(logged("Single body created"));
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, HollowBoxBecomesOneBodyOfTwoShellsByVoidSubtraction) {
    const TestSolid box = append_hollow_test_box(&block_, 10.0, 4.0, 3.0);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, box.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 12);
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(bodies[0]), KI_body_solid);
    EXPECT_EQ(shell_count(bodies[0]), 2);
    EXPECT_EQ(face_count(bodies[0]), 12);
    const double expected = 1000.0 - 64.0;
    EXPECT_NEAR(volume_mm3(bodies[0]), expected, 0.005 * expected);
    EXPECT_EQ(occurrences("INFO : Solid body with 6 faces"), 2) << log();
    EXPECT_TRUE(logged("INFO : Shell with volume 1000.00000 cubic mms")) << log();
    EXPECT_TRUE(logged("INFO : Shell with volume 64.00000 cubic mms")) << log();
    EXPECT_TRUE(logged("INFO : Single body created from 2 sewn bodies")) << log();
    EXPECT_TRUE(logged("INFO : Final body with volume 936.00000 cubic mms")) << log();
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, CsgfixRollsBackAFailedTryAndKeepsOnlyTheKeptTry) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.csgfix = 1;
    script.failing = 2;   // the third face's first surface: try 0 only
    set_ps_crtsfa_call(scripted_crtsfa);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    // The third face's try 0 was rolled back: nothing of it is counted or
    // listed, and none of its messages reach the progress file.
    EXPECT_EQ(made, 6);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(occurrences("Roll back for next try successful"), 1) << log();
    EXPECT_EQ(occurrences("Face creation successful for try 1 with tolerance 0.012500"), 1) << log();
    EXPECT_EQ(occurrences("ent type face body"), 6) << log();
    EXPECT_FALSE(logged("Failure to create face")) << log();
    EXPECT_TRUE(logged("INFO : Brep Solid with ALL faces successfully translated separately")) << log();
    ASSERT_EQ(bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(bodies[0]), KI_body_solid);
    EXPECT_EQ(face_count(bodies[0]), 6);
    EXPECT_EQ(error_counter, 0);
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, RolledBackEntriesAreDroppedWhenSewingIsOff) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.csgfix = 1;
    run_options.pssew = 0;   // nosew: the face bodies themselves are the result
    script.failing = 2;
    set_ps_crtsfa_call(scripted_crtsfa);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 6);
    ASSERT_EQ(bodies.size(), 6u) << log();
    for (int body : bodies) EXPECT_EQ(body_type(body), KI_body_sheet);
    expect_live_and_unique(bodies);
}

// With option check a face that fails is made again with nocheck forced;
// the body made then is split (SPLTEN) and listed, and only that face's own
// work was rolled back: the bodies made before it stay live.
TEST_F(PsFaceSeparation, CheckedFaceThatFailsIsMadeAgainWithNocheck) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.nocheck = 0;
    run_options.pssew = 0;
    script.failing = 2;
    set_ps_crtsfa_call(scripted_crtsfa);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 6);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(run_options.nocheck, 0);   // restored after the face
    // The failed face was made again, on a surface of its own.
    EXPECT_EQ(script.surfaces.size(), 7u);
    ASSERT_EQ(bodies.size(), 6u) << log();
    for (int body : bodies) EXPECT_EQ(body_type(body), KI_body_sheet);
    EXPECT_FALSE(logged("Failure to create face")) << log();
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, FacesRefusedInEveryTryAreCountedAndDumped) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.csgfix = 1;
    script.fail_all = true;
    set_ps_crtsfa_call(scripted_crtsfa);
    set_ps_gco_dump_writer(recording_dump_writer);
    setenv("DEBUG_FIX_SOLID", "1", 1);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    EXPECT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), -1);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(failed, 6);
    EXPECT_EQ(occurrences("Failure to create face for solid face"), 6) << log();
    EXPECT_EQ(occurrences("Roll back for next try successful"), 6 * 4) << log();
    EXPECT_EQ(error_counter, 1);
    ASSERT_EQ(dump_paths.size(), 1u);
    EXPECT_EQ(dump_paths[0], "/tmp/gco_errs" + std::to_string(cube.solid) + ".qel");
    EXPECT_GT(dump_sizes[0], 0);
    EXPECT_TRUE(logged("Error data created in /tmp/gco_errs")) << log();
}

// The wire assemblies of faces that failed in the last try are what the
// output has of them: the try is not rolled back, so they stay live.
TEST_F(PsFaceSeparation, WireAssembliesOfFacesFailedInTheLastTryStayLive) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    run_options.csgfix = 1;
    run_options.create_wire = 1;
    script.fail_all = true;
    set_ps_crtsfa_call(scripted_crtsfa);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(failed, 6);
    EXPECT_EQ(occurrences("Attempting to transfer face geometry as surface and wire body"), 6) << log();
    EXPECT_EQ(occurrences("ent type wire body"), 6) << log();
    EXPECT_TRUE(logged("INFO : Entities Created : 6 Wire Assemblies")) << log();
    ASSERT_EQ(bodies.size(), 6u);
    for (int tag : bodies) {
        PK_CLASS_t cls = 0;
        ASSERT_EQ(PK_ENTITY_ask_class(tag, &cls), 0);
        EXPECT_EQ(cls, KI_class_assembly);
    }
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, OffsetBodyOfAnOutOfRangeValueUsesFive) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    setenv("KW_OFFSET_BODY", "0", 1);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    EXPECT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    unsetenv("KW_OFFSET_BODY");
    ASSERT_TRUE(logged("OFFABY returns ifail = 0, state = 0")) << log();
    ASSERT_EQ(bodies.size(), 1u);
    // Offset by 5 (kernel metres) outwards, the cube's solid holds at least
    // the ball of radius 5 m about its centre.
    EXPECT_GT(volume_mm3(bodies[0]), 4.0 / 3.0 * 3.14159 * 125.0 * 1e9);
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, FailedFacesWithoutAWriterAreNotDumped) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    script.fail_all = true;
    set_ps_crtsfa_call(scripted_crtsfa);
    setenv("DEBUG_FIX_SOLID", "1", 1);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    EXPECT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), -1);
    EXPECT_EQ(failed, 6);
    EXPECT_FALSE(logged("Error data created"));
}

TEST_F(PsFaceSeparation, SeparationWithoutEntitiesFails) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    for (int32_t id : {cube.faces[0], -1, block_.num_ents, block_.num_ents + 1000}) {
        EXPECT_EQ(brep_to_ps_by_face_separation(&block_, id, &bodies, &made, &failed), -1) << id;
    }
    EXPECT_EQ(occurrences("Error in separation of brep solid faces for Parasolid"), 4);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(brep_to_ps_by_face_separation(nullptr, 0, &bodies, &made, &failed), -1);
    EXPECT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, nullptr, &made, &failed), -1);
}

TEST_F(PsFaceSeparation, SeparationThatFailsWithEntitiesGoesOn) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // The fourth face's surface names the point in slot 0: its copy fails
    // and the walk ends there, the three faces before it separated.
    static_cast<gco_face*>(block_.gco_data[cube.faces[3]].entity)->surfid = 0;
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_TRUE(logged("Error detected in separation of brep solid faces"));
    EXPECT_TRUE(logged("...continuing with successfully extracted faces"));
    EXPECT_EQ(made, 3);
    // The three sheets sew into one open sheet; no pass closes it.
    ASSERT_EQ(bodies.size(), 1u) << log();
    EXPECT_EQ(body_type(bodies[0]), KI_body_sheet);
    EXPECT_EQ(face_count(bodies[0]), 3);
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, OpenSolidSewsInOnePass) {
    const TestSolid cube = append_test_cube(&block_, 10.0, GCO_OPEN_SOLID);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_TRUE(logged("INFO : Open Solid with more than one face successfully translated separately"));
    EXPECT_EQ(occurrences("INFO : Solid body with 6 faces"), 1);
    ASSERT_EQ(bodies.size(), 1u);
    expect_live_and_unique(bodies);
}

TEST_F(PsFaceSeparation, GroupedFacesAttributeIsFoundAndOutOfRangeIdsAreNot) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    EXPECT_EQ(solid_has_grouped_faces(&block_, cube.solid), 0);
    EXPECT_EQ(solid_has_grouped_faces(&block_, -1), 0);
    EXPECT_EQ(solid_has_grouped_faces(&block_, block_.num_ents), 0);
    EXPECT_EQ(solid_has_grouped_faces(nullptr, 0), 0);
}

TEST_F(PsFaceSeparation, GroupedFacesAreMadeButNotSewn) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    block_.gco_data[cube.solid].attributes = create_attributes(1900, 1, 21117, 'k', "GROUPED_FACES", 'i', 1, 1);
    EXPECT_EQ(solid_has_grouped_faces(&block_, cube.solid), 1);
    std::vector<int> bodies;
    int made = 0, failed = 0;
    ASSERT_EQ(brep_to_ps_by_face_separation(&block_, cube.solid, &bodies, &made, &failed), 0) << log();
    EXPECT_TRUE(logged("PS write - Auto Skipping Sew - grouped faces")) << log();
    EXPECT_FALSE(logged("Invoking Parasolid Sewing"));
    ASSERT_EQ(bodies.size(), 6u);
    for (int body : bodies) EXPECT_EQ(body_type(body), KI_body_sheet);
    expect_live_and_unique(bodies);
}

// ---- The sewing stage ------------------------------------------------------

class PsSeparatedSewing : public PsFaceSeparation {
protected:
    // Sheet bodies of the given faces of a cube of side 10.
    std::vector<int> cube_sheets(const std::vector<int>& which) {
        const TestSolid cube = append_test_cube(&block_, 10.0, GCO_OPEN_SOLID);
        std::vector<int> sheets;
        for (int f : which) {
            int body = -1, ifail = 0, state = 0;
            EXPECT_EQ(face_to_ps_sheet_body(&block_, cube.faces[f], &body, &ifail, &state), 0) << log();
            sheets.push_back(body);
        }
        return sheets;
    }
};

TEST_F(PsSeparatedSewing, SixSheetsOfABoxSewInPassZero) {
    const std::vector<int> sheets = cube_sheets({0, 1, 2, 3, 4, 5});
    std::vector<int> tags = sheets;
    ASSERT_EQ(sew_separated_face_bodies(sheets, {}, &tags, PS_SEPARATED_WHOLE_BREP), 0);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(body_type(tags[0]), KI_body_solid);
    EXPECT_EQ(occurrences("INFO : Solid body with 6 faces"), 1) << log();
    EXPECT_FALSE(logged("Sheet body with"));
    expect_live_and_unique(tags);
}

TEST_F(PsSeparatedSewing, SheetsThatNeverCloseEndAtTheFirstToleranceWithoutTheIncreaseLine) {
    // A box without its top: a five-face sheet in every pass.
    const std::vector<int> sheets = cube_sheets({0, 1, 2, 3, 4});
    std::vector<int> tags = sheets;
    ASSERT_EQ(sew_separated_face_bodies(sheets, {}, &tags, PS_SEPARATED_WHOLE_BREP), 0);
    ASSERT_EQ(tags.size(), 1u) << log();
    EXPECT_EQ(body_type(tags[0]), KI_body_sheet);
    EXPECT_EQ(face_count(tags[0]), 5);
    // Only the pass that ends the passes keeps its messages.
    EXPECT_EQ(occurrences("INFO : Sheet body with 5 faces"), 1) << log();
    EXPECT_FALSE(logged("tolerance increased")) << log();
    expect_live_and_unique(tags);
}

TEST_F(PsSeparatedSewing, OtherKindsSewInOnePass) {
    const std::vector<int> sheets = cube_sheets({0, 1, 2, 3, 4});
    std::vector<int> tags = sheets;
    ASSERT_EQ(sew_separated_face_bodies(sheets, {}, &tags, PS_SEPARATED_PARTIAL_BREP), 0);
    EXPECT_TRUE(logged("INFO : Failed Brep Solid with NOT ALL faces successfully translated separately"));
    ASSERT_EQ(tags.size(), 1u);
    expect_live_and_unique(tags);
}

TEST_F(PsSeparatedSewing, FailedSewingLeavesTheTagsAndSetsTheErrorCount) {
    const std::vector<int> sheets = cube_sheets({0, 1});
    std::vector<int> given = {sheets[0], sheets[1], sheets[0]};   // a body twice: the kernel refuses
    std::vector<int> tags = sheets;
    EXPECT_EQ(sew_separated_face_bodies(given, {}, &tags, PS_SEPARATED_WHOLE_BREP), -1);
    EXPECT_EQ(tags, sheets);
    EXPECT_EQ(error_counter, 1);
    EXPECT_TRUE(logged("in attempting to sew bodies")) << log();
    expect_live_and_unique(tags);
}

TEST_F(PsSeparatedSewing, MassPropertiesOfEveryBody) {
    run_options.mprops = 1;
    const std::vector<int> sheets = cube_sheets({0, 1, 2, 3, 4, 5});
    std::vector<int> tags = sheets;
    ASSERT_EQ(sew_separated_face_bodies(sheets, {}, &tags, PS_SEPARATED_WHOLE_BREP), 0);
    EXPECT_TRUE(logged("Solid body volume 1000.000000 ")) << log();
    EXPECT_TRUE(logged(" body area 600.000000")) << log();
    EXPECT_TRUE(logged("Centre of gravity 5.000000, 5.000000, 5.000000")) << log();
}

}  // namespace ps_face_separation_test
