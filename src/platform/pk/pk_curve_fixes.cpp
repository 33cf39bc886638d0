// Curve repairs (pk.h): finds and fixes of self-intersections (none are
// found) and of degeneracies (repeated control points of B-spline curves),
// and the _f calls that release what the finds hand out.
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"

// The byte offsets the callers fill and read.
static_assert(offsetof(PK_CURVE_self_ints_r_t, self_ints) == 8, "find result layout");
// A field moved or resized in the header stops the build here instead of shifting what a caller
// reads or writes at fixed offsets.
static_assert(offsetof(PK_CURVE_fix_self_int_o_t, method) == 4 && offsetof(PK_CURVE_fix_self_int_o_t, flag_1) == 8 &&
                  offsetof(PK_CURVE_fix_self_int_o_t, tolerance) == 16 &&
                  offsetof(PK_CURVE_fix_self_int_o_t, flag_2) == 24 &&
                  offsetof(PK_CURVE_fix_self_int_o_t, value) == 32 && offsetof(PK_CURVE_fix_self_int_o_t, token) == 40,
              "self-intersection fix option layout");
// These offsets fit pointers of eight bytes: the list at 8, then the status straight after it at
// 16.
static_assert(offsetof(PK_CURVE_fix_self_int_r_t, curves) == 8 && offsetof(PK_CURVE_fix_self_int_r_t, status) == 16,
              "self-intersection fix result layout");
static_assert(offsetof(PK_CURVE_degens_r_t, degens) == 8, "degeneracy find result layout");
static_assert(offsetof(PK_CURVE_fix_degens_o_t, tolerance) == 8 && offsetof(PK_CURVE_fix_degens_o_t, value) == 16,
              "degeneracy fix option layout");
static_assert(offsetof(PK_CURVE_fix_degens_r_t, curves) == 8, "degeneracy fix result layout");

