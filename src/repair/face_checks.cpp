// Face checks of the tolerance analysis (see face_checks.h and
// face_tolerance_checks.h).
//
// Sections: loop and edge access; distance to an edge curve; corner angles;
// sliver width; edge-edge width; split domains; the face pass and the width
// clean-up.
#include "repair/face_checks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/loop_uv_periods.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"
#include "math/bspline_span_kernel.h"
#include "repair/curve_hull_tree.h"
#include "repair/face_self_intersection.h"
#include "repair/face_tolerance_checks.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The most samples taken along one edge; a conic over an absurd range would
// ask for more.
constexpr int32_t kMaxEdgeSamples = 1000;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

// Foot of P on curve entity id: a string's nearest polyline point
// (string_nearest_point), else project_point_to_gco_curve.
int curve_foot(gco_data* slots, int32_t id, const double P[3], double foot[3], double* param, double* distance) {
    if (slot_entity_type(slots, id) == GCO_STRING)
        return string_nearest_point(static_cast<const gco_string*>(slots[id].entity), P, foot, param, distance);
    return project_point_to_gco_curve(slots, id, P, foot, param, distance);
}

// ---- Loop and edge access -------------------------------------------------------

struct face_view {
    gco_data* slots = nullptr;
    int32_t num_ents = 0;
    gco_face* face = nullptr;
    int32_t entries = 0;
};

bool open_face(gco_block* block, int32_t face_id, face_view* v) {
    if (block == nullptr || block->gco_data == nullptr || face_id <= 0 || face_id >= block->num_ents) return false;
    if (slot_entity_type(block->gco_data, face_id) != GCO_FACE || block->gco_data[face_id].entity == nullptr)
        return false;
    v->slots = block->gco_data;
    v->num_ents = block->num_ents;
    v->face = static_cast<gco_face*>(block->gco_data[face_id].entity);
    v->entries = face_entry_count(v->face);
    if (v->entries < 0 || (v->entries > 0 && (v->face->edgeptr == nullptr || v->face->direction == nullptr)))
        return false;
    return true;
}

// The loop of entry k with its first and last entry.
bool loop_of_entry(const face_view& v, int32_t k, int32_t* loop, int32_t* first, int32_t* last) {
    if (k < 0 || k >= v.entries) return false;
    int32_t start = 0;
    for (int32_t d = 0; d < v.face->ndom; ++d) {
        const int32_t n = v.face->nedges[d];
        if (k < start + n) {
            *loop = d;
            *first = start;
            *last = start + n - 1;
            return true;
        }
        start += n;
    }
    return false;
}

// The edge of entry k, or null when the entry is no edge of the block.
const gco_edge* entry_edge(const face_view& v, int32_t k) {
    if (k < 0 || k >= v.entries) return nullptr;
    const int32_t id = v.face->edgeptr[k];
    if (id <= 0 || id >= v.num_ents || slot_entity_type(v.slots, id) != GCO_EDGE) return nullptr;
    const auto* edge = static_cast<const gco_edge*>(v.slots[id].entity);
    if (edge == nullptr || edge->curvid <= 0 || edge->curvid >= v.num_ents || v.slots[edge->curvid].entity == nullptr)
        return nullptr;
    return edge;
}

bool forward(const face_view& v, int32_t k) { return v.face->direction[k] >= 1; }

// Vertex at the loop start of entry k (its edge given).
int32_t loop_start_vertex(const face_view& v, int32_t k, const gco_edge* edge) {
    return forward(v, k) ? edge->vertid[0] : edge->vertid[1];
}

const gco_vertex* vertex_of(const face_view& v, int32_t id) {
    if (id <= 0 || id >= v.num_ents || slot_entity_type(v.slots, id) != GCO_VERTEX) return nullptr;
    return static_cast<const gco_vertex*>(v.slots[id].entity);
}

// The interval of an edge in curve order, as [min, max] for the tests.
struct interval {
    double t0 = 0, t1 = 0;  // curve order
    double lo() const { return std::min(t0, t1); }
    double hi() const { return std::max(t0, t1); }
    bool inside(double t) const { return t > lo() && t < hi(); }
    bool within(double t) const { return t >= lo() && t <= hi(); }
    double clamp(double t) const { return std::min(hi(), std::max(lo(), t)); }
};

bool edge_interval(const face_view& v, int32_t edge_id, interval* iv) {
    double t[2];
    if (memo_edge_curve_end_data(v.slots, edge_id, t) != 0) return false;
    // A string edge that starts and ends at one vertex runs over the whole
    // string, which edge_curve_end_data gives as the string's normalised
    // range [0, 1]: in the point-index parameters that the projections and
    // evaluations here use, it is [0, spans].
    const auto* edge = static_cast<const gco_edge*>(v.slots[edge_id].entity);
    if (edge->vertid[0] == edge->vertid[1] && slot_entity_type(v.slots, edge->curvid) == GCO_STRING) {
        const int32_t spans = gco_string_spans(v.slots, edge->curvid);
        if (spans < 1) return false;
        t[0] = 0.0;
        t[1] = static_cast<double>(spans);
    }
    if (!std::isfinite(t[0]) || !std::isfinite(t[1])) return false;
    iv->t0 = t[0];
    iv->t1 = t[1];
    return true;
}

enum class sample_use { sliver, edge_edge };

int32_t sample_count(const face_view& v, int32_t curve_id, double span, sample_use use) {
    const int32_t type = slot_entity_type(v.slots, curve_id);
    double n = 10;
    if (type == GCO_CONIC) {
        n = use == sample_use::sliver ? 5.0 * span + 5.0 : std::max(5.0, 10.0 * span + 2.0);
    } else if (type == GCO_STRING) {
        n = 5;
    } else if (type == GCO_PCURVE) {
        const auto* pc = static_cast<const gco_pcurve*>(v.slots[curve_id].entity);
        n = pc->npoints >= 97 ? 100 : pc->npoints + 3;
    }
    if (!(n < kMaxEdgeSamples)) n = kMaxEdgeSamples;
    return std::max<int32_t>(2, static_cast<int32_t>(n));
}

// Samples of the edge at entry k in loop direction: parameters, and points
// (eval_gco_curve_derivs of them all) evaluated when first asked for where
// that gives the same points and the same failure: on a straight
// polynomial pcurve (degree 1, two points, knots), which is one span, the
// evaluation of a list takes each parameter on its own, the first one as a
// list of one does, and fails for a parameter exactly when the first fails
// or the basis refuses it (bspline_detail::parameter_accepted), which is
// checked for all of them at once. The checks often need the first sample
// only. Elsewhere every point is evaluated at once.
struct edge_sample_set {
    std::vector<double> params, points;
    gco_data* slots = nullptr;
    int32_t curve = 0;
    std::size_t ready = 0;   // points evaluated (all or the first)

