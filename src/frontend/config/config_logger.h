// Eai_Logger: the message collector of the configuration classes.
//
// The configuration locator, reader and options, and the batch command line,
// do not print through the message log while they work: they collect one
// formatted line per finding ("ERROR : ...", "WARNING : ...", "INFO : ...")
// and the per-run driver writes the lines out when it decides to, on the
// console and, when a progress file was handed over, in the progress file.
#ifndef KW_FRONTEND_CONFIG_CONFIG_LOGGER_H
#define KW_FRONTEND_CONFIG_CONFIG_LOGGER_H

#include <cstdint>
#include <cstdio>

#include "base/containers/string_list.h"
#include "base/message_log.h"

// Message levels of Eai_Logger::addMessage; any other value is information.
constexpr int32_t KW_CONFIG_LOG_ERROR = 0;
constexpr int32_t KW_CONFIG_LOG_WARNING = 1;
constexpr int32_t KW_CONFIG_LOG_INFO = 2;

struct Eai_Logger {
    FILE* output;         // progress file last handed over; null until one is given
    StringList messages;  // formatted lines in the order they were added

    Eai_Logger();
    ~Eai_Logger();  // releases the collected lines (nothing is written)
    Eai_Logger(const Eai_Logger&) = delete;
    Eai_Logger& operator=(const Eai_Logger&) = delete;

    // Appends one line: the level word ("ERROR" for 0, "WARNING" for 1,
    // "INFO" otherwise), then " : message detail second \n" with all three,
    // " : message : detail \n" with message and detail, " : message \n" with the
    // message alone. A second detail without a detail is not shown. Nothing is
    // added for a null message or when memory runs out.
    void addMessage(int32_t level, const char* message, const char* detail, const char* second_detail);
    // Records file as the output when it is not null.
    void setOutput(FILE* file);
    // Records a non-null file as the output, then prints every line on the
    // console (under the screenprint switch, in the console class its first
    // word names, the line as text, classify form off for the duration)
    // and, while an output is recorded, also writes it through the
    // message log level its first word names (INFO: log_info when info is on,
    // WARNING: log_warn when warnings is on, ERROR: log_error when errors is
    // on). The list is empty afterwards.
    void flush(FILE* file);
};

// The console class of a collected line by its first word: ERROR and
// WARNING lines are errors and warnings, every other line is plain.
ConsoleClass config_line_class(const char* line);

#endif
