// Converters of points, lines, planes, circles and conics, the element
// dispatcher and the default colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catia4/elements/colours.h"
#include "catia4/elements/conics.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/model_test_support.h"
#include "element_test_support.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"

namespace {

// Feeds hand-built cell arrays to the dr_cat_ converters and compares the objects that come back
// with values worked out by hand. The tests of planes, arcs and conics start from the nine cells
// of plane_cells and append the shape values to them. A Converted receives the object pointer,
// which is expected to stay null on refusal, and frees the object at the end of its scope. The
// dispatcher test goes through dr_cat_ent, which also makes an entity header. kPi10 is pi to ten
// decimals, with which the expected angles of arcs and ellipses are computed.
constexpr double kPi10 = 3.1415926536;

// A plane block: origin O and vectors U, V interleaved by axis.
TestCells plane_cells(const double o[3], const double u[3], const double v[3]) {
    TestCells c;
    // The cells run Ox Ux Vx, Oy Uy Vy, Oz Uz Vz, so the first shape value appended afterwards
    // lands in cell 9.
    for (int i = 0; i < 3; ++i) c.add({o[i], u[i], v[i]});
    return c;
}

// Frees the object a converter made.
struct Converted {
    void* object = nullptr;
    ~Converted() {
        if (!object) return;
        int type = *static_cast<int32_t*>(object);
        // The object starts with its type as an int32. The header is built from it only so that
        // free_gco_entity can release the object, and it is freed separately afterwards.
        gco_data slot{0, 0, create_entity_header(601, type), nullptr, nullptr, object};
        free_gco_entity(&slot, 0);
        free_entity_header(&slot.header);
    }
    const gco_conic* conic() const { return static_cast<const gco_conic*>(object); }
};

class Converters : public ElementTest {};

TEST_F(Converters, LineUsesTheDirectionUnnormalised) {
    // Parameters 0 and 10, direction (0, 0, 2), point (1, 1, 1). The far end is z = 1 + 10 * 2 =
    // 21; a unit direction would give 11.
    TestCells c{0, 10, 0, 0, 2, 1, 1, 1};
    Converted out;
    ASSERT_EQ(dr_cat_line(c.data(), c.size(), &out.object), 0);
    const auto* s = static_cast<const gco_string*>(out.object);
    ASSERT_EQ(s->num_sections, 1);
    ASSERT_EQ(s->sections[0].num_points, 2);
    const double expected[6] = {1, 1, 1, 1, 1, 21};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->sections[0].points[i], expected[i]);
    Converted short_line;
    EXPECT_EQ(dr_cat_line(c.data(), 7, &short_line.object), -1);
}

TEST_F(Converters, PlaneNormalIsTheCrossProductOfTheUnitVectors) {
    const double o[3] = {1, 2, 3}, u[3] = {2, 0, 0}, v[3] = {std::cos(M_PI / 6) * 3, std::sin(M_PI / 6) * 3, 0};
    TestCells c = plane_cells(o, u, v);
    Converted out;
    ASSERT_EQ(dr_cat_plane(c.data(), c.size(), &out.object), 0);
    const auto* p = static_cast<const gco_plane*>(out.object);
    // U and V are 30 degrees apart, so the cross product of their unit vectors has length sin 30 =
    // 0.5. The normal is not scaled to length 1 again, and d = -0.5 * 3 = -1.5 follows that
    // shorter normal.
    EXPECT_NEAR(std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c), 0.5, 1e-12);
    EXPECT_NEAR(p->c, 0.5, 1e-12);
    EXPECT_NEAR(p->d, -(p->a * o[0] + p->b * o[1] + p->c * o[2]), 1e-12);
    EXPECT_NEAR(p->uvec[0], 1.0, 1e-12);
}

