// Cell boundary tracing (see cell_tracing.h).
#include "facet/cell_tracing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"

namespace {

constexpr double kWholeEnd = 2.999999;

// State shared by the walks of one triangle: the step budget and the nesting
// depth that bound them.
struct Walk {
    trace_cell* cell;
    const trace_inputs& in;
    long steps;      // steps left
    int depth;       // walks active
    int max_depth;
};

bool diag() { return run_options.soldiags != 0; }

// Takes one step of the budget; false (with a message) when the walk has
// gone on longer than any consistent crossing list allows.
bool step(Walk& w) {
    if (--w.steps >= 0) return true;
    if (w.steps == -1) log_error("Tracing error - the walk round grid triangle %d does not end\n", w.cell->corner / 3);
    return false;
}

struct Depth {
    Walk& w;
    bool ok;
    explicit Depth(Walk& walk) : w(walk), ok(++walk.depth <= walk.max_depth) {
        if (!ok && w.steps >= 0) {
            log_error("Tracing error - the walk round grid triangle %d does not end\n", w.cell->corner / 3);
            w.steps = -2;
        }
    }
    ~Depth() { --w.depth; }
};

Walk make_walk(trace_cell* cell, const trace_inputs& in) {
    const long n = static_cast<long>(cell->nrecords) + cell->npoints + 8;
    return Walk{cell, in, 16 * n + 64, 0, static_cast<int>(2 * cell->nrecords + 16)};
}

// The corner before side k: the first corner walked along sides 0 .. k - 1.
bool corner_of_side(const trace_cell* cell, const double* geom, int k, int32_t* corner) {
    int32_t c = cell->corner;
    for (int s = 0; s < k; ++s) {
        int32_t line, idx, dir, end;
        double vec[2];
        if (cell_side_geometry(c, cell->side_codes[s], cell->nuvals, cell->nvvals, geom, &line, &idx, &dir, &end, vec) != 0)
            return false;
        c = end;
    }
    *corner = c;
    return true;
}

struct Side {
    int32_t line, index, direction, end;
    double vec[2];
};

bool side_of(const trace_cell* cell, const double* geom, int32_t corner, int k, Side& s) {
    if (k < 0 || k > 2) return false;
    return cell_side_geometry(corner, cell->side_codes[k], cell->nuvals, cell->nvvals, geom, &s.line, &s.index,
                              &s.direction, &s.end, s.vec) == 0;
}

int32_t node_catid(const Walk& w, int32_t corner) {
    const int32_t n = corner / 3;
    if (corner < 0 || n >= w.cell->nuvals * w.cell->nvvals) return -1;
    return w.in.nodes[n].catid;
}

// Two loops that touch at a grid node give a record each there. The face
// near such a node is what lies inside every boundary pass through it (the
// inside of the outer loop less the wedges of the holes), so a single record
// cannot tell the tracer which way the face lies. These helpers look at all
// records at the node; at a node with one record they return `fallback`.

// The records at grid node `corner` (found through the sorted index when the
// cell has one).
std::vector<int32_t> records_at_node(const Walk& w, int32_t corner) {
    std::vector<int32_t> at;
    const grid_intersect* records = w.in.records;
    const trace_cell* cell = w.cell;
    auto take = [&](int32_t r) {
        if (r < 0 || r >= cell->nrecords) return;   // an index entry naming no record
        if (records[r].num != -corner && records[r].num != -corner - 1) return;
        if (corner == 0 && !(records[r].tline < 1e-5)) return;
        at.push_back(r);
    };
    if (cell->sorted == 1 && cell->sorted_index != nullptr) {
        int32_t lo = 0, hi = cell->nrecords;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t r = cell->sorted_index[mid];
            if (r >= 0 && r < cell->nrecords && records[r].num < -corner - 1)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int32_t pos = lo; pos < cell->nrecords; ++pos) {
            const int32_t r = cell->sorted_index[pos];
            if (r >= 0 && r < cell->nrecords && records[r].num > -corner) break;
            take(r);
        }
    } else {
        for (int32_t r = 0; r < cell->nrecords; ++r) take(r);
    }
    return at;
}

