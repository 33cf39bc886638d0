// Parametric trimming of psurfaces (forms in psurface_trim.h).
//
// Sections, in order: the working net; knot insertion; the cut; the net
// entry points; the psurface trims.
//
// The net is worked on as one B-spline curve along the trimmed direction whose
// "points" are whole lines across it (every control point of a column, or of
// a row, in homogeneous form), so knot insertion is knot_insert's Boehm
// insertion on points of 4 m coordinates; a value outside the knot range
// extrapolates the end span's polynomial.
#include "geometry/psurface_trim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/objects/psurface.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// ---- The working net --------------------------------------------------------------

// A control net held along one direction: n lines of m points each. Line i
// holds the points whose index along the worked direction is i (a column when
// working along u, a row along v), as x, y, z, w (not weighted).
struct WorkNet {
    bool along_u = true;
    int32_t n = 0;                 // lines along the worked direction
    int32_t m = 0;                 // points per line
    int32_t p = 1;                 // degree of the worked direction
    std::vector<double> lines;     // n x m x 4 doubles
    std::vector<double> knots;     // n + p - 1 stored knots of the worked direction

    double* at(int32_t i, int32_t j) { return &lines[4 * (static_cast<std::size_t>(i) * m + j)]; }
    // Index of the point (line i, point j) in the surface's row-major order.
    std::size_t net_index(int32_t i, int32_t j) const {
        return along_u ? static_cast<std::size_t>(j) * n + i : static_cast<std::size_t>(i) * m + j;
    }
};

bool knots_sound(const double* knots, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (!std::isfinite(knots[k])) return false;
        if (k > 0 && !(knots[k] >= knots[k - 1])) return false;
    }
    return count >= 2 && knots[count - 1] > knots[0];
}

bool weights_positive(const WorkNet& a) {
    for (std::size_t q = 3; q < a.lines.size(); q += 4) {
        if (!(a.lines[q] > 0.0) || !std::isfinite(a.lines[q])) return false;
    }
    return true;
}

// Loads a net of ncols x nrows points from the working arrays (weights 1 when
// not rational).
bool load(WorkNet& a, bool along_u, const double* net, int32_t ncols, int32_t nrows, int32_t p,
          const double* knots, bool rational, const double* weights) {
    if (net == nullptr || knots == nullptr || p < 1 || ncols < 1 || nrows < 1) return false;
    if (rational && weights == nullptr) return false;
    a.along_u = along_u;
    a.n = along_u ? ncols : nrows;
    a.m = along_u ? nrows : ncols;
    a.p = p;
    if (a.n < p + 1) return false;
    a.lines.resize(4 * static_cast<std::size_t>(ncols) * nrows);
    for (int32_t i = 0; i < a.n; ++i) {
        for (int32_t j = 0; j < a.m; ++j) {
            const std::size_t q = a.net_index(i, j);
            double* P = a.at(i, j);
            for (int k = 0; k < 3; ++k) P[k] = net[3 * q + k];
            P[3] = rational ? weights[q] : 1.0;
        }
    }
    if (rational && !weights_positive(a)) return false;
    const int32_t nk = a.n + p - 1;
    if (!knots_sound(knots, nk)) return false;
    a.knots.assign(knots, knots + nk);
    return true;
}

// Writes the net back into the working arrays (weights only when rational is 1).
void store(const WorkNet& a, double* net, int32_t rational, double* weights, double* knots) {
    for (int32_t i = 0; i < a.n; ++i) {
        for (int32_t j = 0; j < a.m; ++j) {
            const std::size_t q = a.net_index(i, j);
            const double* P = &a.lines[4 * (static_cast<std::size_t>(i) * a.m + j)];
            for (int k = 0; k < 3; ++k) net[3 * q + k] = P[k];
            if (rational == 1) weights[q] = P[3];
        }
    }
    std::copy(a.knots.begin(), a.knots.end(), knots);
}

// ---- Knot insertion ----------------------------------------------------------------------

