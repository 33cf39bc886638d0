// Edge and vertex gap rows of a B-rep solid (see gap_rows.h).
#include "repair/gap_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/face_domains.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_uv_range.h"
#include "geometry/topology_lists.h"
#include "repair/edge_gap_measure.h"
#include "repair/face_tolerance_checks.h"

namespace {

// Flattens a solid into linked tables, with one row per listed edge, rows for its vertices and a
// record per face, so that later steps can work with row indexes instead of walking the entity
// block. Collection fixes the row order first. The edge fill then measures each edge curve against
// its surfaces, and the vertex fill projects each vertex onto the surfaces around it. Linking
// comes last because it reads the edge forms, the vertex surfaces and the slot arrays that the two
// fills leave behind. A failed measurement or projection is logged and carried in the result, and
// the remaining rows are still filled.
template <class T>
T* new_array(size_t n) {
    // An empty list still gets one element, so a null return means that memory ran out. The zeroed
    // memory also leaves pointers inside records null, and the clean-up paths pass those to free
    // without harm.
    return static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
}

// The surface of a live face, or -1.
int32_t face_surface(const gco_block* block, int32_t face_id) {
    // A dead face and a face whose surfid is -1 look the same to callers, which test for a
    // negative value.
    const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    return face != nullptr ? face->surfid : -1;
}

// Clears the pointers after freeing, so a second call on the same row does nothing. The slots
// count is left as it was; a caller that keeps the row must reset it, because loops over edge_rows
// run up to slots.
void free_vertex_row(vertex_gap_row* row) {
    std::free(row->surfaces);
    std::free(row->distances);
    std::free(row->positions);
    std::free(row->edge_rows);
    row->surfaces = nullptr;
    row->distances = nullptr;
    row->positions = nullptr;
    row->edge_rows = nullptr;
}

// Enters edge row e in the first free slot of the vertex row (and, for a
// closed edge, the one after it), unless it is there already.
void enter_edge_row(vertex_gap_row* row, int32_t e, bool twice) {
    // Without this scan, linking the same edge to the vertex again would use up slots that belong
    // to other edges.
    for (int32_t k = 0; k < row->slots; ++k)
        if (row->edge_rows[k] == e) return;
    // With three free slots, a closed edge of row 5 turns {-1, -1, -1} into {5, 5, -1}, and an
    // open edge gives {5, -1, -1}. When no slot is free the edge is not entered.
    for (int32_t k = 0; k < row->slots; ++k) {
        if (row->edge_rows[k] != -1) continue;
        row->edge_rows[k] = e;
        if (twice && k + 1 < row->slots && row->edge_rows[k + 1] == -1) row->edge_rows[k + 1] = e;
        return;
    }
}

}  // namespace

// ---------------------------------------------------------------- collection

