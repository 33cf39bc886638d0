// Point fixes by facet planes of the facetted-solid massage (see
// fsol_massage.h): a point off the plane of one of its facets moves to the
// line where two planes meet, to the point where three meet, or stays while
// its small facets are redefined through it; a point on several facets is
// fitted to up to three chosen planes; one held by four or more distinct
// planes is marked for the type 5 solution. Only working positions move.
#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "geometry/linear_systems.h"
#include "geometry/lines_planes.h"
#include "math/vector_math.h"
#include "repair/fsol_massage.h"

namespace {

// |1 - |n . m||: below 5e-5 the normals count as parallel.
double parallel_gap(const double n[3], const double m[3]) { return std::fabs(1.0 - std::fabs(dot3(n, m))); }

int32_t facet_size(const fsol_massage& m, int32_t f) { return static_cast<int32_t>(m.facets[f].items.size()); }

// Moves x onto the plane of facet f.
void project_onto_facet(const fsol_massage& m, int32_t f, double x[3]) {
    // Subtracting t times the normal lands on the plane only when the normal has unit length. With
    // the plane z = 2, normal (0,0,1) and x = (1,1,5), t is 3 and x becomes (1,1,2).
    const massage_record& r = m.facets[f];
    double d[3];
    vector_between_points(x, r.xyz, d);
    const double t = dot3(d, r.vec);
    for (int k = 0; k < 3; ++k) x[k] -= t * r.vec[k];
}

// Redefines the three-point facet f through its points (state 3), or gives
// a four-point facet state 4; false when a redefinition failed.
bool mark_small_facet(fsol_massage& m, int32_t f, bool warn) {
    const int32_t size = facet_size(m, f);
    if (size == 3) {
        if (redefine_three_point_facet(m, f) != 0) {
            if (warn) log_warn("Warning - p3 in fix point facets\n");
            return false;
        }
        m.facets[f].state = 3;
    } else if (size == 4) {
        m.facets[f].state = 4;
    }
    // Other sizes pass through untouched and count as success, so a caller may hand in a whole use
    // list with its large facets.
    return true;
}

bool contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

// Solves for the position on both planes that keeps its coordinate along their common line, so the
// point moves only at right angles to that line. If the normals are too parallel to give a
// direction, only f0 is honoured, and that still returns 0.
int fix_point_on_two_facets(fsol_massage& m, int32_t f0, int32_t f1, int32_t point) {
    double* x = m.points[point].xyz;
    const massage_record& a = m.facets[f0];
    const massage_record& b = m.facets[f1];
    double d[3];
    if (unit_cross_product(a.vec, b.vec, d, 1e-6) != 0) {
        project_onto_facet(m, f0, x);
        return 0;
    }
    // The three equations in the order that decides ties: f1, f0, d.
    double eq[3][4];
    const double* normals[3] = {b.vec, a.vec, d};
    const double rhs[3] = {dot3(b.vec, b.xyz), dot3(a.vec, a.xyz), dot3(d, x)};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) eq[i][k] = normals[i][k];
        eq[i][3] = rhs[i];
    }
    // Row 0: the largest |x| coefficient; row 1: of the other two the larger
    // |y| coefficient; row 2: the last.
    int order[3] = {0, 1, 2};
    // The strict comparison keeps the earlier row on a tie. With f1 normal (1,0,0), f0 normal
    // (0,0,1) and d = (0,1,0), f1 comes first and d moves ahead of f0, which leaves no zero on the
    // diagonal.
    int first = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(eq[i][0]) > std::fabs(eq[first][0])) first = i;
    int rest[2], n = 0;
    for (int i = 0; i < 3; ++i)
        if (i != first) rest[n++] = i;
    order[0] = first;
    if (std::fabs(eq[rest[1]][1]) > std::fabs(eq[rest[0]][1])) {
        order[1] = rest[1];
        order[2] = rest[0];
    } else {
        order[1] = rest[0];
        order[2] = rest[1];
    }
    double system[12];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) system[4 * i + k] = eq[order[i]][k];
    double out[3];
    // The solution goes to a separate array, so a failed solve leaves the point where it was.
    if (solve_linear_system(system, 3, out) != 0) return -1;
    copy_vector3(out, x);
    return 0;
}

