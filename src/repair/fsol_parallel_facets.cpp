// Parallel facet groups and pairs of the facetted-solid massage (see
// fsol_massage.h). One flat area is often described by several facets whose
// planes are parallel but not quite the same, so a point on the border
// between them cannot lie on both. Groups of parallel, connected facets are
// found; in each, every pair of neighbours sharing a point is made to meet,
// the shared points recording how they are now held (on a line: state 2, on
// a plane: state 3, fixed: state 5); points that cannot reach a plane are
// flagged and freed; three- and four-point facets marked on the way are
// redefined at the end.
//
// Parallel always means |1 - |n . m|| below an angle tolerance (5e-5 from
// the driver); opposite normals count as parallel. Tolerances with s the
// run's scale: the point tolerance t_p = s 1e-9 x 0.9, the plane agreement
// limit s 1e-6.
//
// Sections: helpers; pair operations; pair processing; groups and driver.
#include <algorithm>
#include <cmath>

#include "base/message_log.h"
#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_massage.h"

namespace {

// ---- Helpers ----------------------------------------------------------------

bool has(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

int32_t npoints(const fsol_massage& m, int32_t f) { return static_cast<int32_t>(m.facets[f].items.size()); }

// Both normals must be of unit length, because the test reads the cosine of the angle. At the
// driver's 5e-5 the limit is an angle of about sqrt(2 x 5e-5) = 0.01 radian, a little over half a
// degree.
bool parallel(const double n[3], const double m[3], double tol) {
    return std::fabs(1.0 - std::fabs(dot3(n, m))) < tol;
}

// Signed distance of point q's working position from facet f's plane.
double plane_distance(const fsol_massage& m, int32_t f, int32_t q) {
    double d[3];
    vector_between_points(m.points[q].xyz, m.facets[f].xyz, d);
    return dot3(d, m.facets[f].vec);
}

// With s = 1000 this is 9e-7. It is the distance below which a point counts as lying on a plane.
double point_tolerance(const fsol_massage& m) { return m.s * 1e-9 * 0.9; }

// Moves q by delta in its working and fsol positions.
void displace(fsol_massage& m, int32_t q, const double delta[3]) {
    // Both copies of the position get the same delta, so any difference between the working and
    // the stored position stays as it was.
    for (int k = 0; k < 3; ++k) {
        m.points[q].xyz[k] += delta[k];
        m.solid->points[q][k] += delta[k];
    }
}

// Squared distance of x from the line through a with unit direction t.
double line_distance2(const double x[3], const double a[3], const double t[3]) {
    double r[3];
    vector_between_points(x, a, r);
    const double along = dot3(r, t);
    // Pythagoras on squared lengths. Rounding can make the difference slightly negative for a
    // point on the line, hence the floor at zero.
    return std::max(0.0, dot3(r, r) - along * along);
}

// Shifts f's plane point along its normal so that the plane passes through x.
void shift_plane_through(fsol_massage& m, int32_t f, const double x[3]) {
    massage_record& r = m.facets[f];
    double d[3];
    vector_between_points(x, r.xyz, d);
    // Only the offset of the plane changes, not its tilt, and its reference point keeps its place
    // across the plane. A plane z = 0 held at (5, 5, 0) and sent through (1, 2, 3) ends up held at
    // (5, 5, 3).
    const double t = dot3(d, r.vec);
    for (int k = 0; k < 3; ++k) r.xyz[k] += t * r.vec[k];
}

// The link runs one way, from f to g. Callers that want the two facets to see each other add both
// directions; three-point facets are linked only from their neighbour.
void add_neighbour(fsol_massage& m, int32_t f, int32_t g) {
    if (!has(m.facets[f].items2, g)) m.facets[f].items2.push_back(g);
}

void warn_three_point_plane(const fsol_massage& m, int32_t f) {
    const std::vector<int32_t>& items = m.facets[f].items;
    log_warn("Warning for definition of 3 point facet\n");
    log_warn("massage_solid_3 facet %d, points %d %d %d\n", f, items.size() > 0 ? items[0] : -1,
             items.size() > 1 ? items[1] : -1, items.size() > 2 ? items[2] : -1);
    for (int32_t p : items) log_warn("   %f %f %f\n", m.points[p].xyz[0], m.points[p].xyz[1], m.points[p].xyz[2]);
}

// ---- Pair operations ------------------------------------------------------------

// The points of f1 (in its order) that f2 uses, each once; with two, the pair
// turned so that p comes first; with three or more, the two farthest apart
// moved to the front.
std::vector<int32_t> shared_facet_points(const fsol_massage& m, int32_t f1, int32_t f2, int32_t p) {
    // The order of the result matters to the callers: entries 0 and 1 define the common edge, and
    // the entries from 2 on are later moved to fit that edge or plane.
    std::vector<int32_t> list;
    for (int32_t q : m.facets[f1].items)
        if (!has(list, q) && has(m.facets[f2].items, q)) list.push_back(q);
    if (list.size() == 2) {
        if (list[0] != p) std::swap(list[0], list[1]);
    } else if (list.size() >= 3) {
        // The longest span gives the edge direction that suffers least from small errors in the
        // points. In this case p may end up anywhere in the list, so callers that treat p
        // separately compare with it by index.
        size_t bi = 0, bj = 1;
        double best = -1.0;
        for (size_t i = 0; i < list.size(); ++i) {
            for (size_t j = i + 1; j < list.size(); ++j) {
                double d[3];
                vector_between_points(m.points[list[i]].xyz, m.points[list[j]].xyz, d);
                if (dot3(d, d) > best) {
                    best = dot3(d, d);
                    bi = i;
                    bj = j;
                }
            }
        }
        std::vector<int32_t> front = {list[bi], list[bj]};
        for (size_t i = 0; i < list.size(); ++i)
            if (i != bi && i != bj) front.push_back(list[i]);
        list.swap(front);
    }
    return list;
}

// Moves q towards the plane of normal n from which it lies at signed
// distance x, as far as the way it is held allows.
int move_point_towards_plane(fsol_massage& m, int32_t q, const double n[3], double x, double tolerance) {
    // Returns 0 when the point was moved or is already within tolerance, and -1 when its
    // constraint keeps it off the plane. A free point takes the shortest way, straight along n.
    massage_record& r = m.points[q];
    const double limit = m.s * 1e-5;
    if (r.state == 0) {
        const double delta[3] = {-x * n[0], -x * n[1], -x * n[2]};
        displace(m, q, delta);
        return 0;
    }
    if (r.state == 2) {
        // A step t along the held line changes the distance to the plane by t x dn, so t = x / dn.
        // With x = 0.002 and dn = 0.5 the point slides 0.004. A line nearly in the plane, or a
        // slide longer than s x 1e-5, falls through to the tolerance test at the end.
        const double dn = dot3(r.vec, n);
        if (std::fabs(dn) >= 0.001 && std::fabs(x / dn) <= limit) {
            const double t = x / dn;
            const double delta[3] = {-t * r.vec[0], -t * r.vec[1], -t * r.vec[2]};
            displace(m, q, delta);
            return 0;
        }
    } else if (r.state == 3) {
        // The point may slide only inside its own plane. mn is the cosine between the two planes'
        // normals, so a distance x across the target plane needs x / sine along the slide. Nearly
        // parallel planes would make that slide huge and are left to the tolerance test at the
        // end.
        const double mn = dot3(r.vec, n);
        if (std::fabs(mn) <= 0.999995) {
            const double xp = x / std::sqrt(1.0 - mn * mn);
            if (std::fabs(xp) > limit) return -1;
            double a[3], w[3];
            // a runs along the line where both planes meet, and w lies in the held plane at right
            // angles to it, pointing to the side of n. A step of -xp along w therefore takes away
            // exactly the distance x without leaving the held plane.
            if (unit_cross_product(n, r.vec, a, tolerance) != 0 || unit_cross_product(r.vec, a, w, tolerance) != 0)
                return -1;
            const double delta[3] = {-xp * w[0], -xp * w[1], -xp * w[2]};
            displace(m, q, delta);
            return 0;
        }
    } else if (r.state != 5) {
        return 0;
    }
    // Reached by fixed points and by held points that cannot usefully slide. They pass only if
    // they already lie on the plane within tolerance.
    return std::fabs(x) > tolerance ? -1 : 0;
}

// Records that p cannot reach f's plane, for the end of process_parallel_facets to resolve. A
// facet of three or four points is marked itself, as its plane can be redefined or the facet
// split. For a larger facet the flag goes on each use of f by p, and the point is freed from it
// there.
void mark_point_off_facet(fsol_massage& m, int32_t f, int32_t p) {
    const int32_t size = npoints(m, f);
    if (size == 3 || size == 4) {
        m.facets[f].state = size;
        return;
    }
    massage_record& r = m.points[p];
    for (size_t j = 0; j < r.items.size(); ++j)
        if (r.items[j] == f && j < r.items2.size()) r.items2[j] = 1;
}

// A single shared point fixes only the offset of the plane, so the normal is kept. With more
// points the plane is refitted from the states of all points of f, not just those in S.
int fit_facet_to_shared_points(fsol_massage& m, int32_t f, const std::vector<int32_t>& S) {
    if (S.empty()) return -1;
    if (S.size() == 1) {
        shift_plane_through(m, f, m.points[S[0]].xyz);
        return 0;
    }
    return fit_facet_plane_to_fixed_points(m, f) == 0 ? 0 : -1;
}

// Tells how a held point on f's plane can still move relative to it: 2 or 3 when sliding along its
// line or plane changes the distance to f, 5 when it does not, 0 when the point is off the plane.
// A line lying nearly in f, or a held plane nearly parallel to f, counts as 5. A free point would
// also give 5, so callers must skip state 0 first.
int point_constraint_code(const fsol_massage& m, int32_t f, int32_t q, double tolerance) {
    if (!(std::fabs(plane_distance(m, f, q)) < tolerance)) return 0;
    const massage_record& r = m.points[q];
    const double v = std::fabs(dot3(m.facets[f].vec, r.vec));
    if (r.state == 2) return v < 0.05 ? 5 : 2;
    if (r.state == 3) return v > 0.95 ? 5 : 3;
    return 5;
}

// The code of a point held in the way its state says, against normal n.
int held_code(const massage_record& r, const double n[3]) {
    // Same limits as point_constraint_code, but without the distance test, so it also classifies
    // points that lie off the plane.
    const double v = std::fabs(dot3(n, r.vec));
    if (r.state == 2) return v < 0.05 ? 5 : 2;
    if (r.state == 3) return v > 0.95 ? 5 : 3;
    return 5;
}

// Holds the point on the line, or fixes it, after its edge was shared.
void hold_on_line_or_fix(fsol_massage& m, int32_t q, int32_t a, const double t[3], double tol) {
    massage_record& r = m.points[q];
    // A free point, or one held to a plane parallel to a, still has the freedom to follow a line
    // in a's plane. In the other cases the line and the older constraint together leave no
    // freedom, so the point becomes fixed.
    if (r.state == 0 || (r.state == 3 && parallel(r.vec, m.facets[a].vec, tol))) {
        r.state = 2;
        copy_vector3(t, r.vec);
    } else {
        r.state = 5;
    }
}

// Puts q on the line through L along t, as its state allows. The direction need not have unit
// length, since the projection divides by t . t, but a vanishing one is refused.
int move_point_to_line(fsol_massage& m, int32_t q, const double L[3], const double t[3], double tolerance) {
    if (dot3(t, t) < tolerance) return -1;
    massage_record& r = m.points[q];
    auto project = [&]() {
        double rel[3];
        vector_between_points(r.xyz, L, rel);
        const double along = dot3(rel, t) / dot3(t, t);
        double delta[3];
        for (int k = 0; k < 3; ++k) delta[k] = L[k] + along * t[k] - r.xyz[k];
        displace(m, q, delta);
    };
    if (r.state == 0) {
        project();
        return 0;
    }
    if (r.state == 2) {
        log_warn("Warning - reconstruct needed for pvec\n");
        return -1;
    }
    if (r.state == 3) {
        // The held plane and the line meet in one point, which is the only place that satisfies
        // both, so the point is fixed there. For the plane z = 2 and a line from the origin along
        // (0.6, 0, 0.8), along is 2 / 0.8 = 2.5 and the point goes to (1.5, 0, 2).
        const double tm = dot3(t, r.vec);
        if (std::fabs(tm) >= tolerance) {
            double rel[3];
            vector_between_points(r.xyz, L, rel);
            const double along = dot3(rel, r.vec) / tm;
            for (int k = 0; k < 3; ++k) r.xyz[k] = L[k] + along * t[k];
            r.state = 5;
            return 0;
        }
        double rel[3];
        vector_between_points(r.xyz, L, rel);
        // Here the line runs parallel to the held plane. Unless it lies in that plane, no position
        // meets both conditions; if it does, the point is projected onto it and its hold tightens
        // from the plane to the line.
        if (std::fabs(dot3(rel, r.vec)) >= tolerance) {
            log_info(" No solution for point to line movement\n");
            return -1;
        }
        project();
        r.state = 2;
        copy_vector3(t, r.vec);
        return 0;
    }
    return 0;
}

// Turns c about the edge it shares with a, so that both planes contain the edge while a stays as
// it is. The first two entries of S give the edge and must already lie on a's plane; further
// shared points are pulled onto the edge line.
int share_facet_edge(fsol_massage& m, int32_t a, int32_t c, const std::vector<int32_t>& S, double tol, double tp) {
    if (S.size() < 2) return -1;
    double t[3];
    vector_between_points(m.points[S[1]].xyz, m.points[S[0]].xyz, t);
    if (normalise_vector(t) != 0) return -1;
    const double* s0 = m.points[S[0]].xyz;
    int32_t third = -1;
    double far = -1.0;
    for (int32_t q : m.facets[c].items) {
        if (q == S[0] || q == S[1]) continue;
        // The third point that sets the tilt of c is the one farthest from the edge, with a
        // preference for points that can no longer move. The weights act on squared distance: a
        // fixed point at distance 1 scores 10 and beats a free one at distance 3, which scores 9.
        double d2 = line_distance2(m.points[q].xyz, s0, t);
        if (m.points[q].state == 5)
            d2 *= 10.0;
        else if (m.points[q].state != 0)
            d2 *= 3.0;
        if (d2 > far) {
            far = d2;
            third = q;
        }
    }
    double n[3];
    // Without a usable third point the old tilt is kept as far as the edge allows. The two cross
    // products give c's normal with its component along t removed, but reversed; the sign test
    // that follows turns it back.
    if (third < 0 || plane_normal_of_three_points(s0, m.points[S[1]].xyz, m.points[third].xyz, n) != 0) {
        double w[3];
        if (unit_cross_product(m.facets[c].vec, t, w, tol) != 0 || unit_cross_product(w, t, n, tol) != 0) return -1;
    }
    if (dot3(n, m.facets[c].vec) < 0.0)
        for (double& v : n) v = -v;
    copy_vector3(n, m.facets[c].vec);
    shift_plane_through(m, c, s0);
    hold_on_line_or_fix(m, S[0], a, t, tol);
    hold_on_line_or_fix(m, S[1], a, t, tol);
    // The moves below need a start that stays put, so the position is copied rather than read
    // through the record.
    const double L[3] = {s0[0], s0[1], s0[2]};
    for (size_t i = 2; i < S.size(); ++i)
        if (move_point_to_line(m, S[i], L, t, tp) != 0) return -1;
    return 0;
}

// With one common point c keeps its normal and is only shifted to pass through p. The point then
// belongs to both planes and may slide along the line where they meet; if the planes are too close
// to parallel to give such a line, or p is already held otherwise, it is fixed.
int share_facet_point(fsol_massage& m, int32_t a, int32_t c, int32_t p, double tol) {
    massage_record& fc = m.facets[c];
    const int32_t first = fc.items.empty() ? -1 : fc.items[0];
    if (first == p)
        copy_vector3(m.points[p].xyz, fc.xyz);
    else
        shift_plane_through(m, c, m.points[p].xyz);
    double d[3];
    massage_record& r = m.points[p];
    if (unit_cross_product(m.facets[a].vec, m.facets[c].vec, d, tol) == 0 &&
        (r.state == 0 || (r.state == 3 && parallel(r.vec, m.facets[a].vec, tol)))) {
        r.state = 2;
        copy_vector3(d, r.vec);
    } else {
        r.state = 5;
    }
    // The plane of a facet is taken through its first point, so after the shift that point has to
    // sit on the plane's reference point. It is held to the plane so that later pairs do not pull
    // it off.
    if (first != p && first >= 0) {
        massage_record& q = m.points[first];
        copy_vector3(m.facets[c].xyz, q.xyz);
        q.state = 3;
        copy_vector3(m.facets[c].vec, q.vec);
    }
    return 0;
}

// Lays c into a's plane. Used when the planes differ by less than the agreement limit, when the
// constrained points already lie on a, and as the fallback when turning c about the edge fails.
int merge_parallel_facet_planes(fsol_massage& m, int32_t a, int32_t c, int32_t p, const std::vector<int32_t>& S,
                                double tol, double tp) {
    double n[3];
    copy_vector3(m.facets[a].vec, n);
    // The two facets may face opposite ways. c takes the line of a's normal but keeps its own
    // facing, which the orientation of the mesh depends on.
    if (dot3(n, m.facets[c].vec) < 0.0) {
        for (double& v : n) v = -v;
        if (S.size() >= 2) log_warn("Warning for facet normal reversal\n");
    }
    copy_vector3(n, m.facets[c].vec);
    copy_vector3(n, m.solid->facets[c].normal);
    {
        massage_record& fc = m.facets[c];
        const double dist = [&] {
            double d[3];
            vector_between_points(fc.xyz, m.facets[a].xyz, d);
            return dot3(d, m.facets[a].vec);
        }();
        for (int k = 0; k < 3; ++k) fc.xyz[k] -= dist * m.facets[a].vec[k];
    }
    // The first two shared points are skipped because process_parallel_facet_pair has already
    // dealt with them, as it has with p.
    for (size_t i = 2; i < S.size(); ++i) {
        if (S[i] == p) continue;
        if (move_point_towards_plane(m, S[i], m.facets[a].vec, plane_distance(m, a, S[i]), tp) != 0) return -1;
    }
    for (int32_t q : S) {
        massage_record& r = m.points[q];
        // A free point is now bound to the common plane, and one already bound to a parallel plane
        // gains no new constraint. A point with some other hold is left without freedom and
        // becomes fixed.
        if (r.state == 0) {
            r.state = 3;
            copy_vector3(m.facets[a].vec, r.vec);
        } else if (r.state == 3) {
            if (std::fabs(std::fabs(dot3(r.vec, m.facets[a].vec)) - 1.0) > tol) r.state = 5;
        } else {
            r.state = 5;
        }
    }
    return 0;
}

int constrain_points_to_line(fsol_massage& m, int32_t a, const std::vector<int32_t>& S, const double dir[3], double tol,
                             double tp) {
    // The direction was taken from the first to the second point, so these two are on the line
    // already and only their state changes.
    for (size_t i = 0; i < S.size() && i < 2; ++i) hold_on_line_or_fix(m, S[i], a, dir, tol);
    const double L[3] = {m.points[S[0]].xyz[0], m.points[S[0]].xyz[1], m.points[S[0]].xyz[2]};
    for (size_t i = 2; i < S.size(); ++i)
        if (move_point_to_line(m, S[i], L, dir, tp) != 0) return -1;
    return 0;
}

// points and codes run in parallel, the codes coming from held_code. Points that can still slide
// are moved first and marked only if that fails. For code 5 a small facet is marked for
// redefinition even when the point is on the plane, while a larger one is flagged only when the
// point is off it.
int check_points_on_facet_plane(fsol_massage& m, int32_t f, const std::vector<int32_t>& points,
                                const std::vector<int>& codes, double tp) {
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t q = points[i];
        const double x = plane_distance(m, f, q);
        if (codes[i] == 2 || codes[i] == 3) {
            if (move_point_towards_plane(m, q, m.facets[f].vec, x, tp) != 0 && std::fabs(x) > tp)
                mark_point_off_facet(m, f, q);
        } else if (codes[i] == 5) {
            if (npoints(m, f) < 5) m.facets[f].state = npoints(m, f);
            if (std::fabs(x) > tp) mark_point_off_facet(m, f, q);
        } else {
            return -1;
        }
    }
    return 0;
}

// Chooses the least change that respects the points already held. If the shared and held points
// all lie on a, c is merged into a; if they all lie on c, c is at most turned about the shared
// edge and the held points are fixed; otherwise c gets a new plane through them. S is passed by
// value because a second point may be added to it.
int adjust_facet_plane_to_fixed_points(fsol_massage& m, int32_t a, int32_t c, int32_t p, std::vector<int32_t> S,
                                       double tol, double tp) {
    if (S.empty()) return -1;
    // Held points of c outside S, with their codes against c.
    std::vector<int32_t> held;
    std::vector<int> codes;
    for (int32_t q : m.facets[c].items) {
        if (m.points[q].state == 0 || has(S, q) || has(held, q)) continue;
        held.push_back(q);
        codes.push_back(held_code(m.points[q], m.facets[c].vec));
    }
    bool off_a = false, off_c = false;
    for (const std::vector<int32_t>* list : {&S, &held}) {
        for (int32_t q : *list) {
            if (std::fabs(plane_distance(m, a, q)) > tp) off_a = true;
            if (std::fabs(plane_distance(m, c, q)) > tp) off_c = true;
        }
    }
    if (!off_a) return merge_parallel_facet_planes(m, a, c, p, S, tol, tp) == 0 ? 0 : -1;
    if (!off_c) {
        if (S.size() > 1 && share_facet_edge(m, a, c, S, tol, tp) != 0) return -1;
        for (int32_t q : held) m.points[q].state = 5;
        return 0;
    }
    // Refit c through the shared and fixed points.
    const double* s0 = m.points[S[0]].xyz;
    if (S.size() < 2) {
        int32_t second = -1;
        double far = -1.0;
        for (size_t i = 0; i < held.size(); ++i) {
            if (codes[i] != 5) continue;
            double d[3];
            vector_between_points(m.points[held[i]].xyz, s0, d);
            if (dot3(d, d) > far) {
                far = dot3(d, d);
                second = held[i];
            }
        }
        // Any point of c may replace the fixed candidate, but only with a tenth of its squared
        // distance, so it must lie over three times as far away. Against a fixed point at distance
        // 2 (score 4), a point at 6 scores 3.6 and loses, while one at 7 scores 4.9 and wins.
        for (int32_t q : m.facets[c].items) {
            if (q == S[0]) continue;
            double d[3];
            vector_between_points(m.points[q].xyz, s0, d);
            if (0.1 * dot3(d, d) > far) {
                far = 0.1 * dot3(d, d);
                second = q;
            }
        }
        if (second < 0) return -1;
        // From here on the chosen point is treated like a shared one: it sets the direction of the
        // line and is later held on it or fixed.
        S.insert(S.begin() + 1, second);
        s0 = m.points[S[0]].xyz;
    }
    double dir[3], h[3];
    vector_between_points(m.points[S[1]].xyz, s0, dir);
    if (normalise_vector(dir) != 0) return -1;
    // h lies in c's plane at right angles to the line, so |d . h| measures how far a point is from
    // the line within the facet. The largest value gives the steadiest third point.
    if (unit_cross_product(m.facets[c].vec, dir, h, tol) != 0) return -1;
    int32_t third = -1;
    double far = -1.0;
    for (size_t i = 0; i < held.size(); ++i) {
        if (codes[i] != 5 || held[i] == S[1]) continue;
        double d[3];
        vector_between_points(m.points[held[i]].xyz, s0, d);
        const double v = std::fabs(dot3(d, h));
        if (v > far) {
            far = v;
            third = held[i];
        }
    }
    for (int32_t q : m.facets[c].items) {
        if (q == S[0] || q == S[1]) continue;
        double d[3];
        vector_between_points(m.points[q].xyz, s0, d);
        // This weight acts on a plain distance, not a squared one, so here a point must lie ten
        // times as far from the line to displace a fixed one.
        const double v = 0.1 * std::fabs(dot3(d, h));
        if (v > far) {
            far = v;
            third = q;
        }
    }
    if (third < 0) return -1;
    double n[3];
    if (plane_normal_of_three_points(s0, m.points[S[1]].xyz, m.points[third].xyz, n) != 0) return -1;
    if (std::fabs(1.0 - std::fabs(dot3(n, m.facets[c].vec))) > 5e-4) log_warn("Warning - adjust2 normal change\n");
    if (dot3(n, m.facets[c].vec) < 0.0)
        for (double& v : n) v = -v;
    copy_vector3(n, m.facets[c].vec);
    shift_plane_through(m, c, s0);
    const int32_t first = m.facets[c].items.empty() ? -1 : m.facets[c].items[0];
    // A first point in neither list is still free, so it can be placed on the new plane's
    // reference point without breaking a constraint.
    if (first >= 0 && !has(S, first) && !has(held, first)) copy_vector3(m.facets[c].xyz, m.points[first].xyz);
    if (constrain_points_to_line(m, a, S, dir, tol, tp) != 0) return -1;
    return check_points_on_facet_plane(m, c, held, codes, tp) == 0 ? 0 : -1;
}

}  // namespace

