// The dispatcher of primitive solids to B-rep entity blocks: unsupported and
// not-yet-built kinds fail without a block, a built kind's block carries the
// primitive's header fields and he_id, and the axis frame the rotational
// primitives are placed in.
#include "primitives/primitive_to_brep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "primitive_test_support.h"
#include "primitives/brep_entity_block.h"

namespace {

using PrimitiveToBrepTest = PrimitiveLogTest;

// No record is given, so the refusal has to come from the subtype number, before any record is
// looked at. The count starts at 7 to show that a failing call clears its outputs; starting from
// 0, a converter that left the count alone would pass too.
TEST_F(PrimitiveToBrepTest, UnsupportedSubtypesFailWithTheirNumberAndNoBlock) {
    for (int subtype : {10, 14, 15, 27, 0, 31, -3}) {
        PrimitiveModel model;
        const int32_t id = model.add_psol(subtype, nullptr);
        OwnedBlock b;
        b.count = 7;
        EXPECT_EQ(to_brep(model, id, b), -1) << subtype;
        EXPECT_EQ(b.count, 0) << subtype;
        EXPECT_EQ(b.slots, nullptr) << subtype;
        // The newline ends the number, so a message about 31 could not stand in for one about 3.
        EXPECT_NE(log().find("Unsupported prim type " + std::to_string(subtype) + "\n"), std::string::npos)
            << subtype;
    }
}

// The offset primitive's tolerance is 0.001 mm in model units.
TEST_F(PrimitiveToBrepTest, OffsetToleranceFollowsTheUnitScale) {
    // The text is expected although the call returns -1, so the tolerance is logged on the way to
    // the failure. With units 1 it reads 0.001; with units 25.4 it is 0.001 / 25.4, which %g
    // prints as 3.93701e-05.
    for (double units : {1.0, 25.4}) {
        run_options.units = units;
        PrimitiveModel model;
        const int32_t id = model.add_psol(PSOL_OFFSET, nullptr);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model, id, b), -1);
        char expected[64];
        std::snprintf(expected, sizeof expected, "offset tolerance %g\n", 0.001 / units);
        EXPECT_NE(log().find(expected), std::string::npos) << units;
    }
}

TEST_F(PrimitiveToBrepTest, AnEntityThatIsNoPrimitiveIsRefused) {
    PrimitiveModel model;
    OwnedBlock b;
    // Id 0 is the point that PrimitiveModel puts in slot 0: a valid entity, but of the wrong type.
    EXPECT_EQ(primitive_to_brep(model.block.gco_data, 0, &b.slots, &b.count), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find("Error - entity 0 is not a primitive solid\n"), std::string::npos);
}

TEST_F(PrimitiveToBrepTest, PrimitiveWithoutItsRecordIsRefused) {
    // These kinds keep their parameters in two record types, prot for sphere and torus and ppipd
    // for the box, and a null record must be caught for both before it is read.
    for (int subtype : {PSOL_SPHERE, PSOL_BOX, PSOL_TORUS}) {
        PrimitiveModel model;
        const int32_t id = model.add_psol(subtype, nullptr);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model, id, b), -1) << subtype;
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
    }
    EXPECT_NE(log().find("primitive has no parameter record"), std::string::npos);
}

