/*
 * Keeps points and traced facets in two heap arrays that grow on demand, and turns polygons traced
 * on a surface grid into stored facets with holes. Facets refer to points by index, so the points
 * must be in the store before a polygon is tested for holes. store_traced_facet finds the grid
 * triangle, projects the polygon into its plane, gathers the boundary loops lying inside, and
 * passes the result to the single-loop or multi-loop adder. Both adders check their input and end
 * in append_facet, which makes room, copies and orients the lists.
 */
#include "facet/facet_point_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/cell_tracing.h"
#include "facet/facet_records.h"
#include "math/vector_math.h"

namespace {

// New capacity for `need` more items beyond max(used, alloc), stepping by
// `step`; -1 when it does not fit in 32 bits.
int64_t grown_capacity(int32_t used, int32_t alloc, int32_t step, int64_t need) {
    int64_t base = used > alloc ? used : alloc;
    int64_t add = step > 0 ? step : 0;
    // A need at or above the step is added on top of it; a smaller one is covered by the step
    // alone. With used 90, alloc 100 and step 50, a need of 20 gives 150 and a need of 60 gives
    // 210. A step of zero or less grows by the need alone.
    if (need >= add || base + add < static_cast<int64_t>(used) + need) add += need;
    const int64_t cap = base + add;
    return cap > INT32_MAX ? -1 : cap;
}

}  // namespace

int init_facet_point_store(facet_point_store* store, int p, int e, int c) {
    if (!store) return -1;
    // Cleared before the size check, so that a failed creation leaves null arrays and zero counts,
    // which free_facet_point_store accepts.
    std::memset(store, 0, sizeof(*store));
    if (p < 0 || e < 0) {
        log_error("Point store sizes %d and %d are not valid\n", p, e);
        return -1;
    }
    store->growth_step = c;
    for (int attempt = 0; attempt < 3; ++attempt) {
        double* pts = p > 0 ? static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(p))) : nullptr;
        traced_facet* ent =
            e > 0 ? static_cast<traced_facet*>(std::calloc(static_cast<size_t>(e), sizeof(traced_facet))) : nullptr;
        // A size of zero succeeds with a null array; the grow functions can allocate it later,
        // since realloc of null acts as malloc.
        if ((p == 0 || pts) && (e == 0 || ent)) {
            store->points = pts;
            store->facets = ent;
            store->alloc_points = p;
            store->alloc_facets = e;
            return 0;
        }
        std::free(pts);
        std::free(ent);
        if (attempt == 2) break;
        log_error("Failure to allocate memory for points array\n");
        log_error("Continuing with reduced points allocation");
        // The cast truncates: 1000 becomes 800 and then 640, while 1 becomes 0, which the next try
        // accepts without an array. Callers must read the capacities from the store instead of
        // assuming the sizes they asked for.
        p = static_cast<int>(p * 0.8);
        e = static_cast<int>(e * 0.8);
    }
    log_error("Memory unavailable for reduced number - terminating\n");
    return -1;
}

void free_facet_point_store(facet_point_store* store) {
    if (!store) return;
    if (store->facets) {
        for (int32_t i = 0; i < store->nfacets && i < store->alloc_facets; ++i) std::free(store->facets[i].vertices);
    }
    std::free(store->facets);
    std::free(store->points);
    // This clears growth_step too, so the store must be initialised again before it grows in
    // steps.
    std::memset(store, 0, sizeof(*store));
}

int grow_store_points(facet_point_store* store, facet_set* set, int n) {
    if (!store || n < 0) return -1;
    if (static_cast<int64_t>(store->alloc_points) >= static_cast<int64_t>(store->npoints) + n) return 0;
    const int64_t cap = grown_capacity(store->npoints, store->alloc_points, store->growth_step, n);
    bool ok = cap > 0;
    if (ok) {
        // A failed realloc leaves the old block in place, so the pointer is replaced only after
        // success. Success may move the points, and pointers taken into the array earlier are then
        // no longer valid.
        auto* pts = static_cast<double*>(std::realloc(store->points, sizeof(double) * 3 * static_cast<size_t>(cap)));
        if (pts) {
            store->points = pts;
            store->alloc_points = static_cast<int32_t>(cap);
        } else {
            ok = false;
        }
    }
    // The set follows to the same capacity, so that a new point number has its slot in both. If
    // the set cannot grow, the store keeps its larger array, with alloc_points matching it.
    if (ok && set && set->alloc_points < cap) {
        ok = grow_facet_set(set, static_cast<int>(cap - set->alloc_points), 0) == 0;
        if (!ok) return -1;   // grow_facet_set has reported it
    }
    if (!ok) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_error(" for ogl facetted surface points creation\n");
        return -1;
    }
    return 0;
}

