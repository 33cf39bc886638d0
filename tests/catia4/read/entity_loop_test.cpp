// The main entity loop over models of every element kind the readers know:
// objects read from the file against what the writer put in, damaged
// entities reported and skipped, kinds not converted reported, sets,
// project attributes and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "geometry/pcurve_eval.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

const gco_data* slot_for(const gco_block& b, int32_t he_id) {
    for (int i = 0; i < b.num_ents; ++i) {
        if (b.gco_data[i].he_id == he_id) return &b.gco_data[i];
    }
    return nullptr;
}

int entity_type(const gco_data* s) { return s && s->header ? s->header->entity_type : -1; }

std::array<double, 3> eval_at(const gco_pcurve* c, double fraction) {
    std::array<double, 3> p{};
    EXPECT_EQ(eval_pcurve(c, 1, &fraction, 1, p.data()), 0);
    return p;
}

CatiaWriterModel every_kind() {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 2, 3));
    m.entities.push_back(catia_line({1, 1, 1}, {4, 5, 1}));
    m.entities.push_back(catia_plane({0, 0, 5}, {2, 0, 0}, {0, 3, 0}));
    // Circle of radius 2 about (1, 1, 5) in the plane of entity 2.
    m.entities.push_back(catia_conic({0, 0.5, 1.0 / 3.0, 2, 0, 0, M_PI / 2}, 2));
    m.entities.push_back(catia_curve({{{0, 1, 0, 1}, {0, 0, 2, 0}, {1, 0, 0, 0}}, {{2, 0, 0, 1}, {2, 4, 0, 0}, {1, 0, 0, 0}}}));
    CatiaWriterPatch patch{2, 2, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 0, 0, 1}};
    m.entities.push_back(catia_surface(1, 1, {patch}));
    CatiaWriterConstraintPoint cp;
    cp.point = {1, 2, 3};
    cp.first_kind = 1;
    cp.first = {0, 0, 1};
    m.entities.push_back(catia_constraint({cp}));
    m.entities.push_back(catia_nurbs_curve(3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {1, 2, 2, 1}, {0, 1},
                                           {4, 4}, 0, 1));
    m.entities.push_back(catia_nurbs_surface(1, 1, 2, 3, {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {1, 0, 0}, {1, 1, 0}, {1, 2, 1}},
                                             {1, 1, 1, 1, 1, 1}, {0, 1}, {2, 2}, {0, 1, 2}, {2, 1, 2}));
    return m;
}

