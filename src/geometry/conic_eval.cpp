// Conic evaluation, reversal, splitting and length (forms in conic_eval.h).
//
// Sections, in order: argument checks and the model transform; kernels in
// local coordinates; per-type evaluators and the two dispatchers; reversal,
// splitting and length.
#include "geometry/conic_eval.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "math/geometry_tolerances.h"
#include "geometry/slot_entity_copy.h"
#include "math/vector_math.h"

namespace {

// ---- Argument checks and the model transform -----------------------------------

// The evaluators read n parameters and write 3n or 6n doubles; with derivatives
// the transform treats 2n vectors, which must fit in an int32_t.
bool eval_args_ok(const gco_conic* conic, int32_t n, const double* params, const double* out) {
    // With n at most INT32_MAX / 2 = 1073741823, the 2n rows of a derivative call come to
    // 2147483646, which still fits. The points-only evaluators share this bound although they need
    // just n rows.
    if (conic == nullptr || n < 0 || n > INT32_MAX / 2) return false;
    // Zero parameters pass even with null arrays, so an empty request is a success and the
    // kernels' loops do not run.
    if (n > 0 && (params == nullptr || out == nullptr)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // The whole array is scanned before any kernel runs, so a NaN or infinity in the last
        // parameter still leaves out untouched.
        if (!std::isfinite(params[i])) return false;
    }
    return true;
}

// Native parameter of a given value under the evaluation flag.
inline double native_param(double t, double start, double end, int32_t flag) {
    // The blend gives exactly start at t = 0 and exactly end at t = 1, which start + t * (end -
    // start) can miss by rounding. For the range [1, 3], t = 0.25 gives 0.75 + 0.75 = 1.5. A t
    // outside [0, 1] is not clamped and runs past the range.
    return flag != 0 ? start * (1.0 - t) + t * end : t;
}

// Applies orient in column form to count local vectors of out, in place: the
// row form of transform_point_array with the transposed matrix.
void to_model(const gco_conic* conic, int32_t count, double* out) {
    double transposed[9];
    for (int i = 0; i < 3; ++i) {
        // The matrix is transposed into a local array, so the conic stays unchanged; transposed[1]
        // is orient[1][0], for example. Passing orient itself would apply its transpose, which for
        // a rotation is the opposite turn.
        for (int j = 0; j < 3; ++j) transposed[3 * i + j] = conic->orient[j][i];
    }
    // Points and derivative rows can go through the same call because no translation is involved:
    // the vertex was already added to the points in local coordinates. The rows are overwritten,
    // so this must run once per evaluation.
    transform_point_array(out, count, transposed);
}

// The vertex is in the conic's local coordinates, not in model space, so it has to be added before
// orient is applied.
void vertex_of(const gco_conic* conic, double vertex[3]) {
    vertex[0] = conic->vertex.x;
    vertex[1] = conic->vertex.y;
    vertex[2] = conic->vertex.z;
}

// Writes the local point (X, Y) rotated by (c, s) = (cos theta, sin theta).
inline void put_rotated(const double vertex[3], double c, double s, double X, double Y, double* out) {
    // The rotation acts on (X, Y) before the vertex is added, so theta turns the curve about its
    // vertex point and not about the local origin.
    out[0] = vertex[0] + X * c - Y * s;
    out[1] = vertex[1] + X * s + Y * c;
    out[2] = vertex[2];
}

// A direction takes the same rotation as the point but no vertex offset, since the derivative of a
// constant is zero. Its z is 0 because the curve stays in one local plane.
inline void put_rotated_dir(double c, double s, double X, double Y, double* out) {
    out[0] = X * c - Y * s;
    out[1] = X * s + Y * c;
    out[2] = 0.0;
}

}  // namespace

// ---- Kernels in local coordinates -------------------------------------------------

void arc_local_points(const double vertex[3], double radius, double start, double end, int32_t n,
                      const double* params, int32_t flag, double* out) {
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        // The index is widened before multiplying: as an int32_t, 3 * i would overflow from i =
        // 715827883, which is below the n that the evaluators accept.
        double* p = out + 3 * static_cast<std::size_t>(i);
        p[0] = vertex[0] + radius * std::cos(phi);
        p[1] = vertex[1] + radius * std::sin(phi);
        p[2] = vertex[2];
    }
}

