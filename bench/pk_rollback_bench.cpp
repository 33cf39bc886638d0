// Roll-back of the kernel layer's session (its undo journal) beside a
// roll-back that copies the whole state at each mark.
//
// Why: the body builder sets a mark per face, per tolerance try and per
// sewing pass and rolls back to it, in sessions that hold a whole model; the
// journal's cost must follow the changes made after a mark, not the size of
// the session.
//
// The session: 100,000 entities (80,000 points and 20,000 tag lists of 8
// tags). Then 10,000 rounds, each a mark, 10 changes (3 points made, 3 of the
// first 100,000 entities deleted, 3 lists overwritten at 4 positions, one
// interface parameter set) and a roll-back to the mark.
//   journal  the layer: ROLSMK, the classic calls, ROLBLM;
//   copy     the same session in plain vectors (an entry per tag, a vector per
//            list, tags never reused), copied whole at the mark into a copy
//            kept from round to round (its storage reused, so the copy
//            allocates nothing) and swapped back at the roll-back.
// Before timing, both run 100 rounds and a last set of changes without a
// roll-back, and every tag, point, list and the parameter are compared after
// the rounds and again after the changes; a difference stops the benchmark
// with an error. Each timed run is one session of 10,000 rounds (building the
// 100,000 entities is not timed); the counter round_time is the CPU time per
// round. Target: journal at most 0.01 x copy. Compare the medians of the CPU
// times over the repetitions, pinned to one core (taskset -c N).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

namespace {

constexpr int kPoints = 80000;
constexpr int kLists = 20000;
constexpr int kListLength = 8;
constexpr int kEntities = kPoints + kLists;
constexpr int kRounds = 10000;

// The script's choices: a fixed pseudo-random sequence.
struct Choices {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int entity() { return 1 + static_cast<int>(next() % kEntities); }       // one of the first 100,000 tags
    int list() { return 1 + kPoints + static_cast<int>(next() % kLists); }  // lists follow the points
    double coordinate() { return static_cast<int>(next() % 2000001) / 1e4 - 100.0; }
};

// One round's changes, the same for both sides.
struct Round {
    double points[3][3];
    int deleted[3];
    int lists[3];
    int start[3];
    int values[3][4];
    int relax;
};

Round round_of(Choices& c, int n) {
    Round r;
    for (auto& p : r.points)
        for (double& x : p) x = c.coordinate();
    for (int& d : r.deleted) d = c.entity();
    for (int i = 0; i < 3; ++i) {
        r.lists[i] = c.list();
        r.start[i] = 1 + static_cast<int>(c.next() % (kListLength - 3));
        for (int& v : r.values[i]) v = static_cast<int>(c.next() % 1000000);
    }
    r.relax = n % 2;
    return r;
}

// --- The layer ---------------------------------------------------------------

int fail = 0;  // first non-zero ifail the layer gave in a run

void check(int ifail) {
    if (ifail != 0 && fail == 0) fail = ifail;
}

void build_layer_session() {
    pk_layer_reset();
    Choices c;
    for (int i = 0; i < kPoints; ++i) {
        const double p[3] = {c.coordinate(), c.coordinate(), c.coordinate()};
        int tag = 0, ifail = 0;
        CRCAPO(p, &tag, &ifail);
        check(ifail);
    }
    int type = KI_class_tag_list, one = 1, count = kListLength;
    for (int i = 0; i < kLists; ++i) {
        int tags[kListLength];
        for (int& t : tags) t = c.entity();
        int list = 0, ifail = 0;
        CRLIST(&type, &list, &ifail);
        check(ifail);
        PTTGLI(&list, &one, &count, tags, &ifail);
        check(ifail);
    }
}

void change_layer(const Round& r) {
    int ifail = 0;
    for (const auto& p : r.points) {
        int tag = 0;
        CRCAPO(p, &tag, &ifail);
        check(ifail);
    }
    for (int d : r.deleted) {
        DELENT(&d, &ifail);
        check(ifail == KI_bad_tag ? 0 : ifail);  // the same entity twice in a round
    }
    int four = 4;
    for (int i = 0; i < 3; ++i) {
        PTTGLI(&r.lists[i], &r.start[i], &four, r.values[i], &ifail);
        check(ifail == KI_bad_tag ? 0 : ifail);  // a list deleted in this round
    }
    int token = KI_param_relax_checks;
    double second = 0;
    SEINTP(&token, &r.relax, &second, &ifail);
    check(ifail);
}

void run_layer(int rounds, Choices& c) {
    for (int n = 0; n < rounds; ++n) {
        const Round r = round_of(c, n);
        int mark = 0, ifail = 0;
        ROLSMK(&mark, &ifail);
        check(ifail);
        change_layer(r);
        ROLBLM(&ifail);
        check(ifail);
    }
}

// --- The copy ------------------------------------------------------------------

struct Entity {
    int cls = 0;              // KI_class_point, KI_class_tag_list; 0 none
    double xyz[3] = {};       // a point, millimetres as the layer keeps it
    std::vector<int> values;  // a list
};

struct State {
    std::vector<Entity> table = std::vector<Entity>(1);  // by tag
    int relax = 0;
};

struct Copying {
    State state;
    int next_tag = 1;  // never rolled back

