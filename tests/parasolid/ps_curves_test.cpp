// Kernel curves and points of GCO curves and vertices: each curve type made
// by the body builder's curve routines and read back from the kernel (its
// type, its B-spline data, its points) against the GCO evaluators; the
// string edge of several sections kept whole; bad curves refused with a
// message.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_test_support.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_geometry_test_support.h"
#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_test_support.h"

namespace {

using pk_test::Xyz;

constexpr double kScale = kPsTestScale;
using surftest::kPi;

class PsCurves : public PsGeometryTest {};

using surftest::OneSlot;

Xyz metres(const double* model) { return {model[0] / kScale, model[1] / kScale, model[2] / kScale}; }

// The conic's frame, columns x, y, z: a turned right-handed frame.
std::array<double, 9> turned_frame() {
    const double a = 0.4, b = -0.7, c = 0.25;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    return {ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc, sa * cb, sa * sb * sc + ca * cc,
            sa * sb * cc - ca * sc, -sb, cb * sc, cb * cc};
}

gco_conic* make_conic(char type, double start, double end) {
    const std::array<double, 9> orient = turned_frame();
    const double vertex[3] = {35.0, -20.0, 60.0};
    switch (type) {
    case 'a': return create_conic(200, vertex, 45.0, start, end, orient.data());
    case 'e': return create_conic(204, vertex, 0.6, 70.0, 30.0, start, end, orient.data());
    case 'h': return create_conic(206, vertex, 0.3, 25.0, 15.0, start, end, orient.data());
    default: return create_conic(208, vertex, 0.5, 40.0, start, end, orient.data());
    }
}

gco_pcurve* make_pcurve(int degree, const std::vector<double>& points, const std::vector<double>& knots,
                        bool rational) {
    const double origin[3] = {5.0, -7.5, 12.0};
    return create_pcurve(702, degree, static_cast<int>(points.size() / 4), points.data(), knots.data(), origin, 0,
                         nullptr, 0, rational ? 1 : 0, 0, 0, 0);
}

// Every given GCO point (model units) lies on the kernel curve: its nearest
// kernel parameter gives the point back within 1e-9 m.
void expect_points_on_curve(int curve, const std::vector<double>& model_points, const std::string& what) {
    for (std::size_t i = 0; i + 2 < model_points.size(); i += 3) {
        const Xyz p = metres(&model_points[i]);
        double t = 0.0;
        ASSERT_EQ(pk_test::enpapc(curve, p, &t), KI_no_errors) << what << " point " << i / 3;
        EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t), p), 1e-9) << what << " point " << i / 3;
    }
}

// The GCO conic's points at n fractions of its range.
std::vector<double> conic_points(const gco_conic* conic, int n) {
    std::vector<double> fractions, out(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) fractions.push_back(static_cast<double>(i) / (n - 1));
    EXPECT_EQ(eval_conic(conic, n, fractions.data(), 1, out.data()), 0);
    return out;
}

int curve_type(int curve) {
    pk_test::CurveForm form;
    EXPECT_EQ(pk_test::outcur(curve, &form), KI_no_errors);
    return form.type;
}

}  // namespace

// Conics: a circle (the whole circle without pstrim), an ellipse, a
// hyperbola and a parabola (both exact rational B-splines), each named and
// through every point of the GCO conic.
TEST_F(PsCurves, ConicsGoThroughTheirPoints) {
    struct Case {
        char type;
        double start, end;
        const char* name;
        int kernel_type;
    };
    const Case cases[] = {{'a', 0.3, 2.4, "arc", KI_curve_circle},
                          {'e', -0.5, 4.0, "conic", KI_curve_ellipse},
                          {'h', -0.9, 1.1, "conic", KI_curve_bspline},
                          {'p', -30.0, 45.0, "conic", KI_curve_bspline}};
    for (const Case& c : cases) {
        OneSlot slot(GCO_CONIC, make_conic(c.type, c.start, c.end));
        const char* name = nullptr;
        int curve = 0;
        ASSERT_EQ(create_ps_edge_curve(slot.slots(), 1, &name, &curve), 0) << c.type;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(curve_type(curve), c.kernel_type) << c.type;
        expect_points_on_curve(curve, conic_points(static_cast<gco_conic*>(slot.slot.entity), 9),
                               std::string("conic ") + c.type);
    }
}

