// Attribute definitions and attributes: the standard definitions that exist
// from the session's start and outlive every roll-back, the definitions the
// body builder makes, identity attributes on faces, edges and vertices read
// back by the PK calls, owners that are not allowed, values checked against
// the fields, deletion, roll-back, and attributes kept through a re-import.
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools_History.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pk_body_test_support.h"
#include "pk_test_support.h"

using namespace pk_test;

// The bytes the address sanitizer's allocator holds for the program. A weak
// reference, null in a program without the sanitizer: the test files are
// compiled alike for the sanitizer build and the optimised one (and without
// instrumentation, so no macro says which one links them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

namespace {

class PkAttributesTest : public PkTest {};

// Gives back the failure code and leaves the tag in definition. A well-formed name that nobody has
// defined is no failure: the code is KI_no_errors and the tag comes back as 0, so a caller that
// needs a definition must test both. ifail starts at -1 so that a code the call never wrote is
// noticed.
int endfnm(const std::string& name, int* definition) {
    const int length = static_cast<int>(name.size());
    int ifail = -1;
    ENDFNM(&length, name.data(), definition, &ifail);
    return ifail;
}

// CRATDF as the body builder calls it: the class, owner and field lists.
int cratdf(const std::string& name, int attribute_class, const std::vector<int>& owners,
           const std::vector<int>& fields, int* definition) {
    // Entry i of this array goes with entry i of tokens below, so the two must be kept in the same
    // order. The three lists are entities of the session themselves, made just for this call.
    const int lists[3] = {list_of(KI_class_integer_list, {attribute_class}), list_of(KI_class_integer_list, owners),
                          list_of(KI_class_integer_list, fields)};
    const int tokens[3] = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
    const int length = static_cast<int>(name.size());
    const int count = 3;
    int ifail = -1;
    CRATDF(&length, name.data(), &count, tokens, lists, definition, &ifail);
    // The lists go whether or not CRATDF succeeded. Tests compare pk_layer_live_entities before
    // and after a refused call, and a list left behind would be counted as something the call had
    // made. It also shows that a definition does not lean on its lists, since its description is
    // read back after they are gone.
    for (int list : lists) EXPECT_EQ(delent(list), KI_no_errors);
    return ifail;
}

// CREATT with integers, reals and strings.
int creatt(int entity, int definition, const std::vector<int>& ints, const std::vector<double>& reals,
           const std::vector<std::string>& strings, int* attribute) {
    const int n_ints = static_cast<int>(ints.size()), n_reals = static_cast<int>(reals.size());
    const int n_strings = static_cast<int>(strings.size());
    // Strings travel as one run of characters with a length for each, without separators. The
    // strings "" and "x" become lengths 0 and 1 over the single character "x", so an empty string
    // is still a value that fills a field.
    std::vector<int> lengths;
    std::string chars;
    for (const std::string& s : strings) {
        lengths.push_back(static_cast<int>(s.size()));
        chars += s;
    }
    const int n_chars = static_cast<int>(chars.size());
    int ifail = -1;
    // attribute may be null when the caller has no use for the tag; several tests make attributes
    // that way and look them up through their owner.
    CREATT(&entity, &definition, &n_ints, ints.data(), &n_reals, reals.data(), &n_strings, lengths.data(), &n_chars,
           chars.data(), attribute, &ifail);
    return ifail;
}

// The body builder's get_xt_entity_id: the first integer of the entity's last
// XT_ENTITY_ID attribute, -1 when there is none or a call fails.
int get_xt_entity_id(int entity) {
    PK_ATTDEF_t definition = 0;
    // Both tests are needed: a name with no definition gives KI_no_errors and a tag of 0.
    if (PK_ATTDEF_find("XT_ENTITY_ID", &definition) != KI_no_errors || definition == 0) return -1;
    PK_ATTDEF_sf2_t description;
    if (PK_ATTDEF_ask_2(definition, &description) != KI_no_errors) return -1;
    int n_attribs = 0;
    PK_ATTRIB_t* attribs = nullptr;
    // Leaving here without a free is right when nothing was found, because the enquiry then gives
    // a count of 0 and no array.
    if (PK_ENTITY_ask_attribs(entity, definition, &n_attribs, &attribs) != KI_no_errors || n_attribs == 0) return -1;
    int id = -1;
    // Each turn overwrites id, so the last attribute in the list decides. With 1000 attached first
    // and 4242 after it, the result is 4242. A failure sets id back to -1, so a value read from an
    // earlier attribute is not returned as if the whole walk had worked.
    for (int i = 0; i < n_attribs; ++i) {
        PK_ATTDEF_t of = 0;
        if (PK_ATTRIB_ask_attdef(attribs[i], &of) != KI_no_errors || of != definition) {
            id = -1;
            break;
        }
        int n_ints = 0;
        int* ints = nullptr;
        // XT_ENTITY_ID has a single integer field, so field 0 is the one to ask for. The count is
        // tested before ints[0] is read.
        if (PK_ATTRIB_ask_ints(attribs[i], 0, &n_ints, &ints) != KI_no_errors || n_ints < 1) {
            id = -1;
            break;
        }
        id = ints[0];
        EXPECT_EQ(PK_MEMORY_free(ints), KI_no_errors);
    }
    // The breaks above leave the loop and not the function, so the array of attributes is released
    // here on those paths too.
    EXPECT_EQ(PK_MEMORY_free(attribs), KI_no_errors);
    return id;
}

// The attributes of a definition on an entity (empty on any failure).
std::vector<int> attributes_on(int entity, int definition) {
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(entity, definition, &n, &attribs) != KI_no_errors) return {};
    // The tags are copied out before the array is released. With no attributes n is 0 and the
    // pointer is null, which makes an empty vector, and the free below must then accept null.
    std::vector<int> tags(attribs, attribs + n);
    EXPECT_EQ(PK_MEMORY_free(attribs), KI_no_errors);
    return tags;
}

