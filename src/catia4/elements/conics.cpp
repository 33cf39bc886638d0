// Circles and conics (see conics.h).
#include "catia4/elements/conics.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/model_damage.h"
#include "gco/objects/curves.h"
#include "math/vector_math.h"

namespace {

// Rounded to ten decimals, about 1e-11 above pi, so 360 degrees becomes slightly more than a full
// turn; compare converted angles with a tolerance.
constexpr double kPi = 3.1415926536;   // the reader's pi for degree conversions
// Compared with squared lengths, so a plane vector shorter than 0.01 is refused.
constexpr double kMinSquaredVector = 1e-4;

double radians(double degrees) { return degrees * kPi / 180.0; }

// The local frame of a conic: plane vectors checked and normalised, the
// centre (cells 9-11, or for a general conic O + u U + v V) taken into the
// frame. False when the cells are too few or the frame degenerate.
bool conic_frame(const XmatCell* xmat, int32_t cells, int32_t minimum, bool general, double vertex[3],
                 double orient[9]) {
    if (cells < minimum) return false;
    double o[3], u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        // Cells 0 to 8 are interleaved by coordinate: the origin lies in cells 0, 3 and 6, U in 1,
        // 4 and 7, V in 2, 5 and 8.
        o[i] = xmat_double(xmat, 3 * i);
        u[i] = xmat_double(xmat, 3 * i + 1);
        v[i] = xmat_double(xmat, 3 * i + 2);
    }
    double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // Written as a negated >= so that a NaN length is refused as well.
    if (!(uu >= kMinSquaredVector) || !(vv >= kMinSquaredVector)) return false;
    double centre[3];
    // This must come before U and V are normalised, because cu and cv count in multiples of the
    // stored vectors: with U = (2,0,0) and cu = 3 the centre moves by 6, not 3. In the general
    // layout cell 9 is the eccentricity, so the centre can't be read from cells 9 to 11.
    if (general) {
        const double cu = xmat_double(xmat, 10);
        const double cv = xmat_double(xmat, 11);
        for (int i = 0; i < 3; ++i) centre[i] = o[i] + cu * u[i] + cv * v[i];
    } else {
        for (int i = 0; i < 3; ++i) centre[i] = xmat_double(xmat, 9 + i);
    }
    for (int i = 0; i < 3; ++i) {
        u[i] /= std::sqrt(uu);
        v[i] /= std::sqrt(vv);
    }
    return make_axis_frame(centre, u, v, vertex, orient) == 0;
}

}  // namespace

double hyperbolic_angle(double v) {
    const double x = std::exp(v);
    return std::atan((x * x - 1.0) * 0.5 / x);
}

// Hands the conic over to *object. A refused conic is freed here and *object stays untouched; a
// null conic is stored as null with status 0, so the status alone does not prove that an object
// exists.
int store_conic(gco_conic* conic, void** object) {
    // Shape values that are not finite numbers (damaged cells) make no conic.
    if (conic) {
        const double values[8] = {conic->vertex.x, conic->vertex.y, conic->vertex.z, conic->theta,
                                  conic->hmajor,   conic->hminor,   conic->start_angle, conic->end_angle};
        if (!all_finite(values, 8)) {
            free_conic(&conic);
            return -1;
        }
    }
    *object = conic;
    return 0;
}

int dr_cat_arc(const XmatCell* xmat, int32_t cells, void** object) {
    // Dumped before the frame check, so the cells of a refused arc are logged too.
    if (get_cat_debug_level() == 4) {
        for (int i = 0; i < 15 && i < cells; ++i) {
            double raw;
            std::memcpy(&raw, xmat[i].bytes, 8);
            log_debug("Debug: in dr_cat_arc xmat[%d] = %f\n", i, raw);
        }
    }
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 15, false, vertex, orient)) return -1;
    return store_conic(create_conic(200, vertex, xmat_double(xmat, 12), radians(xmat_double(xmat, 13)),
                              radians(xmat_double(xmat, 14)), orient),
                 object);
}

