// Surfaces: the forms and parameters each call documents (frames, the cone's
// sign, metres), B-spline surfaces against a textbook evaluation (row and
// column order, unclamped knots, breaks), bad input (codes and no entity),
// roll-back, and the surface fixes.
#include <cmath>
#include <cstddef>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "support/test_constants.h"

using namespace pk_test;

namespace {


// A plain aggregate, so tests can write points and vectors as braced lists of three metres. It has
// no default values: a declared but unset Vec holds garbage until something such as frame_of fills
// it.
struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Needs a vector of non-zero length. For a zero vector 1 / sqrt(0) is infinite and 0 times
    // infinity is NaN, so the tests of refused zero axes hand the raw components to the layer
    // without calling this.
    Vec unit() const { return *this * (1.0 / std::sqrt(dot(*this))); }
};

// The layer's frame on an axis, written out from its documentation: x the
// world axis with the smallest component along z (the first of equal ones)
// made perpendicular to z, y = z x x.
void frame_of(const Vec& axis, Vec* x, Vec* y, Vec* z) {
    *z = axis.unit();
    // The axis is compared by magnitude, so its sign does not affect which world axis is picked.
    // For (0, 0, -2), z is (0, 0, -1), the magnitudes are 0, 0, 1, and world x is taken; x is then
    // (1, 0, 0) and y = z x x is (0, -1, 0).
    const double a[3] = {std::fabs(z->x), std::fabs(z->y), std::fabs(z->z)};
    int least = 0;
    // The strict comparison keeps the earlier axis on a tie: (3, 0.5, 0.5) has equal y and z parts
    // and gives world y. With <= it would give world z and turn the whole frame.
    for (int i = 1; i < 3; ++i)
        if (a[i] < a[least]) least = i;
    // The smallest component of a unit vector is at most 1 / sqrt(3), so what is left of this
    // world axis after its part along z is removed has a length of at least sqrt(2 / 3). The
    // unit() below therefore has no short vector to divide by.
    const Vec world{least == 0 ? 1.0 : 0.0, least == 1 ? 1.0 : 0.0, least == 2 ? 1.0 : 0.0};
    *x = (world - *z * world.dot(*z)).unit();
    *y = z->cross(*x);
}

// Works in two ways. Without a code pointer the call has to succeed, and a failure is recorded
// here. With one, the code goes to the caller and nothing is expected, which is how the tests of
// refused evaluations use it.
Vec surface_eval(int surface, double u, double v, int* code = nullptr) {
    // NaN marks coordinates that were not written: a comparison by EXPECT_NEAR with NaN fails, so
    // a call that reports success without filling the point cannot pass for a right answer.
    double p[3] = {kNaN, kNaN, kNaN};
    const int c = pk_layer_eval_surface(surface, u, v, p);
    if (code) {
        *code = c;
    } else {
        EXPECT_EQ(c, KI_no_errors);
    }
    return {p[0], p[1], p[2]};
}

// The tolerance holds for each coordinate by itself, not for the distance, and is in metres like
// the points. The text names the case, since most callers run this in nested loops.
void expect_near_vec(const Vec& a, const Vec& b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Like the other creation helpers here, this unpacks Vec into the arrays the call takes by pointer
// and returns the failure code. That code starts at -1, so a call that leaves it unwritten hands
// back -1. The output tag is passed straight through, which lets callers check that a refused call
// left their -7 in it.
int surface_crplsu(const Vec& origin, const Vec& normal, int* s) {
    const double o[3] = {origin.x, origin.y, origin.z}, n[3] = {normal.x, normal.y, normal.z};
    int ifail = -1;
    CRPLSU(o, n, s, &ifail);
    return ifail;
}

int surface_crcysu(const Vec& point, const Vec& axis, double radius, int* s) {
    const double p[3] = {point.x, point.y, point.z}, a[3] = {axis.x, axis.y, axis.z};
    int ifail = -1;
    CRCYSU(p, a, &radius, s, &ifail);
    return ifail;
}

// The angle is in radians and goes through with its sign, which decides between a narrowing and a
// widening cone. The radius is the one at the given point, and zero is allowed there: the point is
// then the apex.
int crcosu(const Vec& point, const Vec& axis, double radius, double angle, int* s) {
    const double p[3] = {point.x, point.y, point.z}, a[3] = {axis.x, axis.y, axis.z};
    int ifail = -1;
    CRCOSU(p, a, &radius, &angle, s, &ifail);
    return ifail;
}

int crspsu(const Vec& centre, double radius, int* s) {
    const double c[3] = {centre.x, centre.y, centre.z};
    int ifail = -1;
    CRSPSU(c, &radius, s, &ifail);
    return ifail;
}

int crtosu(const Vec& point, const Vec& axis, double major, double minor, int* s) {
    const double p[3] = {point.x, point.y, point.z}, a[3] = {axis.x, axis.y, axis.z};
    int ifail = -1;
    CRTOSU(p, a, &major, &minor, s, &ifail);
    return ifail;
}

// B-spline surface data as CRBSPS takes it.
struct SurfaceData {
    // The defaults describe the smallest patch, 2 by 2 points of degree 1, but the vectors start
    // empty, so the caller has to fill them to match the counts. Orders are degree plus one. With
    // dimension 4 each point is x, y, z and a weight, the coordinates not multiplied by the
    // weight.
    int dimension = 3, order_u = 2, order_v = 2, ncols = 2, nrows = 2;
    std::vector<double> points, u_knots, v_knots;
    // The number of knots in both directions together, or 0, which the layer takes without
    // checking against it. For orders 3 and 2 with 4 columns and 3 rows the matching number is (4
    // + 3) + (3 + 2) = 12; 11 is refused.
    int knot_count = 0;
};

// Passes the data just as it stands, counts that disagree with the vectors included, because the
// refusal tests depend on that. The vectors' lengths are not passed, so the layer has the counts
// alone to go by.
int crbsps(const SurfaceData& d, int* s) {
    int state = -7, ifail = -1;
    CRBSPS(&d.dimension, &d.order_u, &d.order_v, &d.ncols, &d.nrows, d.points.data(), d.u_knots.data(),
           d.v_knots.data(), &d.knot_count, &state, s, &ifail);
    // The state is looked at on success alone. It starts at -7, so the check also shows that the
    // call wrote it.
    if (ifail == KI_no_errors) {
        EXPECT_EQ(state, 0);
    }
    return ifail;
}

// Textbook B-spline basis value N(i, p) at t on the full knot vector U
// (Cox-de Boor, 0/0 as 0), for t strictly inside a span.
double basis(const std::vector<double>& U, int i, int p, double t) {
    // Spans are closed on the left and open on the right, so at the last knot no span holds t and
    // each basis value is 0. On {0, 0, 1, 1} at t = 1 the sum would be empty; callers stay inside
    // the range or treat the end apart.
    if (p == 0) return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    double a = 0.0, b = 0.0;
    // A repeated knot makes the denominator 0. The guard then leaves the term at 0, which is the
    // textbook's 0 / 0 rule, instead of producing a NaN that would spread through the recursion.
    if (U[i + p] > U[i]) a = (t - U[i]) / (U[i + p] - U[i]) * basis(U, i, p - 1, t);
    if (U[i + p + 1] > U[i + 1]) b = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * basis(U, i + 1, p - 1, t);
    return a + b;
}

// The textbook point of CRBSPS data at (u, v).
Vec textbook_point(const SurfaceData& d, double u, double v) {
    // The sum is kept in homogeneous form: three weighted coordinates and, in h[3], the sum of the
    // weights times the basis values.
    double h[4] = {0, 0, 0, 0};
    for (int r = 0; r < d.nrows; ++r)
        for (int c = 0; c < d.ncols; ++c) {
            // Columns pair with the u knots and rows with the v knots. This line and the index
            // below fix the layout that the layer is tested against.
            const double n = basis(d.u_knots, c, d.order_u - 1, u) * basis(d.v_knots, r, d.order_v - 1, v);
            // Points lie row by row, so the column runs fastest. With 6 columns and dimension 4,
            // row 1, column 3 starts at (1 * 6 + 3) * 4 = 36 and its weight is number 39.
            const double* p = &d.points[static_cast<std::size_t>((r * d.ncols + c) * d.dimension)];
            const double w = d.dimension == 4 ? p[3] : 1.0;
            for (int k = 0; k < 3; ++k) h[k] += n * w * p[k];
            h[3] += n * w;
        }
    // For unweighted data h[3] is the sum of the basis values, which is 1 inside the range up to
    // rounding. Where no span holds the parameters it is 0 and the result is NaN, which fails the
    // comparison.
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

// A net of ncols x nrows points, row by row, in metres: a gently curved
// sheet whose point (c, r) is told apart by its x (column) and y (row).
SurfaceData sheet(int order_u, int order_v, int ncols, int nrows, bool rational) {
    SurfaceData d;
    d.dimension = rational ? 4 : 3;
    d.order_u = order_u;
    d.order_v = order_v;
    d.ncols = ncols;
    d.nrows = nrows;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            // The column step (0.1) and the row step (0.05) differ, so a surface read with rows
            // and columns swapped comes out with other coordinates.
            d.points.push_back(0.1 * c);
            d.points.push_back(0.05 * r);
            // The height runs through 0 to 0.04 m in a pattern that depends on both indices:
            // column 4 of row 0 gives 28 % 5 = 3, hence 0.03 m.
            d.points.push_back(0.01 * ((c * 7 + r * 3) % 5));
            // Weights run over 0.5, 0.75, 1.0 and 1.25: all positive, and unequal between
            // neighbours, so a surface that ignored them would not match the textbook sum.
            if (rational) d.points.push_back(0.5 + 0.25 * ((c + 2 * r) % 4));
        }
    // Builds count + order knots: order zeros, count - order uneven inner knots, and the end value
    // order times. For order 3 and 6 points it gives {0, 0, 0, 0.6, 1.0, 1.6, 4, 4, 4}. The uneven
    // steps show up a layer that would assume uniform knots.
    auto clamped = [](int order, int count) {
        std::vector<double> k(static_cast<std::size_t>(order), 0.0);
        for (int i = 1; i < count - order + 1; ++i) k.push_back(i * 0.5 + 0.1 * (i % 2));
        // The last inner knot is at most 0.5 * (count - order) + 0.1, below this end value, so the
        // knots do not decrease and the last span is not empty.
        const double end = count - order + 1.0;
        k.insert(k.end(), static_cast<std::size_t>(order), end);
        return k;
    };
    d.u_knots = clamped(order_u, ncols);
    d.v_knots = clamped(order_v, nrows);
    return d;
}

// Parameters strictly inside each span of a knot vector, and near its ends.
std::vector<double> inside(const std::vector<double>& k, int order, int count) {
    // A B-spline is defined from knot[order - 1] to knot[count]. On clamped knots these are the
    // first and last values; on unclamped ones they lie further in, and the knots outside merely
    // shape the basis.
    const double a = k[static_cast<std::size_t>(order - 1)], b = k[static_cast<std::size_t>(count)];
    std::vector<double> t;
    // Seven samples at the fractions 0.013, 0.153 and so on to 0.853 of the range. Neither end is
    // among them, since basis() gives nothing at the last knot; tests that need the ends check
    // them by themselves.
    for (int i = 0; i < 7; ++i) t.push_back(a + (b - a) * (0.013 + 0.14 * i));
    return t;
}

// Compares 7 by 7 = 49 points with the textbook sum. The surface has to take the parameters in the
// data's own knot values, since the same u and v go to both sides.
void expect_textbook(int surface, const SurfaceData& d, const char* what) {
    for (double u : inside(d.u_knots, d.order_u, d.ncols))
        for (double v : inside(d.v_knots, d.order_v, d.nrows))
            expect_near_vec(surface_eval(surface, u, v), textbook_point(d, u, v), 1e-14, what);
}

// Counts what a failed call must leave alone: no entity made, no tag used.
struct SurfaceUntouched {
    // Make one after the test has set up its valid entities and just before the calls that are to
    // fail: anything created in between would change both the count and the next tag.
    long entities = pk_layer_live_entities();
    int next_tag = 0;
    SurfaceUntouched() {
        // The next tag is learnt by making a throwaway list and deleting it. This relies on tags
        // being given out one after another and not used again after a deletion, so the tag after
        // this one is what the next entity gets.
        EXPECT_EQ(crlist(KI_class_integer_list, &next_tag), KI_no_errors);
        EXPECT_EQ(delent(next_tag), KI_no_errors);
        // Read again after the deletion, so the probe itself is not part of the count that check()
        // compares with.
        entities = pk_layer_live_entities();
        ++next_tag;
    }
    // The count shows that no entity is left over; the tag shows that none was made and deleted on
    // the way either. The check uses up a tag itself, so it holds once for each object: a second
    // call would find the tag one further on.
    void check(const char* what) const {
        EXPECT_EQ(pk_layer_live_entities(), entities) << what;
        int tag = 0;
        EXPECT_EQ(crlist(KI_class_integer_list, &tag), KI_no_errors);
        EXPECT_EQ(tag, next_tag) << what;
        EXPECT_EQ(delent(tag), KI_no_errors);
    }
};

}  // namespace

