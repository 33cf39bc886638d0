// Material objects (type 48): a material's name and family and two lists of
// typed parameters, analysis parameters (physical properties) and render
// parameters (appearance). Each parameter is a small typed value list in the
// manner of an attribute row. This system copies, frees, dumps and writes
// materials; no reader of this system creates one.
//
// create_material codes (compared as 16-bit values):
//   0, -1  name and family empty texts, type 0, both counts 0, no arrays.
//   3501   (name, family, type, n_analysis, analysis, n_render, render): copies
//          of name and family (a null text gives an empty one), type, both
//          counts, and a deep copy (create_material_parameter 3602) of every
//          given parameter.
//   3502   as 3501, but the material's arrays hold the given parameter
//          pointers themselves: the material takes the records over (only when
//          it is made; on failure they stay with the caller). The caller keeps
//          the arrays it passed.
//   other  gco_error 2; the material comes back with only its type code.
// A negative count: gco_error 2 and null. A positive count with a null array
// or a null parameter in it: gco_error 7 and null. No memory: gco_error 6 and null.
//
// create_material_parameter codes (arguments through "...", characters and
// 16-bit values passed as int):
//   0, -1  unknown 'u', type 0, ctype empty text, format 'c', no values.
//   3601   (int unknown, int type, const char* ctype, int format, int numitems,
//          const void* values): values is a packed array of numitems values of
//          the format: one byte per 'c', 8 bytes per 'd', 4 per 'f' and 'i', 2
//          per 's', one const char* per 't' (each text duplicated; null gives
//          an empty text). Each value gets its own 8-byte slot. Another format
//          leaves the slots zero. numitems outside 0 to 32767: gco_error 2 and
//          null; a null values for a positive count: gco_error 7 and null.
//   3602   (const material_parameter* source): a deep copy; a null source or
//          one whose count does not match its slots: gco_error 7 and null.
//   other  gco_error 2; the record comes back unfilled (all zero).
// No memory: gco_error 6 and null.
#ifndef KW_GCO_OBJECTS_MATERIALS_H
#define KW_GCO_OBJECTS_MATERIALS_H

#include <cstdint>

// One 8-byte value slot of a parameter; the format decides which member is set.
union material_value {
    char char_value;       // format 'c'
    double double_value;   // format 'd'
    float float_value;     // format 'f'
    int32_t int_value;     // format 'i'
    int16_t short_value;   // format 's'
    char* text_value;      // format 't': owned text
};

struct material_parameter {
    char unknown;            // kind character, 'u' by default
    int32_t type;            // parameter type number
    char* ctype;             // owned parameter name; empty text by default
    char format;             // value format: 'c', 'd', 'f', 'i', 's' or 't'
    int16_t numitems;        // number of values
    material_value* item;    // owned array of numitems slots; null when numitems is 0
};

struct material {
    int32_t object_type;                 // always 48 (GCO_MATERIAL)
    char* name;                          // owned material name; empty text by default, null after a bad code
    char* family;                        // owned material family; empty text by default
    int16_t type;                        // material type
    int32_t num_analysis_parameters;     // number of analysis parameters
    material_parameter** analysis;       // owned array of owned parameters; null when the count is <= 0
    int32_t num_render_parameters;       // number of render parameters
    material_parameter** render;         // owned array of owned parameters; null when the count is <= 0
};

// New material / parameter by creation code (see above), or null.
material* create_material(int code, const char* name = nullptr, const char* family = nullptr, int type = 0,
                          int num_analysis = 0, material_parameter** analysis = nullptr, int num_render = 0,
                          material_parameter** render = nullptr);
material_parameter* create_material_parameter(int code, ...);

// Deep copy of the material in the holder (a default material when it has no
// name); null with gco_error 1 when the holder holds none or the copy fails.
material* copy_material(material** holder);

// Free the record with everything it owns and null the holder; an empty holder
// is left alone without a report.
void free_material(material** holder);
void free_material_parameter(material_parameter** holder);

// Dumps the material through log_info; a null material prints nothing.
void print_material(const material* object);

#endif
