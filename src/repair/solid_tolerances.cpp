// Tolerance analysis of a B-rep solid (see solid_tolerances.h).
//
// Sections: attribute removal, the vertex passes, the edge length, the
// analysis driver, the re-measurement of one edge.
#include "repair/solid_tolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"
#include "repair/face_tolerance_checks.h"

namespace {

// Margin of 2 % on the four written gap tolerances (edge, face-edge, vertex, vertex-curve): a
// measured gap of 0.01 is stored as 0.0102. Edge lengths are stored unscaled, and
// remeasure_edge_gap returns the bare gap.
constexpr double kFactor = 1.02;

// Keys of the face attributes that delete_solid_tolerance_attributes clears. The first three are
// deleted once per face, the last three repeatedly, since a face may carry several rows of them.
constexpr int kFaceEdgeAngles = 5020;
constexpr int kFaceSliverWidth = 5025;
constexpr int kFaceEdgeEdgeWidth = 5026;
constexpr int kFaceSelfIntersect = 5030;
constexpr int kFaceMinWidth = 5035;
constexpr int kFaceSplitDomains = 5040;

// Removes the first row with the key; true when one went.
bool delete_first(gco_data* slots, int32_t id, int key) {
    // The && order matters: index is only filled by a successful find, so the delete must not run
    // without one. The result also drives the repeat loop over multi-row face keys.
    int index = -1;
    return find_attribute_by_key(slots, id, key, &index) == 0 && delete_attribute(slots, id, index) == 0;
}

double vertex_distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The curve of a live edge, or 0.
int32_t edge_curve(const gco_block* block, int32_t edge_id) {
    // The 0 stands for "no curve"; callers either test for > 0 or let the object lookup fail on
    // it.
    const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    return edge != nullptr ? edge->curvid : 0;
}

// Length along the evaluated records (point, tangent) at the parameters.
double records_length(const std::vector<double>& records) {
    // Each record is six doubles, so i steps from one record to the next and pairs it with the one
    // before. A single record has no pair and gives length 0, which is the result for an edge
    // whose two parameters coincide.
    double total = 0;
    for (size_t i = 6; i + 5 < records.size(); i += 6) {
        double piece = 0;
        estimate_segment_length(records.data() + i - 6, records.data() + i, &piece);
        total += piece;
    }
    return total;
}

// Length of a polyline between two parameters, where the integer part of a parameter is the
// segment index and the fraction the position within it. With 5 points, t0 = 0.5 and t1 = 2.5 the
// sum is: middle of P0P1 to P1, P1 to P2, P2 to the middle of P2P3. The order of t0 and t1 does
// not matter. Only the first section is read.
int string_length(const gco_string* s, double t0, double t1, double* length) {
    if (s->num_sections < 1 || s->sections == nullptr || s->sections[0].num_points < 2 ||
        s->sections[0].points == nullptr)
        return -1;
    const int32_t count = s->sections[0].num_points;
    const double* P = s->sections[0].points;
    if (t1 < t0) std::swap(t0, t1);
    auto point_at = [&](double t, double out[3]) {
        int32_t k = static_cast<int32_t>(std::floor(t));
        // The clamp to count - 2 keeps point k + 1 inside the array. With 4 points, t = 3 gives k
        // = 2 and f = 1, which is the last point; a parameter beyond the ends extends the first or
        // last segment in a straight line.
        k = std::max<int32_t>(0, std::min<int32_t>(k, count - 2));
        const double f = t - k;
        for (int c = 0; c < 3; ++c) out[c] = P[3 * k + c] + f * (P[3 * (k + 1) + c] - P[3 * k + c]);
    };
    double a[3], b[3];
    point_at(t0, a);
    point_at(t1, b);
    // Both points lie on one straight line here: a single segment, the same segment, or both on
    // the first or last segment including its extension. The chord is then the exact length and no
    // inner point is needed.
    if (count == 2 || std::floor(t0) == std::floor(t1) || t1 <= 1 || t0 >= count - 1) {
        *length = vertex_distance(a, b);
        return 0;
    }
    double total = 0;
    const double* prev = a;
    // Walks the inner points strictly between t0 and t1. An integer t1 is left out by k < t1
    // because b already is that point; it is added once by the closing piece.
    for (int32_t k = static_cast<int32_t>(std::floor(t0)) + 1; k < t1 && k < count; ++k) {
        if (!(k > t0)) continue;
        total += vertex_distance(prev, P + 3 * k);
        prev = P + 3 * k;
    }
    *length = total + vertex_distance(prev, b);
    return 0;
}

// Samples the curve span by span between its distinct knots and sums the piece lengths from points
// and tangents. Splitting at the knots keeps each piece within one polynomial span, where the
// curve is smooth. Ranges outside the knots are sampled too, with the step of the nearest span.
// Fails with -1 on too few points, missing points or a knot vector with fewer than two distinct
// values.
int pcurve_length(gco_pcurve* pc, double t0, double t1, double* length) {
    if (pc->degree < 1 || pc->npoints < pc->degree + 1 || pc->points == nullptr) return -1;
    if (t1 < t0) std::swap(t0, t1);
    // Work arrays kept with the thread: the analysis measures every edge.
    thread_local std::vector<double> K, knots, params, records;
    // This type is taken as one span over 0 to 1, so no knot vector is built for it.
    if (pc->type == 'z') {
        K.assign({0.0, 1.0});
    } else {
        // The knot vector is in the form without the extra knot at each end: a cubic with 4 points
        // has 6 knots, not 8. The copy below reads this many values from the curve.
        const int32_t nknots = pc->npoints + pc->degree - 1;
        knots.assign(static_cast<size_t>(nknots), 0.0);
        if (pc->type == 'n' && pc->knots != nullptr) std::copy(pc->knots, pc->knots + nknots, knots.begin());
        else if (make_clamped_knots(pc->degree, nknots, knots.data()) != 0) return -1;
        int32_t count = 0;
        double* distinct = nullptr;
        // Multiple knots would give spans of zero length. The returned array belongs to this
        // function and is released with free on both paths below.
        compress_parameter_values(knots.data(), nknots, pc->degree, &count, &distinct);
        if (distinct == nullptr || count < 2) {
            std::free(distinct);
            return -1;
        }
        K.assign(distinct, distinct + count);
        std::free(distinct);
    }
    // A whole span gets degree + 1 pieces, so a cubic gets 4.
    const int32_t steps_full = pc->degree + 1;
    params.assign(1, t0);
    params.reserve(static_cast<size_t>(steps_full) * (K.size() + 2) + 1);
    // Adds the parameters from a (already listed) to b in `steps` equal steps.
    auto add = [&](double a, double b, int32_t steps) {
        for (int32_t k = 1; k <= steps; ++k) params.push_back(a + (b - a) * k / steps);
    };
    // Steps for part of a span, at about the density of a whole one, and at least 1: a piece of
    // 0.3 at step 0.25 gives 1 + 1 = 2 steps.
    auto partial_steps = [&](double piece, double step) {
        return step > 0 ? static_cast<int32_t>(piece / step) + 1 : 1;
    };
    const size_t m = K.size();
    // at is the last parameter already in the list. Each block below continues from it, so the
    // parameters rise from t0 to t1 without gaps or repeats.
    double at = t0;
    // The part of the range before the first knot. If t1 lies there as well, at reaches t1 and the
    // later blocks add nothing.
    if (at < K[0]) {
        const double end = std::min(K[0], t1);
        add(at, end, partial_steps(end - at, (K[1] - K[0]) / steps_full));
        at = end;
    }
    for (size_t i = 0; i + 1 < m && at < t1; ++i) {
        // Spans that end at or before the start of the range contribute nothing.
        if (K[i + 1] <= at) continue;
        const double end = std::min(K[i + 1], t1);
        const double step = (K[i + 1] - K[i]) / steps_full;
        // A fully covered span takes exactly steps_full; partial_steps would add one more, since
        // piece / step is already about steps_full there.
        const bool whole = at <= K[i] && end >= K[i + 1];
        add(at, end, whole ? steps_full : partial_steps(end - at, step));
        at = end;
    }
    // What is left past the last knot, stepped like the last span.
    if (at < t1) add(at, t1, partial_steps(t1 - at, (K[m - 1] - K[m - 2]) / steps_full));
    records.assign(6 * params.size(), 0.0);
    if (eval_pcurve_derivs(pc, static_cast<int32_t>(params.size()), params.data(), 0, records.data()) != 0) return -1;
    *length = records_length(records);
    return 0;
}

// Largest of the first count values.
double largest(const double* values, int32_t count) {
    // Starting from 0 makes an empty row give 0 and keeps a negative value from becoming the
    // result.
    double v = 0;
    for (int32_t k = 0; k < count; ++k) v = std::max(v, values[k]);
    return v;
}

}  // namespace

