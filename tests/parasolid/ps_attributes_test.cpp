// Kernel attributes of exact bodies: the he_id on every face, edge and
// vertex as XT_ENTITY_ID and JT_ENTITY_PROP in direct XT mode and as
// KWL/HE_ID otherwise, read back by get_xt_entity_id; face colours; unique
// he_ids of repeated faces; the GUID table with a distinct UUID per body,
// also when the system's random source fails.
#include "parasolid/ps_attributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/os/uuid.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// Fixture that sets the shared state an attribute build depends on: run options, output state,
// attribute definitions, he_id table and he_id counter. A test changes what it needs after SetUp
// and before calling brep_to_ps_body, then reads the attributes back from the kernel body by tag.
class PsAttributes : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        // The output state is cleared first and the flag set after it, since the assignment would
        // wipe the flag. With 1 the build writes XT_ENTITY_ID and JT_ENTITY_PROP; a test of the
        // KWL/HE_ID path sets it back to 0 before building.
        ps_output_state() = body_builder_output{};
        ps_output_state().xt_output = 1;
        ps_attribute_defs() = PsAttributeDefs{};
        // An empty table and a zero counter leave the he_ids of the test solids as they are. Tests
        // of repeated he_ids fill both themselves before the build.
        solid_he_id_table.clear();
        he_id_counter = 0;
        ASSERT_TRUE(progress_.open("ps_attributes_"));
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        solid_he_id_table.clear();
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        progress_.close();
        reset_run_options(run_options);
        // One test points this hook at failing_random. The hook is global, so without this line
        // later tests in the same process would run with a failing random source.
        os_random_call = os_default_random;
        PkTest::TearDown();
    }
    // Searches all the text written so far in the test, not just the last message, so a check that
    // something was not logged covers the earlier steps too.
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    gco_block block_{};
    int body_ = -1;
    TestProgressFile progress_;
};

// Returns the tags of the body's faces, edges or other entities of a class. Faces and edges come
// from PK calls as an array that is copied and then handed back with PK_MEMORY_free; other
// classes, here vertices, go through a classic kernel list. A refused query gives an empty vector.
std::vector<int> body_entities(int body, int type) {
    std::vector<int> out;
    if (type == KI_class_face || type == KI_class_edge) {
        int n = 0;
        int* tags = nullptr;
        const int code =
            type == KI_class_face ? PK_BODY_ask_faces(body, &n, &tags) : PK_BODY_ask_edges(body, &n, &tags);
        if (code == 0) out.assign(tags, tags + n);
        if (tags != nullptr) PK_MEMORY_free(tags);
        return out;
    }
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&body, &type, &list, &count, &ifail);
    if (ifail != 0) return out;
    out.assign(static_cast<size_t>(count), 0);
    // List positions count from 1, so starting at 1 and asking for count entries reads the whole
    // list. An empty list is not read at all.
    const int start = 1;
    if (count > 0) GTTGLI(&list, &start, &count, out.data(), &ifail);
    // The tags have been copied into out by now, so the temporary list can be deleted; left alone
    // it would stay in the session as an extra entity.
    DELENT(&list, &ifail);
    return out;
}

// The first integer of every attribute of the named definition on the
// entity, in order.
std::vector<int> attribute_ints(int entity, const char* name, int field = 0) {
    // An empty result can mean an unknown definition, a refused query, no such attribute on the
    // entity, or no integers in the field. Callers that expect a value therefore compare the size
    // or the whole vector.
    std::vector<int> out;
    PK_ATTDEF_t attdef = 0;
    if (PK_ATTDEF_find(name, &attdef) != 0 || attdef == 0) return out;
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(entity, attdef, &n, &attribs) != 0) return out;
    for (int k = 0; k < n; ++k) {
        int count = 0;
        int* ints = nullptr;
        // An attribute without integers in this field adds nothing, so the size of the result
        // counts only the attributes that hold a value there.
        if (PK_ATTRIB_ask_ints(attribs[k], field, &count, &ints) == 0 && count > 0) out.push_back(ints[0]);
        if (ints != nullptr) PK_MEMORY_free(ints);
    }
    if (attribs != nullptr) PK_MEMORY_free(attribs);
    return out;
}

