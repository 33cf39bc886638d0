// Offsets of a psurface of Bezier patches (geometry/offset_psurface.h).
#include "geometry/offset_psurface.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/objects/psurface.h"
#include "geometry/linear_systems.h"
#include "geometry/psurface_edit.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

// One grid sample: point, derivatives and unit normal.
struct OffsetSample {
    double p[3], pu[3], pv[3], n[3];
};

// The sampling of a base shared by its offsets.
struct OffsetGrid {
    int32_t p = 0, q = 0;    // degrees in u and v
    int32_t nu = 0, nv = 0;  // patches in u and v
    int32_t gu = 0, gv = 0;  // samples per row and per column
    std::vector<double> uparams, vparams;
    std::vector<double> uknots, vknots;  // the base's stored knots (clamped ones for a Bezier or B-spline form)
    std::vector<OffsetSample> samples;   // row by row (v outer)
    std::vector<double> uinv, vinv;      // interpolation inverses per patch
};

// True when the stored knots of one direction (degree m, npatch patches) hold
// every patch end with full multiplicity and every patch has a length.
bool whole_bezier_knots(const double* knots, int32_t m, int32_t npatch) {
    for (int32_t i = 0; i <= npatch; ++i) {
        const double k0 = knots[i * m];
        for (int32_t k = 1; k < m; ++k)
            if (std::fabs(knots[i * m + k] - k0) > 1e-12 * (1.0 + std::fabs(k0))) return false;
        if (i < npatch && !(knots[(i + 1) * m] > k0)) return false;
    }
    return true;
}

// Grid parameters of one direction: the first patch from its start knot,
// every later one from 1e-5 of its span past the shared knot, its last
// parameter again the patch end.
void grid_parameters(const double* knots, int32_t m, int32_t npatch, std::vector<double>* out) {
    out->clear();
    for (int32_t i = 0; i < npatch; ++i) {
        const double e = knots[i * m], f = knots[(i + 1) * m] - e;
        const double first = i == 0 ? e : e + 0.00001 * f;
        const double step = (i == 0 ? f : 0.99999 * f) / m;
        for (int32_t k = 0; k <= m; ++k) out->push_back(k == m ? e + f : first + k * step);
    }
}

void log_matrix(const char* title, const double* a, int32_t n) {
    log_error("%s\n", title);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) log_error(" %f", a[r * n + c]);
        log_error(" \n");
    }
}

// The point x nearest to zero with x . N_k = d for the k unit normals, in the
// least-squares sense when they admit no exact solution. -1 when two normals
// point against each other (the surface folds back).
int equidistant_offset(const double* const* normals, int k, double d, double x[3]) {
    for (int a = 0; a < k; ++a)
        for (int b = a + 1; b < k; ++b)
            if (dot3(normals[a], normals[b]) < -0.99) return -1;
    // Orthonormal basis of the normals' span. A normal within 1e-3 of the
    // span of those before it adds no direction: across a smooth joint the
    // normals differ by rounding and by the samples' small shift, and the
    // system on such a direction cannot be solved.
    double basis[3][3];
    int r = 0;
    for (int a = 0; a < k && r < 3; ++a) {
        double e[3] = {normals[a][0], normals[a][1], normals[a][2]};
        for (int b = 0; b < r; ++b) {
            const double t = dot3(e, basis[b]);
            for (int i = 0; i < 3; ++i) e[i] -= t * basis[b][i];
        }
        const double len = std::sqrt(dot3(e, e));
        if (len < 1e-3) continue;
        for (int i = 0; i < 3; ++i) basis[r][i] = e[i] / len;
        ++r;
    }
    if (r == 1) {
        // Nearly parallel normals: along their mean m, at the distance that
        // their mean projection on m gives (exact for one normal, within
        // d t^2 / 8 for normals t apart).
        double m[3] = {0, 0, 0};
        for (int a = 0; a < k; ++a)
            for (int i = 0; i < 3; ++i) m[i] += normals[a][i];
        const double len = std::sqrt(dot3(m, m));
        if (!(len > 0.0)) return -1;
        for (double& c : m) c /= len;
        double along = 0.0;
        for (int a = 0; a < k; ++a) along += dot3(normals[a], m) / k;
        for (int i = 0; i < 3; ++i) x[i] = d * m[i] / along;
        return 0;
    }
    // Normal equations in the basis: (sum n n^T) y = d sum n.
    double system[3 * 4] = {0};
    for (int a = 0; a < k; ++a) {
        double c[3];
        for (int i = 0; i < r; ++i) c[i] = dot3(normals[a], basis[i]);
        for (int i = 0; i < r; ++i) {
            for (int j = 0; j < r; ++j) system[i * (r + 1) + j] += c[i] * c[j];
            system[i * (r + 1) + r] += d * c[i];
        }
    }
    double y[3] = {0, 0, 0};
    if (solve_linear_system(system, r, y) != 0) return -1;
    for (int i = 0; i < 3; ++i) {
        x[i] = 0.0;
        for (int j = 0; j < r; ++j) x[i] += y[j] * basis[j][i];
    }
    return 0;
}

