// Sheet bodies of one face: the whole of a bounded surface (CRBYGE), and a
// surface trimmed by loops of curves (CRTSFA) with the state of the face
// made: exact areas, valid faces, each fault's state, bad input, roll-back.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "pk_body_test_support.h"
#include "pk_curve_test_support.h"
#include "pk_test_support.h"
#include "support/test_constants.h"

namespace {

using namespace pk_test;
using pk_layer::TopologyData;

class PkSheetsTest : public PkTest {};


// The normal need not have length 1: one test passes (0, 0, -2).
int crplsu(const Xyz& origin, const Xyz& normal) {
    int surface = 0, ifail = -1;
    CRPLSU(origin.data(), normal.data(), &surface, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return surface;
}

int crcysu(const Xyz& point, const Xyz& axis, double radius) {
    int surface = 0, ifail = -1;
    CRCYSU(point.data(), axis.data(), &radius, &surface, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return surface;
}

// All outputs start at -1, so a test can tell an output the call left alone from one it wrote,
// even if it wrote 0.
struct Sheet {
    int ifail = -1;
    int body = -1, face = -1, shell = -1;
};

// The call takes its arguments by address and gives back face, shell and body in that order. The
// option defaults to 0, the value the sheets here are made with; 1 is refused.
Sheet crbyge(int surface, int option = 0) {
    Sheet sheet;
    CRBYGE(&surface, &option, &sheet.face, &sheet.shell, &sheet.body, &sheet.ifail);
    return sheet;
}

// Here -1 and 0 mean different things. An error leaves body and state at -1, while loops too small
// for a face give no error, a state, and 0 for body and face.
struct Trimmed {
    int ifail = -1;
    int body = -1, face = -1, state = -1;
};

// The defaults form a set the call accepts. A test of a bad argument changes one field and leaves
// the others, so the code it gets can only come from that field. Both tolerances are in metres:
// 1e-5 is 0.01 mm.
struct TrimArguments {
    int option = 1;
    double etol = 1e-5, ftol = 1e-5;
    int check = 1, mode = 16303;
};

// Passing the addresses of a temporary's fields is fine, since the default argument lives until
// the call has returned.
Trimmed crtsfa(int surface, int loops, const TrimArguments& a = TrimArguments()) {
    Trimmed made;
    CRTSFA(&surface, &a.option, &loops, &a.etol, &a.ftol, &a.check, &a.mode, &made.body, &made.face, &made.state,
           &made.ifail);
    return made;
}

// A straight SP curve from (u0, v0) to (u1, v1) in the surface's (u, v).
int uv_line(int surface, double u0, double v0, double u1, double v1) {
    // Two poles of order 2 make a straight segment. The doubled end knots fix its ends, so
    // parameter 0 lies at (u0, v0) and 1 at (u1, v1).
    const double points[4] = {u0, v0, u1, v1}, knots[4] = {0, 0, 1, 1};
    int dimension = 2, order = 2, count = 2, knot_count = 0, split = 1, n = 0, list = 0, ifail = -1;
    CRSPCU(&surface, &dimension, &order, &count, points, knots, &knot_count, &split, &n, &list, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    // The call hands over its curves in a list. The tag is read out first and the list then
    // deleted, so that only the curve stays behind and the counts of live entities are not
    // disturbed by helper lists.
    const std::vector<int> curves = values_of(list);
    EXPECT_EQ(delent(list), KI_no_errors);
    return curves.empty() ? 0 : curves[0];
}

// The SP lines round a polygon of (u, v) corners, closed back to the first.
std::vector<int> uv_polygon(int surface, const std::vector<std::pair<double, double>>& corners) {
    std::vector<int> curves;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The index wraps round: for four corners the last side has i = 3 and ends at corner 4 % 4
        // = 0.
        const auto& b = corners[(i + 1) % corners.size()];
        curves.push_back(uv_line(surface, a.first, a.second, b.first, b.second));
    }
    return curves;
}

// A tag list of tag lists.
int loop_lists(const std::vector<std::vector<int>>& loops) {
    std::vector<int> lists;
    // One list is made for each loop and one more around them, so a single loop costs two live
    // entities. Tests that count entities have to allow for this.
    for (const std::vector<int>& loop : loops) lists.push_back(list_of(KI_class_tag_list, loop));
    return list_of(KI_class_tag_list, lists);
}

// The body's completed shape.
std::shared_ptr<const pk_layer::CompletedBody> shape_of(int body) {
    // Stays null when the completion fails, so each user of the pointer has to test it.
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    return completed;
}

// Area in square metres.
double sheet_area_of(int body) {
    const auto completed = shape_of(body);
    // Not a number compares false with everything, so a body without a shape fails whatever area
    // the caller expects.
    if (!completed) return kNaN;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(completed->shape, props);
    // The shape is in millimetres and its area in square millimetres; a square metre is 1e6 of
    // them.
    return props.Mass() / 1e6;
}

bool valid(int body) {
    const auto completed = shape_of(body);
    // A body that cannot be completed counts as not valid, and the checker is then not run at all.
    return completed && BRepCheck_Analyzer(completed->shape).IsValid();
}

int class_of_topology(int tag) {
    const TopologyData* found = nullptr;
    // Gives 0 for a tag that names no topology, so a comparison with a class fails without a check
    // of its own in the caller.
    return pk_layer::find_topology(tag, &found) == KI_no_errors ? found->cls : 0;
}

int sheet_body_type(int body) {
    const TopologyData* found = nullptr;
    // Both an unknown body and one without extras give 0 in place of a type.
    if (pk_layer::find_body(body, &found) != KI_no_errors || !found->extras) return 0;
    return found->extras->body_type;
}

// --- CRBYGE ---------------------------------------------------------------------

TEST_F(PkSheetsTest, ASheetCoversTheWholeOfABoundedSurface) {
    struct Case {
        const char* what;
        int surface;
        double area;  // square metres
    };
    int surface = 0, ifail = -1, circle = 0;
    // With these sizes the sphere has 4 pi x 0.0625, about 0.785, and the torus 4 pi^2 x 0.5 x
    // 0.125, about 2.467 square metres.
    const double centre[3] = {0.1, 0.2, 0.3}, radius = 0.25, major = 0.5, minor = 0.125;
    const double axis_point[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, vector[3] = {0, 0, 0.4};
    std::vector<Case> cases;
    CRSPSU(centre, &radius, &surface, &ifail);
    cases.push_back({"sphere", surface, 4 * kPi * radius * radius});
    CRTOSU(axis_point, axis, &major, &minor, &surface, &ifail);
    cases.push_back({"torus", surface, 4 * kPi * kPi * major * minor});
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, 0.2, &circle), KI_no_errors);
    CRSEPS(&circle, vector, &surface, &ifail);
    // The circle's circumference, 2 pi x 0.2, times the height of 0.4 gives about 0.503 square
    // metres. The ends are not closed by discs, so only the wall counts.
    cases.push_back({"extruded circle", surface, 2 * kPi * 0.2 * 0.4});
    // A flat B-spline patch, 0.3 by 0.2.
    const double corners[12] = {0, 0, 0, 0.3, 0, 0, 0, 0.2, 0, 0.3, 0.2, 0};
    // One knot vector serves both directions, as the patch has two poles of order 2 each way.
    const double knots[4] = {0, 0, 1, 1};
    int dimension = 3, order = 2, columns = 2, rows = 2, knot_count = 0, state = 0;
    CRBSPS(&dimension, &order, &order, &columns, &rows, corners, knots, knots, &knot_count, &state, &surface, &ifail);
    cases.push_back({"flat B-spline patch", surface, 0.06});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sheet sheet = crbyge(c.surface);
        ASSERT_EQ(sheet.ifail, KI_no_errors);
        EXPECT_EQ(sheet_body_type(sheet.body), KI_body_sheet);
        EXPECT_EQ(class_of_topology(sheet.face), KI_class_face);
        EXPECT_EQ(class_of_topology(sheet.shell), KI_class_shell);
        EXPECT_TRUE(valid(sheet.body));
        // The allowance is relative, a billionth of the area, so the same strictness applies to
        // the small patch and to the large torus.
        EXPECT_NEAR(sheet_area_of(sheet.body), c.area, 1e-9 * c.area);
    }
}

TEST_F(PkSheetsTest, AnUnboundedSurfaceGivesNoSheet) {
    int line_curve = 0, surface = 0, ifail = -1;
    const double point[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, radius = 0.1, angle = 0.3, vector[3] = {0, 0, 1};
    const double axis_point[3] = {1, 0, 0};
    ASSERT_EQ(crlicu({0.2, 0, 0}, {0, 0, 1}, &line_curve), KI_no_errors);
    // A plane has no end in either direction. A cylinder closes round its axis but has no end
    // along it, which is enough to be refused.
    std::vector<int> unbounded = {crplsu({0, 0, 0}, {0, 0, 1}), crcysu({0, 0, 0}, {0, 0, 1}, 0.1)};
    CRCOSU(point, axis, &radius, &angle, &surface, &ifail);
    unbounded.push_back(surface);
    CRSEPS(&line_curve, vector, &surface, &ifail);
    unbounded.push_back(surface);
    // Even a whole turn does not bound the surface: the line runs parallel to the axis, so the
    // result is closed round the axis and still endless along it.
    const double turn = 2 * kPi;
    CRSIPS(&line_curve, axis_point, axis, &turn, &surface, &ifail);
    unbounded.push_back(surface);
    // Counted after the surfaces are made, so the comparison at the end sees only what the refused
    // calls might have left behind.
    const long live = pk_layer::session().live_entities();
    for (int s : unbounded) {
        const Sheet sheet = crbyge(s);
        EXPECT_EQ(sheet.ifail, KI_unbounded_surface);
        EXPECT_EQ(sheet.body, -1);
    }
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

TEST_F(PkSheetsTest, ASheetOfASurfaceNeedsASurfaceAndOptionZero) {
    int sphere = 0, ifail = -1, curve = 0;
    const double centre[3] = {0, 0, 0}, radius = 1;
    CRSPSU(centre, &radius, &sphere, &ifail);
    ASSERT_EQ(crlicu({0, 0, 0}, {1, 0, 0}, &curve), KI_no_errors);
    const long live = pk_layer::session().live_entities();
    // The surface is a good one here, so the code comes from the option alone.
    EXPECT_EQ(crbyge(sphere, 1).ifail, KI_bad_token);
    EXPECT_EQ(crbyge(curve).ifail, KI_wrong_class);
    EXPECT_EQ(crbyge(77777).ifail, KI_bad_tag);
    int face = 0, shell = 0, option = 0;
    // Only the pointer for the body is null. The call must notice it before it makes anything, or
    // the count below would rise.
    CRBYGE(&sphere, &option, &face, &shell, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

// --- CRTSFA ---------------------------------------------------------------------

TEST_F(PkSheetsTest, ASquareOfUvLinesOnAPlaneIsAValidFace) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    // The square measures 0.2 by 0.3 m, which gives the 0.06 square metres expected below.
    const std::vector<int> sides = uv_polygon(plane, {{0, 0}, {0.2, 0}, {0.2, 0.3}, {0, 0.3}});
    // The same sides trimmed to their intervals, as the per-face caller
    // hands them over.
    std::vector<int> trimmed;
    for (int side : sides) {
        double t0 = 0.0, t1 = 0.0;
        int part = 0;
        // Asks each side for its own parameter interval and trims it to exactly that, so the curve
        // handed over is of another kind but has the same shape.
        ASSERT_EQ(encupa(side, &t0, &t1), KI_no_errors);
        ASSERT_EQ(crtrcu(side, t0, t1, &part), KI_no_errors);
        trimmed.push_back(part);
    }
    // Both loops bound the same region of the same plane and have to give the same state and area,
    // each with a body of its own.
    for (const std::vector<int>& loop : {sides, trimmed}) {
        const Trimmed made = crtsfa(plane, loop_lists({loop}));
        ASSERT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, KI_face_ok);
        EXPECT_EQ(sheet_body_type(made.body), KI_body_sheet);
        EXPECT_EQ(class_of_topology(made.face), KI_class_face);
        EXPECT_TRUE(valid(made.body));
        EXPECT_NEAR(sheet_area_of(made.body), 0.06, 0.06 * 1e-9);
    }
}

// The number of faults CHCKEN finds in the body (its lists deleted); -1
// when the call fails.
int chcken_faults(int body) {
    int n = 0, tokens = 0, entities = 0, positions = 0, ifail = -1;
    const int none = 0;
    CHCKEN(&body, &none, nullptr, &n, &tokens, &entities, &positions, &ifail);
    if (ifail != KI_no_errors) return -1;
    // With no fault there are no lists to delete. Otherwise the points have to be read from their
    // list and deleted first, as deleting the list would lose their tags.
    if (n > 0) {
        for (int point : values_of(positions)) delent(point);
        for (int list : {tokens, entities, positions}) delent(list);
    }
    return n;
}

TEST_F(PkSheetsTest, TheFaceCheckIsKeptForTheBodyCheckOnlyWhenValidAndUnchanged) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    const Trimmed good = crtsfa(plane, loop_lists({uv_polygon(plane, {{0, 0}, {0.2, 0}, {0.2, 0.3}, {0, 0.3}})}));
    ASSERT_EQ(good.ifail, KI_no_errors);
    ASSERT_EQ(good.state, KI_face_ok);
    // The check made with the face is remembered in the completed shape, and the body check must
    // then agree that there is no fault.
    EXPECT_TRUE(shape_of(good.body)->checked_valid);
    EXPECT_EQ(chcken_faults(good.body), 0);

    // A figure of eight: the checker's faults are found afresh by the body
    // check.
    const Trimmed crossed = crtsfa(plane, loop_lists({uv_polygon(plane, {{0, 0}, {1, 1}, {1, 0}, {0, 1}})}));
    // The loop's fault is no error of the call: the code is good and the crossing is told by the
    // state. The first and third sides cross at (0.5, 0.5).
    ASSERT_EQ(crossed.ifail, KI_no_errors);
    ASSERT_EQ(crossed.state, KI_face_self_intersecting);
    // A failed face check must not be stored as a valid one, because the body check would then
    // have no reason to look again and would report nothing.
    EXPECT_FALSE(shape_of(crossed.body)->checked_valid);
    EXPECT_GT(chcken_faults(crossed.body), 0);

    // A change of the body makes its shape again, without the kept check.
    const std::vector<int> edges = entities_of(good.body, KI_class_edge);
    ASSERT_FALSE(edges.empty());
    // Setting a tolerance on one edge is a small change that leaves the face good. It is still a
    // change, so the shape has to be completed anew.
    int edge = edges[0], results = 0, second = 0, ifail = -1;
    const double tolerance = 1e-5;
    SETLEN(&edge, &tolerance, &results, &second, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    delent(results);
    // The flag is gone, although the face is still good. The count of 0 on the next line therefore
    // comes from a check made now and not from the remembered one.
    EXPECT_FALSE(shape_of(good.body)->checked_valid);
    EXPECT_EQ(chcken_faults(good.body), 0);
}

TEST_F(PkSheetsTest, AManySidedPolygonIsAValidFace) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    // Each side is about 0.0063 m long, well above etol, so none of the 500 may be dropped as too
    // short.
    const int sides = 500;
    const double r = 0.5;
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < sides; ++i)
        corners.emplace_back(r * std::cos(2 * kPi * i / sides), r * std::sin(2 * kPi * i / sides));
    const Trimmed made = crtsfa(plane, loop_lists({uv_polygon(plane, corners)}));
    ASSERT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_face_ok);
    // The polygon consists of 500 triangles of area 0.5 r^2 sin(2 pi / 500). Their sum lies about
    // 2.6e-5 of its size below the circle's area, so with an allowance of 1e-9 a circle in place
    // of the polygon would fail.
    const double exact = 0.5 * sides * r * r * std::sin(2 * kPi / sides);
    EXPECT_NEAR(sheet_area_of(made.body), exact, exact * 1e-9);
}

