// Reuse of up-to-date part files and library parts (see the header).
//
// Sections: loading; naming; deciding one part; restoring.
#include "jt/reuse_parts.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/containers/block_list.h"
#include "base/containers/string_list.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "jt/name_sanitizer.h"
#include "platform/jtk/jtk_string.h"

ReuseOutput reuse_output;

namespace {

const char* const kBackupName = "BORVANE_BACKUP_JT";

const char* or_null(const char* text) { return text ? text : "NULL"; }

// Text after the last '/' or '\' of path; empty when there is none or nothing follows.
std::string base_name_of(const char* path) {
    const char* base = path ? path_base_name(path) : nullptr;
    return base ? base : "";
}

// Local time of "day-month-year" and "hour-minute-second" with daylight
// saving off; numbers not given count as 0.
time_t cut_off_time(const char* date, const char* time_of_day) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(date, "%d-%d-%d", &day, &month, &year);
    if (time_of_day) std::sscanf(time_of_day, "%d-%d-%d", &hour, &minute, &second);
    struct tm fields = {};
    fields.tm_mday = day;
    fields.tm_mon = month - 1;
    fields.tm_year = year - 1900;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = 0;
    time_t t = mktime(&fields);
    return t == static_cast<time_t>(-1) ? 0 : t;
}

}  // namespace

// ---- Loading -------------------------------------------------------------------

ReuseParts* ReuseParts::instance() {
    static ReuseParts* object = nullptr;
    if (!object) object = new ReuseParts;
    return object;
}

ReuseParts::ReuseParts() { load(); }

ReuseParts::~ReuseParts() = default;

void ReuseParts::load() {
    JtkString chars;
    JtkSanitizeString::GetCharactersToBeSanitized(chars);
    invalid_chars = chars.str();
    if (!chars.isUTF8Encoded()) log_info("Reuse Parts - Sanitize string is NOT UTF8 encoded \n");
    if (!invalid_chars.empty())
        log_info("Reuse Parts - Sanitize Strings : \n\n");
    else
        log_warn("Reuse Parts - JT Filename Sanitize, no invalid chars defined\n");

    bool have_date = run_options.reuse_date != nullptr;
    if (have_date) cut_off = cut_off_time(run_options.reuse_date, run_options.reuse_time);

    char* backup = make_work_directory(kBackupName);
    if (backup) {
        backup_dir = backup;
        std::free(backup);
    }

    const std::string& part_dir = reuse_output.part_directory;
    const std::string& out_dir = reuse_output.directory;
    if (!part_dir.empty() && is_directory(part_dir.c_str())) {
        target_dir = part_dir;
        log_info("Reuse Part - Target Dir Set To %s (from output PP Dir)\n", target_dir.c_str());
        active = 1;
    } else if (!out_dir.empty() && is_directory(out_dir.c_str())) {
        target_dir = out_dir;
        log_info("Reuse Part - Target Dir Set To %s (from output Dir)\n", target_dir.c_str());
        active = 1;
    } else {
        log_warn("Reuse Parts - request, no existing JT output\n");
        have_date = false;
        cut_off = 0;
    }
    if (have_date) log_warn("Reuse Parts - initialised okay\n");

    const char* library_file = run_options.library_parts;
    if (library_file) {
        const std::string& dir = reuse_output.per_part ? part_dir : out_dir;
        if (!dir.empty()) target_dir = dir;
        log_info("Using Library Part file %s\n", library_file);
        if (file_exists(library_file)) {
            BlockStringList lines;
            int count = read_file_lines(library_file, &lines);
            for (int i = 0; i < count; ++i) {
                const char* line = lines.get(static_cast<uint32_t>(i));
                if (!line) continue;
                std::string entry = line;
                strip_control_chars(&entry[0]);
                entry.resize(std::strlen(entry.c_str()));
                if (!entry.empty()) library.push_back(entry);
            }
        }
        active = 1;
    }
}

// ---- Naming --------------------------------------------------------------------

