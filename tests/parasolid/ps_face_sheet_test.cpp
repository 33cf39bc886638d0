// One GCO face as a kernel sheet body: a planar face with a hole, a
// cylinder face across its seam, a cone face reaching its apex and a
// psurface face, each valid for Open CASCADE's checker with the GCO face's
// area; the matched kernel edges carrying their GCO edges' ids; CRTSFA's
// states and the tolerance iteration's count of calls; faces that cannot be
// made failing with their message; the surface and wire bodies of a face;
// surface entities as sheet bodies.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_face_sheet.h"
#include "parasolid/ps_face_sheet_calls.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"
#include "support/brep_test_solids.h"

namespace ps_face_sheet_test {

constexpr double kPi = 3.14159265358979323846;

class PsFaceSheet : public PsRouteTest {
protected:

    int32_t add(int type, void* object) { return append_test_entity(&block_, type, object); }
    int32_t string_curve(const double a[3], const double b[3]) {
        const double ends[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        return add(GCO_STRING, create_string(303, ends, 304));
    }
    int32_t arc(double z, double r, double t0, double t1) {
        const double vertex[3] = {0, 0, z};
        const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return add(GCO_CONIC, create_conic(200, vertex, r, t0, t1, frame));
    }
    // A face on surface with one loop of edges per list of curves.
    int32_t face_of(int32_t surface, const std::vector<std::vector<int32_t>>& loops, int dirn = 1) {
        int total = 0;
        for (const auto& loop : loops) total += static_cast<int>(loop.size());
        gco_face* face = create_face(2100, 0, surface, static_cast<int>(loops.size()), total, dirn);
        const int32_t id = add(GCO_FACE, face);
        int i = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            face->nedges[d] = static_cast<int32_t>(loops[d].size());
            for (int32_t curve : loops[d]) {
                const int32_t faces[1] = {id};
                const int32_t verts[2] = {0, 0};
                const int32_t edge = add(GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
                face->edgeptr[i] = edge;
                face->direction[i] = 1;
                ++i;
            }
        }
        return id;
    }
    gco_face* face(int32_t id) { return static_cast<gco_face*>(block_.gco_data[id].entity); }

    // The sheet's shape (the layer keeps it in millimetres): valid for the
    // checker; its area in square millimetres.
    double checked_area(int body) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        EXPECT_EQ(pk_layer::complete_body(body, &completed), 0);
        if (!completed) return 0;
        EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
        GProp_GProps props;
        BRepGProp::SurfaceProperties(completed->shape, props, 1e-10);
        return props.Mass();
    }
    // The XT_ENTITY_ID of each edge of the body.
    std::vector<int> edge_ids(int body) {
        int n = 0;
        PK_EDGE_t* edges = nullptr;
        std::vector<int> out;
        if (PK_BODY_ask_edges(body, &n, &edges) == 0)
            for (int k = 0; k < n; ++k) out.push_back(get_xt_entity_id(edges[k]));
        if (edges != nullptr) PK_MEMORY_free(edges);
        return out;
    }
    std::vector<int32_t> face_edges(int32_t f) {
        std::vector<int32_t> out;
        const gco_face* fc = face(f);
        int total = 0;
        for (int d = 0; d < fc->ndom; ++d) total += fc->nedges[d];
        for (int i = 0; i < total; ++i) out.push_back(fc->edgeptr[i]);
        return out;
    }
    void expect_all_matched(int body, int32_t f) {
        std::vector<int> ids = edge_ids(body);
        std::vector<int32_t> gco = face_edges(f);
        ASSERT_EQ(ids.size(), gco.size());
        std::sort(ids.begin(), ids.end());
        std::sort(gco.begin(), gco.end());
        for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(ids[k], gco[k]);
    }
};

}  // namespace ps_face_sheet_test

