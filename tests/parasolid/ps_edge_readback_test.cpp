// Kernel curves and edges read back into GCO entities: lines, circles and
// B-spline curves by type; the edge's B-spline form with its knots scaled to
// span 1; the fallbacks through the fins and through the edge's own curve;
// shared and missing vertices; the caller's room never overrun; the fit of
// a cubic pcurve through chord points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "parasolid/ps_edge_readback.h"
#include "parasolid/ps_geometry_test_support.h"
#include "platform/pk/pk_test_support.h"

namespace ps_edge_readback_test {

constexpr double kPi = 3.14159265358979323846;

// A read-back array of room slots, freed with everything in it.
struct Slots {
    explicit Slots(int32_t n) : room(n), items(static_cast<size_t>(n)) {
        for (gco_data& slot : items) set_unused_slot(slot);
    }
    ~Slots() { release_readback_slots(items.data(), room, count); }
    int32_t room;
    int32_t count = 0;
    std::vector<gco_data> items;
    gco_data* data() { return items.data(); }
    template <typename T>
    T* at(int32_t k) {
        return static_cast<T*>(items[static_cast<size_t>(k)].entity);
    }
    int type(int32_t k) const { return slot_entity_type(items.data(), k); }
};

int line(const double p[3], const double d[3]) {
    int curve = 0, ifail = 0;
    CRLICU(p, d, &curve, &ifail);
    EXPECT_EQ(ifail, 0);
    return curve;
}

int point(const double xyz[3]) {
    int tag = 0, ifail = 0;
    CRCAPO(xyz, &tag, &ifail);
    EXPECT_EQ(ifail, 0);
    return tag;
}

int int_list(const std::vector<int>& v) { return pk_test::list_of(KI_class_integer_list, v); }

// A wire body of one edge on curve: vertices at a and b (kernel points),
// one vertex when b is null and a is not, none (a ring) when both are null.
// The edge's tag in *edge.
int wire_body(int curve, const double* a, const double* b, int* edge) {
    std::vector<int> types = {KI_class_body, KI_class_shell, KI_class_face, KI_class_loop, KI_class_edge};
    std::vector<int> ids = {1, 2, 3, 4, 5};
    std::vector<int> children = {int_list({2}), int_list({3}), int_list({4}), int_list({5, -5})};
    std::vector<int> ends;
    if (a != nullptr) {
        types.push_back(KI_class_vertex);
        ids.push_back(6);
        ends.push_back(6);
    }
    if (b != nullptr) {
        types.push_back(KI_class_vertex);
        ids.push_back(7);
        ends.push_back(7);
    }
    children.push_back(ends.empty() ? 0 : int_list(ends));
    while (children.size() < types.size()) children.push_back(0);
    const int type_list = int_list(types), id_list = int_list(ids);
    const int child_list = pk_test::list_of(KI_class_tag_list, children);
    int tags = 0, state = 0, failing = 0, ifail = 0;
    const int body_class = KI_topology_general;
    CRTOBY(&body_class, &type_list, &id_list, &child_list, &tags, &state, &failing, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(state, KI_topology_ok);
    std::vector<int> entity(types.size(), 0);
    const int first = 1;
    int n = static_cast<int>(types.size());
    GTTGLI(&tags, &first, &n, entity.data(), &ifail);
    const int one = 1;
    ATTGEO(&entity[4], &curve, &one, &ifail);
    EXPECT_EQ(ifail, 0);
    if (a != nullptr) {
        int p = point(a);
        ATTGEO(&entity[5], &p, &one, &ifail);
        EXPECT_EQ(ifail, 0);
    }
    if (b != nullptr) {
        int p = point(b);
        ATTGEO(&entity[6], &p, &one, &ifail);
        EXPECT_EQ(ifail, 0);
    }
    for (int list : children)
        if (list != 0) DELENT(&list, &ifail);
    DELENT(&tags, &ifail);
    int l = type_list;
    DELENT(&l, &ifail);
    l = id_list;
    DELENT(&l, &ifail);
    l = child_list;
    DELENT(&l, &ifail);
    *edge = entity[4];
    return entity[0];
}

class PsEdgeReadback : public PsGeometryTest {
protected:
    void TearDown() override {
        pk_layer_fail_call("OUBSED", 0);
        PsGeometryTest::TearDown();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
};

void expect_point(const double* got, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

// A kernel line on [0, 0.05] from the origin along x: the string from
// (0, 0, 0) to (50, 0, 0) in millimetres.
TEST_F(PsEdgeReadback, LineBecomesTwoPointStringInModelUnits) {
    const double p[3] = {0, 0, 0}, d[3] = {0.05, 0, 0};
    const int curve = line(p, d);
    Slots slots(4);
    ASSERT_EQ(rd_curve(curve, slots.data(), slots.room, &slots.count), 0);
    ASSERT_EQ(slots.count, 1);
    ASSERT_EQ(slots.type(0), GCO_STRING);
    const gco_string* s = slots.at<gco_string>(0);
    ASSERT_EQ(s->num_sections, 1);
    ASSERT_EQ(s->sections[0].num_points, 2);
    expect_point(s->sections[0].points, 0, 0, 0);
    expect_point(s->sections[0].points + 3, 50, 0, 0);
    EXPECT_EQ(slots.items[0].header->usage, 'n');
    EXPECT_EQ(slots.items[0].he_id, curve);
}

// A full kernel circle: a closed arc whose start is the kernel's point at 0.
TEST_F(PsEdgeReadback, CircleBecomesArcStartingAtKernelPointZero) {
    const double c[3] = {0.01, 0.02, 0.03}, n[3] = {0, 0.6, 0.8}, r = 0.025;
    int curve = 0, ifail = 0;
    CRCICU(c, n, &r, &curve, &ifail);
    ASSERT_EQ(ifail, 0);
    Slots slots(2);
    ASSERT_EQ(rd_curve(curve, slots.data(), slots.room, &slots.count), 0);
    ASSERT_EQ(slots.type(0), GCO_CONIC);
    const gco_conic* conic = slots.at<gco_conic>(0);
    EXPECT_EQ(conic->type, 'a');
    EXPECT_NEAR(conic->hmajor, 25.0, 1e-9);
    EXPECT_NEAR(conic->end_angle - conic->start_angle, 2 * kPi, 1e-12);
    double at0[3], t = 0;
    ENPOPC(&curve, &t, at0, &ifail);
    double got[3];
    const double zero = 0;
    ASSERT_EQ(eval_gco_curve(slots.data(), 0, 1, &zero, 1, got), 0);
    expect_point(got, at0[0] * 1000, at0[1] * 1000, at0[2] * 1000, 1e-8);
    // A quarter turn on, as the kernel has it.
    const double quarter = 0.25;
    t = kPi / 2;
    ENPOPC(&curve, &t, at0, &ifail);
    ASSERT_EQ(eval_gco_curve(slots.data(), 0, 1, &quarter, 1, got), 0);
    expect_point(got, at0[0] * 1000, at0[1] * 1000, at0[2] * 1000, 1e-8);
}

// A curve type that has no reader is refused and leaves the count alone.
TEST_F(PsEdgeReadback, ReaderRefusesWhatIsNoCurve) {
    const double xyz[3] = {0, 0, 0};
    const int p = point(xyz);
    Slots slots(2);
    EXPECT_EQ(rd_curve(p, slots.data(), slots.room, &slots.count), -1);
    EXPECT_EQ(slots.count, 0);
}

// B-spline knots 2, 2, 2, 2, 4, 6, 6, 6, 6 come back divided by their span.
TEST_F(PsEdgeReadback, EdgeKnotsAreScaledToSpanOne) {
    const double pts[15] = {0, 0, 0, 0.01, 0.01, 0, 0.02, 0, 0, 0.03, 0.01, 0, 0.04, 0, 0};
    const double knots[9] = {2, 2, 2, 2, 4, 6, 6, 6, 6};
    const int dim = 3, order = 4, count = 5, knot_count = 9;
    int state = 0, curve = 0, ifail = 0;
    CRBSPC(&dim, &order, &count, pts, knots, &knot_count, &state, &curve, &ifail);
    ASSERT_EQ(ifail, 0);
    const double a[3] = {0, 0, 0}, b[3] = {0.04, 0, 0};
    int edge = 0;
    wire_body(curve, a, b, &edge);
    Slots slots(8);
    ASSERT_EQ(rd_edge_curve_ps(edge, slots.data(), slots.room, &slots.count, 0), 0);
    ASSERT_EQ(slots.count, 1);
    ASSERT_EQ(slots.type(0), GCO_PCURVE);
    const gco_pcurve* pc = slots.at<gco_pcurve>(0);
    ASSERT_EQ(pc->degree, 3);
    ASSERT_EQ(pc->npoints, 5);
    const double expected[7] = {0.5, 0.5, 0.5, 1, 1.5, 1.5, 1.5};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(pc->knots[k], expected[k], 1e-12) << k;
    EXPECT_NEAR(pc->extents[0], 0.5, 1e-12);
    EXPECT_NEAR(pc->extents[1], 1.5, 1e-12);
    EXPECT_EQ(slots.items[0].he_id, 0);
    EXPECT_EQ(slots.items[0].header->usage, 'g');
    double got[6];
    const double ends[2] = {0, 1};
    ASSERT_EQ(eval_gco_curve(slots.data(), 0, 2, ends, 1, got), 0);
    expect_point(got, 0, 0, 0, 1e-8);
    expect_point(got + 3, 40, 0, 0, 1e-8);
}

// The whole edge: curve, edge and two vertices, the curve trimmed between
// the vertices; read again it adds nothing.
TEST_F(PsEdgeReadback, EdgeWithTwoVerticesAndSecondRead) {
    const double p[3] = {0, 0, 0}, d[3] = {0.1, 0, 0};
    const int curve = line(p, d);
    const double a[3] = {0.01, 0, 0}, b[3] = {0.06, 0, 0};
    int edge = 0;
    wire_body(curve, a, b, &edge);
    Slots slots(8);
    int32_t e = -1;
    ASSERT_EQ(rd_edge_ps(edge, slots.data(), slots.room, &slots.count, 0, &e), 0);
    ASSERT_EQ(slots.count, 4);
    ASSERT_EQ(slots.type(e), GCO_EDGE);
    EXPECT_EQ(slots.items[static_cast<size_t>(e)].he_id, edge);
    const gco_edge* got = slots.at<gco_edge>(e);
    ASSERT_EQ(slots.type(got->vertid[0]), GCO_VERTEX);
    ASSERT_EQ(slots.type(got->vertid[1]), GCO_VERTEX);
    expect_point(slots.at<gco_vertex>(got->vertid[0])->org, 10, 0, 0, 1e-8);
    expect_point(slots.at<gco_vertex>(got->vertid[1])->org, 60, 0, 0, 1e-8);
    double ends[6];
    const double f[2] = {0, 1};
    ASSERT_EQ(eval_gco_curve(slots.data(), got->curvid, 2, f, 1, ends), 0);
    expect_point(ends, 10, 0, 0, 1e-7);
    expect_point(ends + 3, 60, 0, 0, 1e-7);
    int32_t again = -1;
    ASSERT_EQ(rd_edge_ps(edge, slots.data(), slots.room, &slots.count, 0, &again), 0);
    EXPECT_EQ(again, e);
    EXPECT_EQ(slots.count, 4);
}

// OUBSED failing with 914 leads to the fins (the whole curve of the fin);
// with another code to the edge's own curve, trimmed between its vertices.
TEST_F(PsEdgeReadback, BsplineFormFailureChoosesFinsOrOwnCurve) {
    const double p[3] = {0, 0, 0}, d[3] = {0.1, 0, 0};
    const int curve = line(p, d);
    const double a[3] = {0.02, 0, 0}, b[3] = {0.05, 0, 0};
    int edge = 0;
    wire_body(curve, a, b, &edge);
    double ends[6];
    const double f[2] = {0, 1};
    {
        pk_layer_fail_call("OUBSED", KI_invalid_surface);
        Slots slots(8);
        ASSERT_EQ(rd_edge_curve_ps(edge, slots.data(), slots.room, &slots.count, 0), 0);
        ASSERT_EQ(slots.type(0), GCO_STRING);
        ASSERT_EQ(eval_gco_curve(slots.data(), 0, 2, f, 1, ends), 0);
        expect_point(ends, 0, 0, 0, 1e-8);
        expect_point(ends + 3, 100, 0, 0, 1e-8);
    }
    {
        pk_layer_fail_call("OUBSED", KI_bad_value);
        Slots slots(8);
        ASSERT_EQ(rd_edge_curve_ps(edge, slots.data(), slots.room, &slots.count, 0), 0);
        ASSERT_EQ(slots.count, 1);
        ASSERT_EQ(eval_gco_curve(slots.data(), 0, 2, f, 1, ends), 0);
        expect_point(ends, 20, 0, 0, 1e-7);
        expect_point(ends + 3, 50, 0, 0, 1e-7);
    }
}

// A ring edge (no vertices) gets one vertex at its curve's start, whose
// edge list holds the edge twice; an edge with one vertex names it twice.
TEST_F(PsEdgeReadback, RingAndOneVertexEdges) {
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, r = 0.01;
    int circle = 0, ifail = 0;
    CRCICU(c, n, &r, &circle, &ifail);
    ASSERT_EQ(ifail, 0);
    int ring = 0;
    wire_body(circle, nullptr, nullptr, &ring);
    Slots slots(8);
    int32_t e = -1;
    ASSERT_EQ(rd_edge_ps(ring, slots.data(), slots.room, &slots.count, 0, &e), 0);
    const gco_edge* edge = slots.at<gco_edge>(e);
    ASSERT_EQ(edge->vertid[0], edge->vertid[1]);
    const gco_vertex* v = slots.at<gco_vertex>(edge->vertid[0]);
    EXPECT_EQ(slots.items[static_cast<size_t>(edge->vertid[0])].he_id, 0);
    ASSERT_EQ(v->ncurves, 2);
    EXPECT_EQ(v->edgelist[0], e);
    EXPECT_EQ(v->edgelist[1], e);

    int circle2 = 0;
    CRCICU(c, n, &r, &circle2, &ifail);
    const double at[3] = {0.01, 0, 0};
    int closed = 0;
    wire_body(circle2, at, nullptr, &closed);
    int32_t e2 = -1;
    ASSERT_EQ(rd_edge_ps(closed, slots.data(), slots.room, &slots.count, 0, &e2), 0);
    const gco_edge* edge2 = slots.at<gco_edge>(e2);
    ASSERT_EQ(edge2->vertid[0], edge2->vertid[1]);
    const gco_vertex* v2 = slots.at<gco_vertex>(edge2->vertid[0]);
    ASSERT_EQ(v2->ncurves, 2);
    EXPECT_EQ(v2->edgelist[0], e2);
    EXPECT_EQ(v2->edgelist[1], e2);
}

// Two edges meeting at one kernel vertex share one vertex slot listing both.
TEST_F(PsEdgeReadback, SharedVertexListsBothEdges) {
    const double p[3] = {0, 0, 0}, d[3] = {0.1, 0, 0};
    const int curve = line(p, d);
    const double a[3] = {0, 0, 0}, b[3] = {0.05, 0, 0};
    int edge = 0;
    wire_body(curve, a, b, &edge);
    Slots slots(12);
    int32_t e = -1;
    ASSERT_EQ(rd_edge_ps(edge, slots.data(), slots.room, &slots.count, 0, &e), 0);
    const gco_edge* first = slots.at<gco_edge>(e);
    // The same vertex reached again from another edge slot.
    std::vector<int> verts;
    int list = 0, n = 0, ifail = 0;
    const int token = KI_class_vertex;
    IDCOEN(&edge, &token, &list, &n, &ifail);
    ASSERT_EQ(n, 2);
    std::vector<int> tags(2);
    const int one = 1;
    GTTGLI(&list, &one, &n, tags.data(), &ifail);
    DELENT(&list, &ifail);
    double where[3] = {0, 0, 0};
    int32_t v = -1;
    ASSERT_EQ(rd_vert_ps(tags[0], 99, slots.data(), slots.room, &slots.count, 0, where, &v), 0);
    EXPECT_EQ(v, first->vertid[0]);
    const gco_vertex* vertex = slots.at<gco_vertex>(v);
    ASSERT_EQ(vertex->ncurves, 2);
    EXPECT_EQ(vertex->edgelist[0], e);
    EXPECT_EQ(vertex->edgelist[1], 99);
    expect_point(where, 0, 0, 0, 1e-9);
}

// The room the caller gave is never overrun: the edge fails with its
// message and nothing is left behind (the sanitizers see every slot freed).
TEST_F(PsEdgeReadback, RoomRunningOutFailsTheEdge) {
    const double p[3] = {0, 0, 0}, d[3] = {0.1, 0, 0};
    const int curve = line(p, d);
    const double a[3] = {0, 0, 0}, b[3] = {0.05, 0, 0};
    int edge = 0;
    wire_body(curve, a, b, &edge);
    for (int32_t room = 0; room < 4; ++room) {
        Slots slots(room);
        int32_t e = -1;
        EXPECT_EQ(rd_edge_ps(edge, slots.data(), slots.room, &slots.count, 0, &e), -1) << room;
        EXPECT_LE(slots.count, room);
    }
    EXPECT_TRUE(logged("no room for read-back entity"));
    Slots enough(4);
    int32_t e = -1;
    EXPECT_EQ(rd_edge_ps(edge, enough.data(), enough.room, &enough.count, 0, &e), 0);
}

// A circle whose end projects before its start keeps its direction and
// starts one turn earlier; another curve is reversed.
TEST_F(PsEdgeReadback, TrimBetweenPointsOfCircleAndLine) {
    Slots slots(4);
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double centre[3] = {0, 0, 0};
    slots.items[0].header = create_entity_header(600, GCO_CONIC, 1, 'm', 'y', 'y', 'g');
    slots.items[0].entity = create_conic(200, centre, 10.0, 0.0, 2 * kPi, frame);
    slots.items[0].he_id = 0;
    slots.count = 1;
    const double p0[3] = {0, -10, 0}, p1[3] = {10, 0, 0};   // at 3 pi / 2, then 0
    ASSERT_EQ(trim_intersection_curve(slots.data(), 0, p0, p1, 7), 0);
    const gco_conic* c = slots.at<gco_conic>(0);
    EXPECT_NEAR(c->start_angle, -kPi / 2, 1e-9);
    EXPECT_NEAR(c->end_angle, 0, 1e-9);

    const double ends[6] = {0, 0, 0, 10, 0, 0};
    slots.items[1].header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'g');
    slots.items[1].entity = create_string(303, ends, 304);
    slots.items[1].he_id = 0;
    slots.count = 2;
    const double q0[3] = {8, 0, 0}, q1[3] = {2, 0, 0};
    ASSERT_EQ(trim_intersection_curve(slots.data(), 1, q0, q1, 7), 0);
    double got[6];
    const double f[2] = {0, 1};
    ASSERT_EQ(eval_gco_curve(slots.data(), 1, 2, f, 1, got), 0);
    expect_point(got, 8, 0, 0, 1e-9);
    expect_point(got + 3, 2, 0, 0, 1e-9);
}

// Three collinear, evenly spaced points: degree 3, six control points,
// through all three.
TEST(FitPcurveThroughPoints, ThreeCollinearPoints) {
    const double pts[9] = {0, 0, 0, 5, 0, 0, 10, 0, 0};
    gco_pcurve* pc = nullptr;
    ASSERT_EQ(fit_pcurve_through_points(pts, 3, 1e-3, &pc), 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->degree, 3);
    EXPECT_EQ(pc->npoints, 6);
    EXPECT_EQ(pc->trim_flag, 0);
    const double s[3] = {0, 5, 10};
    double got[9];
    ASSERT_EQ(eval_pcurve(pc, 3, s, 0, got), 0);
    for (int k = 0; k < 3; ++k) expect_point(got + 3 * k, pts[3 * k], 0, 0, 1e-9);
    free_pcurve(&pc);
}

// A bent chain: the curve passes through every kept point, C1 between.
TEST(FitPcurveThroughPoints, PassesThroughKeptPointsOfAnArc) {
    std::vector<double> pts;
    for (int i = 0; i <= 8; ++i) {
        const double a = i * kPi / 16;
        pts.insert(pts.end(), {10 * std::cos(a), 10 * std::sin(a), 0});
    }
    gco_pcurve* pc = nullptr;
    ASSERT_EQ(fit_pcurve_through_points(pts.data(), 9, 1e-3, &pc), 0);
    ASSERT_EQ(pc->npoints, 18);
    // The knots are the chord lengths, each interior one doubled.
    double s = 0;
    for (int i = 0; i <= 8; ++i) {
        if (i > 0) s += std::hypot(pts[3 * i] - pts[3 * i - 3], pts[3 * i + 1] - pts[3 * i - 2]);
        double got[3];
        ASSERT_EQ(eval_pcurve(pc, 1, &s, 0, got), 0);
        expect_point(got, pts[3 * i], pts[3 * i + 1], 0, 1e-9);
    }
    free_pcurve(&pc);
}

// Points that all lie within the tolerance of the first, and spans shorter
// than it, make the fit fail.
TEST(FitPcurveThroughPoints, RefusesDegenerateChains) {
    const double close[9] = {0, 0, 0, 1e-4, 0, 0, 2e-4, 0, 0};
    gco_pcurve* pc = nullptr;
    EXPECT_EQ(fit_pcurve_through_points(close, 3, 1e-3, &pc), -1);
    EXPECT_EQ(pc, nullptr);
    const double two[6] = {0, 0, 0, 1, 0, 0};
    EXPECT_EQ(fit_pcurve_through_points(two, 2, 1e-3, &pc), -1);
    const double nan[9] = {0, 0, 0, NAN, 0, 0, 10, 0, 0};
    EXPECT_EQ(fit_pcurve_through_points(nan, 3, 1e-3, &pc), -1);
}

// The chord-point path over a kernel B-spline: the fitted curve runs from
// a to b through the kernel's points.
TEST_F(PsEdgeReadback, ChordPointCurveFollowsKernelCurve) {
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, r = 0.02;
    int circle = 0, ifail = 0;
    CRCICU(c, n, &r, &circle, &ifail);
    ASSERT_EQ(ifail, 0);
    const double a[3] = {0.02, 0, 0}, b[3] = {0, 0.02, 0};
    Slots slots(2);
    ASSERT_EQ(rd_chord_point_curve(circle, a, b, std::sqrt(2) * 0.02, 1, a, b, 3, slots.data(), slots.room,
                                   &slots.count),
              0);
    ASSERT_EQ(slots.count, 1);
    ASSERT_EQ(slots.type(0), GCO_PCURVE);
    double got[9];
    const double f[3] = {0, 0.5, 1};
    ASSERT_EQ(eval_gco_curve(slots.data(), 0, 3, f, 1, got), 0);
    expect_point(got, 20, 0, 0, 1e-6);
    expect_point(got + 6, 0, 20, 0, 1e-6);
    EXPECT_NEAR(std::hypot(got[3], got[4]), 20, 0.01);
}

}  // namespace ps_edge_readback_test
