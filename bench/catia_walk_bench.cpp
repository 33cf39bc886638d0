// Throughput of the CATIA V4 model reader against a plain read of the same
// file: open a model file written by the test-only writer, walk every entity
// (type, size, layer, visibility, colour) and copy every entity's data out
// (xmat), so that the walk touches what a read of the file touches, the
// Index and the Data. Bytes per second are file bytes.
//
// What it is compared with (BM_PlainReadAndSwap): the plain ways of getting
// the file's bytes into memory with every 32-bit word byte-swapped (more
// work per byte than the walk, which copies the data as stored). The
// reference of the ratio is way 1 warm: the whole file read with one fread
// into a buffer allocated and touched before the timing, then swapped in
// place, iteration after iteration, with the file in the page cache: no
// page of the buffer is faulted in or cleared while timed, and no mapping is
// set up or torn down. The other ways: 0 read into a new buffer each time
// (as a loader that allocates per file), 2 a read-only mapping of the file
// swapped into the touched buffer, 3 a private writable mapping swapped in
// place. Way 2 skips the copy out of the page cache; on a kernel that maps
// the page cache in large pieces it is the fastest way of all (about twice
// as fast as way 1 on an x86-64 Linux 6 machine), so compare with the faster
// of ways 1 and 2.
//
// Two files (first argument of every benchmark):
//   0  mixed: about 100 MB of points, lines, planes, polynomial curves and
//      surfaces (KW_BENCH_MODEL_MB chooses another size);
//   1  small: 600,000 small entities, points and lines alternating, on two
//      rings (KW_BENCH_SMALL_ENTITIES chooses another count).
// Second argument: 0 warm (the file in the page cache; CPU time, medians of
// 5 repetitions), 1 cold (the file's pages dropped from the page cache with
// posix_fadvise(POSIX_FADV_DONTNEED) before every iteration, outside the
// timed part; real time, as a cold run waits for the disk). cached_at_start
// is the fraction of the file's pages in the page cache at the start of the
// last iteration (mincore), which shows that cold runs really start cold.
// Pin the program to one core (e.g. taskset -c 3).
//
// Memory counters of the walk, each measured once in a process of its own
// (so that neither earlier benchmarks nor the timing loop count): the
// resident memory the open model adds (model_rss_MB) and its ratio to the
// file size, the part of it that is the process's own memory rather than
// pages of the file (model_anon_MB, from RssAnon), and the child's peak
// resident memory over the open, walk and extraction (peak_rss_MB, VmHWM
// less the child's resident memory before the open).
//
// The files are written by a child process (so that the writer's memory does
// not count) into $KW_BENCH_DIR or the temporary directory, and removed at
// the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/model/model_state.h"
#include "bench_memory.h"
#include "bench_model_files.h"
#include "bench_model_walk.h"
#include "support/catia_model_writer.h"

namespace {

// ---- The model files ----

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

// The mixed model of about target_bytes.
CatiaWriterModel mixed_model(int64_t target_bytes) {
    return bench_models::sized_model(add_group, "WALK BENCHMARK MODEL", target_bytes);
}

// The model of n small entities: points and lines alternating in the file,
// the points on ring 0 and the lines on ring 1 (as the mixed model keeps
// its kinds on two rings).
CatiaWriterModel small_entity_model(int64_t n) {
    CatiaWriterModel m;
    m.rings = 2;
    m.title = "SMALL ENTITY BENCHMARK MODEL";
    m.entities.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        CatiaWriterEntity e = i % 2 == 0 ? catia_point(x, 1, 2) : catia_line({x, 0, 0}, {x, 1, 1});
        e.ring = static_cast<int>(i % 2);
        e.layer = static_cast<int>(i % 256);
        e.colour = 1 + static_cast<int>(i % 125);
        m.entities.push_back(e);
    }
    return m;
}

struct BenchFile {
    std::string path;   // the model file
    int64_t size = 0;   // its size in bytes
};

