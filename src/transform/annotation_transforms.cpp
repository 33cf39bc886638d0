/*
 * Moves drawing annotations, sketch planes, axis systems and camera views through a gco_transform,
 * changing the objects in place, so a second call with the same record applies the mapping again.
 * Simple objects go straight through the point and direction mappings, while dimensions, hatches
 * and axis systems also use a scale and a unit rotation split off from the record. A dimension2
 * has two routes: transform_dimension maps its graphics as flat sheet points, whereas
 * transform_dimension2 lifts them into model space on the plane of the first text block and reads
 * them back in the turned frame. That second route must finish the graphics before the text
 * blocks, whose frames it then overwrites.
 */
#include "transform/annotation_transforms.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/sketch_objects.h"
#include "transform/curve_transforms.h"
#include "gco/well_known_attributes.h"
#include "math/vector_math.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Degrees per radian: dividing by it turns degrees into radians, multiplying turns the result
// back.
constexpr double kDegrees = 180.0 / 3.141592653589793;
constexpr int kKeyLinkedDimension = 30311;

void map_2d(const gco_transform* record, dim2_point2* p) { transform_2d_point(record, &p->x, &p->y); }

// A terminator symbol's angle (degrees) follows the direction it points in.
double transform_symbol_angle(const gco_transform* record, double angle) {
    const double a = angle / kDegrees;
    // The direction is carried as two points because transform_position also adds the translation;
    // mapping the tip alone would mix that shift into the angle. An angle of 90 gives the tip (0,
    // 1, 0) and the origin (0, 0, 0), and both are shifted alike.
    double tip[3] = {std::cos(a), std::sin(a), 0.0};
    double origin[3] = {0.0, 0.0, 0.0};
    transform_position(*record, tip);
    transform_position(*record, origin);
    double result = 0.0, opposite = 0.0;
    planar_direction_angles(tip, origin, &result, &opposite);
    return result * kDegrees;
}

void transform_symbols(const gco_transform* record, dimension2* object, double scale) {
    // A null array ends the loop at once, and null entries inside it are skipped. Lengths and
    // diameters need the separate scale factor because mapping the position does not resize the
    // symbol.
    for (int32_t k = 0; object->term_symbols && k < object->nsymbols; ++k) {
        dim2_term_symbol* symbol = object->term_symbols[k];
        if (!symbol) continue;
        map_2d(record, &symbol->position);
        symbol->angle = transform_symbol_angle(record, symbol->angle);
        log_debug("Transformed Dim angle = %f\n", symbol->angle);
        symbol->length *= scale;
        symbol->diam *= scale;
    }
}

void warn_unmoved(int sub_type) {
    // The warnings appear from debug level 5 upwards; below that the graphic is left unmoved
    // without a trace.
    if (run_options.debug_level <= 4) return;
    if (sub_type == 2) log_debug("DEBUG Warning conic not moved to drawing\n");
    if (sub_type == 3) log_debug("DEBUG Warning pcurve not moved to drawing\n");
}

// A line's ends and an arc's centre mapped as 2D points, the arc's radius
// times radius_scale; conic and pcurve graphics are not moved.
void move_2d_graphic(const gco_transform* record, dim2_graphic* graphic, double radius_scale) {
    if (!graphic) return;
    // sub_type decides which member of dim_graphics is read: 0 the line, 1 the arc. Conics and
    // pcurves are held as slot ids, which cannot be resolved here without the slot table.
    if (graphic->sub_type == 0) {
        map_2d(record, &graphic->dim_graphics.dim_line.start);
        map_2d(record, &graphic->dim_graphics.dim_line.end);
    } else if (graphic->sub_type == 1) {
        map_2d(record, &graphic->dim_graphics.dim_arc.origin);
        graphic->dim_graphics.dim_arc.radius *= radius_scale;
    } else {
        warn_unmoved(graphic->sub_type);
    }
}