// ---- Pair processing ------------------------------------------------------------

int process_parallel_facet_pair(fsol_massage& m, int32_t a, int32_t c, int32_t p, int32_t* shared, double angle_tol) {
    *shared = 0;
    // Facets that have drifted out of parallel since the group was formed are left alone, with no
    // state changed and a shared count of zero.
    if (!parallel(m.facets[a].vec, m.facets[c].vec, angle_tol)) return 0;
    const double tp = point_tolerance(m);
    const double agree = m.s * 1e-6;

    // Points already held by treated neighbours of c.
    const std::vector<int32_t> neighbours = m.facets[c].items2;
    // A treated neighbour's plane must not be disturbed through c. The free points c shares with
    // it are therefore put on that plane and held there first, so that the steps below see them as
    // constraints.
    for (int32_t g : neighbours) {
        if (g == a || m.facets[g].state != 1) continue;
        for (int32_t q : shared_facet_points(m, c, g, p)) {
            if (m.points[q].state != 0) continue;
            if (move_point_towards_plane(m, q, m.facets[g].vec, plane_distance(m, g, q), tp) != 0)
                log_warn("Warning in parallel processing for facets %d %d\n", c, g);
            m.points[q].state = 3;
            copy_vector3(m.facets[g].vec, m.points[q].vec);
        }
    }
    const std::vector<int32_t> S = shared_facet_points(m, a, c, p);
    const int32_t K = static_cast<int32_t>(S.size());
    *shared = K;

    // Ends the pair when neither facet can follow: small facets are marked,
    // or the point is flagged off a's plane.
    auto give_up = [&](int32_t q) {
        if (npoints(m, a) == 3 || npoints(m, a) == 4)
            m.facets[a].state = npoints(m, a);
        else if (npoints(m, c) == 3 || npoints(m, c) == 4)
            m.facets[c].state = npoints(m, c);
        else
            mark_point_off_facet(m, a, q);
    };
    // p has to lie on a before anything else is fitted. When it cannot, an already treated facet a
    // must keep its plane, because other pairs were fitted to it, and p is flagged instead. An
    // untreated a may still be refitted, and if that fails too the pair ends without counting as
    // an error.
    if (move_point_towards_plane(m, p, m.facets[a].vec, plane_distance(m, a, p), tp) != 0) {
        if (m.facets[a].state == 1) {
            mark_point_off_facet(m, a, p);
        } else if (fit_facet_to_shared_points(m, a, S) != 0) {
            give_up(p);
            return 0;
        }
    }

    // How far the planes disagree across c, and which shared points are fixed.
    double G = 0.0;
    bool fixed = false, marked = false;
    for (int32_t q : m.facets[c].items) {
        if (q == p) continue;
        double d[3];
        vector_between_points(m.points[q].xyz, m.points[p].xyz, d);
        // Measures the gap the tilt opens at each point of c. A tilt of 1e-5 radian at a point 200
        // away across the tilt gives 0.002, which is above the limit of 0.001 for s = 1000,
        // although the normals easily pass as parallel.
        G = std::max(G, std::fabs(dot3(d, m.facets[a].vec) - dot3(d, m.facets[c].vec)));
        if (m.points[q].state == 0 || !has(S, q)) continue;
        if (point_constraint_code(m, c, q, tp) == 5) marked = true;
        if (point_constraint_code(m, a, q, tp) == 5) fixed = true;
    }
    enum { FREE, AGREE, FIXED } mode = FREE;
    // A shared point fixed relative to a forces the careful adjustment. One fixed only relative to
    // c matters just when the planes really differ, since otherwise c can simply be merged into a.
    if (fixed)
        mode = FIXED;
    else if (G < agree)
        mode = AGREE;
    else if (G > agree && marked)
        mode = FIXED;

    if (K >= 2) {
        int moved = 0;
        for (int32_t q : S) {
            if (q == p) continue;
            // Two points besides p are enough to bring the edge pair at the front of S onto a's
            // plane; the rest are moved by whichever operation follows.
            if (moved++ >= 2) break;
            if (move_point_towards_plane(m, q, m.facets[a].vec, plane_distance(m, a, q), tp) == 0) continue;
            if (m.facets[a].state == 1) {
                mark_point_off_facet(m, a, q);
            } else if (fit_facet_to_shared_points(m, a, S) != 0) {
                if (npoints(m, c) == 3 || npoints(m, c) == 4)
                    m.facets[c].state = npoints(m, c);
                else
                    mark_point_off_facet(m, a, q);
                return 0;
            }
        }
    }
    int result = 0;
    if (mode == FREE && K == 1) {
        share_facet_point(m, a, c, p, angle_tol);
    } else if (mode == FREE && K >= 2) {
        // FREE implies G is at least agree, so the quotient is at most 0.5 and shrinks as the
        // planes differ more: G = 0.01 with agree = 0.001 gives 0.05. If the turn about the edge
        // fails, c is merged into a instead.
        if (share_facet_edge(m, a, c, S, 0.5 * agree / G, tp) != 0 &&
            merge_parallel_facet_planes(m, a, c, p, S, angle_tol, tp) != 0)
            result = -1;
    } else if (mode == AGREE) {
        if (merge_parallel_facet_planes(m, a, c, p, S, angle_tol, tp) != 0) result = -1;
    } else if (mode == FIXED) {
        if (adjust_facet_plane_to_fixed_points(m, a, c, p, S, angle_tol, tp) != 0) result = -1;
    }
    // a counts as treated even if c could not be fitted, so its plane now stands for later pairs.
    // Only state 0 is replaced, which keeps marks 3 and 4 set on the way for the final loop of the
    // driver.
    if (m.facets[a].state == 0) m.facets[a].state = 1;
    if (result == 0 && m.facets[c].state == 0) m.facets[c].state = 1;
    return result;
}

