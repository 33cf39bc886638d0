// Edge spikes and edge-edge width (see edge_spikes.h).
//
// Divisions: helpers; fix_edge_spike; fix_face_all_edge_edge_width;
// delete_attributes_by_key.
#include "repair/small_features/edge_spikes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "geometry/topology_lists.h"
#include "facet/degenerate_surfaces.h"
#include "repair/face_checks.h"
#include "repair/fixups/face_loop_spikes.h"

namespace {

// ---- Helpers ----------------------------------------------------------------------------

gco_face* spike_face(gco_block* block, int32_t id) {
    // Valid ids run from 1 to num_ents - 1, and the slot is looked up as a face, so callers test
    // one null pointer instead of repeating the range checks.
    if (!block || !block->gco_data || id <= 0 || id >= block->num_ents) return nullptr;
    return slot_object<gco_face>(block->gco_data, id, GCO_FACE);
}

gco_edge* spike_edge(gco_block* block, int32_t id) {
    if (!block || !block->gco_data || id <= 0 || id >= block->num_ents) return nullptr;
    return slot_object<gco_edge>(block->gco_data, id, GCO_EDGE);
}

const double* spike_vertex_point(gco_block* block, int32_t id) {
    // The result points at the vertex's own coordinates and is not a copy, so it should not be
    // kept across an operation that changes the topology.
    if (!block || !block->gco_data || id <= 0 || id >= block->num_ents) return nullptr;
    const auto* v = slot_object<gco_vertex>(block->gco_data, id, GCO_VERTEX);
    return v ? v->org : nullptr;
}

double spike_distance(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The number of samples of a spike edge's curve over a parameter range.
int32_t spike_sample_count(gco_data* slots, int32_t curve, double range) {
    constexpr int32_t kMostSamples = 10000;
    switch (slot_entity_type(slots, curve)) {
        case GCO_CONIC: {
            // About five samples per unit of parameter: a range of 6.28 gives 33.4, cut to 33. The
            // range may be negative for a reversed use, hence fabs.
            const double n = 5.0 * std::fabs(range) + 2.0;
            // Written as a negation so that a NaN count also takes the cap, before the cast to
            // int32_t that could not represent it.
            if (!(n < kMostSamples)) return kMostSamples;
            return std::max(2, static_cast<int32_t>(n));
        }
        case GCO_STRING: return 5;
        case GCO_PCURVE: {
            const auto* pc = static_cast<const gco_pcurve*>(slots[curve].entity);
            // At least two samples, because the caller divides by the count less one.
            return std::min(kMostSamples, std::max(2, pc->npoints + 3));
        }
        default: return 10;
    }
}

// How the samples of a spike lie against a neighbour's curve: held when
// every sample projects within the neighbour's range (widened by 0.1 % of
// it) no farther than the tolerance; inside when some projects inside the
// range itself.
struct spike_side {
    bool held = false;
    bool inside = false;
};

spike_side spike_side_test(gco_block* block, int32_t neighbour, const std::vector<double>& points, double x) {
    spike_side out;
    const gco_edge* n = spike_edge(block, neighbour);
    double t[2] = {0.0, 0.0};
    // A missing edge or unreadable range returns held false, so that neighbour is treated as one
    // the spike does not run along.
    if (!n || edge_curve_end_data(block->gco_data, neighbour, t) != 0) return out;
    const double a = std::fmin(t[0], t[1]), b = std::fmax(t[0], t[1]);
    // With a range of 0 to 10 the margin is 0.01: a sample projecting to -0.005 still counts as
    // held but does not set inside.
    const double margin = 0.001 * (b - a);
    out.held = true;
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
        double foot[3], param = 0.0, dist = 0.0;
        // The first sample that fails ends the test. The negated comparisons make a NaN parameter
        // or distance fail as well.
        if (project_point_to_gco_curve(block->gco_data, n->curvid, &points[i], foot, &param, &dist) != 0 ||
            !(param >= a - margin && param <= b + margin) || !(dist <= x)) {
            out.held = false;
            return out;
        }
        if (param >= a && param <= b) out.inside = true;
    }
    return out;
}

}  // namespace

// ---- fix_edge_spike ---------------------------------------------------------------------

