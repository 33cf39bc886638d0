// Configuration file reader: working copy, block reading, single values.
#include "frontend/config/config_file_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/char_char_hash.h"
#include "base/containers/string_list.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/string_utils.h"
#include "frontend/config/config_text.h"

// Names of the option blocks; the working copy ends before the first line
// that holds one of them (case-sensitive, anywhere in the line).
static const char* const option_block_names[] = {"JtOptions",     "Catia5Options",    "Catia5xcadOptions",
                                                 "Catia6Options", "Catia5iOptions",   "Catia4Options",
                                                 "GcoOptions",    "SolidWorksOptions"};

static char* copy_text(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// ---- Block walk ------------------------------------------------------------

namespace {

// What a walk over one block of a file found.
struct BlockWalk {
    bool found;  // a line naming the block was seen
    bool ended;  // the block's closing "}" was seen
};

// Reads file from its current position, finds the block block_name and hands
// every prepared line inside it, apart from "{" and the closing "}", to
// on_line(tokens, filtered line, line number). With log, expansion errors and
// over-long lines inside the block are recorded there.
template <class OnLine>
BlockWalk walk_config_block(FILE* file, const char* block_name, Eai_Logger* log, OnLine on_line) {
    BlockWalk walk = {false, false};
    std::string piece;
    std::string filtered;
    std::vector<std::string> tokens;
    int32_t line_number = 0;
    bool line_start = true;  // the piece begins a line of the file
    bool complete = true;
    while (read_config_piece(file, piece, &complete)) {
        ++line_number;
        bool split = line_start && !complete;
        line_start = complete;
        if (split && walk.found && log) {
            char message[96];
            std::snprintf(message, sizeof message,
                          "Line Number [%d] longer than %d characters, read in pieces",
                          static_cast<int>(line_number), static_cast<int>(KW_CONFIG_PIECE_MAX));
            log->addMessage(KW_CONFIG_LOG_WARNING, message, nullptr, nullptr);
        }
        if (!prepare_config_line(piece, filtered, tokens, walk.found ? log : nullptr)) continue;
        if (!walk.found) {
            for (const std::string& token : tokens) {
                if (strings_equal_nocase(token.c_str(), block_name)) {
                    walk.found = true;
                    break;
                }
            }
            continue;
        }
        if (tokens.size() == 1 && tokens[0] == "}") {
            walk.ended = true;
            break;
        }
        if (tokens.size() == 1 && tokens[0] == "{") continue;
        on_line(tokens, filtered, line_number);
    }
    return walk;
}

}  // namespace

// ---- The working copy on SIGTERM ---------------------------------------------

namespace {

// The working copy that a terminated process is to remove, prepared before the
// copy is made; the handler only reads it, and only while it is marked set.
char terminate_copy_path[4096];
volatile sig_atomic_t terminate_copy_set = 0;

// Removes the prepared copy, then ends the process by the signal as its
// default action would (the handler is reset on entry).
void remove_copy_on_terminate(int signal_number) {
    if (terminate_copy_set) unlink(terminate_copy_path);
    raise(signal_number);
}

// Prepares name for removal on SIGTERM, installing the handler the first time
// when SIGTERM still has its default action (another handler is left alone).
// A name that does not fit is not prepared.
void prepare_copy_removal(const char* name) {
    terminate_copy_set = 0;
    const size_t length = std::strlen(name);
    if (length >= sizeof terminate_copy_path) return;
    std::memcpy(terminate_copy_path, name, length + 1);
    static bool installed = false;
    if (!installed) {
        installed = true;
        struct sigaction current;
        if (sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO)) {
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_handler = remove_copy_on_terminate;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(SIGTERM, &action, nullptr);
        }
    }
    terminate_copy_set = 1;
}

}  // namespace

// ---- Eai_ConfigFile_IO -------------------------------------------------------

Eai_ConfigFile_IO::Eai_ConfigFile_IO(const char* config_path)
    : path(nullptr), copy_name(nullptr), source(nullptr), copy(nullptr), valid(0) {
    if (!config_path) return;
    // A directory opens for reading on this platform but holds no lines.
    FILE* file = is_directory(config_path) ? nullptr : std::fopen(config_path, "r");
    if (!file) {
        addMessage(KW_CONFIG_LOG_ERROR, "Unable to open file", config_path, nullptr);
        return;
    }
    source = file;
    path = copy_text(config_path);
    if (!makeCopy()) addMessage(KW_CONFIG_LOG_ERROR, "Failed to create copy file", nullptr, nullptr);
    closeFile(KW_CONFIG_SOURCE_FILE);
}