int collect_solid_topology(gco_block* block, int32_t solid, int32_t* face_count, int32_t* edge_count,
                           int32_t* vertex_count, int32_t** edge_ids, int32_t** vertex_ids,
                           face_edge_rows** faces) {
    *face_count = *edge_count = *vertex_count = 0;
    *edge_ids = *vertex_ids = nullptr;
    *faces = nullptr;
    // A null block gives type 0, which matches neither accepted type, so the block is not read
    // before this test has passed.
    const int type = block ? live_type(block->gco_data, block->num_ents, solid) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    const auto* brep = static_cast<const gco_brep*>(block->gco_data[solid].entity);
    if (brep == nullptr) return -1;
    // A solid with no faces is accepted even with a null face list and yields empty tables.
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    if (total < 0 || (total > 0 && brep->faceid == nullptr)) return -1;

    std::vector<int32_t> edges, vertices;
    // Maps an edge id to its row index. It is filled in the first pass and read in the second, and
    // it also keeps an edge from being listed twice.
    std::unordered_map<int32_t, int32_t> edge_row;
    for (int64_t f = 0; f < total; ++f) {
        const int32_t face_id = brep->faceid[f];
        const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        // A dead face gives -1, so the loop over its entries does not run, but the face still gets
        // a record with no rows in the second pass.
        const int n = face ? face_entry_count(face) : -1;
        for (int e = 0; e < n; ++e) {
            const int32_t entry = face->edgeptr[e];
            // A negative entry names a vertex by its negated id: -12 stands for vertex 12. There
            // is no duplicate check here, so two such entries give two vertex rows.
            if (entry < 0) {
                if (live_block_object<gco_vertex>(block, -entry, GCO_VERTEX) != nullptr) vertices.push_back(-entry);
                continue;
            }
            const auto* edge = live_block_object<gco_edge>(block, entry, GCO_EDGE);
            // A shared edge is taken from the face in faceid[0], even when its other face is
            // walked earlier. The count test covers an edge that this face uses twice, as a seam
            // does.
            if (edge == nullptr || edge->faceid[0] != face_id || edge_row.count(entry) != 0) continue;
            edge_row[entry] = static_cast<int32_t>(edges.size());
            edges.push_back(entry);
            for (int k = 0; k < 2; ++k) {
                const int32_t v = edge->vertid[k];
                // Both ends of a closed edge are the same vertex, which must not be listed a
                // second time.
                if (k == 1 && v == edge->vertid[0]) break;
                const auto* vertex = live_block_object<gco_vertex>(block, v, GCO_VERTEX);
                // Only the edge at the head of the vertex's edge list may list it. As each edge is
                // handled once, this gives one row per vertex on this path without a set of
                // visited vertices.
                if (vertex != nullptr && vertex->ncurves > 0 && vertex->edgelist != nullptr &&
                    vertex->edgelist[0] == entry)
                    vertices.push_back(v);
            }
        }
    }

    int32_t* e_ids = new_array<int32_t>(edges.size());
    int32_t* v_ids = new_array<int32_t>(vertices.size());
    face_edge_rows* records = new_array<face_edge_rows>(static_cast<size_t>(total));
    // The outputs are still null and zero here and are assigned only after the second pass, so
    // each failure below just has to release the local arrays.
    if (e_ids == nullptr || v_ids == nullptr || records == nullptr) {
        std::free(e_ids);
        std::free(v_ids);
        std::free(records);
        return -1;
    }
    std::copy(edges.begin(), edges.end(), e_ids);
    std::copy(vertices.begin(), vertices.end(), v_ids);
    // A second pass is needed because a face can use an edge that only a later face lists; its row
    // number is not known until all the faces have been walked.
    for (int64_t f = 0; f < total; ++f) {
        face_edge_rows& rec = records[f];
        rec.face = brep->faceid[f];
        const auto* face = live_block_object<gco_face>(block, rec.face, GCO_FACE);
        const int n = face ? face_entry_count(face) : -1;
        std::vector<int32_t> rows;
        for (int e = 0; e < n; ++e) {
            // Vertex entries are skipped, so positions in rows differ from positions in edgeptr:
            // the entries 7, -12, 9 give two rows, and edge 9 is at index 1.
            if (face->edgeptr[e] <= 0) continue;
            const auto it = edge_row.find(face->edgeptr[e]);
            rows.push_back(it != edge_row.end() ? it->second : -1);
        }
        rec.count = static_cast<int32_t>(rows.size());
        rec.rows = new_array<int32_t>(rows.size());
        if (rec.rows == nullptr) {
            // The failed record f is included because its null pointer is harmless to free. The
            // records after it have no rows yet.
            for (int64_t g = 0; g <= f; ++g) std::free(records[g].rows);
            std::free(records);
            std::free(e_ids);
            std::free(v_ids);
            return -1;
        }
        std::copy(rows.begin(), rows.end(), rec.rows);
    }
    *face_count = static_cast<int32_t>(total);
    *edge_count = static_cast<int32_t>(edges.size());
    *vertex_count = static_cast<int32_t>(vertices.size());
    *edge_ids = e_ids;
    *vertex_ids = v_ids;
    *faces = records;
    return 0;
}

// ---------------------------------------------------------------- edge rows

int measure_edge_gap_row(gco_block* block, edge_gap_row& row, int32_t curve, bool two, const double ends[2],
                         edge_gap_result* found_out) {
    edge_gap_result found;
    // A missing surface is caught before the call, because passing -1 as the second surface is
    // also how a one-face edge is measured. The two cases must not be confused.
    const int r = (row.surface_a < 0 || (two && row.surface_b < 0))
                      ? -1
                      : check_edge_tolerances(block, curve, row.surface_a, two ? row.surface_b : -1, ends, &found);
    if (r != 0) {
        log_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, row.surface_a, row.surface_b,
                  curve);
        return -1;
    }
    // The row is written only after success, so a failed measurement leaves whatever values it
    // held before.
    row.continuity = found.continuity;
    row.form_a = found.form_a;
    row.form_b = found.form_b;
    row.iso_a = found.iso_a;
    row.iso_b = found.iso_b;
    row.gap_a = found.gap_a;
    row.gap_b = found.gap_b;
    row.surface_gap = found.surface_gap;
    if (found_out) *found_out = found;
    return 0;
}

