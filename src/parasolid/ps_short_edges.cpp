// Short-edge deletion before the kernel (see ps_body_fixes.h).
//
// An edge shorter than the factored tolerances of its end vertices is taken
// out of its faces' loops and one end vertex is merged into the other; the
// kept vertex is moved back onto its curves and its VERTEX_TOL widened to
// reach them. A face left empty leaves the solid (and the solid goes when it
// has no face left); a face left bounded by two edges that run along each
// other within their tolerances is collapsed onto its neighbour.
//
// Lengths are model units; kernel tolerances (the pstolmin option and the
// floors in metres) are converted through the kernel scale.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/grid_line_distribution.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_tolerance_attributes.h"
#include "repair/solid_tolerances.h"

namespace {

// Either kind of solid is accepted: the id is tried as a closed B-rep first, then as an open
// solid, and null means it is neither or no longer live.
gco_brep* solid_object(gco_block* block, int32_t solid) {
    auto* brep = live_block_object<gco_brep>(block, solid, GCO_BREP);
    return brep != nullptr ? brep : live_block_object<gco_brep>(block, solid, GCO_OPEN_SOLID);
}

// Accepts any entity kind, since the type is not checked here; id 0 and negative ids count as no
// curve.
bool live_curve(gco_block* block, int32_t id) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    return id > 0 && slot != nullptr && slot->entity != nullptr;
}

