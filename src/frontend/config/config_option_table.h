// The configuration option table: for every key a configuration block may
// hold, the kind of setting, the command-line arguments it becomes and the
// value that adds nothing.
//
// 207 rows in order: eight blocks, each a header row (type "****", the block
// name as key) followed by its rows, then the end row ("end", "endflag").
// Column meanings by type:
//   bool                  column2: argument for "true", column3: argument for
//                         "false" (empty: none); default: the value that adds nothing
//   char, int, double     column2: keyword put before the value; default: the
//                         value that adds nothing (char defaults are quoted)
//   list                  column2: accepted values, column3: their argument
//                         texts ("_" none; two words give two arguments), ';'-separated
//   mask, kmask, smask,   column2: description of the accepted values; the
//   tmask                 setting changes the selection tables directly
//   aopt                  free arguments in the value
// Only the first letter of the type decides; keys are matched lower-cased.
#ifndef KW_FRONTEND_CONFIG_CONFIG_OPTION_TABLE_H
#define KW_FRONTEND_CONFIG_CONFIG_OPTION_TABLE_H

#include <cstdint>

struct ConfigOptionRow {
    const char* type;           // "****" header, "end" end row, else the kind of setting
    const char* key;            // configuration key (block name in a header row)
    const char* column2;        // see the table of column meanings above
    const char* column3;        // see the table of column meanings above
    const char* default_value;  // see the table of column meanings above
};

// Number of rows including the eight header rows and the end row.
constexpr int32_t KW_CONFIG_OPTION_ROW_COUNT = 207;

// The table; row KW_CONFIG_OPTION_ROW_COUNT - 1 is the end row.
extern const ConfigOptionRow config_option_table[KW_CONFIG_OPTION_ROW_COUNT];

#endif