std::string ReuseParts::expectedJtPath(const char* name, int per_part, int sanitize_name) const {
    const std::string& dir = per_part ? reuse_output.part_directory : reuse_output.directory;
    if (dir.empty() || !name) return "";
    std::string file = name;
    if (sanitize_name) sanitize(file);
    return dir + "/" + file + ".jt";
}

std::string ReuseParts::backupPath(const char* jt_path, const char* library_path) const {
    if (!jt_path || backup_dir.empty()) return "";
    std::string base = base_name_of(library_path ? library_path : jt_path);
    if (base.empty()) return "";
    std::string path = backup_dir + "/" + base;
    log_info("Create backup file %s\n", path.c_str());
    return path;
}

void ReuseParts::sanitize(std::string& name) const {
    if (!active || name.empty()) return;
    JtkString text(name);
    if (JtkSanitizeString::GetSanitizedFileName(text)) {
        name = text.str();
        if (!text.isUTF8Encoded()) log_info("Sanitized file name is NOT UTF8 encoded \n");
    }
}

void ReuseParts::setTargetDir(const char* directory) {
    target_dir = directory ? directory : "";
    log_info("Reuse parts - set Target Dir - \n\t%s\n", target_dir.c_str());
}

// ---- Deciding one part ---------------------------------------------------------

int ReuseParts::checkPart(const char* source_file, const char* node_name) {
    int reuse = 0;
    bool selected = false;
    log_info("Reuse Parts - or Library Parts \n\t i/p %s \n\t o/p %s\n", or_null(source_file), or_null(node_name));

    time_t source_time = 0;
    if (source_file) {
        if (file_exists(source_file))
            source_time = file_modification_time(source_file);
        else
            log_info("Reuse Parts - input file doesnt exist : %s\n", source_file);
    }

    // The first candidate that names an existing file, else the last one.
    std::string jt;
    const int candidates[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& c : candidates) {
        jt = expectedJtPath(node_name, c[0], c[1]);
        if (!jt.empty() && file_exists(jt.c_str())) break;
    }
    bool jt_exists = !jt.empty() && file_exists(jt.c_str());

    if (jt_exists) {
        if (run_options.reuse_parts) {
            log_info("Reuse Parts - Existing JT \n\t o/p %s\n", jt.c_str());
            time_t jt_time = file_modification_time(jt.c_str());
            if (jt_time == 0) {
                log_info("Reuse Parts - output file doesnt exist : %s\n", jt.c_str());
            } else if (cut_off == 0) {
                // Strictly earlier: a source as new as its JT file is translated again.
                if (source_time > 0 && source_time < jt_time) {
                    reuse = 1;
                    log_info("Reuse Parts - JT file newer than input : %s\n", jt.c_str());
                }
            } else if (cut_off < jt_time) {
                reuse = 1;
                log_info("Reuse Parts - JT file before date/time : %s\n", jt.c_str());
            }
        }
        if (reuse) {
            std::string backup = backupPath(jt.c_str(), nullptr);
            if (backup.empty()) {
                log_info("Reuse Parts - backup file not created\n");
            } else if (!move_file_by_shell(jt.c_str(), backup.c_str())) {
                // The file stays where the export would overwrite it with a
                // part without geometry: translate the part instead.
                log_error("Reuse Parts - unable to move %s to the backup directory, the part is translated again\n",
                          jt.c_str());
                reuse = 0;
            }
        } else {
            log_info("Reuse Parts - regenerate JT part %s\n", jt.c_str());
        }
    }

    if (run_options.library_parts) {
        log_info("Search Library file %s\n", run_options.library_parts);
        if (!jt_exists) jt = expectedJtPath(node_name, reuse_output.per_part, reuse_output.sanitize);
        log_info("Library parts - Expected JT \n\t o/p %s\n", jt.empty() ? "NULL" : jt.c_str());
        if (library.empty()) {
            log_info("Issue reading Library Part File - no data read\n");
        } else {
            size_t start = 0;
            int instanced = -1;
            if (run_options.lib_instances && source_file) {
                for (size_t i = 0; i < instanced_inputs.size(); ++i)
                    if (instanced_inputs[i] == source_file) instanced = static_cast<int>(i);
                if (instanced >= 0) {
                    start = static_cast<size_t>(instanced_positions[static_cast<size_t>(instanced)]) + 2;
                    log_info("Lookup Instanced Input Name start index [%d]\n", static_cast<int>(start));
                }
            }
            std::string library_path;
            for (size_t p = start; p < library.size(); p += 2) {
                log_info("\tInput File Key %s\n", library[p].c_str());
                if (!string_contains(source_file, library[p].c_str()) || p + 1 >= library.size()) continue;
                const std::string& candidate = library[p + 1];
                if (!file_exists(candidate.c_str())) {
                    log_info("\t\tUse Library Parts - %s NOT FOUND\n", candidate.c_str());
                    continue;
                }
                log_info("\t\tUse Library Parts - %s SELECTED\n", candidate.c_str());
                selected = true;
                library_path = candidate;
                if (run_options.lib_instances) {
                    log_info("Lookup Instanced Input Name [%s]\n", source_file);
                    if (instanced < 0) {
                        instanced_inputs.push_back(source_file);
                        instanced_positions.push_back(static_cast<int32_t>(p));
                        log_info("Store Instanced Input Name [%s]\n", source_file);
                    } else {
                        instanced_positions[static_cast<size_t>(instanced)] = static_cast<int32_t>(p);
                    }
                }
                break;
            }
            if (selected) {
                std::string backup = backupPath(jt.empty() ? nullptr : jt.c_str(),
                                                library_path.c_str());
                if (!backup.empty() && !copy_file_by_shell(library_path.c_str(), backup.c_str())) {
                    log_error("Library parts - unable to copy %s to the backup directory, the part is translated\n",
                              library_path.c_str());
                    return reuse;
                }
                return 1;
            }
        }
    }
    return reuse;
}

