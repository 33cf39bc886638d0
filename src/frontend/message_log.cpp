// Message log (plain form only for now).
#include "frontend/message_log.h"

#include "frontend/options/run_options.h"

// The open progress file, or null. The level functions and log_continue write only while it is
// set; screen_print does not look at it.
static FILE* progress_stream = nullptr;
static int xml_section_state = 0;
// Switch value of the latest message, recorded whether or not a stream was open. log_continue
// follows it.
static int last_level_flag = 0;

FILE* get_progress_stream() { return progress_stream; }
void set_progress_stream(FILE* stream) { progress_stream = stream; }
int get_xml_section_state() { return xml_section_state; }
void set_xml_section_state(int state) { xml_section_state = state; }
int get_last_level_flag() { return last_level_flag; }
void reset_message_log_state() {
    last_level_flag = 0;
    xml_section_state = 0;
}

static int write_level(int level_switch, const char* format, va_list args) {
    last_level_flag = level_switch;
    if (!level_switch || !progress_stream || !format) return level_switch;
    std::vfprintf(progress_stream, format, args);
    // Flushed message by message, so the text so far has left the program's buffer if the run ends
    // abruptly.
    std::fflush(progress_stream);
    return level_switch;
}

// The macro exists because va_start and va_end belong in the variadic function itself; the writing
// is shared in write_level. The switch is read at each call, so a change to run_options takes
// effect with the next message.
#define KW_LEVEL_FUNCTION(name, field)                                  \
    int name(const char* format, ...) {                                 \
        va_list args;                                                   \
        va_start(args, format);                                         \
        int r = write_level(run_options.field, format, args);           \
        va_end(args);                                                   \
        return r;                                                       \
    }

KW_LEVEL_FUNCTION(log_error, errors)
KW_LEVEL_FUNCTION(log_warn, warnings)
KW_LEVEL_FUNCTION(log_info, info)
KW_LEVEL_FUNCTION(log_debug, debug)
KW_LEVEL_FUNCTION(log_read, readents)
KW_LEVEL_FUNCTION(print_write_message, writeents)
KW_LEVEL_FUNCTION(log_header, header)
KW_LEVEL_FUNCTION(print_footer_message, footer)
KW_LEVEL_FUNCTION(log_option, options)

int log_continue(const char* format, ...) {
    if (!last_level_flag || !progress_stream || !format) return last_level_flag;
    va_list args;
    va_start(args, format);
    std::vfprintf(progress_stream, format, args);
    va_end(args);
    std::fflush(progress_stream);
    return last_level_flag;
}

int screen_print(const char* format, ...) {
    // Shares the flag with the level functions: a log_continue after this one follows screenprint,
    // and still writes to the progress stream.
    last_level_flag = run_options.screenprint;
    if (!run_options.screenprint || !format) return last_level_flag;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    return last_level_flag;
}

int log_vprintf(FILE* stream, const char* format, va_list args) {
    return std::vfprintf(stream, format, args);
}

int log_vsprintf(char* buffer, const char* format, va_list args) {
    return std::vsprintf(buffer, format, args);
}

void print_system_information() {}
