// Semantic PMI writer objects and their common setters (see
// pmi_semantic_common.h).
//
// Sections: finding the entity; values and texts; units; text properties;
// leaders; outlines; item styles and common settings; stroked texts.
#include "jt/pmi_semantic_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/well_known_attributes.h"
#include "jt/note_frames.h"
#include "jt/pmi_text.h"
#include "platform/jtk/jtk_hierarchy.h"

// ------------------------------------------------------------ finding the entity ---

JtkPMIEntity* find_pmi_by_type(JtkUnitHierarchy* part, int kind) {
    // Gives the last entity of the kind in index order, or null when there is none. Both branches
    // below keep to this, so turning on debug output changes the log and not the result.
    if (!part) return nullptr;
    JtkPMIEntity* found = nullptr;
    const int n = part->numEntities(JtkPMI_ENTITY);
    if (!run_options.debug) {
        // Nothing is logged: the last entity of the kind is the first one
        // met from the end, which keeps a part of many annotations from
        // being walked once per annotation.
        for (int i = n - 1; i >= 0 && !found; --i) {
            auto* e = static_cast<JtkPMIEntity*>(part->getEntity(JtkPMI_ENTITY, i));
            if (e && e->getCadType() == kind) found = e;
        }
        return found;
    }
    // The debug walk goes on after a match so that every entity is logged. A later match replaces
    // an earlier one: with the kind at indices 2 and 5, this loop and the backward one both give
    // index 5.
    for (int i = 0; i < n; ++i) {
        auto* e = static_cast<JtkPMIEntity*>(part->getEntity(JtkPMI_ENTITY, i));
        if (!e) {
            log_debug("Cant get PMI entity from PMI index [%d]\n", i);
            continue;
        }
        const int id = e->getId();
        const int type = e->getCadType();
        log_debug("PMI index [%d] id %d type id [%d]\n", i, id, type);
        const char* name = nullptr;
        // The names serve the log alone; the match below compares the raw type code with kind.
        switch (type) {
            case 124: name = "JtkPMI_DIMENSION"; break;
            case 126: name = "JtkPMI_SURFACE_FINISH"; break;
            case 127: name = "JtkPMI_FEATURE_CONTROL_FRAME"; break;
            case 128: name = "JtkPMI_DATUM_FEATURE_SYMBOL"; break;
            case 129: name = "JtkPMI_DATUM_TARGET"; break;
            case 136: name = "JtkPMI_NOTE"; break;
            case 148: name = "JtkPMI_MODEL_VIEW"; break;
            case 152: name = "JtkPMI_VIEW_SET"; break;
            case 159: name = "JtkPMI_SECTION"; break;
            default: break;
        }
        // These known kinds get only the general line above, without the unknown-type message.
        const bool quiet = type == 116 || type == 122 || type == 123 || type == 125 || (type >= 130 && type <= 135) ||
                           (type >= 137 && type <= 147) || type == 151 || (type >= 154 && type <= 158) ||
                           (type >= 160 && type <= 162);
        if (name) log_debug("Found %s index [%d] id %d type id [%d]\n", name, i, id, type);
        else if (!quiet) log_debug("Found unknown PMI type index [%d] id %d type id [%d]\n", i, id, type);
        if (type == kind) found = e;
    }
    if (found) log_debug("Returning PMI id %d type id [%d]\n", found->getId(), found->getCadType());
    return found;
}

PMIAnnotation_GCO::PMIAnnotation_GCO(JtkUnitHierarchy* part, int kind) : part_(part), annotation_(nullptr) {
    // The cast gives null both for a missing entity and for one that is not an annotation, so
    // annotation_ may stay null. The write methods below each test their annotation pointer first
    // and then do nothing.
    JtkPMIEntity* e = find_pmi_by_type(part, kind);
    // Every annotation kind the writers look for is made as an annotation.
    annotation_ = dynamic_cast<JtkPMIAnnotation*>(e);
    if (!annotation_) log_debug("No PMI entity of kind %d on the part - its semantic content is not written\n", kind);
}

