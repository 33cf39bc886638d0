// Box, sphere, cylinder, cone and torus primitives: values decoded and
// placed, the cone's apex exchange, the scaling rule, short and corrupt
// blocks refused, both number forms; and every psol read converts into a
// closed block whose volume matches the values read.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/csg/analytic_primitives.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/primitive_characteristics.h"
#include "gco/gco_types.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

// Each test builds one primitive, has read_one write it into a fresh model and read it back, then
// checks the record in slot 0: a ppipd for the box, a prot for the other kinds. The inherited
// log_, status_ and next_ describe the latest read, so they must be checked before read_one is
// called again.
class AnalyticPrimitiveTest : public CsgPrimitiveTest {
protected:
    // The psol of the one primitive read through the dispatcher, or null.
    const psol* read_one(const CatiaPrimitive& p, CatiaForm form = CatiaForm::aix) {
        // A new model is built on every call, which lets one test read several primitives in a row
        // and still find each of them in slot 0.
        CatiaWriterModel m = model_with_solid();
        m.form = form;
        catia_add_primitive(m, p);
        if (!open_model(m)) return nullptr;
        // Null covers a model that does not open, a dispatch that fails and a count other than one
        // stored entity. Tests of a refusal therefore also look at status_, log_ or next_ to tell
        // which case they met.
        if (dispatch(1) != 0 || next_ != 1) return nullptr;
        return psol_at(0);
    }
};

TEST_F(AnalyticPrimitiveTest, CuboidCornerDirectionsLengthsAndTexts) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        const psol* s = read_one(catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, 0.25), form);
        ASSERT_NE(s, nullptr) << log_;
        EXPECT_EQ(s->subtype, PSOL_BOX);
        const ppipd* b = ppipd_at(0);
        // The primitive is given by its centre, but the record holds a corner: the centre minus
        // half of each edge vector, here (0,0,0) - (1,2,3). The edge vectors are split into unit
        // directions and separate lengths.
        expect_xyz(b->origin, -1, -2, -3);
        expect_xyz(b->edge1, 1, 0, 0);
        expect_xyz(b->edge2, 0, 1, 0);
        expect_xyz(b->edge3, 0, 0, 1);
        EXPECT_DOUBLE_EQ(b->lengths[0], 2.0);
        EXPECT_DOUBLE_EQ(b->lengths[1], 4.0);
        EXPECT_DOUBLE_EQ(b->lengths[2], 6.0);
        EXPECT_STREQ(b->length_exprs[0], "2");
        EXPECT_STREQ(b->length_exprs[1], "4");
        EXPECT_STREQ(b->length_exprs[2], "6");
        EXPECT_DOUBLE_EQ(b->value.value, 0.25);
        EXPECT_STREQ(b->value.expr, "0.25");
    }
}

TEST_F(AnalyticPrimitiveTest, EveryPsolTakesUsageLayerAndEntityOfTheSolid) {
    CatiaPrimitive p = catia_sphere_primitive({1, 2, 3}, 4);
    p.layer = 99;   // the primitive's own layer is not used
    ASSERT_NE(read_one(p), nullptr) << log_;
    EXPECT_EQ(slot_entity_type(all(), 0), GCO_PSOL);
    EXPECT_EQ(all()[0].header->usage, 'n');
    EXPECT_EQ(all()[0].header->layer_number, kCsgSolidLayer);
    EXPECT_EQ(all()[0].he_id, solid());
}

TEST_F(AnalyticPrimitiveTest, CuboidPlacedByARotationAndTranslation) {
    // x to y, y to -x, then moved by (10, 0, 0).
    const CatiaMatrix3x4 turn = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0});
    // The first three vectors of the matrix are the images of the x, y and z axes, the fourth is
    // the move. The corner before placing is (1,1,1) - (1,2,3) = (0,-1,-2); the turn takes it to
    // (1,0,-2) and the move to (11,0,-2).
    ASSERT_NE(read_one(catia_cuboid_primitive({1, 1, 1}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}).placed(turn)), nullptr)
        << log_;
    const ppipd* b = ppipd_at(0);
    expect_xyz(b->origin, 10 + 1, 0, -2);   // corner (0, -1, -2) turned and moved
    // Directions are turned but not moved: the 10 of the translation must not show up in any edge.
    expect_xyz(b->edge1, 0, 1, 0);
    expect_xyz(b->edge2, -1, 0, 0);
    expect_xyz(b->edge3, 0, 0, 1);
}

TEST_F(AnalyticPrimitiveTest, SpherePointsAndValues) {
    const CatiaMatrix3x4 moved = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 5});
    const psol* s = read_one(catia_sphere_primitive({1, 2, 3}, 4, 0.5).placed(moved));
    ASSERT_NE(s, nullptr) << log_;
    EXPECT_EQ(s->subtype, PSOL_SPHERE);
    const prot* r = prot_at(0);
    // A sphere has no axis, so both points hold the placed centre: z is 3 + 5 = 8.
    expect_xyz(r->point1, 1, 2, 8);
    expect_xyz(r->point2, 1, 2, 8);
    // The order differs from the call: the optional last argument comes first, the radius second.
    // The third value is unused for a sphere and carries the text "0.0", not the short form "4"
    // seen for the radius.
    EXPECT_EQ(r->value1.value, 0.5);
    EXPECT_EQ(r->value2.value, 4.0);
    EXPECT_STREQ(r->value2.expr, "4");
    EXPECT_EQ(r->value3.value, 0.0);
    EXPECT_STREQ(r->value3.expr, "0.0");
}

