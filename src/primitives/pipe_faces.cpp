// Pipe surfaces and section curves (see pipe_faces.h).
#include "primitives/pipe_faces.h"

#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/arc_construction.h"
#include "geometry/curve_moves.h"
#include "geometry/pcurve_eval.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "primitives/face_builders.h"
#include "geometry/finite_values.h"
#include "geometry/linear_systems.h"

namespace {

// Builds the planes, half circles and surfaces of revolution of a pipe, and does the curve
// arithmetic for following a centre line in pieces. The start-plane builder derives a section
// frame from a tangent and hands it to the section-plane builder; the half circles and U axis that
// come out are the kind of input the torus and half-cylinder builders take. Separately, the
// planner turns curvature into cumulative piece counts, which the interpolation step converts into
// parameters. The builders share no state beyond this constant, and objects they return belong to
// the caller.
const double kPipePi = 4.0 * std::atan(1.0);

}  // namespace

int create_pipe_section_plane(const double P[3], double r, const double U[3], const double V[3], gco_plane** plane,
                              gco_conic* halves[2]) {
    if (!all_finite(P, 3) || !all_finite(U, 3) || !all_finite(V, 3) || !std::isfinite(r)) return -1;
    double N[3];
    // U and V need be neither unit nor square: only their plane and sense count. U = (1,0,0) with
    // V = (1,1,0) gives N = (0,0,1) and y = (0,1,0).
    if (unit_cross_product(U, V, N, 1e-6) != 0) return -1;
    // The section's own axes: U as given, V square to it in the plane.
    double x[3] = {U[0], U[1], U[2]}, y[3];
    if (normalise_vector(x) != 0) return -1;
    cross_product(N, x, y);
    gco_conic* upper = nullptr;
    gco_conic* lower = nullptr;
    if (arc_in_frame(P, x, y, r, 0.0, kPipePi, &upper) != 0) return -1;
    if (arc_in_frame(P, x, y, r, kPipePi, 2.0 * kPipePi, &lower) != 0) {
        // Outputs are assigned only once all three objects exist, so each failure path frees what
        // was made before it and leaves the caller's pointers untouched.
        free_conic(&upper);
        return -1;
    }
    gco_plane* made = create_plane(2500, N[0], N[1], N[2], -(N[0] * P[0] + N[1] * P[1] + N[2] * P[2]), P, x, y);
    if (!made) {
        free_conic(&upper);
        free_conic(&lower);
        return -1;
    }
    *plane = made;
    halves[0] = upper;
    halves[1] = lower;
    return 0;
}

int create_pipe_start_plane(const double start[6], double r, double u_axis[3], gco_plane** plane,
                            gco_conic* halves[2]) {
    const double* t = start + 3;
    if (!all_finite(start, 3) || !all_finite(t, 3)) return -1;
    int k = 0;
    // The strict comparison keeps the first of equal components. Dropping the smallest one leaves
    // the two largest for U, so U cannot vanish unless the tangent does.
    for (int i = 1; i < 3; ++i)
        if (std::fabs(t[i]) < std::fabs(t[k])) k = i;
    const int a = k == 0 ? 1 : 0;
    const int b = k == 2 ? 1 : 2;
    double U[3];
    U[k] = 0.0;
    // Swapping the two components and negating one makes the dot product with t zero. For t =
    // (0,0,1): k = 0, a = 1, b = 2, so U = (0,1,0), V = (-1,0,0), and U x V is t again.
    U[a] = t[b];
    U[b] = -t[a];
    if (normalise_vector(U) != 0) return -1;
    double V[3];
    if (unit_cross_product(t, U, V, 0.001) != 0) return -1;
    if (create_pipe_section_plane(start, r, U, V, plane, halves) != 0) return -1;
    for (int i = 0; i < 3; ++i) u_axis[i] = U[i];
    return 0;
}

