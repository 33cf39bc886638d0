// The assembly-writer script (see assembly_script.h).
//
// Sections: helpers; the object and its state; set-up (configuration keys,
// argument scan, program path, part configuration, output directory, script
// header); part entries and the mirror and scale fix; completion,
// post-processing and the run.
#include "jt/assembly_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/config_values.h"
#include "base/containers/char_list.h"
#include "base/containers/string_list.h"
#include "base/containers/text_string.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "jt/export_helpers.h"
#include "jt/name_sanitizer.h"
#include "jt/product_structure.h"

namespace {

// ---- Helpers ---------------------------------------------------------------

// Longest configuration or script line the readers take whole (characters,
// line end not counted).
constexpr size_t kMaxLineLength = 1023;

// Starts with '#', so it can go into the shell script as it stands; kEquals63 has no '#' and is
// used for the log only.
const char* const kRuleLine = "# ===================================================================";
const char* const kEquals63 = "===============================================================";

const char* text_or_null(const char* text) { return text ? text : "NULL"; }

// Reads one line of stream into line (without its line end). 1 for a line,
// 0 at the end of the file, -1 for a line longer than kMaxLineLength.
int read_line(FILE* stream, std::string& line) {
    // The line end is tested before the length, so a line of exactly 1023 characters is still
    // taken whole and the 1024th character makes it too long. After -1, line holds the first 1023
    // characters.
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
        any = true;
        if (c == '\n') return 1;
        if (line.size() >= kMaxLineLength) {
            // Skip the rest of the line so that a caller may go on.
            while ((c = std::fgetc(stream)) != EOF && c != '\n') {
            }
            return -1;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line end still counts: a file holding just "a" gives 1 and then 0. A
    // blank line gives 1 with an empty string, so callers must test the result and not the text.
    return any ? 1 : 0;
}

// Text for a comment or an echo line: line breaks become blanks, so that a
// name can never end the comment and start a command.
std::string one_line(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// True when a '/'- or '\'-separated component of name is "..".
bool has_parent_component(const std::string& name) {
    // Whole components are compared, so "a/../b" is caught while "a..b" and "..." are not. The <=
    // lets the loop see the empty component after a trailing separator; the last step sets start
    // to size + 1, which ends it.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool ends_with_nocase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test comes first, as it keeps the pointer from moving before the start of a
    // shorter text.
    return text.size() >= n && strings_equal_nocase(text.c_str() + text.size() - n, suffix);
}

// The unit word of a part file in a model of the run's unit; null when the
// file is not a model or the unit needs none.
const char* unit_word_for(const std::string& file) {
    // The lengths are one more than those of the suffixes, so a file named just ".model" or ".cgr"
    // does not count as a model.
    const bool model = (file.size() >= 7 && ends_with_nocase(file, ".model")) ||
                       (file.size() >= 5 && ends_with_nocase(file, ".cgr"));
    if (!model) return nullptr;
    struct Unit {
        double mm;
        const char* word;
    };
    // Each row is the unit's length in millimetres. With a run scale of 25.4 the answer is INCHES;
    // a scale of 1.0 is within 0.1 of no row, so it gives null and writePartEntry adds no
    // -outputunits.
    static const Unit units[] = {{10.0, "CM"}, {25.4, "INCHES"}, {1000.0, "M"}, {304.8, "FEET"}, {914.4, "YARDS"}};
    const double scale = run_unit_scale();
    for (const Unit& u : units)
        if (std::fabs(scale - u.mm) <= 0.1) return u.word;
    return nullptr;
}

// Components of a '/'-separated path, printable characters only, empty ones dropped.
std::vector<std::string> path_components(const std::string& path) {
    // A leading separator leaves no trace: "/usr//bin/" gives "usr" and "bin", and the caller has
    // to put the first '/' back. The unsigned cast further down keeps bytes from 0x80 up, which a
    // signed char would make negative and drop.
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// Where the mirror or scale marker of a node name begins; null without one.
const char* mirror_scale_marker(const char* name) {
    // With both markers present the earlier one counts, so the text before it is the bare base
    // name: "arm-scale2-mirrored" gives the pointer to "-scale2-mirrored", and callers subtract
    // the name's start to cut out "arm".
    if (!name) return nullptr;
    const char* mirrored = std::strstr(name, "-mirrored");
    const char* scaled = std::strstr(name, "-scale");
    if (!mirrored) return scaled;
    if (!scaled) return mirrored;
    return std::min(mirrored, scaled);
}

// True for a node that the mirror and scale pass copied from another
// detail: its name carries the marker and its source file's name does not,
// for the copy keeps the source file of the detail it was made from. Such a
// node has no file of its own: its part is the base detail's, translated
// under the node's name, and its transform carries the mirror and scale.
bool is_mirror_scale_copy(const std::string& file, const char* node) {
    // For node "arm-mirrored", the source "/p/arm.model" makes it a copy, whereas
    // "/p/arm-mirrored.model" is a part with a file of its own.
    if (!mirror_scale_marker(node)) return false;
    const PathParts parts = split_path_parts(file);
    return !mirror_scale_marker(parts.base.c_str());
}

}  // namespace

std::string sh_quote(const std::string& text) {
    // Inside single quotes the shell expands nothing, so only the quote itself needs care: it
    // closes the text, adds an escaped quote and opens the text again, which turns it's into
    // 'it'\''s'. Empty text becomes '', still one argument, and line breaks stay as they are.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

// ---- The object and its state ------------------------------------------------

PutPartScript* PutPartScript::instance(int create) {
    // One object serves the whole process and is not deleted here. Until some call passes a
    // nonzero create the result is null, which apply_mirror_scale_fix relies on to do nothing in a
    // run without a script.
    static PutPartScript* script = nullptr;
    if (!script && create) {
        script = new PutPartScript;
        script->state = uninitialised;
    }
    return script;
}

bool PutPartScript::isScriptRequested(int argc, const char* const* argv) {
    // Looks only for the option's presence; whether a value follows it is checked in the scan of
    // initialise.
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i] && strings_equal_nocase(argv[i], "-writeAssemblyScript")) return true;
    return false;
}

void PutPartScript::printStatus() const {
    // Indexed by the state's number, so the names must keep the order of the enumeration, and
    // abort must stay its last value for the range test below to cover the table.
    static const char* const names[] = {"uninitialised",   "partialInitialisedOK", "initialisedOK",
                                        "scriptNotRequested", "completedScript",   "executedScript",
                                        "abort"};
    const int value = static_cast<int>(state);
    if (value >= 0 && value <= static_cast<int>(abort))
        log_debug("status   : %s\n", names[value]);
    else
        log_error("status   : unknown !!\n");
}

void PutPartScript::reportState() const {
    // Explains why a call was refused. It leaves error_counter alone; addPartToScript raises that
    // itself.
    switch (state) {
        case uninitialised: log_error("PutPartScript, uninitialised, application needs to call initialise\n"); break;
        case scriptNotRequested: log_error("PutPartScript, no script requested, check command line\n"); break;
        case completedScript: log_error("PutPartScript, script, is complete, cannot add to it\n"); break;
        case executedScript: log_error("PutPartScript, script already executed\n"); break;
        case abort: log_error("PutPartScript, abort, something was no correct\n"); break;
        default: log_error("PutPartScript, unexpected state\n"); break;
    }
}

std::string PutPartScript::replaceExtension(const std::string& path, const char* extension) {
    std::string out = path;
    const size_t dot = out.rfind('.');
    const size_t separator = out.find_last_of("/\\");
    // A dot counts only after the last separator: "/a.b/run" with "sh" becomes "/a.b/run.sh" and
    // not "/a.sh", while "out/run.sh" with "tmp" becomes "out/run.tmp".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) out.resize(dot);
    out += '.';
    out += extension ? extension : "";
    return out;
}

// ---- Set-up ----------------------------------------------------------------

void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path, int cad_code) {
    (void)cad_code;
    if (!script) return;
    if (argc < 0 || !argv) argc = 0;
    std::vector<std::string> merged;
    for (int i = 0; i < argc; ++i) merged.emplace_back(argv[i] ? argv[i] : "");
    const bool assembly_only = run_options.struct_read != 0;   // also set by assy_only and the configuration
    bool appended = false;
    if (block_map && block_map->getCount() > 0 && assembly_only) {
        struct Key {
            const char* key;
            const char* option;
            bool with_value;
        };
        // Options from the configuration go behind those of the command line. As the scan in
        // initialise overwrites a field at each occurrence, the configuration's value wins when
        // both give one. A key without a value argument is a switch and is appended only when its
        // value is "true".
        static const Key keys[] = {{"writeassemblyscript", "-writeAssemblyScript", true},
                                   {"autorunassemblyscript", "-autoRunAssemblyScript", false},
                                   {"useexeinassemblyscript", "-useExeInAssemblyScript", true},
                                   {"zpart", "-zPart", true},
                                   {"uselogdirinassemblyscript", "-useLogDirInAssemblyScript", true}};
        for (const Key& k : keys) {
            const char* value = block_map->getValue(k.key);
            if (!value) continue;
            log_debug("Using config file option %s = %s\n", k.option, value);
            if (k.with_value) {
                merged.emplace_back(k.option);
                merged.emplace_back(value);
                appended = true;
            } else if (strings_equal_nocase(value, "true")) {
                merged.emplace_back(k.option);
                appended = true;
            }
        }
    }
    // With nothing to add, the caller's own argument array goes on unchanged.
    if (!appended) {
        script->initialise(argc, argv, config_path);
        return;
    }
    // These pointers refer to the strings in merged, so merged must not grow or change from here
    // until initialise returns. The closing null is not part of the count passed on.
    std::vector<const char*> pointers;
    for (const std::string& m : merged) pointers.push_back(m.c_str());
    pointers.push_back(nullptr);
    script->initialise(static_cast<int>(merged.size()), pointers.data(), config_path);
}

void PutPartScript::initialise(int argc, const char* const* argv, const char* config_path) {
    // Without the option the only effect is the state scriptNotRequested. Otherwise the call ends
    // in initialisedOK or abort, and only initialisedOK lets parts be added.
    if (!isScriptRequested(argc, argv)) {
        state = scriptNotRequested;
        return;
    }
    log_debug("%s\n", kEquals63);
    log_debug("PutPartScript CLASS Initialising ...                    \n");
    auto_run = false;
    pass_through.clear();

    std::string output;        // -o
    std::string assembly_config;   // -z, -config
    std::string part_config;   // -zPart
    std::string requested_script;  // -writeAssemblyScript
    // Turns false at the first bad argument, which ends the scan, skips the configuration and
    // script steps and leads to the state abort.
    bool scanned = true;
    for (int i = 0; i < argc && scanned; ++i) {
        const char* a = argv[i] ? argv[i] : "";
        if (i == 0) {
            if (!resolveExePath(a)) scanned = false;
            continue;
        }
        // Not passed through either, because writePartEntry puts each part's own file in this
        // place.
        if (i == 1) continue;   // the input file
        const bool has_value = i + 1 < argc && argv[i + 1];
        // An option's value; the message names a missing one.
        auto take = [&](std::string& field, const std::string& missing) {
            if (!has_value) {
                // The message can hold text from the command line, so it goes through "%s"; a '%'
                // in an option must not be read as a format.
                log_error("%s", missing.c_str());
                scanned = false;
                return;
            }
            // Moves the loop's index past the value, so that the value is not scanned as an option
            // of its own.
            field = argv[++i];
        };
        const std::string missing_value = std::string("no value provided with option : ") + a + "\n";
        // The batch command line hands the output name on as -output_file.
        if (std::strcmp(a, "-o") == 0 || std::strcmp(a, "-output_file") == 0) {
            // These two names are matched with their case, unlike the options below: "-O" falls
            // through to the arguments for the part runs.
            take(output, "no value provided with option : -o\n");
        } else if (strings_equal_nocase(a, "-z") || strings_equal_nocase(a, "-config")) {
            take(assembly_config, "no value provided with option : -z or -config\n");
        } else if (strings_equal_nocase(a, "-zPart")) {
            take(part_config, missing_value);
            // Without a value there is no file to check, and going on would only add a second
            // error about an empty file name.
            if (!scanned) break;
            // The part configuration must write every file in a per-part structure.
            const int32_t errors_before = error_counter;
            if (!checkConfigFile(part_config.c_str(), "ALL", "FULL_SHATTER")) {
                if (checkConfigFile(part_config.c_str(), "ALL", "PER_PART")) {
                    // FULL_SHATTER is tried first and PER_PART second. A file that the second
                    // check accepts is valid, so errors counted by the first must not remain.
                    error_counter = errors_before;
                } else {
                    log_error("Expected ALL and FULL_SHATTER/PER_PART options in specified zPart config file\n");
                    scanned = false;
                }
            }
        } else if (strings_equal_nocase(a, "-useLogDirInAssemblyScript")) {
            take(log_directory, missing_value);
            if (scanned && !is_directory(log_directory.c_str())) {
                log_error("option %s requires a directory, [%s] is not a directory\n", a, log_directory.c_str());
                scanned = false;
            }
        } else if (strings_equal_nocase(a, "-useExeInAssemblyScript")) {
            // Replaces exe_path only in the written commands; argv[0] must still resolve to an
            // existing file, or the scan fails.
            take(exe_override, missing_value);
        } else if (strings_equal_nocase(a, "-writeAssemblyScript")) {
            take(requested_script, missing_value);
        } else if (strings_equal_nocase(a, "-disableScaleMirror")) {
            scale_mirror_disabled = true;
        } else if (strings_equal_nocase(a, "struct_read") || strings_equal_nocase(a, "plmxml_only") ||
                   strings_equal_nocase(a, "write_plmxml") || strings_equal_nocase(a, "write_stepbom")) {
            // dropped: the part runs write their parts
        } else if (strings_equal_nocase(a, "progress_file")) {
            if (has_value) ++i;   // each part run has a progress file of its own
        } else if (strings_equal_nocase(a, "-autoRunAssemblyScript")) {
            auto_run = true;
        } else {
            // Unknown options and their values land here one by one and in order: "-foo 3" adds
            // two entries, which writePartEntry quotes separately and repeats in each part's
            // command.
            pass_through.emplace_back(a);
        }
    }

    bool configured = false;
    bool opened = false;
    if (!scanned) {
        ++error_counter;
    } else {
        // A configuration named on the command line goes before the one the caller passed in.
        const std::string config = !assembly_config.empty() ? assembly_config : std::string(config_path ? config_path : "");
        configured = setupPartConfig(config.empty() ? nullptr : config.c_str(),
                                     part_config.empty() ? nullptr : part_config.c_str());
        // Must follow setupPartConfig, which sets per_part; that value decides whether the output
        // gets a subdirectory of its own.
        setOutputDirectory(output.empty() ? nullptr : output.c_str(), config_path);
        if (!configured) pass_through.clear();
        // The script is opened last, so a failed argument or configuration neither creates a
        // script nor removes an earlier temporary one.
        if (configured) opened = openScript(requested_script.c_str());
    }
    state = (scanned && configured && opened) ? initialisedOK : abort;
    printStatus();
    // Set only on success, so an aborted set-up leaves the run's options as they were.
    if (state == initialisedOK) run_options.struct_read = 1;
    log_debug("Auto Run : %s\n", auto_run ? "Enabled" : "Disabled");
    log_debug("%s\n", kEquals63);
}

bool PutPartScript::resolveExePath(const char* argument) {
    const std::string a = argument ? argument : "";
    exe_path.clear();
    // An absolute path that exists needs no working directory, so this case comes before the
    // lookup below.
    if (!a.empty() && a[0] == '/' && file_exists(a.c_str())) {
        exe_path = a;
        return true;
    }
    TextString cwd;
    cwd.setToWorkingDirectory();
    const std::string w = cwd.c_str() ? cwd.c_str() : "";
    if (w.empty() || w == "/") {
        log_error("Assembly script generation failed to\n");
        log_continue("      : find the CWD, hence this programs path.\n");
        return false;
    }
    // An absolute path that was not found is kept as it is, for the attempt with ".exe" further
    // down.
    if (!a.empty() && a[0] == '/') {
        exe_path = a;
    } else {
        const std::vector<std::string> wd = path_components(w);
        const std::vector<std::string> ap = path_components(a);
        // Each leading ".." takes one component off the end of the working directory. From
        // /home/u/bin, "../tools/kw" has up = 1 and keep = 2, which gives /home/u/tools/kw. A bare
        // name such as "kw" is looked for in the working directory; PATH is not searched.
        size_t up = 0;
        while (up < ap.size() && ap[up] == "..") ++up;
        const size_t keep = wd.size() > up ? wd.size() - up : 0;
        std::string path;
        for (size_t i = 0; i < std::max<size_t>(1, keep) && i < wd.size(); ++i) path += "/" + wd[i];
        for (const std::string& part : ap)
            if (part != "." && part != "..") path += "/" + part;
        exe_path = path;
    }
    if (file_exists(exe_path.c_str())) return true;
    log_debug("exe : %s dosnt exist\n", exe_path.c_str());
    // Second and last attempt, for a program that was started without its ".exe" ending.
    const std::string with_exe = exe_path + ".exe";
    if (file_exists(with_exe.c_str())) {
        log_debug("Appended .exe to [%s] and found exe\n", a.c_str());
        exe_path = with_exe;
        return true;
    }
    log_error("exe : %s dosnt exist\n", with_exe.c_str());
    log_continue("Unable to determine full path to exe from [%s]\n", a.c_str());
    log_continue("      : Either 1) provide full or relative path to exe\n");
    log_continue("      :        2) run from directory which contains exe\n");
    ++error_counter;
    // Leaves no path behind that names a missing program.
    exe_path.clear();
    return false;
}

bool PutPartScript::checkConfigFile(const char* file, const char* which, const char* structure) {
    FILE* stream = file ? std::fopen(file, "r") : nullptr;
    if (!stream) {
        log_error("Failed to open config file %s\n", text_or_null(file));
        ++error_counter;
        return false;
    }
    // Counts matching settings; the file passes with exactly two, one for writeWhichFiles and one
    // for structureOption. The lines may come in either order, and a setting is recognised by its
    // text anywhere in the line.
    int matched = 0;
    std::string line;
    int got;
    while ((got = read_line(stream, line)) != 0) {
        if (got < 0) {
            log_error("Line longer than %zu characters in config file [%s]\n", kMaxLineLength, file);
            ++error_counter;
            // A line that cannot be read whole fails the check, even when both settings were
            // already found.
            matched = 0;
            break;
        }
        if (line.find("writeWhichFiles") != std::string::npos) {
            if (line.find(which) != std::string::npos) {
                ++matched;
                continue;
            }
            log_error("Invalid entry in config file [%s]\n", file);
            log_continue("      : Expected : writeWhichFiles = \"%s\"\n", which);
            log_continue("      : Found    : %s\n", line.c_str());
            log_continue("      : This is not valid with command line option : %s\n", "-writeAssemblyScript");
            ++error_counter;
            break;
        }
        if (line.find("structureOption") != std::string::npos) {
            // Another structure ends the check without a message or a counted error, because
            // callers try one structure after the other. A wrong writeWhichFiles value, in
            // contrast, is reported and counted above.
            if (line.find(structure) == std::string::npos) break;
            ++matched;
        }
    }
    std::fclose(stream);
    return matched == 2;
}

bool PutPartScript::setupPartConfig(const char* assembly_config, const char* part_config) {
    bool ok = false;
    part_config_path.clear();
    if (part_config) {
        if (file_exists(part_config)) {
            part_config_path = part_config;
            ok = true;
        } else {
            // Only a warning: part_config_path stays empty, so a part configuration is derived
            // from the assembly configuration below if there is one.
            log_warn("part config file provided [%s] does not exist, ignored\n", part_config);
            ++warning_counter;
        }
    }
    if (assembly_config) {
        // Determined even when a part configuration was given, since setOutputDirectory needs
        // per_part in both cases.
        per_part = checkConfigFile(assembly_config, "ASSEMBLY_ONLY", "PER_PART") ? 1 : 0;
        log_debug("PER_PART set in config file %d\n", per_part);
        if (part_config_path.empty()) {
            if (!file_exists(assembly_config)) {
                log_error("assembly config file [%s] does not exist !\n", assembly_config);
            } else if (checkConfigFile(assembly_config, "ASSEMBLY_ONLY", "FULL_SHATTER") || per_part) {
                // Reached only for an ASSEMBLY_ONLY configuration with FULL_SHATTER or PER_PART;
                // with another one ok stays false and the set-up fails.
                char* temp = find_temp_dir();
                if (!temp || !*temp) {
                    log_error("unable find suitable temp dir\n");
                    log_continue("      : check KW_TEMP_DIR   env\n");
                    log_continue("      : check KWC_TEMP_DIR  env\n");
                    log_continue("      : check TEMP          env\n");
                    log_continue("      : check TMP           env\n");
                } else {
                    std::string dir = temp;
                    if (!dir.empty() && dir.back() != '/') dir += '/';
                    // A name of this process's own, so that runs at the same
                    // time never write each other's file.
                    part_config_path =
                        dir + std::to_string(static_cast<long>(getpid())) + "_" + KW_PART_CONFIG_FILE_NAME;
                    ok = writePartConfig(assembly_config);
                }
                // The string belongs to this function, which has copied it into dir by now. The
                // call also covers the failed lookup, as free accepts null.
                std::free(temp);
            }
        }
    }
    if (ok) {
        log_debug("Using part config file [%s]\n", part_config_path.c_str());
    } else {
        // One error for the step as a whole, on top of those its checks counted. Having neither
        // configuration also ends here.
        ++error_counter;
    }
    return ok;
}

int copy_part_config(const char* assembly_config, const char* part_config) {
    // Read once, at the first call; a later change of the environment has no effect on this
    // process.
    static const bool large_assembly_per_part = std::getenv("KW_JT_LARGE_ASSY_PP") != nullptr;
    if (!assembly_config || !part_config) return 0;
    FILE* in = std::fopen(assembly_config, "r");
    if (!in) {
        log_error("Failed to open assembly config file %s\n", assembly_config);
        ++error_counter;
        return 0;
    }
    // Created exclusively: a file or link that appeared at the path since it
    // was removed is not written through.
    const int fd = open(part_config, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        // A descriptor that fdopen did not take over has to be closed by hand. Once out exists,
        // fclose(out) closes the descriptor with it.
        if (fd >= 0) close(fd);
        std::fclose(in);
        log_error("Failed to open part config file %s\n", part_config);
        ++error_counter;
        return 0;
    }
    std::string line;
    int got;
    bool whole = true;
    while ((got = read_line(in, line)) != 0) {
        if (got < 0) {
            log_error("Line longer than %zu characters in config file [%s]\n", kMaxLineLength, assembly_config);
            ++error_counter;
            whole = false;
            break;
        }
        // Three settings are replaced and other lines are copied as they are. The part runs must
        // write ALL files, the structure becomes the per-part kind checked for in initialise, and
        // writeAssemblyScript is commented out so that a part run is not told to write a script
        // itself.
        if (line.find("writeWhichFiles") != std::string::npos)
            std::fputs("\twriteWhichFiles = \"ALL\"\n", out);
        else if (line.find("structureOption") != std::string::npos)
            std::fputs(large_assembly_per_part ? "\tstructureOption = \"PER_PART\"\n"
                                               : "\tstructureOption = \"FULL_SHATTER\"\n",
                       out);
        else if (line.find("writeAssemblyScript") != std::string::npos)
            std::fputs("# writeAssemblyScript = \n", out);
        else {
            // Written by length and not as a C string, so a zero byte does not cut the line short.
            // A last line without a line end gains one.
            std::fwrite(line.data(), 1, line.size(), out);
            std::fputc('\n', out);
        }
    }
    std::fclose(in);
    // Buffered text may reach the disk only at the close, so its result tells whether the file was
    // written.
    const bool written = std::fclose(out) == 0;
    if (!whole || !written) {
        // A cut-off configuration must not remain, or part runs could start with settings missing.
        std::remove(part_config);
        return 0;
    }
    return file_exists(part_config) ? 1 : 0;
}

bool PutPartScript::writePartConfig(const char* assembly_config) {
    // Deletes only at a path that holds the generated file name. The deletion has to come first,
    // because copy_part_config refuses to open a path that exists. lstat and remove act on a link
    // itself and not on its target.
    if (part_config_path.find(KW_PART_CONFIG_FILE_NAME) != std::string::npos) {
        struct stat st;
        if (lstat(part_config_path.c_str(), &st) == 0 && std::remove(part_config_path.c_str()) == 0)
            log_debug("deleted [%s]\n", part_config_path.c_str());
    }
    return copy_part_config(assembly_config, part_config_path.c_str()) == 1;
}

void PutPartScript::setOutputDirectory(const char* output, const char* config_path) {
    // Without an output name output_directory keeps its value; while that is empty, outputJtPath
    // refuses to build a path.
    if (!output) return;
    const PathParts parts = split_path_parts(output);
    std::string directory = parts.has_directory ? parts.directory : std::string();
    if (parts.has_directory && directory.empty()) directory = "/";   // "/name": the root directory
    // An output name without a directory, such as "car", takes the directory from the
    // configuration, but only an existing one; failing that, the current directory is used.
    if (directory.empty() && config_path && *config_path) {
        StringList values;
        read_config_values(config_path, "EAITranslator", "outputdirectory", &values);
        const char* first = values.count > 0 ? values.get(0) : nullptr;
        if (first && *first && is_directory(first)) directory = first;
    }
    // A flat output puts the parts straight into the directory. With "-o /out/car" the result is
    // /out when flat and /out/car when per_part is set and neither plmxml_only nor write_stepbom
    // is.
    const bool flat = run_options.plmxml_only || run_options.write_stepbom || !per_part;
    const bool given = !directory.empty();
    if (!given) directory = ".";
    // The length test keeps the root directory "/" from becoming empty.
    if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    output_directory = flat ? directory : directory + "/" + parts.base;
    if (given)
        log_debug("Output dir set to : %s\n", output_directory.c_str());
    else
        log_info("Default output dir to current working directory : %s\n", output_directory.c_str());
    if (!is_directory(output_directory.c_str())) make_directory(output_directory.c_str());
}

bool PutPartScript::openScript(const char* path) {
    if (!path || !*path) {
        log_error("Failed to open new script file [%s]\n", "NULL");
        ++error_counter;
        return false;
    }
    // The script grows under a temporary name and gets its final one in postProcessScript: a
    // request for "out/run.sh" writes "out/run.tmp" first.
    script_path = replaceExtension(path, "tmp");
    if (string_ends_with(script_path.c_str(), "tmp", 1) && std::remove(script_path.c_str()) == 0)
        log_debug("deleted [%s]\n", script_path.c_str());
    script = std::fopen(script_path.c_str(), "w");
    if (!script) {
        log_error("Failed to open new script file [%s]\n", script_path.c_str());
        ++error_counter;
        return false;
    }
    writeHeader();
    log_debug("Opened new script file [%s]\n", script_path.c_str());
    return true;
}

void PutPartScript::writeHeader() {
    const std::time_t now = std::time(nullptr);
    // The text carries its own line end, as the format below puts "# " right behind it. The
    // default keeps that so when the local time cannot be had.
    char when[64] = "\n";
    if (const std::tm* local = std::localtime(&now)) std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", local);
    std::fprintf(script, "%s\n# \n# Automatically Generated Assembly Writer Script\n# \n# Created On : %s# \n%s\n",
                 kRuleLine, when, kRuleLine);
    std::fputs("echo Started Running Borvane Assembly Writer Script ...\n", script);
    std::fputs("set +x\n", script);
    // Stands in for the number of entries, which is not known yet. postProcessScript looks for
    // exactly this line, so the two texts must be changed together.
    std::fputs("BORVANE_SUM_PARTS=1\n", script);
    // Starts at 1 because each entry prints the counter before it raises it.
    std::fputs("PART_COUNT=1\n", script);
    std::fputs("\n", script);
}

// ---- Part entries ------------------------------------------------------------

std::string PutPartScript::findNodeSourceFile(gco_data* slots, int detail_id) {
    if (!slots || detail_id < 0) return std::string();
    const gco_attribute_list* list = slots[detail_id].attributes;
    if (!list || !list->attributes) return std::string();
    std::string tag;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& row = list->attributes[i];
        const bool text = row.value_type == 't' && row.num_values > 0 && row.values && row.values[0].t;
        // The first of these two rows decides at once, whatever follows it. If it holds no text, a
        // TAG seen earlier takes its place; without such a row the first TAG with text is the
        // answer. Rows TAG "a.model" and MPARTNAME "b.model" give "b.model".
        if (std::strcmp(row.name, "MPARTNAME") == 0 || std::strcmp(row.name, "REFASSYNAME") == 0)
            return text ? std::string(row.values[0].t) : tag;
        if (text && tag.empty() && std::strcmp(row.name, "TAG") == 0) tag = row.values[0].t;
    }
    return tag;
}

