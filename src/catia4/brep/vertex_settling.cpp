// Vertex settling (see vertex_settling.h).
#include "catia4/brep/vertex_settling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catia4/brep/brep_conventions.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"

namespace {

gco_edge* edge_at(gco_data* slots, int32_t id) {
    return slot_entity_type(slots, id) == GCO_EDGE ? static_cast<gco_edge*>(slots[id].entity) : nullptr;
}

// The curve types that settling accepts; an edge on anything else makes settle_vertex give up with
// -1.
bool is_curve(gco_data* slots, int32_t id) {
    const int32_t t = slot_entity_type(slots, id);
    return t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE;
}

bool edge_has_face(const gco_edge* e, int32_t face) {
    // nface is clamped to 0..2 because at most two entries of faceid are read.
    const int n = std::min(std::max(e->nface, 0), 2);
    for (int k = 0; k < n; ++k)
        if (e->faceid[k] == face) return true;
    return false;
}

// Raises every VERTEX_TOL row of the vertex to d when d is larger; no row is
// created.
void raise_vertex_tol(gco_data* slots, int32_t vertex, double d) {
    // Starts before the first row; each find moves it on to the next VERTEX_TOL row until none is
    // left.
    int index = -1;
    while (find_next_attribute_by_key(slots, vertex, kVertexTolKey, &index) == 0) {
        int count = 1;
        double value = 0.0;
        get_attribute_doubles(slots, vertex, index, &count, &value);
        // A row of 0.002 becomes 0.005 for d = 0.005 and stays for d = 0.001, so a tolerance never
        // shrinks here.
        if (count >= 1 && d > value) set_attribute_doubles(slots, vertex, index, 1, &d);
    }
}

}  // namespace