int create_pipe_straight_srev(const gco_string* piece, const double U[3], double r, double start, double end,
                              gco_srevolution** surface) {
    if (!piece || piece->num_sections < 1 || piece->sections[0].num_points != 2) return -1;
    const double* p = piece->sections[0].points;
    // U is used as given, so it has to be a unit vector square to the piece for the line to lie at
    // distance r from the axis.
    const double line[6] = {p[0] + r * U[0], p[1] + r * U[1], p[2] + r * U[2],
                            p[3] + r * U[0], p[4] + r * U[1], p[5] + r * U[2]};
    gco_string* generator = create_string(303, line, 304);
    if (!generator) return -1;
    gco_srevolution* made = make_revolution_surface(p, p + 3, GCO_STRING, generator, start, end);
    // The generator is a temporary of this function, released whether or not the surface was made.
    free_string(&generator);
    if (!made) return -1;
    *surface = made;
    return 0;
}

int create_pipe_bend_srev(const gco_conic* arc, const gco_conic* section, gco_srevolution** surface) {
    if (!arc || !section) return -1;
    double centre[3], normal[3], to[3];
    const double vertex[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    // The vertex is stored in the arc's own frame; the matrix carries it into space and also
    // yields the frame's third axis, the axis of rotation.
    matrix_times_vector3(vertex, &arc->orient[0][0], centre, nullptr, nullptr, normal);
    for (int i = 0; i < 3; ++i) to[i] = centre[i] + normal[i];
    // The sweep starts at 0 because the section already sits at the arc's start. An arc from pi/2
    // to 3 pi/2 therefore turns from 0 to pi.
    gco_srevolution* made = make_revolution_surface(centre, to, GCO_CONIC, const_cast<gco_conic*>(section), 0.0,
                                                    arc->end_angle - arc->start_angle);
    if (!made) return -1;
    *surface = made;
    return 0;
}

gco_plane* create_conic_plane(const gco_conic* conic, gco_plane** plane) {
    double centre[3], x[3], y[3], n[3];
    const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    matrix_times_vector3(vertex, &conic->orient[0][0], centre, x, y, n);
    *plane =
        create_plane(2500, n[0], n[1], n[2], -(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]), centre, x, y);
    return *plane;
}

