// The pre-write fix phase: off by default, faces without edge data dropped,
// rejected solids broken into single-face solids in their detail, and the
// records of rejected solids for the part builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/face_domains.h"
#include "repair/solid_validation.h"
#include "jt/part_builder.h"
#include "jt/structure_writers.h"
#include "postread/solid_sewing.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"
#include "support/sew_test_faces.h"

namespace {

int32_t rejected_solid = -1;
// A nonzero result means rejected. Solids with other ids pass, so single-face solids made from the
// rejected one are not refused in their turn.
int reject_one_solid(gco_block*, int32_t solid_id) { return solid_id == rejected_solid ? 1 : 0; }

class FixPhaseTest : public PostReadTest {
protected:
    // no_fixup is left as the base fixture has it: the first test relies on that value, the tests
    // that need the phase set it to 0 themselves.
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        write_status = 0;
        fix_phase_validator = validate_solid;
        rejected_solid = -1;
    }
    // The two record arrays are malloc memory held by globals, so they outlive a test. Freeing
    // them is not enough: pointer and count are cleared too, or the next test would see a count
    // for memory that is gone.
    void TearDown() override {
        fix_phase_validator = validate_solid;
        write_status = 0;
        std::free(invalid_solid_face_groups);
        invalid_solid_face_groups = nullptr;
        invalid_solid_face_groups_count = 0;
        std::free(invalid_solid_members);
        invalid_solid_members = nullptr;
        invalid_solid_members_count = 0;
        PostReadTest::TearDown();
    }
    TestBlock b;
    gco_block* blk() { return &b.block; }

    // A detail holding the members, named by a TAG.
    int32_t add_detail(const std::vector<int32_t>& members, const char* tag) {
        const int32_t id = b.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()));
        if (tag) set_tag_attribute(b.slots(), id, tag);
        // Members get usage 'g', the mark that the broken-up solids are later expected to carry as
        // well.
        for (const int32_t m : members) b.slots()[m].header->usage = 'g';
        return id;
    }
    // A closed tetrahedron sewn from four loose triangles.
    int32_t add_tetrahedron() {
        const SewPoint p0{0, 0, 0}, p1{10, 0, 0}, p2{0, 10, 0}, p3{0, 0, 10};
        // The corners are ordered so that the four normals point outwards and neighbours run along
        // their shared edge in opposite directions: the first triangle goes p1 to p0, the second
        // p0 to p1.
        std::vector<int32_t> faces{append_sew_face(blk(), {p0, p2, p1}), append_sew_face(blk(), {p0, p1, p3}),
                                   append_sew_face(blk(), {p0, p3, p2}), append_sew_face(blk(), {p1, p2, p3})};
        std::vector<int32_t> bodies{append_sew_solid(blk(), faces)};
        int32_t count = 1;
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The
        // caller has to check for the -1 that an empty result gives.
        EXPECT_EQ(sew_solids(blk(), bodies, &count, 0.1), 0);
        EXPECT_EQ(count, 1);
        return bodies.empty() ? -1 : bodies[0];
    }
    const detail* detail_of(int32_t id) { return static_cast<const detail*>(b.slots()[id].entity); }
};

TEST_F(FixPhaseTest, OffByDefaultItOnlySaysSo) {
    const TestSolid cube = append_test_cube(blk(), 10.0);
    int failures = 0;
    // The result is 1 when the phase is omitted and 0 when it has run, as the next test shows.
    EXPECT_EQ(fix_solids_before_output(blk(), &failures), 1);
    EXPECT_EQ(failures, 0);
    const std::string log = written();
    EXPECT_NE(log.find("User has selected to omit the fixup phase\n"), std::string::npos);
    EXPECT_EQ(log.find("Start of Fix"), std::string::npos);
    EXPECT_EQ(static_cast<gco_brep*>(b.slots()[cube.solid].entity)->nfaces[0], 6);
}

