// B-rep solids through the whole program: `catia4jt model out.jt` run as a
// child process on a generated model of 2,000 volumes (KW_BENCH_VOLUMES
// chooses another count), boxes and cylinders in turn (each cylinder two
// planar caps and two half-cylinders on polynomial surfaces) on a grid, once
// with the default options, where each solid becomes a kernel body that the
// JT writer tessellates, and once with tess_output, where the grid facetter
// meshes the faces. The model is written once by the test-only writer.
//
// Checked before timing, once per side: the program succeeds, the JT file
// reads back through the in-tree reader, every grid cell (one solid each)
// holds triangles, and on the default side no solid is reported as not
// written. Closed meshes (every edge used by two triangles, once each way)
// are counted per side and reported, not required.
//
// BM_DefaultBesideTessOutput runs both sides in each iteration; its time is
// the default side's CPU time (the child's user and system time), and its
// counters:
//   default_cpu_s, tess_cpu_s   CPU time of each side per run
//   default_per_tess            default_cpu_s / tess_cpu_s (target: at most 1.5)
//   default_solids_per_s, tess_solids_per_s   solids per CPU second
//   default_triangles, tess_triangles         triangles in each JT file
//   default_closed, tess_closed               solids whose mesh is closed
//   default_jt_bytes, tess_jt_bytes           size of each JT file
//   solids                                    solids in the model
// Run it with repetitions (--benchmark_repetitions=5) for medians.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_child_program.h"
#include "bench_model_files.h"
#include "bench_sides.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

extern char** environ;

namespace {

constexpr double kCell = 30.0;   // grid spacing: each solid lies inside its own cell
constexpr int kColumns = 50;

struct XtBenchFile {
    std::string path;
    std::string dir;   // where the translations write
    int64_t volumes = 0;
};

const XtBenchFile& bench_file() {
    static XtBenchFile file = [] {
        XtBenchFile f;
        f.volumes = bench_models::env_number("KW_BENCH_VOLUMES", 2000);
        f.path = bench_models::model_path("xt_translate_bench");
        f.dir = f.path + ".out";
        std::filesystem::create_directories(f.dir);
        const int64_t n = f.volumes;
        bench_models::write_model(f.path, [n] {
            CatiaWriterModel m;
            m.title = "XT TRANSLATE BENCHMARK MODEL";
            for (int64_t k = 0; k < n; ++k) {
                const double x = kCell * static_cast<double>(k % kColumns);
                const double y = kCell * static_cast<double>(k / kColumns);
                if (k % 2 == 0)
                    catia_add_planar_volume(m, catia_box_sides(10.0, {x, y, 0}), std::vector<int>(6, 1));
                else
                    catia_add_cylinder_volume(m, 5.0, 20.0, {x + 10.0, y + 10.0, 0});
            }
            return m;
        });
        static char dir_to_remove[4096];
        std::snprintf(dir_to_remove, sizeof dir_to_remove, "%s", f.dir.c_str());
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(dir_to_remove, e);
        });
        return f;
    }();
    return file;
}

struct SideRun {
    bool ok = false;
    std::string error;
    double cpu_seconds = 0;
    std::string jt;        // the JT file written
    std::string console;   // the program's console output
};

// Runs the program on the model with the extra options; its CPU time from wait4.
SideRun run_side(const std::string& side, const std::vector<std::string>& extra) {
    const XtBenchFile& f = bench_file();
    SideRun run;
    run.jt = f.dir + "/" + side + ".jt";
    run.console = f.dir + "/" + side + ".console.txt";
    std::vector<std::string> args = {KW_CATIA4JT_PATH, f.path, run.jt};
    args.insert(args.end(), extra.begin(), extra.end());
    const ChildProgramRun child = run_child_program(args, run.console);
    if (!child.started) {
        run.error = "the program could not be started";
        return run;
    }
    if (!child.ok) {
        run.error = "the program failed (see " + run.console + ")";
        return run;
    }
    run.cpu_seconds = child.cpu_seconds;
    run.ok = true;
    return run;
}

