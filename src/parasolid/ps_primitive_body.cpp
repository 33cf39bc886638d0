// Primitive solid to kernel body (see ps_primitive_body.h): the kind name,
// the dispatch by subtype, the isolated (facetted) solid route and the face
// colours.
//
// Sections: kind names; dispatch; isolated solids; face colours; the entry.
#include "parasolid/ps_primitive_body.h"

#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/fsol_conversion.h"
#include "parasolid/ps_analytic_bodies.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_primitive_routes.h"
#include "parasolid/ps_routes.h"
#include "parasolid/ps_sweep_bodies.h"
#include "platform/pk/pk_classic.h"
#include "primitives/brep_entity_block.h"
#include "repair/fsol_massage.h"

namespace {

// The colour system of a COLOUR attribute that holds packed red, green, blue.
constexpr int kPrimitiveRgbColourSystem = 100;

// ---- Dispatch ---------------------------------------------------------------

// Whether the subtype's route reads a parameter record (every route but the
// volume and isolated ones, which name another entity, and the unsupported
// subtypes, which have no route).
bool primitive_reads_record(int subtype) {
    return (subtype >= PSOL_SPHERE && subtype <= PSOL_PYRAMID) ||
           (subtype >= PSOL_CLOSED_SURFACE && subtype <= PSOL_PROJECTION);
}

// The analytic builders, then the monikers of the body made.
int analytic_primitive_body(int subtype, gco_data slot, int* body) {
    int status = -1;
    switch (subtype) {
        case PSOL_SPHERE: status = sphere_to_ps_body(slot, body); break;
        case PSOL_CYLINDER: status = cylinder_to_ps_body(slot, body); break;
        case PSOL_CONE: status = cone_to_ps_body(slot, body); break;
        default: status = torus_to_ps_body(slot, body); break;
    }
    if (status != 0) return status;
    return attach_body_monikers(*body);
}

// A prism or vase: the first body of the sweep's list.
int swept_primitive_body(int subtype, int32_t id, gco_data slot, gco_block* block, int* body) {
    std::vector<int> bodies;
    const int status = subtype == PSOL_LINEAR_SWEEP ? linear_sweep_to_ps_bodies(slot, block, &bodies)
                                                    : rotational_sweep_to_ps_bodies(slot, block, &bodies);
    if (status == 0 && bodies.size() > 1)
        log_error("ERROR : > 1 solid prism primitive %d not supported \n", id);
    if (!bodies.empty()) *body = bodies.front();
    return status;
}

// A volume primitive: the B-rep solid it names.
int volume_primitive_body(gco_block* block, int32_t solid, int* body) {
    if (!live_block_object<void>(block, solid, GCO_BREP) || brep_to_ps_body(block, solid, body) != 0) {
        log_error("volume entity write failed\n");
        return -1;
    }
    return 0;
}

// An isolated primitive: the first body of the facetted solid it names.
int isolated_primitive_body(gco_block* block, int32_t solid, int* body) {
    std::vector<int> bodies;
    if (!live_block_object<fsol>(block, solid, GCO_FSOL) ||
        isolated_solid_to_ps_bodies(&block->gco_data[solid], &bodies) != 0 || bodies.empty()) {
        log_error("isolated solid entity write failed\n");
        return -1;
    }
    if (bodies.size() > 1) log_error("ERROR : facetted solid split to faces not supported \n");
    *body = bodies.front();
    return 0;
}

// ---- Isolated solids ----------------------------------------------------------

// The open-solid route on slot 0 of the converted block: its sewn bodies.
int isolated_solid_sheets(gco_block* converted, std::vector<int>* bodies) {
    int made = 0, failed = 0;
    return open_solid_to_ps_bodies(converted, 0, bodies, &made, &failed);
}

}  // namespace

// ---- Kind names -----------------------------------------------------------------

const char* primitive_kind_name(int subtype) {
    switch (subtype) {
        case PSOL_SPHERE: return "sphere primitive";
        case PSOL_BOX: return "pppd primitive";
        case PSOL_CYLINDER: return "cylinder primitive";
        case PSOL_CONE: return "cone primitive";
        case PSOL_TORUS: return "torus primitive";
        case PSOL_ROTATIONAL_SWEEP: return "vase primitive";
        case PSOL_PIPE: return "pipe primitive";
        case PSOL_LINEAR_SWEEP: return "prism primitive";
        case PSOL_PYRAMID: return "pyramid primitive";
        case PSOL_CLOSED_SURFACE: return "close primitive";
        case PSOL_OFFSET: return "offset primitive";
        case PSOL_PROJECTION: return "project primitive";
        case PSOL_BREP: return "volume primitive";
        case PSOL_FSOL: return "isolated primitive";
        case PSOL_GUIDED_SWEEP: return "sweep primitive";
        default: return "unknown primitive";
    }
}

// ---- Dispatch -------------------------------------------------------------------

