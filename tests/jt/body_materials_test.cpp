// Materials on the faces of the kernel bodies of a part (a plain-coloured
// face of a solid with a full material gets the solid's material, a face
// with a full material keeps its own, and the file's groups show it), and
// the kernel check report of the bodies.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/materials.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "jt/block_passes.h"
#include "jt/geometry_writers.h"
#include "jt/jt_output_test_support.h"
#include "jt/materials.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_xt_body.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "postread/xt_brep_results.h"
#include "support/brep_test_solids.h"
#include "support/own_process.h"

namespace {

class BodyMaterials : public JtShapeTest {
protected:
    void SetUp() override {
        JtShapeTest::SetUp();
        ASSERT_EQ(pk_layer_reset(), KI_no_errors);
        reset_xt_brep_results();
        block_ = make_test_block();
        part_ = JtkEntityFactory::createPart("solids");
        // Faces carry their he_id as XT_ENTITY_ID, as in the direct kernel mode.
        ps_output_state().xt_output = 1;
        ps_attribute_defs() = PsAttributeDefs{};
        saved_ = run_options;
        reset_body_material_scan();
    }
    void TearDown() override {
        run_options = saved_;
        ps_output_state().xt_output = 0;
        ps_attribute_defs() = PsAttributeDefs{};
        free_gco_block(&block_);
        solid_he_id_table.clear();
        reset_xt_brep_results();
        pk_layer_reset();
        JtShapeTest::TearDown();
    }
    // A material entity of ambient, diffuse and specular colours.
    int32_t full_material(const char* name, const double rgb[3]) {
        material_parameter* params[3] = {create_material_parameter(3601, 'u', 99991001, "ambient", 'd', 3, rgb),
                                         create_material_parameter(3601, 'u', 99991002, "diffuse", 'd', 3, rgb),
                                         create_material_parameter(3601, 'u', 99991003, "specular", 'd', 3, rgb)};
        material* m = create_material(3502, name, "", 0, 0, nullptr, 3, params);
        EXPECT_NE(m, nullptr);
        return append_test_entity(&block_, GCO_MATERIAL, m);
    }
    // The solid identity table of one solid: its faces by their he_ids.
    void table_of(const TestSolid& cube) {
        solid_he_id_row row{cube.solid, block_.gco_data[cube.solid].he_id, {}, {}};
        for (int32_t f : cube.faces) row.faces.push_back(solid_he_id_entry{f, block_.gco_data[f].he_id, 0, {}});
        solid_he_id_table = {row, {-1, -1, {}, {}}};
    }
    static size_t count_of(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The materials attached to the part's body faces, by the face's GCO id.
    std::map<int, JtkMaterial*> face_materials() {
        std::map<int, JtkMaterial*> out;
        EXPECT_EQ(part_->getXTBodiesForEditing(), 1);
        JtkXTBody* body = nullptr;
        int error = 0;
        EXPECT_EQ(part_->getXTBodyForEditing(0, body, error), 1);
        if (!body) return out;
        for (int r = 0; r < body->numRegions(); r++)
            for (int s = 0; s < body->getRegion(r)->numShells(); s++) {
                JtkXTShell* shell = body->getRegion(r)->getShell(s);
                for (int f = 0; f < shell->numFaces(); f++) {
                    int face = -1, solid = -1;
                    if (find_face_by_he_id(&block_, shell->getFace(f)->getEntityId(), &face, &solid))
                        out[face] = part_->getXTFaceMaterial(shell->getFace(f)->getTag());
                }
            }
        return out;
    }
    gco_block block_{};
    JtkPart* part_ = nullptr;
    decltype(run_options) saved_;
};

TEST_F(BodyMaterials, PlainFaceTakesTheSolidsFullMaterialAndAFullFaceMaterialStays) {
    KW_IN_OWN_PROCESS({
        const TestSolid cube = append_test_cube(&block_, 10.0);
        const double grey[3] = {0.5, 0.5, 0.5}, blue[3] = {0, 0, 1};
        const int32_t solid_material = full_material("GREY", grey);
        const int32_t face_material = full_material("BLUE", blue);
        ASSERT_EQ(attach_int_attribute(block_.gco_data, cube.solid, 60010, "MATERIAL", solid_material), 0);
        ASSERT_EQ(set_colour_attribute(block_.gco_data, cube.faces[0], 100, 0xFF0000), 0);   // red: a plain colour
        ASSERT_EQ(attach_int_attribute(block_.gco_data, cube.faces[1], 60010, "MATERIAL", face_material), 0);
        table_of(cube);
        ASSERT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0) << written();
        EXPECT_EQ(addBodyMaterial(&block_, part_), 0);
        JtkMaterial* grey_jt = nullptr;
        JtkMaterial* blue_jt = nullptr;
        get_jt_material(&block_, cube.solid, nullptr, &grey_jt, nullptr);
        get_jt_material(&block_, cube.faces[1], nullptr, &blue_jt, nullptr);
        ASSERT_NE(grey_jt, nullptr);
        ASSERT_NE(blue_jt, nullptr);
        std::map<int, JtkMaterial*> got = face_materials();
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[cube.faces[0]], grey_jt);   // the red face: the solid's material
        EXPECT_EQ(got[cube.faces[1]], blue_jt);   // its own full material
        for (size_t f = 2; f < 6; f++) EXPECT_EQ(got[cube.faces[f]], grey_jt);
        const std::string log = written();
        EXPECT_EQ(count_of(log, "Adding Face Material id"), 1u) << log;
        EXPECT_EQ(count_of(log, "Adding Body Material id"), 5u) << log;
        // The file: two groups of triangles, one in each material.
        jtread::File file;
        write_and_read(part_, file);
        int sets = 0;
        for (const auto& e : file.elements)
            if (e.kind == jtread::Kind::TriStripShape) {
                sets++;
                ASSERT_EQ(e.attributes.size(), 1u);
                const jtread::Element* m = file.element(e.attributes[0]);
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->kind, jtread::Kind::Material);
            }
        EXPECT_EQ(sets, 2);
    });
}

