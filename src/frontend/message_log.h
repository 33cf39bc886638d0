// Message log: one printf-style function per message level, plus the console.
//
// Every stage reports through these functions. Each level is switched by a run
// option (frontend/options/run_options.h); messages go to the run's progress
// file (frontend/progress_file.h), which is plain text, classify form (one fixed
// prefix per level) or XML (one kw_<level> element per message). No level
// function writes while no progress file is open; the console functions still
// print. The level functions return the value of their level switch.
#ifndef KW_FRONTEND_MESSAGE_LOG_H
#define KW_FRONTEND_MESSAGE_LOG_H

#include <cstdarg>
#include <cstdio>

#if defined(__GNUC__)
#define KW_PRINTF_LIKE(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define KW_PRINTF_LIKE(fmt_index, first_arg)
#endif

// Level functions.
int log_error(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_warn(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_info(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_debug(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_read(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int print_write_message(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_header(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int print_footer_message(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_option(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Continuation line: written only when the previous message was written.
int log_continue(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Console output under the screenprint switch.
int screen_print(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Formatted write to a stream / into a buffer (-1 on a formatting error).
int log_vprintf(FILE* stream, const char* format, va_list args);
int log_vsprintf(char* buffer, const char* format, va_list args);

void print_system_information();

// Process-wide log state.
FILE* get_progress_stream();              // the open progress file, or null
void set_progress_stream(FILE* stream);   // set by the progress file functions
int get_xml_section_state();              // 0 none, 1 banner, 3 options, 4 read leg, 6 write leg
void set_xml_section_state(int state);
int get_last_level_flag();
void reset_message_log_state();           // last-level flag and section state to 0

#endif
