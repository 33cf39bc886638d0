// Body check fault analysis (see ps_body_fixes.h): every fault the kernel's
// body check found is reported with what ties it back to the GCO solid's
// faces, edges and vertices; a body that is only inside out is turned the
// right way out, and a body whose only faults are face-face ones that may be
// wrong (13816, 13829) is kept.
//
// The kernel's lists are read with their counts checked; an enquiry that
// fails is reported and the analysis goes on. Kernel positions and lengths
// are metres, reported in model units (times the kernel scale).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/attribute_list.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_tolerance_attributes.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"

namespace {

// Upper bound on a fault count taken from the kernel, 1048576. A larger count is refused before
// vectors are sized from it.
constexpr int kMaxFaults = 1 << 20;
// Fault tokens the kernel layer does not give but the analysis knows.
constexpr int kFaultDegenerateGeometry = 13806;
constexpr int kFaultVerticesTouch = 13821;

// What the analysis knows of the solid: its block, its faces by position
// (parallel to the face tags) and its edges (parallel to the edge tags).
struct SolidView {
    gco_block* block = nullptr;
    // Index k here and in face_tags is the same face, so a position found by tag gives the GCO id
    // directly. Both arrays must keep the same order.
    std::vector<int32_t> face_ids;
    const int* face_tags = nullptr;
    int faces = 0;
    // Borrowed pointers into the caller's arrays, as is face_tags; the view copies neither, so
    // those arrays must outlive it.
    const int* edge_tags = nullptr;
    const int32_t* edge_ids = nullptr;
    int edges = 0;
    // Model units per metre. With 1000, a kernel length of 0.0125 is reported as 12.5. make_view
    // replaces this default by the kernel's own scale.
    double scale = 1000;
    const char* label = "";

