// Type records of the design (type 13), drawings (14), views (15), axis
// systems (16), details and groups (35, 45), dittos (36), constraint points
// (39), constraints (40), sketches (41), expressions (42), 3D views (46) and
// materials (48).
//
// Absent objects: constraint, sketch and expression set the status to -1 and
// write nothing; detail and group write their version and 0; ditto, 3D view
// and material their version and -1; constraint points write nothing. The
// others write the record of the model's empty object. Lists follow the rule
// of gco_record_values.h: a count of 0 or below or a missing array is the
// empty list.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/message_log.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/materials.h"
#include "gco/objects/sketch_objects.h"
#include "gcofile/gco_record_values.h"
#include "gcofile/gco_records.h"

namespace {

// The version comes first in the records below, before any field of the object. When the object is
// absent it is still written by the types that have a written form for absence, and left out by
// those that write nothing.
constexpr int32_t kDesignVersion = 1;
constexpr int32_t kDrawingVersion = 1;
constexpr int32_t kViewVersion = 3;
constexpr int32_t kEspaceVersion = 3;
constexpr int32_t kDetailVersion = 3;
constexpr int32_t kDittoVersion = 3;
constexpr int32_t kCstVersion = 1;
constexpr int32_t kParametricVersion = 8;   // constraint, sketch and expression
constexpr int32_t kView3dVersion = 4;
constexpr int32_t kMaterialVersion = 4;

// The mask words of a mask of bits bits: (bits + 15) / 16 of them, none for 0
// bits or below. Each word is written as the unsigned value of its two bytes
// in memory order, first byte high (bytes 12 34 give 0x1234). A mask that
// the count promises words from but that is missing writes none.
int64_t mask_words(int64_t bits, const uint16_t* mask) { return bits > 0 && mask ? (bits + 15) / 16 : 0; }

// The bytes are copied out and recombined so that the result depends on their order in memory and
// not on how the machine reads a 16-bit number. On a little-endian machine, bytes 12 34 read as
// the number 0x3412, yet the word written is 0x1234. Passing mask[i] directly would swap the two
// bytes there.
void put_mask_words(GcoWriteStream& s, const uint16_t* mask, int64_t words, int32_t* status) {
    for (int64_t i = 0; i < words && gco_record_good(status); ++i) {
        unsigned char bytes[2];
        std::memcpy(bytes, &mask[i], 2);
        gco_record_u16(s, static_cast<uint16_t>((bytes[0] << 8) | bytes[1]), status);
    }
}

// A mask: its count, then its words. A count that promises words from a
// missing mask is written as 0, the form of no mask.
void put_mask(GcoWriteStream& s, int32_t count, int64_t bits, const uint16_t* mask, int32_t* status) {
    // count and bits are separate because a view may store a negative count whose magnitude gives
    // the size. The count is written as stored, sign included, and bits alone decides how many
    // words follow: 1 to 16 bits give one word, 17 give two. A negative bits value gives none and
    // does not count as missing.
    const bool missing = bits > 0 && !mask;
    gco_record_int(s, missing ? 0 : count, status);
    put_mask_words(s, mask, mask_words(bits, mask), status);
}

// The drawing's trace under the debug level.
void drawing_trace(bool on, const char* line, const int32_t* status) {
    // The status is tested so that the trace stops with the first failure. Callers log a label
    // after writing the field it names, so the last label in the log marks the last field that
    // went through.
    if (on && gco_record_good(status)) log_debug("DEBUG %s\n", line);
}

// Null is an error here, not an empty entry: the status becomes -1 and nothing is written. That
// bad status also ends the loop in gco_put_constraint, so no later geometry is written after a
// gap.
void gco_put_constraint_geometry(GcoWriteStream& s, const constraint_geometry* geometry, int32_t* status) {
    if (!gco_record_good(status)) return;
    if (!geometry) {
        *status = -1;
        return;
    }
    gco_record_int(s, geometry->entity_id, status);
    gco_record_int(s, geometry->geometry_code_1, status);
    gco_record_int(s, geometry->geometry_code_2, status);
    gco_record_int(s, geometry->geometry_code_3, status);
    gco_record_point(s, geometry->geometry_point[0], geometry->geometry_point[1], geometry->geometry_point[2], status);
    gco_record_double(s, geometry->geometry_value, status);
}

// A parameter of a material; a missing one is the single value -1.
void gco_put_material_parameter(GcoWriteStream& s, const material_parameter* parameter, int32_t* status) {
    if (!gco_record_good(status)) return;
    if (!parameter) {
        gco_record_int(s, -1, status);
        return;
    }
    gco_record_char(s, parameter->unknown, status);
    gco_record_int(s, parameter->type, status);
    gco_record_str(s, parameter->ctype, status);
    gco_record_char(s, parameter->format, status);
    // The item array is checked together with the count, and the result stays a 16-bit number
    // because it is written as a short. A parameter with numitems 4 but no items is written with a
    // count of 0.
    const int16_t n = parameter->numitems > 0 && parameter->item ? parameter->numitems : 0;
    gco_record_short(s, n, status);
    for (int16_t i = 0; i < n && gco_record_good(status); ++i) {
        const material_value& v = parameter->item[i];
        // One format character, already written above, holds for all items of the parameter and
        // tells the reader the width of each. It also selects the member of the value that is
        // read. Formats 'f' and 'd' both end up as a double in the record, since the float is
        // widened first.
        switch (parameter->format) {
        case 'c': gco_record_char(s, v.char_value, status); break;
        case 's': gco_record_short(s, v.short_value, status); break;
        case 'i': gco_record_int(s, v.int_value, status); break;
        case 'f': gco_record_double(s, static_cast<double>(v.float_value), status); break;
        case 'd': gco_record_double(s, v.double_value, status); break;
        case 't': gco_record_str(s, v.text_value, status); break;
        default: break;
        }
    }
}

void put_material_parameters(GcoWriteStream& s, int32_t count, material_parameter* const* parameters,
                             int32_t* status) {
    // Null entries remain part of the count. Each one is passed on and written in its short form,
    // so the number of parameters announced matches the number written.
    const int32_t n = gco_record_count(count, parameters);
    gco_record_int(s, n, status);
    for (int32_t i = 0; i < n && gco_record_good(status); ++i) gco_put_material_parameter(s, parameters[i], status);
}

}  // namespace

