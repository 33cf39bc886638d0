/*
 * Moves, scales and mirrors entities by type, singly or as a range, a block, a group or a solid.
 * Most entry points split the transform into rotation, scale and determinant, pack these into a
 * Context and pass single slots to dispatch, where the Column says which rule applies. Entities
 * that refer to others by id come back through transform_gco_entity, so a shared depth counter
 * limits the recursion. transform_brep_solid goes its own way: it lists a solid's geometry first,
 * moves each listed entity once, and then treats the faces if the transform mirrors. Return values
 * are mostly sums of statuses, so a nonzero result does not mean that nothing was changed.
 */
#include "transform/entity_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/face_topology.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/annotation_transforms.h"
#include "transform/assembly_transforms.h"
#include "transform/curve_transforms.h"
#include "transform/solid_transforms.h"
#include "transform/surface_transforms.h"
#include "gco/well_known_attributes.h"
#include "math/vector_math.h"

namespace {

// compose_motion_attributes touches a row only if it has this key, type 'd' and exactly
// kMotionValues values. The first value is left alone and the other 12 hold a transform.
constexpr int kKeyMotion = 44445;
constexpr int kMotionValues = 13;
// Limit on nested transform_gco_entity and transform_group calls taken together. It turns a
// reference cycle into an error instead of a stack overflow.
constexpr int kMaxNesting = 64;
constexpr double kPi = 3.141592653589793;

// The columns of the type table (entity_transforms.h).
enum class Column { entity, gco, range, dditto };

// What dispatch needs to know about the transform. The pointers are borrowed: record belongs to
// the caller, and unit may point into a transform_factors on the caller's stack, so a Context must
// not outlive either.
struct Context {
    const gco_transform* record;   // full transform
    const gco_transform* unit;     // R
    double scale;                  // s
    double determinant;            // d
    bool mirrors() const { return determinant < 0.0; }
};

bool slot_in_block(const gco_data* slots, int num_ents, int id) { return slots && id >= 0 && id < num_ents; }

// A slot without a header gives -1, which lets callers compare types without testing the header
// first.
int entity_type(const gco_data& slot) { return slot.header ? slot.header->entity_type : -1; }

// The types whose facet sample points dispatch moves along. The range test needs the codes from
// GCO_CYLINDER to GCO_TORUS to stay contiguous, as does the one in transform_brep_solid.
bool is_surface_like(int type) {
    return type == GCO_PSURFACE || type == GCO_TCYLINDER || type == GCO_SREVOLUTION || type == GCO_RSURFACE ||
           type == GCO_PLANE || type == GCO_FACE || (type >= GCO_CYLINDER && type <= GCO_TORUS);
}

// Every operation code 4 becomes 5 and every 5 becomes 4.
int swap_csol_operations(void* object) {
    auto solid = static_cast<csol*>(object);
    if (!solid) return -1;
    for (int32_t r = 0; solid->ops && r < solid->nops; ++r) {
        // The else matters: with two separate tests a 4 would become 5 and at once 4 again.
        if (solid->ops[r][0] == 4)
            solid->ops[r][0] = 5;
        else if (solid->ops[r][0] == 5)
            solid->ops[r][0] = 4;
    }
    return 0;
}

// fsol rules A (plain_only false) and B (true, without the KW_SCALE_FSOL step).
int transform_fsol_slot(gco_data& slot, const Context& c, bool plain_only) {
    const int kind = check_cgr_texture_attributes(slot);
    const int status = with_holder<fsol>(slot.entity, [&](fsol** h) { return transform_fsol_points(kind, c.record, h); });
    // The facets are reversed even if the move reported a failure. With plain_only set this is
    // limited to kind 0; otherwise kind is just passed on.
    if (c.mirrors() && slot.entity && (!plain_only || kind == 0)) reverse_fsol_facets(static_cast<fsol*>(slot.entity), kind);
    return status;
}

int transform_fsol2_slot(gco_data& slot, const Context& c) {
    const int status = with_holder<fsol2>(slot.entity, [&](fsol2** h) { return transform_fsol2(c.record, h); });
    if (c.mirrors() && slot.entity) reverse_fsol2_facets(static_cast<fsol2*>(slot.entity));
    return status;
}

// Rotates, scales and translates in that order, so that the translation, already in final units,
// is not scaled. Cylinder and sphere share one set of helpers; cone and torus share the rotation
// and translation, but the torus has its own scaling. The result is the sum of the three statuses.
int analytic_surface(gco_data& slot, int type, const Context& c) {
    const bool cylinder_layout = type == GCO_CYLINDER || type == GCO_SPHERE;
    int sum = cylinder_layout ? rotate_cylinder(c.unit, &slot.entity) : rotate_cone(c.unit, &slot.entity);
    sum += type == GCO_TORUS ? scale_torus(c.scale, &slot.entity)
           : cylinder_layout ? scale_cylinder(c.scale, &slot.entity)
                             : scale_cone(c.scale, &slot.entity);
    sum += cylinder_layout ? translate_cylinder(c.record->translation, &slot.entity)
                           : translate_cone(c.record->translation, &slot.entity);
    return sum;
}

// The draw-ditto text rule: origin as a point, base angle plus the in-plane
// rotation of R (less pi once when the sum passes pi).
int dditto_text(gco_data& slot, const Context& c) {
    auto text = static_cast<Gco_char_block*>(slot.entity);
    if (!text) return -1;
    double origin[3] = {text->origin.x, text->origin.y, text->origin.z};
    transform_position(*c.record, origin);
    text->origin = {origin[0], origin[1], origin[2]};
    double theta = 0.0;
    rotation_angle_from_matrix(c.unit->matrix, &theta);
    text->params.base_angle += theta;
    // A base angle of 3.0 turned by 1.0 gives 4.0, which is stored as about 0.858. Pi is taken off
    // at most once, and negative sums stay as they are.
    if (text->params.base_angle > kPi) text->params.base_angle -= kPi;
    return 0;
}

// Transforms the psol's curve or surface entities after the psol itself.
void transform_psol_entities(gco_data* slots, int num_ents, const psol* object, const Context& c) {
    if (!object->prim.record) return;
    // Handles a null id list as empty, and takes a single id as an array of one. The statuses of
    // the entities are not collected, so the psol's result speaks for the psol alone.
    auto each = [&](const int32_t* ids, int32_t n) {
        for (int32_t k = 0; ids && k < n; ++k)
            transform_gco_entity(slots, num_ents, ids[k], c.record, c.unit, c.scale, c.determinant);
    };
    switch (object->subtype) {
        case PSOL_PIPE: each(static_cast<ppipe*>(object->prim.record)->curves, static_cast<ppipe*>(object->prim.record)->curve_count); break;
        case PSOL_PYRAMID: each(static_cast<pprmd*>(object->prim.record)->curves, static_cast<pprmd*>(object->prim.record)->curve_count); break;
        case PSOL_CLOSED_SURFACE: each(&static_cast<pclos*>(object->prim.record)->entity, 1); break;
        case PSOL_OFFSET: each(&static_cast<pofst*>(object->prim.record)->entity, 1); break;
        case PSOL_PROJECTION: each(&static_cast<pproj*>(object->prim.record)->entity, 1); break;
        default: break;
    }
}

int kw_scale_fsol_step(gco_data& slot, int status, const Context& c) {
    // Runs only after a move that returned 0, and an earlier failure passes through unchanged. The
    // variable just has to be set; its value is not looked at.
    if (status == 0 && std::getenv("KW_SCALE_FSOL")) return scale_fsol_points(c.scale, &slot.entity);
    return status;
}

// One entity by the column's rule. slots and id are the block's (null and -1
// for transform_entity's slot record).
int dispatch(gco_data* slots, int num_ents, int id, gco_data& slot, const Context& c, Column column) {
    const int type = entity_type(slot);
    const bool gco = column == Column::gco;
    const bool entity = column == Column::entity;
    const bool range = column == Column::range;
    const bool dditto = column == Column::dditto;
    // A reference to the slot's own pointer, not a copy, so a pointer replaced through a holder
    // would reach the slot.
    void*& object = slot.entity;
    int status = 0;
    // Cases that return are finished. Cases that break go on to the facet point step after the
    // switch, so a new surface type has to break there and also be listed in is_surface_like.
    switch (type) {
        case GCO_POINT: return with_holder<gco_point>(object, [&](gco_point** h) { return transform_point(c.record, h); });
        case GCO_CONIC:
            return with_holder<gco_conic>(object, [&](gco_conic** h) {
                return transform_conic_with_scale(h, c.record, c.unit, c.scale, c.determinant);
            });
        case GCO_STRING: return with_holder<gco_string>(object, [&](gco_string** h) { return transform_string(c.record, h); });
        case GCO_PCURVE: return with_holder<gco_pcurve>(object, [&](gco_pcurve** h) { return transform_pcurve(c.record, h); });
        case GCO_TEXT:
            if (range) return 0;
            if (dditto) return dditto_text(slot, c);
            return with_holder<Gco_char_block>(object, [&](Gco_char_block** h) { return transform_text(c.record, h); });
        case GCO_PSURFACE:
            status = with_holder<gco_psurface>(object, [&](gco_psurface** h) { return transform_psurface(c.record, h); });
            break;
        case GCO_TCYLINDER:
            if (dditto) return 0;
            status = with_holder<gco_tcylinder>(object, [&](gco_tcylinder** h) {
                return transform_tcylinder(h, c.record, c.unit, c.scale, c.determinant);
            });
            break;
        case GCO_SREVOLUTION:
            if (dditto) return 0;
            status = with_holder<gco_srevolution>(object, [&](gco_srevolution** h) {
                return transform_srevolution(h, c.record, c.unit, c.scale, c.determinant);
            });
            break;
        case GCO_RSURFACE:
            if (dditto) return 0;
            status = with_holder<gco_rsurface>(object, [&](gco_rsurface** h) {
                return transform_rsurface(h, c.record, c.unit, c.scale, c.determinant);
            });
            break;
        case GCO_DIMENSION:
            if (range) return 0;
            // The draw-ditto column still transforms the dimension but reports 0 whatever the
            // status was.
            status = transform_dimension(c.record, &slot, 0);
            return dditto ? 0 : status;
        case GCO_DESIGN:
            // A design needs slots and id to reach its attributes. Only the gco column is sure to
            // act on it; transform_entity has no block to offer and refuses with -1, while the
            // other two columns pass over it.
            if (gco) return transform_design(slots, id, c.record, c.scale);
            return entity ? -1 : 0;
        case GCO_ESPACE:
            if (dditto) return 0;
            return with_holder<gco_espace>(object, [&](gco_espace** h) {
                return transform_espace(h, c.record, c.unit, c.scale, c.determinant);
            });
        case GCO_PLANE:
            status = with_holder<gco_plane>(object, [&](gco_plane** h) {
                return transform_plane_with_scale(h, c.record, c.unit, c.scale, c.determinant);
            });
            break;
        case GCO_VERTEX: return with_holder<gco_vertex>(object, [&](gco_vertex** h) { return transform_vertex(c.record, h); });
        // An edge refers to its curve and vertices by id, so in a block there is nothing to move
        // in the edge itself.
        case GCO_EDGE:
            if (gco) return 0;
            return entity ? -1 : 0;
        case GCO_FACE:
            // Without a block the surface and edges cannot be reached, so only the direction sign
            // is handled: a mirroring transform turns dirn from 1 to -1, and any other leaves it.
            if (entity) {
                if (!object) return -1;
                if (c.mirrors()) static_cast<gco_face*>(object)->dirn = -static_cast<gco_face*>(object)->dirn;
                return 0;
            }
            status = transform_face(slots, num_ents, id, c.record, c.unit, c.scale, c.determinant);
            break;
        case GCO_BREP:
        case GCO_OPEN_SOLID:
            // The faces, edges and surfaces of a solid are found through slots, so the range and
            // draw-ditto columns report 0 here and leave them to their own slots.
            if (!gco) return entity ? -1 : 0;
            status = transform_brep_entities(slots, num_ents, id, c.record, c.unit, c.scale, c.determinant);
            return status + transform_solid_mass_properties(slots, id, c.record, c.scale);
        case GCO_FSOL:
            if (!gco) return transform_fsol_slot(slot, c, false);
            // The gco column adds two steps that the others lack: the optional point scaling and
            // the rewrite of the mass properties.
            status = kw_scale_fsol_step(slot, transform_fsol_slot(slot, c, true), c);
            return status + transform_solid_mass_properties(slots, id, c.record, c.scale);
        case GCO_PSOL:
            status = with_holder<psol>(object, [&](psol** h) {
                return transform_psol(c.record, c.unit, c.scale, c.determinant, h);
            });
            // Follows the ids only in the gco column. A range walk visits the slots one after
            // another, and following them there could move the same curve twice.
            if (gco && object) transform_psol_entities(slots, num_ents, static_cast<psol*>(object), c);
            return status;
        case GCO_CSOL:
            if (!object) return -1;
            // The operands are reached only in the gco column, but the operation codes are swapped
            // in all four, since that needs nothing beyond the object.
            if (gco) status = transform_csol_operands(c.record, c.unit, c.scale, static_cast<csol*>(object), slots, num_ents);
            if (c.mirrors()) swap_csol_operations(object);
            if (gco) status += transform_solid_mass_properties(slots, id, c.record, c.scale);
            return status;
        case GCO_CYLINDER:
        case GCO_CONE:
        case GCO_SPHERE:
        case GCO_TORUS:
            if (dditto) return 0;
            status = analytic_surface(slot, type, c);
            break;
        case GCO_DITTO:
            if (gco) return with_holder<ditto>(object, [&](ditto** h) { return transform_ditto(h, c.record, c.unit, c.scale); });
            return entity ? -1 : 0;
        case GCO_DIMENSION2:
            if (range) return 0;
            if (entity) return transform_dimension(c.record, &slot, 0);
            // Works through the block, and its result is dropped, so this type reports 0 here even
            // if the call failed.
            transform_dimension2(c.record, slots, num_ents, id, 0);
            return 0;
        case GCO_XHATCH:
            if (range) return 0;
            status = transform_xhatch(c.record, &slot);
            return dditto ? 0 : status;
        case GCO_CST:
            if (dditto) return 0;
            return with_holder<gco_cst>(object, [&](gco_cst** h) { return transform_cst(c.record, h); });
        case GCO_CONSTRAINT:
            if (range || dditto) return 0;
            return with_holder<gco_constraint>(object, [&](gco_constraint** h) { return transform_constraint(c.record, h); });
        case GCO_SKETCH:
            if (range || dditto) return 0;
            return with_holder<gco_sketch>(object, [&](gco_sketch** h) { return transform_sketch(c.record, h); });
        case GCO_EXPRESSION: return 0;
        case GCO_COMP_CRV:
            if (gco) return transform_comp_crv(slots, num_ents, id, c.record, c.unit, c.scale, c.determinant);
            // Outside the gco column only the tolerance is scaled. Member curves that lie in the
            // walked range are handled when their own slots come up.
            if (!object) return -1;
            static_cast<gco_comp_crv*>(object)->tolerance *= c.scale;
            return 0;
        case GCO_VIEW_3D:
            if (gco) return transform_view_3d(c.record, c.unit, c.scale, slots, id);
            return entity ? -1 : 0;
        case GCO_FSOL2:
            status = transform_fsol2_slot(slot, c);
            if (!gco) return status;
            status = kw_scale_fsol_step(slot, status, c);
            return status + transform_solid_mass_properties(slots, id, c.record, c.scale);
        default:
            // Types without a rule are an error where the caller asked for one given entity, but
            // are passed over in range walks. Groups end here too, so callers have to send them to
            // transform_group.
            return entity || gco ? -1 : 0;
    }
    // Surface-like types: the facet sample points follow the surface.
    if ((gco || range) && is_surface_like(type) && run_options.surf_check && slots)
        move_facet_point_attributes(slots, id, c.record);
    // The result of the facet point step is left out on purpose of this status: that function ends
    // with a nonzero search status even when all went well.
    return status;
}

// On success c->unit points into *factors, so the caller must keep factors alive as long as the
// Context is used. Fails on a null transform or one that cannot be split into factors.
bool make_context(const gco_transform* transform, transform_factors* factors, Context* c) {
    if (!transform || derive_transform_factors(*transform, factors) != 0) return false;
    *c = Context{transform, &factors->unit, factors->scale, factors->determinant};
    return true;
}

// One plain counter for the whole process, without locking, so transforms must not run in several
// threads at once.
int nesting = 0;   // depth of transform_gco_entity and transform_group calls

// Counts one level of nesting for the scope; false past the limit (logged).
struct NestingGuard {
    // The constructor counts the level even when it refuses it, and the destructor takes it off
    // again, so the counter balances on every return path. Level 64 is accepted; level 65 logs and
    // leaves ok false.
    bool ok;
    NestingGuard() : ok(++nesting <= kMaxNesting) {
        if (!ok) log_error("Error in transformation - entities nested deeper than %d\n", kMaxNesting);
    }
    ~NestingGuard() { --nesting; }
};

// Has to hold before an entity is cast to detail to read its members.
bool is_group(const gco_data* slots, int num_ents, int id) {
    return slot_in_block(slots, num_ents, id) && slots[id].header && slots[id].header->entity_type == GCO_GROUP &&
           slots[id].entity;
}

void compose_motion_attributes(gco_data& slot, const gco_transform* transform) {
    gco_attribute_list* list = slot.attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        if (row.key != kKeyMotion || row.value_type != 'd' || row.num_values != kMotionValues || !row.values) continue;
        double values[12];
        // Skips value 0, which is kept as it was: transform value k sits in row value k + 1.
        for (int k = 0; k < 12; ++k) values[k] = row.values[k + 1].d;
        gco_transform motion = transform_from_values(values);
        // The result is written over the second operand, so motion holds the combined transform
        // afterwards.
        compose_gco_transforms(transform, &motion, &motion);
        transform_to_values(motion, values);
        for (int k = 0; k < 12; ++k) row.values[k + 1].d = values[k];
    }
}

}  // namespace