namespace ps_face_sheet_test {

class FaceSheets : public PsFaceSheet {
protected:
    int32_t plane(double z) {
        const double org[3] = {0, 0, z}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        return add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, z, org, u, v));
    }
    std::vector<int32_t> square(double lo, double hi) {
        const double p[4][3] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
        std::vector<int32_t> out;
        for (int k = 0; k < 4; ++k) out.push_back(string_curve(p[k], p[(k + 1) % 4]));
        return out;
    }
    int32_t holed_plane_face() { return face_of(plane(0), {square(0, 100), square(30, 60)}); }
};

TEST_F(FaceSheets, PlanarFaceWithHole) {
    const int32_t f = holed_plane_face();
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    ASSERT_GT(body, 0);
    EXPECT_EQ(state, 16401);
    const double exact = 100.0 * 100.0 - 30.0 * 30.0;
    EXPECT_NEAR(checked_area(body), exact, 1e-6 * exact);
    expect_all_matched(body, f);
}

TEST_F(FaceSheets, CylinderFaceAcrossItsSeam) {
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t s = add(GCO_CYLINDER, create_cylinder(3000, 10.0, centre, ref, axis));
    const double a = kPi / 4, r = 10.0;
    const double p0[3] = {r * std::cos(a), -r * std::sin(a), 0}, p1[3] = {r * std::cos(a), r * std::sin(a), 0};
    const double q0[3] = {p0[0], p0[1], 20}, q1[3] = {p1[0], p1[1], 20};
    const int32_t f = face_of(s, {{arc(0, r, -a, a), string_curve(p1, q1), arc(20, r, -a, a), string_curve(q0, p0)}});
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    const double exact = r * (2 * a) * 20.0;
    EXPECT_NEAR(checked_area(body), exact, 1e-6 * exact);
    expect_all_matched(body, f);
}

TEST_F(FaceSheets, ConeFaceReachingItsApex) {
    const double apex[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const double alpha = kPi / 6, h = 20.0;
    const int32_t s = add(GCO_CONE, create_cone(3100, 0.0, alpha, apex, ref, axis));
    const double r = h * std::tan(alpha);
    const int32_t f = face_of(s, {{arc(h, r, 0, 2 * kPi)}});
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    const double exact = kPi * r * h / std::cos(alpha);
    EXPECT_NEAR(checked_area(body), exact, 1e-6 * exact);
}

// A parabolic psurface strip bounded by its own edges.
TEST_F(FaceSheets, PsurfaceFace) {
    const double net[2][3][4] = {{{0, 0, 0, 1}, {25, 0, 10, 1}, {50, 0, 0, 1}},
                                 {{0, 50, 0, 1}, {25, 50, 10, 1}, {50, 50, 0, 1}}};
    const int32_t s = add(GCO_PSURFACE, create_psurface(801, 2, 1, 3, 2, &net[0][0][0], 0.0));
    auto parabola = [&](double y) {
        const double pts[12] = {0, y, 0, 1, 25, y, 10, 1, 50, y, 0, 1};
        return add(GCO_PCURVE, create_pcurve(701, 2, 3, pts));
    };
    const double a0[3] = {0, 0, 0}, a1[3] = {0, 50, 0}, b0[3] = {50, 0, 0}, b1[3] = {50, 50, 0};
    const int32_t f = face_of(s, {{parabola(0), string_curve(b0, b1), parabola(50), string_curve(a1, a0)}});
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    // Arc length of z = 20 t (1 - t), x = 50 t, by Simpson's rule.
    const int n = 20000;
    double length = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        length += w * std::hypot(50.0, 20.0 * (1 - 2 * t));
    }
    length /= 3.0 * n;
    const double exact = length * 50.0;
    EXPECT_NEAR(checked_area(body), exact, 1e-6 * exact);
    expect_all_matched(body, f);
}