void PutPartScript::addNodeToScript(gco_data* slots, int detail_id, const char* node_name) {
    const std::string file = findNodeSourceFile(slots, detail_id);
    if (file.empty()) {
        log_error("Failed to find source file for node [%s]\n", text_or_null(node_name));
        ++error_counter;
        return;
    }
    addPartToScript(file.c_str(), node_name);
}

// Returns 1 only when an entry was written. 0 means either a counted error or a mirrored or scaled
// node that was put off to completeScript, which is no error, so callers cannot take 0 for a
// failure.
int PutPartScript::addPartToScript(const char* source_file, const char* node_name) {
    if (state != initialisedOK) {
        reportState();
        ++error_counter;
        return 0;
    }
    if (!script) {
        log_error("addPartToScript, PutPartScript, no open script file\n");
        ++error_counter;
        return 0;
    }
    if (!source_file) {
        log_error("addPartToScript, passed a NULL part name \n");
        ++error_counter;
        return 0;
    }
    // completeScript hands the copies in again with writing_aliases set. Without that test they
    // would be put off a second time and never be written.
    if (file_exists(source_file) && node_name && !writing_aliases && is_mirror_scale_copy(source_file, node_name)) {
        // A copy made by the mirror and scale pass: its part is the base
        // detail's file under the copy's name (an alias entry), also when
        // the base detail itself is placed nowhere.
        const std::string base(node_name, static_cast<size_t>(mirror_scale_marker(node_name) - node_name));
        if (!base.empty()) {
            // Records the file under the base name, which is the key completeScript looks up for
            // the alias.
            partFiles.addToHash(base.c_str(), source_file);
            addAlias(base, node_name);
        }
        return 0;
    }
    if (file_exists(source_file)) {
        const std::string node = node_name ? node_name : "";
        // 0 means that the JT file is up to date. The expected path is asked for straight after
        // this check, so that it belongs to this part and not to another.
        const int update = jtPartUpdateRequired(source_file, output_directory.c_str(), node.c_str());
        std::string jt_path;
        if (update == 0) {
            const char* expected = last_expected_jt_path();
            if (expected) jt_path = expected;
        }
        // Lets aliases find this part later, also those added before it.
        if (node_name) partFiles.addToHash(node_name, source_file);
        writePartEntry(source_file, node_name, jt_path.empty() ? nullptr : jt_path.c_str(), update);
        return 1;
    }
    // A marked node whose file does not exist borrows its base's file: "arm-scale2" waits under
    // "arm". The base may be added later, since the lookup happens only in completeScript.
    if (const char* marker = mirror_scale_marker(node_name)) {
        const std::string base(node_name, static_cast<size_t>(marker - node_name));
        if (!base.empty()) addAlias(base, node_name);
        return 0;
    }
    log_error("addPartToScript, passed non existing part [%s]\n", source_file);
    ++error_counter;
    return 0;
}

