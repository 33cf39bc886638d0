/*
 * Ends a check pass of the solid fix: it measures how far edge curves and vertices lie from the
 * geometry they belong to, widens parameter ranges that fall slightly short, and collapses very
 * short edges. The three entry points work on the same gap tables. The edge check rewrites the
 * edge rows but keeps the vertex links already in them, the vertex check reaches the edges through
 * those rows, and the deletion edits edge, vertex and face rows together. So the tables must be
 * filled and linked first, and the deletion comes last because it renumbers rows. The checks
 * report 1 for a distance above the tolerance, while range changes go straight into the model.
 */
#include "repair/solid_fix_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/face_domains.h"
#include "geometry/short_edge_collapse.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_trimming.h"
#include "geometry/surface_uv_range.h"
#include "repair/edge_gap_measure.h"

namespace {

// Gives -1 when the id is not a live face; check_edge_gaps then treats a second side without a
// surface as absent.
int32_t surface_of_live_face(const gco_block* block, int32_t face_id) {
    const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    return face ? face->surfid : -1;
}

// Widens the psurface's range in u and v to the edge's box on it when the
// box overshoots by less than 0.01 of the range.
void extend_surface_to_box(gco_data* slots, int32_t surface, const double box[4]) {
    // Other surface types keep their range. Both range and box are laid out as u low, v low, u
    // high, v high, hence the dir and dir + 2 indexing below.
    if (slot_entity_type(slots, surface) != GCO_PSURFACE) return;
    double range[4] = {0, 0, 1, 1};
    get_surface_uv_range(slots, surface, range);
    for (int dir = 0; dir < 2; ++dir) {
        const double lo = range[dir], hi = range[dir + 2];
        const double R = hi - lo;
        // Written as a negated test so that a NaN extent is skipped as well as an empty or
        // inverted one.
        if (!(R > 0)) continue;
        // The margin is the least widening applied, so a tiny overshoot does not lead to a trim of
        // almost nothing. For a range 0 to 10 the band is 0.1 and the margin 0.00002: a box low of
        // -0.05 gives a new low of -0.05, a box low of -1e-9 gives -0.00002, and a box low of -0.2
        // leaves the range alone.
        const double band = 0.01 * R, margin = 2e-6 * R;
        const double edge_lo = box[dir], edge_hi = box[dir + 2];
        double new_lo = lo, new_hi = hi;
        if (edge_lo < lo && lo - edge_lo < band) new_lo = std::min(edge_lo, lo - margin);
        if (edge_hi > hi && edge_hi - hi < band) new_hi = std::max(edge_hi, hi + margin);
        if (new_lo == lo && new_hi == hi) continue;
        const int rc = dir == 0 ? trim_surface_u_by_type(slots, surface, new_lo, new_hi)
                                : trim_surface_v_by_type(slots, surface, new_lo, new_hi);
        if (rc == 0 && fix_solid_debug)
            log_debug(dir == 0 ? "Surface %d u extended from %f, %f to %f, %f\n"
                               : "Surface %d v extended from %f, %f to %f, %f\n",
                      surface, lo, hi, new_lo, new_hi);
    }
}

}  // namespace