// Brings the points that the three-point facet q shares with r onto r's plane and tightens their
// states. The plane of q is not touched here; the caller redefines it from the moved points.
int process_parallel_three_point_facet(fsol_massage& m, int32_t r, int32_t q, int32_t p, double angle_tol) {
    const double tp = point_tolerance(m);
    const std::vector<int32_t> S = shared_facet_points(m, r, q, p);
    std::vector<double> before;
    for (int32_t x : S) before.push_back(plane_distance(m, r, x));
    if (move_point_towards_plane(m, p, m.facets[r].vec, plane_distance(m, r, p), tp) != 0) {
        // While r is untreated its plane may still be refitted to the shared points; once treated,
        // only the point can be flagged.
        if (m.facets[r].state != 1) {
            const int result = fit_facet_to_shared_points(m, r, S);
            if (result != 0)
                mark_point_off_facet(m, r, p);
            else
                m.facets[r].state = 1;
            return result;
        }
        mark_point_off_facet(m, r, p);
    }
    if (S.size() > 1) {
        for (int32_t x : S) {
            if (x == p) continue;
            if (move_point_towards_plane(m, x, m.facets[r].vec, plane_distance(m, r, x), tp) != 0)
                mark_point_off_facet(m, r, x);
        }
    }
    for (size_t i = 0; i < S.size(); ++i) {
        massage_record& x = m.points[S[i]];
        if (x.state == 0) {
            x.state = 3;
            copy_vector3(m.facets[r].vec, x.vec);
        } else if (x.state == 3) {
            if (std::fabs(std::fabs(dot3(x.vec, m.facets[r].vec)) - 1.0) > angle_tol) x.state = 5;
        } else if (x.state == 2) {
            if (before[i] > tp || dot3(x.vec, m.facets[r].vec) > angle_tol) x.state = 5;
        } else {
            x.state = 5;
        }
    }
    return 0;
}