void PutPartScript::addAlias(const std::string& base, const char* full_name) {
    // A node placed several times gets one entry. completeScript relies on this as well: a pair
    // handed in again while it walks the list is not appended, so its references into the list
    // stay valid.
    for (const auto& alias : aliases)
        if (alias.first == base && alias.second == full_name) return;
    aliases.emplace_back(base, full_name);
    log_debug("Alias Map adding [%s] - [%s]\n", base.c_str(), full_name);
}

bool PutPartScript::outputJtPath(const char* node, std::string& path) const {
    // Cleared first, so a failed call never leaves an earlier path in place.
    path.clear();
    if (output_directory.empty()) {
        log_error("no output path !\n");
        return false;
    }
    if (!node || !*node) {
        log_error("no part name !\n");
        return false;
    }
    if (has_parent_component(node)) {
        // A node name must not lead the part run out of the output directory.
        log_error("part name [%s] holds a '..' component !\n", node);
        return false;
    }
    path = output_directory + "/" + node + ".jt";
    return true;
}

void PutPartScript::writePartEntry(const char* file, const char* node, const char* jt_path, int update) {
    // Counts up-to-date entries too, because their script text also raises PART_COUNT; otherwise
    // the "n of total" lines would not add up.
    ++part_count;
    const std::string f = file;
    const char* unit = unit_word_for(f);
    if (unit) log_info("Part %s will be scaled in script into %s\n", file, unit);
    // An up-to-date part whose JT path is unknown is translated again, as there is no file to
    // name.
    const bool up_to_date = update == 0 && jt_path;

    std::string out;
    out += std::string(kRuleLine) + "\n# " + one_line(f) + "\n";
    if (up_to_date) out += "# \n# Up To Date Output JT File Exists [" + one_line(jt_path) + "]\n# \n";
    out += std::string(kRuleLine) + "\n";
    out += "echo Translation ${PART_COUNT} of ${BORVANE_SUM_PARTS}\n";
    out += "PART_COUNT=$((${PART_COUNT}+1))\n\n";

    std::string command;
    if (up_to_date) {
        out += "echo " + sh_quote("No Translation Required - Existing JT File : [" + one_line(jt_path) + "]") +
               "\n\n";
        // Turns the command into a shell comment: the script shows what would have run but skips
        // it.
        command = "# OMIT : ";
    }
    command += sh_quote(exe_override.empty() ? exe_path : exe_override) + " " + sh_quote(f) + " -o ";
    std::string jt;
    const bool named = outputJtPath(node, jt);
    if (named) {
        command += sh_quote(jt);
    } else {
        // The entry is still written, with the input file's path as the output name, and the error
        // is counted. Such an entry gets no progress_file, as there is no name to build one from.
        log_error("Failed to generate output file name from [%s]\n", file);
        log_continue("      : will use input part name\n");
        ++error_counter;
        command += sh_quote(f);
    }
    command += " ";
    for (const std::string& argument : pass_through) command += sh_quote(argument) + " ";
    command += " -z " + sh_quote(part_config_path);
    if (unit) command += std::string(" -outputunits ") + unit + " ";
    if (run_options.expand_node_names) command += " fdn ";
    if (named) {
        // For node "arm" this is arm.log in the log directory when one was given, else arm.jt.log
        // beside the output. node cannot be null here, since outputJtPath accepted it.
        const std::string log =
            !log_directory.empty() ? log_directory + "/" + node + ".log" : jt + ".log";
        command += " progress_file " + sh_quote(log);
    }
    // An omitted command is a comment: it must stay on one line.
    out += (up_to_date ? one_line(command) : command) + "\n\n";
    std::fputs(out.c_str(), script);
}

