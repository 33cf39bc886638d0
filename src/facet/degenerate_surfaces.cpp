// Degenerate surfaces and short edges (see degenerate_surfaces.h).
//
// Per face of the solid the repair keeps the combined pole code of its surface
// (4 x u code + v code) and up to two pole points: the u code decides when it
// is non-zero, else the v code; a code of 1 or 3 gives the point at (u_min,
// v_min), a code of 2 or 3 the point at (u_max, v_max), in this order.
#include "facet/degenerate_surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "base/message_log.h"
#include "base/run_status.h"
#include "geometry/face_topology.h"
#include "facet/pole_edge_split.h"
#include "geometry/topology_lists.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/generator.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "math/vector_math.h"
#include "geometry/face_domains.h"
#include "geometry/vertex_repair.h"

namespace {


double distance3(const double a[3], const double b[3]) {
    double d = 0;
    point_distance(a, b, &d);
    return d;
}

// The cast is unchecked and the id is used as a plain index, so the caller settles range and type
// first, through holds or slot_entity_type. A null entity comes back as null, which
// delete_short_edge uses to see that its kept vertex is gone.
template <class T>
T* object_of(gco_data* slots, int32_t id) {
    return static_cast<T*>(slots[id].entity);
}

// True when id lies in the block and holds an object of the type.
bool holds(gco_data* slots, int32_t count, int32_t id, int type) {
    // The range test comes first because slot_entity_type is given no entity count to check the id
    // against.
    return id >= 0 && id < count && slot_entity_type(slots, id) == type;
}

// Calls fn(position in the shell, face, entry index) for every loop entry of
// the shell's readable faces, in order, until fn gives non-zero; that value,
// or 0.
template <class Fn>
int for_each_shell_entry(gco_data* slots, int32_t count, const int32_t* faces, int32_t nfaces, Fn fn) {
    for (int32_t j = 0; j < nfaces; ++j) {
        // A skipped face still takes up its position j, so first_index + j in process_shell keeps
        // matching the solid's pole list.
        if (!holds(slots, count, faces[j], GCO_FACE)) continue;
        const gco_face* f = object_of<gco_face>(slots, faces[j]);
        const int n = face_entry_count(f);
        for (int i = 0; i < n; ++i) {
            const int status = fn(j, f, i);
            if (status != 0) return status;
        }
    }
    return 0;
}

// Pole data of one face.
struct FacePoles {
    int32_t face = -1;
    int code = 0;            // 4 x u code + v code
    // Points fill from the front, three coordinates each. A deciding code of 3 fills both places;
    // a code of 2 puts the (u_max, v_max) point at index 0. Pole index 1 therefore exists only
    // when the deciding code is 3.
    int npoles = 0;          // 0, 1 or 2
    double points[6] = {0, 0, 0, 0, 0, 0};
};

// Marks of one shell (mark_shell_topology): -10 untouched, -1 an edge of the
// shell, vertices numbered from 0 in id order; each numbered vertex keeps
// the face indices of its uses.
struct ShellMarks {
    // While marking, -2 stands for a vertex still waiting for its number. None is left afterwards,
    // so marks[v] >= 0 tells a numbered vertex, and vertex_ids[marks[v]] is v again.
    std::vector<int32_t> marks;
    std::vector<int32_t> vertex_ids;                 // by number
    std::vector<std::vector<int>> uses;              // face indices, by number
    int edge_count = 0;
    int vertex_count = 0;
};

// The loops first tag edges and vertices, a negative entry naming a vertex directly as -id; a
// sweep in rising id order then counts and numbers them. Vertices met as 12, then 7, get the
// numbers 1 and 0. Tagging an id twice changes nothing, so an edge shared by two faces counts
// once.
void mark_shell_topology(gco_data* slots, int32_t count, int32_t size, const int32_t* faces, int32_t nfaces,
                         ShellMarks& m) {
    m.marks.assign(static_cast<size_t>(size), -10);
    for_each_shell_entry(slots, count, faces, nfaces, [&](int32_t, const gco_face* f, int i) {
        const int32_t e = f->edgeptr[i];
        if (e > 0 && e < size && holds(slots, count, e, GCO_EDGE)) {
            m.marks[e] = -1;
            for (int32_t v : object_of<gco_edge>(slots, e)->vertid)
                if (v >= 0 && v < size) m.marks[v] = -2;
        } else if (e < 0 && e != INT32_MIN && -e < size) {
            m.marks[-e] = -2;
        }
        return 0;
    });
    for (int32_t id = 0; id < size; ++id) {
        if (m.marks[id] == -1) ++m.edge_count;
        if (m.marks[id] != -2) continue;
        // The number is the list size before the push, which keeps marks, vertex_ids and uses in
        // step.
        m.marks[id] = static_cast<int32_t>(m.vertex_ids.size());
        m.vertex_ids.push_back(id);
        m.uses.emplace_back();
    }
    m.vertex_count = static_cast<int>(m.vertex_ids.size());
}

// Sets the pole data of a face's surface (step 1). 0 or -1.
int face_poles(gco_data* slots, int32_t count, int32_t face_id, double tol, FacePoles& out) {
    out.face = face_id;
    // An id that cannot be read leaves code 0 and no poles instead of failing, so the entry keeps
    // its place in the solid-wide list.
    if (!holds(slots, count, face_id, GCO_FACE)) return 0;
    const int32_t surf = object_of<gco_face>(slots, face_id)->surfid;
    if (surf < 0 || surf >= count) return 0;
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 1, 1};
    get_surface_degenerate_sides(slots, surf, tol, &pu, &pv, range);
    // Example: u code 3 with v code 1 packs to 13, and both corners are evaluated because u
    // decides. With u code 0 and v code 2 the code is 2, and the single point is the corner at
    // range + 2.
    out.code = 4 * pu + pv;
    const int decisive = pu != 0 ? pu : pv;
    if (decisive == 1 || decisive == 3) {
        if (eval_gco_surface(slots, surf, 1, range, &out.points[3 * out.npoles]) != 0) return -1;
        ++out.npoles;
    }
    if (decisive == 2 || decisive == 3) {
        if (eval_gco_surface(slots, surf, 1, range + 2, &out.points[3 * out.npoles]) != 0) return -1;
        ++out.npoles;
    }
    return 0;
}

