// Topology check and short-edge merge of facetted solids (see
// fsol_topology.h).
#include "repair/fsol_topology.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/facetted_solids.h"

namespace {

using PointPair = std::pair<int32_t, int32_t>;

// The loops of a facet as separate lists.
std::vector<std::vector<int32_t>> facet_loops(const fsol_facet& facet) {
    // A polys list holds the loops back to back, each as a count followed by that many point
    // indices. With npoly 2, the list 4,0,1,2,3,3,5,6,7 gives the loops 0,1,2,3 and 5,6,7. A
    // negative npoly is taken as no loops.
    std::vector<std::vector<int32_t>> loops(static_cast<size_t>(std::max(facet.npoly, 0)));
    const int32_t* at = facet.polys;
    for (auto& loop : loops) {
        loop.assign(at + 1, at + 1 + at[0]);
        at += at[0] + 1;
    }
    return loops;
}

// Writes the loops back into the facet's list (which never grows here).
void store_facet_loops(fsol_facet* facet, const std::vector<std::vector<int32_t>>& loops) {
    // Loops are packed from the front, so a loop that lost points pulls the later ones forward.
    // This is possible in place because the loops passed in are copies, not views of the list
    // being overwritten.
    int32_t* at = facet->polys;
    for (const auto& loop : loops) {
        *at++ = static_cast<int32_t>(loop.size());
        for (int32_t p : loop) *at++ = p;
    }
}

// Replaces the first occurrence of from in the facet's loops by to.
void replace_first_point(fsol_facet* facet, int32_t from, int32_t to) {
    // Only one occurrence changes per call, and a point that is absent leaves the list as it was.
    // The merge therefore calls this once per recorded use.
    int32_t* at = facet->polys;
    for (int32_t l = 0; l < facet->npoly; ++l) {
        for (int32_t j = 1; j <= at[0]; ++j) {
            if (at[j] == from) {
                at[j] = to;
                return;
            }
        }
        at += at[0] + 1;
    }
}

// The index must be below the sizes of both lists; the caller keeps it under the smaller one.
void print_pair_line(const std::vector<PointPair>& up, const std::vector<PointPair>& down, size_t i) {
    log_error("%d %d - %d %d\n", up[i].first, up[i].second, down[i].first, down[i].second);
}

}  // namespace