TEST_F(ReadTest, EveryElementKindIsReadAsTheWriterPutIt) {
    entmask[MASK_CST] = 1;
    // NURBS curves and surfaces are read only when their mask bit is on.
    entmask[MASK_CURVE] = MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS;
    entmask[MASK_SURFACE] = MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS;
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterModel m = every_kind();
        m.form = form;
        CatiaWriterLayout layout;
        ASSERT_EQ(read_model(m, &layout), 0);
        EXPECT_EQ(read_status, 0) << log_text_;
        EXPECT_EQ(block_.num_ents, 10);
        auto at = [&](int k) { return slot_for(block_, layout.entity_numbers[static_cast<size_t>(k)]); };
        const int types[] = {GCO_POINT, GCO_STRING, GCO_PLANE, GCO_CONIC, GCO_PCURVE,
                             GCO_PSURFACE, GCO_CST, GCO_PCURVE, GCO_PSURFACE};
        for (int k = 0; k < 9; ++k) EXPECT_EQ(entity_type(at(k)), types[k]) << k;
        // Line from (1, 1, 1) to (4, 5, 1).
        const auto* line = static_cast<const gco_string*>(at(1)->entity);
        EXPECT_EQ(line->sections[0].points[3], 4);
        EXPECT_EQ(line->sections[0].points[4], 5);
        // Circle: centre O + u U + v V = (1, 1, 5), radius 2.
        const auto* circle = static_cast<const gco_conic*>(at(3)->entity);
        EXPECT_EQ(circle->type, 'a');
        EXPECT_NEAR(circle->vertex.x, 1, 1e-12);
        EXPECT_NEAR(circle->vertex.y, 1, 1e-12);
        EXPECT_NEAR(circle->vertex.z, 5, 1e-12);
        EXPECT_EQ(circle->hmajor, 2);
        // Curve: its ends are the first segment's start and the last one's end.
        const auto* curve = static_cast<const gco_pcurve*>(at(4)->entity);
        auto start = eval_at(curve, 0), end = eval_at(curve, 1);
        EXPECT_NEAR(start[0], 0, 1e-9);
        EXPECT_NEAR(start[2], 1, 1e-9);
        EXPECT_NEAR(end[0], 3, 1e-9);
        EXPECT_NEAR(end[1], 6, 1e-9);
        // Surface: a bilinear patch with z = 7 + u v.
        const auto* surface = static_cast<const gco_psurface*>(at(5)->entity);
        EXPECT_EQ(surface->origin[2], 7);
        EXPECT_NEAR(surface->rows[1][4 + 2], 1, 1e-12);
        // Constraint point and vector.
        const auto* cst = static_cast<const gco_cst*>(at(6)->entity);
        EXPECT_EQ(cst->cst_pt_blk[0].constraints, 100);
        EXPECT_EQ(cst->cst_pt_blk[0].cst_pt[1], 2);
        // NURBS curve: the rational cubic Bezier.
        const auto* nurbs = static_cast<const gco_pcurve*>(at(7)->entity);
        EXPECT_EQ(nurbs->npoints, 4);
        EXPECT_EQ(nurbs->points[4 * 1 + 3], 2);
        auto mid = eval_at(nurbs, 0.5);
        // (0.125 P0 + 0.75 P1 + 0.75 P2 + 0.125 P3) / 1.75
        EXPECT_NEAR(mid[0], (0.75 * 1 + 0.75 * 3 + 0.125 * 4) / 1.75, 1e-12);
        EXPECT_NEAR(mid[1], (0.75 * 2 + 0.75 * 2) / 1.75, 1e-12);
        // NURBS surface: file point (i, j) = i nv + j at row j, column i.
        const auto* ns = static_cast<const gco_psurface*>(at(8)->entity);
        EXPECT_EQ(ns->ncols, 2);
        EXPECT_EQ(ns->nrows, 3);
        EXPECT_EQ(ns->rows[2][4 * 1 + 0] + ns->origin[0], 1);
        EXPECT_EQ(ns->rows[2][4 * 1 + 2] + ns->origin[2], 1);
        EXPECT_EQ(ns->vknots[1], 1);
        EXPECT_EQ(count("nurbs curve catia id"), 1);
        EXPECT_EQ(count("constraint catia id"), 1);
    }
}

