// The offset primitive of a face (primitives/offset_solid.h): the face offset
// by both distances and one ruled side face per Bezier piece of its boundary.
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_moves.h"
#include "geometry/edge_curves.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_uv_range.h"
#include "math/bspline_basis.h"
#include "primitives/brep_entity_block.h"
#include "primitives/offset_faces.h"
#include "primitives/offset_solid.h"

namespace {

// A span shorter than this in space (squared, model units) between two joints
// of full multiplicity is dropped before the boundary is cut.
constexpr double kShortSpanSquared = 9e-6;

// One Bezier piece of a use's (u, v) curve with the use's edge and sense.
struct OffsetFacePiece {
    // Owned by the OffsetFacePieces that holds the piece. The struct is copied as plain data, so
    // it must not free the curve itself.
    gco_pcurve* uv = nullptr;
    // Slot of the edge in the model, or 0 for a use without one. Such a piece stays in the offset
    // faces' loops but gets no edge, side face or vertex.
    int32_t edge = 0;
    int sense = 1;
};

// The pieces of every loop, released at the end.
struct OffsetFacePieces {
    std::vector<std::vector<OffsetFacePiece>> loops;
    // Lets the early returns of offset_face_to_brep drop the pieces without code of their own. A
    // copy of this object would free the curves twice, so it is passed by pointer.
    ~OffsetFacePieces() {
        for (auto& loop : loops)
            for (auto& piece : loop)
                if (piece.uv) free_pcurve(&piece.uv);
    }
};

// A (u, v) curve as plain arrays: degree, poles (x, y, z, w), stored knots.
struct OffsetFaceCurve {
    int32_t degree = 0;
    // There are n + degree - 1 knots, so an end knot is repeated degree times and not once more: a
    // single cubic piece has 4 poles and 6 knots.
    std::vector<double> poles, knots;
    double origin[3] = {0, 0, 0};
    int rational = 0, iges_type = 0, planar = 0;
    int32_t n() const { return static_cast<int32_t>(poles.size() / 4); }
    // Builds a new curve that the caller owns, or null when creation fails. With trim 0 the range
    // is not applied; with 1 the curve is marked to run from t0 to t1, and trim_pcurve has to be
    // called to cut it.
    gco_pcurve* make(int trim, double t0, double t1) const {
        const double extents[2] = {t0, t1};
        return create_pcurve(702, degree, n(), poles.data(), knots.data(), origin, trim, extents, 0, rational, 0,
                             iges_type, planar);
    }
};

// The use's curve with its own trim applied, as arrays. -1 when it cannot be read.
int read_face_curve(const gco_pcurve* curve, OffsetFaceCurve* out) {
    // The copy function takes the address of a non-const pointer, hence the cast. Trimming then
    // works on the copy, and the face keeps its curve.
    gco_pcurve* held = const_cast<gco_pcurve*>(curve);
    gco_pcurve* copy = copy_pcurve(&held);
    if (!copy) return -1;
    if (copy->trim_flag && trim_pcurve(&copy) != 0) {
        free_pcurve(&copy);
        return -1;
    }
    const int32_t p = copy->degree, n = copy->npoints;
    // A curve needs at least one more pole than its degree; the arrays below are sized on that.
    bool ok = copy->points && p >= 1 && n >= p + 1;
    if (ok) {
        out->degree = p;
        out->poles.assign(copy->points, copy->points + 4 * n);
        out->knots.assign(static_cast<size_t>(n + p - 1), 0.0);
        if (copy->knots)
            out->knots.assign(copy->knots, copy->knots + n + p - 1);
        else
            ok = make_clamped_knots(p, n + p - 1, out->knots.data()) == 0;
        // A curve without stored knots gets clamped ones of the same length.
        for (int i = 0; i < 3; ++i) out->origin[i] = copy->origin[i];
        out->rational = copy->rational;
        out->iges_type = copy->iges_type;
        out->planar = copy->planar;
    }
    free_pcurve(&copy);
    return ok ? 0 : -1;
}

// Drops spans between two joints of full multiplicity whose ends lie closer
// than 0.003 in space on the surface.
void drop_short_spans(gco_data* model, int32_t surfid, OffsetFaceCurve* c) {
    // A failure on the way returns with the curve as it was: the clean-up is optional, and
    // face_pieces goes on to cut the curve either way.
    int32_t m = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(c->knots.data(), static_cast<int32_t>(c->knots.size()), &m, &values, &mults) != 0) return;
    std::vector<double> v(values, values + m);
    std::vector<int32_t> mult(mults, mults + m);
    free(values);
    free(mults);
    // With fewer than three distinct knots there is a single span, which has to stay however short
    // it is.
    if (m < 3) return;
    gco_pcurve* curve = c->make(0, 0.0, 0.0);
    std::vector<double> uv(3 * m), uv2(2 * m), xyz(3 * m);
    const bool evaluated = curve && eval_pcurve(curve, m, v.data(), 0, uv.data()) == 0;
    if (curve) free_pcurve(&curve);
    if (!evaluated) return;
    // The curve evaluation gives three values per point, while the surface takes (u, v) pairs. The
    // distances are then measured in space, since a small step in (u, v) may be a long one on the
    // surface.
    for (int32_t k = 0; k < m; ++k) uv2[2 * k] = uv[3 * k], uv2[2 * k + 1] = uv[3 * k + 1];
    if (eval_gco_surface(model, surfid, m, uv2.data(), xyz.data()) != 0) return;
    const int32_t p = c->degree;
    int32_t k = 0;
    // Stops while one span is left, so a tiny closed curve cannot vanish altogether.
    while (k <= m - 2 && m > 2) {
        const double dx = xyz[3 * k + 3] - xyz[3 * k], dy = xyz[3 * k + 4] - xyz[3 * k + 1],
                     dz = xyz[3 * k + 5] - xyz[3 * k + 2];
        // Full multiplicity at both ends means the span shares no inner poles with its neighbours
        // and can be taken out whole.
        if (mult[k] != p || mult[k + 1] != p || dx * dx + dy * dy + dz * dz >= kShortSpanSquared) {
            ++k;
            continue;
        }
        // Later spans lose their start knot, so the span before them now ends at the short span's
        // far end. The first span loses its end knot instead, which keeps the curve's start where
        // it was.
        const int32_t gone = k > 0 ? k : 1;  // the distinct knot that goes
        int32_t pos = 0;
        for (int32_t t = 0; t < gone; ++t) pos += mult[t];
        c->knots.erase(c->knots.begin() + pos, c->knots.begin() + pos + p);
        // Cubic with three spans, poles 0 to 9: for k = 1, pos is 3 and poles 3, 4 and 5 go, so
        // the first span ends at old pole 6. For k = 0 poles 1, 2 and 3 go, and pole 0 now leads
        // into the second span.
        const int32_t first_pole = k > 0 ? pos : 1;
        c->poles.erase(c->poles.begin() + 4 * first_pole, c->poles.begin() + 4 * (first_pole + p));
        v.erase(v.begin() + gone);
        mult.erase(mult.begin() + gone);
        xyz.erase(xyz.begin() + 3 * gone, xyz.begin() + 3 * gone + 3);
        // As many poles as knots went, so the count rule still holds. k stays put, because the
        // span now at k has not been measured yet.
        --m;
    }
}