TEST_F(PkSheetsTest, LoopsInAnyOrderAndSenseArePutInPlace) {
    // The outer square given clockwise and shuffled, one side reversed; a
    // square hole given the same way round as the outer loop.
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    // Walked clockwise the square goes (0, 0), (0, 1), (1, 1), (1, 0). The first three curves
    // follow that way but are not listed in that order, and the last runs from (1, 0) to (1, 1),
    // against it.
    const std::vector<int> outer = {uv_line(plane, 0, 1, 1, 1), uv_line(plane, 0, 0, 0, 1), uv_line(plane, 1, 0, 0, 0),
                                    uv_line(plane, 1, 0, 1, 1)};
    const std::vector<int> hole = uv_polygon(plane, {{0.25, 0.25}, {0.25, 0.5}, {0.5, 0.5}, {0.5, 0.25}});
    // The hole is listed before the outer square, so the call has to find out from the geometry
    // which loop encloses the other.
    const Trimmed made = crtsfa(plane, loop_lists({hole, outer}));
    ASSERT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_face_ok);
    EXPECT_TRUE(valid(made.body));
    // The unit square less a hole of side 0.25 leaves 1 - 0.0625 = 0.9375.
    EXPECT_NEAR(sheet_area_of(made.body), 1.0 - 0.0625, 1e-9);
}