TEST_F(FixPhaseTest, AFaceWithoutUsableEdgesIsOmittedWithTheDetailName) {
    run_options.no_fixup = 0;
    const TestSolid cube = append_test_cube(blk(), 10.0);
    add_detail({cube.solid}, "BRACKET");
    // The first face loses its surface: no edge data can be made for it.
    const int32_t broken = cube.faces[0];
    static_cast<gco_face*>(b.slots()[broken].entity)->surfid = 0;
    int failures = 0;
    EXPECT_EQ(fix_solids_before_output(blk(), &failures), 0);
    const std::string log = written();
    char expected[128];
    // With a detail name the message has a blank between the bracket and the newline; the form
    // without a name, used in the next test, has none.
    std::snprintf(expected, sizeof expected, "Invalid Face omitted - GCO ID [%d] [BRACKET] \n", broken);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_NE(log.find("Start of Fix\n"), std::string::npos);
    EXPECT_NE(log.find("End of Fix\n"), std::string::npos);
    const auto* s = static_cast<gco_brep*>(b.slots()[cube.solid].entity);
    EXPECT_EQ(s->nfaces[0], 5);
    // The face list is closed up after the removal, so the five remaining ids fill the first five
    // places.
    for (int i = 0; i < 5; ++i) EXPECT_NE(s->faceid[i], broken);
    // A he_id of -1 marks a deleted entity, so this says that the solid outlives the loss of one
    // face.
    EXPECT_GE(b.slots()[cube.solid].he_id, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(write_status, 1);
}

TEST_F(FixPhaseTest, ADeletedFaceIsSkippedAndOmitted) {
    run_options.no_fixup = 0;
    const TestSolid cube = append_test_cube(blk(), 10.0);
    // Deletes the face in its slot while the solid still lists it. The cube is in no detail, so
    // the messages below carry no name.
    b.slots()[cube.faces[2]].he_id = -1;
    int failures = 0;
    fix_solids_before_output(blk(), &failures);
    const std::string log = written();
    char expected[64];
    std::snprintf(expected, sizeof expected, "Skipping Corrupt Face [%d]\n", cube.faces[2]);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    std::snprintf(expected, sizeof expected, "Invalid Face omitted - GCO ID [%d]\n", cube.faces[2]);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(static_cast<gco_brep*>(b.slots()[cube.solid].entity)->nfaces[0], 5);
    // The status is 2 for a deleted face but 1 for the face without a surface above; neither adds
    // to failures.
    EXPECT_EQ(write_status, 2);
    EXPECT_EQ(failures, 0);
}

TEST_F(FixPhaseTest, AFaceIdOutsideTheBlockCannotBeOmittedAndTheSolidGoes) {
    run_options.no_fixup = 0;
    const TestSolid cube = append_test_cube(blk(), 10.0);
    // This id lies far past the slots of the block, so there is no face to look up. The phase
    // cannot omit it and deletes the whole solid, which counts as one failure.
    static_cast<gco_brep*>(b.slots()[cube.solid].entity)->faceid[3] = 100000;
    int failures = 0;
    fix_solids_before_output(blk(), &failures);
    const std::string log = written();
    EXPECT_NE(log.find("Skipping Corrupt Face [100000]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to Omit invalid Face - GCO ID [100000]\n"), std::string::npos);
    char expected[64];
    std::snprintf(expected, sizeof expected, "solid [%d] has corrupt Face\n", cube.solid);
    EXPECT_NE(log.find(expected), std::string::npos);
    EXPECT_EQ(b.slots()[cube.solid].he_id, -1);
    EXPECT_EQ(failures, 1);
}

TEST_F(FixPhaseTest, ARejectedFourFaceSolidIsBrokenIntoSingleFaceSolidsInItsDetail) {
    run_options.no_fixup = 0;
    run_options.collapse_hierarchy = 0;
    const int32_t tetra = add_tetrahedron();
    ASSERT_GT(tetra, 0);
    const double origin[3] = {0, 0, 0};
    const int32_t p1 = b.add(GCO_POINT, create_point(100, 1.0, 0.0, 0.0));
    const int32_t p2 = b.add(GCO_POINT, create_point(100, 2.0, 0.0, 0.0));
    (void)origin;
    // The tetrahedron stands between two points so that the order can be checked: {p1, tetra, p2}
    // becomes {p1, p2, m1, m2, m3, m4}. The rejected member is taken out and its four replacements
    // go to the end.
    const int32_t d = add_detail({p1, tetra, p2}, "PART");
    rejected_solid = tetra;
    fix_phase_validator = reject_one_solid;
    int failures = 0;
    // A rejected solid does not make the phase itself fail: the result stays 0 and the rejection
    // shows in failures.
    ASSERT_EQ(fix_solids_before_output(blk(), &failures), 0);
    EXPECT_EQ(b.slots()[tetra].he_id, -1);
    EXPECT_EQ(failures, 1);
    const detail* det = detail_of(d);
    ASSERT_EQ(det->num_ents, 6);
    EXPECT_EQ(det->members[0], p1);
    EXPECT_EQ(det->members[1], p2);
    // Reading members 2 to 5 depends on the ASSERT on num_ents above, which stops the test if the
    // list is shorter.
    std::vector<int32_t> made(det->members + 2, det->members + 6);
    for (const int32_t m : made) {
        const int type = b.slots()[m].header->entity_type;
        EXPECT_TRUE(type == GCO_BREP || type == GCO_OPEN_SOLID);
        EXPECT_EQ(b.slots()[m].header->usage, 'g');
        EXPECT_EQ(static_cast<gco_brep*>(b.slots()[m].entity)->nfaces[0], 1);
    }
    // A group record is a flat run of integers: the id of the rejected solid, the number of solids
    // made, then their ids. Here that is six values, tetra, 4 and the four new ids.
    std::vector<int32_t> expected{tetra, 4};
    expected.insert(expected.end(), made.begin(), made.end());
    EXPECT_EQ(std::vector<int32_t>(invalid_solid_face_groups, invalid_solid_face_groups + invalid_solid_face_groups_count),
              expected);
    // The second record holds plain ids of rejected solids, without counts.
    EXPECT_EQ(std::vector<int32_t>(invalid_solid_members, invalid_solid_members + invalid_solid_members_count),
              std::vector<int32_t>{tetra});
    const std::string log = written();
    EXPECT_NE(log.find("solid [" + std::to_string(tetra) + "] [PART] is not acceptably defined\n"), std::string::npos);
    EXPECT_NE(log.find("Store data about solid " + std::to_string(tetra) + " number of faces 4\n"),
              std::string::npos);
    EXPECT_NE(log.find("...valid faces of solid will be created as separate tsurfs\n"), std::string::npos);

    // A second run starts with empty records.
    run_options.collapse_hierarchy = 1;
    fix_phase_validator = validate_solid;
    fix_solids_before_output(blk(), &failures);
    EXPECT_EQ(invalid_solid_face_groups_count, 0);
    EXPECT_EQ(invalid_solid_members_count, 0);
}

TEST_F(FixPhaseTest, WithAnotherCollapseModeTheDetailChangesButNothingIsRecorded) {
    run_options.no_fixup = 0;
    run_options.collapse_hierarchy = 1;
    const int32_t tetra = add_tetrahedron();
    const int32_t d = add_detail({tetra}, nullptr);
    rejected_solid = tetra;
    fix_phase_validator = reject_one_solid;
    int failures = 0;
    fix_solids_before_output(blk(), &failures);
    // The one member is replaced by four: 1 - 1 + 4 = 4. The records stay empty because
    // collapse_hierarchy is 1 and not 0.
    EXPECT_EQ(detail_of(d)->num_ents, 4);
    EXPECT_EQ(invalid_solid_face_groups_count, 0);
    EXPECT_EQ(invalid_solid_members_count, 0);
    // No detail name: the short form.
    EXPECT_NE(written().find("solid [" + std::to_string(tetra) + "] is not acceptably defined\n"), std::string::npos);
}

TEST_F(FixPhaseTest, ARejectedSingleFaceSolidIsDeletedWithoutReplacement) {
    run_options.no_fixup = 0;
    const int32_t f = append_sew_face(blk(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const int32_t s = append_sew_solid(blk(), {f});
    rejected_solid = s;
    fix_phase_validator = reject_one_solid;
    // Taken after the setup, so an equal count later proves that no replacement was added and that
    // deletion keeps the slot.
    const int32_t before = b.count();
    int failures = 0;
    fix_solids_before_output(blk(), &failures);
    EXPECT_EQ(b.slots()[s].he_id, -1);
    EXPECT_EQ(b.count(), before);
    // Two failures are counted here, against one for the tetrahedron that could be broken up.
    EXPECT_EQ(failures, 2);
    EXPECT_NE(written().find("Face processing failure - single face omitted\n"), std::string::npos);
}

TEST_F(FixPhaseTest, DetailHelpers) {
    const int32_t p = b.add(GCO_POINT, create_point(100, 1.0, 0.0, 0.0));
    const int32_t d1 = add_detail({p}, "FIRST");
    // Made without add_detail, so this detail has no TAG and gets its name from the attribute on
    // the next line.
    const int32_t d2 = b.add(GCO_DETAIL, create_detail(2700, 1, &p));
    add_text_attribute_k_u(b.slots(), d2, 21001, "MPARTNAME", "second.model", 'k');
    // A hit gives 0 and a miss -1, so the result must not be read as a truth value. Asking an
    // entity that is not a detail also gives -1.
    EXPECT_EQ(detail_has_member(blk(), d1, p), 0);
    EXPECT_EQ(detail_has_member(blk(), d1, d2), -1);
    EXPECT_EQ(detail_has_member(blk(), p, p), -1);
    char* name = get_solid_detail_name(blk(), p);
    ASSERT_NE(name, nullptr);
    // The point is in both details; the name expected is that of d2, not the TAG of d1.
    EXPECT_STREQ(name, "second.model");
    // The name is handed over to the caller, who frees it.
    std::free(name);
    EXPECT_EQ(get_solid_detail_name(blk(), -1), nullptr);
    EXPECT_EQ(record_invalid_solid_faces(5, 0, nullptr), 0);
    EXPECT_EQ(record_invalid_solid_member(5), 1);
}

}  // namespace