// An absent design is written like an empty one, with the version first and then the same fields,
// so a reader needs no special case for it.
void gco_put_design(GcoWriteStream& s, const design* object, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const design empty_design{};
    const design* d = object ? object : &empty_design;
    gco_record_int(s, kDesignVersion, status);
    gco_record_str(s, d->name, status);
    gco_record_char(s, static_cast<char>(d->design_kind), status);
    gco_record_int(s, d->creation_date, status);
    gco_record_int(s, d->last_modification_date, status);
    gco_record_double(s, d->units, status);
}

void put_drawing(GcoWriteStream& s, const gco_drawing* drawing, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const gco_drawing empty_drawing{};
    const gco_drawing* d = drawing ? drawing : &empty_drawing;
    // The debug level is read once, so the trace is either on or off for the whole drawing even if
    // the level changes meanwhile.
    const bool trace = gco_drawing_debug_level() != 0;
    drawing_trace(trace, "in put_drawing", status);
    gco_record_int(s, kDrawingVersion, status);
    drawing_trace(trace, "version", status);
    // A null name is replaced by an empty string for the log, because passing null for %s is
    // undefined. The record itself receives d->name unchanged.
    if (trace && gco_record_good(status)) log_debug("DEBUG name is %s\n", d->name ? d->name : "");
    gco_record_str(s, d->name, status);
    drawing_trace(trace, "name", status);
    gco_record_int(s, d->number, status);
    drawing_trace(trace, "number", status);
    gco_record_double(s, d->units, status);
    drawing_trace(trace, "units", status);
    gco_record_double(s, d->extents.min_extent.x, status);
    gco_record_double(s, d->extents.min_extent.y, status);
    gco_record_double(s, d->extents.max_extent.x, status);
    gco_record_double(s, d->extents.max_extent.y, status);
    drawing_trace(trace, "extents", status);
    gco_record_double(s, d->scale, status);
    drawing_trace(trace, "scale", status);
    const int32_t views = gco_record_count(d->view_count, d->view_ids);
    gco_record_int(s, views, status);
    drawing_trace(trace, "view_count", status);
    for (int32_t i = 0; i < views && gco_record_good(status); ++i) gco_record_int(s, d->view_ids[i], status);
    drawing_trace(trace, "view_ids", status);
    // The count serves as the bit number too, so 20 layers give the count 20 and two words. A
    // negative count is written as it stands with no words after it. This differs from the layer
    // mask of a view, where the magnitude counts.
    put_mask(s, d->layer_mask_count, d->layer_mask_count, d->layer_mask, status);
    drawing_trace(trace, "layer_mask_count", status);
    if (d->layer_mask_count > 0) drawing_trace(trace, "layer_mask", status);
    put_mask(s, d->entity_mask_count, d->entity_mask_count, d->entity_mask, status);
    drawing_trace(trace, "entity_mask_count", status);
    if (d->entity_mask_count > 0) drawing_trace(trace, "entity_mask", status);
    gco_record_int(s, d->creation_date, status);
    drawing_trace(trace, "creation_date", status);
    gco_record_int(s, d->last_modification_date, status);
    drawing_trace(trace, "last_modification_date", status);
}

