// Sampled (u, v) curve of a face edge (see the header).
#include "geometry/edge_uv_sampled.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/pcurve_edit.h"
#include "geometry/finite_values.h"

namespace {

// Steps between consecutive break parameters.
constexpr int32_t kSteps = 4;
// Projection tolerance, and its share of a conic's radius or of a string's
// end-to-end distance when that is smaller.
constexpr double kProjection = 1e-6;
constexpr double kProjectionShare = 0.001;
// An interval count exceeded by less than this is not rounded up.
constexpr double kIntervalSlack = 0.99999;
// Break parameter bound: 4 b - 3 samples must fit the control point count
// of a pcurve (at most 32767).
constexpr int64_t kMaxBreaks = 8192;

// Break parameters of the curve: a pcurve's distinct knots (clipped to its
// extents when trimmed), else its extents cut into started unit intervals
// (radians of a conic, polyline spans of a string, whose native parameter is
// the point index).
bool break_parameters(gco_data* slots, int32_t curve, int32_t type, std::vector<double>& breaks) {
    if (type == GCO_PCURVE) {
        const gco_pcurve* pc = static_cast<const gco_pcurve*>(slots[curve].entity);
        if (pc->knots == nullptr || pc->degree < 1 || pc->npoints < 2) return false;
        int32_t n = 0;
        double* list = nullptr;
        compress_parameter_values(pc->knots, pc->degree + pc->npoints - 1, pc->degree, &n, &list);
        if (list == nullptr) return false;
        if (pc->trim_flag == 1) clip_param_list_to_range(pc->extents, &n, list);
        breaks.assign(list, list + n);
        std::free(list);
    } else {
        double s = 0.0, e = 0.0;
        if (get_gco_curve_extents(slots, curve, &s, &e) != 0) return false;
        if (type == GCO_STRING) {
            const gco_string* str = static_cast<const gco_string*>(slots[curve].entity);
            if (str->num_sections < 1 || str->sections == nullptr || str->sections[0].num_points < 2) return false;
            const double L = str->sections[0].num_points - 1;
            s *= L;
            e *= L;
        }
        if (!std::isfinite(s) || !std::isfinite(e) || !(e > s)) return false;
        const double m = std::trunc(kIntervalSlack + e - s);
        if (!(m < static_cast<double>(kMaxBreaks))) return false;
        const int32_t intervals = m < 1.0 ? 1 : static_cast<int32_t>(m);
        breaks.resize(static_cast<size_t>(intervals) + 1);
        for (int32_t i = 0; i <= intervals; ++i) breaks[i] = s + (e - s) * i / intervals;
        breaks[intervals] = e;
    }
    if (breaks.size() < 2 || static_cast<int64_t>(breaks.size()) > kMaxBreaks || !all_finite(breaks.data(), breaks.size()))
        return false;
    for (size_t i = 1; i < breaks.size(); ++i)
        if (!(breaks[i] > breaks[i - 1])) return false;
    return true;
}

}  // namespace

int make_edge_uv_curve_sampled(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                               gco_pcurve** out) {
    if (slots == nullptr || ends == nullptr || out == nullptr) return -1;
    const int32_t type = slot_entity_type(slots, curve);
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) return -1;
    if (slot_entity_type(slots, surf) == 0) return -1;

    // 1. Closure and poles; a psurface keeps its closure flags.
    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(slots, surf, &cu, &cv, range) != 0) return -1;
    surface_param_range(slots, surf, &pu, &pv, range);
    if (slot_entity_type(slots, surf) == GCO_PSURFACE) {
        gco_psurface* ps = static_cast<gco_psurface*>(slots[surf].entity);
        ps->uclosed = static_cast<int16_t>(cu & 0xffff);
        ps->vclosed = static_cast<int16_t>(cv & 0xffff);
    }

    // 2. Break parameters; 3. samples with first derivatives.
    std::vector<double> breaks;
    if (!break_parameters(slots, curve, type, breaks)) return -1;
    const int32_t b = static_cast<int32_t>(breaks.size());
    const int32_t N = kSteps * b - (kSteps - 1);
    std::vector<double> params(N), samples(6 * static_cast<size_t>(N));
    for (int32_t i = 0; i + 1 < b; ++i)
        for (int32_t j = 0; j < kSteps; ++j)
            params[kSteps * i + j] = breaks[i] + (breaks[i + 1] - breaks[i]) * j / static_cast<double>(kSteps);
    params[N - 1] = breaks[b - 1];
    if (eval_gco_curve_derivs(slots, curve, N, params.data(), 0, samples.data()) != 0 ||
        !all_finite(samples.data(), samples.size()))
        return -1;
    std::vector<double> points(3 * static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i) std::memcpy(&points[3 * i], &samples[6 * i], 3 * sizeof(double));

    // 4. Projection tolerance, smaller for a small circle or a short string.
    double tol = kProjection;
    if (type == GCO_CONIC) {
        const double r = static_cast<const gco_conic*>(slots[curve].entity)->hmajor;
        if (r > 0.0 && kProjectionShare * r < tol) tol = kProjectionShare * r;
    } else if (type == GCO_STRING) {
        const double* p = &points[0];
        const double* q = &points[3 * (N - 1)];
        const double d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                   (q[2] - p[2]) * (q[2] - p[2]));
        // A closed string has no end-to-end distance to scale by.
        if (d > 0.0 && kProjectionShare * d < tol) tol = kProjectionShare * d;
    }

    // 5. Projection; 6. seams; 7. pole ends.
    std::vector<double> sdata(9 * static_cast<size_t>(N)), uv(2 * static_cast<size_t>(N));
    if (point_list_normals(points.data(), N, slots, surf, tol, sdata.data(), uv.data()) != 0) return -1;
    if (!all_finite(uv.data(), uv.size())) return -1;
    if (cu == 1 || cv == 1) classify_points_near_domain_edge(uv.data(), N, cu, cv, range);
    if ((pu != 0 || pv != 0) && fix_sampled_uv_ends_at_poles(uv.data(), N, pu, pv, range) != 0) return -1;

    // 8. The degree-1 pcurve, parameter i at sample i.
    std::vector<double> control(4 * static_cast<size_t>(N)), knots(N);
    for (int32_t i = 0; i < N; ++i) {
        control[4 * i] = uv[2 * i];
        control[4 * i + 1] = uv[2 * i + 1];
        control[4 * i + 2] = 0.0;
        control[4 * i + 3] = 1.0;
        knots[i] = i;
    }
    const double origin[3] = {0, 0, 0};
    gco_pcurve* pc = create_pcurve(702, 1, N, control.data(), knots.data(), origin, 0, static_cast<const double*>(nullptr),
                                   0, 0, 0, 0, 0);
    if (pc == nullptr) return -1;
    const double* first = &points[0];
    const double* last = &points[3 * (N - 1)];
    if (sense < 1) {
        reverse_pcurve(&pc);
        std::memcpy(ends, last, 3 * sizeof(double));
        std::memcpy(ends + 3, first, 3 * sizeof(double));
    } else {
        std::memcpy(ends, first, 3 * sizeof(double));
        std::memcpy(ends + 3, last, 3 * sizeof(double));
    }
    *out = pc;
    return 0;
}