// Inserts value `times` times. Rational nets are worked in weighted
// coordinates; -1 with the net unchanged when a weight is not positive before
// or after (no unweighted point then).
int insert_knot(WorkNet& a, bool rational, double value, int32_t times) {
    if (times <= 0) return 0;
    if (rational && !weights_positive(a)) return -1;
    WorkNet b = a;
    const std::size_t dim = 4 * static_cast<std::size_t>(b.m);
    if (rational) {
        for (std::size_t q = 0; q < b.lines.size(); q += 4)
            for (int k = 0; k < 3; ++k) b.lines[q + k] *= b.lines[q + 3];
    }
    const int32_t capacity = b.n + times;
    b.lines.resize(dim * static_cast<std::size_t>(capacity));
    b.knots.resize(static_cast<std::size_t>(capacity + b.p - 1));
    if (knot_insert(b.lines.data(), &b.n, b.p, b.knots.data(), 0, nullptr, static_cast<int32_t>(dim), value, times,
                    capacity) != 0)
        return -1;
    if (rational) {
        if (!weights_positive(b)) return -1;
        for (std::size_t q = 0; q < b.lines.size(); q += 4)
            for (int k = 0; k < 3; ++k) b.lines[q + k] /= b.lines[q + 3];
    }
    a = std::move(b);
    return 0;
}

// ---- The cut ------------------------------------------------------------------------------

// Cuts the net at value, keeping side 1 (before) or 2 (after). 0, or -1 with
// the net unchanged.
int cut_net(WorkNet& a, bool rational, double value, int32_t side) {
    if (side != 1 && side != 2) return -1;
    if (!std::isfinite(value)) return -1;
    const int32_t p = a.p, n = a.n, nk = n + p - 1;
    const double w = knot_tolerance(a.knots[static_cast<std::size_t>(nk - 1)] - a.knots[0]);

    // Locate: j interior knots before the value; a knot within w takes the
    // value over, with k its multiplicity and t the distance moved.
    const double requested = value;
    int32_t j = 0, k = 0;
    double t = 0.0;
    for (int32_t q = p; q <= n - 2 && a.knots[static_cast<std::size_t>(q)] < requested + w; ++q) {
        const double knot = a.knots[static_cast<std::size_t>(q)];
        if (std::fabs(knot - requested) < w) {
            for (int32_t r = q; r < nk && a.knots[static_cast<std::size_t>(r)] < requested + w; ++r) ++k;
            t = requested - knot;
            value = knot;
            break;
        }
        ++j;
    }

    WorkNet b = a;
    if (insert_knot(b, rational, value, p - k) != 0) return -1;
    const int32_t n2 = b.n;
    const int32_t first = side == 1 ? 0 : j + p;
    const int32_t count = side == 1 ? j + p + 1 : n2 - j - p;
    if (count < p + 1 || first + count > n2) return -1;
    const std::size_t line = 4 * static_cast<std::size_t>(b.m);
    b.lines = std::vector<double>(b.lines.begin() + static_cast<std::ptrdiff_t>(line * first),
                                  b.lines.begin() + static_cast<std::ptrdiff_t>(line * (first + count)));
    b.knots = std::vector<double>(b.knots.begin() + first, b.knots.begin() + first + count + p - 1);
    b.n = count;

    if (k > 0) {
        // Carry the cut from the knot to the requested value by a first-order
        // step of the end points, and give the end knots the requested value.
        const int32_t K = count + p - 1;
        const bool at_end = side == 1;
        const int32_t end = at_end ? count - 1 : 0, inner = at_end ? count - 2 : 1;
        const double span = at_end ? b.knots[static_cast<std::size_t>(K - 1)] - b.knots[static_cast<std::size_t>(K - 1 - p)]
                                   : b.knots[static_cast<std::size_t>(p)] - b.knots[0];
        if (span > 0.0) {
            const double f = p * t / span;
            for (int32_t jj = 0; jj < b.m; ++jj) {
                double* E = b.at(end, jj);
                const double* Q = b.at(inner, jj);
                for (int c = 0; c < 3; ++c) E[c] += f * (at_end ? E[c] - Q[c] : Q[c] - E[c]);
            }
        }
        for (int32_t q = 0; q < p; ++q) b.knots[static_cast<std::size_t>(at_end ? K - 1 - q : q)] = requested;
    }
    a = std::move(b);
    return 0;
}

