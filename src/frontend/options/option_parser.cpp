// Option parser: help scan, reset, configuration merge and the keyword scan
// of the seven groups (see the header for the order and the rules).
//
// Divisions:
//   argument conversion   numbers and unit words, as the options read them
//   value helpers         text, fixed text, required and optional numbers
//   groups 1 to 7         one function each; returns how many following
//                         arguments the matched keyword consumed
//   parse_translator_options
#include "frontend/options/option_parser.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "base/string_utils.h"
#include "catia4/model/set_tag_masks.h"
#include "frontend/options/option_parser_config.h"
#include "geometry/surface_newton.h"
#include "parasolid/ps_attributes.h"

// Keeps the configuration's own answer to structure only apart from run_options.struct_read, which
// keywords may switch on later in the scan. Each parse that gets past the help tests writes it
// again.
int32_t config_assembly_only_request = 0;

namespace {

// ---- Argument conversion ---------------------------------------------------


// Decimal number at the start of text: a text that is no number gives 0, and
// so do infinities and NaN, which no option can use.
double to_real(const char* text) {
    // strtod reads as far as the number goes, so 0.5mm gives 0.5; end stays at text when no number
    // was read. An overflow such as 1e999 comes back infinite and ends as 0 too, so callers can
    // refuse bad text and zero with one test for a positive value.
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return 0.0;
    return value;
}

// Whole part of a version argument (v > 0), scaled by ten below the limit;
// -1 when it cannot be a version at all.
int32_t version_times_ten(double v, double limit) {
    // The decimals go before the scaling: with limit 50, 9.5 gives 9 and then 90, while 95 stays
    // 95. The caller's range test thus sees tens for both ways of writing a version.
    double whole = std::trunc(v);
    if (v < limit) whole *= 10.0;
    // Written as a negated comparison so that NaN is refused as well; the upper bound keeps the
    // conversion to int32_t in range.
    if (!(whole >= 0.0) || whole > 100000.0) return -1;
    return static_cast<int32_t>(whole);
}

// Unit words of units and output_units, in millimetres.
bool unit_word(const char* text, double* factor) {
    // Spellings are compared exactly, so Inches is not found and take_units goes on to read it as
    // a number. factor is written only on a match.
    struct UnitWord {
        const char* word;   // accepted spelling
        double mm;          // millimetres per unit
    };
    static const UnitWord words[] = {
        {"mm", 1.0},       {"MM", 1.0},         {"m", 1000.0},      {"M", 1000.0},
        {"metre", 1000.0}, {"METRE", 1000.0},   {"metres", 1000.0}, {"METRES", 1000.0},
        {"inches", 25.4},  {"INCHES", 25.4},    {"feet", 304.8},    {"FEET", 304.8},
        {"yards", 914.4},  {"YARDS", 914.4}};
    for (const UnitWord& w : words) {
        if (std::strcmp(text, w.word) == 0) {
            *factor = w.mm;
            return true;
        }
    }
    return false;
}

// These ranges share one signature so that they can serve as NumberRule::valid or be passed to
// take_optional_real. to_real gives 0 for text that is no number, so positive and below_ten refuse
// such text, whereas non_negative and any_number let that 0 through.
bool positive(double v) { return v > 0.0; }
bool non_negative(double v) { return v >= 0.0; }
bool below_ten(double v) { return v > 0.0 && v < 10.0; }
bool any_number(double) { return true; }

// ---- Messages --------------------------------------------------------------

// Option messages report options that were refused or completed: console
// lines of the error class, written as they stand whatever the screenprint
// switch says.
void option_message(const char* text) { console_print(KW_CONSOLE_ERROR, "%s", text); }

// A message with the refused argument in place of its one "%s".
void option_message_arg(const char* format, const char* argument) {
    // The format is not handed to printf: it is split at its %s and the pieces are printed around
    // the argument, so a percent sign in the argument prints as itself. For the refused units
    // message the first piece has 30 characters and at + 2 points to the newline. Messages with no
    // %s, such as the one for soltol, print alone.
    const char* at = std::strstr(format, "%s");
    if (!at) {
        option_message(format);
        return;
    }
    console_print(KW_CONSOLE_ERROR, "%.*s%s%s", static_cast<int>(at - format), format, argument, at + 2);
}

// A message for a missing value that also marks the run as having a read
// problem.
void missing_value_error(const char* text) {
    option_message(text);
    // The parser clears read_status before the scan, so a 1 set here lasts to its end. The scan
    // goes on and parse_translator_options still returns 0.
    read_status = 1;
}

// ---- Scan position ---------------------------------------------------------

struct Scan {
    // A reference: the list must be complete before the scan starts, since the pointers from arg
    // and next go into its strings.
    const std::vector<std::string>& args;   // merged argument list
    size_t pos;                             // index of the argument being examined
    std::string& mask_file;                 // the run's mask file name

    const char* arg() const { return args[pos].c_str(); }
    // With 4 arguments and pos 2, has(1) holds because 3 < 4, and has(2) does not. next has no
    // check of its own, so has(n) must come first.
    bool has(size_t n) const { return pos + n < args.size(); }   // n arguments follow
    const char* next(size_t n = 1) const { return args[pos + n].c_str(); }
};

// ---- Keyword matching ------------------------------------------------------

// Every keyword test of the groups goes through is, is_any_case and begins.
// While keyword_probe is on they only note that the argument is a keyword and
// answer no, so that a scan of the groups acts on nothing (is_option_keyword).
bool keyword_probe = false;
bool keyword_seen = false;

// A match: true, or while probing noted and false.
bool matched() {
    // Answering no while probing keeps the group going through its remaining tests, and since each
    // assignment in the groups stands behind such a test, a probe changes no option.
    if (!keyword_probe) return true;
    keyword_seen = true;
    return false;
}

// Compares exactly, which is why the groups list the small and the capital spelling: Scale matches
// neither scale nor SCALE. Where one spelling is listed, only that one works.
bool is(const char* a, std::initializer_list<const char*> forms) {
    for (const char* f : forms)
        if (std::strcmp(a, f) == 0) return matched();
    return false;
}

// For keywords taken in whatever mixture of capitals. Some words are tested here in one group and
// by is in another, so the spelling can decide which groups act on them.
bool is_any_case(const char* a, std::initializer_list<const char*> forms) {
    for (const char* f : forms)
        if (strcasecmp(a, f) == 0) return matched();
    return false;
}

// Matches on the start alone, so the form prop also accepts property. A test with begins has to
// follow the exact tests of longer words that share its start.
bool begins(const char* a, std::initializer_list<const char*> forms) {
    for (const char* f : forms)
        if (std::strncmp(a, f, std::strlen(f)) == 0) return matched();
    return false;
}

// ---- Value helpers ---------------------------------------------------------

// Replaces a text option with a copy of value; a copy that cannot be made
// leaves the option unset.
void set_text(char*& field, const char* value) {
    // The old text is freed before the new one is copied, so value must not point into field, and
    // field must hold null or a malloc result. The copy belongs to the option and outlasts the
    // merged argument list, which goes at the end of the parse.
    std::free(field);
    field = nullptr;
    size_t n = std::strlen(value) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, value, n);
    field = copy;
}

// Copies value into a fixed text of size bytes; false (field unchanged) when
// it does not fit.
bool set_fixed_text(char* field, size_t size, const char* value) {
    size_t n = std::strlen(value);
    // Leaves room for the terminating zero: a field of 8 bytes takes 7 characters and refuses 8.
    if (n >= size) return false;
    std::memcpy(field, value, n + 1);
    return true;
}

// A text option: the following argument whatever it is; missing prints the
// message (when there is one). Returns the arguments consumed.
int take_text(const Scan& s, char*& field, const char* missing = nullptr) {
    if (!s.has(1)) {
        if (missing) option_message(missing);
        return 0;
    }
    // The argument is not tested for being a keyword itself: in -o noshow the output file becomes
    // noshow and the scan passes over the word.
    set_text(field, s.next());
    return 1;
}

// A path held in a fixed text: one that does not fit is refused with a
// message and the option keeps its value.
int take_fixed_path(const Scan& s, char* field, size_t size, const char* missing) {
    if (!s.has(1)) {
        missing_value_error(missing);
        return 0;
    }
    // The message names the option, through s.arg, and not the path. The path counts as consumed
    // even when refused, so that it is not examined as an option next.
    if (!set_fixed_text(field, size, s.next())) {
        option_message_arg("Error - '%s' file name too long - ignored\n", s.arg());
    }
    return 1;
}

// A required number: a following argument inside the range is taken; one
// outside it is refused (message when given) and left to be examined on its
// own; a missing one prints its message and, when so marked, sets the read
// status.
struct NumberRule {
    bool (*valid)(double);     // the range
    const char* invalid;       // message for a refused number ("%s" the argument), or null
    const char* missing;       // message for a missing value, or null
    bool missing_read_status;  // a missing value also sets read_status
};

int take_real(const Scan& s, double& field, const NumberRule& rule) {
    if (!s.has(1)) {
        if (rule.missing) option_message(rule.missing);
        // Set only for a missing value; a refused one leaves read_status alone.
        if (rule.missing_read_status) read_status = 1;
        return 0;
    }
    // A refused value returns 0, so the parser examines it next: in scale heal the word heal reads
    // as 0, is refused with the message, and is then taken as the heal option.
    double v = to_real(s.next());
    if (!rule.valid(v)) {
        if (rule.invalid) option_message_arg(rule.invalid, s.next());
        return 0;
    }
    field = v;
    return 1;
}

int take_int(const Scan& s, int32_t& field, const NumberRule& rule) {
    if (!s.has(1)) {
        if (rule.missing) option_message(rule.missing);
        if (rule.missing_read_status) read_status = 1;
        return 0;
    }
    int32_t v = leading_integer(s.next());
    if (!rule.valid(static_cast<double>(v))) {
        if (rule.invalid) option_message_arg(rule.invalid, s.next());
        return 0;
    }
    field = v;
    return 1;
}

const NumberRule any_real = {any_number, nullptr, nullptr, false};
const NumberRule positive_real = {positive, nullptr, nullptr, false};
const NumberRule non_negative_int = {non_negative, nullptr, nullptr, false};

// An optional number: taken only when it is inside the range.
int take_optional_real(const Scan& s, double& field, bool (*valid)(double)) {
    // Callers set the option's switch first and use this for the tolerance alone: analyse 0.01
    // sets both, while in analyse heal the tolerance keeps its value and heal is examined next.
    if (!s.has(1)) return 0;
    double v = to_real(s.next());
    if (!valid(v)) return 0;
    field = v;
    return 1;
}

// units and output_units: a unit word or a positive number.
int take_units(const Scan& s, double& field) {
    if (!s.has(1)) {
        missing_value_error("Error - Units option specified but no value supplied\n");
        return 0;
    }
    double factor = 0.0;
    // The words are tried first because to_real would read them as 0. inches gives 25.4, and a
    // plain number such as 10 is used as it stands.
    if (unit_word(s.next(), &factor)) {
        field = factor;
        return 1;
    }
    double v = to_real(s.next());
    if (!(v > 0.0)) {
        option_message_arg("Error - Units value invalid - %s\n", s.next());
        return 0;
    }
    field = v;
    return 1;
}

