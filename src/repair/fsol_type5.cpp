// Type 5 solution of the facetted-solid massage (see fsol_massage.h): a
// point shared by four or more facets of distinct planes cannot in general
// lie on all of them. It is replaced by several points, each where three
// consecutive facet planes around it meet, and the facets around it are
// rebuilt to run through the new points on their planes: n facets around
// one point become at most n - 2 corners of three facets each, joined by new
// short edges, with a closing triangle when the last three planes do not
// meet close to the rest.
//
// Per use j of the point (its facet uses, j = 0 ... n - 1): prev(j) and
// next(j), the points before and after it in facet j's loop; left(j) and
// right(j), the uses whose facets share the edges towards prev(j) and
// next(j), which make the facets a cycle around the point; the candidate
// corner of j; and the corners that lie on facet j, each with a side mark
// (-1 from the prev side, 0 its own, +1 from the next side).
//
// Tolerances with s the run's scale: movement limit s 1e-4, coincidence
// s 1e-8, plane check s 1e-9, ordering margin s 1e-10.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_massage.h"

namespace {

double point_separation(const double a[3], const double b[3]) {
    double d[3];
    vector_between_points(a, b, d);
    return std::sqrt(dot3(d, d));
}

// The first occurrence of point in the facet's loops: the index in polys, and
// its cyclic neighbours; false when absent.
bool locate(const fsol_facet& facet, int32_t point, int32_t* at, int32_t* prev, int32_t* next) {
    const int32_t* loop = facet.polys;
    if (!loop) return false;
    for (int32_t l = 0; l < facet.npoly; ++l) {
        const int32_t k = loop[0];
        for (int32_t j = 1; j <= k; ++j) {
            if (loop[j] != point) continue;
            *at = static_cast<int32_t>(loop - facet.polys) + j;
            *prev = loop[j == 1 ? k : j - 1];
            *next = loop[j == k ? 1 : j + 1];
            return true;
        }
        loop += k + 1;
    }
    return false;
}

// Length of a facet's polygon list.
int32_t list_length(const fsol_facet& facet) {
    int32_t length = 0;
    for (int32_t l = 0; l < facet.npoly; ++l) length += facet.polys[length] + 1;
    return length;
}

struct Corner {
    int32_t use;   // the use whose corner it is
    int mark;      // -1 prev side, 0 own, +1 next side
};

}  // namespace

// For each use j, the cyclic neighbours of the point's first occurrence in
// facet j's loops; false when a facet does not hold the point.
bool point_neighbours_in_facets(const fsol_massage& m, int32_t a, std::vector<int32_t>* prev,
                                std::vector<int32_t>* next) {
    const std::vector<int32_t>& uses = m.points[a].items;
    prev->assign(uses.size(), -1);
    next->assign(uses.size(), -1);
    for (size_t j = 0; j < uses.size(); ++j) {
        int32_t at = 0;
        if (!locate(m.solid->facets[uses[j]], a, &at, &(*prev)[j], &(*next)[j])) return false;
    }
    return true;
}

int order_facets_around_point(int32_t n, const std::vector<int32_t>& prev, const std::vector<int32_t>& next,
                              std::vector<int32_t>* first, std::vector<int32_t>* last) {
    first->assign(static_cast<size_t>(n), -1);
    last->assign(static_cast<size_t>(n), -1);
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t k = 0; k < n; ++k) {
            if (k != j && next[k] == prev[j] && (*first)[k] < 0) {
                (*last)[j] = k;
                (*first)[k] = j;
                break;
            }
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        if ((*first)[j] < 0 || (*last)[j] < 0) {
            log_warn("Warning in facet ordering definition\n");
            return -1;
        }
    }
    return 0;
}