    std::size_t size() const { return params.size(); }
    // The point and tangent of sample i; null when the evaluation fails.
    const double* at(std::size_t i) {
        if (i >= ready) {
            if (eval_gco_curve_derivs(slots, curve, static_cast<int32_t>(params.size()), params.data(), 0,
                                      points.data()) != 0)
                return nullptr;
            ready = params.size();
        }
        return &points[6 * i];
    }
};

bool lazy_straight_samples(const face_view& v, int32_t curve_id, const std::vector<double>& params) {
    if (slot_entity_type(v.slots, curve_id) != GCO_PCURVE) return false;
    const auto* pc = static_cast<const gco_pcurve*>(v.slots[curve_id].entity);
    if (pc == nullptr || pc->degree != 1 || pc->npoints != 2 || pc->rational != 0 || pc->knots == nullptr ||
        pc->points == nullptr)
        return false;
    const int32_t nknots = pc->npoints + pc->degree - 1;
    for (double t : params)
        if (!bspline_detail::parameter_accepted(nknots, pc->knots, t)) return false;
    return true;
}

// The samples of the edge at entry k into set: false when the edge, its
// interval or the evaluation fails.
bool edge_sample_set_of(const face_view& v, int32_t k, sample_use use, edge_sample_set& set) {
    const gco_edge* edge = entry_edge(v, k);
    interval iv;
    if (edge == nullptr || !edge_interval(v, v.face->edgeptr[k], &iv)) return false;
    const double t0 = forward(v, k) ? iv.t0 : iv.t1;
    const double delta = forward(v, k) ? iv.t1 - iv.t0 : iv.t0 - iv.t1;
    const int32_t n = sample_count(v, edge->curvid, std::fabs(delta), use);
    set.params.resize(n);
    for (int32_t i = 0; i < n; ++i) set.params[i] = t0 + 0.001 * delta + i * (delta - 0.002 * delta) / (n - 1);
    set.points.resize(6 * static_cast<std::size_t>(n));
    set.slots = v.slots;
    set.curve = edge->curvid;
    set.ready = 0;
    const int32_t first = lazy_straight_samples(v, edge->curvid, set.params) ? 1 : n;
    if (eval_gco_curve_derivs(v.slots, edge->curvid, first, set.params.data(), 0, set.points.data()) != 0)
        return false;
    set.ready = static_cast<std::size_t>(first);
    return true;
}

// Whether the foot of a point on the curve is costly: found by iteration, as
// on a pcurve that is not one straight span; strings, conics and straight
// pcurves have theirs in closed form.
bool costly_foot(const face_view& v, int32_t curve_id) {
    if (slot_entity_type(v.slots, curve_id) != GCO_PCURVE) return false;
    const auto* pc = static_cast<const gco_pcurve*>(v.slots[curve_id].entity);
    return pc != nullptr && !(pc->degree == 1 && pc->npoints == 2);
}

// face_width_reach_tests' setting.
std::atomic<bool> reach_tests{true};

// Whether no foot of P on curve entity curve_id at a parameter within [lo, hi]
// can lie within reach of P, told without projecting: true only for a pcurve
// whose points are not weighted (rational 0), when a box about its control
// points lies farther than reach from P. Over its knot domain the curve lies
// within the box of its control points (origin added): its basis functions
// are not negative and sum to 1. Where [lo, hi] runs beyond an end of the
// domain by delta, the curve there continues its end span, a polynomial of
// degree p whose Bezier points lie within that box; at the local parameter
// s = 1 + delta / h of that span (h its length) the Bernstein weights'
// magnitudes sum to (|s| + |1 - s|)^p = (1 + 2 delta / h)^p, so each
// coordinate stays within that many half-widths of the box's middle, and so
// does the tangent line at the end, on which a projection may settle a point
// near it. Reach is widened by 1e-9 of the coordinates' size for the rounding
// of the evaluations. False whenever that cannot be told (other curves, ends
// beyond a tenth of the end span, an empty domain or end span): the
// projection decides.
bool beyond_reach(const face_view& v, int32_t curve_id, double lo, double hi, const double P[3], double reach) {
    if (!reach_tests.load(std::memory_order_relaxed) || slot_entity_type(v.slots, curve_id) != GCO_PCURVE)
        return false;
    const auto* pc = static_cast<const gco_pcurve*>(v.slots[curve_id].entity);
    if (pc == nullptr || pc->rational != 0 || pc->points == nullptr || pc->knots == nullptr || pc->degree < 1 ||
        pc->npoints < pc->degree + 1)
        return false;
    // The stored knots leave out the first and last: the domain runs from
    // knot degree - 1 to knot npoints - 1.
    const double* k = pc->knots;
    const int32_t first = pc->degree - 1, last = pc->npoints - 1;
    const double a = k[first], b = k[last];
    if (!(b > a) || !(lo <= hi)) return false;
    double grow = 1.0;
    if (lo < a || hi > b) {
        double ha = 0.0, hb = 0.0;
        for (int32_t i = first + 1; i <= last && !(ha > 0.0); ++i) ha = k[i] - a;
        for (int32_t i = last - 1; i >= first && !(hb > 0.0); --i) hb = b - k[i];
        if (!(ha > 0.0) || !(hb > 0.0)) return false;
        const double ratio = std::max(std::max(0.0, a - lo) / ha, std::max(0.0, hi - b) / hb);
        if (!(ratio <= 0.1)) return false;
        for (int32_t d = 0; d < pc->degree; ++d) grow *= 1.0 + 2.0 * ratio;
    }
    double low[3], high[3];
    for (int c = 0; c < 3; ++c) low[c] = high[c] = pc->points[c];
    for (int32_t i = 1; i < pc->npoints; ++i) {
        const double* q = pc->points + 4 * static_cast<std::size_t>(i);
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], q[c]);
            high[c] = std::max(high[c], q[c]);
        }
    }
    double gap2 = 0.0, size = 1.0;
    for (int c = 0; c < 3; ++c) {
        const double mid = 0.5 * (low[c] + high[c]) + pc->origin[c];
        const double half = grow * 0.5 * (high[c] - low[c]);
        const double d = std::max(0.0, std::fabs(P[c] - mid) - half);
        gap2 += d * d;
        size = std::max(size, std::max(std::fabs(P[c]), std::fabs(mid) + half));
    }
    const double bound = reach + 1e-9 * size;
    return std::isfinite(gap2) && gap2 > bound * bound;
}

}  // namespace

int face_width_reach_tests(int on) {
    return reach_tests.exchange(on != 0) ? 1 : 0;
}

// ---- Edge ends kept for one analysis ----------------------------------------------

namespace {
edge_ends_memo* innermost_memo = nullptr;
}  // namespace