int fix_edge_spike(gco_block* block, int32_t face_id, int32_t k, double tolerance) {
    const double x = tolerance;
    gco_face* face = spike_face(block, face_id);
    const int total = face ? face_entry_count(face) : -1;
    // A missing face gives total -1, and k is checked against the total before it indexes edgeptr
    // and direction.
    if (!face || k < 0 || k >= total) return -1;
    const int32_t S = face->edgeptr[k];
    const gco_edge* spike = spike_edge(block, S);
    if (!spike) return -1;
    gco_data* slots = block->gco_data;
    // The sign of the direction tells whether the use runs from vertid[0] to vertid[1] or back;
    // start, end and parameter range below all follow it.
    const int32_t s = face->direction[k];

    // 1. The neighbours where the use starts (N1) and where it ends (N2).
    const int32_t start_vertex = s > 0 ? spike->vertid[0] : spike->vertid[1];
    const int32_t end_vertex = s > 0 ? spike->vertid[1] : spike->vertid[0];
    int32_t n1 = -1, n2 = -1;
    if (find_edge_vertex_index(slots, face_id, S, start_vertex, &n1) != 0 ||
        find_edge_vertex_index(slots, face_id, S, end_vertex, &n2) != 0)
        return -1;

    // 2. Samples along the use, 0.1 % of the range clear of each end.
    double t[2] = {0.0, 0.0};
    if (edge_curve_end_data(slots, S, t) != 0) return -1;
    const double t0 = s > 0 ? t[0] : t[1], t1 = s > 0 ? t[1] : t[0];
    // D is negative when the use runs against the curve's parameter; the sampling formula works
    // for either sign, so the points stay in use order.
    const double D = t1 - t0;
    const int32_t m = spike_sample_count(slots, spike->curvid, D);
    std::vector<double> params(static_cast<std::size_t>(m)), points(3 * static_cast<std::size_t>(m));
    // For t0 = 0, D = 10 and m = 5 the parameters are 0.01, 2.505, 5, 7.495 and 9.99. Staying
    // clear of the ends keeps the shared vertex itself out of the samples.
    for (int32_t i = 0; i < m; ++i) params[i] = t0 + 0.001 * D + i * (D - 0.002 * D) / (m - 1);
    if (eval_gco_curve(slots, spike->curvid, m, params.data(), 0, points.data()) != 0) return -1;

    // 3. A spike shorter than the tolerance is a short edge.
    double length = 0.0;
    // The sum of chords stands for the curve length, slightly under it since the end pieces are
    // left out.
    for (int32_t i = 1; i < m; ++i) length += spike_distance(&points[3 * (i - 1)], &points[3 * i]);
    if (length < x) return delete_short_edge(slots, block->num_ents, S, x);

    // 4, 5. The side the spike runs along.
    const spike_side first = spike_side_test(block, n1, points, x);
    int side = 0;   // -1 start side (N1), +1 end side (N2)
    // The start neighbour wins at once when samples fall inside its range; otherwise the end
    // neighbour is tested too.
    if (first.held && first.inside) {
        side = -1;
    } else {
        const spike_side second = spike_side_test(block, n2, points, x);
        // Here first has no sample inside its range, so when both are held only an inside hit on
        // N2 decides. A neighbour held alone is taken even without one.
        if (first.held && second.held) side = second.inside ? 1 : 0;
        else if (first.held) side = -1;
        else if (second.held) side = 1;
    }
    // No neighbour runs along the edge, so nothing is changed and the result is still 0.
    if (side == 0) return 0;

    // 6. The fix on that side.
    const int32_t N = side < 0 ? n1 : n2;
    const gco_edge* n_edge = spike_edge(block, N);
    int32_t n_loop = -1, n_in_loop = 0, n_position = -1;
    if (!n_edge || loop_find_edge(face, N, &n_loop, &n_in_loop, &n_position) != 0 || n_loop < 0) return -1;
    // n_position counts entries over all loops, like k, so it can index direction directly;
    // n_in_loop is not used further.
    const int32_t c = face->direction[n_position];
    // The tip is the spike's end away from the neighbour it runs along.
    const int32_t v_id = side < 0 ? end_vertex : start_vertex;
    // N's far end: where its use starts when it comes before the spike.
    const int32_t d_id = side < 0 ? (c > 0 ? n_edge->vertid[0] : n_edge->vertid[1])
                                  : (c > 0 ? n_edge->vertid[1] : n_edge->vertid[0]);
    // The vertex shared with N; touching records which end of N's edge it is, 0 or 1, whatever
    // direction N is used in.
    const int32_t touching_vertex = side < 0 ? start_vertex : end_vertex;
    int32_t touching = -1;
    if (n_edge->vertid[0] == touching_vertex) touching = 0;
    else if (n_edge->vertid[1] == touching_vertex) touching = 1;
    const double* V = spike_vertex_point(block, v_id);
    const double* Dp = spike_vertex_point(block, d_id);
    if (touching < 0 || !V || !Dp) return -1;

    const double tip_gap = spike_distance(V, Dp);
    bool tip_at_far_end = tip_gap < x;
    // Between x and 2x the gap alone does not decide: the tip may stand off the curve sideways
    // while its foot lies within x of the far end. With x = 0.01, a gap of 0.015 is settled by
    // projection and one of 0.02 goes to the fold.
    if (!tip_at_far_end && tip_gap < 2.0 * x) {
        double foot[3], param = 0.0, dist = 0.0;
        tip_at_far_end = project_point_to_gco_curve(slots, n_edge->curvid, V, foot, &param, &dist) == 0 &&
                         spike_distance(foot, Dp) < x;
    }
    if (tip_at_far_end) return remove_spike_edge_pair(slots, block->num_ents, face_id, k, N, n_position, touching);
    // Samples follow the use, so the tip is the last one when the spike starts at N1 and the first
    // one when it ends at N2.
    const int32_t tip_sample = side < 0 ? m - 1 : 0;
    return fold_spike_edge(slots, block->num_ents, face_id, k, N, side, n_loop, n_position, touching, tip_sample, m,
                           points.data());
}

