// The dimension text engine (see dim_text_engine.h).
#include "catia4/annotations/dim_text_engine.h"

#include <cmath>

#include "base/message_log.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

double dim_text_angle_output(double dx, double dy) {
    double a = std::atan2(dy, dx) * 180.0 / kPi;
    if (std::fabs(a) < 1e-4) a = 0.0;
    while (a < 0.0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    return a;
}

void dim_text_style_reset(int32_t standard, int32_t* colour, double* thickness) {
    *colour = 0;
    *thickness = standard == 2 ? 0.8128 : 0.2;
}

int place_dim_text(int32_t, int, AnnotTextInfo*) {
    log_debug("Debug: place_dim_text not built yet\n");
    return -1;
}