// ---- Groups and driver ----------------------------------------------------------

namespace {

// The number of distinct points of r that q uses.
int32_t common_points(const fsol_massage& m, int32_t r, int32_t q) {
    // A point that occurs in several loops or twice in one must count once, or a single contact
    // could pass for an edge: r with points 4, 4, 7 and q with 4, 9, 2 give 1.
    int32_t n = 0;
    std::vector<int32_t> seen;
    for (int32_t x : m.facets[r].items) {
        if (has(seen, x)) continue;
        seen.push_back(x);
        if (has(m.facets[q].items, x)) ++n;
    }
    return n;
}

}  // namespace

// Adds to the group the untreated parallel facets that share at least two points with r, which is
// taken as sharing an edge. The caller walks the group by index while it grows, so new members are
// expanded in turn.
void grow_parallel_group_by_edges(fsol_massage& m, std::vector<int32_t>* group, int32_t r, double angle_tol) {
    const std::vector<int32_t> points = m.facets[r].items;
    for (int32_t x : points) {
        const std::vector<int32_t> uses = m.points[x].items;
        for (int32_t q : uses) {
            if (q == r || has(*group, q) || has(m.facets[q].items2, r) || m.facets[q].state != 0) continue;
            if (common_points(m, r, q) < 2) continue;
            if (!parallel(m.facets[q].vec, m.facets[r].vec, angle_tol)) continue;
            // Three points can take a new plane wherever they move, so such a facet does not join
            // the group or spread it. It is marked for redefinition and linked from r alone, which
            // is how process_parallel_group_pairs finds it.
            if (npoints(m, q) == 3) {
                m.facets[q].state = 3;
                add_neighbour(m, r, q);
            } else {
                group->push_back(q);
                add_neighbour(m, r, q);
                add_neighbour(m, q, r);
            }
        }
    }
}

