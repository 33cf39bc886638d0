// Solid blocks: a face copy that fails part way is undone by the wrapper, so
// the block is left as it was.
#include "blockops/solid_blocks.h"

#include <gtest/gtest.h>

#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "support/brep_test_solids.h"

namespace {

TEST(SolidBlocks, FailedFaceCopyIsUndone) {
    gco_block block = make_test_block(64);
    const TestSolid cube = append_test_cube(&block);
    const int32_t before = block.num_ents;
    int32_t out = -5;
    // An edge entry naming a surface: the copy stops part way.
    static_cast<gco_face*>(block.gco_data[cube.faces[2]].entity)->edgeptr[1] = cube.surfaces[0];
    EXPECT_EQ(rebuild_face_topology_or_undo(&block, cube.faces[2], &out), -1);
    EXPECT_EQ(block.num_ents, before);
    EXPECT_EQ(out, -5);
    // The same copy without the wrapper leaves its partial solid counted.
    EXPECT_EQ(rebuild_face_topology(block.gco_data, cube.faces[2], 1, &block, &out), -1);
    EXPECT_GT(block.num_ents, before);
    free_gco_block(&block);
}

}  // namespace
