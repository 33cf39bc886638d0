// Geometry of a kernel body made from a solid's topology (see
// ps_body_geometry.h).
#include "parasolid/ps_body_geometry.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/surface_transforms.h"
#include "geometry/face_domain_box.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_param_range.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_surfaces.h"
#include "platform/pk/pk_classic.h"
#include "repair/brep_preparation.h"

namespace {

constexpr int kRelaxParameter = 12;
constexpr int kCheckParameter = 10;

// The type of a live entity with its object at id, else 0.
int attach_entity_type(const gco_block* block, int32_t id) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    return slot && slot->entity ? slot->header->entity_type : 0;
}

int32_t attach_he_id(const gco_block* block, int32_t id) {
    return id >= 0 && id < block->num_ents ? block->gco_data[id].he_id : -1;
}

bool attach_quadric(int type) { return type >= GCO_CYLINDER && type <= GCO_TORUS; }

bool attach_diagnostics() { return run_options.tolm_diags || run_options.report_issues || run_options.validate_XT; }

const char* attach_source_label() { return std::strlen(entity_id_label) >= 20 ? "" : entity_id_label; }

void record_geometry(const PsGeometryAttach& how, int geometry) {
    if (how.record != nullptr && geometry != 0) how.record->geometry.push_back(geometry);
}

void record_attached(const PsGeometryAttach& how, int entity) {
    if (how.record != nullptr) how.record->attached.push_back(entity);
}

// Attaches geometry to a face or edge; when the kernel refuses it, fixes the
// geometry (the tag may change) and attaches it again. The last ifail.
int attach_geometry_with_fix(int entity, int* geometry, int sense, int (*fix)(int*)) {
    int& ifail = ps_ifail();
    ifail = 0;
    ATTGEO(&entity, geometry, &sense, &ifail);
    if (ifail != 0 && fix(geometry) == 0) {
        ifail = 0;
        ATTGEO(&entity, geometry, &sense, &ifail);
    }
    return ifail;
}

constexpr int kPdegenKey = 200108;   // "PDEGEN": partial-degeneracy code of a surface

// A psurface collapsed across a whole band holds there a span whose points
// all lie on one line, where the surface is not G1: no kernel takes it. When
// the face's (u, v) box keeps clear of the surface's ends, a copy trimmed to
// the box (the parameters of the edges' (u, v) curves stay as they are) is
// made in its place; null when the surface is not such a one (marked PDEGEN
// 5) or no trim applies.
gco_psurface* psurface_trimmed_to_face(gco_data* slots, const gco_face* face) {
    const int32_t surf = face->surfid;
    if (slot_entity_type(slots, surf) != GCO_PSURFACE || find_int_attribute_row(slots, surf, kPdegenKey, 5) < 0)
        return nullptr;
    int32_t closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 0, 0}, box[4] = {0, 0, 0, 0};
    if (check_surface_closed(slots, surf, &closed_u, &closed_v, range) != 0 || face_domain_uv_box(face, 0, box) != 0)
        return nullptr;
    const bool in_u = box[0] > range[0] && box[2] <= range[2] ? true : box[0] >= range[0] && box[2] < range[2];
    const bool in_v = box[1] > range[1] && box[3] <= range[3] ? true : box[1] >= range[1] && box[3] < range[3];
    if (!in_u && !in_v) return nullptr;
    auto* source = static_cast<gco_psurface*>(slots[surf].entity);
    gco_psurface* copy = copy_psurface(&source);
    if (copy == nullptr) return nullptr;
    bool trimmed = false;
    if (in_u && trim_psurface_in_u(copy, box[0], box[2]) == 0) trimmed = true;
    if (in_v && trim_psurface_in_v(copy, box[1], box[3]) == 0) trimmed = true;
    if (!trimmed) free_psurface(&copy);
    return copy;
}

