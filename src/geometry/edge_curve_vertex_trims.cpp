// Retrims of an edge curve to its vertices by the curve's kind.
#include "geometry/edge_curve_vertex_trims.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

template <typename T>
T* live_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (slots == nullptr || id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The edge, its two vertices and its curve of the given type, or false.
struct EdgeParts {
    gco_edge* edge = nullptr;
    gco_vertex* start = nullptr;
    gco_vertex* end = nullptr;
    int32_t curve = 0;
};

bool edge_parts(gco_data* slots, int32_t num_ents, int32_t edge_id, int type, EdgeParts* out) {
    out->edge = live_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
    if (out->edge == nullptr) return false;
    out->start = live_object<gco_vertex>(slots, num_ents, out->edge->vertid[0], GCO_VERTEX);
    out->end = live_object<gco_vertex>(slots, num_ents, out->edge->vertid[1], GCO_VERTEX);
    out->curve = out->edge->curvid;
    return out->start != nullptr && out->end != nullptr &&
           live_object<void>(slots, num_ents, out->curve, type) != nullptr;
}

double gap(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The pcurve's knots in the stored form (npoints + degree - 1 values, each end
// value degree times), the implied clamped ones when it has no knot array.
bool pcurve_knots(const gco_pcurve* c, std::vector<double>* knots) {
    if (c == nullptr || c->degree < 1 || c->npoints < c->degree + 1 || c->points == nullptr) return false;
    const int n = c->npoints + c->degree - 1;
    knots->assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (c->knots != nullptr) {
            (*knots)[static_cast<size_t>(i)] = c->knots[i];
        } else {
            const int k = i - c->degree + 1;
            (*knots)[static_cast<size_t>(i)] = k < 0 ? 0.0 : (k > c->npoints - c->degree ? c->npoints - c->degree : k);
        }
        if (!std::isfinite((*knots)[static_cast<size_t>(i)])) return false;
        if (i > 0 && (*knots)[static_cast<size_t>(i)] < (*knots)[static_cast<size_t>(i - 1)]) return false;
    }
    return knots->back() > knots->front();
}

// Whether the whole pcurve (its trim set aside) is closed, with its range.
bool whole_pcurve_closed(gco_data* slot, double range[2]) {
    gco_pcurve* pc = static_cast<gco_pcurve*>(slot->entity);
    const int16_t flag = pc->trim_flag;
    const double extents[2] = {pc->extents[0], pc->extents[1]};
    pc->trim_flag = 0;
    int32_t closed = 0;
    const int status = check_curve_closed(slot, &closed, range);
    pc->trim_flag = flag;
    pc->extents[0] = extents[0];
    pc->extents[1] = extents[1];
    return status == 0 && closed == 1;
}

const char* const kIncorrectOrder = "Error in vertex trimming points on edge bcurve - incorrect order\n";

// Replaces the closed pcurve in slot C by the curve joined with itself and
// trimmed to [f, e]; *f and *e become the new curve's extents. -1 (the slot
// unchanged) when the join or the trim fails.
int cycle_closed_pcurve(gco_data* slots, int32_t C, double* f, double* e) {
    gco_pcurve* old = static_cast<gco_pcurve*>(slots[C].entity);
    gco_pcurve* twice = nullptr;
    if (join_pcurves(old, old, &twice) != 0 || twice == nullptr) return -1;
    twice->extents[0] = *f;
    twice->extents[1] = *e;
    twice->trim_flag = 1;
    if (trim_pcurve(&twice) != 0 || get_pcurve_extents(twice, f, e) != 0) {
        free_pcurve(&twice);
        return -1;
    }
    free_pcurve(&old);
    slots[C].entity = twice;
    return 0;
}

}  // namespace

int trim_conic_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id) {
    EdgeParts p;
    if (!edge_parts(slots, num_ents, edge_id, GCO_CONIC, &p)) return -1;
    gco_conic* conic = static_cast<gco_conic*>(slots[p.curve].entity);
    double foot[3], a = 0.0, b = 0.0, dist = 0.0;
    if (conic_closest_param(conic, p.start->org, foot, &a, &dist) != 0) return -1;
    if (conic_closest_param(conic, p.end->org, foot, &b, &dist) != 0) {
        log_error("Error in location of vertex trimming point on edge conic\n");
        return -1;
    }
    int32_t closed = 0;
    double range[2] = {0.0, 0.0};
    const bool full_turn = check_conic_closed(conic, &closed, range) == 0 && closed == 1;
    // One vertex round the whole curve: only an edge that starts and ends at
    // one vertex, or one on a full turn, goes round. Two vertices at one
    // point of a part arc keep the empty interval between them, so that a
    // collapsed edge stays short.
    const bool round = p.edge->vertid[0] == p.edge->vertid[1] || full_turn;
    if (a > b - 1e-7 && round && (gap(p.start->org, p.end->org) < 1e-5 || (b - a) * conic->hmajor < 1e-7)) {
        b += kTwoPi;
    } else if (a > b - 1e-9 && full_turn) {
        // A full turn keeps its ends in order across the seam.
        if (a < range[1]) {
            b += kTwoPi;
        } else {
            a -= kTwoPi;
        }
    }
    conic->start_angle = a;
    conic->end_angle = b;
    return 0;
}

