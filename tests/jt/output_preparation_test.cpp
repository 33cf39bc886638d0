// Output preparation stages: grouped single-face open solids, export-part
// members, the part expansion check, reference-set and group hiding with
// cyclic details, the view extents with their process-wide cache, and the
// library-part file.
#include "jt/output_preparation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "jt_output_test_support.h"
#include "support/block_references.h"
#include "support/own_process.h"
#include "support/test_constants.h"

namespace {

// Bad references, less the surfaces the fixture's bare faces do without.
std::vector<std::string> bad_references(const gco_block& block) {
    std::vector<std::string> bad;
    for (const std::string& line : check_block_references(block))
        if (line.find("surfid") == std::string::npos) bad.push_back(line);
    return bad;
}

// Unlike a block that begins with a design, this one starts empty, so the first entity a test adds
// takes slot 0. The helpers return slots, and tests use these to read the entities back after the
// stage has run.
class OutputPreparationTest : public JtOutputTest {
protected:
    TestBlock t;
    // A point that takes up a slot or gives a detail something to hold. Usage 'g' makes it
    // subordinate, so it does not count as geometry standing on its own in the model.
    int32_t filler() { return t.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'g'); }
    int32_t face() { return t.add(GCO_FACE, create_face(0), 'g'); }
    // Makes an open solid of one shell with one face. The colour goes on the solid only, so a
    // colour found later on the face must have been passed down. The face's back reference is
    // overwritten on each call: when two solids share a face, it names the one made last.
    int32_t single_face_solid(int32_t face_id, char usage) {
        const int32_t nfaces[1] = {1};
        const int32_t id = t.add(GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, nfaces, &face_id), usage);
        update_colour_attribute(t.slots(), id, 100, 0xff0000);
        static_cast<gco_face*>(t.slots()[face_id].entity)->solid = id;
        return id;
    }
    // Reads the first shell's faces only, which is enough for the one-shell solids made here.
    std::vector<int32_t> faces_of(int32_t id) {
        const gco_brep* s = static_cast<const gco_brep*>(t.slots()[id].entity);
        return std::vector<int32_t>(s->faceid, s->faceid + s->nfaces[0]);
    }
    // Returns -1 when the solid has no such row, which keeps "not marked" apart from the stored
    // mark 1.
    int32_t grouped_value(int32_t id) {
        int index = -1;
        if (find_attribute_by_key(t.slots(), id, ATTR_KEY_GROUPED_FACES, &index) != 0) return -1;
        return t.slots()[id].attributes->attributes[index].values[0].i;
    }
    int32_t detail_of(std::vector<int32_t> members, char usage = 'g') {
        return t.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), usage);
    }
    int32_t ditto_of(int32_t detail_id, char usage) {
        return t.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement), usage);
    }
};

// The solids use faces 5, 7 and 5 again. The first takes over the faces of the others and a
// repeated face is kept once, so three solids become one with faces 5 and 7.
TEST_F(OutputPreparationTest, StandaloneSingleFaceSolidsMergeIntoTheFirst) {
    for (int sew = 0; sew <= 1; ++sew) {
        SCOPED_TRACE(sew);
        TestBlock fresh;
        // Puts an empty block in place for each pass, so slots count from 0 again and the fixed
        // numbers 5, 7 and 8 hold in both.
        std::swap(t.block, fresh.block);
        // Slots 0 to 4 are fillers, which makes the first face 5; one more filler at 6 makes the
        // second face 7, and the solids follow as 8, 9 and 10.
        for (int k = 0; k < 5; ++k) filler();
        const int32_t f5 = face();
        filler();
        const int32_t f7 = face();
        const int32_t s1 = single_face_solid(f5, 'n');
        const int32_t s2 = single_face_solid(f7, 'n');
        const int32_t s3 = single_face_solid(f5, 'n');
        ASSERT_EQ(f5, 5);
        ASSERT_EQ(f7, 7);
        run_options.group_and_sew = sew;
        group_open_solids(&t.block);
        EXPECT_EQ(faces_of(s1), (std::vector<int32_t>{5, 7}));
        // A he_id of -1 marks an entity as deleted; its slot stays, so the other slot numbers do
        // not shift.
        EXPECT_EQ(t.slots()[s2].he_id, -1);
        EXPECT_EQ(t.slots()[s3].he_id, -1);
        // The mark is set only when the group is not to be sewn; with sewing on, the merged solid
        // carries none.
        EXPECT_EQ(grouped_value(s1), sew ? -1 : 1);
        // Face 7 pointed to the second solid, which is now deleted, so its back reference has to
        // move to the first.
        EXPECT_EQ(static_cast<const gco_face*>(t.slots()[f7].entity)->solid, s1);
        int32_t colour0 = 0, colour1 = 0;
        EXPECT_EQ(get_colour_attribute(t.slots(), f7, &colour0, &colour1), 0);   // appearance passed to the face
        // Compared with an empty list instead of testing for emptiness, so that a failure prints
        // the bad references.
        EXPECT_EQ(bad_references(t.block), std::vector<std::string>{});
    }
    EXPECT_NE(written().find("open solids 3 -> 1, with faces 2\n"), std::string::npos);
    // Written by the pass with sewing on, where solid 8 is the first solid.
    EXPECT_NE(written().find("Allow sewing on grouped solid 8\n"), std::string::npos);
}

