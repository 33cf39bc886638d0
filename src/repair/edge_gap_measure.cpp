// Edge gap measurement (see edge_gap_measure.h).
//
// Sections: sample parameters, their clipping to the edge interval, surface
// normals at the samples and the continuity class, the edge form, the
// measurement.
#include "repair/edge_gap_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Large-gap limit: 0.1 mm in model units, compared with lengths.
double large_gap_limit() { return 0.1 / run_unit_scale(); }

bool is_surface_type(int type) {
    switch (type) {
    case GCO_PSURFACE: case 8: case GCO_SREVOLUTION: case 10: case GCO_PLANE: case 31: case 32: case 33: case 34:
        return true;
    default:
        return false;
    }
}

double squared_distance(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Break values and samples per span of a curve entity: 0, or -1.
int curve_breaks(gco_data* slots, int32_t curve, std::vector<double>* breaks, int32_t* per_span) {
    const int type = slots[curve].header->entity_type;
    breaks->clear();
    if (type == GCO_PCURVE) {
        const auto* pc = static_cast<const gco_pcurve*>(slots[curve].entity);
        if (pc->degree < 1 || pc->npoints < pc->degree + 1) return -1;
        if (pc->type == 'z') {
            breaks->assign({0.0, 1.0});
            *per_span = pc->degree + 1;
            return 0;
        }
        const int32_t nknots = pc->npoints + pc->degree - 1;
        std::vector<double> knots(static_cast<size_t>(nknots));
        if (pc->type == 'n' && pc->knots != nullptr) {
            std::copy(pc->knots, pc->knots + nknots, knots.begin());
        } else if (make_clamped_knots(pc->degree, nknots, knots.data()) != 0) {
            return -1;
        }
        int32_t count = 0;
        double* distinct = nullptr;
        compress_parameter_values(knots.data(), nknots, pc->degree, &count, &distinct);
        if (distinct == nullptr || count < 2) {
            std::free(distinct);
            return -1;
        }
        breaks->assign(distinct, distinct + count);
        std::free(distinct);
        // Many simple knots: fewer samples per span do.
        const bool simple = count + pc->degree == pc->npoints + 1;
        *per_span = (count > 5 && simple) ? (pc->degree + 2) / 2 : pc->degree + 1;
        if (*per_span < 1) *per_span = 1;
        return 0;
    }
    if (type == GCO_STRING) {
        // A polyline's points are its break values (parameter = point index),
        // so that no corner is stepped over.
        const auto* s = static_cast<const gco_string*>(slots[curve].entity);
        if (s->num_sections < 1 || s->sections == nullptr || s->sections[0].num_points < 2) return -1;
        const int32_t spans = s->sections[0].num_points - 1;
        for (int32_t k = 0; k <= spans; ++k) breaks->push_back(k);
        *per_span = spans == 1 ? 10 : 3;
        return 0;
    }
    double r0 = 0, r1 = 0;
    if (get_gco_curve_extents(slots, curve, &r0, &r1) != 0) return -1;
    breaks->assign({r0, r1});
    *per_span = 10;
    return 0;
}

// One unit normal per sample from the projection records (9 doubles: foot,
// d/du, d/dv) and the (u, v): the cross product, else the surface's normal at
// the (u, v), else one borrowed from the nearest sample with a cross product.
// 0; 1 when the first sample has none, 2 a later one.
int sample_normals(gco_data* slots, int32_t surface, int32_t n, const double* record, const double* uv,
                   std::vector<double>* normals) {
    normals->assign(static_cast<size_t>(3 * n), 0.0);
    std::vector<char> crossed(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
        crossed[i] = unit_cross_product(record + 9 * i + 3, record + 9 * i + 6, normals->data() + 3 * i, 1e-8) == 0;
    for (int32_t i = 0; i < n; ++i) {
        if (crossed[i]) continue;
        double* normal = normals->data() + 3 * i;
        if (eval_surface_normal_uv(slots, surface, uv + 2 * i, normal) == 0) continue;
        int32_t ref = -1;
        if (i == 0) {
            for (int32_t k = 1; k < n && ref < 0; ++k)
                if (crossed[k]) ref = k;
        } else {
            for (int32_t k = i - 1; k >= 0 && ref < 0; --k)
                if (crossed[k]) ref = k;
        }
        if (ref < 0) return i == 0 ? 1 : 2;
        bool found = false;
        for (int step = 1; step <= 9 && !found; ++step) {
            const double f = 0.1 * step;
            const double at[2] = {uv[2 * i] + f * (uv[2 * ref] - uv[2 * i]),
                                  uv[2 * i + 1] + f * (uv[2 * ref + 1] - uv[2 * i + 1])};
            found = eval_surface_normal_uv(slots, surface, at, normal) == 0;
        }
        if (!found) std::copy(normals->data() + 3 * ref, normals->data() + 3 * ref + 3, normal);
    }
    return 0;
}

// Continuity class from the normals of the two surfaces at the samples.
int32_t continuity_class(int32_t n, const double* na, const double* nb) {
    int32_t cls = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double dot = na[3 * i] * nb[3 * i] + na[3 * i + 1] * nb[3 * i + 1] + na[3 * i + 2] * nb[3 * i + 2];
        const double D = std::fabs(std::fabs(dot) - 1.0);
        const bool last = i == n - 1;
        if (i == 0) {
            cls = D < 1e-5 ? 0 : (D < 1e-4 ? 1 : 2);
        } else if (D < 1e-5) {
            if (cls == 2 && !last) cls = 3;
        } else if (D < 1e-4) {
            if (!last) {
                if (cls == 2) cls = 3;
                else if (cls == 0) cls = 1;
            }
        } else if (i == 1) {
            cls = 2;
        } else if (cls != 2 && cls != 3) {
            cls = 3;
        }
    }
    return cls;
}

// Unwraps the (u, v) list across seams: on a surface of revolution the
// second parameter by 2 pi where it jumps by more than 6.2; in a closed
// direction by the period where it jumps by more than 0.9 of it.
void unwrap_uv(int type, int32_t uc, int32_t vc, const double range[4], int32_t n, double* uv) {
    const double period[2] = {range[2] - range[0], range[3] - range[1]};
    const bool closed[2] = {uc == 1, vc == 1};
    for (int32_t i = 1; i < n; ++i) {
        if (type == GCO_SREVOLUTION) {
            const double jump = uv[2 * i + 1] - uv[2 * i - 1];
            if (jump > 6.2) uv[2 * i + 1] -= kTwoPi;
            else if (jump < -6.2) uv[2 * i + 1] += kTwoPi;
        }
        for (int k = 0; k < 2; ++k) {
            if (!closed[k] || !(period[k] > 0)) continue;
            const double jump = uv[2 * i + k] - uv[2 * (i - 1) + k];
            if (jump > 0.9 * period[k]) uv[2 * i + k] -= period[k];
            else if (jump < -0.9 * period[k]) uv[2 * i + k] += period[k];
        }
    }
}

// Every surface point at uv (count pairs) within tol of the curve points.
bool surface_matches_points(gco_data* slots, int32_t surface, const std::vector<double>& uv, const double* points,
                            double tol) {
    const int32_t count = static_cast<int32_t>(uv.size() / 2);
    std::vector<double> at(static_cast<size_t>(3 * count));
    if (eval_gco_surface(slots, surface, count, uv.data(), at.data()) != 0) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!(squared_distance(at.data() + 3 * i, points + 3 * i) <= tol * tol)) return false;
    return true;
}

