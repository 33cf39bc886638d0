// Batch command line (see the header).
//
// Sections: construction; usage; run lists; output names; inputs from a
// directory, a list file and the configuration.
#include "frontend/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/containers/text_string.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "frontend/banner.h"
#include "frontend/config/config_file_location.h"
#include "frontend/config/config_file_reader.h"
#include "frontend/options/option_parser.h"
#include "jt/export_driver.h"

namespace {

bool equals(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// True for an argument right after the input that names the output: it does
// not begin with '-', and it holds something besides letters, digits and '_'
// or is no keyword of the option parser.
bool looks_like_output_name(const char* text) {
    if (!text || !text[0] || text[0] == '-') return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        bool word_char = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                         (*p >= '0' && *p <= '9') || *p == '_';
        if (!word_char) return true;
    }
    return !is_option_keyword(text);
}

}  // namespace

// ---- Construction ----------------------------------------------------------------

CommandLineArgs::CommandLineArgs(int argc, const char* const* argv, int32_t kind)
    : cad_kind(kind),
      input_list_given(0),
      output_dir_given(0),
      next_input(0),
      bad(0),
      output_dir(nullptr),
      program_name(nullptr),
      output_file_given(0),
      single_given(0) {
    if (argc < 0 || !argv) argc = 0;
    if (argc > 0 && argv[0]) {
        ProgramName program(argv[0]);
        if (program.name) setString(&program_name, program.name);
    }

    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        const bool has_value = i + 1 < argc && argv[i + 1];
        if (equals(arg, "-output_file")) {
            // The keyword stays, so that the run's option parser takes the
            // following argument as the output name.
            output_file_given = 1;
            arg_template.append(arg);
        } else if (equals(arg, "-output_dir")) {
            output_dir_given = 1;
            if (has_value) {
                setString(&output_dir, argv[i + 1]);
                ++i;
            } else {
                log.addMessage(KW_CONFIG_LOG_ERROR, "Missing option value", arg, nullptr);
                bad = 1;
            }
            arg_template.append("-output_file");
            arg_template.append(KW_DUMMY_OUTPUT_ARG);
        } else if (equals(arg, "-input_dir") || equals(arg, "-input_file_list") || equals(arg, "-l")) {
            if (output_file_given || output_dir_given) {
                bad = 1;
                break;
            }
            input_list_given = 1;
            if (has_value) {
                if (equals(arg, "-input_dir"))
                    expandInputDirectory(argv[i + 1]);
                else
                    readInputFileList(argv[i + 1]);
                ++i;
            } else {
                log.addMessage(KW_CONFIG_LOG_ERROR, "Missing option value", arg, nullptr);
                bad = 1;
            }
            arg_template.append(KW_DUMMY_INPUT_ARG);
        } else {
            arg_template.append(arg);
        }
    }

    if (input_list_given && !output_dir_given) {
        if (!useConfigOutputDirectory(argc, argv)) {
            char message[256];
            std::snprintf(message, sizeof message,
                          "Require %s or OutputDirectory in config file, if either %s or %s (%s) are "
                          "specified\n",
                          "-output_dir", "-input_dir", "-input_file_list", "-l");
            log.addMessage(KW_CONFIG_LOG_ERROR, message, nullptr, nullptr);
            bad = 1;
        }
    }
    if (arg_template.count < 2) bad = 1;
    if (output_file_given && output_dir_given) bad = 1;

    // Single input with a bare output name after it: the name becomes the
    // value of "-output_file", so that the run uses it.
    if (!bad && !input_list_given && !output_dir_given && !output_file_given &&
        arg_template.count >= 3 && looks_like_output_name(arg_template.get(2))) {
        std::vector<std::string> entries;
        for (uint32_t i = 0; i < arg_template.count; ++i) entries.emplace_back(arg_template.get(i));
        entries.insert(entries.begin() + 2, "-output_file");
        arg_template.clear();
        for (const std::string& entry : entries) {
            if (!arg_template.append(entry.c_str())) bad = 1;
        }
    }
}

CommandLineArgs::~CommandLineArgs() {
    std::free(output_dir);
    std::free(program_name);
}

int CommandLineArgs::setString(char** field, const char* text) {
    if (!field) return 0;
    std::free(*field);
    *field = nullptr;
    if (!text) return 1;
    *field = strdup(text);
    if (!*field) {
        bad = 1;
        return 0;
    }
    return 1;
}

const char* CommandLineArgs::cadKindName() const {
    return cad_kind == KW_CAD_KIND_CATIA4 ? "CATIA4" : "UNKNOWN";
}

// ---- Usage -----------------------------------------------------------------------

int CommandLineArgs::showUsageIfBad() {
    if (!bad) return 0;
    // Straight to the console: the console switch of the run options is not
    // set before the first run, and these lines must be seen.
    for (const StringListNode* node = log.messages.head; node; node = node->next) {
        console_print(config_line_class(node->text), "%s", node->text);
    }
    log.messages.clear();
    print_usage(program_name);
    std::fflush(stdout);
    return bad;
}

// ---- Run lists -------------------------------------------------------------------

