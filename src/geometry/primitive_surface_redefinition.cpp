// Bicubic redefinition of primitive psurfaces (geometry/primitive_surface_redefinition.h).
#include "geometry/primitive_surface_redefinition.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "math/vector_math.h"

namespace {

constexpr int32_t kMinCount = 3;         // counts below this are raised to it
constexpr int32_t kSamplesPerStep = 5;   // side samples per grid step
constexpr double kShortTangent2 = 1e-6;  // squared tangent length below which it is not normalised
constexpr int32_t kMaxNetSide = 32767;   // largest control point count of one psurface direction

gco_psurface* slot_psurface(gco_data* slots, int32_t id) {
    if (slots == nullptr || id < 0 || slot_entity_type(slots, id) != GCO_PSURFACE) return nullptr;
    return static_cast<gco_psurface*>(slots[id].entity);
}

// Parameters of one side: n + 1 values from lo to hi, evenly spaced when the
// side is collapsed or not longer than the pole tolerance (its chords are then
// rounding noise), else at equal chord lengths of 5n + 1 samples at fixed
// other parameter `fixed` (u varies when along_u). The step length goes to
// *step (0 for a collapsed or pointlike side).
int side_parameters(gco_data* slots, int32_t id, bool along_u, double fixed, double lo, double hi, int32_t n,
                    bool collapsed, const char* collapsed_message, double tolerance, double* out, double* step) {
    const double span = hi - lo;
    *step = 0.0;
    if (collapsed) log_info("%s", collapsed_message);
    if (!collapsed) {
        const int32_t ns = kSamplesPerStep * n;
        std::vector<double> uv(2 * (ns + 1)), t(ns + 1), pts(3 * (ns + 1)), s(ns + 1, 0.0);
        for (int32_t j = 0; j <= ns; ++j) {
            t[j] = lo + j * span / ns;
            uv[2 * j] = along_u ? t[j] : fixed;
            uv[2 * j + 1] = along_u ? fixed : t[j];
        }
        if (eval_gco_surface(slots, id, ns + 1, uv.data(), pts.data()) != 0) return -1;
        for (int32_t j = 1; j <= ns; ++j) {
            double d = 0.0;
            vector_distance(&pts[3 * (j - 1)], &pts[3 * j], &d);
            s[j] = s[j - 1] + d;
        }
        if (s[ns] > tolerance && std::isfinite(s[ns])) {
            *step = s[ns] / n;
            out[0] = lo;
            int32_t j = 1;
            for (int32_t r = 1; r < n; ++r) {
                const double target = r * *step;
                while (j < ns && !(s[j] > target)) ++j;
                // s[ns] exceeds every target; when rounding says otherwise the
                // search ends on the last sample and the value stays in range.
                const double ds = s[j] - s[j - 1];
                const double f = ds > 0.0 ? (target - s[j - 1]) / ds : 0.0;
                out[r] = t[j - 1] + std::fmin(std::fmax(f, 0.0), 1.0) * (t[j] - t[j - 1]);
            }
            out[n] = hi;
            return 0;
        }
    }
    for (int32_t r = 0; r < n; ++r) out[r] = lo + r * span / n;
    out[n] = hi;
    return 0;
}

// Tangent t scaled to a third of length len (t itself times len / 3 when it
// is too short to normalise).
void scale_tangent(const double t[3], double len, double out[3]) {
    const double n2 = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
    const double f = n2 > kShortTangent2 ? len / (3.0 * std::sqrt(n2)) : len / 3.0;
    for (int j = 0; j < 3; ++j) out[j] = t[j] * f;
}

// One-sided tangent from p0 towards p1, p2: (4 p1 - 3 p0 - p2) / half.
void one_sided(const double* p0, const double* p1, const double* p2, double divisor, double out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = (4.0 * p1[j] - 3.0 * p0[j] - p2[j]) / divisor;
}

void central(const double* prev, const double* next, double out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = next[j] - prev[j];
}

// Writes to control point (row, col) p + a * da + b * db.
struct NetWriter {
    double* net;
    int32_t ncols;
    void put(int32_t row, int32_t col, const double* p, double a, const double* da, double b, const double* db) {
        double* q = net + 4 * (static_cast<int64_t>(row) * ncols + col);
        for (int j = 0; j < 3; ++j) q[j] = p[j] + a * da[j] + b * db[j];
    }
};

// Stored knots 0, 0, 0, 1, 1, ..., n - 1, n - 1, n, n, n (2n + 4 values).
std::vector<double> double_knots(int32_t n) {
    std::vector<double> k = {0.0, 0.0, 0.0};
    for (int32_t i = 1; i < n; ++i) k.insert(k.end(), 2, static_cast<double>(i));
    k.insert(k.end(), 3, static_cast<double>(n));
    return k;
}

int redefine(gco_data* slots, int32_t id, int32_t c, int32_t m) {
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1);
    double L[4];
    if (util_redefine_surf(slots, id, c, m, A.data(), B.data(), C.data(), D.data(), L) != 0) return -1;
    std::vector<double> grid(3 * static_cast<size_t>(c + 1) * (m + 1));
    if (sample_surface_grid(slots, id, c, m, A.data(), B.data(), C.data(), D.data(), grid.data()) != 0) return -1;
    log_debug("Generating control points\n");
    const int32_t ncols = 2 * c + 2, nrows = 2 * m + 2;
    std::vector<double> net(4 * static_cast<size_t>(ncols) * nrows);
    build_hermite_net(c, m, grid.data(), L, net.data());
    const std::vector<double> uk = double_knots(c), vk = double_knots(m);
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_psurface* made = create_psurface(802, 3, 3, static_cast<int>(ncols), static_cast<int>(nrows), net.data(), 0.0,
                                         uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
    if (made == nullptr || made->type != 'n') {
        if (made != nullptr) free_psurface(&made);
        log_warn("Primitive surface redefinition: new surface not created, surface kept as read\n");
        return -1;
    }
    with_holder<gco_psurface>(slots[id].entity, [](gco_psurface** old) {
        free_psurface(old);
        return 0;
    });
    slots[id].entity = made;
    return 0;
}

}  // namespace

