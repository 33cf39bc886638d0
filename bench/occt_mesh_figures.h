// What the benchmarks that mesh shapes with Open CASCADE share: the figures
// of a mesh (triangles, area, the largest measured chord error), Open
// CASCADE's mesher with either of its 2D triangulators, its triangles read
// back and measured against the exact surfaces, and the run on plain malloc.
//
// Open CASCADE's triangulation classes cannot be compiled against the
// installed headers (a header they include is missing), so its triangles are
// read back from the triangulation section of each meshed face written as a
// BRep file. The chord error of a triangle is the largest distance between
// its centroid or an edge midpoint and the surface (the distance to the
// surface point at the mean of its corners' (u, v), or less when a
// projection onto the surface from there, or past the deflection from
// anywhere, finds a nearer point).
#ifndef KW_BENCH_OCCT_MESH_FIGURES_H
#define KW_BENCH_OCCT_MESH_FIGURES_H

#include <benchmark/benchmark.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <IMeshTools_MeshAlgoType.hxx>
#include <IMeshTools_Parameters.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

struct MeshFigures {
    long triangles = 0;
    double area = 0;
    double chord = 0;        // largest measured chord error
    double seconds = 0;      // one facetting of the whole case
    bool ok = false;
    std::string why;
};

// Area and chord error of one triangle given its corners and the distance of
// a point to the surface found from a start (u, v).
template <class Distance>
inline void measure_triangle(const double* p[3], const double* q[3], Distance distance, MeshFigures* m) {
    const double e[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double f[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    m->area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ++m->triangles;
    const int corners[4][3] = {{0, 1, 2}, {0, 1, -1}, {1, 2, -1}, {2, 0, -1}};
    for (const auto& c : corners) {
        const int k = c[2] < 0 ? 2 : 3;
        double P[3] = {0, 0, 0}, uv[2] = {0, 0};
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < 3; ++j) P[j] += p[c[i]][j] / k;
            for (int j = 0; j < 2; ++j) uv[j] += q[c[i]][j] / k;
        }
        m->chord = std::max(m->chord, distance(P, uv));
    }
}

// The first triangulation of a BRep file: its nodes, (u, v) nodes and
// triangles (1-based node numbers). false when the file holds none with
// (u, v) nodes.
inline bool read_triangulation(const std::string& path, std::vector<double>* xyz, std::vector<double>* uv,
                        std::vector<int>* tri) {
    std::ifstream in(path);
    std::string word;
    while (in >> word && word != "Triangulations") {
    }
    int count = 0;
    if (!(in >> count) || count < 1) return false;
    std::string header;
    std::getline(in, header);
    std::getline(in, header);
    std::istringstream h(header);
    std::vector<double> fields;
    for (double v; h >> v;) fields.push_back(v);
    if (fields.size() < 4 || fields[2] != 1.0) return false;
    const long nodes = static_cast<long>(fields[0]), triangles = static_cast<long>(fields[1]);
    if (nodes < 3 || triangles < 1) return false;
    xyz->resize(3 * static_cast<size_t>(nodes));
    uv->resize(2 * static_cast<size_t>(nodes));
    tri->resize(3 * static_cast<size_t>(triangles));
    for (double& v : *xyz) in >> v;
    for (double& v : *uv) in >> v;
    for (int& v : *tri) {
        in >> v;
        if (v < 1 || v > nodes) return false;
    }
    return static_cast<bool>(in);
}