void apply_mirror_scale_fix(gco_block* block, int detail_id, float elements[16], const char* node_name) {
    PutPartScript* script = PutPartScript::instance(0);
    // Acts only while a script is being built, as it is the script's alias entries that rely on
    // the transform for the mirror and scale.
    if (!elements || !node_name || !script || !script->isInitialisedOK() || script->isScaleMirrorDisabled()) return;
    const char* mirrored = std::strstr(node_name, "-mirrored");
    const char* scaled = std::strstr(node_name, "-scale");
    if (!mirrored && !scaled) return;
    if (block && block->gco_data && detail_id >= 0 && detail_id < block->num_ents) {
        const std::string source = PutPartScript::findNodeSourceFile(block->gco_data, detail_id);
        // A node with an existing file whose own name carries the marker is left alone: its part
        // is translated from that file and not from a base. A missing file or a copy goes on to
        // the fix.
        if (!source.empty() && file_exists(source.c_str()) && !is_mirror_scale_copy(source, node_name)) return;
    }
    log_debug("Mirror & Scale  fix applied to leaf node [%s]\n", node_name);
    // The first three diagonal elements of the 4x4 matrix, at the same places in row and column
    // order. The other elements are not touched.
    const int diagonal[3] = {0, 5, 10};
    if (mirrored)
        for (int i : diagonal) elements[i] = static_cast<float>(-1.0 * static_cast<double>(elements[i]));
    // The factor is the text behind the six characters of "-scale".
    if (scaled && scaled[6] != '\0') {
        // atof stops at the first character that is not part of a number, so "arm-scale2-mirrored"
        // gives 2, and a diagonal element of 1 becomes -1 and then -2. Text that is no number
        // gives 0, which is skipped below because it would flatten the part.
        const double factor = std::atof(scaled + 6);
        if (factor != 0.0 && std::isfinite(factor))
            for (int i : diagonal) elements[i] = static_cast<float>(static_cast<double>(elements[i]) * factor);
    }
}