// Returns 0 when the gaps are within eps, 1 when a curve is farther than eps from one of its
// surfaces, and -1 when an edge could not be measured. Null arguments also give 0. The gap between
// the two surfaces is only logged and does not affect the result.
int check_edge_gaps(gco_block* block, int32_t edge_count, double eps, const int32_t* edge_ids,
                    edge_gap_row* rows) {
    if (!block || !edge_ids || !rows) return 0;
    int result = 0;
    for (int32_t i = 0; i < edge_count; ++i) {
        edge_gap_row& row = rows[i];
        // The row is reset to drop the previous measurement, but its vertex links come from the
        // earlier linking step and are not recomputed here. Without this save,
        // delete_zero_length_edges would lose the end vertices of the edge.
        const int32_t start_row = row.start_vertex_row, end_row = row.end_vertex_row;
        row = edge_gap_row();
        row.start_vertex_row = start_row;
        row.end_vertex_row = end_row;
        row.edge = edge_ids[i];
        auto* edge = live_block_object<gco_edge>(block, row.edge, GCO_EDGE);
        const int32_t curve = edge ? edge->curvid : 0;
        const bool two = edge && edge->nface >= 2;
        if (edge) {
            row.surface_a = surface_of_live_face(block, edge->faceid[0]);
            if (two) row.surface_b = surface_of_live_face(block, edge->faceid[1]);
        }
        double ends[2] = {0, -1};
        // On failure the pair goes back to 0, -1, whatever the call left in it, so the measurement
        // sees a descending pair instead of half-written values.
        if (!edge || edge_curve_end_data(block->gco_data, row.edge, ends) != 0) {
            ends[0] = 0;
            ends[1] = -1;
        }
        edge_gap_result found;
        int rc = -1;
        if (edge)
            rc = measure_edge_gap_row(block, row, curve, two, ends, &found);
        else
            log_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, row.surface_a,
                      row.surface_b, curve);
        // A failed measurement overrides an earlier 1 and then stays, because the gap tests raise
        // the result only from 0. The loop still goes on, so the remaining rows get filled.
        if (rc != 0) {
            result = -1;
        } else {
            if (result == 0 && row.gap_a > eps) result = 1;
            const double d1 = row.gap_a, d2 = row.gap_b, g = row.surface_gap;
            if (fix_solid_debug) {
                if (d1 > eps || d2 > eps) {
                    if (d1 > eps) {
                        log_info("Edge gco id %4d curve %4d vs surf %4d - dist %.10f\n", row.edge, curve,
                                 row.surface_a, d1);
                        if (d2 > eps)
                            log_info("                            vs surf %4d - dist %.10f\n", row.surface_b, d2);
                    } else {
                        log_info("Edge gco id %4d curve %4d vs surf %4d - dist %.10f\n", row.edge, curve,
                                 row.surface_b, d2);
                    }
                    if (g > eps)
                        log_info("                  surf %4d vs surf %4d - dist %.10f\n", row.surface_a,
                                 row.surface_b, g);
                } else if (g > eps) {
                    log_info("Edge gco id %4d  surf %4d vs surf %4d - dist %.10f - info only\n", row.edge,
                             row.surface_a, row.surface_b, g);
                }
            }
            // The box holds four values for the first surface and then four for the second.
            // Widening happens even when the gap is above eps, and only after a successful
            // measurement, since otherwise there is no box to use.
            extend_surface_to_box(block->gco_data, row.surface_a, found.uv_box);
            if (row.surface_b >= 0) extend_surface_to_box(block->gco_data, row.surface_b, found.uv_box + 4);
        }
        // With no second surface, its fields are cleared so that later readers of the row see no
        // gap on that side.
        if (row.surface_b < 0) {
            row.form_b = 0;
            row.iso_b = 0;
            row.gap_b = 0;
        } else if (rc == 0 && result == 0 && row.gap_b > eps) {
            result = 1;
        }
    }
    return result;
}