// Follows the edge pass and picks up contacts at a single point. Facets already in the group are
// not skipped but linked to r, so that the pair is processed as well.
void grow_parallel_group_by_points(fsol_massage& m, std::vector<int32_t>* group, int32_t r, double angle_tol) {
    const std::vector<int32_t> points = m.facets[r].items;
    for (int32_t x : points) {
        const std::vector<int32_t> uses = m.points[x].items;
        for (int32_t q : uses) {
            if (q == r || has(m.facets[q].items2, r) || m.facets[q].state != 0) continue;
            if (has(*group, q)) {
                add_neighbour(m, r, q);
                if (npoints(m, q) != 3) add_neighbour(m, q, r);
                continue;
            }
            if (common_points(m, r, q) != 1 || !parallel(m.facets[q].vec, m.facets[r].vec, angle_tol)) continue;
            if (npoints(m, q) == 3) {
                m.facets[q].state = 3;
                add_neighbour(m, r, q);
                continue;
            }
            const size_t added = group->size();
            group->push_back(q);
            add_neighbour(m, r, q);
            add_neighbour(m, q, r);
            // A facet reached through a point may open up a whole new flat area, so its edge
            // neighbours are gathered at once. The bound is read again on each turn because the
            // group grows inside the loop.
            for (size_t i = added; i < group->size(); ++i) grow_parallel_group_by_edges(m, group, (*group)[i], angle_tol);
        }
    }
}

