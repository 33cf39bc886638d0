// Model extents: the per-type point rules, the instance placements and the
// whole-space boxes (see the header).
//
// Sections: boxes and points; entity objects; entities reached by id; detail
// walks (members, instances, placements); whole model spaces.
#include "geometry/model_extents.h"

#include <cfloat>
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "gco/live_entities.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kArcPoints = 21;            // points of a dimension or graphic arc
constexpr int kConicSamples = 9;          // points of a conic other than an arc or ellipse
constexpr int kPcurveSamples = 251;       // points of a sampled pcurve
constexpr double kEstimateFactor = 0.35;  // half the diagonal times 0.7
constexpr int kMaxWalkDepth = 64;         // details and groups open at once in one walk

}  // namespace

// ---- Boxes and points -----------------------------------------------------------

void reset_extents_box(extents_box* box) {
    if (!box) return;
    // The box starts inverted, with min above max on all axes, so the first point added replaces
    // both bounds.
    for (int k = 0; k < 3; ++k) {
        box->min[k] = DBL_MAX;
        box->max[k] = -DBL_MAX;
    }
}

// The x axis stands for all three, since box_add_point updates the axes together; a box holding a
// single point has min equal to max and is not empty.
bool extents_box_is_empty(const extents_box& box) { return box.min[0] > box.max[0]; }

void box_add_point(double x, double y, double z, extents_box* box) {
    if (!box) return;
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        // Both tests must run for the same coordinate: the first point into a reset box has to set
        // min and max. A NaN fails both comparisons and leaves the axis as it was.
        if (p[k] < box->min[k]) box->min[k] = p[k];
        if (p[k] > box->max[k]) box->max[k] = p[k];
    }
}

void box_add_point_vec(const double point[3], extents_box* box) {
    if (point) box_add_point(point[0], point[1], point[2], box);
}

