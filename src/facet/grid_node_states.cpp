// Grid node classification and crossing list preparation (see the header).
#include "facet/grid_node_states.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"

int32_t node_state_of_result(int32_t result, int32_t record_index) {
    if (result == 0) return record_index;
    return result > 0 ? kNodeInside : kNodeOutside;
}

void boundary_u_direction(const double* uv, const int32_t* loop_marks, int32_t npoints, int32_t k, double tseg,
                          int32_t* above, int32_t* below) {
    *above = 0;
    *below = 0;
    if (k < 0 || k >= npoints) return;
    int32_t p = 0, n = 0;
    boundary_neighbours(loop_marks, npoints, k, &p, &n);
    const double* P = uv + 2 * p;
    const double* C = uv + 2 * k;
    const double* N = uv + 2 * n;
    const double du = N[0] - C[0], dv = N[1] - C[1];
    if (tseg > 1e-4) {
        if (du > 0.0) {
            *above = -1;
            *below = 1;
        } else if (du < 0.0) {
            *above = 1;
            *below = -1;
        }
        return;
    }
    const double din = C[0] - P[0], vin = C[1] - P[1];
    if (du * din > 0.0) {  // keeps its sense in u
        *above = din > 0.0 ? -1 : 1;
        *below = din > 0.0 ? 1 : -1;
    } else if (du * din < 0.0) {  // turns back in u: right turn (+1, +1), left turn (-1, -1)
        const int32_t d = din * dv - vin * du < 0.0 ? 1 : -1;
        *above = d;
        *below = d;
    } else if (du == 0.0 && din > 0.0) {
        if (dv > 0.0)
            *above = -1;
        else
            *below = 1;
    } else if (du == 0.0 && din < 0.0) {
        if (dv > 0.0)
            *above = 1;
        else
            *below = -1;
    } else if (din == 0.0 && du > 0.0) {
        if (vin > 0.0)
            *below = 1;
        else
            *above = -1;
    } else {  // din = 0, du <= 0
        *above = du < 0.0 && vin <= 0.0 ? 1 : 0;
        *below = du < 0.0 && vin > 0.0 ? -1 : 0;
    }
}

