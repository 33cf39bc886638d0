// The whole program on a large model: `catia4jt model out.jt` run as a child
// process on a generated model of about 100 MB (KW_BENCH_MODEL_MB chooses
// another size), side by side with the model reader's open-and-walk of the
// same file (the fastest path through it, as catia_walk_bench times it; here
// it also walks each detail workspace the dittos place, once, since without
// them it would see only the ditto records of the master workspace).
//
// The model is shaped like real work: many bracket details (a facetted
// solid, its outline as lines and arcs, hole circles and their centres as
// points), each placed several times by space dittos (KW_BENCH_PLACEMENTS,
// default 4; KW_BENCH_FILLET_SEGMENTS facets per fillet, default 128). It is
// written once, detail by detail straight to the file (so that models of
// 500 MB and more can be written), by a child process into $KW_BENCH_DIR or
// the temporary directory and removed at the end; the translation writes
// into a directory beside it, removed at the end too.
//
// Before timing, one translation is checked: the JT files it wrote are read
// back through the in-tree reader and must hold one part per detail, one
// placement per ditto (a detail's first placement is its part, each further
// one an instance node of it), and a facet shape in every part.
//
// The placement family (BM_TranslatePlacements) translates one bracket
// detail placed 2k, 8k, 33k and 131k times: the time and memory of a
// placement must not grow with their number (time_per_placement_us,
// cpu_per_placement_us and rss_per_placement_KB stay flat along the family).
//
// The program is started by a small launcher process forked before main, so
// that its peak memory is its own (a child started from this process would
// report this process's peak when that is larger). KW_BENCH_PROGRAM names
// another build of the program to time on the same models (before and after
// a change).
//
// Counters:
//   BM_ModelOpenAndWalk   bytes per second of the file, entities walked
//   BM_Translate          bytes per second of the file (wall time of the
//                         child: real time), cpu_s (the child's user and
//                         system time), peak_rss_MB (the child's peak
//                         resident memory from wait4), rss_per_file_byte
//                         (target: at most 4), walk_share (the translation's
//                         throughput as a fraction of the walk's; target at
//                         least 0.2), parts and placements found by the check.
//   BM_TranslatePlacements  time and CPU time per placement, peak_rss_MB,
//                         rss_per_placement_KB and rss_per_file_byte (target:
//                         at most 4).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "bench_model_files.h"
#include "bench_model_walk.h"
#include "support/bracket_model.h"
#include "support/jt_reader.h"

extern char** environ;