// Every analytic surface against its documented form, on axes that pick
// each world axis for the frame, at parameters all round.
TEST_F(PkTest, AnalyticSurfacesFollowTheirDocumentedForms) {
    // By smallest component the four axes pick world x, x, y and z. The second also points down
    // the world z axis and is not of unit length, and the third has a tie between y and z.
    const Vec axes[] = {{1, 2, 3}, {0, 0, -2}, {3, 0.5, 0.5}, {-0.2, 4, 0.1}};
    const Vec at{0.25, -0.125, 0.5};
    for (const Vec& axis : axes) {
        Vec x, y, z;
        frame_of(axis, &x, &y, &z);
        // Pairs a surface's tag with its formula, so one loop can compare all five kinds. The
        // formulas refer to the frame and the helpers below by reference and are used up within
        // the same turn of the axis loop.
        struct Case {
            const char* name;
            int made;
            std::function<Vec(double, double)> form;
        };
        int plane = 0, cylinder = 0, narrowing = 0, widening = 0, torus = 0;
        // ASSERT stops the test at a failed creation; going on would evaluate tag 0 and bury the
        // cause under many failures.
        ASSERT_EQ(surface_crplsu(at, axis, &plane), KI_no_errors);
        ASSERT_EQ(surface_crcysu(at, axis, 0.3, &cylinder), KI_no_errors);
        ASSERT_EQ(crcosu(at, axis, 0.3, kPi / 6, &narrowing), KI_no_errors);
        ASSERT_EQ(crcosu(at, axis, 0.3, -kPi / 6, &widening), KI_no_errors);
        ASSERT_EQ(crtosu(at, axis, 0.4, 0.1, &torus), KI_no_errors);
        // The unit circle of the frame: v = 0 lies along x and v = pi / 2 along y. An error in the
        // frame's x axis or handedness therefore shows up in each round surface.
        auto ring = [&](double v) { return x * std::cos(v) + y * std::sin(v); };
        auto cone = [&](double angle) {
            // The sign is turned because a positive angle narrows. For pi / 6 the radius is 0.3 -
            // 0.5 u, so 0.15 at u = 0.3, while the height gains u * cos(pi / 6): u is a length
            // along the slanted line, not along the axis.
            const double a = -angle;
            // The angle is captured by value because it is local to the outer lambda, which has
            // returned by the time this one runs. The rest is captured by reference and outlives
            // it.
            return [&, a](double u, double v) { return at + ring(v) * (0.3 + u * std::sin(a)) + z * (u * std::cos(a)); };
        };
        // On the cylinder and the cone u runs along the line and v is the angle about the axis. On
        // the torus both are angles: u goes round the tube and v about the axis.
        const Case cases[] = {
            {"plane", plane, [&](double u, double v) { return at + x * u + y * v; }},
            {"cylinder", cylinder, [&](double u, double v) { return at + ring(v) * 0.3 + z * u; }},
            {"narrowing cone", narrowing, cone(kPi / 6)},
            {"widening cone", widening, cone(-kPi / 6)},
            {"torus", torus,
             [&](double u, double v) { return at + ring(v) * (0.4 + 0.1 * std::cos(u)) + z * (0.1 * std::sin(u)); }},
        };
        // Each surface is sampled at 4 by 5 parameters, with u also negative, so it has to extend
        // to both sides of its origin. The largest v, 6.2, stays just short of a full turn.
        for (const Case& c : cases)
            for (double u : {-0.2, 0.0, 0.05, 0.3})
                for (double v : {0.0, 1.0, 2.5, 4.0, 6.2})
                    expect_near_vec(surface_eval(c.made, u, v), c.form(u, v), 1e-15, c.name);
    }
    // The sphere takes the world frame.
    int sphere = 0;
    // No axis is given, so there is no frame to compute. The formula below has u as the latitude,
    // sampled within -pi / 2 to pi / 2, and v as the longitude from world x.
    ASSERT_EQ(crspsu(at, 0.2, &sphere), KI_no_errors);
    for (double u : {-1.5, -0.3, 0.0, 0.7})
        for (double v : {0.0, 1.0, 3.5, 6.0})
            expect_near_vec(surface_eval(sphere, u, v),
                        at + Vec{std::cos(u) * std::cos(v), std::cos(u) * std::sin(v), std::sin(u)} * 0.2, 1e-15,
                        "sphere");
}

