// Primitives through the B-rep converters as kernel bodies: the box, pyramid,
// close and projection routes each give one sound solid of the primitive's
// exact volume; a pipe along one straight string becomes one kernel cylinder
// and along one circular arc a swung disc, other pipes (a bent string among
// them) go through the converter; a close primitive of a B-rep solid builds that solid itself;
// and the refusals (ids outside the model, missing records, zero radii,
// entities a route does not take) fail with their messages, without a body,
// leaving nothing in the kernel session.
#include "parasolid/ps_primitive_routes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/arc_construction.h"
#include "primitives/primitive_kinds.h"
#include "support/brep_test_solids.h"
#include "support/kernel_primitive_bodies.h"
#include "support/test_constants.h"

namespace {

using primitive_kinds::ContourFrame;

// Cubic millimetres per cubic metre.
constexpr double kRouteMm3 = 1e9;

class PrimitiveRoutes : public KernelPrimitiveTest {
protected:
    // A pipe of the radius along the model curves ids.
    int32_t add_pipe(const std::vector<int32_t>& ids, double radius) {
        feature_info* info = create_feature_info(0);
        ppipe* record = create_ppipe(2600, info, static_cast<int>(ids.size()), ids.data(), radius, "r", 0.0, "0",
                                     0.01);
        free_feature_info(&info);
        return model_.add_psol(PSOL_PIPE, record);
    }
    // A string through the points (three doubles each) as one section.
    int32_t add_string(const std::vector<double>& points) {
        gco_string* s = create_string(301, static_cast<int>(points.size() / 3), points.data(), 304);
        return append_test_entity(&model_.block, GCO_STRING, s);
    }
    // Expects one sound solid of the volume (mm^3, relative 1e-6).
    void expect_solid_of_volume(int body, double volume) {
        ASSERT_GT(body, 0) << log();
        const KernelBodyFacts f = kernel_body_facts(body);
        EXPECT_EQ(f.type, 5601);
        EXPECT_EQ(f.faults, 0) << log();
        EXPECT_NEAR(f.volume * kRouteMm3, volume, 1e-6 * volume);
    }
    int body_ = -1;
};

// ---- The converter routes --------------------------------------------------------

TEST_F(PrimitiveRoutes, ABoxBecomesOneSoundSolidOfItsVolume) {
    const double o[3] = {20, 10, -30}, a[3] = {0.6, 0.8, 0}, b[3] = {-0.48, 0.36, 0.8}, c[3] = {0.64, -0.48, 0.6};
    const double lengths[3] = {10, 20, 30};
    const int32_t id = model_.add_box(o, a, b, c, lengths);
    ASSERT_EQ(box_primitive_to_ps_body(slot_of(id), &body_), 0) << log();
    expect_solid_of_volume(body_, 6000.0);
    EXPECT_EQ(kernel_body_facts(body_).faces, 6);
}

TEST_F(PrimitiveRoutes, APyramidBecomesOneSoundSolidOfItsVolumeAfterItsBaseCurvesAreChecked) {
    const int32_t id = primitive_kinds::pyramid(model_, 10.0);
    ASSERT_EQ(pyramid_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, 4.0 * 1000.0);
    EXPECT_EQ(kernel_body_facts(body_).faces, 5);
    EXPECT_TRUE(logged("Pyramid solid construction successful")) << log();
}

TEST_F(PrimitiveRoutes, AProjectionBecomesOneSoundSolidOfItsVolume) {
    const int32_t id = primitive_kinds::projection(model_, 10.0);
    ASSERT_EQ(projection_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, 6.0 * 1000.0);
}

// The exact rational tube (four rational quadratic quarter arcs round,
// closed in u, linear along the frame's normal) closed at its planar ends.
gco_psurface* route_rational_tube(const ContourFrame& f, double r, double l) {
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<double> net;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 9; ++col) {
            const ProjectionCorner p = f.at(r * xy[col][0], r * xy[col][1], l * row);
            net.insert(net.end(), p.begin(), p.end());
            net.push_back(col % 2 == 0 ? 1.0 : w);
        }
    const double uknots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    return create_psurface(802, 2, 1, 9, 2, net.data(), 0.0, uknots, vknots, origin, 0, 0, 1, 1, 0, 0, 0);
}

