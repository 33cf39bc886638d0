// Ear cutting of bridged facet polygons (see trace_polygon_triangulation.h).
#include "facet/trace_polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"

namespace {

struct Xy {
    double x, y;  // plane coordinates
};

double cross(const Xy& a, const Xy& b, const Xy& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool same(const Xy& a, const Xy& b) { return a.x == b.x && a.y == b.y; }

int cut_failed() {
    log_error("Error in triangulation - cannot find valid cut\n");
    return -1;
}

}  // namespace

int triangulate_trace_polygon(std::vector<int32_t>& triangles, int n, const double* xy, const int32_t* indices) {
    if (!xy || !indices || n < 0) return cut_failed();
    // The polygon's places, each run of equal places once.
    std::vector<Xy> p;
    std::vector<int32_t> id;
    p.reserve(static_cast<size_t>(n));
    id.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Xy q{xy[2 * i], xy[2 * i + 1]};
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return cut_failed();
        if (!p.empty() && same(p.back(), q)) continue;
        p.push_back(q);
        id.push_back(indices[i]);
    }
    while (p.size() > 1 && same(p.back(), p.front())) {
        p.pop_back();
        id.pop_back();
    }
    if (p.size() < 3) return 0;
    double area = 0, scale = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Xy& a = p[i];
        const Xy& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
        scale = std::max({scale, std::fabs(a.x - p[0].x), std::fabs(a.y - p[0].y)});
    }
    if (area == 0 || scale == 0) return 0;
    if (area < 0) {
        std::reverse(p.begin(), p.end());
        std::reverse(id.begin(), id.end());
    }
    const double eps = 1e-12 * scale * scale;
    const int m = static_cast<int>(p.size());
    std::vector<int> prev(static_cast<size_t>(m)), next(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        prev[static_cast<size_t>(i)] = (i + m - 1) % m;
        next[static_cast<size_t>(i)] = (i + 1) % m;
    }
    auto emit = [&](int a, int b, int c) {
        triangles.insert(triangles.end(),
                         {id[static_cast<size_t>(a)], id[static_cast<size_t>(b)], id[static_cast<size_t>(c)]});
    };
    auto remove = [&](int i) {
        next[static_cast<size_t>(prev[static_cast<size_t>(i)])] = next[static_cast<size_t>(i)];
        prev[static_cast<size_t>(next[static_cast<size_t>(i)])] = prev[static_cast<size_t>(i)];
    };
    // An ear: a convex corner whose triangle holds no other place of the
    // polygon (places equal to a corner do not count: a bridge passes them twice).
    auto is_ear = [&](int i, int remaining) {
        int a = prev[static_cast<size_t>(i)], c = next[static_cast<size_t>(i)];
        const Xy &pa = p[static_cast<size_t>(a)], &pb = p[static_cast<size_t>(i)], &pc = p[static_cast<size_t>(c)];
        int r = next[static_cast<size_t>(c)];
        for (int k = 0; k < remaining - 3; ++k, r = next[static_cast<size_t>(r)]) {
            const Xy& q = p[static_cast<size_t>(r)];
            if (same(q, pa) || same(q, pb) || same(q, pc)) continue;
            if (cross(pa, pb, q) > eps && cross(pb, pc, q) > eps && cross(pc, pa, q) >= -eps) return false;
        }
        return true;
    };
    int remaining = m;
    int cur = 0;
    while (remaining > 3) {
        bool cut = false;
        for (int tries = 0; tries < remaining && !cut; ++tries, cur = next[static_cast<size_t>(cur)]) {
            int a = prev[static_cast<size_t>(cur)], c = next[static_cast<size_t>(cur)];
            double turn = cross(p[static_cast<size_t>(a)], p[static_cast<size_t>(cur)], p[static_cast<size_t>(c)]);
            if (std::fabs(turn) <= eps) {
                // A place on a straight line (or a spike back along it): no area.
                remove(cur);
            } else if (turn > 0 && is_ear(cur, remaining)) {
                emit(a, cur, c);
                remove(cur);
            } else {
                continue;
            }
            cut = true;
            --remaining;
            cur = c;
            break;
        }
        if (!cut) return cut_failed();
    }
    int a = prev[static_cast<size_t>(cur)], c = next[static_cast<size_t>(cur)];
    if (cross(p[static_cast<size_t>(a)], p[static_cast<size_t>(cur)], p[static_cast<size_t>(c)]) > eps)
        emit(a, cur, c);
    return 0;
}
