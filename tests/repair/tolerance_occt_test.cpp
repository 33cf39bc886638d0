// The edge tolerances of the analysis against a second route: the faces'
// surfaces rebuilt as Open CASCADE planes and B-spline surfaces from the
// solids' data, each edge curve sampled at 200 points of its own (straight
// segments and circles evaluated here, not by our evaluators) and projected
// with GeomAPI_ProjectPointOnSurf. On every solid of the table EDGE_TOL is at
// least 1.02 times the largest distance found, and within a few per cent of
// it; on the exact box it is 0.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace tolerance_occt_tests {

// The surface of slot id as an Open CASCADE surface.
Handle(Geom_Surface) occt_surface(const gco_block& b, int32_t id) {
    const int type = b.gco_data[id].header->entity_type;
    if (type == GCO_PLANE) {
        const auto* p = object<gco_plane>(b, id);
        // gp_Dir normalises its vector, so the length of (a, b, c) does not matter. The plane is
        // unbounded, so a sample always has a foot on it.
        return new Geom_Plane(gp_Pln(gp_Pnt(p->org[0], p->org[1], p->org[2]), gp_Dir(p->a, p->b, p->c)));
    }
    EXPECT_EQ(type, GCO_PSURFACE);
    const auto* s = object<gco_psurface>(b, id);
    // Open CASCADE arrays start at 1 here, with the first index along u (columns) and the second
    // along v (rows).
    TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
    TColStd_Array2OfReal weights(1, s->ncols, 1, s->nrows);
    for (int j = 0; j < s->nrows; ++j)
        for (int i = 0; i < s->ncols; ++i) {
            // Each pole takes four doubles in its row: a position relative to the surface's
            // origin, then a weight. The position is used as it stands, not divided by the weight.
            const double* q = s->rows[j] + 4 * i;
            poles(i + 1, j + 1) = gp_Pnt(q[0] + s->origin[0], q[1] + s->origin[1], q[2] + s->origin[2]);
            weights(i + 1, j + 1) = s->type == 'n' ? q[3] : 1.0;
        }
    // Distinct knots and multiplicities of the full vector of a direction.
    auto knots = [&](int degree, int count, const double* stored, std::vector<double>* values, std::vector<int>* mults) {
        std::vector<double> full;
        if (stored != nullptr) {
            // The stored vector has count + degree - 1 knots, one fewer at each end than the count
            // + degree + 1 that Open CASCADE works with.
            full.assign(stored, stored + count + degree - 1);
        } else {
            // Without stored knots the vector is uniform and clamped. For degree 3 and 5 poles it
            // is 0 0 0 1 2 2 2, which the two repeats below turn into 0 0 0 0 1 2 2 2 2, that is 5
            // + 3 + 1 knots.
            for (int k = 0; k < count + degree - 1; ++k) full.push_back(std::min(std::max(0, k - degree + 1), count - degree));
        }
        full.insert(full.begin(), full.front());
        full.push_back(full.back());
        for (double v : full) {
            // Open CASCADE wants strictly increasing knots with a multiplicity for each, so values
            // within 1e-12 of the last one kept are counted with it: 0 0 0 0 1 2 2 2 2 gives knots
            // 0, 1, 2 and multiplicities 4, 1, 4.
            if (!values->empty() && std::fabs(values->back() - v) < 1e-12) ++mults->back();
            else values->push_back(v), mults->push_back(1);
        }
    };
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    knots(s->udegree, s->ncols, s->type == 'n' ? s->uknots : nullptr, &uk, &um);
    knots(s->vdegree, s->nrows, s->type == 'n' ? s->vknots : nullptr, &vk, &vm);
    TColStd_Array1OfReal UK(1, static_cast<int>(uk.size())), VK(1, static_cast<int>(vk.size()));
    TColStd_Array1OfInteger UM(1, static_cast<int>(um.size())), VM(1, static_cast<int>(vm.size()));
    for (size_t k = 0; k < uk.size(); ++k) UK(static_cast<int>(k) + 1) = uk[k], UM(static_cast<int>(k) + 1) = um[k];
    for (size_t k = 0; k < vk.size(); ++k) VK(static_cast<int>(k) + 1) = vk[k], VM(static_cast<int>(k) + 1) = vm[k];
    // For a non-periodic surface the constructor throws unless the multiplicities of each
    // direction add up to poles + degree + 1, so a miscounted knot vector shows up here at once.
    return new Geom_BSplineSurface(poles, weights, UK, VK, UM, VM, s->udegree, s->vdegree);
}

