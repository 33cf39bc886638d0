// Test-only: kernel surfaces compared with the GCO surfaces they were made
// from, point by point: the kernel layer's test evaluator at the kernel's
// (u, v) against the GCO evaluator at the GCO (u, v), in metres, within
// 1e-9 m at 50 parameter pairs; the test surfaces' nets and strings.
#ifndef KW_TESTS_PARASOLID_KERNEL_SURFACE_POINTS_H
#define KW_TESTS_PARASOLID_KERNEL_SURFACE_POINTS_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gco/objects/curves.h"
#include "parasolid/kernel_geometry_conversion.h"
#include "platform/pk/pk.h"

namespace kernel_conversion {

// A GCO evaluator over a list of (u, v) pairs (model units out).
using GcoPoints = std::function<int(int count, const double* uv, double* out)>;
// The kernel layer's (u, v) of a GCO (u, v).
using KernelParameters = std::function<void(double u, double v, double* ku, double* kv)>;

inline void same_parameters(double u, double v, double* ku, double* kv) {
    *ku = u;
    *kv = v;
}

// A first parameter that is a length: metres in the kernel.
inline void length_first(double u, double v, double* ku, double* kv) {
    *ku = u / kKernelScale;
    *kv = v;
}

// 50 pairs on a 10 x 5 grid over [u0, u1] x [v0, v1], ends included.
inline std::vector<double> grid(double u0, double u1, double v0, double v1) {
    std::vector<double> uv;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j) {
            uv.push_back(u0 + (u1 - u0) * i / 9.0);
            uv.push_back(v0 + (v1 - v0) * j / 4.0);
        }
    return uv;
}

inline void expect_same_points(const std::string& name, int kernel_surface, const GcoPoints& gco, const KernelParameters& to_kernel,
                        const std::vector<double>& uv) {
    const int count = static_cast<int>(uv.size() / 2);
    ASSERT_EQ(count, 50);
    std::vector<double> expected(3 * uv.size() / 2);
    ASSERT_EQ(gco(count, uv.data(), expected.data()), 0) << name;
    for (int i = 0; i < count; ++i) {
        double ku = 0, kv = 0, p[3] = {};
        to_kernel(uv[2 * i], uv[2 * i + 1], &ku, &kv);
        ASSERT_EQ(pk_layer_eval_surface(kernel_surface, ku, kv, p), KI_no_errors) << name;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], expected[3 * i + k] / kKernelScale, 1e-9)
                << name << " at (" << uv[2 * i] << ", " << uv[2 * i + 1] << ") coordinate " << k;
    }
}

// Control points (x, y, z, weight), row by row, in model millimetres: a
// wavy sheet about 400 mm across whose every point differs.
inline std::vector<double> wavy_net(int ncols, int nrows, bool rational) {
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            net.push_back(-150.0 + 90.0 * c + 7.0 * r);
            net.push_back(-100.0 + 60.0 * r - 5.0 * c);
            net.push_back(20.0 * std::sin(1.3 * c + 0.7 * r) + 3.0 * c * r);
            net.push_back(rational ? 0.6 + 0.3 * ((3 * c + 5 * r) % 5) : 1.0);
        }
    return net;
}

// A string of one section through the points.
inline gco_string* string_through(const std::vector<double>& xyz) {
    return create_string(301, static_cast<int>(xyz.size() / 3), xyz.data(), 304);
}

}  // namespace kernel_conversion

#endif
