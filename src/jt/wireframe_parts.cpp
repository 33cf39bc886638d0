// Wireframe, point and cylinder-set writers.
//
// Divisions: selections and colours; curves as wires; curves as line
// strips; wireframe parts; points; cylinder sets.
#include "jt/wireframe_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/chord_counts.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/string_eval.h"
#include "jt/colour_helpers.h"
#include "jt/jt_curves.h"
#include "jt/materials.h"
#include "jt/node_properties.h"
#include "jt/output_naming.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kChordHeight = 0.001;     // line strips: chord height in model units
constexpr double kShortestArcMm = 0.001;   // arcs not longer than this (over the unit scale) are skipped

// ------------------------------------------------------- selections and colours ---

bool is_curve_type(int type) { return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE; }

// The slot when id names a live entity with a header, an object and a
// positive he_id; else null.
gco_data* written_slot(gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    gco_data* slot = &block->gco_data[id];
    if (!slot->header || !slot->entity || slot->he_id <= 0) return nullptr;
    return slot;
}

// Ids of the scope's entities whose type passes `want`: the model's top-level
// ones (detail_id < 0, ids below count) or the detail's members, those of
// usage 'g' only when members_of_usage_g.
template <class Want>
std::vector<int> select_entities(gco_block* block, int detail_id, int count, bool members_of_usage_g, Want want) {
    std::vector<int> ids;
    if (!block || !block->gco_data) return ids;
    auto take = [&](int id, bool top_level) {
        gco_data* slot = written_slot(block, id);
        if (!slot || !want(slot->header->entity_type)) return;
        if (top_level && slot->header->usage != 'n') return;
        if (!top_level && members_of_usage_g && slot->header->usage != 'g') return;
        ids.push_back(id);
    };
    if (detail_id < 0) {
        if (count > block->num_ents) count = block->num_ents;
        for (int id = 0; id < count; ++id) take(id, true);
        return ids;
    }
    if (slot_entity_type(block->gco_data, detail_id) != GCO_DETAIL) {
        log_error("Entity %d is not a detail - its curves and points are not written\n", detail_id);
        return ids;
    }
    const auto* d = static_cast<const detail*>(block->gco_data[detail_id].entity);
    for (int i = 0; d->members && i < d->num_ents; ++i)
        if (d->members[i] >= 0) take(d->members[i], false);
    return ids;
}

// Colour of entity id in 0..1 by the colour system its COLOUR names; false
// (rgb black) without a colour.
bool entity_colour(gco_block* block, int id, float rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    int32_t system = 0, value = 0;
    if (get_colour_attribute(block->gco_data, id, &system, &value) != 0 || value < 0) return false;
    double c[3] = {0.0, 0.0, 0.0};
    if (colour_to_rgb(system, value, c) < 0) return false;
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<float>(c[k]);
    return true;
}

// ------------------------------------------------------------- curves as wires ---

// An arc's range normalised in place: a full turn (within 1e-4) or a sweep
// more than 1000 off one becomes 0 to 2 pi; a negative sweep turns forward
// by whole turns; a sweep above a turn is cut to one.
void normalise_arc_range(gco_conic* conic) {
    const double sweep = conic->end_angle - conic->start_angle;
    const double off = std::fabs(sweep - kTwoPi);
    if (off < 1e-4 || off > 1000.0) {
        conic->start_angle = 0.0;
        conic->end_angle = kTwoPi;
        return;
    }
    while (conic->end_angle - conic->start_angle < 0.0) conic->end_angle += kTwoPi;
    if (conic->end_angle - conic->start_angle > kTwoPi) conic->end_angle = conic->start_angle + kTwoPi;
}

int conic_curve_kind(char type) {
    switch (type) {
        case 'a': return 2;
        case 'e': return 3;
        case 'h': return 5;
        case 'p': return 4;
        default: return 0;
    }
}

double shortest_length() { return run_options.units > 0.0 ? kShortestArcMm / run_options.units : kShortestArcMm; }

