// Sweep entities translated end to end by the built program: with
// tess_output a 'str' square swept along its normal and a type-165
// rectangle swept along a line each reach the JT file as one polygon set
// that, read back through the in-tree reader, closes around the prism's
// volume with outward normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

namespace {

// A 'str' square 10 by 10 swept 25 (volume 2500) and, apart from it, a
// type-165 rectangle of half sides 2 and 1 swept 10 (volume 80), beside a
// loose point.
CatiaWriterModel sweep_translation_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(-20, 0, 0));
    m.entities.push_back(catia_str_sweep({0, 0, 0}, {0, 0, 25}, {1, 0, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    m.entities.push_back(catia_gpr_sweep(1, {100, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10));
    return m;
}

TEST(SweepEntityTranslation, SweepsBecomeClosedMeshesOfTheirVolumes) {
    std::vector<std::vector<MeshTriangle>> meshes;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(translate_to_meshes(sweep_translation_model(), "sweeps.model", &meshes, &log));
    ASSERT_EQ(meshes.size(), 2u) << log;
    // The smaller mesh is the rectangle's, which lies beyond x = 50.
    std::vector<std::pair<double, size_t>> by_volume;
    for (size_t k = 0; k < meshes.size(); ++k) by_volume.emplace_back(check_triangle_mesh(meshes[k], 1e-4).volume, k);
    std::sort(by_volume.begin(), by_volume.end());
    const std::vector<MeshTriangle>& rectangle = meshes[by_volume[0].second];
    const std::vector<MeshTriangle>& square = meshes[by_volume[1].second];
    // Planar faces only: the facets hold the volumes exactly.
    expect_closed_around(square, 2500.0, 1e-9, "str square");
    expect_closed_around(rectangle, 80.0, 1e-9, "type-165 rectangle");
    for (const MeshTriangle& t : rectangle) EXPECT_GT(t.corner[0][0], 50.0);
    for (const MeshTriangle& t : square) EXPECT_LT(t.corner[0][0], 50.0);
}

}  // namespace
