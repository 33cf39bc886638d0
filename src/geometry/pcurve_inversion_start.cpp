// Start of the point inversion onto a pcurve (see pcurve_inversion_start.h).
//
// Sections, in order: small helpers; the refinement inside one table span; the
// start search (coarse length, start of the curve, scan of the spans with the
// corner refinement, end of the curve, nothing found).
#include "geometry/pcurve_inversion_start.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "gco/objects/pcurve.h"
#include "geometry/curve_inversion_support.h"
#include "math/geometry_tolerances.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_sample_table.h"
#include "math/vector_math.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_projection_helpers.h"

// The scan over quiet spans takes four at a time where the processor has
// AVX2 (checked when first needed); elsewhere, and with other compilers, one
// at a time. Both give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KW_QUIET_SCAN_AVX2 1
#else
#define KW_QUIET_SCAN_AVX2 0
#endif

namespace {

constexpr double kNear = geom_tol::inversion_near_squared;
// A start tangent with |T|^2 below this takes no tangential step when |g| is
// at least |T|^2.
constexpr double kStartMinTangent = 1e-6;
// At a sample or the end: |T|^2 below this and at most kTinyTangentRatio of |g|
// takes no tangential step.
constexpr double kMinTangent = 1e-10;
constexpr double kTinyTangentRatio = 1e-4;
// Coarse length: one step in this many samples (from 10 samples on).
constexpr int32_t kCoarseParts = 5;
// lim = kNearLengthFraction L^2: "near" points also lie within a tenth of L.
constexpr double kNearLengthFraction = 0.01;
// Corner refinement only while the best squared distance exceeds this.
constexpr double kCornerMinBest = 0.01;
// refine_foot_in_sample_span: tangent lengths differing more than tenfold.
constexpr double kUnevenTangents = 10.0;
constexpr double kUnevenProbe = 0.001;
constexpr int kRefineSteps = 4;
constexpr double kRefineEarlyStop = 0.01;

sample_list_view table_view(const gco_pcurve* curve) {
    sample_list_view v;
    const pcurve_sample_table* table = curve->samples;
    if (table != nullptr && table->sample_params != nullptr && table->samples != nullptr) {
        v.n = table->nsamples;
        v.u = table->sample_params;
        v.records = table->samples;
    }
    return v;
}

// S + (g / w) T with the parameter u + g / w and the distance to P: the foot on
// the tangent line at a sample.
void step_along_tangent(const double S[3], const double T[3], double u, double g, double w, const double P[3],
                        double foot[3], double* t, double* dist) {
    const double s = g / w;
    for (int c = 0; c < 3; ++c) foot[c] = S[c] + s * T[c];
    *t = u + s;
    *dist = std::sqrt(squared_distance(foot, P));
}

// Distance from the meeting point of the tangent lines at samples j - 1 and j
// to the chord between them; -1 when the tangent lines are parallel.
double tangent_meet_height(const sample_list_view& v, int32_t j) {
    double t1 = 0.0, t2 = 0.0, meet[3];
    if (line_intersection_3d(v.S(j - 1), v.T(j - 1), v.S(j), v.T(j), &t1, &t2, meet) != 1) return -1.0;
    double foot[3], f = 0.0, d = 0.0;
    if (closest_point_on_segment_clamped(v.S(j - 1), v.S(j), meet, 3, foot, &f, &d) != 0) return -1.0;
    return d;
}

// The scan of the spans passes over span i (samples i - 1, i) when nothing
// can be recorded in it: |g_i| at least tol, no change of g from + to -, and
// P not projecting inside the chord (c1 = (P - S_(i-1)) . (S_i - S_(i-1)) and
// c2 = (P - S_i) . (S_(i-1) - S_i) not both positive). scan_quiet_spans
// passes over the spans from i on while they are quiet, up to span `stop`
// (exclusive), and returns the first that is not (stop when all are), with
// *g_prev the g of the sample before it. Every value is computed as the scan
// computes it, so the spans passed over are exactly those in which the scan
// does nothing.
inline __attribute__((always_inline)) int32_t scan_quiet_spans(const double* records, int32_t i, int32_t stop,
                                                              const double P[3], double tol, double* g_prev) {
    const double p0 = P[0], p1 = P[1], p2 = P[2];
    const double* A = records + 6 * static_cast<std::size_t>(i - 1);
    double a0 = p0 - A[0], a1 = p1 - A[1], a2 = p2 - A[2];
    double gp = *g_prev;
    for (; i < stop; ++i) {
        const double* B = records + 6 * static_cast<std::size_t>(i);
        const double b0 = p0 - B[0], b1 = p1 - B[1], b2 = p2 - B[2];
        const double g = b0 * B[3] + b1 * B[4] + b2 * B[5];
        if (std::fabs(g) < tol || (gp > 0.0 && g < 0.0)) break;
        const double e0 = B[0] - A[0], e1 = B[1] - A[1], e2 = B[2] - A[2];
        const double c1 = a0 * e0 + a1 * e1 + a2 * e2;
        if (c1 > 0.0 && -(b0 * e0 + b1 * e1 + b2 * e2) > 0.0) break;
        gp = g;
        a0 = b0;
        a1 = b1;
        a2 = b2;
        A = B;
    }
    *g_prev = gp;
    return i;
}

#if KW_QUIET_SCAN_AVX2
// scan_quiet_spans four spans at a time, with the same operations in the same
// order per span (no fused multiply-add: the target adds AVX2 alone), so the
// same spans are passed over. Starts at span i >= 1 with *g_prev the g the
// scan holds for sample i - 1; stops before the last spans up to `stop` that
// do not fill four, returning the first span not passed over or the first of
// those left over, *g_prev the g of the sample before it.
__attribute__((target("avx2"))) int32_t scan_quiet_spans_avx2(const double* records, int32_t i, int32_t stop,
                                                              const double P[3], double tol, double* g_prev) {
    const __m256d px = _mm256_set1_pd(P[0]), py = _mm256_set1_pd(P[1]), pz = _mm256_set1_pd(P[2]);
    const __m256d vtol = _mm256_set1_pd(tol), zero = _mm256_setzero_pd();
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    // The samples before the four of a block in lane 0 (the other lanes are
    // filled from the block itself).
    const double* first = records + 6 * static_cast<std::size_t>(i - 1);
    __m256d carry_x = _mm256_set1_pd(first[0]), carry_y = _mm256_set1_pd(first[1]), carry_z = _mm256_set1_pd(first[2]);
    __m256d carry_g = _mm256_set1_pd(*g_prev);
    for (; i + 4 <= stop; i += 4) {
        // Samples i .. i + 3 (6 doubles each: point, tangent) into one lane each.
        const double* R = records + 6 * static_cast<std::size_t>(i);
        const __m256d r0 = _mm256_loadu2_m128d(R + 12, R), r1 = _mm256_loadu2_m128d(R + 18, R + 6);
        const __m256d r2 = _mm256_loadu2_m128d(R + 14, R + 2), r3 = _mm256_loadu2_m128d(R + 20, R + 8);
        const __m256d r4 = _mm256_loadu2_m128d(R + 16, R + 4), r5 = _mm256_loadu2_m128d(R + 22, R + 10);
        const __m256d bx = _mm256_unpacklo_pd(r0, r1), by = _mm256_unpackhi_pd(r0, r1);
        const __m256d bz = _mm256_unpacklo_pd(r2, r3), tx = _mm256_unpackhi_pd(r2, r3);
        const __m256d ty = _mm256_unpacklo_pd(r4, r5), tz = _mm256_unpackhi_pd(r4, r5);
        // The points before them: lanes moved up by one, lane 0 carried over.
        const __m256d up_x = _mm256_permute4x64_pd(bx, _MM_SHUFFLE(2, 1, 0, 3));
        const __m256d up_y = _mm256_permute4x64_pd(by, _MM_SHUFFLE(2, 1, 0, 3));
        const __m256d up_z = _mm256_permute4x64_pd(bz, _MM_SHUFFLE(2, 1, 0, 3));
        const __m256d ax = _mm256_blend_pd(up_x, carry_x, 1), ay = _mm256_blend_pd(up_y, carry_y, 1);
        const __m256d az = _mm256_blend_pd(up_z, carry_z, 1);
        // g = (P - B) . T
        const __m256d b0 = _mm256_sub_pd(px, bx), b1 = _mm256_sub_pd(py, by), b2 = _mm256_sub_pd(pz, bz);
        const __m256d g = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b0, tx), _mm256_mul_pd(b1, ty)),
                                        _mm256_mul_pd(b2, tz));
        const __m256d up_g = _mm256_permute4x64_pd(g, _MM_SHUFFLE(2, 1, 0, 3));
        const __m256d gp = _mm256_blend_pd(up_g, carry_g, 1);
        // c1 = (P - A) . (B - A); c2 > 0 is (P - B) . (B - A) < 0.
        const __m256d a0 = _mm256_sub_pd(px, ax), a1 = _mm256_sub_pd(py, ay), a2 = _mm256_sub_pd(pz, az);
        const __m256d e0 = _mm256_sub_pd(bx, ax), e1 = _mm256_sub_pd(by, ay), e2 = _mm256_sub_pd(bz, az);
        const __m256d c1 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a0, e0), _mm256_mul_pd(a1, e1)),
                                         _mm256_mul_pd(a2, e2));
        const __m256d be = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b0, e0), _mm256_mul_pd(b1, e1)),
                                         _mm256_mul_pd(b2, e2));
        const __m256d small = _mm256_cmp_pd(_mm256_and_pd(g, magnitude), vtol, _CMP_LT_OQ);
        const __m256d turn = _mm256_and_pd(_mm256_cmp_pd(gp, zero, _CMP_GT_OQ), _mm256_cmp_pd(g, zero, _CMP_LT_OQ));
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(c1, zero, _CMP_GT_OQ), _mm256_cmp_pd(be, zero, _CMP_LT_OQ));
        const int open = _mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(small, turn), inside));
        if (open != 0) {
            const int lane = __builtin_ctz(static_cast<unsigned>(open));
            alignas(32) double before[4];
            _mm256_store_pd(before, gp);
            *g_prev = before[lane];
            return i + lane;
        }
        carry_x = up_x;
        carry_y = up_y;
        carry_z = up_z;
        carry_g = up_g;
    }
    *g_prev = _mm256_cvtsd_f64(carry_g);
    return i;
}