// A record at the node that says direction v leads out of the face, or
// `fallback` when every pass has v inside: line_inout on the result tells
// whether v leads into the face.
int32_t node_record_judging(const Walk& w, int32_t corner, const double v[2], int32_t fallback) {
    const std::vector<int32_t> at = records_at_node(w, corner);
    if (at.size() < 2) return fallback;
    for (int32_t r : at)
        if (line_inout(v, w.in.records[r].in_dir, w.in.records[r].out_dir) < 0) return r;
    return fallback;
}

// The clockwise turn, in [0, 2 pi), from direction a to direction b.
double clockwise_turn(const double a[2], const double b[2]) {
    constexpr double kTwoPi = 6.283185307179586;
    double turn = std::atan2(a[1], a[0]) - std::atan2(b[1], b[0]);
    while (turn < 0.0) turn += kTwoPi;
    while (turn >= kTwoPi) turn -= kTwoPi;
    return turn;
}

// Whether the boundary leaving the node along `out` leaves the face between
// direction `back` (inside the face) and direction `next`, turning clockwise:
// a hole, or the face's outline, that touches the node from inside the
// triangle. line_inout alone misses it when its wedge is narrow.
bool leaves_before(const double back[2], const double next[2], const double out[2]) {
    if (out[0] == 0.0 && out[1] == 0.0) return false;
    const double turn_out = clockwise_turn(back, out);
    return turn_out > 1e-9 && turn_out < clockwise_turn(back, next) - 1e-9;
}

// The record whose outgoing boundary is met first when turning clockwise from
// direction `back` (a direction inside the face at the node): the pass that
// bounds the face on that side.
int32_t node_record_after(const Walk& w, int32_t corner, const double back[2], int32_t fallback) {
    const std::vector<int32_t> at = records_at_node(w, corner);
    if (at.size() < 2) return fallback;
    int32_t best = fallback;
    double best_turn = 10.0;
    for (int32_t r : at) {
        const double* out = w.in.records[r].out_dir;
        if (out[0] == 0.0 && out[1] == 0.0) continue;
        const double turn = clockwise_turn(back, out);
        if (turn < best_turn) {
            best_turn = turn;
            best = r;
        }
    }
    return best;
}

int fail_geometry(const Walk& w) {
    log_error("Tracing error - grid triangle %d has a side outside the grid\n", w.cell->corner / 3);
    return -1;
}

int trace_out(Walk& w, double p0, double p1);
int trace_facet(Walk& w, double p0, double p1);
int trace_inbnd(Walk& w, double p1, int32_t last, int32_t entry, int entry_result, int32_t* list, int capacity,
                int* count, int* k, double* f, int32_t* corner);

// Start of a walk from p0 to p1: its last side and end fraction (the end
// counts as the corner before the last side when its fraction is below
// threshold), and the side, fraction and corner it starts from. False when a
// side lies outside the grid.
bool walk_start(const Walk& w, double p0, double p1, double threshold, int* last, double* fe, int* k, double* f,
                int32_t* corner) {
    const double fl = std::floor(p1);
    *fe = p1 - fl;
    *last = static_cast<int>(fl);
    if (*fe < threshold) {
        *fe = 1;
        *last -= 1;
    }
    *k = static_cast<int>(std::floor(p0));
    *f = p0 - *k;
    return corner_of_side(w.cell, w.in.cell_geometry, *k, corner);
}

