// The fixes around one kernel body: tolerant modelling of edges and vertices
// with its fallbacks and retries, the kernel's repairs and geometry fixes,
// the analysis of body check faults, and bad input (NaN tolerances, dead
// tags) that must give messages, not crashes.
#include "parasolid/ps_body_fixes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_issues.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// Attribute numbers the tests pass along with the names EDGE_TOL and VERTEX_TOL. The values stored
// under them are gaps in millimetres, while the kernel reads tolerances back in metres.
constexpr int kEdgeTol = 5001;
constexpr int kVertexTol = 5002;

// Each test gets a new GCO block, a new progress file and reset global state, then calls
// build_cube() for the body it works on. Results are checked in two ways: by asking the kernel
// about tags, and by searching the progress file's text through logged().
class PsBodyFixes : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        run_options.report_issues = 0;
        // Runs with report_issues off and before the progress file is open. Tests compare
        // ps_issue_count() with exact values, so nothing may carry over from an earlier test.
        print_ps_issues();
        ps_output_state() = body_builder_output{};
        ps_output_state().xt_output = 1;
        ps_attribute_defs() = PsAttributeDefs{};
        // A failure here skips the test body, but TearDown still runs. It then frees a block_ that
        // was only value-initialised, which is why that member has its braces.
        ASSERT_TRUE(progress_.open("ps_body_fixes_"));
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        run_options.report_issues = 0;
        print_ps_issues();
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        progress_.close();
        // The options are process-wide, so they go back to their defaults here for tests outside
        // this fixture as well.
        reset_run_options(run_options);
        PkTest::TearDown();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    // A 20 mm cube as a kernel body without tolerant modelling; its kernel
    // edges and vertices by GCO id (through their XT_ENTITY_ID).
    void build_cube() {
        cube_ = append_test_cube(&block_, 20.0);
        const int32_t saved = run_options.pstolmodel;
        // Tolerant modelling is off only during the build, so the tolerances the tests measure
        // come from their own calls. The saved value is put back for the functions under test.
        run_options.pstolmodel = 0;
        ASSERT_EQ(brep_to_ps_body(&block_, cube_.solid, &body_), 0) << progress_.written();
        run_options.pstolmodel = saved;
    }
    // Finds the kernel entity of the given type whose XT_ENTITY_ID equals the he_id of the GCO
    // entity. It returns 0 if none matches, so a test can assert a tag above 0 before using it.
    int tag_of(int32_t gco_id, int type) const {
        for (int tag : entities(type))
            if (get_xt_entity_id(tag) == block_.gco_data[gco_id].he_id) return tag;
        return 0;
    }
    // Asks the kernel for the body's entities of one type. The answer is a list that is itself a
    // kernel entity: its tags are copied out, counting from 1, and the list is then deleted. With
    // a count of 0 nothing is read and the vector is empty.
    std::vector<int> entities(int type) const {
        int body = body_, list = 0, count = 0, ifail = 0;
        IDCOEN(&body, &type, &list, &count, &ifail);
        std::vector<int> out(static_cast<size_t>(count > 0 ? count : 0));
        const int start = 1;
        if (count > 0) GTTGLI(&list, &start, &count, out.data(), &ifail);
        DELENT(&list, &ifail);
        return out;
    }

    gco_block block_{};
    TestSolid cube_;
    int body_ = -1;
    TestProgressFile progress_;
};

// Tolerance in metres, so 0.005 mm reads as 5e-6. The value -1, which no tolerance can have,
// stands for a query that failed.
double tolerance_of(int tag) {
    double t = -1;
    int ifail = 0;
    OUTLEN(&tag, &t, &ifail);
    return ifail == 0 ? t : -1;
}

// The lists made here are kernel entities owned by the caller, who removes them with
// delete_entity().
int int_list(const std::vector<int>& values) { return pk_test::list_of(KI_class_integer_list, values); }
int tag_list(const std::vector<int>& values) { return pk_test::list_of(KI_class_tag_list, values); }

// The error code is dropped on purpose of cleaning up: a tag that is already gone does not fail
// the test.
void delete_entity(int tag) {
    int ifail = 0;
    DELENT(&tag, &ifail);
}

}  // namespace