// A positive angle narrows the cone along its axis; its apex lies at
// radius / tan(angle) along the lines from the circle at the point.
TEST_F(PkTest, ConeAngleSignTellsNarrowingFromWidening) {
    // With this axis the frame is the world's, so at v = 0 the point's x is the cone's radius and
    // its z the height.
    const Vec at{0, 0, 0}, axis{0, 0, 1};
    int narrowing = 0, widening = 0, apex = 0;
    ASSERT_EQ(crcosu(at, axis, 0.1, kPi / 4, &narrowing), KI_no_errors);
    ASSERT_EQ(crcosu(at, axis, 0.1, -kPi / 4, &widening), KI_no_errors);
    ASSERT_EQ(crcosu(at, axis, 0.0, kPi / 4, &apex), KI_no_errors);
    // At 45 degrees a slanted length of 0.1 * sqrt(2) goes 0.1 inwards and 0.1 up. The radius
    // falls from 0.1 to 0, so this is the apex, at height 0.1 / tan(pi / 4) = 0.1.
    const Vec n = surface_eval(narrowing, 0.1 * std::sqrt(2.0), 0.0);
    EXPECT_NEAR(n.x, 0.0, 1e-15);
    EXPECT_NEAR(n.z, 0.1, 1e-15);
    // The same length on the other cone goes 0.1 outwards instead, so the radius is 0.1 + 0.1 =
    // 0.2 at the same height.
    const Vec w = surface_eval(widening, 0.1 * std::sqrt(2.0), 0.0);
    EXPECT_NEAR(w.x, 0.2, 1e-15);
    EXPECT_NEAR(w.z, 0.1, 1e-15);
    // Radius 0 is taken for a cone, unlike a cylinder or a sphere. At u = 0 the circle has shrunk
    // to the point, so the angle 1.0 makes no difference.
    expect_near_vec(surface_eval(apex, 0.0, 1.0), at, 1e-15, "apex at the point");
}

// Point (column c, row r) of the data is the corner of its own control
// polygon: the corners of the surface are the four corner points, and the
// surface follows the textbook sum with columns along u.
TEST_F(PkTest, BSplineSurfaceColumnsRunAlongUAndRowsAlongV) {
    // Orders, counts and steps differ between the two directions, so an exchange of u and v cannot
    // go unnoticed. The rational round checks that weights are read as the fourth number of each
    // point.
    for (bool rational : {false, true}) {
        const SurfaceData d = sheet(4, 3, 5, 4, rational);
        int s = 0;
        ASSERT_EQ(crbsps(d, &s), KI_no_errors);
        // The sheet's knots are clamped, so the last knot is the end of the range and the surface
        // passes through the corner points there, whatever their weights.
        const double u1 = d.u_knots.back(), v1 = d.v_knots.back();
        expect_near_vec(surface_eval(s, 0.0, 0.0), {0.0, 0.0, 0.0}, 1e-15, "corner (0, 0)");
        // The corners are compared with written-out control points because the textbook sum
        // vanishes at the last knot. Column 4, row 0 is (0.4, 0, 0.03); column 0, row 3 is (0,
        // 0.15, 0.04).
        expect_near_vec(surface_eval(s, u1, 0.0), {0.4, 0.0, 0.01 * (28 % 5)}, 1e-15, "corner (last column, 0)");
        expect_near_vec(surface_eval(s, 0.0, v1), {0.0, 0.15, 0.01 * (9 % 5)}, 1e-15, "corner (0, last row)");
        expect_textbook(s, d, rational ? "rational" : "polynomial");
    }
}

// End knots repeated fewer than order times are taken as they are: the
// surface is the textbook one over knot[order - 1] .. knot[count].
TEST_F(PkTest, UnclampedKnotsGiveTheTextbookSurface) {
    // The counts still set the vector lengths: 5 + 3 = 8 knots in u and 6 + 4 = 10 in v. The
    // ranges run from knot 2 to knot 5, which is 0 to 2 in u, and from knot 3 to knot 6, which is
    // 1 to 2.5 in v.
    SurfaceData d = sheet(3, 4, 5, 6, true);
    d.u_knots = {-1.0, -0.5, 0.0, 0.75, 1.5, 2.0, 3.0, 3.5};
    d.v_knots = {0, 0, 0.5, 1.0, 1.0, 2.0, 2.5, 3.0, 4.0, 4.0};
    int s = 0;
    ASSERT_EQ(crbsps(d, &s), KI_no_errors);
    expect_textbook(s, d, "unclamped");
    // At the ends of the range too (the textbook sum taken just inside).
    const double u[2] = {d.u_knots[2], d.u_knots[5]}, v[2] = {d.v_knots[3], d.v_knots[6]};
    // Index 0 is the start of a range and 1 its end, so the textbook parameters are moved by 1e-12
    // up or down, into the range. The tolerance is widened to 1e-10 to cover that shift.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            expect_near_vec(surface_eval(s, u[i], v[j]), textbook_point(d, u[i] + (i ? -1e-12 : 1e-12), v[j] + (j ? -1e-12 : 1e-12)),
                        1e-10, "unclamped, at a corner");
    // Degree 1 with no end knot repeated, and a range ending inside a knot
    // repeated three times: Open CASCADE itself gives no point at the far
    // corner of such data.
    SurfaceData d2 = sheet(2, 5, 2, 6, false);
    // With order 2 and two columns the u range is the one span from 0.25 to 0.5. In v, order 5
    // with 6 rows gives the range from knot 4 to knot 6, 1.0 to 1.5, and its end value goes on to
    // knot 7 outside the range.
    d2.u_knots = {0.0, 0.25, 0.5, 0.75};
    d2.v_knots = {0.0, 0.25, 0.5, 1.0, 1.0, 1.5, 1.5, 1.5, 1.75, 2.5, 2.5};
    int s2 = 0;
    ASSERT_EQ(crbsps(d2, &s2), KI_no_errors);
    expect_textbook(s2, d2, "unclamped, ending in a repeated knot");
    // The far corner is evaluated at the exact end values, while the textbook sum is taken 1e-12
    // inside both, where the half-open spans still give weight to the points.
    expect_near_vec(surface_eval(s2, 0.5, 1.5), textbook_point(d2, 0.5 - 1e-12, 1.5 - 1e-12), 1e-10, "the far corner");
}

// An inner knot repeated order times joins two pieces: taken where they
// meet (for a rational net, weights in one ratio all along), refused with
// KI_curve_break where they do not.
TEST_F(PkTest, BreaksAreTakenWhereThePiecesMeet) {
    // Builds data with a break that is allowed; the refused cases below start from it and spoil
    // one thing each. Order 3 with three knots at 1 splits the six columns into two separate
    // pieces of three.
    auto broken = [](bool rational) {
        SurfaceData d = sheet(3, 2, 6, 3, rational);
        d.u_knots = {0, 0, 0, 1, 1, 1, 2, 2, 2};  // a break at 1: columns 2 and 3 end and start the pieces
        for (int r = 0; r < d.nrows; ++r) {
            // The address of row r, column 2, the last point of the first piece; the next point in
            // the row, column 3, starts the second piece.
            double* c2 = &d.points[static_cast<std::size_t>((r * d.ncols + 2) * d.dimension)];
            double* c3 = c2 + d.dimension;
            for (int k = 0; k < 3; ++k) c3[k] = c2[k];
            // Doubling the weight in each row keeps the two edges alike: a factor common to the
            // whole edge cancels when the weighted sum is divided by the weights.
            if (rational) c3[3] = 2.0 * c2[3];
        }
        return d;
    };
    for (bool rational : {false, true}) {
        const SurfaceData d = broken(rational);
        int s = 0;
        ASSERT_EQ(crbsps(d, &s), KI_no_errors);
        expect_textbook(s, d, rational ? "rational break" : "break");
    }
    // Made after the accepted surfaces above, whose entities and tags would otherwise count as
    // changes.
    SurfaceUntouched untouched;
    SurfaceData apart = broken(false);
    // Number 10 is the y coordinate of row 0, column 3. A gap of 1e-6 m in a single row is enough
    // for the break to be refused.
    apart.points[static_cast<std::size_t>(3 * 3 + 1)] += 1e-6;  // row 0, column 3 moved off column 2
    int s = -7;
    EXPECT_EQ(crbsps(apart, &s), KI_curve_break);
    SurfaceData ratios = broken(true);
    // Number 39 is the weight of row 1, column 3, so that row's ratio becomes 3 while the others
    // stay at 2. The control points still coincide, but between the rows the two edges now run at
    // different speeds and no longer meet at equal v.
    ratios.points[static_cast<std::size_t>((1 * 6 + 3) * 4 + 3)] *= 1.5;  // row 1's weights in another ratio
    EXPECT_EQ(crbsps(ratios, &s), KI_curve_break);
    EXPECT_EQ(s, -7);
    untouched.check("refused breaks");
}

