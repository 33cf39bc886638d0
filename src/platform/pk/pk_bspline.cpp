// B-spline data checks, knot vectors and control nets (pk_bspline.h).
#include "platform/pk/pk_bspline.h"

#include <Standard_Real.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/pk/pk_tokens.h"

namespace pk_layer {

// Turns flat B-spline data into what Open CASCADE's constructors take: distinct knots with
// multiplicities, clamped ends and no breaks. The checks look at counts before knots, since
// check_knots indexes the array by a count and an order already accepted. A net is edited one
// direction at a time: to_occt_form copies that direction's knots and homogeneous control lines
// into a Direction, clamps both ends, merges the breaks and writes the result back. Afterwards
// surface, curve and uv_curve build the geometry from the net, and net_of goes the other way.
int check_order_and_count(int order, int count) {
    if (order < 2 || order > kMaxOrder) return KI_bad_order;
    if (count < order) return KI_wrong_count;
    return KI_no_errors;
}

int check_array_size(std::int64_t points, int dimension) {
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    // Dividing the limit instead of multiplying the points keeps the test itself from overflowing.
    // With dimension 3 the most accepted is 715827882 points.
    if (points < 0 || dimension < 1 || points > kMost / dimension) return KI_wrong_count;
    // A direction has count + order knots, and order is at most kMaxOrder, so this bounds the knot
    // array whatever the order.
    if (points + kMaxOrder > kMost) return KI_wrong_count;
    return KI_no_errors;
}

TColStd_Array1OfReal KnotVector::occt_values() const {
    TColStd_Array1OfReal a(1, static_cast<int>(values.size()));
    // Open CASCADE arrays made here count from 1, the vectors from 0.
    for (std::size_t i = 0; i < values.size(); ++i) a.SetValue(static_cast<int>(i) + 1, values[i]);
    return a;
}

TColStd_Array1OfInteger KnotVector::occt_multiplicities() const {
    TColStd_Array1OfInteger a(1, static_cast<int>(multiplicities.size()));
    for (std::size_t i = 0; i < multiplicities.size(); ++i) a.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
    return a;
}

KnotVector distinct_knots(const double* flat, std::size_t count) {
    KnotVector k;
    for (std::size_t i = 0; i < count; ++i) {
        // Equality is exact and looks only at the last value kept, so equal knots must be
        // adjacent. 0 0 0 1 2 2 2 gives values 0 1 2 with multiplicities 3 1 3.
        if (!k.values.empty() && k.values.back() == flat[i]) {
            ++k.multiplicities.back();
        } else {
            k.values.push_back(flat[i]);
            k.multiplicities.push_back(1);
        }
    }
    return k;
}

int check_knots(const double* flat, int count, int order) {
    const std::size_t n = static_cast<std::size_t>(count) + static_cast<std::size_t>(order);
    // Length of the run of equal knots that ends at the current one; the first knot goes through
    // the else branch, which sets it to 1.
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Tested before the comparisons below, because a NaN would answer false to each of them
        // and pass as an ordinary knot.
        if (!std::isfinite(flat[i])) return KI_bad_knots;
        if (i > 0 && flat[i] == flat[i - 1]) {
            ++run;
        } else {
            if (i > 0 && flat[i] < flat[i - 1]) return KI_bad_knots;
            // Open CASCADE refuses distinct knots this close: it cannot
            // tell them apart from the rounding of their values.
            if (i > 0 && flat[i] - flat[i - 1] <= Epsilon(std::fabs(flat[i - 1]))) return KI_bad_knots;
            run = 1;
        }
        if (run > static_cast<std::size_t>(order)) return KI_bad_multiplicity;
    }
    // The curve is defined only between these two knots. With order 4 and count 6 there are 10
    // knots, and the range runs from flat[3] to flat[6].
    if (!(flat[order - 1] < flat[count])) return KI_bad_knots;
    return KI_no_errors;
}

// --- Control nets --------------------------------------------------------------

namespace {

using Line = std::vector<std::array<double, 4>>;

// One direction of a net: its degree, flat knots and control lines.
struct Direction {
    int degree;
    // While lines are held, knots.size() is lines.size() + degree + 1. Inserting, clamping and
    // merging each change both vectors so that this still holds at their end.
    std::vector<double> knots;
    std::vector<Line> lines;

    int multiplicity(double u) const { return static_cast<int>(std::count(knots.begin(), knots.end(), u)); }
    // For 0 0 0 1 1 1 the last index of 0 is 2 and the first index of 1 is 3. Both searches need
    // the knots sorted.
    int last_index_of(double u) const {
        return static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
    }
    int first_index_of(double u) const {
        return static_cast<int>(std::lower_bound(knots.begin(), knots.end(), u) - knots.begin());
    }

