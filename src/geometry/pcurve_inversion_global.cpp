// The global check of a pcurve point inversion (see pcurve_inversion_global.h).
//
// Sections, in order: the curve read as the inversion reads it; Bezier pieces
// (extraction of a knot span, halving, point and derivatives); the sign of f
// on a piece; the root of f on a piece with one interior foot; the branch and
// bound; the entry point.
//
// A piece holds p + 1 homogeneous control points (w x, w y, w z, w) in the
// curve's own frame (origin left out) over the parameters [ta, tb]; its local
// parameter s runs from 0 to 1.
#include "geometry/pcurve_inversion_global.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "math/geometry_tolerances.h"

namespace {

// Degrees above this are not searched (the Bernstein products grow with the
// cube of the degree); the inversion's own answer stands.
constexpr int32_t kMaxDegree = 25;
// Doubles of the homogeneous points of a piece of that degree.
constexpr int32_t kMaxPoints = 4 * (kMaxDegree + 1);
// A piece is halved at most this many times; the last halves are taken by
// their middle point.
constexpr int kMaxDepth = 60;
// Coefficients of f smaller than this fraction of the largest count as zero.
constexpr double kZeroCoefficient = 1e-12;
// Root search on a piece: at most this many steps; it stops when the foot
// moves along the curve by less than this fraction of tol.
constexpr int kRootSteps = 100;
constexpr double kRootFraction = 1e-3;
// A known foot whose point lies on the normal through P to within this
// fraction of tol is not searched for again.
constexpr double kKnownFraction = 0.1;

// ---- The curve ----------------------------------------------------------------------------------

struct Curve {
    int32_t p = 0;                   // degree
    int32_t n = 0;                   // control points
    const double* knots = nullptr;   // stored knots (n + p - 1; the full vector's first and last left out)
    const double* points = nullptr;  // control points (x, y, z, w)
    bool rational = false;           // weights in use

    // Knot m of the full vector (1 <= m <= n + p - 1).
    double U(int32_t m) const { return knots[m - 1]; }
    // Homogeneous control point i (w x, w y, w z, w).
    void homogeneous(int32_t i, double* out) const {
        const double* q = points + 4 * static_cast<std::size_t>(i);
        const double w = rational ? q[3] : 1.0;
        out[0] = w * q[0];
        out[1] = w * q[1];
        out[2] = w * q[2];
        out[3] = w;
    }
};

// The curve as the inversion reads it; false when it cannot be searched (the
// hull property needs positive weights).
bool read_curve(const gco_pcurve* c, Curve& out) {
    if (c == nullptr || c->points == nullptr || c->knots == nullptr || c->degree < 1 || c->degree > kMaxDegree ||
        c->npoints < c->degree + 1)
        return false;
    out.p = c->degree;
    out.n = c->npoints;
    out.knots = c->knots;
    out.points = c->points;
    out.rational = c->rational != 0;
    if (out.rational) {
        for (int32_t i = 0; i < out.n; ++i) {
            const double w = c->points[4 * static_cast<std::size_t>(i) + 3];
            if (!(w > 0.0) || !std::isfinite(w)) return false;
        }
    }
    return true;
}

// The weights of a product of Bernstein polynomials of degrees a and b: the
// product's coefficient k gathers C(a, i) C(b, j) / C(a + b, k) times the
// product of coefficients i and j (i + j = k). Kept for each degree p of the
// products the search forms: (p, p - 1), (p - 1, p) and (p, 2p - 1).
struct ProductWeights {
    std::vector<double> plain, derivative, full;   // (p, p - 1), (p - 1, p), (p, 2p - 1); index i (b + 1) + j
};

const ProductWeights& product_weights(int32_t p) {
    static const std::vector<ProductWeights> tables = [] {
        const int32_t rows = 3 * kMaxDegree + 1;
        std::vector<double> binomial(static_cast<std::size_t>(rows) * rows, 0.0);
        auto C = [&](int32_t m, int32_t k) -> double& { return binomial[static_cast<std::size_t>(m) * rows + k]; };
        for (int32_t m = 0; m < rows; ++m) {
            C(m, 0) = 1.0;
            for (int32_t k = 1; k <= m; ++k) C(m, k) = C(m - 1, k - 1) + (k <= m - 1 ? C(m - 1, k) : 0.0);
        }
        auto weights = [&](int32_t a, int32_t b) {
            std::vector<double> w((static_cast<std::size_t>(a) + 1) * (b + 1));
            for (int32_t i = 0; i <= a; ++i)
                for (int32_t j = 0; j <= b; ++j) w[static_cast<std::size_t>(i) * (b + 1) + j] = C(a, i) * C(b, j) / C(a + b, i + j);
            return w;
        };
        std::vector<ProductWeights> all(static_cast<std::size_t>(kMaxDegree) + 1);
        for (int32_t p = 1; p <= kMaxDegree; ++p) {
            all[p].plain = weights(p, p - 1);
            all[p].derivative = weights(p - 1, p);
            all[p].full = weights(p, 2 * p - 1);
        }
        return all;
    }();
    return tables[static_cast<std::size_t>(p)];
}

// Squared distance from P to the box lo .. hi.
double box_gap_squared(const double lo[3], const double hi[3], const double P[3]) {
    // Without branches: the scan over every span's box is the check's
    // largest fixed cost.
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double out = std::max(lo[k] - P[k], 0.0) + std::max(P[k] - hi[k], 0.0);
        d2 += out * out;
    }
    return d2;
}

