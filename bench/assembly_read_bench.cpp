// Assembly read: an assembly file of 1,000 and of 10,000 occurrences of 50
// small models (ten points and lines each), written by the test-only writers
// into a temporary directory, read into a gco_block with get_catasm_gco.
// The time should grow in proportion to the occurrences: each model file is
// read once and every further occurrence only adds a ditto.
//
// Counters: occurrences, GCO entities made, model files opened per read.
// The files are written into $KW_BENCH_DIR or $TMPDIR (else /tmp) and removed
// at the end.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/read/assembly_reader.h"
#include "gco/gco_block.h"
#include "support/catia_assembly_writer.h"
#include "support/catia_model_writer.h"

namespace {

constexpr int kModels = 50;

std::string bench_dir() {
    const char* d = std::getenv("KW_BENCH_DIR");
    if (!d) d = std::getenv("TMPDIR");
    return std::string(d ? d : "/tmp") + "/kw_asm_bench_" + std::to_string(getpid());
}

std::vector<std::string>& written() {
    static std::vector<std::string> files;
    return files;
}

// Removes the files written and their directory when the program ends.
void remove_written() {
    for (const std::string& f : written()) unlink(f.c_str());
    rmdir(bench_dir().c_str());
}

// Writes the models (once) and an assembly of n occurrences; its path.
std::string assembly_of(int n) {
    static std::vector<std::string> models;
    const std::string dir = bench_dir();
    if (models.empty()) {
        mkdir(dir.c_str(), 0700);
        written();   // made before the handler is registered, so it outlives it
        std::atexit(remove_written);
        for (int i = 0; i < kModels; ++i) {
            CatiaWriterModel m;
            for (int k = 0; k < 5; ++k) {
                m.entities.push_back(catia_point(i, k, 0));
                m.entities.push_back(catia_line({double(i), double(k), 0}, {double(i), double(k), 1}));
            }
            models.push_back(dir + "/model_" + std::to_string(i) + ".model");
            save_catia_file(models.back(), write_catia_model(m));
            written().push_back(models.back());
        }
    }
    CatiaAssemblyFile top;
    top.code = "BENCH";
    for (int i = 0; i < n; ++i) {
        CatiaAssemblyOccurrence o;
        o.instance_name = "I" + std::to_string(i);
        o.product_name = "P" + std::to_string(i % kModels);
        o.file_name = models[static_cast<size_t>(i % kModels)];
        o.rows[9] = i;
        top.occurrences.push_back(o);
    }
    const std::string path = dir + "/assembly_" + std::to_string(n) + ".asm";
    save_catia_file(path, write_catia_assembly(top));
    written().push_back(path);
    return path;
}

void BM_AssemblyRead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = assembly_of(n);
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    int64_t entities = 0, opens = 0;
    for (auto _ : state) {
        gco_block block{nullptr, 0, 0, 1};
        const int64_t before = leaf_model_open_count();
        get_catasm_gco(path.c_str(), &block);
        opens = leaf_model_open_count() - before;
        entities = block.num_ents;
        free_gco_block(&block);
    }
    state.counters["occurrences"] = n;
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["model_opens"] = static_cast<double>(opens);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AssemblyRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