int transform_entity(gco_data* record, const gco_transform* transform) {
    transform_factors factors;
    Context c;
    if (!record || !record->header || !make_context(transform, &factors, &c)) return -1;
    // Passes no block and id -1, so rules in the entity column must not touch slots. Types that
    // cannot do without a block return -1.
    return dispatch(nullptr, 0, -1, *record, c, Column::entity);
}

// Takes factors that are already derived, so the many calls made for members do not split the same
// transform again. Unit, scale and determinant must therefore belong to this very transform.
int transform_gco_entity(gco_data* slots, int num_ents, int id, const gco_transform* transform,
                         const gco_transform* unit, double scale, double determinant) {
    if (!slot_in_block(slots, num_ents, id) || !slots[id].header || !transform || !unit) return -1;
    NestingGuard guard;
    if (!guard.ok) return -1;
    const Context c{transform, unit, scale, determinant};
    return dispatch(slots, num_ents, id, slots[id], c, Column::gco);
}

// Walks the half-open range from first to end; an empty range gives 0. Slots without a header are
// skipped and do not count as failures.
int transform_entity_range(gco_data* slots, int num_ents, int first, int end, const gco_transform* transform) {
    transform_factors factors;
    Context c;
    if (!slots || first < 0 || end > num_ents || !make_context(transform, &factors, &c)) return -1;
    int sum = 0;
    for (int id = first; id < end; ++id)
        if (slots[id].header) sum += dispatch(slots, num_ents, id, slots[id], c, Column::range);
    return sum;
}

