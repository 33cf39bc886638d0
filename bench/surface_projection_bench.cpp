// Point inversion onto surfaces of every type, side by side with Open
// CASCADE's fastest projection at the same accuracy.
//
// What is compared: ours is project_point_to_gco_surface (the dispatcher, no
// start guess, closed directions not wrapped) on a one-slot entity array;
// Open CASCADE's is GeomAPI_ProjectPointOnSurf initialised once with the
// surface and its parameter bounds, the Tree algorithm (Extrema_ExtAlgo_Tree)
// and the minimum flag (Extrema_ExtFlag_MIN), then Perform point after point
// and NearestPoint. That is its best path for many points on one surface:
// the tree of surface samples is built once, and seeking the minimum only
// skips the search for every other extremum; on the B-spline surface it is
// 9 to 17 times faster than the default gradient search seeking every
// extremum, and the per-point constructor, which rebuilds the samples for
// every point, is slower still. For planes, quadrics and swept surfaces Open
// CASCADE goes to its closed forms and special solvers whatever the flags.
//
// The surfaces, each as our GCO object and the same geometry in Open
// CASCADE: a tilted plane, a cylinder, a cone, a sphere and a torus on a
// tilted frame; a bicubic B-spline surface of 20 x 20 control points over a
// waving sheet (uneven knots) and its rational twin (weights 0.5 to 2); a
// tabulated cylinder and a surface of revolution of a cubic B-spline curve
// (Geom_SurfaceOfLinearExtrusion, Geom_SurfaceOfRevolution); a ruled surface
// between two cubic B-spline curves on the same knots (the B-spline surface
// of degree 3 x 1 that has the two curves as its rows). The points: 2,000 per
// surface, each a surface point at a random parameter pair inside the range,
// moved along the normal by up to a distance chosen per surface below its
// radii of curvature, so that the foot is nearly always that surface point.
//
// Accuracy: both sides must bring every foot within kResidual of the normal
// through it (the length of the part of P - F tangent to the surface at the
// foot F, from each side's own derivatives there), and the two sides' feet
// must lie within kSameFoot of each other (the same foot, not another local
// minimum). Where the feet differ, the side whose foot is farther from the
// point missed the nearest foot: the point is left out of the timing of both
// sides and counted (ours_missed, occt_missed; more than 1 % stops the
// benchmark). Each side runs at the loosest tolerance of the ladder 1e-3,
// 1e-4, ..., 1e-12 that meets both for every point (our tolerance is a
// length, Open CASCADE's a parameter tolerance); the tolerances chosen are
// reported as counters. A surface for which either side meets neither at any
// tolerance stops with an error before anything is timed.
//
// Timing: CPU time of projecting all the points of a surface, as a median of
// repetitions (run pinned to one core, e.g. taskset -c 3). Setup outside the
// timing on both sides: Open CASCADE's sample tree, our per-surface caches
// (the psurface iso-curve cache and the swept surfaces' sample polylines),
// which the accuracy check builds as a first inversion of a run does. Both
// sides allocate through the same malloc (Open CASCADE's MMGT_OPT must be
// unset or 0; the program stops otherwise).
#include <benchmark/benchmark.h>

#include <Extrema_ExtAlgo.hxx>
#include <Extrema_ExtFlag.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "occt_bspline_support.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kQueries = 2000;
// Accuracy asked of both sides (model units; the surfaces span about 100).
constexpr double kResidual = 1e-9;
constexpr double kSameFoot = 1e-7;
// The tolerance ladder, loosest first.
constexpr double kLadder[] = {1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12};

// One surface in both representations, its points and the tolerances chosen.
struct Case {
    std::string name;
    entity_header header{};
    gco_data slot{};
    Handle(Geom_Surface) occt;
    double bounds[4] = {0, 0, 0, 0};   // Open CASCADE's {u_min, u_max, v_min, v_max}
    std::vector<gp_Pnt> queries;
    double our_tol = 0.0, occt_tol = 0.0;
    int ours_missed = 0, occt_missed = 0;   // points left out: the side's foot was not the nearest
    std::string problem;   // "" when both sides agree at the tolerances chosen
};

// ---- Our side --------------------------------------------------------------------------------

void hold(Case& c, int type, void* entity) {
    c.header.entity_type = type;
    c.slot.header = &c.header;
    c.slot.entity = entity;
}