// Two arcs sharing both ends: resolved by their middle points.
TEST_F(FaceSheets, ArcsSharingBothEndsAreResolvedByTheirMiddles) {
    const int32_t pl = plane(0);
    const int32_t upper = arc(0, 10, 0, kPi);
    const int32_t lower = arc(0, 10, kPi, 2 * kPi);
    const int32_t f = face_of(pl, {{upper, lower}});
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    EXPECT_NEAR(checked_area(body), kPi * 100, 1e-6 * kPi * 100);
    // Each kernel edge carries the id of the GCO edge on its own half.
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(body, &n, &edges), 0);
    ASSERT_EQ(n, 2);
    const std::vector<int32_t> gco = face_edges(f);
    for (int k = 0; k < n; ++k) {
        int list = 0, count = 0, fail = 0;
        const int token = 2002;
        IDCOEN(&edges[k], &token, &list, &count, &fail);
        ASSERT_EQ(count, 1);
        int curve = 0;
        const int first = 1;
        GTTGLI(&list, &first, &count, &curve, &fail);
        DELENT(&list, &fail);
        double t0 = 0, t1 = 0, mid[3];
        ENCUPA(&curve, &t0, &t1, &fail);
        // The middle of the edge's range on its curve.
        int dim = 0, order = 0, np = 0, pts = 0, kn = 0, props = 0, nprops = 0;
        const double tol = 1e-6;
        const int option = 0;
        OUBSED(&edges[k], &tol, &option, &dim, &order, &np, &pts, &kn, &props, &nprops, &fail);
        ASSERT_EQ(fail, 0);
        std::vector<double> knots(static_cast<size_t>(np + order));
        int nk = np + order;
        GTRLLI(&kn, &first, &nk, knots.data(), &fail);
        DELENT(&pts, &fail);
        DELENT(&kn, &fail);
        if (props != 0) DELENT(&props, &fail);
        const double tm = 0.5 * (knots[static_cast<size_t>(order - 1)] + knots[static_cast<size_t>(np)]);
        ENPOPC(&curve, &tm, mid, &fail);
        ASSERT_EQ(fail, 0);
        const int expected = mid[1] > 0 ? gco[0] : gco[1];
        EXPECT_EQ(get_xt_entity_id(edges[k]), expected);
    }
    PK_MEMORY_free(edges);
}

// A read-back curve running against its GCO edge curve still matches.
TEST_F(FaceSheets, ReversedGcoCurveStillMatches) {
    const int32_t pl = plane(0);
    std::vector<int32_t> loop = square(0, 40);
    // The second curve runs the other way.
    gco_string* s = static_cast<gco_string*>(block_.gco_data[loop[1]].entity);
    double* p = s->sections[0].points;
    for (int c = 0; c < 3; ++c) std::swap(p[c], p[3 + c]);
    const int32_t f = face_of(pl, {loop});
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    expect_all_matched(body, f);
}

namespace scripted {
int calls = 0;
int first_ifail = 0;
int later_state = 0;
bool real_later = false;
void crtsfa(const int* surface, const int* option, const int* loops, const double* etol, const double* ftol,
            const int* check, const int* mode, int* body, int* face, int* state, int* ifail) {
    ++calls;
    if (calls == 1 && first_ifail != 0) {
        *state = 16403;
        *ifail = first_ifail;
        return;
    }
    if (real_later) {
        CRTSFA(surface, option, loops, etol, ftol, check, mode, body, face, state, ifail);
        if (*ifail == 0 && later_state != 0) *state = later_state;
        return;
    }
    *body = 0;
    *face = 0;
    *state = later_state;
    *ifail = 0;
}
void reset(int first, int state, bool real) {
    calls = 0;
    first_ifail = first;
    later_state = state;
    real_later = real;
}
}  // namespace scripted

// CRTSFA with ifail 0 and state 16403 is accepted after the warning.
TEST_F(FaceSheets, OpenLoopStateAcceptedAfterWarning) {
    const int32_t f = holed_plane_face();
    scripted::reset(0, 16403, true);
    set_ps_crtsfa_call(scripted::crtsfa);
    int body = 0, ifail = -1, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    EXPECT_GT(body, 0);
    EXPECT_EQ(state, 16403);
    EXPECT_EQ(scripted::calls, 1);
    EXPECT_TRUE(logged("WARN : State of face gco id"));
}

