// Sweep entities read from written models: a 'str' and type-165 entities of
// both kinds become edge pcurves and a primitive solid each, with colour,
// tag and READ line, in both number forms; damaged or degenerate sweeps are
// reported and skipped while the rest of the model is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"

namespace {

const std::vector<std::array<double, 2>> kSweepReadSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

class SweepRead : public ReadTest {
protected:
    std::vector<int> of_type(int type) const {
        std::vector<int> ids;
        for (int i = 0; i < block_.num_ents; ++i) {
            if (slot_entity_type(block_.gco_data, i) == type) ids.push_back(i);
        }
        return ids;
    }
    const psol* solid(int id) const { return static_cast<const psol*>(block_.gco_data[id].entity); }
    const cont_def* contour(int id) const {
        const psol* s = solid(id);
        return s->subtype == PSOL_LINEAR_SWEEP ? static_cast<const plswp*>(s->prim.record)->contour
                                               : static_cast<const prswp*>(s->prim.record)->contour;
    }
    std::string tag(int id) {
        char text[128] = "";
        return get_tag_attribute(block_.gco_data, id, text, sizeof text) == 0 ? text : "<none>";
    }
};

// The three sweeps of the model tests: a square 'str' swept 25 along z, a
// rectangle 4 by 2 swept 10 and one turned 90 degrees about an axis 50 away.
CatiaWriterModel sweep_read_model(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterEntity str = catia_str_sweep({0, 0, 0}, {0, 0, 25}, {1, 0, 0}, kSweepReadSquare);
    str.colour = 2;
    str.layer = 7;
    catia_set_identifier(str, "PRISM-01");
    m.entities.push_back(str);
    CatiaWriterEntity linear = catia_gpr_sweep(1, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10);
    linear.layer = 3;
    m.entities.push_back(linear);
    m.entities.push_back(catia_gpr_sweep(2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 50));
    m.entities.push_back(catia_point(1, 2, 3));
    return m;
}

TEST_F(SweepRead, SweepsBecomePrimitiveSolidsInBothForms) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        run_options.cnode = 61095;  // ppoint: identifiers become tags
        read_status = 0;
        CatiaWriterLayout layout;
        ASSERT_EQ(read_model(sweep_read_model(form), &layout), 0);
        EXPECT_EQ(read_status, 0) << log_text_;
        const std::vector<int> solids = of_type(GCO_PSOL);
        ASSERT_EQ(solids.size(), 3u);
        EXPECT_EQ(of_type(GCO_PCURVE).size(), 12u);
        EXPECT_EQ(of_type(GCO_POINT).size(), 1u);
        const int subtypes[3] = {PSOL_LINEAR_SWEEP, PSOL_LINEAR_SWEEP, PSOL_ROTATIONAL_SWEEP};
        const int layers[3] = {7, 3, 0};
        const char* names[3] = {"str", "gpr", "gpr"};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const int id = solids[static_cast<size_t>(k)];
            const int32_t jent = layout.entity_numbers[static_cast<size_t>(k)];
            EXPECT_EQ(solid(id)->subtype, subtypes[k]);
            EXPECT_EQ(block_.gco_data[id].he_id, jent);
            EXPECT_EQ(block_.gco_data[id].header->usage, 'n');
            EXPECT_EQ(block_.gco_data[id].header->layer_number, layers[k]);
            int32_t v0 = 0, v1 = 0;
            EXPECT_EQ(get_colour_attribute(block_.gco_data, id, &v0, &v1), 0);
            EXPECT_EQ(v0, 100);
            // The edges are the four slots before the solid, members of it.
            const cont_dom* d = contour(id)->sols[0]->doms[0];
            ASSERT_EQ(d->curve_count, 4);
            for (int e = 0; e < 4; ++e) {
                EXPECT_EQ(d->curves[e], id - 4 + e);
                EXPECT_EQ(block_.gco_data[id - 4 + e].header->usage, 'g');
                EXPECT_EQ(block_.gco_data[id - 4 + e].he_id, jent);
            }
            const std::string line = std::string(names[k]) + " catia id " + std::to_string(jent) +
                                     (k == 0 ? " ident PRISM-01" : "") + " layer " + std::to_string(layers[k]) +
                                     " processed - gco id " + std::to_string(id) + "\n";
            EXPECT_EQ(count(line), 1) << log_text_;
        }
        int32_t v0 = 0, rgb = 0;
        get_colour_attribute(block_.gco_data, solids[0], &v0, &rgb);
        EXPECT_EQ(rgb, 0xFF0000);
        EXPECT_EQ(tag(solids[0]), "PRISM-01");
        EXPECT_EQ(tag(solids[1]), "<none>");
        // Numbers decoded by the model's form: the 'str' length and the
        // second edge of the turned rectangle, centred 50 along x.
        const auto* prism = static_cast<const plswp*>(solid(solids[0])->prim.record);
        EXPECT_EQ(prism->length2.value, 25.0);
        EXPECT_STREQ(prism->length2.expr, "        25");
        const auto* turned = static_cast<const prswp*>(solid(solids[2])->prim.record);
        EXPECT_STREQ(turned->angle2.expr, "90");
        const auto* edge = static_cast<const gco_pcurve*>(block_.gco_data[solids[2] - 3].entity);
        EXPECT_NEAR(edge->origin[0] + edge->points[0], 52.0, 1e-12);
        EXPECT_NEAR(edge->origin[0] + edge->points[4], 48.0, 1e-12);
    }
}