// Measures how far each curve is from the vertex, and when one is too far looks for a better
// position: the mean of the corners, then the middle of the box around the feet of that mean. The
// new position is accepted only if it leaves no larger distance than before; otherwise the vertex
// stays.
int settle_vertex(gco_data* slots, int32_t vertex, double tol) {
    if (slot_entity_type(slots, vertex) != GCO_VERTEX) return -1;
    gco_vertex* v = static_cast<gco_vertex*>(slots[vertex].entity);
    // A missing edge list or a negative count gives n = 0; the tolerance test then holds trivially
    // and the result is 0.
    const int n = v->edgelist ? std::max(v->ncurves, 0) : 0;
    std::vector<int32_t> curve(n), edge(n), side(n);
    std::vector<double> p(n), d(n);
    for (int i = 0; i < n; ++i) {
        gco_edge* e = edge_at(slots, v->edgelist[i]);
        if (!e || !is_curve(slots, e->curvid)) return -1;
        edge[i] = v->edgelist[i];
        curve[i] = e->curvid;
        // 0 selects the curve's start, 1 its end, for the later trim.
        side[i] = e->vertid[0] == vertex ? 0 : 1;
        double foot[3];
        // Extending is tried only when the projection fails. Whichever succeeds fills in the
        // parameter p and the distance d.
        if (project_point_to_gco_curve(slots, curve[i], v->org, foot, &p[i], &d[i]) != 0 &&
            extend_pcurve_to_point(slots, curve[i], v->org, &p[i], &d[i]) != 0)
            return -1;
    }
    // Trims the curves chosen by which, or all of them when it is null, and adds up the trim
    // results. Curves whose projection failed have no valid parameter, so they must be masked out.
    auto trim_all = [&](const std::vector<double>& at, const std::vector<char>* which) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            if (!which || (*which)[i]) sum += trim_gco_curve_at(slots, curve[i], at[i], side[i]);
        return sum;
    };
    // With tol = 1e-4, distances up to 9e-5 count as good: the curves are trimmed at the present
    // vertex, and neither its position nor its VERTEX_TOL changes.
    if (std::none_of(d.begin(), d.end(), [&](double x) { return x > 0.9 * tol; })) return trim_all(p, nullptr);

    // Corner points where pairs of curves of one face meet.
    std::vector<char> ok(n, 0);
    std::vector<double> pt(3 * n), tg(3 * n);
    // Largest distance from the curves to the present vertex, the yardstick that a new position
    // must not exceed.
    double maxdist = 0.0;
    for (int i = 0; i < n; ++i) {
        double out[6];
        // One evaluation gives the point in out[0..2] and the tangent in out[3..5]. A curve that
        // cannot be evaluated takes no part in the corners or in maxdist.
        if (eval_gco_curve_derivs(slots, curve[i], 1, &p[i], 0, out) != 0) continue;
        ok[i] = 1;
        std::copy(out, out + 3, &pt[3 * i]);
        std::copy(out + 3, out + 6, &tg[3 * i]);
        maxdist = std::max(maxdist, d[i]);
    }
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!ok[i]) continue;
        const gco_edge* ei = edge_at(slots, edge[i]);
        const int nf = std::min(std::max(ei->nface, 0), 2);
        for (int f = 0; f < nf; ++f) {
            const int32_t face = ei->faceid[f];
            if (face < 0) continue;
            // Searching only forward counts a pair once per common face. Edges with faces {A,B},
            // {B,C} and {C,A} give the pairs 0-2 and 0-1 from the first edge and 1-2 from the
            // second: three corners.
            int m = i + 1;
            while (m < n && !edge_has_face(edge_at(slots, edge[m]), face)) ++m;
            if (m >= n || !ok[m]) continue;
            const double* Pi = &pt[3 * i];
            const double* Pm = &pt[3 * m];
            const double* Ti = &tg[3 * i];
            const double* Tm = &tg[3 * m];
            // The midpoint of the two curve points is the corner unless an intersection improves
            // it.
            double corner[3] = {(Pi[0] + Pm[0]) / 2, (Pi[1] + Pm[1]) / 2, (Pi[2] + Pm[2]) / 2};
            const double ti2 = Ti[0] * Ti[0] + Ti[1] * Ti[1] + Ti[2] * Ti[2];
            const double tm2 = Tm[0] * Tm[0] + Tm[1] * Tm[1] + Tm[2] * Tm[2];
            const double denom = std::sqrt(ti2 * tm2);
            // A zero tangent gives cosine 1, so the pair is treated as parallel and the midpoint
            // is kept.
            const double cosine = denom > 0.0 ? (Ti[0] * Tm[0] + Ti[1] * Tm[1] + Ti[2] * Tm[2]) / denom : 1.0;
            // 0.9 corresponds to about 26 degrees. Curves meeting at a flatter angle have a poorly
            // defined crossing, which could lie far from the vertex.
            if (std::fabs(cosine) < 0.9) {
                // The midpoint serves as the starting point; the intersection replaces it in X.
                double X[3] = {corner[0], corner[1], corner[2]};
                double param = 0.0;
                if (intersect_curves_near_point(slots[curve[i]].entity, slot_entity_type(slots, curve[i]),
                                                slots[curve[m]].entity, slot_entity_type(slots, curve[m]), X, tol,
                                                &param) == 0) {
                    // The curves may pass each other with a gap, so the corner is put halfway
                    // between X and its foot on the second curve. If that projection fails, X
                    // alone is used.
                    double foot[3], pm = 0.0, dm = 0.0;
                    if (project_point_to_gco_curve(slots, curve[m], X, foot, &pm, &dm) == 0)
                        for (int k = 0; k < 3; ++k) corner[k] = (X[k] + foot[k]) / 2;
                    else
                        std::copy(X, X + 3, corner);
                }
            }
            for (int k = 0; k < 3; ++k) sum[k] += corner[k];
            ++count;
        }
    }
    // No two curves share a face here, as with a single edge: nothing is trimmed or moved.
    if (count == 0) return 0;

    const double mean[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
    // Pass A: the mean onto every curve, growing a box of the feet.
    std::vector<double> a(n), b(n);
    std::vector<char> okA(n, 0), okB(n, 0);
    bool farA = false;
    double maxA = 0.0;
    // The box starts at the mean itself, so it is valid even when no curve can be projected.
    double lo[3] = {mean[0], mean[1], mean[2]}, hi[3] = {mean[0], mean[1], mean[2]};
    for (int i = 0; i < n; ++i) {
        double foot[3], dist = 0.0;
        if (project_point_to_gco_curve(slots, curve[i], mean, foot, &a[i], &dist) != 0) continue;
        okA[i] = 1;
        // One foot farther away than the worst original distance rules the mean out as the new
        // position.
        if (dist > maxdist) farA = true;
        maxA = std::max(maxA, dist);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], foot[k]);
            hi[k] = std::max(hi[k], foot[k]);
        }
    }
    // Pass B: the middle of the box.
    const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    bool rejected = false;
    double maxB = 0.0;
    for (int i = 0; i < n; ++i) {
        double foot[3], dist = 0.0;
        if (project_point_to_gco_curve(slots, curve[i], centre, foot, &b[i], &dist) != 0) continue;
        okB[i] = 1;
        // The centre has to be at least as good as both the mean and the old position on the
        // curves that can be projected.
        if (dist > maxA || dist > maxdist) rejected = true;
        maxB = std::max(maxB, dist);
    }
    int result = 0;
    // Preference runs from the centre to the mean to the unmoved vertex. The trims use the
    // parameters found for the chosen point (b, a or p), and the tolerance takes that point's
    // largest distance.
    if (!rejected) {
        std::copy(centre, centre + 3, v->org);
        result = trim_all(b, &okB);
        raise_vertex_tol(slots, vertex, maxB);
    } else if (!farA) {
        std::copy(mean, mean + 3, v->org);
        result = trim_all(a, &okA);
        raise_vertex_tol(slots, vertex, maxA);
    } else {
        result = trim_all(p, nullptr);
        raise_vertex_tol(slots, vertex, maxdist);
    }
    return result;
}