// A file that exists (for the optional file name of read_attr).
bool file_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// ---- Group 1: general options ----------------------------------------------

int group_general_run_control(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"units", "unit", "UNIT", "UNITS"})) return take_units(s, o.units);
    if (is(a, {"scale", "SCALE"}))
        return take_real(s, o.scale,
                         {positive, "Error - Scale value invalid - %s\n",
                          "Error - Scale option specified but no value supplied\n", true});
    if (is(a, {"max_nerr", "MAX_NERR"})) {
        if (!s.has(1)) {
            // As the last argument the keyword means 50; otherwise whatever follows is taken, with
            // no range test.
            o.max_nerr = 50;
            return 0;
        }
        o.max_nerr = leading_integer(s.next());
        return 1;
    }
    if (is(a, {"confirm", "CONFIRM"})) {
        if (!s.has(1)) {
            o.confirm = 1;
            return 0;
        }
        int32_t v = leading_integer(s.next());
        o.confirm = v < 1 ? 1 : v;
        // The value is always taken; one that is not a whole number of 1 or
        // more is said, with the file the run confirms to instead.
        char* end = nullptr;
        // The second reading checks the whole word: for 3x strtol stops at the x, so the warning
        // is printed although the number before it is 3.
        const long whole = std::strtol(s.next(), &end, 10);
        if (end == s.next() || *end != '\0' || whole < 1)
            console_print(KW_CONSOLE_WARNING, "Warning - confirm value %s is not a whole number of 1 or more - "
                          "kw_confirm%d used\n", s.next(), static_cast<int>(o.confirm));
        return 1;
    }
    if (is(a, {"progress_file", "PROGRESS_FILE"}))
        return take_fixed_path(
            s, o.progress_file, sizeof o.progress_file,
            "Error - 'progress_file' option specified but no filename supplied\n");
    if (is(a, {"append_progress_file", "APPEND_PROGRESS_FILE"})) {
        int used = take_fixed_path(
            s, o.progress_file, sizeof o.progress_file,
            "Error - 'append_progress_file' option specified but no filename supplied\n");
        // take_fixed_path answers 1 for a name that was too long as well, so the stored text is
        // compared to see whether the name was really copied. Appending is switched on only then,
        // and not for a progress file named earlier.
        if (used && std::strcmp(o.progress_file, s.next()) == 0) o.append_progress_file = 1;
        return used;
    }
    if (is(a, {"env_file", "ENV_FILE"}))
        return take_fixed_path(s, o.env_file, sizeof o.env_file,
                               "Error - 'env_file' option specified but no filename supplied\n");
    if (is(a, {"equip_id", "EQUIP_ID"})) {
        // Copies the run's input name; cut to the identifier's size.
        if (s.args.size() > 1) {
            std::snprintf(o.equip_id, sizeof o.equip_id, "%s", s.args[1].c_str());
        }
        return 0;
    }
    if (is(a, {"opts", "OPTS", "-config", "-z"})) {
        if (!s.has(1)) {
            option_message("config options file specified with no value\n");
            return 0;
        }
        // The first name wins: parse_translator_options stores the configuration's file names
        // before the scan, and those, or the name from an earlier keyword, keep their place. The
        // argument is consumed either way.
        if (!o.opts) set_text(o.opts, s.next());
        if (!o.opts_config) set_text(o.opts_config, s.next());
        return 1;
    }
    if (is(a, {"-o", "-output_file"}))
        return take_text(s, o.output_file, "-o option specified with no value\n");
    if (is(a, {"data_source", "DATA_SOURCE"})) {
        if (!s.has(1)) {
            option_message("data_source specified with no value\n");
            return 0;
        }
        if (!set_fixed_text(o.data_source, sizeof o.data_source, s.next()))
            option_message("data_source specified ls too long\n");
        return 1;
    }
    if (is(a, {"search_path", "SEARCH_PATH"}))
        return take_text(s, o.search_path, "  No search path given\n");
    if (is(a, {"alt_messages_off", "ALT_MESSAGES_OFF"})) {
        // Stores 0. In a number of switches here the keyword clears the field, so take the stored
        // value from the code and not from the field's name.
        o.alt_messages_off = 0;
        return 0;
    }
    if (is(a, {"alt_messages_dir", "ALT_MESSAGES_DIR"}))
        return take_text(s, o.alt_messages_dir,
                         "ALT_MESSAGES_DIR argument specified with no name - ignored\n");
    if (is(a, {"verbose", "VERBOSE", "-v"})) {
        // Half of verbose: returning 0 lets the parser go on to group 4, which also knows the word
        // and sets o.verbose.
        o.quiet = 0;
        return 0;
    }
    // The parts of group 1 answer -1 for a word they do not know, because 0 already means a known
    // keyword that consumed nothing.
    return -1;
}

int group_general_selection(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"mask", "-mF", "MASK"})) {
        if (!s.has(1)) {
            option_message("MASK option specified with no file defined\n");
            return 0;
        }
        // Only stored, not opened. The parser empties the string at the start of each run, so a
        // name from an earlier run does not carry over.
        s.mask_file = s.next();
        return 1;
    }
    if (is(a, {"from", "FROM"}))
        return take_int(s, o.from,
                        {non_negative, "Error - FROM parameter invalid - %s\n",
                         "Error - FROM option specified but no value supplied\n", true});
    if (is(a, {"to", "TO"}))
        return take_int(s, o.to,
                        {non_negative, "Error - TO parameter invalid - %s\n",
                         "Error - TO option specified but no value supplied\n", true});
    struct ComponentMode {
        const char* lower;     // keyword
        const char* upper;     // keyword in capitals
        int32_t mode;          // selection mode
        const char* missing;   // message when no name follows
    };
    static const ComponentMode modes[] = {
        {"component", "COMPONENT", 1,
         "COMPONENT command line argument specified with no name - ignored"},
        {"components", "COMPONENTS", 2,
         "COMPONENTS command line argument specified with no name - ignored"},
        {"subassy", "SUBASSY", 3, "SUBASSY command line argument specified with no name - ignored"},
        {"entity_list", "ENTITY_LIST", 4,
         "ENTITY_LIST command line argument specified with no name - ignored"}};
    for (const ComponentMode& m : modes) {
        if (!is(a, {m.lower, m.upper})) continue;
        if (!s.has(1)) {
            option_message(m.missing);
            return 0;
        }
        // The four component keywords share one mode and one name, so the last of them given
        // decides both. A missing name changes neither.
        o.component = m.mode;
        set_text(o.component_name, s.next());
        return 1;
    }
    if (is(a, {"struct_read", "STRUCT_READ"})) { o.struct_read = 1; return 0; }
    if (is(a, {"viewer", "VIEWER"})) { o.viewer = 1; return 0; }
    if (is(a, {"draft", "DRAFT"})) { o.draft = 2; return 0; }
    // Group 3 also knows this word, but in four fixed spellings only: off_ditto sets off_ditto to
    // 1 here and offditto to 0 there, while Off_Ditto reaches only this line.
    if (is_any_case(a, {"off_ditto", "offditto"})) { o.off_ditto = 1; return 0; }
    if (is(a, {"print_mask", "PRINT_MASK"})) { o.print_mask = 1; return 0; }
    if (is(a, {"print_mask_layer", "PRINT_MASK_LAYER"})) { o.print_mask = 2; return 0; }
    return -1;
}

int group_general_reader(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"smart", "SMART"})) { o.smart = 1; return 0; }
    if (is(a, {"smart_sketch", "SMART_SKETCH"})) { o.smart_sketch = 1; o.smart = 1; return 0; }
    if (is(a, {"csg_brep", "CSG_BREP"})) { o.csg_brep = 1; return 0; }
    if (is(a, {"face_feat_attr", "FACE_FEAT_ATTR"})) { o.face_feat_attr = 1; return 0; }
    if (is(a, {"density", "DENSITY"})) { o.density = 1; return 0; }
    if (is(a, {"diz", "DIZ"})) { o.diz = 1; return 0; }
    if (begins(a, {"map_fig", "mapfig", "MAPFIG", "MAP_FIG"})) { o.map_fig = 1; return 0; }
    if (is(a, {"map_font", "mapfont", "MAPFONT", "MAP_FONT"})) { o.map_font = 1; return 0; }
    if (is(a, {"map_font_stroked", "MAP_FONT_STROKED"}))
        return take_text(s, o.map_font_stroked, "  No 'map_font_stroked' filename given\n");
    if (begins(a, {"order_domain", "orderdomain", "ORDER_DOMAIN", "ORDERDOMAIN"})) {
        o.order_domain = 1;
        return 0;
    }
    return -1;
}