// The file of kind 0 (mixed) or 1 (small entities), written on first use.
const BenchFile& bench_file(int kind) {
    static BenchFile files[2];
    static bool made[2] = {false, false};
    kind = kind == 1 ? 1 : 0;
    if (made[kind]) return files[kind];
    made[kind] = true;
    BenchFile& f = files[kind];
    f.path = bench_models::model_path(std::string("catia_walk_bench_") + (kind == 1 ? "small" : "mixed"));
    if (kind == 1) {
        const int64_t n = bench_models::env_number("KW_BENCH_SMALL_ENTITIES", 600000);
        f.size = bench_models::write_model(f.path, [n] { return small_entity_model(n); });
    } else {
        const int64_t target = bench_models::env_number("KW_BENCH_MODEL_MB", 100) * 1000 * 1000;
        f.size = bench_models::write_model(f.path, [target] { return mixed_model(target); });
    }
    return f;
}

// ---- Measuring helpers ----

// Drops the file's pages from the page cache (the file was flushed when written).
void drop_from_page_cache(const BenchFile& file) {
    int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Fraction of the file's pages in the page cache (-1 when it cannot be told).
double cached_fraction(const BenchFile& file) {
    int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    void* map = mmap(nullptr, static_cast<size_t>(file.size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(static_cast<size_t>((file.size + page - 1) / page));
    double fraction = -1;
    if (mincore(map, static_cast<size_t>(file.size), pages.data()) == 0) {
        size_t in = 0;
        for (unsigned char p : pages) in += p & 1;
        fraction = pages.empty() ? 0.0 : static_cast<double>(in) / static_cast<double>(pages.size());
    }
    munmap(map, static_cast<size_t>(file.size));
    return fraction;
}

// Runs the timed loop: before each iteration of a cold run the file's pages
// are dropped outside the timing. Sets the byte rate, the page faults per
// iteration and cached_at_start. False when an iteration failed.
bool run_timed(benchmark::State& state, const BenchFile& file, bool cold, const std::function<bool()>& iteration) {
    struct rusage start {};
    getrusage(RUSAGE_SELF, &start);
    double cached = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            drop_from_page_cache(file);
            cached = cached_fraction(file);
            state.ResumeTiming();
        }
        if (!iteration()) return false;
    }
    if (!cold) cached = cached_fraction(file);
    state.SetBytesProcessed(state.iterations() * file.size);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(usage.ru_minflt - start.ru_minflt),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["cached_at_start"] = cached;
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    return true;
}

const BenchFile* file_or_skip(benchmark::State& state) {
    const BenchFile& file = bench_file(static_cast<int>(state.range(0)));
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return nullptr;
    }
    return &file;
}

// ---- Plain reads ----

// Swaps every 32-bit word in place; their sum.
uint32_t swap_words(uint32_t* words, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        words[i] = __builtin_bswap32(words[i]);
        sum += words[i];
    }
    return sum;
}

// Reads the file into words (sized to hold it); false on a short read.
bool read_whole(const BenchFile& file, uint32_t* words) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    size_t got = f ? std::fread(words, 1, static_cast<size_t>(file.size), f) : 0;
    if (f) std::fclose(f);
    return got == static_cast<size_t>(file.size);
}