TEST_F(PkSheetsTest, CurvesInSpaceOnTheSurfaceAreProjected) {
    const int plane = crplsu({0, 0, 0.5}, {0, 0, 1});
    std::vector<int> loop;
    const std::vector<Xyz> corners = {{0, 0, 0.5}, {0.4, 0, 0.5}, {0.4, 0.1, 0.5}, {0, 0.1, 0.5}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Xyz& a = corners[i];
        const Xyz& b = corners[(i + 1) % corners.size()];
        int curve = 0;
        // The vector from corner to corner is passed as the direction just as it is, 0.4 or 0.1
        // long, and not scaled to length 1.
        ASSERT_EQ(crlicu(a, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, &curve), KI_no_errors);
        loop.push_back(curve);
    }
    const Trimmed made = crtsfa(plane, loop_lists({loop}));
    ASSERT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_face_ok);
    EXPECT_TRUE(valid(made.body));
    EXPECT_NEAR(sheet_area_of(made.body), 0.04, 0.04 * 1e-9);

    // SP curves of another surface are taken in space.
    const int other = crplsu({0.3, 0.7, 0.5}, {0, 0, -2});
    // The other plane covers the same points in space, but it has another origin and faces the
    // other way. Its (u, v) values would be wrong on the first plane, so only the curves'
    // positions in space can be used. The rectangle is 0.1 by 0.2, an area of 0.02.
    const Trimmed from_other = crtsfa(plane, loop_lists({uv_polygon(other, {{0, 0}, {0.1, 0}, {0.1, 0.2}, {0, 0.2}})}));
    ASSERT_EQ(from_other.ifail, KI_no_errors);
    EXPECT_EQ(from_other.state, KI_face_ok);
    EXPECT_TRUE(valid(from_other.body));
    EXPECT_NEAR(sheet_area_of(from_other.body), 0.02, 0.02 * 1e-9);

    // A curve off the surface cannot bound a face on it.
    int off = 0;
    // Lies 0.1 m above the plane, far outside both tolerances, and replaces only the first side;
    // the other three remain good.
    ASSERT_EQ(crlicu({0, 0, 0.6}, {0.4, 0, 0}, &off), KI_no_errors);
    loop[0] = off;
    // Counted before the two lists are made, which explains the 2 added below.
    const long live = pk_layer::session().live_entities();
    const int loops = loop_lists({loop});
    EXPECT_EQ(crtsfa(plane, loops).ifail, KI_projection_failed);
    EXPECT_EQ(pk_layer::session().live_entities(), live + 2);  // the two lists only
}