// Returns 1 when a vertex is farther than eps from one of its surfaces or edge curves, and marks
// that row with state 100; otherwise 0. A vertex outside a parameter range does not count as a
// failure: the range is widened if the overshoot is small, or the case is only logged.
int check_vertices(gco_data* slots, double eps, int32_t vertex_count, vertex_gap_row* vertex_rows,
                   const edge_gap_row* edge_rows, int32_t edge_count) {
    if (!slots || !vertex_rows) return 0;
    int result = 0;
    for (int32_t r = 0; r < vertex_count; ++r) {
        vertex_gap_row& v = vertex_rows[r];
        const gco_vertex* vx = slot_object<gco_vertex>(slots, v.vertex, GCO_VERTEX);
        if (!vx) continue;
        // The count is capped by the allocated slots, so a surface count larger than the arrays
        // cannot cause a read past their end.
        const int32_t ns = v.surfaces && v.slots > 0 ? std::min(v.surface_count, v.slots) : 0;
        for (int32_t s = 0; s < ns; ++s) {
            const int32_t id = v.surfaces[s];
            double range[4] = {0, 0, 1, 1};
            get_surface_uv_range(slots, id, range);
            double rec[9], uv[2] = {0, 0};
            // The projection runs at a hundredth of eps, so its own error stays small against the
            // distance being judged. A surface it fails on is skipped and leaves the result
            // unchanged.
            if (project_point_to_gco_surface(vx->org, slots, id, 0.01 * eps, 0, 0, rec, uv) != 0) continue;
            const double d[3] = {rec[0] - vx->org[0], rec[1] - vx->org[1], rec[2] - vx->org[2]};
            const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (d2 > eps * eps) {
                result = 1;
                v.state = 100;
                if (fix_solid_debug)
                    log_debug("Vertex gco id %d id %d (ns %d) vs surface id %d - dist %.10f\n", v.vertex, r,
                              v.surface_count, id, std::sqrt(d2));
                // A surface the vertex does not lie on is not widened, as the foot's parameters
                // say nothing useful about the range it needs.
                continue;
            }
            // Planes take part in the distance test only; their range is left alone.
            if (slot_entity_type(slots, id) == GCO_PLANE) continue;
            static const char* const kMin[2] = {"Vertex gco id %d id %d vs surface id %d - u min extent %.8f vs %.8f\n",
                                                "Vertex gco id %d id %d vs surface id %d - v min extent %.8f vs %.8f\n"};
            static const char* const kMax[2] = {"Vertex gco id %d id %d vs surface id %d - u max extent %.8f vs %.8f\n",
                                                "Vertex gco id %d id %d vs surface id %d - v max extent %.8f vs %.8f\n"};
            // Both directions against the range measured before any change.
            for (int dir = 0; dir < 2; ++dir) {
                const double lo = range[dir], hi = range[dir + 2], R = hi - lo, p = uv[dir];
                if (!(R > 0)) continue;
                auto trim = [&](double a, double b) {
                    if (dir == 0) trim_surface_u_by_type(slots, id, a, b);
                    else trim_surface_v_by_type(slots, id, a, b);
                };
                // Overshoots up to 1e-11 are taken as rounding. For a range 0 to 2 the limit is
                // 0.02: p = -0.01 moves the low bound to -0.01, while p = -0.03 changes nothing
                // and is logged in debug mode.
                if (p < lo - 1e-11) {
                    if (p > lo - 0.01 * R) trim(std::min(p, lo - 2e-6 * R), hi);
                    else if (fix_solid_debug) log_debug(kMin[dir], v.vertex, r, id, p, lo);
                } else if (p > hi + 1e-11) {
                    if (p < hi + 0.01 * R) trim(lo, std::max(p, hi + 2e-6 * R));
                    else if (fix_solid_debug) log_debug(kMax[dir], v.vertex, r, id, p, hi);
                }
            }
        }
        // The edge list runs over all slots, not the surface count; unused entries hold -1 and are
        // dropped by the range test on e.
        const int32_t n = v.edge_rows ? v.slots : 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = v.edge_rows[i];
            if (!edge_rows || e < 0 || e >= edge_count) continue;
            const gco_edge* edge = slot_object<gco_edge>(slots, edge_rows[e].edge, GCO_EDGE);
            if (!edge) continue;
            const int32_t curve = edge->curvid;
            double foot[3], p = 0, dist = 0;
            if (curve <= 0 || project_point_on_curve_entity(slots, curve, vx->org, 0.01 * eps, foot, &p, &dist) != 0)
                continue;
            // Unlike the surface test, a vertex too far from the curve still goes on to the extent
            // check below.
            if (dist > eps) {
                result = 1;
                v.state = 100;
                if (fix_solid_debug)
                    log_debug("Vertex gco id %d id %d vs edge id %d curve id %d - dist %.10f\n", v.vertex, r,
                              edge_rows[e].edge, curve, dist);
            }
            double s = 0, t = 0;
            if (get_gco_curve_extents(slots, curve, &s, &t) != 0) continue;
            // The start vertex may only lower the curve's first parameter and the end vertex only
            // raise its last, each by less than 1 percent of the range. For 0 to 50 that is 0.5: a
            // start vertex at -0.3 makes the range -0.3 to 50, but a start vertex at 50.3 extends
            // nothing.
            const double o = 0.01 * (t - s);
            const bool is_start = edge->vertid[0] == v.vertex, is_end = edge->vertid[1] == v.vertex;
            // The value 1 means no extension was tried, which separates that case from a failed
            // one in the messages below.
            int rc = 1;
            if (p < s && is_start && p > s - o) rc = set_gco_curve_extents(slots, curve, p, t);
            else if (p > t && is_end && p < t + o) rc = set_gco_curve_extents(slots, curve, s, p);
            if (rc == 1) {
                if ((p < s || p > t) && fix_solid_debug)
                    log_debug("Curve %d extents - vertex %d at %f outside %f %f\n", curve, v.vertex, p, s, t);
            } else if (rc != 0 && fix_solid_debug) {
                log_debug("Curve %d extents - vertex %d at %f outside %f %f - extrapolation failed\n", curve,
                          v.vertex, p, s, t);
            }
        }
    }
    return result;
}