int fill_edge_gap_table(gco_block* block, int32_t edge_count, const int32_t* edge_ids, edge_gap_row* rows) {
    int result = 0;
    for (int32_t i = 0; i < edge_count; ++i) {
        edge_gap_row& row = rows[i];
        // The reset puts the gaps at -1, so a row whose edge is dead or cannot be measured is
        // still recognisable as unmeasured.
        row = edge_gap_row();
        row.edge = edge_ids[i];
        auto* edge = live_block_object<gco_edge>(block, row.edge, GCO_EDGE);
        if (edge == nullptr) {
            log_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, -1, -1, 0);
            result = -1;
            continue;
        }
        row.surface_a = face_surface(block, edge->faceid[0]);
        if (edge->nface >= 2) {
            if (edge->faceid[1] == -1) {
                // This changes the entity itself: an edge that claims two faces but has -1 as the
                // second becomes a one-face edge. The measurement below and the vertex fill both
                // read nface afterwards.
                edge->nface = 1;
            } else {
                row.surface_b = face_surface(block, edge->faceid[1]);
            }
        }
        // Through the memo of the analysis, when one is live: the face checks
        // ask for the same ends again.
        double ends[2] = {0, -1};
        // If the end parameters cannot be had, anything the call wrote is replaced by the pair 0,
        // -1, and the measurement is still attempted with it.
        if (memo_edge_curve_end_data(block->gco_data, row.edge, ends) != 0) {
            ends[0] = 0;
            ends[1] = -1;
        }
        if (measure_edge_gap_row(block, row, edge->curvid, edge->nface >= 2, ends) != 0) result = -1;
        // This runs after a failed measurement too, so with no second surface gap_b ends at 0
        // while gap_a may still be -1. Use gap_a to tell whether the row was measured.
        if (row.surface_b < 0) {
            row.form_b = 0;
            row.iso_b = 0;
            row.gap_b = 0;
        }
    }
    return result;
}

// ---------------------------------------------------------------- vertex rows

