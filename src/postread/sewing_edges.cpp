// Edge steps of the sewing (see solid_sewing.h): free edges cut at the
// sewing vertices that lie on them, then groups of free edges between the
// same two vertices merged pair by pair when they coincide within the
// tolerance, the merged edge keeping the preferred of the two curves or a
// rebuilt one.
//
// Divisions: curve helpers (box, sampling, deviation, copies); splitting;
// pair check and merge; the group handlers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_moves.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/intersection_massage.h"
#include "geometry/model_extents.h"
#include "geometry/pcurve_edit.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"
#include "geometry/uv_curve_inversion.h"
#include "geometry/vertex_repair.h"
#include "math/vector_math.h"
#include "postread/sewing_support.h"
#include "postread/solid_sewing.h"
#include "repair/constraints/srev_axis_solvers.h"
#include "repair/fixups/curve_bspline_fit.h"

namespace {

double dist3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Extends the box by the curve entity; another type marks the box unusable
// (minimum 1, maximum -1).
void box_add_curve(const gco_block* block, int32_t curve, extents_box* box) {
    // Composite curves have no case here, so they end in the default like an unreadable slot.
    // split_edges_at_vertices then tests such an edge against every vertex instead of filtering by
    // box.
    switch (sew_curve_type(block, curve)) {
    case GCO_CONIC: box_add_conic(static_cast<const gco_conic*>(block->gco_data[curve].entity), box); return;
    case GCO_STRING: box_add_string(static_cast<const gco_string*>(block->gco_data[curve].entity), box); return;
    case GCO_PCURVE: box_add_pcurve(block->gco_data, block->num_ents, curve, box); return;
    default:
        for (int i = 0; i < 3; ++i) box->min[i] = 1.0, box->max[i] = -1.0;
    }
}

// Frees the object of a curve slot by its type.
void free_curve_object(void* object, int32_t type) {
    switch (type) {
    case GCO_CONIC: { auto c = static_cast<gco_conic*>(object); free_conic(&c); return; }
    case GCO_STRING: { auto c = static_cast<gco_string*>(object); free_string(&c); return; }
    case GCO_PCURVE: { auto c = static_cast<gco_pcurve*>(object); free_pcurve(&c); return; }
    case GCO_COMP_CRV: { auto c = static_cast<gco_comp_crv*>(object); free_comp_crv(&c); return; }
    default: return;
    }
}

// Replaces the object of curve slot `curve` by `object` of `type`.
void replace_curve_object(gco_block* block, int32_t curve, void* object, int32_t type) {
    // The header still names the old type, and that type picks the free routine, so the header is
    // retyped after the free. The slot owns `object` from here on. It must not be the object
    // already in the slot, and pointers to the old entity are dead afterwards.
    gco_data& slot = block->gco_data[curve];
    free_curve_object(slot.entity, slot.header ? slot.header->entity_type : 0);
    slot.entity = object;
    if (slot.header) slot.header->entity_type = static_cast<uint8_t>(type);
}

// Removes the first occurrence of value from the vertex's edge list. 0, -1
// when the list does not hold it.
int remove_first_edge(gco_vertex* vertex, int32_t value) {
    if (!vertex || vertex->ncurves <= 0 || !vertex->edgelist) return -1;
    for (int32_t k = 0; k < vertex->ncurves; ++k)
        if (vertex->edgelist[k] == value) {
            // The later entries move down one place, so the order of the list survives and a
            // second listing stays: removing 7 from {4, 7, 9, 7} leaves {4, 9, 7} with ncurves 3.
            for (int32_t j = k + 1; j < vertex->ncurves; ++j) vertex->edgelist[j - 1] = vertex->edgelist[j];
            --vertex->ncurves;
            return 0;
        }
    return -1;
}

// The first loop of the face that holds edge e, and in it the last entry that
// holds it. 0, -1 when no loop holds it.
int last_use_in_first_loop(const gco_face* face, int32_t e, int32_t* loop, int32_t* entry) {
    const FaceLoops loops = face_loops(face);
    if (!loops.ok) return -1;
    for (int32_t d = 0; d < face->ndom; ++d) {
        int32_t found = -1;
        // The scan runs to the end of the loop, so an edge the loop uses twice yields its later
        // use. `entry` is an index into the face-wide arrays edgeptr, direction and curvelist, not
        // a position counted from the start of the loop.
        for (int32_t k = loops.first[d]; k < loops.first[d + 1]; ++k)
            if (face->edgeptr[k] == e) found = k;
        if (found >= 0) {
            *loop = d;
            *entry = found;
            return 0;
        }
    }
    return -1;
}

// Start and end tangents of a curve at its normalised ends: t0, t1 (3 each).
int end_tangents(gco_block* block, int32_t curve, double t0[3], double t1[3]) {
    if (!sew_curve_type(block, curve)) return -1;
    const double params[2] = {0.0, 1.0};
    double out[12];
    // Flag 1 makes the parameters normalised. Each point takes six doubles, position then tangent,
    // so the start tangent is at out[3] and the end tangent at out[9]. The tangents are not scaled
    // to unit length, which tangents_parallel allows for.
    if (eval_gco_curve_derivs(block->gco_data, curve, 2, params, 1, out) != 0) return -1;
    for (int i = 0; i < 3; ++i) t0[i] = out[3 + i], t1[i] = out[9 + i];
    return 0;
}

// Releases a slot the sewing no longer needs (object and header freed, he_id
// -999).
void release(gco_block* block, int32_t id) {
    // Id 0 and negative ids are ignored, so a caller may pass an unset curve or edge id.
    if (id > 0 && id < block->num_ents) free_gco_entity_slot(block->gco_data, id);
}

// Makes slot id, taken by next_free_slot but left unused, free again.
void give_back(gco_block* block, int32_t id) {
    // A slot that already has a header holds an entity and is left alone. Negative ids are ignored
    // too, which lets the failure path in split_edges_at_vertices pass on a failed `a`.
    if (id >= 0 && id < block->num_ents && !block->gco_data[id].header) {
        block->gco_data[id].he_id = GCO_SLOT_FREED;
        block->gco_data[id].tg_id = GCO_SLOT_FREED;
    }
}

}  // namespace