namespace {

double gap_between_points(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Grows the four arrays of the row to n entries (new edge rows -1). False
// when memory runs out (the row unchanged).
bool grow_vertex_row(vertex_gap_row* row, int32_t n) {
    if (n <= row->slots) return true;
    // All four new arrays are obtained before the old ones are touched, so a failure can free the
    // new ones and leave the row intact. The edge array is not zeroed because 0 is a valid row
    // index; it is filled with -1 instead.
    int32_t* surfaces = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
    double* distances = static_cast<double*>(std::calloc(n, sizeof(double)));
    int32_t* positions = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
    int32_t* edges = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    if (!surfaces || !distances || !positions || !edges) {
        std::free(surfaces);
        std::free(distances);
        std::free(positions);
        std::free(edges);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) edges[i] = -1;
    for (int32_t i = 0; i < row->slots; ++i) {
        if (row->surfaces) surfaces[i] = row->surfaces[i];
        if (row->distances) distances[i] = row->distances[i];
        if (row->positions) positions[i] = row->positions[i];
        if (row->edge_rows) edges[i] = row->edge_rows[i];
    }
    std::free(row->surfaces);
    std::free(row->distances);
    std::free(row->positions);
    std::free(row->edge_rows);
    row->surfaces = surfaces;
    row->distances = distances;
    row->positions = positions;
    row->edge_rows = edges;
    row->slots = n;
    return true;
}

// Uses in the first loop of the face.
int32_t first_loop_uses(gco_data* slots, int32_t face_id) {
    // A missing face or one without loops counts as 0, which makes delete_zero_length_edges leave
    // the edge in place.
    const gco_face* f = slot_object<gco_face>(slots, face_id, GCO_FACE);
    return f && f->ndom > 0 && f->nedges ? f->nedges[0] : 0;
}

}  // namespace

// Collapses edges whose ends and curve midpoint lie within 100 * eps, then compacts the tables.
// Returns 0, or -1 when memory runs out; edges collapsed before that stay collapsed and are still
// compacted. An edge that fails a condition is simply passed over.
int delete_zero_length_edges(gco_block* block, double eps, gap_tables* t) {
    if (!block || !t || !t->edges || !t->vertices || !t->edge_ids || !t->vertex_ids) return 0;
    gco_data* slots = block->gco_data;
    const double threshold = 100 * eps;
    const int32_t ne = t->edge_count, nv = t->vertex_count;
    std::vector<uint8_t> deleted;
    try {
        deleted.assign(ne, 0);
    } catch (...) {
        return -1;
    }
    int result = 0;
    int32_t count = 0;
    for (int32_t i = 0; i < ne && result == 0; ++i) {
        const edge_gap_row& row = t->edges[i];
        const int32_t va = row.start_vertex_row, vb = row.end_vertex_row;
        // Closed edges, whose two ends share a row, are left alone, as are edges with an end that
        // is not linked to a valid row.
        if (va == vb || va < 0 || vb < 0 || va >= nv || vb >= nv) continue;
        vertex_gap_row& A = t->vertices[va];
        vertex_gap_row& B = t->vertices[vb];
        gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
        const gco_vertex* a = slot_object<gco_vertex>(slots, A.vertex, GCO_VERTEX);
        const gco_vertex* b = slot_object<gco_vertex>(slots, B.vertex, GCO_VERTEX);
        if (!edge || !a || !b) continue;
        double ends[2] = {0, -1};
        const bool reversed = edge_curve_end_data(slots, row.edge, ends) != 0 && ends[0] > ends[1];
        // Close ends alone are not enough: one end vertex must have exactly two surfaces, or the
        // flag above must be set.
        if (!(A.surface_count == 2 || B.surface_count == 2 || reversed)) continue;
        if (gap_between_points(a->org, b->org) >= threshold) continue;
        // The curve's midpoint (fraction 0.5 of its range) near the end vertex.
        const double half = 0.5;
        double mid[3];
        // Near ends do not prove a short edge. An almost closed circle of radius 10 has its ends
        // together but its midpoint about 20 away, and this test keeps it.
        if (eval_gco_curve(slots, edge->curvid, 1, &half, 1, mid) != 0 || gap_between_points(mid, b->org) >= threshold) continue;
        bool faces_ok = edge->nface > 0;
        // The first loop needs more than three edge uses, so that at least three remain once this
        // edge is gone.
        for (int32_t f = 0; f < edge->nface && f < 2; ++f) faces_ok = faces_ok && first_loop_uses(slots, edge->faceid[f]) > 3;
        if (!faces_ok) continue;
        // The start vertex goes if it has two surfaces, even when the end vertex has two as well;
        // in the other cases the end vertex goes.
        const bool remove_start = A.surface_count == 2;
        const int32_t removed = remove_start ? va : vb, kept = remove_start ? vb : va;
        // Face and vertex ids are copied before the collapse, so the table updates do not depend
        // on the edge record afterwards.
        const int32_t faces[2] = {edge->nface > 0 ? edge->faceid[0] : -1, edge->nface > 1 ? edge->faceid[1] : -1};
        const int32_t removed_id = t->vertices[removed].vertex, kept_id = t->vertices[kept].vertex;
        // The kept row must hold the merged edge list; grown before the
        // model changes so that a failure leaves both as they were.
        vertex_gap_row& K = t->vertices[kept];
        vertex_gap_row& D = t->vertices[removed];
        std::vector<int32_t> merged;
        // Both lists are joined without the collapsed edge. With i = 7, a kept list 4, 7 and a
        // removed list 7, 9 give 4, 9, which fits the two existing slots.
        for (int32_t k = 0; k < K.slots && K.edge_rows; ++k)
            if (K.edge_rows[k] != i) merged.push_back(K.edge_rows[k]);
        for (int32_t k = 0; k < D.slots && D.edge_rows; ++k)
            if (D.edge_rows[k] != i) merged.push_back(D.edge_rows[k]);
        if (!grow_vertex_row(&K, int32_t(merged.size()))) {
            result = -1;
            break;
        }
        // A refused collapse leaves the edge in the tables; a row already grown just keeps its
        // extra slots, with -1 as edge rows.
        if (collapse_short_edge(slots, block->num_ents, row.edge, removed_id) != 0) {
            if (fix_solid_debug) log_info("Error deleting zero length edge\n");
            continue;
        }
        (void)kept_id;
        // 1. Other edges of the removed vertex end at the kept row.
        for (int32_t k = 0; k < D.slots && D.edge_rows; ++k) {
            const int32_t e = D.edge_rows[k];
            if (e < 0 || e >= ne || e == i) continue;
            // Both ends are tested separately, since an edge may start and end at the removed
            // vertex.
            if (t->edges[e].start_vertex_row == removed) t->edges[e].start_vertex_row = kept;
            if (t->edges[e].end_vertex_row == removed) t->edges[e].end_vertex_row = kept;
        }
        // 2. The kept row's edge list: its own then the removed row's.
        for (int32_t k = 0; k < K.slots; ++k) K.edge_rows[k] = k < int32_t(merged.size()) ? merged[k] : -1;
        // 3. The edge leaves its faces' rows.
        for (int32_t f = 0; f < 2 && t->faces; ++f) {
            for (int32_t fr = 0; fr < t->face_count; ++fr) {
                face_edge_rows& F = t->faces[fr];
                if (F.face != faces[f] || !F.rows) continue;
                int32_t w = 0;
                for (int32_t k = 0; k < F.count; ++k)
                    if (F.rows[k] != i) F.rows[w++] = F.rows[k];
                F.count = w;
            }
        }
        // 4. Its id leaves the edge list (at the end); the removed vertex's
        // id is negated.
        deleted[i] = 1;
        // The negative id marks the row for the compaction below. Rows are not dropped inside the
        // loop, because the indexes in use there would shift.
        t->vertex_ids[removed] = -std::abs(t->vertex_ids[removed]);
        ++count;
    }
    // 5. Compaction: edge rows and ids follow the surviving edges; rows of
    // removed vertices are freed and dropped.
    if (count > 0) {
        // Survivors slide down in order. If row 1 of four is deleted, rows 2 and 3 move to 1 and
        // 2, row 3 is reset and the count becomes 3. Row indexes stored in the edge and vertex
        // rows keep the old numbering, so both must be refilled and linked before further use, as
        // the driver does at the start of a pass.
        int32_t w = 0;
        for (int32_t i = 0; i < ne; ++i) {
            if (deleted[i]) continue;
            t->edges[w] = t->edges[i];
            t->edge_ids[w] = t->edge_ids[i];
            ++w;
        }
        for (int32_t i = w; i < ne; ++i) t->edges[i] = edge_gap_row();
        t->edge_count = w;
    }
    int32_t w = 0;
    for (int32_t r = 0; r < nv; ++r) {
        if (t->vertex_ids[r] < 0) {
            vertex_gap_row& row = t->vertices[r];
            std::free(row.surfaces);
            std::free(row.distances);
            std::free(row.positions);
            std::free(row.edge_rows);
            row = vertex_gap_row();
            continue;
        }
        if (w != r) {
            // The copy takes over the raw array pointers, so the source row is reset at once; two
            // rows holding the same arrays would free them twice.
            t->vertices[w] = t->vertices[r];
            t->vertices[r] = vertex_gap_row();
            t->vertex_ids[w] = t->vertex_ids[r];
        }
        ++w;
    }
    t->vertex_count = w;
    return result;
}
