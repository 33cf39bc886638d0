#include "facet/facet_point_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "facet/facet_records.h"

namespace {

// New capacity for `need` more items beyond max(used, alloc), stepping by
// `step`; -1 when it does not fit in 32 bits.
int64_t grown_capacity(int32_t used, int32_t alloc, int32_t step, int64_t need) {
    int64_t base = used > alloc ? used : alloc;
    int64_t add = step > 0 ? step : 0;
    if (need >= add || base + add < static_cast<int64_t>(used) + need) add += need;
    const int64_t cap = base + add;
    return cap > INT32_MAX ? -1 : cap;
}

}  // namespace

int init_facet_point_store(facet_point_store* store, int p, int e, int c) {
    if (!store) return -1;
    std::memset(store, 0, sizeof(*store));
    if (p < 0 || e < 0) {
        log_error("Point store sizes %d and %d are not valid\n", p, e);
        return -1;
    }
    store->ncells = c;
    for (int attempt = 0; attempt < 3; ++attempt) {
        double* pts = p > 0 ? static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(p))) : nullptr;
        facet_entry* ent =
            e > 0 ? static_cast<facet_entry*>(std::calloc(static_cast<size_t>(e), sizeof(facet_entry))) : nullptr;
        if ((p == 0 || pts) && (e == 0 || ent)) {
            store->points = pts;
            store->entries = ent;
            store->alloc_points = p;
            store->alloc_entries = e;
            return 0;
        }
        std::free(pts);
        std::free(ent);
        if (attempt == 2) break;
        log_error("Failure to allocate memory for points array\n");
        log_error("Continuing with reduced points allocation");
        p = static_cast<int>(p * 0.8);
        e = static_cast<int>(e * 0.8);
    }
    log_error("Memory unavailable for reduced number - terminating\n");
    return -1;
}

void free_facet_point_store(facet_point_store* store) {
    if (!store) return;
    if (store->entries) {
        for (int32_t i = 0; i < store->nentries && i < store->alloc_entries; ++i) std::free(store->entries[i].vertices);
    }
    std::free(store->entries);
    std::free(store->points);
    std::memset(store, 0, sizeof(*store));
}

int ensure_facet_points(facet_point_store* store, facet_set* set, int n) {
    if (!store || n < 0) return -1;
    if (static_cast<int64_t>(store->alloc_points) >= static_cast<int64_t>(store->npoints) + n) return 0;
    const int64_t cap = grown_capacity(store->npoints, store->alloc_points, store->ncells, n);
    bool ok = cap > 0;
    if (ok) {
        auto* pts = static_cast<double*>(std::realloc(store->points, sizeof(double) * 3 * static_cast<size_t>(cap)));
        if (pts) {
            store->points = pts;
            store->alloc_points = static_cast<int32_t>(cap);
        } else {
            ok = false;
        }
    }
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

int ensure_facet_entries(facet_point_store* store, int n) {
    if (!store || n < 0) return -1;
    if (static_cast<int64_t>(store->alloc_entries) >= static_cast<int64_t>(store->nentries) + n) return 0;
    const int32_t base = store->nentries > store->alloc_entries ? store->nentries : store->alloc_entries;
    int64_t cap = grown_capacity(store->nentries, store->alloc_entries, store->ncells, n);
    for (int attempt = 0; cap > 0 && attempt < 6; ++attempt) {
        auto* ent = static_cast<facet_entry*>(std::realloc(store->entries, sizeof(facet_entry) * static_cast<size_t>(cap)));
        if (ent) {
            std::memset(ent + store->alloc_entries, 0,
                        sizeof(facet_entry) * static_cast<size_t>(cap - store->alloc_entries));
            store->entries = ent;
            store->alloc_entries = static_cast<int32_t>(cap);
            return 0;
        }
        // Halve the increment towards what is needed.
        int64_t add = cap - base;
        const int64_t need = static_cast<int64_t>(store->nentries) + n - base;
        add = need + (add - need) / 2;
        if (base + add == cap) break;
        cap = base + add;
    }
    log_error("Memory allocation error - cannot allocate additional memory");
    log_error(" for facet creation\n");
    log_error("Current allocation %d facets, require %d additional facets\n", store->alloc_entries, n);
    return -1;
}

int32_t add_facet_point(facet_point_store* store, const double p[3]) {
    if (!store || !p || ensure_facet_points(store, nullptr, 1) != 0) return -1;
    double* q = store->points + 3 * static_cast<size_t>(store->npoints);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    return store->npoints++;
}