// ---- Curve helpers ----------------------------------------------------------------

void* copy_curve(void* object, int32_t type) {
    if (object) switch (type) {
        case GCO_CONIC: { auto c = static_cast<gco_conic*>(object); return copy_conic(&c); }
        case GCO_STRING: { auto c = static_cast<gco_string*>(object); return copy_string(&c); }
        case GCO_PCURVE: { auto c = static_cast<gco_pcurve*>(object); return copy_pcurve(&c); }
        case GCO_COMP_CRV: { auto c = static_cast<gco_comp_crv*>(object); return copy_comp_crv(&c); }
        default: break;
        }
    // Reached for a null object as well as for a type without a copy routine. Callers must test
    // for null before they store the result.
    gco_error(1, "copy_curve");
    return nullptr;
}

// True when the vectors point the same way within about 5.1 degrees. s * s - aa * bb equals -aa *
// bb * sin², so the lengths cancel and the test is sin² < 0.008: 5 degrees gives 0.0076 and
// passes, 6 degrees gives 0.0109 and fails. Opposite vectors and a zero vector give 0, because s
// must be positive.
int tangents_parallel(const double a[3], const double b[3]) {
    const double s = dot3(a, b);
    const double aa = dot3(a, a), bb = dot3(b, b);
    return (s > 0.0 && std::fabs(s * s - aa * bb) < 0.008 * aa * bb) ? 1 : 0;
}

// Fills `samples` with six doubles per point, position then derivative, spread over the curve's
// spans. `breaks` holds the span limits and `a` the number of steps per span. On failure `samples`
// is left empty.
int sample_edge_curve(gco_block* block, int32_t curve, std::vector<double>& samples) {
    samples.clear();
    const int type = sew_curve_type(block, curve);
    std::vector<double> breaks;
    int32_t a = 0;
    if (type == GCO_PCURVE) {
        const auto* pc = static_cast<const gco_pcurve*>(block->gco_data[curve].entity);
        const int32_t nknots = pc->npoints + pc->degree - 1;
        if (!pc->knots || pc->npoints < 2 || pc->degree < 1 || nknots < 2) return SEW_CURVE_FAILED;
        int32_t count = 0;
        double* values = nullptr;
        // The knots are reduced to distinct values so that no span has zero length. The returned
        // array belongs to this function and is freed on both paths below.
        compress_parameter_values(pc->knots, nknots, 1, &count, &values);
        if (!values || count < 2) {
            std::free(values);
            return SEW_CURVE_FAILED;
        }
        breaks.assign(values, values + count);
        std::free(values);
        // A trimmed pcurve is sampled over its trimmed range.
        if (pc->trim_flag == 1 && pc->extents[0] < pc->extents[1]) {
            // Knots strictly between the trim limits are kept and the limits themselves become the
            // ends: knots 0, 1, 2, 3 trimmed to 0.5..2 give 0.5, 1, 2. The strict comparison
            // avoids listing a limit twice when it falls on a knot.
            std::vector<double> inside{pc->extents[0]};
            for (double b : breaks)
                if (b > pc->extents[0] && b < pc->extents[1]) inside.push_back(b);
            inside.push_back(pc->extents[1]);
            breaks = inside;
        }
        a = pc->degree + 1;
    } else if (type == GCO_STRING) {
        breaks = {0.0, 1.0};
        a = 10;
    } else if (type == GCO_CONIC) {
        const auto* c = static_cast<const gco_conic*>(block->gco_data[curve].entity);
        breaks = {c->start_angle, c->end_angle};
        // Steps grow with the sweep: a sweep of 2 gives 14.33, cut to 14 steps. The negated test
        // below also turns away a NaN or a reversed sweep, and the upper bound is checked before
        // the cast so that the conversion to int32_t cannot overflow.
        const double n = (c->end_angle - c->start_angle) * 20.0 / 3.0 + 1.0;
        if (!(n >= 1.0) || n > 1e6) return SEW_CURVE_FAILED;
        a = static_cast<int32_t>(n);
    } else {
        return SEW_CURVE_FAILED;
    }
    if (a < 1 || a > 10000) return SEW_CURVE_FAILED;
    const size_t m = breaks.size();
    std::vector<double> params;
    // The first sample lies one ten-thousandth of the first span inside the start, and the second
    // a third of a step further on. The other samples of that span keep this offset, so they avoid
    // the regular divisions. Both breaks[0] and breaks[1] must exist, which each branch above
    // ensures.
    const double p0 = 0.9999 * breaks[0] + 0.0001 * breaks[1];
    params.push_back(p0);
    params.push_back(p0 + (breaks[1] - p0) / (3.0 * a));
    double previous = p0;
    double g = 0.0;
    // Each span gets a - 1 steps and then its end break, so interior breaks are sampled exactly.
    // For a string, with breaks 0, 1 and a = 10, the samples start 0.0001, 0.0334, 0.1334 and go
    // on by about 0.1 up to 0.9333, then 1.
    for (size_t j = 1; j < m; ++j) {
        g = (breaks[j] - previous) / a;
        for (int32_t s = 0; s < a - 1; ++s) params.push_back(params.back() + g);
        params.push_back(breaks[j]);
        previous = breaks[j];
    }
    // The closing break is swapped for a point about two thirds of a step past its predecessor,
    // and one more sample is added just inside the end. In the string example 1 becomes 0.99993
    // and 0.9999 follows, 13 samples in all.
    params.back() = params[params.size() - 2] + 0.666 * g;
    params.push_back(0.9999 * breaks[m - 1] + 0.0001 * breaks[m - 2]);
    samples.resize(params.size() * 6);
    // A string's range (0, 1) is its normalised one: its own parameter runs
    // over the point indexes.
    const int32_t flag = type == GCO_STRING ? 1 : 0;
    if (eval_gco_curve_derivs(block->gco_data, curve, static_cast<int32_t>(params.size()), params.data(), flag,
                              samples.data()) != 0) {
        samples.clear();
        return SEW_CURVE_FAILED;
    }
    return SEW_OK;
}

