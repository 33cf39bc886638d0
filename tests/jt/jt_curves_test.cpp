// JT edges and curves: the JT knot and control point layout of edges, arcs,
// strings, degenerate edges and (u, v) curves, degree reduction of copies and
// of free-standing curves, line styles, and curves that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "jt/he_id_part_map.h"
#include "jt/jt_curves.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Each test builds model entities, converts them and compares the JT degree, knots and control
// points with literal values or with the model curve. Edge tests work through ids: a curve goes
// into block_ first, its id goes into an edge, and WR_Edge_to_JT finds both in the block's slots.
// Free-standing and (u, v) tests pass a gco_pcurve straight to the converter and free it
// themselves. The conversion may change the model, so several tests look at the slot or the pcurve
// again after the call. Log messages are read back through written().
class JtCurvesTest : public JtOutputTest {
protected:
    // An edge on the curve entity curve_id, with he_id.
    int add_edge(int curve_id, int he_id) {
        const int32_t vertices[2] = {0, 0};
        const int id = block_.add(GCO_EDGE, create_edge(2200, curve_id, 0, nullptr, vertices), 'g');
        // The he_id lives on the slot, not in the edge entity, so it is set after the add. A value
        // of 0 makes the JT edge fall back to its GCO id.
        block_.slots()[id].he_id = he_id;
        return id;
    }
    int add_string(const std::vector<double>& xyz) {
        // The point count comes from the flat list: 9 values make 3 points.
        return block_.add(GCO_STRING, create_string(301, static_cast<int>(xyz.size() / 3), xyz.data(), 304), 'g');
    }
    // The cast is unchecked, so the slot must hold a pcurve by now. For a string or an arc that is
    // true only after WR_Edge_to_JT has replaced the entity.
    gco_pcurve* pcurve(int id) { return static_cast<gco_pcurve*>(block_.slots()[id].entity); }
    TestBlock block_;
};

// A NURBS pcurve of degree p and n points along a wave, clamped on 0..1.
gco_pcurve* wave_pcurve(int p, int n, int rational = 0) {
    // The model's knot list has n + p - 1 entries, two fewer than JT's n + p + 1. For p = 3 and n
    // = 6 it is 0, 0, 0, 1/3, 2/3, 1, 1, 1: eight knots where JT has ten.
    std::vector<double> pts, knots(static_cast<size_t>(p), 0.0);
    for (int i = 0; i < n; ++i) {
        // Four values are stored per point even when the curve is not rational; the weight is then
        // 1.
        pts.insert(pts.end(), {static_cast<double>(i), std::sin(i / 2.0), 0.0, rational ? 1.0 + 0.1 * (i % 2) : 1.0});
    }
    // There are n - p - 1 interior knots, so none at all for degree 17 with 18 points, which is a
    // single span.
    for (int i = 1; i < n - p; ++i) knots.push_back(static_cast<double>(i) / (n - p));
    knots.insert(knots.end(), static_cast<size_t>(p), 1.0);
    // The origin is not zero, so a conversion that left it out would give different control
    // points.
    const double origin[3] = {1.0, 2.0, 3.0};
    return create_pcurve(702, p, n, pts.data(), knots.data(), origin, 0, nullptr, 0, rational, 0, 0, 0);
}

}  // namespace

TEST_F(JtCurvesTest, ThreePointStringEdgeIsADegreeOneCurveAndEntersThePartMap) {
    const int curve = add_string({0, 0, 0, 1, 0, 0, 1, 2, 0});
    const int edge = add_edge(curve, 12);
    JtkEdge* jt = WR_Edge_to_JT(&block_.block, edge, 77);
    ASSERT_NE(jt, nullptr);
    EXPECT_EQ(jt->getId(), 12);
    const JtkXYZCurve* c = jt->getCurve();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getDegree(), 1);
    EXPECT_EQ(c->numControlPoints(), 3);
    EXPECT_EQ(c->getDimension(), 3);
    // The knots count points and do not follow length: the second segment is 2 long, yet its knot
    // step is 1. The size is 3 points + degree 1 + 1 = 5.
    EXPECT_EQ(c->knots(), (std::vector<double>{0, 0, 1, 2, 2}));
    EXPECT_EQ(c->controlPoints(), (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 2, 0}));
    // The model's curve entity became the pcurve.
    EXPECT_EQ(block_.slots()[curve].header->entity_type, GCO_PCURVE);
    int32_t part = 0;
    EXPECT_EQ(he_id_part_map.lookup(12, &part), 1);
    EXPECT_EQ(part, 77);
    EXPECT_NE(written().find("Completed Edge GCO Id " + std::to_string(edge)), std::string::npos);
}