// The block's model-space origin P = O origin is mapped as a point; the new
// frame is M^T O (divided by s when asked); the origin is P' in the new frame.
void transform_block_3d(const gco_transform* record, Gco_char_block2* block, double scale, bool divide) {
    const double local[3] = {block->origin.x, block->origin.y, block->origin.z};
    double model[3];
    // The origin must be lifted with the old frame, before rotate_frame_columns overwrites orient;
    // afterwards the model-space position could no longer be recovered from the block.
    rotate_point_by_matrix(&block->orient[0][0], local, model);
    transform_position(*record, model);
    rotate_frame_columns(record->matrix, block->orient);
    // With M = s R the turned frame has axes of length s, and dividing brings them back to unit
    // length. For s = 2, an identity frame, no translation and origin (1, 2, 3), the model point
    // is (2, 4, 6), the frame returns to identity and the new origin is (2, 4, 6).
    if (divide)
        for (auto& row : block->orient)
            for (double& v : row) v /= scale;
    // add_in_frame accumulates into its target, so moved has to start at zero.
    double moved[3] = {0.0, 0.0, 0.0};
    add_in_frame(model, block->orient, moved);
    block->origin = {moved[0], moved[1], moved[2]};
}

// One text block of a dimension2 (the block step of both dimension transforms).
void transform_text_block(const gco_transform* record, const dimension2* object, Gco_char_block2* block,
                          double scale, bool divide) {
    // Kept for the text lines below, which follow the displacement of the block and not the
    // mapping itself.
    const double old_x = block->origin.x, old_y = block->origin.y;
    // Blocks of this one type and sub-type are treated as flat text: the origin is mapped in 2D,
    // and the frame stays as it was. The rest take the model-space route.
    if (object->dim_type == 9 && object->sub_type == 0) {
        transform_2d_point(record, &block->origin.x, &block->origin.y);
        block->params.base_angle = apply_angle_rule_b(block->params.base_angle);
    } else {
        transform_block_3d(record, block, scale, divide);
    }
    block->orientation_relative_to = 2;
    for (int32_t k = 0; block->stxt && k < block->nstxt; ++k) {
        dim2_text_line* line = block->stxt[k];
        if (!line) continue;
        line->params.height *= scale;
        line->params.width *= scale;
        // A line with its own origin is shifted by the same amount as its block, so its offset
        // from the block is not scaled. If the block goes from (10, 5) to (25, 5), a line at (12,
        // 6) goes to (27, 6).
        if (line->origin_in_use == 1) {
            line->origin.x += block->origin.x - old_x;
            line->origin.y += block->origin.y - old_y;
        }
    }
}

void transform_old_text(const gco_transform* record, Gco_char_block* text) {
    if (!text) return;
    transform_2d_point(record, &text->origin.x, &text->origin.y);
    // The angle is just folded back into one turn; no rotation from the record is added to it.
    text->params.base_angle = apply_angle_rule_b(text->params.base_angle);
}

void transform_old_dimension(const gco_transform* record, gco_dimension* object, double scale) {
    Gco_char_block** lists[5] = {object->value_text, object->upper_tol_text, object->lower_tol_text, object->prefix,
                                 object->suffix};
    // These text lists end at their first null entry or at 4 * nvals, whichever comes first, so a
    // text stored after a gap is not reached.
    for (Gco_char_block** list : lists)
        for (int32_t k = 0; list && k < 4 * object->nvals && list[k]; ++k) transform_old_text(record, list[k]);
    for (int k = 0; object->text && k < GCO_DIMENSION_FREE_TEXTS && object->text[k]; ++k)
        transform_old_text(record, object->text[k]);
    // The rotation term is zero here, so the rule normalises the stored angles without turning
    // them.
    object->dim_angle = apply_angle_rule_a(object->dim_angle, 0.0);
    object->proj_angle = apply_angle_rule_a(object->proj_angle, 0.0);
    for (dimension_line** lines : {object->dimline, object->extline}) {
        // The matching count is found by comparing the list pointer. Unlike the text lists above,
        // a null entry in these lists is skipped and the loop goes on.
        const int32_t n = lines == object->dimline ? object->ndimline : object->nextline;
        for (int32_t k = 0; lines && k < n; ++k)
            if (lines[k]) {
                map_2d(record, &lines[k]->start);
                map_2d(record, &lines[k]->end);
            }
    }
    for (int32_t k = 0; object->dimarc && k < object->ndimarc; ++k)
        if (object->dimarc[k]) {
            map_2d(record, &object->dimarc[k]->origin);
            object->dimarc[k]->radius *= scale;
        }
    if (run_options.debug_level > 20) print_dimension(object);
}