// Measures one way, from the sampled curve to `curve`: each sampled position is projected and the
// largest distance kept. The derivatives stored with the samples are not used. Sampling is
// separate so that the group handlers can test one edge's samples against many others.
int curve_max_deviation(const std::vector<double>& samples, gco_block* block, int32_t curve, double tol,
                        double* deviation) {
    double worst = 0.0;
    for (size_t k = 0; k + 6 <= samples.size(); k += 6) {
        double foot[3], param = 0.0, d = 0.0;
        if (project_point_on_curve_entity(block->gco_data, curve, &samples[k], 0.01 * tol, foot, &param, &d) != 0)
            continue;
        if (d > worst) worst = d;
    }
    *deviation = worst;
    return 0;
}

// ---- Splitting -------------------------------------------------------------------------

namespace {

// Edge a on the part of edge e's curve after the split, from vertex v to e's
// former end; e now ends at v. The edge lists of v and of e's former end
// vertex follow.
int copy_topology_entity(gco_block* block, int32_t e, int32_t b, int32_t a, int32_t v) {
    gco_edge* edge = sew_edge(block, e);
    gco_vertex* vertex = sew_vertex(block, v);
    if (!edge || !vertex) return -1;
    gco_edge* copy = copy_edge(&edge);
    if (!copy) return -1;
    // The old end must be read before e is cut back to v. With e running 3 to 8 and v = 5, e
    // becomes 3 to 5 and the new edge 5 to 8. Vertex 8 then lists the new edge in place of e, and
    // vertex 5 lists both.
    const int32_t old_end = edge->vertid[1];
    copy->curvid = b;
    copy->vertid[0] = v;
    copy->vertid[1] = old_end;
    gco_data& slot = block->gco_data[a];
    slot.header = copy_entity_header(&block->gco_data[e].header);
    // Nothing in the block has changed yet at this point, so the loose edge copy is all there is
    // to free.
    if (!slot.header) {
        void* plain = copy;
        free_plain_object(&plain);
        return -1;
    }
    slot.entity = copy;
    slot.he_id = block->gco_data[e].he_id;
    slot.tg_id = block->gco_data[e].tg_id;
    edge->vertid[1] = v;
    // The former end vertex now meets the new edge instead (its last listing
    // of e, which is its end use when e was closed).
    if (gco_vertex* end = sew_vertex(block, old_end)) {
        for (int32_t k = end->ncurves - 1; k >= 0; --k)
            if (end->edgelist && end->edgelist[k] == e) {
                end->edgelist[k] = a;
                break;
            }
    }
    if (vertex_add_edge(block->gco_data, v, e) != 0 || vertex_add_edge(block->gco_data, v, a) != 0) return -1;
    return 0;
}

}  // namespace

