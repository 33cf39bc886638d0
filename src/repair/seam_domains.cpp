/*
 * Orders, removes and shifts the loops of a face around its seam split, editing the face in place.
 * One walk over the loops, examine_domains, serves both put_outer_domain_first and
 * prepare_seam_split_domains: it compares curve end points and loop sums to pick the domain that
 * belongs in front, which move_domain_to_front then puts there. The entry arrays are flat, so the
 * start of a domain follows from the counts before it and has to be worked out again after a
 * domain is moved or removed.
 */
#include "repair/seam_domains.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/loop_area.h"
#include "geometry/pcurve_edit.h"
#include "geometry/topology_lists.h"

namespace {

// Why a domain was chosen by the walk.
enum class Chosen { none, vertex_loop, wrap, loop_sum };

// A domain of -1 means nothing was chosen. The reason matters to prepare_seam_split_domains, which
// lets a face off the split only when its first domain was chosen by loop sum.
struct Choice {
    int32_t domain = -1;
    Chosen why = Chosen::none;
};

// Counts {4, 1, 3} give {0, 4, 5, 8}: domain l holds entries starts[l] up to starts[l + 1], and
// the last value is the total.
std::vector<int32_t> domain_starts(const gco_face* f) {
    std::vector<int32_t> starts(f->ndom + 1, 0);
    for (int32_t l = 0; l < f->ndom; ++l) starts[l + 1] = starts[l] + f->nedges[l];
    return starts;
}

// Fills the start point in out[0..2] and the end point in out[3..5]. A missing curve or a value
// that is not finite gives false, and the callers then pass over that curve or its domain.
bool curve_ends(const gco_pcurve* c, double out[6]) {
    if (!c || pcurve_end_points(c, out) != 0) return false;
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(out[k])) return false;
    return true;
}

// The walk over the domains. periods[d] > 0 for a closed direction. With
// first_negative the first domain of negative loop sum is chosen at once;
// otherwise the most negative one when nothing was chosen outright. box
// (when given) collects the curve end points of every domain.
Choice examine_domains(const gco_face* f, const double periods[2], bool first_negative, double* box) {
    Choice choice;
    const std::vector<int32_t> starts = domain_starts(f);
    double best = 0;
    bool box_set = false;
    // The box needs a pass of its own, because the walk below can return at the first domain that
    // decides.
    if (box) {
        for (int32_t e = 0; e < starts[f->ndom]; ++e) {
            double p[6];
            if (!curve_ends(f->curvelist[e], p)) continue;
            for (int k = 0; k < 2; ++k) {
                const double u = p[3 * k], v = p[3 * k + 1];
                if (!box_set) {
                    box[0] = box[2] = u;
                    box[1] = box[3] = v;
                    box_set = true;
                }
                box[0] = std::fmin(box[0], u);
                box[1] = std::fmin(box[1], v);
                box[2] = std::fmax(box[2], u);
                box[3] = std::fmax(box[3], v);
            }
        }
    }
    for (int32_t l = 0; l < f->ndom; ++l) {
        const int32_t first = starts[l], n = f->nedges[l];
        if (n < 1) continue;
        if (f->edgeptr[first] < 0) return Choice{l, Chosen::vertex_loop};
        double prev[6];
        if (!curve_ends(f->curvelist[first + n - 1], prev)) continue;
        // Starting from the end of the last curve brings the closing joint into both the jump test
        // and the sum.
        double pu = prev[3], pv = prev[4], sum = 0;
        for (int32_t j = 0; j < n; ++j) {
            double p[6];
            if (!curve_ends(f->curvelist[first + j], p)) continue;
            // With a period of 6.283 a jump above 0.628 counts as a wrap, such as one curve ending
            // at 6.283 and the next starting at 0.
            for (int d = 0; d < 2; ++d)
                if (periods[d] > 0 && std::fabs(p[d] - (d == 0 ? pu : pv)) > 0.1 * periods[d])
                    return Choice{l, Chosen::wrap};
            double term = 0;
            // The terms add up to minus twice the area for a counter-clockwise loop: round the
            // unit square from (0, 0) only the top side counts, (1 + 1) * (0 - 1) = -2.
            sum += (p[1] + pv) * (p[0] - pu);
            if (pcurve_uv_area_term(f->curvelist[first + j], &term) == 0) sum += term;
            pu = p[3];
            pv = p[4];
        }
        if (sum < 0 && first_negative) return Choice{l, Chosen::loop_sum};
        // best starts at 0, so a loop whose sum is zero or positive is not chosen here.
        if (sum < best) {
            best = sum;
            choice = Choice{l, Chosen::loop_sum};
        }
    }
    return first_negative ? Choice{} : choice;
}