inline MeshFigures measure_occt(const TopoDS_Shape& shape, double deflection) {
    MeshFigures m;
    const std::string path = "/tmp/occt_mesh_figures_" + std::to_string(static_cast<long>(::getpid())) + ".brep";
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        const TopoDS_Face& face = TopoDS::Face(x.Current());
        std::vector<double> pts, uvs;
        std::vector<int> tris;
        if (!BRepTools::Write(face, path.c_str()) || !read_triangulation(path, &pts, &uvs, &tris)) {
            m.why = "a face without a triangulation with (u, v) nodes";
            std::remove(path.c_str());
            return m;
        }
        // A face is written without its place in the shape: its nodes and
        // its surface are both in the face's own frame.
        BRepAdaptor_Surface surf(TopoDS::Face(face.Located(TopLoc_Location())));
        Extrema_GenLocateExtPS locate(surf);
        const Handle(Geom_Surface) geom = surf.Surface().Surface();
        auto distance = [&](const double P[3], const double uv[2]) {
            const gp_Pnt p(P[0], P[1], P[2]);
            double d = p.Distance(surf.Value(uv[0], uv[1]));
            locate.Perform(p, uv[0], uv[1], Standard_True);
            if (locate.IsDone()) d = std::min(d, std::sqrt(locate.SquareDistance()));
            if (d > deflection) {
                // The start may lie across a seam or at a pole: search the whole surface.
                GeomAPI_ProjectPointOnSurf global(p, geom);
                if (global.IsDone() && global.NbPoints() > 0) d = std::min(d, global.LowerDistance());
            }
            return d;
        };
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            const int a = tris[k] - 1, b = tris[k + 1] - 1, c = tris[k + 2] - 1;
            const double* p[3] = {&pts[3 * static_cast<size_t>(a)], &pts[3 * static_cast<size_t>(b)],
                                  &pts[3 * static_cast<size_t>(c)]};
            const double* q[3] = {&uvs[2 * static_cast<size_t>(a)], &uvs[2 * static_cast<size_t>(b)],
                                  &uvs[2 * static_cast<size_t>(c)]};
            measure_triangle(p, q, distance, &m);
        }
    }
    std::remove(path.c_str());
    m.ok = m.triangles > 0;
    if (!m.ok) m.why = "no triangles";
    return m;
}

// Open CASCADE's two 2D triangulators, chosen through the mesher's
// parameters.
struct OcctAlgo {
    const char* name;
    IMeshTools_MeshAlgoType type;
};
inline constexpr OcctAlgo kOcctAlgos[2] = {{"watson", IMeshTools_MeshAlgoType_Watson},
                                    {"delabella", IMeshTools_MeshAlgoType_Delabella}};

// Meshes every face of shape (which holds no mesh) on this thread at the
// linear deflection, with the mesher's own angular deflection (0.5).
inline bool mesh_occt(const TopoDS_Shape& shape, IMeshTools_MeshAlgoType algo, double deflection) {
    IMeshTools_Parameters p;
    p.MeshAlgo = algo;
    p.Deflection = deflection;
    p.Angle = 0.5;
    p.InParallel = Standard_False;
    p.Relative = Standard_False;
    BRepMesh_IncrementalMesh mesh(shape, p);
    return mesh.IsDone();
}


// Open CASCADE allocates through its memory manager, chosen from the
// environment when its toolkit loads: MMGT_OPT=0 is plain malloc, and
// MMGT_CLEAR=0 keeps it from zero-filling every block (calloc, the default).
// MMGT_OPT is set to 0, and MMGT_CLEAR to 0 (or to 1 with zero_fill), by
// starting this program again with them when they differ, so that both sides
// allocate through the same malloc. zero_fill is for the makers that read
// memory they never wrote (its pipe sweep does, under valgrind, and fails on
// reused memory without it); the zero-fill is then counted in Open CASCADE's
// time. True when the program runs so; false when it could not be started
// again.
inline bool run_with_plain_malloc(char** argv, bool zero_fill = false) {
    const char* opt = std::getenv("MMGT_OPT");
    const char* clear = std::getenv("MMGT_CLEAR");
    const char* want = zero_fill ? "1" : "0";
    const bool plain = opt && std::strcmp(opt, "0") == 0 && clear && std::strcmp(clear, want) == 0;
    if (!plain) {
        if ((opt && std::strcmp(opt, "0") != 0) || (clear && std::strcmp(clear, want) != 0))
            std::fprintf(stderr, "MMGT_OPT and MMGT_CLEAR are set to 0 and %s for this run (were %s and %s)\n", want,
                         opt ? opt : "unset", clear ? clear : "unset");
        setenv("MMGT_OPT", "0", 1);
        setenv("MMGT_CLEAR", want, 1);
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "cannot start %s again with MMGT_OPT=0 and MMGT_CLEAR=%s: %s\n", argv[0], want,
                     std::strerror(errno));
        return false;
    }
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}

// Registers one benchmark as these benchmarks run: CPU time of the process in
// microseconds, 5 repetitions, the aggregates reported.
template <class Run>
void register_mesh_benchmark(const std::string& name, Run run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// A console reporter that keeps the CPU-time median of every benchmark (in
// its unit) by name, for the table a benchmark prints after its runs.
class MedianKeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }

protected:
    std::map<std::string, double> medians_;
};

// The main of such a benchmark: on plain malloc, the benchmarks that
// register_benchmarks registers, run with the reporter.
inline int run_mesh_benchmarks(int argc, char** argv, void (*register_benchmarks)(),
                               benchmark::BenchmarkReporter* reporter, bool zero_fill = false) {
    if (!run_with_plain_malloc(argv, zero_fill)) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

#endif