// The Bezier pieces of a cleaned curve: cut at every joint of full
// multiplicity and at its end.
int cut_face_curve(const OffsetFaceCurve& c, int32_t edge, int sense, std::vector<OffsetFacePiece>* out) {
    int32_t m = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(c.knots.data(), static_cast<int32_t>(c.knots.size()), &m, &values, &mults) != 0) return -1;
    std::vector<double> v(values, values + m);
    std::vector<int32_t> mult(mults, mults + m);
    free(values);
    free(mults);
    // A single span is taken whole, with no trimming.
    if (m <= 2) {
        OffsetFacePiece piece{c.make(0, 0.0, 0.0), edge, sense};
        if (!piece.uv) return -1;
        out->push_back(piece);
        return 0;
    }
    double previous = v[0];
    for (int32_t k = 1; k < m; ++k) {
        // A joint of lower multiplicity is passed over and stays inside its piece. Cubic
        // multiplicities 3, 1, 3, 3 give two pieces, cut at the third knot and at the end.
        if (k < m - 1 && mult[k] != c.degree) continue;
        OffsetFacePiece piece{c.make(1, previous, v[k]), edge, sense};
        if (!piece.uv) return -1;
        // The piece goes into the list before it is trimmed, so that a failed trim leaves it with
        // an owner that releases it.
        out->push_back(piece);
        if (trim_pcurve(&out->back().uv) != 0) return -1;
        previous = v[k];
    }
    return 0;
}