// Makes a new solid by handing import_shape a tag of 0; the re-import test passes an existing
// body's tag through the same argument instead. The three sides differ, and the box has 6 faces,
// 12 edges and 8 vertices, which is where the 26 owners counted in a later test come from.
int import_box() {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid, nullptr, &body),
              KI_no_errors);
    return body;
}

// The entities of one class in a body.
using pk_test::entities_of;

// The order matters twice: a definition's owner types are compared with this list element by
// element, and the test that collects owners class by class relies on faces coming first, so that
// owners[0] is a face.
const std::vector<int> kFaceEdgeVertex = {KI_class_face, KI_class_edge, KI_class_vertex};

// --- The standard definitions -----------------------------------------------------

// Colour and translucency are found in a fresh session whichever call comes
// first, keep their tags through roll-backs of marks set before and after
// they were first looked up, and carry the fields the colour writers fill.
TEST_F(PkAttributesTest, StandardDefinitionsAreFoundWhateverCameFirstAndOutliveRollBacks) {
    // Each entry is the first thing done in a new session. The lambdas return nothing because a
    // failing ASSERT needs a void function to return from; it leaves just the lambda, and the
    // round that called it carries on.
    const std::vector<std::pair<const char*, std::function<void()>>> firsts = {
        {"a lookup", [] {
             int translucency = 0;
             ASSERT_EQ(endfnm("SDL/TYSA_TRANSLUCENCY", &translucency), KI_no_errors);
         }},
        {"ROLSMK", [] {
             int mark = 0;
             ASSERT_EQ(rolsmk(&mark), KI_no_errors);
         }},
        {"PK_MARK_create", [] {
             PK_MARK_t mark = 0;
             ASSERT_EQ(PK_MARK_create(&mark), KI_no_errors);
         }},
    };
    for (const auto& first : firsts) {
        SCOPED_TRACE(first.first);
        // Without a new session for each round, the definitions looked up in the round before
        // would still be there and the first call would no longer be first.
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        first.second();
        int mark = 0;
        // This mark is set before colour has been looked up in the round, so going back to it
        // would remove the definition if it were rolled back like an ordinary entity.
        ASSERT_EQ(rolsmk(&mark), KI_no_errors);
        int colour = 0, translucency = 0;
        ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &colour), KI_no_errors);
        ASSERT_EQ(endfnm("SDL/TYSA_TRANSLUCENCY", &translucency), KI_no_errors);
        EXPECT_NE(colour, 0);
        EXPECT_NE(translucency, 0);
        EXPECT_NE(colour, translucency);
        ASSERT_EQ(rolblm(), KI_no_errors);
        PK_MARK_t first_mark = 0;
        // A second mark, set after the lookups, comes between the roll-back just done and the jump
        // to the older mark below. The older mark came from ROLSMK and is taken by PK_MARK_goto,
        // so both interfaces work on the same marks.
        ASSERT_EQ(PK_MARK_create(&first_mark), KI_no_errors);
        ASSERT_EQ(PK_MARK_goto(mark), KI_no_errors);
        int again = 0;
        ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &again), KI_no_errors);
        // Finding the name again is not enough: the tag must be the same one, or tags that callers
        // kept from before the roll-back would no longer name the definition.
        EXPECT_EQ(again, colour);
        EXPECT_EQ(class_of(colour), KI_class_attribute_definition);
        EXPECT_EQ(class_of(translucency), KI_class_attribute_definition);
        PK_ATTDEF_t found = 0;
        EXPECT_EQ(PK_ATTDEF_find("SDL/TYSA_TRANSLUCENCY", &found), KI_no_errors);
        EXPECT_EQ(found, translucency);
    }

    int colour = 0;
    ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &colour), KI_no_errors);
    PK_ATTDEF_sf2_t description;
    ASSERT_EQ(PK_ATTDEF_ask_2(colour, &description), KI_no_errors);
    EXPECT_STREQ(description.name, "SDL/TYSA_COLOUR");
    EXPECT_EQ(description.attdef_class, KI_attribute_class_1);
    // The description gives each list as a pointer and a count, so it is copied into a vector to
    // compare length, order and values in one go.
    EXPECT_EQ(std::vector<int>(description.owner_types, description.owner_types + description.n_owner_types),
              (std::vector<int>{KI_class_face, KI_class_edge, KI_class_body}));
    EXPECT_EQ(std::vector<int>(description.field_types, description.field_types + description.n_fields),
              (std::vector<int>(3, KI_attribute_field_real)));
    int translucency = 0;
    ASSERT_EQ(endfnm("SDL/TYSA_TRANSLUCENCY", &translucency), KI_no_errors);
    ASSERT_EQ(PK_ATTDEF_ask_2(translucency, &description), KI_no_errors);
    EXPECT_EQ(std::vector<int>(description.field_types, description.field_types + description.n_fields),
              (std::vector<int>{KI_attribute_field_real}));

    // A colour of 51, 102, 153 on a face, translucency on another.
    const int body = import_box();
    const std::vector<int> faces = entities_of(body, KI_class_face);
    int attribute = 0;
    // The fields hold fractions of 255: 51 / 255 is 0.2, 102 / 255 is 0.4 and 153 / 255 is 0.6.
    EXPECT_EQ(creatt(faces[0], colour, {}, {0.2, 0.4, 0.6}, {}, &attribute), KI_no_errors);
    EXPECT_EQ(creatt(faces[1], translucency, {}, {0.25}, {}, &attribute), KI_no_errors);
    EXPECT_EQ(attributes_on(faces[0], colour).size(), 1u);
    // The second creatt wrote over attribute, so from here on it is the tag of the translucency.
    // The colour's tag has to be fetched from its face again, as is done below.
    EXPECT_EQ(attributes_on(faces[1], translucency), std::vector<int>{attribute});
    // Read back field by field, as a writer colours the face.
    const int red = attributes_on(faces[0], colour).front();
    for (int field = 0; field < 3; ++field) {
        int n = 0;
        double* values = nullptr;
        ASSERT_EQ(PK_ATTRIB_ask_doubles(red, field, &n, &values), KI_no_errors);
        ASSERT_EQ(n, 1);
        // The comparison allows for rounding because 0.2 * 3 in doubles is not exactly the stored
        // 0.6. The translucency of 0.25 is a power of two and can be compared exactly.
        EXPECT_DOUBLE_EQ(values[0], 0.2 * (field + 1));
        EXPECT_EQ(PK_MEMORY_free(values), KI_no_errors);
    }
    int n = 0;
    double* values = nullptr;
    EXPECT_EQ(PK_ATTRIB_ask_doubles(attribute, 0, &n, &values), KI_no_errors);
    EXPECT_EQ(values[0], 0.25);
    EXPECT_EQ(PK_MEMORY_free(values), KI_no_errors);
    // The pointer still holds the address just released. Setting it to null lets the check after
    // the next three calls prove that a refused enquiry leaves the caller's pointer alone.
    values = nullptr;
    EXPECT_EQ(PK_ATTRIB_ask_doubles(attribute, 1, &n, &values), KI_out_of_range);
    EXPECT_EQ(PK_ATTRIB_ask_doubles(faces[0], 0, &n, &values), KI_wrong_class);
    EXPECT_EQ(PK_ATTRIB_ask_doubles(attribute, 0, nullptr, &values), KI_null_argument);
    EXPECT_EQ(values, nullptr);
    int* ints = nullptr;
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 0, &n, &ints), KI_bad_field);  // a real field
    // No standard definition is made by a session that never asks.
    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    int list = 0;
    // The list is the first entity made after the reset. Its tag of 1 and the live count of 1
    // together show that starting a session has not already used a tag for a standard definition.
    EXPECT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(pk_layer_live_entities(), 1);
}