// Each edge is tested against the vertices near it and cut at those that lie on its inside. The
// edge keeps the first part and goes on with its remaining candidates. The second part is appended
// to free_edges and gets its own full pass later, so an edge with several vertices on it ends up
// cut at each suitable one.
int split_edges_at_vertices(gco_block* block, std::vector<int32_t>& free_edges, const std::vector<int32_t>& vertices,
                            int32_t* hint, double tol) {
    // The vertices by x, so that an edge with a usable box meets only those
    // inside the box's x range (then taken in vertex-list order, as a scan of
    // the whole list would meet them).
    std::vector<std::pair<double, size_t>> by_x;
    by_x.reserve(vertices.size());
    // Dead vertices and those with a non-finite x stay out of the index; a NaN would break the
    // ordering that std::sort and lower_bound rely on.
    for (size_t q = 0; q < vertices.size(); ++q)
        if (const gco_vertex* v = sew_vertex(block, vertices[q]))
            if (std::isfinite(v->org[0])) by_x.emplace_back(v->org[0], q);
    std::sort(by_x.begin(), by_x.end());
    std::vector<size_t> candidates;
    // The list grows inside this loop, so it is walked by index with the size read each time.
    // Iterators or references into it would not survive the push_back.
    for (size_t i = 0; i < free_edges.size(); ++i) {
        const int32_t E = free_edges[i];
        gco_edge* edge = sew_edge(block, E);
        if (!edge) continue;
        const int32_t C = edge->curvid;
        double t0 = 0.0, t1 = 0.0;
        if (!sew_curve_type(block, C) || get_gco_curve_extents(block->gco_data, C, &t0, &t1) != 0)
            return SEW_CURVE_FAILED;
        extents_box box;
        reset_extents_box(&box);
        box_add_curve(block, C, &box);
        // Testing x is enough, since box_add_curve marks all three axes when it cannot measure the
        // curve. The box is not shrunk after a split: it still encloses the shortened curve, and
        // the projection below makes the real decision.
        const bool usable = box.min[0] <= box.max[0];
        if (usable)
            for (int k = 0; k < 3; ++k) box.min[k] -= tol, box.max[k] += tol;
        candidates.clear();
        if (usable) {
            // Index 0 is the smallest possible second member, so a vertex whose x equals
            // box.min[0] exactly is still found.
            auto it = std::lower_bound(by_x.begin(), by_x.end(), std::make_pair(box.min[0], size_t{0}));
            for (; it != by_x.end() && it->first <= box.max[0]; ++it) candidates.push_back(it->second);
            std::sort(candidates.begin(), candidates.end());
        } else {
            for (size_t q = 0; q < vertices.size(); ++q) candidates.push_back(q);
        }
        for (const size_t q : candidates) {
            const int32_t V = vertices[q];
            edge = sew_edge(block, E);
            const gco_vertex* vertex = sew_vertex(block, V);
            // After a split V is the new end of E, so a vertex listed twice cannot cut the same
            // edge again.
            if (!edge || !vertex || V == edge->vertid[0] || V == edge->vertid[1]) continue;
            const double* P = vertex->org;
            if (usable) {
                bool inside = true;
                for (int k = 0; k < 3; ++k)
                    if (!(P[k] >= box.min[k] && P[k] <= box.max[k])) inside = false;
                if (!inside) continue;
            }
            double F[3], D = 0.0, d = 0.0;
            // F is the foot on the curve, D its parameter and d the distance. Writing the test as
            // !(d < tol) also drops a NaN distance.
            if (project_point_to_gco_curve(block->gco_data, C, P, F, &D, &d) != 0 || !(d < tol)) continue;
            // The foot must lie strictly inside the curve by a hundred-thousandth of its range:
            // for 0..2 that is between 0.00002 and 1.99998.
            const double e = (t1 - t0) * 1e-5;
            if (!(D > t0 + e && D < t1 - e)) continue;
            const gco_vertex* v0 = sew_vertex(block, edge->vertid[0]);
            const gco_vertex* v1 = sew_vertex(block, edge->vertid[1]);
            // A foot within the tolerance of an end vertex would leave a piece with both ends
            // closer together than the tolerance, so the vertex is passed over.
            if ((v0 && dist3(F, v0->org) < tol) || (v1 && dist3(F, v1->org) < tol)) continue;

            // The uses of E in its faces, and the split parameter on each
            // (u, v) curve; a use too near an end of its curve rejects the
            // split, in which case no face is split.
            struct Use { int32_t face, loop, entry; double K; };
            std::vector<Use> uses;
            bool rejected = false;
            for (int32_t k = 0; k < edge->nface && k < 2; ++k) {
                const int32_t G = edge->faceid[k];
                const gco_face* face = sew_face(block, G);
                // K is a parameter on the face's (u, v) curve, which has its own range apart from
                // D. It keeps the value 0.5 when the face stores no curve for this use.
                Use use{G, -1, -1, 0.5};
                // The edge names this face but none of its loops holds the edge. The topology
                // contradicts itself, so the whole step stops instead of skipping one vertex.
                if (!face || last_use_in_first_loop(face, E, &use.loop, &use.entry) != 0) {
                    if (sew_debug) log_error("Error in sort edge processing\n");
                    return SEW_EDGE_NOT_IN_FACE;
                }
                gco_pcurve* uv = face->curvelist ? face->curvelist[use.entry] : nullptr;
                if (uv) {
                    if (face_edge_curve_points(block->gco_data, face->surfid, uv, P, &use.K) != 0) {
                        if (sew_debug) log_error("Error in sort edge vertex processing\n");
                        return SEW_FACE_CURVE_FAILED;
                    }
                    // The same relative margin as in space, now on the (u, v) curve: for extents
                    // 0..1 K must lie from 0.00001 to 0.99999. A failure drops this vertex for E,
                    // and the next candidate is still tried.
                    const double s = uv->extents[0], u = uv->extents[1], r = (u - s) * 1e-5;
                    if (use.K < s + r || use.K > u - r) {
                        if (sew_debug) log_error("Edge split rejected as too close to end of edge\n");
                        rejected = true;
                    }
                }
                uses.push_back(use);
            }
            // An edge without faces has no uses and is never cut.
            if (rejected || uses.empty()) continue;

            // Slot `a` is for the new edge and `b` for the second part of the curve. Both are
            // taken before any geometry changes, so running out of slots leaves the edge whole.
            const int32_t a = next_free_slot(block, hint, &block->num_ents, 500);
            const int32_t b = a < 0 ? -1 : next_free_slot(block, hint, &block->num_ents, 500);
            if (a < 0 || b < 0) {
                give_back(block, a);
                return SEW_NO_MEMORY;
            }
            if (sew_debug) log_info("Vertex %d splits edge %d, new edge id %d\n", V, E, a);
            // The curve first: a failed split leaves every face as it was.
            if (surface_edge_split(block->gco_data, C, b, D) != 0) {
                if (sew_debug) log_error("Error in sort edge curve processing\n");
                give_back(block, a);
                give_back(block, b);
                return SEW_CURVE_FAILED;
            }
            // The ids of the new edge and its parameter on each face are settled by now. The faces
            // are split while E still has its old end vertex; the edge and vertex records follow
            // in copy_topology_entity.
            for (const Use& use : uses)
                if (split_face_edge_curve(block->gco_data, use.face, use.loop, use.entry, use.K, a) != 0) {
                    if (sew_debug) log_error("Error in sort edge split processing\n");
                    return SEW_FACE_CURVE_FAILED;
                }
            if (copy_topology_entity(block, E, b, a, V) != 0) return SEW_NO_MEMORY;
            free_edges.push_back(a);
            // C now ends at the cut, so its range is read again. With the old t1 the margin test
            // for the next candidates would measure against an end that no longer belongs to C.
            if (get_gco_curve_extents(block->gco_data, C, &t0, &t1) != 0) return SEW_CURVE_FAILED;
        }
    }
    return SEW_OK;
}

// ---- Pair check and merge ---------------------------------------------------------------