// Pairs such as groups_on and groups_off write the same field, and the scan runs from left to
// right, so the later of two opposite keywords stands. Options appended from the configuration
// come after the command line and are scanned later still.
int group_general_output(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    // Product structure, geometry, colours, layers and attributes.
    if (is(a, {"groups_on", "GROUPS_ON"})) { o.groups_on = 1; return 0; }
    if (is(a, {"groups_off", "GROUPS_OFF"})) { o.groups_on = 0; return 0; }
    if (is(a, {"remove_groups_with_axis_systems", "REMOVE_GROUPS_WITH_AXIS_SYSTEMS"})) {
        o.remove_groups_with_axis_systems = 1;
        return 0;
    }
    if (is(a, {"remove_groups_with_axis_systems_off", "REMOVE_GROUPS_WITH_AXIS_SYSTEMS_OFF"})) {
        o.remove_groups_with_axis_systems = 0;
        return 0;
    }
    if (is(a, {"tess_output", "TESS_OUTPUT"})) { o.tess_output = 1; return 0; }
    if (is(a, {"create_quads"})) { o.create_quads = 1; return 0; }
    if (is(a, {"n_threads"})) return take_int(s, o.n_threads, any_real);
    // The angle may be 0 but must stay below 90; a value outside that range is left to the scan
    // without a message.
    if (is(a, {"quads_feature_angle"}))
        return take_real(s, o.quads_feature_angle,
                         {[](double v) { return v >= 0.0 && v < 90.0; }, nullptr, nullptr, false});
    // The two quad modes exclude each other: each keyword clears the other's field.
    if (is(a, {"beautiful_quads", "bq"})) { o.beautiful_quads = 1; o.any_quads = 0; return 0; }
    if (is(a, {"any_quads", "aq"})) { o.any_quads = 1; o.beautiful_quads = 0; return 0; }
    if (is(a, {"wod"})) { o.wod = 1; return 0; }
    if (is(a, {"direct_indexing", "DIRECT_INDEXING"})) { o.direct_indexing = 0; return 0; }
    if (is(a, {"polys_to_tris_off", "POLYS_TO_TRIS_OFF"})) { o.polys_to_tris_off = 0; return 0; }
    if (is(a, {"entity_colour", "ENTITY_COLOUR", "entity_color", "ENTITY_COLOR"})) {
        // Three arguments or none: with only two left, neither is consumed. At pos 2 of 6
        // arguments has(3) holds as 5 < 6, next(1) to next(3) read arguments 3 to 5, and returning
        // 3 moves the scan to 6, the end.
        if (!s.has(3)) {
            option_message("ENTITY_COLOUR command line argument specified requires 3 integer "
                           "args [0-255] - ignored");
            return 0;
        }
        for (size_t i = 0; i < 3; ++i) o.entity_colour[i] = leading_integer(s.next(i + 1));
        return 3;
    }
    if (is(a, {"material_mapping_file"})) return take_text(s, o.material_mapping_file);
    if (is(a, {"create_materials", "CREATE_MATERIALS"})) { o.create_materials = 1; return 0; }
    if (is(a, {"create_materials_off", "CREATE_MATERIALS_OFF"})) {
        o.create_materials = 0;
        return 0;
    }
    if (is(a, {"cycle_layer", "CYCLE_LAYER"})) { o.cycle_layer = 1; return 0; }
    if (is(a, {"base_layer", "BASE_LAYER"}))
        return take_int(s, o.base_layer,
                        {non_negative, "Error - base_layer invalid - %s\n",
                         "Error - base_layer option specified but no value supplied\n", true});
    if (is(a, {"keep_kw_attrs"})) { o.keep_kw_attrs = 0; return 0; }
    if (is(a, {"attributes_file", "ATTRIBUTES_FILE"})) return take_text(s, o.attributes_file);
    if (is(a, {"attr_file_include", "ATTR_FILE_INCLUDE"})) return take_text(s, o.attr_file_include);

    // PMI and views.
    if (is(a, {"assoc", "ASSOC"})) { o.assoc = 0; return 0; }
    // assoc stores 0 and non_assoc a nonzero value in the same field, so the later of the two
    // words decides.
    if (is(a, {"non_assoc", "NON_ASSOC"})) { o.assoc = 25497; return 0; }
    if (is(a, {"pt_assoc", "PT_ASSOC"})) { o.pt_assoc = 1; return 0; }
    if (is(a, {"no_pt_assoc", "NO_PT_ASSOC"})) { o.pt_assoc = 0; return 0; }
    if (is(a, {"stroke_pmi", "STROKE_PMI"})) { o.stroke_pmi = 1; return 0; }
    if (is(a, {"stroke_all_pmi", "STROKE_ALL_PMI"})) {
        o.stroke_pmi = 1;
        o.stroke_all_pmi = 1;
        return 0;
    }
    if (is(a, {"pp_pmi", "PP_PMI"})) { o.pp_pmi = 1; return 0; }
    if (is(a, {"write_stroked_pmi", "WRITE_STROKED_PMI"})) {
        o.stroke_pmi = 1;
        o.pp_pmi = 1;
        o.write_stroked_pmi = 1;
        return 0;
    }
    if (is(a, {"write_non_stroked_pmi", "WRITE_NON_STROKED_PMI"})) {
        // Clears the three fields that write_stroked_pmi sets. stroke_all_pmi is not among them
        // and keeps an earlier 1.
        o.stroke_pmi = 0;
        o.pp_pmi = 0;
        o.write_stroked_pmi = 0;
        return 0;
    }
    if (is(a, {"pmi_attr", "PMI_ATTR"})) { o.pmi_attr = 1; return 0; }
    if (is(a, {"stroke_debug", "STROKE_DEBUG", "stroke_debug_on", "STROKE_DEBUG_ON"})) {
        o.stroke_debug = 1;
        return 0;
    }
    if (is(a, {"no_stroke_debug", "NO_STROKE_DEBUG", "stroke_debug_off", "STROKE_DEBUG_OFF"})) {
        o.stroke_debug = 0;
        return 0;
    }
    if (is(a, {"no_exploded_views"})) { o.no_exploded_views = 0; return 0; }

    // Assemblies and the assembly script.
    if (is(a, {"concat_assy", "CONCAT_ASSY", "contained", "CONTAINED"})) {
        o.concat_assy = 1;
        return 0;
    }
    if (is(a, {"no_concat_assy", "NO_CONCAT_ASSY", "uncontained", "UNCONTAINED"})) {
        o.concat_assy = 0;
        return 0;
    }
    if (is(a, {"delete_parts", "DELETE_PARTS", "overwrite", "OVERWRITE"})) {
        o.delete_parts = 1;
        return 0;
    }
    if (is(a, {"use_parts", "USE_PARTS", "no_overwrite", "NO_OVERWRITE"})) {
        // use_parts in small letters is also a keyword of group 5, which still gets asked since 0
        // is returned here, and which sets o.use_parts. USE_PARTS and no_overwrite act only here.
        o.delete_parts = 0;
        return 0;
    }
    if (is(a, {"assy_script", "ASSY_SCRIPT"})) { o.assy_script = 1; return 0; }
    // The text options of the assembly script pass no message for a missing value: as the last
    // argument, such a keyword is dropped silently.
    if (is(a, {"as_command", "AS_COMMAND"})) return take_text(s, o.as_command);
    if (is(a, {"as_out_dir", "AS_OUT_DIR"})) return take_text(s, o.as_out_dir);
    if (is(a, {"as_out_type", "AS_OUT_TYPE"})) return take_text(s, o.as_out_type);
    if (is(a, {"as_leaf_node_args", "AS_LEAF_NODE_ARGS"})) return take_text(s, o.as_leaf_node_args);
    if (is(a, {"as_top_level_args", "AS_TOP_LEVEL_ARGS"})) return take_text(s, o.as_top_level_args);
    if (is(a, {"as_update_file", "AS_UPDATE_FILE"})) return take_text(s, o.as_update_file);
    if (is(a, {"as_top_level_name", "AS_TOP_LEVEL_NAME"})) return take_text(s, o.as_top_level_name);
    if (is(a, {"generate_bom_property"})) { o.generate_bom_property = 1; return 0; }
    if (is(a, {"assembly_info_file"})) return take_text(s, o.assembly_info_file);
    return -1;
}

int group_general_checks(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"analyse", "ANALYSE"})) {
        o.analyse = 1;
        return take_optional_real(s, o.analyse_tol, positive);
    }
    if (is(a, {"mprops", "MPROPS"})) { o.mprops = 11295; return 0; }
    if (is(a, {"mprops_off", "MPROPS_OFF"})) { o.mprops = 0; return 0; }
    if (is(a, {"mprops_tol", "MPROPS_TOL"})) return take_real(s, o.mprops_tol, positive_real);
    if (is(a, {"validate", "VALIDATE"})) { o.validate = 1; return 0; }
    // Two groups use this word. With a number above 0 and below 10 after it, 1 is returned and the
    // scan moves on; without one, the 0 lets group 5 see check_tol as well, which switches
    // kernel_check_tol on.
    if (is(a, {"check_tol", "CHECK_TOL"})) return take_optional_real(s, o.check_tol, below_ten);
    if (is(a, {"line_tol", "LINE_TOL"}))
        return take_real(s, o.line_tol, {below_ten, nullptr, nullptr, false});
    if (is(a, {"surf_check", "SURF_CHECK", "surf_chck", "SURF_CHCK"})) {
        o.surf_check = 1;
        return 0;
    }
    if (is(a, {"surf_check_diags", "SURF_CHECK_DIAGS", "surf_chck_diags", "SURF_CHCK_DIAGS"})) {
        // Each repetition raises the level by one; the test stops at INT32_MAX, beyond which the
        // addition would overflow.
        if (o.surf_check_diags < INT32_MAX) o.surf_check_diags += 1;
        return 0;
    }
    if (is(a, {"surf_check_diags_all", "SURF_CHECK_DIAGS_ALL", "surf_chck_diags_all",
               "SURF_CHCK_DIAGS_ALL"})) {
        // Adds two, the same as giving surf_check_diags twice. The limit is one lower so that the
        // sum still fits: from INT32_MAX - 2 it reaches INT32_MAX.
        if (o.surf_check_diags < INT32_MAX - 1) o.surf_check_diags += 2;
        return 0;
    }
    if (is(a, {"plot_surf_check_error_pts", "PLOT_SURF_CHECK_ERROR_PTS",
               "plot_surf_chck_error_pts", "PLOT_SURF_CHCK_ERROR_PTS"})) {
        o.plot_surf_check_error_pts = 1;
        return 0;
    }
    // Takes whatever number follows, 0 and negative ones included, so a next argument is always
    // consumed; only a missing one marks the read status.
    if (is(a, {"surf_check_tol", "SURF_CHECK_TOL", "surf_chck_tol", "SURF_CHCK_TOL"}))
        return take_real(s, o.surf_check_tol,
                         {any_number, nullptr,
                          "Error - surf_check_tol option specified but no value supplied\n",
                          true});
    if (is(a, {"merge_sewn_edges", "MERGE_SEWN_EDGES"})) { o.merge_sewn_edges = 1; return 0; }
    if (is(a, {"make_face_force", "MAKE_FACE_FORCE"})) { o.make_face_force = 1; return 0; }
    if (is(a, {"mfclt_check", "MFCLT_CHECK"})) { o.mfclt_check = 1; return 0; }
    struct FaceMode {
        const char* lower;   // keyword
        const char* upper;   // keyword in capitals
        int32_t mode;        // simplify faces mode
    };
    static const FaceMode face_modes[] = {{"simplify_faces", "SIMPLIFY_FACES", 1},
                                          {"simplify_faces_cadds", "SIMPLIFY_FACES_CADDS", 2},
                                          {"simplify_faces_srev", "SIMPLIFY_FACES_SREV", 3}};
    for (const FaceMode& m : face_modes) {
        if (!is(a, {m.lower, m.upper})) continue;
        o.simplify_faces = m.mode;
        return take_optional_real(s, o.simplify_faces_tol, below_ten);
    }
    if (is(a, {"simplify_edges", "SIMPLIFY_EDGES"})) {
        o.simplify_edges = 1;
        return take_optional_real(s, o.simplify_edges_tol, below_ten);
    }
    if (is(a, {"simplify_solids", "SIMPLIFY_SOLIDS"})) {
        // Selects mode 1, also over the 2 or 3 of an earlier simplify_faces_cadds or
        // simplify_faces_srev.
        o.simplify_faces = 1;
        o.simplify_edges = 1;
        int used = take_optional_real(s, o.simplify_faces_tol, below_ten);
        // Edges get a tenth of the face tolerance: simplify_solids 0.5 gives 0.5 for faces and
        // 0.05 for edges. Without a usable number both tolerances stay as they were.
        if (used) o.simplify_edges_tol = o.simplify_faces_tol / 10.0;
        return used;
    }
    if (is(a, {"simplify_diags", "SIMPLIFY_DIAGS"})) { o.simplify_diags = 1; return 0; }
    if (is(a, {"strip_val", "STRIP_VAL"})) return take_real(s, o.strip_val, positive_real);
    if (is(a, {"strip_voids", "STRIP_VOIDS"})) { o.strip_voids = 1; return 0; }
    if (is(a, {"cops_data", "COPS_DATA"})) return take_text(s, o.cops_data);
    if (is(a, {"remove_features_orig"})) { o.remove_features = 1; return 0; }
    if (is(a, {"remove_features"})) { o.remove_features = 2; return 0; }
    // The tag keywords set remove_features to 1, also over the 2 of an earlier remove_features;
    // with the words in the other order the 2 stands.
    if (is_any_case(a, {"tag_holes"})) { o.tag_holes = 1; o.remove_features = 1; return 0; }
    if (is_any_case(a, {"tag_holes_xml"})) { o.tag_holes = 2; o.remove_features = 1; return 0; }
    if (is_any_case(a, {"tag_all_holes"})) { o.tag_holes = 3; o.remove_features = 1; return 0; }
    if (is(a, {"orient_open_solids"})) { o.orient_open_solids = 1; return 0; }
    return -1;
}