TEST_F(JtCurvesTest, EdgeWithoutHeIdTakesItsGcoIdAndStaysOutOfTheMap) {
    const int curve = add_string({0, 0, 0, 5, 0, 0});
    const int edge = add_edge(curve, 0);
    // Only the second edge has an he_id that could be entered, so its failed lookup below shows
    // the effect of this option, while the first edge shows the id fallback.
    run_options.disable_part_mapping_table = 1;
    const int other = add_edge(add_string({0, 0, 0, 0, 5, 0}), 9123);
    JtkEdge* jt = WR_Edge_to_JT(&block_.block, edge, 5);
    ASSERT_NE(jt, nullptr);
    EXPECT_EQ(jt->getId(), edge);
    ASSERT_NE(WR_Edge_to_JT(&block_.block, other, 5), nullptr);
    int32_t part = 0;
    EXPECT_EQ(he_id_part_map.lookup(9123, &part), 0);
}

TEST_F(JtCurvesTest, ArcEdgeIsRationalWithWeightedPoints) {
    const double centre[3] = {10, 0, 0}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int arc = block_.add(GCO_CONIC, create_conic(200, centre, 2.0, 0.0, M_PI / 2, frame), 'g');
    JtkEdge* jt = WR_Edge_to_JT(&block_.block, add_edge(arc, 3), 1);
    ASSERT_NE(jt, nullptr);
    const JtkXYZCurve* c = jt->getCurve();
    ASSERT_EQ(c->getDimension(), 4);
    const gco_pcurve* model = pcurve(arc);
    ASSERT_EQ(model->rational, 1);
    ASSERT_EQ(c->numControlPoints(), model->npoints);
    EXPECT_EQ(c->knots().size(), static_cast<size_t>(model->npoints + model->degree + 1));
    // Model points are stored relative to the origin and without their weight. JT takes the origin
    // added first and the sum then multiplied by the weight: a stored 1 with origin 10 and weight
    // 0.5 becomes 5.5, not 10.5.
    for (int i = 0; i < model->npoints; ++i) {
        const double w = model->points[i * 4 + 3];
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(c->controlPoints()[static_cast<size_t>(i * 4 + k)],
                             (model->points[i * 4 + k] + model->origin[k]) * w);
        EXPECT_DOUBLE_EQ(c->controlPoints()[static_cast<size_t>(i * 4 + 3)], w);
    }
}

TEST_F(JtCurvesTest, HighDegreeEdgeCurveIsReducedOnACopy) {
    const int curve = block_.add(GCO_PCURVE, wave_pcurve(17, 18), 'g');
    JtkEdge* jt = WR_Edge_to_JT(&block_.block, add_edge(curve, 4), 1);
    ASSERT_NE(jt, nullptr);
    EXPECT_LE(jt->getCurve()->getDegree(), 15);
    // The entity in the slot keeps degree 17; only the JT curve gets the reduced one.
    EXPECT_EQ(pcurve(curve)->degree, 17);
    EXPECT_NE(written().find("WR_Edge_to_JT curve degree  [17] > 15 exceeds JT limit"), std::string::npos);
    EXPECT_NE(written().find("WR_Edge_to_JT curve degree reduced to [3]"), std::string::npos);
}

TEST_F(JtCurvesTest, FreeStandingCurveIsReducedInPlace) {
    gco_pcurve* c = wave_pcurve(17, 18);
    // The curve is passed by address and is itself changed, so the checks below read c again after
    // the call instead of relying on the values it was built with.
    JtkXYZCurve* jt = WR_Curve_to_JT(&c, 0);
    ASSERT_NE(jt, nullptr);
    EXPECT_EQ(c->degree, 3);
    EXPECT_EQ(jt->getDegree(), 3);
    EXPECT_EQ(jt->numControlPoints(), c->npoints);
    EXPECT_DOUBLE_EQ(jt->controlPoints()[0], c->points[0] + 1.0);   // origin added
    free_pcurve(&c);
}