// The records and (u, v) of the points on plane surface surf, as
// point_list_normals gives them, worked out point by point: its marching
// inverts each point on a plane in closed form (project_point_to_plane, which
// takes no guess), and its retries invert the same point again to the same
// record, so each point ends with its own closed-form record. False, with
// nothing to be used, for another surface or when a point or a result is not
// finite or the closed form fails: point_list_normals then takes the list
// and reports as it does.
bool plane_point_list(const double* points, int32_t n, gco_data* slots, int32_t surf, double* record, double* uv) {
    if (slots[surf].header == nullptr || slots[surf].header->entity_type != GCO_PLANE) return false;
    const auto* plane = static_cast<const gco_plane*>(slots[surf].entity);
    for (int32_t i = 0; i < n; ++i) {
        const double* P = points + 3 * static_cast<std::size_t>(i);
        double* sd = record + 9 * static_cast<std::size_t>(i);
        double* w = uv + 2 * static_cast<std::size_t>(i);
        if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) return false;
        if (project_point_to_plane(P, plane, sd, w) != 0) return false;
        if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(sd[0]) || !std::isfinite(sd[1]) ||
            !std::isfinite(sd[2]))
            return false;
    }
    return true;
}

// Work arrays of check_edge_tolerances, sized anew for each edge.
struct edge_measure_work {
    std::vector<double> params, derivs, points;
    std::vector<double> record[2], uv[2], normals[2];
};

}  // namespace

