// The runs of a dimension text as the engine places them (place_dim_text_run)
// and the box of the whole placed text (get_dim_text_box_simple), declared
// in dim_text_box.h.
//
// The simple box is the smallest box along the text direction of the first
// run that holds every run's rectangle (centre, width, height). Its corners
// are c0 the upper corner on the start side, c1 the upper corner on the end
// side, c2 the lower corner on the end side, c3 the lower corner on the
// start side: corners 1 and 3 the other way round from DimTextBox's.
#include <algorithm>
#include <cmath>
#include <limits>

#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/dim_text_runs.h"

namespace {
constexpr double kPi = 3.141592654;
}

int place_dim_text_run(int32_t d, int run, DimTextPlacedRun* out) {
    AnnotTextInfo info;
    int32_t block = 0;
    const int status = place_dim_text_element(d, run, &info, &block);
    if (status != 0) return status;
    out->kind = info.kind;
    out->dual = block;
    out->width = info.metrics[0];
    out->height = info.metrics[1];
    out->x = info.positions[0];
    out->y = info.positions[1];
    out->angle = info.metrics[4];
    return 0;
}

int get_dim_text_box_simple(int32_t d, double direction[2], double corners[8]) {
    DimTextRuns runs;
    int status = compose_dim_text_runs(d, &runs);
    if (status != 0) return status - 10;
    if (runs.count < 1) return -3;
    double ux = 1.0, uy = 0.0;
    double lo_u = std::numeric_limits<double>::max(), hi_u = -lo_u, lo_v = lo_u, hi_v = -lo_u;
    for (int i = 1; i <= runs.count; ++i) {
        DimTextPlacedRun r;
        status = place_dim_text_run(d, i, &r);
        if (status != 0) return status - 20;
        if (i == 1) {
            const double a = r.angle * kPi / 180.0;
            ux = std::cos(a);
            uy = std::sin(a);
        }
        // The run's centre in the text's own axes.
        const double u = r.x * ux + r.y * uy, v = -r.x * uy + r.y * ux;
        lo_u = std::min(lo_u, u - 0.5 * r.width);
        hi_u = std::max(hi_u, u + 0.5 * r.width);
        lo_v = std::min(lo_v, v - 0.5 * r.height);
        hi_v = std::max(hi_v, v + 0.5 * r.height);
    }
    const auto put = [&](int c, double u, double v) {
        corners[2 * c] = u * ux - v * uy;
        corners[2 * c + 1] = u * uy + v * ux;
    };
    put(0, lo_u, hi_v);
    put(1, hi_u, hi_v);
    put(2, hi_u, lo_v);
    put(3, lo_u, lo_v);
    direction[0] = ux;
    direction[1] = uy;
    return 0;
}