// A failed first CRTSFA: up to 30 further calls with the default
// face_edge_tol, 3 with no_face_edge_tol; the face then fails.
TEST_F(FaceSheets, ToleranceIterationCallCounts) {
    const int32_t f = holed_plane_face();
    set_ps_crtsfa_call(scripted::crtsfa);
    run_options.face_edge_tol = 0.000006;
    scripted::reset(KI_projection_failed, 16403, false);
    int body = 0, ifail = 0, state = 0;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), -1);
    EXPECT_EQ(scripted::calls, 31);
    EXPECT_EQ(body, -1);

    run_options.face_edge_tol = -1;
    scripted::reset(KI_projection_failed, 16403, false);
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), -1);
    EXPECT_EQ(scripted::calls, 4);
}

// A face that fails to become a sheet gets the face structure report under
// debug, naming the face, and none without it.
TEST_F(FaceSheets, FailedFaceIsReportedUnderDebugOnly) {
    const int32_t f = holed_plane_face();
    set_ps_crtsfa_call(scripted::crtsfa);
    run_options.face_edge_tol = -1;
    scripted::reset(KI_projection_failed, 16403, false);
    int body = 0, ifail = 0, state = 0;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), -1);
    EXPECT_FALSE(logged("----------- GCO FACE OBJECT STRUCTURE -----------"));

    run_options.debug = 1;
    scripted::reset(KI_projection_failed, 16403, false);
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), -1);
    EXPECT_TRUE(logged("----------- GCO FACE OBJECT STRUCTURE -----------")) << log();
    EXPECT_TRUE(logged("3D tolerance being used = 0.001000\n")) << log();
    EXPECT_TRUE(logged("Gco id of Face   = " + std::to_string(f) + ",")) << log();
    EXPECT_TRUE(logged("---------------------- END ---------------------------")) << log();
}

// A roll-back that finds its good state: the second call makes the face.
TEST_F(FaceSheets, RetryAfterFailedFirstCallMakesTheFace) {
    const int32_t f = holed_plane_face();
    set_ps_crtsfa_call(scripted::crtsfa);
    scripted::reset(KI_projection_failed, 0, true);
    int body = 0, ifail = 0, state = 0;
    ASSERT_EQ(face_to_ps_sheet_body(&block_, f, &body, &ifail, &state), 0) << log();
    EXPECT_EQ(scripted::calls, 2);
    EXPECT_EQ(state, 16401);
    EXPECT_GT(checked_area(body), 0);
}

// Bad faces fail with their message; the block stays sound.
TEST_F(FaceSheets, BadFacesFailWithTheirMessage) {
    // An edge whose curve has no length.
    const int32_t pl = plane(0);
    const double a[3] = {5, 5, 0};
    const int32_t zero = string_curve(a, a);
    const int32_t f1 = face_of(pl, {{zero}});
    int body = 0, ifail = 0, state = 0;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f1, &body, &ifail, &state), -1);
    EXPECT_EQ(body, -1);
    // An edge whose curve is not a number.
    const double n[3] = {NAN, 0, 0};
    const int32_t bad = string_curve(a, n);
    const int32_t f2 = face_of(pl, {{bad}});
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f2, &body, &ifail, &state), -1);
    EXPECT_TRUE(logged("for spface"));
    // Edge ids that lead out of the block, or loops whose counts do not add up.
    const int32_t f3 = face_of(pl, {square(0, 10)});
    face(f3)->edgeptr[2] = 100000;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f3, &body, &ifail, &state), -1);
    const int32_t f4 = face_of(pl, {square(0, 10)});
    face(f4)->nedges[0] = -3;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f4, &body, &ifail, &state), -1);
    // A surface id out of the block.
    const int32_t f5 = face_of(pl, {square(0, 10)});
    face(f5)->surfid = -7;
    EXPECT_EQ(face_to_ps_sheet_body(&block_, f5, &body, &ifail, &state), -1);
    EXPECT_TRUE(logged("Error in creation of surface id -7 for face"));
    // A loop that does not close lies open: the face is made with the
    // kernel's warning or refused, never reported made without a body.
    const double b[3] = {20, 0, 0}, c[3] = {20, 20, 0}, d[3] = {3, 17, 0};
    const int32_t f6 = face_of(pl, {{string_curve(a, b), string_curve(b, c), string_curve(c, d)}});
    const int status = face_to_ps_sheet_body(&block_, f6, &body, &ifail, &state);
    if (status == 0) EXPECT_GT(body, 0);
    else EXPECT_EQ(body, -1);
    // A (u, v) curve that leaves the psurface's range with ps_use2d: the
    // 3D route is tried and the face still made or failed cleanly.
    run_options.ps_use2d = 1;
    const double net[2][2][4] = {{{0, 0, 0, 1}, {50, 0, 0, 1}}, {{0, 50, 0, 1}, {50, 50, 0, 1}}};
    const int32_t s = add(GCO_PSURFACE, create_psurface(801, 1, 1, 2, 2, &net[0][0][0], 0.0));
    const int32_t f7 = face_of(s, {square(0, 50)});
    gco_face* fc = face(f7);
    for (int i = 0; i < 4; ++i) fc->curvelist[i] = create_uv_line(0, 0, 1e6, 1e6, nullptr);
    const int status7 = face_to_ps_sheet_body(&block_, f7, &body, &ifail, &state);
    if (status7 == 0) EXPECT_GT(body, 0);
    else EXPECT_EQ(body, -1);
}

