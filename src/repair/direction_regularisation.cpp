// Direction and plane-offset regularisation (see the header). The clustering
// compares each head with every later vector: quadratic in the number of
// vectors, which is a few per face.
#include "repair/direction_regularisation.h"

#include <cmath>
#include <vector>

#include "math/vector_math.h"

namespace {

constexpr double kAxisZero = 1e-10;   // a component below this is zero in an axis-aligned vector
constexpr int32_t kUnassigned = -1;

// At least two components of magnitude below 1e-10.
bool axis_aligned(const double v[3]) {
    int small = 0;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) < kAxisZero) ++small;
    return small >= 2;
}

// Components below 1e-10 become 0, every other one its sign.
void snap_vector(double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = std::fabs(v[i]) < kAxisZero ? 0.0 : (v[i] > 0 ? 1.0 : -1.0);
}

// The offset of a plane item from its normal and its own point.
double plane_offset(const double* plane) {
    return -(plane[0] * plane[4] + plane[1] * plane[5] + plane[2] * plane[6]);
}

}  // namespace

int regularise_direction_items(direction_item_ref* items, int32_t count, double tol, double z) {
    if (!items || count <= 0) return 0;
    const size_t n = static_cast<size_t>(count);
    std::vector<int32_t> head(n, kUnassigned);   // kUnassigned, own index for a head, else the head's index
    std::vector<int32_t> members(n, 0);          // a head's count
    std::vector<double> sign(n, 1.0);
    std::vector<double> work(3 * n, 0.0);        // a head's cluster vector
    const double parallel = 10.0 * tol * tol;

    // Parallel clusters.
    for (size_t l = 0; l < n; ++l) {
        if (head[l] != kUnassigned) continue;
        head[l] = static_cast<int32_t>(l);
        members[l] = 1;
        sign[l] = 1.0;
        double* v = &work[3 * l];
        copy_vector3(items[l].vector, v);
        if (axis_aligned(v)) snap_vector(v);
        for (int sweep = 0; sweep < 2; ++sweep) {
            for (size_t m = l + 1; m < n; ++m) {
                double* um = items[m].vector;
                const double d = dot3(v, um);
                double s;
                if (std::fabs(d - 1.0) < parallel)
                    s = 1.0;
                else if (std::fabs(d + 1.0) < parallel)
                    s = -1.0;
                else
                    continue;
                if (axis_aligned(v)) {
                    // An exact axis stays as it is.
                } else if (axis_aligned(um)) {
                    snap_vector(um);
                    for (int i = 0; i < 3; ++i) v[i] = s * um[i];
                } else {
                    const double c = static_cast<double>(members[l]);
                    for (int i = 0; i < 3; ++i) v[i] = (c * v[i] + s * um[i]) / (c + 1.0);
                    normalise_vector(v);
                }
                ++members[l];
                head[m] = static_cast<int32_t>(l);
                sign[m] = s;
            }
        }
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v[i]) < z) v[i] = 0.0;
        normalise_vector(v);
    }

    // Squaring of nearly perpendicular heads, pair by pair.
    std::vector<uint8_t> done(n, 0);
    std::vector<size_t> candidates;
    for (size_t l = 0; l < n; ++l) {
        if (head[l] != static_cast<int32_t>(l)) continue;
        done[l] = 1;
        candidates.clear();
        for (size_t k = l + 1; k < n; ++k)
            if (head[k] == static_cast<int32_t>(k) && !done[k] && std::fabs(dot3(&work[3 * l], &work[3 * k])) < tol)
                candidates.push_back(k);
        for (size_t k : candidates) {
            if (done[k]) continue;
            done[k] = 1;
            double* vl = &work[3 * l];
            double* vk = &work[3 * k];
            double p[3], turned[3];
            if (!axis_aligned(vk)) {
                if (unit_cross_product(vl, vk, p, tol) == 0 && unit_cross_product(p, vl, turned, tol) == 0)
                    copy_vector3(turned, vk);
            } else if (!axis_aligned(vl)) {
                if (unit_cross_product(vk, vl, p, tol) == 0 && unit_cross_product(p, vk, turned, tol) == 0)
                    copy_vector3(turned, vl);
            }
        }
    }

    // Write-back: every item its head's vector times its sign; plane offsets
    // from the new normal and the plane's own point.
    for (size_t i = 0; i < n; ++i) {
        const double* v = &work[3 * static_cast<size_t>(head[i])];
        for (int c = 0; c < 3; ++c) items[i].vector[c] = sign[i] * v[c];
        if (items[i].plane) items[i].plane[3] = plane_offset(items[i].plane);
    }

    // Coplanar offsets: planes of one cluster within tol of each other share
    // the mean offset measured along the head's direction.
    std::vector<uint8_t> closed(n, 0);
    std::vector<size_t> group;
    const double K = 0.1 * tol;
    for (size_t l = 0; l < n; ++l) {
        if (!items[l].plane || closed[l]) continue;
        closed[l] = 1;
        double J = sign[l] * items[l].plane[3];
        const double lifted = (J >= 0 ? J + K : J - K) * 100.0;
        const double L = std::trunc(lifted) / 100.0;
        bool f = std::fabs(J - L) < z;
        group.clear();
        group.push_back(l);
        for (size_t m = l + 1; m < n; ++m) {
            if (!items[m].plane || closed[m] || head[m] != head[l]) continue;
            const double dm = sign[m] * items[m].plane[3];
            if (!(std::fabs(dm - J) < tol)) continue;
            // The running mean: i partners with m, so i + 1 planes with l.
            const double i = static_cast<double>(group.size());
            J = (i * J + dm) / (i + 1.0);
            if (std::fabs(dm - L) < z) f = true;
            closed[m] = 1;
            group.push_back(m);
        }
        if (group.size() < 2) continue;
        if (f && std::fabs(J - L) < K) J = L;
        for (size_t g : group) items[g].plane[3] = J * sign[g];
    }
    return 0;
}
