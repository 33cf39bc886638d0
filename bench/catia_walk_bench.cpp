// Throughput of the CATIA V4 model reader: open a model file of about 100 MB
// written by the test-only writer and walk every entity (type, size, layer,
// visibility, colour), side by side with the plain read of the same file
// plus a byte swap of every 32-bit word. A second walk also extracts every
// entity's data (xmat). Bytes per second are file bytes.
//
// Counters of the walk: entities walked, the file size, the resident memory
// the open model adds (model_rss_MB) and its ratio to the file size.
//
// The file is written by a child process (so that the writer's memory does
// not count) into $KW_BENCH_DIR or the temporary directory, and removed at
// the end. KW_BENCH_MODEL_MB chooses another size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"
#include "support/catia_model_writer.h"

namespace {

// One group of eight entities: two points, two lines, a plane, two
// polynomial curves and a polynomial surface, on two rings and several layers.
void add_group(CatiaWriterModel& m, int g) {
    const double x = g;
    for (int i = 0; i < 2; ++i) {
        CatiaWriterEntity p = catia_point(x, i, 1);
        p.layer = g % 256;
        p.colour = 1 + g % 125;
        m.entities.push_back(p);
        m.entities.push_back(catia_line({x, 0, 0}, {x, 1, static_cast<double>(i)}));
    }
    CatiaWriterEntity plane = catia_plane({x, 0, 0}, {1, 0, 0}, {0, 1, 0});
    plane.ring = 1;
    m.entities.push_back(plane);
    CatiaWriterSegment seg{{x, 1, 0, 0.5}, {0, 0, 1, 0.25}, {0, 0.5, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        CatiaWriterEntity c = catia_curve(std::vector<CatiaWriterSegment>(6, seg));
        c.ring = 1;
        m.entities.push_back(c);
    }
    CatiaWriterPatch patch;
    patch.mu = 4;
    patch.mv = 4;
    for (int k = 0; k < 16; ++k) {
        patch.x.push_back(x + k % 4);
        patch.y.push_back(k / 4);
        patch.z.push_back(0.1 * k);
    }
    m.entities.push_back(catia_surface(2, 2, std::vector<CatiaWriterPatch>(4, patch)));
}

// Writes the model in a child process; the file size, 0 on failure.
int64_t write_bench_model(const std::string& path, int64_t target_bytes) {
    pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        // Measure 64 groups against one, then write enough groups for the target size.
        CatiaWriterModel one;
        one.rings = 2;
        add_group(one, 0);
        CatiaWriterModel many = one;
        for (int g = 1; g < 64; ++g) add_group(many, g);
        const size_t per_group = (write_catia_model(many).size() - write_catia_model(one).size()) / 63;
        CatiaWriterModel m;
        m.rings = 2;
        m.title = "WALK BENCHMARK MODEL";
        const int64_t groups = target_bytes / static_cast<int64_t>(per_group > 0 ? per_group : 1) + 1;
        for (int64_t g = 0; g < groups; ++g) add_group(m, static_cast<int>(g));
        _exit(save_catia_file(path, write_catia_model(m)) ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

struct BenchFile {
    std::string path;   // the model file
    int64_t size = 0;   // its size in bytes
};

const BenchFile& bench_file() {
    static BenchFile file = [] {
        BenchFile f;
        const char* dir = std::getenv("KW_BENCH_DIR");
        if (!dir || !*dir) dir = std::getenv("TMPDIR");
        if (!dir || !*dir) dir = "/tmp";
        f.path = std::string(dir) + "/catia_walk_bench_" + std::to_string(getpid()) + ".cat";
        const char* mb = std::getenv("KW_BENCH_MODEL_MB");
        int64_t target = (mb && std::atoll(mb) > 0 ? std::atoll(mb) : 100) * 1000 * 1000;
        f.size = write_bench_model(f.path, target);
        // Removed at exit through a copy: the static's string is gone by then.
        static char written[4096];
        std::snprintf(written, sizeof written, "%s", f.path.c_str());
        std::atexit([] { std::remove(written); });
        return f;
    }();
    return file;
}

// Resident memory of the process in bytes.
int64_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// The plain read into a new buffer each time (as the reader's load must
// allocate its blocks), or into one buffer reused (reuse 1).
void BM_PlainReadAndSwap(benchmark::State& state) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    std::vector<uint32_t> kept;
    struct rusage start {};
    getrusage(RUSAGE_SELF, &start);
    for (auto _ : state) {
        std::vector<uint32_t> fresh;
        std::vector<uint32_t>& words = state.range(0) ? kept : fresh;
        words.resize(static_cast<size_t>(file.size + 3) / 4);
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        size_t got = f ? std::fread(words.data(), 1, static_cast<size_t>(file.size), f) : 0;
        if (f) std::fclose(f);
        if (got != static_cast<size_t>(file.size)) {
            state.SkipWithError("short read");
            return;
        }
        uint32_t sum = 0;
        for (uint32_t& w : words) {
            w = __builtin_bswap32(w);
            sum += w;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(usage.ru_minflt - start.ru_minflt),
                                                       benchmark::Counter::kAvgIterations);
}

// Opens the model and walks every entity; with extract, also copies each
// entity's data out. The number of entities walked (-1 on failure).
int64_t open_and_walk(const BenchFile& file, bool extract, int64_t* model_rss) {
    char title[81] = "";
    int64_t before = resident_bytes();
    if (open_cat_model(title, file.path.c_str(), 0, 0) != 0) return -1;
    int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    const int n = default_entity_types(0, types, flags);
    int32_t model = 1;
    int32_t entity = 0;
    int64_t walked = 0;
    std::vector<XmatCell> xmat(5000);
    while (entity >= 0) {
        int32_t type = 0, size = 0, layer = 0, shown = 0, colour = 0;
        if (next_entity_type(&model, &entity, types, n, &type, &size, &layer, &shown, &colour) != 0) break;
        if (entity < 0) break;
        ++walked;
        if (extract && size > 0 && dr_cat_data_buffer(0, entity, size, xmat) != 0) return -1;
    }
    if (model_rss) *model_rss = resident_bytes() - before;
    close_cat_model(0);
    return walked;
}

void walk_benchmark(benchmark::State& state, bool extract) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    reset_run_options(run_options);
    run_options.screenprint = 0;
    int64_t walked = 0;
    int64_t model_rss = 0;
    struct rusage start {};
    getrusage(RUSAGE_SELF, &start);
    for (auto _ : state) {
        walked = open_and_walk(file, extract, &model_rss);
        if (walked <= 0) {
            state.SkipWithError("the model could not be opened or walked");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["entities"] = static_cast<double>(walked);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["model_rss_MB"] = static_cast<double>(model_rss) / 1e6;
    state.counters["rss_per_file_byte"] = static_cast<double>(model_rss) / static_cast<double>(file.size);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(usage.ru_minflt - start.ru_minflt),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_ModelOpenAndWalk(benchmark::State& state) { walk_benchmark(state, false); }
void BM_ModelOpenWalkAndExtract(benchmark::State& state) { walk_benchmark(state, true); }

}  // namespace

// The walk first, so that its peak resident memory is not the plain read's.
BENCHMARK(BM_ModelOpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadAndSwap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ModelOpenWalkAndExtract)->Unit(benchmark::kMillisecond)->MinTime(2.0);
