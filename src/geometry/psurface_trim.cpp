// Parametric trimming of psurfaces (forms in psurface_trim.h).
//
// Sections, in order: the working net; Boehm insertion; the cut; the net
// entry points; the psurface trims.
//
// Boehm insertion in stored-knot indices (t[k] is the textbook knot U[k + 1]):
// inserting value into the span whose first knot not below it has index idx,
// for the r-th time, the points g = idx down to idx + r - p + 1 become
//     P_g <- (1 - a) P_g + a P_(g-1),  a = (t[g-1+p] - value) / (t[g-1+p] - t[g-1]),
// after the points from idx on have moved up one place; then value takes
// index idx in the knots (The NURBS Book, A5.1, written for stored knots).
// For a value outside the knot range a exceeds 1 and the end span's
// polynomial is extrapolated.
#include "geometry/psurface_trim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_memory.h"
#include "gco/objects/psurface.h"
#include "geometry/bspline_basis.h"
#include "geometry/geometry_tolerances.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// ---- The working net --------------------------------------------------------------

// A control net held for one direction: n points along the direction worked
// on, m across it. Point (i along, j across) is row-major in the surface's
// order: along u it is row j, column i (index j n + i); along v row i,
// column j (index i m + j).
struct WorkNet {
    bool along_u = true;
    int32_t n = 0;                 // points along the worked direction
    int32_t m = 0;                 // points across it
    int32_t p = 1;                 // degree of the worked direction
    std::vector<double> xyz;       // 3 doubles per point
    std::vector<double> w;         // one weight per point (1 when not rational)
    std::vector<double> knots;     // n + p - 1 stored knots of the worked direction

    std::size_t at(int32_t i, int32_t j) const {
        return along_u ? static_cast<std::size_t>(j) * n + i : static_cast<std::size_t>(i) * m + j;
    }
};

bool weights_positive(const std::vector<double>& w) {
    for (double x : w) {
        if (!(x > 0.0) || !std::isfinite(x)) return false;
    }
    return true;
}

bool knots_sound(const double* knots, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (!std::isfinite(knots[k])) return false;
        if (k > 0 && !(knots[k] >= knots[k - 1])) return false;
    }
    return count >= 2 && knots[count - 1] > knots[0];
}

// Loads a net of ncols x nrows points from arrays (weights only when rational).
bool load(WorkNet& a, bool along_u, const double* net, int32_t ncols, int32_t nrows, int32_t p,
          const double* knots, bool rational, const double* weights) {
    if (net == nullptr || knots == nullptr || p < 1 || ncols < 1 || nrows < 1) return false;
    if (rational && weights == nullptr) return false;
    a.along_u = along_u;
    a.n = along_u ? ncols : nrows;
    a.m = along_u ? nrows : ncols;
    a.p = p;
    if (a.n < p + 1) return false;
    const std::size_t count = static_cast<std::size_t>(ncols) * static_cast<std::size_t>(nrows);
    a.xyz.assign(net, net + 3 * count);
    a.w = rational ? std::vector<double>(weights, weights + count) : std::vector<double>(count, 1.0);
    if (rational && !weights_positive(a.w)) return false;
    const int32_t nk = a.n + p - 1;
    if (!knots_sound(knots, nk)) return false;
    a.knots.assign(knots, knots + nk);
    return true;
}

// Keeps count points along the worked direction from index first on.
void keep_range(WorkNet& a, int32_t first, int32_t count) {
    std::vector<double> xyz(3 * static_cast<std::size_t>(count) * a.m), w(static_cast<std::size_t>(count) * a.m);
    WorkNet kept;
    kept.along_u = a.along_u;
    kept.n = count;
    kept.m = a.m;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < a.m; ++j) {
            const std::size_t from = a.at(first + i, j), to = kept.at(i, j);
            for (int k = 0; k < 3; ++k) xyz[3 * to + k] = a.xyz[3 * from + k];
            w[to] = a.w[from];
        }
    }
    a.xyz.swap(xyz);
    a.w.swap(w);
    a.n = count;
}

// ---- Boehm insertion ------------------------------------------------------------------