namespace pk_layer {

namespace {

// Samples per knot span when a fixed curve is compared with the old one.
constexpr int kSamplesPerSpan = 32;

// The new curve tags of the last degeneracy fix, which its result points
// to (the layer's, valid until the next fix).
std::vector<PK_CURVE_t>& fixed_degen_curves() {
    // The vector is never destroyed, so a pointer handed out by a fix does not dangle while other
    // statics are torn down at exit.
    static std::vector<PK_CURVE_t>* curves = new std::vector<PK_CURVE_t>();  // lives for the process
    return *curves;
}

// The positions (1-based) of the control points of a B-spline curve that lie
// within the linear precision of the one before; none for other curves.
std::vector<int> repeated_points(const CurveData& curve) {
    std::vector<int> repeated;
    // An empty answer is not an error: the find then reports zero degeneracies and the fix
    // succeeds with zero curves.
    if (curve.type != KI_curve_bspline) return repeated;
    const Handle(Geom_BSplineCurve) bspline = Handle(Geom_BSplineCurve)::DownCast(curve.curve);
    // Each point is compared with its direct neighbour only, and the first can never be listed. If
    // points 3, 4 and 5 coincide, the result is 4 and 5, so point 3 stays when the others are
    // removed. The order is increasing, which without_points relies on.
    for (int i = 2; i <= bspline->NbPoles(); ++i)
        if (bspline->Pole(i).Distance(bspline->Pole(i - 1)) <= kLinearPrecision * kMillimetresPerMetre)
            repeated.push_back(i);
    return repeated;
}

// Whether every sample of `from` (kSamplesPerSpan per knot span) lies within
// tolerance (millimetres) of `to`.
bool samples_within(const Handle(Geom_BSplineCurve)& from, const Handle(Geom_BSplineCurve)& to, double tolerance) {
    // Wraps the bare curve so that nearest_parameter can search it; this target is never added to
    // the session.
    CurveData target;
    target.type = KI_curve_bspline;
    target.curve = to;
    // Knot(k) runs over the distinct knots, so no span has zero length. With 32 steps, each span
    // gives 33 samples, both ends included.
    for (int k = 1; k < from->NbKnots(); ++k) {
        const double a = from->Knot(k);
        const double b = from->Knot(k + 1);
        for (int i = 0; i <= kSamplesPerSpan; ++i) {
            double t = 0.0, distance = 0.0;
            const gp_Pnt sample = from->Value(a + (b - a) * i / kSamplesPerSpan);
            // Written as a negated comparison so that a NaN distance counts as a failure too.
            if (!nearest_parameter(target, sample, &t, &distance) || !(distance <= tolerance)) return false;
        }
    }
    return true;
}

// The curve without its repeated control points (1-based positions, in
// increasing order): each goes with an inner knot near it. Null when no
// inner knot is left to remove.
Handle(Geom_BSplineCurve) without_points(const Handle(Geom_BSplineCurve)& curve, const std::vector<int>& repeated) {
    const int degree = curve->Degree();
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    for (int i = 1; i <= curve->NbPoles(); ++i) {
        poles.push_back(curve->Pole(i));
        weights.push_back(curve->Weight(i));
    }
    // The flat sequence repeats each knot by its multiplicity, so for a clamped curve it holds
    // poles + degree + 1 values. Every removal below takes one pole, one weight and one knot,
    // which keeps that relation.
    const TColStd_Array1OfReal& sequence = curve->KnotSequence();
    std::vector<double> knots(sequence.begin(), sequence.end());
    // Goes from the last position to the first, because an erase shifts everything behind it and
    // would make later positions wrong.
    for (auto it = repeated.rbegin(); it != repeated.rend(); ++it) {
        const int j = *it - 1;  // 0-based
        const int n = static_cast<int>(poles.size());
        // With degree + 1 poles only the end knots remain, for example 4 poles and 8 knots for a
        // cubic. Taking one more would break the clamped ends.
        if (n <= degree + 1) return nullptr;  // no inner knot
        // The clamp keeps the index among the inner knots, degree + 1 to n - 1. For a cubic with 7
        // poles these are 4 to 6: position 4 gives j = 3 and knot 5, position 2 gives j = 1 and 3
        // raised to 4, position 7 gives j = 6 and 8 lowered to 6.
        const int knot = std::min(std::max(j + (degree + 1) / 2, degree + 1), n - 1);
        poles.erase(poles.begin() + j);
        weights.erase(weights.begin() + j);
        knots.erase(knots.begin() + knot);
    }
    const int n = static_cast<int>(poles.size());
    TColgp_Array1OfPnt new_poles(1, n);
    TColStd_Array1OfReal new_weights(1, n);
    for (int i = 0; i < n; ++i) {
        new_poles.SetValue(i + 1, poles[i]);
        new_weights.SetValue(i + 1, weights[i]);
    }
    Handle(Geom_BSplineCurve) made;
    // Weights are passed only for a rational curve. Removing knots can change the shape, so a
    // curve made here still has to pass the sampling in PK_CURVE_fix_degens.
    if (occt_bspline(new_poles, curve->IsRational() ? &new_weights : nullptr, knots.data(),
                     static_cast<int>(knots.size()), degree, &made) != KI_no_errors)
        return nullptr;
    return made;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::CurveData;
using pk_layer::pk_call;
using pk_layer::session;

extern "C" PK_ERROR_code_t PK_CURVE_find_self_int(PK_CURVE_t curve, const PK_CURVE_find_self_int_o_t* options,
                                                  PK_CURVE_self_ints_r_t* results) {
    return pk_call("PK_CURVE_find_self_int", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        const CurveData* data = nullptr;
        // An unknown tag returns here, before the result is written, so the caller's structure
        // keeps its old contents on failure.
        if (int code = pk_layer::find_curve(curve, &data)) return code;
        results->n_self_ints = 0;
        results->self_ints = nullptr;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_CURVE_fix_self_int(PK_CURVE_t curve, const PK_CURVE_self_ints_r_t* found,
                                                 const PK_CURVE_fix_self_int_o_t* options,
                                                 PK_CURVE_fix_self_int_r_t* fixed) {
    return pk_call("PK_CURVE_fix_self_int", [&]() -> int {
        if (!found || !options || !fixed) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(curve, &data)) return code;
        fixed->n_curves = 0;
        fixed->curves = nullptr;
        fixed->status = 0;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_CURVE_self_ints_f(PK_CURVE_self_ints_r_t* results) {
    return pk_call("PK_CURVE_self_ints_f", [&]() -> int {
        if (!results) return KI_null_argument;
        return pk_layer::release_found(&results->n_self_ints, &results->self_ints);
    });
}

extern "C" PK_ERROR_code_t PK_CURVE_find_degens(PK_CURVE_t curve, const PK_CURVE_find_degens_o_t* options,
                                                PK_CURVE_degens_r_t* results) {
    return pk_call("PK_CURVE_find_degens", [&]() -> int {
        if (!options || !results) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(curve, &data)) return code;
        const std::vector<int> repeated = pk_layer::repeated_points(*data);
        PK_CURVE_degen_t* degens = nullptr;
        if (!repeated.empty()) {
            // The block is allocated only when there is something to report, so a count of zero
            // goes with a null list. PK_CURVE_degens_f gives it back.
            degens = static_cast<PK_CURVE_degen_t*>(pk_layer::allocate_block(sizeof(PK_CURVE_degen_t) * repeated.size()));
            const Handle(Geom_BSplineCurve) bspline = Handle(Geom_BSplineCurve)::DownCast(data->curve);
            for (std::size_t i = 0; i < repeated.size(); ++i) {
                // The number is the 1-based position of the repeat, not of the point it coincides
                // with. The place goes out in metres, so a coordinate of 25 inside becomes 0.025.
                degens[i].point = repeated[i];
                const gp_Pnt& pole = bspline->Pole(repeated[i]);
                for (int c = 0; c < 3; ++c) degens[i].position[c] = pole.Coord(c + 1) / pk_layer::kMillimetresPerMetre;
            }
        }
        results->n_degens = static_cast<int>(repeated.size());
        results->degens = degens;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_CURVE_fix_degens(PK_CURVE_t curve, const PK_CURVE_degens_r_t* found,
                                               const PK_CURVE_fix_degens_o_t* options,
                                               PK_CURVE_fix_degens_r_t* fixed) {
    return pk_call("PK_CURVE_fix_degens", [&]() -> int {
        if (!found || !options || !fixed) return KI_null_argument;
        const CurveData* data = nullptr;
        if (int code = pk_layer::find_curve(curve, &data)) return code;
        // Rejects NaN and infinity as well as zero and negative values; an infinite tolerance
        // would let any shape pass the comparison below.
        if (!(std::isfinite(options->tolerance) && options->tolerance > 0.0)) return KI_bad_value;
        // The positions are worked out again from the curve itself; the entries of `found` are not
        // read, so they need not match the curve's present state.
        const std::vector<int> repeated = pk_layer::repeated_points(*data);
        if (repeated.empty()) {
            fixed->n_curves = 0;
            fixed->curves = nullptr;
            return KI_no_errors;
        }
        const Handle(Geom_BSplineCurve) old_curve = Handle(Geom_BSplineCurve)::DownCast(data->curve);
        const Handle(Geom_BSplineCurve) new_curve = pk_layer::without_points(old_curve, repeated);
        const double tolerance = options->tolerance * pk_layer::kMillimetresPerMetre;
        // Both directions are needed. New against old catches places where the new curve strays,
        // and old against new catches parts of the old one that the new no longer covers, such as
        // a shortened end. The null test comes first because sampling would dereference the curve.
        if (new_curve.IsNull() || !pk_layer::samples_within(new_curve, old_curve, tolerance) ||
            !pk_layer::samples_within(old_curve, new_curve, tolerance))
            return KI_fix_failed;
        std::vector<PK_CURVE_t>& curves = pk_layer::fixed_degen_curves();
        // Room is reserved before the curve enters the session, so a failed allocation cannot
        // leave a new curve whose tag nobody receives. The later assign then needs no memory.
        curves.reserve(1);
        CurveData made;
        made.type = KI_curve_bspline;
        made.curve = new_curve;
        int tag = 0;
        // The repaired curve is added as a new entity and the old one stays. If this fails, the
        // tag from the previous fix is still in place.
        if (int code = session().add(std::move(made), &tag)) return code;
        // Overwrites the tag in the same storage, so a result kept from an earlier fix now reads
        // the new tag. A caller must copy the tag before fixing another curve.
        curves.assign(1, tag);
        fixed->n_curves = 1;
        fixed->curves = curves.data();
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_CURVE_degens_f(PK_CURVE_degens_r_t* results) {
    return pk_call("PK_CURVE_degens_f", [&]() -> int {
        if (!results) return KI_null_argument;
        // Only the list from the find goes through here; the curves of a fix result point into a
        // vector and must not be released this way.
        return pk_layer::release_found(&results->n_degens, &results->degens);
    });
}