int trace_out(Walk& w, double p0, double p1) {
    Depth depth(w);
    if (!depth.ok) return -1;
    if (diag()) log_info("Trace_out from %f to %f\n", p0, p1);
    if (p1 - p0 < 1e-6) return 0;
    trace_cell* cell = w.cell;
    const trace_inputs& in = w.in;
    int last, k;
    double fe, f;
    int32_t corner;
    if (!walk_start(w, p0, p1, 1e-7, &last, &fe, &k, &f, &corner)) return fail_geometry(w);
    for (; k <= last && k <= 2; ++k) {
        Side s;
        if (!side_of(cell, in.cell_geometry, corner, k, s)) return fail_geometry(w);
        for (;;) {
            if (!step(w)) return -1;
            double h = 0;
            const int32_t x = next_side_intersection(s.line, s.direction, f, s.end, in.records, cell->nrecords,
                                                     cell->sorted, cell->sorted_index, &h);
            if (diag()) log_info("trace out i %d inext %d parameter %f\n", k, x, h);
            if (x < 0 || (k == last && h >= fe - 1e-6)) break;
            if (in.records[x].num < 0) {
                // At the side's end node: inside beyond it when the next side
                // leads in (through any of the boundary passes at the node).
                Side next;
                if (!side_of(cell, in.cell_geometry, s.end, (k + 1) % 3, next)) return fail_geometry(w);
                const grid_intersect& r = in.records[node_record_judging(w, s.end, next.vec, x)];
                if (line_inout(next.vec, r.in_dir, r.out_dir) > 0) {
                    cell->start_catid = r.catid;
                    return trace_facet(w, k + 1, p1) < 0 ? -1 : 0;
                }
                break;
            }
            const grid_intersect& r = in.records[x];
            const int io = line_inout(s.vec, r.in_dir, r.out_dir);
            if (x >= cell->nsnapped && io < 0 && diag())
                log_error("fsol_trace_out inout err 1\n %f %f %f %f %f %f\n", s.vec[0], s.vec[1], r.in_dir[0],
                          r.in_dir[1], r.out_dir[0], r.out_dir[1]);
            if (io > 0) {
                cell->start_catid = r.catid;
                return trace_facet(w, k + h, p1) < 0 ? -1 : 0;
            }
            if (!(h > f)) break;  // no progress along the side
            f = h;
        }
        f = 0;
        corner = s.end;
    }
    return 0;
}

