// Psurface continuity test and derivative reports (see psurface_reports.h).
//
// Divisions: the continuity test; the knot list check; the report body
// (corner records, patch sizes, coincident edge ends, knot lists, the
// comparison across patch boundaries). The two report variants share the
// body and differ in the few places a Form names.
#include "conditioning/psurface_reports.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "conditioning/bspline_derivatives.h"
#include "conditioning/knot_vector_check.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_ranges.h"
#include "math/bspline_basis.h"

namespace {

std::size_t sz(int32_t v) { return static_cast<std::size_t>(v); }

constexpr double kLegRatioShare = 0.001;      // continuity: allowed leg mismatch, of the first row's leg
constexpr double kShortVector = 1e-5;         // derivatives shorter than this have no direction
constexpr double kNoRadius = 1e12;            // radius of a curvature that is not positive
constexpr double kInfiniteRadius = 1e11;      // radii above this print as infinite
constexpr double kShortPatchFactor = 1.5;     // patch sides up to this many tolerances are starred
constexpr double kRatioFloor = 1e-9;          // per-unit lengths compared only above this
constexpr int32_t kSidePoints = 20;           // samples along each patch side
constexpr double kReductionFirstShare = 1e-7; // reduction variant: first merging distance, of the knot range
constexpr double kReductionLastTol = 1e-11;   // and the smallest one tried

// ============================================================ continuity test ===

// Distinct knot multiplicities of one direction: the surface's knot-line
// cache when it holds them for this knot vector, else merge_knots.
std::vector<int32_t> direction_mults(const gco_psurface* s, bool u) {
    const int32_t count = u ? s->ncols + s->udegree - 1 : s->nrows + s->vdegree - 1;
    if (s->knot_lines) {
        const knot_line_direction& d = u ? s->knot_lines->u : s->knot_lines->v;
        if (d.count >= 2 && d.spans) {
            std::vector<int32_t> mults(d.spans, d.spans + d.count);
            long sum = 0;
            for (int32_t m : mults) sum += m;
            if (sum == count) return mults;
        }
    }
    int32_t n = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    std::vector<int32_t> out;
    if (merge_knots(u ? s->uknots : s->vknots, count, &n, &values, &mults) == 0) out.assign(mults, mults + n);
    std::free(values);
    std::free(mults);
    return out;
}

// Control point (x, y, z) at column c of row r.
const double* net_point(const gco_psurface* s, int32_t r, int32_t c) { return s->rows[r] + sz(c) * 4; }

// False when the legs of the net on the two sides of the C0 knot at index c
// are not parallel with one ratio in every line. u: c a column, the lines
// are the rows; else c a row, the lines the columns.
bool legs_agree(const gco_psurface* s, bool u, int32_t c) {
    auto at = [&](int32_t line, int32_t i) { return u ? net_point(s, line, i) : net_point(s, i, line); };
    const double* A0 = at(0, c - 1);
    const double* A1 = at(0, c);
    const double* A2 = at(0, c + 1);
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = A1[k] - A0[k];
        b[k] = A2[k] - A1[k];
    }
    int k = 0;
    for (int j = 1; j < 3; ++j)
        if (std::fabs(a[j]) > std::fabs(a[k])) k = j;
    if (std::fabs(a[k]) == 0.0) return false;
    const double ratio = b[k] / a[k];
    const double limit = kLegRatioShare * std::fabs(b[k]);
    const int32_t lines = u ? s->nrows : s->ncols;
    for (int32_t line = 0; line < lines; ++line) {
        const double* P0 = at(line, c - 1);
        const double* P1 = at(line, c);
        const double* P2 = at(line, c + 1);
        // The mismatch either way breaks the tangent.
        for (int j = 0; j < 3; ++j)
            if (std::fabs((P1[j] - P0[j]) * ratio - (P2[j] - P1[j])) > limit) return false;
    }
    return true;
}

