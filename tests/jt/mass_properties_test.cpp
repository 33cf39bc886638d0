// Mass properties on JT nodes: the volume, area, centre and mass of a box of
// 10 x 20 x 30 from its kernel body, values stored by the reader taking
// precedence, the mass unit and conversions for inches, the mapped
// properties, and the values as the in-tree reader decodes them from a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/cad_property_map.h"
#include "jt/geometry_writers.h"
#include "jt/jt_output_test_support.h"
#include "jt/mass_properties.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "postread/xt_brep_results.h"
#include "support/brep_test_solids.h"
#include "support/jt_reader.h"
#include "support/own_process.h"
#include "support/polyhedron_test_solids.h"

namespace {

// Builds a box solid inside a detail, runs put_mass_properties on a new JT part and checks the
// part's mass values, mass unit and properties, and the log text. Values come either from
// attributes attached to the block before the call or, in the first test, from a kernel body that
// put_brep_xt has put on the part. The kernel layer, the body results, the id table, the property
// mapping and the run options are shared by the whole process. The fixture therefore clears them
// around each test, and a mapping file must be set before put_mass_properties runs.
class MassPropertiesTest : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        reset_xt_brep_results();
        reset_cad_property_mapping();
        run_options.mprops = 1;
        part_ = JtkEntityFactory::createPart("box");
    }
    void TearDown() override {
        reset_cad_property_mapping();
        // Frees the strdup copy made by use_mapping; without a mapping the pointer is null and
        // free does nothing. Setting it to null keeps a later use_mapping from freeing it twice.
        std::free(run_options.cad_prop_map_file);
        run_options.cad_prop_map_file = nullptr;
        solid_he_id_table.clear();
        reset_xt_brep_results();
        pk_layer_reset();
        JtShapeTest::TearDown();
    }
    gco_block* blk() { return &block_.block; }
    // A box of 10 x 20 x 30 with a corner at the origin, in a detail.
    int32_t box_detail() {
        std::vector<PolyPoint> corners = unit_cube_corners();
        for (PolyPoint& p : corners) {
            p[0] *= 10;
            p[1] *= 20;
            p[2] *= 30;
        }
        const std::vector<PolyEdge> edges = unit_cube_edges();
        std::vector<std::vector<int>> loops;
        // Scaling moves the corners but not their numbering, so the unit cube's edges and face
        // loops serve the box unchanged.
        for (const auto& face : unit_cube_face_corners()) loops.push_back(poly_loop(edges, face));
        box_ = append_test_polyhedron(blk(), corners, edges, loops, GCO_BREP);
        // The detail has one member, the box. Tests get the detail's id from here and reach the
        // solid through box_.solid.
        return append_test_entity(blk(), GCO_DETAIL, create_detail(2700, 1, &box_.solid), 'n');
    }
    void use_mapping(const std::string& text) {
        const std::string file = dir_ + "/map.csv";
        FILE* f = std::fopen(file.c_str(), "w");
        // A fatal assertion in a helper leaves only the helper; the test itself would carry on,
        // without a mapping.
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::free(run_options.cad_prop_map_file);
        // The option needs storage that outlives the local string, hence the copy.
        run_options.cad_prop_map_file = strdup(file.c_str());
    }
    // Gives the first property with this key, or null, so tests can also check that a property is
    // absent.
    const JtkProperty* property(const std::string& key) {
        for (const JtkProperty* p : part_->properties())
            if (p->getKey().str() == key) return p;
        return nullptr;
    }
    JtkPart* part_ = nullptr;
    TestSolid box_;
};