TEST_F(PkSheetsTest, ACylinderPatchWithATinyGapIsAValidFaceOfExactArea) {
    // u along the axis (metres), v the angle. The bottom side stops 1e-6
    // short of the corner, along its own line.
    const double r = 0.3;
    const int cylinder = crcysu({0, 0, 0}, {0, 0, 1}, r);
    // On a radius of 0.3 the missing 1e-6 of angle is 3e-7 m, well inside the etol of 1e-5, so the
    // loop has to be taken as closed.
    const std::vector<int> loop = {uv_line(cylinder, 0, 0, 0, 1.5 - 1e-6), uv_line(cylinder, 0, 1.5, 0.7, 1.5),
                                   uv_line(cylinder, 0.7, 1.5, 0.7, 0), uv_line(cylinder, 0.7, 0, 0, 0)};
    const Trimmed made = crtsfa(cylinder, loop_lists({loop}));
    ASSERT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_face_ok);
    EXPECT_TRUE(valid(made.body));
    // Unrolled, the patch is a rectangle of 0.3 x 1.5 = 0.45 by 0.7, so 0.315. The corner has to
    // be restored at the full angle of 1.5 for the area to match this closely.
    const double exact = r * 1.5 * 0.7;
    EXPECT_NEAR(sheet_area_of(made.body), exact, exact * 1e-9);
}

