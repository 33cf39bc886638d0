// The shared ifail cell of the classic calls and the kernel scale.
#include "parasolid/ps_kernel.h"

#include <cmath>

#include "base/run_options.h"

int& ps_ifail() {
    static int ifail = 0;
    return ifail;
}

double ps_kernel_scale() {
    const double scale = run_options.scale;
    return (std::isfinite(scale) && scale > 0.0) ? scale : 1000.0;
}