// Squared distance from P to the box of count homogeneous points (w x, w y,
// w z, w), each divided by its weight.
double box_distance_squared(const double* points, int32_t count, const double P[3]) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int32_t i = 0; i < count; ++i) {
        const double* q = points + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) {
            const double x = q[k] / q[3];
            lo[k] = std::min(lo[k], x);
            hi[k] = std::max(hi[k], x);
        }
    }
    return box_gap_squared(lo, hi, P);
}

// Squared distance from P to the box of count control points (x, y, z, w),
// their weights left out. The scan of the spans of a curve without kept
// pieces makes one for every span: with SSE2 (every x86-64 processor) two
// coordinates at a time, each lane as std::min and std::max take it
// (minpd and maxpd keep the second operand where the first is not less,
// or not greater).
double control_box_distance_squared(const double* points, int32_t count, const double P[3]) {
#if defined(__SSE2__)
    __m128d lxy = _mm_set1_pd(HUGE_VAL), lzw = lxy, hxy = _mm_set1_pd(-HUGE_VAL), hzw = hxy;
    for (const double* q = points; q < points + 4 * static_cast<std::size_t>(count); q += 4) {
        const __m128d xy = _mm_loadu_pd(q), zw = _mm_loadu_pd(q + 2);
        lxy = _mm_min_pd(xy, lxy);
        lzw = _mm_min_pd(zw, lzw);
        hxy = _mm_max_pd(xy, hxy);
        hzw = _mm_max_pd(zw, hzw);
    }
    double lo[4], hi[4];
    _mm_storeu_pd(lo, lxy);
    _mm_storeu_pd(lo + 2, lzw);
    _mm_storeu_pd(hi, hxy);
    _mm_storeu_pd(hi + 2, hzw);
#else
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const double* q = points; q < points + 4 * static_cast<std::size_t>(count); q += 4) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    }
#endif
    return box_gap_squared(lo, hi, P);
}

// ---- Bezier pieces ------------------------------------------------------------------------------

// The Bezier control points (homogeneous) of knot span s of the full vector
// (U(s) < U(s + 1), p <= s <= n - 1): point i is the blossom at U(s) taken
// p - i times and U(s + 1) taken i times, by de Boor's rounds with one
// argument each, the rounds at U(s) first. Point p - m continues the points
// left by the first m rounds at U(s) with rounds at U(s + 1): the rounds at
// U(s) are made once, each round on the same values as when every point is
// made from the start. False for a span whose knots give no weights (the
// rounds of point p, all at U(s + 1), meet every pair of knots; nothing is
// written then).
bool span_bezier(const Curve& c, int32_t s, double* out) {
    const int32_t p = c.p;
    const double a = c.U(s), b = c.U(s + 1);
    // Round r on the points d[r - 1 .. p] at x.
    auto round = [&c, s, p](double* d, int32_t r, double x) {
        for (int32_t j = p; j >= r; --j) {
            const double lo = c.U(s - p + j), hi = c.U(s + j + 1 - r);
            if (!(hi > lo)) return false;
            const double alpha = (x - lo) / (hi - lo);
            for (int k = 0; k < 4; ++k) {
                double& v = d[4 * static_cast<std::size_t>(j) + k];
                v = (1.0 - alpha) * d[4 * static_cast<std::size_t>(j - 1) + k] + alpha * v;
            }
        }
        return true;
    };
    double d[kMaxPoints], e[kMaxPoints];
    for (int32_t j = 0; j <= p; ++j) c.homogeneous(s - p + j, &d[4 * static_cast<std::size_t>(j)]);
    for (int32_t m = 0; m <= p; ++m) {
        // d holds the points after m rounds at U(s); rounds m + 1 .. p read
        // only d[m .. p].
        const std::size_t from = 4 * static_cast<std::size_t>(m), to = 4 * (static_cast<std::size_t>(p) + 1);
        std::copy(d + from, d + to, e + from);
        for (int32_t r = m + 1; r <= p; ++r)
            if (!round(e, r, b)) return false;
        for (int k = 0; k < 4; ++k)
            out[4 * static_cast<std::size_t>(p - m) + k] = e[4 * static_cast<std::size_t>(p) + k];
        if (m < p && !round(d, m + 1, a)) return false;
    }
    return true;
}