JtkXYZCurve* conic_jt_curve(gco_block* block, int id) {
    auto* conic = static_cast<gco_conic*>(block->gco_data[id].entity);
    if (!std::isfinite(conic->start_angle) || !std::isfinite(conic->end_angle)) {
        log_error("Conic %d has a parameter range that is not a number - not written\n", id);
        return nullptr;
    }
    if (conic->type == 'a') normalise_arc_range(conic);
    double length = 0.0;
    if (conic_length(conic, &length) != 0 || !(length > shortest_length())) {
        log_info("Ignoring GCO_ID %d : Arc length %f\n", id, length);
        return nullptr;
    }
    gco_pcurve* pcurve = nullptr;
    const int code = conic_to_nurbs_pcurve(conic, &pcurve);
    if (code != 0 || !pcurve) {
        log_error("%d processing CONIC\n", code);
        return nullptr;
    }
    JtkXYZCurve* curve = WR_Curve_to_JT(&pcurve, conic_curve_kind(conic->type));
    if (pcurve) free_pcurve(&pcurve);
    return curve;
}

JtkXYZCurve* string_jt_curve(gco_block* block, int id) {
    const auto* string = static_cast<const gco_string*>(block->gco_data[id].entity);
    double length = 0.0;
    if (string_length(string, &length) != 0 || !(length > 0.0)) {
        log_info("Ignoring GCO_ID %d : Line length %f\n", id, length);
        return nullptr;
    }
    gco_pcurve* pcurve = nullptr;
    if (string_to_pcurve(string, &pcurve) != 0 || !pcurve) {
        log_error("String %d could not be converted to a curve - not written\n", id);
        return nullptr;
    }
    const bool line = string->num_sections == 1 && string->sections[0].num_points == 2;
    JtkXYZCurve* curve = WR_Curve_to_JT(&pcurve, line ? 1 : 0);
    if (pcurve) free_pcurve(&pcurve);
    return curve;
}

}  // namespace

JtkWire* create_curve_wire(gco_block* block, int id) {
    gco_data* slot = written_slot(block, id);
    if (!slot || !is_curve_type(slot->header->entity_type)) return nullptr;
    JtkXYZCurve* curve = nullptr;
    switch (slot->header->entity_type) {
        case GCO_CONIC: curve = conic_jt_curve(block, id); break;
        case GCO_STRING: curve = string_jt_curve(block, id); break;
        default: {
            // The model's own pcurve is trimmed and reduced in place.
            auto* pcurve = static_cast<gco_pcurve*>(slot->entity);
            curve = WR_Curve_to_JT(&pcurve, 0);
            slot->entity = pcurve;
            break;
        }
    }
    if (!curve) return nullptr;
    JtkWire* wire = JtkEntityFactory::createWire(id);
    if (!wire) return nullptr;
    wire->setCurve(curve);
    JtkMaterial* material = nullptr;
    get_jt_material(block, id, nullptr, &material, nullptr);
    if (material) wire->attachMaterial(material);
    int style = 0, width_code = 0;
    float width = 2.0f;
    get_line_attributes(block, id, &style, &width_code, &width);
    wire->setLineStyle(style, width_code, width);
    return wire;
}

// -------------------------------------------------------- curves as line strips ---