int check_edge_pair_merge(gco_block* block, int32_t p, int32_t q, double tol, double* deviation) {
    *deviation = 100.0 * tol;
    // Until the samples are measured, `deviation` holds 100 times the tolerance, so a pair turned
    // down early also reads as far apart.
    const gco_edge* P = sew_edge(block, p);
    const gco_edge* Q = sew_edge(block, q);
    if (!P || !Q) return SEW_NO_MERGE;
    int32_t sense = 0;
    // Sense 1 means both edges run the same way between the vertices, -1 that they run opposite
    // ways. Two closed edges at one vertex match the first test and count as sense 1.
    if (Q->vertid[0] == P->vertid[0] && Q->vertid[1] == P->vertid[1]) sense = 1;
    else if (Q->vertid[0] == P->vertid[1] && Q->vertid[1] == P->vertid[0]) sense = -1;
    else return SEW_NO_MERGE;
    const gco_vertex* ends[2] = {sew_vertex(block, P->vertid[0]), sew_vertex(block, P->vertid[1])};
    if (!ends[0] || !ends[1] || !sew_curve_type(block, P->curvid) || !sew_curve_type(block, Q->curvid))
        return SEW_CURVE_FAILED;
    double pd[2][6], qd[2][6];
    for (int k = 0; k < 2; ++k) {
        double foot[3], tp = 0.0, tq = 0.0, d = 0.0;
        // The shared vertices are projected on both curves, so index k means the same corner for P
        // and Q whichever way each curve runs. The parameters returned are the curves' own, hence
        // flag 0 in the evaluations.
        if (project_point_on_curve_entity(block->gco_data, P->curvid, ends[k]->org, 0.05 * tol, foot, &tp, &d) != 0 ||
            project_point_on_curve_entity(block->gco_data, Q->curvid, ends[k]->org, 0.05 * tol, foot, &tq, &d) != 0)
            return SEW_CURVE_FAILED;
        if (eval_gco_curve_derivs(block->gco_data, P->curvid, 1, &tp, 0, pd[k]) != 0 ||
            eval_gco_curve_derivs(block->gco_data, Q->curvid, 1, &tq, 0, qd[k]) != 0)
            return SEW_CURVE_FAILED;
        if (sense < 0)
            for (int i = 3; i < 6; ++i) qd[k][i] = -qd[k][i];
    }
    // A cheap test at the two ends before the full sampling: the feet must lie within the
    // tolerance of each other and the tangents must not point apart by more than a right angle.
    for (int k = 0; k < 2; ++k) {
        const double d = dist3(pd[k], qd[k]);
        if (!(d <= tol)) {
            if (sew_debug && d < 5.0 * tol) log_info("Merge offset distance %f for edges %d, %d\n", d, p, q);
            return SEW_NO_MERGE;
        }
        if (dot3(pd[k] + 3, qd[k] + 3) < 0.0) return SEW_NO_MERGE;
    }
    std::vector<double> samples;
    // Matching ends do not prove matching curves, since two arcs can share ends and tangents and
    // still part in the middle. The samples of P measured against Q settle it.
    if (const int r = sample_edge_curve(block, P->curvid, samples)) return r;
    curve_max_deviation(samples, block, Q->curvid, tol, deviation);
    if (*deviation < tol) return 1;
    if (sew_debug && *deviation < 5.0 * tol)
        log_info("Merge offset distance %f for edges %d, %d\n", *deviation, p, q);
    return 0;
}

// Puts the simpler of the two curves in P's slot: a string before a conic, a conic before the
// rest, and between two pcurves the lower degree, then fewer points. P wins ties. Degree 3 with 8
// points in Q replaces degree 3 with 10 in P, but degree 5 with 6 points does not.
void choose_merged_curve(gco_block* block, int32_t p, int32_t q, int32_t dir_p, int32_t dir_q) {
    const gco_edge* P = sew_edge(block, p);
    const gco_edge* Q = sew_edge(block, q);
    if (!P || !Q) return;
    const int tp = sew_curve_type(block, P->curvid), tq = sew_curve_type(block, Q->curvid);
    if (!tp || !tq || P->curvid == Q->curvid) return;
    bool take_q = false;
    if (tp == GCO_STRING) take_q = false;
    else if (tq == GCO_STRING) take_q = true;
    else if (tp == GCO_CONIC) take_q = false;
    else if (tq == GCO_CONIC) take_q = true;
    else if (tp == GCO_PCURVE && tq == GCO_PCURVE) {
        const auto* a = static_cast<const gco_pcurve*>(block->gco_data[P->curvid].entity);
        const auto* b = static_cast<const gco_pcurve*>(block->gco_data[Q->curvid].entity);
        take_q = !(a->degree < b->degree || (a->degree == b->degree && a->npoints <= b->npoints));
    }
    if (!take_q) return;
    // Q's slot is released later by merge_edge_pair, so P needs its own copy. P's curve id stays
    // the same and only the object behind it changes.
    void* copy = copy_curve(block->gco_data[Q->curvid].entity, tq);
    if (!copy) return;
    replace_curve_object(block, P->curvid, copy, tq);
    // When the edges run opposite ways Q's curve is turned round, so that it still leads from P's
    // first vertex to its second.
    if (dir_p != dir_q) reverse_gco_curve(&block->gco_data[P->curvid]);
}

