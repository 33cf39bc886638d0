// Library parts file, writing side (see library_parts.h).
#include "jt/library_parts.h"

#include <cstdio>
#include <cstring>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "jt/jt_exporter_setup.h"
#include "jt/name_sanitizer.h"
#include "jt/output_naming.h"
#include "jt/reuse_parts.h"

namespace {

// A library parts file larger than this is not read: it would take the memory
// of its whole text at every recording.
constexpr long kLibraryFileSizeLimit = 256L * 1024 * 1024;

// Structure mode of the exporter that writes one file per part.
constexpr int kStructurePerPart = 2;

std::vector<int>& ditto_list() {
    static std::vector<int> list;
    return list;
}

// The text of the detail's first attribute row named FILENAME or
// REFASSYNAME; null when there is none or it holds no text.
const char* input_text_of(gco_block* block, int detail_id) {
    if (!block || !block->gco_data || detail_id < 0 || detail_id >= block->num_ents) return nullptr;
    const gco_attribute_list* list = block->gco_data[detail_id].attributes;
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, "FILENAME") != 0 && std::strcmp(row.name, "REFASSYNAME") != 0) continue;
        if (row.value_type != 't' || row.num_values < 1 || !row.values || !row.values[0].t) return nullptr;
        return row.values[0].t;
    }
    return nullptr;
}

// Where the library's JT files are: the per-part directory of a per-part
// export, else the output directory; empty when the driver recorded neither.
std::string target_directory() {
    if (structure_mode == kStructurePerPart && !reuse_output.part_directory.empty())
        return reuse_output.part_directory;
    return reuse_output.directory;
}

// The whole file in bytes: 0, or -1 with a message when it cannot be read
// or is too large to be a library parts file.
int read_library_file(const char* path, std::string* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return -1;
    std::string text;
    char chunk[8192];
    size_t got = 0;
    bool too_large = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (text.size() + got > static_cast<size_t>(kLibraryFileSizeLimit)) {
            too_large = true;
            break;
        }
        text.append(chunk, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (too_large) {
        log_warn("\tLibrary parts file %s is larger than %ld bytes - part not recorded\n", path,
                 kLibraryFileSizeLimit);
        return -1;
    }
    if (failed) {
        log_warn("\tLibrary parts file %s cannot be read - part not recorded\n", path);
        return -1;
    }
    *bytes = std::move(text);
    return 0;
}

}  // namespace

int split_library_part_lines(const std::string& bytes, std::vector<std::string>* lines, std::string* problem) {
    if (lines) lines->clear();
    size_t start = 0;
    int number = 0;
    while (start < bytes.size()) {
        ++number;
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') {
            const unsigned char c = static_cast<unsigned char>(bytes[end]);
            if (c < 0x20 && c != '\t') {
                if (problem)
                    *problem = "line " + std::to_string(number) + " holds the byte " + std::to_string(c) +
                               ", which is not text";
                return -1;
            }
            ++end;
        }
        if (end - start > LIBRARY_PART_LINE_LIMIT) {
            if (problem)
                *problem = "line " + std::to_string(number) + " is longer than " +
                           std::to_string(LIBRARY_PART_LINE_LIMIT) + " characters";
            return -1;
        }
        if (lines) lines->push_back(bytes.substr(start, end - start));
        if (end < bytes.size() && bytes[end] == '\r') ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        start = end;
    }
    return 0;
}

std::string library_part_input_name(const char* text) {
    if (!text) return std::string();
    const char* cut = std::strrchr(text, '\\');
    const char* slash = std::strrchr(text, '/');
    // A path from outside may use either separator; the name starts after
    // the last of them.
    if (!cut || (slash && slash > cut)) cut = slash;
    return cut ? std::string(cut + 1) : std::string(text);
}

int library_part_id(gco_block*, int ditto_id) {
    std::vector<int>& list = ditto_list();
    size_t position = 0;
    while (position < list.size() && list[position] != ditto_id) ++position;
    if (position == list.size()) list.push_back(ditto_id);
    const int id = static_cast<int>(position) + 1;
    log_debug("Ditto Id [%d] - use pId [%d]\n", ditto_id, id);
    return id;
}

void reset_library_part_ids() { ditto_list().clear(); }

int record_library_part(gco_block* block, int ditto_id, int detail_id, const char* part_name) {
    const char* path = run_options.library_parts;
    if (!run_options.create_part_lib || !path || !*path) return 0;
    log_info("Record Part Into Library Part File\n");

    const char* input = input_text_of(block, detail_id);
    if (!part_name || !*part_name || !input || !*input) {
        log_info("\tUnable to determine Input [%s] or Output [%s] file names\n", input ? input : "NULL",
                 part_name ? part_name : "NULL");
        return 0;
    }
    const std::string directory = target_directory();
    if (directory.empty()) {
        log_info("\tUnable to add part to file - unknown JT target Dir \n");
        return 0;
    }
    const std::string input_name = library_part_input_name(input);
    if (input_name.empty()) {
        // A text that ends in a separator names no file; an empty name would
        // be found in every line of the file.
        log_info("\tUnable to determine Input [%s] or Output [%s] file names\n", input, part_name);
        return 0;
    }

    std::string instanced;
    bool open_last_line = false;   // the file ends without a line end
    if (file_exists(path)) {
        std::string bytes;
        if (read_library_file(path, &bytes) != 0) return 0;
        std::vector<std::string> lines;
        std::string problem;
        if (split_library_part_lines(bytes, &lines, &problem) != 0) {
            log_warn("\tLibrary parts file %s: %s - part %s not recorded\n", path, problem.c_str(), part_name);
            return 0;
        }
        if (lines.size() % 2 != 0) {
            // A pair appended now would start on a JT path line.
            log_warn("\tLibrary parts file %s ends in an input line without its JT file - part %s not recorded\n",
                     path, part_name);
            return 0;
        }
        open_last_line = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
        for (size_t i = 0; i < lines.size(); i += 2) {
            if (lines[i].find(input_name) == std::string::npos) continue;
            if (!run_options.lib_instances) {
                log_info("\tRecord Part Into Library File %s already found - IGNORE\n", input_name.c_str());
                return 0;
            }
            instanced = std::string(part_name) + "_" + std::to_string(library_part_id(block, ditto_id));
            log_info("\tFile [%s] Instanced JT file names %s\n", input_name.c_str(), instanced.c_str());
            break;
        }
    }

    std::string entry = instanced.empty() ? std::string(part_name) : instanced;
    if (jt_name_sanitize) sanitize_name(entry);
    const std::string jt_path = directory + "/" + entry + ".jt";
    // A pair that the file's reader would refuse would make the whole file
    // unreadable for later recordings and runs.
    std::vector<std::string> pair;
    std::string problem = "a line end in a name";
    if (split_library_part_lines(input_name + "\n" + jt_path + "\n", &pair, &problem) != 0 || pair.size() != 2) {
        log_warn("	Library part entry of input %s (%s) cannot be written to %s - part not recorded\n",
                 input_name.c_str(), problem.c_str(), path);
        return 0;
    }
    FILE* file = std::fopen(path, "a");
    if (!file) return 0;
    log_info("Update library_parts file with input file %s\n", input_name.c_str());
    log_info("Update library_parts file with output file (sanitized) %s\n", jt_path.c_str());
    std::fprintf(file, "%s%s\n%s\n", open_last_line ? "\n" : "", input_name.c_str(), jt_path.c_str());
    std::fclose(file);
    return 0;
}