// ---- fix_face_all_edge_edge_width -------------------------------------------------------

int fix_face_all_edge_edge_width(gco_block* block, int32_t face_id, int32_t n, double* values, double tolerance) {
    const double x = tolerance;
    if (!spike_face(block, face_id) || !values || n <= 0) {
        // Without usable values the face keeps no width row, so an old one is removed here too.
        delete_attributes_by_key(block, face_id, kFaceEdgeEdgeWidthKey);
        return 0;
    }
    // The caller's buffer holds n values: no more uses are ever read.
    const int32_t room = n;
    // Looked up afresh on each call, because a fix can change the number of uses or remove the
    // face, which then counts as 0.
    auto current_uses = [&]() -> int32_t {
        const gco_face* face = spike_face(block, face_id);
        const int count = face ? face_entry_count(face) : 0;
        return std::max(0, std::min(room, count));
    };
    n = std::min(n, current_uses());
    bool narrow = false;
    for (int32_t iteration = 0;; ++iteration) {
        bool fixed = false;
        for (int32_t k = 0; k < n; ++k) {
            // Negative and NaN widths are skipped. The limit is slightly above x: with x = 0.01 a
            // width of 0.010005 is still tried, though the re-measuring below keeps only widths
            // under 0.01.
            if (!(values[k] >= 0.0 && values[k] < 1.001 * x)) continue;
            const gco_face* face = spike_face(block, face_id);
            if (!face) break;
            // Edge and solid are read before the fix, since the entry may hold another edge or be
            // gone afterwards.
            const int32_t edge = face->edgeptr[k], solid = face->solid;
            log_info("#AMSG00 Face %d edge %d has edge-edge width value %f\n", face_id, edge, values[k]);
            if (fix_edge_spike(block, face_id, k, x) == 0) {
                log_info("#AMSG00 Solid %d Face %d Edge %d Edge Spike FIXED\n", solid, face_id, edge);
                fixed = true;
                // After a removal the entries no longer match values, so the scan stops and every
                // width is measured again before the next fix.
                n = current_uses();
                break;
            }
        }
        narrow = false;
        const gco_face* face = spike_face(block, face_id);
        if (!face) break;
        // A single remaining use has no other edge to be narrow against; narrow stays false and no
        // row is written.
        if (n != 1) {
            for (int32_t i = 0; i < n; ++i) {
                // Twice the tolerance marks a use with no narrow width, and it stays in place when
                // the use has no edge or the measurement fails.
                values[i] = 2.0 * x;
                double w = 0.0;
                if (face->edgeptr[i] > 0 && face_edge_edge_width(block, face_id, i, x, &w) == 0 && w < x) {
                    values[i] = w;
                    narrow = true;
                }
                face = spike_face(block, face_id);
            }
        }
        // Another pass needs a fix in this one and a narrow width left over. The count also bounds
        // it: with n steady at 4 there are at most four passes.
        if (!(fixed && narrow && iteration + 1 < n)) break;
    }

    // Old rows go first, so the face ends with one row at most, and with none when nothing narrow
    // is left.
    delete_attributes_by_key(block, face_id, kFaceEdgeEdgeWidthKey);
    const gco_face* face = spike_face(block, face_id);
    if (narrow && face) {
        log_info("FACE_EDGE_EDGE_WIDTH added to face %d\n", face_id);
        for (int32_t i = 0; i < n; ++i)
            if (values[i] < x) log_info("  width %f located on edge %d edge id %d\n", values[i], i, face->edgeptr[i]);
        // The row holds all n entries, including those at 2x, so that each value keeps the index
        // of its edge use.
        attach_double_attribute(block->gco_data, face_id, kFaceEdgeEdgeWidthKey, "FACE_EDGE_EDGE_WIDTH", n, values);
    }
    return 0;
}

// ---- delete_attributes_by_key -----------------------------------------------------------

int delete_attributes_by_key(gco_block* block, int32_t entity_id, int32_t key) {
    if (!block || !block->gco_data || entity_id < 0 || entity_id >= block->num_ents) return 0;
    int index = -1;
    // The search is repeated after each deletion rather than stepping an index through a list that
    // is shrinking.
    while (find_attribute_by_key(block->gco_data, entity_id, key, &index) == 0) {
        // A row that cannot be deleted would be found again forever, so a failure ends the loop.
        if (delete_attribute(block->gco_data, entity_id, index) != 0) break;
    }
    return 0;
}
