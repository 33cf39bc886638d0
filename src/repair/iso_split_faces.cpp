// Split-face domain assembly: sides and links of the cut entries, the
// tracing of each new face's loop, the cut edges along the line, the loops
// the line did not reach, and the new faces with their trimmed surfaces.
#include "repair/iso_split_faces.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_iso_curve.h"
#include "geometry/topology_lists.h"
#include "repair/iso_edge_split.h"
#include "repair/slot_snapshot.h"
#include "repair/split_face_surface.h"

namespace {

// This row is stripped from the copied attributes of each new surface in assemble_split_domain, as
// the code was found for the whole surface and need not hold for a part of it.
constexpr int kPdegenKey = 200108;   // "PDEGEN": partial-degeneracy code of a surface
constexpr int32_t kUnset = -10000;   // curvends / curveuv value of an end not yet linked

// The old edges and the new line edges name a made face by id before its object is in that slot.
// Until create_split_faces has filled the slots, code must reach the object through this record
// and not look it up by id.
struct MadeFace {
    int32_t id = 0;                 // slot of the face (the old face's for the first)
    gco_face* face = nullptr;       // the object, put into its slot when the whole split has succeeded
    int32_t side = 0;               // 1 below the line, 2 above
    double range_start[2] = {0, 0}; // start of its surface's range in the old parameters
};

// One record for each edge made along the line, so that the face on the other side can find and
// share it instead of making a second edge at the same place.
struct CutRecord {
    int32_t a, b;         // first and second vertex
    int32_t orientation;  // +1 towards larger other coordinate, -1 smaller, 0 taken by a second face
    int32_t edge;         // edge id
};

// The work of one split: the old face, its entries' links and what is made.
struct SplitWork {
    gco_data* slots;
    int32_t face_id;
    gco_face* old;
    // The caller's entity count, moved on as slots are claimed. The undo clears from the count at
    // the start up to this value, so it must cover a slot as soon as something is put there.
    int32_t* count;
    int32_t limit;  // slots at or above it lie beyond the block's array
    bool no_room;   // a new entity found no slot below limit
    int32_t n;  // entries
    int32_t d;
    double x;
    // curvends holds two values per entry k, its start at 2k and its end at 2k + 1: 1 when that
    // end lies on a cut, else minus the index of the neighbouring entry. Indices are stored as 0
    // or less, so 1 cannot be mistaken for a link. use counts how often an entry was taken into a
    // new loop; 0 marks it as still without a face.
    std::vector<int32_t> side, curvends, use;
    // Laid out like curvends: for an end on a cut, its coordinate along the line, in the old
    // surface's parameters.
    std::vector<double> curveuv;
    std::vector<MadeFace> made;
    std::vector<CutRecord> cuts;
};

gco_face* split_face_at(gco_data* slots, int32_t id) { return slot_object<gco_face>(slots, id, GCO_FACE); }

// Takes the first or last control point as the curve's end. Points are stored four doubles apart
// and relative to the origin, so the origin has to be added before the result is compared with x.
void curve_point(const gco_pcurve* c, int end, double out[2]) {
    const int32_t i = end == 0 ? 0 : c->npoints - 1;
    out[0] = c->points[4 * i] + c->origin[0];
    out[1] = c->points[4 * i + 1] + c->origin[1];
}

int32_t& ends_start(SplitWork& w, int32_t k) { return w.curvends[static_cast<std::size_t>(2 * k)]; }
int32_t& ends_end(SplitWork& w, int32_t k) { return w.curvends[static_cast<std::size_t>(2 * k + 1)]; }

// Start (end) vertex of an entry from its edge and sense.
int32_t entry_vertex(gco_data* slots, const gco_face* f, int32_t e, int end) {
    const int32_t id = f->edgeptr[e];
    if (id <= 0 || slot_entity_type(slots, id) != 24) return 0;
    const auto* edge = static_cast<const gco_edge*>(slots[id].entity);
    // An entry run against its edge starts at the edge's second vertex. The result 0 stands for an
    // entry without an edge, and callers go on to a neighbour then.
    const bool forward = f->direction[e] >= 1;
    if (end == 1) return forward ? edge->vertid[1] : edge->vertid[0];
    return forward ? edge->vertid[0] : edge->vertid[1];
}

// Follows one new loop from entry start: over a plain link to the neighbour, and from a cut end
// along the line to the entry where the loop comes back into the face. *cuts counts those jumps,
// each of which needs an edge of its own later. A return to start closes the loop; anything else
// after n steps is an error, since a loop cannot hold more than the n entries of the face.
int trace_split_domain(SplitWork& w, int32_t start, std::vector<int32_t>* list, int32_t* cuts) {
    list->assign(1, start);
    *cuts = 0;
    ++w.use[static_cast<std::size_t>(start)];
    const int32_t s = w.side[static_cast<std::size_t>(start)];
    for (int32_t step = 0; step < w.n; ++step) {
        const int32_t c = list->back();
        int32_t next = -1;
        if (ends_end(w, c) == 1) {
            if (next_edge_along_split_line(w.curveuv[static_cast<std::size_t>(2 * c + 1)], s, w.curvends, w.curveuv,
                                           w.side, w.n, w.d, &next) != 0) {
                log_error("Error in split face assembly - unlinked gap in boundary\n");
                return -1;
            }
            ++*cuts;
        } else {
            next = -ends_end(w, c);
            if (next < 0 || next >= w.n) break;
        }
        if (next == start) return 0;
        list->push_back(next);
        ++w.use[static_cast<std::size_t>(next)];
    }
    log_error("Error in split face assembly - face not closed\n");
    return -1;
}

// Makes the 3D curve and the edge for one piece of the line, from vertex a at y0 to vertex b at
// y1, in the next two slots: curve first, then the edge that refers to it. Both vertices get the
// new edge added to their lists, which is why sort_iso_split_face_edges takes a snapshot of them.
int create_split_line_edge(SplitWork& w, double y0, double y1, int32_t surface, int32_t face_id, int32_t a,
                           int32_t b, int32_t* edge_id) {
    gco_data* slots = w.slots;
    const int32_t c = *w.count;
    // Both slots must lie below the limit before either is filled: with limit 100, a count of 98
    // fits (slots 98 and 99) and 99 does not.
    if (c + 2 > w.limit) {
        w.no_room = true;
        return -1;
    }
    int32_t type = 0;
    void* curve = nullptr;
    if (gco_surface_iso_curve(slots, surface, w.d, w.x, 0, &type, &curve) != 0 || !curve) {
        log_error("Error in generation of surface edge curve\n");
        return -1;
    }
    const int layer = slots[surface].header ? slots[surface].header->layer_number : 0;
    slots[c].header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
    slots[c].entity = curve;
    slots[c].he_id = 0;
    slots[c].tg_id = 0;
    *w.count = c + 1;  // the curve is cleared with the others on failure
    if (!slots[c].header) return -1;
    if (set_gco_curve_extents(slots, c, std::fmin(y0, y1), std::fmax(y0, y1)) != 0) {
        log_error("Error in trim of surface edge curve\n");
        return -1;
    }
    // The extents are set in ascending order, so a piece that runs downwards is turned afterwards.
    // For y0 = 7 and y1 = 2 the curve is trimmed to [2, 7] and reversed, and so runs from a to b.
    if (y0 > y1) reverse_gco_curve(&slots[c]);
    const int32_t faces[1] = {face_id};
    const int32_t verts[2] = {a, b};
    gco_edge* edge = create_edge(2200, static_cast<int>(c), 1, faces, verts);
    if (!edge) return -1;
    slots[c + 1].header = create_entity_header(600, 24, layer, 'm', 'y', 'y', 'g');
    slots[c + 1].entity = edge;
    slots[c + 1].he_id = 1;
    slots[c + 1].tg_id = 0;
    *w.count = c + 2;
    if (!slots[c + 1].header) return -1;
    if (vertex_add_edge(slots, a, c + 1) != 0 || vertex_add_edge(slots, b, c + 1) != 0) return -1;
    *edge_id = c + 1;
    return 0;
}

// Adds the entry for one piece of the line to the face at *idx and moves *idx on. The (u, v) line
// is new for each face, while the edge is shared: the first face to need it creates it, and the
// face opposite takes it over with direction -1.
int add_split_line_edge(SplitWork& w, double y0, double y1, int32_t a, int32_t b, gco_face* face, int32_t* idx,
                        int32_t face_id) {
    const int32_t k = *idx;
    // y0 and y1 run along the line and x is fixed, so the pair is (x, y) for d = 1 and has to be
    // swapped to (y, x) for d = 2.
    double p0[2] = {w.x, y0}, p1[2] = {w.x, y1};
    if (w.d == 2) {
        p0[0] = y0; p0[1] = w.x;
        p1[0] = y1; p1[1] = w.x;
    }
    if (!create_uv_line(p0[0], p0[1], p1[0], p1[1], &face->curvelist[k])) return -1;
    for (auto& r : w.cuts) {
        // The face opposite runs the same piece backwards, so its vertices are exchanged and its
        // direction is reversed. After a piece from vertex 11 at 2 to vertex 12 at 7 (orientation
        // 1), a call from 12 at 7 to 11 at 2 matches. The direction test keeps apart two pieces
        // that join the same vertices but run the other way.
        if (r.a != b || r.b != a) continue;
        if (!((r.orientation == 1 && y1 <= y0) || (r.orientation == -1 && y1 > y0))) continue;
        face->edgeptr[k] = r.edge;
        face->direction[k] = -1;
        auto* edge = static_cast<gco_edge*>(w.slots[r.edge].entity);
        edge->faceid[1] = face_id;
        edge->nface = 2;
        // With orientation 0 the record matches no further call, so an edge gets no third face.
        r.orientation = 0;
        *idx = k + 1;
        return 0;
    }
    int32_t edge_id = 0;
    if (create_split_line_edge(w, y0, y1, w.old->surfid, face_id, a, b, &edge_id) != 0) return -1;
    face->edgeptr[k] = edge_id;
    face->direction[k] = 1;
    w.cuts.push_back({a, b, y1 > y0 ? 1 : -1, edge_id});
    *idx = k + 1;
    return 0;
}

// Builds one new face from the loop through start: traces it, claims the slots, makes the trimmed
// surface, then copies the old entries in loop order and puts a line edge after each one that ends
// on a cut. The old face is read but not changed, so it is still whole if a later step fails.
int assemble_split_domain(SplitWork& w, int32_t start) {
    std::vector<int32_t> list;
    int32_t g = 0;
    if (trace_split_domain(w, start, &list, &g) != 0) return -1;
    gco_data* slots = w.slots;
    MadeFace mf;
    mf.side = w.side[static_cast<std::size_t>(start)];
    // A face slot (but for the first face, which keeps the old one) and its surface's.
    if (*w.count + (w.made.empty() ? 1 : 2) > w.limit) {
        w.no_room = true;
        return -1;
    }
    // The first face keeps the old id, so edges that name the old face stay right for it. Later
    // faces reserve a slot here, which stays without an object until the whole split has
    // succeeded.
    mf.id = w.made.empty() ? w.face_id : (*w.count)++;
    int32_t surface = 0;
    if (make_split_face_surface(mf.side, w.d, w.x, slots, w.count, w.old->surfid, &surface, mf.range_start) != 0)
        return -1;
    if (slots[w.old->surfid].attributes) {
        slots[surface].attributes = copy_attributes(&slots[w.old->surfid].attributes);
        // Deletes row after row until the search finds none, since the key may occur more than
        // once. The loop also ends when a delete fails, as the same row would be found again
        // forever.
        for (int index; (index = find_int_attribute_row(slots, surface, kPdegenKey, 6)) >= 0;)
            if (delete_attribute(slots, surface, index) != 0) break;
    }
    // One entry for each old one and one for each jump along the line: three old entries with one
    // cut need room for four.
    const int32_t room = static_cast<int32_t>(list.size()) + g;
    gco_face* face = create_face(2100, static_cast<int>(w.old->solid), static_cast<int>(surface), 1,
                                 static_cast<int>(room), static_cast<int>(w.old->dirn));
    if (!face) return -1;
    // Until the face is whole its count covers every entry, so that a failure
    // part way frees the curves already made (free_face frees those of the
    // counted entries).
    face->nedges[0] = room;
    mf.face = face;
    w.made.push_back(mf);  // owned by the work from here on
    const int32_t L = static_cast<int32_t>(list.size());
    // An entry without an edge has no vertex to offer. The search then goes on forwards round the
    // loop (backwards in end_vertex_at) to the nearest entry that has one, so that a line edge
    // next to such an entry still gets its vertices.
    auto start_vertex_at = [&](int32_t pos) {
        for (int32_t step = 0; step < L; ++step) {
            const int32_t e = list[static_cast<std::size_t>((pos + step) % L)];
            const int32_t v = entry_vertex(slots, w.old, e, 0);
            if (v > 0) return v;
        }
        return 0;
    };
    auto end_vertex_at = [&](int32_t pos) {
        for (int32_t step = 0; step < L; ++step) {
            const int32_t e = list[static_cast<std::size_t>((pos - step + L) % L)];
            const int32_t v = entry_vertex(slots, w.old, e, 1);
            if (v > 0) return v;
        }
        return 0;
    };
    int32_t idx = 0;
    for (int32_t pos = 0; pos < L; ++pos) {
        const int32_t e = list[static_cast<std::size_t>(pos)];
        if (w.old->curvelist[e]) {
            face->curvelist[idx] = copy_pcurve(&w.old->curvelist[e]);
            if (!face->curvelist[idx]) {
                log_error("Error - Out of Memory in Assemble Split Domain\n");
                return -1;
            }
        }
        face->edgeptr[idx] = w.old->edgeptr[e];
        face->direction[idx] = w.old->direction[e];
        const int32_t J = w.old->edgeptr[e];
        if (J > 0 && slot_entity_type(slots, J) == 24) {
            auto* edge = static_cast<gco_edge*>(slots[J].entity);
            for (int k = 0; k < 2; ++k)
                if (edge->faceid[k] == w.face_id) edge->faceid[k] = mf.id;
        }
        ++idx;
        if (ends_end(w, e) == 1) {
            // The line edge runs from the end of e to the start of the next entry. The index
            // wraps, so a cut at the end of the last entry is joined to the first one and the loop
            // closes.
            const int32_t f = list[static_cast<std::size_t>((pos + 1) % L)];
            const int32_t a = end_vertex_at(pos), b = start_vertex_at((pos + 1) % L);
            if (add_split_line_edge(w, w.curveuv[static_cast<std::size_t>(2 * e + 1)],
                                    w.curveuv[static_cast<std::size_t>(2 * f)], a, b, face, &idx, mf.id) != 0)
                return -1;
        }
    }
    face->nedges[0] = idx;
    return 0;
}

// Takes a loop the line did not cut, finds the new face on its side whose outer loop surrounds it,
// and adds it there as a further loop. It needs the new faces' outer loops to be finished and
// their curves still in the old parameters.
int assemble_internal_domain(SplitWork& w, int32_t j) {
    std::vector<int32_t> loop;
    int32_t c = j;
    bool closed = false;
    for (int32_t step = 0; step < w.n; ++step) {
        if (ends_end(w, c) == 1 || ends_start(w, c) == 1) {
            log_error("Error tracing internal domain - split edge found\n");
            return -1;
        }
        loop.push_back(c);
        ++w.use[static_cast<std::size_t>(c)];
        const int32_t next = -ends_end(w, c);
        if (next == j) {
            closed = true;
            break;
        }
        if (next < 0 || next >= w.n) break;
        c = next;
    }
    if (!closed) {
        log_error("Error in close of internal domain for split face\n");
        return -1;
    }
    double t0[2] = {0, 0};
    if (!w.old->curvelist[j]) {
        log_error("Error in close of internal domain for split face\n");
        return -1;
    }
    // One point stands for the whole loop: a loop that was not cut and does not cross the outer
    // one lies inside it as a whole or not at all.
    curve_point(w.old->curvelist[j], 0, t0);
    log_debug("In assemble_internal_domain\n");
    bool taken = false;
    const double pi = 3.14159265358979323846;
    for (std::size_t k = 0; k < w.made.size(); ++k) {
        MadeFace& mf = w.made[k];
        if (mf.side != w.side[static_cast<std::size_t>(j)]) continue;
        gco_face* f = mf.face;
        // Sums the angle under which the outer loop's control points are seen from the test point.
        // A loop round the point gives about 2 pi or -2 pi, one that passes it by gives about 0,
        // and pi divides the two cases.
        double sum = 0.0, prev = 0.0;
        bool first = true;
        for (int32_t e = 0; e < f->nedges[0]; ++e) {
            const gco_pcurve* cv = f->curvelist[e];
            if (!cv || !cv->points) continue;
            // The first point of each later curve is skipped, as it repeats the end of the curve
            // before it.
            for (int32_t i = first ? 0 : 1; i < cv->npoints; ++i) {
                const double a = std::atan2(cv->points[4 * i + 1] + cv->origin[1] - t0[1],
                                            cv->points[4 * i] + cv->origin[0] - t0[0]);
                if (first) {
                    prev = a;
                    first = false;
                    continue;
                }
                double da = a - prev;
                if (std::fabs(std::fabs(da) - pi) <= 3e-6) log_debug("Found angle close to pi\n");
                // atan2 jumps by 2 pi at the negative axis, so a step is brought back to the short
                // way round: from 3.0 to -3.0 the difference is -6.0, which becomes 0.283. Steps
                // within 3e-6 of pi keep their sign, since neither way is shorter there.
                if (da > pi + 3e-6) da -= 2 * pi;
                else if (da < -pi - 3e-6) da += 2 * pi;
                sum += da;
                prev = a;
            }
        }
        log_debug("Face %d Sum is %f \n", mf.id, sum);
        if (std::fabs(sum) < 0.01) {
            if (run_options.debug_level > 0) print_face(f);
            log_debug("u0 is %f  v0 is %f \n", t0[0], t0[1]);
        }
        // A loop run either way round the test point holds it.
        if (!(std::fabs(sum) > pi)) continue;
        int32_t total = 0;
        for (int32_t l = 0; l < f->ndom; ++l) total += f->nedges[l];
        const int32_t L = static_cast<int32_t>(loop.size());
        // The loop goes into a new object with one more loop and L more entries, which then
        // replaces the made face. The existing loops are copied first and keep their indices, so
        // loop 0 stays the outer one that the angle test reads.
        gco_face* g = create_face(2100, static_cast<int>(f->solid), static_cast<int>(f->surfid),
                                  static_cast<int>(f->ndom + 1), static_cast<int>(total + L),
                                  static_cast<int>(f->dirn));
        if (!g) {
            log_error("Error - Out of Memory in Assemble Internal Domain\n");
            return -1;
        }
        for (int32_t l = 0; l < f->ndom; ++l) g->nedges[l] = f->nedges[l];
        g->nedges[f->ndom] = L;
        for (int32_t e = 0; e < total; ++e) {
            g->edgeptr[e] = f->edgeptr[e];
            g->direction[e] = f->direction[e];
            g->curvelist[e] = f->curvelist[e];
            // The curve now belongs to g. Without this, free_face on the old object would free
            // curves that g still uses.
            f->curvelist[e] = nullptr;
        }
        for (int32_t i = 0; i < L; ++i) {
            const int32_t e = loop[static_cast<std::size_t>(i)];
            if (w.old->curvelist[e]) {
                g->curvelist[total + i] = copy_pcurve(&w.old->curvelist[e]);
                if (!g->curvelist[total + i]) {
                    log_error("Error - Out of Memory in Assemble Internal Domain\n");
                    // Give the made face's curves back before freeing the new object.
                    for (int32_t q = 0; q < total; ++q) {
                        f->curvelist[q] = g->curvelist[q];
                        g->curvelist[q] = nullptr;
                    }
                    free_face(&g);
                    return -1;
                }
            }
            g->edgeptr[total + i] = w.old->edgeptr[e];
            g->direction[total + i] = w.old->direction[e];
            const int32_t J = w.old->edgeptr[e];
            // The first made face has the old id, so its edges need no change. For the others one
            // place is changed per entry, so a seam edge met twice in this loop has first
            // faceid[0] and then faceid[1] moved.
            if (k > 0 && J > 0 && slot_entity_type(w.slots, J) == 24) {
                auto* edge = static_cast<gco_edge*>(w.slots[J].entity);
                if (edge->faceid[0] == w.face_id) edge->faceid[0] = mf.id;
                else if (edge->faceid[1] == w.face_id) edge->faceid[1] = mf.id;
            }
        }
        free_face(&mf.face);
        mf.face = g;
        taken = true;
    }
    if (!taken) {
        // The loop would be lost with the old face: the split fails instead.
        log_error("Error in locating split face external domain for internal domain\n");
        return -1;
    }
    return 0;
}

// Makes the faces in a fixed order: cut loops first, then the uncut loops, which need finished
// faces to go into, then the shift into the new surfaces' parameters, and last the exchange of the
// objects in the slots. The steps that can fail come before the exchange, so the caller can still
// undo them.
int create_split_faces(SplitWork& w, int32_t* added, int32_t** added_ids) {
    auto has_cut = [&](int32_t k) { return ends_start(w, k) == 1 || ends_end(w, k) == 1; };
    // Prefers a cut entry below the line as the first start, so that the face that keeps the old
    // id lies on side 1 whenever there is such an entry.
    int32_t start = -1;
    for (int32_t k = 0; k < w.n && start < 0; ++k)
        if (has_cut(k) && w.side[static_cast<std::size_t>(k)] == 1) start = k;
    for (int32_t k = 0; k < w.n && start < 0; ++k)
        if (has_cut(k)) start = k;
    while (start >= 0 && static_cast<int32_t>(w.made.size()) < 2 * w.n) {
        if (assemble_split_domain(w, start) != 0) return -1;
        start = -1;
        for (int32_t k = 0; k < w.n && start < 0; ++k)
            if (w.use[static_cast<std::size_t>(k)] == 0 && has_cut(k)) start = k;
    }
    // What is still unused belongs to loops without a cut. Each call marks a whole loop as used,
    // so later entries of that loop are passed over.
    for (int32_t k = 0; k < w.n; ++k)
        if (w.use[static_cast<std::size_t>(k)] == 0 && assemble_internal_domain(w, k) != 0) return -1;
    gco_data* slots = w.slots;
    // For this surface type the curves are moved to count from the start of the new range in
    // direction d: with a start of 0.4, a coordinate of 0.7 becomes 0.3. This has to follow the
    // angle tests and the matching of line edges, which compare old parameters. Samples would no
    // longer fit the moved points and are freed.
    if (slot_entity_type(slots, w.old->surfid) == 7) {
        const int c = w.d - 1;
        for (auto& mf : w.made) {
            int32_t total = 0;
            for (int32_t l = 0; l < mf.face->ndom; ++l) total += mf.face->nedges[l];
            for (int32_t e = 0; e < total; ++e) {
                gco_pcurve* cv = mf.face->curvelist[e];
                if (!cv || !cv->points) continue;
                for (int32_t i = 0; i < cv->npoints; ++i) cv->points[4 * i + c] -= mf.range_start[c];
                if (cv->samples) free_pcurve_data(&cv->samples);
            }
        }
    }
    // The whole split has succeeded: the made faces go into their slots.
    const int32_t old_surface = w.old->surfid;
    const int layer = slots[w.face_id].header ? slots[w.face_id].header->layer_number : 0;
    const int32_t he = slots[w.face_id].he_id >= 0 ? slots[w.face_id].he_id : slots[old_surface].he_id;
    int32_t* ids = nullptr;
    if (w.made.size() > 1) {
        // The array and the headers are obtained before any object changes place, as these are the
        // last steps that can fail. With a single made face there is nothing to list and
        // *added_ids stays null; otherwise the array passes to the caller.
        ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (w.made.size() - 1)));
        if (!ids) return -1;
        for (std::size_t k = 1; k < w.made.size(); ++k) {
            gco_data& s = slots[w.made[k].id];
            s.header = create_entity_header(600, 25, layer, 'm', 'y', 'y', 'g');
            if (!s.header) {
                std::free(ids);
                return -1;
            }
            if (slots[w.face_id].attributes) s.attributes = copy_attributes(&slots[w.face_id].attributes);
            s.he_id = he;
            s.tg_id = 0;
        }
    }
    for (std::size_t k = 1; k < w.made.size(); ++k) {
        // The slot owns the object from here on, so the pointer in the work is cleared.
        slots[w.made[k].id].entity = w.made[k].face;
        w.made[k].face = nullptr;
        ids[k - 1] = w.made[k].id;
    }
    // Each made face has its own trimmed surface, so the old one is released and its slot marked
    // as unused. The old face object goes next, and must be freed before its slot takes the first
    // made face, or the pointer to it would be lost.
    free_gco_entity(slots, old_surface);
    slots[old_surface].he_id = -1;
    slots[old_surface].tg_id = -999;
    if (slots[old_surface].header) slots[old_surface].header->entity_type = 0;
    auto* old = static_cast<gco_face*>(slots[w.face_id].entity);
    free_face(&old);
    slots[w.face_id].entity = w.made[0].face;
    w.made[0].face = nullptr;
    w.old = nullptr;
    *added = static_cast<int32_t>(w.made.size()) - 1;
    *added_ids = ids;
    return 0;
}

}  // namespace

