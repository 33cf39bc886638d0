/*
 * Completes the (u, v) loops of a face whose surface has sides collapsed to a point, so that the
 * loops also run along those pole sides. Existing loops are walked first: curve ends close to a
 * pole are moved onto it, and a line is put in where a loop arrives at the pole and leaves it at
 * another place. If that does not serve both sides and the surface is closed, single-vertex loops
 * get a line along their side, and a face whose loops wrap round the surface gets new one-vertex
 * loops at the poles it reaches. The steps share the range (u low, v low, u high, v high), the
 * direction d (1 u, 2 v) and a pole code (1 low side, 2 high side, 3 both). In a face's entries a
 * positive id is an edge, 0 a line along a pole and a negative id a vertex.
 */
#include "repair/degenerate_surface_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_param_range.h"

namespace {

// The id is checked against num_ents and not the size of the array, so a vertex or face appended
// to the block becomes visible here only once num_ents has been raised.
gco_face* face_in(gco_block* block, int32_t id) {
    if (!block || id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != 25) return nullptr;
    return static_cast<gco_face*>(block->gco_data[id].entity);
}

// Entry counts 4, 1, 2 give starts 0, 4, 5, 7. The extra last element is the total, so loop l is
// the half-open range from s[l] to s[l + 1], even for the last loop.
std::vector<int32_t> starts_of(const gco_face* f) {
    std::vector<int32_t> s(static_cast<std::size_t>(f->ndom) + 1, 0);
    for (int32_t l = 0; l < f->ndom; ++l) s[l + 1] = s[l] + f->nedges[l];
    return s;
}

// The face's loops as lists, to be edited and written back.
struct Loops {
    // The curve pointer is shared with the face until store hands it over. An entry left out of
    // the lists must have its curve freed by the code that drops it.
    struct Entry {
        int32_t edge, direction;
        gco_pcurve* curve;
    };
    std::vector<std::vector<Entry>> loops;
    explicit Loops(gco_face* f) {
        const std::vector<int32_t> s = starts_of(f);
        for (int32_t l = 0; l < f->ndom; ++l) {
            loops.emplace_back();
            for (int32_t e = s[l]; e < s[l + 1]; ++e) loops.back().push_back({f->edgeptr[e], f->direction[e], f->curvelist[e]});
        }
    }
    // Writes the lists back (the curves move into the face). false, with the
    // face unchanged, when memory runs out.
    bool store(gco_face* f) {
        std::size_t total = 0;
        for (auto& l : loops) total += l.size();
        // At least one element is asked for, since calloc may return null for a size of zero and
        // that would be mistaken for lack of memory.
        const std::size_t room = std::max<std::size_t>(total, 1);
        auto* counts = static_cast<int32_t*>(std::calloc(std::max<std::size_t>(loops.size(), 1), sizeof(int32_t)));
        auto* ptr = static_cast<int32_t*>(std::calloc(room, sizeof(int32_t)));
        auto* dir = static_cast<int32_t*>(std::calloc(room, sizeof(int32_t)));
        auto* cur = static_cast<gco_pcurve**>(std::calloc(room, sizeof(gco_pcurve*)));
        if (!counts || !ptr || !dir || !cur) {
            std::free(counts);
            std::free(ptr);
            std::free(dir);
            std::free(cur);
            return false;
        }
        std::size_t k = 0;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            counts[l] = static_cast<int32_t>(loops[l].size());
            for (const Entry& e : loops[l]) {
                ptr[k] = e.edge;
                dir[k] = e.direction;
                cur[k] = e.curve;
                ++k;
            }
        }
        // Only the arrays are freed, not the curves, whose pointers now sit in cur. This comes
        // after all four allocations have succeeded, so a failure cannot leave the face half
        // written.
        std::free(f->nedges);
        std::free(f->edgeptr);
        std::free(f->direction);
        std::free(f->curvelist);
        f->nedges = counts;
        f->edgeptr = ptr;
        f->direction = dir;
        f->curvelist = cur;
        f->ndom = static_cast<int32_t>(loops.size());
        return true;
    }
};