// Sense -1 turns a circle's normal and an ellipse's major axis over; the
// centre stays.
TEST_F(PsCurves, SenseTurnsCirclesAndEllipsesOver) {
    for (char type : {'a', 'e'}) {
        gco_conic* conic = make_conic(type, 0.0, 1.0);
        int plus = 0, minus = 0;
        ASSERT_EQ(create_ps_edge_conic(conic, 1, &plus), 0);
        ASSERT_EQ(create_ps_edge_conic(conic, -1, &minus), 0);
        pk_test::CurveForm a, b;
        ASSERT_EQ(pk_test::outcur(plus, &a), KI_no_errors);
        ASSERT_EQ(pk_test::outcur(minus, &b), KI_no_errors);
        const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.first[k], -b.first[k], 1e-12) << type;
            double centre = 0.0;
            for (int c = 0; c < 3; ++c) centre += conic->orient[k][c] * vertex[c] / kScale;
            EXPECT_NEAR(a.point[k], centre, 1e-12) << type;
            EXPECT_NEAR(b.point[k], centre, 1e-12) << type;
        }
        free_conic(&conic);
    }
}

// With pstrim an arc is its circle trimmed between the arc's ends; an arc
// across the circle's parameter seam runs forward from its start across it
// (the end's parameter raised by 2 pi), not back the short way round.
TEST_F(PsCurves, TrimmedArcsRunForwardAcrossTheSeam) {
    run_options.pstrim = 1;
    for (const std::array<double, 2> range : {std::array<double, 2>{0.3, 2.4}, std::array<double, 2>{-1.0, 4.5},
                                              std::array<double, 2>{4.0, 8.0}}) {
        gco_conic* arc = make_conic('a', range[0], range[1]);
        for (int sense : {1, -1}) {
            int curve = 0;
            ASSERT_EQ(create_ps_edge_conic(arc, sense, &curve), 0);
            EXPECT_EQ(curve_type(curve), KI_curve_trimmed);
            double t0 = 0, t1 = 0;
            ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
            EXPECT_NEAR(t1 - t0, range[1] - range[0], 1e-9) << range[0] << " sense " << sense;
            const std::vector<double> gco = conic_points(arc, 9);
            for (int i = 0; i < 9; ++i) {
                // Sense -1 runs from the arc's end to its start.
                const int j = sense > 0 ? i : 8 - i;
                const Xyz kernel = pk_test::point_at(curve, t0 + (t1 - t0) * i / 8.0);
                EXPECT_LE(pk_test::distance(kernel, metres(&gco[3 * static_cast<std::size_t>(j)])), 1e-9)
                    << range[0] << " sense " << sense << " point " << i;
            }
        }
        free_conic(&arc);
    }
}

// An ellipse with pstrim goes the B-spline way.
TEST_F(PsCurves, TrimmedEllipseIsABspline) {
    run_options.pstrim = 1;
    gco_conic* ellipse = make_conic('e', 0.2, 2.0);
    int curve = 0;
    ASSERT_EQ(create_ps_edge_conic(ellipse, 1, &curve), 0);
    EXPECT_EQ(curve_type(curve), KI_curve_bspline);
    expect_points_on_curve(curve, conic_points(ellipse, 9), "ellipse");
    free_conic(&ellipse);
}