    template <class T>
    T* object(int32_t id, int type) const {
        // A null block gives a null object, so callers test the result and not the block.
        return block ? live_object<T>(block->gco_data, block->num_ents, id, type) : nullptr;
    }
    // Face position of a kernel face tag, from `from` on; -1 when none.
    int face_position(int tag, int from = 0) const {
        // Bounded by both the tag count and the id count, since callers index face_ids with the
        // result. One tag can stand at several positions: with tags 40, 41, 40 a search for 40
        // gives 0, then from 1 gives 2, then from 3 gives -1.
        for (int k = from; k < faces && k < static_cast<int>(face_ids.size()); ++k)
            if (face_tags[k] == tag) return k;
        return -1;
    }
    int edge_position(int tag) const {
        // The first match wins. With no edge tags the count is 0, so the null pointer is not read.
        for (int k = 0; k < edges; ++k)
            if (edge_tags[k] == tag) return k;
        return -1;
    }
    // The type of a live entity with its object, else 0.
    int live(int32_t id) const {
        const gco_data* slot = block ? live_slot(block->gco_data, block->num_ents, id) : nullptr;
        // The result doubles as a truth value: callers compare it with 0 to learn whether a curve
        // or surface can be evaluated or printed.
        return slot && slot->entity ? slot->header->entity_type : 0;
    }
    int32_t surface_of(int32_t face_id) const {
        const auto* face = object<gco_face>(face_id, GCO_FACE);
        // -1 stands for a face that could not be found; it is printed as it is, and tested before
        // any slot is indexed with it.
        return face ? face->surfid : -1;
    }
};

// The three reals of a position list, metres: false when it cannot be read.
bool fault_position(int list, double xyz[3]) {
    // Kernel lists count from 1, and the classic interface takes every argument by address, hence
    // the named constants.
    const int start = 1, count = 3;
    int ifail = 0;
    GTRLLI(&list, &start, &count, xyz, &ifail);
    return ifail == 0;
}

// The two faces of a face-face fault entity (a tag list): ifail and count
// reported through the out cells.
bool face_pair(int entity, int faces[2], int* ifail, int* count) {
    *ifail = 0;
    *count = 0;
    // The length is read first because the caller's array holds just two tags. A list of another
    // length fails with ifail still 0, which is why the callers print the count next to the code.
    COLIST(&entity, count, ifail);
    if (*ifail != 0 || *count != 2) return false;
    const int start = 1, two = 2;
    GTTGLI(&entity, &start, &two, faces, ifail);
    return *ifail == 0;
}

// Ties the two kernel faces to positions in the solid's face list. A dash marks a tag that is not
// among the solid's face tags, so the line still shows which of the two was recognised.
void index_line(const SolidView& v, const int faces[2]) {
    log_error(" face tags %d %d    index ", faces[0], faces[1]);
    for (int k = 0; k < 2; ++k) {
        const int position = v.face_position(faces[k]);
        if (position >= 0)
            log_continue(" %d ", position);
        else
            log_continue(" - ");
    }
    log_continue(" \n");
}

// The two kernel vertices of an edge: false after the trace error.
bool edge_vertices(int edge, int vertices[2]) {
    const int type = KI_class_vertex;
    int list = 0, count = 0, ifail = 0;
    // The kernel makes a new list for the answer, and this function owns it: every path after a
    // successful call has to delete it.
    IDCOEN(&edge, &type, &list, &count, &ifail);
    if (ifail != 0 || count != 2) {
        log_error("Edge trace error for vertices\n");
        // The call worked but the edge does not have two vertices, as with a closed edge. The list
        // exists all the same and is deleted here; after a failed call there is none to delete.
        if (ifail == 0) ps_delete_entity(list);
        return false;
    }
    const int start = 1;
    GTTGLI(&list, &start, &count, vertices, &ifail);
    // Deleted before the read is judged, so the list goes away whether or not the vertices were
    // obtained.
    ps_delete_entity(list);
    if (ifail != 0) {
        log_error("Vertex trace error for vertex list\n");
        return false;
    }
    return true;
}

// The point of a kernel vertex, metres: false after the trace error.
bool vertex_point(int vertex, double xyz[3]) {
    int point = 0, ifail = 0;
    IDPOFV(&vertex, &point, &ifail);
    // A zero tag is treated like a failed call, so OUTPOI is not asked about a vertex without a
    // point.
    if (ifail != 0 || point == 0) {
        log_error("Point trace error for vertex\n");
        return false;
    }
    OUTPOI(&point, xyz, &ifail);
    if (ifail != 0) {
        log_error("Point coords read error for vertex\n");
        return false;
    }
    return true;
}

// Declared ahead of its definition because region() calls it.
void print_fault_face_view(int entity, const double position[3], const SolidView& v);

// The edge report of a vertex-edge fault (13818 with the fin report, 13821
// with the tolerance attributes).
void edge_report(int token, int edge_tag, const SolidView& v) {
    // Read without a null test: analyse_body_check_faults returns early on a null block, so the
    // fault reports run with one present.
    gco_data* slots = v.block->gco_data;
    const int k = v.edge_position(edge_tag);
    // An edge tag outside the solid's list leaves this null. The GCO part is then skipped, but the
    // kernel part below still runs, as it needs just the tag.
    const gco_edge* edge = k >= 0 ? v.object<gco_edge>(v.edge_ids[k], GCO_EDGE) : nullptr;
    if (edge != nullptr) {
        const int32_t edge_id = v.edge_ids[k];
        if (token == KI_fault_vertex_off_edge) {
            log_error("    gco edge id %d ", edge_id);
            log_continue(" vertex ids %d %d\n", edge->vertid[0], edge->vertid[1]);
            // Measures each end vertex against the edge's GCO curve. This is GCO data, already in
            // model units, so the distance is printed without the scale; the kernel distances
            // further down are multiplied by it.
            for (int32_t vertex_id : edge->vertid) {
                const auto* vertex = v.object<gco_vertex>(vertex_id, GCO_VERTEX);
                double foot[3], param = 0, distance = 0;
                if (vertex != nullptr && v.live(edge->curvid) &&
                    project_point_to_gco_curve(slots, edge->curvid, vertex->org, foot, &param, &distance) == 0)
                    print_write_message("vertex %d curve %d dist %.9f param %.9f\n", vertex_id, edge->curvid,
                                        distance, param);
            }
            // The extents are printed so that the vertex parameters above can be compared with
            // them: a parameter outside the range puts the foot beyond the end of the curve.
            double start = 0, end = 0;
            if (v.live(edge->curvid) &&
                get_gco_curve_extents(slots, edge->curvid, &start, &end) == 0)
                print_write_message("curve extents %.9f %.9f\n", start, end);
        } else {
            log_error("  gco edge id %d ", edge_id);
            log_continue(": gco curve id %d ", edge->curvid);
            log_continue(": gco curve id %d ", edge_id);
            log_continue(" vertex ids %d %d\n", edge->vertid[0], edge->vertid[1]);
        }
    }

    // From here the report describes the kernel's edge. Seeing both sides shows whether a gap was
    // already in the GCO geometry or appears only in the kernel body.
    int vertices[2] = {0, 0};
    // Without both vertex tags nothing further can be measured, so the attribute and fin reports
    // below are skipped too.
    if (!edge_vertices(edge_tag, vertices)) return;
    double points[2][3] = {{0, 0, 0}, {0, 0, 0}};
    // Remembers which vertex points were read. The later loops skip the others, whose coordinates
    // are just the zeros they started with.
    bool have[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        have[i] = vertex_point(vertices[i], points[i]);
        if (have[i])
            log_error("Vertex tag %d coords %.8f %.8f %.8f\n", vertices[i], points[i][0] * v.scale,
                      points[i][1] * v.scale, points[i][2] * v.scale);
    }
    for (int i = 0; i < 2; ++i) {
        if (!have[i]) continue;
        double tolerance = 0;
        int ifail = 0;
        OUTLEN(&vertices[i], &tolerance, &ifail);
        // -1 marks a tolerance the kernel did not give, so it cannot be mistaken for a real one of
        // 0. A tolerance of 0.00001 m at scale 1000 prints as 0.010000.
        tolerance = ifail != 0 ? -1 : tolerance * v.scale;
        double parameter = 0, distance = 0, closest[3];
        ifail = 0;
        // The closest point of the edge to its own vertex. The distance is a length and is scaled
        // when printed; the curve parameter is not. A distance larger than the printed tolerance
        // means the vertex lies outside its tolerance of the edge.
        CLPTEN(&edge_tag, points[i], &parameter, &distance, closest, &ifail);
        if (ifail != 0)
            log_error("Vert %d to PS edge error %d\n", vertices[i], ifail);
        else
            print_write_message("Vert %d to PS edge at param %f distance %f set tol %f\n", vertices[i], parameter,
                                distance * v.scale, tolerance);
    }
    // For touching vertices the recorded error attributes are listed as well, first the vertex's
    // own, then those of the edges meeting at it, because a large value there can explain why two
    // vertices come together.
    if (token == kFaultVerticesTouch && edge != nullptr) {
        for (int32_t vertex_id : edge->vertid) {
            const auto* vertex = v.object<gco_vertex>(vertex_id, GCO_VERTEX);
            if (vertex == nullptr) continue;
            double value = 0;
            if (tolerance_value(slots, vertex_id, kVertexTolKey, 0, &value))
                log_error("   vertex %d error attribute %f\n", vertex_id, value);
            // The list pointer is tested along with the count, so a vertex with a count but no
            // list is passed over.
            for (int32_t e = 0; e < vertex->ncurves && vertex->edgelist != nullptr; ++e) {
                const int32_t other = vertex->edgelist[e];
                if (v.object<gco_edge>(other, GCO_EDGE) != nullptr &&
                    tolerance_value(slots, other, kEdgeTolKey, 0, &value))
                    log_error("   vertex %d edge %d error attribute %f\n", vertex_id, other, value);
            }
        }
    }
    // The fins are examined for a vertex off its edge only; the touching-vertices report ends
    // here.
    if (token != KI_fault_vertex_off_edge) return;

    const int fin_type = 5010;
    int fins[2] = {0, 0};
    if (edge_entity_pair(edge_tag, fin_type, fins, "Edge trace error for fins\n", "Fin trace error for fin list\n") != 0)
        return;
    for (int fin : fins) {
        // ends receives six lengths in metres, which are scaled for the message, while the two
        // parameters are printed as read.
        double parameters[2] = {0, 0}, ends[6] = {0, 0, 0, 0, 0, 0};
        int curve_type = 0, sense = 0;
        int ifail = 0;
        OUGEEF(&fin, parameters, &curve_type, &sense, ends, &ifail);
        if (ifail != 0) {
            log_error("Fin GE read error %d for fin tag %d\n", ifail, fin);
            // One unreadable fin does not end the report; the other fin is still described.
            continue;
        }
        print_write_message("Fin %d params %.8f %.8f curve type %d sense %d\n", fin, parameters[0], parameters[1],
                            curve_type, sense);
        print_write_message("  %.8f %.8f %.8f %.8f %.8f %.8f\n", ends[0] * v.scale, ends[1] * v.scale,
                            ends[2] * v.scale, ends[3] * v.scale, ends[4] * v.scale, ends[5] * v.scale);
        for (int i = 0; i < 2; ++i) {
            if (!have[i]) continue;
            double parameter = 0, distance = 0, closest[3];
            ifail = 0;
            // The same vertex points as above, now against the curve of one fin. Comparing these
            // distances with the one to the edge shows which side's curve is away from the vertex.
            CLPTEN(&fin, points[i], &parameter, &distance, closest, &ifail);
            if (ifail != 0)
                log_error("Vert %d to PS fin curve %d error %d\n", vertices[i], fin, ifail);
            else
                print_write_message("Vert %d to PS fin curve %d distance %f param %f\n", vertices[i], fin,
                                    distance * v.scale, parameter);
        }
    }
}

// The vertex where loop entry e starts in loop order.
int32_t entry_start_vertex(const SolidView& v, const gco_face* face, int e) {
    const auto* edge = v.object<gco_edge>(face->edgeptr[e], GCO_EDGE);
    // The -1 is not a vertex id; the caller's lookup then finds no vertex and the entry is
    // skipped.
    if (edge == nullptr) return -1;
    // An entry used backwards starts at the edge's second vertex. For vertices 7 and 9, a positive
    // direction gives 7 and any other gives 9, so walking the entries visits the corners in loop
    // order.
    return face->direction[e] > 0 ? edge->vertid[0] : edge->vertid[1];
}

void vertex_off_face(int entity, const SolidView& v) {
    // The faulty entity is the face's tag. If the solid does not have that face there is nothing
    // to relate it to, and the fault leaves no line here, though it still counts against the body.
    const int k = v.face_position(entity);
    if (k < 0) return;
    const int32_t face_id = v.face_ids[k];
    const auto* face = v.object<gco_face>(face_id, GCO_FACE);
    if (face == nullptr) return;
    log_error("Vertex not on surface - face %d id %d surface %d\n", k, face_id, face->surfid);
    const int uses = face_entry_count(face);
    // Equal to 1e-9 m expressed in model units: 1e-6 when the scale is 1000.
    const double tolerance = 1e-9 * v.scale;
    for (int e = 0; e < uses; ++e) {
        // Entries that are zero or negative are not edge ids and have no start vertex.
        if (face->edgeptr[e] <= 0) continue;
        const int32_t vertex_id = entry_start_vertex(v, face, e);
        const auto* vertex = v.object<gco_vertex>(vertex_id, GCO_VERTEX);
        if (vertex == nullptr) continue;
        // The first three values of the record are the foot on the surface; the error is its
        // distance from the vertex. A vertex at (10, 0, 0) with its foot at (10, 0, 0.003) gives
        // 0.003.
        double record[9], uv[2] = {0, 0};
        if (v.live(face->surfid) != 0 &&
            project_point_to_gco_surface(vertex->org, v.block->gco_data, face->surfid, tolerance, 0, 1, record, uv) ==
                0) {
            const double dx = record[0] - vertex->org[0], dy = record[1] - vertex->org[1],
                         dz = record[2] - vertex->org[2];
            log_error("  vertex %d coords %9f %9f %9f err %.10f\n", vertex_id, vertex->org[0], vertex->org[1],
                      vertex->org[2], std::sqrt(dx * dx + dy * dy + dz * dz));
        } else {
            // With no usable surface or a failed projection the coordinates are still printed,
            // without an error figure.
            log_error("  vertex %d coords %f %f %f\n", vertex_id, vertex->org[0], vertex->org[1], vertex->org[2]);
        }
    }
}

void edge_off_face(int entity, const SolidView& v) {
    const int k = v.face_position(entity);
    if (k < 0) return;
    const int32_t face_id = v.face_ids[k];
    const auto* face = v.object<gco_face>(face_id, GCO_FACE);
    if (face == nullptr) return;
    log_error("Edge not on surface - face %d id %d surface %d\n", k, face_id, face->surfid);
    const int uses = face_entry_count(face);
    for (int e = 0; e < uses; ++e) {
        // An edge used twice by the face, such as a seam, is listed once for each use.
        const int32_t edge_id = face->edgeptr[e];
        const auto* edge = v.object<gco_edge>(edge_id, GCO_EDGE);
        if (edge_id <= 0 || edge == nullptr) continue;
        log_error("  edge %d curve %d", edge_id, edge->curvid);
        // Finds the kernel edge made from this GCO edge to read its tolerance. An edge without a
        // tag, or whose tolerance cannot be read, simply lacks that part of the line.
        for (int j = 0; j < v.edges; ++j) {
            if (v.edge_ids[j] != edge_id) continue;
            double tolerance = 0;
            int ifail = 0;
            OUTLEN(&v.edge_tags[j], &tolerance, &ifail);
            if (ifail == 0) log_continue("  set tol %f", tolerance * v.scale);
            break;
        }
        // The gap of the tolerance analysis, when it is the edge's first row.
        double offset = 0;
        // The slot can be indexed directly because the lookup above has already found a live edge
        // under this id.
        const gco_attribute_list* list = v.block->gco_data[edge_id].attributes;
        if (list != nullptr && list->num_attributes > 0 && list->attributes != nullptr &&
            list->attributes[0].key == kEdgeTolKey &&
            tolerance_value(v.block->gco_data, edge_id, kEdgeTolKey, 0, &offset) && offset > 0)
            log_continue("  offset dist %f", offset);
        // Ends the line that was built up piece by piece, so it has to be reached for every edge
        // whose first part was logged.
        log_continue(" \n");
    }
}

void face_face_problem(int entity, const SolidView& v) {
    int faces[2] = {0, 0}, ifail = 0, count = 0;
    if (!face_pair(entity, faces, &ifail, &count)) {
        log_info(" cannot get face tags %d %d\n", ifail, count);
        return;
    }
    // Both faces must belong to the solid for the report by surface; otherwise the tags and
    // whatever positions are known are printed instead.
    const int p0 = v.face_position(faces[0]), p1 = v.face_position(faces[1]);
    if (p0 < 0 || p1 < 0) {
        index_line(v, faces);
        return;
    }
    const int32_t f0 = v.face_ids[p0], f1 = v.face_ids[p1];
    const int32_t s0 = v.surface_of(f0), s1 = v.surface_of(f1);
    gco_data* slots = v.block->gco_data;
    // The range test has to come before the slot is indexed, since surface_of gives -1 for a face
    // it cannot find. A negative he_id means there is no origin id to print, and the plain GCO ids
    // are used instead.
    const bool live0 = s0 >= 0 && s0 < v.block->num_ents && slots[s0].he_id >= 0;
    const bool live1 = s1 >= 0 && s1 < v.block->num_ents && slots[s1].he_id >= 0;
    if (live0 && live1)
        print_write_message("Surfaces id %d %d  origid %s%d, %s%d\n", s0, s1, v.label, slots[s0].he_id, v.label,
                            slots[s1].he_id);
    else
        print_write_message("Surface gco ids %d %d; face gco ids %d %d\n", s0, s1, f0, f1);
    // Looks for the edges shared by the two faces and prints a point on each, which tells the
    // reader where they meet. Faces that share no edge give no such line.
    for (int j = 0; j < v.edges; ++j) {
        const auto* edge = v.object<gco_edge>(v.edge_ids[j], GCO_EDGE);
        if (edge == nullptr || edge->nface != 2) continue;
        // The edge may list its two faces in either order.
        const bool pair = (edge->faceid[0] == f0 && edge->faceid[1] == f1) ||
                          (edge->faceid[0] == f1 && edge->faceid[1] == f0);
        const double half = 0.5;
        double mid[3];
        if (pair && v.live(edge->curvid) != 0 &&
            eval_gco_curve(slots, edge->curvid, 1, &half, 1, mid) == 0)
            print_write_message(" edge mid point %f %f %f\n", mid[0], mid[1], mid[2]);
    }
}

// The inside-out fault of a body with no other: 10 when the body is kept
// (its volume is not negative, or it was turned the right way out), else 0.
int inside_out(int body) {
    const int one = 1, token = KI_mass_centre;
    const double accuracy = 0.95;
    // MASSPR returns its results as kernel lists that this function then owns. The volume is the
    // first value of the second list.
    int lists[5] = {0, 0, 0, 0, 0};
    int ifail = 0;
    MASSPR(&body, &one, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
    if (ifail != 0) {
        log_error("Mass property calc failure %d\n", ifail);
        return 0;
    }
    double volume = 0;
    const int start = 1, count = 1;
    int read = 0;
    GTRLLI(&lists[1], &start, &count, &volume, &read);
    // Deleted before the read result is looked at, so a failed read does not leave them behind. A
    // zero tag means no list was returned.
    for (int list : lists)
        if (list != 0) ps_delete_entity(list);
    if (read != 0) {
        log_error("Mass property calc failure %d\n", read);
        return 0;
    }
    log_error("volume %.10f\n", volume);
    // The sign of the volume decides: outward-facing faces give a positive value, inward-facing
    // ones a negative value. Zero also counts as acceptable here.
    if (volume >= 0) {
        print_write_message("Volume ok - error ignored\n");
        return 10;
    }
    ifail = 0;
    // Changes the caller's body in place by reversing it; the tag stays in use, so the caller
    // keeps working with the same body.
    NEGENT(&body, &ifail);
    if (ifail == 0) {
        log_error("Body faces reversed\n");
        return 10;
    }
    log_error("Body face reversal failed %d\n", ifail);
    return 0;
}

void region(int entity, int position_list, const SolidView& v) {
    double xyz[3] = {0, 0, 0};
    // An unreadable position ends the report for this fault, including the face lines and the
    // debug view, which needs the point.
    if (!fault_position(position_list, xyz)) return;
    log_error(" in region of X %.9f Y %.9f Z %.9f\n", xyz[0] * v.scale, xyz[1] * v.scale, xyz[2] * v.scale);
    // Starts each search one past the last hit, so every position holding this face tag is listed.
    // An entity that is not one of the solid's faces yields no line.
    for (int k = v.face_position(entity); k >= 0; k = v.face_position(entity, k + 1))
        log_error("   face gco id %d surface id %d\n", v.face_ids[k], v.surface_of(v.face_ids[k]));
    print_fault_face_view(entity, xyz, v);
}

void print_fault_face_view(int entity, const double position[3], const SolidView& v) {
    // Costs nothing unless the environment variable is present; its value is not looked at, so
    // even an empty one turns the dump on.
    if (std::getenv("DEBUG_PRINT_FACE") == nullptr || v.face_ids.empty()) return;
    gco_data* slots = v.block->gco_data;
    for (int k = v.face_position(entity); k >= 0; k = v.face_position(entity, k + 1)) {
        const int32_t face_id = v.face_ids[k];
        const auto* face = v.object<gco_face>(face_id, GCO_FACE);
        if (face == nullptr) continue;
        log_debug("Debug face info for face %d\n", face_id);
        log_debug(" in region of X %.9f Y %.9f Z %.9f\n", position[0] * v.scale, position[1] * v.scale,
                  position[2] * v.scale);
        print_face(face);
        if (v.live(face->surfid) != 0) print_gco_surface(slots, face->surfid);
        // Edge ids already printed for this face, so that an edge used twice in its loops is
        // described once.
        std::vector<int32_t> done;
        const int uses = face_entry_count(face);
        for (int e = 0; e < uses; ++e) {
            const int32_t edge_id = face->edgeptr[e];
            if (edge_id <= 0) continue;
            bool seen = false;
            for (int32_t d : done) seen = seen || d == edge_id;
            if (seen) continue;
            int j = 0;
            while (j < v.edges && v.edge_ids[j] != edge_id) ++j;
            // An edge with no kernel tag cannot be measured and is left out of the dump.
            if (j == v.edges) continue;
            done.push_back(edge_id);
            double value = 0;
            if (tolerance_value(slots, edge_id, kEdgeTolKey, 0, &value))
                log_debug("   Edge %d offset attribute %f\n", edge_id, value);
            int tag = v.edge_tags[j], ifail = 0;
            double tolerance = 0;
            OUTLEN(&tag, &tolerance, &ifail);
            if (ifail == 0) log_debug("   Edge tag %d defined tolerance %f\n", tag, tolerance * v.scale);
            double parameter = 0, distance = 0, closest[3] = {0, 0, 0};
            ifail = 0;
            // How far the reported fault point lies from this edge. The edge with the smallest
            // offset is the likeliest neighbour of the fault, and its tolerance above tells
            // whether the point falls within it.
            CLPTEN(&tag, position, &parameter, &distance, closest, &ifail);
            if (ifail == 0)
                log_debug("   Offset of error point to edge %f at X %.4f Y %.4f Z %.4f\n", distance * v.scale,
                          closest[0] * v.scale, closest[1] * v.scale, closest[2] * v.scale);
            int vertices[2] = {0, 0};
            // The edge's own lines are already out; only its vertex lines are dropped when the
            // vertices cannot be read.
            if (!edge_vertices(tag, vertices)) continue;
            for (int vertex : vertices) {
                double xyz[3];
                if (!vertex_point(vertex, xyz)) continue;
                log_debug("      Vertex tag %d coords X %.4f Y %.4f Z %.4f\n", vertex, xyz[0] * v.scale,
                          xyz[1] * v.scale, xyz[2] * v.scale);
                ifail = 0;
                OUTLEN(&vertex, &tolerance, &ifail);
                if (ifail == 0) log_debug("             defined tolerance %f\n", tolerance * v.scale);
            }
        }
    }
}

SolidView make_view(gco_block* block, int32_t solid, const int* tags, int first_face, int faces, int first_edge,
                    int edges, const int32_t* edge_ids) {
    SolidView v;
    v.block = block;
    v.scale = ps_kernel_scale();
    // Used as a prefix to the he_id in messages; a label of 20 characters or more is dropped
    // entirely and not cut short.
    v.label = std::strlen(entity_id_label) >= 20 ? "" : entity_id_label;
    v.face_ids = solid_face_ids(block, solid);
    // Without tags the counts stay 0 and each position lookup gives -1, so the analysis still
    // names the faults but cannot tie them to GCO faces or edges.
    if (tags != nullptr) {
        v.face_tags = tags + first_face;
        // The smaller of the two counts, so a position is valid in both arrays: 12 tags against 10
        // face ids give 10.
        v.faces = faces < static_cast<int>(v.face_ids.size()) ? faces : static_cast<int>(v.face_ids.size());
        // Edge tags are of use only with the matching ids, so both are set together or not at all.
        if (edge_ids != nullptr) {
            v.edge_tags = tags + first_edge;
            v.edge_ids = edge_ids;
            v.edges = edges;
        }
    }
    // Negative counts from the caller become 0, which turns the searches into empty loops.
    if (v.faces < 0) v.faces = 0;
    if (v.edges < 0) v.edges = 0;
    return v;
}

}  // namespace

// Returns 0 when everything was read, -1 for arguments it refuses, or the number of the first list
// that failed: 1 tokens, 2 entities, 3 positions. The caller relies on these numbers to decide
// whether the analysis can go on. The positions vector may be null.
int read_body_check_faults(int faults, int token_list, int entity_list, int position_list, std::vector<int>* tokens,
                           std::vector<int>* entities, std::vector<int>* positions) {
    if (faults <= 0 || faults > kMaxFaults || tokens == nullptr || entities == nullptr) return -1;
    const int start = 1;
    int first_failed = 0;
    auto read = [&](int list, std::vector<int>* into, bool tags, int number) {
        // Sized before the read because the kernel writes straight into it; the zeros are what the
        // caller sees for a list that fails.
        into->assign(static_cast<size_t>(faults), 0);
        int count = faults, ifail = 0;
        if (tags) GTTGLI(&list, &start, &count, into->data(), &ifail);
        else GTINLI(&list, &start, &count, into->data(), &ifail);
        if (ifail == 0) return;
        // Wipes whatever a failed read may have written, so a half-filled list is not taken for
        // real tags.
        into->assign(into->size(), 0);
        // Keeps the earliest failure while the remaining lists are still read. If the entities and
        // the positions both fail, the result is 2.
        if (first_failed == 0) first_failed = number;
    };
    read(token_list, tokens, false, 1);
    read(entity_list, entities, true, 2);
    if (position_list != 0 && positions != nullptr) read(position_list, positions, true, 3);
    else if (positions != nullptr) positions->clear();
    return first_failed;
}

// Frees the lists of a body check and what they hold, so it must run after the analysis that reads
// them. Contents go before their container, since the container is the only place their tags are
// kept. Returns -1 when the held positions could not be read, else 0.
int release_body_check_lists(int faults, int token_list, int entity_list, int position_list) {
    if (faults <= 0) return 0;
    int ifail = 0;
    // The face-face faults' entities are lists of their two faces.
    if (token_list != 0 && entity_list != 0) {
        std::vector<int> tokens(static_cast<size_t>(faults), 0), entities(static_cast<size_t>(faults), 0);
        int start = 1, count = faults, read_tokens = 0, read_entities = 0;
        GTINLI(&token_list, &start, &count, tokens.data(), &read_tokens);
        GTTGLI(&entity_list, &start, &count, entities.data(), &read_entities);
        // If either list could not be read the loop does not run at all, because a token and its
        // entity have to be judged together.
        for (size_t k = 0; k < tokens.size() && read_tokens == 0 && read_entities == 0; ++k) {
            if (tokens[k] != KI_fault_face_face || entities[k] <= 0) continue;
            PK_CLASS_t entity_class = 0;
            // The class is checked before deleting, because the entity tag could otherwise be a
            // piece of the body itself. Only a real tag list is removed.
            if (PK_ENTITY_ask_class(entities[k], &entity_class) != 0 || entity_class != KI_class_tag_list) continue;
            ifail = 0;
            DELENT(&entities[k], &ifail);
        }
    }
    ifail = 0;
    if (token_list != 0) DELENT(&token_list, &ifail);
    if (entity_list != 0) DELENT(&entity_list, &ifail);
    if (position_list == 0) return 0;
    // The position list holds the tags of further lists, one per fault with its three reals. They
    // are collected first and deleted before the outer list.
    std::vector<int> held(static_cast<size_t>(faults), 0);
    int start = 1, count = faults;
    ifail = 0;
    GTTGLI(&position_list, &start, &count, held.data(), &ifail);
    const int read = ifail == 0 ? 0 : -1;
    for (size_t k = 0; k < held.size() && read == 0; ++k) {
        // A fault without a position has no list to delete.
        if (held[k] <= 0) continue;
        ifail = 0;
        DELENT(&held[k], &ifail);
    }
    ifail = 0;
    DELENT(&position_list, &ifail);
    return read;
}

// Returns 10 when the body may be kept and 0 when it must be refused. It can alter the body: a
// lone inside-out fault may have its faces reversed. The kernel lists are read but not freed here;
// release_body_check_lists does that.
int analyse_body_check_faults(int body_tag, int token_list, int entity_list, int position_list, int faults,
                              gco_block* block, int32_t solid, const int* tags, int first_face, int faces,
                              int first_edge, int edges, const int32_t* edge_ids) {
    if (faults <= 0) return 10;
    if (block == nullptr || faults > kMaxFaults) return 0;
    const SolidView v = make_view(block, solid, tags, first_face, faces, first_edge, edges, edge_ids);

    std::vector<int> tokens, entities, positions;
    // A result of 3 is let through on purpose: without positions the faults can still be named and
    // judged, whereas tokens and entities are indispensable.
    const int read = read_body_check_faults(faults, token_list, entity_list, position_list, &tokens, &entities,
                                            &positions);
    if (read == 1) {
        log_error("Error reading the faults of body tag %d\n", body_tag);
        return 0;
    }
    if (read == 2) {
        log_error("Error reading the faulty entities of body tag %d\n", body_tag);
        return 0;
    }
    // Makes the vector as long as the fault count even when there was no position list, so
    // positions[k] can be read in the loop below.
    positions.resize(static_cast<size_t>(faults), 0);
    int ifail = 0;

    // Counts the faults of the two face-face kinds. The body survives at the end only if this
    // equals the number of faults.
    int harmless = 0;
    for (int k = 0; k < faults; ++k) {
        const int entity = entities[k];
        switch (tokens[k]) {
        case KI_fault_inside_out:
            log_error("Body is inside out - tag %d\n", entity);
            // Turning the body round is tried only when this is the sole fault. Together with
            // others it is just reported, and as it does not count as harmless the body is
            // refused.
            if (faults == 1) {
                const int kept = inside_out(body_tag);
                if (kept == 10) return 10;
            }
            break;
        case KI_fault_face_self_int:
            log_error("Error - face self intersects\n");
            region(entity, positions[k], v);
            break;
        case KI_fault_geom_self_int:
            log_error("Error - geometry self intersects\n");
            region(entity, positions[k], v);
            break;
        case kFaultDegenerateGeometry:
            log_error("Error - degenerate geometry\n");
            region(entity, positions[k], v);
            break;
        case KI_fault_invalid_geometry: {
            log_error("Error - Invalid Geometry Tag %d Found - Type codes are:-\n", entity);
            log_error("\n");
            // Room for 20 codes; the print loop is held to that size as well as to the count
            // returned, and does not run if the call failed.
            int codes[20] = {0};
            int count = 0;
            ifail = 0;
            ENENTY(&entity, codes, &count, &ifail);
            for (int c = 0; ifail == 0 && c < count && c < 20; ++c) log_continue("%d   ", codes[c]);
            log_continue("\n");
            break;
        }
        case KI_fault_face_face: {
            // Counted before the details are read, so a position or face pair that cannot be
            // obtained does not change the verdict.
            ++harmless;
            log_error("Error - face - face inconsistency\n");
            double xyz[3] = {0, 0, 0};
            if (fault_position(positions[k], xyz))
                log_error(" in region of X %f Y %f Z %f\n", xyz[0] * v.scale, xyz[1] * v.scale, xyz[2] * v.scale);
            int pair[2] = {0, 0}, count = 0;
            if (!face_pair(entity, pair, &ifail, &count))
                log_error(" cannot get face tags %d %d\n", ifail, count);
            else
                index_line(v, pair);
            break;
        }
        case KI_fault_vertex_off_edge:
            log_error("Vertex not on curve - edge tag %d\n", entity);
            edge_report(tokens[k], entity, v);
            break;
        case kFaultVerticesTouch:
            log_error("Vertices touch - edge tag %d\n", entity);
            edge_report(tokens[k], entity, v);
            break;
        case KI_fault_vertex_off_face:
            vertex_off_face(entity, v);
            break;
        case KI_fault_edge_off_face:
            edge_off_face(entity, v);
            break;
        case KI_fault_no_vertex_at_pole: {
            double xyz[3] = {0, 0, 0};
            const bool have = fault_position(positions[k], xyz);
            // The face is reported at every position where its tag occurs, and the point is added
            // only if it was readable.
            for (int p = v.face_position(entity); p >= 0; p = v.face_position(entity, p + 1)) {
                log_error("Missing vertex at surface singularity - face %d gco id %d surface id %d\n", p,
                          v.face_ids[p], v.surface_of(v.face_ids[p]));
                if (have)
                    log_error(" in region of X %.9f Y %.9f Z %.9f\n", xyz[0] * v.scale, xyz[1] * v.scale,
                              xyz[2] * v.scale);
            }
            break;
        }
        case KI_fault_bad_loops:
            for (int p = v.face_position(entity); p >= 0; p = v.face_position(entity, p + 1)) {
                const int32_t surface = v.surface_of(v.face_ids[p]);
                log_error("Loops inconsistent for face %d id %d surface %d\n", p, v.face_ids[p], surface);
                print_face(v.object<gco_face>(v.face_ids[p], GCO_FACE));
                // The surface is dumped only when its entity is live; the face lines above are
                // printed either way.
                if (v.live(surface) != 0) print_gco_surface(block->gco_data, surface);
            }
            break;
        case KI_fault_face_check_failed:
            ++harmless;
            log_error("Error - face - face checking problem - may be ok\n");
            face_face_problem(entity, v);
            break;
        default:
            // Any token not handled above is reported by its number and, since it is not counted
            // as harmless, leads to refusal.
            log_error("CHCKEN error %d", tokens[k]);
            if (entity > 0)
                log_continue(" tag %d\n", entity);
            else
                log_continue(" \n");
            break;
        }
    }
    // Needs every fault to be of the tolerated kinds: three face-face faults give 3 of 3 and the
    // body is kept, while two of them and one vertex fault give 2 of 3 and it is refused.
    if (harmless == faults) {
        log_error("Errors may be incorrect - downgraded to warning\n");
        log_error("Solid will be created\n");
        return 10;
    }
    return 0;
}

// Entry point for callers that have a face tag and a point but no view of the solid; it builds one
// for this call. The position is in metres, and the output still depends on the DEBUG_PRINT_FACE
// variable.
void print_fault_face(int entity, const double position[3], gco_block* block, int32_t solid, const int* tags,
                      int first_face, int faces, int first_edge, int edges, const int32_t* edge_ids) {
    if (block == nullptr || position == nullptr) return;
    print_fault_face_view(entity, position, make_view(block, solid, tags, first_face, faces, first_edge, edges,
                                                      edge_ids));
}
