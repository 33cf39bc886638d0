// Translator and unit properties: the first properties of every node that the
// node-property writer has a block for: which translator wrote the data, with
// which toolkit and configuration file, the length and mass units of the
// output, the source CAD system and, on the design node, its bill-of-material
// rows.
//
// Unit table (a row applies when the output unit lies within 0.1 mm of it):
//
//   UNIT (mm)  LENGTH NAME    MASS NAME    MASS CODE
//   1          millimeters    kilograms    4
//   25.4       inches         pounds       6
//   10         centimeters    kilograms    4
//   1000       meters         kilograms    4
//   304.8      feet           pounds       6
//   914.4      yards          pounds       6
//   other      millimeters    kilograms    4
#ifndef KW_JT_TRANSLATOR_PROPERTIES_H
#define KW_JT_TRANSLATOR_PROPERTIES_H

class JtkHierarchy;
struct gco_block;

// One row of the unit table.
struct OutputUnitNames {
    const char* length_name;   // "millimeters", "inches", ...
    const char* mass_name;     // "kilograms" or "pounds"
    int mass_code;             // 4 kilograms, 6 pounds
};

// The row of the unit table for an output unit in millimetres.
OutputUnitNames output_unit_names(double unit_mm);

// The output unit of the run in millimetres: the output_units option when
// given, else the model unit.
double output_unit_scale();

// Writes the translator, toolkit, configuration, unit and source properties
// of node, and the BOM rows when entity index is a design.
void put_translator_properties(gco_block* block, int index, JtkHierarchy* node);

#endif