// Both solids sit on the same face, so the second is deleted and also leaves the detail, whose
// member count falls from 2 to 1. The result has a single face and gets no grouped mark. The
// standalone solid is grouped apart from the detail's members, hence its own log line of 1 -> 1.
TEST_F(OutputPreparationTest, DetailWithTwoSolidsOnOneFaceKeepsTheFirstUnmarked) {
    const int32_t f = face();
    const int32_t a = single_face_solid(f, 'g');
    const int32_t b = single_face_solid(f, 'g');
    const int32_t d = detail_of({a, b});
    const int32_t lone = single_face_solid(face(), 'n');
    group_open_solids(&t.block);
    EXPECT_EQ(t.slots()[b].he_id, -1);
    EXPECT_EQ(faces_of(a), (std::vector<int32_t>{f}));
    EXPECT_EQ(grouped_value(a), -1);
    EXPECT_EQ(static_cast<const detail*>(t.slots()[d].entity)->num_ents, 1);
    EXPECT_EQ(t.slots()[lone].he_id, lone);
    EXPECT_NE(written().find("open solids 1 -> 1, with faces 1\n"), std::string::npos);
    EXPECT_EQ(bad_references(t.block), std::vector<std::string>{});
}

TEST_F(OutputPreparationTest, ExportPartMembersBecomeStandalone) {
    const int32_t solid = single_face_solid(face(), 'g');
    const int32_t part = detail_of({solid});
    set_tag_attribute(t.slots(), part, "wheel");
    const int32_t top = ditto_of(part, 'n');
    // The part is found by its exact tag: "Wheel" does not match "wheel". A match returns 1 and
    // turns the solid's usage to 'n', otherwise the solid stays subordinate. The top-level ditto
    // becomes 'g' in all three cases, even when no part matches.
    const struct { const char* name; int result; char solid_usage; } cases[] = {
        {"wheel", 1, 'n'}, {"Wheel", 0, 'g'}, {"axle", 0, 'g'}};
    for (const auto& c : cases) {
        // Both usages are set back because the call before has changed them; without this the
        // later rows would start from the result of the first.
        t.slots()[top].header->usage = 'n';
        t.slots()[solid].header->usage = 'g';
        run_options.export_part = strdup(c.name);
        EXPECT_EQ(mark_export_part_members(&t.block), c.result) << c.name;
        EXPECT_EQ(t.slots()[solid].header->usage, c.solid_usage) << c.name;
        EXPECT_EQ(t.slots()[top].header->usage, 'g') << c.name;
        std::free(run_options.export_part);
        run_options.export_part = nullptr;
    }
}

