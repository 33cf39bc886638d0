// Facet tracing, facet records and edge snapping of one surface block (see
// the header).
#include "facet/block_tracing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/cell_tracing.h"
#include "facet/grid_node_states.h"
#include "geometry/surface_param_range.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"

namespace {

bool diag() { return run_options.soldiags != 0; }

// The period of each closed direction of the surface (0 for an open one).
void closed_periods(gco_data* slots, int32_t surface_id, double periods[2]) {
    int32_t uc = 0, vc = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    if (check_surface_closed(slots, surface_id, &uc, &vc, range) != 0) return;
    if (uc == 1 && std::isfinite(range[2] - range[0])) periods[0] = range[2] - range[0];
    if (vc == 1 && std::isfinite(range[3] - range[1])) periods[1] = range[3] - range[1];
}

double distance_3d(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The (u, v) of the surface point nearest to P, inverted from the guess in uv
// and moved by whole periods to the guess's period; at gets the surface point
// there. false when the inversion or the evaluation fails.
bool surface_point_nearest(gco_data* slots, int32_t surface_id, const double P[3], const double periods[2],
                           double uv[2], double at[3]) {
    const double guess[2] = {uv[0], uv[1]};
    double record[9], found[2] = {uv[0], uv[1]};
    if (project_point_to_gco_surface(P, slots, surface_id, kEdgeSnapStay, 1, 1, record, found) != 0 ||
        !all_finite(found, 2))
        return false;
    for (int c = 0; c < 2; ++c)
        if (periods[c] > 0.0) found[c] -= periods[c] * std::round((found[c] - guess[c]) / periods[c]);
    if (eval_gco_surface(slots, surface_id, 1, found, at) != 0 || !all_finite(at, 3)) return false;
    uv[0] = found[0];
    uv[1] = found[1];
    return true;
}

// The diagonal of the box of the store's points (infinite when it has none
// or one is not a number, so that it never limits a tolerance).
double store_points_extent(const facet_point_store& store) {
    if (store.npoints <= 0 || store.points == nullptr) return std::numeric_limits<double>::infinity();
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = hi[c] = store.points[c];
    for (int32_t k = 1; k < store.npoints; ++k)
        for (int c = 0; c < 3; ++c) {
            const double x = store.points[3 * static_cast<size_t>(k) + c];
            lo[c] = std::min(lo[c], x);
            hi[c] = std::max(hi[c], x);
        }
    const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                               (hi[2] - lo[2]) * (hi[2] - lo[2]));
    return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

// The boundary holds its points, flags and point words.
bool words_fit(const block_boundary& b) {
    const size_t d = static_cast<size_t>(b.num_points);
    return b.num_points >= 1 && b.flags.size() >= d && b.words.size() >= 2 * d + 1;
}

// The length of a trace's list (per polygon a count and its catids) when
// every count is non-negative and every catid names a stored point, else -1.
int64_t trace_list_length(const traced_facet& trace, int32_t npoints) {
    int64_t length = 0;
    for (int32_t l = 0; l < trace.npoly; ++l) {
        const int32_t c = trace.vertices[length];
        if (c < 0) return -1;
        for (int32_t k = 1; k <= c; ++k)
            if (trace.vertices[length + k] < 0 || trace.vertices[length + k] >= npoints) return -1;
        length += 1 + c;
    }
    return length;
}

}  // namespace

void single_facet_verdict(block_boundary* boundary, int32_t nvvals) {
    if (boundary == nullptr || !words_fit(*boundary)) return;
    const int32_t npoints = boundary->num_points;
    int32_t* words = boundary->words.data();
    const int32_t* places = words + npoints;
    words[2 * npoints] = 0;
    int32_t loop = 0;
    for (int32_t first = 0; first < npoints; first = boundary_loop_end(*boundary, first), ++loop) {
        const int32_t end = boundary_loop_end(*boundary, first);
        int32_t triangle = -1;
        bool one_triangle = true;
        int32_t snapped = 0;
        for (int32_t k = first; k < end; ++k) {
            if (places[k] < 0) {
                ++snapped;
            } else if (triangle < 0) {
                triangle = places[k];
            } else if (places[k] != triangle) {
                one_triangle = false;
            }
        }
        if (triangle < 0 || !one_triangle) continue;
        int ok = 1;
        if (snapped > 0)
            loop_points_on_triangle_sides(words, boundary->flags.data(), npoints, first, end, triangle, 0, nvvals,
                                          &ok);
        if (ok == 1) {
            words[2 * npoints] = loop == 0 ? 1 : 2;
            return;
        }
    }
}

int boundary_as_single_facet(const facet_surface_block* block, const block_boundary& boundary,
                             const block_grid_records& grid, facet_point_store* store) {
    if (block == nullptr || store == nullptr || !words_fit(boundary) || block->nuvals < 2 || block->nvvals < 2) {
        log_error("Single facet of a surface block without its boundary or grid\n");
        return -1;
    }
    const int32_t npoints = boundary.num_points;
    const int32_t nu = block->nuvals, nv = block->nvvals;
    const int32_t* catids = boundary.words.data();
    const int32_t* places = catids + npoints;
    int32_t triangle = -1;
    for (int32_t k = 0; k < npoints && triangle < 0; ++k)
        if (places[k] >= 0) triangle = places[k];
    const int32_t node = triangle / 2;
    const int32_t i = node / nv, j = node % nv;
    const size_t cell = static_cast<size_t>(i) * (nv - 1) + j;
    if (triangle < 0 || i >= nu - 1 || j >= nv - 1 || grid.cells.size() < kCellGeometryDoubles * (cell + 1)) {
        log_error("Single facet of surface %d: grid triangle %d is not in the grid\n", block->surfid, triangle);
        return -1;
    }
    const double* c = grid.cells.data() + kCellGeometryDoubles * cell;
    const double* n = triangle % 2 == 0 ? c + 13 : c + 22;
    const bool reversed = block->dirn < 0;
    const double normal[3] = {reversed ? -n[0] : n[0], reversed ? -n[1] : n[1], reversed ? -n[2] : n[2]};

    // Loop by loop: the count, then the catids; a reversed loop keeps its
    // first point and runs backwards behind it.
    std::vector<int32_t> loops;
    loops.reserve(static_cast<size_t>(npoints) + static_cast<size_t>(block->ndom > 0 ? block->ndom : 1));
    int nloops = 0;
    for (int32_t first = 0; first < npoints; first = boundary_loop_end(boundary, first)) {
        const int32_t end = boundary_loop_end(boundary, first);
        loops.push_back(end - first);
        for (int32_t k = first; k < end; ++k) {
            const int32_t at = !reversed || k == first ? k : first + end - k;
            const int32_t id = catids[at];
            if (id < 0 || id >= store->npoints) {
                log_error("Single facet of surface %d: boundary point %d has no facet point\n", block->surfid, at);
                return -1;
            }
            loops.push_back(id);
        }
        ++nloops;
    }
    if (grow_store_facets(store, 1) != 0) return -1;
    if (add_multi_loop_facet(nloops, loops.data(), static_cast<int>(loops.size()), normal, 1, store) != 0) {
        log_error("Single facet of surface %d could not be stored\n", block->surfid);
        return -1;
    }
    return 0;
}

int trace_grid_cells(const facet_surface_block* block, block_boundary* boundary,
                     std::vector<grid_intersect>* records, int32_t* count, int32_t* nsnapped,
                     const std::vector<node_state>& nodes, const block_grid_records& grid, facet_point_store* store) {
    if (block == nullptr || boundary == nullptr || records == nullptr || count == nullptr || nsnapped == nullptr ||
        store == nullptr || !words_fit(*boundary) || block->nuvals < 2 || block->nvvals < 2) {
        log_error("Tracing error - surface block without its boundary, crossings or grid\n");
        return -1;
    }
    const int32_t nu = block->nuvals, nv = block->nvvals;
    const int64_t ncells = static_cast<int64_t>(nu - 1) * (nv - 1);
    if (static_cast<int64_t>(nodes.size()) != static_cast<int64_t>(nu) * nv ||
        static_cast<int64_t>(grid.cells.size()) < kCellGeometryDoubles * ncells || *count < 0 ||
        *count > static_cast<int64_t>(records->size()) || *nsnapped < 0 || *nsnapped > *count) {
        log_error("Tracing error - records of surface %d do not match its %d x %d grid\n", block->surfid, nu, nv);
        return -1;
    }
    const int32_t before = *count;
    merge_coincident_crossings(records->data(), nsnapped, count, grid.cells.data(), static_cast<int32_t>(ncells), nv);
    // A removed record moves the records behind it down by one: the nodes on
    // the boundary are pointed at their records again.
    grid_crossing_index lookup;
    if (index_grid_crossings(records->data(), *count, nv, &lookup) != 0) return -1;
    std::vector<node_state> renumbered;
    const std::vector<node_state>* states = &nodes;
    if (*count != before) {
        renumbered = nodes;
        for (size_t n = 0; n < renumbered.size(); ++n) {
            if (renumbered[n].state < 0) continue;
            int32_t result = 0, r = -1;
            if (boundary->offset.size() < 2 * static_cast<size_t>(boundary->num_points) ||
                classify_grid_node(records->data(), *count, 3 * static_cast<int32_t>(n), nv, boundary->offset.data(),
                                   boundary->flags.data(), boundary->num_points, &result, &r, &lookup) != 0 ||
                result != 0 || r < 0) {
                log_error("Tracing error - grid node %d lost its boundary record\n", static_cast<int32_t>(n));
                return -1;
            }
            renumbered[n].state = r;
        }
        states = &renumbered;
    }
    const std::vector<int32_t>& sorted = lookup.by_num;   // the records by line number
    if (2 * ncells > 0x3fffffff || grow_store_facets(store, static_cast<int>(2 * ncells)) != 0) return -1;

    // The records stay as they are while the cells are traced: the walks
    // find the next record along the boundary in them by binary search.
    boundary_exit_index exits;
    const bool indexed = build_boundary_exit_index(records->data(), *count, boundary->flags.data(),
                                                   boundary->num_points, &exits);
    const trace_inputs in{boundary->flags.data(), boundary->words.data(), records->data(), states->data(),
                          grid.cells.data(), store, indexed ? &exits : nullptr};
    int result = 0;
    for (int32_t i = 0; i < nu - 1; ++i)
        for (int32_t j = 0; j < nv - 1; ++j)
            for (const int32_t* codes : {kLowerTriangleSides, kUpperTriangleSides}) {
                trace_cell cell{};
                cell.corner = 3 * grid_node_index(i, j, nv);
                for (int k = 0; k < 4; ++k) cell.side_codes[k] = codes[k];
                cell.sense = block->dirn < 0 ? -1 : 1;
                cell.nuvals = nu;
                cell.nvvals = nv;
                cell.nrecords = *count;
                cell.nsnapped = *nsnapped;
                cell.npoints = boundary->num_points;
                cell.start_catid = -1;
                cell.sorted = 1;
                cell.sorted_index = sorted.empty() ? nullptr : sorted.data();
                if (trace_grid_cell(&cell, in) != 0) result = -1;
            }
    return result;
}

double boundary_offset_area(const block_boundary& boundary) {
    const int32_t n = boundary.num_points;
    if (n < 3 || boundary.offset.size() < 2 * static_cast<size_t>(n) || boundary.flags.size() < static_cast<size_t>(n))
        return 0.0;
    const double* uv = boundary.offset.data();
    double twice = 0.0;
    for (int32_t first = 0; first < n; first = boundary_loop_end(boundary, first)) {
        const int32_t end = boundary_loop_end(boundary, first);
        for (int32_t k = first; k < end; ++k) {
            const int32_t m = k + 1 < end ? k + 1 : first;
            twice += uv[2 * k] * uv[2 * m + 1] - uv[2 * m] * uv[2 * k + 1];
        }
    }
    return 0.5 * twice;
}

double traced_facets_area(const facet_point_store& store, const facet_set& set) {
    double twice = 0.0;
    for (int32_t t = 0; t < store.nfacets; ++t) {
        const traced_facet& f = store.facets[t];
        if (f.vertices == nullptr) continue;
        int64_t at = 0;
        for (int32_t l = 0; l < f.npoly; ++l) {
            const int32_t c = f.vertices[at];
            if (c < 0) break;
            const int32_t* ids = f.vertices + at + 1;
            bool known = true;
            for (int32_t k = 0; k < c && known; ++k) known = ids[k] >= 0 && ids[k] < set.num_points;
            for (int32_t k = 0; k < c && known; ++k) {
                const double* p = set.uv + 2 * static_cast<size_t>(ids[k]);
                const double* q = set.uv + 2 * static_cast<size_t>(ids[(k + 1) % c]);
                twice += p[0] * q[1] - q[0] * p[1];
            }
            at += 1 + c;
        }
    }
    return 0.5 * twice;
}

int check_traced_area(const facet_surface_block* block, const block_boundary& boundary,
                      const facet_point_store& store, const facet_set& set) {
    if (block == nullptr || block->nuvals < 2 || block->nvvals < 2 || block->uvals == nullptr ||
        block->vvals == nullptr)
        return -1;
    const double extent = (block->uvals[block->nuvals - 1] - block->uvals[0]) *
                          (block->vvals[block->nvvals - 1] - block->vvals[0]);
    const double want = boundary_offset_area(boundary);
    const double traced = (block->dirn < 0 ? -1.0 : 1.0) * traced_facets_area(store, set);
    if (std::fabs(traced - want) <= 1e-6 * std::fabs(extent)) return 0;
    log_error("Tracing error - the facets of surface %d cover %g of its boundary's %g in (u, v)\n", block->surfid,
              traced, want);
    return -1;
}

int facet_records_from_traces(const facet_surface_block* block, int degenerate_surface,
                              const facet_point_store* store, double chord_tol, facet_set* set,
                              const std::vector<char>& own, const std::vector<char>& apart) {
    if (store == nullptr || set == nullptr || store->nfacets <= 0) return -1;
    const int32_t ntraces = store->nfacets;
    if (set->facets != nullptr) {
        for (int32_t f = 0; f < set->num_facets; ++f) {
            std::free(set->facets[f].vertices);
            std::free(set->facets[f].vertex_normals);
        }
        std::free(set->facets);
        set->facets = nullptr;
        set->num_facets = set->alloc_facets = 0;
    }
    auto* records = static_cast<facet_record*>(std::calloc(static_cast<size_t>(ntraces), sizeof(facet_record)));
    if (records == nullptr) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_error(" for facet creation\n");
        return -1;
    }
    set->facets = records;
    set->alloc_facets = ntraces;
    set->num_facets = 0;

