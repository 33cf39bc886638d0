// Type records of the annotations: text (type 4), dimension (11),
// dimension2 (37) and cross-hatch (38), with the sub-records they share.
//
// Bad input is written in a form a reader can follow and is never read past:
// a count of 0 or below or a list without its array is the empty list; a
// value array that its count promises but that is missing is written as
// zeros; a missing entry of a counted list is written as an empty (all zero)
// entry so the positions of the others, which other records index, stay; an
// absent object is written as the record of an empty object.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/sketch_objects.h"
#include "gcofile/gco_record_values.h"
#include "gcofile/gco_records.h"

namespace {

// The four record writers at the end of this file put their version down first, ahead of anything
// taken from the object, so a reader knows the layout before it parses the rest. The sub-records
// carry no version of their own. A change to a sub-record's fields therefore changes the layout of
// the records that embed it: the graphic element, for instance, sits in both the dimension2 and
// the cross-hatch record.
constexpr int32_t kTextVersion = 1;
constexpr int32_t kDimensionVersion = 1;
constexpr int32_t kDimension2Version = 8;
constexpr int32_t kXhatchVersion = 1;
// Used only to fill in the type of an absent hatch. A hatch that is present is written with the
// type stored in the object.
constexpr int32_t kXhatchType = 38;

// Element i of a value array that its count promises; 0 when the array is missing.
double value_at(const double* values, int32_t i) { return values ? values[i] : 0.0; }

// ------------------------------------------------------------ text body

void gco_put_text_body(GcoWriteStream& s, const Gco_char_block* text, int32_t* status) {
    // A status that is already bad on entry leaves the stream untouched, so callers can chain
    // these writers without testing the status between calls.
    if (!gco_record_good(status)) return;
    // The empty object is built once and shared by later calls. Pointing text at it lets an absent
    // text run through the same statements as a real one, so both forms have the same fields in
    // the same order.
    static const Gco_char_block empty_text{};
    if (!text) text = &empty_text;
    // The count is settled before it is written, so the number in the record and the number of
    // lines that follow agree. With nlines 3 and no string array, a 0 is written and the loop does
    // not run. Writing text->nlines directly would promise three lines that never come.
    const int32_t nlines = gco_record_count(text->nlines, text->string);
    gco_record_int(s, nlines, status);
    for (int32_t i = 0; i < nlines && gco_record_good(status); ++i) {
        const gco_text_string& line = text->string[i];
        // Lines are stored by value in the array, so there is no missing line here, only one
        // without characters. Such a line still writes its own count of 0 and keeps its place
        // among the others.
        gco_record_int_list(s, line.nchars, line.gco_chars, status);
    }
    gco_record_point(s, text->origin.x, text->origin.y, text->origin.z, status);
    gco_record_char(s, text->params.justification, status);
    gco_record_char(s, text->params.vjustification, status);
    gco_record_char(s, text->params.proportional, status);
    gco_record_char(s, text->params.mirror, status);
    gco_record_double(s, text->params.height, status);
    gco_record_double(s, text->params.thickness, status);
    gco_record_double(s, text->params.slant, status);
    gco_record_double(s, text->params.width, status);
    gco_record_double(s, text->params.base_angle, status);
    gco_record_double(s, text->params.line_spacing, status);
    gco_record_double(s, text->params.inter_char_spacing, status);
    gco_record_matrix(s, text->orient, status);
    gco_record_int(s, text->font_id, status);
    // The size passed is that of the character array inside the object. This works only while
    // font_name is an array member: if it became a pointer, sizeof would give the size of the
    // pointer instead. The same holds for the other calls that pass a sizeof.
    gco_record_field_str(s, text->font_name, sizeof text->font_name, status);
}

// One optional text: 0, or 1 and the text body.
void put_optional_text(GcoWriteStream& s, const Gco_char_block* text, int32_t* status) {
    // The presence word is what separates an absent text from an empty one: absent is the single
    // value 0, while a text with no lines is 1 followed by a complete body. gco_put_text has no
    // such word, so there an absent text does become an empty body.
    gco_record_int(s, text ? 1 : 0, status);
    if (text) gco_put_text_body(s, text, status);
}

// A fixed list of entries optional texts; a missing array holds none.
void put_text_slots(GcoWriteStream& s, Gco_char_block* const* texts, int64_t entries, int32_t* status) {
    // The number of slots is not written here. It has to follow from something the reader already
    // has: the value count of the dimension, or a fixed constant. That is why a missing array
    // still writes a 0 for each slot instead of being skipped.
    for (int64_t i = 0; i < entries && gco_record_good(status); ++i)
        put_optional_text(s, texts ? texts[i] : nullptr, status);
}

// ------------------------------------------------------------ dimension

void put_dimension_appearance(GcoWriteStream& s, const dimension_appearance* appearance, int32_t* status) {
    // No presence word precedes this block in the dimension record, so it has to be written in
    // full even when the dimension has no appearance. The dimension2 record differs: its
    // appearance is optional and is preceded by a 0 or 1.
    static const dimension_appearance empty_appearance{};
    const dimension_appearance& a = appearance ? *appearance : empty_appearance;
    gco_record_int(s, a.standard, status);
    gco_record_char(s, a.value_show, status);
    gco_record_char(s, a.prefix_show, status);
    gco_record_char(s, a.suffix_show, status);
    gco_record_char(s, a.text_show, status);
    gco_record_int(s, a.linear_precision, status);
    gco_record_int(s, a.toler_precision, status);
    gco_record_char(s, a.angular_precision, status);
    gco_record_char(s, a.decimal_separator, status);
    gco_record_char(s, a.tolerance_show, status);
    // The tolerance type is a fixed-size character field here, while the value format of
    // dimension2 writes its tolerance type as an integer. The two blocks have similar names but
    // cannot share code.
    gco_record_field_str(s, a.tolerance_type, sizeof a.tolerance_type, status);
    gco_record_char(s, a.dual_mode, status);
    gco_record_field_str(s, a.first_mode, sizeof a.first_mode, status);
    gco_record_field_str(s, a.second_mode, sizeof a.second_mode, status);
    gco_record_int(s, a.arrow_type, status);
    gco_record_char(s, a.arrows_in, status);
    gco_record_double(s, a.arrow_diam, status);
    gco_record_double(s, a.arrow_length, status);
}

// Serves both the dimension lines and the extension lines of a dimension. The record does not mark
// which kind an entry is; only the list it stands in tells them apart. A null line is written as
// three zero flags and four zero coordinates.
void gco_put_dim_line(GcoWriteStream& s, const dimension_line* line, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dimension_line empty_line{};
    if (!line) line = &empty_line;
    gco_record_char(s, line->visible, status);
    gco_record_char(s, line->start_arrow, status);
    gco_record_char(s, line->end_arrow, status);
    gco_record_double(s, line->start.x, status);
    gco_record_double(s, line->start.y, status);
    gco_record_double(s, line->end.x, status);
    gco_record_double(s, line->end.y, status);
}

// Opens with the same three flags as a dimension line but goes on with five doubles instead of
// four: centre, radius, and the start and end angles. The arcs therefore have a counted list of
// their own and cannot be mixed with the lines.
void gco_put_dim_arc(GcoWriteStream& s, const dimension_arc* arc, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dimension_arc empty_arc{};
    if (!arc) arc = &empty_arc;
    gco_record_char(s, arc->visible, status);
    gco_record_char(s, arc->start_arrow, status);
    gco_record_char(s, arc->end_arrow, status);
    gco_record_double(s, arc->origin.x, status);
    gco_record_double(s, arc->origin.y, status);
    gco_record_double(s, arc->radius, status);
    gco_record_double(s, arc->start_angle, status);
    gco_record_double(s, arc->end_angle, status);
}

// Shared by the dimension and dimension2 records, where the datum list comes last in both. A
// change to these four integers alters the layout of both record types.
void gco_put_datum(GcoWriteStream& s, const dim2_datum* datum, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dim2_datum empty_datum{};
    if (!datum) datum = &empty_datum;
    gco_record_int(s, datum->he_id, status);
    gco_record_int(s, datum->picture, status);
    gco_record_int(s, datum->type, status);
    gco_record_int(s, datum->dim_point, status);
}

// A counted list of records through put; a missing entry goes through put as
// null (its empty form).
template <typename Record>
void put_record_list(GcoWriteStream& s, int32_t count, Record* const* records,
                     void (*put)(GcoWriteStream&, const Record*, int32_t*), int32_t* status) {
    // The function passed as put must write a full entry when it is given null, because n has
    // already been promised to the reader. With count 3 and a null second record, the output is 3,
    // the first entry, an all-zero entry and the third entry, so the third keeps its index.
    // Writers that return silently on null, such as gco_put_text_frame, would leave the list one
    // entry short and belong with put_optional.
    const int32_t n = gco_record_count(count, records);
    gco_record_int(s, n, status);
    for (int32_t i = 0; i < n && gco_record_good(status); ++i) put(s, records[i], status);
}

// ------------------------------------------------------------ dimension2 parts

void gco_put_value_format(GcoWriteStream& s, const dim2_value_format* format, int32_t* status) {
    // A null format writes nothing at all, not even zeros. That fits put_optional, which has then
    // already written 0 as the presence word and does not call this function.
    if (!gco_record_good(status) || !format) return;
    gco_record_int(s, format->value_show, status);
    gco_record_int(s, format->linear_precision, status);
    gco_record_int(s, format->toler_precision, status);
    gco_record_int(s, format->fraction_denominator, status);
    gco_record_char(s, format->angular_precision, status);
    gco_record_char(s, format->decimal_separator, status);
    gco_record_char(s, format->suppress_trailing_zeros, status);
    gco_record_char(s, format->tolerance_show, status);
    gco_record_int(s, format->tolerance_type, status);
    gco_record_int(s, format->tolerance_site, status);
    gco_record_field_str(s, format->units, sizeof format->units, status);
}

// An optional sub-record: its presence word, then the sub-record when present.
template <typename Record>
void put_optional(GcoWriteStream& s, const Record* record, void (*put)(GcoWriteStream&, const Record*, int32_t*),
                  int32_t* status) {
    // The word is written whether or not the record is there, since the reader depends on it to
    // decide if fields follow. put is called only with a record that exists.
    gco_record_int(s, record ? 1 : 0, status);
    if (record) put(s, record, status);
}

void gco_put_dim2_appearance(GcoWriteStream& s, const dim2_appearance* appearance, int32_t* status) {
    if (!gco_record_good(status) || !appearance) return;
    gco_record_int(s, appearance->standard, status);
    gco_record_int(s, appearance->dual_mode_display, status);
    gco_record_int(s, appearance->dual_mode_position, status);
    // The two formats have separate presence words, so either can be there without the other. The
    // presence of dual_value matters beyond this block: gco_put_dimension2 tests the same pointer
    // to decide whether dual tolerances are written with the values.
    put_optional(s, appearance->first_value, gco_put_value_format, status);
    put_optional(s, appearance->dual_value, gco_put_value_format, status);
    gco_record_int(s, appearance->presentation_type, status);
    gco_record_int(s, appearance->folded, status);
    gco_record_int(s, appearance->text_pos, status);
    gco_record_double(s, appearance->break_pos, status);
}

void gco_put_text_frame(GcoWriteStream& s, const dim2_frame* frame, int32_t* status) {
    if (!gco_record_good(status) || !frame) return;
    gco_record_int(s, frame->type, status);
    gco_record_double(s, frame->length, status);
    gco_record_double(s, frame->height, status);
    gco_record_double(s, frame->end_size, status);
    gco_record_int(s, frame->colour, status);
    gco_record_int(s, frame->int_colour, status);
    gco_record_int(s, frame->line_font, status);
    gco_record_int(s, frame->line_density, status);
    gco_record_double(s, frame->line_width, status);
    // The list of graphics makes the length of a frame variable, so whatever comes after it can be
    // found only by reading this count first.
    gco_record_int_list(s, frame->ngraphics, frame->graphics, status);
}

void gco_put_text_score(GcoWriteStream& s, const dim2_score* score, int32_t* status) {
    if (!gco_record_good(status) || !score) return;
    gco_record_int(s, score->type, status);
    gco_record_int(s, score->colour, status);
    gco_record_double(s, score->dist, status);
    gco_record_int(s, score->line_font, status);
    gco_record_int(s, score->line_density, status);
    gco_record_double(s, score->line_width, status);
    gco_record_int(s, score->graphics, status);
}

// The characters of a sub-text: 0 when there is no string, else 1, nchars and
// the characters. A line of font -2 holds UTF-8 bytes in its cells: its
// nchars bytes are written as one-byte fields (the cells hold 4 * nchars
// bytes, so none is read past), not nchars 32-bit codes.
void put_sub_text_string(GcoWriteStream& s, const dim2_string* string, int32_t font_id, int32_t* status) {
    gco_record_int(s, string ? 1 : 0, status);
    if (!string) return;
    // The font decides how the cells are read, so the caller has to pass the font of the same
    // line. For nchars 3, an ordinary font gives 1, 3 and three integers; font -2 gives 1, 3 and
    // three one-byte fields taken from the start of the cell memory.
    if (font_id != -2) {
        gco_record_int_list(s, string->nchars, string->chars, status);
        return;
    }
    // The byte form does not go through gco_record_int_list, so the check for a missing array or a
    // count of 0 or below is made here. It must come before the loop, which reads through the
    // pointer without testing it.
    const int32_t n = gco_record_count(string->nchars, string->chars);
    gco_record_int(s, n, status);
    const char* bytes = reinterpret_cast<const char*>(string->chars);
    for (int32_t i = 0; i < n && gco_record_good(status); ++i) gco_record_char(s, bytes[i], status);
}

void gco_put_sub_text(GcoWriteStream& s, const dim2_text_line* line, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dim2_text_line empty_line{};
    if (!line) line = &empty_line;
    gco_record_int(s, line->nline, status);
    // The characters come before the font number in the record, which is written only further down
    // with the other parameters. A reader cannot know at this point whether integers or one-byte
    // fields follow unless it looks ahead.
    put_sub_text_string(s, line->string, line->params.font_id, status);
    gco_record_int(s, line->origin_in_use, status);
    gco_record_double(s, line->origin.x, status);
    gco_record_double(s, line->origin.y, status);
    gco_record_double(s, line->radius, status);
    gco_record_double(s, line->params.height, status);
    gco_record_double(s, line->params.slant, status);
    gco_record_double(s, line->params.width, status);
    gco_record_double(s, line->params.line_spacing, status);
    gco_record_double(s, line->params.inter_char_spacing, status);
    gco_record_int(s, line->params.colour, status);
    gco_record_int(s, line->params.font_id, status);
    gco_record_field_str(s, line->params.font_name, sizeof line->params.font_name, status);
    gco_record_int(s, line->params.text_density, status);
    gco_record_double(s, line->params.text_width, status);
    put_optional(s, line->frame, gco_put_text_frame, status);
    put_optional(s, line->score, gco_put_text_score, status);
}

void gco_put_dim2_text(GcoWriteStream& s, const Gco_char_block2* block, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const Gco_char_block2 empty_block{};
    if (!block) block = &empty_block;
    gco_record_int(s, block->text_type, status);
    // Two different counts stand next to each other. nlines is a plain field, written as stored,
    // while the number of sub-texts that really follow is nstxt, which put_record_list corrects
    // and writes itself. Only the second one governs how much is read next.
    gco_record_int(s, block->nlines, status);
    put_record_list(s, block->nstxt, block->stxt, gco_put_sub_text, status);
    gco_record_point(s, block->origin.x, block->origin.y, block->origin.z, status);
    gco_record_char(s, block->params.justification, status);
    gco_record_char(s, block->params.vjustification, status);
    gco_record_char(s, block->params.horiz_just, status);
    gco_record_char(s, block->params.proportional, status);
    gco_record_char(s, block->params.mirror, status);
    gco_record_char(s, block->params.direction, status);
    gco_record_double(s, block->params.base_angle, status);
    gco_record_matrix(s, block->orient, status);
    gco_record_int(s, block->orientation_relative_to, status);
    gco_record_int(s, block->text_orientation, status);
    gco_record_double(s, block->text_to_dim_line_dist, status);
    // Frame and score can occur at two levels, around the whole block here and around a single
    // sub-text in gco_put_sub_text. Both levels use the same writers, so the layouts stay alike.
    put_optional(s, block->frame, gco_put_text_frame, status);
    put_optional(s, block->score, gco_put_text_score, status);
}

// A graphic element. A line's end is written y before x: the record's order.
void gco_put_graphic(GcoWriteStream& s, const dim2_graphic* graphic, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dim2_graphic empty_graphic{};
    if (!graphic) graphic = &empty_graphic;
    gco_record_int(s, graphic->type, status);
    gco_record_int(s, graphic->sub_type, status);
    const dim2_graphic_geometry& g = graphic->dim_graphics;
    // sub_type is already in the record and tells the reader how much geometry to expect: four
    // doubles for 0, five doubles for 1, one integer for 2, 3 or 4, and nothing for any other
    // value. The common fields from visible onwards follow in every case. A null graphic has
    // sub_type 0 and so writes four zero coordinates.
    switch (graphic->sub_type) {
    case 0:
        gco_record_double(s, g.dim_line.start.x, status);
        gco_record_double(s, g.dim_line.start.y, status);
        gco_record_double(s, g.dim_line.end.y, status);
        gco_record_double(s, g.dim_line.end.x, status);
        break;
    case 1:
        gco_record_double(s, g.dim_arc.origin.x, status);
        gco_record_double(s, g.dim_arc.origin.y, status);
        gco_record_double(s, g.dim_arc.radius, status);
        gco_record_double(s, g.dim_arc.start_angle, status);
        gco_record_double(s, g.dim_arc.end_angle, status);
        break;
    case 2: gco_record_int(s, g.dim_conic, status); break;
    case 3: gco_record_int(s, g.dim_pcurve, status); break;
    case 4: gco_record_int(s, g.dim_fsol, status); break;
    default: break;
    }
    gco_record_char(s, graphic->visible, status);
    gco_record_int(s, graphic->colour, status);
    gco_record_int(s, graphic->line_font, status);
    gco_record_int(s, graphic->line_density, status);
    gco_record_double(s, graphic->line_width, status);
    // Graphics and terminator symbols refer to each other by number, here and in the graphics list
    // of gco_put_term_symbol. This is why a missing entry in either list must still take up a
    // place.
    gco_record_int_list(s, graphic->nsymbols, graphic->term_symbols, status);
}

// A fixed run of fields with one counted list at the end. A null symbol is written as zeros and an
// empty list, which keeps the positions of the symbols after it.
void gco_put_term_symbol(GcoWriteStream& s, const dim2_term_symbol* symbol, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dim2_term_symbol empty_symbol{};
    if (!symbol) symbol = &empty_symbol;
    gco_record_int(s, symbol->type, status);
    gco_record_int(s, symbol->sub_type, status);
    gco_record_int(s, symbol->assoc_graphics, status);
    gco_record_int(s, symbol->location, status);
    gco_record_char(s, symbol->visible, status);
    gco_record_double(s, symbol->length, status);
    gco_record_double(s, symbol->diam, status);
    gco_record_double(s, symbol->angle, status);
    gco_record_int(s, symbol->symbol_in, status);
    gco_record_int(s, symbol->colour, status);
    gco_record_int(s, symbol->int_colour, status);
    gco_record_int(s, symbol->line_font, status);
    gco_record_int(s, symbol->line_density, status);
    gco_record_double(s, symbol->line_width, status);
    gco_record_double(s, symbol->position.x, status);
    gco_record_double(s, symbol->position.y, status);
    gco_record_int_list(s, symbol->ngraphics, symbol->graphics, status);
}

}  // namespace

