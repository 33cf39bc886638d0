// CAD property mapping file (see cad_property_map.h).
//
// Sections: line parsing; the process-wide table; template file; lookup.
#include "jt/cad_property_map.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "base/text_file.h"

namespace {

// Longest line taken, line end excluded; longer lines are skipped whole.
constexpr size_t kMaxLineLength = 1023;
// Fields of a mapping line.
constexpr size_t kFieldCount = 6;

// ------------------------------------------------------------ line parsing ---

// "\," and "\\" become the second character.
std::string unescape_name(const std::string& field) {
    // A backslash before any other character, or at the end of the field, stays as it is: "a\b"
    // comes back unchanged, while "a\,b" becomes "a,b".
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size() && (field[i + 1] == ',' || field[i + 1] == '\\')) ++i;
        out.push_back(field[i]);
    }
    return out;
}

// A name as fields 1 and 2 hold it: backslashes and commas escaped, so that
// every name reads back as written.
std::string escape_name(const char* name) {
    // The inverse of unescape_name. Escaping the backslash too keeps a name that ends in one from
    // swallowing the separator after it: "x\" is written as "x\\", and the even count lets the
    // next comma split.
    std::string out;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == ',') out.push_back('\\');
        out.push_back(*c);
    }
    return out;
}

// Splits a mapping line into its fields. In the first two fields a comma after
// an odd number of backslashes belongs to the field. false unless there are
// exactly six fields.
bool split_mapping_line(const std::string& line, std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    size_t backslashes = 0;  // backslashes right before the current character
    for (char c : line) {
        // Once two fields are closed, backslashes lose their meaning. In "a\,b,c,1,0,0,0" the
        // first comma follows one backslash and stays in field 1; in "a\\,b,1,0,0,0" two
        // backslashes precede it, so it separates.
        const bool escaped = fields.size() <= 2 && (backslashes % 2) == 1;
        if (c == ',' && !escaped) {
            fields.emplace_back();
            backslashes = 0;
            continue;
        }
        fields.back().push_back(c);
        backslashes = (c == '\\') ? backslashes + 1 : 0;
    }
    // The count is checked before unescaping, which needs both name fields to exist. On false the
    // caller's vector holds raw pieces and must not be used.
    if (fields.size() != kFieldCount) return false;
    fields[0] = unescape_name(fields[0]);
    fields[1] = unescape_name(fields[1]);
    return true;
}

// The comparison is exact, so "Null" counts as an ordinary source name.
bool is_default_source(const std::string& source) {
    return source.empty() || source == "NULL" || source == "null";
}

// ------------------------------------------------------ process-wide table ---

struct MappingEntry {
    std::string source;          // field 1
    CadPropertyMapping mapping;  // fields 2 to 6
    bool reported = false;       // its outcome has been logged once
};

// NotLoaded makes the next lookup with a path load or create the file, Loaded answers from the
// entries, and Created only collects names in the template.
enum class TableState { NotLoaded, Loaded, Created };

// Named sources are unique here because the loader drops repeats; default sources may occur
// several times.
struct MappingTable {
    TableState state = TableState::NotLoaded;
    std::vector<MappingEntry> entries;  // valid lines in file order
};

MappingTable& table() {
    // Built at the first call and returned by reference, so the loader, the lookup and the reset
    // all work on one table.
    static MappingTable t;
    return t;
}

