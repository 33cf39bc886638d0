#include "geometry/curve_simplification.h"

#include <cmath>
#include <vector>

#include "geometry/arc_construction.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "math/vector_math.h"

namespace {

// Points of the pcurve at fractions of its range, in model space: the NURBS
// evaluator adds the origin itself, the Bezier and B-spline ones do not.
bool simplify_points_at(const gco_pcurve* curve, const std::vector<double>& fractions, std::vector<double>* out) {
    out->assign(3 * fractions.size(), 0.0);
    if (eval_pcurve(curve, static_cast<int32_t>(fractions.size()), fractions.data(), 1, out->data()) != 0) {
        return false;
    }
    if (curve->type != 'n') {
        for (size_t i = 0; i < fractions.size(); ++i) {
            for (int k = 0; k < 3; ++k) (*out)[3 * i + k] += curve->origin[k];
        }
    }
    for (double v : *out) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

double simplify_distance_sq(const double* a, const double* b) {
    double d[3];
    vector_between_points(a, b, d);
    return dot3(d, d);
}

// Every sample lies within tol of the arc's circle: at radius R from its
// centre and on its plane. A full circle must also be at least R long, so
// that a curve running out and back along a short arc is not taken for one.
bool samples_on_arc(const gco_pcurve* curve, const gco_conic* arc, double tol, bool closed) {
    const double* M = &arc->orient[0][0];
    const double local[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    double centre[3];
    rotate_point_by_matrix(M, local, centre);
    const double normal[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]};
    const double radius = arc->hmajor;
    const int n = static_cast<int>(1.0 + (arc->end_angle - arc->start_angle) / 1.58);
    const int count = 10 * n;
    std::vector<double> fractions;
    for (int i = 1; i < count; ++i) fractions.push_back(static_cast<double>(i) / count);
    std::vector<double> points;
    if (!simplify_points_at(curve, fractions, &points)) return false;
    double length = 0.0;
    for (size_t i = 0; i < fractions.size(); ++i) {
        const double* p = &points[3 * i];
        double offset[3];
        vector_between_points(p, centre, offset);
        if (std::fabs(std::sqrt(dot3(offset, offset)) - radius) > tol) return false;
        if (std::fabs(dot3(offset, normal)) > tol) return false;
        if (i > 0) length += std::sqrt(simplify_distance_sq(p, p - 3));
    }
    return !closed || length >= radius;
}

}  // namespace

int pcurve_to_string(const gco_pcurve* curve, double tolerance, gco_string** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (curve == nullptr || curve->points == nullptr || curve->npoints < 2) return -1;
    const int n = curve->npoints;
    auto control = [&](int i, double out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = curve->points[4 * i + k] + curve->origin[k];
    };
    double A[3], B[3];
    control(0, A);
    control(n - 1, B);
    for (int i = 1; i < n - 1; ++i) {
        double P[3], foot[3], t = 0.0, distance = 0.0;
        control(i, P);
        if (point_line_projection(A, B, P, 3, foot, &t, &distance) != 0) return -1;
        if (!(distance <= tolerance) || !(t >= 0.0 && t <= 1.0)) return -1;
    }
    double ends[6];
    if (pcurve_end_points(curve, ends) != 0) return -1;
    *result = create_string(302, ends[0], ends[1], ends[2], ends[3], ends[4], ends[5], 304);
    return *result ? 0 : -1;
}

int pcurve_to_arc(const gco_pcurve* curve, double tol, gco_conic** conic) {
    if (conic == nullptr) return -1;
    *conic = nullptr;
    if (curve == nullptr || curve->degree <= 1 || !(tol > 0.0)) return -1;
    std::vector<double> ends;
    if (!simplify_points_at(curve, {0.0, 0.5, 1.0, 0.75}, &ends)) return -1;
    const double* P0 = &ends[0];
    const double* Pm = &ends[3];
    const double* P1 = &ends[6];
    const double* Pq = &ends[9];
    double x = tol;
    bool closed = simplify_distance_sq(P0, P1) < x * x;
    gco_conic* arc = nullptr;
    if (arc_through_three_points(P0, Pm, closed ? Pq : P1, &arc) != 0 || arc == nullptr) return -1;
    if (closed) {
        // A small circle needs a tighter closure test: ends within a tenth of
        // its radius may still be an open arc.
        if (arc->hmajor < 10.0 * x) x = 0.1 * arc->hmajor;
        if (simplify_distance_sq(P0, P1) > x * x) {
            closed = false;
            free_conic(&arc);
            if (arc_through_three_points(P0, Pm, P1, &arc) != 0 || arc == nullptr) return -1;
        } else {
            arc->end_angle = arc->start_angle + 2.0 * M_PI;
        }
    }
    if (!samples_on_arc(curve, arc, x, closed)) {
        free_conic(&arc);
        return -1;
    }
    *conic = arc;
    return 0;
}
