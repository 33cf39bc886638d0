// Surface evaluation by type (forms in surface_eval.h).
//
// Sections, in order: argument checks and the held-curve evaluation; psurface
// (its span blend in psurface_blend.h); tabulated cylinder, surface of
// revolution and ruled surface; plane and quadrics; dispatchers.
#include "geometry/surface_eval.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/bspline_basis.h"
#include "geometry/curve_dispatch.h"
#include "geometry/psurface_blend.h"
#include "geometry/quadric_frame.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"

namespace {

// ---- Argument checks and the held-curve evaluation -----------------------------------

bool list_ok(int32_t count, const double* uv, const double* out) {
    // An empty batch is valid even with null arrays; a negative count is refused.
    return count >= 0 && (count == 0 || (uv != nullptr && out != nullptr));
}

// Rejects NaN as well as both infinities.
bool pair_finite(const double* uv) { return std::isfinite(uv[0]) && std::isfinite(uv[1]); }

// Result of evaluating the curve a generator holds.
enum HeldCurveStatus { kHeldOk = 0, kHeldFailed = -1, kHeldUnsupported = -2 };

// Evaluates the conic, string or pcurve that the generator holds at n
// parameters (flag as the curve evaluators read it), 3 doubles per parameter
// or 6 with derivatives.
HeldCurveStatus eval_held_curve(const gco_generator* generator, int32_t n, const double* params, int32_t flag,
                                bool derivs, double* out) {
    // A generator without a usable curve is kept apart from a failed evaluation, so that the
    // callers log their unsupported-generator message only for the former.
    if (!generator_holds_curve(generator)) return kHeldUnsupported;
    const int status = derivs ? generator_eval_derivs(generator, n, params, flag, out)
                              : generator_eval(generator, n, params, flag, out);
    return status == 0 ? kHeldOk : kHeldFailed;
}

// Scratch space of a batch evaluation: on the stack for the small batches
// most callers give (the facetter and the inversions evaluate a point or a
// few at a time), on the heap beyond.
class Scratch {
public:
    // In the heap case the comma expression first sizes heap_ and then takes its pointer. A
    // tabulated cylinder with derivatives needs 7 doubles per pair, so 18 pairs (126) stay inline
    // and 19 (133) go to the heap.
    explicit Scratch(std::size_t n) : data_(n <= kInline ? inline_ : (heap_.resize(n), heap_.data())) {}
    // A copied data_ would still point into the buffer of the source object, so copying is ruled
    // out.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    double* data() { return data_; }

private:
    static constexpr std::size_t kInline = 128;
    double inline_[kInline];
    std::vector<double> heap_;
    double* data_;  // after heap_, so that it is set once heap_ exists
};

// The u values of the pairs into u (count values, one array for the curve
// evaluators); false when a pair is not finite.
bool u_values(int32_t count, const double* uv, double* u) {
    for (int32_t i = 0; i < count; ++i) {
        // The whole pair is tested although only u is stored, so the callers need no further check
        // on v. On false, u is only partly filled and must not be used.
        if (!pair_finite(uv + 2 * i)) return false;
        u[i] = uv[2 * i];
    }
    return true;
}

// Section count and first-section point count of a string, for the messages.
void string_counts(const gco_string* s, int* nsegs, int* nlocs) {
    *nsegs = s != nullptr ? s->num_sections : 0;
    *nlocs = (s != nullptr && s->num_sections > 0 && s->sections != nullptr) ? s->sections[0].num_points : 0;
}

// The two points of a string of one section of exactly two points, else false.
bool two_point_string(const gco_string* s, const double** points) {
    // A null string is accepted and simply fails the test, which lets callers pass on a directrix
    // or axis they could not find.
    if (s == nullptr || s->num_sections != 1 || s->sections == nullptr) return false;
    if (s->sections[0].num_points != 2 || s->sections[0].points == nullptr) return false;
    *points = s->sections[0].points;
    // The pointer is borrowed from the string: six consecutive doubles, first point then second.
    // It is left unset when the result is false.
    return true;
}

// ---- Psurface ------------------------------------------------------------------------------

// Basis values of one direction, kept while the parameter stays within
// reuse_fraction of the knot range of the last one computed. The values of
// the usual degrees live in the object itself, so that an evaluation of one
// pair allocates nothing; higher degrees take a heap array.
struct DirectionBasis {
    // Sizes inline_values for degree + 1 values and as many derivatives, so 32 doubles serve
    // degree 15.
    static constexpr int32_t kInlineDegree = 15;
    bspline_basis_memo* memo = nullptr;   // the direction's memo across calls
    const double* knots = nullptr;   // knots of the direction
    int32_t nknots = 0;              // their count
    int32_t degree = 0;              // degree of the direction
    double reuse = 0.0;              // largest parameter move that keeps the basis
    bool valid = false;              // a basis has been computed
    double last = 0.0;               // parameter of the basis held
    int32_t first = 0;               // first control point it weights
    double* values = nullptr;        // degree + 1 values, then degree + 1 derivatives
    double inline_values[2 * (kInlineDegree + 1)];
    std::vector<double> heap_values;