// ---- Tolerant modelling ------------------------------------------------------

TEST_F(PsBodyFixes, EdgeToleranceIsTheFactoredGapRaisedToPstolmin) {
    build_cube();
    const int32_t edge = cube_.edges[3];
    int tag = tag_of(edge, KI_class_edge);
    ASSERT_GT(tag, 0);
    // The gap of 0.0005 mm times the factor 3 is 0.0015 mm, or 1.5e-6 m. That lies below the
    // minimum of 5e-6 m, so the minimum is what the edge gets.
    ASSERT_EQ(add_double_attribute_k_u(block_.gco_data, edge, kEdgeTol, "EDGE_TOL", 0.0005, 'u'), 0);
    run_options.tolm_diags = 1;
    const int before = tag;
    EXPECT_EQ(set_edge_kernel_tolerance(&block_, edge, &tag, 3), 0);
    EXPECT_EQ(tag, before);
    EXPECT_NEAR(tolerance_of(tag), 5e-6, 1e-15);
    EXPECT_TRUE(logged("TOL_MOD : Tolerance 5e-06 applied to PS EDGE tag " + std::to_string(tag)));
}

TEST_F(PsBodyFixes, ARefusedEdgeToleranceStepsDownTowardsTheFactoredGapThenFails) {
    build_cube();
    const int32_t edge = cube_.edges[5];
    int tag = tag_of(edge, KI_class_edge);
    ASSERT_EQ(add_double_attribute_k_u(block_.gco_data, edge, kEdgeTol, "EDGE_TOL", 0.0005, 'u'), 0);
    run_options.tolm_diags = 1;
    // The failure stays armed until the same call is made with code 0, so the first SETLEN and
    // each smaller retry are refused alike.
    pk_layer_fail_call("SETLEN", KI_bad_tolerance);
    EXPECT_EQ(set_edge_kernel_tolerance(&block_, edge, &tag, 3), -1);
    pk_layer_fail_call("SETLEN", 0);
    const std::string log = progress_.written();
    size_t at = log.find("Tolerance 5e-06 applied to PS EDGE");
    ASSERT_NE(at, std::string::npos) << log;
    // Each step closes a quarter of the distance left to the factored gap of 1.5e-6: 5 - 3.5/4 =
    // 4.125, then 4.125 - 2.625/4 = 3.46875, and so on. Searching on from the last match also
    // checks that the steps come in this order.
    for (const char* step : {"4.125e-06", "3.46875e-06", "2.97656e-06", "2.60742e-06"}) {
        const size_t next = log.find(std::string("TOL_MOD : Tolerance ") + step + " applied to EDGE PS tag", at);
        EXPECT_NE(next, std::string::npos) << step << "\n" << log;
        at = next == std::string::npos ? at : next;
    }
    // A fifth step would have been 2.33057e-06.
    EXPECT_EQ(log.find("2.3"), std::string::npos);   // four steps only
}

TEST_F(PsBodyFixes, EdgeTolerancesThatAreNoNumberOrNotPositiveAreLeftAlone) {
    build_cube();
    run_options.tolm_diags = 1;
    // The value 1e-12 is positive, yet it belongs here: a gap that small counts as no gap and is
    // not raised to the minimum.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), -0.01, 0.0, 1e-12,
                             std::numeric_limits<double>::infinity()};
    for (size_t k = 0; k < 5; ++k) {
        const int32_t edge = cube_.edges[k];
        int tag = tag_of(edge, KI_class_edge);
        const double before = tolerance_of(tag);
        ASSERT_EQ(add_double_attribute_k_u(block_.gco_data, edge, kEdgeTol, "EDGE_TOL", values[k], 'u'), 0);
        EXPECT_EQ(set_edge_kernel_tolerance(&block_, edge, &tag, 3), 0) << k;
        EXPECT_EQ(tolerance_of(tag), before) << k;
    }
    // The log gathers the lines of the whole test, so this one check covers the five edges.
    EXPECT_FALSE(logged("TOL_MOD"));
    // Not an edge of the block at all.
    int tag = 5;
    // An id past the end of the block and a negative one both count as nothing to do: the result
    // is 0, not an error.
    EXPECT_EQ(set_edge_kernel_tolerance(&block_, 100000, &tag, 3), 0);
    EXPECT_EQ(set_vertex_kernel_tolerance(&block_, -4, &tag), 0);
}