// Group 1: the first sub-list that knows the keyword acts (the keywords of
// the sub-lists are distinct, so their order does not matter).
int group_general(const Scan& s, RunOptions& o) {
    int (*const parts[])(const Scan&, RunOptions&) = {
        group_general_run_control, group_general_selection, group_general_reader,
        group_general_output, group_general_checks};
    for (auto part : parts) {
        // Here a 0 already ends the search, unlike in the parser's loop over the groups, where
        // only a consumed argument does.
        int used = part(s, o);
        if (used >= 0) return used;
    }
    // No part knew the word: their -1 becomes 0, the answer the other groups give for unknown
    // words.
    return 0;
}

// ---- Group 2: message levels -----------------------------------------------

int group_messages(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    struct LevelSwitch {
        const char* on_lower;    // keyword that stores 1
        const char* on_upper;
        const char* off_lower;   // keyword that stores 0
        const char* off_upper;
        // A pointer to member lets one loop write a different switch for each row, so a new level
        // needs only a new row in the table.
        int32_t RunOptions::*field;
    };
    static const LevelSwitch levels[] = {
        {"header", "HEADER", "noheader", "NOHEADER", &RunOptions::header},
        {"footer", "FOOTER", "nofooter", "NOFOOTER", &RunOptions::footer},
        {"listents", "LISTENTS", "nolistents", "NOLISTENTS", &RunOptions::listents},
        {"errors", "ERRORS", "noerrors", "NOERRORS", &RunOptions::errors},
        {"warnings", "WARNINGS", "nowarnings", "NOWARNINGS", &RunOptions::warnings},
        {"info", "INFO", "noinfo", "NOINFO", &RunOptions::info},
        {"debug", "DEBUG", "nodebug", "NODEBUG", &RunOptions::debug},
        {"readents", "READENTS", "noreadents", "NOREADENTS", &RunOptions::readents},
        {"writeents", "WRITEENTS", "nowriteents", "NOWRITEENTS", &RunOptions::writeents},
        {"options", "OPTIONS", "nooptions", "NOOPTIONS", &RunOptions::options},
        {"classify", "CLASSIFY", "noclassify", "NOCLASSIFY", &RunOptions::classify},
        {"screenprint", "SCREENPRINT", "noscreenprint", "NOSCREENPRINT",
         &RunOptions::screenprint},
        {"progress_xml", "PROGRESS_XML", "noprogress_xml", "NOPROGRESS_XML",
         &RunOptions::progress_xml},
    };
    for (const LevelSwitch& l : levels) {
        if (is(a, {l.on_lower, l.on_upper})) { o.*(l.field) = 1; return 0; }
        if (is(a, {l.off_lower, l.off_upper})) { o.*(l.field) = 0; return 0; }
    }
    if (is(a, {"summary", "SUMMARY"})) {
        // summary and noprogress write the same ten switches and leave screenprint, classify,
        // quiet and progress_xml alone. As the scan goes from left to right, summary info ends
        // with info on, while info summary ends with it off.
        o.header = o.footer = o.listents = o.errors = o.options = 1;
        o.debug = o.readents = o.writeents = o.warnings = o.info = 0;
        return 0;
    }
    if (is(a, {"noprogress", "NOPROGRESS"})) {
        o.header = o.footer = o.listents = o.errors = o.options = 0;
        o.debug = o.readents = o.writeents = o.warnings = o.info = 0;
        return 0;
    }
    if (is(a, {"ent_messages", "ENT_MESSAGES"})) {
        o.ent_messages = o.readents = o.writeents = 1;
        return 0;
    }
    if (is(a, {"no_ent_messages", "NO_ENT_MESSAGES"})) {
        o.ent_messages = o.readents = o.writeents = 0;
        return 0;
    }
    if (is(a, {"no_level0_msg", "NO_LEVEL0_MSG"})) { o.no_level0_msg = 0; return 0; }
    if (is(a, {"quiet", "QUIET"})) { o.quiet = 1; return 0; }
    if (is(a, {"debug_level", "DEBUG_LEVEL"})) {
        if (!s.has(1)) {
            option_message("  DEBUG_LEVEL option specified with no number\n");
            option_message("  Default level 10 assumed\n");
            o.debug_level = 10;
            return 0;
        }
        int32_t v = leading_integer(s.next());
        // A 0 stands for level 10. The argument is consumed whatever it says, and debug messages
        // are switched on with it.
        o.debug_level = v == 0 ? 10 : v;
        o.debug = 1;
        return 1;
    }
    if (is_any_case(a, {"dev_debug"}) || is(a, {"print_routine"})) { o.dev_debug = 1; return 0; }
    if (is(a, {"print_face", "PRINT_FACE"})) return take_int(s, o.print_face, {any_number, nullptr, nullptr, false});
    if (is(a, {"progress_bar", "PROGRESS_BAR"})) { o.progress_bar = 1; return 0; }
    // progress_bar, progress_bar_rd and progress_bar_wr store 1, 11 and 21 in one field, so the
    // last of them given decides.
    if (is(a, {"progress_bar_rd"})) { o.progress_bar = 11; return 0; }
    if (is(a, {"progress_bar_wr"})) { o.progress_bar = 21; return 0; }
    // Unlike the parts of group 1, this group answers 0 both for a keyword without a value and for
    // an unknown word; the parser treats the two alike and asks the next group.
    return 0;
}

// ---- Group 3: CATIA reading ------------------------------------------------

// read_set and read_tag: only the named set or tag is selected.
int take_mask_name(const Scan& s, void (*set_default)(int), void (*add)(char*, int),
                   const char* missing) {
    if (!s.has(1)) {
        option_message(missing);
        return 0;
    }
    std::string name = s.next();   // the mask service changes its argument in place
    // The default is written before the name is added, so that the addition stands. Each read_set
    // or read_tag starts from that default again.
    set_default(0);
    add(&name[0], 1);
    return 1;
}

// Several options here look at the next argument and consume it only if it suits. An unsuitable
// one is left for the scan, so that an option may stand without its value in front of another
// keyword.
int group_catia_reading(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"model", "MODEL"})) {
        if (!s.has(1)) {
            option_message("  MODEL option specified with no model number\n");
            option_message("  Default model 1 assumed\n");
            return 0;
        }
        int32_t v = leading_integer(s.next());
        // A 0 counts as no model number: model 1 is set and the argument is left to be examined as
        // an option.
        if (v == 0) {
            o.model = 1;
            return 0;
        }
        o.model = v;
        return 1;
    }
    if (is(a, {"offditto", "off_ditto", "OFF_DITTO", "OFFDITTO"})) { o.offditto = 0; return 0; }
    // Writes the entity selection directly instead of an option, so the parser has to select the
    // default entity types before the scan and not after it.
    if (begins(a, {"read_pmi", "READ_PMI"})) { entmask[MASK_TEXT] = 1; return 0; }
    if (is(a, {"read_set", "READ_SET"}))
        return take_mask_name(s, set_set_mask_default, add_set_mask, "  No set name given\n");
    if (is(a, {"read_tag", "READ_TAG"}))
        return take_mask_name(s, set_ent_tag_mask_default, add_ent_tag_mask,
                              "  No tag name given\n");
    if (is(a, {"set_read", "SET_READ", "keep_sets", "KEEP_SETS"})) { o.set_read = 1; return 0; }
    if (is(a, {"noshow", "NOSHOW"})) { o.noshow = 1; return 0; }
    if (is(a, {"mvs", "MVS"})) { o.mvs = 1; return 0; }
    if (begins(a, {"cnode", "CNODE"})) { o.cnode = 51095; return 0; }
    if (begins(a, {"ppoin", "PPOIN"})) { o.cnode = 61095; return 0; }
    if (is(a, {"read_attr", "READ_ATTR", "props", "PROPS"})) {
        o.read_attr = 1;
        // The file name is optional, and an existing regular file is what tells it from the next
        // keyword: in read_attr noshow, with no file of that name, noshow stays an option of its
        // own.
        if (s.has(1) && file_exists(s.next())) {
            set_text(o.read_attr_file, s.next());
            return 1;
        }
        return 0;
    }
    // Has to come after the test for props, which also begins with prop. A next argument that
    // reads as 0 is not consumed, and prop becomes 0.
    if (begins(a, {"prop", "PROP"})) {
        int32_t v = s.has(1) ? leading_integer(s.next()) : 0;
        o.prop = v;
        return v != 0 ? 1 : 0;
    }
    if (is(a, {"cont", "CONT"})) {
        o.cont = 1;
        // Any number but 0 is taken, negative ones included; otherwise cont_tol becomes -1.0, also
        // over the value of an earlier cont.
        if (s.has(1)) {
            double v = to_real(s.next());
            if (v != 0.0) {
                o.cont_tol = v;
                return 1;
            }
        }
        o.cont_tol = -1.0;
        return 0;
    }
    if (is(a, {"prim_surf", "PRIM_SURF", "primsurf", "PRIMSURF"})) { o.prim_surf = 230597; return 0; }
    if (is(a, {"cvm", "CVM"})) {
        if (!s.has(1)) {
            option_message("  CVM option specified with no argument\n");
            option_message("  Default level 0 - assumed\n");
            return 0;
        }
        // The words stand for 1 to 4, so cvm VIEW equals cvm 4; a number above 4 becomes 0. The
        // words are tested with is, but only after cvm itself has matched, so a probe does not get
        // here and does not count them as keywords.
        const char* v = s.next();
        if (is(v, {"SET", "set"})) o.cvm = 1;
        else if (is(v, {"LAYER", "layer"})) o.cvm = 2;
        else if (is(v, {"ETYPE", "etype"})) o.cvm = 3;
        else if (is(v, {"VIEW", "view"})) o.cvm = 4;
        else {
            int32_t n = leading_integer(v);
            o.cvm = n > 4 ? 0 : n;
        }
        return 1;
    }
    if (is(a, {"dim_view_realm", "DIM_VIEW_REALM"})) { o.dim_view_realm = 231097; return 0; }
    if (is(a, {"dim_draw_realm", "DIM_DRAW_REALM"})) { o.dim_view_realm = 0; return 0; }
    if (is(a, {"heal_degen_surf", "HEAL_DEGEN_SURF"})) {
        o.heal_degen_surf = 1;
        // Works as cont does, but falls back to 0.1: heal_degen_surf 0.5 stores 0.5, and
        // heal_degen_surf 0 stores 0.1 and leaves the 0 to the scan.
        if (s.has(1)) {
            double v = to_real(s.next());
            if (v != 0.0) {
                o.heal_degen_surf_value = v;
                return 1;
            }
        }
        o.heal_degen_surf_value = 0.1;
        return 0;
    }
    if (is(a, {"show_info", "SHOW_INFO"})) { o.show_info = 1; return 0; }
    if (is(a, {"merge_edges", "MERGE_EDGES"})) { o.merge_edges = 1; return 0; }
    if (is(a, {"catia_fonts", "CATIA_FONTS"}))
        return take_text(s, o.catia_fonts, "  No font file given\n");
    if (is(a, {"only_use_search_path"})) { o.only_use_search_path = 1; return 0; }
    if (is(a, {"face_colours", "face_colour", "FACE_COLOURS", "FACE_COLOUR"})) {
        o.face_colours = 1;
        return 0;
    }
    if (is(a, {"solid_colours", "solid_colour", "SOLID_COLOURS", "SOLID_COLOUR"})) {
        // The parser sets face_colours to 1 just before the scan, so a run gets 0 only through
        // this keyword with no face_colours after it.
        o.face_colours = 0;
        return 0;
    }
    if (is(a, {"keep_cntr_form", "KEEP_CNTR_FORM"})) { o.keep_cntr_form = 1; return 0; }
    if (is(a, {"convert_cntr_form", "CONVERT_CNTR_FORM"})) { o.keep_cntr_form = 0; return 0; }
    if (is(a, {"csg_entity", "CSG_ENTITY"})) {
        if (!s.has(1)) return 0;
        int32_t v = leading_integer(s.next());
        if (v == 0) return 0;
        o.csg_entity = v;
        return 1;
    }
    if (is(a, {"fea_analysis", "FEA_ANALYSIS"})) { o.fea_analysis = 1; return 0; }
    if (begins(a, {"pdegen", "PDEGEN"})) {
        o.pdegen = 1;
        if (s.has(1)) {
            double v = to_real(s.next());
            // Accepts numbers above 0 and up to 1, 1 included. pdegen 2 stores -1.0 and leaves the
            // 2 to the scan, where no group knows it.
            if (v > 0.0 && v <= 1.0) {
                o.pdegen_tol = v;
                return 1;
            }
        }
        o.pdegen_tol = -1.0;
        return 0;
    }
    // The three pipe keywords are matched by prefix, but no form is the start of another, so their
    // order is free: group_pipelines parts from group_pipes at the l.
    if (begins(a, {"group_pipes", "GROUP_PIPES"})) { o.group_pipes = 2; return 0; }
    if (begins(a, {"group_pipelines", "GROUP_PIPELINES"})) { o.group_pipes = 1; return 0; }
    if (begins(a, {"ungroup_pipelines", "UNGROUP_PIPELINES"})) { o.group_pipes = 0; return 0; }
    if (begins(a, {"use_axs_txt_name", "USE_AXS_TXT_NAME"})) { o.use_axs_txt_name = 1; return 0; }
    if (begins(a, {"use_axs_name", "USE_AXS_NAME"})) { o.use_axs_txt_name = 0; return 0; }
    if (begins(a, {"pipeline_layer", "PIPELINE_LAYER"})) { o.pipeline_layer = 1; return 0; }
    if (is(a, {"facet_colour", "FACET_COLOUR"})) { o.facet_colour = 1; return 0; }
    if (begins(a, {"no_facet_colour", "NO_FACET_COLOUR"})) { o.facet_colour = 0; return 0; }
    if (is(a, {"gvp", "GVP"})) { o.gvp = 1; return 0; }
    if (is(a, {"gvp_dont_subtract", "GVP_DONT_SUBTRACT"})) {
        o.gvp = 1;
        // The gvp keywords switch gvp on themselves. This one stores 0 in its own field, whereas
        // gvp_absolute and gvp_noshow store 1.
        o.gvp_dont_subtract = 0;
        return 0;
    }
    if (is(a, {"gvp_absolute", "GVP_ABSOLUTE"})) { o.gvp = 1; o.gvp_absolute = 1; return 0; }
    if (is(a, {"gvp_noshow", "GVP_NOSHOW"})) { o.gvp = 1; o.gvp_noshow = 1; return 0; }
    if (is(a, {"gvp_outfile", "GVP_OUTFILE"})) {
        o.gvp = 1;
        return take_text(s, o.gvp_outfile, "  No output model file given\n");
    }
    if (is(a, {"gvp_repfile", "GVP_REPFILE"})) {
        o.gvp = 1;
        return take_text(s, o.gvp_repfile, "  No gvp report file given\n");
    }
    if (is(a, {"add_refassyname", "ADD_REFASSYNAME"})) { o.add_refassyname = 1; return 0; }
    if (is(a, {"surf_check_file", "SURF_CHECK_FILE"})) {
        o.surf_check = 1;
        return take_text(s, o.surf_check_file, "  No surf check file given\n");
    }
    return 0;
}

