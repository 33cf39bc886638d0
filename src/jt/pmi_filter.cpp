// PMI attribute filter (see pmi_filter.h).
//
// Sections: the table; the line parser; the file reader and its report; the
// search.
#include "jt/pmi_filter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/well_known_attributes.h"

namespace {

// ----------------------------------------------------------------- the table ---

struct FilterTable {
    // Duplicate keys are kept side by side. A position in this vector is the index that
    // find_pmi_attr_filter returns and pmi_attr_filter_entry takes.
    std::vector<PmiAttrFilterEntry> entries;   // in file order
};

// A valid line given straight to the parser creates the table too, so it can exist before any
// load.
std::unique_ptr<FilterTable> filter_table;     // null until the first load
int last_status = 0;                            // status of the last load

const char* kDashLine = "---------------------------------------------------------------------\n";

}  // namespace

int pmi_attr_filter_loaded() { return filter_table ? 1 : 0; }

int pmi_attr_filter_count() { return filter_table ? static_cast<int>(filter_table->entries.size()) : 0; }

// The pointer goes into the vector, so a line added later or a reset can leave it dangling; use it
// before either happens.
const PmiAttrFilterEntry* pmi_attr_filter_entry(int index) {
    if (!filter_table || index < 0 || index >= pmi_attr_filter_count()) return nullptr;
    return &filter_table->entries[static_cast<size_t>(index)];
}

int pmi_attr_filter_status() { return last_status; }

// Leaves run_options.pmi_attr_map_file as it is. Once a load has stored the default path there,
// the load after a reset takes the option branch and reports a missing file as 1 instead of 4.
void reset_pmi_attr_filter() {
    filter_table.reset();
    last_status = 0;
}

// ----------------------------------------------------------- the line parser ---

int parse_pmi_attr_filter_bytes(const char* line, size_t length, int line_number) {
    // A null line is treated as an empty one and fails the length test below, before the pointer
    // is read.
    if (!line) length = 0;
    // One line end goes; a carriage return before it is part of it (files
    // written on Windows).
    if (length > 2 && line[length - 1] == '\n') {
        // "ab;c" with CR LF is 6 bytes and shrinks to 4. The length tests stop the trimming at 2
        // bytes, which the next check rejects anyway.
        --length;
        if (length > 2 && line[length - 1] == '\r') --length;
    }
    // The shortest line that passes has three characters, such as "a;b" or ";ab". A line like ";b"
    // is turned away here although it has a separator and a value.
    if (length <= 2) {
        log_continue("(line %d) : WARNING : not enough text !\n", line_number);
        return 0;
    }
    if (length > static_cast<size_t>(PMI_FILTER_LINE_LIMIT)) {
        log_continue("(line %d) Invalid : WARNING : line longer than %d characters\n", line_number,
                     PMI_FILTER_LINE_LIMIT);
        return 0;
    }
    // A key with a NUL inside could not equal a TAG, which is a C string, and the report would
    // show only the part before the NUL.
    if (std::memchr(line, '\0', length)) {
        log_continue("(line %d) Invalid : WARNING : line holds a NUL byte\n", line_number);
        return 0;
    }
    const char* separator = static_cast<const char*>(std::memchr(line, ';', length));
    if (!separator) {
        log_continue("(line %d) Invalid : WARNING : Missing seperator [%c]\n", line_number, ';');
        return 0;
    }
    // The position of the first separator is also the key's length. "NOTE;a;b" gives 4, so the key
    // is "NOTE" and the value is the remaining 8 - 4 - 1 = 3 characters, "a;b".
    const size_t at = static_cast<size_t>(separator - line);
    if (at + 1 >= length) {
        log_continue("(line %d) Invalid : WARNING : No text after seperator [%c]\n", line_number, ';');
        return 0;
    }
    if (!filter_table) filter_table.reset(new FilterTable);
    if (static_cast<int>(filter_table->entries.size()) >= PMI_FILTER_MAX_ENTRIES) {
        log_continue("(line %d) Invalid : WARNING : more than %d entries\n", line_number, PMI_FILTER_MAX_ENTRIES);
        return 0;
    }
    PmiAttrFilterEntry entry;
    entry.key.assign(line, at);
    entry.value.assign(line + at + 1, length - at - 1);
    // Logged before the push, because the move leaves the strings of entry with unspecified
    // contents.
    log_continue("\t(line %d) Valid   : [%s] -> [%s] recorded\n", line_number, entry.key.c_str(),
                 entry.value.c_str());
    filter_table->entries.push_back(std::move(entry));
    return 1;
}

int parse_pmi_attr_filter_line(const char* line, int line_number) {
    return parse_pmi_attr_filter_bytes(line, line ? std::strlen(line) : 0, line_number);
}

// ------------------------------------------------ the file reader and report ---

