// Vertex repair on the curves of its edges (see vertex_repair.h).
#include "geometry/vertex_repair.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/pcurve_edit.h"

namespace {

constexpr int32_t kVertexTolKey = 5002;   // "VERTEX_TOL": one double per row

struct Box {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(const double p[3]) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    void centre(double out[3]) const {
        for (int c = 0; c < 3; ++c) out[c] = 0.5 * (lo[c] + hi[c]);
    }
};

// One edge of the vertex as the repair sees it.
struct VertexEdge {
    int32_t id = 0;
    int32_t curve = 0;
    const gco_edge* edge = nullptr;
    bool at_start = true;    // the vertex is the edge's vertid[0]
    bool closed = false;     // both ends are the vertex
    bool first_use = true;   // first listing of the edge in the vertex's list
    double p = 0.0, d = 0.0, foot[3] = {0, 0, 0};
};

// The repair works in the parameters of its curves' extents, in which the
// curves are trimmed: a conic's angles, a pcurve's knot range, a string's
// fraction of its length in points (0 to 1). A string's projection and its
// native evaluation use the point index instead, so its parameter is divided
// by its number of spans on the way in and evaluated as a fraction.

// The evaluation flag of a parameter in the extents' terms.
int32_t extents_flag(gco_data* slots, int32_t curve) { return gco_string_spans(slots, curve) > 0 ? 1 : 0; }

// Projection of P onto the edge's curve: 0 with the parameter (in the curve's
// extents), distance and foot.
int project_on(gco_data* slots, int32_t curve, const double P[3], double* p, double* d, double foot[3]) {
    if (project_point_to_gco_curve(slots, curve, P, foot, p, d) != 0) return -1;
    const int32_t spans = gco_string_spans(slots, curve);
    if (spans > 0) *p /= spans;
    return 0;
}

// The curve's end at the vertex and the middle of its extents.
bool vertex_end_and_middle(gco_data* slots, const VertexEdge& e, double* end, double* middle) {
    double a = 0.0, b = 0.0;
    if (get_gco_curve_extents(slots, e.curve, &a, &b) != 0) return false;
    *end = e.at_start ? a : b;
    *middle = 0.5 * (a + b);
    return true;
}

bool opposite_sides(double x, double y, double middle) { return (x - middle) * (y - middle) < 0.0; }

// Trims the edge's curve to the vertex at parameter p; the trim's result.
int trim_at_vertex(gco_data* slots, const VertexEdge& e, double p) {
    if (!e.closed) return trim_gco_curve_at(slots, e.curve, p, e.at_start ? 0 : 1);
    if (!e.first_use) return 0;
    double a = 0.0, b = 0.0;
    if (get_gco_curve_extents(slots, e.curve, &a, &b) != 0) return -1;
    const double lo = p > 0.5 * (a + b) ? p - (b - a) : p, hi = lo + (b - a);
    if (slot_entity_type(slots, e.curve) == GCO_CONIC) {
        gco_conic* conic = static_cast<gco_conic*>(slots[e.curve].entity);
        conic->start_angle = lo;
        conic->end_angle = hi;
        return 0;
    }
    // Another closed curve keeps its range when one period from p would leave
    // it: its parameter is not periodic, and an extension past its end would
    // change its shape.
    const double slack = 1e-9 * std::max(1.0, std::fabs(b - a));
    if (lo < a - slack || hi > b + slack) return 0;
    return trim_gco_curve_to_range(slots, e.curve, lo, hi);
}

// Raises every "VERTEX_TOL" value of the vertex below x to x.
void raise_vertex_tolerance(gco_data* slots, int32_t vertex_id, double x) {
    int index = -1;
    while (find_next_attribute_by_key(slots, vertex_id, kVertexTolKey, &index) == 0) {
        int count = 0;
        if (get_attribute_value_count(slots, vertex_id, index, &count) != 0 || count <= 0) continue;
        std::vector<double> values(static_cast<size_t>(count));
        int n = count;
        if (get_attribute_doubles(slots, vertex_id, index, &n, values.data()) != 0) continue;
        bool changed = false;
        for (double& v : values)
            if (v < x) {
                v = x;
                changed = true;
            }
        if (changed) set_attribute_doubles(slots, vertex_id, index, n, values.data());
    }
}

}  // namespace

