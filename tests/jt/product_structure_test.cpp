// Tests of the product structure writer: details and dittos as JT
// assemblies, instances and transforms.
#include "jt/product_structure.h"

#include <gtest/gtest.h>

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
#include "jt/motion_data.h"
#include "jt/node_properties.h"
#include "jt/reference_sets.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Shared set-up for tests that build details and dittos in the block b, pass a top ditto to the
// writer and then inspect the node tree that grows below root_. The ids returned by the add
// helpers are indices into b.block.gco_data, and a placed node is expected to carry the id of its
// ditto. The detail cache and the motion list are singletons that outlive a test, so they are
// emptied both before and after it.
class ProductStructureTest : public JtOutputTest {
protected:
    // The order matters: the JTK factory has to be initialised before it can create the root and
    // the tables, and the singletons are emptied before the first write so that no node of an
    // earlier test is taken for a detail that is already written.
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        DetailNodeCache::instance().clear();
        MotionList::deleteInstance();
        root_ = JtkEntityFactory::createAssembly("ROOT");
        parts_ = JtkEntityFactory::createPartTable();
        entities_ = JtkEntityFactory::createEntityTable();
        hybrid_ = JtkEntityFactory::createPartTable();
    }
    void TearDown() override {
        run_options.collapse_hierarchy = -1;   // kept from run to run: back to its start value
        run_options.inst_attrs = 0;
        // Cache entries hold raw node pointers, so they are dropped while JTK is still up, before
        // fini ends it.
        DetailNodeCache::instance().clear();
        MotionList::deleteInstance();
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }

    // With a null tag the detail gets no tag attribute. The tag is what the tests later expect as
    // node name. The detail starts without members; they are appended afterwards through
    // append_detail_member or add_ditto.
    int32_t add_detail(const char* tag) {
        const int32_t id = b.add(GCO_DETAIL, create_detail(0), 'g');
        if (tag) set_tag_attribute(b.block.gco_data, id, tag);
        return id;
    }
    // A ditto of detail with scale and translation (identity matrix); a
    // member of owner when owner >= 0, else standalone.
    int32_t add_ditto(int32_t detail_id, int32_t owner, double scale = 1.0, double tx = 0, double ty = 0,
                      double tz = 0) {
        const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz};
        // The entity must be in the block first, because its new id is what goes into the owner's
        // member list. A detail therefore has to exist before a ditto can refer to it, which is
        // why the tests build their trees from the inside out.
        const int32_t id = b.add(GCO_DITTO, create_ditto(2710, detail_id, scale, transform), owner >= 0 ? 'g' : 'n');
        if (owner >= 0) append_detail_member(static_cast<detail*>(b.block.gco_data[owner].entity), id);
        return id;
    }
    // Attaches the result below root_. The cache is not cleared between calls, so a second write
    // in the same test can find the nodes of the first and adds its children after them.
    int write(int32_t ditto_id) {
        return put_ditto_node(&b.block, ditto_id, root_, parts_, entities_, &leaf_names_, hybrid_, "", "", nullptr,
                              nullptr, "./", "out");
    }
    // Gives null for a node without a transform, so callers assert on the pointer before they
    // index the 16 values.
    static const float* elements(JtkHierarchy* node) {
        return node->getTransform() ? node->getTransform()->elements() : nullptr;
    }
    static int id_of(JtkHierarchy* node) {
        int id = -1;
        node->getId(id);
        return id;
    }

    TestBlock b;
    JtkAssembly* root_ = nullptr;
    JtkPartTable* parts_ = nullptr;
    JtkEntityTable* entities_ = nullptr;
    JtkPartTable* hybrid_ = nullptr;
    // Part names handed to the writer. The list stays empty except in the collapse test, where its
    // entries decide how many instances are made.
    StringList leaf_names_;
};