// The same walk as transform_entity_range but with the draw-ditto rules: texts turn by their base
// angle, and several surface and sketch types are passed over.
int transform_dditto(gco_data* slots, int num_ents, int first, int end, const gco_transform* transform) {
    transform_factors factors;
    Context c;
    if (!slots || first < 0 || end > num_ents || !make_context(transform, &factors, &c)) return -1;
    int sum = 0;
    for (int id = first; id < end; ++id)
        if (slots[id].header) sum += dispatch(slots, num_ents, id, slots[id], c, Column::dditto);
    return sum;
}

int transform_gco_block(gco_block* block, const gco_transform* transform) {
    transform_factors factors;
    Context c;
    // An empty block may have a null slot array; with entities in it the array is required.
    if (!block || (block->num_ents > 0 && !block->gco_data) || !make_context(transform, &factors, &c)) return -1;
    gco_data* slots = block->gco_data;
    const int n = block->num_ents;
    // Selects where the block walk starts. An entity with another usage moves only when a selected
    // one reaches it. One that is reached that way and also has usage 'n' would be moved twice.
    auto standalone = [&](int id) {
        const gco_data& slot = slots[id];
        return slot.header && slot.entity && slot.he_id >= 0 && slot.header->usage == 'n';
    };
    int sum = 0;
    // Three passes whose order matters. Groups are flagged 'n' first so that their members are
    // picked up by the middle pass, which moves everything except groups, and are flagged 'g' once
    // the moving is done.
    for (int id = 0; id < n; ++id)
        if (standalone(id) && slots[id].header->entity_type == GCO_GROUP) sum += set_group_usage_flag(slots, n, id, 'n');
    for (int id = 0; id < n; ++id)
        if (standalone(id) && slots[id].header->entity_type != GCO_GROUP)
            sum += transform_gco_entity(slots, n, id, c.record, c.unit, c.scale, c.determinant);
    for (int id = 0; id < n; ++id)
        if (standalone(id) && slots[id].header->entity_type == GCO_GROUP) sum += set_group_usage_flag(slots, n, id, 'g');
    // Comes after the moves and looks at every ditto and design with an entity and attributes,
    // whatever its usage.
    for (int id = 0; id < n; ++id) {
        gco_data& slot = slots[id];
        const int type = entity_type(slot);
        if ((type == GCO_DITTO || type == GCO_DESIGN) && slot.he_id >= 0 && slot.entity && slot.attributes)
            compose_motion_attributes(slot, transform);
    }
    return sum;
}

