/*
 * Prepares the edge, vertex and face records that gridding one solid needs, then writes them out
 * as attributes. facet_face_grid drives a fixed chain of steps over one face_grid_work record, and
 * a step runs only while the earlier ones gave 0. The topology walk marks entity ids, the fill
 * steps swap those marks for record indices, and later steps link edges, vertices and faces
 * through the indices. Edges are then divided, faces get their grid sizes, and the edge points are
 * made and cured of crossings. The work record owns the working memory, so an early return
 * releases it.
 */
#include "facet/facet_boundary_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/boundary_crossing_repair.h"
#include "facet/chord_counts.h"
#include "geometry/face_topology.h"
#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "facet/grid_edge_points.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/model_extents.h"
#include "geometry/pcurve_edit.h"

namespace {

constexpr int32_t kUnmarked = -10;   // an id that is no edge or vertex of the solid's faces
// Both marks are negative so that they cannot collide with the record indices, from 0 up, that
// later replace them in face_grid_work::marks.
constexpr int32_t kEdgeMark = -1;
constexpr int32_t kVertexMark = -2;
constexpr double kGapSquared = 1e-4;   // squared (u, v) gap between consecutive curves worth a look

// g_max_uv counts only while this is true; forget_max_face_uv_limit clears just this flag and
// leaves the old value behind.
bool g_max_uv_read = false;
int g_max_uv = 0;

// The type test comes before the cast, and callers take nullptr as the sign of a broken link. T
// and type must name the same kind of object, since nothing checks one against the other.
template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// Length of the flat arrays edgeptr, direction and curvelist, which run through the loops one
// after another: nedges {4, 0, 2} gives 6. A face lacking one of these arrays, or nedges, has no
// entries, so a non-zero result also tells callers that the arrays exist.
int64_t loop_entries(const gco_face* f) {
    int64_t total = 0;
    if (!f->edgeptr || !f->direction || !f->curvelist) return 0;
    for (int32_t d = 0; d < f->ndom && f->nedges; ++d) total += f->nedges[d] > 0 ? f->nedges[d] : 0;
    return total;
}

// The (u, v) of the start (end 0) or end (end 1) of a pcurve: its first or
// last control point plus its origin.
bool pcurve_uv_end(const gco_pcurve* c, int end, double uv[2]) {
    if (!c || !c->points || c->npoints < 1) return false;
    // Control points take four doubles each, so with npoints 3 the last one starts at index 8.
    const double* p = c->points + (end == 0 ? 0 : 4 * static_cast<size_t>(c->npoints - 1));
    uv[0] = p[0] + c->origin[0];
    uv[1] = p[1] + c->origin[1];
    return true;
}

// The work of one call.
struct face_grid_work {
    gco_data* slots = nullptr;
    int solid_id = -1;
    const gco_brep* solid = nullptr;
    // An entry changes meaning as the steps run: first kUnmarked, then kEdgeMark or kVertexMark,
    // at last the index of the entity's record. Faces go straight from kUnmarked to their block
    // index. The steps therefore depend on the order in which facet_face_grid calls them.
    std::vector<int32_t> marks;   // classification by GCO id
    int num_faces = 0, num_edges = 0, num_vertices = 0;
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    facet_vertex_record* vertices = nullptr;
    int32_t* edge_ids = nullptr;
    int largest = 1;
    int64_t sum_counts = 0;
    facet_point_store store{};
    // Set only once init_facet_point_store has succeeded and cleared when the store is freed, so
    // the destructor does not free it a second time.
    bool store_made = false;

