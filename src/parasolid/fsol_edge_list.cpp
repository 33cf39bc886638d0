// Facet edge list (see fsol_edge_list.h): half-edges collected and sorted,
// merged into the edge list, edges found again by key.
#include "parasolid/fsol_edge_list.h"

#include <algorithm>

#include "base/message_log.h"
#include "gco/objects/facetted_solids.h"

namespace {

// Puts the pairs in ascending key order: grouped by their lower point
// (counted per point, placed by running offsets), then each group ordered by
// the higher point.
void sort_half_edges(int32_t npts, std::vector<fsol_half_edge>* pairs, std::vector<int64_t>* keys) {
    // Counts are entered one place above their point, so after the running sum start[p] and
    // start[p + 1] bound the group of point p.
    std::vector<int64_t> start(static_cast<size_t>(npts) + 1, 0);
    for (const fsol_half_edge& h : *pairs) ++start[static_cast<size_t>(h.lo) + 1];
    for (int32_t p = 0; p < npts; ++p) start[p + 1] += start[p];
    std::vector<fsol_half_edge> sorted(pairs->size());
    // Separate write positions, because start is needed again as the group bounds for the sorting
    // below.
    std::vector<int64_t> next(start.begin(), start.end() - 1);
    for (const fsol_half_edge& h : *pairs) sorted[static_cast<size_t>(next[h.lo]++)] = h;
    for (int32_t p = 0; p < npts; ++p) {
        if (start[p + 1] - start[p] < 2) continue;
        // std::sort may reorder equal elements, which does not matter here: within a group, equal
        // hi means identical pairs.
        std::sort(sorted.begin() + start[p], sorted.begin() + start[p + 1],
                  [](const fsol_half_edge& a, const fsol_half_edge& b) { return a.hi < b.hi; });
    }
    keys->resize(sorted.size());
    // Keys ascend with the pairs because hi stays below npts: with 10 points, (2, 9) gives 29 and
    // (3, 4) gives 34.
    for (size_t i = 0; i < sorted.size(); ++i) (*keys)[i] = edge_key(sorted[i].lo, sorted[i].hi, npts);
    pairs->swap(sorted);
}

// The key and point lists grow together, so one index serves all three. The per-point counts later
// size the edge lists of the vertices in the conversion.
void add_edge(fsol_edge_list* list, const fsol_half_edge& h, int64_t key) {
    list->key.push_back(key);
    list->lo_point.push_back(h.lo);
    list->hi_point.push_back(h.hi);
    ++list->edges_per_point[h.lo];
    ++list->edges_per_point[h.hi];
}

}  // namespace

int sort_facet_half_edges(const fsol* solid, int32_t npts, int32_t nfac, std::vector<fsol_half_edge>* rising,
                          std::vector<int64_t>* rising_keys, std::vector<fsol_half_edge>* falling,
                          std::vector<int64_t>* falling_keys) {
    rising->clear();
    falling->clear();
    for (int32_t f = 0; f < nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const int32_t* loop = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = loop[0];
            const int32_t* p = loop + 1;
            for (int32_t j = 0; j < k; ++j) {
                // In a loop of one point the point is its own predecessor, so the test below
                // refuses it.
                const int32_t s = p[j == 0 ? k - 1 : j - 1];
                const int32_t t = p[j];
                if (s == t) {
                    log_error("Sorting error - facet %d uses point %d twice\n", f, s);
                    return -1;
                }
                // Both branches store the lower index first, so the walks 3 to 7 and 7 to 3 land
                // in different lists with the same key and can be paired.
                if (s < t)
                    rising->push_back({s, t});
                else
                    falling->push_back({t, s});
            }
            loop += k + 1;
        }
    }
    sort_half_edges(npts, rising, rising_keys);
    sort_half_edges(npts, falling, falling_keys);
    return 0;
}

