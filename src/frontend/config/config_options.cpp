// Eai_ConfigOptions: loading the blocks of a run's configuration and turning
// them into command-line arguments and selection settings.
//
// Divisions: loading; argument list; block conversion; entity-type, layer,
// set and entity-name settings; report of the file in use.
#include "frontend/config/config_options.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "frontend/config/config_option_table.h"
#include "frontend/config/config_selection.h"
#include "frontend/config/config_text.h"

static const char* const translator_block_name = "EAITranslator";
static const char* const jt_block_name = "JtOptions";
static const char* const general_block_name = "GeneralOptions";

// ---- Loading -----------------------------------------------------------------

// Records "Failed to find [block] in" with the configuration path.
static void report_missing_block(Eai_ConfigOptions& config, const char* block) {
    std::string message = "Failed to find [";
    message += block;
    message += "] in";
    const char* path = config.fileName();
    config.addMessage(KW_CONFIG_LOG_ERROR, message.c_str(), path ? path : "NULL PTR", nullptr);
}

Eai_ConfigOptions::Eai_ConfigOptions(const char* config_path, int32_t cad_system_code)
    : Eai_ConfigFile_IO(config_path), cad_code(cad_system_code), has_jt_block(0) {
    // Each run's configuration gives its own output directory, or none: no
    // directory of an earlier run's configuration is left in force.
    std::free(config_output_directory);
    config_output_directory = nullptr;
    if (!config_path || !isValid()) return;
    if (!readBlock(translator_block_name, translator_block, KW_CONFIG_WORKING_COPY)) {
        report_missing_block(*this, translator_block_name);
        return;
    }
    const char* output_directory = translator_block.getValue("outputdirectory");
    if (output_directory && output_directory[0]) {
        size_t n = std::strlen(output_directory) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        if (copy) {
            std::memcpy(copy, output_directory, n);
            std::free(config_output_directory);
            config_output_directory = copy;
        }
    }
    // The option blocks are optional: a file without one sets nothing of it.
    has_jt_block = readBlock(jt_block_name, jt_block, KW_CONFIG_SOURCE_FILE);
    readBlock(cadBlockName(), cad_block, KW_CONFIG_SOURCE_FILE);
    if (has_jt_block) readBlock(general_block_name, general_block, KW_CONFIG_SOURCE_FILE);
}

Eai_ConfigOptions::~Eai_ConfigOptions() = default;

const char* Eai_ConfigOptions::cadBlockName() const {
    switch (cad_code) {
        case 0:
            return "Catia4Options";
        case 1:
            return "Catia5Options";
        case 2:
            return "PROTKOptions";
        case 3:
            return "InventorOptions";
        case 4:
            return "CaddsOptions";
        case 5:
            return "SolidWorksOptions";
        default:
            return "BorvaneOptions";
    }
}

int Eai_ConfigOptions::assemblyOnly(int32_t* flag) {
    const char* value = translator_block.getValue("writewhichfiles");
    int32_t on =
        strings_equal_nocase(value, "ASSEMBLY_ONLY") || strings_equal_nocase(value, "\"ASSEMBLY_ONLY\"");
    if (flag) *flag = on;
    return 1;
}

// ---- Argument list -------------------------------------------------------------

void convert_decimal_separator(char* text, char decimal_point) {
    if (!text) return;
    char from = decimal_point == ',' ? '.' : (decimal_point == '.' ? ',' : '\0');
    if (!from) return;
    char* found = std::strchr(text, from);
    if (found) *found = decimal_point;
}

void free_config_args(int32_t* argc, char*** argv) {
    if (argv && *argv) {
        int32_t count = argc ? *argc : 0;
        for (int32_t i = 0; i < count; ++i) std::free((*argv)[i]);
        std::free(*argv);
        *argv = nullptr;
    }
    if (argc) *argc = 0;
}

namespace {

// The merged argument list of a conversion, with the trace of what is added.
struct MergedArgs {
    int32_t* count;  // the caller's argument count
    char*** argv;    // the caller's argument array (malloc'd, null-terminated)
    bool trace;      // print "Added ARG" lines
    bool failed;     // memory ran out on some append
    int32_t added;   // arguments appended by this conversion

