// The reference of the JT export benchmarks: zlib alone, at the writer's
// level, on the same vertex bytes the writer compresses.
#ifndef KW_BENCH_BENCH_ZLIB_H
#define KW_BENCH_BENCH_ZLIB_H

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/jtk/jt_file_writer.h"

// Times compressing raw once per iteration; reports its size and the packed size.
inline void timeZlibOn(benchmark::State& state, const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(raw.size())));
  uLongf packed = 0;
  for (auto _ : state) {
    packed = static_cast<uLongf>(out.size());
    compress2(out.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), kJtZlibLevel);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertex_MB"] = raw.size() / 1e6;
  state.counters["packed_MB"] = packed / 1e6;
}

#endif