namespace {

// The 21 points of an arc in the plane z = 0 (dimension arcs, graphic arcs),
// handed to add as (x, y).
template <typename Add>
void for_arc_points(double cx, double cy, double radius, double start, double end, Add add) {
    // Twenty equal steps, both ends included: from 0 to 2 pi they are 18 degrees apart. An extreme
    // that falls between two points is then missed by at most the radius times 1 - cos(9 degrees),
    // about 1.2 percent.
    for (int j = 0; j < kArcPoints; ++j) {
        const double a = start + j * (end - start) / (kArcPoints - 1);
        add(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
}

// Lines and arcs of one annotation graphic, as 2D points handed to add.
template <typename Add>
void for_graphic_points(const dim2_graphic* graphic, Add add) {
    // Any letter but 'n' counts as visible here, whereas the lines and arcs of a gco_dimension
    // must carry 'y'.
    if (!graphic || graphic->visible == 'n') return;
    if (graphic->sub_type == 0) {
        const dim2_line& line = graphic->dim_graphics.dim_line;
        add(line.start.x, line.start.y);
        add(line.end.x, line.end.y);
    } else if (graphic->sub_type == 1) {
        const dim2_arc& arc = graphic->dim_graphics.dim_arc;
        for_arc_points(arc.origin.x, arc.origin.y, arc.radius, arc.start_angle, arc.end_angle, add);
    }
}

}  // namespace

// ---- Entity objects -------------------------------------------------------------

void box_add_point_entity(const gco_point* point, extents_box* box) {
    if (point) box_add_point(point->x, point->y, point->z, box);
}

namespace {

// Adds angle to the list when it lies strictly inside (start, end), else the
// first of angle - 6 pi, angle - 4 pi, ..., angle + 6 pi that does.
void add_angle_in_range(double angle, double start, double end, double* list, int* count) {
    // The comparison is strict because the caller has the two end angles in its list already. One
    // call appends at most one angle, which bounds the size of that list.
    if (start < angle && angle < end) {
        list[(*count)++] = angle;
        return;
    }
    // Angles a full turn apart name the same point of the curve. With start 3.5 and end 5, an
    // angle of -2 is rejected until m = 1 gives about 4.28.
    for (int m = -3; m <= 3; ++m) {
        const double candidate = angle + 2.0 * kPi * m;
        if (start < candidate && candidate < end) {
            list[(*count)++] = candidate;
            return;
        }
    }
}

}  // namespace

void box_add_conic(const gco_conic* conic, extents_box* box) {
    if (!conic || !box) return;
    if (conic->type == 'a' || conic->type == 'e') {
        const double start = conic->start_angle;
        const double end = conic->end_angle;
        // Two ends plus at most two extremes for each of three coordinates make 8 entries, the
        // size of this array and of the point buffer below.
        double angles[8] = {start, end};
        int count = 2;
        double ratio = 1.0;
        if (conic->type == 'e') ratio = conic->hmajor != 0.0 ? conic->hminor / conic->hmajor : 0.0;
        // Coordinate k follows orient[k][0] cos t + ratio orient[k][1] sin t, which is extreme
        // where tan t = ratio orient[k][1] / orient[k][0]. For a circle in the xy plane this gives
        // 0 for x and pi / 2 for y; for z both arguments are 0, and whichever angle results is
        // still a point of the arc.
        for (int k = 0; k < 3; ++k) {
            // Where coordinate k is extreme along the curve, and its opposite.
            const double theta = std::atan2(ratio * conic->orient[k][1], conic->orient[k][0]);
            add_angle_in_range(theta, start, end, angles, &count);
            // The other extreme lies half a turn away. Stepping towards the side of start keeps
            // the angle near the range, and add_angle_in_range makes up for whole turns.
            const double opposite = start > theta ? theta + kPi : theta - kPi;
            add_angle_in_range(opposite, start, end, angles, &count);
        }
        double points[3 * 8];
        if (eval_conic(conic, count, angles, 0, points) != 0) return;
        for (int i = 0; i < count; ++i) box_add_point_vec(points + 3 * i, box);
        return;
    }
    double params[kConicSamples];
    // Fractions 0, 0.125, ... 1 along the curve, unlike the arc case, which passes angles and a 0
    // where this call passes 1. Extremes between the nine samples are not searched for.
    for (int i = 0; i < kConicSamples; ++i) params[i] = i * 0.125;
    double points[3 * kConicSamples];
    if (eval_conic(conic, kConicSamples, params, 1, points) != 0) return;
    for (int i = 0; i < kConicSamples; ++i) box_add_point_vec(points + 3 * i, box);
}

void box_add_string(const gco_string* string, extents_box* box) {
    if (!string || !string->sections) return;
    for (int s = 0; s < string->num_sections; ++s) {
        const gco_string_section& section = string->sections[s];
        if (!section.points) continue;
        for (int i = 0; i < section.num_points; ++i) box_add_point_vec(section.points + 3 * i, box);
    }
}

void box_add_text(const Gco_char_block* text, extents_box* box) {
    if (text) box_add_point(text->origin.x, text->origin.y, text->origin.z, box);
}

void box_add_pcurve_points(const gco_pcurve* curve, extents_box* box) {
    if (!curve || !curve->points) return;
    for (int i = 0; i < curve->npoints; ++i) {
        // Points are four doubles apart and the first three are added without regard to the
        // fourth. The box is that of the control points, which can reach beyond the curve.
        const double* p = curve->points + 4 * i;
        box_add_point(p[0] + curve->origin[0], p[1] + curve->origin[1], p[2] + curve->origin[2], box);
    }
}

void box_add_pcurve_sampled(const gco_pcurve* curve, extents_box* box) {
    if (!curve) return;
    double params[kPcurveSamples];
    // 251 samples in steps of 0.004 run from 0 to 1 with both ends included.
    for (int i = 0; i < kPcurveSamples; ++i) params[i] = i * 0.004;
    double points[3 * kPcurveSamples];
    if (eval_pcurve(curve, kPcurveSamples, params, 1, points) != 0) {
        box_add_pcurve_points(curve, box);
        return;
    }
    for (int i = 0; i < kPcurveSamples; ++i) box_add_point_vec(points + 3 * i, box);
}

void box_add_psurface(const gco_psurface* surface, extents_box* box) {
    if (!surface || !surface->rows) return;
    for (int r = 0; r < surface->nrows; ++r) {
        const double* row = surface->rows[r];
        if (!row) continue;
        for (int c = 0; c < surface->ncols; ++c) {
            const double* p = row + 4 * c;
            box_add_point(p[0] + surface->origin[0], p[1] + surface->origin[1], p[2] + surface->origin[2], box);
        }
    }
}

void box_add_dimension(const gco_dimension* dimension, extents_box* box) {
    if (!dimension || !box) return;
    // Five parallel arrays indexed by the value number. An array may be null as a whole, which the
    // loop tests, and a null entry is caught by box_add_text.
    Gco_char_block* const* per_value[5] = {dimension->value_text, dimension->upper_tol_text,
                                           dimension->lower_tol_text, dimension->prefix, dimension->suffix};
    for (int32_t i = 0; i < dimension->nvals; ++i) {
        for (Gco_char_block* const* texts : per_value)
            if (texts) box_add_text(texts[i], box);
        // The free texts have a fixed number of entries.
        if (dimension->text && i < GCO_DIMENSION_FREE_TEXTS) box_add_text(dimension->text[i], box);
    }
    // Lines are flat, so z is 0 for them, while the texts above bring the z of their own origin.
    auto add_lines = [box](dimension_line* const* lines, int32_t count) {
        for (int32_t k = 0; lines && k < count; ++k) {
            const dimension_line* line = lines[k];
            if (!line || line->visible != 'y') continue;
            box_add_point(line->start.x, line->start.y, 0.0, box);
            box_add_point(line->end.x, line->end.y, 0.0, box);
        }
    };
    add_lines(dimension->dimline, dimension->ndimline);
    add_lines(dimension->extline, dimension->nextline);
    for (int32_t k = 0; dimension->dimarc && k < dimension->ndimarc; ++k) {
        const dimension_arc* arc = dimension->dimarc[k];
        if (!arc || arc->visible != 'y') continue;
        for_arc_points(arc->origin.x, arc->origin.y, arc->radius, arc->start_angle, arc->end_angle,
                       [box](double x, double y) { box_add_point(x, y, 0.0, box); });
    }
}

namespace {

// The two corners of a sub-text whose origin is absolute (origin_in_use 1):
// the extent along the base direction by the justification, along the up
// direction by the vertical justification; the origin alone when either
// letter is not one of l, c, r and b, m, t.
void box_add_text_corners(const Gco_char_block2* block, const dim2_text_line* line, double z,
                          extents_box* box) {
    if (!line || line->origin_in_use != 1) return;
    // The length is the character count times the width of one character, so 10 characters of
    // width 2 give 20; a line without a string has length 0 and still adds its height.
    const double length = (line->string ? line->string->nchars : 0) * line->params.width;
    const double height = line->params.height;
    double along[2];
    double up[2];
    // The offsets are measured from the origin: for a length of 20, 'l' spans 0 to 20, 'c' -10 to
    // 10 and 'r' -20 to 0.
    switch (block->params.justification) {
        case 'l': along[0] = 0.0; along[1] = length; break;
        case 'c': along[0] = -length / 2.0; along[1] = length / 2.0; break;
        case 'r': along[0] = -length; along[1] = 0.0; break;
        default: box_add_point(line->origin.x, line->origin.y, z, box); return;
    }
    switch (block->params.vjustification) {
        case 'b': up[0] = 0.0; up[1] = height; break;
        case 'm': up[0] = -height / 2.0; up[1] = height / 2.0; break;
        case 't': up[0] = -height; up[1] = 0.0; break;
        default: box_add_point(line->origin.x, line->origin.y, z, box); return;
    }
    // The up direction is the base direction turned by 90 degrees. At a base angle of 90 degrees,
    // d is (0, 1) and u is (-1, 0), so with 'l' and 'b' a length of 20 and a height of 4 put the
    // second corner at (-4, 20) from the origin.
    const double a = block->params.base_angle;
    const double d[2] = {std::cos(a), std::sin(a)};
    const double u[2] = {-std::sin(a), std::cos(a)};
    for (int k = 0; k < 2; ++k)
        box_add_point(line->origin.x + along[k] * d[0] + up[k] * u[0],
                      line->origin.y + along[k] * d[1] + up[k] * u[1], z, box);
}

}  // namespace

void box_add_dimension2(const dimension2* dimension, extents_box* box) {
    // The first text block supplies the plane of the graphics and the z of the symbols, so a
    // dimension without text blocks adds nothing.
    if (!dimension || !box || !dimension->text || dimension->ntext <= 0) return;
    const Gco_char_block2* first = dimension->text[0];
    // With sub_type 99 the sub-texts and symbols are left out and the box comes from the graphics
    // alone.
    if (dimension->sub_type != 99) {
        for (int32_t b = 0; b < dimension->ntext; ++b) {
            const Gco_char_block2* block = dimension->text[b];
            if (!block || !block->stxt) continue;
            for (int32_t j = 0; j < block->nstxt; ++j) box_add_text_corners(block, block->stxt[j], block->origin.z, box);
        }
        if (first) {
            for (int32_t k = 0; dimension->term_symbols && k < dimension->nsymbols; ++k) {
                const dim2_term_symbol* symbol = dimension->term_symbols[k];
                if (symbol && symbol->visible != 'n')
                    box_add_point(symbol->position.x, symbol->position.y, first->origin.z, box);
            }
        }
    }
    if (!first) return;
    // Graphics lie in the plane of the first text block.
    const double z0 = first->origin.z;
    for (int32_t g = 0; dimension->graphics && g < dimension->ngraphics; ++g) {
        for_graphic_points(dimension->graphics[g], [&](double x, double y) {
            double p[3];
            // x, y and z0 are weights of the three columns of orient. An identity orient gives (x,
            // y, z0); columns along the y, z and x axes put the point at (z0, x, y).
            for (int k = 0; k < 3; ++k) p[k] = x * first->orient[k][0] + y * first->orient[k][1] + z0 * first->orient[k][2];
            box_add_point_vec(p, box);
        });
    }
}

void box_add_dimension2_flat(const dimension2* dimension, extents_box* box) {
    if (!dimension || !box) return;
    // Unlike box_add_dimension2, this ignores sub_type and the orientation, and a dimension
    // without text still adds its graphics and symbols. All but the block origins is taken at z =
    // 0.
    for (int32_t b = 0; dimension->text && b < dimension->ntext; ++b) {
        const Gco_char_block2* block = dimension->text[b];
        if (!block) continue;
        box_add_point(block->origin.x, block->origin.y, block->origin.z, box);
        for (int32_t j = 0; block->stxt && j < block->nstxt; ++j) box_add_text_corners(block, block->stxt[j], 0.0, box);
    }
    for (int32_t g = 0; dimension->graphics && g < dimension->ngraphics; ++g)
        for_graphic_points(dimension->graphics[g], [box](double x, double y) { box_add_point(x, y, 0.0, box); });
    for (int32_t k = 0; dimension->term_symbols && k < dimension->nsymbols; ++k) {
        const dim2_term_symbol* symbol = dimension->term_symbols[k];
        if (symbol && symbol->visible != 'n') box_add_point(symbol->position.x, symbol->position.y, 0.0, box);
    }
}

void box_add_xhatch(const gco_xhatch* hatch, extents_box* box) {
    if (!hatch || !box) return;
    for (int32_t g = 0; hatch->graphics && g < hatch->ngraphics; ++g)
        for_graphic_points(hatch->graphics[g], [box](double x, double y) { box_add_point(x, y, 0.0, box); });
    for (int32_t k = 0; hatch->lines && k < hatch->nlines; ++k) {
        const xhatch_line* line = hatch->lines[k];
        if (!line) continue;
        box_add_point(line->start.x, line->start.y, 0.0, box);
        box_add_point(line->end.x, line->end.y, 0.0, box);
    }
}

void box_add_cst(const gco_cst* cst, extents_box* box) {
    if (!cst || !cst->cst_pt_blk) return;
    for (int k = 0; k < cst->num_points; ++k) box_add_point_vec(cst->cst_pt_blk[k].cst_pt, box);
}

void box_add_fsol2(const fsol2* solid, extents_box* box) {
    if (!solid || !solid->points) return;
    for (int32_t k = 0; k < solid->npts; ++k) box_add_point_vec(solid->points[k], box);
}

// ---- Entities reached by id -------------------------------------------------------

void box_add_pcurve(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    box_add_pcurve_points(live_object<gco_pcurve>(slots, num_ents, id, GCO_PCURVE), box);
}

void box_add_fsol(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    const fsol* solid = live_object<fsol>(slots, num_ents, id, GCO_FSOL);
    if (!solid || !solid->points || solid->npts <= 0) return;
    int32_t positions = solid->npts;
    // slots is indexed by id after the lookup has succeeded. Kind 2 takes the first third of the
    // points as positions and kind 1 the first half, so 300 points give 100 or 150; the entries
    // after them stay out of the box.
    const int kind = check_cgr_texture_attributes(slots[id]);
    if (kind == 2) positions = solid->npts / 3;
    else if (kind == 1) positions = solid->npts / 2;
    for (int32_t k = 0; k < positions; ++k) box_add_point_vec(solid->points[k], box);
}

namespace {

// A curve as an edge or a composite curve holds it: conics, strings and
// pcurves (by control points); other types add nothing.
void box_add_edge_curve(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    // A composite curve held by another one adds nothing, so this needs no guard against cycles.
    switch (live_type(slots, num_ents, id)) {
        case GCO_CONIC: box_add_conic(live_object<gco_conic>(slots, num_ents, id, GCO_CONIC), box); break;
        case GCO_STRING: box_add_string(live_object<gco_string>(slots, num_ents, id, GCO_STRING), box); break;
        case GCO_PCURVE: box_add_pcurve(slots, num_ents, id, box); break;
        default: break;
    }
}

}  // namespace

void box_add_face(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    const gco_face* face = live_object<gco_face>(slots, num_ents, id, GCO_FACE);
    if (!face || !face->nedges || !face->edgeptr) return;
    // One running index covers the edges of all loops, which lie end to end in edgeptr. It
    // advances in the loop header, so the continue below still moves on to the next entry.
    int64_t position = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t uses = face->nedges[d];
        for (int32_t k = 0; k < uses; ++k, ++position) {
            const int32_t edge_id = face->edgeptr[position];
            if (edge_id <= 0) continue;
            const gco_edge* edge = live_object<gco_edge>(slots, num_ents, edge_id, GCO_EDGE);
            // The curve goes in whole, whatever part of it the edge uses, and the surface between
            // the edges is not looked at.
            if (edge) box_add_edge_curve(slots, num_ents, edge->curvid, box);
        }
    }
}

void box_add_solid(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    const int type = live_type(slots, num_ents, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return;
    const gco_brep* solid = live_object<gco_brep>(slots, num_ents, id, type);
    if (!solid || !solid->nfaces || !solid->faceid) return;
    // faceid lists the faces of all shells end to end, so the index runs on from one shell to the
    // next.
    int64_t position = 0;
    for (int32_t s = 0; s < solid->nshells; ++s)
        for (int32_t f = 0; f < solid->nfaces[s]; ++f, ++position) box_add_face(slots, num_ents, solid->faceid[position], box);
}

void box_add_comp_crv(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    const gco_comp_crv* curve = live_object<gco_comp_crv>(slots, num_ents, id, GCO_COMP_CRV);
    if (!curve || !curve->curve_ids) return;
    for (int32_t k = 0; k < curve->ncurves; ++k) box_add_edge_curve(slots, num_ents, curve->curve_ids[k], box);
}

// ---- Detail walks -------------------------------------------------------------------

namespace {

// The details and groups open in one walk, so that one met again (a detail
// placed inside itself) is reported and not followed.
struct DetailWalk {
    int32_t open[kMaxWalkDepth];   // ids of the details and groups being walked, outermost first
    int depth = 0;                 // entries of open in use
    bool reported = false;         // the walk has reported a cycle or its depth limit

    // Opens id; false (reported once) when it is open already or the walk is
    // too deep.
    bool enter(int32_t id) {
        // open holds the path from the outermost detail to the current one, not all details met. A
        // detail placed twice side by side is therefore walked twice; a repeat within itself is
        // refused.
        for (int k = 0; k < depth; ++k) {
            if (open[k] != id) continue;
            if (!reported) log_error("Model extents: detail %d is placed inside itself - not followed\n", id);
            reported = true;
            return false;
        }
        if (depth >= kMaxWalkDepth) {
            if (!reported) log_error("Model extents: details nested deeper than %d - not followed\n", kMaxWalkDepth);
            reported = true;
            return false;
        }
        // Each successful enter needs one leave; after a refusal nothing was added and leave must
        // not be called.
        open[depth++] = id;
        return true;
    }
    void leave() { --depth; }
};

const detail* detail_or_group(const gco_data* slots, int32_t num_ents, int32_t id) {
    const int type = live_type(slots, num_ents, id);
    if (type != GCO_DETAIL && type != GCO_GROUP) return nullptr;
    return live_object<detail>(slots, num_ents, id, type);
}

// Declared ahead because the walk is recursive: members may be instances or groups, which lead
// back here with the same walk.
void add_group_members(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box, DetailWalk* walk);

void add_ditto_estimate(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box, DetailWalk* walk) {
    const ditto* instance = live_object<ditto>(slots, num_ents, id, GCO_DITTO);
    if (!instance || !box) return;
    // The detail is measured in a box of its own, since its centre and diagonal are needed before
    // anything goes into the caller's box.
    extents_box detail_box;
    reset_extents_box(&detail_box);
    add_group_members(slots, num_ents, instance->detail_id, &detail_box, walk);
    double centre[3];
    double diagonal = 0.0;
    for (int k = 0; k < 3; ++k) {
        // An inverted side means that no point was added, as when the walk refuses the detail, and
        // the instance then adds nothing.
        if (detail_box.min[k] > detail_box.max[k]) return;
        const double side = detail_box.max[k] - detail_box.min[k];
        diagonal += side * side;
        centre[k] = 0.5 * (detail_box.min[k] + detail_box.max[k]);
    }
    diagonal = std::sqrt(diagonal);
    // A detail reduced to one point has no size to estimate from and is left out; written this way
    // the test also drops a NaN.
    if (!(diagonal > 0.0)) return;
    const double* t = instance->transform;
    double placed[3];
    // transform holds a 3 by 3 matrix in entries 0 to 8 and the translation in 9 to 11. The centre
    // is a row vector, so centre[0] multiplies the first three entries.
    for (int j = 0; j < 3; ++j) placed[j] = t[9 + j] + centre[0] * t[j] + centre[1] * t[3 + j] + centre[2] * t[6 + j];
    // A cube about the placed centre needs no account of the rotation. A detail of 3 by 4 by 12
    // has diagonal 13, so e is 4.55 and the cube has sides of 9.1.
    const double e = kEstimateFactor * diagonal;
    box_add_point(placed[0] - e, placed[1] - e, placed[2] - e, box);
    box_add_point(placed[0] + e, placed[1] + e, placed[2] + e, box);
}

// The unplaced box of one member as box_add_group_members takes it.
void add_unplaced_member(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box, DetailWalk* walk) {
    const gco_data* slot = live_slot(slots, num_ents, id);
    if (!slot) return;
    const void* object = slot->entity;
    // Types not listed, among them texts, faces and dimensions, add nothing. Instances take the
    // estimate here, even when the outermost call is an exact one.
    switch (slot->header->entity_type) {
        case GCO_POINT: box_add_point_entity(static_cast<const gco_point*>(object), box); break;
        case GCO_CONIC: box_add_conic(static_cast<const gco_conic*>(object), box); break;
        case GCO_STRING: box_add_string(static_cast<const gco_string*>(object), box); break;
        case GCO_PCURVE: box_add_pcurve_points(static_cast<const gco_pcurve*>(object), box); break;
        case GCO_PSURFACE: box_add_psurface(static_cast<const gco_psurface*>(object), box); break;
        case GCO_BREP:
        case GCO_OPEN_SOLID: box_add_solid(slots, num_ents, id, box); break;
        case GCO_FSOL: box_add_fsol(slots, num_ents, id, box); break;
        case GCO_CST: box_add_cst(static_cast<const gco_cst*>(object), box); break;
        case GCO_COMP_CRV: box_add_comp_crv(slots, num_ents, id, box); break;
        case GCO_FSOL2: box_add_fsol2(static_cast<const fsol2*>(object), box); break;
        case GCO_DITTO: add_ditto_estimate(slots, num_ents, id, box, walk); break;
        case GCO_GROUP: add_group_members(slots, num_ents, id, box, walk); break;
        default: break;
    }
}

void add_group_members(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box, DetailWalk* walk) {
    const detail* group = detail_or_group(slots, num_ents, id);
    // enter comes last in the condition, so a group turned away by the earlier tests is not left
    // open; the leave below matches a successful enter.
    if (!group || !group->members || !walk->enter(id)) return;
    for (int32_t k = 0; k < group->num_ents; ++k) add_unplaced_member(slots, num_ents, group->members[k], box, walk);
    walk->leave();
}

// The placement of an instance (scale s, matrix D, translation d) under the
// outer placement (M, t): (s D M, d M + t).
extents_placement compose_placement(const ditto& instance, const extents_placement& outer) {
    // Points are row vectors, so the instance acts first and the outer placement second. Scale 2
    // with identity matrices, an instance translation (10, 0, 0) and an outer translation (0, 5,
    // 0) give twice the identity and (10, 5, 0).
    const double* d = instance.transform;
    extents_placement result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.matrix[i][j] = instance.scale * (d[3 * i] * outer.matrix[0][j] + d[3 * i + 1] * outer.matrix[1][j] +
                                                    d[3 * i + 2] * outer.matrix[2][j]);
    for (int j = 0; j < 3; ++j)
        result.translation[j] = outer.translation[j] + d[9] * outer.matrix[0][j] + d[10] * outer.matrix[1][j] +
                                d[11] * outer.matrix[2][j];
    return result;
}

void place_point(const extents_placement& placement, const double p[3], extents_box* box) {
    double q[3];
    for (int j = 0; j < 3; ++j)
        q[j] = placement.translation[j] + p[0] * placement.matrix[0][j] + p[1] * placement.matrix[1][j] +
               p[2] * placement.matrix[2][j];
    box_add_point_vec(q, box);
}

void add_detail_transformed(const gco_data* slots, int32_t num_ents, int32_t detail_id,
                            const extents_placement& placement, extents_box* box, DetailWalk* walk);

void add_ditto_placed(const gco_data* slots, int32_t num_ents, int32_t id, const extents_placement& outer,
                      extents_box* box, DetailWalk* walk) {
    const ditto* instance = live_object<ditto>(slots, num_ents, id, GCO_DITTO);
    if (!instance) return;
    add_detail_transformed(slots, num_ents, instance->detail_id, compose_placement(*instance, outer), box, walk);
}

void add_detail_transformed(const gco_data* slots, int32_t num_ents, int32_t detail_id,
                            const extents_placement& placement, extents_box* box, DetailWalk* walk) {
    const detail* group = detail_or_group(slots, num_ents, detail_id);
    if (!group || !group->members || !box || !walk->enter(detail_id)) return;
    for (int32_t k = 0; k < group->num_ents; ++k) {
        const int32_t member = group->members[k];
        const gco_data* slot = live_slot(slots, num_ents, member);
        if (!slot) continue;
        const int type = slot->header->entity_type;
        // A nested instance goes straight into the caller's box with its own composed placement;
        // placing its box here as well would apply the outer placement twice.
        if (type == GCO_DITTO) {
            add_ditto_placed(slots, num_ents, member, placement, box, walk);
            continue;
        }
        extents_box member_box;
        reset_extents_box(&member_box);
        if (type == GCO_DIMENSION2) {
            box_add_dimension2(static_cast<const dimension2*>(slot->entity), &member_box);
        } else if (type == GCO_POINT || type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE ||
                   type == GCO_PSURFACE || type == GCO_BREP || type == GCO_OPEN_SOLID || type == GCO_FSOL ||
                   type == GCO_CST || type == GCO_COMP_CRV || type == GCO_GROUP || type == GCO_FSOL2) {
            // A group is measured as one member. Instances inside it take the estimate, not the
            // exact placement, before the corners of the group are placed.
            add_unplaced_member(slots, num_ents, member, &member_box, walk);
        }
        // An empty box still holds DBL_MAX and -DBL_MAX, and placing those would blow up the
        // caller's box. Types not listed above end here as well.
        if (extents_box_is_empty(member_box)) continue;
        // Only the two corners are placed, not all eight.
        place_point(placement, member_box.min, box);
        // box_add_point compares each axis anew, so a placement may swap the two corners: a half
        // turn about z takes (1, 1, 0) and (2, 3, 0) to (-1, -1, 0) and (-2, -3, 0), giving x from
        // -2 to -1.
        place_point(placement, member_box.max, box);
    }
    walk->leave();
}

extents_placement identity_placement() {
    extents_placement placement{};
    for (int k = 0; k < 3; ++k) placement.matrix[k][k] = 1.0;
    return placement;
}

}  // namespace

void box_add_group_members(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    // A fresh walk per outside call, so the open list starts empty and a cycle is logged once per
    // call.
    DetailWalk walk;
    add_group_members(slots, num_ents, id, box, &walk);
}

void box_add_ditto(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    DetailWalk walk;
    add_ditto_placed(slots, num_ents, id, identity_placement(), box, &walk);
}

void box_add_ditto_estimate(const gco_data* slots, int32_t num_ents, int32_t id, extents_box* box) {
    DetailWalk walk;
    add_ditto_estimate(slots, num_ents, id, box, &walk);
}

void box_add_detail_transformed(const gco_data* slots, int32_t num_ents, int32_t detail_id,
                                const extents_placement& placement, extents_box* box) {
    DetailWalk walk;
    add_detail_transformed(slots, num_ents, detail_id, placement, box, &walk);
}

// ---- Whole model spaces -------------------------------------------------------------

namespace {

// One qualifying entity of a model-space box, exact or estimated.
void add_model_entity(const gco_data* slots, int32_t num_ents, int32_t id, bool estimate, extents_box* box) {
    // compute_box has checked the slot and its object before the call, so slots[id] is read
    // without a test.
    const gco_data& slot = slots[id];
    const void* object = slot.entity;
    switch (slot.header->entity_type) {
        case GCO_POINT: box_add_point_entity(static_cast<const gco_point*>(object), box); break;
        case GCO_CONIC: box_add_conic(static_cast<const gco_conic*>(object), box); break;
        case GCO_STRING: box_add_string(static_cast<const gco_string*>(object), box); break;
        case GCO_TEXT: box_add_text(static_cast<const Gco_char_block*>(object), box); break;
        case GCO_PCURVE:
            // The estimate follows the curve by samples and so can fit it more closely than the
            // control points, at the price of 251 evaluated points per curve.
            if (estimate) box_add_pcurve_sampled(static_cast<const gco_pcurve*>(object), box);
            else box_add_pcurve_points(static_cast<const gco_pcurve*>(object), box);
            break;
        case GCO_PSURFACE: box_add_psurface(static_cast<const gco_psurface*>(object), box); break;
        case GCO_DIMENSION: box_add_dimension(static_cast<const gco_dimension*>(object), box); break;
        case GCO_FACE: box_add_face(slots, num_ents, id, box); break;
        case GCO_BREP:
        case GCO_OPEN_SOLID: box_add_solid(slots, num_ents, id, box); break;
        case GCO_FSOL: box_add_fsol(slots, num_ents, id, box); break;
        case GCO_DITTO:
            if (estimate) box_add_ditto_estimate(slots, num_ents, id, box);
            else box_add_ditto(slots, num_ents, id, box);
            break;
        case GCO_DIMENSION2:
            if (estimate) box_add_dimension2_flat(static_cast<const dimension2*>(object), box);
            else box_add_dimension2(static_cast<const dimension2*>(object), box);
            break;
        case GCO_XHATCH: box_add_xhatch(static_cast<const gco_xhatch*>(object), box); break;
        case GCO_CST: box_add_cst(static_cast<const gco_cst*>(object), box); break;
        case GCO_COMP_CRV: box_add_comp_crv(slots, num_ents, id, box); break;
        // The same for both modes: instances inside a group are estimated even when estimate is
        // false.
        case GCO_GROUP: box_add_group_members(slots, num_ents, id, box); break;
        case GCO_FSOL2: box_add_fsol2(static_cast<const fsol2*>(object), box); break;
        default: break;
    }
}

// Takes the entities of one realm with ids from first up to but not including end. Earlier
// contents of box are discarded.
void compute_box(const gco_data* slots, int32_t num_ents, int32_t first, int32_t end, char realm,
                 int32_t realm_id, bool estimate, extents_box* box) {
    if (!box) return;
    reset_extents_box(box);
    if (first < 0) first = 0;
    if (end > num_ents) end = num_ents;
    // With slots null or the range empty the loop body does not run and the default box below is
    // the answer.
    for (int32_t id = first; slots && id < end; ++id) {
        const gco_data* slot = live_slot(slots, num_ents, id);
        if (!slot || !slot->entity) continue;
        const entity_header& header = *slot->header;
        if (header.usage == 'g' || header.realm != realm) continue;
        // For realm 'm' realm_id is not compared, so whatever the caller passes there has no
        // effect.
        if (realm != 'm' && header.realm_id != realm_id) continue;
        add_model_entity(slots, num_ents, id, estimate, box);
    }
    // With nothing found the box becomes the cube from -1 to 1, so callers get an ordered box;
    // they cannot tell it from a real one of that size.
    if (extents_box_is_empty(*box)) {
        for (int k = 0; k < 3; ++k) {
            box->min[k] = -1.0;
            box->max[k] = 1.0;
        }
    }
}

}  // namespace

void compute_entities_box(const gco_data* slots, int32_t num_ents, int32_t first, int32_t end, char realm,
                          int32_t realm_id, extents_box* box) {
    compute_box(slots, num_ents, first, end, realm, realm_id, false, box);
}

void get_block_box(const gco_data* slots, int32_t num_ents, char realm, int32_t realm_id, extents_box* box) {
    compute_box(slots, num_ents, 0, num_ents, realm, realm_id, false, box);
}

void compute_entities_box_estimate(const gco_data* slots, int32_t num_ents, int32_t first, int32_t end,
                                   char realm, int32_t realm_id, extents_box* box) {
    // true selects the estimates for pcurves, instances and dimension2 entities; the other types
    // are measured as in the exact call.
    compute_box(slots, num_ents, first, end, realm, realm_id, true, box);
}

void get_block_box_estimate(const gco_data* slots, int32_t num_ents, char realm, int32_t realm_id,
                            extents_box* box) {
    compute_box(slots, num_ents, 0, num_ents, realm, realm_id, true, box);
}
