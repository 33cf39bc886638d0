// The semantic PMI writers beside the stroked writing of the same
// annotations: 10,000 annotations, half of them linear dimensions (a value
// of 25 with a tolerance of +-0.1, a text block "25.00", a dimension line,
// two extension lines and two arrow lines), half notes of three lines
// ("NOTE 1", "MACHINED SURFACE", "SEE SHEET 2" on two line numbers) with a
// leader line, each
// written as the stroked PMI entity of its kind on one JT part.
//
// BM_StrokedWriting: the stroked entity of every annotation (put_stroked_pmi).
// BM_StrokedAndSemantic: the same, each entity followed by its semantic
// writer (put_semantic_dimension, put_semantic_note), as the export does.
// The semantic writers' cost is BM_StrokedAndSemantic - BM_StrokedWriting;
// the target is that cost at most 1 x BM_StrokedWriting.
//
// Agreement first: before anything is timed, one pass of each side is made
// and checked: the stroked side gives 10,000 entities with their polylines
// and no semantic content; the other side the same entities with the same
// polylines, each dimension with its value 25 and tolerance display, each
// note with one text of the five items "NOTE 1", "/n", "MACHINED SURFACE",
// "SEE SHEET 2" ... as the writers make them.
//
// Pin to one core (taskset -c N); Release build; CPU time medians over
// repetitions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "bench_sides.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

constexpr int kAnnotations = 10000;

void set_text(dim2_text_line* l, const char* text) {
  const size_t n = std::strlen(text);
  l->string->nchars = static_cast<int32_t>(n);
  l->string->chars = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
  for (size_t i = 0; i < n; ++i) l->string->chars[i] = static_cast<unsigned char>(text[i]);
}

Gco_char_block2* add_block(dimension2* d, double x, double y) {
  d->text = static_cast<Gco_char_block2**>(
      std::realloc(d->text, sizeof(Gco_char_block2*) * static_cast<size_t>(d->ntext + 1)));
  Gco_char_block2* b = create_dimension2_text(0);
  for (int k = 0; k < 3; ++k) b->orient[k][k] = 1.0;
  b->origin = {x, y, 0};
  d->text[d->ntext++] = b;
  return b;
}

dim2_text_line* add_line_of_text(Gco_char_block2* b, int nline, const char* text) {
  b->stxt = static_cast<dim2_text_line**>(
      std::realloc(b->stxt, sizeof(dim2_text_line*) * static_cast<size_t>(b->nstxt + 1)));
  dim2_text_line* l = create_dimension2_text_line(0);
  l->nline = nline;
  l->params.height = 2.5;
  l->params.width = 2.0;
  set_text(l, text);
  b->stxt[b->nstxt++] = l;
  return l;
}

void add_graphic_line(dimension2* d, int type, double x0, double y0, double x1, double y1) {
  d->graphics = static_cast<dim2_graphic**>(
      std::realloc(d->graphics, sizeof(dim2_graphic*) * static_cast<size_t>(d->ngraphics + 1)));
  auto* g = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
  g->type = type;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  d->graphics[d->ngraphics++] = g;
}

dimension2* linear_dimension(double x) {
  dimension2* d = create_dimension2(-1);
  d->dim_type = 0;
  d->appearance = static_cast<dim2_appearance*>(std::calloc(1, sizeof(dim2_appearance)));
  d->appearance->first_value = static_cast<dim2_value_format*>(std::calloc(1, sizeof(dim2_value_format)));
  d->appearance->first_value->tolerance_type = 5;
  d->appearance->first_value->linear_precision = 2;
  std::strcpy(d->appearance->first_value->units, "MM");
  d->nvals = 1;
  d->value = static_cast<double*>(std::malloc(sizeof(double)));
  d->lower_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
  d->upper_tol_value = static_cast<double*>(std::malloc(sizeof(double)));
  d->value[0] = 25;
  d->lower_tol_value[0] = 0.1;
  d->upper_tol_value[0] = 0.1;
  add_line_of_text(add_block(d, x + 10, 5), 1, "25.00")->nline = 1;
  add_graphic_line(d, 1, x, 4, x + 25, 4);    // dimension line
  add_graphic_line(d, 2, x, 0, x, 6);         // extension lines
  add_graphic_line(d, 2, x + 25, 0, x + 25, 6);
  add_graphic_line(d, 3, x, 4, x + 2, 4.5);   // arrows
  add_graphic_line(d, 3, x + 25, 4, x + 23, 4.5);
  return d;
}

dimension2* note(double x) {
  dimension2* d = create_dimension2(-1);
  d->dim_type = 9;
  Gco_char_block2* b = add_block(d, x, 20);
  add_line_of_text(b, 1, "NOTE 1");
  add_line_of_text(b, 2, "MACHINED SURFACE");
  add_line_of_text(b, 2, "SEE SHEET 2");
  add_graphic_line(d, 2, x, 19, x - 5, 12);   // leader
  return d;
}