// ---- Group 4: structure and output -----------------------------------------

int group_structure_output(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    // The second half of verbose: group 1 has already cleared quiet and returned 0, which lets the
    // word come this far.
    if (is(a, {"verbose", "VERBOSE", "-v"})) { o.quiet = 0; o.verbose = 1; return 0; }
    if (is(a, {"assy_only", "ASSY_ONLY"})) { o.struct_read = 1; return 0; }
    // jt_brep, jt_xt_brep and xt_brep store 0, 1 and 2 in the same field, so the last one given
    // decides.
    if (is(a, {"jt_brep", "JT_BREP"})) { o.jt_brep = 0; return 0; }
    if (is(a, {"jt_xt_brep", "JT_XT_BREP"})) { o.jt_brep = 1; return 0; }
    if (is(a, {"xt_brep", "XT_BREP", "xt_brep2", "XT_BREP2"})) { o.jt_brep = 2; return 0; }
    if (is(a, {"output_units", "output_unit", "OUTPUT_UNIT", "OUTPUT_UNITS"}))
        return take_units(s, o.output_units);
    if (is(a, {"no_empty_parts", "NO_EMPTY_PARTS"})) { o.no_empty_parts = 0; return 0; }
    if (is(a, {"split_master_geom", "SPLIT_MASTER_GEOM"}))
        return take_int(s, o.split_master_geom,
                        {any_number, nullptr, "split_master_geom specified with no value\n", false});
    if (is(a, {"solid_nodes", "SOLID_NODES"})) { o.solid_nodes = 1; return 0; }
    if (is(a, {"expand_solid", "EXPAND_SOLID"}))
        return take_int(s, o.expand_solid, {any_number, nullptr, nullptr, false});
    if (is(a, {"expand_node_names", "EXPAND_NODE_NAMES"})) { o.expand_node_names = 1; return 0; }
    if (is(a, {"fdn", "FDN"})) {
        o.expand_node_names = 1;
        return take_text(s, o.fdn_name);
    }
    if (is(a, {"explodepart", "EXPLODEPART"})) { o.explodepart = 1; return 0; }
    if (is(a, {"hybrid_jt", "HYBRID_JT"})) { o.hybrid_jt = 1; return 0; }
    if (is(a, {"use_instance_names", "USE_INSTANCE_NAMES"})) { o.use_instance_names = 1; return 0; }
    if (is(a, {"expand_part", "EXPAND_PART"})) { o.expand_part = 1; return 0; }
    if (is(a, {"auto_expand_part", "AUTO_EXPAND_PART"}))
        return take_int(s, o.auto_expand_part, {any_number, nullptr, nullptr, false});
    if (is(a, {"reuse_solids", "REUSE_SOLIDS"})) { o.reuse_solids = 1; return 0; }
    if (is(a, {"is_sub_part", "IS_SUB_PART"})) { o.is_sub_part = 1; return 0; }
    if (is(a, {"create_cadid", "CREATE_CADID"})) { o.create_cadid = 1; return 0; }
    if (is(a, {"cadid_attr", "CADID_ATTR"}))
        return take_text(s, o.cadid_attr, "Error - cadid_attr <value> missing\n");
    if (is(a, {"cadid_fname", "CADID_FNAME"}))
        return take_text(s, o.cadid_fname, "Error - cadid_fname <value> missing\n");
    if (is(a, {"disable_scale_mirror"})) { o.disable_scale_mirror = 1; return 0; }
    if (is(a, {"ext_detail_naming"})) {
        if (!s.has(1)) {
            option_message("Error - ext_detail_name <value> missing - STOP TRANSLATION\n");
            // The flag only records the problem in the options; the scan goes on and the parse
            // still returns 0.
            o.ext_detail_stop = 1;
            return 0;
        }
        set_text(o.ext_detail_naming, s.next());
        return 1;
    }

    if (is(a, {"brep_wire"})) { o.brep_wire = 1; return 0; }
    if (is(a, {"no_brep_wire"})) { o.brep_wire = 0; return 0; }
    if (is(a, {"wireframe_off", "WIREFRAME_OFF"})) { o.wireframe_off = 1; return 0; }
    if (is(a, {"remove_fsol", "REMOVE_FSOL"})) { o.remove_fsol = 1; return 0; }
    if (is(a, {"keep_fsol", "KEEP_FSOL"})) { o.remove_fsol = 0; return 0; }
    if (is(a, {"min_memory_off", "MIN_MEMORY_OFF"})) { o.min_memory_off = 0; return 0; }
    if (is(a, {"reduce_face_knots", "REDUCE_FACE_KNOTS"})) { o.reduce_face_knots = 1; return 0; }
    if (is(a, {"no_reduce_face_knots", "NO_REDUCE_FACE_KNOTS"})) {
        o.reduce_face_knots = 0;
        return 0;
    }
    if (is(a, {"fixup_face", "FIXUP_FACE"})) { o.fixup_face = 1; return 0; }
    if (is(a, {"no_fixup_face", "NO_FIXUP_FACE"})) { o.fixup_face = 0; return 0; }
    // fixup and no_fixup each write both fields, so they override an earlier fixup_face or
    // no_fixup_face; those two words leave o.no_fixup alone.
    if (is(a, {"fixup", "FIXUP"})) { o.fixup_face = 1; o.no_fixup = 0; return 0; }
    if (is(a, {"no_fixup", "NO_FIXUP"})) { o.fixup_face = 0; o.no_fixup = 1; return 0; }
    if (is(a, {"enable_standalone_psurf_omit"})) { o.enable_standalone_psurf_omit = 2; return 0; }
    if (is(a, {"disable_standalone_psurf_omit"})) { o.enable_standalone_psurf_omit = 0; return 0; }
    if (is(a, {"create_point_sphere", "CREATE_POINT_SPHERE"})) { o.create_point_sphere = 1; return 0; }
    if (is(a, {"create_point_as_ref_point", "CREATE_POINT_AS_REF_POINT"})) {
        o.create_point_as_ref_point = 1;
        return 0;
    }
    if (is(a, {"point_sphere_radius", "POINT_SPHERE_RADIUS"}))
        return take_real(
            s, o.point_sphere_radius,
            {positive, "Error - point_sphere_radius value invalid - %s\n",
             "Error - point_sphere_radius option specified but no value supplied\n", true});
    if (is(a, {"disable_part_mapping_table"})) { o.disable_part_mapping_table = 1; return 0; }
    if (is(a, {"libra"})) { o.libra = 1; return 0; }
    if (is(a, {"acis_input"})) { o.acis_input = 1; return 0; }
    if (is(a, {"shine_setting", "SHINE_SETTING"}))
        return take_int(s, o.shine_setting,
                        {any_number, nullptr, "shine_control specified with no value\n", false});
    if (is(a, {"enhance_colour", "ENHANCE_COLOUR"})) { o.enhance_colour = 1; return 0; }
    if (is(a, {"enhance_colour_off", "ENHANCE_COLOUR_off"})) { o.enhance_colour = 0; return 0; }
    if (is(a, {"disable_multi_line_attribs", "DISABLE_MULTI_LINE_ATTRIBS"})) {
        o.disable_multi_line_attribs = 0;
        return 0;
    }

    if (is(a, {"pmi_if_level"})) {
        if (!s.has(1)) {
            // Without a value an earlier valid level is kept: after pmi_if_level 2, a bare
            // pmi_if_level at the end leaves 2 and prints nothing. Otherwise level 1 is set with
            // the message.
            if (o.pmi_if_level != 1 && o.pmi_if_level != 2) {
                option_message("pmi_if_level specified without a valid value - level 1 used\n");
                o.pmi_if_level = 1;
            }
            return 0;
        }
        int32_t v = leading_integer(s.next());
        // A level above 2 is cut to 2 and consumed; below 1, level 1 is set and the argument stays
        // in the scan. So pmi_if_level 5 gives 2 and moves past the 5, while pmi_if_level 0 gives
        // 1 and the 0 is examined next.
        if (v > 2) {
            option_message(
                "PMI fidelity levels above 2 are not yet supported. Fidelity level set to 2\n");
            o.pmi_if_level = 2;
            return 1;
        }
        if (v < 1) {
            option_message("pmi_if_level specified without a valid value - level 1 used\n");
            o.pmi_if_level = 1;
            return 0;
        }
        o.pmi_if_level = v;
        return 1;
    }
    if (is(a, {"vyr", "VYR"})) { o.vyr = 1; return 0; }
    if (is(a, {"pmi_polygons"})) { o.pmi_polygons = 1; return 0; }
    if (is(a, {"pmi_polygons_off"})) { o.pmi_polygons = 0; return 0; }
    if (is(a, {"pmi_attr_split"})) { o.pmi_attr_split = 1; return 0; }
    if (is(a, {"pmi_attr_width"})) {
        int used = take_int(s, o.pmi_attr_width,
                            {[](double v) { return v >= 1.0 && v <= 1024.0; }, nullptr, nullptr,
                             false});
        // Splitting is switched on only when the width was taken. Widths run from 1 to 1024, both
        // included; another value is left to the scan without a message.
        if (used) o.pmi_attr_split = 1;
        return used;
    }
    if (is(a, {"pmi_attr_blank"})) { o.pmi_attr_blank = 1; return 0; }
    if (is(a, {"pmi_attr_map"})) { o.pmi_attr_map = 1; return 0; }
    if (is(a, {"pmi_attr_map_file"})) return take_text(s, o.pmi_attr_map_file);
    if (is(a, {"pmi_3D_glyphs"})) { o.pmi_glyphs = 3; return 0; }
    if (is(a, {"pmi_2D_glyphs"})) { o.pmi_glyphs = 2; return 0; }
    if (is(a, {"pmi_glyphs_off"})) { o.pmi_glyphs = 0; return 0; }
    if (is_any_case(a, {"pmi_assoc_inst"})) { o.pmi_assoc_inst = 1; return 0; }
    if (is_any_case(a, {"pmi_assoc_inst_off"})) { o.pmi_assoc_inst = 0; return 0; }
    if (is(a, {"pmi_scale"})) { o.pmi_scale = 1; return 0; }
    if (is(a, {"pmi_semantic_attr_original"})) { o.pmi_semantic_attr_original = 0; return 0; }

    if (is(a, {"set_face_closure_tol", "SET_FACE_CLOSURE_TOL"})) {
        if (!s.has(1)) {
            option_message("face_closure_tol option specified with no value\n");
            return 0;
        }
        // Stored whatever the number is, with 0 for text that is no number. The field is a float,
        // so the value is rounded to single precision.
        o.set_face_closure_tol = static_cast<float>(to_real(s.next()));
        return 1;
    }
    if (is(a, {"split_face", "SPLIT_FACE"})) { o.split_face = 1; return 0; }
    if (is(a, {"speed_ups", "SPEED_UPS"})) { o.speed_ups = 1; return 0; }
    const NumberRule whole = {any_number, nullptr, nullptr, false};
    if (is(a, {"start_brep_range"})) return take_int(s, o.start_brep_range, whole);
    if (is(a, {"start_osolid_range"})) return take_int(s, o.start_osolid_range, whole);
    if (is(a, {"end_brep_range"})) return take_int(s, o.end_brep_range, whole);
    return 0;
}

