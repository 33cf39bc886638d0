// Distinct values of the clamped uniform knot vector (see uniform_knots.h).
#include "geometry/uniform_knots.h"

#include <cstdlib>

#include "gco/gco_memory.h"

// For degree 3 and 6 control points nd is 4: values 0, 1, 2, 3 with multiplicities 3, 1, 1, 3.
int uniform_knots(int32_t p, int32_t n, int32_t* count, double** values, int32_t** mults) {
    if (count == nullptr || values == nullptr || mults == nullptr) return -1;
    *count = 0;
    *values = nullptr;
    *mults = nullptr;
    // This bound keeps nd at 2 or more, so the first and last knots are separate entries.
    if (p < 1 || n < p + 1) return -1;
    const int32_t nd = n - p + 1;   // n - p >= 1, no overflow
    auto v = static_cast<double*>(gco_calloc(static_cast<size_t>(nd), sizeof(double)));
    auto m = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(nd), sizeof(int32_t)));
    // Either allocation may have failed alone; free() accepts the null one.
    if (v == nullptr || m == nullptr) {
        std::free(v);
        std::free(m);
        return -1;
    }
    for (int32_t i = 0; i < nd; ++i) {
        v[i] = static_cast<double>(i);
        m[i] = (i == 0 || i == nd - 1) ? p : 1;
    }
    *count = nd;
    *values = v;
    *mults = m;
    return 0;
}