// Finds the side of the line on which a curve lies from its control points: 1 below, 2 above.
// Points within the tolerance of x decide nothing; the first one outside does, and a later one on
// the opposite side gives -1. With x = 5 and tolerance 0.01, the values 5.0, 4.2, 5.005 give side
// 1, while 4.2, 6.0 fail.
int classify_edge_side_of_iso(const gco_pcurve* curve, int32_t d, double x, double tolerance, int32_t* side,
                              int32_t* on_line) {
    if (!curve || !curve->points || curve->npoints < 1 || !side || !on_line) return -1;
    const int c = d - 1;
    const double lower = x - tolerance, upper = x + tolerance;
    auto coord = [&](int32_t i) { return curve->points[4 * i + c] + curve->origin[c]; };
    const double f = coord(0);
    int state = f < lower ? 0 : (f > upper ? 2 : 1);
    for (int32_t i = 1; i < curve->npoints; ++i) {
        const double v = coord(i);
        if (v < lower) {
            if (state == 2) return -1;
            state = 0;
        } else if (v > upper) {
            if (state == 0) return -1;
            state = 2;
        }
    }
    if (state == 1) {
        *on_line = 1;
        // A curve that lies on the line has no side of its own, so its direction decides, with the
        // face taken to lie on the left of its loop. Running up in v along u = x puts the face at
        // smaller u (side 1); running up in u along v = x puts it at larger v (side 2).
        double a[2], b[2];
        curve_point(curve, 0, a);
        curve_point(curve, 1, b);
        if (d == 1) *side = b[1] > a[1] ? 1 : 2;
        else *side = b[0] > a[0] ? 2 : 1;
    } else {
        *on_line = 0;
        *side = state == 0 ? 1 : 2;
    }
    return 0;
}