bool CommandLineArgs::nextArgv(int* count, char*** list) {
    if (bad) return false;
    if (progress_word.empty()) progress_word = "progress_file";
    run_list.clear();

    // Pointers into the template nodes and the members below; none of them
    // moves before the next call.
    auto entry = [](const char* text) { return const_cast<char*>(text); };

    if (input_list_given && output_dir_given) {
        const char* input = nullptr;
        while (!input) {
            if (next_input >= inputs.count) return false;
            input = inputs.get(next_input);
            ++next_input;
            if (!makeOutputNames(input)) return false;
            // Two inputs of one base name would write one JT file and one
            // progress file, the second over the first: the first keeps them.
            const auto first = output_owners.emplace(output_base, input);
            if (!first.second) {
                console_print(KW_CONSOLE_WARNING,
                              "WARNING : %s and %s both give the output %s.jt and the progress file %s; %s is "
                              "not translated\n",
                              first.first->second.c_str(), input, output_base.c_str(), log_path.c_str(), input);
                input = nullptr;
            }
        }
        for (const StringListNode* node = arg_template.head; node; node = node->next) {
            if (equals(node->text, KW_DUMMY_INPUT_ARG))
                run_list.push_back(entry(input));
            else if (equals(node->text, KW_DUMMY_OUTPUT_ARG))
                run_list.push_back(&output_base[0]);
            else
                run_list.push_back(node->text);
        }
        run_list.push_back(&progress_word[0]);
        run_list.push_back(&log_path[0]);
    } else if (output_dir_given) {
        if (single_given) return false;
        single_given = 1;
        if (!makeOutputNames(arg_template.get(1))) return false;
        for (const StringListNode* node = arg_template.head; node; node = node->next) {
            if (equals(node->text, KW_DUMMY_OUTPUT_ARG))
                run_list.push_back(&output_base[0]);
            else
                run_list.push_back(node->text);
        }
    } else {
        if (single_given) return false;
        single_given = 1;
        for (const StringListNode* node = arg_template.head; node; node = node->next)
            run_list.push_back(node->text);
    }
    const int run_count = static_cast<int>(run_list.size());
    run_list.push_back(nullptr);
    if (count) *count = run_count;
    if (list) *list = run_list.data();
    return true;
}

// ---- Output names ----------------------------------------------------------------

std::string CommandLineArgs::joinPath(const char* directory, const char* name) const {
    std::string path = directory ? directory : "";
    path += '/';
    path += name ? name : "";
    return path;
}

int CommandLineArgs::makeOutputNames(const char* input) {
    if (!input || !output_dir) {
        bad = 1;
        return 0;
    }
    // A path from a list file may use either separator.
    const char* start = input;
    for (const char* p = input; *p; ++p) {
        if (*p == '/' || *p == '\\') start = p + 1;
    }
    std::string base = start;
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    if (base.empty()) {
        log.addMessage(KW_CONFIG_LOG_ERROR, "Failed To generate output filename", nullptr, nullptr);
        bad = 1;
        return 0;
    }
    output_base = joinPath(output_dir, base.c_str());
    log_path = output_base + ".log";
    return 1;
}

// ---- Inputs ----------------------------------------------------------------------

bool CommandLineArgs::useConfigOutputDirectory(int argc, const char* const* argv) {
    TextString config_path;
    Eai_ConfigFile locator(argc, argv, cadKindName(), config_path);
    if (config_path.isEmpty()) return false;

    StringList values;
    read_config_block_value(config_path.c_str(), "EAITranslator", "OutputDirectory", &values);
    if (values.count == 0) return false;

    output_dir_given = 1;
    const char* first = values.get(0);
    if (first && first[0]) {
        if (!setString(&output_dir, first)) return false;
        arg_template.append("-output_file");
        arg_template.append(KW_DUMMY_OUTPUT_ARG);
        return true;
    }
    log.addMessage(KW_CONFIG_LOG_ERROR, "Empty OutputDirectory value in config file", config_path.c_str(),
                   nullptr);
    return false;
}

void CommandLineArgs::expandInputDirectory(const char* directory) {
    StringList entries;
    list_directory(directory, &entries);
    static const char* const patterns[] = {".model", ".session", ".exp", ".vda", ".catdata"};
    inputs.clear();
    for (const StringListNode* node = entries.head; node; node = node->next) {
        std::string lower = node->text;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        bool kept = false;
        for (const char* pattern : patterns) {
            if (lower.find(pattern) != std::string::npos) kept = true;
        }
        if (kept && !inputs.append(joinPath(directory, node->text).c_str())) bad = 1;
    }
}

void CommandLineArgs::readInputFileList(const char* path) {
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        log.addMessage(KW_CONFIG_LOG_ERROR, "Unable open file", path ? path : "", nullptr);
        bad = 1;
        return;
    }
    std::string line;
    bool first_line = true;
    // Keeps one line's bytes apart from control characters; a byte-order
    // mark at the very start of the file is no part of the first name.
    auto finish_line = [&]() {
        if (first_line && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first_line = false;
        std::string name;
        for (char c : line) {
            if (static_cast<unsigned char>(c) >= 32) name += c;
        }
        if (!name.empty() && !inputs.append(name.c_str())) bad = 1;
        line.clear();
    };
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            finish_line();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) finish_line();
    std::fclose(file);
}