// Reads the file into the table; the number of entries taken. An unreadable
// file logs an error and gives 0.
int load_mapping_file(const char* path) {
    MappingTable& t = table();
    // A load can follow an earlier one that took no entries, so it starts from an empty list.
    t.entries.clear();
    // On Linux, opening a directory for reading succeeds and only the reads fail, so directories
    // are turned away first and get the same error as a file that does not open.
    FILE* file = is_directory(path) ? nullptr : std::fopen(path, "r");
    if (!file) {
        log_error("Unable to open CAD Property Mapping file %s\n", path);
        return 0;
    }
    std::string line;
    std::vector<std::string> fields;
    bool too_long = false;
    int line_number = 0;
    while (read_bounded_line(file, kMaxLineLength, line, &too_long)) {
        // Skipped lines are counted as well, so the numbers in the warnings match the file.
        ++line_number;
        if (too_long) {
            log_warn("Ignoring line %d in property mapping table : longer than %d characters\n", line_number,
                     static_cast<int>(kMaxLineLength));
            continue;
        }
        if (line.empty() || line[0] == '#') {
            log_debug("Ignoring line in property mapping table :- \"%s\"\n", line.c_str());
            continue;
        }
        if (!split_mapping_line(line, fields)) {
            log_warn("Ignoring line in property mapping table :- \"%s\"\n", line.c_str());
            continue;
        }
        // Among lines with the same source name the first one stands. Default lines are exempt
        // from this check; the lookup settles which of them counts.
        if (!is_default_source(fields[0])) {
            bool repeated = false;
            for (const MappingEntry& e : t.entries)
                if (e.source == fields[0]) repeated = true;
            if (repeated) {
                log_warn("Ignoring line %d in property mapping table : %s is mapped by an earlier line\n",
                         line_number, fields[0].c_str());
                continue;
            }
        }
        MappingEntry entry;
        entry.source = fields[0];
        entry.mapping.target = fields[1];
        entry.mapping.code = leading_integer(fields[2].c_str());
        entry.mapping.default_value = fields[3];
        entry.mapping.value_type = fields[4];
        entry.mapping.default_units = fields[5];
        t.entries.push_back(std::move(entry));
    }
    std::fclose(file);
    return static_cast<int>(t.entries.size());
}

// --------------------------------------------------------- template file ---

const char* const kTemplateHeader[] = {
    "# Mapping from input attribute name to JT property name\n",
    "#\n",
    "# Line Format:-\n",
    "# Source name,Target name,Data derived from,Default Value,Value Type,Default Units\n",
    "#     Data derived from:-\n",
    "#     0 - Do not convert\n",
    "#     1 - Use the source values as given\n",
    "#     2 - Calculate the values form the source data\n",
    "#     3 - Always use the default values\n",
    "#     4 - Use the default values where no other values are found\n",
    "#     5 - Use null values only where no other values are found\n",
    "#     6 - Use the source values as given and hide\n",
    "#\n",
};

// The template line of a name; empty for a name that cannot stand on one line.
std::string template_line(const char* name) {
    // A line break inside the name would split the record into two lines, neither of which reads
    // back as this mapping.
    if (std::strpbrk(name, "\r\n")) return std::string();
    const std::string escaped = escape_name(name);
    // Code 1 with the name as its own target means that a later process reading the untouched
    // template writes the property under its own name.
    return escaped + "," + escaped + ",1,0,0,0\n";
}

// Creates the template file with the header and the first name.
void create_template_file(const char* path, const char* name) {
    FILE* file = std::fopen(path, "w");
    if (!file) {
        log_error("Unable to create CAD Property Mapping file %s\n", path);
        return;
    }
    log_info("CAD Property File %s : created \n", path);
    for (const char* line : kTemplateHeader) std::fputs(line, file);
    std::fputs(template_line(name).c_str(), file);
    std::fclose(file);
}

// Appends the name's template line unless a line of the file already names it.
void record_template_name(const char* path, const char* name) {
    const std::string record = template_line(name);
    if (record.empty()) {
        log_debug("CAD Property %s not recorded in the mapping file: the name holds a line break\n", name);
        return;
    }
    // Mode "a+" allows reading the existing lines while every write goes to the end, so lines
    // already in the file are never overwritten.
    FILE* file = is_directory(path) ? nullptr : std::fopen(path, "a+");
    if (!file) return;
    // The C standard leaves the first read position of an append stream to the implementation, so
    // it is set to the start.
    std::rewind(file);
    std::string line;
    std::vector<std::string> fields;
    bool too_long = false;
    bool present = false;
    while (!present && read_bounded_line(file, kMaxLineLength, line, &too_long)) {
        if (too_long || line.empty() || line[0] == '#') continue;
        // The field is already unescaped, so it compares directly with the raw name: the line for
        // "a\,b" matches the name "a,b".
        if (split_mapping_line(line, fields) && fields[0] == name) present = true;
    }
    if (!present) {
        // C requires a positioning call between reading and writing on the same update stream,
        // unless the read ended at end of file.
        std::fseek(file, 0, SEEK_END);
        std::fputs(record.c_str(), file);
    }
    std::fclose(file);
}