// Halves the piece b (p + 1 points) at its middle into left and right.
void halve(const double* b, int32_t p, double* left, double* right) {
    double d[kMaxPoints];
    std::copy(b, b + 4 * (static_cast<std::size_t>(p) + 1), d);
    for (int k = 0; k < 4; ++k) {
        left[k] = d[static_cast<std::size_t>(k)];
        right[4 * static_cast<std::size_t>(p) + k] = d[4 * static_cast<std::size_t>(p) + k];
    }
    for (int32_t r = 1; r <= p; ++r) {
        for (int32_t j = 0; j <= p - r; ++j)
            for (int k = 0; k < 4; ++k)
                d[4 * static_cast<std::size_t>(j) + k] =
                    0.5 * (d[4 * static_cast<std::size_t>(j) + k] + d[4 * static_cast<std::size_t>(j + 1) + k]);
        for (int k = 0; k < 4; ++k) {
            left[4 * static_cast<std::size_t>(r) + k] = d[static_cast<std::size_t>(k)];
            right[4 * static_cast<std::size_t>(p - r) + k] = d[4 * static_cast<std::size_t>(p - r) + k];
        }
    }
}

// Point, first and second derivative (d/ds) of the piece at s.
struct PiecePoint {
    double C[3], D1[3], D2[3];
};

PiecePoint piece_point(const double* b, int32_t p, double s) {
    double d[kMaxPoints];
    std::copy(b, b + 4 * (static_cast<std::size_t>(p) + 1), d);
    double h1[4] = {0, 0, 0, 0}, h2[4] = {0, 0, 0, 0};
    for (int32_t r = 1; r <= p; ++r) {
        // Before the last two rounds the three (or two) points left give the
        // second and first derivative of the homogeneous curve.
        if (r == p - 1) {
            for (int k = 0; k < 4; ++k)
                h2[k] = static_cast<double>(p) * (p - 1) * (d[8 + k] - 2.0 * d[4 + k] + d[k]);
        }
        if (r == p) {
            for (int k = 0; k < 4; ++k) h1[k] = static_cast<double>(p) * (d[4 + k] - d[k]);
        }
        for (int32_t j = 0; j <= p - r; ++j)
            for (int k = 0; k < 4; ++k)
                d[4 * static_cast<std::size_t>(j) + k] =
                    (1.0 - s) * d[4 * static_cast<std::size_t>(j) + k] + s * d[4 * static_cast<std::size_t>(j + 1) + k];
    }
    PiecePoint x;
    const double w = d[3];
    for (int k = 0; k < 3; ++k) {
        x.C[k] = d[static_cast<std::size_t>(k)] / w;
        x.D1[k] = (h1[k] - x.C[k] * h1[3]) / w;
    }
    for (int k = 0; k < 3; ++k) x.D2[k] = (h2[k] - 2.0 * x.D1[k] * h1[3] - x.C[k] * h2[3]) / w;
    return x;
}

// ---- The pieces of every span ------------------------------------------------------------------

// pcurve_sample_table::pieces holds count records of 8 doubles (start and end
// parameter, box), then count records of the Bezier points, then the boxes
// (6 doubles) of the blocks of kBlock spans, so that a scan of the spans
// passes over the blocks that lie too far.
constexpr std::size_t kPieceHead = 8;
constexpr int32_t kBlock = 4;
std::size_t piece_points_size(int32_t p) { return 4 * (static_cast<std::size_t>(p) + 1); }
std::size_t piece_record_size(int32_t p) { return kPieceHead + piece_points_size(p); }
std::size_t block_count(int32_t count) { return static_cast<std::size_t>((count + kBlock - 1) / kBlock); }
std::size_t kept_size(int32_t p, int32_t count) {
    return piece_record_size(p) * static_cast<std::size_t>(count) + 6 * block_count(count);
}