void arc_local_derivs(const double vertex[3], double radius, double start, double end, int32_t n,
                      const double* params, int32_t flag, double* out) {
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        double c = std::cos(phi), s = std::sin(phi);
        double* p = out + 6 * static_cast<std::size_t>(i);
        p[0] = vertex[0] + radius * c;
        p[1] = vertex[1] + radius * s;
        p[2] = vertex[2];
        // This is the derivative by phi even when flag is nonzero. A caller stepping in fractions
        // of the range has to multiply it by (end - start).
        p[3] = -radius * s;
        p[4] = radius * c;
        p[5] = 0.0;
    }
}

void ellipse_local_points(const double vertex[3], double a, double b, double start, double end, double theta,
                          int32_t n, const double* params, int32_t flag, double* out) {
    // theta is the same for the whole call, so its cosine and sine are taken once outside the
    // loop.
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        // phi is the ellipse's parameter, not the polar angle of the point. With a = 2, b = 1 and
        // phi = pi / 4 the unrotated point is (1.414, 0.707), which lies at about 26.6 degrees.
        put_rotated(vertex, c, s, a * std::cos(phi), b * std::sin(phi), out + 3 * static_cast<std::size_t>(i));
    }
}

void ellipse_local_derivs(const double vertex[3], double a, double b, double start, double end, double theta,
                          int32_t n, const double* params, int32_t flag, double* out) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        double cp = std::cos(phi), sp = std::sin(phi);
        double* p = out + 6 * static_cast<std::size_t>(i);
        put_rotated(vertex, c, s, a * cp, b * sp, p);
        put_rotated_dir(c, s, -a * sp, b * cp, p + 3);
    }
}

void hyperbola_local_points(const double vertex[3], double a, double b, double start, double end, double theta,
                            int32_t n, const double* params, int32_t flag, double* out) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        // phi = 0 gives the in-plane point (a, 0). One branch corresponds to phi strictly between
        // -pi / 2 and pi / 2: towards those limits cos phi goes to 0 and the point runs off to
        // infinity, and beyond them the sign of X flips to the other branch.
        put_rotated(vertex, c, s, a / std::cos(phi), b * std::tan(phi), out + 3 * static_cast<std::size_t>(i));
    }
}

void hyperbola_local_derivs(const double vertex[3], double a, double b, double start, double end, double theta,
                            int32_t n, const double* params, int32_t flag, double* out) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double phi = native_param(params[i], start, end, flag);
        double cp = std::cos(phi), sp = std::sin(phi);
        double* p = out + 6 * static_cast<std::size_t>(i);
        put_rotated(vertex, c, s, a / cp, b * std::tan(phi), p);
        // Both components share the factor 1 / cos^2 phi, so the derivative grows quickly near the
        // limits of the branch. At phi = 0 it is (0, b), at right angles to the hyperbola's axis.
        put_rotated_dir(c, s, a * sp / (cp * cp), b / (cp * cp), p + 3);
    }
}

void parabola_local_points(const double vertex[3], double a, double start, double end, double theta, int32_t n,
                           const double* params, int32_t flag, double* out) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double h = native_param(params[i], start, end, flag);
        // h is the offset across the axis, and the curve opens along rotated X when a is positive.
        // With a = 2 and h = 4 the in-plane point is (8, 4), and its derivative is (4, 1).
        put_rotated(vertex, c, s, h * h / a, h, out + 3 * static_cast<std::size_t>(i));
    }
}

void parabola_local_derivs(const double vertex[3], double a, double start, double end, double theta, int32_t n,
                           const double* params, int32_t flag, double* out) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < n; ++i) {
        double h = native_param(params[i], start, end, flag);
        double* p = out + 6 * static_cast<std::size_t>(i);
        put_rotated(vertex, c, s, h * h / a, h, p);
        // The second component is the constant 1, so this derivative never vanishes, not even at h
        // = 0.
        put_rotated_dir(c, s, 2.0 * h / a, 1.0, p + 3);
    }
}

// ---- Per-type evaluators and dispatchers --------------------------------------------