// Reads fields 0 to 2 of the face's colour attribute as red, green and blue, each in the range 0
// to 1. A face without a colour gives an empty vector, which the colour test uses to skip it.
std::vector<double> colour_of(int face) {
    std::vector<double> out;
    PK_ATTDEF_t attdef = 0;
    if (PK_ATTDEF_find("SDL/TYSA_COLOUR", &attdef) != 0 || attdef == 0) return out;
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(face, attdef, &n, &attribs) != 0) return out;
    if (n > 0)
        for (int field = 0; field < 3; ++field) {
            // With several colour attributes on the face, the last one the kernel lists is read.
            int count = 0;
            double* values = nullptr;
            if (PK_ATTRIB_ask_doubles(attribs[n - 1], field, &count, &values) == 0 && count > 0)
                out.push_back(values[0]);
            if (values != nullptr) PK_MEMORY_free(values);
        }
    if (attribs != nullptr) PK_MEMORY_free(attribs);
    return out;
}

// Gathers he_ids as a set, so they can be compared with ids read from the kernel without relying
// on the order in which it returns faces, edges or vertices. Repeated he_ids collapse into one, so
// entity counts need their own check.
std::set<int> he_ids_of(const gco_block& block, const std::vector<int32_t>& ids) {
    std::set<int> out;
    for (int32_t id : ids) out.insert(block.gco_data[id].he_id);
    return out;
}

// Checks the 8-4-4-4-12 layout: 36 characters, dashes at positions 8, 13, 18 and 23, and hex
// digits of either case elsewhere. Version and variant digits are not looked at.
bool is_uuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t k = 0; k < text.size(); ++k) {
        const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
        if (dash != (text[k] == '-')) return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
    }
    return true;
}

// Leaves the buffer untouched and returns an errno value; that number is what the UUID error
// message must show.
int failing_random(void*, size_t) { return EIO; }

}  // namespace

TEST_F(PsAttributes, DirectXtModeGivesFacesEdgesAndVerticesTheirHeIdAsXtEntityIdAndJtEntityProp) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    // The ids have to be set before the build, which copies them onto the kernel faces. Edges and
    // vertices keep the he_ids the cube was made with.
    for (int32_t id : cube.faces) block_.gco_data[id].he_id = 1000 + id;
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();

    const struct {
        int type;
        const std::vector<int32_t>& ids;
    } kinds[] = {{KI_class_face, cube.faces}, {KI_class_edge, cube.edges}, {KI_class_vertex, cube.vertices}};
    for (const auto& kind : kinds) {
        const std::vector<int> tags = body_entities(body_, kind.type);
        ASSERT_EQ(tags.size(), kind.ids.size()) << kind.type;
        std::set<int> read;
        for (int tag : tags) {
            const int id = get_xt_entity_id(tag);
            read.insert(id);
            // Comparing with a one-element vector checks both that there is exactly one
            // JT_ENTITY_PROP and that it holds the same id as XT_ENTITY_ID.
            EXPECT_EQ(attribute_ints(tag, "JT_ENTITY_PROP"), std::vector<int>{id}) << kind.type;
            EXPECT_TRUE(attribute_ints(tag, "KWL/HE_ID").empty());
        }
        // Equal sets show that each source he_id reached some kernel entity and that no foreign
        // id, such as the -1 of an entity without one, crept in.
        EXPECT_EQ(read, he_ids_of(block_, kind.ids)) << kind.type;
    }
    // The body itself carries no id.
    EXPECT_EQ(get_xt_entity_id(body_), -1);
}