namespace {

// The points of the line strip that draws curve slot id: a string through
// all its points, other curves in chord segments of height kChordHeight.
// False when the curve cannot be sampled (no segment count, or a point that
// is not a number); nothing is reported here.
bool sample_curve(gco_block* block, const gco_data* slot, int id, std::vector<float>& vertices) {
    if (run_options.soltol == -1.0) run_options.soltol = 0.001;
    int n = 0;
    if (slot->header->entity_type == GCO_STRING) {
        const auto* s = static_cast<const gco_string*>(slot->entity);
        int64_t points = 0;
        for (int k = 0; s && k < s->num_sections; ++k) points += s->sections[k].num_points;
        n = points >= 2 ? static_cast<int>(std::min<int64_t>(points - 1, kMaxChordSegments)) : 0;
    } else {
        n = curve_chord_segment_count(slot->entity, slot->header->entity_type, kChordHeight);
    }
    if (n < 1) return false;
    std::vector<double> params(static_cast<size_t>(n) + 1), points(3 * (static_cast<size_t>(n) + 1));
    for (int i = 0; i <= n; ++i) params[static_cast<size_t>(i)] = static_cast<double>(i) / n;
    if (eval_gco_curve(block->gco_data, id, n + 1, params.data(), 1, points.data()) != 0 ||
        !all_finite(points.data(), points.size()))
        return false;
    vertices.assign(points.begin(), points.end());
    return true;
}

// The line-strip shape of curve id through vertices, with the curve's colour
// (black without one) and line style; null when the shape refuses them.
JtkLineStripSet* line_strip_through(gco_block* block, int id, const std::vector<float>& vertices) {
    const int count = static_cast<int>(vertices.size() / 3);
    float colour[3];
    entity_colour(block, id, colour);
    JtkLineStripSet* set = JtkEntityFactory::createLineStripSet(0, 3, 0);
    if (!set) return nullptr;
    if (!set->addPrimitive(vertices.data(), count, nullptr, 0, colour, 1, nullptr, 0, 0)) {
        log_error("Wireframe GCO Id %d: line strip of %d points refused - not written\n", id, count);
        return nullptr;
    }
    int style = 0, width_code = 0;
    float width = 2.0f;
    get_line_attributes(block, id, &style, &width_code, &width);
    set->setLineStyle(style, width_code, width);
    return set;
}

// Curve id as a wire of the B-rep, drawn: the file does not carry the JT
// B-rep, so each of its wires is also written as the polyline that
// no_brep_wire writes for the curve, a shape of part at level of detail 0
// with the wire's material. The wire goes into brep when there is one and
// the curve converts. A curve that cannot be sampled is left out of both,
// with a warning naming it. False when nothing was added.
bool add_drawn_wire(gco_block* block, int id, JtkBrep* brep, JtkPart* part) {
    gco_data* slot = written_slot(block, id);
    if (!slot || !is_curve_type(slot->header->entity_type)) return false;
    // Sampled first: a pcurve's wire trims and reduces the model's pcurve.
    std::vector<float> vertices;
    if (!sample_curve(block, slot, id, vertices)) {
        log_warn("Wire GCO Id %d not written: its curve cannot be sampled\n", id);
        return false;
    }
    JtkLineStripSet* polyline = part ? line_strip_through(block, id, vertices) : nullptr;
    JtkWire* wire = brep ? create_curve_wire(block, id) : nullptr;
    if (wire) brep->addWire(wire);
    if (!polyline) return wire != nullptr;
    JtkMaterial* material = wire ? wire->getMaterial() : nullptr;
    if (!wire) get_jt_material(block, id, nullptr, &material, nullptr);
    if (material) polyline->attachMaterial(material);
    part->addShape(polyline, 0);
    return true;
}

}  // namespace

JtkLineStripSet* create_curve_line_strip_set(gco_block* block, int id) {
    gco_data* slot = written_slot(block, id);
    if (!slot || !is_curve_type(slot->header->entity_type)) return nullptr;
    std::vector<float> vertices;
    if (!sample_curve(block, slot, id, vertices)) {
        log_error("in determining segments for Wireframe GCO Id %d\n", id);
        return nullptr;
    }
    return line_strip_through(block, id, vertices);
}

// ------------------------------------------------------------- wireframe parts ---

int add_wires_to_brep(gco_block* block, int detail_id, int count, JtkBrep* brep, JtkUnitHierarchy* node) {
    auto* part = dynamic_cast<JtkPart*>(node);
    if (!block || (!brep && !part)) return -1;
    for (int id : select_entities(block, detail_id, count, true, is_curve_type)) add_drawn_wire(block, id, brep, part);
    return 0;
}