// --- Definitions ---------------------------------------------------------------------

// The body builder's definitions: looked up, made when missing, found on
// the next round; a second CRATDF of a name is refused; a new session has
// none of them.
TEST_F(PkAttributesTest, DefinitionsAreMadeOnceAndFoundByName) {
    struct Row {
        const char* name;
        int attribute_class;
        std::vector<int> owners;
        std::vector<int> fields;
    };
    const std::vector<Row> rows = {
        {"XT_ENTITY_ID", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}},
        {"JT_ENTITY_PROP", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}},
        {"MONIKER/BODY_ID_ATTRIB", 5807, {KI_class_body}, {KI_attribute_field_integer, KI_attribute_field_integer}},
        {"MONIKER/GUID_TABLE_ATTRIB", 5806, {KI_class_body},
         {KI_attribute_field_string, KI_attribute_field_string, KI_attribute_field_integer}},
        {"MONIKER/MONIKER_DATA_ATTRIB", 5806, kFaceEdgeVertex,
         {KI_attribute_field_integer, KI_attribute_field_integer, KI_attribute_field_string}},
    };
    // Tags are kept in the order of the rows, so that the second pass can ask for each name again
    // and expect made[i] for rows[i].
    std::vector<int> made;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from -1 makes the 0 expected below a value the lookup really wrote, and not one
        // left over from the start.
        int definition = -1;
        ASSERT_EQ(endfnm(row.name, &definition), KI_no_errors);
        EXPECT_EQ(definition, 0);
        ASSERT_EQ(cratdf(row.name, row.attribute_class, row.owners, row.fields, &definition), KI_no_errors);
        EXPECT_EQ(class_of(definition), KI_class_attribute_definition);
        made.push_back(definition);
        PK_ATTDEF_sf2_t description;
        ASSERT_EQ(PK_ATTDEF_ask_2(definition, &description), KI_no_errors);
        EXPECT_STREQ(description.name, row.name);
        EXPECT_EQ(description.attdef_class, row.attribute_class);
        EXPECT_EQ(std::vector<int>(description.owner_types, description.owner_types + description.n_owner_types),
                  row.owners);
        EXPECT_EQ(std::vector<int>(description.field_types, description.field_types + description.n_fields),
                  row.fields);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int definition = 0;
        EXPECT_EQ(endfnm(rows[i].name, &definition), KI_no_errors);
        EXPECT_EQ(definition, made[i]);
        PK_ATTDEF_t found = 0;
        EXPECT_EQ(PK_ATTDEF_find(rows[i].name, &found), KI_no_errors);
        EXPECT_EQ(found, made[i]);
        // The live count can be compared around cratdf because that helper deletes its own lists.
        // An unchanged count then means that the refused call made no definition.
        const long entities = pk_layer_live_entities();
        int again = -1;
        // The name alone decides. The class, owners or fields given here differ from those of the
        // first definition, and the answer is still KI_duplicate_item rather than a changed
        // definition.
        EXPECT_EQ(cratdf(rows[i].name, 5801, {KI_class_face}, {}, &again), KI_duplicate_item);
        EXPECT_EQ(again, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
    }
    int standard = -1;
    // This test has not looked the colour up before, so the name of a standard definition is taken
    // even when nobody has asked for it yet.
    EXPECT_EQ(cratdf("SDL/TYSA_COLOUR", 5801, {KI_class_face}, {}, &standard), KI_duplicate_item);
    // Names are compared whole: a prefix or another case is another name.
    int other = -1;
    EXPECT_EQ(endfnm("XT_ENTITY", &other), KI_no_errors);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(endfnm("xt_entity_id", &other), KI_no_errors);
    EXPECT_EQ(other, 0);
    // A definition made under a mark goes with a roll-back, and may be made again.
    int mark = 0;
    // The mark comes after the definitions in made, so the roll-back removes ROLLED and leaves
    // those alone; made[0] is still used below.
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    int rolled = 0;
    ASSERT_EQ(cratdf("ROLLED", 5801, {KI_class_face}, {}, &rolled), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(class_of(rolled), KI_bad_tag);
    EXPECT_EQ(endfnm("ROLLED", &other), KI_no_errors);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(cratdf("ROLLED", 5801, {KI_class_face}, {}, &other), KI_no_errors);
    // The name is free again after the roll-back but the tag is not reused, so an old copy of
    // rolled cannot come to mean the new definition.
    EXPECT_NE(other, rolled);
    // A definition is never deleted.
    EXPECT_EQ(delent(made[0]), KI_wrong_class);
    EXPECT_EQ(class_of(made[0]), KI_class_attribute_definition);

    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    EXPECT_EQ(endfnm("XT_ENTITY_ID", &other), KI_no_errors);
    EXPECT_EQ(other, 0);
}

