// The V4 annotation reader: a drafted model of 10,000 single annotations
// (every other one a simple text, the others distances whose value text the
// dimension text engine lays out over their dimension line) and 1,000
// chained annotations of three members (simple texts), each read into a
// dimension2 by the reader on its own (annotations per second), and side by
// side the reading of each read entity's eight sub-records (160 to 167)
// once, which the accessors re-read by design.
//
// Target: an annotation costs at most 20 times reading its eight sub-records
// once (compare BM_V4Annotations and BM_SubRecordReads, both per
// annotation; a chain counts as one annotation that reads its three
// members). Before timing, the reader is checked to make one dimension2 per
// annotation with one text per entity read (each distance's value text
// within its line's length of the line's middle, above the line), and the record reads to find
// every sub-record the writer wrote, and the drawing passes to draw every
// distance's lines. The lines, symbols and graphics are timed on their own
// too (BM_DrawingPasses): target, the reader with them at most twice the
// reader without them (BM_V4Annotations against BM_V4Annotations less
// BM_DrawingPasses). KW_BENCH_V4_ANNOTATIONS chooses another
// count of single annotations (a tenth of it chains).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "bench_model_files.h"
#include "catia4/annotations/annotation_graphics.h"
#include "catia4/annotations/annotation_lines.h"
#include "catia4/annotations/annotation_reader.h"
#include "catia4/annotations/annotation_symbols.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "catia4/model/record_bytes.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_annotations.h"
#include "support/catia_model_writer_drafts.h"

namespace {

struct V4BenchFile {
    std::string path;
    int64_t size = 0;
    int64_t singles = 0, chains = 0;
    std::vector<int32_t> annotations;   // entity numbers of the singles and chain heads
    std::vector<int32_t> subtypes;      // their CATIA subtypes
    std::vector<double> lengths;        // a distance's line length; 0 for a text
    std::vector<int32_t> read;          // entity numbers of the entities the reader reads
    int64_t records = 0;                // sub-records written for the read entities
};

CatiaAnnotation simple_text(int64_t i) {
    CatiaAnnotation a;
    a.type = 9;
    a.subtype = 2;
    a.anchor_x = static_cast<double>(i % 500);
    a.anchor_y = static_cast<double>(i % 300);
    a.text_scale = 3.5;
    a.floats = {0, 0, 0, 0, 0, 0, 0};
    a.shorts = {0};
    a.param_bytes = std::vector<int>(16, 0);
    a.param_bytes[9] = 5;
    a.has167 = true;
    CatiaAnnotationText t;
    t.chars = "TEXT" + std::to_string(i % 100);
    a.texts = {t};
    return a;
}

// A distance of a value from (0, 0) to (20 + i % 50, 0): one value text.
CatiaAnnotation distance(int64_t i) {
    CatiaAnnotation a;
    a.type = 1;
    a.subtype = 2;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    a.floats[5] = 2.0;   // second overrun
    CatiaAnnotationValue v;
    v.value = 20.0 + static_cast<double>(i % 50);
    v.precision = 0.1;
    a.values = {v};
    a.text_scale = 3.5;
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, v.value}, {32, 0.0}};
    a.has167 = true;
    return a;
}

// Sub-records each written entity has: 160 to 166, and 167 (has167).
int records_of(const CatiaAnnotation& a) {
    return a.has160 + a.has161 + a.has163 + a.has164 + a.has165 + a.has166 + a.has167;
}

