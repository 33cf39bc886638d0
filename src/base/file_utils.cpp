// Paths, files, directories, temporary directories and names, search path.
#include "base/file_utils.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "base/containers/block_list.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"

namespace fs = std::filesystem;

// Takes paths apart, tests and changes files and directories, chooses temporary locations and
// builds the list of search directories. Several operations that change the file system look at it
// afterwards to decide their result, mostly through is_directory. The work temporary directory is
// chosen once and shared by make_work_directory and make_temp_file_name, whose returned texts the
// caller frees. build_search_path empties its list, finds a value in the run options or the
// environment, and cuts it into separately allocated directory texts.
static bool is_separator(char c) { return c == '/' || c == '\\'; }

// New heap string made with a printf format; null when memory runs out.
static char* format_new(const char* format, ...) KW_PRINTF_LIKE(1, 2);
static char* format_new(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the call that writes the text needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    char* text = nullptr;
    if (n >= 0) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (text) std::vsnprintf(text, static_cast<size_t>(n) + 1, format, again);
    }
    va_end(again);
    return text;
}

// Value of an environment variable, or null when it is unset or empty (an
// empty value names no directory).
static const char* env_value(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return (value && *value) ? value : nullptr;
}

// ---- Paths ------------------------------------------------------------------

int split_path(char* path, char** directory, char** base_name, char** extension) {
    // The outputs are set before the path is tested, so a null or empty path still leaves defined
    // values, with base_name equal to path.
    if (directory) *directory = nullptr;
    if (extension) *extension = nullptr;
    if (base_name) *base_name = path;
    if (!path || !*path) return -1;

    char* dot = nullptr;
    char* separator = nullptr;
    // Scanning backwards and stopping at the last separator keeps dots in directory names out of
    // it: "a.b/c.tar.gz" gives directory "a.b", base "c.tar" and extension "gz".
    for (size_t i = std::strlen(path); i-- > 0;) {
        if (is_separator(path[i])) {
            separator = path + i;
            break;
        }
        if (path[i] == '.' && !dot) dot = path + i;
    }
    // The caller's text is cut in place and the outputs point into it, so they last only as long
    // as that buffer.
    if (dot) {
        *dot = '\0';
        if (extension) *extension = dot + 1;
    }
    if (separator) {
        *separator = '\0';
        // For "/part" this is an empty text rather than null, which sets a file in the root apart
        // from a bare name.
        if (directory) *directory = path;
        if (base_name) *base_name = separator + 1;
    }
    return 0;
}

PathParts split_path_parts(const std::string& path) {
    PathParts parts;
    if (path.empty()) return parts;
    // split_path writes zeros into its argument, so it gets a private copy; the parts are copied
    // out before that copy goes away.
    std::string copy = path;
    char* directory = nullptr;
    char* base = nullptr;
    char* extension = nullptr;
    split_path(&copy[0], &directory, &base, &extension);
    if (directory) {
        parts.has_directory = true;
        parts.directory = directory;
    }
    if (base) parts.base = base;
    if (extension) {
        parts.has_extension = true;
        parts.extension = extension;
    }
    return parts;
}

const char* path_base_name(const char* path) {
    if (!path) return nullptr;
    const char* last = nullptr;
    for (const char* p = path; *p; ++p) {
        if (is_separator(*p)) last = p;
    }
    // A path without a separator gives null too, not the whole path: "b.txt" and "a/" give null,
    // "a/b.txt" gives "b.txt".
    if (!last || last[1] == '\0') return nullptr;
    return last + 1;
}

// ---- Files and directories ------------------------------------------------------

int file_exists(const char* path) {
    if (!path) return 0;
    // Opening the file also tests read permission, so a file that cannot be read counts as absent.
    FILE* fp = std::fopen(path, "r");
    if (!fp) return 0;
    // A directory opens for reading here but is not a file.
    struct stat st;
    int is_file = (fstat(fileno(fp), &st) == 0 && !S_ISDIR(st.st_mode)) ? 1 : 0;
    std::fclose(fp);
    return is_file;
}