void snap_curve_ends_to_vertex(gco_data* slots, int32_t vertex) {
    // The result is not needed: a slot that is no vertex is caught by the next test, and stage 2
    // works from whatever ends the curves now have.
    settle_vertex(slots, vertex, 1e-4);
    if (slot_entity_type(slots, vertex) != GCO_VERTEX) return;
    gco_vertex* v = static_cast<gco_vertex*>(slots[vertex].entity);
    const int n = v->edgelist ? std::max(v->ncurves, 0) : 0;
    if (n == 0) return;
    std::vector<int32_t> curve(n), side(n);
    std::vector<double> end(3 * n);
    for (int i = 0; i < n; ++i) {
        gco_edge* e = edge_at(slots, v->edgelist[i]);
        if (!e || !is_curve(slots, e->curvid)) return;
        if (e->vertid[0] == vertex)
            side[i] = 0;
        else if (e->vertid[1] == vertex)
            side[i] = 1;
        else
            return;   // the edge does not refer back to the vertex
        curve[i] = e->curvid;
        if (slot_entity_type(slots, curve[i]) == GCO_PCURVE) {
            auto** holder = reinterpret_cast<gco_pcurve**>(&slots[curve[i]].entity);
            // The stored first or last point is moved below, so the trim has to be carried into
            // the stored points first. It gets the address of the slot's pointer, and the moving
            // loop reads that pointer afresh.
            trim_pcurve(holder);
        }
        // Parameter 0 is the start of the curve and 1 its end, so side doubles as the parameter.
        const double t = side[i];
        if (eval_gco_curve(slots, curve[i], 1, &t, 1, &end[3 * i]) != 0) return;
    }
    // Ends are collected for every curve before any stored point moves, so the returns above leave
    // no curve half shifted. A conic counts in the mean but is not moved.
    double mean[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) mean[k] += end[3 * i + k];
    for (double& m : mean) m /= n;
    for (int i = 0; i < n; ++i) {
        // Ends at x = 0, 0.001 and 0.002 have the mean 0.001 and move by +0.001, 0 and -0.001.
        const double delta[3] = {mean[0] - end[3 * i], mean[1] - end[3 * i + 1], mean[2] - end[3 * i + 2]};
        const int32_t t = slot_entity_type(slots, curve[i]);
        if (t == GCO_STRING) {
            auto* s = static_cast<gco_string*>(slots[curve[i]].entity);
            if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points) continue;
            // Points are three doubles apart, and side picks point 0 or 1 of the first section.
            double* q = s->sections[0].points + 3 * side[i];
            for (int k = 0; k < 3; ++k) q[k] += delta[k];
        } else if (t == GCO_PCURVE) {
            auto* c = static_cast<gco_pcurve*>(slots[curve[i]].entity);
            if (c->npoints < 1 || !c->points) continue;
            const int last = c->npoints - 1;
            const int first = side[i] == 0 ? 0 : last;
            // Pcurve points are four doubles apart; only the first three are shifted.
            for (int k = 0; k < 3; ++k) c->points[4 * first + k] += delta[k];
            // The neighbouring point moves along, which keeps the step from the end point to it
            // unchanged. With just two points the neighbour is the curve's other end and must
            // stay.
            if (c->npoints > 2) {
                const int inner = side[i] == 0 ? 1 : last - 1;
                for (int k = 0; k < 3; ++k) c->points[4 * inner + k] += delta[k];
            }
            // The samples were derived from the old points and no longer match them.
            free_pcurve_data(&c->samples);
        }
    }
}
