// B-rep volumes written as facets (tess_output): a model of 1,000 cylinder
// volumes (each two planar caps and two half-cylinders on polynomial
// surfaces) written by the test-only writer and read with get_cat_gco, then
// every solid retyped as the export driver does, facetted into a polygon set
// by the facetted-solid entry (put_fsol_jt) and the part written as a JT
// file. The model is read once, outside the timing.
//
// Checked before timing: every solid gives triangles, and the triangles of
// each solid are counted as a closed mesh (every edge used by two triangles,
// once each way) when they are one; the counts are reported, not required,
// since the facetter does not yet close every curved face.
//
// Counters: faces and triangles per second over facetting plus writing
// (real time), facet_share and write_share (the parts of that time spent in
// the facetter and in the JT writer), solids, faces, triangles,
// closed_solids (solids whose mesh is closed) and solids_with_triangles.
//
// KW_BENCH_VOLUMES chooses another volume count.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "bench_model_files.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "jt/block_passes.h"
#include "jt/fsol_shapes.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/catia_model_writer.h"
#include "support/triangle_mesh_check.h"

namespace {

constexpr int kCylinderFaces = 4;

struct BenchFile {
    std::string path;
    int64_t size = 0;
    int64_t volumes = 0;
};

const BenchFile& bench_file() {
    static BenchFile file = [] {
        BenchFile f;
        f.volumes = bench_models::env_number("KW_BENCH_VOLUMES", 1000);
        f.path = bench_models::model_path("tess_export_bench");
        const int64_t n = f.volumes;
        f.size = bench_models::write_model(f.path, [n] {
            CatiaWriterModel m;
            m.title = "TESSELLATED EXPORT BENCHMARK MODEL";
            for (int64_t k = 0; k < n; ++k) {
                const double x = 30.0 * static_cast<double>(k % 40), y = 30.0 * static_cast<double>(k / 40);
                const double r = 5.0 + 0.01 * static_cast<double>(k % 7);
                catia_add_cylinder_volume(m, r, 20.0, {x, y, 0});
            }
            return m;
        });
        return f;
    }();
    return file;
}

std::string bench_dir() {
    std::string dir = "tess_export_bench_output";
    mkdir(dir.c_str(), 0777);
    return dir;
}

struct Run {
    double facet_seconds = 0, write_seconds = 0;
    int64_t solids = 0, faces = 0, triangles = 0, with_triangles = 0, closed = 0;
    bool written = false;
};

// Retypes the block's solids, facets each into the part and writes it; with
// check, also counts the solids whose triangles form a closed mesh.
Run facet_and_write(gco_block* block, bool check) {
    Run r;
    run_options.tess_output = 1;
    run_options.soltol = 0.01;
    run_options.units = 1.0;
    JtkEntityFactory::init(1, 0, nullptr);
    JtkPart* part = JtkEntityFactory::createPart("cylinders");
    std::vector<int32_t> solids;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (slot_entity_type(block->gco_data, id) != GCO_BREP) continue;
        solids.push_back(id);
        const auto* s = static_cast<const gco_brep*>(block->gco_data[id].entity);
        for (int32_t k = 0; k < s->nshells; ++k) r.faces += s->nfaces[k];
    }
    r.solids = static_cast<int64_t>(solids.size());
    toggle_solids_as_fsol(block, 0);
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t id : solids) put_fsol_jt(block, id, part);
    const auto t1 = std::chrono::steady_clock::now();
    JtWriteRequest request;
    request.top = part;
    request.outputDir = bench_dir();
    JtWriteResult result;
    r.written = writeJtFiles(request, result) == 1;
    const auto t2 = std::chrono::steady_clock::now();
    r.facet_seconds = std::chrono::duration<double>(t1 - t0).count();
    r.write_seconds = std::chrono::duration<double>(t2 - t1).count();
    for (int s = 0; s < part->numShapes(); ++s) {
        const JtkShape* shape = part->getShape(s);
        r.triangles += shape->numPrimitives();
        if (shape->numPrimitives() > 0) ++r.with_triangles;
        if (!check) continue;
        std::vector<MeshTriangle> mesh;
        for (int prim = 0; prim < shape->numPrimitives(); ++prim) {
            const int first = shape->primitiveStart(prim);
            if (shape->primitiveStart(prim + 1) - first != 3) continue;
            MeshTriangle t;
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a) t.corner[c][a] = shape->position(first + c)[a];
            mesh.push_back(t);
        }
        const MeshCheck m = check_triangle_mesh(mesh, 1e-4);
        if (m.open_edges == 0 && m.same_way_edges == 0 && m.volume > 0) ++r.closed;
    }
    JtkEntityFactory::fini();
    return r;
}

void BM_TessExportCylinderVolumes(benchmark::State& state) {
    const BenchFile& file = bench_file();
    if (file.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    gco_block block{nullptr, 0, 0, 1};
    if (!bench_models::read_model(file.path, &block)) {
        free_gco_block(&block);
        state.SkipWithError("the model could not be read");
        return;
    }
    const Run check = facet_and_write(&block, true);
    if (!check.written || check.solids != file.volumes || check.faces != kCylinderFaces * file.volumes ||
        check.triangles == 0 || check.with_triangles == 0) {
        free_gco_block(&block);
        state.SkipWithError("the volumes did not facet into triangles");
        return;
    }
    double facet = 0, write = 0;
    Run last;
    for (auto _ : state) {
        last = facet_and_write(&block, false);
        facet += last.facet_seconds;
        write += last.write_seconds;
        state.SetIterationTime(last.facet_seconds + last.write_seconds);
    }
    free_gco_block(&block);
    const double total = facet + write;
    state.counters["solids"] = static_cast<double>(last.solids);
    state.counters["faces"] = static_cast<double>(last.faces);
    state.counters["triangles"] = static_cast<double>(last.triangles);
    state.counters["solids_with_triangles"] = static_cast<double>(check.with_triangles);
    state.counters["closed_solids"] = static_cast<double>(check.closed);
    state.counters["faces_per_s"] = static_cast<double>(last.faces) * state.iterations() / total;
    state.counters["triangles_per_s"] = static_cast<double>(last.triangles) * state.iterations() / total;
    state.counters["facet_share"] = facet / total;
    state.counters["write_share"] = write / total;
}

}  // namespace

BENCHMARK(BM_TessExportCylinderVolumes)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
