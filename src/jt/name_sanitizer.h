// JT file-name sanitising and the update check of changed parts.
//
// JT file names must not hold the characters that the JT toolkit declares
// invalid. When the exporter's automatic name sanitising is on, every name
// from which a JT file name is made (node names, the output root, library
// entries) passes through the toolkit's sanitiser, so that the names written
// into references, scripts and library files match the files the exporter
// writes. The same object answers whether a part's JT file must be written
// again: with update-changed-parts-only, a JT file strictly newer than its
// source is kept.
//
// One NameSanitizer per process. The export settings stage creates it and
// initialises it at every JT export; every other caller only asks for it.
#ifndef KW_JT_NAME_SANITIZER_H
#define KW_JT_NAME_SANITIZER_H

#include <cstdint>
#include <ctime>
#include <string>

class NameSanitizer {
public:
    // The process's object; the first call with a non-zero create flag makes
    // it. Null before that.
    static NameSanitizer* instance(int create);

    // Stores the sanitising switch; with it on, fetches the toolkit's set of
    // invalid characters. Returns the ready flag: set when sanitising is off
    // or the set is not empty, and never cleared once set.
    int init(int sanitize_on);
    // Update checks answer "write" from now on, for the rest of the process.
    void disableUpdateCheck() { update_check_on = 0; }

    // Passes name through the toolkit's sanitiser when ready and on and the
    // name is not empty; otherwise leaves it.
    void sanitize(std::string& name) const;

    // directory + '/' + the sanitised node name with a JT extension; kept as
    // the last expected path. True when the path is not empty.
    bool expectedJtPath(const char* directory, const char* node_name);

    // 1 when the JT file of node_name in directory must be written, 0 when a
    // JT file strictly newer than source_file exists there.
    int updateRequired(const char* source_file, const char* directory, const char* node_name);

    int32_t sanitize_on = 1;       // the exporter's automatic name sanitising switch
    int32_t ready = 0;             // 1 once sanitising is off or the invalid set is known
    int32_t update_check_on = 1;   // cleared by disableUpdateCheck, never set again
    std::string invalid_chars;     // the toolkit's invalid file-name characters
    std::string last_expected;     // path built by the last expectedJtPath; empty before

private:
    NameSanitizer() = default;
};

// Sanitises the text of buffer in place through the process's sanitiser (the
// buffer must have room for the name plus 9 characters; a sanitised name that
// would not fit is not copied back). 1 when the name changed ("Name sanitized
// from [%s] to [%s]\n" at debug level), else 0; 0 and nothing done for a null
// buffer or while no sanitiser exists.
int sanitize_name(char* buffer);
// The same on a string, which may grow.
int sanitize_name(std::string& name);

// Appends ".jt" unless the name is longer than 3 characters and ends in ".jt"
// in any letter case ("part.JT" stays, ".jt" becomes ".jt.jt").
void ensure_jt_extension(std::string& name);
// The same in a caller's buffer, which must have room for 3 more characters.
void ensure_jt_extension(char* name);

// Update check with argument checks: a null argument, a source file that does
// not exist or a directory that is not one gives a warning (counted) and 1.
// Else the sanitiser's answer, 1 without one.
int jtPartUpdateRequired(const char* source_file, const char* directory, const char* node_name);

// The last expected JT path of the sanitiser; null without a sanitiser.
const char* last_expected_jt_path();

// Modification time of path; 0 when it cannot be examined.
time_t file_modification_time(const char* path);

#endif
