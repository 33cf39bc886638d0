// JT file-name sanitising and the update check of changed parts (see the header).
#include "jt/name_sanitizer.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "platform/jtk/jtk_string.h"

namespace {

// First 24 characters of the local time of t in asctime form, or fallback.
std::string date_text(time_t t, const char* fallback) {
    // 0 is what file_modification_time returns for a file it cannot examine, so it stands for "no
    // date" and not for the start of 1970.
    if (t == 0) return fallback;
    struct tm local;
    if (!localtime_r(&t, &local)) return fallback;
    char buffer[64];
    if (!asctime_r(&local, buffer)) return fallback;
    // asctime_r ends its text with a newline as the 25th character; cutting at 24 keeps it out of
    // the log line.
    return std::string(buffer).substr(0, 24);
}

}  // namespace

time_t file_modification_time(const char* path) {
    struct stat info;
    if (!path || stat(path, &info) != 0) return 0;
    return info.st_mtime;
}

// The flag counts only while no object exists. The object is never deleted, so a pointer returned
// here stays good until the process ends.
NameSanitizer* NameSanitizer::instance(int create) {
    static NameSanitizer* object = nullptr;
    if (!object && create) object = new NameSanitizer;
    return object;
}

int NameSanitizer::init(int sanitize_flag) {
    sanitize_on = sanitize_flag;
    // The two branches reach ready differently: switched off, there is nothing to wait for;
    // switched on, the toolkit must name at least one invalid character.
    if (sanitize_on) {
        JtkString chars;
        JtkSanitizeString::GetCharactersToBeSanitized(chars);
        invalid_chars = chars.str();
        if (!chars.isUTF8Encoded()) log_info("Sanitize string is NOT UTF8 encoded \n");
        if (!invalid_chars.empty()) {
            log_info("Sanitize String : %s\n\n", invalid_chars.c_str());
            ready = 1;
        } else {
            log_warn("JT Filename Sanitize, no invalid chars defined\n");
        }
    } else {
        log_info("File Sanitize Disabled\n");
        ready = 1;
    }
    // While not ready, sanitize leaves names alone and updateRequired answers 1, so every part is
    // written.
    if (!ready) log_warn("updateChangedPartsOnly request, limited to JT API behaviour\n");
    return ready;
}

void NameSanitizer::sanitize(std::string& name) const {
    if (!ready || !sanitize_on || name.empty()) return;
    JtkString text(name);
    // The name is replaced only when the toolkit reports success; otherwise the caller keeps its
    // text unchanged.
    if (JtkSanitizeString::GetSanitizedFileName(text)) {
        name = text.str();
        if (!text.isUTF8Encoded()) log_info("Sanitized file name is NOT UTF8 encoded \n");
    }
}

bool NameSanitizer::expectedJtPath(const char* directory, const char* node_name) {
    last_expected.clear();
    std::string name = node_name ? node_name : "";
    // Sanitising comes before the extension, so the ending is judged on the final name. With
    // directory "/out", a node "wheel" that needs no change gives "/out/wheel.jt".
    sanitize(name);
    ensure_jt_extension(name);
    last_expected = std::string(directory ? directory : "") + "/" + name;
    return !last_expected.empty();
}

int NameSanitizer::updateRequired(const char* source_file, const char* directory, const char* node_name) {
    // This early answer leaves last_expected as the previous check built it.
    if (!update_check_on || !ready) return 1;
    const time_t source_time = file_modification_time(source_file);
    expectedJtPath(directory, node_name);
    // Points into last_expected, so it is good only until the next expectedJtPath call.
    const char* jt_path = last_expected.c_str();
    // 0 means unknown, and an unknown time on either side leads to 1. With a JT file time of 1000,
    // a source time of 999 gives 0, and 1000 or 1001 gives 1.
    time_t jt_time = 0;
    if (!file_exists(jt_path)) {
        log_info("updateRequired, [%s] (no existing file)\n", jt_path);
    } else {
        jt_time = file_modification_time(jt_path);
    }
    // Strictly earlier: a source as new as its JT file is translated again.
    if (source_time != 0 && jt_time != 0 && source_time < jt_time) {
        if (run_options.verbose) {
            log_info("Update Change Parts Only [%s] not re-written :\n", jt_path);
            log_info("     : Source file dated [%s]\n", date_text(source_time, "NO DATE FOR I/P FILE").c_str());
            log_info("     : JT     file dated [%s]\n", date_text(jt_time, "NO DATE FOR O/P FILE").c_str());
        }
        return 0;
    }
    return 1;
}

int sanitize_name(std::string& name) {
    NameSanitizer* sanitizer = NameSanitizer::instance(0);
    if (!sanitizer) return 0;
    // Works on a copy so that the old text is still there for the comparison and the log line.
    std::string sanitized = name;
    sanitizer->sanitize(sanitized);
    if (sanitized == name) return 0;
    log_debug("Name sanitized from [%s] to [%s]\n", name.c_str(), sanitized.c_str());
    name = sanitized;
    return 1;
}

int sanitize_name(char* buffer) {
    if (!buffer || !NameSanitizer::instance(0)) return 0;
    std::string name = buffer;
    NameSanitizer::instance(0)->sanitize(name);
    // The caller's buffer holds the old name plus 9 characters; a longer
    // result would overrun it and is not taken.
    if (name == buffer || name.size() > std::strlen(buffer) + 9) return 0;
    log_debug("Name sanitized from [%s] to [%s]\n", buffer, name.c_str());
    // The extra byte copies the terminating null. A 5-character name may thus grow to 14
    // characters, which takes 15 bytes of the buffer.
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

namespace {

bool has_jt_extension(const char* name, size_t length) {
    // Must come before the pointer arithmetic: with fewer than 3 characters, end would point in
    // front of the name.
    if (length <= 3) return false;
    const char* end = name + length - 3;
    return end[0] == '.' && (end[1] == 'j' || end[1] == 'J') && (end[2] == 't' || end[2] == 'T');
}

}  // namespace

void ensure_jt_extension(std::string& name) {
    if (!has_jt_extension(name.c_str(), name.size())) name += ".jt";
}

void ensure_jt_extension(char* name) {
    if (!name) return;
    if (!has_jt_extension(name, std::strlen(name))) std::strcat(name, ".jt");
}

int jtPartUpdateRequired(const char* source_file, const char* directory, const char* node_name) {
    // Each failed check answers 1, so doubt leads to writing the part rather than keeping an old
    // file. These returns also leave the last expected path unchanged.
    if (!source_file || !directory || !node_name) {
        log_warn("jtPartUpdateRequired, passed NULL args\n");
        ++warning_counter;
        return 1;
    }
    if (!file_exists(source_file)) {
        log_warn("jtPartUpdateRequired, input file [%s] doesnt exist\n", source_file);
        ++warning_counter;
        return 1;
    }
    if (!is_directory(directory)) {
        log_warn("jtPartUpdateRequired, [%s] not a directory\n", directory);
        ++warning_counter;
        return 1;
    }
    NameSanitizer* sanitizer = NameSanitizer::instance(0);
    return sanitizer ? sanitizer->updateRequired(source_file, directory, node_name) : 1;
}

const char* last_expected_jt_path() {
    NameSanitizer* sanitizer = NameSanitizer::instance(0);
    // The text belongs to the sanitiser and changes with the next expectedJtPath call; it is empty
    // when no path has been built yet.
    return sanitizer ? sanitizer->last_expected.c_str() : nullptr;
}