int redefine_primitive_surface(gco_data* slots, int32_t id, int32_t c, int32_t m) {
    if (slot_psurface(slots, id) == nullptr) return -1;
    if (c < kMinCount) c = kMinCount;
    if (m < kMinCount) m = kMinCount;
    const int64_t ncols = 2 * static_cast<int64_t>(c) + 2, nrows = 2 * static_cast<int64_t>(m) + 2;
    if (ncols > kMaxNetSide || nrows > kMaxNetSide || ncols * nrows > kMaxRedefinedNetPoints) {
        log_error("Primitive surface redefinition: counts %d x %d give too large a net\n", c, m);
        return -1;
    }
    try {
        return redefine(slots, id, c, m);
    } catch (const std::bad_alloc&) {
        log_error("Primitive surface redefinition: out of memory\n");
        return -1;
    }
}

int util_redefine_surf(gco_data* slots, int32_t id, int32_t c, int32_t m, double* A, double* B, double* C, double* D,
                       double L[4]) {
    gco_psurface* surface = slot_psurface(slots, id);
    if (surface == nullptr || c < 1 || m < 1 || !A || !B || !C || !D || !L) return -1;
    int32_t ucode = 0, vcode = 0;
    double r[4] = {0.0, 0.0, 0.0, 0.0};
    get_psurface_degenerate_sides(surface, 0.001 / run_unit_scale(), &ucode, &vcode, r);
    log_info("util_redefine_surf udegen %d vdegen %d\n", ucode, vcode);
    log_info("uvexts %f %f %f %f\n", r[0], r[1], r[2], r[3]);
    const double umin = r[0], vmin = r[1], umax = r[2], vmax = r[3], tol = 0.001 / run_unit_scale();
    if (side_parameters(slots, id, true, vmin, umin, umax, c, pole_code_names_start(vcode),
                        "u_min boundary is degenerate\n", tol, A, &L[0]) != 0)
        return -1;
    if (side_parameters(slots, id, true, vmax, umin, umax, c, pole_code_names_end(vcode),
                        "u_max boundary is degenerate\n", tol, C, &L[2]) != 0)
        return -1;
    if (side_parameters(slots, id, false, umin, vmin, vmax, m, pole_code_names_start(ucode),
                        "v_min boundary is degenerate\n", tol, B, &L[1]) != 0)
        return -1;
    if (side_parameters(slots, id, false, umax, vmin, vmax, m, pole_code_names_end(ucode),
                        "v_max boundary is degenerate\n", tol, D, &L[3]) != 0)
        return -1;
    return 0;
}