int trace_facet(Walk& w, double p0, double p1) {
    Depth depth(w);
    if (!depth.ok) return -1;
    if (diag()) log_info("Trace facet from %f to %f\n", p0, p1);
    trace_cell* cell = w.cell;
    const trace_inputs& in = w.in;
    const int capacity = cell->npoints + cell->nrecords + 4;
    std::vector<int32_t> list(static_cast<size_t>(capacity));
    int count = 0;
    list[static_cast<size_t>(count++)] = cell->start_catid;
    const bool whole = p0 < 1e-6 && p1 > 2.999995;
    int last, k;
    double fe, f;
    int32_t corner;
    if (!walk_start(w, p0, p1, 1e-6, &last, &fe, &k, &f, &corner)) return fail_geometry(w);
    auto store = [&](int n) {
        store_traced_facet(cell, list.data(), n, in.cell_geometry, in.boundary, in.loop_marks, in.store);
    };
    while (k <= last && k <= 2) {
        if (!step(w)) return -1;
        Side s;
        if (!side_of(cell, in.cell_geometry, corner, k, s)) return fail_geometry(w);
        double h = 0;
        int32_t x = next_side_intersection(s.line, s.direction, f, s.end, in.records, cell->nrecords, cell->sorted,
                                           cell->sorted_index, &h);
        if (diag()) log_info("trace facet next point inext %d, parameter %f\n", x, h);
        if (x < 0) {
            // The side's end corner is inside.
            if (count >= capacity) {
                log_error("Tracing error 206\n");
                return -1;
            }
            const int32_t c = node_catid(w, s.end);
            list[static_cast<size_t>(count++)] = c;
            if (c < 0) {
                log_error("Tracing error 208\n");
                return -1;
            }
            if (k == last) {
                if (!whole) {
                    log_error("Tracing facet error 204\n");
                    return -1;
                }
                if (diag()) log_info("facet closed\n");
                store(count - 1);
                return 0;
            }
            ++k;
            f = 0;
            corner = s.end;
            continue;
        }
        if (k == last && h > fe - 1e-6 && whole) {
            // Back at the first corner. A hole that touches that node from
            // inside the triangle (its boundary leaves the face between the
            // last side and the first) is followed round before the facet
            // closes.
            int32_t touching = -1;
            if (in.records[x].num < 0) {
                const double back[2] = {-s.vec[0], -s.vec[1]};
                Side first;
                if (!side_of(cell, in.cell_geometry, cell->corner, 0, first)) return fail_geometry(w);
                const int32_t y = node_record_after(w, s.end, back, x);
                if (leaves_before(back, first.vec, in.records[y].out_dir)) touching = y;
            }
            if (touching < 0) {
                store(count);
                if (diag()) log_info("facet closed\n");
                return 0;
            }
            if (count >= capacity) {
                log_error("Tracing error 206\n");
                return -1;
            }
            list[static_cast<size_t>(count++)] = in.records[touching].catid;
            f = h;
            if (trace_inbnd(w, p1, touching, touching, -1, list.data(), capacity, &count, &k, &f, &corner) != 0)
                return -1;
            ++k;
            continue;
        }
        const double back[2] = {-s.vec[0], -s.vec[1]};
        if (in.records[x].num < 0) {
            // The walk reaches the node from inside: the boundary pass whose
            // inside holds the side just walked bounds this facet.
            x = node_record_after(w, s.end, back, x);
        }
        const grid_intersect& r = in.records[x];
        if (count >= capacity) {
            log_error("Tracing error 206\n");
            return -1;
        }
        list[static_cast<size_t>(count++)] = r.catid;
        int io;
        if (r.num < 0) {
            if (k != last) {
                Side next;
                if (!side_of(cell, in.cell_geometry, s.end, k + 1, next)) return fail_geometry(w);
                io = line_inout(next.vec, r.in_dir, r.out_dir);
                if (io >= 0 && leaves_before(back, next.vec, r.out_dir)) io = -1;
                if (io >= 0) {
                    ++k;
                    f = 1e-6;
                    corner = s.end;
                    continue;
                }
            } else {
                io = -1;
            }
        } else {
            io = line_inout(s.vec, r.in_dir, r.out_dir);
            if (x >= cell->nsnapped && io != -1 && diag())
                log_error("fsol_trace_facet inout err 1\n %f %f %f %f %f %f\n", s.vec[0], s.vec[1], r.in_dir[0],
                          r.in_dir[1], r.out_dir[0], r.out_dir[1]);
            if (io == 2)
                for (int j = 0; j < count - 1; ++j)
                    if (list[static_cast<size_t>(j)] == r.catid) {
                        io = 1;
                        break;
                    }
            if (io == 1) {
                if (!(h > f)) {
                    log_error("Tracing error - the walk round grid triangle %d does not end\n", cell->corner / 3);
                    return -1;
                }
                f = h;
                continue;
            }
        }
        // Follow the boundary from x to where it leaves the triangle.
        f = h;
        if (trace_inbnd(w, p1, x, x, io, list.data(), capacity, &count, &k, &f, &corner) != 0) return -1;
        ++k;
    }
    return 0;
}