    DirectionBasis() = default;
    // values may point into the object's own inline_values, so a copy would share storage with its
    // source.
    DirectionBasis(const DirectionBasis&) = delete;
    DirectionBasis& operator=(const DirectionBasis&) = delete;
};

// Binds a direction to its knots without computing a basis; valid stays false, so the first update
// always evaluates. The knots are borrowed and must outlive b.
void init_direction(DirectionBasis& b, const double* knots, int32_t nknots, int32_t degree, double fraction,
                    int32_t nderiv, bspline_basis_memo* memo) {
    b.memo = memo;
    b.knots = knots;
    b.nknots = nknots;
    b.degree = degree;
    // Scaling by the knot range makes the reuse distance follow the parametrisation: the same
    // fraction allows a move ten times larger on knots 0 to 10 than on 0 to 1.
    b.reuse = fraction * (knots[nknots - 1] - knots[0]);
    // Degree 3 with first derivatives needs 4 * 2 = 8 doubles; degree 16 needs 17 * 2 = 34, more
    // than the inline array holds.
    const std::size_t n = static_cast<std::size_t>(degree + 1) * static_cast<std::size_t>(nderiv + 1);
    if (degree <= DirectionBasis::kInlineDegree && nderiv <= 1) {
        b.values = b.inline_values;
    } else {
        b.heap_values.assign(n, 0.0);
        b.values = b.heap_values.data();
    }
}

// Brings the basis to t; false when the basis cannot be evaluated there.
bool update_direction(DirectionBasis& b, double t, int32_t nderiv) {
    // last is not moved when the basis is reused, so small steps cannot add up to a large drift.
    // With reuse 0.01 and a basis computed at 0.500, 0.508 reuses it, but 0.516 is 0.016 away and
    // is computed afresh.
    if (b.valid && std::fabs(t - b.last) <= b.reuse) return true;
    if (bspline_basis_values_memo(b.nknots, b.degree, b.knots, t, nderiv, b.memo, b.values, &b.first) != 0) {
        // After a failure the held values no longer count as a basis for last, so the next call
        // must evaluate again.
        b.valid = false;
        return false;
    }
    b.valid = true;
    b.last = t;
    return true;
}

// Evaluates the pairs in order and stops at the first failure, so out may already hold the records
// of earlier pairs when -1 is returned. The template flags fix the record size and the rational
// handling at compile time, which keeps those tests out of the loop.
template <bool kDerivs, bool kRational>
int eval_psurface_list(const gco_psurface* s, const psurface_knot_view& knots, DirectionBasis& bu,
                       DirectionBasis& bv, int32_t count, const double* uv, double* out) {
    constexpr int32_t nderiv = kDerivs ? 1 : 0;
    constexpr std::size_t stride = kDerivs ? 9 : 3;
    // The range ends are taken from the knot view, not from the surface, and serve both the
    // wrapping and the messages.
    const double ulo = knots.u[0], uhi = knots.u[knots.nu - 1];
    const double vlo = knots.v[0], vhi = knots.v[knots.nv - 1];
    for (int32_t k = 0; k < count; ++k) {
        double u = uv[2 * k], v = uv[2 * k + 1];
        // Only a direction flagged closed is wrapped. In an open one the parameter goes to the
        // basis evaluation as given, and whether it is accepted is decided there.
        if (s->uclosed == 1) wrap_parameter_to_range(u, ulo, uhi, &u);
        if (s->vclosed == 1) wrap_parameter_to_range(v, vlo, vhi, &v);
        // u is brought up to date before v, and both messages print the parameters after wrapping,
        // so they can differ from the caller's input.
        if (!update_direction(bu, u, nderiv)) {
            log_error("  Failure to evaluate u basis values for u = %f, v = %f on nsurface\n", u, v);
            log_error("  u limits for surface are %f, %f\n", ulo, uhi);
            return -1;
        }
        if (!update_direction(bv, v, nderiv)) {
            log_error("  Failure to evaluate v basis values for v = %f, u= %f on nsurface\n", v, u);
            log_error("  v limits for surface are %f, %f\n", vlo, vhi);
            return -1;
        }
        psurface_pair_sums sums;
        // The blend combines the control points weighted by the two bases into sums; the finishing
        // step then turns the sums into the output record, taking the surface origin into account.
        blend_psurface_span<kDerivs, kRational>(s->rows, {bu.values, bu.degree, bu.first},
                                                {bv.values, bv.degree, bv.first}, sums);
        // k is widened before the multiplication, so the offset into out is not computed in 32
        // bits.
        if (!finish_psurface_pair<kDerivs, kRational>(sums, s->origin, out + stride * static_cast<std::size_t>(k)))
            return -1;
    }
    return 0;
}

// Shared body of the two psurface evaluators; fraction is the basis reuse
// fraction of the knot range.
template <bool kDerivs>
int eval_psurface(const gco_psurface* s, int32_t count, const double* uv, double* out, double fraction) {
    // These checks come first because everything below reads s and, for a non-empty list, uv and
    // out.
    if (s == nullptr || !list_ok(count, uv, out)) return -1;
    if (s->type != 'n' && s->type != 's' && s->type != 'z') {
        log_error("  Unsupported surface\n");
        return -1;
    }
    psurface_knot_view knots;
    // The view supplies knots for all three accepted forms, so the code below does not distinguish
    // them again.
    if (psurface_knot_view_init(s, false, &knots) != 0) return -1;
    constexpr int32_t nderiv = kDerivs ? 1 : 0;
    // The basis of each direction is kept across calls (keyed on the knots,
    // so the answers are those of a fresh evaluation): a surface evaluated
    // one pair at a time along a row keeps its v span and basis.
    thread_local bspline_basis_memo u_memo = {}, v_memo = {};
    // The two bases last for one call, while the memos last as long as the thread. Each
    // instantiation of this template has its own pair of memos, so point and derivative
    // evaluations do not share one.
    DirectionBasis bu, bv;
    init_direction(bu, knots.u, knots.nu, s->udegree, fraction, nderiv, &u_memo);
    init_direction(bv, knots.v, knots.nv, s->vdegree, fraction, nderiv, &v_memo);
    // The run-time flag is turned into a template argument once here, not for each pair. Any
    // non-zero value counts as rational.
    if (s->rational != 0) return eval_psurface_list<kDerivs, true>(s, knots, bu, bv, count, uv, out);
    return eval_psurface_list<kDerivs, false>(s, knots, bu, bv, count, uv, out);
}

// ---- Swept and ruled surfaces -----------------------------------------------------------------

// Directrix points P0, P1 of a tabulated cylinder, with the message when its
// directrix is not a two-point string.
bool tcyl_directrix(const gco_tcylinder* s, const double** points) {
    // d stays null when the directrix is missing or of another kind. Both helpers below accept
    // that, and the message then reports 0 sections and 0 points.
    const gco_string* d = nullptr;
    if (s->directrix != nullptr && s->directrix->kind == GCO_STRING)
        d = static_cast<const gco_string*>(s->directrix->object);
    if (two_point_string(d, points)) return true;
    int nsegs, nlocs;
    string_counts(d, &nsegs, &nlocs);
    log_error("  Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    return false;
}

// Computes S(u, v) = G(u) + P0 + t (P1 - P0) with t = (v - low) / (high - low). With bounds 2 and
// 6, v = 3 gives t = 0.25, a quarter of the way along the directrix. The generator is evaluated
// for the whole batch in one call, then combined pair by pair.
template <bool kDerivs>
int eval_tcyl(gco_tcylinder* s, int32_t count, const double* uv, double* out) {
    if (s == nullptr || !list_ok(count, uv, out)) return -1;
    const double* d = nullptr;
    if (!tcyl_directrix(s, &d)) return -1;
    const double extent = s->high_bound - s->low_bound;
    // extent is a divisor, so zero is refused. NaN passes the first test, since it compares
    // unequal to zero, and is caught by isfinite. A negative extent is allowed.
    if (!(extent != 0.0) || !std::isfinite(extent)) return -1;
    const std::size_t cstride = kDerivs ? 6 : 3;
    // One block holds count u values followed by count curve records, each of cstride doubles.
    Scratch scratch((1 + cstride) * static_cast<std::size_t>(count));
    double* u = scratch.data();
    double* curve = u + count;
    // Done before anything is written to out, so a bad pair anywhere in the list leaves the output
    // untouched.
    if (!u_values(count, uv, u)) return -1;
    HeldCurveStatus status = eval_held_curve(s->generator, count, u, 0, kDerivs, curve);
    if (status == kHeldUnsupported) log_error("  Unsupported Tcylinder generator\n");
    if (status != kHeldOk) return -1;
    const double D[3] = {d[3] - d[0], d[4] - d[1], d[5] - d[2]};
    for (int32_t i = 0; i < count; ++i) {
        const double* G = &curve[cstride * static_cast<std::size_t>(i)];
        // t is not clamped: a v outside the bounds extends the surface in a straight line along
        // the directrix.
        const double t = (uv[2 * i + 1] - s->low_bound) / extent;
        double* o = out + (kDerivs ? 9 : 3) * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) o[k] = G[k] + d[k] + t * D[k];
        if (kDerivs) {
            for (int k = 0; k < 3; ++k) {
                // The directrix term does not depend on u, so the u derivative is the generator's
                // own. The v derivative carries 1 / extent from the definition of t.
                o[3 + k] = G[3 + k];
                o[6 + k] = D[k] / extent;
            }
        }
    }
    return 0;
}

// Turns the generator point P about the axis by v radians. F is the foot of P on the axis, rho = P
// - F, and the result is F + cos v rho + sin v (k x rho). For the z axis through the origin, P =
// (2, 0, 5) and v = pi/2: F = (0, 0, 5), rho = (2, 0, 0), k x rho = (0, 2, 0), giving (0, 2, 5).
template <bool kDerivs>
int eval_srev(gco_srevolution* s, int32_t count, const double* uv, double* out) {
    if (s == nullptr || !list_ok(count, uv, out)) return -1;
    const double* axis = nullptr;
    if (!two_point_string(s->axis, &axis)) {
        int nsegs, nlocs;
        string_counts(s->axis, &nsegs, &nlocs);
        log_error("  Srev unsupported axis definition nsegs %d nlocs %d\n", nsegs, nlocs);
        return -1;
    }
    const double* A = axis;
    // k must have unit length: only then is D a distance along the axis and k x rho as long as
    // rho.
    double k[3] = {axis[3] - axis[0], axis[4] - axis[1], axis[5] - axis[2]};
    if (normalise_vector(k) != 0) return -1;   // coincident axis points: no direction
    const std::size_t cstride = kDerivs ? 6 : 3;
    Scratch scratch((1 + cstride) * static_cast<std::size_t>(count));
    double* u = scratch.data();
    double* curve = u + count;
    // As for the tabulated cylinder, all pairs are checked before the first record is written.
    if (!u_values(count, uv, u)) return -1;
    HeldCurveStatus status = eval_held_curve(s->generator, count, u, 0, kDerivs, curve);
    if (status == kHeldUnsupported) log_error("  Unsupported Srevolution generator\n");
    if (status != kHeldOk) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const double* P = &curve[cstride * static_cast<std::size_t>(i)];
        const double v = uv[2 * i + 1];
        const double cv = std::cos(v), sv = std::sin(v);
        const double PA[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
        // Signed distance of P along the axis, measured from the first axis point; it is negative
        // when P lies behind that point.
        const double D = dot3(PA, k);
        double F[3], rho[3], krho[3];
        for (int j = 0; j < 3; ++j) {
            F[j] = A[j] + D * k[j];
            rho[j] = P[j] - F[j];
        }
        cross_product(k, rho, krho);
        double* o = out + (kDerivs ? 9 : 3) * static_cast<std::size_t>(i);
        for (int j = 0; j < 3; ++j) o[j] = F[j] + cv * rho[j] + sv * krho[j];
        if (kDerivs) {
            const double* T = P + 3;
            // The tangent is split like the point: its part along the axis is unchanged by the
            // rotation, and the perpendicular part is turned by v.
            const double Tk = dot3(T, k);
            double Tperp[3], kT[3];
            for (int j = 0; j < 3; ++j) Tperp[j] = T[j] - Tk * k[j];
            cross_product(k, Tperp, kT);
            for (int j = 0; j < 3; ++j) {
                o[3 + j] = Tk * k[j] + cv * Tperp[j] + sv * kT[j];
                // Derivative with respect to v in radians. In the example above it is -rho = (-2,
                // 0, 0). For a point on the axis rho is zero, and so is this derivative.
                o[6 + j] = cv * krho[j] - sv * rho[j];
            }
        }
    }
    return 0;
}

// Joins two curves by straight lines: S(u, v) = C1 + v (C2 - C1), so v = 0 lies on the first curve
// and v = 1 on the second. Both curves are evaluated for the whole batch before any output is
// written.
template <bool kDerivs>
int eval_rsurface(gco_rsurface* s, int32_t count, const double* uv, double* out) {
    if (s == nullptr || !list_ok(count, uv, out)) return -1;
    // A missing curve array leaves both generators null, and the evaluation below then has to
    // report them as unusable.
    const gco_generator* g1 = s->curves != nullptr ? s->curves[0] : nullptr;
    const gco_generator* g2 = s->curves != nullptr ? s->curves[1] : nullptr;
    const std::size_t cstride = kDerivs ? 6 : 3;
    const std::size_t n = static_cast<std::size_t>(count);
    // Four arrays in one block: u2, u1, c1, c2. With derivatives that is 14 doubles per pair, so
    // up to 9 pairs stay on the stack.
    Scratch scratch((2 + 2 * cstride) * n);
    double* u2 = scratch.data();
    double* u1 = u2 + n;
    double* c1 = u1 + n;
    double* c2 = c1 + cstride * n;
    if (!u_values(count, uv, u2)) return -1;
    const bool joined_to_end = s->jdir == 1;
    // With jdir 1 the first curve is run backwards, so u = 0.25 on the second curve is joined to
    // 0.75 on the first.
    for (std::size_t i = 0; i < n; ++i) u1[i] = joined_to_end ? 1.0 - u2[i] : u2[i];
    HeldCurveStatus st1 = eval_held_curve(g1, count, u1, 1, kDerivs, c1);
    // The second curve is evaluated only if the first succeeded; otherwise the first status is
    // carried over, so the tests below cover both curves.
    HeldCurveStatus st2 = st1 == kHeldOk ? eval_held_curve(g2, count, u2, 1, kDerivs, c2) : st1;
    if (st2 == kHeldUnsupported) log_error("  Unsupported Rsurface generator\n");
    if (st2 != kHeldOk) return -1;
    // Chain rule for the reversed parameter: u1 = 1 - u, so its derivative with respect to u is
    // -1.
    const double sign = joined_to_end ? -1.0 : 1.0;
    for (int32_t i = 0; i < count; ++i) {
        const double* C1 = &c1[cstride * static_cast<std::size_t>(i)];
        const double* C2 = &c2[cstride * static_cast<std::size_t>(i)];
        const double v = uv[2 * i + 1];
        double* o = out + (kDerivs ? 9 : 3) * static_cast<std::size_t>(i);
        for (int j = 0; j < 3; ++j) o[j] = C1[j] + v * (C2[j] - C1[j]);
        if (kDerivs) {
            for (int j = 0; j < 3; ++j) {
                // At v = 0.25 with a reversed first curve this is -0.75 C1' + 0.25 C2'. Without
                // the sign, the first curve would contribute a tangent pointing the wrong way.
                o[3 + j] = (1.0 - v) * sign * C1[3 + j] + v * C2[3 + j];
                o[6 + j] = C2[j] - C1[j];
            }
        }
    }
    return 0;
}

// ---- Plane and quadrics ----------------------------------------------------------------------

template <bool kDerivs>
int eval_plane(const gco_plane* p, int32_t count, const double* uv, double* out) {
    if (p == nullptr || !list_ok(count, uv, out)) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const double u = uv[2 * i], v = uv[2 * i + 1];
        // Pairs are checked as they are reached, so when this returns -1 the records of the
        // earlier pairs have already been written.
        if (!pair_finite(uv + 2 * i)) return -1;
        double* o = out + (kDerivs ? 9 : 3) * static_cast<std::size_t>(i);
        // uvec and vvec are used as stored, without normalising. A uvec of length 2 therefore
        // moves the point 2 units per unit of u.
        for (int k = 0; k < 3; ++k) o[k] = p->org[k] + u * p->uvec[k] + v * p->vvec[k];
        if (kDerivs) {
            for (int k = 0; k < 3; ++k) {
                // The surface is linear in u and v, so the derivatives are the two vectors
                // themselves at every pair.
                o[3 + k] = p->uvec[k];
                o[6 + k] = p->vvec[k];
            }
        }
    }
    return 0;
}