// ---------------------------------------------------------------- samples

int edge_sample_parameters(gco_data* slots, int32_t curve, const double ends[2], std::vector<double>* params) {
    std::vector<double> K;
    int32_t d = 0;
    if (curve_breaks(slots, curve, &K, &d) != 0) return -1;
    const size_t m = K.size();
    if (m < 2 || !(K[m - 1] > K[0])) return -1;
    std::vector<double>& s = *params;
    s.clear();
    s.reserve(static_cast<size_t>(d) * m + 2);
    s.push_back(0.9999 * K[0] + 0.0001 * K[1]);
    double l = (K[1] - s[0]) / d;
    const double s1 = s[0] + l / 3.0;
    for (int32_t k = 0; k < d; ++k) s.push_back(s1 + k * l);
    s.push_back(K[1]);
    for (size_t i = 2; i < m; ++i) {
        l = (K[i] - K[i - 1]) / d;
        for (int32_t k = 1; k < d; ++k) s.push_back(K[i - 1] + k * l);
        s.push_back(K[i]);
    }
    s.back() = s[s.size() - 2] + 0.666 * l;
    s.push_back(0.9999 * K[m - 1] + 0.0001 * K[m - 2]);

    const double t0 = ends[0], t1 = ends[1];
    if (!(t1 > t0)) return 0;
    const int32_t n = static_cast<int32_t>(s.size());
    int32_t h = 1;
    if (t0 > s[0]) {
        h = n - 1;
        for (int32_t i = 1; i < n; ++i)
            if (s[i] > t0) {
                h = i;
                break;
            }
        s[0] = t0;
    } else {
        // The edge's own end, not a ten-thousandth of the span inside it:
        // a gap that peaks at the vertex is measured there.
        s[0] = t0;
    }
    int32_t u = n - 2;
    if (t1 < s[n - 1]) {
        u = h - 1;
        for (int32_t i = n - 2; i >= h; --i)
            if (s[i] < t1) {
                u = i;
                break;
            }
    }
    s[n - 1] = t1;   // likewise the edge's own end
    std::vector<double> clipped;
    clipped.reserve(static_cast<size_t>(std::max(2, u - h + 3)));
    clipped.push_back(s[0]);
    for (int32_t i = h; i <= u; ++i) clipped.push_back(s[i]);
    clipped.push_back(s[n - 1]);
    s.swap(clipped);
    return 0;
}

// ---------------------------------------------------------------- edge form

