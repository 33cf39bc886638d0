// The edge search of a fillet's picks on a smart CSG solid, against one read
// of all the faces of the local solid it searches.
//
// The model: one smart CSG solid, Union of the fillet operand and a body
// operand whose local solid lists KW_BENCH_PICK_BOXES (default 34) boxes of
// 20 x 10 x 5 in a row along x, 10 apart: 204 faces (about 200 in whole
// boxes) on planes, each with its face box and four straight edges whose
// lines both faces along them share (catia_add_pick_box). The row is shaped
// like a real body: its faces lie spread in space, so the box test keeps
// only the handful of faces around each picked edge, as around an edge of a
// real part. The boxes stand apart because the faces of touching boxes would
// be coplanar, and a neighbour's box edge lying on both planes of the picked
// faces would be found too. The fillet has 20 primary picks, pick k on box
// k * boxes / 20, each naming the two faces that meet at one of five box
// edges in turn (top-front, top-back, front-right, bottom-left, top-right).
// The picks are handed to the searches as the pick reader gives them, face
// references with their faces resolved: the reading of relimited edges and
// pick lists is not part of the search. The file is written by the test-only
// writers in a child process and opened once; its local solid table is
// built and the step state set to the body operand, as the feature reader
// has them when it searches.
//
// BM_PickSearch: find_pick_edges for each of the 20 picks, the search the
// automatic edge pick runs per pick: the local solid's faces listed, the two
// picked faces read into scratch slots, the boxes of all local-solid faces
// read and tested against the overlap of the picked faces' boxes, the faces
// that pass read and their edges tested on both planes, every slot released
// again. Items are picks. Counters: face_reads per pick (the two picked
// faces and the candidates of the first round, found beside the timed loop
// with find_candidate_faces on the same search box; the first round finds
// every edge here, since the picked faces are candidates themselves),
// edges (found by the 20 picks), and read_ratio: the CPU time of the 20
// searches over that of one read of all faces (BM_FaceRead), measured in the
// same process (target: at most 3).
// BM_FeaturePickSearch: the automatic edge pick of the fillet feature
// (auto_pick_edges_using with the model's searches; the picks handed over
// by a stand-in for the pick reader, as above): the 20 searches, each edge
// curve stored as a GCO edge of the feature entity, and the edges chained.
// The block with the feature entity (a fillet psol in slot 1, as the feature
// reader stores it) is made and freed outside the timed part. Items are
// picks; feature_read_ratio: its CPU time over one read of all faces.
// BM_FaceRead: the reference, read_pick_face of each local-solid face into
// scratch slots of a private entity map and their release, as the search
// reads its candidates. It is the fair comparison: the search's own work is
// reading faces with this reader, and one pass over all faces is what a
// search without the box test would cost for one pick. Items are faces.
//
// Agreement first: each pick must give exactly the line of its box edge (20
// edges in all), every face must read, and no scratch slot may stay filled.
//
// Pin the program to one core (e.g. taskset -c 6); CPU time, Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "catia4/csg/auto_edge_pick.h"
#include "catia4/csg/edge_picks.h"
#include "catia4/csg/face_references.h"
#include "catia4/csg/feature_edges.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/pick_edge_search.h"
#include "catia4/csg/pick_geometry.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "gco/gco_block.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "bench_model_files.h"
#include "support/catia_csg_writer.h"
#include "support/catia_pick_writer.h"

