// The mask file reader (see mask_file.h).
#include "catia4/model/mask_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "base/string_utils.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/set_tag_masks.h"

namespace {

constexpr int piece_size = 80;   // a read takes at most piece_size - 1 characters

// One token of a line: its text without the line end and where it starts.
struct Token {
    std::string text;   // characters of the token, upper-cased for keyword tests
    size_t start;       // offset of the token in the line
};

// Splits at blanks. The line end belongs to no token, but a blank before it
// leaves the line end as a token of its own (empty text).
std::vector<Token> split_line(const std::string& line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        std::string text = line.substr(start, i - start);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        tokens.push_back(Token{text, start});
    }
    return tokens;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool keyword(const std::string& token, const char* word, size_t n) { return token.compare(0, n, word, 0, n) == 0 && token.size() >= n; }
bool key3(const std::string& token, const char* word) { return keyword(token, word, 3); }

// Category keywords that set one entmask entry to the state.
struct CategoryKeyword {
    const char* word;   // first three characters of the keyword
    int entry;          // entmask entry
};
const CategoryKeyword category_keywords[] = {
    {"POI", MASK_POINT},     {"LIN", MASK_LINE},      {"ARC", MASK_ARC},        {"CON", MASK_CONIC},
    {"FAC", MASK_FACE},      {"SOL", MASK_SOLID},     {"CSG", MASK_CSG},        {"BRE", MASK_BREP},
    {"ISO", MASK_ISOL},      {"DIM", MASK_DIMENSION}, {"DTX", MASK_DTEXT},      {"TEX", MASK_TEXT},
    {"DPO", MASK_DPOINT},    {"DLI", MASK_DLINE},     {"DCI", MASK_DCIRCLE},    {"DAX", MASK_DAXIS},
    {"DCU", MASK_DCURVE},    {"DEL", MASK_DELLIPSE},  {"DPA", MASK_DPARABOLA},  {"DHY", MASK_DHYPERBOLA},
};
const CategoryKeyword late_category_keywords[] = {
    {"AXI", MASK_AXIS}, {"PIP", MASK_PIPE}, {"GPR", MASK_GPR}, {"STR", MASK_STR}, {"CST", MASK_CST}, {"SKI", MASK_SKIN},
};

// Bit keywords of the curve and surface entries.
struct BitKeyword {
    const char* word;   // first three characters of the keyword
    int entry;          // entmask entry (a bit set)
    int32_t bit;        // bit value
};
const BitKeyword bit_keywords[] = {
    {"CUR", MASK_CURVE, MASK_BIT_PLAIN},   {"BCU", MASK_CURVE, MASK_BIT_BSPLINE},   {"NCU", MASK_CURVE, MASK_BIT_NURBS},
    {"SUR", MASK_SURFACE, MASK_BIT_PLAIN}, {"BSU", MASK_SURFACE, MASK_BIT_BSPLINE}, {"NSU", MASK_SURFACE, MASK_BIT_NURBS},
};

void report_unknown(const char* format, const char* a, const char* b) {
    screen_print(format, a, b);
    log_info(format, a, b);
}

void set_all_categories(int state) {
    for (int32_t& e : entmask) e = state;
}
void set_all_layers(int state) {
    for (int32_t& l : laymask) l = state;
}

// The rest of the line from the token on, as written (line end included).
std::string rest_of_line(const std::string& line, const Token& from) { return line.substr(from.start); }

// Applies one line (a piece of at most 79 characters).
void apply_mask_line(const std::string& line) {
    std::vector<Token> tokens = split_line(line);
    const size_t n = tokens.size();
    if (n < 2) return;
    const std::string first = upper(tokens[0].text);
    int state;
    if (keyword(first, "ONLY", 4)) {
        state = 2;
    } else if (keyword(first, "ON", 2)) {
        state = 1;
    } else if (keyword(first, "OFF", 3)) {
        state = 0;
    } else {
        if (line[0] != '#') {
            screen_print("Info: Unknown mask option %s\n", first.c_str());
            log_info("Info: Unknown mask option %s\n", first.c_str());
        }
        return;
    }
    const std::string second = upper(tokens[1].text);
    const std::string third = n >= 3 ? upper(tokens[2].text) : std::string();

    if (key3(second, "ALL")) {
        if (n == 2) {
            set_all_categories(state);
            set_all_layers(state);
        } else if (key3(third, "ENT")) {
            set_all_categories(state);
        } else if (key3(third, "LAY")) {
            set_all_layers(state);
        } else if (key3(third, "SET")) {
            set_set_mask_default(state);
        } else if (key3(third, "TAG")) {
            set_ent_tag_mask_default(state);
        } else if (key3(third, "DRA")) {
            set_draft_mask_default(state);
            run_options.draft = 0;
        }
        return;
    }
    if (key3(second, "LAY")) {
        if (n >= 3) {
            std::vector<int32_t> listed(KW_LAYMASK_SIZE, 0);
            std::string list = rest_of_line(line, tokens[2]);
            parse_int_list(list.c_str(), KW_LAYMASK_SIZE, listed.data());
            for (int l = 0; l < KW_LAYMASK_SIZE; ++l)
                if (listed[static_cast<size_t>(l)]) laymask[l] = state;
        }
        return;
    }
    if (key3(second, "SET") || key3(second, "TAG")) {
        const bool set = key3(second, "SET");
        if (n == 2) {
            if (set) {
                set_set_mask_default(state);
            } else {
                set_ent_tag_mask_default(state);
            }
        } else {
            std::string name = rest_of_line(line, tokens[2]);
            if (set) {
                add_set_mask(&name[0], state);
            } else {
                add_ent_tag_mask(&name[0], state);
            }
        }
        return;
    }
    for (const CategoryKeyword& k : category_keywords) {
        if (key3(second, k.word)) {
            entmask[k.entry] = state;
            return;
        }
    }
    for (const BitKeyword& k : bit_keywords) {
        if (key3(second, k.word)) {
            if (state != 0) {
                entmask[k.entry] |= k.bit;
            } else if (k.bit == MASK_BIT_PLAIN) {
                entmask[k.entry] = 0;
            } else {
                entmask[k.entry] &= ~k.bit;
            }
            return;
        }
    }
    if (keyword(second, "NOSHOW", 6)) {
        if (n == 2) {
            run_options.noshow = state;
        } else if (n == 4 && key3(third, "LAY")) {
            // Layer m of the table only; another value leaves the rule as it is.
            const std::string& m_text = tokens[3].text;
            char* end = nullptr;
            long m = std::strtol(m_text.c_str(), &end, 10);
            if (!m_text.empty() && end && *end == '\0' && m >= 0 && m < KW_LAYMASK_SIZE)
                run_options.noshow = static_cast<int32_t>(-1 - m);
        }
        return;
    }
    for (const CategoryKeyword& k : late_category_keywords) {
        if (key3(second, k.word)) {
            entmask[k.entry] = state;
            return;
        }
    }
    if (keyword(second, "FILTER", 6) && n == 3) {
        std::string name = tokens[2].text.substr(0, KW_LAYER_FILTER_NAME_SIZE);
        name.resize(KW_LAYER_FILTER_NAME_SIZE, ' ');
        set_layer_filter_name(name.c_str());
        layer_filter_state = state;
        return;
    }
    if (key3(second, "DRA")) return;
    static const char* const state_words[] = {"Off", "On", "Only"};
    report_unknown("Info: Unknown mask option %s %s\n", state_words[state], second.c_str());
}

}  // namespace

int read_mask_file(const char* path) {
    if (!path || !path[0]) return 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        screen_warn("    Mask file defined - cannot be opened => %s\n", path);
        return -1;
    }
    char piece[piece_size];
    while (std::fgets(piece, sizeof piece, file)) {
        // A piece ends at its line end or after 79 characters; a NUL byte in
        // the file ends the piece's text early.
        apply_mask_line(std::string(piece));
    }
    std::fclose(file);
    return 1;
}