// Sets the control points of one pole side of a psurface to point (absolute).
void collapse_pole_side(gco_psurface* s, int u_code, int v_code, int pole, const double point[3]) {
    if (s == nullptr || s->rows == nullptr) return;
    // Control points are stored relative to the surface's origin, four values each; the fourth is
    // left as it is.
    auto set = [&](int r, int c) {
        double* q = s->rows[r] + 4 * c;
        for (int i = 0; i < 3; ++i) q[i] = point[i] - s->origin[i];
    };
    // Codes 1 and 2 name their side whatever the pole index. With code 3, pole 0 is the minimum
    // side and pole 1 the maximum side, the order in which face_poles stores the points.
    const bool u_min = u_code == 1 || (u_code == 3 && pole == 0);
    const bool u_max = u_code == 2 || (u_code == 3 && pole == 1);
    // u runs along the columns, so a u side is the first or last column over the rows, and a v
    // side further down is a whole first or last row.
    for (int r = 0; r < s->nrows && (u_min || u_max); ++r) set(r, u_min ? 0 : s->ncols - 1);
    // With a non-zero u code the pole point came from the u side, so the v sides must stay
    // untouched.
    if (u_code != 0) return;
    const bool v_min = v_code == 1 || (v_code == 3 && pole == 0);
    const bool v_max = v_code == 2 || (v_code == 3 && pole == 1);
    if (v_min || v_max)
        for (int c = 0; c < s->ncols; ++c) set(v_min ? 0 : s->nrows - 1, c);
}