// ------------------------------------------------------------ records

void gco_put_text(GcoWriteStream& s, const Gco_char_block* text, int32_t* status) {
    if (!gco_record_good(status)) return;
    gco_record_int(s, kTextVersion, status);
    gco_put_text_body(s, text, status);
}

void gco_put_dimension(GcoWriteStream& s, const gco_dimension* dimension, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const gco_dimension empty_dimension{};
    const gco_dimension* d = dimension ? dimension : &empty_dimension;
    gco_record_int(s, kDimensionVersion, status);
    gco_record_int(s, d->dim_type, status);
    gco_record_int(s, d->sub_type, status);
    put_dimension_appearance(s, d->appearance, status);
    gco_record_int(s, d->picture_number, status);
    // Only the sign is checked here, not the arrays, so gco_record_count would be the wrong
    // helper: one missing value array must not reduce the count that the other arrays and the text
    // slots share. With nvals 2 and no upper tolerances, the count stays 2 and two zeros stand in
    // for them.
    const int32_t nvals = d->nvals > 0 ? d->nvals : 0;
    gco_record_int(s, nvals, status);
    gco_record_double(s, d->value_factor, status);
    // The values are written array by array: all values, then all upper tolerances, then all lower
    // ones. For nvals 2 that makes six doubles. gco_put_dimension2 groups them by value instead
    // and puts the lower tolerance before the upper.
    for (const double* values : {d->value, d->upper_tol_value, d->lower_tol_value})
        for (int32_t i = 0; i < nvals && gco_record_good(status); ++i) gco_record_double(s, value_at(values, i), status);
    // Each value has four text slots in each of the five lists below, so nvals 2 gives 8 slots per
    // list and 40 in total. The product is formed in 64 bits because an nvals of 600000000 gives
    // 2400000000, which does not fit in an int32_t.
    const int64_t entries = 4 * static_cast<int64_t>(nvals);
    for (Gco_char_block* const* texts : {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix, d->suffix})
        put_text_slots(s, texts, entries, status);
    // The free texts do not depend on nvals. Their number is a constant, so these slots are
    // written even for a dimension without values.
    put_text_slots(s, d->text, GCO_DIMENSION_FREE_TEXTS, status);
    gco_record_double(s, d->dim_angle, status);
    gco_record_double(s, d->proj_angle, status);
    gco_record_char(s, d->associative, status);
    put_record_list(s, d->ndimline, d->dimline, gco_put_dim_line, status);
    put_record_list(s, d->nextline, d->extline, gco_put_dim_line, status);
    put_record_list(s, d->ndimarc, d->dimarc, gco_put_dim_arc, status);
    put_record_list(s, d->ndatum, d->datum, gco_put_datum, status);
}