// Checks the face's loops and cuts every use into pieces. -1 after a message.
int face_pieces(gco_data* model, int32_t face_id, bool snap, OffsetFacePieces* pieces) {
    // The lists and curves are all checked before the first one is changed or cut, so a malformed
    // face is refused without moving points in the model.
    auto* face = static_cast<gco_face*>(model[face_id].entity);
    if (face->ndom < 1 || !face->nedges || !face->edgeptr || !face->direction || !face->curvelist) {
        log_error("Error - offset face %d has no loops\n", face_id);
        return -1;
    }
    int32_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 1 || face->nedges[d] > 100000) {
            log_error("Error - offset face %d loop %d has %d edges\n", face_id, d, face->nedges[d]);
            return -1;
        }
        uses += face->nedges[d];
    }
    for (int32_t k = 0; k < uses; ++k)
        if (!face->curvelist[k] || !face->curvelist[k]->points || face->curvelist[k]->degree < 1 ||
            face->curvelist[k]->npoints <= face->curvelist[k]->degree) {
            log_error("Error - offset face %d use %d has no (u,v) curve\n", face_id, k);
            return -1;
        }
    // Curve ends within 1e-4 of the range of the surface's parameters go onto
    // its bounds, in the model.
    if (snap) {
        // The range holds the lower u and v first, then the upper u and v, so range[i] and range[2
        // + i] are the bounds of direction i.
        double range[4];
        get_surface_uv_range(model, face->surfid, range);
        // The tolerance scales with the range: for u from 0 to 10 it is 0.001, so a curve end at
        // 9.9995 moves to 10 and one at 9.99 stays.
        const double tol[2] = {1e-4 * (range[2] - range[0]), 1e-4 * (range[3] - range[1])};
        for (int32_t k = 0; k < uses; ++k) {
            gco_pcurve* c = face->curvelist[k];
            for (int32_t end : {0, c->npoints - 1})
                for (int i = 0; i < 2; ++i) {
                    double& x = c->points[4 * end + i];
                    // Points are stored relative to the curve's origin: it is added for the
                    // comparison and taken off again when the bound is written back.
                    const double value = x + c->origin[i];
                    if (std::fabs(value - range[i]) < tol[i])
                        x = range[i] - c->origin[i];
                    else if (std::fabs(value - range[2 + i]) < tol[i])
                        x = range[2 + i] - c->origin[i];
                }
        }
    }
    // Runs on over all loops, since the face keeps its edges, directions and curves in flat lists
    // with one entry per use.
    int32_t k = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        pieces->loops.emplace_back();
        for (int32_t j = 0; j < face->nedges[d]; ++j, ++k) {
            OffsetFaceCurve c;
            if (read_face_curve(face->curvelist[k], &c) != 0) {
                log_error("Error - offset face %d use %d has no (u,v) curve\n", face_id, k);
                return -1;
            }
            drop_short_spans(model, face->surfid, &c);
            const int32_t edge = face->edgeptr[k] > 0 ? face->edgeptr[k] : 0;
            if (cut_face_curve(c, edge, face->direction[k] > 0 ? 1 : -1, &pieces->loops.back()) != 0) {
                log_error("Error - offset face %d use %d cannot be cut into pieces\n", face_id, k);
                return -1;
            }
        }
    }
    return 0;
}