TEST_F(SweepRead, BadSweepsAreReportedAndSkipped) {
    // A 'str' whose end point is its origin (no sweep), a 'str' whose stored
    // vertex count passes its vertices, and a good 'str' and a point after
    // them.
    CatiaWriterModel m;
    m.entities.push_back(catia_str_sweep({1, 1, 1}, {1, 1, 1}, {1, 0, 0}, kSweepReadSquare));
    m.entities.push_back(catia_str_sweep({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kSweepReadSquare, 9));
    m.entities.push_back(catia_str_sweep({0, 0, 0}, {0, 0, 2}, {1, 0, 0}, kSweepReadSquare));
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(count("Error: str sweep " + std::to_string(layout.entity_numbers[0]) +
                    ": its sweep vector or section direction is zero, or they are parallel\n"),
              1)
        << log_text_;
    EXPECT_EQ(slot_of(layout.entity_numbers[0]), -1);
    EXPECT_EQ(slot_of(layout.entity_numbers[1]), -1);
    const std::vector<int> solids = of_type(GCO_PSOL);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(block_.gco_data[solids[0]].he_id, layout.entity_numbers[2]);
    EXPECT_EQ(of_type(GCO_PCURVE).size(), 4u);
    EXPECT_EQ(of_type(GCO_POINT).size(), 1u);
}

TEST_F(SweepRead, ManySidedStrGetsTheSlotsItNeeds) {
    // The entity count gives a 'str' one slot; a polygon of 300 vertices
    // makes 301. The block is sized by the count alone.
    std::vector<std::array<double, 2>> polygon;
    for (int i = 0; i < 300; ++i) {
        const double a = 2 * 3.14159265358979 * i / 300;
        polygon.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    CatiaWriterModel m;
    m.entities.push_back(catia_str_sweep({0, 0, 0}, {0, 0, 5}, {1, 0, 0}, polygon));
    m.entities.push_back(catia_point(1, 2, 3));
    setenv("QOM_KW_COUNT", "1", 1);
    const int r = read_model(m);
    unsetenv("QOM_KW_COUNT");
    ASSERT_EQ(r, 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    EXPECT_EQ(of_type(GCO_PCURVE).size(), 300u);
    EXPECT_EQ(of_type(GCO_PSOL).size(), 1u);
    EXPECT_EQ(of_type(GCO_POINT).size(), 1u);
}

}  // namespace