// Stopping the session releases the index of its definitions by name with
// it: a session that made many definitions leaves no memory behind once
// stopped, and the next session finds none of them.
TEST_F(PkAttributesTest, StoppingTheSessionReleasesItsDefinitionIndex) {
    if (!__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "the heap is measured through the address sanitizer";
    // Names are numbered from 0 on each call, so two calls in one session would collide on
    // INDEXED_0. Here a stop and a start lie between them.
    const auto define = [](int count) {
        for (int i = 0; i < count; ++i) {
            int definition = 0;
            ASSERT_EQ(cratdf("INDEXED_" + std::to_string(i), 5801, {KI_class_face}, {KI_attribute_field_integer},
                             &definition),
                      KI_no_errors);
        }
    };
    // A first session with one definition makes whatever lives for the process.
    define(1);
    pk_layer_stop();
    // Both readings are taken with the session stopped. Comparing a stopped state with a running
    // one would count the session's ordinary storage as memory left behind.
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    ASSERT_EQ(pk_layer_start(), KI_no_errors);
    define(2000);
    pk_layer_stop();
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    // The margin of 4096 bytes is small against 2000 definitions: a little over 2 bytes left for
    // each would exceed it. The subtraction is unsigned, but the message is printed only on
    // failure, when after is larger than before.
    EXPECT_LE(after, before + 4096) << "bytes left by a stopped session: " << after - before;
    // The session was stopped for the reading, so it has to run again before a name can be looked
    // up.
    ASSERT_EQ(pk_layer_start(), KI_no_errors);
    int found = -1;
    EXPECT_EQ(endfnm("INDEXED_0", &found), KI_no_errors);
    EXPECT_EQ(found, 0);
}

// Each row departs from a good CRATDF call in one respect, so the code it expects can be traced to
// that one cause. A refused call must also leave the output tag, the number of live entities and
// the last tag given out as they were.
TEST_F(PkAttributesTest, BadDefinitionsGiveCodesAndMakeNothing) {
    int colour = 0;
    // If a row were the first to bring the standard definitions into being, the live count and the
    // last tag would change in the loop for a reason that has nothing to do with that row.
    ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &colour), KI_no_errors);  // the standard ones made first
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    const int dead = list_of(KI_class_integer_list, {5801});
    ASSERT_EQ(delent(dead), KI_no_errors);
    const int tag_list = list_of(KI_class_tag_list, {5801});
    const int good_class = list_of(KI_class_integer_list, {5801});
    const int good_owners = list_of(KI_class_integer_list, {KI_class_face});
    const int good_fields = list_of(KI_class_integer_list, {KI_attribute_field_integer});
    // The lists made through this lambda come into being while the table is built, before the loop
    // takes its first count, so they do not disturb the comparisons.
    auto with = [&](std::vector<int> values) { return list_of(KI_class_integer_list, values); };
    const std::string long_name(KI_max_attdef_name + 1, 'n');
    const std::string longest(KI_max_attdef_name, 'n');
    // The string must be built from this array with its length of 3. Built from the pointer alone
    // it would stop at the NUL and become "A", which is a good name.
    const char nul_name[] = {'A', '\0', 'B'};
    const std::vector<int> std_tokens = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
    struct Row {
        const char* what;
        std::string name;
        // The marker is -2 because -1 is a value under test, in the row with a negative name
        // length.
        int length;  // -2: the name's own
        int count;
        std::vector<int> tokens;
        std::vector<int> lists;
        int code;
    };
    // Tokens and lists hold three entries even in the rows whose count is 2 or -1, so it is the
    // count alone that is wrong there. In the row with an owner twice the equal values are not
    // neighbours, so a check that looks just at adjacent entries would miss them. Too many fields
    // has a code of its own, KI_out_of_range, where the other faulty list contents give
    // KI_bad_token.
    const std::vector<Row> rows = {
        {"negative name length", "A", -1, 3, std_tokens, {good_class, good_owners, good_fields}, KI_bad_count},
        {"empty name", "", -2, 3, std_tokens, {good_class, good_owners, good_fields}, KI_bad_name},
        {"name too long", long_name, -2, 3, std_tokens, {good_class, good_owners, good_fields}, KI_bad_name},
        {"NUL in the name", std::string(nul_name, 3), -2, 3, std_tokens, {good_class, good_owners, good_fields},
         KI_bad_name},
        {"negative count", "A", -2, -1, std_tokens, {good_class, good_owners, good_fields}, KI_bad_count},
        {"two lists", "A", -2, 2, std_tokens, {good_class, good_owners, good_fields}, KI_bad_token},
        {"token twice", "A", -2, 3, {KI_attdef_class, KI_attdef_class, KI_attdef_field_types},
         {good_class, good_class, good_fields}, KI_bad_token},
        {"unknown token", "A", -2, 3, {KI_attdef_class, 14204, KI_attdef_field_types},
         {good_class, good_owners, good_fields}, KI_bad_token},
        {"dead list", "A", -2, 3, std_tokens, {good_class, dead, good_fields}, KI_bad_tag},
        {"a point for a list", "A", -2, 3, std_tokens, {good_class, point, good_fields}, KI_wrong_class},
        {"a tag list", "A", -2, 3, std_tokens, {tag_list, good_owners, good_fields}, KI_wrong_list_type},
        {"no class", "A", -2, 3, std_tokens, {with({}), good_owners, good_fields}, KI_bad_token},
        {"two classes", "A", -2, 3, std_tokens, {with({5801, 5802}), good_owners, good_fields}, KI_bad_token},
        {"class 5808", "A", -2, 3, std_tokens, {with({5808}), good_owners, good_fields}, KI_bad_token},
        {"no owner", "A", -2, 3, std_tokens, {good_class, with({}), good_fields}, KI_bad_token},
        {"a fin owner", "A", -2, 3, std_tokens, {good_class, with({KI_class_fin}), good_fields}, KI_bad_token},
        {"a point owner", "A", -2, 3, std_tokens, {good_class, with({KI_class_point}), good_fields}, KI_bad_token},
        {"an owner twice", "A", -2, 3, std_tokens, {good_class, with({5004, 5002, 5004}), good_fields},
         KI_bad_token},
        {"field type 5904", "A", -2, 3, std_tokens, {good_class, good_owners, with({5901, 5904})}, KI_bad_token},
        {"33 fields", "A", -2, 3, std_tokens,
         {good_class, good_owners, with(std::vector<int>(KI_max_attdef_fields + 1, 5901))}, KI_out_of_range},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const long entities = pk_layer_live_entities();
        // The last tag is a stricter test than the live count: something made and then deleted
        // again would leave the count unchanged but would have used up a tag.
        const int last = pk_layer::session().last_tag();
        const int length = row.length == -2 ? static_cast<int>(row.name.size()) : row.length;
        int definition = -1, ifail = -1;
        // CRATDF is called directly because the cratdf helper can pass neither a wrong length, a
        // wrong count nor wrong tokens.
        CRATDF(&length, row.name.data(), &row.count, row.tokens.data(), row.lists.data(), &definition, &ifail);
        EXPECT_EQ(ifail, row.code);
        EXPECT_EQ(definition, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        EXPECT_EQ(pk_layer::session().last_tag(), last);
    }
    // The longest name and the most fields are taken.
    int definition = 0;
    // Both limits are inclusive. The rows above refuse one character and one field more, and 33
    // fields there means that 32 is the most; here exactly the limits are used, with six owner
    // types at once.
    EXPECT_EQ(cratdf(longest, 5807, {5001, 5002, 5003, 5004, 5005, 5006},
                     std::vector<int>(KI_max_attdef_fields, KI_attribute_field_string), &definition),
              KI_no_errors);
    PK_ATTDEF_t found = 0;
    EXPECT_EQ(PK_ATTDEF_find(longest.c_str(), &found), KI_no_errors);
    EXPECT_EQ(found, definition);

    // Lookups of bad names: codes; a name without its NUL is not read past
    // one character beyond the longest name.
    int out = -1;
    EXPECT_EQ(endfnm("", &out), KI_bad_name);
    EXPECT_EQ(endfnm(long_name, &out), KI_bad_name);
    EXPECT_EQ(endfnm(std::string(nul_name, 3), &out), KI_bad_name);
    EXPECT_EQ(out, -1);
    const std::vector<char> unterminated(static_cast<std::size_t>(KI_max_attdef_name) + 1, 'n');
    // The vector is exactly one character longer than the longest name and holds no NUL, so a
    // search that went further would read outside the allocation.
    EXPECT_EQ(PK_ATTDEF_find(unterminated.data(), &found), KI_bad_name);
    EXPECT_EQ(PK_ATTDEF_find("", &found), KI_bad_name);
    EXPECT_EQ(PK_ATTDEF_find(nullptr, &found), KI_null_argument);
    EXPECT_EQ(PK_ATTDEF_find("A", nullptr), KI_null_argument);
    PK_ATTDEF_sf2_t description;
    EXPECT_EQ(PK_ATTDEF_ask_2(point, &description), KI_wrong_class);
    EXPECT_EQ(PK_ATTDEF_ask_2(dead, &description), KI_bad_tag);
    EXPECT_EQ(PK_ATTDEF_ask_2(colour, nullptr), KI_null_argument);
    const int length = 1;
    int ifail = -1;
    // The endfnm helper passes the string's own data, so a null name or a null output needs the
    // direct call.
    ENDFNM(&length, "A", nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    ENDFNM(&length, nullptr, &out, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
}

// --- Attributes ----------------------------------------------------------------------

// XT_ENTITY_ID on every face, edge and vertex of a box is read back by the
// PK calls as get_xt_entity_id reads it; the last of two attributes wins; an
// entity without one gives -1; the body is not an owner.
TEST_F(PkAttributesTest, EntityIdsOnFacesEdgesAndVerticesAreReadBack) {
    const int body = import_box();
    int id = 0;
    ASSERT_EQ(endfnm("XT_ENTITY_ID", &id), KI_no_errors);
    ASSERT_EQ(cratdf("XT_ENTITY_ID", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}, &id), KI_no_errors);
    // The completed shape is taken before the first attribute is made and held until the end of
    // the test, so its address cannot be given to another object in the meantime.
    std::shared_ptr<const pk_layer::CompletedBody> before;
    ASSERT_EQ(pk_layer::complete_body(body, &before), KI_no_errors);

    std::vector<int> owners;
    for (int cls : kFaceEdgeVertex) {
        const std::vector<int> found = entities_of(body, cls);
        owners.insert(owners.end(), found.begin(), found.end());
    }
    // 6 faces, 12 edges and 8 vertices. The exact number guards the loops below, which would pass
    // without testing anything if no owners had been found.
    ASSERT_EQ(owners.size(), 26u);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        int attribute = 0;
        // The values run from 1000 to 1025, a different one for each owner. All are written before
        // the first is read, so an attribute that landed on the wrong entity or replaced another
        // shows up.
        ASSERT_EQ(creatt(owners[i], id, {1000 + static_cast<int>(i)}, {}, {}, &attribute), KI_no_errors);
        EXPECT_EQ(class_of(attribute), KI_class_attribute);
    }
    for (std::size_t i = 0; i < owners.size(); ++i) EXPECT_EQ(get_xt_entity_id(owners[i]), 1000 + static_cast<int>(i));
    // For the body the definition is found but there is no attribute, so -1 comes from the empty
    // list and not from a failed call.
    EXPECT_EQ(get_xt_entity_id(body), -1);
    int attribute = -1;
    EXPECT_EQ(creatt(body, id, {7}, {}, {}, &attribute), KI_owner_not_allowed);
    EXPECT_EQ(attribute, -1);

    // A second id on a face: the last one is read.
    ASSERT_EQ(creatt(owners[0], id, {4242}, {}, {}, nullptr), KI_no_errors);
    EXPECT_EQ(attributes_on(owners[0], id).size(), 2u);
    EXPECT_EQ(get_xt_entity_id(owners[0]), 4242);

    // Attributes do not change the shape: the body keeps its completed shape.
    std::shared_ptr<const pk_layer::CompletedBody> after;
    ASSERT_EQ(pk_layer::complete_body(body, &after), KI_no_errors);
    // This compares the pointers, so it asks for the very same completed shape; an equal one
    // worked out again would fail.
    EXPECT_EQ(after, before);

    // Another definition's attributes are not listed with these.
    int colour = 0;
    ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &colour), KI_no_errors);
    // The face now carries three attributes under two definitions. The checks below show that the
    // enquiry sorts them by definition and that the newest attribute of another kind does not
    // disturb the id that is read.
    ASSERT_EQ(creatt(owners[0], colour, {}, {1, 0, 0}, {}, nullptr), KI_no_errors);
    EXPECT_EQ(attributes_on(owners[0], id).size(), 2u);
    EXPECT_EQ(attributes_on(owners[0], colour).size(), 1u);
    EXPECT_EQ(get_xt_entity_id(owners[0]), 4242);
    // A point carries none.
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    EXPECT_TRUE(attributes_on(point, id).empty());
    EXPECT_EQ(get_xt_entity_id(point), -1);
}