TEST_F(PsAttributes, OtherBrepModesGiveKwlHeIdOnly) {
    ps_output_state().xt_output = 0;
    const TestSolid cube = append_test_cube(&block_, 20.0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    std::set<int> read;
    for (int tag : body_entities(body_, KI_class_face)) {
        const std::vector<int> ids = attribute_ints(tag, "KWL/HE_ID");
        ASSERT_EQ(ids.size(), 1u);
        read.insert(ids[0]);
        EXPECT_TRUE(attribute_ints(tag, "JT_ENTITY_PROP").empty());
        // get_xt_entity_id does not fall back to KWL/HE_ID: it gives -1 here although the face
        // carries an id under that name.
        EXPECT_EQ(get_xt_entity_id(tag), -1);
    }
    EXPECT_EQ(read, he_ids_of(block_, cube.faces));
    for (int tag : body_entities(body_, KI_class_vertex)) EXPECT_EQ(attribute_ints(tag, "KWL/HE_ID").size(), 1u);
}

TEST_F(PsAttributes, PackedFaceColourBecomesTheKernelColourInUnitsOfOne) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    const int32_t coloured = cube.faces[2];
    block_.gco_data[coloured].he_id = 777;
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7. Each is divided by 255: 51, 102
    // and 153 become 0.2, 0.4 and 0.6.
    ASSERT_EQ(set_colour_attribute(block_.gco_data, coloured, 9, (51 << 16) | (102 << 8) | 153), 0);
    // A colour of another kind is not a packed one: no kernel colour.
    ASSERT_EQ(set_colour_attribute(block_.gco_data, cube.faces[3], 5, 0xffffff), 0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    int with_colour = 0;
    for (int tag : body_entities(body_, KI_class_face)) {
        const std::vector<double> rgb = colour_of(tag);
        if (rgb.empty()) continue;
        ++with_colour;
        // The he_id ties the colour to the right face, because the kernel's face order need not
        // follow the cube's.
        EXPECT_EQ(get_xt_entity_id(tag), 777);
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_NEAR(rgb[0], 0.2, 1e-12);
        EXPECT_NEAR(rgb[1], 0.4, 1e-12);
        EXPECT_NEAR(rgb[2], 0.6, 1e-12);
    }
    EXPECT_EQ(with_colour, 1);
}

TEST_F(PsAttributes, ASecondFaceWithTheSameHeIdGetsTheNextCounterValue) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    const int32_t shared = 500;
    block_.gco_data[cube.solid].he_id = 400;
    block_.gco_data[cube.faces[1]].he_id = shared;
    block_.gco_data[cube.faces[4]].he_id = shared;
    // The row lists the solid's faces in cube order with a use count of 0 and no copies, so both
    // faces[1] and faces[4] have an entry for he_id 500.
    solid_he_id_row row{cube.solid, 400, {}, {}};
    for (int32_t id : cube.faces) row.faces.push_back({id, block_.gco_data[id].he_id, 0, {}});
    solid_he_id_table.push_back(row);
    solid_he_id_table.push_back({-1, -1, {}, {}});
    he_id_counter = 900;

    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    std::vector<int> read;
    for (int tag : body_entities(body_, KI_class_face)) read.push_back(get_xt_entity_id(tag));
    EXPECT_EQ(std::count(read.begin(), read.end(), shared), 1);
    EXPECT_EQ(std::count(read.begin(), read.end(), 901), 1);
    // The counter is raised before it is handed out: 900 becomes 901, and 901 is the new id. The
    // first entry with he_id 500, faces[1], records both the use and the copy, whichever of the
    // two faces was built first.
    EXPECT_EQ(he_id_counter, 901);
    ASSERT_GE(solid_he_id_table[0].faces.size(), 2u);
    EXPECT_EQ(solid_he_id_table[0].faces[1].used, 1);
    EXPECT_EQ(solid_he_id_table[0].faces[1].copies, std::vector<int32_t>{901});
}

TEST_F(PsAttributes, UniqueHeIdsKeepTheHeIdOfOtherTypesRowsAndUnknownOnes) {
    // One row for gco id 3 with he_id 30, holding a face entry of he_id 40 and an edge entry of
    // he_id 50. The first request for edge 50 marks it used and returns 50; the second takes 60 +
    // 1 = 61.
    solid_he_id_table.push_back({3, 30, {{4, 40, 0, {}}}, {{5, 50, 0, {}}}});
    he_id_counter = 60;
    EXPECT_EQ(unique_he_id_for_entity(GCO_EDGE, 0, 50), 50);
    EXPECT_EQ(unique_he_id_for_entity(GCO_EDGE, 0, 50), 61);
    EXPECT_EQ(unique_he_id_for_entity(GCO_FACE, 0, 50), 50);   // no face entry of that he_id
    EXPECT_EQ(unique_he_id_for_entity(GCO_FACE, 1, 40), 40);   // no such row
    EXPECT_EQ(unique_he_id_for_entity(GCO_FACE, -1, 40), 40);
    EXPECT_EQ(unique_he_id_for_entity(GCO_VERTEX, 0, 40), 40);
    EXPECT_TRUE(logged("ERROR Incorrect type finding unique he_id for he_id 40"));
    // The search goes by the solid's he_id, 30, not its gco id, 3, and returns the row's index. A
    // miss gives -1, which unique_he_id_for_entity accepts as a row and answers with the he_id
    // unchanged.
    EXPECT_EQ(find_he_id_table_row(30), 0);
    EXPECT_EQ(find_he_id_table_row(31), -1);
}

