// Offset primitive bodies (see the header).
//
// Sections: the temporary sweep block; the contour between the offsets; the
// linear and rotational forms; the swept form; the offset primitive.
#include "parasolid/ps_offset_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/generator.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "geometry/psurface_inversion.h"
#include "geometry/srevolution_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_simplification.h"
#include "geometry/tcylinder_inversion.h"
#include "math/vector_math.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_primitive_routes.h"
#include "parasolid/ps_sweep_bodies.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"
#include "primitives/short_edges_thin_faces.h"
#include "repair/constraints/tcyl_classifiers.h"

namespace {

constexpr double kOffsetPi = 3.14159265358979323846;
// Slots of the temporary block: the sweep primitive and its four curves.
constexpr int32_t kOffsetSweepSlots = 5;

// ---- The temporary sweep block -----------------------------------------------------

// The value's text in the "%g" form.
std::string offset_value_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The cross-section between the offsets: four curves (slots 1 to 4 of the
// temporary block) and the plane of the contour.
struct OffsetSection {
    gco_data* slots = nullptr;   // the temporary block, kOffsetSweepSlots slots
    double frame[9] = {};        // contour plane: origin, first and second direction
};

// A block of kOffsetSweepSlots slots with headers made from the offset
// primitive's (its layer; model space, status and visible 'y'): slot 0 for
// the sweep primitive (usage 'n'), the others for curves (usage 'g'). Null
// after the block's own message when it cannot be made.
gco_data* new_offset_sweep_block(const gco_data& primitive) {
    gco_data* slots = new_brep_entity_block(primitive, kOffsetSweepSlots);
    if (!slots) return nullptr;
    for (int32_t id = 0; id < kOffsetSweepSlots; ++id) {
        entity_header* header = slots[id].header;
        header->realm = 'm';
        header->realm_id = 0;
        header->status = 'y';
        header->visible = 'y';
        header->usage = id == 0 ? 'n' : 'g';
    }
    return slots;
}

// A two-point string from p to q in slot id. 0 or -1.
int put_offset_line(gco_data* slots, int32_t id, const double p[3], const double q[3]) {
    return put_block_line(slots, kOffsetSweepSlots, id, p, q);
}

// The point at p + d n.
void offset_point(const double p[3], const double n[3], double d, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + d * n[i];
}

// The rectangle of the straight generator p0 to p1 offset by lo and by hi
// along n, as four strings in slots 1 to 4.
int put_offset_rectangle(gco_data* slots, const double p0[3], const double p1[3], const double n[3], double lo,
                         double hi) {
    double a[3], b[3], c[3], d[3];
    offset_point(p0, n, lo, a);
    offset_point(p1, n, lo, b);
    offset_point(p1, n, hi, c);
    offset_point(p0, n, hi, d);
    if (put_offset_line(slots, 1, a, b) != 0 || put_offset_line(slots, 2, b, c) != 0 ||
        put_offset_line(slots, 3, c, d) != 0 || put_offset_line(slots, 4, d, a) != 0)
        return -1;
    return 0;
}

// The annular sector between two copies of the arc of radii r1 and r2 (the
// first reversed when reverse_first, else the second), joined by two strings:
// slots 1 (first arc), 2 (its end to the second's start), 3 (second arc), 4
// (its end to the first's start).
int put_offset_arcs(gco_data* slots, gco_conic* arc, double r1, double r2, bool reverse_first) {
    gco_conic* copies[2] = {nullptr, nullptr};
    const double radii[2] = {r1, r2};
    for (int k = 0; k < 2; ++k) {
        gco_conic* holder = arc;
        copies[k] = copy_conic(&holder);
        if (!copies[k]) {
            if (copies[0]) free_conic(&copies[0]);
            return -1;
        }
        copies[k]->hmajor = radii[k];
        if ((k == 0) == reverse_first) reverse_conic(&copies[k]);
    }
    double ends[2][6];
    const double fractions[2] = {0.0, 1.0};
    bool made = true;
    for (int k = 0; k < 2; ++k) made = made && eval_conic(copies[k], 2, fractions, 1, ends[k]) == 0;
    if (!made) {
        free_conic(&copies[0]);
        free_conic(&copies[1]);
        return -1;
    }
    // The block owns each arc once it is stored.
    if (put_block_object(slots, kOffsetSweepSlots, 1, GCO_CONIC, copies[0]) != 0) {
        free_conic(&copies[0]);
        free_conic(&copies[1]);
        return -1;
    }
    if (put_block_object(slots, kOffsetSweepSlots, 3, GCO_CONIC, copies[1]) != 0) {
        free_conic(&copies[1]);
        return -1;
    }
    if (put_offset_line(slots, 2, &ends[0][3], &ends[1][0]) != 0 ||
        put_offset_line(slots, 4, &ends[1][3], &ends[0][0]) != 0)
        return -1;
    return 0;
}

// The one closed region of the section's four curves, on the section's plane.
cont_def* offset_section_contour(const double frame[9]) {
    const int32_t ids[4] = {1, 2, 3, 4};
    const double values[4] = {0, 0, 0, 0};
    const char* texts[4] = {"0.0", "0.0", "0.0", "0.0"};
    cont_dom* loop = create_cont_dom(2600, 4, ids, values, texts);
    if (!loop) return nullptr;
    const cont_dom* loops[1] = {loop};
    cont_sol* region = create_cont_sol(2600, 1, loops, 1);
    free_cont_dom(&loop);
    if (!region) return nullptr;
    const cont_sol* regions[1] = {region};
    cont_def* contour = create_cont_def(2600, 1, regions, frame);
    free_cont_sol(&region);
    return contour;
}

// The offset primitive's feature header, or an empty one (released by the
// caller through *made) when the record has none.
const feature_info* offset_feature_header(const pofst* record, feature_info** made) {
    *made = nullptr;
    if (record->finfo) return record->finfo;
    *made = create_feature_info(0);
    return *made;
}

// Hands the sweep primitive in slot 0 of the section's block to the driver;
// the first body it makes is the offset body. The block is freed. 0 with the
// body; the driver's failure, or -1 when it made no body, with every body it
// made deleted.
using offset_sweep_driver = int (*)(gco_data, gco_block*, std::vector<int>*);
int run_offset_sweep(OffsetSection* section, offset_sweep_driver driver, int* body) {
    gco_block temporary{section->slots, kOffsetSweepSlots, kOffsetSweepSlots, 0xffffffffu};
    std::vector<int> bodies;
    int status = driver(section->slots[0], &temporary, &bodies);
    free_brep_entity_block(&section->slots, kOffsetSweepSlots);
    if (status == 0 && bodies.empty()) status = -1;
    for (size_t k = (status == 0) ? 1 : 0; k < bodies.size(); ++k)
        if (bodies[k] != 0) ps_delete_entity(bodies[k]);
    if (status == 0) *body = bodies[0];
    return status;
}

// Makes the section's block with its profile put by put(slots) (0 when
// done) and sets its frame: origin o, first and second direction x and y.
// False, with the block freed, when either fails.
template <typename Put>
bool make_offset_section(OffsetSection* section, const gco_data& primitive, Put put, const double o[3],
                         const double x[3], const double y[3]) {
    section->slots = new_offset_sweep_block(primitive);
    if (!section->slots) return false;
    if (put(section->slots) != 0) {
        free_brep_entity_block(&section->slots, kOffsetSweepSlots);
        return false;
    }
    copy_vector3(o, &section->frame[0]);
    copy_vector3(x, &section->frame[3]);
    copy_vector3(y, &section->frame[6]);
    return true;
}

// The sweep primitive of the given kind over the section's contour, made by
// make_sweep(contour, header) with the offset primitive's feature header, put
// in slot 0 of the section's block and handed to the driver
// (run_offset_sweep). The sweep is freed through free_sweep when no primitive
// came to hold it. The block is freed. 0 with the body; -1 or the driver's
// failure.
template <typename Sweep, typename MakeSweep>
int run_offset_sweep_primitive(OffsetSection* section, const pofst* record, int kind, MakeSweep make_sweep,
                               void (*free_sweep)(Sweep**), offset_sweep_driver driver, int* body) {
    cont_def* contour = offset_section_contour(section->frame);
    feature_info* empty = nullptr;
    const feature_info* header = offset_feature_header(record, &empty);
    Sweep* sweep = (contour && header) ? make_sweep(contour, header) : nullptr;
    free_cont_def(&contour);
    free_feature_info(&empty);
    psol* primitive = sweep ? create_psol(2600, kind) : nullptr;
    if (primitive) primitive->prim.record = sweep;
    if (!primitive || put_block_object(section->slots, kOffsetSweepSlots, 0, GCO_PSOL, primitive) != 0) {
        if (primitive)
            free_psol(&primitive);
        else
            free_sweep(&sweep);
        free_brep_entity_block(&section->slots, kOffsetSweepSlots);
        return -1;
    }
    return run_offset_sweep(section, driver, body);
}

// lo and hi of the header. False when either offset is not finite.
bool offset_bounds(const pofst* record, int sense, double* lo, double* hi) {
    const double a = sense * record->offset1.value, b = sense * record->offset2.value;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    *lo = std::min(a, b);
    *hi = std::max(a, b);
    return true;
}

// The arc's centre (orient applied to vertex), in-plane axes and normal (the
// columns of orient).
void offset_arc_frame(const gco_conic* arc, double c[3], double x[3], double y[3], double n[3]) {
    const double v[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    for (int i = 0; i < 3; ++i) {
        c[i] = arc->orient[i][0] * v[0] + arc->orient[i][1] * v[1] + arc->orient[i][2] * v[2];
        x[i] = arc->orient[i][0];
        y[i] = arc->orient[i][1];
        n[i] = arc->orient[i][2];
    }
}

// The circular arc a generator holds, or null.
gco_conic* offset_generator_arc(const gco_generator* generator) {
    if (!generator || generator->kind != GCO_CONIC || !generator->object) return nullptr;
    auto* arc = static_cast<gco_conic*>(generator->object);
    return arc->type == 'a' ? arc : nullptr;
}

// The string a generator holds, or null.
const gco_string* offset_generator_string(const gco_generator* generator) {
    if (!generator || generator->kind != GCO_STRING || !generator->object) return nullptr;
    return static_cast<const gco_string*>(generator->object);
}

// The two arc radii R + f lo and R + f hi, both above zero (an offset that
// reaches the arc's centre leaves no annulus to sweep). False otherwise.
bool offset_arc_radii(double radius, double f, double lo, double hi, double* r1, double* r2) {
    *r1 = radius + f * lo;
    *r2 = radius + f * hi;
    return *r1 > 0 && *r2 > 0 && std::isfinite(*r1) && std::isfinite(*r2);
}

// The base psurface of the offset primitive, or null.
gco_psurface* offset_base_psurface(const pofst* record, gco_block* block) {
    if (!block || !block->gco_data || record->entity < 0 || record->entity >= block->num_ents) return nullptr;
    return slot_object<gco_psurface>(block->gco_data, record->entity, GCO_PSURFACE);
}

}  // namespace

// ---- The linear form ---------------------------------------------------------------

int offset_as_linear_sweep(gco_data slot, gco_block* block, gco_tcylinder* tcylinder, int sense, int* body) {
    *body = 0;
    auto* record = static_cast<pofst*>(route_primitive_record(slot, PSOL_OFFSET, "offset"));
    if (!record || !offset_base_psurface(record, block) || !tcylinder) return -1;
    double d[3], t0 = 0, t1 = 0, lo = 0, hi = 0;
    if (get_line_direction(tcylinder, d, &t0, &t1) != 0 || !offset_bounds(record, sense, &lo, &hi)) return -1;

    OffsetSection section;
    double normal[3];   // of the bounding planes
    if (const gco_string* line = offset_generator_string(tcylinder->generator)) {
        double points[6], v[3], n[3];
        if (string_line_direction(line, points, v) != 0 || unit_cross_product(v, d, n, 0.000001) != 0) return -1;
        auto rectangle = [&](gco_data* slots) {
            return put_offset_rectangle(slots, &points[0], &points[3], n, lo, hi);
        };
        if (!make_offset_section(&section, slot, rectangle, &points[0], v, n)) return -1;
        copy_vector3(d, normal);
    } else {
        gco_conic* arc = offset_generator_arc(tcylinder->generator);
        if (!arc) return -1;
        double c[3], x[3], y[3], n[3];
        offset_arc_frame(arc, c, x, y, n);
        const double along = dot3(n, d);
        const double f = along > 0 ? 1.0 : -1.0;
        // The arc must be square to the sweep.
        if (!(std::fabs(f * along - 1.0) <= 0.0001)) return -1;
        double r1 = 0, r2 = 0;
        if (!offset_arc_radii(arc->hmajor, f, lo, hi, &r1, &r2)) return -1;
        auto arcs = [&](gco_data* slots) { return put_offset_arcs(slots, arc, r1, r2, f > 0); };
        if (!make_offset_section(&section, slot, arcs, c, x, y)) return -1;
        copy_vector3(n, normal);
    }

    double plane1[9], plane2[9];
    offset_point(&section.frame[0], normal, t0, &plane1[0]);
    offset_point(&section.frame[0], normal, t1, &plane2[0]);
    for (int i = 3; i < 9; ++i) plane1[i] = plane2[i] = section.frame[i];
    auto make_sweep = [&](const cont_def* contour, const feature_info* header) {
        return create_plswp(2600, header, contour, d, 1, t0, offset_value_text(t0).c_str(), t1,
                            offset_value_text(t1).c_str(), plane1, plane2, 0.0, "0.0", 0.0, "0.0", 0.0, "0.0", 0);
    };
    const int status = run_offset_sweep_primitive(&section, record, PSOL_LINEAR_SWEEP, make_sweep, free_plswp,
                                                  linear_sweep_to_ps_bodies, body);
    if (status == 0) print_write_message("Offset surface solid created as linear swept solid\n");
    return status;
}

// ---- The rotational form -----------------------------------------------------------

int offset_as_rotational_sweep(gco_data slot, gco_block* block, gco_srevolution* revolution, int sense,
                               int* body) {
    *body = 0;
    auto* record = static_cast<pofst*>(route_primitive_record(slot, PSOL_OFFSET, "offset"));
    if (!record || !offset_base_psurface(record, block) || !revolution || !revolution->axis) return -1;
    double axis_points[6], axis[3], lo = 0, hi = 0;
    if (string_line_direction(revolution->axis, axis_points, axis) != 0 || !offset_bounds(record, sense, &lo, &hi))
        return -1;
    const double* a0 = &axis_points[0];
    constexpr double kInPlane = 0.00001;

    OffsetSection section;
    if (const gco_string* line = offset_generator_string(revolution->generator)) {
        double points[6], v[3], n[3], record9[9];
        const double uv[2] = {0.5, 0.0};
        int32_t span = 0;
        if (string_line_direction(line, points, v) != 0 ||
            eval_srevolution_uv_derivs(uv, revolution, record9, &span) != 0 ||
            unit_cross_product(&record9[3], &record9[6], n, kInPlane) != 0)
            return -1;
        double across[3];
        if (unit_cross_product(axis, v, across, kInPlane) == 0) {
            // A line not along the axis must lie in a plane with it.
            double mid[3];
            for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (points[i] + points[3 + i]) - a0[i];
            if (!(std::fabs(dot3(mid, across)) <= kInPlane)) return -1;
        }
        double check[3];
        if (unit_cross_product(v, n, check, kInPlane) != 0) return -1;
        auto rectangle = [&](gco_data* slots) {
            return put_offset_rectangle(slots, &points[0], &points[3], n, lo, hi);
        };
        if (!make_offset_section(&section, slot, rectangle, &points[0], v, n)) return -1;
    } else {
        gco_conic* arc = offset_generator_arc(revolution->generator);
        if (!arc) return -1;
        double c[3], x[3], y[3], normal[3], from_centre[3];
        offset_arc_frame(arc, c, x, y, normal);
        vector_between_points(a0, c, from_centre);
        // The axis must lie in the arc's plane.
        if (!(std::fabs(dot3(axis, normal)) <= kInPlane) || !(std::fabs(dot3(from_centre, normal)) <= kInPlane))
            return -1;
        double n[3], record9[9];
        const double uv[2] = {0.0, 0.0};
        int32_t span = 0;
        if (eval_srevolution_uv_derivs(uv, revolution, record9, &span) != 0 ||
            unit_cross_product(&record9[3], &record9[6], n, kInPlane) != 0)
            return -1;
        const double h = dot3(x, n) > 0 ? 1.0 : -1.0;
        double r1 = 0, r2 = 0;
        if (!offset_arc_radii(arc->hmajor, h, lo, hi, &r1, &r2)) return -1;
        auto arcs = [&](gco_data* slots) { return put_offset_arcs(slots, arc, r1, r2, h > 0); };
        if (!make_offset_section(&section, slot, arcs, c, x, y)) return -1;
    }

    const double start = revolution->start_angle, end = revolution->end_angle;
    auto make_sweep = [&](const cont_def* contour, const feature_info* header) {
        return create_prswp(2600, header, contour, a0, axis, start,
                            offset_value_text(start * 180.0 / kOffsetPi).c_str(), end,
                            offset_value_text(end * 180.0 / kOffsetPi).c_str(), 0.0, "0.0", 0.0, "0.0");
    };
    const int status = run_offset_sweep_primitive(&section, record, PSOL_ROTATIONAL_SWEEP, make_sweep, free_prswp,
                                                  rotational_sweep_to_ps_bodies, body);
    if (status == 0) print_write_message("Offset surface solid created as rotational swept solid\n");
    return status;
}

// ---- The swept form ----------------------------------------------------------------

namespace {

// The sense of the simpler surface against the psurface at point p: +1 when
// their unit normals there (from the projections' derivatives) agree, -1
// when they oppose; 0 when a projection or a normal fails.
template <typename Surface, typename Projection>
int offset_sense(gco_psurface* psurface, Surface* other, Projection project, const double p[3], double tol) {
    double on_base[9], on_other[9], uv[2] = {0, 0}, uv_other[2] = {0, 0};
    double n1[3], n2[3];
    if (project_point_to_psurface(p, psurface, tol, 0, 0, on_base, uv) != 0 ||
        project(p, other, tol, 0, 0, on_other, uv_other) != 0 ||
        unit_cross_product(&on_base[3], &on_base[6], n1, tol) != 0 ||
        unit_cross_product(&on_other[3], &on_other[6], n2, tol) != 0)
        return 0;
    return dot3(n1, n2) > 0 ? 1 : -1;
}

}  // namespace

int offset_as_swept_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<pofst*>(route_primitive_record(slot, PSOL_OFFSET, "offset"));
    gco_psurface* psurface = record ? offset_base_psurface(record, block) : nullptr;
    if (!psurface || !psurface->rows || !psurface->rows[0] || psurface->ncols <= 0 || psurface->nrows <= 0)
        return -1;
    const double t = 0.000005 / run_unit_scale();
    const double T = 10 * t;
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = psurface->rows[0][i] + psurface->origin[i];

    int result = -1;
    gco_tcylinder* tcylinder = nullptr;
    if (psurface_to_tcylinder(psurface, &tcylinder, t) == 0) {
        const int sense = offset_sense(psurface, tcylinder, project_point_to_tcylinder, p, T);
        if (sense == 0) {
            free_tcylinder(&tcylinder);
            return -1;
        }
        result = offset_as_linear_sweep(slot, block, tcylinder, sense, body);
        free_tcylinder(&tcylinder);
        if (result == 0) return 0;
    }
    gco_srevolution* revolution = nullptr;
    if (psurface_to_srevolution(psurface, &revolution, t) != 0) return result;
    const int sense = offset_sense(psurface, revolution, project_point_to_srevolution, p, T);
    if (sense == 0) {
        free_srevolution(&revolution);
        return -1;
    }
    result = offset_as_rotational_sweep(slot, block, revolution, sense, body);
    free_srevolution(&revolution);
    return result;
}

// ---- The offset primitive ----------------------------------------------------------

int offset_primitive_to_ps_body(gco_data slot, gco_block* block, int* body) {
    *body = 0;
    auto* record = static_cast<pofst*>(route_primitive_record(slot, PSOL_OFFSET, "offset"));
    if (!record || !route_entity_in_model(block, record->entity, "offset")) return -1;
    if (offset_as_swept_body(slot, block, body) == 0) return 0;
    *body = 0;

    const double unit = run_unit_scale();
    double t = 0.000005 / unit;
    const double e = 0.0001 / unit;
    const bool face_base = slot_entity_type(block->gco_data, record->entity) == GCO_FACE;
    for (int attempt = 1;; ++attempt) {
        gco_data* slots = nullptr;
        int32_t count = 0;
        if (create_offset_solid(slot, block->gco_data, t, &slots, &count) != 0) return -1;
        int32_t u_code = 0, v_code = 0;
        double range[4] = {0, 0, 0, 0};
        get_surface_degenerate_sides(block->gco_data, record->entity, e, &u_code, &v_code, range);
        if (u_code != 0 || v_code != 0) {
            delete_solid_short_edges(slots, count, 0, e);
            check_thin_faces(slots, count, 0, e);
        }
        const int status = converter_block_to_ps_body(&slots, count, body);
        if (status == 0) return 0;
        if (attempt > 1 || !face_base) return status;
        log_info("Offset face solid creation - retry with relaxed tolerance\n");
        t *= 20;
    }
}