// Builds a curve between the two edges without touching their slots; the caller owns the result.
// Two strings are re-placed on both surfaces, two conics may become a plane section of a surface
// of revolution, and other cases get a B-spline fit. When the fit fails, a copy of P's curve is
// returned.
int make_merged_curve(gco_block* block, int32_t p, int32_t q, double tol, void** curve, int32_t* type) {
    *curve = nullptr;
    const gco_edge* P = sew_edge(block, p);
    const gco_edge* Q = sew_edge(block, q);
    if (!P || !Q) return -1;
    const int tp = sew_curve_type(block, P->curvid), tq = sew_curve_type(block, Q->curvid);
    if (!tp) return -1;
    const gco_face* f1 = sew_face(block, P->faceid[0]);
    // merge_edge_pair has already given P its second face when it calls this, so both surfaces
    // come from P. With a single face on P the second is taken from Q.
    const gco_face* f2 = sew_face(block, P->nface == 2 ? P->faceid[1] : Q->faceid[0]);
    const int32_t S1 = f1 ? f1->surfid : -1, S2 = f2 ? f2->surfid : -1;
    // Used as a source and never returned itself: the caller frees the object in P's slot when it
    // stores the result.
    void* own = block->gco_data[P->curvid].entity;
    if (tp == GCO_STRING && tq == GCO_STRING) {
        double pts[6], dir[3];
        auto* copy = static_cast<gco_string*>(copy_curve(own, GCO_STRING));
        if (!copy) return -1;
        // Without two surfaces, or when the string does not yield a line with two end points, the
        // plain copy is returned as it is.
        if (S1 > 0 && S2 > 0 && string_line_direction(static_cast<gco_string*>(own), pts, dir) == 0) {
            double placed[2][3];
            bool all = true;
            for (int k = 0; k < 2 && all; ++k) {
                double r1[9], r2[9], uv1[2], uv2[2];
                if (project_point_to_gco_surface(pts + 3 * k, block->gco_data, S1, 0.01 * tol, 0, 0, r1, uv1) != 0 ||
                    project_point_to_gco_surface(pts + 3 * k, block->gco_data, S2, 0.01 * tol, 0, 0, r2, uv2) != 0) {
                    all = false;
                    break;
                }
                // Each end moves to the midpoint of its feet on the two surfaces.
                for (int i = 0; i < 3; ++i) placed[k][i] = 0.5 * (r1[i] + r2[i]);
                const double gap = dist3(r1, r2);
                // Feet further apart than a tenth of the tolerance call for a point on the
                // intersection itself. It is accepted when it lies nearer to the midpoint than the
                // gap: with tol 0.01 and feet 0.004 apart, a result 0.003 away is taken and one
                // 0.006 away is dropped.
                if (gap > 0.1 * tol) {
                    double pt[3] = {placed[k][0], placed[k][1], placed[k][2]}, na[3], nb[3], ua[2], ub[2];
                    if (edge_point_to_intersection(block->gco_data, S1, S2, 0.01 * tol, pt, na, nb, ua, ub, 0) == 0 &&
                        dist3(pt, placed[k]) < gap)
                        for (int i = 0; i < 3; ++i) placed[k][i] = pt[i];
                }
            }
            // Both ends are placed or neither is, since moving just one would tilt the line.
            if (all) {
                set_string_end_point(&copy, placed[0], 0);
                set_string_end_point(&copy, placed[1], 1);
            }
        }
        *curve = copy;
        *type = GCO_STRING;
        return 0;
    }
    if (tp == GCO_CONIC && tq == GCO_CONIC && S1 > 0 && S2 > 0) {
        const int s1 = live_type(block->gco_data, block->num_ents, S1);
        const int s2 = live_type(block->gco_data, block->num_ents, S2);
        // The plane and the surface of revolution may come in either order. Any other pair of
        // surfaces leaves one of the ids at -1 and goes on to the fit.
        const int32_t plane = s1 == GCO_PLANE ? S1 : (s2 == GCO_PLANE ? S2 : -1);
        const int32_t srev = s1 == GCO_SREVOLUTION ? S1 : (s2 == GCO_SREVOLUTION ? S2 : -1);
        gco_conic* conic = nullptr;
        if (plane > 0 && srev > 0 &&
            srev_plane_section(static_cast<const gco_srevolution*>(block->gco_data[srev].entity),
                               static_cast<const gco_plane*>(block->gco_data[plane].entity), &conic) == 0 &&
            conic) {
            *curve = conic;
            *type = GCO_CONIC;
            return 0;
        }
    }
    gco_pcurve* fitted = nullptr;
    if (curve_to_bspline_fit(block->gco_data, P->curvid, 3, 1, S1, S2, 0.1 * tol, &fitted) == 0 && fitted) {
        *curve = fitted;
        *type = GCO_PCURVE;
        return 0;
    }
    // A fit that reports failure may still have handed back an object.
    if (fitted) free_pcurve(&fitted);
    *curve = copy_curve(own, tp);
    *type = tp;
    return *curve ? 0 : -1;
}

int merge_edge_pair(gco_block* block, int32_t p, int32_t q, int32_t dir_p, int32_t dir_q, double deviation,
                    double tol) {
    gco_edge* P = sew_edge(block, p);
    gco_edge* Q = sew_edge(block, q);
    // P must have exactly one face, because its second place is about to be filled with Q's face.
    // Merging an edge with itself is refused.
    if (!P || !Q || p == q || P->nface != 1 || Q->nface < 1) return SEW_NO_MERGE;
    const int32_t H = Q->faceid[0];
    gco_face* h = sew_face(block, H);
    int32_t loop = -1, position = -1, entry = -1;
    if (!h || loop_find_edge(h, q, &loop, &position, &entry) != 0) return SEW_NO_MERGE;
    // Both ends must be vertices listing q before anything changes.
    gco_vertex* w0 = sew_vertex(block, P->vertid[0]);
    gco_vertex* w1 = sew_vertex(block, P->vertid[1]);
    if (!w0 || !w1) return SEW_NO_MERGE;
    // P takes over Q's use in face H. This must come before the curve is rebuilt, as
    // make_merged_curve reads both surfaces through P's faces.
    P->faceid[1] = H;
    P->nface = 2;
    h->edgeptr[entry] = p;
    // The face now meets the edge through P, so its sense flips when P and Q run opposite ways: an
    // entry of 1 with directions 1 and -1 becomes -1.
    h->direction[entry] *= dir_p * dir_q;
    if (sew_debug)
        log_info("Merge edge %d with edge %d between vertices %d & %d, faces %d & %d\n", p, q, P->vertid[0],
                 P->vertid[1], P->faceid[0], H);
    const int32_t pc = P->curvid, qc = Q->curvid;
    if (sew_curve_type(block, pc)) {
        // Curves closer than a tenth of the tolerance are treated as one and the simpler is kept;
        // otherwise a new one is built. With tol 0.01 a deviation of 0.0005 picks a curve and
        // 0.004 rebuilds it. If rebuilding fails P keeps its curve.
        if (deviation < 0.1 * tol) {
            choose_merged_curve(block, p, q, dir_p, dir_q);
        } else {
            void* curve = nullptr;
            int32_t type = 0;
            if (make_merged_curve(block, p, q, tol, &curve, &type) == 0 && curve)
                replace_curve_object(block, pc, curve, type);
        }
    }
    // A curve both edges name stays with the kept edge.
    if (qc != pc) release(block, qc);
    // Q must not be read after this. The steps below use q merely as a number to look for in the
    // vertex lists.
    release(block, q);
    // A closed edge has one vertex for both ends, so its list is cleaned and the vertex repaired
    // once. The loop below would visit the same vertex twice.
    if (P->vertid[0] == P->vertid[1]) {
        int_array_remove_value(w0, q);
        repair_vertex_on_surface(block->gco_data, P->vertid[0], 0.05 * tol);
        return SEW_OK;
    }
    for (const int32_t w : {P->vertid[0], P->vertid[1]}) {
        if (remove_first_edge(sew_vertex(block, w), q) != 0) return SEW_NO_MERGE;
        repair_vertex_on_surface(block->gco_data, w, 0.05 * tol);
    }
    return SEW_OK;
}