    // Ids outside the table read as kUnmarked, so callers may pass links that lead out of the
    // solid. The result is a record index only when it is 0 or more.
    int32_t mark(int id) const {
        return id >= 0 && id < static_cast<int>(marks.size()) ? marks[static_cast<size_t>(id)] : kUnmarked;
    }
    // Relies on calloc having zeroed the records: those not yet filled hold null pointers, which
    // free ignores. Resetting vertices turns the later call from the destructor into a no-op.
    void free_vertices() {
        if (vertices) {
            for (int i = 0; i < num_vertices; ++i) {
                std::free(vertices[i].edge_index);
                std::free(vertices[i].edge_end);
            }
        }
        std::free(vertices);
        vertices = nullptr;
    }
    ~face_grid_work() {
        if (store_made) free_facet_point_store(&store);
        free_vertices();
        free_ogl_fsurfs(blocks, edges, num_faces, num_edges);
        std::free(edge_ids);
    }
};

// Returns -1 so that a caller can log and fail in one statement.
int not_linked(int solid_id, const char* what, int id) {
    log_error("Error - solid %d cannot be facetted: %s %d\n", solid_id, what, id);
    return -1;
}

// Follows the solid's faces to their edges and vertices, checks the type of each entity and marks
// the edge and vertex ids. The totals are taken from the marks afterwards, so an edge shared by
// two faces counts once. Later steps cast these entities without testing them again.
int classify_solid_topology(face_grid_work& w, int num_ents) {
    const int max_id = max_solid_entity_id(w.slots, num_ents, w.solid_id);
    if (max_id < 0) return not_linked(w.solid_id, "its topology cannot be walked from solid", w.solid_id);
    w.marks.assign(static_cast<size_t>(max_id) + 1, kUnmarked);
    // Summed in 64 bits, so the limit test sees the real total before it is narrowed to int.
    int64_t faces = 0;
    for (int32_t s = 0; s < w.solid->nshells; ++s) faces += w.solid->nfaces[s];
    if (faces > INT32_MAX / 4) return not_linked(w.solid_id, "too many faces", static_cast<int>(faces));
    w.num_faces = static_cast<int>(faces);
    for (int i = 0; i < w.num_faces; ++i) {
        const int fid = w.solid->faceid[i];
        const gco_face* f = object_of<gco_face>(w.slots, fid, GCO_FACE);
        if (!f) return not_linked(w.solid_id, "this is not a face:", fid);
        const int64_t n = loop_entries(f);
        for (int64_t j = 0; j < n; ++j) {
            const int eid = f->edgeptr[j];
            // A loop entry without a positive id has no edge; it gets no mark here, and
            // fill_facet_surface_blocks drops it as well.
            if (eid <= 0) continue;
            const gco_edge* e = object_of<gco_edge>(w.slots, eid, GCO_EDGE);
            // The comparison with max_id keeps the writes below inside marks, which has max_id + 1
            // entries.
            if (!e || eid > max_id) return not_linked(w.solid_id, "this is not an edge:", eid);
            for (int k = 0; k < 2; ++k) {
                const int vid = e->vertid[k];
                if (!object_of<gco_vertex>(w.slots, vid, GCO_VERTEX) || vid > max_id)
                    return not_linked(w.solid_id, "this is not a vertex:", vid);
                w.marks[static_cast<size_t>(vid)] = kVertexMark;
            }
            w.marks[static_cast<size_t>(eid)] = kEdgeMark;
        }
    }
    for (int32_t m : w.marks) {
        if (m == kEdgeMark) ++w.num_edges;
        if (m == kVertexMark) ++w.num_vertices;
    }
    return 0;
}

int allocate_records(face_grid_work& w) {
    // Asking for at least one record keeps a zero count from yielding a null pointer that would
    // read as a failure. The zero fill matters too, because cleanup may meet records that were
    // never filled.
    w.edges = static_cast<facet_edge_record*>(std::calloc(static_cast<size_t>(std::max(w.num_edges, 1)), sizeof(facet_edge_record)));
    w.vertices = static_cast<facet_vertex_record*>(
        std::calloc(static_cast<size_t>(std::max(w.num_vertices, 1)), sizeof(facet_vertex_record)));
    w.blocks = static_cast<facet_surface_block*>(
        std::calloc(static_cast<size_t>(std::max(w.num_faces, 1)), sizeof(facet_surface_block)));
    if (!w.edges || !w.vertices || !w.blocks) {
        log_error("OGL fsurf initialisation - memory allocation failure\n");
        return -1;
    }
    w.edge_ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(std::max(w.num_edges, 1))));
    if (!w.edge_ids) {
        log_error("OGL fsurf initialisation - memory allocation failure\n");
        return -1;
    }
    // Ids are gathered in ascending order, which fixes the record order: edges 12, 7 and 30 give
    // {7, 12, 30}, and edge 12 becomes record 1. From here on edge_ids[n] and edges[n] describe
    // the same edge.
    int n = 0;
    for (size_t id = 0; id < w.marks.size(); ++id) {
        if (w.marks[id] == kEdgeMark) w.edge_ids[n++] = static_cast<int32_t>(id);
    }
    return 0;
}

