// Whether every value of an array is a finite number (no NaN, no infinity):
// the check made before values read from a file or computed from them are
// used as coordinates.
#ifndef KW_GEOMETRY_FINITE_VALUES_H
#define KW_GEOMETRY_FINITE_VALUES_H

#include <cmath>
#include <cstddef>

inline bool all_finite(const double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

#endif