// ---- Completion, post-processing and the run -----------------------------------

int PutPartScript::completeScript() {
    if (state != initialisedOK) {
        log_error("completeScript, PutPartScript, not initailised\n");
        ++error_counter;
        return 0;
    }
    if (!script) {
        log_error("completeScript, PutPartScript, no open script file\n");
        ++error_counter;
        return 0;
    }
    if (!aliases.empty() && partFiles.getCount() > 0) {
        std::fprintf(script, "%s\n# Adding Scale and Mirrored Items.\n%s\n", kRuleLine, kRuleLine);
        // Makes addPartToScript write the copies now instead of putting them off again.
        writing_aliases = true;
        for (size_t i = 0; i < aliases.size(); ++i) {
            const std::string& key = aliases[i].first;
            const std::string& full = aliases[i].second;
            const char* file = partFiles.getValue(key.c_str());
            // The base was never recorded with a file, so its copy gets no entry; only the debug
            // log tells of it.
            if (!file) {
                log_debug("Unable to lookup file name for index [%d] [%s]\n", static_cast<int>(i), full.c_str());
                continue;
            }
            log_debug("Detail name [%s] aliased to [%s] to select part [%s]\n", full.c_str(), key.c_str(), file);
            // Copied because addPartToScript adds to partFiles, the table this pointer came from.
            const std::string file_copy = file;
            addPartToScript(file_copy.c_str(), full.c_str());
        }
        writing_aliases = false;
    }
    std::fputs("echo Finished Running Borvane Assembly Writer Script ...\n", script);
    std::fprintf(script, "%s\n# \n# End Of Automatically Generated Assembly Writer Script\n# \n%s\nexit 1\n", kRuleLine,
                 kRuleLine);
    // From here on addPartToScript refuses further parts, and runScript becomes possible.
    state = completedScript;
    std::fclose(script);
    script = nullptr;
    return 1;
}