// The owners the Part expects to be refused, and values that do not fill the
// fields: codes, with nothing made and the owner unchanged.
TEST_F(PkAttributesTest, BadAttributesGiveCodesAndLeaveTheOwnerAlone) {
    const int body = import_box();
    const int face = entities_of(body, KI_class_face)[0];
    const int vertex = entities_of(body, KI_class_vertex)[0];
    int colour = 0, guid = 0;
    ASSERT_EQ(endfnm("SDL/TYSA_COLOUR", &colour), KI_no_errors);
    // Faces and bodies may own this definition and vertices may not. Both sides are used later:
    // the attributes are made on a body and a face, and the vertex is asked about them.
    ASSERT_EQ(cratdf("GUID", 5806, {KI_class_face, KI_class_body},
                     {KI_attribute_field_string, KI_attribute_field_string, KI_attribute_field_integer}, &guid),
              KI_no_errors);
    int point = 0, list = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    ASSERT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    int dead = 0;
    // The point is made and deleted again to get a tag that was once in use. It serves below as an
    // owner, a definition and an attribute that no longer exist.
    ASSERT_EQ(crcapo(1e-3, 0, 0, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string digest = body_digest(body);
    struct Row {
        const char* what;
        int entity, definition;
        // The counts are kept apart from the arrays so that a row can state a count that does not
        // fit its values or the fields of the definition.
        int n_ints, n_reals, n_strings, n_chars;
        std::vector<int> lengths;
        std::vector<double> reals;
        int code;
    };
    // The length rows are about the sum. Lengths 3 and 1 need 4 characters where 3 are given, and
    // 1 and 1 use just 2 of the 3. Lengths 4 and -1 add up to exactly 3, so the sum alone would
    // accept them and each length has to be checked for its sign, which is why that row expects
    // KI_bad_count and not KI_bad_field.
    const std::vector<Row> rows = {
        {"a vertex for colour", vertex, colour, 0, 3, 0, 0, {}, {1, 1, 1}, KI_owner_not_allowed},
        {"a point for colour", point, colour, 0, 3, 0, 0, {}, {1, 1, 1}, KI_owner_not_allowed},
        {"a list for colour", list, colour, 0, 3, 0, 0, {}, {1, 1, 1}, KI_owner_not_allowed},
        {"a dead owner", dead, colour, 0, 3, 0, 0, {}, {1, 1, 1}, KI_bad_tag},
        {"a dead definition", face, dead, 0, 3, 0, 0, {}, {1, 1, 1}, KI_bad_tag},
        {"a point for a definition", face, point, 0, 3, 0, 0, {}, {1, 1, 1}, KI_wrong_class},
        {"two reals for three fields", face, colour, 0, 2, 0, 0, {}, {1, 1}, KI_bad_field},
        {"four reals for three fields", face, colour, 0, 4, 0, 0, {}, {1, 1, 1, 1}, KI_bad_field},
        {"an integer too many", face, colour, 1, 3, 0, 0, {}, {1, 1, 1}, KI_bad_field},
        {"a negative real count", face, colour, 0, -3, 0, 0, {}, {1, 1, 1}, KI_bad_count},
        {"a NaN", face, colour, 0, 3, 0, 0, {}, {1, nan, 1}, KI_bad_value},
        {"an infinity", face, colour, 0, 3, 0, 0, {}, {1, 1, HUGE_VAL}, KI_bad_value},
        {"one string for two", face, guid, 1, 0, 1, 3, {3}, {}, KI_bad_field},
        {"lengths past the characters", face, guid, 1, 0, 2, 3, {3, 1}, {}, KI_bad_field},
        {"lengths short of the characters", face, guid, 1, 0, 2, 3, {1, 1}, {}, KI_bad_field},
        {"a negative length", face, guid, 1, 0, 2, 3, {4, -1}, {}, KI_bad_count},
        {"a negative character count", face, guid, 1, 0, 2, -1, {0, 0}, {}, KI_bad_count},
    };
    const std::string chars = "abcd";
    const int ints[1] = {0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const long entities = pk_layer_live_entities();
        int attribute = -1, ifail = -1;
        CREATT(&row.entity, &row.definition, &row.n_ints, ints, &row.n_reals, row.reals.data(), &row.n_strings,
               row.lengths.data(), &row.n_chars, chars.data(), &attribute, &ifail);
        EXPECT_EQ(ifail, row.code);
        EXPECT_EQ(attribute, -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        // The digest changes when attributes are added or removed, as the roll-back test shows, so
        // an equal digest means that the refused call left nothing on the body or its face.
        EXPECT_EQ(body_digest(body), digest);
    }
    // Counts above 0 with no array, and missing counts.
    const int three = 3, zero = 0;
    int ifail = -1;
    CREATT(&face, &colour, &zero, nullptr, &three, nullptr, &zero, nullptr, &zero, nullptr, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    const double rgb[3] = {0, 0, 1};
    CREATT(&face, &colour, nullptr, nullptr, &three, rgb, &zero, nullptr, &zero, nullptr, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    // With no place for the code the call cannot report anything. The other arguments are good, so
    // the unchanged digest on the next line is what shows that it made no attribute.
    CREATT(&face, &colour, &zero, nullptr, &three, rgb, &zero, nullptr, &zero, nullptr, nullptr, nullptr);
    EXPECT_EQ(body_digest(body), digest);

    // The GUID table as the body builder writes it: two strings in one
    // character array, then an integer; an empty string is a value too.
    const std::string uuid = "{935bcd98-530e-4976-ae36-d904a02b94c5}";
    int attribute = 0;
    ASSERT_EQ(creatt(body, guid, {0}, {}, {uuid, "Borvane Solutions Mirafleet"}, &attribute), KI_no_errors);
    ASSERT_EQ(creatt(face, guid, {5}, {}, {"", "x"}, nullptr), KI_no_errors);
    // The strings and the owner are read from the session's own record of the attribute. Of the
    // value enquiries used in this file, one gives integers and the other reals.
    const pk_layer::AttributeData* data = std::get_if<pk_layer::AttributeData>(pk_layer::session().find(attribute));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->attribute->strings, (std::vector<std::string>{uuid, "Borvane Solutions Mirafleet"}));
    EXPECT_EQ(data->attribute->ints, std::vector<int>{0});
    EXPECT_EQ(data->attribute->owner, body);

    // The enquiries' own codes.
    int n = 0;
    int* values = nullptr;
    // Fields are numbered over the whole definition and not per type. The integer is the first
    // integer value but the third field, after two strings, so its number is 2 and the valid range
    // is 0 to 2.
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 2, &n, &values), KI_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(PK_MEMORY_free(values), KI_no_errors);
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 0, &n, &values), KI_bad_field);  // a string field
    double* reals = nullptr;
    EXPECT_EQ(PK_ATTRIB_ask_doubles(attribute, 2, &n, &reals), KI_bad_field);  // an integer field
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 3, &n, &values), KI_out_of_range);
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, -1, &n, &values), KI_out_of_range);
    EXPECT_EQ(PK_ATTRIB_ask_ints(point, 0, &n, &values), KI_wrong_class);
    EXPECT_EQ(PK_ATTRIB_ask_ints(dead, 0, &n, &values), KI_bad_tag);
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 2, nullptr, &values), KI_null_argument);
    PK_ATTDEF_t of = 0;
    EXPECT_EQ(PK_ATTRIB_ask_attdef(attribute, &of), KI_no_errors);
    EXPECT_EQ(of, guid);
    EXPECT_EQ(PK_ATTRIB_ask_attdef(guid, &of), KI_wrong_class);
    EXPECT_EQ(PK_ATTRIB_ask_attdef(dead, &of), KI_bad_tag);
    PK_ATTRIB_t* attribs = nullptr;
    EXPECT_EQ(PK_ENTITY_ask_attribs(dead, guid, &n, &attribs), KI_bad_tag);
    EXPECT_EQ(PK_ENTITY_ask_attribs(face, point, &n, &attribs), KI_wrong_class);
    EXPECT_EQ(PK_ENTITY_ask_attribs(face, guid, &n, nullptr), KI_null_argument);
    // Asking about an entity that could not own such an attribute is no failure: the answer is
    // KI_no_errors, a count of 0 and a null array.
    EXPECT_EQ(PK_ENTITY_ask_attribs(vertex, guid, &n, &attribs), KI_no_errors);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(attribs, nullptr);
}