edge_ends_memo::edge_ends_memo(const gco_block* block)
    : slots_(block ? block->gco_data : nullptr), num_ents_(block ? block->num_ents : 0), outer_(innermost_memo) {
    innermost_memo = this;
}

edge_ends_memo::~edge_ends_memo() { innermost_memo = outer_; }

namespace {
uint64_t vertex_foot_key(int32_t vertex, int32_t curve) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(vertex)) << 32) | static_cast<uint32_t>(curve);
}
}  // namespace

const edge_ends_memo::vertex_foot* edge_ends_memo::find_vertex_foot(int32_t vertex, int32_t curve) const {
    const auto at = vertex_feet_.find(vertex_foot_key(vertex, curve));
    return at != vertex_feet_.end() ? &at->second : nullptr;
}

void edge_ends_memo::keep_vertex_foot(int32_t vertex, int32_t curve, const vertex_foot& foot) {
    vertex_feet_[vertex_foot_key(vertex, curve)] = foot;
}

int memo_edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]) {
    edge_ends_memo* memo = innermost_memo;
    if (memo == nullptr || slots == nullptr || memo->slots_ != slots || edge_id < 0 ||
        edge_id >= memo->num_ents_ || params == nullptr)
        return edge_curve_end_data(slots, edge_id, params);
    // The window of ids starts at the lowest id asked for: a solid's edges lie
    // close together in the slot array, and a window from id 0 would be
    // filled anew for each solid of a large block.
    std::vector<int32_t>& index = memo->index_;
    if (index.empty()) {
        memo->base_ = edge_id;
    } else if (edge_id < memo->base_) {
        index.insert(index.begin(), static_cast<size_t>(memo->base_ - edge_id), 0);
        memo->base_ = edge_id;
    }
    const size_t at = static_cast<size_t>(edge_id - memo->base_);
    if (at < index.size() && index[at] > 0) {
        const edge_ends_memo::ends& e = memo->found_[static_cast<size_t>(index[at] - 1)];
        if (e.result == 0) {
            params[0] = e.params[0];
            params[1] = e.params[1];
        }
        return e.result;
    }
    edge_ends_memo::ends e{0, {params[0], params[1]}};
    e.result = edge_curve_end_data(slots, edge_id, e.params);
    if (at >= index.size()) index.resize(at + 1, 0);
    memo->found_.push_back(e);
    index[at] = static_cast<int32_t>(memo->found_.size());
    if (e.result == 0) {
        params[0] = e.params[0];
        params[1] = e.params[1];
    }
    return e.result;
}

// ---- Distance to an edge curve ------------------------------------------------

int distance_to_edge_curve(gco_block* block, int32_t curve_id, const double P[3], double foot[3], double* param,
                           double* distance) {
    if (block == nullptr || block->gco_data == nullptr || curve_id <= 0 || curve_id >= block->num_ents) return -1;
    gco_data* slots = block->gco_data;
    const int r = curve_foot(slots, curve_id, P, foot, param, distance);
    if (r != 0) return r;
    if (slot_entity_type(slots, curve_id) == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(slots[curve_id].entity);
        if (conic->type == 'a') {
            double t = *param;
            if (t > conic->end_angle)
                t -= kPi;
            else if (t < conic->start_angle)
                t += kPi;
            if (t != *param && t >= conic->start_angle && t <= conic->end_angle) {
                double p[3];
                if (eval_conic(conic, 1, &t, 0, p) == 0) {
                    *param = t;
                    std::copy(p, p + 3, foot);
                    *distance = dist3(P, foot);
                }
            }
        }
    }
    return 0;
}

// ---- Corner angles ----------------------------------------------------------

namespace {

// Point and tangent of a curve at t.
bool curve_point(const face_view& v, int32_t curve, double t, double out[6]) {
    return eval_gco_curve_derivs(v.slots, curve, 1, &t, 0, out) == 0;
}

// The foot of vertex V (id vertex_id) on curve and the curve's point and
// tangent there: 0 with *t and out; 1 when the foot fails, 2 when the point
// does. Both are fixed while a memo on the slots lives (nothing they read
// changes), so the innermost one keeps them.
int vertex_foot_point(const face_view& v, int32_t vertex_id, const gco_vertex* V, int32_t curve, double* t,
                      double out[6]) {
    edge_ends_memo* memo = innermost_memo;
    if (memo != nullptr && memo->slots() == v.slots) {
        if (const edge_ends_memo::vertex_foot* kept = memo->find_vertex_foot(vertex_id, curve)) {
            *t = kept->param;
            std::copy(kept->point, kept->point + 6, out);
            return kept->result;
        }
    }
    edge_ends_memo::vertex_foot found{0, 0.0, {0, 0, 0, 0, 0, 0}};
    double foot[3], d = 0;
    if (curve_foot(v.slots, curve, V->org, foot, &found.param, &d) != 0) found.result = 1;
    else if (!curve_point(v, curve, found.param, found.point)) found.result = 2;
    if (memo != nullptr && memo->slots() == v.slots) memo->keep_vertex_foot(vertex_id, curve, found);
    *t = found.param;
    std::copy(found.point, found.point + 6, out);
    return found.result;
}

// Whether, moving from V along `from` by d, the point P found there lies
// more than a away from `to` (the open-corner test of one direction).
bool corner_opens(gco_block* block, const face_view& v, const gco_edge* from, int32_t from_id, double t_from,
                  double s_from, double T_len, const gco_edge* to, int32_t to_id, double d, double a) {
    interval iv_from;
    double t1 = t_from + s_from * d / T_len;
    if (edge_interval(v, from_id, &iv_from)) t1 = iv_from.clamp(t1);
    double P[6];
    if (!curve_point(v, from->curvid, t1, P)) return false;
    double foot[3], t2 = 0, delta = 0;
    if (curve_foot(v.slots, to->curvid, P, foot, &t2, &delta) != 0) return false;
    if (delta <= a) return false;
    interval iv_to;
    if (!edge_interval(v, to_id, &iv_to)) return false;
    if (iv_to.within(t2)) return true;
    const double tq = iv_to.clamp(t2);
    double Q[6];
    if (!curve_point(v, to->curvid, tq, Q)) return false;
    double foot2[3], t3 = 0, delta2 = 0;
    if (curve_foot(v.slots, from->curvid, Q, foot2, &t3, &delta2) != 0) return false;
    (void)block;
    return delta2 > a && edge_interval(v, from_id, &iv_from) && iv_from.within(t3);
}

}  // namespace

