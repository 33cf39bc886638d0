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
// written once by a child process into $KW_BENCH_DIR or the temporary
// directory and removed at the end; the translation writes into a directory
// beside it, removed at the end too.
//
// Before timing, one translation is checked: the JT files it wrote are read
// back through the in-tree reader and must hold one part per detail, one
// placement per ditto (a detail's first placement is its part, each further
// one an instance node of it), and a facet shape in every part.
//
// The placement family (BM_TranslatePlacements) translates one bracket
// detail placed 2k, 8k, 33k and 131k times: the time and memory of a
// placement must not grow with their number (time_per_placement_us and
// rss_per_placement_KB stay flat along the family).
//
// Counters:
//   BM_ModelOpenAndWalk   bytes per second of the file, entities walked
//   BM_Translate          bytes per second of the file (wall time of the
//                         child: real time), peak_rss_MB (the child's peak
//                         resident memory from wait4), rss_per_file_byte
//                         (target: at most 4), walk_share (the translation's
//                         throughput as a fraction of the walk's; target at
//                         least 0.2), parts and placements found by the check.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    auto add_group = [=](CatiaWriterModel& m, int g) { add_placed_bracket(m, g, placements, segments); };
    f.details = details;
    f.placements = f.details * placements;
    f.path = bench_models::model_path(stem);
    f.size = bench_models::write_model(f.path, [=] {
        CatiaWriterModel m;
        m.rings = 2;
        m.title = "TRANSLATE BENCHMARK MODEL";
        for (int64_t g = 0; g < details; ++g) add_group(m, static_cast<int>(g));
        return m;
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

// One run of the program: wall time in seconds and the child's peak resident
// memory in bytes.
struct ProgramRun {
    bool ok = false;            // started and exited with status 0
    double seconds = 0;         // wall time from start to exit
    int64_t peak_rss = 0;       // the child's ru_maxrss
    std::string error;          // why not ok
};

// Runs `catia4jt model out.jt` in the output directory, its console output
// into console.txt there.
ProgramRun run_program(const TranslateFile& f) {
    ProgramRun run;
    const std::string out = f.output_dir + "/out.jt";
    const std::string console = f.output_dir + "/console.txt";
    std::vector<std::string> args = {KW_CATIA4JT_PATH, f.path, out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, f.output_dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KW_CATIA4JT_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = "the program could not be started";
        return run;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        run.error = "the program could not be waited for";
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_rss = static_cast<int64_t>(usage.ru_maxrss) * 1024;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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

void BM_Translate(benchmark::State& state) {
    TranslateFile& f = translate_file();
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    const std::string problem = check_translation(f);
    if (!problem.empty()) {
        state.SkipWithError(("translation check failed: " + problem).c_str());
        return;
    }
    const double walk = walk_seconds(f);
    int64_t peak = 0;
    double total = 0;
    for (auto _ : state) {
        const ProgramRun run = run_program(f);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        if (run.peak_rss > peak) peak = run.peak_rss;
    }
    state.SetBytesProcessed(state.iterations() * f.size);
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["rss_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(f.size);
    state.counters["walk_share"] = walk > 0 && mean > 0 ? walk / mean : 0;
    state.counters["parts"] = static_cast<double>(f.parts_found);
    state.counters["placements"] = static_cast<double>(f.placements_found);
}

void BM_TranslatePlacements(benchmark::State& state) {
    TranslateFile& f = placement_file(static_cast<int>(state.range(0)));
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    const std::string problem = check_translation(f);
    if (!problem.empty()) {
        state.SkipWithError(("translation check failed: " + problem).c_str());
        return;
    }
    int64_t peak = 0;
    double total = 0;
    for (auto _ : state) {
        const ProgramRun run = run_program(f);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        if (run.peak_rss > peak) peak = run.peak_rss;
    }
    const double mean = total / static_cast<double>(state.iterations());
    const double n = static_cast<double>(f.placements);
    state.counters["placements"] = static_cast<double>(f.placements_found);
    state.counters["time_per_placement_us"] = mean / n * 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["rss_per_placement_KB"] = static_cast<double>(peak) / n / 1e3;
    state.counters["rss_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(f.size);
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