// ---- Group handlers ---------------------------------------------------------------------

int merge_closed_edge_group(gco_block* block, const std::vector<int32_t>& group, double tol) {
    const size_t n = group.size();
    std::vector<double> T0(3 * n), T1(3 * n);
    for (size_t i = 0; i < n; ++i) {
        const gco_edge* e = sew_edge(block, group[i]);
        // The tangents of the whole group are read before any merge, so one unreadable curve stops
        // the step while the group is still unchanged.
        if (!e || end_tangents(block, e->curvid, &T0[3 * i], &T1[3 * i]) != 0) return SEW_CURVE_FAILED;
    }
    std::vector<bool> used(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (used[i]) continue;
        const gco_edge* ei = sew_edge(block, group[i]);
        if (!ei) continue;
        std::vector<double> samples;
        if (const int r = sample_edge_curve(block, ei->curvid, samples)) return r;
        std::vector<size_t> sub{i};
        std::vector<int32_t> dirs{1};
        // Overwritten by each partner accepted. It is used when there is exactly one, so it is
        // then the deviation of that pair.
        double kept = 0.0;
        for (size_t k = i + 1; k < n; ++k) {
            if (used[k]) continue;
            const gco_edge* ek = sew_edge(block, group[k]);
            if (!ek) continue;
            // Reversing a curve swaps its ends and negates its tangents, so for the opposite sense
            // the start of i is compared with the negated end of k, and the end of i with the
            // negated start.
            double mT0[3] = {-T0[3 * k], -T0[3 * k + 1], -T0[3 * k + 2]};
            double mT1[3] = {-T1[3 * k], -T1[3 * k + 1], -T1[3 * k + 2]};
            int32_t dir = 0;
            if (tangents_parallel(&T1[3 * i], &T1[3 * k]) && tangents_parallel(&T0[3 * i], &T0[3 * k])) dir = 1;
            else if (tangents_parallel(&T0[3 * i], mT1) && tangents_parallel(&T1[3 * i], mT0)) dir = -1;
            if (!dir) continue;
            double dev = 0.0;
            curve_max_deviation(samples, block, ek->curvid, tol, &dev);
            if (!(dev < tol)) continue;
            used[k] = true;
            sub.push_back(k);
            dirs.push_back(dir);
            kept = dev;
        }
        if (sub.size() == 2) {
            used[i] = true;
            merge_edge_pair(block, group[sub[0]], group[sub[1]], dirs[0], dirs[1], kept, tol);
        } else if (sub.size() > 2) {
            // All edges here share one vertex, so three or more that coincide give no clear
            // pairing. The step stops, though pairs merged earlier in the loop stay merged.
            return SEW_NO_MERGE;
        }
    }
    return SEW_OK;
}

int merge_edge_group(gco_block* block, const std::vector<int32_t>& group, const std::vector<int32_t>& directions,
                     double tol) {
    const size_t n = group.size();
    std::vector<double> T0(3 * n), T1(3 * n);
    for (size_t i = 0; i < n; ++i) {
        const gco_edge* e = sew_edge(block, group[i]);
        if (!e || end_tangents(block, e->curvid, &T0[3 * i], &T1[3 * i]) != 0) return SEW_CURVE_FAILED;
        // Tangents of edges that run against the group are turned to the common direction, but
        // they are not swapped: T0 still belongs to the curve's own start.
        if (directions[i] < 0)
            for (int j = 0; j < 3; ++j) T0[3 * i + j] = -T0[3 * i + j], T1[3 * i + j] = -T1[3 * i + j];
    }
    std::vector<bool> used(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (used[i]) continue;
        const gco_edge* ei = sew_edge(block, group[i]);
        if (!ei) continue;
        std::vector<double> samples;
        if (const int r = sample_edge_curve(block, ei->curvid, samples)) return r;
        std::vector<int32_t> ids{group[i]}, dirs{directions[i]};
        double kept = 0.0;
        for (size_t k = i + 1; k < n; ++k) {
            if (used[k]) continue;
            const gco_edge* ek = sew_edge(block, group[k]);
            if (!ek) continue;
            // With different directions the start of one curve meets the end of the other. For i
            // running 3 to 8 and k running 8 to 3, T1 of k belongs to vertex 3 and is compared
            // with T0 of i; the sign was already adjusted above.
            const bool both = directions[i] != directions[k]
                                  ? tangents_parallel(&T1[3 * i], &T0[3 * k]) && tangents_parallel(&T0[3 * i], &T1[3 * k])
                                  : tangents_parallel(&T1[3 * i], &T1[3 * k]) && tangents_parallel(&T0[3 * i], &T0[3 * k]);
            if (!both) continue;
            double dev = 0.0;
            curve_max_deviation(samples, block, ek->curvid, tol, &dev);
            if (!(dev < tol)) continue;
            used[k] = true;
            ids.push_back(group[k]);
            dirs.push_back(directions[k]);
            kept = dev;
        }
        if (ids.size() == 2) {
            used[i] = true;
            if (const int r = merge_edge_pair(block, ids[0], ids[1], dirs[0], dirs[1], kept, tol)) return r;
        } else if (ids.size() > 2) {
            // Several edges lie on one another, as where more than two faces meet along a line.
            // Coincidence cannot tell which belong together, so the faces' directions around the
            // edge decide.
            return pair_edge_group(block, ids, dirs, tol);
        }
    }
    return SEW_OK;
}