TEST_F(PsBodyFixes, VertexToleranceIsTheLargerOfItsGapAndPstolminUnlessItHasMore) {
    build_cube();
    const int32_t vertex = cube_.vertices[6];
    int tag = tag_of(vertex, KI_class_vertex);
    ASSERT_GT(tag, 0);
    // Vertices take no factor: 0.01 mm is 1e-5 m, already above the 5e-6 minimum, so it is used as
    // it is.
    ASSERT_EQ(add_double_attribute_k_u(block_.gco_data, vertex, kVertexTol, "VERTEX_TOL", 0.01, 'u'), 0);
    EXPECT_EQ(set_vertex_kernel_tolerance(&block_, vertex, &tag), 0);
    EXPECT_NEAR(tolerance_of(tag), 1e-5, 1e-15);
    // Already larger than the gap: no SETLEN.
    run_options.tolm_diags = 1;
    // The stored gap is edited in place. 0.006 mm is 6e-6 m, above the minimum but below the 1e-5
    // the vertex already has, so only the comparison with the present tolerance can hold back the
    // call.
    block_.gco_data[vertex].attributes->attributes[0].values[0].d = 0.006;
    EXPECT_EQ(set_vertex_kernel_tolerance(&block_, vertex, &tag), 0);
    EXPECT_NEAR(tolerance_of(tag), 1e-5, 1e-15);
    EXPECT_FALSE(logged("TOL_MOD"));
}

TEST_F(PsBodyFixes, ARetryForAFaultToleranceCannotMendChangesNothing) {
    build_cube();
    int mark = 0, ifail = 0;
    ROLSMK(&mark, &ifail);
    ASSERT_EQ(ifail, 0);
    const int kept = int_list({1});   // made after the mark: a roll-back would take it
    const int faces = entities(KI_class_face)[0];
    // A vertex off its edge could be mended by a larger tolerance, a self-intersecting face could
    // not. One fault of the second kind is enough to refuse the retry, and it must do so before
    // any roll-back.
    const int tokens = int_list({KI_fault_vertex_off_edge, KI_fault_face_self_int});
    const int faulty = tag_list({tag_of(cube_.edges[0], KI_class_edge), faces});
    EXPECT_EQ(retry_tolerant_model(tokens, faulty, 2, 6, &block_, 0, 0, 0, 0, nullptr, nullptr, nullptr), -1);
    int count = 0;
    // Reading the list shows whether it still exists: after a roll-back its tag would be dead and
    // ifail would not be 0.
    COLIST(&kept, &count, &ifail);
    EXPECT_EQ(ifail, 0) << "rolled back";
    for (int list : {kept, tokens, faulty}) delete_entity(list);
}

TEST_F(PsBodyFixes, ARetryRollsBackAndAppliesTheLargerFactor) {
    build_cube();
    const int32_t edge = cube_.edges[2];
    int tag = tag_of(edge, KI_class_edge);
    ASSERT_EQ(add_double_attribute_k_u(block_.gco_data, edge, kEdgeTol, "EDGE_TOL", 0.004, 'u'), 0);
    int mark = 0, ifail = 0;
    // The mark must come before the first tolerance is set, so that the roll-back returns to an
    // edge without it.
    ROLSMK(&mark, &ifail);
    ASSERT_EQ(set_edge_kernel_tolerance(&block_, edge, &tag, 3), 0);
    EXPECT_NEAR(tolerance_of(tag), 1.2e-5, 1e-15);
    // Both lists are made after the mark, so a roll-back takes them too. The retry has to read
    // what it needs from them first.
    const int tokens = int_list({KI_fault_vertex_off_edge});
    const int faulty = tag_list({tag});
    std::vector<int> tags = {tag};
    const int32_t ids[1] = {edge};
    EXPECT_EQ(retry_tolerant_model(tokens, faulty, 1, 6, &block_, 1, 0, 0, 1, ids, nullptr, tags.data()), 0);
    // The retry works from the stored gap with its own factor: 0.004 mm times 6 is 0.024 mm, or
    // 2.4e-5 m, where the factor 3 gave 1.2e-5.
    EXPECT_NEAR(tolerance_of(tags[0]), 2.4e-5, 1e-15);
    for (int list : {tokens, faulty}) delete_entity(list);
}