// Samples, normals and interpolation inverses of the base. -1 after a message.
int offset_grid_samples(gco_psurface* base, OffsetGrid* g) {
    psurface_knot_view view;
    if (psurface_knot_view_init(base, false, &view) != 0) {
        log_error("Error - offset surface is not made of whole Bezier patches\n");
        return -1;
    }
    g->p = base->udegree;
    g->q = base->vdegree;
    if ((base->ncols - 1) % g->p != 0 || (base->nrows - 1) % g->q != 0) {
        log_error("Error - offset surface is not made of whole Bezier patches\n");
        return -1;
    }
    g->nu = (base->ncols - 1) / g->p;
    g->nv = (base->nrows - 1) / g->q;
    if (!whole_bezier_knots(view.u, g->p, g->nu) || !whole_bezier_knots(view.v, g->q, g->nv)) {
        log_error("Error - offset surface is not made of whole Bezier patches\n");
        return -1;
    }
    g->uknots.assign(view.u, view.u + view.nu);
    g->vknots.assign(view.v, view.v + view.nv);
    grid_parameters(view.u, g->p, g->nu, &g->uparams);
    grid_parameters(view.v, g->q, g->nv, &g->vparams);
    g->gu = static_cast<int32_t>(g->uparams.size());
    g->gv = static_cast<int32_t>(g->vparams.size());
    open_psurface_pole_sides(base);
    g->samples.assign(static_cast<size_t>(g->gu) * g->gv, OffsetSample{});
    std::vector<double> uv(2 * g->gu), out(9 * g->gu);
    for (int32_t r = 0; r < g->gv; ++r) {
        for (int32_t c = 0; c < g->gu; ++c) {
            uv[2 * c] = g->uparams[c];
            uv[2 * c + 1] = g->vparams[r];
        }
        if (psurface_eval_batch(base, g->gu, uv.data(), out.data()) != 0) {
            log_error("Error - failure to evaluate surface for offset\n");
            return -1;
        }
        for (int32_t c = 0; c < g->gu; ++c) {
            OffsetSample& s = g->samples[static_cast<size_t>(r) * g->gu + c];
            for (int i = 0; i < 3; ++i) {
                s.p[i] = out[9 * c + i];
                s.pu[i] = out[9 * c + 3 + i];
                s.pv[i] = out[9 * c + 6 + i];
            }
            if (unit_cross_product(s.pu, s.pv, s.n, 0.000000001) != 0) {
                log_error("Error - failure to evaluate surface normal for offset -");
                log_error("surface is degenerate\n");
                return -1;
            }
        }
    }
    g->uinv.assign(static_cast<size_t>(g->nu) * (g->p + 1) * (g->p + 1), 0.0);
    g->vinv.assign(static_cast<size_t>(g->nv) * (g->q + 1) * (g->q + 1), 0.0);
    if (patch_interpolation_inverses(g->nu, g->p, g->uparams.data(), g->uinv.data()) != 0 ||
        patch_interpolation_inverses(g->nv, g->q, g->vparams.data(), g->vinv.data()) != 0)
        return -1;
    return 0;
}

