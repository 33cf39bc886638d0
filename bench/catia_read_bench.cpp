// Throughput of the whole model read: open a model file of about 100 MB of
// mixed wireframe and surface elements (points, lines, planes, circles,
// polynomial curves and surfaces, NURBS curves and surfaces) written by the
// test-only writer and read it into a gco_block with get_cat_gco, side by
// side with the open-and-walk of the same file (type, size, layer,
// visibility and colour of every entity). Bytes per second are file bytes.
//
// Counters of the read: GCO entities made, the file size, the memory the
// block holds once the model is closed (heap bytes in use, block_MB) and its
// ratio to the file size.
//
// The file is written by a child process into $KW_BENCH_DIR or the temporary
// directory, and removed at the end. KW_BENCH_MODEL_MB chooses another size.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "gco/gco_block.h"
#include "bench_model_files.h"
#include "support/catia_model_writer.h"

namespace {

// One group of twelve elements on two rings and several layers.
void add_group(CatiaWriterModel& m, int g) {
    const double x = g;
    CatiaWriterEntity p = catia_point(x, 1, 1);
    p.layer = g % 256;
    p.colour = 1 + g % 125;
    m.entities.push_back(p);
    m.entities.push_back(catia_line({x, 0, 0}, {x, 1, 1}));
    m.entities.push_back(catia_line({x, 1, 0}, {x, 2, 1}));
    CatiaWriterEntity plane = catia_plane({x, 0, 0}, {1, 0, 0}, {0, 1, 0});
    plane.ring = 1;
    m.entities.push_back(plane);
    m.entities.push_back(catia_conic({0, 0.5, 0.5, 2, 0, 0, M_PI}, static_cast<int>(m.entities.size()) - 1));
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
        patch.x.push_back(x + (k % 4 == 1 ? 1 : 0));
        patch.y.push_back(k == 4 ? 1 : 0);
        patch.z.push_back(0.1 * k);
    }
    m.entities.push_back(catia_surface(2, 2, std::vector<CatiaWriterPatch>(4, patch)));
    m.entities.push_back(catia_nurbs_curve(3, {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x + 1, 2, 0}, {x + 2, 2, 1}},
                                           {1, 1, 2, 1, 1}, {0, 0.5, 1}, {4, 1, 4}, 0, 1));
    std::vector<std::array<double, 3>> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) net.push_back({x + i, static_cast<double>(j), 0.25 * i * j});
    }
    m.entities.push_back(catia_nurbs_surface(3, 3, 4, 4, net, std::vector<double>(16, 1.0), {0, 1}, {4, 4}, {0, 1},
                                             {4, 4}));
    m.entities.push_back(catia_point(x, 2, 2));
    m.entities.push_back(catia_line({x, 2, 0}, {x, 3, 1}));
}

struct BenchFile {
    std::string path;   // the model file
    int64_t size = 0;   // its size in bytes
};

const BenchFile& bench_file() {
    static BenchFile file = [] {
        BenchFile f;
        f.path = bench_models::model_path("catia_read_bench");
        const int64_t target = bench_models::env_number("KW_BENCH_MODEL_MB", 100) * 1000 * 1000;
        f.size = bench_models::write_model(
            f.path, [target] { return bench_models::sized_model(add_group, "READ BENCHMARK MODEL", target); });
        return f;
    }();
    return file;
}

void prepare_options() {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    entmask[MASK_CURVE] = MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS;
    entmask[MASK_SURFACE] = MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS;
}

void BM_ModelOpenAndWalk(benchmark::State& state) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    prepare_options();
    int64_t walked = 0;
    for (auto _ : state) {
        char title[81] = "";
        if (open_cat_model(title, file.path.c_str(), 0, 0) != 0) {
            state.SkipWithError("the model could not be opened");
            return;
        }
        int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
        int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
        const int n = default_entity_types(0, types, flags);
        int32_t model = 1, entity = 0;
        walked = 0;
        while (entity >= 0) {
            int32_t type = 0, size = 0, layer = 0, shown = 0, colour = 0;
            if (next_entity_type(&model, &entity, types, n, &type, &size, &layer, &shown, &colour) != 0) break;
            if (entity < 0) break;
            ++walked;
        }
        close_cat_model(0);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["entities"] = static_cast<double>(walked);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
}

void BM_ModelFullRead(benchmark::State& state) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    prepare_options();
    int64_t entities = 0;
    int64_t block_bytes = 0;
    for (auto _ : state) {
        char title[81] = "";
        // The heap census walks the allocator's lists: not part of the read.
        state.PauseTiming();
        const int64_t before = heapInUse();
        state.ResumeTiming();
        if (open_cat_model(title, file.path.c_str(), 0, 0) != 0) {
            state.SkipWithError("the model could not be opened");
            return;
        }
        read_status = 0;
        gco_block block{nullptr, 0, 0, 1};
        if (get_cat_gco(&block) != 0 || read_status != 0) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&block);
            return;
        }
        close_cat_model(0);
        // Releasing the block is the run's end, not part of the read.
        state.PauseTiming();
        block_bytes = heapInUse() - before;
        entities = block.num_ents;
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["gco_entities"] = static_cast<double>(entities);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["block_MB"] = static_cast<double>(block_bytes) / 1e6;
    state.counters["block_per_file_byte"] = static_cast<double>(block_bytes) / static_cast<double>(file.size);
}

}  // namespace

BENCHMARK(BM_ModelOpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ModelFullRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