int trim_string_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id) {
    EdgeParts p;
    if (!edge_parts(slots, num_ents, edge_id, GCO_STRING, &p)) return -1;
    gco_string* s = static_cast<gco_string*>(slots[p.curve].entity);
    if (s->num_sections <= 0 || s->sections == nullptr) return -1;
    gco_string_section& first = s->sections[0];
    gco_string_section& last = s->sections[s->num_sections - 1];
    if (first.num_points <= 0 || first.points == nullptr || last.num_points <= 0 || last.points == nullptr) return -1;
    double fs[3], fe[3], t = 0.0, dist = 0.0;
    if (string_closest_param(s, p.start->org, fs, &t, &dist) != 0 ||
        string_closest_param(s, p.end->org, fe, &t, &dist) != 0)
        return -1;
    for (int c = 0; c < 3; ++c) {
        first.points[c] = fs[c];
        last.points[3 * (last.num_points - 1) + c] = fe[c];
    }
    return 0;
}

int trim_pcurve_edge_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id) {
    EdgeParts p;
    if (!edge_parts(slots, num_ents, edge_id, GCO_PCURVE, &p)) return -1;
    const int32_t C = p.curve;
    gco_pcurve* pc = static_cast<gco_pcurve*>(slots[C].entity);
    std::vector<double> k;
    if (!pcurve_knots(pc, &k)) return -1;
    double foot[3], f = 0.0, e = 0.0, dist = 0.0;
    if (project_point_to_gco_curve(slots, C, p.start->org, foot, &f, &dist) != 0 ||
        project_point_to_gco_curve(slots, C, p.end->org, foot, &e, &dist) != 0)
        return -1;
    if (!std::isfinite(f) || !std::isfinite(e)) return -1;

    // Parameter tolerances for lengths of 1e-4 (d) and 0.001 (l), from the
    // first knot span over the first leg of the polygon.
    const int deg = pc->degree;
    const double span = k[static_cast<size_t>(deg)] - k[0];
    const double L = gap(pc->points, pc->points + 4);
    double d = 1e-5;
    if (span > 1e-4) {
        if (L > 1e-4) d = std::fmin(0.001, span * 1e-4 / (deg * L));
    } else {
        const double range = k.back() - k[0];
        if (range > 1e-13 && range < 1e-4) d = 0.1 * range;
    }
    const double l = span > 1e-4 && L > 1e-4 ? span * 0.001 / (deg * L) : 0.001;

    if (f > e - 1e-4 * d) {
        double r[2] = {0.0, 0.0};
        if (!whole_pcurve_closed(&slots[C], r)) {
            log_error("%s", kIncorrectOrder);
            return -1;
        }
        const double P = r[1] - r[0];
        bool cycle = true;
        if (std::fabs(f - e) < d) {
            if (std::fabs(f - r[0]) < d || std::fabs(f - r[1]) < d) {
                f = r[0];
                e = r[1];
                cycle = false;
            } else {
                if (f < r[0]) f += P;
                if (f > r[1]) f -= P;
                e = f + P;
            }
        } else {
            log_error("%s", kIncorrectOrder);
            double s0 = 0.0, s1 = 0.0;
            if (get_pcurve_extents(pc, &s0, &s1) != 0) return -1;
            e += s1 - s0;
        }
        if (cycle) {
            if (cycle_closed_pcurve(slots, C, &f, &e) != 0) {
                log_error("%s", kIncorrectOrder);
                return -1;
            }
            pc = static_cast<gco_pcurve*>(slots[C].entity);
            if (!pcurve_knots(pc, &k)) return -1;
            log_error("Error in vertex trimming points on edge bcurve\n");
            log_warn("Closed curve found - curve will be cycled and trimmed - WARNING only\n");
        }
    }

    if (std::fabs(f - k[0]) < d && std::fabs(e - k.back()) < d) return 0;
    if (pc->trim_flag != 0 && std::fabs(f - pc->extents[0]) < d && std::fabs(e - pc->extents[1]) < d) return 0;

    const double k0 = k[0], k1 = k.back();
    if (f < k0 - l || e > k1 + l) {
        log_error("Error in vertex trimming points on edge bcurve - not on curve\n");
        if (f < k0 - 10 * l || e > k1 + 10 * l) {
            const double A = 0.1 * (k1 - k0);
            if (f < k0 - 2 * A || e > k1 + 2 * A) return -1;
            if (f < k0 - A || e > k1 + A) {
                log_warn("   ... continuing to process - VERY SEVERE WARNING!!\n");
            } else {
                log_warn("   ... continuing to process - SEVERE WARNING\n");
            }
        } else {
            log_warn("   ... continuing to process - WARNING only\n");
        }
        // Only the vertex beyond the range is clamped; the other keeps its place.
        if (f < k0) f = k0;
        if (e > k1) e = k1;
    }
    // The extents are applied as every retrim of an edge curve applies them
    // (the curve cut down to [f, e] by knot insertion).
    return set_gco_curve_extents(slots, C, f, e);
}
