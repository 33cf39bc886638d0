// Drawing elements (see drawing_elements.h).
#include "catia4/elements/drawing_elements.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/conics.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_damage.h"
#include "gco/objects/curves.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_trim.h"

namespace {

// The view's own frame: every drawing conic lies in z = 0 of its view.
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Cells first .. first+count-1 decoded; false when one is not finite.
bool read_cells(const XmatCell* xmat, int first, int count, double* out) {
    for (int i = 0; i < count; ++i) out[i] = xmat_double(xmat, first + i);
    return all_finite(out, static_cast<size_t>(count));
}

int store_drawing_conic(gco_conic* conic, void** object) {
    if (!conic) return -1;
    return store_conic(conic, object);
}

void debug_dcrv_cells(const XmatCell* xmat, int32_t cells) {
    log_debug("Debug: in dr_cat_dcrv xmat->ddata = \n");
    for (int i = 0; i < 8 && i < cells; ++i) {
        double raw;
        std::memcpy(&raw, xmat[i].bytes, 8);
        log_debug("\t%f\n", swap_double_value(raw));
    }
    log_debug("Debug: in dr_cat_dcrv xmat->sdata = \n");
    for (int i = 0; i < 20 && i < 4 * cells; ++i) {
        int16_t raw;
        std::memcpy(&raw, xmat[i / 4].bytes + 2 * (i % 4), 2);
        log_debug("\t%d\n", raw);
    }
}

}  // namespace

int dr_cat_dpoint(const XmatCell* xmat, int32_t cells, void** object) {
    double v[3] = {0, 0, 0};
    if (cells < 2 || !read_cells(xmat, 0, 2, v)) return -1;
    *object = create_point(101, v);
    return *object ? 0 : -1;
}

int dr_cat_dline(const XmatCell* xmat, int32_t cells, void** object) {
    double v[5];
    if (cells < 5 || !read_cells(xmat, 0, 5, v)) return -1;
    const double a = v[0], b = v[1], c = v[2];
    const double ends[6] = {c * a + v[3] * b, c * b - v[3] * a, 0.0, c * a + v[4] * b, c * b - v[4] * a, 0.0};
    *object = create_string(303, ends, 304);
    return *object ? 0 : -1;
}

int dr_cat_dcircle(const XmatCell* xmat, int32_t cells, void** object) {
    double v[5];
    if (cells < 5 || !read_cells(xmat, 0, 5, v)) return -1;
    const double vertex[3] = {v[0], v[1], 0.0};
    return store_drawing_conic(create_conic(200, vertex, v[2], v[3], v[4], kIdentity), object);
}

int dr_cat_dellipse(const XmatCell* xmat, int32_t cells, void** object) {
    double v[7];
    if (cells < 7 || !read_cells(xmat, 0, 7, v)) return -1;
    const double e = v[0], a = v[3];
    const double vertex[3] = {v[1], v[2], 0.0};
    return store_drawing_conic(create_conic(204, vertex, v[4], a, std::sqrt(a * a * (1.0 - e * e)), v[5], v[6], kIdentity),
                               object);
}

int dr_cat_dparabola(const XmatCell* xmat, int32_t cells, void** object) {
    double v[6];
    if (cells < 6 || !read_cells(xmat, 0, 6, v)) return -1;
    const double p = v[2];
    const double vertex[3] = {v[0], v[1], 0.0};
    return store_drawing_conic(create_conic(208, vertex, v[3], p, v[5] * p, v[4] * p, kIdentity), object);
}

int dr_cat_dhyperbola(const XmatCell* xmat, int32_t cells, void** object) {
    double v[7];
    if (cells < 7 || !read_cells(xmat, 0, 7, v)) return -1;
    const double e = v[0], a = v[3];
    const double vertex[3] = {v[1], v[2], 0.0};
    return store_drawing_conic(create_conic(206, vertex, v[4], a, std::sqrt(e * e - 1.0) * a, hyperbolic_angle(v[5]),
                                            hyperbolic_angle(v[6]), kIdentity),
                               object);
}

void copy_dcurve_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m, double* x,
                              double* y, double* z) {
    copy_segment_coefficients(xmat, headers, m, 2, x, y, z);
}

int dr_cat_dcrv(const XmatCell* xmat, int32_t cells, void** object) {
    *object = nullptr;
    if (get_cat_debug_level() == 4) debug_dcrv_cells(xmat, cells);
    std::vector<int32_t> headers;
    int32_t m = 0;
    if (!locate_segments(xmat, cells, 1, &headers, &m, 2)) return -1;
    const int32_t S = static_cast<int32_t>(headers.size());
    const int32_t p = m - 1;
    if (p < 1) return -1;
    // Limits: the whole chain, or from t0 in segment F to t1 in segment L.
    const int32_t F = xmat_short(xmat, 0);
    const int32_t L = xmat_short(xmat, 1);
    double t0 = xmat_double(xmat, 1);
    double t1 = xmat_double(xmat, 2);
    if (!std::isfinite(t0) || !std::isfinite(t1)) return -1;
    int limited = 0;
    int32_t f = 0, l = S - 1;
    if (!(F == 1 && L == S && t0 == 0.0 && t1 == 1.0)) {
        // A closed curve may run once past its last segment, never further.
        if (F < 1 || F > S || L < F || L > 2 * S) return -1;
        limited = 1;
        f = F - 1;
        l = L - 1;
        // A start at the very end of its segment starts the next one, an end
        // at the very start of its segment ends the one before; a single
        // segment keeps its own limits.
        if (l > f && std::fabs(1.0 - t0) < 0.001) {
            t0 = 0.0;
            f += 1;
        }
        if (l > f && std::fabs(t1) < 0.001) {
            t1 = 1.0;
            l -= 1;
        }
    }
    // A closed curve counted past its last segment visits the first
    // segments again: l + 1 slots, the wrapped ones repeating segments 1...
    const int32_t H = l >= S ? l + 1 : S;
    if (static_cast<int64_t>(p) * H + 1 > KW_MAX_POLES) return -1;
    SegmentArrays a;
    if (!segment_arrays(xmat, headers, 2, H, m, &a)) return -1;
    int32_t npoles = 0;
    double origin[3];
    join_segments(H, p, a.x, a.y, a.z, &t0, &t1, f, l, run_options.cont != 0, &npoles, a.poles, origin, a.knots);
    const double extents[2] = {t0, t1};
    gco_pcurve* curve = make_joined_pcurve(p, npoles, a.poles, a.knots, origin, limited, extents);
    if (!curve) return -1;
    *object = curve;
    if (get_cat_debug_level() == 2) print_pcurve(curve);
    // ...and is then cut to its extents.
    if (H > S) return trim_pcurve(reinterpret_cast<gco_pcurve**>(object));
    return 0;
}