double fsol_point_distance(const fsol* solid, int32_t a, int32_t b) {
    const double* p = solid->points[a];
    const double* q = solid->points[b];
    const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Sorts the directed loop edges into two lists by whether they climb or fall in point index, then
// compares the sorted lists. Short edges are collected in the same walk and merged at the end,
// even when mismatches were found.
int check_fsol_topology(fsol* solid, double tolerance) {
    const int32_t npts = solid->npts;
    std::vector<int32_t> uses(static_cast<size_t>(std::max(npts, 0)), 0);
    std::vector<PointPair> up, down;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const int32_t* at = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = at[0];
            for (int32_t j = 0; j < k; ++j) {
                // The first point of a loop takes the last one as its predecessor, which adds the
                // closing edge.
                const int32_t prev = at[1 + (j == 0 ? k - 1 : j - 1)], cur = at[1 + j];
                if (prev == cur) {
                    log_error("Sorting error - facet %d uses point %d twice\n", f, prev);
                    return -1;
                }
                ++uses[prev];
                // Both lists store the lower index first, so an edge walked both ways appears as
                // the same pair in each. Loop 2,5,7 puts (2,5) and (5,7) into up, and its closing
                // edge 7 to 2 into down as (2,7).
                if (prev < cur)
                    up.emplace_back(prev, cur);
                else
                    down.emplace_back(cur, prev);
            }
            at += k + 1;
        }
    }
    int flag = 0;
    if (up.size() != down.size()) {
        log_error("Error - topology edges mismatch %d,%d\n", static_cast<int>(2 * up.size()),
                  static_cast<int>(2 * down.size()));
        flag = -1;
    }
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end());

    std::vector<int32_t> short_lower, short_upper;
    std::vector<char> listed(static_cast<size_t>(std::max(npts, 0)), 0);
    const size_t n = std::min(up.size(), down.size());
    int run = 0;   // consecutive mismatching positions
    // A single unmatched edge shifts the positions after it, so the walk stops after five
    // mismatches in a row instead of reporting the rest. The search for short edges ends with it.
    for (size_t i = 0; i < n && run < 5; ++i) {
        if (up[i] != down[i]) {
            log_error("Warning - Error in solid topology \n");
            print_pair_line(up, down, i);
            log_error("Previous and next pairs\n");
            if (i > 0) print_pair_line(up, down, i - 1);
            if (i + 1 < n) print_pair_line(up, down, i + 1);
            const double* x = solid->points[up[i].first];
            log_error("  Coords %f, %f, %f\n", x[0], x[1], x[2]);
            flag = -1;
            ++run;
        } else {
            run = 0;
        }
        const int32_t a = up[i].first, b = up[i].second;
        // A lower point is listed once, with the smallest upper point it has a short edge to,
        // since the pairs are sorted. The merge relies on the lower points being distinct: it
        // indexes pairs by them.
        if (fsol_point_distance(solid, a, b) < tolerance && !listed[a]) {
            listed[a] = 1;
            short_lower.push_back(a);
            short_upper.push_back(b);
        }
    }
    // This has to come before the merge, which renumbers points and would make the reported
    // indices stale.
    for (int32_t p = 0; p < npts; ++p)
        if (uses[p] == 0) log_info("Point reference check - %d not used\n", p);
    return flag + merge_fsol_points(solid, static_cast<int32_t>(short_lower.size()), short_lower.data(),
                                    short_upper.data());
}

int merge_fsol_points(fsol* solid, int32_t n, int32_t* lower, int32_t* upper) {
    if (n <= 0) return 0;
    log_info("Delete points %d to delete\n", n);
    std::vector<PointPair> pairs(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) pairs[j] = {lower[j], upper[j]};
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const PointPair& x, const PointPair& y) { return x.first < y.first; });
    // Chains: b follows the later pairs whose a it is. The lower points are
    // distinct and sorted, so the pair of a given a, if any, is found by its
    // index, and a chain only climbs (b > a in every pair).
    const int32_t npts = solid->npts;
    std::vector<int32_t> pair_of(static_cast<size_t>(npts), -1);
    for (int32_t k = 0; k < n; ++k) pair_of[pairs[k].first] = k;
    for (int32_t j = 0; j < n; ++j) {
        // A pair found here always lies after j, because its lower point is larger; -1 ends the
        // chain. Pairs (2,5) and (5,8) become (2,8) and (5,8).
        for (int32_t k = pair_of[pairs[j].second]; k > j; k = pair_of[pairs[j].second])
            pairs[j].second = pairs[k].second;
    }
    // The pairs that name each point as the one they keep.
    std::vector<std::vector<int32_t>> kept_by(static_cast<size_t>(npts));
    for (int32_t k = 0; k < n; ++k) kept_by[pairs[k].second].push_back(k);

    // The facet uses of every point.
    std::vector<std::vector<int32_t>> uses(static_cast<size_t>(npts));
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const int32_t* at = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            // A facet that names a point twice is entered twice, so one replacement per entry
            // reaches both places.
            for (int32_t j = 1; j <= at[0]; ++j) uses[at[j]].push_back(f);
            at += at[0] + 1;
        }
    }
    int32_t count = npts;
    // Going down from the highest lower point means the point moved in from the end is never one
    // still waiting to be removed.
    for (int32_t j = n - 1; j >= 0; --j) {
        const int32_t a = pairs[j].first, b = pairs[j].second;
        const int32_t last = count - 1;
        for (int k = 0; k < 3; ++k) solid->points[a][k] = solid->points[last][k];
        for (int32_t f : uses[a]) {
            replace_first_point(&solid->facets[f], a, b);
            // The uses must reach b before the last point is renamed: when b is itself the last
            // point, these facets then have to be switched on to a as well.
            uses[b].push_back(f);
        }
        count = last;
        if (last != a) {
            for (int32_t f : uses[last]) replace_first_point(&solid->facets[f], last, a);
            uses[a] = uses[last];
        } else {
            uses[a].clear();
        }
        uses[last].clear();
        // Pairs still to come may keep the point that has just moved. With 10 points and pairs
        // (2,9) and (4,7), removing 4 moves point 9 into slot 4, so the first pair becomes (2,4).
        for (int32_t k : kept_by[last]) pairs[k].second = a;
        kept_by[a].insert(kept_by[a].end(), kept_by[last].begin(), kept_by[last].end());
        kept_by[last].clear();
    }

    // Repeats removed from every loop.
    std::vector<int32_t> doomed;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        fsol_facet& facet = solid->facets[f];
        std::vector<std::vector<int32_t>> loops = facet_loops(facet);
        bool changed = false, degenerate = false;
        for (auto& loop : loops) {
            size_t i = 0;
            // After an erase the index stays, as the next point has slid into its place. Loop
            // 4,7,7,9 becomes 4,7,9, while 4,4,9 stops at two points and counts as degenerate.
            while (i < loop.size() && loop.size() > 2) {
                const int32_t pred = i == 0 ? loop.back() : loop[i - 1];
                if (loop[i] == pred) {
                    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                } else {
                    ++i;
                }
            }
            if (loop.size() <= 2) degenerate = true;
        }
        if (changed) store_facet_loops(&facet, loops);
        if (degenerate) {
            if (facet.npoly > 1) {
                log_error("Error - Degenerate edge deletion causes non-manifold solid\n");
                return -1;
            }
            doomed.push_back(f);
        }
    }
    solid->npts = count;
    if (doomed.empty()) return 0;
    return delete_fsol_facets(solid, static_cast<int32_t>(doomed.size()), doomed.data());
}