// Step 3d: re-trims and re-ends the curves of the vertex's long edges and
// collects its short ones. 0 or -1.
int reend_vertex_edges(gco_data* slots, int32_t count, int32_t vid, double tol, std::vector<int32_t>& short_edges) {
    const gco_vertex* v = object_of<gco_vertex>(slots, vid);
    std::vector<int32_t> edges;
    if (v->edgelist != nullptr && v->ncurves > 0) edges.assign(v->edgelist, v->edgelist + v->ncurves);
    int result = 0;
    for (int32_t e : edges) {
        if (!holds(slots, count, e, GCO_EDGE)) continue;
        const gco_edge* edge = object_of<gco_edge>(slots, e);
        const int32_t other = edge->vertid[0] == vid ? edge->vertid[1] : edge->vertid[0];
        if (!holds(slots, count, other, GCO_VERTEX) || edge->curvid < 0 || edge->curvid >= count) continue;
        // L is the distance between the end vertices, not the curve's length. An edge closed on
        // this vertex gives 0 and is collected as short for a positive tol;
        // process_degenerate_surface asks is_short_edge before deleting it.
        const double L = distance3(v->org, object_of<gco_vertex>(slots, other)->org);
        double foot[3], t = 0, dist = 0;
        if (project_point_to_gco_curve(slots, edge->curvid, v->org, foot, &t, &dist) != 0) continue;
        if (L > tol) {
            double t0 = 0, t1 = 0;
            if (get_gco_curve_extents(slots, edge->curvid, &t0, &t1) != 0) return -1;
            const bool at_start = edge->vertid[0] == vid;
            const double width = t1 - t0;
            // The shift of the end parameter as a share of the range: on 0 to 2, a foot at 0.1 for
            // the start gives 0.05, well above 1e-5, and the curve is cut to 0.1 to 2. An empty
            // range counts as no shift, which avoids dividing by zero.
            const double change = width > 0 ? std::fabs((at_start ? t0 : t1) - t) / width : 0.0;
            if (dist > 1e-10 || change > 1e-5) {
                const double s0 = at_start ? t : t0, s1 = at_start ? t1 : t;
                // A failure here is remembered while the remaining edges are still handled;
                // unreadable extents, in contrast, end the walk at once.
                if (set_gco_curve_extents(slots, edge->curvid, s0, s1) != 0) result = -1;
                if (set_curve_end_point(slots, edge->curvid, v->org, at_start ? 0 : 1) != 0) result = -1;
            }
        } else if (L < tol) {
            // The same edge may be added again from its other end vertex; the caller drops
            // repeats. An edge with L exactly tol is neither re-ended nor collected.
            short_edges.push_back(e);
        }
    }
    return result;
}