TEST_F(MassPropertiesTest, ABoxOfTenByTwentyByThirtyGetsItsValuesFromTheKernelBody) {
    // No attribute is attached, so every value must come from the body. The volume is 10 * 20 * 30
    // = 6000, the area 2 * (200 + 300 + 600) = 2200 and the centre half of each side. The mass is
    // 6000e-9 cubic metres times 1000, that is 0.006 kg.
    KW_IN_OWN_PROCESS({
        const int32_t detail_id = box_detail();
        ASSERT_EQ(put_brep_xt(blk(), box_.solid, part_, 1), 0) << written();
        ASSERT_EQ(part_->numXTBodies(), 1);
        EXPECT_EQ(find_single_solid(blk(), detail_id), box_.solid);
        EXPECT_EQ(put_mass_properties(part_, blk(), detail_id), 0);
        const JtkUnitHierarchy::MassValues* m = part_->massValues();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->hasVolume);
        EXPECT_NEAR(m->volume, 6000.0, 1e-6);
        EXPECT_NEAR(m->area, 2200.0, 1e-6);
        EXPECT_NEAR(m->cog[0], 5.0, 1e-9);
        EXPECT_NEAR(m->cog[1], 10.0, 1e-9);
        EXPECT_NEAR(m->cog[2], 15.0, 1e-9);
        EXPECT_NEAR(m->mass, 6000e-9 * 1000.0, 1e-12);   // kilograms at the default density
        EXPECT_EQ(part_->getMassUnits(), 4);
        EXPECT_NE(written().find("Number of Parasolid Bodies found: 1\n"), std::string::npos);
        // No mapping: no mass JT property on the node.
        EXPECT_EQ(property("INERTIA VOLUME M^3"), nullptr);

        // The file carries the values as the in-tree reader decodes them.
        jtread::File file;
        write_and_read(part_, file);
        bool found_volume = false, found_units = false;
        for (const auto& [object, pairs] : file.properties) {
            // A pair holds references to two atoms, not the texts themselves; each has to be
            // resolved through the file.
            for (const auto& [key, value] : pairs) {
                const jtread::Atom* k = file.atom(key);
                const jtread::Atom* v = file.atom(value);
                // Skipping unresolved pairs cannot hide a lost value, because the two found flags
                // are checked after the loop.
                if (!k || !v) continue;
                if (k->text == "JT_PROP_VOLUME") {
                    found_volume = true;
                    EXPECT_NEAR(v->floatValue, 6000.0f, 1e-2);
                }
                if (k->text == "JT_PROP_MASS_UNITS") {
                    found_units = true;
                    EXPECT_EQ(v->intValue, 4);
                }
            }
        }
        EXPECT_TRUE(found_volume);
        EXPECT_TRUE(found_units);
    });
}

TEST_F(MassPropertiesTest, ValuesStoredByTheReaderComeFirst) {
    const int32_t detail_id = box_detail();
    // Volume, area, then the centre's x, y and z. They differ from the box's real 6000 and 2200,
    // so a computed result would show.
    const double mprops[5] = {1234.0, 567.0, 1.0, 2.0, 3.0};
    ASSERT_EQ(attach_double_attribute(blk()->gco_data, detail_id, 80001, "MPROPS", 5, mprops), 0);
    const double density[1] = {7800.0};
    ASSERT_EQ(attach_double_attribute(blk()->gco_data, detail_id, 80002, "DENSITY", 1, density), 0);
    // Volume times density would give 1234 * 7800 / 1e9 = 0.0096252 kg, so a mass of 2.5 can only
    // be the stored one.
    ASSERT_EQ(add_double_attribute(blk()->gco_data, detail_id, 44444, "MASS Kg", 2.5), 0);
    EXPECT_EQ(put_mass_properties(part_, blk(), detail_id), 0);
    const JtkUnitHierarchy::MassValues* m = part_->massValues();
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->volume, 1234.0);
    EXPECT_DOUBLE_EQ(m->area, 567.0);
    EXPECT_DOUBLE_EQ(m->cog[2], 3.0);
    EXPECT_DOUBLE_EQ(m->mass, 2.5);
    EXPECT_NEAR(m->density, 7800.0 / 1e9, 1e-15);   // kilograms per cubic millimetre
    EXPECT_EQ(written().find("Number of Parasolid Bodies"), std::string::npos);   // no body on the node
}