Eai_ConfigFile_IO::~Eai_ConfigFile_IO() {
    closeFile(KW_CONFIG_SOURCE_FILE);
    removeCopy();
    std::free(path);
    std::free(copy_name);
}

void Eai_ConfigFile_IO::removeCopy() {
    closeFile(KW_CONFIG_WORKING_COPY);
    if (!copy_name) return;
    if (terminate_copy_set && std::strcmp(terminate_copy_path, copy_name) == 0) terminate_copy_set = 0;
    std::remove(copy_name);
}

// Opens name for writing as a new file of this user: an older file of that
// name is removed first, and the file is created exclusively without following
// a link, so nobody can point the copy elsewhere in a shared directory.
static FILE* create_copy_file(const char* name) {
    unlink(name);
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

int Eai_ConfigFile_IO::makeCopy() {
    if (!path || !path[0] || copy) {
        addMessage(KW_CONFIG_LOG_ERROR, "Failed to create copy file", nullptr, nullptr);
        return 0;
    }
    if (!copy_name) {
        char* temp_dir = find_temp_dir();
        if (!temp_dir) {
            addMessage(KW_CONFIG_LOG_ERROR, "Failed to malloc space for copy file", nullptr, nullptr);
            return 0;
        }
        std::string name = temp_dir;
        std::free(temp_dir);
        if (name.empty() || (name.back() != '/' && name.back() != '\\')) name += '/';
        name += KW_CONFIG_COPY_PREFIX;
        name += std::to_string(static_cast<long>(getpid()));
        copy_name = copy_text(name.c_str());
        if (!copy_name) {
            addMessage(KW_CONFIG_LOG_ERROR, "Failed to malloc space for copy file", nullptr, nullptr);
            return 0;
        }
    }
    prepare_copy_removal(copy_name);
    if (!openFile(KW_CONFIG_OPEN_WRITE, KW_CONFIG_WORKING_COPY)) return 0;
    if (!openFile(KW_CONFIG_OPEN_READ, KW_CONFIG_SOURCE_FILE)) {
        closeFile(KW_CONFIG_WORKING_COPY);
        return 0;
    }
    int taken = 0;
    int32_t line_number = 0;
    std::string stop_block;  // the option block whose line ended the copy
    std::string piece;
    std::string expanded;
    while (read_config_piece(source, piece, nullptr)) {
        ++line_number;
        // A UTF-8 byte-order mark before the first line is no text of it.
        if (line_number == 1 && piece.compare(0, 3, "\xEF\xBB\xBF") == 0) piece.erase(0, 3);
        if (!strip_comment_line(piece)) {
            // A comment's text is dropped and its line kept empty, blank
            // lines are kept as they are: every line of the copy keeps the
            // number it has in the configuration file, so that a reader of
            // the copy can name lines the user can find.
            bool comment = piece.find('#') != std::string::npos;
            if (!comment)
                std::fputs(piece.c_str(), copy);
            else if (!piece.empty() && piece.back() == '\n')
                std::fputs("\n", copy);
            valid = 1;
            taken = 1;
            continue;
        }
        // Faults of the references are recorded when a block holding the line
        // is read, not here as well.
        expand_config_variables(piece.c_str(), expanded, nullptr);
        for (const char* name : option_block_names) {
            if (stop_block.empty() && expanded.find(name) != std::string::npos) stop_block = name;
        }
        if (!stop_block.empty()) break;
        std::fputs(expanded.c_str(), copy);
        valid = 1;
        taken = 1;
    }
    closeFile(KW_CONFIG_WORKING_COPY);
    if (!taken) {
        // Why no line was taken, for the user who sees the copy fail.
        std::string message = "Configuration file " + std::string(path);
        if (stop_block.empty()) {
            message += " is empty";
        } else {
            message += " begins with the block " + stop_block + " on line " + std::to_string(line_number) +
                       "; the EAITranslator block must come first";
        }
        addMessage(KW_CONFIG_LOG_ERROR, message.c_str(), nullptr, nullptr);
    }
    return taken;
}

int Eai_ConfigFile_IO::readBlock(const char* block_name, Generic_CharChar_Hash& map, int32_t from_source) {
    if (!block_name) return 0;
    int32_t which = from_source ? KW_CONFIG_SOURCE_FILE : KW_CONFIG_WORKING_COPY;
    if (!openFile(KW_CONFIG_OPEN_READ, which)) return 0;
    FILE* file = which == KW_CONFIG_SOURCE_FILE ? source : copy;
    BlockWalk walk = walk_config_block(
        file, block_name, this,
        [&](std::vector<std::string>& tokens, const std::string& filtered, int32_t line_number) {
            if (tokens.size() == 3 && tokens[1] == "=") {
                strip_quotes(tokens[2]);
                // The first value of a key is the one kept, and so its line.
                key_lines.emplace(lower_case_copy(block_name) + "\n" + lower_case_copy(tokens[0].c_str()),
                                  line_number);
                addKey(map, tokens[0].c_str(), tokens[2].c_str());
                return;
            }
            char message[64];
            std::snprintf(message, sizeof message, "Line Number [%d] Unexpected format",
                          static_cast<int>(line_number));
            addMessage(KW_CONFIG_LOG_ERROR, message, filtered.c_str(), nullptr);
        });
    closeFile(which);
    if (walk.found && !walk.ended) {
        std::string message = "No closing } for block [";
        message += block_name;
        message += "], read to the end of";
        addMessage(KW_CONFIG_LOG_WARNING, message.c_str(), path ? path : "NULL PTR", nullptr);
    }
    return walk.found ? 1 : 0;
}

int32_t Eai_ConfigFile_IO::keyLine(const char* block_name, const char* key) const {
    if (!block_name || !key) return 0;
    const auto found = key_lines.find(lower_case_copy(block_name) + "\n" + lower_case_copy(key));
    return found == key_lines.end() ? 0 : found->second;
}

int Eai_ConfigFile_IO::isValid() {
    if (!valid) {
        static const char* const lines[] = {
            "***************************************************************\n",
            "***************************************************************\n",
            "Config file issue - possible reasons :\n",
            "1) Invalid Config options\n",
            "2) Config file corrupted - invalid control characters etc\n",
            "3) Specified temporary directory dosnt exist, please check\n",
            "   envirionment settings : KW_TEMP_DIR, KWC_TEMP_DIR, TEMP, TMP\n",
            "***************************************************************\n",
            "***************************************************************\n"};
        for (const char* line : lines) console_print(KW_CONSOLE_ERROR, "%s", line);
    }
    return valid;
}

const char* Eai_ConfigFile_IO::fileName() const {
    return path;
}

const char* Eai_ConfigFile_IO::copyName() const {
    return copy_name;
}

int Eai_ConfigFile_IO::openFile(int32_t mode, int32_t which) {
    if (which == KW_CONFIG_SOURCE_FILE) {
        if (!source && path) source = std::fopen(path, "r");
        if (!source) {
            addMessage(KW_CONFIG_LOG_ERROR, "Failed to open copy file", path ? path : "NULL PTR", nullptr);
            return 0;
        }
        std::rewind(source);
        return 1;
    }
    if (!copy && copy_name && copy_name[0]) {
        if (mode == KW_CONFIG_OPEN_WRITE) {
            copy = create_copy_file(copy_name);
        } else {
            copy = std::fopen(copy_name, mode == KW_CONFIG_OPEN_APPEND ? "a" : "r");
        }
    }
    if (!copy) {
        addMessage(KW_CONFIG_LOG_ERROR, "Failed to open copy file", copy_name ? copy_name : "NULL PTR",
                   nullptr);
        return 0;
    }
    if (mode != KW_CONFIG_OPEN_APPEND) std::rewind(copy);
    return 1;
}

void Eai_ConfigFile_IO::closeFile(int32_t which) {
    FILE*& file = which == KW_CONFIG_SOURCE_FILE ? source : copy;
    if (file) std::fclose(file);
    file = nullptr;
}

void Eai_ConfigFile_IO::addKey(Generic_CharChar_Hash& map, const char* key, const char* value) {
    if (!key || !value) return;
    std::string lower = key;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (map.getValue(lower.c_str())) {
        addMessage(KW_CONFIG_LOG_WARNING, "Duplicate config file key (first value used)", key, nullptr);
        return;
    }
    map.addToHash(lower.c_str(), value);
}

// ---- Single values -----------------------------------------------------------

void read_config_block_value(const char* path, const char* block_name, const char* key, StringList* result) {
    if (!path || !block_name || !key || !result) return;
    FILE* file = is_directory(path) ? nullptr : std::fopen(path, "r");
    if (!file) {
        log_error("Failed to open file : %s\n", path);
        return;
    }
    walk_config_block(file, block_name, nullptr,
                      [&](std::vector<std::string>& tokens, const std::string&, int32_t) {
                          if (tokens.size() == 3 && tokens[1] == "=" && tokens[0] == key) {
                              strip_quotes(tokens[2]);
                              result->prepend(tokens[2].c_str());
                          }
                      });
    std::fclose(file);
}