TEST_F(Converters, PlaneFailures) {
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, tiny[3] = {0.005, 0, 0};
    LogCapture log;
    TestCells c = plane_cells(o, u, v);
    Converted a, b;
    EXPECT_EQ(dr_cat_plane(c.data(), 8, &a.object), -1);
    // The 64 matches the array size in bytes: 8 cells of 8 bytes, one cell short of a plane.
    EXPECT_NE(log.text().find("Error: Insufficient data for plane 64\n"), std::string::npos);
    // A U of length 0.005 is not zero, yet it is already too short to define a direction.
    TestCells d = plane_cells(o, tiny, v);
    run_options.info = 1;
    EXPECT_EQ(dr_cat_plane(d.data(), d.size(), &b.object), -1);
    EXPECT_NE(log.text().find("Plane data invalid vector definition\n"), std::string::npos);
}

TEST_F(Converters, ArcInItsOwnFrame) {
    const double o[3] = {0, 0, 0}, u[3] = {2, 0, 0};
    // Taking its part along U from (1, 1, 0) leaves (0, 1, 0), the same direction as the straight
    // V.
    const double straight[3] = {0, 3, 0}, skew[3] = {1, 1, 0};
    // V is made orthogonal to U: both give the same conic.
    for (const double* v : {straight, skew}) {
        TestCells c = plane_cells(o, u, v);
        // Centre (10, 5, 0), radius 4, then 0 to 90 degrees. U has length 2, but neither the
        // centre nor the radius is doubled by it.
        c.add({10, 5, 0, 4, 0, 90});
        Converted out;
        ASSERT_EQ(dr_cat_arc(c.data(), c.size(), &out.object), 0);
        const gco_conic* k = out.conic();
        EXPECT_EQ(k->type, 'a');
        EXPECT_NEAR(k->vertex.x, 10, 1e-12);
        EXPECT_NEAR(k->vertex.y, 5, 1e-12);
        EXPECT_NEAR(k->vertex.z, 0, 1e-12);
        EXPECT_EQ(k->hmajor, 4);
        EXPECT_EQ(k->start_angle, 0);
        // The comparison allows only a few units in the last place, so an end angle computed with
        // M_PI, about 5e-12 away, would fail.
        EXPECT_DOUBLE_EQ(k->end_angle, kPi10 / 2);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(k->orient[i][j], i == j ? 1 : 0, 1e-12);
        }
    }
}

TEST_F(Converters, ElementaryConicShapes) {
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    {
        TestCells c = plane_cells(o, u, v);
        c.add({0, 0, 0, 2, 0, -1, 3});   // parabola p = 2, s1 = -1, s2 = 3
        Converted out;
        ASSERT_EQ(dr_cat_parabola(c.data(), c.size(), &out.object), 0);
        EXPECT_EQ(out.conic()->type, 'p');
        // Both parameters are multiplied by -p, and the ends swap to keep start below end: -2 * 3
        // = -6 and -2 * -1 = 2.
        EXPECT_EQ(out.conic()->start_angle, -6);
        EXPECT_EQ(out.conic()->end_angle, 2);
    }
    {
        TestCells c = plane_cells(o, u, v);
        c.add({0, 0, 0, 2, 45, 0, 0, 1});   // hyperbola a = 2, asymptote 45 degrees
        Converted out;
        ASSERT_EQ(dr_cat_hyperbola(c.data(), c.size(), &out.object), 0);
        EXPECT_EQ(out.conic()->type, 'h');
        // The half minor axis is a * tan(asymptote angle) = 2 * tan 45 = 2. With kPi10 this
        // product is already off by about 1e-11, more than a tolerance of 1e-12 would allow.
        EXPECT_NEAR(out.conic()->hminor, 2.0, 1e-9);
        EXPECT_NEAR(out.conic()->start_angle, 0.0, 1e-15);
        // The parameter t is hyperbolic while the conic stores an angle, and the two are linked by
        // tan(angle) = sinh(t).
        EXPECT_NEAR(out.conic()->end_angle, std::atan(std::sinh(1.0)), 1e-12);
        EXPECT_NEAR(out.conic()->end_angle, 0.8658, 1e-4);
    }
    {
        TestCells c = plane_cells(o, u, v);
        c.add({0, 0, 0, 5, 3, 30, 0, 180});   // ellipse: 17 cells
        Converted ok, short_one;
        ASSERT_EQ(dr_cat_ellipse(c.data(), c.size(), &ok.object), 0);
        EXPECT_EQ(ok.conic()->type, 'e');
        EXPECT_DOUBLE_EQ(ok.conic()->theta, 30 * kPi10 / 180);
        EXPECT_EQ(dr_cat_ellipse(c.data(), 16, &short_one.object), -1);
    }
    {
        const double parallel[3] = {3, 0, 0};
        // With V along U nothing is left once V is made orthogonal, so there is no frame and the
        // arc is refused.
        TestCells c = plane_cells(o, u, parallel);
        c.add({0, 0, 0, 4, 0, 90});
        Converted out;
        EXPECT_EQ(dr_cat_arc(c.data(), c.size(), &out.object), -1);
    }
}