std::vector<std::string> side_options(bool tess) {
    return tess ? std::vector<std::string>{"tess_output"} : std::vector<std::string>{};
}

// What the check found of one side's JT file.
struct SideFigures {
    int64_t triangles = 0, closed = 0, cells_with_triangles = 0, jt_bytes = 0;
};
SideFigures figures[2];

std::string check_side(bool tess) {
    const char* name = tess ? "tess" : "default";
    const SideRun run = run_side(name, side_options(tess));
    if (!run.ok) return std::string(name) + ": " + run.error;
    jtread::File file;
    const std::string read = jtread::readFile(run.jt, file);
    if (!read.empty()) return std::string(name) + ": the JT file does not read back: " + read;
    std::map<std::pair<int, int>, std::vector<MeshTriangle>> cells;
    const ShapeTriangles triangles = shape_triangles(file);
    for (const MeshTriangle& t : triangles.triangles) {
        const int cx = static_cast<int>(std::floor(t.corner[0][0] / kCell));
        const int cy = static_cast<int>(std::floor(t.corner[0][1] / kCell));
        cells[{cx, cy}].push_back(t);
    }
    SideFigures& out = figures[tess ? 1 : 0];
    out.triangles = static_cast<int64_t>(triangles.triangles.size());
    out.cells_with_triangles = static_cast<int64_t>(cells.size());
    for (const auto& cell : cells) {
        const MeshCheck m = check_triangle_mesh(cell.second, 1e-4);
        if (m.open_edges == 0 && m.same_way_edges == 0) out.closed++;
    }
    out.jt_bytes = static_cast<int64_t>(std::filesystem::file_size(run.jt));
    if (out.cells_with_triangles != bench_file().volumes)
        return std::string(name) + ": " + std::to_string(out.cells_with_triangles) + " of " +
               std::to_string(bench_file().volumes) + " solids have triangles";
    std::ifstream console(run.console);
    const std::string text((std::istreambuf_iterator<char>(console)), std::istreambuf_iterator<char>());
    if (text.find("not written") != std::string::npos)
        return std::string(name) + ": a solid was not written (see " + run.console + ")";
    return "";
}

std::string check_both_sides() {
    const std::string tess = check_side(true);
    return tess.empty() ? check_side(false) : tess;
}

void BM_DefaultBesideTessOutput(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    double default_cpu = 0, tess_cpu = 0;
    for (auto _ : state) {
        const SideRun xt = run_side("default", side_options(false));
        const SideRun tess = run_side("tess", side_options(true));
        if (!xt.ok || !tess.ok) {
            state.SkipWithError((xt.ok ? tess.error : xt.error).c_str());
            return;
        }
        default_cpu += xt.cpu_seconds;
        tess_cpu += tess.cpu_seconds;
        state.SetIterationTime(xt.cpu_seconds);
    }
    const double runs = static_cast<double>(state.iterations());
    const double solids = static_cast<double>(bench_file().volumes);
    state.counters["default_cpu_s"] = default_cpu / runs;
    state.counters["tess_cpu_s"] = tess_cpu / runs;
    state.counters["default_per_tess"] = tess_cpu > 0 ? default_cpu / tess_cpu : 0;
    state.counters["default_solids_per_s"] = default_cpu > 0 ? solids * runs / default_cpu : 0;
    state.counters["tess_solids_per_s"] = tess_cpu > 0 ? solids * runs / tess_cpu : 0;
    state.counters["default_triangles"] = static_cast<double>(figures[0].triangles);
    state.counters["tess_triangles"] = static_cast<double>(figures[1].triangles);
    state.counters["default_closed"] = static_cast<double>(figures[0].closed);
    state.counters["tess_closed"] = static_cast<double>(figures[1].closed);
    state.counters["default_jt_bytes"] = static_cast<double>(figures[0].jt_bytes);
    state.counters["tess_jt_bytes"] = static_cast<double>(figures[1].jt_bytes);
    state.counters["solids"] = solids;
}
BENCHMARK(BM_DefaultBesideTessOutput)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