// A generator arc is its circle cut between the arc's ends (CRCUPC).
TEST_F(PsCurves, GeneratorArcRunsFromStartToEnd) {
    gco_conic* arc = make_conic('a', 5.0, 7.5);
    gco_generator* generator = create_generator(1200, GCO_CONIC, static_cast<void*>(&arc));
    int curve = 0;
    ASSERT_EQ(create_ps_generator_curve(generator, &curve), 0);
    EXPECT_EQ(curve_type(curve), KI_curve_trimmed);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
    EXPECT_NEAR(t1 - t0, 2.5, 1e-9);
    const std::vector<double> gco = conic_points(arc, 2);
    EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t0), metres(&gco[0])), 1e-9);
    EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t1), metres(&gco[3])), 1e-9);
    free_generator(&generator);
    free_conic(&arc);
}

// Pcurves, rational and not: the kernel B-spline has the pcurve's parameter
// and points (its origin added).
TEST_F(PsCurves, PcurvesKeepTheirParameterAndPoints) {
    const std::vector<double> points = {0,   0,  0,  1,   40, 25, 10, 0.7, 90, -10, 30, 1.3,
                                        130, 40, 15, 1, 170, 5, -5, 0.9, 220, 30, 20, 1};
    const std::vector<double> knots = {0, 0, 0, 0.4, 1.5, 2, 2, 2};
    for (bool rational : {false, true}) {
        OneSlot slot(GCO_PCURVE, make_pcurve(3, points, knots, rational));
        const char* name = nullptr;
        int curve = 0;
        ASSERT_EQ(create_ps_edge_curve(slot.slots(), 1, &name, &curve), 0);
        EXPECT_STREQ(name, "pcurve");
        auto* pcurve = static_cast<gco_pcurve*>(slot.slot.entity);
        for (int i = 0; i <= 20; ++i) {
            const double t = 2.0 * i / 20.0;
            double gco[3];
            ASSERT_EQ(eval_pcurve(pcurve, 1, &t, 0, gco), 0);
            EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t), metres(gco)), 1e-10) << rational << " " << t;
        }
    }
}

