// The closed-face surface trim: a face on a plane, a cylinder or a psurface
// open both ways is left alone and writes nothing; a face covering half the
// period of a closed psurface has its surface trimmed to about that half,
// with the info message, and ends as it came: without (u, v) curves when it
// had none, with its own curves when it had them; a face over the whole
// period is not trimmed and writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "repair/brep_preparation.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"
#include "support/test_progress_file.h"

namespace {

// Runs prepare_closed_face_surface on small solids built in a block and judges it by its return
// value, the u range of the surface read back, the (u, v) curves left on the face and the text in
// the progress file. SetUp turns the message options on before it opens that file, so an empty log
// is a result of the step and not of the settings. The helpers take slot ids and look the object
// up at the time of the call, so they read what the slot holds after the step has run. Bad input
// also returns 0, which leaves the log and the range to tell the cases apart.
class ClosedFaceTrim : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.debug = 1;
        run_options.screenprint = 0;
        // The label is a global pointer that ends up in the message text. It is kept here and put
        // back in TearDown so that tests outside this fixture see their own label.
        saved_label_ = entity_id_label;
        entity_id_label = "CATIA id";
        ASSERT_TRUE(progress_.open("closed_trim_"));
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        entity_id_label = saved_label_;
        reset_run_options(run_options);
    }
    gco_face* face(int32_t id) { return object<gco_face>(block_, id); }
    // The u range {u0, u1} of the psurface in slot id.
    void u_range(int32_t id, double* u0, double* u1) {
        int32_t cu = 0, cv = 0;
        double r[4] = {0, 0, 0, 0};
        // The range is laid out as u low, v low, u high, v high, so the two u values are entries 0
        // and 2.
        psurface_param_range(object<gco_psurface>(block_, id), &cu, &cv, r);
        *u0 = r[0];
        *u1 = r[2];
    }
    // Looks at the first loop only. One curve is enough for true, so false means the whole loop is
    // bare; a count of zero or less also gives false.
    bool has_curves(int32_t id) {
        const gco_face* f = face(id);
        for (int i = 0; i < f->nedges[0]; ++i)
            if (f->curvelist[i] != nullptr) return true;
        return false;
    }

    gco_block block_ = make_test_block(128);
    TestProgressFile progress_;
    const char* saved_label_ = nullptr;
};

