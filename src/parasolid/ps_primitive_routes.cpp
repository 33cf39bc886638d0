// Primitives through the B-rep converters, and the direct pipe body (see the
// header).
//
// Sections: shared helpers; box; pyramid; projection; close primitive; the
// direct pipe body; pipe.
#include "parasolid/ps_primitive_routes.h"

#include <cmath>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "geometry/curve_dispatch.h"
#include "math/vector_math.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_sweep_bodies.h"
#include "platform/pk/pk_classic.h"
#include "primitives/brep_entity_block.h"
#include "primitives/brep_linkage.h"
#include "primitives/close_boundary_fix.h"
#include "primitives/primitive_builders.h"
#include "repair/parasolid_preparation.h"

// ---- Shared helpers --------------------------------------------------------------

void* route_primitive_record(const gco_data& slot, int subtype, const char* kind) {
    const auto* solid = (slot.header && slot.header->entity_type == GCO_PSOL) ? static_cast<const psol*>(slot.entity)
                                                                              : nullptr;
    if (!solid || solid->subtype != subtype || !solid->prim.record) {
        log_error("Error - %s primitive has no parameter record\n", kind);
        return nullptr;
    }
    return solid->prim.record;
}

bool route_entity_in_model(const gco_block* block, int32_t id, const char* kind) {
    if (block && block->gco_data && id >= 0 && id < block->num_ents) return true;
    log_error("Error - %s primitive names entity %d outside the model\n", kind, id);
    return false;
}

int converter_block_to_ps_body(gco_data** slots, int32_t count, int* body) {
    gco_block brep{*slots, count, count, 0xffffffffu};
    int made = 0;
    const int status = brep_to_ps_body(&brep, 0, &made);
    free_brep_entity_block(slots, count);
    if (status != 0) return status;
    if (made <= 0) {
        log_debug("The converted primitive solid has no faces: no body\n");
        return -1;
    }
    *body = made;
    return 0;
}

namespace {

// The ids of a record's curve list all within the block. False after the
// route's message for the first that is not (or for a list that is missing).
bool route_curve_ids_in_model(const gco_block* block, int32_t n, const int32_t* ids, const char* kind) {
    if (n <= 0 || !ids) {
        log_error("Error - %s primitive has no curves\n", kind);
        return false;
    }
    for (int32_t k = 0; k < n; ++k)
        if (!route_entity_in_model(block, ids[k], kind)) return false;
    return true;
}

}  // namespace

// ---- Box ---------------------------------------------------------------------------

int box_primitive_to_ps_body(gco_data slot, int* body) {
    *body = 0;
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (ppipd_to_brep_block(slot, &slots, &count) != 0) return -1;
    return converter_block_to_ps_body(&slots, count, body);
}

// ---- Pyramid -----------------------------------------------------------------------

int pyramid_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<pprmd*>(route_primitive_record(slot, PSOL_PYRAMID, "pyramid"));
    if (!record || !route_curve_ids_in_model(block, record->curve_count, record->curves, "pyramid")) return -1;
    if (fix_contour_end_poles(record->curve_count, record->curves, block) != 0) {
        log_error("Error in contour curves for pyramid primitive\n");
        return -1;
    }
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (pyramid_to_brep(slot, block->gco_data, &slots, &count) != 0) return -1;
    const int status = converter_block_to_ps_body(&slots, count, body);
    if (status == 0) print_write_message("Pyramid solid construction successful\n");
    return status;
}

// ---- Projection --------------------------------------------------------------------

int projection_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<pproj*>(route_primitive_record(slot, PSOL_PROJECTION, "project"));
    if (!record || !route_entity_in_model(block, record->entity, "project")) return -1;
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (projection_to_brep(slot, block->gco_data, &slots, &count) != 0) return -1;
    // The preparation may append entities (and so move the array): the block
    // is freed by what it holds afterwards. Its result is not needed: the
    // body builder reports what it cannot make.
    gco_block brep{slots, count, count, 0xffffffffu};
    prepare_block_for_parasolid(&brep, count);
    return converter_block_to_ps_body(&brep.gco_data, brep.num_ents, body);
}

// ---- Close primitive ---------------------------------------------------------------

