// Vertex steps of the sewing (see solid_sewing.h): a vertex whose edges form
// several fans (sets of edges connected through face loops around it) gets a
// twin per further fan, and at a vertex of exactly two edges that lie in the
// same faces and continue each other smoothly the two edges are joined into
// one (pcurve edges and straight string edges), the second edge and the
// vertex going.
//
// Divisions: neighbour lookup; vertex separation; edge joining.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "geometry/face_entry_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "geometry/topology_lists.h"
#include "math/vector_math.h"
#include "postread/sewing_support.h"
#include "postread/solid_sewing.h"

namespace {

// Splits vertices whose edges fall into unconnected fans, and merges the two edges of a two-edge
// vertex where they run on smoothly. The split fills a fan by asking next_edge_at_vertex for loop
// neighbours until nothing new turns up, then moves that fan to a new vertex. The merge tests
// faces, tangents and loop neighbours in join_edges_at_vertices and hands ends and parameters to a
// joiner for pcurves or strings. A finished join keeps the first listed edge and its curve slot
// and releases the second edge and the vertex. All results live in the block.
double dot3v(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The face ids of an edge as a sorted pair (one id for an edge of one face).
std::vector<int32_t> edge_face_set(const gco_edge* e) {
    // The pair is sorted so that two edges compare equal whichever way round they list their
    // faces: {9, 4} and {4, 9} both give {4, 9}.
    if (e->nface == 2) return {std::min(e->faceid[0], e->faceid[1]), std::max(e->faceid[0], e->faceid[1])};
    return {e->faceid[0]};
}

// The raw loop neighbour of entry `entry` of loop `loop` at vertex v of edge
// e (before it when the loop arrives at v through this use, else after it),
// wrapping round the loop; empty entries are not stepped over. 0 with *id,
// -1 when the loop data cannot be read.
int raw_neighbour(const gco_face* face, int32_t loop, int32_t entry, bool at_end, int32_t* id) {
    const FaceLoops loops = face_loops(face);
    if (!loops.ok || loop < 0 || loop >= face->ndom) return -1;
    const int32_t first = loops.first[loop], last = loops.first[loop + 1] - 1;
    if (last < first) return -1;
    // A use run forward has its start vertex in common with the entry before it, and its end
    // vertex with the entry after it; a use run backward swaps the two.
    const bool before = (!at_end && face->direction[entry] > 0) || (at_end && face->direction[entry] < 0);
    int32_t k = before ? entry - 1 : entry + 1;
    // In a loop holding entries 5 to 8, the step before 5 lands on 8 and the step after 8 on 5; a
    // loop of one entry gives that entry itself.
    if (k < first) k = last;
    if (k > last) k = first;
    *id = face->edgeptr[k];
    return 0;
}

// Frees the slot (object and header) and marks it reusable by the sewing.
void release_slot(gco_block* block, int32_t id) {
    // Id 0 and ids outside the block are ignored. num_ents is not lowered, so the ids of all other
    // slots stay valid.
    if (id > 0 && id < block->num_ents) free_gco_entity_slot(block->gco_data, id);
}

}  // namespace

// Finds the edge that follows e around vertex v inside face f, by taking the loop entry on v's
// side of e. For an edge with both ends at v, occurrence 0 asks at its start and 1 at its end.
// Returns -1 when e does not touch v, is not in f, or the loops cannot be read.
int next_edge_at_vertex(gco_block* block, int32_t f, int32_t e, int32_t v, int32_t second, int32_t occurrence,
                        int32_t* next) {
    const gco_edge* edge = sew_edge(block, e);
    const gco_face* face = sew_face(block, f);
    if (!edge || !face) return -1;
    bool at_end = false;
    if (v == edge->vertid[1] && (v != edge->vertid[0] || occurrence == 1)) at_end = true;
    else if (v != edge->vertid[0]) return -1;
    const FaceLoops loops = face_loops(face);
    if (!loops.ok) return -1;
    // The edge's first use, or its second one in this face when the edge is
    // a seam of the face and the face is taken as its second.
    int32_t use = -1, loop = -1;
    // Without second the search ends at the first use. With it the search goes on through the
    // later loops, and the first use stays chosen if no other turns up.
    for (int32_t d = 0; d < face->ndom && (use < 0 || second); ++d)
        for (int32_t k = loops.first[d]; k < loops.first[d + 1]; ++k)
            if (face->edgeptr[k] == e) {
                if (use >= 0 && second) {
                    use = k, loop = d;
                    d = face->ndom;
                    break;
                }
                if (use < 0) use = k, loop = d;
                if (!second) break;
            }
    if (use < 0) return -1;
    const int32_t begin = loops.first[loop], n = loops.first[loop + 1] - begin;
    if (n <= 0) return -1;
    // An edge alone in its loop meets itself at the vertex.
    if (n == 1) {
        *next = e;
        return 0;
    }
    const int32_t* ids = face->edgeptr + begin;
    const int32_t l = use - begin;
    // These are the wrap-round targets, each stepping over one empty entry: ids {0, 7, 8} give
    // first = 7 and last = 8.
    const int32_t first = ids[0] != 0 ? ids[0] : ids[1];
    const int32_t last = ids[n - 1] != 0 ? ids[n - 1] : ids[n - 2];
    const int32_t dir = face->direction[use];
    if ((!at_end && dir > 0) || (at_end && dir < 0)) {
        if (l == 0) *next = last;
        else {
            *next = ids[l - 1];
            // One empty entry is stepped over here too. With ids {0, 7, 8} and l = 1 the entry
            // before is 0 and there is none at l - 2, so the step wraps to last, 8.
            if (*next == 0) *next = l >= 2 ? ids[l - 2] : last;
        }
    } else {
        if (l == n - 1) *next = first;
        else {
            *next = ids[l + 1];
            // The same going forward: with ids {5, 7, 0} and l = 1 the next entry is 0, l + 2 is
            // past the end, and the answer is first, 5.
            if (*next == 0) *next = l + 2 <= n - 1 ? ids[l + 2] : first;
        }
    }
    return 0;
}

// Gives each further fan at a listed vertex a vertex of its own; V keeps the fan that is left at
// the end. With edges {3, 5, 8, 9} in fans {3, 5} and {8, 9}, the first pass moves 3 and 5 to W
// and the second finds one fan and stops. Ids that are not live vertices are skipped. An error
// returns at once, and splits already made stay.
int disconnect_vertices(gco_block* block, const std::vector<int32_t>& vertices, int32_t* hint) {
    for (const int32_t V : vertices) {
        gco_vertex* vx = sew_vertex(block, V);
        if (!vx) continue;
        const int32_t k0 = vx->ncurves;
        // A pass that does not stop moves at least one edge away, so as many passes as there were
        // edges are enough.
        for (int32_t pass = 0; pass < k0; ++pass) {
            vx = sew_vertex(block, V);
            if (!vx || vx->ncurves <= 0 || !vx->edgelist) break;
            // The fan is worked out on a copy of the list, with flag[p] telling whether position p
            // has been reached. Positions are flagged rather than ids because a closed edge may be
            // listed twice.
            const std::vector<int32_t> edges(vx->edgelist, vx->edgelist + vx->ncurves);
            std::vector<bool> flag(edges.size(), false);
            std::vector<int32_t> fan{edges[0]};
            flag[0] = true;
            // fan grows while it is walked, so this loop ends only when no reached edge leads to a
            // new one.
            for (size_t x = 0; x < fan.size(); ++x) {
                const int32_t X = fan[x];
                const gco_edge* ex = sew_edge(block, X);
                if (!ex) return SEW_FACE_CURVE_FAILED;
                const bool closed = ex->vertid[0] == ex->vertid[1];
                const int32_t nf = std::min(std::max(ex->nface, 0), 2);
                for (int32_t j = 0; j < nf; ++j) {
                    // When both face ids are the same, the edge is a seam, and its second face
                    // stands for its second use in that one face.
                    const int32_t second = (j == 1 && ex->faceid[0] == ex->faceid[1]) ? 1 : 0;
                    // A closed edge has both ends at the vertex, so its neighbours are asked for
                    // at each of them.
                    for (int32_t occ = 0; occ < (closed ? 2 : 1); ++occ) {
                        int32_t Y = 0;
                        if (next_edge_at_vertex(block, ex->faceid[j], X, V, second, occ, &Y) != 0)
                            return SEW_FACE_CURVE_FAILED;
                        const gco_edge* ey = sew_edge(block, Y);
                        // A closed edge may fill two positions of the list. With edges {6, 6, 9}
                        // the first step to 6 flags position 0, and a second step finds that one
                        // taken and flags position 1.
                        const int32_t allowed = (Y == X || (ey && ey->vertid[0] == ey->vertid[1])) ? 2 : 1;
                        int32_t seen = 0;
                        for (size_t p = 0; p < edges.size() && seen < allowed; ++p) {
                            if (edges[p] != Y) continue;
                            ++seen;
                            if (!flag[p]) {
                                flag[p] = true;
                                fan.push_back(Y);
                                break;
                            }
                        }
                    }
                }
            }
            // All edges were reached, so the vertex has a single fan and needs no twin.
            if (std::all_of(flag.begin(), flag.end(), [](bool b) { return b; })) break;
            const int32_t W = next_free_slot(block, hint, &block->num_ents);
            if (W < 0) return SEW_NO_MEMORY;
            // The vertex is looked up again after the slot search rather than trusting the pointer
            // taken before it.
            vx = sew_vertex(block, V);
            gco_vertex* copy = copy_vertex(&vx);
            entity_header* header = copy_entity_header(&block->gco_data[V].header);
            if (!copy || !header) {
                free_vertex(&copy);
                if (header) free_entity_header(&header);
                return SEW_NO_MEMORY;
            }
            if (sew_debug) {
                log_info("Vertex disconnect from %d - new vertex %d \n", V, W);
                log_info("Edges  -");
                for (const int32_t e : fan) log_continue(" %d", e);
                log_continue("\n");
            }
            std::copy(fan.begin(), fan.end(), copy->edgelist);   // the fan is never longer than the list
            copy->ncurves = static_cast<int32_t>(fan.size());
            gco_data& slot = block->gco_data[W];
            slot.header = header;
            slot.entity = copy;
            slot.he_id = block->gco_data[V].he_id;
            slot.tg_id = block->gco_data[V].tg_id;
            // Both ends are tested, so an edge that starts and ends at V moves to W as a whole.
            for (const int32_t e : fan)
                if (gco_edge* ed = sew_edge(block, e)) {
                    if (ed->vertid[0] == V) ed->vertid[0] = W;
                    if (ed->vertid[1] == V) ed->vertid[1] = W;
                }
            // V's list is closed up in place and keeps the order of the edges that stay.
            int32_t kept = 0;
            for (size_t p = 0; p < edges.size(); ++p)
                if (!flag[p]) vx->edgelist[kept++] = edges[p];
            vx->ncurves = kept;
        }
    }
    return SEW_OK;
}

// ---- Edge joining ----------------------------------------------------------------------

namespace {

// Remakes the (u, v) curves of edge e in its faces from its (joined) curve;
// a curve that cannot be made keeps the old one.
void remake_face_curves(gco_block* block, int32_t e, double tol) {
    const gco_edge* edge = sew_edge(block, e);
    if (!edge) return;
    // faceid holds two ids, so the count is limited to that range before it is used as an index.
    for (int32_t j = 0; j < std::min(std::max(edge->nface, 0), 2); ++j) {
        gco_face* face = sew_face(block, edge->faceid[j]);
        if (!face || !face->curvelist) continue;
        int32_t loop = -1, position = -1, entry = -1;
        // Only an entry that already has a (u, v) curve gets a new one.
        if (loop_find_edge(face, e, &loop, &position, &entry) != 0 || !face->curvelist[entry]) continue;
        double ends[6];
        gco_pcurve* made = nullptr;
        if (make_edge_curve(block->gco_data, face->surfid, edge->curvid, face->direction[entry], 0.1 * tol, ends,
                            &made) == 0 &&
            made) {
            // The old curve is freed only once its replacement exists.
            free_pcurve(&face->curvelist[entry]);
            face->curvelist[entry] = made;
        }
    }
}

// Frees the two pcurve copies of a join (either may be missing).
void release_copies(gco_pcurve* copies[2]) {
    for (int k = 0; k < 2; ++k)
        if (copies[k]) free_pcurve(&copies[k]);
}

// Moves the x, y, z of control point k of the pcurve by o.
void move_point(gco_pcurve* c, int32_t k, const double o[3], double scale) {
    // An index outside the curve is ignored.
    if (k < 0 || k >= c->npoints) return;
    // Points are four doubles apart, so point 2 starts at double 8; the fourth value is left as it
    // is.
    for (int i = 0; i < 3; ++i) c->points[4 * k + i] += scale * o[i];
}

}  // namespace

// Joins the pcurves of the two edges at v into one, held by the first edge. ends[k] is 0 when
// curve k starts at v and 1 when it ends there, and params[k] is v's parameter on it. The work is
// done on copies, so a failed trim or join leaves the block as it was. Such a failure also returns
// 0; -1 stands for input that does not fit or copies and end points that cannot be had.
int join_pcurve_edges(gco_block* block, int32_t v, const int32_t curves[2], const int32_t ends[2],
                      const double params[2], double tol) {
    const gco_vertex* vx = sew_vertex(block, v);
    if (!vx || vx->ncurves != 2 || !vx->edgelist) return -1;
    const int32_t E1 = vx->edgelist[1];
    gco_pcurve* copies[2] = {nullptr, nullptr};
    // Both types are checked before the first copy is made, so this return has nothing to release.
    for (int k = 0; k < 2; ++k)
        if (sew_curve_type(block, curves[k]) != GCO_PCURVE) return -1;
    for (int k = 0; k < 2; ++k) {
        auto* source = static_cast<gco_pcurve*>(block->gco_data[curves[k]].entity);
        copies[k] = copy_pcurve(&source);
        if (!copies[k] || !copies[k]->knots || copies[k]->npoints < 2) {
            release_copies(copies);
            return -1;
        }
        gco_pcurve* c = copies[k];
        // A curve of degree 3 with 4 points has 6 knots here, and its last knot is at index 5.
        const int32_t nknots = c->npoints + c->degree - 1;
        const bool had_trim = c->trim_flag != 0;
        // The end at v is cut at the projected parameter. The far end keeps the trim it had, or
        // takes the outermost knot if the curve was untrimmed; this is why had_trim is read before
        // the flag is set.
        if (ends[k] == 0) {
            c->extents[0] = params[k];
            if (!had_trim) c->extents[1] = c->knots[nknots - 1];
        } else {
            c->extents[1] = params[k];
            if (!had_trim) c->extents[0] = c->knots[0];
        }
        c->trim_flag = 1;
        if (trim_pcurve(&copies[k]) != 0) {
            release_copies(copies);
            return 0;
        }
    }
    double e0[6], e1[6];
    if (pcurve_end_points(copies[0], e0) != 0 || pcurve_end_points(copies[1], e1) != 0) {
        release_copies(copies);
        return -1;
    }
    const double* P0 = ends[0] == 0 ? e0 : e0 + 3;
    const double* P1 = ends[1] == 0 ? e1 : e1 + 3;
    // o is the gap that carries curve 1's end at v onto curve 0's: ends at (1, 0, 0) and (1, 0,
    // 0.01) give (0, 0, -0.01).
    const double o[3] = {P0[0] - P1[0], P0[1] - P1[1], P0[2] - P1[2]};
    gco_pcurve* c1 = copies[1];
    const int32_t n = c1->npoints;
    gco_pcurve* joined = nullptr;
    // Curve 0 starts at v, so curve 1 has to come first and end there; it is reversed when it
    // starts there instead. Curve 0 is not turned round, and the joined curve runs its way.
    if (ends[0] == 0) {
        if (ends[1] == 0) reverse_pcurve(&copies[1]);
        c1 = copies[1];
        if (n == 2) move_point(c1, 1, o, 1.0);
        else if (n == 3) move_point(c1, 2, o, 1.0);
        else {
            // The last two points move by the whole gap, which keeps the step between them, and
            // the shift then halves going back. With 7 points, 6 and 5 move fully, 4 by a half, 3
            // by a quarter, and 0 to 2 stay.
            move_point(c1, n - 1, o, 1.0);
            move_point(c1, n - 2, o, 1.0);
            double s = 1.0;
            for (int32_t k = n - 3; k >= 3; --k) move_point(c1, k, o, s *= 0.5);
        }
        join_pcurves(c1, copies[0], &joined);
    } else {
        // Curve 0 ends at v, so curve 1 follows it and has to start there.
        if (ends[1] == 1) reverse_pcurve(&copies[1]);
        c1 = copies[1];
        if (n <= 3) move_point(c1, 0, o, 1.0);
        else {
            move_point(c1, 0, o, 1.0);
            move_point(c1, 1, o, 1.0);
            double s = 1.0;
            // With 8 points, 0 and 1 move fully, 2 by a half and 3 by a quarter, and the last four
            // stay.
            for (int32_t k = 2; k <= n - 5; ++k) move_point(c1, k, o, s *= 0.5);
        }
        join_pcurves(copies[0], c1, &joined);
    }
    release_copies(copies);
    if (!joined) {
        if (sew_debug) log_info("vertex %d join curve failed\n", v);
        return 0;
    }
    // E0 is read now because vx is gone once v's slot is released below.
    const int32_t E0 = vx->edgelist[0];
    // This comes before the curve slot is changed and while E1 is still live, so on failure only
    // the joined curve has to be dropped here.
    if (remove_face_domains(block->gco_data, block->num_ents, E1, v) != 0) {
        if (sew_debug) log_info("vertex %d delete face edge failed\n", v);
        free_pcurve(&joined);
        return 0;
    }
    gco_data& slot = block->gco_data[curves[0]];
    auto* old = static_cast<gco_pcurve*>(slot.entity);
    free_pcurve(&old);
    // The joined curve goes into curve 0's slot, so the curve id stored in E0 stays right.
    slot.entity = joined;
    if (sew_debug) log_info("vertex %d merge edges successful\n", v);
    release_slot(block, E1);
    // Both edges may use one curve; its slot then holds the joined curve and must not be released.
    if (curves[1] != curves[0]) release_slot(block, curves[1]);
    release_slot(block, v);
    remake_face_curves(block, E0, tol);
    return 0;
}

// Joins two straight strings by moving curve 0's end at v out to the far end of curve 1. Returns
// -1 when the curves are not two different straight strings, when the far ends coincide, or when
// curve 0's end at v lies further than tol from the line between them.
int join_string_edges(gco_block* block, int32_t v, const int32_t curves[2], const int32_t ends[2], double tol) {
    const gco_vertex* vx = sew_vertex(block, v);
    if (!vx || vx->ncurves != 2 || !vx->edgelist) return -1;
    if (sew_curve_type(block, curves[0]) != GCO_STRING || sew_curve_type(block, curves[1]) != GCO_STRING ||
        curves[0] == curves[1])
        return -1;
    double A[6], B[6], da[3], db[3];
    auto* c0 = static_cast<gco_string*>(block->gco_data[curves[0]].entity);
    auto* c1 = static_cast<gco_string*>(block->gco_data[curves[1]].entity);
    if (string_line_direction(c0, A, da) != 0 || string_line_direction(c1, B, db) != 0) return -1;
    // Q and R are the far ends of the two lines, and W is curve 0's end at the vertex.
    const double* Q = ends[0] == 0 ? A + 3 : A;
    const double* R = ends[1] == 0 ? B + 3 : B;
    const double* W = ends[0] == 0 ? A : A + 3;
    double u[3] = {R[0] - Q[0], R[1] - Q[1], R[2] - Q[2]};
    if (normalise_vector(u) != 0) return -1;
    const double wq[3] = {W[0] - Q[0], W[1] - Q[1], W[2] - Q[2]};
    const double t = dot3v(wq, u);
    // off is the part of W - Q across the line from Q to R. With Q (0, 0, 0), R (10, 0, 0) and W
    // (4, 0.003, 0), t is 4 and the distance is 0.003.
    const double off[3] = {wq[0] - t * u[0], wq[1] - t * u[1], wq[2] - t * u[2]};
    if (std::sqrt(dot3v(off, off)) > tol) return -1;
    const int32_t E0 = vx->edgelist[0], E1 = vx->edgelist[1];
    const double far_end[3] = {R[0], R[1], R[2]};
    if (remove_face_domains(block->gco_data, block->num_ents, E1, v) != 0) {
        if (sew_debug) log_info("vertex %d delete face edge failed\n", v);
        return 0;
    }
    // C0's point at the vertex becomes R: the first point of its one section
    // when E0 starts there, else the second.
    double* at_v = c0->sections[0].points + (ends[0] == 0 ? 0 : 3);
    for (int i = 0; i < 3; ++i) at_v[i] = far_end[i];
    if (sew_debug) log_info("vertex %d merge edges successful\n", v);
    // E0 keeps curve 0, which now spans both lines, so the second edge, the vertex and the second
    // curve can go.
    release_slot(block, E1);
    release_slot(block, v);
    release_slot(block, curves[1]);
    remake_face_curves(block, E0, tol);
    return 0;
}

// Tries each listed vertex and joins its two edges when they share their faces and run on
// smoothly. A vertex that does not qualify is passed over and a failed join is only logged, so the
// result is SEW_OK in all cases.
int join_edges_at_vertices(gco_block* block, const std::vector<int32_t>& vertices, double tol) {
    for (const int32_t V : vertices) {
        const gco_vertex* vx = sew_vertex(block, V);
        if (!vx || vx->ncurves != 2 || !vx->edgelist) continue;
        // The ids are copied because a join may release the vertex and an edge, and the log lines
        // after it still need them.
        const int32_t E[2] = {vx->edgelist[0], vx->edgelist[1]};
        // A single closed edge listed twice has nothing to be joined to.
        if (E[0] == E[1]) continue;
        const gco_edge* e[2] = {sew_edge(block, E[0]), sew_edge(block, E[1])};
        if (!e[0] || !e[1]) continue;
        if (e[0]->nface != e[1]->nface || edge_face_set(e[0]) != edge_face_set(e[1])) continue;
        double g[2], T[2][3];
        int32_t ends[2];
        bool ok = true;
        for (int k = 0; k < 2 && ok; ++k) {
            double foot[3], d = 0.0, out[6];
            if (!sew_curve_type(block, e[k]->curvid) ||
                project_point_to_gco_curve(block->gco_data, e[k]->curvid, vx->org, foot, &g[k], &d) != 0 ||
                eval_gco_curve_derivs(block->gco_data, e[k]->curvid, 1, &g[k], 0, out) != 0) {
                ok = false;
                break;
            }
            ends[k] = V == e[k]->vertid[0] ? 0 : 1;
            // The derivative is turned round at an end vertex, so both tangents point away from
            // the vertex.
            for (int i = 0; i < 3; ++i) T[k][i] = ends[k] == 1 ? -out[3 + i] : out[3 + i];
        }
        if (!ok) continue;
        double d = 0.0;
        if (normalise_vector(T[0]) == 0 && normalise_vector(T[1]) == 0) {
            // Tangents of a smooth passage are opposite, so d is 1 there. The limit 0.0025 allows
            // a bend of about 4 degrees and 0.0004 about 1.6 degrees. The negated test also turns
            // away a d that is not a number.
            d = -dot3v(T[0], T[1]);
            const double limit = e[0]->nface == 2 ? 0.0025 : 0.0004;
            if (!(std::fabs(d - 1.0) <= limit)) continue;
        }
        bool null_neighbour = false;
        for (int32_t j = 0; j < std::min(std::max(e[0]->nface, 0), 2); ++j) {
            const gco_face* face = sew_face(block, e[0]->faceid[j]);
            int32_t loop = -1, position = -1, entry = -1, id = -1;
            if (!face || loop_find_edge(face, E[0], &loop, &position, &entry) != 0) continue;
            // raw_neighbour is used because next_edge_at_vertex would step over an empty entry,
            // and an empty entry beside the first edge at this vertex rules out the join.
            if (raw_neighbour(face, loop, entry, ends[0] == 1, &id) == 0 && id == 0) null_neighbour = true;
        }
        if (null_neighbour) continue;
        if (sew_debug) log_info("vertex %d edges %d %d curves match dot %f\n", V, E[0], E[1], d);
        const int32_t curves[2] = {e[0]->curvid, e[1]->curvid};
        const int t0 = sew_curve_type(block, curves[0]), t1 = sew_curve_type(block, curves[1]);
        // Two pcurves need the same degree to be joined; unequal degrees and mixed curve types
        // leave the vertex as it is.
        if (t0 == GCO_PCURVE && t1 == GCO_PCURVE &&
            static_cast<const gco_pcurve*>(block->gco_data[curves[0]].entity)->degree ==
                static_cast<const gco_pcurve*>(block->gco_data[curves[1]].entity)->degree) {
            if (join_pcurve_edges(block, V, curves, ends, g, tol) != 0 && sew_debug)
                log_info("vertex %d edges %d %d pcurve join failure \n", V, E[0], E[1]);
        } else if (t0 == GCO_STRING && t1 == GCO_STRING) {
            if (join_string_edges(block, V, curves, ends, tol) != 0 && sew_debug)
                log_info("vertex %d edges %d %d string join failure \n", V, E[0], E[1]);
        }
    }
    return SEW_OK;
}