// Every per-type evaluator: check the arguments, evaluate in the conic's own
// frame from its vertex, then move the rows (n points, or 2n point and
// derivative rows) into model space.
template <class LocalEvaluation>
static int eval_in_conic_frame(const gco_conic* conic, int32_t n, const double* params, double* out,
                               int32_t rows_per_param, LocalEvaluation local) {
    // The check has to come first, since vertex_of and the callbacks read through conic without
    // testing it.
    if (!eval_args_ok(conic, n, params, out)) return -1;
    double vertex[3];
    vertex_of(conic, vertex);
    // The callback captures its caller's arguments by reference. That holds because it is run
    // here, before the caller returns, and is not stored.
    local(vertex);
    // rows_per_param must match the kernel in the callback: 1 for records of 3 doubles, 2 for
    // records of 6. With 1 after a derivative kernel, only the first half of the output would
    // reach model space.
    to_model(conic, rows_per_param * n, out);
    return 0;
}

int eval_arc_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 1, [&](const double* vertex) {
        // hmajor serves as the radius. theta is not passed, so a nonzero theta does not move an
        // arc's points.
        arc_local_points(vertex, conic->hmajor, conic->start_angle, conic->end_angle, n, params, flag, out);
    });
}

int eval_ellipse_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 1, [&](const double* vertex) {
        ellipse_local_points(vertex, conic->hmajor, conic->hminor, conic->start_angle, conic->end_angle,
                             conic->theta, n, params, flag, out);
    });
}

int eval_hyperbola_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 1, [&](const double* vertex) {
        hyperbola_local_points(vertex, conic->hmajor, conic->hminor, conic->start_angle, conic->end_angle,
                               conic->theta, n, params, flag, out);
    });
}

int eval_parabola_points(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 1, [&](const double* vertex) {
        // For a parabola start_angle and end_angle hold values of the length h, not angles, and
        // hminor is not read.
        parabola_local_points(vertex, conic->hmajor, conic->start_angle, conic->end_angle, conic->theta, n, params,
                              flag, out);
    });
}

int eval_arc_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 2, [&](const double* vertex) {
        arc_local_derivs(vertex, conic->hmajor, conic->start_angle, conic->end_angle, n, params, flag, out);
    });
}

int eval_ellipse_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 2, [&](const double* vertex) {
        ellipse_local_derivs(vertex, conic->hmajor, conic->hminor, conic->start_angle, conic->end_angle,
                             conic->theta, n, params, flag, out);
    });
}

int eval_hyperbola_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 2, [&](const double* vertex) {
        hyperbola_local_derivs(vertex, conic->hmajor, conic->hminor, conic->start_angle, conic->end_angle,
                               conic->theta, n, params, flag, out);
    });
}

int eval_parabola_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    return eval_in_conic_frame(conic, n, params, out, 2, [&](const double* vertex) {
        parabola_local_derivs(vertex, conic->hmajor, conic->start_angle, conic->end_angle, conic->theta, n, params,
                              flag, out);
    });
}

int eval_conic(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    // The type is read before any per-type evaluator can check its arguments, so null has to be
    // caught here as well.
    if (conic == nullptr) return -1;
    switch (conic->type) {
        case 'a': return eval_arc_points(conic, n, params, flag, out);
        case 'e': return eval_ellipse_points(conic, n, params, flag, out);
        case 'h': return eval_hyperbola_points(conic, n, params, flag, out);
        case 'p': return eval_parabola_points(conic, n, params, flag, out);
        // A zero type becomes -1 because returning 0 would read as success. The unsigned cast
        // keeps a negative char apart from -1: where char is signed, the byte 0xFF gives 255.
        default: return conic->type != 0 ? static_cast<unsigned char>(conic->type) : -1;
    }
}

int eval_conic_derivs(const gco_conic* conic, int32_t n, const double* params, int32_t flag, double* out) {
    if (conic == nullptr) return -1;
    switch (conic->type) {
        case 'a': return eval_arc_derivs(conic, n, params, flag, out);
        case 'e': return eval_ellipse_derivs(conic, n, params, flag, out);
        case 'h': return eval_hyperbola_derivs(conic, n, params, flag, out);
        case 'p': return eval_parabola_derivs(conic, n, params, flag, out);
        default: return conic->type != 0 ? static_cast<unsigned char>(conic->type) : -1;
    }
}