// ---------------------------------------------------------------- removal

int delete_solid_tolerance_attributes(gco_block* block, int32_t solid) {
    const int type = block ? live_type(block->gco_data, block->num_ents, solid) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return 0;
    gco_data* slots = block->gco_data;
    const auto* brep = static_cast<const gco_brep*>(slots[solid].entity);
    // A missing entity gives -1, so the next test returns before brep is dereferenced for its face
    // list.
    const int64_t total = brep ? brep_face_total(brep->nshells, brep->nfaces) : -1;
    if (total <= 0 || brep->faceid == nullptr) return 0;
    for (int64_t f = 0; f < total; ++f) {
        const int32_t face_id = brep->faceid[f];
        const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        if (face == nullptr) continue;
        for (int key : {kFaceEdgeAngles, kFaceSliverWidth, kFaceEdgeEdgeWidth}) delete_first(slots, face_id, key);
        // Deletes row after row until the key is no longer found. The limit of 100 bounds the loop
        // even if the deletion keeps reporting success.
        for (int key : {kFaceSelfIntersect, kFaceMinWidth, kFaceSplitDomains})
            for (int k = 0; k < 100 && delete_first(slots, face_id, key); ++k) {
            }
        const int n = face_entry_count(face);
        // An edge shared by two faces comes up once for each of them, and a vertex once for each
        // visit of an edge that ends there. A later visit finds no row, or takes a duplicate one.
        for (int e = 0; e < n; ++e) {
            const int32_t edge_id = face->edgeptr[e];
            const auto* edge = edge_id > 0 ? live_block_object<gco_edge>(block, edge_id, GCO_EDGE) : nullptr;
            if (edge == nullptr) continue;
            for (int key : {kEdgeTolAttr, kFaceEdgeTolAttr, kEdgeCurveLengthAttr, kEdgeTypeAndFormAttr})
                delete_first(slots, edge_id, key);
            for (int32_t v : edge->vertid) {
                if (live_block_object<gco_vertex>(block, v, GCO_VERTEX) == nullptr) continue;
                delete_first(slots, v, kVertexTolAttr);
                delete_first(slots, v, kVertexCurveTolAttr);
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- vertex passes

int refine_vertex_surface_gaps(gco_block* block, int32_t vertex_count, vertex_gap_row* rows) {
    // Only slot 0 is rewritten, with the largest distance from the vertex to its surfaces; the
    // other slots keep what the table build put there. A surface whose projection fails is left
    // out, so if all of them fail the slot is 0.
    for (int32_t i = 0; i < vertex_count; ++i) {
        vertex_gap_row& row = rows[i];
        const auto* vertex = live_block_object<gco_vertex>(block, row.vertex, GCO_VERTEX);
        if (vertex == nullptr || row.slots < 1 || row.distances == nullptr) continue;
        row.distances[0] = 0;
        for (int32_t s = 0; s < row.surface_count; ++s) {
            double record[9] = {0}, uv[2] = {0, 0};
            if (project_point_to_gco_surface(vertex->org, block->gco_data, row.surfaces[s], 1e-7, 0, 0, record, uv) != 0)
                continue;
            row.distances[0] = std::max(row.distances[0], vertex_distance(vertex->org, record));
        }
    }
    return 0;
}

// Overwrites the distances array: slot k changes from the value of the table build to the distance
// between the vertex and the curve of its k-th edge. Whoever needs the earlier values has to read
// them before this call. A slot without a valid edge row or with a failed projection stays 0.
int measure_vertex_curve_gaps(gco_block* block, int32_t vertex_count, int32_t edge_count, vertex_gap_row* rows,
                              const edge_gap_row* edge_rows) {
    for (int32_t i = 0; i < vertex_count; ++i) {
        vertex_gap_row& row = rows[i];
        const auto* vertex = live_block_object<gco_vertex>(block, row.vertex, GCO_VERTEX);
        if (vertex == nullptr || row.distances == nullptr) continue;
        for (int32_t k = 0; k < row.slots; ++k) {
            row.distances[k] = 0;
            const int32_t e = row.edge_rows[k];
            if (e < 0 || e >= edge_count) continue;
            // A mismatch between the two tables is only logged; the distance is still measured
            // against the edge named by the row.
            if (edge_rows[e].start_vertex_row != i && edge_rows[e].end_vertex_row != i)
                log_error("error in vertex-edge ids\n");
            double foot[3], param = 0, distance = 0;
            const int32_t curve = edge_curve(block, edge_rows[e].edge);
            if (curve > 0 && project_point_to_gco_curve(block->gco_data, curve, vertex->org, foot, &param, &distance) == 0)
                row.distances[k] = distance;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- edge length

int edge_curve_length(gco_block* block, int32_t edge_id, double* length) {
    // Takes the edge's end parameters and measures its curve by kind: circular arcs in closed
    // form, strings by their points, other conics and pcurves by sampling. Another curve kind or a
    // failed evaluation gives -1, and the caller then writes no length.
    double t[2] = {0, 0};
    if (block == nullptr || length == nullptr || memo_edge_curve_end_data(block->gco_data, edge_id, t) != 0) return -1;
    const int32_t curve = edge_curve(block, edge_id);
    const int type = live_type(block->gco_data, block->num_ents, curve);
    void* object = type != 0 ? block->gco_data[curve].entity : nullptr;
    if (object == nullptr) return -1;
    if (type == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(object);
        // Arc length is angle times radius: 1.5708 rad at radius 2 gives 3.1416. The absolute
        // value makes the direction irrelevant.
        if (conic->type == 'a') {
            *length = std::fabs(t[1] - t[0]) * conic->hmajor;
            return 0;
        }
        if (conic->type != 'e' && conic->type != 'h' && conic->type != 'p') return -1;
        const double span = std::fabs(t[1] - t[0]);
        // About ten samples per unit of parameter: a span of 3.14 gives 33 points. The + 2 leaves
        // two points for a span of 0, so n - 1 below is never 0, and the cap is applied before the
        // cast so that a huge span still fits the integer.
        const int32_t n = static_cast<int32_t>(std::min(10.0 * span + 2.0, 1e6));
        std::vector<double> params(static_cast<size_t>(n)), records(6 * static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) params[k] = t[0] + (t[1] - t[0]) * k / (n - 1);
        if (eval_conic_derivs(conic, n, params.data(), 0, records.data()) != 0) return -1;
        *length = records_length(records);
        return 0;
    }
    if (type == GCO_STRING) return string_length(static_cast<const gco_string*>(object), t[0], t[1], length);
    if (type == GCO_PCURVE) return pcurve_length(static_cast<gco_pcurve*>(object), t[0], t[1], length);
    return -1;
}

// ---------------------------------------------------------------- analysis

int check_viewer_tols(gco_block* block, int32_t solid, double a, double b, double c) {
    const int type = block ? live_type(block->gco_data, block->num_ents, solid) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    gco_data* slots = block->gco_data;
    // Only attributes change from here on: the edges' ends can be kept.
    const edge_ends_memo memo(block);
    gap_tables t;
    const int d = build_gap_tables(block, solid, &t);
    if (d == -3) return -1;
    if (d == 0) refine_vertex_surface_gaps(block, t.vertex_count, t.vertices);
    // Comes after the table build, so a failed build loses nothing, and before the first add, so
    // that this pass does not delete its own rows.
    delete_solid_tolerance_attributes(block, solid);

    // Edges: a row that could not be measured writes nothing.
    for (int32_t i = 0; i < t.edge_count; ++i) {
        edge_gap_row& row = t.edges[i];
        if (row.continuity < 0) continue;
        // The floor of 0 keeps a negative gap value out of the tolerance.
        const double g = std::max(0.0, std::max(row.gap_a, row.gap_b));
        // Raises the surface gap to the edge gap, so FACE_EDGE_TOL in the next loop is never below
        // EDGE_TOL. With gaps 0.002 and 0.003 and a surface gap of 0.001, both are written as
        // 0.00306.
        if (g > row.surface_gap) row.surface_gap = g;
        add_double_attribute(slots, row.edge, kEdgeTolAttr, "EDGE_TOL", kFactor * g);
    }
    for (int32_t i = 0; i < t.edge_count; ++i) {
        const edge_gap_row& row = t.edges[i];
        const auto* edge = live_block_object<gco_edge>(block, row.edge, GCO_EDGE);
        if (row.continuity < 0 || edge == nullptr || edge->nface <= 1) continue;
        add_double_attribute(slots, row.edge, kFaceEdgeTolAttr, "FACE_EDGE_TOL", kFactor * row.surface_gap);
    }
    for (int32_t i = 0; i < t.edge_count; ++i) {
        const edge_gap_row& row = t.edges[i];
        const auto* edge = live_block_object<gco_edge>(block, row.edge, GCO_EDGE);
        if (row.continuity < 0 || edge == nullptr) continue;
        int32_t code = -1;
        // The face count is tested first, so an edge with fewer than two faces gets a 1000 code
        // whatever its continuity. Forms 3 and 4 give 134 for continuity 0 or 1 and 234 for
        // continuity 3; form 3 on a one-face edge gives 1003. The digits can be told apart only
        // while the forms stay below 10. Other continuity values leave -1 and write nothing.
        if (edge->nface < 2) code = 1000 + row.form_a;
        else if (row.continuity == 2) code = 1;
        else if (row.continuity == 0 || row.continuity == 1) code = 100 + 10 * row.form_a + row.form_b;
        else if (row.continuity == 3) code = 200 + 10 * row.form_a + row.form_b;
        if (code >= 0) attach_int_attribute(slots, row.edge, kEdgeTypeAndFormAttr, "EDGE_TYPE_AND_FORM", code);
    }

    // Vertices: the surface distances and the distances to the edge curves.
    const double curve_tol = 1e-6 / run_unit_scale();
    for (int32_t i = 0; i < t.vertex_count; ++i) {
        const vertex_gap_row& row = t.vertices[i];
        const auto* vertex = live_block_object<gco_vertex>(block, row.vertex, GCO_VERTEX);
        if (row.failed || vertex == nullptr || row.distances == nullptr) continue;
        // VERTEX_TOL covers surfaces and curves: it starts from the surface distances and is
        // raised by each larger curve distance. This loop must finish before
        // measure_vertex_curve_gaps reuses the same array.
        double v = largest(row.distances, row.surface_count);
        for (int32_t k = 0; k < row.slots; ++k) {
            const int32_t e = row.edge_rows[k];
            if (e < 0 || e >= t.edge_count) {
                // Only the first surface_count slots are reported when they lack a valid edge row;
                // later ones are passed over silently.
                if (k < row.surface_count) log_debug("ERROR : vertex_data[%d].edges[%d] = %d\n", i, k, e);
                continue;
            }
            double foot[3], param = 0, distance = 0;
            const int32_t curve = edge_curve(block, t.edges[e].edge);
            if (curve > 0 && project_point_on_curve_entity(slots, curve, vertex->org, curve_tol, foot, &param, &distance) == 0)
                v = std::max(v, distance);
        }
        add_double_attribute(slots, row.vertex, kVertexTolAttr, "VERTEX_TOL", kFactor * v);
    }
    // The curve distances only when every row was measured: otherwise the
    // array still holds surface distances, which are not written as curve
    // tolerances.
    if (d == 0) {
        measure_vertex_curve_gaps(block, t.vertex_count, t.edge_count, t.vertices, t.edges);
        for (int32_t i = 0; i < t.vertex_count; ++i) {
            const vertex_gap_row& row = t.vertices[i];
            if (row.failed || row.distances == nullptr) continue;
            add_double_attribute(slots, row.vertex, kVertexCurveTolAttr, "VERTEX_CURVE_TOL",
                                 kFactor * largest(row.distances, row.slots));
        }
    }
    // Does not look at continuity: an edge whose gap could not be measured still gets its length
    // if the curve allows it.
    for (int32_t i = 0; i < t.edge_count; ++i) {
        double length = 0;
        if (edge_curve_length(block, t.edges[i].edge, &length) == 0)
            add_double_attribute(slots, t.edges[i].edge, kEdgeCurveLengthAttr, "EDGE_CURVE_LENGTH", length);
    }

    // Hull trees of the edge curves, in row order, for the width checks.
    std::vector<curve_hull_tree*> trees;
    if (b > 0) {
        trees.assign(static_cast<size_t>(t.edge_count), nullptr);
        for (int32_t i = 0; i < t.edge_count; ++i) {
            // The trees are used all or none. One failure releases those built so far and empties
            // the list, and the face pass then runs with a null tree array and a count of 0.
            if (build_curve_hull_tree(block, edge_curve(block, t.edges[i].edge), &trees[i]) != 0) {
                for (int32_t k = 0; k < i; ++k) free_curve_hull_tree(trees[k]);
                trees.clear();
                break;
            }
        }
    }

    // Face pass.
    std::vector<double> values(static_cast<size_t>(t.edge_count) + 2, 0.0);
    std::vector<curve_hull_tree*> face_trees;
    for (int32_t f = 0; f < t.face_count; ++f) {
        const face_edge_rows& rec = t.faces[f];
        const auto* face = live_block_object<gco_face>(block, rec.face, GCO_FACE);
        if (face == nullptr) continue;
        const int entries = face_entry_count(face);
        if (entries > static_cast<int>(values.size())) {
            log_debug("INFO : check_viewer_tols values realloc from %d to %d\n", static_cast<int>(values.size()),
                      entries);
            values.resize(static_cast<size_t>(entries), 0.0);
        }
        face_trees.clear();
        // Position k must match the k-th edge row of the face, so a row out of range gets a null
        // entry instead of being dropped. The pointers are borrowed; trees keeps ownership until
        // the end of the face pass.
        if (!trees.empty())
            for (int32_t k = 0; k < rec.count; ++k)
                face_trees.push_back(rec.rows[k] >= 0 && rec.rows[k] < t.edge_count ? trees[rec.rows[k]] : nullptr);
        check_face_tolerances(block, rec.face, a, b, c, trees.empty() ? nullptr : face_trees.data(),
                              trees.empty() ? 0 : rec.count, values);
        prune_face_width_attributes(block, rec.face, a);
    }
    // Released only after the last face, because faces sharing an edge use the same tree.
    for (curve_hull_tree* tree : trees) free_curve_hull_tree(tree);
    free_gap_tables(&t);
    return d;
}

// ---------------------------------------------------------------- re-measurement

int remeasure_edge_gap(gco_block* block, int32_t edge_id, double* gap) {
    const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    if (edge == nullptr || gap == nullptr) return -1;
    double ends[2] = {0, -1};
    if (edge_curve_end_data(block->gco_data, edge_id, ends) != 0) {
        // Restores the 0, -1 pair whatever the failed call left in ends, so the check below
        // receives either real end parameters or this reversed range, not a mixture.
        ends[0] = 0;
        ends[1] = -1;
    }
    const auto* first = live_block_object<gco_face>(block, edge->faceid[0], GCO_FACE);
    // An edge with one face is measured against that surface alone, with -1 passed as the second.
    // If the edge claims two faces but the second is not live, the call fails rather than
    // measuring one side.
    const auto* second = edge->nface >= 2 ? live_block_object<gco_face>(block, edge->faceid[1], GCO_FACE) : nullptr;
    if (first == nullptr || (edge->nface >= 2 && second == nullptr)) return -1;
    edge_gap_result found;
    if (check_edge_tolerances(block, edge->curvid, first->surfid, second ? second->surfid : -1, ends, &found) != 0)
        return -1;
    *gap = std::max(found.gap_a, found.gap_b);
    return 0;
}