// Moves domain l to the front, entries, senses, curves and counts together.
void move_domain_to_front(gco_face* f, int32_t l) {
    if (l <= 0 || l >= f->ndom) return;
    const std::vector<int32_t> starts = domain_starts(f);
    const int32_t total = starts[f->ndom];
    // With counts {4, 3, 2} and l = 2 the order is 7, 8, 0 to 6 and the counts become {2, 4, 3}.
    // The entries go through temporary arrays because the old and new places overlap; curve
    // pointers change place but not owner.
    std::vector<int32_t> order;
    for (int32_t e = starts[l]; e < starts[l + 1]; ++e) order.push_back(e);
    for (int32_t e = 0; e < total; ++e)
        if (e < starts[l] || e >= starts[l + 1]) order.push_back(e);
    std::vector<int32_t> ptr(total), dir(total);
    std::vector<gco_pcurve*> curves(total);
    for (int32_t k = 0; k < total; ++k) {
        ptr[k] = f->edgeptr[order[k]];
        dir[k] = f->direction[order[k]];
        curves[k] = f->curvelist[order[k]];
    }
    for (int32_t k = 0; k < total; ++k) {
        f->edgeptr[k] = ptr[k];
        f->direction[k] = dir[k];
        f->curvelist[k] = curves[k];
    }
    const int32_t moved = f->nedges[l];
    // Running downwards from l copies each count before it is overwritten.
    for (int32_t k = l; k > 0; --k) f->nedges[k] = f->nedges[k - 1];
    f->nedges[0] = moved;
}

// Inserts an empty domain in front; false when the counts cannot grow.
bool insert_empty_domain(gco_face* f) {
    // Only the counts change: an empty domain has no entries, so the flat arrays still fit and the
    // entries of the other domains stay where they are.
    auto* counts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (f->ndom + 1)));
    if (!counts) return false;
    counts[0] = 0;
    for (int32_t l = 0; l < f->ndom; ++l) counts[l + 1] = f->nedges[l];
    std::free(f->nedges);
    f->nedges = counts;
    ++f->ndom;
    return true;
}

bool usable(const gco_face* f) { return f && f->ndom >= 0 && (f->ndom == 0 || f->nedges); }

}  // namespace

int put_outer_domain_first(gco_face* face) {
    if (!usable(face) || face->ndom < 2) return 0;
    const double none[2] = {0, 0};
    const Choice c = examine_domains(face, none, false, nullptr);
    if (c.domain > 0) move_domain_to_front(face, c.domain);
    return 0;
}

int prepare_seam_split_domains(gco_face* face, int32_t closed_u, int32_t closed_v, int32_t pole_u, int32_t pole_v,
                               const double range[4], int32_t* needed) {
    if (!usable(face) || !range || !needed) return -1;
    *needed = 1;
    const double P[2] = {closed_u == 1 ? range[2] - range[0] : 0, closed_v == 1 ? range[3] - range[1] : 0};
    double box[4] = {range[0], range[1], range[0], range[1]};
    bool have_box = false;
    // The box is asked for only when at least one curve has usable ends; otherwise it would stay
    // at the corner of the range and the tests below would judge a point that is not on the face.
    for (int32_t e = 0; e < domain_starts(face)[face->ndom] && !have_box; ++e) {
        double p[6];
        have_box = curve_ends(face->curvelist[e], p);
    }
    Choice c = examine_domains(face, P, true, have_box ? box : nullptr);
    // No loop here bounds the face from outside, so on a doubly closed surface the face is the
    // whole surface less its holes. The empty first domain stands for that:
    // sort_split_seam_face_edges goes on to build faces when the first domain has no entries.
    if (c.domain < 0 && closed_u == 1 && closed_v == 1 && face->ndom > 0) {
        int32_t empty = -1;
        for (int32_t l = 0; l < face->ndom && empty < 0; ++l)
            if (face->nedges[l] == 0) empty = l;
        if (empty < 0) {
            if (insert_empty_domain(face)) empty = 0;
        }
        if (empty >= 0) c = Choice{empty, Chosen::vertex_loop};
    }
    if (c.domain == 0 && c.why == Chosen::loop_sum) *needed = 0;
    if (have_box) {
        for (int d = 0; d < 2; ++d) {
            const int32_t pole = d == 0 ? pole_u : pole_v;
            const double lo = range[d], hi = range[d + 2], bl = box[d], bh = box[d + 2];
            if ((pole == 1 || pole == 3) && lo > bl) *needed = 1;
            if ((pole == 2 || pole == 3) && bh > hi) *needed = 1;
            if (P[d] > 0) {
                // With a range of 0 to 6.283, a box from 6.0 to 6.5 straddles the maximum: 6.273
                // is above 6.0 and 6.5 is above 6.293.
                if ((lo - 0.01 > bl && bh > lo + 0.01) || (hi - 0.01 > bl && bh > hi + 0.01)) *needed = 1;
                if (bh - bl > 0.9999 * P[d]) *needed = 1;
            }
        }
    }
    if (face->ndom >= 2 && c.domain > 0) move_domain_to_front(face, c.domain);
    return 0;
}

