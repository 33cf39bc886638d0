// Pcurve object: create, copy and free, the (u, v) line maker and the release
// of the sample table.
#include "gco/objects/pcurve.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "math/bspline_basis.h"

constexpr int max_int16 = 32767;

static void free_pcurve_arrays(gco_pcurve* curve) {
    std::free(curve->points);
    std::free(curve->knots);
    curve->points = nullptr;
    curve->knots = nullptr;
    free_pcurve_data(&curve->samples);
}

// Allocates and fills points (and, when knots is given, knots) of a pcurve of
// the given degree and point count. 0, or the gco_error code of the failure.
static int fill_points_and_knots(gco_pcurve* curve, int degree, int npoints, const double* points,
                                 const double* knots) {
    if (degree < 1 || degree > max_int16 || npoints < 1 || npoints > max_int16) return GCO_ERR_BAD_CREATE;
    size_t nknots = static_cast<size_t>(npoints) + static_cast<size_t>(degree) - 1;
    curve->points = static_cast<double*>(gco_calloc(static_cast<size_t>(npoints) * 4, sizeof(double)));
    curve->knots = static_cast<double*>(gco_calloc(nknots, sizeof(double)));
    if (!curve->points || !curve->knots) return GCO_ERR_NO_MEMORY;
    std::memcpy(curve->points, points, static_cast<size_t>(npoints) * 4 * sizeof(double));
    if (knots)
        std::memcpy(curve->knots, knots, nknots * sizeof(double));
    else if (make_clamped_knots(degree, static_cast<int32_t>(nknots), curve->knots) != 0)
        return GCO_ERR_BAD_CREATE;
    curve->degree = static_cast<int16_t>(degree);
    curve->npoints = static_cast<int16_t>(npoints);
    return 0;
}

gco_pcurve* create_pcurve(int code, ...) {
    auto curve = static_cast<gco_pcurve*>(gco_calloc(1, sizeof(gco_pcurve)));
    if (!curve) {
        gco_error(GCO_ERR_NO_MEMORY, "create_pcurve");
        return nullptr;
    }
    curve->gco_type = GCO_PCURVE;
    int status = 0;
    va_list args;
    va_start(args, code);
    switch (code) {
        case 0:
            break;
        case -1: {
            static const double points[16] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1};
            curve->points = static_cast<double*>(gco_calloc(16, sizeof(double)));
            if (!curve->points) {
                status = GCO_ERR_NO_MEMORY;
                break;
            }
            std::memcpy(curve->points, points, sizeof points);
            curve->type = 'z';
            curve->degree = 2;
            curve->npoints = 4;
            break;
        }
        case 700:
        case 701: {
            int degree = va_arg(args, int);
            int npoints = va_arg(args, int);
            const double* points = va_arg(args, const double*);
            if (!points) {
                status = GCO_ERR_NULL_POINTER;
                break;
            }
            status = fill_points_and_knots(curve, degree, npoints, points, nullptr);
            if (status != 0) break;
            curve->type = code == 700 ? 's' : 'z';
            curve->extents[1] = curve->knots[npoints + degree - 2];
            break;
        }
        case 702: {
            int degree = va_arg(args, int);
            int npoints = va_arg(args, int);
            const double* points = va_arg(args, const double*);
            const double* knots = va_arg(args, const double*);
            const double* origin = va_arg(args, const double*);
            int trim_flag = va_arg(args, int);
            const double* extents = va_arg(args, const double*);
            curve->uniform = static_cast<int16_t>(va_arg(args, int));
            curve->rational = static_cast<int16_t>(va_arg(args, int));
            curve->closed = static_cast<int16_t>(va_arg(args, int));
            curve->iges_type = static_cast<int16_t>(va_arg(args, int));
            curve->planar = static_cast<int16_t>(va_arg(args, int));
            if (!points || !knots || !origin || (!extents && trim_flag == 1)) {
                status = GCO_ERR_NULL_POINTER;
                break;
            }
            status = fill_points_and_knots(curve, degree, npoints, points, knots);
            if (status != 0) break;
            curve->type = 'n';
            std::memcpy(curve->origin, origin, sizeof curve->origin);
            curve->trim_flag = static_cast<int16_t>(trim_flag);
            if (trim_flag == 1) {
                curve->extents[0] = extents[0];
                curve->extents[1] = extents[1];
            } else {
                curve->extents[0] = curve->knots[0];
                curve->extents[1] = curve->knots[npoints + degree - 2];
            }
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_pcurve");
            break;
    }
    va_end(args);
    if (status != 0) {
        gco_error(status, "create_pcurve");
        free_pcurve_arrays(curve);
        std::free(curve);
        return nullptr;
    }
    return curve;
}

gco_pcurve* create_uv_line(double u0, double v0, double u1, double v1, gco_pcurve** out) {
    const double points[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_pcurve* line = create_pcurve(702, 1, 2, points, knots, origin, 0, static_cast<const double*>(nullptr), 0, 0,
                                     0, 1, 0);
    if (out) *out = line;
    return line;
}

gco_pcurve* copy_pcurve(gco_pcurve** holder) {
    if (check_gco_pointer(GCO_PCURVE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_pcurve");
        return nullptr;
    }
    const gco_pcurve* s = *holder;
    gco_pcurve* copy = nullptr;
    if (check_null_structure(GCO_PCURVE, holder) == 0) {
        copy = create_pcurve(0);
    } else {
        switch (s->type) {
            case 'n':
                copy = create_pcurve(702, static_cast<int>(s->degree), static_cast<int>(s->npoints), s->points,
                                     s->knots, s->origin, static_cast<int>(s->trim_flag), s->extents,
                                     static_cast<int>(s->uniform), static_cast<int>(s->rational),
                                     static_cast<int>(s->closed), static_cast<int>(s->iges_type),
                                     static_cast<int>(s->planar));
                break;
            case 's':
            case 'z':
                copy = create_pcurve(s->type == 's' ? 700 : 701, static_cast<int>(s->degree),
                                     static_cast<int>(s->npoints), s->points);
                break;
            default:
                gco_error(GCO_ERR_BAD_COPY, "copy_pcurve");
                return nullptr;
        }
    }
    if (!copy) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_pcurve");
        return nullptr;
    }
    copy->link1_low = s->link1_low;
    copy->link2_low = s->link2_low;
    copy->link1_high = s->link1_high;
    copy->link2_high = s->link2_high;
    return copy;
}

void free_pcurve(gco_pcurve** holder) {
    if (check_gco_pointer(GCO_PCURVE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_pcurve");
        return;
    }
    free_pcurve_arrays(*holder);
    std::free(*holder);
    *holder = nullptr;
}

void free_pcurve_data(pcurve_sample_table** table) {
    if (!table || !*table) return;
    pcurve_sample_table* t = *table;
    if (t->sample_params != t->distinct_knots) std::free(t->sample_params);
    std::free(t->distinct_knots);
    std::free(t->knot_mults);
    std::free(t->samples);
    std::free(t->pieces);
    std::free(t);
    *table = nullptr;
}