// Moves the members of a group and of groups nested in it. The 't' marks remain afterwards, so a
// second call moves nothing until clear_group_transform_marks has run; this also lets several
// groups with common members be moved without moving those twice.
int transform_group(gco_data* slots, int num_ents, int group_id, const gco_transform* transform) {
    transform_factors factors;
    Context c;
    if (!is_group(slots, num_ents, group_id) || !make_context(transform, &factors, &c)) return -1;
    NestingGuard guard;
    if (!guard.ok) return -1;
    auto group = static_cast<detail*>(slots[group_id].entity);
    int sum = 0;
    for (int32_t k = 0; group->members && k < group->num_ents; ++k) {
        const int32_t member = group->members[k];
        if (!slot_in_block(slots, num_ents, member) || !slots[member].header) {
            // A bad member id adds -1 to the sum, and the remaining members are still transformed.
            sum += -1;
            continue;
        }
        // If group A lists itself and x, A is marked and walked again; the inner walk skips A and
        // moves x, and the outer walk then finds x marked.
        if (slots[member].header->usage == 't') continue;
        // Marked before it is transformed, so a group that reaches itself
        // again is not walked twice.
        slots[member].header->usage = 't';
        // Nested groups derive the factors afresh from the same transform, while other members
        // take the ones at hand.
        sum += is_group(slots, num_ents, member)
                   ? transform_group(slots, num_ents, member, transform)
                   : transform_gco_entity(slots, num_ents, member, c.record, c.unit, c.scale, c.determinant);
    }
    return sum;
}