    // Appends a copy of text; false when memory runs out (list unchanged).
    bool append(const char* text, bool counted) {
        if (*count < 0 || *count > INT32_MAX - 2) {
            failed = true;
            return false;
        }
        size_t n = std::strlen(text) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        if (!copy) {
            failed = true;
            return false;
        }
        std::memcpy(copy, text, n);
        size_t slots = static_cast<size_t>(*count) + 2;
        char** grown = static_cast<char**>(std::realloc(*argv, slots * sizeof(char*)));
        if (!grown) {
            std::free(copy);
            failed = true;
            return false;
        }
        *argv = grown;
        grown[*count] = copy;
        grown[*count + 1] = nullptr;
        if (counted) {
            if (trace) screen_print("Added ARG %d : %s :", static_cast<int>(*count), copy);
            ++added;
        }
        ++*count;
        return true;
    }

    // True when some element equals text exactly.
    bool holds(const char* text) const {
        if (!*argv) return false;
        for (int32_t i = 0; i < *count; ++i) {
            if ((*argv)[i] && std::strcmp((*argv)[i], text) == 0) return true;
        }
        return false;
    }
};

// Pieces of text between separator characters, empty ones kept, so that two
// lists split alike stay parallel.
std::vector<std::string> split_keeping_empty(const char* text, char separator) {
    std::vector<std::string> pieces(1);
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += *p;
        }
    }
    return pieces;
}

// Pieces of text between blanks; empty ones dropped.
std::vector<std::string> split_at_blanks(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The decimal separator for the number texts of the current locale.
void convert_to_locale_decimal(char* text) {
    const struct lconv* conventions = std::localeconv();
    char point = conventions && conventions->decimal_point ? conventions->decimal_point[0] : '.';
    ::convert_decimal_separator(text, point);
}

// True when text is made only of digits, "." and "," (and is not empty).
bool is_number_text(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',')) return false;
    }
    return true;
}

// Arguments of an AdvancedOptions value: white-space separated tokens; a
// token that begins with \" runs to the next \" (both pairs dropped) and may
// hold blanks, or to the end of the value without one.
std::vector<std::string> split_advanced_options(const char* value) {
    std::vector<std::string> tokens;
    const char* p = value;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
        if (!*p) break;
        std::string token;
        if (p[0] == '\\' && p[1] == '"') {
            p += 2;
            const char* end = std::strstr(p, "\\\"");
            if (end) {
                token.assign(p, static_cast<size_t>(end - p));
                p = end + 2;
            } else {
                token = p;
                p += token.size();
            }
        } else {
            const char* start = p;
            while (*p && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) {
                ++p;
            }
            token.assign(start, static_cast<size_t>(p - start));
        }
        if (is_number_text(token)) {
            std::vector<char> buffer(token.begin(), token.end());
            buffer.push_back('\0');
            convert_to_locale_decimal(buffer.data());
            token = buffer.data();
        }
        tokens.push_back(token);
    }
    return tokens;
}

// True when text is a whole decimal number (an optional sign, then digits).
bool is_whole_number_text(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    if (!*p) return false;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

// True when all of text is a finite number as strtod reads it in the
// current locale.
bool is_real_text(const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(v);
}

}  // namespace

// ---- Block conversion --------------------------------------------------------------

// Records the warning that the value of a row's key in a block cannot be
// used, with the file and the line that gave it: "<key> = "<value>" <why>".
static void report_unusable_value(Eai_ConfigOptions& config, const char* block, const ConfigOptionRow& row,
                                  const char* value, const std::string& why) {
    const char* path = config.fileName();
    std::string where = "Configuration file ";
    where += path ? path : "NULL PTR";
    where += " line " + std::to_string(config.keyLine(block, row.key));
    const std::string text = std::string(row.key) + " = \"" + value + "\" " + why;
    config.addMessage(KW_CONFIG_LOG_WARNING, where.c_str(), text.c_str(), nullptr);
}

