// The drawing annotation pass: a drafted model of 20,000 classic distance
// dimensions and 20,000 draw texts on the plane of one view, with 1,000 draw
// symbols (a draw line and a draw arrow each) and 1,000 draw dittos (of a
// workspace holding a draw line), read whole with the draft option
// (annotations per second), and side by side the
// classic dimension reader on its own against the copy of each dimension's
// main data sub-record, which the emulated routines re-read by design.
//
// Target: a classic dimension costs at most 20 times one copy of its main
// data sub-record (compare BM_ClassicDimensions and BM_MainRecordCopies,
// both per dimension). Before timing, the whole read is checked to make one
// dimension2 per dimension, per text and per symbol's arrow and one string
// per symbol and per ditto, and the reader to make a dimension from every
// record copied. KW_BENCH_ANNOTATIONS chooses another count of dimensions
// and texts (a twentieth of it symbols and dittos).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "bench_model_files.h"
#include "catia4/drafts/classic_dimension_builders.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "catia4/model/record_bytes.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/catia_model_writer_symbols.h"

namespace {

struct AnnotationBenchFile {
    std::string path;
    int64_t size = 0;
    int64_t each = 0;                  // dimensions, and texts
    int64_t placed = 0;                // draw symbols, and draw dittos
    std::vector<int32_t> dimensions;   // entity numbers of the dimensions
};

// The symbols and dittos of the model: a twentieth of the dimensions each.
int64_t placed_count(int64_t n) { return n / 20; }

CatiaWriterModel annotation_model(int64_t n, std::vector<int32_t>* first_last) {
    CatiaWriterModel m;
    m.title = "ANNOTATION PASS BENCHMARK";
    CatiaWriterPlane plane;
    plane.number = 1;
    catia_set_planes(m, {plane});
    CatiaWriterDraft draft;
    draft.name = "SHEET";
    CatiaWriterView view;
    view.name = "FRONT";
    view.plane = 1;
    draft.views = {view};
    catia_add_draft(m, draft);
    first_last->push_back(static_cast<int32_t>(m.entities.size()));
    for (int64_t i = 0; i < n; ++i) {
        CatiaClassicDimension d;
        d.subtype = 16;
        d.x = static_cast<double>(i % 500);
        d.y = static_cast<double>(i % 300);
        d.values = {10.0 + static_cast<double>(i % 90)};
        d.decimals = static_cast<int>(i % 3);
        m.entities.push_back(catia_classic_dimension(d, m.form, 1));
        CatiaDrawText t;
        t.kind = 1;
        t.x = d.x;
        t.y = d.y + 5;
        t.font = 1;
        t.pieces = {{1, "TEXT" + std::to_string(i % 100)}, {2, "LINE"}};
        m.entities.push_back(catia_draw_text(t, m.form, 1));
    }
    // Draw symbols of a definition holding a draw line (y = 0 from x = 0 to
    // 5) and a draw arrow; draw dittos of a workspace holding a draw line.
    CatiaSymbolElement line;
    line.type = 81;
    line.values = {0.0, 1.0, 0.0, 0.0, 5.0};
    CatiaSymbolElement arrow;
    arrow.type = 100;
    arrow.subtype = 11;
    arrow.values = {1.0, 1.0, 0.5, 4.0, 1.0, 0.0};
    const int definition = catia_add_symbol_definition(m, "BENCH", {line, arrow});
    const int workspace = catia_add_workspace(m, {catia_draw_line(0.0, 1.0, 0.0, 0.0, 3.0, 1)});
    for (int64_t i = 0; i < placed_count(n); ++i) {
        const double x = static_cast<double>(i % 400), y = static_cast<double>(i % 250);
        m.entities.push_back(catia_draw_symbol(definition, x, y, 0.0, 1.0, {}, 1));
        m.entities.push_back(catia_draw_ditto(workspace, x, y + 2, 0.0, 2.0, 1));
    }
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, m.form));
    return m;
}

const AnnotationBenchFile& bench_file() {
    static AnnotationBenchFile file = [] {
        AnnotationBenchFile f;
        f.each = bench_models::env_number("KW_BENCH_ANNOTATIONS", 20000);
        f.placed = placed_count(f.each);
        f.path = bench_models::model_path("annotation_pass_bench");
        CatiaWriterLayout layout;
        std::vector<int32_t> first;
        const CatiaWriterModel m = annotation_model(f.each, &first);
        const std::vector<unsigned char> bytes = write_catia_model(m, &layout);
        f.size = save_catia_file(f.path, bytes) ? static_cast<int64_t>(bytes.size()) : 0;
        for (int64_t i = 0; i < f.each; ++i) {
            f.dimensions.push_back(layout.entity_numbers[static_cast<size_t>(first[0] + 2 * i)]);
        }
        return f;
    }();
    return file;
}

