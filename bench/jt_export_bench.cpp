// Export of a part of 1,000,000 triangles through the JT toolkit layer, side
// by side with zlib alone compressing the same vertex bytes at the same
// level, and the memory the export takes compared with the vertex data.
//
// The part is a wavy grid of 1000 strips of 1002 vertices (1000 triangles
// each) with per-vertex normals; the vertex bytes are the records the file
// holds (normal, position: 24 bytes a vertex).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "bench_zlib.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

constexpr int kStrips = 1000;
constexpr int kStripVertices = 1002;  // 1000 triangles a strip

// Vertex and normal of grid point (i, j).
void gridPoint(int i, int j, float* v, float* n) {
  float x = static_cast<float>(i) * 0.01f, y = static_cast<float>(j) * 0.01f;
  float z = 0.3f * std::sin(3.1f * x) * std::cos(2.3f * y);
  v[0] = x;
  v[1] = y;
  v[2] = z;
  float dx = 0.3f * 3.1f * std::cos(3.1f * x) * std::cos(2.3f * y);
  float dy = -0.3f * 2.3f * std::sin(3.1f * x) * std::sin(2.3f * y);
  float len = std::sqrt(dx * dx + dy * dy + 1.0f);
  n[0] = -dx / len;
  n[1] = -dy / len;
  n[2] = 1.0f / len;
}

// Strip s zigzags between grid rows s and s + 1.
void stripData(int s, std::vector<float>& v, std::vector<float>& n) {
  v.resize(3 * kStripVertices);
  n.resize(3 * kStripVertices);
  for (int k = 0; k < kStripVertices; ++k) gridPoint(k / 2, s + (k % 2), &v[3 * k], &n[3 * k]);
}

JtkPart* buildPart() {
  JtkPart* part = JtkEntityFactory::createPart("million");
  JtkTriStripSet* shape = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, 0, 0);
  std::vector<float> v, n;
  for (int s = 0; s < kStrips; ++s) {
    stripData(s, v, n);
    shape->addPrimitive(v.data(), kStripVertices, n.data(), kStripVertices, nullptr, 0, nullptr, 0, 0);
  }
  part->addShape(shape);
  return part;
}

// The vertex records as the file holds them, before compression.
std::vector<uint8_t> vertexBytes() {
  std::vector<float> records;
  records.reserve(static_cast<size_t>(kStrips) * kStripVertices * 6);
  std::vector<float> v, n;
  for (int s = 0; s < kStrips; ++s) {
    stripData(s, v, n);
    for (int k = 0; k < kStripVertices; ++k) {
      records.insert(records.end(), &n[3 * k], &n[3 * k] + 3);
      records.insert(records.end(), &v[3 * k], &v[3 * k] + 3);
    }
  }
  std::vector<uint8_t> bytes(records.size() * 4);
  std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

std::string benchDir() {
  std::string dir = "jt_export_bench_output";
  mkdir(dir.c_str(), 0777);
  return dir;
}

void BM_ExportMillionTrianglePart(benchmark::State& state) {
  JtkEntityFactory::init(1, 0, nullptr);
  JtkPart* part = buildPart();
  JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
  exporter->setOutputPath(JtkString(benchDir()));
  for (auto _ : state) {
    if (exporter->exportJt(part) != 1) state.SkipWithError("export failed");
  }
  struct stat st;
  if (stat((benchDir() + "/million.jt").c_str(), &st) == 0) state.counters["file_MB"] = st.st_size / 1e6;
  state.counters["triangles"] = static_cast<double>(kStrips) * (kStripVertices - 2);
  JtkEntityFactory::fini();
}
BENCHMARK(BM_ExportMillionTrianglePart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZlibSameVertexBytes(benchmark::State& state) {
  std::vector<uint8_t> raw = vertexBytes();
  timeZlibOn(state, raw);
}
BENCHMARK(BM_ZlibSameVertexBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak memory, measured in a child process so that earlier benchmarks do not
// count: the resident size before the scene, after the scene, and the peak
// during the export (the peak mark is reset before it).
void BM_ExportPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    long values[3] = {0, 0, 0};
    bool ok = runInChild(
        [](long* v) {
          v[0] = statusKb("VmRSS:");
          JtkEntityFactory::init(1, 0, nullptr);
          JtkPart* part = buildPart();
          v[1] = statusKb("VmRSS:");
          resetPeakMemory();
          JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
          exporter->setOutputPath(JtkString(benchDir()));
          int written = exporter->exportJt(part);
          v[2] = statusKb("VmHWM:");
          return written == 1;
        },
        values);
    if (!ok) {
      state.SkipWithError("child failed");
      break;
    }
    double vertexKb = static_cast<double>(kStrips) * kStripVertices * 24 / 1024.0;
    state.counters["vertex_MB"] = static_cast<double>(kStrips) * kStripVertices * 24 / 1e6;
    state.counters["scene_x"] = (values[1] - values[0]) / vertexKb;            // scene over vertex data
    state.counters["export_extra_x"] = (values[2] - values[1]) / vertexKb;     // export beyond the scene
    state.counters["peak_total_x"] = (values[2] - values[0]) / vertexKb;       // scene and export together
  }
}
BENCHMARK(BM_ExportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