// Applies a "list" row: the argument text of the last choice equal to value,
// unless one of the row's argument texts already stands in the list. A value
// that is no choice is reported (report) and adds nothing.
template <class Report>
static void apply_list_row(const ConfigOptionRow& row, const char* value, MergedArgs& merged, Report report) {
    std::vector<std::string> choices = split_keeping_empty(row.column2, ';');
    std::vector<std::string> arguments = split_keeping_empty(row.column3, ';');
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] != '_' && merged.holds(argument.c_str())) return;
    }
    int selected = -1;
    for (size_t i = 0; i < choices.size() && i < arguments.size(); ++i) {
        if (choices[i] == value) selected = static_cast<int>(i);
    }
    if (selected < 0) {
        std::string listed;
        for (const std::string& choice : choices) listed += (listed.empty() ? "" : ", ") + choice;
        report("is not one of " + listed + "; ignored");
        return;
    }
    if (arguments[static_cast<size_t>(selected)] == "_") return;
    for (const std::string& piece : split_at_blanks(arguments[static_cast<size_t>(selected)])) {
        if (!merged.append(piece.c_str(), true)) return;
    }
}

// Applies an "int" row (and the "char" and "double" rows after their own
// tests): the keyword and the value when the value differs from the default.
static void apply_value_row(const ConfigOptionRow& row, const char* value, MergedArgs& merged) {
    if (std::strcmp(value, row.default_value) == 0) return;
    if (merged.append(row.column2, true)) merged.append(value, true);
}