// One pass over one shell (steps 3a to 3d). 0 or -1.
int process_shell(gco_data* slots, int32_t count, int32_t size, const int32_t* faces, int32_t nfaces, int first_index,
                  const std::vector<FacePoles>& poles, double tol, std::vector<int32_t>& short_edges) {
    ShellMarks m;
    mark_shell_topology(slots, count, size, faces, nfaces, m);

    const int status = for_each_shell_entry(slots, count, faces, nfaces, [&](int32_t j, const gco_face* f, int i) {
        const int32_t e = f->edgeptr[i];
        int32_t v = -1;
        if (e < 0 && e != INT32_MIN) {
            v = -e;
            // A vertex that forms a loop entry by itself must have no earlier use in this shell.
            if (v < size && m.marks[v] >= 0 && !m.uses[m.marks[v]].empty()) {
                progress_line("Error in vertex topology check for degenerate surface\n");
                return -1;
            }
        } else if (e > 0 && holds(slots, count, e, GCO_EDGE)) {
            const gco_edge* edge = object_of<gco_edge>(slots, e);
            // Takes the vertex at which the entry starts in loop direction. An edge used by two
            // faces in opposite directions thus adds one use to each of its ends, not two to both.
            v = edge->vertid[f->direction[i] >= 1 ? 0 : 1];
            if (holds(slots, count, v, GCO_VERTEX) && v < size && m.marks[v] >= 0) {
                const gco_vertex* vx = object_of<gco_vertex>(slots, v);
                // Uses may not outnumber the vertex's curves: with ncurves 3 the uses at sizes 0,
                // 1 and 2 pass, and a fourth, at size 3, fails the shell.
                if (static_cast<int>(m.uses[m.marks[v]].size()) >= vx->ncurves) {
                    progress_line("Error in vertex gco_id %d x,y,z %g, %g, %g topology check for degenerate "
                                  "surfaces\n",
                                  v, vx->org[0], vx->org[1], vx->org[2]);
                    return -1;
                }
            }
        }
        // Stores the face's index in the solid's whole list, not in the shell, because poles spans
        // the shells.
        if (v >= 0 && v < size && m.marks[v] >= 0) m.uses[m.marks[v]].push_back(first_index + j);
        return 0;
    });
    if (status != 0) return -1;

    int result = 0;
    for (int k = 0; k < m.vertex_count; ++k) {
        const int32_t vid = m.vertex_ids[k];
        if (!holds(slots, count, vid, GCO_VERTEX)) continue;
        gco_vertex* v = object_of<gco_vertex>(slots, vid);
        std::vector<int> hit_face, hit_pole;
        bool apart = false;
        for (int fi : m.uses[k]) {
            const FacePoles& fp = poles[static_cast<size_t>(fi)];
            for (int pi = 0; pi < fp.npoles; ++pi) {
                const double d = distance3(v->org, &fp.points[3 * pi]);
                // Written as a negation so that a distance that is not a number is passed over
                // too. A face that uses the vertex twice is hit twice, and its pole then weighs
                // double in the mean.
                if (!(d < tol)) continue;
                hit_face.push_back(fi);
                hit_pole.push_back(pi);
                apart = apart || d > 1e-10;
            }
        }
        if (hit_face.empty()) continue;
        // Hits all within 1e-10 mean the vertex already sits on its poles and need not move. Its
        // edges are still re-ended below, since their curves may stop short of it.
        if (apart) {
            std::vector<double> points;
            std::vector<int> codes;
            std::vector<int32_t> ids;
            // hit_face holds solid-wide indices, so the arrays cover the solid's faces and not
            // just the hits. Six doubles per face, used or not, put pole p of face f at 6 x f + 3
            // x p.
            for (const FacePoles& fp : poles) {
                points.insert(points.end(), fp.points, fp.points + 6);
                codes.push_back(fp.code);
                ids.push_back(fp.face);
            }
            // A failed merge is logged and raises write_status but leaves result alone; the
            // vertex's edges are re-ended all the same.
            if (merge_vertex_at_poles(slots, vid, static_cast<int>(hit_face.size()), hit_face.data(), hit_pole.data(),
                                      points.data(), codes.data(), ids.data()) != 0) {
                progress_line("Error in processing degenerate surface data\n");
                write_status = 1;
            }
        }
        if (reend_vertex_edges(slots, count, vid, tol, short_edges) != 0) result = -1;
    }
    return result;
}

}  // namespace