// The lists are taken by value because pairs are erased from them as they are merged. With an odd
// number of edges the last one left over stays unmerged.
int pair_edge_group(gco_block* block, std::vector<int32_t> edges, std::vector<int32_t> directions, double tol) {
    const size_t n = edges.size();
    if (n < 2) return SEW_OK;
    const gco_edge* first = sew_edge(block, edges[0]);
    if (!first || !sew_curve_type(block, first->curvid)) return SEW_CURVE_FAILED;
    // The middle of the first edge, its foot on every other edge, and there
    // the point and tangent of each.
    std::vector<double> point(3 * n), tangent(3 * n), side(3 * n);
    {
        const double half = 0.5;
        double out[6];
        // The half is a normalised parameter, hence flag 1. The feet on the other edges below come
        // as natural parameters and are evaluated with flag 0.
        if (eval_gco_curve_derivs(block->gco_data, first->curvid, 1, &half, 1, out) != 0) return SEW_CURVE_FAILED;
        for (int j = 0; j < 3; ++j) point[j] = out[j], tangent[j] = out[3 + j];
        for (size_t k = 1; k < n; ++k) {
            const gco_edge* e = sew_edge(block, edges[k]);
            double foot[3], t = 0.0, d = 0.0, o[6];
            if (!e || !sew_curve_type(block, e->curvid) ||
                project_point_on_curve_entity(block->gco_data, e->curvid, out, tol, foot, &t, &d) != 0 ||
                eval_gco_curve_derivs(block->gco_data, e->curvid, 1, &t, 0, o) != 0)
                return SEW_CURVE_FAILED;
            for (int j = 0; j < 3; ++j) point[3 * k + j] = o[j], tangent[3 * k + j] = o[3 + j];
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const gco_edge* e = sew_edge(block, edges[k]);
        const gco_face* f = e ? sew_face(block, e->faceid[0]) : nullptr;
        if (!f) return SEW_TOO_MANY_BODIES;
        int32_t loop = -1, position = -1, entry = -1;
        // The tangent is turned to the way the face's loop runs, so that the side vectors of
        // different faces can be compared. An edge not found in its face keeps its own direction.
        const int32_t sense = loop_find_edge(f, edges[k], &loop, &position, &entry) == 0 ? f->direction[entry] : 1;
        double T[3] = {tangent[3 * k], tangent[3 * k + 1], tangent[3 * k + 2]};
        if (sense == -1)
            for (double& x : T) x = -x;
        // The surface normal comes from the two vectors at record + 3 and record + 6. Normal cross
        // tangent lies in the surface, square to the edge: N = (0, 1, 0) and T = (0, 0, 1) give
        // (1, 0, 0), and a reversed use gives (-1, 0, 0). A vanishing cross product ends the step.
        double record[9], uv[2], N[3];
        if (project_point_to_gco_surface(&point[3 * k], block->gco_data, f->surfid, tol, 0, 0, record, uv) != 0 ||
            unit_cross_product(record + 3, record + 6, N, 1e-12) != 0 ||
            unit_cross_product(N, T, &side[3 * k], 1e-12) != 0)
            return SEW_TOO_MANY_BODIES;
    }
    // The first edge is paired with the one whose side vector is nearest in angle, and the rest go
    // round again. The vectors have unit length, so the dot product is the cosine: with sides at
    // 0, 90, 10 and 100 degrees the first pair is 0 and 10, leaving 90 and 100. Ties go to the
    // earlier edge.
    while (edges.size() > 1) {
        size_t best = 1;
        double best_dot = dot3(&side[0], &side[3]);
        for (size_t k = 2; k < edges.size(); ++k) {
            const double d = dot3(&side[0], &side[3 * k]);
            if (d > best_dot) best_dot = d, best = k;
        }
        const gco_edge* a = sew_edge(block, edges[0]);
        const gco_edge* b = sew_edge(block, edges[best]);
        if (!a || !b) return SEW_CURVE_FAILED;
        std::vector<double> samples;
        // The deviation is measured again for the pair actually chosen, since merge_edge_pair uses
        // it to decide between keeping a curve and rebuilding one.
        if (const int r = sample_edge_curve(block, a->curvid, samples)) return r;
        double dev = 0.0;
        curve_max_deviation(samples, block, b->curvid, tol, &dev);
        if (const int r = merge_edge_pair(block, edges[0], edges[best], directions[0], directions[best], dev, tol))
            return r;
        // The higher index goes first; erasing entry 0 before it would shift `best` by one. The
        // three lists must shrink together, with three numbers per edge in `side`, so that index k
        // means the same edge in each.
        for (const size_t k : {best, size_t{0}}) {
            edges.erase(edges.begin() + static_cast<long>(k));
            directions.erase(directions.begin() + static_cast<long>(k));
            side.erase(side.begin() + static_cast<long>(3 * k), side.begin() + static_cast<long>(3 * k + 3));
        }
    }
    return SEW_OK;
}
