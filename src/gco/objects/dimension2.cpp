// Dimension2 annotations: creation by code, deep copy of the whole tree, free,
// dumps and the colour change.
//
// Sections: name tables; creation; copy; free; dump of the main record; dump of
// text blocks; colour.
#include "gco/objects/dimension2.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

namespace {

// ---------------------------------------------------------------- name tables
//
// A null entry marks a value without a name: its line shows the number alone.

struct NameTable {
    const char* const* names;   // names of the values first, first + 1, ...
    int count;                  // number of names
    int first;                  // value of names[0]
};

template <int N>
constexpr NameTable table(const char* const (&names)[N], int first = 0) {
    return NameTable{names, N, first};
}

// Name of value; "unknown" outside the table, null for a value without a name.
const char* name_in(const NameTable& t, int value) {
    int64_t index = static_cast<int64_t>(value) - t.first;
    return (index >= 0 && index < t.count) ? t.names[index] : "unknown";
}

const char* const dim_type_names[] = {
    "undefined", "linear", "radius / diameter", "angular", "arc length", "folded", "slope", "chamfer", "thickness",
    "ordinate", "text", "gdt", "datum feature", "datum target", "balloon", "roughness", "weld", "assorted parts",
    "pattern", "centre line", "bolt circle", "point", "arrow", "section line", "rendered text/sym", "rendered dim",
    "splice", "weld line", "noa", "locator_designator", "symbol", "CuttingPlaneSymbol", "restricted area"};
const char* const linear_sub_names[] = {"horizontal",    "vertical", "pnt to pnt", "variable axis",
                                        "parallel / length (1 datum)", "perpendicular / distance (2 datums)"};
const char* const radius_sub_names[] = {
    "Radial outer",  "Diameter outer",   "Radial inner",        "Diameter inner",   "Diameter Hole",
    "Diameter Concentric circles", "Diameter Cylinder", "Diameter Tangential", "Diameter Cone", "Diameter Edge",
    "Radius Hole",   "Radius Concentric circles", "Radius Cylinder", "Radius Tangential", "Radius Edge"};
const char* const slope_sub_names[] = {"slope", "conical"};
const char* const chamfer_sub_names[] = {"C1 type (distance)", "2 X 4 type (distance / distance)",
                                         "2 X 45* type (distance / angle)", "45* X 2 type (angle / distance)"};
const char* const ordinate_sub_names[] = {"horizontal", "vertical", "origin"};
const char* const datum_feature_sub_names[] = {"iso", "ansi"};
const char* const pattern_sub_names[] = {"cross hatching", "area fill", "solid fill"};
const char* const centre_line_sub_names[] = {"centre line", "linear",   "full circle",
                                             "part circle", "cylinder", "symmetrical"};
const char* const bolt_circle_sub_names[] = {"full circle", "part circle"};
const char* const point_sub_names[] = {nullptr, "intersection point", "target point", "offset centre point",
                                       "draft point"};

const char* const standard_names[] = {"ISO  (International Standard)", "JIS  (Japanese Standard)",
                                      "ANSI (American Standard)",      "     (Structural Standard)", "DIN", "ASME"};
const char* const dual_display_names[] = {"Do not display", "Display dual dimensions", "Bracket secondary",
                                          "Primary / secondary"};
const char* const dual_position_names[] = {"Do not display", "Below", "Above", "After", "Before"};
const char* const value_show_names[] = {nullptr, "Decimal", "2/3 fraction", "3/4 fraction", "fraction"};
const char* const tolerance_type_names[] = {"Unknown",        "(-LIM +LIM)",     "(+LIM -LIM)",    "(+LIM / -LIM)",
                                            "(-LIM / +LIM)",  "(+-TOL)",         "(+TOL / -TOL)",  "(+TOL / -.000)",
                                            "(+.000 / -TOL)", "Basic",           "Ref"};
const char* const tolerance_site_names[] = {nullptr, "Below", "After", "Above"};
const char* const presentation_names[] = {"single value", "chained", "stacked", "cumulative"};
const char* const folded_names[] = {"none", "Parallel", "Converging"};
const char* const text_pos_names[] = {"AB", "CD"};
const char* const graphic_type_names[] = {"unknown",  "dimension",    "extension", "leader", "symbol",
                                          "frame",    "score",        "separator", "dual bracket",
                                          "basic tol", "iso",         "added",     "render", "render txt"};
const char* const graphic_sub_names[] = {"line", "arc", "conic", "pcurve", "fsol"};
const char* const font_names[] = {"undefined", "solid",       "dashed",        "phantom", "centre line",
                                  "dotted",    "long dashed", "dotted dashed", "break"};
const char* const density_names[] = {"Specified", "Normal", "Heavy", "Thin"};
const char* const terminator_names[] = {"Undefined", "None", "Arrow", "Cross", "Dot",
                                        "Circle",    "Triangle", "X", "/"};
const char* const weld_names[] = {"None",
                                  "Groove - V",
                                  "Groove - Bevel",
                                  "Groove - U",
                                  "Groove - J",
                                  "Groove - Flare V (Edge)",
                                  "Groove - Flare Bevel (Corner)",
                                  "Groove - V (Broad Root Face)",
                                  "Groove - Bevel (Broad Root Face)",
                                  "Groove - Square",
                                  "Other  - Fillet",
                                  "Other  - Plug or Slot",
                                  "Other  - Spot",
                                  "Other  - Seam",
                                  "Other  - Backing (Sealing)",
                                  "Other  - Melt-Through",
                                  "Other  - Flange (Edge)",
                                  "Other  - Flange (Corner)",
                                  "Other  - Surfacing",
                                  "On Line - Spot",
                                  "On Line - Seam ",
                                  "On Line - Stud",
                                  "Other  - Scarf",
                                  "Other  - Stud",
                                  "Combination - V + Fillet",
                                  "Combination - Bevel + Fillet"};
const char* const weld_sub_names[] = {nullptr, "above", "below"};
const char* const terminator_sub_names[] = {"None", "Open", "Closed / Empty", "Filled", "Clipped", "Cross in circle"};
const char* const location_names[] = {"Undefined", "Start", "End"};
const char* const symbol_in_names[] = {"in", "out"};
const char* const datum_type_names[] = {nullptr, "tangent point", "point", "line",   nullptr,
                                        "arc",   "conic",         "spline", "edge", "face"};
const char* const dim_point_names[] = {"All vertices", "End 1", "End 2"};
const char* const text_type_names[] = {
    "Simple",        "Dimension value",      "Upper tolerance",      "Lower tolerance",     "Prefix",
    "Suffix",        "Before",               "After",                "Insert",              "Above",
    "Below",         "Fake",                 "Dual Dimension value", "Dual Upper tolerance", "Dual Lower tolerance",
    "Dual Suffix",   "Dual Before",          "Dual After",           "Dual Insert",         "Dual Above",
    "Dual Below",    "Dual Fake",            "Upper Limit",          "Lower Limit",         "Dual Upper Limit",
    "Dual Lower Limit", "Dual Prefix"};
const char* const origin_in_use_names[] = {"relative", "absolute", "upper", "lower"};
const char* const frame_type_names[] = {
    "Use graphics",  "Rectangular",   "Pointed front", "Pointed both",   "Pointed back",  "Round front",
    "Round both",    "Round back",    "Circle",        "Triangle up",    "Triangle down", "Triangle left",
    "Triangle right", "Square",       "Rhombus",       "Hexagon",        "Split Circle",  "Split Square",
    "Split Hexagon", "Qtr circle",    "Qtr square",    "Rectangular Composite"};
const char* const score_type_names[] = {"Undefined", "Under", "Through"};
const char* const relative_to_names[] = {nullptr, "View", "Screen", "Dim line"};
const char* const text_orientation_names[] = {nullptr, "Horizontal / Aligned", "Vertical / Perpendicular",
                                              "By angle"};

// Name of a sub type within its kind's row.
const char* sub_type_name(int dim_type, int sub_type) {
    if (sub_type == 99) return "Rendered";
    if (sub_type == -1) return dim_type == -1 ? "Undefined" : "undefined";
    switch (dim_type) {
        case 0: return name_in(table(linear_sub_names), sub_type);
        case 1: return name_in(table(radius_sub_names), sub_type);
        case 5: return name_in(table(slope_sub_names), sub_type);
        case 6: return name_in(table(chamfer_sub_names), sub_type);
        case 8: return name_in(table(ordinate_sub_names), sub_type);
        case 11: return name_in(table(datum_feature_sub_names), sub_type);
        case 17: return name_in(table(pattern_sub_names), sub_type);
        case 18: return name_in(table(centre_line_sub_names), sub_type);
        case 19: return name_in(table(bolt_circle_sub_names), sub_type);
        case 20: return name_in(table(point_sub_names), sub_type);
        default: return "unknown";
    }
}

// ---------------------------------------------------------------- dump lines
//
// Each line: a type tag padded to nine characters, "rd->", the field path,
// " = " and the value; a coded value adds a blank and its name.

void int_line(const std::string& path, int value) { log_info("<int>    rd->%s = %d\n", path.c_str(), value); }

void coded_line(const std::string& path, int value, const char* name) {
    if (name)
        log_info("<int>    rd->%s = %d %s\n", path.c_str(), value, name);
    else
        log_info("<int>    rd->%s = %d\n", path.c_str(), value);
}

void double_line(const std::string& path, double value) {
    log_info("<double> rd->%s = %f\n", path.c_str(), value);
}

void char_line(const std::string& path, char value) { log_info("<char>   rd->%s = '%c'\n", path.c_str(), value); }

// A fixed-size character field, up to its first NUL or its size.
void text_line(const std::string& path, const char* text, size_t size) {
    log_info("<char*>  rd->%s = '%.*s'\n", path.c_str(), static_cast<int>(strnlen(text, size)), text);
}

std::string indexed(const char* array, int index) { return std::string(array) + "[" + std::to_string(index) + "]"; }

// ---------------------------------------------------------------- allocation helpers

// A record for a copy, all zero; code 1 ("copy_dimension2") when it cannot be had.
template <typename T>
T* new_copy_record() {
    auto record = static_cast<T*>(gco_calloc(1, sizeof(T)));
    if (!record) gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
    return record;
}

// Copies count 32-bit values into a new array; count 0 (or no source) gives
// none. When the array cannot be had, code 1 is reported and the count is 0.
void copy_int_array(const int32_t* source, int32_t count, int32_t** out, int32_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    if (count <= 0 || !source) return;
    *out = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(count), sizeof(int32_t)));
    if (!*out) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
        return;
    }
    std::memcpy(*out, source, static_cast<size_t>(count) * sizeof(int32_t));
    *out_count = count;
}

