// Debug dumps of the geometry objects, written line by line through log_info.
//
// Sections: curves (point, conic, string, pcurve, comp_crv); surfaces
// (psurface, tcylinder, srevolution, rsurface, plane, analytic surfaces);
// dumps by entity type; the control points of a pcurve.
#include "gco/objects/geometry_dumps.h"

#include <cstdio>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"

static const char* const end_line = "---------------------- END ---------------------------\n";

static void flush_progress_file() {
    if (FILE* stream = get_progress_stream()) std::fflush(stream);
}

void print_knot_rows(const double* knots, int count, const char* format, int first_break, int per_line) {
    bool line_open = false;
    for (int k = 1; knots && k <= count; ++k) {
        log_info(format, knots[k - 1]);
        line_open = true;
        if (k >= first_break && (k - first_break) % per_line == 0) {
            log_info(" \n");
            line_open = false;
        }
    }
    if (line_open || count <= 0 || !knots) log_info(" \n");
}

// ================================================================== curves

void print_point(const gco_point* point) {
    if (!point) return;
    log_info("----------- GCO POINT OBJECT STRUCTURE -----------\n");
    log_info("<int>\tpoint->x\t\t= %f\n", point->x);
    log_info("<int>\tpoint->y\t\t= %f\n", point->y);
    log_info("<int>\tpoint->z\t\t= %f\n", point->z);
    log_info("---------------------------------------------------\n");
}

void print_conic(const gco_conic* conic) {
    if (!conic) return;
    log_info("----------- GCO CONIC OBJECT STRUCTURE -----------\n");
    log_info("<char>\t\t conic->type = '%c'\n", conic->type);
    log_info("<double>\t conic->vertex.x = %.8f\n", conic->vertex.x);
    log_info("<double>\t conic->vertex.y = %.8f\n", conic->vertex.y);
    log_info("<double>\t conic->vertex.z = %.8f\n", conic->vertex.z);
    log_info("<double>\t conic->theta = %.8f\n", conic->theta);
    log_info("<double>\t conic->hmajor = %.8f\n", conic->hmajor);
    log_info("<double>\t conic->hminor = %.8f\n", conic->hminor);
    log_info("<double>\t conic->start_angle = %.8f\n", conic->start_angle);
    log_info("<double>\t conic->end_angle = %.8f\n", conic->end_angle);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) log_info("<double>\t conic->orient[%d][%d] = %.8f\n", i, j, conic->orient[i][j]);
    log_info("%s", end_line);
}

void print_string(const gco_string* string) {
    if (!string) return;
    log_info("----------- GCO STRING OBJECT STRUCTURE -----------\n");
    log_info("number of sections %d\n", static_cast<int>(string->num_sections));
    for (int s = 0; string->sections && s < string->num_sections; ++s) {
        const gco_string_section& section = string->sections[s];
        if (string->num_sections > 1) log_info("Segment %d\n", s + 1);
        for (int i = 0; section.points && i < section.num_points; ++i)
            log_info("      %d   %.8f %.8f %.8f\n", i + 1, section.points[3 * i], section.points[3 * i + 1],
                     section.points[3 * i + 2]);
        log_info(" \n");
    }
    log_info("%s", end_line);
}

void print_pcurve(const gco_pcurve* curve) {
    if (!curve) return;
    log_info("----------- GCO PCURVE OBJECT STRUCTURE -----------\n");
    switch (curve->type) {
        case 'z':
            log_info("Bezier curve\n");
            break;
        case 's':
            log_info("Bspline curve\n");
            break;
        case 'n':
            log_info("Nurbs curve\n");
            break;
        default:
            log_info("Unknown curve type\n");
            log_info(" \n");
            log_info("%s", end_line);
            return;
    }
    log_info("pcurve  degree u %d\n", static_cast<int>(curve->degree));
    log_info("pcurve  npoints %d\n", static_cast<int>(curve->npoints));
    log_info("      origin %.9f %.9f %.9f\n", curve->origin[0], curve->origin[1], curve->origin[2]);
    log_info("Control points\n");
    for (int i = 0; curve->points && i < curve->npoints; ++i) {
        const double* p = curve->points + 4 * i;
        if (curve->rational > 0)
            log_info("      %d   %.9f %.9f %.9f %f\n", i, p[0], p[1], p[2], p[3]);
        else
            log_info("      %d   %.9f %.9f %.9f\n", i, p[0], p[1], p[2]);
    }
    if (curve->type == 'n') {
        log_info(" \nknots     ");
        print_knot_rows(curve->knots, curve->npoints + curve->degree - 1, " %.9f", 5, 6);
        log_info(curve->trim_flag ? "  trim flag set\n" : "  trim flag not set\n");
        log_info("  extents %.9f %.9f\n", curve->extents[0], curve->extents[1]);
        log_info("  uniform %d\n", static_cast<int>(curve->uniform));
        log_info("  rational %d\n", static_cast<int>(curve->rational));
        log_info("  closed %d\n", static_cast<int>(curve->closed));
        log_info("  iges_type %d\n", static_cast<int>(curve->iges_type));
        log_info("  planar %d\n", static_cast<int>(curve->planar));
    }
    log_info(" \n");
    log_info("%s", end_line);
}