double distance3(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A factor below 2, zero and negative ones included, gives 1.5; 2 and above are used as they are,
// so 1 gives 1.5 and 3 gives 3.0.
double factor_of(int factor) { return factor < 2 ? 1.5 : static_cast<double>(factor); }

// f times the vertex's first VERTEX_TOL (0 without one), raised to pstolmin
// when it is a tolerance below it.
double factored_vertex_tolerance(gco_block* block, int32_t vertex, double f) {
    // A missing or non-finite tolerance yields 0, so that vertex adds nothing to the sum the chord
    // is compared with.
    double value = 0;
    if (!tolerance_value(block->gco_data, vertex, kVertexTolKey, 0, &value) || !std::isfinite(value)) return 0;
    double b = f * value;
    const double scale = ps_kernel_scale();
    // A product at or below the tiny floor is left alone. With a scale of 1000, f 1.5 and pstolmin
    // 1e-5, a tolerance of 0.004 gives 0.006 and is raised to 0.01, while 1e-6 gives 1.5e-6 and
    // stays.
    if (b > 5e-9 * scale && b < run_options.pstolmin * scale) b = run_options.pstolmin * scale;
    return b;
}

// The largest distance from the vertex to the curves of its edges (edges
// whose projection fails are left out); -1 when none could be measured.
double largest_curve_distance(gco_block* block, int32_t vertex_id) {
    const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
    if (vertex == nullptr || vertex->edgelist == nullptr) return -1;
    // Starts below zero because 0 is a real result, a vertex lying exactly on its curves; callers
    // therefore test for >= 0 before they write a tolerance.
    double largest = -1;
    for (int32_t k = 0; k < vertex->ncurves; ++k) {
        const auto* edge = live_block_object<gco_edge>(block, vertex->edgelist[k], GCO_EDGE);
        if (edge == nullptr || !live_curve(block, edge->curvid)) continue;
        double foot[3], param = 0, distance = 0;
        if (project_point_to_gco_curve(block->gco_data, edge->curvid, vertex->org, foot, &param, &distance) != 0)
            continue;
        if (distance > largest) largest = distance;
    }
    return largest;
}

// The -1 for a dead vertex keeps it from passing the callers' test for exactly two edges.
int edge_count(gco_block* block, int32_t vertex_id) {
    const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
    return vertex != nullptr ? vertex->ncurves : -1;
}

// Start offset of shell s in the solid's face list.
int64_t shell_start(const gco_brep* brep, int s) {
    // The face list holds the shells back to back: with face counts 4, 3 and 5, shell 2 starts at
    // 7.
    int64_t at = 0;
    for (int t = 0; t < s; ++t) at += brep->nfaces[t];
    return at;
}

// Takes the face out of the first shell that lists it; the face stays in
// the block. True when it was listed.
bool unlist_solid_face(gco_brep* brep, int32_t face_id) {
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    if (total <= 0 || brep->faceid == nullptr) return false;
    int64_t at = 0;
    for (int s = 0; s < brep->nshells; ++s) {
        for (int32_t f = 0; f < brep->nfaces[s]; ++f, ++at) {
            if (brep->faceid[at] != face_id) continue;
            // Entries of the later shells move down too, which keeps the list contiguous. With
            // counts 2 and 3, removing position 1 moves entries 2 to 4 to positions 1 to 3 and
            // leaves counts 1 and 3, so shell_start stays right.
            for (int64_t k = at; k + 1 < total; ++k) brep->faceid[k] = brep->faceid[k + 1];
            --brep->nfaces[s];
            return true;
        }
    }
    return false;
}

// Entries with id 0 or below do not count as edges, so a face can still have entries and be
// reported as empty.
bool face_has_edge(const gco_face* face) {
    const int uses = face_entry_count(face);
    for (int k = 0; k < uses; ++k)
        if (face->edgeptr[k] > 0) return true;
    return false;
}

// A short seam edge that is the whole of its face's only loop (the face is
// bounded by that edge alone, once each way): the collapse will not take it
// out, as that would leave the loop empty, yet deleting the edge leaves the
// face without edges. The face then leaves the solid with the edge, and the
// solid is deleted when it is left with one shell and no face. True when the
// face went; false (nothing changed) for any other edge.
bool remove_face_of_seam_edge(gco_block* block, int32_t edge_id) {
    const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    if (edge == nullptr || edge->nface != 2 || edge->faceid[0] != edge->faceid[1]) return false;
    const int32_t face_id = edge->faceid[0];
    const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    if (face == nullptr || face->ndom != 1 || face_entry_count(face) != 2 || face->edgeptr[0] != edge_id ||
        face->edgeptr[1] != edge_id)
        return false;
    // Read before the deletion, because the face object must not be used after it.
    const int32_t solid = face->solid;
    if (delete_solid_face(block->gco_data, block->num_ents, face_id) != 0) return false;
    if (const gco_brep* brep = solid_object(block, solid))
        if (brep->nshells == 1 && brep->nfaces != nullptr && brep->nfaces[0] == 0)
            delete_gco_entity(block->gco_data, solid);
    return true;
}

// The edge's curve passes within the tolerance of the other edge's curve at
// every sample of its range.
bool curve_follows(gco_block* block, const gco_edge* edge, const gco_edge* other, double tolerance) {
    gco_data* slots = block->gco_data;
    // C is the curve being sampled, C2 the one the samples are projected onto.
    const int32_t C = edge->curvid, C2 = other->curvid;
    if (!live_curve(block, C) || !live_curve(block, C2)) return false;
    std::vector<double> stations;
    int n = 10;
    double range[2] = {0, 0};
    bool have[2] = {false, false};
    // The end vertices projected onto C give the part of the curve that the edge uses. The two
    // parameters may come out in descending order, so lo and hi are sorted later.
    for (int k = 0; k < 2; ++k) {
        const auto* vertex = live_block_object<gco_vertex>(block, edge->vertid[k], GCO_VERTEX);
        double foot[3], distance = 0;
        if (vertex != nullptr &&
            project_point_to_gco_curve(slots, C, vertex->org, foot, &range[k], &distance) == 0)
            have[k] = true;
    }
    // For a pcurve the stations are its knot values, so that every polynomial span gets its own
    // samples; other curves are treated as a single span between the projected vertices.
    const auto* pcurve = live_block_object<gco_pcurve>(block, C, GCO_PCURVE);
    if (pcurve != nullptr && pcurve->knots != nullptr && pcurve->degree >= 1 && pcurve->npoints > pcurve->degree) {
        int32_t count = 0;
        double* values = nullptr;
        compress_parameter_values(pcurve->knots, pcurve->npoints + pcurve->degree - 1, pcurve->degree, &count,
                                  &values);
        if (values != nullptr) stations.assign(values, values + count);
        std::free(values);
        // Steps per span follow the degree here, 4 for a cubic, in place of the 10 used for other
        // curve kinds.
        n = pcurve->degree + 1;
    } else {
        // Without knots the two projections are the sole source of the range, so both must have
        // succeeded.
        if (!have[0] || !have[1]) return false;
        stations = {range[0] < range[1] ? range[0] : range[1], range[0] < range[1] ? range[1] : range[0]};
    }
    if (stations.size() < 2) return false;
    // A vertex that could not be projected leaves its side of the range open to the end of the
    // curve.
    if (!have[0]) range[0] = stations.front();
    if (!have[1]) range[1] = stations.back();
    const double lo = range[0] < range[1] ? range[0] : range[1], hi = range[0] < range[1] ? range[1] : range[0];

    // Samples: just inside the first station, one third of a step on, n - 1
    // steps then the station in every span, the last station pulled back and
    // a sample just inside it.
    const size_t k = stations.size() - 1;
    std::vector<double> samples;
    // Starts a ten-thousandth of the span inside the curve. For stations 0 and 1 with n = 10 the
    // samples begin 0.0001, 0.0334, 0.1334 and so on.
    const double s0 = 0.9999 * stations[0] + 0.0001 * stations[1];
    samples.push_back(s0);
    samples.push_back(s0 + (stations[1] - s0) / (3.0 * n));
    double step = 0;
    for (size_t j = 1; j <= k; ++j) {
        // The first span is measured from s0, not from the station, so its step is slightly
        // shorter: 0.09999 instead of 0.1 in the same example.
        const double from = j == 1 ? s0 : stations[j - 1];
        step = (stations[j] - from) / n;
        for (int i = 0; i < n - 1; ++i) samples.push_back(samples.back() + step);
        samples.push_back(stations[j]);
    }
    // Replaces the exact end station by a point two thirds of a step past the sample before it:
    // 0.9333 + 0.0666 = 0.9999 in the example. The last samples need not be in ascending order, as
    // each is tested by itself.
    samples.back() = samples[samples.size() - 2] + 0.666 * step;
    samples.push_back(0.9999 * stations[k] + 0.0001 * stations[k - 1]);

    // All samples are evaluated in one call, three coordinates each; a failed evaluation counts as
    // not following.
    std::vector<double> points(samples.size() * 3);
    if (eval_gco_curve(slots, C, static_cast<int32_t>(samples.size()), samples.data(), 0, points.data()) != 0)
        return false;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The stations can span the whole curve while the edge uses part of it; samples outside
        // that part say nothing about the edge.
        if (samples[i] < lo || samples[i] > hi) continue;
        double foot[3], param = 0, distance = 0;
        if (project_point_to_gco_curve(slots, C2, &points[3 * i], foot, &param, &distance) != 0) return false;
        // Written as a negated comparison so that a NaN distance also fails.
        if (!(distance <= tolerance)) return false;
    }
    return true;
}

}  // namespace