// Whether the processor lets the scan take four spans at a time (asked once).
bool quiet_scan_avx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// pcurve_start_scan_wide's setting.
std::atomic<bool> scan_wide{true};

// The first span from i to `stop` (exclusive) that is not passed over (stop
// when none), with *g_prev the g of the sample before it (see
// scan_quiet_spans). `first` tells whether the scan is likely to stop at
// span i: then that span is taken alone first.
int32_t scan_spans(const double* records, int32_t i, int32_t stop, const double P[3], double tol, double* g_prev,
                   bool first) {
#if KW_QUIET_SCAN_AVX2
    // The spans left over after the blocks of four one at a time (a span
    // found open near the end is found open there again at once).
    if (stop - i >= (first ? 5 : 4) && quiet_scan_avx2() && scan_wide.load(std::memory_order_relaxed)) {
        if (first) {
            const int32_t j = scan_quiet_spans(records, i, i + 1, P, tol, g_prev);
            if (j == i) return j;
            i = j;
        }
        i = scan_quiet_spans_avx2(records, i, stop, P, tol, g_prev);
        if (i + 4 <= stop) return i;
    }
#else
    (void)first;
#endif
    return scan_quiet_spans(records, i, stop, P, tol, g_prev);
}

// ---- Blocks of spans passed over at once ------------------------------------------------------

