// Writing a block as the GCO interchange file, against writing the same
// number of bytes with one fwrite.
//
// The block: KW_BENCH_GCO_ENTITIES (default 200,000) entities in groups of
// thirteen, shaped like the B-rep solids a sub-part translation hands over:
// a solid of one shell of six faces, the six faces (one domain of four edge
// uses each, every use with its (u, v) pcurve, a NURBS line of two points),
// and their six psurfaces (NURBS bicubic patches of 4 x 4 control points);
// each entity with a COLOUR attribute, as the readers leave them.
//
// BM_WriteBinary: write_gco_file of the whole block in the binary form (the
// form of the temporary files of sub-part translations and of the STEP BOM
// route). BM_WriteText: the same block in the text form, reported as MB/s
// beside it. BM_Fwrite: the peer, the fastest way to put the same bytes in a
// file: one fwrite of the binary file's bytes (read into memory outside the
// timed part), on the same kind of file (same directory, opened and closed
// inside the timed part as write_gco_file does). It is the bound of any
// writer of this file, which must at least hand the bytes to the C library
// (target: binary throughput at least 0.5 x fwrite's). BM_FwriteBuffers: the
// same bytes handed over 64 KiB and then 1 MiB at a time, as the writer
// does, on an unbuffered stream: the file system's cost of that way of writing, so that
// the difference to BM_WriteBinary is the encoding's own cost.
//
// Agreement first: before the timing each form is written once and read
// back by the test reader (the same number of slots, each of the same type),
// the binary file must hold exactly the bytes that the fwrite sides write,
// and after the timing their files must hold those bytes.
//
// Pin the program to one core (e.g. taskset -c 5); CPU time, Release build;
// the files go to $KW_BENCH_DIR or the temporary directory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <vector>

#include "base/run_options.h"
#include "gcofile/gco_file.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "support/gco_file_reader.h"
#include "support/mixed_block.h"