int add_curve_shapes_to_part(gco_block* block, int detail_id, int count, JtkUnitHierarchy* node) {
    auto* part = dynamic_cast<JtkPart*>(node);
    if (!block || !part) return -1;
    for (int id : select_entities(block, detail_id, count, false, is_curve_type))
        if (JtkLineStripSet* set = create_curve_line_strip_set(block, id)) part->addShape(set);
    return 0;
}

namespace {

// A part of its own with the given curves.
JtkPart* wireframe_part(gco_block* block, const std::vector<int>& ids, const char* name) {
    JtkPart* part = JtkEntityFactory::createPart(JtkString(name ? name : ""), 0);
    if (!part) return nullptr;
    part->setUnits(output_units_code);
    if (run_options.brep_wire) {
        JtkBrep* brep = JtkEntityFactory::createBrep(-1);
        for (int id : ids) add_drawn_wire(block, id, brep, part);
        if (brep) part->addBrep(brep);
    } else {
        for (int id : ids)
            if (JtkLineStripSet* set = create_curve_line_strip_set(block, id)) part->addShape(set);
    }
    put_jt_node_properties(nullptr, -1, part);
    return part;
}

}  // namespace

JtkPart* put_wireframe_part(gco_block* block, const char* name) {
    if (!block) return nullptr;
    return wireframe_part(block, select_entities(block, -1, block->num_ents, false, is_curve_type), name);
}

JtkPart* put_detail_wireframe_part(gco_block* block, int detail_id, const char* name) {
    if (!block || detail_id < 0) return nullptr;
    return wireframe_part(block, select_entities(block, detail_id, 0, false, is_curve_type), name);
}

// ---------------------------------------------------------------------- points ---

int add_point_to_set(gco_block* block, int id, JtkPointSet* set) {
    gco_data* slot = written_slot(block, id);
    if (!slot || slot->header->entity_type != GCO_POINT || !set) return -1;
    const auto* point = static_cast<const gco_point*>(slot->entity);
    float vertex[3];
    if (run_options.create_point_as_ref_point) {
        point_set_id_vertex(id, vertex);
    } else {
        const double xyz[3] = {point->x, point->y, point->z};
        if (!all_finite(xyz, 3)) {
            log_error("Point %d has a coordinate that is not a number - not written\n", id);
            return -1;
        }
        for (int k = 0; k < 3; ++k) vertex[k] = static_cast<float>(xyz[k]);
    }
    int normal = 0, colour_binding = 0, texture = 0;
    set->getBindings(normal, colour_binding, texture);
    if (colour_binding) {
        float colour[3];
        entity_colour(block, id, colour);
        return set->addPrimitive(vertex, 1, nullptr, 0, colour, 1, nullptr, 0, 0) ? 0 : -1;
    }
    return set->addPrimitive(vertex, 1, nullptr, 0, nullptr, 0, nullptr, 0, 0) ? 0 : -1;
}

void point_set_id_vertex(int id, float* vertex) {
    // A float holds integers exactly only up to 2^24: the two halves keep
    // every id exact.
    vertex[0] = static_cast<float>(id);
    vertex[1] = static_cast<float>(id >> 16);
    vertex[2] = static_cast<float>(id & 0xFFFF);
}

int point_set_gco_id(const float* vertex) {
    if (!vertex || !std::isfinite(vertex[0])) return -1;
    const float high = vertex[1], low = vertex[2];
    if (high >= 0.0f && high <= 32767.0f && low >= 0.0f && low <= 65535.0f && std::floor(high) == high &&
        std::floor(low) == low) {
        const int64_t id = static_cast<int64_t>(high) * 65536 + static_cast<int64_t>(low);
        // The halves count only when they agree with the first coordinate.
        if (std::fabs(static_cast<double>(id) - vertex[0]) <= 1.0 + 1e-7 * static_cast<double>(id))
            return static_cast<int>(id);
    }
    if (!(vertex[0] > -2147483648.0f && vertex[0] < 2147483648.0f)) return -1;
    return static_cast<int>(vertex[0]);
}