TEST_F(PrimitiveRoutes, AClosedTubeBecomesOneSoundSolidOfItsVolume) {
    const ContourFrame f(10.0);
    const int32_t surface = append_test_entity(&model_.block, GCO_PSURFACE, route_rational_tube(f, 15.0, 40.0));
    feature_info* info = create_feature_info(0);
    const int32_t id = model_.add_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, surface));
    free_feature_info(&info);
    ASSERT_EQ(close_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, kPi * 15.0 * 15.0 * 40.0);
    EXPECT_FALSE(logged("Error in processing degenerate surface for close solid"));
}

// A close primitive of a B-rep solid builds that solid of the model: the
// model keeps its entities, and no converter block is made.
TEST_F(PrimitiveRoutes, AClosePrimitiveOfABrepSolidBuildsThatSolid) {
    const TestSolid cube = append_test_cube(&model_.block, 20.0);
    feature_info* info = create_feature_info(0);
    const int32_t id = model_.add_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, cube.solid));
    free_feature_info(&info);
    const int32_t before = model_.block.num_ents;
    ASSERT_EQ(close_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, 8000.0);
    EXPECT_EQ(model_.block.num_ents, before);
}

// A B-rep solid without faces makes no body: the route fails rather than
// report success without one.
TEST_F(PrimitiveRoutes, AClosePrimitiveOfASolidWithoutFacesFails) {
    const int32_t solid = append_test_entity(&model_.block, GCO_BREP, create_bsolid(0), 'n');
    feature_info* info = create_feature_info(0);
    const int32_t id = model_.add_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, solid));
    free_feature_info(&info);
    EXPECT_NE(close_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    EXPECT_EQ(body_, 0);
}

// ---- The pipe ------------------------------------------------------------------

TEST_F(PrimitiveRoutes, APipeAlongOneStraightStringIsOneKernelCylinder) {
    const int32_t line = add_string({10, 20, 30, 10 + 0.48 * 50, 20 - 0.6 * 50, 30 + 0.64 * 50});
    const int32_t id = add_pipe({line}, 4.0);
    ASSERT_EQ(toroidal_pipe_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    expect_solid_of_volume(body_, kPi * 16.0 * 50.0);
    EXPECT_EQ(kernel_body_facts(body_).faces, 3);

    int routed = -1;
    ASSERT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &routed), 0) << log();
    expect_solid_of_volume(routed, kPi * 16.0 * 50.0);
    EXPECT_EQ(kernel_body_facts(routed).faces, 3);
}

// The quarter-circle bend: the disc at the arc's start, swung about the
// arc's axis through its range (Pappus: area x path of its centre).
TEST_F(PrimitiveRoutes, APipeAlongOneArcIsItsDiscSwungAboutTheArcsAxis) {
    const int32_t id = primitive_kinds::pipe_bend(model_, 10.0);
    ASSERT_EQ(toroidal_pipe_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    const double volume = kPi * 10.0 * 10.0 * 30.0 * kPi / 2;
    expect_solid_of_volume(body_, volume);
    EXPECT_EQ(kernel_body_facts(body_).faces, 3);
    EXPECT_FALSE(logged("Error in toroidal pipe creation"));

    int routed = -1;
    ASSERT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &routed), 0) << log();
    expect_solid_of_volume(routed, volume);
}