// Takes back the marks of transform_group, and should follow it before the same members are to be
// moved again.
int clear_group_transform_marks(gco_data* slots, int num_ents, int group_id) {
    if (!is_group(slots, num_ents, group_id)) return -1;
    auto group = static_cast<detail*>(slots[group_id].entity);
    for (int32_t k = 0; group->members && k < group->num_ents; ++k) {
        const int32_t member = group->members[k];
        if (!slot_in_block(slots, num_ents, member) || !slots[member].header) continue;
        if (slots[member].header->usage != 't') continue;
        // Earlier usage is not remembered: a member that was 'n' before the transform also comes
        // out as 'g'. Clearing the mark before going down into a nested group is what ends the
        // recursion when groups contain each other.
        slots[member].header->usage = 'g';
        if (is_group(slots, num_ents, member)) clear_group_transform_marks(slots, num_ents, member);
    }
    return 0;
}

// Returns 1 if the id is already listed, -1 if it was added, and 0 if there is no room or an
// argument is null. With 7 and 9 in a list of capacity 3, adding 9 gives 1, adding 4 gives -1, and
// adding 5 after that gives 0.
int add_unique_id(int32_t* ids, int* count, int capacity, int32_t id) {
    if (!ids || !count) return 0;
    for (int k = 0; k < *count; ++k)
        if (ids[k] == id) return 1;
    if (*count >= capacity) return 0;
    ids[(*count)++] = id;
    return -1;
}