// Control point i of the curve (negative from the end) in coordinate c.
double pt(const gco_pcurve* c, int32_t i, int k) {
    // Index -1 is the last point and -2 the one before it: with 4 points, -1 reads points[12 + k].
    // Points are stored four values apart and relative to the origin, which is added back here and
    // taken off again in set_pt.
    if (i < 0) i += c->npoints;
    return c->points[4 * i + k] + c->origin[k];
}
void set_pt(gco_pcurve* c, int32_t i, int k, double x) {
    if (i < 0) i += c->npoints;
    c->points[4 * i + k] = x - c->origin[k];
}
// Two points are the least that the leg tests need, as they read points 0 and 1 and points -2 and
// -1.
bool usable(const gco_pcurve* c) { return c && c->points && c->npoints >= 2; }

// The position is an index into the face's flat entry arrays as they stand before the insertion.
// The line belongs to the walk until it is stored in the face, so a failure has to free it.
struct Insertion {
    bool set = false;
    int32_t position = 0;
    gco_pcurve* line = nullptr;
};

// m and J are the two ends in the pole's direction c, d and E the ends in the other one. With c =
// 0 the line runs from (m, d) to (J, E), with c = 1 from (d, m) to (E, J).
gco_pcurve* side_line(int c, double m, double d, double J, double E) {
    double p0[2], p1[2];
    p0[c] = m;
    p0[1 - c] = d;
    p1[c] = J;
    p1[1 - c] = E;
    gco_pcurve* out = nullptr;
    create_uv_line(p0[0], p0[1], p1[0], p1[1], &out);
    return out;
}

int32_t new_pole_vertex(gco_block* block, const double P[3], int32_t solid, int32_t* count) {
    // The caller's count may lag behind the block, and taking a slot below num_ents would
    // overwrite an entity in use.
    if (*count < block->num_ents) *count = block->num_ents;
    if (*count >= block->max_ents && grow_gco_block(block, 64) != 0) return -1;
    const int32_t id = (*count)++;
    // The reference is taken after the growth, which may move the slot array.
    gco_data& s = block->gco_data[id];
    set_unused_slot(s);
    s.entity = create_vertex(2300, P, static_cast<int>(solid), 0, nullptr);
    s.header = create_entity_header(600, 23, 0, 'm', 'y', 'y', 'g');
    s.he_id = 0;
    s.tg_id = 0;
    if (!s.entity || !s.header) return -1;
    if (block->num_ents < *count) block->num_ents = *count;
    return id;
}

bool any_missing_curve(const gco_face* f) {
    const int32_t n = starts_of(f).back();
    for (int32_t e = 0; e < n; ++e)
        if (!f->curvelist[e]) return true;
    return false;
}

}  // namespace

// Curves that are missing, cannot be measured or give a non-finite area count as zero, so 0 is
// returned even when the sum is partial. -1 is kept for bad arguments.
int domain_area(gco_face* face, int32_t l, int32_t axis, double* area) {
    if (!face || !area || l < 0 || l >= face->ndom) return -1;
    const std::vector<int32_t> s = starts_of(face);
    double sum = 0;
    for (int32_t e = s[l]; e < s[l + 1]; ++e) {
        double a = 0;
        if (face->curvelist[e] && pcurve_signed_area(face->curvelist[e], axis, &a) == 0 && std::isfinite(a)) sum += a;
    }
    *area = sum;
    return 0;
}