// ---- Group 5: JT, PMI, PLM XML and part-file output ------------------------

int group_jt_output(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    struct Collapse {
        const char* keyword;   // collapse_hierarchy_... keyword
        int32_t mode;          // stored mode
    };
    // The spellings are exact, with the capitals inside the word as shown, and there is no
    // all-capital form. The keyword picks the mode, so no number is read after it.
    static const Collapse collapse[] = {
        {"collapse_hierarchy_false", 0},          {"collapse_hierarchy_SOLtoDetail", 1},
        {"collapse_hierarchy_toSets", 2},         {"collapse_hierarchy_toPart", 3},
        {"collapse_hierarchy_SURandFACtoDetail", 4}, {"collapse_hierarchy_toPartOptimized", 5},
        {"collapse_hierarchy_expandPart", 6}};
    for (const Collapse& c : collapse) {
        if (is(a, {c.keyword})) {
            o.collapse_hierarchy = c.mode;
            return 0;
        }
    }
    if (is(a, {"name_root_node"})) { o.name_root_node = 1; return 0; }
    if (is(a, {"design_name"})) { o.design_name = 1; return 0; }
    if (is(a, {"use_part"})) { o.use_part = 1; return 0; }
    // For use_parts group 1 has already cleared delete_parts and returned 0, so the word sets both
    // fields. use_part is a different option with a field of its own.
    if (is(a, {"use_parts"})) { o.use_parts = 1; return 0; }
    if (is(a, {"part_root"})) { o.part_root = 1; return 0; }
    if (is_any_case(a, {"show_top_geom"})) { o.show_top_geom = 1; return 0; }
    if (is_any_case(a, {"occur_tree"})) { o.occur_tree = 1; return 0; }
    if (is(a, {"subnode"})) { o.subnode = 1; return 0; }
    if (is(a, {"export_subnodes"})) { o.export_subnodes = 1; return 0; }
    if (is(a, {"kw_rwc_5626_instance_output"})) { o.kw_rwc_5626_instance_output = 1; return 0; }
    // Shares the field with the keyword above and stores a different value, so a test for nonzero
    // does not tell the two apart.
    if (is(a, {"instance_output"})) { o.kw_rwc_5626_instance_output = 666; return 0; }
    if (is(a, {"cad_extension", "cad_extension_on"})) { o.cad_extension = 1; return 0; }
    if (is(a, {"disable_cad_extension", "cad_extension_off"})) { o.cad_extension = 0; return 0; }
    if (is(a, {"primitives"})) { o.primitives = 1; return 0; }
    if (is(a, {"jtver", "JTVER", "jtversion", "JTVERSION"})) {
        if (!s.has(1)) return 0;
        double v = to_real(s.next());
        if (!(v > 0.0)) return 0;
        // jtver 10.5 gives 100 and jtver 95 gives 95. jtver 5 becomes 50, and jtver 55 stays 55 as
        // it is not below the limit of 50; both fall under 60 and are refused, and the number
        // stays in the scan.
        int32_t version = version_times_ten(v, 50.0);
        if (version < 60 || version > 990) {
            option_message(" INVALID JT version supplied - ignored");
            return 0;
        }
        o.jtversion = version;
        return 1;
    }
    if (is(a, {"max_shape_size"})) return take_int(s, o.max_shape_size, non_negative_int);
    if (is(a, {"vertex_pool"})) { o.vertex_pool = 1; return 0; }
    if (is(a, {"vertex_pool_off"})) { o.vertex_pool = 0; return 0; }
    if (is(a, {"vertex_flag"})) { o.vertex_flag = 1; return 0; }
    if (is(a, {"vertex_flag_off"})) { o.vertex_flag = 0; return 0; }
    if (is(a, {"fsol_faces"})) { o.fsol_faces = 1; return 0; }
    if (is(a, {"fsol_faces_off"})) { o.fsol_faces = 0; return 0; }
    if (is(a, {"group_osolids"})) { o.group_osolids = 1; return 0; }
    if (is(a, {"gumid_xml_file"})) return take_text(s, o.gumid_xml_file);
    if (is(a, {"cad_prop_map_file"})) return take_text(s, o.cad_prop_map_file);
    if (is(a, {"body_colour"})) { o.body_colour = 1; return 0; }
    if (is(a, {"body_colour_off"})) { o.body_colour = 0; return 0; }
    if (is(a, {"flush_colours"})) { o.flush_colours = 1; return 0; }
    // Stores 0, as do inst_colour_off here and LA_unique_parts_off further down, although the
    // fields are named after the off form.
    if (is(a, {"override_colour_off"})) { o.override_colour_off = 0; return 0; }
    if (is_any_case(a, {"inst_colour_off"})) { o.inst_colour_off = 0; return 0; }
    if (is(a, {"pdn24_images"})) { o.pdn24_images = 1; return 0; }
    // The layer filter keywords bring wash_grp_vis with them; inherit_parent_hidestate_off has to
    // come later to clear it again.
    if (is(a, {"layer_filter"})) { o.layer_filter = 1; o.wash_grp_vis = 1; return 0; }
    if (is(a, {"layer_filter_hide_empty"})) {
        o.layer_filter = 1;
        o.wash_grp_vis = 1;
        o.layer_filter_hide_empty = 1;
        return 0;
    }
    if (is(a, {"default_layer_filter"})) {
        if (!s.has(1)) return 0;
        set_text(o.default_layer_filter, s.next());
        o.layer_filter = 1;
        o.wash_grp_vis = 1;
        return 1;
    }
    if (is_any_case(a, {"wash_grp_vis", "inherit_parent_hidestate"})) { o.wash_grp_vis = 1; return 0; }
    if (is_any_case(a, {"inherit_parent_hidestate_off"})) { o.wash_grp_vis = 0; return 0; }
    if (is_any_case(a, {"PARAMETER_TOPNODE_PATH"})) { o.PARAMETER_TOPNODE_PATH = 1; return 0; }
    if (is(a, {"inst_attrs", "inst_attr"})) { o.inst_attrs = 1; return 0; }
    if (is_any_case(a, {"ref_set_hidden"})) { o.ref_set_hidden = 1; return 0; }
    if (is_any_case(a, {"ref_set_list"}))
        return take_text(s, o.ref_set_list, "ref_set_hide_list specified with no value\n");
    if (is_any_case(a, {"ref_set_name"}))
        return take_text(s, o.ref_set_name, "ref_set_hide_name specified with no value\n");
    if (is_any_case(a, {"ref_set_node_only"})) { o.ref_set_node_only = 0; return 0; }
    if (is(a, {"resolve_ext_refs", "RESOLVE_EXT_REFS"})) { o.resolve_ext_refs = 1; return 0; }

    // extended_pmi and semantic_pmi clear each other, so the later one stands; extended_pmi_off
    // does not bring semantic_pmi back.
    if (is(a, {"extended_pmi"})) { o.extended_pmi = 1; o.semantic_pmi = 0; return 0; }
    if (is(a, {"semantic_pmi"})) { o.semantic_pmi = 1; o.extended_pmi = 0; return 0; }
    if (is(a, {"extended_pmi_off"})) { o.extended_pmi = 0; return 0; }
    if (is(a, {"modelviews"})) { o.modelviews = 1; return 0; }
    if (is(a, {"modelviews_off"})) { o.modelviews = 0; return 0; }
    if (is(a, {"disable_capture_zoom"})) { o.disable_capture_zoom = 1; return 0; }
    if (is(a, {"enable_capture_zoom"})) { o.disable_capture_zoom = 0; return 0; }
    if (is(a, {"fts_off"})) { o.fts_off = 0; return 0; }
    if (is(a, {"view_name_fix"})) { o.view_name_fix = 1; return 0; }
    if (is(a, {"saved_views_name"})) return take_text(s, o.saved_views_name);
    if (is(a, {"annotation_planes_name"})) return take_text(s, o.annotation_planes_name);
    if (is(a, {"general_views_name"})) return take_text(s, o.general_views_name);
    if (is_any_case(a, {"print_dim2"})) { o.print_dim2 = 1; return 0; }
    if (is(a, {"view_axis_tol", "VIEW_AXIS_TOL"}))
        return take_real(s, o.view_axis_tol,
                         {positive, "Error - view_axis_tol value invalid - %s\n",
                          "Error - view_axis_tol option specified but no value supplied\n", true});
    if (is(a, {"view_axis_tol_default", "VIEW_AXIS_TOL_DEFAULT"})) { o.view_axis_tol = 0.005; return 0; }
    // The values do not follow the order of the names: auto is 1, on is 2 and off is 0.
    if (is_any_case(a, {"view_calc_auto"})) { o.view_calc = 1; return 0; }
    if (is_any_case(a, {"view_calc_on"})) { o.view_calc = 2; return 0; }
    if (is_any_case(a, {"view_calc_off"})) { o.view_calc = 0; return 0; }

    // The assembly-writer script's own options: read by the script's set-up
    // from the arguments; here their values are passed over, so that a value
    // is never taken for an option.
    if (is_any_case(a, {"-writeAssemblyScript", "-useExeInAssemblyScript", "-useLogDirInAssemblyScript", "-zPart"}))
        return s.has(1) ? 1 : 0;
    if (is_any_case(a, {"-autoRunAssemblyScript", "-disableScaleMirror"})) return 0;
    // The output unit a script gives a part run of an inch (or other unit) model.
    if (is(a, {"-outputunits"})) return take_units(s, o.output_units);

    if (is(a, {"max_processes"})) return take_int(s, o.max_processes, non_negative_int);
    if (is(a, {"wr_sub_assy"})) { o.wr_sub_assy = 1; return 0; }
    if (is(a, {"export_part"})) return take_text(s, o.export_part);
    if (is(a, {"export_parts"})) { o.export_parts = 1; return 0; }
    if (is(a, {"reuse_parts"})) { o.reuse_parts = 1; return 0; }
    if (is(a, {"reuse_date"})) return take_text(s, o.reuse_date);
    if (is(a, {"reuse_time"})) return take_text(s, o.reuse_time);
    if (is(a, {"library_parts"})) return take_text(s, o.library_parts);
    if (is(a, {"create_part_lib"})) {
        if (!s.has(1)) return 0;
        // Writes the same field as library_parts and adds two switches; without a name none of the
        // three is touched.
        set_text(o.library_parts, s.next());
        o.create_part_lib = 1;
        o.struct_read = 1;
        return 1;
    }
    if (is(a, {"lib_instances"})) { o.lib_instances = 1; return 0; }
    if (is(a, {"LA_unique_parts_off"})) { o.LA_unique_parts_off = 0; return 0; }
    if (is(a, {"write_plmxml"})) { o.write_plmxml = 1; return 0; }
    if (is(a, {"plmxml_only"})) { o.plmxml_only = 1; o.write_plmxml = 1; return 0; }
    if (is(a, {"plmxml_part"})) { o.plmxml_part = 1; return 0; }
    if (is(a, {"plmxml_prop_map_file"})) return take_text(s, o.plmxml_prop_map_file);
    if (is_any_case(a, {"plmxml_author"}))
        return take_text(s, o.plmxml_author, "plmxml_author specified with no value\n");
    if (is(a, {"use_ref_jt"})) { o.use_ref_jt = 1; return 0; }
    if (is(a, {"write_stepbom"})) { o.write_stepbom = 1; return 0; }
    if (is(a, {"write_stepbom_tc", "write_stepbom_e2", "write_stepbom_ed2"})) {
        o.write_stepbom = 2;
        return 0;
    }

    if (is(a, {"validate_sol"})) { o.validate_sol = 1; return 0; }
    if (is(a, {"validate_sol_tol"})) return take_real(s, o.validate_sol_tol, positive_real);
    if (is(a, {"validate_sol_ang"})) return take_real(s, o.validate_sol_ang, positive_real);
    // Reached for check_tol and CHECK_TOL only when group 1 took no number after the word. A mixed
    // spelling such as Check_Tol is unknown to group 1 and always comes here.
    if (is_any_case(a, {"check_tol"})) { o.kernel_check_tol = 1; return 0; }
    if (is_any_case(a, {"check_tol_off"})) { o.kernel_check_tol = 0; return 0; }
    if (is_any_case(a, {"check_tol_val"})) return take_real(s, o.check_tol_val, positive_real);
    if (is(a, {"validate_XT"})) {
        o.validate_XT = 1;
        o.info = 1;
        o.writeents = 1;
        o.tolm_diags = 1;
        return 0;
    }
    if (is(a, {"group_and_sew"})) { o.group_and_sew = 1; return 0; }
    if (is_any_case(a, {"osol_2_brep"})) { o.osol_2_brep = 1; return 0; }
    return 0;
}