// ------------------------------------------------------------------ lookup ---

const char* outcome_format(int code) {
    // The codes 2 to 5 and unknown ones share the last text. The suppressing formats use only the
    // first of the two names passed; printf-style formatting ignores the surplus argument.
    switch (code) {
        case CAD_PROP_AS_GIVEN: return "CAD Property %s : Mapped to %s by CAD Property Mapping\n";
        case CAD_PROP_AS_GIVEN_HIDDEN: return "CAD Property %s : Mapped to %s and HIDDEN by CAD Property Mapping\n";
        case CAD_PROP_DO_NOT_CONVERT: return "CAD Property %s : Suppressed by CAD Property Mapping\n";
        default: return "CAD Property %s : Suppressed by invalid \"derive from\" setting in CAD Property Mapping\n";
    }
}

void report_not_found(const char* name) {
    log_debug("No mapping found for CAD Property %s in CAD Property Mapping file\n", name);
}

}  // namespace

// The first call with a path settles the state, and later calls follow it. A loaded table is not
// tied to its path: a call with another path is answered from the same entries until the table is
// reset.
int read_cad_property_mapping(const char* path, const char* name, CadPropertyMapping* found) {
    if (!path || !path[0] || !name) return 0;
    MappingTable& t = table();

    if (t.state == TableState::NotLoaded) {
        // Only existence is tested. A file that exists but cannot be read goes on to the loader
        // and its error, and is not replaced by a new template.
        if (access(path, F_OK) != 0) {
            create_template_file(path, name);
            // Keeps later lookups away from the loader, so the template's lines do not start to
            // map names halfway through the process.
            t.state = TableState::Created;
            return 0;
        }
        const int count = load_mapping_file(path);
        // The state moves on only when there are entries; otherwise it stays NotLoaded and the
        // next lookup reads the file again.
        if (count == 0) {
            report_not_found(name);
            return 0;
        }
        t.state = TableState::Loaded;
        log_info("\nCAD Property Mapping file \"%s\" contains %d mappings\n", path, count);
        for (const MappingEntry& e : t.entries)
            log_debug("CAD Property Mapping %s, %s, %d, %s, %s,\n", e.source.c_str(), e.mapping.target.c_str(),
                      e.mapping.code, e.mapping.default_value.c_str(), e.mapping.value_type.c_str());
        log_debug("\n");
    }

    if (t.state == TableState::Created) {
        record_template_name(path, name);
        return 0;
    }

    for (MappingEntry& e : t.entries) {
        // Default entries are passed over, so a property really called "NULL" is answered by the
        // default rule below.
        if (is_default_source(e.source) || e.source != name) continue;
        if (!e.reported) {
            e.reported = true;
            log_debug(outcome_format(e.mapping.code), name, e.mapping.target.c_str());
        }
        if (found) *found = e.mapping;
        // The result 1 means that a line answers, not that the property is to be written: code 0
        // gets here too, so the caller must look at found->code.
        return 1;
    }
    const MappingEntry* default_entry = nullptr;
    // The loop runs to the end, so the last default line wins. Only its code is used: with
    // "NULL,X,6,0,0,0" the name "Mass" gives target "Mass" and code 6.
    for (const MappingEntry& e : t.entries)
        if (is_default_source(e.source)) default_entry = &e;
    if (default_entry) {
        if (found) {
            *found = CadPropertyMapping();
            found->target = name;
            found->code = default_entry->mapping.code;
        }
        return 1;
    }
    report_not_found(name);
    return 0;
}

int map_property_name(const char* name, CadPropertyMapping* found) {
    // A null or empty option needs no test here, as the called lookup returns 0 for it.
    return read_cad_property_mapping(run_options.cad_prop_map_file, name, found);
}

void reset_cad_property_mapping() {
    table().state = TableState::NotLoaded;
    table().entries.clear();
}