// The kernel surface of the face's surface attached to the face (after a
// roll mark when psurfaces are refitted). The attachment's ifail (after the
// fix of the kernel surface when the first attempt failed), or -1 when the
// surface could not be made (logged).
int make_and_attach_surface(const PsGeometryAttach& how, const gco_face* face, int face_tag, int* surface_out) {
    gco_block* block = how.block;
    const int32_t surf = face->surfid;
    gco_data* slot = &block->gco_data[surf];
    const int type = slot_entity_type(block->gco_data, surf);
    // A quadric's own normal points into its axis, and a surface of
    // revolution's runs along generator x angle, where the kernel's runs
    // along angle x generator: on both the face runs along the kernel
    // surface when its dirn is not positive. A surface of revolution is
    // never turned either: reversing it runs its generator and its axis the
    // other way over the same angles, which sweeps the opposite part of the
    // revolution. Any other surface is turned to the face's side while its
    // kernel surface is made; one that cannot be turned is attached against
    // the face instead.
    gco_psurface* trimmed = psurface_trimmed_to_face(block->gco_data, face);
    void* kept = slot->entity;
    if (trimmed != nullptr) slot->entity = trimmed;
    int sense = 1;
    bool reversed = false;
    if (attach_quadric(type) || type == GCO_SREVOLUTION)
        sense = face->dirn <= 0 ? 1 : 0;
    else if (face->dirn < 0) {
        reversed = reverse_surface(slot) == 0;
        if (!reversed) sense = 0;
    }
    const char* name = " ";
    int surface_tag = 0;
    const int made = create_ps_surface(slot, &name, &surface_tag);
    if (reversed) reverse_surface(slot);
    if (trimmed != nullptr) {
        slot->entity = kept;
        free_psurface(&trimmed);
    }
    if (made != 0) {
        log_error("Error in creation of surface id %d for solid %d\n", surf, how.solid_label);
        return -1;
    }
    if (attach_diagnostics()) log_gco_tag_map(surf, slot->he_id, surface_tag, 0, name);

    if (how.refit_psurfaces) {
        int mark = 0, mark_ifail = 0;
        ROLSMK(&mark, &mark_ifail);
    }
    const int ifail = attach_geometry_with_fix(face_tag, &surface_tag, sense, fix_kernel_surface);
    record_geometry(how, surface_tag);
    if (ifail == 0) record_attached(how, face_tag);
    *surface_out = surface_tag;
    return ifail;
}

// A psurface the kernel refused (999): attached as its fitted plane when its
// control points lie on one, else, on a closed surface, trimmed to the face's
// outer loop and attached again. The new ifail, or -1 when a surface could
// not be made (logged).
int refit_refused_psurface(const PsGeometryAttach& how, const gco_face* face, int face_tag, int ifail,
                           int* surface_out) {
    gco_block* block = how.block;
    const int32_t surf = face->surfid;
    gco_data* slot = &block->gco_data[surf];
    auto* psurface = static_cast<gco_psurface*>(slot->entity);
    const double unit = run_unit_scale();
    int roll = 0;

    gco_plane* plane = nullptr;
    if (fit_plane_to_psurface(psurface, &plane, 0.0025 / unit) == 0 && plane != nullptr) {
        ROLBLM(&roll);
        // The slot holds the plane while its kernel surface is made; the
        // solid keeps its psurface.
        slot->entity = plane;
        slot->header->entity_type = GCO_PLANE;
        const int result = make_and_attach_surface(how, face, face_tag, surface_out);
        slot->entity = psurface;
        slot->header->entity_type = GCO_PSURFACE;
        void* object = plane;
        free_plain_object(&object);
        return result;
    }
    int32_t closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 0, 0}, fbox[4] = {0, 0, 0, 0};
    if (check_surface_closed(block->gco_data, surf, &closed_u, &closed_v, range) != 0 || closed_u + closed_v <= 0 ||
        face_domain_uv_box(face, 0, fbox) != 0)
        return ifail;
    ROLBLM(&roll);
    if (closed_u && fbox[0] >= range[0] && fbox[2] <= range[2] && fbox[2] - fbox[0] < range[2] - range[0])
        trim_psurface_in_u(psurface, fbox[0], fbox[2]);
    if (closed_v && fbox[1] >= range[1] && fbox[3] <= range[3] && fbox[3] - fbox[1] < range[3] - range[1])
        trim_psurface_in_v(psurface, fbox[1], fbox[3]);
    const int result = make_and_attach_surface(how, face, face_tag, surface_out);
    if (result == 0)
        log_info("INFO : Attachment ok after fix close\n");
    else
        print_face(face);
    return result;
}