// The pieces with an edge of every loop, numbered n in loop order: for each
// its loop, and for each loop the first number and the count.
struct OffsetFaceNumbering {
    // How many pieces have an edge, over all loops. The slot numbers of the block are built on it.
    int32_t i = 0;
    std::vector<int32_t> first, count;
    // These point into the vectors of OffsetFacePieces, so no piece may be added or removed once
    // the numbering is made.
    std::vector<const OffsetFacePiece*> piece;  // by n
    // Wraps within the loop: with first = 4 and count = 3 the order is 4, 5, 6, 4. In a loop with
    // one piece, that piece is its own neighbour.
    int32_t next(int32_t n, int32_t loop) const { return n + 1 < first[loop] + count[loop] ? n + 1 : first[loop]; }
    int32_t prev(int32_t n, int32_t loop) const { return n > first[loop] ? n - 1 : first[loop] + count[loop] - 1; }
};

}  // namespace

// The distance is right for a normal (a, b, c) of unit length. With normal (0, 0, 1), origin z 5,
// d = -5 and distance 2, the copy has origin z 7 and d = -7. A result may be null, which
// offset_face_to_brep tests.
void offset_plane_pair(const gco_plane* plane, double offset1, double offset2, gco_plane** p1, gco_plane** p2) {
    gco_plane** out[2] = {p1, p2};
    const double t[2] = {offset1, offset2};
    for (int s = 0; s < 2; ++s) {
        double org[3] = {plane->org[0], plane->org[1], plane->org[2]};
        double d = plane->d;
        if (std::fabs(t[s]) > 0.001) {
            org[0] += t[s] * plane->a;
            org[1] += t[s] * plane->b;
            org[2] += t[s] * plane->c;
            d -= t[s];
        }
        *out[s] = create_plane(2500, plane->a, plane->b, plane->c, d, org, plane->uvec, plane->vvec);
    }
}