int plan_pipe_centre_line_pieces(const gco_pcurve* curve, double x, std::vector<double>* counts,
                                 std::vector<double>* params, std::vector<int>* markers, int32_t* last) {
    if (!curve || !curve->points || curve->degree < 1 || curve->npoints <= curve->degree || !(x > 0.0) ||
        !std::isfinite(x))
        return -1;
    // The knot vector leaves out the two outermost knots, hence n + p - 1 values instead of n + p
    // + 1.
    const int32_t p = curve->degree, n = curve->npoints, nk = n + p - 1;
    std::vector<double> knots(static_cast<size_t>(nk)), xyz(3 * static_cast<size_t>(n)),
        weights(static_cast<size_t>(n), 1.0);
    for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) xyz[3 * static_cast<size_t>(i) + c] = curve->points[4 * i + c];
    double t0, t1;
    int32_t rational = 0;
    if (curve->type == 'n') {
        if (!curve->knots) return -1;
        std::copy(curve->knots, curve->knots + nk, knots.begin());
        t0 = curve->trim_flag == 1 ? curve->extents[0] : knots.front();
        t1 = curve->trim_flag == 1 ? curve->extents[1] : knots.back();
        if (curve->rational) {
            rational = 1;
            for (int32_t i = 0; i < n; ++i) weights[static_cast<size_t>(i)] = curve->points[4 * i + 3];
        }
    } else {
        if (make_clamped_knots(p, nk, knots.data()) != 0) return -1;
        t0 = 0.0;
        t1 = n - p;
    }
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) return -1;
    // Knots closer than this fraction of the whole knot range count as one, so spans of
    // practically no length are skipped.
    const double dk = 1e-5 * (knots.back() - knots.front());
    const double min_speed2 = std::min(dk * x, 1e-6);
    const double L = t1 - t0;
    // The vectors are filled during the walk, whereas *last is written only on success; their
    // contents mean nothing after -1.
    counts->assign(1, 0.0);
    params->assign(1, t0);
    markers->assign(1, 0);
    int32_t k = 0, rounded = 0;
    for (int32_t j = p; j <= nk - p; ++j) {
        // The first span runs from knot 0 to knot p, passing over the p equal knots of a clamped
        // start; later spans join neighbouring knots.
        const int32_t i = j == p ? 0 : j - 1;
        const double ki = knots[static_cast<size_t>(i)], kj = knots[static_cast<size_t>(j)];
        if (!(kj > ki + dk && t0 < kj - dk && ki + dk < t1)) continue;
        // A single knot at the span's end counts as smooth, a repeated one as a corner. The test
        // reads knots, not shape, so doubled knots like those of create_arc_nurbs_pcurve also
        // trigger rounding.
        const bool smooth_end = j + 1 < nk && knots[static_cast<size_t>(j) + 1] - kj > dk;
        const double f = std::max(ki, t0), g = std::min(kj, t1), q = (g - f) / 4.0;
        double h[5];
        for (int l = 0; l < 5; ++l) {
            double d[9];
            if (eval_rational_bspline(xyz.data(), n, p, knots.data(), rational, weights.data(), 3, 2, f + l * q, d) !=
                0)
                return -1;
            const double* d1 = d + 3;
            const double* d2 = d + 6;
            const double s2 = d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2];
            // Written as a negated comparison so that a NaN speed fails too; it also protects the
            // division by s2 below.
            if (!(s2 >= min_speed2)) return -1;
            // Removing the part of the second derivative along the tangent leaves the part that
            // bends the curve; the rest only changes speed.
            const double along = (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]) / s2;
            double across2 = 0.0;
            for (int c = 0; c < 3; ++c) across2 += (d2[c] - along * d1[c]) * (d2[c] - along * d1[c]);
            const double bend = std::sqrt(across2);
            // A chord over step h departs from the curve by about bend h^2 / 8. With x = 0.01 and
            // bend = 2, h = 0.2. The test caps the step at L and keeps a zero bend out of the
            // division.
            h[l] = x < bend * L * L / 8.0 ? std::sqrt(8.0 * x / bend) : L;
        }
        const double start = counts->back();
        double running = 0.0;
        for (int l = 0; l < 4; ++l) {
            // Quarter length over the mean of its two end steps. With h = L throughout, four
            // quarters of the whole range add up to exactly one piece.
            running += 2.0 * q / (h[l] + h[l + 1]);
            ++k;
            params->push_back(params->back() + q);
            counts->push_back(start + running);
            markers->push_back(1);
        }
        if (!smooth_end || p < 2) {
            const double c_end = (*counts)[static_cast<size_t>(k)], c0 = (*counts)[static_cast<size_t>(rounded)];
            // Rounds up, but forgives an excess of one per cent of this span's count: a lone span
            // of 2.01 becomes 2, while 2.3 becomes 3. The entries since the last rounded one are
            // then stretched to fit, and the next span starts from the whole number.
            const double H = std::ceil(c_end - 0.01 * running);
            if (c_end > c0)
                for (int32_t m = rounded + 1; m <= k; ++m)
                    (*counts)[static_cast<size_t>(m)] =
                        c0 + ((*counts)[static_cast<size_t>(m)] - c0) * (H - c0) / (c_end - c0);
            rounded = k;
            (*markers)[static_cast<size_t>(k)] = 0;
        }
    }
    if (k == 0) return -1;
    *last = k;
    return 0;
}

void interpolate_piece_parameters(int32_t last, const std::vector<double>& counts, const std::vector<double>& params,
                                  int32_t b, std::vector<double>* out) {
    out->assign(static_cast<size_t>(b) + 1, params.front());
    int32_t j = 0;
    // The counts never decrease, so j only moves forward. For counts 0, 1.25, 2.5 at parameters 0,
    // 0.25, 0.5, i = 2 stops at j = 1 and gives 0.25 + 0.75 / 1.25 * 0.25 = 0.4. The last
    // parameter is copied afterwards, since the final count need not equal b.
    for (int32_t i = 1; i < b; ++i) {
        while (j + 1 < last && counts[static_cast<size_t>(j) + 1] < i) ++j;
        const double c0 = counts[static_cast<size_t>(j)], c1 = counts[static_cast<size_t>(j) + 1];
        const double p0 = params[static_cast<size_t>(j)], p1 = params[static_cast<size_t>(j) + 1];
        (*out)[static_cast<size_t>(i)] = c1 > c0 ? p0 + (i - c0) / (c1 - c0) * (p1 - p0) : p0;
    }
    (*out)[static_cast<size_t>(b)] = params[static_cast<size_t>(last)];
}

