// Analytic primitive bodies (see the header): the four kernel primitives and
// the hollowing of spheres and cylinders.
//
// Sections: the record and the axis; hollowing; the four builders.
#include "parasolid/ps_analytic_bodies.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_classic.h"

namespace {

// ---- The record and the axis ----------------------------------------------

// The prot record of the slot's psol, or null when the slot holds none.
const prot* analytic_record(const gco_data& slot) {
    const auto* primitive = static_cast<const psol*>(slot.entity);
    if (!primitive) return nullptr;
    return static_cast<const prot*>(primitive->prim.record);
}

// ---- Hollowing -----------------------------------------------------------

// The messages of one hollowed kind, in step order.
struct hollow_messages {
    const char* subtraction;      // SUBBYS failed
    const char* processing;       // SUBBYS gave other than one body
    const char* identification;   // IDCOEN of the results failed
    const char* tag;              // GTTGLI of the body failed
    const char* clean_up;         // DELENT of the results failed
};

const hollow_messages kHollowCylinder = {
    "Error in subtraction for hollow cylinder\n", "Error in hollow cylinder processing\n",
    "Error in identification of hollow cylinder\n", "Error in identification of hollow cylinder tag\n",
    "Error in clean-up for hollow cylinder\n"};
const hollow_messages kHollowSphere = {
    "Error in subtraction for hollow sphere\n", "Error in hollow sphere processing\n",
    "Error in identification of hollow sphere\n", "Error in identification of hollow sphere tag\n",
    "Error in clean-up for hollow sphere\n"};

// Subtracts inner from *body; *body becomes the one result body. 0, or -1
// after the step's message (none when the tool list cannot be made: its
// own message is logged).
int hollow_out_body(int* body, int inner, const hollow_messages& say) {
    int tools = 0;
    if (create_tag_list(&inner, 1, &tools) != 0) return -1;
    int results = 0, n_results = 0, ifail = 0;
    SUBBYS(body, &tools, &results, &n_results, &ifail);
    ps_delete_entity(tools);   // the list only: the tool body went with the subtraction
    if (ifail != 0) {
        log_error("%s", say.subtraction);
        return -1;
    }
    if (n_results != 1) {
        log_error("%s", say.processing);
        ps_delete_entity(results);
        return -1;
    }
    int bodies = 0, count = 0;
    const int class_body = kPsBody;
    IDCOEN(&results, &class_body, &bodies, &count, &ifail);
    if (ifail != 0) {
        log_error("%s", say.identification);
        ps_delete_entity(results);
        return -1;
    }
    int result = 0;
    const int first = 1, one = 1;
    GTTGLI(&bodies, &first, &one, &result, &ifail);
    ps_delete_entity(bodies);
    if (ifail != 0 || count < 1) {
        log_error("%s", say.tag);
        ps_delete_entity(results);
        return -1;
    }
    DELENT(&results, &ifail);
    if (ifail != 0) {
        log_error("%s", say.clean_up);
        return -1;
    }
    *body = result;
    return 0;
}

}  // namespace

// ---- Axis helpers ---------------------------------------------------------

int ps_primitive_axis_of(const double start[3], const double end[3], ps_primitive_axis* axis) {
    const double scale = ps_kernel_scale();
    double vector[3];
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        axis->start[k] = start[k] / scale;
        vector[k] = (end[k] - start[k]) / scale;
        squared += vector[k] * vector[k];
        axis->direction[k] = 0.0;
    }
    axis->length = 0.0;
    // Written so that a coordinate that is not a number fails the test too.
    if (!(squared >= kPsZeroAxisSquared) || !std::isfinite(squared)) return -1;
    axis->length = std::sqrt(squared);
    for (int k = 0; k < 3; ++k) axis->direction[k] = vector[k] / axis->length;
    return 0;
}

void hollow_cylinder_inner_base(const double start[3], const double end[3], const ps_primitive_axis& outer,
                                double base[3], double* height) {
    const double scale = ps_kernel_scale();
    for (int k = 0; k < 3; ++k) base[k] = (1.05 * start[k] - 0.05 * end[k]) / scale;
    *height = 1.1 * outer.length;
}

