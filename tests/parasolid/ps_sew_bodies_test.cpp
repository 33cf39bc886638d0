// Sewing of sheet bodies: squares in a row sewn in one batch or in chopped
// batches (the batch lines, the pass-through of a last lone body, the mode
// that says more than one batch ran), the iterations of the options, the six
// sheets of a box made one solid, wire assemblies appended once after the
// bodies, tags that are not bodies, repeated tags, sewing switched off, a
// kernel failure in a later batch rolled back (with classic and PK marks)
// and without a mark, the error callbacks put back, and the problem dump.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_sew_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace ps_sew_bodies_test {

// Environment variables of the sewing, put back after each test.
class SewEnvironment {
public:
    SewEnvironment() {
        for (const char* name : {"KW_SEW_CHOP", "KW_SEW_DEL_DUPL", "KWL_DEBUG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
    }
    ~SewEnvironment() {
        for (const Saved& s : saved_) {
            if (s.set) setenv(s.name, s.value.c_str(), 1);
            else unsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

class PsSewBodies : public PsGeometryTest {
protected:
    void SetUp() override {
        PsGeometryTest::SetUp();
        saved_ = run_options;
        run_options.debug = 1;
        run_options.info = 1;
        run_options.writeents = 1;
        run_options.screenprint = 0;
        run_options.pssew = 260198;
        run_options.pssew_tol = -1;
        run_options.sew_increm = -1;
        run_options.split_brep = 0;
        error_counter = 0;
        reset_ps_sew_session_kind();
    }
    void TearDown() override {
        pk_layer_fail_call("ROLSMK", 0);
        PK_ERROR_frustrum_t none{};
        PK_ERROR_register_callbacks(none);
        run_options = saved_;
        error_counter = 0;
        reset_ps_sew_session_kind();
        PsGeometryTest::TearDown();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    int count_logged(const std::string& text) const { return static_cast<int>(count_occurrences(log(), text)); }

    // A sheet body of the square [x, x + side] x [y, y + side] at height z
    // (model millimetres, which the layer keeps as they are).
    static int square_sheet(double x, double side = 1.0, double y = 0.0, double z = 0.0) {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x, y, z), gp_Pnt(x + side, y, z), gp_Pnt(x + side, y + side, z),
                                           gp_Pnt(x, y + side, z), true);
        BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
        int body = 0;
        EXPECT_EQ(pk_layer::import_shape(face.Face(), KI_body_sheet, nullptr, &body), KI_no_errors);
        return body;
    }
    // n unit squares in a row along x: one sheet once sewn.
    static std::vector<int> squares_in_a_row(int n) {
        std::vector<int> tags;
        for (int i = 0; i < n; ++i) tags.push_back(square_sheet(i));
        return tags;
    }
    // A wire body of one line edge.
    static int wire_body(double x) {
        BRepBuilderAPI_MakeEdge edge(gp_Pnt(x, 5, 0), gp_Pnt(x + 1, 5, 0));
        int body = 0;
        EXPECT_EQ(pk_layer::import_shape(edge.Edge(), KI_body_wire, nullptr, &body), KI_no_errors);
        return body;
    }
    // An assembly holding the body.
    static int assembly_of(int body) {
        int assembly_class = 5051, assembly = 0, ifail = -1;
        CREASS(&assembly_class, &assembly, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        int instance_class = 5071, transform = 0, instance = 0;
        CREINS(&assembly, &body, &instance_class, &transform, &instance, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        return assembly;
    }
    static int body_type(int tag) { return pk_test::body_type_code(tag); }
    static int face_count(int tag) { return pk_test::body_face_count(tag); }
    static bool live(int tag) {
        PK_CLASS_t c = 0;
        return PK_ENTITY_ask_class(tag, &c) == KI_no_errors;
    }
    // Every tag live and listed once.
    static void expect_live_and_unique(const std::vector<int>& tags) {
        std::set<int> seen;
        for (int tag : tags) {
            EXPECT_TRUE(live(tag)) << "dead tag " << tag;
            EXPECT_TRUE(seen.insert(tag).second) << "tag listed twice " << tag;
        }
    }
    static int total_faces(const std::vector<int>& tags) {
        int n = 0;
        for (int tag : tags) n += std::max(0, face_count(tag));
        return n;
    }

    SewEnvironment environment_;

private:
    RunOptions saved_{};
};

TEST_F(PsSewBodies, TwoSquaresInOneBatchBecomeOneSheet) {
    std::vector<int> tags = squares_in_a_row(2);
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(body_type(tags[0]), KI_body_sheet);
    EXPECT_EQ(face_count(tags[0]), 2);
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    EXPECT_TRUE(logged("INFO : ntags = 2, nsew = 2, nassm = 0\n")) << log();
    EXPECT_TRUE(logged("INFO : Entities Created : 2 Bodies\n")) << log();
    EXPECT_TRUE(logged("INFO : Open Solid with more than one face successfully translated separately\n"));
    EXPECT_TRUE(logged("INFO : Invoking Parasolid Sewing - tolerance = 0.0001 metres\n"));
    EXPECT_TRUE(logged("INFO :   Incremental Parasolid Sewing -  Num iterations = 5\n"));
    EXPECT_TRUE(logged("INFO : Sewing 2 ents from sew_bodies[0]\n"));
    EXPECT_TRUE(logged("INFO : SEWING : After: 1 Sewn ; 0 Unsewn ; 0 Problems\n")) << log();
    EXPECT_TRUE(logged("INFO : Sewing in PS environment (0)\n")) << log();
    EXPECT_EQ(error_counter, 0);
}

TEST_F(PsSewBodies, SituationOfAFailedBrepSolid) {
    std::vector<int> tags = squares_in_a_row(2);
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(1, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Failed Brep Solid with ALL faces successfully translated separately\n")) << log();
    tags = squares_in_a_row(2);
    ASSERT_EQ(sew_ps_bodies(1, 3, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Failed Brep Solid with NOT ALL faces successfully translated separately\n")) << log();
}

// 263 bodies chopped in the default five batches: five of 52 and a last of
// 3; the mode says more than one batch ran, and the batch results sew into
// one sheet in mode 3.
TEST_F(PsSewBodies, ChoppedSewingOf263BodiesRunsSixBatches) {
    std::vector<int> tags = squares_in_a_row(263);
    int mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    for (int start : {0, 52, 104, 156, 208})
        EXPECT_TRUE(logged("INFO : Sewing 52 ents from sew_bodies[" + std::to_string(start) + "]\n")) << start;
    EXPECT_TRUE(logged("INFO : Sewing 3 ents from sew_bodies[260]\n")) << log();
    EXPECT_EQ(count_logged(" ents from sew_bodies["), 6);
    EXPECT_FALSE(logged("single batch"));
    EXPECT_EQ(mode, PS_SEW_CHOPPED_RAN);
    ASSERT_EQ(tags.size(), 6u);
    expect_live_and_unique(tags);
    EXPECT_EQ(total_faces(tags), 263);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(face_count(tags[k]), 52);
    EXPECT_EQ(face_count(tags[5]), 3);

    mode = PS_SEW_FINAL;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    EXPECT_TRUE(logged("INFO : Sewing 6 ents from sew_bodies[0]\n"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(face_count(tags[0]), 263);
    EXPECT_EQ(body_type(tags[0]), KI_body_sheet);
    EXPECT_EQ(mode, PS_SEW_FINAL);
}

// 261 bodies: five batches of 52, then the one body left passes through as
// it is.
TEST_F(PsSewBodies, ChoppedSewingOf261BodiesPassesTheLastOneThrough) {
    std::vector<int> tags = squares_in_a_row(261);
    const int last = tags.back();
    int mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    EXPECT_EQ(count_logged(" ents from sew_bodies["), 5);
    EXPECT_TRUE(logged("INFO : Sewing 52 ents from sew_bodies[208]\n"));
    EXPECT_FALSE(logged("from sew_bodies[260]"));
    EXPECT_EQ(mode, PS_SEW_CHOPPED_RAN);
    ASSERT_EQ(tags.size(), 6u);
    EXPECT_EQ(tags.back(), last);
    EXPECT_EQ(face_count(last), 1);
    expect_live_and_unique(tags);
    EXPECT_EQ(total_faces(tags), 261);
}

// Fewer than 50 bodies a batch: one batch, and the mode stays 1.
TEST_F(PsSewBodies, TwelveBodiesInModeOneSewInOneBatch) {
    setenv("KW_SEW_CHOP", "5", 1);
    std::vector<int> tags = squares_in_a_row(12);
    int mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    EXPECT_TRUE(logged("INFO : Re-try sew of 12 bodies in a single batch\n")) << log();
    EXPECT_TRUE(logged("INFO : Sewing 12 ents from sew_bodies[0]\n"));
    EXPECT_EQ(count_logged(" ents from sew_bodies["), 1);
    EXPECT_EQ(mode, PS_SEW_CHOPPED);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(face_count(tags[0]), 12);
}

// The limit of the single batch: 100 bodies in two batches is exactly 50 a
// batch (chopped), 99 is below (one batch).
TEST_F(PsSewBodies, SingleBatchLimitIsFiftyBodiesABatch) {
    setenv("KW_SEW_CHOP", "2", 1);
    std::vector<int> tags = squares_in_a_row(100);
    int mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Sewing 50 ents from sew_bodies[50]\n")) << log();
    EXPECT_EQ(mode, PS_SEW_CHOPPED_RAN);
    EXPECT_EQ(tags.size(), 2u);

    tags = squares_in_a_row(99);
    mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Re-try sew of 99 bodies in a single batch\n")) << log();
    EXPECT_EQ(mode, PS_SEW_CHOPPED);
    EXPECT_EQ(tags.size(), 1u);
}

// KW_SEW_CHOP 0 counts as one batch (so does a negative value): 60 bodies
// are then 50 or more a batch and sew in one batch of all.
TEST_F(PsSewBodies, ChopOfZeroCountsAsOneBatch) {
    for (const char* chop : {"0", "-3"}) {
        setenv("KW_SEW_CHOP", chop, 1);
        std::vector<int> tags = squares_in_a_row(60);
        int mode = PS_SEW_CHOPPED;
        ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << chop;
        EXPECT_EQ(mode, PS_SEW_CHOPPED) << chop;
        ASSERT_EQ(tags.size(), 1u) << chop;
        EXPECT_EQ(face_count(tags[0]), 60);
    }
    EXPECT_EQ(count_logged("INFO : Sewing 60 ents from sew_bodies[0]\n"), 2) << log();
    EXPECT_FALSE(logged("single batch"));
}

// Modes 0 and 3 sew every body in one batch whatever KW_SEW_CHOP says.
TEST_F(PsSewBodies, ModesZeroAndThreeSewOneBatch) {
    setenv("KW_SEW_CHOP", "2", 1);
    for (int m : {PS_SEW_ONE_BATCH, PS_SEW_FINAL}) {
        std::vector<int> tags = squares_in_a_row(100);
        int mode = m;
        ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
        EXPECT_EQ(mode, m);
        EXPECT_EQ(tags.size(), 1u);
    }
    EXPECT_EQ(count_logged("INFO : Sewing 100 ents from sew_bodies[0]\n"), 2) << log();
}

TEST_F(PsSewBodies, IterationsFollowSewIncrem) {
    struct Row {
        int sew_increm;  // the run option's value
        const char* line;  // the iteration line, or null for none
    };
    const Row rows[] = {
        {-1, "Num iterations = 5\n"},  // not given, or given without a number
        {0, nullptr},                   // no_sew_increm, or sew_increm 1
        {7, "Num iterations = 7\n"},
    };
    for (const Row& row : rows) {
        run_options.sew_increm = row.sew_increm;
        const size_t before = log().size();
        std::vector<int> tags = squares_in_a_row(2);
        int mode = PS_SEW_ONE_BATCH;
        ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
        const std::string text = log().substr(before);
        EXPECT_TRUE(text.find("Invoking Parasolid Sewing") != std::string::npos);
        if (row.line != nullptr) {
            EXPECT_NE(text.find(row.line), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("Incremental Parasolid Sewing"), std::string::npos) << text;
        }
        EXPECT_EQ(tags.size(), 1u);
    }
}

// The pssew value is millimetres: 0.5 mm sews squares 0.3 mm apart, the
// default 0.1 mm does not.
TEST_F(PsSewBodies, ToleranceComesFromPssew) {
    std::vector<int> tags = {square_sheet(0), square_sheet(1.3)};
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, 99.0), 0);
    EXPECT_EQ(tags.size(), 2u);
    run_options.pssew_tol = 0.5;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Invoking Parasolid Sewing - tolerance = 0.0005 metres\n")) << log();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(face_count(tags[0]), 2);
}

TEST_F(PsSewBodies, SixSheetsOfABoxBecomeOneSolid) {
    BRepPrimAPI_MakeBox box(10, 20, 30);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box.Shape(), TopAbs_FACE, faces);
    std::vector<int> tags;
    for (int i = 1; i <= faces.Extent(); ++i) {
        int body = 0;
        ASSERT_EQ(pk_layer::import_shape(BRepBuilderAPI_MakeFace(TopoDS::Face(faces(i))).Face(), KI_body_sheet,
                                         nullptr, &body),
                  KI_no_errors);
        tags.push_back(body);
    }
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(1, 0, &tags, &mode, -1), 0) << log();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(body_type(tags[0]), KI_body_solid);
    EXPECT_EQ(face_count(tags[0]), 6);
}

// One body and any number of assemblies: nothing is sewn, the list stays.
TEST_F(PsSewBodies, OneBodyWithAssembliesIsReturnedUnchanged) {
    const int body = square_sheet(0);
    const std::vector<int> given = {assembly_of(wire_body(0)), body, assembly_of(wire_body(3))};
    std::vector<int> tags = given;
    int mode = PS_SEW_CHOPPED;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_EQ(tags, given);
    EXPECT_EQ(mode, PS_SEW_CHOPPED);
    EXPECT_TRUE(logged("INFO : ntags = 3, nsew = 1, nassm = 2\n")) << log();
    EXPECT_TRUE(logged("INFO : Entities Created : 1 Body : 2 Wire Assemblies\n")) << log();
    EXPECT_FALSE(logged("Invoking Parasolid Sewing"));
}

// Assemblies come once after the sewn and unsewn bodies, in their order.
TEST_F(PsSewBodies, AssembliesAreAppendedOnceAfterTheBodies) {
    const int a1 = assembly_of(wire_body(0));
    const int a2 = assembly_of(wire_body(3));
    const int apart = square_sheet(50);  // meets no other square: unsewn
    std::vector<int> tags = {a1, square_sheet(0), a2, apart, square_sheet(1)};
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(face_count(tags[0]), 2);  // the sewn sheet
    EXPECT_EQ(tags[1], apart);          // the unsewn one
    EXPECT_EQ(tags[2], a1);
    EXPECT_EQ(tags[3], a2);
    EXPECT_TRUE(logged("INFO : Entities Created : 3 Bodies : 2 Wire Assemblies\n")) << log();
    EXPECT_TRUE(logged("INFO : SEWING : After: 1 Sewn ; 1 Unsewn ; 0 Problems\n")) << log();
}

// Tags that are neither bodies nor assemblies (a point, a stale tag, 0)
// stay when nothing is sewn and are left out when sewing runs.
TEST_F(PsSewBodies, TagsThatAreNotBodies) {
    double at[3] = {0, 0, 0};
    int point = 0, ifail = -1;
    CRCAPO(at, &point, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    int stale = square_sheet(20);
    DELENT(&stale, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int body = square_sheet(0);
    std::vector<int> tags = {point, body, stale, 0};
    const std::vector<int> given = tags;
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_EQ(tags, given);
    EXPECT_TRUE(logged("DEBUG : ENENTY on pstags[0] (" + std::to_string(point) + "), returns ifail=0, ntypes= 2\n"))
        << log();
    EXPECT_TRUE(logged("       types[1] = 2001\n"));
    EXPECT_TRUE(logged("DEBUG : ENENTY on pstags[2] (" + std::to_string(stale) + "), returns ifail=22, ntypes= 0\n"))
        << log();

    tags = {point, square_sheet(0), stale, square_sheet(1), 0};
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(face_count(tags[0]), 2);
}

// A body listed twice is sewn once and comes back once.
TEST_F(PsSewBodies, RepeatedBodyIsSewnOnce) {
    const int a = square_sheet(0), b = square_sheet(1), c = square_sheet(40);
    std::vector<int> tags = {a, b, a, c, c};
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    ASSERT_EQ(tags.size(), 2u);
    expect_live_and_unique(tags);
    EXPECT_EQ(total_faces(tags), 3);
    EXPECT_TRUE(logged("INFO : ntags = 5, nsew = 3, nassm = 0\n")) << log();
}

TEST_F(PsSewBodies, SewingOffLeavesTheList) {
    const std::vector<int> given = squares_in_a_row(3);
    int mode = PS_SEW_ONE_BATCH;
    run_options.pssew = 0;  // nosew
    std::vector<int> tags = given;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_EQ(tags, given);
    run_options.pssew = 260198;
    run_options.split_brep = 1;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_EQ(tags, given);
    EXPECT_FALSE(logged("Invoking Parasolid Sewing"));
    EXPECT_TRUE(logged("INFO : Entities Created : 3 Bodies\n"));
}

TEST_F(PsSewBodies, EmptyListAndNullArguments) {
    std::vector<int> tags;
    int mode = PS_SEW_ONE_BATCH;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), -1);
    EXPECT_TRUE(tags.empty());
    EXPECT_FALSE(logged("Entities Created"));
    EXPECT_EQ(sew_ps_bodies(0, 0, nullptr, &mode, -1), -1);
    tags = squares_in_a_row(2);
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, nullptr, -1), -1);
    EXPECT_EQ(tags.size(), 2u);
}

// A kernel failure in the third of six batches (a wire body, which the
// sewing does not take, among its bodies): the session goes back to the
// mark, so the bodies of the first two batches are live again, the list
// comes back as it came, the mode becomes 0 and the error counter 1.
TEST_F(PsSewBodies, FailureInALaterBatchRollsBackAndRestoresTheList) {
    std::vector<int> tags = squares_in_a_row(263);
    tags[130] = wire_body(130);
    const std::vector<int> given = tags;
    int mode = PS_SEW_CHOPPED;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    EXPECT_EQ(tags, given);
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    EXPECT_EQ(error_counter, 1);
    EXPECT_TRUE(logged("Error " + std::to_string(KI_wrong_class) + " in attempting to sew bodies\n")) << log();
    EXPECT_TRUE(logged("INFO : Sewing 52 ents from sew_bodies[104]\n"));
    EXPECT_FALSE(logged("from sew_bodies[156]"));
    expect_live_and_unique(tags);
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i == 130) continue;
        EXPECT_EQ(face_count(tags[i]), 1) << i;
    }
}

// In mode 0 the failure leaves the list empty (the caller retries from its
// own copy) and every body as it was.
TEST_F(PsSewBodies, FailureInModeZeroLeavesNoTags) {
    const std::vector<int> given = {square_sheet(0), wire_body(0), square_sheet(1)};
    std::vector<int> tags = given;
    int mode = PS_SEW_ONE_BATCH;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), -1);
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    EXPECT_EQ(error_counter, 0);
    expect_live_and_unique(given);
}

// Mode 3 failure: the batch results come back.
TEST_F(PsSewBodies, FailureInModeThreeRestoresTheList) {
    const std::vector<int> given = {square_sheet(0), wire_body(0), square_sheet(1)};
    std::vector<int> tags = given;
    int mode = PS_SEW_FINAL;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_EQ(tags, given);
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    EXPECT_EQ(error_counter, 1);
}

// An "NX/JT environment" session (ROLSMK refused) uses PK marks: the same
// failure rolls back through PK_MARK_goto.
TEST_F(PsSewBodies, PkMarksInAnNxSession) {
    pk_layer_fail_call("ROLSMK", KI_internal_failure);
    std::vector<int> tags = squares_in_a_row(263);
    tags[200] = wire_body(200);
    const std::vector<int> given = tags;
    int mode = PS_SEW_CHOPPED;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Sewing in NX/JT environment (" + std::to_string(KI_internal_failure) + ")\n")) << log();
    EXPECT_FALSE(logged("roll back mark"));
    EXPECT_EQ(tags, given);
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    expect_live_and_unique(tags);
}

// Without a usable mark the earlier batches stay sewn: the list holds their
// results, the bodies from the failed batch on and the assemblies, every
// tag live and once.
TEST_F(PsSewBodies, FailureWithoutAMarkKeepsWhatWasSewn) {
    std::vector<int> probe = squares_in_a_row(2);
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &probe, &mode, -1), 0);  // probes: PS environment
    pk_layer_fail_call("ROLSMK", KI_internal_failure);
    std::vector<int> tags = squares_in_a_row(263);
    tags[130] = wire_body(130);
    const int assembly = assembly_of(wire_body(500));
    tags.push_back(assembly);
    mode = PS_SEW_CHOPPED;
    EXPECT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0);
    EXPECT_TRUE(logged("INFO : Entities Created : 263 Bodies : 1 Wire Assembly\n")) << log();
    EXPECT_TRUE(logged("Error " + std::to_string(KI_internal_failure) +
                       " in attempting to set a roll back mark in sew bodies\n"))
        << log();
    EXPECT_EQ(mode, PS_SEW_ONE_BATCH);
    EXPECT_EQ(error_counter, 1);
    ASSERT_EQ(tags.size(), 2u + 159u + 1u);
    EXPECT_EQ(face_count(tags[0]), 52);
    EXPECT_EQ(face_count(tags[1]), 52);
    EXPECT_EQ(tags.back(), assembly);
    expect_live_and_unique(tags);
}