// ---- The psurface trims ------------------------------------------------------------------------

// Loads the psurface's net for one direction on the given knots.
void load_surface(WorkNet& a, const gco_psurface* s, bool along_u, const double* knots) {
    a.along_u = along_u;
    a.n = along_u ? s->ncols : s->nrows;
    a.m = along_u ? s->nrows : s->ncols;
    a.p = along_u ? s->udegree : s->vdegree;
    a.lines.resize(4 * static_cast<std::size_t>(a.n) * a.m);
    for (int32_t i = 0; i < a.n; ++i) {
        for (int32_t j = 0; j < a.m; ++j) {
            const double* P = along_u ? s->rows[j] + 4 * static_cast<std::size_t>(i)
                                      : s->rows[i] + 4 * static_cast<std::size_t>(j);
            std::copy(P, P + 4, a.at(i, j));
        }
    }
    a.knots.assign(knots, knots + (a.n + a.p - 1));
}

// New knot array from the allocator the psurface is freed with.
double* allocated_copy(const std::vector<double>& v) {
    double* out = static_cast<double*>(gco_calloc(v.size(), sizeof(double)));
    if (out != nullptr) std::copy(v.begin(), v.end(), out);
    return out;
}

int trim_psurface(gco_psurface* s, double start, double end, bool along_u, bool clamped) {
    psurface_knot_view view;
    if (s == nullptr || psurface_knot_view_init(s, false, &view) != 0) return -1;
    if (clamped) {
        int32_t cu = 0, cv = 0;
        double range[4];
        get_psurface_degenerate_sides_1e6(s, &cu, &cv, range);
        const int32_t code = along_u ? cu : cv;
        const double lo = along_u ? range[0] : range[1], hi = along_u ? range[2] : range[3];
        if ((code == 1 || code == 3) && !(start >= lo)) start = lo;
        if ((code == 2 || code == 3) && !(end <= hi)) end = hi;
    }
    const double* knots = along_u ? view.u : view.v;
    const int32_t nk = along_u ? view.nu : view.nv;
    if (!knots_sound(knots, nk)) return -1;
    const double first = knots[0], last = knots[nk - 1];
    const double w = knot_tolerance(last - first);
    if (!(end >= start + surf_tol::trim_min_kept_factor * w)) return -1;
    if (std::fabs(start - first) < surf_tol::trim_unchanged_factor * w &&
        std::fabs(end - last) < surf_tol::trim_unchanged_factor * w)
        return 0;

    if (s->knot_lines != nullptr) free_knot_line_cache(&s->knot_lines);
    WorkNet a;
    load_surface(a, s, along_u, knots);
    const bool rational = s->rational != 0;
    if (rational && !weights_positive(a)) {
        log_error("Error in parametric trimming of surface\n");
        return -1;
    }
    bool cut = false;
    if (std::fabs(start - first) > w) {
        if (cut_net(a, rational, start, 2) != 0) {
            log_error("Error in parametric trimming of surface\n");
            return -1;
        }
        cut = true;
    }
    if (std::fabs(end - last) > w) {
        if (cut_net(a, rational, end, 1) != 0) {
            log_error("Error in parametric trimming of surface\n");
            return -1;
        }
        cut = true;
    }
    if (!clamped && cut) {
        const double k0 = a.knots[0];
        for (double& k : a.knots) k -= k0;
    }

    // A clamped form whose cut net is more than one span needs its knots.
    const bool was_implicit = s->type != 'n';
    const bool becomes_nurbs = was_implicit && cut && a.n != a.p + 1;
    double* new_uknots = nullptr;
    double* new_vknots = nullptr;
    if (becomes_nurbs) {
        const std::vector<double> other(along_u ? view.v : view.u, (along_u ? view.v : view.u) + (along_u ? view.nv : view.nu));
        new_uknots = allocated_copy(along_u ? a.knots : other);
        new_vknots = allocated_copy(along_u ? other : a.knots);
        if (new_uknots == nullptr || new_vknots == nullptr) {
            std::free(new_uknots);
            std::free(new_vknots);
            log_error("Error in parametric trimming of surface\n");
            return -1;
        }
    }

    // Write back packed; the row block keeps its allocation.
    const int32_t nc = along_u ? a.n : s->ncols, nr = along_u ? s->nrows : a.n;
    double* block = s->rows[0];
    for (int32_t r = 0; r < nr; ++r) {
        s->rows[r] = block + 4 * static_cast<std::size_t>(r) * nc;
        for (int32_t c = 0; c < nc; ++c) {
            const double* P = along_u ? a.at(c, r) : a.at(r, c);
            std::copy(P, P + 4, s->rows[r] + 4 * static_cast<std::size_t>(c));
        }
    }
    if (along_u) {
        s->ncols = static_cast<int16_t>(a.n);
        s->uclosed = 0;
    } else {
        s->nrows = static_cast<int16_t>(a.n);
        s->vclosed = 0;
    }
    s->degenerate_sides = 0;
    if (s->type == 'n') {
        std::copy(a.knots.begin(), a.knots.end(), along_u ? s->uknots : s->vknots);
    } else if (becomes_nurbs) {
        std::free(s->uknots);
        std::free(s->vknots);
        s->uknots = new_uknots;
        s->vknots = new_vknots;
        s->type = 'n';
    }
    return 0;
}

}  // namespace

