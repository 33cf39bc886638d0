// The part builder: dispatch of every GCO type, the per-kind part names, the
// leaf detail part, the root and assembly geometry parts, and what they give
// in a written JT file read back by the test reader.
#include "jt/part_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/containers/char_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/well_known_attributes.h"
#include "jt/block_passes.h"
#include "jt/geometry_parts.h"
#include "jt/leaf_part.h"
#include "jt/output_naming.h"
#include "jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "postread/xt_brep_results.h"
#include "support/jt_reader.h"
#include "support/mixed_block.h"

namespace {

// Each test fills block_ through the add_ helpers, which return the new entity's id, then runs a
// writer or a PartBuilder on it and checks names, codes and log text. Run options and several
// globals outlive a test, so SetUp and TearDown put them back; a test that sets a new global has
// to be matched by a reset here.
class PartBuilderTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        // -1 is the merging mode, where a scope's geometry goes into its main part. Tests that
        // want one part per entity set 0 themselves, and the group and shared region tests set 4
        // and 3.
        run_options.collapse_hierarchy = -1;
        output_units_code = JtkMILLIMETERS;
        // These two hold results outside the fixture. Without the reset an earlier test's solids
        // would still be recorded, and the check for exactly one Parasolid result would depend on
        // the order of the tests.
        reset_leaf_part_run_state();
        reset_xt_brep_results();
    }
    void TearDown() override {
        run_options.collapse_hierarchy = -1;
        // The regrouping test points this global at an array on its own stack. It has to be
        // cleared here, or the next test would find a pointer to memory that is gone.
        invalid_solid_face_groups = nullptr;
        invalid_solid_face_groups_count = 0;
        invalid_solid_members = nullptr;
        invalid_solid_members_count = 0;
        reset_leaf_part_run_state();
        // Tests create parts, assemblies and tables through the factory and never delete them one
        // by one, so no Jtk pointer may be used after this call.
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }

    // A B-rep solid (shell-less) or open solid with shells of the given face
    // counts, face ids 1, 2, ...
    int add_solid(const char* tag, int type = GCO_BREP, std::vector<int32_t> shells = {}) {
        // Face ids run on across the shells instead of starting again in each. Shells {1, 3} give
        // faces 1, 2, 3, 4, and the shell counts tell that face 1 is the first shell and 2 to 4
        // the second.
        std::vector<int32_t> faces;
        for (int32_t n : shells)
            for (int32_t i = 0; i < n; i++) faces.push_back(static_cast<int32_t>(faces.size()) + 1);
        gco_brep* solid = shells.empty()
                              ? create_bsolid(0)
                              : create_bsolid(2400, 1, static_cast<int>(shells.size()), shells.data(), faces.data());
        // The solid's own type stays GCO_BREP even when the entity is added as GCO_OPEN_SOLID, so
        // only the entity type passed to the block tells the two apart.
        if (solid) solid->gco_type = GCO_BREP;
        // Usage 'g' is what the tests give to members of a detail. Entities meant to stand at the
        // top level of the model are added without it, as in the root part tests.
        int id = block_.add(type, solid, 'g');
        // A null tag leaves the entity without the attribute, which shows up later as empty
        // brackets in a part name, such as BRACKET_SOL1[].
        if (tag) set_tag_attribute(block_.slots(), id, tag);
        return id;
    }
    int add_primitive(const char* tag, int subtype = PSOL_BOX) {
        int id = block_.add(GCO_PSOL, create_psol(2600, subtype), 'g');
        if (tag) set_tag_attribute(block_.slots(), id, tag);
        return id;
    }
    int add_surface(const char* tag) {
        int id = block_.add(GCO_PSURFACE, create_psurface(0), 'g');
        if (tag) set_tag_attribute(block_.slots(), id, tag);
        return id;
    }
    // Member ids are passed on unchecked, so a test can build a detail with ids that do not exist.
    // Real members have to be added first, because their ids are needed here.
    int add_detail(const std::vector<int32_t>& members, char usage = 'g') {
        return block_.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), usage);
    }
    int add_ditto(int detail_id, char usage = 'n') {
        // The first nine values are the identity rotation and the last three a zero offset, so the
        // ditto leaves its detail where it is.
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        return block_.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, identity), usage);
    }

    // Runs the leaf writer for BRACKET and gives the names it added.
    std::vector<std::string> leaf_names(int ditto, int detail, JtkPartTable** table_out = nullptr) {
        // Parent and table are made anew on each call, so one test can write the same leaf several
        // times without finding the parts of an earlier run.
        JtkAssembly* parent = JtkEntityFactory::createAssembly("ASSY");
        JtkPartTable* table = JtkEntityFactory::createPartTable();
        // The writer adds to the list it is given. Without the clear, the second row of a case
        // table would also return the names of the first.
        names_.clear();
        // Starts at a value that is neither success nor the -1 of a failure, so the check for 0
        // proves that the writer set it.
        int status = -5;
        put_leaf_detail_eai(&block_.block, ditto, detail, "BRACKET", parent, table, &names_, nullptr, &status);
        EXPECT_EQ(status, 0);
        if (table_out) *table_out = table;
        std::vector<std::string> out;
        for (uint32_t i = 0; i < names_.count; i++) out.push_back(names_.get(i));
        return out;
    }

    TestBlock block_;
    Generic_Char_List names_;
};

