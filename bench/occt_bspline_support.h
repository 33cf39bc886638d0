// Support of the benchmarks that compare with Open CASCADE: knot vectors of
// the B-spline benchmarks in both forms, ours (the stored vector, without the
// outermost end knots) and Open CASCADE's (distinct knots with multiplicities
// over the full vector); Open CASCADE arrays from plain vectors; and the check
// that Open CASCADE allocates through malloc, as our side does.
#ifndef KW_BENCH_OCCT_BSPLINE_SUPPORT_H
#define KW_BENCH_OCCT_BSPLINE_SUPPORT_H

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

struct BenchKnots {
    std::vector<double> stored;     // our stored knots (points + degree - 1)
    std::vector<double> distinct;   // Open CASCADE's distinct knots
    std::vector<int> mults;         // and their multiplicities over the full vector
};

// Clamped knots of the given degree for the given number of control points,
// from 0 with uneven gaps of 0.5 to 2.
inline BenchKnots make_bench_knots(std::mt19937& rng, int degree, int points) {
    std::uniform_real_distribution<double> gap(0.5, 2.0);
    BenchKnots k;
    k.stored.assign(static_cast<size_t>(degree), 0.0);
    double x = 0.0;
    for (int i = 0; i < points - degree - 1; ++i) k.stored.push_back(x += gap(rng));
    k.stored.insert(k.stored.end(), static_cast<size_t>(degree), x + gap(rng));
    for (double y : k.stored) {
        if (!k.distinct.empty() && k.distinct.back() == y) {
            ++k.mults.back();
        } else {
            k.distinct.push_back(y);
            k.mults.push_back(1);
        }
    }
    ++k.mults.front();
    ++k.mults.back();
    return k;
}

inline TColStd_Array1OfReal occt_reals(const std::vector<double>& v) {
    TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}

inline TColStd_Array1OfInteger occt_ints(const std::vector<int>& v) {
    TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}

// True when Open CASCADE's memory manager is its plain one (MMGT_OPT unset
// or 0), which hands every request to malloc and free: then both sides of a
// comparison allocate through the same allocator with the same settings.
inline bool occt_allocator_is_malloc() {
    const char* opt = std::getenv("MMGT_OPT");
    return opt == nullptr || std::strcmp(opt, "") == 0 || std::strcmp(opt, "0") == 0;
}

#endif