gco_pcurve* create_arc_nurbs_pcurve(double a, double b, double r, const double C[3], const double X[3],
                                    const double Y[3], gco_pcurve** out) {
    *out = nullptr;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(r) || !all_finite(C, 3) || !all_finite(X, 3) ||
        !all_finite(Y, 3) || !(b > a))
        return nullptr;
    // The 0.1 of slack stops an angle just over a multiple of pi/3 from gaining a span. A half
    // turn gives trunc(2.90) = 2, so three spans of pi/3; angles below 0.1 still give one.
    const int n = 1 + static_cast<int>(std::trunc((b - a - 0.1) / (kPipePi / 3.0)));
    if (n < 1 || n > 3) return nullptr;
    const double s = (b - a) / n;
    std::vector<double> poles(4 * (2 * static_cast<size_t>(n) + 1)), knots;
    for (int k = 0; k <= 2 * n; ++k) {
        // Even poles lie on the arc. Odd ones lie where the end tangents meet, at radius r / w:
        // for spans of pi/3, w = 0.866 and the radius is 1.155 r.
        const double t = a + k * s / 2.0, w = k % 2 == 0 ? 1.0 : std::cos(s / 2.0);
        for (int c = 0; c < 3; ++c)
            poles[4 * static_cast<size_t>(k) + c] = (r * std::cos(t) / w) * X[c] + (r * std::sin(t) / w) * Y[c];
        poles[4 * static_cast<size_t>(k) + 3] = w;
    }
    // Doubling every knot, at degree 2, makes each span a separate Bezier arc through its end
    // poles. The 2n + 2 values match npoints + degree - 1.
    for (int k = 0; k <= n; ++k) {
        knots.push_back(k * s);
        knots.push_back(k * s);
    }
    const double trims[2] = {0.0, n * s};
    *out = create_pcurve(702, 2, 2 * n + 1, poles.data(), knots.data(), C, 0, trims, 0, 1, 0, 2, 0);
    return *out;
}

namespace {

void pipe_log_matrix(const std::vector<double>& m, int32_t N) {
    for (int32_t i = 0; i < N; ++i) {
        for (int32_t j = 0; j < N; ++j) log_error(" %f", m[static_cast<size_t>(i) * N + j]);
        log_error(" \n");
    }
}

}  // namespace

int pipe_interpolation_matrix(int32_t N, const double* params, int32_t degree, const double* knots, double* inverse) {
    if (N < 2 || degree < 1 || !params || !knots || !inverse) return -1;
    const size_t size = static_cast<size_t>(N) * N;
    std::vector<double> a(size, 0.0);
    std::fill(inverse, inverse + size, 0.0);
    // The end rows are unit rows because a clamped curve passes through its end control points;
    // params[0] and params[N - 1] are never read.
    a[0] = 1.0;
    a[size - 1] = 1.0;
    bool built = true;
    std::vector<double> basis(static_cast<size_t>(degree) + 1);
    for (int32_t i = 1; built && i + 1 < N; ++i) {
        int32_t first = 0;
        // The range check on first keeps the degree + 1 values inside row i. A failure ends the
        // loop and skips the inversion, so the logged matrix may be only partly filled.
        built = bspline_basis_values(N + degree - 1, degree, knots, params[i], 0, basis.data(), &first) == 0 &&
                first >= 0 && first + degree < N;
        if (built)
            for (int32_t j = 0; j <= degree; ++j) a[static_cast<size_t>(i) * N + first + j] = basis[j];
    }
    if (built && invert_matrix(a.data(), N, inverse) == 0) return 0;
    // Cleared again because the inversion may have written to it before failing.
    std::fill(inverse, inverse + size, 0.0);
    log_error("Pipe primitive surface matrix inversion failed\n");
    log_error("input mat\n");
    pipe_log_matrix(a, N);
    log_error("output mat\n");
    pipe_log_matrix(std::vector<double>(inverse, inverse + size), N);
    return -1;
}
