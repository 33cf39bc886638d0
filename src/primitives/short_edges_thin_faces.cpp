// Short-edge and thin-face repairs of a B-rep solid (see short_edges_thin_faces.h).
#include "primitives/short_edges_thin_faces.h"

#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/short_edge_collapse.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "math/vector_math.h"

namespace {

template <typename T>
T* thin_object(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (id <= 0 || id >= num_ents || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The solid's object when slot solid_id holds a B-rep or open solid whose
// shell counts can be read.
gco_brep* thin_solid(gco_data* slots, int32_t num_ents, int32_t solid_id) {
    if (solid_id <= 0 || solid_id >= num_ents) return nullptr;
    const int type = slot_entity_type(slots, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    auto* solid = static_cast<gco_brep*>(slots[solid_id].entity);
    if (solid->nshells < 0 || (solid->nshells > 0 && (solid->nfaces == nullptr || solid->faceid == nullptr)))
        return nullptr;
    if (solid->nshells > 0 && brep_face_total(solid->nshells, solid->nfaces) < 0) return nullptr;
    return solid;
}

// The first faceid position of shell s.
int64_t shell_offset(const gco_brep* solid, int32_t s) {
    int64_t offset = 0;
    for (int32_t k = 0; k < s; ++k) offset += solid->nfaces[k];
    return offset;
}

// The shell of the face and its position in that shell; false when the solid
// does not list it.
bool locate_solid_face(const gco_brep* solid, int32_t face_id, int32_t* shell, int32_t* position) {
    int64_t at = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        for (int32_t p = 0; p < solid->nfaces[s]; ++p, ++at) {
            if (solid->faceid[at] != face_id) continue;
            *shell = s;
            *position = p;
            return true;
        }
    }
    return false;
}

// Takes the face out of the solid's list, the later entries moving up one
// place, and lowers its shell's count.
void drop_solid_face_entry(gco_brep* solid, int32_t face_id) {
    int32_t s, p;
    if (!locate_solid_face(solid, face_id, &s, &p)) return;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    for (int64_t k = shell_offset(solid, s) + p; k + 1 < total; ++k) solid->faceid[k] = solid->faceid[k + 1];
    --solid->nfaces[s];
}

// Evaluates curve slot id at n parameters (flag as eval_gco_curve), after
// checking the id against the block.
int thin_eval_curve(gco_data* slots, int32_t num_ents, int32_t id, int32_t n, const double* params, int32_t flag,
                    double* out) {
    if (id <= 0 || id >= num_ents || slot_entity_type(slots, id) == 0) return -1;
    return eval_gco_curve(slots, id, n, params, flag, out);
}

// The short-edge test: the edge's ends lie closer than tol and no sample of
// its curve lies tol or more from the curve's start.
bool edge_is_short(gco_data* slots, int32_t num_ents, int32_t edge_id, double tol) {
    const gco_edge* edge = thin_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
    if (edge == nullptr) return false;
    const gco_vertex* a = thin_object<gco_vertex>(slots, num_ents, edge->vertid[0], GCO_VERTEX);
    const gco_vertex* b = thin_object<gco_vertex>(slots, num_ents, edge->vertid[1], GCO_VERTEX);
    if (a == nullptr || b == nullptr) return false;
    double d;
    vector_distance(a->org, b->org, &d);
    if (d >= tol) return false;

    double ends[2], t0 = 0.0, step = 0.25;
    int32_t flag = 1;
    if (edge_curve_end_data(slots, edge_id, ends) == 0) {
        t0 = ends[0];
        step = (ends[1] - ends[0]) / 4.0;
        flag = 0;
    }
    double start[3];
    if (thin_eval_curve(slots, num_ents, edge->curvid, 1, &t0, flag, start) != 0) return true;
    double last = d;
    for (int l = 1; l <= 3; ++l) {
        const double t = t0 + l * step;
        double point[3];
        if (thin_eval_curve(slots, num_ents, edge->curvid, 1, &t, flag, point) != 0) continue;
        vector_distance(point, start, &last);
        if (last > tol) return false;
    }
    return last < tol;
}

// The distinct knots of curve c and its sample density h: a pcurve's knot
// values with h = degree + 3, any other curve its parameter extents with
// h = 10. False when they cannot be read or there are fewer than two.
bool thin_sample_knots(gco_data* slots, int32_t c, std::vector<double>* knots, int* h) {
    knots->clear();
    if (slot_entity_type(slots, c) == GCO_PCURVE) {
        const auto* curve = static_cast<const gco_pcurve*>(slots[c].entity);
        if (curve->knots != nullptr && curve->degree >= 1 && curve->npoints >= 1) {
            int32_t count = 0;
            double* values = nullptr;
            compress_parameter_values(curve->knots, curve->npoints + curve->degree - 1, curve->degree, &count, &values);
            if (values != nullptr) knots->assign(values, values + count);
            std::free(values);
            *h = curve->degree + 3;
            return knots->size() >= 2;
        }
    }
    double s, e;
    if (get_gco_curve_extents(slots, c, &s, &e) != 0) return false;
    *knots = {s, e};
    *h = 10;
    return true;
}

// True when curve c lies along curve o: every sample of c (per knot span,
// held off its ends) projects onto o within 1.01 tol, and at least one
// projects inside o's extents narrowed by half a percent at each end.
bool curve_lies_along(gco_data* slots, int32_t num_ents, int32_t c, int32_t o, double tol) {
    if (c <= 0 || c >= num_ents || o <= 0 || o >= num_ents) return false;
    if (slot_entity_type(slots, c) == 0 || slot_entity_type(slots, o) == 0) return false;
    std::vector<double> k;
    int h = 0;
    if (!thin_sample_knots(slots, c, &k, &h)) return false;
    const size_t n = k.size();

    std::vector<double> s;
    s.push_back(0.9999 * k[0] + 0.0001 * k[1]);
    s.push_back(s[0] + (k[1] - s[0]) / (3.0 * h));
    double step = 0.0;
    for (size_t j = 1; j < n; ++j) {
        step = j == 1 ? (k[1] - s[0]) / h : (k[j] - k[j - 1]) / h;
        const double previous = j == 1 ? s[1] : k[j - 1];
        for (int m = 1; m < h; ++m) s.push_back(previous + m * step);
        s.push_back(k[j]);
    }
    s.back() = s[s.size() - 2] + 0.666 * step;
    s.push_back(0.9999 * k[n - 1] + 0.0001 * k[n - 2]);

    std::vector<double> points(3 * s.size());
    if (eval_gco_curve(slots, c, static_cast<int32_t>(s.size()), s.data(), 0, points.data()) != 0) return false;
    double a0, a1;
    if (get_gco_curve_extents(slots, o, &a0, &a1) != 0) return false;
    a0 = a0 + 0.005 * (a1 - a0);
    a1 = a1 - 0.005 * (a1 - a0);
    const int type = slot_entity_type(slots, o);
    int inside = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double foot[3], t = 0.0, dist = 0.0;
        if (project_point_on_curve(slots[o].entity, type, &points[3 * i], 1e-9, foot, &t, &dist) != 0) return false;
        if (dist > 1.01 * tol) return false;
        if (t > a0 && t < a1) ++inside;
    }
    return inside > 0;
}

// Deletes the vertex when it lists no edge any more.
void delete_vertex_without_edges(gco_data* slots, int32_t num_ents, int32_t vertex_id) {
    const gco_vertex* vertex = thin_object<gco_vertex>(slots, num_ents, vertex_id, GCO_VERTEX);
    if (vertex != nullptr && vertex->ncurves <= 0) delete_gco_entity(slots, vertex_id);
}

// Takes the edge out of the edge lists of its vertices.
void unlist_edge_from_vertices(gco_data* slots, int32_t num_ents, const gco_edge* edge, int32_t edge_id) {
    for (const int32_t v : edge->vertid) {
        gco_vertex* vertex = thin_object<gco_vertex>(slots, num_ents, v, GCO_VERTEX);
        if (vertex != nullptr) int_array_remove_value(vertex, edge_id);
    }
}

// Deletes the edge's curve (unless keep_curve names it) and the edge.
void delete_edge_and_curve(gco_data* slots, int32_t num_ents, int32_t edge_id, int32_t keep_curve) {
    const gco_edge* edge = thin_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
    if (edge == nullptr) return;
    const int32_t curve = edge->curvid;
    if (curve > 0 && curve < num_ents && curve != edge_id && curve != keep_curve) delete_gco_entity(slots, curve);
    delete_gco_entity(slots, edge_id);
}

// The flat index of the first use of edge_id in the face, or -1.
int32_t face_use_of(const gco_face* face, int32_t edge_id) {
    const int total = face_entry_count(face);
    for (int32_t j = 0; j < total; ++j)
        if (face->edgeptr[j] == edge_id) return j;
    return -1;
}

}  // namespace

int remove_thin_face(gco_data* slots, int32_t num_ents, int32_t solid_id, int32_t face_id, double tolerance) {
    if (slots == nullptr) return 0;
    gco_brep* solid = thin_solid(slots, num_ents, solid_id);
    gco_face* face = thin_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
    if (solid == nullptr || face == nullptr || face->ndom != 1 || face_entry_count(face) != 2) return 0;
    const int32_t e1 = face->edgeptr[0], e2 = face->edgeptr[1];
    if (e1 <= 0 || e2 <= 0 || e1 == e2) return 0;
    gco_edge* edge1 = thin_object<gco_edge>(slots, num_ents, e1, GCO_EDGE);
    gco_edge* edge2 = thin_object<gco_edge>(slots, num_ents, e2, GCO_EDGE);
    int32_t shell, position;
    if (edge1 == nullptr || edge2 == nullptr || !locate_solid_face(solid, face_id, &shell, &position)) return 0;
    if (edge1->nface < 0 || edge1->nface > 2 || edge2->nface < 0 || edge2->nface > 2) return 0;
    if (!curve_lies_along(slots, num_ents, edge1->curvid, edge2->curvid, tolerance) ||
        !curve_lies_along(slots, num_ents, edge2->curvid, edge1->curvid, tolerance))
        return 0;

    int32_t g = -1;
    for (int32_t k = 0; k < edge1->nface; ++k)
        if (edge1->faceid[k] != face_id && edge1->faceid[k] >= 0) g = edge1->faceid[k];
    const int32_t curve2 = edge2->curvid;

    if (g < 0 && solid->nfaces[shell] < 2) {
        // The face is its shell: the shell goes whole with its edges and vertices.
        for (const int32_t e : {e1, e2}) {
            const gco_edge* edge = thin_object<gco_edge>(slots, num_ents, e, GCO_EDGE);
            if (edge == nullptr) continue;
            const int32_t ends[2] = {edge->vertid[0], edge->vertid[1]};
            unlist_edge_from_vertices(slots, num_ents, edge, e);
            for (const int32_t v : ends) delete_vertex_without_edges(slots, num_ents, v);
            delete_edge_and_curve(slots, num_ents, e, -1);
        }
        drop_solid_face_entry(solid, face_id);
        if (face->surfid > 0 && face->surfid < num_ents) delete_gco_entity(slots, face->surfid);
        delete_gco_entity(slots, face_id);
        return 0;
    }

    if (g < 0) {
        // On an open boundary: e2 keeps only its other face; an edge left
        // without a face goes with its curve.
        if (edge2->faceid[0] == face_id) edge2->faceid[0] = edge2->faceid[1];
        edge2->faceid[1] = -1;
        edge2->nface = 1;
        if (edge2->faceid[0] == -1) {
            edge2->nface = 0;
            unlist_edge_from_vertices(slots, num_ents, edge2, e2);
            for (const int32_t v : edge2->vertid) delete_vertex_without_edges(slots, num_ents, v);
            delete_edge_and_curve(slots, num_ents, e2, edge1->curvid);
        }
    } else {
        // The neighbour takes e2 in e1's place.
        gco_face* neighbour = thin_object<gco_face>(slots, num_ents, g, GCO_FACE);
        if (neighbour == nullptr || face_use_of(neighbour, e2) >= 0) return 0;
        const int32_t use = face_use_of(neighbour, e1);
        if (use < 0) return 0;
        const int32_t old_direction = neighbour->direction[use];
        neighbour->edgeptr[use] = e2;
        neighbour->direction[use] = -(face->direction[1] * old_direction * face->direction[0]);
        for (int32_t k = 0; k < 2; ++k)
            if (edge2->faceid[k] == face_id) edge2->faceid[k] = g;
    }

    // Common end: e1 leaves its vertices and goes with its curve; the face
    // leaves the solid and goes with its surface.
    const int32_t ends[2] = {edge1->vertid[0], edge1->vertid[1]};
    unlist_edge_from_vertices(slots, num_ents, edge1, e1);
    for (const int32_t v : ends) delete_vertex_without_edges(slots, num_ents, v);
    drop_solid_face_entry(solid, face_id);
    delete_edge_and_curve(slots, num_ents, e1, g < 0 ? -1 : curve2);
    if (face->surfid > 0 && face->surfid < num_ents) delete_gco_entity(slots, face->surfid);
    delete_gco_entity(slots, face_id);
    return 0;
}

int check_thin_faces(gco_data* slots, int32_t num_ents, int32_t solid_id, double tolerance) {
    if (slots == nullptr) return 0;
    for (int32_t s = 0;; ++s) {
        gco_brep* solid = thin_solid(slots, num_ents, solid_id);
        if (solid == nullptr || s >= solid->nshells) return 0;
        int32_t position = 0;
        while ((solid = thin_solid(slots, num_ents, solid_id)) != nullptr && position < solid->nfaces[s]) {
            const int32_t face_id = solid->faceid[shell_offset(solid, s) + position];
            const gco_face* face = thin_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
            if (face == nullptr || face->ndom != 1 || face_entry_count(face) != 2) {
                ++position;
                continue;
            }
            remove_thin_face(slots, num_ents, solid_id, face_id, tolerance);
            solid = thin_solid(slots, num_ents, solid_id);
            if (solid == nullptr) return 0;
            // A face removed: the one now at this position is examined next.
            if (position < solid->nfaces[s] && solid->faceid[shell_offset(solid, s) + position] != face_id) continue;
            ++position;
        }
    }
}

int delete_solid_short_edges(gco_data* slots, int32_t num_ents, int32_t solid_id, double tolerance) {
    if (slots == nullptr) return 0;
    for (int32_t s = 0;; ++s) {
        gco_brep* solid = thin_solid(slots, num_ents, solid_id);
        if (solid == nullptr || s >= solid->nshells) return 0;
        int32_t position = 0;
        while ((solid = thin_solid(slots, num_ents, solid_id)) != nullptr && position < solid->nfaces[s]) {
            const int32_t face_id = solid->faceid[shell_offset(solid, s) + position];
            int32_t next_position = position + 1;
            int32_t loop = 0, j = 0;
            for (;;) {
                const gco_face* face = thin_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
                if (face == nullptr || face_entry_count(face) < 0 || loop >= face->ndom) break;
                if (j >= face->nedges[loop]) {
                    ++loop;
                    j = 0;
                    continue;
                }
                int32_t flat = j;
                for (int32_t d = 0; d < loop; ++d) flat += face->nedges[d];
                const int32_t e = face->edgeptr[flat];
                const gco_edge* edge = e > 0 ? thin_object<gco_edge>(slots, num_ents, e, GCO_EDGE) : nullptr;
                if (edge == nullptr || !(face->direction[flat] * face->dirn > 0 || edge->nface == 1) ||
                    !edge_is_short(slots, num_ents, e, tolerance)) {
                    ++j;
                    continue;
                }

                // A short edge: its first vertex merges into its second.
                const int32_t a = edge->vertid[0], b = edge->vertid[1];
                const gco_vertex* va = thin_object<gco_vertex>(slots, num_ents, a, GCO_VERTEX);
                const gco_vertex* vb = thin_object<gco_vertex>(slots, num_ents, b, GCO_VERTEX);
                double mean[3];
                for (int c = 0; c < 3; ++c) mean[c] = 0.5 * (va->org[c] + vb->org[c]);
                std::vector<int32_t> faces;
                for (int32_t k = 0; k < edge->nface && k < 2; ++k) faces.push_back(edge->faceid[k]);
                const int32_t ndom_before = face->ndom, uses_before = face->nedges[loop];
                if (collapse_short_edge(slots, num_ents, e, a) != 0) {
                    // The edge stays as it is, its vertices untouched.
                    log_error("Error in deletion of short edge %d\n", e);
                    ++j;
                    continue;
                }
                gco_vertex* kept = thin_object<gco_vertex>(slots, num_ents, b, GCO_VERTEX);
                if (kept != nullptr && repair_vertex_on_surface(slots, b, tolerance / 10.0) != 0)
                    for (int c = 0; c < 3; ++c) kept->org[c] = mean[c];
                for (const int32_t f : faces) {
                    const gco_face* other = thin_object<gco_face>(slots, num_ents, f, GCO_FACE);
                    if (other != nullptr && other->ndom == 1 && face_entry_count(other) == 2)
                        remove_thin_face(slots, num_ents, solid_id, f, tolerance);
                }

                solid = thin_solid(slots, num_ents, solid_id);
                if (solid == nullptr) return 0;
                int32_t now_shell, now_position;
                if (!locate_solid_face(solid, face_id, &now_shell, &now_position) || now_shell != s) {
                    next_position = position;  // the face went: the next one stands here now
                    break;
                }
                if (now_position != position) {
                    next_position = now_position + 1;  // faces before it went: go on after it
                    break;
                }
                face = thin_object<gco_face>(slots, num_ents, face_id, GCO_FACE);
                const bool lost_use =
                    face != nullptr && face_entry_count(face) >= 0 &&
                    (face->ndom < ndom_before || (loop < face->ndom && face->nedges[loop] < uses_before));
                if (!lost_use) ++j;
            }
            position = next_position;
        }
    }
}
