// Export of a part holding 10,000 stroked annotations of 200 polyline
// vertices each (twenty polylines of ten vertices, the last of them render
// text, two colour properties, a name and a text with four strokes each)
// through the JT toolkit layer, side by side with zlib alone compressing the
// same PMI segment bytes at the same level.
//
// BM_PmiExport: the whole export of the part (LSG, the PMI segment built
// and compressed, the file written), with the annotations per second.
// BM_PmiElement: building the PMI Manager element alone, uncompressed.
// BM_ZlibSamePmiBytes: compress2 at the writer's level of the segment's
// payload (the element and its end marker) as the file holds it. The target
// is BM_PmiExport at most 1.5 x BM_ZlibSamePmiBytes.
//
// Agreement first: before anything is timed the part is exported once and
// read back by the test JT reader; its PMI segment must hold the 10,000
// generic entities with 200 vertices and 20 polylines each and a text, and
// its payload must be exactly the element built here with the end marker.
//
// Pin to one core (taskset -c N); Release build; CPU time medians over
// repetitions. The file goes to pmi_export_bench_output/ in the current
// directory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "bench_zlib.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

namespace {

constexpr int kAnnotations = 10000;
constexpr int kPolylines = 20;
constexpr int kVertices = 10;  // per polyline: 200 per annotation

std::string benchDir() {
  std::string dir = "pmi_export_bench_output";
  mkdir(dir.c_str(), 0777);
  return dir;
}

JtkPart* buildPart() {
  JtkPart* part = JtkEntityFactory::createPart("annotations");
  std::vector<int> starts;
  std::vector<double> vertices;
  for (int a = 0; a < kAnnotations; ++a) {
    auto* e = dynamic_cast<JtkPMIVisualEntity*>(
        JtkEntityFactory::createPMI(a % 2 ? JtkPMI_DIMENSION : JtkPMI_NOTE, part));
    e->setName(JtkString("Note_" + std::to_string(a)));
    e->setVisualValidity(1);
    const double o[3] = {double(a), 0, 0}, x[3] = {double(a) + 1, 0, 0}, y[3] = {double(a), 1, 0};
    e->setVisualFrame(o, x, y);
    e->setVisualTextHeight(1.75f);
    starts.clear();
    vertices.clear();
    for (int p = 0; p < kPolylines; ++p) {
      starts.push_back(p * kVertices);
      for (int k = 0; k < kVertices; ++k) {
        vertices.push_back(a + 0.01 * k);
        vertices.push_back(0.1 * p + 0.003 * k * k);
        vertices.push_back(0.5);
      }
    }
    starts.push_back(kPolylines * kVertices);
    const int styles[4] = {kPolylines, 0, kPolylines + 1, 8};
    e->setVisualPolylines(3, kPolylines + 1, 4, starts.data(), styles, vertices.data(), nullptr, nullptr, 3,
                          nullptr, nullptr);
    const double box[6] = {0, 0, 3, 0, 0, 1.75};
    e->addVisualTextData(JtkString(std::to_string(a)), box, 1, 0.0, 0);
    const float strokes[8] = {0, 0, 0.5f, 1.75f, 1, 0, 0.2f, 0.8f};
    const int strokeStarts[3] = {0, 3, 4};
    e->setVisualTextStrokes(0, strokes, 4, strokeStarts, 3);
    e->addAttrProperty("PMITextForegroundColor", "0x00332211", 0);
    e->addAttrProperty("PMIGeometryColor", "0x00332211", 0);
    e->setId(a);
  }
  return part;
}

// The PMI segment payload of the exported file, or empty with a problem.
std::vector<uint8_t> exportedPayload(JtkPart* part, std::string& problem) {
  JtWriteRequest request;
  request.top = part;
  request.outputDir = benchDir();
  JtWriteResult result;
  if (writeJtFiles(request, result) != 1 || result.files.empty()) {
    problem = "export failed";
    return {};
  }
  jtread::File file;
  problem = jtread::readFile(result.files.front(), file);
  if (!problem.empty()) return {};
  if (file.pmi.size() != 1) {
    problem = "not one PMI segment";
    return {};
  }
  const jtread::PmiManager& m = file.pmi.begin()->second;
  if (m.version != 7 || m.generic.size() != static_cast<size_t>(kAnnotations)) {
    problem = "wrong PMI version or entity count";
    return {};
  }
  for (size_t i = 0; i < m.generic.size(); ++i) {
    const jtread::PmiGenericEntity& g = m.generic[i];
    if (g.data.polylines.count() != kPolylines || g.data.polylines.indices.back() != kPolylines * kVertices ||
        g.data.texts.size() != 1 || g.data.texts[0].strokes.count() != 2 || g.properties.size() != 3 ||
        g.data.base.userLabel != static_cast<int32_t>(i) || m.text(g.data.texts[0].stringId) != std::to_string(i)) {
      problem = "entity " + std::to_string(i) + " does not read back as written";
      return {};
    }
  }
  for (const jtread::Element& e : file.elements) {
    if (e.kind != jtread::Kind::Part) continue;
    if (const jtread::Segment* s = file.segment(file.lateLoaded(e.id, "JT_LLPROP_PMI"))) return s->data;
  }
  problem = "the part names no PMI segment";
  return {};
}

std::string checkSides() {
  JtkEntityFactory::init(1, 0, nullptr);
  JtkPart* part = buildPart();
  std::string problem;
  std::vector<uint8_t> payload = exportedPayload(part, problem);
  if (problem.empty()) {
    JtBytes element;
    jtPmiElement(*part, element, nullptr, nullptr);
    std::vector<uint8_t> expected = element.data();
    expected.push_back(16);
    for (int i = 0; i < 3; ++i) expected.push_back(0);
    for (int i = 0; i < 16; ++i) expected.push_back(0xFF);
    if (payload != expected) problem = "the file's PMI payload differs from the element built here";
  }
  JtkEntityFactory::fini();
  return problem;
}

void BM_PmiExport(benchmark::State& state) {
  if (!sides_agree<checkSides>(state)) return;
  JtkEntityFactory::init(1, 0, nullptr);
  JtkPart* part = buildPart();
  JtWriteRequest request;
  request.top = part;
  request.outputDir = benchDir();
  for (auto _ : state) {
    JtWriteResult result;
    if (writeJtFiles(request, result) != 1) state.SkipWithError("export failed");
  }
  state.counters["annotations_per_s"] =
      benchmark::Counter(static_cast<double>(kAnnotations), benchmark::Counter::kIsIterationInvariantRate);
  JtkEntityFactory::fini();
}
BENCHMARK(BM_PmiExport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PmiElement(benchmark::State& state) {
  if (!sides_agree<checkSides>(state)) return;
  JtkEntityFactory::init(1, 0, nullptr);
  JtkPart* part = buildPart();
  size_t bytes = 0;
  for (auto _ : state) {
    JtBytes element;
    jtPmiElement(*part, element, nullptr, nullptr);
    bytes = element.size();
    benchmark::DoNotOptimize(element.data().data());
  }
  state.counters["element_MB"] = bytes / 1e6;
  state.counters["annotations_per_s"] =
      benchmark::Counter(static_cast<double>(kAnnotations), benchmark::Counter::kIsIterationInvariantRate);
  JtkEntityFactory::fini();
}
BENCHMARK(BM_PmiElement)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZlibSamePmiBytes(benchmark::State& state) {
  if (!sides_agree<checkSides>(state)) return;
  JtkEntityFactory::init(1, 0, nullptr);
  std::string problem;
  std::vector<uint8_t> payload = exportedPayload(buildPart(), problem);
  JtkEntityFactory::fini();
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  timeZlibOn(state, payload);
}
BENCHMARK(BM_ZlibSamePmiBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