TEST_F(Converters, GeneralConicByEccentricity) {
    const double o[3] = {1, 0, 0}, u[3] = {2, 0, 0}, v[3] = {0, 2, 0};
    // The eccentricity e picks the type: 0 circle, below 1 ellipse, 1 parabola, above 1 hyperbola.
    // The half minor axis is |a| * sqrt(|1 - e * e|): 5 * 0.8 = 4 for e = 0.6, and 4 * 0.75 = 3
    // for e = 1.25, where a is stored negative. Parabola parameters are scaled by a without a
    // change of sign, so -1 and 3 become -2 and 6.
    struct Case {
        double e, a, axis, p1, p2;
        int result;
        char type;
        double hminor, start, end;
    } cases[] = {
        {0.0, 3, 0.7, 0.5, 1.5, 0, 'a', 0, 0.5, 1.5},
        {0.6, 5, 0.7, 0, 1, 0, 'e', 4, 0, 1},
        {1.0, 2, 0.7, -1, 3, 0, 'p', 0, -2, 6},
        {1.25, -4, 0.7, 0, 1, 0, 'h', 3, 0, std::atan(std::sinh(1.0))},
        {-0.1, 5, 0, 0, 1, -1, 0, 0, 0, 0},
        {std::nan(""), 5, 0, 0, 1, -1, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.e);
        TestCells c = plane_cells(o, u, v);
        // After e come the centre's two frame coordinates. The axis angle and the circle's limits
        // are already radians, unlike the degrees of the elementary arc and ellipse.
        c.add({k.e, 0.5, 1.0, k.a, k.axis, k.p1, k.p2});
        Converted out;
        ASSERT_EQ(dr_cat_conic(c.data(), c.size(), &out.object), k.result);
        if (k.result != 0) continue;
        EXPECT_EQ(out.conic()->type, k.type);
        EXPECT_NEAR(out.conic()->hminor, k.hminor, 1e-12);
        EXPECT_NEAR(out.conic()->start_angle, k.start, 1e-12);
        EXPECT_NEAR(out.conic()->end_angle, k.end, 1e-12);
        // The centre O + u U + v V with the vectors as read: (2, 2, 0).
        EXPECT_NEAR(out.conic()->vertex.x, 2, 1e-12);
        EXPECT_NEAR(out.conic()->vertex.y, 2, 1e-12);
        // The axis angle is not checked for a circle, which looks the same whatever its axis.
        if (k.type != 'a') {
            EXPECT_EQ(out.conic()->theta, 0.7);
        }
    }
}