namespace {

int64_t entity_target() {
    const char* v = std::getenv("KW_BENCH_GCO_ENTITIES");
    return v && std::atoll(v) > 0 ? std::atoll(v) : 200000;
}

std::string bench_path(const char* name) {
    const char* dir = std::getenv("KW_BENCH_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    return std::string(dir) + "/" + name;
}

// One group: six psurfaces, six faces on them, the solid of the six faces.
bool append_group(gco_block* block) {
    double net[4 * 4 * 4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double* p = &net[(r * 4 + c) * 4];
            p[0] = c;
            p[1] = r;
            p[2] = 0.1 * (r * c % 3);
            p[3] = 1;
        }
    const double knots[6] = {0, 0, 0, 1, 1, 1}, origin[3] = {0, 0, 0};
    int32_t faces[6];
    for (int f = 0; f < 6; ++f) {
        gco_psurface* s =
            create_psurface(802, 3, 3, 4, 4, net, 0.0, knots, knots, origin, 0, 0, 0, 0, 0, 0, 0);
        if (!s) return false;
        const int32_t surface = append_entity(block, GCO_PSURFACE, s, 'g');
        gco_face* face = create_face(2100, 0, surface, 1, 4, 1);
        if (!face) return false;
        face->nedges[0] = 4;
        const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (int e = 0; e < 4; ++e) {
            face->edgeptr[e] = 1000 + e;
            const double pts[8] = {corners[e][0], corners[e][1], 0, 1, corners[e + 1][0], corners[e + 1][1], 0, 1};
            const double line_knots[2] = {0, 1};
            face->curvelist[e] = create_pcurve(702, 1, 2, pts, line_knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
            if (!face->curvelist[e]) return false;
        }
        faces[f] = append_entity(block, GCO_FACE, face, 'g');
    }
    const int32_t shells[1] = {6};
    gco_brep* solid = create_bsolid(2400, 1, 1, shells, faces);
    if (!solid) return false;
    const int32_t id = append_entity(block, GCO_BREP, solid, 'n');
    for (int32_t f : faces) static_cast<gco_face*>(block->gco_data[f].entity)->solid = id;
    return true;
}

struct Model {
    gco_block block{nullptr, 0, 0, 1};
    bool ready = false;
    int64_t binary_bytes = 0;
    int64_t text_bytes = 0;
    Model() {
        reset_run_options(run_options);
        run_options.screenprint = 0;
        const int64_t groups = (entity_target() + 12) / 13;
        for (int64_t g = 0; g < groups; ++g)
            if (!append_group(&block)) return;
        ready = true;
    }
    ~Model() { free_gco_block(&block); }
};

Model& model() {
    static Model m;
    return m;
}

int64_t file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string file_bytes(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}

// The block written once in the form and read back by the test reader: the
// same number of slots, each of the same type. Empty when it agrees, else
// the reason.
std::string written_block_disagrees(Model& m, const std::string& path, int form) {
    if (write_gco_file(path.c_str(), form, m.block.gco_data, m.block.num_ents) != 0) return "write_gco_file failed";
    gco_block back{};
    std::string error;
    if (read_gco_file(path, &back, &error) != 0) return "the file does not read back: " + error;
    std::string reason;
    if (back.num_ents != m.block.num_ents) reason = "the file holds another number of entities";
    for (int32_t i = 0; i < m.block.num_ents && reason.empty(); ++i) {
        const entity_header* a = m.block.gco_data[i].header;
        const entity_header* b = back.gco_data[i].header;
        if (!a || !b || a->entity_type != b->entity_type)
            reason = "slot " + std::to_string(i) + " reads back as another type";
    }
    free_gco_block(&back);
    return reason;
}

// The binary file's bytes, made once (and checked as above): the fwrite
// sides write exactly these.
const std::string& binary_file() {
    static std::string bytes;
    static bool made = false;
    if (!made) {
        made = true;
        Model& m = model();
        const std::string path = bench_path("gco_file_write_bench_reference.bin");
        if (m.ready && written_block_disagrees(m, path, 0).empty()) bytes = file_bytes(path);
        std::remove(path.c_str());
    }
    return bytes;
}

void write_form(benchmark::State& state, int form) {
    Model& m = model();
    if (!m.ready) {
        state.SkipWithError("the block could not be made");
        return;
    }
    const std::string path = bench_path(form == 1 ? "gco_file_write_bench.txt" : "gco_file_write_bench.bin");
    // Agreement first: the file reads back as the block, and in the binary
    // form it holds the bytes that the fwrite sides write.
    const std::string disagreement = written_block_disagrees(m, path, form);
    if (!disagreement.empty()) {
        state.SkipWithError(disagreement.c_str());
        return;
    }
    if (form != 1 && (binary_file().empty() || file_bytes(path) != binary_file())) {
        state.SkipWithError("the binary file differs from the bytes of the fwrite sides");
        return;
    }
    for (auto _ : state) {
        if (write_gco_file(path.c_str(), form, m.block.gco_data, m.block.num_ents) != 0) {
            state.SkipWithError("write_gco_file failed");
            break;
        }
    }
    const int64_t bytes = file_size(path);
    (form == 1 ? m.text_bytes : m.binary_bytes) = bytes;
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["entities"] = static_cast<double>(m.block.num_ents);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteBinary(benchmark::State& state) { write_form(state, 0); }
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteText(benchmark::State& state) { write_form(state, 1); }
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The binary file's bytes written with fwrite, checked after the timing:
// all in one call on the stream as fopen makes it (chunk 0), or on an
// unbuffered stream in a first piece of first bytes and then pieces of chunk
// bytes, as the writer hands over its buffer.
void fwrite_binary_bytes(benchmark::State& state, size_t first, size_t chunk) {
    const std::string& bytes = binary_file();
    if (bytes.empty()) {
        state.SkipWithError("the binary file could not be made or read back");
        return;
    }
    const std::string path = bench_path("gco_file_write_bench_fwrite.bin");
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool good = f != nullptr;
        if (good && chunk > 0) std::setvbuf(f, nullptr, _IONBF, 0);
        size_t piece = chunk > 0 ? first : bytes.size();
        for (size_t at = 0; good && at < bytes.size(); at += piece, piece = chunk > 0 ? chunk : piece) {
            const size_t n = std::min(piece, bytes.size() - at);
            good = std::fwrite(bytes.data() + at, 1, n, f) == n;
        }
        if (f && std::fclose(f) != 0) good = false;
        if (!good) {
            state.SkipWithError("fwrite failed");
            break;
        }
    }
    if (file_bytes(path) != bytes) state.SkipWithError("the fwrite file does not hold the binary file's bytes");
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_Fwrite(benchmark::State& state) { fwrite_binary_bytes(state, 0, 0); }
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Not the peer: the file system's share of the writer's way of handing over
// its bytes (64 KiB, then 1 MiB at a time), so that the encoding's own cost
// is the difference between BM_WriteBinary and this.
void BM_FwriteBuffers(benchmark::State& state) { fwrite_binary_bytes(state, 1 << 16, 1 << 20); }
BENCHMARK(BM_FwriteBuffers)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