// A unit frame: axis n, reference direction a (perpendicular to n).
struct Frame {
    double c[3], a[3], n[3];
    gp_Ax3 ax3() const { return gp_Ax3(gp_Pnt(c[0], c[1], c[2]), gp_Dir(n[0], n[1], n[2]), gp_Dir(a[0], a[1], a[2])); }
};

Frame tilted_frame(double cx, double cy, double cz) {
    Frame f{{cx, cy, cz}, {0, 0, 0}, {0.2, 0.3, 1.0}};
    normalise_vector(f.n);
    const double x[3] = {1, 0, 0};
    double along = 0.0;
    dot_product(x, f.n, &along);
    for (int k = 0; k < 3; ++k) f.a[k] = x[k] - along * f.n[k];
    normalise_vector(f.a);
    return f;
}

// A clamped cubic B-spline curve through points (x, y, z each) as control
// points, with the knots given, in both forms: a pcurve in a generator and a
// Geom_BSplineCurve.
struct BenchCurve {
    gco_generator* ours = nullptr;
    Handle(Geom_BSplineCurve) occt;
};

BenchCurve make_curve(const std::vector<double>& xyz, const BenchKnots& k, int degree) {
    const int n = static_cast<int>(xyz.size() / 3);
    std::vector<double> points;
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i) {
        points.insert(points.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 1.0});
        poles.SetValue(i + 1, gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    }
    const double origin[3] = {0, 0, 0};
    gco_pcurve* pc = create_pcurve(702, degree, n, points.data(), k.stored.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
    BenchCurve c;
    c.ours = create_generator(1200, GCO_PCURVE, static_cast<void*>(&pc));
    free_pcurve(&pc);
    c.occt = new Geom_BSplineCurve(poles, occt_reals(k.distinct), occt_ints(k.mults), degree);
    return c;
}

gco_string* two_point_string(const double a[3], const double b[3]) {
    const double xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return create_string(301, 2, xyz, 304);
}

// ---- The surfaces ----------------------------------------------------------------------------

// Each maker fills the case and gives the parameter box that the points are
// taken from ({u_min, v_min, u_max, v_max} in our parameters) and the largest
// move along the normal.
using Maker = std::function<void(Case&, double box[4], double* offset)>;

// Open CASCADE's parameter bounds {u_min, u_max, v_min, v_max} into the case,
// and the box {u_min, v_min, u_max, v_max} the points are drawn from.
void set_boxes(Case& c, std::initializer_list<double> bounds, double box[4], std::initializer_list<double> drawn) {
    std::copy(bounds.begin(), bounds.end(), c.bounds);
    std::copy(drawn.begin(), drawn.end(), box);
}

void make_plane(Case& c, double box[4], double* offset) {
    const Frame f = tilted_frame(1, 2, 3);
    double v[3];
    cross_product(f.n, f.a, v);
    double d = 0.0;
    dot_product(f.n, f.c, &d);
    hold(c, GCO_PLANE, create_plane(2500, f.n[0], f.n[1], f.n[2], d, f.c, f.a, v));
    c.occt = new Geom_Plane(f.ax3());
    set_boxes(c, {-1000, 1000, -1000, 1000}, box, {-50, -50, 50, 50});
    *offset = 20.0;
}

void make_cylinder(Case& c, double box[4], double* offset) {
    const Frame f = tilted_frame(1, 2, 3);
    hold(c, GCO_CYLINDER, create_cylinder(3000, 10.0, f.c, f.a, f.n));
    c.occt = new Geom_CylindricalSurface(f.ax3(), 10.0);
    set_boxes(c, {0, 2 * kPi, -1000, 1000}, box, {-20, 0.05, 20, 2 * kPi - 0.05});
    *offset = 5.0;
}

void make_cone(Case& c, double box[4], double* offset) {
    const Frame f = tilted_frame(1, 2, 3);
    const double angle = 0.4;
    hold(c, GCO_CONE, create_cone(3100, 10.0, angle, f.c, f.a, f.n));
    c.occt = new Geom_ConicalSurface(f.ax3(), angle, 10.0);
    set_boxes(c, {0, 2 * kPi, -25, 1000}, box, {-10, 0.05, 10, 2 * kPi - 0.05});
    *offset = 2.0;
}

void make_sphere(Case& c, double box[4], double* offset) {
    const Frame f = tilted_frame(1, 2, 3);
    hold(c, GCO_SPHERE, create_sphere(3200, 10.0, f.c, f.a, f.n));
    c.occt = new Geom_SphericalSurface(f.ax3(), 10.0);
    set_boxes(c, {0, 2 * kPi, -kPi / 2, kPi / 2}, box, {-1.2, 0.05, 1.2, 2 * kPi - 0.05});
    *offset = 3.0;
}