// Copies each edge's links into its record and finds where its faces use it. edge_data_3 and
// edge_data_4 get the position in the loop arrays of the first and second face, or -1 when that
// face does not list the edge. vertid still holds GCO ids here; the vertex step turns them into
// record indices.
int fill_facet_edge_records(face_grid_work& w) {
    for (int n = 0; n < w.num_edges; ++n) {
        const int id = w.edge_ids[n];
        const gco_edge* e = static_cast<const gco_edge*>(w.slots[id].entity);
        facet_edge_record& r = w.edges[n];
        r.curvid = e->curvid;
        w.marks[static_cast<size_t>(id)] = n;
        r.faceid[0] = r.faceid[1] = -1;
        r.face_block[0] = r.face_block[1] = -1;
        r.edge_data_3 = r.edge_data_4 = -1;
        // The record has two sides, so faces beyond the second are ignored and a negative count
        // reads as none.
        const int nface = std::min(std::max(e->nface, 0), 2);
        for (int l = 0; l < nface; ++l) {
            const int fid = e->faceid[l];
            const gco_face* f = fid > 0 ? object_of<gco_face>(w.slots, fid, GCO_FACE) : nullptr;
            if (!f) {
                log_error("Error in face linkage for edge id %d - face not defined", id);
                if (w.slots[id].he_id >= 0) log_continue(" - %d %d\n", w.slots[id].he_id, id);
                else log_continue(" \n");
                return -1;
            }
            r.faceid[l] = fid;
            // A seam that the face uses twice gets the entry of its second use
            // on its second side, so that each use has its own (u, v).
            const int32_t after = l == 1 && fid == r.faceid[0] ? r.edge_data_3 : -1;
            int32_t pos = -1;
            const int64_t total = loop_entries(f);
            // With edgeptr {12, 30, 12, 31} and edge 12 a seam of that face, side 0 finds position
            // 0; side 1 starts looking at 1 and finds 2.
            for (int64_t j = after + 1; j < total && pos < 0; ++j) {
                if (f->edgeptr[j] == id) pos = static_cast<int32_t>(j);
            }
            // The edge names the face twice but the face lists it once, so both sides share that
            // entry.
            if (pos < 0 && after >= 0) pos = after;
            (l == 0 ? r.edge_data_3 : r.edge_data_4) = pos;
        }
        r.vertid[0] = e->vertid[0];
        r.vertid[1] = e->vertid[1];
    }
    return 0;
}

// Builds a record per marked vertex in ascending id order and swaps the vertex ids in the edge
// records for record indices. The edge marks must already be record indices, because edge_index
// takes them as they are; an edge that is on none of the solid's faces is stored as kUnmarked.
void fill_facet_vertex_records(face_grid_work& w) {
    int n = 0;
    for (size_t id = 0; id < w.marks.size(); ++id) {
        if (w.marks[id] != kVertexMark) continue;
        const gco_vertex* v = static_cast<const gco_vertex*>(w.slots[id].entity);
        facet_vertex_record& r = w.vertices[n];
        r.point = w.slots[id].he_id;
        for (int k = 0; k < 3; ++k) r.org[k] = v->org[k];
        const int count = v->edgelist ? std::max(v->ncurves, 0) : 0;
        r.edge_index = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(std::max(count, 1))));
        r.edge_end = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(std::max(count, 1))));
        // Unless both arrays were had the count is 0, so no later loop reads a null one.
        r.ncurves = r.edge_index && r.edge_end ? count : 0;
        for (int j = 0; j < r.ncurves; ++j) {
            const int eid = v->edgelist[j];
            const int32_t m = w.mark(eid);
            r.edge_index[j] = m;
            const gco_edge* e = object_of<gco_edge>(w.slots, eid, GCO_EDGE);
            const bool at0 = e && e->vertid[0] == static_cast<int32_t>(id);
            const bool at1 = e && e->vertid[1] == static_cast<int32_t>(id);
            // An edge closed on this vertex matches at both ends and gets end 0. Its end 1 keeps
            // the GCO id until repair_edge_vertex_links converts it.
            r.edge_end[j] = !at0 && at1 ? 1 : 0;
            // An edge that does not end at this vertex keeps its own ends.
            if (m >= 0 && m < w.num_edges && (at0 || at1)) w.edges[m].vertid[r.edge_end[j]] = n;
        }
        w.marks[id] = n++;
    }
}

