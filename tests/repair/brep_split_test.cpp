// B-rep preparation: solids that need nothing, invalid face slots, a creased
// psurface face split in the copy, the spare room capped.
#include "repair/brep_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/facet_test_faces.h"

namespace {

// Bicubic over [0, 2]^2 with C0 knot lines at u = 1 and v = 1.
gco_psurface* prep_creased_psurface() {
    const int n = 7, p = 3;
    // Knot vectors here hold n + p - 1 = 9 values. The interior knot 1 appears three times, as
    // often as the degree, so the surface is only C0 there.
    const double k[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // Each entry is the mean of three consecutive knots, e.g. (0 + 0 + 1) / 3 and (0 + 1 + 1) / 3.
    // Poles placed at these values give x = u and y = v exactly, and a z that is linear on either
    // side of each crease.
    const double g[] = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    std::vector<double> pts;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            pts.insert(pts.end(), {g[c], g[r], 0.3 * std::fabs(g[c] - 1) + 0.3 * std::fabs(g[r] - 1), 1});
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, p, n, n, pts.data(), 0.0, k, k, origin, 0, 0, 0, 0, 0, 0, 0);
}

TEST(BrepSplit, SolidOfPlanesNeedsNothing) {
    gco_block block = make_test_block(16);
    TestSolid cube = append_test_cube(&block, 1.0);
    const int32_t count = block.num_ents;
    // Starts at a value other than 0 so that the check below proves the call writes the flag.
    int32_t flag = 7;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    EXPECT_EQ(prepare_brep(&block, cube.solid, &flag, &out), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(out.gco_data, nullptr);
    EXPECT_EQ(block.num_ents, count);
    free_gco_block(&block);
}

TEST(BrepSplit, InvalidFaceSlotFailsBeforeAnythingIsCopied) {
    gco_block block = make_test_block(16);
    TestSolid cube = append_test_cube(&block, 1.0);
    // A negative index in the fourth face's slot; the three faces before it are left intact.
    block.gco_data[cube.faces[3]].he_id = -5;
    int32_t flag = 0;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    EXPECT_EQ(prepare_brep(&block, cube.solid, &flag, &out), -1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(out.gco_data, nullptr);
    free_gco_block(&block);
}

TEST(BrepSplit, FaceNamingAnEntityOutsideTheBlockFails) {
    gco_block block = make_test_block(16);
    TestSolid cube = append_test_cube(&block, 1.0);
    // 40 past the entity count, so the index names no entity of the block.
    object<gco_face>(block, cube.faces[0])->edgeptr[1] = block.num_ents + 40;
    int32_t flag = 0;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    EXPECT_EQ(prepare_brep(&block, cube.solid, &flag, &out), -1);
    EXPECT_EQ(out.gco_data, nullptr);
    free_gco_block(&block);
}

TEST(BrepSplit, CreasedPsurfaceFaceIsSplitInTheCopy) {
    gco_block block = make_test_block(64);
    append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    TestSolid sheet;
    ASSERT_TRUE(append_uv_polygon_face(&block, GCO_PSURFACE, prep_creased_psurface(), {{0, 0, 2, 0, 2, 2, 0, 2}}, 4, 1,
                                       &sheet));
    const int32_t count = block.num_ents;
    int32_t flag = 0;
    gco_block out{nullptr, 0, 0, 0xFFFFFFFFu};
    ASSERT_EQ(prepare_brep(&block, sheet.solid, &flag, &out), 0);
    ASSERT_EQ(flag, 1);
    ASSERT_NE(out.gco_data, nullptr);
    EXPECT_EQ(block.num_ents, count);   // the input keeps its entities
    // The copy holds its solid at entity 0, which is why the face indices below must be above 0
    // and each face's solid must be 0.
    const gco_brep* s = object<gco_brep>(out, 0);
    ASSERT_EQ(s->nshells, 1);
    // One crease in u and one in v cut the sheet into 2 x 2 faces.
    EXPECT_EQ(s->nfaces[0], 4);
    for (int32_t i = 0; i < s->nfaces[0]; ++i) {
        const int32_t f = s->faceid[i];
        ASSERT_GT(f, 0);
        ASSERT_LT(f, out.num_ents);
        EXPECT_EQ(slot_entity_type(out.gco_data, f), GCO_FACE);
        EXPECT_EQ(object<gco_face>(out, f)->solid, 0);
    }
    EXPECT_LE(out.num_ents, out.max_ents);
    free_gco_block(&out);
    free_gco_block(&block);
}

TEST(BrepSplit, PiecesOfCurvesAndSurfacesAreCounted) {
    gco_psurface* s = prep_creased_psurface();
    int32_t nu = 0, nv = 0;
    // The tripled knot at 1 parts [0, 2] into [0, 1] and [1, 2] in either direction.
    count_psurface_pieces(s, &nu, &nv);
    EXPECT_EQ(nu, 2);
    EXPECT_EQ(nv, 2);
    free_psurface(&s);
    const double pts[28] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1, 5, 1, 0, 1, 6, 0, 0, 1};
    // Degree 2 with 7 poles takes 7 + 2 - 1 = 8 knots. Knots 1 and 2 are doubled, matching the
    // degree, so the curve falls into three pieces over poles 0-2, 2-4 and 4-6, neighbours sharing
    // an end pole.
    const double knots[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* c = create_pcurve(702, 2, 7, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    int32_t pieces = 0;
    count_pcurve_pieces(c, &pieces);
    EXPECT_EQ(pieces, 3);
    free_pcurve(&c);
}

}  // namespace