TEST_F(OutputPreparationTest, ExpandPartIsRefusedForAnAssembly) {
    const int32_t part = detail_of({filler()});
    run_options.expand_part = 1;
    run_options.collapse_hierarchy = 2;
    // The result is 0 here and in the refused case below, so the two are told apart by the options
    // and the log. Accepting the part also changes collapse_hierarchy from 2 to -1.
    EXPECT_EQ(try_expand_part(&t.block, "out", nullptr, nullptr), 0);
    EXPECT_EQ(run_options.collapse_hierarchy, -1);
    EXPECT_NE(written().find("Accept 'expand_part' option, this is a part\n"), std::string::npos);
    // One placed ditto is what turns the block into an assembly. The same call then clears
    // expand_part.
    ditto_of(part, 'n');
    EXPECT_EQ(try_expand_part(&t.block, "out", nullptr, nullptr), 0);
    EXPECT_EQ(run_options.expand_part, 0);
    EXPECT_NE(written().find("Ignore 'expand_part' option, this is an assembly !\n"), std::string::npos);
}

TEST_F(OutputPreparationTest, HiddenInstanceHidesEverythingBelowIt) {
    // top (hidden) -> a -> ditto b -> leaf; visible top2 -> a2 with hidden c -> a3 with d
    const int32_t leaf = detail_of({filler()});
    const int32_t b = ditto_of(leaf, 'g');
    const int32_t a = detail_of({b});
    const int32_t top = ditto_of(a, 'n');
    // This ditto is hidden at the top level, while c below is hidden two levels down under a
    // visible one. The two cover a walk that starts from a hidden root and one that meets a hidden
    // ditto on the way.
    t.slots()[top].header->visible = 'n';
    const int32_t d = ditto_of(leaf, 'g');
    const int32_t a3 = detail_of({d});
    const int32_t c = ditto_of(a3, 'g');
    t.slots()[c].header->visible = 'n';
    const int32_t a2 = detail_of({c});
    const int32_t top2 = ditto_of(a2, 'n');
    set_tag_attribute(t.slots(), c, "clamp");

    run_options.ref_set_hidden = 1;
    apply_ref_set_visibility(&t.block, -1, 0);   // ref_set_node_only is on by default: nothing
    EXPECT_EQ(t.slots()[b].header->visible, 'y');
    run_options.ref_set_node_only = 0;
    apply_ref_set_visibility(&t.block, -1, 0);
    // Reached from top through detail a; d is reached from c through a3 in the same way.
    EXPECT_EQ(t.slots()[b].header->visible, 'n');
    EXPECT_EQ(t.slots()[d].header->visible, 'n');
    // Hiding goes downwards only: top2 stays visible although c beneath it is hidden.
    EXPECT_EQ(t.slots()[top2].header->visible, 'y');
    const std::string log = written();
    // A ditto with a tag is logged by its tag, one without by its slot and "(no name)".
    EXPECT_NE(log.find("\tRefSet HIDDEN clamp\n"), std::string::npos);
    EXPECT_NE(log.find("\tRefSet HIDDEN " + std::to_string(b) + " (no name)\n"), std::string::npos);
}

TEST_F(OutputPreparationTest, CyclicDetailsAndGroupsEndTheirWalks) {
    // Made empty and filled afterwards, because the ditto that goes inside needs this detail's
    // slot.
    const int32_t loop = detail_of({});
    const int32_t inner = ditto_of(loop, 'g');
    append_detail_member(static_cast<detail*>(t.slots()[loop].entity), inner);
    ditto_of(loop, 'n');
    run_options.ref_set_hidden = 1;
    run_options.ref_set_node_only = 0;
    apply_ref_set_visibility(&t.block, -1, 1);
    EXPECT_NE(written().find("places itself"), std::string::npos);

    const int32_t g1 = t.add(GCO_GROUP, create_detail(-2), 'n');
    const int32_t g2 = t.add(GCO_GROUP, create_detail(2701, 1, &g1), 'g');
    // Groups use the same structure as details, so the same append works. Here the cycle takes two
    // steps: g2 holds g1 and now g1 holds g2.
    append_detail_member(static_cast<detail*>(t.slots()[g1].entity), g2);
    hide_child_groups(&t.block, g1);
    EXPECT_EQ(t.slots()[g2].header->visible, 'n');
    EXPECT_NE(written().find("Hide Child Group " + std::to_string(g2) + " parent " + std::to_string(g1) + "\n"),
              std::string::npos);
    EXPECT_NE(written().find("contains itself"), std::string::npos);
}