// Every refused B-spline surface: its code, no entity, no tag used, no
// output written. Counts too large never make the layer read the short
// buffers given with them.
TEST_F(PkTest, BadBSplineSurfaceDataGivesCodesAndNoEntity) {
    // The valid data each case starts from: orders 3 and 2, 4 columns, 3 rows, weights, u knots
    // {0, 0, 0, 0.6, 2, 2, 2} and v knots {0, 0, 0.6, 2, 2}.
    const SurfaceData good = sheet(3, 2, 4, 3, true);
    // Doubled in the infinite weight case, where the product overflows to infinity.
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::function<void(SurfaceData&)> spoil;
        int code;
    };
    // Each entry changes one thing, so the code tells which check refused it. Points take four
    // numbers: 3, 7, 11, 15, 19 and 23 are the weights of points 0 to 5, 5 is the y of point 1 and
    // 12 the x of point 3. In the empty range case knots 2 and 4, the ends of the range, are both
    // 1.
    const Case cases[] = {
        {"dimension 2", [](SurfaceData& d) { d.dimension = 2; }, KI_bad_value},
        {"dimension 5", [](SurfaceData& d) { d.dimension = 5; }, KI_bad_value},
        {"order 1", [](SurfaceData& d) { d.order_u = 1; }, KI_bad_order},
        {"order 27", [](SurfaceData& d) { d.order_v = 27; }, KI_bad_order},
        {"fewer columns than the order", [](SurfaceData& d) { d.ncols = 2; }, KI_wrong_count},
        {"negative rows", [](SurfaceData& d) { d.nrows = -3; }, KI_wrong_count},
        {"knot count one short", [](SurfaceData& d) { d.knot_count = 4 + 3 + 3 + 2 - 1; }, KI_wrong_count},
        {"a million by a million", [](SurfaceData& d) { d.ncols = d.nrows = 1000000; }, KI_wrong_count},
        {"columns up to the largest int", [](SurfaceData& d) { d.ncols = std::numeric_limits<int>::max(); d.nrows = 2; },
         KI_wrong_count},
        {"decreasing knot", [](SurfaceData& d) { d.u_knots[4] = 0.2; }, KI_bad_knots},
        {"knot not a number", [](SurfaceData& d) { d.v_knots[2] = kNaN; }, KI_bad_knots},
        {"infinite knot", [](SurfaceData& d) { d.v_knots.back() = std::numeric_limits<double>::infinity(); }, KI_bad_knots},
        {"knots too close to tell apart", [](SurfaceData& d) { d.u_knots[3] = std::nextafter(d.u_knots[4], 0.0); },
         KI_bad_knots},
        {"empty range", [](SurfaceData& d) { d.u_knots = {0, 0, 1, 1, 1, 2, 2}; }, KI_bad_knots},
        {"end knot repeated more than order times", [](SurfaceData& d) { d.u_knots = {0, 0, 0, 0, 1, 1, 1}; },
         KI_bad_multiplicity},
        {"point outside the modelling space", [](SurfaceData& d) { d.points[5] = 500.5; }, KI_bad_position},
        {"point not a number", [](SurfaceData& d) { d.points[12] = kNaN; }, KI_bad_position},
        {"zero weight", [](SurfaceData& d) { d.points[7] = 0.0; }, KI_bad_value},
        {"negative weight", [](SurfaceData& d) { d.points[3] = -1.0; }, KI_bad_value},
        {"weight not a number", [](SurfaceData& d) { d.points[11] = kNaN; }, KI_bad_value},
        {"infinite weight", [huge](SurfaceData& d) { d.points[15] = huge * 2; }, KI_bad_value},
        {"weight above 1e100", [](SurfaceData& d) { d.points[19] = 1.01e100; }, KI_bad_value},
        {"weight below 1e-100", [](SurfaceData& d) { d.points[23] = 0.99e-100; }, KI_bad_value},
    };
    SurfaceUntouched untouched;
    for (const Case& c : cases) {
        // Spoiled on a fresh copy, so one case's damage does not carry over and hide the next
        // check.
        SurfaceData d = good;
        c.spoil(d);
        int s = -7;
        EXPECT_EQ(crbsps(d, &s), c.code) << c.name;
        // The tag still holds the -7 it was given: a refused call leaves the output alone instead
        // of clearing it.
        EXPECT_EQ(s, -7) << c.name;
    }
    int s = -7, state = -7, ifail = -1;
    // Called directly because the helper takes the address from the vector and keeps the state to
    // itself. Here the points are null and the state can be seen to stay at -7.
    CRBSPS(&good.dimension, &good.order_u, &good.order_v, &good.ncols, &good.nrows, nullptr, good.u_knots.data(),
           good.v_knots.data(), &good.knot_count, &state, &s, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(state, -7);
    untouched.check("refused B-spline surfaces");
    SurfaceData counted = good;
    // The right count, 12, is accepted, so the refusal of 11 above was about the number and not
    // about giving one at all. This comes after the check because it makes an entity and takes a
    // tag.
    counted.knot_count = 4 + 3 + 3 + 2;
    EXPECT_EQ(crbsps(counted, &s), KI_no_errors);
}

TEST_F(PkTest, BadAnalyticSurfacesGiveCodesAndNoEntity) {
    // Each stand is bad in a single way: far lies 600 m out along y, and nan has one bad
    // component, which has to be enough for a refusal.
    const Vec at{0.1, 0.2, 0.3}, z{0, 0, 1}, zero{0, 0, 0}, nan{kNaN, 0, 0}, far{0, 600, 0};
    struct Case {
        const char* name;
        std::function<int(int*)> make;
        int code;
    };
    // As each call has one bad argument, the expected code also tells the kind of fault: position
    // for points, vector for axes and normals, value for radii and angles. The cone is given no
    // radius 0 case, since it accepts one.
    const Case cases[] = {
        {"plane origin outside", [&](int* s) { return surface_crplsu(far, z, s); }, KI_bad_position},
        {"plane origin not a number", [&](int* s) { return surface_crplsu(nan, z, s); }, KI_bad_position},
        {"plane zero normal", [&](int* s) { return surface_crplsu(at, zero, s); }, KI_bad_vector},
        {"plane normal not a number", [&](int* s) { return surface_crplsu(at, nan, s); }, KI_bad_vector},
        {"cylinder zero axis", [&](int* s) { return surface_crcysu(at, zero, 0.1, s); }, KI_bad_vector},
        {"cylinder point outside", [&](int* s) { return surface_crcysu(far, z, 0.1, s); }, KI_bad_position},
        {"cylinder radius 0", [&](int* s) { return surface_crcysu(at, z, 0.0, s); }, KI_bad_value},
        {"cylinder radius negative", [&](int* s) { return surface_crcysu(at, z, -0.1, s); }, KI_bad_value},
        {"cylinder radius not a number", [&](int* s) { return surface_crcysu(at, z, kNaN, s); }, KI_bad_value},
        {"cylinder radius above 1000 m", [&](int* s) { return surface_crcysu(at, z, 1000.5, s); }, KI_bad_value},
        {"cone radius negative", [&](int* s) { return crcosu(at, z, -0.1, 0.5, s); }, KI_bad_value},
        {"cone angle 0", [&](int* s) { return crcosu(at, z, 0.1, 0.0, s); }, KI_bad_value},
        {"cone angle pi / 2", [&](int* s) { return crcosu(at, z, 0.1, kPi / 2, s); }, KI_bad_value},
        {"cone angle beyond", [&](int* s) { return crcosu(at, z, 0.1, -2.0, s); }, KI_bad_value},
        {"cone angle not a number", [&](int* s) { return crcosu(at, z, 0.1, kNaN, s); }, KI_bad_value},
        {"cone zero axis", [&](int* s) { return crcosu(at, zero, 0.1, 0.5, s); }, KI_bad_vector},
        {"sphere centre not a number", [&](int* s) { return crspsu(nan, 0.1, s); }, KI_bad_position},
        {"sphere radius 0", [&](int* s) { return crspsu(at, 0.0, s); }, KI_bad_value},
        {"torus minor radius 0", [&](int* s) { return crtosu(at, z, 0.2, 0.0, s); }, KI_bad_value},
        {"torus major radius not a number", [&](int* s) { return crtosu(at, z, kNaN, 0.1, s); }, KI_bad_value},
        {"torus axis not a number", [&](int* s) { return crtosu(at, nan, 0.2, 0.1, s); }, KI_bad_vector},
    };
    SurfaceUntouched untouched;
    for (const Case& c : cases) {
        int s = -7;
        // The function makes the call when it is run here, not when the table is built, so all the
        // creations fall after the starting count was taken.
        EXPECT_EQ(c.make(&s), c.code) << c.name;
        EXPECT_EQ(s, -7) << c.name;
    }
    untouched.check("refused analytic surfaces");
}

