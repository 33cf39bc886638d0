// Sample table of a pcurve (see pcurve_sample_table.h).
//
// Sections, in order: the knot samples and their spans; the span correction at
// knot-vector ends that are not clamped; the refinement; the build.
//
// Span hints: sample c at the distinct knot d[c] lies on the span that starts
// there, whose first control point is (m[0] + ... + m[c]) - p (m the
// multiplicities, p the degree). Example, p = 2, stored knots 0 0 1 2 3 3:
//     d = 0 1 2 3, m = 2 1 1 2, hints 0 1 2, and 2 again for the last sample.
#include "geometry/pcurve_sample_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "geometry/pcurve_span_eval.h"
#include "geometry/uniform_knots.h"

namespace {

// Half width of the pair of samples at a corner knot: this fraction of the
// shorter neighbouring knot interval.
constexpr double kCornerFraction = 0.001;
// Tables with more samples than this are not refined.
constexpr int32_t kMaxRefinedTable = 500;
// A pair whose chord advances less than this along its first tangent is divided.
constexpr double kMinAdvance = 1e-6;

// Kind of a sample: ordinary, just before a corner knot, just after it.
enum SampleKind : int8_t { kOrdinary = 0, kBeforeCorner = 1, kAfterCorner = 2 };

// Working lists of the build, one entry per sample.
struct SampleList {
    std::vector<double> params;   // sample parameters, ascending
    std::vector<int32_t> hints;   // first control point of each sample's span
    std::vector<int8_t> kinds;    // SampleKind of each sample

    void add(double t, int32_t hint, int8_t kind) {
        params.push_back(t);
        hints.push_back(hint);
        kinds.push_back(kind);
    }
};

// ---- Knot samples ----------------------------------------------------------------------

// Form 'n': one sample per distinct knot, two at a corner knot.
void explicit_knot_samples(const double* d, const int32_t* m, int32_t nd, int32_t p, SampleList& list) {
    list.add(d[0], m[0] - p, kOrdinary);
    for (int32_t c = 1; c <= nd - 2; ++c) {
        const int32_t h = list.hints.back();
        if (m[c] < p) {
            list.add(d[c], h + m[c], kOrdinary);
            continue;
        }
        const double left = d[c] - d[c - 1], right = d[c + 1] - d[c];
        const double e = kCornerFraction * (right < left ? right : left);
        list.add(d[c] - e, h, kBeforeCorner);
        list.add(d[c] + e, h + m[c], kAfterCorner);
    }
    list.add(d[nd - 1], list.hints.back(), kOrdinary);
}

// Forms 's' and 'z': one sample per integer knot value.
void uniform_knot_samples(const double* d, int32_t nd, SampleList& list) {
    for (int32_t c = 0; c < nd - 1; ++c) list.add(d[c], c, kOrdinary);
    list.add(d[nd - 1], nd - 2, kOrdinary);
}

// ---- Span correction at ends that are not clamped -----------------------------------------

// A start multiplicity below p gives negative hints: the leading samples move
// onto the first span with a full set of control points; likewise at the end.
void correct_end_hints(const int32_t* m, int32_t nd, int32_t p, int32_t nknots, SampleList& list) {
    const int32_t ns = static_cast<int32_t>(list.hints.size());
    if (m[0] < p) {
        int32_t acc = 0;
        for (int32_t c = 0; c < nd; ++c) {
            acc += m[c];
            if (acc >= p) break;
        }
        const int32_t lowest = acc - p;
        for (int32_t s = 0; s < ns && list.hints[s] < lowest; ++s) list.hints[s] = lowest;
    }
    if (m[nd - 1] < p) {
        int32_t acc = 0;
        for (int32_t c = nd - 1; c >= 1; --c) {
            acc += m[c];
            if (acc >= p) break;
        }
        const int32_t highest = nknots - acc - p;
        for (int32_t s = ns - 1; s >= 1 && list.hints[s] > highest; --s) list.hints[s] = highest;
    }
}

// ---- Refinement ----------------------------------------------------------------------------

// Added parameters with the hint of the pair they divide. The parameter buffer
// is reserved through the GCO allocator, so that running out of memory fails
// the build as a whole.
struct Added {
    double* params = nullptr;     // gco_malloc'd, room for `room`
    std::vector<int32_t> hints;   // hint of each added parameter
    int32_t room = 0;             // capacity of params
    int32_t count = 0;            // parameters added