int32_t Eai_ConfigOptions::blockToArgs(const char* block_name, int32_t run_argc, const char* const* run_argv,
                                       int32_t* merged_argc, char*** merged_argv) {
    if (!merged_argc || !merged_argv) return -1;
    MergedArgs merged = {merged_argc, merged_argv, false, false, 0};
    for (int32_t i = 1; run_argv && i < run_argc; ++i) {
        if (run_argv[i] &&
            (std::strcmp(run_argv[i], "PRINT_ARGS") == 0 || std::strcmp(run_argv[i], "print_args") == 0)) {
            merged.trace = true;
        }
    }
    // The list always starts as the run's own arguments, also when this
    // block turns out to add nothing.
    if (*merged_argc == 0) {
        for (int32_t i = 0; run_argv && i < run_argc; ++i) {
            if (!merged.append(run_argv[i] ? run_argv[i] : "", false)) return -1;
        }
    }

    Generic_CharChar_Hash* map = &cad_block;
    if (strings_equal_nocase(block_name, "jtoptions")) {
        map = &jt_block;
        if (merged.trace) screen_print("JT Options Size %d\n", static_cast<int>(map->getCount()));
    } else if (strings_equal_nocase(block_name, "generaloptions")) {
        map = &general_block;
        if (merged.trace) screen_print("General Options Size %d\n", static_cast<int>(map->getCount()));
    } else if (merged.trace) {
        screen_print("Read Leg Options Size %d\n", static_cast<int>(map->getCount()));
    }

    int32_t first = 0;
    int32_t end = KW_CONFIG_OPTION_ROW_COUNT - 1;  // the end row
    if (has_jt_block) {
        int32_t header = -1;
        for (int32_t i = 0; i < end; ++i) {
            if (std::strcmp(config_option_table[i].type, "****") == 0 &&
                strings_equal_nocase(config_option_table[i].key, block_name)) {
                header = i;
                break;
            }
        }
        int32_t last = header;
        if (header >= 0) {
            last = header + 1;
            while (last < end && std::strcmp(config_option_table[last].type, "****") != 0) ++last;
        }
        if (header < 0 || last == header + 1) {
            if (merged.trace) {
                screen_print("CONFIG File block : %s : NOT recognised \n", block_name ? block_name : "");
            }
            return 0;
        }
        first = header + 1;
        end = last;
    }

    // The block of the file whose map is converted, for the lines of its values.
    const char* file_block = map == &jt_block ? jt_block_name : map == &general_block ? general_block_name
                                                                                       : cadBlockName();
    // A key may have rows of several kinds (without a JtOptions block every
    // row applies): its value is said to be unusable once, and only when no
    // row of the key could use it.
    struct Unusable {
        std::string key;   // lower case
        int32_t row;       // the first row that could not use the value
        std::string why;   // what that row says of it
    };
    std::vector<Unusable> unusable;
    std::set<std::string> used;  // keys whose value some row took
    for (int32_t i = first; i < end && !merged.failed; ++i) {
        const ConfigOptionRow& row = config_option_table[i];
        if (std::strcmp(row.type, "****") == 0) continue;
        std::string key = lower_case_copy(row.key);
        CharCharHashNode* node = map->findLeafNode(key.c_str(), 1);
        if (!node || !node->value) continue;
        char* value = node->value;
        if (merged.trace) {
            screen_print("Processing config option %s type %s Value %s\n", key.c_str(), row.type, value);
        }
        bool refused = false;
        auto report = [&](const std::string& why) {
            refused = true;
            for (const Unusable& u : unusable) {
                if (u.key == key) return;
            }
            unusable.push_back({key, i, why});
        };
        char kind = row.type[0];
        if (kind == 'l') {
            apply_list_row(row, value, merged, report);
        } else if (!((row.column2[0] && merged.holds(row.column2)) ||
                     (row.column3[0] && merged.holds(row.column3)))) {
            const ConfigSelectionTargets& targets = config_selection_targets();
            switch (kind) {
                case 'b':
                    if (std::strcmp(value, row.default_value) == 0) break;
                    if (std::strcmp(value, "true") == 0) {
                        if (row.column2[0]) merged.append(row.column2, true);
                    } else if (std::strcmp(value, "false") == 0) {
                        if (row.column3[0]) merged.append(row.column3, true);
                    } else {
                        report("is not true or false; ignored");
                    }
                    break;
                case 'c': {
                    if (!value[0]) break;
                    std::string default_text;
                    expand_config_variables(row.default_value, default_text, this);
                    if (default_text.find(value) != std::string::npos &&
                        default_text.size() == std::strlen(value) + 2) {
                        break;
                    }
                    apply_value_row(row, value, merged);
                    break;
                }
                case 'd':
                    convert_to_locale_decimal(value);
                    if (std::strcmp(value, row.default_value) != 0 && !is_real_text(value)) {
                        report("is not a number; ignored");
                        break;
                    }
                    apply_value_row(row, value, merged);
                    break;
                case 'i':
                    if (std::strcmp(value, row.default_value) != 0 && !is_whole_number_text(value)) {
                        report("is not a whole number; ignored");
                        break;
                    }
                    apply_value_row(row, value, merged);
                    break;
                case 'k':
                    if (targets.layer_mask) {
                        int32_t mode = -1;
                        std::string name;
                        processLayerSetting(targets.layer_mask, KW_CONFIG_LAYER_MASK_SIZE, value, &mode,
                                            &name);
                        if (targets.layer_filter_mode) *targets.layer_filter_mode = mode;
                        if (mode == 1 && targets.set_layer_filter_name) {
                            targets.set_layer_filter_name(name.c_str());
                        }
                    }
                    break;
                case 'm':
                    if (!is_true_text(value) && !is_false_text(value)) {
                        report("is not true or false; ignored");
                        break;
                    }
                    processMaskKey(key.c_str(), value);
                    break;
                case 's':
                    processSetNames(value);
                    break;
                case 't':
                    processEntityNames(value);
                    break;
                case 'a':
                    for (const std::string& argument : split_advanced_options(value)) {
                        if (!merged.append(argument.c_str(), true)) break;
                    }
                    break;
                default:
                    break;
            }
        }
        if (!refused) used.insert(key);
        if (merged.trace) screen_print("\n");
    }
    for (const Unusable& u : unusable) {
        if (used.count(u.key)) continue;
        const ConfigOptionRow& row = config_option_table[u.row];
        CharCharHashNode* node = map->findLeafNode(u.key.c_str(), 1);
        report_unusable_value(*this, file_block, row, node && node->value ? node->value : "", u.why);
    }
    return merged.failed ? -1 : merged.added;
}

// ---- Entity-type settings ----------------------------------------------------------

int is_true_text(const char* text) {
    return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "TRUE") == 0);
}

int is_false_text(const char* text) {
    return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "FALSE") == 0);
}

