// Every kind of edge curve (straight line, circular arc, ellipse, string,
// pcurve) on every surface type gets, through face topology generation, a
// (u, v) curve whose surface image stays within the requested tolerance of
// the 3D curve at dense samples (measured in 3D): inside the domain, across
// the seam of each closed direction and into each pole. The curves are made
// from the surface itself: iso lines that turn out straight or circular
// become strings and arcs, paths through the domain become dense strings and
// polyline pcurves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"
#include "geometry/edge_uv_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

namespace {

using curve_test::TestBlock;
using face_test::edge_on;
using edge_uv_test::kPi;

constexpr double kTol = 1e-4;  // requested 3D tolerance of the edge curves

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

// A surface of the table with the part of its domain to draw curves in.
struct TableSurface {
    std::string name;
    int type;
    std::function<void*()> make;
    double u0, u1, v0, v1;  // a box clear of seams and poles
};

std::vector<TableSurface> table_surfaces() {
    std::vector<TableSurface> out;
    for (const auto& z : edge_uv_test::surface_zoo()) out.push_back({z.name, z.type, z.make, z.u0, z.u1, z.v0, z.v1});
    const double c[3] = {1, 2, 3}, a[3] = {1, 0, 0}, n[3] = {0, 0.6, 0.8};
    // A torus whose tube touches its axis (poles at the inner side), and a
    // surface of revolution whose generator starts and ends on its axis.
    out.push_back({"torus touching its axis", GCO_TORUS,
                   [=] { return static_cast<void*>(create_torus(3300, 2.0, 2.0, c, a, n)); }, -2.5, 2.5, 0.5, 5.5});
    out.push_back({"srevolution through its axis", GCO_SREVOLUTION,
                   [] {
                       return static_cast<void*>(surftest::srevolution_with(
                           surftest::generator_taking(GCO_CONIC, surftest::arc(0, 0, 0, 2, -kPi / 2, kPi / 2)),
                           {0, 0, 0, 0, 1, 0}));
                   },
                   -1.0, 1.0, 0.5, 5.5});
    return out;
}

// The surface in slot 0 of a block with its closure, poles and range.
struct Domain {
    gco_data* slots;
    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double R[4] = {0, 0, 0, 0};