int face_edge_corner_angle(gco_block* block, int32_t face_id, int32_t k, double a, double* angle,
                           int32_t* open_corner) {
    face_view v;
    if (angle == nullptr || !open_face(block, face_id, &v)) return -1;
    const gco_edge* ek = entry_edge(v, k);
    if (ek == nullptr) return -1;
    if (open_corner != nullptr) *open_corner = 0;
    int32_t loop = 0, first = 0, last = 0, p = -1;
    if (!loop_of_entry(v, k, &loop, &first, &last)) return -1;
    if (loop_previous_edge(v.face, k, loop, first, last, &p) != 0 || p == k) return -1;
    const gco_edge* ep = entry_edge(v, p);
    if (ep == nullptr) return -1;
    const int32_t vertex_id = loop_start_vertex(v, k, ek);
    const gco_vertex* V = vertex_of(v, vertex_id);
    if (V == nullptr) return -1;
    double t1 = 0, t2 = 0, c1[6], c2[6];
    if (vertex_foot_point(v, vertex_id, V, ek->curvid, &t1, c1) != 0 ||
        vertex_foot_point(v, vertex_id, V, ep->curvid, &t2, c2) != 0)
        return -1;
    const double* T1 = c1 + 3;
    const double* T2 = c2 + 3;
    const double l1 = dot3(T1, T1), l2 = dot3(T2, T2);
    if (l1 < 1e-12 || l2 < 1e-12) return -1;
    const double sk = forward(v, k) ? 1.0 : -1.0, sp = forward(v, p) ? 1.0 : -1.0;
    const double x = sk * sp * dot3(T1, T2) / std::sqrt(l1 * l2);
    double result;
    if (x < -1.0)
        result = 0.0;
    else if (x > 1.0)
        result = kPi;
    else if (std::fabs(x + 1.0) < 1e-6)
        result = std::sqrt(2.0 * (x + 1.0));
    else
        result = kPi - std::acos(x);
    *angle = result;
    if (!(a > 0) || open_corner == nullptr) return 0;
    if (!(result > 1e-5 && result < kPi / 2 && std::sin(result) > 1e-6)) return 0;
    const double d = 1.5 * a / std::sin(result);
    const int32_t idk = v.face->edgeptr[k], idp = v.face->edgeptr[p];
    if (l1 > 1e-5) {
        if (corner_opens(block, v, ek, idk, t1, sk, std::sqrt(l1), ep, idp, d, a)) *open_corner = 1;
    } else if (l2 > 1e-5) {
        if (corner_opens(block, v, ep, idp, t2, -sp, std::sqrt(l2), ek, idk, d, a)) *open_corner = 1;
    }
    return 0;
}

int face_edge_angle_values(gco_block* block, int32_t face_id, double tol, double* values) {
    face_view v;
    if (values == nullptr || !open_face(block, face_id, &v)) return 0;
    for (int32_t k = 0; k < v.entries; ++k) {
        double angle = kNoCornerAngle;
        int32_t open = 0;
        if (v.face->edgeptr[k] < 1 || face_edge_corner_angle(block, face_id, k, tol, &angle, &open) != 0)
            angle = kNoCornerAngle;
        values[k] = angle;
    }
    return 0;
}

// ---- Sliver width -------------------------------------------------------------

namespace {

// Which edges walk_loop_edges projects: all; or, of those that cannot come
// within tol of P (beyond_reach), none (near_only), none once an edge was
// found (near_once_found), or none, listing them instead (near_deferring).
enum class walk_mode { all, near_only, near_once_found, near_deferring };

// nearest_loop_edge_distance, with edges that cannot come within tol of P
// left unprojected as the mode says. That leaves *distance and *found as
// they would be whenever some edge comes within tol: an edge beyond tol
// never outdoes one within it, and only one within tol stops the walk. For
// callers to which, while *distance stays above tol, an edge found beyond tol
// means the same as none (near_only), or the same as any other found
// (near_once_found). near_deferring walks as near_once_found does, except
// that an edge beyond reach whose foot is costly (costly_foot) is not
// projected while no edge is found: its entry goes into *deferred (when
// given), in walk order. When it finds no edge, whether near_once_found would
// have found one is whether the foot of P on one of those lies inside its
// interval; when it finds one, it gives what near_once_found gives whenever
// that is within tol, and a distance beyond tol otherwise. An edge whose
// interval cannot be had is stepped over unprojected: no foot of it is taken.
int walk_loop_edges(gco_block* block, int32_t face_id, int32_t sampled, int32_t loop, int32_t start,
                    const double P[3], const std::vector<char>& short_marks, double tol, walk_mode mode,
                    double* distance, int32_t* found, std::vector<int32_t>* deferred = nullptr) {
    face_view v;
    if (!open_face(block, face_id, &v) || loop < 0 || loop >= v.face->ndom) return 0;
    int32_t first = 0;
    for (int32_t d = 0; d < loop; ++d) first += v.face->nedges[d];
    const int32_t last = first + v.face->nedges[loop] - 1;
    if (start < first || start > last) return 0;
    const gco_edge* es = entry_edge(v, sampled);
    const int32_t sampled_curve = es != nullptr ? es->curvid : -1;
    int result = 0;
    int32_t e = start;
    for (int32_t step = 0; step < v.face->nedges[loop]; ++step) {
        int32_t prev = -1;
        if (loop_previous_edge(v.face, e, loop, first, last, &prev) != 0 || prev == start) break;
        e = prev;
        if (static_cast<std::size_t>(e) < short_marks.size() && short_marks[e]) continue;
        const gco_edge* edge = entry_edge(v, e);
        if (edge == nullptr || edge->curvid == sampled_curve) continue;
        interval iv;
        bool has_interval = false;
        if (mode == walk_mode::near_deferring) {
            if (!edge_interval(v, v.face->edgeptr[e], &iv)) continue;
            if (beyond_reach(v, edge->curvid, iv.lo(), iv.hi(), P, tol)) {
                // Once an edge is found, one beyond reach changes nothing; a
                // cheap one is projected at once, as the search does.
                if (result == 1) continue;
                if (costly_foot(v, edge->curvid)) {
                    if (deferred != nullptr) deferred->push_back(e);
                    continue;
                }
            }
            double foot[3], t = 0, dist = 0;
            if (distance_to_edge_curve(block, edge->curvid, P, foot, &t, &dist) != 0 || !iv.inside(t)) continue;
            if (dist < *distance) {
                *distance = dist;
                *found = e;
                result = 1;
                if (dist < tol) break;
            }
            continue;
        }
        const bool may_skip = mode == walk_mode::near_only || (mode == walk_mode::near_once_found && result == 1);
        if (may_skip) {
            has_interval = edge_interval(v, v.face->edgeptr[e], &iv);
            if (has_interval && beyond_reach(v, edge->curvid, iv.lo(), iv.hi(), P, tol)) continue;
        }
        double foot[3], t = 0, dist = 0;
        if (distance_to_edge_curve(block, edge->curvid, P, foot, &t, &dist) != 0) continue;
        if (!may_skip) has_interval = edge_interval(v, v.face->edgeptr[e], &iv);
        if (!has_interval || !iv.inside(t)) continue;
        if (dist < *distance) {
            *distance = dist;
            *found = e;
            result = 1;
            if (dist < tol) break;
        }
    }
    return result;
}

}  // namespace