const dimension2* semantic_source(gco_block* block, int gco_id, int link) {
    int id = gco_id;
    // A positive link takes the place of gco_id, so the content can come from another dimension2
    // than the one being written: gco_id 7 with link 12 reads entity 12. A link of 0 or below
    // means no link, so entity 0 cannot be reached through one.
    if (link > 0 && link != gco_id) id = link;
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) {
        log_debug("Semantic PMI source %d is not an entity of the block\n", id);
        return nullptr;
    }
    const gco_data& slot = block->gco_data[id];
    // The slot's entity is an untyped pointer, and this type test is what makes the cast at the
    // end valid. The pointer returned leads into the block's own data; no copy is made.
    if (!slot.header || slot.header->entity_type != GCO_DIMENSION2 || !slot.entity) {
        log_debug("Semantic PMI source %d is not a dimension2\n", id);
        return nullptr;
    }
    return static_cast<const dimension2*>(slot.entity);
}

// -------------------------------------------------------------- values and texts ---

int pmi_line_style(int line_font) {
    // The result -1 means "no matching style", and writeLeaders then leaves the line type unset.
    // It is not to be mixed up with the input -1, which is a valid font and gives style 0.
    switch (line_font) {
        case -1: case 0: case 8: return 0;
        case 1: return 6;
        case 2: return 5;
        case 3: return 4;
        case 4: return 7;
        case 5: return 2;
        case 6: return 1;
        case 7: return 3;
        default: return -1;
    }
}

int pmi_line_thickness(int density) {
    // Densities 1 to 3 move down by one to thicknesses 0 to 2. Anything else gives -1, on which
    // the callers skip their setter.
    switch (density) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        default: return -1;
    }
}

std::string pmi_colour_text(int colour) {
    // Written by hand: the writers ask for a colour text for every item and
    // leader, and formatting through snprintf was a tenth of their time.
    static const char kHex[] = "0123456789ABCDEF";
    // The unsigned form keeps the shifts well defined for a negative colour; bits above the low 24
    // are dropped.
    const unsigned c = static_cast<unsigned>(colour);
    char text[10] = {'0', 'x', '0', '0'};
    // The lowest byte is written first, so the byte order is turned round: 0x123456 becomes
    // "0x00563412", and 255 becomes "0x00FF0000". The array is filled to its last character
    // without a terminator, which is why the string is built with an explicit length.
    for (int k = 0; k < 3; ++k) {
        const unsigned byte = (c >> (8 * k)) & 0xFFu;
        text[4 + 2 * k] = kHex[byte >> 4];
        text[5 + 2 * k] = kHex[byte & 0xFu];
    }
    return std::string(text, sizeof text);
}

const char* PMIAnnotation_GCO::itemColour(int colour) {
    // The returned pointer leads into this one static string, which the next call overwrites, so a
    // caller must use the text before asking for another colour.
    static std::string buffer;
    buffer = pmi_colour_text(colour);
    return buffer.c_str();
}

namespace {

// Null when the dimension is null, has no text or has an empty first slot. first_line builds on
// this, so a null dimension passes through both helpers without a test by the caller.
const Gco_char_block2* first_block(const dimension2* d) {
    return d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
}

const dim2_text_line* first_line(const dimension2* d) {
    const Gco_char_block2* b = first_block(d);
    return b && b->nstxt > 0 && b->stxt ? b->stxt[0] : nullptr;
}

// Model point of drawing point (x, y) in the axes of block b.
void model_point(const Gco_char_block2* b, double x, double y, double* p) {
    // The columns of orient are the axes, and the block's origin.z is the depth along the third.
    // The block's origin.x and origin.y are not added here; a caller that needs them adds them to
    // x and y. With unit axes and origin.z 5, the point (2, 3) becomes (2, 3, 5).
    const double z = b->origin.z;
    for (int k = 0; k < 3; ++k) p[k] = x * b->orient[k][0] + y * b->orient[k][1] + z * b->orient[k][2];
}

// Both stops of the text and leader setters; true when there is a first line.
bool has_first_line(const dimension2* d) {
    if (!first_block(d)) {
        log_info("No text block in dimension2 entity\n");
        return false;
    }
    if (!first_line(d)) {
        log_info("No sub-text block in dimension2 entity\n");
        return false;
    }
    return true;
}

}  // namespace

std::string PMIAnnotation_GCO::fontName(const dimension2* d) {
    const dim2_text_line* l = first_line(d);
    if (!l) return "blockfont";
    const char* name = l->params.font_name;
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    return std::string(name, strnlen(name, sizeof l->params.font_name));
}