// ---- Restoring -----------------------------------------------------------------

int ReuseParts::restoreBackups() {
    if (backup_dir.empty() || target_dir.empty()) return 0;
    log_info("Restoring Reused Parts - Please Wait ....\n");
    screen_print("Restoring Reused Parts - Please Wait ....\n");
    StringList entries;
    list_directory(backup_dir.c_str(), &entries);
    int restored = 0;
    int failed = 0;
    for (uint32_t i = 0; i < entries.count; ++i) {
        const char* name = entries.get(i);
        if (!name || !string_ends_with(name, ".jt", 0)) continue;
        std::string from = backup_dir + "/" + name;
        std::string to = target_dir + "/" + name;
        log_info("move backup file \n\tfrom : %s\n\tto   : %s\n", from.c_str(), to.c_str());
        // Into the target directory under a hidden name first, then renamed
        // there: the final name only ever names a whole file.
        std::string staging = target_dir + "/." + name + "." + std::to_string(getpid()) + ".restoring";
        bool moved = move_file_by_shell(from.c_str(), staging.c_str()) != 0;
        if (moved && std::rename(staging.c_str(), to.c_str()) != 0) {
            move_file_by_shell(staging.c_str(), from.c_str());
            moved = false;
        }
        if (!moved) {
            log_error_progress_only("Reuse Parts - unable to restore backup file %s to %s\n", from.c_str(), to.c_str());
            screen_error("ERROR : Reuse Parts - unable to restore backup file %s to %s\n", from.c_str(), to.c_str());
            ++failed;
            continue;
        }
        ++restored;
    }
    log_info("Restoring Reused Parts - Complete [%d] parts reused\n", restored);
    screen_print("Restoring Reused Parts - Complete [%d] parts reused\n", restored);
    if (failed) {
        // What could not be restored stays where it is, for the user to recover.
        log_error_progress_only("Reuse Parts - [%d] reused parts left in backup directory %s\n", failed, backup_dir.c_str());
        screen_error("ERROR : Reuse Parts - [%d] reused parts left in backup directory %s\n", failed,
                     backup_dir.c_str());
        write_status = write_status < 0 ? write_status : write_status + 1;
    } else {
        remove_directory_by_shell(backup_dir.c_str());
    }
    backup_dir.clear();
    return restored;
}