// On entry out holds the current position, on success the new one; it is not written on failure.
// Facet states may already have changed when -1 comes back.
int point_from_three_planes(fsol_massage& m, int32_t c, int32_t b, int32_t d, double out[3], int32_t point) {
    const double P[3] = {out[0], out[1], out[2]};
    double x[3];
    if (intersect_three_planes(m.facets[c].xyz, m.facets[c].vec, m.facets[b].xyz, m.facets[b].vec, m.facets[d].xyz,
                               m.facets[d].vec, x) == 0) {
        copy_vector3(x, out);
        return 0;
    }
    const auto parallel = [&](int32_t f, int32_t g) { return parallel_gap(m.facets[f].vec, m.facets[g].vec) < 5e-5; };
    const bool cb = parallel(c, b), cd = parallel(c, d), bd = parallel(b, d);
    // Without a parallel pair there is no plane to drop in favour of its twin, and when c is
    // parallel to both others no two planes are left to define a line.
    if (!cb && !cd && !bd) return -1;
    if (cb && cd) return -1;
    int32_t p = c, q = b, r = d;
    if (cb) {
        p = c, q = b, r = d;
    } else if (cd) {
        p = c, q = d, r = b;
    } else {
        p = b, q = d, r = c;
    }
    // One plane of the parallel pair p, q is kept as k1 and the odd one r is k2. A triangle gives
    // way first: if p has three points, q's plane is used, otherwise p's. State 3 is only set
    // here, the facet is not redefined.
    int32_t k1, k2 = r;
    if (facet_size(m, p) == 3) {
        m.facets[p].state = 3;
        k1 = q;
    } else {
        k1 = p;
        if (facet_size(m, q) == 3) m.facets[q].state = 3;
    }
    const massage_record& K1 = m.facets[k1];
    const massage_record& K2 = m.facets[k2];
    // Normals that differ slightly still leave a usable shared edge. Bounding the move by the
    // plane over that edge keeps the point in line with it; practically identical normals go
    // straight to the fallback below.
    if (!(parallel_gap(m.facets[p].vec, m.facets[q].vec) < 1e-7)) {
        // A point E besides this one that the pair shares: the plane through
        // their shared edge at right angles to p.
        for (int32_t e : m.facets[p].items) {
            if (e == point || !contains(m.facets[q].items, e)) continue;
            double de[3];
            vector_between_points(m.points[e].xyz, P, de);
            const double l = std::sqrt(dot3(de, de));
            if (l > 1e-7) {
                for (double& v : de) v /= l;
                double mm[3];
                if (unit_cross_product(m.facets[p].vec, de, mm, 1e-7) == 0 &&
                    !(std::fabs(1.0 - dot3(mm, K1.vec)) < 5e-5) && !(std::fabs(1.0 - dot3(mm, K2.vec)) < 5e-5)) {
                    if (intersect_three_planes(K1.xyz, K1.vec, K2.xyz, K2.vec, P, mm, x) != 0) return -1;
                    copy_vector3(x, out);
                    return 0;
                }
            }
            // Only the first shared point is tried. If it lies within 1e-7 of P or its plane is
            // unsuitable, the fallback takes over.
            break;
        }
    }
    // The third plane passes through P at right angles to the line of K1 and K2, so P drops to its
    // nearest point on that line: with z = 0 and x = 0, (0.1,3,0.2) becomes (0,3,0).
    double mm[3];
    if (unit_cross_product(K1.vec, K2.vec, mm, 1e-7) != 0) return -1;
    if (intersect_three_planes(K1.xyz, K1.vec, K2.xyz, K2.vec, P, mm, x) != 0) return -1;
    copy_vector3(x, out);
    return 0;
}