// Copies an array of count record pointers with copy_one; null entries and
// records that could not be copied are left out, and out_count says how many
// were copied. No array when none was.
template <typename T, typename Copy>
void copy_record_array(T* const* source, int32_t count, T*** out, int32_t* out_count, Copy copy_one) {
    *out = nullptr;
    *out_count = 0;
    if (count <= 0 || !source) return;
    auto array = static_cast<T**>(gco_calloc(static_cast<size_t>(count), sizeof(T*)));
    if (!array) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
        return;
    }
    int32_t copied = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!source[i]) continue;
        T* record = copy_one(source[i]);
        if (record) array[copied++] = record;
    }
    if (copied == 0) {
        std::free(array);
        return;
    }
    *out = array;
    *out_count = copied;
}

void free_frame(dim2_frame* frame) {
    if (!frame) return;
    std::free(frame->graphics);
    std::free(frame);
}

void free_text_line(dim2_text_line* line) {
    if (!line) return;
    if (line->string) {
        std::free(line->string->chars);
        std::free(line->string);
    }
    free_frame(line->frame);
    std::free(line->score);
    std::free(line);
}

void free_appearance(dim2_appearance* appearance) {
    if (!appearance) return;
    std::free(appearance->first_value);
    std::free(appearance->dual_value);
    std::free(appearance);
}