void print_comp_crv(const gco_comp_crv* curve) {
    if (!curve) return;
    log_info("--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n");
    log_info("<int>    comp_crv->ncurves = %d\n", static_cast<int>(curve->ncurves));
    for (int i = 0; curve->curve_ids && i < curve->ncurves; ++i)
        log_info("<int>    comp_crv->curve_ids[%d] = %d\n", i, static_cast<int>(curve->curve_ids[i]));
    for (int i = 0; curve->directions && i < curve->ncurves; ++i)
        log_info("<int>    comp_crv->directions[%d] = %d\n", i, static_cast<int>(curve->directions[i]));
    for (int i = 0; curve->continuity && i < curve->ncurves; ++i)
        log_info("<int>    comp_crv->continuity[%d] = %d\n", i, static_cast<int>(curve->continuity[i]));
    log_info("<int>    comp_crv->closed = %d\n", static_cast<int>(curve->closed));
    log_info("<double> comp_crv->tolerance = %f\n", curve->tolerance);
    log_info("-------------------------------------------------\n");
}

// ================================================================ surfaces

void print_psurface(const gco_psurface* surface) {
    if (!surface) return;
    log_info("----------- GCO PSURFACE OBJECT STRUCTURE -----------\n");
    log_info("psurface  degree u %d,  v %d\n", static_cast<int>(surface->udegree), static_cast<int>(surface->vdegree));
    log_info("psurface  ncols %d,  nrows %d\n", static_cast<int>(surface->ncols), static_cast<int>(surface->nrows));
    log_info("psurface  uclosed %d,  vclosed %d\n", static_cast<int>(surface->uclosed),
             static_cast<int>(surface->vclosed));
    log_info("      origin %.9f %.9f %.9f\n", surface->origin[0], surface->origin[1], surface->origin[2]);
    for (int r = 0; surface->rows && r < surface->nrows; ++r) {
        log_info("Row %d\n", r);
        for (int j = 0; j < surface->ncols; ++j) {
            const double* p = surface->rows[r] + 4 * j;
            if (surface->rational > 0)
                log_info("      %d   %.9f %.9f %.9f %f\n", j, p[0], p[1], p[2], p[3]);
            else
                log_info("      %d   %.9f %.9f %.9f\n", j, p[0], p[1], p[2]);
        }
    }
    if (surface->type == 'n') {
        log_info(" \nU knots ");
        print_knot_rows(surface->uknots, surface->udegree + surface->ncols - 1, " %f", 7, 8);
        log_info(" \nV knots ");
        print_knot_rows(surface->vknots, surface->vdegree + surface->nrows - 1, " %f", 7, 8);
        log_info("\n\n  uniform in u %d\n", static_cast<int>(surface->uniform_u));
        log_info("  uniform in v %d\n", static_cast<int>(surface->uniform_v));
        log_info("  rational %d\n", static_cast<int>(surface->rational));
        log_info("  uclosed %d\n", static_cast<int>(surface->uclosed));
        log_info("  vclosed %d\n", static_cast<int>(surface->vclosed));
        log_info("  iges_type %d\n", static_cast<int>(surface->iges_type));
        log_info("  planar %d", static_cast<int>(surface->planar));
        log_info(" \n");
        log_info(" \n");
    }
    log_info("%s", end_line);
}

