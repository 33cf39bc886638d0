// External Detail Naming: JT node and file names decided from outside.
//
// The option ext_detail_naming names a mapping file of input names (file
// names, model part names) and the names to use for them. One object per
// process loads it at the first request that carries the path and answers
// lookups for the rest of the process.
//
// Mapping file: text, one record a line, lines of up to 1023 characters;
// line numbers in messages count from 0.
//   "DATA-FILE;Nomenclature..." of 34 or more characters   header, ignored
//   an empty line                                           ignored
//   key;name                                                a mapping: the key is the text
//                                                           before the first ';' (may be
//                                                           empty), the name all the text
//                                                           after it; the first key wins
// A line of fewer than 3 characters as read (line end included), one without
// ';', one whose only ';' ends it, one longer than 1023 characters, one that
// is not UTF-8 text: invalid, reported and skipped. A carriage return before
// the line end is not part of the name.
#ifndef KW_JT_EXTERNAL_DETAIL_NAMING_H
#define KW_JT_EXTERNAL_DETAIL_NAMING_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/containers/char_char_hash.h"

// Longest line of the mapping file, line end not counted.
constexpr size_t KW_EDN_LINE_MAX = 1023;

class ExternalDetailNaming {
public:
    // Load results.
    enum Status {
        loadedOK = 1,
        fileNotFound = 3,
        fileOpenFailed = 4,
        someInvalidLines = 6,
        noValidLines = 7
    };

    // The process's object: the first call with a path makes it and loads
    // that file; later calls return it whatever they pass; calls without a
    // path before then return null.
    static ExternalDetailNaming* instance(const char* path);

    // Loads the file at path and reports the status.
    explicit ExternalDetailNaming(const char* path);
    ExternalDetailNaming(const ExternalDetailNaming&) = delete;
    ExternalDetailNaming& operator=(const ExternalDetailNaming&) = delete;

    // Reads mapping lines from stream (the loading without its report);
    // returns the status 1, 6 or 7. name appears in the messages.
    int readMapping(FILE* stream, const char* name);
    // Status message, its counter and the console line.
    void reportStatus() const;

    // Name mapped to key, or null. lookup logs what it found and counts a
    // missing mapping as an error; lookupQuiet says nothing unless key is
    // null. The result stays valid until the next call of the same kind.
    const char* lookup(const char* key);
    const char* lookupQuiet(const char* key);

    // Custom-mode JT file name of name (its ".jt" dropped): name.jt, or with
    // the per-part flag set and plain 0, top/name.jt; null without a custom
    // root (or, per part, without a top-level name). Valid until the next call.
    const char* makeFileName(const char* name, int plain);
    // Records the custom root directory and top-level name (may be null);
    // with both and a library-part file, resets the reuse target directory.
    void setCustomRoot(const char* root, const char* top);
    // Custom naming modes; setting one clears the other.
    void setPerPartNaming() { per_part = 1; full_shatter = 0; }
    void setFullShatterNaming() { full_shatter = 1; per_part = 0; }

    Generic_CharChar_Hash mapping;   // key -> name; the first line with a key wins
    int32_t status = 0;              // Status of the load
    int32_t lines_read = 0;          // every line read
    int32_t valid_lines = 0;         // lines that gave a mapping (repeated keys too)
    int32_t per_part = 0;            // 1: custom file names under the top-level name
    int32_t full_shatter = 0;        // 1: custom file names without it (not read here)
    std::string path;                // the mapping file
    std::string custom_root;         // custom root directory; empty when none
    std::string top_name;            // top-level name; empty when none

private:
    void handleLine(const std::string& raw, bool ended, int line_number);

    std::string last_lookup_;        // result of lookup
    std::string last_quiet_;         // result of lookupQuiet
    std::string last_file_name_;     // result of makeFileName
};

// Number of mappings of edn (0 for null).
int edn_mapping_count(const ExternalDetailNaming* edn);
// Lookup of "name.extension"; null when either part (or edn) is absent.
const char* edn_lookup_with_extension(ExternalDetailNaming* edn, const char* name, const char* extension);
const char* edn_lookup_with_extension_quiet(ExternalDetailNaming* edn, const char* name,
                                            const char* extension);

#endif