// Walks each loop and compares the end of one curve with the start of the next. A jump in the
// other direction while both ends lie on a pole side is bridged by a line along that side; a large
// jump elsewhere fails unless it is about one period. *inserted counts the sides served (0 to 2),
// not the lines. With null slots, snapping goes by parameter alone.
int process_surface_domain(gco_data* slots, gco_face* face, int32_t surface_id, const double range[4], int32_t code,
                           int32_t closed_other, int32_t d, int32_t* inserted) {
    if (!face || !range || !inserted || (d != 1 && d != 2)) return -1;
    *inserted = 0;
    const int c = d - 1, o = 1 - c;
    const double lo = range[c], hi = range[c + 2];
    // The period of the other direction, or 0 when the surface is not closed there; adding 0
    // further down then leaves a value as it is.
    const double p = closed_other == 1 ? range[o + 2] - range[o] : 0;
    // Snap tolerance in the pole's direction: a range of 0.05 gives 5e-5, and from 0.1 upwards it
    // stays at 1e-4. The next value is the smallest jump in the other direction that counts as
    // one.
    const double l = std::min(1e-4, 0.001 * (hi - lo));
    const double g = std::min(0.001, 0.001 * (range[o + 2] - range[o]));
    const double S = 0.1 * (hi - lo);
    const bool low_pole = code == 1 || code == 3, high_pole = code == 2 || code == 3;
    // The direction in which a side line must run so that it goes counterclockwise round the
    // range: v falls on the low u side and rises on the high one, u rises on the low v side and
    // falls on the high one.
    const double sgn_low = d == 1 ? -1.0 : 1.0, sgn_high = -sgn_low;
    bool any_low = false, any_high = false;
    // Whether a curve end at x along direction d (y in the other) moves onto
    // the side at s: x lies within the snap tolerance of s and, where the
    // surface can be evaluated, its point there lies within the model's point
    // tolerance of the side's. A parameter step of the snap tolerance may
    // span far more than that in space, as near the apex of a cone cut just
    // below it, whose rim must stay off the pole.
    auto snaps = [&](double x, double y, double s) {
        if (!(std::fabs(x - s) < l)) return false;
        if (!slots) return true;
        double uv[4], P[6];
        uv[c] = x;
        uv[o] = y;
        uv[2 + c] = s;
        uv[2 + o] = y;
        // When the surface cannot be evaluated the parameter test alone decides.
        if (eval_gco_surface(slots, surface_id, 2, uv, P) != 0) return true;
        return std::hypot(P[0] - P[3], P[1] - P[4], P[2] - P[5]) <= run_options.catia_point_tol;
    };
    // A pass puts at most one low and one high line into a loop. A loop that touches the same pole
    // three times sets again twice and is finished in the third pass; ten passes are the limit.
    for (int pass = 0; pass < 10; ++pass) {
        bool again = false;
        for (int32_t dom = 0; dom < face->ndom; ++dom) {
            const std::vector<int32_t> st = starts_of(face);
            const int32_t first = st[dom], n = face->nedges[dom];
            // A negative first entry marks a single-vertex loop, which process_vertex_loop_domains
            // deals with.
            if (n < 1 || face->edgeptr[first] < 0) continue;
            bool usable_loop = true;
            for (int32_t k = 0; k < n; ++k) usable_loop = usable_loop && usable(face->curvelist[first + k]);
            if (!usable_loop) continue;
            // The index wraps both ways, so curve(-1) is the last curve of the loop and curve(n)
            // the first.
            auto curve = [&](int32_t k) { return face->curvelist[first + ((k % n) + n) % n]; };
            auto rising_in = [&](const gco_pcurve* cv) { return pt(cv, -1, c) > pt(cv, -2, c); };
            auto rising_out = [&](const gco_pcurve* cv) { return pt(cv, 1, c) > pt(cv, 0, c); };
            // Arrival at the end of curve k judged against the departure of
            // the curve after it: the end may be snapped onto a pole side.
            auto arrive = [&](int32_t k, double* m) {
                gco_pcurve* cv = curve(k);
                const gco_pcurve* nx = curve(k + 1);
                // The end is moved only when the loop touches the pole and turns back: falling
                // into the low side and rising out of it. A curve that merely passes close by
                // keeps its end.
                if (low_pole && !rising_in(cv) && rising_out(nx) && snaps(*m, pt(cv, -1, o), lo)) {
                    set_pt(cv, -1, c, lo);
                    *m = lo;
                    return -1;
                }
                // The direction is read before the snap. Moving the last control point to hi could
                // level or reverse the last leg, which would then read as falling.
                const int dir = rising_in(cv) ? 1 : -1;
                if (high_pole && rising_in(cv) && !rising_out(nx) && snaps(*m, pt(cv, -1, o), hi)) {
                    set_pt(cv, -1, c, hi);
                    *m = hi;
                }
                return dir;
            };
            // The loop is cyclic, so the last curve is taken as the predecessor of curve 0. From
            // here on m and dd are the previous end in the pole's direction and in the other one,
            // and o_dir is 1 for arriving upwards, -1 for downwards.
            double m = pt(curve(n - 1), -1, c);
            int o_dir = arrive(n - 1, &m);
            double dd = pt(curve(n - 1), -1, o);
            double C = std::fabs(pt(curve(n - 1), -1, o) - pt(curve(n - 1), 0, o));
            Insertion low, high;
            bool failed = false;
            for (int32_t k = 0; k < n && !failed; ++k) {
                gco_pcurve* cv = curve(k);
                double J = pt(cv, 0, c);
                const double E = pt(cv, 0, o);
                int K = rising_out(cv) ? 1 : -1;
                // The counterpart of the snap in arrive, for the start of the current curve. K was
                // read first, so the moved point cannot change the departure direction.
                if (low_pole && o_dir < 0 && K == 1 && snaps(J, E, lo)) {
                    set_pt(cv, 0, c, lo);
                    J = lo;
                } else if (high_pole && o_dir > 0 && K == -1 && snaps(J, E, hi)) {
                    set_pt(cv, 0, c, hi);
                    J = hi;
                }
                const double P = std::fabs(E - dd);
                if (P > g) {
                    double U = std::fabs(J - pt(cv, -1, c));
                    double ext = 0;
                    for (int32_t i = 0; i < cv->npoints; ++i) ext = std::max(ext, std::fabs(pt(cv, i, o) - pt(cv, 0, o)));
                    // A jump above this size is too large to pass as inaccuracy: at least 0.025,
                    // or a fifth of the longer neighbour's extent in the other direction. With
                    // extents 1 and 0.5 it is 0.2. Jumps on a pole side are bridged without regard
                    // to it.
                    const double V = std::max(0.025, 0.2 * std::max(C, ext));
                    const double W = std::fabs(m - pt(curve(n - 1), 0, c));
                    // Widens the window for pulling ends onto the pole when the curves are long.
                    // With a range of 1, U = 0.5 and W = 0.2, the window becomes 0.005 instead of
                    // the snap tolerance 1e-4.
                    if (U > S && U > W) U = 0.01 * U;
                    else if (W > S && U < W) U = 0.01 * W;
                    else U = l;
                    gco_pcurve* prev = curve(k - 1);
                    if (low_pole && std::fabs(J - lo) > l && std::fabs(J - m) < U && std::fabs(J - lo) < U &&
                        std::fabs(m - lo) < U) {
                        // Both ends lie near the pole and near each other, though outside the snap
                        // tolerance, so both curves are moved onto the side. K and o_dir are set
                        // to match, since the short last legs may point elsewhere and the
                        // insertion below depends on them.
                        set_pt(cv, 0, c, lo);
                        set_pt(prev, -1, c, lo);
                        m = J = lo;
                        K = 1;
                        o_dir = -1;
                    } else if (high_pole && std::fabs(J - hi) > l && std::fabs(J - m) < U && std::fabs(J - hi) < U &&
                               std::fabs(m - hi) < U) {
                        set_pt(cv, 0, c, hi);
                        set_pt(prev, -1, c, hi);
                        m = J = hi;
                        K = -1;
                        o_dir = 1;
                    }
                    if (std::fabs(J - m) > l && P > V) {
                        double s = 0;
                        bool side = false;
                        if (low_pole && o_dir < 0 && K > 0) {
                            s = lo;
                            side = true;
                        } else if (high_pole && o_dir > 0 && K < 0) {
                            s = hi;
                            side = true;
                        }
                        if (side) {
                            // One end is on the side and the other within a tenth of the range of
                            // it. The two local values are made equal so that the line can be
                            // inserted; the curves keep their ends.
                            if (std::fabs(J - s) < l && std::fabs(m - s) < S) m = J;
                            else if (std::fabs(m - s) < l && std::fabs(J - s) < S) J = m;
                        }
                    }
                    if (std::fabs(J - m) < l) {
                        if (low_pole && std::fabs(J - lo) < l && o_dir < 0 && K > 0) {
                            if (low.set) {
                                again = true;
                            } else {
                                // Shifts the target by a period when the line would run against
                                // its side. For the low u side with period 6, arriving at v = 2
                                // and leaving at 5, the target becomes 5 - 6 = -1 and the line
                                // falls from 2 to -1.
                                const double Ep = (E - dd) * sgn_low <= 0 ? E + sgn_low * p : E;
                                // Also stops a later pass from bridging the same place twice.
                                // After a line that ends at -1 the next curve still starts at 5,
                                // the shifted target is again -1, and the line would have no
                                // length.
                                if (std::fabs(Ep - dd) >= 1e-6) {
                                    low.set = true;
                                    low.position = first + k;
                                    low.line = side_line(c, m, dd, J, Ep);
                                }
                            }
                        } else if (high_pole && std::fabs(J - hi) < l && o_dir > 0 && K < 0) {
                            if (high.set) {
                                again = true;
                            } else {
                                const double Ep = (E - dd) * sgn_high <= 0 ? E + sgn_high * p : E;
                                if (std::fabs(Ep - dd) >= 1e-6) {
                                    high.set = true;
                                    high.position = first + k;
                                    high.line = side_line(c, m, dd, J, Ep);
                                }
                            }
                        } else if (std::fabs(P - p) > g && P > V) {
                            // Away from the poles a jump of about one period is just a seam
                            // crossing and is accepted; another large jump means that the loop is
                            // broken.
                            failed = true;
                        }
                    } else if (P > V) {
                        // Here the ends differ in both directions. For u poles this is still
                        // accepted when they are within ten snap tolerances and the jump is within
                        // 5 g of the period; for v poles it fails.
                        if (d == 2 || std::fabs(J - m) > 10 * l || std::fabs(P - p) > 5 * g) failed = true;
                    }
                }
                m = pt(cv, -1, c);
                dd = pt(cv, -1, o);
                o_dir = arrive(k, &m);
                C = std::fabs(pt(cv, -1, o) - pt(cv, 0, o));
            }
            // The lines are not in the face yet, so they are freed here. Curve ends already moved
            // and loops already stored stay changed.
            if (failed) {
                if (low.line) free_pcurve(&low.line);
                if (high.line) free_pcurve(&high.line);
                log_warn("WARN : Unable to process surface domain for surface id %d\n", surface_id);
                return -1;
            }
            if (low.set || high.set) {
                // Pole edges: entries without a 3D edge carrying the side line.
                Loops loops(face);
                auto& lp = loops.loops[static_cast<std::size_t>(dom)];
                int32_t hpos = high.position - first, lpos = low.position - first;
                // The high line goes in first, which moves later entries back by one. With hpos 1
                // and lpos 3 the curve meant for the low line then sits at 4, so lpos is raised
                // before its insertion.
                if (high.set) lp.insert(lp.begin() + hpos, Loops::Entry{0, 1, high.line});
                if (low.set) {
                    if (high.set && hpos <= lpos) ++lpos;
                    lp.insert(lp.begin() + lpos, Loops::Entry{0, 1, low.line});
                }
                if (!loops.store(face)) {
                    if (low.line) free_pcurve(&low.line);
                    if (high.line) free_pcurve(&high.line);
                    return -1;
                }
                any_low = any_low || low.set;
                any_high = any_high || high.set;
            }
        }
        if (!again) break;
    }
    *inserted = (any_low ? 1 : 0) + (any_high ? 1 : 0);
    return 0;
}

