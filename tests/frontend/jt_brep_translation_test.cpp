// B-rep volumes translated end to end in the jt_brep mode: each solid
// becomes a region of the part's JT B-rep segment, whose faces the writer
// also tessellates into level of detail 0, so that every reader shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/closed_mesh_expectations.h"
#include "frontend/config/config_test_support.h"
#include "frontend/model_program_test.h"
#include "frontend/program_run_support.h"
#include "frontend/volume_model_dimensions.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

using program_run::BinaryRun;

class JtBrepTranslation : public ModelProgramTest {};

// A box volume in the jt_brep mode: one region of 6 faces, 12 edges and 8
// vertices in the JT B-rep segment, the part marked "JtBrep", and the faces'
// triangles closed round the box's volume.
TEST_F(JtBrepTranslation, BoxVolumeBecomesARegionAndAClosedMesh) {
    CatiaWriterModel m;
    catia_add_planar_volume(m, catia_box_sides(kBoxSide), std::vector<int>(6, 1));
    const BinaryRun run = translate(m, {"jt_brep"});
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    jtread::File f;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", f), "") << progress();
    ASSERT_EQ(f.breps.size(), 1u) << progress();
    const jtread::BrepSegment& b = f.breps.begin()->second;
    EXPECT_EQ(b.counts[0], 1);
    EXPECT_EQ(b.counts[2], 6) << progress();
    EXPECT_EQ(b.counts[5], 12);
    EXPECT_EQ(b.counts[6], 8);
    bool marked = false;
    for (const auto& e : f.elements)
        if (e.kind == jtread::Kind::Part && f.property(e.id, "JT_PROP_ORIGINATING_BREPTYPE") == "JtBrep") marked = true;
    EXPECT_TRUE(marked);
    const ShapeTriangles t = shape_triangles(f);
    EXPECT_EQ(t.normals_against, 0);
    expect_closed_around(t.triangles, kBoxSide * kBoxSide * kBoxSide, 1e-6, "box");
}

}  // namespace