void gco_put_dimension2(GcoWriteStream& s, const dimension2* dimension, int32_t* status) {
    if (!gco_record_good(status)) return;
    static const dimension2 empty_dimension2{};
    const dimension2* d = dimension ? dimension : &empty_dimension2;
    gco_record_int(s, kDimension2Version, status);
    gco_record_int(s, d->dim_type, status);
    gco_record_int(s, d->sub_type, status);
    put_optional(s, d->appearance, gco_put_dim2_appearance, status);
    gco_record_int(s, d->picture_number, status);
    const int32_t nvals = d->nvals > 0 ? d->nvals : 0;
    gco_record_int(s, nvals, status);
    gco_record_double(s, d->value_factor, status);
    // Both pointers are tested because the appearance itself may be absent. The reader can reach
    // the same decision from the presence words written with the appearance, so no extra flag goes
    // into the record.
    const bool dual = d->appearance && d->appearance->dual_value;
    // Each value is followed by its own tolerances: three doubles per value, or five with a dual
    // format. For nvals 2 that is 6 or 10 doubles. A missing array contributes zeros through
    // value_at, so the number per value does not vary within a record.
    for (int32_t i = 0; i < nvals && gco_record_good(status); ++i) {
        gco_record_double(s, value_at(d->value, i), status);
        gco_record_double(s, value_at(d->lower_tol_value, i), status);
        gco_record_double(s, value_at(d->upper_tol_value, i), status);
        if (dual) {
            gco_record_double(s, value_at(d->dual_lower_tol_value, i), status);
            gco_record_double(s, value_at(d->dual_upper_tol_value, i), status);
        }
    }
    put_record_list(s, d->ntext, d->text, gco_put_dim2_text, status);
    gco_record_double(s, d->dim_angle, status);
    gco_record_double(s, d->proj_angle, status);
    gco_record_char(s, d->associative, status);
    put_record_list(s, d->ngraphics, d->graphics, gco_put_graphic, status);
    put_record_list(s, d->nsymbols, d->term_symbols, gco_put_term_symbol, status);
    put_record_list(s, d->ndatum, d->datum, gco_put_datum, status);
}