TEST_F(PsBodyFixes, ARefusedRollBackRaisesTheFaultyEntitiesInPlaceAndDeadTagsDoNoHarm) {
    build_cube();
    const int edge = tag_of(cube_.edges[1], KI_class_edge);
    const int face = entities(KI_class_face)[2];
    const int tokens = int_list({KI_fault_vertex_off_edge, KI_fault_edge_off_face, KI_fault_vertex_off_edge});
    // A live edge, a live face and a dead tag, in step with the three tokens. The dead one must
    // cost a message only: the result is still 0 and the edge is still treated.
    const int faulty = tag_list({edge, face, 999999});
    pk_layer_fail_call("ROLBLM", KI_bad_tag);
    EXPECT_EQ(retry_tolerant_model(tokens, faulty, 3, 4, &block_, 0, 0, 0, 0, nullptr, nullptr, nullptr), 0);
    pk_layer_fail_call("ROLBLM", 0);
    EXPECT_TRUE(logged("Error " + std::to_string(KI_bad_tag) + " in roll back for tolerant model processing"));
    EXPECT_TRUE(logged("Edge trace error for vertices"));   // the dead tag
    int vertices[2] = {0, 0};
    {
        // The fault names the edge, but the tolerance goes to its end vertices, so these are
        // fetched from the edge itself. A cube edge has two, which is what the array holds.
        const int type = KI_class_vertex;
        int list = 0, count = 0, ifail = 0;
        IDCOEN(&edge, &type, &list, &count, &ifail);
        const int start = 1;
        GTTGLI(&list, &start, &count, vertices, &ifail);
        DELENT(&list, &ifail);
    }
    EXPECT_NEAR(tolerance_of(vertices[0]), 5e-6, 1e-15);
    EXPECT_NEAR(tolerance_of(vertices[1]), 5e-6, 1e-15);
    for (int list : {tokens, faulty}) delete_entity(list);
}

// ---- Repairs and geometry fixes ------------------------------------------------

TEST_F(PsBodyFixes, AFaceRepairFailingWithASelfIntersectionGivesTwoLinesAndOneIssue) {
    build_cube();
    const std::vector<int> faces = entities(KI_class_face);
    run_options.report_issues = 1;
    pk_layer_fail_call("PK_FACE_repair", KI_face_self_intersects);
    EXPECT_EQ(repair_kernel_faces(1, faces.data()), KI_face_self_intersects);
    pk_layer_fail_call("PK_FACE_repair", 0);
    EXPECT_TRUE(logged("INFO : Face 0 tag " + std::to_string(faces[0]) + " Return code from face repair = 141"));
    EXPECT_TRUE(logged("INFO : Self-intersection in face"));
    // Two log lines belong to one failure, so only one issue is counted.
    EXPECT_EQ(ps_issue_count(), 1);
    run_options.info = 1;
    print_ps_issues();
    EXPECT_TRUE(logged("Repair Face Issue  [")) << progress_.written();
}