// Lists the surfaces, curves and vertices behind a solid's faces, each id once, but neither the
// faces nor the edges. This is what lets transform_brep_solid move geometry shared by two faces a
// single time. A full list drops further ids without an error, so capacity must be large enough.
int collect_solid_entities(gco_data* slots, int num_ents, int solid_id, int32_t* ids, int capacity, int* count) {
    if (!count) return -1;
    *count = 0;
    if (!slot_in_block(slots, num_ents, solid_id) || !slots[solid_id].entity ||
        (entity_type(slots[solid_id]) != GCO_BREP && entity_type(slots[solid_id]) != GCO_OPEN_SOLID))
        return -1;
    auto solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    int64_t nfaces = 0;
    // faceid runs through all shells in one array: shells with 2 and 3 faces use its first 5
    // entries. Negative counts are taken as 0, and the 64-bit total cannot overflow from adding
    // 32-bit counts.
    for (int32_t s = 0; solid->nfaces && s < solid->nshells; ++s) nfaces += std::max<int32_t>(solid->nfaces[s], 0);
    for (int64_t f = 0; solid->faceid && f < nfaces; ++f) {
        const int32_t face_id = solid->faceid[f];
        // Unusable faces are left out without changing the return value.
        if (!slot_in_block(slots, num_ents, face_id) || entity_type(slots[face_id]) != GCO_FACE || !slots[face_id].entity)
            continue;
        auto face = static_cast<const gco_face*>(slots[face_id].entity);
        add_unique_id(ids, count, capacity, face->surfid);
        int64_t uses = 0;
        for (int32_t d = 0; face->nedges && d < face->ndom; ++d) uses += std::max<int32_t>(face->nedges[d], 0);
        for (int64_t k = 0; face->edgeptr && k < uses; ++k) {
            const int32_t use = face->edgeptr[k];
            // The sign tells what the entry refers to: -12 lists entity 12 itself, while 12 is an
            // edge whose curve and two end vertices are listed instead. A 0 is ignored.
            if (use < 0) {
                add_unique_id(ids, count, capacity, -use);
            } else if (use > 0 && slot_in_block(slots, num_ents, use) && entity_type(slots[use]) == GCO_EDGE &&
                       slots[use].entity) {
                auto edge = static_cast<const gco_edge*>(slots[use].entity);
                add_unique_id(ids, count, capacity, edge->curvid);
                // If both ends name the same vertex, the second call finds it listed and adds
                // nothing.
                add_unique_id(ids, count, capacity, edge->vertid[0]);
                add_unique_id(ids, count, capacity, edge->vertid[1]);
            }
        }
    }
    return 0;
}