int trace_inbnd(Walk& w, double p1, int32_t last, int32_t entry, int entry_result, int32_t* list, int capacity,
                int* count, int* k, double* f, int32_t* corner) {
    Depth depth(w);
    if (!depth.ok || !step(w)) return -1;
    trace_cell* cell = w.cell;
    const trace_inputs& in = w.in;
    const double P = *k + *f;
    const int32_t x = in.exits && in.exits->nrecords == cell->nrecords && in.exits->npoints == cell->npoints
                          ? next_boundary_exit(*in.exits, in.records, last)
                          : next_boundary_exit(in.records, cell->nrecords, cell->nsnapped, last, in.loop_marks,
                                               cell->npoints);
    if (diag()) log_info("Trace_inbnd from %f to %f, last intsect %d, next %d\n", P, p1, last, x);
    append_boundary_points(last, x, cell, in.loop_marks, in.boundary, in.records, list, capacity, count);
    if (*count >= capacity) {
        log_error("Tracing error 207\n");
        return -1;
    }
    const grid_intersect& e = in.records[entry];
    // The perimeter stretch from the entry to q: outside or a facet of its own.
    auto walk_stretch = [&](double q) {
        if (entry_result < 0) return trace_out(w, P, q);
        const int32_t saved = cell->start_catid;
        cell->start_catid = e.catid;
        const int r = trace_facet(w, P, q);
        cell->start_catid = saved;
        return r;
    };
    const grid_intersect& r = in.records[x];
    if (r.catid == list[0]) {
        store_traced_facet(cell, list, *count - 1, in.cell_geometry, in.boundary, in.loop_marks, in.store);
        if (diag()) log_info("Inbnd closes facet\n");
        const int res = walk_stretch(p1);
        *k = static_cast<int>(std::floor(p1)) + 1;
        return res < 0 ? -1 : 0;
    }
    // The side that holds x.
    int32_t c = cell->corner;
    int side = -1;
    double t = 0;
    Side s{};
    const int lastSide = static_cast<int>(std::floor(p1));
    int32_t start = c;
    for (int kk = 0; kk <= lastSide && kk <= 2; ++kk) {
        if (!side_of(cell, in.cell_geometry, c, kk, s)) return fail_geometry(w);
        if (r.num == s.line) {
            t = r.tline;
        } else if (r.num < 0 && -r.num == s.line) {
            t = r.tline;
        } else if (r.num < 0 && -r.num == s.end) {
            t = s.direction > 0 ? 1 : 0;
        } else {
            c = s.end;
            continue;
        }
        side = kk;
        start = c;
        break;
    }
    if (side < 0) {
        log_error("Tracing error 203\n");
        return -1;
    }
    if (x < cell->nsnapped) {
        const int io = line_inout(s.vec, r.in_dir, r.out_dir);
        // A loop whose only record is the entry (it touches the triangle at
        // one node, from inside) has come round to where it left: the walk
        // goes on from the node.
        const bool round_to_entry = x == last && x == entry && r.num < 0;
        if ((io < 0 || io == 2) && !round_to_entry) {
            if (diag()) log_info("Inbnd continues\n");
            if (x == last) {
                log_error("Tracing error - the walk round grid triangle %d does not end\n", cell->corner / 3);
                return -1;
            }
            return trace_inbnd(w, p1, x, entry, entry_result, list, capacity, count, k, f, corner);
        }
    } else if (side < *k) {
        log_error("Tracing error 205\n");
        return -1;
    }
    const double Q = s.direction > 0 ? side + t : side + 1 - t;
    if (walk_stretch(Q) < 0) return -1;
    const double tf = s.direction > 0 ? t : 1 - t;
    if (tf >= 0.999999) {
        *f = 0;
        *k = side;
        *corner = s.end;
    } else {
        *f = tf;
        *k = side - 1;
        *corner = start;
    }
    return 0;
}

}  // namespace

int cell_side_geometry(int32_t corner, int32_t code, int32_t nuvals, int32_t nvvals, const double* cell_geometry,
                       int32_t* line, int32_t* side_index, int32_t* direction, int32_t* end_corner, double vector[2]) {
    if (corner < 0 || nvvals < 2 || nuvals < 2 || !cell_geometry) return -1;
    const int32_t n = corner / 3, i = n / nvvals, j = n % nvvals;
    if (i >= nuvals) return -1;
    const int32_t C = corner, V = 3 * nvvals;
    // u extent of column a, v extent of row b.
    auto du = [&](int32_t a) { return cell_geometry[static_cast<size_t>(a * (nvvals - 1) + 0) * 25 + 1]; };
    auto dv = [&](int32_t b) { return cell_geometry[static_cast<size_t>(0 * (nvvals - 1) + b) * 25 + 3]; };
    const bool colI = i < nuvals - 1, colP = i >= 1, rowJ = j < nvvals - 1, rowP = j >= 1;
    switch (code) {
        case 1:
            if (!colI) return -1;
            *line = C + 1, *end_corner = C + V, *direction = 1, vector[0] = du(i), vector[1] = 0;
            break;
        case 2:
            if (!colI || !rowJ) return -1;
            *line = C + 2, *end_corner = C + V + 3, *direction = 1, vector[0] = du(i), vector[1] = dv(j);
            break;
        case 3:
            if (!rowJ) return -1;
            *line = C, *end_corner = C + 3, *direction = 1, vector[0] = 0, vector[1] = dv(j);
            break;
        case -1:
            if (!colP) return -1;
            *line = C - V + 1, *end_corner = C - V, *direction = -1, vector[0] = -du(i - 1), vector[1] = 0;
            break;
        case -2:
            if (!colP || !rowP) return -1;
            *line = C - V - 1, *end_corner = C - V - 3, *direction = -1, vector[0] = -du(i - 1),
            vector[1] = -dv(j - 1);
            break;
        case -3:
            if (!rowP) return -1;
            *line = C - 3, *end_corner = C - 3, *direction = -1, vector[0] = 0, vector[1] = -dv(j - 1);
            break;
        default:
            return -1;
    }
    *side_index = code < 0 ? -code : code;
    return 0;
}