    // Points nearer than a hundredth of the chord tolerance are one. On a
    // block smaller than the chord tolerance that would swallow its own
    // vertices (a grid crossing beside a vertex would stand for it, and the
    // neighbouring faces' facets would not meet it): there the distance is a
    // hundredth of the block's size instead.
    const double* pts = store->points;
    const double size = store_points_extent(*store);
    const double close = std::isfinite(chord_tol) && chord_tol > 0.0 ? 0.01 * std::min(chord_tol, size) : 0.0;
    const double close2 = close * close;
    // Two edge points are two points of the neighbouring faces as well: a
    // trace that dropped one of them would leave the neighbour's facets
    // meeting a side this face does not have (the rim of a cap smaller than
    // that distance). They are one only within the model's identical-point
    // tolerance, where that is the smaller (an unset one leaves the distance
    // as it is).
    const double point_tol = run_options.catia_point_tol;
    const double own_close = point_tol > 0.0 && point_tol < close ? point_tol : close;
    const double own_close2 = own_close * own_close;
    const int32_t surface = block != nullptr ? block->surfid : -1;
    auto point = [pts](int32_t id) { return pts + 3 * static_cast<size_t>(id); };
    auto owned = [&own](int32_t id) { return static_cast<size_t>(id) < own.size() && own[static_cast<size_t>(id)] != 0; };
    auto near = [&](int32_t a, int32_t b) {
        const double* p = point(a);
        const double* q = point(b);
        const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < (owned(a) && owned(b) ? own_close2 : close2);
    };
    // A point dropped from one trace as the same as its neighbour there is
    // that neighbour in every trace: the traces on the other side of the
    // sides it ends would otherwise keep it, and their facets would not meet
    // (along the top of a cone face cut off just below its apex, where the
    // grid lines' crossings lie closer than that). same[id] is the point that
    // stands for id. A point marked in own (an edge point, which the
    // neighbouring face shares) stands for itself: the point beside it goes
    // into it, and of two such points one is dropped within the trace only,
    // as before. A point that stands for others goes into none, so that no
    // point moves farther than that distance; two close points neither of
    // which may go stay both. A point marked in apart (on a pole side: the
    // pole's copies, one point in space at (u, v) of their own) is never
    // merged, and two of them next to each other are dropped within the
    // trace only. Another point close to one goes into it (where a grid
    // diagonal crosses a meridian edge just below the pole, the trace
    // beyond the crossing collapses onto the pole, and the trace before it
    // must then reach the pole too, as the neighbouring face does); where
    // it may not go (an edge point, or one that stands for others), it is
    // dropped next to the pole copy within the trace only.
    auto held = [&apart](int32_t id) {
        return static_cast<size_t>(id) < apart.size() && apart[static_cast<size_t>(id)] != 0;
    };
    const size_t npoints = static_cast<size_t>(std::max(store->npoints, 0));
    std::vector<int32_t> same(npoints);
    std::vector<char> stands(npoints, 0);
    for (size_t k = 0; k < npoints; ++k) same[k] = static_cast<int32_t>(k);
    auto standing = [&same](int32_t id) { return same[static_cast<size_t>(id)]; };
    // Close points that are never merged: two edge points, or two pole copies.
    auto kept_apart = [&](int32_t a, int32_t b) { return (owned(a) && owned(b)) || (held(a) && held(b)); };
    // Close points that are dropped within a trace when they are not merged.
    auto only_dropped = [&](int32_t a, int32_t b) { return (owned(a) && owned(b)) || held(a) || held(b); };
    // b into a, or a into b; false when neither may go. a and b stand for
    // themselves; a pole copy never goes.
    auto merge = [&](int32_t a, int32_t b) {
        for (int k = 0; k < 2; ++k) {
            const int32_t into = k == 0 ? a : b, from = k == 0 ? b : a;
            if (owned(from) || held(from) || stands[static_cast<size_t>(from)]) continue;
            same[static_cast<size_t>(from)] = into;
            stands[static_cast<size_t>(into)] = 1;
            return true;
        }
        return false;
    };
    for (int32_t t = 0; t < ntraces; ++t) {
        const traced_facet& trace = store->facets[t];
        // A trace the records below reject moves no point of the others.
        if (trace.vertices == nullptr || trace.npoly < 1 || trace_list_length(trace, store->npoints) < 0) continue;
        int64_t at = 0;
        for (int32_t l = 0; l < trace.npoly; ++l) {
            const int32_t c = trace.vertices[at];
            const int32_t* list = trace.vertices + at + 1;
            at += 1 + c;
            // As the records below walk the polygon.
            int32_t first = -1, last = -1;
            for (int32_t k = 0; k < c; ++k) {
                const int32_t id = standing(list[k]);
                if (last >= 0 && (id == last || (near(id, last) && (kept_apart(id, last) || merge(last, id) ||
                                                                     only_dropped(id, last))))) {
                    last = standing(last);
                    continue;
                }
                if (first < 0) first = id;
                last = id;
            }
            if (first >= 0 && last != first && near(last, first) && !kept_apart(first, last)) merge(first, last);
        }
    }
    for (int32_t t = 0; t < ntraces; ++t) {
        const traced_facet& trace = store->facets[t];
        if (trace.vertices == nullptr || trace.npoly < 1) continue;
        // The trace's list: per polygon a count and its catids.
        const int64_t length = trace_list_length(trace, store->npoints);
        if (length < 0) {
            log_error("OGL facetting - invalid outer domain data for surface\n");
            continue;
        }
        auto* out = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(length)));
        if (out == nullptr) {
            log_error("Memory allocation error - cannot allocate additional memory");
            log_error(" for facet creation\n");
            return -1;
        }
        int64_t in_at = 0, out_at = 0;
        int32_t npoly = 0;
        bool dropped = false, outer_gone = false;
        for (int32_t l = 0; l < trace.npoly; ++l) {
            const int32_t c = trace.vertices[in_at];
            const int32_t* list = trace.vertices + in_at + 1;
            in_at += 1 + c;
            const int64_t head = out_at;
            int32_t kept = 0;
            for (int32_t k = 0; k < c; ++k) {
                const int32_t id = standing(list[k]);
                if (kept > 0) {
                    const int32_t last = out[head + kept];
                    if (id == last || (only_dropped(id, last) && near(id, last))) {
                        dropped = true;
                        continue;
                    }
                }
                out[head + 1 + kept++] = id;
            }
            // The polygon closes on its first point; a last point at the
            // same place under another catid (a pole reached along the
            // degenerate side) goes as well.
            if (kept > 1) {
                const int32_t end = out[head + kept], start = out[head + 1];
                if (end == start || (only_dropped(end, start) && near(end, start))) {
                    --kept;
                    dropped = true;
                }
            }
            if (kept < 3) {
                if (l == 0) {
                    if (trace.npoly > 1 || !dropped) log_error("OGL facetting - invalid outer domain data for surface\n");
                    outer_gone = true;
                    break;
                }
                log_error(degenerate_surface ? "OGL facetting - invalid domain data for degenerate surface\n"
                                             : "OGL facetting - invalid domain data for surface\n");
                continue;
            }
            out[head] = kept;
            out_at = head + 1 + kept;
            ++npoly;
        }
        if (outer_gone) {
            std::free(out);
            continue;
        }
        facet_record& r = records[set->num_facets++];
        std::memcpy(r.normal, trace.normal, sizeof(r.normal));
        r.npoly = npoly;
        r.vertices = out;
        r.surface = surface;
        r.vertex_normals = nullptr;
    }
    return 0;
}