// Converts edge ends that the vertex step left as GCO ids, as when a vertex does not list its
// edge. If an edge ends at vertex 40 and the mark of 40 is 2, vertid becomes 2, and vertex record
// 2 gains the edge if it lacked it. An end for which no record can be found fails the solid.
int repair_edge_vertex_links(face_grid_work& w) {
    for (int i = 0; i < w.num_edges; ++i) {
        facet_edge_record& r = w.edges[i];
        const gco_face* f = object_of<gco_face>(w.slots, r.faceid[0], GCO_FACE);
        // The edge is reached again through its first face; one without an entry there is left as
        // it stands.
        if (!f || r.edge_data_3 < 0 || r.edge_data_3 >= loop_entries(f)) continue;
        const gco_edge* e = object_of<gco_edge>(w.slots, f->edgeptr[r.edge_data_3], GCO_EDGE);
        if (!e || e->curvid != r.curvid) continue;
        for (int k = 0; k < 2; ++k) {
            const int vid = e->vertid[k];
            if (r.vertid[k] != vid) continue;   // a vertex listed the edge
            const int he = w.slots[vid].he_id;
            // A small GCO id can equal a record index. When the record at that index carries this
            // vertex's he_id, the link is taken as already converted.
            if (vid >= 0 && vid < w.num_vertices && w.vertices[vid].point == he) continue;
            int idx = w.mark(vid);
            // Without a usable mark, the first record with the same he_id is taken instead.
            if (idx < 0 || idx >= w.num_vertices) {
                idx = -1;
                for (int j = 0; j < w.num_vertices && idx < 0; ++j) {
                    if (w.vertices[j].point == he) idx = j;
                }
            }
            if (idx < 0) {
                const gco_vertex* v = object_of<gco_vertex>(w.slots, vid, GCO_VERTEX);
                log_info("Topology for brep id %d incorrectly defined\n", v ? v->solid : -1);
                log_info("Links between edges and vertices not set and cannot be repaired\n");
                return -1;
            }
            r.vertid[k] = idx;
            facet_vertex_record& vr = w.vertices[idx];
            bool listed = false;
            for (int j = 0; j < vr.ncurves && !listed; ++j) listed = vr.edge_index[j] == i;
            // A closed edge is usually listed through its end 0 already; then only vertid changes
            // and no second entry is added.
            if (listed) continue;
            auto* ei = static_cast<int32_t*>(std::realloc(vr.edge_index, sizeof(int32_t) * static_cast<size_t>(vr.ncurves + 1)));
            // Stored at once, because a successful realloc has released the old array. If the
            // second realloc fails, the record still holds pointers that free_vertices can free.
            if (ei) vr.edge_index = ei;
            auto* ee = static_cast<int32_t*>(std::realloc(vr.edge_end, sizeof(int32_t) * static_cast<size_t>(vr.ncurves + 1)));
            if (ee) vr.edge_end = ee;
            if (!ei || !ee) {
                log_error("OGL fsurf initialisation - memory allocation failure\n");
                return -1;
            }
            vr.edge_index[vr.ncurves] = i;
            vr.edge_end[vr.ncurves] = k;
            ++vr.ncurves;
        }
    }
    return 0;
}