// Stores object in the next slot of block under a new header (layer 1, model space).
void add_entity(gco_block& block, int type, void* object) {
  if (block.num_ents >= block.max_ents && grow_gco_block(&block, 1) != 0) return;
  const int32_t id = block.num_ents++;
  gco_data& slot = block.gco_data[id];
  slot.he_id = id;
  slot.tg_id = 0;
  slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  slot.entity = object;
}

// The annotations, built once (and kept for the program's life): dimension
// at even slots, note at odd ones.
gco_block& annotations() {
  static gco_block* block = [] {
    auto* b = new gco_block{nullptr, 0, 0, 1};
    for (int i = 0; i < kAnnotations; ++i)
      add_entity(*b, GCO_DIMENSION2, i % 2 ? note(30.0 * i) : linear_dimension(30.0 * i));
    return b;
  }();
  return *block;
}

void set_options() {
  run_options.extended_pmi = 1;
  run_options.semantic_pmi = 0;
  run_options.pmi_scale = 0;
  run_options.units = 1.0;
  run_options.debug = 0;
  run_options.warnings = 0;
}

// One pass over every annotation onto a new part; the part.
JtkPart* write_all(bool semantic) {
  gco_block* block = &annotations();
  JtkPart* part = JtkEntityFactory::createPart("annotations");
  pmi_id_counter = 0;
  for (int i = 0; i < kAnnotations; ++i) {
    put_stroked_pmi(part, block, i);
    if (!semantic) continue;
    const gco_attribute_list* attributes = block->gco_data[i].attributes;
    if (i % 2)
      put_semantic_note(part, block, i, i, attributes);
    else
      put_semantic_dimension(part, block, i, i, attributes);
  }
  return part;
}

bool has_setting(const JtkPMIEntity* e, const std::string& name, double value) {
  for (const JtkPMISetting& s : e->settings())
    if (s.name == name && !s.numbers.empty() && s.numbers[0] == value) return true;
  return false;
}

std::string check_sides() {
  set_options();
  JtkEntityFactory::init(1, 0, nullptr);
  std::string problem;
  JtkPart* stroked = write_all(false);
  JtkPart* both = write_all(true);
  if (annotations().num_ents != kAnnotations) problem = "the annotations were not all stored";
  if (stroked->numEntities(JtkPMI_ENTITY) != kAnnotations || both->numEntities(JtkPMI_ENTITY) != kAnnotations)
    problem = "not one entity per annotation";
  for (int i = 0; problem.empty() && i < kAnnotations; ++i) {
    auto* s = static_cast<JtkPMIVisualEntity*>(stroked->getEntity(JtkPMI_ENTITY, i));
    auto* t = static_cast<JtkPMIVisualEntity*>(both->getEntity(JtkPMI_ENTITY, i));
    const std::string at = "annotation " + std::to_string(i) + ": ";
    if (!s || !t) {
      problem = at + "no entity";
    } else if (s->visualPolylinePoints() != t->visualPolylinePoints() || s->visualPolylinePoints().empty()) {
      problem = at + "the stroked polylines differ";
    } else if (!s->settings().empty()) {
      problem = at + "the stroked side has semantic settings";
    } else if (i % 2 == 0) {
      if (!has_setting(t, "setValue", 25) || !has_setting(t, "setToleranceDisplay", 4))
        problem = at + "the dimension lacks its value or tolerance display";
    } else {
      auto* n = dynamic_cast<JtkPMINote*>(t);
      if (!n || n->numTexts() != 1 || n->texts()[0]->numItems() != 4 ||
          n->texts()[0]->items()[0].str() != "NOTE 1" || n->texts()[0]->items()[1].str() != "/n" ||
          n->texts()[0]->items()[2].str() != "MACHINED SURFACE" || n->texts()[0]->items()[3].str() != "SEE SHEET 2")
        problem = at + "the note lacks its text items";
    }
  }
  JtkEntityFactory::fini();
  return problem;
}

void run(benchmark::State& state, bool semantic) {
  if (!sides_agree<check_sides>(state)) return;
  set_options();
  for (auto _ : state) {
    state.PauseTiming();
    JtkEntityFactory::init(1, 0, nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(write_all(semantic));
    state.PauseTiming();
    JtkEntityFactory::fini();
    state.ResumeTiming();
  }
  state.counters["annotations_per_s"] =
      benchmark::Counter(static_cast<double>(kAnnotations), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StrokedWriting(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_StrokedWriting)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StrokedAndSemantic(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_StrokedAndSemantic)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