TEST_F(PkSheetsTest, LoopsGoingRoundACylinderBoundAValidBand) {
    const double r = 0.3, h = 0.5;
    const int cylinder = crcysu({0, 0, 0}, {0, 0, 1}, r);
    // A line over a whole turn closes in space, while its two ends are 2 pi apart in (u, v). Each
    // loop here is one such curve and encloses no region in (u, v) alone; only the pair bounds the
    // band.
    const double turn = 2 * kPi;
    int bottom = 0, top = 0;
    ASSERT_EQ(crcicu({0, 0, 0}, {0, 0, 1}, r, &bottom), KI_no_errors);
    ASSERT_EQ(crcicu({0, 0, h}, {0, 0, 1}, r, &top), KI_no_errors);
    struct Case {
        const char* what;
        std::vector<std::vector<int>> loops;
    };
    // The three cases describe the same band, so a different result would come from the curves'
    // directions or kind. Where the two run the same way, the call has to turn one round by
    // itself.
    const std::vector<Case> cases = {
        {"(u, v) lines running opposite ways",
         {{uv_line(cylinder, 0, 0, 0, turn)}, {uv_line(cylinder, h, turn, h, 0)}}},
        {"(u, v) lines running the same way", {{uv_line(cylinder, 0, 0, 0, turn)}, {uv_line(cylinder, h, 0, h, turn)}}},
        {"circles in space", {{bottom}, {top}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trimmed made = crtsfa(cylinder, loop_lists(c.loops));
        ASSERT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, KI_face_ok);
        EXPECT_TRUE(valid(made.body));
        const double exact = turn * r * h;
        EXPECT_NEAR(sheet_area_of(made.body), exact, exact * 1e-9);
    }
}

TEST_F(PkSheetsTest, LoopsOfOneClosedCurveBoundDiscsAndCaps) {
    const int plane = crplsu({0, 0, 0.1}, {0, 0, 1});
    int sphere = 0, ifail = -1, outer = 0, inner = 0, latitude = 0;
    // At height 0.25 this sphere is cut at latitude 30 degrees, since 0.5 x sin 30 = 0.25, and the
    // circle there has the radius 0.5 x cos 30, about 0.433.
    const double centre[3] = {0, 0, 0}, radius = 0.5;
    CRSPSU(centre, &radius, &sphere, &ifail);
    ASSERT_EQ(crcicu({0, 0, 0.1}, {0, 0, 1}, 0.4, &outer), KI_no_errors);
    ASSERT_EQ(crcicu({0, 0, 0.1}, {0, 0, 1}, 0.1, &inner), KI_no_errors);
    // The circle of latitude 30 degrees on the sphere.
    ASSERT_EQ(crcicu({0, 0, 0.25}, {0, 0, 1}, 0.5 * std::cos(kPi / 6), &latitude), KI_no_errors);
    // The same circle in space with its axis turned over, so only the sense of running differs.
    int reversed_latitude = 0;
    ASSERT_EQ(crcicu({0, 0, 0.25}, {0, 0, -1}, 0.5 * std::cos(kPi / 6), &reversed_latitude), KI_no_errors);
    struct Case {
        const char* what;
        int surface;
        std::vector<std::vector<int>> loops;
        double area;
    };
    // On the sphere one circle bounds two regions, and its direction decides which is meant. The
    // cap has 2 pi x 0.25 x 0.5, about 0.785, and the rest about 2.356; together they make the
    // sphere's whole area, pi. The ring again lists its inner circle first.
    const std::vector<Case> cases = {
        {"a disc", plane, {{outer}}, kPi * 0.16},
        {"a ring", plane, {{inner}, {outer}}, kPi * (0.16 - 0.01)},
        {"a cap of a sphere", sphere, {{latitude}}, 2 * kPi * 0.25 * (1 - 0.5)},
        {"the rest of the sphere, the circle running the other way",
         sphere,
         {{reversed_latitude}},
         2 * kPi * 0.25 * (1 + 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trimmed made = crtsfa(c.surface, loop_lists(c.loops));
        ASSERT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, KI_face_ok);
        EXPECT_TRUE(valid(made.body));
        EXPECT_NEAR(sheet_area_of(made.body), c.area, c.area * 1e-9);
    }
}

TEST_F(PkSheetsTest, EachFaultOfTheLoopsHasItsState) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* what;
        std::vector<std::vector<int>> loops;
        int state;
    };
    // The open loop ends 0.001 m short of its start, a hundred times etol. The loop through (1, 1)
    // touches itself there without crossing and so has another state than the figure of eight. The
    // last two cases have loops that are good one by one but do not fit together: no square
    // contains the other, or a third lies inside the hole.
    const std::vector<Case> cases = {
        {"a gap wider than etol",
         {{uv_line(plane, 0, 0, 1, 0), uv_line(plane, 1, 0, 1, 1), uv_line(plane, 1, 1, 0, 1),
           uv_line(plane, 0, 1, 0, 0.001)}},
         KI_face_loops_open},
        {"a figure of eight", {uv_polygon(plane, {{0, 0}, {1, 1}, {1, 0}, {0, 1}})}, KI_face_self_intersecting},
        {"a loop through its own vertex",
         {uv_polygon(plane, {{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}})},
         KI_face_bad_vertex_order},
        {"two loops apart",
         {uv_polygon(plane, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), uv_polygon(plane, {{2, 0}, {3, 0}, {3, 1}, {2, 1}})},
         KI_face_bad_loops},
        {"a hole in a hole",
         {uv_polygon(plane, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}), uv_polygon(plane, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}),
          uv_polygon(plane, {{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}})},
         KI_face_bad_loops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trimmed made = crtsfa(plane, loop_lists(c.loops));
        // Faulty loops are reported by the state alone, so a caller that looks only at this code
        // would take the face for a good one.
        ASSERT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, c.state);
        // Made all the same, as the state describes it.
        EXPECT_EQ(sheet_body_type(made.body), KI_body_sheet);
        EXPECT_EQ(class_of_topology(made.face), KI_class_face);
    }
}