int solve_type5_point(fsol_massage& m, int32_t a) {
    const double s = m.s;
    const double limit = s * 1e-4, coincide = s * 1e-8, plane_check = s * 1e-8 * 0.1, margin = s * 1e-8 * 0.01;
    const std::vector<int32_t> uses = m.points[a].items;
    const int32_t n = static_cast<int32_t>(uses.size());
    std::vector<int32_t> prev, next, right, left;
    if (n < 4 || !point_neighbours_in_facets(m, a, &prev, &next) ||
        order_facets_around_point(n, prev, next, &right, &left) != 0)
        return -1;
    const double A[3] = {m.points[a].xyz[0], m.points[a].xyz[1], m.points[a].xyz[2]};

    std::vector<int> status(static_cast<size_t>(n), -1);
    std::vector<std::array<double, 3>> corner(static_cast<size_t>(n)), prevpos(static_cast<size_t>(n)),
        nextpos(static_cast<size_t>(n));
    std::vector<int32_t> link(static_cast<size_t>(n), -1);
    std::vector<std::vector<Corner>> on(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        copy_vector3(m.points[prev[j]].xyz, prevpos[j].data());
        copy_vector3(m.points[next[j]].xyz, nextpos[j].data());
    }
    int32_t active = n;
    for (int32_t step = 0; step < n && active >= 4; ++step) {
        for (int32_t j = 0; j < n; ++j) {
            if (status[j] != -1) continue;
            double x[3] = {A[0], A[1], A[2]};
            const int32_t fj = uses[j], fl = uses[left[j]], fr = uses[right[j]];
            if (point_from_three_planes(m, fj, fl, fr, x, a) != 0 || point_separation(x, A) > limit) {
                copy_vector3(A, x);
                const massage_record& f = m.facets[fj];
                double d[3];
                vector_between_points(x, f.xyz, d);
                const double t = dot3(d, f.vec);
                for (int k = 0; k < 3; ++k) x[k] -= t * f.vec[k];
                for (int32_t g : {fl, fr}) {
                    vector_between_points(x, m.facets[g].xyz, d);
                    if (std::fabs(dot3(d, m.facets[g].vec)) > plane_check) {
                        log_warn("Warning for 3 parallel facet intersection point\n");
                        break;
                    }
                }
            }
            copy_vector3(x, corner[j].data());
        }
        for (int32_t j = 0; j < n; ++j) {
            if (status[j] != -1) continue;
            link[j] = -1;
            for (int32_t k = 0; k < n; ++k) {
                if (status[k] == 1 && point_separation(corner[k].data(), corner[j].data()) < coincide) {
                    corner[j] = corner[k];
                    link[j] = k;
                    break;
                }
            }
        }
        std::vector<double> dp(static_cast<size_t>(n), 0.0), dn(static_cast<size_t>(n), 0.0);
        for (int32_t j = 0; j < n; ++j) {
            if (status[j] != -1) continue;
            dp[j] = point_separation(prevpos[j].data(), corner[j].data());
            dn[j] = point_separation(nextpos[j].data(), corner[j].data());
        }
        int32_t chosen = -1;
        double best = -s * 1e-8;
        for (int32_t j = 0; j < n; ++j) {
            if (status[j] != -1) continue;
            const int32_t l = left[j], r = right[j];
            if (dp[j] < margin + dn[l] && dn[j] < margin + dp[r]) {
                const double score = (dn[l] - dp[j]) + (dp[r] - dn[j]);
                if (score > best) {
                    best = score;
                    chosen = j;
                }
            }
        }
        if (chosen < 0) {
            double least = 100000.0;
            for (int32_t j = 0; j < n; ++j) {
                if (status[j] != -1) continue;
                const int32_t l = left[j], r = right[j];
                const bool next_side = dn[j] < margin + dp[r], prev_side = dp[j] < margin + dn[l];
                if (!next_side && !prev_side) continue;
                const double score = prev_side ? dn[j] - dp[r] : dp[j] - dn[l];
                if (score < least) {
                    least = score;
                    chosen = j;
                }
            }
        }
        if (chosen < 0) continue;
        const int32_t j = chosen, l = left[j], r = right[j];
        status[j] = 1;
        --active;
        on[j].push_back({j, 0});
        right[l] = r;
        left[r] = l;
        nextpos[l] = corner[j];
        prevpos[r] = corner[j];
        on[l].push_back({j, +1});
        on[r].push_back({j, -1});
    }
    if (active >= 4) {
        // No order was found in which to resolve the corners: the point is
        // left as it is rather than given corners no facet runs through.
        log_warn("Warning for type 5 solution\n");
        return -1;
    }

    // The remaining uses.
    std::vector<int32_t> rest;
    for (int32_t j = 0; j < n; ++j)
        if (status[j] == -1) rest.push_back(j);
    std::vector<char> no_point(static_cast<size_t>(n), 0);
    bool closing = false;
    std::vector<int32_t> triangle_uses;
    if (rest.size() == 3) {
        double start[3] = {A[0], A[1], A[2]};
        for (int32_t j : rest) {
            for (int32_t k : {left[j], right[j]}) {
                if (status[k] == 1) {
                    copy_vector3(corner[k].data(), start);
                    break;
                }
            }
        }
        double x[3] = {start[0], start[1], start[2]};
        if (point_from_three_planes(m, uses[rest[0]], uses[rest[1]], uses[rest[2]], x, a) != 0 ||
            point_separation(x, start) > limit) {
            closing = true;
            triangle_uses = rest;
            for (int32_t j : rest) no_point[j] = 1;
        } else {
            int32_t owner = rest[0];
            link[owner] = -1;
            for (int32_t k = 0; k < n; ++k) {
                if (status[k] == 1 && point_separation(corner[k].data(), x) < coincide) {
                    link[owner] = k;
                    copy_vector3(corner[k].data(), x);
                    break;
                }
            }
            for (int32_t j : rest) {
                copy_vector3(x, corner[j].data());
                if (j != owner) link[j] = owner;
                on[j].push_back({owner, 0});
            }
        }
    } else {
        if (rest.empty()) {
            log_warn("Warning at identification of remaining 3 fix facets\n");
            return -1;
        }
        for (int32_t j : rest) no_point[j] = 1;
    }

    // The points: the first owned corner takes the point's own index.
    std::vector<int32_t> point_of(static_cast<size_t>(n), -1);
    bool first_owner = true;
    for (int32_t j = 0; j < n; ++j) {
        if (link[j] >= 0 || no_point[j]) continue;
        if (first_owner) {
            copy_vector3(corner[j].data(), m.points[a].xyz);
            copy_vector3(corner[j].data(), m.solid->points[a]);
            point_of[j] = a;
            first_owner = false;
        } else {
            const int32_t q = add_massage_point(m, corner[j].data());
            if (q < 0) {
                log_warn("Warning for type 5 solution\n");
                return -1;
            }
            point_of[j] = q;
        }
    }
    auto resolve = [&](int32_t j) {
        for (int guard = 0; guard < n && point_of[j] < 0 && link[j] >= 0; ++guard) j = link[j];
        return point_of[j];
    };

    // Rebuild each facet around the point.
    std::vector<int32_t> a_facets;
    int result = 0;
    for (int32_t j = 0; j < n && result == 0; ++j) {
        const int32_t f = uses[j];
        std::vector<int32_t> sequence;
        auto add = [&](int32_t owner) {
            const int32_t q = resolve(owner);
            if (sequence.empty() || sequence.back() != q) sequence.push_back(q);
        };
        for (const Corner& c : on[j])
            if (c.mark <= 0) add(c.use);
        for (auto c = on[j].rbegin(); c != on[j].rend(); ++c)
            if (c->mark > 0) add(c->use);
        for (size_t i = 0; i < sequence.size() && result == 0; ++i) {
            if (sequence[i] < 0 || sequence[i] >= m.solid->npts) {
                log_warn("Warning for type 5 solution\n");
                result = -1;
            }
            for (size_t k = i + 1; k < sequence.size() && result == 0; ++k) {
                if (sequence[k] == sequence[i]) {
                    log_warn("Warning at facet reconstruction - loop defined\n");
                    result = -1;
                }
            }
        }
        if (result != 0) break;
        if (sequence.empty()) {
            log_warn("Warning for facet reconstruction - no points defined\n");
            result = -1;
            break;
        }
        fsol_facet& facet = m.solid->facets[f];
        int32_t at = 0, p0 = 0, p1 = 0;
        if (!locate(facet, a, &at, &p0, &p1)) {
            log_warn("Warning for facet reconstruction - point not found\n");
            result = -1;
            break;
        }
        std::vector<int32_t>& items = m.facets[f].items;
        const auto in_items = std::find(items.begin(), items.end(), a);
        if (sequence.size() == 1) {
            const int32_t q = sequence[0];
            if (q == a) {
                a_facets.push_back(f);
                continue;
            }
            m.points[q].items.push_back(f);
            m.points[q].items2.push_back(0);
            if (in_items != items.end()) *in_items = q;
            facet.polys[at] = q;
            continue;
        }
        // The sequence takes a's place: the loop grows by its length less one.
        const int32_t grow = static_cast<int32_t>(sequence.size()) - 1;
        const int32_t length = list_length(facet);
        auto* list = static_cast<int32_t*>(std::malloc(static_cast<size_t>(length + grow) * sizeof(int32_t)));
        if (!list) {
            log_warn("Warning for type 5 solution\n");
            result = -1;
            break;
        }
        // The start of a's loop: the count just before the loop's points.
        int32_t loop_start = 0;
        while (loop_start + facet.polys[loop_start] + 1 <= at) loop_start += facet.polys[loop_start] + 1;
        int32_t w = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (i == at) {
                for (int32_t q : sequence) list[w++] = q;
            } else {
                list[w++] = facet.polys[i];
            }
        }
        list[loop_start] += grow;
        std::free(facet.polys);
        facet.polys = list;
        if (in_items != items.end()) {
            const auto offset = in_items - items.begin();
            items.erase(items.begin() + offset);
            items.insert(items.begin() + offset, sequence.begin(), sequence.end());
        }
        for (int32_t q : sequence) {
            if (q == a) {
                a_facets.push_back(f);
            } else {
                m.points[q].items.push_back(f);
                m.points[q].items2.push_back(0);
            }
        }
    }

    if (result == 0 && closing) {
        int32_t c[3];
        for (int i = 0; i < 3; ++i) {
            const int32_t j = triangle_uses[i];
            c[i] = prev[j];
            for (auto e = on[j].rbegin(); e != on[j].rend(); ++e) {
                if (e->mark == -1) {
                    c[i] = resolve(e->use);
                    break;
                }
            }
        }
        const int32_t tri[3] = {c[1], c[0], c[2]};
        double normal[3];
        if (plane_normal_of_three_points(m.points[tri[0]].xyz, m.points[tri[1]].xyz, m.points[tri[2]].xyz, normal) != 0) {
            log_warn("Warning for type 5 solution\n");
            result = -1;
        } else {
            const int32_t t = add_triangle_facet(m, tri, normal, 0);
            if (t < 0) {
                result = -1;
            } else {
                for (int32_t q : tri) {
                    if (q == a) {
                        a_facets.push_back(t);
                    } else {
                        m.points[q].items.push_back(t);
                        m.points[q].items2.push_back(0);
                    }
                }
            }
        }
    }
    m.points[a].items = a_facets;
    m.points[a].items2.assign(a_facets.size(), 0);
    return result;
}