// Tells whether the short edge merely continues its neighbour at the given vertex: 1 when its far
// end lies on the neighbour's curve, 0 when it does not or cannot be measured, -1 for arguments
// that do not fit together. With a chord of 0.05 the neighbour's ends must be at least 1.0 apart
// and the far end closer than 0.0005 to its curve. A chord of 0 gives no 1, since no distance is
// below 0.
int short_edge_on_neighbour_curve(gco_block* block, const gco_face* face, int loop, int entry, int32_t vertex,
                                  double chord) {
    if (block == nullptr || face == nullptr || face_entry_count(face) < 0 || loop < 0 || loop >= face->ndom)
        return -1;
    int first = 0;
    // Entries of all loops share one array; with loop sizes 3, 2 and 4, loop 2 covers entries 5 to
    // 8.
    for (int l = 0; l < loop; ++l) first += face->nedges[l];
    const int count = face->nedges[loop];
    if (entry < first || entry >= first + count) return -1;
    const auto* edge = live_block_object<gco_edge>(block, face->edgeptr[entry], GCO_EDGE);
    if (edge == nullptr) return -1;
    // A positive direction means the loop runs the edge from vertid[0] to vertid[1]; otherwise
    // start and end swap.
    const bool along = face->direction[entry] > 0;
    const int32_t start = along ? edge->vertid[0] : edge->vertid[1];
    const int32_t end = along ? edge->vertid[1] : edge->vertid[0];
    int neighbour = -1;
    // The neighbour is the next entry when the loop leaves the edge at the vertex and the previous
    // one when it enters there, wrapping within the loop: in entries 5 to 8, the one after 8 is 5.
    if (end == vertex)
        neighbour = entry + 1 < first + count ? entry + 1 : first;
    else if (start == vertex)
        neighbour = entry > first ? entry - 1 : first + count - 1;
    else
        return -1;
    const int32_t other_id = face->edgeptr[neighbour];
    const auto* other = live_block_object<gco_edge>(block, other_id, GCO_EDGE);
    if (other_id == 0 || other == nullptr) return 0;
    const auto* a = live_block_object<gco_vertex>(block, other->vertid[0], GCO_VERTEX);
    const auto* b = live_block_object<gco_vertex>(block, other->vertid[1], GCO_VERTEX);
    // The length is the straight distance between the neighbour's ends, so a neighbour that closes
    // on itself is refused however long its curve is; the negated form refuses NaN as well.
    if (a == nullptr || b == nullptr || !(distance3(a->org, b->org) >= 20 * chord)) return 0;
    // The end that is not shared with the neighbour; the shared one lies at the joint and would
    // prove nothing.
    const int32_t far_id = edge->vertid[0] == vertex ? edge->vertid[1] : edge->vertid[0];
    const auto* far = live_block_object<gco_vertex>(block, far_id, GCO_VERTEX);
    if (far == nullptr || !live_curve(block, other->curvid)) return 0;
    double foot[3], param = 0, distance = 0;
    if (project_point_to_gco_curve(block->gco_data, other->curvid, far->org, foot, &param, &distance) != 0) return 0;
    return distance < 0.01 * chord ? 1 : 0;
}