// Warns where consecutive (u, v) curves of a loop leave a gap that is large
// against their lengths.
void check_loop_continuity(gco_data* slots, int face_id, const gco_face* f) {
    if (loop_entries(f) == 0) return;
    int64_t at = 0;
    for (int32_t d = 0; d < f->ndom; ++d) {
        for (int32_t k = 0; k < f->nedges[d]; ++k, ++at) {
            // The entry before k 0 belongs to the preceding loop, so there is no join to test; at
            // still advances in the loop header.
            if (k == 0) continue;
            gco_pcurve* prev = f->curvelist[at - 1];
            gco_pcurve* cur = f->curvelist[at];
            double a[2], b[2];
            if (!pcurve_uv_end(prev, 1, a) || !pcurve_uv_end(cur, 0, b)) continue;
            // The gap stays squared: ends 0.02 apart give 0.0004, while kGapSquared corresponds to
            // a distance of 0.01.
            const double gap = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
            if (!(gap > kGapSquared)) continue;
            double la = 0.0, lb = 0.0;
            const bool known = pcurve_length(prev, &la) == 0 && pcurve_length(cur, &lb) == 0;
            // A tenth of each length is held against the squared gap. At 0.0004, two curves of
            // length 1 pass quietly, while a curve of length 0.003 brings the warning. So does a
            // length that cannot be computed.
            if (known && 0.1 * la > gap && 0.1 * lb > gap) continue;
            log_warn("Warning - face parametric edge curve");
            log_warn(" discontuity - face %s %d edge %d\n", entity_id_label, slots[face_id].he_id, static_cast<int>(at));
            const int surf_he = slot_entity_type(slots, f->surfid) != 0 ? slots[f->surfid].he_id : f->surfid;
            log_warn("Surface %s %d\n", entity_id_label, surf_he);
        }
    }
}

// Fills the face blocks, then the face_block links of the edges. An invalid face does not end the
// loop, so further invalid faces are reported too before the result becomes -1.
int fill_facet_surface_blocks(face_grid_work& w) {
    bool invalid = false;
    for (int i = 0; i < w.num_faces; ++i) {
        const int fid = w.solid->faceid[i];
        const gco_face* f = static_cast<const gco_face*>(w.slots[fid].entity);
        facet_surface_block& b = w.blocks[i];
        if (w.slots[fid].he_id < 0) {
            log_error("Error - this solid contains an invalid face - gco id %d\n", fid);
            invalid = true;
        }
        b.surfid = f->surfid;
        b.surface_type = slot_entity_type(w.slots, f->surfid);
        b.dirn = f->dirn;
        b.ndom = f->nedges && loop_entries(f) > 0 ? std::max(f->ndom, 0) : 0;
        b.nuvals = b.nvvals = 0;
        const int64_t total = loop_entries(f);
        b.nedges = static_cast<int32_t*>(std::calloc(static_cast<size_t>(std::max(b.ndom, 1)), sizeof(int32_t)));
        b.edges = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 2 * static_cast<size_t>(std::max<int64_t>(total, 1))));
        if (!b.nedges || !b.edges) {
            log_error("OGL fsurf initialisation - memory allocation failure\n");
            return -1;
        }
        int64_t kept = 0;
        for (int pass = 0; pass < 2; ++pass) {   // ids first, then record indices behind them
            int64_t at = 0, out = 0;
            for (int32_t d = 0; d < b.ndom; ++d) {
                int32_t count = 0;
                for (int32_t k = 0; k < f->nedges[d]; ++k, ++at) {
                    const int eid = f->edgeptr[at];
                    if (eid <= 0) continue;
                    // With loop entries 7, 0, 9 and edge records 0 and 1, the first pass writes
                    // {7, 9} and sets kept to 2. The second writes the indices behind them, giving
                    // {7, 9, 0, 1}, and nedges counts 2.
                    b.edges[pass == 0 ? out : kept + out] = pass == 0 ? eid : w.mark(eid);
                    ++out;
                    ++count;
                }
                b.nedges[d] = count;
            }
            kept = out;
        }
        check_loop_continuity(w.slots, fid, f);
        w.marks[static_cast<size_t>(fid)] = i;
    }
    if (invalid) log_error("Invalid solid\n");
    // Has to follow the face loop, where a face's mark becomes its block index. A face outside
    // this solid is still unmarked and gives -1.
    for (int i = 0; i < w.num_edges; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int32_t m = w.edges[i].faceid[k] >= 0 ? w.mark(w.edges[i].faceid[k]) : -1;
            w.edges[i].face_block[k] = m >= 0 && m < w.num_faces ? m : -1;
        }
    }
    return invalid ? -1 : 0;
}