// The dump name cuts at the last "." of the file name only.
TEST(PsFaceDumpName, CutsOnlyWithinTheFileName) {
    EXPECT_EQ(ps_face_dump_name("/tmp/run.d/progress", 7), "/tmp/run.d/progress_face7.qel");
    EXPECT_EQ(ps_face_dump_name("/tmp/run.d/progress.log", 7), "/tmp/run.d/progress_face7.qel");
    EXPECT_EQ(ps_face_dump_name("/tmp/.hidden", 3), "/tmp/.hidden_face3.qel");
    EXPECT_EQ(ps_face_dump_name("a.b.c", 12), "a.b_face12.qel");
    EXPECT_EQ(ps_face_dump_name("plain", 1), "plain_face1.qel");
    EXPECT_EQ(ps_face_dump_name("C:\\runs.x\\out", 2), "C:\\runs.x\\out_face2.qel");
}

// A planar face: wire bodies only, one per edge of positive id; an edge
// used backwards starts its wire at its curve's end.
TEST_F(FaceSheets, PlanarFaceBecomesWiresOnly) {
    const int32_t f = face_of(plane(0), {square(0, 10)});
    face(f)->direction[0] = -1;
    face(f)->edgeptr[3] = 0;
    int assembly = 0;
    ASSERT_EQ(face_to_surface_and_wire_bodies(&block_, f, &assembly), 0) << log();
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    ASSERT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, &instances), 0);
    ASSERT_EQ(n, 3);
    for (int k = 0; k < n; ++k) {
        PK_INSTANCE_sf_t d{};
        ASSERT_EQ(PK_INSTANCE_ask(instances[k], &d), 0);
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(d.part, &type), 0);
        EXPECT_EQ(type, KI_body_wire);
        if (k == 0) {
            // The first edge runs (0,0)-(10,0); used backwards, its wire
            // starts at (10, 0).
            std::vector<int> v;
            int list = 0, count = 0, fail = 0;
            int edges = 0, ne = 0;
            const int et = KI_class_edge, vt = KI_class_vertex;
            IDCOEN(&d.part, &et, &edges, &ne, &fail);
            ASSERT_EQ(ne, 1);
            int edge = 0;
            const int first = 1;
            GTTGLI(&edges, &first, &ne, &edge, &fail);
            DELENT(&edges, &fail);
            IDCOEN(&edge, &vt, &list, &count, &fail);
            ASSERT_EQ(count, 2);
            v.assign(2, 0);
            GTTGLI(&list, &first, &count, v.data(), &fail);
            DELENT(&list, &fail);
            int pt = 0;
            double xyz[3];
            IDPOFV(&v[0], &pt, &fail);
            OUTPOI(&pt, xyz, &fail);
            EXPECT_NEAR(xyz[0], 0.010, 1e-12);
            EXPECT_NEAR(xyz[1], 0.0, 1e-12);
        }
    }
    PK_MEMORY_free(instances);
    EXPECT_EQ(error_counter, 0);
}