int build_facet_edge_list(const fsol* solid, int32_t npts, int32_t nfac, fsol_edge_list* list) {
    std::vector<fsol_half_edge> rising, falling;
    std::vector<int64_t> rising_keys, falling_keys;
    if (sort_facet_half_edges(solid, npts, nfac, &rising, &rising_keys, &falling, &falling_keys) != 0) return -1;
    list->key.clear();
    list->lo_point.clear();
    list->hi_point.clear();
    list->edges_per_point.assign(static_cast<size_t>(npts), 0);
    list->mismatch = 0;
    // Enough when the two lists pair up fully. Unpaired half-edges can make the edge lists grow
    // beyond it.
    const size_t room = std::max(rising.size(), falling.size());
    list->key.reserve(room);
    list->lo_point.reserve(room);
    list->hi_point.reserve(room);

    // The heads of the two lists; A names the list with the smaller head.
    size_t i = 0, j = 0;
    const size_t nr = rising.size(), nf = falling.size();
    while (i < nr && j < nf) {
        // A match uses up one entry of each list, so a key that stands twice in both lists gives
        // two edges.
        if (rising_keys[i] == falling_keys[j]) {
            add_edge(list, rising[i], rising_keys[i]);
            ++i;
            ++j;
            continue;
        }
        list->mismatch = 1;
        const bool rising_smaller = rising_keys[i] < falling_keys[j];
        const std::vector<fsol_half_edge>& a = rising_smaller ? rising : falling;
        const std::vector<int64_t>& ak = rising_smaller ? rising_keys : falling_keys;
        const std::vector<fsol_half_edge>& b = rising_smaller ? falling : rising;
        const std::vector<int64_t>& bk = rising_smaller ? falling_keys : rising_keys;
        // These are references, so advancing ai or bi moves i and j themselves.
        size_t& ai = rising_smaller ? i : j;
        size_t& bi = rising_smaller ? j : i;
        const size_t an = a.size();
        // Entries of A below B's head have no partner. With rising keys 3, 7 and falling key 7,
        // the 3 is added here, then 7 is added from B and its partner in A is stepped over, giving
        // edges 3 and 7 with mismatch 1.
        while (ai < an && ak[ai] < bk[bi]) {
            add_edge(list, a[ai], ak[ai]);
            ++ai;
        }
        add_edge(list, b[bi], bk[bi]);
        if (ai < an && ak[ai] == bk[bi]) ++ai;
        ++bi;
    }
    // At most one list has entries left, and none of them has a partner. Their keys are not below
    // those already listed, so the ascending order that bsearch_int needs is kept.
    for (; i < nr; ++i) {
        list->mismatch = 1;
        add_edge(list, rising[i], rising_keys[i]);
    }
    for (; j < nf; ++j) {
        list->mismatch = 1;
        add_edge(list, falling[j], falling_keys[j]);
    }
    return 0;
}

int bsearch_int(int64_t key, const int64_t* keys, int64_t n, int64_t* index) {
    if (!keys || n <= 0) return -1;
    // The ends are tested first so that the range test below can establish a strict bracket. With
    // a single key the search loop is never reached.
    if (key == keys[0]) {
        *index = 0;
        return 0;
    }
    if (key == keys[n - 1]) {
        *index = n - 1;
        return 0;
    }
    if (!(key > keys[0] && key < keys[n - 1])) return -1;
    // keys[lo] < key < keys[hi] holds throughout.
    int64_t lo = 0, hi = n - 1;
    // While the gap exceeds 1, mid lies strictly between lo and hi, so each pass narrows the
    // bracket. A gap of 1 leaves no place for the key.
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (keys[mid] == key) {
            // The first of equal keys, as the conversion relies on for a
            // repeated edge.
            int64_t first = mid;
            while (first > 0 && keys[first - 1] == key) --first;
            *index = first;
            return 0;
        }
        if (keys[mid] < key)
            lo = mid;
        else
            hi = mid;
    }
    return -1;
}
