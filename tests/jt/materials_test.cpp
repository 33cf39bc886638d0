// JT materials from entity appearance and the process-wide material table.
// The table lives for the whole process, so each test that counts rows runs
// in a process of its own.
#include <gtest/gtest.h>

#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/materials.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "jt/materials.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/own_process.h"

namespace {

// Gives entities colours, attributes or a material entity, asks get_jt_material for their JT
// material and checks that material or its row in the table. The toolkit is started and stopped
// around each test, but the table's rows outlive it. Row numbers and sizes are therefore exact
// only in a process of its own, and the other tests look at the returned material alone or expect
// none. Both log options are switched on, as some tests read the messages.
class MaterialsTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        run_options.info = 1;
        run_options.debug = 1;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // A plain entity (a point) with a packed colour, or none when negative.
    int add_entity(int packed = -1) {
        int id = block_.add(GCO_POINT, nullptr);
        // Zero is a real colour, black, so only negative values mean that none is set.
        if (packed >= 0) {
            EXPECT_EQ(0, set_colour_attribute(block_.slots(), id, 100, packed));
        }
        return id;
    }
    void set_value(int id, int code, double value) {
        // Any result from 0 up counts as success here, unlike the colour setter, which must return
        // 0.
        EXPECT_LE(0, set_material_attribute(block_.slots(), id, 0, value, code));
    }
    // Passes on the three results of one call: the material is returned, the row number goes to
    // row and the function's own return value to plain.
    JtkMaterial* material_of(int id, const JtkFace* face = nullptr, int* row = nullptr, int* plain = nullptr) {
        JtkMaterial* m = nullptr;
        int r = get_jt_material(&block_.block, id, face, &m, row);
        if (plain) *plain = r;
        return m;
    }
    const JtkFace* face() { return JtkEntityFactory::createFace(); }

    TestBlock block_;
};

TEST_F(MaterialsTest, ShininessAttributeScalesOnlyTheGcoRange) {
    struct Case {
        double attribute;
        float shininess;
    };
    // Values up to and including 1 are scaled by 128: 0.5 gives 64 and 1.0 gives 128. The 50 is
    // above that range and is kept as it is. The colour is the same each time, so shininess must
    // also be part of what tells rows apart.
    for (const Case& c : {Case{0.5, 64.0f}, Case{50.0, 50.0f}, Case{1.0, 128.0f}}) {
        SCOPED_TRACE(c.attribute);
        int id = add_entity(0x102030);
        set_value(id, MATERIAL_SHININESS, c.attribute);
        JtkMaterial* m = material_of(id);
        ASSERT_NE(nullptr, m);
        EXPECT_FLOAT_EQ(c.shininess, m->getShininess());
    }
}

TEST_F(MaterialsTest, ShininessWithoutTheAttribute) {
    struct Case {
        int enhance;
        bool face;
        int shine_setting;
        float shininess;
    };
    // The setting counts only for a face with enhance_colour on; the last two cases lack one of
    // these and get 1. A setting of 500 is not taken over but replaced by 30, while 90 is
    // accepted.
    const Case cases[] = {
        {1, true, 30, 30.0f},   {1, true, 90, 90.0f}, {1, true, 500, 30.0f},
        {0, true, 30, 1.0f},    {1, false, 30, 1.0f},
    };
    int colour = 0x400000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enhance) + " " + std::to_string(c.face) + " " + std::to_string(c.shine_setting));
        run_options.enhance_colour = c.enhance;
        run_options.shine_setting = c.shine_setting;
        int id = add_entity(++colour);  // a colour of its own, so that the row is new
        JtkMaterial* m = material_of(id, c.face ? face() : nullptr);
        ASSERT_NE(nullptr, m);
        EXPECT_FLOAT_EQ(c.shininess, m->getShininess());
    }
}