// Two strings take the converter: the body is the converter's, with the
// pieces' end faces between them (more than a cylinder's three faces).
TEST_F(PrimitiveRoutes, APipeAlongTwoStringsGoesThroughTheConverter) {
    const int32_t a = add_string({0, 0, 0, 40, 0, 0});
    const int32_t b = add_string({40, 0, 0, 40, 30, 0});
    const int32_t id = add_pipe({a, b}, 3.0);
    ASSERT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    ASSERT_GT(body_, 0);
    const KernelBodyFacts f = kernel_body_facts(body_);
    EXPECT_EQ(f.type, 5601);
    EXPECT_GT(f.faces, 3);
    EXPECT_GT(f.volume, 0);
}

// A polyline of three points is not made directly: the converter sweeps it
// the general way, as it sweeps several curves, into one solid of the
// section's area times the length of its legs (40 and 30), less at most what
// its corner cuts off (the section turns to the second leg over a third of
// it, enclosing at least half its area there).
TEST_F(PrimitiveRoutes, APipeAlongAPolylineOfThreePointsGoesThroughTheConverter) {
    const int32_t polyline = add_string({0, 0, 0, 40, 0, 0, 40, 30, 0});
    const int32_t id = add_pipe({polyline}, 3.0);
    const long before = pk_layer_live_entities();
    EXPECT_NE(toroidal_pipe_to_ps_body(slot_of(id), &model_.block, &body_), 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
    ASSERT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    ASSERT_GT(body_, 0);
    const KernelBodyFacts f = kernel_body_facts(body_);
    EXPECT_EQ(f.type, 5601);
    EXPECT_LT(f.volume * kRouteMm3, kPi * 9.0 * 70.0);
    EXPECT_GT(f.volume * kRouteMm3, kPi * 9.0 * (70.0 - 10.0 / 2.0));
    EXPECT_FALSE(logged("is not one straight segment")) << log();
}

// A straight centre line shorter than 0.1 mm (1e-4 m in the kernel) is not
// made directly; a conic other than a circle neither, since its disc would
// be swung into a torus of the wrong shape.
TEST_F(PrimitiveRoutes, AVeryShortLineOrAnEllipseIsNotMadeDirectly) {
    const int32_t shortest = add_string({5, 5, 5, 5.05, 5, 5});
    const int32_t just_long = add_string({5, 5, 5, 5.1001, 5, 5});
    const double centre[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int32_t ellipse = append_test_entity(
        &model_.block, GCO_CONIC, create_conic(204, centre, 0.0, 30.0, 30.0, 0.0, kPi / 2, axes));
    const long before = pk_layer_live_entities();
    EXPECT_NE(toroidal_pipe_to_ps_body(slot_of(add_pipe({shortest}, 0.01)), &model_.block, &body_), 0);
    EXPECT_NE(toroidal_pipe_to_ps_body(slot_of(add_pipe({ellipse}, 3.0)), &model_.block, &body_), 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
    EXPECT_EQ(toroidal_pipe_to_ps_body(slot_of(add_pipe({just_long}, 0.01)), &model_.block, &body_), 0) << log();
    EXPECT_GT(body_, 0);
}

// A failed kernel step of the swung disc leaves nothing in the session, and
// the pipe goes to the converter.
TEST_F(PrimitiveRoutes, AFailedSwingLeavesNothingAndThePipeTakesTheConverter) {
    const int32_t id = primitive_kinds::pipe_bend(model_, 10.0);
    const long before = pk_layer_live_entities();
    pk_layer_fail_call("SWIENT", KI_invalid_geometry);
    EXPECT_NE(toroidal_pipe_to_ps_body(slot_of(id), &model_.block, &body_), 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
    ASSERT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0) << log();
    pk_layer_fail_call("SWIENT", 0);
    expect_solid_of_volume(body_, kPi * 10.0 * 10.0 * 30.0 * kPi / 2);
    EXPECT_GT(kernel_body_facts(body_).faces, 3);
}

// ---- Refusals -------------------------------------------------------------------

TEST_F(PrimitiveRoutes, APipeOfZeroRadiusGivesNoBody) {
    const int32_t line = add_string({0, 0, 0, 0, 0, 50});
    const int32_t id = add_pipe({line}, 0.0);
    const long before = pk_layer_live_entities();
    EXPECT_NE(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &body_), 0);
    EXPECT_EQ(body_, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
}

TEST_F(PrimitiveRoutes, IdsOutsideTheModelAreRefusedBeforeAnyConverterFollowsThem) {
    const int32_t line = add_string({0, 0, 0, 0, 0, 50});
    const int32_t outside = model_.block.num_ents + 5;
    const int32_t pipe = add_pipe({line, outside}, 2.0);
    EXPECT_EQ(pipe_primitive_to_ps_body(slot_of(pipe), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - pipe primitive names entity " + std::to_string(outside) + " outside the model"))
        << log();

    feature_info* info = create_feature_info(0);
    const int32_t close = model_.add_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, -3));
    const double d[3] = {0, 0, 1}, plane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t project = model_.add_psol(PSOL_PROJECTION, create_pproj(2600, info, 9999, d, plane));
    const int32_t ids[2] = {line, 12345};
    const double apex[3] = {0, 0, 10}, frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t pyramid = model_.add_psol(PSOL_PYRAMID, create_prmd(2600, info, 2, ids, apex, frame));
    free_feature_info(&info);
    EXPECT_EQ(close_primitive_to_ps_body(slot_of(close), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - close primitive names entity -3 outside the model"));
    EXPECT_EQ(projection_to_ps_body(slot_of(project), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - project primitive names entity 9999 outside the model"));
    EXPECT_EQ(pyramid_to_ps_body(slot_of(pyramid), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - pyramid primitive names entity 12345 outside the model"));
    EXPECT_EQ(body_, 0);
}

TEST_F(PrimitiveRoutes, APrimitiveWithoutItsRecordIsRefused) {
    const int32_t id = model_.add_psol(PSOL_PIPE, nullptr);
    EXPECT_EQ(pipe_primitive_to_ps_body(slot_of(id), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - pipe primitive has no parameter record"));
    // A box slot handed to the pyramid route is not read as a pyramid.
    const int32_t box = primitive_kinds::kKinds[0].make(model_, 1.0);
    EXPECT_EQ(pyramid_to_ps_body(slot_of(box), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Error - pyramid primitive has no parameter record"));
    EXPECT_EQ(body_, 0);
}

// A close primitive takes a psurface or a B-rep solid only.
TEST_F(PrimitiveRoutes, AClosePrimitiveOfASurfaceOfRevolutionFails) {
    gco_srevolution* revolution = create_srevolution(-1);
    const int32_t surface = append_test_entity(&model_.block, GCO_SREVOLUTION, revolution);
    feature_info* info = create_feature_info(0);
    const int32_t id = model_.add_psol(PSOL_CLOSED_SURFACE, create_pclos(2600, info, surface));
    free_feature_info(&info);
    EXPECT_EQ(close_primitive_to_ps_body(slot_of(id), &model_.block, &body_), -1);
    EXPECT_EQ(body_, 0);
}

// The projection converter takes faces only: a psurface fails with its
// message.
TEST_F(PrimitiveRoutes, AProjectionOfAPsurfaceFailsWithTheConvertersMessage) {
    const ContourFrame f(1.0);
    const int32_t surface =
        append_test_entity(&model_.block, GCO_PSURFACE, primitive_kinds::flat_square_patch(f, 5.0));
    const double target[3] = {0, 0, 5};
    const int32_t id = add_projection_primitive(model_, surface, f.n, target, f.u, f.v);
    EXPECT_EQ(projection_to_ps_body(slot_of(id), &model_.block, &body_), -1);
    EXPECT_TRUE(logged("Project primitive - surface not yet supported")) << log();
    EXPECT_EQ(body_, 0);
}

}  // namespace