    // a (1 - alpha) + b alpha, point by point.
    static Line blend(const Line& a, const Line& b, double alpha) {
        // All four homogeneous coordinates are blended alike, weight included, which is what makes
        // knot insertion exact for rational nets too.
        Line c(a.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            for (int m = 0; m < 4; ++m) c[k][m] = alpha * b[k][m] + (1.0 - alpha) * a[k][m];
        return c;
    }

    // Inserts u r times (r + multiplicity(u) <= degree), u inside the knot
    // range and below its last value (Boehm's algorithm): the geometry
    // stays the same.
    void insert(double u, int r) {
        // Example: degree 2, knots 0 0 0 1 1 1, lines P0 P1 P2, u 0.5, r 1. Then s is 0 and k is
        // 2, both alphas are 0.5, and the new lines are P0, the middle of P0 P1, the middle of P1
        // P2, and P2.
        const int p = degree;
        const int s = multiplicity(u);
        const int k = last_index_of(u);  // knots[k] <= u < knots[k + 1]
        const int n = static_cast<int>(lines.size()) - 1;
        std::vector<double> new_knots(knots.size() + static_cast<std::size_t>(r));
        for (int i = 0; i <= k; ++i) new_knots[i] = knots[i];
        for (int i = 1; i <= r; ++i) new_knots[k + i] = u;
        for (std::size_t i = static_cast<std::size_t>(k) + 1; i < knots.size(); ++i) new_knots[i + r] = knots[i];
        std::vector<Line> q(lines.size() + static_cast<std::size_t>(r));
        // Lines up to k - p and from k - s on are not influenced by the insertion; the latter only
        // move up by r. The p - s + 1 lines from k - p to k - s are the ones reworked.
        for (int i = 0; i <= k - p; ++i) q[i] = lines[i];
        for (int i = k - s; i <= n; ++i) q[i + r] = lines[i];
        std::vector<Line> work(static_cast<std::size_t>(p - s + 1));
        for (int i = 0; i <= p - s; ++i) work[i] = lines[k - p + i];
        // Declared outside the loop because the final copy needs its value from the last round.
        int l = k - p;
        for (int j = 1; j <= r; ++j) {
            l = k - p + j;
            for (int i = 0; i <= p - j - s; ++i) {
                // The copies of u sit at k - s + 1 .. k. Index l + i is at most k - s and i + k +
                // 1 is past k, so the knots lie strictly on either side of u: the divisor is
                // positive and alpha is between 0 and 1.
                const double alpha = (u - knots[l + i]) / (knots[i + k + 1] - knots[l + i]);
                // Working in place is possible because i rises: work[i + 1] still holds the
                // previous round's line when it is read.
                work[i] = blend(work[i], work[i + 1], alpha);
            }
            // Each round settles one line from the left and one from the right; what remains
            // between them after the last round is copied below.
            q[l] = work[0];
            q[k + r - j - s] = work[p - j - s];
        }
        for (int i = l + 1; i < k - s; ++i) q[i] = work[i - l];
        knots = std::move(new_knots);
        lines = std::move(q);
    }

    // Makes the start of the range, knots[degree], a knot repeated degree +
    // 1 times at the front, leaving out what lies before it.
    void clamp_start() {
        // Example: degree 2, knots 0 1 2 3 4 5 6, four lines. The range starts at 2, which is
        // inserted once; one line is dropped, and the knots become 2 2 2 3 4 5 6, again with four
        // lines.
        const double a = knots[degree];
        const int s = multiplicity(a);
        // With degree copies of the knot the curve passes through a control line there, so lines
        // before that one can go without changing the range.
        if (s < degree) insert(a, degree - s);
        const int last = last_index_of(a);
        lines.erase(lines.begin(), lines.begin() + (last - degree));
        knots.erase(knots.begin(), knots.begin() + last + 1);
        knots.insert(knots.begin(), static_cast<std::size_t>(degree + 1), a);
    }

    // The same at the end of the range, knots[number of lines].
    void clamp_end() {
        // Copied before any edit, as insert changes both the knots and the number of lines that
        // locates the end.
        const double b = knots[lines.size()];
        const int s = multiplicity(b);
        if (s < degree) insert(b, degree - s);
        const int first = first_index_of(b);
        // The index of b's first copy is also the number of lines to keep. Continuing the example
        // of clamp_start, 4 is inserted once and first is 4: four lines remain, with knots 2 2 2 3
        // 4 4 4.
        lines.resize(static_cast<std::size_t>(first));
        knots.resize(static_cast<std::size_t>(first));
        knots.insert(knots.end(), static_cast<std::size_t>(degree + 1), b);
    }

    bool clamped() const {
        const std::size_t p = static_cast<std::size_t>(degree);
        // Knots are sorted, so equal outer values mean that those between them are equal too.
        return knots[0] == knots[p] && knots.back() == knots[knots.size() - 1 - p];
    }

    // Whether knots f .. f + degree are one inner knot (a break): the
    // first piece ends at line f - 1, the second starts at line f.
    bool break_at(std::size_t f) const {
        // The second condition accepts only the first knot of a run.
        return knots[f] == knots[f + static_cast<std::size_t>(degree)] && knots[f - 1] != knots[f];
    }
    bool has_break() const {
        for (std::size_t f = static_cast<std::size_t>(degree) + 1; f + degree + 1 < knots.size(); ++f)
            if (break_at(f)) return true;
        return false;
    }

    bool merge_breaks(double tolerance) {
        // The bounds skip the degree + 1 copies at each clamped end, so the ends must be clamped
        // first or their knots could be misread.
        for (std::size_t f = static_cast<std::size_t>(degree) + 1; f + degree + 1 < knots.size();) {
            if (!break_at(f)) {
                ++f;
                continue;
            }
            const Line& end = lines[f - 1];
            const Line& start = lines[f];
            // Taken from the first point and required of the others. If the first piece ends with
            // weight 2 and the second starts with 1, the factor is 2.
            const double factor = end[0][3] / start[0][3];
            for (std::size_t k = 0; k < end.size(); ++k) {
                const gp_Pnt a(end[k][0] / end[k][3], end[k][1] / end[k][3], end[k][2] / end[k][3]);
                const gp_Pnt b(start[k][0] / start[k][3], start[k][1] / start[k][3], start[k][2] / start[k][3]);
                // Written as a negated comparison so that a NaN distance also counts as not
                // meeting.
                if (!(a.Distance(b) <= tolerance)) return false;
                if (!(std::fabs(end[k][3] / start[k][3] - factor) <= 1e-12 * factor)) return false;
            }
            // Scaling a piece's homogeneous points leaves it as it was.
            for (std::size_t i = f; i < lines.size(); ++i)
                for (std::array<double, 4>& h : lines[i]) {
                    for (double& c : h) c *= factor;
                    if (!weight_ok(h[3])) return false;
                }
            // The two meeting lines are now one, and the first piece's is kept. Degree 1 with
            // knots 0 0 1 1 2 2 and four lines becomes 0 0 1 2 2 with three.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(f));
            knots.erase(knots.begin() + static_cast<std::ptrdiff_t>(f));
            // Steps over the degree copies still left of this knot, on to the next distinct one.
            f += static_cast<std::size_t>(degree);
        }
        return true;
    }
};

}  // namespace

std::vector<BSplineNet::Line> BSplineNet::lines(bool along_u) const {
    const int n = along_u ? nu : nv, across = along_u ? nv : nu;
    std::vector<Line> result(static_cast<std::size_t>(n), Line(static_cast<std::size_t>(across)));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < across; ++k) {
            const std::array<double, 4>& p = along_u ? at(i, k) : at(k, i);
            // A point (2, 0, 0) of weight 3 becomes (6, 0, 0, 3); set_lines divides it back on a
            // rational net.
            result[i][k] = {p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]};
        }
    return result;
}