// DELENT of an attribute takes it off its owner; a roll-back puts back both
// a made and a deleted attribute, so the body's digest is as it was.
TEST_F(PkAttributesTest, DeletionAndRollBackOfAttributes) {
    const int body = import_box();
    const std::vector<int> edges = entities_of(body, KI_class_edge);
    int id = 0;
    ASSERT_EQ(cratdf("XT_ENTITY_ID", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}, &id), KI_no_errors);
    int first = 0, second = 0;
    ASSERT_EQ(creatt(edges[3], id, {31}, {}, {}, &first), KI_no_errors);
    ASSERT_EQ(creatt(edges[3], id, {32}, {}, {}, &second), KI_no_errors);
    // Taken with both attributes in place and just before the mark, so it describes exactly the
    // state that the roll-back has to bring back.
    const std::string digest = body_digest(body);

    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    int made = 0;
    // Two opposite changes are made under the mark: one attribute is new, and one that existed
    // before the mark is deleted. The roll-back has to undo both.
    ASSERT_EQ(creatt(edges[4], id, {41}, {}, {}, &made), KI_no_errors);
    ASSERT_EQ(delent(second), KI_no_errors);
    EXPECT_EQ(attributes_on(edges[3], id), std::vector<int>{first});
    EXPECT_EQ(get_xt_entity_id(edges[3]), 31);
    EXPECT_EQ(get_xt_entity_id(edges[4]), 41);
    // This shows that attributes count in the digest. Without that, the equal digests expected
    // here after the roll-back and in the other tests would say nothing about attributes.
    EXPECT_NE(body_digest(body), digest);
    EXPECT_EQ(delent(second), KI_bad_tag);

    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(body), digest);
    // The deleted attribute must come back with its old tag and in its old place behind first. The
    // order matters to the reader of ids, which takes the last one: 32, as before, and not 31.
    EXPECT_EQ(attributes_on(edges[3], id), (std::vector<int>{first, second}));
    EXPECT_TRUE(attributes_on(edges[4], id).empty());
    EXPECT_EQ(class_of(made), KI_bad_tag);
    EXPECT_EQ(get_xt_entity_id(edges[3]), 32);
}