void snap_boundary_to_edges(gco_data* slots, int32_t surface_id, const facet_edge_record* edges, int num_records,
                            const block_boundary& boundary, double chord_tol, facet_set* set) {
    if (set == nullptr || edges == nullptr || !words_fit(boundary) || !(chord_tol > 0.0)) return;
    const int32_t npoints = boundary.num_points;
    const int32_t nedges = boundary.num_edges;
    if (nedges < 0 || boundary.edge_starts.size() < static_cast<size_t>(nedges) ||
        boundary.edge_records.size() < static_cast<size_t>(nedges))
        return;
    double periods[2] = {0.0, 0.0};
    bool periods_known = false;
    int32_t first_handled = -1;
    for (int32_t e = 0; e < nedges; ++e) {
        const int32_t r = boundary.edge_records[static_cast<size_t>(e)];
        if (r < 0 || r >= num_records) continue;
        const int32_t curve = edges[r].curvid;
        int32_t start = std::abs(boundary.edge_starts[static_cast<size_t>(e)]);
        int32_t end = e + 1 < nedges ? std::abs(boundary.edge_starts[static_cast<size_t>(e) + 1]) : npoints;
        if (start > npoints) start = npoints;
        if (end > npoints) end = npoints;
        for (int32_t p = start; p < end; ++p) {
            const int32_t id = boundary.words[static_cast<size_t>(p)];
            if (id < 0 || id >= set->num_points) continue;
            if (first_handled < 0) first_handled = id;
            double* P = set->points + 3 * static_cast<size_t>(id);
            double* uv = set->uv + 2 * static_cast<size_t>(id);
            double foot[3] = {0.0, 0.0, 0.0};
            double param = 0.0, distance = 0.0;
            const int ok = project_point_to_gco_curve(slots, curve, P, foot, &param, &distance);
            if (ok == 0 && distance < chord_tol && all_finite(foot, 3)) {
                if (distance <= kEdgeSnapStay) {
                    std::copy(foot, foot + 3, P);
                } else {
                    if (!periods_known) closed_periods(slots, surface_id, periods);
                    periods_known = true;
                    double near_uv[2] = {uv[0], uv[1]}, at[3];
                    if (surface_point_nearest(slots, surface_id, foot, periods, near_uv, at) &&
                        distance_3d(at, foot) < distance) {
                        std::copy(at, at + 3, P);
                        uv[0] = near_uv[0];
                        uv[1] = near_uv[1];
                    }
                }
            }
            if (diag()) log_info("X %f Y %f Z %f\n", foot[0], foot[1], foot[2]);
        }
    }
    if (diag() && first_handled >= 0) {
        const double* P = set->points + 3 * static_cast<size_t>(first_handled);
        log_info("X %f Y %f Z %f\n", P[0], P[1], P[2]);
    }
}