int32_t repair_vertex_on_surface(gco_data* slots, int vertex_id, double tolerance) {
    if (slots == nullptr || vertex_id <= 0 || slot_entity_type(slots, vertex_id) != GCO_VERTEX) return -1;
    gco_vertex* V = static_cast<gco_vertex*>(slots[vertex_id].entity);
    const int32_t n = V->edgelist != nullptr && V->ncurves > 0 ? V->ncurves : 0;
    std::vector<VertexEdge> edges(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        VertexEdge& e = edges[i];
        e.id = V->edgelist[i];
        if (e.id <= 0 || slot_entity_type(slots, e.id) != GCO_EDGE) return -1;
        e.edge = static_cast<const gco_edge*>(slots[e.id].entity);
        e.curve = e.edge->curvid;
        if (e.curve < 0) return -1;
        e.at_start = e.edge->vertid[0] == vertex_id;
        e.closed = e.edge->vertid[0] == vertex_id && e.edge->vertid[1] == vertex_id;
        for (int32_t k = 0; k < i; ++k) e.first_use = e.first_use && edges[k].id != e.id;
    }

    // 1. The vertex projected onto every edge curve.
    Box B0;
    double D = 0.0;
    for (VertexEdge& e : edges) {
        if (project_on(slots, e.curve, V->org, &e.p, &e.d, e.foot) != 0) {
            if (extend_pcurve_to_point(slots, e.curve, V->org, &e.p, &e.d) != 0 ||
                eval_gco_curve(slots, e.curve, 1, &e.p, extents_flag(slots, e.curve), e.foot) != 0)
                return -1;
        }
        B0.add(e.foot);
        D = std::max(D, e.d);
    }
    int32_t result = 0;
    // 2. Close enough everywhere: the curves are trimmed to the vertex.
    if (!std::any_of(edges.begin(), edges.end(), [&](const VertexEdge& e) { return e.d > 0.9 * tolerance; })) {
        for (const VertexEdge& e : edges) result += trim_at_vertex(slots, e, e.p);
        return result;
    }

    // 3. Estimates of the meeting point from pairs of edges of a common face.
    double sum[3] = {0, 0, 0};
    int m = 0;
    auto add_estimate = [&](const double x[3]) {
        for (int c = 0; c < 3; ++c) sum[c] += x[c];
        ++m;
    };
    for (int32_t i = 0; i < n; ++i) {
        const VertexEdge& a = edges[i];
        double da[6];
        if (eval_gco_curve_derivs(slots, a.curve, 1, &a.p, extents_flag(slots, a.curve), da) != 0) continue;
        for (int f = 0; f < 2 && f < a.edge->nface; ++f) {
            const int32_t face = a.edge->faceid[f];
            if (face < 0 || (f == 1 && face == a.edge->faceid[0])) continue;
            for (int32_t j = i + 1; j < n; ++j) {
                const VertexEdge& b = edges[j];
                if (b.id == a.id) continue;
                const bool shares = (b.edge->nface > 0 && b.edge->faceid[0] == face) ||
                                    (b.edge->nface > 1 && b.edge->faceid[1] == face);
                if (!shares) continue;
                double db[6];
                if (eval_gco_curve_derivs(slots, b.curve, 1, &b.p, extents_flag(slots, b.curve), db) != 0) continue;
                double M[3];
                for (int c = 0; c < 3; ++c) M[c] = 0.5 * (da[c] + db[c]);
                const double* ta = da + 3;
                const double* tb = db + 3;
                const double dot = ta[0] * tb[0] + ta[1] * tb[1] + ta[2] * tb[2];
                const double lengths = (ta[0] * ta[0] + ta[1] * ta[1] + ta[2] * ta[2]) *
                                       (tb[0] * tb[0] + tb[1] * tb[1] + tb[2] * tb[2]);
                const double cosine = lengths > 1e-13 ? dot / std::sqrt(lengths) : 1.0;
                if (std::fabs(cosine) >= 0.999) {
                    add_estimate(M);
                    continue;
                }
                double X[3] = {M[0], M[1], M[2]}, param = 0.0;
                if (intersect_curves_near_point(slots[a.curve].entity, slot_entity_type(slots, a.curve),
                                                slots[b.curve].entity, slot_entity_type(slots, b.curve), X,
                                                1e-3 * tolerance, &param) != 0) {
                    add_estimate(M);
                    continue;
                }
                double q = 0.0, dq = 0.0, fq[3], end_a = 0.0, mid_a = 0.0;
                if (project_on(slots, a.curve, X, &q, &dq, fq) == 0 && vertex_end_and_middle(slots, a, &end_a, &mid_a) &&
                    opposite_sides(q, end_a, mid_a))
                    continue;   // X lies at the far end of curve i
                double r = 0.0, dr = 0.0, fr[3], end_b = 0.0, mid_b = 0.0;
                if (project_on(slots, b.curve, X, &r, &dr, fr) != 0) {
                    add_estimate(X);
                } else if (vertex_end_and_middle(slots, b, &end_b, &mid_b) && opposite_sides(r, end_b, mid_b)) {
                    add_estimate(M);
                } else {
                    double mid[3];
                    for (int c = 0; c < 3; ++c) mid[c] = 0.5 * (X[c] + fr[c]);
                    add_estimate(mid);
                }
            }
        }
    }
    // 4. No estimate: nothing changes.
    if (m == 0) return 0;

    // 5. Three candidates, each projected onto every curve.
    struct Candidate {
        double at[3];
        std::vector<double> p, d;
        std::vector<char> ok;
        double worst = 0.0;
        Box box;
    };
    auto measure = [&](Candidate& c) {
        c.p.assign(static_cast<size_t>(n), 0.0);
        c.d.assign(static_cast<size_t>(n), 0.0);
        c.ok.assign(static_cast<size_t>(n), 0);
        c.box.add(c.at);
        for (int32_t i = 0; i < n; ++i) {
            double foot[3];
            if (project_on(slots, edges[i].curve, c.at, &c.p[i], &c.d[i], foot) != 0) continue;
            c.ok[i] = 1;
            c.worst = std::max(c.worst, c.d[i]);
            c.box.add(foot);
        }
    };
    auto exceeds = [&](const Candidate& c, double limit) {
        for (int32_t i = 0; i < n; ++i)
            if (c.ok[i] && c.d[i] > limit) return true;
        return false;
    };
    Candidate c1, c2, c0;
    for (int c = 0; c < 3; ++c) c1.at[c] = sum[c] / m;
    measure(c1);
    const double F = c1.worst;
    const bool worse1 = exceeds(c1, D);
    c1.box.centre(c2.at);
    measure(c2);
    const double W = c2.worst;
    const bool worse2 = exceeds(c2, F) || exceeds(c2, D);
    B0.centre(c0.at);
    measure(c0);
    const bool worse0 = exceeds(c0, F) || exceeds(c0, W) || exceeds(c0, D);

    // 6. The first candidate that is not worse; 7. else the vertex stays.
    const Candidate* chosen = !worse0 ? &c0 : (!worse2 ? &c2 : (!worse1 ? &c1 : nullptr));
    if (chosen == nullptr) {
        for (const VertexEdge& e : edges) result += trim_at_vertex(slots, e, e.p);
        raise_vertex_tolerance(slots, vertex_id, D);
        return result;
    }
    for (int c = 0; c < 3; ++c) V->org[c] = chosen->at[c];
    for (int32_t i = 0; i < n; ++i)
        if (chosen->ok[i]) result += trim_at_vertex(slots, edges[i], chosen->p[i]);
    raise_vertex_tolerance(slots, vertex_id, chosen->worst);
    return result;
}