int grow_store_facets(facet_point_store* store, int n) {
    if (!store || n < 0) return -1;
    if (static_cast<int64_t>(store->alloc_facets) >= static_cast<int64_t>(store->nfacets) + n) return 0;
    const int32_t base = store->nfacets > store->alloc_facets ? store->nfacets : store->alloc_facets;
    int64_t cap = grown_capacity(store->nfacets, store->alloc_facets, store->growth_step, n);
    for (int attempt = 0; cap > 0 && attempt < 6; ++attempt) {
        auto* ent = static_cast<traced_facet*>(std::realloc(store->facets, sizeof(traced_facet) * static_cast<size_t>(cap)));
        if (ent) {
            // Only the part past the old capacity is cleared, so alloc_facets must still hold the
            // old value here.
            std::memset(ent + store->alloc_facets, 0,
                        sizeof(traced_facet) * static_cast<size_t>(cap - store->alloc_facets));
            store->facets = ent;
            store->alloc_facets = static_cast<int32_t>(cap);
            return 0;
        }
        // Halve the increment towards what is needed.
        int64_t add = cap - base;
        // need is the part of the request that lies beyond base. With 100 facets in use and
        // allocated, a step of 80 and n of 10, the tries are 180, 145, 127, 118, 114 and 112,
        // never below the 110 required.
        const int64_t need = static_cast<int64_t>(store->nfacets) + n - base;
        add = need + (add - need) / 2;
        if (base + add == cap) break;
        cap = base + add;
    }
    log_error("Memory allocation error - cannot allocate additional memory");
    log_error(" for facet creation\n");
    log_error("Current allocation %d facets, require %d additional facets\n", store->alloc_facets, n);
    return -1;
}

int32_t add_facet_point(facet_point_store* store, const double p[3]) {
    // p must not point into store->points, because growing may move that array before the
    // coordinates are read.
    if (!store || !p || grow_store_points(store, nullptr, 1) != 0) return -1;
    double* q = store->points + 3 * static_cast<size_t>(store->npoints);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    return store->npoints++;
}

// ---------------------------------------------------------- traced facets ---

namespace {

// Appends a facet whose point list (already in the point-list form, length
// entries, nloops loops) is copied with every loop reversed for sense <= 0.
int append_facet(int nloops, const int32_t* loops, int length, const double normal[3], int sense,
                 facet_point_store* store) {
    // Asking for a whole step makes the need equal to the step, so grown_capacity adds it twice:
    // 100 full entries with a step of 80 become 260.
    if (store->nfacets >= store->alloc_facets && grow_store_facets(store, store->growth_step > 0 ? store->growth_step : 1) != 0)
        return -1;
    if (store->nfacets >= store->alloc_facets) return -1;
    auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(length)));
    if (!list) {
        log_error("Memory allocation error - cannot allocate additional memory");
        log_error(" for facet creation\n");
        return -1;
    }
    int at = 0;
    for (int l = 0; l < nloops; ++l) {
        const int c = loops[at];
        list[at] = c;
        // Reversal reads from the loop's last point backwards: 3, 7, 8, 9 is copied as 3, 9, 8, 7,
        // with the count still in front.
        for (int k = 0; k < c; ++k) list[at + 1 + k] = sense > 0 ? loops[at + 1 + k] : loops[at + c - k];
        at += 1 + c;
    }
    // Taken only after the growth above, which may move the facets array.
    traced_facet& f = store->facets[store->nfacets];
    const double s = sense > 0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) f.normal[k] = s * normal[k];
    f.npoly = nloops;
    f.vertices = list;
    // Raised last, so a failed allocation leaves the facets in use unchanged.
    ++store->nfacets;
    return 0;
}

}  // namespace