int remove_pole_vertex_loops(gco_face* face, const double range[4], int32_t pole_u, int32_t pole_v) {
    if (!usable(face) || !range) return 0;
    int32_t l = 0;
    while (l < face->ndom) {
        // The starts are worked out in each round because a removal shifts the entries. After a
        // removal l stays put, since the next domain has moved into its place.
        const std::vector<int32_t> starts = domain_starts(face);
        const int32_t e = starts[l];
        double p[6];
        // The count is tested first: for an empty last domain e is one past the final entry and
        // must not be read.
        if (face->nedges[l] != 1 || face->edgeptr[e] >= 0 || !curve_ends(face->curvelist[e], p)) {
            ++l;
            continue;
        }
        bool removed = false;
        for (int d = 0; d < 2 && !removed; ++d) {
            const int32_t pole = d == 0 ? pole_u : pole_v;
            const double x = p[d];
            const bool at_pole = ((pole == 1 || pole == 3) && std::fabs(x - range[d]) < 0.001) ||
                                 ((pole == 2 || pole == 3) && std::fabs(x - range[d + 2]) < 0.001);
            if (!at_pole) continue;
            bool reached = false;
            for (int32_t k = 0; k < starts[face->ndom] && !reached; ++k) {
                if (k >= starts[l] && k < starts[l + 1]) continue;
                double q[6];
                if (face->edgeptr[k] <= 0 || !curve_ends(face->curvelist[k], q)) continue;
                reached = std::fabs(q[d] - x) < 0.001 || std::fabs(q[3 + d] - x) < 0.001;
            }
            if (reached && remove_face_domain(l, face) == 0) removed = true;
        }
        if (!removed) ++l;
    }
    return 0;
}

int join_seam_face_loops(gco_face* face, int32_t closed_u, int32_t closed_v, const double range[4]) {
    if (!usable(face) || !range) return -1;
    for (int d = 0; d < 2; ++d) {
        if ((d == 0 ? closed_u : closed_v) != 1) continue;
        const double P = range[d + 2] - range[d];
        if (!(P > 0)) continue;
        const std::vector<int32_t> starts = domain_starts(face);
        for (int32_t l = 0; l < face->ndom; ++l) {
            const int32_t first = starts[l], n = face->nedges[l];
            if (n < 1) continue;
            double prev[6];
            if (!curve_ends(face->curvelist[first], prev)) continue;
            bool moved = false;
            double sum = 0;
            for (int32_t j = 1; j < n; ++j) {
                gco_pcurve* c = face->curvelist[first + j];
                double p[6];
                if (!curve_ends(c, p)) continue;
                const double diff = p[d] - prev[3 + d];
                if (std::fabs(std::fabs(diff) - P) < 0.001) {
                    // The curve moves by the measured gap and not by the exact period, so its
                    // start lands on the previous end. Its new end then becomes the reference for
                    // the next curve, which carries the shift along the loop.
                    for (int32_t i = 0; i < c->npoints; ++i) c->points[4 * i + d] -= diff;
                    p[3 + d] -= diff;
                    moved = true;
                }
                sum += 0.5 * (p[3 + d] + prev[3 + d]);
                for (int k = 0; k < 6; ++k) prev[k] = p[k];
            }
            double head[6];
            // After the moves a gap of one period between the last end and the first start means
            // the loop runs once round the surface, and no shift of single curves can close it.
            if (curve_ends(face->curvelist[first], head) && n > 1 &&
                std::fabs(std::fabs(head[d] - prev[3 + d]) - P) < 0.001) {
                log_error("Error - disconnected face edges\n");
                return -1;
            }
            if (!moved) continue;
            const double mean = sum / n;
            double shift = 0;
            if (mean < range[d]) shift = P;
            else if (mean > range[d + 2]) shift = -P;
            if (shift == 0) continue;
            // The whole loop moves by the same amount, so the joints closed above stay closed.
            for (int32_t j = 0; j < n; ++j) {
                gco_pcurve* c = face->curvelist[first + j];
                if (!c) continue;
                for (int32_t i = 0; i < c->npoints; ++i) c->points[4 * i + d] += shift;
            }
        }
    }
    return 0;
}