// Writes the record of each pair (3 doubles, or 9 with derivatives);
// profile(u) gives the quadric's profile at u (quadric_frame.h).
template <bool kDerivs, typename Profile>
int eval_quadric(const quadric_frame& f, int32_t count, const double* uv, double* out, Profile profile) {
    for (int32_t i = 0; i < count; ++i) {
        // As for the plane, a non-finite pair stops the batch after earlier records have been
        // written.
        if (!pair_finite(uv + 2 * i)) return -1;
        quadric_record(f, profile(uv[2 * i]), uv[2 * i + 1], kDerivs,
                       out + (kDerivs ? 9 : 3) * static_cast<std::size_t>(i));
    }
    return 0;
}

// The quadric evaluators share this pattern: check the arguments, build the frame once, then pass
// the shape as a profile function of u, while v goes straight to the record.
template <bool kDerivs>
int eval_cylinder(const gco_cylinder* s, int32_t count, const double* uv, double* out) {
    quadric_frame f;
    // The order matters: the short-circuit keeps the frame construction from running on a null
    // surface or a bad list.
    if (s == nullptr || !list_ok(count, uv, out) || !make_quadric_frame(s, surf_tol::quadric_frame, f)) return -1;
    const double R = s->radius;
    return eval_quadric<kDerivs>(f, count, uv, out, [R](double u) { return cylinder_profile(R, u); });
}

