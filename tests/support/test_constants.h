#pragma once

// Numbers that tests of many folders use, defined once: a test program's
// files are compiled together in batches (tests/CMakeLists.txt), where a
// copy of its own in each file would clash.

#include <limits>

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The placement that changes nothing: the identity matrix by rows, then a
// zero translation.
inline constexpr double kIdentityPlacement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