TEST_F(PkTest, SurfacesAreEntitiesOfTheirClassAndRollBack) {
    // The plane is made before the roll-back mark and the sphere after it. Swapping these steps
    // would take the plane away too, and the later checks on it would fail.
    int plane = 0;
    ASSERT_EQ(surface_crplsu({0, 0, 0}, {0, 0, 1}, &plane), KI_no_errors);
    EXPECT_EQ(class_of(plane), KI_class_surface);
    int codes[KI_max_entity_codes] = {}, n = 0, ifail = -1;
    ENENTY(&plane, codes, &n, &ifail);
    // The first of the codes written for an entity is its category; the class is asked for
    // separately above.
    EXPECT_EQ(codes[0], KI_category_geometry);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    int sphere = 0;
    ASSERT_EQ(crspsu({0, 0, 0}, 1, &sphere), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    int code = 0;
    // The sphere's tag is used after the roll-back on purpose: it has to be refused as no longer
    // known, while the plane evaluated next still answers.
    surface_eval(sphere, 0, 0, &code);
    EXPECT_EQ(code, KI_bad_tag);
    surface_eval(plane, 0, 0, &code);
    EXPECT_EQ(code, KI_no_errors);

    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    // A point is a live entity, so the refusal is about its class and not about an unknown tag.
    surface_eval(point, 0, 0, &code);
    EXPECT_EQ(code, KI_wrong_class);
    // A parameter that is not a number is refused with a code instead of giving a NaN point. The
    // null output below has a code of its own, on a surface and parameters that are otherwise
    // good.
    surface_eval(plane, kNaN, 0, &code);
    EXPECT_EQ(code, KI_bad_value);
    EXPECT_EQ(pk_layer_eval_surface(plane, 0, 0, nullptr), KI_null_argument);
}

// --- Surfaces made from curves -------------------------------------------------

namespace {

// P turned by angle about the axis through a along the unit k.
Vec turned(const Vec& p, const Vec& a, const Vec& k, double angle) {
    // Rodrigues' rotation formula, applied to the vector from a point on the axis. It holds for a
    // unit k alone. With r along x, k along z and a quarter turn, the cosine and last terms vanish
    // and k x r gives y.
    const Vec r = p - a;
    return a + r * std::cos(angle) + k.cross(r) * std::sin(angle) + k * (k.dot(r) * (1 - std::cos(angle)));
}

// A cubic generator: B-spline data in metres and its textbook point.
struct Generator {
    // Five points and nine knots, one of them inside at 1.25. The range is 0.5 to 2.0, not 0 to 1,
    // so a surface that rescaled its generator's parameter would be caught.
    int order = 4;
    std::vector<double> points = {0.10, 0.00, 0.02, 0.14, 0.03, 0.05, 0.12, 0.05, 0.09, 0.16, 0.08, 0.12, 0.2, 0.1, 0.15};
    std::vector<double> knots = {0.5, 0.5, 0.5, 0.5, 1.25, 2.0, 2.0, 2.0, 2.0};
    int count() const { return static_cast<int>(points.size() / 3); }
    // The ends of the range, by the same rule as for surfaces. They work for any order and point
    // count, which the ruled surface test needs when it replaces both.
    double first() const { return knots[static_cast<std::size_t>(order - 1)]; }
    double last() const { return knots[static_cast<std::size_t>(count())]; }
    Vec at(double t) const {
        Vec p{0, 0, 0};
        for (int i = 0; i < count(); ++i) {
            // At the end of the range basis() is 0 for each point, so the last point is given the
            // whole weight. That is right while the last knot is repeated order times, as it is in
            // the generators used here.
            const double b = t >= last() ? (i == count() - 1 ? 1.0 : 0.0) : basis(knots, i, order - 1, t);
            p = p + Vec{points[static_cast<std::size_t>(3 * i)], points[static_cast<std::size_t>(3 * i + 1)],
                        points[static_cast<std::size_t>(3 * i + 2)]} * b;
        }
        return p;
    }
};

// Makes a new curve entity at each call, so two calls with the same generator give two tags. A
// failed creation is recorded here and the tag stays 0 unless the call wrote it.
int curve_of(const Generator& c) {
    int curve = 0;
    EXPECT_EQ(crbspc(3, c.order, c.count(), c.points, c.knots, &curve), KI_no_errors);
    return curve;
}

// The axis direction need not be of unit length, and the angle is in radians. The generator is a
// tag and is passed unchecked, so tests can hand in surfaces, deleted curves and SP curves.
int crsips(int generator, const Vec& point, const Vec& direction, double angle, int* s) {
    const double p[3] = {point.x, point.y, point.z}, d[3] = {direction.x, direction.y, direction.z};
    int ifail = -1;
    CRSIPS(&generator, p, d, &angle, s, &ifail);
    return ifail;
}

// The vector's length counts here, unlike that of an axis: v = 1 on the surface is the generator
// moved by the whole vector.
int crseps(int generator, const Vec& vector, int* s) {
    const double v[3] = {vector.x, vector.y, vector.z};
    int ifail = -1;
    CRSEPS(&generator, v, s, &ifail);
    return ifail;
}

// The defaults are the one combination that is accepted; the refusal cases replace them one at a
// time. The array holds two tags, so the count of 3 relies on being refused before a third tag is
// read.
int crlfps(int c1, int c2, int* s, int count = 2, int degree = 1, int form = KI_loft_ruled, int conditions = 0) {
    const int curves[2] = {c1, c2};
    int ifail = -1;
    CRLFPS(&count, curves, &degree, &form, &conditions, s, &ifail);
    return ifail;
}

}  // namespace

// u is the generator's own parameter (knots; metres along a line), v the
// angle turned right-handed about the axis; short of a full turn the
// surface ends at the angle.
TEST_F(PkTest, RevolutionTurnsItsGeneratorAboutTheAxis) {
    const Generator c;
    const int bspline = curve_of(c);
    int line = 0;
    ASSERT_EQ(crlicu({0.1, 0.0, 0.0}, {0.0, 0.05, 0.2}, &line), KI_no_errors);
    // The axis misses the origin and its direction is not of unit length, so both the offset and
    // the normalising are tested. The expected points use the unit vector k.
    const Vec a{0.01, -0.02, 0.0}, direction{0.0, 0.5, 2.0};
    const Vec k = direction.unit();
    // The second angle is 2 pi cut to 14 decimals, about 6e-15 short. It has to count as a full
    // turn, while 1.0 gives a surface with an end.
    for (double angle : {2 * kPi, 6.28318530717958, 1.0}) {
        int s = 0, lined = 0;
        ASSERT_EQ(crsips(bspline, a, direction, angle, &s), KI_no_errors);
        ASSERT_EQ(crsips(line, a, direction, angle, &lined), KI_no_errors);
        for (double t : {0.0, 0.3, 0.9, 1.0})
            for (double v : {0.0, 0.4, 1.0}) {
                // t is a fraction of the range: 0 gives u = 0.5 and 1 gives u = 2.0. Both ends are
                // included, which Generator::at allows for.
                const double u = c.first() + t * (c.last() - c.first());
                expect_near_vec(surface_eval(s, u, v), turned(c.at(u), a, k, v), 1e-15, "B-spline generator");
                // A line's parameter is the length along it, so the fraction is scaled by the
                // vector's length, about 0.206 m, and the direction made unit below.
                const double along = t * std::sqrt(0.05 * 0.05 + 0.2 * 0.2);
                const Vec on_line = Vec{0.1, 0, 0} + Vec{0.0, 0.05, 0.2}.unit() * along;
                expect_near_vec(surface_eval(lined, along, v), turned(on_line, a, k, v), 1e-15, "line generator");
            }
        int code = 0;
        // The angle 1.1 lies past the end of the 1 radian surface and is refused there, while the
        // two full turns accept it. The margin of 1e-11 puts the shortened 2 pi on the full-turn
        // side.
        surface_eval(s, c.first(), 1.1, &code);
        EXPECT_EQ(code, angle < 2 * kPi - 1e-11 ? KI_bad_value : KI_no_errors) << angle;
        // In u the surface ends with its generator whatever the angle: 2.01 is past the last knot,
        // 2.0.
        surface_eval(s, c.last() + 0.01, 0.5, &code);
        EXPECT_EQ(code, KI_bad_value) << "outside the generator";
    }
}

// u the generator's parameter, v the part of the vector: g(u) + v vector.
// The surface keeps its own generator.
TEST_F(PkTest, ExtrusionSweepsItsGeneratorAlongTheVector) {
    const Generator c;
    // This curve is deleted once the surfaces are made and before any evaluation, so the
    // comparisons below would fail if the surface still needed it.
    const int bspline = curve_of(c);
    int circle = 0;
    ASSERT_EQ(crcicu({0.05, 0.0, -0.1}, {0, 0, 1}, 0.03, &circle), KI_no_errors);
    const Vec vector{0.02, -0.01, 0.3};
    int s = 0, round = 0;
    ASSERT_EQ(crseps(bspline, vector, &s), KI_no_errors);
    ASSERT_EQ(crseps(circle, vector, &round), KI_no_errors);
    ASSERT_EQ(delent(bspline), KI_no_errors);
    // v takes -0.5 as well, outside the 0 to 1 that the vector spans: the surface goes on beyond
    // both ends of the sweep.
    for (double t : {0.0, 0.25, 0.8, 1.0})
        for (double v : {-0.5, 0.0, 0.5, 1.0}) {
            const double u = c.first() + t * (c.last() - c.first());
            expect_near_vec(surface_eval(s, u, v), c.at(u) + vector * v, 1e-15, "B-spline generator");
            // The circle's parameter is its angle, here from 0 to 6 radians, short of a full turn.
            // Its frame is the world's because its axis is z.
            const double angle = 6 * t;
            expect_near_vec(surface_eval(round, angle, v),
                        Vec{0.05 + 0.03 * std::cos(angle), 0.03 * std::sin(angle), -0.1} + vector * v, 1e-15,
                        "circle generator");
        }
}

// u runs in step with both curves' parameters over their ranges, v from the
// first curve to the second: (1 - v) c1 + v c2, whatever their degrees,
// knots and ranges.
TEST_F(PkTest, RuledSurfaceJoinsTwoCurvesInStep) {
    // The two curves differ in degree (3 and 2), in point count (5 and 6) and in range (0.5 to 2
    // and -1 to 3), so the layer has to bring them to common knots before it can join them.
    const Generator c1;
    Generator c2;
    c2.order = 3;
    c2.points = {0.0, 0.3, 0.0, 0.05, 0.32, 0.1, 0.1, 0.29, 0.04, 0.2, 0.35, 0.08, 0.25, 0.3, 0.0, 0.3, 0.31, 0.05};
    c2.knots = {-1, -1, -1, 0.0, 0.2, 0.9, 3, 3, 3};
    int s = 0, with_line = 0, line = 0;
    ASSERT_EQ(crlicu({0.0, -0.1, 0.0}, {0.3, 0.0, 0.1}, &line), KI_no_errors);
    ASSERT_EQ(crlfps(curve_of(c1), curve_of(c2), &s), KI_no_errors);
    // Here the B-spline curve comes first, so it lies at v = 0 and the line at v = 1.
    ASSERT_EQ(crlfps(curve_of(c2), line, &with_line), KI_no_errors);
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0})
        for (double v : {0.0, 0.3, 1.0}) {
            // Equal fractions of the two ranges belong together: u = 0.37 is 1.055 on the first
            // curve and 0.48 on the second.
            const Vec p1 = c1.at(c1.first() + u * (c1.last() - c1.first()));
            const Vec p2 = c2.at(c2.first() + u * (c2.last() - c2.first()));
            expect_near_vec(surface_eval(s, u, v), p1 * (1 - v) + p2 * v, 1e-14, "two B-spline curves");
            // The line's range is its whole length, so the fraction u of it is the start plus u
            // times the full vector.
            const Vec on_line = Vec{0.0, -0.1, 0.0} + Vec{0.3, 0.0, 0.1} * u;
            expect_near_vec(surface_eval(with_line, u, v), p2 * (1 - v) + on_line * v, 1e-14, "a B-spline curve and a line");
        }
}