int nearest_loop_edge_distance(gco_block* block, int32_t face_id, int32_t sampled, int32_t loop, int32_t start,
                               const double P[3], const std::vector<char>& short_marks, double tol, double* distance,
                               int32_t* found) {
    return walk_loop_edges(block, face_id, sampled, loop, start, P, short_marks, tol, walk_mode::all, distance,
                           found);
}

int face_sliver_width(gco_block* block, int32_t face_id, int32_t entry, double tol, double* width) {
    face_view v;
    if (width == nullptr || !open_face(block, face_id, &v) || v.entries < 1 || v.face->ndom < 1) return -1;
    const double none = 2.0 * tol;
    const int32_t n = v.entries;
    const int32_t outer = v.face->nedges[0];
    // Short edges, and entries that are no edges, are stepped over.
    std::vector<char> marks(n, 1);
    bool all_short = true;
    for (int32_t k = 0; k < n; ++k) {
        if (entry_edge(v, k) == nullptr) continue;
        if (is_short_edge(v.slots, v.face->edgeptr[k], tol) == 0) {
            marks[k] = 0;
            all_short = false;
        }
    }
    if (all_short) std::fill(marks.begin(), marks.end(), 0);

    int32_t c = entry;
    if (c < 0 || (c > 0 && v.face->ndom > 1 && c >= outer)) {
        double best = 1.57;
        c = -1;
        for (int32_t k = 0; k < outer; ++k) {
            if (marks[k] || entry_edge(v, k) == nullptr) continue;
            double angle = 0;
            int32_t open = 0;
            if (face_edge_corner_angle(block, face_id, k, tol, &angle, &open) != 0) continue;
            if (angle < 1.57 && open) {
                *width = none;
                return 0;
            }
            if (angle < best) {
                best = angle;
                c = k;
            }
        }
        if (c < 0) c = v.face->edgeptr[0] > 0 ? 0 : 1;
    }
    if (entry_edge(v, c) == nullptr) return -1;
    int32_t loop = 0, first = 0, last = 0;
    if (!loop_of_entry(v, c, &loop, &first, &last) || loop != 0) return -1;
    int32_t o = -1, f = c;
    if (outer > 1) {
        if (loop_previous_edge(v.face, c, 0, first, last, &o) != 0) return -1;
        if (marks[f] && n > 2 && check_solid_face_links(v.face, f, 0, first, last, &f) != 0) return -1;
        if (marks[o] && loop_previous_edge(v.face, o, 0, first, last, &o) != 0) return -1;
    } else {
        // A single-edge outer loop is measured against the second loop.
        if (v.face->ndom < 2) {
            *width = none;
            return 0;
        }
        const int32_t second = v.face->nedges[1];
        o = 1;
        if (n > 1 && v.face->edgeptr[1] == 0) {
            if (second < 2 || n < 3 || entry_edge(v, 2) == nullptr) return -1;
            o = 2;
        }
        if (n > 1 && v.face->edgeptr[1] < 0) {
            const gco_vertex* pt = vertex_of(v, -v.face->edgeptr[1]);
            if (pt == nullptr) return -1;
            double foot[3], t = 0, d = 0;
            *width = distance_to_edge_curve(block, entry_edge(v, f)->curvid, pt->org, foot, &t, &d) == 0 ? d : none;
            return 0;
        }
        if (n < 2 || entry_edge(v, o) == nullptr) return -1;
    }

    double result = 0.0;
    bool measured = false;
    thread_local edge_sample_set samples;
    // A sample for which no edge was found leaves its edges beyond reach
    // unprojected: the face is no sliver (none) when the foot on one of them
    // lies inside its interval, as the search would have found there, and
    // the samples after it then do not matter. Those checks are pending
    // until the answer depends on them: a face found no sliver or never
    // measured is none either way; a measured width or a failure holds only
    // when none of them has such a foot. Kept with the thread: the analysis
    // measures every face.
    thread_local std::vector<double> pending_points;
    thread_local std::vector<int32_t> pending_entries, deferred;
    thread_local std::vector<std::size_t> pending_ends;
    pending_points.clear();
    pending_entries.clear();
    pending_ends.clear();
    auto defer = [&](const double* S, int32_t first_entry) {
        const std::size_t before = pending_entries.size();
        if (first_entry >= 0) pending_entries.push_back(first_entry);
        pending_entries.insert(pending_entries.end(), deferred.begin(), deferred.end());
        if (pending_entries.size() == before) return;
        pending_points.insert(pending_points.end(), S, S + 3);
        pending_ends.push_back(pending_entries.size());
    };
    auto pending_inside = [&]() {
        std::size_t from = 0;
        for (std::size_t k = 0; k < pending_ends.size(); ++k) {
            const double* P = &pending_points[3 * k];
            for (std::size_t j = from; j < pending_ends[k]; ++j) {
                const int32_t e = pending_entries[j];
                const gco_edge* edge = entry_edge(v, e);
                double foot[3], t = 0, d = 0;
                interval iv;
                if (edge != nullptr && distance_to_edge_curve(block, edge->curvid, P, foot, &t, &d) == 0 &&
                    edge_interval(v, v.face->edgeptr[e], &iv) && iv.inside(t))
                    return true;
            }
            from = pending_ends[k];
        }
        return false;
    };
    // A failure, unless a pending check makes the face no sliver first.
    auto fail = [&]() {
        if (!pending_inside()) return -1;
        *width = none;
        return 0;
    };
    for (int32_t round = 0; round < outer; ++round) {
        if (!edge_sample_set_of(v, f, sample_use::sliver, samples)) return fail();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double* S = samples.at(i);
            if (S == nullptr) return fail();
            const gco_edge* eo = entry_edge(v, o);
            if (eo == nullptr) return fail();
            interval iv;
            const bool has_interval = edge_interval(v, v.face->edgeptr[o], &iv);
            if (has_interval && costly_foot(v, eo->curvid) && beyond_reach(v, eo->curvid, iv.lo(), iv.hi(), S, tol)) {
                // The edge across cannot be within tol: whether its foot lies
                // inside or not, only an edge within tol keeps the face a
                // sliver, and otherwise the face is none if that foot or one
                // on another edge lies inside.
                double nd = 100000.0;
                int32_t other = -1;
                deferred.clear();
                if (walk_loop_edges(block, face_id, f, 0, o, S, marks, tol, walk_mode::near_deferring, &nd, &other,
                                    &deferred) == 1) {
                    if (nd > tol) {
                        *width = none;
                        return 0;
                    }
                    result = std::max(result, nd);
                    o = other;
                    measured = true;
                } else {
                    defer(S, o);
                }
                continue;
            }
            double foot[3], t = 0, d = 0;
            const bool ok = distance_to_edge_curve(block, eo->curvid, S, foot, &t, &d) == 0 && has_interval &&
                            iv.inside(t);
            if (ok) {
                if (d > tol) {
                    // Only an edge within tol keeps the face a sliver: the
                    // others need not be projected.
                    double nd = d;
                    int32_t other = -1;
                    if (walk_loop_edges(block, face_id, f, 0, o, S, marks, tol, walk_mode::near_only, &nd, &other) ==
                        1) {
                        o = other;
                        d = nd;
                    }
                }
                result = std::max(result, d);
                if (d > tol) {
                    *width = none;
                    return 0;
                }
                measured = true;
            } else {
                // Whether an edge is found matters here; once one is, only
                // one within tol does.
                double nd = 100000.0;
                int32_t other = -1;
                deferred.clear();
                if (walk_loop_edges(block, face_id, f, 0, o, S, marks, tol, walk_mode::near_deferring, &nd, &other,
                                    &deferred) == 1) {
                    result = std::max(result, nd);
                    if (nd > tol) {
                        *width = none;
                        return 0;
                    }
                    o = other;
                    measured = true;
                } else {
                    defer(S, -1);
                }
            }
        }
        // On to the next unmarked entry of the loop.
        bool moved = false, met = false;
        int32_t g = f;
        for (int32_t tries = 0; tries < outer; ++tries) {
            int32_t next = -1;
            if (check_solid_face_links(v.face, g, 0, first, last, &next) != 0) break;
            g = next;
            if (g == o) {
                met = true;
                break;
            }
            if (!marks[g]) {
                moved = true;
                break;
            }
        }
        if (met || !moved) break;
        f = g;
    }
    *width = measured && !pending_inside() ? result : none;
    return 0;
}

