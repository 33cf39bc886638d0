// Polynomial patches to one B-spline net (forms in patch_merge.h).
//
// Sections, in order: array helpers; iso-polynomial rows; joint continuity;
// knots and collocation parameters; patch points; collocation matrices; pole
// solves; the merge.
//
// Speed ratio at a joint: piece j spans a parameter length L_j, so the global
// derivatives at the joint are A / L_j and B / L_(j+1) (A, B the derivatives of
// the two power polynomials in their local parameter). They agree when
// B = r A with r = L_(j+1) / L_j, which fixes s_(j+2) = s_(j+1) + r (s_(j+1) - s_j).
// The i-th derivatives agree when a_i (the i-th coefficient of the right
// piece, its derivative over i!) equals A_i r^i / i!.
#include "geometry/patch_merge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "math/bspline_basis.h"
#include "geometry/linear_systems.h"
#include "geometry/surface_tolerances.h"

namespace {

// ---- Array helpers ----------------------------------------------------------------

inline std::size_t sz(int64_t n) { return static_cast<std::size_t>(n); }

// Coefficients of piece k of row r (d + 1 of them) in one coordinate array.
inline const double* piece_of(const double* rows, int32_t r, int32_t P, int32_t d, int32_t k) {
    return rows + sz(static_cast<int64_t>(r) * P * (d + 1) + static_cast<int64_t>(k) * (d + 1));
}

struct Vec3 {
    double x, y, z;
};

inline double norm2(const Vec3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// i-th derivative at t = 1 of the power polynomial a_0 .. a_d, one coordinate:
// sum over k = i .. d of k! / (k - i)! a_k.
double end_derivative(const double* a, int32_t d, int32_t i) {
    double sum = 0.0;
    for (int32_t k = i; k <= d; ++k) {
        double f = 1.0;
        for (int32_t m = k - i + 1; m <= k; ++m) f *= m;
        sum += f * a[k];
    }
    return sum;
}

Vec3 end_derivative3(const double* xr, const double* yr, const double* zr, int32_t r, int32_t P, int32_t d,
                     int32_t k, int32_t i) {
    return {end_derivative(piece_of(xr, r, P, d, k), d, i), end_derivative(piece_of(yr, r, P, d, k), d, i),
            end_derivative(piece_of(zr, r, P, d, k), d, i)};
}

Vec3 coefficient3(const double* xr, const double* yr, const double* zr, int32_t r, int32_t P, int32_t d, int32_t k,
                  int32_t i) {
    return {piece_of(xr, r, P, d, k)[i], piece_of(yr, r, P, d, k)[i], piece_of(zr, r, P, d, k)[i]};
}

// Poles of one line of P (d + 1) samples (3 doubles each, stride doubles
// apart) into poles (npoles x 3). -1 with *bad set to the pole index when a
// pole has no support.
int solve_line(int32_t P, int32_t d, const double* inverses, const double* column_sums, const int32_t* first,
               const double* samples, std::size_t stride, int32_t npoles, std::vector<double>& poles,
               int32_t* bad) {
    const std::size_t w = sz(d) + 1;
    poles.assign(3 * sz(npoles), 0.0);
    std::vector<double> weight(sz(npoles), 0.0);
    for (int32_t k = 0; k < P; ++k) {
        const double* inv = inverses + sz(k) * w * w;
        const double* sums = column_sums + sz(k) * w;
        for (std::size_t m = 0; m < w; ++m) {
            const int64_t pole = static_cast<int64_t>(first[k]) + static_cast<int64_t>(m);
            if (pole < 0 || pole >= npoles) continue;   // no such pole: nothing to add
            double c[3] = {0.0, 0.0, 0.0};
            for (std::size_t l = 0; l < w; ++l) {
                const double* X = samples + (sz(k) * w + l) * stride;
                for (int j = 0; j < 3; ++j) c[j] += inv[m * w + l] * X[j];
            }
            for (int j = 0; j < 3; ++j) poles[3 * sz(pole) + j] += sums[m] * c[j];
            weight[sz(pole)] += sums[m];
        }
    }
    for (int32_t i = 0; i < npoles; ++i) {
        if (!(weight[sz(i)] >= surf_tol::patch_pole_min_weight)) {
            *bad = i;
            return -1;
        }
        for (int j = 0; j < 3; ++j) poles[3 * sz(i) + j] /= weight[sz(i)];
    }
    return 0;
}

}  // namespace

// ---- Iso-polynomial rows ----------------------------------------------------------------

void sample_patch_iso_polynomials(int32_t direction, int32_t nu, int32_t nv, int32_t pu, int32_t pv,
                                  const double* x, const double* y, const double* z, double* xr, double* yr,
                                  double* zr, int32_t* rows) {
    const bool along_u = direction == 1;
    // Pieces along the direction, patch lines across it, and the degrees.
    const int32_t P = along_u ? nu : nv;
    const int32_t lines = along_u ? nv : nu;
    const int32_t d = (along_u ? pu : pv) - 1;       // degree along the direction
    const int32_t e = (along_u ? pv : pu) - 1;       // degree across it
    const std::size_t patch_size = sz(pu) * sz(pv);
    int32_t row = 0;
    for (int32_t j = 0; j < lines; ++j) {
        const int32_t kmax = (j == lines - 1) ? e : e - 1;   // v = 1 of an inner line is v = 0 of the next
        for (int32_t k = 0; k <= kmax; ++k) {
            const double at = e > 0 ? static_cast<double>(k) / e : 0.0;
            for (int32_t i = 0; i < P; ++i) {
                const int32_t patch = along_u ? j * nu + i : i * nu + j;
                const std::size_t base = sz(patch) * patch_size;
                for (int32_t m = 0; m <= d; ++m) {
                    double sx = 0.0, sy = 0.0, sz_ = 0.0, power = 1.0;
                    for (int32_t l = 0; l <= e; ++l) {
                        // Coefficient of (along)^m (across)^l.
                        const std::size_t idx = along_u ? base + sz(m) + sz(l) * sz(pu) : base + sz(l) + sz(m) * sz(pu);
                        sx += x[idx] * power;
                        sy += y[idx] * power;
                        sz_ += z[idx] * power;
                        power *= at;
                    }
                    const std::size_t o = sz(row) * sz(P) * sz(d + 1) + sz(i) * sz(d + 1) + sz(m);
                    xr[o] = sx;
                    yr[o] = sy;
                    zr[o] = sz_;
                }
            }
            ++row;
        }
    }
    *rows = row;
}

// ---- Joint continuity -----------------------------------------------------------------

void analyse_patch_joint_continuity(int32_t R, int32_t P, int32_t d, const double* xr, const double* yr,
                                    const double* zr, double tol, double* s, int32_t* continuity) {
    s[0] = 0.0;
    if (P >= 1) s[1] = 1.0;
    for (int32_t j = 0; j + 1 < P; ++j) continuity[j] = 0;
    const double tol2 = tol * tol;
    std::vector<double> ratio(sz(P > 1 ? P - 1 : 0), 1.0);

    // First order.
    for (int32_t j = 0; j + 1 < P; ++j) {
        bool failed = false, have_ratio = false;
        double r = 1.0;
        for (int32_t row = 0; row < R && !failed; ++row) {
            const Vec3 A = end_derivative3(xr, yr, zr, row, P, d, j, 1);
            const Vec3 B = coefficient3(xr, yr, zr, row, P, d, j + 1, 1);
            const double a2 = norm2(A), b2 = norm2(B);
            if (!(a2 > surf_tol::patch_min_derivative_squared) || !(b2 > surf_tol::patch_min_derivative_squared))
                continue;
            bool first_row = !have_ratio;
            if (first_row) {
                r = dot(A, B) / a2;
                have_ratio = true;
            }
            const Vec3 D = {(B.x - r * A.x) / d, (B.y - r * A.y) / d, (B.z - r * A.z) / d};
            // A ratio that is not positive would make the knots run backwards:
            // such a joint is a corner.
            if (norm2(D) > tol2 || !(r > 0.0)) {
                failed = true;
                if (first_row) r = std::sqrt(b2 / a2);
            }
        }
        if (!have_ratio) {
            r = 1.0;
            failed = true;
        }
        s[j + 2] = s[j + 1] + r * (s[j + 1] - s[j]);
        ratio[sz(j)] = r;
        continuity[j] = (!failed && d > 1) ? 1 : 0;
    }

    // Higher orders, while the joints keep passing.
    for (int32_t i = 2; i <= d - 1; ++i) {
        double fact = 1.0, scale = 1.0;   // i!, and d (d - 1) ... (d - i + 1) = 1 / e_i
        for (int32_t m = 2; m <= i; ++m) fact *= m;
        for (int32_t m = d - i + 1; m <= d; ++m) scale *= m;
        for (int32_t j = 0; j + 1 < P; ++j) {
            if (continuity[j] != i - 1) continue;
            const double ri = std::pow(ratio[sz(j)], i);
            bool failed = false;
            for (int32_t row = 0; row < R && !failed; ++row) {
                const Vec3 A = end_derivative3(xr, yr, zr, row, P, d, j, i);
                const Vec3 B = coefficient3(xr, yr, zr, row, P, d, j + 1, i);
                const Vec3 D = {(B.x - A.x * ri / fact) * scale, (B.y - A.y * ri / fact) * scale,
                                (B.z - A.z * ri / fact) * scale};
                if (!(norm2(D) <= tol2)) failed = true;
            }
            if (!failed) continuity[j] = i;
        }
    }
}

// ---- Knots and collocation parameters -----------------------------------------------------

void build_merged_knot_vector(int32_t P, int32_t d, const int32_t* continuity, const double* s, double* knots,
                              int32_t* nknots, double* local, double* global) {
    int32_t n = 0;
    for (int32_t m = 0; m < d; ++m) knots[n++] = s[0];
    for (int32_t j = 0; j + 1 < P; ++j) {
        for (int32_t m = 0; m < d - continuity[j]; ++m) knots[n++] = s[j + 1];
    }
    for (int32_t m = 0; m < d; ++m) knots[n++] = s[P];
    *nknots = n;

    const double w = 1.0 / d;
    int32_t c = 0;
    for (int32_t k = 0; k < P; ++k) {
        const double len = s[k + 1] - s[k];
        // Piece 0 starts at its start; later pieces just after it, so that the
        // collocation point lies on their own span.
        const double f0 = k == 0 ? 0.0 : surf_tol::patch_collocation_offset * w;
        global[c] = s[k] + f0 * len;
        local[c] = k + f0;
        ++c;
        for (int32_t j = 1; j < d; ++j) {
            global[c] = s[k] + j * w * len;
            local[c] = k + j * w;
            ++c;
        }
        global[c] = s[k + 1];
        local[c] = k + 1;
        ++c;
    }
}

// ---- Patch points ---------------------------------------------------------------------

void eval_patch_grid_at_collocation(int32_t nu, int32_t nv, int32_t pu, int32_t pv, const double* local_u,
                                    const double* local_v, const double* x, const double* y, const double* z,
                                    double* points) {
    const std::size_t patch_size = sz(pu) * sz(pv);
    const int32_t nuv = nu * pu, nvv = nv * pv;
    std::vector<double> upow(sz(pu)), vpow(sz(pv));
    std::size_t o = 0;
    for (int32_t b = 0; b < nvv; ++b) {
        double jf = std::floor(local_v[b]);
        int32_t j = jf < 0 ? 0 : (jf > nv - 1 ? nv - 1 : static_cast<int32_t>(jf));
        const double fv = local_v[b] - j;
        double pw = 1.0;
        for (int32_t l = 0; l < pv; ++l, pw *= fv) vpow[sz(l)] = pw;
        for (int32_t a = 0; a < nuv; ++a) {
            double iff = std::floor(local_u[a]);
            int32_t i = iff < 0 ? 0 : (iff > nu - 1 ? nu - 1 : static_cast<int32_t>(iff));
            const double fu = local_u[a] - i;
            pw = 1.0;
            for (int32_t k = 0; k < pu; ++k, pw *= fu) upow[sz(k)] = pw;
            const std::size_t base = sz(j * nu + i) * patch_size;
            double px = 0.0, py = 0.0, pz = 0.0;
            for (int32_t l = 0; l < pv; ++l) {
                for (int32_t k = 0; k < pu; ++k) {
                    const double f = upow[sz(k)] * vpow[sz(l)];
                    const std::size_t idx = base + sz(k) + sz(l) * sz(pu);
                    px += f * x[idx];
                    py += f * y[idx];
                    pz += f * z[idx];
                }
            }
            points[o++] = px;
            points[o++] = py;
            points[o++] = pz;
        }
    }
}

// ---- Collocation matrices ------------------------------------------------------------------

int invert_span_collocation_matrices(int32_t P, int32_t d, int32_t nknots, const double* knots,
                                     const double* global, double* inverses, double* column_sums,
                                     int32_t* first) {
    const std::size_t w = sz(d) + 1;
    std::vector<double> matrix(w * w), basis(w);
    for (int32_t k = 0; k < P; ++k) {
        std::fill(matrix.begin(), matrix.end(), 0.0);
        int32_t f = 0;
        for (std::size_t l = 0; l < w; ++l) {
            int32_t g = 0;
            if (bspline_basis_values(nknots, d, knots, global[sz(k) * w + l], 0, basis.data(), &g) != 0) return -1;
            if (l == 0) f = g;
            // Row l, shifted right by g - f; values beyond the matrix dropped.
            for (std::size_t i = 0; i < w; ++i) {
                const int64_t col = static_cast<int64_t>(g) - f + static_cast<int64_t>(i);
                if (col >= 0 && col < static_cast<int64_t>(w)) matrix[l * w + sz(col)] = basis[i];
            }
        }
        first[k] = f;
        for (std::size_t c = 0; c < w; ++c) {
            double sum = 0.0;
            for (std::size_t l = 0; l < w; ++l) sum += matrix[l * w + c];
            column_sums[sz(k) * w + c] = sum;
        }
        if (invert_matrix(matrix.data(), static_cast<int>(w), inverses + sz(k) * w * w) != 0) {
            log_warn("Warning: continuity calculation matrix inversion failed\n");
            log_warn("Continuity optimisation downgraded for this data\n");
            return -1;
        }
    }
    return 0;
}

// ---- Pole solves ------------------------------------------------------------------------

int solve_patch_poles_in_u(int32_t nu, int32_t pu, const double* inverses, const double* column_sums,
                           const int32_t* first, int32_t sample_rows, int32_t ncols, double* points) {
    const std::size_t row_len = 3 * sz(nu) * sz(pu);
    std::vector<double> poles;
    for (int32_t r = 0; r < sample_rows; ++r) {
        int32_t bad = 0;
        if (solve_line(nu, pu - 1, inverses, column_sums, first, points + sz(r) * row_len, 3, ncols, poles, &bad) !=
            0) {
            log_info("Pole not defined %d\n", bad);
            return -1;
        }
        // Row r moves to r ncols, which lies at or before row r itself, so no row
        // still to be solved is overwritten.
        std::copy(poles.begin(), poles.end(), points + 3 * sz(r) * sz(ncols));
    }
    return 0;
}

int solve_patch_poles_in_v(int32_t nv, int32_t pv, const double* inverses, const double* column_sums,
                           const int32_t* first, int32_t ncols, int32_t nrows, double* points) {
    std::vector<double> poles;
    for (int32_t c = 0; c < ncols; ++c) {
        int32_t bad = 0;
        if (solve_line(nv, pv - 1, inverses, column_sums, first, points + 3 * sz(c), 3 * sz(ncols), nrows, poles,
                       &bad) != 0) {
            log_error("Pole not defined %d\n", bad);
            return -1;
        }
        for (int32_t r = 0; r < nrows; ++r) {
            for (int j = 0; j < 3; ++j) points[3 * (sz(r) * sz(ncols) + sz(c)) + j] = poles[3 * sz(r) + j];
        }
    }
    return 0;
}

// ---- The merge -----------------------------------------------------------------------------

int merge_patches_to_bspline_surface(int32_t nu, int32_t nv, int32_t p, int32_t q, const double* x,
                                     const double* y, const double* z, double origin[3], double tol,
                                     int32_t* ncols, int32_t* nrows, double* poles, double* u_knots,
                                     double* v_knots) {
    if (nu < 1 || nv < 1 || p < 1 || q < 1) return -1;
    if (!x || !y || !z || !origin || !ncols || !nrows || !poles || !u_knots || !v_knots) return -1;
    // Sample grid size, checked before anything is allocated.
    const int64_t grid = static_cast<int64_t>(nu) * (p + 1) * nv * (q + 1);
    if (grid > surf_tol::patch_max_samples) return -1;
    const int32_t pu = p + 1, pv = q + 1;

    // Along u, then along v: rows, continuity, knots and collocation parameters.
    const int32_t Ru = nv * q + 1, Rv = nu * p + 1;
    std::vector<double> xr(sz(Ru) * sz(nu) * sz(pu)), yr(xr.size()), zr(xr.size());
    int32_t rows = 0;
    sample_patch_iso_polynomials(1, nu, nv, pu, pv, x, y, z, xr.data(), yr.data(), zr.data(), &rows);
    std::vector<double> su(sz(nu) + 1);
    std::vector<int32_t> cu(sz(nu));
    analyse_patch_joint_continuity(rows, nu, p, xr.data(), yr.data(), zr.data(), tol, su.data(), cu.data());
    std::vector<double> ku(sz(nu + 1) * sz(p)), local_u(sz(nu) * sz(pu)), global_u(local_u.size());
    int32_t nku = 0;
    build_merged_knot_vector(nu, p, cu.data(), su.data(), ku.data(), &nku, local_u.data(), global_u.data());

    xr.assign(sz(Rv) * sz(nv) * sz(pv), 0.0);
    yr.assign(xr.size(), 0.0);
    zr.assign(xr.size(), 0.0);
    sample_patch_iso_polynomials(2, nu, nv, pu, pv, x, y, z, xr.data(), yr.data(), zr.data(), &rows);
    std::vector<double> sv(sz(nv) + 1);
    std::vector<int32_t> cv(sz(nv));
    analyse_patch_joint_continuity(rows, nv, q, xr.data(), yr.data(), zr.data(), tol, sv.data(), cv.data());
    std::vector<double> kv(sz(nv + 1) * sz(q)), local_v(sz(nv) * sz(pv)), global_v(local_v.size());
    int32_t nkv = 0;
    build_merged_knot_vector(nv, q, cv.data(), sv.data(), kv.data(), &nkv, local_v.data(), global_v.data());

    // Patch points at the collocation pairs, then the poles along u and v.
    std::vector<double> points(3 * sz(grid));
    eval_patch_grid_at_collocation(nu, nv, pu, pv, local_u.data(), local_v.data(), x, y, z, points.data());

    std::vector<double> inv_u(sz(nu) * sz(pu) * sz(pu)), sums_u(sz(nu) * sz(pu));
    std::vector<int32_t> first_u(sz(nu));
    if (invert_span_collocation_matrices(nu, p, nku, ku.data(), global_u.data(), inv_u.data(), sums_u.data(),
                                         first_u.data()) != 0)
        return -1;
    const int32_t nc = nku - p + 1;
    if (solve_patch_poles_in_u(nu, pu, inv_u.data(), sums_u.data(), first_u.data(), nv * pv, nc, points.data()) != 0)
        return -1;

    std::vector<double> inv_v(sz(nv) * sz(pv) * sz(pv)), sums_v(sz(nv) * sz(pv));
    std::vector<int32_t> first_v(sz(nv));
    if (invert_span_collocation_matrices(nv, q, nkv, kv.data(), global_v.data(), inv_v.data(), sums_v.data(),
                                         first_v.data()) != 0)
        return -1;
    const int32_t nr = nkv - q + 1;
    if (solve_patch_poles_in_v(nv, pv, inv_v.data(), sums_v.data(), first_v.data(), nc, nr, points.data()) != 0)
        return -1;

    for (int j = 0; j < 3; ++j) origin[j] = points[sz(j)];
    for (int32_t i = 0; i < nc * nr; ++i) {
        for (int j = 0; j < 3; ++j) poles[3 * sz(i) + sz(j)] = points[3 * sz(i) + sz(j)] - origin[j];
    }
    std::copy(ku.begin(), ku.begin() + nku, u_knots);
    std::copy(kv.begin(), kv.begin() + nkv, v_knots);
    *ncols = nc;
    *nrows = nr;
    return 0;
}