// ------------------------------------------------------------------------ units ---

void PMIAnnotation_GCO::writeUnits(const dimension2* d, JtkPMIAnnotation* a) {
    if (!a) return;
    a->setAccountabilityId(a->getId(), 1);
    // Without a first value format neither the decimal sign nor the units are set; the
    // accountability id, the entity's own id, is already written by then.
    if (!d || !d->appearance || !d->appearance->first_value) return;
    const dim2_value_format* f = d->appearance->first_value;
    // Any separator other than a point counts as a comma.
    a->setCommaAsDecimal(f->decimal_separator != '.' ? 1 : 0, 1);
    const std::string units(f->units, strnlen(f->units, sizeof f->units));
    int code = 0;
    if (units == "MM") {
        code = 1;
    } else if (units == "IN") {
        code = 2;
    } else {
        // The comparison above is exact, so "mm" in lower case also comes here. The part scale
        // then picks the code: 1.0 gives the code of "MM", 25.4 that of "IN", and 1000 gives 0.
        // Each has its own tolerance because the scales differ so much in size.
        const double scale = run_unit_scale();
        log_info("INFO : Units not set for PMI - using part units (%f)\n", scale);
        if (std::fabs(scale - 25.4) <= 0.001) code = 2;
        else if (std::fabs(scale - 1000.0) <= 0.1) code = 0;
        else if (std::fabs(scale - 1.0) <= 0.0001) code = 1;
        else {
            // An unknown scale leaves the units unset, while the decimal sign written above stays.
            log_error("ERROR: Part units (%f) invalid for JT PMI\n", scale);
            return;
        }
    }
    a->setUnits(code, 0);
}

// -------------------------------------------------------------- text properties ---