int line_inout(const double s[2], const double a[2], const double b[2]) {
    const double eps = 1e-10;
    const double F = b[0] * s[1] - s[0] * b[1];
    const double G = a[0] * s[1] - a[1] * s[0];
    const double H = a[1] * b[0] - a[0] * b[1];
    if (F > eps) {
        if (std::fabs(G) < eps) return a[0] * s[0] + a[1] * s[1] > 0 ? 1 : -1;
        return (G > 0 || H > 0) ? 1 : -1;
    }
    if (F >= -eps) return (s[0] * b[0] + s[1] * b[1] > 0 || G >= eps) ? 1 : -1;
    if (G <= eps || H < 0) return -1;
    if (G < eps && diag()) log_warn("line_inout check - possible inconsistency %.12f\n", G);
    return 2;
}

int32_t next_side_intersection(int32_t line, int32_t direction, double f, int32_t end_corner,
                               const grid_intersect* records, int32_t nrecords, int32_t sorted,
                               const int32_t* sorted_index, double* fraction) {
    const bool up = direction > 0;
    const double x = up ? f + 1e-6 : 1 - f - 1e-6;
    double h = up ? 2 : -2;
    int32_t best = -1;
    const bool useIndex = sorted == 1 && sorted_index;
    auto rec = [&](int32_t pos) { return useIndex ? sorted_index[pos] : pos; };
    auto valid = [&](int32_t r) { return r >= 0 && r < nrecords; };
    auto consider = [&](int32_t r) {
        const double t = records[r].tline;
        if (up ? (t > x && t < h) : (t < x && t > h)) {
            h = t;
            best = r;
        }
    };
    // The first position, in the order ascending by num, whose record's num
    // is at least n.
    auto first_at_least = [&](int32_t n) {
        int32_t lo = 0, hi = nrecords;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            int32_t r = rec(mid);
            if (valid(r) && records[r].num < n)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    if (useIndex) {
        const int32_t lo = first_at_least(line);
        for (int32_t pos = lo; pos < nrecords; ++pos) {
            int32_t r = rec(pos);
            if (!valid(r) || records[r].num != line) break;
            consider(r);
        }
    } else {
        for (int32_t r = 0; r < nrecords; ++r)
            if (records[r].num == line) consider(r);
    }
    if (best < 0 && useIndex) {
        // The records of the end corner's node (num -end_corner, or
        // -end_corner - 1 for a node crossed by a diagonal) lie together in
        // the sorted order: the first of them, as a scan would find it.
        const int32_t pos = first_at_least(-end_corner - 1);
        const int32_t r = pos < nrecords ? rec(pos) : -1;
        if (valid(r) && (records[r].num == -end_corner || records[r].num == -end_corner - 1)) {
            best = r;
            h = up ? 1 : 0;
        }
    } else if (best < 0) {
        for (int32_t pos = 0; pos < nrecords; ++pos) {
            int32_t r = rec(pos);
            if (!valid(r)) continue;
            if (records[r].num == -end_corner || records[r].num == -end_corner - 1) {
                best = r;
                h = up ? 1 : 0;
                break;
            }
        }
    }
    *fraction = up ? h : 1 - h;
    return best;
}

int32_t next_boundary_exit(const grid_intersect* records, int32_t nrecords, int32_t /*nsnapped*/, int32_t e,
                           const int32_t* loop_marks, int32_t npoints) {
    if (e < 0 || e >= nrecords) return e;
    const int32_t s = records[e].seg;
    const double tau = records[e].tseg;
    if (s < 0 || s >= npoints) return e;
    int32_t l0 = 0, l1 = 0;
    boundary_loop_bounds(loop_marks, npoints, s, &l0, &l1);
    int32_t best = -1;
    auto better = [&](int32_t r) {
        return best < 0 || records[r].seg < records[best].seg ||
               (records[r].seg == records[best].seg && records[r].tseg < records[best].tseg);
    };
    for (int32_t r = 0; r < nrecords; ++r) {
        if (r == e) continue;
        const int32_t g = records[r].seg;
        if (((s < g && g <= l1) || (g == s && records[r].tseg > tau + 1e-6)) && better(r)) best = r;
    }
    if (best < 0)
        for (int32_t r = 0; r < nrecords; ++r) {
            if (r == e) continue;
            const int32_t g = records[r].seg;
            if (l0 <= g && g <= s && better(r)) best = r;
        }
    return best < 0 ? e : best;
}

bool build_boundary_exit_index(const grid_intersect* records, int32_t nrecords, const int32_t* loop_marks,
                               int32_t npoints, boundary_exit_index* out) {
    *out = boundary_exit_index{};
    if (nrecords < 0 || npoints < 0 || (nrecords > 0 && !records) || (npoints > 0 && !loop_marks)) return false;
    for (int32_t r = 0; r < nrecords; ++r)
        if (!std::isfinite(records[r].tseg)) return false;
    out->order.resize(static_cast<size_t>(nrecords));
    for (int32_t r = 0; r < nrecords; ++r) out->order[static_cast<size_t>(r)] = r;
    std::sort(out->order.begin(), out->order.end(), [records](int32_t a, int32_t b) {
        if (records[a].seg != records[b].seg) return records[a].seg < records[b].seg;
        if (records[a].tseg != records[b].tseg) return records[a].tseg < records[b].tseg;
        return a < b;
    });
    // As boundary_loop_bounds finds them: back to the loop's first point
    // (or point 0), on to the point before the next loop's first.
    out->loop_first.resize(static_cast<size_t>(npoints));
    out->loop_last.resize(static_cast<size_t>(npoints));
    for (int32_t p = 0; p < npoints; ++p)
        out->loop_first[static_cast<size_t>(p)] =
            p == 0 || loop_marks[p] < 0 ? p : out->loop_first[static_cast<size_t>(p - 1)];
    for (int32_t p = npoints - 1; p >= 0; --p)
        out->loop_last[static_cast<size_t>(p)] =
            p + 1 >= npoints || loop_marks[p + 1] < 0 ? p : out->loop_last[static_cast<size_t>(p + 1)];
    out->nrecords = nrecords;
    out->npoints = npoints;
    return true;
}

int32_t next_boundary_exit(const boundary_exit_index& index, const grid_intersect* records, int32_t e) {
    if (e < 0 || e >= index.nrecords) return e;
    const int32_t s = records[e].seg;
    const double above = records[e].tseg + 1e-6;
    if (s < 0 || s >= index.npoints) return e;
    const int32_t l0 = index.loop_first[static_cast<size_t>(s)], l1 = index.loop_last[static_cast<size_t>(s)];
    // The first record in boundary order after e's place (on e's segment
    // past it, or on a later point of its loop); e itself is not past its
    // own place.
    const auto begin = index.order.begin(), end = index.order.end();
    auto at = std::partition_point(begin, end, [&](int32_t r) {
        return records[r].seg < s || (records[r].seg == s && records[r].tseg <= above);
    });
    if (at != end && records[*at].seg <= l1) return *at;
    // Otherwise the first on the loop from its first point up to e's.
    at = std::partition_point(begin, end, [&](int32_t r) { return records[r].seg < l0; });
    if (at != end && *at == e) ++at;
    if (at != end && records[*at].seg <= s) return *at;
    return e;
}

void append_boundary_points(int32_t a, int32_t b, const trace_cell* cell, const int32_t* loop_marks,
                            const int32_t* boundary, const grid_intersect* records, int32_t* list, int capacity,
                            int* count) {
    auto put = [&](int32_t v) {
        if (*count < capacity) list[*count] = v;
        ++*count;
    };
    const grid_intersect& A = records[a];
    const grid_intersect& B = records[b];
    const int32_t npoints = cell->npoints;
    if (A.seg < 0 || A.seg >= npoints || B.seg < 0 || B.seg >= npoints) {
        put(B.catid);
        return;
    }
    if (A.seg == B.seg && a != b) {
        put(B.catid);
        return;
    }
    if (A.seg < B.seg) {
        for (int32_t p = A.seg + 1; p <= B.seg; ++p) put(boundary[p]);
    } else {
        int32_t l0 = 0, l1 = 0;
        boundary_loop_bounds(loop_marks, npoints, A.seg, &l0, &l1);
        for (int32_t p = A.seg + 1; p <= l1; ++p) put(boundary[p]);
        for (int32_t p = l0; p <= B.seg; ++p) put(boundary[p]);
    }
    if (B.tseg > 1e-6) put(B.catid);
}

int fsol_trace_out(double p0, double p1, trace_cell* cell, const trace_inputs& in) {
    if (!cell) return -1;
    Walk w = make_walk(cell, in);
    return trace_out(w, p0, p1);
}

int fsol_trace_facet(trace_cell* cell, double p0, double p1, const trace_inputs& in) {
    if (!cell) return -1;
    Walk w = make_walk(cell, in);
    return trace_facet(w, p0, p1);
}

int fsol_trace_inbnd(trace_cell* cell, double p1, const trace_inputs& in, int32_t last, int32_t entry,
                     int entry_result, int32_t* list, int capacity, int* count, int* k, double* f, int32_t* corner) {
    if (!cell || !list || !count || !k || !f || !corner || last < 0 || last >= cell->nrecords || entry < 0 ||
        entry >= cell->nrecords || *count < 1)
        return -1;
    Walk w = make_walk(cell, in);
    return trace_inbnd(w, p1, last, entry, entry_result, list, capacity, count, k, f, corner);
}

int trace_grid_cell(trace_cell* cell, const trace_inputs& in) {
    if (!cell || (!in.records && cell->nrecords > 0) || !in.nodes || !in.cell_geometry || !in.store ||
        ((!in.loop_marks || !in.boundary) && cell->npoints > 0) ||
        cell->nuvals < 2 || cell->nvvals < 2 || cell->nrecords < 0 || cell->npoints < 0 || cell->corner < 0) {
        log_error("Tracing error - grid triangle without its records\n");
        return -1;
    }
    const int32_t n = cell->corner / 3;
    if (n >= cell->nuvals * cell->nvvals) {
        log_error("Tracing error - grid triangle %d outside the grid\n", n);
        return -1;
    }
    Walk w = make_walk(cell, in);
    const int32_t S = in.nodes[n].state;
    int r;
    if (S == kNodeOutside) {
        if (diag()) log_info("******* start trace out ip %d, first line type %d\n", n, cell->corner);
        r = trace_out(w, 0, kWholeEnd);
    } else if (S == kNodeInside) {
        if (diag()) log_info("******* start trace facet ip %d, first line type %d\n", n, cell->corner);
        cell->start_catid = in.nodes[n].catid;
        r = trace_facet(w, 0, kWholeEnd);
    } else if (S >= 0 && S < cell->nrecords) {
        Side s;
        if (!side_of(cell, in.cell_geometry, cell->corner, 0, s)) return fail_geometry(w);
        const grid_intersect& rec = in.records[node_record_judging(w, cell->corner, s.vec, S)];
        if (line_inout(s.vec, rec.in_dir, rec.out_dir) >= 1) {
            cell->start_catid = in.nodes[n].catid;
            if (diag()) log_info("******* start trace facet ip %d, first line type %d\n", n, cell->corner);
            r = trace_facet(w, 0, kWholeEnd);
        } else {
            if (diag()) log_info("******* start trace out ip %d, first line type %d\n", n, cell->corner);
            r = trace_out(w, 1e-6, kWholeEnd);
        }
    } else {
        log_error("Tracing error - grid node %d has state %d\n", n, S);
        return -1;
    }
    return r < 0 ? -1 : 0;
}