// False when some C0 knot of the direction breaks the tangent.
bool direction_continuous(const gco_psurface* s, bool u) {
    const std::vector<int32_t> mults = direction_mults(s, u);
    if (mults.size() < 3) return true;
    const int32_t degree = u ? s->udegree : s->vdegree;
    const int32_t n = u ? s->ncols : s->nrows;
    int32_t c = mults.front();
    for (std::size_t i = 1; i + 1 < mults.size(); ++i) {
        // A knot whose neighbours lie outside the net (merged end knots) cannot be tested.
        if (mults[i] == degree && c >= 1 && c + 1 <= n - 1 && !legs_agree(s, u, c)) return false;
        c += mults[i];
    }
    return true;
}

// ============================================================ knot list check ===

// How the two report variants differ.
struct Form {
    bool face;  // the face report's variant; else the degree reduction's
};

// Checks the knot vector of one direction and prints its lines. True when
// the list is valid; check gets the distinct knots.
bool check_knot_list(const gco_psurface* s, bool u, const Form& form, KnotCheck& check) {
    const char dir = u ? 'U' : 'V';
    const int32_t degree = u ? s->udegree : s->vdegree;
    const int32_t count = u ? s->ncols + s->udegree - 1 : s->nrows + s->vdegree - 1;
    const double* knots = u ? s->uknots : s->vknots;
    log_info("Checking %cknotslist:\n", dir);
    if (form.face) {
        check = check_knot_vector(knots, count, degree, true, report_knot_fractions());
    } else {
        // Merging distances from a share of the range down to an absolute floor.
        std::vector<double> fractions{kReductionFirstShare};
        const double range = knots && count > 0 ? knots[count - 1] - knots[0] : 0.0;
        if (range > 0.0 && std::isfinite(range))
            for (double t = kReductionFirstShare * range * 0.1; t >= kReductionLastTol * (1.0 - 1e-9); t *= 0.1)
                fractions.push_back(t / range);
        check = check_knot_vector(knots, count, degree, false, fractions);
    }
    if (check.outcome == KnotCheckOutcome::end_below_degree)
        log_info("* Multiplicity < deg found at one end of %cknot vector\n", dir);
    for (std::size_t i = 0; i < check.failed.size(); ++i) {
        if (!form.face && u)
            log_warn("  Warning: Having to tighten tol to resolve multiplicity > degree\n");
        else
            log_info("  Warning: Having to tighten tol to resolve multiplicity > degree\n");
    }
    if (check.ok()) {
        log_info("  %cknotslist OK\n", dir);
        return true;
    }
    log_info(form.face ? "* Possible invalid %cknotslist:\n" : "  Possible invalid %cknotslist:\n", dir);
    if (check.outcome == KnotCheckOutcome::above_degree) {
        const KnotCheckPass& last = check.failed.back();
        log_info("    Breakpoint [%d] has multiplicity %d but deg%c = %d\n", last.index, last.mult, u ? 'u' : 'v',
                 degree);
        log_info("    Tolerance checked to = %.15f\n", last.fraction * check.range);
        log_info("    Multiple knot value = %.15f\n", last.value);
    }
    return false;
}

// ============================================================ report body ===

// One corner record: point, du, d2u, dv, d2v, dudv.
constexpr int kRecord = 18;
constexpr int kPoint = 0, kDu = 3, kD2u = 6, kDv = 9, kD2v = 12, kDudv = 15;

double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double distance3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return length3(d);
}

// The unit vector of v, zero when v is shorter than kShortVector; returns |v|.
double unit3(const double* v, double out[3]) {
    const double m = length3(v);
    for (int k = 0; k < 3; ++k) out[k] = m < kShortVector ? 0.0 : v[k] / m;
    return m;
}

// Radius of curvature from the first and second derivative.
double radius_of(const double* d1, const double* d2) {
    double kappa = 0.0;
    curvature_from_derivatives(d1, d2, &kappa);
    return kappa > 0.0 ? 1.0 / kappa : kNoRadius;
}