// Needs at least three entries in the point's items. Both ways of fixing are tried, and the angles
// between the planes decide which goes first.
int fix_point_on_three_facets(fsol_massage& m, int32_t point) {
    massage_record& r = m.points[point];
    const int32_t f0 = r.items[0], f1 = r.items[1], f2 = r.items[2];
    const double* n0 = m.facets[f0].vec;
    const double* n1 = m.facets[f1].vec;
    const double* n2 = m.facets[f2].vec;
    // 0.99 is the cosine of about 8 degrees. Planes closer than that can meet far from the point,
    // so redefining facets is then tried before intersecting.
    const bool apart = std::fabs(dot3(n0, n1)) < 0.99 && std::fabs(dot3(n0, n2)) < 0.99 && std::fabs(dot3(n1, n2)) < 0.99;
    double x[3];
    copy_vector3(r.xyz, x);
    if (apart) {
        if (point_from_three_planes(m, f0, f1, f2, x, point) == 0) {
            copy_vector3(x, m.points[point].xyz);
            return 0;
        }
        return fix_point_by_facet_redefinition(m, point);
    }
    if (fix_point_by_facet_redefinition(m, point) == 0) return 0;
    // Read again because the failed attempt may already have projected the point onto its large
    // facet.
    copy_vector3(m.points[point].xyz, x);
    if (point_from_three_planes(m, f0, f1, f2, x, point) != 0) return -1;
    copy_vector3(x, m.points[point].xyz);
    return 0;
}

int fix_point_by_facet_redefinition(fsol_massage& m, int32_t point) {
    const std::vector<int32_t> uses = m.points[point].items;
    const std::vector<int32_t> flags = m.points[point].items2;
    if (uses.empty()) return 0;
    // flags runs parallel to uses, and a missing flag counts as not set. If no flagged facet has
    // more than four points, the point stays and only flagged facets are marked; with no flag set
    // nothing changes and 0 is returned.
    bool small_only = true;
    for (size_t j = 0; j < uses.size(); ++j)
        if (j < flags.size() && flags[j] == 1 && facet_size(m, uses[j]) > 4) small_only = false;
    int result = 0;
    if (small_only) {
        for (size_t j = 0; j < uses.size(); ++j)
            if (j < flags.size() && flags[j] == 1 && !mark_small_facet(m, uses[j], true)) result = -1;
        return result;
    }
    int32_t large = -1, count = 0;
    for (int32_t f : uses) {
        if (facet_size(m, f) > 4) {
            ++count;
            large = f;
        }
    }
    // A single projection can satisfy one large plane only. The count covers unflagged facets too,
    // since moving the point would pull it off those as well.
    if (count != 1) return -1;
    // The move has to come before the marking, because the triangles are redefined through the new
    // position. Now unflagged small facets are included, as the move affects them too. A failure
    // is remembered while the loop goes on, and the point stays moved.
    project_onto_facet(m, large, m.points[point].xyz);
    for (int32_t f : uses)
        if (!mark_small_facet(m, f, true)) result = -1;
    return result;
}

