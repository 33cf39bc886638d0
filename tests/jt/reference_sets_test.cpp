// Reference sets: one set per set name and node name, parts added with a
// report, and the list file deciding which leaves hide when invisible.
#include <gtest/gtest.h>

#include <string>

#include "jt/jt_output_test_support.h"
#include "jt/reference_sets.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// The manager belongs to the fixture, so each test starts with one of its own. Stores built on its
// address are local to a test and go before it.
class ReferenceSetsTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
    }
    JtkReferenceSetManager manager_;
};

TEST_F(ReferenceSetsTest, SetIsMadeOncePerSetAndNodeName) {
    JtkAssembly* a = JtkEntityFactory::createAssembly(JtkString("ASSY"));
    JtkAssembly* b = JtkEntityFactory::createAssembly(JtkString("OTHER"));
    JtkAssembly* a_again = JtkEntityFactory::createAssembly(JtkString("ASSY"));
    // The store keys a set by set name, dash and node name, as in SHOW_ALL-ASSY. Identity
    // therefore rests on names and not on node pointers, and a_again, a different node, gets the
    // set made for a.
    RefSetStore store(&manager_, a);
    JtkReferenceSet* first = store.createRefSet(REF_SET_SHOW_ALL, a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.createRefSet(REF_SET_SHOW_ALL, a), first);
    EXPECT_EQ(store.createRefSet(REF_SET_SHOW_ALL, a_again), first);   // same full name
    JtkReferenceSet* other = store.createRefSet(REF_SET_SHOW_ALL, b);
    EXPECT_NE(other, first);
    EXPECT_NE(store.createRefSet("TYPE_DESIGN", a), first);
    // The three are SHOW_ALL-ASSY, SHOW_ALL-OTHER and TYPE_DESIGN-ASSY; the repeated calls added
    // nothing to the manager.
    EXPECT_EQ(manager_.numReferenceSets(), 3);
    EXPECT_EQ(store.lookupRefSet("SHOW_ALL-OTHER"), other);
    // Lookup needs the full name; unlike showRefSet, it does not accept the set name alone.
    EXPECT_EQ(store.lookupRefSet("SHOW_ALL"), nullptr);
    // A name already taken is refused with 0 and a null name likewise, so an existing entry is not
    // replaced by another set.
    EXPECT_EQ(store.storeRefSet("SHOW_ALL-OTHER", first), 0);
    EXPECT_EQ(store.storeRefSet(nullptr, first), 0);
    EXPECT_EQ(store.createRefSet(nullptr, a), nullptr);
    EXPECT_EQ(store.createRefSet(REF_SET_SHOW_ALL, nullptr), nullptr);
    EXPECT_NE(written().find("lookupRefSet SHOW_ALL-ASSY already exists"), std::string::npos);
}

TEST_F(ReferenceSetsTest, ShowingByBareNameShowsEveryNodesSet) {
    JtkAssembly* a = JtkEntityFactory::createAssembly(JtkString("A"));
    JtkAssembly* b = JtkEntityFactory::createAssembly(JtkString("B"));
    RefSetStore store(&manager_, a);
    JtkReferenceSet* all_a = store.createRefSet(REF_SET_SHOW_ALL, a);
    JtkReferenceSet* all_b = store.createRefSet(REF_SET_SHOW_ALL, b);
    JtkReferenceSet* design_a = store.createRefSet("TYPE_DESIGN", a);
    // A name that matches neither a full name nor a set name changes nothing.
    store.showRefSet("NOTHING");
    EXPECT_FALSE(all_a->isShown() || all_b->isShown() || design_a->isShown());
    // The full name picks the set of one node, while the bare set name further down reaches the
    // sets of both A and B.
    store.showRefSet("TYPE_DESIGN-A");
    EXPECT_TRUE(design_a->isShown());
    store.showRefSet(REF_SET_SHOW_ALL);
    EXPECT_TRUE(all_a->isShown());
    EXPECT_TRUE(all_b->isShown());
}