// One hit moves just the vertex, onto the pole. Several hits move it to the mean of the poles and
// pull the pole sides of psurfaces there as well: poles at z 1.000 and 1.002 give a vertex at
// 1.001. Indices in face_index refer to codes, face_ids and pole_points alike.
int merge_vertex_at_poles(gco_data* slots, int32_t vertex_id, int n, const int* face_index, const int* pole_index,
                          const double* pole_points, const int* codes, const int32_t* face_ids) {
    if (n < 1 || slot_entity_type(slots, vertex_id) != GCO_VERTEX) return -1;
    gco_vertex* v = object_of<gco_vertex>(slots, vertex_id);
    auto has_three = [](int code) { return code / 4 == 3 || code % 4 == 3; };
    if (n == 1) {
        // Pole 1 needs a code of 3. The test precedes the write, so the vertex is unchanged when
        // this gives -1.
        if (pole_index[0] == 1 && !has_three(codes[face_index[0]])) return -1;
        for (int i = 0; i < 3; ++i) v->org[i] = pole_points[6 * face_index[0] + 3 * pole_index[0] + i];
        return 0;
    }
    double mean[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) mean[i] += pole_points[6 * face_index[k] + 3 * pole_index[k] + i] / n;
    for (int i = 0; i < 3; ++i) v->org[i] = mean[i];
    for (int k = 0; k < n; ++k) {
        const int code = codes[face_index[k]];
        if (pole_index[k] == 1 && !has_three(code)) return 0;
        const int32_t face = face_ids[face_index[k]];
        if (slot_entity_type(slots, face) != GCO_FACE) return 0;
        const int32_t surf = object_of<gco_face>(slots, face)->surfid;
        if (slot_entity_type(slots, surf) != GCO_PSURFACE) return 0;
        collapse_pole_side(object_of<gco_psurface>(slots, surf), code / 4, code % 4, pole_index[k], mean);
    }
    return 0;
}

// Finds the poles of the faces, lets process_shell move vertices and curve ends onto them shell by
// shell, then deletes the edges found short on the way. A pass that deleted something is followed
// by another, as the topology has changed; the repair ends with the first pass that deletes
// nothing.
int process_degenerate_surface(gco_data* slots, int32_t solid_id, int32_t* count, double tol) {
    if (slots == nullptr || count == nullptr) return -1;
    const int32_t ents = *count;
    const int type = solid_id >= 0 && solid_id < ents ? slot_entity_type(slots, solid_id) : 0;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    const gco_brep* solid = object_of<gco_brep>(slots, solid_id);
    if (solid->nshells > 0 && solid->nfaces == nullptr) return -1;
    long total = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        if (solid->nfaces[s] < 0) return -1;
        total += solid->nfaces[s];
    }
    if (total > 0 && solid->faceid == nullptr) return -1;
    // The face list is read from a copy: deletions free slots meanwhile.
    const std::vector<int32_t> faces(solid->faceid, solid->faceid + total);
    const std::vector<int32_t> per_shell(solid->nfaces, solid->nfaces + std::max(solid->nshells, 0));

    std::vector<FacePoles> poles(faces.size());
    // Poles are evaluated for the whole solid before a vertex or surface moves, so the shells are
    // matched against the surfaces as they stood at the start of the pass.
    for (size_t f = 0; f < faces.size(); ++f)
        if (face_poles(slots, ents, faces[f], tol, poles[f]) != 0) return -1;

    const int32_t top = max_solid_entity_id(slots, ents, solid_id);
    if (top < 0) return -1;
    const int32_t size = std::min(top + 1, ents);

    std::vector<int32_t> short_edges;
    int first = 0;
    for (int32_t n : per_shell) {
        // A failed shell returns before the deletions, but vertices and curves already moved stay
        // moved.
        if (process_shell(slots, ents, size, faces.data() + first, n, first, poles, tol, short_edges) != 0) return -1;
        first += n;
    }

    int result = 0, deleted = 0;
    std::set<int32_t> seen;
    for (int32_t e : short_edges) {
        if (!seen.insert(e).second) continue;
        // An earlier deletion in this loop may have freed this edge, so its slot is tested again.
        if (!holds(slots, ents, e, GCO_EDGE)) continue;
        // The deletion reads the edge's faces and vertices: they must lie in the block.
        const gco_edge* edge = object_of<gco_edge>(slots, e);
        bool inside = edge->vertid[0] >= 0 && edge->vertid[0] < ents && edge->vertid[1] >= 0 && edge->vertid[1] < ents;
        for (int k = 0; k < 2; ++k) inside = inside && edge->faceid[k] < ents;
        // With tol 0.01 an edge must be short at 0.025 here; delete_short_edge receives 0.025 and
        // doubles it to 0.05 for its own first test.
        if (!inside || is_short_edge(slots, e, 2.5 * tol) != 1) continue;
        const int r = delete_short_edge(slots, ents, e, 2.5 * tol);
        result += r;
        if (r == 0) ++deleted;
    }
    if (deleted > 0) {
        // The deletions may have taken the solid itself, so its type is read again before the next
        // pass.
        const int again = slot_entity_type(slots, solid_id);
        if (again == GCO_BREP || again == GCO_OPEN_SOLID) result += process_degenerate_surface(slots, solid_id, count, tol);
    }
    return result;
}