// The cone angle is in radians. Its sine and cosine are captured by the profile, so they are
// computed once per batch, not once per pair.
template <bool kDerivs>
int eval_cone(const gco_cone* s, int32_t count, const double* uv, double* out) {
    quadric_frame f;
    if (s == nullptr || !list_ok(count, uv, out) || !make_quadric_frame(s, surf_tol::quadric_frame, f)) return -1;
    const double R = s->radius, sa = std::sin(s->cone_angle), ca = std::cos(s->cone_angle);
    return eval_quadric<kDerivs>(f, count, uv, out, [R, sa, ca](double u) { return cone_profile(R, sa, ca, u); });
}

// The sphere differs from the cylinder only in its profile; both capture a single radius by value.
template <bool kDerivs>
int eval_sphere(const gco_sphere* s, int32_t count, const double* uv, double* out) {
    quadric_frame f;
    if (s == nullptr || !list_ok(count, uv, out) || !make_quadric_frame(s, surf_tol::quadric_frame, f)) return -1;
    const double R = s->radius;
    return eval_quadric<kDerivs>(f, count, uv, out, [R](double u) { return sphere_profile(R, u); });
}

// The major radius goes to the profile before the minor one. Both are plain doubles, so the
// compiler would not notice a swap.
template <bool kDerivs>
int eval_torus(const gco_torus* s, int32_t count, const double* uv, double* out) {
    quadric_frame f;
    if (s == nullptr || !list_ok(count, uv, out) || !make_quadric_frame(s, surf_tol::quadric_frame, f)) return -1;
    const double R = s->major_radius, r = s->minor_radius;
    return eval_quadric<kDerivs>(f, count, uv, out, [R, r](double u) { return torus_profile(R, r, u); });
}