// Tables of more doubles than this keep no pieces (the spans are then made
// into pieces as they are searched).
constexpr std::size_t kMaxCachedDoubles = std::size_t{1} << 22;

// Makes the heads and Bezier points of every non-empty knot span of the
// domain into out (laid out as the table keeps them); their count, or -1
// when a span gives no Bezier points.
int32_t make_pieces(const Curve& c, std::vector<double>& out) {
    const std::size_t size = piece_points_size(c.p);
    int32_t count = 0;
    for (int32_t s = c.p; s <= c.n - 1; ++s)
        if (c.U(s + 1) > c.U(s)) ++count;
    out.assign(kept_size(c.p, count), 0.0);
    double* head = out.data();
    double* points = out.data() + kPieceHead * static_cast<std::size_t>(count);
    for (int32_t s = c.p; s <= c.n - 1; ++s) {
        if (!(c.U(s + 1) > c.U(s))) continue;
        head[0] = c.U(s);
        head[1] = c.U(s + 1);
        if (!span_bezier(c, s, points)) return -1;
        for (int k = 0; k < 3; ++k) {
            head[2 + k] = HUGE_VAL;
            head[5 + k] = -HUGE_VAL;
        }
        for (int32_t i = 0; i <= c.p; ++i) {
            const double* q = points + 4 * static_cast<std::size_t>(i);
            for (int k = 0; k < 3; ++k) {
                head[2 + k] = std::min(head[2 + k], q[k] / q[3]);
                head[5 + k] = std::max(head[5 + k], q[k] / q[3]);
            }
        }
        head += kPieceHead;
        points += size;
    }
    double* block = out.data() + piece_record_size(c.p) * static_cast<std::size_t>(count);
    for (int32_t first = 0; first < count; first += kBlock, block += 6) {
        for (int k = 0; k < 3; ++k) {
            block[k] = HUGE_VAL;
            block[3 + k] = -HUGE_VAL;
        }
        for (int32_t i = first; i < count && i < first + kBlock; ++i) {
            const double* h = out.data() + kPieceHead * static_cast<std::size_t>(i);
            for (int k = 0; k < 3; ++k) {
                block[k] = std::min(block[k], h[2 + k]);
                block[3 + k] = std::max(block[3 + k], h[5 + k]);
            }
        }
    }
    return count;
}

// The pieces kept with the curve's sample table, made there on first use;
// null when the curve has no table, is too large to keep them, or a span
// gives no Bezier points.
const double* kept_pieces(const gco_pcurve* curve, const Curve& c, int32_t* count, std::vector<double>& work) {
    pcurve_sample_table* table = curve->samples;
    if (table == nullptr) return nullptr;
    if (table->pieces != nullptr) {
        *count = table->npieces;
        return table->pieces;
    }
    const std::size_t spans = static_cast<std::size_t>(c.n - c.p);
    if (kept_size(c.p, static_cast<int32_t>(spans)) > kMaxCachedDoubles) return nullptr;
    const int32_t made = make_pieces(c, work);
    if (made < 0) return nullptr;
    auto* kept = static_cast<double*>(gco_malloc(sizeof(double) * (work.empty() ? 1 : work.size())));
    if (kept == nullptr) return nullptr;
    std::copy(work.begin(), work.end(), kept);
    table->pieces = kept;
    table->npieces = made;
    *count = made;
    return kept;
}

// ---- Working storage ---------------------------------------------------------------------------

// A piece waiting to be searched: its parameters, how often it was halved,
// and where its control points lie in the pool.
struct Piece {
    double ta, tb;
    int depth;
    std::size_t offset;
};

struct Candidate {
    double d2;   // squared distance from P to the span's box
    int32_t s;   // the span
};

// The arrays of one search, kept by each thread from call to call: the
// inversion is called often, and they reach their sizes at once.
struct Workspace {
    std::vector<double> pool, current, halves;            // control points of pieces
    std::vector<double> made;                             // pieces made for a curve's table
    std::vector<double> span_points;                      // Bezier points of a span of a curve without kept pieces
    std::vector<Piece> pieces;
    std::vector<Candidate> spans;
};