int delete_short_edge(gco_data* slots, int32_t num_ents, int32_t edge_id, double tol) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    if (is_short_edge(slots, edge_id, 2 * tol) != 1) {
        // An edge too long at twice tol gets a second chance, as its curve may overrun the
        // vertices: it is trimmed to them and measured again.
        if (trim_edge_curve_to_vertices(slots, num_ents, edge_id) == 0) {
            if (is_short_edge(slots, edge_id, 2 * tol) != 1) return -1;
        } else {
            double params[2];
            // When the trim fails, an edge whose end parameters still increase is refused; an
            // empty or reversed range goes on to deletion.
            if (edge_curve_end_data(slots, edge_id, params) != 0 || params[1] > params[0]) return -1;
        }
    }
    const gco_edge* edge = object_of<gco_edge>(slots, edge_id);

    // Faces of one loop bounded by this edge and at most one other.
    const int nface = std::min(std::max(edge->nface, 0), 2);
    for (int k = 0; k < nface; ++k) {
        const int32_t f = edge->faceid[k];
        if (slot_entity_type(slots, f) != GCO_FACE) continue;
        const gco_face* face = object_of<gco_face>(slots, f);
        if (face->ndom != 1 || face_entry_count(face) < 0) continue;
        const int n = face->nedges[0];
        // Dropping one of two edges would leave the face bounded by the other alone. If both are
        // short at tol the face goes instead; if just the other is, -2 leaves this edge in place.
        // An edge short at twice tol but not at tol can reach that case.
        if (n == 2) {
            const int32_t other = face->edgeptr[0] == edge_id ? face->edgeptr[1] : face->edgeptr[0];
            if (other == 0) return remove_short_edge_face(slots, num_ents, f, tol);
            const int other_short = is_short_edge(slots, other, tol);
            if (other_short < 0) return -1;
            const int this_short = is_short_edge(slots, edge_id, tol);
            if (other_short == 1 && this_short == 1) return remove_short_edge_face(slots, num_ents, f, tol);
            if (other_short == 1) return -2;
        } else if (n == 1) {
            if (is_short_edge(slots, edge_id, tol) == 1) return remove_short_edge_face(slots, num_ents, f, tol);
        }
    }

    // Vertex ids and the midpoint are taken now because the removal below may free the edge and
    // its vertices.
    const int32_t v0 = edge->vertid[0], v1 = edge->vertid[1];
    if (slot_entity_type(slots, v0) != GCO_VERTEX || slot_entity_type(slots, v1) != GCO_VERTEX) return -1;
    double mid[3];
    for (int i = 0; i < 3; ++i)
        mid[i] = 0.5 * (object_of<gco_vertex>(slots, v0)->org[i] + object_of<gco_vertex>(slots, v1)->org[i]);

    // The surfaces of the edge's faces settle their poles again.
    for (int k = 0; k < nface; ++k) {
        const int32_t f = edge->faceid[k];
        if (slot_entity_type(slots, f) != GCO_FACE) continue;
        const int32_t surf = object_of<gco_face>(slots, f)->surfid;
        const int type = slot_entity_type(slots, surf);
        if (type == GCO_PSURFACE) object_of<gco_psurface>(slots, surf)->degenerate_sides = 0;
        int32_t pu = 0, pv = 0;
        double range[4] = {0, 0, 1, 1};
        get_surface_degenerate_sides(slots, surf, tol, &pu, &pv, range);
        if (pu == 0 && pv == 0) continue;
        // Control points are moved for psurfaces alone; a surface of another type has none to
        // collapse here.
        if (type == GCO_PSURFACE) collapse_psurface_degenerate_sides(object_of<gco_psurface>(slots, surf), pu, pv);
    }

    if (remove_face_domains(slots, num_ents, edge_id, v0) != 0) {
        log_error("Error in deletion of short edge %d\n", edge_id);
        return -1;
    }
    // The kept vertex may have gone with a face that the edge alone bounded.
    if (repair_vertex_on_surface(slots, v1, 0.1 * tol) != 0) {
        // The midpoint is the fallback when the kept vertex cannot be repaired. If its slot is
        // empty there is nothing to place, and the deletion still counts as done.
        if (gco_vertex* kept = object_of<gco_vertex>(slots, v1))
            for (int i = 0; i < 3; ++i) kept->org[i] = mid[i];
    }
    return 0;
}