int sample_surface_grid(gco_data* slots, int32_t id, int32_t c, int32_t m, const double* A, const double* B,
                        const double* C, const double* D, double* grid) {
    if (slots == nullptr || id < 0 || c < 1 || m < 1 || !A || !B || !C || !D || !grid) return -1;
    const double umin = A[0], vmin = B[0], du = A[c] - A[0], dv = B[m] - B[0];
    if (!(du != 0.0) || !(dv != 0.0) || !std::isfinite(du) || !std::isfinite(dv)) {
        log_warn("Primitive surface redefinition: grid parameters undefined, surface kept as read\n");
        return -1;
    }
    // Every parameter pair first, so that an undefined one leaves the grid unwritten.
    const size_t row = static_cast<size_t>(c + 1);
    std::vector<double> uv(2 * row * (m + 1));
    for (int32_t i = 0; i <= m; ++i) {
        const double b = (B[i] - vmin) / dv, g = (D[i] - B[i]) / dv;
        for (int32_t k = 0; k <= c; ++k) {
            // Crossing of u' = a + f v' with v' = b + g u' in the unit square.
            const double a = (A[k] - umin) / du, f = (C[k] - A[k]) / du;
            const double den = 1.0 - f * g;
            const double su = (a + f * b) / den, sv = (b + g * a) / den;
            if (den == 0.0 || !std::isfinite(su) || !std::isfinite(sv)) {
                log_warn("Primitive surface redefinition: grid parameters undefined, surface kept as read\n");
                return -1;
            }
            uv[2 * (i * row + k)] = umin + su * du;
            uv[2 * (i * row + k) + 1] = vmin + sv * dv;
        }
    }
    for (int32_t i = 0; i <= m; ++i)
        if (eval_gco_surface(slots, id, c + 1, &uv[2 * i * row], grid + 3 * i * row) != 0) return -1;
    return 0;
}