// The spans 1 + 8 b .. 8 + 8 b make block b (samples 8 b .. 8 + 8 b). Block
// bounds (pcurve_scan_blocks): a head of kBlocksHead doubles (the sample
// count, the coarse length, the block count), then kBlockSize doubles per
// block:
//   for each coordinate k, the least and largest T_ik of its tangents
//   (i = 1 .. 8) and the least and largest E_ik of its chords
//   E_i = S_i - S_(i-1) (4 doubles each, at kRanges + 4 k);
//   at kCentre the centre C of its nine points and the largest magnitude of
//   a coordinate of them;
//   at kDots the largest (S_i - C) . T_i, the least (S_i - C) . T_i, the
//   largest (S_i - C) . E_i and the least (S_(i-1) - C) . E_i;
//   at kSizes the largest magnitude of a coordinate of the tangents (twice)
//   and of the chords (twice).
// With Q = P - C, each span's g = (P - S_i) . T_i = Q . T_i - (S_i - C) . T_i
// lies between the sums over the coordinates of the least and of the
// largest of Q_k min T_k and Q_k max T_k, less the largest and the least
// (S_i - C) . T_i; likewise (P - S_i) . E_i and (P - S_(i-1)) . E_i.
constexpr int32_t kBlockSpans = 8;
constexpr int32_t kBlocksHead = 4;
constexpr int32_t kBlockSize = 24;
constexpr int32_t kRanges = 0, kCentre = 12, kDots = 16, kSizes = 20;
// The bounds must hold for the scan's values as rounded: this fraction of
// the size of the terms (far above the rounding of the scan and of the
// bounds themselves) is kept as a margin.
constexpr double kBlockMargin = 1e-10;