namespace {

// Continuation lines shown whatever the previous message was.
void forced_lines(const char* text) {
    // The flag is saved and put back so that the caller's later continuation lines are shown or
    // hidden as before.
    const int flag = get_last_level_flag();
    set_last_level_flag(1);
    log_continue("%s", kDashLine);
    log_continue("%s", text);
    log_continue("%s", kDashLine);
    set_last_level_flag(flag);
}

void report_status(int status, const std::string& path, int invalid) {
    char text[4096];
    switch (status) {
        case 1:
        case 4:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : File [%s] not found\n", path.c_str());
            break;
        case 2:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : KW_INST is unset\n");
            break;
        case 5:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : File [%s] failed to open for read\n",
                          path.c_str());
            break;
        case 6:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : File [%s] loaded\n", path.c_str());
            break;
        case 7:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : File [%s] has [%d] invalid lines\n",
                          path.c_str(), invalid);
            break;
        case 8:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : File [%s] has NO valid lines\n",
                          path.c_str());
            break;
        // The load does not get here with 0 or 3: those two only mean that the file exists, and
        // reading it replaces them with 5, 6, 7 or 8.
        default:
            std::snprintf(text, sizeof text, "PMI Attribute Filter : WARNING : Unexpected status condition !\n");
            break;
    }
    forced_lines(text);
    // Status 7 counts as a warning too, although the valid lines of that file are in the table and
    // in use.
    if (status == 6) {
        screen_print("%s\n", text);
    } else {
        screen_warn("%s\n", text);
        ++warning_counter;
    }
}

// Reads one line of the stream into line (line end included when there is
// one). Reading stops after PMI_FILTER_LINE_LIMIT + 2 bytes: the rest of a
// longer line is skipped, so a hostile file costs no memory. false at the
// end of the file.
bool read_line(FILE* file, std::string& line) {
    line.clear();
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        // The two extra bytes leave room for CR LF after a line of exactly the limit. A longer
        // line keeps more than the limit even after trimming, so the parser still sees that it is
        // too long.
        if (line.size() < static_cast<size_t>(PMI_FILTER_LINE_LIMIT) + 2) line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return any;
}

}  // namespace

int load_pmi_attr_filter() {
    std::string path;
    int status;
    if (run_options.pmi_attr_map_file && run_options.pmi_attr_map_file[0]) {
        path = run_options.pmi_attr_map_file;
        status = file_exists(path.c_str()) ? 0 : 1;
    } else {
        const char* inst = std::getenv("KW_INST");
        if (!inst) {
            status = 2;
        } else {
            path = std::string(inst) + "/data/jt/pmi_attr_map.txt";
            status = file_exists(path.c_str()) ? 3 : 4;
            // The default path becomes the option's value.
            char* copy = static_cast<char*>(std::malloc(path.size() + 1));
            // This also happens when the default file is missing. The old option string is
            // released with free, so it has to come from malloc, as the copy does. If malloc
            // fails, the option keeps its value and this load goes on with path.
            if (copy) {
                std::memcpy(copy, path.c_str(), path.size() + 1);
                std::free(run_options.pmi_attr_map_file);
                run_options.pmi_attr_map_file = copy;
            }
        }
    }

    char heading[4096];
    std::snprintf(heading, sizeof heading, "PMI Attribute Filter : Process mapping file [%s] :\n", path.c_str());
    forced_lines(heading);

    // Created even when no file can be read, so pmi_attr_filter_loaded gives 1 after a failed
    // load. An existing table is kept and new lines go after its entries.
    if (!filter_table) filter_table.reset(new FilterTable);

    int valid = 0, invalid = 0;
    if (status == 0 || status == 3) {
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file) {
            status = 5;
        } else {
            const int flag = get_last_level_flag();
            set_last_level_flag(1);
            std::string line;
            for (int number = 0; read_line(file, line); ++number) {
                // read_line returned true, so the line holds at least one byte. Only a "#" in the
                // first column makes a comment; one after a space goes to the parser.
                if (line[0] == '#') {
                    log_continue("\t(line %d) Ignored : Comment line\n", number);
                } else if (line == "\n" || line == "\r\n") {
                    log_continue("\t(line %d) Ignored : Empty line\n", number);
                } else if (parse_pmi_attr_filter_bytes(line.data(), line.size(), number)) {
                    ++valid;
                } else {
                    ++invalid;
                }
            }
            set_last_level_flag(flag);
            std::fclose(file);
            // Three valid lines and one invalid give 7. A file of nothing but comments gives 8,
            // since ignored lines count as neither.
            if (valid > 0) status = invalid > 0 ? 7 : 6;
            else status = 8;
        }
    }
    last_status = status;
    report_status(status, path, invalid);
    return 0;
}

// ---------------------------------------------------------------- the search ---

int find_pmi_attr_filter(const gco_attribute_list* attributes) {
    if (!filter_table || filter_table->entries.empty() || !attributes || !attributes->attributes) return -1;
    const char* tag = nullptr;
    for (int i = 0; i < attributes->num_attributes; ++i) {
        const gco_attribute& row = attributes->attributes[i];
        // The first TAG row decides: the search stops there even when the row has no value, and a
        // second TAG row is not looked at.
        if (row.key == ATTR_KEY_TAG && row.value_type == 't') {
            if (row.num_values > 0 && row.values) tag = row.values[0].t;
            break;
        }
    }
    if (!tag || !tag[0]) return -1;
    const bool show = std::getenv("KW_DEBUG_USER_ATTR") != nullptr;
    if (show) console_print(KW_CONSOLE_PLAIN, "Searching for attribute filter for '%s'\n", tag);
    int found = -1;
    for (size_t i = 0; i < filter_table->entries.size(); ++i) {
        // The whole text is compared, case included. An entry with an empty key cannot match, as
        // an empty TAG has already returned.
        if (filter_table->entries[i].key != tag) continue;
        if (show) console_print(KW_CONSOLE_PLAIN, " ... Found Match\n");
        // No break here, so a later duplicate overrides an earlier one: with the same key at 0 and
        // 3 the result is 3.
        found = static_cast<int>(i);
    }
    return found;
}