// Sense -1 on stored knots 0, 0, 0, 0.3, 1, 1, 1 (degree 3) sends
// 0, 0, 0, 0, 0.7, 1, 1, 1, 1 and the control points in reverse order.
TEST_F(PsCurves, SenseMinusOneReflectsTheKnotsAndReversesThePoints) {
    const std::vector<double> points = {0, 0, 0, 1, 40, 25, 10, 1, 90, -10, 30, 1, 130, 40, 15, 1, 170, 5, -5, 1};
    gco_pcurve* pcurve = make_pcurve(3, points, {0, 0, 0, 0.3, 1, 1, 1}, false);
    int curve = 0;
    ASSERT_EQ(create_ps_bspline_curve(pcurve, -1, &curve), 0);
    pk_test::BSplineForm form;
    ASSERT_EQ(pk_test::oubspc(curve, &form), KI_no_errors);
    EXPECT_EQ(form.order, 4);
    ASSERT_EQ(form.count, 5);
    const std::vector<double> expected = {0, 0, 0, 0, 0.7, 1, 1, 1, 1};
    ASSERT_EQ(form.knots.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(form.knots[i], expected[i], 1e-15) << i;
    for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(form.points[3 * static_cast<std::size_t>(k) + c],
                        (points[4 * static_cast<std::size_t>(4 - k) + c] + pcurve->origin[c]) / kScale, 1e-15);
    free_pcurve(&pcurve);
}

// A cubic with knots 0, 0, 0, 1, 1, 1, 2, 2, 2 whose control points 2, 3, 4
// lie on a line with 3 in the middle goes as six control points with the
// knots 0, 0, 0, 0, 1, 1, 2, 2, 2, 2; when 3 lies off the line all seven go.
TEST_F(PsCurves, CollinearJointPointIsRemoved) {
    const std::vector<double> collinear = {0,  0,  0, 1, 20, 30, 0, 1, 50, 40, 0, 1, 80, 50, 0, 1,
                                           110, 60, 0, 1, 140, 30, 5, 1, 160, 0, 10, 1};
    std::vector<double> bent = collinear;
    bent[4 * 3 + 2] = 15.0;   // point 3 lifted off the line
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int c = 0; c < 2; ++c) {
        gco_pcurve* pcurve = make_pcurve(3, c == 0 ? collinear : bent, knots, false);
        int curve = 0;
        ASSERT_EQ(create_ps_bspline_curve(pcurve, 1, &curve), 0);
        pk_test::BSplineForm form;
        ASSERT_EQ(pk_test::oubspc(curve, &form), KI_no_errors);
        if (c == 0) {
            ASSERT_EQ(form.count, 6);
            const std::vector<double> expected = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
            ASSERT_EQ(form.knots.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(form.knots[i], expected[i]) << i;
            // The points are the pcurve's without point 3.
            for (int k = 0; k < 6; ++k) {
                const int from = k < 3 ? k : k + 1;
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(form.points[3 * static_cast<std::size_t>(k) + j],
                                (collinear[4 * static_cast<std::size_t>(from) + j] + pcurve->origin[j]) / kScale,
                                1e-15);
            }
        } else {
            EXPECT_EQ(form.count, 7);
            EXPECT_EQ(form.knots.size(), 11u);
        }
        free_pcurve(&pcurve);
    }
}

// A trimmed pcurve is trimmed in place first: the kernel curve covers the
// kept piece only.
TEST_F(PsCurves, TrimmedPcurveGoesAsItsKeptPiece) {
    const std::vector<double> points = {0, 0, 0, 1, 40, 25, 10, 1, 90, -10, 30, 1, 130, 40, 15, 1, 170, 5, -5, 1};
    const std::vector<double> knots = {0, 0, 0, 1, 2, 2, 2};
    const double origin[3] = {0, 0, 0}, extents[2] = {0.5, 1.5};
    gco_pcurve* pcurve = create_pcurve(702, 3, 5, points.data(), knots.data(), origin, 1, extents, 0, 0, 0, 0, 0);
    gco_pcurve* untrimmed = make_pcurve(3, points, knots, false);
    for (int k = 0; k < 3; ++k) untrimmed->origin[k] = 0.0;
    int curve = 0;
    ASSERT_EQ(create_ps_bspline_curve(pcurve, 1, &curve), 0);
    EXPECT_EQ(pcurve->trim_flag, 0);
    double t0 = 0, t1 = 0;
    ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
    EXPECT_NEAR(t1 - t0, 1.0, 1e-12);
    for (int i = 0; i <= 4; ++i) {
        const double t = 0.5 + i / 4.0;
        double gco[3];
        ASSERT_EQ(eval_pcurve(untrimmed, 1, &t, 0, gco), 0);
        EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t0 + (t - 0.5)), metres(gco)), 1e-10) << t;
    }
    free_pcurve(&pcurve);
    free_pcurve(&untrimmed);
}

// A two-point string is a kernel line from its first point to its second;
// a three-point string a degree-1 B-spline of its three points.
TEST_F(PsCurves, StringsBecomeLinesAndPolylines) {
    {
        const double p[6] = {10, 20, 30, 70, -40, 90};
        OneSlot slot(GCO_STRING, create_string(301, 2, p, 304));
        const char* name = nullptr;
        int curve = 0;
        ASSERT_EQ(create_ps_edge_curve(slot.slots(), 1, &name, &curve), 0);
        EXPECT_STREQ(name, "string");
        EXPECT_EQ(curve_type(curve), KI_curve_line);
        double t0 = 0, t1 = 0;
        ASSERT_EQ(pk_test::encupa(curve, &t0, &t1), KI_no_errors);
        EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t0), metres(p)), 1e-12);
        EXPECT_LE(pk_test::distance(pk_test::point_at(curve, t1), metres(p + 3)), 1e-12);
    }
    {
        const double p[9] = {10, 20, 30, 70, -40, 90, 120, 10, 40};
        gco_string* string = create_string(301, 3, p, 304);
        int curve = 0;
        ASSERT_EQ(create_ps_string_curve(string, 1, &curve), 0);
        pk_test::BSplineForm form;
        ASSERT_EQ(pk_test::oubspc(curve, &form), KI_no_errors);
        EXPECT_EQ(form.order, 2);
        ASSERT_EQ(form.count, 3);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(form.points[static_cast<std::size_t>(i)], p[i] / kScale, 1e-15);
        free_string(&string);
    }
}