TEST_F(MaterialsTest, FaceWithEnhanceColourGetsTheBaseColourAsAmbientAndSpecular) {
    int id = add_entity(0xFF8000);
    int plain = -1;
    JtkMaterial* m = material_of(id, face(), nullptr, &plain);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, plain);
    // Red is the high byte of the packed colour: 0xFF gives 1, 0x80 gives 128 / 255 (about 0.502)
    // and 0x00 gives 0. The fourth component is the opacity, 1 when no attribute sets it.
    float c[4];
    m->getDiffuseColor(c);
    EXPECT_FLOAT_EQ(1.0f, c[0]);
    EXPECT_NEAR(128 / 255.0, c[1], 1e-6);
    EXPECT_FLOAT_EQ(0.0f, c[2]);
    EXPECT_FLOAT_EQ(1.0f, c[3]);
    m->getAmbientColor(c);
    EXPECT_FLOAT_EQ(1.0f, c[0]);
    m->getSpecularColor(c);
    EXPECT_FLOAT_EQ(1.0f, c[0]);
}

TEST_F(MaterialsTest, LowOpacityIsRaisedOnlyWithAnAppearance) {
    int coloured = add_entity(0x00FF00);
    set_value(coloured, MATERIAL_OPACITY, 0.01);
    JtkMaterial* m = material_of(coloured);
    ASSERT_NE(nullptr, m);
    float c[4];
    m->getDiffuseColor(c);
    // The stored 0.01 is raised to 0.05, so the entity stays faintly visible.
    EXPECT_FLOAT_EQ(0.05f, c[3]);
    EXPECT_NE(std::string::npos, written().find("Some data is transparent - adjusted to aid viewing !"));

    // Opacity without a colour is not an appearance, so there is no material to raise it on.
    // Starting row at 7 shows that the call itself writes the -1.
    int bare = add_entity();
    set_value(bare, MATERIAL_OPACITY, 0.01);
    int row = 7;
    EXPECT_EQ(nullptr, material_of(bare, nullptr, &row));
    EXPECT_EQ(-1, row);

    // A material name alone does not make an appearance either.
    int named = add_entity();
    EXPECT_EQ(0, attach_text_attribute(block_.slots(), named, 12345, "MATERIAL_NAME", "STEEL"));
    EXPECT_EQ(nullptr, material_of(named));
}

// The two equal colours take one row and the third colour another, hence a size of 2. After the
// toolkit restart the old material pointers are invalid, so the test compares row numbers and then
// reads the colour from the new material: 0x12 is 18 / 255, about 0.071.
TEST_F(MaterialsTest, EqualAppearancesShareOneRowAndOneMaterial) {
    KW_IN_OWN_PROCESS({
        int a = add_entity(0x123456);
        int b = add_entity(0x123456);
        int c = add_entity(0x654321);
        int ra = -1, rb = -1, rc = -1;
        JtkMaterial* ma = material_of(a, nullptr, &ra);
        JtkMaterial* mb = material_of(b, nullptr, &rb);
        JtkMaterial* mc = material_of(c, nullptr, &rc);
        EXPECT_EQ(ra, rb);
        EXPECT_EQ(ma, mb);
        EXPECT_NE(ra, rc);
        EXPECT_NE(ma, mc);
        EXPECT_EQ(2, material_table_size());
        EXPECT_EQ("mat0", material_table_row(ra)->name);
        // After the toolkit released its objects the row gets a new material.
        JtkEntityFactory::fini();
        JtkEntityFactory::init(1, 0, nullptr);
        int again = -1;
        JtkMaterial* fresh = material_of(b, nullptr, &again);
        EXPECT_EQ(ra, again);
        ASSERT_NE(nullptr, fresh);
        float d[4];
        fresh->getDiffuseColor(d);
        EXPECT_NEAR(0x12 / 255.0, d[0], 1e-6);
        EXPECT_EQ(2, material_table_size());
    });
}

