// Linkage check of a B-rep solid in a slot array (see brep_linkage.h). The
// link tests of an edge's uses and of its vertices are the solid check's own
// (geometry/brep_link_check.h), run on a block view of the array; the
// distance tests and the messages are this check's.
#include "primitives/brep_linkage.h"

#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"

namespace {

// Squared distance tolerance of validate_brep_linkage.
constexpr double kSquaredTolerance = 1e-7;

// Tolerance of the projection onto a face's surface.
constexpr double kProjectionTolerance = 1e-6;

// The type of slot id when it lies in the array and holds an object, else 0.
int type_at(const gco_data* slots, int32_t count, int32_t id) {
    // The range test comes before the slot is read, so an id can be passed straight from an
    // entity's field. The answer 0 covers an id outside the array and an empty slot alike.
    if (slots == nullptr || id < 0 || id >= count) return 0;
    return slot_entity_type(slots, id);
}

template <class T>
T* object_at(gco_data* slots, int32_t id) {
    // The cast is unchecked: the slot's type must have been tested first, by type_at or, for a
    // vertex, by check_vertex_links.
    return static_cast<T*>(slots[id].entity);
}

double squared_distance(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The block view that the solid check's link tests read.
gco_block block_view(gco_data* slots, int32_t count) {
    // The view borrows the array and owns nothing, so it is dropped without a release. Count
    // serves as both the used and the allocated size.
    gco_block block{};
    block.gco_data = slots;
    block.num_ents = count;
    block.max_ents = count;
    block.source_system = 0xffffffffu;
    return block;
}

// The tail of a vertex check's message by its code.
const char* vertex_tail(int code) {
    // The forms for codes 1 to 3 take two integers, those for 4 to 6 a distance as well.
    // check_edge_use picks the arguments by comparing the code with VERTEX_USE_OFF_CURVE, so the
    // order of the codes matters.
    switch (code) {
        case VERTEX_USE_NOT_A_VERTEX: return "vertex %d (id %d) is not a vertex\n";
        case VERTEX_USE_NO_EDGE_LINK: return "vertex %d (id %d) does not link to edge\n";
        case VERTEX_USE_NO_SOLID_LINK: return "vertex %d (id %d) does not link to solid\n";
        case VERTEX_USE_OFF_CURVE: return "vertex %d (id %d) not on curve %f\n";
        case VERTEX_USE_OFF_UV_CURVE: return "vertex %d (id %d) not on face uv curve %f\n";
        case VERTEX_USE_OFF_SURFACE: return "vertex %d (id %d) not on surface %f\n";
        default: return nullptr;
    }
}

// Fault counting and the largest distance found while one solid is walked.
struct Findings {
    int messages = 0;
    double largest = 0.0;
};

// Checks the edge of entry i of face number f (id face_id) of solid s.
void check_edge_use(gco_data* slots, int32_t count, const gco_block& block, int32_t s, int f, int32_t face_id,
                    int i, int32_t edge_id, double tol, Findings& found) {
    // Everything after this reads the edge's fields, so a slot of another type ends the use here.
    // The later faults do not stop one another, and one use can report several.
    if (type_at(slots, count, edge_id) != GCO_EDGE) {
        log_error("Error - solid %d face %d (id %d) edge %d (id %d) is not a edge\n", s, f, face_id, i, edge_id);
        ++found.messages;
        return;
    }
    const gco_edge* edge = object_at<gco_edge>(slots, edge_id);
    // The count is clamped to 0 to 2 before faceid is indexed, since a damaged edge may carry any
    // number: an nface of 7 still reads two entries. The message further down prints the stored
    // value.
    const int listed = edge->nface < 0 ? 0 : (edge->nface > 2 ? 2 : edge->nface);
    bool links_face = false;
    for (int k = 0; k < listed; ++k) links_face = links_face || edge->faceid[k] == face_id;
    if (!links_face) {
        log_error("Error - solid %d face %d (id %d) edge %d (id %d) does not link to face\n", s, f, face_id, i,
                  edge_id);
        ++found.messages;
    }

    // 0 passes: the edge is used once each way. Other results choose the message: 1 the face
    // count, 2 and -2 the directions of the uses, 3 the links.
    const int sense = edge_use_sense_sum(&block, edge_id);
    if (sense != 0) {
        char head[160];
        std::snprintf(head, sizeof head, "Error - solid %d face %d (id %d) edge %d (id %d) ", s, f, face_id, i,
                      edge_id);
        if (sense == 1)
            log_error("%s- nfaces incorrect %d\n", head, edge->nface);
        else if (sense == 2 || sense == -2)
            log_error("%s- usage incorrect %d\n", head, sense);
        else if (sense == 3)
            log_error("%s- linkage incorrect\n", head);
        else
            log_error("%s \n", head);
        ++found.messages;
    }

    for (int k = 0; k < 2; ++k) {
        const int32_t v = edge->vertid[k];
        // Id 0 is refused along with the negative ones. The loop goes on, so a bad start vertex
        // does not hide a fault at the end vertex.
        if (v < 1) {
            log_error("Error - solid %d face %d (id %d) edge %d (id %d) vertex %d (id %d) invalid\n", s, f, face_id,
                      i, edge_id, k, v);
            ++found.messages;
            continue;
        }
        double distance = 0.0;
        const int code = check_vertex_on_edge_use(slots, count, v, edge_id, face_id, s, tol, i, &distance);
        if (code == VERTEX_USE_SOUND) continue;
        char head[160];
        std::snprintf(head, sizeof head, "Error - solid %d face %d (id %d) edge %d (id %d) ", s, f, face_id, i,
                      edge_id);
        char tail[160];
        const char* form = vertex_tail(code);
        if (form == nullptr)
            std::snprintf(tail, sizeof tail, " \n");
        else if (code >= VERTEX_USE_OFF_CURVE)
            std::snprintf(tail, sizeof tail, form, k, v, distance);
        else
            std::snprintf(tail, sizeof tail, form, k, v);
        log_error("%s%s", head, tail);
        ++found.messages;
        if (code >= VERTEX_USE_OFF_CURVE && distance > found.largest) found.largest = distance;
    }
}

}  // namespace

double brep_linkage_tolerance() { return std::sqrt(kSquaredTolerance); }

int validate_brep_linkage(gco_data* slots, int32_t count, int32_t solid_id) {
    return check_brep_linkage(slots, count, solid_id, brep_linkage_tolerance());
}

int check_brep_linkage(gco_data* slots, int32_t count, int32_t solid_id, double tol) {
    if (type_at(slots, count, solid_id) != GCO_BREP) {
        log_error("Error - entity %d is not a brep solid\n", solid_id);
        return -1;
    }
    const gco_brep* brep = object_at<gco_brep>(slots, solid_id);
    // A negative total marks counts that cannot be used. A solid with no faces passes, and its
    // face list may then be null, because the loop below never reads it.
    const int64_t faces = brep_face_total(brep->nshells, brep->nfaces);
    if (faces < 0 || (faces > 0 && brep->faceid == nullptr)) {
        log_error("Error - solid %d has an unreadable face list\n", solid_id);
        return -1;
    }
    const gco_block block = block_view(slots, count);
    Findings found;
    for (int64_t n = 0; n < faces; ++n) {
        const int f = static_cast<int>(n);
        const int32_t face_id = brep->faceid[n];
        if (type_at(slots, count, face_id) != GCO_FACE) {
            log_error("Error - solid %d face %d (id %d) is not a face\n", solid_id, f, face_id);
            ++found.messages;
            continue;
        }
        const gco_face* face = object_at<gco_face>(slots, face_id);
        const int entries = face_entry_count(face);
        if (entries < 0) {
            log_error("Error - solid %d face %d (id %d) has unreadable loops\n", solid_id, f, face_id);
            ++found.messages;
            continue;
        }
        for (int i = 0; i < entries; ++i) {
            const int32_t edge_id = face->edgeptr[i];
            if (edge_id <= 0) continue;  // a side collapsed to a pole, or a one-vertex loop
            check_edge_use(slots, count, block, solid_id, f, face_id, i, edge_id, tol, found);
        }
    }
    // With a tolerance of zero or more, this only adds a closing line to a solid that has already
    // failed: largest is raised only beside a counted message.
    if (found.largest > tol) {
        log_error("Maximum distance error found was %f\n", found.largest);
        ++found.messages;
    }
    return found.messages == 0 ? 0 : -1;
}

int check_vertex_on_edge_use(gco_data* slots, int32_t count, int32_t vertex_id, int32_t edge_id,
                             int32_t face_id, int32_t solid_id, double tol, int32_t use, double* distance) {
    const gco_block block = block_view(slots, count);
    if (type_at(slots, count, edge_id) != GCO_EDGE) return VERTEX_USE_NO_EDGE_LINK;
    // The codes of check_vertex_links are returned unchanged, so they must agree with codes 1 to 3
    // of VertexUseCheck. A zero is also what makes the vertex cast below valid.
    const int links = check_vertex_links(&block, vertex_id, edge_id, solid_id);
    if (links != 0) return links;

    const gco_vertex* vertex = object_at<gco_vertex>(slots, vertex_id);
    const gco_edge* edge = object_at<gco_edge>(slots, edge_id);
    const double tol2 = tol * tol;
    const bool at_start = vertex_id == edge->vertid[0];

    double point[3];
    // The curve is evaluated on the range 0 to 1, so the start vertex is compared at 0 and the end
    // vertex at 1.
    const double end = at_start ? 0.0 : 1.0;
    if (type_at(slots, count, edge->curvid) != 0 &&
        eval_gco_curve(slots, edge->curvid, 1, &end, 1, point) == 0) {
        const double d2 = squared_distance(point, vertex->org);
        if (d2 > tol2) {
            if (distance) *distance = std::sqrt(d2);
            return VERTEX_USE_OFF_CURVE;
        }
    }

    if (type_at(slots, count, face_id) != GCO_FACE) return VERTEX_USE_SOUND;
    const gco_face* face = object_at<gco_face>(slots, face_id);
    const int entries = face_entry_count(face);
    if (use < 0 || use >= entries || face->curvelist == nullptr || face->curvelist[use] == nullptr)
        return VERTEX_USE_SOUND;
    if (type_at(slots, count, face->surfid) == 0) return VERTEX_USE_SOUND;

    // The (u, v) curve runs along the loop: from the edge's start vertex when
    // the use runs with the edge, from its end vertex otherwise.
    const int32_t use_start = face->direction[use] >= 1 ? edge->vertid[0] : edge->vertid[1];
    // For an edge from vertex 12 to vertex 15 used with direction -1, use_start is 15, so vertex
    // 15 is compared at t = 0 and vertex 12 at t = 1.
    const double t = vertex_id == use_start ? 0.0 : 1.0;
    double uv[3];
    if (eval_pcurve(face->curvelist[use], 1, &t, 1, uv) != 0) return VERTEX_USE_SOUND;
    double on_surface[3];
    if (eval_gco_surface(slots, face->surfid, 1, uv, on_surface) != 0) return VERTEX_USE_SOUND;
    const double h = squared_distance(on_surface, vertex->org);
    if (h <= tol2) return VERTEX_USE_SOUND;

    // The vertex missed the end of the (u, v) curve, and its projection onto the surface tells
    // which of the two is off. With tol 0.001, a curve end 0.01 away and a foot 0.0002 away give
    // code 5 and distance 0.01; a foot 0.004 away gives code 6 and 0.004.
    double record[9];
    double foot_uv[2] = {uv[0], uv[1]};
    // The foot's x, y and z are read from the first three values of record. When the projection
    // fails, the vertex cannot be shown to lie off the surface, so the result is code 5 with the
    // distance from the curve's end.
    if (project_point_to_gco_surface(vertex->org, slots, face->surfid, kProjectionTolerance, 1, 1, record,
                                     foot_uv) != 0) {
        if (distance) *distance = std::sqrt(h);
        return VERTEX_USE_OFF_UV_CURVE;
    }
    const double l = squared_distance(record, vertex->org);
    if (l > tol2) {
        if (distance) *distance = std::sqrt(l);
        return VERTEX_USE_OFF_SURFACE;
    }
    if (distance) *distance = std::sqrt(h);
    return VERTEX_USE_OFF_UV_CURVE;
}
