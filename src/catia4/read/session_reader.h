// CATIA V4 session files: the session's own small model lists, in its
// directory, the model files the session uses and their placements. The
// reader walks that directory by positioned reads of the file (never loading
// it whole), reads each listed model once through the per-leaf model read,
// and builds one detail (type 35) per model and one ditto (type 36) per
// placement; get_catses_gco (catia4/model/catia_input.h) is the entry.
//
// Every count, length, link and offset taken from the file is checked
// against the file and the section it belongs to; a directory or placement
// ring that does not come back to its start is cut off where it repeats a
// record, and a placement that is not a finite transform is reported and
// skipped.
#ifndef KW_CATIA4_READ_SESSION_READER_H
#define KW_CATIA4_READ_SESSION_READER_H

#include <cstdint>
#include <string>
#include <vector>

struct gco_block;

// Session kinds of the identification (classify_session_block).
constexpr int KW_SESSION_KIND_MODEL = 1;
constexpr int KW_SESSION_KIND_EXPORT = 2;
constexpr int KW_SESSION_KIND_MVS_MODEL = 3;
constexpr int KW_SESSION_KIND_SESSION = 5;

// One placement of a listed model.
struct SessionOccurrence {
    std::string model_name;      // blanks replaced by 0xB1 and '/' by 0xB4
    std::string directory;       // the model's directory; empty for a nickname entry
    bool has_directory = false;  // false for a nickname entry
    std::string entry_name;      // name of the directory entry
    std::string instance_name;   // name of the placement
    double values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};   // rows 1 to 3, translation
};

// The kind of a block from its six-byte texts A (identification record),
// B (56 bytes further) and C (first record of the first section); the
// environment variable QOM_CATIA_FILE_TYPE overrides it. 0 when unknown.
int classify_session_block(const unsigned char a[6], const unsigned char b[6], const unsigned char c[6]);

// Opens the session file and collects the placements of its directory, in
// directory order. 1 when the file is a session (kind 5) and was read
// (occurrences may be empty); 0 when it is another kind (no message); -1
// when it could not be opened, located or its header read (after the
// message; read_status is set).
int collect_session_occurrences(const char* path, std::vector<SessionOccurrence>* occurrences);

// Reads the models of the occurrences into block and builds the details and
// dittos. 0; -1 when the block could not grow (the build stops there).
int build_session_structure(std::vector<SessionOccurrence>& occurrences, gco_block* block);

// The directory walk and the build of one session file. The search
// directories are filled from KW_CATIA_SEARCH_PATH when the list is empty.
// 0 when the file was read (or is no kind-5 session: nothing is read); -1
// when it could not be opened, located or its header read.
int read_session(const char* path, gco_block* block);

// Empties the list of search directories of the session read.
void forget_session_search_directories();

#endif