// The three entities share a colour and so a row, which lets the later names compete for it. The
// loop then adds 100 colours, 0x020001 to 0x020064, none equal to the first. That makes 101 rows,
// one more than the starting capacity of 100, which doubles to 200.
TEST_F(MaterialsTest, NamesAndGrowthOfTheTable) {
    KW_IN_OWN_PROCESS({
        int a = add_entity(0x010101);
        int ra = -1;
        material_of(a, nullptr, &ra);
        EXPECT_EQ("mat0", material_table_row(ra)->name);
        int b = add_entity(0x010101);
        EXPECT_EQ(0, attach_text_attribute(block_.slots(), b, 12345, "MATERIAL_NAME", "BRASS"));
        material_of(b);
        EXPECT_EQ("BRASS", material_table_row(ra)->name);  // a default name gives way
        int c = add_entity(0x010101);
        EXPECT_EQ(0, attach_text_attribute(block_.slots(), c, 12345, "MATERIAL_NAME", "IRON"));
        material_of(c);
        EXPECT_EQ("BRASS", material_table_row(ra)->name);  // a given name stays
        EXPECT_EQ(100, material_table_capacity());
        for (int k = 1; k <= 100; ++k) material_of(add_entity(0x020000 + k));
        EXPECT_EQ(101, material_table_size());
        EXPECT_EQ(200, material_table_capacity());
    });
}

TEST_F(MaterialsTest, MaterialEntityGivesTheAppearance) {
    KW_IN_OWN_PROCESS({
        const double red[3] = {1, 0, 0};
        const double shine = 0.25;
        material_parameter* params[2] = {
            create_material_parameter(3601, 'u', 99991002, "diffuse", 'd', 3, red),
            create_material_parameter(3601, 'u', 99991005, "shininess", 'd', 1, &shine)};
        material* mat = create_material(3502, "RED_PAINT", "", 0, 0, nullptr, 2, params);
        ASSERT_NE(nullptr, mat);
        int mid = block_.add(GCO_MATERIAL, mat);
        int e1 = add_entity();
        EXPECT_EQ(0, attach_int_attribute(block_.slots(), e1, 60010, "MATERIAL", mid));
        int e2 = add_entity(0x00FF00);  // its own colour is not read
        EXPECT_EQ(0, attach_int_attribute(block_.slots(), e2, 60010, "MATERIAL", mid));
        int r1 = -1, r2 = -1;
        JtkMaterial* m1 = material_of(e1, nullptr, &r1);
        JtkMaterial* m2 = material_of(e2, nullptr, &r2);
        ASSERT_NE(nullptr, m1);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(m1, m2);
        const JtMaterialRow* row = material_table_row(r1);
        EXPECT_EQ("RED_PAINT", row->name);
        EXPECT_EQ(mid, row->material_id);
        EXPECT_DOUBLE_EQ(32.0, row->shininess);
        EXPECT_DOUBLE_EQ(1.0, row->base_colour[0]);
        float d[4];
        m1->getDiffuseColor(d);
        EXPECT_FLOAT_EQ(1.0f, d[0]);
        EXPECT_FLOAT_EQ(0.0f, d[1]);
    });
}

TEST_F(MaterialsTest, InstanceColoursOffGivesDetailsAndDittosNoMaterial) {
    run_options.inst_colour_off = 0;  // stored 0 when the option is given
    int member = add_entity(0x0000FF);
    int32_t members[1] = {member};
    int detail_id = block_.add(GCO_DETAIL, create_detail(2700, 1, members));
    // The detail gets the same colour as its member, so only the kind of entity can explain why
    // one has a material and the other has none.
    EXPECT_EQ(0, set_colour_attribute(block_.slots(), detail_id, 100, 0x0000FF));
    EXPECT_EQ(nullptr, material_of(detail_id));
    EXPECT_NE(std::string::npos, written().find("Ignore Any Colours/Materials On GCO_IF"));
    EXPECT_NE(nullptr, material_of(member));
}

TEST_F(MaterialsTest, BadEntityIdsGiveNoMaterial) {
    // Nothing has been added to the block, so even 0 is not a valid id; 1000 lies past the end and
    // -1 before the start.
    for (int id : {-1, 0, 1000}) {
        int row = 5;
        // A pointer value that is never followed. Together with the 5 in row it shows that both
        // outputs are overwritten even when the call finds nothing.
        JtkMaterial* m = reinterpret_cast<JtkMaterial*>(1);
        EXPECT_EQ(0, get_jt_material(&block_.block, id, nullptr, &m, &row));
        EXPECT_EQ(nullptr, m);
        EXPECT_EQ(-1, row);
    }
    JtkMaterial* m = nullptr;
    // Here the block is null, and so is the optional pointer for the row number.
    EXPECT_EQ(0, get_jt_material(nullptr, 0, nullptr, &m, nullptr));
}

}  // namespace