// ---- Net entry points ----------------------------------------------------------------------

int net_knot_insert_u(double* net, int32_t* ncols, int32_t nrows, int32_t degree, double* knots, int32_t rational,
                      double* weights, double value, int32_t times) {
    WorkNet a;
    if (ncols == nullptr || times < 0 || !std::isfinite(value)) return -1;
    if (!load(a, true, net, *ncols, nrows, degree, knots, rational != 0, weights)) return -1;
    if (insert_knot(a, rational != 0, value, times) != 0) return -1;
    store(a, net, rational != 0 ? 1 : 0, weights, knots);
    *ncols = a.n;
    return 0;
}

int net_knot_insert_v(double* net, int32_t ncols, int32_t* nrows, int32_t degree, double* knots, int32_t rational,
                      double* weights, double value, int32_t times) {
    WorkNet a;
    if (nrows == nullptr || times < 0 || !std::isfinite(value)) return -1;
    if (!load(a, false, net, ncols, *nrows, degree, knots, rational != 0, weights)) return -1;
    if (insert_knot(a, rational != 0, value, times) != 0) return -1;
    store(a, net, rational != 0 ? 1 : 0, weights, knots);
    *nrows = a.n;
    return 0;
}

int trim_net_in_u(double* net, int32_t* ncols, int32_t nrows, int32_t degree, double* knots, int32_t rational,
                  double* weights, double value, int32_t side) {
    WorkNet a;
    if (ncols == nullptr) return -1;
    if (!load(a, true, net, *ncols, nrows, degree, knots, rational != 0, weights)) return -1;
    if (cut_net(a, rational != 0, value, side) != 0) return -1;
    store(a, net, rational, weights, knots);
    *ncols = a.n;
    return 0;
}

int trim_net_in_v(double* net, int32_t ncols, int32_t* nrows, int32_t degree, double* knots, int32_t rational,
                  double* weights, double value, int32_t side) {
    WorkNet a;
    if (nrows == nullptr) return -1;
    if (!load(a, false, net, ncols, *nrows, degree, knots, rational != 0, weights)) return -1;
    if (cut_net(a, rational != 0, value, side) != 0) return -1;
    store(a, net, rational, weights, knots);
    *nrows = a.n;
    return 0;
}

// ---- The psurface trims ---------------------------------------------------------------------

int trim_psurface_in_u(gco_psurface* surface, double start, double end) {
    return trim_psurface(surface, start, end, true, true);
}

int trim_psurface_in_v(gco_psurface* surface, double start, double end) {
    return trim_psurface(surface, start, end, false, true);
}

int trim_psurface_in_u_unclamped(gco_psurface* surface, double start, double end) {
    return trim_psurface(surface, start, end, true, false);
}

int trim_psurface_in_v_unclamped(gco_psurface* surface, double start, double end) {
    return trim_psurface(surface, start, end, false, false);
}