void make_torus(Case& c, double box[4], double* offset) {
    const Frame f = tilted_frame(1, 2, 3);
    hold(c, GCO_TORUS, create_torus(3300, 20.0, 5.0, f.c, f.a, f.n));
    c.occt = new Geom_ToroidalSurface(f.ax3(), 20.0, 5.0);
    set_boxes(c, {0, 2 * kPi, 0, 2 * kPi}, box, {0.05, 0.05, 2 * kPi - 0.05, 2 * kPi - 0.05});
    *offset = 2.0;
}

// The bicubic sheet: 20 x 20 control points about 5 apart, heights up to
// about 4, jittered; weights 0.5 to 2 when rational.
void make_bspline(Case& c, double box[4], double* offset, bool rational) {
    constexpr int kDegree = 3, kPoints = 20;
    std::mt19937 rng(2468);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5), weight(0.5, 2.0);
    BenchKnots ku = make_bench_knots(rng, kDegree, kPoints), kv = make_bench_knots(rng, kDegree, kPoints);
    std::vector<double> net;   // rows (v) of columns (u): x, y, z, w
    TColgp_Array2OfPnt poles(1, kPoints, 1, kPoints);
    TColStd_Array2OfReal weights(1, kPoints, 1, kPoints);
    for (int r = 0; r < kPoints; ++r) {
        for (int col = 0; col < kPoints; ++col) {
            const double x = 5.0 * col + jitter(rng), y = 5.0 * r + jitter(rng);
            const double z = 3.0 * std::sin(0.3 * x) * std::cos(0.25 * y) + jitter(rng);
            const double w = rational ? weight(rng) : 1.0;
            net.insert(net.end(), {x, y, z, w});
            poles.SetValue(col + 1, r + 1, gp_Pnt(x, y, z));
            weights.SetValue(col + 1, r + 1, w);
        }
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    hold(c, GCO_PSURFACE,
         create_psurface(802, kDegree, kDegree, kPoints, kPoints, net.data(), 0.0, ku.stored.data(), kv.stored.data(),
                         origin, 0, 0, rational ? 1 : 0, 0, 0, 0, 0));
    if (rational) {
        c.occt = new Geom_BSplineSurface(poles, weights, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                         occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    } else {
        c.occt = new Geom_BSplineSurface(poles, occt_reals(ku.distinct), occt_reals(kv.distinct),
                                         occt_ints(ku.mults), occt_ints(kv.mults), kDegree, kDegree);
    }
    const double u0 = ku.stored.front(), u1 = ku.stored.back(), v0 = kv.stored.front(), v1 = kv.stored.back();
    const double wu = u1 - u0, wv = v1 - v0;
    set_boxes(c, {u0, u1, v0, v1}, box, {u0 + 0.02 * wu, v0 + 0.02 * wv, u1 - 0.02 * wu, v1 - 0.02 * wv});
    // The weights bend the rational sheet more sharply.
    *offset = rational ? 0.5 : 1.0;
}

// A cubic profile of 12 control points: x and z from the functions, y 0.
BenchCurve profile_curve(unsigned seed, const std::function<double(int)>& x, const std::function<double(int)>& z,
                         BenchKnots* knots_out = nullptr) {
    constexpr int kDegree = 3, kPoints = 12;
    std::mt19937 rng(seed);
    BenchKnots k = make_bench_knots(rng, kDegree, kPoints);
    std::vector<double> xyz;
    for (int i = 0; i < kPoints; ++i) xyz.insert(xyz.end(), {x(i), 0.0, z(i)});
    if (knots_out) *knots_out = k;
    return make_curve(xyz, k, kDegree);
}

// The profile's parameter range.
void curve_range(const BenchCurve& c, double* t0, double* t1) {
    *t0 = c.occt->FirstParameter();
    *t1 = c.occt->LastParameter();
}

void make_tcylinder(Case& c, double box[4], double* offset) {
    // A waving profile in the xz plane, swept along (0.3, 1, 0.2) * 40.
    BenchCurve g = profile_curve(
        77, [](int i) { return 5.0 * i; }, [](int i) { return 4.0 * std::sin(0.9 * i); });
    const double D0[3] = {0, 0, 0}, D1[3] = {12, 40, 8};
    gco_string* d = two_point_string(D0, D1);
    hold(c, GCO_TCYLINDER,
         create_tcylinder(1100, 0.0, 1.0, GCO_STRING, static_cast<void*>(&d), static_cast<int>(GCO_PCURVE),
                          static_cast<void*>(&g.ours->object)));
    free_string(&d);
    free_generator(&g.ours);
    const gp_Vec D(D1[0] - D0[0], D1[1] - D0[1], D1[2] - D0[2]);
    c.occt = new Geom_SurfaceOfLinearExtrusion(g.occt, gp_Dir(D));
    double t0, t1;
    curve_range(g, &t0, &t1);
    const double w = t1 - t0;
    set_boxes(c, {t0, t1, 0.0, D.Magnitude()}, box, {t0 + 0.02 * w, 0.02, t1 - 0.02 * w, 0.98});
    *offset = 1.0;
}

void make_srevolution(Case& c, double box[4], double* offset) {
    // A profile at radius 10 +- 3 along 40 units of the axis, turned about
    // the z axis.
    BenchCurve g = profile_curve(
        78, [](int i) { return 10.0 + 3.0 * std::sin(0.8 * i); }, [](int i) { return 3.6 * i; });
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
    gco_string* axis = two_point_string(A, B);
    hold(c, GCO_SREVOLUTION, create_srevolution(1300, 0.0, 2 * kPi, &axis, &g.ours));
    free_string(&axis);
    free_generator(&g.ours);
    c.occt = new Geom_SurfaceOfRevolution(g.occt, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    double t0, t1;
    curve_range(g, &t0, &t1);
    const double w = t1 - t0;
    set_boxes(c, {0.0, 2 * kPi, t0, t1}, box, {t0 + 0.02 * w, 0.05, t1 - 0.02 * w, 2 * kPi - 0.05});
    *offset = 1.0;
}

void make_rsurface(Case& c, double box[4], double* offset) {
    // Two waving curves 20 apart on the same knots: curve 1 in z = 0, curve 2
    // in z = 20; the surface of degree 3 x 1 with them as rows.
    constexpr int kDegree = 3, kPoints = 12;
    std::mt19937 rng(79);
    BenchKnots k = make_bench_knots(rng, kDegree, kPoints);
    std::vector<double> a, b;
    for (int i = 0; i < kPoints; ++i) {
        a.insert(a.end(), {5.0 * i, 3.0 * std::sin(0.7 * i), 0.0});
        b.insert(b.end(), {5.0 * i + 2.0, 4.0 + 3.0 * std::cos(0.6 * i), 20.0});
    }
    BenchCurve c1 = make_curve(a, k, kDegree), c2 = make_curve(b, k, kDegree);
    const double s0[3] = {0, 0, 0}, s1[3] = {1, 0, 0};
    gco_string* s = two_point_string(s0, s1);
    hold(c, GCO_RSURFACE, create_rsurface(1400, 0, 0, 0.0, 1.0, &s, &c1.ours, &c2.ours));
    free_string(&s);
    free_generator(&c1.ours);
    free_generator(&c2.ours);
    TColgp_Array2OfPnt poles(1, kPoints, 1, 2);
    for (int i = 0; i < kPoints; ++i) {
        poles.SetValue(i + 1, 1, gp_Pnt(a[3 * i], a[3 * i + 1], a[3 * i + 2]));
        poles.SetValue(i + 1, 2, gp_Pnt(b[3 * i], b[3 * i + 1], b[3 * i + 2]));
    }
    const std::vector<double> ends = {0.0, 1.0};
    const std::vector<int> two = {2, 2};
    c.occt = new Geom_BSplineSurface(poles, occt_reals(k.distinct), occt_reals(ends), occt_ints(k.mults),
                                     occt_ints(two), kDegree, 1);
    // Points drawn by relative curve parameter and ruling.
    set_boxes(c, {k.stored.front(), k.stored.back(), 0.0, 1.0}, box, {0.02, 0.02, 0.98, 0.98});
    *offset = 1.0;
}

// ---- Points and the accuracy check ---------------------------------------------------------

// Surface points at random pairs of the box, moved along the normal.
void make_queries(Case& c, const double box[4], double offset) {
    std::mt19937 rng(1357);
    std::uniform_real_distribution<double> pu(box[0], box[2]), pv(box[1], box[3]), off(-offset, offset);
    int failures = 0;
    while (static_cast<int>(c.queries.size()) < kQueries && failures < 100 * kQueries) {
        const double uv[2] = {pu(rng), pv(rng)};
        double rec[9], n[3];
        if (eval_gco_surface_derivs(&c.slot, 0, 1, uv, rec) != 0) {
            ++failures;
            continue;
        }
        cross_product(rec + 3, rec + 6, n);
        if (normalise_vector(n) != 0) {
            ++failures;
            continue;
        }
        const double h = off(rng);
        c.queries.emplace_back(rec[0] + h * n[0], rec[1] + h * n[1], rec[2] + h * n[2]);
    }
}

// Length of the part of P - F tangent to the surface at F (derivatives Su, Sv).
double tangent_residual(const gp_Pnt& P, const gp_Pnt& F, const gp_Vec& Su, const gp_Vec& Sv) {
    gp_Vec n = Su.Crossed(Sv);
    const double len = n.Magnitude();
    if (!(len > 0.0)) return HUGE_VAL;
    n /= len;
    const gp_Vec d(F, P);
    return (d - n * d.Dot(n)).Magnitude();
}

// Open CASCADE's projector on the case's surface at tolerance tol.
void init_projector(const Case& c, double tol, GeomAPI_ProjectPointOnSurf& api) {
    api.Init(c.occt, c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3], tol, Extrema_ExtAlgo_Tree);
    api.SetExtremaFlag(Extrema_ExtFlag_MIN);
}

// The feet of every point and their residuals, one side at one tolerance;
// false when a point has no foot.
bool our_feet(Case& c, double tol, std::vector<gp_Pnt>& feet, double* worst) {
    feet.clear();
    *worst = 0.0;
    for (const gp_Pnt& P : c.queries) {
        const double q[3] = {P.X(), P.Y(), P.Z()};
        double rec[9], uv[2] = {0.0, 0.0};
        if (project_point_to_gco_surface(q, &c.slot, 0, tol, 0, 0, rec, uv) != 0) return false;
        feet.emplace_back(rec[0], rec[1], rec[2]);
        *worst = std::fmax(*worst, tangent_residual(P, feet.back(), gp_Vec(rec[3], rec[4], rec[5]),
                                                    gp_Vec(rec[6], rec[7], rec[8])));
    }
    return true;
}

bool occt_feet(Case& c, double tol, std::vector<gp_Pnt>& feet, double* worst) {
    GeomAPI_ProjectPointOnSurf api;
    init_projector(c, tol, api);
    feet.clear();
    *worst = 0.0;
    for (const gp_Pnt& P : c.queries) {
        api.Perform(P);
        if (api.NbPoints() < 1) return false;
        double u, v;
        api.LowerDistanceParameters(u, v);
        gp_Pnt F;
        gp_Vec Su, Sv;
        c.occt->D1(u, v, F, Su, Sv);
        feet.push_back(api.NearestPoint());
        *worst = std::fmax(*worst, tangent_residual(P, feet.back(), Su, Sv));
    }
    return true;
}

double largest_gap(const std::vector<gp_Pnt>& a, const std::vector<gp_Pnt>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::fmax(worst, a[i].Distance(b[i]));
    return worst;
}

using Feet = std::function<bool(Case&, double, std::vector<gp_Pnt>&, double*)>;

// The loosest tolerance of the ladder at which the side's feet meet the
// residual and lie within kSameFoot of the reference feet; 0 when none does.
double loosest_tolerance(Case& c, const Feet& side, const std::vector<gp_Pnt>& reference, const char* who) {
    for (double tol : kLadder) {
        std::vector<gp_Pnt> feet;
        double residual;
        if (!side(c, tol, feet, &residual)) continue;
        const double gap = largest_gap(feet, reference);
        if (residual <= kResidual && gap <= kSameFoot) {
            std::fprintf(stderr, "%s: %s at tolerance %g: largest residual %.3g, largest gap %.3g\n", c.name.c_str(),
                         who, tol, residual, gap);
            return tol;
        }
    }
    return 0.0;
}

void check_case(Case& c) {
    // References: each side at its tightest tolerance.
    const double tight = kLadder[sizeof kLadder / sizeof kLadder[0] - 1];
    std::vector<gp_Pnt> ours, theirs;
    double r_ours, r_theirs;
    if (!our_feet(c, tight, ours, &r_ours)) {
        c.problem = c.name + ": our inversion failed";
        return;
    }
    if (!occt_feet(c, tight, theirs, &r_theirs)) {
        c.problem = c.name + ": Open CASCADE found no foot";
        return;
    }
    // A point whose feet differ is one where a side stopped at a foot that is
    // not the nearest: it is left out of the comparison (and counted).
    std::vector<gp_Pnt> kept, ours_kept, theirs_kept;
    for (size_t i = 0; i < c.queries.size(); ++i) {
        if (ours[i].Distance(theirs[i]) <= kSameFoot) {
            kept.push_back(c.queries[i]);
            ours_kept.push_back(ours[i]);
            theirs_kept.push_back(theirs[i]);
        } else if (ours[i].Distance(c.queries[i]) < theirs[i].Distance(c.queries[i])) {
            ++c.occt_missed;
        } else {
            ++c.ours_missed;
        }
    }
    if (c.ours_missed + c.occt_missed > static_cast<int>(c.queries.size()) / 100) {
        c.problem = c.name + ": the feet differ at " + std::to_string(c.ours_missed + c.occt_missed) + " points";
        return;
    }
    c.queries.swap(kept);
    ours.swap(ours_kept);
    theirs.swap(theirs_kept);
    c.our_tol = loosest_tolerance(c, our_feet, theirs, "ours");
    c.occt_tol = loosest_tolerance(c, occt_feet, ours, "Open CASCADE (Tree, MIN)");
    if (c.our_tol == 0.0) c.problem = c.name + ": our feet miss the residual at every tolerance";
    if (c.occt_tol == 0.0) c.problem = c.name + ": Open CASCADE's feet miss the residual at every tolerance";
}

struct Entry {
    const char* name;
    Maker make;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {"plane", make_plane},
        {"cylinder", make_cylinder},
        {"cone", make_cone},
        {"sphere", make_sphere},
        {"torus", make_torus},
        {"bspline", [](Case& c, double b[4], double* o) { make_bspline(c, b, o, false); }},
        {"rational_bspline", [](Case& c, double b[4], double* o) { make_bspline(c, b, o, true); }},
        {"tabulated_cylinder", make_tcylinder},
        {"revolution", make_srevolution},
        {"ruled", make_rsurface},
    };
    return list;
}