TEST_F(BodyMaterials, NothingIsAttachedWithoutAMaterialEntity) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, cube.faces[0], 100, 0xFF0000), 0);
    table_of(cube);
    ASSERT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0) << written();
    EXPECT_EQ(addBodyMaterial(&block_, part_), 0);
    EXPECT_NE(written().find("No Materials, so skip addBodyMaterial"), std::string::npos);
    for (const auto& f : face_materials()) EXPECT_EQ(f.second, nullptr);
}

// The scan for a material entity is kept between the parts of one export:
// a material appended after a part found none is still seen by the next.
TEST_F(BodyMaterials, AMaterialAppendedAfterAPartFoundNoneIsSeenByTheNextPart) {
    KW_IN_OWN_PROCESS({
        const TestSolid cube = append_test_cube(&block_, 10.0);
        table_of(cube);
        ASSERT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0) << written();
        EXPECT_EQ(addBodyMaterial(&block_, part_), 0);
        EXPECT_EQ(count_of(written(), "No Materials, so skip addBodyMaterial"), 1u);
        const double grey[3] = {0.5, 0.5, 0.5};
        const int32_t solid_material = full_material("GREY", grey);
        ASSERT_EQ(attach_int_attribute(block_.gco_data, cube.solid, 60010, "MATERIAL", solid_material), 0);
        EXPECT_EQ(addBodyMaterial(&block_, part_), 0);
        const std::string log = written();
        EXPECT_EQ(count_of(log, "No Materials, so skip addBodyMaterial"), 1u) << log;
        EXPECT_EQ(count_of(log, "Adding Body Material id"), 6u) << log;
    });
}

TEST_F(BodyMaterials, SoundBodyChecksOkay) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(put_brep_xt(&block_, cube.solid, part_, 1), 0) << written();
    validate_xt_solid_bodies(cube.solid, part_);
    const std::string log = written();
    EXPECT_NE(log.find("****************************************************************\n"), std::string::npos);
    EXPECT_NE(log.find("Validate GCO Solid " + std::to_string(cube.solid) + " - Checked Okay\n"), std::string::npos)
        << log;
    std::vector<JtBodyFault> faults;
    EXPECT_EQ(check_ps_body(part_->getXTBody(0), &faults), 0);
    EXPECT_TRUE(faults.empty());
}

// Every body of the part is checked after the second solid, both blocks
// naming it; the open-solid twin says "Open Solid".
TEST_F(BodyMaterials, EveryBodyOfThePartIsCheckedNamingTheLastSolid) {
    const TestSolid first = append_test_cube(&block_, 10.0);
    const TestSolid second = append_test_cube(&block_, 5.0);
    ASSERT_EQ(put_brep_xt(&block_, first.solid, part_, 1), 0);
    ASSERT_EQ(put_brep_xt(&block_, second.solid, part_, 1), 0);
    const size_t before = written().size();
    validate_xt_solid_bodies(second.solid, part_);
    validate_xt_open_solid_bodies(second.solid, part_);
    const std::string log = written().substr(before);
    EXPECT_EQ(count_of(log, "Validate GCO Solid " + std::to_string(second.solid) + " - Checked Okay"), 2u) << log;
    EXPECT_EQ(count_of(log, "Validate GCO Open Solid " + std::to_string(second.solid) + " - Checked Okay"), 2u);
    EXPECT_EQ(count_of(log, "Validate GCO Solid " + std::to_string(first.solid) + " "), 0u);
}

// An inside-out solid (every face turned against its surface): its faults
// are listed by state name, numbered from 0, and the kernel's fault array is
// released by the check (the kernel's live blocks do not grow over many
// checks). A dead tag fails the check and gives no faults.
TEST_F(BodyMaterials, FaultsAreReportedByStateAndTheirArrayReleased) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    for (int32_t f : cube.faces) static_cast<gco_face*>(block_.gco_data[f].entity)->dirn *= -1;
    put_brep_xt(&block_, cube.solid, part_, 1);
    ASSERT_EQ(part_->numXTBodies(), 1) << written();
    std::vector<JtBodyFault> faults;
    EXPECT_EQ(check_ps_body(part_->getXTBody(0), &faults), 0);
    ASSERT_FALSE(faults.empty());
    validate_xt_solid_bodies(cube.solid, part_);
    const std::string log = written();
    EXPECT_NE(log.find("Validate GCO Solid " + std::to_string(cube.solid) + " - Checked " +
                       std::to_string(faults.size()) + " Faults\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tFault[0] ["), std::string::npos) << log;
    const int live = pk_layer_live_blocks();
    for (int i = 0; i < 20; i++) check_ps_body(part_->getXTBody(0), &faults);
    EXPECT_EQ(pk_layer_live_blocks(), live);
    EXPECT_NE(check_ps_body(987654, &faults), 0);
    EXPECT_TRUE(faults.empty());
}

}  // namespace