int delete_fsol_facets(fsol* solid, int32_t count, int32_t* list) {
    if (count <= 0) return 0;
    log_info("Delete facets %d to delete\n", count);
    auto release = [](fsol_facet& facet) {
        // The facet owns its list, which must come from malloc to be freed here.
        std::free(facet.polys);
        facet.polys = nullptr;
        facet.npoly = 0;
    };
    // The list position of every facet still to be deleted.
    std::vector<int32_t> entry(static_cast<size_t>(std::max(solid->nfac, 0)), -1);
    // Walking backwards leaves the first position of a repeated index in entry, so later repeats
    // are skipped and cannot delete the facet that has since filled the hole.
    for (int32_t k = count - 1; k >= 0; --k)
        if (list[k] >= 0 && list[k] < solid->nfac) entry[list[k]] = k;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t b = list[i];
        if (b < 0 || b >= solid->nfac || entry[b] != i) continue;
        entry[b] = -1;
        // While the last facet is itself a later entry, it goes first.
        while (solid->nfac > 0 && entry[solid->nfac - 1] > i) {
            // Dropping listed facets off the end first keeps them from being moved into a hole,
            // where their list index would no longer find them. With 10 facets and list 3,9,8,
            // facets 9 and 8 go first, then facet 7 fills slot 3, leaving 7.
            const int32_t last = solid->nfac - 1;
            list[entry[last]] = -1;
            entry[last] = -1;
            release(solid->facets[last]);
            --solid->nfac;
        }
        if (b >= solid->nfac) continue;
        const int32_t last = solid->nfac - 1;
        release(solid->facets[b]);
        if (b != last) {
            solid->facets[b] = solid->facets[last];
            // The struct copy handed the list pointer to slot b, so the old slot gives it up to
            // leave one owner.
            solid->facets[last].polys = nullptr;
            solid->facets[last].npoly = 0;
        }
        --solid->nfac;
    }
    return 0;
}
