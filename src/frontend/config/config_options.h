// Eai_ConfigOptions: the loaded configuration of one run.
//
// Reads the "EAITranslator" block (from the working copy) and the "JtOptions",
// CAD system ("Catia4Options") and "GeneralOptions" blocks (from the file)
// into four string maps with lower-case keys. The option parser turns blocks
// into extra command-line arguments with blockToArgs, which walks the option
// table (config_option_table.h): an argument already in the merged list wins,
// so a keyword on the command line beats the file. The mask rows of a block
// (entity types, layers, set and entity names, no-show) change the selection
// at once through config_selection.h and add no arguments. Findings are lines
// of the Eai_Logger the object derives from.
//
// Typical use by one run:
//     TextString path;
//     Eai_ConfigFile locator(argc, argv, KW_CONFIG_DEFAULT_NAME, path);
//     Eai_ConfigOptions config(path.isEmpty() ? nullptr : path.c_str(), KW_CAD_SYSTEM_CATIA4);
//     int32_t merged_argc = 0;  char** merged_argv = nullptr;
//     config.blockToArgs("catia4options", argc, argv, &merged_argc, &merged_argv);
//     if (config.hasJtBlock()) { ... "jtoptions", then "generaloptions" ... }
//     ...scan merged_argv...
//     free_config_args(&merged_argc, &merged_argv);
#ifndef KW_FRONTEND_CONFIG_CONFIG_OPTIONS_H
#define KW_FRONTEND_CONFIG_CONFIG_OPTIONS_H

#include <cstdint>
#include <string>

#include "base/containers/char_char_hash.h"
#include "base/run_options.h"
#include "base/containers/string_list.h"
#include "frontend/config/config_file_reader.h"

// CAD system code of this translator (CATIA V4, block "Catia4Options").
constexpr int32_t KW_CAD_SYSTEM_CATIA4 = 0;

// config_output_directory (base/run_options.h) is set from the
// "OutputDirectory" value of the "EAITranslator" block by each load, and
// cleared by a load of a configuration without one.

struct Eai_ConfigOptions : Eai_ConfigFile_IO {
    Generic_CharChar_Hash cad_block;         // the block named by the CAD system code
    Generic_CharChar_Hash jt_block;          // the "JtOptions" block
    Generic_CharChar_Hash general_block;     // the "GeneralOptions" block (read only with a JtOptions block)
    Generic_CharChar_Hash translator_block;  // the "EAITranslator" block
    int32_t cad_code;                        // CAD system code given at construction; 0 CATIA V4
    int32_t has_jt_block;                    // 1 when the file has a "JtOptions" block, else 0
    StringList set_names;                    // names of the last ProcessSetNames setting
    StringList entity_names;                 // names of the last ProcessEntityNames setting

    // Loads the configuration at config_path (null: none; the object then
    // converts nothing). Records "Failed to find [%s] in" with the path for a
    // missing "EAITranslator" block (nothing else is then read). The CAD
    // block, "JtOptions" and (with a JtOptions block) "GeneralOptions" are
    // optional: a missing one is no finding.
    Eai_ConfigOptions(const char* config_path, int32_t cad_system_code);
    ~Eai_ConfigOptions();

    // Block name of the CAD system code: 0 "Catia4Options", 1 "Catia5Options",
    // 2 "PROTKOptions", 3 "InventorOptions", 4 "CaddsOptions",
    // 5 "SolidWorksOptions", any other "BorvaneOptions".
    const char* cadBlockName() const;

    // Appends the settings of one block to the merged argument list. block_name
    // "jtoptions" (any case) converts the JT block map, "generaloptions" the
    // general one, any other name the CAD block map. With a JtOptions block in
    // the file the rows are those of the table block named block_name (any
    // case); without one every row of the table is used. run_argv holds
    // run_argc arguments ("PRINT_ARGS" or "print_args" from the second on
    // switches the trace on). *merged_argv is an array made with malloc
    // (or null with *merged_argc 0) of *merged_argc strings made with malloc,
    // kept null-terminated; when *merged_argc is 0 it is first filled with
    // copies of the run arguments. New arguments go at the end; the array
    // grows with realloc. A value that no row of its key can use (a list
    // value that is no choice, a bool or mask value other than true and
    // false, an int or double value that is no such number) adds nothing and
    // is recorded once as the warning "Configuration file <path> line <n>"
    // with "<Key> = "<value>" <why>", in the order of the table's rows.
    // Release it with free_config_args. Returns the number
    // of arguments appended, -1 for a null list or when memory runs out (the
    // list then holds what was made).
    int32_t blockToArgs(const char* block_name, int32_t run_argc, const char* const* run_argv,
                        int32_t* merged_argc, char*** merged_argv);
    // *flag becomes 1 when the translator block's "writewhichfiles" equals,
    // ignoring case, ASSEMBLY_ONLY with or without enclosing double quotes,
    // else 0. Returns 1.
    int assemblyOnly(int32_t* flag);
    // Prints "\n  Using config file (%s)\n\n" on the console; with a logger
    // output also logs the file (info) and the working copy (debug).
    void printConfigFile();

    // One entity-type setting (key lower case): the value must be "true",
    // "TRUE", "false" or "FALSE", else an error line and 0. 1 otherwise.
    int processMaskKey(const char* key, const char* value);
    // One ProcessLayers setting applied to count flags: *mode becomes -1, or 1
    // with *name set for "current_layer_filter" (name CURRENT_LAYER_FILTER)
    // and for a value holding a letter or a mark (name the value), which clear
    // every flag; any other value goes to processLayers.
    void processLayerSetting(int32_t* flags, int32_t count, const char* value, int32_t* mode,
                             std::string* name);
    // A list of layer numbers and ranges ("1,3-5"), or ALL_LAYERS. 1 when the
    // value was usable; unusable values (empty, a number above 255) are a
    // warning and leave the flags as described in the .cpp.
    int processLayers(int32_t* flags, int32_t count, const char* value);
    // ProcessEntityNames: ALL_ENTITIES selects every entity; otherwise exactly
    // the comma-separated names.
    void processEntityNames(const char* value);
    // ProcessSetNames: ALL_SETS selects every set; otherwise exactly the
    // comma-separated names.
    void processSetNames(const char* value);

    int32_t hasJtBlock() const { return has_jt_block; }
    Generic_CharChar_Hash& cadBlockMap() { return cad_block; }
    Generic_CharChar_Hash& jtBlockMap() { return jt_block; }
    Generic_CharChar_Hash& generalBlockMap() { return general_block; }
    Generic_CharChar_Hash& translatorBlockMap() { return translator_block; }
};

// 1 when text is "true" or "TRUE" (is_true_text), "false" or "FALSE" (is_false_text).
int is_true_text(const char* text);
int is_false_text(const char* text);
// 1 when every number (run of digits) in text is below 256.
int layer_numbers_valid(const char* text);
// The set flags of count layers as text: each run of consecutive layers as
// "first-last", each single layer as its number, joined by commas ("1,3-5").
std::string layer_ranges_text(const int32_t* flags, int32_t count);
// Gives a number text the decimal point decimal_point: with '.' the first ','
// becomes '.'; with ',' the first '.' becomes ','; other points change nothing.
// The conversion uses the decimal point of the current locale.
void convert_decimal_separator(char* text, char decimal_point);
// Releases a merged argument list (every string and the array); the count
// becomes 0 and the array null.
void free_config_args(int32_t* argc, char*** argv);

#endif
