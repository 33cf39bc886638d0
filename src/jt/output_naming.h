// Output naming, the External Detail Naming check and the output units of a
// JT export.
//
// Before the export driver builds the root node it settles the exporter's
// name sanitising and update-of-changed-parts settings, the path of the JT
// file the run produces, and whether the External Detail Naming file can be
// used. After the root exists the root may be renamed through External
// Detail Naming, and the output unit is fixed: the JT units code of the root
// and, when the output unit differs from the model unit, a rescaling of the
// whole block. The driver calls, in order: setup_output_naming,
// check_external_detail_naming; after the root is made rename_root_by_edn and
// set_output_units_code; after the fix phase apply_output_units.
//
// JT units codes (a unit matches when it differs by less than 0.1 mm; rows
// tested in this order):
//   1 mm MILLIMETERS 2   25.4 INCHES 7   10 CENTIMETERS 3   1000 METERS 5
//   304.8 FEET 8         914.4 YARDS 9   anything else UNKNOWN 0
#ifndef KW_JT_OUTPUT_NAMING_H
#define KW_JT_OUTPUT_NAMING_H

#include <cstdint>
#include <string>

class JtkConfig;
class JtkCADExporter;
class JtkAssembly;
struct gco_block;

// Run-wide values, rebuilt by each run's setup_output_naming.
extern std::string output_jt_path;        // directory/name.jt of the run's JT file; empty before
extern int32_t jt_name_sanitize;          // 1 when the exporter sanitises names (option 45)
extern int32_t jt_update_changed_parts;   // 1 when only changed parts are written (option 33)
extern int32_t output_units_code;         // JT units code of the output; read by the part writers
// Set by the export driver when the exporter writes one file per part; never
// cleared by later runs of the process.
extern int32_t jt_per_part_output;

// Exporter naming settings and the output JT path of output_path. The name
// of the path (after its directory) becomes the run's file name by
// run_output_file_name; a console warning and a progress-file warning say so
// when that changes it.
void setup_output_naming(JtkConfig* config, JtkCADExporter* exporter, const char* output_path);
// The file name of an output name, one rule for every file the run names
// after its output (the JT file, its per-part folder, the PLM XML or STEP
// BOM file beside it): sanitised when name sanitising is on, then every
// character that the JT toolkit cannot put in a file name (\ / : * ? " < > |
// and control characters) becomes '_', as the toolkit does for the files it
// names itself.
std::string run_output_file_name(const std::string& name);
// 1 to go on; 0 (write problem counted, "Error : External Detail Naming file
// is not valid") when the named mapping file gave no mapping.
int check_external_detail_naming(JtkConfig* config, JtkCADExporter* exporter, const char* output_path);
// Names the root (and the output JT path) after the mapped MPARTNAME of the
// first design that has one.
void rename_root_by_edn(gco_block* block, JtkAssembly* root);
// Defaults the output unit (inches for source system 119, else the model
// unit) and returns its JT units code, which it keeps in output_units_code.
int set_output_units_code(gco_block* block);
// JT units code of a unit in millimetres; *name (may be null) receives its name.
int jt_units_code(double unit_mm, const char** name);
// Rescales the block from the model unit to the output unit when they differ
// by more than 0.1 mm. 0, or -2 when the rescaling failed.
int apply_output_units(gco_block* block);

#endif