TEST_F(AnalyticPrimitiveTest, CylinderUnderScalingTransformDoublesRadiiAndHeight) {
    const CatiaMatrix3x4 scale2 = catia_matrix({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0});
    const psol* s = read_one(catia_cylinder_primitive({0, 0, 0}, {0, 0, 5}, 3, 1).placed(scale2));
    ASSERT_NE(s, nullptr) << log_;
    EXPECT_EQ(s->subtype, PSOL_CYLINDER);
    const prot* r = prot_at(0);
    expect_xyz(r->point2, 0, 0, 10);
    // value1 is the inner radius, 1 * 2 = 2, value2 the outer one, 3 * 2 = 6, and value3 the
    // height, 5 * 2 = 10. The texts must follow the scaled numbers, not those in the block.
    EXPECT_DOUBLE_EQ(r->value1.value, 2.0);
    EXPECT_STREQ(r->value1.expr, "2");
    EXPECT_DOUBLE_EQ(r->value2.value, 6.0);
    EXPECT_STREQ(r->value2.expr, "6");
    EXPECT_DOUBLE_EQ(r->value3.value, 10.0);
    EXPECT_STREQ(r->value3.expr, "10");
}

// A transform whose matrix has no scale cannot place the radii: the
// primitive is refused with the reader's message.
TEST_F(AnalyticPrimitiveTest, TransformWithoutScaleIsRefused) {
    const CatiaMatrix3x4 flat = catia_matrix({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(read_one(catia_sphere_primitive({0, 0, 0}, 2).placed(flat)), nullptr);
    EXPECT_TRUE(logged("Error: reading sphere data - solid ")) << log_;
    // A refused primitive must leave no entity behind, so the slot count stays at 0.
    EXPECT_EQ(next_, 0);
}

TEST_F(AnalyticPrimitiveTest, ConeEndsExchangedOnlyBelowTheApexRadius) {
    const struct {
        double first_radius;
        bool exchanged;
    } cases[] = {{0.0, true}, {0.0009, true}, {0.001, false}, {2.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_radius);
        const psol* s = read_one(catia_cone_primitive({0, 0, 0}, {0, 0, 4}, c.first_radius, 3));
        ASSERT_NE(s, nullptr) << log_;
        EXPECT_EQ(s->subtype, PSOL_CONE);
        const prot* r = prot_at(0);
        // Points and radii have to swap together, or the cone would be turned over. With a first
        // radius of 0, point1 becomes (0,0,4) with radius 3 and point2 the apex at the origin; the
        // height stays 4.
        expect_xyz(r->point1, 0, 0, c.exchanged ? 4 : 0);
        expect_xyz(r->point2, 0, 0, c.exchanged ? 0 : 4);
        // The comparison is exact because a tiny radius is kept as read: 0.0009 moves to value2
        // and is not rounded to 0.
        EXPECT_EQ(r->value1.value, c.exchanged ? 3.0 : c.first_radius);
        EXPECT_EQ(r->value2.value, c.exchanged ? c.first_radius : 3.0);
        EXPECT_DOUBLE_EQ(r->value3.value, 4.0);
    }
}

TEST_F(AnalyticPrimitiveTest, TorusPointsAndValues) {
    const psol* s = read_one(catia_torus_primitive({0, 0, 0}, {0, 0, 1}, 10, 2));
    ASSERT_NE(s, nullptr) << log_;
    EXPECT_EQ(s->subtype, PSOL_TORUS);
    const prot* r = prot_at(0);
    expect_xyz(r->point1, 0, 0, 0);
    // point2 is the centre plus the axis direction, so the two points together give the axis.
    expect_xyz(r->point2, 0, 0, 1);
    EXPECT_EQ(r->value1.value, 10.0);
    EXPECT_EQ(r->value2.value, 2.0);
    EXPECT_EQ(r->value3.value, 0.0);
    EXPECT_STREQ(r->value3.expr, "0.0");

    // The axis point is made before placing: a translation moves both points.
    const CatiaMatrix3x4 moved = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0});
    ASSERT_NE(read_one(catia_torus_primitive({0, 0, 0}, {0, 0, 1}, 10, 2).placed(moved)), nullptr) << log_;
    expect_xyz(prot_at(0)->point2, 3, 0, 1);
}