int close_primitive_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<pclos*>(route_primitive_record(slot, PSOL_CLOSED_SURFACE, "close"));
    if (!record || !route_entity_in_model(block, record->entity, "close")) return -1;
    const int32_t id = record->entity;
    const int32_t type = slot_entity_type(block->gco_data, id);
    if (type == GCO_BREP) {
        int made = 0;
        const int status = brep_to_ps_body(block, id, &made);
        if (status != 0) return status;
        if (made <= 0) return -1;
        *body = made;
        return 0;
    }
    if (type != GCO_PSURFACE) return -1;

    auto* surface = static_cast<gco_psurface*>(block->gco_data[id].entity);
    const int fixed = fix_degenerate_psurface_boundary(surface, 0.001 / run_unit_scale());
    if (fixed == 1)
        print_write_message("Degenerate surface fixed for close solid\n");
    else if (fixed != 0)
        log_error("Error in processing degenerate surface for close solid\n");
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (close_primitive_to_brep(slot, block->gco_data, &slots, &count) != 0) return -1;
    return converter_block_to_ps_body(&slots, count, body);
}

// ---- The direct pipe body ----------------------------------------------------------

namespace {

// Checks the body: 0 sound, 1 faults found, -1 the check itself failed.
int check_pipe_disc(int body) {
    const int no_options = 0;
    int n_faults = 0, faults = 0, entities = 0, positions = 0;
    int& ifail = ps_ifail();
    CHCKEN(&body, &no_options, nullptr, &n_faults, &faults, &entities, &positions, &ifail);
    if (ifail != 0) return -1;
    if (n_faults <= 0) return 0;
    release_body_check_lists(n_faults, faults, entities, positions);
    return 1;
}

// count tags of class entity_class below entity, from position 1 of the
// kernel's list into tags. 0 or -1.
int pipe_constituents(int entity, int entity_class, int count, int* tags) {
    int list = 0, found = 0;
    int& ifail = ps_ifail();
    IDCOEN(&entity, &entity_class, &list, &found, &ifail);
    if (ifail != 0) return -1;
    int status = -1;
    if (found >= count) {
        const int start = 1;
        GTTGLI(&list, &start, &count, tags, &ifail);
        status = ifail == 0 ? 0 : -1;
    }
    ps_delete_entity(list);
    return status;
}

// The disc of radius r (kernel length) about the scaled point p with normal
// t, made a sheet body and swung about the axis through the scaled centre c
// along n by angle. ratio = r / R for the conic's radius R. The body's tag,
// or 0 (everything made on the way deleted again).
int swing_pipe_disc(const double p[3], const double t[3], double r, double ratio, const double c[3],
                    const double n[3], double angle) {
    int& ifail = ps_ifail();
    int circle = 0;
    CRCICU(p, t, &r, &circle, &ifail);
    if (ifail != 0) return 0;

    int body = 0, copy = 0, plane = 0;
    bool made = false;
    if (create_minimum_body(&body, &copy) == 0) {
        double q[3];
        for (int i = 0; i < 3; ++i) q[i] = c[i] + (p[i] - c[i]) * (ratio + 1.0);
        int edge = 0, shell = 0, faces[2] = {0, 0};
        const int sense = 1;
        SCRIBE(&body, &circle, q, q, &edge, &ifail);
        if (ifail == 0 && pipe_constituents(body, kPsShell, 1, &shell) == 0 &&
            pipe_constituents(shell, kPsFace, 2, faces) == 0) {
            CRPLSU(p, t, &plane, &ifail);
            if (ifail == 0) ATTGEO(&faces[0], &plane, &sense, &ifail);
            if (ifail == 0) {
                bool sound = true;
                if (check_pipe_disc(body) == 1) {
                    // The loop runs against the plane on the first face: the
                    // plane goes to the other face of the lamina.
                    DETGEO(&faces[0], &ifail);
                    if (ifail == 0) ATTGEO(&faces[1], &plane, &sense, &ifail);
                    if (ifail != 0 || check_pipe_disc(body) != 0) {
                        log_error("Error in toroidal pipe creation\n");
                        sound = false;
                    }
                }
                if (sound) {
                    int lateral = 0;
                    SWIENT(&body, c, n, &angle, &lateral, &ifail);
                    const int swung = ifail;
                    if (lateral != 0) ps_delete_entity(lateral);
                    made = swung == 0;
                }
            }
        }
    }
    // The circle and the plane were copied onto the body's edge and face.
    ps_delete_entity(circle);
    if (plane != 0) ps_delete_entity(plane);
    if (made) return body;
    if (body != 0) ps_delete_entity(body);
    return 0;
}

// The conic centre line: the disc at its start swung through its range.
int arc_pipe_body(gco_data* slots, int32_t curve_id, double radius, int* body) {
    const auto* arc = static_cast<const gco_conic*>(slots[curve_id].entity);
    // Only a circle keeps the disc's distance from its axis: any other conic
    // would be swung into a torus of the wrong shape.
    if (arc->type != 'a' || !(arc->hmajor > 0) || !std::isfinite(arc->hmajor)) return -1;
    const double scale = ps_kernel_scale();
    const double v[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    double c[3], n[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = (arc->orient[i][0] * v[0] + arc->orient[i][1] * v[1] + arc->orient[i][2] * v[2]) / scale;
        n[i] = arc->orient[i][2];
    }
    const double at_start = 0.0;
    double pt[6];
    if (eval_gco_curve_derivs(slots, curve_id, 1, &at_start, 1, pt) != 0) return -1;
    double p[3] = {pt[0] / scale, pt[1] / scale, pt[2] / scale};
    double t[3] = {pt[3], pt[4], pt[5]};
    if (normalise_vector(t) != 0) return -1;
    const double angle = arc->end_angle - arc->start_angle;
    if (!(angle > 0) || !std::isfinite(angle) || !std::isfinite(radius)) return -1;
    const int made = swing_pipe_disc(p, t, radius / scale, radius / arc->hmajor, c, n, angle);
    if (made == 0) return -1;
    *body = made;
    return 0;
}

// The straight centre line: a cylinder from its start along it.
int line_pipe_body(const gco_string* line, double radius, int* body) {
    const double scale = ps_kernel_scale();
    const double* q = line->sections[0].points;
    double s[3], v[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = q[i] / scale;
        v[i] = (q[3 + i] - q[i]) / scale;
    }
    const double squared = dot3(v, v);
    if (!(squared >= 0.00000001)) return -1;
    double length = std::sqrt(squared);
    const double axis[3] = {v[0] / length, v[1] / length, v[2] / length};
    double r = radius / scale;
    int made = 0;
    int& ifail = ps_ifail();
    CRCYSO(s, axis, &r, &length, &made, &ifail);
    if (ifail != 0) return ifail;
    *body = made;
    return 0;
}

}  // namespace

int toroidal_pipe_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<ppipe*>(route_primitive_record(slot, PSOL_PIPE, "pipe"));
    if (!record || record->curve_count != 1 || !record->curves ||
        !route_entity_in_model(block, record->curves[0], "pipe"))
        return -1;
    const int32_t id = record->curves[0];
    const int32_t type = slot_entity_type(block->gco_data, id);
    if (type == GCO_STRING) {
        const auto* line = static_cast<const gco_string*>(block->gco_data[id].entity);
        if (line->num_sections != 1 || !line->sections || line->sections[0].num_points != 2 ||
            !line->sections[0].points)
            return -1;
        return line_pipe_body(line, record->radius.value, body);
    }
    if (type == GCO_CONIC) return arc_pipe_body(block->gco_data, id, record->radius.value, body);
    return -1;
}

// ---- Pipe --------------------------------------------------------------------------

int pipe_primitive_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<ppipe*>(route_primitive_record(slot, PSOL_PIPE, "pipe"));
    if (!record || !route_curve_ids_in_model(block, record->curve_count, record->curves, "pipe")) return -1;
    if (record->curve_count == 1 && toroidal_pipe_to_ps_body(slot, block, body) == 0) {
        attach_body_monikers(*body);
        return 0;
    }
    *body = 0;
    gco_data* slots = nullptr;
    int32_t count = 0;
    if (pipe_to_brep(slot, block->gco_data, &slots, &count) != 0) return -1;
    validate_brep_linkage(slots, count, 0);
    return converter_block_to_ps_body(&slots, count, body);
}
