// Edges and constraints (see edges_constraints.h).
#include "catia4/elements/edges_constraints.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/run_options.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/polynomial_curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/sketch_objects.h"

// Makes two one-sided cuts in place, upper end first. Each runs only when its limit lies inside
// the segment, so [0, 1] leaves the points untouched. Degree 1 with values 0 and 10, cut to [0.25,
// 0.5]: the first cut gives 0 and 5, the second 2.5 and 5.
void trim_bezier_segment(double a, double b, int32_t p, double* points) {
    std::vector<double> work(static_cast<size_t>(p + 1) * 3);
    if (b < 1.0) {
        // Keep [0, b]: the left points of the subdivision at b.
        for (size_t i = 0; i < work.size(); ++i) work[i] = points[i];
        // After j levels work[0] is point j of the left piece. Going up in i lets each blend read
        // work[k + 3] before this level replaces it.
        for (int32_t j = 0; j <= p; ++j) {
            for (int c = 0; c < 3; ++c) points[j * 3 + c] = work[static_cast<size_t>(c)];
            for (int32_t i = 0; i < p - j; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const size_t k = static_cast<size_t>(i * 3 + c);
                    work[k] = (1.0 - b) * work[k] + b * work[k + 3];
                }
            }
        }
        // The kept piece runs from 0 to 1 again, so a has to be restated in it: 0.25 within [0,
        // 0.5] becomes 0.5.
        a = a / b;
    }
    if (a > 0.0) {
        // Keep [a, 1]: the last point of every level of the subdivision at a.
        for (size_t i = 0; i < work.size(); ++i) work[i] = points[i];
        // points[p] is the end of the segment and stays; level r supplies point p - r.
        for (int32_t r = 1; r <= p; ++r) {
            for (int32_t i = 0; i <= p - r; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const size_t k = static_cast<size_t>(i * 3 + c);
                    work[k] = (1.0 - a) * work[k] + a * work[k + 3];
                }
            }
            for (int c = 0; c < 3; ++c) points[(p - r) * 3 + c] = work[static_cast<size_t>((p - r) * 3 + c)];
        }
    }
}

// Relies on the layout dr_cat_edge builds, where the joint whose first knot has index j owns pole
// j. A removal takes one pole and one knot together, so the two indices stay aligned for the
// joints after it.
void remove_tangent_joint_knots(int32_t* npoles, double* poles, int32_t p, double* knots, double tol) {
    int32_t nknots = *npoles + p - 1;
    if (nknots < 2) return;
    const double eps = 1e-7 * (knots[nknots - 1] - knots[0]);
    int32_t j = p;
    // The bound leaves out the closing group of p knots and keeps knots[j + p] inside the array.
    while (j < nknots - p) {
        bool full = true;
        for (int32_t i = j + 1; i <= j + p - 1; ++i) {
            if (!(std::fabs(knots[i] - knots[j]) <= eps)) full = false;
        }
        // The second test accepts only the first knot of a group, so A lies strictly before B.
        if (full && knots[j] - knots[j - 1] > eps) {
            const double A = knots[j - 1], B = knots[j], D = knots[j + p];
            // With p = 3 and knots 0 0 0 1 1 1 3 3 3, j = 3 gives A = 0, B = 1, D = 3 and r = 1/3:
            // pole 3 goes if it lies within tol of the point one third of the way from pole 2 to
            // pole 4.
            const double r = (B - A) / (D - A);
            double d2 = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double q = poles[(j - 1) * 3 + c] + r * (poles[(j + 1) * 3 + c] - poles[(j - 1) * 3 + c]);
                d2 += (q - poles[j * 3 + c]) * (q - poles[j * 3 + c]);
            }
            if (d2 < tol * tol) {
                for (int32_t k = j; k < *npoles - 1; ++k) {
                    for (int c = 0; c < 3; ++c) poles[k * 3 + c] = poles[(k + 1) * 3 + c];
                }
                for (int32_t k = j + p - 1; k < nknots - 1; ++k) knots[k] = knots[k + 1];
                *npoles -= 1;
                nknots -= 1;
                // The joint keeps p - 1 knots, so the next group starts here; in the example
                // above, at index 5.
                j = j + p - 1;
                continue;
            }
        }
        ++j;
    }
}