// 200 points along the edge's curve between its ends, evaluated here.
std::vector<gp_Pnt> edge_samples(const gco_block& b, int32_t edge_id) {
    const auto* edge = object<gco_edge>(b, edge_id);
    const int type = b.gco_data[edge->curvid].header->entity_type;
    std::vector<gp_Pnt> out;
    if (type == GCO_STRING) {
        const auto* s = object<gco_string>(b, edge->curvid);
        const int spans = s->sections[0].num_points - 1;
        const double* P = s->sections[0].points;
        for (int i = 0; i < 200; ++i) {
            // Dividing by 199 puts the first and the last of the 200 samples exactly on the ends
            // of the string, where a displaced corner shows its full distance.
            const double t = spans * i / 199.0;
            // At the last sample t equals spans; the limit keeps k on the last segment with f = 1.
            // Without it the code would read a point past the end of the array.
            const int k = std::min(static_cast<int>(t), spans - 1);
            const double f = t - k;
            out.emplace_back(P[3 * k] + f * (P[3 * k + 3] - P[3 * k]), P[3 * k + 1] + f * (P[3 * k + 4] - P[3 * k + 1]),
                             P[3 * k + 2] + f * (P[3 * k + 5] - P[3 * k + 2]));
        }
    } else {
        EXPECT_EQ(type, GCO_CONIC);
        const auto* c = object<gco_conic>(b, edge->curvid);
        double centre[3], X[3], Y[3];
        for (int r = 0; r < 3; ++r) {
            // The conic's vertex is given in its own frame, so the orientation matrix has to turn
            // it into model space. Columns 0 and 1 of the same matrix are the axes from which the
            // angle is measured.
            centre[r] = c->orient[r][0] * c->vertex.x + c->orient[r][1] * c->vertex.y + c->orient[r][2] * c->vertex.z;
            X[r] = c->orient[r][0];
            Y[r] = c->orient[r][1];
        }
        for (int i = 0; i < 200; ++i) {
            const double a = c->start_angle + (c->end_angle - c->start_angle) * i / 199.0;
            // One radius serves both axes, so these samples are right for circles but not for
            // ellipses.
            out.emplace_back(centre[0] + c->hmajor * (std::cos(a) * X[0] + std::sin(a) * Y[0]),
                             centre[1] + c->hmajor * (std::cos(a) * X[1] + std::sin(a) * Y[1]),
                             centre[2] + c->hmajor * (std::cos(a) * X[2] + std::sin(a) * Y[2]));
        }
    }
    return out;
}

// The largest distance of the samples from the edge's face surfaces.
double occt_edge_gap(const gco_block& b, int32_t edge_id) {
    const auto* edge = object<gco_edge>(b, edge_id);
    double worst = 0;
    const std::vector<gp_Pnt> samples = edge_samples(b, edge_id);
    // The gap of an edge is the worst over its faces: lying exactly on one surface does not make
    // up for a distance from the other.
    for (int f = 0; f < edge->nface; ++f) {
        const Handle(Geom_Surface) surface = occt_surface(b, object<gco_face>(b, edge->faceid[f])->surfid);
        for (const gp_Pnt& P : samples) {
            GeomAPI_ProjectPointOnSurf projection(P, surface);
            EXPECT_GT(projection.NbPoints(), 0) << "edge " << edge_id;
            // A bounded surface may have no perpendicular foot for a point, and LowerDistance()
            // throws when there is none. The check above has already failed the test in that case.
            if (projection.NbPoints() > 0) worst = std::max(worst, projection.LowerDistance());
        }
    }
    return worst;
}

// Returns NaN when the edge carries no tolerance attribute, so that a missing value is not taken
// for a tolerance of 0.
double edge_tol(const gco_block& b, int32_t edge_id) {
    int index = -1;
    double v[1] = {std::nan("")};
    int count = 1;
    if (find_attribute_by_key(b.gco_data, edge_id, kEdgeTolAttr, &index) == 0)
        get_attribute_doubles(b.gco_data, edge_id, index, &count, v);
    return v[0];
}

struct SolidCase {
    std::string name;
    std::function<TestSolid(gco_block*)> build;
    bool exact;   // every EDGE_TOL 0
};

// The parameter is an index into cases().
class ToleranceAgainstOcct : public ::testing::TestWithParam<int> {};

const std::vector<SolidCase>& cases() {
    static const std::vector<SolidCase> table = {
        {"exact box", [](gco_block* b) { return append_test_cube(b, 10.0); }, true},
        {"box with a corner moved 0.003",
         [](gco_block* b) {
             const TestSolid cube = append_test_cube(b, 10.0);
             move_cube_corner(b, cube, 5, {0.003, 0, 0});   // off its plane x = 10
             return cube;
         },
         false},
        {"cylinder with a psurface side", [](gco_block* b) { return append_psurface_cylinder(b, 5.0, 3.0); }, true},
        {"fillet block", [](gco_block* b) { return append_fillet_block(b, 8.0, 6.0, 4.0, 1.5); }, true},
    };
    return table;
}

TEST_P(ToleranceAgainstOcct, EdgeTolCoversTheLargestProjectedDistance) {
    const SolidCase& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    const double saved = run_options.units;
    run_options.units = 1.0;
    gco_block block = make_test_block(64);
    const TestSolid solid = c.build(&block);
    // edge_tol() reads what this analysis leaves on the edges, so it has to run before the loop.
    EXPECT_EQ(check_viewer_tols(&block, solid.solid, 0, 0, 0), 0);
    double largest = 0;
    for (int32_t e : solid.edges) {
        const double ours = edge_tol(block, e), theirs = occt_edge_gap(block, e);
        largest = std::max(largest, theirs);
        ASSERT_FALSE(std::isnan(ours)) << "edge " << e;
        // The 1e-9 absorbs projection noise on exact solids, where both values are practically 0.
        EXPECT_GE(ours + 1e-9, 1.02 * theirs) << "edge " << e;
        // Together the two bounds form a narrow band: for a distance of 0.003 the tolerance must
        // lie between 0.00306 and about 0.00309.
        EXPECT_LE(ours, 1.02 * theirs * 1.01 + 1e-7) << "edge " << e;
        if (c.exact) {
            // The band alone would also accept a large tolerance that matches a large distance;
            // exact solids must have neither.
            EXPECT_NEAR(ours, 0.0, 1e-7) << "edge " << e;
        }
    }
    if (!c.exact) {
        // Shows that the corner really was displaced: if it were not, the band above would hold
        // trivially with zeros.
        EXPECT_NEAR(largest, 0.003, 1e-6);
    }
    free_gco_block(&block);
    run_options.units = saved;
}

// The range is half open, giving 0 to 3, one per row of cases(). A new row is not run until the
// upper bound grows with it.
INSTANTIATE_TEST_SUITE_P(Solids, ToleranceAgainstOcct, ::testing::Range(0, 4));

}  // namespace tolerance_occt_tests