// The plane of a dimension2: its first text block's frame and height.
struct annotation_plane {
    double frame[3][3];       // O0
    // The graphics store x and y in the plane, so this height supplies the third coordinate when
    // they are lifted.
    double z;                 // z0
    // Points are lifted with frame and read back with turned. It is built from the unit rotation,
    // so the scale of the record shows up in the coordinates and not in the axes.
    double turned[3][3];      // R^T O0
};

// Lifts (x, y, z0) to model space, maps it with the full record and keeps the in-plane part in the
// turned frame. With an identity frame, z0 = 5, scale 2 and translation (10, 0, 0), the point (3,
// 4) becomes (3, 4, 5), then (16, 8, 10), and is stored as (16, 8).
void lift_and_drop(const gco_transform* record, const annotation_plane& plane, double* x, double* y) {
    const double local[3] = {*x, *y, plane.z};
    double model[3];
    rotate_point_by_matrix(&plane.frame[0][0], local, model);
    transform_position(*record, model);
    double dropped[3] = {0.0, 0.0, 0.0};
    add_in_frame(model, plane.turned, dropped);
    *x = dropped[0];
    *y = dropped[1];
}

void move_fsol_graphic(const gco_transform* record, const annotation_plane& plane, fsol* object) {
    for (int32_t k = 0; object->points && k < object->npts; ++k) {
        double* p = object->points[k];
        if (k < 3) log_debug("Fsol pt[%d] = (%f %f %f [%f])\n", k, p[0], p[1], p[2], 0.0);
        // The point's own z plays no part: the height comes from the plane, and z is stored as
        // zero afterwards. The first three points are traced before and after.
        lift_and_drop(record, plane, &p[0], &p[1]);
        p[2] = 0.0;
        if (k < 3) log_debug("Fsol pt[%d] (transformed = (%f %f %f [%f])\n", k, p[0], p[1], p[2], 0.0);
    }
}

void* object_of_type(gco_data* slots, int num_ents, int id, int type) {
    // The type test must come before the callers' static_cast, since entity carries no type of its
    // own. An id out of range, an empty slot or another type gives null, which the callers take as
    // nothing to do.
    if (!slots || id < 0 || id >= num_ents || !slots[id].header || slots[id].header->entity_type != type) return nullptr;
    return slots[id].entity;
}

