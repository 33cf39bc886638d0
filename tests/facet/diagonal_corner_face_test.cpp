// A plane face whose grid is one cell, with a corner just off the cell's
// diagonal: farther off than the snap tolerance (so the corner stays where it
// is) but within the window near a segment end in which a diagonal crossing
// would be taken for the end. The boundary crosses the diagonal twice, the
// tracer gets both crossings, and the facets cover the face, in either sense.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "facet/face_facetting.h"
#include "facet/facet_log_fixture.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// The face's corners in (u, v) of the plane z = 0 (u along x, v along y),
// counter-clockwise; the corner (0.1698, 0.0312302) lies just above the
// diagonal of the 0.35 x 0.19 grid cell that chord tolerance 0.1 gives.
const std::vector<double> kDiagonalCornerLoop = {
    0.173747,   -0.00595813, 0.1698,    0.0312302, -0.151563, -0.0709744,
    -0.0508525, -0.138443,   0.0374615, -0.141372, 0.139149,  -0.0868253};

double diagonal_corner_loop_area() {
  const std::vector<double> &p = kDiagonalCornerLoop;
  const size_t n = p.size() / 2;
  double twice = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const size_t m = (k + 1) % n;
    twice += p[2 * k] * p[2 * m + 1] - p[2 * m] * p[2 * k + 1];
  }
  return 0.5 * twice;
}

class DiagonalCornerFace : public FacetLogTest {};

TEST_F(DiagonalCornerFace, FacetsCoverTheFaceInEitherSense) {
  for (int dirn : {1, -1}) {
    SCOPED_TRACE(dirn);
    gco_block block = make_test_block(64);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0),
                       'n'); // id 0 means none
    const double org[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    std::vector<double> loop = kDiagonalCornerLoop;
    if (dirn < 0) {
      // A face of sense -1 is given its loop clockwise in (u, v).
      std::vector<double> back;
      for (size_t k = loop.size() / 2; k-- > 0;)
        back.insert(back.end(), {loop[2 * k], loop[2 * k + 1]});
      loop = back;
    }
    TestSolid solid;
    ASSERT_TRUE(append_uv_polygon_face(
        &block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, x, y),
        {loop}, 1, dirn, &solid));
    ASSERT_EQ(solid.faces.size(), 1u);
    FacetRunOptions run(0.1);
    facet_set set{};
    ASSERT_EQ(facet_face(block.gco_data, solid.faces[0], &set), 0) << log();
    EXPECT_EQ(count_of(log(), "Tracing error"), 0) << log();
    // The triangles' area, counted by the way they face (+z for sense 1).
    double area = 0.0;
    for (const MeshTriangle &t : facet_set_triangles(set)) {
      const auto &a = t.corner[0];
      const auto &b = t.corner[1];
      const auto &c = t.corner[2];
      area +=
          0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }
    EXPECT_NEAR(area, dirn * diagonal_corner_loop_area(), 1e-9);
    free_face_facets(&set);
    free_gco_block(&block);
  }
}

} // namespace