// The magnitude line of a derivative; starred when short (face variant, du and dv).
void magnitude_line(const double* v, bool star_short) {
    double unit[3];
    const double m = unit3(v, unit);
    log_info(star_short && m < kShortVector ? "*           Magnitude = %f, Unit dirn = %f %f %f\n"
                                            : "            Magnitude = %f, Unit dirn = %f %f %f\n",
             m, unit[0], unit[1], unit[2]);
}

// The curvature suffix of a second-derivative line.
void curvature_suffix(const double* d1, const double* d2) {
    double kappa = 0.0;
    curvature_from_derivatives(d1, d2, &kappa);
    const double radius = kappa > 0.0 ? 1.0 / kappa : kNoRadius;
    if (radius > kInfiniteRadius)
        log_info("  (Cur = %f, Rad = Infinite)\n", kappa);
    else
        log_info("  (Cur = %f, Rad = %f)\n", kappa, radius);
}

void print_corner(int corner, const double* r, const Form& form) {
    log_info("  Corner %d:\n", corner);
    log_info("    Pnt  =  X%f Y%f Z%f\n", r[kPoint], r[kPoint + 1], r[kPoint + 2]);
    log_info("    du   =  %f %f %f\n", r[kDu], r[kDu + 1], r[kDu + 2]);
    magnitude_line(r + kDu, form.face);
    log_info("    d2u  =  %f %f %f", r[kD2u], r[kD2u + 1], r[kD2u + 2]);
    curvature_suffix(r + kDu, r + kD2u);
    log_info("    dv   =  %f %f %f\n", r[kDv], r[kDv + 1], r[kDv + 2]);
    magnitude_line(r + kDv, form.face);
    log_info("    d2v  =  %f %f %f", r[kD2v], r[kD2v + 1], r[kD2v + 2]);
    curvature_suffix(r + kDv, r + kD2v);
    log_info("    dudv =  %f %f %f\n", r[kDudv], r[kDudv + 1], r[kDudv + 2]);
    magnitude_line(r + kDudv, false);
}

// The surface's patches: distinct knots of both directions, the corner
// records of every patch, and what evaluates the surface inside a patch (the
// homogeneous net, the clamped knot vectors, the clamped index of each
// span's start knot).
struct Patches {
    int32_t nu = 0, nv = 0;       // patches in u and v
    std::vector<double> uvals, vvals;
    std::vector<double> records;  // nv x nu x 4 corner records
    std::vector<double> block;    // homogeneous net, column after column
    std::vector<const double*> columns;
    std::vector<double> U, V;     // clamped knot vectors
    std::vector<int32_t> ustart, vstart;
    const double* corner(int32_t v, int32_t u, int c) const {
        return &records[((sz(v) * sz(nu) + sz(u)) * 4 + sz(c)) * kRecord];
    }
};