void free_term_symbol(dim2_term_symbol* symbol) {
    if (!symbol) return;
    std::free(symbol->graphics);
    std::free(symbol);
}

void free_value_arrays(dimension2* d) {
    std::free(d->value);
    std::free(d->lower_tol_value);
    std::free(d->upper_tol_value);
    std::free(d->dual_lower_tol_value);
    std::free(d->dual_upper_tol_value);
    d->value = d->lower_tol_value = d->upper_tol_value = nullptr;
    d->dual_lower_tol_value = d->dual_upper_tol_value = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- creation

dimension2* create_dimension2(int code) {
    auto d = static_cast<dimension2*>(gco_calloc(1, sizeof(dimension2)));
    if (!d) {
        gco_error(GCO_ERR_NO_MEMORY, "create_dimension2");
        return nullptr;
    }
    d->type = GCO_DIMENSION2;
    if (code < -2 || code > 1) {
        gco_error(GCO_ERR_BAD_CREATE, "create_dimension2");
        return d;
    }
    d->dim_type = code < 0 ? 0 : -1;
    d->sub_type = -1;
    d->associative = 'n';
    if (code == -1 || code == 0) return d;

    d->appearance = static_cast<dim2_appearance*>(gco_calloc(1, sizeof(dim2_appearance)));
    if (d->appearance) d->appearance->first_value = static_cast<dim2_value_format*>(gco_calloc(1, sizeof(dim2_value_format)));
    if (!d->appearance || !d->appearance->first_value) {
        free_appearance(d->appearance);
        std::free(d);
        gco_error(GCO_ERR_NO_MEMORY, "create_dimension2");
        return nullptr;
    }
    dim2_value_format* format = d->appearance->first_value;
    if (code == -2) {
        format->value_show = 1;
        format->angular_precision = 'l';
        format->decimal_separator = '.';
        format->suppress_trailing_zeros = 'y';
        format->tolerance_show = 'n';
        std::strcpy(format->units, "MM");
        d->appearance->break_pos = 0.5;
    } else {
        format->angular_precision = ' ';
        format->decimal_separator = ' ';
        format->suppress_trailing_zeros = ' ';
        format->tolerance_show = ' ';
        d->appearance->break_pos = 0.0;
    }
    return d;
}

Gco_char_block2* create_dimension2_text(int code) {
    auto block = static_cast<Gco_char_block2*>(gco_calloc(1, sizeof(Gco_char_block2)));
    if (!block) {
        gco_error(GCO_ERR_NO_MEMORY, "create_dimension2");
        return nullptr;
    }
    if (code != 0) {
        gco_error(GCO_ERR_BAD_CREATE, "create_dimension2");
        return block;
    }
    block->params.proportional = 'y';
    block->params.mirror = 'n';
    return block;
}

dim2_text_line* create_dimension2_text_line(int code) {
    auto line = static_cast<dim2_text_line*>(gco_calloc(1, sizeof(dim2_text_line)));
    if (line) line->string = static_cast<dim2_string*>(gco_calloc(1, sizeof(dim2_string)));
    if (!line || !line->string) {
        std::free(line);
        gco_error(GCO_ERR_NO_MEMORY, "create_dimension2");
        return nullptr;
    }
    if (code != 0) gco_error(GCO_ERR_BAD_CREATE, "create_dimension2");
    return line;
}

// ---------------------------------------------------------------- copy

dim2_value_format* copy_dim2_value_format(const dim2_value_format* format) {
    if (!format) return nullptr;
    auto copy = new_copy_record<dim2_value_format>();
    if (copy) *copy = *format;
    return copy;
}

dim2_appearance* copy_dim2_appearance(const dim2_appearance* appearance) {
    if (!appearance) return nullptr;
    auto copy = new_copy_record<dim2_appearance>();
    if (!copy) return nullptr;
    *copy = *appearance;
    copy->first_value = copy_dim2_value_format(appearance->first_value);
    copy->dual_value = copy_dim2_value_format(appearance->dual_value);
    return copy;
}

dim2_graphic* copy_dim2_graphic(const dim2_graphic* graphic) {
    if (!graphic) return nullptr;
    auto copy = new_copy_record<dim2_graphic>();
    if (!copy) return nullptr;
    *copy = *graphic;
    // The geometry is copied by its sub type only; another sub type keeps none.
    std::memset(&copy->dim_graphics, 0, sizeof copy->dim_graphics);
    switch (graphic->sub_type) {
        case 0: copy->dim_graphics.dim_line = graphic->dim_graphics.dim_line; break;
        case 1: copy->dim_graphics.dim_arc = graphic->dim_graphics.dim_arc; break;
        case 2: copy->dim_graphics.dim_conic = graphic->dim_graphics.dim_conic; break;
        case 3: copy->dim_graphics.dim_pcurve = graphic->dim_graphics.dim_pcurve; break;
        case 4: copy->dim_graphics.dim_fsol = graphic->dim_graphics.dim_fsol; break;
        default: break;
    }
    copy_int_array(graphic->term_symbols, graphic->nsymbols, &copy->term_symbols, &copy->nsymbols);
    return copy;
}

dim2_term_symbol* copy_dim2_term_symbol(const dim2_term_symbol* symbol) {
    if (!symbol) return nullptr;
    auto copy = new_copy_record<dim2_term_symbol>();
    if (!copy) return nullptr;
    *copy = *symbol;
    copy_int_array(symbol->graphics, symbol->ngraphics, &copy->graphics, &copy->ngraphics);
    return copy;
}

dim2_frame* copy_dim2_frame(const dim2_frame* frame) {
    if (!frame) return nullptr;
    auto copy = new_copy_record<dim2_frame>();
    if (!copy) return nullptr;
    *copy = *frame;
    copy_int_array(frame->graphics, frame->ngraphics, &copy->graphics, &copy->ngraphics);
    return copy;
}

dim2_score* copy_dim2_score(const dim2_score* score) {
    if (!score) return nullptr;
    auto copy = new_copy_record<dim2_score>();
    if (copy) *copy = *score;
    return copy;
}

dim2_text_line* copy_dim2_text_line(const dim2_text_line* line) {
    if (!line) return nullptr;
    auto copy = new_copy_record<dim2_text_line>();
    if (!copy) return nullptr;
    *copy = *line;
    copy->string = nullptr;
    copy->frame = nullptr;
    copy->score = nullptr;
    // Every line has its string record, an empty one when the source had none.
    copy->string = new_copy_record<dim2_string>();
    if (!copy->string) {
        std::free(copy);
        return nullptr;
    }
    if (line->string)
        copy_int_array(line->string->chars, line->string->nchars, &copy->string->chars, &copy->string->nchars);
    copy->frame = copy_dim2_frame(line->frame);
    copy->score = copy_dim2_score(line->score);
    return copy;
}

Gco_char_block2* copy_dim2_text_block(const Gco_char_block2* block) {
    if (!block) return nullptr;
    auto copy = new_copy_record<Gco_char_block2>();
    if (!copy) return nullptr;
    *copy = *block;
    copy_record_array(block->stxt, block->nstxt, &copy->stxt, &copy->nstxt, copy_dim2_text_line);
    copy->frame = copy_dim2_frame(block->frame);
    copy->score = copy_dim2_score(block->score);
    return copy;
}

dimension2* copy_dimension2(dimension2** holder) {
    if (!holder || !*holder) return nullptr;
    const dimension2* s = *holder;
    if (s->type != GCO_DIMENSION2) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
        return nullptr;
    }
    dimension2* d = create_dimension2(0);
    if (!d) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
        return nullptr;
    }
    d->dim_type = s->dim_type;
    d->sub_type = s->sub_type;
    d->appearance = copy_dim2_appearance(s->appearance);
    d->picture_number = s->picture_number;
    d->value_factor = s->value_factor;

    if (s->nvals > 0) {
        size_t n = static_cast<size_t>(s->nvals);
        bool dual = d->appearance && d->appearance->dual_value;
        d->value = static_cast<double*>(gco_calloc(n, sizeof(double)));
        d->lower_tol_value = static_cast<double*>(gco_calloc(n, sizeof(double)));
        d->upper_tol_value = static_cast<double*>(gco_calloc(n, sizeof(double)));
        if (dual) {
            d->dual_lower_tol_value = static_cast<double*>(gco_calloc(n, sizeof(double)));
            d->dual_upper_tol_value = static_cast<double*>(gco_calloc(n, sizeof(double)));
        }
        bool all = d->value && d->lower_tol_value && d->upper_tol_value &&
                   (!dual || (d->dual_lower_tol_value && d->dual_upper_tol_value));
        if (!all) {
            gco_error(GCO_ERR_BAD_OBJECT, "copy_dimension2");
            free_value_arrays(d);
        } else {
            d->nvals = s->nvals;
            // A source array that is missing copies as zeros.
            auto copy_values = [n](double* to, const double* from) {
                if (to && from) std::memcpy(to, from, n * sizeof(double));
            };
            copy_values(d->value, s->value);
            copy_values(d->lower_tol_value, s->lower_tol_value);
            copy_values(d->upper_tol_value, s->upper_tol_value);
            copy_values(d->dual_lower_tol_value, s->dual_lower_tol_value);
            copy_values(d->dual_upper_tol_value, s->dual_upper_tol_value);
        }
    }
    copy_record_array(s->text, s->ntext, &d->text, &d->ntext, copy_dim2_text_block);
    d->dim_angle = s->dim_angle;
    d->proj_angle = s->proj_angle;
    d->associative = s->associative;
    copy_record_array(s->graphics, s->ngraphics, &d->graphics, &d->ngraphics, copy_dim2_graphic);
    copy_record_array(s->term_symbols, s->nsymbols, &d->term_symbols, &d->nsymbols, copy_dim2_term_symbol);
    copy_record_array(s->datum, s->ndatum, &d->datum, &d->ndatum, [](const dim2_datum* datum) {
        auto copy = new_copy_record<dim2_datum>();
        if (copy) *copy = *datum;
        return copy;
    });
    return d;
}