Workspace& workspace() {
    thread_local Workspace w;
    return w;
}

// ---- The sign of f on a piece -----------------------------------------------------------------

class Signs {
public:
    explicit Signs(int32_t p) : p_(p), weights_(product_weights(p)) {}

    // Bernstein coefficients of a polynomial of the sign of f on the piece b
    // (rational or not); their sign changes, zeros passed over. *first gets
    // the sign of the first coefficient that is not zero (0 when all are).
    int changes(const double* b, bool rational, const double P[3], int* first) {
        const int32_t p = p_;
        // D_i = A_i - P W_i, and the derivative's coefficients; each
        // coordinate in its own array, so that the sums over a row run over
        // adjacent values.
        for (int32_t i = 0; i <= p; ++i) {
            const double* q = b + 4 * static_cast<std::size_t>(i);
            for (int k = 0; k < 3; ++k) D_[k][i] = q[k] - P[k] * q[3];
        }
        if (!rational) {
            // g = D . A' (degree 2p - 1), A' = p (A_{i+1} - A_i); the
            // positive factor p does not change the signs and is left out.
            const int32_t top = 2 * p - 1;
            for (int32_t j = 0; j < p; ++j)
                for (int k = 0; k < 3; ++k) N_[k][j] = b[4 * (j + 1) + k] - b[4 * j + k];
            count_ = top + 1;
            for (int32_t m = 0; m < count_; ++m) g_[m] = 0.0;
            for (int32_t i = 0; i <= p; ++i) {
                const double d0 = D_[0][i], d1 = D_[1][i], d2 = D_[2][i];
                const double* w = &weights_.plain[static_cast<std::size_t>(i) * p];
                double* g = g_ + i;
                for (int32_t j = 0; j < p; ++j) g[j] += w[j] * (d0 * N_[0][j] + d1 * N_[1][j] + d2 * N_[2][j]);
            }
        } else {
            // N = A' W - A W' (degree 2p - 1), then g = D . N (degree 3p - 1).
            const int32_t mid = 2 * p - 1, top = 3 * p - 1;
            double bw[kMaxDegree + 1], bc[3][kMaxDegree + 1];
            for (int32_t j = 0; j <= p; ++j) {
                bw[j] = b[4 * j + 3];
                for (int k = 0; k < 3; ++k) bc[k][j] = b[4 * j + k];
            }
            for (int k = 0; k < 3; ++k)
                for (int32_t m = 0; m <= mid; ++m) N_[k][m] = 0.0;
            for (int32_t i = 0; i < p; ++i) {
                const double* c = &weights_.derivative[static_cast<std::size_t>(i) * (p + 1)];
                const double dw = p * (bw[i + 1] - bw[i]);
                for (int k = 0; k < 3; ++k) {
                    const double da = p * (bc[k][i + 1] - bc[k][i]);
                    const double* x = bc[k];
                    double* n = N_[k] + i;
                    for (int32_t j = 0; j <= p; ++j) n[j] += c[j] * (da * bw[j] - dw * x[j]);
                }
            }
            count_ = top + 1;
            for (int32_t m = 0; m < count_; ++m) g_[m] = 0.0;
            for (int32_t i = 0; i <= p; ++i) {
                const double d0 = D_[0][i], d1 = D_[1][i], d2 = D_[2][i];
                const double* w = &weights_.full[static_cast<std::size_t>(i) * (mid + 1)];
                double* g = g_ + i;
                for (int32_t j = 0; j <= mid; ++j) {
                    double dot = 0.0;
                    dot += d0 * N_[0][j];
                    dot += d1 * N_[1][j];
                    dot += d2 * N_[2][j];
                    g[j] += w[j] * dot;
                }
            }
        }
        double largest = 0.0;
        for (int32_t m = 0; m < count_; ++m) largest = std::max(largest, std::fabs(g_[m]));
        const double zero = kZeroCoefficient * largest;
        int count = 0, sign = 0;
        *first = 0;
        for (int32_t m = 0; m < count_; ++m) {
            const double v = g_[m];
            if (!(std::fabs(v) > zero)) continue;
            const int s = v > 0.0 ? 1 : -1;
            if (sign != 0 && s != sign) ++count;
            if (*first == 0) *first = s;
            sign = s;
        }
        return count;
    }