void BSplineNet::set_lines(bool along_u, const std::vector<Line>& lines) {
    (along_u ? nu : nv) = static_cast<int>(lines.size());
    // at() uses nv as its stride, so the new count must be set before points are laid out again.
    points.assign(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv), {0, 0, 0, 1});
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        for (int k = 0; k < static_cast<int>(lines[i].size()); ++k) {
            const std::array<double, 4>& h = lines[i][k];
            // Without weights the fourth coordinate stays 1 but for rounding:
            // not divided by.
            const double w = rational ? h[3] : 1.0;
            std::array<double, 4>& point = along_u ? at(i, k) : at(k, i);
            point[0] = h[0] / w;
            point[1] = h[1] / w;
            point[2] = h[2] / w;
            point[3] = w;
        }
}

bool BSplineNet::in_occt_form(bool along_u) const {
    // The tests read only the degree and the knots, so no lines are gathered.
    Direction d{along_u ? degree_u : degree_v, along_u ? knots_u : knots_v, {}};
    return d.clamped() && !d.has_break();
}

bool BSplineNet::to_occt_form(bool along_u, double tolerance) {
    // Besides saving work, this spares the points the rounding of going to homogeneous form and
    // back.
    if (in_occt_form(along_u)) return true;
    Direction d{along_u ? degree_u : degree_v, along_u ? knots_u : knots_v, lines(along_u)};
    d.clamp_start();
    d.clamp_end();
    // The edited knots and lines are stored even when merging fails, so that their counts still
    // match.
    const bool merged = d.merge_breaks(tolerance);
    (along_u ? knots_u : knots_v) = d.knots;
    set_lines(along_u, d.lines);
    return merged;
}

