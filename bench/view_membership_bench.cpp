// The membership scan of one model view over a block of 1,000,000 entities
// (1,000 dittos, each of its own detail of 100 faces, and top-level edges
// for the rest), half of the mask bits cleared (every other entity), side by
// side with a plain scan of the same mask bits: one bit test per top-level
// entity and per item of every placed detail, counting what is shown.
//
// BM_MembershipScan: collect_visible_view_entities of the view.
// BM_PlainMaskScan: the bit tests alone, in the same order.
// The target is BM_MembershipScan at most 3 x BM_PlainMaskScan.
//
// Agreement first: before anything is timed both sides must count the same
// visible members (top-level edges shown, and the shown items of every
// ditto, each of whose details has some item hidden).
//
// Pin to one core (taskset -c N); Release build; CPU time medians over
// repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/topology.h"
#include "jt/pmi_views.h"

namespace {

constexpr int kEntities = 1000000;
constexpr int kDittos = 1000;
constexpr int kItems = 100;

int32_t add_slot(gco_block& block, int type, void* object, char usage) {
    if (block.num_ents >= block.max_ents && grow_gco_block(&block, 1024) != 0) std::abort();
    const int32_t id = block.num_ents++;
    gco_data& slot = block.gco_data[id];
    slot.he_id = id;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    slot.entity = object;
    return id;
}

struct Model {
    gco_block block{nullptr, 0, 0, 1};
    int32_t view = -1;
    const unsigned char* mask = nullptr;
    int bits = 0;
    Model() {
        reset_run_options(run_options);
        // Dittos with their details and items first, then top-level edges.
        for (int d = 0; d < kDittos; ++d) {
            std::vector<int32_t> items;
            for (int i = 0; i < kItems; ++i) items.push_back(add_slot(block, GCO_FACE, create_face(0), 'g'));
            const int32_t detail_id =
                add_slot(block, GCO_DETAIL, create_detail(2700, kItems, items.data()), 'g');
            ditto* placed = create_ditto(0);
            placed->detail_id = detail_id;
            add_slot(block, GCO_DITTO, placed, 'n');
        }
        while (block.num_ents < kEntities - 1) add_slot(block, GCO_EDGE, create_edge(0), 'n');
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        view = add_slot(block, GCO_VIEW_3D, create_view_3d(3401, "V", o, x, y), 'n');
        bits = block.num_ents;
        gco_attribute_list* list = create_attributes(1900, 1, 1, static_cast<int>(ATTR_KNOWN),
                                                     "VIEW ENT VIS BITMASK", static_cast<int>('i'), 2, bits, 0);
        const size_t bytes = static_cast<size_t>(bits / 8 + 1);
        auto* m = static_cast<unsigned char*>(std::malloc(bytes));
        std::memset(m, 0xAA, bytes);   // every even id shown, every odd one hidden
        // Dittos shown whatever their parity, so that every detail is looked into.
        for (int32_t id = 0; id < block.num_ents; ++id)
            if (block.gco_data[id].header->entity_type == GCO_DITTO) m[id / 8] |= static_cast<unsigned char>(0x80u >> (id % 8));
        list->attributes[0].values[1].mask = m;
        block.gco_data[view].attributes = list;
        mask = m;
        view_scan_entity_count = block.num_ents;
    }
    ~Model() { free_gco_block(&block); }
};

Model& model() {
    static Model m;
    return m;
}

bool shown(const unsigned char* mask, int e) { return (mask[e / 8] & (0x80u >> (e % 8))) != 0; }

// The plain scan: top-level entities in id order, a ditto's detail items
// in their order; the visible count.
int64_t plain_scan(const Model& m) {
    const gco_data* slots = m.block.gco_data;
    int64_t visible = 0;
    for (int32_t j = 0; j < m.block.num_ents; ++j) {
        const gco_data& s = slots[j];
        if (!s.header || s.header->usage != 'n' || j == m.view) continue;
        if (!shown(m.mask, j)) continue;
        if (s.header->entity_type == GCO_DITTO) {
            const auto* d = static_cast<const detail*>(slots[static_cast<const ditto*>(s.entity)->detail_id].entity);
            for (int i = 0; i < d->num_ents; ++i) visible += shown(m.mask, d->members[i]);
        } else {
            ++visible;
        }
    }
    return visible;
}

int64_t membership_scan(Model& m) {
    std::vector<view_member> members;
    int status = 1;
    collect_visible_view_entities(&m.block, m.view, &members, &status);
    return static_cast<int64_t>(members.size());
}

std::string check() {
    Model& m = model();
    const int64_t a = plain_scan(m), b = membership_scan(m);
    if (a != b || a == 0)
        return "the scans disagree: plain " + std::to_string(a) + ", membership " + std::to_string(b);
    return "";
}

void BM_MembershipScan(benchmark::State& state) {
    if (!sides_agree<check>(state)) return;
    Model& m = model();
    for (auto _ : state) benchmark::DoNotOptimize(membership_scan(m));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.block.num_ents));
}

void BM_PlainMaskScan(benchmark::State& state) {
    if (!sides_agree<check>(state)) return;
    Model& m = model();
    for (auto _ : state) benchmark::DoNotOptimize(plain_scan(m));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.block.num_ents));
}

BENCHMARK(BM_MembershipScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMaskScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