// ---- Dispatchers -------------------------------------------------------------------------------

template <bool kDerivs>
int eval_surface_entity(gco_data* slots, int32_t id, int32_t count, const double* uv, double* out) {
    // The number of slots is not known here, so the caller must ensure that id lies within the
    // block.
    if (slots == nullptr || id < 0) return -1;
    const gco_data& slot = slots[id];
    // An empty slot is an ordinary failure and is not logged.
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    void* e = slot.entity;
    // The stored type code alone selects the cast, so it must agree with the struct that entity
    // points to.
    switch (slot.header->entity_type) {
        case GCO_PSURFACE:
            // Passes the same reuse fractions as the two direct psurface entry points, so both
            // routes give the same results.
            return eval_psurface<kDerivs>(static_cast<gco_psurface*>(e), count, uv, out,
                                          kDerivs ? surf_tol::basis_reuse_derivs : surf_tol::basis_reuse_points);
        case GCO_TCYLINDER: return eval_tcyl<kDerivs>(static_cast<gco_tcylinder*>(e), count, uv, out);
        case GCO_SREVOLUTION: return eval_srev<kDerivs>(static_cast<gco_srevolution*>(e), count, uv, out);
        case GCO_RSURFACE: return eval_rsurface<kDerivs>(static_cast<gco_rsurface*>(e), count, uv, out);
        case GCO_PLANE: return eval_plane<kDerivs>(static_cast<gco_plane*>(e), count, uv, out);
        case GCO_CYLINDER: return eval_cylinder<kDerivs>(static_cast<gco_cylinder*>(e), count, uv, out);
        case GCO_CONE: return eval_cone<kDerivs>(static_cast<gco_cone*>(e), count, uv, out);
        case GCO_SPHERE: return eval_sphere<kDerivs>(static_cast<gco_sphere*>(e), count, uv, out);
        case GCO_TORUS: return eval_torus<kDerivs>(static_cast<gco_torus*>(e), count, uv, out);
        // Any other entity, curves included, is refused without a message.
        default: return -1;
    }
}

}  // namespace