// ---------------------------------------------------------------- free

void free_dim2_graphic(dim2_graphic** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->term_symbols);
    std::free(*holder);
    *holder = nullptr;
}

void free_dimension2_text(Gco_char_block2** holder) {
    if (!holder || !*holder) return;
    Gco_char_block2* block = *holder;
    if (block->stxt) {
        for (int32_t i = 0; i < block->nstxt; ++i) free_text_line(block->stxt[i]);
    }
    free_frame(block->frame);
    std::free(block->score);
    std::free(block->stxt);
    std::free(block);
    *holder = nullptr;
}

void free_dimension2(dimension2** holder) {
    if (!holder || !*holder || (*holder)->type != GCO_DIMENSION2) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_dimension2");
        return;
    }
    dimension2* d = *holder;
    free_appearance(d->appearance);
    free_value_arrays(d);
    if (d->text) {
        for (int32_t i = 0; i < d->ntext; ++i) free_dimension2_text(&d->text[i]);
    }
    std::free(d->text);
    if (d->graphics) {
        for (int32_t i = 0; i < d->ngraphics; ++i) free_dim2_graphic(&d->graphics[i]);
    }
    std::free(d->graphics);
    if (d->term_symbols) {
        for (int32_t i = 0; i < d->nsymbols; ++i) free_term_symbol(d->term_symbols[i]);
    }
    std::free(d->term_symbols);
    if (d->datum) {
        for (int32_t i = 0; i < d->ndatum; ++i) std::free(d->datum[i]);
    }
    std::free(d->datum);
    std::free(d);
    *holder = nullptr;
}