// Refits f through the points that can no longer follow it, keeping its facing. Returns 0 also
// when nothing needs fitting or no point is held, and when the chosen points are in line, in which
// cases the plane stays as it is.
int fit_facet_plane_to_fixed_points(fsol_massage& m, int32_t f) {
    if (npoints(m, f) == 3) {
        const int result = redefine_three_point_facet(m, f);
        if (result != 0) warn_three_point_plane(m, f);
        m.facets[f].state = 3;
        return result == 0 ? 0 : -1;
    }
    const std::vector<int32_t> points = m.facets[f].items;
    if (points.empty()) return 0;
    const double N[3] = {m.facets[f].vec[0], m.facets[f].vec[1], m.facets[f].vec[2]};
    bool on_plane = true;
    for (int32_t q : points)
        if (!(std::fabs(plane_distance(m, f, q)) <= m.s * 5e-10)) on_plane = false;
    if (on_plane) return 0;
    std::vector<int> code(points.size(), 0);
    bool any = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const massage_record& r = m.points[points[i]];
        if (r.state == 0) continue;
        // Code 5 marks points that cannot get nearer to this plane by sliding. The limits are
        // wider than in point_constraint_code: here a line within about six degrees of the plane
        // already counts.
        if (r.state == 2)
            code[i] = std::fabs(dot3(r.vec, N)) < 0.1 ? 5 : 2;
        else if (r.state == 3)
            code[i] = std::fabs(dot3(r.vec, N)) > 0.9 ? 5 : 3;
        else
            code[i] = 5;
        any = true;
    }
    if (!any) return 0;
    auto pos = [&](int32_t q) { return m.points[q].xyz; };
    auto dist2 = [&](int32_t a, int32_t b) {
        double d[3];
        vector_between_points(pos(a), pos(b), d);
        return dot3(d, d);
    };
    std::vector<int32_t> L;
    for (size_t i = 0; i < points.size(); ++i)
        if (code[i] == 5 && !has(L, points[i])) L.push_back(points[i]);
    const int32_t first = points[0];
    int32_t chosen[3] = {-1, -1, -1};
    // The point of the candidates farthest from the line through chosen[0]
    // and chosen[1], weighted by weight(i).
    auto farthest_from_line = [&](const std::vector<int32_t>& candidates, bool weighted, double* best) {
        double t[3];
        vector_between_points(pos(chosen[1]), pos(chosen[0]), t);
        normalise_vector(t);
        int32_t pick = -1;
        *best = -1.0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int32_t q = candidates[i];
            if (q == chosen[0] || q == chosen[1]) continue;
            double d2 = line_distance2(pos(q), pos(chosen[0]), t);
            // The codes are indexed by position in the facet's point list, so weighting is valid
            // only when that same list is passed in. The calls with L therefore ask for no
            // weights.
            if (weighted && code[i] != 0) d2 *= 3.0;
            if (d2 > *best) {
                *best = d2;
                pick = q;
            }
        }
        return pick;
    };
    // More than three fixed points cannot in general share one plane, so three well spread ones
    // are taken: the facet's first point if it is fixed, the one farthest from it, and the one
    // farthest from the line through both.
    if (L.size() > 3) {
        chosen[0] = has(L, first) ? first : L[0];
        double best = -1.0;
        for (int32_t q : L) {
            if (q == chosen[0]) continue;
            if (dist2(q, chosen[0]) > best) {
                best = dist2(q, chosen[0]);
                chosen[1] = q;
            }
        }
        // The limit applies to a squared distance, so points closer than 1e-4 are refused as a
        // base for the plane.
        if (chosen[1] < 0 || best < 1e-8) return -1;
        double line = 0.0;
        chosen[2] = farthest_from_line(L, false, &line);
        // When the fixed points are all nearly in line they leave the tilt open, and some other
        // point of the facet has to settle it.
        if (chosen[2] < 0 || line < 1e-8) chosen[2] = farthest_from_line(points, false, &line);
    } else if (L.size() == 3) {
        for (int k = 0; k < 3; ++k) chosen[k] = L[k];
    } else {
        // With fewer than three fixed points the facet's first point joins as an anchor behind
        // them. With none fixed it is the start, and the second point is the farthest one, held
        // points counting triple in squared distance: a held point at 6 scores 108 against 100 for
        // a free one at 10.
        if (!has(L, first)) L.push_back(first);
        chosen[0] = L[0];
        if (L.size() >= 2) {
            chosen[1] = L[1];
        } else {
            double best = -1.0;
            for (size_t i = 0; i < points.size(); ++i) {
                if (points[i] == chosen[0]) continue;
                const double d2 = dist2(points[i], chosen[0]) * (code[i] != 0 ? 3.0 : 1.0);
                if (d2 > best) {
                    best = d2;
                    chosen[1] = points[i];
                }
            }
        }
        if (chosen[1] < 0 || dist2(chosen[0], chosen[1]) < 1e-8) return -1;
        double line = 0.0;
        chosen[2] = farthest_from_line(points, true, &line);
    }
    if (chosen[2] < 0) return -1;
    double n[3];
    if (plane_normal_of_three_points(pos(chosen[0]), pos(chosen[1]), pos(chosen[2]), n) != 0) return 0;
    if (dot3(n, N) < 0.0)
        for (double& v : n) v = -v;
    copy_vector3(n, m.facets[f].vec);
    // The facet's reference point is set to its first point just below, so that point must lie on
    // the new plane. If it did not help to define the plane, it is dropped onto it along the
    // normal.
    if (first != chosen[0] && first != chosen[1] && first != chosen[2]) {
        double d[3];
        vector_between_points(pos(chosen[0]), pos(first), d);
        const double t = dot3(d, n);
        const double delta[3] = {t * n[0], t * n[1], t * n[2]};
        displace(m, first, delta);
    }
    copy_vector3(pos(first), m.facets[f].xyz);
    return 0;
}

