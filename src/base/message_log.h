// Message log: one printf-style function per message level, plus the console.
//
// Every stage reports through these functions. Each level is switched by a run
// option (base/run_options.h); messages go to the run's progress
// file (base/progress_file.h), which is plain text, classify form (one fixed
// prefix per level) or XML (one kw_<level> element per message). No level
// function writes while no progress file is open; the console functions still
// print. The level functions return the value of their level switch and store
// it as the last-level flag, which log_continue follows.
//
// Error lines (log_error) also go to standard error, as formatted, while the
// errors and screenprint switches are on, whatever the quiet switch says: a
// run that fails says why on the console it was started from, not only in the
// progress file. The continuation lines of such an error (log_continue) go
// there with it.
//
// Forms:
//   plain     the message exactly as the caller formatted it.
//   classify  the caller's own level words ("ERROR : ", "Warning - ", ...) are
//             taken off the start of the format and the level's fixed prefix
//             ("ERROR: ", "WARN : ", ...) is written in their place.
//   XML       the formatted message, level words taken off, becomes one escaped
//             element <kw_word> text </kw_word>. XML wins over classify.
//
// Every message is flushed to the progress file as soon as it is written.
#ifndef KW_BASE_MESSAGE_LOG_H
#define KW_BASE_MESSAGE_LOG_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#if defined(__GNUC__)
#define KW_PRINTF_LIKE(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define KW_PRINTF_LIKE(fmt_index, first_arg)
#endif

// Level functions (switch, classify prefix, XML element word):
//   log_error (errors, "ERROR: ", error)      log_warn (warnings, "WARN : ", warn)
//   log_info (info, "INFO : ", info)          log_debug (debug, "DEBUG: ", debug)
//   log_read (readents, "READ : ", read)      print_write_message (writeents, "WRITE: ", write)
//   log_header (header, "HDR : ", head inside the banner header, else info)
//   print_footer_message (footer, "FTR  : ", footer)
//   log_option (options, "OPTS : ", kw_opt rows of the options table)
// log_read and print_write_message also give the progress-bar signals on
// standard error ("KW_Translation_Read", "KW_Translation_Write"), once per run.
int log_error(const char* format, ...) KW_PRINTF_LIKE(1, 2);
// log_error without the line on standard error: for the callers that print
// the same error on the console in words of their own (screen_error), so
// that it is not shown twice.
int log_error_progress_only(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_warn(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_info(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_debug(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_read(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int print_write_message(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_header(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int print_footer_message(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int log_option(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// LIST level (switch listents): the entity summary and detail listings. Plain
// form: the line as formatted; classify form: behind "LIST : "; XML form: the
// line is formatted (cut to the format's length plus 49 characters) and
// written as one empty element
//   <kw_list Type="t" Total="n" Standalone="n" Subordinate="n" />
// from the columns of a summary row: Type characters 2 to 15, Total 16 to 23,
// Standalone 25 to 32, Subordinate 37 to 44, trailing blanks removed;
// Standalone is "0" when its columns are blank or the line (newline included)
// is at most 25 characters long, Subordinate "0" when the line is at most 37
// characters long. A line that is not a summary row (it does not start with
// two blanks followed by a name, or has no number where the total stands)
// becomes <kw_list> text </kw_list>. Stores the switch as the last-level flag
// and returns it.
int log_list(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Continuation line: written (XML element word "blank") only when the previous
// message was written, i.e. while the last-level flag is non-zero; also on
// standard error when the previous message was an error shown there. Returns
// the flag, which it leaves unchanged.
int log_continue(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Console classes. Lines of the error and warning classes go to standard
// error, all others to standard output; the texts are the same either way.
enum ConsoleClass {
    KW_CONSOLE_PLAIN,     // information, banners, listings: standard output
    KW_CONSOLE_WARNING,   // warnings: standard error
    KW_CONSOLE_ERROR      // errors: standard error
};

// The stream of a console line of line_class. The other console stream is
// flushed first, so that the lines keep the order in which they are made.
FILE* console_stream(ConsoleClass line_class);

// Writes a console line of line_class whatever the screenprint switch, and
// flushes it. For the few lines that must be seen however the run is set
// (option messages, failures before the run options exist). Returns the
// number of characters written, negative on error.
int console_print(ConsoleClass line_class, const char* format, ...) KW_PRINTF_LIKE(2, 3);

// Console output under the screenprint switch: screen_print for plain lines
// (standard output), screen_warn and screen_error for the warning and error
// classes (standard error). A write of no characters (an empty format
// included) is reported with "ERROR: using vprintf, return val %d" on
// standard error.
int screen_print(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int screen_warn(const char* format, ...) KW_PRINTF_LIKE(1, 2);
int screen_error(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Formatted write to a stream: the number of characters, negative on error or
// for a null stream or format.
int log_vprintf(FILE* stream, const char* format, va_list args);

// A line written straight into the open progress file, whatever the level
// switches and without a level prefix, then flushed; nothing when no
// progress file is open. For the diagnostic reports that the user asks for.
void progress_line(const char* format, ...) KW_PRINTF_LIKE(1, 2);

// Formatted write into buffer of buffer_size bytes (>= 1), always terminated;
// a longer message is cut at buffer_size - 1 characters. Returns the number of
// characters stored, -1 on a formatting error or a null buffer or format.
int log_vsprintf(char* buffer, size_t buffer_size, const char* format, va_list args);

// Writes the system information lines through log_info (the info switch on
// for the duration) or, without a progress file, through screen_print. The
// line names this operating system (its uname name, e.g. "Linux").
void print_system_information();

// An error line from a signal handler, with async-signal-safe calls only
// (write(2) on the file descriptors; no formatting, no allocation, no lock):
// text, a whole line formatted already (newline included), goes to the
// progress file in the run's form as log_error would write it (the caller's
// level words taken off behind "ERROR: " in classify form; a kw_error element,
// its special characters escaped, in XML form) while the errors switch is on, and to
// standard error while the screenprint switch is on. The progress stream's
// buffer is not flushed first: the level functions flush every message.
void log_error_from_signal_handler(const char* text);

// The descriptor of the open progress file, -1 when none is open: read in a
// signal handler, kept by set_progress_stream.
int progress_file_descriptor();

// Process-wide log state.
FILE* get_progress_stream();              // the open progress file, or null
void set_progress_stream(FILE* stream);   // set by the progress file functions
int get_xml_section_state();              // 0 none, 1 banner, 3 options, 4 read leg, 6 write leg
void set_xml_section_state(int state);
int get_last_level_flag();
// Sets the last-level flag; a caller forces a group of log_continue lines on
// with 1 and puts the value it read back afterwards.
void set_last_level_flag(int flag);
void reset_message_log_state();           // last-level flag and section state to 0

#endif