// An attribute stays on a face whose tag a re-import keeps (a moved body);
// a re-import that keeps nothing deletes the old faces with their attributes.
TEST_F(PkAttributesTest, AttributesFollowTheTagsAReimportKeeps) {
    const int body = import_box();
    int id = 0;
    ASSERT_EQ(cratdf("XT_ENTITY_ID", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}, &id), KI_no_errors);
    const std::vector<int> faces = entities_of(body, KI_class_face);
    int attribute = 0;
    ASSERT_EQ(creatt(faces[2], id, {77}, {}, {}, &attribute), KI_no_errors);

    ASSERT_EQ(pk_test::move_keeping_tags(body, gp_Vec(1, 2, 3)), KI_no_errors);
    // import_shape takes a pointer to the tag and body is const, so a copy is passed. Its value is
    // not 0, which makes the next import replace the contents of the existing body.
    int same = body;
    EXPECT_EQ(attributes_on(faces[2], id), std::vector<int>{attribute});
    EXPECT_EQ(get_xt_entity_id(faces[2]), 77);

    // The null argument passes no history, so nothing links the new box to the old faces and none
    // of their tags is kept. The attribute goes together with the face that owned it.
    ASSERT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), KI_body_solid, nullptr, &same),
              KI_no_errors);
    EXPECT_EQ(class_of(faces[2]), KI_bad_tag);
    EXPECT_EQ(class_of(attribute), KI_bad_tag);
}