    // Where the coefficients first change sign, as a fraction of the
    // polynomial's span: a start for the root search.
    double first_change() const {
        int sign = 0;
        for (int32_t m = 0; m < count_; ++m) {
            const int s = g_[m] > 0.0 ? 1 : (g_[m] < 0.0 ? -1 : 0);
            if (s == 0) continue;
            if (sign != 0 && s != sign) return (static_cast<double>(m) - 0.5) / static_cast<double>(count_ - 1);
            sign = s;
        }
        return 0.5;
    }

private:
    int32_t p_;
    const ProductWeights& weights_;
    double D_[3][kMaxDegree + 1];   // A_i - P W_i, by coordinate
    double N_[3][2 * kMaxDegree];   // A' W - A W', or A's differences on a polynomial piece, by coordinate
    double g_[3 * kMaxDegree];         // the coefficients
    int32_t count_ = 0;                // coefficients in g_
};

// ---- The root of f on a piece ---------------------------------------------------------------

// The distance along the curve below which the rounding of f hides the foot
// on the piece b: rounding_floor of the largest coordinate of its points and
// of P.
double rounding_reach(const double* b, int32_t p, const double P[3]) {
    double largest = std::max({std::fabs(P[0]), std::fabs(P[1]), std::fabs(P[2])});
    for (int32_t i = 0; i <= p; ++i) {
        const double* q = b + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) largest = std::max(largest, std::fabs(q[k] / q[3]));
    }
    return rounding_floor(largest);
}

// The parameter s of the one interior foot of the piece b (f < 0 at 0, > 0
// at 1): Newton steps on f, bisection when a step leaves the bracket. The
// foot asked is on the normal to within along, or within what the rounding
// of f can resolve when that is coarser.
double piece_foot(const double* b, int32_t p, const double P[3], double start, double along) {
    along = std::max(along, rounding_reach(b, p, P));
    double lo = 0.0, hi = 1.0, s = start;
    for (int step = 0; step < kRootSteps; ++step) {
        const PiecePoint x = piece_point(b, p, s);
        double v[3], f = 0.0, w = 0.0, curvature = 0.0;
        for (int k = 0; k < 3; ++k) {
            v[k] = x.C[k] - P[k];
            f += v[k] * x.D1[k];
            w += x.D1[k] * x.D1[k];
            curvature += v[k] * x.D2[k];
        }
        if (!std::isfinite(f)) return s;
        // Stop when the foot is on the normal to within the accuracy asked.
        if (w > 0.0 && std::fabs(f) <= along * std::sqrt(w)) return s;
        if (f < 0.0) {
            lo = s;
        } else {
            hi = s;
        }
        const double slope = w + curvature;
        double next = slope > 0.0 ? s - f / slope : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (hi - lo <= 4.0 * std::numeric_limits<double>::epsilon()) return next;
        s = next;
    }
    return s;
}

// ---- Branch and bound ---------------------------------------------------------------------------

struct Best {
    double d = HUGE_VAL;   // distance
    double t = 0.0;        // parameter
    bool found = false;    // nearer than the bound by more than the margin
};

class Search {
public:
    Search(const Curve& c, const double P[3], double margin, double tol, double known_t, Workspace& w)
        : c_(c), margin_(margin), tol_(tol), known_t_(known_t), signs_(c.p), w_(w) {
        for (int k = 0; k < 3; ++k) P_[k] = P[k];
    }

    void set_bound(double d) { best_.d = d; }
    const Best& best() const { return best_; }

    // Searches the knot span over ta .. tb with the Bezier points bezier.
    // box_d2 is the squared distance from P to the box of those points.
    void span(double ta, double tb, const double* bezier, double box_d2) {
        const std::size_t size = 4 * (static_cast<std::size_t>(c_.p) + 1);
        w_.pool.clear();
        w_.pieces.clear();
        search_piece(Piece{ta, tb, 0, 0}, bezier, box_d2);
        while (!w_.pieces.empty()) {
            const Piece piece = w_.pieces.back();
            w_.pieces.pop_back();
            w_.current.assign(w_.pool.begin() + static_cast<std::ptrdiff_t>(piece.offset),
                              w_.pool.begin() + static_cast<std::ptrdiff_t>(piece.offset + size));
            w_.pool.resize(piece.offset);
            search_piece(piece, w_.current.data(), box_distance_squared(w_.current.data(), c_.p + 1, P_));
        }
    }

private:
    // Keeps the curve point x at parameter t when it is nearer than the best.
    void keep(const double x[3], double t) {
        const double reach = best_.d - margin_;
        const double d2 = (x[0] - P_[0]) * (x[0] - P_[0]) + (x[1] - P_[1]) * (x[1] - P_[1]) +
                          (x[2] - P_[2]) * (x[2] - P_[2]);
        if (reach > 0.0 && d2 < reach * reach) {
            best_.d = std::sqrt(d2);
            best_.t = t;
            best_.found = true;
        }
    }

