// Message log: the level functions, the continuation line, the console and
// the progress-bar signals. The forms of a message are described in the
// header; the progress file itself and the XML elements are in
// base/progress_file.cpp.
#include "base/message_log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "base/progress_file.h"
#include "base/run_options.h"
#include "platform/os/system_info.h"

static FILE* progress_stream = nullptr;   // open progress file, or null
static int xml_section_state = 0;         // 0 none, 1 banner, 3 options, 4 read leg, 6 write leg
static int last_level_flag = 0;           // switch value stored by the last level function
static bool error_on_console = false;     // the last level line was an error echoed on standard error

static volatile sig_atomic_t progress_descriptor = -1;   // fileno of progress_stream, -1 when none

FILE* get_progress_stream() { return progress_stream; }
void set_progress_stream(FILE* stream) {
    progress_stream = stream;
    progress_descriptor = stream ? fileno(stream) : -1;
}
int progress_file_descriptor() { return progress_descriptor; }
int get_xml_section_state() { return xml_section_state; }
void set_xml_section_state(int state) { xml_section_state = state; }
int get_last_level_flag() { return last_level_flag; }
void set_last_level_flag(int flag) {
    last_level_flag = flag;
    error_on_console = false;
}
void reset_message_log_state() {
    last_level_flag = 0;
    error_on_console = false;
    xml_section_state = 0;
}

// Stores the switch of the level function just called as the last-level
// flag; the line it wrote is no error on the console (log_error says so
// after this when it echoed its line).
static void store_level(int flag) {
    last_level_flag = flag;
    error_on_console = false;
}

// ---- Level words -----------------------------------------------------------
// The words callers put at the start of their formats, per level, tested in
// this order without regard to case; the first that matches is taken off.

static const char* const error_words[] = {
    "ERROR: ", "ERROR : ", "Error - ", "<INFO> - Error - ", "<INFO> - ",
    "<DIM_INFO> - Error - ", "<ERROR> - ", nullptr};
static const char* const warn_words[] = {
    "WARN : ", "WARN - ", "WARN: ", "WARN- ", "WARNING : ", "Warning - ", "WARNING: ",
    "WARNING- ", "<WARNING> - ", "<WARNING> : ", "WARNING FAIL", "INFO : Warning - ",
    "INFO [WARNING] ", "<ATTR> - ", "<INFO> - Warning - ", nullptr};
static const char* const info_words[] = {
    "INFO : ", "INFO - ", "INFO: ", "INFO- ", "INFO  : ", "Info  - ", "<INFO> - ",
    "<INFO> : ", "<DIM_INFO> - ", "<DIM_INFO> : ", nullptr};
static const char* const debug_words[] = {
    "DEBUG: ", "INFO : ", "DEBUG ", "<CHCK>", "<DIM> - ", "<DIAGS> : ", "<INFO> - ",
    "<FEAT> : ", "<FEAT> - ", "<FONT> - ", "<ATTR> - ", "SKETCH : ", "<DIM_INFO> - ",
    "<DIM_INFO> : ", "<FONT_INFO> - ", "<SURF_CHCK> : ", "<DATUM INFO> - ",
    "<PATTERN_INFO> - ", nullptr};
static const char* const read_words[] = {"INFO : ", "<FEAT> - ", nullptr};
static const char* const write_words[] = {"INFO : ", nullptr};

// Length of the first listed words that begin text, 0 when none does.
static size_t level_words_length(const char* text, const char* const* words) {
    for (; *words; ++words) {
        size_t n = std::strlen(*words);
        if (strncasecmp(text, *words, n) == 0) return n;
    }
    return 0;
}

// ---- Formatting ------------------------------------------------------------

// The whole formatted message, however long; empty on a formatting error.
static std::string format_message(const char* format, va_list args) {
    va_list probe;
    va_copy(probe, args);
    int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    va_list copy;
    va_copy(copy, args);
    int m = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (m < 0) return std::string();
    return std::string(buffer.data(), static_cast<size_t>(m) < buffer.size() - 1
                                          ? static_cast<size_t>(m)
                                          : buffer.size() - 1);
}