// Writes 3 doubles per pair. The direct entry points skip the slot lookup and rely on the caller
// for the surface type.
int eval_psurface_points(const gco_psurface* surface, int32_t count, const double* uv, double* out) {
    return eval_psurface<false>(surface, count, uv, out, surf_tol::basis_reuse_points);
}

// Writes 9 doubles per pair, so out needs three times the room of the points variant. Its reuse
// fraction is a separate constant, because derivatives have their own tolerance for a kept basis.
int psurface_eval_batch(const gco_psurface* surface, int32_t count, const double* uv, double* out) {
    return eval_psurface<true>(surface, count, uv, out, surf_tol::basis_reuse_derivs);
}

int eval_tcyl_points(gco_tcylinder* surface, int32_t count, const double* uv, double* out) {
    return eval_tcyl<false>(surface, count, uv, out);
}

// The record order is point, u derivative, v derivative, as in the other swept and ruled
// evaluators.
int eval_tcylinder_derivs(gco_tcylinder* surface, int32_t count, const double* uv, double* out) {
    return eval_tcyl<true>(surface, count, uv, out);
}

int eval_srev_points(gco_srevolution* surface, int32_t count, const double* uv, double* out) {
    return eval_srev<false>(surface, count, uv, out);
}

// The v derivative is per radian of rotation, not per unit of arc length.
int eval_srevolution_derivs(gco_srevolution* surface, int32_t count, const double* uv, double* out) {
    return eval_srev<true>(surface, count, uv, out);
}