void transform_dimension2_entity(const gco_transform* record, const transform_factors& factors, gco_data* slots,
                                 int num_ents, int id, bool follow_link) {
    auto object = static_cast<dimension2*>(object_of_type(slots, num_ents, id, GCO_DIMENSION2));
    if (!object) return;
    const double s = factors.scale;
    const bool model_space = slots[id].header->realm == 'm';
    // A model-space dimension with unit scale keeps its graphics, symbols and angles as stored and
    // does not pass the move on to its linked dimension; its first text block and its text box are
    // still moved.
    const bool move_all = !model_space || std::fabs(s - 1.0) > 1e-5;
    const Gco_char_block2* first = object->text && object->ntext > 0 ? object->text[0] : nullptr;
    annotation_plane plane{};
    if (first) {
        // The plane is copied before anything moves, because transform_text_block later overwrites
        // the orient and origin of this same block. Reading them afterwards would lift the
        // graphics with a frame that has already been turned.
        std::memcpy(plane.frame, first->orient, sizeof plane.frame);
        std::memcpy(plane.turned, first->orient, sizeof plane.turned);
        rotate_frame_columns(factors.unit.matrix, plane.turned);
        plane.z = first->origin.z;
    }
    if (move_all) {
        for (int32_t g = 0; object->graphics && g < object->ngraphics; ++g) {
            dim2_graphic* graphic = object->graphics[g];
            if (!graphic) continue;
            dim2_graphic_geometry& geometry = graphic->dim_graphics;
            switch (graphic->sub_type) {
                case 0:
                    // Without a text block there is no plane to lift from, so the line keeps its
                    // coordinates.
                    if (!first) break;
                    lift_and_drop(record, plane, &geometry.dim_line.start.x, &geometry.dim_line.start.y);
                    lift_and_drop(record, plane, &geometry.dim_line.end.x, &geometry.dim_line.end.y);
                    break;
                case 1:
                    if (first) lift_and_drop(record, plane, &geometry.dim_arc.origin.x, &geometry.dim_arc.origin.y);
                    geometry.dim_arc.radius *= s;
                    break;
                case 2:
                    if (auto conic = static_cast<gco_conic*>(object_of_type(slots, num_ents, geometry.dim_conic, GCO_CONIC)))
                        multiply_matrix3(&conic->orient[0][0], record->matrix, &conic->orient[0][0]);
                    break;
                case 3:
                    if (auto curve = static_cast<gco_pcurve*>(object_of_type(slots, num_ents, geometry.dim_pcurve, GCO_PCURVE))) {
                        // transform_pcurve takes the address of the pointer, so the slot is given
                        // whatever pointer the call leaves behind.
                        transform_pcurve(record, &curve);
                        slots[geometry.dim_pcurve].entity = curve;
                    }
                    break;
                case 4:
                    if (auto facets = static_cast<fsol*>(object_of_type(slots, num_ents, geometry.dim_fsol, GCO_FSOL)))
                        if (first) move_fsol_graphic(record, plane, facets);
                    break;
                default:
                    break;
            }
        }
        transform_symbols(record, object, s);
    }
    // In model space with unit scale just the first block is transformed; otherwise all ntext
    // blocks are. The second bound in the loop covers a dimension without texts, where blocks may
    // still be 1.
    const int32_t blocks = model_space && std::fabs(s - 1.0) < 1e-5 ? 1 : object->ntext;
    for (int32_t b = 0; object->text && b < blocks && b < object->ntext; ++b)
        if (object->text[b]) transform_text_block(record, object, object->text[b], s, true);
    if (move_all) {
        object->dim_angle = apply_angle_rule_a(object->dim_angle, 0.0);
        object->proj_angle = apply_angle_rule_a(object->proj_angle, 0.0);
        int index = -1;
        int32_t linked = -1;
        int count = 1;
        // The link counts when the attribute exists, yields at least one integer and does not name
        // this dimension itself. An id that is out of range or not a dimension2 is dropped by
        // object_of_type inside the nested call.
        if (follow_link && find_attribute_by_key(slots, id, kKeyLinkedDimension, &index) == 0 &&
            get_int_attribute_values(slots, id, index, &count, &linked) == 0 && count >= 1 && linked != id) {
            log_debug("DIM2 [%d] - has linked semantic data id =%d\n", id, linked);
            // The linked dimension2 moves with this one; its own link is not
            // followed, so two dimensions that name each other move once each.
            transform_dimension2_entity(record, factors, slots, num_ents, linked, false);
        }
    }
    // Runs whether or not the graphics were moved, and maps the box corners as flat 2D points.
    move_text_box_attribute(record, slots, id);
    if (run_options.debug_level > 20) print_dimension2(object);
}

}  // namespace

void transform_2d_point(const gco_transform* record, double* x, double* y) {
    if (!record || !x || !y) return;
    // Both old coordinates are copied before either is written back, since each new one can depend
    // on both.
    double p[3] = {*x, *y, 0.0};
    transform_position(*record, p);
    *x = p[0];
    *y = p[1];
}

void transform_2d_points(const gco_transform* record, double* x0, double* y0, double* x1, double* y1) {
    transform_2d_point(record, x0, y0);
    transform_2d_point(record, x1, y1);
}

double apply_angle_rule_a(double angle, double rotation) {
    double a = angle + rotation;
    if (a > 360.0) a -= 360.0;
    if (a > 180.0) a -= 180.0;
    if (a > 179.0) a = 0.0;
    return a;
}

// Removes at most one turn: 7.0 becomes about 0.717, while exactly 2 pi and negative angles stay
// as they are.
double apply_angle_rule_b(double angle) { return angle > kTwoPi ? angle - kTwoPi : angle; }

int transform_text(const gco_transform* record, Gco_char_block** holder) {
    if (!record || !holder || !*holder) return -1;
    Gco_char_block* text = *holder;
    // The origin is held in the block's own axes, so turning the frame already carries it round
    // and just the translation has to be added. The frame must be turned first, because the
    // translation is resolved along the new axes. With an identity frame and a pure shift of (5,
    // 0, 0), origin (1, 2, 0) becomes (6, 2, 0).
    rotate_frame_columns(record->matrix, text->orient);
    double origin[3] = {text->origin.x, text->origin.y, text->origin.z};
    add_in_frame(record->translation, text->orient, origin);
    text->origin = {origin[0], origin[1], origin[2]};
    return 0;
}