// A string of three sections (joined end to start, one of them a single
// straight piece) is one degree-1 B-spline through every point of every
// section in order, each join point once, as an edge and as a generator.
TEST_F(PsCurves, StringOfSeveralSectionsKeepsEveryPoint) {
    const double first[9] = {0, 0, 0, 40, 10, 5, 80, 0, 10};
    const double second[6] = {80, 0, 10, 120, 30, 20};
    const double third[9] = {120, 30, 20, 150, 60, 15, 190, 50, 0};
    const std::vector<std::array<double, 3>> expected = {{0, 0, 0},     {40, 10, 5},   {80, 0, 10}, {120, 30, 20},
                                                         {150, 60, 15}, {190, 50, 0}};
    gco_string* string = create_string(301, 3, first, 301, 2, second, 301, 3, third, 304);
    ASSERT_NE(string, nullptr);
    ASSERT_EQ(string->num_sections, 3);
    gco_generator* generator = create_generator(1200, GCO_STRING, static_cast<void*>(&string));
    int curves[2] = {0, 0};
    ASSERT_EQ(create_ps_string_curve(string, 1, &curves[0]), 0);
    ASSERT_EQ(create_ps_generator_curve(generator, &curves[1]), 0);
    for (int curve : curves) {
        pk_test::BSplineForm form;
        ASSERT_EQ(pk_test::oubspc(curve, &form), KI_no_errors);
        EXPECT_EQ(form.order, 2);
        ASSERT_EQ(form.count, static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The point at knot i is point i of the run.
            const Xyz at = pk_test::point_at(curve, static_cast<double>(i));
            EXPECT_LE(pk_test::distance(at, metres(expected[i].data())), 1e-12) << i;
        }
    }
    free_generator(&generator);
    free_string(&string);
}

// Points of vertices and coordinates, in metres.
TEST_F(PsCurves, PointsAreInMetres) {
    const double xyz[3] = {120.0, -45.5, 300.25};
    int point = 0;
    ASSERT_EQ(create_ps_point(xyz, &point), 0);
    double back[3];
    ASSERT_EQ(pk_test::outpoi(point, back), KI_no_errors);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], xyz[k] / kScale, 1e-15);

    gco_vertex vertex{};
    vertex.gco_type = GCO_VERTEX;
    for (int k = 0; k < 3; ++k) vertex.org[k] = xyz[k] * 2;
    ASSERT_EQ(create_ps_vertex_point(&vertex, &point), 0);
    ASSERT_EQ(pk_test::outpoi(point, back), KI_no_errors);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], 2 * xyz[k] / kScale, 1e-15);
}

// Coordinates that are not numbers or lie 600 m out: a message with the
// kernel's code and a failure.
TEST_F(PsCurves, PointsOutsideTheModellingSpaceFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, 3> bad[] = {{nan, 0, 0}, {600000.0, 0, 0}};
    for (const auto& xyz : bad) {
        int point = 0;
        EXPECT_EQ(create_ps_point(xyz.data(), &point), KI_bad_position);
        gco_vertex vertex{};
        for (int k = 0; k < 3; ++k) vertex.org[k] = xyz[k];
        EXPECT_EQ(create_ps_vertex_point(&vertex, &point), KI_bad_position);
        EXPECT_EQ(point, 0);
    }
    const std::string text = log();
    EXPECT_NE(text.find("Error 911 in creation of point from coordinates"), std::string::npos) << text;
    EXPECT_NE(text.find("Error 911 in creation of vertex point"), std::string::npos) << text;
}

