// The file a fuzz target writes each input to before handing its path to a
// reader that opens files by name: one per fuzzing process, in /dev/shm when
// it is writable, else $TMPDIR, else /tmp.
#ifndef KW_FUZZ_FUZZ_INPUT_FILE_H
#define KW_FUZZ_FUZZ_INPUT_FILE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"

// <directory>/<stem>_<process id>.<extension>
inline std::string fuzz_input_path(const char* stem, const char* extension) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return std::string(dir) + "/" + stem + "_" + std::to_string(getpid()) + "." + extension;
}

// Writes the input to path; false when it could not be written whole.
inline bool write_fuzz_input(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Every message is formatted and written, to a sink: the options at their
// defaults with the info and debug levels on, the progress file and the
// standard output sent to /dev/null.
inline void open_fuzz_message_sinks() {
    static FILE* sink = std::fopen("/dev/null", "w");
    reset_run_options(run_options);
    run_options.info = 1;
    run_options.debug = 1;
    set_progress_stream(sink);
    std::freopen("/dev/null", "w", stdout);
}

// The opening of a target whose reader opens files by name: the message
// sinks made at the first input, then the input written to the target's own
// file (stem and extension, as fuzz_input_path). The path, or null when the
// input could not be written.
inline const char* take_fuzz_input_file(const char* stem, const char* extension, const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    static const std::string path = fuzz_input_path(stem, extension);
    return write_fuzz_input(path, data, size) ? path.c_str() : nullptr;
}

#endif