// ---------------------------------------------------------------- dump of the main record

namespace {

void print_value_format(const dim2_value_format* f, bool dual) {
    const std::string p = dual ? "appearance->dual_value->" : "appearance->first_value->";
    coded_line(p + "value_show", f->value_show, name_in(table(value_show_names), f->value_show));
    int_line(p + "linear_precision", f->linear_precision);
    int_line(p + "toler_precision", f->toler_precision);
    int_line(p + "fraction_denominator", f->fraction_denominator);
    const char* word = nullptr;
    switch (f->angular_precision) {
        case 'd': word = "decimal"; break;
        case 'l': word = "linear"; break;
        case 'm': word = "minutes"; break;
        case 's': word = "seconds"; break;
        default: break;
    }
    if (dual) {
        // The dual line carries its word on the same line; another character
        // leaves the line with its trailing blank.
        log_info("<char>   rd->%sangular_precision = '%c' %s\n", p.c_str(), f->angular_precision, word ? word : "");
    } else {
        log_info("<char>   rd->%sangular_precision = '%c'\n", p.c_str(), f->angular_precision);
        log_info("%s\n", word ? word : "Unknown");
    }
    char_line(p + "decimal_separator", f->decimal_separator);
    log_info("<char>   rd->%ssuppress_trailing_zeros = '%c' %s\n", p.c_str(), f->suppress_trailing_zeros,
             f->suppress_trailing_zeros == 'n' ? "don't suppress" : "suppressed");
    log_info("<char>   rd->%stolerance_show = '%c' %s\n", p.c_str(), f->tolerance_show,
             f->tolerance_show == 'n' ? "don't show" : "show");
    coded_line(p + "tolerance_type", f->tolerance_type, name_in(table(tolerance_type_names), f->tolerance_type));
    coded_line(p + "tolerance_site", f->tolerance_site, name_in(table(tolerance_site_names), f->tolerance_site));
    text_line(p + "units", f->units, sizeof f->units);
}

void print_appearance(const dim2_appearance* a) {
    if (!a) {
        log_info("<int>    rd->appearance = 0\n");
        return;
    }
    coded_line("appearance->standard", a->standard, name_in(table(standard_names), a->standard));
    coded_line("appearance->dual_mode_display", a->dual_mode_display,
               name_in(table(dual_display_names), a->dual_mode_display));
    coded_line("appearance->dual_mode_position", a->dual_mode_position,
               name_in(table(dual_position_names), a->dual_mode_position));
    if (a->first_value)
        print_value_format(a->first_value, false);
    else
        log_info("<int>    rd->appearance->first_value = 0\n");
    if (a->dual_value)
        print_value_format(a->dual_value, true);
    else
        log_info("<int>    rd->appearance->dual_value = 0\n");
    coded_line("appearance->presentation_type", a->presentation_type,
               name_in(table(presentation_names), a->presentation_type));
    coded_line("appearance->folded", a->folded, name_in(table(folded_names), a->folded));
    coded_line("appearance->text_pos", a->text_pos, name_in(table(text_pos_names), a->text_pos));
    double_line("appearance->break_pos", a->break_pos);
}

// The geometry and appearance lines of one graphic. blank_end: a blank before
// the line end of the geometry lines (the dimension2 dump has one, the
// cross-hatch dump not).
void print_graphic_body(const dim2_graphic* g, int index, bool for_xhatch) {
    const std::string p = indexed("graphics", index) + "->";
    const char* end = for_xhatch ? "\n" : " \n";
    NameTable types = for_xhatch ? NameTable{graphic_type_names, 12, -1} : table(graphic_type_names, -1);
    NameTable subs = for_xhatch ? NameTable{graphic_sub_names, 4, 0} : table(graphic_sub_names);
    coded_line(p + "type", g->type, name_in(types, g->type));
    coded_line(p + "sub_type", g->sub_type, name_in(subs, g->sub_type));
    const dim2_graphic_geometry& geo = g->dim_graphics;
    auto geometry_double = [&](const char* field, double value) {
        log_info("<double> rd->%sdim_graphics.%s = %f%s", p.c_str(), field, value, end);
    };
    auto geometry_int = [&](const char* field, int value) {
        log_info("<int>    rd->%sdim_graphics.%s = %d%s", p.c_str(), field, value, end);
    };
    switch (g->sub_type) {
        case 0:
            geometry_double("dim_line.start.x", geo.dim_line.start.x);
            geometry_double("dim_line.start.y", geo.dim_line.start.y);
            geometry_double("dim_line.end.x", geo.dim_line.end.x);
            geometry_double("dim_line.end.y", geo.dim_line.end.y);
            break;
        case 1:
            geometry_double("dim_arc.origin.x", geo.dim_arc.origin.x);
            geometry_double("dim_arc.origin.y", geo.dim_arc.origin.y);
            geometry_double("dim_arc.radius", geo.dim_arc.radius);
            geometry_double("dim_arc.start_angle", geo.dim_arc.start_angle);
            geometry_double("dim_arc.end_angle", geo.dim_arc.end_angle);
            break;
        case 2: geometry_int("dim_conic", geo.dim_conic); break;
        case 3: geometry_int("dim_pcurve", geo.dim_pcurve); break;
        case 4: geometry_int("dim_fsol", geo.dim_fsol); break;
        default: log_info("Error - sub_type is not a valid value\n"); break;
    }
    log_info("<char>   rd->%svisible = '%c' %s\n", p.c_str(), g->visible, g->visible == 'n' ? "invisible" : "visible");
    int_line(p + "colour", g->colour);
    const char* font = (for_xhatch && g->line_font < 1) ? "unknown style" : name_in(table(font_names), g->line_font);
    coded_line(p + "line_font", g->line_font, font);
    coded_line(p + "line_density", g->line_density, name_in(table(density_names), g->line_density));
    double_line(p + "line_width", g->line_width);
}

void print_graphic(const dim2_graphic* g, int index) {
    print_graphic_body(g, index, false);
    const std::string p = indexed("graphics", index) + "->";
    int_line(p + "nsymbols", g->nsymbols);
    if (g->term_symbols) {
        for (int32_t j = 0; j < g->nsymbols; ++j) int_line(p + indexed("term_symbols", j), g->term_symbols[j]);
    }
}

void print_term_symbol(const dim2_term_symbol* t, int index, bool weld) {
    const std::string p = indexed("term_symbols", index) + "->";
    coded_line(p + "type", t->type, weld ? name_in(table(weld_names), t->type) : name_in(table(terminator_names, -1), t->type));
    coded_line(p + "sub_type", t->sub_type,
               weld ? name_in(table(weld_sub_names), t->sub_type) : name_in(table(terminator_sub_names), t->sub_type));
    int_line(p + "assoc_graphics", t->assoc_graphics);
    coded_line(p + "location", t->location, name_in(table(location_names), t->location));
    char_line(p + "visible", t->visible);
    double_line(p + "length", t->length);
    double_line(p + "diam", t->diam);
    double_line(p + "angle", t->angle);
    coded_line(p + "symbol_in", t->symbol_in, name_in(table(symbol_in_names), t->symbol_in));
    int_line(p + "colour", t->colour);
    int_line(p + "int_colour", t->int_colour);
    coded_line(p + "line_font", t->line_font, name_in(table(font_names), t->line_font));
    coded_line(p + "line_density", t->line_density, name_in(table(density_names), t->line_density));
    double_line(p + "line_width", t->line_width);
    double_line(p + "position.x", t->position.x);
    double_line(p + "position.y", t->position.y);
    int_line(p + "ngraphics", t->ngraphics);
    if (t->graphics) {
        for (int32_t j = 0; j < t->ngraphics; ++j) int_line(p + indexed("graphics", j), t->graphics[j]);
    }
}

void print_datum(const dim2_datum* d, int index) {
    const std::string p = indexed("datum", index) + "->";
    int_line(p + "he_id", d->he_id);
    int_line(p + "picture", d->picture);
    coded_line(p + "type", d->type, name_in(table(datum_type_names), d->type));
    const char* what = p.c_str();
    if (d->type == 1)
        log_info("<int>    rd->%sdim_point = %d (tangency parameter (0-100))\n", what, static_cast<int>(d->dim_point));
    else if (d->dim_point >= 0 && d->dim_point <= 2)
        log_info("<int>    rd->%sdim_point = %d %s\n", what, static_cast<int>(d->dim_point), dim_point_names[d->dim_point]);
    else if (d->type == -1)
        log_info("<int>    rd->%sdim_point = %d (Origin)\n", what, static_cast<int>(d->dim_point));
    else
        log_info("<int>    rd->%sdim_point = %d (= vertex id)\n", what, static_cast<int>(d->dim_point));
}

constexpr int graphics_dump_limit = 100;   // graphics dumped unless KW_DIM2_ALL_GRAPHICS is set

}  // namespace