TEST_F(MassPropertiesTest, InchesGivePoundsAndConvertTheNamedVolume) {
    run_options.output_units = 25.4;
    const int32_t detail_id = box_detail();
    ASSERT_EQ(add_double_attribute(blk()->gco_data, detail_id, 44444, "INERTIA VOLUME M^3", 0.001), 0);
    EXPECT_EQ(put_mass_properties(part_, blk(), detail_id), 0);
    EXPECT_EQ(part_->getMassUnits(), 6);
    ASSERT_NE(part_->massValues(), nullptr);
    // 0.001 cubic metres are 1e6 cubic millimetres; divided by 25.4 cubed (16387.064) they give
    // about 61.02 cubic inches.
    EXPECT_NEAR(part_->massValues()->volume, 0.001 * 1e9 / (25.4 * 25.4 * 25.4), 1e-9);
    double f = 0;
    int code = 0;
    // Feet (304.8 mm) get the same pound code as inches, with the factor from kilograms to pounds;
    // metres stay in kilograms with factor 1.
    mass_unit_for(304.8, &f, &code);
    EXPECT_DOUBLE_EQ(f, 2.204622622);
    EXPECT_EQ(code, 6);
    mass_unit_for(1000.0, &f, &code);
    EXPECT_DOUBLE_EQ(f, 1.0);
    EXPECT_EQ(code, 4);
}

TEST_F(MassPropertiesTest, AMappedVolumeAndAnAttributeMatrixBecomeProperties) {
    // The first row renames the volume. The second is expected to switch the mass unit off, which
    // the last two checks confirm on the part and in the log.
    use_mapping("INERTIA VOLUME M^3,PART_VOLUME,6,0,0,0\nCAD_MASS_UNITS,CAD_MASS_UNITS,0,0,0,0\n");
    const int32_t detail_id = box_detail();
    const double mprops[5] = {6000.0, 2200.0, 5.0, 10.0, 15.0};
    ASSERT_EQ(attach_double_attribute(blk()->gco_data, detail_id, 80001, "MPROPS", 5, mprops), 0);
    // A symmetric 3 x 3 matrix by rows: the diagonal is 1, 2, 3 and the terms off it are 4, 5, 6.
    // The property lists the diagonal first, then 12, 13 and 23, hence "1 2 3 4 5 6".
    const double matrix[9] = {1, 4, 5, 4, 2, 6, 5, 6, 3};
    ASSERT_EQ(attach_double_attribute(blk()->gco_data, box_.solid, 444448, "INERTIA MATRIX KgM2", 9, matrix), 0);
    // One value short of a matrix, and on the detail rather than the solid. It must not displace
    // the nine values found on the solid.
    const double eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(attach_double_attribute(blk()->gco_data, detail_id, 444448, "INERTIA MATRIX KgM2", 8, eight), 0);
    EXPECT_EQ(put_mass_properties(part_, blk(), detail_id), 0);
    const JtkProperty* volume = property("PART_VOLUME");
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->getFloatValue(), 6000.0f);
    EXPECT_EQ(volume->getStateCode(), 2);
    const JtkProperty* inertia = property("CAD_MOMENT_OF_INERTIA");
    ASSERT_NE(inertia, nullptr);
    EXPECT_EQ(inertia->getTextValue().str(), "1 2 3 4 5 6");
    EXPECT_FALSE(part_->hasMassUnits());
    EXPECT_NE(written().find("Attribute Filter - disables 'CAD_MASS_UNITS'\n"), std::string::npos);
}

TEST_F(MassPropertiesTest, ADetailWithTwoSolidsHasNoSingleSolid) {
    const int32_t detail_id = box_detail();
    const TestSolid other = append_test_cube(blk(), 1.0);
    auto* d = static_cast<detail*>(blk()->gco_data[detail_id].entity);
    // Same detail, now with two members, so there is no single body to take values from.
    ASSERT_EQ(append_detail_member(d, other.solid), 0);
    EXPECT_EQ(find_single_solid(blk(), detail_id), -1);
    // The id of a solid itself, instead of the detail holding it, gives -1 too.
    EXPECT_EQ(find_single_solid(blk(), box_.solid), -1);
    EXPECT_EQ(put_mass_properties(part_, blk(), detail_id), 0);
    // With neither stored values nor a single solid the call still returns 0; the missing values
    // are the only sign.
    EXPECT_EQ(part_->massValues(), nullptr);
}

}  // namespace