// Turns each used segment into Bezier poles, trims the end segments, and chains the pieces with
// knot lengths chosen so that speed carries over the joints. Limits become global knot values on
// the way.
int dr_cat_edge(const XmatCell* xmat, int32_t cells, void** object) {
    *object = nullptr;
    std::vector<int32_t> headers;
    int32_t m = 0;
    if (!locate_segments(xmat, cells, 2, &headers, &m)) return -1;
    const int32_t S = static_cast<int32_t>(headers.size());
    const int32_t p = m - 1;
    if (p < 1) return -1;
    auto word = [&](int32_t header, int k) { return xmat_short(xmat, static_cast<int64_t>(header) * 4 + k); };
    const int32_t n1 = word(headers[0], 1);
    // Patch numbers are 1-based: constant term 0.25 on patch 3 gives 2.25. The pole conversion and
    // the finished pcurve both receive this same origin.
    const double origin[3] = {xmat_double(xmat, headers[0] + 2) + word(headers[0], 4) - 1,
                              xmat_double(xmat, headers[0] + 2 + n1) + word(headers[0], 5) - 1, 0.0};
    int32_t b = 0, e = 0;
    double t0 = 0.0, t1 = 1.0;
    const int limited = get_curve_span(xmat, cells, headers, 2, &b, &e, &t0, &t1);
    if (limited < 0) return -1;
    // b and e both lie just outside the span, hence the loop from b + 1 to e - 1.
    const int32_t used = e - b - 1;
    if (used < 1 || static_cast<int64_t>(p) * used + 1 > KW_MAX_POLES) return -1;
    std::vector<double> poles, knots;
    try {
        poles.assign((static_cast<size_t>(p) * static_cast<size_t>(used) + 1) * 3, 0.0);
        knots.assign(static_cast<size_t>(p) * static_cast<size_t>(used + 1), 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::vector<double> u(static_cast<size_t>(m)), v(static_cast<size_t>(m)), zero(static_cast<size_t>(m), 0.0);
    int32_t Q = 0, K = p;
    double length = 1.0, previous_leg = 0.0;
    for (int32_t i = b + 1; i < e; ++i) {
        // The modulo lets a span that runs past the last segment continue at the first.
        const int32_t header = headers[static_cast<size_t>(i % S)];
        const int32_t n = word(header, 1);
        for (int32_t k = 0; k < m; ++k) {
            u[static_cast<size_t>(k)] = k < n ? xmat_double(xmat, header + 2 + k) : 0.0;
            v[static_cast<size_t>(k)] = k < n ? xmat_double(xmat, header + 2 + n + k) : 0.0;
        }
        // The segment's own patch numbers place it in the global parameter space.
        u[0] += word(header, 4) - 1;
        v[0] += word(header, 5) - 1;
        double* B = poles.data() + static_cast<size_t>(Q) * 3;
        power_to_bezier_poles(u.data(), v.data(), zero.data(), p, origin, B);
        const bool first = i == b + 1;
        const bool last = i + 1 == e;
        // Trimming comes before the legs are measured, so the lengths below describe the kept
        // piece. A trimmed limit is reset to 0 or 1 because the piece now ends exactly there.
        if (first && t0 > 0.0) {
            if (last && t1 < 1.0) {
                trim_bezier_segment(t0, t1, p, B);
                t1 = 1.0;
            } else {
                trim_bezier_segment(t0, 1.0, p, B);
            }
            t0 = 0.0;
        } else if (last && t1 < 1.0) {
            trim_bezier_segment(0.0, t1, p, B);
            t1 = 1.0;
        }
        auto leg = [&](int a, int c) { return std::hypot(B[a * 3] - B[c * 3], B[a * 3 + 1] - B[c * 3 + 1]); };
        const double last_leg = leg(p, p - 1);
        if (first) {
            const double chord = leg(p, 0);
            length = chord;
            // When the ends nearly coincide, the chord says nothing about size; the last leg times
            // the degree stands in, or 1 if that leg is tiny too.
            if (chord * chord < 1e-6) length = last_leg * last_leg > 1e-6 ? p * last_leg : 1.0;
        } else {
            // End speed is p times leg over length, so equal ratios keep it continuous. A previous
            // length of 2 with last leg 0.5, followed by a first leg of 1, gives length 4.
            length = previous_leg > 1e-6 ? leg(1, 0) / previous_leg * length : 1.0;
        }
        previous_leg = last_leg;
        if (first) t0 = knots[static_cast<size_t>(K - 1)] + t0 * length;
        if (last) t1 = knots[static_cast<size_t>(K - 1)] + t1 * length;
        // The first p knots are the zeros from assign; each later group repeats the group before
        // it, shifted by length.
        for (int32_t j = 0; j < p; ++j) knots[static_cast<size_t>(K + j)] = knots[static_cast<size_t>(K + j - p)] + length;
        K += p;
        // Advancing by p, not p + 1, makes neighbours share the joint pole: the next segment
        // writes its first point over this one's last.
        Q += p;
    }
    int32_t npoles = Q + 1;
    if (run_options.cont != 0) remove_tangent_joint_knots(&npoles, poles.data(), p, knots.data(), run_options.cont_tol);
    // Four values per point; the fourth keeps the fill value 1.0 as its weight.
    std::vector<double> points(static_cast<size_t>(npoles) * 4, 1.0);
    for (int32_t i = 0; i < npoles; ++i) {
        for (int c = 0; c < 3; ++c) points[static_cast<size_t>(i * 4 + c)] = poles[static_cast<size_t>(i * 3 + c)];
    }
    const double extents[2] = {t0, t1};
    // Only the first npoles + p - 1 knots count, since knot removal leaves stale values behind
    // them.
    if (!all_finite(points.data(), points.size()) || !all_finite(origin, 3) || !all_finite(extents, 2) ||
        !all_finite(knots.data(), static_cast<size_t>(npoles + p - 1))) {
        return -1;
    }
    *object = create_pcurve(702, p, npoles, points.data(), knots.data(), origin, limited, extents, 0, 0, 0, 0, 0);
    return *object ? 0 : -1;
}

// Two passes over the same cells: the first derives a code per point from its sub-items, the
// second uses that code alone to collect the values.
int dr_cat_cst(const XmatCell* xmat, int32_t cells, void** object) {
    *object = nullptr;
    if (cells < 1) return -1;
    const int32_t N = xmat_short(xmat, 1);
    if (N < 0 || N > cells) return -1;
    std::vector<int32_t> pairs;
    std::vector<double> values;
    try {
        pairs.reserve(static_cast<size_t>(N) * 2);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // First pass: the codes, the lock codes and the inverse-direction note.
    int16_t inv_dir = 0;
    // Cell index; the first point header is in cell 1, and word indices are four times this.
    int64_t at = 1;
    for (int32_t k = 0; k < N; ++k) {
        if (at + 4 > cells) return -1;
        const int32_t items = xmat_short(xmat, at * 4) & 0xFF;
        const int32_t lock = xmat_short(xmat, at * 4 + 2) & 0xFF;
        at += 4;
        // Hundreds count first vectors, tens second vectors, units curvatures: one first vector
        // and a curvature give 101.
        int32_t code = 0;
        inv_dir = 0;
        for (int32_t i = 0; i < items; ++i) {
            if (at >= cells) return -1;
            const int32_t kind = xmat_short(xmat, at * 4);
            if (kind == 1 || kind == 2) {
                code += 100;
                at += 4;
            } else if (kind == 3 || kind == 4) {
                code += 10;
                at += 4;
            } else if (kind == 5) {
                code += 1;
                at += 2;
            }
            if (kind == 2 || kind == 4) inv_dir = 1;
        }
        pairs.push_back(lock);
        pairs.push_back(code);
    }
    // Second pass: point, first vector, second vector, curvature.
    at = 2;
    // Skips one cell beyond the data, the header of the next sub-item or point. A point at cells 2
    // to 4 followed by a first vector moves at from 2 to 6, then to 10.
    auto take = [&](int count) {
        if (at + count > cells) return false;
        for (int i = 0; i < count; ++i) values.push_back(xmat_double(xmat, at + i));
        at += count + 1;
        return true;
    };
    // The kinds are not read again, so the sub-items must be stored in the order taken here. Code
    // 101 takes 3, 3 and 1 values.
    for (int32_t k = 0; k < N; ++k) {
        int32_t code = pairs[static_cast<size_t>(2 * k + 1)];
        if (!take(3)) return -1;
        if (code >= 100) {
            if (!take(3)) return -1;
            code -= 100;
        }
        if (code > 9) {
            if (!take(3)) return -1;
            code -= 10;
        }
        if (code > 0 && !take(1)) return -1;
    }
    if (!all_finite(values.data(), values.size())) return -1;
    *object = create_cst(2900, N, static_cast<int>(inv_dir), pairs.data(), values.data());
    return *object ? 0 : -1;
}