TEST_F(AnalyticPrimitiveTest, MissingShortOrCorruptBlocksAreRefused) {
    CatiaPrimitive missing = catia_cylinder_primitive({0, 0, 0}, {0, 0, 1}, 1);
    missing.block_place = CatiaRecordPlace::none;
    // A null pointer counts as false here, so this asserts that the read was refused.
    ASSERT_FALSE(read_one(missing));
    EXPECT_EQ(status_, 1992);
    EXPECT_TRUE(logged("Error: reading cylinder data - solid " + std::to_string(solid()) + "\n")) << log_;
    EXPECT_TRUE(logged("ERROR  : Error reading primitive type 17 cylinder\n")) << log_;
    EXPECT_EQ(next_, 0);

    CatiaPrimitive short_block = catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6});
    short_block.block.items.pop_back();   // the extra value
    short_block.block.items.pop_back();   // and the third edge vector
    ASSERT_FALSE(read_one(short_block));
    EXPECT_EQ(status_, KW_PRIM_CORRUPT_VALUES);
    EXPECT_TRUE(logged("shorter than its layout")) << log_;
    EXPECT_EQ(next_, 0);

    ASSERT_FALSE(read_one(catia_sphere_primitive({0, 0, 0}, kNaN)));
    // The status is the same as for the short block; only the logged text tells the two causes
    // apart.
    EXPECT_EQ(status_, KW_PRIM_CORRUPT_VALUES);
    EXPECT_TRUE(logged("not a number")) << log_;
    EXPECT_EQ(next_, 0);

    // A box edge of length 0 has no direction.
    ASSERT_FALSE(read_one(catia_cuboid_primitive({0, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 0, 6})));
    EXPECT_EQ(status_, KW_PRIM_CORRUPT_VALUES);
}

// ---- Conversion of what was read ----

// Volume of the closed mesh of solid 0 of a converted block; -1 when a face
// cannot be facetted or the mesh is not closed.
double closed_mesh_volume(gco_data* slots) {
    std::vector<MeshTriangle> mesh;
    if (!facet_brep_solid(slots, 0, &mesh)) return -1.0;
    const MeshCheck m = check_triangle_mesh(mesh, 1e-6);
    // The triangle count is checked because an empty mesh has no open edges and would otherwise
    // pass as closed. The result -1 can never match an expected volume, as those are all positive.
    return m.triangles > 0 && m.open_edges == 0 && m.same_way_edges == 0 ? m.volume : -1.0;
}

// Placed by a turn and a move, and by a turn, a move and a scale of 3: the
// block encloses the placed solid, 27 times the volume read under the scale.
TEST_F(AnalyticPrimitiveTest, EveryKindReadConvertsToAClosedBlockOfItsVolume) {
    const CatiaMatrix3x4 placements[2] = {catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, -2, 1}),
                                          catia_matrix({0, 3, 0}, {-3, 0, 0}, {0, 0, 3}, {5, -2, 1})};
    const struct {
        const char* name;
        CatiaPrimitive primitive;
        // This is the volume before placing. For the cone it is pi * h / 3 * (r1² + r1 * r2 +
        // r2²), with h 3 and radii 2 and 1, which gives 7 pi.
        double volume;
    } kinds[] = {
        {"box", catia_cuboid_primitive({1, 1, 1}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}), 48.0},
        {"sphere", catia_sphere_primitive({1, 0, 0}, 2), 4.0 / 3.0 * kPi * 8.0},
        {"cylinder", catia_cylinder_primitive({0, 0, 0}, {0, 0, 5}, 2), kPi * 4.0 * 5.0},
        {"hollow cylinder", catia_cylinder_primitive({0, 0, 0}, {0, 0, 5}, 2, 1), kPi * 3.0 * 5.0},
        {"cone", catia_cone_primitive({0, 0, 0}, {0, 0, 3}, 2, 1), kPi * 3.0 / 3.0 * (4.0 + 2.0 + 1.0)},
        {"torus", catia_torus_primitive({0, 0, 0}, {0, 0, 1}, 5, 1), 2.0 * kPi * kPi * 5.0 * 1.0},
    };
    const double saved_tolerance = run_options.soltol;
    run_options.soltol = 0.001;
    for (const auto& k : kinds) {
        // -1 reads the primitive without a transform; 0 and 1 index placements.
        for (int placement = -1; placement < 2; ++placement) {
            SCOPED_TRACE(std::string(k.name) + (placement < 0 ? "" : placement == 0 ? " placed" : " scaled by 3"));
            CatiaPrimitive p = k.primitive;
            if (placement >= 0) p.placed(placements[placement]);
            ASSERT_NE(read_one(p), nullptr) << log_;
            gco_data* block = nullptr;
            int32_t count = 0;
            ASSERT_EQ(primitive_to_brep(all(), 0, &block, &count), 0) << log_;
            // A turn and a move keep the volume, while a scale of 3 multiplies it by 3³: the box
            // goes from 48 to 1296.
            const double volume = placement == 1 ? 27.0 * k.volume : k.volume;
            // The margin is relative, 0.5 percent, since flat facets only approximate curved
            // faces. A mismatch does not end the test here, so the block is still freed below.
            EXPECT_NEAR(closed_mesh_volume(block), volume, 0.005 * volume);
            free_brep_entity_block(&block, count);
        }
    }
    run_options.soltol = saved_tolerance;
}

}  // namespace