int split_solid_degenerate_edges(gco_block* block, int32_t solid_id) {
    if (block == nullptr || block->gco_data == nullptr || solid_id < 0 || solid_id >= block->num_ents ||
        block->gco_data[solid_id].he_id < 0)
        return -1;
    const int type = slot_entity_type(block->gco_data, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    // The face list is read from a copy: the block may grow meanwhile.
    const gco_brep* s = static_cast<const gco_brep*>(block->gco_data[solid_id].entity);
    long total = 0;
    // A negative face count adds nothing to the total, and a missing count list leaves it at 0.
    for (int32_t k = 0; s->nfaces != nullptr && k < s->nshells; ++k) total += std::max(s->nfaces[k], 0);
    std::vector<int32_t> faces;
    if (s->faceid != nullptr) faces.assign(s->faceid, s->faceid + total);
    int sum = 0;
    for (int32_t f : faces) {
        if (f <= 0 || f >= block->num_ents || block->gco_data[f].he_id < 0 ||
            slot_entity_type(block->gco_data, f) != GCO_FACE)
            continue;
        // Spheres, and surfaces of revolution turned from a conic, are the
        // surfaces whose poles edges run through.
        const int32_t surf = static_cast<const gco_face*>(block->gco_data[f].entity)->surfid;
        const int stype = slot_entity_type(block->gco_data, surf);
        const bool sphere = stype == GCO_SPHERE;
        const bool conic_revolution =
            stype == GCO_SREVOLUTION &&
            static_cast<const gco_srevolution*>(block->gco_data[surf].entity)->generator != nullptr &&
            static_cast<const gco_srevolution*>(block->gco_data[surf].entity)->generator->kind == GCO_CONIC;
        if (!sphere && !conic_revolution) continue;
        // Room for two splits (three ids each) up front.
        if (static_cast<int64_t>(block->max_ents) < static_cast<int64_t>(block->num_ents) + 6 &&
            grow_gco_block(block, 6) != 0)
            return -1;
        // Read after the block may have grown, as the first free id for the entities a split adds.
        // The slots are reached through block->gco_data again on each turn, since growing may move
        // them.
        int32_t next = block->num_ents;
        sum += split_degenerate_edges(f, block, &next);
    }
    return sum;
}

int split_all_degenerate_edges(gco_block* block) {
    if (block == nullptr || block->gco_data == nullptr) return 0;
    int sum = 0;
    // num_ents is read anew on each turn because the splits can raise it; ids added meanwhile are
    // visited too, and skipped unless they are solids.
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const int type = slot_entity_type(block->gco_data, id);
        if (block->gco_data[id].he_id >= 0 && (type == GCO_BREP || type == GCO_OPEN_SOLID))
            sum += split_solid_degenerate_edges(block, id);
    }
    return sum;
}