TEST_F(PkSheetsTest, StraightNeighboursFoldingBackOrTouchingASideCross) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> corners;
        int state;
    };
    // The wedge's long sides meet at an angle of about 0.01 and may not be mistaken for sides
    // folding back on each other. In the third case the corner (1, 0) lies halfway along the side
    // from (0, 0) to (2, 0). That counts as a crossing, while two corners meeting in one point are
    // reported as a bad vertex order.
    const std::vector<Case> cases = {
        // Neighbours meeting at their shared vertex only: no crossing.
        {"a thin wedge", {{0, 0}, {1, 0.01}, {1, 0.02}}, KI_face_ok},
        {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, KI_face_ok},
        // A corner of the loop lying on another side, away from its ends.
        {"a corner on a side", {{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, KI_face_self_intersecting},
        // Two sides crossing inside both.
        {"a bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, KI_face_self_intersecting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trimmed made = crtsfa(plane, loop_lists({uv_polygon(plane, c.corners)}));
        ASSERT_EQ(made.ifail, KI_no_errors);
        EXPECT_EQ(made.state, c.state);
    }
}

TEST_F(PkSheetsTest, CurvesShorterThanEtolMakeNoFace) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    // The sides are 1e-6, 1e-6 and about 1.4e-6 m long, all below the etol of 1e-5, so no side is
    // left to bound a face.
    const int loops = loop_lists({uv_polygon(plane, {{0, 0}, {1e-6, 0}, {1e-6, 1e-6}})});
    const long live = pk_layer::session().live_entities();
    const Trimmed made = crtsfa(plane, loops);
    EXPECT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_face_redundant);
    // The call writes 0 here, unlike a refused call, which leaves the outputs at -1.
    EXPECT_EQ(made.body, 0);
    EXPECT_EQ(made.face, 0);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
    // No curve at all: nothing to bound a face either.
    EXPECT_EQ(crtsfa(plane, loop_lists({})).state, KI_face_redundant);
}