// Writes text from offset on as the element of word (offset clamped).
static void write_element_from(const char* word, const std::string& text, size_t offset) {
    if (offset > text.size()) offset = text.size();
    write_progress_xml_element(word, text.c_str() + offset);
}

static bool xml_form() { return run_options.progress_xml != 0; }
static bool classify_form() { return run_options.classify != 0; }

// ---- Levels with words to take off ----------------------------------------

struct LevelForm {
    const char* classify_prefix;    // written in place of the level words
    const char* element_word;       // XML element word
    const char* const* words;       // caller level words, in test order
};

static const LevelForm error_form = {"ERROR: ", "error", error_words};
static const LevelForm warn_form = {"WARN : ", "warn", warn_words};
static const LevelForm debug_form = {"DEBUG: ", "debug", debug_words};
static const LevelForm read_form = {"READ : ", "read", read_words};
static const LevelForm write_form = {"WRITE: ", "write", write_words};

static int write_worded_level(int level_switch, const LevelForm& form, const char* format,
                              va_list args) {
    if (!level_switch) {
        store_level(0);
        return 0;
    }
    store_level(level_switch);
    if (!progress_stream || !format) return level_switch;
    if (!xml_form() && !classify_form()) {
        std::vfprintf(progress_stream, format, args);
    } else {
        size_t words = level_words_length(format, form.words);
        if (xml_form()) {
            write_element_from(form.element_word, format_message(format, args), words);
        } else if (words < std::strlen(format)) {
            std::fputs(form.classify_prefix, progress_stream);
            std::vfprintf(progress_stream, format + words, args);
        }
    }
    std::fflush(progress_stream);
    return level_switch;
}

#define KW_WORDED_LEVEL_FUNCTION(name, field, form)                          \
    int name(const char* format, ...) {                                      \
        va_list args;                                                        \
        va_start(args, format);                                              \
        int r = write_worded_level(run_options.field, form, format, args);   \
        va_end(args);                                                        \
        return r;                                                            \
    }

// Errors also reach standard error, as formatted, whatever the quiet switch
// (under the console switch, as every console line): a run that fails must
// say why where it was started, not only in the progress file.
static void echo_error(const char* format, va_list args) {
    if (!run_options.errors || !run_options.screenprint || !format) return;
    FILE* stream = console_stream(KW_CONSOLE_ERROR);
    std::vfprintf(stream, format, args);
    std::fflush(stream);
    error_on_console = true;
}

int log_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = write_worded_level(run_options.errors, error_form, format, args);
    va_end(args);
    va_start(args, format);
    echo_error(format, args);
    va_end(args);
    return r;
}

KW_WORDED_LEVEL_FUNCTION(log_error_progress_only, errors, error_form)
KW_WORDED_LEVEL_FUNCTION(log_warn, warnings, warn_form)
KW_WORDED_LEVEL_FUNCTION(log_debug, debug, debug_form)

// ---- Error lines from signal handlers ---------------------------------------
// Only write(2), plain loops and reads of plain switches: the handler may have
// interrupted the allocator or a stream function.