TEST_F(PsBodyFixes, WithoutIssueReportingRepairFailuresAreOnlyLogged) {
    build_cube();
    const std::vector<int> faces = entities(KI_class_face);
    pk_layer_fail_call("PK_EDGE_repair", KI_repair_failed);
    pk_layer_fail_call("PK_BODY_repair_shells", KI_repair_failed);
    const std::vector<int> edges = {tag_of(cube_.edges[0], KI_class_edge), tag_of(cube_.edges[1], KI_class_edge)};
    EXPECT_EQ(repair_kernel_edges(2, edges.data()), KI_repair_failed);
    EXPECT_EQ(repair_kernel_shells(body_), KI_repair_failed);
    pk_layer_fail_call("PK_EDGE_repair", 0);
    pk_layer_fail_call("PK_BODY_repair_shells", 0);
    // Looking for the edge with index 1 shows that the loop goes on after the first edge has
    // failed.
    EXPECT_TRUE(logged("INFO : Edge 1 tag " + std::to_string(edges[1]) + " Return code from edge repair = "));
    EXPECT_TRUE(logged("INFO : Body tag " + std::to_string(body_) + " Return code from face repair = "));
    EXPECT_EQ(ps_issue_count(), 0);
    // A count of 0 is refused with -1, whether or not the array pointer is null.
    EXPECT_EQ(repair_kernel_edges(0, nullptr), -1);
    EXPECT_EQ(repair_kernel_faces(0, faces.data()), -1);
    // A sound body repairs without a word.
    EXPECT_EQ(repair_kernel_faces(static_cast<int>(faces.size()), faces.data()), 0);
    EXPECT_EQ(repair_kernel_shells(body_), 0);
}

TEST_F(PsBodyFixes, NoRepairBodiesMakesNoRepairCall) {
    run_options.nocheck = 0;
    run_options.repair_bodies = 0;
    // The armed failures act as a detector: a repair call during the build would leave a "Return
    // code from" line in the log.
    pk_layer_fail_call("PK_EDGE_repair", KI_repair_failed);
    pk_layer_fail_call("PK_FACE_repair", KI_repair_failed);
    build_cube();
    EXPECT_FALSE(logged("Return code from"));
    // The counterpart: with the same failures armed and repairs on, the lines do appear, so their
    // absence above means something. The build itself still returns 0, as failed repairs do not
    // stop it.
    run_options.repair_bodies = 1;
    const TestSolid other = append_test_cube(&block_, 5.0);
    int body = 0;
    ASSERT_EQ(brep_to_ps_body(&block_, other.solid, &body), 0);
    pk_layer_fail_call("PK_EDGE_repair", 0);
    pk_layer_fail_call("PK_FACE_repair", 0);
    EXPECT_TRUE(logged("Return code from edge repair"));
    EXPECT_TRUE(logged("Return code from face repair"));
}

TEST_F(PsBodyFixes, GeometryWithoutProblemsKeepsItsTag) {
    const double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    int line = 0, plane = 0, ifail = 0;
    CRLICU(origin, direction, &line, &ifail);
    ASSERT_EQ(ifail, 0);
    CRPLSU(origin, normal, &plane, &ifail);
    ASSERT_EQ(ifail, 0);
    int tag = line;
    EXPECT_EQ(fix_kernel_curve(&tag), 0);
    EXPECT_EQ(tag, line);
    tag = plane;
    EXPECT_EQ(fix_kernel_surface(&tag), 0);
    EXPECT_EQ(tag, plane);
    EXPECT_FALSE(logged("INFO : Curve"));
    EXPECT_FALSE(logged("INFO : Surface"));
    // A dead tag: the find's code.
    tag = 999999;
    EXPECT_NE(fix_kernel_curve(&tag), 0);
    EXPECT_EQ(tag, 999999);
    EXPECT_NE(fix_kernel_surface(&tag), 0);
    delete_entity(line);
    delete_entity(plane);
}

TEST_F(PsBodyFixes, ACurveWithARepeatedControlPointIsReplacedByItsFix) {
    const int dimension = 3, order = 4, count = 6, knot_count = 10;
    // The third and fourth points are both (0.02, 0, 0), which makes the one degeneracy. Six
    // points of order 4 need 6 + 4 = 10 knots.
    const double points[18] = {0, 0, 0, 0.01, 0.01, 0, 0.02, 0, 0, 0.02, 0, 0, 0.03, 0.01, 0, 0.04, 0, 0};
    const double knots[10] = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    int state = 0, curve = 0, ifail = 0;
    CRBSPC(&dimension, &order, &count, points, knots, &knot_count, &state, &curve, &ifail);
    ASSERT_EQ(ifail, 0);
    run_options.report_issues = 1;
    int tag = curve;
    const int result = fix_kernel_curve(&tag);
    EXPECT_TRUE(logged("INFO : Curve " + std::to_string(curve) + " has 1 degeneracies")) << progress_.written();
    // Either outcome is accepted. A successful fix gives the curve a new tag; a failed one returns
    // -1, leaves the tag as it was and records one issue.
    if (result == 0) {
        EXPECT_NE(tag, curve);
        EXPECT_TRUE(logged("INFO : Degeneracies in curve " + std::to_string(tag) + " repaired"));
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(tag, curve);
        EXPECT_EQ(ps_issue_count(), 1);
    }
}