using Names = std::vector<std::string>;

// ------------------------------------------------------ per-kind part names ---

TEST_F(PartBuilderTest, PerKindPartNamesOfALeaf) {
    const int bolt = add_solid("BOLT");
    const int plain = add_solid(nullptr);
    const int pin = add_primitive("PIN");
    const int skin = add_surface("SKIN1");
    // The member order decides the numbers in the expected names. Solids and primitives share one
    // counter, so BOLT, the untagged solid and PIN take SOL0, SOL1 and SOL2, while the surface
    // starts its own counter at SUR0.
    const int detail = add_detail({bolt, plain, pin, skin});
    const int ditto = add_ditto(detail);

    // With acis_input a tagged solid is named by its tag alone, but it still uses up its number:
    // the untagged solid stays BRACKET_SOL1[] behind BOLT. The surface keeps its numbered name in
    // either case.
    const struct {
        const char* what;
        int acis;
        int brep_mode;
        Names expected;
    } cases[] = {
        // The surface part is added whatever its writer did in the JT B-rep
        // mode; in the Parasolid mode only when its body was written.
        {"JT B-rep", 0, 0, {"BRACKET_SOL0[BOLT]", "BRACKET_SOL1[]", "BRACKET_SOL2[PIN]", "BRACKET_SUR0[SKIN1]"}},
        {"JT B-rep, acis_input", 1, 0, {"BOLT", "BRACKET_SOL1[]", "PIN", "BRACKET_SUR0[SKIN1]"}},
        {"Parasolid", 0, 2, {"BRACKET_SOL0[BOLT]", "BRACKET_SOL1[]", "BRACKET_SOL2[PIN]"}},
        {"Parasolid, acis_input", 1, 2, {"BOLT", "BRACKET_SOL1[]", "PIN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_options.collapse_hierarchy = 0;
        run_options.acis_input = c.acis;
        run_options.jt_brep = c.brep_mode;
        JtkPartTable* table = nullptr;
        EXPECT_EQ(leaf_names(ditto, detail, &table), c.expected);
        // Per-kind parts stand for the leaf: the leaf part itself is left out.
        EXPECT_EQ(table->findPart("BRACKET"), nullptr);
        for (const std::string& name : c.expected) {
            JtkUnitHierarchy* part = table->findPart(name);
            ASSERT_NE(part, nullptr) << name;
            EXPECT_EQ(part->typeID(), JtkPART);
            EXPECT_EQ(part->units(), JtkMILLIMETERS);
            // Parts of the JT B-rep mode carry a B-rep of their own.
            EXPECT_EQ(static_cast<JtkPart*>(part)->getBrep() != nullptr, c.brep_mode == 0) << name;
        }
    }
    // Checked after all four runs, so writing the same ditto again has to leave this field at the
    // ditto's own id.
    EXPECT_EQ(block_.slots()[ditto].tg_id, ditto);
}

// Only main_name keeps the _geom ending. The other names build on GEAR, which is both the name of
// the root and the part name without that ending, so this test does not tell which of the two the
// builder reads.
TEST_F(PartBuilderTest, KindNamesStartFromTheBaseNameAndCutLongTags) {
    JtkPart* main = JtkEntityFactory::createPart("GEAR_geom");
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("GEAR");
    PartBuilder builder(&root, main, nullptr);
    EXPECT_EQ(builder.main_name, "GEAR_geom");
    EXPECT_EQ(builder.solid_name, "GEAR_SOL");
    EXPECT_EQ(builder.surface_name, "GEAR_SUR");
    EXPECT_EQ(builder.face_name, "GEAR_FAC");
    EXPECT_EQ(builder.skin_name, "GEAR_SKI");
    EXPECT_EQ(builder.wire_name, "GEAR_wirefame");
    EXPECT_EQ(builder.point_name, "GEAR_point");

    // A TAG longer than its 256-byte buffer is cut, not written past it.
    const int id = add_solid(std::string(300, 'T').c_str());
    const char* tag = find_tag_text(block_.slots(), id);
    ASSERT_NE(tag, nullptr);
    // 300 characters go in and 255 come back: the 256-byte buffer keeps its last byte for the
    // terminating zero.
    EXPECT_EQ(std::string(tag), std::string(255, 'T'));
    // An entity without a tag gives a null pointer, not an empty string, so callers have to test
    // for it before they use the text.
    EXPECT_EQ(find_tag_text(block_.slots(), add_solid(nullptr)), nullptr);
}

TEST_F(PartBuilderTest, OpenSolidPartsPerShellAndGroupParts) {
    // Shell sizes over the leaf are {1}, {1, 3} and {4}. Face parts and skin parts count
    // separately and run on from solid to solid: the one-face shells become FAC0 and FAC1, the
    // shell of three faces SKI0 and the shell of four SKI1. Both parts of the second solid carry
    // its tag WING.
    const int one = add_solid(nullptr, GCO_OPEN_SOLID, {1});
    const int two = add_solid("WING", GCO_OPEN_SOLID, {1, 3});
    const int three = add_solid(nullptr, GCO_OPEN_SOLID, {4});
    const int detail = add_detail({one, two, three});
    const int ditto = add_ditto(detail);

    run_options.jt_brep = 0;
    run_options.collapse_hierarchy = 0;
    // One part per shell: face parts for one-face shells, skin parts for more.
    EXPECT_EQ(leaf_names(ditto, detail),
              (Names{"BRACKET_FAC0[]", "BRACKET_FAC1[WING]", "BRACKET_SKI0[WING]", "BRACKET_SKI1[]"}));

    // Mode 4 with Parasolid bodies: one group part holds every open solid.
    run_options.jt_brep = 2;
    run_options.collapse_hierarchy = 4;
    EXPECT_EQ(leaf_names(ditto, detail), (Names{"BRACKET_FAC_geom"}));

    // Mode 0 with Parasolid bodies: a part only where the body was written.
    run_options.collapse_hierarchy = 0;
    const Names none = leaf_names(ditto, detail);
    EXPECT_EQ(none, (Names{"BRACKET"}));   // nothing written: the empty leaf stands
    // Only the second solid has more than one shell, so it is the one whose faces have to be
    // separated. The log has to name it, since the list of parts alone does not show why nothing
    // of it was written.
    EXPECT_NE(written().find(" faces of solid " + std::to_string(two) + " could not be separated for Parasolid"),
              std::string::npos)
        << written();
}

// ------------------------------------------------------------- leaf part ---

TEST_F(PartBuilderTest, LeafPartByCollapseModeAndAssemblyOnly) {
    const int solid = add_solid("BOLT");
    const int full = add_detail({solid});
    const int full_ditto = add_ditto(full);
    const int empty = add_detail({});
    const int empty_ditto = add_ditto(empty);

    // An empty leaf is dropped in just one of these rows, mode 0 together with assy_only. In the
    // merging mode and in mode 1 the part stays in spite of assy_only, and the message about an
    // empty node belongs to mode 0 without it.
    const struct {
        const char* what;
        int mode;
        int assy_only;
        bool empty_leaf;
        Names expected;
        bool empty_message;
    } cases[] = {
        {"solid, mode 0", 0, 0, false, {"BRACKET_SOL0[BOLT]"}, false},
        {"solid, merging", -1, 0, false, {"BRACKET"}, false},
        {"empty, mode 0", 0, 0, true, {"BRACKET"}, true},
        {"empty, mode 0, assy_only", 0, 1, true, {}, false},
        {"empty, merging, assy_only", -1, 1, true, {"BRACKET"}, false},
        {"empty, mode 1, assy_only", 1, 1, true, {"BRACKET"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_options.collapse_hierarchy = c.mode;
        // The column assy_only is kept in the run option struct_read.
        run_options.struct_read = c.assy_only;
        // The log grows over all rows and the empty rows share one detail id. Searching from this
        // position keeps the message of the third row from being found again in the rows after it.
        const size_t before = written().size();
        const int detail = c.empty_leaf ? empty : full;
        EXPECT_EQ(leaf_names(c.empty_leaf ? empty_ditto : full_ditto, detail), c.expected);
        const std::string message =
            "Adding Empty Geometry Node [BRACKET], detail id = [" + std::to_string(detail) + "]";
        EXPECT_EQ(written().find(message, before) != std::string::npos, c.empty_message);
    }
}

TEST_F(PartBuilderTest, LeafPartCarriesIdMtimeUnitsAndTheSolidInMergingMode) {
    const int solid = add_solid(nullptr);
    const int detail = add_detail({solid});
    // The time is set on the detail while the id checked below is that of the ditto: the leaf part
    // takes its two attributes from two different entities.
    add_mtime_attribute(block_.slots(), detail, "1700000000");
    const int ditto = add_ditto(detail);
    JtkPartTable* table = nullptr;
    ASSERT_EQ(leaf_names(ditto, detail, &table), (Names{"BRACKET"}));
    JtkUnitHierarchy* part = table->findPart("BRACKET");
    ASSERT_NE(part, nullptr);
    int id = 0;
    // getId reports whether the part has an id at all, so its result is asserted before the value
    // is compared.
    ASSERT_TRUE(part->getId(id));
    EXPECT_EQ(id, ditto);
    EXPECT_EQ(part->getMTime(), 1700000000);
    EXPECT_EQ(part->units(), JtkMILLIMETERS);
    EXPECT_EQ(part->refCount(), 1);
    // The default Parasolid mode hands the solid to its writer, which
    // records it (a solid without faces: nothing to write, successful).
    ASSERT_EQ(xt_bsolid_results().size(), 1u);
    EXPECT_EQ(xt_bsolid_results()[0].gco_id, solid);
    EXPECT_EQ(xt_bsolid_results()[0].success, 1);
}

TEST_F(PartBuilderTest, LeafWithBadMembersIsReportedAndTheRestBuilt) {
    const int bolt = add_solid("BOLT");
    // One good member is followed by an id far above the block, a negative id and one just
    // computed to lie past the end. The bad ones take no number and do not stop the loop, so BOLT
    // is still written as SOL0.
    const int detail = add_detail({bolt, 4711, -3, bolt + 1000});
    const int ditto = add_ditto(detail);
    run_options.collapse_hierarchy = 0;
    EXPECT_EQ(leaf_names(ditto, detail), (Names{"BRACKET_SOL0[BOLT]"}));
    const std::string log = written();
    EXPECT_NE(log.find("Detail " + std::to_string(detail) + " member 4711 is not an entity of the model - skipped"),
              std::string::npos);
    EXPECT_NE(log.find("member -3 is not an entity of the model"), std::string::npos);

    // A ditto or detail that is not one: reported, nothing written.
    JtkPartTable* table = JtkEntityFactory::createPartTable();
    // Starts at 0, the success value, so the -1 checked below has to come from the calls. It is
    // read only once, after the third.
    int status = 0;
    // The three calls break one argument each: a solid in place of the ditto, a solid in place of
    // the detail, and no block. The table has to stay empty after all of them.
    EXPECT_EQ(put_leaf_detail_eai(&block_.block, bolt, detail, "X", nullptr, table, &names_, nullptr, &status), -1);
    EXPECT_EQ(put_leaf_detail_eai(&block_.block, ditto, bolt, "X", nullptr, table, &names_, nullptr, &status), -1);
    EXPECT_EQ(put_leaf_detail_eai(nullptr, ditto, detail, "X", nullptr, table, &names_, nullptr, &status), -1);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(table->numParts(), 0);
    EXPECT_NE(written().find("ditto " + std::to_string(bolt) + " or detail " + std::to_string(detail) +
                             " is not a valid entity"),
              std::string::npos);
}

// -------------------------------------------------------------- dispatch ---

TEST_F(PartBuilderTest, DispatchOfEveryType) {
    gco_block mixed = make_mixed_block(1);
    ASSERT_GT(mixed.num_ents, 0);
    // The code expected from a single builder that sees the whole block in order. GCO_STRING and
    // GCO_PCURVE give PB_ALREADY_DONE because the conic before them has already started the one
    // pass over all curves. If the mixed block listed a string first, these rows would have to
    // change.
    const std::map<int, int> first_code = {
        {GCO_POINT, PB_POINTS},      {GCO_CONIC, PB_CURVES},       {GCO_STRING, PB_ALREADY_DONE},
        {GCO_PCURVE, PB_ALREADY_DONE}, {GCO_PSURFACE, PB_SURFACE},  {GCO_TCYLINDER, PB_SURFACE},
        {GCO_SREVOLUTION, PB_SURFACE}, {GCO_RSURFACE, PB_SURFACE},  {GCO_CYLINDER, PB_SURFACE},
        {GCO_CONE, PB_SURFACE},      {GCO_SPHERE, PB_SURFACE},     {GCO_TORUS, PB_SURFACE},
        {GCO_BREP, PB_BREP_SOLID},   {GCO_FSOL, PB_FSOL},          {GCO_FSOL2, PB_FSOL2},
        {GCO_PSOL, PB_PRIMITIVE},    {GCO_DRAWING, PB_HANDLED},    {GCO_ESPACE, PB_HANDLED},
        {GCO_DIMENSION2, PB_HANDLED}, {GCO_VIEW_3D, PB_HANDLED},   {GCO_DITTO, PB_DITTO},
    };
    // Axis systems, annotations and 3D views have their writers (PMI, its
    // associations, view captures) and say nothing of the kind.
    const std::set<int> placeholder_words = {GCO_PSOL};
    JtkPart* main = JtkEntityFactory::createPart("M");
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("R");
    PartBuilder builder(&root, main, JtkEntityFactory::createBrep(-1));
    builder.scope_kind = PB_SCOPE_MODEL;
    std::set<int> seen;
    // One builder serves all entities, as in a real scope. A new builder for each id would lose
    // the memory of points and curves already handled, and every curve type would then report
    // PB_CURVES.
    for (int id = 0; id < mixed.num_ents; id++) {
        const int type = mixed.gco_data[id].header->entity_type;
        const size_t before = written().size();
        const int code = builder.dispatchEntity(&mixed, id);
        // Reports of unsupported types come from here, not from the dispatch, so both calls have
        // to run before the log is read. The code handed over has to be the one just returned for
        // the same id.
        builder.addKindPart(code, &mixed, id, 0);
        const std::string log = written().substr(before);
        const std::string report = "GCO Entity " + std::to_string(id) + " type ";
        SCOPED_TRACE("type " + std::to_string(type));
        auto row = first_code.find(type);
        if (row == first_code.end()) {
            // No writer: reported as unsupported with its type word, except the
            // design; a CSG solid and a drawing view, which the file cannot
            // hold, by a warning.
            EXPECT_EQ(code, PB_UNSUPPORTED);
            if (type == GCO_CSOL) {
                EXPECT_NE(log.find("CSG solid GCO Id " + std::to_string(id) + " not written"), std::string::npos)
                    << log;
            } else if (type == GCO_VIEW) {
                EXPECT_NE(log.find("Drawing view GCO Id " + std::to_string(id) + " not written"), std::string::npos)
                    << log;
            } else {
                // Compares two truth values, so it checks both ways: the design must not be
                // reported, and each other type that gets here must be.
                EXPECT_EQ(log.find(report) != std::string::npos, type != GCO_DESIGN) << log;
                if (type != GCO_DESIGN) {
                    EXPECT_NE(log.find(" currently not supported"), std::string::npos);
                }
            }
        } else {
            EXPECT_EQ(code, row->second);
            EXPECT_EQ(log.find(report), std::string::npos) << log;
            if (placeholder_words.count(type)) {
                EXPECT_NE(log.find("not built yet"), std::string::npos) << log;
            } else if (type == GCO_ESPACE || type == GCO_DIMENSION2 || type == GCO_VIEW_3D) {
                EXPECT_EQ(log.find("not built yet"), std::string::npos) << log;
            }
        }
        seen.insert(type);
    }
    // A guard on the test data. If the mixed block no longer held these types, the branch for
    // types without a writer would pass while checking less than it seems to.
    EXPECT_TRUE(seen.count(GCO_PLANE) && seen.count(GCO_DETAIL) && seen.count(GCO_DESIGN));
    const std::string log = written();
    EXPECT_NE(log.find(" Plane "), std::string::npos);
    EXPECT_NE(log.find(" currently not supported"), std::string::npos);
    // The merging mode put the geometry into the main part.
    EXPECT_EQ(builder.holds_geometry, 1);
    // The mixed block is not part of the fixture, so the test frees it itself.
    free_gco_block(&mixed);
}

TEST_F(PartBuilderTest, UnknownTypesDeletedSlotsAndMissingIds) {
    const int solid = add_solid(nullptr);
    const int odd = add_solid(nullptr);
    // The entity still holds a B-rep solid under this number. The last line of the test has to set
    // the type back, because the block chooses by type how to free the data.
    block_.slots()[odd].header->entity_type = 99;   // a type no GCO model has
    const int gone = add_solid(nullptr);
    // A negative he_id marks a deleted slot. The dispatch answers PB_HANDLED, the same code as for
    // no block and for an id past the end, so a loop over ids simply goes on.
    block_.slots()[gone].he_id = -5;
    JtkPart* main = JtkEntityFactory::createPart("M");
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("R");
    PartBuilder builder(&root, main, nullptr);

    EXPECT_EQ(builder.dispatchEntity(nullptr, 0), PB_HANDLED);
    EXPECT_EQ(builder.dispatchEntity(&block_.block, gone), PB_HANDLED);
    EXPECT_EQ(builder.dispatchEntity(&block_.block, 12345), PB_HANDLED);
    EXPECT_NE(written().find("GCO Entity 12345 is not an entity of the model - not written"), std::string::npos);
    const int code = builder.dispatchEntity(&block_.block, odd);
    EXPECT_EQ(code, PB_UNSUPPORTED);
    builder.addKindPart(code, &block_.block, odd, 0);
    // The type word carries a space on each side, so two spaces stand before and after it in the
    // full message. The comparison is exact and depends on them.
    EXPECT_NE(written().find("GCO Entity " + std::to_string(odd) + " type  Unknown GCO Type 99  currently not supported"),
              std::string::npos)
        << written();

    // Without the debug option nothing is reported.
    run_options.debug = 0;
    const size_t before = written().size();
    builder.addKindPart(PB_UNSUPPORTED, &block_.block, odd, 0);
    EXPECT_EQ(written().size(), before);
    // A normal solid is still dispatched as usual after the unknown type and with the debug option
    // off, so the option affects the reports and not the code returned.
    EXPECT_EQ(builder.dispatchEntity(&block_.block, solid), PB_BREP_SOLID);
    block_.slots()[odd].header->entity_type = GCO_BREP;   // so that the block frees its solid
}

TEST_F(PartBuilderTest, PointsAndCurvesAreHandledOncePerScope) {
    // Mode 0 gives points and curves a part of their own, which the checks on point_part and
    // wire_part need.
    run_options.collapse_hierarchy = 0;
    JtkPart* main = JtkEntityFactory::createPart("M");
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("R");
    PartBuilder builder(&root, main, nullptr);
    gco_block mixed = make_mixed_block(2);
    int points = 0, curves = 0;
    for (int id = 0; id < mixed.num_ents; id++) {
        const int type = mixed.gco_data[id].header->entity_type;
        if (type != GCO_POINT && type != GCO_CONIC) continue;
        const int code = builder.dispatchEntity(&mixed, id);
        if (type == GCO_POINT) {
            // The count is read before it is raised, so the first point expects PB_POINTS and the
            // second PB_ALREADY_DONE. The curves below work the same way.
            EXPECT_EQ(code, points++ ? PB_ALREADY_DONE : PB_POINTS);
        } else {
            EXPECT_EQ(code, curves++ ? PB_ALREADY_DONE : PB_CURVES);
        }
    }
    EXPECT_EQ(points, 2);
    EXPECT_EQ(curves, 2);
    // Once per scope: one point set on a point part, one wireframe part with
    // a wire for each top-level conic (the entity with he_id 0 is not written).
    ASSERT_NE(builder.point_set, nullptr);
    // If entity 0 is one of the two points and has he_id 0, it is left out and a single vertex
    // remains.
    EXPECT_EQ(builder.point_set->numVertices(), mixed.gco_data[0].he_id > 0 ? 2 : 1);
    ASSERT_NE(builder.point_part, nullptr);
    ASSERT_NE(builder.wire_part, nullptr);
    ASSERT_NE(builder.wire_part->getBrep(), nullptr);
    // A lower bound only, since strings and parametric curves of the mixed block go through the
    // same curve pass and may add wires to the two conics.
    EXPECT_GE(builder.wire_part->getBrep()->numWires(), 2);
    free_gco_block(&mixed);
}

TEST_F(PartBuilderTest, CylinderSetsOnlyForCylindersAndConesWithPrimitives) {
    const int cylinder = add_primitive(nullptr, PSOL_CYLINDER);
    const int cone = add_primitive(nullptr, PSOL_CONE);
    const int box = add_primitive(nullptr, PSOL_BOX);
    JtkPart* main = JtkEntityFactory::createPart("M");
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("R");
    PartBuilder builder(&root, main, nullptr);
    // The three modes run the same checks because the collapse mode must not matter here: the
    // primitives option and the subtype alone decide. A box stays PB_PRIMITIVE even with the
    // option on.
    for (int mode : {-1, 0, 3}) {
        run_options.collapse_hierarchy = mode;
        run_options.primitives = 1;
        EXPECT_EQ(builder.dispatchEntity(&block_.block, cylinder), PB_CYLINDER_SET);
        EXPECT_EQ(builder.dispatchEntity(&block_.block, cone), PB_CYLINDER_SET);
        EXPECT_EQ(builder.dispatchEntity(&block_.block, box), PB_PRIMITIVE);
        run_options.primitives = 0;
        EXPECT_EQ(builder.dispatchEntity(&block_.block, cylinder), PB_PRIMITIVE);
    }
}

TEST_F(PartBuilderTest, SharedRegionModeAddsOneRegionAtTheEnd) {
    run_options.collapse_hierarchy = 3;
    run_options.jt_brep = 0;
    // Solids and a surface are mixed on purpose: all four go into the same region, whatever their
    // kind.
    const std::vector<int> ids = {add_solid(nullptr), add_solid(nullptr), add_solid(nullptr), add_surface(nullptr)};
    JtkPart* main = JtkEntityFactory::createPart("M");
    JtkBrep* brep = JtkEntityFactory::createBrep(-1);
    JtkUnitHierarchy* root = JtkEntityFactory::createAssembly("R");
    PartBuilder builder(&root, main, brep);
    builder.resetState();
    // The region has to exist before the first entity is dispatched, since in mode 3 the entities
    // are collected in it instead of getting parts of their own.
    create_shared_region(&builder);
    ASSERT_NE(builder.region, nullptr);
    for (int id : ids) builder.addKindPart(builder.dispatchEntity(&block_.block, id), &block_.block, id, 0);
    // Up to this point the geometry sits in the builder's region and the B-rep knows nothing of
    // it. A scope that is not finished would therefore come out without geometry.
    EXPECT_EQ(brep->numRegions(), 0);
    EXPECT_EQ(builder.holds_geometry, 0);
    // Closing the scope is what puts the region into the B-rep and sets holds_geometry. Four
    // entities give one region, not four.
    builder.finishScope();
    EXPECT_EQ(brep->numRegions(), 1);
    EXPECT_EQ(builder.holds_geometry, 1);
}

TEST_F(PartBuilderTest, SplitSolidsStayWhenTheirFacesCannotBeRegrouped) {
    run_options.jt_brep = 0;
    const int original = add_solid(nullptr);
    block_.slots()[original].he_id = -1;   // the fix phase removed it
    const int first = add_solid(nullptr, GCO_BREP, {1});
    const int second = add_solid(nullptr, GCO_BREP, {1});
    // A record is the id of the removed solid, the number of solids it was split into, and their
    // ids. Here that is 2 followed by two ids, four values in all, which is the count set below.
    int32_t records[] = {original, 2, first, second};
    invalid_solid_face_groups = records;
    invalid_solid_face_groups_count = 4;
    JtkBrep* brep = JtkEntityFactory::createBrep(-1);
    // Until the region writer exists no region comes back: the single-face
    // solids stay in the model instead of being dropped with their faces.
    EXPECT_EQ(regroup_invalid_solids(&block_.block, block_.count(), -1, brep, 0), 0);
    // he_id still equal to the slot's own id means that the solid is alive; a negative value would
    // mean that the regrouping had removed it.
    EXPECT_EQ(block_.slots()[first].he_id, first);
    EXPECT_EQ(block_.slots()[second].he_id, second);
    EXPECT_EQ(brep->numRegions(), 0);
    // A record whose count runs past the array is not read past it.
    int32_t bad[] = {original, 40, first};
    invalid_solid_face_groups = bad;
    invalid_solid_face_groups_count = 3;
    EXPECT_EQ(regroup_invalid_solids(&block_.block, block_.count(), -1, brep, 0), 0);
}

// -------------------------------------------------------- geometry parts ---

// Children names of a node.
Names child_names(JtkHierarchy* node) {
    Names out;
    for (int i = 0; i < node->numChildren(); i++) out.push_back(node->getChild(i)->name().str());
    return out;
}

TEST_F(PartBuilderTest, RootPartNameIdAndAttachment) {
    const struct {
        const char* what;
        bool top_ditto;
        int mode;
        Names children;
    } cases[] = {
        {"no top-level ditto", false, -1, {"MODEL"}},
        {"top-level ditto", true, -1, {"MODEL_geom"}},
        {"top-level ditto, mode 0", true, 0, {"MODEL_SOL0[A]", "MODEL_SOL1[B]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a block of its own. With block_ the solids of one row would still be there
        // in the next, and the names and numbers would shift.
        TestBlock model;
        const int a = model.add(GCO_BREP, create_bsolid(0));
        set_tag_attribute(model.slots(), a, "A");
        const int b = model.add(GCO_BREP, create_bsolid(0));
        set_tag_attribute(model.slots(), b, "B");
        if (c.top_ditto) {
            // The detail has no members, yet an array needs at least one element, so a dummy is
            // passed along with a count of 0.
            const int32_t none[1] = {0};
            const int d = model.add(GCO_DETAIL, create_detail(2700, 0, none), 'g');
            const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            model.add(GCO_DITTO, create_ditto(2710, d, 1.0, identity));
        }
        EXPECT_EQ(has_no_top_level_ditto(&model.block), !c.top_ditto);
        run_options.collapse_hierarchy = c.mode;
        JtkAssembly* root = JtkEntityFactory::createAssembly("MODEL");
        int status = -1;
        // This writer returns 1 on success and sets status to 0, whereas put_leaf_detail_eai and
        // put_assembly_geometry_part return 0 on success. A caller must not mix up the two
        // conventions.
        EXPECT_EQ(put_root_part(&model.block, root, 0, &status), 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(child_names(root), c.children);
        // Only the merging rows attach the root part itself, under a fixed id because no entity of
        // the model stands for it. In mode 0 the parts per solid take its place.
        if (c.mode == -1) {
            int id = 0;
            ASSERT_EQ(root->numChildren(), 1);
            ASSERT_TRUE(root->getChild(0)->getId(id));
            EXPECT_EQ(id, ROOT_GEOMETRY_PART_ID);
        }
    }
}

TEST_F(PartBuilderTest, RootPartOfAModelWithoutGeometry) {
    TestBlock model;
    JtkAssembly* root = JtkEntityFactory::createAssembly("EMPTY");
    // A model without geometry still counts as success, it just attaches nothing. The status
    // pointer may be null.
    EXPECT_EQ(put_root_part(&model.block, root, 0, nullptr), 1);
    EXPECT_EQ(root->numChildren(), 0);
    // A sub-part run writes the empty part for its attributes.
    run_options.is_sub_part = 1;
    EXPECT_EQ(put_root_part(&model.block, root, 0, nullptr), 1);
    EXPECT_EQ(child_names(root), (Names{"EMPTY"}));
    EXPECT_NE(written().find("Forced JT write for attributes only"), std::string::npos);
    // A missing block or a missing root gives 0, the failure value of this function.
    EXPECT_EQ(put_root_part(nullptr, root, 0, nullptr), 0);
    EXPECT_EQ(put_root_part(&model.block, nullptr, 0, nullptr), 0);
}

TEST_F(PartBuilderTest, AssemblyGeometryPart) {
    const int solid = add_solid(nullptr);
    const int leaf = add_detail({});
    // The ditto is itself a member of a detail, which makes that detail an assembly rather than a
    // leaf. One of the two details below also holds a solid, the other only this ditto.
    const int inner = add_ditto(leaf, 'g');
    const int with_geometry = add_detail({inner, solid});
    const int ditto = add_ditto(with_geometry);
    const int without = add_detail({inner});
    const int ditto2 = add_ditto(without);

    JtkAssembly* assembly = JtkEntityFactory::createAssembly("ASM");
    int status = -1;
    EXPECT_EQ(put_assembly_geometry_part(&block_.block, ditto, with_geometry, assembly, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(child_names(assembly), (Names{"ASM_geom"}));
    ASSERT_NE(last_geometry_part, nullptr);
    // The global has to be the very node attached to the assembly, not a copy with the same name,
    // so the pointers are compared.
    EXPECT_EQ(last_geometry_part, assembly->getChild(0));
    int id = 0;
    ASSERT_TRUE(last_geometry_part->getId(id));
    EXPECT_EQ(id, ditto);

    // An assembly detail without geometry of its own: made, not attached,
    // still the last geometry part.
    JtkAssembly* bare = JtkEntityFactory::createAssembly("BARE");
    put_assembly_geometry_part(&block_.block, ditto2, without, bare, &status);
    EXPECT_EQ(bare->numChildren(), 0);
    ASSERT_NE(last_geometry_part, nullptr);
    EXPECT_EQ(last_geometry_part->name().str(), "BARE_geom");

    // A detail id that is not a detail: reported, nothing made.
    put_assembly_geometry_part(&block_.block, ditto2, solid, bare, &status);
    // The call before left BARE_geom here. A failed call has to clear the pointer, or later code
    // would go on working with the part of another assembly.
    EXPECT_EQ(last_geometry_part, nullptr);
    EXPECT_NE(written().find("Assembly geometry part not written"), std::string::npos);
}

TEST_F(PartBuilderTest, LayerFilteringAtAssemblyLevelPutsTheDetailOnTheNextFreeLayer) {
    run_options.layer_filter = 1;
    const int shown = add_solid(nullptr);
    const int hidden = add_solid(nullptr);
    // Only this solid is marked invisible. The other keeps the default, so the filter has one
    // solid for each of the two parts.
    block_.slots()[hidden].header->visible = 'n';
    const int leaf = add_detail({});
    const int inner = add_ditto(leaf, 'g');
    const int assembly_detail = add_detail({inner, shown, hidden});
    const int ditto = add_ditto(assembly_detail);
    // Sets the counter to a known start so the layer can be worked out: the two parts use 42 and
    // 43, which leaves 44 for the detail.
    next_layer_number = 42;
    JtkAssembly* assembly = JtkEntityFactory::createAssembly("ASM");
    put_assembly_geometry_part(&block_.block, ditto, assembly_detail, assembly, nullptr);
    // The visible part's builder runs first at assembly level.
    EXPECT_EQ(child_names(assembly), (Names{"ASM_geom", "ASM_invis_geom"}));
    // The two parts' node layers take 42 and 43; the detail gets the next free number.
    EXPECT_EQ(block_.slots()[assembly_detail].header->layer_number, 44);
}

TEST_F(PartBuilderTest, LayerFilteringSplitsVisibleAndInvisibleRootGeometry) {
    run_options.layer_filter = 1;
    TestBlock model;
    model.add(GCO_BREP, create_bsolid(0));
    const int hidden = model.add(GCO_BREP, create_bsolid(0));
    model.slots()[hidden].header->visible = 'n';
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t none[1] = {0};
    const int d = model.add(GCO_DETAIL, create_detail(2700, 0, none), 'g');
    model.add(GCO_DITTO, create_ditto(2710, d, 1.0, identity));
    JtkAssembly* root = JtkEntityFactory::createAssembly("LAYERS");
    EXPECT_EQ(put_root_part(&model.block, root, 0, nullptr), 1);
    // At the root the invisible part comes first, the reverse of the order at assembly level. The
    // comparison covers the order of the children, so a change in either place shows up.
    EXPECT_EQ(child_names(root), (Names{"LAYERS_invis_geom", "LAYERS_geom"}));
}

// --------------------------------------------------- written and read back ---

TEST_F(PartBuilderTest, PartsReadBackFromTheWrittenFile) {
    run_options.collapse_hierarchy = 0;
    const int bolt = add_solid("BOLT");
    const int pin = add_primitive("PIN");
    const int detail = add_detail({bolt, pin});
    const int ditto = add_ditto(detail);
    // Added without usage 'g' and not a member of any detail, so it belongs to the root geometry.
    // The read-back has to find it below MODEL, not below BRACKET.
    const int loose = block_.add(GCO_BREP, create_bsolid(0));
    set_tag_attribute(block_.slots(), loose, "LOOSE");

    JtkAssembly* root = JtkEntityFactory::createAssembly("MODEL");
    JtkAssembly* bracket = JtkEntityFactory::createAssembly("BRACKET");
    root->addChild(bracket);
    JtkPartTable* table = JtkEntityFactory::createPartTable();
    ASSERT_EQ(put_leaf_detail_eai(&block_.block, ditto, detail, "BRACKET", bracket, table, &names_, nullptr,
                                  nullptr),
              0);
    // What the product structure writer does with the parts: attach them.
    for (uint32_t i = 0; i < names_.count; i++) bracket->addChild(table->findPart(names_.get(i)));
    ASSERT_EQ(put_root_part(&block_.block, root, 0, nullptr), 1);

    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->setOutputPath(JtkString(dir_));
    ASSERT_EQ(exporter->exportJt(root), 1);
    jtread::File file;
    // The reader returns an error text, so an empty string means success. The file is named after
    // the root assembly.
    ASSERT_EQ(jtread::readFile(path("MODEL.jt"), file), "");

    // Node names with their parents' names.
    std::map<std::string, std::string> parent_of;
    std::map<std::string, jtread::Kind> kind_of;
    // The file links nodes by element id, so both maps are built by looking up the name property
    // of each element and of its children. Elements without a name are skipped. If a name occurred
    // twice, the later one would win.
    for (const jtread::Element& e : file.elements) {
        const std::string name = file.property(e.id, "JT_PROP_NAME");
        if (name.empty()) continue;
        kind_of[name] = e.kind;
        for (int32_t child : e.children) {
            const std::string child_name = file.property(child, "JT_PROP_NAME");
            if (!child_name.empty()) parent_of[child_name] = name;
        }
    }
    // Indexing a map with a missing name adds an empty entry, so a part that was not written fails
    // the comparison instead of stopping the test. The last check uses count instead, because it
    // asks whether the name is there at all.
    EXPECT_EQ(parent_of["BRACKET_SOL0[BOLT]"], "BRACKET");
    EXPECT_EQ(parent_of["BRACKET_SOL1[PIN]"], "BRACKET");
    EXPECT_EQ(parent_of["BRACKET"], "MODEL");
    EXPECT_EQ(parent_of["MODEL_SOL0[LOOSE]"], "MODEL");
    EXPECT_EQ(kind_of["BRACKET_SOL0[BOLT]"], jtread::Kind::Part);
    EXPECT_EQ(kind_of["MODEL_SOL0[LOOSE]"], jtread::Kind::Part);
    EXPECT_EQ(kind_of.count("MODEL_geom"), 0u);   // the empty root part is not written
}

}  // namespace