TEST_F(ReferenceSetsTest, AddingPartsIsReported) {
    JtkAssembly* a = JtkEntityFactory::createAssembly(JtkString("A"));
    JtkPart* part = JtkEntityFactory::createPart(JtkString("BOLT"));
    RefSetStore store(&manager_, a);
    JtkReferenceSet* set = store.createRefSet(REF_SET_SHOW_ALL, a);
    add_part_to_ref_set(&store, set, part);
    EXPECT_EQ(set->numMembers(), 1);
    add_part_to_ref_set(&store, set, part);   // already held: the count stays
    EXPECT_EQ(set->numMembers(), 1);
    // The set pointer is examined before the part: with both null, the report is about the set and
    // mentions the part only in brackets.
    add_part_to_ref_set(&store, nullptr, part);
    add_part_to_ref_set(&store, nullptr, nullptr);
    add_part_to_ref_set(&store, set, nullptr);
    const std::string log = written();
    // The report gives the bare set name, not SHOW_ALL-A, and the count after the attempt. A part
    // already held is therefore reported as failed with the count still at 1.
    EXPECT_NE(log.find("RefSet Name SHOW_ALL - add-part name BOLT SUCCESSFUL  (count 1)"), std::string::npos) << log;
    EXPECT_NE(log.find("RefSet Name SHOW_ALL - add-part name BOLT *** FAILED ! (count 1) ***"), std::string::npos);
    EXPECT_NE(log.find("RefSet RefSet Ptr NULL (Part BOLT)"), std::string::npos);
    EXPECT_NE(log.find("RefSet RefSet Ptr NULL (NULL Part)"), std::string::npos);
    EXPECT_NE(log.find("RefSet Part Ptr NULL"), std::string::npos);
}

TEST_F(ReferenceSetsTest, HiddenModeAnswersOneForEveryLeaf) {
    run_options.ref_set_hidden = 1;
    JtkAssembly* a = JtkEntityFactory::createAssembly(JtkString("A"));
    JtkPart* leaf = JtkEntityFactory::createPart(JtkString("L"));
    // In hidden mode the answer does not depend on a list, so a null store is accepted. Null nodes
    // are accepted too and only change the text of the report.
    EXPECT_EQ(apply_ref_set_list_file(nullptr, a, leaf), 1);
    EXPECT_EQ(apply_ref_set_list_file(nullptr, nullptr, nullptr), 1);
    EXPECT_NE(written().find("RefSet Node Found A L - hide All invisible nodes"), std::string::npos);
    EXPECT_NE(written().find("RefSet Node Found (UNKNOWN NAMES) - hide All invisible nodes"), std::string::npos);
}

TEST_F(ReferenceSetsTest, ListFileNamesLeavesOrAssembliesExactly) {
    // Control characters are dropped wherever they stand: the line with a tab and \x01 becomes
    // SCREW, and AS\x7fSY becomes ASSY. A blank is not a control character, so "NUT " keeps its
    // trailing one.
    const std::string list = write_file(path("refsets.txt"), "WHEEL\r\nbolt\nNUT \n\n\tSCREW\x01\nAS\x7fSY\n");
    // The option only borrows the characters of list, so the string must outlive every use of it.
    // It is set back to null at the end, before list goes out of scope.
    run_options.ref_set_list = const_cast<char*>(list.c_str());
    JtkAssembly* assy = JtkEntityFactory::createAssembly(JtkString("CAR"));
    JtkAssembly* screws = JtkEntityFactory::createAssembly(JtkString("SCREW"));
    RefSetStore store(&manager_, assy);
    struct Case {
        const char* leaf;
        JtkAssembly* owner;
        int expected;
    };
    const Case cases[] = {
        {"WHEEL", assy, 1},   // line end removed
        {"BOLT", assy, 0},    // letter case differs
        {"NUT", assy, 0},     // the line carries a trailing blank
        {"NUT ", assy, 1},
        {"ANY", screws, 1},   // the assembly is named
        {"", assy, 0},        // empty lines name nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        JtkPart* leaf = JtkEntityFactory::createPart(JtkString(c.leaf));
        // A match on either the leaf or its owner is enough: ANY is not in the file, but its owner
        // SCREW is. Comparison is exact, so BOLT does not match the line bolt.
        EXPECT_EQ(apply_ref_set_list_file(&store, c.owner, leaf), c.expected);
    }
    EXPECT_EQ(apply_ref_set_list_file(&store, nullptr, nullptr), 0);
    EXPECT_NE(written().find("RefSet Node Found CAR WHEEL - hide IF invisible"), std::string::npos);
    run_options.ref_set_list = nullptr;
}

TEST_F(ReferenceSetsTest, MissingListFileHidesNothing) {
    const std::string missing = path("none.txt");
    run_options.ref_set_list = const_cast<char*>(missing.c_str());
    RefSetStore store(&manager_, nullptr);
    JtkPart* leaf = JtkEntityFactory::createPart(JtkString("WHEEL"));
    // A file that cannot be read counts as an empty list, so nothing is hidden. The store itself
    // is made without a node here.
    EXPECT_EQ(apply_ref_set_list_file(&store, nullptr, leaf), 0);
    EXPECT_TRUE(store.listNames().empty());
    run_options.ref_set_list = nullptr;
}

