// A facetted solid of 1,000,000 facets, each a unit square with a square
// hole, cut into 8,000,000 triangles and split into shapes (the shape limit
// set to 1,000,001 facets so that the solid is cut before it is split),
// then written as a JT file; side by side with zlib alone compressing the
// same vertex bytes (normal and position of every triangle corner, as the
// file holds them) at the same level; and the peak memory of cutting,
// splitting and writing compared with the facet data.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "bench_memory.h"
#include "bench_zlib.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "jt/fsol_shapes.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

constexpr int kSide = 1000;                          // facets per row and per column
constexpr int kFacets = kSide * kSide;
constexpr long kTriangles = 8L * kFacets;            // 8 points and 2 loops: 8 triangles a facet
constexpr double kFacetArea = 1.0 - 0.25;            // unit square less a hole of side 0.5

// A block holding the facetted solid as its only entity.
gco_block buildBlock() {
  gco_block block{nullptr, 0, 0, 1};
  fsol* f = create_fsol(2851, 8 * kFacets, kFacets);
  if (!f || grow_gco_block(&block, 1) != 0) std::abort();
  for (int k = 0; k < kFacets; ++k) {
    double x = k % kSide, y = k / kSide, z = 0.01 * std::sin(0.01 * k);
    const double c[8][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
    for (int p = 0; p < 8; ++p) {
      double* q = f->points[8 * k + p];
      q[0] = x + c[p][0];
      q[1] = y + c[p][1];
      q[2] = z;
    }
    fsol_facet& r = f->facets[k];
    r.npoly = 2;
    r.polys = static_cast<int32_t*>(std::malloc(10 * sizeof(int32_t)));
    const int32_t b = 8 * k;
    const int32_t list[10] = {4, b, b + 1, b + 2, b + 3, 4, b + 4, b + 7, b + 6, b + 5};
    std::memcpy(r.polys, list, sizeof list);
    r.normal[2] = 1;
  }
  block.num_ents = 1;
  block.gco_data[0].he_id = 0;
  block.gco_data[0].tg_id = 0;
  block.gco_data[0].header = create_entity_header(600, GCO_FSOL, 1, 'm', 'y', 'y', 'n');
  block.gco_data[0].entity = f;
  return block;
}

std::string benchDir() {
  std::string dir = "fsol_export_bench_output";
  mkdir(dir.c_str(), 0777);
  return dir;
}

// Cuts, splits and writes; the part's shapes stay for the caller to check.
bool cutSplitWrite(gco_block& block, JtkPart*& part) {
  run_options.max_shape_size = kFacets + 1;
  part = JtkEntityFactory::createPart("holes");
  if (put_fsol_shapes(&block, 0, -1, part, nullptr) != 0) return false;
  JtWriteRequest request;
  request.top = part;
  request.outputDir = benchDir();
  JtWriteResult result;
  return writeJtFiles(request, result) == 1;
}

// Triangle count and area of the part's shapes.
void measure(const JtkPart* part, long& triangles, double& area) {
  triangles = 0;
  area = 0;
  for (int s = 0; s < part->numShapes(); ++s) {
    const JtkShape* shape = part->getShape(s);
    triangles += shape->numPrimitives();
    for (int t = 0; t + 3 <= shape->numVertices(); t += 3) {
      const float *a = shape->position(t), *b = shape->position(t + 1), *c = shape->position(t + 2);
      double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
      area += 0.5 * std::sqrt(x * x + y * y + z * z);
    }
  }
}

// Registered first, so that its child starts from a heap that earlier
// benchmarks have not grown.
// Peak memory in a child process: the resident size before the solid, with
// the solid (the facet data), and the peak while it is cut, split and written.
void BM_FsolPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    long values[3] = {0, 0, 0};
    bool ok = runInChild(
        [](long* v) {
          v[0] = statusKb("VmRSS:");
          JtkEntityFactory::init(1, 0, nullptr);
          gco_block block = buildBlock();
          v[1] = statusKb("VmRSS:");
          resetPeakMemory();
          JtkPart* part = nullptr;
          bool written = cutSplitWrite(block, part);
          v[2] = statusKb("VmHWM:");
          return written;
        },
        values);
    if (!ok) {
      state.SkipWithError("child failed");
      break;
    }
    // The facet data: points, facet records and loop lists (10 integers a facet).
    double facetKb = (8.0 * kFacets * sizeof(Avector) + kFacets * (sizeof(fsol_facet) + 10 * sizeof(int32_t))) / 1024.0;
    state.counters["facet_data_MB"] = facetKb * 1024 / 1e6;
    state.counters["facet_rss_MB"] = (values[1] - values[0]) * 1024 / 1e6;
    state.counters["peak_MB"] = (values[2] - values[0]) * 1024 / 1e6;
    state.counters["peak_over_facet_data_x"] = (values[2] - values[0]) / facetKb;
  }
}
BENCHMARK(BM_FsolPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FsolCutSplitWrite(benchmark::State& state) {
  long triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    JtkEntityFactory::init(1, 0, nullptr);
    gco_block block = buildBlock();
    state.ResumeTiming();
    JtkPart* part = nullptr;
    bool ok = cutSplitWrite(block, part);
    state.PauseTiming();
    double area = 0;
    if (ok) measure(part, triangles, area);
    if (!ok || triangles != kTriangles || std::fabs(area - kFacetArea * kFacets) > 1e-3 * kFacets)
      state.SkipWithError("the cut does not cover the facets");
    state.counters["shapes"] = part ? part->numShapes() : 0;
    free_gco_block(&block);
    JtkEntityFactory::fini();
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["triangles_per_s"] =
      benchmark::Counter(static_cast<double>(triangles) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FsolCutSplitWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same vertex bytes through zlib alone.
void BM_FsolZlibSameVertexBytes(benchmark::State& state) {
  std::vector<uint8_t> raw;
  {
    JtkEntityFactory::init(1, 0, nullptr);
    gco_block block = buildBlock();
    run_options.max_shape_size = kFacets + 1;
    JtkPart* part = JtkEntityFactory::createPart("holes");
    if (put_fsol_shapes(&block, 0, -1, part, nullptr) != 0) std::abort();
    free_gco_block(&block);
    std::vector<float> records;
    for (int s = 0; s < part->numShapes(); ++s) {
      const JtkShape* shape = part->getShape(s);
      for (int prim = 0; prim < shape->numPrimitives(); ++prim)
        for (int v = shape->primitiveStart(prim); v < shape->primitiveStart(prim + 1); ++v) {
          const float* n = shape->normal(prim, v);
          const float* p = shape->position(v);
          records.insert(records.end(), n, n + 3);
          records.insert(records.end(), p, p + 3);
        }
    }
    JtkEntityFactory::fini();
    raw.resize(records.size() * 4);
    std::memcpy(raw.data(), records.data(), raw.size());
  }
  timeZlibOn(state, raw);
}
BENCHMARK(BM_FsolZlibSameVertexBytes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();



}  // namespace