    ~Added() { std::free(params); }
};

// Collects the refining parameters. Returns -1 when the room for them cannot be
// reserved.
int refining_params(const gco_pcurve* curve, const SampleList& list, const double* samples, Added& added) {
    const int32_t p = curve->degree;
    const int32_t ns = static_cast<int32_t>(list.params.size());
    const bool rational = curve->rational == 1;
    int32_t q = 0;
    for (int32_t i = 1; i < ns; ++i) {
        if (list.kinds[i - 1] == kBeforeCorner || list.kinds[i] == kAfterCorner) continue;
        const double* P0 = samples + 6 * static_cast<std::size_t>(i - 1);
        const double* P1 = samples + 6 * static_cast<std::size_t>(i);
        const double* T0 = P0 + 3;
        const double* T1 = P1 + 3;
        const double D = list.params[i] - list.params[i - 1];
        const double chord[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
        const double a = dot3(T0, T1) * D;
        const double b = dot3(T0, T0) * D;
        const double c = dot3(chord, T0);
        const bool divide = a < 0.0 || c < kMinAdvance || std::fabs(a + b) > std::fabs(c * p) || ns == 2 ||
                            rational || list.kinds[i - 1] == kAfterCorner || list.kinds[i] == kBeforeCorner;
        if (!divide) continue;
        if (q == 0) {
            q = (a < 0.0 && rational) ? 8 : (p > 3 ? p + 1 : 4);
            added.room = (ns - 1) * q + 1;
            added.params = static_cast<double*>(gco_malloc(sizeof(double) * static_cast<std::size_t>(added.room)));
            if (added.params == nullptr) return -1;
            added.hints.reserve(static_cast<std::size_t>(added.room));
        }
        for (int32_t k = 1; k < q; ++k) {
            added.params[added.count++] = list.params[i - 1] + k * D / q;
            added.hints.push_back(list.hints[i - 1]);
        }
    }
    return 0;
}

// ---- The build -------------------------------------------------------------------------------

// Moves the samples into the table's own arrays. -1 when memory runs out.
int store_samples(pcurve_sample_table* table, const std::vector<double>& params, const std::vector<double>& samples) {
    const std::size_t ns = params.size();
    auto sp = static_cast<double*>(gco_malloc(sizeof(double) * ns));
    auto sv = static_cast<double*>(gco_malloc(sizeof(double) * 6 * ns));
    if (sp == nullptr || sv == nullptr) {
        std::free(sp);
        std::free(sv);
        return -1;
    }
    for (std::size_t i = 0; i < ns; ++i) sp[i] = params[i];
    for (std::size_t i = 0; i < 6 * ns; ++i) sv[i] = samples[i];
    table->nsamples = static_cast<int32_t>(ns);
    table->sample_params = sp;
    table->samples = sv;
    return 0;
}

// Merges the evaluated refining samples into the ascending list.
void merge_refinement(std::vector<double>& params, std::vector<double>& samples, const Added& added,
                      const std::vector<double>& added_samples) {
    std::vector<double> mp, ms;
    mp.reserve(params.size() + static_cast<std::size_t>(added.count));
    ms.reserve(samples.size() + 6 * static_cast<std::size_t>(added.count));
    auto take = [](std::vector<double>& to_p, std::vector<double>& to_s, double t, const double* record) {
        to_p.push_back(t);
        to_s.insert(to_s.end(), record, record + 6);
    };
    int32_t j = 0;
    for (std::size_t e = 0; e < params.size(); ++e) {
        while (e > 0 && j < added.count && added.params[j] < params[e]) {
            take(mp, ms, added.params[j], &added_samples[6 * static_cast<std::size_t>(j)]);
            ++j;
        }
        take(mp, ms, params[e], &samples[6 * e]);
    }
    for (; j < added.count; ++j) take(mp, ms, added.params[j], &added_samples[6 * static_cast<std::size_t>(j)]);
    params.swap(mp);
    samples.swap(ms);
}

int build(gco_pcurve* curve, pcurve_sample_table* table) {
    const int32_t p = curve->degree, n = curve->npoints;
    const int32_t nknots = n + p - 1;
    int32_t nd = 0;
    double* d = nullptr;
    int32_t* m = nullptr;
    const int status = (curve->type == 'n') ? merge_knots(curve->knots, nknots, &nd, &d, &m)
                                            : uniform_knots(p, n, &nd, &d, &m);
    table->ndistinct = nd;
    table->distinct_knots = d;
    table->knot_mults = m;
    if (status != 0 || nd < 2) return -1;

    SampleList list;
    list.params.reserve(2 * static_cast<std::size_t>(nd));
    if (curve->type == 'n') {
        explicit_knot_samples(d, m, nd, p, list);
    } else {
        uniform_knot_samples(d, nd, list);
    }
    correct_end_hints(m, nd, p, nknots, list);

    const int32_t ns = static_cast<int32_t>(list.params.size());
    std::vector<double> samples(6 * static_cast<std::size_t>(ns));
    if (eval_pcurve_at_spans(curve, ns, list.params.data(), 0, list.hints.data(), 1, samples.data()) != 0)
        return -1;

    if (ns <= kMaxRefinedTable) {
        Added added;
        if (refining_params(curve, list, samples.data(), added) != 0) return -1;
        if (added.count > 0) {
            std::vector<double> added_samples(6 * static_cast<std::size_t>(added.count));
            if (eval_pcurve_at_spans(curve, added.count, added.params, 0, added.hints.data(), 1,
                                     added_samples.data()) == 0)
                merge_refinement(list.params, samples, added, added_samples);
        }
    }
    return store_samples(table, list.params, samples);
}

}  // namespace

int build_pcurve_sample_table(gco_pcurve* curve) {
    if (curve == nullptr) return -1;
    free_pcurve_data(&curve->samples);
    const int32_t p = curve->degree, n = curve->npoints;
    if (p < 1 || n < p + 1 || curve->points == nullptr || curve->knots == nullptr) return -1;
    auto table = static_cast<pcurve_sample_table*>(gco_calloc(1, sizeof(pcurve_sample_table)));
    if (table == nullptr) return -1;
    if (build(curve, table) != 0) {
        free_pcurve_data(&table);
        return -1;
    }
    curve->samples = table;
    return 0;
}