TEST_F(ReadTest, BsplineDescriptionSuppliesTheKnots) {
    CatiaWriterModel m;
    CatiaWriterEntity clamped = catia_curve({{{0, 3, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}});
    catia_add_bspline_description(clamped, {{4, 3, 3, 2, 0.0, 2.0, {0, 0, 0, 0, 2, 2, 2, 2}}});
    CatiaWriterEntity open_ended = catia_curve({{{0, 3, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}});
    catia_add_bspline_description(open_ended, {{4, 3, 3, 2, 0.0, 2.0, {0, 0, 0, 0, 1, 2, 2, 2}}});
    m.entities = {clamped, open_ended};
    CatiaWriterLayout layout;
    // Without the B-spline bit of the curve mask the curve is read in plain
    // polynomial form and its description is not looked at.
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(static_cast<const gco_pcurve*>(slot_for(block_, layout.entity_numbers[0])->entity)->trim_flag, 0);
    EXPECT_EQ(count("bspline curve catia id"), 2);
    entmask[MASK_CURVE] = MASK_BIT_PLAIN | MASK_BIT_BSPLINE;
    ASSERT_EQ(read_model(m, &layout), 0);
    const auto* c = static_cast<const gco_pcurve*>(slot_for(block_, layout.entity_numbers[0])->entity);
    EXPECT_EQ(c->trim_flag, 1);
    EXPECT_EQ(c->extents[0], 0);
    EXPECT_EQ(c->extents[1], 2);
    EXPECT_EQ(c->knots[3], 2);
    const auto* d = static_cast<const gco_pcurve*>(slot_for(block_, layout.entity_numbers[1])->entity);
    EXPECT_EQ(d->trim_flag, 0);
    EXPECT_EQ(count("Warning: Non standard knot sequence found for bspline curve\n"), 1) << log_text_;
}

TEST_F(ReadTest, DamagedEntitiesAreReportedAndTheRestIsRead) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 1, 1));
    CatiaWriterEntity plane = catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    plane.subrecords[0].items.pop_back();   // eight cells
    m.entities.push_back(plane);
    m.entities.push_back(catia_curve({{{0, 1}, {0, 0}, {0, 0}}}));
    CatiaWriterEntity conic = catia_conic({0, 0, 0, 1, 0, 0, 1}, 0);
    conic.links[0].what = CatiaLinkTarget::value;
    conic.links[0].target = 0x7FFFFF;   // a link to no record
    m.entities.push_back(conic);
    m.entities.push_back(catia_point(2, 2, 2));
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(m, &layout);
    // The curve's segment count (first word of sub-record 2, after the
    // record header and sub-record 3) claims far more segments than it holds.
    const int64_t curve = layout.section_offsets[1] + (layout.entity_numbers[2] - 1) * 8 + 16 + 32 + 8;
    bytes[static_cast<size_t>(curve)] = 0x7F;
    path_ = save_model_bytes(bytes);
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    LogCapture log;
    ASSERT_EQ(get_cat_gco(&block_), 0);
    log_text_ = log.text();
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(block_.num_ents, 3);
    EXPECT_NE(slot_for(block_, layout.entity_numbers[0]), nullptr);
    EXPECT_NE(slot_for(block_, layout.entity_numbers[4]), nullptr);
    for (int k : {1, 2, 3}) {
        EXPECT_EQ(slot_for(block_, layout.entity_numbers[static_cast<size_t>(k)]), nullptr);
        EXPECT_EQ(count("Error: for catia id " + std::to_string(layout.entity_numbers[static_cast<size_t>(k)]) + " type"), 1)
            << k << log_text_;
    }
    EXPECT_EQ(count("Error: in reading curve data\n"), 1);
}

// A smart CSG solid whose ring names no local solid has no facets to size:
// the walks pass over it with one damage line, and every other entity of the
// model, a later CSG solid included, is still read.
TEST_F(ReadTest, AnEntityWithoutReadableDataIsPassedOverByEveryWalk) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 1, 1));
    CatiaCsgSolid damaged;
    damaged.tokens = {csg_operand(1)};
    damaged.operands = {catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}))};
    damaged.smart = true;
    const int solid = catia_add_csg_solid_with_facets(m, damaged);
    const int point = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_point(2, 2, 2));
    const int after = catia_add_box_cylinder_sphere_solid(m, 50, 3, 4, "AFTER");
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    EXPECT_EQ(read_status, 1);
    auto number = [&layout](int index) { return layout.entity_numbers[static_cast<size_t>(index)]; };
    EXPECT_EQ(count("entity " + std::to_string(number(solid)) + " has no readable data"), 1) << log_text_;
    EXPECT_EQ(count("locating next entity"), 0) << log_text_;
    EXPECT_EQ(count("next entity search error"), 0) << log_text_;
    EXPECT_EQ(slot_for(block_, number(solid)), nullptr);
    for (int read : {0, point, after}) EXPECT_NE(slot_for(block_, number(read)), nullptr) << read << log_text_;
}

// An entity of a type whose data the extraction does not handle (the
// elementary circle, type 20) is not taken for damage: the walk says it is
// not converted, raises the read status and reads the entities after it.
TEST_F(ReadTest, AnEntityOfATypeNotHandledIsReportedAsNotConverted) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 1, 1));
    CatiaWriterEntity circle;
    circle.type_byte = 20;
    CatiaWriterSubRecord s;
    s.add_doubles({0, 0, 0, 1, 0, 360});
    circle.subrecords = {s};
    m.entities.push_back(circle);
    m.entities.push_back(catia_point(2, 2, 2));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0) << log_text_;
    EXPECT_EQ(read_status, 1);
    const std::string id = std::to_string(layout.entity_numbers[1]);
    EXPECT_EQ(count("Warning: catia id " + id + " of type 20 is of a kind that is not converted - it is not read\n"),
              1)
        << log_text_;
    EXPECT_EQ(count("has no readable data"), 0) << log_text_;
    EXPECT_EQ(slot_for(block_, layout.entity_numbers[1]), nullptr);
    for (size_t k : {0u, 2u}) EXPECT_NE(slot_for(block_, layout.entity_numbers[k]), nullptr) << k << log_text_;
}