// Why a surface or curve could not be attached; geometry that the kernel's
// checks refused is dumped. -1.
int report_attach_problem(const PsGeometryAttach& how, int ifail, const char* what, const char* what_title,
                          int32_t id, void (*dump)(const gco_data*, int)) {
    log_info("INFO : A problem (%d) occurred attaching %s %d %s %d to solid %d topology\n", ifail, what, id,
             attach_source_label(), attach_he_id(how.block, id), how.solid_label);
    if (ifail == KI_invalid_geometry) {
        log_info("INFO : ... The %s Geometry does not pass Parasolid's checks\n", what_title);
        log_info("INFO : ... The body will be created by sewing\n");
        dump(how.block->gco_data, id);
    }
    return -1;
}

}  // namespace

bool ps_attachable_surface_type(int type) {
    return type == GCO_PSURFACE || type == GCO_TCYLINDER || type == GCO_SREVOLUTION || type == GCO_RSURFACE ||
           type == GCO_PLANE || (type >= GCO_CYLINDER && type <= GCO_TORUS);
}

void PsNocheckParameters::apply() {
    int i12 = 0, i10 = 0;
    double second = 0;
    OUINTP(&kRelaxParameter, &relax_, &second, &i12);
    OUINTP(&kCheckParameter, &check_, &second, &i10);
    if (i12 != 0 || i10 != 0) return;
    const int one = 1, zero = 0;
    const double none = 0;
    SEINTP(&kRelaxParameter, &one, &none, &i12);
    SEINTP(&kCheckParameter, &zero, &none, &i10);
    switched_ = true;
    if (i12 + i10 != 0) log_error("Errors in applying nocheck requirements for ATTGEO %d %d\n", i12, i10);
}

void PsNocheckParameters::restore() {
    if (!switched_) return;
    switched_ = false;
    int i12 = 0, i10 = 0;
    const double none = 0;
    SEINTP(&kRelaxParameter, &relax_, &none, &i12);
    SEINTP(&kCheckParameter, &check_, &none, &i10);
    if (i12 + i10 != 0) log_error("Errors in resetting nocheck requirements for ATTGEO %d %d\n", i12, i10);
}

int attach_ps_face_geometry(const PsGeometryAttach& how, int32_t face_id, int face_tag, int* surface_tag) {
    gco_block* block = how.block;
    const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
    const int32_t surf = face != nullptr ? face->surfid : -1;
    if (face == nullptr || !ps_attachable_surface_type(attach_entity_type(block, surf))) {
        log_error("Error in creation of surface id %d for solid %d\n", surf, how.solid_label);
        return -1;
    }
    int made = 0;
    int ifail = make_and_attach_surface(how, face, face_tag, &made);
    if (how.refit_psurfaces && ifail == KI_invalid_geometry && attach_entity_type(block, surf) == GCO_PSURFACE)
        ifail = refit_refused_psurface(how, face, face_tag, ifail, &made);
    if (ifail < 0) return -1;
    if (ifail != 0) return report_attach_problem(how, ifail, "surface", "Surface", surf, print_gco_surface);
    if (surface_tag != nullptr) *surface_tag = made;
    attach_ps_attributes(block->gco_data, face_id, face_tag, how.row);
    return 0;
}

