// Throughput of reading CATIA volumes into B-rep solids: a model of 1,000
// box volumes of six planar faces each and 1,000 cylinder volumes of four
// faces each (two planar caps and two half-cylinders on polynomial surfaces;
// 10,000 faces in all) written by the test-only writer, read whole with
// get_cat_gco. Faces per second count the volumes' faces; the block's memory
// (heap bytes in use once the model is closed) is given against the file size
// (target: at most 4), with the block's slot count beside its entity count.
// The peak resident growth of one read (peak_rss_MB; the model file's
// mapped pages, about one byte per file byte, the reader's id map and its
// working memory included) is measured in a process of its own, before any
// read in this process, so that no heap left by another read counts. The model is written volume by volume straight to the
// file.
//
// The result is checked before timing: every volume must arrive as a closed
// B-rep solid of one shell, boxes of six faces and cylinders of four.
//
// KW_BENCH_VOLUMES chooses another volume count (half boxes, half cylinders).
#include <benchmark/benchmark.h>


#include <cstdint>
#include <string>

#include "bench_memory.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "bench_model_files.h"
#include "support/catia_model_writer.h"

namespace {

constexpr int kBoxFaces = 6;
constexpr int kCylinderFaces = 4;

struct BenchFile {
    std::string path;
    int64_t size = 0;
    int64_t volumes = 0;     // boxes then cylinders
    int64_t boxes = 0;
    int64_t cylinders = 0;
    int64_t faces() const { return boxes * kBoxFaces + cylinders * kCylinderFaces; }
};

const BenchFile& bench_file() {
    static BenchFile file = [] {
        BenchFile f;
        f.volumes = bench_models::env_number("KW_BENCH_VOLUMES", 2000);
        f.path = bench_models::model_path("volume_read_bench");
        f.boxes = f.volumes / 2;
        f.cylinders = f.volumes - f.boxes;
        const int64_t boxes = f.boxes;
        CatiaWriterModel head;
        head.title = "VOLUME READ BENCHMARK MODEL";
        f.size = bench_models::write_model_in_pieces(f.path, head, f.volumes, [boxes](CatiaWriterModel& m, int64_t k) {
            const double x = 3.0 * static_cast<double>(k % 100), y = 3.0 * static_cast<double>(k / 100);
            const double size = 1.0 + 0.001 * static_cast<double>(k % 7);
            if (k < boxes)
                catia_add_planar_volume(m, catia_box_sides(size, {x, y, 0}), std::vector<int>(kBoxFaces, 1));
            else
                catia_add_cylinder_volume(m, 0.5 * size, 2.0 * size, {x + 1.0, y + 1.0, 0});
        });
        return f;
    }();
    return file;
}

void prepare_options() {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
}

// Reads the file into block; false when it cannot be opened or read.
bool read_file(const BenchFile& file, gco_block* block) { return bench_models::read_model(file.path, block); }

// Closed solids of one shell in the block with this many faces.
int64_t closed_solids(const gco_block& block, int faces) {
    int64_t n = 0;
    for (int32_t s = 0; s < block.num_ents; ++s) {
        if (slot_entity_type(block.gco_data, s) != GCO_BREP) continue;
        const gco_brep* b = static_cast<const gco_brep*>(block.gco_data[s].entity);
        if (b->nshells == 1 && b->nfaces[0] == faces) ++n;
    }
    return n;
}

// The peak resident growth of one read, in bytes, measured in a process of
// its own forked before this process reads the model (later calls give the
// first figure: the heap that this process keeps after its own reads would
// be the child's as well); false when the read failed there.
bool read_peak(const BenchFile& file, long* peak) {
    static long measured = -1;
    if (measured >= 0) {
        *peak = measured;
        return true;
    }
    long values[3] = {0, 0, 0};
    const bool ok = runInChild(
        [&file](long* out) {
            const long before = statusKb("VmRSS:");
            resetPeakMemory();
            gco_block block{nullptr, 0, 0, 1};
            const bool read = read_file(file, &block);
            out[0] = (statusKb("VmHWM:") - before) * 1024;
            free_gco_block(&block);
            return read;
        },
        values);
    if (ok) measured = values[0];
    *peak = values[0];
    return ok;
}

void BM_VolumeRead(benchmark::State& state) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    prepare_options();
    long peak = 0;
    if (!read_peak(file, &peak)) {
        state.SkipWithError("the model could not be read in a child process");
        return;
    }
    {
        gco_block check{nullptr, 0, 0, 1};
        const bool ok = read_file(file, &check) && closed_solids(check, kBoxFaces) == file.boxes &&
                        closed_solids(check, kCylinderFaces) == file.cylinders;
        free_gco_block(&check);
        if (!ok) {
            state.SkipWithError("the volumes did not read into closed solids");
            return;
        }
    }
    int64_t block_bytes = 0, entities = 0, slots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t before = heapInUse();
        state.ResumeTiming();
        gco_block block{nullptr, 0, 0, 1};
        if (!read_file(file, &block)) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&block);
            return;
        }
        state.PauseTiming();
        block_bytes = heapInUse() - before;
        entities = block.num_ents;
        slots = block.max_ents;
        free_gco_block(&block);
        state.ResumeTiming();
    }
    const int64_t faces = file.faces();
    state.SetItemsProcessed(state.iterations() * faces);
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["gco_entities"] = static_cast<double>(entities);
    state.counters["gco_slots"] = static_cast<double>(slots);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["block_MB"] = static_cast<double>(block_bytes) / 1e6;
    state.counters["block_per_file_byte"] = static_cast<double>(block_bytes) / static_cast<double>(file.size);
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_rss_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(file.size);
}

}  // namespace

BENCHMARK(BM_VolumeRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