TEST_F(PkSheetsTest, ASurfaceWithoutANormalCannotCarryAFace) {
    // A B-spline surface collapsed onto a line: every point on the x axis.
    const double points[12] = {0, 0, 0, 1, 0, 0, 0.5, 0, 0, 1.5, 0, 0};
    // The first four knots serve one direction and the last four, passed as knots + 4, the other.
    const double knots[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    int dimension = 3, order = 2, columns = 2, rows = 2, knot_count = 0, state = 0, surface = 0, ifail = -1;
    CRBSPS(&dimension, &order, &order, &columns, &rows, points, knots, knots + 4, &knot_count, &state, &surface,
           &ifail);
    // The surface itself can be made. It is the face that must be refused, because both
    // derivatives run along x and their cross product is zero everywhere.
    ASSERT_EQ(ifail, KI_no_errors);
    const int loops = loop_lists({uv_polygon(surface, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}})});
    const long live = pk_layer::session().live_entities();
    const Trimmed made = crtsfa(surface, loops);
    // This is an error of the call and not a state, so body stays at -1 and no entity may remain.
    EXPECT_EQ(made.ifail, KI_invalid_surface);
    EXPECT_EQ(made.body, -1);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

TEST_F(PkSheetsTest, BadArgumentsAreRefusedWithoutAnEntity) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    const std::vector<int> square = uv_polygon(plane, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int loops = loop_lists({square});
    // A list of the wrong kind and a tag that is no list at all give two different codes, so both
    // are prepared here.
    const int integers = list_of(KI_class_integer_list, {1, 2});
    const int not_a_loop = list_of(KI_class_tag_list, {square[0]});  // a curve where a list should be
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    // Two good curves come before the point, and one before the dead tag on the next line, so the
    // call has to look at every member and not just the first.
    const int with_point = loop_lists({{square[0], square[1], point}});
    const int with_dead = loop_lists({{square[0], 99999}});
    struct Case {
        const char* what;
        int surface, loops;
        TrimArguments arguments;
        int code;
    };
    // Each of these differs from the accepted defaults in one field.
    TrimArguments option2, check0, mode, etol0, ftol_nan;
    option2.option = 2;
    check0.check = 0;
    mode.mode = 16302;
    etol0.etol = 0;
    ftol_nan.ftol = kNaN;
    const std::vector<Case> cases = {
        {"option 2", plane, loops, option2, KI_bad_token},
        {"check 0", plane, loops, check0, KI_bad_token},
        {"another mode", plane, loops, mode, KI_bad_token},
        {"etol 0", plane, loops, etol0, KI_bad_value},
        {"ftol not a number", plane, loops, ftol_nan, KI_bad_value},
        {"a curve as the surface", square[0], loops, TrimArguments(), KI_wrong_class},
        {"a dead surface", 88888, loops, TrimArguments(), KI_bad_tag},
        {"loops not a list", plane, square[0], TrimArguments(), KI_wrong_class},
        {"loops an integer list", plane, integers, TrimArguments(), KI_wrong_list_type},
        {"a loop that is no list", plane, not_a_loop, TrimArguments(), KI_wrong_class},
        {"a point in a loop", plane, with_point, TrimArguments(), KI_wrong_class},
        {"a dead curve in a loop", plane, with_dead, TrimArguments(), KI_bad_tag},
    };
    // Taken after all lists and curves of the cases exist, so a single comparison at the end
    // covers every refused call.
    const long live = pk_layer::session().live_entities();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trimmed made = crtsfa(c.surface, c.loops, c.arguments);
        EXPECT_EQ(made.ifail, c.code);
        EXPECT_EQ(made.body, -1);
        // Refusing the arguments must leave the outputs as they were, so the state may not be set
        // either.
        EXPECT_EQ(made.state, -1);
    }
    int body = 0, face = 0, state = 0, ifail = -1, option = 1, check = 1, token = 16303;
    const double tol = 1e-5;
    // All arguments are good apart from the null pointer for the face, so the code can only be due
    // to that.
    CRTSFA(&plane, &option, &loops, &tol, &tol, &check, &token, &body, nullptr, &state, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    (void)face;
    EXPECT_EQ(pk_layer::session().live_entities(), live);
}