void print_dim2_graphic_for_xhatch(const dim2_graphic* graphic, int index) {
    if (graphic) print_graphic_body(graphic, index, true);
}

void print_dimension2(const dimension2* d) {
    if (!d) return;
    const bool all_graphics = std::getenv("KW_DIM2_ALL_GRAPHICS") != nullptr;
    log_info("----------- GCO DIMENSION2 OBJECT STRUCTURE ----------\n");
    coded_line("dim_type", d->dim_type, name_in(table(dim_type_names, -1), d->dim_type));
    coded_line("sub_type", d->sub_type, sub_type_name(d->dim_type, d->sub_type));
    print_appearance(d->appearance);
    int_line("picture_number", d->picture_number);
    int_line("nvals", d->nvals);
    log_info("<double> rd->value_factor= %f\n", d->value_factor);
    const bool dual = d->appearance && d->appearance->dual_value;
    for (int32_t i = 0; i < d->nvals; ++i) {
        if (d->value) double_line(indexed("value", i), d->value[i]);
        if (d->lower_tol_value) double_line(indexed("lower_tol_value", i), d->lower_tol_value[i]);
        if (d->upper_tol_value) double_line(indexed("upper_tol_value", i), d->upper_tol_value[i]);
        if (dual && d->dual_lower_tol_value) double_line(indexed("dual_lower_tol_value", i), d->dual_lower_tol_value[i]);
        if (dual && d->dual_upper_tol_value) double_line(indexed("dual_upper_tol_value", i), d->dual_upper_tol_value[i]);
    }
    int_line("ntext", d->ntext);
    if (d->text) {
        for (int32_t i = 0; i < d->ntext; ++i) {
            if (!d->text[i]) continue;
            log_info("<Gco_char_block2>  rd->text[%d] ====> \n", static_cast<int>(i));
            print_dimension2_text(d->text[i]);
        }
    }
    double_line("dim_angle", d->dim_angle);
    double_line("proj_angle", d->proj_angle);
    char_line("associative", d->associative);
    int_line("ngraphics", d->ngraphics);
    if (d->graphics) {
        const bool restricted = d->ngraphics > graphics_dump_limit && !all_graphics;
        const int32_t shown = restricted ? graphics_dump_limit : d->ngraphics;
        for (int32_t i = 0; i < shown; ++i) {
            if (d->graphics[i]) print_graphic(d->graphics[i], i);
        }
        if (restricted) {
            log_info("\n    :      :       :       :  \n");
            log_info("\n    :      :       :       :  \n");
            log_info(" Graphics dump restricted to 1st 100 graphics\n");
            log_info("\n    :      :       :       :  \n");
        }
    }
    int_line("nsymbols", d->nsymbols);
    if (d->term_symbols) {
        for (int32_t i = 0; i < d->nsymbols; ++i) {
            if (d->term_symbols[i]) print_term_symbol(d->term_symbols[i], i, d->dim_type == 15);
        }
    }
    int_line("ndatum", d->ndatum);
    if (d->datum) {
        for (int32_t i = 0; i < d->ndatum; ++i) {
            if (d->datum[i]) print_datum(d->datum[i], i);
        }
    }
    log_info("---------------------- END ---------------------------\n");
}