// A face on a sphere: its whole surface as a sheet besides its wires.
TEST_F(FaceSheets, SphereFaceGivesSurfaceSheetAndWires) {
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t s = add(GCO_SPHERE, create_sphere(3200, 10.0, centre, ref, axis));
    const int32_t f = face_of(s, {{arc(0, 10, 0, 2 * kPi)}});
    int assembly = 0;
    ASSERT_EQ(face_to_surface_and_wire_bodies(&block_, f, &assembly), 0) << log();
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    ASSERT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, &instances), 0);
    ASSERT_EQ(n, 2);
    PK_INSTANCE_sf_t d{};
    ASSERT_EQ(PK_INSTANCE_ask(instances[0], &d), 0);
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(d.part, &type), 0);
    EXPECT_EQ(type, KI_body_sheet);
    EXPECT_NEAR(checked_area(d.part), 4 * kPi * 100, 1e-6 * 4 * kPi * 100);
    PK_MEMORY_free(instances);
}

// Surface entities: a plane makes no body and logs nothing; a sphere makes
// one sheet of its whole area; an unbounded cylinder fails with its message.
TEST_F(FaceSheets, SurfaceEntitiesAsSheetBodies) {
    const int32_t pl = plane(0);
    const std::string before = log();
    int body = 0;
    EXPECT_EQ(surface_to_ps_sheet_body(&block_, pl, &body), 0);
    EXPECT_EQ(body, 0);
    EXPECT_EQ(log(), before);

    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t sphere = add(GCO_SPHERE, create_sphere(3200, 10.0, centre, ref, axis));
    body = 0;
    surface_to_ps_sheet_body(&block_, sphere, &body);
    ASSERT_GT(body, 0);
    EXPECT_NEAR(checked_area(body), 4 * kPi * 100, 1e-6 * 4 * kPi * 100);

    const int32_t cyl = add(GCO_CYLINDER, create_cylinder(3000, 10.0, centre, ref, axis));
    body = 0;
    EXPECT_NE(surface_to_ps_sheet_body(&block_, cyl, &body), 0);
    EXPECT_EQ(body, 0);
    EXPECT_TRUE(logged("in creating body from surface id"));
    EXPECT_EQ(error_counter, 1);
}

// A torus and a surface of revolution as surface entities: one sheet each
// over the whole surface, of the exact area.
TEST_F(FaceSheets, TorusAndRevolutionSurfacesAsSheetBodies) {
    const double centre[3] = {0, 0, 0};
    const int32_t torus = add(GCO_TORUS, create_torus(3302, 20.0, 5.0, centre));
    int body = 0;
    surface_to_ps_sheet_body(&block_, torus, &body);
    ASSERT_GT(body, 0) << log();
    EXPECT_NEAR(checked_area(body), 4 * kPi * kPi * 20 * 5, 1e-6 * 4 * kPi * kPi * 100);
    // The segment (0,0,0)-(1,1,1) turned about the y axis: a cone of slant
    // length sqrt 3 and end radius sqrt 2. Its generator starts on the axis,
    // and the sheet's area comes out 0.2 % above the exact one: it is held
    // to the output's 0.5 %.
    const int32_t srev = add(GCO_SREVOLUTION, create_srevolution(-1));
    body = 0;
    surface_to_ps_sheet_body(&block_, srev, &body);
    ASSERT_GT(body, 0) << log();
    EXPECT_NEAR(checked_area(body), kPi * std::sqrt(6.0), 5e-3 * kPi * std::sqrt(6.0));
}

}  // namespace ps_face_sheet_test
