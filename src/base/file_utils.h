// Path, file and directory helpers, the temporary directories and names, and
// the search path for referenced model files.
//
// Paths are joined with '/'. Paths that come from outside (list files, names
// inside a model) may use '/' or '\'; the splitting functions take both as
// separators. Files are copied and moved, and directory trees removed, through
// the file system, never through a command interpreter, with the paths used
// exactly as given. Functions that make a string return a new heap string that
// the caller frees with free(), unless said otherwise.
#ifndef KW_BASE_FILE_UTILS_H
#define KW_BASE_FILE_UTILS_H

#include <cstdint>
#include <string>

struct StringList;
struct BlockStringList;

// Splits path in place. Scanning from the end, the last dot after the last
// separator ends the base name and starts the extension; the last '/' or '\'
// ends the directory. The pieces point into path, whose dot and separator are
// overwritten with NUL. Without a separator *directory is null and the base
// name starts the path; without a dot *extension is null. Returns -1 for an
// empty (or null) path (*base_name = path, the others null), else 0. Any of the
// out arguments may be null.
int split_path(char* path, char** directory, char** base_name, char** extension);
// The pieces of split_path as strings, from a copy of path; each empty when
// absent (the flags tell an absent piece from an empty one).
struct PathParts {
    bool has_directory = false;   // the path has a separator
    bool has_extension = false;   // the base name has a dot
    std::string directory;        // before the last separator
    std::string base;             // between the separator and the dot
    std::string extension;        // after the dot
};
PathParts split_path_parts(const std::string& path);
// Pointer into path after its last '/' or '\'; null when there is no
// separator or nothing follows it.
const char* path_base_name(const char* path);

// 1 when path is a file that can be opened for reading, else 0 (a directory is not a file).
int file_exists(const char* path);
// Size in bytes from the file system; 0 for a null path or one it cannot report on.
int64_t get_file_size(const char* path);
// Non-zero when path names a directory. Trailing '/' and '\' are removed from
// a copy for the test; the path is tried unchanged when that test fails.
int is_directory(const char* path);
// 1 for exactly two characters, a letter and a colon.
int is_drive_spec(const char* text);
// 0 when the directory already exists; otherwise creates it (one level) and
// returns 1 when it is a directory now, else 0.
int make_directory(const char* path);
// Creates the directory path with every missing directory above it: 1 when
// path is a directory afterwards, else 0 with errno telling why.
int make_directories(const char* path);
// Appends the names of all entries of directory ("." and ".." included) to
// list and returns 1; when the directory cannot be read prints
// "ERROR : Unable to open Directory [%s]\n" on standard error and returns 0.
int list_directory(const char* directory, StringList* list);
// Empties list; when the file has a size above 0 and opens, appends each piece
// that a line read of up to 1,022 characters gives (line end included).
// Returns the entry count.
int read_file_lines(const char* path, BlockStringList* list);

// Copies source to target, replacing a target that exists. Returns 1 when the
// copy succeeded and the target exists, else 0 (also for a null name or a
// source that is not an existing file).
int copy_file_by_shell(const char* source, const char* target);
// Moves source to target, replacing a target that exists. Returns 1 when the
// move succeeded and the target exists, else 0.
int move_file_by_shell(const char* source, const char* target);
// When directory is a directory, removes it with everything below it. Returns
// 1 when it no longer exists, 0 otherwise (also when it did not exist).
int remove_directory_by_shell(const char* directory);

// New string, with 128 spare bytes, holding the first non-empty variable of
// KW_TEMP_DIR, KWC_TEMP_DIR, TEMP, TMP, TMPDIR, else "/tmp". Null only when
// memory runs out.
char* find_temp_dir();
// The work temporary directory: on the first successful call the first
// non-empty variable of KWC_TEMP_DIR, KW_TEMP_DIR, KW_TMP_DIR, TEMP, TMP,
// TMPDIR is cached for the process; without one "/tmp" when that is a
// directory, else null (and nothing is cached). The result belongs to the cache.
const char* get_work_temp_dir();
// Path work-temp-dir/<process id>_<name>: removed with everything below it,
// made again, and returned when it is a directory; else null.
char* make_work_directory(const char* name);
// New name work-temp-dir/<process id>_<name>.<extension> (or without
// ".<extension>" when extension is null); null without a work temporary directory.
char* make_temp_file_name(const char* name, const char* extension);

// Directories where referenced model files are searched, in order.
struct SearchPathList {
    int32_t count;      // number of directories held
    int32_t capacity;   // entries allocated in items (starts at 10, grows by 10)
    char** items;       // owned directory texts; null when nothing is allocated
};

// Fills list with the directories of the run option search_path, else of the
// environment variable env_name (may be null), else of KW_SEARCH_PATH, else of
// PDN_PATH. A value naming an existing regular file is replaced by the file's
// contents, one directory per line; otherwise directories are separated by
// ';'. Logs the directories through log_option. Returns their number; 0 with
// warnings when no value is defined; -1 when memory runs out (read_status set
// to 1); -2 on a read error and -3 when the file ended early.
int build_search_path(const char* env_name, SearchPathList* list);
// Releases every directory and the array; the list becomes empty.
void clear_search_path(SearchPathList* list);

#endif