// The corner records from the homogeneous net and the clamped knot vectors.
// False when the derivatives cannot be evaluated.
bool corner_records(const gco_psurface* s, const KnotCheck& uc, const KnotCheck& vc, Patches& out) {
    const int32_t nc = s->ncols, nr = s->nrows, p = s->udegree, q = s->vdegree;
    const bool rational = s->rational != 0;
    std::vector<double>& block = out.block;
    std::vector<const double*>& columns = out.columns;
    block.assign(sz(nc) * sz(nr) * 4, 0.0);
    columns.assign(sz(nc), nullptr);
    for (int32_t c = 0; c < nc; ++c) {
        double* column = &block[sz(c) * sz(nr) * 4];
        columns[sz(c)] = column;
        for (int32_t r = 0; r < nr; ++r) {
            const double* P = net_point(s, r, c);
            const double w = rational ? P[3] : 1.0;
            for (int k = 0; k < 3; ++k) column[sz(r) * 4 + sz(k)] = (P[k] + s->origin[k]) * w;
            column[sz(r) * 4 + 3] = w;
        }
    }
    auto clamped = [](const double* stored, int32_t count) {
        std::vector<double> k(sz(count) + 2);
        k.front() = stored[0];
        for (int32_t i = 0; i < count; ++i) k[sz(i) + 1] = stored[i];
        k.back() = stored[count - 1];
        return k;
    };
    out.U = clamped(s->uknots, nc + p - 1);
    out.V = clamped(s->vknots, nr + q - 1);
    const std::vector<double>& U = out.U;
    const std::vector<double>& V = out.V;
    auto starts = [](int32_t degree, const std::vector<int32_t>& mults) {
        std::vector<int32_t> e(mults.size() - 1, degree);
        for (std::size_t i = 1; i < e.size(); ++i) e[i] = e[i - 1] + mults[i];
        return e;
    };
    out.ustart = starts(p, uc.mults);
    out.vstart = starts(q, vc.mults);
    std::vector<int32_t> um(uc.mults), vm(vc.mults);
    ++um.front();
    ++um.back();
    ++vm.front();
    ++vm.back();
    out.nu = static_cast<int32_t>(uc.values.size()) - 1;
    out.nv = static_cast<int32_t>(vc.values.size()) - 1;
    out.uvals = uc.values;
    out.vvals = vc.values;
    out.records.assign(sz(out.nu) * sz(out.nv) * 4 * kRecord, 0.0);
    return psurface_patch_corner_derivatives(columns.data(), nc, nr, p, q, U.data(), out.nu, um.data(), V.data(),
                                             out.nv, vm.data(), rational ? 1 : 0, 2, out.records.data()) == 0;
}

// Length of the 19-segment polyline through count points.
double polyline_length(const double* pts, int32_t count) {
    double sum = 0.0;
    for (int32_t i = 1; i < count; ++i) sum += distance3(pts + sz(i - 1) * 3, pts + sz(i) * 3);
    return sum;
}

// The four side lengths of patch (v, u): 0 -> 1, 2 -> 3, 0 -> 2, 1 -> 3.
// Face variant: polylines through samples of the surface (uv and pts are the
// sampling buffers); reduction variant: the chords between the corners.
bool patch_sides(const gco_psurface* s, const Patches& P, int32_t v, int32_t u, const Form& form,
                 std::vector<double>& uv, std::vector<double>& pts, double side[4]) {
    if (!form.face) {
        side[0] = distance3(P.corner(v, u, 0), P.corner(v, u, 1));
        side[1] = distance3(P.corner(v, u, 2), P.corner(v, u, 3));
        side[2] = distance3(P.corner(v, u, 0), P.corner(v, u, 2));
        side[3] = distance3(P.corner(v, u, 1), P.corner(v, u, 3));
        return true;
    }
    const double u0 = P.uvals[sz(u)], u1 = P.uvals[sz(u) + 1];
    const double v0 = P.vvals[sz(v)], v1 = P.vvals[sz(v) + 1];
    std::size_t at = 0;
    for (int sideno = 0; sideno < 4; ++sideno)
        for (int32_t i = 0; i < kSidePoints; ++i) {
            const double f = static_cast<double>(i) / (kSidePoints - 1);
            const bool along_u = sideno < 2;
            uv[at++] = along_u ? u0 + f * (u1 - u0) : (sideno == 2 ? u0 : u1);
            uv[at++] = along_u ? (sideno == 0 ? v0 : v1) : v0 + f * (v1 - v0);
        }
    // Evaluated on the patch's own spans: a search of the knot vectors for
    // every patch would make the report grow faster than its patches.
    const int32_t p = s->udegree, q = s->vdegree;
    const int32_t us = P.ustart[sz(u)], vs = P.vstart[sz(v)];
    std::vector<double> ub(sz(p + 1)), vb(sz(q + 1));
    for (int32_t k = 0; k < 4 * kSidePoints; ++k) {
        if (bspline_basis_derivs(s->ncols + p - 1, p, P.U.data() + 1, uv[sz(k) * 2], 0, us - p, ub.data()) != 0 ||
            bspline_basis_derivs(s->nrows + q - 1, q, P.V.data() + 1, uv[sz(k) * 2 + 1], 0, vs - q, vb.data()) != 0 ||
            nurbs_surface_derivs(p, us, ub.data(), q, vs, vb.data(), P.columns.data(), s->rational ? 1 : 0, 0,
                                 &pts[sz(k) * 3]) != 0)
            return false;
    }
    for (int sideno = 0; sideno < 4; ++sideno)
        side[sideno] = polyline_length(&pts[sz(sideno) * sz(kSidePoints) * 3], kSidePoints);
    return true;
}