int process_parallel_group_pairs(fsol_massage& m, int32_t, int32_t r, double angle_tol) {
    int result = 0;
    const std::vector<int32_t> points = m.facets[r].items;
    for (int32_t p : points) {
        const std::vector<int32_t> uses = m.points[p].items;
        for (int32_t q : uses) {
            if (!has(m.facets[r].items2, q)) continue;
            // A successful pair leaves q in state 1, so the same pair is not repeated at its other
            // shared points. A pair that was given up with q still untreated gets another try
            // there.
            if (m.facets[q].state == 0) {
                int32_t shared = 0;
                result += process_parallel_facet_pair(m, r, q, p, &shared, angle_tol);
            } else if (m.facets[q].state == 3) {
                result += process_parallel_three_point_facet(m, r, q, p, angle_tol);
                // The redefinition must follow the move, as it reads the new working positions. q
                // stays in state 3 and is visited again at each further shared point.
                if (redefine_three_point_facet(m, q) != 0) {
                    log_warn("Warning in redefinition of 3 point facet\n");
                    result = -1;
                }
            }
        }
    }
    return result;
}

int process_parallel_facets(fsol_massage& m, double tolerance) {
    const double angle_tol = 5e-5;
    int result = 0;
    const int32_t nfac = m.solid->nfac;
    std::vector<int32_t> group;
    group.reserve(static_cast<size_t>(nfac));
    for (int32_t i = 0; i < nfac; ++i) {
        if (m.facets[i].state != 0) continue;
        group.assign(1, i);
        // Edge contacts are gathered completely before point contacts, since the second pass
        // accepts new facets with exactly one common point. Both loops go by index because the
        // calls append to the group.
        for (size_t g = 0; g < group.size(); ++g) grow_parallel_group_by_edges(m, &group, group[g], angle_tol);
        for (size_t g = 0; g < group.size(); ++g) grow_parallel_group_by_points(m, &group, group[g], angle_tol);
        // The starting facet is the reference for the rest of its group, so it is first fitted to
        // points that earlier groups already hold. Without neighbours there is nothing to match
        // and its plane is left alone.
        if (!m.facets[i].items2.empty()) result += fit_facet_plane_to_fixed_points(m, i);
        for (size_t g = 0; g < group.size(); ++g) result += process_parallel_group_pairs(m, i, group[g], angle_tol);
    }

    // Room for the splits and the freeing.
    int64_t four = 0, flagged = 0;
    // Room is reserved in one go before any facet is split or point freed. Two four-point facets
    // and three flags, for example, ask for 3 points and 2 + 2 x 3 = 8 facets.
    for (const massage_record& f : m.facets) four += f.state == 4;
    for (const massage_record& p : m.points)
        for (int32_t flag : p.items2) flagged += flag == 1;
    if (grow_fsol_arrays(m, flagged, four + 2 * flagged) != 0) return -1;

    // The count is taken once, so points appended while freeing are not visited. The records are
    // reached by index on each access, because appending can move the vector's storage and would
    // leave a reference dangling.
    const int32_t npts = m.solid->npts;
    for (int32_t p = 0; p < npts; ++p) {
        for (size_t j = 0; j < m.points[p].items.size(); ++j) {
            if (j >= m.points[p].items2.size() || m.points[p].items2[j] != 1) continue;
            // Cleared before the attempt, so a use that cannot be freed is reported once and not
            // left pending.
            m.points[p].items2[j] = 0;
            if (free_over_constrained_point(m, p, m.points[p].items[j], tolerance) != 0) {
                log_warn("Warning for free of over constrained point\n");
                result = -1;
            }
        }
    }
    // Comes after the freeing so that the planes are set from the final positions. The facet count
    // is read again on each turn, which lets the loop reach triangles appended by the freeing and
    // by the splits.
    for (int32_t f = 0; f < m.solid->nfac; ++f) {
        if (m.facets[f].state == 3) {
            if (redefine_three_point_facet(m, f) != 0) {
                warn_three_point_plane(m, f);
                result = -1;
            }
        } else if (m.facets[f].state == 4) {
            if (split_four_point_facet(m, f, tolerance) != 0) {
                log_warn("Warning for definition of 4 point facet\n");
                result = -1;
            }
            m.facets[f].state = 3;
        }
    }
    return result;
}