// Coarse length of the table over every s-th sample (the start search's
// "near" limit comes from it).
double coarse_length(const sample_list_view& v) {
    const int32_t n = v.n;
    const int32_t s = n >= 10 ? n / kCoarseParts : 1;
    double L = 0.0;
    int32_t last = 0;
    for (int32_t i = s; i < n; i += s) {
        L += std::sqrt(squared_distance(v.S(i - s), v.S(i)));
        last = i;
    }
    if (last != n - 1) L += std::sqrt(squared_distance(v.S(last), v.S(n - 1)));
    return L;
}

// The bounds of block b of the table (see above).
void make_block(const sample_list_view& v, int32_t b, double* out) {
    const int32_t i0 = 1 + kBlockSpans * b;
    double C[3] = {0, 0, 0};
    for (int32_t i = i0 - 1; i < i0 + kBlockSpans; ++i)
        for (int k = 0; k < 3; ++k) C[k] += v.S(i)[k];
    for (int k = 0; k < 3; ++k) C[k] /= kBlockSpans + 1;
    double* ranges = out + kRanges;
    for (int k = 0; k < 3; ++k) {
        ranges[4 * k] = ranges[4 * k + 2] = HUGE_VAL;
        ranges[4 * k + 1] = ranges[4 * k + 3] = -HUGE_VAL;
    }
    double sabs = 0.0, tabs = 0.0, eabs = 0.0;
    double glo = HUGE_VAL, ghi = -HUGE_VAL, bhi = -HUGE_VAL, alo = HUGE_VAL;
    bool finite = true;
    for (int32_t i = i0 - 1; i < i0 + kBlockSpans; ++i)
        for (int k = 0; k < 3; ++k) {
            sabs = std::fmax(sabs, std::fabs(v.S(i)[k]));
            finite = finite && std::isfinite(v.S(i)[k]) && std::isfinite(v.T(i)[k]);
        }
    for (int32_t i = i0; i < i0 + kBlockSpans; ++i) {
        const double* S = v.S(i);
        const double* A = v.S(i - 1);
        const double* T = v.T(i);
        const double e[3] = {S[0] - A[0], S[1] - A[1], S[2] - A[2]};
        const double s[3] = {S[0] - C[0], S[1] - C[1], S[2] - C[2]};
        const double a[3] = {A[0] - C[0], A[1] - C[1], A[2] - C[2]};
        for (int k = 0; k < 3; ++k) {
            ranges[4 * k] = std::fmin(ranges[4 * k], T[k]);
            ranges[4 * k + 1] = std::fmax(ranges[4 * k + 1], T[k]);
            ranges[4 * k + 2] = std::fmin(ranges[4 * k + 2], e[k]);
            ranges[4 * k + 3] = std::fmax(ranges[4 * k + 3], e[k]);
            tabs = std::fmax(tabs, std::fabs(T[k]));
            eabs = std::fmax(eabs, std::fabs(e[k]));
        }
        glo = std::fmin(glo, dot3(s, T));
        ghi = std::fmax(ghi, dot3(s, T));
        bhi = std::fmax(bhi, dot3(s, e));
        alo = std::fmin(alo, dot3(a, e));
    }
    for (int k = 0; k < 3; ++k) out[kCentre + k] = C[k];
    out[kCentre + 3] = sabs;
    out[kDots] = ghi;
    out[kDots + 1] = glo;
    out[kDots + 2] = bhi;
    out[kDots + 3] = alo;
    out[kSizes] = out[kSizes + 1] = tabs;
    out[kSizes + 2] = out[kSizes + 3] = eabs;
    // A block of values that are not all numbers is never passed over.
    if (!finite) out[kCentre] = std::numeric_limits<double>::quiet_NaN();
}

// Whether every span of block b is quiet for P, so that the scan does
// nothing in it: g above tol and P beyond the far end of every chord, or g
// below -tol, P before the near end of every chord and the g the scan holds
// before the block's first span (gp) not positive. tpos is tol when positive,
// else 0; pabs the largest magnitude of a coordinate of P. A comparison with
// a value that is not a number passes nothing over (P not finite makes the
// margin infinite or not a number).
bool block_quiet(const double* b, const double P[3], double tpos, double pabs, double gp) {
    // Lanes: least and largest g, least (P - S_i) . E_i, largest
    // (P - S_(i-1)) . E_i.
    double lane[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        const double q = P[k] - b[kCentre + k];
        const double* r = b + kRanges + 4 * k;
        const double t1 = q * r[0], t2 = q * r[1], e1 = q * r[2], e2 = q * r[3];
        lane[0] += std::min(t1, t2);
        lane[1] += std::max(t1, t2);
        lane[2] += std::min(e1, e2);
        lane[3] += std::max(e1, e2);
    }
    const double m = kBlockMargin * (pabs + b[kCentre + 3]);
    const double mg = m * b[kSizes], me = m * b[kSizes + 2];
    if (lane[0] - b[kDots] > tpos + mg && lane[2] - b[kDots + 2] > me) return true;
    return !(gp > 0.0) && lane[1] - b[kDots + 1] < -(tpos + mg) && lane[3] - b[kDots + 3] < -me;
}