void prepare_options() {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    entmask[MASK_DIMENSION] = 1;   // dimensions are read when the masks ask
    run_options.draft = 2;
}

// The whole read makes one dimension2 per dimension, per text and per
// symbol's arrow, and one string per symbol and per ditto.
bool whole_read_check(const AnnotationBenchFile& f, std::string* why) {
    prepare_options();
    gco_block block{nullptr, 0, 0, 1};
    const bool ok = bench_models::read_model(f.path, &block);
    int64_t dims = 0, texts = 0, arrows = 0, strings = 0;
    for (int32_t i = 0; ok && i < block.num_ents; ++i) {
        if (!block.gco_data[i].header) continue;
        if (slot_entity_type(block.gco_data, i) == GCO_STRING) ++strings;
        if (slot_entity_type(block.gco_data, i) != GCO_DIMENSION2) continue;
        const auto* d = static_cast<const dimension2*>(block.gco_data[i].entity);
        if (d->dim_type == 0) ++dims;
        if (d->dim_type == 9) ++texts;
        if (d->dim_type == 21) ++arrows;
    }
    free_gco_block(&block);
    if (!ok || dims != f.each || texts != f.each || arrows != f.placed || strings != 2 * f.placed) {
        *why = "the read made " + std::to_string(dims) + " dimensions, " + std::to_string(texts) + " texts, " +
               std::to_string(arrows) + " arrows and " + std::to_string(strings) + " strings";
        return false;
    }
    return true;
}

bool open_bench_model(const AnnotationBenchFile& f) {
    prepare_options();
    char title[81] = "";
    if (open_cat_model(title, f.path.c_str(), 0, 0) != 0) return false;
    set_current_view(1);
    return true;
}

// The reader on its own: one dimension2 per dimension, freed again.
int64_t read_dimensions(const AnnotationBenchFile& f, gco_block* block) {
    int64_t made = 0;
    for (int32_t jdim : f.dimensions) {
        int32_t next = 0;
        if (read_cat_dimension(0, jdim, 0, 'n', 1, 0, &next, block) == 0 && next == 1) {
            ++made;
            free_gco_entity_slot(block->gco_data, 0);
            set_unused_slot(block->gco_data[0]);
        }
    }
    return made;
}

int64_t copy_records(const AnnotationBenchFile& f) {
    int64_t copied = 0;
    RecordBytes r;
    for (int32_t jdim : f.dimensions) {
        if (copy_dim_record(jdim, r) == 0) ++copied;
    }
    return copied;
}

bool checked(const AnnotationBenchFile& f) {
    static const bool ok = [&] {
        std::string why;
        if (f.size <= 0) {
            std::fprintf(stderr, "annotation_pass_bench: the model file could not be written\n");
            return false;
        }
        if (!whole_read_check(f, &why)) {
            std::fprintf(stderr, "annotation_pass_bench: %s\n", why.c_str());
            return false;
        }
        if (!open_bench_model(f)) return false;
        gco_block block{nullptr, 0, 0, 1};
        grow_gco_block(&block, 1);
        const int64_t made = read_dimensions(f, &block);
        const int64_t copied = copy_records(f);
        free_gco_block(&block);
        close_cat_model(0);
        if (made != f.each || copied != f.each) {
            std::fprintf(stderr, "annotation_pass_bench: %lld dimensions read, %lld records copied\n",
                         static_cast<long long>(made), static_cast<long long>(copied));
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_AnnotationPassRead(benchmark::State& state) {
    const AnnotationBenchFile& f = bench_file();
    if (!checked(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    prepare_options();
    for (auto _ : state) {
        gco_block block{nullptr, 0, 0, 1};
        if (!bench_models::read_model(f.path, &block)) {
            state.SkipWithError("the model could not be read");
            free_gco_block(&block);
            return;
        }
        state.PauseTiming();
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.counters["annotations_per_second"] =
        benchmark::Counter(static_cast<double>(2 * f.each + f.placed) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ClassicDimensions(benchmark::State& state) {
    const AnnotationBenchFile& f = bench_file();
    if (!checked(f) || !open_bench_model(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    gco_block block{nullptr, 0, 0, 1};
    grow_gco_block(&block, 1);
    for (auto _ : state) benchmark::DoNotOptimize(read_dimensions(f, &block));
    free_gco_block(&block);
    close_cat_model(0);
    state.SetItemsProcessed(state.iterations() * f.each);
}

void BM_MainRecordCopies(benchmark::State& state) {
    const AnnotationBenchFile& f = bench_file();
    if (!checked(f) || !open_bench_model(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(copy_records(f));
    close_cat_model(0);
    state.SetItemsProcessed(state.iterations() * f.each);
}

}  // namespace

BENCHMARK(BM_AnnotationPassRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassicDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainRecordCopies)->Unit(benchmark::kMillisecond);