// ---- The four builders ----------------------------------------------------

int cylinder_to_ps_body(gco_data slot, int* body) {
    const prot* record = analytic_record(slot);
    if (!record || !body) {
        log_error("Error in cylinder creation\n");
        return -1;
    }
    ps_primitive_axis axis;
    if (ps_primitive_axis_of(record->point1, record->point2, &axis) != 0) {
        log_error("Error in cylinder definition - zero height\n");
        return -1;
    }
    const double scale = ps_kernel_scale();
    const double radius = record->value2.value / scale;
    int ifail = 0;
    CRCYSO(axis.start, axis.direction, &radius, &axis.length, body, &ifail);
    if (ifail != 0) {
        log_error("Error in cylinder creation\n");
        return -1;
    }
    // An inner radius that is not a number goes on to the inner body, which
    // the kernel refuses: the primitive fails rather than come out solid.
    if (record->value1.value < kPsHollowRadius) return 0;

    double inner_base[3], inner_height = 0.0;
    hollow_cylinder_inner_base(record->point1, record->point2, axis, inner_base, &inner_height);
    const double inner_radius = record->value1.value / scale;
    int inner = 0;
    CRCYSO(inner_base, axis.direction, &inner_radius, &inner_height, &inner, &ifail);
    if (ifail != 0) {
        log_error("Error in inner cylinder creation\n");
        return -1;
    }
    return hollow_out_body(body, inner, kHollowCylinder);
}

int sphere_to_ps_body(gco_data slot, int* body) {
    const prot* record = analytic_record(slot);
    if (!record || !body) {
        log_error("Error in sphere creation\n");
        return -1;
    }
    double centre[3];
    ps_kernel_lengths(record->point1, centre);
    const double scale = ps_kernel_scale();
    const double radius = record->value2.value / scale;
    int ifail = 0;
    CRSPSO(centre, &radius, body, &ifail);
    if (ifail != 0) {
        log_error("Error in sphere creation\n");
        return -1;
    }
    // An inner radius that is not a number goes on to the inner body, which
    // the kernel refuses: the primitive fails rather than come out solid.
    if (record->value1.value < kPsHollowRadius) return 0;

    const double inner_radius = record->value1.value / scale;
    int inner = 0;
    CRSPSO(centre, &inner_radius, &inner, &ifail);
    if (ifail != 0) {
        log_error("Error in inner sphere creation\n");
        return -1;
    }
    return hollow_out_body(body, inner, kHollowSphere);
}

int torus_to_ps_body(gco_data slot, int* body) {
    const prot* record = analytic_record(slot);
    if (!record || !body) {
        log_error("Error in torus creation\n");
        return -1;
    }
    ps_primitive_axis axis;
    if (ps_primitive_axis_of(record->point1, record->point2, &axis) != 0) {
        log_error("Error in torus definition - degerate axis vector\n");
        return -1;
    }
    const double scale = ps_kernel_scale();
    const double major = record->value1.value / scale;
    const double minor = record->value2.value / scale;
    int ifail = 0;
    CRTOSO(axis.start, axis.direction, &major, &minor, body, &ifail);
    if (ifail != 0) {
        log_error("Error in torus creation\n");
        return -1;
    }
    return 0;
}

int cone_to_ps_body(gco_data slot, int* body) {
    const prot* record = analytic_record(slot);
    if (!record || !body) {
        log_error("Error in cone creation\n");
        return -1;
    }
    ps_primitive_axis axis;
    if (ps_primitive_axis_of(record->point1, record->point2, &axis) != 0) {
        log_error("Error in cone definition - zero height\n");
        return -1;
    }
    const double scale = ps_kernel_scale();
    const double first = record->value1.value / scale;
    const double second = record->value2.value / scale;
    int ifail = 0;
    CRCOSO(axis.start, axis.direction, &first, &second, &axis.length, body, &ifail);
    if (ifail != 0) {
        log_error("Error in cone creation\n");
        return -1;
    }
    return 0;
}
