// Text functions of the configuration file reader.
#include "frontend/config/config_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "frontend/config/config_logger.h"

bool read_config_piece(FILE* file, std::string& piece, bool* complete) {
    piece.clear();
    if (complete) *complete = true;
    if (!file) return false;
    int c = EOF;
    while (piece.size() < KW_CONFIG_PIECE_MAX && (c = std::getc(file)) != EOF) {
        piece += static_cast<char>(c);
        if (c == '\n') return true;
    }
    if (piece.empty()) return false;
    if (c != EOF && complete) {
        // The piece is full: it ends the line only when a newline or the end
        // of the file comes next.
        int next = std::getc(file);
        if (next != EOF) {
            *complete = next == '\n';
            std::ungetc(next, file);
        }
    }
    return true;
}

void strip_control_characters(std::string& line) {
    size_t kept = 0;
    for (char ch : line) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 32 && c < 128) || c == '\t') line[kept++] = ch;
    }
    line.resize(kept);
}

int strip_comment_line(const std::string& line) {
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '#' ? 0 : 1;
    }
    return 0;
}

namespace {

// One inserted value that the scan has not yet left: the variable it came from
// and the offset just past it in the text being expanded.
struct ActiveReference {
    size_t end;        // offset just past the inserted value
    std::string name;  // variable whose value was inserted
};

// Reports a reference left unexpanded because of a fault of the references.
void report_expansion_fault(const char* console_format, const char* log_message, const std::string& name,
                            Eai_Logger* log) {
    screen_error(console_format, name.c_str());
    if (log) log->addMessage(KW_CONFIG_LOG_ERROR, log_message, name.c_str(), nullptr);
}

}  // namespace

int expand_config_variables(const char* text, std::string& result, Eai_Logger* log) {
    result = text ? text : "";
    int status = 0;
    std::vector<ActiveReference> active;
    int32_t expansions = 0;
    size_t pos = 0;
    for (;;) {
        size_t open = result.find('%', pos);
        if (open == std::string::npos) break;
        size_t close = result.find('%', open + 1);
        if (close == std::string::npos) break;
        // Inserted values that end at or before this reference are behind the
        // scan; the ones left contain the reference.
        for (size_t i = active.size(); i-- > 0;) {
            if (active[i].end <= open) active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
        std::string name = result.substr(open + 1, close - open - 1);
        const char* value = name.size() <= KW_CONFIG_VARIABLE_NAME_MAX ? std::getenv(name.c_str()) : nullptr;
        if (!value) {
            screen_warn("Config file has unresolved env var : [%s]\n", name.c_str());
            pos = close + 1;
            continue;
        }
        bool inside_itself = false;
        for (const ActiveReference& ref : active) {
            if (ref.name == name) inside_itself = true;
        }
        if (inside_itself) {
            report_expansion_fault("Config file env var refers to itself : [%s]\n",
                                   "Config file env var refers to itself", name, log);
            status = -1;
            pos = close + 1;
            continue;
        }
        size_t reference_length = close - open + 1;
        size_t value_length = std::strlen(value);
        if (result.size() - reference_length + value_length > KW_CONFIG_EXPANDED_MAX ||
            expansions >= KW_CONFIG_EXPANSIONS_MAX) {
            report_expansion_fault("Config file env var expansion too long : [%s]\n",
                                   "Config file env var expansion too long", name, log);
            if (status == 0) status = -2;
            pos = close + 1;
            continue;
        }
        result.replace(open, reference_length, value);
        ++expansions;
        for (ActiveReference& ref : active) {
            // A value that ended inside the replaced reference ends where the
            // new value starts; the others move with the text after it.
            if (ref.end > close) {
                ref.end = ref.end - reference_length + value_length;
            } else {
                ref.end = open;
            }
        }
        active.push_back({open + value_length, name});
        pos = open;
    }
    return status;
}

void tokenize_config_line(const std::string& line, std::vector<std::string>& tokens) {
    const size_t first_token = tokens.size();
    std::string token;
    bool quoted = false;
    auto finish_token = [&]() {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
    };
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            bool follows_equals = tokens.size() > first_token && tokens.back() == "=";
            if (follows_equals) {
                // A value after "=" runs to the last quote of the line, so it
                // may hold quotes and blanks.
                size_t last = line.rfind('"');
                if (last == i) {
                    token.append(line, i, std::string::npos);
                    break;
                }
                token.append(line, i, last - i + 1);
                finish_token();
                i = last + 1;  // the character after the closing quote is dropped
                continue;
            }
            quoted = !quoted;
            token += c;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            finish_token();
            continue;
        }
        token += c;
    }
    finish_token();
}

void strip_quotes(std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
}

bool has_letter_or_mark(const char* text) {
    if (!text) return false;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 128) continue;
        if (std::isalpha(c)) return true;
        if (std::ispunct(c) && c != '-' && c != ',') return true;
    }
    return false;
}

bool prepare_config_line(const std::string& piece, std::string& filtered, std::vector<std::string>& tokens,
                         Eai_Logger* log) {
    tokens.clear();
    filtered = piece;
    strip_control_characters(filtered);
    if (!strip_comment_line(filtered)) return false;
    std::string expanded;
    expand_config_variables(filtered.c_str(), expanded, log);
    tokenize_config_line(expanded, tokens);
    return true;
}

std::string lower_case_copy(const char* text) {
    std::string lower = text ? text : "";
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}