TEST_F(Converters, DispatcherMakesTheHeaderOnlyOnSuccess) {
    LogCapture log;
    TestCells point{1, 2, 3};
    gco_data slot{-1, -1, nullptr, nullptr, nullptr, nullptr};
    // Type 1 is a point; layer 7 and usage 'g' must reappear in the header.
    ASSERT_EQ(dr_cat_ent(1, 0, point.data(), point.size(), 1, 0, 7, 'g', &slot), 0);
    ASSERT_NE(slot.header, nullptr);
    EXPECT_EQ(slot.header->entity_type, GCO_POINT);
    EXPECT_EQ(slot.header->layer_number, 7);
    EXPECT_EQ(slot.header->realm, 'm');
    EXPECT_EQ(slot.header->status, 'y');
    EXPECT_EQ(slot.header->visible, 'y');
    EXPECT_EQ(slot.header->usage, 'g');
    free_gco_entity(&slot, 0);
    free_entity_header(&slot.header);

    gco_data empty{-1, -1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(dr_cat_ent(1, 0, point.data(), 2, 1, 0, 7, 'n', &empty), -1);
    EXPECT_EQ(empty.header, nullptr);
    EXPECT_EQ(empty.entity, nullptr);
    EXPECT_NE(log.text().find("Error: in reading point data\n"), std::string::npos);
    // Three cells are enough for a point, so this refusal comes from type 6 alone.
    EXPECT_EQ(dr_cat_ent(1, 0, point.data(), 3, 6, 0, 7, 'n', &empty), -1);
    EXPECT_NE(log.text().find("Error: cannot read CATIA face via dr_cat_ent\n"), std::string::npos);
    const std::string before = log.text();
    // Type 7 is refused as well, but without a message: the log must stay as it was.
    EXPECT_EQ(dr_cat_ent(1, 0, point.data(), 3, 7, 0, 7, 'n', &empty), -1);
    EXPECT_EQ(log.text(), before);
    EXPECT_EQ(empty.header, nullptr);
}

TEST_F(Converters, DefaultColoursWithoutAModelTable) {
    struct Case {
        int32_t index;
        int32_t rgb;
    } cases[] = {{21, 0x110000}, {10, 0x545454}, {125, 0x0077FF}, {0, 0xFFFFFF}, {-3, 0xFFFFFF},
                 {126, 0xFFFFFF}, {2, 0xFF0000}, {5, 0xFFFF00}, {20, 0xFFFFFF}, {6, 0x111111},
                 {7, 0x212121}, {36, 0x001100}, {95, 0xFF00FF}, {110, 0x00FFFF}, {111, 0x007711}};
    // The index is replaced in place by its colour. 125 still has a colour of its own, while 126,
    // 0 and -3 fall back to white; index 20 is white too.
    for (const Case& c : cases) {
        int32_t colour = c.index;
        map_colour_index(0, &colour);
        EXPECT_EQ(colour, c.rgb) << c.index;
    }
}

TEST_F(Converters, ValuesThatAreNotNumbersMakeNoObject) {
    const double bad[3] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double v : bad) {
        TestCells point{1, v, 3};
        Converted p;
        EXPECT_EQ(dr_cat_point(point.data(), point.size(), &p.object), -1);
        // The bad value is the z component of the direction, and in the arc below it is the
        // radius.
        TestCells line{0, 1, 0, 0, v, 1, 1, 1};
        Converted l;
        EXPECT_EQ(dr_cat_line(line.data(), line.size(), &l.object), -1);
        const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
        TestCells arc = plane_cells(o, u, w);
        arc.add({0, 0, 0, v, 0, 90});
        Converted a;
        EXPECT_EQ(dr_cat_arc(arc.data(), arc.size(), &a.object), -1);
        EXPECT_EQ(a.object, nullptr);
        // A hyperbolic parameter whose exponential overflows gives no angle.
        TestCells hyperbola = plane_cells(o, u, w);
        // sinh(1e6) overflows to infinity, but atan of infinity is a finite pi / 2, so a check of
        // the final angle alone would let this pass.
        hyperbola.add({0, 0, 0, 1, 45, 0, 0, 1e6});
        Converted h;
        EXPECT_EQ(dr_cat_hyperbola(hyperbola.data(), hyperbola.size(), &h.object), -1);
        EXPECT_EQ(h.object, nullptr);
    }
}

}  // namespace