int process_vertex_loop_domains(gco_block* block, gco_face* face, const double range[4], int32_t d) {
    if (!block || !face || !range) return -1;
    const std::vector<int32_t> s = starts_of(face);
    for (int32_t l = 0; l < face->ndom; ++l) {
        const int32_t e = s[l];
        if (face->nedges[l] != 1 || face->edgeptr[e] >= 0) continue;
        const int32_t vid = -face->edgeptr[e];
        // Two opposite corners, low and high. On a side collapsed to a point, one corner stands
        // for the whole side.
        const double corners[4] = {range[0], range[1], range[2], range[3]};
        double Pl[3], Ph[3];
        if (eval_gco_surface(block->gco_data, face->surfid, 1, corners, Pl) != 0 ||
            eval_gco_surface(block->gco_data, face->surfid, 1, corners + 2, Ph) != 0) {
            log_error("Error in processing vertex loop domain surface id %d\n", face->surfid);
            return -1;
        }
        if (vid >= block->num_ents || slot_entity_type(block->gco_data, vid) != 23) continue;
        const auto* v = static_cast<const gco_vertex*>(block->gco_data[vid].entity);
        double tl = 0, th = 0;
        for (int k = 0; k < 3; ++k) {
            tl += (v->org[k] - Pl[k]) * (v->org[k] - Pl[k]);
            th += (v->org[k] - Ph[k]) * (v->org[k] - Ph[k]);
        }
        // Squared distances that differ by less than about five percent of their sum do not
        // decide; the start of the old curve does. For 1.0 and 1.05, 0.1025 exceeds 0.05, and a
        // start nearer the low side sets th to 10. If both distances are 0 the test fails and the
        // low side is taken.
        if ((tl + th) * 0.05 > std::fabs(tl - th) && usable(face->curvelist[e])) {
            const double a = pt(face->curvelist[e], 0, d - 1);
            const double lo = range[d - 1], hi = range[d + 1];
            if (std::fabs(a - hi) > std::fabs(a - lo)) th = 10 * tl;
            else tl = 10 * th;
        }
        const bool low = tl <= th;
        // The old curve has been read for the choice above and is freed before its place is
        // filled. The new lines span the full range and run in the same directions as the side
        // lines of process_surface_domain.
        if (face->curvelist[e]) free_pcurve(&face->curvelist[e]);
        if (d == 1) {
            if (low) create_uv_line(range[0], range[3], range[0], range[1], &face->curvelist[e]);
            else create_uv_line(range[2], range[1], range[2], range[3], &face->curvelist[e]);
        } else {
            if (low) create_uv_line(range[0], range[1], range[2], range[1], &face->curvelist[e]);
            else create_uv_line(range[2], range[3], range[0], range[3], &face->curvelist[e]);
        }
    }
    return 0;
}