// Inserts value `times` times (see the file comment). Rational nets work in
// weighted coordinates; -1 with the net unchanged when a weight is not positive
// before or after (no unweighted point then).
int insert_knot(WorkNet& a, bool rational, double value, int32_t times) {
    if (times <= 0) return 0;
    const int32_t p = a.p;
    const int32_t nk = a.n + p - 1;
    const double tiny = knot_tolerance(a.knots[static_cast<std::size_t>(nk - 1)] - a.knots[0]);

    // Span: bisection keeps knots[lo] < value <= knots[hi] where it can.
    int32_t lo = p - 1, hi = a.n - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (value > a.knots[static_cast<std::size_t>(mid)]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const int32_t idx = hi;

    WorkNet b = a;   // worked on, committed on success
    if (rational) {
        for (std::size_t q = 0; q < b.w.size(); ++q)
            for (int k = 0; k < 3; ++k) b.xyz[3 * q + k] *= b.w[q];
    }
    for (int32_t r = 0; r < times; ++r) {
        // Room: points from idx on move up one place along the direction.
        WorkNet grown;
        grown.along_u = b.along_u;
        grown.n = b.n + 1;
        grown.m = b.m;
        grown.xyz.resize(3 * static_cast<std::size_t>(grown.n) * grown.m);
        grown.w.resize(static_cast<std::size_t>(grown.n) * grown.m);
        for (int32_t i = 0; i < grown.n; ++i) {
            const int32_t from_i = i <= idx ? i : i - 1;
            for (int32_t j = 0; j < b.m; ++j) {
                const std::size_t from = b.at(from_i, j), to = grown.at(i, j);
                for (int k = 0; k < 3; ++k) grown.xyz[3 * to + k] = b.xyz[3 * from + k];
                grown.w[to] = b.w[from];
            }
        }
        for (int32_t g = idx; g >= idx + r - p + 1; --g) {
            const double den = b.knots[static_cast<std::size_t>(g - 1 + p)] - b.knots[static_cast<std::size_t>(g - 1)];
            const double alpha =
                den >= tiny && den > 0.0 ? (b.knots[static_cast<std::size_t>(g - 1 + p)] - value) / den : 0.0;
            for (int32_t j = 0; j < b.m; ++j) {
                const std::size_t to = grown.at(g, j), prev = grown.at(g - 1, j);
                for (int k = 0; k < 3; ++k)
                    grown.xyz[3 * to + k] += alpha * (grown.xyz[3 * prev + k] - grown.xyz[3 * to + k]);
                grown.w[to] += alpha * (grown.w[prev] - grown.w[to]);
            }
        }
        grown.p = p;
        grown.knots = b.knots;
        grown.knots.insert(grown.knots.begin() + idx, value);
        b = std::move(grown);
    }
    if (rational) {
        if (!weights_positive(b.w)) return -1;
        for (std::size_t q = 0; q < b.w.size(); ++q)
            for (int k = 0; k < 3; ++k) b.xyz[3 * q + k] /= b.w[q];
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
    keep_range(b, first, count);
    std::vector<double> knots(b.knots.begin() + first, b.knots.begin() + first + count + p - 1);
    b.knots.swap(knots);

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
                const std::size_t e = b.at(end, jj), q = b.at(inner, jj);
                for (int c = 0; c < 3; ++c) {
                    const double d = at_end ? b.xyz[3 * e + c] - b.xyz[3 * q + c] : b.xyz[3 * q + c] - b.xyz[3 * e + c];
                    b.xyz[3 * e + c] += f * d;
                }
            }
        }
        for (int32_t q = 0; q < p; ++q) b.knots[static_cast<std::size_t>(at_end ? K - 1 - q : q)] = requested;
    }
    a = std::move(b);
    return 0;
}

// Writes the net back into caller arrays (weights only when rational is 1).
void store(const WorkNet& a, double* net, int32_t rational, double* weights, double* knots) {
    std::copy(a.xyz.begin(), a.xyz.end(), net);
    if (rational == 1) std::copy(a.w.begin(), a.w.end(), weights);
    std::copy(a.knots.begin(), a.knots.end(), knots);
}

// ---- The psurface trims ------------------------------------------------------------------------

// Loads the psurface's net for one direction on the given knots.
void load_surface(WorkNet& a, const gco_psurface* s, bool along_u, const double* knots) {
    const int32_t nc = s->ncols, nr = s->nrows;
    a.along_u = along_u;
    a.n = along_u ? nc : nr;
    a.m = along_u ? nr : nc;
    a.p = along_u ? s->udegree : s->vdegree;
    a.xyz.resize(3 * static_cast<std::size_t>(nc) * nr);
    a.w.resize(static_cast<std::size_t>(nc) * nr);
    for (int32_t r = 0; r < nr; ++r) {
        for (int32_t c = 0; c < nc; ++c) {
            const double* P = s->rows[r] + 4 * static_cast<std::size_t>(c);
            const std::size_t q = static_cast<std::size_t>(r) * nc + c;
            for (int k = 0; k < 3; ++k) a.xyz[3 * q + k] = P[k];
            a.w[q] = P[3];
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
    if (rational && !weights_positive(a.w)) {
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
            const std::size_t q = static_cast<std::size_t>(r) * nc + c;
            double* P = s->rows[r] + 4 * static_cast<std::size_t>(c);
            for (int k = 0; k < 3; ++k) P[k] = a.xyz[3 * q + k];
            P[3] = a.w[q];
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