// Entries of the entity-type selection table that the mask keys change.
enum ConfigMaskEntry {
    MASK_ENTRY_POINT = 1,
    MASK_ENTRY_LINE = 2,
    MASK_ENTRY_ARC = 3,
    MASK_ENTRY_CONIC = 4,
    MASK_ENTRY_CURVE = 5,    // bit set: 1 curves, 2 B-spline, 4 NURBS
    MASK_ENTRY_SURFACE = 6,  // bit set: 1 surfaces, 2 B-spline, 4 NURBS
    MASK_ENTRY_FACE = 7,
    MASK_ENTRY_SOLID = 8,
    MASK_ENTRY_CSG = 9,
    MASK_ENTRY_BREP = 11,
    MASK_ENTRY_PIPE = 19,
    MASK_ENTRY_ISOL = 22,
    MASK_ENTRY_SKIN = 27,
    MASK_ENTRY_CST = 28,
    MASK_ENTRY_GPR = 29,
    MASK_ENTRY_STR = 30
};

int Eai_ConfigOptions::processMaskKey(const char* key, const char* value) {
    if (!key) return 0;
    int32_t on;
    if (is_true_text(value)) {
        on = 1;
    } else if (is_false_text(value)) {
        on = 0;
    } else {
        std::string message = "Invalid value for config key ";
        message += key;
        message += " (true or false expected)";
        addMessage(KW_CONFIG_LOG_ERROR, message.c_str(), value ? value : "NULL PTR", nullptr);
        return 0;
    }
    if (cad_code != KW_CAD_SYSTEM_CATIA4) return 1;
    const ConfigSelectionTargets& targets = config_selection_targets();
    auto equal = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (equal("processhiddengeom") || equal("processnoshow")) {
        if (targets.noshow) *targets.noshow = on;
        return 1;
    }
    int32_t* mask = targets.entity_mask;
    if (!mask) return 1;
    if (equal("processopensolids")) {
        mask[MASK_ENTRY_FACE] = on;
        mask[MASK_ENTRY_SKIN] = on;
    } else if (equal("processpoints") || equal("processpoi")) {
        mask[MASK_ENTRY_POINT] = on;
    } else if (equal("processsolids") || equal("processsol")) {
        mask[MASK_ENTRY_CSG] = 0;
        mask[MASK_ENTRY_SOLID] = on;
        mask[MASK_ENTRY_BREP] = on;
        mask[MASK_ENTRY_ISOL] = on;
    } else if (equal("processwireframe")) {
        mask[MASK_ENTRY_LINE] = on;
        mask[MASK_ENTRY_ARC] = on;
        mask[MASK_ENTRY_CONIC] = on;
        mask[MASK_ENTRY_CST] = on;
        mask[MASK_ENTRY_CURVE] = 7 * on;
    } else if (equal("processski")) {
        mask[MASK_ENTRY_SKIN] = on;
    } else if (equal("processfac")) {
        mask[MASK_ENTRY_FACE] = on;
    } else if (equal("processpip")) {
        mask[MASK_ENTRY_PIPE] = on;
    } else if (equal("processgpr")) {
        mask[MASK_ENTRY_GPR] = on;
    } else if (equal("processstr")) {
        mask[MASK_ENTRY_STR] = on;
    } else if (equal("processsur")) {
        // Plain and B-spline surfaces; NURBS surfaces are ProcessNRBS.
        if (on) {
            mask[MASK_ENTRY_SURFACE] |= 3;
        } else {
            mask[MASK_ENTRY_SURFACE] &= 4;
        }
    } else if (equal("processnrbs")) {
        if (on) {
            mask[MASK_ENTRY_SURFACE] |= 4;
        } else {
            mask[MASK_ENTRY_SURFACE] &= 3;
        }
    }
    return 1;
}

// ---- Layer settings ------------------------------------------------------------

int layer_numbers_valid(const char* text) {
    if (!text) return 1;
    const char* p = text;
    while (*p) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        int32_t number = 0;
        while (*p >= '0' && *p <= '9') {
            if (number < 256) number = number * 10 + (*p - '0');
            ++p;
        }
        if (number >= 256) return 0;
    }
    return 1;
}

