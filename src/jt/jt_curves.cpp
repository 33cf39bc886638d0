// JT edges and curves from GCO curves, and the line style of wireframe
// entities.
//
// Divisions: JT curve layout; edge curves; free-standing curves; line style.
#include "jt/jt_curves.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/pcurve_degree_reduction.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "math/bspline_basis.h"
#include "geometry/conic_conversion.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Every 3D curve here goes through make_xyz_curve: the knots are extended and checked, the points
// laid out and checked, and only then is a JT curve created and filled. Face edges first have
// their model curve converted in place to a pcurve and are then written from a private copy, while
// free-standing curves are trimmed and reduced in the caller's own object. (u, v) curves share the
// knot check but lay out their points themselves. The line style reader at the end stands apart
// and only reads attribute rows.
std::size_t sz(int v) { return static_cast<std::size_t>(v); }

// ------------------------------------------------------------- JT curve layout ---

// The JT knot vector of the pcurve (stored knots with the end values once
// more), or false when the curve has no usable knots: counts that do not
// make a curve, knots not finite, or knots that decrease.
bool jt_knot_vector(const gco_pcurve* c, std::vector<double>& knots) {
    // The callers rely on this test for more than the knots: once it passes, points is non-null
    // and npoints is at least 2, so their loops may read the points without a test of their own.
    const int p = c->degree, n = c->npoints;
    if (p < 1 || n < p + 1 || !c->points) return false;
    // Only type 'n' is turned away for missing knots. For the other types the null pointer goes on
    // to full_knot_vector, whose return code decides.
    if (!c->knots && c->type == 'n') return false;
    knots.assign(sz(n + p + 1), 0.0);
    // A cubic with 4 points has 4 + 3 - 1 = 6 stored knots and needs 4 + 3 + 1 = 8 here, one more
    // at each end.
    if (full_knot_vector(p, n + p - 1, c->knots, knots.data()) != 0) return false;
    // This has to come before the order test: a comparison with NaN is false, so a NaN knot would
    // pass as not decreasing.
    if (!all_finite(knots.data(), knots.size())) return false;
    // Equal neighbours are accepted, since repeated knots are normal at clamped ends.
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (knots[i] < knots[i - 1]) return false;
    return true;
}

// The flag counts only together with type 'n'; for any other type the stored fourth value is
// ignored and the curve is laid out without weights.
bool curve_is_rational(const gco_pcurve* c) { return c->type == 'n' && c->rational == 1; }

// 3D control points by the layout; false when a value is not finite.
bool jt_xyz_points(const gco_pcurve* c, bool rational, std::vector<double>& out) {
    out.clear();
    for (int i = 0; i < c->npoints; ++i) {
        // Points are stored four doubles apart whether or not the curve is rational, so the stride
        // stays 4 even when the output has three values per point.
        const double* P = c->points + sz(i) * 4;
        const double w = rational ? P[3] : 1.0;
        // The origin is added before the weight is applied, because the offset belongs to the
        // position. With x = 2, origin 1 and w = 0.5 the value is 1.5; adding the origin
        // afterwards would give 2 and move the curve.
        for (int k = 0; k < 3; ++k) out.push_back((P[k] + c->origin[k]) * w);
        if (rational) out.push_back(w);
    }
    // The computed values are tested, not the stored ones, so a sum or product that overflows is
    // caught as well.
    return all_finite(out.data(), out.size());
}