#if KW_QUIET_SCAN_AVX2
// block_quiet on four lanes at once (the bounds are rounded otherwise, well
// within the margin).
__attribute__((target("avx2"))) bool block_quiet_avx2(const double* b, const double P[3], double tpos, double pabs,
                                                      double gp) {
    const __m256d q = _mm256_sub_pd(_mm256_setr_pd(P[0], P[1], P[2], 0.0), _mm256_loadu_pd(b + kCentre));
    __m256d sum = _mm256_setzero_pd();
    const __m256d qs[3] = {_mm256_permute4x64_pd(q, 0x00), _mm256_permute4x64_pd(q, 0x55),
                           _mm256_permute4x64_pd(q, 0xaa)};
    for (int k = 0; k < 3; ++k) {
        const __m256d p = _mm256_mul_pd(qs[k], _mm256_loadu_pd(b + kRanges + 4 * k));
        const __m256d swapped = _mm256_permute_pd(p, 0x5);
        sum = _mm256_add_pd(sum, _mm256_blend_pd(_mm256_min_pd(p, swapped), _mm256_max_pd(p, swapped), 0xa));
    }
    // Lanes 1 and 3 negated: every lane must exceed its threshold.
    const __m256d sign = _mm256_setr_pd(1.0, -1.0, 1.0, -1.0);
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(sum, _mm256_loadu_pd(b + kDots)), sign);
    const double m = kBlockMargin * (pabs + b[kCentre + 3]);
    const __m256d threshold =
        _mm256_add_pd(_mm256_setr_pd(tpos, tpos, 0.0, 0.0), _mm256_mul_pd(_mm256_set1_pd(m), _mm256_loadu_pd(b + kSizes)));
    const int above = _mm256_movemask_pd(_mm256_cmp_pd(x, threshold, _CMP_GT_OQ));
    return (above & 0x5) == 0x5 || ((above & 0xa) == 0xa && !(gp > 0.0));
}
#endif

// The next span not passed over from i on (n when none), as scan_spans from
// i to n, passing over at once the blocks found quiet; Wide: four spans at a
// time (only inside a function for AVX2).
template <bool Wide>
__attribute__((always_inline)) inline int32_t spans_in_blocks(const double* records, const double* blocks, int32_t i,
                                                              int32_t n, const double P[3], double tol,
                                                              double* g_prev) {
    const int32_t nblocks = static_cast<int32_t>(blocks[2]);
    const double tpos = tol > 0.0 ? tol : 0.0;
    // (A coordinate that is not a number leaves every block to the scan.)
    const double pabs = std::max(std::fabs(P[0]), std::max(std::fabs(P[1]), std::fabs(P[2])));
    bool first = true;
    while (i < n) {
        const int32_t b = static_cast<int32_t>(static_cast<uint32_t>(i - 1) / kBlockSpans);   // i >= 1
        int32_t stop = n;
        if (b < nblocks) {
            const int32_t start = 1 + kBlockSpans * b;
            stop = start + kBlockSpans;
            const double* block = blocks + kBlocksHead + kBlockSize * static_cast<std::size_t>(b);
            bool quiet = false;
            if (i == start) {
#if KW_QUIET_SCAN_AVX2
                if (Wide) quiet = block_quiet_avx2(block, P, tpos, pabs, *g_prev);
#endif
                if (!Wide) quiet = block_quiet(block, P, tpos, pabs, *g_prev);
            }
            if (quiet) {
                // The g of the block's last sample, as the scan computes it.
                const double* B = records + 6 * static_cast<std::size_t>(stop - 1);
                const double b0 = P[0] - B[0], b1 = P[1] - B[1], b2 = P[2] - B[2];
                *g_prev = b0 * B[3] + b1 * B[4] + b2 * B[5];
                i = stop;
                first = false;
                continue;
            }
        }
        int32_t j = i;
#if KW_QUIET_SCAN_AVX2
        if (Wide) {
            // The first span of the search alone (it often stops there),
            // then four at a time, the spans left over one at a time.
            if (first) j = scan_quiet_spans(records, i, i + 1, P, tol, g_prev);
            if (first && j == i) return j;
            j = scan_quiet_spans_avx2(records, j, stop, P, tol, g_prev);
            if (j + 4 <= stop) return j;
        }
#endif
        j = scan_quiet_spans(records, j, stop, P, tol, g_prev);
        if (j < stop) return j;
        i = stop;
        first = false;
    }
    return n;
}