namespace {

constexpr int kPicks = 20;
constexpr int kFilletSubtype = 26;
constexpr double kPickTolerance = 0.01;  // model in millimetres

int64_t box_count() { return std::max<int64_t>(bench_models::env_number("KW_BENCH_PICK_BOXES", 34), 1); }

// One pick: the entity numbers of its two faces and of the line expected.
struct BenchPick {
    int32_t face1 = 0, face2 = 0, line = 0;
};

struct PickModel {
    std::string path;
    bool open = false;
    std::vector<BenchPick> picks;
    int32_t solid = 0;  // entity number of the CSG solid
};

// An entity off every ring; its index.
int add_off_ring(CatiaWriterModel& m, CatiaWriterEntity e) {
    e.ring = -1;
    m.entities.push_back(e);
    return static_cast<int>(m.entities.size()) - 1;
}

// A primitive (type byte 255) without sub-records of its own.
int add_plain_primitive(CatiaWriterModel& m) {
    CatiaWriterEntity p;
    p.type_byte = 255;
    p.subtype = 1;
    p.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    return add_off_ring(m, p);
}

// The box edge two sides share, as the (ordered) corners of its line.
std::pair<std::array<double, 3>, std::array<double, 3>> shared_edge(const PickBox& box, int a, int b) {
    // Bottom and top fix z, front and back y, left and right x; the first
    // of each pair at lo, the second at hi.
    auto axis_of = [](int k) { return k < 2 ? 2 : (k < 4 ? 1 : 0); };
    std::array<double, 3> p = box.lo, q = box.hi;
    for (int k : {a, b}) {
        const int axis = axis_of(k);
        const double v = (k % 2 == 0) ? box.lo[static_cast<size_t>(axis)] : box.hi[static_cast<size_t>(axis)];
        p[static_cast<size_t>(axis)] = q[static_cast<size_t>(axis)] = v;
    }
    if (q < p) std::swap(p, q);
    return {p, q};
}

// The model, its picks (by writer index) and the CSG solid's index.
struct WrittenPicks {
    int face1, face2, line;
};
CatiaWriterModel build_model(std::vector<WrittenPicks>* picks, int* solid) {
    CatiaWriterModel m;
    m.title = "PICK SEARCH BENCHMARK MODEL";
    const int64_t boxes = box_count();
    std::vector<PickBox> row;
    for (int64_t k = 0; k < boxes; ++k) {
        const double x = 30.0 * static_cast<double>(k);
        row.push_back(catia_add_pick_box(m, {x, 0, 0}, {x + 20, 10, 5}));
    }
    static const int kEdges[5][2] = {{kPickTop, kPickFront},
                                     {kPickTop, kPickBack},
                                     {kPickFront, kPickRight},
                                     {kPickBottom, kPickLeft},
                                     {kPickTop, kPickRight}};
    for (int k = 0; k < kPicks; ++k) {
        const PickBox& box = row[static_cast<size_t>(k * boxes / kPicks)];
        const int a = kEdges[k % 5][0], b = kEdges[k % 5][1];
        picks->push_back({box.faces[static_cast<size_t>(a)], box.faces[static_cast<size_t>(b)],
                          box.lines.at(shared_edge(box, a, b))});
    }
    std::vector<int> groups;
    for (const PickBox& box : row) groups.push_back(box.group);
    const int fillet = add_plain_primitive(m);
    const int body = add_plain_primitive(m);
    const int fillet_local = add_off_ring(m, catia_grouped_local_solid({csg_operand(1)}, {}));
    const int body_local = add_off_ring(m, catia_grouped_local_solid({csg_operand(2)}, groups));
    CatiaCsgSolid s;
    s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    s.operands = {fillet, body};
    s.local_solids = {fillet_local, body_local};
    s.smart = true;
    *solid = catia_add_csg_solid(m, s);
    return m;
}

// The model file, written and opened on first use, with the local solid
// table built and the step state on the body operand.
PickModel& pick_model() {
    static PickModel model;
    if (!model.path.empty()) return model;
    model.path = bench_models::model_path("pick_search_bench");
    std::vector<WrittenPicks> written;
    int solid = -1;
    // The layout (entity numbers by writer index) from the same model.
    CatiaWriterLayout layout;
    write_catia_model(build_model(&written, &solid), &layout);
    if (bench_models::write_model(model.path, [] {
            std::vector<WrittenPicks> unused;
            int unused_solid = 0;
            return build_model(&unused, &unused_solid);
        }) <= 0)
        return model;
    auto number = [&layout](int index) { return layout.entity_numbers.at(static_cast<size_t>(index)); };
    for (const WrittenPicks& p : written) model.picks.push_back({number(p.face1), number(p.face2), number(p.line)});
    model.solid = number(solid);
    reset_run_options(run_options);
    run_options.screenprint = 0;
    run_options.smart = 1;
    char title[81] = "";
    if (open_cat_model(title, model.path.c_str(), 0, 0) != 0) return model;
    free_local_solid_tables();
    int32_t* table = nullptr;
    int32_t updated = 0, status = -1;
    build_local_solid_table(1, model.solid, &table, &updated, &status);
    if (status != 0) return model;
    set_csg_step_state(0, 1);
    model.open = true;
    return model;
}

// The entity map and the block of the feature reader when it searches:
// nothing read for good but slot 0.
struct SearchTarget {
    std::vector<int32_t> ids;
    gco_block block{nullptr, 0, 0, 1};
    SearchTarget() {
        int32_t limit = 0;
        get_data_length(&limit);
        ids.assign(static_cast<size_t>(limit) + 1, -1);
        ids[0] = -limit;
        grow_gco_block(&block, 8);
        block.num_ents = 1;
    }
    ~SearchTarget() { free_gco_block(&block); }
    SearchTarget(const SearchTarget&) = delete;
    SearchTarget& operator=(const SearchTarget&) = delete;