// Cuts the boundary into pieces, numbers those with an edge, places the two offset surfaces, then
// fills in points, edges, offset faces, side faces and vertices. From the block on, made carries
// the state: once it is false the later steps are skipped and the result goes to
// hand_out_brep_block.
int offset_face_to_brep(const gco_data& primitive, gco_data* model, int32_t face_id, double offset1, double offset2,
                        double tolerance, gco_data** out, int32_t* out_count) {
    auto* face = static_cast<gco_face*>(model[face_id].entity);
    const int32_t surfid = face->surfid;
    const int stype = slot_entity_type(model, surfid);
    if (stype != GCO_PSURFACE && stype != GCO_PLANE) {
        log_error("Error - cannot create offset solid on a face of surface type %d\n", stype);
        return -1;
    }
    OffsetFacePieces pieces;
    if (face_pieces(model, face_id, stype == GCO_PSURFACE, &pieces) != 0) return -1;
    OffsetFaceNumbering num;
    int32_t total = 0;
    for (size_t d = 0; d < pieces.loops.size(); ++d) {
        num.first.push_back(num.i);
        int32_t c = 0;
        for (const OffsetFacePiece& p : pieces.loops[d]) {
            // Counts the pieces without an edge too, because the offset faces list them; num.i
            // leaves them out.
            ++total;
            if (p.edge <= 0) continue;
            num.piece.push_back(&p);
            ++c;
        }
        num.count.push_back(c);
        num.i += c;
        // Each loop needs at least one numbered piece, or next and prev would have nothing to wrap
        // to.
        if (c == 0) {
            log_error("Error - offset face %d loop %d has no edge\n", face_id, static_cast<int32_t>(d));
            return -1;
        }
    }
    // Keeps the slot count at or below 50,000,005, well inside 32 bits.
    if (num.i > 5000000) {
        log_error("Error - offset face %d has too many boundary pieces (%d)\n", face_id, num.i);
        return -1;
    }
    // For a face with four pieces there are 45 slots: edges 13 to 16 on S1, 17 to 20 on S2, 21 to
    // 24 connecting, their curves in 25 to 36 and the vertices in 37 to 44.
    const int32_t i = num.i, count = 10 * i + 5;
    // The two offset surfaces.
    void* S[2] = {nullptr, nullptr};
    if (stype == GCO_PSURFACE) {
        gco_psurface *s1 = nullptr, *s2 = nullptr;
        if (offset_psurface_pair(static_cast<gco_psurface*>(model[surfid].entity), offset1, offset2, &s1, &s2) != 0)
            return -1;
        S[0] = s1;
        S[1] = s2;
    } else {
        gco_plane *p1 = nullptr, *p2 = nullptr;
        offset_plane_pair(static_cast<gco_plane*>(model[surfid].entity), offset1, offset2, &p1, &p2);
        S[0] = p1;
        S[1] = p2;
    }
    gco_data* block = new_brep_entity_block(primitive, count);
    bool made = block && S[0] && S[1] && put_block_object(block, count, 1, stype, S[0]) == 0;
    // The block holds the surface now. Clearing the pointer keeps the loop below from releasing it
    // a second time.
    if (made) S[0] = nullptr;
    made = made && put_block_object(block, count, 3, stype, S[1]) == 0;
    if (made) S[1] = nullptr;
    for (void*& s : S) {
        if (!s) continue;
        if (stype == GCO_PSURFACE) {
            auto* ps = static_cast<gco_psurface*>(s);
            free_psurface(&ps);
        } else {
            free_plain_object(&s);
        }
    }
    if (!made) {
        if (block) free_brep_entity_block(&block, count);
        return -1;
    }
    // The offset surfaces and faces keep the he_id of the base surface and the face they come
    // from.
    block[1].he_id = model[surfid].he_id;
    block[3].he_id = model[surfid].he_id;
    block[2].he_id = model[face_id].he_id;
    block[4].he_id = model[face_id].he_id;
    // Vertex points: the start of each piece on S1 and on S2.
    std::vector<double> at[2];
    for (int s = 0; s < 2 && made; ++s) {
        std::vector<double> uv(2 * i);
        for (int32_t n = 0; n < i; ++n) {
            const gco_pcurve* c = num.piece[n]->uv;
            // The first pole of a piece is its start. The end is not evaluated: it is taken as the
            // start of the next numbered piece in the loop.
            uv[2 * n] = c->points[0] + c->origin[0];
            uv[2 * n + 1] = c->points[1] + c->origin[1];
        }
        at[s].assign(3 * i, 0.0);
        // Evaluated on the offset surface already in the block, slot 1 or 3. These points are used
        // again for curve ends, connecting lines and vertices, which therefore match exactly.
        made = eval_gco_surface(block, 1 + 2 * s, i, uv.data(), at[s].data()) == 0;
    }
    std::vector<int32_t> faces;
    // The two offset faces are slots 2 and 4, the side faces follow from 6 on, all even.
    for (int32_t k = 1; k <= i + 2; ++k) faces.push_back(2 * k);
    made = made && put_block_solid(block, count, 0, i + 2, faces.data()) == 0;
    // Edges on S1 and S2 with their curves, ends put on the vertices.
    for (size_t loop = 0; loop < num.first.size() && made; ++loop)
        for (int32_t n = num.first[loop]; n < num.first[loop] + num.count[loop] && made; ++n) {
            const int32_t next = num.next(n, static_cast<int32_t>(loop));
            for (int s = 0; s < 2 && made; ++s) {
                // With i = 4, piece 1 has edge 14 on S1 and 18 on S2.
                const int32_t e = (2 + s) * i + 5 + n;
                gco_pcurve* curve = nullptr;
                made = make_edge_curve_from_uv(num.piece[n]->uv, &block[1 + 2 * s], tolerance, &curve) == 0 && curve;
                if (!made) {
                    if (curve) free_pcurve(&curve);
                    log_error("Error - offset face %d edge curve %d cannot be made\n", face_id, n);
                    break;
                }
                const int32_t last = curve->npoints - 1;
                for (int c = 0; c < 3; ++c) {
                    // Both end poles are put on the vertex points, less the curve's origin, so
                    // neighbouring edges meet even if their (u, v) curves leave a small gap. Where
                    // a piece without an edge lies between, this end is drawn across to the next
                    // numbered start.
                    curve->points[c] = at[s][3 * n + c] - curve->origin[c];
                    curve->points[4 * last + c] = at[s][3 * next + c] - curve->origin[c];
                }
                rebase_pcurve_origin(curve);
                // The edge lies between the offset face, slot 2 or 4, and the side face of this
                // piece.
                made = put_block_object(block, count, e + 3 * i, GCO_PCURVE, curve) == 0 &&
                       put_block_edge(block, count, e, e + 3 * i, 2 + 2 * s, 2 * n + 6, 8 * i + 5 + s * i + n,
                                      8 * i + 5 + s * i + next) == 0;
            }
            if (!made) break;
            // The connecting edge stands at the start of piece n, so the side faces of the
            // previous piece and of this one meet there.
            const int32_t prev = num.prev(n, static_cast<int32_t>(loop));
            const int32_t e = 4 * i + 5 + n;
            made =
                put_block_line(block, count, e + 3 * i, &at[0][3 * n], &at[1][3 * n]) == 0 &&
                put_block_edge(block, count, e, e + 3 * i, 2 * prev + 6, 2 * n + 6, 8 * i + 5 + n, 9 * i + 5 + n) == 0;
        }
    // The two offset faces: every piece in its place.
    for (int s = 0; s < 2 && made; ++s) {
        gco_face* f = create_face(2100, 0, 1 + 2 * s, face->ndom, total, s == 0 ? -1 : 1);
        made = f != nullptr;
        if (!made) break;
        int32_t k = 0, n = 0;
        for (size_t loop = 0; loop < pieces.loops.size(); ++loop) {
            f->nedges[loop] = static_cast<int32_t>(pieces.loops[loop].size());
            for (const OffsetFacePiece& p : pieces.loops[loop]) {
                // n moves on for pieces with an edge alone, which keeps it in step with the
                // numbering made earlier.
                f->edgeptr[k] = p.edge > 0 ? (2 + s) * i + 5 + n++ : 0;
                // The new edge was made from this piece's own (u, v) curve and runs the same way,
                // so the use is forward whatever the sense was in the base face.
                f->direction[k] = 1;
                gco_pcurve* held = p.uv;
                f->curvelist[k] = copy_pcurve(&held);
                // A failed copy does not end the loop at once; the face is then kept out of the
                // block and freed below.
                made = made && f->curvelist[k];
                ++k;
            }
        }
        made = made && put_block_object(block, count, 2 + 2 * s, GCO_FACE, f) == 0;
        if (!made && f) free_face(&f);
    }
    // Side faces.
    for (size_t loop = 0; loop < num.first.size() && made; ++loop)
        for (int32_t n = num.first[loop]; n < num.first[loop] + num.count[loop] && made; ++n) {
            const int32_t next = num.next(n, static_cast<int32_t>(loop));
            // Round the side face: its S1 edge, the connecting edge at its end, its S2 edge, the
            // connecting edge at its start. The end belongs to the next piece of the same loop.
            const int32_t ids[4] = {2 * i + 5 + n, 4 * i + 5 + next, 3 * i + 5 + n, 4 * i + 5 + n};
            gco_psurface* surface = nullptr;
            gco_face* side = nullptr;
            // The curves are read back from the block, after their ends were put on the vertices,
            // so the ruled surface spans the final edges. The edge step therefore has to come
            // first.
            const auto* c1 = static_cast<const gco_pcurve*>(block[ids[0] + 3 * i].entity);
            const auto* c2 = static_cast<const gco_pcurve*>(block[ids[2] + 3 * i].entity);
            const int status = create_offset_face_ruled_side(c1, c2, ids, 0, 2 * n + 5, &surface, &side);
            made = put_built_face(block, count, 2 * n + 5, status, GCO_PSURFACE, surface, side);
        }
    // Vertices.
    for (size_t loop = 0; loop < num.first.size() && made; ++loop)
        for (int32_t n = num.first[loop]; n < num.first[loop] + num.count[loop] && made; ++n) {
            const int32_t prev = num.prev(n, static_cast<int32_t>(loop));
            for (int s = 0; s < 2 && made; ++s) {
                // Three edges meet at the start of piece n: its own, that of the previous piece on
                // the same surface, and the connecting edge.
                const int32_t edges[3] = {(2 + s) * i + 5 + n, (2 + s) * i + 5 + prev, 4 * i + 5 + n};
                made = put_block_vertex(block, count, (8 + s) * i + 5 + n, &at[s][3 * n], 3, edges) == 0;
            }
        }
    return hand_out_brep_block(made, block, count, out, out_count);
}