// Handles a face bounded by one edge used twice, out and back, by joining the two uses along v low
// or v high. -1 means that the loop has another form or cannot be stored; 0 is also returned when
// neither joint lies on a side, and the face is then unchanged.
int close_double_edge_loop_v(gco_face* face, const double range[4]) {
    if (!face || !range || face->ndom != 1 || face->nedges[0] != 2 || face->edgeptr[0] != face->edgeptr[1] ||
        !usable(face->curvelist[0]) || !usable(face->curvelist[1]))
        return -1;
    const double f = 0.01 * (range[3] - range[1]), vmin = range[1], vmax = range[3];
    auto side = [&](double a, double b) {
        if (std::fabs(a - vmin) < f && std::fabs(b - vmin) < f) return 1;
        if (std::fabs(a - vmax) < f && std::fabs(b - vmax) < f) return 2;
        return 0;
    };
    // The joint before curve 0 is between the end of curve 1 and its start, the joint before curve
    // 1 between the end of curve 0 and its start. Both ends must lie within one percent of the v
    // range of the same side, so the new order is line, curve 0, line, curve 1, with either line
    // optional.
    const int first = side(pt(face->curvelist[1], -1, 1), pt(face->curvelist[0], 0, 1));
    const int second = side(pt(face->curvelist[0], -1, 1), pt(face->curvelist[1], 0, 1));
    if (!first && !second) return 0;
    auto line = [&](int s) {
        gco_pcurve* c = nullptr;
        if (s == 1) create_uv_line(range[0], vmin, range[2], vmin, &c);
        else create_uv_line(range[2], vmax, range[0], vmax, &c);
        return c;
    };
    Loops loops(face);
    auto& lp = loops.loops[0];
    std::vector<Loops::Entry> out;
    if (first) out.push_back({0, 1, line(first)});
    out.push_back(lp[0]);
    if (second) out.push_back({0, 1, line(second)});
    out.push_back(lp[1]);
    lp = out;
    if (!loops.store(face)) return -1;
    return 0;
}