void PutPartScript::postProcessScript() {
    const std::string final_path = replaceExtension(script_path, "sh");
    FILE* in = std::fopen(script_path.c_str(), "r");
    if (!in) return;
    FILE* out = std::fopen(final_path.c_str(), "w");
    if (!out) {
        std::fclose(in);
        return;
    }
    // Whole lines are copied, however long; the count goes into the header's
    // line only (a quoted name that spans lines cannot take its place, as
    // the header comes first).
    std::string line;
    bool counted = false;
    int c;
    bool ok = true;
    auto flush_line = [&](bool with_end) {
        // Only a line that equals the placeholder, and only the first such line, is replaced:
        // after 12 entries it reads BORVANE_SUM_PARTS=12.
        if (!counted && line == "BORVANE_SUM_PARTS=1") {
            line = "BORVANE_SUM_PARTS=" + std::to_string(part_count);
            counted = true;
        }
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) ok = false;
        if (with_end && std::fputc('\n', out) == EOF) ok = false;
        line.clear();
    };
    while ((c = std::fgetc(in)) != EOF) {
        if (c == '\n')
            flush_line(true);
        else
            line.push_back(static_cast<char>(c));
    }
    // Text after the last line end is copied without adding one.
    if (!line.empty()) flush_line(false);
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        // An incomplete copy is removed; the temporary script stays, and script_path goes on
        // naming it.
        std::remove(final_path.c_str());
        return;
    }
    // The temporary script goes only after the copy was written and closed without an error, so
    // one whole script exists throughout.
    std::remove(script_path.c_str());
    script_path = final_path;
}

void PutPartScript::runScript() {
    if (state != completedScript || script_path.empty()) return;
    log_info("Running [%s] ...\n", script_path.c_str());
    // The path is an argument of its own for the shell, so it needs no quoting, and the file needs
    // no execute permission.
    const char* argv[] = {"/bin/sh", script_path.c_str(), nullptr};
    run_process_wait(argv);
    // Records that the script was run, not how it ended; a second call then returns at the state
    // test.
    state = executedScript;
}

void PutPartScript::finishScript() {
    // The order matters: completeScript closes the file that postProcessScript reads, and sets the
    // state that runScript asks for. As the state has moved on by then, calling this again does
    // nothing.
    if (state != initialisedOK) return;
    completeScript();
    postProcessScript();
    if (auto_run) runScript();
}