// ---- Group 6: Parasolid -----------------------------------------------------

int group_parasolid(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"nocheck", "NOCHECK"})) { o.nocheck = 1; return 0; }
    if (is(a, {"check", "CHECK"})) { o.nocheck = 0; return 0; }
    if (is(a, {"no_match", "NO_MATCH"})) { o.no_match = 1; return 0; }
    // no_brep_prep stores a nonzero value and brep_prep stores 0 in the same field, so the later
    // word decides.
    if (is(a, {"no_brep_prep", "NO_BREP_PREP"})) { o.no_brep_prep = 1111; return 0; }
    if (is(a, {"brep_prep", "BREP_PREP"})) { o.no_brep_prep = 0; return 0; }
    if (is(a, {"csgfix", "CSGFIX"})) { o.csgfix = 2496; return 0; }
    if (is(a, {"csg_prep", "CSG_PREP"})) {
        // csg_prep, simplify and heal follow one pattern: the switch is set first, and a following
        // positive number is the tolerance. heal 0.01 consumes the number; heal alone leaves
        // heal_tol as it was.
        o.csg_prep = 1;
        return take_optional_real(s, o.csg_prep_tol, positive);
    }
    if (is(a, {"csg_shift", "CSG_SHIFT", "csgshift", "CSGSHIFT"}))
        return take_real(s, o.csg_shift, positive_real);
    if (is(a, {"filefail", "FILEFAIL"})) { o.filefail = 1; return 0; }
    if (is(a, {"simplify", "SIMPLIFY"})) {
        o.simplify = 1;
        return take_optional_real(s, o.simplify_tol, positive);
    }
    if (is(a, {"heal", "HEAL"})) {
        o.heal = 1;
        return take_optional_real(s, o.heal_tol, positive);
    }
    if (is(a, {"pstolmodel", "PSTOLMODEL"})) {
        if (s.has(1)) {
            int32_t v = leading_integer(s.next());
            // Only 1 and above is taken as a value. pstolmodel 3 stores 3 and consumes it;
            // pstolmodel 0 stores 1 and leaves the 0, so switching off needs nopstolmodel.
            if (v >= 1) {
                o.pstolmodel = v;
                return 1;
            }
        }
        o.pstolmodel = 1;
        return 0;
    }
    if (is(a, {"nopstolmodel", "NOPSTOLMODEL"})) { o.pstolmodel = 0; return 0; }
    if (is(a, {"pstolmin", "PSTOLMIN"}))
        return take_real(s, o.pstolmin,
                         {positive, "pstolmin value not defined\n", "pstolmin value not defined\n",
                          false});
    if (is(a, {"tolm_diags", "TOLM_DIAGS"})) { o.tolm_diags = 1; return 0; }
    // report_issues and its off form write tolm_diags too, so report_issues_off also undoes an
    // earlier tolm_diags.
    if (is(a, {"report_issues"})) { o.report_issues = 1; o.tolm_diags = 1; return 0; }
    if (is(a, {"report_issues_off"})) { o.report_issues = 0; o.tolm_diags = 0; return 0; }
    if (is(a, {"split_brep", "SPLIT_BREP"})) { o.split_brep = 1; return 0; }
    if (is(a, {"create_wire", "CREATE_WIRE"})) { o.create_wire = 1505; return 0; }
    if (is(a, {"ps_assy", "PS_ASSY", "create_assembly", "CREATE_ASSEMBLY", "assembly", "ASSEMBLY"})) {
        // The number stored for on is not 1 here, nor in several other switches of this group, so
        // a comparison with 1 would miss it.
        o.ps_assy = 100397;
        return 0;
    }
    if (is(a, {"psver", "PSVER", "psversion", "PSVERSION"})) {
        if (!s.has(1)) return 0;
        double v = to_real(s.next());
        if (!(v > 0.0)) return 0;
        // The limit is 99 here and not 50: psver 30.1 gives 300, and so does psver 300. psver 99
        // is not scaled and stays 99, which is inside 70 to 990.
        int32_t version = version_times_ten(v, 99.0);
        if (version < 70 || version > 990) {
            option_message(" INVALID Parasolid version supplied - ignored");
            return 0;
        }
        o.psversion = version;
        return 1;
    }
    if (is(a, {"pssew", "PSSEW"})) {
        // nosew clears this switch but not pssew_tol, so a later pssew without a number finds the
        // tolerance given before.
        o.pssew = 260198;
        return take_optional_real(s, o.pssew_tol, positive);
    }
    if (is(a, {"nosew", "NOSEW"})) { o.pssew = 0; return 0; }
    if (is(a, {"sew_increm", "SEW_INCREM"})) {
        if (!s.has(1)) {
            // Three outcomes: -1 when the word ends the list, the number itself when it is 2 or
            // more, and 0 otherwise, with the argument left to the scan. sew_increm 5 stores 5;
            // sew_increm 1 stores 0.
            o.sew_increm = -1;
            return 0;
        }
        int32_t v = leading_integer(s.next());
        if (v > 1) {
            o.sew_increm = v;
            return 1;
        }
        o.sew_increm = 0;
        return 0;
    }
    if (is(a, {"no_sew_increm", "NO_SEW_INCREM"})) { o.sew_increm = 0; return 0; }
    if (is(a, {"pssimp", "PSSIMP"})) { o.pssimp = 140598; return 0; }
    if (is(a, {"pstrim", "PSTRIM"})) { o.pstrim = 1; return 0; }
    if (is(a, {"mergen", "MERGEN"})) { o.mergen = 1; return 0; }
    if (is(a, {"nomergen", "NOMERGEN"})) { o.mergen = 0; return 0; }
    if (is(a, {"vertex_check", "VERTEX_CHECK"})) { o.vertex_check = 1; return 0; }
    if (is(a, {"ps_use2d", "PS_USE2D"})) { o.ps_use2d = 1; return 0; }
    if (is(a, {"fsol_fix", "FSOL_FIX"})) { o.fsol_fix = 1; return 0; }
    if (is(a, {"no_fsol_fix", "NO_FSOL_FIX"})) { o.fsol_fix = 0; return 0; }
    if (is(a, {"create_osol_topol", "CREATE_OSOL_TOPOL"})) { o.create_osol_topol = 1; return 0; }
    struct KernelSwitch {
        const char* on_lower;    // keyword that stores 1
        const char* on_upper;
        const char* off_lower;   // keyword that stores 0
        const char* off_upper;
        int32_t RunOptions::*field;
    };
    // Rows work as in the message level table. surface_monikers and face_monikers are the two
    // sides of one field, 1 and 0, where the other rows use a no_ form.
    static const KernelSwitch switches[] = {
        {"ps_fix_small", "PS_FIX_SMALL", "no_ps_fix_small", "NO_PS_FIX_SMALL",
         &RunOptions::ps_fix_small},
        {"ps_fix_osol", "PS_FIX_OSOL", "no_ps_fix_osol", "NO_PS_FIX_OSOL", &RunOptions::ps_fix_osol},
        {"ps_fixup", "PS_FIXUP", "no_ps_fixup", "NO_PS_FIXUP", &RunOptions::ps_fixup},
        {"fix_degen", "FIX_DEGEN", "no_fix_degen", "NO_FIX_DEGEN", &RunOptions::fix_degen},
        {"fix_pdegen", "FIX_PDEGEN", "no_fix_pdegen", "NO_FIX_PDEGEN", &RunOptions::fix_pdegen},
        {"validate_solid", "VALIDATE_SOLID", "no_validate_solid", "NO_VALIDATE_SOLID",
         &RunOptions::validate_solid},
        {"keep_bodies", "KEEP_BODIES", "no_keep_bodies", "NO_KEEP_BODIES", &RunOptions::keep_bodies},
        {"repair_bodies", "REPAIR_BODIES", "no_repair_bodies", "NO_REPAIR_BODIES",
         &RunOptions::repair_bodies},
        {"surface_monikers", "SURFACE_MONIKERS", "face_monikers", "FACE_MONIKERS",
         &RunOptions::surface_monikers},
    };
    for (const KernelSwitch& k : switches) {
        if (is(a, {k.on_lower, k.on_upper})) { o.*(k.field) = 1; return 0; }
        if (is(a, {k.off_lower, k.off_upper})) { o.*(k.field) = 0; return 0; }
    }
    if (is(a, {"face_edge_tol", "FACE_EDGE_TOL"})) return take_real(s, o.face_edge_tol, positive_real);
    // Stores -1.0 as the mark for no tolerance; face_edge_tol itself accepts only values above 0,
    // so the two cannot be confused.
    if (is(a, {"no_face_edge_tol", "NO_FACE_EDGE_TOL"})) { o.face_edge_tol = -1.0; return 0; }
    if (is(a, {"timing_file"})) return take_text(s, o.timing_file);
    if (is(a, {"isolate_face"})) {
        if (!s.has(1)) return 0;
        // The number is stored before it is judged: isolate_face 0 stores 0 and leaves the 0 to
        // the scan.
        o.isolate_face = leading_integer(s.next());
        return o.isolate_face > 0 ? 1 : 0;
    }
    if (is(a, {"gco_tag_map"})) { o.gco_tag_map = 1; return 0; }
    return 0;
}