// A JT XYZ curve of the pcurve with the given rational form, or null with
// the message "<who>: curve ... not written".
JtkXYZCurve* make_xyz_curve(const gco_pcurve* c, bool rational, const char* who) {
    std::vector<double> knots, points;
    // Both checks run before the factory call, so a curve refused here leaves no toolkit entity
    // behind.
    if (!jt_knot_vector(c, knots) || !jt_xyz_points(c, rational, points)) {
        log_error("%s: curve of degree %d with %d control points has unusable knots or points - not written\n", who,
                  c->degree, c->npoints);
        return nullptr;
    }
    JtkXYZCurve* curve = JtkEntityFactory::createXYZCurve(c->degree, c->npoints);
    if (!curve) return nullptr;
    // The dimension must match the layout made by jt_xyz_points: four values per point when
    // rational, three otherwise.
    if (!curve->setKnotVector(knots.data(), static_cast<int>(knots.size())) ||
        !curve->setControlPoints(points.data(), c->npoints, rational ? 4 : 3)) {
        log_error("%s: JT curve refused its knots or control points - not written\n", who);
        return nullptr;
    }
    return curve;
}

}  // namespace

// ------------------------------------------------------------------- edge curves ---

int edge_curve_to_pcurve(gco_block* block, int curve_id) {
    if (!block || !block->gco_data || curve_id < 0 || curve_id >= block->num_ents) return -1;
    gco_data* slot = &block->gco_data[curve_id];
    if (!slot->header || !slot->entity) return -1;
    gco_pcurve* pcurve = nullptr;
    switch (slot->header->entity_type) {
        case GCO_PCURVE:
            // A curve converted by an earlier call ends here, so repeated calls for the same curve
            // are harmless and convert it only once.
            return 0;
        case GCO_CONIC: {
            const int code = conic_to_nurbs_pcurve(static_cast<gco_conic*>(slot->entity), &pcurve);
            if (code != 0) {
                log_error("%d processing CONIC\n", code);
                return code;
            }
            break;
        }
        case GCO_STRING: {
            const int code = string_to_pcurve(static_cast<gco_string*>(slot->entity), &pcurve);
            // No message is given for a string; WR_Edge_to_JT logs the curve id for any non-zero
            // code.
            if (code != 0) return code;
            break;
        }
        default:
            log_debug("Curve Type not currently Supported\n");
            return -1;
    }
    // The converted curve replaces the object; the old one is freed whatever
    // the memory mode, since nothing else holds it.
    free_gco_entity(block->gco_data, curve_id);
    // Object and type have to change together, since other code casts the entity by the type in
    // its header.
    slot->entity = pcurve;
    slot->header->entity_type = GCO_PCURVE;
    return 0;
}