int add_single_loop_facet(const int32_t* list, int count, const double normal[3], int sense,
                          facet_point_store* store) {
    if (!store || !list || !normal || count < 3) return -1;
    std::vector<int32_t> loops(static_cast<size_t>(count) + 1);
    loops[0] = count;
    std::memcpy(loops.data() + 1, list, sizeof(int32_t) * static_cast<size_t>(count));
    return append_facet(1, loops.data(), count + 1, normal, sense, store);
}

int add_multi_loop_facet(int nloops, const int32_t* loops, int length, const double normal[3], int sense,
                         facet_point_store* store) {
    if (!store || !loops || !normal || nloops < 1) return -1;
    // The loop list must hold exactly nloops loops in length entries.
    int at = 0;
    for (int l = 0; l < nloops; ++l) {
        // Comparing with the entries left avoids the overflow that adding a huge count to at could
        // cause. A list of length 9 with counts 4 and 3 passes, as 5 + 4 = 9.
        if (at >= length || loops[at] < 0 || loops[at] > length - at - 1) return -1;
        at += 1 + loops[at];
    }
    if (at != length) return -1;
    return append_facet(nloops, loops, length, normal, sense, store);
}

int project_facet_points_2d(const int32_t* list, int count, const facet_point_store* store, const double origin[3],
                            const double axis1[3], const double axis2[3], double* out) {
    if (!list || !store || !out || count < 1) return -1;
    // All numbers are checked before the first write, so a failure leaves out untouched.
    for (int k = 0; k < count; ++k)
        if (list[k] < 0 || list[k] >= store->npoints) return -1;
    for (int k = 0; k <= count; ++k) {
        const double* p = store->points + 3 * static_cast<size_t>(list[k < count ? k : 0]);
        // Coordinates scale with the lengths of the axes, so point_in_traced_facet must be given
        // the same origin and axes as the polygon was.
        const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        out[2 * k] = dot3(d, axis1);
        out[2 * k + 1] = dot3(d, axis2);
    }
    return 0;
}

int point_in_traced_facet(const double* polygon, int count, const facet_point_store* store, const double origin[3],
                          const double axis1[3], const double axis2[3], int32_t point) {
    if (!polygon || !store || count < 3 || point < 0 || point >= store->npoints) return 0;
    const double* p = store->points + 3 * static_cast<size_t>(point);
    const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    const double x0 = dot3(d, axis1), y0 = dot3(d, axis2);
    auto X = [&](int k) { return polygon[2 * k]; };
    auto Y = [&](int k) { return polygon[2 * k + 1]; };
    auto onLine = [&](int k) { return std::fabs(Y(k) - y0) <= 1e-4; };
    int prev = 0, last = count;  // previous off-line point; the scan's last point
    // The scan has to start at a point off the line. When point 0 is on it, the scan starts from
    // the last off-line point and also ends there, so the stretch through point 0 is examined
    // once.
    if (onLine(0)) {
        prev = -1;
        for (int k = count - 1; k >= 1; --k)
            if (!onLine(k)) {
                prev = k;
                break;
            }
        if (prev < 0) return 0;  // the whole polygon on the line
        last = prev;
    }
    int right = 0, left = 0;
    for (int k = 1; k <= last; ++k) {
        if (onLine(k)) continue;
        // Opposite signs mean the polygon passes through the line; a corner that only touches it
        // gives equal signs and is not counted. The division below cannot be by zero, as the two
        // heights lie on opposite sides.
        if ((Y(prev) - y0) * (Y(k) - y0) < 0) {
            double x;
            if (onLine(k - 1)) {
                x = X(k - 1);
            } else {
                x = X(prev) + (y0 - Y(prev)) * (X(k) - X(prev)) / (Y(k) - Y(prev));
            }
            if (x0 < x)
                ++right;
            else
                ++left;
        }
        prev = k;
    }
    // For the square (0,0), (4,0), (4,4), (0,4), the point (1,2) has one crossing on each side and
    // is inside; (5,2) has two on the left and none on the right, so it is outside.
    return (right % 2 == 1 && left % 2 == 1) ? 1 : 0;
}