// Every attribute and assembly call runs under the guard by its own name:
// an armed hook answers for it and it makes nothing; an exception inside it
// becomes a code.
TEST_F(PkAttributesTest, EachAttributeAndAssemblyCallAnswersThroughItsGuard) {
    // One entity of each kind is set up first, so that the calls in the table get real tags to
    // work on. The answers expected below then come from the hooks and not from a bad argument.
    const int body = import_box();
    const int face = entities_of(body, KI_class_face)[0];
    int id = 0, attribute = 0, assembly = 0, instance = 0;
    ASSERT_EQ(cratdf("XT_ENTITY_ID", 5801, kFaceEdgeVertex, {KI_attribute_field_integer}, &id), KI_no_errors);
    ASSERT_EQ(creatt(face, id, {1}, {}, {}, &attribute), KI_no_errors);
    const int assembly_class = KI_assembly_collective, instance_class = KI_instance_positioning, zero = 0;
    int ifail = -1;
    CREASS(&assembly_class, &assembly, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CREINS(&assembly, &body, &instance_class, &zero, &instance, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    static int out;
    static int* block;
    static PK_ATTDEF_sf2_t attdef;
    static PK_INSTANCE_sf_t placed;
    const int three = 3, one = 1;
    const std::vector<int> lists = {list_of(KI_class_integer_list, {5801}), list_of(KI_class_integer_list, {5004}),
                                    list_of(KI_class_integer_list, {})};
    const int tokens[3] = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
    const int ints[1] = {5};
    // The text is the key by which a hook finds its call, so it must match the name the call is
    // guarded under. Each lambda brings its call to one form: the older calls return through
    // ifail, the PK calls return their code directly.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"CREASS", [&] { CREASS(&assembly_class, &out, &ifail); return ifail; }},
        {"CREINS", [&] { CREINS(&assembly, &body, &instance_class, &zero, &out, &ifail); return ifail; }},
        {"GETMOD", [&] { GETMOD(&one, "x", &out, &ifail); return ifail; }},
        {"ENDFNM", [&] { ENDFNM(&one, "x", &out, &ifail); return ifail; }},
        {"CRATDF", [&] { CRATDF(&one, "x", &three, tokens, lists.data(), &out, &ifail); return ifail; }},
        {"CREATT",
         [&] {
             CREATT(&face, &id, &one, ints, &zero, nullptr, &zero, nullptr, &zero, nullptr, &out, &ifail);
             return ifail;
         }},
        {"PK_ASSEMBLY_ask_instances", [&] { return PK_ASSEMBLY_ask_instances(assembly, &out, &block); }},
        {"PK_INSTANCE_ask", [&] { return PK_INSTANCE_ask(instance, &placed); }},
        {"PK_ATTDEF_find", [&] { return PK_ATTDEF_find("x", &out); }},
        {"PK_ATTDEF_ask_2", [&] { return PK_ATTDEF_ask_2(id, &attdef); }},
        {"PK_ENTITY_ask_attribs", [&] { return PK_ENTITY_ask_attribs(face, id, &out, &block); }},
        {"PK_ATTRIB_ask_attdef", [&] { return PK_ATTRIB_ask_attdef(attribute, &out); }},
        {"PK_ATTRIB_ask_ints", [&] { return PK_ATTRIB_ask_ints(attribute, 0, &out, &block); }},
    };
    const std::string digest = body_digest(body);
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        // Counted after the lists and the other arguments were made, so a difference at the end of
        // the round can come from the call alone.
        const long entities = pk_layer_live_entities();
        pk_layer_fail_call(call.first, 4242);
        EXPECT_EQ(call.second(), 4242);
        // A value of 0 takes the hook off again. Left armed, it would go on answering 4242 and the
        // two exceptions below would not be seen.
        pk_layer_fail_call(call.first, 0);
        // The two modes lead to different codes: 1 must come out as KI_invalid_geometry and 2 as
        // KI_internal_failure. In both cases the exception must not leave the call, and mode 0
        // afterwards switches the throwing off.
        pk_layer_throw_in_call(call.first, 1);
        EXPECT_EQ(call.second(), KI_invalid_geometry);
        pk_layer_throw_in_call(call.first, 2);
        EXPECT_EQ(call.second(), KI_internal_failure);
        pk_layer_throw_in_call(call.first, 0);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        EXPECT_EQ(body_digest(body), digest);
    }
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    // With the hooks off the enquiry works normally again. The assembly must hold just the
    // instance made during set-up: the digest is taken of the body, so it is this list that shows
    // the three CREINS calls of the loop added nothing.
    ASSERT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, &instances), KI_no_errors);
    EXPECT_EQ(std::vector<int>(instances, instances + n), std::vector<int>{instance});
    EXPECT_EQ(PK_MEMORY_free(instances), KI_no_errors);
}

}  // namespace