    // The point of the piece at s: kept when nearer than the best.
    void consider(const double* b, const Piece& piece, double s) {
        const PiecePoint x = piece_point(b, c_.p, s);
        keep(x.C, piece.ta + s * (piece.tb - piece.ta));
    }

    // The ends of the piece: its first and last control points.
    void consider_ends(const double* b, const Piece& piece) {
        const int32_t p = c_.p;
        const double first[3] = {b[0] / b[3], b[1] / b[3], b[2] / b[3]};
        const double* q = b + 4 * static_cast<std::size_t>(p);
        const double last[3] = {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
        keep(first, piece.ta);
        keep(last, piece.tb);
    }

    // The one interior foot of a piece (f from - to +). On the piece of the
    // known foot the search starts there, and a known foot on the normal to
    // within 0.1 tol (as the inversion leaves its feet) is that foot.
    void piece_foot_of(const double* b, const Piece& piece) {
        const int32_t p = c_.p;
        const bool known = known_t_ >= piece.ta && known_t_ <= piece.tb;
        if (known) {
            const double s = (known_t_ - piece.ta) / (piece.tb - piece.ta);
            const PiecePoint x = piece_point(b, p, s);
            double f = 0.0, w = 0.0;
            for (int k = 0; k < 3; ++k) {
                f += (x.C[k] - P_[k]) * x.D1[k];
                w += x.D1[k] * x.D1[k];
            }
            if (std::fabs(f) <= kKnownFraction * tol_ * std::sqrt(w)) return;
            consider(b, piece, piece_foot(b, p, P_, s, kRootFraction * tol_));
            return;
        }
        consider(b, piece, piece_foot(b, p, P_, signs_.first_change(), kRootFraction * tol_));
    }

    // Searches the piece with the Bezier points b, whose box lies box_d2
    // (squared) from P.
    void search_piece(const Piece& piece, const double* b, double box_d2) {
        const int32_t p = c_.p;
        const double reach = best_.d - margin_;
        if (!(reach > 0.0) || !(box_d2 < reach * reach)) return;
        int first = 0;
        const int changes = signs_.changes(b, c_.rational, P_, &first);
        if (changes == 1 && first < 0) {
            piece_foot_of(b, piece);   // the one interior foot is the piece's nearest point
            return;
        }
        // The ends are curve points: the nearest point of a monotone piece,
        // or of one with a farthest point inside; else they tighten the bound.
        consider_ends(b, piece);
        if (changes <= 1) return;
        const double mid = 0.5 * (piece.ta + piece.tb);
        if (piece.depth >= kMaxDepth || !(mid > piece.ta && mid < piece.tb)) {
            consider(b, piece, 0.5);
            return;
        }
        // Both halves, the nearer searched first: pushed last, its points
        // last in the pool (a piece's points are dropped from the pool when
        // it is taken).
        const std::size_t size = 4 * (static_cast<std::size_t>(p) + 1);
        w_.halves.resize(2 * size);
        halve(b, p, w_.halves.data(), w_.halves.data() + size);
        const double dl = box_distance_squared(w_.halves.data(), p + 1, P_);
        const double dr = box_distance_squared(w_.halves.data() + size, p + 1, P_);
        const bool left_first = dl <= dr;
        const std::size_t at = w_.pool.size();
        const double* later = w_.halves.data() + (left_first ? size : 0);
        const double* sooner = w_.halves.data() + (left_first ? 0 : size);
        w_.pool.insert(w_.pool.end(), later, later + size);
        w_.pool.insert(w_.pool.end(), sooner, sooner + size);
        const Piece left{piece.ta, mid, piece.depth + 1, 0}, right{mid, piece.tb, piece.depth + 1, 0};
        Piece pushed_first = left_first ? right : left, pushed_last = left_first ? left : right;
        pushed_first.offset = at;
        pushed_last.offset = at + size;
        w_.pieces.push_back(pushed_first);
        w_.pieces.push_back(pushed_last);
    }

    const Curve& c_;
    double P_[3];
    double margin_, tol_, known_t_;
    Signs signs_;
    Workspace& w_;
    Best best_;
};

}  // namespace

