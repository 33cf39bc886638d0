// B-spline data checks, knot vectors and control nets (pk_bspline.h).
#include "platform/pk/pk_bspline.h"

#include <Standard_Real.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/pk/pk_tokens.h"

namespace pk_layer {

int check_order_and_count(int order, int count) {
    if (order < 2 || order > kMaxOrder) return KI_bad_order;
    if (count < order) return KI_wrong_count;
    return KI_no_errors;
}

int check_array_size(std::int64_t points, int dimension) {
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    if (points < 0 || dimension < 1 || points > kMost / dimension) return KI_wrong_count;
    if (points + kMaxOrder > kMost) return KI_wrong_count;
    return KI_no_errors;
}

TColStd_Array1OfReal KnotVector::occt_values() const {
    TColStd_Array1OfReal a(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) a.SetValue(static_cast<int>(i) + 1, values[i]);
    return a;
}

TColStd_Array1OfInteger KnotVector::occt_multiplicities() const {
    TColStd_Array1OfInteger a(1, static_cast<int>(multiplicities.size()));
    for (std::size_t i = 0; i < multiplicities.size(); ++i) a.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
    return a;
}

bool KnotVector::has_break(int order) const {
    for (std::size_t i = 1; i + 1 < multiplicities.size(); ++i)
        if (multiplicities[i] >= order) return true;
    return false;
}

KnotVector distinct_knots(const double* flat, std::size_t count) {
    KnotVector k;
    for (std::size_t i = 0; i < count; ++i) {
        if (!k.values.empty() && k.values.back() == flat[i]) {
            ++k.multiplicities.back();
        } else {
            k.values.push_back(flat[i]);
            k.multiplicities.push_back(1);
        }
    }
    return k;
}

int read_knots(const double* flat, int count, int order, KnotVector* knots) {
    const std::size_t n = static_cast<std::size_t>(count) + static_cast<std::size_t>(order);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(flat[i])) return KI_bad_knots;
        if (i == 0 || flat[i] == flat[i - 1]) continue;
        if (flat[i] < flat[i - 1]) return KI_bad_knots;
        // Open CASCADE refuses distinct knots this close: it cannot tell
        // them apart from the rounding of their values.
        if (flat[i] - flat[i - 1] <= Epsilon(std::fabs(flat[i - 1]))) return KI_bad_knots;
    }
    *knots = distinct_knots(flat, n);
    for (int m : knots->multiplicities)
        if (m > order) return KI_bad_multiplicity;
    if (!(flat[order - 1] < flat[count])) return KI_bad_knots;
    return KI_no_errors;
}

// --- Control nets --------------------------------------------------------------

bool BSplineNet::lines_coincide(bool along_u, int a, int b, double tolerance) const {
    const int n = along_u ? nv : nu;
    for (int k = 0; k < n; ++k) {
        const gp_Pnt& p = along_u ? point(a, k) : point(k, a);
        const gp_Pnt& q = along_u ? point(b, k) : point(k, b);
        if (!(p.Distance(q) <= tolerance)) return false;
    }
    return true;
}

void BSplineNet::drop_line(bool along_u, int j, int knot) {
    std::vector<double>& knots = along_u ? knots_u : knots_v;
    knots.erase(knots.begin() + knot);
    std::vector<gp_Pnt> kept_points;
    std::vector<double> kept_weights;
    kept_points.reserve(points.size());
    kept_weights.reserve(weights.size());
    for (int i = 0; i < nu; ++i)
        for (int k = 0; k < nv; ++k) {
            if ((along_u ? i : k) == j) continue;
            kept_points.push_back(point(i, k));
            if (!weights.empty()) kept_weights.push_back(weight(i, k));
        }
    points.swap(kept_points);
    weights.swap(kept_weights);
    if (along_u)
        --nu;
    else
        --nv;
}

bool BSplineNet::merge_breaks(bool along_u, double tolerance) {
    const int degree = along_u ? degree_u : degree_v;
    const std::vector<double>& knots = along_u ? knots_u : knots_v;
    const int across = along_u ? nv : nu;
    // A break: knots f .. f + degree equal, inside the range. Its pieces end
    // and start at control lines f - 1 and f.
    for (int f = degree + 1; f + degree + 1 < static_cast<int>(knots.size());) {
        if (knots[f] != knots[f + degree] || knots[f - 1] == knots[f]) {
            ++f;
            continue;
        }
        if (!lines_coincide(along_u, f - 1, f, tolerance)) return false;
        if (!weights.empty()) {
            auto w = [&](int line, int k) -> double& {
                return weights[static_cast<std::size_t>(along_u ? line * nv + k : k * nv + line)];
            };
            const double factor = w(f - 1, 0) / w(f, 0);
            for (int k = 1; k < across; ++k)
                if (!(std::fabs(w(f - 1, k) / w(f, k) - factor) <= 1e-12 * factor)) return false;
            const int lines = along_u ? nu : nv;
            for (int line = f; line < lines; ++line)
                for (int k = 0; k < across; ++k)
                    if (!weight_ok(w(line, k) *= factor)) return false;
        }
        drop_line(along_u, f, f);
        f += degree;
    }
    return true;
}

Handle(Geom_BSplineSurface) BSplineNet::surface() const {
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) poles.ChangeValue(i + 1, j + 1) = point(i, j);
    const KnotVector uk = distinct_knots(knots_u.data(), knots_u.size());
    const KnotVector vk = distinct_knots(knots_v.data(), knots_v.size());
    if (weights.empty())
        return new Geom_BSplineSurface(poles, uk.occt_values(), vk.occt_values(), uk.occt_multiplicities(),
                                       vk.occt_multiplicities(), degree_u, degree_v);
    TColStd_Array2OfReal w(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) w.ChangeValue(i + 1, j + 1) = weight(i, j);
    return new Geom_BSplineSurface(poles, w, uk.occt_values(), vk.occt_values(), uk.occt_multiplicities(),
                                   vk.occt_multiplicities(), degree_u, degree_v);
}

BSplineNet net_of(const Geom_BSplineSurface& s) {
    BSplineNet net;
    net.degree_u = s.UDegree();
    net.degree_v = s.VDegree();
    net.nu = s.NbUPoles();
    net.nv = s.NbVPoles();
    const TColStd_Array1OfReal& uk = s.UKnotSequence();
    const TColStd_Array1OfReal& vk = s.VKnotSequence();
    net.knots_u.assign(uk.begin(), uk.end());
    net.knots_v.assign(vk.begin(), vk.end());
    const bool rational = s.IsURational() || s.IsVRational();
    for (int i = 1; i <= net.nu; ++i)
        for (int j = 1; j <= net.nv; ++j) {
            net.points.push_back(s.Pole(i, j));
            if (rational) net.weights.push_back(s.Weight(i, j));
        }
    return net;
}

}  // namespace pk_layer