// A registered error handler is not called during the sewing and is back
// after it.
int handler_calls = 0;
PK_ERROR_code_t count_handler_call(PK_ERROR_sf_t*) {
    ++handler_calls;
    return 0;
}

TEST_F(PsSewBodies, ErrorCallbacksAreSuspendedAndPutBack) {
    PK_ERROR_frustrum_t handler{};
    handler.handler_fn = count_handler_call;
    ASSERT_EQ(PK_ERROR_register_callbacks(handler), KI_no_errors);
    handler_calls = 0;
    std::vector<int> tags = {square_sheet(0), wire_body(0), square_sheet(1)};
    int mode = PS_SEW_FINAL;
    sew_ps_bodies(0, 0, &tags, &mode, -1);
    EXPECT_EQ(handler_calls, 0);
    PK_ERROR_frustrum_t now{};
    ASSERT_EQ(PK_ERROR_ask_callbacks(&now), KI_no_errors);
    EXPECT_EQ(now.handler_fn, &count_handler_call);
}

// With KWL_DEBUG the problem groups are dumped: three squares meeting along
// one edge (two flat, one standing) give a group of more than two sheets.
TEST_F(PsSewBodies, ProblemGroupsAreDumpedWithKwlDebug) {
    setenv("KWL_DEBUG", "1", 1);
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(1, 1, 1), gp_Pnt(1, 0, 1), true);
    int standing = 0;
    ASSERT_EQ(pk_layer::import_shape(BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face(), KI_body_sheet, nullptr,
                                     &standing),
              KI_no_errors);
    std::vector<int> tags = {square_sheet(0), square_sheet(1), standing};
    int mode = PS_SEW_ONE_BATCH;
    ASSERT_EQ(sew_ps_bodies(0, 0, &tags, &mode, -1), 0) << log();
    expect_live_and_unique(tags);
    EXPECT_TRUE(logged("(More than 2 sheets meet along a common edge), nedges = ")) << log();
    EXPECT_TRUE(logged("INFO : problem group 0, type = 18061")) << log();
    EXPECT_TRUE(logged(" edge vertex coords (1.000000 ")) << log();
}

}  // namespace ps_sew_bodies_test