    explicit Domain(gco_data* s) : slots(s) {
        EXPECT_EQ(check_surface_closed(slots, 0, &cu, &cv, R), 0);
        double r2[4];
        surface_param_range(slots, 0, &pu, &pv, r2);
    }
    // The surface point at (u, v), each closed direction taken into its range.
    Vec at(double u, double v) const {
        if (cu == 1) u = R[0] + std::fmod(std::fmod(u - R[0], R[2] - R[0]) + (R[2] - R[0]), R[2] - R[0]);
        if (cv == 1) v = R[1] + std::fmod(std::fmod(v - R[1], R[3] - R[1]) + (R[3] - R[1]), R[3] - R[1]);
        const double uv[2] = {u, v};
        double p[3] = {0, 0, 0};
        EXPECT_EQ(eval_gco_surface(slots, 0, 1, uv, p), 0);
        return {p[0], p[1], p[2]};
    }
};

// One edge curve of the table: its kind and the curve object.
struct TableCurve {
    std::string what;
    int type;
    void* object;
};

std::vector<double> path_points(const Domain& d, const edge_uv_test::Path& path, int n) {
    std::vector<double> xyz;
    for (int i = 0; i < n; ++i) {
        double uv[2];
        path.at(static_cast<double>(i) / (n - 1), uv);
        const Vec p = d.at(uv[0], uv[1]);
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    return xyz;
}

// A dense string and a polyline pcurve along the path.
void add_path_curves(const Domain& d, const std::string& what, const edge_uv_test::Path& path,
                     std::vector<TableCurve>& out) {
    // The string is dense, so that its chords stay far closer to the surface
    // than the tolerance.
    out.push_back({what + " string", GCO_STRING, surftest::string_through(path_points(d, path, 4001))});
    const auto xyz = path_points(d, path, 401);
    std::vector<double> knots;
    for (int i = 0; i < 401; ++i) knots.push_back(i / 400.0);
    out.push_back({what + " pcurve", GCO_PCURVE, curve_test::nurbs(1, curve_test::unit_weights(xyz), knots)});
}

// The iso line from (ua, va) to (ub, vb) (one coordinate held) when it is
// straight (a two-point string and a degree-1 pcurve) or a circular arc (an
// arc conic and its rational NURBS form); nothing otherwise.
void add_iso_curves(const Domain& d, const std::string& what, double ua, double va, double ub, double vb,
                    std::vector<TableCurve>& out) {
    constexpr int kChecks = 9;
    std::vector<Vec> P;
    for (int i = 0; i < kChecks; ++i) {
        const double t = static_cast<double>(i) / (kChecks - 1);
        P.push_back(d.at(ua + t * (ub - ua), va + t * (vb - va)));
    }
    const Vec s = P.front(), e = P.back();
    const double L = norm(e - s);
    bool straight = L > 1e-6;
    for (const Vec& p : P) straight = straight && norm(cross(p - s, e - s)) / L < 1e-9;
    if (straight) {
        out.push_back({what + " line", GCO_STRING, surftest::string_through({s.x, s.y, s.z, e.x, e.y, e.z})});
        out.push_back({what + " line pcurve", GCO_PCURVE,
                       curve_test::nurbs(1, {s.x, s.y, s.z, 1, e.x, e.y, e.z, 1}, {0, 1})});
        return;
    }
    // Circle through the start, the quarter and the middle sample.
    const Vec a = P[2] - s, b = P[4] - s, nrm = cross(a, b);
    if (norm(nrm) < 1e-12) return;
    const Vec centre = s + (1.0 / (2 * dot(nrm, nrm))) * (dot(a, a) * cross(b, nrm) + dot(b, b) * cross(nrm, a));
    const double r = norm(s - centre);
    const Vec z = (1.0 / norm(nrm)) * nrm, x = (1.0 / r) * (s - centre), y = cross(z, x);
    for (const Vec& p : P)
        if (std::fabs(norm(p - centre) - r) > 1e-9 || std::fabs(dot(p - centre, z)) > 1e-9) return;
    double sweep = std::atan2(dot(e - centre, y), dot(e - centre, x));
    if (sweep <= 1e-9) sweep += 2 * kPi;
    const double orient[9] = {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
    const double vertex[3] = {dot(centre, x), dot(centre, y), dot(centre, z)};
    gco_conic* arc = create_conic(200, vertex, r, 0.0, sweep, orient);
    if (arc == nullptr) return;
    double ends[6];
    const double range[2] = {0.0, sweep};
    gco_pcurve* nurbs = nullptr;
    const bool ok = eval_conic(arc, 2, range, 0, ends) == 0 && norm(Vec{ends[0], ends[1], ends[2]} - s) < 1e-9 &&
                    norm(Vec{ends[3], ends[4], ends[5]} - e) < 1e-9 && conic_to_nurbs_pcurve(arc, &nurbs) == 0;
    if (!ok) {
        free_conic(&arc);
        return;
    }
    out.push_back({what + " arc", GCO_CONIC, arc});
    out.push_back({what + " arc pcurve", GCO_PCURVE, nurbs});
}

// The curves of the table on one surface.
std::vector<TableCurve> curves_on(const TableSurface& s, const Domain& d) {
    std::vector<TableCurve> out;
    const double um = 0.5 * (s.u0 + s.u1), vm = 0.5 * (s.v0 + s.v1);
    const double du = s.u1 - s.u0, dv = s.v1 - s.v0;
    // Inside the box.
    add_path_curves(d, "inside", {s.u0 + 0.1 * du, s.v0 + 0.1 * dv, s.u1 - 0.2 * du, s.v1 - 0.3 * dv, 1.0}, out);
    add_iso_curves(d, "u iso", um, s.v0 + 0.1 * dv, um, s.v1 - 0.2 * dv, out);
    add_iso_curves(d, "v iso", s.u0 + 0.1 * du, vm, s.u1 - 0.2 * du, vm, out);
    // Across the seam of each closed direction.
    if (d.cv == 1) {
        const double P = d.R[3] - d.R[1], seam = d.R[3];
        add_path_curves(d, "across the v seam", {um - 0.2 * du, seam - 0.15 * P, um + 0.1 * du, seam + 0.2 * P, 0.5},
                        out);
        add_iso_curves(d, "v iso across the seam", um, seam - 0.15 * P, um, seam + 0.2 * P, out);
    }
    // (A u seam that is also a pole side, as on a torus touching its axis,
    // is crossed only through the pole: such edges are split at the pole
    // before they get (u, v) curves.)
    if (d.cu == 1 && d.pu == 0) {
        const double P = d.R[2] - d.R[0], seam = d.R[2];
        add_path_curves(d, "across the u seam", {seam - 0.15 * P, vm - 0.2 * dv, seam + 0.2 * P, vm + 0.1 * dv, 0.5},
                        out);
        add_iso_curves(d, "u iso across the seam", seam - 0.15 * P, vm, seam + 0.2 * P, vm, out);
    }
    // Into each pole side: a bent path and the iso line.
    for (int end = 0; end < 2; ++end) {
        if (d.pu & (1 << end)) {
            const double side = end == 0 ? d.R[0] : d.R[2];
            add_path_curves(d, end == 0 ? "into the u start pole" : "into the u end pole", {um, vm, side, vm + 0.4, 1.0},
                            out);
            add_iso_curves(d, end == 0 ? "into the u start pole" : "into the u end pole", um, vm, side, vm, out);
        }
        if (d.pv & (1 << end)) {
            const double side = end == 0 ? d.R[1] : d.R[3];
            add_path_curves(d, end == 0 ? "into the v start pole" : "into the v end pole", {um, vm, um + 0.4, side, 1.0},
                            out);
            add_iso_curves(d, end == 0 ? "into the v start pole" : "into the v end pole", um, vm, um, side, out);
        }
    }
    return out;
}

// Largest distance from the surface image of the (u, v) curve (at 801
// parameters of its extents) to the 3D curve in slot curve.
double worst_distance(gco_data* slots, int curve, const gco_pcurve* uv_curve) {
    double worst = 0.0;
    const int n = 801;
    for (int i = 0; i < n; ++i) {
        const double t = uv_curve->extents[0] + (uv_curve->extents[1] - uv_curve->extents[0]) * i / (n - 1);
        double p[3];
        if (eval_pcurve(uv_curve, 1, &t, 0, p) != 0 || !std::isfinite(p[0]) || !std::isfinite(p[1])) return HUGE_VAL;
        const double uv[2] = {p[0], p[1]};
        double S[3], foot[3], param = 0.0, dist = 0.0;
        if (eval_gco_surface(slots, 0, 1, uv, S) != 0) return HUGE_VAL;
        if (project_point_to_gco_curve(slots, curve, S, foot, &param, &dist) != 0) return HUGE_VAL;
        if (!(dist <= worst)) worst = dist;
    }
    return worst;
}

}  // namespace

// The table: every surface type (and a torus and a surface of revolution
// with poles) against every curve kind that lies on it, both ways along the
// edge; one test per surface, so that the rows spread over the test shards.
class EdgeUvTypeRows : public ::testing::TestWithParam<size_t> {};

TEST_P(EdgeUvTypeRows, EveryCurveKindOnTheSurface) {
    run_options.make_face_force = 0;
    run_options.mfclt_check = 0;
    const TableSurface s = table_surfaces()[GetParam()];
    SCOPED_TRACE(s.name);
    TestBlock probe(1);
    probe.put(0, s.type, s.make());
    const Domain d(probe.slots());
    auto curves = curves_on(s, d);
    EXPECT_FALSE(curves.empty());
    for (auto& c : curves) {
        SCOPED_TRACE(c.what);
        TestBlock b(5);
        b.put(0, s.type, s.make());
        b.put(1, c.type, c.object);
        b.put(2, GCO_EDGE, edge_on(1));
        for (int direction : {1, -1}) {
            SCOPED_TRACE(direction);
            const int face = direction > 0 ? 3 : 4;
            b.put(face, GCO_FACE, face_test::face_with(0, {{{2, direction}}}));
            EXPECT_EQ(generate_face_topology(b.slots(), face, kTol, 0), 0);
            const gco_pcurve* uv = static_cast<gco_face*>(b[face].entity)->curvelist[0];
            EXPECT_NE(uv, nullptr);
            if (uv != nullptr) {
                EXPECT_LE(worst_distance(b.slots(), 1, uv), kTol);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeUvTypeRows, ::testing::Range<size_t>(0, table_surfaces().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const std::string surface = table_surfaces()[info.param].name;
                             std::string name;
                             for (char c : surface)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The table holds more than a hundred rows (curve, surface, direction).
TEST(EdgeUvTypeTable, TableCoversManyCurvesOnEverySurface) {
    size_t rows = 0;
    for (const auto& s : table_surfaces()) {
        SCOPED_TRACE(s.name);
        TestBlock probe(1);
        probe.put(0, s.type, s.make());
        const Domain d(probe.slots());
        const auto curves = curves_on(s, d);
        EXPECT_FALSE(curves.empty());
        TestBlock owner(static_cast<int>(curves.size()));
        for (size_t i = 0; i < curves.size(); ++i) owner.put(static_cast<int>(i), curves[i].type, curves[i].object);
        rows += 2 * curves.size();
    }
    EXPECT_GT(rows, 100u);
}

// Kinds the iso lines do not give: an ellipse on a plane, an oblique ellipse
// on a cylinder across its seam, and the elliptic profile of a tabulated
// cylinder (as a conic and as its NURBS form).
TEST(EdgeUvTypeTable, Ellipses) {
    const double s = 1 / std::sqrt(2.0);
    struct Case {
        const char* name;
        int type;
        std::function<void*()> surface;
        double vertex[3];
        double a, b, start, end;
        double orient[9];
    };
    std::vector<Case> cases = {
        {"plane", GCO_PLANE,
         [] {
             const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
             return static_cast<void*>(create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v));
         },
         {1, 3.6, 0.2}, 2.5, 1.0, 0.3, 5.0, {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6}},
        {"cylinder across the seam", GCO_CYLINDER,
         [] {
             const double c[3] = {0, 0, 0};
             return static_cast<void*>(create_cylinder(3002, 2.0, c));
         },
         {0, 0, 0}, 2.0 * std::sqrt(2.0), 2.0, 0.9, 2.3, {0, 1, 0, s, 0, -s, s, 0, s}},
    };
    // The profile of a tabulated cylinder with an elliptic generator, at the
    // iso line v = 1: the generator moved by the offset that the surface
    // shows there (checked at three points).
    {
        const double v[3] = {1, 2, 3}, I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        auto tcyl = [=] {
            gco_conic* e = create_conic(204, v, 0.0, 3.0, 1.5, 0.0, 2 * kPi, I);
            return static_cast<void*>(surftest::tcylinder_with(surftest::generator_taking(GCO_CONIC, e), 0.0, 2.0));
        };
        TestBlock probe(1);
        probe.put(0, GCO_TCYLINDER, tcyl());
        gco_conic* g = create_conic(204, v, 0.0, 3.0, 1.5, 0.0, 2 * kPi, I);
        double offset[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const double t = 0.7 + 2.0 * i, uv[2] = {t, 1.0};
            double S[3], G[3];
            ASSERT_EQ(eval_gco_surface(probe.slots(), 0, 1, uv, S), 0);
            ASSERT_EQ(eval_conic(g, 1, &t, 0, G), 0);
            for (int k = 0; k < 3; ++k) {
                if (i == 0) offset[k] = S[k] - G[k];
                ASSERT_NEAR(S[k] - G[k], offset[k], 1e-9);
            }
        }
        free_conic(&g);
        Case profile{"tabulated cylinder profile", GCO_TCYLINDER, tcyl, {1 + offset[0], 2 + offset[1], 3 + offset[2]},
                     3.0, 1.5, 0.5, 2.5, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
        cases.push_back(profile);
    }
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool as_pcurve : {false, true}) {
            SCOPED_TRACE(as_pcurve);
            gco_conic* e = create_conic(204, k.vertex, 0.0, k.a, k.b, k.start, k.end, k.orient);
            ASSERT_NE(e, nullptr);
            TestBlock b(5);
            b.put(0, k.type, k.surface());
            if (as_pcurve) {
                gco_pcurve* pc = nullptr;
                ASSERT_EQ(conic_to_nurbs_pcurve(e, &pc), 0);
                free_conic(&e);
                b.put(1, GCO_PCURVE, pc);
            } else {
                b.put(1, GCO_CONIC, e);
            }
            b.put(2, GCO_EDGE, edge_on(1));
            for (int direction : {1, -1}) {
                const int face = direction > 0 ? 3 : 4;
                b.put(face, GCO_FACE, face_test::face_with(0, {{{2, direction}}}));
                ASSERT_EQ(generate_face_topology(b.slots(), face, kTol, 0), 0) << direction;
                const gco_pcurve* uv = static_cast<gco_face*>(b[face].entity)->curvelist[0];
                ASSERT_NE(uv, nullptr);
                EXPECT_LE(worst_distance(b.slots(), 1, uv), kTol) << direction;
            }
        }
    }
}

// Curves that lie off their surface -- a circle of radius 3 tilted through a
// cylinder of radius 2, as a conic and as a NURBS pcurve, and a line through
// the centre of a sphere -- end within the pass limit through face topology
// generation, with and without the forced retry: either a finite curve or a
// failed face, and the forcing switches as they were.
TEST(EdgeUvTypeTable, CurvesOffTheirSurfaceEndWithoutEndlessRefinement) {
    const double c[3] = {0, 0, 0}, s = 1 / std::sqrt(2.0);
    const double tilted[9] = {1, 0, 0, 0, s, -s, 0, s, s};
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kind);
            TestBlock b(4);
            if (kind < 2) {
                b.put(0, GCO_CYLINDER, create_cylinder(3002, 2.0, c));
                gco_conic* conic = create_conic(200, c, 3.0, 0.2, 5.0, tilted);
                if (kind == 1) {
                    gco_pcurve* pc = nullptr;
                    ASSERT_EQ(conic_to_nurbs_pcurve(conic, &pc), 0);
                    free_conic(&conic);
                    b.put(1, GCO_PCURVE, pc);
                } else {
                    b.put(1, GCO_CONIC, conic);
                }
            } else {
                b.put(0, GCO_SPHERE, create_sphere(3202, 3.0, c));
                b.put(1, GCO_STRING, surftest::string_through({-2, 0.3, 0.1, 2, -0.2, 0.2}));
            }
            b.put(2, GCO_EDGE, edge_on(1));
            b.put(3, GCO_FACE, face_test::face_with(0, {{{2, 1}}}));
            run_options.make_face_force = force;
            run_options.make_face_force_pass = 0;
            const int made = generate_face_topology(b.slots(), 3, kTol, 0);
            const gco_pcurve* uv = static_cast<gco_face*>(b[3].entity)->curvelist[0];
            if (made == 0) {
                ASSERT_NE(uv, nullptr);
                for (int i = 0; i < 4 * uv->npoints; ++i) EXPECT_TRUE(std::isfinite(uv->points[i]));
            } else {
                EXPECT_EQ(uv, nullptr);
                EXPECT_EQ(b[3].he_id, kFailedFace);
            }
            EXPECT_EQ(run_options.make_face_force, force);
            EXPECT_EQ(run_options.make_face_force_pass, 0);
            run_options.make_face_force = 0;
        }
    }
}