// ---- Edge-edge width ------------------------------------------------------------

int face_edge_edge_width(gco_block* block, int32_t face_id, int32_t entry, double tol, double* width) {
    if (width == nullptr) return -1;
    if (entry < 0) {
        *width = 0.0;
        return 0;
    }
    face_view v;
    if (!open_face(block, face_id, &v)) return -1;
    const gco_edge* edge = entry_edge(v, entry);
    if (edge == nullptr) return -1;
    const int32_t edge_id = v.face->edgeptr[entry];
    // Work arrays kept with the thread: the analysis asks for every entry of
    // every face. Each is written before it is read.
    thread_local edge_sample_set samples;
    thread_local std::vector<double> dn, feet;
    if (!edge_sample_set_of(v, entry, sample_use::edge_edge, samples)) return -1;
    const std::size_t n = samples.size();
    const double none = 2.0 * tol;
    double best = none;
    dn.resize(n);
    feet.resize(3 * n);
    for (int end = 0; end < 2; ++end) {
        int32_t other = -1;
        if (find_edge_vertex_index(v.slots, face_id, edge_id, edge->vertid[end], &other) != 0 || other == edge_id ||
            other <= 0 || other >= v.num_ents || slot_entity_type(v.slots, other) != GCO_EDGE)
            continue;
        const auto* neighbour = static_cast<const gco_edge*>(v.slots[other].entity);
        interval iv;
        if (neighbour == nullptr || !edge_interval(v, other, &iv)) continue;
        const double widen = 0.001 * (iv.hi() - iv.lo());
        double value = 0.0;
        bool inside = false, bad = false;
        for (std::size_t i = 0; i < n && !bad; ++i) {
            const double* S = samples.at(i);
            if (S == nullptr) return -1;
            // A sample that cannot come within tol of the neighbour's curve
            // over the widened interval makes the pair no narrow one, as
            // its projection would.
            if (beyond_reach(v, neighbour->curvid, iv.lo() - widen, iv.hi() + widen, S, tol)) {
                bad = true;
                break;
            }
            double t = 0, d = 0;
            if (curve_foot(v.slots, neighbour->curvid, S, &feet[3 * i], &t, &d) != 0 ||
                d > tol || t < iv.lo() - widen || t > iv.hi() + widen) {
                bad = true;
                break;
            }
            dn[i] = d;
            value = std::max(value, d);
            if (iv.inside(t)) inside = true;
        }
        if (bad || !inside) continue;
        if (value < tol) {
            // Another edge lying between the two makes them no narrow pair.
            bool between = false;
            for (int32_t k = 0; k < v.entries && !between; ++k) {
                if (k == entry) continue;
                const gco_edge* e3 = entry_edge(v, k);
                const int32_t id3 = v.face->edgeptr[k];
                if (e3 == nullptr || id3 == other || id3 == edge_id) continue;
                interval iv3;
                if (!edge_interval(v, id3, &iv3)) continue;
                for (std::size_t i = 0; i < n; ++i) {
                    const double* S = samples.at(i);
                    if (S == nullptr) return -1;
                    double foot[3], t = 0, d = 0;
                    if (curve_foot(v.slots, e3->curvid, S, foot, &t, &d) != 0) continue;
                    if (iv3.within(t) && d < dn[i] && dist3(foot, &feet[3 * i]) < dn[i]) {
                        between = true;
                        break;
                    }
                }
            }
            if (between) continue;
        }
        best = std::min(best, value);
    }
    *width = best;
    return 0;
}

// ---- Split domains ------------------------------------------------------------

void release_split_check_data(gco_face* face, std::vector<int32_t>& work, int generated) {
    std::vector<int32_t>().swap(work);
    if (!generated || face == nullptr || face->curvelist == nullptr) return;
    const int n = face_entry_count(face);
    for (int k = 0; k < n; ++k)
        if (face->curvelist[k] != nullptr) free_pcurve(&face->curvelist[k]);
}