// The offset points of the grid at distance d (3 per sample). -1 after a
// message when the surface folds back at a joint.
int offset_grid_points(const OffsetGrid& g, double d, std::vector<double>* q) {
    q->assign(3 * g.samples.size(), 0.0);
    for (size_t k = 0; k < g.samples.size(); ++k)
        for (int i = 0; i < 3; ++i) (*q)[3 * k + i] = g.samples[k].p[i] + d * g.samples[k].n[i];
    auto at = [&](int32_t r, int32_t c) { return static_cast<size_t>(r) * g.gu + c; };
    // The samples ids share one point: the first sample's point moved by the
    // equidistant offset of all their normals.
    auto join = [&](const size_t* ids, int k) {
        const double* normals[4];
        for (int a = 0; a < k; ++a) normals[a] = g.samples[ids[a]].n;
        double x[3];
        if (equidistant_offset(normals, k, d, x) != 0) return false;
        for (int a = 0; a < k; ++a)
            for (int i = 0; i < 3; ++i) (*q)[3 * ids[a] + i] = g.samples[ids[0]].p[i] + x[i];
        return true;
    };
    auto v_joint_row = [&](int32_t r) {
        const int32_t k = r % (g.q + 1);
        const int32_t j = r / (g.q + 1);
        return (k == g.q && j < g.nv - 1) || (k == 0 && j > 0);
    };
    auto u_joint_col = [&](int32_t c) {
        const int32_t k = c % (g.p + 1);
        const int32_t i = c / (g.p + 1);
        return (k == g.p && i < g.nu - 1) || (k == 0 && i > 0);
    };
    bool ok = true;
    for (int32_t r = 0; r < g.gv && ok; ++r) {
        if (v_joint_row(r)) continue;
        for (int32_t i = 0; i + 1 < g.nu && ok; ++i) {
            const int32_t c = (i + 1) * (g.p + 1) - 1;
            const size_t ids[2] = {at(r, c), at(r, c + 1)};
            ok = join(ids, 2);
        }
    }
    for (int32_t c = 0; c < g.gu && ok; ++c) {
        if (u_joint_col(c)) continue;
        for (int32_t j = 0; j + 1 < g.nv && ok; ++j) {
            const int32_t r = (j + 1) * (g.q + 1) - 1;
            const size_t ids[2] = {at(r, c), at(r + 1, c)};
            ok = join(ids, 2);
        }
    }
    for (int32_t j = 0; j + 1 < g.nv && ok; ++j)
        for (int32_t i = 0; i + 1 < g.nu && ok; ++i) {
            const int32_t r = (j + 1) * (g.q + 1) - 1, c = (i + 1) * (g.p + 1) - 1;
            const size_t ids[4] = {at(r, c), at(r, c + 1), at(r + 1, c), at(r + 1, c + 1)};
            ok = join(ids, 4);
        }
    if (!ok) log_error("Error - offset surface folds back at a patch joint\n");
    return ok ? 0 : -1;
}

// The new psurface through the offset points, shaped as the base.
gco_psurface* offset_points_to_psurface(const gco_psurface* base, const OffsetGrid& g, const std::vector<double>& q) {
    const double origin[3] = {q[0], q[1], q[2]};
    const int32_t ncols = base->ncols, nrows = base->nrows;
    std::vector<double> net(4 * static_cast<size_t>(ncols) * nrows, 0.0);
    const int32_t p = g.p, qd = g.q;
    std::vector<double> rowsol(3 * static_cast<size_t>(qd + 1) * (p + 1));
    for (int32_t j = 0; j < g.nv; ++j)
        for (int32_t i = 0; i < g.nu; ++i) {
            const double* ui = &g.uinv[static_cast<size_t>(i) * (p + 1) * (p + 1)];
            const double* vi = &g.vinv[static_cast<size_t>(j) * (qd + 1) * (qd + 1)];
            // Each sample row through the u inverse.
            for (int32_t k = 0; k <= qd; ++k)
                for (int32_t a = 0; a <= p; ++a)
                    for (int c = 0; c < 3; ++c) {
                        double s = 0.0;
                        for (int32_t m = 0; m <= p; ++m) {
                            const size_t id = static_cast<size_t>(j * (qd + 1) + k) * g.gu + i * (p + 1) + m;
                            s += ui[a * (p + 1) + m] * (q[3 * id + c] - origin[c]);
                        }
                        rowsol[3 * (k * (p + 1) + a) + c] = s;
                    }
            // Then each column through the v inverse.
            for (int32_t b = 0; b <= qd; ++b)
                for (int32_t a = 0; a <= p; ++a) {
                    double* pole = &net[4 * (static_cast<size_t>(qd * j + b) * ncols + p * i + a)];
                    for (int c = 0; c < 3; ++c) {
                        double s = 0.0;
                        for (int32_t k = 0; k <= qd; ++k) s += vi[b * (qd + 1) + k] * rowsol[3 * (k * (p + 1) + a) + c];
                        pole[c] = s;
                    }
                    pole[3] = 1.0;
                }
        }
    return create_psurface(802, base->udegree, base->vdegree, ncols, nrows, net.data(), 0.0, g.uknots.data(),
                           g.vknots.data(), origin, base->uniform_u, base->uniform_v, base->rational, base->uclosed,
                           base->vclosed, base->iges_type, base->planar);
}

}  // namespace

