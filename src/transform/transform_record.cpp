/*
 * Moves transforms between arrays of twelve doubles and gco_transform, composes them, derives
 * their factors and applies them to points and directions in place. transform_values_scale chains
 * these pieces: it unpacks the array, runs derive_transform_factors and passes on just the scale.
 * Calls share no state, and a function that refuses its input leaves the output untouched.
 */
#include "transform/transform_record.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "math/vector_math.h"

gco_transform transform_from_values(const double values[12]) {
    gco_transform out;
    std::memcpy(out.matrix, values, sizeof out.matrix);
    std::memcpy(out.translation, values + 9, sizeof out.translation);
    return out;
}

void transform_to_values(const gco_transform& transform, double values[12]) {
    std::memcpy(values, transform.matrix, sizeof transform.matrix);
    std::memcpy(values + 9, transform.translation, sizeof transform.translation);
}

gco_transform identity_transform() {
    gco_transform out{};
    out.matrix[0] = out.matrix[4] = out.matrix[8] = 1.0;
    return out;
}

void matrix_determinant(const gco_transform* transform, double* out) {
    if (!transform || !out) return;
    const double* m = transform->matrix;
    *out = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void compose_gco_transforms(const gco_transform* a, const gco_transform* b, gco_transform* out) {
    if (!a || !b || !out) return;
    // Built apart from out, because out may be a or b and their old entries are still read until
    // the last sum.
    gco_transform result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += b->matrix[3 * i + k] * a->matrix[3 * k + j];
            result.matrix[3 * i + j] = sum;
        }
    for (int j = 0; j < 3; ++j) {
        double sum = a->translation[j];
        for (int k = 0; k < 3; ++k) sum += b->translation[k] * a->matrix[3 * k + j];
        result.translation[j] = sum;
    }
    *out = result;
}

int derive_transform_factors(const gco_transform& transform, transform_factors* factors) {
    if (!factors) return -1;
    const double* m = transform.matrix;
    const double s = std::sqrt(m[0] * m[0] + m[3] * m[3] + m[6] * m[6]);
    // Refuses zero, NaN and infinity, the last also when finite entries overflow once squared.
    // Nothing has been written to factors yet.
    if (!(s > 0.0) || !std::isfinite(s)) {
        log_error("Error in transformation - matrix without scale (first column %g %g %g)\n", m[0], m[3], m[6]);
        return -1;
    }
    factors->scale = s;
    for (int i = 0; i < 9; ++i) factors->unit.matrix[i] = m[i] / s;
    factors->unit.translation[0] = factors->unit.translation[1] = factors->unit.translation[2] = 0.0;
    // Taken from the undivided matrix: a uniform factor 2 gives scale 2 and determinant 8, or -8
    // with a mirror.
    matrix_determinant(&transform, &factors->determinant);
    return 0;
}

int transform_values_scale(const double values[12], double* scale) {
    transform_factors factors;
    if (!scale || derive_transform_factors(transform_from_values(values), &factors) != 0) return -1;
    *scale = factors.scale;
    return 0;
}

void transform_direction(const gco_transform& transform, double v[3]) { rotate_vector(v, transform.matrix); }

void transform_position(const gco_transform& transform, double p[3]) {
    // The matrix goes first, or the translation would be scaled too: factor 2 and t = (1, 0, 0)
    // take (3, 0, 0) to 7 in x, not 8.
    transform_direction(transform, p);
    for (int k = 0; k < 3; ++k) p[k] += transform.translation[k];
}