void PMIAnnotation_GCO::writeTextProperties(const dimension2* d, const gco_attribute_list* attributes,
                                            JtkPMIAnnotation* a) {
    // has_first_line logs what is missing, and once it is true both b and l below are not null.
    if (!a || !has_first_line(d)) return;
    const Gco_char_block2* b = first_block(d);
    const dim2_text_line* l = first_line(d);
    // A width of 0 has no aspect (the ratio would be no number).
    if (l->params.width > 0.000001) a->setTextAspect(l->params.height / l->params.width, 1);
    a->setTextHeight(l->params.height, 1);
    if (d->dim_type == 12) {
        a->setLineFactor(1.0, 1);
        a->setSpaceFactor(1.0, 1);
    } else {
        // The spacings are extra amounts on top of a normal advance, hence the added 1.0: a
        // spacing of 0.5 gives a factor of 1.5. Type 12 ignores them and takes plain 1.0.
        a->setLineFactor(1.0 + l->params.line_spacing, 1);
        a->setSpaceFactor(1.0 + l->params.inter_char_spacing, 1);
    }
    a->setTextColour(JtkString(pmi_colour_text(l->params.colour).c_str()), 0);
    const int thickness = pmi_line_thickness(l->params.text_density);
    if (thickness >= 0) a->setTextThickness(thickness, 1);
    switch (b->params.justification) {
        case 'l': a->setJustification(2, 1); break;
        case 'r': a->setJustification(0, 1); break;
        case 'c': a->setJustification(1, 1); break;
        default: break;
    }
    // For the listed types the line origin is used alone; for the others the block origin is
    // added. With block origin (10, 20) and line origin (1, 2), type 1 starts from (1, 2) and type
    // 5 from (11, 22).
    double ox = 0.0, oy = 0.0;
    switch (d->dim_type) {
        case 0: case 1: case 2: case 3: case 4: case 11: case 12: break;
        default:
            ox = b->origin.x;
            oy = b->origin.y;
            break;
    }
    double box[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const bool has_box = get_text_box_attribute(attributes, box) == 1;
    double angle = 0.0, bx = 0.0, by = 0.0;
    if (has_box) {
        // The box holds four (x, y) points. The first two give the text angle, and half the way
        // from the first to the fourth is the shift of the text origin. For (0,0), (4,0), (0,2),
        // (4,2) the angle is 0 and the shift is (2, 1).
        angle = std::atan2(box[3] - box[1], box[2] - box[0]);
        bx = 0.5 * (box[6] - box[0]);
        by = 0.5 * (box[7] - box[1]);
    }
    double origin[3];
    model_point(b, ox + l->origin.x + bx, oy + l->origin.y + by, origin);
    a->setTextOrigin(origin, 1);
    if (run_options.semantic_pmi) {
        // Without a text box the frame's axes are those of the text block.
        double xp[3], yp[3];
        // setVisualFrame is given three points, not directions: the second and third box points
        // here, or the origin moved by one axis vector in the other branch.
        if (has_box) {
            model_point(b, box[2], box[3], xp);
            model_point(b, box[4], box[5], yp);
        } else {
            for (int k = 0; k < 3; ++k) {
                xp[k] = origin[k] + b->orient[k][0];
                yp[k] = origin[k] + b->orient[k][1];
            }
        }
        a->setVisualFrame(origin, xp, yp);
        a->setVisualTextHeight(8.0f);
    }
    // The direction comes from the box if there is one, else from a base angle above 0.001 in
    // size, else from the block's first axis, with (1, 0, 0) as the fallback. An angle that is not
    // near zero is advanced by half a turn: 0.5 becomes about 3.64 and gives (-0.878, -0.479, 0).
    double direction[3] = {1.0, 0.0, 0.0};
    if (has_box) {
        if (std::fabs(angle) > 0.001) angle += M_PI;
        direction[0] = std::cos(angle);
        direction[1] = std::sin(angle);
    } else if (std::fabs(b->params.base_angle) > 0.001) {
        angle = b->params.base_angle + M_PI;
        direction[0] = std::cos(angle);
        direction[1] = std::sin(angle);
    } else {
        const double a00 = std::fabs(b->orient[0][0]);
        if (a00 > 0.001 && a00 < 0.999)
            for (int k = 0; k < 3; ++k) direction[k] = b->orient[k][0];
    }
    a->setTextDirection(direction, 1);
}

// ---------------------------------------------------------------------- leaders ---

void PMIAnnotation_GCO::writeLeaders(const dimension2* d, JtkPMIAnnotation* a) {
    if (!a || !has_first_line(d)) return;
    const Gco_char_block2* b = first_block(d);
    const dim2_text_line* l = first_line(d);
    const int ngraphics = d->graphics ? d->ngraphics : 0;
    int n = 0, last = -1;
    for (int i = 0; i < ngraphics; ++i) {
        const dim2_graphic* g = d->graphics[i];
        if (g && g->type == 2 && g->sub_type == 0) {
            ++n;
            last = i;
        }
    }
    const int nsymbols = d->term_symbols ? d->nsymbols : 0;
    // k counts leader lines and not graphics, so it matches the order of the addLeader calls and
    // also picks the terminal symbol of the same position. It must advance once per leader line,
    // whichever branch is taken.
    int k = 0;
    for (int i = 0; i < ngraphics; ++i) {
        const dim2_graphic* g = d->graphics[i];
        if (!g || g->type != 2 || g->sub_type != 0) continue;
        double p0[3], p1[3];
        model_point(b, g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, p0);
        model_point(b, g->dim_graphics.dim_line.end.x, g->dim_graphics.dim_line.end.y, p1);
        if (k == 0 || k < n - 1) {
            a->addLeader();
            if (g->colour >= 0) a->setLeaderColour(k, JtkString(pmi_colour_text(g->colour).c_str()), 1);
            a->setLeaderTerminator(k, p0, 1);
            const int thickness = pmi_line_thickness(g->line_density);
            if (thickness >= 0) a->setLeaderLineThickness(k, thickness, 1);
            const int style = pmi_line_style(g->line_font);
            if (style >= 0) a->setLeaderLineType(k, style, 1);
            // These defaults hold when the leader has no symbol or a symbol without a positive
            // length; both values are written further down in either case.
            double arrow_angle = 0.5235867, arrow_length = 3.5;
            if (k < nsymbols && d->term_symbols[k]) {
                const dim2_term_symbol* s = d->term_symbols[k];
                if (s->length > 0.0) {
                    // The full opening angle in radians of an arrowhead diam wide and length long,
                    // as twice the angle of its half: diam 2 and length 1 give 2 * atan2(2, 2),
                    // about 1.571.
                    arrow_angle = 2.0 * std::atan2(s->diam, 2.0 * s->length);
                    arrow_length = s->length;
                }
                a->setLeaderArrowPlacement(k, s->symbol_in == 0 ? 1 : 0, 1);
                const int at = pmi_line_thickness(s->line_density);
                if (at >= 0) a->setLeaderArrowLineThickness(k, at, 1);
                const int as = pmi_line_style(s->line_font);
                if (as >= 0) a->setLeaderArrowLineType(k, as, 1);
                if (s->colour >= 0) a->setLeaderArrowColour(k, JtkString(pmi_colour_text(s->colour).c_str()), 1);
                // Symbol type 5 and sub types 1 to 3 of type 1 have their own arrow codes. Another
                // sub type of type 1 leaves the arrow type unset, and all other symbol types give
                // 3.
                if (s->type == 5) a->setLeaderArrowType(k, 19, 1);
                else if (s->type == 1) {
                    if (s->sub_type == 1) a->setLeaderArrowType(k, 1, 1);
                    else if (s->sub_type == 2) a->setLeaderArrowType(k, 0, 1);
                    else if (s->sub_type == 3) a->setLeaderArrowType(k, 2, 1);
                } else {
                    a->setLeaderArrowType(k, 3, 1);
                }
            }
            a->setLeaderArrowAngle(k, arrow_angle, 1);
            a->setLeaderArrowLength(k, arrow_length, 1);
            // This tests all graphics of the dimension, not the leader lines: a single leader line
            // beside other graphics gets no stub length here.
            if (d->ngraphics == 1) a->setLeaderStubLength(k, 0.0, 1);
        } else if (k == n - 1) {
            // The last of two or more leader lines is the stub of leader 0.
            const double dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
            a->setLeaderStubLength(0, std::sqrt(dx * dx + dy * dy + dz * dz), 1);
        }
        ++k;
    }
    if (n == 0) {
        a->setAttachmentType(8, 1);
        return;
    }
    a->setAttachmentType(3, 1);
    // last is a valid index here, since n is above 0.
    const double end_x = d->graphics[last]->dim_graphics.dim_line.end.x;
    // Drawing coordinates are compared, not model ones. The side is 0 when the line's start plus
    // half its width value lies beyond the end of the last leader line: 10 + 1 + 0.5 * 4 = 13
    // against an end at 5 gives 0, against an end at 20 it gives 1.
    a->setLeaderStubDirection(0, b->origin.x + l->origin.x + 0.5 * l->params.width > end_x ? 0 : 1, 1);
}

// --------------------------------------------------------------------- outlines ---

void PMIAnnotation_GCO::writeOutline(const Gco_char_block2* block, JtkPMIAnnotation* a) {
    // Frame types outside 0 to 19 get no outline at all. Each type inside the range has its case
    // below, so the starting values of type and vis are always replaced or confirmed there.
    if (!a || !block || !block->frame || block->frame->type < 0 || block->frame->type >= 20) return;
    int type = 0, vis = 1;
    switch (block->frame->type) {
        case 0: type = 11; vis = 0; break;
        case 1: type = 8; break;
        case 2: type = 10; break;
        case 3: type = 9; break;
        case 4: case 5: type = 12; break;
        case 6: type = 13; break;
        // Frame types 7 and 18 share outline type 2 and differ only in the vis argument.
        case 7: type = 2; vis = 0; break;
        case 8: case 9: case 10: case 11: type = 1; break;
        case 12: case 19: type = 5; break;
        case 13: type = 7; break;
        case 14: case 17: type = 12; break;
        case 15: type = 6; break;
        case 16: type = 20; break;
        case 18: type = 2; break;
        default: break;
    }
    JtkPMIAnnotationOutline* o = a->addOutline();
    if (!o) return;
    o->setType(type, vis);
    // Style, thickness, colour and width are fixed here and do not depend on the frame. The colour
    // text has the form of pmi_colour_text, with the lowest byte first.
    if (run_options.semantic_pmi) {
        o->setStyle(6, 0);
        o->setThickness(0, 0);
        o->setColour(JtkString("0x00FF0000"), 0);
        o->setVisible(0, 1);
        o->setWidth(1, 10.0, 0);
    }
}

// ------------------------------------------------- item styles and common settings ---

void PMIAnnotation_GCO::writeItemStyle(JtkPMIText* t, int item, const dim2_text_line* line) {
    if (!t || !line) return;
    const dim2_text_line_params& p = line->params;
    t->setItemTextHeight(item, p.height);
    // A font id of 0 leaves the item without a font of its own.
    if (p.font_id != 0)
        t->setItemFont(item, JtkString(std::string(p.font_name, strnlen(p.font_name, sizeof p.font_name)).c_str()));
    if (p.text_density == 2) t->setItemBold(item, 1);
    t->setItemSpaceFactor(item, p.inter_char_spacing);
    t->setItemLineFactor(item, p.line_spacing);
    if (p.slant != 0.0) {
        t->setItemItalic(item, 1);
        t->setItemItalicAngle(item, p.slant);
    }
    t->setItemTextColour(item, JtkString(itemColour(p.colour)));
    // The same lower bound as in writeTextProperties keeps a zero width out of the division.
    if (p.width > 0.000001) t->setItemTextAspect(item, p.height / p.width);
}

void PMIAnnotation_GCO::writeCommonSettings(const dimension2* d, JtkPMIAnnotation* a) {
    if (!a) return;
    a->setBlanked(0, 1);
    a->setBold(0, 1);
    a->setItalic(0, 1);
    // The font of the first text line stands for the whole annotation, or "blockfont" when there
    // is no such line; d may be null for that reason.
    a->setFont(JtkString(fontName(d).c_str()), 0);
}

void PMIAnnotation_GCO::validateEntity(JtkPMIAnnotation* a, const char* format) {
    if (!a) return;
    // The format must hold one conversion that fits the result of validate.
    log_debug(format, a->validate());
}

// ---------------------------------------------------------------- stroked texts ---

void stroke_block_text(const dimension2* d, int k, JtkPMIVisualEntity* dim) {
    if (!d || !d->text || !dim || k < 0 || k >= d->ntext) return;
    const Gco_char_block2* block = d->text[k];
    const Gco_char_block2* first = d->text[0];
    if (!block || !first || !block->stxt) return;
    std::string text;
    const dim2_text_line* lead = nullptr;
    int previous = -1;
    for (int l = 0; l < block->nstxt; ++l) {
        const dim2_text_line* line = block->stxt[l];
        if (!line) continue;
        // The first line present sets height and width for the whole text, even if later lines
        // differ.
        if (!lead) lead = line;
        // Lines with the same nline are joined on one row, and a rise starts a new one: texts A,
        // B, C with nline 1, 1, 2 give "AB\nC". A rise by more than one still gives a single
        // break.
        if (previous >= 0 && line->nline > previous) text += '\n';
        for (const int32_t code : get_stxt_gco_chars(d, k, l)) {
            char out[16];
            gco_char_to_font_markup(code, out);
            if (out[0] != '\0' && out[1] == '\0') text.push_back(out[0]);   // most codes give one byte
            else text += out;
        }
        previous = line->nline;
    }
    if (!lead || text.empty()) return;
    PMIAttrNote note{};
    const double h = lead->params.height;
    // The comparisons are false for a NaN, so it takes the default height just as a zero, negative
    // or huge value does.
    note.height = h > 0.0 && h < 1e6 ? static_cast<float>(h) : 1.75f;
    // This is width over height, the inverse of the text aspect set elsewhere in these writers.
    const double ratio = h > 0.0 && lead->params.width > 0.0 ? lead->params.width / h : 1.0;
    note.width_ratio = ratio > 0.0 && ratio < 100.0 ? static_cast<float>(ratio) : 1.0f;
    note.line_spacing = 0.5f;
    note.justification = 3;
    note.frame_kind = 0;
    note.text = text.c_str();
    // The note stroking spreads several lines over the frame's height, which
    // is one text height when none is given, so that the lines would fall on
    // one another: the frame is given the height of the lines at the note's
    // line spacing (a gap of half a text height between lines and round them).
    const long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    // For three lines of height 2 this is 2 * (3 + 0.5 * 2 + 1) = 10.
    const double frame_height = note.height * (static_cast<double>(lines) + note.line_spacing * (lines - 1) +
                                               2.0 * note.line_spacing);
    // As "%.17g" would write it (to_chars with a precision is printf's
    // form), without printf's cost.
    char height_text[64];
    // One byte is held back for the terminator, which to_chars does not write. Seventeen
    // significant digits are enough to read the same double back.
    const std::to_chars_result written = std::to_chars(height_text, height_text + sizeof height_text - 1,
                                                       frame_height, std::chars_format::general, 17);
    *written.ptr = '\0';
    const PMIAttrGenericEntry frame_entry{"FRAME_HEIGHT", height_text};
    const PMIAttrGeneric frame{&frame_entry, 1};
    // A single line is stroked without the frame entry, so the computed height matters only from
    // two lines on.
    PMITessNoteFrame_GCO stroker(note, lines > 1 ? &frame : nullptr);
    // One float buffer serves every text stroked on the thread: its block
    // is made once instead of for every text.
    thread_local Generic_Float_Buffer fbuf;
    // The buffer outlives the call, so it must be reset before the stroker fills it with this
    // text.
    fbuf.reset();
    Generic_Short_Buffer sbuf;
    stroker.createPolylines(sbuf, fbuf);
    if (sbuf.count < 2) return;
    std::vector<int> starts;
    starts.reserve(sbuf.count);
    for (const ShortBufferNode* n = sbuf.head; n; n = n->next) starts.push_back(n->value);
    // The strokes are moved by the offset of this block from the first one: origins (10, 5) and
    // (10, -1) give (0, -6). If either part is not finite, both are dropped.
    double dx = block->origin.x - first->origin.x, dy = block->origin.y - first->origin.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0.0;
    std::vector<float> points;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The floats in order, block by block (as get would give them: -1 for
    // any past the blocks).
    points.reserve(fbuf.count);
    for (const Generic_Float_Buffer::ListBlock* b = fbuf.head; b && points.size() < fbuf.count; b = b->next) {
        // The last block is usually only partly used: with blocks of 4 and a count of 10, the
        // steps take 4, 4 and 2 floats.
        const uint32_t n = std::min(fbuf.blockSize, fbuf.count - static_cast<uint32_t>(points.size()));
        points.insert(points.end(), b->values, b->values + n);
    }
    points.resize(fbuf.count, -1.0f);
    if (fbuf.count % 2) points[fbuf.count - 1] = 0.0f;  // an odd float is no point: left 0
    // Each point moved by (dx, dy) in double precision and kept in single.
    // The first block of a dimension (most texts) is not moved: adding +0
    // in single precision gives the same floats (-0 turning to +0 as it
    // would) at a fraction of the cost.
    const uint32_t npoints = fbuf.count / 2;
    float* xy = points.data();
    // A negative zero goes to the other branch, because adding it would keep a -0 that adding +0
    // turns into +0.
    if (dx == 0.0 && dy == 0.0 && !std::signbit(dx) && !std::signbit(dy)) {
        for (uint32_t i = 0; i < 2 * npoints; ++i) xy[i] = xy[i] + 0.0f;
    } else {
        for (uint32_t i = 0; i < 2 * npoints; i += 2) {
            xy[i] = static_cast<float>(xy[i] + dx);
            xy[i + 1] = static_cast<float>(xy[i + 1] + dy);
        }
    }
    // The box of the points, a point outside it widening it (a NaN never does).
    if (npoints > 0) {
        // The first point starts the box, so the loop begins at the second. Without points the box
        // stays all zero.
        x0 = x1 = xy[0];
        y0 = y1 = xy[1];
    }
    for (uint32_t i = 2; i < 2 * npoints; i += 2) {
        const float x = xy[i], y = xy[i + 1];
        x0 = x < x0 ? x : x0;
        x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0;
        y1 = y > y1 ? y : y1;
    }
    // Three corners of the box: the lowest x and y, then the far end along x, then the far end
    // along y.
    const double box[6] = {x0, y0, x1, y0, x0, y1};
    dim->addVisualTextData(JtkString(text), box, 1, 0.0, 0);
    // The entry just added is taken to be the last one, so nothing may be added between the two
    // calls. The points are moved out below, which is why the box has to be finished before.
    const int index = static_cast<int>(dim->visualTextData().size()) - 1;
    dim->setVisualTextStrokes(index, std::move(points), starts.data(), static_cast<int>(starts.size()));
}
