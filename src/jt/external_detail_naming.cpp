// External Detail Naming (see the header).
//
// Sections: loading; status report; lookups; custom-mode names.
#include "jt/external_detail_naming.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "jt/jt_exporter_setup.h"
#include "jt/reuse_parts.h"

namespace {

const char* const kRule69 = "---------------------------------------------------------------------\n";
const char* const kRule73 = "-------------------------------------------------------------------------\n";
const char* const kHeader = "DATA-FILE;Nomenclature";
constexpr size_t kHeaderMinLength = 34;
constexpr char kSeparator = ';';

// Forces continuation lines (and, with console, the console) on for its life.
class ForcedContinuation {
public:
    explicit ForcedContinuation(bool console = false)
        : flag_(get_last_level_flag()), console_(console), screen_(run_options.screenprint) {
        set_last_level_flag(1);
        if (console_) run_options.screenprint = 1;
    }
    ~ForcedContinuation() {
        set_last_level_flag(flag_);
        if (console_) run_options.screenprint = screen_;
    }
    ForcedContinuation(const ForcedContinuation&) = delete;
    ForcedContinuation& operator=(const ForcedContinuation&) = delete;

private:
    int flag_;         // last-level flag to restore
    bool console_;     // the console switch is forced too
    int32_t screen_;   // console switch to restore
};

}  // namespace

// ---- Loading -------------------------------------------------------------------

ExternalDetailNaming* ExternalDetailNaming::instance(const char* path) {
    static ExternalDetailNaming* object = nullptr;
    if (!object && path) object = new ExternalDetailNaming(path);
    return object;
}

ExternalDetailNaming::ExternalDetailNaming(const char* file) : path(file ? file : "") {
    struct stat info;
    if (!file || stat(file, &info) != 0) {
        status = fileNotFound;
    } else {
        FILE* stream = S_ISDIR(info.st_mode) ? nullptr : std::fopen(file, "r");
        if (!stream) {
            status = fileOpenFailed;
        } else {
            ForcedContinuation forced;
            log_continue("%s", kRule69);
            log_continue("External Detail Naming : Process mapping file [%s] :\n", file);
            log_continue("%s", kRule69);
            readMapping(stream, file);
            std::fclose(stream);
        }
    }
    reportStatus();
}

int ExternalDetailNaming::readMapping(FILE* stream, const char* name) {
    (void)name;
    lines_read = 0;
    valid_lines = 0;
    std::string line;
    bool ended = true;
    while (stream && ended) {
        line.clear();
        ended = false;
        int ch;
        // A whole physical line, however long; only its first characters are
        // kept, enough to tell that it is too long.
        while ((ch = std::fgetc(stream)) != EOF) {
            if (ch == '\n') {
                ended = true;
                break;
            }
            if (line.size() <= KW_EDN_LINE_MAX + 1) line.push_back(static_cast<char>(ch));
        }
        if (!ended && line.empty()) break;
        handleLine(line, ended, lines_read);
        ++lines_read;
    }
    if (valid_lines == 0)
        status = noValidLines;
    else if (valid_lines < lines_read)
        status = someInvalidLines;
    else
        status = loadedOK;
    return status;
}

void ExternalDetailNaming::handleLine(const std::string& raw, bool ended, int n) {
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > KW_EDN_LINE_MAX) {
        log_continue("(line %d) Invalid : WARNING : line longer than %d characters\n", n,
                     static_cast<int>(KW_EDN_LINE_MAX));
        return;
    }
    if (text.size() >= kHeaderMinLength && text.compare(0, std::strlen(kHeader), kHeader) == 0) {
        log_continue("\t(line %d) Ignored : Nomenclature line\n", n);
        return;
    }
    if (text.empty()) {
        log_continue("\t(line %d) Ignored : Empty line\n", n);
        return;
    }
    // Fewer than 3 characters as read, the line end included.
    if (raw.size() + (ended ? 1 : 0) < 3) {
        log_continue("(line %d) : ERROR : not enough text !\n", n);
        return;
    }
    if (text.find('\0') != std::string::npos || !is_utf8_string(text.c_str())) {
        log_continue("(line %d) Invalid : WARNING : text is not UTF-8\n", n);
        return;
    }
    const size_t separator = text.find(kSeparator);
    if (separator == std::string::npos) {
        log_continue("(line %d) Invalid : WARNING : Missing seperator [%c]\n", n, kSeparator);
        return;
    }
    if (separator + 1 == text.size()) {
        log_continue("(line %d) Invalid : WARNING : No text after seperator [%c]\n", n, kSeparator);
        return;
    }
    const std::string key = text.substr(0, separator);
    const std::string value = text.substr(separator + 1);
    log_continue("\t(line %d) Valid   : [%s] -> [%s] recorded\n", n, key.c_str(), value.c_str());
    mapping.addToHash(key.c_str(), value.c_str());
    ++valid_lines;
}

// ---- Status report -------------------------------------------------------------

