// Single-edge loop splitting and null-edge repair (see single_edge_loops.h).
#include "catia4/brep/single_edge_loops.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/edge_links.h"
#include "catia4/brep/vertex_settling.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"

namespace {

// Running out of rounds is not a failure: find_edge_split_param then returns the last estimate
// with status 0.
constexpr int kMaxRefinements = 15;
constexpr double kConverged = 1e-5;
// Since this is compared with a squared length, chords of 0.001 or shorter count as having no
// direction, which keeps the projection from dividing by nearly zero.
constexpr double kShortChord = 1e-6;   // squared bracket lengths at or below: no projection

// Null when the slot holds another type. Slot 0 is looked up like the others here, while the edge
// and vertex lookups below take id 0 as "no entity", as a null use has edgeptr 0.
gco_face* face_object(gco_data* slots, int32_t id) {
    return slot_entity_type(slots, id) == GCO_FACE ? static_cast<gco_face*>(slots[id].entity) : nullptr;
}
gco_edge* edge_object(gco_data* slots, int32_t id) {
    return id > 0 && slot_entity_type(slots, id) == GCO_EDGE ? static_cast<gco_edge*>(slots[id].entity) : nullptr;
}
gco_vertex* vertex_object(gco_data* slots, int32_t id) {
    return id > 0 && slot_entity_type(slots, id) == GCO_VERTEX ? static_cast<gco_vertex*>(slots[id].entity)
                                                                 : nullptr;
}

double dist2(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
double dot_diff(const double* x, const double* a, const double* b, const double* c) {
    // (x - a) . (c - b)
    return (x[0] - a[0]) * (c[0] - b[0]) + (x[1] - a[1]) * (c[1] - b[1]) + (x[2] - a[2]) * (c[2] - b[2]);
}

// The surface point of the (u,v) curve at the curve parameters.
int surface_points(gco_data* slots, int32_t surface, const gco_pcurve* curve, int32_t n, const double* t,
                   double* out, const char* surface_message) {
    // The curve evaluation writes three numbers per point and the surface evaluation reads two, so
    // the points are repacked in between. The caller's out needs room for 3 * n doubles.
    std::vector<double> uv(static_cast<size_t>(n) * 3), uv2(static_cast<size_t>(n) * 2);
    if (eval_pcurve(curve, n, t, 0, uv.data()) != 0) {
        log_error("Error: in evaluation of face edge curve points\n");
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        uv2[2 * i] = uv[3 * i];
        uv2[2 * i + 1] = uv[3 * i + 1];
    }
    if (eval_gco_surface(slots, surface, n, uv2.data(), out) != 0) {
        log_error("%s", surface_message);
        return -1;
    }
    return 0;
}

// The distinct knot values of the curve inside its range: the range's ends
// and the interior knots between them.
std::vector<double> distinct_knots(const gco_pcurve* c) {
    std::vector<double> K;
    double t0 = 0.0, t1 = 0.0;
    // An empty result stands for unreadable extents or a range without length; the caller treats
    // fewer than two values as an error.
    if (get_pcurve_extents(c, &t0, &t1) != 0 || !(t1 > t0)) return K;
    std::vector<double> all;
    if (c->knots != nullptr && c->type == 'n') {
        int32_t count = 0;
        double* out = nullptr;
        compress_parameter_values(c->knots, c->npoints + c->degree - 1, c->degree, &count, &out);
        if (out != nullptr) all.assign(out, out + count);
        std::free(out);
    } else if (c->type == 's') {
        // This type gets its knots by counting: 6 points of degree 3 give 0, 1, 2, 3. For a type
        // handled by neither branch, the range is one single span.
        for (int32_t k = 0; k <= c->npoints - c->degree; ++k) all.push_back(k);
    }
    // The ends come from the curve's extents, and a knot within 1e-12 of either is dropped so that
    // no span of almost no length is sampled. The test against K.back() keeps the list strictly
    // increasing.
    K.push_back(t0);
    for (double k : all)
        if (k > t0 + 1e-12 && k < t1 - 1e-12 && k > K.back()) K.push_back(k);
    K.push_back(t1);
    return K;
}

// Entries of a domain: the first index and the count.
bool domain_range(const gco_face* f, int32_t d, int32_t* first, int32_t* count) {
    // The uses of all domains lie in one array, so a domain starts after the sum of the earlier
    // counts: with nedges 4, 1, 3, domain 2 starts at 5 and has 3 uses.
    int32_t start = 0;
    for (int32_t i = 0; i < d; ++i) start += f->nedges[i];
    *first = start;
    *count = f->nedges[d];
    return *count >= 0;
}

// Cuts the 3D curve first, then the (u,v) curve at the matching parameter, and last the edge.
// Position p must be the only use of domain d. After an error the changes already made stay, and
// *next counts the new curve half once that exists.
int split_one(int32_t F, int32_t d, int32_t p, FaceSlots& slots, int32_t* next) {
    gco_data* s = slots.block->gco_data;
    gco_face* face = face_object(s, F);
    const int32_t E = face->edgeptr[p];
    gco_edge* edge = edge_object(s, E);
    if (edge == nullptr) return 0;   // a vertex loop or a null use: nothing to split
    const int32_t C = edge->curvid;
    // Read before the split and used only to name the curve in the error messages.
    const int32_t catia = C > 0 && C < *next ? s[C].he_id : 0;
    if (!face_slot_room(slots, static_cast<int64_t>(*next) + 3)) return -1;
    // Making room may have moved the slot array, so the pointer fetched above must not be used
    // past this point.
    s = slots.block->gco_data;
    const int32_t C2 = *next, N = *next + 1, V = *next + 2;

    if (C <= 0 || C >= *next || split_gco_curve_in_two(s, C, C2) != 0 || slot_entity_type(s, C2) == 0) {
        log_error("Error: in curve division for single edge face");
        log_continue(" catia id %d\n", catia);
        return -1;
    }
    *next = C2 + 1;   // the curve half belongs to the block from here on
    double X[3];
    const double one = 1.0;
    // By now C holds just its part of the split curve. This one point both steers the search for
    // the (u,v) parameter and becomes the place of the new vertex, so the 3D and (u,v) cuts agree.
    if (eval_gco_curve(s, C, 1, &one, 1, X) != 0) {
        log_error("Error: in evaluation of single edge curve catia id %d\n", catia);
        return -1;
    }
    face = face_object(s, F);
    double t = 0.0;
    if (find_edge_split_param(s, face->surfid, face->curvelist[p], X, &t) != 0) {
        log_error("Error: in evaluation of single edge split point catia curve id %d\n", catia);
        return -1;
    }
    if (split_face_edge_curve(s, F, d, p, t, N) != 0) {
        log_error("Failure in splitting of single edge face\n");
        return -1;
    }
    split_edge_at_point(s, E, C2, X, N, V);
    // The edge split hands back no status here, so success is judged by whether both new slots
    // hold the expected types.
    if (slot_entity_type(s, N) != GCO_EDGE || slot_entity_type(s, V) != GCO_VERTEX) {
        log_error("Failure in splitting of single edge face\n");
        return -1;
    }
    // The (u,v) piece of the new edge names the new curve half.
    face = face_object(s, F);
    // The new edge can come before or after the old one in the loop, so its position is looked up;
    // linking the wrong piece would pair it with the other curve half.
    const int32_t q = face->edgeptr[p] == N ? p : p + 1;
    edge_set_links(face->curvelist[q], 2, C2);
    *next = V + 1;
    return 0;
}

}  // namespace

int find_edge_split_param(gco_data* slots, int32_t surface, const gco_pcurve* c, const double X[3], double* param) {
    if (c == nullptr || X == nullptr || param == nullptr) {
        log_error("Error: in evaluation of face edge curve points\n");
        return -1;
    }
    const std::vector<double> K = distinct_knots(c);
    if (K.size() < 2) {
        log_error("Error: in evaluation of face edge curve points\n");
        return -1;
    }
    // Five equal steps per span, with shared knots entered once: knots 0, 1, 3 give 0, 0.2, ... 1,
    // 1.4, ... 3, which is 11 samples. Even one span gives 6, enough for the three-point bracket
    // below.
    std::vector<double> T;
    T.push_back(K[0]);
    for (size_t i = 1; i < K.size(); ++i)
        for (int j = 1; j <= 5; ++j) T.push_back(K[i - 1] + (K[i] - K[i - 1]) * j / 5.0);
    const int32_t n = static_cast<int32_t>(T.size());
    std::vector<double> R(static_cast<size_t>(n) * 3);
    if (surface_points(slots, surface, c, n, T.data(), R.data(),
                       "Eror in evaluation of surface points for face edge\n") != 0)
        return -1;
    int32_t k = 0;
    double best = dist2(R.data(), X);
    for (int32_t i = 1; i < n; ++i) {
        const double d = dist2(&R[3 * i], X);
        // The strict comparison keeps the earlier sample on a tie, so if both ends of a closed
        // curve are equally near, the start is taken.
        if (d < best) {
            best = d;
            k = i;
        }
    }
    enum Mode { kStart, kMiddle, kEnd } mode = kMiddle;
    // The bracket is samples b, b + 1 and b + 2 with the nearest in the middle. At either end of
    // the range it is shifted inwards, since there is no neighbour on one side.
    int32_t b = k - 1;
    if (k == 0) {
        mode = kStart;
        b = 0;
    } else if (k == n - 1) {
        mode = kEnd;
        b = n - 3;
    }
    double T0 = T[b], T1 = T[b + 1], T2 = T[b + 2];
    double R0[3], R1[3], R2[3];
    for (int i = 0; i < 3; ++i) {
        R0[i] = R[3 * b + i];
        R1[i] = R[3 * (b + 1) + i];
        R2[i] = R[3 * (b + 2) + i];
    }
    double previous = T1, t = T1;
    for (int round = 0; round < kMaxRefinements; ++round) {
        if (mode == kStart) {
            const double l2 = dist2(R1, R0);
            // Projects X onto the chord R0-R1 and scales the fraction to the parameter. With R0 =
            // (0,0,0), R1 = (2,0,0), X = (0.5,0,0), T0 = 0 and T1 = 0.2, the fraction is 1/4 and t
            // is 0.05.
            t = l2 > kShortChord ? dot_diff(X, R0, R0, R1) / l2 * (T1 - T0) + T0 : T0;
        } else if (mode == kEnd) {
            const double l2 = dist2(R2, R1);
            t = l2 > kShortChord ? dot_diff(X, R1, R1, R2) / l2 * (T1 - T0) + T1 : T1;
        } else {
            const double l2 = dist2(R2, R0);
            t = l2 > kShortChord ? dot_diff(X, R1, R1, R2) / l2 * (T2 - T0) + T1 : T1;
        }
        if (!std::isfinite(t)) break;
        // The test compares steps in the parameter, not the distance to X, so a point off the
        // curve still converges. The result is the mean of the last two estimates.
        if (std::fabs(t - previous) < kConverged) {
            *param = (t + previous) / 2.0;
            return 0;
        }
        previous = t;
        double P[3];
        if (surface_points(slots, surface, c, 1, &t, P, "Error: in evaluation of surface points for face edge\n") != 0)
            return -1;
        double* dst;
        // The new estimate becomes the middle of the bracket. From 0, 0.2, 0.4 an estimate of 0.05
        // gives 0, 0.05, 0.2; 0.35 gives 0.2, 0.35, 0.4; and 0.22 replaces the middle alone.
        if (t < (T0 + T1) / 2.0) {
            T2 = T1;
            for (int i = 0; i < 3; ++i) R2[i] = R1[i];
            dst = R1;
            T1 = t;
        } else if (t > (T1 + T2) / 2.0) {
            T0 = T1;
            for (int i = 0; i < 3; ++i) R0[i] = R1[i];
            dst = R1;
            T1 = t;
        } else {
            dst = R1;
            T1 = t;
        }
        // Stored last because the shifting branches must first copy the old R1 into R2 or R0.
        for (int i = 0; i < 3; ++i) dst[i] = P[i];
    }
    // Only a non-finite estimate fails here.
    if (!std::isfinite(t)) {
        log_error("Error: in evaluation of face edge curve points\n");
        return -1;
    }
    *param = t;
    return 0;
}

int split_single_loop_edges(int32_t F, FaceSlots& slots, int32_t* next) {
    if (slots.block == nullptr || next == nullptr) return -1;
    gco_face* face = face_object(slots.block->gco_data, F);
    if (face == nullptr || face->nedges == nullptr) return -1;
    for (int32_t d = 0; d < face->ndom; ++d) {
        face = face_object(slots.block->gco_data, F);
        int32_t first = 0, count = 0;
        // The start is worked out again for each domain because a split lengthens the loop: counts
        // 1, 1 become 2, 1, and domain 1 then starts at 2 instead of 1.
        if (!domain_range(face, d, &first, &count) || count != 1) continue;
        if (split_one(F, d, first, slots, next) != 0) return -1;
    }
    return 0;
}

int repair_null_edges(int32_t F, FaceSlots& slots, int32_t* next) {
    if (slots.block == nullptr || next == nullptr) return -1;
    const double tol = 0.0001 / brep_unit_scale();
    gco_face* face = face_object(slots.block->gco_data, F);
    if (face == nullptr || face->nedges == nullptr) return -1;
    for (int32_t d = 0; d < face->ndom; ++d) {
        int32_t first = 0, count = 0;
        face = face_object(slots.block->gco_data, F);
        if (!domain_range(face, d, &first, &count)) continue;
        for (int32_t i = 0; i < count; ++i) {
            gco_data* s = slots.block->gco_data;
            face = face_object(s, F);
            const int32_t p = first + i;
            // Only uses without an edge but with a (u,v) curve are gaps to fill.
            if (face->edgeptr[p] != 0 || face->curvelist[p] == nullptr) continue;
            double ends[6], uv[4], P[6];
            if (pcurve_end_points(face->curvelist[p], ends) != 0) return -1;
            uv[0] = ends[0];
            uv[1] = ends[1];
            uv[2] = ends[3];
            uv[3] = ends[4];
            if (eval_gco_surface(s, face->surfid, 2, uv, P) != 0) return -1;
            if (std::sqrt(dist2(P, P + 3)) <= tol) continue;   // the gap lies on a pole

            // Neighbours wrap around within the domain: in a loop of 4, use 0 has use 3 before it
            // and use 3 has use 0 after it. Adding count keeps the left side of % from going
            // negative.
            const int32_t prev = first + (i + count - 1) % count;
            const int32_t nxt = first + (i + 1) % count;
            gco_edge* eprev = edge_object(s, face->edgeptr[prev]);
            gco_edge* enxt = edge_object(s, face->edgeptr[nxt]);
            if (eprev == nullptr || enxt == nullptr || prev == p) continue;
            // The vertex where the previous use ends: a use run against its edge ends at
            // vertid[0]. The new edge will start there.
            const int32_t vprev_id = face->direction[prev] > 0 ? eprev->vertid[1] : eprev->vertid[0];
            if (vertex_object(s, vprev_id) == nullptr) continue;

            if (!face_slot_room(slots, static_cast<int64_t>(*next) + 3)) return -1;
            // The slot array may have moved, so the face and the neighbours still needed are
            // fetched afresh. The three ids are only reserved by *next at the end, so a curve that
            // cannot be made leaves them free for the next gap.
            s = slots.block->gco_data;
            face = face_object(s, F);
            const int32_t e = *next, v = e + 1, c = e + 2;
            gco_pcurve* curve = nullptr;
            if (make_edge_curve_from_uv(face->curvelist[p], &s[face->surfid], tol, &curve) != 0 || curve == nullptr)
                continue;
            gco_vertex* vprev = vertex_object(s, vprev_id);
            enxt = edge_object(s, face->edgeptr[nxt]);
            const int32_t nxt_edge = face->edgeptr[nxt];
            const int32_t vlist[2] = {e, nxt_edge};
            // The new vertex sits at the far end of the gap, P + 3, and joins the new edge to the
            // next one.
            gco_vertex* vert = create_vertex(2300, P + 3, static_cast<int>(vprev->solid), 2, vlist);
            const int32_t faces[1] = {F};
            const int32_t verts[2] = {vprev_id, v};
            gco_edge* edge = create_edge(2200, static_cast<int>(c), 1, faces, verts);
            entity_header* hv = copy_entity_header(&s[vprev_id].header);
            entity_header* he = copy_entity_header(&s[nxt_edge].header);
            entity_header* hc = copy_entity_header(&s[vprev_id].header);
            // All allocations are checked before a slot, the face or a neighbour is changed, so
            // running out of memory here leaves this gap as it was and frees the pieces.
            if (vert == nullptr || edge == nullptr || hv == nullptr || he == nullptr || hc == nullptr) {
                free_vertex(&vert);
                void* o = edge;
                free_plain_object(&o);
                free_pcurve(&curve);
                if (hv) free_entity_header(&hv);
                if (he) free_entity_header(&he);
                if (hc) free_entity_header(&hc);
                log_error("Error: no memory for the edge of a face gap\n");
                return -1;
            }
            // This header was copied from a vertex, so its type must be changed to fit the curve
            // it will describe.
            hc->entity_type = GCO_PCURVE;
            s[v] = gco_data{0, 0, hv, nullptr, nullptr, vert};
            s[e] = gco_data{0, 0, he, nullptr, nullptr, edge};
            s[c] = gco_data{0, 0, hc, nullptr, nullptr, curve};

            // The old vertex moves to the exact start of the gap on the surface, and its entry for
            // the next edge becomes the new edge, since that edge now starts at v.
            for (int k = 0; k < 3; ++k) vprev->org[k] = P[k];
            for (int32_t k = 0; vprev->edgelist != nullptr && k < vprev->ncurves; ++k)
                if (vprev->edgelist[k] == nxt_edge) {
                    vprev->edgelist[k] = e;
                    break;
                }
            // The next edge gives up the old vertex at the end where the loop enters it, so the
            // loop runs previous edge, old vertex, e, v, next edge.
            if (face->direction[nxt] > 0) enxt->vertid[0] = v;
            else enxt->vertid[1] = v;
            face->edgeptr[p] = e;
            // The edge was made from the old vertex to v, the way the loop runs, hence the forward
            // direction.
            face->direction[p] = 1;
            edge_set_links(face->curvelist[p], 2, c);
            *next = c + 1;
            // Snapping comes last because it works from the vertices, whose positions and edge
            // links have to be final by then.
            snap_curve_ends_to_vertex(s, vprev_id);
            snap_curve_ends_to_vertex(s, v);
        }
    }
    return 0;
}