// From a cut end at y, finds the nearest entry of the same side that starts on the line, looking
// in the direction that keeps the new face on the left. For d = 1 and side 1 that is upwards: from
// y = 2 with starts at 1, 3 and 7, the gaps are -1, 1 and 5, and the start at 3 is taken.
int next_edge_along_split_line(double y, int32_t side, const std::vector<int32_t>& curvends,
                               const std::vector<double>& curveuv, const std::vector<int32_t>& sides, int32_t n,
                               int32_t d, int32_t* entry) {
    const double sigma = (side == 1 && d == 1) || (side == 2 && d == 2) ? 1.0 : -1.0;
    int32_t best = -1;
    double best_gap = 1000000.0;
    for (int32_t k = 0; k < n; ++k) {
        if (sides[static_cast<std::size_t>(k)] != side || curvends[static_cast<std::size_t>(2 * k)] != 1) continue;
        const double gap = (curveuv[static_cast<std::size_t>(2 * k)] - y) * sigma;
        // A start at y itself has gap 0 and is not taken, so a line edge has a length above zero.
        if (gap > 0 && gap < best_gap) {
            best_gap = gap;
            best = k;
        }
    }
    if (best < 0) return -1;
    *entry = best;
    return 0;
}

// Splits a face whose entries have already been cut at the line: gives each entry a side, links
// the entries or marks their ends as cut, then has the new faces assembled. Returns 0 with *added
// and the new ids, or 0 with *added 0 when no cut was found. On failure the block is put back and
// the result is -1 or kSplitNoSlotRoom.
int sort_iso_split_face_edges(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit, int32_t d,
                              double x, double t, int32_t* added, int32_t** added_ids) {
    if (added) *added = 0;
    if (added_ids) *added_ids = nullptr;
    gco_face* f = split_face_at(slots, face_id);
    if (!f || !entity_count || !added || !added_ids || (d != 1 && d != 2)) return -1;
    SplitWork w{slots, face_id, f, entity_count, limit, false, 0, d, x, {}, {}, {}, {}, {}, {}};
    for (int32_t l = 0; l < f->ndom; ++l) w.n += f->nedges[l];
    const int32_t N = w.n;
    w.side.assign(static_cast<std::size_t>(N), 0);
    w.use.assign(static_cast<std::size_t>(N), 0);
    w.curvends.assign(static_cast<std::size_t>(2 * N), kUnset);
    w.curveuv.assign(static_cast<std::size_t>(2 * N), -10000.0);
    for (int32_t k = 0; k < N; ++k) {
        int32_t on_line = 0;
        double tol = t;
        int status = -1;
        // A curve that strays slightly over the line fails at a tight tolerance, so up to five are
        // tried, each ten times wider: t = 1e-6 goes up to 1e-2. The first that succeeds is kept.
        // A missing curve fails at each of them, so past this loop every entry has a curve with
        // points.
        for (int attempt = 0; attempt < 5 && status != 0; ++attempt, tol *= 10)
            status = classify_edge_side_of_iso(f->curvelist[k], d, x, tol, &w.side[static_cast<std::size_t>(k)],
                                               &on_line);
        if (status != 0) {
            log_error("Error in face identification for edges\n");
            return -1;
        }
    }
    // c is the index of the coordinate the line fixes and o that of the one running along it: 0
    // and 1 for d = 1, 1 and 0 for d = 2.
    const int c = d - 1, o = 2 - d;
    bool failed = false, cut = false;
    int32_t base = 0;
    for (int32_t l = 0; l < f->ndom; ++l) {
        const int32_t n = f->nedges[l];
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = base + i, prev = base + (i + n - 1) % n;
            // Neighbours on the same side stay joined, and the link is stored in both directions.
            // A change of side is a cut, and there both curves must end on the line. That is
            // tested with the caller's t, not with a tolerance widened above.
            if (w.side[static_cast<std::size_t>(k)] == w.side[static_cast<std::size_t>(prev)]) {
                ends_start(w, k) = -prev;
                ends_end(w, prev) = -k;
                continue;
            }
            double ks[2], pe[2];
            curve_point(f->curvelist[k], 0, ks);
            curve_point(f->curvelist[prev], 1, pe);
            if (!(std::fabs(ks[c] - x) <= t) || !(std::fabs(pe[c] - x) <= t)) {
                log_error("Error in sort of iso split face edges\n");
                failed = true;
                continue;
            }
            cut = true;
            ends_start(w, k) = 1;
            ends_end(w, prev) = 1;
            w.curveuv[static_cast<std::size_t>(2 * k)] = ks[o];
            w.curveuv[static_cast<std::size_t>(2 * prev + 1)] = pe[o];
        }
        base += n;
    }
    if (!cut) return 0;
    if (failed) return -1;

    // Everything the assembly changes in place is kept, so that a failure
    // leaves the face as it was.
    SlotSnapshot snapshot;
    // The assembly writes new face ids into the old edges and adds line edges to their vertices,
    // so both are kept. The old face needs no copy, as it is replaced after the last step that can
    // fail.
    for (int32_t k = 0; k < N; ++k) {
        const int32_t J = f->edgeptr[k];
        if (J <= 0 || slot_entity_type(slots, J) != 24) continue;
        const auto* edge = static_cast<const gco_edge*>(slots[J].entity);
        if (!snapshot.keep(slots, J) || !snapshot.keep(slots, edge->vertid[0]) ||
            !snapshot.keep(slots, edge->vertid[1])) {
            log_error("Error in sort of iso split face edges\n");
            return -1;
        }
    }
    const int32_t start_count = *entity_count;
    const int status = create_split_faces(w, added, added_ids);
    if (status != 0) {
        // The made faces are not in their slots yet, so clearing the slots would not reach them
        // and they are freed here. Then the changed edges and vertices are put back, and the slots
        // claimed since start_count are emptied and given back.
        for (auto& mf : w.made) free_face(&mf.face);
        snapshot.restore(slots);
        clear_new_slots(slots, start_count, *entity_count);
        *entity_count = start_count;
        *added = 0;
        *added_ids = nullptr;
        // Lack of room has its own result, so that the caller can tell it from a real failure and
        // try again with a larger block.
        return w.no_room ? kSplitNoSlotRoom : -1;
    }
    return 0;
}