int fill_vertex_gap_table(gco_block* block, int32_t vertex_count, const int32_t* vertex_ids, vertex_gap_row* rows) {
    int result = 0;
    for (int32_t i = 0; i < vertex_count; ++i) {
        vertex_gap_row& row = rows[i];
        row = vertex_gap_row();
        row.vertex = vertex_ids[i];
        const auto* vertex = live_block_object<gco_vertex>(block, row.vertex, GCO_VERTEX);
        // A dead vertex or one without curves gets zero slots. Its arrays are still allocated, so
        // the null test below reports only a lack of memory.
        const int32_t n = (vertex != nullptr && vertex->ncurves > 0 && vertex->edgelist != nullptr) ? vertex->ncurves : 0;
        row.slots = n;
        row.surfaces = new_array<int32_t>(n);
        row.distances = new_array<double>(n);
        row.positions = new_array<int32_t>(n);
        row.edge_rows = new_array<int32_t>(n);
        if (!row.surfaces || !row.distances || !row.positions || !row.edge_rows) {
            // Some of the four arrays may exist at this point. With slots at 0 and surface_count
            // still 0, linking passes over the row without touching its null arrays.
            free_vertex_row(&row);
            row.slots = 0;
            log_error("Error in vertex %d surface identification\n", row.vertex);
            result = -1;
            continue;
        }
        // Row 0 is a valid edge row, so the zeroed memory cannot serve as the mark for a free
        // slot.
        for (int32_t k = 0; k < n; ++k) row.edge_rows[k] = -1;
        for (int32_t c = 0; c < n; ++c) {
            const auto* edge = live_block_object<gco_edge>(block, vertex->edgelist[c], GCO_EDGE);
            if (vertex->edgelist[c] <= 0 || edge == nullptr) continue;
            for (int f = 0; f < 2 && f < edge->nface; ++f) {
                if (edge->faceid[f] == -1) continue;
                const int32_t surface = face_surface(block, edge->faceid[f]);
                if (surface < 0) continue;
                bool known = false;
                // Neighbouring edges usually share a face, so the same surface turns up
                // repeatedly; it is kept once, at its first discovery.
                for (int32_t s = 0; s < row.surface_count; ++s) known = known || row.surfaces[s] == surface;
                if (known) continue;
                // The arrays hold one surface per curve. A vertex with a single curve between two
                // different surfaces fills its one slot with the first and fails on the second.
                if (row.surface_count >= n) {
                    log_error("Error in vertex %d surface identification\n", row.vertex);
                    result = -1;
                    row.failed = 1;
                    continue;
                }
                // The slot is claimed before the projection, so a surface that fails stays in the
                // list and is not tried again from the next edge.
                const int32_t s = row.surface_count++;
                row.surfaces[s] = surface;
                double record[9] = {0}, uv[2] = {0, 0};
                if (project_point_to_gco_surface(vertex->org, block->gco_data, surface, 1e-8, 0, 0, record, uv) != 0) {
                    // Not a distance of 0: the row's tolerance would read as exact.
                    log_error("Error in projection of vertex %d on surface %d\n", row.vertex, surface);
                    result = -1;
                    row.failed = 1;
                    // The stored 0 is only a filler. A reader has to check failed before taking it
                    // for a distance.
                    row.distances[s] = 0;
                    row.positions[s] = 0;
                    continue;
                }
                const double dx = vertex->org[0] - record[0], dy = vertex->org[1] - record[1],
                             dz = vertex->org[2] - record[2];
                const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Kept as measured, however large; a large one is reported.
                if (!(d < 0.1 / run_unit_scale())) log_debug("Found large vertex tolerance (%f) for vertex %d\n", d, row.vertex);
                row.distances[s] = d;
                // The order is umin, vmin, umax, vmax, so u uses the entries 0 and 2, and v uses 1
                // and 3.
                double range[4] = {0, 0, 1, 1};
                get_surface_uv_range(block->gco_data, surface, range);
                // The side tolerance scales with the range: for u from 0 to 50, a foot within
                // 0.005 of either end counts as lying on that side.
                const double tu = 1e-4 * (range[2] - range[0]), tv = 1e-4 * (range[3] - range[1]);
                const int uc = std::fabs(uv[0] - range[0]) < tu ? 1 : (std::fabs(uv[0] - range[2]) < tu ? 2 : 0);
                const int vc = std::fabs(uv[1] - range[1]) < tv ? 1 : (std::fabs(uv[1] - range[3]) < tv ? 2 : 0);
                // uc and vc are 0 for inside, 1 for the low side and 2 for the high side. At umax
                // and vmin this gives 2 + 2 - 2 = 2, at umin and vmax 1 + 4 - 2 = 3. A hit in u
                // alone gives 5 or 6, in v alone 7 or 8.
                row.positions[s] = (uc && vc) ? uc + 2 * vc - 2 : (uc ? uc + 4 : (vc ? vc + 6 : 0));
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------- linking

int link_vertex_edge_tables(gco_block* block, int32_t vertex_count, int32_t edge_count, int32_t,
                            vertex_gap_row* vertex_rows, edge_gap_row* edge_rows) {
    // The first row of each vertex (a pole vertex listed twice has two).
    std::unordered_map<int32_t, int32_t> first_row;
    // Walking backwards lets the lowest row overwrite the later ones: if rows 2 and 5 hold the
    // same vertex, 2 remains.
    for (int32_t v = vertex_count - 1; v >= 0; --v) first_row[vertex_rows[v].vertex] = v;
    auto row_of = [&](int32_t vertex) {
        const auto it = first_row.find(vertex);
        return it != first_row.end() ? it->second : -1;
    };
    for (int32_t e = 0; e < edge_count; ++e) {
        edge_gap_row& row = edge_rows[e];
        const auto* edge = live_block_object<gco_edge>(block, row.edge, GCO_EDGE);
        if (edge == nullptr) continue;
        if (edge->vertid[0] == edge->vertid[1]) {
            const int32_t v = row_of(edge->vertid[0]);
            row.start_vertex_row = row.end_vertex_row = v;
            // A closed edge both leaves and enters its vertex, so it takes two slots there, and
            // the corner search below then counts it as two edge ends.
            if (v >= 0) enter_edge_row(&vertex_rows[v], e, true);
            continue;
        }
        row.start_vertex_row = row_of(edge->vertid[0]);
        if (row.start_vertex_row >= 0) enter_edge_row(&vertex_rows[row.start_vertex_row], e, false);
        row.end_vertex_row = row_of(edge->vertid[1]);
        if (row.end_vertex_row >= 0) enter_edge_row(&vertex_rows[row.end_vertex_row], e, false);
    }

    // Two boundary edges meeting at the vertex fix its corner code.
    for (int32_t v = 0; v < vertex_count; ++v) {
        vertex_gap_row& row = vertex_rows[v];
        for (int32_t j = 0; j < row.surface_count; ++j) {
            const int32_t surface = row.surfaces[j];
            int32_t forms[2] = {0, 0}, found = 0;
            // The first two edge ends lying on this surface decide. If both sides of an edge are
            // on the same surface, form_a is used, since surface_a is tested first.
            for (int32_t k = 0; k < row.slots && found < 2; ++k) {
                const int32_t e = row.edge_rows[k];
                if (e < 0 || e >= edge_count) continue;
                if (edge_rows[e].surface_a == surface) forms[found++] = edge_rows[e].form_a;
                else if (edge_rows[e].surface_b == surface) forms[found++] = edge_rows[e].form_b;
            }
            // With fewer than two such ends, or a form outside 1 to 4, the code found by
            // projection stands.
            if (found < 2 || forms[0] < 1 || forms[0] > 4 || forms[1] < 1 || forms[1] > 4) continue;
            // Sorting leaves four pairs to test: forms 4 and 2 become 2 and 4, which is corner 4.
            // Pairs such as 1 and 2, or two equal forms, match no branch and keep the projected
            // code.
            if (forms[0] > forms[1]) std::swap(forms[0], forms[1]);
            if (forms[0] == 1 && forms[1] == 3) row.positions[j] = 1;
            else if (forms[0] == 1 && forms[1] == 4) row.positions[j] = 3;
            else if (forms[0] == 2 && forms[1] == 3) row.positions[j] = 2;
            else if (forms[0] == 2 && forms[1] == 4) row.positions[j] = 4;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- whole tables

int build_gap_tables(gco_block* block, int32_t solid, gap_tables* t) {
    *t = gap_tables();
    // The tables are reset above without being freed, so the caller must not pass tables that
    // still own arrays.
    if (collect_solid_topology(block, solid, &t->face_count, &t->edge_count, &t->vertex_count, &t->edge_ids,
                               &t->vertex_ids, &t->faces) != 0)
        return -3;
    // The rows need their default values, which new[] supplies; they must therefore be released
    // with delete[], while the id lists and face records go to free.
    t->edges = new (std::nothrow) edge_gap_row[t->edge_count > 0 ? t->edge_count : 1];
    t->vertices = new (std::nothrow) vertex_gap_row[t->vertex_count > 0 ? t->vertex_count : 1];
    if (t->edges == nullptr || t->vertices == nullptr) {
        free_gap_tables(t);
        return -3;
    }
    // All three steps run whatever the earlier ones return, so a negative sum still comes with
    // complete, linked tables.
    int d = fill_edge_gap_table(block, t->edge_count, t->edge_ids, t->edges);
    d += fill_vertex_gap_table(block, t->vertex_count, t->vertex_ids, t->vertices);
    d += link_vertex_edge_tables(block, t->vertex_count, t->edge_count, t->face_count, t->vertices, t->edges);
    return d;
}

void free_gap_tables(gap_tables* t) {
    // The arrays inside the rows go first, while the counts and row arrays are still there to
    // reach them. The null tests let this run on half-built tables.
    if (t->vertices != nullptr)
        for (int32_t v = 0; v < t->vertex_count; ++v) free_vertex_row(&t->vertices[v]);
    delete[] t->vertices;
    delete[] t->edges;
    std::free(t->edge_ids);
    std::free(t->vertex_ids);
    if (t->faces != nullptr)
        for (int32_t f = 0; f < t->face_count; ++f) std::free(t->faces[f].rows);
    std::free(t->faces);
    *t = gap_tables();
}