// Geometry far beyond 100000 gets its own box, not one stretched from a
// starting box of +-100000. Computed in a child process so that the
// process-wide cache stays empty for the test below.
TEST_F(OutputPreparationTest, ViewExtentsOfFarGeometryAreItsOwnBox) {
    // Added without usage 'g', unlike filler(), so the two points count as geometry of the model
    // itself.
    t.add(GCO_POINT, create_point(100, 200000.0, -300000.0, 400000.0));
    t.add(GCO_POINT, create_point(100, 250000.0, -250000.0, 450000.0));
    run_options.view_calc = 2;
    KW_IN_OWN_PROCESS({
        extents_box box;
        compute_view_extents(&t.block, &box);
        const double lo[3] = {200000.0, -300000.0, 400000.0}, hi[3] = {250000.0, -250000.0, 450000.0};
        for (int k = 0; k < 3; ++k) {
            // Exact equality holds because the box takes the smallest and largest coordinate per
            // axis with no margin: x runs from 200000 to 250000 and y from -300000 to -250000.
            EXPECT_EQ(box.min[k], lo[k]) << k;
            EXPECT_EQ(box.max[k], hi[k]) << k;
        }
    });
}

// The geometry-only box is cached for the process: this is the only test of
// the program that computes it.
TEST_F(OutputPreparationTest, ViewExtentsWithoutGeometryAreTheUnitBoxAndCached) {
    t.block.source_system = 60;
    filler();   // subordinate: not model-space geometry of its own
    run_options.view_calc = 1;
    extents_box box;
    compute_view_extents(&t.block, &box);
    // For this source system the option is raised from 1 to 2 by the call itself, which the log
    // line checked below reports.
    EXPECT_EQ(run_options.view_calc, 2);
    for (int k = 0; k < 3; ++k) {
        // With no geometry to measure, the box falls back to -1 to 1 on each axis instead of
        // staying empty.
        EXPECT_EQ(box.min[k], -1.0);
        EXPECT_EQ(box.max[k], 1.0);
    }
    TestBlock second;
    second.add(GCO_POINT, create_point(100, 5.0, 5.0, 5.0));
    run_options.view_calc = 2;
    compute_view_extents(&second.block, &box);
    // The point of the second block lies at 5, yet the maximum is still 1: the box comes from the
    // cache filled by the first block.
    EXPECT_EQ(box.max[0], 1.0);
    EXPECT_NE(written().find("view_calc_on - auto enabled for Catia6 data\n"), std::string::npos);

    run_options.view_calc = 1;
    // With view_calc at 1 the cached box is not used and the result is taken from this one:
    // minimum y is 3 and maximum z is 7.
    model_extents_box = extents_box{{2, 3, 4}, {5, 6, 7}};
    compute_view_extents(&second.block, &box);
    EXPECT_EQ(box.min[1], 3.0);
    EXPECT_EQ(box.max[2], 7.0);
}

TEST_F(OutputPreparationTest, LibraryPartFileStartsEmpty) {
    const std::string path = dir_ + "/library.txt";
    // Old content is needed here: the size of 0 afterwards shows that an existing file is emptied,
    // not appended to.
    std::ofstream(path) << "old entry\n";
    run_options.create_part_lib = 1;
    run_options.library_parts = strdup(path.c_str());
    run_options.struct_read = 1;
    start_library_part_file();
    // Starting the library file also switches struct_read off, which the test had turned on.
    EXPECT_EQ(run_options.struct_read, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_NE(written().find("Reuse Parts - created library file \n\t" + path + "\n\n"), std::string::npos);
}

// The detail is reported by its tag and the ditto by its MPARTNAME text. The spaces that pad each
// label to the colon are part of the expected line.
TEST_F(OutputPreparationTest, AttributeReportListsNamingRows) {
    const int32_t part = detail_of({filler()});
    set_tag_attribute(t.slots(), part, "wheel");
    const int32_t top = ditto_of(part, 'n');
    add_text_attribute_k_u(t.slots(), top, ATTR_KEY_MPARTNAME, "MPARTNAME", "wheel.model", ATTR_KNOWN);
    print_node_attribute_report(&t.block);
    const std::string log = written();
    EXPECT_NE(log.find("DETAIL TAG         : wheel\n"), std::string::npos);
    EXPECT_NE(log.find("DITTO  MPARTNAME   : wheel.model\n"), std::string::npos);
}

}  // namespace