#if KW_QUIET_SCAN_AVX2
__attribute__((target("avx2"))) int32_t spans_in_blocks_avx2(const double* records, const double* blocks, int32_t i,
                                                             int32_t n, const double P[3], double tol,
                                                             double* g_prev) {
    return spans_in_blocks<true>(records, blocks, i, n, P, tol, g_prev);
}
#endif

// spans_in_blocks, four spans at a time where the processor allows.
int32_t next_open_span_in_blocks(const double* records, const double* blocks, int32_t i, int32_t n,
                                 const double P[3], double tol, double* g_prev) {
#if KW_QUIET_SCAN_AVX2
    if (quiet_scan_avx2() && scan_wide.load(std::memory_order_relaxed))
        return spans_in_blocks_avx2(records, blocks, i, n, P, tol, g_prev);
#endif
    return spans_in_blocks<false>(records, blocks, i, n, P, tol, g_prev);
}

}  // namespace

int pcurve_start_scan_wide(int wide) {
    return scan_wide.exchange(wide != 0) ? 1 : 0;
}

// ---- Refinement inside one table span ------------------------------------------------------

int refine_foot_in_sample_span(gco_pcurve* curve, const double P[3], int32_t j, double foot[3], double* t,
                               double* dist) {
    if (curve == nullptr || P == nullptr || foot == nullptr || t == nullptr || dist == nullptr) return -1;
    const sample_list_view v = table_view(curve);
    if (j < 1 || j >= v.n) return -1;
    const double r = *dist;
    double ta = v.u[j - 1], tb = v.u[j];
    double ga = v.g(P, j - 1), gb = v.g(P, j);
    double na = v.tangent_squared(j - 1), nb = v.tangent_squared(j);
    const bool uneven = na > kUnevenTangents * nb || nb > kUnevenTangents * na;
    curve_point x;
    if (uneven) {
        const double probe = tb - kUnevenProbe * (tb - ta);
        if (eval_pcurve_point(curve, probe, x) != 0) return -1;
        const double gp = foot_offset(P, x.C, x.T);
        if (gp < 0.0) {
            tb = probe;
            gb = gp;
            nb = dot3(x.T, x.T);
        }
    }
    double fa = ga / na, fb = gb / nb;
    auto secant = [&] { return ta + (tb - ta) * fa / (fa - fb); };
    double u;
    if (gb >= 0.0) {
        u = ta + fa;
    } else if (ga <= 0.0) {
        u = tb + fb;
    } else if (uneven) {
        u = (ta + tb) / 2;
    } else {
        u = secant();
    }

    double d2 = 0.0, evaluated = u;
    int limit = kRefineSteps;
    for (int it = 0; it < limit; ++it) {
        if (eval_pcurve_point(curve, u, x) != 0) return -1;
        evaluated = u;
        const double gt = foot_offset(P, x.C, x.T);
        const double nt = dot3(x.T, x.T);
        d2 = squared_distance(P, x.C);
        if (d2 < kRefineEarlyStop * r * r && it < 2 && it + 2 < limit) limit = it + 2;
        if (ga * gb < 0.0) {
            if (ga * gt < 0.0) {
                tb = u;
                gb = gt;
                fb = gt / nt;
            } else {
                ta = u;
                ga = gt;
                fa = gt / nt;
            }
            u = secant();
        } else if (ga > 0.0) {
            if (gt < 0.0) {
                tb = u;
                gb = gt;
                fb = gt / nt;
                u = secant();
            } else {
                u += gt / nt;
            }
        } else if (gt > 0.0) {
            ta = u;
            ga = gt;
            fa = gt / nt;
        } else {
            u += gt / nt;
        }
    }
    if (d2 > r * r) return 0;
    copy_vector3(x.C, foot);
    *dist = std::sqrt(d2);
    // The estimate one step further; the evaluated parameter when that step
    // gave no number.
    *t = std::isfinite(u) ? u : evaluated;
    return 0;
}

// ---- The start search -------------------------------------------------------------------------