namespace {

int64_t abs_num(int32_t num) { return num < 0 ? -static_cast<int64_t>(num) : num; }

// The first position of the sorted list whose key is at least k.
template <typename Key>
size_t first_at_least(size_t size, int64_t k, Key key) {
    size_t lo = 0, hi = size;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (key(mid) < k) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

int index_grid_crossings(const grid_intersect* records, int32_t count, int32_t nvvals, grid_crossing_index* index) {
    index->count = 0;
    index->nvvals = nvvals;
    if (count < 0 || (count > 0 && !records) || nvvals <= 0) return -1;
    try {
        index->by_num.resize(static_cast<size_t>(count));
        sort_crossings_by_line(records, count, index->by_num.data());
        std::vector<int32_t>& on = index->on_u_lines;
        on.clear();
        for (int32_t r = 0; r < count; ++r)
            if (abs_num(records[r].num) % 3 == 0) on.push_back(r);
        std::stable_sort(on.begin(), on.end(),
                         [records](int32_t a, int32_t b) { return abs_num(records[a].num) < abs_num(records[b].num); });
        const size_t n = on.size();
        index->u_line_key.resize(n);
        index->best_below.resize(n);
        index->best_above.resize(n);
        const int64_t line_length = 3 * static_cast<int64_t>(nvvals);
        for (size_t k = 0; k < n; ++k) index->u_line_key[k] = abs_num(records[on[k]].num);
        // Largest v, the first record on equal values; smallest v likewise.
        auto higher = [records](int32_t a, int32_t b) {
            return records[a].v > records[b].v || (!(records[b].v > records[a].v) && a < b);
        };
        auto lower = [records](int32_t a, int32_t b) {
            return records[a].v < records[b].v || (!(records[b].v < records[a].v) && a < b);
        };
        for (size_t k = 0; k < n; ++k) {
            const bool same_line = k > 0 && index->u_line_key[k - 1] / line_length == index->u_line_key[k] / line_length;
            const int32_t best = same_line ? index->best_below[k - 1] : on[k];
            index->best_below[k] = higher(on[k], best) ? on[k] : best;
        }
        for (size_t k = n; k-- > 0;) {
            const bool same_line = k + 1 < n && index->u_line_key[k + 1] / line_length == index->u_line_key[k] / line_length;
            const int32_t best = same_line ? index->best_above[k + 1] : on[k];
            index->best_above[k] = lower(on[k], best) ? on[k] : best;
        }
    } catch (const std::bad_alloc&) {
        log_error("Memory allocation error - cannot index the %d grid crossings\n", count);
        return -1;
    }
    index->count = count;
    return 0;
}

int classify_grid_node(const grid_intersect* records, int32_t count, int32_t c, int32_t nvvals, const double* uv,
                       const int32_t* loop_marks, int32_t npoints, int32_t* result, int32_t* record_index,
                       const grid_crossing_index* index) {
    *result = 0;
    *record_index = -1;
    if (nvvals <= 0 || c < 0) {
        log_error("Grid node %d of a grid with %d v lines cannot be classified\n", c, nvvals);
        return -1;
    }
    grid_crossing_index own;
    if (!index || index->count != count || index->nvvals != nvvals ||
        index->by_num.size() != static_cast<size_t>(count)) {
        if (index_grid_crossings(records, count, nvvals, &own) != 0) return -1;
        index = &own;
    }
    const std::vector<int32_t>& by_num = index->by_num;
    // The records whose num is `num`: positions [first, end) of by_num.
    auto with_num = [&](int64_t num, size_t* first, size_t* end) {
        auto key = [&](size_t k) { return static_cast<int64_t>(records[by_num[k]].num); };
        *first = first_at_least(by_num.size(), num, key);
        *end = first_at_least(by_num.size(), num + 1, key);
    };
    // A record at the node puts it on the boundary: the first such record.
    // Node 0's own const-u crossings also carry num 0, so there only a record
    // at tline 0 counts.
    for (int64_t num : {-static_cast<int64_t>(c) - 1, -static_cast<int64_t>(c)}) {
        size_t first = 0, end = 0;
        with_num(num, &first, &end);
        for (size_t k = first; k < end; ++k) {
            const int32_t r = by_num[k];
            if (c == 0 && !(records[r].tline < 1e-5)) continue;
            if (*record_index < 0 || r < *record_index) *record_index = r;
            break;
        }
    }
    if (*record_index >= 0) return 0;

    // Otherwise the nearest boundary crossings on the node's u line below and
    // above it tell on which side of the boundary the node lies.
    const int32_t i = c / (3 * nvvals);
    const int32_t j = c / 3 - i * nvvals;
    int32_t below = -1, above = -1;
    {
        const std::vector<int64_t>& key = index->u_line_key;
        auto at = [&](size_t k) { return key[k]; };
        const int64_t line_start = 3 * static_cast<int64_t>(nvvals) * i;
        const size_t line_first = first_at_least(key.size(), line_start, at);
        const size_t line_end = first_at_least(key.size(), line_start + 3 * static_cast<int64_t>(nvvals), at);
        const size_t split = first_at_least(key.size(), c, at);   // the first record of row j or above
        if (split > line_first) below = index->best_below[split - 1];
        if (split < line_end) above = index->best_above[split];
    }
    // The boundary's sense in u just above (or below) a record.
    auto sense = [&](int32_t r, bool above_it, int32_t* d) {
        if (records[r].seg < 0 || records[r].seg >= npoints) {
            log_error("Grid crossing %d refers to boundary point %d of %d\n", r, records[r].seg, npoints);
            return -1;
        }
        int32_t up = 0, down = 0;
        boundary_u_direction(uv, loop_marks, npoints, records[r].seg, records[r].tseg, &up, &down);
        *d = above_it ? up : down;
        return 0;
    };
    // At a node where loops touch, each loop passing through it has its own
    // record there; the face lies on a side of the node only where it lies
    // inside every one of those passes, so the lowest of their senses counts.
    auto node_sense = [&](int32_t r, bool above_it, int32_t* d) {
        if (sense(r, above_it, d) != 0) return -1;
        if (records[r].num >= 0) return 0;
        size_t first = 0, end = 0;
        with_num(records[r].num, &first, &end);
        for (size_t k = first; k < end; ++k) {
            const int32_t q = by_num[k];
            if (q == r) continue;
            int32_t other = 0;
            if (sense(q, above_it, &other) != 0) return -1;
            if (other < *d) *d = other;
        }
        return 0;
    };
    int32_t dmin = 0, dmax = 0;
    if (below >= 0 && node_sense(below, false, &dmin) != 0) return -1;
    if (above >= 0 && node_sense(above, true, &dmax) != 0) return -1;

    if (below >= 0 && above >= 0) {
        if (dmin != dmax) {
            log_error("Inconsistency in tracing facets 101\n");
            log_error("corner %d uline %d vseg %d dmin %d dmax %d\n", c, i, j, dmin, dmax);
            return -1;
        }
        if (dmin == 0) {
            // Both neighbours run along the u line: the node's side is not
            // known, and no record stands at the node for the tracer.
            log_error("Inconsistency in tracing facets 104\n");
            log_error("corner %d uline %d vseg %d boundary runs along the u line\n", c, i, j);
            return -1;
        }
        *result = dmin;
        return 0;
    }
    // A crossing on one side only must say that the node is outside.
    if (above >= 0 || below >= 0) {
        const bool only_above = above >= 0;
        const int32_t d = only_above ? dmax : dmin;
        if (d > 0) {
            log_error(only_above ? "Inconsistency in tracing facets 1022\n" : "Inconsistency in tracing facets 103\n");
            log_error("corner %d uline %d vseg %d %s %d\n", c, i, j, only_above ? "dirmax" : "dirmin", d);
            return -1;
        }
    }
    *result = -1;
    return 0;
}

namespace {

enum class merge_outcome { keep, swap, remove_g, remove_c, none };

// Side (cross product with the line direction d) and along (dot product)
// components of the unit vector of w.
void split_direction(const double d[2], const double w[2], double* side, double* along) {
    double x = w[0], y = w[1];
    const double l = std::sqrt(x * x + y * y);
    if (l > 0.0) {
        x /= l;
        y /= l;
    }
    *side = d[0] * y - d[1] * x;
    *along = d[0] * x + d[1] * y;
}

merge_outcome decide(double gOs, double gOa, double gIs, double gIa, double cOs, double cOa, double cIs, double cIa) {
    auto pick = [](bool swap) { return swap ? merge_outcome::swap : merge_outcome::keep; };
    if (gIs * gOs > 0.0) {
        if (cOs * gOs > 0.0) return pick(gOa <= cOa);
        if (cOs * gOs < 0.0) return pick(-gIa <= cOa);
        if (cIs * gOs < 0.0) return pick(gOa <= -cIa);
        if (cIs * gOs > 0.0) return pick(cIa <= gIa);
        return merge_outcome::none;
    }
    if (cIs * cOs > 0.0) {
        if (gOs > 0.0 && cOs < 0.0) return pick(gOa <= -cIa);
        if (gOs > 0.0 && cOs > 0.0) return pick(cOa <= gOa);
        if (gOs < 0.0 && cOs < 0.0) return pick(gOa <= cOa);
        if (gOs < 0.0 && cOs > 0.0) return pick(gOa <= -cIa);
        if (gIs * cOs > 0.0) return pick(cIa <= gIa);
        if (gIs * cOs < 0.0) return pick(-gIa <= cOa);
        return merge_outcome::none;
    }
    if (cOs * gOs < 0.0) return merge_outcome::keep;
    if (gOa <= cOa) return gOa < -cIa ? merge_outcome::swap : merge_outcome::remove_g;
    return cOa < -gIa ? merge_outcome::keep : merge_outcome::remove_c;
}

void remove_record(grid_intersect* records, int32_t at, int32_t* nsnapped, int32_t* count) {
    for (int32_t k = at; k + 1 < *count; ++k) records[k] = records[k + 1];
    --*count;
    --*nsnapped;
}

}  // namespace

int merge_coincident_crossings(grid_intersect* records, int32_t* nsnapped, int32_t* count, const double* cell_geometry,
                               int32_t ncells, int32_t nvvals) {
    int32_t g = 0;
    while (g < *nsnapped - 1) {
        grid_intersect& rg = records[g];
        // Only a pair is resolved: a record that coincides with two or more
        // others (also earlier ones) is left as it is.
        int32_t c = -1, same = 0;
        for (int32_t h = 0; h < *nsnapped; ++h) {
            if (h != g && records[h].num == rg.num && std::fabs(records[h].tline - rg.tline) < 1.1e-6) {
                c = h;
                ++same;
            }
        }
        if (same != 1 || c < g) {
            ++g;
            continue;
        }
        grid_intersect& rc = records[c];

        // Direction of the grid line the two records lie on.
        double d[2] = {0.0, 1.0};
        if (rg.num >= 0 && rg.num % 3 == 1) {
            d[0] = 1.0;
            d[1] = 0.0;
        } else if (rg.num >= 0 && rg.num % 3 == 2 && nvvals > 1) {
            int32_t i = 0, j = 0, lntype = 0;
            decode_line_number(rg.num, nvvals, &i, &j, &lntype);
            const int64_t cell = static_cast<int64_t>(i) * (nvvals - 1) + j;
            if (cell_geometry != nullptr && cell >= 0 && cell < ncells) {
                const double* cg = cell_geometry + cell * kCellGeometryDoubles;
                d[0] = cg[1];
                d[1] = cg[3];
                const double l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
                if (l > 1e-8) {
                    d[0] /= l;
                    d[1] /= l;
                }
            }
        }
        double gOs, gOa, gIs, gIa, cOs, cOa, cIs, cIa;
        split_direction(d, rg.out_dir, &gOs, &gOa);
        split_direction(d, rg.in_dir, &gIs, &gIa);
        split_direction(d, rc.out_dir, &cOs, &cOa);
        split_direction(d, rc.in_dir, &cIs, &cIa);

        const merge_outcome o = decide(gOs, gOa, gIs, gIa, cOs, cOa, cIs, cIa);
        if (o == merge_outcome::keep || o == merge_outcome::swap) {
            grid_intersect& first = o == merge_outcome::keep ? rc : rg;
            grid_intersect& second = o == merge_outcome::keep ? rg : rc;
            if (first.tline > 2.5e-6)
                first.tline -= 1.5e-6;
            else
                second.tline += 1.5e-6;
            first.catid = second.catid;
        } else if (o == merge_outcome::remove_g) {
            remove_record(records, g, nsnapped, count);
            continue;  // the record now at g has not been looked at
        } else if (o == merge_outcome::remove_c) {
            remove_record(records, c, nsnapped, count);
        }
        ++g;
    }
    return 0;
}

int sort_crossings_by_line(const grid_intersect* records, int32_t count, int32_t* index) {
    for (int32_t k = 0; k < count; ++k) index[k] = k;
    std::stable_sort(index, index + count, [records](int32_t a, int32_t b) { return records[a].num < records[b].num; });
    return 0;
}
