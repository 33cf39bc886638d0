// PLM XML property mapping file (see plmxml_property_map.h).
#include "jt/plmxml/plmxml_property_map.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "base/text_file.h"

namespace {

// Longest line taken, line end excluded; longer lines are skipped whole.
constexpr size_t kMaxLineLength = 1023;

struct MappingTable {
    std::string path;                              // file the table was loaded from
    bool loaded = false;                           // the file was found and read
    std::vector<PlmxmlPropertyMapping> entries;    // valid lines in file order
};

MappingTable& table() {
    static MappingTable t;
    return t;
}

// Splits a line with exactly five commas into its six fields.
bool split_line(const std::string& line, PlmxmlPropertyMapping* entry) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    if (fields.size() != 6) return false;
    entry->source = fields[0];
    entry->target = fields[1];
    entry->derived_from = leading_integer(fields[2].c_str());
    entry->default_value = fields[3];
    entry->value_type = fields[4];
    entry->default_units = fields[5];
    return true;
}

}  // namespace

int load_plmxml_property_map(const char* path, int* broken_lines) {
    MappingTable& t = table();
    t.entries.clear();
    t.loaded = false;
    t.path = path ? path : "";
    if (broken_lines) *broken_lines = 0;
    if (!path || access(path, F_OK) != 0) return -1;
    FILE* file = is_directory(path) ? nullptr : std::fopen(path, "r");
    t.loaded = true;
    if (!file) {
        log_error("Unable to open CAD Property Mapping file %s\n", path);
        return -2;
    }
    std::string line;
    bool too_long = false;
    int line_number = 0;
    int broken = 0;
    while (read_bounded_line(file, kMaxLineLength, line, &too_long)) {
        ++line_number;
        if (too_long) {
            log_warn("Ignoring line %d in PLMXML Property Mapping file %s : longer than %d characters\n",
                     line_number, path, static_cast<int>(kMaxLineLength));
            ++broken;
            continue;
        }
        if (line.empty() || line[0] == '#') {
            log_debug("Ignoring line in property mapping table :- \"%s\"\n", line.c_str());
            continue;
        }
        PlmxmlPropertyMapping entry;
        if (!split_line(line, &entry)) {
            log_warn("Ignoring line in property mapping table :- \"%s\"\n", line.c_str());
            ++broken;
            continue;
        }
        t.entries.push_back(std::move(entry));
    }
    std::fclose(file);
    if (broken_lines) *broken_lines = broken;
    return static_cast<int>(t.entries.size());
}

void reset_plmxml_property_map() {
    MappingTable& t = table();
    t.entries.clear();
    t.loaded = false;
    t.path.clear();
}

int map_plmxml_property(const char* name, PlmxmlPropertyMapping* found) {
    const char* path = run_options.plmxml_prop_map_file;
    if (!name || !path || !*path) return 0;
    MappingTable& t = table();
    // Loaded at the first lookup; a file that was not there is looked for
    // again, and another file named by the run replaces the table.
    if (!t.loaded || t.path != path) load_plmxml_property_map(path, nullptr);
    for (const PlmxmlPropertyMapping& e : t.entries) {
        if (e.source == name) {
            log_info("PLMXML Property %s found in PLMXML Property Mapping file %s\n", name, path);
            if (found) *found = e;
            return 1;
        }
    }
    log_info("No mapping found for PLMXML Property %s in PLMXML Property Mapping file %s\n", name, path);
    return 0;
}
