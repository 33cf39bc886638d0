// Progress file and feature audit file: default path, opening, the XML frame
// and sections, message elements, and the audit records of CSG solids.
#include "base/progress_file.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "base/text_file.h"

// Owned by the open and close functions below. Null means that auditing is off, and
// write_audit_body_record then returns -1.
static FILE* feature_audit_stream = nullptr;   // open feature audit file, or null

// ---- Default path ----------------------------------------------------------

// Value of an environment variable when set with min..max characters, else null.
static const char* environment_value(const char* name, size_t min_length, size_t max_length) {
    // A value outside the limits is treated as not set, not cut to fit. The result belongs to the
    // environment and must not be freed.
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    size_t length = std::strlen(value);
    if (length < min_length || length > max_length) return nullptr;
    return value;
}

// Copies text into the progress file path, cut to fit the field.
static void store_progress_file_name(const std::string& path) {
    size_t n = path.size();
    if (n > sizeof(run_options.progress_file) - 1) n = sizeof(run_options.progress_file) - 1;
    std::memcpy(run_options.progress_file, path.data(), n);
    run_options.progress_file[n] = '\0';
}

// Characters allowed in the program-code part of the default file name.
static bool is_file_name_code_char(char c) {
    // Neither slash nor backslash is in the list, so the program code cannot add a directory to
    // the path.
    static const char allowed[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_{}[]#()%;.+-^~!=,' ";
    unsigned char u = static_cast<unsigned char>(c);
    // The zero test matters because strchr also finds the terminator of the list.
    return c != '\0' && u >= 32 && u < 127 && std::strchr(allowed, c) != nullptr;
}

void set_progress_file_name() {
    const size_t path_max = sizeof(run_options.progress_file) - 1;   // 32767
    const size_t dir_max = path_max - 15;                             // 32752
    // A whole path given here is taken as it is: no directory, code or extension is added, and the
    // other variables are not read.
    if (const char* whole = environment_value("KWC_PROG_FILE", 2, path_max)) {
        store_progress_file_name(whole);
        return;
    }
    const char* directory = nullptr;
    // The first variable with a usable value wins; one that is set but too short or too long is
    // passed over and the next is tried.
    for (const char* name : {"KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR"}) {
        directory = environment_value(name, 2, dir_max);
        if (directory) break;
    }
    std::string path = directory ? directory : "/tmp";
    char last = path.back();
    if (last != '/' && last != '\\') path += '/';

    const char* code = program_code ? program_code : "";
    // The length test must come first, as it guards the reads of code[6] and code[7]. The code
    // "5928014kr0" gives '4' and 'k', hence "/tmp/kwcprogress4k.log" when no directory is set.
    // While the code is still empty, the process id names the file instead.
    if (std::strlen(code) >= 8 && is_file_name_code_char(code[6]) &&
        is_file_name_code_char(code[7])) {
        path += "kwcprogress";
        path += code[6];
        path += code[7];
        path += ".log";
    } else {
        path += "kwcprogress_" + std::to_string(static_cast<long>(getpid())) + ".log";
    }
    store_progress_file_name(path);
}

// ---- Opening and closing ---------------------------------------------------

int open_progress_file() {
    // Closing first keeps an earlier stream from leaking. It also means that after a failed open
    // no progress stream is set, so the level functions write nothing.
    close_progress_file();
    const char* path = run_options.progress_file;
    struct stat status;
    bool exists = ::stat(path, &status) == 0;

    if (run_options.append_progress_file) {
        // Mode "a" would create a missing file, so existence is tested beforehand to make
        // appending to nothing an error.
        if (!exists) {
            console_print(KW_CONSOLE_ERROR, "Failed To Append Progress File [%s] (dosnt exists)\n", path);
            return -1;
        }
        FILE* stream = std::fopen(path, "a");
        if (!stream) {
            console_print(KW_CONSOLE_ERROR, "Failed To Append Progress File [%s] (permissions ?)\n", path);
            return -1;
        }
        // No XML declaration or root tag is written when appending, since a second declaration
        // inside a document is not well formed.
        set_progress_stream(stream);
        return 0;
    }

    FILE* stream = std::fopen(path, "w");
    if (!stream) {
        console_print(KW_CONSOLE_ERROR, "Failed To Open %s Progress File\n", exists ? "Existing" : "New");
        console_print(KW_CONSOLE_ERROR, "Check permissions on file [%s]\n", path);
        return -1;
    }
    set_progress_stream(stream);
    // The root element opened here stays open for the whole run; close_progress_document writes
    // its end tag.
    if (run_options.progress_xml) {
        std::fputs("<?xml version=\"1.0\" ?>\n", stream);
        std::fputs("<kw_progress>\n", stream);
        std::fflush(stream);
    }
    return 0;
}

// Does not write the root end tag, so in XML form close_progress_document has to be called before
// this. Returns the result of fclose, or 0 when nothing was open.
int close_progress_file() {
    FILE* stream = get_progress_stream();
    if (!stream) return 0;
    // The shared pointer is cleared before fclose, so that nothing can pick up a stream that is
    // already closed.
    set_progress_stream(nullptr);
    return std::fclose(stream);
}

// ---- XML sections ----------------------------------------------------------

// Writes a line to the progress file in XML form.
static void write_xml_line(const std::string& line) {
    FILE* stream = get_progress_stream();
    if (!stream) return;
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

// For the tag kw_read_leg, name "JT" and version "27" the result is <kw_read_leg Name="JT"
// Version="27">. A null name or version gives an empty attribute.
static std::string leg_start_tag(const char* tag, const char* name, const char* version) {
    return "<" + std::string(tag) + " Name=\"" + escape_xml_attribute(name) + "\" Version=\"" +
           escape_xml_attribute(version) + "\">\n";
}

void open_read_leg_section(const char* name, const char* version) {
    if (!run_options.progress_xml) return;
    // The state changes even if no progress file is open; in plain and classify form it is left
    // alone.
    set_xml_section_state(4);
    write_xml_line(leg_start_tag("kw_read_leg", name, version));
}

void close_read_leg_section() {
    if (!run_options.progress_xml) return;
    write_xml_line("</kw_read_leg>\n");
    // The state goes back to 0, not to its value before the leg, so legs must not be nested in
    // another section.
    set_xml_section_state(0);
}

void open_write_leg_section(const char* name, const char* version) {
    if (!run_options.progress_xml) return;
    set_xml_section_state(6);
    write_xml_line(leg_start_tag("kw_write_leg", name, version));
}

void close_write_leg_section() {
    if (!run_options.progress_xml) return;
    write_xml_line("</kw_write_leg>\n");
    set_xml_section_state(0);
}

// Belongs after the legs are closed and before close_progress_file, because it needs the stream
// and leaves it open.
void close_progress_document() {
    if (!run_options.progress_xml) return;
    write_xml_line("</kw_progress>\n");
}

// ---- Escaping and message elements ----------------------------------------

// Entity for a character XML reserves, or null.
const char* xml_character_entity(char c) {
    // Null doubles as the answer "needs no escaping", which both escape functions below rely on.
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// Tab, line feed and carriage return are the only characters below 32 that XML 1.0 allows.
static bool is_allowed_control(unsigned char u) { return u == '\t' || u == '\n' || u == '\r'; }

// Bytes of 128 and above pass unchanged, so the text should already be UTF-8. ends_with_entity may
// be null; it tells the caller whether the last character was replaced by an entity. Null text
// gives an empty string.
std::string escape_xml_element_text(const char* text, bool* ends_with_entity) {
    if (ends_with_entity) *ends_with_entity = false;
    std::string out;
    if (!text) return out;
    bool last_entity = false;
    for (const char* p = text; *p; ++p) {
        unsigned char u = static_cast<unsigned char>(*p);
        if (const char* entity = xml_character_entity(*p)) {
            out += entity;
            last_entity = true;
            continue;
        }
        last_entity = false;
        // A forbidden control character is reported on the console and replaced by a blank, so the
        // words around it stay apart.
        if (u < 32 && !is_allowed_control(u)) {
            console_print(KW_CONSOLE_WARNING, "Invalid character code \"%d\" found in %s\n", static_cast<int>(u), text);
            out += ' ';
        } else {
            out += *p;
        }
    }
    if (ends_with_entity) *ends_with_entity = last_entity;
    return out;
}

// Unlike the element text, bytes of 128 and above are not kept: each becomes one blank, so a
// two-byte UTF-8 character turns into two.
std::string escape_xml_attribute(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        unsigned char u = static_cast<unsigned char>(*p);
        if (const char* entity = xml_character_entity(*p)) {
            out += entity;
        } else if ((u < 32 && !is_allowed_control(u)) || u >= 128) {
            // The code is printed as a signed value: byte 233 is reported as -23.
            console_print(KW_CONSOLE_WARNING, "Invalid character code \"%d\" found\n",
                          static_cast<int>(static_cast<signed char>(u)));
            out += ' ';
        } else {
            out += *p;
        }
    }
    return out;
}

// The text "a < b" with word "info" becomes "<kw_info> a &lt; b </kw_info>". Empty text writes
// nothing, while a lone newline gives an element holding two blanks.
void write_progress_xml_element(const char* word, const char* text) {
    FILE* stream = get_progress_stream();
    if (!stream || !word || !text || text[0] == '\0') return;
    std::string body(text);
    // Only one newline is taken off, as the element line ends with its own; further ones stay in
    // the text.
    if (body.back() == '\n') body.pop_back();
    std::string line;
    if (body.empty()) {
        line = "<kw_" + std::string(word) + ">  </kw_" + word + ">\n";
    } else {
        bool high = false;
        for (char c : body) high = high || static_cast<unsigned char>(c) >= 128;
        // Plain ASCII is the same in Latin-1 and UTF-8, so the conversion is needed only when a
        // high byte occurs. If it returns null, the text is kept as it is.
        if (high) {
            char* utf8 = latin1_to_utf8(body.c_str());
            if (utf8) {
                body = utf8;
                std::free(utf8);
            }
        }
        bool ends_with_entity = false;
        std::string escaped = escape_xml_element_text(body.c_str(), &ends_with_entity);
        // The blank before the end tag is left out after an entity: "x>" gives "<kw_info>
        // x&gt;</kw_info>".
        line = "<kw_" + std::string(word) + "> " + escaped + (ends_with_entity ? "" : " ") +
               "</kw_" + word + ">\n";
    }
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

// ---- Feature audit file ----------------------------------------------------

int open_feature_audit_file() {
    const char* name = std::getenv("KW_FEATURE_AUDIT_FILE");
    // Without the variable this succeeds with no file opened, and a stream that was open before
    // stays open.
    if (!name) return 0;
    close_feature_audit_file();
    struct stat status;
    bool exists = ::stat(name, &status) == 0;
    // An existing file is opened with "r+", which keeps its records but starts at the beginning;
    // the writer therefore has to seek to the end. Mode "a" creates a new one.
    feature_audit_stream = std::fopen(name, exists ? "r+" : "a");
    if (!feature_audit_stream) {
        log_error("ERROR : No feature audit file available\n");
        log_error("ERROR : Check permissions on file %s\n", name);
        return -1;
    }
    return 0;
}

FILE* get_feature_audit_stream() { return feature_audit_stream; }

void close_feature_audit_file() {
    if (!feature_audit_stream) return;
    std::fclose(feature_audit_stream);
    feature_audit_stream = nullptr;
}

// File name of a path without its directory; both separators count, since the
// name may come from another system.
static const char* base_name(const char* path) {
    // A path that ends in a separator gives an empty name.
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

int write_audit_body_record(const char* model_name, int catia_id, int seconds, int steps,
                            int steps_converted, int steps_failed, int steps_unsupported,
                            int extra) {
    if (!feature_audit_stream) return -1;
    // Needed before each record, because a file opened with "r+" would otherwise be overwritten
    // from its start. If the seek fails, its result is returned and nothing is written.
    int status = std::fseek(feature_audit_stream, 0, SEEK_END);
    if (status != 0) return status;
    std::string blanks(255, ' ');
    // A record reads "#BODY_RECORD part.model,12,3,5,4,1,0,0#" followed by 255 blanks; the second
    // hash ends the fields.
    std::fprintf(feature_audit_stream, "#BODY_RECORD %s,%d,%d,%d,%d,%d,%d,%d#%s\n",
                 base_name(model_name ? model_name : ""), catia_id, seconds, steps,
                 steps_converted, steps_failed, steps_unsupported, extra, blanks.c_str());
    std::fflush(feature_audit_stream);
    return status;
}
