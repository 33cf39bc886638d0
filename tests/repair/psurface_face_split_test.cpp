// Split of psurface faces at C0 knot lines and closures.
#include "repair/psurface_face_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// A bicubic psurface over [0, 2] x [0, 2] with a C0 knot line at u = 1 when
// crease_u and at v = 1 when crease_v: x = u, y = v, z creased along them.
gco_psurface* creased_psurface(bool crease_u, bool crease_v) {
    const int n = 7, p = 3;
    // The knot 1 stands three times, as often as the degree, which leaves only C0 there. Nine
    // knots serve seven points, since each end value is stored three times.
    const double c0[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // Each entry is the mean of three successive knots, such as (0 + 0 + 1) / 3 = 1/3. Control
    // points at these places make x = u and y = v hold exactly.
    const double g[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    // Without a crease the middle knot is simple: 0 0 0 0.5 1 1.5 2 2 2 with
    // the Greville points of that vector.
    const double smooth[] = {0, 0, 0, 0.5, 1, 1.5, 2, 2, 2};
    const double gs[] = {0, 1.0 / 6, 0.5, 1, 1.5, 11.0 / 6, 2};
    const double* uk = crease_u ? c0 : smooth;
    const double* vk = crease_v ? c0 : smooth;
    const double* gu = crease_u ? g : gs;
    const double* gv = crease_v ? g : gs;
    std::vector<double> pts;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double x = gu[c], y = gv[r];
            // On each side of a crease the control heights are linear (0.3, 0.2, 0.1, 0 and back
            // up), so the surface has z = 0.3 |u - 1| and its slope jumps from -0.3 to 0.3.
            const double z = (crease_u ? 0.3 * std::fabs(x - 1) : 0) + (crease_v ? 0.3 * std::fabs(y - 1) : 0);
            pts.insert(pts.end(), {x, y, z, 1});
        }
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, p, n, n, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
}

// Owns the block of one face and sets the global errors option for the length of a test.
// saved_errors is initialised before the constructor body runs, so it holds the value from before
// the change.
struct PsurfaceSplitCase {
    gco_block block = make_test_block(64);
    TestSolid solid;
    int32_t saved_errors = run_options.errors;
    PsurfaceSplitCase() { run_options.errors = 1; }
    ~PsurfaceSplitCase() {
        free_gco_block(&block);
        run_options.errors = saved_errors;
    }
    bool make(gco_psurface* s, const std::vector<double>& loop) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        return append_uv_polygon_face(&block, GCO_PSURFACE, s, {loop}, 4, 1, &solid);
    }
};

TEST(PsurfaceFaceSplit, BicubicFaceWithOneC0LineEachWayBecomesFourFaces) {
    PsurfaceSplitCase c;
    // The loop goes counter-clockwise round the whole parameter square, so both creases cross the
    // face.
    ASSERT_TRUE(c.make(creased_psurface(true, true), {0, 0, 2, 0, 2, 2, 0, 2}));
    const int32_t face = c.solid.faces[0];
    int32_t count = c.block.num_ents, flag = 0;
    std::vector<int32_t> made;
    EXPECT_EQ(split_psurface_face(&c.block, face, &count, &flag, &made), 0);
    // The original face keeps its id as one of the four pieces, so three new ids are reported.
    EXPECT_EQ(made.size(), 3u);
    // Every piece lies on a surface of one span each way.
    made.push_back(face);
    for (int32_t f : made) {
        const gco_face* piece = object<gco_face>(c.block, f);
        ASSERT_NE(piece, nullptr);
        const gco_psurface* s = object<gco_psurface>(c.block, piece->surfid);
        // Four columns are degree + 1, a single cubic span. The seven columns split into 4 + 4
        // with the one on the crease in both.
        EXPECT_EQ(s->ncols, 4) << "face " << f;
        EXPECT_EQ(s->nrows, 4) << "face " << f;
    }
}

TEST(PsurfaceFaceSplit, FaceWithoutC0LineIsLeftAlone) {
    PsurfaceSplitCase c;
    ASSERT_TRUE(c.make(creased_psurface(false, false), {0, 0, 2, 0, 2, 2, 0, 2}));
    const int32_t face = c.solid.faces[0];
    const gco_pcurve* first = object<gco_face>(c.block, face)->curvelist[0];
    int32_t count = c.block.num_ents, flag = 0;
    std::vector<int32_t> made;
    EXPECT_EQ(split_psurface_face(&c.block, face, &count, &flag, &made), 0);
    EXPECT_TRUE(made.empty());
    // The same curve pointer as before shows that the face's loop was not rebuilt.
    EXPECT_EQ(object<gco_face>(c.block, face)->curvelist[0], first);
    EXPECT_EQ(flag, 0);
}

TEST(PsurfaceFaceSplit, NonPsurfaceFaceIsRefused) {
    gco_block block = make_test_block(16);
    TestSolid cube = append_test_cube(&block, 1.0);
    int32_t count = block.num_ents, flag = 0;
    std::vector<int32_t> made;
    // The faces of the cube do not lie on psurfaces, and the call reports that with -1.
    EXPECT_EQ(split_psurface_face(&block, cube.faces[0], &count, &flag, &made), -1);
    free_gco_block(&block);
}

}  // namespace