TEST_F(PsAttributes, EveryBodyGetsAGuidTableWithADistinctUuid) {
    const TestSolid a = append_test_cube(&block_, 20.0);
    const TestSolid b = append_test_cube(&block_, 10.0);
    int body_a = 0, body_b = 0;
    ASSERT_EQ(brep_to_ps_body(&block_, a.solid, &body_a), 0) << progress_.written();
    ASSERT_EQ(brep_to_ps_body(&block_, b.solid, &body_b), 0) << progress_.written();
    // One table each, its integer field 0.
    EXPECT_EQ(attribute_ints(body_a, "MONIKER/GUID_TABLE_ATTRIB", 2), std::vector<int>{0});
    EXPECT_EQ(attribute_ints(body_b, "MONIKER/GUID_TABLE_ATTRIB", 2), std::vector<int>{0});

    // The table attributes above are read only for their integer field, so the form and
    // distinctness of the UUIDs are checked on the generator itself.
    const std::string first = create_moniker_uuid(), second = create_moniker_uuid();
    EXPECT_TRUE(is_uuid(first)) << first;
    EXPECT_NE(first, second);
    EXPECT_STREQ(kGuidTableCompany, "Borvane Solutions Mirafleet");
    EXPECT_FALSE(logged("generating UUID"));
}

TEST_F(PsAttributes, UuidsStayDistinctWhenTheRandomSourceFails) {
    os_random_call = failing_random;
    std::set<std::string> seen;
    // Calls in quick succession are the hard case without random data: values that differed only
    // by a coarse clock would repeat, and the set would end up smaller than 50.
    for (int k = 0; k < 50; ++k) {
        const std::string uuid = create_moniker_uuid();
        EXPECT_TRUE(is_uuid(uuid)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_TRUE(logged("ERROR : " + std::to_string(EIO) + " generating UUID for monikers"));
    // The bodies still get their tables.
    const TestSolid cube = append_test_cube(&block_, 20.0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    EXPECT_EQ(attribute_ints(body_, "MONIKER/GUID_TABLE_ATTRIB", 2).size(), 1u);
}

TEST_F(PsAttributes, FaceMonikersAreTheSurfaceHeIdsWithSurfaceMonikersElseTheFaceHeIds) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    // Face k gets 100 + k and its surface 200 + k, so a surface moniker is exactly 100 above its
    // face's id: face 2 has 102 and its moniker 202. The difference holds in whatever order the
    // kernel lists the faces.
    for (size_t k = 0; k < cube.faces.size(); ++k) {
        block_.gco_data[cube.faces[k]].he_id = 100 + static_cast<int>(k);
        block_.gco_data[cube.surfaces[k]].he_id = 200 + static_cast<int>(k);
    }
    run_options.surface_monikers = 1;
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    for (int tag : body_entities(body_, KI_class_face)) {
        const std::vector<int> moniker = attribute_ints(tag, "MONIKER/MONIKER_DATA_ATTRIB", 1);
        ASSERT_EQ(moniker.size(), 1u);
        EXPECT_EQ(moniker[0], get_xt_entity_id(tag) + 100);
    }
    // The option takes effect during the build, so the same solid is built again into a second
    // body instead of re-reading the first.
    run_options.surface_monikers = 0;
    int other = 0;
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &other), 0) << progress_.written();
    for (int tag : body_entities(other, KI_class_face))
        EXPECT_EQ(attribute_ints(tag, "MONIKER/MONIKER_DATA_ATTRIB", 1), std::vector<int>{get_xt_entity_id(tag)});
}

