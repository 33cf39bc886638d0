// Model-space edge curves from (u,v) curves. Exact routes are checked point
// for point against the surface along the (u,v) curve (plane lines of every
// form, psurface iso edges both ways, cylinder circles and rulings, tabulated
// cylinder strings); degenerate sides give 1; curves that are not iso go to
// the fit.
#include "geometry/edge_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curve_object.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// The edge curve at the fraction f of its range equals the surface at the
// (u,v) curve's point at the fraction f (the same parametrisation), or at 1 - f.
void expect_follows(gco_data* slot, gco_pcurve* uv, gco_pcurve* edge, double tol, bool same_speed = true) {
    for (int i = 0; i <= 20; ++i) {
        const double f = i / 20.0;
        double q[3], s[3], e[3];
        ASSERT_EQ(eval_pcurve(uv, 1, &f, 1, q), 0);
        const double pair[2] = {q[0], q[1]};
        ASSERT_EQ(eval_gco_surface(slot, 0, 1, pair, s), 0);
        if (same_speed) {
            ASSERT_EQ(eval_pcurve(edge, 1, &f, 1, e), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], s[k], tol) << f;
        } else {
            // Each point on the curve: the nearest of dense samples, refined
            // by a ternary search around it.
            auto dist2 = [&](double g) {
                double pt[3];
                eval_pcurve(edge, 1, &g, 1, pt);
                double d = 0;
                for (int k = 0; k < 3; ++k) d += (pt[k] - s[k]) * (pt[k] - s[k]);
                return d;
            };
            int best_j = 0;
            double best = 1e300;
            for (int j = 0; j <= 400; ++j) {
                const double d = dist2(j / 400.0);
                if (d < best) {
                    best = d;
                    best_j = j;
                }
            }
            double lo = std::max(0.0, (best_j - 1) / 400.0), hi = std::min(1.0, (best_j + 1) / 400.0);
            for (int it = 0; it < 100; ++it) {
                const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                if (dist2(m1) < dist2(m2)) {
                    hi = m2;
                } else {
                    lo = m1;
                }
            }
            best = std::min(best, dist2(0.5 * (lo + hi)));
            EXPECT_LT(std::sqrt(best), tol) << f;
        }
    }
    double q0[3], e0[3], s0[3];
    const double zero = 0.0;
    ASSERT_EQ(eval_pcurve(uv, 1, &zero, 1, q0), 0);
    const double pair[2] = {q0[0], q0[1]};
    ASSERT_EQ(eval_gco_surface(slot, 0, 1, pair, s0), 0);
    ASSERT_EQ(eval_pcurve(edge, 1, &zero, 1, e0), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e0[k], s0[k], 1e-9);   // the edge starts where the (u,v) curve does
}

}  // namespace

