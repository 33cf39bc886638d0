// Text and dimension objects: text creation by code and copy, free and dumps
// of both.
#include "gco/objects/dimensions_texts.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

namespace {

// Texts start as zeroed records from create_text; copy_text passes the scalar fields through its
// code 500 and then attaches newly allocated lines and the source orientation. Release runs
// through free_text, both for a text on its own and for the texts a dimension holds, so
// free_dimension walks its arrays and then drops its own record. The dumps follow the same
// nesting: print_dimension hands its texts to print_text_object and its line records to
// print_lines. No state is kept between calls, so the counts stored in an object must agree with
// its arrays before it is copied, freed or dumped.
constexpr int max_dump_records = 20;   // lines, arcs and datums listed per array in a dimension dump

// Gives a new text an orientation that leaves coordinates as they are. create_text calls it for
// codes -1 and 500; code 0 keeps the zero matrix of the cleared record.
void set_identity(double matrix[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
}

// Entries of a value-text array: 4 * nvals, 0 for no values.
int64_t value_text_entries(int32_t nvals) { return nvals > 0 ? 4 * static_cast<int64_t>(nvals) : 0; }

// Releases the code array of each line and then the line array, and leaves the record itself to
// free_text. The inner arrays go first because they can be reached only through string. nlines may
// be positive while string is null, as it is straight after create_text with code 500, so the loop
// runs only behind the null test.
void free_text_lines(Gco_char_block* text) {
    if (text->string) {
        for (int32_t i = 0; i < text->nlines; ++i) std::free(text->string[i].gco_chars);
    }
    // free accepts null, so a text without lines needs no branch. Clearing the pointer afterwards
    // keeps a second call from releasing the same array again.
    std::free(text->string);
    text->string = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- text

Gco_char_block* create_text(int code, ...) {
    // The cases below rely on zeroed memory: whatever they do not assign stays 0, null or NUL,
    // such as slant and font_id under code -1 and the line array under code 500.
    auto text = static_cast<Gco_char_block*>(gco_calloc(1, sizeof(Gco_char_block)));
    if (!text) {
        gco_error(GCO_ERR_NO_MEMORY, "create_text");
        return nullptr;
    }
    text->type = GCO_TEXT;
    // The type is already set here, so an unknown code still hands back a text that free_text
    // accepts, and the caller owns it although an error was reported. Null comes back only for a
    // failed allocation or a negative line count.
    switch (code) {
        case 0:
            break;
        case -1:
            text->params.justification = 'l';
            text->params.vjustification = 'b';
            text->params.mirror = 'n';
            text->params.height = 4.0;
            text->params.thickness = 1.0;
            text->params.width = 2.5;
            text->params.line_spacing = 1.5;
            set_identity(text->orient);
            break;
        case 500: {
            // An ellipsis carries no type information, so the arguments must arrive in exactly
            // this order, int for whole numbers and characters and double for measures. A height
            // passed as 4 instead of 4.0 is undefined behaviour, because it would be read as a
            // double.
            va_list args;
            va_start(args, code);
            int nlines = va_arg(args, int);
            text->origin.x = va_arg(args, double);
            text->origin.y = va_arg(args, double);
            text->origin.z = va_arg(args, double);
            // A char passed through an ellipsis is promoted to int, so it has to be read as int
            // and narrowed back.
            text->params.justification = static_cast<char>(va_arg(args, int));
            text->params.vjustification = static_cast<char>(va_arg(args, int));
            text->params.proportional = static_cast<char>(va_arg(args, int));
            text->params.mirror = static_cast<char>(va_arg(args, int));
            text->params.height = va_arg(args, double);
            text->params.thickness = va_arg(args, double);
            text->params.slant = va_arg(args, double);
            text->params.width = va_arg(args, double);
            text->params.base_angle = va_arg(args, double);
            text->params.line_spacing = va_arg(args, double);
            text->params.inter_char_spacing = va_arg(args, double);
            text->font_id = va_arg(args, int);
            const char* font_name = va_arg(args, const char*);
            va_end(args);
            // Tested only after va_end, so the argument list is closed on the failing path too.
            // Zero is accepted and makes a text without lines. Nothing else has been allocated
            // yet, so a plain free releases the whole record.
            if (nlines < 0) {
                std::free(text);
                gco_error(GCO_ERR_BAD_CREATE, "create_text");
                return nullptr;
            }
            text->nlines = nlines;
            set_identity(text->orient);
            if (font_name) {
                // A longer name is cut so that it fits with its NUL.
                size_t length = strnlen(font_name, sizeof text->font_name - 1);
                // For a name of 25 characters length is 19, so bytes 0 to 18 are copied and the
                // NUL goes to index 19, the last byte of the field.
                std::memcpy(text->font_name, font_name, length);
                text->font_name[length] = '\0';
            }
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_text");
            break;
    }
    return text;
}

// Works in three steps: create_text takes the scalar fields, the loop duplicates the lines, and
// the orientation goes over last. The source is only read, and the caller releases the result with
// free_text.
Gco_char_block* copy_text(Gco_char_block** holder) {
    if (check_gco_pointer(GCO_TEXT, holder) != 0 || (*holder)->type != GCO_TEXT) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_text");
        return nullptr;
    }
    const Gco_char_block* s = *holder;
    // A source without its line array copies as a text of no lines.
    int nlines = (s->string && s->nlines > 0) ? s->nlines : 0;
    // The order and types here must mirror the va_arg reads of code 500 in create_text. The
    // compiler cannot compare the two sides, so a new field has to be added to both together.
    Gco_char_block* copy = create_text(500, nlines, s->origin.x, s->origin.y, s->origin.z,
                                       static_cast<int>(s->params.justification),
                                       static_cast<int>(s->params.vjustification),
                                       static_cast<int>(s->params.proportional), static_cast<int>(s->params.mirror),
                                       s->params.height, s->params.thickness, s->params.slant, s->params.width,
                                       s->params.base_angle, s->params.line_spacing, s->params.inter_char_spacing,
                                       static_cast<int>(s->font_id), s->font_name);
    if (check_gco_pointer(GCO_TEXT, &copy) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_text");
        return nullptr;
    }
    if (nlines > 0) {
        copy->string = static_cast<gco_text_string*>(gco_calloc(static_cast<size_t>(nlines), sizeof(gco_text_string)));
        bool ok = copy->string != nullptr;
        for (int i = 0; ok && i < nlines; ++i) {
            const gco_text_string& line = s->string[i];
            // An empty source line keeps its slot as nchars 0 with a null array, so the lines
            // after it stay at the same index.
            if (line.nchars <= 0 || !line.gco_chars) continue;
            copy->string[i].gco_chars =
                static_cast<int32_t*>(gco_calloc(static_cast<size_t>(line.nchars), sizeof(int32_t)));
            if (!copy->string[i].gco_chars) {
                ok = false;
                break;
            }
            // Set only once the array exists, so no line of the copy claims codes it does not
            // hold.
            copy->string[i].nchars = line.nchars;
            std::memcpy(copy->string[i].gco_chars, line.gco_chars, static_cast<size_t>(line.nchars) * sizeof(int32_t));
        }
        if (!ok) {
            free_text(&copy);
            gco_error(GCO_ERR_NO_MEMORY, "copy_text");
            return nullptr;
        }
    }
    // Code 500 wrote the identity matrix, so the source orientation has to be put over it
    // afterwards; without this step a rotated text would be copied as unrotated.
    std::memcpy(copy->orient, s->orient, sizeof copy->orient);
    return copy;
}

// Works on the caller's own pointer, so a repeated call through the same holder returns at the
// first test. copy_text uses it to undo a partial copy, and free_text_array uses it for the texts
// of a dimension.
void free_text(Gco_char_block** holder) {
    if (!holder || !*holder || (*holder)->type != GCO_TEXT) return;
    free_text_lines(*holder);
    std::free(*holder);
    *holder = nullptr;
}

void print_text_object(const Gco_char_block* text) {
    if (!text) return;
    log_info("----------- GCO TEXT OBJECT STRUCTURE -----------\n");
    log_info("<int>\t rd->nlines = %d\n", static_cast<int>(text->nlines));
    if (text->string) {
        for (int32_t i = 0; i < text->nlines; ++i) {
            const gco_text_string& line = text->string[i];
            log_info("<int>         rd->string[%d].nchars = %d\n", static_cast<int>(i), static_cast<int>(line.nchars));
            if (!line.gco_chars) continue;
            for (int32_t j = 0; j < line.nchars; ++j) {
                int code = line.gco_chars[j];
                // Only the printable ASCII range is shown as a character as well: 65 prints as 65
                // 'A', while 10 or 200 prints as the number alone, which keeps control codes out
                // of the log.
                if (code >= 32 && code <= 126)
                    log_info("<int>         rd->string[%d].gco_chars[%d] = %d '%c'\n", static_cast<int>(i),
                             static_cast<int>(j), code, static_cast<char>(code));
                else
                    log_info("<int>         rd->string[%d].gco_chars[%d] = %d\n", static_cast<int>(i),
                             static_cast<int>(j), code);
            }
        }
    }
    log_info("<double> rd->origin.x = %f\n", text->origin.x);
    log_info("<double> rd->origin.y = %f\n", text->origin.y);
    log_info("<double> rd->origin.z = %f\n", text->origin.z);
    const gco_text_params& p = text->params;
    log_info("<char>\t rd->params.justification = '%c'\n", p.justification);
    log_info("<char>\t rd->params.vjustification = '%c'\n", p.vjustification);
    log_info("<char>\t rd->params.proportional = '%c'\n", p.proportional);
    log_info("<char>\t rd->params.mirror = '%c'\n", p.mirror);
    log_info("<double> rd->params.height = %f\n", p.height);
    log_info("<double> rd->params.thickness = %f\n", p.thickness);
    log_info("<double> rd->params.slant = %f\n", p.slant);
    log_info("<double> rd->params.width = %f\n", p.width);
    log_info("<double> rd->params.base_angle = %f\n", p.base_angle);
    log_info("<double> rd->params.line_spacing = %f\n", p.line_spacing);
    log_info("<double> rd->params.inter_char_spacing = %f\n", p.inter_char_spacing);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) log_info("<double> rd->orient[%d][%d] = %f\n", r, c, text->orient[r][c]);
    log_info("<int>\t rd->font_id = %d\n", static_cast<int>(text->font_id));
    // The precision limits the read to the 20 bytes of the field, so a name filled in without a
    // NUL prints 20 characters and does not run on into the memory behind it.
    log_info("<char*>\t rd->font_name= '%.*s'\n", static_cast<int>(strnlen(text->font_name, sizeof text->font_name)),
             text->font_name);
    log_info("---------------------- END ---------------------------\n");
}

// ---------------------------------------------------------------- dimension

namespace {

// Frees the texts of a value-text array (entries up to 4 * nvals) and the array.
void free_text_array(Gco_char_block** array, int64_t entries) {
    if (!array) return;
    // Walks the full length and skips nulls, where print_text_array stops at the first one, so a
    // text behind a gap is still released. With nvals 2 the value arrays are read up to index 7
    // and must have that many entries, set or null.
    for (int64_t i = 0; i < entries; ++i) {
        if (array[i]) free_text(&array[i]);
    }
    std::free(array);
}

// Serves the line, arc and datum arrays. The records go through a plain free, so a record type
// with memory of its own would need that released first. A count of 0 or less frees just the
// pointer array.
template <typename T>
void free_record_array(T** array, int32_t count) {
    if (!array) return;
    for (int32_t i = 0; i < count; ++i) std::free(array[i]);
    std::free(array);
}

// The texts of one array up to its first null entry or entries entries.
void print_text_array(const char* field, Gco_char_block* const* array, int64_t entries) {
    if (!array) return;
    // The bound is tested before the entry is read, so a full array without a closing null ends at
    // entries; for the free texts that is after index 9.
    for (int64_t i = 0; i < entries && array[i]; ++i) {
        log_info("<Gco_char_block>  rd->%s[%d] ====> \n", field, static_cast<int>(i));
        print_text_object(array[i]);
    }
}

void print_lines(const char* field, dimension_line* const* lines, int32_t count) {
    if (!lines) return;
    // A null record is skipped and does not end the list, but its index counts toward the cap:
    // with 25 lines, indexes 0 to 19 are looked at and the last five are left out.
    for (int32_t i = 0; i < count && i < max_dump_records; ++i) {
        const dimension_line* l = lines[i];
        if (!l) continue;
        int k = static_cast<int>(i);
        log_info("<char>\t rd->%s[%d]->visible = '%c'\n", field, k, l->visible);
        log_info("<char>\t rd->%s[%d]->start_arrow = '%c'\n", field, k, l->start_arrow);
        log_info("<char>\t rd->%s[%d]->end_arrow = '%c'\n", field, k, l->end_arrow);
        log_info("<double> rd->%s[%d]->start.x = %f\n", field, k, l->start.x);
        log_info("<double> rd->%s[%d]->start.y = %f\n", field, k, l->start.y);
        log_info("<double> rd->%s[%d]->end.x = %f\n", field, k, l->end.x);
        log_info("<double> rd->%s[%d]->end.y = %f\n", field, k, l->end.y);
    }
}

// A fixed-size character field, up to its first NUL or its size.
void print_mode(const char* field, const char* text, size_t size) {
    // The size is an argument because an array passed as a pointer loses it; the callers give
    // sizeof of the field itself.
    log_info("<char*>\t rd->appearance->%s = '%.*s'\n", field, static_cast<int>(strnlen(text, size)), text);
}

// Expects a record that is not null; print_dimension makes that test before the call.
void print_dimension_appearance(const dimension_appearance* a) {
    log_info("<int>\t rd->appearance->standard = %d\n", static_cast<int>(a->standard));
    log_info("<char>\t rd->appearance->value_show = '%c'\n", a->value_show);
    log_info("<char>\t rd->appearance->prefix_show = '%c'\n", a->prefix_show);
    log_info("<char>\t rd->appearance->suffix_show = '%c'\n", a->suffix_show);
    log_info("<char>\t rd->appearance->text_show = '%c'\n", a->text_show);
    log_info("<int>\t rd->appearance->linear_precision = %d\n", static_cast<int>(a->linear_precision));
    log_info("<int>\t rd->appearance->toler_precision = %d\n", static_cast<int>(a->toler_precision));
    log_info("<char>\t rd->appearance->angular_precision = '%c'\n", a->angular_precision);
    log_info("<char>\t rd->appearance->decimal_separator = '%c'\n", a->decimal_separator);
    log_info("<char>\t rd->appearance->tolerance_show = '%c'\n", a->tolerance_show);
    print_mode("tolerance_type", a->tolerance_type, sizeof a->tolerance_type);
    log_info("<char>\t rd->appearance->dual_mode = '%c'\n", a->dual_mode);
    print_mode("first_mode", a->first_mode, sizeof a->first_mode);
    print_mode("second_mode", a->second_mode, sizeof a->second_mode);
    log_info("<int>\t rd->appearance->arrow_type = %d\n", static_cast<int>(a->arrow_type));
    log_info("<char>\t rd->appearance->arrows_in = '%c'\n", a->arrows_in);
    log_info("<double> rd->appearance->arrow_diam = %f\n", a->arrow_diam);
    log_info("<double> rd->appearance->arrow_length = %f\n", a->arrow_length);
}

}  // namespace

void free_dimension(gco_dimension** holder) {
    if (!holder || !*holder || (*holder)->type != GCO_DIMENSION) return;
    gco_dimension* d = *holder;
    std::free(d->value);
    std::free(d->lower_tol_value);
    std::free(d->upper_tol_value);
    // Shared by the five text arrays that go with the values, so these must be allocated with the
    // same length: nvals 3 means 12 entries in each. It has to be taken before the record is
    // freed.
    const int64_t entries = value_text_entries(d->nvals);
    free_text_array(d->value_text, entries);
    free_text_array(d->upper_tol_text, entries);
    free_text_array(d->lower_tol_text, entries);
    free_text_array(d->prefix, entries);
    free_text_array(d->suffix, entries);
    // The free texts have a fixed length of 10 that does not depend on nvals, so they are released
    // for a dimension without values too.
    free_text_array(d->text, GCO_DIMENSION_FREE_TEXTS);
    free_record_array(d->dimline, d->ndimline);
    free_record_array(d->extline, d->nextline);
    free_record_array(d->dimarc, d->ndimarc);
    free_record_array(d->datum, d->ndatum);
    std::free(d->appearance);
    // The record goes last because the pointers and counts used above are read from it.
    std::free(d);
    *holder = nullptr;
}

// Counts are written whether or not their arrays exist, so a missing array shows up as a count
// with no records behind it. Each listed text brings its own header and end lines into the
// dimension's dump.
void print_dimension(const gco_dimension* d) {
    if (!d) return;
    log_info("----------- GCO DIMENSION OBJECT STRUCTURE -----------\n");
    log_info("<int>\t rd->dim_type = %d\n", static_cast<int>(d->dim_type));
    log_info("<int>\t rd->sub_type = %d\n", static_cast<int>(d->sub_type));
    if (d->appearance) print_dimension_appearance(d->appearance);
    log_info("<int>\t rd->picture_number = %d\n", static_cast<int>(d->picture_number));
    log_info("<double> rd->value_factor= %f\n", d->value_factor);
    log_info("<int>\t rd->nvals = %d\n", static_cast<int>(d->nvals));
    // This loop has no cap. The three arrays are tested one by one, so a dimension can hold values
    // without tolerances.
    for (int32_t i = 0; i < d->nvals; ++i) {
        int k = static_cast<int>(i);
        if (d->value) log_info("<double> rd->value[%d] = %f\n", k, d->value[i]);
        if (d->lower_tol_value) log_info("<double> rd->lower_tol_value[%d] = %f\n", k, d->lower_tol_value[i]);
        if (d->upper_tol_value) log_info("<double> rd->upper_tol_value[%d] = %f\n", k, d->upper_tol_value[i]);
    }
    const int64_t entries = value_text_entries(d->nvals);
    print_text_array("value_text", d->value_text, entries);
    print_text_array("upper_tol_text", d->upper_tol_text, entries);
    print_text_array("lower_tol_text", d->lower_tol_text, entries);
    print_text_array("prefix", d->prefix, entries);
    print_text_array("suffix", d->suffix, entries);
    print_text_array("text", d->text, GCO_DIMENSION_FREE_TEXTS);
    log_info("<double> rd->dim_angle = %f\n", d->dim_angle);
    log_info("<double> rd->proj_angle = %f\n", d->proj_angle);
    log_info("<char>\t rd->associative = '%c'\n", d->associative);
    log_info("<int>\t rd->ndimline = %d\n", static_cast<int>(d->ndimline));
    print_lines("dimline", d->dimline, d->ndimline);
    log_info("<int>\t rd->nextline = %d\n", static_cast<int>(d->nextline));
    print_lines("extline", d->extline, d->nextline);
    log_info("<int>\t rd->ndimarc = %d\n", static_cast<int>(d->ndimarc));
    if (d->dimarc) {
        for (int32_t i = 0; i < d->ndimarc && i < max_dump_records; ++i) {
            const dimension_arc* a = d->dimarc[i];
            if (!a) continue;
            int k = static_cast<int>(i);
            log_info("<double> rd->dimarc[%d]->origin.x = %f\n", k, a->origin.x);
            log_info("<double> rd->dimarc[%d]->origin.y = %f\n", k, a->origin.y);
            log_info("<double> rd->dimarc[%d]->radius = %f\n", k, a->radius);
            log_info("<double> rd->dimarc[%d]->start_angle = %f\n", k, a->start_angle);
            log_info("<double> rd->dimarc[%d]->end_angle = %f\n", k, a->end_angle);
        }
    }
    log_info("<int>\t rd->ndatum = %d\n", static_cast<int>(d->ndatum));
    if (d->datum) {
        for (int32_t i = 0; i < d->ndatum && i < max_dump_records; ++i) {
            const dim2_datum* t = d->datum[i];
            if (!t) continue;
            int k = static_cast<int>(i);
            log_info("<int>\t rd->datum[%d]->he_id = %d\n", k, static_cast<int>(t->he_id));
            log_info("<int>\t rd->datum[%d]->picture = %d\n", k, static_cast<int>(t->picture));
            log_info("<int>\t rd->datum[%d]->type = %d\n", k, static_cast<int>(t->type));
            log_info("<int>\t rd->datum[%d]->dim_point = %d\n", k, static_cast<int>(t->dim_point));
        }
    }
    log_info("---------------------- END ---------------------------\n");
}