TEST_F(ReadTest, VolumesAndFacesThatCannotBeReadAreReported) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(1, 1, 1));
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles(std::vector<double>(12, 1.0));
    m.entities.push_back(catia_point(2, 2, 2));
    CatiaWriterEntity solid;
    solid.type_byte = 7;
    solid.subrecords = {s};
    m.entities.push_back(solid);
    CatiaWriterEntity face;
    face.type_byte = 6;
    face.subrecords = {s};
    m.entities.push_back(face);
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(block_.num_ents, 3);
    EXPECT_EQ(read_status, 1);
    // The volume has no faces: its read fails and the status is raised.
    EXPECT_EQ(count("Error: processing body " + std::to_string(layout.entity_numbers[2]) + "\n"), 1) << log_text_;
    EXPECT_EQ(count("Error: face " + std::to_string(layout.entity_numbers[3]) + " data not read\n"), 1) << log_text_;
}

TEST_F(ReadTest, SetNamesBecomeSetAttributes) {
    CatiaWriterModel m;
    m.rings = 3;
    m.ring_names = {"", "BRACKET", "*MASTER"};
    for (int ring = 0; ring < 3; ++ring) {
        CatiaWriterEntity p = catia_point(ring, 0, 0);
        p.ring = ring;
        m.entities.push_back(p);
    }
    run_options.set_read = 1;
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    for (int k = 0; k < 3; ++k) {
        const int id = slot_of(layout.entity_numbers[static_cast<size_t>(k)]);
        ASSERT_GE(id, 0);
        char* name = copy_text_attribute_by_key(block_.gco_data, id, KW_SET_ATTRIBUTE_KEY);
        if (k == 1) {
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(std::string(name), "BRACKET");
        } else {
            EXPECT_EQ(name, nullptr);
        }
        std::free(name);
    }
    EXPECT_EQ(count("to set name BRACKET\n"), 1);
}

// The attribute table: counts and entries as laid out in the project record.
CatiaWriterSubRecord attribute_table() {
    CatiaWriterSubRecord t;
    t.type = 280;
    t.add_zeros(128);
    auto text = [&](const std::string& s, size_t n) {
        std::string padded = s;
        padded.resize(n, ' ');
        t.add_text(padded);
    };
    t.add_int32(1).add_zeros(4);   // one discrete attribute
    text("ADMIN", 8);
    t.add_int32(7).add_zeros(4).add_int32(2).add_zeros(4);
    text("MATERIAL", 16);
    text("STEEL", 80);
    t.add_int32(1).add_zeros(4);   // one numeric attribute
    text("ADMIN", 8);
    t.add_int32(8).add_zeros(4);
    text("KG", 8);
    text("MASS", 16);
    text("PART MASS", 80);
    t.add_int32(1).add_zeros(4);   // one alphanumeric attribute
    text("ADMIN", 8);
    t.add_int32(9).add_zeros(12);
    text("NOTE", 16);
    text("FREE TEXT", 80);
    t.add_int32(0).add_zeros(4);   // no binary attribute
    t.add_zeros(8);
    text("FIRST COMMENT", 70);
    t.add_zeros(2);
    text("SECOND COMMENT", 70);
    t.add_zeros(2);
    return t;
}