// ---- Body check fault analysis -------------------------------------------------

class FaultAnalysis : public PsBodyFixes {
protected:
    // Builds the parallel lists the analysis reads, one entry per fault, and the tag table: the
    // body at index 0, six faces from 1, twelve edges from 7. The arguments 1, 6, 7, 12 describe
    // that layout and must change with it. In the tests a result of 10 means the body is kept and
    // 0 that it is not.
    int analyse(const std::vector<int>& tokens, const std::vector<int>& faulty) {
        const int token_list = int_list(tokens);
        const int entity_list = tag_list(faulty);
        const int positions = tag_list(std::vector<int>(tokens.size(), 0));
        std::vector<int> tags = {body_};
        for (int f : entities(KI_class_face)) tags.push_back(f);
        for (int32_t e : cube_.edges) tags.push_back(tag_of(e, KI_class_edge));
        const int result = analyse_body_check_faults(body_, token_list, entity_list, positions,
                                                     static_cast<int>(tokens.size()), &block_, cube_.solid, tags.data(), 1, 6,
                                                     7, 12, cube_.edges.data());
        for (int list : {token_list, entity_list, positions}) delete_entity(list);
        return result;
    }
    int32_t object_surface(int32_t face) const {
        return static_cast<const gco_face*>(block_.gco_data[face].entity)->surfid;
    }
    // Volume in cubic metres, read from the second of the five result lists: 0.02 cubed, or 8e-6,
    // for the cube. It is negative for an inside-out body, which the tests use to tell which way
    // the faces point.
    double volume() const {
        const int one = 1, token = KI_mass_amount;
        const double accuracy = 0.95;
        int lists[5] = {0, 0, 0, 0, 0}, ifail = 0, body = body_;
        MASSPR(&body, &one, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
        double v = 0;
        const int start = 1, count = 1;
        GTRLLI(&lists[1], &start, &count, &v, &ifail);
        for (int list : lists)
            if (list != 0) delete_entity(list);
        return v;
    }
};

TEST_F(FaultAnalysis, FaceFaceFaultsAloneAreDowngraded) {
    build_cube();
    const std::vector<int> faces = entities(KI_class_face);
    const int pair1 = tag_list({faces[0], faces[1]}), pair2 = tag_list({faces[2], faces[3]});
    EXPECT_EQ(analyse({KI_fault_face_check_failed, KI_fault_face_face}, {pair1, pair2}), 10);
    EXPECT_TRUE(logged("Error - face - face checking problem - may be ok"));
    EXPECT_TRUE(logged("Error - face - face inconsistency"));
    // The index counts the body's faces from 0, so faces[2] and faces[3] give 2 and 3.
    EXPECT_TRUE(logged(" face tags " + std::to_string(faces[2]) + " " + std::to_string(faces[3]) + "    index  2  3"))
        << progress_.written();
    EXPECT_TRUE(logged("Errors may be incorrect - downgraded to warning"));
    EXPECT_TRUE(logged("Solid will be created"));
    delete_entity(pair1);
    delete_entity(pair2);
}

TEST_F(FaultAnalysis, AnyOtherFaultKeepsNoBody) {
    build_cube();
    const std::vector<int> faces = entities(KI_class_face);
    const int pair = tag_list({faces[0], faces[1]});
    const int edge = tag_of(cube_.edges[4], KI_class_edge);
    // The first fault alone would be downgraded; the second one, of another kind, takes that away
    // for the whole body.
    EXPECT_EQ(analyse({KI_fault_face_check_failed, KI_fault_vertex_off_edge}, {pair, edge}), 0);
    EXPECT_TRUE(logged("Vertex not on curve - edge tag " + std::to_string(edge)));
    EXPECT_TRUE(logged("    gco edge id " + std::to_string(cube_.edges[4]) + " "));
    EXPECT_FALSE(logged("downgraded"));
    // A token without a text of its own is logged by its number and counts as a real fault.
    EXPECT_EQ(analyse({13999}, {0}), 0);
    EXPECT_TRUE(logged("CHCKEN error 13999 "));
    delete_entity(pair);
}

TEST_F(FaultAnalysis, AnInsideOutBodyAloneIsTurnedAndThenMeshesWithOutwardNormals) {
    build_cube();
    int body = body_, ifail = 0;
    NEGENT(&body, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_LT(volume(), 0);
    EXPECT_EQ(analyse({KI_fault_inside_out}, {body_}), 10);
    EXPECT_TRUE(logged("Body is inside out - tag " + std::to_string(body_)));
    EXPECT_TRUE(logged("volume -0.0000080000"));
    EXPECT_TRUE(logged("Body faces reversed"));
    EXPECT_NEAR(volume(), 8e-6, 1e-12);

    pk_layer::FacetBody mesh;
    ASSERT_EQ(pk_layer::pk_facet_body(body_, pk_layer::FacetOptions{}, &mesh), 0);
    ASSERT_EQ(mesh.faces.size(), 6u);
    const double centre = 0.01;   // the cube's centre, metres, in each coordinate
    for (const pk_layer::FacetFace& face : mesh.faces)
        for (size_t n = 0; n + 2 < face.nodes.size(); n += 3) {
            double outward = 0;
            // The centre lies inside the cube, so the vector from it to a node has a component of
            // 0.01 along an outward normal and -0.01 along an inward one. The sign of the sum is
            // therefore enough.
            for (int k = 0; k < 3; ++k) outward += face.normals[n + k] * (face.nodes[n + k] - centre);
            EXPECT_GT(outward, 0);
        }
}

TEST_F(FaultAnalysis, AnInsideOutFaultOfAPositiveBodyIsIgnoredAndTwoAreNotLookedInto) {
    build_cube();
    run_options.writeents = 1;
    EXPECT_EQ(analyse({KI_fault_inside_out}, {body_}), 10);
    EXPECT_TRUE(logged("Volume ok - error ignored"));
    // Two faults are not handled as the lone inside-out case, even when both are of that kind: no
    // body is kept, and the volume below shows that it was not turned.
    EXPECT_EQ(analyse({KI_fault_inside_out, KI_fault_inside_out}, {body_, body_}), 0);
    EXPECT_NEAR(volume(), 8e-6, 1e-12);
}

TEST_F(FaultAnalysis, DeadTagsAndBadListsGiveMessagesNotCrashes) {
    build_cube();
    EXPECT_EQ(analyse({KI_fault_vertex_off_edge, KI_fault_vertex_off_face, KI_fault_edge_off_face,
                       KI_fault_bad_loops, KI_fault_no_vertex_at_pole, KI_fault_invalid_geometry,
                       KI_fault_face_face},
                      {999999, 888888, 777777, 666666, 555555, 444444, 333333}),
              0);
    EXPECT_TRUE(logged("Edge trace error for vertices"));
    EXPECT_TRUE(logged(" cannot get face tags "));
    // Lists that are not lists: nothing is read.
    std::vector<int> tags(20, 0);
    EXPECT_EQ(analyse_body_check_faults(body_, 999999, 999998, 999997, 3, &block_, cube_.solid, tags.data(), 1, 6,
                                        7, 12, cube_.edges.data()),
              0);
    // With no faults there is nothing against the body, so the result is 10, and the null arrays
    // are not needed.
    EXPECT_EQ(analyse_body_check_faults(body_, 0, 0, 0, 0, &block_, cube_.solid, nullptr, 0, 0, 0, 0, nullptr), 10);
}

TEST_F(FaultAnalysis, FaceFaceCheckProblemsNameTheSurfacesAndALongLabelIsLeftOut) {
    build_cube();
    run_options.writeents = 1;
    const std::vector<int> faces = entities(KI_class_face);
    const int pair = tag_list({faces[0], faces[2]});
    // The label is a global pointer, so it is saved and put back for later tests.
    const char* saved = entity_id_label;
    entity_id_label = "a label of 25 characters";
    ASSERT_GE(std::strlen(entity_id_label), 20u);
    EXPECT_EQ(analyse({KI_fault_face_check_failed}, {pair}), 10);
    entity_id_label = saved;
    // Expects the kernel's faces in the order of cube_.faces, so that faces[0] and faces[2] lead
    // to these two surfaces.
    const int32_t s0 = object_surface(cube_.faces[0]), s2 = object_surface(cube_.faces[2]);
    EXPECT_TRUE(logged("Surfaces id " + std::to_string(s0) + " " + std::to_string(s2) + "  origid " +
                       std::to_string(block_.gco_data[s0].he_id) + ", " + std::to_string(block_.gco_data[s2].he_id)))
        << progress_.written();
    EXPECT_FALSE(logged("a label of 25"));
    // The cube's faces 0 and 2 share an edge: its mid point.
    EXPECT_TRUE(logged(" edge mid point "));
    delete_entity(pair);
}

TEST_F(FaultAnalysis, DebugPrintFaceGivesTheTolerancesAroundAFaultyFace) {
    build_cube();
    run_options.debug = 1;
    const std::vector<int> faces = entities(KI_class_face);
    add_double_attribute_k_u(block_.gco_data, cube_.edges[0], kEdgeTol, "EDGE_TOL", 0.25, 'u');
    // The position is in metres, the log line in millimetres: 0.01 appears as 10.000000000.
    const double position[3] = {0.01, 0.0, 0.01};
    std::vector<int> tags = {body_};
    for (int f : faces) tags.push_back(f);
    for (int32_t e : cube_.edges) tags.push_back(tag_of(e, KI_class_edge));
    // The debug option alone prints nothing; DEBUG_PRINT_FACE must be set as well, which the
    // second call shows.
    print_fault_face(faces[0], position, &block_, cube_.solid, tags.data(), 1, 6, 7, 12, cube_.edges.data());
    EXPECT_FALSE(logged("Debug face info"));
    setenv("DEBUG_PRINT_FACE", "1", 1);
    print_fault_face(faces[0], position, &block_, cube_.solid, tags.data(), 1, 6, 7, 12, cube_.edges.data());
    unsetenv("DEBUG_PRINT_FACE");
    EXPECT_TRUE(logged("Debug face info for face " + std::to_string(cube_.faces[0])));
    EXPECT_TRUE(logged(" in region of X 10.000000000 Y 0.000000000 Z 10.000000000"));
    EXPECT_TRUE(logged("   Edge tag "));
    EXPECT_TRUE(logged("      Vertex tag "));
}

// The repairs run whenever repairs are on, in the default nocheck mode as
// with the check: every edge, every face, then the shells.
TEST_F(PsBodyFixes, NocheckRunsEveryRepair) {
    ASSERT_EQ(run_options.nocheck, 1);
    pk_layer_fail_call("PK_EDGE_repair", KI_repair_failed);
    pk_layer_fail_call("PK_FACE_repair", KI_repair_failed);
    pk_layer_fail_call("PK_BODY_repair_shells", KI_repair_failed);
    build_cube();
    pk_layer_fail_call("PK_EDGE_repair", 0);
    pk_layer_fail_call("PK_FACE_repair", 0);
    pk_layer_fail_call("PK_BODY_repair_shells", 0);
    // Indices count from 0, so edge 11 and face 5 are the last of twelve and six. Finding them
    // shows that failures end neither loop.
    EXPECT_TRUE(logged("INFO : Edge 11 tag ")) << progress_.written();
    EXPECT_TRUE(logged("INFO : Face 5 tag ")) << progress_.written();
    EXPECT_TRUE(logged("INFO : Body tag " + std::to_string(body_) + " Return code from face repair = ")) << progress_.written();
}