TEST_F(ClosedFaceTrim, PlaneFaceIsLeftAloneAndWritesNothing) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    EXPECT_EQ(prepare_closed_face_surface(&block_, cube.faces[0]), 0);
    EXPECT_FALSE(has_curves(cube.faces[0]));
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(ClosedFaceTrim, CylinderFaceIsLeftAloneAndWritesNothing) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    gco_cylinder* cylinder = create_cylinder(0);
    ASSERT_NE(cylinder, nullptr);
    cylinder->radius = 2.0;
    for (int i = 0; i < 3; ++i) {
        cylinder->centre_point[i] = centre[i];
        cylinder->reference_axis[i] = ref[i];
        cylinder->centre_vector[i] = axis[i];
    }
    // The cube face keeps its own edges and only its surface id is redirected, so the surface type
    // is what sets this case apart from the plane.
    face(cube.faces[1])->surfid = append_test_entity(&block_, GCO_CYLINDER, cylinder);
    EXPECT_EQ(prepare_closed_face_surface(&block_, cube.faces[1]), 0);
    EXPECT_FALSE(has_curves(cube.faces[1]));
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(ClosedFaceTrim, OpenPsurfaceFaceIsLeftAloneAndWritesNothing) {
    const TestSolid square = append_psurface_square(&block_);
    double u0 = 0, u1 = 0;
    u_range(square.surfaces[0], &u0, &u1);
    EXPECT_EQ(prepare_closed_face_surface(&block_, square.faces[0]), 0);
    EXPECT_FALSE(has_curves(square.faces[0]));
    double a = 0, b = 0;
    u_range(square.surfaces[0], &a, &b);
    // Compared exactly and not within a tolerance: a face that is left alone must keep the very
    // same range values.
    EXPECT_EQ(a, u0);
    EXPECT_EQ(b, u1);
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(ClosedFaceTrim, HalfPeriodFaceWithoutCurvesIsTrimmedAndEndsWithoutCurves) {
    const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
    const int32_t f = split.faces[0], s = split.surfaces[0];
    // A number unlike the slot id, so the message check below shows that the text names he_id and
    // not the slot.
    block_.gco_data[s].he_id = 4711;
    ASSERT_FALSE(has_curves(f));
    EXPECT_EQ(prepare_closed_face_surface(&block_, f), 0);
    // Trimmed to the face's half of the period, widened by 1% of it.
    double u0 = 0, u1 = 0;
    u_range(s, &u0, &u1);
    // The full range is 0 to 1 and the face covers 0 to 0.5. A margin of 1% at both ends gives at
    // most 0.52, so 0.6 rules out an untrimmed surface without fixing the exact margin.
    EXPECT_LT(u1 - u0, 0.6);
    EXPECT_GE(u1 - u0, 0.5);
    // The trimmed range must still cover the face from 0 to 0.5, otherwise its edges would lie off
    // the surface.
    EXPECT_LE(u0, 1e-9);
    EXPECT_GE(u1, 0.5 - 1e-9);
    EXPECT_FALSE(has_curves(f));
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Surface CATIA id 4711 has been "), std::string::npos) << log;
    EXPECT_NE(log.find("trimmed to avoid continuity problems\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // The other half's surface, a copy of its own, is untouched.
    u_range(split.surfaces[1], &u0, &u1);
    EXPECT_DOUBLE_EQ(u0, 0.0);
    EXPECT_DOUBLE_EQ(u1, 1.0);
}

TEST_F(ClosedFaceTrim, HalfPeriodFaceKeepsTheCurvesItHad) {
    const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
    const int32_t f = split.faces[1];
    // Gives the face its curves before the step runs, in contrast to the test above, where the
    // face starts bare.
    ASSERT_EQ(generate_face_loops(block_.gco_data, f), 0);
    gco_face* before = face(f);
    // The pointers are copied out first because the check below is on identity: the face must end
    // with the same curve objects, not with equal new ones.
    std::vector<const gco_pcurve*> curves(before->curvelist, before->curvelist + before->nedges[0]);
    for (const gco_pcurve* c : curves) ASSERT_NE(c, nullptr);
    EXPECT_EQ(prepare_closed_face_surface(&block_, f), 0);
    for (int i = 0; i < face(f)->nedges[0]; ++i) EXPECT_EQ(face(f)->curvelist[i], curves[i]);
    double u0 = 0, u1 = 0;
    u_range(split.surfaces[1], &u0, &u1);
    EXPECT_LT(u1 - u0, 0.6);
    // This face is the other half, 0.5 to 1, so here it is the low end that has to move up while
    // the high end stays.
    EXPECT_LE(u0, 0.5 + 1e-9);
    EXPECT_GE(u1, 1.0 - 1e-9);
    EXPECT_NE(progress_.written().find("has been trimmed"), std::string::npos);
}

TEST_F(ClosedFaceTrim, FaceOverTheWholePeriodIsNotTrimmedAndWritesNothing) {
    const TestSolid cylinder = append_psurface_cylinder(&block_, 5.0, 3.0);
    const int32_t side = cylinder.faces[0], s = cylinder.surfaces[0];
    EXPECT_EQ(prepare_closed_face_surface(&block_, side), 0);
    double u0 = 0, u1 = 0;
    u_range(s, &u0, &u1);
    EXPECT_DOUBLE_EQ(u0, 0.0);
    EXPECT_DOUBLE_EQ(u1, 1.0);
    EXPECT_FALSE(has_curves(side));
    // Searches for the start of the trim message only, so this check would let other text pass.
    EXPECT_EQ(progress_.written().find("Surface"), std::string::npos) << progress_.written();
}

TEST_F(ClosedFaceTrim, IdsThatNameNoFaceOrSurfaceChangeNothing) {
    const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
    EXPECT_EQ(prepare_closed_face_surface(&block_, -1), 0);
    // num_ents is one past the last slot, the smallest id that is too large.
    EXPECT_EQ(prepare_closed_face_surface(&block_, block_.num_ents), 0);
    // A slot that exists but holds an edge, so the type has to be checked as well as the range.
    EXPECT_EQ(prepare_closed_face_surface(&block_, split.edges[0]), 0);
    // The face itself is valid from here on and only its surface id points past the block.
    face(split.faces[0])->surfid = block_.num_ents + 100;
    EXPECT_EQ(prepare_closed_face_surface(&block_, split.faces[0]), 0);
    EXPECT_EQ(prepare_closed_face_surface(nullptr, 1), 0);
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(ClosedFaceTrim, FaceWithoutUsesHasNothingToTrimTo) {
    const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
    // A count of zero is an empty loop and stays silent, unlike the negative count in the next
    // test, which is reported.
    face(split.faces[0])->nedges[0] = 0;
    EXPECT_EQ(prepare_closed_face_surface(&block_, split.faces[0]), 0);
    double u0 = 0, u1 = 0;
    u_range(split.surfaces[0], &u0, &u1);
    EXPECT_DOUBLE_EQ(u1 - u0, 1.0);
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(ClosedFaceTrim, LoopDataThatCannotBeReadIsReportedAndChangesNothing) {
    const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
    gco_face* f = face(split.faces[0]);
    f->nedges[0] = -3;
    EXPECT_EQ(prepare_closed_face_surface(&block_, split.faces[0]), 0);
    // The true count is put back before TearDown frees the block.
    f->nedges[0] = 4;
    double u0 = 0, u1 = 0;
    u_range(split.surfaces[0], &u0, &u1);
    EXPECT_DOUBLE_EQ(u1 - u0, 1.0);
    // The error names the surface by its slot id, whereas the trim message uses he_id.
    EXPECT_NE(progress_.written().find("Error in processing closed face surface " +
                                       std::to_string(split.surfaces[0]) + " edges\n"),
              std::string::npos);
}

TEST_F(ClosedFaceTrim, EdgeIdsOutsideTheBlockAreReportedBeforeCurvesAreMade) {
    // Slot ids of the face's edges, their curves and vertices are checked
    // against the block before the (u, v) curves are made from them.
    for (int what = 0; what < 4; ++what) {
        SCOPED_TRACE(what);
        // A new block for each case, so that one damaged id is tested at a time. The progress file
        // stays open across the cases and collects their messages.
        free_gco_block(&block_);
        block_ = make_test_block(128);
        const TestSolid split = append_split_psurface_cylinder(&block_, 5.0, 3.0);
        gco_face* f = face(split.faces[0]);
        auto* edge = object<gco_edge>(block_, f->edgeptr[1]);
        // The cases are a curve id past the block, a negative curve id, a vertex id just past the
        // last slot, and an edge entry whose size is a valid slot that holds a surface and not an
        // edge.
        if (what == 0) edge->curvid = block_.num_ents + 200;
        if (what == 1) edge->curvid = -6556;
        if (what == 2) edge->vertid[1] = block_.num_ents;
        if (what == 3) f->edgeptr[2] = -split.surfaces[1];
        EXPECT_EQ(prepare_closed_face_surface(&block_, split.faces[0]), 0);
        EXPECT_FALSE(has_curves(split.faces[0]));
        double u0 = 0, u1 = 0;
        u_range(split.surfaces[0], &u0, &u1);
        EXPECT_DOUBLE_EQ(u1 - u0, 1.0);
    }
    const std::string log = progress_.written();
    size_t n = 0;
    // Counts the messages by searching on from one character after the last hit. Four cases must
    // give four; another number means that a case was silent or was reported twice.
    for (size_t at = log.find("Error in processing closed face surface"); at != std::string::npos;
         at = log.find("Error in processing closed face surface", at + 1))
        ++n;
    EXPECT_EQ(n, 4u) << log;
}

}  // namespace