void print_sides(const double side[4], double du, double dv, double tol, const Form& form) {
    if (!form.face) {
        log_info("      Chordal width corners  0 -> 1 =  %f\n", side[0]);
        log_info("      Chordal width corners  2 -> 3 =  %f\n", side[1]);
        log_info("      Chordal height corners 0 -> 2 =  %f\n", side[2]);
        log_info("      Chordal height corners 1 -> 3 =  %f\n", side[3]);
        return;
    }
    static const char* const names[4] = {"width corners  0 -> 1", "width corners  2 -> 3", "height corners 0 -> 2",
                                         "height corners 1 -> 3"};
    for (int i = 0; i < 4; ++i)
        log_info("%c     Patch %s =  %f\n", side[i] <= kShortPatchFactor * tol ? '*' : ' ', names[i], side[i]);
    auto ratio = [](double a, double b) {
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        if (lo > kRatioFloor) log_info("         Ratio =  %f\n", hi / lo);
    };
    const double vmin = side[0] / du, vmax = side[1] / du, umin = side[2] / dv, umax = side[3] / dv;
    log_info("      Dist per unit param along vmin =  %f\n", vmin);
    log_info("      Dist per unit param along vmax =  %f\n", vmax);
    ratio(vmin, vmax);
    log_info("      Dist per unit param along umin =  %f\n", umin);
    log_info("      Dist per unit param along umax =  %f\n", umax);
    ratio(umin, umax);
}

