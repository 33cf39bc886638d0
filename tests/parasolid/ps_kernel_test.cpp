// The kernel scale the body builder divides model lengths by, and the one
// ifail cell its classic calls share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/run_options.h"
#include "parasolid/ps_kernel.h"

// The run's scale option when it is a usable positive number, else 1000 (a
// millimetre model in metres).
TEST(PsKernelScale, TakesTheScaleOptionOrAThousand) {
    const double saved = run_options.scale;
    const struct {
        double option;
        double scale;
    } cases[] = {{1000.0, 1000.0},
                 {25.4, 25.4},
                 {1.0, 1.0},
                 {0.0, 1000.0},
                 {-3.0, 1000.0},
                 {std::numeric_limits<double>::quiet_NaN(), 1000.0},
                 {std::numeric_limits<double>::infinity(), 1000.0}};
    for (const auto& c : cases) {
        run_options.scale = c.option;
        EXPECT_EQ(ps_kernel_scale(), c.scale) << c.option;
    }
    run_options.scale = saved;
}

TEST(PsKernelScale, OneSharedIfailCell) {
    ps_ifail() = 911;
    EXPECT_EQ(&ps_ifail(), &ps_ifail());
    EXPECT_EQ(ps_ifail(), 911);
    ps_ifail() = 0;
}