int build_hermite_net(int32_t c, int32_t m, const double* grid, const double L[4], double* net) {
    if (grid == nullptr || L == nullptr || net == nullptr || c < 2 || m < 2) return -1;
    auto P = [&](int32_t i, int32_t k) { return grid + 3 * (static_cast<int64_t>(i) * (c + 1) + k); };
    NetWriter w{net, 2 * c + 2};
    const int32_t R = 2 * m + 1, K = 2 * c + 1;  // last net row and column
    double t[3], du[3], dv[3];

    // Corners: both tangents one-sided, pointing into the grid.
    struct Corner {
        int32_t i, k, di, dk;  // grid point and inward steps
        double lu, lv;         // step lengths of Du and Dv
        int32_t row, col, row_in, col_in;
    };
    const Corner corners[4] = {{0, 0, 1, 1, L[0], L[1], 0, 0, 1, 1},
                               {0, c, 1, -1, L[0], L[3], 0, K, 1, K - 1},
                               {m, 0, -1, 1, L[2], L[1], R, 0, R - 1, 1},
                               {m, c, -1, -1, L[2], L[3], R, K, R - 1, K - 1}};
    for (const Corner& q : corners) {
        const double* p = P(q.i, q.k);
        one_sided(p, P(q.i, q.k + q.dk), P(q.i, q.k + 2 * q.dk), 2.0, t);
        scale_tangent(t, q.lu, du);
        one_sided(p, P(q.i + q.di, q.k), P(q.i + 2 * q.di, q.k), 2.0, t);
        scale_tangent(t, q.lv, dv);
        w.put(q.row, q.col, p, 0.0, du, 0.0, dv);
        w.put(q.row, q.col_in, p, 1.0, du, 0.0, dv);
        w.put(q.row_in, q.col, p, 0.0, du, 1.0, dv);
        w.put(q.row_in, q.col_in, p, 1.0, du, 1.0, dv);
    }

    // Rows 0 and m: Du central along the side, Dv one-sided inward.
    for (int32_t k = 1; k < c; ++k) {
        const double blend = (k * L[3] + (c - k) * L[1]) / c;
        for (int side = 0; side < 2; ++side) {
            const int32_t i = side == 0 ? 0 : m, di = side == 0 ? 1 : -1;
            const int32_t row = side == 0 ? 0 : R, row_in = side == 0 ? 1 : R - 1;
            const double* p = P(i, k);
            central(P(i, k - 1), P(i, k + 1), t);
            scale_tangent(t, side == 0 ? L[0] : L[2], du);
            one_sided(p, P(i + di, k), P(i + 2 * di, k), 2.0, t);
            scale_tangent(t, blend, dv);
            w.put(row, 2 * k, p, -1.0, du, 0.0, dv);
            w.put(row, 2 * k + 1, p, 1.0, du, 0.0, dv);
            w.put(row_in, 2 * k, p, -1.0, du, 1.0, dv);
            w.put(row_in, 2 * k + 1, p, 1.0, du, 1.0, dv);
        }
    }

    // Columns 0 and c: Dv central along the side, Du one-sided inward (not halved).
    for (int32_t i = 1; i < m; ++i) {
        const double blend = (i * L[2] + (m - i) * L[0]) / m;
        for (int side = 0; side < 2; ++side) {
            const int32_t k = side == 0 ? 0 : c, dk = side == 0 ? 1 : -1;
            const int32_t col = side == 0 ? 0 : K, col_in = side == 0 ? 1 : K - 1;
            const double* p = P(i, k);
            central(P(i - 1, k), P(i + 1, k), t);
            scale_tangent(t, side == 0 ? L[1] : L[3], dv);
            one_sided(p, P(i, k + dk), P(i, k + 2 * dk), 1.0, t);
            scale_tangent(t, blend, du);
            w.put(2 * i, col, p, 0.0, du, -1.0, dv);
            w.put(2 * i, col_in, p, 1.0, du, -1.0, dv);
            w.put(2 * i + 1, col, p, 0.0, du, 1.0, dv);
            w.put(2 * i + 1, col_in, p, 1.0, du, 1.0, dv);
        }
    }

    // Interior: central tangents of unit length / 3, scaled by blended step lengths.
    auto Lu = [&](int32_t i) { return ((m - i) * L[0] + i * L[2]) / m; };
    auto Lv = [&](int32_t k) { return ((c - k) * L[1] + k * L[3]) / c; };
    for (int32_t i = 1; i < m; ++i) {
        const double dlu = (Lu(i + 1) - Lu(i - 1)) / 2.0, lu = Lu(i);
        for (int32_t k = 1; k < c; ++k) {
            const double dlv = (Lv(k + 1) - Lv(k - 1)) / 2.0, lv = Lv(k);
            const double* p = P(i, k);
            central(P(i, k - 1), P(i, k + 1), t);
            scale_tangent(t, 1.0, du);
            central(P(i - 1, k), P(i + 1, k), t);
            scale_tangent(t, 1.0, dv);
            w.put(2 * i, 2 * k, p, -(lu - dlu), du, -(lv - dlv), dv);
            w.put(2 * i, 2 * k + 1, p, lu - dlu, du, -(lv + dlv), dv);
            w.put(2 * i + 1, 2 * k, p, -(lu + dlu), du, lv - dlv, dv);
            w.put(2 * i + 1, 2 * k + 1, p, lu + dlu, du, lv + dlv, dv);
        }
    }

    const int64_t points = static_cast<int64_t>(R + 1) * (K + 1);
    for (int64_t j = 0; j < points; ++j) net[4 * j + 3] = 1.0;
    return 0;
}