const V4BenchFile& bench_file() {
    static V4BenchFile file = [] {
        V4BenchFile f;
        f.singles = bench_models::env_number("KW_BENCH_V4_ANNOTATIONS", 10000);
        f.chains = f.singles / 10;
        f.path = bench_models::model_path("annotation_v4_bench");
        CatiaWriterModel m;
        m.title = "V4 ANNOTATION BENCHMARK";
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
        struct Planned {
            size_t index;
            int32_t subtype;
            std::vector<size_t> members;
        };
        std::vector<Planned> planned;
        auto add = [&](const CatiaAnnotation& a) {
            CatiaWriterEntity e = catia_annotation(a, m.form);
            e.view = 1;
            m.entities.push_back(e);
            return m.entities.size() - 1;
        };
        for (int64_t i = 0; i < f.singles; ++i) {
            const CatiaAnnotation a = i % 2 ? distance(i) : simple_text(i);
            planned.push_back({add(a), 2, {}});
            f.lengths.push_back(a.type == 1 ? a.values[0].value : 0.0);
            f.records += records_of(a);
        }
        for (int64_t c = 0; c < f.chains; ++c) {
            CatiaAnnotation head = simple_text(c);
            head.subtype = 3;
            head.chain_element = true;
            Planned p{add(head), 3, {}};
            for (int k = 0; k < 3; ++k) {
                CatiaAnnotation member = simple_text(c + k);
                member.entity_type = 133;
                member.chain_element = true;
                member.has167 = false;
                p.members.push_back(add(member));
                f.records += records_of(member);
            }
            catia_link_annotation_chain(m.entities, p.index, p.members);
            planned.push_back(p);
            f.lengths.push_back(0.0);
        }
        CatiaWriterLayout layout;
        const std::vector<unsigned char> bytes = write_catia_model(m, &layout);
        f.size = save_catia_file(f.path, bytes) ? static_cast<int64_t>(bytes.size()) : 0;
        for (const Planned& p : planned) {
            f.annotations.push_back(layout.entity_numbers[p.index]);
            f.subtypes.push_back(p.subtype);
            if (p.members.empty()) f.read.push_back(layout.entity_numbers[p.index]);
            for (size_t k : p.members) f.read.push_back(layout.entity_numbers[k]);
        }
        return f;
    }();
    return file;
}

bool open_bench_model(const V4BenchFile& f) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    entmask[MASK_DIMENSION] = 1;
    run_options.draft = 2;
    char title[81] = "";
    if (open_cat_model(title, f.path.c_str(), 0, 0) != 0) return false;
    set_current_view(1);
    return true;
}

// The reader on its own: one dimension2 per annotation, freed again; the
// texts made are added into *texts, and the distances whose value text is
// not over their line into *misplaced.
int64_t read_annotations(const V4BenchFile& f, gco_block* block, int64_t* texts, int64_t* misplaced = nullptr) {
    int64_t made = 0;
    for (size_t i = 0; i < f.annotations.size(); ++i) {
        int32_t next = 0;
        if (dr_cat_dim_v4(0, f.annotations[i], f.subtypes[i], 0, 'n', 1, 0, &next, block) == 0 && next == 1) {
            ++made;
            const auto* d = static_cast<const dimension2*>(block->gco_data[0].entity);
            if (texts && d->ntext > 0) *texts += d->text[0]->nstxt;
            if (misplaced && f.lengths[i] > 0.0) {
                const bool ok = d->ntext > 0 && d->text[0]->nstxt > 0 &&
                                std::fabs(d->text[0]->stxt[0]->origin.x - 0.5 * f.lengths[i]) < 1e-6 &&
                                d->text[0]->stxt[0]->origin.y > 0.0;
                if (!ok) ++*misplaced;
            }
            free_gco_entity_slot(block->gco_data, 0);
            set_unused_slot(block->gco_data[0]);
        }
    }
    return made;
}