TEST_F(PkTest, BadSweptSurfacesGiveCodesAndNoEntity) {
    const int curve = curve_of(Generator());
    int plane = 0, dead = 0, sp = 0;
    // The tags the bad cases need: a live entity of the wrong class, a tag that was once a curve,
    // and an SP curve. All are made before the starting count is taken.
    ASSERT_EQ(surface_crplsu({0, 0, 0}, {0, 0, 1}, &plane), KI_no_errors);
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.1, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);
    {
        // Makes the SP curve on the plane: two points in (u, v), order 2, so a straight piece from
        // (0, 0) to (1, 1). The call returns its results as a list, from which the first tag is
        // taken.
        const int dimension = 2, order = 2, count = 2, knot_count = 0, split = 1;
        const double uv[] = {0, 0, 1, 1}, knots[] = {0, 0, 1, 1};
        int n = 0, list = 0, ifail = -1;
        CRSPCU(&plane, &dimension, &order, &count, uv, knots, &knot_count, &split, &n, &list, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        sp = values_of(list)[0];
    }
    // The point lies at 501 m, just past the modelling space, so the limit itself is tested and
    // not some far value.
    const Vec a{0, 0, 0}, z{0, 0, 1}, zero{0, 0, 0}, far{0, 0, 501};
    struct Case {
        const char* name;
        std::function<int(int*)> make;
        int code;
    };
    // The revolution by 2 pi + 1e-9 sets the other side of the full-turn margin: an excess that
    // small is already refused. The loft cases give the arguments in the helper's order: count,
    // degree, form, conditions.
    const Case cases[] = {
        {"revolution about a zero axis", [&](int* s) { return crsips(curve, a, zero, 1.0, s); }, KI_bad_vector},
        {"revolution axis outside", [&](int* s) { return crsips(curve, far, z, 1.0, s); }, KI_bad_position},
        {"revolution by 0", [&](int* s) { return crsips(curve, a, z, 0.0, s); }, KI_bad_value},
        {"revolution by a negative angle", [&](int* s) { return crsips(curve, a, z, -1.0, s); }, KI_bad_value},
        {"revolution past a full turn", [&](int* s) { return crsips(curve, a, z, 2 * kPi + 1e-9, s); }, KI_bad_value},
        {"revolution by an angle not a number", [&](int* s) { return crsips(curve, a, z, kNaN, s); }, KI_bad_value},
        {"revolution of a surface", [&](int* s) { return crsips(plane, a, z, 1.0, s); }, KI_wrong_class},
        {"revolution of a deleted curve", [&](int* s) { return crsips(dead, a, z, 1.0, s); }, KI_bad_tag},
        {"revolution of an SP curve", [&](int* s) { return crsips(sp, a, z, 1.0, s); }, KI_wrong_curve_type},
        {"extrusion along nothing", [&](int* s) { return crseps(curve, zero, s); }, KI_bad_vector},
        {"extrusion along NaN", [&](int* s) { return crseps(curve, Vec{kNaN, 0, 1}, s); }, KI_bad_vector},
        {"extrusion past 1000 m", [&](int* s) { return crseps(curve, Vec{0, 0, 1000.5}, s); }, KI_bad_value},
        {"extrusion of an SP curve", [&](int* s) { return crseps(sp, z, s); }, KI_wrong_curve_type},
        {"loft of three", [&](int* s) { return crlfps(curve, curve, s, 3); }, KI_bad_token},
        {"loft of degree 2", [&](int* s) { return crlfps(curve, curve, s, 2, 2); }, KI_bad_token},
        {"loft of another form", [&](int* s) { return crlfps(curve, curve, s, 2, 1, 13712); }, KI_bad_token},
        {"loft with conditions", [&](int* s) { return crlfps(curve, curve, s, 2, 1, KI_loft_ruled, 1); }, KI_bad_token},
        {"loft to a surface", [&](int* s) { return crlfps(curve, plane, s); }, KI_wrong_class},
        {"loft to an SP curve", [&](int* s) { return crlfps(sp, curve, s); }, KI_wrong_curve_type},
    };
    SurfaceUntouched untouched;
    for (const Case& c : cases) {
        int s = -7;
        EXPECT_EQ(c.make(&s), c.code) << c.name;
        EXPECT_EQ(s, -7) << c.name;
    }
    untouched.check("refused swept surfaces");
}

// --- Surface fixes --------------------------------------------------------------

