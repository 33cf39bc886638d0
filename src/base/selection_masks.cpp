// Entity and layer selection masks: the tables, their defaults and their
// printed form in the options listing.
#include "base/selection_masks.h"

#include <cstdio>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"

int32_t entmask[KW_ENTMASK_SIZE];
int32_t laymask[KW_LAYMASK_SIZE];
int32_t layer_filter_state = -1;

// Name of the CATIA layer filter that layer_filter_state applies to.
static std::string layer_filter_name;

void select_all_entity_types() {
    for (int32_t& e : entmask) e = 1;
    for (int32_t& l : laymask) l = 1;
    entmask[MASK_CSG] = 0;
    entmask[MASK_AXIS] = 0;
    entmask[MASK_DIMENSION] = 0;
    entmask[MASK_TEXT] = 0;
    entmask[MASK_CST] = 0;
    layer_filter_state = -1;
}

void set_layer_filter_name(const char* name) { layer_filter_name = name ? name : ""; }

const char* get_layer_filter_name() { return layer_filter_name.c_str(); }

// ---- Printed form ----------------------------------------------------------

static const char* const mask_rule =
    "+---------------+--------------------+----------------------------------+\n";

// Writes a fully formatted row through log_option; a '%' in it is doubled so
// that the row is written as it stands.
static void log_option_row(const std::string& row) {
    std::string format;
    for (char c : row) {
        format += c;
        if (c == '%') format += '%';
    }
    log_option(format.c_str(), "");
}

// "| <label padded to 14>| ON                 |  ...  |": the label is part of
// the row's fixed text and the state its only value, so the XML form gets
// the label as the name.
static void print_kind_row(const char* label, int32_t value) {
    char head[32];
    std::snprintf(head, sizeof head, "| %-14s", label);
    std::string format = std::string(head) +
                         "| %s                |                                  |\n";
    log_option(format.c_str(), value != 0 ? "ON " : "OFF");
}

// Rows of a bit-set entry: one "OFF" row under the plain label when no bit
// is set, else one "ON" row per set bit in the order plain, B-spline, NURBS.
static void print_bit_rows(int32_t value, const char* plain, const char* bspline,
                           const char* nurbs) {
    if (value == 0) {
        print_kind_row(plain, 0);
        return;
    }
    if (value & MASK_BIT_PLAIN) print_kind_row(plain, 1);
    if (value & MASK_BIT_BSPLINE) print_kind_row(bspline, 1);
    if (value & MASK_BIT_NURBS) print_kind_row(nurbs, 1);
}

// Labels of codes 7 to 32 in code order.
static const char* const kind_labels[] = {
    "Face",     "Solid", "Csg",       "Axis",  "Brep",      "Dpoint", "Dline",
    "Dcircle",  "Daxis", "Dellipse",  "Dparabola", "Dhyperbola", "Pipe", "Draw",
    "View",     "Isol",  "Dcurve",    "Dimension", "Dtext", "Text",   "Skin",
    "CST",      "GPR",   "STR",       "COMP_CRV",  "GROUP"};
static_assert(sizeof kind_labels / sizeof kind_labels[0] == MASK_GROUP - MASK_FACE + 1,
              "one label per code from Face to GROUP");

// One row of 25 layers starting at first: "| Layer %3d-%3d |", 25 cells of a
// separator ('.' before the 6th, 11th, 16th and 21st cell) and the layer's
// flag (blank beyond layer 1024), then "     |".
static std::string layer_row(int first) {
    char text[64];
    std::snprintf(text, sizeof text, "| Layer %3d-%3d |", first,
                  first + 25 > KW_LAYMASK_SIZE ? KW_LAYMASK_SIZE : first + 25);
    std::string row = text;
    for (int cell = 0; cell < 25; ++cell) {
        row += (cell == 5 || cell == 10 || cell == 15 || cell == 20) ? '.' : ' ';
        int layer = first + cell;
        if (layer < KW_LAYMASK_SIZE) {
            std::snprintf(text, sizeof text, "%d", static_cast<int>(laymask[layer]));
            row += text;
        } else {
            row += ' ';
        }
    }
    row += "     |\n";
    return row;
}

void print_mask_table() {
    log_option("+-Mask-Entity---+-Mask-State---------+----------------------------------+\n");
    print_kind_row("Point", entmask[MASK_POINT]);
    print_kind_row("Line", entmask[MASK_LINE]);
    print_kind_row("Arc", entmask[MASK_ARC]);
    print_kind_row("Conic", entmask[MASK_CONIC]);
    print_bit_rows(entmask[MASK_CURVE], "Curve", "Bspline curve", "Nurbs curve");
    print_kind_row("Comp_crv", entmask[MASK_COMP_CRV]);
    print_bit_rows(entmask[MASK_SURFACE], "Surface", "Bspline surf", "Nurbs surface");
    for (int code = MASK_FACE; code <= MASK_GROUP; ++code)
        print_kind_row(kind_labels[code - MASK_FACE], entmask[code]);
    log_option("%s", mask_rule);

    if (run_options.print_mask != 2) return;
    for (int first = 0; first <= 1000; first += 25) log_option_row(layer_row(first));
    log_option("%s", mask_rule);
}