int transform_dimension(const gco_transform* record, gco_data* slot, int flag) {
    (void)flag;
    transform_factors factors;
    // Missing input and a transform that cannot be split into factors also return 0, so the caller
    // cannot tell them from a completed move.
    if (!record || !slot || !slot->header || !slot->entity || derive_transform_factors(*record, &factors) != 0) return 0;
    if (slot->header->entity_type == GCO_DIMENSION) {
        transform_old_dimension(record, static_cast<gco_dimension*>(slot->entity), factors.scale);
        return 0;
    }
    if (slot->header->entity_type != GCO_DIMENSION2) return 0;
    auto object = static_cast<dimension2*>(slot->entity);
    // The frames are not divided by the scale here, unlike in transform_dimension2, so they keep
    // the scale contained in the matrix.
    for (int32_t b = 0; object->text && b < object->ntext; ++b)
        if (object->text[b]) transform_text_block(record, object, object->text[b], factors.scale, false);
    object->dim_angle = apply_angle_rule_a(object->dim_angle, 0.0);
    object->proj_angle = apply_angle_rule_a(object->proj_angle, 0.0);
    for (int32_t g = 0; object->graphics && g < object->ngraphics; ++g)
        move_2d_graphic(record, object->graphics[g], factors.scale);
    transform_symbols(record, object, factors.scale);
    if (run_options.debug_level > 20) print_dimension2(object);
    return 0;
}

int transform_dimension2(const gco_transform* record, gco_data* slots, int num_ents, int id, int flag) {
    (void)flag;
    transform_factors factors;
    if (!record || derive_transform_factors(*record, &factors) != 0) return 0;
    // The id is checked further down by object_of_type. Following the link is allowed for this
    // first dimension and switched off for the linked one.
    transform_dimension2_entity(record, factors, slots, num_ents, id, true);
    return 0;
}

int transform_xhatch(const gco_transform* record, gco_data* slot) {
    transform_factors factors;
    if (!record || !slot || !slot->entity || derive_transform_factors(*record, &factors) != 0) return 0;
    // The entity type is not tested, so the caller must pass a slot that holds a cross-hatch.
    auto hatch = static_cast<gco_xhatch*>(slot->entity);
    double theta = 0.0;
    // The angle is taken from the unit rotation so that scale does not enter it. Unlike the
    // dimension angles, which are just normalised, the hatch angle really turns with the record.
    rotation_angle_from_matrix(factors.unit.matrix, &theta);
    hatch->angle = apply_angle_rule_a(hatch->angle, theta);
    // Boundary arcs keep their radius and angles (the angles are not coordinates).
    for (int32_t g = 0; hatch->graphics && g < hatch->ngraphics; ++g) move_2d_graphic(record, hatch->graphics[g], 1.0);
    for (int32_t k = 0; hatch->lines && k < hatch->nlines; ++k)
        if (hatch->lines[k]) {
            map_2d(record, &hatch->lines[k]->start);
            map_2d(record, &hatch->lines[k]->end);
        }
    if (run_options.debug_level > 20) print_xhatch(hatch);
    return 0;
}

int transform_cst(const gco_transform* record, gco_cst** holder) {
    if (!record || !holder || !*holder) return -1;
    gco_cst* cst = *holder;
    // A missing point block is not an error: nothing is mapped and the result is still 0.
    for (int16_t k = 0; cst->cst_pt_blk && k < cst->num_points; ++k) transform_position(*record, cst->cst_pt_blk[k].cst_pt);
    return 0;
}

int transform_constraint(const gco_transform* record, gco_constraint** holder) {
    if (!record || !holder || !*holder) return -1;
    gco_constraint* constraint = *holder;
    // Null entries and records with another code are passed over unchanged, and the result is 0
    // even when none matched.
    for (int32_t k = 0; constraint->geometry && k < constraint->ngeometry; ++k)
        if (constraint->geometry[k] && constraint->geometry[k]->geometry_code_3 == 1)
            transform_position(*record, constraint->geometry[k]->geometry_point);
    return 0;
}

int transform_sketch(const gco_transform* record, gco_sketch** holder) {
    if (!record || !holder || !*holder) return -1;
    double* plane = (*holder)->sketch_plane;
    // sketch_plane holds three triples, the origin first and then two axes. All go through the
    // matrix part alone; the translation is added to the first triple afterwards, since adding it
    // to the axes would change their directions.
    for (int k = 0; k < 3; ++k) transform_direction(*record, plane + 3 * k);
    for (int k = 0; k < 3; ++k) plane[k] += record->translation[k];
    return 0;
}