// The surface edges: lengths (vmin, vmax, umin, umax) and the corners C0 .. C3.
struct Edges {
    double length[4] = {0.0, 0.0, 0.0, 0.0};
    const double* C[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Edge ends that coincide while the edge has length, on a side that is
// neither degenerate nor closed across.
void coincident_edge_ends(const gco_psurface* s, const Edges& e, double tol) {
    // The degeneracy and closure queries cache their findings on the surface.
    auto* cached = const_cast<gco_psurface*>(s);
    int32_t ucode = 0, vcode = 0, uclosed = 0, vclosed = 0;
    double range[4];
    get_psurface_degenerate_sides(cached, tol, &ucode, &vcode, range);
    get_psurface_closure_tol(cached, tol, &uclosed, &vclosed, range);
    struct Side {
        const char* name;
        int a, b, edge;
        bool open;
    };
    const Side sides[4] = {{"Vmin", 0, 1, 0, (vcode == 0 || vcode == 2) && !uclosed},
                           {"Vmax", 2, 3, 1, (vcode == 0 || vcode == 1) && !uclosed},
                           {"Umin", 0, 2, 2, (ucode == 0 || ucode == 2) && !vclosed},
                           {"Umax", 1, 3, 3, (ucode == 0 || ucode == 1) && !vclosed}};
    for (const Side& side : sides) {
        const double d = distance3(e.C[side.a], e.C[side.b]);
        const double length = e.length[side.edge];
        if (side.open && d < tol && d < length) {
            log_info("\n*  %s edge end pts coincident but edge has length = %f\n", side.name, length);
            log_info("      Distance between end points = %f\n", d);
        }
    }
    log_info("\n");
}

// One direction of the comparison across patch boundaries.
struct Across {
    bool u;               // neighbours in u, else in v
    int first[2];         // corners of the first patch compared ...
    int second[2];        // ... with these of the second
    int d1, d2;           // record offsets of the derivative and the second derivative
    const char* name;     // "du" or "dv"
};

// The largest value of one kind of difference and where it was found.
struct Largest {
    double value = 0.0;
    int32_t v0 = 0, u0 = 0, v1 = 0, u1 = 0;
    int c0 = 0, c1 = 0;
    void offer(double d, int32_t pv, int32_t pu, int32_t qv, int32_t qu, int a, int b) {
        if (d > value) *this = Largest{d, pv, pu, qv, qu, a, b};
    }
    void print(const char* line, double tol) const {
        if (!(value > tol)) return;
        log_info(line, value);
        log_info("       across patches (%d,%d) & (%d,%d), corners %d & %d\n", v0, u0, v1, u1, c0, c1);
    }
};

// The detail lines of two vectors that differ.
void vector_detail(const char* name, const double* a, int32_t av, int32_t au, int ac, const double* b, int32_t bv,
                   int32_t bu, int bc, const Form& form, Largest* unit_largest) {
    double ua[3], ub[3];
    const double ma = unit3(a, ua), mb = unit3(b, ub);
    log_info("    %s for (%d,%d) corner %d  =  %f %f %f\n", name, av, au, ac, a[0], a[1], a[2]);
    if (!form.face) {
        log_info("       Magnitude = %f\n", ma);
        log_info("       Unit dirn = %f %f %f\n", ua[0], ua[1], ua[2]);
    }
    log_info("    %s for (%d,%d) corner %d  =  %f %f %f\n", name, bv, bu, bc, b[0], b[1], b[2]);
    if (!form.face) {
        log_info("       Magnitude = %f\n", mb);
        log_info("       Unit dirn = %f %f %f\n", ub[0], ub[1], ub[2]);
    } else {
        const double du[3] = {ua[0] - ub[0], ua[1] - ub[1], ua[2] - ub[2]};
        const double m = length3(du);
        log_info("       Magnitude difference = %f\n", ma - mb);
        log_info("       Unit dirn difference = %f %f %f\n", du[0], du[1], du[2]);
        log_info("                  Magnitude = %f\n", m);
        unit_largest->offer(m, av, au, bv, bu, ac, bc);
    }
    log_info("\n");
}

void radius_line(int32_t v, int32_t u, int c, double radius) {
    if (radius > kInfiniteRadius)
        log_info("    (%d,%d) corner %d Radius = Infinite\n", v, u, c);
    else
        log_info("    (%d,%d) corner %d Radius = %f\n", v, u, c, radius);
}

void compare_across(const Patches& P, const Across& dir, double tol, const Form& form) {
    log_info("Comparing derivatives across adjacent patches in %c-direction\n", dir.u ? 'u' : 'v');
    Largest d1, d1_unit, rad, twist, twist_unit;
    bool differed = false;
    const int32_t last_v = dir.u ? P.nv : P.nv - 1, last_u = dir.u ? P.nu - 1 : P.nu;
    for (int32_t v = 0; v < last_v; ++v)
        for (int32_t u = 0; u < last_u; ++u) {
            const int32_t qv = dir.u ? v : v + 1, qu = dir.u ? u + 1 : u;
            double diff[2][3];
            for (int k = 0; k < 2; ++k) {
                const double* a = P.corner(v, u, dir.first[k]);
                const double* b = P.corner(qv, qu, dir.second[k]);
                diff[k][0] = distance3(a + dir.d1, b + dir.d1);
                diff[k][1] = std::fabs(radius_of(a + dir.d1, a + dir.d2) - radius_of(b + dir.d1, b + dir.d2));
                diff[k][2] = distance3(a + kDudv, b + kDudv);
                d1.offer(diff[k][0], v, u, qv, qu, dir.first[k], dir.second[k]);
                rad.offer(diff[k][1], v, u, qv, qu, dir.first[k], dir.second[k]);
                twist.offer(diff[k][2], v, u, qv, qu, dir.first[k], dir.second[k]);
            }
            bool over = false;
            for (auto& pair : diff)
                for (double d : pair) over = over || d > tol;
            if (!over) continue;
            differed = true;
            log_info("Differences between patches (%d,%d) & (%d,%d):\n", v, u, qv, qu);
            for (int k = 0; k < 2; ++k) {
                const int ca = dir.first[k], cb = dir.second[k];
                const double* a = P.corner(v, u, ca);
                const double* b = P.corner(qv, qu, cb);
                if (diff[k][0] > tol) vector_detail(dir.name, a + dir.d1, v, u, ca, b + dir.d1, qv, qu, cb, form, &d1_unit);
                if (diff[k][1] > tol) {
                    radius_line(v, u, ca, radius_of(a + dir.d1, a + dir.d2));
                    radius_line(qv, qu, cb, radius_of(b + dir.d1, b + dir.d2));
                    log_info("       Difference = %f\n", diff[k][1]);
                    log_info("\n");
                }
                if (diff[k][2] > tol) vector_detail("dudv", a + kDudv, v, u, ca, b + kDudv, qv, qu, cb, form, &twist_unit);
            }
        }
    if (!differed) {
        log_info("   No differences beyond tol found\n");
    } else if (form.face) {
        if (dir.u) {
            d1.print("   Max du magnitude difference found ................ = %f\n", tol);
            d1_unit.print("   Max du unit directions difference magnitude found  = %f\n", tol);
            rad.print("   Max rad of curvature diff in u dirn found ........ = %f\n", tol);
            twist.print("   Max dudv magnitude difference in u direction found = %f\n", tol);
            twist_unit.print("   Max dudv unit dirns diff magnitude in u dirn found = %f\n", tol);
        } else {
            d1.print("   Max dv magnitude difference found ................ = %f\n", tol);
            d1_unit.print("   Max dv unit directions difference magnitude found  = %f\n", tol);
            rad.print("   Max rad of curvature diff in v dirn found ........ = %f\n", tol);
            twist.print("   Max dudv magnitude difference in v direction found = %f\n", tol);
            twist_unit.print("   Max dudv unit dirns diff magnitude in v dirn found = %f\n", tol);
        }
    } else {
        if (d1.value > tol) log_info("   Max first derivative difference found    = %f\n", d1.value);
        if (rad.value > tol) log_info("   Max radius of curvature difference found = %f\n", rad.value);
        if (twist.value > tol) log_info("   Max cross derivative difference found    = %f\n", twist.value);
    }
    log_info("\n");
}

void report_body(const gco_psurface* s, const KnotCheck& uc, const KnotCheck& vc, double tol, const Form& form) {
    const int32_t nu = static_cast<int32_t>(uc.values.size()) - 1, nv = static_cast<int32_t>(vc.values.size()) - 1;
    log_info("Derivative equality tolerance being used = %f\n", tol);
    log_info("Degree in u-direction:  %d\n", s->udegree);
    log_info("Degree in v-direction:  %d\n", s->vdegree);
    log_info("# of rows in control polygon:  %d\n", s->nrows);
    log_info("# of cols in control polygon:  %d\n", s->ncols);
    log_info("# of patches in u-direction:  %d\n", nu);
    log_info("# of patches in v-direction:  %d\n", nv);
    log_info("\n");
    if (form.face && s->rational) {
        log_info("Surface flagged as RATIONAL\n");
        log_info("\n");
    }
    log_info("Patch corners numbered as follows:\n");
    log_info("     +--------+\n");
    log_info("  ^  |2      3|\n");
    log_info("  |  |        |\n");
    log_info("  v  |        |\n");
    log_info("     |0      1|\n");
    log_info("     +--------+\n");
    log_info("         u->\n");
    log_info("\n");

    Patches P;
    std::vector<double> uv, pts;
    try {
        uv.resize(sz(4 * kSidePoints) * 2);
        pts.resize(sz(4 * kSidePoints) * 3);
        if (!corner_records(s, uc, vc, P)) {
            log_info("*  UNABLE TO EVALUATE SURFACE\n");
            return;
        }
    } catch (const std::bad_alloc&) {
        log_info("Memory allocation error\n");
        return;
    }

    Edges edges;
    for (int32_t v = 0; v < nv; ++v)
        for (int32_t u = 0; u < nu; ++u) {
            log_info("Patch (%d,%d):\n", v, u);
            for (int c = 0; c < 4; ++c) print_corner(c, P.corner(v, u, c), form);
            double side[4];
            if (!patch_sides(s, P, v, u, form, uv, pts, side)) {
                log_info("*  UNABLE TO EVALUATE SURFACE\n");
                return;
            }
            print_sides(side, P.uvals[sz(u) + 1] - P.uvals[sz(u)], P.vvals[sz(v) + 1] - P.vvals[sz(v)], tol, form);
            if (v == 0) edges.length[0] += side[0];
            if (v == nv - 1) edges.length[1] += side[1];
            if (u == 0) edges.length[2] += side[2];
            if (u == nu - 1) edges.length[3] += side[3];
        }
    edges.C[0] = P.corner(0, 0, 0);
    edges.C[1] = P.corner(0, nu - 1, 1);
    edges.C[2] = P.corner(nv - 1, 0, 2);
    edges.C[3] = P.corner(nv - 1, nu - 1, 3);
    if (form.face) coincident_edge_ends(s, edges, tol);

    log_info("U knots ");
    print_knot_rows(s->uknots, s->ncols + s->udegree - 1, " %f", 7, 8);
    log_info(" \nV knots ");
    print_knot_rows(s->vknots, s->nrows + s->vdegree - 1, " %f", 7, 8);
    log_info(" \n");

    if (nu >= 2) compare_across(P, Across{true, {1, 3}, {0, 2}, kDu, kD2u, "du"}, tol, form);
    if (nv >= 2) compare_across(P, Across{false, {2, 3}, {0, 1}, kDv, kD2v, "dv"}, tol, form);
}

// Both variants: the knot list check, then the body.
int derivative_report(const gco_psurface* s, double tol, const Form& form) {
    if (!s) return 0;
    // A net that cannot be read has no knot lists to check either.
    bool readable = s->rows && s->udegree >= 1 && s->vdegree >= 1 && s->ncols >= s->udegree + 1 &&
                    s->nrows >= s->vdegree + 1;
    for (int32_t r = 0; readable && r < s->nrows; ++r) readable = s->rows[r] != nullptr;
    KnotCheck uc, vc;
    const bool uok = check_knot_list(s, true, form, uc) && readable;
    const bool vok = check_knot_list(s, false, form, vc) && readable;
    if (!uok || !vok) {
        if (form.face)
            log_info("Unable to continue due to knotlist error\n");
        else
            log_error("Unable to continue due to knotlist error\n");
        return 0;
    }
    report_body(s, uc, vc, tol, form);
    return 0;
}

}  // namespace

int check_psurface_knot_continuity(const gco_psurface* surface, int* flag) {
    if (!flag) return 0;
    *flag = 1;
    if (!surface || surface->type != 'n' || !surface->rows || !surface->uknots || !surface->vknots) return 0;
    if (surface->ncols < 2 || surface->nrows < 1) return 0;
    for (int32_t r = 0; r < surface->nrows; ++r)
        if (!surface->rows[r]) return 0;
    if (!direction_continuous(surface, true) || !direction_continuous(surface, false)) *flag = 0;
    return 0;
}

int print_psurface_derivatives(const gco_psurface* surface, double tol) {
    return derivative_report(surface, tol, Form{true});
}

int print_psurface_derivatives_reduction(const gco_psurface* surface, double tol) {
    return derivative_report(surface, tol, Form{false});
}
