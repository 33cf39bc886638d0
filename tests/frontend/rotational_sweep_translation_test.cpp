// A type-165 rectangle turned about an axis (kind 2), translated end to end by
// the built program with tess_output: it reaches the JT file as one polygon
// set that, read back through the in-tree reader, closes around the volume
// of the swept rectangle (Pappus) with outward normals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

TEST(RotationalSweepTranslation, TurnedRectangleBecomesAClosedMeshOfItsVolume) {
    // Half sides 2 and 1, a quarter turn, the centre 50 from the axis:
    // 8 x 50 x pi / 2 = 200 pi.
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    m.entities.push_back(catia_gpr_sweep(2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 50));
    std::vector<std::vector<MeshTriangle>> meshes;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_to_meshes(m, "vase.model", &meshes, &log));
    ASSERT_EQ(meshes.size(), 1u) << log;
    // The facets of the curved faces cut inside them by at most the chord
    // tolerance over an area of about 960: 1 % of the volume.
    expect_closed_around(meshes[0], 200.0 * kPi, 0.01, "type-165 turned rectangle");
}

}  // namespace