// Merges a sliver face into its neighbour: the face's first edge E0 is replaced by its second, E1,
// in the face across E0, then tolerances and vertices are refitted and the face is unlisted from
// the solid. Every test that can refuse comes before the first change, so an early return leaves
// the topology as it was. The face and E0 stay in the block.
void collapse_two_edge_face(gco_block* block, int32_t solid, int32_t face_id, int factor) {
    if (block == nullptr) return;
    auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    if (face == nullptr || face_entry_count(face) < 2 || face->ndom > 1 || face->nedges[0] != 2) return;
    gco_data* slots = block->gco_data;
    const double f = factor_of(factor);
    const double scale = ps_kernel_scale();
    const int32_t ids[2] = {face->edgeptr[0], face->edgeptr[1]};
    gco_edge* edges[2] = {nullptr, nullptr};
    double t[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (ids[i] == 0) return;
        edges[i] = live_block_object<gco_edge>(block, ids[i], GCO_EDGE);
        if (edges[i] == nullptr) return;
        double value = 0;
        // A missing or non-finite edge tolerance becomes -1, which the next line lifts to the
        // floor; with a scale of 1000 that floor is 1e-5 model units.
        t[i] = tolerance_value(slots, ids[i], kEdgeTolKey, 1, &value) && std::isfinite(value) ? f * value : -1;
        if (t[i] < 1e-8 * scale) t[i] = 1e-8 * scale;
    }
    // The allowed gap is the sum of both edge tolerances, or the largest factored vertex tolerance
    // of E1's ends if that is greater. With f 1.5, edge tolerances 0.01 and 0.02 give 0.045, and a
    // vertex tolerance of 0.04 raises it to 0.06.
    double K = t[0] + t[1];
    for (int32_t v : edges[1]->vertid) {
        int index = -1;
        // A vertex may carry several tolerance rows, so all of them are visited; the search
        // resumes after the last index found.
        while (find_next_attribute_by_key(slots, v, kVertexTolKey, &index) == 0) {
            double value = 0;
            int count = 1;
            // The row's type and storage are checked before its value is read as a double.
            if (get_attribute_value_count(slots, v, index, &count) == 0 && count > 0 &&
                slots[v].attributes->attributes[index].value_type == 'd' &&
                slots[v].attributes->attributes[index].values != nullptr) {
                value = slots[v].attributes->attributes[index].values[0].d;
                if (f * value > K) K = f * value;
            }
        }
    }
    // Tested both ways, because a short curve lying along part of a longer one would pass in one
    // direction alone.
    if (!curve_follows(block, edges[0], edges[1], K) || !curve_follows(block, edges[1], edges[0], K)) return;

    // E0 gives way to E1 in the other face O of E0.
    gco_edge* e0 = edges[0];
    gco_edge* e1 = edges[1];
    // O stays -1 when E0 has no face besides this one; there is then nothing to collapse onto and
    // the function returns.
    int32_t O = -1;
    for (int k = 0; k < e0->nface && k < 2; ++k)
        if (e0->faceid[k] != face_id) O = e0->faceid[k];
    auto* other = live_block_object<gco_face>(block, O, GCO_FACE);
    if (O < 0 || other == nullptr || face_entry_count(other) < 0) return;
    const int sense_e0 = face->direction[0] > 0 ? 1 : -1, sense_e1 = face->direction[1] > 0 ? 1 : -1;
    bool replaced = false;
    int first = 0;
    for (int32_t l = 0; l < other->ndom && !replaced; first += other->nedges[l], ++l) {
        for (int e = first; e < first + other->nedges[l]; ++e) {
            if (other->edgeptr[e] != ids[0]) continue;
            const int old_sense = other->direction[e] > 0 ? 1 : -1;
            other->edgeptr[e] = ids[1];
            // Keeps the direction of travel through the other face. In the two-edge loop E0 and E1
            // run opposite ways between the same ends: if both have sense 1 there and the other
            // face used E0 with -1, it now uses E1 with -1 * -1 * 1 = 1.
            other->direction[e] = -sense_e1 * old_sense * sense_e0;
            replaced = true;
        }
    }
    if (!replaced) return;
    // E1 must name its new face in place of the collapsed one, or its face list would point at a
    // face outside the solid.
    for (int k = 0; k < 2; ++k)
        if (e1->faceid[k] == face_id) e1->faceid[k] = O;

    // The pair is reset when the call fails, so that a partly written result is not handed to the
    // tolerance check.
    double ends[2] = {0, -1};
    if (edge_curve_end_data(slots, ids[1], ends) != 0) {
        ends[0] = 0;
        ends[1] = -1;
    }
    edge_gap_result found;
    // E1 now borders a different surface, so its tolerance is set from the gaps just measured,
    // with a tenth to spare: gaps of 0.02 and 0.05 give 0.055.
    if (check_edge_tolerances(block, e1->curvid, face->surfid, other->surfid, ends, &found) == 0)
        set_tolerance_rows(slots, ids[1], kEdgeTolKey, 1.1 * (found.gap_a > found.gap_b ? found.gap_a : found.gap_b));
    // The face's edge data must be rebuilt first, since its boundary now follows E1; the surface
    // is extended only if that worked.
    if (generate_face_edge_data(slots, O) == 0) extend_surface_to_face_domain(slots, O);

    for (int32_t v : e1->vertid) {
        auto* vertex = live_block_object<gco_vertex>(block, v, GCO_VERTEX);
        if (vertex == nullptr) continue;
        // E0 comes off the vertex before the repair and the measurement, so that its curve no
        // longer counts in the distance or in later edge counts.
        int_array_remove_value(vertex, ids[0]);
        double value = 0;
        const bool has = tolerance_value(slots, v, kVertexTolKey, 1, &value);
        // The move is held to a hundredth of the present tolerance, or 1e-6 without one. Only a
        // vertex that already had a tolerance gets a new value, and only if the repair and the
        // measurement both succeeded.
        if (repair_vertex_on_surface(slots, v, has ? 0.01 * value : 1e-6) == 0 && has) {
            const double q = largest_curve_distance(block, v);
            if (q >= 0) set_last_tolerance_row(slots, v, kVertexTolKey, 1.1 * q);
        }
    }
    if (gco_brep* brep = solid_object(block, solid)) unlist_solid_face(brep, face_id);
}