void gco_put_xhatch(GcoWriteStream& s, const gco_xhatch* xhatch, int32_t* status) {
    if (!gco_record_good(status)) return;
    // The values are spelled out because an absent hatch is not all zero: its type has to be 38
    // and the value after it is -1. The order must match the member order of gco_xhatch.
    static const gco_xhatch empty_xhatch{kXhatchType, -1, 0, nullptr, 0, nullptr, 0, nullptr, 0.0, 0.0, 0.0, 0, nullptr};
    const gco_xhatch* x = xhatch ? xhatch : &empty_xhatch;
    gco_record_int(s, kXhatchVersion, status);
    gco_record_int(s, x->type, status);
    gco_record_int(s, x->hatch_type, status);
    // nbnds and ngraphics are independent counts. The first list holds one integer per boundary,
    // and the graphics themselves follow in a list of their own, in the same form as those of a
    // dimension2.
    gco_record_int_list(s, x->nbnds, x->nbnd_graphics, status);
    put_record_list(s, x->ngraphics, x->graphics, gco_put_graphic, status);
    gco_record_int_list(s, x->nents, x->ent_list, status);
    gco_record_double(s, x->angle, status);
    gco_record_double(s, x->offset, status);
    gco_record_double(s, x->tolerance, status);
    const int32_t nlines = gco_record_count(x->nlines, x->lines);
    gco_record_int(s, nlines, status);
    static const xhatch_line empty_line{};
    for (int32_t i = 0; i < nlines && gco_record_good(status); ++i) {
        // The entries are pointers and may be null, in which case four zeros are written and the
        // later lines keep their positions. Unlike a line in gco_put_graphic, both ends are
        // written x before y.
        const xhatch_line& line = x->lines[i] ? *x->lines[i] : empty_line;
        gco_record_double(s, line.start.x, status);
        gco_record_double(s, line.start.y, status);
        gco_record_double(s, line.end.x, status);
        gco_record_double(s, line.end.y, status);
    }
}