int attach_ps_edge_geometry(const PsGeometryAttach& how, int32_t edge_id, int edge_tag) {
    gco_block* block = how.block;
    const auto* edge = live_block_object<gco_edge>(block, edge_id, GCO_EDGE);
    const int32_t curve = edge != nullptr ? edge->curvid : -1;
    const char* name = " ";
    int curve_tag = 0;
    const int sense = 1;
    if (edge == nullptr || curve <= 0 || attach_entity_type(block, curve) == 0 ||
        create_ps_edge_curve(&block->gco_data[curve], sense, &name, &curve_tag) != 0) {
        log_error("Error in creation of curve id %d for solid %d\n", curve, how.solid_label);
        return -1;
    }
    if (attach_diagnostics()) log_gco_tag_map(curve, block->gco_data[curve].he_id, curve_tag, 0, name);
    const int ifail = attach_geometry_with_fix(edge_tag, &curve_tag, sense, fix_kernel_curve);
    record_geometry(how, curve_tag);
    if (attach_diagnostics()) log_info("TOL_MOD : Curve tag %d attached to PS EDGE tag %d \n", curve_tag, edge_tag);
    if (ifail != 0) return report_attach_problem(how, ifail, "curve", "Curve", curve, print_gco_curve);
    record_attached(how, edge_tag);
    attach_ps_attributes(block->gco_data, edge_id, edge_tag, how.row);
    return 0;
}

int attach_ps_vertex_geometry(const PsGeometryAttach& how, int32_t vertex_id, int vertex_tag) {
    gco_block* block = how.block;
    const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
    int point_tag = 0;
    if (vertex == nullptr || create_ps_vertex_point(vertex, &point_tag) != 0) {
        log_error("Error in creation of vertex point id %d for solid %d\n", vertex_id, how.solid_label);
        return -1;
    }
    record_geometry(how, point_tag);
    if (attach_diagnostics()) log_gco_tag_map(vertex_id, block->gco_data[vertex_id].he_id, point_tag, 0, "vertex point");
    const int sense = 1;
    int& ifail = ps_ifail();
    ifail = 0;
    ATTGEO(&vertex_tag, &point_tag, &sense, &ifail);
    if (attach_diagnostics()) log_info("TOL_MOD : Point tag %d attached to PS VERTEX tag %d \n", point_tag, vertex_tag);
    if (ifail != 0) {
        log_error("Error %d in attachment of vertex to %s topology\n", ifail, how.vertex_topology);
        return -1;
    }
    record_attached(how, vertex_tag);
    attach_ps_attributes(block->gco_data, vertex_id, vertex_tag, how.row);
    return 0;
}

void simplify_ps_body(int body) {
    const int option = KI_simplify_geometry;
    int count = 0;
    ps_ifail() = 0;
    SIMPEN(&body, &option, &count, &ps_ifail());
    if (ps_ifail() != 0)
        log_error("Error %d trying to Simplify Body Tag %d\n", ps_ifail(), body);
    else if (count > 0)
        log_info("%d Geometry Items Simplified in Body tag %d\n", count, body);
}

int ps_body_mass(int body, int token, double* area, double* volume, double centre[3]) {
    const int count = 1;
    const double accuracy = 0.95;
    int lists[5] = {0, 0, 0, 0, 0};
    int ifail = 0;
    MASSPR(&body, &count, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
    if (ifail != 0) return ifail;
    const int one = 1, three = 3;
    int e1 = 0, e2 = 0, e3 = 0;
    GTRLLI(&lists[0], &one, &one, area, &e1);
    GTRLLI(&lists[1], &one, &one, volume, &e2);
    GTRLLI(&lists[2], &one, &three, centre, &e3);
    for (int list : lists) {
        int del = 0;
        if (list != 0) DELENT(&list, &del);
    }
    if (e1 != 0) *area = NAN;
    if (e2 != 0) *volume = NAN;
    if (e3 != 0) centre[0] = centre[1] = centre[2] = NAN;
    return 0;
}

void report_ps_mass_properties(int body) {
    double area = 0, volume = 0, centre[3] = {0, 0, 0};
    if (ps_body_mass(body, KI_mass_centre, &area, &volume, centre) != 0) return;
    if (std::isnan(area) || std::isnan(volume)) return;
    if (area < 1e-4 && volume < 1e-6)
        log_info("Body mass properties surface area %.10f mm**2 volume %.10f mm**3\n", area * 1e6, volume * 1e9);
    else
        log_info("Body mass properties surface area %.10f m**2 volume %.10f m**3\n", area, volume);
}
