// The kernel tolerances against a second route: a cube whose corner is
// moved 0.002 off its top plane goes through the block preparation and the
// tolerances; each edge's string is sampled here and projected onto its
// faces' planes, rebuilt as Open CASCADE planes, with
// GeomAPI_ProjectPointOnSurf. EDGE_TOL is 1.1 times that gap on every edge
// (0 on the edges away from the corner), VERTEX_TOL 1.1 times the corner's
// distance from the plane.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "repair/kernel_tolerances.h"
#include "repair/parasolid_preparation.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace kernel_tolerances_occt_tests {

double attribute_value(const gco_block& b, int32_t id, int key) {
    int index = -1;
    if (find_attribute_by_key(b.gco_data, id, key, &index) != 0) return std::nan("");
    double v[4];
    int count = 4;
    if (get_attribute_doubles(b.gco_data, id, index, &count, v) != 0 || count < 1) return std::nan("");
    return v[0];
}

Handle(Geom_Surface) occt_plane(const gco_block& b, int32_t id) {
    const auto* p = object<gco_plane>(b, id);
    return new Geom_Plane(gp_Pln(gp_Pnt(p->org[0], p->org[1], p->org[2]), gp_Dir(p->a, p->b, p->c)));
}

// The largest distance of 101 points along the edge's straight string from
// its faces' planes.
double occt_edge_gap(const gco_block& b, int32_t edge_id) {
    const auto* edge = object<gco_edge>(b, edge_id);
    const auto* s = object<gco_string>(b, edge->curvid);
    const double* P = s->sections[0].points;
    const int last = s->sections[0].num_points - 1;
    double worst = 0;
    for (int f = 0; f < edge->nface; ++f) {
        const Handle(Geom_Surface) plane = occt_plane(b, object<gco_face>(b, edge->faceid[f])->surfid);
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            const gp_Pnt X(P[0] + t * (P[3 * last] - P[0]), P[1] + t * (P[3 * last + 1] - P[1]),
                           P[2] + t * (P[3 * last + 2] - P[2]));
            GeomAPI_ProjectPointOnSurf projection(X, plane);
            EXPECT_GT(projection.NbPoints(), 0);
            if (projection.NbPoints() > 0) worst = std::max(worst, projection.LowerDistance());
        }
    }
    return worst;
}

TEST(KernelTolerancesOcct, EdgeTolerancesAreOnePointOneTimesTheGapOpenCascadeMeasures) {
    const double saved_units = run_options.units;
    run_options.units = 1.0;
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b, 20.0);
    move_cube_corner(&b, cube, 7, {0, 0, 0.002});
    ASSERT_EQ(prepare_block_for_parasolid(&b, b.num_ents), 0);
    double largest = 0;
    ASSERT_EQ(set_edge_vertex_tolerances(&b, cube.solid, &largest), 0);
    int off = 0;
    for (int32_t e : cube.edges) {
        const double gap = occt_edge_gap(b, e);
        const double tol = attribute_value(b, e, kKernelEdgeTolKey);
        EXPECT_NEAR(tol, 1.1 * gap, 1e-7) << "edge " << e;
        if (gap > 1e-6) ++off;
    }
    EXPECT_EQ(off, 2);
    EXPECT_NEAR(largest, 0.002, 1e-7);
    // The corner's distance from the top plane, projected by Open CASCADE.
    const auto* corner = object<gco_vertex>(b, cube.vertices[7]);
    double distance = 0;
    for (int32_t f : cube.faces) {
        GeomAPI_ProjectPointOnSurf projection(gp_Pnt(corner->org[0], corner->org[1], corner->org[2]),
                                              occt_plane(b, object<gco_face>(b, f)->surfid));
        if (projection.NbPoints() > 0 && projection.LowerDistance() < 0.01)
            distance = std::max(distance, projection.LowerDistance());
    }
    EXPECT_NEAR(attribute_value(b, cube.vertices[7], kKernelVertexTolKey), 1.1 * distance, 1e-7);
    free_gco_block(&b);
    run_options.units = saved_units;
}

}  // namespace kernel_tolerances_occt_tests