TEST_F(ReferenceSetsTest, ListFileIsReadOncePerStore) {
    const std::string list = write_file(path("refsets.txt"), "WHEEL\n");
    run_options.ref_set_list = const_cast<char*>(list.c_str());
    RefSetStore store(&manager_, nullptr);
    JtkPart* wheel = JtkEntityFactory::createPart(JtkString("WHEEL"));
    JtkPart* tyre = JtkEntityFactory::createPart(JtkString("TYRE"));
    EXPECT_EQ(apply_ref_set_list_file(&store, nullptr, wheel), 1);
    // The file behind the same path now names TYRE only. The store has already taken in the old
    // content, so TYRE is not found and WHEEL still is; picking up a changed list takes a new
    // store.
    write_file(list, "TYRE\n");
    EXPECT_EQ(apply_ref_set_list_file(&store, nullptr, tyre), 0);
    EXPECT_EQ(apply_ref_set_list_file(&store, nullptr, wheel), 1);
    run_options.ref_set_list = nullptr;
}

TEST_F(ReferenceSetsTest, BadListLinesAreReportedAndComparedWhole) {
    std::string data(600, 'X');
    data += "\n";
    // The explicit length of 3 keeps the NUL; built from the literal alone, the string would end
    // after A.
    data += std::string("A\0B", 3) + "\n";   // a NUL inside a line is a control character
    data += "LAST";                             // no line end at the end of the file
    const std::vector<std::string> names = parse_ref_set_list(data.data(), data.size());
    ASSERT_EQ(names.size(), 3u);
    // The line of 600 characters is reported as too long but kept whole, so a long name can still
    // match.
    EXPECT_EQ(names[0], std::string(600, 'X'));
    EXPECT_EQ(names[1], "AB");
    EXPECT_EQ(names[2], "LAST");
    EXPECT_NE(written().find("Refset List file line too long !\n"), std::string::npos);
    EXPECT_TRUE(parse_ref_set_list(nullptr, 10).empty());
    // The four bytes are two empty lines and a last line holding a single control character. Once
    // cleaned, none has any text left, so none becomes a name.
    EXPECT_TRUE(parse_ref_set_list("\n\r\n\x02", 4).empty());
}

TEST_F(ReferenceSetsTest, ProcessStoreIsMadeByTheFirstCallWithANode) {
    JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString("ROOT"));
    // The store is shared by the whole process and an earlier test may have made it, so before can
    // be null or not. The manager is checked only when this test made the store.
    RefSetStore* before = RefSetStore::instance(nullptr);
    RefSetStore* made = RefSetStore::instance(root);
    ASSERT_NE(made, nullptr);
    if (!before) {
        EXPECT_EQ(made->manager(), JtkEntityFactory::getReferenceSetManager());
    }
    EXPECT_EQ(RefSetStore::instance(nullptr), made);
    // Once the store exists, the node passed in no longer matters.
    EXPECT_EQ(RefSetStore::instance(JtkEntityFactory::createAssembly(JtkString("X"))), made);
}

// The toolkit releasing its objects (end of an export) takes the store's
// manager and sets with it: the next export must get a fresh store, not one
// naming freed objects.
TEST_F(ReferenceSetsTest, ProcessStoreIsMadeAgainAfterTheToolkitReleasedItsObjects) {
    JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString("ROOT"));
    ASSERT_NE(RefSetStore::instance(root), nullptr);
    JtkEntityFactory::fini();
    // Without a node the call can only report an existing store, so null here proves the old one
    // was dropped.
    EXPECT_EQ(RefSetStore::instance(nullptr), nullptr);
    JtkAssembly* next_root = JtkEntityFactory::createAssembly(JtkString("NEXT"));
    RefSetStore* fresh = RefSetStore::instance(next_root);
    ASSERT_NE(fresh, nullptr);
    // The manager is asked for again after fini, so the fresh store is compared with the factory's
    // current one. The two store pointers are not compared, since a new object may get the address
    // of a freed one.
    EXPECT_EQ(fresh->manager(), JtkEntityFactory::getReferenceSetManager());
    JtkReferenceSet* set = fresh->createRefSet("SHOW", next_root);
    EXPECT_NE(set, nullptr);
}

}  // namespace