int transform_espace_axes(const gco_transform* record, gco_espace** holder) {
    if (!record || !holder || !*holder) return -1;
    gco_espace* espace = *holder;
    // offset is treated as a direction first and receives the translation in the last loop, which
    // gives the full point mapping while the axes stay free of the shift.
    transform_direction(*record, espace->offset);
    for (auto& axis : espace->mapping) transform_direction(*record, axis);
    for (int k = 0; k < 3; ++k) espace->offset[k] += record->translation[k];
    return 0;
}

int transform_espace(gco_espace** holder, const gco_transform* record, const gco_transform* unit, double scale,
                     double determinant) {
    if (!holder || !*holder || (*holder)->type != GCO_ESPACE || !record || !unit) return -1;
    gco_espace* espace = *holder;
    // This call also adds the translation of unit to the offset, and the final loop scales that
    // sum. The offset therefore ends as s (offset R + unit translation) + t; with offset (1, 0,
    // 0), no rotation, no unit translation, s = 2 and t = (10, 0, 0) it is (12, 0, 0).
    transform_espace_axes(unit, holder);
    // A mirroring transform leaves the axes left-handed. The frame is rebuilt from the first two
    // axes, so the old third one is discarded; if make_axis_frame fails, the mirrored axes stay.
    if (determinant < 0.0) {
        double x[3], y[3], local[3], frame[9];
        std::memcpy(x, espace->mapping[0], sizeof x);
        std::memcpy(y, espace->mapping[1], sizeof y);
        if (make_axis_frame(espace->offset, x, y, local, frame) == 0)
            for (int axis = 0; axis < 3; ++axis)
                for (int k = 0; k < 3; ++k) espace->mapping[axis][k] = frame[3 * k + axis];
    }
    for (int k = 0; k < 3; ++k) {
        espace->offset[k] = espace->offset[k] * scale + record->translation[k];
        espace->scale[k] *= scale;
    }
    return 0;
}

int transform_view_3d(const gco_transform* record, const gco_transform* unit, double scale, gco_data* slots, int id) {
    // Neither an upper limit for id nor the entity type is checked, so the caller must pass the
    // slot of a 3D view.
    if (!record || !unit || !slots || id < 0 || !slots[id].entity) return -1;
    auto view = static_cast<gco_view_3d*>(slots[id].entity);
    for (double* value : {&view->scale, &view->zmin, &view->zmax, &view->pdist, &view->xmin, &view->xmax, &view->ymin,
                          &view->ymax})
        *value *= scale;
    transform_position(*record, view->origin);
    // The view axes take the unit rotation so that their length does not grow with the scale,
    // which the loop above has already applied to the window and clipping values.
    transform_direction(*unit, view->xvec);
    transform_direction(*unit, view->yvec);
    gco_attribute_list* list = slots[id].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        if (row.key != ATTR_KEY_TEXT_BOX || row.value_type != 'd' || row.num_values != 3 || !row.values) continue;
        double v[3] = {row.values[0].d, row.values[1].d, row.values[2].d};
        // Target and clip origin are positions and take the full mapping, while the normal is a
        // direction and takes the rotation alone. A row with another name is written back with its
        // old values.
        if (std::strcmp(row.name, "CAMERA_TARGET") == 0 || std::strcmp(row.name, "CLIP_PLANE_ORG") == 0)
            transform_position(*record, v);
        else if (std::strcmp(row.name, "CLIP_PLANE_NORM") == 0)
            transform_direction(*unit, v);
        for (int k = 0; k < 3; ++k) row.values[k].d = v[k];
    }
    return 0;
}

int move_text_box_attribute(const gco_transform* record, gco_data* slots, int id) {
    if (!record || !slots || id < 0) return 0;
    gco_attribute_list* list = slots[id].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        if (row.key != ATTR_KEY_TEXT_BOX || row.value_type != 'd') continue;
        // The first row with this key and type decides the result. If it does not hold eight
        // values, the search ends with 0 and later rows are not tried.
        if (row.num_values != 8 || !row.values) return 0;
        for (int k = 0; k < 4; ++k) transform_2d_point(record, &row.values[2 * k].d, &row.values[2 * k + 1].d);
        return 1;
    }
    return 0;
}
