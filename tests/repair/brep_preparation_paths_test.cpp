// B-rep preparation paths: a face over half the period of a psurface closed
// in u with a C0 knot line in v, and the surface check points of a creased
// face handed to its pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "repair/brep_split.h"
#include "repair/psurface_face_split.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

const double kCreaseKnots[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
const double kCreaseGreville[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};

// A bicubic tube about the z axis, closed in u: a clamped cubic through
// eight poles whose first and last are one (seven on a circle), u knots
// 0 0 0 1 2 3 4 5 5 5 (all interior knots simple); in v the radius
// 1 + 0.3 |v - 1| and the height 1.5 v, bending at the C0 knot v = 1.
gco_psurface* tube_with_v_crease() {
    std::vector<double> pts;
    for (int r = 0; r < 7; ++r) {
        const double v = kCreaseGreville[r];
        const double radius = 1 + 0.3 * std::fabs(v - 1);
        for (int c = 0; c < 8; ++c) {
            const double a = 2 * M_PI * (c % 7) / 7.0;
            pts.insert(pts.end(), {radius * std::cos(a), radius * std::sin(a), 1.5 * v, 1.0});
        }
    }
    const double uk[] = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 3, 3, 8, 7, pts.data(), 0.0, uk, kCreaseKnots, origin, 0, 0, 0, 1, 0, 0, 0);
}

// Bicubic over [0, 2]^2: x = u, y = v, z creased along u = 1 and v = 1.
gco_psurface* creased_sheet() {
    std::vector<double> pts;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const double x = kCreaseGreville[c], y = kCreaseGreville[r];
            pts.insert(pts.end(), {x, y, 0.3 * std::fabs(x - 1) + 0.3 * std::fabs(y - 1), 1.0});
        }
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 3, 3, 7, 7, pts.data(), 0.0, kCreaseKnots, kCreaseKnots, origin, 0, 0, 0, 0, 0, 0, 0);
}

// The box of a psurface's control points (which holds the surface).
void control_box(const gco_psurface* s, double lo[3], double hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = 1e300;
        hi[k] = -1e300;
    }
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c)
            for (int k = 0; k < 3; ++k) {
                const double x = s->rows[r][4 * c + k] + s->origin[k];
                lo[k] = std::min(lo[k], x);
                hi[k] = std::max(hi[k], x);
            }
}

struct Case {
    gco_block block = make_test_block(64);
    TestSolid solid;
    int32_t saved_errors = run_options.errors;
    int32_t saved_surf_check = run_options.surf_check;
    Case() { run_options.errors = 1; }
    ~Case() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
        run_options.surf_check = saved_surf_check;
    }
    bool make(gco_psurface* s, const std::vector<double>& loop) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        return append_uv_polygon_face(&block, GCO_PSURFACE, s, {loop}, 4, 1, &solid);
    }
};

TEST(ClosedPsurfaceFace, HalfPeriodFaceHasItsSurfaceTrimmedThenSplitAtTheVLine) {
    Case c;
    // u from 1.25 to 3.75: half of the period 5.
    ASSERT_TRUE(c.make(tube_with_v_crease(), {1.25, 0, 3.75, 0, 3.75, 2, 1.25, 2}));
    const int32_t face = c.solid.faces[0];
    {
        int32_t uc = 0, vc = 0;
        double range[4];
        psurface_param_range(object<gco_psurface>(c.block, c.solid.surfaces[0]), &uc, &vc, range);
        ASSERT_EQ(uc, 1);
        ASSERT_EQ(vc, 0);
    }
    int32_t count = c.block.num_ents, flag = 0;
    std::vector<int32_t> made;
    ASSERT_EQ(split_psurface_face(&c.block, face, &count, &flag, &made), 0);
    c.block.num_ents = std::max(c.block.num_ents, count);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(made.size(), 1u);   // two faces, one each side of v = 1
    made.push_back(face);
    std::vector<std::pair<double, double>> heights;
    for (int32_t f : made) {
        const gco_face* piece = object<gco_face>(c.block, f);
        ASSERT_NE(piece, nullptr);
        gco_psurface* s = object<gco_psurface>(c.block, piece->surfid);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->uclosed, 0) << "face " << f;
        int32_t uc = 1, vc = 1;
        double range[4];
        psurface_param_range(s, &uc, &vc, range);
        EXPECT_EQ(uc, 0) << "face " << f;
        // Trimmed to the knots round the face: 1 and 4 (widened by at most
        // a little to cover the face).
        EXPECT_NEAR(range[0], 1.0, 1e-3) << "face " << f;
        EXPECT_NEAR(range[2], 4.0, 1e-3) << "face " << f;
        // One span in v each.
        EXPECT_EQ(s->nrows, 4) << "face " << f;
        double lo[3], hi[3];
        control_box(s, lo, hi);
        heights.push_back({lo[2], hi[2]});
    }
    // The pieces lie below and above the crease at v = 1 (height 1.5).
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0].first, 0.0, 1e-3);
    EXPECT_NEAR(heights[0].second, 1.5, 1e-3);
    EXPECT_NEAR(heights[1].first, 1.5, 1e-3);
    EXPECT_NEAR(heights[1].second, 3.0, 1e-3);
}