namespace {

// uv point of a pcurve end: its first or last control point plus origin.
void uv_end(const gco_pcurve* c, bool last, double uv[2]) {
    const int32_t i = last ? c->npoints - 1 : 0;
    uv[0] = c->points[4 * static_cast<std::size_t>(i)] + c->origin[0];
    uv[1] = c->points[4 * static_cast<std::size_t>(i) + 1] + c->origin[1];
}

struct part_area {
    double area = 0.0;
    int32_t first_id = -1;
    double start[2] = {0, 0}, end[2] = {0, 0};
};

// Signed area of the entries of the outer loop from position `from`, count
// entries on (cyclically), along axis (1 u, 2 v) with sign.
part_area loop_part_area(gco_face* face, int32_t outer, int32_t from, int32_t count, int32_t axis, double sign) {
    part_area r;
    bool any = false;
    double prev[2] = {0, 0};
    auto join = [&](const double a[2], const double b[2]) {  // straight piece from a to b
        return axis == 2 ? (b[1] - a[1]) * (b[0] + a[0]) : (b[1] + a[1]) * (b[0] - a[0]);
    };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = (from + i) % outer;
        gco_pcurve* c = face->curvelist != nullptr ? face->curvelist[e] : nullptr;
        if (c == nullptr || c->points == nullptr || c->npoints < 1) continue;
        double value = 0.0;
        if (pcurve_signed_area(c, axis, &value) == 0) r.area += sign * value;
        double s[2], t[2];
        uv_end(c, false, s);
        uv_end(c, true, t);
        if (!any) {
            r.first_id = face->edgeptr[e];
            r.start[0] = s[0];
            r.start[1] = s[1];
            any = true;
        } else {
            r.area += sign * join(prev, s);
        }
        prev[0] = t[0];
        prev[1] = t[1];
    }
    if (any) {
        r.area += sign * join(prev, r.start);
        r.end[0] = prev[0];
        r.end[1] = prev[1];
    }
    return r;
}

}  // namespace

int face_split_domains_check(gco_block* block, int32_t face_id, int32_t* second, int32_t* first, int32_t* vertex) {
    face_view v;
    if (second == nullptr || first == nullptr || vertex == nullptr || !open_face(block, face_id, &v)) return -1;
    if (v.face->ndom < 1) return 0;
    const int32_t outer = v.face->nedges[0];
    if (outer <= 1) return 0;
    // Edge entries of the outer loop with their loop-start vertices.
    std::vector<int32_t> listed;
    std::vector<int32_t> vertices;
    for (int32_t k = 0; k < outer; ++k) {
        const gco_edge* e = entry_edge(v, k);
        if (e == nullptr) continue;
        listed.push_back(k);
        vertices.push_back(loop_start_vertex(v, k, e));
    }
    bool prepared = false, generated = false;
    int32_t cu = 0, cv = 0, axis = 1;
    double sign = 1.0, range[4] = {0, 0, 0, 0};
    int result = 0;
    const std::size_t m = listed.size();
    for (std::size_t ci = 1; ci < m && result == 0; ++ci) {
        for (std::size_t li = 0; li < ci && result == 0; ++li) {
            if (vertices[ci] != vertices[li]) continue;
            const int32_t c = listed[ci], l = listed[li];
            const int32_t before_c = listed[ci - 1], before_l = listed[li == 0 ? m - 1 : li - 1];
            const int32_t id_c = v.face->edgeptr[c], id_l = v.face->edgeptr[l];
            const int32_t id_bc = v.face->edgeptr[before_c], id_bl = v.face->edgeptr[before_l];
            if (id_bc == id_bl || id_bc == id_l || id_bl == id_c || id_l == id_c) continue;
            if (!prepared) {
                prepared = true;
                bool has_uv = v.face->curvelist != nullptr;
                if (has_uv) {
                    has_uv = false;
                    for (int32_t k = 0; k < v.entries; ++k)
                        if (v.face->curvelist[k] != nullptr) has_uv = true;
                }
                if (!has_uv) {
                    if (generate_face_loops(v.slots, face_id) != 0) {
                        generated = true;
                        result = -1;
                        break;
                    }
                    generated = true;
                }
                if (check_surface_closed(v.slots, v.face->surfid, &cu, &cv, range) != 0) {
                    result = -1;
                    break;
                }
                int32_t pu = 0, pv = 0;
                double prange[4] = {range[0], range[1], range[2], range[3]};
                surface_param_range(v.slots, v.face->surfid, &pu, &pv, prange);
                if (cu == 1 || cv == 1) {
                    if (align_loop_uv_periods(v.face, 0, cu, cv, pu, pv, range) == 2) {
                        axis = 2;
                        sign = -1.0;
                    }
                }
            }
            // The first part runs from l up to the entry before c, the second
            // from c round to the entry before l.
            const part_area one = loop_part_area(v.face, outer, l, c - l, axis, sign);
            const part_area two = loop_part_area(v.face, outer, c, outer - (c - l), axis, sign);
            auto wraps = [&](const part_area& p) {
                return (cu == 1 && std::fabs(p.start[0] - p.end[0]) > 0.5 * (range[2] - range[0])) ||
                       (cv == 1 && std::fabs(p.start[1] - p.end[1]) > 0.5 * (range[3] - range[1]));
            };
            if (one.first_id < 0 || two.first_id < 0) continue;
            const bool w1 = wraps(one), w2 = wraps(two);
            const bool split = (w2 && one.area < 0) || (w1 && two.area < 0) ||
                               (!w1 && !w2 && ((one.area > 0 && two.area > 0) || (one.area < 0 && two.area < 0)));
            if (split) {
                *second = id_c;
                *first = id_l;
                *vertex = vertices[ci];
                result = 1;
            }
        }
    }
    release_split_check_data(v.face, listed, generated ? 1 : 0);
    return result;
}

// ---- Face pass and width clean-up ------------------------------------------