void gco_put_view(GcoWriteStream& s, const gco_view* view, int32_t* status) {
    if (!gco_record_good(status)) return;
    // The empty view of the model: identity matrix, no parent or section line.
    static const gco_view empty_view{15,      nullptr, 0, 0,       {},       0.0, 0.0, {}, {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                     0,       nullptr, 0, nullptr, 0,        0.0, {},  nullptr, 0, -1, -1};
    // Hidden-line settings of a view without them: every setting unset.
    static const view_parms unset_parms{-1, -1, -1, -1, 0.0, -1, -1, -1, -1, 0.0, -1, -1, -1};
    // The empty view is not all zero: it has an identity matrix and -1 for parent and section
    // line, so that it does not appear to refer to entity 0. The initializer lists its values by
    // position and must follow the member order of gco_view.
    const gco_view* v = view ? view : &empty_view;
    gco_record_int(s, kViewVersion, status);
    gco_record_str(s, v->name, status);
    gco_record_int(s, v->number, status);
    gco_record_int(s, v->drawing_id, status);
    // Ten doubles in exactly this order: the four extents, the two z limits, the two scales and
    // the two origin coordinates. Rearranging the list changes the record.
    for (double value : {v->extents.min_extent.x, v->extents.min_extent.y, v->extents.max_extent.x,
                         v->extents.max_extent.y, v->zmin, v->zmax, v->scale.x, v->scale.y, v->model_origin.x,
                         v->model_origin.y})
        gco_record_double(s, value, status);
    gco_record_matrix(s, v->model_to_draw, status);
    // The layer mask's words follow the magnitude of its count, the entity
    // mask's the count itself.
    const int64_t layer_bits = v->layer_mask_count < 0 ? -static_cast<int64_t>(v->layer_mask_count)
                                                       : static_cast<int64_t>(v->layer_mask_count);
    put_mask(s, v->layer_mask_count, layer_bits, v->layer_mask, status);
    put_mask(s, v->entity_mask_count, v->entity_mask_count, v->entity_mask, status);
    gco_record_int(s, v->draw_data, status);
    gco_record_double(s, v->draw_angle, status);
    gco_record_double(s, v->draw_tr[0], status);
    gco_record_double(s, v->draw_tr[1], status);
    // The thirteen settings are always part of the record and have no presence word. A view
    // without them writes -1 for the integers and 0.0 for the two widths, which keeps the fields
    // after them in place.
    const view_parms& p = v->parms ? *v->parms : unset_parms;
    gco_record_int(s, p.hidden_line, status);
    gco_record_int(s, p.hidden_line_colour, status);
    gco_record_int(s, p.hidden_line_font, status);
    gco_record_int(s, p.hidden_line_density, status);
    gco_record_double(s, p.hidden_line_width, status);
    gco_record_int(s, p.smooth_edges, status);
    gco_record_int(s, p.smooth_edge_colour, status);
    gco_record_int(s, p.smooth_edge_font, status);
    gco_record_int(s, p.smooth_edge_density, status);
    gco_record_double(s, p.smooth_edge_width, status);
    gco_record_int(s, p.silhouettes, status);
    gco_record_int(s, p.section_background, status);
    gco_record_int(s, p.section_xhatch, status);
    gco_record_int(s, v->view_type, status);
    gco_record_int(s, v->parent_view, status);
    gco_record_int(s, v->section_line, status);
}

void gco_put_espace(GcoWriteStream& s, const gco_espace* espace, int32_t* status) {
    if (!gco_record_good(status)) return;
    // The empty axis system of the model: no name, offset and scale 0, identity mapping.
    static const gco_espace empty_espace{16, nullptr, {}, {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The identity mapping of the empty axis system is what sets it apart from plain zeros: a zero
    // matrix would map every point to the origin. The type held in the object is not written.
    const gco_espace* e = espace ? espace : &empty_espace;
    gco_record_int(s, kEspaceVersion, status);
    gco_record_str(s, e->name, status);
    gco_record_point(s, e->offset[0], e->offset[1], e->offset[2], status);
    gco_record_point(s, e->scale[0], e->scale[1], e->scale[2], status);
    gco_record_matrix(s, e->mapping, status);
}

// Also used for groups. The 0 for an absent object stands where the member count would be, so an
// absent detail looks the same to a reader as one without members.
void gco_put_detail(GcoWriteStream& s, const detail* object, int32_t* status) {
    if (!gco_record_good(status)) return;
    gco_record_int(s, kDetailVersion, status);
    if (!object) {
        gco_record_int(s, 0, status);
        return;
    }
    gco_record_int_list(s, object->num_ents, object->members, status);
}

void gco_put_ditto(GcoWriteStream& s, const ditto* object, int32_t* status) {
    if (!gco_record_good(status)) return;
    gco_record_int(s, kDittoVersion, status);
    // The -1 takes the place of the detail id and ends the record. A reader has to test that value
    // before it goes on to the scale and the transform.
    if (!object) {
        gco_record_int(s, -1, status);
        return;
    }
    gco_record_int(s, object->detail_id, status);
    gco_record_double(s, object->scale, status);
    for (double value : object->transform) gco_record_double(s, value, status);
}

void gco_put_cst(GcoWriteStream& s, const gco_cst* cst, int32_t* status) {
    if (!gco_record_good(status) || !cst) return;
    gco_record_int(s, kCstVersion, status);
    // The number of points is reduced to 0 when the block array is missing, so the loop below can
    // index it without a test. inv_dir is written either way.
    const int16_t points = cst->num_points > 0 && cst->cst_pt_blk ? cst->num_points : 0;
    gco_record_short(s, points, status);
    gco_record_short(s, cst->inv_dir, status);
    for (int16_t i = 0; i < points && gco_record_good(status); ++i) {
        const cst_point_block& block = cst->cst_pt_blk[i];
        gco_record_point(s, block.cst_pt[0], block.cst_pt[1], block.cst_pt[2], status);
        gco_record_short(s, block.pt_lock_con, status);
        gco_record_short(s, block.constraints, status);
        // The constraint code tells the reader how many vectors and whether a
        // curve value follow; what the block lacks of them is written as 0.
        const int vectors = cst_vector_count(block.constraints);
        // The number of vectors comes from the constraint code, not from the block, and has to
        // match what the reader derives from the same code. If the code calls for two vectors and
        // cst_vec is null, six zeros are written. When cst_vec is present, it must hold at least
        // that many entries, as its length is not known here.
        for (int k = 0; k < vectors; ++k) {
            const cst_vector vector = block.cst_vec ? block.cst_vec[k] : cst_vector{};
            gco_record_point(s, vector.i, vector.j, vector.k, status);
        }
        if (cst_has_curve(block.constraints)) gco_record_double(s, block.cst_crv ? *block.cst_crv : 0.0, status);
    }
}

void gco_put_constraint(GcoWriteStream& s, const gco_constraint* constraint, int32_t* status) {
    if (!gco_record_good(status)) return;
    if (!constraint) {
        *status = -1;
        return;
    }
    gco_record_int(s, kParametricVersion, status);
    gco_record_int(s, constraint->constraint_type, status);
    // A positive count without its array is written as given: each missing
    // record then ends the record with status -1.
    const int32_t n = constraint->ngeometry > 0 ? constraint->ngeometry : 0;
    gco_record_int(s, n, status);
    for (int32_t i = 0; i < n && gco_record_good(status); ++i)
        gco_put_constraint_geometry(s, constraint->geometry ? constraint->geometry[i] : nullptr, status);
}

void gco_put_sketch(GcoWriteStream& s, const gco_sketch* sketch, int32_t* status) {
    if (!gco_record_good(status)) return;
    if (!sketch) {
        *status = -1;
        return;
    }
    gco_record_int(s, kParametricVersion, status);
    for (double value : sketch->sketch_plane) gco_record_double(s, value, status);
    gco_record_int_list(s, sketch->n_id_list_1, sketch->id_list_1, status);
    gco_record_int_list(s, sketch->n_id_list_2, sketch->id_list_2, status);
    // One count covers both halves of the pairs, so it is 0 unless both arrays are there. The
    // halves are written one after the other, not interleaved: two pairs give 2, first[0],
    // first[1], second[0], second[1].
    const int32_t pairs = sketch->id_pairs_second ? gco_record_count(sketch->n_id_pairs, sketch->id_pairs_first) : 0;
    gco_record_int(s, pairs, status);
    for (int32_t i = 0; i < pairs && gco_record_good(status); ++i) gco_record_int(s, sketch->id_pairs_first[i], status);
    for (int32_t i = 0; i < pairs && gco_record_good(status); ++i) gco_record_int(s, sketch->id_pairs_second[i], status);
    gco_record_int_list(s, sketch->n_id_list_3, sketch->id_list_3, status);
}

void gco_put_expression(GcoWriteStream& s, const gco_expression* expression, int32_t* status) {
    if (!gco_record_good(status)) return;
    if (!expression) {
        *status = -1;
        return;
    }
    gco_record_int(s, kParametricVersion, status);
    gco_record_int(s, expression->expression_code, status);
    gco_record_str(s, expression->expression_text, status);
    // The values have no count in the record. Their number is fixed by the array in
    // gco_expression, so resizing that array changes the layout.
    for (double value : expression->expression_values) gco_record_double(s, value, status);
}

void gco_put_view_3d(GcoWriteStream& s, const gco_view_3d* view, int32_t* status) {
    if (!gco_record_good(status)) return;
    gco_record_int(s, kView3dVersion, status);
    // An absent view puts an integer -1 where the name would otherwise begin, and nothing follows
    // it.
    if (!view) {
        gco_record_int(s, -1, status);
        return;
    }
    gco_record_str(s, view->name, status);
    gco_record_point(s, view->origin[0], view->origin[1], view->origin[2], status);
    gco_record_point(s, view->xvec[0], view->xvec[1], view->xvec[2], status);
    gco_record_point(s, view->yvec[0], view->yvec[1], view->yvec[2], status);
    gco_record_int(s, view->autofit, status);
    gco_record_double(s, view->scale, status);
    gco_record_int(s, view->zclip, status);
    gco_record_double(s, view->zmin, status);
    gco_record_double(s, view->zmax, status);
    gco_record_int(s, view->perspective, status);
    for (double value : {view->pdist, view->xmin, view->xmax, view->ymin, view->ymax})
        gco_record_double(s, value, status);
}

void gco_put_material(GcoWriteStream& s, const material* object, int32_t* status) {
    if (!gco_record_good(status)) return;
    gco_record_int(s, kMaterialVersion, status);
    if (!object) {
        gco_record_int(s, -1, status);
        return;
    }
    gco_record_str(s, object->name, status);
    gco_record_str(s, object->family, status);
    gco_record_short(s, object->type, status);
    // The analysis and render parameters are two separate counted lists in the same form. Only
    // their order tells them apart, so the first must be written, with a count of 0 if need be,
    // before the second.
    put_material_parameters(s, object->num_analysis_parameters, object->analysis, status);
    put_material_parameters(s, object->num_render_parameters, object->render, status);
}