// A face whose edge curves or surface net reach beyond chord_tol x
// kToleranceReach cannot be facetted to chord_tol: its edges' chords would be
// measured in rounding noise, their counts growing up to the count limit (a
// million points on one edge), each point placed and projected for nothing.
// -1 with a message naming the face. The box of a face is that of its edge
// curves (conics by their extremes, strings by their points, pcurves by
// their control points) and, on a psurface, of the surface's control points;
// each holds its curve or surface.
int check_face_reach(face_grid_work& w, int num_ents, double chord_tol) {
    for (int i = 0; i < w.num_faces; ++i) {
        const int fid = w.solid->faceid[i];
        const gco_face* f = static_cast<const gco_face*>(w.slots[fid].entity);
        extents_box box;
        reset_extents_box(&box);
        box_add_face(w.slots, num_ents, fid, &box);
        if (const gco_psurface* s = object_of<gco_psurface>(w.slots, f->surfid, GCO_PSURFACE)) box_add_psurface(s, &box);
        // A face that added nothing to the box has no extent to test and passes.
        if (extents_box_is_empty(box) ||
            (within_tolerance_reach(box.min, chord_tol) && within_tolerance_reach(box.max, chord_tol)))
            continue;
        double reach = 0.0;
        // The largest coordinate magnitude, not a distance: corners (-5, 0, 0) and (3, 2, 9) give
        // 9.
        for (int k = 0; k < 3; ++k) reach = std::max({reach, std::fabs(box.min[k]), std::fabs(box.max[k])});
        log_error("Error - face %s %d reaches %g from the origin, too far for the chord tolerance %g;"
                  " solid %d not facetted\n",
                  entity_id_label, w.slots[fid].he_id, reach, chord_tol, w.solid_id);
        return -1;
    }
    return 0;
}

// The least count of chords that keeps the shape of the edge's curve where
// the chord rule gives it fewer than three: a curve smaller than the
// tolerance takes one chord, and a loop of one or two such edges (the rim of
// a cap smaller than the tolerance, two half circles) would bound no area.
// A curve whose middle lies farther from its single chord than a quarter of
// the chord's length (more than about a third of a circle) takes two
// chords; an edge that closes on itself (its ends at one vertex, or its
// chord short against that distance) takes three. The count depends on the
// edge alone, so every face of the edge gets the same points. count when it
// stands, or when the curve's points cannot be had.
int shape_keeping_count(gco_data* slots, const facet_edge_record& r, int count) {
    if (count >= 3) return count;
    double pts[9], params[3];
    // Two chords mean three points, so pts holds start, middle and end in its nine doubles.
    if (edge_chord_points(slots, &r, 2, pts, params) != 0) return count;
    const double* a = pts;
    const double* m = pts + 3;
    const double* b = pts + 6;
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double am[3] = {m[0] - a[0], m[1] - a[1], m[2] - a[2]};
    const double chord = vector_length(ab);
    // The middle's distance from the chord's line (from its start when the
    // chord has no length).
    double off = vector_length(am);
    if (chord > 0.0) {
        // The cross product's length is twice the area of the triangle of the three points;
        // divided by the base, the chord, it gives the height of the middle point.
        const double cross[3] = {ab[1] * am[2] - ab[2] * am[1], ab[2] * am[0] - ab[0] * am[2],
                                 ab[0] * am[1] - ab[1] * am[0]};
        off = vector_length(cross) / chord;
    }
    // A half circle of radius 1 has chord 2 and off 1, above 0.5, and goes on. A quarter circle
    // has chord 1.41 and off 0.29, below 0.35, and keeps its count. So does an edge shrunk to a
    // point, where both are 0.
    if (!std::isfinite(off) || !(off > 0.25 * chord)) return count;
    // A full circle of radius 1 has chord 0 and off 2, so it counts as closed even if its ends lie
    // at two different vertices.
    const bool closed = r.vertid[0] == r.vertid[1] || !(chord > 0.01 * off);
    return std::max(count, closed ? 3 : 2);
}