namespace {

int inversion_start(gco_pcurve* curve, const double* blocks, const double P[3], double tol, double foot[3],
                    double* t, double* dist, int32_t* k_out) {
    if (curve == nullptr || P == nullptr || foot == nullptr || t == nullptr || dist == nullptr || k_out == nullptr)
        return -1;
    if (curve->samples == nullptr && build_pcurve_sample_table(curve) != 0) return -1;
    const sample_list_view v = table_view(curve);
    const int32_t n = v.n;
    if (n < 2) return -1;
    // Bounds of another table are not used.
    if (blocks != nullptr && !(blocks[0] == n)) blocks = nullptr;

    double best = DBL_MAX;
    int32_t k = -1;
    copy_vector3(v.S(0), foot);
    *t = v.u[0];

    // Coarse length (kept with the block bounds), and the "near" limit from it.
    const double L = blocks != nullptr ? blocks[1] : coarse_length(v);
    const double lim = kNearLengthFraction * L * L;

    // Start of the curve.
    const double g0 = v.g(P, 0);
    if (g0 < tol) {
        best = squared_distance(P, v.S(0));
        if (best < tol * tol || (g0 < 0.0 && best < kNear && best < lim)) {
            double g = g0, w = v.tangent_squared(0);
            if (w < kStartMinTangent && std::fabs(g) >= w) {
                g = 0.0;
                w = 1.0;
            }
            step_along_tangent(v.S(0), v.T(0), v.u[0], g, w, P, foot, t, dist);
            *k_out = 0;
            const double dE = squared_distance(P, v.S(n - 1));
            if (g0 < 0.0 && dE < kNear) {
                int32_t closed = 0;
                double range[2];
                bspline_curve_sample_check(curve, &closed, range);
                const double gE = v.g(P, n - 1);
                if (closed == 1 && (gE <= 0.0 || best > dE)) {
                    double ge = gE, we = v.tangent_squared(n - 1);
                    if (we < kStartMinTangent && std::fabs(ge) >= we) {
                        ge = 0.0;
                        we = 1.0;
                    }
                    step_along_tangent(v.S(n - 1), v.T(n - 1), v.u[n - 1], ge, we, P, foot, t, dist);
                    *k_out = n;
                }
            }
            return 0;
        }
        k = 1;
    }

    // Scan of the spans.
    auto param = [&](int32_t i, double f) {
        if (f < 0.0) return v.u[i - 1];
        if (f > 1.0) return v.u[i];
        return v.u[i - 1] + f * (v.u[i] - v.u[i - 1]);
    };
    double g_prev = g0;
    int corner = 0;
    for (int32_t i = 1; i < n; ++i) {
        i = blocks != nullptr ? next_open_span_in_blocks(v.records, blocks, i, n, P, tol, &g_prev)
                              : scan_spans(v.records, i, n, P, tol, &g_prev, true);
        if (i >= n) break;
        const double* A = v.S(i - 1);
        const double* B = v.S(i);
        const double* TB = v.T(i);
        // As next_open_span computes them: g_i, (P - B), (B - A) and c1 =
        // (P - A) . (B - A); c2 = (P - B) . (A - B) is the negated sum of
        // (P - B) . (B - A), as (A - B) is exactly -(B - A).
        const double b0 = P[0] - B[0], b1 = P[1] - B[1], b2 = P[2] - B[2];
        double g = b0 * TB[0] + b1 * TB[1] + b2 * TB[2];
        const double e0 = B[0] - A[0], e1 = B[1] - A[1], e2 = B[2] - A[2];
        const double c1 = (P[0] - A[0]) * e0 + (P[1] - A[1]) * e1 + (P[2] - A[2]) * e2;
        const double c2 = -(b0 * e0 + b1 * e1 + b2 * e2);
        if (std::fabs(g) < tol) {
            const double d2 = squared_distance(P, B);
            if (d2 < tol * tol || (i == n - 1 && g > 0.0 && d2 < kNear && d2 < lim)) {
                double w = v.tangent_squared(i);
                if (w < kMinTangent && w <= kTinyTangentRatio * std::fabs(g_prev)) {
                    g = 0.0;
                    w = 1.0;
                }
                step_along_tangent(B, v.T(i), v.u[i], g, w, P, foot, t, dist);
                *k_out = n;
                return 0;
            }
            if (g_prev > 0.0) {
                double F[3], f = 0.0, d = 0.0;
                if (closest_point_on_segment_clamped(A, B, P, 3, F, &f, &d) == 0 && d * d < best) {
                    best = d * d;
                    k = i;
                    *t = param(i, f);
                    copy_vector3(F, foot);
                }
            }
            if (i != n - 1) g = tol;
        } else if ((g_prev > 0.0 && g < 0.0) || (c1 > 0.0 && c2 > 0.0)) {
            double F[3], f = 0.0, d = 0.0;
            if (closest_point_on_segment_clamped(A, B, P, 3, F, &f, &d) != 0) {
                g_prev = g;
                continue;
            }
            if (corner > 0 && f >= 0.0 && f <= 1.0 && g_prev * g < 0.0 && best > kCornerMinBest) {
                const double width = v.u[i] - v.u[i - 1];
                if (corner == 1) {
                    // The span recorded before this one, where the curve may
                    // bulge far from its chord.
                    const int32_t j = k;
                    const double h = tangent_meet_height(v, j);
                    const double recorded = std::sqrt(best);
                    double rf[3], rt = 0.0, rd = h;
                    if (h > recorded && refine_foot_in_sample_span(curve, P, j, rf, &rt, &rd) == 0 &&
                        rd < recorded) {
                        best = rd * rd;
                        // The record keeps the refined foot with its distance.
                        *t = rt;
                        copy_vector3(rf, foot);
                        copy_vector3(rf, F);
                        if (width > 0.0) f = (rt - v.u[i - 1]) / width;
                        ++corner;
                    }
                }
                const double h = tangent_meet_height(v, i);
                double rf[3], rt = 0.0, rd = h;
                if (h > d && refine_foot_in_sample_span(curve, P, i, rf, &rt, &rd) == 0 && rd < d) {
                    d = rd;
                    copy_vector3(rf, F);
                    if (width > 0.0) f = (rt - v.u[i - 1]) / width;
                }
            }
            if (d * d < best && ((f >= 0.0 && f <= 1.0) || k < 0)) {
                best = d * d;
                k = i;
                *t = param(i, f);
                copy_vector3(F, foot);
                corner = (g_prev > 0.0 && g < 0.0) ? corner + 1 : 0;
            }
        }
        g_prev = g;
    }

    // End of the curve.
    if (g_prev > -tol) {
        const double d2 = squared_distance(P, v.S(n - 1));
        if (d2 < kNear && d2 < best) {
            double g = g_prev, w = v.tangent_squared(n - 1);
            if (w < kMinTangent && w <= kTinyTangentRatio * std::fabs(g)) {
                g = 0.0;
                w = 1.0;
            }
            double d = 0.0;
            step_along_tangent(v.S(n - 1), v.T(n - 1), v.u[n - 1], g, w, P, foot, t, &d);
            best = d * d;
            k = n;
        } else if (d2 < best) {
            k = n - 1;
            best = d2;
            *t = v.u[n - 1];
            copy_vector3(v.S(n - 1), foot);
        }
    }

    // Nothing recorded: a point near either end settles there.
    if (k < 0) {
        const double dS = squared_distance(P, v.S(0)), dE = squared_distance(P, v.S(n - 1));
        if (dS < kNear && dS < dE) {
            k = 0;
            *t = v.u[0];
            copy_vector3(v.S(0), foot);
            best = dS;
        } else if (dE < kNear && dE < dS) {
            k = n;
            *t = v.u[n - 1];
            copy_vector3(v.S(n - 1), foot);
            best = dE;
        }
    }
    *k_out = k;
    *dist = std::sqrt(best);
    return 0;
}

}  // namespace

int pcurve_inversion_start(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                           double* dist, int32_t* k_out) {
    return inversion_start(curve, nullptr, P, tol, foot, t, dist, k_out);
}

double* pcurve_scan_blocks(const gco_pcurve* curve) {
    if (curve == nullptr) return nullptr;
    const sample_list_view v = table_view(curve);
    if (v.n < 2) return nullptr;
    const int32_t nblocks = (v.n - 1) / kBlockSpans;
    auto* out = static_cast<double*>(
        std::malloc(sizeof(double) * (kBlocksHead + kBlockSize * static_cast<std::size_t>(nblocks))));
    if (out == nullptr) return nullptr;
    out[0] = v.n;
    out[1] = coarse_length(v);
    out[2] = nblocks;
    out[3] = 0.0;
    for (int32_t b = 0; b < nblocks; ++b) make_block(v, b, out + kBlocksHead + kBlockSize * static_cast<std::size_t>(b));
    return out;
}

int pcurve_inversion_start_in_blocks(gco_pcurve* curve, const double* blocks, const double P[3], double tol,
                                     double foot[3], double* t, double* dist, int32_t* k) {
    return inversion_start(curve, blocks, P, tol, foot, t, dist, k);
}