int fix_point_on_many_facets(fsol_massage& m, int32_t point) {
    const std::vector<int32_t> uses = m.points[point].items;
    std::vector<int32_t> chosen;
    for (int32_t f : uses)
        if (chosen.size() < 3 && facet_size(m, f) > 4 && !contains(chosen, f)) chosen.push_back(f);
    for (int32_t f : uses) {
        if (chosen.size() >= 3) break;
        // With fewer than three chosen, every facet above four points is already in the list, so
        // this pass can only add four-point facets.
        if (facet_size(m, f) < 4 || contains(chosen, f)) continue;
        bool apart = true;
        for (int32_t c : chosen)
            if (std::fabs(dot3(m.facets[f].vec, m.facets[c].vec)) > 0.99) apart = false;
        if (apart) chosen.push_back(f);
    }
    double* x = m.points[point].xyz;
    double fresh[3];
    bool moved = false;   // a new position to accept in fresh
    if (chosen.size() == 1) {
        const int32_t c = chosen[0];
        int32_t g = -1;
        // Starts above the largest possible cosine of 1, so the first other facet is taken. g ends
        // as the facet least parallel to c, and may be a triangle.
        double least = 2.0;
        for (int32_t f : uses) {
            if (f == c) continue;
            const double v = std::fabs(dot3(m.facets[f].vec, m.facets[c].vec));
            if (v < least) {
                least = v;
                g = f;
            }
        }
        if (g < 0) return -1;
        if (least >= 0.99)
            project_onto_facet(m, c, x);
        else
            chosen.push_back(g);
    }
    // Not an else branch: a list that has just grown from one to two facets must be handled here
    // as well.
    if (chosen.size() == 2) {
        const int32_t c0 = chosen[0], c1 = chosen[1];
        double d[3];
        if (unit_cross_product(m.facets[c0].vec, m.facets[c1].vec, d, 1e-7) != 0) {
            project_onto_facet(m, c0, x);
            // Dropping c1 from the list lets the final loop treat it like the other facets that
            // were not chosen.
            chosen.resize(1);
        } else {
            // Looks for the plane that cuts the common line of c0 and c1 most squarely. At 0.01 or
            // less it runs within about 0.6 degrees of the line and would cut it far away, so a
            // plane through x across the line replaces it.
            int32_t b = -1;
            double most = -1.0;
            for (int32_t f : uses) {
                if (f == c0 || f == c1) continue;
                const double v = std::fabs(dot3(d, m.facets[f].vec));
                if (v > most) {
                    most = v;
                    b = f;
                }
            }
            if (b < 0) return -1;
            copy_vector3(x, fresh);
            if (most > 0.01) {
                if (point_from_three_planes(m, c0, c1, b, fresh, point) != 0) return -1;
            } else if (intersect_three_planes(m.facets[c0].xyz, m.facets[c0].vec, m.facets[c1].xyz, m.facets[c1].vec, x,
                                              d, fresh) != 0) {
                return -1;
            }
            moved = true;
        }
    } else if (chosen.size() == 3) {
        copy_vector3(x, fresh);
        if (point_from_three_planes(m, chosen[0], chosen[1], chosen[2], fresh, point) != 0) return -1;
        moved = true;
    }
    if (moved) {
        double d[3];
        vector_between_points(fresh, x, d);
        // Compares the squared distance, so the move must stay below 0.1: 0.05 gives 0.0025 and
        // passes, 0.2 gives 0.04 and is refused. The negated test also refuses a NaN.
        if (!(dot3(d, d) < 0.01)) return -1;
        copy_vector3(fresh, m.points[point].xyz);
    }
    // Runs after the move so that triangles are redefined through the final position. If nothing
    // was chosen, no facet has four or more points and the point has stayed in place.
    for (int32_t f : uses) {
        if (contains(chosen, f)) continue;
        const int32_t size = facet_size(m, f);
        if (size == 3) {
            if (redefine_three_point_facet(m, f) != 0) return -1;
            m.facets[f].state = 3;
        } else if (size == 4) {
            m.facets[f].state = 4;
        }
    }
    return 0;
}

// Counts plane directions, not facets: normals within about 0.6 degrees are one, whatever their
// offsets. A box corner whose top is split in two has four uses but three distinct planes, and is
// solved directly.
int classify_point_planes(fsol_massage& m, int32_t point) {
    const std::vector<int32_t> uses = m.points[point].items;
    std::vector<int32_t> distinct;
    for (int32_t f : uses) {
        bool same = false;
        for (int32_t g : distinct)
            if (parallel_gap(m.facets[f].vec, m.facets[g].vec) < 5e-5) same = true;
        if (!same) distinct.push_back(f);
    }
    if (distinct.size() <= 1) return -1;
    if (distinct.size() >= 4) {
        m.points[point].state = 5;
        return 0;
    }
    int32_t third;
    if (distinct.size() == 3) {
        third = distinct[2];
    } else {
        if (uses.size() < 2) return -1;
        // With two directions the third facet is a parallel twin, which point_from_three_planes
        // resolves. uses[0] is always distinct[0], so the search starts at uses[1]. For uses 7, 9,
        // 12 with 12 parallel to 7, distinct is 7, 9 and the third is 12.
        third = uses[1];
        if (third == distinct[1]) {
            if (uses.size() < 3) return -1;
            third = uses[2];
        }
    }
    double x[3];
    copy_vector3(m.points[point].xyz, x);
    if (point_from_three_planes(m, distinct[0], distinct[1], third, x, point) != 0) return -1;
    copy_vector3(x, m.points[point].xyz);
    return 0;
}