void print_tcyl(const gco_tcylinder* surface) {
    if (!surface) return;
    log_info("----------- GCO TCYL OBJECT STRUCTURE -----------\n \n");
    log_info("   low bound %f   high bound %f\n", surface->low_bound, surface->high_bound);
    log_info("Directrix \n");
    print_gco_object_debug(surface->directrix);
    log_info("Generator curve \n");
    print_gco_object_debug(surface->generator);
    log_info("----- TCYLINDER   ---- END ---------------------------\n");
}

void print_srev(const gco_srevolution* surface) {
    if (!surface) return;
    log_info("----------- GCO SREV OBJECT STRUCTURE -----------\n");
    log_info("   start angle %f   end angle %f\n", surface->start_angle, surface->end_angle);
    log_info("Axis \n");
    print_string(surface->axis);
    log_info("Generator curve \n");
    print_gco_object_debug(surface->generator);
    log_info("----- SREVOLUTION ---- END ---------------------------\n");
}

void print_rsurface(const gco_rsurface* surface) {
    if (!surface) return;
    log_info("----------- GCO RSURFACE OBJECT STRUCTURE -----------\n");
    if (surface->jdir == 0)
        log_info("   jdir = 0 => start of curve 1 joined to start of curve 2\n");
    else if (surface->jdir == 1)
        log_info("   jdir = 1 => start of curve 1 joined to end of curve 2\n");
    else
        log_info("   jdir = %d unknown type\n", static_cast<int>(surface->jdir));
    if (surface->pform == 0)
        log_info("   pform = 0 => relative parameter on each curve joined\n");
    else if (surface->pform == 1)
        log_info("   pform = 1 => relative distance on each curve joined\n");
    else
        log_info("   pform = %d unknown type\n", static_cast<int>(surface->pform));
    log_info("   Vstart %f  Vend %f\n\n", surface->Vstart, surface->Vend);
    log_info("Generator curve 1\n");
    print_gco_object_debug(surface->curves ? surface->curves[0] : nullptr);
    log_info(" \nGenerator curve 2\n");
    print_gco_object_debug(surface->curves ? surface->curves[1] : nullptr);
    log_info(" \n----- RSURFACE ---- END ---------------------------\n");
}

void print_plane(const gco_plane* plane) {
    if (!plane) return;
    log_info("----------- GCO PLANE OBJECT STRUCTURE -----------\n");
    log_info("<double>\tplane->a\t\t= %f\n", plane->a);
    log_info("<double>\tplane->b\t\t= %f\n", plane->b);
    log_info("<double>\tplane->c\t\t= %f\n", plane->c);
    log_info("<double>\tplane->d\t\t= %f\n", plane->d);
    for (int i = 0; i < 3; ++i) log_info("<double>\tplane->org[%d]\t= %f\n", i, plane->org[i]);
    for (int i = 0; i < 3; ++i) log_info("<double>\tplane->uvec[%d]\t= %f\n", i, plane->uvec[i]);
    for (int i = 0; i < 3; ++i) log_info("<double>\tplane->vvec[%d]\t= %f\n", i, plane->vvec[i]);
    log_info("---------------------------------------------------\n");
}

// The three frame lines shared by the analytic surface dumps.
static void print_axis_lines(const double centre_point[3], const double centre_vector[3],
                             const double reference_axis[3]) {
    log_info("Centre line point  %f %f %f \n", centre_point[0], centre_point[1], centre_point[2]);
    log_info("Centre line vector  %f %f %f \n", centre_vector[0], centre_vector[1], centre_vector[2]);
    log_info("Reference axis      %f %f %f \n", reference_axis[0], reference_axis[1], reference_axis[2]);
}

void print_cylinder(const gco_cylinder* surface) {
    if (!surface) return;
    log_info("----------- GCO CYLINDER OBJECT STRUCTURE -------\n");
    log_info("   radius %f\n", surface->radius);
    print_axis_lines(surface->centre_point, surface->centre_vector, surface->reference_axis);
    log_info("----- CYLINDER-------- END ---------------------------\n");
}

