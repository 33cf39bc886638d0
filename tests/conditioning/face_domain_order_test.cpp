// Ordering of face domains on closed surfaces: a hole read one turn away is
// moved back inside the outer loop, one that would not fit stays; the two
// loops of a band on a torus are put one above the other with a third loop
// between them; a band on a cylinder (open across) is never moved; loops
// around both directions, loops running the same way and unusable faces are
// refused.
#include "conditioning/face_domain_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_domain_box.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {

constexpr double kTurn = 2 * kPi;

// One loop: its corner points in (u, v), joined by straight curves in order;
// a loop of two points is one curve from the first to the second (a loop
// running around the surface).
using Loop = std::vector<std::pair<double, double>>;

// A block with the surface at id 1 and a face at id 2 with the given loops.
struct FaceWithLoops {
    gco_block block;
    FaceWithLoops(int type, void* surface, const std::vector<Loop>& loops) {
        block = make_test_block(8);
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        append_test_entity(&block, type, surface);
        int total = 0;
        for (const Loop& l : loops) total += l.size() == 2 ? 1 : static_cast<int>(l.size());
        gco_face* f = create_face(2100, 0, 1, static_cast<int>(loops.size()), total, 1);
        int i = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            const Loop& l = loops[d];
            const int n = l.size() == 2 ? 1 : static_cast<int>(l.size());
            f->nedges[d] = n;
            for (int k = 0; k < n; ++k, ++i) {
                const auto& a = l[k];
                const auto& b = l[(k + 1) % l.size()];
                f->edgeptr[i] = 100 + i;
                create_uv_line(a.first, a.second, b.first, b.second, &f->curvelist[i]);
            }
        }
        append_test_entity(&block, GCO_FACE, f);
    }
    ~FaceWithLoops() { free_gco_block(&block); }
    gco_face* face() { return static_cast<gco_face*>(block.gco_data[2].entity); }
    std::vector<double> box(int d) {
        double b[4] = {0, 0, 0, 0};
        EXPECT_EQ(face_domain_uv_box(face(), d, b), 0);
        return {b[0], b[1], b[2], b[3]};
    }
};

void expect_box(const std::vector<double>& got, const std::vector<double>& expected) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], expected[k], 1e-9) << "coordinate " << k;
}

const double kC[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

Loop rectangle(double u0, double v0, double u1, double v1) { return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}; }

}  // namespace

TEST(FaceDomainOrder, HoleReadOneTurnAwayMovesBackInside) {
    struct Case {
        double v0, v1;         // the hole's v range as read
        double e0, e1;         // its v range afterwards
    };
    const Case cases[] = {
        {kTurn + 1, kTurn + 2, 1, 2},                // one turn above: moved down
        {-kTurn + 1, -kTurn + 2, 1, 2},              // one turn below: moved up
        {2 * kTurn + 1, 2 * kTurn + 2, 1, 2},        // two turns above
        {kTurn + 2.5, kTurn + 3.5, kTurn + 2.5, kTurn + 3.5},   // would not fit inside 0 .. 3: stays
        {1, 2, 1, 2},                                // already inside
    };
    for (const Case& c : cases) {
        FaceWithLoops f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                        {rectangle(0, 0, 2, 3), rectangle(0.5, c.v1, 1.5, c.v0)});
        ASSERT_EQ(order_face_domains(f.block.gco_data, 2), 0) << c.v0;
        expect_box(f.box(0), {0, 0, 2, 3});
        expect_box(f.box(1), {0.5, c.e0, 1.5, c.e1});
    }
}

TEST(FaceDomainOrder, TorusBandIsStackedWithTheThirdLoopBetween) {
    // Loops around u (the tube): forwards at v = 1, backwards read at
    // v = 2 - 2 pi (below it), and a small loop read at v = 1.5 + 2 pi.
    FaceWithLoops f(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ),
                    {Loop{{0, 1}, {kTurn, 1}}, Loop{{kTurn, 2 - kTurn}, {0, 2 - kTurn}},
                     rectangle(1, 1.4 + kTurn, 2, 1.6 + kTurn)});
    ASSERT_EQ(order_face_domains(f.block.gco_data, 2), 0);
    expect_box(f.box(0), {0, 1, kTurn, 1});
    expect_box(f.box(1), {0, 2, kTurn, 2});
    expect_box(f.box(2), {1, 1.4, 2, 1.6});
}

TEST(FaceDomainOrder, CylinderBandIsNeverMoved) {
    // Two full circles of a band on a cylinder: closed only along them.
    FaceWithLoops f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                    {Loop{{5, 0}, {5, kTurn}}, Loop{{0, kTurn}, {0, 0}}});
    ASSERT_EQ(order_face_domains(f.block.gco_data, 2), 0);
    expect_box(f.box(0), {5, 0, 5, kTurn});
    expect_box(f.box(1), {0, 0, 0, kTurn});
}

TEST(FaceDomainOrder, ImpossibleBandsAndBadFacesAreRefused) {
    {
        // Both band loops run forwards.
        FaceWithLoops f(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ),
                        {Loop{{0, 1}, {kTurn, 1}}, Loop{{0, 2}, {kTurn, 2}}});
        EXPECT_EQ(align_wrapping_face_domains(f.block.gco_data, 2), -1);
        expect_box(f.box(1), {0, 2, kTurn, 2});
    }
    {
        // One loop around u, one around v.
        FaceWithLoops f(GCO_TORUS, create_torus(3300, 5.0, 1.0, kC, kX, kZ),
                        {Loop{{0, 1}, {kTurn, 1}}, Loop{{2, 0}, {2, kTurn}}});
        EXPECT_EQ(order_face_domains(f.block.gco_data, 2), -1);
    }
    {
        FaceWithLoops f(GCO_CYLINDER, create_cylinder(3000, 2.0, kC, kX, kZ),
                        {rectangle(0, 0, 2, 3), rectangle(0.5, 1, 1.5, 2)});
        EXPECT_EQ(order_face_domains(f.block.gco_data, 1), -1);    // not a face
        EXPECT_EQ(order_face_domains(f.block.gco_data, 7), -1);    // an empty slot
        EXPECT_EQ(order_face_domains(nullptr, 2), -1);
        f.face()->surfid = 0;                                      // a point, not a surface
        EXPECT_EQ(order_face_domains(f.block.gco_data, 2), -1);
        f.face()->surfid = 1;
        // The second domain without curves cannot be aligned: the band
        // ordering takes over, finds no band and moves nothing.
        for (int k = 4; k < 8; ++k) free_pcurve(&f.face()->curvelist[k]);
        EXPECT_EQ(order_face_domains(f.block.gco_data, 2), 0);
        expect_box(f.box(0), {0, 0, 2, 3});
        // No curves at all: nothing to order.
        for (int k = 0; k < 4; ++k) free_pcurve(&f.face()->curvelist[k]);
        EXPECT_EQ(order_face_domains(f.block.gco_data, 2), 0);
    }
    {
        // A plane is closed in neither direction.
        const double org[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        FaceWithLoops f(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, x, y),
                        {rectangle(0, 0, 2, 3), rectangle(0.5, 10, 1.5, 11)});
        EXPECT_EQ(order_face_domains(f.block.gco_data, 2), 0);
        expect_box(f.box(1), {0.5, 10, 1.5, 11});
    }
}