namespace {

bool is_point_type(int type) { return type == GCO_POINT; }

JtkPointSet* point_set_of(gco_block* block, const std::vector<int>& ids, bool log_points) {
    if (ids.empty()) return nullptr;
    bool coloured = false;
    float rgb[3];
    for (int id : ids)
        if ((coloured = entity_colour(block, id, rgb))) break;
    JtkPointSet* set = JtkEntityFactory::createPointSet(0, coloured ? 1 : 0);
    if (!set) return nullptr;
    for (int id : ids) {
        if (log_points) {
            const auto* p = static_cast<const gco_point*>(block->gco_data[id].entity);
            log_debug("Point %d : %f : %f : %f\n", id, p->x, p->y, p->z);
        }
        add_point_to_set(block, id, set);
    }
    if (set->numPrimitives() == 0) return nullptr;   // every point refused
    return set;
}

}  // namespace

JtkPointSet* create_point_set(gco_block* block) {
    if (!block) return nullptr;
    return point_set_of(block, select_entities(block, -1, block->num_ents, false, is_point_type), false);
}

JtkPointSet* create_detail_point_set(gco_block* block, int detail_id) {
    if (!block || detail_id < 0) return nullptr;
    return point_set_of(block, select_entities(block, detail_id, 0, false, is_point_type), true);
}

JtkPart* put_detail_point_part(gco_block* block, int detail_id, const char* name) {
    JtkPointSet* set = create_detail_point_set(block, detail_id);
    if (!set) return nullptr;
    JtkPart* part = JtkEntityFactory::createPart(JtkString(name ? name : ""), 0);
    if (!part) return nullptr;
    part->setUnits(output_units_code);
    part->addShape(set);
    put_jt_node_properties(nullptr, -1, part);
    return part;
}

// --------------------------------------------------------------- cylinder sets ---

JtkCylinderSet* create_jt_cylinder_set(gco_block* block, int id) {
    gco_data* slot = written_slot(block, id);
    if (!slot || slot->header->entity_type != GCO_PSOL) return nullptr;
    const auto* primitive = static_cast<const psol*>(slot->entity);
    const auto* r = static_cast<const prot*>(primitive->prim.record);
    if ((primitive->subtype != PSOL_CYLINDER && primitive->subtype != PSOL_CONE) || !r) {
        log_error("Primitive %d is not a cylinder or cone - no cylinder set written\n", id);
        return nullptr;
    }
    // A cylinder's inner radius is not kept: the set holds full cylinders.
    const double base_radius = primitive->subtype == PSOL_CONE ? r->value1.value : r->value2.value;
    const double values[8] = {r->point1[0], r->point1[1], r->point1[2], r->point2[0] - r->point1[0],
                              r->point2[1] - r->point1[1], r->point2[2] - r->point1[2], base_radius,
                              r->value2.value};
    const double axis_length = std::sqrt(values[3] * values[3] + values[4] * values[4] + values[5] * values[5]);
    if (!all_finite(values, 8) || !(axis_length > 0.0) || values[6] < 0.0 || values[7] < 0.0) {
        log_error("Primitive %d has an axis, centre or radius that cannot be written - no cylinder set written\n",
                  id);
        return nullptr;
    }
    const float origin[3] = {static_cast<float>(values[0]), static_cast<float>(values[1]),
                             static_cast<float>(values[2])};
    float axis_radii[5];
    for (int k = 0; k < 5; ++k) axis_radii[k] = static_cast<float>(values[3 + k]);
    float colour[3];
    const bool coloured = entity_colour(block, id, colour);
    JtkCylinderSet* set = JtkEntityFactory::createCylinderSet(1, 0);
    if (!set || !set->addPrimitive(origin, 3, axis_radii, 5, coloured ? colour : nullptr, coloured ? 3 : 0))
        return nullptr;
    return set;
}

JtkCylinderSet* put_psol_cylinder_set(gco_block* block, int id) { return create_jt_cylinder_set(block, id); }