// ---------------------------------------------------------------- dump of text blocks

namespace {

void print_frame(const dim2_frame* f, const std::string& p) {
    coded_line(p + "type", f->type, name_in(table(frame_type_names, -1), f->type));
    double_line(p + "length", f->length);
    double_line(p + "height", f->height);
    double_line(p + "end_size", f->end_size);
    int_line(p + "colour", f->colour);
    int_line(p + "int_colour", f->int_colour);
    coded_line(p + "line_font", f->line_font, name_in(table(font_names), f->line_font));
    coded_line(p + "line_density", f->line_density, name_in(table(density_names), f->line_density));
    double_line(p + "line_width", f->line_width);
    int_line(p + "ngraphics", f->ngraphics);
    if (f->graphics) {
        for (int32_t j = 0; j < f->ngraphics; ++j) int_line(p + indexed("graphics", j), f->graphics[j]);
    }
}

// name_density: the block score names its density, a line score does not.
void print_score(const dim2_score* s, const std::string& p, bool name_density) {
    coded_line(p + "type", s->type, name_in(table(score_type_names, -1), s->type));
    int_line(p + "colour", s->colour);
    double_line(p + "dist", s->dist);
    coded_line(p + "line_font", s->line_font, name_in(table(font_names), s->line_font));
    if (name_density)
        coded_line(p + "line_density", s->line_density, name_in(table(density_names), s->line_density));
    else
        int_line(p + "line_density", s->line_density);
    double_line(p + "line_width", s->line_width);
    int_line(p + "graphics", s->graphics);
}

void print_text_line(const dim2_text_line* line, int i) {
    const std::string p = indexed("stxt", i) + "->";
    int_line(p + "nline", line->nline);
    const dim2_string* string = line->string;
    int32_t nchars = string ? string->nchars : 0;
    int_line(p + "string->nchars", nchars);
    if (string && string->chars && nchars > 0) {
        if (line->params.font_id == -2) {
            // UTF-8 bytes in the cells, up to the first NUL or the end of the cells.
            auto bytes = reinterpret_cast<const char*>(string->chars);
            size_t length = strnlen(bytes, static_cast<size_t>(nchars) * sizeof(int32_t));
            log_info("<utf8>   rd->%sstring->chars = %.*s\n", p.c_str(), static_cast<int>(length), bytes);
        } else {
            for (int32_t j = 0; j < nchars; ++j) {
                int code = string->chars[j];
                if (code >= 32 && code <= 126)
                    log_info("<int>    rd->%sstring->gco_chars[%d] = %d  '%c'\n", p.c_str(), static_cast<int>(j), code,
                             static_cast<char>(code));
                else
                    log_info("<int>    rd->%sstring->gco_chars[%d] = %d\n", p.c_str(), static_cast<int>(j), code);
            }
        }
    }
    coded_line(p + "origin_in_use", line->origin_in_use, name_in(table(origin_in_use_names), line->origin_in_use));
    double_line(p + "origin.x", line->origin.x);
    double_line(p + "origin.y", line->origin.y);
    double_line(p + "radius", line->radius);
    const dim2_text_line_params& a = line->params;
    double_line(p + "params.height", a.height);
    double_line(p + "params.slant", a.slant);
    double_line(p + "params.width", a.width);
    double_line(p + "params.line_spacing", a.line_spacing);
    double_line(p + "params.inter_char_spacing", a.inter_char_spacing);
    int_line(p + "params.colour", a.colour);
    int_line(p + "params.font_id", a.font_id);
    text_line(p + "params.font_name", a.font_name, sizeof a.font_name);
    coded_line(p + "params.text_density", a.text_density, name_in(table(density_names), a.text_density));
    double_line(p + "params.text_width", a.text_width);
    if (line->frame) print_frame(line->frame, p + "frame->");
    if (line->score) print_score(line->score, p + "score->", false);
}

}  // namespace