    // Whether no slot from 1 on holds anything and no map entry names one.
    bool clear() const {
        for (int32_t s = 1; s < block.max_ents; ++s) {
            const gco_data& d = block.gco_data[s];
            if (d.header || d.entity || d.attributes || d.relations) return false;
        }
        for (size_t e = 1; e < ids.size(); ++e)
            if (ids[e] >= 1) return false;
        return true;
    }
};

// A face reference of one face.
face_ref one_face_ref(int32_t face) {
    face_ref r;
    r.type = 1;
    r.pos = 1;
    r.nface = 1;
    r.faces = new int32_t[1]{face};
    return r;
}

// The picks as the pick reader gives them (owned).
struct PickRecords {
    std::vector<edge_pick*> records;
    explicit PickRecords(const std::vector<BenchPick>& picks) {
        for (const BenchPick& p : picks) {
            auto* r = new edge_pick;
            r->kind = 2;
            r->face1 = one_face_ref(p.face1);
            r->face2 = one_face_ref(p.face2);
            records.push_back(r);
        }
    }
    ~PickRecords() {
        for (edge_pick* r : records) free_edge_pick(r);
    }
    PickRecords(const PickRecords&) = delete;
    PickRecords& operator=(const PickRecords&) = delete;
};

// Runs the search of every pick; the number of edges found, and with
// `found` the edges of each pick.
int64_t search_all(const PickRecords& picks, SearchTarget& target, std::vector<std::vector<int32_t>>* found) {
    int64_t edges = 0;
    for (const edge_pick* pick : picks.records) {
        int32_t count = 0, status = 0;
        int32_t* curves = find_pick_edges(1, kFilletSubtype, pick, target.ids.data(), &target.block, &count, &status);
        edges += count;
        if (found) found->emplace_back(curves, curves + count);
        delete[] curves;
    }
    return edges;
}

// Reads every local-solid face into scratch slots and releases it; the
// number of faces read.
int64_t read_all_faces(const int32_t* faces, int32_t n, SearchTarget& target) {
    PickScratchMap map(target.ids.data());
    const int32_t base = target.block.num_ents;
    int64_t read = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t counter = base, surface = 0, status = 0;
        const gco_face* face = read_pick_face(1, faces[k], &target.block, map.ids(), &counter, &surface, &status);
        if (face != nullptr && status == 0 && surface > 0) ++read;
        map.release(&target.block, base, counter);
    }
    return read;
}

// The local solid's faces (owned).
struct LocalFaceList {
    int32_t* faces = nullptr;
    int32_t count = 0;
    LocalFaceList() { faces = get_operand_local_solid_faces(kFilletSubtype, &count); }
    ~LocalFaceList() { delete[] faces; }
    LocalFaceList(const LocalFaceList&) = delete;
    LocalFaceList& operator=(const LocalFaceList&) = delete;
};