int classify_edge_form(gco_data* slots, int32_t surface, const double* points, const double* uv, int32_t count,
                       const double range[4], double tol, int32_t* form, double* iso) {
    *form = 0;
    *iso = 0;
    const int type = slots[surface].header ? slots[surface].header->entity_type : 0;
    if (type == GCO_PLANE || count < 1) return 0;
    const double umin = range[0], vmin = range[1], umax = range[2], vmax = range[3];
    double tu = 0, tv = 0;
    if (type == GCO_PSURFACE) {
        tu = 0.001 * (umax - umin);
        tv = 0.001 * (vmax - vmin);
    } else {
        tu = std::min(0.001, 1e-4 * (umax - umin));
        tv = std::min(0.001, 1e-4 * (vmax - vmin));
    }

    // Flags 1 to 6 for the tolerances: the number set, the form of the last
    // one set and its iso value.
    auto flags = [&](double xu, double xv, int32_t* which, double* value) {
        bool f[7] = {false, true, true, true, true, true, true};
        const double u0 = uv[0], v0 = uv[1];
        for (int32_t i = 0; i < count; ++i) {
            const double u = uv[2 * i], v = uv[2 * i + 1];
            f[1] = f[1] && std::fabs(u - umin) <= xu;
            f[2] = f[2] && std::fabs(u - umax) <= xu;
            f[3] = f[3] && std::fabs(v - vmin) <= xv;
            f[4] = f[4] && std::fabs(v - vmax) <= xv;
            f[5] = f[5] && std::fabs(u - u0) <= 2 * xu;
            f[6] = f[6] && std::fabs(v - v0) <= 2 * xv;
        }
        if (f[1] || f[2] || f[3] || f[4]) f[5] = f[6] = false;
        int set = 0;
        for (int k = 1; k <= 6; ++k)
            if (f[k]) {
                ++set;
                *which = k;
            }
        if (set != 1) return set;
        const double bounds[5] = {0, umin, umax, vmin, vmax};
        if (*which <= 4) {
            *value = bounds[*which];
        } else {
            const int c = *which == 5 ? 0 : 1;
            const double x = c == 0 ? xu : xv;
            double mean = 0;
            for (int32_t i = 0; i < count; ++i) mean += uv[2 * i + c];
            mean /= count;
            bool near_mean = true;
            for (int32_t i = 0; i < count; ++i) near_mean = near_mean && std::fabs(uv[2 * i + c] - mean) <= x;
            *value = near_mean ? mean : uv[c];
        }
        return set;
    };

    int32_t which = 0;
    double value = 0;
    int set = flags(tu, tv, &which, &value);
    if (set == 0) set = flags(20 * tu, 20 * tv, &which, &value);
    if (set != 1) return 0;

    std::vector<double> at(static_cast<size_t>(2 * count));
    if (which == 6) {
        // An iso line of v next to a v boundary may be that boundary.
        const double side = std::fabs(value - vmin) <= std::fabs(value - vmax) ? vmin : vmax;
        for (int32_t i = 0; i < count; ++i) {
            at[2 * i] = uv[2 * i];
            at[2 * i + 1] = side;
        }
        if (surface_matches_points(slots, surface, at, points, tol)) {
            *form = side == vmin ? 3 : 4;
            *iso = side;
            return 0;
        }
    }
    const bool along_u = which == 1 || which == 2 || which == 5;
    for (int32_t i = 0; i < count; ++i) {
        at[2 * i] = along_u ? value : uv[2 * i];
        at[2 * i + 1] = along_u ? uv[2 * i + 1] : value;
    }
    if (surface_matches_points(slots, surface, at, points, tol)) {
        *form = which;
        *iso = value;
    }
    return 0;
}

// ---------------------------------------------------------------- measurement

