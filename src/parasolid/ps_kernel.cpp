// The shared ifail cell of the classic calls and the kernel scale.
#include "parasolid/ps_kernel.h"

#include <cmath>
#include <cstdlib>

#include "base/run_options.h"
#include "platform/pk/pk_classic.h"

int& ps_ifail() {
    static int ifail = 0;
    return ifail;
}

double ps_kernel_scale() {
    const double scale = run_options.scale;
    // A zero, negative, infinite or NaN option gives 1000, so ps_kernel_lengths never divides by
    // zero.
    return (std::isfinite(scale) && scale > 0.0) ? scale : 1000.0;
}

bool kwl_debug() { return std::getenv("KWL_DEBUG") != nullptr; }

void ps_kernel_lengths(const double model[3], double kernel[3]) {
    const double scale = ps_kernel_scale();
    // At scale 1000 a model length of 250 becomes 0.25.
    for (int k = 0; k < 3; ++k) kernel[k] = model[k] / scale;
}

void ps_delete_entity(int tag) {
    // A local cell, so that this delete leaves the code in ps_ifail() unchanged.
    int ifail = 0;
    DELENT(&tag, &ifail);
}
