// Model files of the CATIA benchmarks: written by the test-only writer in a
// child process (so that the writer's memory does not count), flushed to
// disk (so that a cold run can drop their pages), placed in $KW_BENCH_DIR or
// the temporary directory, and removed when the benchmark program ends.
#ifndef KW_BENCH_BENCH_MODEL_FILES_H
#define KW_BENCH_BENCH_MODEL_FILES_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/run_status.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "gco/gco_block.h"
#include "support/catia_model_writer.h"

namespace bench_models {

// The positive whole number in the environment variable, else fallback.
inline int64_t env_number(const char* name, int64_t fallback) {
    const char* v = std::getenv(name);
    return v && std::atoll(v) > 0 ? std::atoll(v) : fallback;
}

// The number of groups that add_group appends (group number g) for a model
// of about target_bytes: 64 groups are measured against one.
inline int64_t groups_for_size(const std::function<void(CatiaWriterModel&, int)>& add_group, int64_t target_bytes) {
    CatiaWriterModel one;
    one.rings = 2;
    add_group(one, 0);
    CatiaWriterModel many = one;
    for (int g = 1; g < 64; ++g) add_group(many, g);
    const size_t per_group = (write_catia_model(many).size() - write_catia_model(one).size()) / 63;
    return target_bytes / static_cast<int64_t>(per_group > 0 ? per_group : 1) + 1;
}

// A model of about target_bytes made of groups that add_group appends
// (group number g).
inline CatiaWriterModel sized_model(const std::function<void(CatiaWriterModel&, int)>& add_group,
                                    const char* title, int64_t target_bytes) {
    const int64_t groups = groups_for_size(add_group, target_bytes);
    CatiaWriterModel m;
    m.rings = 2;
    m.title = title;
    for (int64_t g = 0; g < groups; ++g) add_group(m, static_cast<int>(g));
    return m;
}

// Runs write (which writes the file at path) in a child process and flushes
// the file to disk; the file size, 0 on failure.
inline int64_t write_in_child(const std::string& path, const std::function<bool()>& write) {
    pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) _exit(write() ? 0 : 1);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    fsync(fd);
    int64_t size = lseek(fd, 0, SEEK_END);
    close(fd);
    return size;
}

// Writes the model that build makes in a child process and flushes it to
// disk; the file size, 0 on failure.
inline int64_t write_model(const std::string& path, const std::function<CatiaWriterModel()>& build) {
    return write_in_child(path, [&] { return save_catia_file(path, write_catia_model(build())); });
}

// Writes a model of `pieces` pieces, piece k made by add_piece (its links
// naming entities by their index in the piece), after head's entities,
// straight to the file in a child process (save_catia_model_in_pieces: the
// writer's memory does not grow with the model, so models of any size can
// be written) and flushes it to disk; the file size, 0 on failure.
inline int64_t write_model_in_pieces(const std::string& path, const CatiaWriterModel& head, int64_t pieces,
                                     const std::function<void(CatiaWriterModel&, int64_t)>& add_piece) {
    return write_in_child(path, [&] { return save_catia_model_in_pieces(path, head, pieces, add_piece) > 0; });
}

// <$KW_BENCH_DIR, else $TMPDIR, else /tmp>/<stem>_<pid>.cat, removed at exit.
inline std::string model_path(const std::string& stem) {
    const char* dir = std::getenv("KW_BENCH_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    const std::string path = std::string(dir) + "/" + stem + "_" + std::to_string(getpid()) + ".cat";
    // Plain arrays: the strings of statics are gone when atexit handlers run.
    static char written[16][4096];
    static int count = 0;
    if (count == 0) {
        std::atexit([] {
            for (const char* p : written)
                if (*p) std::remove(p);
        });
    }
    if (count < 16) std::snprintf(written[count++], sizeof written[0], "%s", path.c_str());
    return path;
}

// Reads the model file whole into block (get_cat_gco); false when it cannot
// be opened or read.
inline bool read_model(const std::string& path, gco_block* block) {
    char title[81] = "";
    if (open_cat_model(title, path.c_str(), 0, 0) != 0) return false;
    read_status = 0;
    const bool ok = get_cat_gco(block) == 0 && read_status == 0;
    close_cat_model(0);
    return ok;
}

}  // namespace bench_models

#endif
