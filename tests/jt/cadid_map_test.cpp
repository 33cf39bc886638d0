// Tests of the CADID map file: the rows the product structure writer gives
// for leaf occurrences, instances of leaves and of sub-assemblies, the
// header written once, and the failures that end the file for the run
// (a missing occurrence attribute, a chain at its limit, a file that does not
// open).
#include "jt/cadid_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "jt/output_naming.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Each test builds a small tree of details and dittos under a design tagged ENGINE, runs
// write_tree() once the tree is complete, and compares the map file beside out.jt. The output
// path, the run options, the node cache and the header flag outlive a test, so SetUp puts them
// into a known state; TearDown restores the path and clears the cache and the flag again.
class CadidMapTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        // Slot numbers repeat from test to test. A detail remembered from an earlier one would
        // make the first placement here look like a repeat and come out as an instance.
        DetailNodeCache::instance().clear();
        reset_cadid_map_header();
        saved_output_ = output_jt_path;
        output_jt_path = path("out.jt");
        run_options.create_cadid = 1;
        run_options.warnings = 1;
        root_ = JtkEntityFactory::createAssembly("R");
        parts_ = JtkEntityFactory::createPartTable();
        entities_ = JtkEntityFactory::createEntityTable();
        hybrid_ = JtkEntityFactory::createPartTable();
        design_ = b.add(GCO_DESIGN, create_design(-1), 'n');
        // First link of each occurrence chain, as in "ENGINE,PISTON".
        set_tag_attribute(b.slots(), design_, "ENGINE");
    }
    void TearDown() override {
        output_jt_path = saved_output_;
        reset_cadid_map_header();
        DetailNodeCache::instance().clear();
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }

    // A detail (tag when not null) holding one point, so that it is a leaf.
    int32_t add_leaf(const char* tag) {
        const int32_t id = add_assembly_detail(tag);
        // The point carries no entity data; its presence is enough, as a member that is no ditto
        // makes the detail come out as a part and not as an assembly.
        append_detail_member(static_cast<detail*>(b.block.gco_data[id].entity), b.add(GCO_POINT, nullptr, 'g'));
        return id;
    }
    // Starts without members. Given dittos through add_ditto it becomes a sub-assembly, and its
    // tag turns up as the name of the output node.
    int32_t add_assembly_detail(const char* tag) {
        const int32_t id = b.add(GCO_DETAIL, create_detail(0), 'g');
        if (tag) set_tag_attribute(b.slots(), id, tag);
        return id;
    }
    // A ditto of detail carrying the occurrence name tag (none when null),
    // a member of owner when owner >= 0, else standalone.
    int32_t add_ditto(int32_t detail_id, int32_t owner, const char* tag) {
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        // Usage 'g' marks a ditto held by a detail, 'n' a top-level one. write_tree() starts from
        // the 'n' dittos, so a nested one is reached through its owner and not placed a second
        // time under the root.
        const int32_t id = b.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), owner >= 0 ? 'g' : 'n');
        if (owner >= 0) append_detail_member(static_cast<detail*>(b.block.gco_data[owner].entity), id);
        if (tag) set_tag_attribute(b.slots(), id, tag);
        return id;
    }
    // What the export driver does: the design's step on the root, then the
    // top-level dittos.
    void write_tree() {
        std::string occurrence, cadid;
        // Has to come before the loop: it fills occurrence and cadid with the design's part of
        // both chains, and each top-level ditto extends them.
        write_cadid_map(&b.block, design_, &occurrence, &cadid, 0, root_);
        // Slots are walked in ascending order, so top-level rows follow the order in which a test
        // adds its dittos.
        for (int32_t id = 0; id < b.count(); ++id) {
            const gco_data& slot = b.block.gco_data[id];
            if (slot.header->entity_type == GCO_DITTO && slot.header->usage == 'n')
                put_ditto_node(&b.block, id, root_, parts_, entities_, &names_, hybrid_, occurrence, cadid, nullptr,
                               nullptr, dir_.c_str(), "out");
        }
    }
    // A file that was not written reads as an empty string, and line ends are kept as they are.
    std::string map_text() const {
        std::ifstream in(path("CADID.map"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // One link of the reference chain: name with extension, node number and id joined by
    // semicolons, such as "R.asm;<number>;0" for the root. The extension comes from the caller,
    // because an instance takes that of the node it stands for.
    static std::string ref(JtkHierarchy* node, const char* extension) {
        int id = 0;
        node->getId(id);
        return node->name().str() + extension + ";" + std::to_string(node->getNumber()) + ";" + std::to_string(id);
    }
    // The name alone is not enough: the first placement of a detail and its later instances share
    // it and differ by type. Null when no child matches both.
    JtkHierarchy* child_named(JtkHierarchy* parent, const std::string& name, int type) {
        for (int i = 0; i < parent->numChildren(); ++i)
            if (parent->getChild(i)->name().str() == name && parent->getChild(i)->typeID() == type)
                return parent->getChild(i);
        return nullptr;
    }

    TestBlock b;
    int32_t design_ = -1;
    std::string saved_output_;
    JtkAssembly* root_ = nullptr;
    JtkPartTable* parts_ = nullptr;
    JtkEntityTable* entities_ = nullptr;
    JtkPartTable* hybrid_ = nullptr;
    StringList names_;
};

TEST_F(CadidMapTest, ALeafOccurrenceGivesOneRowOfItsChains) {
    const int32_t piston = add_ditto(add_leaf("PISTON_PART"), -1, "PISTON");
    write_tree();
    JtkHierarchy* part = child_named(root_, "PISTON_PART", JtkPART);
    ASSERT_NE(part, nullptr);
    int id = -1;
    part->getId(id);
    // The node's id is the slot of the ditto that places it, not that of the detail.
    EXPECT_EQ(id, piston);
    // A row is the reference chain, then ":,", then the quoted occurrence chain. The root was
    // given no id and shows 0.
    const std::string expected = "CADID,catiaOccurrenceName\nR.asm;" + std::to_string(root_->getNumber()) +
                                 ";0;PISTON_PART.part;" + std::to_string(part->getNumber()) + ";" +
                                 std::to_string(piston) + ":,\"ENGINE,PISTON\"\n";
    EXPECT_EQ(map_text(), expected);
    EXPECT_EQ(warning_counter, 0);
}

// ENGINE > BLOCK (sub-assembly placed twice) > two PISTONs (one leaf
// detail placed twice): the first BLOCK writes its members, the second is
// an instance whose rows name the instance for every ditto below it.
TEST_F(CadidMapTest, InstancesOfSubAssembliesGiveARowPerDittoBelowThem) {
    const int32_t leaf = add_leaf("P");
    const int32_t block = add_assembly_detail("B");
    // Two members, each reached through two placements of B, make four rows from four dittos.
    add_ditto(leaf, block, "PISTON1");
    add_ditto(leaf, block, "PISTON2");
    add_ditto(block, -1, "BLOCK1");
    add_ditto(block, -1, "BLOCK2");
    write_tree();

    JtkHierarchy* first = child_named(root_, "B", JtkASSEMBLY);
    // Both placements are called "B"; the first is written out as an assembly, the second refers
    // to it as an instance.
    JtkHierarchy* second = child_named(root_, "B", JtkINSTANCE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The same rule one level down: PISTON1 makes the part and PISTON2 an instance of it.
    JtkHierarchy* part = child_named(first, "P", JtkPART);
    JtkHierarchy* part_again = child_named(first, "P", JtkINSTANCE);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part_again, nullptr);
    const std::string r = ref(root_, ".asm");
    const std::string b1 = r + ";" + ref(first, ".asm");
    // The second BLOCK names the node it stands for, with no entry of its own.
    const std::string b2 = r + ";" + ref(second, ".asm") + ":";
    // Rows under BLOCK1 name root, assembly and part. Those under BLOCK2 stop at the instance, so
    // both carry the same reference and are told apart by PISTON1 and PISTON2 in the occurrence
    // chain alone.
    const std::string expected = "CADID,catiaOccurrenceName\n" +
                                 b1 + ";" + ref(part, ".part") + ":,\"ENGINE,BLOCK1,PISTON1\"\n" +
                                 b1 + ";" + ref(part_again, ".part") + ":,\"ENGINE,BLOCK1,PISTON2\"\n" +
                                 b2 + ",\"ENGINE,BLOCK2,PISTON1\"\n" +
                                 b2 + ",\"ENGINE,BLOCK2,PISTON2\"\n";
    EXPECT_EQ(map_text(), expected);
}

TEST_F(CadidMapTest, AMissingAttributeEndsTheFileForTheRun) {
    const int32_t leaf = add_leaf("P");
    add_ditto(leaf, -1, "FIRST");
    // FIRST has already written its row when this one fails. THIRD has a TAG but comes after the
    // failure, so it must leave no trace.
    add_ditto(leaf, -1, nullptr);     // no TAG
    add_ditto(leaf, -1, "THIRD");
    write_tree();
    const std::string text = map_text();
    // The leading newline leaves an empty line between the last row and the warning. Nothing may
    // follow this text, hence the comparison with the end of the file.
    const std::string tail = "\nWARNING!! Incomplete Data\nOne or more 'TAG' attributes are missing from the assembly\n";
    // Must stop the test: with a shorter text the unsigned subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find("\"ENGINE,FIRST\""), std::string::npos);
    EXPECT_EQ(text.find("THIRD"), std::string::npos);
    // Clearing the option is what keeps later dittos from writing rows or warning again.
    EXPECT_EQ(run_options.create_cadid, 0);
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("Unable to support the 'create_cadid' option"), std::string::npos);
}

TEST_F(CadidMapTest, TheChosenAttributeNamesTheOccurrencesAndTheFile) {
    run_options.cadid_attr = strdup("PART_NO");
    run_options.cadid_fname = strdup("ids.csv");
    const int32_t leaf = add_leaf("P");
    // The design needs the chosen attribute as well, since its value opens the chain.
    attach_text_attribute(b.slots(), design_, 30001, "PART_NO", "E-1");
    // This ditto also has the TAG "IGNORED"; the expected "P-7" shows that the chosen attribute
    // replaces TAG and does not merely fill in for it.
    attach_text_attribute(b.slots(), add_ditto(leaf, -1, "IGNORED"), 30001, "PART_NO", "P-7");
    write_tree();
    std::ifstream in(path("ids.csv"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(":,\"E-1,P-7\"\n"), std::string::npos) << text;
    EXPECT_FALSE(exists(path("CADID.map")));
}

// A chain that would reach 1024 characters writes no row, then or after.
TEST_F(CadidMapTest, AChainAtItsLimitWritesNoFurtherRow) {
    const int32_t leaf = add_leaf("P");
    const std::string design_tag = "ENGINE";
    // ENGINE + "," + value + 1 reaches the limit exactly.
    const std::string too_long(CADID_CHAIN_LIMIT - design_tag.size() - 1, 'x');
    const std::string just_fits(CADID_CHAIN_LIMIT - design_tag.size() - 2, 'y');
    // The fitting chain goes first, because the refused one ends the rows for the run.
    add_ditto(leaf, -1, just_fits.c_str());
    add_ditto(leaf, -1, too_long.c_str());
    add_ditto(leaf, -1, "AFTER");
    write_tree();
    const std::string text = map_text();
    EXPECT_NE(text.find(just_fits), std::string::npos);
    EXPECT_EQ(text.find(too_long), std::string::npos);
    EXPECT_EQ(text.find("AFTER"), std::string::npos);
    EXPECT_NE(written().find("CADID Reference is greater than 1024 characters"), std::string::npos);
    EXPECT_EQ(warning_counter, 1);
}

TEST_F(CadidMapTest, TheHeaderIsWrittenOncePerProcess) {
    const int32_t leaf = add_leaf("P");
    add_ditto(leaf, -1, "ONE");
    write_tree();
    // A later run of the same process, into another directory.
    const std::string first = map_text();
    // The header flag is left as the first run set it; that is the state under test.
    output_jt_path = path("second/out.jt");
    // The map writer does not create directories, so the new one must exist before the second run.
    std::filesystem::create_directories(path("second"));
    // Without this the leaf would still be known from the first run and not be made anew under R2.
    DetailNodeCache::instance().clear();
    root_ = JtkEntityFactory::createAssembly("R2");
    write_tree();
    std::ifstream in(path("second/CADID.map"));
    const std::string second((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 matches at the very start or not at all, so this tests a prefix.
    EXPECT_EQ(first.rfind("CADID,catiaOccurrenceName\n", 0), 0u);
    EXPECT_EQ(second.find("CADID,"), std::string::npos);
    EXPECT_NE(second.find("R2.asm;"), std::string::npos);
    EXPECT_NE(second.find(",\"ENGINE,ONE\"\n"), std::string::npos);
}

TEST_F(CadidMapTest, AFileThatDoesNotOpenSwitchesTheMapOff) {
    // The directory is left uncreated on purpose, so opening the map fails. That costs one warning
    // and switches the option off, but the tree is still written to its end.
    output_jt_path = path("missing/out.jt");
    add_ditto(add_leaf("P"), -1, "ONE");
    write_tree();
    EXPECT_EQ(run_options.create_cadid, 0);
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("Failed to Open CADID.map file '" + path("missing/CADID.map") + "'"), std::string::npos);
}

TEST_F(CadidMapTest, WithoutTheOptionNothingIsWritten) {
    run_options.create_cadid = 0;
    add_ditto(add_leaf("P"), -1, "ONE");
    write_tree();
    EXPECT_FALSE(exists(path("CADID.map")));
}

TEST_F(CadidMapTest, MapPathIsBesideTheJtFile) {
    // The directory is kept up to the last slash and the file name replaced; a path without a
    // slash gives "./".
    EXPECT_EQ(cadid_map_path("/a/b/out.jt"), "/a/b/CADID.map");
    EXPECT_EQ(cadid_map_path("out.jt"), "./CADID.map");
    EXPECT_EQ(cadid_map_path(""), "./CADID.map");
}

TEST_F(CadidMapTest, ReferenceNamesOfEveryNodeKind) {
    // The third argument is the id that ends the reference.
    JtkPart* part = JtkEntityFactory::createPart("P", 0, 12);
    JtkInstance* instance = JtkEntityFactory::createInstance(part);
    instance->setName("I");
    instance->setId(5);
    std::string name;
    ASSERT_EQ(CadidName(part, &name), 1);
    EXPECT_EQ(name, "P.part;" + std::to_string(part->getNumber()) + ";12");
    ASSERT_EQ(CadidName(instance, &name), 1);
    // An instance shows its own name, number and id and borrows just the extension from the part
    // it refers to.
    EXPECT_EQ(name, "I.part;" + std::to_string(instance->getNumber()) + ";5");
    ASSERT_EQ(CadidName(root_, &name), 1);
    EXPECT_EQ(name, "R.asm;" + std::to_string(root_->getNumber()) + ";0");
    // An instance of an instance has no extension to borrow. The call returns 0 and leaves the
    // caller's string as it was, which the preset "kept" makes visible.
    JtkInstance* of_instance = JtkEntityFactory::createInstance(instance);
    name = "kept";
    EXPECT_EQ(CadidName(of_instance, &name), 0);
    EXPECT_EQ(name, "kept");
}

}  // namespace