TEST_F(JtCurvesTest, TrimIsAppliedToFreeStandingCurves) {
    gco_pcurve* c = wave_pcurve(3, 6);
    // Trimming the 0..1 curve to 0.25..0.75 leaves a knot span of 0.5. The flag is cleared
    // afterwards because the curve itself has been cut, and a second trim must not follow.
    c->trim_flag = 1;
    c->extents[0] = 0.25;
    c->extents[1] = 0.75;
    JtkXYZCurve* jt = WR_Curve_to_JT(&c, 7);
    ASSERT_NE(jt, nullptr);
    EXPECT_EQ(jt->getKind(), 7);
    EXPECT_EQ(c->trim_flag, 0);
    EXPECT_NEAR(jt->knots().back() - jt->knots().front(), 0.5, 1e-12);
    free_pcurve(&c);
}

TEST_F(JtCurvesTest, CurvesWithValuesThatAreNotNumbersAreNotWritten) {
    struct Case {
        const char* what;
        void (*damage)(gco_pcurve*);
    };
    // With four values per point, points[4] is the x of the second point. In the eight knots of
    // this curve, knots[4] is the interior 2/3 and knots[5] the first closing 1, so -3 there falls
    // below its predecessor.
    const Case cases[] = {
        {"NaN control point", [](gco_pcurve* c) { c->points[4] = NAN; }},
        {"infinite origin", [](gco_pcurve* c) { c->origin[0] = INFINITY; }},
        {"NaN knot", [](gco_pcurve* c) { c->knots[4] = NAN; }},
        {"decreasing knots", [](gco_pcurve* c) { c->knots[5] = -3.0; }},
    };
    for (const Case& k : cases) {
        // Each case damages a new curve, so one fault cannot hide behind another. The curve still
        // belongs to the test after a refused conversion and is freed here.
        gco_pcurve* c = wave_pcurve(3, 6);
        k.damage(c);
        EXPECT_EQ(WR_Curve_to_JT(&c, 0), nullptr) << k.what;
        EXPECT_EQ(create_jt_uv_curve(c), nullptr) << k.what;
        free_pcurve(&c);
    }
    EXPECT_NE(written().find("not written"), std::string::npos);
}

TEST_F(JtCurvesTest, DegenerateEdgeIsTwoCoincidentPointsWithItsSetting) {
    const double at[3] = {4, 5, 6};
    const int vertex = block_.add(GCO_VERTEX, create_vertex(2300, at, 0, 0, nullptr), 'g');
    JtkEdge* edge = create_degenerate_jt_edge(&block_.block, vertex);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getId(), -1);
    const JtkXYZCurve* c = edge->getCurve();
    EXPECT_EQ(c->getDegree(), 1);
    EXPECT_EQ(c->getSetting(), JT_DEGENERATE_EDGE_SETTING);
    EXPECT_EQ(c->controlPoints(), (std::vector<double>{4, 5, 6, 4, 5, 6}));
    EXPECT_EQ(c->knots(), (std::vector<double>{0, 0, 1, 1}));
    // An id that the block does not hold gives null instead of an edge.
    EXPECT_EQ(create_degenerate_jt_edge(&block_.block, 12345), nullptr);
}

TEST_F(JtCurvesTest, RationalUvCurveKeepsUAndVUnweighted) {
    // Each point is u, v, an unused 0 and the weight. The result drops the third value, which
    // makes its dimension 3.
    const double pts[12] = {0, 0, 0, 1, 0.5, 1, 0, 0.5, 1, 0, 0, 1};
    const double knots[4] = {0, 0, 1, 1};
    const double origin[3] = {10, 20, 0};
    gco_pcurve* uv = create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    JtkUVCurve* c = create_jt_uv_curve(uv);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getDimension(), 3);
    // Only the origin is added to u and v. The middle point (0.5, 1) with weight 0.5 gives 10.5,
    // 21, 0.5; weighted as an edge curve is, it would start 5.25, 10.5.
    EXPECT_EQ(c->controlPoints(), (std::vector<double>{10, 20, 1, 10.5, 21, 0.5, 11, 20, 1}));
    EXPECT_EQ(c->knots(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    free_pcurve(&uv);
}

TEST_F(JtCurvesTest, EdgesWhoseCurveCannotBecomeAPcurveFail) {
    const int point = block_.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0), 'g');
    EXPECT_EQ(WR_Edge_to_JT(&block_.block, add_edge(point, 1), 1), nullptr);
    EXPECT_NE(written().find("Failed to convert face edge for curve [" + std::to_string(point) + "]"),
              std::string::npos);
    const int empty = add_string({0, 0, 0});   // a single point: no curve
    EXPECT_EQ(WR_Edge_to_JT(&block_.block, add_edge(empty, 1), 1), nullptr);
    EXPECT_EQ(WR_Edge_to_JT(&block_.block, point, 1), nullptr);   // not an edge
    EXPECT_EQ(WR_Edge_to_JT(&block_.block, -4, 1), nullptr);
}