std::string layer_ranges_text(const int32_t* flags, int32_t count) {
    std::string text;
    if (!flags) return text;
    int32_t i = 0;
    while (i < count) {
        if (!flags[i]) {
            ++i;
            continue;
        }
        int32_t first = i;
        while (i + 1 < count && flags[i + 1]) ++i;
        text += std::to_string(first);
        if (i > first) {
            text += '-';
            text += std::to_string(i);
        }
        text += ',';
        ++i;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

static void set_all_flags(int32_t* flags, int32_t count, int32_t value) {
    for (int32_t i = 0; i < count; ++i) flags[i] = value;
}

void Eai_ConfigOptions::processLayerSetting(int32_t* flags, int32_t count, const char* value, int32_t* mode,
                                            std::string* name) {
    if (mode) *mode = -1;
    if (!flags || count <= 0) return;
    if (!value) value = "";
    if (strings_equal_nocase(value, "current_layer_filter")) {
        set_all_flags(flags, count, 0);
        if (name) *name = "CURRENT_LAYER_FILTER";
        if (mode) *mode = 1;
        return;
    }
    if (!strings_equal_nocase(value, "ALL_LAYERS") && has_letter_or_mark(value)) {
        // A layer filter of the model named by the value.
        set_all_flags(flags, count, 0);
        if (name) *name = value;
        if (mode) *mode = 1;
        return;
    }
    processLayers(flags, count, value);
}

// Steps: an empty value is unusable and changes nothing; ALL_LAYERS sets every
// flag; otherwise every flag is cleared, and a value whose numbers are all
// below 256 sets the listed layers and ranges, while any other value is a
// warning and leaves every flag clear. A usable list that selected no layer
// selects every layer again, with a warning.
int Eai_ConfigOptions::processLayers(int32_t* flags, int32_t count, const char* value) {
    if (!flags || count <= 0) return 0;
    if (!value || !value[0]) {
        addMessage(KW_CONFIG_LOG_WARNING, "Invalid process layers setting ", value ? value : "", nullptr);
        return 0;
    }
    if (strings_equal_nocase(value, "ALL_LAYERS")) {
        set_all_flags(flags, count, 1);
        return 1;
    }
    set_all_flags(flags, count, 0);
    if (!layer_numbers_valid(value)) {
        addMessage(KW_CONFIG_LOG_WARNING, "Invalid process layers setting ", value, nullptr);
        return 0;
    }
    parse_int_list(value, count, flags);
    if (layer_ranges_text(flags, count).empty()) {
        set_all_flags(flags, count, 1);
        addMessage(KW_CONFIG_LOG_WARNING, "Invalid text in ProcessLayers, will default.", nullptr, nullptr);
    }
    return 1;
}

// ---- Set and entity names ------------------------------------------------------------

// Shared steps of the set and entity-name settings: every_word selects all,
// otherwise exactly the comma-separated names of value.
static void apply_name_setting(const char* value, const char* every_word, StringList& names,
                               void (*set_default)(int32_t), void (*add_name)(char*, int32_t)) {
    names.clear();
    if (!value) value = "";
    if (strings_equal_nocase(value, every_word)) {
        if (set_default) set_default(1);
        return;
    }
    split_string_to_list(value, &names, ',');
    if (set_default) set_default(0);
    if (!add_name) return;
    for (const StringListNode* node = names.head; node; node = node->next) {
        // The mask service upper-cases the name in place: hand it a copy.
        std::vector<char> name(node->text, node->text + std::strlen(node->text) + 1);
        add_name(name.data(), 1);
    }
}

void Eai_ConfigOptions::processSetNames(const char* value) {
    const ConfigSelectionTargets& targets = config_selection_targets();
    apply_name_setting(value, "ALL_SETS", set_names, targets.set_set_mask_default, targets.add_set_mask);
}

void Eai_ConfigOptions::processEntityNames(const char* value) {
    const ConfigSelectionTargets& targets = config_selection_targets();
    apply_name_setting(value, "ALL_ENTITIES", entity_names, targets.set_ent_tag_mask_default,
                       targets.add_ent_tag_mask);
}

// ---- Report of the file in use -------------------------------------------------------

void Eai_ConfigOptions::printConfigFile() {
    const char* file = fileName();
    const char* working_copy = copyName();
    screen_print("\n  Using config file (%s)\n\n", file ? file : "NULL PTR");
    if (!output) return;
    int32_t info = run_options.info;
    run_options.info = 1;
    log_info("    Config File     : %s\n", file ? file : "NULL PTR");
    log_debug("    Copied Config   : %s\n", working_copy ? working_copy : "NULL PTR");
    run_options.info = info;
}