void print_cone(const gco_cone* surface) {
    if (!surface) return;
    log_info("----------- GCO CONE OBJECT STRUCTURE -----------\n");
    log_info("   radius %f   cone angle %f\n", surface->radius, surface->cone_angle);
    print_axis_lines(surface->centre_point, surface->centre_vector, surface->reference_axis);
    log_info("----- CONE ----------- END ---------------------------\n");
}

void print_sphere(const gco_sphere* surface) {
    if (!surface) return;
    log_info("----------- GCO SPHERE   OBJECT STRUCTURE -------\n");
    log_info("   radius %f\n", surface->radius);
    print_axis_lines(surface->centre_point, surface->centre_vector, surface->reference_axis);
    log_info("----- SPHERE   ------- END ---------------------------\n");
}

void print_torus(const gco_torus* surface) {
    if (!surface) return;
    log_info("----------- GCO TORUS    OBJECT STRUCTURE -------\n");
    log_info("   major radius %f   minor radius %f\n", surface->major_radius, surface->minor_radius);
    print_axis_lines(surface->centre_point, surface->centre_vector, surface->reference_axis);
    log_info("----- TORUS    ------- END ---------------------------\n");
}

// ====================================================== dumps by entity type

void print_gco_object_debug(const gco_generator* generator) {
    if (!generator || !generator->object) return;
    switch (generator->kind) {
        case GCO_CONIC:
            print_conic(static_cast<const gco_conic*>(generator->object));
            break;
        case GCO_STRING:
            print_string(static_cast<const gco_string*>(generator->object));
            break;
        case GCO_PCURVE:
            print_pcurve(static_cast<const gco_pcurve*>(generator->object));
            break;
        default:
            return;
    }
    flush_progress_file();
}

// The entity type of slot id, or 0 when the slot has no header or no object.
static int entity_type_of(const gco_data* slots, int id) {
    if (!slots || id < 0) return 0;
    const gco_data& slot = slots[id];
    if (!slot.header || !slot.entity) return 0;
    return slot.header->entity_type;
}

void print_gco_surface(const gco_data* slots, int id) {
    const void* object = (slots && id >= 0) ? slots[id].entity : nullptr;
    switch (entity_type_of(slots, id)) {
        case GCO_PSURFACE:
            print_psurface(static_cast<const gco_psurface*>(object));
            break;
        case GCO_TCYLINDER:
            print_tcyl(static_cast<const gco_tcylinder*>(object));
            break;
        case GCO_SREVOLUTION:
            print_srev(static_cast<const gco_srevolution*>(object));
            break;
        case GCO_RSURFACE:
            print_rsurface(static_cast<const gco_rsurface*>(object));
            break;
        case GCO_PLANE:
            print_plane(static_cast<const gco_plane*>(object));
            break;
        case GCO_CYLINDER:
            print_cylinder(static_cast<const gco_cylinder*>(object));
            break;
        case GCO_CONE:
            print_cone(static_cast<const gco_cone*>(object));
            break;
        case GCO_SPHERE:
            print_sphere(static_cast<const gco_sphere*>(object));
            break;
        case GCO_TORUS:
            print_torus(static_cast<const gco_torus*>(object));
            break;
        default:
            break;
    }
    flush_progress_file();
}

void print_gco_curve(const gco_data* slots, int id) {
    const void* object = (slots && id >= 0) ? slots[id].entity : nullptr;
    switch (entity_type_of(slots, id)) {
        case GCO_CONIC:
            print_conic(static_cast<const gco_conic*>(object));
            break;
        case GCO_STRING:
            print_string(static_cast<const gco_string*>(object));
            break;
        case GCO_PCURVE:
            print_pcurve(static_cast<const gco_pcurve*>(object));
            break;
        default:
            break;
    }
    flush_progress_file();
}

// ============================================================ point listings

void print_pcurve_points(const gco_pcurve* curve) {
    if (!curve) return;
    log_info("----------- GCO PCURVE CONTROL POINTS   -----------\n");
    for (int i = 0; curve->points && i < curve->npoints; ++i) {
        const double* p = curve->points + 4 * i;
        log_info("     X %.9f Y %.9f Z %.9f,\n", p[0] + curve->origin[0], p[1] + curve->origin[1],
                 p[2] + curve->origin[2]);
    }
    log_info(" \n");
    log_info("%s", end_line);
}
