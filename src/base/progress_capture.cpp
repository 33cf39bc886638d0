// Temporary capture of the progress file (see progress_capture.h).
#include "base/progress_capture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/message_log.h"

namespace {

// The first of the variables that is set and longer than one character.
const char* capture_dir_variable() {
    static const char* const names[] = {"KWC_TEMP_DIR", "TEMP", "TMP"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && std::strlen(value) > 1) return value;
    }
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && value[0] != '\0') return value;
    return "/tmp";
}

// Closes the capture file that is the current progress stream, removes the
// file and frees the path. The stream is closed even when it is not the
// progress stream's own (a capture whose truncation failed has none).
void end_capture_file(char** path) {
    FILE* current = get_progress_stream();
    if (current != nullptr) std::fclose(current);
    set_progress_stream(nullptr);
    std::remove(*path);
    std::free(*path);
    *path = nullptr;
}

}  // namespace

std::string progress_capture_directory() {
    std::string dir = capture_dir_variable();
    if (dir.back() != '/') dir += '/';
    return dir;
}

int redirect_progress_to_temp(FILE** saved, char** path) {
    *saved = nullptr;
    *path = nullptr;
    std::string name = progress_capture_directory() + "kwtmpXXXXXX";
    char* text = static_cast<char*>(std::malloc(name.size() + 1));
    if (text == nullptr) return -1;
    std::memcpy(text, name.c_str(), name.size() + 1);
    int fd = mkstemp(text);
    if (fd < 0) {
        std::free(text);
        return -1;
    }
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        std::remove(text);
        std::free(text);
        return -1;
    }
    *saved = get_progress_stream();
    *path = text;
    set_progress_stream(file);
    return 0;
}

int discard_temp_progress(FILE* saved, char** path) {
    if (path == nullptr || *path == nullptr) return 0;   // the capture never started
    end_capture_file(path);
    set_progress_stream(saved);
    return 0;
}

int append_temp_progress(FILE* saved, char** path) {
    if (path == nullptr || *path == nullptr) return 0;   // the capture never started
    FILE* current = get_progress_stream();
    if (current != nullptr) std::fflush(current);
    FILE* in = std::fopen(*path, "r");
    if (in != nullptr) {
        if (saved != nullptr) {
            // Pieces of at most 254 characters, each ending at a line end or
            // at the buffer's end, written unchanged.
            char piece[255];
            while (std::fgets(piece, sizeof piece, in) != nullptr) std::fputs(piece, saved);
        }
        std::fclose(in);
    }
    end_capture_file(path);
    set_progress_stream(saved);
    if (saved != nullptr) std::fflush(saved);
    return 0;
}

int truncate_temp_progress(FILE** stream, const char* path) {
    if (stream == nullptr || path == nullptr) return 0;
    bool current = *stream != nullptr && *stream == get_progress_stream();
    if (*stream != nullptr) {
        std::fflush(*stream);
        std::fclose(*stream);
    }
    *stream = std::fopen(path, "w");
    if (current) set_progress_stream(*stream);
    return *stream != nullptr ? 0 : -1;
}