TEST_F(PkSheetsTest, RollingBackUndoesTheSheets) {
    const int plane = crplsu({0, 0, 0}, {0, 0, 1});
    const int loops = loop_lists({uv_polygon(plane, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
    int sphere = 0, ifail = -1;
    const double centre[3] = {0, 0, 0}, radius = 1;
    CRSPSU(centre, &radius, &sphere, &ifail);
    // A body made before the mark stays as it was.
    const Trimmed kept = crtsfa(plane, loops);
    ASSERT_EQ(kept.ifail, KI_no_errors);
    // Kept to show that the roll-back stops at the mark and does not reach bodies made before it.
    const std::string kept_digest = body_digest(kept.body);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    // Counted after the mark and before the two new sheets. The loops and the sphere already exist
    // and are part of the number that must come back.
    const long live = pk_layer::session().live_entities();
    const Trimmed trimmed = crtsfa(plane, loops);
    const Sheet whole = crbyge(sphere);
    ASSERT_EQ(trimmed.ifail, KI_no_errors);
    ASSERT_EQ(whole.ifail, KI_no_errors);
    // Undoes both kinds of sheet in one step, the trimmed one and the one covering the whole
    // sphere.
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(trimmed.body), "");
    EXPECT_EQ(body_digest(whole.body), "");
    EXPECT_EQ(body_digest(kept.body), kept_digest);
    EXPECT_EQ(pk_layer::session().live_entities(), live);
    // The older body must not only keep its digest but still give a complete shape, the unit
    // square with an area of 1.
    EXPECT_NEAR(sheet_area_of(kept.body), 1.0, 1e-9);
}

}  // namespace