int dispatch_primitive_body(gco_block* block, int32_t id, int* body) {
    if (!body) return -1;
    *body = -1;
    const psol* primitive = live_block_object<psol>(block, id, GCO_PSOL);
    if (!primitive) return -1;   // the caller names the entity it could not write
    const int subtype = primitive->subtype;
    const gco_data slot = block->gco_data[id];
    // Every route but the volume and isolated ones reads the parameter
    // record: a primitive that lost it is refused before any of them runs.
    if (primitive_reads_record(subtype) && primitive->prim.record == nullptr) {
        log_error("Error - primitive %d of type %d holds no parameters\n", id, subtype);
        return -1;
    }
    int status = -1;
    switch (subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        case PSOL_TORUS: status = analytic_primitive_body(subtype, slot, body); break;
        case PSOL_BOX: status = box_primitive_to_ps_body(slot, body); break;
        case PSOL_PIPE: status = pipe_primitive_to_ps_body(slot, block, body); break;
        case PSOL_PYRAMID: status = pyramid_to_ps_body(slot, block, body); break;
        case PSOL_OFFSET: status = offset_primitive_to_ps_body(slot, block, body); break;
        case PSOL_PROJECTION: status = projection_to_ps_body(slot, block, body); break;
        case PSOL_CLOSED_SURFACE:
            status = close_primitive_to_ps_body(slot, block, body);
            if (status != 0) log_error("Error - unsupported primitive %d\n", subtype);
            break;
        case PSOL_ROTATIONAL_SWEEP:
        case PSOL_LINEAR_SWEEP: status = swept_primitive_body(subtype, id, slot, block, body); break;
        case PSOL_BREP: status = volume_primitive_body(block, primitive->prim.id, body); break;
        case PSOL_FSOL: status = isolated_primitive_body(block, primitive->prim.id, body); break;
        default:
            log_error("Error - unsupported primitive %d\n", subtype);
            return -1;
    }
    if (status != 0) return status;
    // Success must come with a body: a route that made none has nothing for
    // the part, and the caller reports the primitive as failed.
    return *body > 0 ? 0 : -1;
}

// ---- Isolated solids --------------------------------------------------------------

int isolated_solid_to_ps_bodies(gco_data* slot, std::vector<int>* bodies) {
    if (!slot || !bodies || !slot->header || slot->header->entity_type != GCO_FSOL || !slot->entity) return -1;
    if (run_options.fsol_fix) {
        const int massaged = massage_fsol(static_cast<fsol*>(slot->entity));
        print_write_message("Solid massage process returns %d\n", massaged);
    }
    gco_data* entities = nullptr;
    int32_t count = 0;
    if (convert_fsol_to_brep(slot, &entities, &count) != 0 || !entities || count <= 0) {
        free_brep_entity_block(&entities, count);
        return -1;
    }
    gco_block converted{entities, count, count, 0xffffffffu};
    int status = -1;
    if (run_options.split_brep) {
        status = isolated_solid_sheets(&converted, bodies);
    } else {
        const int32_t heal = run_options.heal;
        run_options.heal = 0;
        int body = 0;
        status = brep_to_ps_body(&converted, 0, &body);
        if (status == 0 && body > 0) {
            bodies->push_back(body);
        } else {
            status = isolated_solid_sheets(&converted, bodies);
        }
        run_options.heal = heal;
    }
    free_brep_entity_block(&converted.gco_data, converted.num_ents);
    return status;
}

// ---- Face colours -------------------------------------------------------------------

int attach_primitive_face_colours(int body, gco_block* block, int32_t id) {
    const bool debug = kwl_debug();
    int32_t system = 0, packed = 0;
    const int read = (block && block->gco_data && id >= 0 && id < block->num_ents)
                         ? get_colour_attribute(block->gco_data, id, &system, &packed)
                         : -1;
    if (read != 0 || system != kPrimitiveRgbColourSystem) {
        if (debug) log_info("INFO : Non zero retcode or non-rgb colour from get_gco_data_colour for body %d\n", id);
        return read;
    }
    static const char kColourName[] = "SDL/TYSA_COLOUR";
    const int name_length = static_cast<int>(std::strlen(kColourName));
    int definition = 0, ifail = 0;
    ENDFNM(&name_length, kColourName, &definition, &ifail);
    if (ifail != 0 || definition == 0) {
        log_error("ERROR : %d attempting to get COLOUR attribute tag\n", ifail);
        return ifail != 0 ? ifail : -1;
    }
    // 0xRRGGBB: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
    const int rgb[3] = {(packed >> 16) & 0xff, (packed >> 8) & 0xff, packed & 0xff};
    const double reals[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
    if (debug) {
        log_info("INFO : Body (PS tag %d), has colour attributes attached\n", body);
        log_info("INFO :   RGB values %d %d %d\n", rgb[0], rgb[1], rgb[2]);
        log_info("INFO :      (%f %f %f)\n", reals[0], reals[1], reals[2]);
    }
    int faces = 0, count = 0;
    const int class_face = kPsFace;
    IDCOEN(&body, &class_face, &faces, &count, &ifail);
    if (ifail != 0) {
        log_error("  Error %d in idcoen call for faces\n", ifail);
        return ifail;
    }
    std::vector<int> tags(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0) {
        const int first = 1;
        GTTGLI(&faces, &first, &count, tags.data(), &ifail);
    }
    ps_delete_entity(faces);
    if (ifail != 0) return ifail;
    const int none = 0, three = 3;
    for (int face : tags) {
        CREATT(&face, &definition, &none, nullptr, &three, reals, &none, nullptr, &none, nullptr, nullptr, &ifail);
        if (ifail != 0)
            log_error("ERROR : %d attaching face colour attribute\n", ifail);
        else if (debug)
            log_info("INFO : Face (PS tag %d), has colour attributes attached\n", face);
    }
    return ifail;
}

// ---- The entry ----------------------------------------------------------------------

int primitive_to_ps_body(gco_block* block, int32_t id, int* body, const char** kind_name) {
    const psol* primitive = live_block_object<psol>(block, id, GCO_PSOL);
    if (kind_name) *kind_name = primitive_kind_name(primitive ? primitive->subtype : 0);
    if (!body) return -1;
    *body = 0;
    if (ps_attribute_defs().id == 0) define_ps_attributes();
    const int status = dispatch_primitive_body(block, id, body);
    if (status != 0) return status;
    if (*body != 0) attach_primitive_face_colours(*body, block, id);
    return 0;
}