static void write_fully(int descriptor, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(descriptor, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

static char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// level_words_length for the error words, without the locale.
static size_t error_words_length(const char* text) {
    for (const char* const* words = error_words; *words; ++words) {
        size_t i = 0;
        while ((*words)[i] != '\0' && ascii_lower(text[i]) == ascii_lower((*words)[i])) ++i;
        if ((*words)[i] == '\0') return i;
    }
    return 0;
}

// The text of an XML element, its special characters escaped; whether it
// ended with one.
static bool write_escaped(int descriptor, const char* text, size_t length) {
    bool entity = false;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* replacement = xml_character_entity(text[i]);
        entity = replacement != nullptr;
        if (!replacement) continue;
        write_fully(descriptor, text + start, i - start);
        write_fully(descriptor, replacement, std::strlen(replacement));
        start = i + 1;
    }
    write_fully(descriptor, text + start, length - start);
    return entity;
}

void log_error_from_signal_handler(const char* text) {
    if (!text || text[0] == '\0') return;
    const int saved_errno = errno;
    const size_t length = std::strlen(text);
    const int descriptor = progress_descriptor;
    if (run_options.errors && descriptor >= 0) {
        if (!xml_form() && !classify_form()) {
            write_fully(descriptor, text, length);
        } else {
            const size_t words = error_words_length(text);
            const char* rest = text + words;
            size_t rest_length = length - words;
            if (xml_form() && rest_length > 0) {
                if (rest[rest_length - 1] == '\n') --rest_length;
                write_fully(descriptor, "<kw_error> ", 11);
                const bool entity = write_escaped(descriptor, rest, rest_length);
                if (rest_length == 0 || !entity) write_fully(descriptor, " ", 1);
                write_fully(descriptor, "</kw_error>\n", 12);
            } else if (!xml_form() && rest_length > 0) {
                write_fully(descriptor, error_form.classify_prefix, std::strlen(error_form.classify_prefix));
                write_fully(descriptor, rest, rest_length);
            }
        }
    }
    if (run_options.screenprint) write_fully(STDERR_FILENO, text, length);
    errno = saved_errno;
}

// Progress-bar signals: mode 1 or 11 gives the read signal, 2 or 21 the write
// signal; each moves the mode on by one, so each is given once per run.
static void give_progress_signal(int mode_a, int mode_b, const char* signal) {
    if (run_options.progress_bar == mode_a || run_options.progress_bar == mode_b) {
        std::fputs(signal, stderr);
        run_options.progress_bar += 1;
    }
}

int log_read(const char* format, ...) {
    give_progress_signal(1, 11, "KW_Translation_Read\n");
    va_list args;
    va_start(args, format);
    int r = write_worded_level(run_options.readents, read_form, format, args);
    va_end(args);
    return r;
}

int print_write_message(const char* format, ...) {
    give_progress_signal(2, 21, "KW_Translation_Write\n");
    va_list args;
    va_start(args, format);
    int r = write_worded_level(run_options.writeents, write_form, format, args);
    va_end(args);
    return r;
}

// ---- Info ------------------------------------------------------------------
// In XML form written only inside a section, a leading newline passed over;
// a format that is nothing but level words is written as formatted.

int log_info(const char* format, ...) {
    int level_switch = run_options.info;
    if (!level_switch) {
        store_level(0);
        return 0;
    }
    store_level(level_switch);
    if (!progress_stream || !format) return level_switch;
    va_list args;
    va_start(args, format);
    if (!xml_form() && !classify_form()) {
        std::vfprintf(progress_stream, format, args);
    } else if (xml_form()) {
        if (xml_section_state != 0) {
            size_t length = std::strlen(format);
            size_t words = 0;
            if (length > 1 && format[0] == '\n') words = 1;
            words += level_words_length(format + words, info_words);
            std::string message = format_message(format, args);
            if (words < length) {
                write_element_from("info", message, words);
            } else {
                // Only level words: written as formatted, with the characters
                // XML reserves escaped so the document stays well formed.
                std::fputs(escape_xml_element_text(message.c_str(), nullptr).c_str(),
                           progress_stream);
            }
        }
    } else {
        size_t words = level_words_length(format, info_words);
        if (words < std::strlen(format)) {
            std::fputs("INFO : ", progress_stream);
            std::vfprintf(progress_stream, format + words, args);
        } else {
            std::vfprintf(progress_stream, format, args);
        }
    }
    va_end(args);
    std::fflush(progress_stream);
    return level_switch;
}

// ---- Header, footer --------------------------------------------------------

// Plain and classify forms of the levels without caller words: the message as
// formatted, behind the level's classify prefix in classify form (an empty
// format gets none when empty_unprefixed is set).
static void write_prefixed_form(const char* prefix, bool empty_unprefixed, const char* format, va_list args) {
    if (classify_form() && !(empty_unprefixed && format[0] == '\0')) std::fputs(prefix, progress_stream);
    std::vfprintf(progress_stream, format, args);
}

int log_header(const char* format, ...) {
    int level_switch = run_options.header;
    store_level(level_switch);
    if (!level_switch || !progress_stream || !format) return level_switch;
    va_list args;
    va_start(args, format);
    if (xml_form()) {
        write_progress_xml_element(xml_section_state == 1 ? "head" : "info",
                                   format_message(format, args).c_str());
    } else {
        write_prefixed_form("HDR : ", true, format, args);
    }
    va_end(args);
    std::fflush(progress_stream);
    return level_switch;
}

int print_footer_message(const char* format, ...) {
    int level_switch = run_options.footer;
    store_level(level_switch);
    if (!level_switch || !progress_stream || !format) return level_switch;
    va_list args;
    va_start(args, format);
    if (xml_form()) {
        write_progress_xml_element("footer", format_message(format, args).c_str());
    } else {
        write_prefixed_form("FTR  : ", false, format, args);
    }
    va_end(args);
    std::fflush(progress_stream);
    return level_switch;
}

// ---- Options table ---------------------------------------------------------

// Pieces of text between '|' characters; empty pieces are skipped, so a
// leading '|' starts no piece.
static std::vector<std::string> split_at_bars(const char* text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// A row "| name | value | description |\n" becomes
// <kw_opt Name="name"  Description="description">value</kw_opt>: the value
// piece is the row's only formatted part and takes the arguments.
static void write_option_xml(const char* format, va_list args) {
    std::vector<std::string> pieces = split_at_bars(format);
    if (std::strlen(format) <= 1 || pieces.size() < 2) {
        write_progress_xml_element("info", format_message(format, args).c_str());
        return;
    }
    std::string line = "<kw_opt Name=\"" + escape_xml_attribute(pieces[0].c_str()) + "\" ";
    if (pieces.size() >= 4) {
        std::string description = escape_xml_attribute(pieces[2].c_str());
        if (!description.empty()) description.pop_back();
        line += " Description=\"" + description + "\"";
    }
    std::string value = format_message(pieces[1].c_str(), args);
    line += ">" + escape_xml_element_text(value.c_str(), nullptr) + "</kw_opt>\n";
    std::fputs(line.c_str(), progress_stream);
}

int log_option(const char* format, ...) {
    int level_switch = run_options.options;
    store_level(level_switch);
    if (!level_switch || !progress_stream || !format) return level_switch;
    va_list args;
    va_start(args, format);
    if (xml_form()) {
        if (xml_section_state != 0) write_option_xml(format, args);
    } else {
        write_prefixed_form("OPTS : ", true, format, args);
    }
    va_end(args);
    std::fflush(progress_stream);
    return level_switch;
}

// ---- List -------------------------------------------------------------------

// Characters first to last of line (as far as it reaches), trailing blanks
// and line ends removed.
static std::string list_column(const std::string& line, size_t first, size_t last) {
    if (first >= line.size()) return std::string();
    std::string column = line.substr(first, last - first + 1);
    while (!column.empty() && (column.back() == ' ' || column.back() == '\n' || column.back() == '\r'))
        column.pop_back();
    return column;
}

// A summary row: two blanks, a name at character 2 and a digit where the
// total begins.
static bool is_summary_row(const std::string& line) {
    return line.size() > 16 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ' &&
           line[16] >= '0' && line[16] <= '9';
}

static void write_list_xml(const char* format, va_list args) {
    std::string line = format_message(format, args);
    const size_t limit = std::strlen(format) + 49;
    if (line.size() > limit) line.resize(limit);
    if (!is_summary_row(line)) {
        write_progress_xml_element("list", line.c_str());
        return;
    }
    std::string standalone = line.size() <= 25 ? std::string() : list_column(line, 25, 32);
    if (standalone.find_first_not_of(' ') == std::string::npos) standalone = "0";
    std::string subordinate = line.size() <= 37 ? std::string("0") : list_column(line, 37, 44);
    std::string element = "<kw_list Type=\"" + escape_xml_attribute(list_column(line, 2, 15).c_str()) +
                          "\" Total=\"" + escape_xml_attribute(list_column(line, 16, 23).c_str()) +
                          "\" Standalone=\"" + escape_xml_attribute(standalone.c_str()) +
                          "\" Subordinate=\"" + escape_xml_attribute(subordinate.c_str()) + "\" />\n";
    std::fputs(element.c_str(), progress_stream);
}

int log_list(const char* format, ...) {
    int level_switch = run_options.listents;
    store_level(level_switch);
    if (!level_switch || !progress_stream || !format) return level_switch;
    va_list args;
    va_start(args, format);
    if (classify_form()) {
        std::fputs("LIST : ", progress_stream);
        std::vfprintf(progress_stream, format, args);
    } else if (xml_form()) {
        write_list_xml(format, args);
    } else {
        std::vfprintf(progress_stream, format, args);
    }
    va_end(args);
    std::fflush(progress_stream);
    return level_switch;
}

// ---- Continuation and console ---------------------------------------------

int log_continue(const char* format, ...) {
    if (!last_level_flag || !format) return last_level_flag;
    va_list args;
    if (error_on_console) {
        // The rest of an error line goes where its start went.
        va_start(args, format);
        FILE* stream = console_stream(KW_CONSOLE_ERROR);
        std::vfprintf(stream, format, args);
        std::fflush(stream);
        va_end(args);
    }
    if (!progress_stream) return last_level_flag;
    va_start(args, format);
    if (xml_form()) {
        write_progress_xml_element("blank", format_message(format, args).c_str());
    } else {
        std::vfprintf(progress_stream, format, args);
    }
    va_end(args);
    std::fflush(progress_stream);
    return last_level_flag;
}

FILE* console_stream(ConsoleClass line_class) {
    FILE* stream = line_class == KW_CONSOLE_PLAIN ? stdout : stderr;
    std::fflush(stream == stdout ? stderr : stdout);
    return stream;
}

int console_print(ConsoleClass line_class, const char* format, ...) {
    if (!format) return -1;
    FILE* stream = console_stream(line_class);
    va_list args;
    va_start(args, format);
    int written = std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
    return written;
}

// The console functions under the screenprint switch.
static int write_screen(ConsoleClass line_class, const char* format, va_list args) {
    store_level(run_options.screenprint);
    if (!run_options.screenprint || !format) return last_level_flag;
    FILE* stream = console_stream(line_class);
    int written = std::vfprintf(stream, format, args);
    std::fflush(stream);
    if (written <= 0) console_print(KW_CONSOLE_ERROR, "ERROR: using vprintf, return val %d\n", written);
    return last_level_flag;
}

#define KW_SCREEN_FUNCTION(name, line_class)                   \
    int name(const char* format, ...) {                        \
        va_list args;                                          \
        va_start(args, format);                                \
        int r = write_screen(line_class, format, args);        \
        va_end(args);                                          \
        return r;                                              \
    }

KW_SCREEN_FUNCTION(screen_print, KW_CONSOLE_PLAIN)
KW_SCREEN_FUNCTION(screen_warn, KW_CONSOLE_WARNING)
KW_SCREEN_FUNCTION(screen_error, KW_CONSOLE_ERROR)

int log_vprintf(FILE* stream, const char* format, va_list args) {
    if (!stream || !format) return -1;
    return std::vfprintf(stream, format, args);
}

void progress_line(const char* format, ...) {
    FILE* stream = get_progress_stream();
    if (!stream) return;
    va_list args;
    va_start(args, format);
    log_vprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

int log_vsprintf(char* buffer, size_t buffer_size, const char* format, va_list args) {
    if (!buffer || buffer_size == 0 || !format) return -1;
    int n = std::vsnprintf(buffer, buffer_size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(n) >= buffer_size) return static_cast<int>(buffer_size - 1);
    return n;
}

void print_system_information() {
    const std::string system = operating_system_name();
    if (progress_stream) {
        int saved_info = run_options.info;
        run_options.info = 1;
        log_info("\n");
        log_info("  System Information   : %s\n", system.c_str());
        run_options.info = saved_info;
    } else {
        screen_print("\n");
        screen_print("  System Information   : %s\n", system.c_str());
    }
}