void ExternalDetailNaming::reportStatus() const {
    ForcedContinuation forced(true);
    const std::string file = "[" + path + "]";
    std::string message = "External Detail Naming : ";
    switch (status) {
        case loadedOK:
            message += "File " + file + " loaded okay\n";
            break;
        case fileNotFound:
            message += "ERROR : File " + file + " not found\n";
            ++error_counter;
            break;
        case fileOpenFailed:
            message += "ERROR : File " + file + " failed to open for read\n";
            ++error_counter;
            break;
        case someInvalidLines:
            message += "WARNING : File " + file + " has [" + std::to_string(lines_read - valid_lines) +
                       "] invalid lines\n";
            ++warning_counter;
            break;
        default:
            message += "ERROR : File " + file + " has NO valid lines\n";
            ++error_counter;
            break;
    }
    log_continue("%s", kRule69);
    log_continue("%s", message.c_str());
    log_continue("%s", kRule69);
    screen_print("%s\n", message.c_str());
}

// ---- Lookups -------------------------------------------------------------------

const char* ExternalDetailNaming::lookup(const char* key) {
    ForcedContinuation forced;
    last_lookup_.clear();
    if (!key) {
        log_continue("External Detail Naming : ERROR : Mapping lookup provided with NULL name\n");
        ++error_counter;
        return nullptr;
    }
    if (mapping.getCount() == 0) return nullptr;
    log_continue("%s", kRule73);
    const char* name = mapping.getValue(key);
    if (name) {
        last_lookup_ = name;
        log_continue("External Detail Naming : Mapping found [%s] -> [%s]\n", key, name);
    } else {
        log_continue("External Detail Naming : ERROR : No Mapping found for [%s]\n", key);
        ++error_counter;
    }
    log_continue("%s", kRule73);
    return name ? last_lookup_.c_str() : nullptr;
}

const char* ExternalDetailNaming::lookupQuiet(const char* key) {
    last_quiet_.clear();
    if (!key) {
        log_error("External Detail Naming : ERROR : Mapping lookup provided with NULL name\n");
        ++error_counter;
        return nullptr;
    }
    const char* name = mapping.getValue(key);
    if (!name) return nullptr;
    last_quiet_ = name;
    return last_quiet_.c_str();
}

int edn_mapping_count(const ExternalDetailNaming* edn) {
    return edn ? static_cast<int>(edn->mapping.getCount()) : 0;
}

namespace {

const char* lookup_with_extension(ExternalDetailNaming* edn, const char* name, const char* extension,
                                  bool quiet) {
    if (!edn || !name || !extension) return nullptr;
    std::string key = std::string(name) + "." + extension;
    return quiet ? edn->lookupQuiet(key.c_str()) : edn->lookup(key.c_str());
}

}  // namespace

const char* edn_lookup_with_extension(ExternalDetailNaming* edn, const char* name, const char* extension) {
    return lookup_with_extension(edn, name, extension, false);
}

const char* edn_lookup_with_extension_quiet(ExternalDetailNaming* edn, const char* name,
                                            const char* extension) {
    return lookup_with_extension(edn, name, extension, true);
}

// ---- Custom-mode names ---------------------------------------------------------

const char* ExternalDetailNaming::makeFileName(const char* name, int plain) {
    last_file_name_.clear();
    if (!name) return nullptr;
    std::string base = name;
    if (base.size() >= 3 && base.compare(base.size() - 3, 3, ".jt") == 0) base.resize(base.size() - 3);
    if (custom_root.empty()) {
        log_debug("External Detail Naming : makeFileName() No Custom Path set\n");
        return nullptr;
    }
    if (per_part == 0 || plain) {
        last_file_name_ = base + ".jt";
    } else if (!top_name.empty()) {
        last_file_name_ = top_name + "/" + base + ".jt";
    } else {
        log_debug("External Detail Naming : makeFileName() No 'Top' level name\n");
        return nullptr;
    }
    log_debug("External Detail Naming : CUSTOM MODE JT FILE NAME : [%s]\n", last_file_name_.c_str());
    return last_file_name_.c_str();
}

void ExternalDetailNaming::setCustomRoot(const char* root, const char* top) {
    if (!root) return;
    custom_root = root;
    top_name = top ? top : "";
    {
        ForcedContinuation forced;
        log_continue("External Detail Naming : Custom Mode Output Root Dir [%s] [%s]\n", custom_root.c_str(),
                     top_name.c_str());
    }
    if (!top_name.empty() && !run_options.create_part_lib && run_options.library_parts) {
        std::string target;
        if (structure_mode == JT_STRUCTURE_PER_PART) {
            target = custom_root + "/" + top_name;
            log_info("Reuse parts - reset part path (CUSTOM MODE -PP) \n\t%s\n", target.c_str());
        } else {
            target = custom_root;
            log_info("Reuse parts - reset part path (CUSTOM MODE- FS) \n\t%s\n", target.c_str());
        }
        ReuseParts::instance()->setTargetDir(target.c_str());
    }
}