// ---- Group 7: tolerances ---------------------------------------------------

int group_tolerances(const Scan& s, RunOptions& o) {
    const char* a = s.arg();
    if (is(a, {"force", "FORCE", "force_cont", "FORCE_CONT"})) { o.force = 1; return 0; }
    if (is(a, {"noforce", "NOFORCE"})) { o.force = 0; return 0; }
    if (is(a, {"soltol", "SOLTOL", "sol_tol", "SOL_TOL"}))
        return take_real(s, o.soltol,
                         {positive, "Invalid SOLTOL supplied\n",
                          "SOLTOL option specified with no tolerance value\n", false});
    // All these spellings set the one edgetol, so curve_tol 0.1 followed by facet_tol 0.2 ends
    // with 0.2.
    if (is(a, {"edgetol", "EDGETOL", "edge_tol", "EDGE_TOL", "curve_tol", "CURVE_TOL", "curvetol",
               "CURVETOL", "facet_tol", "FACET_TOL"}))
        return take_real(s, o.edgetol,
                         {positive, "Invalid EDGE_TOL supplied\n",
                          "EDGETOL option specified with no tolerance value\n", false});
    if (is(a, {"soldiags", "SOLDIAGS", "soldiag", "SOLDIAG"})) { o.soldiags = 1; return 0; }
    // The last group asked, so its 0 is what the parser adds for a word that consumed nothing. A
    // -1 here would make 1 + used wrap to 0, and the scan would stay on the same argument.
    return 0;
}

// Not an option of the groups: the help scan looks for it on the command line before the options
// are reset, and the main scan passes over it as an unknown word.
bool is_print_args(const char* a) { return is(a, {"PRINT_ARGS", "print_args"}); }

// The seven groups in the order they are asked.
int (*const option_groups[])(const Scan&, RunOptions&) = {
    group_general,    group_messages,  group_catia_reading, group_structure_output,
    group_jt_output,  group_parasolid, group_tolerances};

}  // namespace

// Runs the groups over a made-up list holding just this word, with the matching functions noting
// hits instead of answering yes. It therefore knows the same words as the scan, prefix matches
// included, and needs no second keyword list. -h and -help are not found, as only the parser's
// help scan knows them. Null and empty words are no keywords.
bool is_option_keyword(const char* word) {
    if (!word || !word[0]) return false;
    // The word sits at index 2, where the parser's own scan starts, behind two empty places for
    // the program and the input name.
    const std::vector<std::string> args = {"", "", word};
    std::string no_mask;
    Scan scan{args, 2, no_mask};
    keyword_probe = true;
    keyword_seen = false;
    // The groups need an object to write to, so run_options is passed, but with the probe on it
    // stays unchanged. The results are ignored and each group is asked.
    for (auto group : option_groups) group(scan, run_options);
    is_print_args(word);
    // Has to be switched off on the way out, or every keyword test of the next parse would answer
    // no.
    keyword_probe = false;
    return keyword_seen;
}

// ---- The parser ------------------------------------------------------------

int32_t parse_translator_options(int argc, const char* const* argv, std::string& mask_file,
                                 Eai_ConfigOptions* config, const char* version,
                                 int no_usage) {
    // A negative count or a null argv counts as an empty command line, so the loops below do not
    // touch argv then.
    if (argc < 0 || (argc > 0 && !argv)) argc = 0;

    // 1-2. Help scan and the bare command line.
    bool print_args = false;
    // Runs before anything is reset, so a help request leaves the options of an earlier run as
    // they were. It looks at every argument after the program name, values of other options
    // included. print_args is noted here because the argument list is printed before the main
    // scan.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i] ? argv[i] : "";
        if (is(a, {"-h", "-help"})) {
            show_option_usage(argc, argv, version);
            return 1;
        }
        if (is_print_args(a)) print_args = true;
    }
    // With no_usage set, a bare command line goes on and gives a run with the defaults and the
    // configuration's options.
    if (argc <= 1 && no_usage == 0) {
        show_option_usage(argc, argv, version);
        return 1;
    }

    // 3-4. Reset: mask file name, options, run state.
    mask_file.clear();
    RunOptions& o = run_options;
    reset_run_options(o);
    read_status = 0;
    write_status = 0;
    reset_message_log_state();
    reset_surface_inversion_state();
    // The kernel attribute definitions are looked up again in each run's session.
    ps_attribute_defs() = PsAttributeDefs{};

    // The command line keeps its positions here, so merged[i] stands for argv[i] while i is below
    // argc, and what the configuration adds starts at index argc. Null arguments become empty
    // texts, which match no keyword.
    std::vector<std::string> merged;
    for (int i = 0; i < argc; ++i) merged.emplace_back(argv[i] ? argv[i] : "");

    // 5-6. Original arguments; default selection.
    if (print_args)
        for (int i = 0; i < argc; ++i) screen_print("ORIGINAL ARG[%d] = %s\n", i, merged[i].c_str());
    // Must come before the scan, as read_pmi changes the selection and a default written later
    // would overwrite that.
    select_all_entity_types();

    // 7. Configuration file names.
    if (const char* copy = config_copy_name(config)) set_text(o.opts, copy);
    if (const char* file = config_file_name(config)) set_text(o.opts_config, file);

    // 8. Structure only from the configuration.
    int assembly_only = config_assembly_only(config) ? 1 : 0;
    // A starting value: keywords can still switch struct_read on, and none switches it off, so
    // structure only from the configuration holds for the whole parse.
    o.struct_read = assembly_only;
    config_assembly_only_request = assembly_only;

    // 9-10. Configuration blocks appended to the arguments.
    if (config_has_jt_block(config)) {
        // The order decides between blocks that set the same option, since the scan goes through
        // the added arguments as they were appended and a later value replaces an earlier one.
        for (const char* block : {"catia4options", "jtoptions", "generaloptions"})
            config_block_to_args(config, block, argc, argv, merged);
    } else {
        config_block_to_args(config, "catia4options", argc, argv, merged);
    }
    if (print_args)
        for (size_t i = static_cast<size_t>(argc); i < merged.size(); ++i)
            screen_print("ADDED 2 ARG[%d] = %s\n", static_cast<int>(i), merged[i].c_str());

    // 11. The one default written after the merge.
    o.face_colours = 1;

    // 12. Scan from the third argument on.
    Scan scan{merged, 2, mask_file};
    // Arguments 0 and 1, the program and the input name, are not examined, and a list shorter than
    // 3 ends the loop at once. merged must not grow from here on, as the groups take pointers into
    // its strings.
    while (scan.pos < merged.size()) {
        int used = 0;
        for (auto group : option_groups) {
            used = group(scan, o);
            // Only a consumed argument stops the search. After a 0 the same word goes to the later
            // groups, which lets verbose, check_tol and use_parts act in two of them and makes the
            // order of option_groups count.
            if (used > 0) break;
        }
        // Steps over the word and the arguments it consumed: entity_colour 255 0 0 moves on by 4,
        // an unknown word by 1 without a message.
        scan.pos += 1 + static_cast<size_t>(used);
    }

    // 13. Curves: the B-spline bit goes when plain and B-spline are both on.
    if (entmask[MASK_CURVE] == 7) entmask[MASK_CURVE] = 5;
    else if (entmask[MASK_CURVE] == 3) entmask[MASK_CURVE] = 1;

    // 14. The merged list is released with this scope.
    return 0;
}