int patch_interpolation_inverses(int32_t npatch, int32_t m, const double* params, double* inverses) {
    const int32_t n = m + 1;
    std::vector<double> M(static_cast<size_t>(n) * n);
    for (int32_t i = 0; i < npatch; ++i) {
        const double* t = &params[i * n];
        const double span = t[m] - t[0];
        std::fill(M.begin(), M.end(), 0.0);
        M[0] = 1.0;
        M[static_cast<size_t>(m) * n + m] = 1.0;
        for (int32_t j = 1; j < m; ++j) {
            const double s = span > 0.0 ? (t[j] - t[0]) / span : 0.0;
            for (int32_t k = 0; k <= m; ++k)
                M[static_cast<size_t>(j) * n + k] =
                    binomial_coefficient(m, k) * std::pow(s, k) * std::pow(1.0 - s, m - k);
        }
        double* out = &inverses[static_cast<size_t>(i) * n * n];
        if (invert_matrix(M.data(), n, out) != 0) {
            log_error("Offset surface primitive matrix inversion failed\n");
            log_matrix("input mat", M.data(), n);
            log_matrix("output mat", out, n);
            return -1;
        }
    }
    return 0;
}

int open_psurface_pole_sides(gco_psurface* base) {
    if (!psurface_net_ok(base)) return 0;
    const double a = 0.0025 / run_unit_scale(), b = 10.0 * a;
    const int32_t ncols = base->ncols, nrows = base->nrows;
    auto pt = [&](int32_t r, int32_t c) { return &base->rows[r][4 * c]; };
    bool changed = false;
    // One side: n points side(k) whose neighbours inward are inner(k).
    auto open_side = [&](int32_t n, auto side, auto inner) {
        for (int32_t k = 0; k + 1 < n; ++k)
            for (int i = 0; i < 3; ++i)
                if (std::fabs(side(k + 1)[i] - side(k)[i]) > a) return;
        for (int32_t k = 0; k < n; ++k) {
            double* s = side(k);
            const double* t = inner(k);
            double d[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
            const double len = std::sqrt(dot3(d, d));
            if (!(len > a)) continue;
            // Never past the point it moves towards.
            const double step = std::fmin(b, 0.5 * len) / len;
            for (int i = 0; i < 3; ++i) s[i] += step * d[i];
            changed = true;
        }
    };
    open_side(
        ncols, [&](int32_t k) { return pt(0, k); }, [&](int32_t k) { return pt(1, k); });
    open_side(
        ncols, [&](int32_t k) { return pt(nrows - 1, k); }, [&](int32_t k) { return pt(nrows - 2, k); });
    open_side(
        nrows, [&](int32_t k) { return pt(k, 0); }, [&](int32_t k) { return pt(k, 1); });
    open_side(
        nrows, [&](int32_t k) { return pt(k, ncols - 1); }, [&](int32_t k) { return pt(k, ncols - 2); });
    if (changed) {
        free_knot_line_cache(&base->knot_lines);
        base->degenerate_sides = 0;
    }
    return 0;
}

int offset_psurface_two(gco_psurface* base, double d1, double d2, gco_psurface** out1, gco_psurface** out2) {
    if (!base || !out1) return -1;
    const bool two = out2 != nullptr;
    // The base's poles are found before they are opened for sampling.
    int32_t ucode = 0, vcode = 0;
    double range[4];
    if (psurface_net_ok(base)) get_psurface_degenerate_sides(base, 0.01 / run_unit_scale(), &ucode, &vcode, range);
    OffsetGrid g;
    if (offset_grid_samples(base, &g) != 0) return -1;
    std::vector<double> q1, q2;
    if (offset_grid_points(g, d1, &q1) != 0) return -1;
    if (two && offset_grid_points(g, d2, &q2) != 0) return -1;
    gco_psurface* s1 = offset_points_to_psurface(base, g, q1);
    gco_psurface* s2 = two ? offset_points_to_psurface(base, g, q2) : nullptr;
    if (!s1 || (two && !s2)) {
        if (s1) free_psurface(&s1);
        if (s2) free_psurface(&s2);
        log_error("Error - failure to evaluate surface for offset\n");
        return -1;
    }
    if (ucode != 0 || vcode != 0) {
        collapse_psurface_degenerate_sides(s1, ucode, vcode);
        if (s2) collapse_psurface_degenerate_sides(s2, ucode, vcode);
    }
    *out1 = s1;
    if (two) *out2 = s2;
    return 0;
}

int offset_psurface(gco_psurface* base, double distance, gco_psurface** out) {
    return offset_psurface_two(base, distance, 0.0, out, nullptr);
}