int64_t get_file_size(const char* path) {
    if (!path) return 0;
    struct stat st;
    // A file that cannot be examined gives 0, the same as an empty one.
    if (stat(path, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

static bool stat_is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int is_directory(const char* path) {
    if (!path) return 0;
    try {
        std::string trimmed(path);
        while (!trimmed.empty() && is_separator(trimmed.back())) trimmed.pop_back();
        // The trimmed form lets "dir\" match "dir". A path made only of separators, such as "/",
        // trims to nothing and is tested as given below.
        if (!trimmed.empty() && stat_is_directory(trimmed.c_str())) return 1;
    } catch (const std::bad_alloc&) {
    }
    return stat_is_directory(path) ? 1 : 0;
}

int is_drive_spec(const char* text) {
    if (!text) return 0;
    char c = text[0];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The tests run left to right and stop at the first mismatch, so a shorter text is not read
    // past its zero.
    return (letter && text[1] == ':' && text[2] == '\0') ? 1 : 0;
}

int make_directory(const char* path) {
    if (!path) return 0;
    // A directory that already exists gives 0 here, whereas make_directories gives 1 for it.
    if (is_directory(path)) return 0;
    mkdir(path, 0777);
    // Looking again replaces the result of mkdir, so a directory made by another process in the
    // meantime counts as success.
    return is_directory(path) ? 1 : 0;
}

int make_directories(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return 0;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path), error);
    if (is_directory(path)) return 1;
    // ENOTDIR covers the case where no error was reported and yet the path is not a directory, so
    // errno is set whenever 0 is returned.
    errno = error ? error.value() : ENOTDIR;
    return 0;
}

int list_directory(const char* directory, StringList* list) {
    DIR* dir = directory ? opendir(directory) : nullptr;
    if (!dir) {
        console_print(KW_CONSOLE_ERROR, "ERROR : Unable to open Directory [%s]\n", directory ? directory : "");
        return 0;
    }
    while (struct dirent* entry = readdir(dir)) {
        // Names arrive in the order readdir gives them, with "." and ".." not filtered out.
        if (list) list->append(entry->d_name);
    }
    closedir(dir);
    return 1;
}

int read_file_lines(const char* path, BlockStringList* list) {
    if (!list) return 0;
    list->clear();
    // get_file_size gives 0 for a null path, so fopen is not reached with null.
    if (get_file_size(path) <= 0) return 0;
    FILE* fp = std::fopen(path, "r");
    if (!fp) return 0;
    char line[1024];
    // fgets keeps the newline and takes at most 1022 characters, so a longer line becomes several
    // entries: 3000 characters and a newline arrive as 1022, 1022 and 957.
    while (std::fgets(line, 1023, fp)) {
        if (!list->append(line)) break;
    }
    std::fclose(fp);
    return static_cast<int>(list_count(list));
}

int copy_file_by_shell(const char* source, const char* target) {
    if (!source || !target || !file_exists(source)) return 0;
    std::error_code error;
    // The copy is made in this process, without a shell, and replaces an existing target; the
    // error argument makes file system failures come back as 0 instead of an exception.
    fs::copy_file(fs::path(source), fs::path(target), fs::copy_options::overwrite_existing, error);
    if (error) return 0;
    return fs::exists(fs::path(target), error) ? 1 : 0;
}

int move_file_by_shell(const char* source, const char* target) {
    if (!source || !target || !file_exists(source)) return 0;
    std::error_code error;
    fs::rename(fs::path(source), fs::path(target), error);
    // A rename cannot cross file systems, so only this error leads to the copy; others end in 0.
    if (error == std::errc::cross_device_link) {
        // Another file system: copy, then remove the source.
        error.clear();
        fs::copy_file(fs::path(source), fs::path(target), fs::copy_options::overwrite_existing,
                      error);
        // The source is removed only after a complete copy, so a failed copy does not lose it.
        if (!error) fs::remove(fs::path(source), error);
    }
    if (error) return 0;
    return fs::exists(fs::path(target), error) ? 1 : 0;
}

int remove_directory_by_shell(const char* directory) {
    if (!directory || !is_directory(directory)) return 0;
    std::error_code error;
    fs::remove_all(fs::path(directory), error);
    // Success means the directory is gone; one that was not there to begin with gave 0 above.
    return is_directory(directory) ? 0 : 1;
}

// ---- Temporary directories and names ------------------------------------------------

char* find_temp_dir() {
    static const char* const names[] = {"KW_TEMP_DIR", "KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR"};
    const char* value = nullptr;
    // The first variable that is set and not empty wins. The order differs from get_work_temp_dir,
    // so with both KW_TEMP_DIR and KWC_TEMP_DIR set the two functions may give different
    // directories.
    for (const char* name : names) {
        value = env_value(name);
        if (value) break;
    }
    if (!value) value = "/tmp";
    size_t n = std::strlen(value) + 1;
    // The block is 128 bytes longer than the text needs, and the caller frees it.
    char* text = static_cast<char*>(std::malloc(n + 128));
    if (text) std::memcpy(text, value, n);
    return text;
}

// The cached work temporary directory; set once for the process.
static char* work_temp_dir = nullptr;

const char* get_work_temp_dir() {
    // Later changes to the environment have no effect once a directory is kept. A failed call
    // keeps nothing, so the next one tries again.
    if (work_temp_dir) return work_temp_dir;
    static const char* const names[] = {"KWC_TEMP_DIR", "KW_TEMP_DIR", "KW_TMP_DIR", "TEMP", "TMP",
                                        "TMPDIR"};
    const char* value = nullptr;
    for (const char* name : names) {
        value = env_value(name);
        if (value) break;
    }
    if (!value) {
        if (!is_directory("/tmp")) return nullptr;
        value = "/tmp";
    }
    // A copy is kept because the text from getenv may change when the environment does; callers
    // must not free it.
    work_temp_dir = format_new("%s", value);
    return work_temp_dir;
}

char* make_work_directory(const char* name) {
    const char* temp_dir = get_work_temp_dir();
    if (!temp_dir || !name) return nullptr;
    // The process id keeps running processes apart: id 4321 and name "x" under "/tmp" give
    // "/tmp/4321_x".
    char* path = format_new("%s/%d_%s", temp_dir, static_cast<int>(getpid()), name);
    if (!path) return nullptr;
    // Empties what an earlier use of the same name left behind, so a second call with one name in
    // a process deletes the first call's files.
    remove_directory_by_shell(path);
    make_directory(path);
    if (is_directory(path)) return path;
    std::free(path);
    return nullptr;
}

char* make_temp_file_name(const char* name, const char* extension) {
    const char* temp_dir = get_work_temp_dir();
    if (!temp_dir || !name) return nullptr;
    int pid = static_cast<int>(getpid());
    // Only the name is formed and no file is created; the same arguments give the same name again
    // within a process.
    if (extension) return format_new("%s/%d_%s.%s", temp_dir, pid, name, extension);
    return format_new("%s/%d_%s", temp_dir, pid, name);
}

// ---- Search path --------------------------------------------------------------

void clear_search_path(SearchPathList* list) {
    if (!list) return;
    if (list->items) {
        // Only the first count slots hold texts; those added by realloc are unset, so the loop
        // must not run to capacity.
        for (int32_t i = 0; i < list->count; ++i) std::free(list->items[i]);
        std::free(list->items);
    }
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
}

// Appends a copy of the directory text [begin, end); false when memory runs out.
static bool add_search_directory(SearchPathList* list, const char* begin, size_t length) {
    // Room grows by ten, so the eleventh directory takes the capacity from 10 to 20.
    if (list->count >= list->capacity) {
        if (list->capacity > INT32_MAX - 10) return false;
        int32_t capacity = list->capacity + 10;
        char** items = static_cast<char**>(
            std::realloc(list->items, sizeof(char*) * static_cast<size_t>(capacity)));
        // After a failed realloc the old array is still valid and still in the list, so
        // clear_search_path can release it.
        if (!items) return false;
        list->items = items;
        list->capacity = capacity;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return false;
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    // Counted only when the copy is complete, so each counted slot holds a text that can be freed.
    list->items[list->count++] = copy;
    return true;
}

// Contents of a regular file as one text; 0, -1 no memory, -2 read error, -3 early end.
static int read_search_path_file(const char* path, char** contents) {
    *contents = nullptr;
    struct stat st;
    if (stat(path, &st) != 0) return -2;
    size_t size = static_cast<size_t>(st.st_size);
    char* buffer = static_cast<char*>(std::malloc(size + 1));
    if (!buffer) return -1;
    FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        std::free(buffer);
        return -2;
    }
    size_t got = std::fread(buffer, 1, size, fp);
    int status = 0;
    // Fewer bytes than stat reported is a failure: a stream error gives -2, a file that ended
    // early -3.
    if (got < size) status = std::ferror(fp) ? -2 : -3;
    std::fclose(fp);
    if (status != 0) {
        std::free(buffer);
        return status;
    }
    // The caller scans the contents as a C string, so the extra byte allocated above holds the
    // zero.
    buffer[size] = '\0';
    *contents = buffer;
    return 0;
}

int build_search_path(const char* env_name, SearchPathList* list) {
    if (!list) return -1;
    // Frees what the list holds, so its fields must be empty or come from an earlier build.
    clear_search_path(list);
    list->items = static_cast<char**>(std::calloc(10, sizeof(char*)));
    if (!list->items) {
        log_error("Memory Allocation Problem allocating search path\n");
        read_status = 1;
        return -1;
    }
    list->capacity = 10;

    const char* value = (run_options.search_path && *run_options.search_path)
                            ? run_options.search_path
                            : nullptr;
    if (!value) value = env_value(env_name);
    if (!value) value = env_value("KW_SEARCH_PATH");
    if (!value) value = env_value("PDN_PATH");
    if (!value) {
        log_warn("No search path defined\n");
        log_warn("          Will attempt to find Parts in current directory\n\n");
        log_warn("          Refer to Mirafleet documentation on setting search path\n");
        // No path is not an error: the list has no directories, but its array is allocated and
        // still has to be cleared.
        return 0;
    }

    // A value naming a regular file is replaced by the file: one directory per line.
    char* file_contents = nullptr;
    const char* separators = ";";
    struct stat st;
    if (stat(value, &st) == 0 && S_ISREG(st.st_mode)) {
        int status = read_search_path_file(value, &file_contents);
        if (status == -1) {
            log_error("Memory Allocation Problem allocating search path\n");
            read_status = 1;
            return -1;
        }
        if (status != 0) return status;
        value = file_contents;
        // In a file only line ends separate, so a ';' there is part of a directory name.
        separators = "\r\n";
    }

    int result = 0;
    const char* p = value;
    while (*p) {
        size_t length = std::strcspn(p, separators);
        // Empty pieces are skipped, so "a;;b" gives "a" and "b", and a CR LF pair does not add an
        // empty directory.
        if (length > 0 && !add_search_directory(list, p, length)) {
            log_error(list->count == 0 ? "Memory Allocation Problem allocating path\n"
                                       : "Memory Allocation Problem re-allocating path\n");
            read_status = 1;
            // Directories added before the failure stay in the list until it is cleared.
            result = -1;
            break;
        }
        p += length;
        if (*p) ++p;
    }
    // Each directory was copied, so the file text can go; the pointer is null when the value was
    // used directly.
    std::free(file_contents);
    if (result < 0) return result;

    log_option("\nSearch paths are (in order):\n");
    for (int32_t i = 0; i < list->count; ++i) log_option("    %s\n", list->items[i]);
    log_option("\n");
    return list->count;
}
