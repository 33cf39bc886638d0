// Eai_Logger: collects the findings of the configuration classes as lines and
// writes them out on demand.
#include "frontend/config/config_logger.h"

#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"

Eai_Logger::Eai_Logger() : output(nullptr) {}

Eai_Logger::~Eai_Logger() = default;

void Eai_Logger::addMessage(int32_t level, const char* message, const char* detail,
                            const char* second_detail) {
    if (!message) return;
    std::string line;
    if (level == KW_CONFIG_LOG_ERROR) {
        line = "ERROR";
    } else if (level == KW_CONFIG_LOG_WARNING) {
        line = "WARNING";
    } else {
        line = "INFO";
    }
    line += " : ";
    line += message;
    if (detail && second_detail) {
        line += ' ';
        line += detail;
        line += ' ';
        line += second_detail;
    } else if (detail) {
        line += " : ";
        line += detail;
    }
    line += " \n";
    messages.append(line.c_str());
}

void Eai_Logger::setOutput(FILE* file) {
    if (file) output = file;
}

// True when line begins with the level word followed by a blank.
static bool starts_with_word(const char* line, const char* word) {
    size_t n = std::strlen(word);
    return std::strncmp(line, word, n) == 0 && line[n] == ' ';
}

ConsoleClass config_line_class(const char* line) {
    if (starts_with_word(line, "ERROR")) return KW_CONSOLE_ERROR;
    if (starts_with_word(line, "WARNING")) return KW_CONSOLE_WARNING;
    return KW_CONSOLE_PLAIN;
}

void Eai_Logger::flush(FILE* file) {
    setOutput(file);
    // The lines carry their own level words; the classify form would replace
    // them, so it is off while they are written.
    int32_t classify = run_options.classify;
    run_options.classify = 0;
    for (const StringListNode* node = messages.head; node; node = node->next) {
        const char* line = node->text;
        const ConsoleClass line_class = config_line_class(line);
        if (line_class == KW_CONSOLE_ERROR) screen_error("%s", line);
        else if (line_class == KW_CONSOLE_WARNING) screen_warn("%s", line);
        else screen_print("%s", line);
        if (!output) continue;
        if (starts_with_word(line, "INFO")) {
            if (run_options.info) log_info("%s", line);
        } else if (line_class == KW_CONSOLE_WARNING) {
            if (run_options.warnings) log_warn("%s", line);
        } else if (line_class == KW_CONSOLE_ERROR) {
            if (run_options.errors) log_error_progress_only("%s", line);
        }
    }
    run_options.classify = classify;
    messages.clear();
}