// ---- Entry point ----------------------------------------------------------------------------------

int nearer_pcurve_foot(const gco_pcurve* curve, const double P[3], double bound, double known_t, double margin,
                       double tol, double foot[3], double* t, double* dist) {
    if (P == nullptr || foot == nullptr || t == nullptr || dist == nullptr || !(margin >= 0.0) || !(tol > 0.0))
        return -1;
    Curve c;
    if (!read_curve(curve, c)) return -1;
    const double Q[3] = {P[0] - curve->origin[0], P[1] - curve->origin[1], P[2] - curve->origin[2]};
    if (!std::isfinite(Q[0]) || !std::isfinite(Q[1]) || !std::isfinite(Q[2])) return -1;

    // The spans of the domain that could hold a nearer point, nearest first:
    // a span lies in the box of its Bezier points, and in the box of its
    // p + 1 control points when its pieces are not kept.
    const double reach = bound - margin;
    if (!(reach > 0.0)) return 0;
    Workspace& w = workspace();
    int32_t count = 0;
    const double* kept = kept_pieces(curve, c, &count, w.made);
    const std::size_t size = piece_points_size(c.p);
    w.spans.clear();
    if (kept != nullptr) {
        const double* block = kept + piece_record_size(c.p) * static_cast<std::size_t>(count);
        for (int32_t first = 0; first < count; first += kBlock, block += 6) {
            if (!(box_gap_squared(block, block + 3, Q) < reach * reach)) continue;
            for (int32_t k = first; k < count && k < first + kBlock; ++k) {
                const double* head = kept + kPieceHead * static_cast<std::size_t>(k);
                const double d2 = box_gap_squared(head + 2, head + 5, Q);
                if (d2 < reach * reach) w.spans.push_back(Candidate{d2, k});
            }
        }
    } else {
        // Room for every span, then the candidates in span order.
        w.spans.resize(static_cast<std::size_t>(c.n - c.p));
        std::size_t used = 0;
        for (int32_t s = c.p; s <= c.n - 1; ++s) {
            if (!(c.U(s + 1) > c.U(s))) continue;
            const double d2 =
                control_box_distance_squared(c.points + 4 * static_cast<std::size_t>(s - c.p), c.p + 1, Q);
            if (d2 < reach * reach) w.spans[used++] = Candidate{d2, s};
        }
        w.spans.resize(used);
    }
    std::sort(w.spans.begin(), w.spans.end(), [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });

    Search search(c, Q, margin, tol, known_t, w);
    search.set_bound(bound);
    std::vector<double>& bezier = w.span_points;
    for (const Candidate& candidate : w.spans) {
        const double r = search.best().d - margin;
        if (!(r > 0.0) || !(candidate.d2 < r * r)) break;
        if (kept != nullptr) {
            const double* head = kept + kPieceHead * static_cast<std::size_t>(candidate.s);
            const double* points =
                kept + kPieceHead * static_cast<std::size_t>(count) + size * static_cast<std::size_t>(candidate.s);
            search.span(head[0], head[1], points, candidate.d2);
        } else {
            bezier.resize(4 * (static_cast<std::size_t>(c.p) + 1));
            if (!span_bezier(c, candidate.s, bezier.data())) return -1;
            search.span(c.U(candidate.s), c.U(candidate.s + 1), bezier.data(),
                        box_distance_squared(bezier.data(), c.p + 1, Q));
        }
    }
    const Best& best = search.best();
    if (!best.found) return 0;
    // The foot as the inversion's evaluator gives it; it must be nearer
    // there too (pieces kept from before a change of the curve that did not
    // drop its table would not be).
    double out[3];
    if (eval_nurbs_pcurve(curve, 1, &best.t, 0, out) != 0) return -1;
    const double d = std::sqrt((out[0] - P[0]) * (out[0] - P[0]) + (out[1] - P[1]) * (out[1] - P[1]) +
                               (out[2] - P[2]) * (out[2] - P[2]));
    if (!(d < bound - margin)) return 0;
    for (int k = 0; k < 3; ++k) foot[k] = out[k];
    *t = best.t;
    *dist = d;
    return 1;
}