// The FACET_POINT rows of a face.
int facet_points(const gco_block& b, int32_t face) {
    int n = 0, index = -1;
    while (find_next_attribute_by_key(b.gco_data, face, ATTR_KEY_FACET_POINT, &index) == 0) ++n;
    return n;
}

TEST(SurfaceCheckPoints, EachPieceOfASplitFaceKeepsThePointsOnIt) {
    Case c;
    run_options.surf_check = 1;
    ASSERT_TRUE(c.make(creased_sheet(), {0, 0, 2, 0, 2, 2, 0, 2}));
    const int32_t face = c.solid.faces[0];
    // One point in each quarter of the sheet, on the surface.
    const double uv0[2] = {0, 0};
    for (double x : {0.5, 1.5})
        for (double y : {0.5, 1.5}) {
            const double p[3] = {x, y, 0.3 * std::fabs(x - 1) + 0.3 * std::fabs(y - 1)};
            ASSERT_EQ(set_facet_point_attribute(c.block.gco_data, face, p, uv0), 0);
        }
    int32_t flag = 0;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    ASSERT_EQ(prepare_brep(&c.block, c.solid.solid, &flag, &out), 0);
    ASSERT_EQ(flag, 1);
    ASSERT_NE(out.gco_data, nullptr);
    const gco_brep* s = object<gco_brep>(out, 0);
    ASSERT_EQ(s->nfaces[0], 4);
    int total = 0;
    for (int32_t i = 0; i < s->nfaces[0]; ++i) {
        const int32_t f = s->faceid[i];
        EXPECT_EQ(facet_points(out, f), 1) << "face " << f;
        total += facet_points(out, f);
        // The point's (u, v) lies on the piece.
        int index = -1;
        ASSERT_EQ(find_next_attribute_by_key(out.gco_data, f, ATTR_KEY_FACET_POINT, &index), 0);
        double v[5];
        int cnt = 5;
        ASSERT_EQ(get_attribute_doubles(out.gco_data, f, index, &cnt, v), 0);
        // The point lies on the piece's quarter of the sheet.
        double lo[3], hi[3];
        control_box(object<gco_psurface>(out, object<gco_face>(out, f)->surfid), lo, hi);
        EXPECT_GE(v[0], lo[0] - 1e-6) << "face " << f;
        EXPECT_LE(v[0], hi[0] + 1e-6) << "face " << f;
        EXPECT_GE(v[1], lo[1] - 1e-6) << "face " << f;
        EXPECT_LE(v[1], hi[1] + 1e-6) << "face " << f;
        EXPECT_NEAR(hi[0] - lo[0], 1.0, 1e-3) << "face " << f;
        EXPECT_NEAR(hi[1] - lo[1], 1.0, 1e-3) << "face " << f;
    }
    EXPECT_EQ(total, 4);
    free_gco_block(&out);
}

}  // namespace