int eval_rsurface_points(gco_rsurface* surface, int32_t count, const double* uv, double* out) {
    return eval_rsurface<false>(surface, count, uv, out);
}

// The u derivative already accounts for a reversed first curve, so callers need not look at jdir.
int eval_rsurface_derivs(gco_rsurface* surface, int32_t count, const double* uv, double* out) {
    return eval_rsurface<true>(surface, count, uv, out);
}

int eval_plane_points(const gco_plane* plane, int32_t count, const double* uv, double* out) {
    return eval_plane<false>(plane, count, uv, out);
}

int eval_plane_derivs(const gco_plane* plane, int32_t count, const double* uv, double* out) {
    return eval_plane<true>(plane, count, uv, out);
}

int eval_cylinder_points(const gco_cylinder* surface, int32_t count, const double* uv, double* out) {
    return eval_cylinder<false>(surface, count, uv, out);
}

int eval_cylinder_derivs(const gco_cylinder* surface, int32_t count, const double* uv, double* out) {
    return eval_cylinder<true>(surface, count, uv, out);
}

int eval_cone_points(const gco_cone* surface, int32_t count, const double* uv, double* out) {
    return eval_cone<false>(surface, count, uv, out);
}

int eval_cone_derivs(const gco_cone* surface, int32_t count, const double* uv, double* out) {
    return eval_cone<true>(surface, count, uv, out);
}

int eval_sphere_points(const gco_sphere* surface, int32_t count, const double* uv, double* out) {
    return eval_sphere<false>(surface, count, uv, out);
}

int eval_sphere_derivs(const gco_sphere* surface, int32_t count, const double* uv, double* out) {
    return eval_sphere<true>(surface, count, uv, out);
}

int eval_torus_points(const gco_torus* surface, int32_t count, const double* uv, double* out) {
    return eval_torus<false>(surface, count, uv, out);
}

int eval_torus_derivs(const gco_torus* surface, int32_t count, const double* uv, double* out) {
    return eval_torus<true>(surface, count, uv, out);
}

// Writes 3 doubles per pair whatever the surface type, so callers can size out without knowing it.
int eval_gco_surface(gco_data* slots, int32_t id, int32_t count, const double* uv, double* out) {
    return eval_surface_entity<false>(slots, id, count, uv, out);
}

// Writes 9 doubles per pair for each supported type. On -1 the contents of out must not be used,
// since some evaluators fail part of the way through the list.
int eval_gco_surface_derivs(gco_data* slots, int32_t id, int32_t count, const double* uv, double* out) {
    return eval_surface_entity<true>(slots, id, count, uv, out);
}