TEST(EdgeCurves, PlaneLineMapsExactly) {
    const double org[3] = {1, 1, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const double *po = org, *pu = u, *pv = v;
    gco_plane* plane = create_plane(2500, 0.0, 0.0, 1.0, 1.0, po, pu, pv);
    gco_pcurve* line = uv_curve(1, {0, 0, 1, 2}, {0, 1});
    line->points[3] = 1.0;
    gco_pcurve* edge = nullptr;
    plane_uv_pcurve_to_3d(line, plane, &edge);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(std::vector<double>(edge->origin, edge->origin + 3), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(std::vector<double>(edge->points, edge->points + 8), (std::vector<double>{0, 0, 0, 1, 1, 2, 0, 1}));
    EXPECT_EQ(edge->knots[0], 0.0);
    EXPECT_EQ(edge->knots[1], 1.0);
    free_pcurve(&edge);

    // Tilted plane, a rational quadratic with an origin, and the clamped form.
    const double org2[3] = {3, -1, 2}, u2[3] = {0.6, 0.8, 0}, v2[3] = {0, 0, 1};
    const double *po2 = org2, *pu2 = u2, *pv2 = v2;
    OneSlot tilted(GCO_PLANE, create_plane(2500, 0.8, -0.6, 0.0, 3.0, po2, pu2, pv2));
    const double pts[12] = {0, 0, 0, 1, 2, 3, 0, 0.5, 4, 1, 0, 1}, knots[4] = {0, 0, 2, 2}, origin[3] = {1, -1, 0};
    gco_pcurve* rational = create_pcurve(702, 2, 3, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    gco_pcurve* clamped = create_pcurve(700, 2, 3, pts);
    for (gco_pcurve* c : {rational, clamped}) {
        gco_pcurve* e = nullptr;
        ASSERT_EQ(make_edge_curve_from_uv(c, tilted.slots(), 1e-6, &e), 0);
        EXPECT_EQ(e->type, c->type);
        expect_follows(tilted.slots(), c, e, 1e-12);
        free_pcurve(&e);
    }
    free_pcurve(&rational);
    free_pcurve(&clamped);
    free_pcurve(&line);
    void* holder = plane;
    free_plain_object(&holder);
}

TEST(EdgeCurves, PsurfaceIsoEdgesBothWays) {
    OneSlot slot(GCO_PSURFACE, random_psurface(3, 3, 7, 6, true, 41));
    // u = 0.3 from v = 0.8 down to 0.2: the u = 0.3 iso curve over [0.2, 0.8],
    // reversed so that it starts at v = 0.8.
    gco_pcurve* down = uv_curve(1, {0.3, 0.8, 0.3, 0.2}, {0, 1});
    gco_pcurve* edge = nullptr;
    ASSERT_EQ(make_edge_curve_from_uv(down, slot.slots(), 1e-6, &edge), 0);
    EXPECT_EQ(edge->degree, 3);
    expect_follows(slot.slots(), down, edge, 1e-9, false);
    free_pcurve(&edge);
    // v held, forwards, with the exact routine.
    gco_pcurve* across = uv_curve(1, {0.1, 0.45, 0.7, 0.45}, {0, 1});
    ASSERT_EQ(edge_curve_on_psurface(across, static_cast<gco_psurface*>(slot.slot.entity), &edge), 0);
    expect_follows(slot.slots(), across, edge, 1e-9, false);
    free_pcurve(&edge);
    // Not iso: edge_curve_on_psurface refuses, the fit takes over.
    gco_pcurve* slanted = uv_curve(1, {0.1, 0.1, 0.6, 0.7}, {0, 1});
    EXPECT_EQ(edge_curve_on_psurface(slanted, static_cast<gco_psurface*>(slot.slot.entity), &edge), -1);
    ASSERT_EQ(make_edge_curve_from_uv(slanted, slot.slots(), 1e-3, &edge), 0);
    EXPECT_EQ(edge->iges_type, 1);   // made by the fit
    free_pcurve(&edge);
    free_pcurve(&down);
    free_pcurve(&across);
    free_pcurve(&slanted);
}

TEST(EdgeCurves, PolesGiveNoCurve) {
    gco_psurface* s = random_psurface(2, 2, 5, 4, false, 5);
    for (int r = 0; r < 4; ++r) {
        s->rows[r][0] = 1.0;
        s->rows[r][1] = 2.0;
        s->rows[r][2] = 3.0;
    }
    OneSlot slot(GCO_PSURFACE, s);
    gco_pcurve* on_pole = uv_curve(1, {0, 0.1, 0, 0.9}, {0, 1});
    gco_pcurve* edge = nullptr;
    EXPECT_EQ(edge_curve_on_psurface(on_pole, s, &edge), 1);
    EXPECT_EQ(make_edge_curve_from_uv(on_pole, slot.slots(), 1e-6, &edge), 1);
    EXPECT_EQ(edge, nullptr);
    free_pcurve(&on_pole);
    // The sphere's pole through the iso route.
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    OneSlot sphere(GCO_SPHERE, create_sphere(3200, 2.0, c, a, n));
    gco_pcurve* top = uv_curve(1, {kPi / 2, 0.5, kPi / 2, 2.5}, {0, 1});
    void* curve = nullptr;
    int32_t type = 0;
    EXPECT_EQ(edge_curve_from_iso_uv(sphere.slots(), 0, top, &curve, &type), 1);
    EXPECT_EQ(make_edge_curve_from_uv(top, sphere.slots(), 1e-6, &edge), 1);
    free_pcurve(&top);
}

// An edge held just beside a pole side, within the parameter closeness of
// it, is still a real curve when the surface does not collapse along it: the
// rim of a cone cut just below its apex. Each case: the held value, where
// 0 lies on the pole; a real edge gets the surface's iso curve, one on the
// pole gets 1 and no curve.
TEST(EdgeCurves, EdgesBesidePolesKeepTheirCurves) {
    // A cone from a psurface: the rows of u = 0 all meet at the apex.
    gco_psurface* s = random_psurface(2, 2, 5, 4, false, 5);
    for (int r = 0; r < 4; ++r) {
        s->rows[r][0] = 1.0;
        s->rows[r][1] = 2.0;
        s->rows[r][2] = 3.0;
    }
    OneSlot cone(GCO_PSURFACE, s);
    struct Held {
        double u;
        int status;
    };
    for (const Held h : {Held{0.0, 1}, Held{5e-5, 0}, Held{9e-5, 0}}) {
        gco_pcurve* rim = uv_curve(1, {h.u, 0.9, h.u, 0.1}, {0, 1});
        gco_pcurve* edge = nullptr;
        EXPECT_EQ(edge_curve_on_psurface(rim, s, &edge), h.status) << h.u;
        if (edge != nullptr) free_pcurve(&edge);
        EXPECT_EQ(make_edge_curve_from_uv(rim, cone.slots(), 1e-9, &edge), h.status) << h.u;
        if (h.status == 0) {
            ASSERT_NE(edge, nullptr);
            expect_follows(cone.slots(), rim, edge, 1e-9, false);
            free_pcurve(&edge);
        } else {
            EXPECT_EQ(edge, nullptr);
        }
        free_pcurve(&rim);
    }
    // A sphere of radius 100 through the iso route: a latitude 5e-5 from the
    // pole is a circle of radius 5e-3; 5e-7 from it, one of 5e-5, below the
    // pole tolerance of 0.001 the sphere's pole codes are judged with.
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    OneSlot sphere(GCO_SPHERE, create_sphere(3200, 100.0, c, a, n));
    for (const Held h : {Held{0.0, 1}, Held{5e-7, 1}, Held{5e-5, 0}}) {
        gco_pcurve* circle = uv_curve(1, {kPi / 2 - h.u, 0.5, kPi / 2 - h.u, 2.5}, {0, 1});
        void* curve = nullptr;
        int32_t type = 0;
        EXPECT_EQ(edge_curve_from_iso_uv(sphere.slots(), 0, circle, &curve, &type), h.status) << h.u;
        if (curve != nullptr) free_curve_object(type, curve);
        gco_pcurve* edge = nullptr;
        if (h.status == 0) {
            ASSERT_EQ(make_edge_curve_from_uv(circle, sphere.slots(), 1e-9, &edge), 0) << h.u;
            expect_follows(sphere.slots(), circle, edge, 1e-9, false);
            free_pcurve(&edge);
        }
        free_pcurve(&circle);
    }
}

TEST(EdgeCurves, IsoRoutesOfSweptAndQuadricSurfaces) {
    const double c[3] = {1, 2, 3}, a[3] = {0, 1, 0}, n[3] = {0, 0, 1};
    OneSlot cylinder(GCO_CYLINDER, create_cylinder(3000, 2.0, c, a, n));
    // Constant u: a circular arc over the v range, converted exactly (rational).
    gco_pcurve* circle = uv_curve(1, {1.5, 0.5, 1.5, 2.0}, {0, 1});
    gco_pcurve* edge = nullptr;
    ASSERT_EQ(make_edge_curve_from_uv(circle, cylinder.slots(), 1e-6, &edge), 0);
    EXPECT_NE(edge->rational, 0);
    expect_follows(cylinder.slots(), circle, edge, 1e-9, false);
    free_pcurve(&edge);
    // Constant v, running backwards: the ruling as a degree-1 pcurve.
    gco_pcurve* ruling = uv_curve(1, {3.0, 1.0, -1.0, 1.0}, {0, 1});
    ASSERT_EQ(make_edge_curve_from_uv(ruling, cylinder.slots(), 1e-6, &edge), 0);
    EXPECT_EQ(edge->degree, 1);
    expect_follows(cylinder.slots(), ruling, edge, 1e-12);
    free_pcurve(&edge);
    free_pcurve(&circle);
    free_pcurve(&ruling);

    // A tabulated cylinder held in u: its string over the directrix range.
    gco_conic* profile = arc(0, 0, 0, 1, 0, kPi);
    gco_string* d = string_through({0, 0, 0, 0, 0, 4});
    OneSlot tcyl(GCO_TCYLINDER, create_tcylinder(1100, 2.0, 6.0, GCO_STRING, static_cast<void*>(&d), GCO_CONIC,
                                                  static_cast<void*>(&profile)));
    free_conic(&profile);
    free_string(&d);
    gco_pcurve* up = uv_curve(1, {1.0, 5.0, 1.0, 3.0}, {0, 1});
    void* curve = nullptr;
    int32_t type = 0;
    ASSERT_EQ(edge_curve_from_iso_uv(tcyl.slots(), 0, up, &curve, &type), 0);
    EXPECT_EQ(type, GCO_STRING);
    gco_string* s = static_cast<gco_string*>(curve);
    const double top[2] = {1.0, 5.0};
    double p[3];
    ASSERT_EQ(eval_gco_surface(tcyl.slots(), 0, 1, top, p), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->sections[0].points[k], p[k], 1e-14);   // starts at v = 5
    free_string(&s);
    ASSERT_EQ(make_edge_curve_from_uv(up, tcyl.slots(), 1e-6, &edge), 0);
    expect_follows(tcyl.slots(), up, edge, 1e-12);
    free_pcurve(&edge);
    free_pcurve(&up);
}