JtkEdge* WR_Edge_to_JT(gco_block* block, int edge_id, int part_id) {
    log_debug("processing Edge GCO Id %d\n", edge_id);
    if (!block || !block->gco_data || edge_id < 0 || edge_id >= block->num_ents ||
        slot_entity_type(block->gco_data, edge_id) != GCO_EDGE) {
        log_error("Entity %d is not an edge - not written\n", edge_id);
        return nullptr;
    }
    gco_data* slot = &block->gco_data[edge_id];
    const auto* edge = static_cast<const gco_edge*>(slot->entity);
    const int curve_id = edge->curvid;
    // The type is read again after the conversion because the cast below depends on it.
    if (edge_curve_to_pcurve(block, curve_id) != 0 || slot_entity_type(block->gco_data, curve_id) != GCO_PCURVE) {
        log_error("Failed to convert face edge for curve [%d]\n", curve_id);
        return nullptr;
    }
    gco_pcurve* model_curve = static_cast<gco_pcurve*>(block->gco_data[curve_id].entity);
    // Degree reduction and the change of type below work on this copy, so the curve in the block
    // is not altered by them.
    gco_pcurve* copy = copy_pcurve(&model_curve);
    if (!copy) {
        log_error("Failed to convert face edge for curve [%d]\n", curve_id);
        return nullptr;
    }
    // Read before the type may be set to 'n' below. A B-spline or Bezier copy thus keeps the
    // layout without weights even after it has been relabelled.
    const bool rational = curve_is_rational(copy);

    int jt_id = edge_id;
    if (slot->he_id >= 1) {
        jt_id = slot->he_id;
        log_debug("WR_Edge_to_JT (CAD ID) [%d] pmi\n", jt_id);
    }
    JtkEdge* jt_edge = JtkEntityFactory::createEdge(jt_id);

    if (copy->degree > JT_MAX_CURVE_DEGREE) {
        log_debug("WR_Edge_to_JT curve degree  [%d] > 15 exceeds JT limit \n", copy->degree);
        // A B-spline or Bezier copy carries its clamped knots explicitly, so it
        // reduces as the polynomial NURBS curve it is.
        if (copy->type != 'n' && copy->knots) copy->type = 'n';
        if (reduce_pcurve_degree(copy, JT_DEGREE_REDUCTION_TOL) == 0)
            log_debug("WR_Edge_to_JT curve degree reduced to [%d]\n", copy->degree);
        else
            log_error("WR_Edge_to_JT failed to reduce degree !\n");
    }
    // The rational flag read before the reduction decides the layout; a
    // reduced curve has unit weights, so its points are the same either way.
    JtkXYZCurve* curve = make_xyz_curve(copy, rational, "WR_Edge_to_JT");
    // Freed ahead of the null test so that the copy is released on both paths.
    free_pcurve(&copy);
    if (!curve) return nullptr;
    if (jt_edge) jt_edge->setCurve(curve);

    // Reached only once the curve exists, so an edge that could not be written is entered neither
    // in the selection sets nor in the part map. Both take he_id itself, not the JT id, which may
    // have fallen back to the GCO id.
    add_to_selection_sets(slot->attributes, slot->he_id, JT_SELECTION_KIND_EDGE, part_id);
    if (!run_options.disable_part_mapping_table && slot->he_id >= 1) he_id_part_map.addTo(slot->he_id, part_id);
    log_debug("Completed Edge GCO Id %d\n", edge_id);
    return jt_edge;
}

// Builds a temporary string from the vertex to itself and sends it through string_to_pcurve and
// make_xyz_curve, so a pole edge gets the same knot layout and finite-value check as any other
// edge. Nothing in the block changes.
JtkEdge* create_degenerate_jt_edge(gco_block* block, int vertex_id) {
    if (!block || !block->gco_data || vertex_id < 0 || vertex_id >= block->num_ents ||
        slot_entity_type(block->gco_data, vertex_id) != GCO_VERTEX) {
        log_error("Entity %d is not a vertex - no degenerate edge written\n", vertex_id);
        return nullptr;
    }
    const auto* vertex = static_cast<const gco_vertex*>(block->gco_data[vertex_id].entity);
    const double* o = vertex->org;
    gco_string* string = create_string(302, o[0], o[1], o[2], o[0], o[1], o[2], 304);
    gco_pcurve* pcurve = nullptr;
    const int made = string ? string_to_pcurve(string, &pcurve) : -1;
    if (string) free_string(&string);
    // A string that could not be created arrives here as -1 and ends the same way as a failed
    // conversion.
    if (made != 0 || !pcurve) return nullptr;
    JtkXYZCurve* curve = make_xyz_curve(pcurve, false, "create_degenerate_jt_edge");
    free_pcurve(&pcurve);
    if (!curve) return nullptr;
    JtkEdge* edge = JtkEntityFactory::createEdge(-1);
    curve->setSetting(JT_DEGENERATE_EDGE_SETTING);
    if (edge) edge->setCurve(curve);
    log_debug("Completed Edge GCO Id %d\n", vertex_id);
    return edge;
}