// The faces one pick's search reads: its two faces and the candidates of the
// overlap of their boxes widened by the pick tolerance.
int64_t face_reads_of(const BenchPick& pick, const LocalFaceList& local) {
    double b1[6], b2[6], box[6];
    int32_t s1 = 0, s2 = 0;
    get_face_box(pick.face1, b1, &s1);
    get_face_box(pick.face2, b2, &s2);
    if (s1 != 0 || s2 != 0) return -1;
    for (int axis = 0; axis < 3; ++axis) {
        box[2 * axis] = std::max(b1[2 * axis], b2[2 * axis]) - kPickTolerance;
        box[2 * axis + 1] = std::min(b1[2 * axis + 1], b2[2 * axis + 1]) + kPickTolerance;
    }
    int32_t count = 0, status = 0;
    int32_t* candidates = find_candidate_faces(1, local.count, local.faces, box, 0, 0, &count, &status);
    delete[] candidates;
    return 2 + count;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Checks both sides once; an error text when they do not agree.
const char* check_sides() {
    PickModel& model = pick_model();
    if (!model.open) return "the model file could not be written, opened or its local solids built";
    LocalFaceList local;
    if (local.count != 6 * box_count()) return "the body's local solid does not list six faces per box";
    PickRecords picks(model.picks);
    SearchTarget target;
    std::vector<std::vector<int32_t>> found;
    search_all(picks, target, &found);
    for (size_t k = 0; k < model.picks.size(); ++k)
        if (found[k] != std::vector<int32_t>{model.picks[k].line}) return "a pick did not give the line of its edge";
    if (!target.clear()) return "the search left scratch slots or map entries behind";
    if (read_all_faces(local.faces, local.count, target) != local.count) return "a local-solid face did not read";
    if (!target.clear()) return "the face read left scratch slots or map entries behind";
    return nullptr;
}

// CPU seconds of one read of all faces, the least of a few.
double face_read_seconds() {
    LocalFaceList local;
    SearchTarget target;
    double best = 1e30;
    for (int k = 0; k < 20; ++k) {
        const double start = cpu_seconds();
        read_all_faces(local.faces, local.count, target);
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

void BM_PickSearch(benchmark::State& state) {
    if (const char* error = check_sides()) {
        state.SkipWithError(error);
        return;
    }
    const PickModel& model = pick_model();
    const double reference = face_read_seconds();
    int64_t face_reads = 0;
    {
        LocalFaceList local;
        for (const BenchPick& p : model.picks) face_reads += face_reads_of(p, local);
    }
    PickRecords picks(model.picks);
    SearchTarget target;
    double spent = 0;
    int64_t edges = 0;
    for (auto _ : state) {
        const double start = cpu_seconds();
        edges = search_all(picks, target, nullptr);
        spent += cpu_seconds() - start;
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
    state.counters["picks"] = kPicks;
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["face_reads_per_pick"] = static_cast<double>(face_reads) / kPicks;
    if (state.iterations() > 0) {
        const double per_search = spent / static_cast<double>(state.iterations());
        state.counters["us_per_pick"] = per_search / kPicks * 1e6;
        if (reference > 0) state.counters["read_ratio"] = per_search / reference;
    }
}
BENCHMARK(BM_PickSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pick reader's stand-in: copies of the bench picks.
const std::vector<BenchPick>* handed_picks = nullptr;
edge_pick** hand_over_picks(int32_t, int, int32_t* count, int32_t* status) {
    *status = 0;
    *count = static_cast<int32_t>(handed_picks->size());
    auto** records = new edge_pick*[handed_picks->size()];
    for (size_t k = 0; k < handed_picks->size(); ++k) {
        auto* r = new edge_pick;
        r->kind = 2;
        r->face1 = one_face_ref((*handed_picks)[k].face1);
        r->face2 = one_face_ref((*handed_picks)[k].face2);
        records[k] = r;
    }
    return records;
}

// A search target with the fillet feature entity in slot 1; false when it
// cannot be made.
bool store_fillet(SearchTarget& target) {
    feature_info* info = create_feature_info(0);
    if (info == nullptr) return false;
    pfill* fillet = create_pfill(2600, info, 1.0, "1");
    free_feature_info(&info);
    return fillet != nullptr && store_feature_psol(&target.block, 1, PSOL_FILLET, 1, fillet, free_pfill);
}

// The feature's edge pick into the target; its status.
int32_t pick_feature_edges(SearchTarget& target) {
    AutoPickSearches searches = model_auto_pick_searches();
    searches.read_picks = hand_over_picks;
    int32_t status = -99;
    auto_pick_edges_using(searches, 1, kFilletSubtype, 1, nullptr, target.ids.data(), &target.block, 1, &status);
    return status;
}

// The number of edges of the feature entity.
int32_t feature_edge_count(const SearchTarget& target) {
    const feature_info* f = feature_entity_info(&target.block, 1);
    return f != nullptr ? f->n_ids_a : 0;
}

void BM_FeaturePickSearch(benchmark::State& state) {
    if (const char* error = check_sides()) {
        state.SkipWithError(error);
        return;
    }
    const PickModel& model = pick_model();
    handed_picks = &model.picks;
    {
        SearchTarget check;
        if (!store_fillet(check) || pick_feature_edges(check) != 0 || feature_edge_count(check) != kPicks) {
            state.SkipWithError("the feature's edge pick did not give one edge per pick");
            return;
        }
    }
    const double reference = face_read_seconds();
    double spent = 0;
    int32_t edges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<SearchTarget>();
        store_fillet(*target);
        state.ResumeTiming();
        const double start = cpu_seconds();
        pick_feature_edges(*target);
        spent += cpu_seconds() - start;
        state.PauseTiming();
        edges = feature_edge_count(*target);
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
    state.counters["edges"] = edges;
    if (state.iterations() > 0) {
        const double per_feature = spent / static_cast<double>(state.iterations());
        state.counters["us_per_pick"] = per_feature / kPicks * 1e6;
        if (reference > 0) state.counters["feature_read_ratio"] = per_feature / reference;
    }
}
BENCHMARK(BM_FeaturePickSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FaceRead(benchmark::State& state) {
    if (const char* error = check_sides()) {
        state.SkipWithError(error);
        return;
    }
    LocalFaceList local;
    SearchTarget target;
    for (auto _ : state) benchmark::DoNotOptimize(read_all_faces(local.faces, local.count, target));
    state.SetItemsProcessed(state.iterations() * local.count);
    state.counters["faces"] = local.count;
}
BENCHMARK(BM_FaceRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