// The option and result structures lie as the callers fill and read them.
static_assert(offsetof(PK_SURF_fix_self_int_o_t, token_a) == 4, "");
// Checked at compile time: a member added, removed or reordered stops the build here, before
// callers and layer could read each other's fields at the wrong places.
static_assert(offsetof(PK_SURF_fix_self_int_o_t, logical_a) == 8, "");
static_assert(offsetof(PK_SURF_fix_self_int_o_t, token_b) == 12, "");
static_assert(offsetof(PK_SURF_fix_self_int_o_t, tolerance) == 16, "");
static_assert(offsetof(PK_SURF_fix_self_int_o_t, logical_b) == 24, "");
// The reserved part starts at 32 and the whole is 48 bytes, so it takes up 16. The size matters as
// well as the offsets, since callers allocate the structure themselves.
static_assert(offsetof(PK_SURF_fix_self_int_o_t, reserved) == 32 && sizeof(PK_SURF_fix_self_int_o_t) == 48, "");
// The array pointer follows a count and starts on an 8-byte boundary. The status at 16 holds for
// 8-byte pointers; with 4-byte ones the assertion would fail.
static_assert(offsetof(PK_SURF_fix_self_int_r_t, surfs) == 8 && offsetof(PK_SURF_fix_self_int_r_t, status) == 16, "");
static_assert(offsetof(PK_SURF_fix_degens_o_t, tolerance) == 8 && sizeof(PK_SURF_fix_degens_o_t) == 56, "");
static_assert(offsetof(PK_SURF_self_ints_r_t, self_ints) == 8 && offsetof(PK_SURF_degens_r_t, degens) == 8, "");
static_assert(offsetof(PK_SURF_fix_degens_r_t, surface) == 0, "");

namespace {

// Options as the callers fill them.
PK_SURF_find_degens_o_t find_options() { return {1}; }
PK_SURF_fix_self_int_o_t self_int_options() {
    // The braces zero the whole structure first, so the second logical and the reserved part are 0
    // without being named.
    PK_SURF_fix_self_int_o_t o = {};
    o.o_t_version = 1;
    o.token_a = 24020;
    o.logical_a = 1;
    o.token_b = 24050;
    o.tolerance = 1e-5;
    return o;
}
PK_SURF_fix_degens_o_t degen_options() {
    PK_SURF_fix_degens_o_t o = {};
    o.o_t_version = 1;
    o.tolerance = 1e-5;
    return o;
}

// A sheet whose columns 0 and 1 coincide, and rows 2 and 3 too.
SurfaceData repeated_lines() {
    // Column 1 is put on column 0 with offsets of 0, 1e-9 and 2e-9 m in x, y and z, so the lines
    // coincide within about 2.2e-9 m but not exactly. Row 3 is an exact copy of row 2. Both kinds
    // have to be found.
    SurfaceData d = sheet(3, 2, 6, 5, false);
    for (int r = 0; r < d.nrows; ++r)
        for (int k = 0; k < 3; ++k)
            d.points[static_cast<std::size_t>((r * d.ncols + 1) * 3 + k)] =
                d.points[static_cast<std::size_t>((r * d.ncols) * 3 + k)] + 1e-9 * k;
    for (int c = 0; c < d.ncols; ++c)
        for (int k = 0; k < 3; ++k)
            d.points[static_cast<std::size_t>((3 * d.ncols + c) * 3 + k)] =
                d.points[static_cast<std::size_t>((2 * d.ncols + c) * 3 + k)];
    return d;
}

}  // namespace

TEST_F(PkTest, NoSurfaceHasSelfIntersections) {
    int plane = 0, sheet_surface = 0;
    // The sheet has repeated control lines. Those are degeneracies and not self-intersections, so
    // it has to come out as empty as the plane.
    ASSERT_EQ(surface_crplsu({0, 0, 0}, {0, 0, 1}, &plane), KI_no_errors);
    ASSERT_EQ(crbsps(repeated_lines(), &sheet_surface), KI_no_errors);
    for (int s : {plane, sheet_surface}) {
        const PK_SURF_find_self_int_o_t options = {1};
        // The count starts at -1, so the 0 checked below was written by the call.
        PK_SURF_self_ints_r_t found = {-1, nullptr};
        ASSERT_EQ(PK_SURF_find_self_int(s, &options, &found), KI_no_errors);
        EXPECT_EQ(found.n_self_ints, 0);
        EXPECT_EQ(found.self_ints, nullptr);
        const PK_SURF_fix_self_int_o_t fix_options = self_int_options();
        PK_SURF_fix_self_int_r_t fixed = {-1, nullptr, -1};
        const long entities = pk_layer_live_entities();
        // With nothing to repair the fix succeeds, gives no surfaces and makes no entity; callers
        // have to take an empty answer to mean that the old surface stays in use.
        ASSERT_EQ(PK_SURF_fix_self_int(s, &found, &fix_options, &fixed), KI_no_errors);
        EXPECT_EQ(fixed.n_surfs, 0);
        EXPECT_EQ(fixed.status, 0);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        // Releasing an empty result is no error, so callers can release without looking at the
        // count first.
        EXPECT_EQ(PK_SURF_self_ints_f(&found), KI_no_errors);
    }
}

// A cubic Bezier sheet along the nodal cubic x = t^2 - 1, z = t^3 - t
// (t from -1.5 to 1.5, in centimetres), drawn 2 cm along y: the curve
// crosses itself at t = -1 and 1, so the sheet cuts itself along x = z = 0.
// The find gives that line; the layer cannot repair it.
TEST_F(PkTest, ASheetThatCutsItselfHasASelfIntersectionTheFixCannotRepair) {
    // Order 2 and two rows in v come from the defaults, as does the dimension of 3; the u
    // direction alone is changed.
    SurfaceData d;
    d.order_u = 4;
    d.ncols = 4;
    // The Bezier points follow from the end values and a third of the end slopes. With t = 3 s -
    // 1.5, x starts at 1.25 with slope -9, so the next is 1.25 - 3 = -1.75; z starts at -1.875
    // with slope 17.25, so the next is 3.875. The crossing lies at s = 1 / 6 and 5 / 6.
    const double x[4] = {1.25, -1.75, -1.75, 1.25}, z[4] = {-1.875, 3.875, -3.875, 1.875};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            d.points.push_back(0.01 * x[c]);
            d.points.push_back(0.02 * r);
            d.points.push_back(0.01 * z[c]);
        }
    d.u_knots = {0, 0, 0, 0, 1, 1, 1, 1};
    d.v_knots = {0, 0, 1, 1};
    int s = 0;
    ASSERT_EQ(crbsps(d, &s), KI_no_errors);
    const PK_SURF_find_self_int_o_t options = {1};
    PK_SURF_self_ints_r_t found = {-1, nullptr};
    ASSERT_EQ(PK_SURF_find_self_int(s, &options, &found), KI_no_errors);
    // The cut is a whole line but is reported once, by a single position.
    ASSERT_EQ(found.n_self_ints, 1);
    ASSERT_NE(found.self_ints, nullptr);
    // Which point of the line is given is left open: x and z have to be 0, while y may lie
    // anywhere along the 2 cm.
    EXPECT_NEAR(found.self_ints[0].position[0], 0.0, 1e-6);
    EXPECT_NEAR(found.self_ints[0].position[2], 0.0, 1e-6);
    EXPECT_GE(found.self_ints[0].position[1], -1e-9);
    EXPECT_LE(found.self_ints[0].position[1], 0.02 + 1e-9);

    const PK_SURF_fix_self_int_o_t fix_options = self_int_options();
    PK_SURF_fix_self_int_r_t fixed = {-1, nullptr, -1};
    const long entities = pk_layer_live_entities();
    // The refusal has to leave the entity count as it was. The findings stay the caller's to
    // release, which is done next.
    EXPECT_EQ(PK_SURF_fix_self_int(s, &found, &fix_options, &fixed), KI_fix_failed);
    EXPECT_EQ(pk_layer_live_entities(), entities);
    EXPECT_EQ(PK_SURF_self_ints_f(&found), KI_no_errors);
    // Releasing also clears the structure, so no pointer to the released array stays behind in it.
    EXPECT_EQ(found.n_self_ints, 0);
    EXPECT_EQ(found.self_ints, nullptr);
}