// Sets npts of each edge, and the values largest and sum_counts from which allocate_edge_lists
// takes its sizes.
int edge_segment_counts(face_grid_work& w, double chord_tol) {
    // The option counts only when it is tighter than the chord tolerance: with chord_tol 0.1, an
    // edgetol of 0.02 is used, while 0.5 or 0 gives 0.01.
    const double edge_tol = run_options.edgetol > 0.0 && run_options.edgetol < chord_tol ? run_options.edgetol : chord_tol / 10.0;
    // A pcurve's count reads the run's chord tolerance: while the edges are
    // counted that is the edge tolerance, as it is for the other curves.
    struct restore_chord_tolerance {
        // Read when restore is constructed, so before the assignment below. The destructor puts
        // the value back on the error return as well.
        double saved = run_options.soltol;
        ~restore_chord_tolerance() { run_options.soltol = saved; }
    } restore;
    run_options.soltol = edge_tol;
    w.largest = 1;
    w.sum_counts = 0;
    for (int i = 0; i < w.num_edges; ++i) {
        facet_edge_record& r = w.edges[i];
        int count = edge_chord_segment_count(w.slots, &r, edge_tol);
        if (count <= 0) {
            const int he = slot_entity_type(w.slots, r.curvid) != 0 ? w.slots[r.curvid].he_id : r.curvid;
            log_error("Error in processing edge curve %s %d to tolerance %f\n", entity_id_label, he, edge_tol);
            return -1;
        }
        // Needs the vertex links settled, because equal vertid values mark a closed edge. npts is
        // one more than the count, as it includes both ends.
        count = shape_keeping_count(w.slots, r, count);
        r.npts = count + 1;
        w.largest = std::max(w.largest, count);
        w.sum_counts += count;
    }
    return 0;
}

int allocate_edge_lists(face_grid_work& w) {
    // Each edge gets room for the longest one: beside an edge of 20 chords, one of 4 has npts 5
    // but alloc_pts 21. uv takes four doubles a point, a (u, v) pair for each of the two sides.
    const size_t room = static_cast<size_t>(w.largest) + 1;
    for (int i = 0; i < w.num_edges; ++i) {
        facet_edge_record& r = w.edges[i];
        r.t = static_cast<double*>(std::malloc(sizeof(double) * room));
        r.ipts = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * room));
        r.uv = static_cast<double*>(std::malloc(sizeof(double) * 4 * room));
        if (!r.t || !r.ipts || !r.uv) {
            log_error("Initial data allocation failure\n");
            return -1;
        }
        r.alloc_pts = static_cast<int32_t>(room);
        r.edge_data_2 = r.npts;
    }
    // Edges of 4 and 20 chords ask for 48 points. The product is formed in 64 bits and tested
    // before it is narrowed to int.
    const int64_t points = 2 * w.sum_counts;
    if (points > INT32_MAX ||
        init_facet_point_store(&w.store, static_cast<int>(points), 1, 2 * w.num_edges) != 0) {
        log_error("Initial data allocation failure\n");
        return -1;
    }
    w.store_made = true;
    return 0;
}

// Applies the user limit to each block's grid; -1 when a face must be skipped.
int limit_face_grids(face_grid_work& w) {
    const int limit = max_face_uv_limit();
    if (limit == 0) return 0;
    // With a limit of 50, a 60 by 30 grid becomes 50 by 30; with -50 the same grid fails the call,
    // and so the whole solid.
    const int most = limit < 0 ? -limit : limit;
    for (int i = 0; i < w.num_faces; ++i) {
        facet_surface_block& b = w.blocks[i];
        if (b.nuvals <= most && b.nvvals <= most) continue;
        if (limit < 0) {
            log_error("ERROR: irregular face data (nuvals=%d, nvvals=%d) - skipping face\n", b.nuvals, b.nvvals);
            return -1;
        }
        log_error("ERROR: irregular face data (nuvals=%d, nvvals=%d), reset to user max (%d)\n", b.nuvals, b.nvvals, limit);
        // The value lists keep their contents; only the counts in use drop.
        if (b.nuvals > limit) b.nuvals = limit;
        if (b.nvvals > limit) b.nvvals = limit;
    }
    return 0;
}