    void add(Entity e) {
        if (state.table.size() <= static_cast<size_t>(next_tag)) state.table.resize(static_cast<size_t>(next_tag) + 1);
        state.table[static_cast<size_t>(next_tag++)] = std::move(e);
    }
    void build() {
        state = State();
        next_tag = 1;
        Choices c;
        for (int i = 0; i < kPoints; ++i) {
            Entity e;
            e.cls = KI_class_point;
            for (double& x : e.xyz) x = c.coordinate() * 1000.0;
            add(std::move(e));
        }
        for (int i = 0; i < kLists; ++i) {
            Entity e;
            e.cls = KI_class_tag_list;
            for (int k = 0; k < kListLength; ++k) e.values.push_back(c.entity());
            add(std::move(e));
        }
    }
    void change(const Round& r) {
        for (const auto& p : r.points) {
            Entity e;
            e.cls = KI_class_point;
            for (int k = 0; k < 3; ++k) e.xyz[k] = p[k] * 1000.0;
            add(std::move(e));
        }
        for (int d : r.deleted) state.table[static_cast<size_t>(d)] = Entity();
        for (int i = 0; i < 3; ++i) {
            Entity& e = state.table[static_cast<size_t>(r.lists[i])];
            if (e.cls == 0) continue;
            for (int k = 0; k < 4; ++k) e.values[static_cast<size_t>(r.start[i] - 1 + k)] = r.values[i][k];
        }
        state.relax = r.relax;
    }
    // The copy made at a mark is kept from round to round, so that copying
    // the state into it reuses its storage instead of allocating.
    void run(int rounds, Choices& c) {
        State saved;
        for (int n = 0; n < rounds; ++n) {
            const Round r = round_of(c, n);
            saved = state;  // the mark: the whole state copied
            change(r);
            std::swap(state, saved);  // the roll-back: back to the copy
        }
    }
};

// --- Both sides compared ---------------------------------------------------------

// "" when the layer's session matches the copy, else the first difference.
std::string difference(const Copying& copy) {
    for (int tag = 1; tag < copy.next_tag; ++tag) {
        const Entity none;
        const Entity& e = static_cast<size_t>(tag) < copy.state.table.size() ? copy.state.table[static_cast<size_t>(tag)] : none;
        PK_CLASS_t cls = 0;
        const int code = PK_ENTITY_ask_class(tag, &cls);
        if (e.cls == 0) {
            if (code != KI_bad_tag) return "tag " + std::to_string(tag) + " should be dead";
            continue;
        }
        if (code != 0 || cls != e.cls) return "class of tag " + std::to_string(tag);
        int ifail = 0;
        if (e.cls == KI_class_point) {
            double p[3];
            OUTPOI(&tag, p, &ifail);
            for (int k = 0; k < 3; ++k)
                if (ifail != 0 || p[k] != e.xyz[k] / 1000.0) return "point " + std::to_string(tag);
        } else {
            int one = 1, count = kListLength, got[kListLength];
            GTTGLI(&tag, &one, &count, got, &ifail);
            if (ifail != 0 || std::vector<int>(got, got + kListLength) != e.values) return "list " + std::to_string(tag);
        }
    }
    int token = KI_param_relax_checks, value = -1, ifail = 0;
    double second = 0;
    OUINTP(&token, &value, &second, &ifail);
    if (ifail != 0 || value != copy.state.relax) return "parameter 12";
    return "";
}

std::string check_both_sides() {
    fail = 0;
    build_layer_session();
    Copying copy;
    copy.build();
    Choices a, b;
    run_layer(100, a);
    copy.run(100, b);
    std::string d = difference(copy);
    if (!d.empty()) return "after the rounds: " + d;
    const Round last = round_of(a, 100);
    change_layer(last);
    copy.change(last);
    d = difference(copy);
    if (!d.empty()) return "after the last changes: " + d;
    if (fail != 0) return "the layer gave ifail " + std::to_string(fail);
    return "";
}

void BM_RollBack_journal(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        fail = 0;
        build_layer_session();
        Choices c;
        state.ResumeTiming();
        run_layer(kRounds, c);
    }
    if (fail != 0) state.SkipWithError("the layer gave a non-zero ifail");
    state.counters["round_time"] = benchmark::Counter(static_cast<double>(kRounds) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    pk_layer_stop();
}
BENCHMARK(BM_RollBack_journal)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_RollBack_copy(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    Copying copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy.build();
        Choices c;
        state.ResumeTiming();
        copy.run(kRounds, c);
    }
    state.counters["round_time"] = benchmark::Counter(static_cast<double>(kRounds) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RollBack_copy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