// Repeated control lines are the degeneracies; the fix moves them apart
// into a new surface within half the tolerance of the old one at the same
// parameters, with none left; the old surface stays.
TEST_F(PkTest, RepeatedControlLinesAreDegeneraciesTheFixMovesApart) {
    const SurfaceData d = repeated_lines();
    int s = 0;
    ASSERT_EQ(crbsps(d, &s), KI_no_errors);
    const PK_SURF_find_degens_o_t options = find_options();
    PK_SURF_degens_r_t found = {-1, nullptr};
    ASSERT_EQ(PK_SURF_find_degens(s, &options, &found), KI_no_errors);
    ASSERT_EQ(found.n_degens, 2);
    // Direction 1 is u (columns) and 2 is v (rows). The index counts from 0 and names the second
    // line of a pair: 1 for columns 0 and 1, 3 for rows 2 and 3.
    EXPECT_EQ(found.degens[0].direction, 1);
    EXPECT_EQ(found.degens[0].index, 1);
    EXPECT_EQ(found.degens[1].direction, 2);
    EXPECT_EQ(found.degens[1].index, 3);
    // The two findings share one block that the layer holds until the release function is called.
    EXPECT_EQ(pk_layer_live_blocks(), 1);

    const PK_SURF_fix_degens_o_t fix_options = degen_options();
    PK_SURF_fix_degens_r_t fixed = {-1};
    ASSERT_EQ(PK_SURF_fix_degens(s, &found, &fix_options, &fixed), KI_no_errors);
    // A real repair gives a new tag; the same tag coming back would mean that there was nothing to
    // part.
    ASSERT_NE(fixed.surface, s);
    EXPECT_EQ(class_of(fixed.surface), KI_class_surface);
    EXPECT_EQ(PK_SURF_degens_f(&found), KI_no_errors);
    EXPECT_EQ(found.n_degens, 0);
    EXPECT_EQ(found.degens, nullptr);

    double largest = 0.0;
    for (double u : inside(d.u_knots, d.order_u, d.ncols))
        for (double v : inside(d.v_knots, d.order_v, d.nrows)) {
            const Vec moved = surface_eval(fixed.surface, u, v) - surface_eval(s, u, v);
            // The largest distance over 49 parameter pairs, between points at the same u and v, so
            // a shift along the surface counts as much as one away from it.
            largest = std::max(largest, std::sqrt(moved.dot(moved)));
        }
    EXPECT_LE(largest, fix_options.tolerance / 2);
    // The lower bound shows that the fix did something: a plain copy would give 0 and pass the
    // upper bound.
    EXPECT_GT(largest, 1e-8);
    expect_near_vec(surface_eval(fixed.surface, 0, 0), surface_eval(s, 0, 0), 1e-15, "the first corner stays");
    expect_textbook(s, d, "the old surface stays");
    PK_SURF_degens_r_t again = {-1, nullptr};
    ASSERT_EQ(PK_SURF_find_degens(fixed.surface, &options, &again), KI_no_errors);
    EXPECT_EQ(again.n_degens, 0);
}

// Lines that are merely close and analytic surfaces have no degeneracy;
// their fix gives the surface itself.
TEST_F(PkTest, OtherSurfacesHaveNoDegeneracies) {
    SurfaceData apart = repeated_lines();
    // A single point is enough to keep two columns apart, though the other rows still coincide.
    // With the 2.2e-9 m pair counted as repeated, the limit for coinciding lies between the two
    // distances.
    apart.points[3] += 2e-8;  // row 0, column 1: 2e-8 m off column 0
    // Lifts the z of the whole of row 3 by 1 mm, which takes away the second degeneracy.
    for (int c = 0; c < apart.ncols; ++c) apart.points[static_cast<std::size_t>((3 * apart.ncols + c) * 3 + 2)] += 1e-3;
    int surfaces[3] = {};
    ASSERT_EQ(crbsps(apart, &surfaces[0]), KI_no_errors);
    ASSERT_EQ(crspsu({0, 0, 0}, 1, &surfaces[1]), KI_no_errors);
    ASSERT_EQ(surface_crcysu({0, 0, 0}, {1, 0, 0}, 1, &surfaces[2]), KI_no_errors);
    const PK_SURF_find_degens_o_t options = find_options();
    const PK_SURF_fix_degens_o_t fix_options = degen_options();
    for (int s : surfaces) {
        PK_SURF_degens_r_t found = {-1, nullptr};
        ASSERT_EQ(PK_SURF_find_degens(s, &options, &found), KI_no_errors);
        EXPECT_EQ(found.n_degens, 0) << s;
        EXPECT_EQ(found.degens, nullptr);
        PK_SURF_fix_degens_r_t fixed = {-1};
        const long entities = pk_layer_live_entities();
        ASSERT_EQ(PK_SURF_fix_degens(s, &found, &fix_options, &fixed), KI_no_errors);
        // With nothing found the same tag comes back and no copy is made, so callers must not
        // delete the old surface without comparing the two tags.
        EXPECT_EQ(fixed.surface, s);
        EXPECT_EQ(pk_layer_live_entities(), entities);
    }
}

// A fix that cannot move the lines apart makes nothing: every line of a
// direction on one another, or a tolerance too small to part them.
TEST_F(PkTest, DegeneracyFixThatCannotPartTheLinesFails) {
    // With both columns equal there is no distinct neighbour in that direction to move a line
    // towards, so the ordinary tolerance of 1e-5 does not help either.
    SurfaceData collapsed = sheet(2, 2, 2, 3, false);  // two columns, on one another in every row
    for (int r = 0; r < collapsed.nrows; ++r)
        for (int k = 0; k < 3; ++k)
            collapsed.points[static_cast<std::size_t>((r * 2 + 1) * 3 + k)] =
                collapsed.points[static_cast<std::size_t>(r * 2 * 3 + k)];
    int flat = 0, repeated = 0;
    ASSERT_EQ(crbsps(collapsed, &flat), KI_no_errors);
    ASSERT_EQ(crbsps(repeated_lines(), &repeated), KI_no_errors);
    const PK_SURF_find_degens_o_t options = find_options();
    PK_SURF_fix_degens_o_t fine = degen_options();
    fine.tolerance = 2e-8;  // parts the lines by 5e-9 m: they still coincide
    struct Case {
        int surface;
        PK_SURF_fix_degens_o_t fix_options;
        int code;
    };
    // The two reasons for failing share one code: the first case has a good tolerance and hopeless
    // lines, the second has lines that can be parted and a tolerance that is too fine.
    const Case cases[] = {{flat, degen_options(), KI_fix_failed}, {repeated, fine, KI_fix_failed}};
    const long entities = pk_layer_live_entities();
    for (const Case& c : cases) {
        PK_SURF_degens_r_t found = {-1, nullptr};
        ASSERT_EQ(PK_SURF_find_degens(c.surface, &options, &found), KI_no_errors);
        EXPECT_GE(found.n_degens, 1);
        PK_SURF_fix_degens_r_t fixed = {-1};
        EXPECT_EQ(PK_SURF_fix_degens(c.surface, &found, &c.fix_options, &fixed), c.code);
        // A failed fix leaves its output alone, so the -1 stays; the findings still have to be
        // released.
        EXPECT_EQ(fixed.surface, -1);
        EXPECT_EQ(PK_SURF_degens_f(&found), KI_no_errors);
    }
    PK_SURF_fix_degens_o_t zero = degen_options();
    zero.tolerance = 0.0;
    PK_SURF_degens_r_t none = {0, nullptr};
    PK_SURF_fix_degens_r_t fixed = {-1};
    // The tolerance is checked even though no degeneracy is passed in, so a bad value does not
    // slip through by way of the answer that gives the surface itself.
    EXPECT_EQ(PK_SURF_fix_degens(repeated, &none, &zero, &fixed), KI_bad_value);
    EXPECT_EQ(pk_layer_live_entities(), entities);
}

TEST_F(PkTest, SurfaceFixesRefuseBadArguments) {
    int plane = 0, point = 0;
    ASSERT_EQ(surface_crplsu({0, 0, 0}, {0, 0, 1}, &plane), KI_no_errors);
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    const PK_SURF_find_degens_o_t good = find_options();
    const PK_SURF_find_self_int_o_t self_int_find = {1};
    // Both results start at -1, and the checks below show that a refused call writes nothing into
    // them, not even an empty count.
    PK_SURF_degens_r_t found = {-1, nullptr};
    PK_SURF_self_ints_r_t ints = {-1, nullptr};
    EXPECT_EQ(PK_SURF_find_degens(point, &good, &found), KI_wrong_class);
    EXPECT_EQ(PK_SURF_find_self_int(12345, &self_int_find, &ints), KI_bad_tag);
    EXPECT_EQ(PK_SURF_find_degens(plane, nullptr, &found), KI_null_argument);
    EXPECT_EQ(found.n_degens, -1);
    EXPECT_EQ(ints.n_self_ints, -1);
    PK_SURF_fix_degens_r_t fixed = {-1};
    // Two things are wrong here, the class of the entity and the missing options. The expected
    // code shows that null arguments are looked at first.
    EXPECT_EQ(PK_SURF_fix_degens(point, &found, nullptr, &fixed), KI_null_argument);
    EXPECT_EQ(fixed.surface, -1);
    // Arrays the layer did not hand out are not released.
    PK_SURF_degen_t own[1] = {{1, 1}};
    // The array lives on the stack, so freeing it would corrupt memory. The release has to know
    // which blocks it gave out and refuse this one with a code.
    PK_SURF_degens_r_t foreign = {1, own};
    EXPECT_EQ(PK_SURF_degens_f(&foreign), KI_unknown_block);
    EXPECT_EQ(PK_SURF_degens_f(nullptr), KI_null_argument);
}
