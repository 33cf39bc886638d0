// A type-165 rectangle turned about an axis (kind 2), translated end to end by
// the built program with tess_output: it reaches the JT file as one polygon
// set that, read back through the in-tree reader, closes around the volume
// of the swept rectangle (Pappus) with outward normals.
#include <gtest/gtest.h>

#include <cmath>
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

// A pipe line of a quarter bend (radius 10) and a straight run of 20, of
// diameter 4, beside the turned rectangle: the pipe reader makes a pipe
// primitive of each segment, and all three reach the JT file as closed
// meshes of their volumes.
TEST(RotationalSweepTranslation, PipeSegmentsAndATurnedRectangleBecomeClosedMeshes) {
    CatiaWriterModel m;
    m.entities.push_back(catia_gpr_sweep(2, {10, 0, 100}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 50));
    CatiaWriterPipe p;
    p.ends = {{{10, 0, 0}, {0, -1, 0}, 4.0}, {{0, 10, 0}, {-1, 0, 0}, 4.0}, {{-20, 10, 0}, {}, 4.0}};
    CatiaWriterPipeSegment straight;
    straight.first_end = 1;
    straight.second_end = 2;
    p.segments = {catia_pipe_bend_segment(0, 1), straight};
    catia_add_pipe(m, p);
    std::vector<std::vector<MeshTriangle>> meshes;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_to_meshes(m, "pipes.model", &meshes, &log));
    ASSERT_EQ(meshes.size(), 3u) << log;
    // Each solid's exact volume and the share of it that the facets may cut
    // off: the default chord tolerance (0.1) times its area. The vase's area
    // is about 960.
    const double r = 2.0, bend_length = kPi / 2 * 10.0;
    const struct {
        double volume, area;
    } solids[3] = {{kPi * r * r * bend_length, 2 * kPi * r * bend_length + 2 * kPi * r * r},
                   {kPi * r * r * 20.0, 2 * kPi * r * 20.0 + 2 * kPi * r * r},
                   {200.0 * kPi, 960.0}};
    // Each mesh is matched to the solid of the nearest volume; the three lie
    // far apart (about 197, 251 and 628).
    for (const auto& mesh : meshes) {
        const double v = check_triangle_mesh(mesh, 1e-4).volume;
        const auto* nearest = &solids[0];
        for (const auto& solid : solids)
            if (std::fabs(v - solid.volume) < std::fabs(v - nearest->volume)) nearest = &solid;
        expect_closed_around(mesh, nearest->volume, 0.1 * nearest->area / nearest->volume,
                             "mesh of volume " + std::to_string(v));
    }
}

}  // namespace