namespace {

struct TranslateFile {
    std::string path;        // the model file
    std::string output_dir;  // where the translation writes
    int64_t size = 0;        // the model's size in bytes
    int64_t details = 0;     // bracket details in it
    int64_t placements = 0;  // space dittos in it
    std::string checked;     // empty once a translation was checked, else what went wrong
    int64_t parts_found = 0, placements_found = 0;
};

// Writes a model of `details` bracket details, each placed `placements`
// times, into a file named after stem.
void write_translate_file(TranslateFile& f, const std::string& stem, int64_t details, int placements, int segments) {
    f.details = details;
    f.placements = f.details * placements;
    f.path = bench_models::model_path(stem);
    CatiaWriterModel head;
    head.rings = 2;
    head.title = "TRANSLATE BENCHMARK MODEL";
    f.size = bench_models::write_model_in_pieces(f.path, head, details, [=](CatiaWriterModel& m, int64_t g) {
        add_placed_bracket(m, static_cast<int>(g), placements, segments);
    });
    f.output_dir = f.path + ".out";
    std::error_code ignored;
    std::filesystem::create_directories(f.output_dir, ignored);
    // Plain arrays: the strings of statics are gone when atexit handlers run.
    static char output_dirs[8][4096];
    static int count = 0;
    if (count == 0) {
        std::atexit([] {
            std::error_code e;
            for (const char* dir : output_dirs)
                if (*dir) std::filesystem::remove_all(dir, e);
        });
    }
    if (count < 8) std::snprintf(output_dirs[count++], sizeof output_dirs[0], "%s", f.output_dir.c_str());
}

// The model file of BM_Translate, written on first use.
TranslateFile& translate_file() {
    static TranslateFile f;
    static bool made = false;
    if (made) return f;
    made = true;
    const int placements = static_cast<int>(bench_models::env_number("KW_BENCH_PLACEMENTS", 4));
    const int segments = static_cast<int>(bench_models::env_number("KW_BENCH_FILLET_SEGMENTS", 128));
    const int64_t target = bench_models::env_number("KW_BENCH_MODEL_MB", 100) * 1000 * 1000;
    auto add_group = [=](CatiaWriterModel& m, int g) { add_placed_bracket(m, g, placements, segments); };
    write_translate_file(f, "translate_bench", bench_models::groups_for_size(add_group, target), placements,
                         segments);
    return f;
}

// The model file of the placement family: one detail placed n times.
TranslateFile& placement_file(int n) {
    static std::map<int, TranslateFile> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    TranslateFile& f = files[n];
    write_translate_file(f, "translate_placements_" + std::to_string(n), 1, n, 16);
    return f;
}

// One run of the program: wall time in seconds, the child's CPU time and its
// peak resident memory in bytes.
struct ProgramRun {
    bool ok = false;            // started and exited with status 0
    double seconds = 0;         // wall time from start to exit
    double cpu_seconds = 0;     // the child's user and system time
    int64_t peak_rss = 0;       // the child's ru_maxrss
    std::string error;          // why not ok
};

// The program is started by a launcher process forked before main, while
// this process is still small. A child's peak resident size (ru_maxrss) is
// the larger of its own and that of the process image it replaced at exec,
// so a program started from this process (posix_spawn shares its memory
// until exec) would report this process's peak whenever that is larger: the
// walked model, the JT files read back. The launcher reads each request from
// a pipe (the strings: output directory, console file, program file, then
// the argument vector),
// starts the program in the output directory with its console output into
// the console file, waits for it and sends back its wall time, CPU time and
// peak memory.
struct LaunchReply {
    int32_t spawn_error = 0;    // posix_spawn's error, 0 when it started
    int32_t status = 0;         // wait status
    double seconds = 0;         // wall time
    double cpu_seconds = 0;     // user and system time
    int64_t max_rss_kb = 0;     // ru_maxrss
};

bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool read_all(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool read_strings(int fd, std::vector<std::string>& strings) {
    uint32_t count = 0;
    if (!read_all(fd, &count, sizeof count) || count > 1024) return false;
    strings.assign(count, std::string());
    for (std::string& s : strings) {
        uint32_t length = 0;
        if (!read_all(fd, &length, sizeof length) || length > (1u << 20)) return false;
        s.resize(length);
        if (length > 0 && !read_all(fd, &s[0], length)) return false;
    }
    return true;
}

bool write_strings(int fd, const std::vector<std::string>& strings) {
    const uint32_t count = static_cast<uint32_t>(strings.size());
    if (!write_all(fd, &count, sizeof count)) return false;
    for (const std::string& s : strings) {
        const uint32_t length = static_cast<uint32_t>(s.size());
        if (!write_all(fd, &length, sizeof length) || !write_all(fd, s.data(), s.size())) return false;
    }
    return true;
}

// The launcher's loop: one program run per request until the pipe closes.
[[noreturn]] void serve_launches(int requests, int replies) {
    std::vector<std::string> strings;
    while (read_strings(requests, strings) && strings.size() >= 4) {
        LaunchReply reply;
        std::vector<char*> argv;
        for (size_t i = 3; i < strings.size(); ++i) argv.push_back(&strings[i][0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, strings[0].c_str());
        posix_spawn_file_actions_addopen(&actions, 1, strings[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        reply.spawn_error = posix_spawn(&pid, strings[2].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (reply.spawn_error == 0) {
            int status = 0;
            struct rusage usage {};
            if (wait4(pid, &status, 0, &usage) == pid) {
                reply.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                reply.status = status;
                reply.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                    1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
                reply.max_rss_kb = usage.ru_maxrss;
            } else {
                reply.spawn_error = errno ? errno : ECHILD;
            }
        }
        if (!write_all(replies, &reply, sizeof reply)) break;
    }
    _exit(0);
}

struct Launcher {
    int requests = -1;   // write end of the request pipe
    int replies = -1;    // read end of the reply pipe
};

Launcher start_launcher() {
    Launcher l;
    int to_launcher[2], from_launcher[2];
    if (pipe2(to_launcher, O_CLOEXEC) != 0) return l;
    if (pipe2(from_launcher, O_CLOEXEC) != 0) {
        close(to_launcher[0]);
        close(to_launcher[1]);
        return l;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(to_launcher[1]);
        close(from_launcher[0]);
        serve_launches(to_launcher[0], from_launcher[1]);
    }
    close(to_launcher[0]);
    close(from_launcher[1]);
    if (pid < 0) {
        close(to_launcher[1]);
        close(from_launcher[0]);
        return l;
    }
    l.requests = to_launcher[1];
    l.replies = from_launcher[0];
    return l;
}

// Forked while the static objects are made, before main.
const Launcher launcher = start_launcher();

// The program timed: $KW_BENCH_PROGRAM (another build, for comparisons),
// else the one built with this benchmark.
std::string program_path() {
    const char* other = std::getenv("KW_BENCH_PROGRAM");
    return other && *other ? other : KW_CATIA4JT_PATH;
}

// Runs `catia4jt model out.jt` in the output directory, its console output
// into console.txt there.
ProgramRun run_program(const TranslateFile& f) {
    ProgramRun run;
    if (launcher.requests < 0) {
        run.error = "the launcher process could not be started";
        return run;
    }
    const std::string program = program_path();
    const std::string console = f.output_dir + "/console.txt";
    LaunchReply reply;
    if (!write_strings(launcher.requests, {f.output_dir, console, program, program, f.path, f.output_dir + "/out.jt"}) ||
        !read_all(launcher.replies, &reply, sizeof reply)) {
        run.error = "the launcher process does not answer";
        return run;
    }
    if (reply.spawn_error != 0) {
        run.error = "the program could not be started";
        return run;
    }
    run.seconds = reply.seconds;
    run.cpu_seconds = reply.cpu_seconds;
    run.peak_rss = reply.max_rss_kb * 1024;
    if (!WIFEXITED(reply.status) || WEXITSTATUS(reply.status) != 0) {
        run.error = "the program failed (see " + console + ")";
        return run;
    }
    run.ok = true;
    return run;
}

// The JT files the translation wrote.
std::vector<std::string> written_jt_files(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code e;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, e))
        if (entry.path().extension() == ".jt") files.push_back(entry.path().string());
    return files;
}

// Checks one translation: every detail a part with a facet shape below it,
// every ditto a placement. Empty, or what is wrong.
std::string check_translation(TranslateFile& f) {
    std::error_code e;
    for (const std::string& old : written_jt_files(f.output_dir)) std::filesystem::remove(old, e);
    const ProgramRun run = run_program(f);
    if (!run.ok) return run.error;
    const std::vector<std::string> files = written_jt_files(f.output_dir);
    if (files.empty()) return "the translation wrote no JT file";
    int64_t parts = 0, placements = 0, parts_with_facets = 0;
    for (const std::string& path : files) {
        jtread::File file;
        const std::string problem = jtread::readFile(path, file);
        if (!problem.empty()) return path + ": " + problem;
        for (const auto& el : file.elements) {
            if (file.property(el.id, "JT_PROP_NAME").rfind("BRACKET_", 0) != 0) continue;
            if (el.kind == jtread::Kind::Instance) {
                ++placements;
                continue;
            }
            ++parts;
            // A facet shape somewhere below the part.
            std::vector<int32_t> todo(el.children.begin(), el.children.end());
            bool facets = false;
            for (size_t i = 0; i < todo.size() && !facets; ++i) {
                const jtread::Element* c = file.element(todo[i]);
                if (!c) continue;
                facets = c->kind == jtread::Kind::TriStripShape;
                todo.insert(todo.end(), c->children.begin(), c->children.end());
            }
            if (facets) ++parts_with_facets;
        }
    }
    placements += parts;   // the first placement of each detail is its part
    f.parts_found = parts;
    f.placements_found = placements;
    if (parts != f.details)
        return "parts: " + std::to_string(parts) + " of " + std::to_string(f.details) + " details";
    if (placements != f.placements)
        return "placements: " + std::to_string(placements) + " of " + std::to_string(f.placements) + " dittos";
    if (parts_with_facets != parts)
        return "parts with a facet shape: " + std::to_string(parts_with_facets) + " of " + std::to_string(parts);
    return "";
}

// Seconds of one warm open-and-walk of the file, the best of three (0 on failure).
double walk_seconds(const TranslateFile& f) {
    static double best = 0;
    if (best > 0) return best;
    reset_run_options(run_options);
    run_options.screenprint = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (bench_models::open_and_walk(f.path, nullptr, nullptr, true) <= 0) return 0;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || s < best) best = s;
    }
    return best;
}

void BM_ModelOpenAndWalk(benchmark::State& state) {
    const TranslateFile& f = translate_file();
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    reset_run_options(run_options);
    run_options.screenprint = 0;
    int64_t walked = 0;
    for (auto _ : state) {
        walked = bench_models::open_and_walk(f.path, nullptr, nullptr, true);
        if (walked <= 0) {
            state.SkipWithError("the model could not be opened or walked");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["entities"] = static_cast<double>(walked);
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
}

// Times the program on f once per iteration (after checking one
// translation): the means of wall and CPU time and the largest peak memory.
struct TimedRuns {
    double seconds = 0;       // mean wall time
    double cpu_seconds = 0;   // mean CPU time of the child
    int64_t peak_rss = 0;     // largest peak resident memory
};

bool time_runs(benchmark::State& state, TranslateFile& f, TimedRuns& runs) {
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return false;
    }
    const std::string problem = check_translation(f);
    if (!problem.empty()) {
        state.SkipWithError(("translation check failed: " + problem).c_str());
        return false;
    }
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const ProgramRun run = run_program(f);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return false;
        }
        state.SetIterationTime(run.seconds);
        wall += run.seconds;
        cpu += run.cpu_seconds;
        if (run.peak_rss > runs.peak_rss) runs.peak_rss = run.peak_rss;
    }
    const double n = static_cast<double>(state.iterations());
    runs.seconds = wall / n;
    runs.cpu_seconds = cpu / n;
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(runs.peak_rss) / 1e6;
    state.counters["rss_per_file_byte"] = static_cast<double>(runs.peak_rss) / static_cast<double>(f.size);
    return true;
}

void BM_Translate(benchmark::State& state) {
    TranslateFile& f = translate_file();
    TimedRuns runs;
    if (!time_runs(state, f, runs)) return;
    const double walk = walk_seconds(f);
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["cpu_s"] = runs.cpu_seconds;
    state.counters["walk_share"] = walk > 0 && runs.seconds > 0 ? walk / runs.seconds : 0;
    state.counters["parts"] = static_cast<double>(f.parts_found);
    state.counters["placements"] = static_cast<double>(f.placements_found);
}

void BM_TranslatePlacements(benchmark::State& state) {
    TranslateFile& f = placement_file(static_cast<int>(state.range(0)));
    TimedRuns runs;
    if (!time_runs(state, f, runs)) return;
    const double n = static_cast<double>(f.placements);
    state.counters["placements"] = static_cast<double>(f.placements_found);
    state.counters["time_per_placement_us"] = runs.seconds / n * 1e6;
    state.counters["cpu_per_placement_us"] = runs.cpu_seconds / n * 1e6;
    state.counters["rss_per_placement_KB"] = static_cast<double>(runs.peak_rss) / n / 1e3;
}

}  // namespace

// The walk first: its rate is the reference of the translation's walk_share.
BENCHMARK(BM_ModelOpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TranslatePlacements)
    ->Unit(benchmark::kMillisecond)
    ->Arg(2048)
    ->Arg(8192)
    ->Arg(32768)
    ->Arg(131072)
    ->Iterations(2)
    ->UseManualTime();
