// The whole model read with drafts and without: a model of 200,000 draw
// elements and curves (half space lines, half draw points and draw lines on
// 20 background planes) with 4 drafts of 5 views each, read with get_cat_gco
// once with the draft option and once without, side by side. Entities per
// second count the entities of the model file. Before timing, both reads
// are checked: the space lines read agree, and the drafted read makes the 4
// drawings, the 20 views and every draw element.
//
// Target: the drafted read takes at most 1.5 times the read without drafts.
// The drafted read makes twice the GCO entities (the draw elements are read
// only with drafts), so the counter gco_entities_per_second gives the
// comparison per entity made beside the one per file entity.
// KW_BENCH_DRAFT_ENTITIES chooses another entity count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "bench_model_files.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_drafts.h"

namespace {

constexpr int kDrafts = 4;
constexpr int kViewsPerDraft = 5;
constexpr int kPlanes = kDrafts * kViewsPerDraft;

struct DraftBenchFile {
    std::string path;
    int64_t size = 0;
    int64_t entities = 0;   // lines plus draw elements
};

CatiaWriterModel draft_model(int64_t n) {
    CatiaWriterModel m;
    m.title = "DRAFT READ BENCHMARK";
    std::vector<CatiaWriterPlane> planes;
    for (int p = 1; p <= kPlanes; ++p) {
        CatiaWriterPlane plane;
        plane.number = p;
        plane.origin = {10.0 * p, 0, 0};
        planes.push_back(plane);
    }
    catia_set_planes(m, planes);
    for (int d = 0; d < kDrafts; ++d) {
        CatiaWriterDraft draft;
        draft.name = "SHEET" + std::to_string(d);
        for (int v = 0; v < kViewsPerDraft; ++v) {
            CatiaWriterView view;
            view.name = "V" + std::to_string(v);
            view.plane = 1 + d * kViewsPerDraft + v;
            view.scale = 1 + v;
            draft.views.push_back(view);
        }
        catia_add_draft(m, draft);
    }
    for (int64_t i = 0; i < n / 2; ++i) {
        const double x = static_cast<double>(i % 1000);
        m.entities.push_back(catia_line({x, 0, 0}, {x, 1, 1}));
        const int plane = 1 + static_cast<int>(i % kPlanes);
        m.entities.push_back(i % 2 ? catia_draw_point(x, 1, plane) : catia_draw_line(0, 1, x, -1, 1, plane));
    }
    return m;
}

const DraftBenchFile& bench_file() {
    static DraftBenchFile file = [] {
        DraftBenchFile f;
        f.entities = bench_models::env_number("KW_BENCH_DRAFT_ENTITIES", 200000);
        f.path = bench_models::model_path("draft_read_bench");
        const int64_t n = f.entities;
        f.size = bench_models::write_model(f.path, [n] { return draft_model(n); });
        return f;
    }();
    return file;
}

void prepare_options(bool drafts) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    run_options.draft = drafts ? 2 : -1;
}

struct ReadCounts {
    int64_t strings = 0, points = 0, drawings = 0, views = 0;
};

bool read_counts(const std::string& path, bool drafts, ReadCounts* counts) {
    prepare_options(drafts);
    gco_block block{nullptr, 0, 0, 1};
    const bool ok = bench_models::read_model(path, &block);
    for (int32_t i = 0; ok && i < block.num_ents; ++i) {
        const int t = slot_entity_type(block.gco_data, i);
        if (t == GCO_STRING) ++counts->strings;
        if (t == GCO_POINT) ++counts->points;
        if (t == GCO_DRAWING) ++counts->drawings;
        if (t == GCO_VIEW && block.gco_data[i].he_id >= 0) ++counts->views;
    }
    free_gco_block(&block);
    return ok;
}

// The two reads agree on the space lines; the drafted one adds the drafts
// and every draw element.
bool reads_check(const DraftBenchFile& f, std::string* why) {
    ReadCounts plain, drafted;
    if (!read_counts(f.path, false, &plain) || !read_counts(f.path, true, &drafted)) {
        *why = "a read failed";
        return false;
    }
    const int64_t half = f.entities / 2;
    if (plain.strings != half || drafted.strings != half + (half + 1) / 2 || drafted.points != half / 2 ||
        plain.points != 0 || drafted.drawings != kDrafts || drafted.views != kPlanes || plain.drawings != 0) {
        *why = "the reads do not agree: lines " + std::to_string(plain.strings) + " / " +
               std::to_string(drafted.strings) + ", draw points " + std::to_string(drafted.points) + ", drawings " +
               std::to_string(drafted.drawings) + ", views " + std::to_string(drafted.views);
        return false;
    }
    return true;
}

void BM_ModelRead(benchmark::State& state, bool drafts) {
    const DraftBenchFile& f = bench_file();
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    static const bool checked = [&] {
        std::string why;
        if (!reads_check(f, &why)) {
            std::fprintf(stderr, "draft_read_bench: %s\n", why.c_str());
            return false;
        }
        return true;
    }();
    if (!checked) {
        state.SkipWithError("the drafted and plain reads do not agree");
        return;
    }
    prepare_options(drafts);
    int64_t made = 0;
    for (auto _ : state) {
        gco_block block{nullptr, 0, 0, 1};
        if (!bench_models::read_model(f.path, &block)) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&block);
            return;
        }
        state.PauseTiming();
        made = block.num_ents;
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.entities);
    state.counters["entities"] = static_cast<double>(f.entities);
    state.counters["gco_entities"] = static_cast<double>(made);
    state.counters["gco_entities_per_second"] =
        benchmark::Counter(static_cast<double>(made) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ReadWithoutDrafts(benchmark::State& state) { BM_ModelRead(state, false); }
void BM_ReadWithDrafts(benchmark::State& state) { BM_ModelRead(state, true); }

}  // namespace

BENCHMARK(BM_ReadWithoutDrafts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadWithDrafts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