// ---- Reversal, splitting and length ------------------------------------------------------

void reverse_conic(gco_conic** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    gco_conic* conic = *holder;
    for (int i = 0; i < 3; ++i) {
        // Negating two columns is a half turn about the local x axis, so the handedness of orient
        // is kept. It cancels against the negated y and z of the local points, which is why
        // vertex.y, vertex.z and theta must change along with it.
        conic->orient[i][1] = -conic->orient[i][1];
        conic->orient[i][2] = -conic->orient[i][2];
    }
    // start is saved because the next line overwrites it. The range [0.5, 2] becomes [-2, -0.5],
    // so an ascending range stays ascending.
    double start = conic->start_angle;
    conic->start_angle = -conic->end_angle;
    conic->end_angle = -start;
    conic->vertex.y = -conic->vertex.y;
    conic->vertex.z = -conic->vertex.z;
    // This works for each type because X is even and Y is odd in the native parameter: -phi gives
    // (X, -Y), and rotating that by -theta mirrors the former rotated point in y.
    conic->theta = -conic->theta;
}

int split_conic_in_two(gco_data* slots, int32_t id, int32_t new_id) {
    if (!slot_holds_type(slots, id, new_id, GCO_CONIC)) return -1;
    gco_conic* first = static_cast<gco_conic*>(slots[id].entity);
    // The copy is made while the first conic still has its full range, and the ranges are cut only
    // after every step that can fail. An early return therefore leaves the original whole.
    gco_conic* second = copy_conic(&first);
    if (second == nullptr) return -1;
    if (copy_slot_entity_parts(slots, id, new_id, second) != 0) {
        // The copy has not been handed over to the new slot at this point, so it has to be freed
        // here.
        free_conic(&second);
        return -1;
    }
    // Both halves get the same double, so they meet without a gap: [0, 3] becomes [0, 1.5] and
    // [1.5, 3]. The middle is that of the parameter, so the halves of an ellipse, for instance,
    // can differ in length.
    double middle = (first->start_angle + first->end_angle) * 0.5;
    first->end_angle = middle;
    second->start_angle = middle;
    return 0;
}

int conic_length(const gco_conic* conic, double* length) {
    if (conic == nullptr || length == nullptr) return -1;
    const double start = conic->start_angle, end = conic->end_angle;
    if (conic->type == 'a') {
        *length = (end - start) * conic->hmajor;
        return 0;
    }
    // Rejecting other types here turns them into -1; eval_conic_derivs would instead report the
    // code of the letter.
    if (conic->type != 'e' && conic->type != 'h' && conic->type != 'p') return -1;
    // 10 samples per radian (or per unit of length for the parabola), plus 2.
    const double count = (end - start) * geom_tol::conic_length_samples_per_unit + 2.0;
    // Written as !(end >= start), the test also rejects NaN. The upper bound must hold before the
    // cast below, because converting a double that does not fit an int32_t is undefined.
    if (!std::isfinite(count) || !(end >= start) || count >= static_cast<double>(INT32_MAX)) return -1;
    // Since end >= start, n is at least 2 and the division below never has a zero divisor. A range
    // of 1.57 gives 17.7, so 17 samples, 16 pieces and a step of about 0.098.
    const int32_t n = static_cast<int32_t>(count);
    const double step = (end - start) / (n - 1);

    // Consecutive samples, one record kept from the previous step; each
    // parameter is the previous one plus the step.
    double t = start;
    double previous[6], current[6];
    // The flag is 0 because t is already a native parameter.
    if (eval_conic_derivs(conic, 1, &t, 0, previous) != 0) return -1;
    double sum = 0.0;
    for (int32_t i = 1; i < n; ++i) {
        t += step;
        // The total is kept in sum until the loop ends, so a failure part way leaves *length
        // unwritten.
        if (eval_conic_derivs(conic, 1, &t, 0, current) != 0) return -1;
        double piece = 0.0;
        estimate_segment_length(previous, current, &piece);
        sum += piece;
        // Carrying the record over means each sample is evaluated once: n evaluations serve the n
        // - 1 pieces.
        for (int k = 0; k < 6; ++k) previous[k] = current[k];
    }
    *length = sum;
    return 0;
}