// The case of entry i, made and checked on first use.
Case& bench_case(size_t i) {
    static std::vector<Case*> cases(entries().size(), nullptr);
    if (cases[i] == nullptr) {
        Case* c = new Case;
        c->name = entries()[i].name;
        double box[4], offset = 0.0;
        entries()[i].make(*c, box, &offset);
        make_queries(*c, box, offset);
        if (static_cast<int>(c->queries.size()) < kQueries) {
            c->problem = c->name + ": the surface points could not be made";
        } else if (!occt_allocator_is_malloc()) {
            c->problem = "MMGT_OPT is set: Open CASCADE would not allocate through malloc as ours does";
        } else {
            check_case(*c);
        }
        cases[i] = c;
    }
    return *cases[i];
}

void report(benchmark::State& state, const Case& c) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.queries.size()));
    state.counters["our_tol"] = c.our_tol;
    state.counters["occt_tol"] = c.occt_tol;
    state.counters["ours_missed"] = c.ours_missed;
    state.counters["occt_missed"] = c.occt_missed;
}

void run_ours(benchmark::State& state, size_t i) {
    Case& c = bench_case(i);
    if (!c.problem.empty()) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    double rec[9], uv[2];
    for (auto _ : state) {
        for (const gp_Pnt& P : c.queries) {
            const double q[3] = {P.X(), P.Y(), P.Z()};
            project_point_to_gco_surface(q, &c.slot, 0, c.our_tol, 0, 0, rec, uv);
            benchmark::DoNotOptimize(rec);
        }
    }
    report(state, c);
}

void run_occt(benchmark::State& state, size_t i) {
    Case& c = bench_case(i);
    if (!c.problem.empty()) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    GeomAPI_ProjectPointOnSurf api;
    init_projector(c, c.occt_tol, api);
    for (auto _ : state) {
        for (const gp_Pnt& P : c.queries) {
            api.Perform(P);
            if (api.NbPoints() > 0) {
                gp_Pnt foot = api.NearestPoint();
                benchmark::DoNotOptimize(foot);
            }
        }
    }
    report(state, c);
}

[[maybe_unused]] const int registered = [] {
    for (size_t i = 0; i < entries().size(); ++i) {
        const std::string base = std::string("Invert/") + entries()[i].name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [i](benchmark::State& s) { run_ours(s, i); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((base + "/occt_tree_min").c_str(), [i](benchmark::State& s) { run_occt(s, i); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    return 0;
}();

}  // namespace