void loop_points_on_triangle_sides(const int32_t* boundary, const int32_t* loop_marks, int npoints, int start,
                                   int end, int triangle, int /*quad*/, int nvvals, int* flag) {
    (void)loop_marks;
    if (!boundary || !flag || start < 0 || end > npoints || triangle < 0) return;
    const int n = triangle / 2;
    int sides[3];
    if (triangle % 2 == 0) {
        sides[0] = n * 3 + 1;
        sides[1] = (n + nvvals) * 3;
        sides[2] = n * 3 + 2;
    } else {
        sides[0] = n * 3;
        sides[1] = n * 3 + 2;
        sides[2] = (n + 1) * 3 + 1;
    }
    const int32_t* entry = boundary + npoints;
    // The caller must set *flag to 1 beforehand; with another value nothing is examined.
    for (int k = start; k < end && *flag == 1; ++k) {
        if (entry[k] >= 0) continue;
        const int32_t line = ~entry[k];
        if (line != sides[0] && line != sides[1] && line != sides[2]) *flag = 0;
    }
}

void store_traced_facet(const trace_cell* cell, const int32_t* list, int count, const double* cell_geometry,
                        const int32_t* boundary, const int32_t* loop_marks, facet_point_store* store) {
    if (!cell || !list || !cell_geometry || !store || count < 0) return;
    if (count > cell->nrecords + cell->npoints + 3)
        log_error("#################### Error n catids used %d, malloced %d\n", count + 1,
                  cell->nrecords + cell->npoints + 4);
    const int nv = cell->nvvals;
    if (nv < 2 || cell->nuvals < 2 || cell->corner < 0) return;
    // With nvvals 5, corner 22 gives node 7, so i is 1 and j is 2. Nodes in the last row or column
    // start no cell and are turned away next.
    const int node = cell->corner / 3, i = node / nv, j = node % nv;
    if (i >= cell->nuvals - 1 || j >= nv - 1) return;
    const bool upper = cell->side_codes[1] < 0;
    const int d = node * 2 + (upper ? 1 : 0);
    // A row has nvvals - 1 cells, one fewer than its nodes: i 1 and j 2 with nvvals 5 is cell 6,
    // whose data starts at element 150.
    const double* g = cell_geometry + static_cast<size_t>(i * (nv - 1) + j) * 25;
    const double* normal = upper ? g + 22 : g + 13;
    const int npoints = cell->npoints;
    if (!boundary || !loop_marks || npoints < 1 || boundary[2 * npoints] != 2) {
        add_single_loop_facet(list, count, normal, cell->sense, store);
        return;
    }
    std::vector<int32_t> loops;
    loops.push_back(count);
    loops.insert(loops.end(), list, list + count);
    int nloops = 1;
    std::vector<double> projected;
    bool projectedOk = false;
    const int32_t* entry = boundary + npoints;
    // Boundary loops after the first: [first, end).
    int first = 1;
    while (first < npoints && loop_marks[first] >= 0) ++first;
    while (first < npoints) {
        int end = first + 1;
        while (end < npoints && loop_marks[end] >= 0) ++end;
        bool candidate = true;
        // A point on a grid line has a negative entry and can never equal d, so one such point
        // rules the loop out.
        for (int k = first; k < end && candidate; ++k) candidate = entry[k] == d;
        if (candidate && count >= 3) {
            // The outer polygon stays the same for every loop, so a successful projection is
            // reused.
            if (!projectedOk) {
                projected.assign(2 * static_cast<size_t>(count + 1), 0);
                projectedOk = project_facet_points_2d(list, count, store, g + 4, g + 7, g + 10, projected.data()) == 0;
            }
            // Only the loop's first point is tested, which decides for the whole loop as long as
            // loops do not cross the polygon.
            if (projectedOk &&
                point_in_traced_facet(projected.data(), count, store, g + 4, g + 7, g + 10, boundary[first])) {
                loops.push_back(end - first);
                loops.insert(loops.end(), boundary + first, boundary + end);
                ++nloops;
                if (run_options.soldiags) log_info("Included inner loop facet %d from %d to %d\n", d, first, end - 1);
            }
        }
        first = end;
    }
    if (nloops == 1)
        add_single_loop_facet(list, count, normal, cell->sense, store);
    else
        add_multi_loop_facet(nloops, loops.data(), static_cast<int>(loops.size()), normal, cell->sense, store);
}
