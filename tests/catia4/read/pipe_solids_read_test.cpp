// Pipes read from a written model become closed solids: a pipe line of a bend
// and a straight run gives one pipe primitive per segment, and each converts
// to a B-rep block whose facets close around the tube's volume (the
// straight run's pi r^2 L, the bend's torus segment).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "primitives/brep_entity_block.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

class PipeSolidsRead : public ReadTest {};

TEST_F(PipeSolidsRead, BendAndStraightRunCloseAroundTheirTubes) {
    CatiaWriterModel m;
    CatiaWriterPipe p;
    // A quarter bend of radius 10 about the origin, then a straight run of
    // 20; diameter 4.
    p.ends = {{{10, 0, 0}, {0, -1, 0}, 4.0}, {{0, 10, 0}, {-1, 0, 0}, 4.0}, {{-20, 10, 0}, {}, 4.0}};
    CatiaWriterPipeSegment straight;
    straight.first_end = 1;
    straight.second_end = 2;
    p.segments = {catia_pipe_bend_segment(0, 1), straight};
    catia_add_pipe(m, p);
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    std::vector<double> volumes;
    for (int id = 0; id < block_.num_ents; ++id) {
        if (slot_entity_type(block_.gco_data, id) != GCO_PSOL) continue;
        gco_data* solid = nullptr;
        int32_t count = 0;
        ASSERT_EQ(primitive_to_brep(block_.gco_data, id, &solid, &count), 0) << id;
        EXPECT_EQ(validate_brep_linkage(solid, count, 0), 0);
        run_options.soltol = 0.1;
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(solid, 0, &mesh));
        const MeshCheck check = check_triangle_mesh(mesh, 1e-6);
        EXPECT_EQ(check.open_edges, 0) << id;
        EXPECT_EQ(check.same_way_edges, 0) << id;
        volumes.push_back(check.volume);
        free_brep_entity_block(&solid, count);
    }
    ASSERT_EQ(volumes.size(), 2u);
    const double r = 2.0;
    const double bend = kPi * r * r * (kPi / 2 * 10.0), run = kPi * r * r * 20.0;
    const double bend_area = 2 * kPi * r * (kPi / 2 * 10.0) + 2 * kPi * r * r;
    const double run_area = 2 * kPi * r * 20.0 + 2 * kPi * r * r;
    const double first = volumes[0], second = volumes[1];
    const bool bend_first = std::fabs(first - bend) < std::fabs(first - run);
    EXPECT_NEAR(bend_first ? first : second, bend, bend_area * 0.1);
    EXPECT_NEAR(bend_first ? second : first, run, run_area * 0.1);
}

}  // namespace