TEST_F(PsAttributes, BodyMonikersNameEachFaceByItsTag) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    // This adds to what the build attached: each face then has two monikers, the later one holding
    // its own kernel tag, and the body has two GUID tables.
    ASSERT_EQ(attach_body_monikers(body_), 0);
    for (int tag : body_entities(body_, KI_class_face)) {
        const std::vector<int> moniker = attribute_ints(tag, "MONIKER/MONIKER_DATA_ATTRIB", 1);
        ASSERT_EQ(moniker.size(), 2u);
        EXPECT_EQ(moniker[1], tag);
    }
    EXPECT_EQ(attribute_ints(body_, "MONIKER/GUID_TABLE_ATTRIB", 2).size(), 2u);
    EXPECT_EQ(attach_body_monikers(987654), -1);
    EXPECT_TRUE(logged("Failed to retrieve shells for body 987654."));
}

TEST_F(PsAttributes, SheetFaceAttributesGoOnEveryFaceOfTheBody) {
    const TestSolid cube = append_test_cube(&block_, 20.0);
    ASSERT_EQ(brep_to_ps_body(&block_, cube.solid, &body_), 0) << progress_.written();
    const int32_t face = cube.faces[0];
    // Changed after the build, so 4242 can only come from the sheet call below; the id the build
    // gave each face stays first in the list.
    block_.gco_data[face].he_id = 4242;
    attach_sheet_face_attributes(body_, block_.gco_data, face);
    for (int tag : body_entities(body_, KI_class_face)) {
        const std::vector<int> ids = attribute_ints(tag, "XT_ENTITY_ID");
        ASSERT_EQ(ids.size(), 2u);   // its own and the sheet's face's
        EXPECT_EQ(ids[1], 4242);
    }
    // The body may not own an id: that is logged, nothing stops.
    EXPECT_TRUE(logged("Error " + std::to_string(KI_owner_not_allowed) + " attaching XT_ENTITY_ID attribute"));
    // A tag that names no body makes the face query fail, and the failure is checked through the
    // log.
    attach_sheet_face_attributes(987654, block_.gco_data, face);
    EXPECT_TRUE(logged("  Error " + std::to_string(KI_bad_tag) + " in idcoen call for faces"));
}

TEST_F(PsAttributes, KwlDebugReportsTheDefinitionsAndTheAttachedValues) {
    setenv("KWL_DEBUG", "1", 1);
    const TestSolid cube = append_test_cube(&block_, 20.0);
    // 0x336699 is 51, 102, 153 in decimal, or 0.2, 0.4, 0.6 after division by 255. Kind 100 is
    // treated as a packed colour, like kind 9 in the colour test.
    ASSERT_EQ(set_colour_attribute(block_.gco_data, cube.faces[0], 100, 0x336699), 0);
    // The result is kept and asserted only after KWL_DEBUG is unset: a failing ASSERT leaves the
    // test at once, and the variable would stay set for the tests that follow.
    const int built = brep_to_ps_body(&block_, cube.solid, &body_);
    unsetenv("KWL_DEBUG");
    ASSERT_EQ(built, 0) << progress_.written();
    EXPECT_TRUE(logged("<ATTR> - NOTE. Body MONIKER/BODY_ID_ATTRIB attributes are being stored"));
    EXPECT_TRUE(logged("<ATTR> - NOTE. Body MONIKER/GUID_TABLE_ATTRIB attributes are being stored"));
    EXPECT_TRUE(logged("<ATTR> - NOTE. Body MONIKER/MONIKER_DATA_ATTRIB attributes are being stored"));
    EXPECT_TRUE(logged(">> DIAGS >>   RGB values 51 102 153"));
    EXPECT_TRUE(logged("(0.200000 0.400000 0.600000)"));
    EXPECT_TRUE(logged("<ATTR> - entity (gco_id " + std::to_string(cube.faces[0]) + ")"));
    // Found again by a later definition call: the id definition says so.
    setenv("KWL_DEBUG", "1", 1);
    define_ps_attributes();
    unsetenv("KWL_DEBUG");
    EXPECT_TRUE(logged("<ATTR> - NOTE. Face/Edge XT_ENTITY_ID attributes are being stored"));
    EXPECT_TRUE(logged("<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes are being stored"));
}