// Bad curves: each fails with a non-zero status, and those the curve
// routines report say so in the log.
TEST_F(PsCurves, BadCurvesFailWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<int(int*)> make;
        const char* message;   // null: reported by the caller
    };
    const std::vector<double> points = {0, 0, 0, 1, 40, 25, 10, 1, 90, -10, 30, 1, 130, 40, 15, 1};
    const Case cases[] = {
        {"pcurve with fewer points than its order",
         [&](int* tag) {
             gco_pcurve* p = make_pcurve(3, points, {0, 0, 0, 1, 1, 1}, false);
             p->npoints = 3;
             const int status = create_ps_bspline_curve(p, 1, tag);
             p->npoints = 4;
             free_pcurve(&p);
             return status;
         },
         "Error in creation of pcurve - degree 3 with 3 control points cannot be read"},
        {"pcurve of explicit knots without knots",
         [&](int* tag) {
             gco_pcurve* p = make_pcurve(3, points, {0, 0, 0, 1, 1, 1}, false);
             double* knots = p->knots;
             p->knots = nullptr;
             const int status = create_ps_bspline_curve(p, 1, tag);
             p->knots = knots;
             free_pcurve(&p);
             return status;
         },
         "Error in creation of pcurve - degree 3 with 4 control points cannot be read"},
        {"pcurve with a control point not a number",
         [&](int* tag) {
             std::vector<double> q = points;
             q[5] = nan;
             gco_pcurve* p = make_pcurve(3, q, {0, 0, 0, 1, 1, 1}, false);
             const int status = create_ps_bspline_curve(p, 1, tag);
             free_pcurve(&p);
             return status;
         },
         "Error 911 in creation of pcurve"},
        {"pcurve with decreasing knots",
         [&](int* tag) {
             gco_pcurve* p = make_pcurve(3, points, {0, 0, 0, 1, 0.5, 0.5}, false);
             const int status = create_ps_bspline_curve(p, 1, tag);
             free_pcurve(&p);
             return status;
         },
         "Error 978 in creation of pcurve"},
        {"circle 2 km out",
         [&](int* tag) {
             gco_conic* c = make_conic('a', 0, 1);
             c->vertex.x = 2000000.0;   // 2 km along the turned x axis
             const int status = create_ps_circle(c, 1, tag);
             free_conic(&c);
             return status;
         },
         "Error 911 in circle creation"},
        {"conic of an unknown type",
         [&](int* tag) {
             gco_conic* c = make_conic('a', 0, 1);
             c->type = 'x';
             const int status = create_ps_edge_conic(c, 1, tag);
             c->type = 'a';
             free_conic(&c);
             return status;
         },
         "Error in creation of unsupported conic type 120"},
        {"string of two equal points",
         [&](int* tag) {
             const double p[6] = {10, 20, 30, 10, 20, 30};
             gco_string* s = create_string(301, 2, p, 304);
             const int status = create_ps_string_curve(s, 1, tag);
             free_string(&s);
             return status;
         },
         nullptr},
        {"string of one point",
         [&](int* tag) {
             const double p[3] = {10, 20, 30};
             gco_string* s = create_string(301, 1, p, 304);
             const int status = create_ps_string_curve(s, 1, tag);
             free_string(&s);
             return status;
         },
         nullptr},
        {"generator without a curve",
         [&](int* tag) {
             gco_generator* g = create_generator(0);
             const int status = create_ps_generator_curve(g, tag);
             free_generator(&g);
             return status;
         },
         nullptr},
        {"edge curve slot of another type",
         [&](int* tag) {
             gco_data slot{};
             set_unused_slot(slot);
             return create_ps_edge_curve(&slot, 1, nullptr, tag);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        int tag = 0;
        EXPECT_NE(c.make(&tag), 0) << c.what;
        EXPECT_EQ(tag, 0) << c.what;
        if (c.message != nullptr) {
            EXPECT_NE(log().find(c.message), std::string::npos) << c.what << "\n" << log();
        }
    }
}