// Moves by the record alone, with no separate scale or mirror step; a conic goes through
// transform_conic, not transform_conic_with_scale. Other types give -1.
int transform_gco_curve(const gco_transform* transform, gco_data* slot) {
    if (!slot || !slot->header) return -1;
    switch (slot->header->entity_type) {
        case GCO_CONIC: return with_holder<gco_conic>(slot->entity, [&](gco_conic** h) { return transform_conic(transform, h); });
        case GCO_STRING: return with_holder<gco_string>(slot->entity, [&](gco_string** h) { return transform_string(transform, h); });
        case GCO_PCURVE: return with_holder<gco_pcurve>(slot->entity, [&](gco_pcurve** h) { return transform_pcurve(transform, h); });
        default: return -1;
    }
}

int transform_brep_solid(gco_data* slots, int num_ents, int capacity, const gco_transform* transform, int solid_id) {
    if (!transform) return -1;
    // A capacity of 0 or less asks for the bound to be worked out from the solid. A negative
    // result means that no bound was found.
    if (capacity <= 0) capacity = max_solid_entity_id(slots, num_ents, solid_id);
    if (capacity < 0) return -1;
    // The ids 0 to capacity are capacity + 1 different values, so a list without duplicates has
    // room for all of them.
    std::vector<int32_t> ids(static_cast<size_t>(capacity) + 1);
    int count = 0;
    if (collect_solid_entities(slots, num_ents, solid_id, ids.data(), static_cast<int>(ids.size()), &count) != 0)
        return -1;
    bool failed = false;
    // An unsupported entry is logged and the loop goes on, so after a result of -1 the other
    // geometry has already been moved.
    for (int k = 0; k < count; ++k) {
        const int32_t id = ids[k];
        if (!slot_in_block(slots, num_ents, id) || !slots[id].header) {
            log_error("Error - transform brep solid - unsupported entity\n");
            log_error("Entity type %d - gco id %d\n", -1, id);
            failed = true;
            continue;
        }
        void*& object = slots[id].entity;
        const int type = slots[id].header->entity_type;
        switch (type) {
            case GCO_CONIC:
            case GCO_STRING:
            // The statuses of the moves are not checked here; only a missing slot or an
            // unsupported type sets failed.
            case GCO_PCURVE: transform_gco_curve(transform, &slots[id]); break;
            case GCO_PSURFACE: with_holder<gco_psurface>(object, [&](gco_psurface** h) { return transform_psurface(transform, h); }); break;
            case GCO_TCYLINDER: with_holder<gco_tcylinder>(object, [&](gco_tcylinder** h) { return transform_tcylinder_rigid(transform, h); }); break;
            case GCO_SREVOLUTION: with_holder<gco_srevolution>(object, [&](gco_srevolution** h) { return transform_srevolution_rigid(transform, h); }); break;
            case GCO_RSURFACE: with_holder<gco_rsurface>(object, [&](gco_rsurface** h) { return transform_rsurface_rigid(transform, h); }); break;
            case GCO_PLANE: with_holder<gco_plane>(object, [&](gco_plane** h) { return transform_plane(transform, h); }); break;
            case GCO_VERTEX: with_holder<gco_vertex>(object, [&](gco_vertex** h) { return transform_vertex(transform, h); }); break;
            case GCO_CYLINDER:
            case GCO_SPHERE: rotate_cylinder(transform, &object); break;
            case GCO_CONE:
            case GCO_TORUS: rotate_cone(transform, &object); break;
            default:
                log_error("Error - transform brep solid - unsupported entity\n");
                log_error("Entity type %d - gco id %d\n", type, id);
                failed = true;
                break;
        }
    }
    if (failed) return -1;
    double determinant = 0.0;
    matrix_determinant(transform, &determinant);
    // Without mirroring the faces keep their orientation and the work is done. The steps below run
    // only for a negative determinant.
    if (determinant >= 0.0) return 0;
    const double units = run_options.units;
    // Expresses a length of 1e-4 in the model's units: units 1 gives 1e-4 and units 0.001 gives
    // 0.1. For units of 1e-4 or less the plain value is used, which also avoids a division by
    // zero.
    const double tolerance = units > 1e-4 ? 1e-4 / units : 1e-4;
    auto solid = static_cast<const gco_brep*>(slots[solid_id].entity);
    int64_t nfaces = 0;
    for (int32_t s = 0; solid->nfaces && s < solid->nshells; ++s) nfaces += std::max<int32_t>(solid->nfaces[s], 0);
    int sum = 0;
    for (int64_t f = 0; solid->faceid && f < nfaces; ++f) {
        const int32_t face_id = solid->faceid[f];
        if (!slot_in_block(slots, num_ents, face_id) || entity_type(slots[face_id]) != GCO_FACE || !slots[face_id].entity)
            continue;
        const int32_t surface = static_cast<const gco_face*>(slots[face_id].entity)->surfid;
        // A surface id outside the block gives -1, which fails the range test below, so such a
        // face is mirrored but gets no new topology.
        const int surface_type = slot_in_block(slots, num_ents, surface) ? entity_type(slots[surface]) : -1;
        sum += mirror_face(slots, num_ents, face_id);
        // Runs after mirror_face, so the topology is generated from the face as mirrored, and only
        // for faces on the four analytic surface types.
        if (surface_type >= GCO_CYLINDER && surface_type <= GCO_TORUS)
            sum += generate_face_topology(slots, face_id, tolerance, 1);
    }
    return sum;
}

// Moves the facet sample points stored as attributes of one entity. The loop ends only when the
// search returns a nonzero status, and that is the return value, so 0 is never returned and
// callers cannot read it as success or failure.
int move_facet_point_attributes(gco_data* slots, int id, const gco_transform* transform) {
    if (!slots || id < 0 || !transform) return -1;
    int index = -1;
    int status;
    while ((status = find_next_attribute_by_key(slots, id, ATTR_KEY_FACET_POINT, &index)) == 0) {
        gco_attribute& row = slots[id].attributes->attributes[index];
        // Skipping a row keeps index where it is, and the next search goes on from there.
        if (row.value_type != 'd' || row.num_values < 3 || !row.values) continue;
        double p[3] = {row.values[0].d, row.values[1].d, row.values[2].d};
        transform_position(*transform, p);
        // Only the first three values are a position; anything further in the row is left
        // untouched.
        for (int k = 0; k < 3; ++k) row.values[k].d = p[k];
    }
    return status;
}