int check_edge_tolerances(gco_block* block, int32_t curve, int32_t surface_a, int32_t surface_b,
                          const double ends[2], edge_gap_result* out) {
    // Id 0 means "none" in the topology fields.
    if (block == nullptr || out == nullptr || ends == nullptr || curve <= 0 || surface_a <= 0 || surface_b == 0) return -1;
    gco_data* slots = block->gco_data;
    const int ctype = live_type(slots, block->num_ents, curve);
    if ((ctype != GCO_CONIC && ctype != GCO_STRING && ctype != GCO_PCURVE) || slots[curve].entity == nullptr)
        return -1;
    const int32_t surfaces[2] = {surface_a, surface_b};
    const int ns = surface_b >= 0 ? 2 : 1;
    for (int k = 0; k < ns; ++k)
        if (!is_surface_type(live_type(slots, block->num_ents, surfaces[k])) || slots[surfaces[k]].entity == nullptr)
            return -1;

    int32_t closed[2][2] = {{0, 0}, {0, 0}};
    double range[2][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    for (int k = 0; k < ns; ++k)
        if (check_surface_closed(slots, surfaces[k], &closed[k][0], &closed[k][1], range[k]) != 0) {
            get_surface_uv_range(slots, surfaces[k], range[k]);
            closed[k][0] = closed[k][1] = 0;
        }

    // The work arrays stay with the thread from edge to edge: an analysis
    // measures every edge of every solid.
    thread_local edge_measure_work work;
    std::vector<double>& params = work.params;
    if (edge_sample_parameters(slots, curve, ends, &params) != 0) return -1;
    const int32_t n = static_cast<int32_t>(params.size());
    std::vector<double>& derivs = work.derivs;
    std::vector<double>& points = work.points;
    std::vector<double>* record = work.record;
    std::vector<double>* uv = work.uv;
    try {
        derivs.assign(static_cast<size_t>(6 * n), 0.0);
        points.assign(static_cast<size_t>(3 * n), 0.0);
        for (int k = 0; k < ns; ++k) {
            record[k].assign(static_cast<size_t>(9 * n), 0.0);
            uv[k].assign(static_cast<size_t>(2 * n), 0.0);
        }
    } catch (const std::bad_alloc&) {
        return 10;
    }
    if (eval_gco_curve_derivs(slots, curve, n, params.data(), 0, derivs.data()) != 0) return -1;
    for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) points[3 * i + c] = derivs[6 * i + c];
    for (int k = 0; k < ns; ++k) {
        if (!plane_point_list(points.data(), n, slots, surfaces[k], record[k].data(), uv[k].data()) &&
            point_list_normals(points.data(), n, slots, surfaces[k], 1e-8, record[k].data(), uv[k].data()) != 0)
            return -1;
        unwrap_uv(slots[surfaces[k]].header->entity_type, closed[k][0], closed[k][1], range[k], n, uv[k].data());
    }

    int32_t continuity = 5;
    if (ns == 2) {
        std::vector<double>* normals = work.normals;
        for (int k = 0; k < 2; ++k) {
            const int r = sample_normals(slots, surfaces[k], n, record[k].data(), uv[k].data(), &normals[k]);
            if (r != 0) return r;
        }
        continuity = continuity_class(n, normals[0].data(), normals[1].data());
    }

    double m = 0, S = 0, U = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* P = points.data() + 3 * i;
        m = std::max(m, squared_distance(P, record[0].data() + 9 * i));
        if (ns == 2) {
            S = std::max(S, squared_distance(record[0].data() + 9 * i, record[1].data() + 9 * i));
            U = std::max(U, squared_distance(P, record[1].data() + 9 * i));
        }
    }

    const double form_tol = 0.02 / run_unit_scale();
    int32_t forms[2] = {0, 0};
    double isos[2] = {0, 0};
    double box[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < ns; ++k) {
        classify_edge_form(slots, surfaces[k], points.data(), uv[k].data(), n, range[k], form_tol, &forms[k],
                           &isos[k]);
        double* b = box + 4 * k;
        b[0] = b[2] = uv[k][0];
        b[1] = b[3] = uv[k][1];
        for (int32_t i = 1; i < n; ++i) {
            b[0] = std::min(b[0], uv[k][2 * i]);
            b[2] = std::max(b[2], uv[k][2 * i]);
            b[1] = std::min(b[1], uv[k][2 * i + 1]);
            b[3] = std::max(b[3], uv[k][2 * i + 1]);
        }
        if (closed[k][0] == 1) {
            b[0] = range[k][0];
            b[2] = range[k][2];
        }
        if (closed[k][1] == 1) {
            b[1] = range[k][1];
            b[3] = range[k][3];
        }
    }

    // The gaps are kept as measured, however large: a large one is reported,
    // never turned into 0, so that the worst edges do not read as exact.
    out->gap_a = std::sqrt(m);
    out->gap_b = ns == 2 ? std::sqrt(U) : 0.0;
    out->surface_gap = ns == 2 ? std::sqrt(S) : out->gap_a;
    const double worst = std::max(out->surface_gap, std::max(out->gap_a, out->gap_b));
    if (!(worst < large_gap_limit())) log_debug("Found large edge tolerance (%f) for edge %d\n", worst, curve);
    out->continuity = continuity;
    out->form_a = forms[0];
    out->form_b = forms[1];
    out->iso_a = isos[0];
    out->iso_b = isos[1];
    std::copy(box, box + 8, out->uv_box);
    return 0;
}