// The drawing passes alone (lines, symbols, graphics) of every entity read,
// each into a dimension2 of its own, with the counts the reader asks:
// the graphics made. Their share of BM_V4Annotations is what the reader
// costs more for them.
int64_t draw_annotations(const V4BenchFile& f, int64_t* distances_drawn = nullptr) {
    int64_t graphics = 0;
    for (int32_t entity : f.read) {
        AnnotationCounts c;
        int32_t status = 0, type = 0, sub = 0;
        get_annotation_counts(0, entity, &c, &status);
        if (status != 0 || get_annotation_type((entity - 1) * 8, &type, &sub) != 0) continue;
        dimension2* dim = create_dimension2(-1);
        if (!dim) continue;
        dr_cat_dim_lines_v4(0, entity, c.lines, c.extensions, c.symbols, c.masks, dim, 0, type);
        dr_cat_dim_symbols_v4(0, entity, 0, c.symbols, 0, -1, dim, 0);
        dr_cat_dim_graphics_v4(0, entity, c.geometry, dim, 0);
        graphics += dim->ngraphics;
        if (distances_drawn && type == 1 && dim->ngraphics >= 1) ++*distances_drawn;
        free_dimension2(&dim);
    }
    return graphics;
}

// Each read entity's eight sub-records once.
int64_t read_records(const V4BenchFile& f) {
    int64_t found = 0;
    RecordBytes r;
    for (int32_t entity : f.read) {
        const int32_t d = (entity - 1) * 8;
        for (int t = 160; t <= 167; ++t)
            if (read_annot_record(d, t, &r)) ++found;
    }
    return found;
}

bool checked(const V4BenchFile& f) {
    static const bool ok = [&] {
        if (f.size <= 0 || !open_bench_model(f)) {
            std::fprintf(stderr, "annotation_v4_bench: the model could not be written or opened\n");
            return false;
        }
        gco_block block{nullptr, 0, 0, 1};
        grow_gco_block(&block, 1);
        int64_t texts = 0, misplaced = 0;
        const int64_t made = read_annotations(f, &block, &texts, &misplaced);
        const int64_t found = read_records(f);
        int64_t drawn = 0;
        draw_annotations(f, &drawn);
        free_gco_block(&block);
        close_cat_model(0);
        const int64_t annotations = f.singles + f.chains;
        // Every distance (every second single) gets its lines.
        if (made != annotations || texts != static_cast<int64_t>(f.read.size()) || found != f.records ||
            misplaced != 0 || drawn != f.singles / 2) {
            std::fprintf(stderr,
                         "annotation_v4_bench: %lld of %lld annotations, %lld texts, %lld of %lld records, "
                         "%lld value texts misplaced, %lld distances drawn\n",
                         static_cast<long long>(made), static_cast<long long>(annotations),
                         static_cast<long long>(texts), static_cast<long long>(found),
                         static_cast<long long>(f.records), static_cast<long long>(misplaced),
                         static_cast<long long>(drawn));
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_V4Annotations(benchmark::State& state) {
    const V4BenchFile& f = bench_file();
    if (!checked(f) || !open_bench_model(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    gco_block block{nullptr, 0, 0, 1};
    grow_gco_block(&block, 1);
    for (auto _ : state) benchmark::DoNotOptimize(read_annotations(f, &block, nullptr));
    free_gco_block(&block);
    close_cat_model(0);
    const double per = static_cast<double>(f.singles + f.chains);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(per));
    state.counters["annotations_per_second"] =
        benchmark::Counter(per * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SubRecordReads(benchmark::State& state) {
    const V4BenchFile& f = bench_file();
    if (!checked(f) || !open_bench_model(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(read_records(f));
    close_cat_model(0);
    state.SetItemsProcessed(state.iterations() * (f.singles + f.chains));
}

// The lines, symbols and graphics passes on their own, per annotation:
// the reader without them costs BM_V4Annotations less this.
void BM_DrawingPasses(benchmark::State& state) {
    const V4BenchFile& f = bench_file();
    if (!checked(f) || !open_bench_model(f)) {
        state.SkipWithError("the checks before timing failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(draw_annotations(f));
    close_cat_model(0);
    state.SetItemsProcessed(state.iterations() * (f.singles + f.chains));
}

}  // namespace

BENCHMARK(BM_V4Annotations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubRecordReads)->Unit(benchmark::kMillisecond);