JtkUVCurve* create_jt_uv_curve(const gco_pcurve* c) {
    if (!c) return nullptr;
    std::vector<double> knots, points;
    bool usable = jt_knot_vector(c, knots);
    // The loop is skipped when the knots are unusable, which also covers a null points array.
    for (int i = 0; usable && i < c->npoints; ++i) {
        const double* P = c->points + sz(i) * 4;
        points.push_back(P[0] + c->origin[0]);
        points.push_back(P[1] + c->origin[1]);
        // The third stored value is passed over and the weight takes its place, whatever the curve
        // type. The dimension 3 given to setControlPoints therefore counts u, v and w.
        points.push_back(P[3]);
    }
    if (!usable || !all_finite(points.data(), points.size())) {
        log_error("create_jt_uv_curve: (u, v) curve with unusable knots or points - not written\n");
        return nullptr;
    }
    JtkUVCurve* curve = JtkEntityFactory::createUVCurve(c->degree, c->npoints);
    if (!curve || !curve->setKnotVector(knots.data(), static_cast<int>(knots.size())) ||
        !curve->setControlPoints(points.data(), c->npoints, 3))
        return nullptr;
    return curve;
}

// ------------------------------------------------------------ free-standing curves ---

JtkXYZCurve* WR_Curve_to_JT(gco_pcurve** holder, int kind) {
    if (!holder || !*holder) return nullptr;
    if (trim_pcurve(holder) != 0) {
        log_error("Error trimming gco curve \n");
        error_counter = 1;
    }
    // Read from the holder only after the trim, because trim_pcurve is given the holder itself and
    // not just the curve.
    gco_pcurve* c = *holder;
    if (c->degree > JT_MAX_CURVE_DEGREE) {
        log_debug("WR_Curve_to_JT curve degree  [%d] > 15 exceeds JT limit \n", c->degree);
        if (reduce_pcurve_degree(c, JT_DEGREE_REDUCTION_TOL) == 0)
            log_debug("WR_Curve_to_JT curve degree reduced to [%d]\n", c->degree);
        else
            log_error("WR_Curve_to_JT failed to reduce degree !\n");
    }
    JtkXYZCurve* curve = make_xyz_curve(c, curve_is_rational(c), "WR_Curve_to_JT");
    if (curve) curve->setKind(kind);
    return curve;
}

// ------------------------------------------------------------------- line style ---

void get_line_attributes(gco_block* block, int id, int* style, int* width_code, float* width) {
    // These defaults agree with a line type of 1 and a line width of 2, which also give style 0,
    // width code 0 and width 2.0.
    int s = 0, wc = 0;
    float w = 2.0f;
    int line_type = -1, line_width = -1;
    // A bad id or a missing block gives a null list; the loop is then skipped and the defaults are
    // still stored.
    const gco_attribute_list* list = block && block->gco_data && id >= 0 && id < block->num_ents
                                         ? block->gco_data[id].attributes
                                         : nullptr;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.num_values < 1 || !row.values) continue;
        int value;
        switch (row.value_type) {
            case 'i': value = row.values[0].i; break;
            case 's': value = row.values[0].s; break;
            case 'c': value = row.values[0].c; break;
            default: continue;   // not an integer row
        }
        // Key and name must both match, so a row that reuses the key under another name is
        // ignored.
        if (row.key == ATTR_KEY_LINE_TYPE && std::strcmp(row.name, "LINE_TYPE") == 0) line_type = value;
        if (row.key == ATTR_KEY_LINE_WIDTH && std::strcmp(row.name, "LINE_WIDTH") == 0) line_width = value;
    }
    // Entry 0 only fills the place of line type 0, which the range test below excludes. Line type
    // 4 gives codes[4] = 6.
    static const int codes[9] = {0, 0, 1, 4, 6, 2, 5, 3, 3};   // by line type 1 to 8
    if (line_type >= 1 && line_type <= 8) s = codes[line_type];
    if (line_width >= 0) {
        w = static_cast<float>(line_width);
        // The codes do not rise with the width: 1 gives 2, 2 gives 0, 3 gives 1 and 7 gives 4. A
        // width of 0 is accepted too and gives width 0.0 with code 2.
        wc = line_width <= 1 ? 2 : line_width == 2 ? 0 : line_width == 3 ? 1 : 4;
    }
    // Each result is optional; a null pointer means the caller does not want it.
    if (style) *style = s;
    if (width_code) *width_code = wc;
    if (width) *width = w;
}