// Reads the blocks, the edge records and edge_ids, but neither the point store nor the vertex
// records, which the caller has freed by then. The first failure stops the rest.
int put_attributes(face_grid_work& w) {
    if (put_solid_ogl_attributes(w.slots, w.solid_id, w.num_faces, w.num_edges, w.edge_ids) != 0) return -1;
    if (put_face_ogl_attributes(w.slots, w.solid->faceid, w.blocks, w.num_faces) != 0) return -1;
    return put_edge_ogl_attributes(w.slots, w.edge_ids, w.edges, w.num_edges);
}

}  // namespace

int max_face_uv_limit() {
    if (!g_max_uv_read) {
        const char* text = std::getenv("KW_MAX_FACE_UV");
        // Text that does not begin with a number gives 0 from atoi, the same as no limit.
        g_max_uv = text ? std::atoi(text) : 0;
        g_max_uv_read = true;
    }
    return g_max_uv;
}

void forget_max_face_uv_limit() { g_max_uv_read = false; }

double vector_length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

int facet_face_grid(gco_block* block, int solid_id) {
    if (!block || !block->gco_data) return -1;
    // Called only to read the environment now, so the limit is fixed even if this call is refused
    // below.
    max_face_uv_limit();
    const int type = slot_entity_type(block->gco_data, solid_id);
    if (solid_id >= block->num_ents || (type != GCO_BREP && type != GCO_OPEN_SOLID)) {
        log_error("Error - entity %d is not a brep solid or open solid\n", solid_id);
        return -1;
    }
    // Kept as a copy, because edge_segment_counts changes the run option for a while. The negated
    // test below also refuses NaN.
    const double chord_tol = run_options.soltol;
    if (!(chord_tol > 0.0)) {
        log_error("Error - the solid tolerance %f is not positive; solid %d not facetted\n", chord_tol, solid_id);
        return -1;
    }
    face_grid_work w;
    w.slots = block->gco_data;
    w.solid_id = solid_id;
    w.solid = static_cast<const gco_brep*>(w.slots[solid_id].entity);
    if (w.solid->nshells <= 0 || !w.solid->nfaces || !w.solid->faceid) {
        log_error("Error - solid %d has no faces to facet\n", solid_id);
        return -1;
    }
    // The order matters: edge records come before vertex records, which use their indices, and the
    // reach check comes before any edge is divided.
    int result = classify_solid_topology(w, block->num_ents);
    if (result == 0) result = allocate_records(w);
    if (result == 0) result = fill_facet_edge_records(w);
    if (result == 0) fill_facet_vertex_records(w);
    if (result == 0) result = repair_edge_vertex_links(w);
    if (result == 0) result = fill_facet_surface_blocks(w);
    if (result == 0) result = check_face_reach(w, block->num_ents, chord_tol);
    if (result == 0) result = edge_segment_counts(w, chord_tol);
    if (result == 0) result = allocate_edge_lists(w);
    if (result == 0) {
        // Every face gets its grid size before the user limit is applied, and both are done before
        // the edge points are made.
        for (int i = 0; i < w.num_faces; ++i) surface_segment_distribution(w.slots, i, w.blocks, chord_tol);
        if (limit_face_grids(w) != 0) return -1;   // the work record releases everything
    }
    if (result == 0) result = make_edge_points(w.slots, w.largest, w.num_edges, w.edges, w.num_vertices, w.vertices, &w.store);
    if (result == 0 && w.num_faces == 1 && cure_single_crossing(w.slots, w.blocks, w.edges, w.num_edges) != 0) return -1;
    if (result == 0) result = make_non_overlapping_boundaries(w.slots, w.blocks, w.num_faces, w.edges, w.num_edges, &w.store);
    // The store and the vertex records are not needed for the attributes and go first. Clearing
    // the flag keeps the destructor from freeing the store again.
    if (w.store_made) free_facet_point_store(&w.store);
    w.store_made = false;
    w.free_vertices();
    w.marks.clear();
    if (result == 0) result = put_attributes(w);
    return result;
}