void print_dimension2_text(const Gco_char_block2* block) {
    if (!block) return;
    log_info("----------- GCO DIMENSION2 TEXT OBJECT STRUCTURE -----------\n");
    coded_line("text_type", block->text_type, name_in(table(text_type_names), block->text_type));
    int_line("nlines", block->nlines);
    int_line("nstxt", block->nstxt);
    if (block->stxt) {
        for (int32_t i = 0; i < block->nstxt; ++i) {
            if (block->stxt[i]) print_text_line(block->stxt[i], i);
        }
    }
    double_line("origin.x", block->origin.x);
    double_line("origin.y", block->origin.y);
    double_line("origin.z", block->origin.z);
    char_line("params.justification", block->params.justification);
    char_line("params.vjustification", block->params.vjustification);
    char_line("params.horiz_just", block->params.horiz_just);
    char_line("params.proportional", block->params.proportional);
    char_line("params.mirror", block->params.mirror);
    char_line("params.direction", block->params.direction);
    double_line("params.base_angle", block->params.base_angle);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) log_info("<double> rd->orient[%d][%d] = %f\n", r, c, block->orient[r][c]);
    coded_line("orientation_relative_to", block->orientation_relative_to,
               name_in(table(relative_to_names), block->orientation_relative_to));
    coded_line("text_orientation", block->text_orientation,
               name_in(table(text_orientation_names), block->text_orientation));
    double_line("text_to_dim_line_dist", block->text_to_dim_line_dist);
    if (block->frame) print_frame(block->frame, "frame->");
    if (block->score) print_score(block->score, "score->", true);
    log_info("---------------------- END ---------------------------\n");
}

// ---------------------------------------------------------------- colour

int set_dimension2_colour(dimension2* d, int colour) {
    if (!d) return -1;
    if (d->text) {
        for (int32_t i = 0; i < d->ntext; ++i) {
            Gco_char_block2* block = d->text[i];
            if (!block || !block->stxt) continue;
            for (int32_t j = 0; j < block->nstxt; ++j) {
                dim2_text_line* line = block->stxt[j];
                if (!line) continue;
                line->params.colour = colour;
                if (line->frame) {
                    line->frame->colour = colour;
                    line->frame->int_colour = colour;
                }
                if (line->score) line->score->colour = colour;
            }
        }
    }
    if (d->graphics) {
        for (int32_t i = 0; i < d->ngraphics; ++i)
            if (d->graphics[i]) d->graphics[i]->colour = colour;
    }
    if (d->term_symbols) {
        for (int32_t i = 0; i < d->nsymbols; ++i) {
            if (!d->term_symbols[i]) continue;
            d->term_symbols[i]->colour = colour;
            d->term_symbols[i]->int_colour = colour;
        }
    }
    return 0;
}