TEST_F(ProductStructureTest, NodeTransformScalesTheMatrixButNotTheTranslation) {
    const double identity_moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    float m[16];
    ASSERT_EQ(ditto_node_transform(2.0, identity_moved, m), 0);
    // With scale 2 the diagonal ones become 2, while 5, 6, 7 go unchanged to elements 12 to 14 and
    // element 15 stays 1.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;

    // Matrix values in stored order land in rows: element 4r+c is value 3r+c.
    const double rotated[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
    // Value 1 of the input (row 0, column 1) is 1, so element 1 becomes 1 * 3 = 3. Value 3 (row 1,
    // column 0) is -1, so element 4 becomes -3. A transposed copy would swap the two signs.
    ASSERT_EQ(ditto_node_transform(3.0, rotated, m), 0);
    EXPECT_FLOAT_EQ(m[1], 3);
    EXPECT_FLOAT_EQ(m[4], -3);
    EXPECT_FLOAT_EQ(m[10], 3);
    EXPECT_FLOAT_EQ(m[3], 0);
    EXPECT_FLOAT_EQ(m[15], 1);

    const double nan_translation[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, std::nan(""), 0, 0};
    // 1e300 is a finite double but lies beyond the range of float, so it is refused like zero and
    // NaN. After the rotation above m[0] held 0; reading 1 here shows that a failed call still
    // fills the output, with the identity.
    for (double scale : {0.0, std::nan(""), 1e300}) {
        EXPECT_EQ(ditto_node_transform(scale, identity_moved, m), -1) << scale;
        EXPECT_FLOAT_EQ(m[0], 1);   // the identity
        EXPECT_FLOAT_EQ(m[12], 0);
    }
    // A valid scale and matrix do not help when a translation value is not finite: the whole
    // transform is refused.
    EXPECT_EQ(ditto_node_transform(1.0, nan_translation, m), -1);
}

// A places B twice and B places C. The first placement becomes a real assembly with its own
// transform, the second an instance that points to it.
TEST_F(ProductStructureTest, DittosOfDittosGiveNestedAssembliesAndARepeatedDetailIsOneInstance) {
    const int32_t a = add_detail("A");
    const int32_t bdet = add_detail("B");
    const int32_t c = add_detail("C");
    const int32_t d4 = add_ditto(c, bdet);
    const int32_t d2 = add_ditto(bdet, a, 1.0, 10, 0, 0);
    const int32_t d3 = add_ditto(bdet, a, 2.0, 0, 20, 0);
    const int32_t d1 = add_ditto(a, -1);
    EXPECT_EQ(write(d1), 0);

    ASSERT_EQ(root_->numChildren(), 1);
    JtkHierarchy* na = root_->getChild(0);
    EXPECT_EQ(na->typeID(), JtkASSEMBLY);
    EXPECT_EQ(na->name().str(), "A");
    // The node takes the id of the ditto that placed it, not that of the detail A.
    EXPECT_EQ(id_of(na), d1);
    ASSERT_EQ(na->numChildren(), 2);
    JtkHierarchy* nb = na->getChild(0);
    JtkHierarchy* again = na->getChild(1);
    EXPECT_EQ(nb->typeID(), JtkASSEMBLY);
    EXPECT_EQ(nb->name().str(), "B");
    EXPECT_EQ(id_of(nb), d2);
    ASSERT_NE(elements(nb), nullptr);
    EXPECT_FLOAT_EQ(elements(nb)[12], 10);
    ASSERT_EQ(again->typeID(), JtkINSTANCE);
    EXPECT_EQ(static_cast<JtkInstance*>(again)->getOriginal(), nb);
    EXPECT_EQ(again->name().str(), "B");
    EXPECT_EQ(id_of(again), d3);
    ASSERT_NE(elements(again), nullptr);
    // The instance has its own transform, built from d3 with scale 2 and y = 20, and does not
    // inherit the x = 10 of the original.
    EXPECT_FLOAT_EQ(elements(again)[0], 2);
    EXPECT_FLOAT_EQ(elements(again)[5], 2);
    EXPECT_FLOAT_EQ(elements(again)[10], 2);
    EXPECT_FLOAT_EQ(elements(again)[15], 1);
    EXPECT_FLOAT_EQ(elements(again)[13], 20);   // not scaled
    // Only the first placement of B wrote its members.
    EXPECT_EQ(DetailNodeCache::instance().count(), 3);
    // A written ditto is marked by storing its own id in tg_id, and this holds for d3 too,
    // although it produced just an instance.
    for (int32_t t : {d1, d2, d3}) EXPECT_EQ(b.block.gco_data[t].tg_id, t);
    (void)d4;
}

// LEAF holds a point and no ditto, which makes it a part instead of an assembly. The part carries
// the placement of the first ditto itself, so the instance must bring its own.
TEST_F(ProductStructureTest, ALeafDetailPlacedTwiceIsOnePartAndAnInstanceOfIt) {
    const int32_t top = add_detail("TOP");
    const int32_t leaf = add_detail("LEAF");
    const int32_t point = b.add(GCO_POINT, nullptr, 'g');
    append_detail_member(static_cast<detail*>(b.block.gco_data[leaf].entity), point);
    const int32_t first = add_ditto(leaf, top, 2.0, 1, 2, 3);
    const int32_t second = add_ditto(leaf, top, 1.0, 0, 0, 9);
    write(add_ditto(top, -1));

    ASSERT_EQ(root_->numChildren(), 1);
    JtkHierarchy* assembly = root_->getChild(0);
    JtkHierarchy* part = nullptr;
    JtkHierarchy* instance = nullptr;
    // The children are picked by name and type, so the test does not depend on their order. The
    // null checks inside catch a second part or a second instance.
    for (int i = 0; i < assembly->numChildren(); ++i) {
        JtkHierarchy* child = assembly->getChild(i);
        if (child->name().str() != "LEAF") continue;
        if (child->typeID() == JtkPART) {
            EXPECT_EQ(part, nullptr);
            part = child;
        } else if (child->typeID() == JtkINSTANCE) {
            EXPECT_EQ(instance, nullptr);
            instance = child;
        }
    }
    ASSERT_NE(part, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(static_cast<JtkInstance*>(instance)->getOriginal(), part);
    const float expected_first[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    ASSERT_NE(elements(part), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(elements(part)[i], expected_first[i]) << i;
    ASSERT_NE(elements(instance), nullptr);
    EXPECT_FLOAT_EQ(elements(instance)[0], 1);
    EXPECT_FLOAT_EQ(elements(instance)[14], 9);
    EXPECT_EQ(id_of(instance), second);
    // The new part must also be registered in both tables, by name in the part table and as an
    // entry of the entity table.
    EXPECT_EQ(parts_->findPart("LEAF"), part);
    bool in_entity_table = false;
    for (int i = 0; i < entities_->numEntities(); ++i) in_entity_table = in_entity_table || entities_->getEntity(i) == part;
    EXPECT_TRUE(in_entity_table);
    EXPECT_EQ(b.block.gco_data[first].tg_id, first);
    EXPECT_EQ(b.block.gco_data[second].tg_id, second);
}

TEST_F(ProductStructureTest, InstanceAttributesPutTheDetailsAttributesOnItsInstancesMarked) {
    for (int inst_attrs : {0, 1}) {
        SCOPED_TRACE(inst_attrs);
        // Both passes run in one test, so property state and cache are reset by hand. Without
        // clearing the cache, the second pass could find the node written for the first one.
        reset_node_property_state();
        DetailNodeCache::instance().clear();
        run_options.inst_attrs = inst_attrs;
        TestBlock t;
        t.add(GCO_DESIGN, create_design(-1), 'n');
        const int32_t leaf = t.add(GCO_DETAIL, create_detail(0), 'g');
        add_text_attribute_k_u(t.block.gco_data, leaf, 900, "MATERIAL", "steel", ATTR_UNKNOWN);
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        t.add(GCO_DITTO, create_ditto(2710, leaf, 1.0, identity), 'n');
        const int32_t second = t.add(GCO_DITTO, create_ditto(2710, leaf, 1.0, identity), 'n');
        add_text_attribute_k_u(t.block.gco_data, second, 901, "POSITION", "left", ATTR_UNKNOWN);
        JtkAssembly* root = JtkEntityFactory::createAssembly("R");
        // The two dittos were added one after the other, so second - 1 is the id of the first. It
        // has to be written first to give the real node, which leaves the instance for second.
        for (int32_t ditto : {second - 1, second})
            put_ditto_node(&t.block, ditto, root, parts_, entities_, &leaf_names_, hybrid_, "", "", nullptr,
                           nullptr, "./", "out");
        ASSERT_EQ(root->numChildren(), 2);
        JtkHierarchy* instance = root->getChild(1);
        ASSERT_EQ(instance->typeID(), JtkINSTANCE);
        // -1 stands for a property that was not found, which differs from 0, the state of a
        // property present without the instance mark.
        int position_state = -1, material_state = -1;
        for (const JtkProperty* p : instance->properties()) {
            if (p->getKey().str() == "POSITION") position_state = p->getStateCode();
            if (p->getKey().str() == "MATERIAL") material_state = p->getStateCode();
        }
        // POSITION belongs to the ditto and is on the instance in both passes; the option changes
        // just its state. MATERIAL belongs to the detail and reaches the instance when the option
        // is on.
        EXPECT_EQ(position_state, inst_attrs ? NODE_PROP_STATE_INSTANCE : 0);
        EXPECT_EQ(material_state, inst_attrs ? NODE_PROP_STATE_INSTANCE : -1);   // absent without inst_attr
        EXPECT_EQ(instance_attribute_mode(), 0);   // switched back after the calls
    }
    run_options.inst_attrs = 0;
}

TEST_F(ProductStructureTest, InvisibleLeavesAreLeftOutOfTheNamedReferenceSetOnly) {
    run_options.ref_set_hidden = 1;
    // The store is fetched for root_ before the write, and the same store is asked for the sets
    // afterwards.
    RefSetStore* store = RefSetStore::instance(root_);
    ASSERT_NE(store, nullptr);
    const int32_t top = add_detail("RSTOP");
    for (const char* name : {"SHOWN", "HIDDEN"}) {
        const int32_t leaf = add_detail(name);
        const int32_t point = b.add(GCO_POINT, nullptr, 'g');
        append_detail_member(static_cast<detail*>(b.block.gco_data[leaf].entity), point);
        const int32_t d = add_ditto(leaf, top);
        // Visibility is switched off on the ditto that places the leaf, not on the leaf detail.
        // The node is still written and counted in SHOW_ALL, giving 2 members there against 1 in
        // TYPE_DESIGN.
        if (std::string(name) == "HIDDEN") b.block.gco_data[d].header->visible = 'n';
    }
    write(add_ditto(top, -1));
    JtkReferenceSet* show_all = store->lookupRefSet("SHOW_ALL-RSTOP");
    JtkReferenceSet* design = store->lookupRefSet("TYPE_DESIGN-RSTOP");
    ASSERT_NE(show_all, nullptr);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(show_all->numMembers(), 2);
    EXPECT_EQ(design->numMembers(), 1);
    EXPECT_NE(written().find("RefSet-Node Is Filtered An Invisible"), std::string::npos);
}

// The ORIGINAL_LEAF attribute together with the subnode option selects this path. FORMER places
// SUBASSY, which places DEEP, so there is a real sub-assembly to read before FORMER is attached.
TEST_F(ProductStructureTest, AFormerLeafThatPlacesDetailsIsAttachedLastWithItsTransform) {
    run_options.subnode = 1;
    const int32_t former = add_detail("FORMER");
    attach_int_attribute(b.block.gco_data, former, ATTR_KEY_ORIGINAL_LEAF, "ORIGINAL_LEAF", 1);
    const int32_t sub = add_detail("SUBASSY");
    add_ditto(add_detail("DEEP"), sub);
    add_ditto(sub, former);
    const int32_t d = add_ditto(former, -1, 1.0, 5, 0, 0);
    write(d);
    ASSERT_EQ(root_->numChildren(), 1);
    JtkHierarchy* node = root_->getChild(0);
    EXPECT_EQ(node->name().str(), "FORMER");
    EXPECT_EQ(id_of(node), d);
    ASSERT_NE(elements(node), nullptr);
    EXPECT_FLOAT_EQ(elements(node)[12], 5);   // the identity while the members were written, then the ditto's
    ASSERT_EQ(node->numChildren(), 1);
    EXPECT_EQ(node->getChild(0)->name().str(), "SUBASSY");
    EXPECT_NE(written().find("SUBNOD : Reading sub-assembly node : FORMER"), std::string::npos);
}

// One owner holds five bad placements followed by a good one, so the last child proves that the
// loop over the members goes on after a failure.
TEST_F(ProductStructureTest, BadDittosAreReportedAndSkippedWhileTheirSiblingsAreWritten) {
    const int32_t owner = add_detail("OWNER");
    const int32_t good = add_detail("GOOD");
    const int32_t inner = add_detail("INNER");
    add_ditto(inner, good);   // GOOD places INNER, so GOOD is an assembly
    const int32_t deleted = add_detail("DELETED");
    // A he_id of -1 marks an entity as deleted; its slot and id remain, so a ditto can still refer
    // to it.
    b.block.gco_data[deleted].he_id = -1;
    const int32_t point = b.add(GCO_POINT, nullptr, 'g');
    const int32_t loop = add_detail("LOOP");
    add_ditto(loop, loop);    // LOOP places itself

    add_ditto(999, owner);            // missing entity
    add_ditto(point, owner);          // not a detail
    add_ditto(deleted, owner);        // deleted detail
    add_ditto(good, owner, 0.0);      // scale 0
    add_ditto(loop, owner);           // a detail cycle
    // Same detail as the scale 0 ditto above. Since that one is skipped, this is the placement
    // that creates the GOOD node, which the id check below confirms.
    const int32_t fine = add_ditto(good, owner, 1.0, 1, 2, 3);
    const int32_t top = add_ditto(owner, -1);
    EXPECT_EQ(write(top), 0);

    ASSERT_EQ(root_->numChildren(), 1);
    JtkHierarchy* node = root_->getChild(0);
    ASSERT_EQ(node->numChildren(), 2);   // LOOP (without its own copy) and GOOD
    EXPECT_EQ(node->getChild(0)->name().str(), "LOOP");
    // The outer placement of LOOP is kept as a node; the cycle is cut at the copy inside it.
    EXPECT_EQ(node->getChild(0)->numChildren(), 0);
    EXPECT_EQ(node->getChild(1)->name().str(), "GOOD");
    EXPECT_EQ(id_of(node->getChild(1)), fine);
    // The counter stands at 4 although five different messages are looked for below, so a log
    // message and a counted warning are not the same thing.
    EXPECT_EQ(warning_counter, 4);
    const std::string log = written();
    EXPECT_NE(log.find("Ditto"), std::string::npos);
    EXPECT_NE(log.find("places entity 999, which is not a detail"), std::string::npos);
    EXPECT_NE(log.find("places entity " + std::to_string(point) + ", which is not a detail"), std::string::npos);
    EXPECT_NE(log.find("has invalid DETAIL [" + std::to_string(deleted) + "]"), std::string::npos);
    EXPECT_NE(log.find("scale of 0"), std::string::npos);
    EXPECT_NE(log.find("inside itself"), std::string::npos);

    // An entity that is not a ditto adds a warning but still returns 0, and a null block returns 0
    // as well. The return value therefore does not tell whether a node was written.
    EXPECT_EQ(write(point), 0);   // not a ditto at all
    EXPECT_EQ(warning_counter, 5);
    EXPECT_EQ(put_ditto_node(nullptr, 0, root_, parts_, entities_, &leaf_names_, hybrid_, "", "", nullptr, nullptr,
                             "./", "out"),
              0);
}

// With the limit of 1000 the loop builds a chain from D0 to D1005, which is 1006 details. Written
// from the outside, D1005 down to D6 become nodes and the innermost six are dropped with a single
// warning.
TEST_F(ProductStructureTest, NestingDeeperThanTheLimitIsCutWithAWarning) {
    int32_t inner = add_detail("D0");
    for (int level = 1; level <= MAX_DETAIL_NESTING + 5; ++level) {
        const int32_t outer = add_detail(("D" + std::to_string(level)).c_str());
        add_ditto(inner, outer);
        inner = outer;
    }
    write(add_ditto(inner, -1));
    int depth = 0;
    // Following the first child is enough because the chain has no branches. root_ itself is not
    // counted.
    for (JtkHierarchy* node = root_; node->numChildren() > 0; node = node->getChild(0)) ++depth;
    EXPECT_EQ(depth, MAX_DETAIL_NESTING);
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("nested deeper than 1000 details"), std::string::npos);
}

TEST_F(ProductStructureTest, SeparateCollapseModesInstanceEveryListedPartOfTheName) {
    run_options.collapse_hierarchy = 0;
    const int32_t bolt = add_detail("BOLT");
    JtkPart* first = JtkEntityFactory::createPart("BOLT");
    // The detail is entered in the cache by hand with a ready part as its node, as if it had been
    // written before, so the ditto below takes the instance path.
    const int entry = DetailNodeCache::instance().add(bolt, "BOLT");
    DetailNodeCache::instance().at(entry).node = first;
    // Three of the names begin with BOLT. The mirrored one is skipped with a log line and NUT does
    // not match, which leaves two instances. Both refer to the cached part, even the one found
    // through BOLTHEAD.
    for (const char* name : {"BOLTHEAD", "BOLT-mirrored", "BOLT", "NUT"}) leaf_names_.prepend(name);
    const int32_t d = add_ditto(bolt, -1, 1.0, 0, 0, 4);
    write(d);
    ASSERT_EQ(root_->numChildren(), 2);   // BOLT and BOLTHEAD
    for (int i = 0; i < 2; ++i) {
        JtkHierarchy* child = root_->getChild(i);
        ASSERT_EQ(child->typeID(), JtkINSTANCE);
        EXPECT_EQ(static_cast<JtkInstance*>(child)->getOriginal(), first);
        EXPECT_FLOAT_EQ(elements(child)[14], 4);
        EXPECT_EQ(id_of(child), d);
    }
    const std::string log = written();
    EXPECT_NE(log.find("search instance list for BOLT skipping BOLT-mirrored"), std::string::npos);
    // The line break at the end keeps this search from being satisfied by the BOLTHEAD message.
    EXPECT_NE(log.find("Instance (Part) Added of Detail - BOLT\n"), std::string::npos);
    EXPECT_NE(log.find("Instance (Part) Added of Detail - BOLTHEAD"), std::string::npos);

    // A node name that no listed entry begins with: one instance of the node.
    const int32_t other = add_detail("WASHER");
    // WASHER shares the node of BOLT, so the outcome depends on the name alone: no listed name
    // matches, and the one instance is logged as Assy instead of Part.
    DetailNodeCache::instance().at(DetailNodeCache::instance().add(other, "WASHER")).node = first;
    write(add_ditto(other, -1));
    ASSERT_EQ(root_->numChildren(), 3);
    EXPECT_NE(written().find("Instance (Assy) Added of Detail - WASHER"), std::string::npos);
}

// Here the second placement of SUB is an assembly again and not an instance. The names come from
// the tag on the dittos, not from the detail, and the repeated one is made unique with the suffix
// -1.
TEST_F(ProductStructureTest, UniqueNameModeWritesEveryPlacementInFull) {
    run_options.kw_rwc_5626_instance_output = 1;
    const int32_t sub = add_detail("SUB");
    const int32_t leafless = add_detail("X");
    add_ditto(leafless, sub);
    const int32_t p1 = add_ditto(sub, -1);
    const int32_t p2 = add_ditto(sub, -1);
    for (int32_t d : {p1, p2}) set_tag_attribute(b.block.gco_data, d, "UNIQUE_PS_TEST");
    write(p1);
    write(p2);
    ASSERT_EQ(root_->numChildren(), 2);
    EXPECT_EQ(root_->getChild(0)->typeID(), JtkASSEMBLY);
    EXPECT_EQ(root_->getChild(1)->typeID(), JtkASSEMBLY);
    EXPECT_EQ(root_->getChild(0)->name().str(), "UNIQUE_PS_TEST");
    EXPECT_EQ(root_->getChild(1)->name().str(), "UNIQUE_PS_TEST-1");
}

TEST_F(ProductStructureTest, MotionRowsOfThirteenDoublesRecordFrames) {
    const int32_t sub = add_detail("SUB");
    add_ditto(add_detail("X"), sub);
    const int32_t d = add_ditto(sub, -1);
    // A row is a frame number, nine matrix values and three translation values, 1 + 9 + 3 = 13.
    // The frame number is cut to an integer, so 3.9 gives frame 3, and 7, 8, 9 go to elements 12
    // to 14.
    double good[13] = {3.9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9};
    double short_row[12] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8};
    double bad_frame[13] = {std::nan(""), 1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9};
    ASSERT_EQ(attach_double_attribute(b.block.gco_data, d, 44445, "SPIN", 13, good), 0);
    attach_double_attribute(b.block.gco_data, d, 44445, "SHORT", 12, short_row);
    attach_double_attribute(b.block.gco_data, d, 44445, "NANFRAME", 13, bad_frame);
    write(d);
    MotionList* motions = MotionList::instance();
    // All three attributes sit on the same ditto with the same key, but the row of 12 values and
    // the one with a NaN frame number leave no motion behind, not even an empty one.
    ASSERT_EQ(motions->count(), 1);
    const MotionDefinition* spin = motions->definition(0);
    EXPECT_EQ(spin->name, "SPIN");
    ASSERT_EQ(spin->instances.size(), 1u);
    EXPECT_EQ(spin->instances[0].gco_id, d);
    // The motion refers to the node written for the ditto, so that node must exist before the
    // frames are recorded.
    EXPECT_EQ(spin->instances[0].node, root_->getChild(0));
    ASSERT_EQ(spin->instances[0].frames.size(), 1u);
    EXPECT_EQ(spin->instances[0].frames[0].id, 3);
    const float* m = spin->instances[0].frames[0].transform->elements();
    EXPECT_FLOAT_EQ(m[12], 7);
    EXPECT_FLOAT_EQ(m[14], 9);
    EXPECT_FLOAT_EQ(m[15], 1);
    EXPECT_FLOAT_EQ(m[3], 0);
}

}  // namespace