// Maps the file and swaps its words: from a read-only mapping into words
// (sized to hold the file), or in place in a private writable mapping when
// words is null. False when the file cannot be mapped.
bool map_and_swap(const BenchFile& file, uint32_t* words) {
    int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const size_t size = static_cast<size_t>(file.size);
    void* map = mmap(nullptr, size, words ? PROT_READ : PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return false;
    const size_t n = size / 4;
    if (words) {
        const uint32_t* from = static_cast<const uint32_t*>(map);
        uint32_t sum = 0;
        for (size_t i = 0; i < n; ++i) {
            words[i] = __builtin_bswap32(from[i]);
            sum += words[i];
        }
        benchmark::DoNotOptimize(sum);
    } else {
        benchmark::DoNotOptimize(swap_words(static_cast<uint32_t*>(map), n));
    }
    benchmark::ClobberMemory();
    munmap(map, size);
    return true;
}

void BM_PlainReadAndSwap(benchmark::State& state) {
    const BenchFile* file = file_or_skip(state);
    if (!file) return;
    const int way = static_cast<int>(state.range(2));
    const size_t words = static_cast<size_t>(file->size + 3) / 4;
    // The reused buffer is allocated and touched before the timing.
    std::vector<uint32_t> kept(way == 1 || way == 2 ? words : 0, 0u);
    bool ok = run_timed(state, *file, state.range(1) != 0, [&] {
        switch (way) {
            case 0: {
                std::vector<uint32_t> fresh(words);
                if (!read_whole(*file, fresh.data())) return false;
                benchmark::DoNotOptimize(swap_words(fresh.data(), words));
                return true;
            }
            case 1:
                if (!read_whole(*file, kept.data())) return false;
                benchmark::DoNotOptimize(swap_words(kept.data(), words));
                return true;
            case 2: return map_and_swap(*file, kept.data());
            default: return map_and_swap(*file, nullptr);
        }
    });
    if (!ok) state.SkipWithError("the file could not be read");
}

// ---- The reader ----

// The memory counters of one open, walk and extraction, measured in a
// process of its own: {model_rss, model_anon, peak growth} in bytes; false
// when the child failed.
bool walk_memory(const BenchFile& file, long values[3]) {
    return runInChild(
        [&file](long* out) {
            const long before = statusKb("VmRSS:");
            resetPeakMemory();
            int64_t rss = 0, anon = 0;
            if (bench_models::open_and_walk(file.path, &rss, &anon) <= 0) return false;
            out[0] = static_cast<long>(rss);
            out[1] = static_cast<long>(anon);
            out[2] = (statusKb("VmHWM:") - before) * 1024;
            return true;
        },
        values);
}

void BM_ModelOpenWalkAndExtract(benchmark::State& state) {
    const BenchFile* file = file_or_skip(state);
    if (!file) return;
    reset_run_options(run_options);
    run_options.screenprint = 0;
    long memory[3] = {0, 0, 0};
    if (!walk_memory(*file, memory)) {
        state.SkipWithError("the model could not be opened or walked in a child process");
        return;
    }
    int64_t walked = 0;
    bool ok = run_timed(state, *file, state.range(1) != 0, [&] {
        walked = bench_models::open_and_walk(file->path);
        return walked > 0;
    });
    if (!ok) {
        state.SkipWithError("the model could not be opened or walked");
        return;
    }
    state.counters["entities"] = static_cast<double>(walked);
    state.counters["model_rss_MB"] = static_cast<double>(memory[0]) / 1e6;
    state.counters["rss_per_file_byte"] = static_cast<double>(memory[0]) / static_cast<double>(file->size);
    state.counters["model_anon_MB"] = static_cast<double>(memory[1]) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(memory[2]) / 1e6;
}

}  // namespace

// Arguments: file (0 mixed, 1 small entities), cold (1) or warm (0), and for
// the plain reads the way (0 fresh buffer, 1 reused buffer, 2 mapping into a
// reused buffer, 3 writable mapping in place). Warm runs report CPU time
// (medians of repetitions), cold runs real time.
BENCHMARK(BM_ModelOpenWalkAndExtract)
    ->ArgsProduct({{0, 1}, {0}})
    ->ArgNames({"file", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainReadAndSwap)
    ->ArgsProduct({{0, 1}, {0}, {0, 1, 2, 3}})
    ->ArgNames({"file", "cold", "way"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ModelOpenWalkAndExtract)
    ->ArgsProduct({{0, 1}, {1}})
    ->ArgNames({"file", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_PlainReadAndSwap)
    ->ArgsProduct({{0, 1}, {1}, {0, 1, 2, 3}})
    ->ArgNames({"file", "cold", "way"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