int check_face_tolerances(gco_block* block, int32_t face_id, double a, double b, double c,
                          curve_hull_tree* const* trees, int32_t tree_count, std::vector<double>& values) {
    face_view v;
    if (!open_face(block, face_id, &v)) {
        log_debug("check_face_tolerances : entity %d is no readable face - not checked\n", face_id);
        return -1;
    }
    const int32_t n = v.entries;
    if (static_cast<int32_t>(values.size()) < n) values.resize(n);
    int status = 0;

    // Corner angles.
    bool any_open = false;
    for (int32_t k = 0; k < n; ++k) {
        double angle = kNoCornerAngle;
        int32_t open = 0;
        if (v.face->edgeptr[k] < 1 || face_edge_corner_angle(block, face_id, k, a, &angle, &open) != 0)
            angle = kNoCornerAngle;
        if (open) any_open = true;
        values[k] = angle;
    }
    if (n > 0) attach_double_attribute(v.slots, face_id, kFaceEdgeAnglesKey, "FACE_EDGE_ANGLES", n, values.data());

    // Sliver width.
    double h = 2.0 * a;
    const double E = 1.0001 * a;
    if (a > 0) {
        int32_t sharpest = -1;
        double B = kPi;
        for (int32_t k = 0; k < n; ++k)
            if (values[k] > 0 && values[k] < B) {
                B = values[k];
                sharpest = k;
            }
        if (!any_open) {
            double H = 0;
            if (sharpest >= 0 && B < kPi / 4 && v.face->edgeptr[sharpest] > 0 &&
                face_sliver_width(block, face_id, sharpest, a, &H) == 0) {
                h = H <= 1.1 * a ? std::max(H, 0.0) : 2.0 * a;
            } else {
                h = 0.0;
                for (int32_t k = 0; k < n; ++k) {
                    if (v.face->edgeptr[k] <= 0) continue;
                    double w = 0;
                    if (face_sliver_width(block, face_id, k, a, &w) != 0) continue;
                    if (w > 1.1 * a) {
                        h = 2.0 * a;
                        break;
                    }
                    h = std::max(h, w);
                }
            }
        }
        if (h < E) attach_double_attribute(v.slots, face_id, kFaceSliverWidthKey, "FACE_SLIVER_WIDTH", 1, &h);
    }
    // A tolerance a that is not above 0 switches the sliver check off: the
    // face then counts as no sliver.
    const bool sliver = a > 0 && !(h > E);

    if (b > 0 && !sliver && n > 0) {
        bool narrow = false;
        for (int32_t k = 0; k < n; ++k) {
            double w = 2.0 * b;
            if (v.face->edgeptr[k] > 0 && face_edge_edge_width(block, face_id, k, b, &w) != 0) w = 2.0 * b;
            if (!(w < b)) w = 2.0 * b;
            if (w < b) narrow = true;
            values[k] = w;
        }
        if (narrow)
            attach_double_attribute(v.slots, face_id, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", n, values.data());
    }

    if (c > 0 && !sliver) {
        if (trees != nullptr) face_self_intersection_check(block, face_id, trees, tree_count, c);
        int32_t second = 0, first = 0, vertex = 0;
        const int r = face_split_domains_check(block, face_id, &second, &first, &vertex);
        if (r == 1) {
            const double row[3] = {static_cast<double>(second), static_cast<double>(first),
                                   static_cast<double>(vertex)};
            attach_double_attribute(v.slots, face_id, kFaceSplitDomainsKey, "FACE_SPLIT_DOMAINS", 3, row);
        } else if (r < 0) {
            status = -1;
        }
    }
    return status;
}

namespace {

bool remove_first_row(gco_data* slots, int32_t id, int key) {
    int index = -1;
    return find_attribute_by_key(slots, id, key, &index) == 0 && delete_attribute(slots, id, index) == 0;
}

// Removes the first row of key whose first or second value names one of
// the curves. 1 removed, 0 none named, -1 named but not removed.
int remove_row_naming(gco_data* slots, int32_t face_id, int key, const int32_t curves[3], bool* present) {
    int i = -1;
    *present = false;
    while (find_next_attribute_by_key(slots, face_id, key, &i) == 0) {
        *present = true;
        double v[2] = {0, 0};
        int count = 0;
        if (get_attribute_value_count(slots, face_id, i, &count) != 0 || count < 2) continue;
        std::vector<double> all(count);
        int room = count;
        if (get_attribute_doubles(slots, face_id, i, &room, all.data()) != 0) continue;
        v[0] = all[0];
        v[1] = all[1];
        for (int c = 0; c < 3; ++c) {
            if (static_cast<int32_t>(v[0]) == curves[c] || static_cast<int32_t>(v[1]) == curves[c])
                return delete_attribute(slots, face_id, i) == 0 ? 1 : -1;
        }
    }
    return 0;
}

}  // namespace

int prune_face_width_attributes(gco_block* block, int32_t face_id, double a) {
    face_view v;
    if (!open_face(block, face_id, &v)) return 0;
    gco_data* slots = v.slots;
    const double x = a;
    int index = -1;
    if (find_attribute_by_key(slots, face_id, kFaceSliverWidthKey, &index) == 0) {
        for (int round = 0; round < 100; ++round) {
            bool removed = false;
            removed |= remove_first_row(slots, face_id, kFaceSelfIntersectKey);
            removed |= remove_first_row(slots, face_id, kFaceMinWidthKey);
            removed |= remove_first_row(slots, face_id, kFaceEdgeEdgeWidthKey);
            if (!removed) break;
        }
    }
    const int32_t n = v.entries;
    auto narrow = [&](double value) { return value > 1e-5 * x && value < 1.01 * x; };
    for (int pass = 0; pass < 50; ++pass) {
        bool changed = false, removed_in_pass = false;
        int row = -1, count = 0;
        if (find_attribute_by_key(slots, face_id, kFaceEdgeEdgeWidthKey, &row) != 0) return 0;
        if (get_attribute_value_count(slots, face_id, row, &count) != 0 || count < 1) return 0;
        std::vector<double> w(count);
        int room = count;
        if (get_attribute_doubles(slots, face_id, row, &room, w.data()) != 0) return 0;
        for (int32_t l = 0; l < count; ++l) {
            if (!narrow(w[l]) || l >= n) continue;
            const gco_edge* edge = entry_edge(v, l);
            if (edge == nullptr) continue;
            const int32_t edge_id = v.face->edgeptr[l];
            int32_t curves[3] = {edge->curvid, -10, -10};
            for (int end = 0; end < 2; ++end) {
                int32_t other = -1;
                if (find_edge_vertex_index(slots, face_id, edge_id, edge->vertid[end], &other) == 0 && other > 0 &&
                    other < v.num_ents && slot_entity_type(slots, other) == GCO_EDGE)
                    curves[1 + end] = static_cast<const gco_edge*>(slots[other].entity)->curvid;
            }
            bool handled = false, present = false;
            const int r = remove_row_naming(slots, face_id, kFaceMinWidthKey, curves, &present);
            if (r != 0) {
                handled = true;
                if (r == 1) changed = removed_in_pass = true;
            } else if (!removed_in_pass) {
                const int s = remove_row_naming(slots, face_id, kFaceSelfIntersectKey, curves, &present);
                if (s != 0) {
                    handled = true;
                    if (s == 1) changed = removed_in_pass = true;
                }
            }
            double length[1] = {0};
            int length_row = -1, length_room = 1;
            if (find_attribute_by_key(slots, edge_id, kEdgeCurveLengthKey, &length_row) == 0 &&
                get_attribute_doubles(slots, edge_id, length_row, &length_room, length) == 0 && length[0] < 1.01 * x) {
                // A short edge explains the narrow value.
                w[l] = 10.0 * x;
                bool left = false;
                for (int32_t i = 0; i < count && i < n; ++i)
                    if (narrow(w[i])) left = true;
                // Rows removed above moved the later ones down: find it again.
                if (find_attribute_by_key(slots, face_id, kFaceEdgeEdgeWidthKey, &row) != 0) return 0;
                if (left) {
                    set_attribute_doubles(slots, face_id, row, count, w.data());
                    if (handled) break;
                    continue;
                }
                if (delete_attribute(slots, face_id, row) == 0) changed = true;
                break;
            }
            if (handled) break;
        }
        if (!changed) break;
    }
    return 0;
}
