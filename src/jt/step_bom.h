// The STEP assembly file with a bill of materials: the whole block is written
// to a temporary GCO interchange file (binary form), and the outside converter
// qel_stepbom.exe turns that file into the STEP file. The converter is started
// with an argument vector, never through a shell, so every path reaches it as
// one argument exactly as it is.
//
// Where the converter lies: KW_INST/bin when KW_INST is set, else the bin
// folder of the program's own install directory (the directory above the
// program's, platform/os/system_info.h). The property mapping file handed to
// it lies below the same directory, in data/step.
#ifndef KW_JT_STEP_BOM_H
#define KW_JT_STEP_BOM_H

#include <string>
#include <vector>

struct gco_block;

// The converter's file name in its bin folder.
constexpr const char* STEP_BOM_CONVERTER_NAME = "qel_stepbom.exe";

// The directory the converter and its data lie below: KW_INST when set (even
// empty), else the program's install directory. *from_kw_inst tells which.
std::string step_bom_install_directory(bool* from_kw_inst);

// The converter: <install>/bin/qel_stepbom.exe.
std::string step_bom_converter_path(const std::string& install);

// The property mapping file: <install>/data/step/stepbom_property_mapping.txt.
std::string step_bom_mapping_path(const std::string& install);

// The converter's argument list in order, the converter first (mode 1
// write_stepbom, 2 the edition-2 options, which add "write_bom_ed2").
std::vector<std::string> step_bom_arguments(const std::string& converter, const std::string& gco_path,
                                            const std::string& output_path, const std::string& mapping_path,
                                            int mode, const std::string& progress_path);

// Creates the temporary GCO file for the STEP file at output_path in
// temp_dir (ending in '/'): <base name of output_path without extension>.gco,
// created exclusively (O_CREAT | O_EXCL, not through a link, mode 0600); when
// that name is taken, a new unique <base>_XXXXXX.gco made the same way. The
// file is left empty and closed for the GCO writer, which takes a path, not
// an open file: it opens the name again and writes it from the start. The
// name is ours from its creation on (in a sticky temporary directory no one
// else can replace it). The path, or empty (errno set) when no file could be
// created.
std::string create_step_bom_gco_file(const std::string& temp_dir, const std::string& output_path);

// Writes the block to the temporary GCO file, runs the converter on it to make
// the STEP file at path and waits for it; the temporary file is removed
// afterwards unless KW_KEEP_STEP_FILES is set (it stays when the converter
// could not be started). 1 when the converter ended with 0; -1 otherwise,
// also when the converter does not exist or the temporary file cannot be
// created.
int write_step_bom(gco_block* block, const char* path);

#endif