TEST_F(ReadTest, ProjectAttributesOfAnEntity) {
    CatiaWriterModel m;
    CatiaWriterEntity p = catia_point(1, 2, 3);
    CatiaWriterSubRecord discrete, numeric, alpha;
    discrete.type = 52;
    discrete.add_int32(7).add_zeros(4);
    numeric.type = 53;
    numeric.add_int32(8).add_zeros(4).add_raw(std::vector<unsigned char>(8, 0xFF));
    alpha.type = 54;
    alpha.add_int32(9).add_int32(0).add_zeros(8);
    p.subrecords.push_back(discrete);
    p.subrecords.push_back(numeric);
    p.subrecords.push_back(alpha);
    m.entities.push_back(p);
    m.project_subrecords = {attribute_table()};
    run_options.read_attr = 1;
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    const int id = slot_of(layout.entity_numbers[0]);
    ASSERT_GE(id, 0);
    const gco_attribute_list* list = block_.gco_data[id].attributes;
    ASSERT_NE(list, nullptr);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key != KW_PROJECT_ATTRIBUTE_KEY) continue;
        std::string value = a.value_type == 't' ? (a.values[0].t ? a.values[0].t : "")
                            : a.value_type == 'i' ? std::to_string(a.values[0].i)
                                                  : std::to_string(a.values[0].d);
        rows.emplace_back(a.name, value);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MATERIAL", "STEEL"},       {"MATERIAL : NBVAL", "2"},  {"MATERIAL : VALUE 1", "FIRST COMMENT"},
        {"MATERIAL : VALUE 2", "SECOND COMMENT"}, {"MASS", "PART MASS"}, {"MASS : UNIT", "KG"},
        {"MASS : VALUE", std::to_string(0.0)},    {"NOTE", "FREE TEXT"}, {"NOTE : VALUE", ""}};
    EXPECT_EQ(rows, expected);
    run_options.read_attr = 0;
}

TEST_F(ReadTest, StoredColourTableAndLayerColours) {
    CatiaWriterModel m;
    m.colour_table = true;
    // Colour 6: red 10, green 3, blue 15; colour 7: levels 5.
    std::vector<int> modes(383, -1);
    modes[5] = 20;   // layer 5: colour index 21
    m.misc_entities = {catia_colour_entity({{10, 3, 15}, {5, 5, 5}}, modes)};
    m.visualisation_mode = 2;
    const int colours[] = {6, 7, 2, 0};
    for (int c : colours) {
        CatiaWriterEntity p = catia_point(c, 0, 0);
        p.colour = c;
        p.layer = 5;
        m.entities.push_back(p);
    }
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    // Colour 21 from the stored table is level 1 of the red ramp: 0 in the file, red 0.
    const int32_t expected[] = {0xAA33FF, 0x555555, 0xFF0000, 0x000000};
    for (int k = 0; k < 4; ++k) {
        int32_t v0 = 0, v1 = 0;
        ASSERT_EQ(get_colour_attribute(block_.gco_data, slot_of(layout.entity_numbers[static_cast<size_t>(k)]), &v0, &v1), 0);
        EXPECT_EQ(v1, expected[k]) << k;
    }
    EXPECT_EQ(count("Info: Layer   5 has colour index  21\n"), 1) << log_text_;
    EXPECT_EQ(count("Warning: No colour table saved"), 0);
}

TEST_F(ReadTest, ElementTypeModeColours) {
    // Element type 17 at byte 255 + 17; type 1 (points) at byte 256.
    std::vector<int> modes(383, -1);
    modes[256] = 36;    // points: colour index 37
    modes[272] = 50;    // type 17, also used for 317
    CatiaWriterModel m = CatiaWriterModel();
    m.misc_entities = {catia_colour_entity({}, modes)};
    m.visualisation_mode = 3;
    m.entities.push_back(catia_point(0, 0, 0));
    path_ = save_model_bytes(write_catia_model(m));
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    LogCapture log;
    int32_t colour = 0, status = 0;
    get_mode_colour_index(0, 317, 3, &colour, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(colour, 51);
    colour = 0;
    get_mode_colour_index(0, 128, 3, &colour, &status);
    EXPECT_EQ(status, KW_COLOUR_BAD_TYPE);
    EXPECT_EQ(colour, 0);
    get_mode_colour_index(0, 300, 2, &colour, &status);
    EXPECT_EQ(status, KW_COLOUR_BAD_LAYER);
    get_mode_colour_index(0, 1, 7, &colour, &status);
    EXPECT_EQ(status, KW_COLOUR_BAD_MODE);
    EXPECT_EQ(get_visualisation_colour(1, 3, 1), 37);
    EXPECT_EQ(run_options.cvm, 3);
    EXPECT_NE(log.text().find("Info: Colour visualisation mode: Element Type\n"), std::string::npos) << log.text();
}

}  // namespace