namespace {

// Steps 4 to 8 of the u (d 1) and v (d 2) operations after the domain passes.
int degenerate_side_domains(int32_t code, gco_block* block, int32_t face_id, int32_t* count, int32_t d) {
    gco_face* face = face_in(block, face_id);
    if (!face) return -1;
    int32_t cu = 0, cv = 0;
    double range[4] = {0, 0, 0, 0};
    if (check_surface_closed(block->gco_data, face->surfid, &cu, &cv, range) != 0) return -1;
    const int c = d - 1, o = 1 - c;
    int32_t inserted = 0;
    if (process_surface_domain(block->gco_data, face, face->surfid, range, code, d == 1 ? cv : cu, d, &inserted) != 0) {
        const double uv[2] = {range[2], range[1]};
        double P[3] = {0, 0, 0};
        eval_gco_surface(block->gco_data, face->surfid, 1, uv, P);
        log_warn("WARN : ... Problem at %f %f %f\n", P[0], P[1], P[2]);
        return -1;
    }
    // Both pole sides have their line, so no further loop is needed. With one side served the work
    // goes on, because the other may still need a loop of its own.
    if (inserted == 2) return 0;
    if (cu != 1 && cv != 1) return 0;
    if (process_vertex_loop_domains(block, face, range, d) != 0) return -1;

    // Loops wrapping round the other direction.
    const double span = range[o + 2] - range[o], tol = 0.001 * span;
    const std::vector<int32_t> st = starts_of(face);
    int lowest = -1, highest = -1, low_sign = 0, high_sign = 0, first_wrap = -1;
    double low_s = 0, high_s = 0, first_o = 0, first_area = 0;
    bool first_area_known = false;
    for (int32_t l = 0; l < face->ndom; ++l) {
        const int32_t n = face->nedges[l];
        if (n < 1) continue;
        const gco_pcurve* a = face->curvelist[st[l]];
        const gco_pcurve* b = face->curvelist[st[l] + n - 1];
        if (!usable(a) || !usable(b)) continue;
        const double s = pt(a, 0, c), os = pt(a, 0, o), oe = pt(b, -1, o);
        // A loop wraps when its two ends lie one full span apart in the other direction, within a
        // thousandth of it: for a span of 6 the distance must be between 5.994 and 6.006. Ordinary
        // closed loops end where they start and drop out here.
        if (!(std::fabs(std::fabs(oe - os) - span) < tol)) continue;
        const int sign = oe - os > 0 ? 1 : -1;
        if (first_wrap < 0) {
            // The first wrapping loop is both lowest and highest. If it stays the only one, its
            // sign asks for exactly one pole.
            first_wrap = lowest = highest = l;
            low_sign = high_sign = sign;
            low_s = high_s = s;
            first_o = os;
            continue;
        }
        // Loops that start at the same place in the other direction can be ranked by their
        // position towards the poles. For different starts, signed areas are compared instead.
        if (std::fabs(os - first_o) < tol) {
            if (s < low_s) {
                lowest = l;
                low_sign = sign;
                low_s = s;
            } else if (s > high_s) {
                highest = l;
                high_sign = sign;
                high_s = s;
            }
            continue;
        }
        const int axis = d == 1 ? 2 : 1;
        if (!first_area_known) {
            if (domain_area(face, first_wrap, axis, &first_area) != 0) continue;
            first_area_known = true;
        }
        double area = 0;
        if (domain_area(face, l, axis, &area) != 0) continue;
        if (area * sign < first_area * low_sign) {
            lowest = l;
            low_sign = sign;
            low_s = s;
        } else {
            highest = l;
            high_sign = sign;
            high_s = s;
        }
    }
    bool need_low = false, need_high = false;
    if (first_wrap >= 0) {
        // The face lies to the left of its loops. For v poles a lowest loop running towards
        // falling u has the face below it and needs the low pole; for u poles the signs are the
        // other way round. Two loops facing each other bound a band and need neither.
        if (d == 1) {
            need_high = high_sign == -1;
            need_low = low_sign == 1;
        } else {
            need_high = high_sign == 1;
            need_low = low_sign == -1;
        }
        // A side that has to be closed but is no pole cannot be closed by a vertex.
        if ((need_low && code == 2) || (need_high && code == 1) || (need_low && code == 0) ||
            (need_high && code == 0)) {
            log_warn("WARN : Unable to process degenerate surface edges for surface id %d\n", face->surfid);
            return -1;
        }
    } else {
        if (inserted > 0) return 0;
        double a0 = 0;
        const bool neg0 = domain_area(face, 0, 1, &a0) == 0 && a0 < 0;
        if (d == 2 || (cu == 1) != (cv == 1)) {
            if (neg0 || face->ndom == 1) return 0;
        } else {
            // Reached for u poles on a surface closed both ways. The largest negative loop is
            // weighed against the largest positive one: areas -5 and 2 count as a bounded face and
            // end the work, -1 and 3 do not.
            int most_neg = -1, most_pos = -1;
            double neg = 0, pos = 0;
            for (int32_t l = 0; l < face->ndom; ++l) {
                double a = 0;
                if (face->nedges[l] < 1 || domain_area(face, l, 1, &a) != 0) continue;
                if (a < neg) {
                    neg = a;
                    most_neg = l;
                }
            }
            for (int32_t l = 0; l < face->ndom; ++l) {
                double a = 0;
                if (l == most_neg || face->nedges[l] < 1 || domain_area(face, l, 1, &a) != 0) continue;
                if (a > pos) {
                    pos = a;
                    most_pos = l;
                }
            }
            if (most_neg >= 0 && (most_pos < 0 || pos < -neg)) return 0;
        }
        // Without a loop that bounds the face it must reach both poles, so both sides have to be
        // collapsed.
        if (code != 3) {
            log_warn("WARN : Unable to process degenerate surface edges for surf id %d\n", face->surfid);
            return -1;
        }
        if (d == 2 && close_double_edge_loop_v(face, range) == 0) return 0;
        need_low = need_high = true;
    }
    // Pole domains in front of the others, the high side first.
    Loops loops(face);
    // These lines belong to this list until store succeeds, hence the clean-up in the error
    // branches below.
    std::vector<std::vector<Loops::Entry>> front;
    for (int side = 1; side >= 0; --side) {
        if (side == 1 ? !need_high : !need_low) continue;
        double uv[2], a[2], b[2];
        if (d == 1) {
            uv[0] = side ? range[2] : range[0];
            uv[1] = range[1];
            a[0] = b[0] = uv[0];
            a[1] = side ? range[1] : range[3];
            b[1] = side ? range[3] : range[1];
        } else {
            uv[0] = side ? range[2] : range[0];
            uv[1] = side ? range[3] : range[1];
            a[1] = b[1] = uv[1];
            a[0] = side ? range[2] : range[0];
            b[0] = side ? range[0] : range[2];
        }
        double P[3];
        if (eval_gco_surface(block->gco_data, face->surfid, 1, uv, P) != 0) {
            log_error(side ? "ERROR: Error 1 in evaluation of suface with gco id %d\n"
                           : "ERROR: Error 2 in evaluation of suface with gco id %d\n",
                      face->surfid);
            for (auto& fl : front)
                if (fl[0].curve) free_pcurve(&fl[0].curve);
            return -1;
        }
        const int32_t vid = new_pole_vertex(block, P, face->solid, count);
        // The face is looked up again, because adding the vertex may have grown the block. The
        // curve pointers held in loops are not affected by a new slot array.
        face = face_in(block, face_id);
        if (vid < 0 || !face) {
            for (auto& fl : front)
                if (fl[0].curve) free_pcurve(&fl[0].curve);
            return -1;
        }
        gco_pcurve* line = nullptr;
        create_uv_line(a[0], a[1], b[0], b[1], &line);
        // The negative vertex id marks the loop as a single-vertex one, so a later run of the walk
        // skips it and the vertex-loop step recognises it.
        front.push_back({Loops::Entry{-vid, 1, line}});
    }
    loops.loops.insert(loops.loops.begin(), front.begin(), front.end());
    if (!loops.store(face)) return -1;
    return 0;
}

}  // namespace

int process_degenerate_surface_edges_u(int32_t code, gco_block* block, int32_t face_id, int32_t* count) {
    return degenerate_side_domains(code, block, face_id, count, 1);
}

int process_degenerate_surface_edges_v(int32_t code, gco_block* block, int32_t face_id, int32_t* count) {
    return degenerate_side_domains(code, block, face_id, count, 2);
}

// Pole codes of 0 skip their direction. The v step runs even when the u step failed and works on
// the loops as that step left them; the results are added, so -1 means one failure and -2 two.
int process_degenerate_surface_edges(gco_block* block, int32_t face_id, int32_t pole_u, int32_t pole_v,
                                     int32_t* count) {
    gco_face* face = face_in(block, face_id);
    if (!face || !count) return -1;
    // The steps read the curves of the entries, so a face with a missing curve is left alone, and
    // this counts as success.
    if (any_missing_curve(face)) return 0;
    int result = 0;
    if (pole_u) result += process_degenerate_surface_edges_u(pole_u, block, face_id, count);
    if (pole_v) result += process_degenerate_surface_edges_v(pole_v, block, face_id, count);
    return result;
}