TEST_F(JtCurvesTest, LineStylesFromLineTypeAndWidth) {
    struct Case {
        std::vector<std::pair<const char*, int>> rows;   // name, value (keys by name)
        int style, width_code;
        float width;
    };
    // Without a usable width the result is 2.0 with code 0. Widths 0 and 1 share code 2, width 3
    // has code 1, and 9 and above it the largest int have code 4. Line types do not map in order:
    // 3 gives style 4 and 4 gives style 6.
    const Case cases[] = {
        {{}, 0, 0, 2.0f},
        {{{"LINE_TYPE", 5}, {"LINE_WIDTH", 3}}, 2, 1, 3.0f},
        {{{"LINE_TYPE", 1}}, 0, 0, 2.0f},
        {{{"LINE_TYPE", 2}, {"LINE_WIDTH", 0}}, 1, 2, 0.0f},
        {{{"LINE_TYPE", 3}, {"LINE_WIDTH", 1}}, 4, 2, 1.0f},
        {{{"LINE_TYPE", 4}, {"LINE_WIDTH", 2}}, 6, 0, 2.0f},
        {{{"LINE_TYPE", 6}, {"LINE_WIDTH", 9}}, 5, 4, 9.0f},
        {{{"LINE_TYPE", 7}}, 3, 0, 2.0f},
        {{{"LINE_TYPE", 8}}, 3, 0, 2.0f},
        {{{"LINE_TYPE", 9}, {"LINE_WIDTH", -2}}, 0, 0, 2.0f},      // out of range: defaults
        {{{"LINE_TYPE", -1}, {"LINE_WIDTH", -1}}, 0, 0, 2.0f},
        {{{"LINE_TYPE", 2147483647}, {"LINE_WIDTH", 2147483647}}, 0, 4, 2147483647.0f},
        {{{"LINE_TYPE", 2}, {"LINE_TYPE", 5}}, 2, 0, 2.0f},        // the last row wins
    };
    for (const Case& k : cases) {
        // A new entity per case keeps the rows of earlier cases from adding up on one attribute
        // list.
        const int id = block_.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
        for (const auto& row : k.rows) {
            const int key = std::string(row.first) == "LINE_TYPE" ? ATTR_KEY_LINE_TYPE : ATTR_KEY_LINE_WIDTH;
            attach_int_attribute(block_.slots(), id, key, row.first, row.second);
        }
        // No case expects -9, so an output that the call left unset would fail the check.
        int style = -9, code = -9;
        float width = -9.0f;
        get_line_attributes(&block_.block, id, &style, &code, &width);
        EXPECT_EQ(style, k.style) << id;
        EXPECT_EQ(code, k.width_code) << id;
        // Exact comparison works here: the largest int rounds to the same float, 2147483648, in
        // the table and in the conversion.
        EXPECT_EQ(width, k.width) << id;
    }
    // A row of the right key but another name, or a text row, is not a line style.
    const int id = block_.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    // Were these rows accepted, the value 5 would give style 2 and the text 3 would give width 3.0
    // with code 1, so the defaults below prove that both were passed over.
    attach_int_attribute(block_.slots(), id, ATTR_KEY_LINE_TYPE, "LINE_STYLE", 5);
    attach_text_attribute(block_.slots(), id, ATTR_KEY_LINE_WIDTH, "LINE_WIDTH", "3");
    int style = -9, code = -9;
    float width = -9.0f;
    get_line_attributes(&block_.block, id, &style, &code, &width);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(width, 2.0f);
}