// Each kind built so far, through the dispatcher: the solid carries the
// primitive's he_id and is the only standalone slot; every header carries the
// primitive's layer, realm, realm id, status and visible flag.
TEST_F(PrimitiveToBrepTest, BlocksCarryThePrimitivesHeaderAndHeId) {
    const double o[3] = {1, 2, 3}, p2[3] = {1, 2, 9};
    for (int subtype : {PSOL_SPHERE, PSOL_BOX, PSOL_TORUS}) {
        PrimitiveModel model;
        int32_t id = subtype == PSOL_BOX ? model.add_unit_cube() : model.add_rotation(subtype, o, p2, 4.0, 1.5);
        gco_data& slot = model.block.gco_data[id];
        // Set before the conversion, with a different number for he_id, layer and realm id, so
        // that a field taken from its neighbour shows.
        slot.he_id = 4711;
        slot.header->layer_number = 37;
        slot.header->realm = 'v';
        slot.header->realm_id = 5;
        slot.header->status = 'n';
        slot.header->visible = 'n';
        OwnedBlock b;
        ASSERT_EQ(to_brep(model, id, b), 0) << subtype;
        ASSERT_GT(b.count, 0);
        for (int32_t k = 0; k < b.count; ++k) {
            const entity_header* h = b.slots[k].header;
            ASSERT_NE(h, nullptr);
            EXPECT_NE(b.slots[k].entity, nullptr) << k;
            // The id goes to slot 0 alone; repeating 4711 on the faces and edges would give
            // several entities of one block the same he_id.
            EXPECT_EQ(b.slots[k].he_id, k == 0 ? 4711 : 0) << k;
            EXPECT_EQ(b.slots[k].tg_id, 0) << k;
            EXPECT_EQ(h->layer_number, 37);
            EXPECT_EQ(h->realm, 'v');
            EXPECT_EQ(h->realm_id, 5);
            EXPECT_EQ(h->status, 'n');
            EXPECT_EQ(h->visible, 'n');
            EXPECT_EQ(h->usage, k == 0 ? 'n' : 'g') << k;
            EXPECT_EQ(b.slots[k].relations, nullptr);
            EXPECT_EQ(b.slots[k].attributes, nullptr);
        }
        EXPECT_EQ(b.type(0), GCO_BREP);
        // Scale 10 makes the tolerance of the loop checks 1e-9 * 10 = 1e-8.
        expect_sound_block(b, 10.0);
        // The model's primitive is still whole after its block is released.
        EXPECT_EQ(slot_entity_type(model.block.gco_data, id), GCO_PSOL);
    }
}

TEST(RotationAxisFrame, IsARightHandedUnitFrameAlongTheAxis) {
    const double origin[3] = {0, 0, 0};
    // The axis starts at the origin, so each entry is itself the axis vector: (0, 0, -7) must give
    // z = (0, 0, -1). Axes along a coordinate direction matter because a cross product with a
    // fixed helper vector vanishes when the two are parallel.
    const double ends[][3] = {{0, 0, 1}, {0, 0, -7}, {3, 0, 0}, {0, -2, 0}, {1, 1, 1}, {-2, 5, 0.5}, {1e-3, 0, 0}};
    for (const auto& end : ends) {
        double x[3], y[3], z[3];
        ASSERT_EQ(rotation_axis_frame(origin, end, x, y, z), 0);
        const double length = std::sqrt(end[0] * end[0] + end[1] * end[1] + end[2] * end[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(z[i], end[i] / length, 1e-12);
        auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        EXPECT_NEAR(dot(x, x), 1.0, 1e-12);
        EXPECT_NEAR(dot(y, y), 1.0, 1e-12);
        EXPECT_NEAR(dot(x, y), 0.0, 1e-12);
        EXPECT_NEAR(dot(x, z), 0.0, 1e-12);
        // x cross y = z
        EXPECT_NEAR(x[1] * y[2] - x[2] * y[1], z[0], 1e-12);
        EXPECT_NEAR(x[2] * y[0] - x[0] * y[2], z[1], 1e-12);
        EXPECT_NEAR(x[0] * y[1] - x[1] * y[0], z[2], 1e-12);
    }
    double x[3], y[3], z[3];
    const double up[3] = {0, 0, 5};
    // The checks above leave the turn of x and y about the axis open. This one fixes it for an
    // axis along +z, where the frame must coincide with the global axes.
    ASSERT_EQ(rotation_axis_frame(origin, up, x, y, z), 0);
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(y[1], 1.0);
}

TEST_F(PrimitiveToBrepTest, AxisFrameRefusesCoincidentOrNonFinitePoints) {
    const double p[3] = {1, 2, 3}, near[3] = {1, 2, 3.0001}, bad[3] = {1, NAN, 3};
    double x[3], y[3], z[3];
    EXPECT_EQ(rotation_axis_frame(p, p, x, y, z), -1);
    // Points 0.0001 apart count as coincident, while the frame test accepts an axis of length
    // 0.001.
    EXPECT_EQ(rotation_axis_frame(p, near, x, y, z), -1);
    // Every ordered comparison with NaN is false, so a plain "length below tolerance" test would
    // let this point through.
    EXPECT_EQ(rotation_axis_frame(p, bad, x, y, z), -1);
    const std::string text = log();
    // Both points print alike, so this is the message of the first call; the second would show
    // 3.000100.
    EXPECT_NE(text.find("rotation axis calculation failure\n"
                        "points 1.000000 2.000000 3.000000,  1.000000 2.000000 3.000000\n"),
              std::string::npos)
        << text;
}

}  // namespace
