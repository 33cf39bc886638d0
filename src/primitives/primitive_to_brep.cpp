/*
 * Dispatches a primitive solid to the builder of its subtype and passes that builder's status
 * straight back. The slot's type is checked first, because the subtype is then read through a cast
 * to psol. The offset case alone computes an argument of its own, a tolerance in model units.
 */
#include "primitives/primitive_to_brep.h"

#include <cmath>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "primitives/primitive_builders.h"

int primitive_to_brep(gco_data* model, int32_t id, gco_data** block, int32_t* count) {
    *count = 0;
    if (slot_entity_type(model, id) != GCO_PSOL) {
        log_error("Error - entity %d is not a primitive solid\n", id);
        return -1;
    }
    const gco_data primitive = model[id];
    const int32_t subtype = static_cast<const psol*>(primitive.entity)->subtype;
    switch (subtype) {
        case PSOL_SPHERE: return sphere_to_brep(primitive, block, count);
        case PSOL_BOX: return ppipd_to_brep(primitive, block, count);
        case PSOL_CYLINDER: return cylinder_to_brep(primitive, block, count);
        case PSOL_CONE: return cone_to_brep(primitive, block, count);
        case PSOL_TORUS: return torus_to_brep(primitive, block, count);
        case PSOL_ROTATIONAL_SWEEP: return rotational_sweep_to_brep(primitive, model, block, count);
        case PSOL_PIPE: return pipe_to_brep(primitive, model, block, count);
        case PSOL_LINEAR_SWEEP: return linear_sweep_to_brep(primitive, model, block, count);
        case PSOL_PYRAMID: return pyramid_to_brep(primitive, model, block, count);
        case PSOL_CLOSED_SURFACE: return close_primitive_to_brep(primitive, model, block, count);
        case PSOL_OFFSET: {
            // 0.001 mm in model units.
            const double units = run_options.units;
            // With units of 25.4 the tolerance is 0.001 / 25.4, about 3.94e-5. A zero, negative,
            // infinite or NaN unit takes 0.001 as it stands, so the division never sees such a
            // value.
            const double tolerance = (std::isfinite(units) && units > 0.0) ? 0.001 / units : 0.001;
            return create_offset_solid(primitive, model, tolerance, block, count);
        }
        case PSOL_PROJECTION: return projection_to_brep(primitive, model, block, count);
        // Subtype 10 ends here too; *count still holds the 0 set on entry.
        default:
            log_error("Unsupported prim type %d\n", subtype);
            return -1;
    }
}