int dr_cat_ellipse(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 17, false, vertex, orient)) return -1;
    return store_conic(create_conic(204, vertex, radians(xmat_double(xmat, 14)), xmat_double(xmat, 12),
                              xmat_double(xmat, 13), radians(xmat_double(xmat, 15)), radians(xmat_double(xmat, 16)),
                              orient),
                 object);
}

int dr_cat_parabola(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 16, false, vertex, orient)) return -1;
    // With p = 2 and parameters 1 and 3 the range becomes -6 to -2, still ascending.
    const double p = xmat_double(xmat, 12);
    // Both parameters negated and scaled by p, which also swaps their order.
    return store_conic(create_conic(208, vertex, radians(xmat_double(xmat, 13)), p, -xmat_double(xmat, 15) * p,
                              -xmat_double(xmat, 14) * p, orient),
                 object);
}

int dr_cat_hyperbola(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 17, false, vertex, orient)) return -1;
    const double a = xmat_double(xmat, 12);
    // Cell 13 is the angle in degrees between axis and asymptote, which gives the second
    // half-axis: 45 degrees makes it equal to a. Cells 15 and 16 are hyperbolic parameters, not
    // degrees.
    return store_conic(create_conic(206, vertex, radians(xmat_double(xmat, 14)), a, a * std::tan(radians(xmat_double(xmat, 13))),
                              hyperbolic_angle(xmat_double(xmat, 15)), hyperbolic_angle(xmat_double(xmat, 16)), orient),
                 object);
}

// Picks the kind of conic by exact comparison of the eccentricity, so 0.999999 is still an
// ellipse. The size check must precede the read of cell 9.
int dr_cat_conic(const XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 16) return -1;
    const double e = xmat_double(xmat, 9);
    if (e == 0.0) return dr_cat_conic_circle(xmat, cells, object);
    if (e > 0.0 && e < 1.0) return dr_cat_conic_ellipse(xmat, cells, object);
    if (e == 1.0) return dr_cat_conic_parabola(xmat, cells, object);
    if (e > 1.0) return dr_cat_conic_hyperbola(xmat, cells, object);
    return -1;   // negative or not a number
}

int dr_cat_conic_circle(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 16, true, vertex, orient)) return -1;
    // The general layout's angles are passed on unchanged, whereas dr_cat_arc converts from
    // degrees.
    return store_conic(create_conic(200, vertex, xmat_double(xmat, 12), xmat_double(xmat, 14), xmat_double(xmat, 15), orient),
                 object);
}

int dr_cat_conic_ellipse(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 16, true, vertex, orient)) return -1;
    const double e = xmat_double(xmat, 9);
    const double a = xmat_double(xmat, 12);
    // The minor half-axis follows from the eccentricity: a = 5 and e = 0.6 give sqrt(25 * 0.64) =
    // 4.
    return store_conic(create_conic(204, vertex, xmat_double(xmat, 13), a, std::sqrt(a * a * (1.0 - e * e)),
                              xmat_double(xmat, 14), xmat_double(xmat, 15), orient),
                 object);
}

int dr_cat_conic_parabola(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 16, true, vertex, orient)) return -1;
    const double p = xmat_double(xmat, 12);
    // Unlike in dr_cat_parabola, the parameters keep their sign and order: p = 2 with 1 and 3
    // gives 2 to 6.
    return store_conic(create_conic(208, vertex, xmat_double(xmat, 13), p, xmat_double(xmat, 14) * p,
                              xmat_double(xmat, 15) * p, orient),
                 object);
}

int dr_cat_conic_hyperbola(const XmatCell* xmat, int32_t cells, void** object) {
    double vertex[3], orient[9];
    if (!conic_frame(xmat, cells, 16, true, vertex, orient)) return -1;
    const double e = xmat_double(xmat, 9);
    const double a = xmat_double(xmat, 12);
    // For e = 1.25 and a = 4 the second half-axis is 0.75 * 4 = 3; fabs keeps it positive when a
    // is negative.
    return store_conic(create_conic(206, vertex, xmat_double(xmat, 13), a, std::sqrt(e * e - 1.0) * std::fabs(a),
                              hyperbolic_angle(xmat_double(xmat, 14)), hyperbolic_angle(xmat_double(xmat, 15)),
                              orient),
                 object);
}