bool BSplineNet::lines_coincide(bool along_u, int a, int b, double tolerance) const {
    const int n = along_u ? nv : nu;
    for (int k = 0; k < n; ++k) {
        // Only positions are compared; weights may differ.
        const gp_Pnt p = along_u ? point(a, k) : point(k, a);
        const gp_Pnt q = along_u ? point(b, k) : point(k, b);
        if (!(p.Distance(q) <= tolerance)) return false;
    }
    return true;
}

Handle(Geom_BSplineSurface) BSplineNet::surface() const {
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            poles.ChangeValue(i + 1, j + 1) = point(i, j);
            weights.ChangeValue(i + 1, j + 1) = weight(i, j);
        }
    // Inner knots must be repeated at most degree times here, the limit Open CASCADE sets, hence
    // to_occt_form beforehand in both directions.
    const KnotVector uk = distinct_knots(knots_u.data(), knots_u.size());
    const KnotVector vk = distinct_knots(knots_v.data(), knots_v.size());
    if (!rational)
        return new Geom_BSplineSurface(poles, uk.occt_values(), vk.occt_values(), uk.occt_multiplicities(),
                                       vk.occt_multiplicities(), degree_u, degree_v);
    return new Geom_BSplineSurface(poles, weights, uk.occt_values(), vk.occt_values(), uk.occt_multiplicities(),
                                   vk.occt_multiplicities(), degree_u, degree_v);
}

Handle(Geom_BSplineCurve) BSplineNet::curve() const {
    TColgp_Array1OfPnt poles(1, nu);
    TColStd_Array1OfReal weights(1, nu);
    for (int i = 0; i < nu; ++i) {
        // Only column 0 is read, the single row of points that a curve's net has.
        poles.ChangeValue(i + 1) = point(i, 0);
        weights.ChangeValue(i + 1) = weight(i, 0);
    }
    const KnotVector k = distinct_knots(knots_u.data(), knots_u.size());
    if (!rational) return new Geom_BSplineCurve(poles, k.occt_values(), k.occt_multiplicities(), degree_u);
    return new Geom_BSplineCurve(poles, weights, k.occt_values(), k.occt_multiplicities(), degree_u);
}

Handle(Geom2d_BSplineCurve) BSplineNet::uv_curve() const {
    TColgp_Array1OfPnt2d poles(1, nu);
    TColStd_Array1OfReal weights(1, nu);
    for (int i = 0; i < nu; ++i) {
        const gp_Pnt p = point(i, 0);
        // z is dropped: the net's x and y are the curve's u and v.
        poles.ChangeValue(i + 1) = gp_Pnt2d(p.X(), p.Y());
        weights.ChangeValue(i + 1) = weight(i, 0);
    }
    const KnotVector k = distinct_knots(knots_u.data(), knots_u.size());
    if (!rational) return new Geom2d_BSplineCurve(poles, k.occt_values(), k.occt_multiplicities(), degree_u);
    return new Geom2d_BSplineCurve(poles, weights, k.occt_values(), k.occt_multiplicities(), degree_u);
}

BSplineNet net_of(const Geom_BSplineSurface& s) {
    BSplineNet net;
    net.degree_u = s.UDegree();
    net.degree_v = s.VDegree();
    net.nu = s.NbUPoles();
    net.nv = s.NbVPoles();
    // One flag serves the whole net, so weights varying in either direction set it.
    net.rational = s.IsURational() || s.IsVRational();
    // The knot sequence is the flat form, with each knot repeated by its multiplicity, as the net
    // stores it.
    const TColStd_Array1OfReal& uk = s.UKnotSequence();
    const TColStd_Array1OfReal& vk = s.VKnotSequence();
    net.knots_u.assign(uk.begin(), uk.end());
    net.knots_v.assign(vk.begin(), vk.end());
    net.points.resize(static_cast<std::size_t>(net.nu) * static_cast<std::size_t>(net.nv));
    for (int i = 1; i <= net.nu; ++i)
        for (int j = 1; j <= net.nv; ++j) net.set(i - 1, j - 1, s.Pole(i, j), s.Weight(i, j));
    return net;
}

}  // namespace pk_layer