// Walks shells, faces, loops and entries, deleting short edges as it meets them. Returns 0 at the
// end of the walk and also when there is no such solid to begin with, and -1 once the solid has
// vanished on the way; the caller must then not use its id as a solid.
int delete_short_edges(gco_block* block, int32_t solid, int factor) {
    if (block == nullptr || solid_object(block, solid) == nullptr) return 0;
    const double f = factor_of(factor);
    gco_data* slots = block->gco_data;
    // Every step deletes an edge or moves on, so the walk ends; the cap only
    // guards against topology that refers back on itself.
    long steps = 16L * block->num_ents + 1024;

    for (int s = 0;; ++s) {
        // The solid is looked up again at each shell and face because a deletion further in can
        // remove it or change its counts.
        gco_brep* brep = solid_object(block, solid);
        if (brep == nullptr) return -1;
        if (s >= brep->nshells || brep->nfaces == nullptr) break;
        // The position is not advanced in the loop header: when a face leaves the list the next
        // one slides into its place.
        for (int fpos = 0; steps > 0;) {
            brep = solid_object(block, solid);
            if (brep == nullptr) return -1;
            if (s >= brep->nshells || fpos >= brep->nfaces[s] || brep->faceid == nullptr) break;
            const int32_t face_id = brep->faceid[shell_start(brep, s) + fpos];
            bool resume_face = false;
            int first = 0;
            for (int32_t l = 0; !resume_face; ++l) {
                const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
                if (face == nullptr || face_entry_count(face) < 0 || l >= face->ndom) break;
                // The same holds for entries: e moves on when an edge is kept or the loop did not
                // get shorter. The step count is the part that falls on every pass.
                for (int e = first; !resume_face && steps > 0; --steps) {
                    face = live_block_object<gco_face>(block, face_id, GCO_FACE);
                    if (face == nullptr || face_entry_count(face) < 0 || l >= face->ndom ||
                        e >= first + face->nedges[l])
                        break;
                    const int32_t edge_id = face->edgeptr[e];
                    auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
                    // Only uses whose direction agrees with the face's own sense are examined, so
                    // an edge used once each way by two such faces is handled from one of them.
                    if (edge_id <= 0 || edge == nullptr || !(face->direction[e] * face->dirn > 0)) {
                        ++e;
                        continue;
                    }
                    const auto* v0 = live_block_object<gco_vertex>(block, edge->vertid[0], GCO_VERTEX);
                    const auto* v1 = live_block_object<gco_vertex>(block, edge->vertid[1], GCO_VERTEX);
                    if (v0 == nullptr || v1 == nullptr || !live_curve(block, edge->curvid)) {
                        ++e;
                        continue;
                    }
                    // K is the straight distance between the ends, not the length along the curve;
                    // an edge that starts and ends at one vertex has K = 0.
                    const double K = distance3(v0->org, v1->org);
                    const double B = factored_vertex_tolerance(block, edge->vertid[0], f);
                    const double D = factored_vertex_tolerance(block, edge->vertid[1], f);
                    const double F = B + D;
                    double mid[3];
                    const double half = 0.5;
                    // An edge is a candidate if its vertex tolerances together exceed the chord or
                    // the chord is below 0.1 model units. With F = 0.06, a chord of 0.05 goes on
                    // and a chord of 0.5 is kept.
                    if (!(F > K || K < 0.1) || eval_gco_curve(slots, edge->curvid, 1, &half, 1, mid) != 0) {
                        ++e;
                        continue;
                    }
                    // J tells a truly short edge from a long curve whose ends happen to be close:
                    // a straight edge has J = K / 2, while a wide arc over a short chord has J
                    // well above K.
                    const double J = distance3(mid, v0->org);
                    bool remove = false;
                    // The plain case: the tolerances cover the chord and the curve does not bulge
                    // away from it. The small margin lets J equal to K pass.
                    if (F > K && J < K + 1e-10) {
                        remove = true;
                    } else if (K < 0.1 && J < K) {
                        // The tolerances do not cover this chord, so the edge goes only if one end
                        // joins exactly two edges and the edge continues its neighbour's curve
                        // there.
                        int32_t two = -1;
                        if (edge_count(block, edge->vertid[0]) == 2)
                            two = edge->vertid[0];
                        else if (edge_count(block, edge->vertid[1]) == 2)
                            two = edge->vertid[1];
                        remove = two >= 0 && short_edge_on_neighbour_curve(block, face, l, e, two, K) == 1;
                    } else if (J > K && F > K) {
                        // The midpoint lies further out than the chord, so the curve must be open
                        // and the point halfway between the projected ends must agree with that
                        // midpoint within F. On a closed curve that halfway value could fall on
                        // the wrong side, so such edges are kept.
                        int32_t closed = 1;
                        double range[2];
                        double p0 = 0, p1 = 0, foot[3], distance = 0;
                        if (check_curve_closed(&slots[edge->curvid], &closed, range) == 0 && closed == 0 &&
                            project_point_to_gco_curve(slots, edge->curvid, v0->org, foot, &p0, &distance) == 0 &&
                            project_point_to_gco_curve(slots, edge->curvid, v1->org, foot, &p1, &distance) == 0) {
                            const double middle = 0.5 * (p0 + p1);
                            double point[3];
                            remove = eval_gco_curve(slots, edge->curvid, 1, &middle, 0, point) == 0 &&
                                     distance3(point, mid) < F;
                        }
                    }
                    if (!remove) {
                        ++e;
                        continue;
                    }

                    // Delete the edge, merging one vertex into the other.
                    const int32_t faces_of_edge[2] = {edge->nface > 0 ? edge->faceid[0] : -1,
                                                      edge->nface > 1 ? edge->faceid[1] : -1};
                    // Face and entry counts are noted before the deletion; comparing them
                    // afterwards tells how far the walk may move on.
                    const int32_t shell_faces = brep->nfaces[s];
                    const int32_t loop_edges = face->nedges[l];
                    // A vertex joining just two edges goes first, as merging it touches one other
                    // edge. Otherwise the vertex with the larger tolerance stays: with B = 0.01
                    // and D = 0.03, vertid[0] goes. Equal tolerances drop vertid[1].
                    int32_t gone = edge->vertid[1];
                    if (edge_count(block, edge->vertid[0]) == 2)
                        gone = edge->vertid[0];
                    else if (edge_count(block, edge->vertid[1]) == 2)
                        gone = edge->vertid[1];
                    else if (D > B)
                        gone = edge->vertid[0];
                    const int32_t kept = gone == edge->vertid[0] ? edge->vertid[1] : edge->vertid[0];
                    // After this call succeeds the edge pointer must not be used; what is needed
                    // later has been copied. If both ways of removal fail, the edge is logged and
                    // stepped over.
                    if (remove_face_domains(slots, block->num_ents, edge_id, gone) != 0 &&
                        !remove_face_of_seam_edge(block, edge_id)) {
                        log_error("Error in deletion of short edge %d\n", edge_id);
                        ++e;
                        continue;
                    }
                    // Faces left without edges leave the solid; the solid
                    // goes when none is left.
                    for (int32_t noted : faces_of_edge) {
                        // The noted face may itself be gone by now, as in the seam case, so it is
                        // looked up before its entries are tested.
                        const auto* emptied = live_block_object<gco_face>(block, noted, GCO_FACE);
                        if (emptied != nullptr && !face_has_edge(emptied))
                            delete_solid_face(slots, block->num_ents, noted);
                    }
                    brep = solid_object(block, solid);
                    if (brep == nullptr || brep_face_total(brep->nshells, brep->nfaces) <= 0) {
                        if (brep != nullptr) {
                            free_bsolid(&brep);
                            // The slot is cleared after the solid is freed, so that later lookups
                            // find no entity instead of freed memory.
                            slots[solid].entity = nullptr;
                        }
                        return -1;
                    }

                    // The kept vertex now ends curves that ran to the other one, so it is fitted
                    // again to a hundredth of the old joint tolerance, and its own tolerance is
                    // set to 1.1 times the remaining distance.
                    if (repair_vertex_on_surface(slots, kept, 0.01 * F) == 0) {
                        const double q = largest_curve_distance(block, kept);
                        if (q >= 0) {
                            if (slots[kept].attributes == nullptr)
                                add_double_attribute(slots, kept, kVertexTolKey, "VERTEX_TOL", 1.1 * q);
                            else
                                set_tolerance_rows(slots, kept, kVertexTolKey, 1.1 * q);
                        }
                    }
                    for (int32_t noted : faces_of_edge) {
                        const auto* two = live_block_object<gco_face>(block, noted, GCO_FACE);
                        // Removing an entry can turn a three-edge loop into a two-edge one; the
                        // collapse makes its own checks and may still leave the face alone.
                        if (two != nullptr && face_entry_count(two) == 2 && two->ndom == 1)
                            collapse_two_edge_face(block, solid, noted, factor);
                    }

                    brep = solid_object(block, solid);
                    if (brep == nullptr) return -1;
                    if (s >= brep->nshells) break;
                    // The loss can come from an emptied face or from a collapse, and can include
                    // the face being walked, so its loop positions are dropped and the walk
                    // resumes from the face list.
                    const int32_t lost = shell_faces - brep->nfaces[s];
                    if (lost > 0) {
                        // With several faces lost, one of them may have stood before the current
                        // position: at position 3, a drop from 10 faces to 8 resumes at 2.
                        // Visiting a face twice does no harm.
                        if (lost > 1 && fpos > 0) --fpos;
                        resume_face = true;
                        break;
                    }
                    face = live_block_object<gco_face>(block, face_id, GCO_FACE);
                    // If the loop got shorter, the next edge already sits at e: deleting entry 1
                    // of four leaves the former entry 2 there.
                    if (face == nullptr || l >= face->ndom || face->nedges[l] >= loop_edges) ++e;
                }
                if (resume_face) break;
                face = live_block_object<gco_face>(block, face_id, GCO_FACE);
                if (face == nullptr || face_entry_count(face) < 0 || l >= face->ndom) break;
                // Uses the loop's size after the deletions, so the next loop's start is correct in
                // the shortened entry array.
                first += face->nedges[l];
            }
            if (!resume_face) ++fpos;
            if (steps <= 0) break;
        }
    }
    return 0;
}
