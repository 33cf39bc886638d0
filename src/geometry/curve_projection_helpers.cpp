// Point projection helpers (see curve_projection_helpers.h).
#include "geometry/curve_projection_helpers.h"

#include <cmath>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "geometry/conic_inversion.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"

int closest_point_on_segment_clamped(const double A[3], const double B[3], const double P[3], int dim,
                                     double* foot, double* s, double* distance) {
    if (A == nullptr || B == nullptr || P == nullptr || foot == nullptr || s == nullptr || distance == nullptr)
        return -1;
    if (point_line_projection(A, B, P, dim, foot, s, distance) != 0) return -1;
    const double* end = nullptr;
    if (*s < 0.0) {
        end = A;
        *s = 0.0;
    } else if (*s > 1.0) {
        end = B;
        *s = 1.0;
    }
    if (end != nullptr) {
        double sum = 0.0;
        for (int k = 0; k < dim; ++k) {
            foot[k] = end[k];
            sum += (P[k] - end[k]) * (P[k] - end[k]);
        }
        *distance = std::sqrt(sum);
    }
    return 0;
}

int project_point_to_line_dir(const double A[3], const double d[3], const double P[3], int dim, double* foot,
                              double* param, double* distance) {
    if (A == nullptr || d == nullptr) return -1;
    const double B[3] = {A[0] + d[0], A[1] + d[1], A[2] + d[2]};
    return point_line_projection(A, B, P, dim, foot, param, distance);
}

int project_point_on_curve_entity(gco_data* slots, int32_t id, const double P[3], double tol, double foot[3],
                                  double* param, double* distance) {
    if (slots == nullptr || id < 0) return -1;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    return project_point_on_curve(slot.entity, slot.header->entity_type, P, tol, foot, param, distance);
}

int closest_point_on_curve_by_type(void* curve, int type, const double P[3], double foot[3], double* param,
                                   double* distance) {
    if (curve == nullptr) return -1;
    int status = -1;
    if (type == GCO_CONIC) {
        const gco_conic* conic = static_cast<const gco_conic*>(curve);
        if (conic->type == 'a') {
            status = conic_parameter_of_point(conic, P, foot, param, distance);
        } else if (conic->type == 'e' || conic->type == 'h' || conic->type == 'p') {
            status = project_point_on_conic(conic, P, foot, param, distance);
        }
    } else if (type == GCO_STRING) {
        status = project_point_on_string(static_cast<const gco_string*>(curve), P, foot, param, distance);
    } else if (type == GCO_PCURVE) {
        status = pcurve_closest_param(static_cast<gco_pcurve*>(curve), P, foot, param, distance);
    }
    return status == 0 ? 0 : -1;
}
